// The order window offscreen: the order's rules as tables (display number, rounding,
// back-order states, discounts and surcharge, totals against an independent computation, the
// transfer-state locks), a walk through a new order, the 500-line limit, a failing save that
// keeps its caches, a save refused after another connection's save, print and export.
#include "core/db/dataset.h"
#include "core/db/query_helpers.h"
#include "core/export/grid_export.h"
#include "core/grid/grid_view.h"
#include "core/print/report_print.h"
#include "parts/accounts.h"
#include "parts/given_orders.h"
#include "parts/order_document.h"
#include "parts/parts_services.h"
#include "tests/parts/order_fixture.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_main.h"

#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <cmath>

namespace {

// Scripts the account picker that newOrder and btnBayiSecClick open. An empty code plays a user
// who leaves the picker without choosing; any other code goes into SEC before the dialog is
// accepted.
void pickAccount(ScriptedUi &ui, const QString &code)
{
    // The lambda holds its own copy of the code, because it runs later, when the window opens the
    // dialog and this function has already returned.
    ui.onDialog(u"FormCariBr"_s, [code](QDialog *d) {
        if (code.isEmpty()) return int(QDialog::Rejected);
        // The static_cast makes no runtime check, so the dialog name above and the class here must
        // stay in step.
        static_cast<TFormCariBr *>(d)->SEC = code;
        return int(QDialog::Accepted);
    });
}
// Scripts acceptance of the check dialog that btnSaklaClick opens. Call it before a save that is
// expected to get that far.
void closeKontrol(ScriptedUi &ui)
{
    ui.onDialog(u"FormFiyatKontrol"_s, [](QDialog *d) { return int(QDialog::Accepted); });
}

// Reads one field from the rows of the dataset as text, in the dataset's own order, by row index
// rather than by moving the current row. Numbers come out in short form, so 25.0 compares as "25",
// and a null becomes an empty string.
QStringList column(Dataset *ds, const QString &field)
{
    QStringList out;
    for (int r = 0; r < ds->recordCount(); ++r) out << ds->rowValue(r, field).toString();
    return out;
}

}   // namespace

// Qt Test runs the private slots in order and feeds each test from the slot of the same name
// ending in _data. Most tests write an order with storedOrder or start one in the window, drive
// TFormsipver through its click handlers with the dialogs scripted, then compare the window's
// datasets, the messages shown and the rows in the tables. The tests share the connection db,
// which is also the main connection, so a test may rely on the fixture but not on what an earlier
// test left behind.
class TstOrderDocument : public QObject {
    Q_OBJECT
    PgConnection db;
    // A second party with its own connection, so that a test can change an order behind the
    // window's back. It is created only after db is open and is released first.
    std::unique_ptr<OrderParties> parties;

    // Takes the first column of the first row, so the SQL has to be a single count. It reads
    // through db and therefore sees what was written to the tables, not what the window still
    // holds in its caches.
    int count(const QString &sql) { return db.exec(sql).value(0, 0).toInt(); }

    // An order written straight into the tables (header and lines), for the window to open.
    double storedOrder(const QString &type, int org, const QString &term, const QList<std::pair<double, double>> &parts,
                       int tedAktar = 0, const QString &account = u"120.02.301"_s)
    {
        // Takes the highest stored number plus one, so the first order in an empty table is 1.
        // This is separate from the numbering of the window, where the first new order gets 500.
        const double no = db.exec(u"SELECT COALESCE(max(SIPARIS_NO), 0) + 1 FROM VERSIPMA"_s).value(0, 0).toDouble();
        // The window's rules do not run on this insert: no totals are computed and the surcharge
        // starts at 0. SIP_NO_MAL is the number padded to six digits, 1 becoming 000001, without
        // the campaign prefix even for type K.
        db.exec(u"INSERT INTO VERSIPMA (SIPARIS_NO, SIPARIS_TRH, SIPARIS_TURU, CARI_KODU, SIP_NO_MAL, ORG_TIP, ODE_TIP, TED_AKTAR,"
                " VF_ORAN, UPD_DATE) VALUES (:N, CURRENT_DATE, :T, :C, lpad(CAST(CAST(:N2 AS integer) AS text), 6, '0'), :O, :P, :TA,"
                " 0, clock_timestamp())"_s,
                {{u"N"_s, no}, {u"N2"_s, no}, {u"T"_s, type}, {u"C"_s, account}, {u"O"_s, org}, {u"P"_s, term}, {u"TA"_s, tedAktar}});
        // Lines are numbered 10, 20, 30 in the order of the list, the same step the window uses
        // for added parts.
        int sira = 10;
        for (const auto &[stokNo, qty] : parts) {
            // Price, code, name and VAT are copied from STOK, so a part number missing there
            // inserts no line and raises no error. Two pieces of part 12 at 250 give an amount of
            // 500. Nothing has been delivered yet, so BACK_ORDER equals the ordered quantity.
            db.exec(u"INSERT INTO VERSIPDE (SIP_NO, SIRA_NO, STOK_NO, STOK_KODU, STOK_ADI, BRM_FYT, SIP_MIK, SIP_TUTAR, ISK_ORAN,"
                    " KDV, GELEN_MIK, BACK_ORDER, SON_GELEN, BO_DURUM) SELECT :N, :S, STOK_NO, STOK_KOD_NO, STOK_ADI_TR,"
                    " SAT_FYT_TL2, :Q, :Q2 * SAT_FYT_TL2, 0, KDV, 0, :Q3, 0, 'BO' FROM STOK WHERE STOK_NO = :K"_s,
                    {{u"N"_s, no}, {u"S"_s, sira}, {u"Q"_s, qty}, {u"Q2"_s, qty}, {u"Q3"_s, qty}, {u"K"_s, stokNo}});
            sira += 10;
        }
        return no;
    }

private Q_SLOTS:
    // The main connection is set before any test creates a window, and its database must already
    // be open by then.
    void initTestCase()
    {
        db.open(PartsDbSettings());
        SetMainConnection(&db);
        parties = std::make_unique<OrderParties>(PartsDbSettings());
    }
    // Clears the main connection while db still exists, so that no pointer to this object's member
    // outlives it.
    void cleanupTestCase()
    {
        parties.reset();
        SetMainConnection(nullptr);
    }
    // Qt Test calls this before each test function and again before each data row, so a row never
    // sees the orders saved by the one before it.
    void init()
    {
        CurrentUser = OrderUser();
        LoadOrderFixture(db);
    }

