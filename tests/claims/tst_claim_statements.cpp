// Dealer warranty statements: the stops of "Ekstre Hazırla" as a case table, the statement
// numbers of the server function (range, wanted number, full range, bad codes, two users at
// once), and a walk through the forms: a statement prepared from the claim list and saved,
// reopened with a claim taken off, copied to the manufacturer tables twice, deleted. A claim
// of another dealer with the same number is never touched.
#include "claims/claim_list.h"
#include "claims/claim_statement.h"
#include "claims/claims_services.h"
#include "core/db/dataset.h"
#include "core/grid/grid_view.h"
#include "core/print/report_print.h"
#include "core/ui/data_editors.h"
#include "tests/support/screenshot.h"
#include "tests/support/test_main.h"
#include "tests/workshop/workshop_fixture.h"

#include <QComboBox>
#include <QDateEdit>
#include <QItemSelectionModel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeView>
#include <thread>

using namespace WorkshopFixture;

namespace {

// The same codes are written out in kFixture and in several SQL strings below, so a change here
// has to be made there as well.
const QString D1 = QStringLiteral("TSTS000001"), D2 = QStringLiteral("TSTS000002");

// Claims of D1 (warranty code 0991, automotive) and one of D2 (0992) with D1's first number.
//   1, 2 ready (approved, concluded), 3 extended warranty, 4 not concluded, 5 a dealer-paid
//   line without net value, 6 a bus model, 7 a part the dealer never bought.
const char *const kFixture = R"SQL(
DELETE FROM CCLAIMI WHERE CI_BAYI IN ('TSTS000001', 'TSTS000002');
DELETE FROM CCLAIMM WHERE CL_BAYI IN ('TSTS000001', 'TSTS000002');
DELETE FROM CLAIMI WHERE CI_BAYI IN ('TSTS000001', 'TSTS000002');
DELETE FROM CLAIMM WHERE CL_BAYI IN ('TSTS000001', 'TSTS000002');
DELETE FROM CLAIMEXD WHERE EX_NO IN (SELECT EX_NO FROM CLAIMEXM WHERE EX_BAYI IN ('TSTS000001', 'TSTS000002', 'TSTS000003'));
DELETE FROM CLAIMEXM WHERE EX_BAYI IN ('TSTS000001', 'TSTS000002', 'TSTS000003');
INSERT INTO SERVISLR (SER_KOD, SER_ADI, SER_ADI2, SEHIR, ORG_TIP, CLAIM_KOD) VALUES
    ('TSTS000001', 'TEST EKSTRE BAYİ', 'TEST EKSTRE', 'İZMİR', 1, '0991'),
    ('TSTS000002', 'TEST EKSTRE İKİ', 'TEST İKİ', 'İZMİR', 1, '0992'),
    ('TSTS000003', 'TEST HARFLİ KOD', 'TEST HARF', 'İZMİR', 1, 'AB1'),
    ('TSTS000004', 'TEST KODSUZ', 'TEST KODSUZ', 'İZMİR', 1, NULL)
ON CONFLICT (SER_KOD) DO UPDATE SET CLAIM_KOD = EXCLUDED.CLAIM_KOD;
INSERT INTO CLAIMM (CL_BAYI, CL_CLAIMNO, CL_ISEMRI, CL_SASE, CL_ARACTIP, CL_GARTIP, CL_MER_ONAY, CL_DURUM, CL_STATU,
                    CL_TAMIRTRH, CL_CL_ALICI) VALUES
    ('TSTS000001', 7700000001, 'IE1', 'TSTSTMT0000000001', 'CITY15', 'W', 'T', 'O', 4, TIMESTAMP '2026-02-01', 1),
    ('TSTS000001', 7700000002, 'IE2', 'TSTSTMT0000000002', 'CITY15', 'W', 'T', 'O', 4, TIMESTAMP '2026-02-02', 1),
    ('TSTS000001', 7700000003, 'IE3', 'TSTSTMT0000000003', 'CITY15', 'U', 'T', 'O', 4, TIMESTAMP '2026-02-03', 1),
    ('TSTS000001', 7700000004, 'IE4', 'TSTSTMT0000000004', 'CITY15', 'W', 'T', 'O', 11, TIMESTAMP '2026-02-04', 1),
    ('TSTS000001', 7700000005, 'IE5', 'TSTSTMT0000000005', 'CITY15', 'W', 'T', 'O', 4, TIMESTAMP '2026-02-05', 1),
    ('TSTS000001', 7700000006, 'IE6', 'TSTSTMT0000000006', 'TOUR13', 'W', 'T', 'O', 4, TIMESTAMP '2026-02-06', 2),
    ('TSTS000001', 7700000007, 'IE7', 'TSTSTMT0000000007', 'CITY15', 'W', 'T', 'O', 4, TIMESTAMP '2026-02-07', 1),
    ('TSTS000002', 7700000001, 'IE9', 'TSTSTMT0000000009', 'CITY15', 'W', 'T', 'O', 4, TIMESTAMP '2026-02-09', 1);
INSERT INTO CLAIMI (CI_BAYI, CI_CLAIMNO, CI_HATANO, CI_TIP, CI_SIRANO, CI_KOD, CI_AD, CI_MIKTAR, CI_GUNTUTAR, CI_BODE) VALUES
    ('TSTS000001', 7700000001, 1, 1, 1, 'OP1', 'İşçilik bir', 1, 100, 1),
    ('TSTS000001', 7700000001, 1, 3, 1, 'DIS1', 'Dış işçilik', 1, 40, 0),
    ('TSTS000001', 7700000002, 1, 1, 1, 'OP2', 'İşçilik iki', 1, 200, 1),
    ('TSTS000001', 7700000003, 1, 1, 1, 'OP3', 'İşçilik üç', 1, 300, 1),
    ('TSTS000001', 7700000004, 1, 1, 1, 'OP4', 'İşçilik dört', 1, 400, 1),
    ('TSTS000001', 7700000005, 1, 1, 1, 'OP5', 'İşçilik beş', 1, 0, 1),
    ('TSTS000001', 7700000006, 1, 1, 1, 'OP6', 'İşçilik altı', 1, 600, 1),
    ('TSTS000001', 7700000007, 1, 2, 1, 'TSTPARCA7', 'Parça yedi', 1, 700, 1),
    ('TSTS000002', 7700000001, 1, 1, 1, 'OP9', 'Öteki bayi', 1, 900, 1);
)SQL";

