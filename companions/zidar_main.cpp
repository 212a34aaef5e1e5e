// Zidar: the user and rights administration program.
#include "companions/zidar_startup.h"
#include "core/app/application.h"

int main(int argc, char **argv)
{
    VelmoraApplication app(argc, argv);
    return RunZidar(app);
}
