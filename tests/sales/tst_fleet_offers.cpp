// Fleet sales documents at headquarters: the line amounts, the VAT rule, the cumulative-sales
// windows and the save checks as case tables; the walk from the list through the editor
// (procedure, rates, flags, premiums, approval, save, reopen); the premium list, a deleted
// vehicle row taking its premiums and a failing header post leaving nothing written; two
// users saving one document; the decision with a non-numeric personnel code and the dealer
// notice's address; the three printouts as PDF; the query's accent-insensitive name search.
#include "core/app/application.h"
#include "core/data/field_roles.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/grid/grid_cells.h"
#include "core/grid/grid_model.h"
#include "core/grid/grid_view.h"
#include "core/print/report_print.h"
#include "core/runtime/runtime_state.h"
#include "core/text/rtf_text.h"
#include "core/ui/data_editors.h"
#include "core/ui/rich_text_editor.h"
#include "sales/fleet_offer_list.h"
#include "sales/fleet_offers.h"
#include "sales/sales_services.h"
#include "tests/sales/sales_fixture.h"
#include "tests/support/robot.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_main.h"
#include "tests/support/tool_output.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QComboBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QUrl>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace {

// Closes every editor and query window a test left open, dropping what they hold.
void closeWindows()
{
    // Guarded pointers are needed because deleting one window can destroy others it owns. Such an
    // entry turns null and is skipped, where a plain pointer would dangle.
    QList<QPointer<QWidget>> windows;
    for (QWidget *w : QApplication::topLevelWidgets()) windows << w;
    for (const QPointer<QWidget> &w : windows) {
        if (!w) continue;
        if (auto *f = qobject_cast<TFormSatisTeklif *>(w.data())) {
            // An open row edit is cancelled first and the pending changes of that dataset dropped
            // after it; the header has only its current edit to cancel. The editor is deleted
            // last, once its three datasets hold nothing unsaved.
            for (Dataset *d : {f->QTekD, f->QPrim}) {
                if (d->isEditing()) d->cancel();
                d->cancelUpdates();
            }
            if (f->QTekM->isEditing()) f->QTekM->cancel();
            delete f;
        } else if (qobject_cast<TFormSatTekSor *>(w.data())) {
            delete w.data();
        }
    }
}

// Counts hidden editors too, since Qt lists top-level widgets whether they are shown or not. Tests
// compare the size of this list to prove that a call opened exactly one editor, or no further one.
QList<TFormSatisTeklif *> editors()
{
    QList<TFormSatisTeklif *> out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *f = qobject_cast<TFormSatisTeklif *>(w)) out << f;
    return out;
}

// The editor has no parent, so nothing deletes it by itself. Either the test does, or
// closeWindows() finds it among the top-level widgets after the test.
TFormSatisTeklif *openEditor(int id)
{
    auto *f = new TFormSatisTeklif(id);
    f->show();
    return f;
}

// Picks an entry by its stored data, not its caption. Qt emits activated() only when a user picks
// an entry, so setCurrentIndex() alone would not reach handlers of that signal, and it is emitted
// by hand. A failed QVERIFY returns from this helper only: the calling test runs on, already
// marked as failed.
void choose(QComboBox *c, const QVariant &value)
{
    QVERIFY(c);
    const int i = c->findData(value);
    QVERIFY2(i >= 0, qPrintable(value.toString()));
    c->setCurrentIndex(i);
    Q_EMIT c->activated(i);
}

// Formats an amount as the Turkish printouts show it, with dots for thousands and a comma before
// two decimals: 1020000 becomes 1.020.000,00.
QString money(double v) { return QLocale(QLocale::Turkish).toString(v, 'f', 2); }

} // namespace

// The test functions share one database connection and one global CurrentUser. init() rewrites
// both the rows and the user before each test function and each data row, so a test may change
// documents 100 to 102 freely and must not rely on what another test left. Most checks compare
// three things: what the editor's datasets hold, which messages ScriptedUiScope recorded, and what
// a fresh SELECT finds in the tables.
class TstFleetOffers : public QObject {
    Q_OBJECT
    SalesMainConnection db;

    // Takes the first column of the first row, so a query with several values has to join them
    // into one text, as the checks with '/' between the fields do.
    QVariant one(const QString &sql) { return db.exec(sql).value(0, 0); }
    int count(const QString &sql) { return one(sql).toInt(); }
    // Content of the header, vehicle and premium rows of one document. Taken before and after an
    // action, two equal results show that nothing was written to any of the three tables.
    QString offerRows(int id)
    {
        return TablesContent(db, {u"(SELECT * FROM SATISTEKM WHERE TEK_ID = %1)"_s.arg(id),
                                  u"(SELECT * FROM SATISTEKD WHERE TEK_NO = %1)"_s.arg(id),
                                  u"(SELECT * FROM SATISTEKPRIM WHERE TEK_NO = %1)"_s.arg(id)});
    }

private Q_SLOTS:
    // Qt Test runs this once, ahead of the first init(). That order matters, because init()
    // empties SATISTEKM, SATISTEKD and SATISTEKPRIM, and the demo documents 9001 to 9007 can be
    // read only before that.
    void initTestCase()
    {
        // The demo documents as the installer loads them: three dealers, every state, the
        // premiums of the order, RTF texts with Turkish letters, the customers' dealer sales.
        QCOMPARE(one(u"SELECT string_agg(DISTINCT TEK_STATU::text, ',') FROM SATISTEKM WHERE TEK_ID BETWEEN 9001 AND 9007"_s).toString(),
                 u"1,2,3,4,5,9"_s);
        // Two counts packed into one number: 3 dealers + 10 × 3 document types = 33. Seven ids
        // cannot give more than seven dealers, so the units digit belongs to the dealers alone and
        // the sum stays unambiguous.
        QCOMPARE(count(u"SELECT count(DISTINCT TEK_BAYI) + 10 * count(DISTINCT TEK_TIP) FROM SATISTEKM WHERE TEK_ID BETWEEN 9001 AND 9007"_s), 33);
        QCOMPARE(count(u"SELECT count(*) FROM SATISTEKPRIM WHERE TEK_NO = 9002"_s), 6);
        QCOMPARE(RtfToPlainText(one(u"SELECT TEK_KONU FROM SATISTEKM WHERE TEK_ID = 9001"_s).toString()),
                 u"ÇAĞDAŞ LOJİSTİK filo teklifi\nFilo araç talebiniz için hazırlanan teklifimiz aşağıdadır."_s);
        // The window starts on 1 January of last year counted from the day of the run, so the
        // check sets a lower bound instead of an exact count.
        QVERIFY(CumulativeSalesCount(u"3456789012"_s, QDate(QDate::currentDate().year() - 1, 1, 1)) >= 3);
        // The formatted texts as the editor shows them.
        auto *f = openEditor(9001);
        QCOMPARE(f->edKonu->toPlainText(), u"ÇAĞDAŞ LOJİSTİK filo teklifi\nFilo araç talebiniz için hazırlanan teklifimiz aşağıdadır."_s);
        // The page has to be the current one before the picture is taken, or the screenshot would
        // show another tab. The editor is then deleted here because cleanup() follows test
        // functions, not initTestCase().
        f->PageControl->setCurrentWidget(f->tsNotlar);
        SaveScreenshot(f, u"fleet_offer_demo_texts.png"_s);
        delete f;
    }
    void init()
    {
        // The user is rebuilt for each test because several change it: diger14 decides the access
        // to the documents (readOnlyUser() sets "O" and "H"), and per_kod is what the editor
        // writes as the changing and the deciding user. The circular and the validity dates below
        // are relative to now(), so they hold on the day of any run, while the creation dates are
        // fixed in 2026 because the cumulative windows are counted from them.
        CurrentUser = SalesUser();
        CurrentUser.diger14 = u"Y"_s;
        CurrentUser.diger09 = u"Y"_s;
        CurrentUser.per_kod = u"7"_s;
        // Circular 5 (valid now) with two automotive models; document 100 (an open offer of two
        // lines, the first of three vehicles), 101 (an approved order), 102 (no rows).
        db.execScript(
            u"DELETE FROM SATISTEKPRIM; DELETE FROM SATISTEKD; DELETE FROM SATISTEKM; DELETE FROM FIYATSIRKUD;"
            "DELETE FROM FIYATSIRKUP; DELETE FROM FIYATSIRKUPRIM; DELETE FROM FIYATSIRKUM; DELETE FROM SATISPRO; DELETE FROM SATISPRIM;"
            "DELETE FROM BASATIS WHERE SATIS_NO >= 7000; DELETE FROM BAYICARI WHERE CARI_KOD LIKE 'T7%';"
            "INSERT INTO SATISPRO (PRO_ID, PRO_TANIM, PRO_ISK, PRO_AKTIF) VALUES (10, 'Sabit Filo', 4, 1), (70, 'Kümülatif', 2, 1),"
            " (100, 'Kümülatif 10+', 3.5, 1), (130, 'Kiralama', 5, 1);"
            "INSERT INTO SATISPRIM (PRIM_ID, PRIM_TANIM, PRIM_AKTIF, PRIM_TUTAR) VALUES (1, 'Hedef', 1, 2500), (4, 'Satıcı', 1, 1000);"
            "UPDATE MODEL SET KDV = 20, OTV = 45, ORG_TIP = 1 WHERE ARC_MODEL_KODU = 'CITY15';"
            "UPDATE MODEL SET KDV = 18, OTV = 15, ORG_TIP = 1 WHERE ARC_MODEL_KODU = 'CARGO20';"
            "INSERT INTO FIYATSIRKUM (SIR_ID, SIR_BAS_TRH, SIR_BIT_TRH, SIR_ACIKLAMA, ORG_TIP) VALUES"
            " (5, now()::date - 5, now()::date + 30, 'Aralık', 1);"
            "INSERT INTO FIYATSIRKUD (DSIR_ID, MODEL_KOD, EKIP_TIP, EKIP_ID, FIYAT_DVZ, DOVIZ_KOD, KATKI_TUT) VALUES"
            " (5, 'CITY15', '0', 0, 1000000, 'TL', 250), (5, 'CARGO20', '0', 0, 1400000, 'TL', 300);"
            "INSERT INTO FIYATSIRKUP (PSIR_ID, PRO_ID, PRO_ISK) VALUES (5, 10, 4), (5, 70, 2), (5, 100, 3.5);"
            "INSERT INTO FIYATSIRKUPRIM (PSIR_ID, PRIM_ID, PRIM_TUTAR, PRIM_VAR) VALUES (5, 1, 2500, 1), (5, 4, 1000, 1);"
            "INSERT INTO SATISTEKM (TEK_ID, TEK_TIP, TEK_BAYI, TEK_INS_DATE, TEK_INS_USER, TEK_UPD_DATE, TEK_STATU, TEK_STATU_DATE,"
            " TEK_GECER_TRH, TEK_ODEMETIP, TEK_MUS_AD1, TEK_MUS_KISI, TEK_MUS_VNO, TEK_SIR_ID, TEK_PRO_ID, TEK_PRO_ISK,"
            " TEK_CAPRAZKUR, TEK_DOVIZ, TEK_ARATOPLAM, TEK_EK, TEK_TEMINATLAR) VALUES"
            " (100, 1, '0000600210', '2026-03-15 10:00', '001', '2026-03-16 09:00', 1, now(), now()::date + 10, 1,"
            "  'ÇAĞDAŞ LOJİSTİK A.Ş.', 'Şükrü Çağlar', '3456789012', 5, 20, 0, 1, 'TL', 999,"
            "  'Düz ek metin\r\n  <TEK_GECER_TRH> tarihine kadar', '10010'),"
            " (101, 2, '0000600225', '2026-02-01', NULL, NULL, 3, now(), now()::date + 10, 1, 'IŞIK TAŞIMACILIK LTD.', NULL,"
            "  '4567890123', 5, 20, 0, 1, 'TL', NULL, NULL, '00000'),"
            " (102, 1, '0000600225', '2026-02-01', NULL, NULL, 3, now(), now()::date + 10, 1, 'ÇAĞDAŞ BOŞ A.Ş.', NULL,"
            "  '9999999999', 5, 20, 0, 1, 'TL', NULL, NULL, NULL);"
            "INSERT INTO SATISTEKD (TEK_NO, SIRA_NO, ARAC_TIP, MODEL_KOD, MODEL_FYT, EKIPMAN_FYT, MIKTAR, ISK_ORAN, ISK_ORANKABUL,"
            " KATKI_TUTAR, ISKB_ORAN, OTV_ORAN, KDV_ORAN, CHK_P01, CHK_P04, ISK_TUTARKABUL, KATKI_TUTARKABUL) VALUES"
            " (100, 1, 1, 'CITY15', 1000000, 20000, 3, 0, 0, 250, 1, 45, 20, 0, 0, 100, 50),"
            " (100, 2, 1, 'CARGO20', 1400000, 0, 1, 0, 0, 300, 0, 15, 18, 0, 0, 0, 0),"
            " (101, 1, 1, 'CITY15', 1000000, 0, 2, 2, 0, 250, 0, 45, 20, 0, 0, 10, 20);"
            "INSERT INTO ISCIUSTA (SERVIS_KOD, ISCI_KOD, ISCI_ADI) VALUES ('0000600210', '001', 'Ayşe Yılmaz') ON CONFLICT DO NOTHING;"_s);
    }
    // Qt Test calls this after a failed test function too, so an editor abandoned by a failed
    // check does not disturb the editors() counts of the next test.
    void cleanup() { closeWindows(); }