// Kept outside the handler because the dialog is gone by the time the test compares the text.
// init() clears it, so a board from an earlier data row cannot satisfy a later one.
QString boardText;   // the last message board's text

// Has to be called before the code that opens the board, since the handler reads the text while
// the dialog is still open and then accepts it. It depends on the object names FormMesajGoster and
// Memo1; the result of findChild is used without a null check.
void expectBoard(ScriptedUi &ui)
{
    ui.onDialog(QStringLiteral("FormMesajGoster"), [](QDialog *d) {
        boardText = d->findChild<QPlainTextEdit *>(QStringLiteral("Memo1"))->toPlainText();
        return int(QDialog::Accepted);
    });
}

}   // namespace

// init() restores the fixture, the user and the year before each test and each data row, so tests
// do not depend on one another. Within statementWalk, however, each stage builds on what the
// previous one stored.
class TstClaimStatements : public QObject {
    Q_OBJECT

    QVariant value(const QString &sql, const QVariantMap &p = {})
    {
        // Returns the first cell, or an invalid QVariant when there is no row. The latter reads as
        // 0 or as an empty string, so a count and a missing row look alike after toInt().
        const PgResult r = upload().exec(sql, p);
        return r.rowCount() ? r.value(0, 0) : QVariant();
    }
    QString decision(const QString &dealer, double no)
    {
        // Folds decision and statement number into one text: "E/99126001" for a claim on a
        // statement, "O/" for one without. COALESCE is needed because joining a NULL would make
        // the whole text NULL. A claim that does not exist gives an empty string, which differs
        // from both forms.
        return value(QStringLiteral("SELECT COALESCE(CL_DURUM, '') || '/' || COALESCE(CAST(CL_EXNO AS bigint)::text, '') FROM CLAIMM "
                                    "WHERE CL_BAYI = :B AND CL_CLAIMNO = :N"),
                     {{QStringLiteral("B"), dealer}, {QStringLiteral("N"), no}})
            .toString();
    }
    // Failures noted inside dialog handlers. QVERIFY returns without a value and so cannot be used
    // in a lambda that returns int; expect() records the text instead, and the test checks that
    // the list is empty once the dialog has closed.
    QStringList problems;
    void expect(bool ok, const QString &what)
    {
        if (!ok) problems << what;
    }

private Q_SLOTS:
    void initTestCase() { startDataModule(); }
    void cleanupTestCase() { DM1Destroy(); }
    void init()
    {
        // The script deletes before it inserts, so it also clears up after a test that stopped
        // halfway. CLAIMEXD goes before CLAIMEXM because its statement numbers are looked up
        // through CLAIMEXM; in the reverse order the lines would stay behind.
        upload().execScript(QString::fromUtf8(kFixture));
        // The user is set anew each time because refusedDeletes changes its claim right.
        // StoreTestRights receives CurrentUser, so the fields have to be filled in before that
        // call.
        CurrentUser.login = QStringLiteral("merkez.kullanici");
        CurrentUser.claim = QStringLiteral("Y");
        CurrentUser.org_tip = 3;
        CurrentUser.claim_grp = QStringLiteral("*");
        StoreTestRights(CurrentUser);
        // The year is fixed so that the expected numbers do not depend on the day of the run: the
        // 26 in 99126001 comes from it.
        FirmYearText = QStringLiteral("2026");
        problems.clear();
        boardText.clear();
    }

