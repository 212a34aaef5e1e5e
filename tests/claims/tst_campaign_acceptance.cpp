// Acceptance of service-campaign statement lines as case tables: the bus purchase check with
// its running issue count and tolerances, the discount conditions of the listing and of the
// transfer, the three listing kinds, the transfer's checks and its lines (nothing twice), the
// minimum of a new statement and the control recomputation.
#include "claims/campaign_acceptance.h"

#include "tests/support/test_main.h"

#include <QCoreApplication>
#include <QTest>

// Checks the campaign rules on rows built in memory. part() makes a standard row, with() alters a
// copy of it, and results() turns an accepted listing into short strings the tables can compare.
// AcceptCampaignListing writes rate, quantity and running count into the rows, and
// CampaignTransferLines then builds its lines from those results, so a transfer test has to accept
// before it transfers. The qualification, message, amount and control tests call their function
// directly on fresh values. The declaration here lets the listing kind travel as a column of the
// data tables.
Q_DECLARE_METATYPE(CampaignListingKind)

namespace {

// A part row of campaign group "S" at 10 % support and 20 % customer discount, invoiced with
// 20 % discount, for part TSTKP1 with purchases `p` and earlier issues `r`.
CampaignListingRow part(double q, double p = 5, double r = 3)
{
    CampaignListingRow row;
    row.SERVIS_KOD = QStringLiteral("TSTK000002");
    // The order number follows the quantity: part(1) gives IE1 and part(2.04) gives IE2.04. Two
    // rows of equal quantity therefore share order, type and line number, which matters where
    // lines are matched by key.
    row.ISEMRI_NO = QStringLiteral("IE") + QString::number(q);
    row.PARCA_ISCILIK = QStringLiteral("P");
    row.SIRANO = 1;
    row.STOK_KOD_NO = QStringLiteral("TSTKP1");
    row.MIKTAR = q;
    row.BIRIM_FIYAT = 120;
    row.SATIS_NO = QStringLiteral("5001");
    row.ISK_ORAN = 20;
    row.IE_ISK = 20;
    row.ISK_MUS = 20;
    row.MER_FAT = 10;
    row.ALT_TIP = QStringLiteral("S");
    row.PAY = QStringLiteral("P");
    row.ALIS_ADET = p;
    row.SERVIS_ADET = r;
    // AcceptCampaignListing overwrites SERVIS_ADET with the running count, so the starting count
    // is also kept here.
    row.issuesBefore = r;
    return row;
}

CampaignListingRow with(CampaignListingRow row, const std::function<void(CampaignListingRow &)> &change)
{
    change(row);
    return row;
}

// Results as "rate/quantity" per row, "-" for a row left unaccepted; labour rows "rate".
QStringList results(const QVector<CampaignListingRow> &rows)
{
    QStringList out;
    for (const CampaignListingRow &r : rows) {
        // The acceptance flag is tested before the row type, so a refused labour row also shows as
        // a dash. An accepted part at rate 10 for 2.04 pieces gives 10/2.04, an accepted labour
        // row at 15 just 15.
        if (!r.accepted) out << QStringLiteral("-");
        else if (r.isPart()) out << QString::number(r.MER_KBL) + u'/' + QString::number(r.MER_KBL_ADET);
        else out << QString::number(r.MER_KBL);
    }
    return out;
}

}   // namespace

