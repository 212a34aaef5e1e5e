// The server objects the work-order reports read, over small fixtures: working days by kind,
// the month spreading table, the work-order lines as one row set, the part price at a date,
// the dealers' bulletin purchases (set-wise and per part agreeing), the visit views and the
// telephone cleaning that the consents are matched on.
#include "core/db/pg_connection.h"
#include "tests/support/test_db.h"
#include "tests/support/test_main.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// Checks the database functions, views and tables behind the reports by sending SQL over one
// shared connection and comparing what comes back. Qt Test calls initTestCase first, which opens
// that connection, then runs the test slots in declaration order; a slot with a matching _data
// slot runs once per data row. Tests that need fixtures insert them and leave them in place, so
// each keeps to its own keys, such as SQL01, FYT-1 or CH1, and narrows its queries to them.
class TstWorkOrderSql : public QObject {
    Q_OBJECT
    PgConnection db;

    QVariant value(const QString &sql, const QVariantMap &p = {}) { return db.exec(sql, p).value(0, 0); }
    // Flattens a result to one string per row so that a whole set can be compared with a literal
    // list. The comparison is by position, so a query returning several rows needs an ORDER BY.
    // NULL is written as a dash, which a real '-' in the data would look the same as.
    QStringList rows(const QString &sql)
    {
        const PgResult r = db.exec(sql);
        QStringList out;
        for (int i = 0; i < r.rowCount(); ++i) {
            QStringList cells;
            for (const QVariant &v : r.rowValues(i)) cells << (v.isNull() ? u"-"_s : v.toString());
            out << cells.join(u'|');
        }
        return out;
    }

private Q_SLOTS:
    void initTestCase() { db.open(TestDatabase::instance().adminSettings(TestDatabase::instance().firmSchema())); }

