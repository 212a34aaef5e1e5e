// A vehicle's claims and a claim's lines through the server procedures, on a chassis with
// claims of two dealers that share a claim number; the recorded states of a claim with the
// caller's login; the history view reusing its one window.
#include "claims/claim_history.h"
#include "claims/claims_services.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/grid/grid_view.h"
#include "tests/support/robot.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_db.h"
#include "tests/support/test_main.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QPushButton>

namespace {
// Checks the claim history server procedures first and then the window that shows what they
// recorded. Fixture rows go in once through the administrator's connection, and the procedures are
// called through the program's login or a second session opened for one test. Qt Test runs the
// slots in the order they are declared, and that order matters here: the states recorded in
// CLAIMHIST by the one-window test are the rows the modal-caller test later clicks on. Each window
// test closes the view it opened, because the lookup helper accepts exactly one visible window.
const QString kChassis = QStringLiteral("TSTHIST0000000001");
const QString kDealerA = QStringLiteral("0000600210");
const QString kDealerB = QStringLiteral("0000600225");
// Claim numbers travel as doubles: 9900000001 is too large for a 32-bit integer, while a double
// holds whole numbers exactly up to 2^53.
constexpr double kShared = 9900000001.0;   // the claim number both dealers use
// No state is ever recorded for this claim, so it also serves as the claim whose history list is
// empty.
constexpr double kApproval = 9900000002.0; // dealer A's approval request

// The claim list's columns that the vehicle claim frame reads, in its order, then the ones it
// keeps.
const QStringList kClaimColumns{
    "CL_BAYI",    "SER_ADI",    "CL_CLAIMNO", "CL_ISEMRI",   "CL_TAMIRTRH", "CL_GARTIP", "CL_MER_ONAY",
    "CL_DURUM",   "CL_TESLIMTRH", "CL_PLAKA", "CL_MUSAD",    "CL_KM",       "CL_ARACTIP", "CL_ARIZATRH",
    "CL_ARIZAKM", "CL_SIKAYET1", "CL_TTT",    "CL_KTT",      "CL_BASTRH",   "CL_ACIKLA", "CL_ONAY",
    "CL_GONTRH",  "CL_DONUSNOT", "CL_DONUSTRH", "CL_STATU"};
// Compared as a whole list with the result of a SELECT *, so a column added, dropped or moved in
// the procedure fails the test even when the values are right.
const QStringList kLineColumns{"CI_TIP",   "CI_SIRANO", "CI_KOD",    "CI_AD",     "CI_FIYAT",
                               "CI_SURE",  "CI_MIKTAR", "CI_TUTAR",  "CI_KTUTAR", "CI_DRMKOD",
                               "CI_ACIKLA", "CI_BAYI",  "CI_CLAIMNO", "CI_HATANO", "CI_ANA"};

// PostgreSQL folds unquoted names to lower case, so the names are raised to upper case before they
// are compared with the lists above.
QStringList upperNames(const PgResult &r)
{
    QStringList n;
    for (const ColumnInfo &c : r.columns()) n << c.name.toUpper();
    return n;
}
}   // namespace

class TstClaimHistory : public QObject {
    Q_OBJECT
    PgConnection db;      // the program's login
    PgConnection admin;   // fixtures

