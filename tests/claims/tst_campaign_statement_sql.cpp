// The server side of the service-campaign statements over a small fixture of two dealers'
// usages: the three listings (which rows, the entry-date window, the invoice link, the
// purchase figures and the acceptance on them), the dealer's issue count, the usage marks and
// totals of a save and the release of a delete, the pairs for bulk preparation, the control
// lines, and statement numbers drawn from two connections at once.
#include "claims/campaign_acceptance.h"
#include "tests/claims/campaign_usage_fixture.h"
#include "tests/support/test_main.h"
#include "tests/workshop/workshop_fixture.h"

#include <QThread>
#include <thread>

using namespace WorkshopFixture;

namespace {

const QString BUS = QStringLiteral("TSTK000002"), AUTO = QStringLiteral("TSTK000001");

QVariantMap params(std::initializer_list<std::pair<const char *, QVariant>> list)
{
    QVariantMap m;
    for (const auto &[k, v] : list) m.insert(QLatin1String(k), v);
    return m;
}

QVector<CampaignListingRow> listingRows(const PgResult &r)
{
    QVector<CampaignListingRow> rows;
    for (int i = 0; i < r.rowCount(); ++i) rows << ReadCampaignListingRow([&](const QString &f) { return r.value(i, f); });
    return rows;
}

// "work order/type/code" per row.
QStringList keys(const QVector<CampaignListingRow> &rows)
{
    QStringList out;
    for (const CampaignListingRow &r : rows)
        out << (r.ISEMRI_NO.isEmpty() ? r.SATIS_NO + u'#' + QString::number(r.SIRANO) : r.ISEMRI_NO) + u'/'
                   + r.PARCA_ISCILIK + u'/' + r.STOK_KOD_NO;
    return out;
}

const QDateTime START(QDate(2026, 3, 1), QTime(0, 0)), END(QDate(2026, 3, 31), QTime(0, 0));

}   // namespace

class TstCampaignStatementSql : public QObject {
    Q_OBJECT
    PgConnection app;

    QVector<CampaignListingRow> workOrders(const QString &dealer, double campaign, const QString &set, double exNo, int org)
    {
        return listingRows(app.exec(QStringLiteral("SELECT * FROM SP_GET_MKAMPEX_ISEMRI(:BAYI, :KAMPNO, CAST(:KAMPLAR AS integer[]), "
                                                   ":EX_NO, :ORGTIP, :TARIH1, :TARIH2, :EXTIP)"),
                                    params({{"BAYI", dealer}, {"KAMPNO", campaign}, {"KAMPLAR", set}, {"EX_NO", exNo},
                                            {"ORGTIP", org}, {"TARIH1", START}, {"TARIH2", END}, {"EXTIP", QStringLiteral("S")}})));
    }
    QVariant value(const QString &sql, const QVariantMap &p = {})
    {
        const PgResult r = app.exec(sql, p);
        return r.rowCount() ? r.value(0, 0) : QVariant();
    }
    // A statement of the bus dealer with lines "work order/type/line/campaign/price/rate/accepted quantity".
    void statement(double exNo, int status, const QStringList &lines)
    {
        app.exec(QStringLiteral("INSERT INTO MKAMPEXM (EX_NO, EX_BAYI, EX_ORGTIP, EX_TIP, EX_TARIH, EX_TARIH2, EX_STATU) "
                                "VALUES (:N, :B, 2, 'S', :T1, :T2, :S)"),
                 params({{"N", exNo}, {"B", BUS}, {"T1", START}, {"T2", END}, {"S", status}}));
        for (const QString &l : lines) {
            const QStringList f = l.split(u'/');
            app.exec(QStringLiteral("INSERT INTO MKAMPEXD (EX_NO, ISEMRI, TIP, SIRANO, KAMPNO, PI_KOD, MIKTAR, MUS_FYT, MER_ISK, "
                                    "MER_KBL, MER_KBL_ADET, TARIH) VALUES (:N, :IE, :T, :S, :K, 'TSTKP1', 1, :F, :R, :R, :A, :D)"),
                     params({{"N", exNo}, {"IE", f[0]}, {"T", f[1]}, {"S", f[2].toInt()}, {"K", f[3].toDouble()},
                             {"F", f[4].toDouble()}, {"R", f[5].toDouble()}, {"A", f[6].toDouble()}, {"D", START}}));
        }
    }
    QStringList marks()
    {
        const PgResult r = app.exec(QStringLiteral("SELECT YAP_IENO || ':' || COALESCE(CAST(CAST(EX_NO AS bigint) AS text), '-') "
                                                   "FROM KAMPBAK WHERE YAP_BAYI = :B ORDER BY YAP_IENO, KAMP_NO"),
                                    params({{"B", BUS}}));
        QStringList out;
        for (int i = 0; i < r.rowCount(); ++i) out << r.value(i, 0).toString();
        return out;
    }

private Q_SLOTS:
    void initTestCase() { app.open(TestDatabase::instance().appSettings(TestDatabase::instance().firmSchema())); }
    void init() { upload().execScript(QString::fromUtf8(CampaignUsageFixture::sql())); }