    // --- the rules ---

    void lineAmounts_data()
    {
        // The values of an input follow in this order: model price, equipment price, procedure
        // rate, revised rate, contribution amount, dealer contribution in percent, ÖTV rate, VAT
        // rate. The cases differ in few of them, so a failing case points at one step of the
        // calculation.
        QTest::addColumn<OfferLineInput>("in");
        QTest::addColumn<QList<double>>("expected");   // unit, rate, discount, subtotal, net, otv, kdv, goods
        // 100 000 with no equipment: the procedure rate 2 % when the revised rate is 0.
        QTest::newRow("revised 0 uses procedure rate")
            << OfferLineInput{100000, 0, 2, 0, 500, 0, 0, 0} << QList<double>{100000, 2, 2000, 97500, 97500, 0, 0, 97500};
        // The revised rate takes the place of the procedure rate and is not added to it: 5 % of
        // 100000 is 5000, and 100000 - 5000 - 500 leaves 94500. With 2 + 5 = 7 % it would be
        // 92500.
        QTest::newRow("revised above 0 replaces it")
            << OfferLineInput{100000, 0, 2, 5, 500, 0, 0, 0} << QList<double>{100000, 5, 5000, 94500, 94500, 0, 0, 94500};
        // The rate applies to model and equipment together: 10 % of 120000 is 12000, not 10 % of
        // the model price alone.
        QTest::newRow("equipment joins the unit price")
            << OfferLineInput{100000, 20000, 10, 0, 0, 0, 0, 0} << QList<double>{120000, 10, 12000, 108000, 108000, 0, 0, 108000};
        // The 10 % comes off the subtotal of 100000 and gives a net of 90000, while the subtotal
        // itself stays at 100000.
        QTest::newRow("dealer contribution after the subtotal")
            << OfferLineInput{100000, 0, 0, 0, 0, 10, 0, 0} << QList<double>{100000, 0, 0, 100000, 90000, 0, 0, 90000};
        // ÖTV leaves the VAT base: (100000 - 45000) × 20 %.
        QTest::newRow("otv out of the vat base")
            << OfferLineInput{100000, 0, 0, 0, 0, 0, 45, 20} << QList<double>{100000, 0, 0, 100000, 100000, 45000, 11000, 156000};
    }
    void lineAmounts()
    {
        QFETCH(OfferLineInput, in);
        QFETCH(QList<double>, expected);
        const OfferLineAmounts a = CalcOfferLine(in);
        const QList<double> got{a.unitPrice, a.effectiveRate, a.discount, a.subtotal, a.net, a.otv, a.kdv, a.goodsValue};
        // The amounts are doubles, hence the tolerance instead of an exact comparison. The first
        // number in the message is the position in the list of column 176's order, counted from 0,
        // so 3 is the subtotal. In the ÖTV case position 7 adds up as 100000 + 45000 + 11000 =
        // 156000.
        for (int i = 0; i < got.size(); ++i) QVERIFY2(qAbs(got[i] - expected[i]) < 1e-6, qPrintable(u"%1: %2 <> %3"_s.arg(i).arg(got[i]).arg(expected[i])));
        // The total is expected to be the unit price in each case, also where a discount or
        // contribution applies; the deductions show in the subtotal and the net.
        QCOMPARE(a.total, a.unitPrice);
    }

    void vatRule_data()
    {
        // The column is a QVariant so that a document without a payment way can be given as an
        // invalid value, which is different from code 0.
        QTest::addColumn<QVariant>("payment");
        QTest::addColumn<double>("expected");
        QTest::newRow("leasing") << QVariant(2) << 1.0;
        QTest::newRow("supported cash") << QVariant(3) << 8.0;
        QTest::newRow("cash") << QVariant(1) << 20.0;
        QTest::newRow("other terms") << QVariant(60) << 20.0;
        QTest::newRow("none") << QVariant() << 20.0;
    }
    void vatRule()
    {
        QFETCH(QVariant, payment);
        QFETCH(double, expected);
        // The second argument is the vehicle's own rate. Payment 2 replaces it by 1 and payment 3
        // by 8; the other codes and a missing one hand the 20 back unchanged.
        QCOMPARE(OfferVatRate(payment, 20), expected);
    }

    void cumulativeWindows_data()
    {
        QTest::addColumn<int>("procedure");
        QTest::addColumn<QDate>("start");
        // Procedures 70 to 90 count from 1 January of the reference year, 100 to 120 from 1
        // January of the year before. With 15 March 2026 as reference these are 2026-01-01 and
        // 2025-01-01.
        for (int p : {70, 80, 90}) QTest::addRow("%d this year", p) << p << QDate(2026, 1, 1);
        for (int p : {100, 110, 120}) QTest::addRow("%d last year", p) << p << QDate(2025, 1, 1);
        // A procedure without a cumulative window gives an invalid QDate, which equals the
        // default-constructed one here.
        QTest::newRow("10 none") << 10 << QDate();
    }
    void cumulativeWindows()
    {
        QFETCH(int, procedure);
        QFETCH(QDate, start);
        QCOMPARE(CumulativeSalesStart(procedure, QDate(2026, 3, 15)), start);
    }

