// Zidar: the user and rights administration program.
#include "companions/zidar_startup.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    return RunZidar(app);
}