    // The bus dealer's work-order listing over a campaign set: free usages only, spare parts
    // of the organisation, the 60-day window before the period start, listed vehicles for a
    // vehicle-based campaign; purchases 5 and issues 3 on TSTKP1; rows of 1, 3 and 1 accepted
    // in full, for 1 of 3 and not at all.
    void workOrderListing()
    {
        QVector<CampaignListingRow> rows = workOrders(BUS, 0, CampaignSetLiteral({9101, 9102, 9103, 9105}), 880001, 2);
        QCOMPARE(keys(rows), (QStringList{"K2A/I/L1", "K2G/P/TSTKOIL", "K2Z/P/TSTKP0", "K2A/P/TSTKP1", "K2B/P/TSTKP1",
                                          "K2C/P/TSTKP1", "K2D/P/TSTKP4", "K2H/P/TSTKP4"}));
        const CampaignListingRow &a = rows[3];
        QCOMPARE(a.SATIS_NO, QStringLiteral("5001"));
        QCOMPARE(a.ISK_ORAN, 20.0);
        QCOMPARE(a.ISK_MUS, 20.0);
        QCOMPARE(a.MER_FAT, 10.0);
        QCOMPARE(a.ALIS_ADET, 5.0);
        QCOMPARE(a.OZEL_ALIS_ADET, 1.0);
        QCOMPARE(a.SERVIS_ADET, 3.0);
        QCOMPARE(a.UA_VAR, QStringLiteral("1"));
        QCOMPARE(a.FIRMA_ADI, QStringLiteral("TEST OTOBÜS İŞLETMESİ"));
        QCOMPARE(rows[1].ISK_MUS, 25.0);   // oil rates
        QCOMPARE(rows[1].MER_FAT, 12.0);
        QCOMPARE(rows[0].MIKTAR, 2.0);     // labour: QTY x SURE at the labour rates
        QCOMPARE(rows[0].MER_FAT, 15.0);
        QVERIFY(rows[0].ALIS_ADET == 0 && rows[0].SERVIS_ADET == 0);

        AcceptCampaignListing(rows, CampaignListingKind::WorkOrder, true);
        QCOMPARE(rows[3].MER_KBL_ADET, 1.0);
        QCOMPARE(rows[4].MER_KBL_ADET, 1.0);
        QVERIFY(!rows[5].accepted);
        QVERIFY(rows[0].accepted);           // labour at the campaign rate
        QCOMPARE(rows[1].MER_KBL_ADET, 4.0);  // group K oil without purchases
        QVERIFY(!rows[2].accepted);           // no purchases of TSTKP0

        // The listing's part rows are this statement's rows in the scratch table.
        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM ZTMPKAMPEXRAPOR WHERE EX_NO = 880001")).toInt(), 7);
        // One campaign by number; another organisation's campaign lists nothing.
        QCOMPARE(keys(workOrders(BUS, 9102, CampaignSetLiteral({}), 880001, 2)), QStringList{"K2G/P/TSTKOIL"});
        QVERIFY(workOrders(BUS, 9103, CampaignSetLiteral({}), 880001, 2).isEmpty());
        QVERIFY(workOrders(BUS, 0, QStringLiteral("{}"), 880001, 2).isEmpty());
        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM ZTMPKAMPEXRAPOR WHERE EX_NO = 880001")).toInt(), 0);
        // Automotive: no purchase figures, every row at the campaign rate.
        rows = workOrders(AUTO, 9103, CampaignSetLiteral({}), 880002, 1);
        QCOMPARE(keys(rows), (QStringList{"K1A/I/L3", "K1A/P/TSTKP3"}));
        AcceptCampaignListing(rows, CampaignListingKind::WorkOrder, false);
        QCOMPARE(rows[1].MER_KBL_ADET, 2.0);
        QCOMPARE(rows[1].ALIS_ADET, 0.0);
    }