    // Each stop of "Ekstre Hazırla", with claims of D1 unless named; nothing is written.
    void prepareStops_data()
    {
        // The board column tells where the message appears: on the message board, whose full text
        // is compared, or as a message that the scripted user interface recorded.
        QTest::addColumn<QStringList>("claims");   // "dealer/number"
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("board");
        const QString d1 = D1 + u'/', d2 = D2 + u'/';
        // Both entries carry the same claim number, so only the dealer tells them apart.
        QTest::newRow("two dealers") << QStringList{d1 + "7700000001", d2 + "7700000001"}
                                     << QStringLiteral("Birden fazla bayi seçemezsiniz!") << false;
        // Claim 6 differs in the fixture by its model TOUR13 and recipient 2. prepareStops passes
        // 1 as the last member for each claim, so the difference has to be found in the stored
        // data.
        QTest::newRow("two organisations") << QStringList{d1 + "7700000001", d1 + "7700000006"}
                                           << QStringLiteral("Birden fazla organizasyon seçemezsiniz!") << false;
        // Claim 3 has warranty type U where claim 1 has W. Type U alone is accepted, as
        // extendedAloneReachesTheForm shows; the mixture is what is refused.
        QTest::newRow("extended warranty mixed") << QStringList{d1 + "7700000001", d1 + "7700000003"}
                                                 << QStringLiteral("Uzatılmış garanti içermeyen talep mevcut!") << false;
        // Claim 4 is approved like the others, but its CL_STATU is 11 where the ready claims have
        // 4.
        QTest::newRow("not concluded") << QStringList{d1 + "7700000001", d1 + "7700000004"}
                                       << QStringLiteral("Uygun olmayan statüye sahip claim mevcut, ekstre hazırlanamaz!") << false;
        // The only line of claim 5 has CI_BODE 1 and CI_GUNTUTAR 0. The expected text has the
        // claim number on its own line, so the message must name claim 5 and leave out claim 1.
        QTest::newRow("zero net value") << QStringList{d1 + "7700000001", d1 + "7700000005"}
                                        << QStringLiteral("Net değeri sıfır olan kaleme sahip claim mevcut, ekstre hazırlanamaz!\n7700000005")
                                        << true;
        // The faulty claim comes third, after two that pass, so a check that looked at the first
        // row alone would miss it.
        QTest::newRow("short purchase on a later row")
            << QStringList{d1 + "7700000001", d1 + "7700000002", d1 + "7700000007"}
            << QStringLiteral("Alım adedi yetersiz talepler mevcut!\n7700000007") << true;
    }
    void prepareStops()
    {
        QFETCH(QStringList, claims);
        QFETCH(QString, message);
        QFETCH(bool, board);
        QList<StatementClaim> chosen;
        for (const QString &c : claims) {
            const QStringList p = c.split(u'/');
            // Claim numbers such as 7700000001 exceed a 32-bit integer but are held exactly by a
            // double, which is also the column's type.
            chosen << StatementClaim{p[0], p[1].toDouble(), 1};
        }
        ScriptedUiScope ui;
        // The handler is registered only where a board is expected and before the call, because
        // the board opens inside PrepareClaimStatement.
        if (board) expectBoard(ui.ui());
        QVERIFY(!PrepareClaimStatement(chosen));
        // Carriage returns are removed so that the comparison does not depend on the line-ending
        // style; the expected texts use a bare line feed.
        if (board)
            QCOMPARE(QString(boardText).remove(u'\r'), message);
        else
            QVERIFY2(ui->shown(message), qPrintable(ui->texts().join(u'|')));
        QVERIFY(ui->drained());
        // A refusal must also leave no statement header behind. init() has removed those of D1, so
        // the count has to be 0.
        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM CLAIMEXM WHERE EX_BAYI = :B"), {{QStringLiteral("B"), D1}}).toInt(), 0);
    }

