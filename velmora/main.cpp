// Velmora: the main application.
#include "velmora/commands.h"
#include "velmora/startup.h"

#include "core/mainwin/main_window.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The command table wires every tile and menu item as soon as the main window exists.
    SetMainWindowSetup(ApplyMainWindowCommands);
    return RunVelmora(app);
}