    // Issues leave out the rows of the statement's listing and its own lines; purchases stop
    // at the date's day.
    void purchasesAndIssues()
    {
        const QString issues = QStringLiteral("SELECT FNC_SERVIS_SATIS(:B, 'TSTKP1', 2, :D, 0, :N)");
        QCOMPARE(value(issues, params({{"B", BUS}, {"D", END}, {"N", 880001.0}})).toDouble(), 8.0);
        workOrders(BUS, 9101, CampaignSetLiteral({}), 880001, 2);
        QCOMPARE(value(issues, params({{"B", BUS}, {"D", END}, {"N", 880001.0}})).toDouble(), 3.0);
        QCOMPARE(value(issues, params({{"B", BUS}, {"D", END}, {"N", 880002.0}})).toDouble(), 8.0);
        QCOMPARE(value(issues, params({{"B", BUS}, {"D", QDateTime(QDate(2026, 2, 28), QTime(0, 0))}, {"N", 880002.0}})).toDouble(), 3.0);
        statement(880003, 50, {"K2A/P/1/9101/120/10/1"});
        QCOMPARE(value(issues, params({{"B", BUS}, {"D", END}, {"N", 880003.0}})).toDouble(), 7.0);

        const QString purchases = QStringLiteral("SELECT ALIS_ADET FROM FNC_BALISKONTROL2(:B, 'TSTKP1', :O, :D)");
        QCOMPARE(value(purchases, params({{"B", BUS}, {"O", 2}, {"D", END}})).toDouble(), 5.0);
        QCOMPARE(value(purchases, params({{"B", BUS}, {"O", 2}, {"D", QDateTime(QDate(2026, 4, 2), QTime(0, 0))}})).toDouble(), 12.0);
        QCOMPARE(value(purchases, params({{"B", BUS}, {"O", 1}, {"D", END}})).toDouble(), 0.0);
        // The homecoming rate: three years after the warranty start, not before.
        QCOMPARE(value(QStringLiteral("SELECT FN_GET_SKISKMUS(9101, 'EDK2020', 10, :G, :E, 'D')"),
                       params({{"G", QDateTime(QDate(2023, 3, 5), QTime(0, 0))}, {"E", QDateTime(QDate(2026, 3, 5), QTime(9, 0))}}))
                     .toDouble(),
                 10.0);
        QCOMPARE(value(QStringLiteral("SELECT FN_GET_SKISKMUS(9101, 'EDK2020', 10, :G, :E, 'I')"),
                       params({{"G", QDateTime(QDate(2023, 3, 6), QTime(0, 0))}, {"E", QDateTime(QDate(2026, 3, 5), QTime(9, 0))}}))
                     .toDouble(),
                 0.0);
    }