    // The count: invoiced (F, K), not reversed, of the tax number, from the window's start.
    void cumulativeCount()
    {
        // Sales carry a customer code, and BAYICARI leads from it to the tax number, so T701 and
        // T702 of two dealers count as one customer. Sales 7001 and 7002 fall into 2026, the
        // latter on the first day of the window, which is included. 7003 joins them from 2025 on.
        // Left out are 7004 (reversed), 7005 (state S), 7006 (another tax number) and 7007 (one
        // day before the longer window). That gives 2 and 3.
        db.execScript(u"INSERT INTO BAYICARI (BAYI_KOD, CARI_KOD, VN) VALUES ('0000600210', 'T701', '3456789012'),"
                      " ('0000600225', 'T702', '3456789012'), ('0000600210', 'T703', '1111111111');"
                      "INSERT INTO BASATIS (BAYI, YIL, SATIS_NO, CARIKOD, FATARIH, BBS, TERSKAYIT) VALUES"
                      " ('0000600210', 2026, 7001, 'T701', '2026-02-01', 'F', NULL),"
                      " ('0000600225', 2026, 7002, 'T702', '2026-01-01', 'K', NULL),"
                      " ('0000600210', 2025, 7003, 'T701', '2025-06-01', 'F', NULL),"
                      " ('0000600210', 2026, 7004, 'T701', '2026-02-02', 'F', 'E'),"
                      " ('0000600210', 2026, 7005, 'T701', '2026-02-03', 'S', NULL),"
                      " ('0000600210', 2026, 7006, 'T703', '2026-02-03', 'F', NULL),"
                      " ('0000600210', 2024, 7007, 'T701', '2024-12-31', 'F', NULL);"_s);
        QCOMPARE(CumulativeSalesCount(u"3456789012"_s, QDate(2026, 1, 1)), 2);
        QCOMPARE(CumulativeSalesCount(u"3456789012"_s, QDate(2025, 1, 1)), 3);

        // Procedure 100 on the document created 15 March 2026; then one without tax number.
        ScriptedUiScope ui;
        auto *f = openEditor(100);
        f->btnDegistirClick();
        QVERIFY(f->isEditing());
        choose(f->findChild<QComboBox *>(u"edTEK_PRO_ID"_s), 100);
        // The window follows the creation date of the document, 15 March 2026, not the day of the
        // run; otherwise this expectation would shift with the calendar.
        QCOMPARE(f->QTekM->value(u"TEK_KUMUL_TRH"_s).toDateTime(), QDateTime(QDate(2025, 1, 1), QTime(0, 0)));
        QCOMPARE(f->QTekM->value(u"TEK_KUMUL_ADET"_s).toInt(), 3);
        // Changing the procedure has to count again: 70 starts in 2026, so sale 7003 drops out and
        // 3 becomes 2.
        choose(f->findChild<QComboBox *>(u"edTEK_PRO_ID"_s), 70);
        QCOMPARE(f->QTekM->value(u"TEK_KUMUL_ADET"_s).toInt(), 2);
        // Without a tax number the count becomes null. Neither the earlier 2 nor a 0 may stay,
        // since a 0 would read as a customer who was looked up and has bought nothing.
        f->QTekM->setValue(u"TEK_MUS_VNO"_s, QString());
        f->getkumulatifsatis();
        QVERIFY(f->QTekM->value(u"TEK_KUMUL_ADET"_s).isNull());
        QVERIFY(ui->shown(u"Lütfen vergi nosunu giriniz!"_s));
    }

    void saveChecks_data()
    {
        QTest::addColumn<OfferCheckInput>("in");
        QTest::addColumn<QStringList>("messages");
        // A document that passes all checks. Most cases copy it and spoil one thing, so exactly
        // one message is expected; a case that goes on with c without a new copy keeps the changes
        // made before it.
        OfferCheckInput ok;
        ok.state = 1;
        ok.type = 1;
        ok.validUntil = QDateTime(QDate(2026, 12, 31), QTime());
        ok.paymentCode = 1;
        ok.rowModels = {u"CITY15"_s};
        QTest::newRow("valid") << ok << QStringList();
        OfferCheckInput c = ok;
        // Counted from 30 December 1899 as day 0, 8 April 1900 is day 99, one short of 100. A date
        // this early is a leftover number rather than a validity, and is reported like a missing
        // one.
        c.validUntil = QDateTime(QDate(1900, 4, 8), QTime());
        QTest::newRow("validity before day 100") << c << QStringList{u"-Geçerlilik Tarihini Giriniz!"_s};
        c = ok;
        c.state = 4;
        c.validUntil = {};
        QTest::newRow("state 4 needs no validity") << c << QStringList();
        c = ok;
        // One filled row does not make up for an empty one. The message speaks of at least one
        // vehicle, but a single row without a model is enough to raise it.
        c.rowModels = {u"CITY15"_s, u""_s};
        QTest::newRow("a later row without model") << c << QStringList{u"-En az 1 adet Araç Giriniz!"_s};
        c = ok;
        c.rowModels = {};
        QTest::newRow("no rows") << c << QStringList{u"-En az 1 adet Araç Giriniz!"_s};
        c = ok;
        c.type = 2;
        c.paymentCode = {};
        QTest::newRow("order without payment") << c << QStringList{u"-Proforma ve Siparişte Ödeme Koşulu Seçilmeli!"_s};
        // The payment is still empty from the case before. Only the type changes back to 1, which
        // shows that the payment is demanded from orders and, two lines further on, from offers
        // marked as proforma.
        c.type = 1;
        QTest::newRow("offer without payment, no proforma") << c << QStringList();
        c.proforma = 1;
        QTest::newRow("offer as proforma without payment") << c << QStringList{u"-Proforma ve Siparişte Ödeme Koşulu Seçilmeli!"_s};
        c = ok;
        c.procedure = 10;
        QTest::newRow("fixed fleet missing") << c << QStringList{u"-Sabit Filo İndirimi için Sabit Filo Müşterisi Seçilmeli!"_s};
        // Procedure 10 and the missing fixed fleet customer stay as they were; the tick alone
        // lifts the demand.
        c.noFixedFleet = 1;
        QTest::newRow("no fixed fleet ticked") << c << QStringList();
        c = ok;
        c.procedure = 140;
        QTest::newRow("rental customer missing") << c << QStringList{u"-Operastonel Kiralama İndirimi için Kiralayan Firma Girmelisiniz!"_s};
        c = ok;
        c.closing = 3;
        QTest::newRow("sale without invoice date") << c << QStringList{u"-Satış Fatura Tarihini giriniz!"_s};
        // Everything at once, in the editor's order.
        c = ok;
        // Also covers two values that look filled but are not: payment code 0 counts as no
        // payment, and a model of one blank counts as no model. State 2 with its closing fields
        // adds the three messages between the validity and the vehicles. The expected list fixes
        // the order as well as the texts.
        c.state = 2;
        c.validUntil = {};
        c.closing = 5;
        c.lost2 = 10;
        c.type = 2;
        c.paymentCode = 0;
        c.rowModels = {u" "_s};
        c.procedure = 150;
        QTest::newRow("all together") << c
                                      << QStringList{u"-Geçerlilik Tarihini Giriniz!"_s, u"-En az 1 adet Kapatma Nedeni Giriniz!"_s,
                                                     u"-Kapatma Nedeni Rakip Markayı Giriniz!"_s, u"-Kayıp Satış Tarihini Giriniz!"_s,
                                                     u"-En az 1 adet Araç Giriniz!"_s, u"-Proforma ve Siparişte Ödeme Koşulu Seçilmeli!"_s,
                                                     u"-Operastonel Kiralama İndirimi için Kiralayan Firma Girmelisiniz!"_s};
    }
    void saveChecks()
    {
        QFETCH(OfferCheckInput, in);
        QFETCH(QStringList, messages);
        QCOMPARE(OfferSaveProblems(in), messages);
    }

    // The editor shows the checks together and writes nothing.
    void saveRefusedTogether()
    {
        ScriptedUiScope ui;
        const QString before = offerRows(100);
        auto *f = openEditor(100);
        f->btnDegistirClick();
        f->QTekM->setValue(u"TEK_GECER_TRH"_s, QVariant());
        // The model is removed from the last row and the first row is made current again, so a
        // check that looked only at the current row would let the document through.
        f->QTekD->last();
        f->QTekD->edit();
        f->QTekD->setValue(u"MODEL_KOD"_s, QString());
        f->QTekD->post();
        f->QTekD->first();   // the row without model is not the current one
        QVERIFY(!f->btnSaklaClick());
        // Both problems come in a single message, one per line, so the user can correct them in
        // one go.
        QCOMPARE(ui->lastText(), u"-Geçerlilik Tarihini Giriniz!\n-En az 1 adet Araç Giriniz!"_s);
        QVERIFY(f->isEditing());
        QCOMPARE(offerRows(100), before);
        // Every way out while editing is refused with the same text; the edit stays.
        QTest::keyClick(f, Qt::Key_Escape);
        QVERIFY(f->isVisible() && f->isEditing());
        QVERIFY(ui->shown(u"Değişikliği Saklamalı yada İptal Etmelisiniz!"_s));
    }