    // Extended-warranty claims alone reach the statement form, as a type 2 statement.
    void extendedAloneReachesTheForm()
    {
        ScriptedUiScope ui;
        // Starts at 0 so that a form that never opened fails the comparison with 2.
        int type = 0;
        ui->onDialog(QStringLiteral("FormExtreCreate"), [&](QDialog *d) {
            type = qobject_cast<TFormExtreCreate *>(d)->QExtre->value(QStringLiteral("EX_TIP")).toInt();
            return int(QDialog::Rejected);
        });
        // The call returns true although the handler rejects the form: the result says that the
        // form was reached, not that a statement was saved. The count below confirms that nothing
        // was stored.
        QVERIFY(PrepareClaimStatement({StatementClaim{D1, 7700000003, 1}}));
        QVERIFY(ui->drained());
        QCOMPARE(type, 2);
        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM CLAIMEXM WHERE EX_BAYI = :B"), {{QStringLiteral("B"), D1}}).toInt(), 0);
    }

    // The number of a statement: dealer code's and year's range, a shown number kept while free.
    void statementNumbers_data()
    {
        // The expected numbers are made up of the warranty code, two digits of the year and a
        // three-digit counter: code 0991, year 2026 and counter 1 give 99126001. The counter
        // therefore ends at 999.
        QTest::addColumn<QString>("dealer");
        QTest::addColumn<QString>("existing");   // EX_NO values already stored for D1
        QTest::addColumn<double>("wanted");
        QTest::addColumn<double>("expected");    // 0: refused
        QTest::addColumn<QString>("message");
        QTest::newRow("first of the range") << D1 << "" << 0.0 << 99126001.0 << "";
        // The next number follows the highest one in the range. The gap from 99126002 to 99126004
        // is not filled.
        QTest::newRow("after the highest") << D1 << "99126001,99126005" << 0.0 << 99126006.0 << "";
        // 99125999 belongs to year 25 and 99127001 to year 27. Neither may influence the counter
        // for 26, which starts at 1.
        QTest::newRow("other ranges do not count") << D1 << "99125999,99127001" << 0.0 << 99126001.0 << "";
        // A wanted number is kept even below the highest stored one, as long as nobody has taken
        // it. In the next row it is taken, and the search goes back to the highest number plus
        // one.
        QTest::newRow("shown number still free") << D1 << "99126005" << 99126003.0 << 99126003.0 << "";
        QTest::newRow("shown number taken meanwhile") << D1 << "99126003" << 99126003.0 << 99126004.0 << "";
        QTest::newRow("999th") << D1 << "99126998" << 0.0 << 99126999.0 << "";
        // One more than 99126999 would be 99127000, which already lies in the range of year 27, so
        // the function has to refuse.
        QTest::newRow("a 1000th is refused") << D1 << "99126999" << 0.0 << 0.0
                                             << "Bu bayinin bu yıl için 999 ekstresi var, yeni ekstre numarası verilemez!";
        QTest::newRow("warranty code not a number") << QStringLiteral("TSTS000003") << "" << 0.0 << 0.0
                                                    << "Bayinin garanti kodu (AB1) sayı değil, ekstre numarası verilemez!";
        QTest::newRow("no warranty code") << QStringLiteral("TSTS000004") << "" << 0.0 << 0.0 << "Bayinin garanti kodu mevcut değil";
    }
    void statementNumbers()
    {
        QFETCH(QString, dealer);
        QFETCH(QString, existing);
        QFETCH(double, wanted);
        QFETCH(double, expected);
        QFETCH(QString, message);
        // The stored numbers are entered under D1 whichever dealer the row asks for; the rows for
        // other dealers leave this list empty. They are removed again by the next init().
        for (const QString &n : existing.split(u',', Qt::SkipEmptyParts))
            upload().exec(QStringLiteral("INSERT INTO CLAIMEXM (EX_NO, EX_BAYI) VALUES (:N, :B)"),
                          {{QStringLiteral("N"), n.toDouble()}, {QStringLiteral("B"), D1}});
        // A wanted value of 0 stands for no wish and is bound as a null. The null carries the type
        // double, so the parameter keeps the same type in both cases.
        const QVariantMap p{{QStringLiteral("B"), dealer},
                            {QStringLiteral("W"), wanted > 0 ? QVariant(wanted) : QVariant(QMetaType(QMetaType::Double))}};
        try {
            const double got = MainConnection()
                                   .exec(QStringLiteral("SELECT EX_NO FROM SP_NEW_STATEMENT_NO('CLAIMEXM', :B, '2026', :W)"), p)
                                   .value(0, 0)
                                   .toDouble();
            // In a row that expects a refusal, expected is 0, so a number that is handed out after
            // all fails here.
            QCOMPARE(got, expected);
        } catch (const DbError &e) {
            // An error is accepted only in rows that expect 0. The text is searched for and not
            // compared whole, which leaves room for anything the server or the driver adds around
            // it.
            QVERIFY2(expected == 0, qPrintable(e.message()));
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        }
    }

