// Velmora: the main application.
#include "velmora/startup.h"

#include "core/app/application.h"

int main(int argc, char **argv)
{
    VelmoraApplication app(argc, argv);
    return RunVelmora(app);
}