    // The phone boxes show a stored number as the customer register keeps it, and store a
    // typed one the same way (an extension behind its "-").
    void phonesAsTheRegisterKeepsThem()
    {
        ScriptedUiScope ui;
        db.exec(u"UPDATE SATISTEKM SET TEK_MUS_TEL1 = '(232)461 3300', TEK_MUS_TEL3 = '(532)111 2233' WHERE TEK_ID = 100"_s);
        auto *f = openEditor(100);
        auto *tel1 = f->findChild<QLineEdit *>(u"edTEK_MUS_TEL1"_s);
        auto *tel2 = f->findChild<QLineEdit *>(u"edTEK_MUS_TEL2"_s);
        auto *gsm = f->findChild<QLineEdit *>(u"edTEK_MUS_TEL3"_s);
        QVERIFY(tel1 && tel2 && gsm);
        // The mask of the first phone box has three places for an extension, shown as blanks when
        // the stored number has none. The third box has no such places.
        QCOMPARE(tel1->displayText(), u"(232)461 3300-___"_s);
        QCOMPARE(gsm->displayText(), u"(532)111 2233"_s);
        Robot r(f);
        r.click(u"btnDegistir"_s);
        QVERIFY(f->isEditing());
        // Thirteen digits fill the mask as 312, 444, 5566 and the extension 123. The ten digits
        // typed into the second box leave the extension empty, and the stored number then ends
        // without the "-". The third box is not touched and must keep its number through the save.
        r.enter(tel1, u"3124445566123"_s);
        r.enter(tel2, u"3124445566"_s);
        r.click(u"btnSakla"_s);
        QVERIFY2(!f->isEditing(), qPrintable(ui->texts().join(u" | "_s)));
        QCOMPARE(one(u"SELECT TEK_MUS_TEL1 FROM SATISTEKM WHERE TEK_ID = 100"_s).toString(), u"(312)444 5566-123"_s);
        QCOMPARE(one(u"SELECT TEK_MUS_TEL2 FROM SATISTEKM WHERE TEK_ID = 100"_s).toString(), u"(312)444 5566"_s);
        QCOMPARE(one(u"SELECT TEK_MUS_TEL3 FROM SATISTEKM WHERE TEK_ID = 100"_s).toString(), u"(532)111 2233"_s);
    }

    // --- the walk ---

    void walk()
    {
        ScriptedUiScope ui;
        int listed = 0, vehicles = 0;
        // The handler stands in for the user while the list is open, because ShowSalesOffers()
        // returns only after it has run. Values are collected into locals and compared afterwards,
        // outside the lambda.
        ui->onDialog(u"FormSatisTeklifBr"_s, [&](QDialog *d) {
            auto *l = static_cast<TFormSatisTeklifBr *>(d);
            listed = l->TableBr->recordCount();
            SaveScreenshot(d, u"fleet_offer_list.png"_s);
            if (l->TableBr->locate(u"TEK_ID"_s, 100)) vehicles = l->TableBr->value(u"MAK_ADET"_s).toInt();
            // The button opens the editor as a window of its own, which outlives the list. The
            // list itself picks nothing, hence the -1 returned below.
            QTest::mouseClick(l->btnEdit, Qt::LeftButton);
            return l->closeForm() ? int(QDialog::Rejected) : int(QDialog::Accepted);
        });
        QCOMPARE(ShowSalesOffers(0), -1);
        QCOMPARE(listed, 3);   // the open documents
        // The list adds up the quantities, 3 + 1 = 4, and does not count the two rows.
        QCOMPARE(vehicles, 4);
        QCOMPARE(editors().size(), 1);
        TFormSatisTeklif *f = editors().first();
        QCOMPARE(f->offerId(), 100);
        // isVisibleTo() asks whether the button would show if the editor did, so the answer
        // depends on the rules for the document and not on whether the window is on screen at that
        // moment.
        QVERIFY(f->btnOnayla->isVisibleTo(f));
        QVERIFY(!f->btnSakla->isEnabled());
        SaveScreenshot(f, u"fleet_offer_header.png"_s);

        QTest::mouseClick(f->btnDegistir, Qt::LeftButton);
        QVERIFY(f->isEditing());
        QCOMPARE(f->QTekM->value(u"TEK_UPD_USER"_s).toString(), u"7"_s);
        // Procedure 70: its rate from the circular on every row, the cumulative count.
        choose(f->findChild<QComboBox *>(u"edTEK_PRO_ID"_s), 70);
        // The document came with procedure 20 and rate 0. Circular 5 lists procedure 70 with 2 %,
        // and that rate goes into the header and from there into both vehicle rows.
        QCOMPARE(f->QTekM->value(u"TEK_PRO_ISK"_s).toDouble(), 2.0);
        for (int r = 0; r < 2; ++r) QCOMPARE(f->QTekD->rowValue(r, u"ISK_ORAN"_s).toDouble(), 2.0);
        // Row 1: revised rate 5, flags 1 and 4; the amounts follow on post.
        f->PageControl->setCurrentWidget(f->tsArac);
        f->QTekD->first();
        f->QTekD->edit();
        f->QTekD->setValue(u"ISK_ORANKABUL"_s, 5);
        f->QTekD->setValue(u"CHK_P01"_s, 1);
        f->QTekD->setValue(u"CHK_P04"_s, 1);
        f->QTekD->post();
        QCOMPARE(f->QTekD->value(u"ISK_TUTAR"_s).toDouble(), 51000.0);   // 5 % of 1 020 000
        // 1000000 + 20000 = 1020000 per vehicle; less 5 % (51000) and the stored contribution of
        // 250 this leaves 968750. The 2 % of the procedure no longer counts once a revised rate is
        // set.
        QCOMPARE(f->QTekD->value(u"TOPLAM_ARA"_s).toDouble(), 1020000.0 - 51000 - 250);
        SaveScreenshot(f, u"fleet_offer_vehicles.png"_s);
        // Payment leasing: VAT 1 on every row.
        choose(f->findChild<QComboBox *>(u"edTEK_ODEMETIP"_s), 60);
        QCOMPARE(f->QTekD->rowValue(1, u"KDV_ORAN"_s).toDouble(), 18.0);
        // Set through the dataset because the combo box does not offer leasing, as
        // dealerPaymentWayNamed() shows. The VAT rates have to follow the field, whichever way it
        // changes: payment 60 left row 2 at its own 18, payment 2 brings both rows to 1.
        f->QTekM->setValue(u"TEK_ODEMETIP"_s, 2);
        for (int r = 0; r < 2; ++r) QCOMPARE(f->QTekD->rowValue(r, u"KDV_ORAN"_s).toDouble(), 1.0);
        f->PageControl->setCurrentWidget(f->tsPrim);
        QTest::mouseClick(f->btnPrimListele, Qt::LeftButton);
        // One premium for each vehicle and flag: 3 vehicles in row 1 × 2 flags = 6. Row 2 has no
        // flag set and adds none.
        QCOMPARE(f->QPrim->recordCount(), 6);
        SaveScreenshot(f, u"fleet_offer_premiums.png"_s);
        f->PageControl->setCurrentWidget(f->tsNotlar);
        SaveScreenshot(f, u"fleet_offer_texts.png"_s);
        QTest::mouseClick(f->btnOnayla, Qt::LeftButton);
        // The approval changes the header in memory only. It reaches the table with the save
        // below, together with the rows and the premiums.
        QCOMPARE(f->QTekM->value(u"TEK_STATU"_s).toInt(), 3);
        QTest::mouseClick(f->btnSakla, Qt::LeftButton);
        QVERIFY(!f->isEditing());
        // No dialog may have come up that the test did not script, so the walk from opening to
        // saving has to pass without a question or warning.
        QCOMPARE(ui->unexpected(), 0);

        QCOMPARE(one(u"SELECT TEK_STATU || '/' || TEK_STATU_USER || '/' || TEK_PRO_ID || '/' || TEK_PRO_ISK || '/' || TEK_ODEMETIP"
                      " FROM SATISTEKM WHERE TEK_ID = 100"_s).toString(),
                 u"3/7/70/2/2"_s);
        // The amounts come from circular 5, where premium 1 is worth 2500 and premium 4 is worth
        // 1000.
        QCOMPARE(count(u"SELECT count(*) FROM SATISTEKPRIM WHERE TEK_NO = 100 AND TUTAR IN (2500, 1000)"_s), 6);
        QCOMPARE(one(u"SELECT ISK_ORANKABUL || '/' || round(ISK_TUTAR::numeric, 2) || '/' || KDV_ORAN FROM SATISTEKD"
                      " WHERE TEK_NO = 100 AND SIRA_NO = 1"_s)
                     .toString(),
                 u"5/51000.00/1"_s);
        // Plain additional text was not edited: written back untouched.
        QCOMPARE(one(u"SELECT TEK_EK FROM SATISTEKM WHERE TEK_ID = 100"_s).toString(), u"Düz ek metin\r\n  <TEK_GECER_TRH> tarihine kadar"_s);
        // Closing first makes sure that the values checked next are read from the database and not
        // from the editor that wrote them.
        closeWindows();
        auto *g = openEditor(100);
        QCOMPARE(g->QTekM->value(u"TEK_STATU"_s).toInt(), 3);
        QCOMPARE(g->QPrim->recordCount(), 6);
        QCOMPARE(g->QTekD->value(u"ISK_ORANKABUL"_s).toDouble(), 5.0);
    }