    // Two users save a statement of one dealer at once: the second waits for the first's
    // commit and takes the next number.
    void twoUsersGetDistinctNumbers()
    {
        // Each user needs a connection of their own, because the lock belongs to a transaction and
        // two calls within one transaction would not wait for each other.
        PgConnection a, b;
        a.open(TestDatabase::instance().appSettings(TestDatabase::instance().firmSchema()));
        // Both users ask for 99126001, as if both forms had shown the same free number. The second
        // result then shows whether the first user's insert was taken into account.
        const QString sql = QStringLiteral("SELECT EX_NO FROM SP_NEW_STATEMENT_NO('CLAIMEXM', 'TSTS000001', '2026', 99126001)");
        const QString insert = QStringLiteral("INSERT INTO CLAIMEXM (EX_NO, EX_BAYI) VALUES (:N, 'TSTS000001')");
        a.begin();
        const double first = a.exec(sql).value(0, 0).toDouble();
        double second = 0;
        std::thread other([&] {
            b.open(TestDatabase::instance().appSettings(TestDatabase::instance().firmSchema()));
            b.begin();
            second = b.exec(sql).value(0, 0).toDouble();   // waits for the lock
            b.exec(insert, {{QStringLiteral("N"), second}});
            b.commit();
        });
        // Gives the other thread time to reach the lock while this transaction still holds it. If
        // the thread is slower than that, it finds the first number already committed and still
        // gets 99126002, so the result does not hinge on the exact delay.
        QThread::msleep(300);
        // The number has to be stored before the commit. The commit releases the lock, and the
        // waiting call must then see the number as taken.
        a.exec(insert, {{QStringLiteral("N"), first}});
        a.commit();
        // Joining comes before second is read, and before b and second, which the thread uses by
        // reference, go out of scope.
        other.join();
        QCOMPARE(first, 99126001.0);
        QCOMPARE(second, 99126002.0);
    }