// Qt Test runs the private slots one by one and calls a slot once per row of the slot with the
// same name plus _data. A new test needs no registration beyond its declaration here.
class TstCampaignAcceptance : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void acceptance_data()
    {
        QTest::addColumn<CampaignListingKind>("kind");
        QTest::addColumn<bool>("bus");
        QTest::addColumn<QVector<CampaignListingRow>>("rows");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QList<double>>("issuedAfter");   // SERVIS_ADET after each row (bus parts)

        const auto WO = CampaignListingKind::WorkOrder;
        // Row by row: 5 - 3 leaves 2, so the first row gets its 1 and the count becomes 4; the
        // second asks for 3 but finds 1 left and brings the count to 5; the third finds nothing.
        QTest::newRow("purchases 5, issues 3: rows 1, 3, 1 -> full, 1 of 3, nothing")
            << WO << true << QVector<CampaignListingRow>{part(1), part(3), part(1)}
            << QStringList{"10/1", "10/1", "-"} << QList<double>{4, 5, 5};
        QTest::newRow("a purchase of 0 accepts nothing")
            << WO << true << QVector<CampaignListingRow>{part(2, 0, 0), part(1, 0, 0)} << QStringList{"-", "-"}
            << QList<double>{0, 0};
        QTest::newRow("labour row of a bus statement at the campaign rate")
            << WO << true
            << QVector<CampaignListingRow>{with(part(2, 0, 0), [](auto &r) {
                   r.PARCA_ISCILIK = QStringLiteral("I");
                   r.MER_FAT = 15;
               })}
            << QStringList{"15"} << QList<double>{};
        // With bus false, neither the 0 purchases nor the missing invoice discount of the second
        // row stands in the way.
        QTest::newRow("automotive part rows at the campaign rate whatever the purchases")
            << WO << false << QVector<CampaignListingRow>{part(2, 0, 0), with(part(1, 0, 0), [](auto &r) { r.ISK_ORAN = 0; })}
            << QStringList{"10/2", "10/1"} << QList<double>{};
        QTest::newRow("group H part of a bus statement at the campaign rate")
            << WO << true << QVector<CampaignListingRow>{with(part(4, 0, 0), [](auto &r) { r.ALT_TIP = QStringLiteral("H"); })}
            << QStringList{"10/4"} << QList<double>{};
        // Purchases and issues are 0, yet 4 are accepted and the count rises to 4. With the
        // invoice number empty, the work-order discount of 25 meets the campaign's 25.
        QTest::newRow("group K oil without invoice or purchases: full, by the line discount")
            << WO << true
            << QVector<CampaignListingRow>{with(part(4, 0, 0), [](auto &r) {
                   r.ALT_TIP = QStringLiteral("K");
                   r.PAY = QStringLiteral("Y");
                   r.SATIS_NO.clear();
                   r.ISK_ORAN = 0;
                   r.ISK_MUS = 25;
                   r.IE_ISK = 25;
                   r.MER_FAT = 12;
               })}
            << QStringList{"12/4"} << QList<double>{4};
        // PAY stays at P from part(), so the purchase limit holds: 5 - 3 leaves 2 and the first
        // row takes both, by its work-order discount of 20.
        QTest::newRow("group K non-oil part without invoice still needs purchases")
            << WO << true
            << QVector<CampaignListingRow>{with(part(2, 5, 3), [](auto &r) {
                                               r.ALT_TIP = QStringLiteral("K");
                                               r.SATIS_NO.clear();
                                               r.ISK_ORAN = 0;
                                           }),
                                           with(part(1, 5, 3), [](auto &r) {
                                               r.ALT_TIP = QStringLiteral("K");
                                               r.SATIS_NO.clear();
                                               r.ISK_ORAN = 0;
                                               r.IE_ISK = 10;   // below the campaign's 20 %
                                           })}
            << QStringList{"10/2", "-"} << QList<double>{5, 5};
        // The campaign asks for 20: 19.85 + 0.1 = 19.95 falls short, 19.95 + 0.1 = 20.05 does not.
        // The refused row leaves the count at 3.
        QTest::newRow("invoice discount below the campaign's: nothing; 0.1 tolerance: accepted")
            << WO << true
            << QVector<CampaignListingRow>{with(part(1), [](auto &r) { r.ISK_ORAN = 19.85; }),
                                           with(part(1), [](auto &r) { r.ISK_ORAN = 19.95; })}
            << QStringList{"-", "10/1"} << QList<double>{3, 4};
        // IE_ISK is still the 20 from part(), so the listing does not ask for a 100 % work-order
        // discount here; the transfer does.
        QTest::newRow("100 % customer discount without invoice discount qualifies")
            << WO << true << QVector<CampaignListingRow>{with(part(1), [](auto &r) {
                   r.ISK_MUS = 100;
                   r.ISK_ORAN = 0;
               })}
            << QStringList{"10/1"} << QList<double>{4};
        // The quantity may pass the remaining 2 by up to 0.05, so 2.04 is taken whole and the
        // count goes to 3 + 2.04 = 5.04. That is already past the 5 purchases, and the next row
        // gets nothing.
        QTest::newRow("0.05 purchase tolerance: 2.04 on 5 - 3 in full; 0.04 left gives nothing")
            << WO << true << QVector<CampaignListingRow>{part(2.04), part(1)} << QStringList{"10/2.04", "-"}
            << QList<double>{5.04, 5.04};
        QTest::newRow("support below half a percent counts as none")
            << WO << true << QVector<CampaignListingRow>{with(part(1), [](auto &r) { r.MER_FAT = 0.4; })}
            << QStringList{"-"} << QList<double>{3};
        // The third row returns to the first code and finds its count at 2 of 2, untouched by the
        // TSTKP9 row between them, which got 1 of its 2.
        QTest::newRow("each part code has its own purchases and count")
            << WO << true
            << QVector<CampaignListingRow>{part(2, 2, 0), with(part(2, 1, 0), [](auto &r) { r.STOK_KOD_NO = QStringLiteral("TSTKP9"); }),
                                           part(1, 2, 0)}
            << QStringList{"10/2", "10/1", "-"} << QList<double>{2, 1, 2};
        // The first sale has an invoice discount of 0 and is still accepted, cut from 3 to the 2
        // purchased; the second finds none left.
        QTest::newRow("counter sales: purchases 2, sales 3 and 1, no discount condition")
            << CampaignListingKind::CounterSale << true
            << QVector<CampaignListingRow>{with(part(3, 2, 0), [](auto &r) { r.ISK_ORAN = 0; }), part(1, 2, 0)}
            << QStringList{"10/2", "-"} << QList<double>{2, 2};
        QTest::newRow("counter sales: no oil rule for group K")
            << CampaignListingKind::CounterSale << true << QVector<CampaignListingRow>{with(part(1, 0, 0), [](auto &r) {
                   r.ALT_TIP = QStringLiteral("K");
                   r.PAY = QStringLiteral("Y");
               })}
            << QStringList{"-"} << QList<double>{0};
        // Purchases are 0 in the three rows, so the limit plays no part. An invoice discount of 40
        // against 40 passes and 30 against 40 fails; the third row fails because 0.5 is below 1.
        QTest::newRow("damage discount: support of 1 % or more and the invoice discount")
            << CampaignListingKind::DamageDiscount << true
            << QVector<CampaignListingRow>{with(part(1, 0, 0), [](auto &r) {
                                               r.ISK_MUS = 40;
                                               r.ISK_ORAN = 40;
                                               r.MER_FAT = 30;
                                           }),
                                           with(part(1, 0, 0), [](auto &r) {
                                               r.ISK_MUS = 40;
                                               r.ISK_ORAN = 30;
                                               r.MER_FAT = 30;
                                           }),
                                           with(part(1, 0, 0), [](auto &r) { r.MER_FAT = 0.5; })}
            << QStringList{"30/1", "-", "-"} << QList<double>{};
    }

    void acceptance()
    {
        QFETCH(CampaignListingKind, kind);
        QFETCH(bool, bus);
        QFETCH(QVector<CampaignListingRow>, rows);
        QFETCH(QStringList, expected);
        QFETCH(QList<double>, issuedAfter);
        // Works on the vector in place: the rates, quantities and counts compared below are read
        // back from the same rows.
        AcceptCampaignListing(rows, kind, bus);
        QCOMPARE(results(rows), expected);
        // Runs over the expected list, not the rows, so an empty list checks nothing. QCOMPARE on
        // doubles is approximate, which lets 3 + 2.04 match 5.04.
        for (int i = 0; i < issuedAfter.size(); ++i) QCOMPARE(rows[i].SERVIS_ADET, issuedAfter[i]);
        // Accepting the same listing again gives the same result.
        QVector<CampaignListingRow> again = rows;
        // The copy enters with the counts of the first pass. In the first case row one then holds
        // 4; a pass starting from it would leave nothing for the row of 3, so the count must
        // restart from its original value.
        AcceptCampaignListing(again, kind, bus);
        QCOMPARE(results(again), expected);
        for (int i = 0; i < issuedAfter.size(); ++i) QCOMPARE(again[i].SERVIS_ADET, issuedAfter[i]);
    }

    // The listing's and the transfer's discount conditions differ: the transfer knows no group
    // "K" rule, but accepts 100 % with a work-order discount above 99 and an invoice below 1.
    void transferQualification_data()
    {
        QTest::addColumn<CampaignListingKind>("kind");
        QTest::addColumn<double>("iskMus");
        QTest::addColumn<double>("iskOran");
        QTest::addColumn<double>("ieIsk");
        QTest::addColumn<double>("merFat");
        QTest::addColumn<bool>("qualifies");
        const auto WO = CampaignListingKind::WorkOrder;
        QTest::newRow("invoice covers the campaign discount") << WO << 20.0 << 20.0 << 0.0 << 10.0 << true;
        QTest::newRow("within 0.1") << WO << 20.0 << 19.9 << 0.0 << 10.0 << true;
        // The work order did give 20, but below 100 % that cannot replace the invoice discount.
        QTest::newRow("invoice discount too low") << WO << 20.0 << 19.85 << 20.0 << 10.0 << false;
        QTest::newRow("100 % on the work order, none invoiced") << WO << 100.0 << 0.5 << 100.0 << 10.0 << true;
        // 99 is not above 99, so the exception for 100 % campaigns does not apply and the invoice
        // discount of 0 decides.
        QTest::newRow("100 % but the work order gave 99") << WO << 100.0 << 0.0 << 99.0 << 10.0 << false;
        QTest::newRow("group K by line discount only: not transferred") << WO << 25.0 << 0.0 << 25.0 << 12.0 << false;
        QTest::newRow("no support") << WO << 20.0 << 20.0 << 0.0 << 0.0 << false;
        QTest::newRow("damage discount as work orders") << CampaignListingKind::DamageDiscount << 40.0 << 30.0 << 40.0 << 30.0 << false;
        // An invoice discount of 0 against 15 would fail a work order; for a counter sale the 8 %
        // support suffices.
        QTest::newRow("counter sale: support is enough") << CampaignListingKind::CounterSale << 15.0 << 0.0 << 0.0 << 8.0 << true;
        QTest::newRow("counter sale without support") << CampaignListingKind::CounterSale << 15.0 << 15.0 << 0.0 << 0.0 << false;
    }

    void transferQualification()
    {
        QFETCH(CampaignListingKind, kind);
        QFETCH(double, iskMus);
        QFETCH(double, iskOran);
        QFETCH(double, ieIsk);
        QFETCH(double, merFat);
        QFETCH(bool, qualifies);
        const CampaignListingRow row = with(part(1), [&](auto &r) {
            r.ISK_MUS = iskMus;
            r.ISK_ORAN = iskOran;
            r.IE_ISK = ieIsk;
            r.MER_FAT = merFat;
        });
        QCOMPARE(QualifiesForCampaignTransfer(row, kind), qualifies);
    }

    void transferChecks_data()
    {
        QTest::addColumn<CampaignListingKind>("kind");
        QTest::addColumn<QString>("rowDealer");
        QTest::addColumn<QString>("rowGroup");
        QTest::addColumn<QString>("statementKind");
        QTest::addColumn<QString>("message");
        const QString dealer = QStringLiteral("Sorguyu tekrar çalıştırınız!. Bayi kodu uyumsuz");
        const QString kinds = QStringLiteral("Sorguyu tekrar çalıştırınız!. Ekstre tipleri uyumsuz");
        const auto WO = CampaignListingKind::WorkOrder, CS = CampaignListingKind::CounterSale;
        // S and K differ but count as matching, because for work orders the question is whether
        // both sides are H or neither is.
        QTest::newRow("same dealer, both not H") << WO << "TSTK000002" << "S" << "K" << QString();
        QTest::newRow("both H") << WO << "TSTK000002" << "H" << "H" << QString();
        QTest::newRow("another dealer's listing") << WO << "TSTK000001" << "S" << "S" << dealer;
        QTest::newRow("row H, statement not") << WO << "TSTK000002" << "H" << "S" << kinds;
        QTest::newRow("statement H, row not") << WO << "TSTK000002" << "S" << "H" << kinds;
        // For counter sales B takes the place that H has for work orders.
        QTest::newRow("counter: both B") << CS << "TSTK000002" << "B" << "B" << QString();
        QTest::newRow("counter: row B, statement S") << CS << "TSTK000002" << "B" << "S" << kinds;
        QTest::newRow("counter: statement B, row S") << CS << "TSTK000002" << "S" << "B" << kinds;
    }

    void transferChecks()
    {
        QFETCH(CampaignListingKind, kind);
        QFETCH(QString, rowDealer);
        QFETCH(QString, rowGroup);
        QFETCH(QString, statementKind);
        QFETCH(QString, message);
        CampaignListingRow row = part(1);
        row.SERVIS_KOD = rowDealer;
        row.ALT_TIP = rowGroup;
        // An empty text means the transfer may go ahead; otherwise the wording is compared in
        // full.
        QCOMPARE(CheckCampaignTransfer(row, QStringLiteral("TSTK000002"), statementKind, kind), message);
    }

    void listingChecks_data()
    {
        QTest::addColumn<CampaignListingKind>("kind");
        QTest::addColumn<int>("org");
        QTest::addColumn<QString>("dealer");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<QList<int>>("campaigns");
        QTest::addColumn<QString>("message");
        const auto WO = CampaignListingKind::WorkOrder, CS = CampaignListingKind::CounterSale,
                   PAK = CampaignListingKind::DamageDiscount;
        const QDate s(2026, 3, 1), e(2026, 3, 31);
        const QList<int> one{9101};
        // The missing start is accepted: a work-order listing needs just the end of the period.
        QTest::newRow("work orders ready") << WO << 2 << "" << QDate() << e << one << QString();
        QTest::newRow("no campaign") << WO << 2 << "" << s << e << QList<int>{} << "Lütfen Aktarılacak Kampanyayı Seçiniz!";
        QTest::newRow("no organisation") << WO << 0 << "" << s << e << one << "Lütfen Organizasyon Seçiniz!";
        QTest::newRow("no period end") << WO << 2 << "" << s << QDate() << one << "Lütfen Bitiş Tarihini giriniz!";
        QTest::newRow("counter sales need both dates") << CS << 2 << "" << QDate() << e << one
                                                       << "Lütfen Başlangıç ve Bitiş Tarihini giriniz!";
        QTest::newRow("counter sales ready") << CS << 2 << "" << s << e << one << QString();
        // The empty campaign list is no obstacle for this kind; the dealer is asked for instead.
        QTest::newRow("damage discount needs a dealer") << PAK << 2 << "" << s << e << QList<int>{} << "Lütfen Bayi Seçiniz!";
        QTest::newRow("damage discount needs the end") << PAK << 2 << "TSTK000002" << s << QDate() << QList<int>{}
                                                       << "Lütfen Bitiş Tarihini giriniz!";
        QTest::newRow("damage discount ready") << PAK << 2 << "TSTK000002" << QDate() << e << QList<int>{} << QString();
    }

    void listingChecks()
    {
        QFETCH(CampaignListingKind, kind);
        QFETCH(int, org);
        QFETCH(QString, dealer);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QFETCH(QList<int>, campaigns);
        QFETCH(QString, message);
        // Each refused case lacks a single required item, so the message shows which check
        // answered.
        QCOMPARE(CheckCampaignListing(kind, org, dealer, start, end, campaigns), message);
    }

    void damageDiscountFormChecks()
    {
        const QString d = QStringLiteral("TSTK000002");
        // State 60 and no earlier statement would pass, so the differing dealer alone causes the
        // refusal. The next two calls change one value at a time in the same way.
        QCOMPARE(CheckDamageDiscountForm(QStringLiteral("TSTK000001"), 60, d, 0), QStringLiteral("Farklı bayi seçilemez !"));
        QCOMPARE(CheckDamageDiscountForm(d, 50, d, 0), QStringLiteral("PAK formu onaylanmamış !"));
        QCOMPARE(CheckDamageDiscountForm(d, 60, d, 312601001),
                 QStringLiteral("Bu iş emrine daha önce destek verilmiş !.( Ektre No:312601001)"));
        QCOMPARE(CheckDamageDiscountForm(d, 60, d, 0), QString());
    }

    // A second transfer of the same listing adds nothing; a row listed twice is added once; a
    // removed line still blocks its row; unaccepted rows come over without a rate.
    void transferAddsNothingTwice()
    {
        QVector<CampaignListingRow> rows{part(1), part(3), part(1), with(part(1), [](auto &r) { r.ISK_ORAN = 5; })};
        rows[2].ISEMRI_NO = QStringLiteral("IE9");
        rows.append(rows[0]);   // the same work-order line again
        // Accepts in row order: IE1 and IE3 use up the 2 remaining pieces, so IE9 is left without
        // a rate. The repeated IE1 comes last and gets nothing, but the transfer keeps the first
        // occurrence.
        AcceptCampaignListing(rows, CampaignListingKind::WorkOrder, true);

        QVector<CampaignStatementLine> first = CampaignTransferLines(rows, CampaignListingKind::WorkOrder, {});
        QCOMPARE(first.size(), 3);   // IE1, IE3, IE9; the 5 % row does not qualify
        QCOMPARE(first[0].MER_KBL_ADET, 1.0);
        QCOMPARE(first[1].MER_KBL_ADET, 1.0);
        // A refused row is still transferred if its discounts qualify, with a price of 0.
        QVERIFY(!first[2].accepted);
        QCOMPARE(first[2].MER_FYT, 0.0);
        QSet<QString> keys;
        for (const CampaignStatementLine &l : first) keys.insert(CampaignLineKey(l.ISEMRI, l.TIP, l.SIRANO));
        QVERIFY(CampaignTransferLines(rows, CampaignListingKind::WorkOrder, keys).isEmpty());

        // Replaces the set by one key, so IE3 is held back while IE1 and IE9 come over again.
        keys = {CampaignLineKey(QStringLiteral("IE3"), QStringLiteral("P"), 1)};   // a removed line
        QCOMPARE(CampaignTransferLines(rows, CampaignListingKind::WorkOrder, keys).size(), 2);
    }

    // Line values of a transfer: MER_FYT from the accepted rate; counter sales are priced at
    // the list price and keep the first accepted rate and quantity.
    void transferLineValues()
    {
        CampaignListingRow wo = part(2, 0, 0);
        wo.BIRIM_FIYAT = 250;
        wo.MER_FAT = 40;
        wo.ISK_MUS = 20;
        wo.SASE_NO = QStringLiteral("TSTKSASE000000001");
        QVector<CampaignListingRow> rows{wo};
        // The bus argument is false, so the 0 purchases of this row do not limit its 2 pieces.
        AcceptCampaignListing(rows, CampaignListingKind::WorkOrder, false);
        // value(0) gives a default line when the list is empty, so a failed transfer shows up in
        // the comparisons instead of an index error.
        const CampaignStatementLine l = CampaignTransferLines(rows, CampaignListingKind::WorkOrder, {}).value(0);
        QCOMPARE(l.MUS_FYT, 250.0);
        QCOMPARE(l.MER_KBL, 40.0);
        // The accepted share of the price: 250 * 40 / 100 = 100.
        QCOMPARE(l.MER_FYT, 100.0);
        QCOMPARE(l.MUS_ISK, 20.0);
        QCOMPARE(l.MER_ISK, 40.0);
        QCOMPARE(l.SASE_NO, wo.SASE_NO);
        QVERIFY(!l.counterSale);

        CampaignListingRow sale = part(3, 2, 0);
        sale.SATIS_NO = QStringLiteral("7001");
        sale.ISEMRI_NO.clear();
        sale.BIRIM_FIYAT = 35;
        sale.SAT_FYT = 40;
        sale.ALIS_FYT = 25;
        sale.MER_FAT = 8;
        rows = {sale};
        AcceptCampaignListing(rows, CampaignListingKind::CounterSale, true);
        const CampaignStatementLine c = CampaignTransferLines(rows, CampaignListingKind::CounterSale, {}).value(0);
        // Takes SAT_FYT, 40, and not the BIRIM_FIYAT of 35.
        QCOMPARE(c.MUS_FYT, 40.0);
        QCOMPARE(c.MER_KBL_ADET, 2.0);
        QCOMPARE(c.MER_KBL_BAK, 8.0);
        QCOMPARE(c.MER_KBL_ADET_BAK, 2.0);
        QCOMPARE(c.ALIS_FYT, 25.0);
        QCOMPARE(c.SATIS_ADET, 2.0);
        QCOMPARE(CampaignLineKey(rows[0], CampaignListingKind::CounterSale), CampaignLineKey(QStringLiteral("7001"), QStringLiteral("P"), 1));
    }

    void amountsAndMinimum()
    {
        // A part counts by its accepted quantity: 250 * 40 % * 2 = 200, not the 3 on the line.
        QCOMPARE(CampaignLineSupport(QStringLiteral("P"), 250, 40, 2, 3), 200.0);
        // Labour has no accepted quantity and counts by the line's own: 100 * 15 % * 1.5 = 22.5.
        QCOMPARE(CampaignLineSupport(QStringLiteral("I"), 100, 15, 0, 1.5), 22.5);
        QCOMPARE(CampaignLineCustomerAmount(120, 20, 3), 288.0);
        QVERIFY(ReachesCampaignStatementMinimum(50.00));
        double sum = 0;   // lines of 12.50, 12.50, 24.99 and 0.01 add up just below 50 in floating point
        // With rate 100 and quantity 1 the support equals the amount, so the sum carries just the
        // rounding of the additions.
        for (double amount : {12.5, 12.5, 24.99, 0.01}) sum += CampaignLineSupport(QStringLiteral("I"), amount, 100, 0, 1);
        QVERIFY(sum < 50);
        // The minimum must forgive that rounding, while 49.99, one hundredth short, still fails.
        QVERIFY(ReachesCampaignStatementMinimum(sum));
        QVERIFY(!ReachesCampaignStatementMinimum(49.99));
    }

    // Control of a saved bus statement: only lines that fit the purchases show the rate; no
    // partial quantity. Other statements show every line's support.
    void control()
    {
        // Purchases of 5 and issues of 3 leave room for 2 pieces in a bus statement.
        const auto line = [](double q, double merIsk = 10) {
            CampaignControlRow r;
            r.PI_KOD = QStringLiteral("TSTKP1");
            r.MIKTAR = q;
            r.MER_ISK = merIsk;
            r.ALIS_ADET = 5;
            r.SERVIS_ADET = 3;
            return r;
        };
        QVector<CampaignControlRow> rows{line(1), line(3), line(1), line(1, 0)};
        // The line of 1 brings the count to 4; 4 + 3 = 7 exceeds 5, so the line of 3 is refused
        // whole and takes nothing; the next line of 1 still fits and ends at 5. The listing would
        // have accepted 1 of the 3.
        ComputeCampaignControl(rows, true);
        QCOMPARE(rows[0].KABUL_ORAN, 10.0);
        QVERIFY(!rows[1].fits);
        QCOMPARE(rows[2].KABUL_ORAN, 10.0);
        QVERIFY(!rows[3].fits);
        QCOMPARE(rows[2].SERVIS_ADET, 5.0);
        QCOMPARE(rows[3].ALIS_ADET, 5.0);

        rows = {line(9), line(0, 0)};
        // Without the bus rule 9 pieces pass although 2 remain, and a line with no quantity and no
        // support also counts as fitting.
        ComputeCampaignControl(rows, false);
        QCOMPARE(rows[0].KABUL_ORAN, 10.0);
        QVERIFY(rows[1].fits);
    }
};

// qExec returns the number of failed tests, so the exit code is 0 when they pass. The moc include
// that follows is needed because the Q_OBJECT class is defined in this source file.
VELMORA_TEST_ENTRY_POINT
{
    QCoreApplication app(argc, argv);
    TstCampaignAcceptance tc;
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_campaign_acceptance.moc"