    // Counter sales of the public campaign: the period reaches back a month; a sale line on
    // another statement of the dealer is not listed again; purchases 2 for sales of 3 and 1.
    void counterSaleListing()
    {
        const QString sql = QStringLiteral("SELECT * FROM SP_GET_BANKOKAMPANYADESTEK(:B, 2, :T1, :T2, 8, :N, 'B', 9104)");
        const QVariantMap p = params({{"B", BUS}, {"T1", START.addMonths(-1)}, {"T2", END}, {"N", 880010.0}});
        QVector<CampaignListingRow> rows = listingRows(app.exec(sql, p));
        QCOMPARE(keys(rows), (QStringList{"7001#1/P/TSTKP5", "7001#2/P/TSTKP5"}));
        QCOMPARE(rows[0].ISK_ORAN, 15.0);
        QCOMPARE(rows[0].MER_FAT, 8.0);
        QCOMPARE(rows[0].SAT_FYT, 35.0);
        QCOMPARE(rows[0].ALIS_FYT, 25.0);
        QCOMPARE(rows[0].FAT_NO, QStringLiteral("BNK7001"));
        QCOMPARE(rows[0].ALT_TIP, QStringLiteral("B"));
        AcceptCampaignListing(rows, CampaignListingKind::CounterSale, true);
        QCOMPARE(rows[0].MER_KBL_ADET, 2.0);
        QVERIFY(!rows[1].accepted);

        app.exec(QStringLiteral("INSERT INTO MKAMPEXM (EX_NO, EX_BAYI, EX_ORGTIP, EX_TIP, EX_STATU) VALUES (880011, :B, 2, 'B', 10)"),
                 params({{"B", BUS}}));
        app.exec(QStringLiteral("INSERT INTO MKAMPEXD (EX_NO, TIP, SIRANO, SATIS_NO, PI_KOD, MIKTAR) VALUES (880011, 'P', 1, '7001', 'TSTKP5', 3)"));
        QCOMPARE(keys(listingRows(app.exec(sql, p))), QStringList{"7001#2/P/TSTKP5"});
        // The statement that holds the line lists it still.
        QCOMPARE(listingRows(app.exec(sql, params({{"B", BUS}, {"T1", START.addMonths(-1)}, {"T2", END}, {"N", 880011.0}}))).size(), 2);
    }

    // The approved request form's own work order, its supplied part, the form's discounts; once
    // the work order is on a statement of the dealer, nothing.
    void damageDiscountListing()
    {
        const QString sql = QStringLiteral("SELECT * FROM SP_GET_MKAMPEX_PAK(:B, 990101, 880020, 'P')");
        QVector<CampaignListingRow> rows = listingRows(app.exec(sql, params({{"B", BUS}})));
        QCOMPARE(keys(rows), QStringList{"K2P/P/TSTKP6"});
        QCOMPARE(rows[0].ISK_MUS, 40.0);
        QCOMPARE(rows[0].MER_FAT, 30.0);
        QCOMPARE(rows[0].KAMPNO, 990101.0);
        QCOMPARE(rows[0].ALT_TIP, QStringLiteral("P"));
        AcceptCampaignListing(rows, CampaignListingKind::DamageDiscount, true);
        QVERIFY(rows[0].accepted);
        QVERIFY(listingRows(app.exec(sql, params({{"B", AUTO}}))).isEmpty());   // another dealer's form
        upload().exec(QStringLiteral("UPDATE BAYIYPSP SET VERILEN_MIKTAR = 0 WHERE REF_BEL_ID = 990101"));
        QVERIFY(listingRows(app.exec(sql, params({{"B", BUS}}))).isEmpty());    // not supplied yet
        upload().exec(QStringLiteral("UPDATE BAYIYPSP SET VERILEN_MIKTAR = 1 WHERE REF_BEL_ID = 990101"));
        statement(880021, 10, {"K2P/P/1/990101/300/30/1"});
        QVERIFY(listingRows(app.exec(sql, params({{"B", BUS}}))).isEmpty());
    }