    void statementWalk()
    {
        ScriptedUiScope ui;
        // From the claim list: claims 1 and 2 of D1 chosen, "Ekstre Hazırla".
        auto *list = new TFormClaimPalxBr;
        list->setrights(0);
        list->setkeyfield(QStringLiteral("CL_CLAIMNO"));
        list->setsomethings();
        list->createform(false, false, false, true, false, true);
        list->edServis->setText(D1);
        // "Tümü" means all: the three filters are opened wide so that their initial choice cannot
        // hide one of the fixture's claims.
        for (QComboBox *c : {list->cbBayiDurum, list->cbSapDurum, list->cbTalepTipi}) c->setCurrentText(QStringLiteral("Tümü"));
        QVERIFY(list->filter());
        QVERIFY(list->btnEkstreHazirla->isEnabled());
        QTreeView *tree = list->dbgridbr->treeView();
        // The list is in claim-number order: claims 1 and 2 are its first two rows.
        QCOMPARE(list->TableBr->rowValue(0, QStringLiteral("CL_CLAIMNO")).toDouble(), 7700000001.0);
        QCOMPARE(list->TableBr->rowValue(1, QStringLiteral("CL_CLAIMNO")).toDouble(), 7700000002.0);
        // The range names only the first column; the Rows flag extends it to whole rows.
        // ClearAndSelect drops any row that was selected when the list was filled.
        tree->selectionModel()->select(QItemSelection(tree->model()->index(0, 0), tree->model()->index(1, 0)),
                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QCOMPARE(list->dbgridbr->selectedSourceRows(), (QVector<int>{0, 1}));
        double saved = -1;
        // The handler runs inside the mouseClick further down, while the form is open. It has to
        // be registered first, and it captures locals by reference, which is fine as long as the
        // click happens within this function.
        ui->onDialog(QStringLiteral("FormExtreCreate"), [&](QDialog *d) {
            auto *f = qobject_cast<TFormExtreCreate *>(d);
            d->show();
            expect(f->QExtre->value(QStringLiteral("EX_NO")).toDouble() == 99126001.0, QStringLiteral("number shown"));
            expect(f->QLines->recordCount() == 2, QStringLiteral("two lines"));
            // Claim 1 contributes 100 and claim 2 contributes 200. The external work of 40 on
            // claim 1 has CI_BODE 0 and is left out, so the total is 300 and not 340.
            expect(f->QExtre->value(QStringLiteral("EX_TUTAR")).toDouble() == 300, QStringLiteral("dealer-paid net values summed"));
            expect(f->QExtre->value(QStringLiteral("EX_TIP")).toInt() == 1 && f->QExtre->value(QStringLiteral("EX_STATU")).toInt() == 10,
                   QStringLiteral("type and state"));
            expect(f->QExtre->value(QStringLiteral("EX_ORGTIP")).toInt() == 1 && !f->cbOrg->isEnabled(), QStringLiteral("organisation"));
            expect(f->btnSaklaClick(), QStringLiteral("saved"));
            // Read after saving, since the number is settled only then; the one shown earlier
            // could have been taken by someone else in the meantime.
            saved = f->exNo();
            const QStringList texts = f->statementDocument().texts();
            expect(texts.join(u'|').contains(QStringLiteral("İşçilik bir")), QStringLiteral("printout lines"));
            SaveScreenshot(d, QStringLiteral("claim_statement.png"));
            // Rejected merely closes the form. The save has already taken effect, as the decisions
            // checked below show.
            return int(QDialog::Rejected);
        });
        QTest::mouseClick(list->btnEkstreHazirla, Qt::LeftButton);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'|') + ui->texts().join(u'|')));
        QCOMPARE(saved, 99126001.0);
        QCOMPARE(decision(D1, 7700000001), QStringLiteral("E/99126001"));
        QCOMPARE(decision(D1, 7700000002), QStringLiteral("E/99126001"));
        // The claim of D2 has the same number as claim 1, so an update that forgot the dealer code
        // would show up here.
        QCOMPARE(decision(D2, 7700000001), QStringLiteral("O/"));
        list->close();
        delete list;

        // Reopened from the list: claim 2 taken off goes back to "O".
        auto *ekstre = new TFormEkstre;
        ekstre->show();
        // The new statement took the dates of the organisation's latest one.
        ekstre->deTarih1->setDate(ekstre->deTarih1->minimumDate());
        ekstre->cbBayi->setCurrentIndex(ekstre->cbBayi->findData(D1));
        ekstre->listele();
        // locate() also makes the statement the current one, and QClaims then holds its two
        // claims. The detail button below works on this row.
        QVERIFY(ekstre->QEkstre->locate(QStringLiteral("EX_NO"), 99126001.0));
        QCOMPARE(ekstre->QClaims->recordCount(), 2);
        ui->onDialog(QStringLiteral("FormExtreCreate"), [&](QDialog *d) {
            auto *f = qobject_cast<TFormExtreCreate *>(d);
            expect(f->QLines->recordCount() == 2, QStringLiteral("reopened with its lines"));
            // Has to come directly before btnCikarClick(), which takes the current line off the
            // statement. Without it another claim could be removed.
            expect(f->QLines->locate(QStringLiteral("CLAIM_NO"), 7700000002.0), QStringLiteral("claim 2 on it"));
            f->btnCikarClick();
            expect(f->btnSaklaClick(), QStringLiteral("saved again"));
            // 300 less the 200 of claim 2 leaves 100, so the total is worked out again when a line
            // is taken off.
            expect(f->QExtre->value(QStringLiteral("EX_TUTAR")).toDouble() == 100, QStringLiteral("total follows"));
            return int(QDialog::Rejected);
        });
        QTest::mouseClick(ekstre->btnDetay, Qt::LeftButton);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'|') + ui->texts().join(u'|')));
        QCOMPARE(decision(D1, 7700000001), QStringLiteral("E/99126001"));
        QCOMPARE(decision(D1, 7700000002), QStringLiteral("O/"));

        // Copied twice: one copy, status 0, the claim's recipient, its lines once.
        QVERIFY(ekstre->QEkstre->locate(QStringLiteral("EX_NO"), 99126001.0));
        // The row is kept in a vector because the same selection is copied three times below.
        const QVector<int> row{ekstre->QEkstre->recNo()};
        QCOMPARE(ekstre->copySelected(row), 1);
        QCOMPARE(ekstre->copySelected(row), 1);
        // Builds "claims/status/recipient/lines". The claim count covers both dealers, so a copied
        // claim of D2 would raise it. "1/0/1/2" means one claim, status 0, recipient 1 and two
        // lines: the external work of claim 1 is copied too, although it does not count towards
        // the total.
        const auto copies = [this] {
            return value(QStringLiteral("SELECT count(*) || '/' || min(CL_CL_STATU) || '/' || min(CL_CL_ALICI) || '/' || "
                                        "(SELECT count(*) FROM CCLAIMI WHERE CI_BAYI = 'TSTS000001') FROM CCLAIMM "
                                        "WHERE CL_BAYI IN ('TSTS000001', 'TSTS000002')"))
                .toString();
        };
        QCOMPARE(copies(), QStringLiteral("1/0/1/2"));
        // A copy the manufacturer side took on is left alone by a further copy.
        upload().exec(QStringLiteral("UPDATE CCLAIMM SET CL_CL_STATU = 1, CL_CL_SEQNO = 'A001' WHERE CL_BAYI = 'TSTS000001'"));
        // The changed line text serves as a marker: a copy that rewrote the lines would bring back
        // the names from CLAIMI.
        upload().exec(QStringLiteral("UPDATE CCLAIMI SET CI_AD = 'Düzeltildi' WHERE CI_BAYI = 'TSTS000001'"));
        // The call still returns 1 although the existing copy is left as it is, so the result
        // alone does not tell whether anything was written. The marker count of 2 in the next
        // check does.
        QCOMPARE(ekstre->copySelected(row), 1);
        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM CCLAIMI WHERE CI_BAYI = 'TSTS000001' AND CI_AD = 'Düzeltildi'")).toInt(), 2);
        QVERIFY(ekstre->printDocument().texts().join(u'|').contains(QStringLiteral("İşçilik")));
        SaveScreenshot(ekstre, QStringLiteral("claim_statement_list.png"));

        // Deleted after both questions: the claim is "O" again; the other dealer's untouched.
        ui->answer(Answer::Yes).answer(Answer::Yes);
        // Both answers have to be queued before this call, since the questions are asked while it
        // runs.
        QVERIFY(ekstre->deleteCurrent());
        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM CLAIMEXM WHERE EX_NO = 99126001")).toInt(), 0);
        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM CLAIMEXD WHERE EX_NO = 99126001")).toInt(), 0);
        // Claim 1 loses both the decision "E" and its statement number, so it can go on a new
        // statement. Claim 2 was already released when it was taken off.
        QCOMPARE(decision(D1, 7700000001), QStringLiteral("O/"));
        QCOMPARE(decision(D2, 7700000001), QStringLiteral("O/"));
        QVERIFY(ui->drained());
        ekstre->close();
        delete ekstre;
    }

    // A statement in state 40 is not deleted; a read-only user neither deletes nor copies.
    void refusedDeletes()
    {
        // The statement is dated today because this test leaves the list's date filter as it
        // opens, unlike statementWalk. State 40 is what blocks the deletion, while the statement
        // saved in the walk has state 10 and can be deleted.
        upload().execScript(QStringLiteral("INSERT INTO CLAIMEXM (EX_NO, EX_BAYI, EX_TARIH2, EX_STATU, EX_ORGTIP) "
                                           "VALUES (99126010, 'TSTS000001', current_date, 40, 1)"));
        ScriptedUiScope ui;
        auto *ekstre = new TFormEkstre;
        ekstre->cbBayi->setCurrentIndex(ekstre->cbBayi->findData(D1));
        ekstre->listele();
        QVERIFY(ekstre->QEkstre->locate(QStringLiteral("EX_NO"), 99126010.0));
        QVERIFY(!ekstre->deleteCurrent());
        QVERIFY(ui->shown(QStringLiteral("Statüsü silmeye uygun değil!")));
        // The right is withdrawn while the form is open, so the calls below have to look at the
        // current user when they run and not only when the form was created. init() restores the
        // right for the next test.
        CurrentUser.claim = QStringLiteral("O");
        QVERIFY(!ekstre->deleteCurrent());
        QCOMPARE(ekstre->copySelected(), 0);
        // A refused user gets -1 in place of a statement number, so a caller can tell the refusal
        // from a saved statement.
        QCOMPARE(ShowClaimStatement(D1, QStringLiteral("7700000001"), 1, 0, -1), -1.0);
        QVERIFY(ui->shown(QStringLiteral("Yetkiniz yok!")));
        // Checked last, after both refused deletions: the statement must have survived the one
        // stopped by its state and the one stopped by the missing right.
        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM CLAIMEXM WHERE EX_NO = 99126010")).toInt(), 1);
        delete ekstre;
    }
};

VELMORA_TEST_MAIN(TstClaimStatements)
#include "tst_claim_statements.moc"