    // A user with read right opens the document; "Değiştir" and typing change nothing.
    void readOnlyUser()
    {
        ScriptedUiScope ui;
        // With "O" the document opens, but neither the button nor typing into a field starts an
        // edit. With "H" further down nothing opens: the editor count stays at 1 and the list
        // returns -1 without a dialog handler being needed.
        CurrentUser.diger14 = u"O"_s;
        ShowSalesOffer(100);
        QCOMPARE(editors().size(), 1);
        TFormSatisTeklif *f = editors().first();
        QTest::mouseClick(f->btnDegistir, Qt::LeftButton);
        QVERIFY(!f->isEditing());
        auto *e = f->findChild<DBEdit *>(u"edTEK_MUS_KISI"_s);
        e->setFocus();
        TypeText(e, u"x"_s);
        QVERIFY(!f->isEditing());
        CurrentUser.diger14 = u"H"_s;
        ShowSalesOffer(101);
        QCOMPARE(editors().size(), 1);
        QCOMPARE(ShowSalesOffers(0), -1);
    }

    // "Yeni Teklif" opens an editor without a document; nothing there starts one.
    void newOfferCreatesNothing()
    {
        ScriptedUiScope ui;
        const int before = count(u"SELECT count(*) FROM SATISTEKM"_s);
        ShowSalesOffer(0);
        QCOMPARE(editors().size(), 1);
        TFormSatisTeklif *f = editors().first();
        QCOMPARE(f->offerId(), 0);
        QVERIFY(!f->btnDegistir->isEnabled());
        // Called directly because a click on the disabled button would not arrive. The slot itself
        // has to refuse when there is no document, as must the typing that follows.
        f->btnDegistirClick();
        auto *e = f->findChild<DBEdit *>(u"edTEK_MUS_AD1"_s);
        e->setFocus();
        TypeText(e, u"Yeni"_s);
        QVERIFY(!f->isEditing());
        QCOMPARE(f->QTekM->recordCount(), 0);
        QVERIFY(f->close());
        QCOMPARE(count(u"SELECT count(*) FROM SATISTEKM"_s), before);
        QCOMPARE(ui->unexpected(), 0);
    }

    // A closed document asks before the edit; No keeps it read-only.
    void closedDocument()
    {
        ScriptedUiScope ui;
        db.exec(u"UPDATE SATISTEKM SET TEK_STATU = 2, TEK_KAPATMA_KOD = 5 WHERE TEK_ID = 100"_s);
        auto *f = openEditor(100);
        // State 2 hides the approval and shows the closing panel; both depend on the stored state,
        // before any edit begins.
        QVERIFY(!f->btnOnayla->isVisibleTo(f));
        QVERIFY(f->pnlKapama->isVisibleTo(f));
        // The answer has to be set before the call, since the question is asked and answered
        // inside btnDegistirClick().
        ui->answer(Answer::No);
        f->btnDegistirClick();
        QVERIFY(!f->isEditing());
        ui->answer(Answer::Yes);
        f->btnDegistirClick();
        QVERIFY(f->isEditing());
        QVERIFY(ui->shown(u"Kapanmış işlemi değiştirmek istiyor musunuz?"_s));
    }

    // --- premiums ---