    // The kind goes into CL_MER_ONAY, "T" for a report and "O" for an approval request, which is
    // what the procedure's second argument selects on. The repair date is passed as text and cast
    // in the SQL; it decides the place in the list.
    void addClaim(const QString &dealer, double no, const QString &kind, const QString &durum, const QString &repair)
    {
        admin.exec(QStringLiteral("INSERT INTO CLAIMM (CL_BAYI, CL_CLAIMNO, CL_ISEMRI, CL_SASE, CL_ARACTIP, CL_GARTIP, "
                                  "CL_MER_ONAY, CL_DURUM, CL_TAMIRTRH, CL_STATU, CL_MUSAD) "
                                  "VALUES (:B, :N, 'IE1', :S, 'CITY15', 'W', :K, :D, :T::timestamp, 0, 'TEST')"),
                   {{"B", dealer}, {"N", no}, {"S", kChassis}, {"K", kind}, {"D", durum}, {"T", repair}});
    }
    // The one binding K fills both the code and the name, so "OP-A1" is stored with the name
    // "Kalem OP-A1". The fault number is always 1, which leaves type and sequence to tell a
    // claim's lines apart.
    void addLine(const QString &dealer, double no, int tip, int sira, const QString &code)
    {
        admin.exec(QStringLiteral("INSERT INTO CLAIMI (CI_BAYI, CI_CLAIMNO, CI_HATANO, CI_TIP, CI_SIRANO, CI_KOD, CI_AD, "
                                  "CI_TUTAR, CI_ANA) VALUES (:B, :N, 1, :T, :S, :K, 'Kalem ' || :K, 100, '-')"),
                   {{"B", dealer}, {"N", no}, {"T", tip}, {"S", sira}, {"K", code}});
    }
    // Gives each row as dealer/number, for example "0000600210/9900000001". The 'f' format with no
    // decimals is needed: the default format keeps six digits and would print both of dealer A's
    // claims as 9.9e+09.
    QStringList claimsOf(const PgResult &r)
    {
        QStringList out;
        for (int i = 0; i < r.rowCount(); ++i)
            out << r.value(i, "CL_BAYI").toString() + QLatin1Char('/') + QString::number(r.value(i, "CL_CLAIMNO").toDouble(), 'f', 0);
        return out;
    }
    // Returns null when no history window is visible and also when there are several, so a plain
    // check for non-null proves that there is exactly one. A window that is closed but not yet
    // deleted is hidden and does not count.
    TFormClaimGecmis *historyWindow()
    {
        TFormClaimGecmis *found = nullptr;
        int n = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("FormClaimGecmis") && w->isVisible()) {
                found = qobject_cast<TFormClaimGecmis *>(w);
                ++n;
            }
        return n == 1 ? found : nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        const TestDatabase &t = TestDatabase::instance();
        db.open(t.appSettings(t.firmSchema()));
        admin.open(t.adminSettings(t.firmSchema()));
        // ShowClaimHistory is given no connection, so the main one has to be set before a window
        // test runs.
        SetMainConnection(&db);
        // The rows go in as February 1, February 10, January 5, which is not the expected order,
        // so a result with the newest repair first can't come from insertion order.
        addClaim(kDealerA, kShared, "T", "O", "2026-02-01");
        addClaim(kDealerA, kApproval, "O", "", "2026-02-10");
        addClaim(kDealerB, kShared, "T", "R", "2026-01-05");
        addLine(kDealerA, kShared, 1, 1, "OP-A1");
        addLine(kDealerA, kShared, 2, 1, "PA-A2");
        addLine(kDealerB, kShared, 2, 1, "PB-B1");
        // Another vehicle's claim never shows.
        admin.exec(QStringLiteral("INSERT INTO CLAIMM (CL_BAYI, CL_CLAIMNO, CL_ISEMRI, CL_SASE, CL_ARACTIP, CL_GARTIP) "
                                  "VALUES (:B, 9900000003, 'X', 'TSTHIST0000000099', 'CITY15', 'W')"),
                   {{"B", kDealerA}});
    }
    // The connection is a member of this object; the global pointer is cleared before that member
    // is destroyed.
    void cleanupTestCase() { SetMainConnection(nullptr); }

    void claimsOfAChassisByArgumentForm_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QStringList>("claims");
        const QString a1 = kDealerA + "/9900000001", a2 = kDealerA + "/9900000002", b1 = kDealerB + "/9900000001";
        // With the chassis alone, dealer A's "O" claim is left out, which leaves one report from
        // each dealer.
        QTest::newRow("chassis only: no approval requests") << "SELECT * FROM SP_GET_CLAIMHIST(:S)" << QStringList{a1, b1};
        QTest::newRow("O and every dealer") << "SELECT * FROM SP_GET_CLAIMHIST(:S, 'O', '__MERKEZ__')"
                                            << QStringList{a2, a1, b1};
        QTest::newRow("O without dealer") << "SELECT * FROM SP_GET_CLAIMHIST(:S, 'O')" << QStringList{a2, a1, b1};
        QTest::newRow("one dealer, approvals included") << "SELECT * FROM SP_GET_CLAIMHIST(:S, 'O', '0000600225')"
                                                        << QStringList{b1};
        // An empty kind leaves the approval requests out, as omitting it does, and the blanks on
        // both sides of the dealer code must not stop the match.
        QTest::newRow("one dealer, reports only") << "SELECT * FROM SP_GET_CLAIMHIST(:S, '', ' 0000600210 ')"
                                                  << QStringList{a1};
        QTest::newRow("chassis with trailing blanks") << "SELECT * FROM SP_GET_CLAIMHIST(:S || '   ', 'O', '')"
                                                      << QStringList{a2, a1, b1};
        QTest::newRow("unknown chassis") << "SELECT * FROM SP_GET_CLAIMHIST('YOK' || :S)" << QStringList{};
    }
    void claimsOfAChassisByArgumentForm()
    {
        QFETCH(QString, call);
        QFETCH(QStringList, claims);
        const PgResult r = db.exec(call, {{"S", kChassis}});
        // Checked for the unknown chassis too: a result without rows still carries its column
        // names.
        QCOMPARE(upperNames(r), kClaimColumns);
        QCOMPARE(claimsOf(r), claims);   // newest repair first
        for (int i = 0; i < r.rowCount(); ++i)
            if (r.value(i, "CL_BAYI").toString() == kDealerA)
                QCOMPARE(r.value(i, "SER_ADI").toString(), QStringLiteral("ÇAĞDAŞ OTOMOTİV TİC. A.Ş."));
    }

    // The lines of one dealer's claim: the other dealer's claim with the same number stays out.
    void linesOfOneDealersClaim_data()
    {
        QTest::addColumn<QString>("dealer");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("dealer A") << kDealerA << QStringList{"OP-A1", "PA-A2"};
        // Ten characters and two blanks make the 12 of a fixed-width field; the procedure has to
        // find the same claim as with the bare code.
        QTest::newRow("dealer A as fixed text of 12") << kDealerA + "  " << QStringList{"OP-A1", "PA-A2"};
        QTest::newRow("dealer B") << kDealerB << QStringList{"PB-B1"};
        QTest::newRow("dealer without the claim") << QStringLiteral("0000600301") << QStringList{};
    }
    void linesOfOneDealersClaim()
    {
        QFETCH(QString, dealer);
        QFETCH(QStringList, codes);
        // As the frame binds them: the dealer as text, the number as a float.
        const PgResult r = db.exec(QStringLiteral("SELECT * FROM SP_GET_CLAIMHIST_DETAIL(:CL_BAYI, :CL_CLAIMNO)"),
                                   {{"CL_BAYI", dealer}, {"CL_CLAIMNO", kShared}});
        QCOMPARE(upperNames(r), kLineColumns);
        QStringList got;
        for (int i = 0; i < r.rowCount(); ++i) {
            got << r.value(i, "CI_KOD").toString();
            // The returned dealer is compared with the trimmed one, so the padding of the argument
            // must not come back in the rows.
            QCOMPARE(r.value(i, "CI_BAYI").toString(), dealer.trimmed());
            QCOMPARE(r.value(i, "CI_CLAIMNO").toDouble(), kShared);
        }
        QCOMPARE(got, codes);
    }

    // Each save's state, with the login of the connection's server-side session; the history
    // view shows one claim at a time in one window.
    void historyRowsCarryTheCallersLoginAndShowInOneWindow()
    {
        // A session of its own, so the logins bound below belong to this connection and leave the
        // one used by the window alone.
        PgConnection other;
        other.open(TestDatabase::instance().appSettings(TestDatabase::instance().firmSchema()));
        BindTestSession(other, QStringLiteral("ayse.kaya"));
        // a workstation name the client sets is not the user
        other.execRaw(QStringLiteral("SELECT set_config('velmora.workstation_id', $1, false)"), {QStringLiteral("admin")});
        // Returns the procedure's first value: 1 when a state was recorded, 0 when the claim does
        // not exist.
        const auto record = [&](PgConnection &c, const QString &dealer) {
            return c.exec(QStringLiteral("SELECT * FROM SP_UPD_CLAIMHISTORY(:B, :N)"), {{"B", dealer}, {"N", kShared}})
                .value(0, 0)
                .toInt();
        };
        QCOMPARE(record(other, kDealerA + " "), 1);
        // The claim changes between two recordings. The first history row must keep "O" while the
        // second shows "E" and 4, which proves that each row is a copy of the state at that
        // moment.
        admin.exec(QStringLiteral("UPDATE CLAIMM SET CL_DURUM = 'E', CL_STATU = 4 WHERE CL_BAYI = :B AND CL_CLAIMNO = :N"),
                   {{"B", kDealerA}, {"N", kShared}});
        BindTestSession(other, QStringLiteral("can.ozturk"));
        QCOMPARE(record(other, kDealerA), 1);
        QCOMPARE(record(other, kDealerB), 1);
        QCOMPARE(other.exec(QStringLiteral("SELECT * FROM SP_UPD_CLAIMHISTORY('0000600210', 9900000999)")).value(0, 0).toInt(), 0);
        const PgResult h = admin.exec(QStringLiteral("SELECT UPD_USER, CL_DURUM, CL_STATU, CL_BAYI FROM CLAIMHIST "
                                                     "WHERE CL_CLAIMNO = :N ORDER BY ROW_ID"),
                                      {{"N", kShared}});
        QCOMPARE(h.rowCount(), 3);
        // The two adjacent literals are joined by the compiler before the dealer is appended,
        // giving "ayse.kayaO0000600210".
        QCOMPARE(h.value(0, 0).toString() + h.value(0, 1).toString() + h.value(0, 3).toString(), "ayse.kaya" "O" + kDealerA);
        QCOMPARE(h.value(1, 0).toString() + h.value(1, 1).toString() + h.value(1, 2).toString(), QString("can.ozturkE4"));
        QCOMPARE(h.value(2, 1).toString() + h.value(2, 3).toString(), "R" + kDealerB);

        ScriptedUiScope ui;
        ShowClaimHistory(kDealerA, kShared);
        TFormClaimGecmis *w = historyWindow();
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Claim Geçmişi"));
        QCOMPARE(w->dbgrid->rowCount(), 2);
        QCOMPARE(w->QClaimGecmis->value("UPD_USER").toString(), QStringLiteral("ayse.kaya"));
        QCOMPARE(w->dbgrid->column("UPD_USER")->caption, QStringLiteral("Kullanıcı"));
        // The row number may be missing from the grid or present but hidden; both are accepted.
        const GridColumn *rowId = w->dbgrid->column("ROW_ID");
        QVERIFY(!rowId || !rowId->visible);
        SaveScreenshot(w, "claim_history.png");

        ShowClaimHistory(kDealerB, kShared);
        // The same pointer as before means that the open window was filled again and no second one
        // was made.
        QCOMPARE(historyWindow(), w);
        QCOMPARE(w->dbgrid->rowCount(), 1);
        QCOMPARE(w->QClaimGecmis->value("CL_BAYI").toString(), kDealerB);

        // A claim never saved at headquarters: an empty list.
        ShowClaimHistory(kDealerA, kApproval);
        QCOMPARE(historyWindow(), w);
        QCOMPARE(w->dbgrid->rowCount(), 0);

        // Closed, the next call makes a new window.
        QPointer<TFormClaimGecmis> old = w;
        QTest::mouseClick(w->btnKapat, Qt::LeftButton);
        // A deferred delete waits for an event loop, which does not run here, so it is delivered
        // by hand; only then can the QPointer turn null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(old.isNull());
        ShowClaimHistory(kDealerA, kShared);
        QVERIFY(historyWindow());
        QCOMPARE(historyWindow()->dbgrid->rowCount(), 2);
        historyWindow()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(ui->messages.isEmpty());
    }

    // Opened from the modal claim list or claim editor, the view is in front and takes the
    // mouse and the keyboard at once: a click on a row moves to it, "Kapat" closes it.
    void historyOverAModalCallerIsUsable()
    {
        ScriptedUiScope ui;
        QDialog caller;
        caller.setObjectName(QStringLiteral("FormClaimBr"));
        caller.setWindowModality(Qt::ApplicationModal);
        // Shown without exec(), so the dialog blocks the other windows while the test goes on. The
        // wait below makes it the active window first, so that the later check sees the focus
        // really move to the view.
        caller.show();
        QVERIFY(QTest::qWaitForWindowActive(&caller));
        ShowClaimHistory(kDealerA, kShared);
        QPointer<TFormClaimGecmis> w = historyWindow();
        QVERIFY(w);
        Robot r(w);
        QVERIFY(QApplication::activeWindow() == w.data());
        // Row 1 is the second row, so dealer A needs the two states recorded by the previous test.
        r.clickCell(QStringLiteral("dbgrid"), 1, QStringLiteral("UPD_USER"));
        QCOMPARE(w->dbgrid->currentSourceRow(), 1);
        r.click(QStringLiteral("btnKapat"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(w.isNull());
        // Closing the view must leave the dialog it was opened from on the screen.
        QVERIFY(caller.isVisible());
        QVERIFY(ui->messages.isEmpty());
    }
};

VELMORA_TEST_MAIN(TstClaimHistory)
#include "tst_claim_history.moc"
