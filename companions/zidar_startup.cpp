#include "companions/zidar_startup.h"

#include "admin/admin_services.h"
#include "core/app/application.h"
#include "core/admin_forms/users_list.h"
#include "core/db/main_connection.h"
#include "core/db/pg_connection.h"
#include "core/dm/data_module.h"
#include "core/login/password_dlg.h"
#include "core/runtime/runtime_state.h"
#include "core/settings/settings_store.h"
#include "core/startup/client_aliases.h"
#include "core/startup/firm_select.h"
#include "core/startup/installation_settings.h"
#include "core/startup/program_registry.h"
#include "core/ui/ui_service.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>

namespace {
const QString kNotGiven = QStringLiteral("¢");

// A command-line position; "¢" and a missing position read as empty.
QString arg(const QStringList &args, int position)
{
    const QString v = args.value(position - 1);
    return v == kNotGiven ? QString() : v;
}

// The firm named on the command line, looked up in FIRMALAR through the headquarters schema
// as the firm selection does; the year is the one saved by the last firm selection, else the
// current year, else the firm's latest year. False (message shown) when it can not be used.
bool firmFromCommandLine(const QString &firm)
{
    try {
        PgConnection hq;
        hq.open(ServerConnectionSettings(ServerName, QStringLiteral("norvam"), DbUserName, DbPassword));
        const PgResult r = hq.exec(
            QStringLiteral("SELECT YILI, ALIASADI, DATABASE_NAME FROM FIRMALAR WHERE FIRMA_ADI = :FIRMA ORDER BY YILI"),
            {{QStringLiteral("FIRMA"), firm}});
        QString saved;
        try {
            saved = GetRegistryValue(QString(), QStringLiteral("Login"), QStringLiteral("Company Year"), StoreRegistry).trimmed();
        } catch (...) {
        }
        if (saved.isEmpty()) saved = QString::number(QDate::currentDate().year());
        int row = -1;
        for (int i = 0; i < r.rowCount(); ++i)
            if (r.value(i, 0).toString().trimmed() == saved) row = i;
        if (row < 0) row = r.rowCount() - 1;
        const QString database = row < 0 ? QString() : r.value(row, 2).toString().trimmed();
        if (database.isEmpty()) {
            ShowError(QStringLiteral("Firma V/T tanımlanmamış."));
            return false;
        }
        FirmName = firm.left(MaxShortText);
        FirmYearText = r.value(row, 0).toString().left(MaxShortText);
        FirmYear = FirmYearText.trimmed().toInt();
        FirmAlias = r.value(row, 1).toString().left(MaxShortText);
        FirmDatabaseName = database.left(MaxShortText);
        PeriodStart = QDate(FirmYear, 1, 1);
        PeriodEnd = QDate(FirmYear, 12, 31);
        HqConnectionParams = MakeHqConnectionParams(ServerName, DbUserName);
        FirmConnectionParams = MakeFirmConnectionParams(ServerName, FirmDatabaseName, DbUserName);
        return true;
    } catch (const DbError &e) {
        ShowFailure(e.message());
        return false;
    }
}

// Before the sign-in the light pass (connection and version check) on the pre-login login,
// which reads no firm table; after it the full pass on the administrator's own connections.
bool createDataModule(bool light)
{
    StartupMode = light ? 1 : 0;
    DmResult r = DmResult::Failed;
    try {
        r = DM1Create(ServerConnectionSettings(ServerName, FirmDatabaseName, DbUserName, DbPassword));
    } catch (const DbError &e) {
        ShowFailure(e.message());
        r = DmResult::Failed;
    }
    StartupMode = 0;
    if (r == DmResult::Accepted) return true;
    DM1Destroy();
    return false;
}
} // namespace

