// srvsetup: writes the client aliases of the workstation and ends.
#include "companions/srvsetup_run.h"
#include "core/app/application.h"

int main(int argc, char **argv)
{
    VelmoraApplication app(argc, argv);
    return RunSrvSetup();
}
