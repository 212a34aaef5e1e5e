// A click on a main-window command writes its action-log row first (or none), on a real
// server: module "AnaForm", detail the item's log name, empty detail text, log type 0.
#include "velmora/commands.h"

#include "core/db/main_connection.h"
#include "core/mainwin/main_window.h"
#include "core/runtime/runtime_state.h"
#include "tests/core/tst_startup_fixture.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_db.h"
#include "tests/support/test_main.h"

#include <QTest>

using namespace Qt::StringLiterals;

// The log rows are real but the commands are not: recording() replaces each routine by a counter,
// so a test sees whether the command ran without opening its form. One main window serves all
// tests.
class TstCommandsLog : public QObject {
    Q_OBJECT
    std::unique_ptr<StartupTestEnv> env;
    PgConnection db;
    std::unique_ptr<TAnaForm> window;

    // COUNT(*) gives one row with one number, so the first cell is the whole answer.
    int count(const QString &sql, const QVariantMap &params = {}) { return db.exec(sql, params).value(0, 0).toInt(); }
    int allRows() { return count(u"SELECT COUNT(*) FROM LOGISLEM"_s); }
    // Counts only rows that are right in every column, so a row with the wrong user, module or
    // type is not found. COALESCE lets a NULL detail text count as an empty one.
    int rowsOf(const QString &detail)
    {
        return count(u"SELECT COUNT(*) FROM LOGISLEM WHERE LOG_USER = :U AND MODUL = 'AnaForm' AND DETAIL = :D "
                     "AND LOG_TYPE = 0 AND COALESCE(LOG_DETAIL, '') = ''"_s,
                     {{u"U"_s, CurrentUser.login}, {u"D"_s, detail}});
    }

    // The table's row with a recording entry in place of its routine.
    static MainCommand recording(const QString &component, int &runs)
    {
        // Works on a copy, so the shared table keeps its real routine. The component must exist in
        // the table, as the result of the search is dereferenced untested.
        MainCommand c = *FindMainCommand(component);
        // Holds a reference to the caller's counter, which must therefore outlive the returned
        // command.
        c.run = [&runs](TAnaForm &) { ++runs; };
        return c;
    }

private Q_SLOTS:
    void initTestCase()
    {
        env = std::make_unique<StartupTestEnv>();
        db.open(TestDatabase::instance().appSettings(TestDatabase::instance().firmSchema()));
        SetMainConnection(&db);
        // Comes before the user is filled in, so whatever the reset clears cannot take the login
        // and type away again.
        ResetRuntimeState();
        CurrentUser.login = u"kerem.aydin"_s;
        CurrentUser.u_type = u"A"_s;
        BindTestSession(db, CurrentUser.login);   // the log takes its user from the server's session
        ScriptedUiScope ui;
        window = std::make_unique<TAnaForm>();
    }
    void cleanupTestCase()
    {
        // The window goes first, while the connection it was built with is still set.
        window.reset();
        SetMainConnection(nullptr);
        ResetRuntimeState();
    }

    void clickWritesOneRowUnderItsLogName_data()
    {
        QTest::addColumn<QString>("component");
        QTest::addColumn<QString>("detail");   // empty: no row
        QTest::newRow("tile") << u"btnRehber"_s << u"btnRehber"_s;
        QTest::newRow("menu item") << u"GarantiYetkiLimitleri1"_s << u"GarantiYetkiLimitleri1"_s;
        QTest::newRow("TDT menu item logs as its tile") << u"TDT1"_s << u"BtnTDTForm"_s;
        QTest::newRow("claims in parts menu log as tile") << u"GarantiTalepleri2"_s << u"btnClaim"_s;
        QTest::newRow("claims in claims menu log as tile") << u"GarantiTalepleri1"_s << u"btnClaim"_s;
        QTest::newRow("dealer staff menu item logs as tile") << u"BayiPersoneli1"_s << u"btnBayiPersonel"_s;
        QTest::newRow("second training item logs as itself") << u"Egitimler2"_s << u"Egitimler2"_s;
        // The name has 29 characters and is compared in full, so a log that shortened it would
        // fail this row.
        QTest::newRow("long component name") << u"MteriikayetTelefonRaporuGiri1"_s
                                             << u"MteriikayetTelefonRaporuGiri1"_s;
        QTest::newRow("fleet offer from the vehicle menu") << u"FiloSatTeklif1"_s << QString();
        QTest::newRow("unlogged tile") << u"ColorBtnListe"_s << QString();
        QTest::newRow("unlogged menu item") << u"mTedarikciler"_s << QString();
        QTest::newRow("exit") << u"k1"_s << QString();
    }

    void clickWritesOneRowUnderItsLogName()
    {
        QFETCH(QString, component);
        QFETCH(QString, detail);
        int runs = 0;
        const MainCommand c = recording(component, runs);
        // The table keeps rows from earlier tests, so differences are compared and not absolute
        // counts.
        const int before = allRows();
        const int beforeDetail = detail.isEmpty() ? 0 : rowsOf(detail);
        // Called directly with the changed copy, since a click in the window would not use the
        // recording entry.
        RunMainCommand(c, *window);
        QCOMPARE(runs, 1);
        if (detail.isEmpty()) {
            QCOMPARE(allRows(), before);
        } else {
            // Both counts are needed: the total rules out a second row, the other a row under a
            // wrong name. TDT1 must add one row in all, and that one under BtnTDTForm.
            QCOMPARE(allRows(), before + 1);
            QCOMPARE(rowsOf(detail), beforeDetail + 1);
        }
    }

    // The parts-orders tile tests its right again on click: without it nothing runs and
    // nothing is logged.
    void partsOrdersTileRechecksItsRight_data()
    {
        QTest::addColumn<QString>("letter");
        QTest::addColumn<bool>("runs");
        QTest::newRow("Y") << u"Y"_s << true;
        QTest::newRow("O") << u"O"_s << true;
        QTest::newRow("N") << u"N"_s << true;
        QTest::newRow("H") << u"H"_s << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("other letter") << u"T"_s << false;
    }

    void partsOrdersTileRechecksItsRight()
    {
        QFETCH(QString, letter);
        QFETCH(bool, runs);
        // The window was built before this letter was set, so the outcome depends on the right as
        // it stands at the click.
        CurrentUser.al_sip = letter;
        int count = 0;
        const MainCommand c = recording(u"btnYPSiparis"_s, count);
        const int before = rowsOf(u"btnYPSiparis"_s);
        RunMainCommand(c, *window);
        QCOMPARE(count, runs ? 1 : 0);
        QCOMPARE(rowsOf(u"btnYPSiparis"_s), before + (runs ? 1 : 0));
    }

    // A failing log never stops the command.
    void commandRunsWhenTheLogFails()
    {
        SetMainConnection(nullptr);
        int runs = 0;
        RunMainCommand(recording(u"btnRehber"_s, runs), *window);
        // Restored before the comparison, because a failed QCOMPARE leaves the function and later
        // steps would have no connection.
        SetMainConnection(&db);
        QCOMPARE(runs, 1);
    }
};

VELMORA_TEST_MAIN(TstCommandsLog)
#include "tst_commands_log.moc"