    void displayNumber_data()
    {
        QTest::addColumn<double>("no");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("campaign");
        QTest::addColumn<QString>("expected");
        QTest::newRow("stock") << 42.0 << u"S"_s << u""_s << u"000042"_s;
        // The prefix is K plus the first seven characters of the campaign code: KMP26OB1 loses its
        // last character and gives KKMP26OB, then a slash and the six-digit number.
        QTest::newRow("campaign code of eight") << 7.0 << u"K"_s << u"KMP26OB1"_s << u"KKMP26OB/000007"_s;
        QTest::newRow("campaign without code") << 7.0 << u"K"_s << u""_s << u"K000007"_s;
        // The campaign code counts only for type K; here it is ignored and the number already
        // fills the six digits.
        QTest::newRow("urgent with a code") << 123456.0 << u"A"_s << u"KMP"_s << u"123456"_s;
    }
    void displayNumber()
    {
        QFETCH(double, no);
        QFETCH(QString, type);
        QFETCH(QString, campaign);
        QFETCH(QString, expected);
        QCOMPARE(OrderDisplayNumber(no, type, campaign), expected);
    }

    // Totals of the window's rule against a computation written out here, surcharge included.
    void totals()
    {
        // Each line is amount, discount percent and VAT percent. 1200 at 25 % gives a discount of
        // 300, 250 at 10 % gives 25, and the third line has none.
        const QVector<OrderLineAmounts> lines{{1200, 25, 20}, {250, 10, 20}, {333.33, 0, 18}};
        const OrderTotals t = ComputeOrderTotals(lines, 6);
        const double gross = 1200 + 250 + 333.33;
        const double disc = 300 + 25;
        // The surcharge is taken after the discounts and rounded to two decimals: 6 % of 1458.33
        // is 87.4998, which becomes 87.50.
        const double vf = std::round(6 * (gross - disc) / 100 * 100) / 100;
        // VAT is charged on the discounted amount of each line at its own rate and leaves the
        // surcharge out: 180 + 45 + 59.9994 = 284.9994.
        const double vat = 900 * 0.2 + 225 * 0.2 + 333.33 * 0.18;
        QCOMPARE(t.toplam, gross);
        QCOMPARE(t.isk, disc);
        QCOMPARE(t.vf, vf);
        QCOMPARE(t.net, gross - disc + vf);
        // The narrow tolerance also proves that VAT is not rounded to two decimals: 285.00 instead
        // of 284.9994 would fail.
        QVERIFY(std::fabs(t.kdv - vat) < 1e-9);
        QVERIFY(std::fabs(t.genel - (gross - disc + vf + vat)) < 1e-9);
    }

