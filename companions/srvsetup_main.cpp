// srvsetup: writes the client aliases of the workstation and ends.
#include "companions/srvsetup_run.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    return RunSrvSetup();
}
