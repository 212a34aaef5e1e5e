// Velmora: the main application.
#include "core/startup/app_environment.h"
#include "velmora/startup.h"

#include <QApplication>

int main(int argc, char **argv)
{
    PrepareRuntimeDir();
    QApplication app(argc, argv);
    InstallQtTranslations(app);
    return RunVelmora(app);
}
