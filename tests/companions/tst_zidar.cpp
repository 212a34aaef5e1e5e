// The administration program's start-up against the test server: the walk of an administrator
// into the users window, every other way the start-up ends as a table, and the built program,
// whose second start brings the running one forward.
#include "companions/zidar_startup.h"
#include "admin/admin_services.h"
#include "admin/personnel.h"
#include "core/admin_forms/users_list.h"
#include "core/db/main_connection.h"
#include "core/dm/data_module.h"
#include "core/login/password_dlg.h"
#include "core/runtime/runtime_state.h"
#include "core/settings/settings_store.h"
#include "core/startup/client_aliases.h"
#include "tests/support/user_login.h"
#include "core/startup/installation_settings.h"
#include "tests/core/tst_startup_fixture.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_main.h"

#include <QAbstractItemModel>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {
// Searches the whole widget tree below w by object name and gives null when nothing matches, so
// the names used in these tests must equal the object names the dialogs set.
QAbstractButton *button(QWidget *w, const char *name) { return w->findChild<QAbstractButton *>(QString::fromLatin1(name)); }
void clickButton(QWidget *w, const char *name) { QTest::mouseClick(button(w, name), Qt::LeftButton); }
QLineEdit *edit(QWidget *w, const char *name) { return w->findChild<QLineEdit *>(QString::fromLatin1(name)); }
// Each recorded start is a list with the program path first and its arguments after it. The
// leading slash makes the whole file name count: "/x/Ostrevan" with "1" matches program "Ostrevan"
// and {"1"}, while "/x/OldOstrevan" or a further argument does not.
int startedCount(const ScriptedUi &ui, const QString &program, const QStringList &args)
{
    int n = 0;
    for (const QStringList &p : ui.startedPrograms)
        if (p.value(0).endsWith(u'/' + program) && p.mid(1) == args) ++n;
    return n;
}
// Builds a handler that signs in through the real widgets. User and password are captured by copy
// because the handler runs later, while StartZidar() has the dialog open; the dialog's own result
// is handed back, so a test sees what the click led to.
std::function<int(QDialog *)> login(const QString &user, const QString &password)
{
    return [user, password](QDialog *d) {
        edit(d, "edtKullanici")->setText(user);
        edit(d, "edtSifre")->setText(password);
        clickButton(d, "btnTamam");
        return d->result();
    };
}
const QString kFirm = QStringLiteral("NORVA OTOMOTIV");
} // namespace

// Qt Test runs initTestCase() once, then init() and cleanup() around each slot and around each row
// of startups(). The slots share one server, one process and its globals, so whatever a case
// changes there has to be put back by init(), or the next case starts from it.
class TestZidar : public QObject {
    Q_OBJECT
    std::unique_ptr<StartupTestEnv> env;
    // A separate administrator connection that changes the server's rows behind the program's
    // back. It does not depend on the program's main connection, which these tests expect to come
    // and go.
    std::unique_ptr<PgConnection> hq;
    // Deleted with its contents when the test object goes, so it has to live as long as the socket
    // in it is needed.
    QTemporaryDir runtimeDir;

private slots:
    void initTestCase()
    {
        // The single-instance socket lives in this run's own runtime folder.
        QVERIFY(runtimeDir.isValid());
        // Set before anything else starts. The built program inherits this environment, which is
        // how a second process looks for the socket in the same folder as the instance in this
        // one.
        qputenv("XDG_RUNTIME_DIR", runtimeDir.path().toUtf8());
        env = std::make_unique<StartupTestEnv>();
        hq = std::make_unique<PgConnection>();
        hq->open(TestDatabase::instance().adminSettings(QStringLiteral("norvam")));
    }
    void init()
    {
        // These are process-wide values that an earlier start-up in the same run may have filled;
        // a leftover login or firm would make the later checks pass or fail for the wrong reason.
        ResetRuntimeState();
        ClearLoginSession();
        QFile::remove(env->aliasFile());
        // An empty saved year lets the start-up choose the year itself; the "saved year" row
        // writes 2025 here, and this line undoes it for the rows after it.
        SetRegistryValue(QString(), QStringLiteral("Login"), QStringLiteral("Company Year"), StoreRegistry, QString());
        // Minimum version 60 equals the program's own version, so the start is let through until a
        // version row raises it to 9000. The 2025 firm row has an empty DATABASE_NAME on purpose:
        // "saved year" ends on it, while 2026 names a usable database.
        hq->execScript(QStringLiteral(
            "UPDATE SERVERDURUM SET MESAJ = '';"
            "UPDATE MODULERISIM SET MIN_VER = 60, ERISIM = 1 WHERE MODUL = 4;"
            "DELETE FROM FIRMALAR;"
            "INSERT INTO FIRMALAR (FIRMA_ADI, YILI, ALIASADI, DATABASE_NAME) "
            "VALUES ('NORVA OTOMOTIV', '2025', 'NORVA2025', ''), "
            "('NORVA OTOMOTIV', '2026', 'NORVA2026', 'NORVA2026');"));
    }
    // Also runs after a failed check, which leaves its slot early, so the data module of one
    // start-up is not carried into the next.
    void cleanup() { DM1Destroy(); }

