// A stand-in for a program of the suite in the update program's tests. Options:
//   --key KEY      records itself under the module key and listens for a close request
//   --ignore       ... but does not close when asked
//   --form CLASS   a waiting form of that class (firm selection, login) that ends when asked
// Prints "ready" once it listens; ends with exit code 3 when it was asked to close.
#include "core/startup/close_signal.h"
#include "core/startup/program_registry.h"

#include <QApplication>
#include <QTextStream>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    QWidget window;
    window.setWindowTitle(QStringLiteral("fake"));
    auto closeNow = [] { QCoreApplication::exit(3); };
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QStringLiteral("--key") && i + 1 < args.size()) {
            const QString key = args[++i];
            if (args.contains(QStringLiteral("--ignore")))
                new ProgramRegistration(key, [] {}, &window);
            else
                new ProgramRegistration(key, closeNow, &window);
        } else if (args[i] == QStringLiteral("--form") && i + 1 < args.size()) {
            new FormCloseListener(args[++i], closeNow, &window);
        }
    }
    QTextStream(stdout) << "ready\n" << Qt::flush;
    return app.exec();
}
