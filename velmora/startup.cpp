#include "velmora/startup.h"

#include "core/db/pg_connection.h"
#include "core/ui/ui_service.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QProcessEnvironment>

// Until the firm selection and login exist, the program only proves the connection to the
// headquarters schema and says so; it offers no work yet.
int RunVelmora(QApplication &app)
{
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    const auto env = QProcessEnvironment::systemEnvironment();
    ConnectionSettings s;
    s.host = env.value(QStringLiteral("VELMORA_DB_HOST"), QStringLiteral("127.0.0.1"));
    s.port = env.value(QStringLiteral("VELMORA_DB_PORT"), QStringLiteral("55432")).toInt();
    s.database = env.value(QStringLiteral("VELMORA_DB_NAME"), QStringLiteral("velmora"));
    s.user = env.value(QStringLiteral("VELMORA_APP_DB_USER"), QStringLiteral("velmoraqwe"));
    s.password = env.value(QStringLiteral("VELMORA_APP_DB_PASSWORD"));
    s.searchPath = QStringLiteral("norvam");
    s.applicationName = QStringLiteral("VELMORA DMS;");
    PgConnection c;
    try {
        c.open(s);
        c.exec(QStringLiteral("SELECT * FROM SP_CHK_SERVER()"));
    } catch (const DbError &e) {
        ShowError(QStringLiteral("Sunucuya bağlanılamadı!. Hata:") + e.message());
        return 1;
    }
    QMainWindow w;
    w.setObjectName(QStringLiteral("AnaForm"));
    w.setWindowTitle(QStringLiteral("Velmora"));
    w.setCentralWidget(new QLabel(QStringLiteral("Sunucu bağlantısı hazır."), &w));
    w.resize(800, 600);
    w.show();
    return app.exec();
}