    // The administrator through the firm selection into the users window with the demo users,
    // and its rights entry.
    void administratorWalk()
    {
        // The handlers are registered before StartZidar() because the dialogs open and close
        // inside that call. drained() afterwards tells that each scripted step was really used.
        ScriptedUiScope ui;
        bool firmShown = false;
        ui->onDialog(QStringLiteral("TFormFirmaSec"), [&](QDialog *d) {
            firmShown = true;
            clickButton(d, "btnTamam");
            return d->result();
        });
        ui->onDialog(QStringLiteral("PassWordDlg"), login(QStringLiteral("admin"), QStringLiteral("YONetim26")));
        // Marker values, set before the start. A start-up that read the ratios would overwrite
        // them, and the two comparisons below would show it.
        ExtWarrantyRatios = {1.0, 2.0, 3.0};
        // With no arguments the firm is not known, so the firm selection comes up; with a firm as
        // first argument, as in startups(), it does not.
        std::unique_ptr<TFormKullaniciHak> form = StartZidar({});
        QVERIFY(form);
        QVERIFY(firmShown);
        // Its data module names no settings file and leaves the extended-warranty ratios unread.
        QVERIFY(SettingsFileName.isEmpty());
        QCOMPARE(ExtWarrantyRatios[0], 1.0);
        QCOMPARE(ExtWarrantyRatios[2], 3.0);
        QVERIFY(ui->drained());
        QCOMPARE(ModuleNumber, 4);
        QCOMPARE(ProgramVersion, 60);
        QCOMPARE(QGuiApplication::applicationDisplayName(), QStringLiteral("Zidar"));
        // The handler accepted the firm selection without picking a row, so this is the row
        // offered by itself: 2026, not the 2025 one with the empty database name.
        QCOMPARE(FirmDatabaseName, QStringLiteral("NORVA2026"));
        // The firm selection starts no update program for this module.
        QCOMPARE(startedCount(ui.ui(), QStringLiteral("Ostrevan"), {QStringLiteral("1")}), 0);
        QCOMPARE(CurrentUser.login, QStringLiteral("admin"));

        QCOMPARE(form->windowTitle(), QStringLiteral("Kullanıcı Hakları"));
        form->resize(1000, 600);
        form->show();
        // Lets the show and layout events arrive before the window is read and grabbed.
        QApplication::processEvents();
        QStringList logins;
        // The column is looked up once by field name and then used as an index for each row. Only
        // the presence of the three logins is checked, so further users in the list do not matter.
        const int loginCol = form->users().findField(QStringLiteral("LOGIN_NAME"))->index();
        for (int i = 0; i < form->users().recordCount(); ++i) logins << form->users().rowValue(i, loginCol).toString();
        for (const QString &l : {QStringLiteral("admin"), QStringLiteral("ayse.kaya"), QStringLiteral("mehmet.demir")})
            QVERIFY2(logins.contains(l), qPrintable(logins.join(u',')));
        QVERIFY(!form->grab().isNull());
        SaveScreenshot(form.get(), QStringLiteral("zidar_kullanici_haklari.png"));

        // Works on the users window it is given by reference. Being declared after form, it is
        // destroyed before it, an order that has to stay.
        TFormHakGiris entry(*form);
        entry.resize(1000, 700);
        entry.show();
        QApplication::processEvents();
        QVERIFY(!entry.grab().isNull());
        SaveScreenshot(&entry, QStringLiteral("zidar_hak_giris.png"));
        entry.close();
        form->close();
    }