    // A save marks the dealer's free usages of the lines' work orders and campaigns and sets
    // the totals; saving again after a line went releases its usage; a delete frees them all;
    // statements held by the dealer or the ERP are not deleted.
    void saveMarksAndDelete()
    {
        statement(880030, 50, {"K2A/P/1/9101/250/40/2", "K2A/I/1/9101/100/15/0", "K2B/P/1/9101/120/10/1", "K2G/P/1/9101/40/12/4"});
        app.exec(QStringLiteral("UPDATE MKAMPEXD SET MIKTAR = 2 WHERE EX_NO = 880030 AND TIP = 'I'"));
        PgResult r = app.exec(QStringLiteral("SELECT * FROM SP_UPD_MKAMPEX_KAMPBAK(880030)"));
        QCOMPARE(r.value(0, QStringLiteral("EX_TUTAR")).toDouble(), 250 * 0.4 * 2 + 100 * 0.15 * 2 + 120 * 0.1 + 40 * 0.12 * 4);
        QCOMPARE(r.value(0, QStringLiteral("EX_ADET")).toInt(), 3);
        QCOMPARE(value(QStringLiteral("SELECT EX_TUTAR FROM MKAMPEXM WHERE EX_NO = 880030")).toDouble(), 261.2);
        // K2G's usage is of campaign 9102, not the line's 9101; K2F's belongs to another statement.
        QCOMPARE(marks(), (QStringList{"K2A:880030", "K2B:880030", "K2C:-", "K2D:-", "K2E:-", "K2F:990009", "K2G:-", "K2H:-",
                                       "K2I:-", "K2Z:-"}));
        // A second statement cannot take K2A's usage while the first holds it.
        statement(880031, 50, {"K2A/P/1/9101/250/40/1"});
        app.exec(QStringLiteral("SELECT * FROM SP_UPD_MKAMPEX_KAMPBAK(880031)"));
        QCOMPARE(marks().first(), QStringLiteral("K2A:880030"));

        app.exec(QStringLiteral("DELETE FROM MKAMPEXD WHERE EX_NO = 880030 AND ISEMRI = 'K2B'"));
        app.exec(QStringLiteral("SELECT * FROM SP_UPD_MKAMPEX_KAMPBAK(880030)"));
        QCOMPARE(marks().mid(0, 2), (QStringList{"K2A:880030", "K2B:-"}));

        for (int status : {20, 30, 40}) {
            app.exec(QStringLiteral("UPDATE MKAMPEXM SET EX_STATU = :S WHERE EX_NO = 880030"), params({{"S", status}}));
            QCOMPARE(value(QStringLiteral("SELECT SP_DEL_MKAMPEX(880030)")).toInt(), -1);
        }
        QCOMPARE(marks().first(), QStringLiteral("K2A:880030"));
        app.exec(QStringLiteral("UPDATE MKAMPEXM SET EX_STATU = 60 WHERE EX_NO = 880030"));
        QCOMPARE(value(QStringLiteral("SELECT SP_DEL_MKAMPEX(880030)")).toInt(), 1);
        QCOMPARE(marks().first(), QStringLiteral("K2A:-"));
        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM MKAMPEXD WHERE EX_NO = 880030")).toInt(), 0);
        QCOMPARE(value(QStringLiteral("SELECT SP_DEL_MKAMPEX(880030)")).toInt(), 0);
        QVERIFY_THROWS_EXCEPTION(DbError, app.exec(QStringLiteral("SELECT * FROM SP_UPD_MKAMPEX_KAMPBAK(880030)")));
    }

    // Dealer and campaign pairs with free usages in the period, by filter.
    void pairsToState_data()
    {
        QTest::addColumn<QString>("dealer");
        QTest::addColumn<QString>("group");
        QTest::addColumn<int>("org");
        QTest::addColumn<QStringList>("pairs");
        QTest::newRow("bus organisation") << QString() << QString() << 2
                                          << QStringList{"TSTK000002/9101/4", "TSTK000002/9102/1", "TSTK000002/9105/2"};
        QTest::newRow("group K") << QString() << QStringLiteral("K") << 2 << QStringList{"TSTK000002/9102/1"};
        QTest::newRow("automotive dealer") << AUTO << QString() << 0 << QStringList{"TSTK000001/9103/1"};
    }