    // Quantities on the window: 2.5 -> 2 and 3.5 -> 4 with the warning, unless answered (11).
    void quantityRounding_data()
    {
        QTest::addColumn<double>("typed");
        QTest::addColumn<int>("ted");
        QTest::addColumn<double>("stored");
        QTest::addColumn<bool>("warned");
        // Together with the next row this fixes rounding half to even. Rounding half up would also
        // turn 3.5 into 4, but would make 2.5 into 3.
        QTest::newRow("2.5") << 2.5 << 0 << 2.0 << true;
        QTest::newRow("3.5") << 3.5 << 0 << 4.0 << true;
        QTest::newRow("2.4") << 2.4 << 0 << 2.0 << true;
        QTest::newRow("whole") << 3.0 << 0 << 3.0 << false;
        // Transfer state 11 switches the rounding off, so the fraction is kept and no warning
        // appears.
        QTest::newRow("answered keeps 2.5") << 2.5 << 11 << 2.5 << false;
    }
    void quantityRounding()
    {
        QFETCH(double, typed);
        QFETCH(int, ted);
        QFETCH(double, stored);
        QFETCH(bool, warned);
        // Part 12 costs 250, which the amount check below relies on, and the stored quantity of 1
        // differs from all typed values.
        const double no = storedOrder(u"S"_s, 2, u"0030"_s, {{12, 1}}, ted);
        ScriptedUiScope ui;
        TFormsipver f;
        f.openOrder(no);
        f.TableAyrinti->edit();
        f.TableAyrinti->setValue(u"SIP_MIK"_s, typed);
        f.TableAyrinti->post();
        QCOMPARE(f.TableAyrinti->field(u"SIP_MIK"_s).asFloat(), stored);
        // The amount must follow the rounded quantity and not the typed one: 2.5 in state 0 gives
        // 500, while in state 11 it gives 625.
        QCOMPARE(f.TableAyrinti->field(u"SIP_TUTAR"_s).asFloat(), stored * 250);
        QCOMPARE(ui->shown(u"Küsüratlı Miktar Girilemez!"_s), warned);
    }