    // In the rights entry the personnel pick walks into the headquarters list (active persons),
    // and the card of a person who has left opens here, unlike in the main program.
    void rightsEntryPersonnel()
    {
        ScriptedUiScope ui;
        ui->onDialog(QStringLiteral("TFormFirmaSec"), [&](QDialog *d) {
            clickButton(d, "btnTamam");
            return d->result();
        });
        ui->onDialog(QStringLiteral("PassWordDlg"), login(QStringLiteral("admin"), QStringLiteral("YONetim26")));
        std::unique_ptr<TFormKullaniciHak> form = StartZidar({});
        QVERIFY(form);
        TFormHakGiris entry(*form);
        QVERIFY(button(&entry, "btnPersonelSec")->isEnabled());
        // Filled inside the handler and checked after the dialog has closed: a failing check
        // inside the handler could not leave the test slot.
        QStringList offered;
        // The cast relies on the object name: a dialog called FormPersonelBr has to be a
        // THqListBr, since static_cast checks nothing at run time.
        ui->onDialog(QStringLiteral("FormPersonelBr"), [&](QDialog *d) {
            Dataset &ds = static_cast<THqListBr *>(d)->table();
            for (int r = 0; r < ds.recordCount(); ++r)
                offered << ds.rowValue(r, QStringLiteral("PERS_NAME")).toString();
            // Moves the list to person 4 before the select button is pressed, because the button
            // takes the current record. That 4 is what appears as PERSONEL_KOD below, with Murat
            // Demir as the user's name.
            ds.locate(QStringLiteral("PERS_ID"), 4);
            button(d, "btnSelect")->click();
            return d->result();
        });
        // click() needs no visible window, and entry is not shown in this case. The pick dialog
        // runs to its end inside the call, so the user's row already holds the result on the next
        // line.
        button(&entry, "btnPersonelSec")->click();
        QVERIFY(ui->drained());
        QVERIFY2(offered.contains(QStringLiteral("Murat Demir")), qPrintable(offered.join(u',')));
        QVERIFY(!offered.contains(QStringLiteral("Okan Çelik")));   // left: not offered for a pick
        QCOMPARE(form->users().value(QStringLiteral("PERSONEL_KOD")).toString(), QStringLiteral("4"));
        QCOMPARE(form->users().value(QStringLiteral("USER_NAME")).toString(), QStringLiteral("Murat Demir"));

        // Person 8 has left and cannot be picked from the list, so the code is put into the user's
        // row directly; the card button then opens the card for that code.
        form->users().setValue(QStringLiteral("PERSONEL_KOD"), QStringLiteral("8"));
        QString cardName;
        ui->onDialog(QStringLiteral("FormMPersonelSakla"), [&](QDialog *d) {
            cardName = edit(d, "edtName")->text();
            // Closes the card as cancelled, so looking at the name saves nothing.
            return int(QDialog::Rejected);
        });
        button(&entry, "btnPersonel")->click();
        QVERIFY(ui->drained());
        QCOMPARE(cardName, QStringLiteral("Okan Çelik"));
        // The main program's routine opens nothing for him (nothing is scripted).
        QCOMPARE(PickHqPersonnel(0, 8).SorguInt, -1);
        QCOMPARE(ui->unexpected(), 0);
        // Drops the personnel code and name that were only set in the row being edited, so the
        // user table keeps its values and nothing is pending when the windows close.
        form->users().cancel();
        entry.close();
        form->close();
    }