    void pairsToState()
    {
        QFETCH(QString, dealer);
        QFETCH(QString, group);
        QFETCH(int, org);
        QFETCH(QStringList, pairs);
        const PgResult r = app.exec(QStringLiteral("SELECT * FROM SP_GET_SERVISKAMPANYA_EKSTRELENECEK(:B, :O, NULL, :G, :T1, :T2)"),
                                    params({{"B", dealer}, {"O", org}, {"G", group}, {"T1", START}, {"T2", END}}));
        QStringList got;
        for (int i = 0; i < r.rowCount(); ++i)
            if (r.value(i, QStringLiteral("SERVIS_KOD")).toString().startsWith(QLatin1String("TSTK")))
                got << r.value(i, QStringLiteral("SERVIS_KOD")).toString() + u'/'
                           + QString::number(r.value(i, QStringLiteral("SNO")).toDouble()) + u'/'
                           + QString::number(r.value(i, QStringLiteral("KAMP_ADET")).toInt());
        QCOMPARE(got, pairs);
    }

    // The control lines of a saved bus statement carry the purchase figures of their part.
    void controlLines()
    {
        statement(880040, 10, {"K2A/P/1/9101/120/10/1", "K2B/P/1/9101/120/10/1", "K2C/P/1/9101/120/10/0"});
        const PgResult r = app.exec(QStringLiteral("SELECT * FROM SP_GET_MKAMPEX_KONTROL(880040)"));
        QVector<CampaignControlRow> rows;
        for (int i = 0; i < r.rowCount(); ++i) rows << ReadCampaignControlRow([&](const QString &f) { return r.value(i, f); });
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0].ALIS_ADET, 5.0);
        QCOMPARE(rows[0].SERVIS_ADET, 3.0);   // K2X's issues; the statement's own lines left out
        ComputeCampaignControl(rows, true);
        QVERIFY(rows[0].fits && rows[1].fits);
        QVERIFY(!rows[2].fits);
        QCOMPARE(rows[2].SERVIS_ADET, 5.0);
    }

    // Numbers: above the largest stored statement; two sessions at once get distinct numbers,
    // the second waiting for the first's commit.
    void numbersFromTwoConnections()
    {
        upload().exec(QStringLiteral("INSERT INTO MKAMPEXM (EX_NO, EX_BAYI) VALUES (991900500, 'TSTK000002')"));
        PgConnection a, b;
        a.open(TestDatabase::instance().appSettings(TestDatabase::instance().firmSchema()));
        const QString sql = QStringLiteral("SELECT YENINO FROM SP_NEW_MKAMPEX()");
        const QString insert = QStringLiteral("INSERT INTO MKAMPEXM (EX_NO, EX_BAYI) VALUES (:N, 'TSTK000002')");
        a.begin();
        const int first = a.exec(sql).value(0, 0).toInt();
        int second = 0;
        std::thread other([&] {
            b.open(TestDatabase::instance().appSettings(TestDatabase::instance().firmSchema()));
            b.begin();
            second = b.exec(sql).value(0, 0).toInt();   // waits for the counter's lock
            b.exec(insert, {{QStringLiteral("N"), second}});
            b.commit();
        });
        QThread::msleep(300);
        a.exec(insert, {{QStringLiteral("N"), first}});
        a.commit();
        other.join();
        QVERIFY(first > 991900500);
        QCOMPARE(second, first + 1);
        upload().exec(QStringLiteral("DELETE FROM MKAMPEXM WHERE EX_NO >= 991900500"));
    }
};

VELMORA_TEST_MAIN(TstCampaignStatementSql)
#include "tst_campaign_statement_sql.moc"