    // Back-order states: empty -> BO, "l" -> LS, a line the distributor marked S stays S.
    void backOrderStates_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("warned");
        QTest::newRow("empty") << u"BO"_s << u""_s << u"BO"_s << false;
        QTest::newRow("l") << u"BO"_s << u"l"_s << u"LS"_s << false;
        QTest::newRow("lower ls") << u"BO"_s << u"ls"_s << u"LS"_s << false;
        // Text that is neither a form of LS nor of BO falls back to BO, even when the line was
        // already LS.
        QTest::newRow("other text") << u"LS"_s << u"X"_s << u"BO"_s << false;
        QTest::newRow("S stays") << u"S"_s << u"LS"_s << u"S"_s << true;
        // Typing the state the line already has, in either case, is no change and must not warn.
        QTest::newRow("S typed S") << u"S"_s << u"s"_s << u"S"_s << false;
    }
    void backOrderStates()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        QFETCH(bool, warned);
        const double no = storedOrder(u"S"_s, 2, u"0030"_s, {{12, 1}});
        // storedOrder writes BO on its lines, so the starting state of the row is set here, before
        // the window loads the order.
        db.exec(u"UPDATE VERSIPDE SET BO_DURUM = :B WHERE SIP_NO = :N"_s, {{u"B"_s, stored}, {u"N"_s, no}});
        ScriptedUiScope ui;
        TFormsipver f;
        f.openOrder(no);
        f.TableAyrinti->edit();
        f.TableAyrinti->setValue(u"BO_DURUM"_s, typed);
        f.TableAyrinti->post();
        QCOMPARE(f.TableAyrinti->field(u"BO_DURUM"_s).asString(), expected);
        QCOMPARE(ui->shown(u"Stok (S) durumundaki kalem LS/BO yapılamaz!"_s), warned);
    }

    // Discounts and surcharge after a change of type, term or organisation: "P" keeps the
    // discount, "0090" gives 0 and 6 %, the part's own group before "ZZ", urgent rows "A".
    void discounts_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("term");
        QTest::addColumn<double>("filter");   // OB-100, group R1
        QTest::addColumn<double>("pad");      // OB-200, group R2 without a row
        QTest::addColumn<double>("vf");
        QTest::newRow("stock: own group, else ZZ") << u"S"_s << u"0030"_s << 25.0 << 10.0 << 0.0;
        QTest::newRow("urgent rows") << u"A"_s << u"0030"_s << 15.0 << 5.0 << 0.0;
        QTest::newRow("tender 0090") << u"I"_s << u"0090"_s << 0.0 << 0.0 << 6.0;
        // Only the discount is kept for type P. The surcharge still follows the term, so 0030
        // takes the stored 6 down to 0.
        QTest::newRow("type P keeps") << u"P"_s << u"0030"_s << 7.0 << 7.0 << 0.0;
    }
    void discounts()
    {
        QFETCH(QString, type);
        QFETCH(QString, term);
        QFETCH(double, filter);
        QFETCH(double, pad);
        QFETCH(double, vf);
        // Starts from a type and term that no data row uses, so both assignments below are real
        // changes.
        const double no = storedOrder(u"V"_s, 2, u"0000"_s, {{11, 12}, {12, 2}});
        // The 7 % matches no discount in the discount table rows, which makes a kept discount
        // distinguishable from a newly looked-up one.
        db.exec(u"UPDATE VERSIPDE SET ISK_ORAN = 7 WHERE SIP_NO = :N"_s, {{u"N"_s, no}});
        db.exec(u"UPDATE VERSIPMA SET VF_ORAN = 6 WHERE SIPARIS_NO = :N"_s, {{u"N"_s, no}});
        ScriptedUiScope ui;
        TFormsipver f;
        f.openOrder(no);
        f.btnDegistirClick();
        // Nothing is saved in this test: setting the two header fields is enough to recalculate
        // the lines and the totals.
        f.Table1->setValue(u"SIPARIS_TURU"_s, type);
        f.Table1->setValue(u"ODE_TIP"_s, term);
        QCOMPARE(column(f.TableAyrinti, u"ISK_ORAN"_s), (QStringList{QString::number(filter), QString::number(pad)}));
        QCOMPARE(f.Table1->field(u"VF_ORAN"_s).asFloat(), vf);
        const double gross = 12 * 100 + 2 * 250;
        const double disc = 1200 * filter / 100 + 500 * pad / 100;
        // For the stock row the gross is 1700 and the discount 300 + 50, so the net is 1350 with
        // no surcharge. For the tender row nothing is deducted, the surcharge is 102 and the net
        // 1802.
        QCOMPARE(f.Table1->field(u"VF_TUTAR"_s).asFloat(), RoundTo2(vf * (gross - disc) / 100));
        QCOMPARE(f.Table1->field(u"NET_TUTAR"_s).asFloat(), gross - disc + RoundTo2(vf * (gross - disc) / 100));
    }

    // The transfer-state locks: header edit, adding and deleting a line, quantity and note.
    void locks_data()
    {
        QTest::addColumn<int>("ted");
        QTest::addColumn<bool>("edit");
        QTest::addColumn<bool>("add");
        QTest::addColumn<bool>("remove");
        QTest::addColumn<bool>("quantity");
        QTest::addColumn<bool>("note");
        QTest::newRow("0") << 0 << true << true << true << true << true;
        // Quantity and note are locked independently of the header: states 1 and 13 leave only the
        // quantity open, while state 11 leaves the header and the note open but not the quantity.
        QTest::newRow("1") << 1 << false << false << false << true << false;
        QTest::newRow("10") << 10 << false << false << false << false << false;
        QTest::newRow("11") << 11 << true << false << false << false << true;
        QTest::newRow("12") << 12 << false << false << false << false << false;
        QTest::newRow("13") << 13 << false << false << false << true << false;
    }
    void locks()
    {
        QFETCH(int, ted);
        QFETCH(bool, edit);
        QFETCH(bool, add);
        QFETCH(bool, remove);
        QFETCH(bool, quantity);
        QFETCH(bool, note);
        // Parts 12 and 15 leave part 11 free, so adding it further down makes a third line instead
        // of moving to an existing one.
        const double no = storedOrder(u"S"_s, 2, u"0030"_s, {{12, 1}, {15, 1}}, 0);
        db.exec(u"UPDATE VERSIPMA SET TED_AKTAR = :T, DIST_SIPNO = '4500' WHERE SIPARIS_NO = :N"_s, {{u"T"_s, ted}, {u"N"_s, no}});
        ScriptedUiScope ui;
        ui->onDialog(u"FormGonderilenSip"_s, [](QDialog *) { return int(QDialog::Rejected); });   // 10, 12: status query
        TFormsipver f;
        f.openOrder(no);
        // Drops the messages shown while the order was opening, so the check below sees only those
        // of the edit attempt.
        ui->clear();
        // A refused action throws SilentAbort after its message. It is caught here so that the
        // state it left can be examined.
        try { f.btnDegistirClick(); } catch (const SilentAbort &) {}
        QCOMPARE(f.Table1->isEditing(), edit);
        QCOMPARE(ui->shown(u"Merkeze gönderilmiş sipariş değiştirilemez!"_s), !edit);
        QCOMPARE(!f.TableAyrinti->field(u"SIP_MIK"_s).isReadOnly(), quantity);
        QCOMPARE(!f.TableAyrinti->field(u"ACIKLAMA"_s).isReadOnly(), note);
        // Ends an edit that was allowed, so the add and delete attempts start from the same
        // situation in all states.
        if (f.Table1->isEditing()) f.btnVazgecClick();
        // Loads the part straight into the search result, from which addCurrentPart takes its
        // current row. This keeps the search rules out of the lock test.
        f.QStok->setSql(u"SELECT * FROM STOK WHERE STOK_NO = 11"_s);
        f.QStok->open();
        try { f.addCurrentPart(); } catch (const SilentAbort &) {}
        QCOMPARE(f.TableAyrinti->recordCount() == 3, add);
        f.btnVazgecClick();
        // The added line has just been cancelled, so two lines remain and a permitted delete
        // leaves one. Clearing the messages ties the text checked below to the delete.
        ui->clear();
        try { f.TableAyrinti->deleteRecord(); } catch (const SilentAbort &) {}
        QCOMPARE(f.TableAyrinti->recordCount() == 1, remove);
        if (ted == 10 || ted == 11)
            QVERIFY(ui->shown(u"Sorgulamaya gönderilmiş siparişte değişiklik yapılamaz!\nYalnız B/O durumunu LS yapabilirsiniz"_s));
        f.btnVazgecClick();
    }

    // A new order from the picker to the list and back: the save without an account fails and
    // writes nothing; parts by code, name and barcode; pack quantities; line numbers.
    void newOrderWalk()
    {
        // Gives this account a back order of 3 pieces for OB-100, which makes adding that part ask
        // the question checked below.
        db.exec(u"INSERT INTO BAYIYPBO (KUNNR, MATNR, ERFMG, ORG_TIP) VALUES ('120.02.301', 'OB-100', 3, 2)"_s);
        ScriptedUiScope ui;
        // Leaving the picker must not stop newOrder: the order is started with account and
        // delivery place null.
        pickAccount(ui.ui(), QString());
        TFormsipver f;
        f.show();
        f.newOrder();
        QVERIFY(f.Table1->field(u"CARI_KODU"_s).isNull());
        QVERIFY(f.Table1->field(u"SEVK_YERI"_s).isNull());
        QCOMPARE(f.organisation(), 2);   // a user of both organisations starts with the bus
        QCOMPARE(f.Table1->field(u"PER_KOD"_s).asString(), u"P07"_s);
        const double no = f.orderNo();
        QCOMPARE(no, 500.0);
        // Type and term are filled in so that the missing account is what remains to refuse the
        // save.
        f.Table1->setValue(u"SIPARIS_TURU"_s, u"S"_s);
        f.Table1->setValue(u"ODE_TIP"_s, u"0030"_s);
        QVERIFY(!f.btnSaklaClick());
        QVERIFY(ui->shownContaining(u"Hata:'Bayi Kodu' alanı boş bırakılamaz."_s));
        QCOMPARE(count(u"SELECT count(*) FROM VERSIPMA"_s), 0);

        pickAccount(ui.ui(), u"120.02.301"_s);
        f.btnBayiSecClick();
        QCOMPARE(f.account(), u"120.02.301"_s);
        QCOMPARE(f.lblBayiAdi->text(), u"ŞAHİN OTOBÜS SERVİS A.Ş."_s);

        // By code: the pack quantity of 12, the back-order question answered Cancel still adds.
        f.edAra->setText(u"ob-1"_s);
        // The Return key goes through the edit field's own handling, unlike the later searches
        // that call runSearch directly. Lower-case text still finds OB-100.
        QTest::keyClick(f.edAra, Qt::Key_Return);
        QCOMPARE(f.QStok->recordCount(), 1);
        ui->answer(Answer::Cancel);
        f.addCurrentPart();
        QVERIFY(ui->shown(u"OB-100 kodlu ürün B/O (3 adet) / Bekleyen Sipariş (0 adet) listesinde mevcut!. Siparişe eklemek istiyor musunuz?"_s));
        // Without an explicit quantity the part comes in with its pack of 12, and its discount is
        // already looked up from the order type and account.
        QCOMPARE(f.TableAyrinti->field(u"SIP_MIK"_s).asFloat(), 12.0);
        QCOMPARE(f.TableAyrinti->field(u"ISK_ORAN"_s).asFloat(), 25.0);
        QCOMPARE(f.TableAyrinti->field(u"BO_VAR"_s).asInteger(), 1);
        // By name: an automotive-only part is not offered to a bus order.
        f.setSearchMode(TFormsipver::SearchMode::Name);
        f.edAra->setText(u"a"_s);
        f.runSearch();
        QCOMPARE(column(f.QStok, u"STOK_KOD_NO"_s).join(u','), QString());
        f.edAra->setText(u"bala"_s);
        f.runSearch();
        QCOMPARE(column(f.QStok, u"STOK_KOD_NO"_s), QStringList{u"OB-200"_s});
        f.addCurrentPart();
        QCOMPARE(f.TableAyrinti->field(u"SIP_MIK"_s).asFloat(), 1.0);
        // By barcode: twelve characters not found are retried without the last four and added.
        f.setSearchMode(TFormsipver::SearchMode::Barcode);
        f.edAra->setText(u"12345678WXYZ"_s);
        f.runSearch();
        QCOMPARE(f.edAra->text(), u"12345678"_s);
        QCOMPARE(column(f.TableAyrinti, u"SIRA_NO"_s), (QStringList{u"10"_s, u"20"_s, u"30"_s}));
        f.edAra->setText(u"ABCD"_s);
        f.runSearch();
        QVERIFY(ui->shown(u"Barkod bulunamadı."_s));
        // After a line 35 the next line is 40; a part already on the order moves to its line.
        f.TableAyrinti->last();
        f.TableAyrinti->edit();
        // The next number is the next multiple of ten above the last line, so 35 leads to 40 and
        // not to 45.
        f.TableAyrinti->setValue(u"SIRA_NO"_s, 35);
        f.TableAyrinti->post();
        f.setSearchMode(TFormsipver::SearchMode::Code);
        f.edAra->setText(u"OB-4"_s);
        f.runSearch();
        // The explicit 3 replaces the default quantity, giving 3 x 60 in the gross computed below.
        f.addCurrentPart(3);
        QCOMPARE(column(f.TableAyrinti, u"SIRA_NO"_s), (QStringList{u"10"_s, u"20"_s, u"35"_s, u"40"_s}));
        f.edAra->setText(u"OB-2"_s);
        f.runSearch();
        f.addCurrentPart();
        QCOMPARE(f.TableAyrinti->recordCount(), 4);
        QCOMPARE(f.TableAyrinti->field(u"STOK_KODU"_s).asString(), u"OB-200"_s);

        SaveScreenshot(&f, u"parts_order_new.png"_s);
        closeKontrol(ui.ui());
        QVERIFY(f.btnSaklaClick());
        QCOMPARE(count(u"SELECT count(*) FROM VERSIPDE WHERE SIP_NO = 500"_s), 4);
        // One joined text checks four header fields at once: the display number, ISKONTO,
        // AKTARILDI and the user who saved.
        QCOMPARE(db.exec(u"SELECT SIP_NO_MAL || '/' || CAST(ISKONTO AS text) || '/' || CAST(AKTARILDI AS text) || '/' || UPD_USER"
                         " FROM VERSIPMA WHERE SIPARIS_NO = 500"_s).value(0, 0).toString(),
                 u"000500/0/false/parca"_s);
        // TOPLAM_TUTAR is the gross before discounts: 1200 + 250 + 12 + 180 = 1642, although the
        // OB-100 line carries 25 %.
        const double gross = 12 * 100 + 250 + 12 + 3 * 60;
        QCOMPARE(db.exec(u"SELECT TOPLAM_TUTAR FROM VERSIPMA WHERE SIPARIS_NO = 500"_s).value(0, 0).toDouble(), gross);
        QVERIFY(ui->drained());

        // Found in the list by its display number and reopened as saved.
        TFormSipVerBak list;
        list.btnFiltreleClick();
        list.edSipNo->setText(u"000500"_s);
        list.sipNoEntered();
        QCOMPARE(list.QSip->recordCount(), 1);
        // A second window has its own datasets, so what it shows comes from the tables and not
        // from the caches of the first.
        TFormsipver again;
        again.openOrder(list.QSip->field(u"SIPARIS_NO"_s).asFloat());
        QCOMPARE(column(again.TableAyrinti, u"STOK_KODU"_s), (QStringList{u"OB-100"_s, u"OB-200"_s, u"12345678"_s, u"OB-400"_s}));
        QCOMPARE(again.Table1->field(u"TOPLAM_TUTAR"_s).asFloat(), gross);
        QVERIFY(!again.isEditingSomething());
    }

    // 500 lines save; 501 are refused and nothing is written.
    void lineLimit_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("saved");
        QTest::newRow("500") << 500 << true;
        QTest::newRow("501") << 501 << false;
    }
    void lineLimit()
    {
        QFETCH(int, lines);
        QFETCH(bool, saved);
        // Only a header is stored, so the refused case can expect an empty VERSIPDE.
        const double no = storedOrder(u"S"_s, 2, u"0030"_s, {});
        ScriptedUiScope ui;
        TFormsipver f;
        f.openOrder(no);
        // addCampaignLine accepts the same part again and again, where addCurrentPart would move
        // to the existing line. That allows a long order from a single part.
        for (int i = 0; i < lines; ++i)
            QVERIFY(f.addCampaignLine(12, u"OB-200"_s, u"BALATA"_s, 250, 20, 1));
        // The check dialog is scripted only for the save that should succeed; the 501-line order
        // is expected to be refused without it.
        if (saved) closeKontrol(ui.ui());
        QCOMPARE(f.btnSaklaClick(), saved);
        QCOMPARE(ui->shown(u"Sipariş Kalem Sayısı 500 ü Geçemez!"_s), !saved);
        QCOMPARE(count(u"SELECT count(*) FROM VERSIPDE"_s), saved ? lines : 0);
    }

    // A line the server refuses rolls the whole save back; the caches stay and a retry saves.
    void failingLineKeepsCaches()
    {
        const double no = storedOrder(u"S"_s, 2, u"0030"_s, {{12, 1}});
        // The trigger refuses inserts of one part code only. The changed quantity and the OB-100
        // line are acceptable to the server, so their absence afterwards proves the rollback.
        db.execScript(u"CREATE OR REPLACE FUNCTION TST_REFUSE_LINE() RETURNS trigger LANGUAGE plpgsql AS $$"
                      " BEGIN IF NEW.STOK_KODU = '12345678' THEN RAISE EXCEPTION 'satır reddedildi'; END IF; RETURN NEW; END $$;"
                      " CREATE TRIGGER TST_REFUSE BEFORE INSERT ON VERSIPDE FOR EACH ROW EXECUTE FUNCTION TST_REFUSE_LINE();"_s);
        ScriptedUiScope ui;
        TFormsipver f;
        f.openOrder(no);
        f.TableAyrinti->edit();
        f.TableAyrinti->setValue(u"SIP_MIK"_s, 4.0);
        f.TableAyrinti->post();
        QVERIFY(f.addCampaignLine(11, u"OB-100"_s, u"FİLTRE"_s, 100, 20, 2));
        QVERIFY(f.addCampaignLine(15, u"12345678"_s, u"BARKODLU"_s, 12, 20, 1));
        QVERIFY(!f.btnSaklaClick());
        QVERIFY(ui->shownContaining(u"Hata:"_s));
        // Neither the new OB-100 line nor the quantity of 4 may have reached the table: one line
        // with quantity 1 remains.
        QCOMPARE(count(u"SELECT count(*) FROM VERSIPDE"_s), 1);
        QCOMPARE(db.exec(u"SELECT SIP_MIK FROM VERSIPDE"_s).value(0, 0).toDouble(), 1.0);
        // The edits must still be marked as unsaved, otherwise the retry would find nothing to
        // write.
        QVERIFY(f.TableAyrinti->updatesPending());
        QCOMPARE(f.TableAyrinti->recordCount(), 3);
        // The trigger goes first, because PostgreSQL does not drop a function that a trigger still
        // depends on.
        db.execScript(u"DROP TRIGGER TST_REFUSE ON VERSIPDE; DROP FUNCTION TST_REFUSE_LINE();"_s);
        closeKontrol(ui.ui());
        QVERIFY(f.btnSaklaClick());
        // The retry writes the same three lines without any re-entry: the edited 4, then the two
        // added ones.
        QCOMPARE(column(f.TableAyrinti, u"SIP_MIK"_s), (QStringList{u"4"_s, u"2"_s, u"1"_s}));
        QCOMPARE(count(u"SELECT count(*) FROM VERSIPDE"_s), 3);
    }

    // Another connection saved the order after it was loaded: this save is refused whole.
    void otherSaveRefuses()
    {
        const double no = storedOrder(u"S"_s, 2, u"0030"_s, {{12, 1}});
        ScriptedUiScope ui;
        TFormsipver f;
        f.openOrder(no);
        f.TableAyrinti->edit();
        f.TableAyrinti->setValue(u"SIP_MIK"_s, 5.0);
        f.TableAyrinti->post();
        // The extra second guarantees a stamp different from the one the window loaded. The
        // quantity in the table is untouched, so the refusal rests on the header alone.
        parties->db().exec(u"UPDATE VERSIPMA SET UPD_DATE = clock_timestamp() + interval '1 second', UPD_USER = 'diger'"
                           " WHERE SIPARIS_NO = :N"_s, {{u"N"_s, no}});
        QVERIFY(!f.btnSaklaClick());
        QVERIFY(ui->shownContaining(u"başka bir kullanıcı tarafından saklanmış"_s));
        // The other connection's header stays, and so does the old quantity: no part of the
        // refused save was written.
        QCOMPARE(db.exec(u"SELECT SIP_MIK FROM VERSIPDE"_s).value(0, 0).toDouble(), 1.0);
        QCOMPARE(db.exec(u"SELECT UPD_USER FROM VERSIPMA"_s).value(0, 0).toString(), u"diger"_s);
        QVERIFY(f.TableAyrinti->updatesPending());
        // The transfer handed the order over meanwhile: refused for that reason.
        f.btnVazgecClick();
        f.TableAyrinti->edit();
        f.TableAyrinti->setValue(u"SIP_MIK"_s, 6.0);
        f.TableAyrinti->post();
        // The state changes after the window has loaded the order, so the save has to look at the
        // stored state and not at its own copy. Both refusals return false; only the message tells
        // them apart.
        parties->setTransfer(no, 10);
        QVERIFY(!f.btnSaklaClick());
        QVERIFY(ui->shownContaining(u"aktarım durumu"_s));
        QCOMPARE(db.exec(u"SELECT SIP_MIK FROM VERSIPDE"_s).value(0, 0).toDouble(), 1.0);
        f.btnVazgecClick();
    }

    // Saving checks: no type, the 90-day term outside tenders, the organisation check and the
    // stock and blockage dialog with the blocked line.
    void saveChecks()
    {
        // Five pieces of part 11 do not fit its pack of 12, and part 13 does not belong to the
        // order's organisation, so these two lines feed the messages below.
        const double no = storedOrder(u"S"_s, 2, u"0030"_s, {{11, 5}, {13, 1}});
        db.exec(u"INSERT INTO YPBLOKAJ (STOK_KOD, ORG_TIP) VALUES ('OB-100', 2)"_s);
        ScriptedUiScope ui;
        TFormsipver f;
        f.openOrder(no);
        f.btnDegistirClick();
        f.Table1->setValue(u"SIPARIS_TURU"_s, QVariant());
        QVERIFY(!f.btnSaklaClick());
        QVERIFY(ui->shown(u"Sipariş Türünü Belirtiniz!"_s));
        // The organisation check still runs.
        QVERIFY(ui->shown(u"Satış Org.na Ait Olmayan Parça Mevcut.\nOM-300 : 1"_s));
        ui->clear();
        f.Table1->setValue(u"SIPARIS_TURU"_s, u"S"_s);
        // With the type back at S, OB-100 is listed too because of its pack. The number after the
        // code in that message is not the ordered quantity, which is 5 for OB-100.
        f.Table1->setValue(u"ODE_TIP"_s, QVariant());
        QVERIFY(!f.btnSaklaClick());
        QVERIFY(ui->shown(u"Ödeme Şartını Belirtiniz!"_s));
        // A stock order not yet sent also checks the pack quantities.
        QVERIFY(ui->shown(u"Satış Org.na Ait Olmayan/Paket Adeti Uyumsuz Parça Mevcut.\nOB-100 : 2/ Paket Adedi:12\nOM-300 : 1/ Paket Adedi:0"_s));
        ui->clear();
        // The warning appears as soon as the term is set, yet the value stays in the field. The
        // save repeats the check with a longer text and refuses.
        f.Table1->setValue(u"SIPARIS_TURU"_s, u"V"_s);
        f.Table1->setValue(u"ODE_TIP"_s, u"0090"_s);
        QVERIFY(ui->shown(u"90 gün vade yalnız ihale satışta seçilebilir!"_s));
        QVERIFY(!f.btnSaklaClick());
        QVERIFY(ui->shown(u"90 gün vade yalnız ihale satışta seçilebilir! Lütfen ödeme türünü değiştiriniz."_s));
        QCOMPARE(count(u"SELECT count(*) FROM VERSIPMA WHERE SIPARIS_TURU = 'V'"_s), 0);
        f.btnVazgecClick();
        // Removes the part of the other organisation and orders two full packs, 24 = 2 x 12. The
        // tables are changed directly, so the order has to be opened again.
        db.execScript(u"DELETE FROM VERSIPDE WHERE STOK_KODU = 'OM-300'; UPDATE VERSIPDE SET SIP_MIK = 24;"_s);
        f.openOrder(no);
        ui->clear();
        QStringList blocked;
        // The lambda may capture blocked by reference because the dialog runs inside
        // btnSaklaClick, while the local variable still exists.
        ui->onDialog(u"FormFiyatKontrol"_s, [&blocked](QDialog *d) {
            auto *k = static_cast<TFormFiyatKontrol *>(d);
            blocked = QStringList{k->QKontrol->rowValue(0, u"BLOKE"_s).toString()};
            SaveScreenshot(d, u"parts_order_blockage.png"_s);
            return int(QDialog::Accepted);
        });
        QVERIFY(!f.btnSaklaClick());   // nothing to save: only the checks
        // One line is left on the order, so row 0 of the dialog is OB-100, blocked by the YPBLOKAJ
        // row inserted at the start.
        QCOMPARE(blocked, QStringList{u"X"_s});
    }

    // The printed order as PDF read back with pdftotext; the lines' export read by openpyxl.
    void printAndExport()
    {
        const double no = storedOrder(u"S"_s, 2, u"0030"_s, {{11, 12}, {12, 2}});
        ScriptedUiScope ui;
        TFormsipver f;
        f.openOrder(no);
        // The directory and the files in it are deleted when the test ends, also after a failed
        // check.
        QTemporaryDir dir;
        const QString pdf = dir.filePath(u"siparis.pdf"_s);
        // WritePdf reports its result as text; an empty string is the successful case.
        QCOMPARE(WritePdf(f.buildPrint(), pdf), QString());
        QProcess p;
        // The final dash sends the text to standard output, and -layout keeps the columns of the
        // form side by side.
        p.start(u"pdftotext"_s, {u"-layout"_s, pdf, u"-"_s});
        QVERIFY(p.waitForFinished(20000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        // The order number is 000001 because this is the first order after the fixture is loaded.
        // 100,00 and 250,00 are the unit prices of the two parts, with a decimal comma.
        for (const QString &s : {u"Sipariş Formu"_s, u"Sipariş No : 000001"_s, u"Cari Adı : ŞAHİN OTOBÜS SERVİS A.Ş."_s,
                                 u"FİLTRE OTOBÜS"_s, u"100,00"_s, u"250,00"_s, u"Hist.Ay:6"_s, u"Sıra#"_s, u"B/O"_s})
            QVERIFY2(text.contains(s), qPrintable(s + u" in\n"_s + text));
        if (ScreenshotsWanted()) QFile::copy(pdf, qEnvironmentVariable("VELMORA_SCREENSHOT_DIR") + u"/parts_order_print.pdf"_s);

        const QString xlsx = dir.filePath(u"satirlar.xlsx"_s);
        // The file name must be scripted before the click, since the export asks for it in a
        // dialog.
        ui->fileName(xlsx);
        f.btnExcelClick();
        QProcess py;
        // openpyxl counts rows from 1, so ws[2] is the second row of the sheet, where the first
        // order line is expected.
        py.start(u"/usr/bin/python3"_s, {u"-c"_s, u"import openpyxl,sys; ws=openpyxl.load_workbook(sys.argv[1]).active;"
                                          " print('|'.join(str(c.value) for c in ws[2]))"_s, xlsx});
        QVERIFY(py.waitForFinished(20000));
        const QString row = QString::fromUtf8(py.readAllStandardOutput());
        QVERIFY2(row.contains(u"OB-100"_s) && row.contains(u"FİLTRE OTOBÜS"_s), qPrintable(row));
    }
};

// Q_OBJECT is used in a .cpp file here, so the generated moc code has to be included after the
// class definition.
VELMORA_TEST_MAIN(TstOrderDocument)
#include "tst_order_document.moc"
