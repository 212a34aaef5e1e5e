// Times the start of Velmora to a painted main window (server check, firm selection, the
// data module's two passes, the sign-in, the main window) against a bare Qt start that shows
// two dialogs, signs in once over TLS, reads one row and paints a window, interleaved, the
// median of the rounds (default 9). Counts the connections one start opens from the server's
// own log (log_connections), by login. Runs on the test database of a test run
// (tests/bench/run-benches.sh).
#include "tests/support/test_registry.h"
#include "core/db/pg_connection.h"
#include "core/dm/data_module.h"
#include "core/mainwin/main_window.h"
#include "core/runtime/runtime_state.h"
#include "core/settings/settings_store.h"
#include "core/login/password_dlg.h"
#include "tests/core/tst_startup_fixture.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_db.h"
#include "velmora/startup.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMap>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
double medianOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void click(QWidget *w, const char *name)
{
    QTest::mouseClick(w->findChild<QAbstractButton *>(QString::fromLatin1(name)), Qt::LeftButton);
}

// The whole start of the program as a user answers it: the firm as offered, then the login.
double velmoraStart(ScriptedUi &ui)
{
    ResetRuntimeState();
    ClearLoginSession();
    ui.onDialog(QStringLiteral("TFormFirmaSec"), [](QDialog *d) {
        click(d, "btnTamam");
        return d->result();
    });
    ui.onDialog(QStringLiteral("PassWordDlg"), [](QDialog *d) {
        d->findChild<QLineEdit *>(QStringLiteral("edtKullanici"))->setText(QStringLiteral("admin"));
        d->findChild<QLineEdit *>(QStringLiteral("edtSifre"))->setText(QStringLiteral("YONetim26"));
        click(d, "btnTamam");
        return d->result();
    });
    QElapsedTimer t;
    t.start();
    std::unique_ptr<TAnaForm> form = StartVelmora();
    if (!form) {
        std::fprintf(stderr, "the start failed\n");
        std::exit(1);
    }
    form->resize(1280, 690);
    form->show();
    form->repaint();
    QApplication::processEvents();
    const double ms = t.nsecsElapsed() / 1e6;
    form->close();
    form.reset();
    DM1Destroy();
    return ms;
}

// The least a Qt program does for the same: two dialogs, one TLS sign-in as the user, one
// row read, a window painted.
double bareStart(const ConnectionSettings &user)
{
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < 2; ++i) {
        QDialog d;
        auto *l = new QVBoxLayout(&d);
        l->addWidget(new QLabel(QStringLiteral("Firma / Kullanıcı")));
        l->addWidget(new QLineEdit);
        l->addWidget(new QPushButton(QStringLiteral("Tamam")));
        d.show();
        QApplication::processEvents();
        d.accept();
    }
    PgConnection c;
    c.open(user);
    c.exec(QStringLiteral("SELECT * FROM PARAMET LIMIT 1"));
    QMainWindow w;
    w.setCentralWidget(new QLabel(QStringLiteral("Velmora")));
    w.resize(1280, 690);
    w.show();
    w.repaint();
    QApplication::processEvents();
    return t.nsecsElapsed() / 1e6;
}

// The server's log from `offset` on: connections authorised, by login.
QMap<QString, int> connectionsSince(const QString &log, qint64 offset)
{
    QMap<QString, int> by;
    QFile f(log);
    if (!f.open(QIODevice::ReadOnly)) return by;
    f.seek(offset);
    static const QRegularExpression rx(QStringLiteral("connection authorized: user=(\\S+)"));
    for (const QString &line : QString::fromUtf8(f.readAll()).split(u'\n')) {
        const auto m = rx.match(line);
        if (m.hasMatch()) ++by[m.captured(1)];
    }
    return by;
}
} // namespace

VELMORA_TEST_ENTRY_POINT
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? atoi(argv[1]) : 9;
    StartupTestEnv env;
    const TestDatabase &t = TestDatabase::instance();

    PgConnection admin;
    admin.open(t.adminSettings(QStringLiteral("norvam")));
    admin.execScript(QStringLiteral(
        "UPDATE SERVERDURUM SET MESAJ = '';"
        "UPDATE MODULERISIM SET MIN_VER = 6002, ERISIM = 1 WHERE MODUL = 1;"
        "DELETE FROM FIRMALAR;"
        "INSERT INTO FIRMALAR (FIRMA_ADI, YILI, ALIASADI, DATABASE_NAME) "
        "VALUES ('NORVA OTOMOTIV', '2026', 'NORVA2026', 'NORVA2026');"));
    admin.execScript(QStringLiteral("ALTER SYSTEM SET log_connections = on"));
    admin.exec(QStringLiteral("SELECT pg_reload_conf()"));
    const QString log =
        QFileInfo(admin.exec(QStringLiteral("SHOW data_directory")).value(0, 0).toString()).path() + QStringLiteral("/server.log");
    PgConnection firm;
    firm.open(t.adminSettings(t.firmSchema()));
    const QString role = firm.exec(QStringLiteral("SELECT FN_USER_ROLE('admin')")).value(0, 0).toString();
    ConnectionSettings user = t.appSettings(t.firmSchema());
    user.user = role;
    user.password = QStringLiteral("YONetim26");

    ScriptedUiScope ui;
    // A first start of each warms the caches (fonts, translations, the server's catalogue).
    velmoraStart(ui.ui());
    bareStart(user);

    const qint64 before = QFileInfo(log).size();
    velmoraStart(ui.ui());
    QTest::qWait(200);   // the log line of the last sign-in
    const QMap<QString, int> opened = connectionsSince(log, before);

    std::vector<double> program, bare;
    for (int r = 0; r < rounds; ++r) {
        program.push_back(velmoraStart(ui.ui()));
        bare.push_back(bareStart(user));
    }
    int total = 0;
    for (auto it = opened.cbegin(); it != opened.cend(); ++it) {
        std::printf("connections of one start as %-16s %d\n", qPrintable(it.key()), it.value());
        total += it.value();
    }
    std::printf("connections of one start         %d\n", total);
    const double p = medianOf(program), b = medianOf(bare);
    std::printf("bare start      %8.1f ms\n", b);
    std::printf("Velmora start   %8.1f ms  %.2fx  (target 2x)\n", p, p / b);
    admin.execScript(QStringLiteral("ALTER SYSTEM RESET log_connections"));
    admin.exec(QStringLiteral("SELECT pg_reload_conf()"));
    return 0;
}