std::unique_ptr<TFormKullaniciHak> StartZidar(const QStringList &args)
{
    ModuleNumber = kZidarModuleNumber;
    ProgramVersion = kZidarProgramVersion;
    // Every local user can read a command line: a password there is refused before anything
    // connects; the password comes from the installation settings.
    if (!arg(args, 5).isEmpty()) {
        ShowError(QStringLiteral("Veritabanı şifresi komut satırında verilemez; kurulum ayarlarındaki şifre kullanılır."));
        return nullptr;
    }
    sqlserverayarla();
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Zidar"));
    qApp->setProperty("helpFile", QStringLiteral("Velmora.hlp"));

    FirmName.clear();
    SavedLoginName.clear();
    SavedPassword.clear();
    DbUserName.clear();
    DbPassword.clear();

    const QString firm = arg(args, 1);
    bool chosen = false;
    if (!firm.isEmpty()) {
        const QString user = arg(args, 4);
        DbUserName = user.isEmpty() ? Installation::dbUserName() : user;
        DbPassword = Installation::dbPassword();
        chosen = firmFromCommandLine(firm);
    } else {
        chosen = SelectFirm();
    }
    if (!chosen) return nullptr;

    SavedLoginName.clear();
    SavedPassword.clear();
    if (!createDataModule(true)) return nullptr;

    bool loggedIn = false;
    QString type;
    {
        TPassWordDlg dlg(MainConnection());
        Ui().execDialog(&dlg);
        loggedIn = dlg.geldi;
        type = loggedIn ? dlg.yetkiseviye : QString();
    }
    if (type != QStringLiteral("A")) {
        ShowError(QStringLiteral("Yetkiniz Yok!"));
        DM1Destroy();
        return nullptr;
    }
    // The administration runs on connections signed in as the administrator himself.
    if (!createDataModule(false)) return nullptr;
    // The rights entry's personnel buttons reach the headquarters personnel list; here a
    // person's card opens also for someone who has left.
    g_pickHqPersonnel = [](int mode, int personId) { return PickHqPersonnelAnyState(mode, personId); };
    auto form = std::make_unique<TFormKullaniciHak>();
    return form;
}

QString ZidarInstance::serverName()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty()) dir = QDir::tempPath();
    return QDir(dir).filePath(QStringLiteral("velmora-zidar"));
}

bool ZidarInstance::handOver(int timeoutMs)
{
    QLocalSocket s;
    s.connectToServer(serverName());
    if (!s.waitForConnected(timeoutMs)) return false;
    s.write("raise\n");
    if (!s.waitForBytesWritten(timeoutMs)) return false;
    // The running one answers once its window is in front.
    while (!s.canReadLine())
        if (!s.waitForReadyRead(timeoutMs)) return false;
    return s.readLine().trimmed() == "ok";
}

bool ZidarInstance::listen()
{
    const QString name = serverName();
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server.listen(name)) {
        // A socket left behind by a Zidar that ended without closing it.
        if (m_server.serverError() != QAbstractSocket::AddressInUseError) return false;
        QLocalServer::removeServer(name);
        if (!m_server.listen(name)) return false;
    }
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *c = m_server.nextPendingConnection()) {
            connect(c, &QLocalSocket::disconnected, c, &QObject::deleteLater);
            connect(c, &QLocalSocket::readyRead, this, [this, c] {
                if (!c->canReadLine()) return;
                if (c->readLine().trimmed() != "raise") {
                    c->disconnectFromServer();
                    return;
                }
                // The answer first: the later start ends at once, the window comes forward.
                c->write("ok\n");
                c->flush();
                c->disconnectFromServer();
                raiseWindow();
            });
        }
    });
    return true;
}

void ZidarInstance::raiseWindow()
{
    QWidget *w = QApplication::activeModalWidget();
    if (!w) w = m_window;
    if (!w) return;
    if (w->isMinimized()) w->showNormal();
    w->show();
    w->raise();
    w->activateWindow();
    Q_EMIT raised(w);
}

int RunZidar(QApplication &app)
{
    // A second start brings the running Zidar forward instead of opening another.
    if (ZidarInstance::handOver()) return 0;
    ZidarInstance instance;
    instance.listen();
    std::unique_ptr<TFormKullaniciHak> form = StartZidar(app.arguments().mid(1));
    if (!form) return 1;
    instance.setWindow(form.get());
    QObject::connect(form.get(), &QDialog::finished, &app, &QCoreApplication::quit);
    form->show();
    RegisterProgramWindow(QStringLiteral("ZIDAR"), form.get());   // the update program may ask it to close
    const int rc = app.exec();
    form.reset();
    DM1Destroy();
    return rc;
}