    void workdays_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("kind");
        // A QVariant column lets a row expect NULL, which an int column could not express.
        QTest::addColumn<QVariant>("days");
        // 2026-12-14 is a Monday.
        QTest::newRow("same day") << "2026-12-14 09:00" << "2026-12-14 17:00" << 0 << QVariant(0);
        QTest::newRow("Monday to Friday") << "2026-12-14" << "2026-12-18" << 1 << QVariant(4);
        // The start day is not counted and neither is Sunday: Friday 18 to Monday 21 gives
        // Saturday and Monday for kind 0, Monday alone for kind 1.
        QTest::newRow("over a weekend, Saturdays count") << "2026-12-18" << "2026-12-21" << 0 << QVariant(2);
        QTest::newRow("over a weekend, Monday to Friday") << "2026-12-18" << "2026-12-21" << 1 << QVariant(1);
        // The dates are 22 days apart; less three Sundays that is 19, and less three Saturdays as
        // well it is 16 for kind 1. Friday 1 January counts like any other weekday.
        QTest::newRow("three weeks and a day") << "2026-12-14" << "2027-01-05" << 0 << QVariant(19);
        QTest::newRow("three weeks and a day, kind 1") << "2026-12-14" << "2027-01-05" << 1 << QVariant(16);
        QTest::newRow("end before start") << "2026-12-18" << "2026-12-14" << 0 << QVariant(0);
        QTest::newRow("no end") << "2026-12-18" << "" << 0 << QVariant();
    }
    void workdays()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(int, kind);
        QFETCH(QVariant, days);
        // NULLIF turns the empty string into NULL before the cast, because PostgreSQL rejects ''
        // as a timestamp. This is how the "no end" row reaches the function.
        const QVariant got = value(u"SELECT FN_GET_WORKDAYS(CAST(:A AS timestamp), CAST(NULLIF(:B, '') AS timestamp), :K)"_s,
                                   {{u"A"_s, from}, {u"B"_s, to}, {u"K"_s, kind}});
        // NULL is compared first: toInt() on a null QVariant gives 0, so a missing result would
        // otherwise pass for a count of zero.
        QCOMPARE(got.isNull(), days.isNull());
        if (!days.isNull()) QCOMPARE(got.toInt(), days.toInt());
        // The two-argument form is kind 0.
        if (kind == 0 && !to.isEmpty())
            QCOMPARE(value(u"SELECT FN_GET_WORKDAYS(CAST(:A AS timestamp), CAST(:B AS timestamp))"_s, {{u"A"_s, from}, {u"B"_s, to}})
                         .toInt(),
                     days.toInt());
    }

    // Each line holds the month number, the sum over the twelve columns and the value in the
    // month's own column. PostgreSQL arrays start at 1, so AYLAR = 3 picks MART1.
    void monthTable()
    {
        // Twelve rows, each with a single 1 in its own month's column.
        QCOMPARE(rows(u"SELECT AYLAR, OCAK1+SUBAT1+MART1+NISAN1+MAYIS1+HAZIRAN1+TEMMUZ1+AGUSTOS1+EYLUL1+EKIM1+KASIM1+ARALIK1, "
                      "(ARRAY[OCAK1,SUBAT1,MART1,NISAN1,MAYIS1,HAZIRAN1,TEMMUZ1,AGUSTOS1,EYLUL1,EKIM1,KASIM1,ARALIK1])[AYLAR] "
                      "FROM AY1 ORDER BY AYLAR"_s),
                 QStringList({u"1|1|1"_s, u"2|1|1"_s, u"3|1|1"_s, u"4|1|1"_s, u"5|1|1"_s, u"6|1|1"_s, u"7|1|1"_s, u"8|1|1"_s,
                              u"9|1|1"_s, u"10|1|1"_s, u"11|1|1"_s, u"12|1|1"_s}));
    }

    void workOrderLines()
    {
        db.exec(u"INSERT INTO ISEAYRIN (SERVIS_KOD, ISEMRI_NO, SIRANO, STOK_KOD_NO, YEDEK_P_ADI, STOK_MIKTAR, STOK_FIYATI, "
                "ISK_ORAN, GARANTI_TIPI, CLAIMNO) VALUES ('SQL01', 'IE1', 1, 'P-1', 'FİLTRE', 2, 50, 10, 'G', 7)"_s);
        db.exec(u"INSERT INTO ISCILIK (SERVIS_KOD, ISEMRI_NO, SIRANO, ARIZA_KODU, ARIZA_ADI, QTY, SURE, ISCILIK_B_FIYATI, "
                "GARANTI_TIPI) VALUES ('SQL01', 'IE1', 1, 'L-1', 'BAKIM', 2, 1.5, 100, 'M')"_s);
        // A labour line's MIKTAR is QTY times SURE, here 2 x 1.5 = 3, while the part line keeps
        // its STOK_MIKTAR of 2. The dashes are NULLs, such as SURE on the part and STOK_KOD_NO on
        // the labour.
        QCOMPARE(rows(u"SELECT TIP, KOD, ADI, MIKTAR, SURE, BIRIM_FIYAT, ISK_ORAN, GARANTI_TIPI, CLAIMNO, STOK_KOD_NO "
                      "FROM VW_ISEMRID WHERE SERVIS_KOD = 'SQL01' ORDER BY TIP"_s),
                 QStringList({u"I|L-1|BAKIM|3|1.5|100|-|M|-|-"_s, u"P|P-1|FİLTRE|2|-|50|10|G|7|P-1"_s}));
    }

    void priceAtDate_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QVariant>("price");
        QTest::newRow("before the first price") << "2026-01-01" << QVariant();
        // The price row is stamped 12:00 and the lookup 18:00, so the price already applies.
        QTest::newRow("on the first price's day, later in the day") << "2026-02-01 18:00" << QVariant(10.0);
        QTest::newRow("between") << "2026-04-30" << QVariant(10.0);
        // Two rows share this date, 12 and then 13; the one inserted last wins.
        QTest::newRow("the second price, its later row") << "2026-05-01" << QVariant(13.0);
        QTest::newRow("no date: the newest") << "" << QVariant(13.0);
    }
    void priceAtDate()
    {
        QFETCH(QString, date);
        QFETCH(QVariant, price);
        // The slot runs once per data row, so the prices are inserted on the first pass only.
        // FYT-2 at 99 would show up if the lookup ignored the part code.
        if (value(u"SELECT count(*) FROM STOKFYTLIST WHERE STOK_KOD_NO = 'FYT-1'"_s).toInt() == 0)
            db.exec(u"INSERT INTO STOKFYTLIST (STOK_KOD_NO, FIYAT, TARIH) VALUES ('FYT-1', 10, '2026-02-01 12:00'), "
                    "('FYT-1', 12, '2026-05-01'), ('FYT-1', 13, '2026-05-01'), ('FYT-2', 99, '2020-01-01')"_s);
        const QVariant got =
            value(u"SELECT FN_GET_STOKFYTBYDATE('FYT-1', CAST(NULLIF(:D, '') AS timestamp))"_s, {{u"D"_s, date}});
        QCOMPARE(got.isNull(), price.isNull());
        if (!price.isNull()) QCOMPARE(got.toDouble(), price.toDouble());
    }

    void bulletinPurchases()
    {
        // Ordinary sales to the dealer count; special sales, another organisation and other
        // dealers do not; the dates bound whole days.
        db.exec(u"INSERT INTO BAYIYPSPB (MUS_TES, STOK_KOD, MIKTAR, ORG_TIP, SAT_TIP, TARIH) VALUES "
                "('B1', 'K1', 10, 2, NULL, '2026-03-01 10:00'), ('B1', 'K1', 2, 2, '', '2026-03-05 23:00'), "
                "('B1', 'K1', 50, 2, 'Z', '2026-03-02'), ('B1', 'K1', 40, 1, NULL, '2026-03-02'), "
                "('B2', 'K1', 7, 2, NULL, '2026-03-02'), ('B1', 'K2', 3, 2, NULL, '2026-03-02')"_s);
        // 10 + 2 = 12: a SAT_TIP of NULL and an empty one both count as ordinary sales.
        QCOMPARE(value(u"SELECT FNC_BULTENALISKONTROL_FOR_BULTENSTOK('B1', 'K1', 2, NULL, NULL)"_s).toDouble(), 12.0);
        // Organisation 0 means no filter on ORG_TIP, which adds the 40 of organisation 1. The 50
        // sold as 'Z' stays out.
        QCOMPARE(value(u"SELECT FNC_BULTENALISKONTROL_FOR_BULTENSTOK('B1', 'K1', 0, NULL, NULL)"_s).toDouble(), 52.0);
        // Both bounds fall on 5 March and their times are ignored, so the sale at 23:00 is
        // included although the end bound reads as midnight.
        QCOMPARE(value(u"SELECT FNC_BULTENALISKONTROL_FOR_BULTENSTOK('B1', 'K1', 2, '2026-03-05 12:00', '2026-03-05')"_s)
                     .toDouble(),
                 2.0);
        QCOMPARE(value(u"SELECT FNC_BULTENALISKONTROL_FOR_BULTENSTOK('B9', 'K1', 2, NULL, NULL)"_s).toDouble(), 0.0);
        // NULL for dealer and part returns every pair, and B1 with K1 must match the 12 of the
        // single-part function above.
        QCOMPARE(rows(u"SELECT BAYI_KOD, STOK_KOD, ALIS_ADET FROM BULTEN_ALIS(NULL, NULL, 2, NULL, NULL) "
                      "WHERE BAYI_KOD IN ('B1', 'B2') ORDER BY 1, 2"_s),
                 QStringList({u"B1|K1|12"_s, u"B1|K2|3"_s, u"B2|K1|7"_s}));
    }

    void visits()
    {
        // CH1: a PDI at V1, then two work orders the same day at V2, a cancelled one, then V1
        // again. CH2 enters V3 and V1 on the same day: the smaller code is its first service.
        db.exec(u"INSERT INTO ISEMRI (SERVIS_KOD, IS_EMRI_NO, SASI_NO, IE_TIP, ARAC_GIRIS_TRH, KM, IPTAL) VALUES "
                "('V1', 'F1', 'CH1', 'P', '2026-01-02', 5, NULL), ('V2', 'F2', 'CH1', 'B', '2026-02-01 09:00', 1000, NULL), "
                "('V2', 'F3', 'CH1', 'A', '2026-02-01 15:00', 1001, 'H'), ('V2', 'F4', 'CH1', 'B', '2026-03-01', 2000, 'E'), "
                "('V1', 'F5', 'CH1', 'B', '2026-04-01', 3000, NULL), ('V2', 'F6', 'CH1', 'B', '2026-05-01', 4000, NULL), "
                "('V3', 'F7', 'CH2', 'B', '2026-06-01', 10, NULL), ('V1', 'F8', 'CH2', 'B', '2026-06-01', 10, NULL), "
                "('V1', 'F9', '', 'B', '2026-06-01', 10, NULL)"_s);
        // GIRIS_ADET counts days, not work orders: F2 and F3 share 1 February, so with F6 on 1 May
        // V2 has 2. F3 shows that an IPTAL of 'H' is not a cancellation, while F4 with 'E' is left
        // out. V1 starts at F5 because the PDI does not count.
        QCOMPARE(rows(u"SELECT SASI_NO, SERVIS_KOD, to_char(ILKGELIS, 'MM-DD HH24'), ILKKM, to_char(SONGELIS, 'MM-DD'), SONKM, "
                      "GIRIS_ADET FROM VW_SERVISFREKANS WHERE SASI_NO IN ('CH1', 'CH2') ORDER BY 1, 2"_s),
                 QStringList({u"CH1|V1|04-01 00|3000|04-01|3000|1"_s, u"CH1|V2|02-01 09|1000|05-01|4000|2"_s,
                              u"CH2|V1|06-01 00|10|06-01|10|1"_s, u"CH2|V3|06-01 00|10|06-01|10|1"_s}));
        // The empty chassis number is asked for on purpose: F9 carries it, yet no row may come
        // back.
        QCOMPARE(rows(u"SELECT SASI_NO, ILKSERVIS, to_char(ILKGELIS, 'MM-DD'), ILKKM FROM VW_ILKSERVIS "
                      "WHERE SASI_NO IN ('CH1', 'CH2', '') ORDER BY 1"_s),
                 QStringList({u"CH1|V2|02-01|1000"_s, u"CH2|V1|06-01|10"_s}));
    }

    void telephoneCleaning_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("clean");
        QTest::newRow("mask") << "(532)111 2233" << "5321112233";
        QTest::newRow("leading 0") << "0532 111 22 33" << "5321112233";
        // The prefix 90 is dropped just as a leading 0 is, so all three spellings reduce to the
        // same ten digits.
        QTest::newRow("country code") << "+90-532-111-2233" << "5321112233";
        QTest::newRow("empty") << "" << "-";
        QTest::newRow("letters only") << "yok" << "-";
    }
    void telephoneCleaning()
    {
        QFETCH(QString, typed);
        QFETCH(QString, clean);
        // Input without digits yields NULL, not an empty string; the next line maps it to the dash
        // used in the data rows.
        const QVariant v = value(u"SELECT FN_TEL_TEMIZLE(:T)"_s, {{u"T"_s, typed}});
        QCOMPARE(v.isNull() ? u"-"_s : v.toString(), clean);
    }
};

// The moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file;
// without it the meta-object code would be missing at link time.
VELMORA_TEST_MAIN(TstWorkOrderSql)
#include "tst_work_order_sql.moc"
