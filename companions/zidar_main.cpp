// Zidar: the user and rights administration program.
#include "companions/zidar_startup.h"
#include "core/app/application.h"
#include "core/startup/app_environment.h"

int main(int argc, char **argv)
{
    VelmoraApplication app(argc, argv);
    InstallQtTranslations(app);
    return RunZidar(app);
}
