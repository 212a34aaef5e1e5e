// Velmora: the main application.
#include "velmora/startup.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    return RunVelmora(app);
}
