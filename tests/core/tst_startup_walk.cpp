// The whole start against the test server with the demo users (firm and year, wrong and
// right password, the main window of the user's rights, the start and close log rows) and
// every failure exit of the start as a table.
#include "core/db/main_connection.h"
#include "core/dm/data_module.h"
#include "core/login/password_dlg.h"
#include "core/mainwin/main_window.h"
#include "core/mainwin/tile_control.h"
#include "core/runtime/runtime_state.h"
#include "core/settings/settings_store.h"
#include "core/startup/server_choice.h"
#include "tests/core/tst_startup_fixture.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_main.h"
#include "velmora/startup.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {
// The form is painted even when no picture is kept, so a paint fault fails the walk.
void keepShot(QWidget *w, const QString &name)
{
    // A failed check returns from keepShot alone: the test is marked as failed and no picture is
    // saved, but the calling dialog handler goes on and can still close its dialog.
    QVERIFY(!w->grab().isNull());
    SaveScreenshot(w, name);
}
QAbstractButton *button(QWidget *w, const char *name) { return w->findChild<QAbstractButton *>(QString::fromLatin1(name)); }
// The simulated click is handled before mouseClick returns, which is why the handlers can read the
// dialog's result on the next line.
void clickButton(QWidget *w, const char *name) { QTest::mouseClick(button(w, name), Qt::LeftButton); }
QLineEdit *edit(QWidget *w, const char *name) { return w->findChild<QLineEdit *>(QString::fromLatin1(name)); }
// The arguments must match exactly, so an empty list stands for a start without arguments. The
// slash in front of the name stops a longer program name with the same ending from matching.
bool started(const ScriptedUi &ui, const QString &program, const QStringList &args)
{
    for (const QStringList &p : ui.startedPrograms)
        if (p.value(0).endsWith(u'/' + program) && p.mid(1) == args) return true;
    return false;
}
} // namespace

// Each test runs StartVelmora as a whole and steers it from outside: rows in the installation
// tables decide how far the start gets, and handlers queued in ScriptedUi operate the dialogs it
// opens. Because the dialogs run inside StartVelmora, table changes, answers and handlers must be
// in place before that call, or be made by a handler during it. The checks afterwards look at the
// returned form, the global runtime state, the saved settings and the log rows. init restores the
// tables and settings before each data row and cleanup destroys the data module after it, so the
// rows do not depend on each other.
class TestStartupWalk : public QObject {
    Q_OBJECT
    std::unique_ptr<StartupTestEnv> env;
    // Separate from the connection the start opens for itself, so a dialog handler can change the
    // tables in the middle of a start.
    std::unique_ptr<PgConnection> hq;   // installation side of the headquarters schema