    // One row per way the start-up can end. The kind selects what startups() scripts or changes
    // beforehand; the two dialog flags say which dialogs must appear, and opens whether a users
    // window comes back.
    void startups_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("firmDialog");
        QTest::addColumn<bool>("loginDialog");
        QTest::addColumn<QString>("message");   // shown on the way (exact); empty: none checked
        QTest::addColumn<bool>("opens");
        // Five arguments with the firm first. The password row differs from this list in the fifth
        // place alone, and that is enough to have the start refused.
        const QStringList given{kFirm, "¢", "¢", "¢", "¢"};
        QTest::newRow("firm on the command line") << given << "admin" << false << true << "" << true;
        // The saved year 2025 leads to the firm row without a database name, so the start ends
        // with the same message as for an unknown firm and before a login is asked for.
        QTest::newRow("saved year of the firm") << given << "saved year" << false << false
                                                << "Firma V/T tanımlanmamış." << false;
        QTest::newRow("unknown firm") << QStringList{"YOK FIRMA", "¢", "¢", "¢", "¢"} << "none" << false << false
                                      << "Firma V/T tanımlanmamış." << false;
        QTest::newRow("firm selection cancelled") << QStringList{} << "cancel firm" << true << false << "" << false;
        // Valid credentials are not enough: a supervisor gets through the login dialog and then
        // sees the same message as someone who cancelled it.
        QTest::newRow("supervisor") << given << "supervisor" << false << true << "Yetkiniz Yok!" << false;
        QTest::newRow("login cancelled") << given << "cancel login" << false << true << "Yetkiniz Yok!" << false;
        // The version check comes before the login, so neither dialog appears in these two rows.
        // They differ in the answer to the update question, and in whether the update program is
        // started.
        QTest::newRow("version refused, update") << given << "version yes" << false << false << "" << false;
        QTest::newRow("version refused, no update") << given << "version no" << false << false << "" << false;
        QTest::newRow("password on the command line") << QStringList{kFirm, "¢", "¢", "¢", "gizli"} << "password"
                                                      << false << false
                                                      << "Veritabanı şifresi komut satırında verilemez; kurulum ayarlarındaki şifre kullanılır."
                                                      << false;
    }
    void startups()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, kind);
        QFETCH(bool, firmDialog);
        QFETCH(bool, loginDialog);
        QFETCH(QString, message);
        QFETCH(bool, opens);
        ScriptedUiScope ui;
        bool firmShown = false, loginShown = false;
        // Just the cancelled selection expects this dialog, so the handler presses Vazgeç. In the
        // other rows nothing is scripted for it.
        if (firmDialog)
            ui->onDialog(QStringLiteral("TFormFirmaSec"), [&](QDialog *d) {
                firmShown = true;
                clickButton(d, "btnVazgec");
                return d->result();
            });
        // An empty user stands for cancelling. The two strings are copied into the inner handler
        // because this lambda's parameters are gone by the time the dialog opens; loginShown is
        // held by reference and lives until the slot ends.
        const auto scriptLogin = [&](const QString &user, const QString &password) {
            ui->onDialog(QStringLiteral("PassWordDlg"), [&, user, password](QDialog *d) {
                loginShown = true;
                if (user.isEmpty()) {
                    clickButton(d, "btnVazgec");
                    return d->result();
                }
                return login(user, password)(d);
            });
        };
        if (kind == u"admin") scriptLogin(QStringLiteral("admin"), QStringLiteral("YONetim26"));
        if (kind == u"supervisor") scriptLogin(QStringLiteral("ayse.kaya"), QStringLiteral("SUPerv26"));
        if (kind == u"cancel login") scriptLogin(QString(), QString());
        // init() has already cleared the saved year, so it is written here, just before the start
        // that reads it.
        if (kind == u"saved year")
            SetRegistryValue(QString(), QStringLiteral("Login"), QStringLiteral("Company Year"), StoreRegistry,
                             QStringLiteral("2025"));
        if (kind.startsWith(u"version")) {
            // Raises the minimum far above the program's 60, for example 60 < 9000, so the version
            // is refused. init() brings it back to 60 for the next row.
            hq->exec(QStringLiteral("UPDATE MODULERISIM SET MIN_VER = 9000 WHERE MODUL = 4"));
            ui->answer(kind == u"version yes" ? Answer::Yes : Answer::No);
        }

        std::unique_ptr<TFormKullaniciHak> form = StartZidar(args);
        QCOMPARE(bool(form), opens);
        QCOMPARE(firmShown, firmDialog);
        QCOMPARE(loginShown, loginDialog);
        if (!message.isEmpty()) QVERIFY2(ui->shown(message), qPrintable(ui->texts().join(u'|')));
        // A scripted dialog or answer that never came up fails here, which catches a start-up that
        // ended earlier than the row expects.
        QVERIFY2(ui->drained(), qPrintable(ui->texts().join(u'|')));
        QCOMPARE(startedCount(ui.ui(), QStringLiteral("Ostrevan"), {QStringLiteral("1")}), kind == u"version yes" ? 1 : 0);
        if (kind == u"password") {
            // Refused before anything runs: no set-up program, no connection.
            QVERIFY(ui->startedPrograms.isEmpty());
            QVERIFY(!HasMainConnection());
        }
        if (kind == u"cancel firm" || kind == u"none") QVERIFY(!HasMainConnection());
        if (kind == u"admin") {
            QCOMPARE(FirmName, kFirm);
            QCOMPARE(FirmYear, 2026);   // no saved year: the current year's row, else the latest
            // Signed in, the administration works as the administrator's own database role.
            QCOMPARE(DbUserName, UserRole(QStringLiteral("admin")));
            // Asks the server who is signed in, instead of trusting the client's own variables
            // checked above.
            QCOMPARE(MainConnection().exec(QStringLiteral("SELECT FN_SESSION_LOGIN()")).value(0, 0).toString(),
                     QStringLiteral("admin"));
            QCOMPARE(FirmDatabaseName, QStringLiteral("NORVA2026"));
        }
        // Covers the rows that stop late as well, such as the supervisor after signing in: no main
        // connection may be left when StartZidar() returns without a window.
        if (!opens && kind != u"admin") QVERIFY(!HasMainConnection());
    }

    // The built program starts srvsetup when the external alias is missing, and srvsetup's
    // message waits for a person: with the alias in place no such process outlives the test.
    static void writeExternalAlias()
    {
        // init() removes the alias file before each slot, so a test that launches the built
        // program has to call this itself.
        ClientAliasStore().write(kExternalAlias, kLibTcp + QStringLiteral(",127.0.0.1,1"));
    }

    // A second start of the built program brings the running one's window forward and ends;
    // with no Zidar running nothing answers.
    void secondStartRaisesTheFirst()
    {
        QWidget window;
        window.setWindowTitle(QStringLiteral("Kullanıcı Hakları"));
        window.showMinimized();
        {
            // Lives in its own block so that its listener is closed before the last check, and is
            // declared after window, whose address it holds.
            ZidarInstance first;
            QVERIFY(first.listen());
            first.setWindow(&window);
            QSignalSpy raised(&first, &ZidarInstance::raised);
            writeExternalAlias();
            QProcess second;
            QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
            e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            second.setProcessEnvironment(e);
            second.start(QStringLiteral(ZIDAR_PROGRAM), {});
            QVERIFY(second.waitForStarted(10000));
            // Waits with the event loop running, which the instance in this process needs to take
            // the call. Going straight to waitForFinished() would block that loop while the second
            // program waits for its answer.
            QTRY_COMPARE_WITH_TIMEOUT(raised.count(), 1, 15000);
            // It may have ended already while the signal was awaited.
            QVERIFY(second.state() == QProcess::NotRunning || second.waitForFinished(30000));
            QCOMPARE(second.exitStatus(), QProcess::NormalExit);
            QCOMPARE(second.exitCode(), 0);
            QCOMPARE(raised.first().first().value<QWidget *>(), &window);
            QVERIFY(window.isVisible());
            QVERIFY(!window.isMinimized());
        }
        // The listener went with the block above, so this asks an empty runtime folder and must
        // fail.
        QVERIFY(!ZidarInstance::handOver(500));
    }

    // The built program starts and waits in its firm selection instead of saying it is unavailable.
    void builtProgramRuns()
    {
        writeExternalAlias();
        // Depends on no instance listening in the runtime folder: one would take the hand-over and
        // this process would end at once instead of waiting.
        QProcess p;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(e);
        p.start(QStringLiteral(ZIDAR_PROGRAM), {});
        QVERIFY(p.waitForStarted(10000));
        QVERIFY(!p.waitForFinished(3000));   // a dialog waits for a person
        // Nobody will answer the dialog, so the process is ended by force. Waiting for its end
        // keeps QProcess from being destroyed while it runs and makes its error output complete
        // before it is read.
        p.kill();
        p.waitForFinished(5000);
        QVERIFY(!QString::fromUtf8(p.readAllStandardError()).contains(QStringLiteral("henüz kullanılamıyor")));
    }
};

VELMORA_TEST_MAIN(TestZidar)
#include "tst_zidar.moc"
