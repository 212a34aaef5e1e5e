// srvsetup: writes the client aliases of the workstation and ends.
#include "companions/srvsetup_run.h"
#include "core/app/application.h"
#include "core/startup/app_environment.h"

int main(int argc, char **argv)
{
    VelmoraApplication app(argc, argv);
    InstallQtTranslations(app);
    return RunSrvSetup();
}
