// Velmora: the main application.
#include "core/startup/app_environment.h"
#include "velmora/startup.h"

#include "core/app/application.h"

int main(int argc, char **argv)
{
    PrepareRuntimeDir();
    VelmoraApplication app(argc, argv);
    InstallQtTranslations(app);
    // Translations are installed before this call, because the login dialog already opens inside
    // it.
    return RunVelmora(app);
}