    // A firm selection that takes the preselected firm and year.
    static std::function<int(QDialog *)> takeFirm(const QString &shot = {})
    {
        // The picture name is captured by value because the handler runs long after takeFirm has
        // returned.
        return [shot](QDialog *d) {
            if (!shot.isEmpty()) keepShot(d, shot);
            clickButton(d, "btnTamam");
            return d->result();
        };
    }
    // The handler works on a dialog in whatever state it is in, since it overwrites both fields.
    // wholeStart uses this to log in correctly on the same dialog that has just refused a wrong
    // password.
    static std::function<int(QDialog *)> login(const QString &user, const QString &password)
    {
        return [user, password](QDialog *d) {
            edit(d, "edtKullanici")->setText(user);
            edit(d, "edtSifre")->setText(password);
            clickButton(d, "btnTamam");
            return d->result();
        };
    }
    // Opens a connection of its own, so the log can be read after the main form is gone. Ordering
    // by LOG_ID gives the rows in the order they were written, which the checks on the first and
    // last row rely on.
    PgResult logRows(const QString &user)
    {
        PgConnection c;
        c.open(TestDatabase::instance().adminSettings(TestDatabase::instance().firmSchema()));
        return c.exec(QStringLiteral("SELECT MODUL, DETAIL, LOG_DETAIL FROM LOGISLEM WHERE LOG_USER = :U ORDER BY LOG_ID"),
                      {{QStringLiteral("U"), user}});
    }

private slots:
    void initTestCase()
    {
        env = std::make_unique<StartupTestEnv>();
        hq = std::make_unique<PgConnection>();
        hq->open(TestDatabase::instance().adminSettings(QStringLiteral("norvam")));
    }
    // Failure rows leave a closed module, an emptied firm table or a refusal text behind, and a
    // successful start leaves a saved firm and a logged-in user. All of this is put back here,
    // before the next row, so a row that stopped halfway does no harm to the following one.
    void init()
    {
        ResetRuntimeState();
        ClearLoginSession();
        QFile::remove(env->aliasFile());
        SetRegistryValue(QString(), QStringLiteral("SERVER"), QStringLiteral("ServerAdi"), StoreRegistry, QString());
        SetRegistryValue(QString(), QStringLiteral("Login"), QStringLiteral("Company Name"), StoreRegistry, QString());
        // The state in which a start succeeds: no refusal text, an open module whose MIN_VER lets
        // the program through, and exactly one firm. The firm is deleted and inserted again,
        // because after the row "no firm" an UPDATE would find nothing to change.
        hq->execScript(QStringLiteral(
            "UPDATE SERVERDURUM SET MESAJ = '';"
            "UPDATE MODULERISIM SET MIN_VER = 6002, ERISIM = 1 WHERE MODUL = 1;"
            "DELETE FROM FIRMALAR;"
            "INSERT INTO FIRMALAR (FIRMA_ADI, YILI, ALIASADI, DATABASE_NAME) "
            "VALUES ('NORVA OTOMOTIV', '2026', 'NORVA2026', 'NORVA2026');"));
    }
    void cleanup() { DM1Destroy(); }