    void premiums()
    {
        ScriptedUiScope ui;
        auto *f = openEditor(100);
        f->btnDegistirClick();
        f->QTekD->first();
        f->QTekD->edit();
        f->QTekD->setValue(u"CHK_P01"_s, 1);
        f->QTekD->setValue(u"CHK_P04"_s, 1);
        f->QTekD->post();
        // The return value is the number of premiums added. The second call finds all six present
        // and adds 0, so pressing the button repeatedly does not double them.
        QCOMPARE(f->btnPrimListeleClick(), 6);
        QCOMPARE(f->btnPrimListeleClick(), 0);
        // A cleared flag removes nothing.
        f->QTekD->edit();
        f->QTekD->setValue(u"CHK_P04"_s, 0);
        f->QTekD->post();
        QCOMPARE(f->btnPrimListeleClick(), 0);
        QCOMPARE(f->QPrim->recordCount(), 6);
        QVERIFY(f->btnSaklaClick());
        QCOMPARE(count(u"SELECT count(*) FROM SATISTEKPRIM WHERE TEK_NO = 100 AND TEK_SIRA = 1"_s), 6);
        // The deleted vehicle row takes its premiums in the same save.
        f->btnDegistirClick();
        f->PageControl->setCurrentWidget(f->tsArac);
        // Row 1 is the one that owns the six premiums. The answer set below is for the question
        // the grid asks before it deletes on Ctrl+Del.
        f->QTekD->first();
        ui->answer(Answer::Yes);
        QTest::keyClick(f->gridArac->treeView(), Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(f->QTekD->recordCount(), 1);
        // The premiums leave the dataset along with their row, before anything is saved; the two
        // counts after the save show the same for the tables.
        QCOMPARE(f->QPrim->recordCount(), 0);
        QVERIFY(f->btnSaklaClick());
        QCOMPARE(count(u"SELECT count(*) FROM SATISTEKD WHERE TEK_NO = 100"_s), 1);
        QCOMPARE(count(u"SELECT count(*) FROM SATISTEKPRIM WHERE TEK_NO = 100"_s), 0);
    }

    // A header post that fails rolls back the rows and premiums applied before it.
    void failedHeaderRollsBack()
    {
        ScriptedUiScope ui;
        const QString before = offerRows(100);
        auto *f = openEditor(100);
        f->btnDegistirClick();
        f->QTekD->first();
        f->QTekD->edit();
        f->QTekD->setValue(u"CHK_P01"_s, 1);
        f->QTekD->setValue(u"CEVAP"_s, u"uygun"_s);
        f->QTekD->post();
        // One flag on a row of 3 vehicles gives 3 premiums. They and the changed row are pending
        // when the save starts, so there is something to roll back.
        QCOMPARE(f->btnPrimListeleClick(), 3);
        // The editor accepts this value, and only the database refuses it. The failure therefore
        // happens in the middle of the save and not in the checks ahead of it.
        f->QTekM->setValue(u"TEK_KAMP_KOD"_s, u"ÇOK UZUN KAMPANYA KODU"_s);   // longer than the column
        QVERIFY(!f->btnSaklaClick());
        QVERIFY(ui->lastText().startsWith(u"Hata"_s));
        // After the rollback the editor still holds the edit with its premiums and row values, so
        // the user can correct the one field and save again without typing the rest anew.
        QVERIFY(f->isEditing());
        QCOMPARE(offerRows(100), before);
        QCOMPARE(f->QPrim->recordCount(), 3);   // the edit stays
        QCOMPARE(f->QTekD->value(u"CEVAP"_s).toString(), u"uygun"_s);
    }

    // Two users on two connections: the later save fails and writes nothing.
    void twoUsers()
    {
        ScriptedUiScope ui;
        PgConnection other;
        other.open(SalesDbSettings());
        auto *a = openEditor(100);
        // The second editor is created while the other connection is the main one, which makes it
        // the second user. The main connection is switched back at once, and switched again around
        // the save of b, so each editor works on its own session.
        SetMainConnection(&other);
        auto *b = new TFormSatisTeklif(100);
        b->show();
        SetMainConnection(&db);
        a->btnDegistirClick();
        // Both edits start from the same stored version of the document before either is saved.
        // That is the situation in which the later save must notice the change.
        b->btnDegistirClick();
        QVERIFY(a->isEditing() && b->isEditing());
        a->QTekM->setValue(u"TEK_STATU_BILGI"_s, u"birinci"_s);
        b->QTekM->setValue(u"TEK_STATU_BILGI"_s, u"ikinci"_s);
        b->QTekD->first();
        b->QTekD->edit();
        b->QTekD->setValue(u"CEVAP"_s, u"ikinci satır"_s);
        b->QTekD->post();
        QVERIFY(a->btnSaklaClick());
        // Taken after the first save, because the comparison has to prove that the second save
        // added nothing to what the first user stored.
        const QString afterFirst = offerRows(100);
        SetMainConnection(&other);
        QVERIFY(!b->btnSaklaClick());
        SetMainConnection(&db);
        QVERIFY2(ui->shownContaining(u"başka bir kullanıcı tarafından değiştirildi"_s), qPrintable(ui->lastText()));
        QVERIFY(b->isEditing());
        QCOMPARE(offerRows(100), afterFirst);
        QCOMPARE(one(u"SELECT TEK_STATU_BILGI FROM SATISTEKM WHERE TEK_ID = 100"_s).toString(), u"birinci"_s);
        // The second user's vehicle row did not conflict with anything by itself, yet it must not
        // be written when the header is refused: the document is saved whole or not at all.
        QVERIFY(one(u"SELECT CEVAP FROM SATISTEKD WHERE TEK_NO = 100 AND SIRA_NO = 1"_s).isNull());
        // The connection named other is a local and is gone when this function ends, while
        // cleanup() runs only after that. The editor opened on it has to be emptied and deleted
        // here.
        for (Dataset *d : {b->QTekD, b->QPrim}) d->cancelUpdates();
        b->QTekM->cancel();
        delete b;
    }

    // --- decision and notice ---

    void decision()
    {
        ScriptedUiScope ui;
        auto *f = openEditor(100);
        f->btnDegistirClick();
        // The deciding user is stored as a number, and "P07" is not one. The decision is refused
        // as a whole: the state stays 1, no user is entered, and the message quotes the code.
        CurrentUser.per_kod = u"P07"_s;
        f->btnReddetClick();
        QCOMPARE(f->QTekM->value(u"TEK_STATU"_s).toInt(), 1);
        QVERIFY(f->QTekM->value(u"TEK_STATU_USER"_s).isNull());
        QVERIFY(ui->shownContaining(u"P07"_s));
        CurrentUser.per_kod = QString();   // empty gives 0
        f->btnReddetClick();
        // State 9 is the rejection. It hides the approval button at once, although nothing has
        // been saved yet.
        QCOMPARE(f->QTekM->value(u"TEK_STATU"_s).toInt(), 9);
        QCOMPARE(f->QTekM->value(u"TEK_STATU_USER"_s).toInt(), 0);
        QVERIFY(!f->btnOnayla->isVisibleTo(f));
        // Cancelling drops the decision.
        ui->answer(Answer::Yes);
        f->btnIptalClick();
        QCOMPARE(one(u"SELECT TEK_STATU FROM SATISTEKM WHERE TEK_ID = 100"_s).toInt(), 1);
    }

    void noticeAddress()
    {
        ScriptedUiScope ui;
        // Each of these characters has a meaning in an address: "&" would start another parameter,
        // "#" would cut the rest off as a fragment, and "%50" would be decoded as the letter P.
        // The name arrives whole only if it is encoded.
        db.exec(u"UPDATE SATISTEKM SET TEK_MUS_AD1 = 'A&B #1 %50 Şirketi' WHERE TEK_ID = 100"_s);
        auto *f = openEditor(100);
        QTest::mouseClick(f->btnEMail, Qt::LeftButton);
        QCOMPARE(ui->openedUrls.size(), 1);
        const QUrl url(ui->openedUrls.first());
        QCOMPARE(url.scheme(), u"mailto"_s);
        QVERIFY(url.path().isEmpty());
        const QUrlQuery q(url);
        // Exactly two parameters, subject and body, show that the "&" in the name did not split
        // the body. The empty path above means that no recipient is filled in.
        QCOMPARE(q.queryItems().size(), 2);
        QCOMPARE(q.queryItemValue(u"subject"_s, QUrl::FullyDecoded), u"Filo Teklifiniz Değerlendirilmiştir"_s);
        QCOMPARE(q.queryItemValue(u"body"_s, QUrl::FullyDecoded),
                 u"   A&B #1 %50 Şirketi  Filo müşterisi için teklifiniz değerlendirilmiştir.\r Sistemden Filo teklifinizi kontrol edebilirsiniz! "_s);
    }

    // --- printing ---

    void printouts()
    {
        QTemporaryDir dir;
        // The offer: 3 vehicles at 1 020 000 and 1 at 1 400 000 (per-vehicle values as stored).
        db.execScript(u"UPDATE SATISTEKD SET BIRIM_FYT = MODEL_FYT + EKIPMAN_FYT, TOPLAM_TUT = MODEL_FYT + EKIPMAN_FYT,"
                      " TOPLAM_ARA = MODEL_FYT + EKIPMAN_FYT - KATKI_TUTAR, MAL_BEDELI = 1200000, KDV_TUTAR = 200000;"
                      "UPDATE SATISTEKM SET TEK_EK = '{\\rtf1\\ansi \\b Ge\\u231\\''e7erlilik:\\b0  <TEK_GECER_TRH> / <TEK_GECER_TRH>\\par}',"
                      " TEK_KONU = '{\\rtf1\\ansi Ara\\u231\\''e7 \\u246\\''f6nerimiz \\u351\\''feudur\\par}', TEK_KOMISYON = 1 WHERE TEK_ID = 100;"_s);
        // A long equipment text prints whole, wrapped: no value is cut ("…") on any printout.
        const QString equipment = u"Deri döşeme, çift bölgeli klima, geri görüş kamerası, şerit takip sistemi, adaptif hız sabitleyici, "
                                  "kablosuz şarj ünitesi, panoramik cam tavan, elektrikli bagaj kapağı, ısıtmalı ön koltuklar, çeki demiri"_s;
        // Passed as a parameter and not written into the statement, so the text needs no quoting.
        db.exec(u"UPDATE SATISTEKD SET EKIPMAN = :E WHERE TEK_NO = 100 AND SIRA_NO = 1"_s, {{u"E"_s, equipment}});
        const QString valid = one(u"SELECT to_char(TEK_GECER_TRH, 'DD.MM.YYYY') FROM SATISTEKM WHERE TEK_ID = 100"_s).toString();
        const QString offer = PdfText(FleetOfferPrint(100), dir.filePath(u"teklif.pdf"_s));
        // Wrapping breaks the text over several lines; simplified() turns the breaks into single
        // blanks so that the whole text can be searched for in one piece.
        QVERIFY2(offer.simplified().contains(equipment), qPrintable(offer));
        QVERIFY2(!offer.contains(u"…"_s), qPrintable(offer));
        // Unit price and line amount of the first row: 1000000 + 20000 = 1020000, times 3 vehicles
        // = 3060000. With the single vehicle of row 2 the document total below is 4460000.
        QVERIFY2(offer.contains(money(1020000)) && offer.contains(money(3060000)), qPrintable(offer));
        QVERIFY(offer.contains(money(3060000 + 1400000)));
        // The placeholder occurs twice in the text, and both places must carry the date. The bold
        // markup around it is left out of the printed words.
        QVERIFY(offer.contains(u"Geçerlilik: %1 / %1"_s.arg(valid)));
        // The RTF writes each Turkish letter as a Unicode code followed by a substitute byte for
        // old readers. The substitute has to be skipped, otherwise letters would appear doubled.
        QVERIFY2(offer.contains(u"Araç önerimiz şudur"_s), qPrintable(offer));
        // The name is found through the dealer and the creating user '001' of document 100, for
        // which init() made sure a matching ISCIUSTA row exists.
        QVERIFY(offer.contains(u"Ayşe Yılmaz/"_s));
        QVERIFY(!offer.contains(u"<TEK_GECER_TRH>"_s));
        if (ScreenshotsWanted()) WritePdf(FleetOfferPrint(100), qEnvironmentVariable("VELMORA_SCREENSHOT_DIR") + u"/fleet_offer_letter.pdf"_s);

        db.exec(u"UPDATE SATISTEKM SET TEK_TIP = 2, TEK_KOMISYON = 0 WHERE TEK_ID = 100"_s);
        const QString order = PdfText(FleetOfferPrint(100), dir.filePath(u"siparis.pdf"_s));
        // The order prints the value of the goods where the offer prints prices: 3 × 1200000 =
        // 3600000, and 4800000 with the one vehicle of row 2.
        QVERIFY2(order.contains(u"SİPARİŞ FORMU"_s) && order.contains(money(3600000)), qPrintable(order));
        QVERIFY(order.contains(money(3600000 + 1200000)));
        // Comes from the stored marks '10010': the two positions holding a 1 give the two names,
        // joined by a comma.
        QVERIFY(order.contains(u"Teminat Mektubu,Rehin"_s));
        QVERIFY2(order.simplified().contains(u"CITY15"_s) && !order.contains(u"…"_s), qPrintable(order));
        QVERIFY2(order.simplified().contains(u"Opsiyonel Parçalar: "_s + equipment), qPrintable(order));
        if (ScreenshotsWanted()) WritePdf(FleetOfferPrint(100), qEnvironmentVariable("VELMORA_SCREENSHOT_DIR") + u"/fleet_offer_order.pdf"_s);

        db.exec(u"UPDATE SATISTEKM SET TEK_TIP = 3, TEK_CAPRAZKUR = 0.5, TEK_DOVIZ = 'EUR' WHERE TEK_ID = 100"_s);
        const QString pro = PdfText(FleetOfferPrint(100), dir.filePath(u"proforma.pdf"_s));
        // The proforma uses the subtotal after the contribution and multiplies it by the cross
        // rate of 0.5: 0.5 × 1019750 = 509875 and 0.5 × 1399700 = 699850. Three of the first and
        // one of the second make 2229475, printed with the currency behind it.
        const double unit = 0.5 * (1020000 - 250), cargo = 0.5 * (1400000 - 300);
        QVERIFY2(pro.contains(u"PROFORMA FATURA"_s) && pro.contains(money(unit)) && pro.contains(money(3 * unit)), qPrintable(pro));
        QVERIFY(pro.contains(money(3 * unit + cargo) + u" EUR"_s));
        QVERIFY(pro.contains(u"%1 tarihine kadar geçerlidir."_s.arg(valid)));   // "fi" prints as a ligature
        QVERIFY2(!pro.contains(u"…"_s), qPrintable(pro));
        if (ScreenshotsWanted()) WritePdf(FleetOfferPrint(100), qEnvironmentVariable("VELMORA_SCREENSHOT_DIR") + u"/fleet_offer_proforma.pdf"_s);

        // A type without a printout of its own gives an empty report instead of falling back on
        // one of the three forms.
        db.exec(u"UPDATE SATISTEKM SET TEK_TIP = 4 WHERE TEK_ID = 100"_s);
        QVERIFY(FleetOfferPrint(100).bands.isEmpty());
    }

    // The printouts read back: a leasing document without a chosen firm names none, and a
    // proforma without a validity date prints no gap where the date goes.
    void printedValuesWhole()
    {
        QTemporaryDir dir;
        // Payment 2 prints as leasing, but firm 0 means that none was chosen. The line for the
        // firm has to be missing altogether, not printed with an empty value.
        db.exec(u"UPDATE SATISTEKM SET TEK_TIP = 2, TEK_ODEMETIP = 2, TEK_LEASING_ID = 0 WHERE TEK_ID = 100"_s);
        const QString order = PdfText(FleetOfferPrint(100), dir.filePath(u"leasing.pdf"_s));
        QVERIFY2(order.contains(u"Leasing"_s) && !order.contains(u"Leasing Firması"_s), qPrintable(order));
        db.exec(u"UPDATE SATISTEKM SET TEK_TIP = 3, TEK_GECER_TRH = NULL WHERE TEK_ID = 100"_s);
        const QString pro = PdfText(FleetOfferPrint(100), dir.filePath(u"proforma.pdf"_s));
        QVERIFY2(pro.contains(u" - tarihine kadar geçerlidir."_s), qPrintable(pro));   // "fi" prints as a ligature
    }

    // An offer of many lines over several pages: every price header the letter prints stands
    // over its prices, on whichever page it falls; none is left over features or text alone.
    void offerPagesCarryNoEmptyHeader()
    {
        // Rows 3 to 14 join the two from init(), which makes 14 vehicles, enough for at least two
        // pages. The model data filled in below gives the vehicles feature lines, so that a page
        // break can fall between a header, its prices and the features.
        db.execScript(u"INSERT INTO SATISTEKD (TEK_NO, SIRA_NO, ARAC_TIP, MODEL_KOD, MODEL_FYT, EKIPMAN_FYT, BIRIM_FYT, MIKTAR)"
                      " SELECT 100, n, 1, 'CITY15', 1000000, 0, 1000000, 1 FROM generate_series(3, 14) n;"
                      "UPDATE MODEL SET MOTOR_HACIM = '1498', MOTOR_GUC = '110', VITES = '6', YAKIT_TIPI = 'Benzin', OTURMA_YERI = '5'"
                      " WHERE ARC_MODEL_KODU = 'CITY15';"_s);
        QTemporaryDir dir;
        const QString text = PdfText(FleetOfferPrint(100), dir.filePath(u"teklif.pdf"_s));
        // The extracted text separates pages by form feeds. Searching each page on its own is what
        // makes the check strict: prices at the top of the next page do not count for a header at
        // the bottom of this one.
        const QStringList pages = text.split(u'\f', Qt::SkipEmptyParts);
        QVERIFY2(pages.size() >= 2, qPrintable(text));
        // A digit, a comma and two digits, as amounts end in Turkish notation. Plain numbers among
        // the features, such as 1498, do not match.
        const QRegularExpression amount(u"\\d,\\d\\d"_s);
        int headers = 0;
        for (const QString &page : pages) {
            const QStringList lines = page.split(u'\n', Qt::SkipEmptyParts);
            for (int i = 0; i < lines.size(); ++i) {
                if (!lines[i].contains(u"Makina Toplam Fiyatı"_s)) continue;
                ++headers;
                // The captions may wrap over a line or two before the prices.
                bool prices = false;
                // Looks at the three lines below the header at most, and stops at the end of the
                // page or at the first amount found.
                for (int j = i + 1; j < qMin(int(lines.size()), i + 4) && !prices; ++j) prices = lines[j].contains(amount);
                QVERIFY2(prices, qPrintable(page));
            }
        }
        // At least one header for each of the 14 vehicles. Without this bound the loop would also
        // pass on a letter that printed no header at all.
        QVERIFY(headers >= 14);
    }

    // A dealer's payment way the header does not offer is named as stored ("Leasing"), and
    // is not among the ways the arrow keys reach.
    void dealerPaymentWayNamed()
    {
        ScriptedUiScope ui;
        db.exec(u"UPDATE SATISTEKM SET TEK_ODEMETIP = 2 WHERE TEK_ID = 100"_s);
        auto *f = openEditor(100);
        Robot r(f);
        // The box shows the caption of the stored payment 2 although its list has no such entry;
        // an empty box would make the document look as if no payment had been agreed.
        QCOMPARE(r.shown(u"edTEK_ODEMETIP"_s), u"Leasing"_s);
        r.click(u"btnDegistir"_s);
        auto *c = r.find<QComboBox>(u"edTEK_ODEMETIP"_s);
        QStringList reached;
        r.clickInto(c);
        r.key(Qt::Key_Home);
        reached << c->currentText();
        // Eight steps are more than the list needs, so the end is certainly reached. At the last
        // entry the key changes nothing, and texts seen before are not added again.
        for (int i = 0; i < 8; ++i) {
            r.key(Qt::Key_Down);
            if (!reached.contains(c->currentText())) reached << c->currentText();
        }
        QCOMPARE(reached, (QStringList{u"Peşin"_s, u"28"_s, u"45"_s, u"30-60"_s, u"Diğer"_s}));
    }

    // "Değiştir", "Müşterinin Diğer Teklifleri" and "Teklif Raporu" of the list shown as a
    // modal list: what they open is in front of it and takes clicks at once; a query window
    // left open from outside the list is taken over, not left behind it. "Ek İsk.Talep" is a
    // tick in both grids.
    void windowsOverTheModalList()
    {
        ScriptedUiScope ui;
        // Only document 100 gets the tick. The fresh state date and state 3 bring the documents
        // into the query opened without a customer, which asks for approved ones of the last 30
        // days.
        db.exec(u"UPDATE SATISTEKM SET TEK_EXTRA_ISK = CASE TEK_ID WHEN 100 THEN 1 ELSE 0 END, TEK_STATU_DATE = now(), TEK_STATU = 3"_s);
        ShowSalesOfferQuery(QString(), QString());   // opened from elsewhere first
        QPointer<TFormSatTekSor> earlier = ShownWindow<TFormSatTekSor>();
        QVERIFY(earlier);
        QStringList inFront;
        QList<int> listTicks, queryTicks;
        // The cell of document 100 is drawn as a tick over the stored 1 (the tick's value),
        // with no text of its own.
        const auto ticks = [](GridView *g, Dataset *d, const QString &key) {
            // The first number tells whether the column is set up as a check box; after it comes
            // one number for each displayed row of document 100, 1 if its value equals the one
            // that draws a tick. A column without that setup yields only a 0.
            QList<int> out;
            const GridCellSpec *tick = GridCells::of(g).spec(u"TEK_EXTRA_ISK"_s);
            out << int(tick && tick->kind == GridCellSpec::CheckBox);
            QAbstractItemModel *m = g->gridModel();
            const int col = g->columnIndex(u"TEK_EXTRA_ISK"_s);
            for (int row = 0; row < m->rowCount(); ++row) {
                // The rows of the view need not match those of the dataset, so the dataset row is
                // looked up through the model. A negative one has no record behind it and is
                // skipped.
                const int source = m->index(row, 0).data(GridModel::SourceRowRole).toInt();
                if (source >= 0 && d->rowValue(source, key).toInt() == 100 && tick)
                    out << int(m->index(row, col).data(FieldRole::Value) == tick->checkedValue);
            }
            return out;
        };
        ui->onDialog(u"FormSatisTeklifBr"_s, [&](QDialog *d) {
            // The list has to be really modal here, because a modal dialog blocks clicks on other
            // windows. That is the very condition under which the opened windows must still be
            // usable.
            ShowModal(d);
            auto *l = static_cast<TFormSatisTeklifBr *>(d);
            listTicks = ticks(l->dbgridbr, l->TableBr, u"TEK_ID"_s);
            l->TableBr->locate(u"TEK_ID"_s, 100);
            bool front = false;
            if (auto *e = OpenOverModalList<TFormSatisTeklif>(d, u"btnEdit"_s, front)) {
                if (front) inFront << u"editor"_s;
                // The editor is closed before the next button is tried, so that the window found
                // in front afterwards is the query and not this one.
                Robot(e).click(u"btnKapat"_s);
            }
            for (const QString &button : {u"btnDigerTeklif"_s, u"btnTeklifRapor"_s}) {
                TFormSatTekSor *q = OpenOverModalList<TFormSatTekSor>(d, button, front);
                if (!q) continue;
                if (front) inFront << button;
                if (queryTicks.isEmpty()) queryTicks = ticks(q->gridSor, q->QSor, u"TEK_ID"_s);
            }
            return int(QDialog::Rejected);
        });
        ShowSalesOffers(0);
        QCOMPARE(inFront, (QStringList{u"editor"_s, u"btnDigerTeklif"_s, u"btnTeklifRapor"_s}));
        // A check box column, then the single row of document 100 with its tick. The query lists
        // vehicle rows, so there the document appears twice and gives three numbers.
        QCOMPARE(listTicks, (QList<int>{1, 1}));
        QCOMPARE(queryTicks, (QList<int>{1, 1, 1}));   // both lines of the document
    }

    // An impossible date is refused with a Turkish message naming its box, whether typed over
    // a date (which stays, rather than becoming 28.02) or into an empty box (which stays
    // empty, rather than dropping it without a word); a possible one typed over a date is taken.
    void impossibleDateRefused_data()
    {
        QTest::addColumn<QString>("window");   // "editor": document 100; "query": by tax number
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");    // empty: the date the box held
        QTest::newRow("over the validity date") << u"editor"_s << u"edTEK_GECER_TRH"_s << u"31022026"_s
                                                << u"'31.02.2026' geçerli bir tarih değil (Geçerlilik Tarihi)."_s << QString();
        QTest::newRow("dotted, over the validity date") << u"editor"_s << u"edTEK_GECER_TRH"_s << u"30.2.2027"_s
                                                        << u"'30.2.2027' geçerli bir tarih değil (Geçerlilik Tarihi)."_s << QString();
        QTest::newRow("possible date over the validity date") << u"editor"_s << u"edTEK_GECER_TRH"_s << u"28022027"_s << QString()
                                                              << u"28.02.2027"_s;
        QTest::newRow("empty state date of the query") << u"query"_s << u"edBasTarih"_s << u"31042026"_s
                                                       << u"'31.04.2026' geçerli bir tarih değil (Durum Tarihi)."_s << QString();
    }
    void impossibleDateRefused()
    {
        QFETCH(QString, window);
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, shown);
        ScriptedUiScope ui;
        QWidget *w = nullptr;
        if (window == u"editor"_s) {
            w = openEditor(100);
        } else {
            ShowSalesOfferQuery(u"3456789012"_s, u"ÇAĞDAŞ"_s);
            w = ShownWindow<TFormSatTekSor>();
        }
        QVERIFY(w);
        Robot r(w);
        // Read before the edit begins, because this is the text the box must return to when the
        // typed date is refused. For the query's date box it is empty.
        const QString before = r.shown(box);
        if (window == u"editor"_s) r.click(u"btnDegistir"_s);
        r.enter(box, typed);
        // The case with the possible date expects an empty text, so this also proves that a valid
        // date is taken without a message.
        QCOMPARE(ui->lastText(), message);
        QCOMPARE(r.shown(box), shown.isEmpty() ? before : shown);
        if (window == u"editor"_s) {
            // The save after a refused date must go through with the earlier date, so the
            // impossible one has left no trace in the edit either.
            r.click(u"btnSakla"_s);
            const QString stored = Robot::stored(u"SELECT to_char(TEK_GECER_TRH, 'DD.MM.YYYY') FROM SATISTEKM WHERE TEK_ID = 100"_s).toString();
            QCOMPARE(stored, shown.isEmpty() ? before : shown);
        }
    }

