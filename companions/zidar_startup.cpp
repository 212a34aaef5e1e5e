#include "companions/zidar_startup.h"

#include "admin/admin_services.h"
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
        ShowError(QStringLiteral("Hata:") + e.message());
        return false;
    }
}

bool createDataModule()
{
    StartupMode = 0;
    DmResult r = DmResult::Failed;
    try {
        r = DM1Create(ServerConnectionSettings(ServerName, FirmDatabaseName, DbUserName, DbPassword));
    } catch (const DbError &e) {
        ShowError(QStringLiteral("Hata:") + e.message());
        r = DmResult::Failed;
    }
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
    if (!createDataModule()) return nullptr;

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
    // The rights entry's personnel buttons reach the headquarters personnel list; here a
    // person's card opens also for someone who has left.
    g_pickHqPersonnel = [](int mode, int personId) { return PickHqPersonnelAnyState(mode, personId); };
    auto form = std::make_unique<TFormKullaniciHak>();
    return form;
}

int RunZidar(QApplication &app)
{
    std::unique_ptr<TFormKullaniciHak> form = StartZidar(app.arguments().mid(1));
    if (!form) return 1;
    QObject::connect(form.get(), &QDialog::finished, &app, &QCoreApplication::quit);
    form->show();
    RegisterProgramWindow(QStringLiteral("ZIDAR"), form.get());   // the update program may ask it to close
    const int rc = app.exec();
    form.reset();
    DM1Destroy();
    return rc;
}