    void wholeStart_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QStringList>("shownTiles");
        QTest::addColumn<QStringList>("hiddenTiles");
        QTest::addColumn<QString>("shots");
        QTest::newRow("administrator") << "admin" << "YONetim26"
                                       << QStringList{"btnIsemri", "btnClaim", "cxMesaj", "cxOnlineMsg", "btnSatisGrafik"}
                                       << QStringList{} << "admin";
        QTest::newRow("plain user") << "mehmet.demir" << "KULlan26"
                                    << QStringList{"btnIsemri", "btnClaim", "ColorBtnListe", "btnCikis"}
                                    << QStringList{"btnYP", "btnAracSatis", "btnMerkezStok", "cxMesaj", "cxOnlineMsg",
                                                   "btnSatisGrafik", "btnYPSiparis"}
                                    << "plain";
    }
    // Runs the start from the firm selection to closing the main window. The password dialog is
    // first given a wrong password, then the right one, so one run covers the refusal and the
    // success. The visible tiles depend on the user of the data row, the remaining checks are the
    // same for both.
    void wholeStart()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QStringList, shownTiles);
        QFETCH(QStringList, hiddenTiles);
        QFETCH(QString, shots);
        ScriptedUiScope ui;
        ui->onDialog(QStringLiteral("TFormFirmaSec"), [&](QDialog *d) {
            [&] {
                QCOMPARE(d->windowTitle(), QStringLiteral("Firma Seçimi"));
                QCOMPARE(d->findChild<QComboBox *>(QStringLiteral("cbFirma"))->currentText(),
                         QStringLiteral("NORVA OTOMOTIV"));
                QCOMPARE(d->findChild<QComboBox *>(QStringLiteral("cbYil"))->currentText(), QStringLiteral("2026"));
            }();
            return takeFirm(QStringLiteral("firma_secimi_%1.png").arg(shots))(d);
        });
        ui->onDialog(QStringLiteral("PassWordDlg"), [&](QDialog *d) {
            edit(d, "edtKullanici")->setText(user);
            edit(d, "edtSifre")->setText(QStringLiteral("yanlis"));
            keepShot(d, QStringLiteral("sifre_onay_%1.png").arg(shots));
            clickButton(d, "btnTamam");
            // The dialog must survive the refusal: still visible, and with result 0, which means
            // that it has been neither accepted nor rejected.
            [&] {
                QVERIFY(ui->shown(QStringLiteral("Geçersiz Şifre veya Kullanıcı Adı")));
                QVERIFY(d->isVisible());
                QCOMPARE(d->result(), 0);
            }();
            return login(user, password)(d);
        });
        std::unique_ptr<TAnaForm> form = StartVelmora();
        QVERIFY(form);
        QVERIFY(ui->drained());
        QVERIFY(started(ui.ui(), QStringLiteral("srvsetup"), {}));
        QVERIFY(started(ui.ui(), QStringLiteral("Ostrevan"), {QStringLiteral("1")}));
        QCOMPARE(FirmName, QStringLiteral("NORVA OTOMOTIV"));
        QCOMPARE(FirmYear, 2026);
        QCOMPARE(FirmDatabaseName, QStringLiteral("NORVA2026"));
        QCOMPARE(PeriodEnd, QDate(2026, 12, 31));
        QCOMPARE(CurrentUser.login, user);
        // init emptied this value, so finding the firm here proves that the start saved it.
        QCOMPARE(GetRegistryValue(QString(), QStringLiteral("Login"), QStringLiteral("Company Name"), StoreRegistry),
                 QStringLiteral("NORVA OTOMOTIV"));

        form->resize(1280, 690);
        form->show();
        for (const QString &t : shownTiles) QVERIFY2(form->isComponentVisible(t), qPrintable(t));
        for (const QString &t : hiddenTiles) QVERIFY2(!form->isComponentVisible(t), qPrintable(t));
        // Items of built modules work, the others wait disabled.
        QVERIFY(form->isComponentEnabled(QStringLiteral("btnRehber")));
        QVERIFY(form->isComponentEnabled(QStringLiteral("btnCikis")));
        QVERIFY(form->isComponentEnabled(QStringLiteral("ZidarDeistir1")));
        QVERIFY(form->isComponentEnabled(QStringLiteral("btnIsemri")));
        QVERIFY(!form->isComponentEnabled(QStringLiteral("btnDashboard")));
        QVERIFY(form->infoText().contains(QStringLiteral("Firma :NORVA OTOMOTIV@2026")));
        QVERIFY2(form->infoText().contains(QStringLiteral("Son Yedek Tarihi: ")), qPrintable(form->infoText()));
        QVERIFY2(form->infoText().contains(QStringLiteral("/NORVA2026")), qPrintable(form->infoText()));
        // Lets waiting layout and paint events run, so the picture shows the finished window.
        QApplication::processEvents();
        keepShot(form.get(), QStringLiteral("ana_form_%1.png").arg(shots));
        form->showServiceChart();
        keepShot(form.get(), QStringLiteral("ana_form_grafik_%1.png").arg(shots));
        form->closeDetail();
        form->close();
        // The form has to be closed and destroyed before the log is read, because the last row is
        // expected to be the "end" entry of this run.
        form.reset();

        const PgResult r = logRows(user);
        QVERIFY(r.rowCount() >= 2);
        // The right password of this user must not appear in any selected column of any of the
        // user's log rows.
        for (int i = 0; i < r.rowCount(); ++i)
            for (const QVariant &v : r.rowValues(i)) QVERIFY(!v.toString().contains(password));
        QCOMPARE(r.rowValues(0), (QVariantList{"main", "begin", "6002;64"}));
        QCOMPARE(r.rowValues(r.rowCount() - 1), (QVariantList{"main", "end", ""}));
    }

    void failureExits_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");   // a text shown on the way (contained)
        QTest::newRow("no server") << "no server" << "";
        QTest::newRow("server refuses") << "server refuses" << "";
        QTest::newRow("no firm") << "no firm" << "";
        QTest::newRow("no firm database") << "no firm database" << "Firma V/T tanımlanmamış.";
        QTest::newRow("old version, update") << "version 2" << "Geçerli sürüm: 9000";
        QTest::newRow("module closed") << "version 4" << "Modül geçici olarak kullanıma kapatılmıştır.";
        QTest::newRow("login cancelled") << "login cancelled" << "";
    }
    // The kind selects one branch, which prepares the tables, settings and dialog handlers so that
    // the start stops at one particular point. The checks after the call are common: no form, no
    // logged-in user, everything queued was used, and the login dialog seen in the cancelled row
    // alone.
    void failureExits()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        ScriptedUiScope ui;
        bool loginShown = false;
        const auto loginSeen = [&](QDialog *d) {
            loginShown = true;
            clickButton(d, "btnVazgec");
            return d->result();
        };

        if (kind == QLatin1String("no server")) {
            SetRegistryValue(QString(), QStringLiteral("SERVER"), QStringLiteral("ServerAdi"), StoreRegistry,
                             StartupTestEnv::deadServer());
            ui->onDialog(QStringLiteral("FormSunucuSecDialog"), [](QDialog *d) {
                [&] { QVERIFY(!d->findChild<QPlainTextEdit *>(QStringLiteral("memoHata"))->toPlainText().isEmpty()); }();
                clickButton(d, "btnEminDegilim");
                return d->result();
            });
        } else if (kind == QLatin1String("server refuses")) {
            // A text in MESAJ makes the server refuse the start, and the server-choice dialog must
            // show that same text as its error.
            hq->exec(QStringLiteral("UPDATE SERVERDURUM SET MESAJ = 'Sunucu bakımda.'"));
            ui->answer(Answer::No);   // set-up question of the preset internal alias
            ui->onDialog(QStringLiteral("FormSunucuSecDialog"), [](QDialog *d) {
                [&] {
                    QCOMPARE(d->findChild<QPlainTextEdit *>(QStringLiteral("memoHata"))->toPlainText(),
                             QStringLiteral("Sunucu bakımda."));
                }();
                clickButton(d, "btnEminDegilim");
                return d->result();
            });
        } else if (kind == QLatin1String("no firm")) {
            // With no firm to choose, OK is disabled and the dialog can be left by cancelling.
            hq->exec(QStringLiteral("DELETE FROM FIRMALAR"));
            ui->onDialog(QStringLiteral("TFormFirmaSec"), [](QDialog *d) {
                [&] { QVERIFY(!button(d, "btnTamam")->isEnabled()); }();
                clickButton(d, "btnVazgec");
                return d->result();
            });
        } else if (kind == QLatin1String("no firm database")) {
            hq->exec(QStringLiteral("UPDATE FIRMALAR SET DATABASE_NAME = ''"));
            ui->onDialog(QStringLiteral("TFormFirmaSec"), takeFirm());
        } else if (kind == QLatin1String("version 2")) {
            hq->exec(QStringLiteral("UPDATE MODULERISIM SET MIN_VER = 9000 WHERE MODUL = 1"));
            ui->onDialog(QStringLiteral("TFormFirmaSec"), takeFirm());
            ui->answer(Answer::Yes);
        } else if (kind == QLatin1String("version 4")) {
            // MIN_VER keeps its normal value, so it is the closed access and not the version that
            // stops the start.
            hq->exec(QStringLiteral("UPDATE MODULERISIM SET ERISIM = 0 WHERE MODUL = 1"));
            ui->onDialog(QStringLiteral("TFormFirmaSec"), takeFirm());
        } else if (kind == QLatin1String("login cancelled")) {
            ui->onDialog(QStringLiteral("TFormFirmaSec"), takeFirm());
            ui->onDialog(QStringLiteral("PassWordDlg"), loginSeen);
        }

        std::unique_ptr<TAnaForm> form = StartVelmora();
        QVERIFY(!form);
        // An exit that comes too early would leave a queued answer or dialog handler unused and
        // fail here.
        QVERIFY(ui->drained());
        QCOMPARE(loginShown, kind == QLatin1String("login cancelled"));
        if (!message.isEmpty()) QVERIFY2(ui->shownContaining(message), qPrintable(ui->texts().join(u'|')));
        if (kind == QLatin1String("version 2")) {
            // Starts are counted here because started() stops at the first match and could not
            // tell one update start from two.
            int updates = 0;
            for (const QStringList &p : ui->startedPrograms)
                if (p.value(0).endsWith(QStringLiteral("/Ostrevan")) && p.mid(1) == QStringList{QStringLiteral("1")}) ++updates;
            QCOMPARE(updates, 2);   // on creation of the firm selection, and on Yes
        }
        // The firm database was never reached when the firm selection did not end with OK.
        if (kind.startsWith(QLatin1String("no ")) || kind == QLatin1String("server refuses")) QVERIFY(!HasMainConnection());
        QVERIFY(CurrentUser.login.isEmpty());
    }

    // Three tries in one start. The first meets the dead server and opens the dialog, where the
    // test server is chosen. The second is refused by the text set meanwhile and opens the dialog
    // again. The refusal is lifted and the server chosen once more; the firm selection then proves
    // that a third try took place and succeeded.
    void serverChosenAfterTheSecondFailureGetsItsTry()
    {
        ScriptedUiScope ui;
        SetRegistryValue(QString(), QStringLiteral("SERVER"), QStringLiteral("ServerAdi"), StoreRegistry,
                         StartupTestEnv::deadServer());
        int dialogs = 0;
        const auto choose = [&](QDialog *d) {
            ++dialogs;
            if (dialogs == 2) {
                // The second failure is the server's refusal; it is lifted before the next try.
                [&] {
                    QCOMPARE(d->findChild<QPlainTextEdit *>(QStringLiteral("memoHata"))->toPlainText(),
                             QStringLiteral("Sunucu bakımda."));
                }();
                hq->exec(QStringLiteral("UPDATE SERVERDURUM SET MESAJ = ''"));
            }
            static_cast<TFormSunucuSecDialog *>(d)->setCurrentValue(StartupTestEnv::testServer());
            clickButton(d, "btnTamam");
            // Set after the click, so that the dialog has already accepted the server and it is
            // the next try of the start that meets the refusal.
            if (dialogs == 1) hq->exec(QStringLiteral("UPDATE SERVERDURUM SET MESAJ = 'Sunucu bakımda.'"));
            return d->result();
        };
        // Registered once for each expected dialog. Both share the dialogs counter, by which the
        // handler knows which failure it is dealing with.
        ui->onDialog(QStringLiteral("FormSunucuSecDialog"), choose);
        ui->onDialog(QStringLiteral("FormSunucuSecDialog"), choose);
        bool firmShown = false;
        ui->onDialog(QStringLiteral("TFormFirmaSec"), [&](QDialog *d) {
            firmShown = true;
            // Cancelling ends the start here, so no password handler is needed and the returned
            // form is null.
            clickButton(d, "btnVazgec");
            return d->result();
        });
        QVERIFY(!StartVelmora());
        QCOMPARE(dialogs, 2);
        QVERIFY(firmShown);
        QCOMPARE(ServerName, StartupTestEnv::testServer());
        QCOMPARE(GetRegistryValue(QString(), QStringLiteral("SERVER"), QStringLiteral("ServerAdi"), StoreRegistry),
                 StartupTestEnv::testServer());
        QVERIFY(ui->drained());
    }
};

VELMORA_TEST_MAIN(TestStartupWalk)
#include "tst_startup_walk.moc"