    // --- the query ---

    void queryNames_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<int>>("documents");
        // Document 102 also has ÇAĞDAŞ in its name but does not appear, because the query lists
        // vehicle rows and it has none.
        QTest::newRow("lower, unaccented") << u"cagdas"_s << QList<int>{100};
        QTest::newRow("turkish lower case") << u"çağdaş"_s << QList<int>{100};
        QTest::newRow("dotless i typed as i") << u"isik"_s << QList<int>{101};
        QTest::newRow("dotless i") << u"ışık"_s << QList<int>{101};
        QTest::newRow("capital dotted İ") << u"IŞIK"_s << QList<int>{101};
        // Taken as a pattern, "%" would match all names. Taken as a character it matches none
        // here, since no customer name contains it.
        QTest::newRow("wildcards match themselves") << u"%"_s << QList<int>{};
    }
    void queryNames()
    {
        QFETCH(QString, typed);
        QFETCH(QList<int>, documents);
        ScriptedUiScope ui;
        // Opened without a tax number the query also asks for approved documents of the last 30 days.
        db.exec(u"UPDATE SATISTEKM SET TEK_STATU_DATE = now(), TEK_STATU = 3"_s);
        ShowSalesOfferQuery(QString(), typed);
        TFormSatTekSor *q = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (!q) q = qobject_cast<TFormSatTekSor *>(w);
        QVERIFY(q);
        QList<int> got;
        for (int r = 0; r < q->QSor->recordCount(); ++r) {
            const int id = q->QSor->rowValue(r, u"TEK_ID"_s).toInt();
            // The query returns one row per vehicle line, so document 100 comes twice; each id is
            // kept once, in the order of first appearance.
            if (!got.contains(id)) got << id;
        }
        QCOMPARE(got, documents);
    }

    // From the editor: the customer's lines by tax number or first word; rows multiplied;
    // a document without rows is absent.
    void queryFromEditor()
    {
        ScriptedUiScope ui;
        // The new name gives document 101 the same first word as the customer of document 100,
        // while its tax number stays different, so only the name can find it. Its state date of 90
        // days ago shows that the 30-day limit does not apply to a search for a customer.
        db.exec(u"UPDATE SATISTEKM SET TEK_STATU_DATE = now() - interval '90 days', TEK_MUS_AD1 = 'ÇAĞDAŞ TİCARET' WHERE TEK_ID = 101"_s);
        auto *f = openEditor(100);
        QTest::mouseClick(f->btnDigerTeklif, Qt::LeftButton);
        TFormSatTekSor *q = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (!q) q = qobject_cast<TFormSatTekSor *>(w);
        QVERIFY(q);
        QCOMPARE(q->edMusteri->text(), u"ÇAĞDAŞ"_s);
        QSet<int> ids;
        for (int r = 0; r < q->QSor->recordCount(); ++r) ids << q->QSor->rowValue(r, u"TEK_ID"_s).toInt();
        QCOMPARE(ids, (QSet<int>{100, 101}));   // 102 has no rows
        QVERIFY(q->QSor->locate(u"TEK_ID;SIRA_NO"_s, QVariantList{101, 1}));
        // The contributions are stored per vehicle: (10 + 20) × 2 vehicles = 60.
        QCOMPARE(q->QSor->value(u"KATKI_TOPLAM"_s).toDouble(), 2 * (10.0 + 20.0));
        QCOMPARE(q->QSor->value(u"GECERLI"_s).toInt(), 1);
        SaveScreenshot(q, u"fleet_offer_query.png"_s);
        // "Teklif Raporu": the approved documents whose state changed in the last 30 days.
        delete q;
        // The earlier query window was deleted first, so the search below cannot pick it up by
        // mistake and must find the one opened here.
        ShowSalesOfferQuery(QString(), QString());
        q = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (!q) q = qobject_cast<TFormSatTekSor *>(w);
        QVERIFY(q);
        ids.clear();
        for (int r = 0; r < q->QSor->recordCount(); ++r) ids << q->QSor->rowValue(r, u"TEK_ID"_s).toInt();
        QCOMPARE(ids, QSet<int>());   // 101 is approved but changed 90 days ago; 100 is open
    }

    void listOpenDocuments()
    {
        ScriptedUiScope ui;
        // State 9 counts as closed, so of the three documents two remain in the list of open ones.
        db.exec(u"UPDATE SATISTEKM SET TEK_STATU = 9 WHERE TEK_ID = 102"_s);
        ui->onDialog(u"FormSatisTeklifBr"_s, [&](QDialog *d) {
            auto *l = static_cast<TFormSatisTeklifBr *>(d);
            const int open = l->TableBr->recordCount();
            // Clearing the box must reload the list at once; the count is read straight
            // afterwards.
            l->chkAcik->setChecked(false);
            const int all = l->TableBr->recordCount();
            // The handler has to return an int, so the QVERIFY and QCOMPARE macros, which return
            // without a value, cannot be used in it. A mismatch rejects the dialog instead and
            // shows up below as a result other than 101.
            if (open != 2 || all != 3 || !l->TableBr->locate(u"TEK_ID"_s, 101)) return int(QDialog::Rejected);
            // Enter in the grid chooses the current row, and the id of that document becomes the
            // return value of ShowSalesOffers().
            QTest::keyClick(l->dbgridbr->treeView(), Qt::Key_Return);
            return int(QDialog::Accepted);
        });
        QCOMPARE(ShowSalesOffers(0), 101);
    }
};

// The class with Q_OBJECT is defined in a source file and not in a header, so its generated moc
// code has to be included at the end, after the class is complete.
VELMORA_TEST_MAIN(TstFleetOffers)
#include "tst_fleet_offers.moc"
