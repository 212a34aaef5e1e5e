// The labour reports over one small fixture: the performed labour report's conditions as a
// case table (code range, group, warranty type, plate pattern, chassis, kind, customer, dates),
// the types' sums and the two "Diğer" groups, the code's group when its models disagree; the
// labour-code usage shares as a case table (halves to even, total 0, a code of several models
// counted once) and its footer prefixes; walks from the launcher with print and export.
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/dm/data_module.h"
#include "core/export/grid_export.h"
#include "core/grid/grid_view.h"
#include "core/pivot/pivot_view.h"
#include "core/print/report_print.h"
#include "core/runtime/runtime_state.h"
#include "reports/labour_reports.h"
#include "reports/reports_launcher.h"
#include "reports/reports_services.h"
#include "tests/core/tst_startup_fixture.h"
#include "tests/reports/report_test_db.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_main.h"
#include "tests/support/tool_output.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// Labour lines of L56-1 (car, plate "34 AB 123", customer L56C1) and L56-2 (bus): codes K1
// (body in two models, paint in a third: group K), M1 (mechanical), D1 (stored group D), N1
// (not in the master: no group). Invoice lines of dealers R56A to R56C for the usage report.
const char *const kFixture[] = {
    "INSERT INTO SERVISLR (SER_KOD, SER_ADI, SER_ADI2, ORG_TIP) VALUES ('L56A', 'L56 ADANA', 'L56 ADANA', 1), "
    "('R56A', 'R56 AYDIN', 'R56 AYDIN', 1), ('R56B', 'R56 BOLU', 'R56 BOLU', 2), ('R56C', 'R56 ÇANKIRI', 'R56 ÇANKIRI', 1)",
    "INSERT INTO MODELKOD (MODEL_KOD, MODEL_AD, ORG_TIP) VALUES ('L56OM', 'L56 BİNEK', 1), ('L56OB', 'L56 OTOBÜS', 2)",
    "INSERT INTO MODEL (ARC_MODEL_KODU, ARC_MODEL_ADI, MODEL, CINS, ORG_TIP) VALUES "
    "('L56CAR', 'L56 Binek', 'L56OM', 'OM', 1), ('L56BUS', 'L56 Otobüs', 'L56OB', 'OB', 2)",
    "INSERT INTO FRT (FRT_KODU, MODEL_KODU, FRT_ADI, KBMY) VALUES ('L56K1', 'L56CAR', 'Tampon', 'K'), "
    "('L56K1', 'L56BUS', 'Tampon', 'K'), ('L56K1', 'L56X', 'Tampon', 'B'), ('L56M1', 'L56CAR', 'Bakım', 'M'), "
    "('L56D1', 'L56BUS', 'Diğer iş', 'D')",
    "INSERT INTO CARI (CARI_KOD, FIRMA_ADI) VALUES ('L56C1', 'L56 MÜŞTERİ')",
    "INSERT INTO ISEMRI (SERVIS_KOD, IS_EMRI_NO, IE_TIP, CARI_KOD, SASI_NO, ARAC_TIP, ARAC_MODEL, PLAKA_NO, "
    "ARAC_GIRIS_TRH, TAHMINI_TES_TRH) VALUES "
    "('L56A', 'L56-1', 'A', 'L56C1', 'L56CH1', 'L56CAR', '2024', '34 AB 123', '2026-03-10 09:00', '2026-03-12 15:00'), "
    "('L56A', 'L56-2', 'H', 'L56C2', 'L56CH2', 'L56BUS', '2023', '06 XY 99', '2026-04-01 09:00', NULL), "
    "('R56A', 'R56-1', 'A', NULL, 'R56CH1', 'L56CAR', '2024', NULL, '2026-05-01 09:00', NULL), "
    "('R56B', 'R56-2', 'H', NULL, 'R56CH2', 'L56CAR', '2024', NULL, '2026-05-01 09:00', NULL), "
    "('R56C', 'R56-3', 'A', NULL, 'R56CH3', 'YABANCI', NULL, NULL, '2026-05-01 09:00', NULL)",
    "INSERT INTO ISCILIK (SERVIS_KOD, ISEMRI_NO, SIRANO, ARIZA_KODU, ARIZA_ADI, QTY, SURE, ISCILIK_B_FIYATI, GARANTI_TIPI, "
    "ONARAN_KISI) VALUES ('L56A', 'L56-1', 1, 'L56K1', 'Tampon', 1, 2, 100, 'M', 'U1'), "
    "('L56A', 'L56-1', 2, 'L56M1', 'Bakım', 2, 1.5, 100, 'G', NULL), "
    "('L56A', 'L56-2', 1, 'L56D1', 'Diğer iş', 1, 1, 50, 'M', NULL), "
    "('L56A', 'L56-2', 2, 'L56N1', 'Bayi işi', 1, 1, 80, 'S', NULL)",
    "INSERT INTO ISCIUSTA (SERVIS_KOD, ISCI_KOD, ISCI_ADI) VALUES ('L56A', 'U1', 'Usta Bir')",
    "INSERT INTO SERFAT (BAYI_KOD, SATIS_NO, FYILI, TARIH) VALUES ('L56A', 'LF1', 2026, '2026-03-12 16:00'), "
    "('R56A', 'RF1', 2026, '2026-05-10 10:00'), ('R56B', 'RF2', 2026, '2026-05-10 10:00'), "
    "('R56C', 'RF3', 2026, '2026-05-31 18:00')",
    "INSERT INTO SERFATDT (BAYI_KOD, SATIS_NO, FYILI, PARCA_ISCILIK, PI_KOD, PI_AD, IENO, REFSIRA, MIKTAR, GER_TUT, "
    "ISK_TUT, GARANTI_TIP) VALUES "
    "('L56A', 'LF1', 2026, 'I', 'L56K1', 'Tampon', 'L56-1', 1, 1, 200, 10, 'G'), "
    "('L56A', 'LF1', 2026, 'I', 'L56K1', 'Tampon', 'L56-1', 1, 1, 0, 0, 'G'), "
    "('L56A', 'LF1', 2026, 'P', 'PARCA', 'Parça', 'L56-1', 1, 1, 500, 0, 'G'), "
    // R56A: headquarters codes 100 + 50 (K1 is in the master for three models), dealer code
    // 50, a warranty line that never counts, and a line without a work order.
    "('R56A', 'RF1', 2026, 'I', 'L56K1', 'Tampon', 'R56-1', 1, 1, 100, 0, 'M'), "
    "('R56A', 'RF1', 2026, 'I', 'L56K1', 'Tampon', 'R56-1', 2, 1, 50, 0, 'K'), "
    "('R56A', 'RF1', 2026, 'I', 'L56N1', 'Bayi işi', 'R56-1', 3, 1, 50, 0, 'I'), "
    "('R56A', 'RF1', 2026, 'I', 'L56M1', 'Bakım', 'R56-1', 4, 1, 30, 0, 'G'), "
    "('R56A', 'RF1', 2026, 'I', 'L56N1', 'Bayi işi', 'R56-X', 5, 1, 1000, 0, 'M'), "
    // R56B: 125 of 1000 dealer-defined: 12.5 % and 87.5 %, halves to even.
    "('R56B', 'RF2', 2026, 'I', 'L56N1', 'Bayi işi', 'R56-2', 1, 1, 125, 0, 'M'), "
    "('R56B', 'RF2', 2026, 'I', 'L56M1', 'Bakım', 'R56-2', 2, 1, 875, 0, 'M'), "
    // R56C (a foreign vehicle): a charge and its refund.
    "('R56C', 'RF3', 2026, 'I', 'L56N1', 'Bayi işi', 'R56-3', 1, 1, 100, 0, 'M'), "
    "('R56C', 'RF3', 2026, 'I', 'L56M1', 'Bakım', 'R56-3', 2, 1, -100, 0, 'M')",
};

// Criteria as a confirmed dialog would leave them: the builder reads the conditions when GeriDon
// is "T", while the "not confirmed" case below sets "0" and gets all the lines back. sec4 selects
// the report type, and 0 gives one row per labour line.
TSorgu confirmed(int kind = 0)
{
    TSorgu s;
    ClearSorgu(s);
    s.GeriDon = u"T"_s;
    s.sec4 = kind;
    return s;
}

}   // namespace

// The slots share the one database that initTestCase loads and insert nothing themselves, so the
// expected counts and sums hang only on kFixture. A row added there for L56A or an R56 dealer
// changes results in several slots.
class TstLabourReports : public QObject {
    Q_OBJECT
    std::unique_ptr<StartupTestEnv> env;
    PgConnection &db() { return DM1().Database1(); }

    // Runs a built query without any window. The query must be applied before open(), and the
    // caller owns the dataset, whose cursor stands ready for locate() and value().
    std::unique_ptr<Dataset> open(const ReportQuery &q)
    {
        auto d = std::make_unique<Dataset>(&db());
        q.applyTo(*d);
        d->open();
        return d;
    }
    // "work order/line" of the fixture's type-0 rows.
    QStringList lines(const TSorgu &s)
    {
        // Returns the sorted labour codes without their "L56" prefix, so "L56K1" becomes "K1".
        // Duplicates are kept on purpose: K1 stands in the master for three models, and a join
        // that repeated its line would give K1 three times and fail the comparison.
        auto d = open(TFormIscilikRapor::BuildQuery(s));
        QStringList out;
        // Only dealer L56A counts, since the cases without a condition also return work order
        // lines of other dealers.
        for (int r = 0; r < d->recordCount(); ++r)
            if (d->rowValue(r, u"SERVIS_KOD"_s).toString() == u"L56A"_s)
                out << d->rowValue(r, u"ARIZA_KODU"_s).toString().mid(3);
        // Sorting makes the result independent of the query's row order, so the expected lists
        // must be written in alphabetical order.
        out.sort();
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        env = std::make_unique<StartupTestEnv>();
        // QFAIL leaves the slot before the sign-in, and Qt Test then skips the test slots, so a
        // database that did not open is reported once with its own message.
        if (const QString failed = OpenReportDatabase(kFixture, 120, false); !failed.isEmpty()) QFAIL(qPrintable(failed));
        SignInAsReportAdministrator();
    }
    void cleanupTestCase() { SetMainConnection(nullptr); }

    // Each case changes one aspect of otherwise empty criteria and names the codes that must
    // remain. K1 and M1 belong to L56-1, D1 and N1 to L56-2, so a condition on the work order
    // always keeps or drops a pair.
    void labourConditions()
    {
        struct Case {
            const char *name;
            std::function<void(TSorgu &)> set;
            QStringList codes;
        };
        const QStringList all{u"D1"_s, u"K1"_s, u"M1"_s, u"N1"_s};
        // Plate "34 123" is split at the blank and finds "34 AB 123", which begins with 34 and
        // ends with 123; "34" alone must equal the whole plate and finds nothing. An entry limit
        // of 10 March at midnight still includes L56-1, entered that day at 09:00. L56-2 has
        // neither a delivery date nor an invoice, so a closing date drops it.
        const QVector<Case> cases{
            {"none", [](TSorgu &) {}, all},
            {"not confirmed: no conditions", [](TSorgu &s) { s.GeriDon = u"0"_s; s.str7 = u"X"_s; }, all},
            {"code range", [](TSorgu &s) { s.SorguStrP = u"L56K1"_s; s.SorguStrQ = u"L56M1"_s; }, {u"K1"_s, u"M1"_s}},
            {"only the first code: from it upward", [](TSorgu &s) { s.SorguStrP = u"L56M1"_s; }, {u"M1"_s, u"N1"_s}},
            {"group of a code whose models disagree", [](TSorgu &s) { s.SorguStrY = u"K"_s; }, {u"K1"_s}},
            {"group Diğer sets no condition", [](TSorgu &s) { s.SorguStrY = QString(); }, all},
            {"warranty type", [](TSorgu &s) { s.SorguSecStr = u"M"_s; }, {u"D1"_s, u"K1"_s}},
            {"plate with a blank: begins and ends", [](TSorgu &s) { s.str6 = u"34 123"_s; }, {u"K1"_s, u"M1"_s}},
            {"plate without blanks: exactly", [](TSorgu &s) { s.str6 = u"34"_s; }, {}},
            {"plate wildcard characters match themselves", [](TSorgu &s) { s.str6 = u"34%"_s; }, {}},
            {"chassis", [](TSorgu &s) { s.str7 = u"L56CH2"_s; }, {u"D1"_s, u"N1"_s}},
            {"vehicle kind bus", [](TSorgu &s) { s.sec3 = 3; }, {u"D1"_s, u"N1"_s}},
            {"main model", [](TSorgu &s) { s.SorguStrX = u"L56OM"_s; }, {u"K1"_s, u"M1"_s}},
            {"customer", [](TSorgu &s) { s.str5 = u"L56C1"_s; }, {u"K1"_s, u"M1"_s}},
            {"entry to the whole day", [](TSorgu &s) { s.trh2 = QDateTime(QDate(2026, 3, 10), QTime()); },
             {u"K1"_s, u"M1"_s}},
            {"closing from", [](TSorgu &s) { s.trh3 = QDateTime(QDate(2026, 3, 12), QTime()); }, {u"K1"_s, u"M1"_s}},
        };
        for (const Case &c : cases) {
            // Fresh criteria for each case, so that no condition carries over from the one before.
            TSorgu s = confirmed();
            c.set(s);
            QCOMPARE(lines(s), c.codes);
            if (QTest::currentTestFailed()) qWarning("case: %s", c.name);
        }
    }

    void labourTypes()
    {
        // K1 is stored as K for two models and B for a third; FRT1 must settle on K, the more
        // frequent group.
        QCOMPARE(db().exec(u"SELECT KBMY FROM FRT1 WHERE FRT_KODU = 'L56K1'"_s).value(0, 0).toString(), u"K"_s);
        // One row per code in FRT1 is what lets the report join it without multiplying labour
        // lines.
        QCOMPARE(db().exec(u"SELECT COUNT(*) FROM FRT1 WHERE FRT_KODU = 'L56K1'"_s).value(0, 0).toInt(), 1);
        auto d0 = open(TFormIscilikRapor::BuildQuery(confirmed(0)));
        QVERIFY(d0->locate(u"ARIZA_KODU"_s, u"L56K1"_s));
        // Invoice LF1 has three lines for this work order: labour of 200, labour of 0 and a part
        // of 500. Only the labour counts, and the discount of 10 stays in its own column instead
        // of reducing the 200.
        QCOMPARE(d0->value(u"FAT_TUT"_s).toDouble(), 200.0);   // the zero line left out
        QCOMPARE(d0->value(u"ISK_TUT"_s).toDouble(), 10.0);
        QCOMPARE(d0->value(u"ISCI_ADI"_s).toString(), u"Usta Bir"_s);
        QCOMPARE(d0->value(u"FAT_AY"_s).toInt(), 3);
        // Quantity 1 x 2 hours x price 100 = 200, worked out from the labour line; that it equals
        // the invoiced amount is a coincidence of the fixture.
        QCOMPARE(d0->value(u"TOPLAM"_s).toDouble(), 200.0);
        TSorgu s1 = confirmed(1);
        // Equal ends narrow the range to one code, so type 1 must return a single summed row.
        s1.SorguStrP = s1.SorguStrQ = u"L56M1"_s;
        auto d1 = open(TFormIscilikRapor::BuildQuery(s1));
        QCOMPARE(d1->recordCount(), 1);
        QCOMPARE(d1->value(u"ADET"_s).toInt(), 2);
        // Hours are multiplied by the quantity: 2 x 1.5 = 3, and 3 x 100 gives the total of 300
        // below. K1 could not show this, as its quantity is 1.
        QCOMPARE(d1->value(u"T_SURE"_s).toDouble(), 3.0);
        QCOMPARE(d1->value(u"TOPLAM"_s).toDouble(), 300.0);
        TSorgu s4 = confirmed(4);
        // This chassis belongs to L56-2 and leaves D1, stored with group D, and N1, which has no
        // master record.
        s4.str7 = u"L56CH2"_s;
        auto d4 = open(TFormIscilikRapor::BuildQuery(s4));
        QCOMPARE(d4->recordCount(), 2);   // stored 'D' and none: two groups named "Diğer"
        QCOMPARE(d4->rowValue(0, u"KBMY_ADI"_s).toString(), u"Diğer"_s);
        QCOMPARE(d4->rowValue(1, u"KBMY_ADI"_s).toString(), u"Diğer"_s);
        // The two rows share a name, so only the stored group tells them apart; the row with D
        // must come before the one without a group.
        QCOMPARE(d4->rowValue(0, u"KBMY"_s).toString(), u"D"_s);
        TSorgu s3 = confirmed(3);
        s3.str5 = u"L56C1"_s;
        auto d3 = open(TFormIscilikRapor::BuildQuery(s3));
        // L56C1 has one vehicle with two labour lines, so 1 shows that vehicles are counted and
        // not lines.
        QCOMPARE(d3->rowValue(0, u"ARAC_ADET"_s).toInt(), 1);
        TSorgu none = confirmed(2);
        none.str7 = u"NONE"_s;
        // The scripted interface must exist before the report is shown, because it catches the
        // message that appears in place of an empty report.
        ScriptedUiScope ui;
        ShowLabourReport(none);
        QVERIFY(ui->shown(u"Sorguya Ait Bilgi Yok"_s));
    }

    void usageShares_data()
    {
        QTest::addColumn<double>("part");
        QTest::addColumn<double>("total");
        QTest::addColumn<QVariant>("share");
        // 1/8 and 7/8 are exact in binary, so 12.5 and 87.5 are true halves. To even they give 12
        // and 88, which add up to 100; rounding halves up would give 13 and 88.
        QTest::newRow("12.5 to even 12") << 1.0 << 8.0 << QVariant(12.0);
        QTest::newRow("87.5 to even 88") << 7.0 << 8.0 << QVariant(88.0);
        QTest::newRow("a third") << 1.0 << 3.0 << QVariant(33.0);
        QTest::newRow("total 0") << 0.0 << 0.0 << QVariant();
        // A total below zero gives no share, just like total 0, instead of -500.
        QTest::newRow("negative total") << 5.0 << -1.0 << QVariant();
    }
    void usageShares()
    {
        QFETCH(double, part);
        QFETCH(double, total);
        QFETCH(QVariant, share);
        // The whole QVariant is compared, so "no share" cannot pass as 0 %.
        QCOMPARE(SharePercent(part, total), share);
    }

    void usageReport()
    {
        ScriptedUiScope ui;
        TFormRttRapor f;
        // Expected summary row of one dealer: amounts outside and inside the headquarters' list,
        // the number of lines behind each, then the shares of the amounts (tdt, tit) and of the
        // line counts (tda, tia).
        struct Row {
            const char *dealer;
            double disi, ici;
            int disiKa, iciKa;
            QVariant tdt, tit, tda, tia;
        };
        // Lists again with the form's current criteria, then compares the R56 dealers only. The
        // lambda returns nothing because the QtTest macros leave it with a bare return.
        const auto check = [&](const QVector<Row> &rows) {
            f.btnListClick();
            QStringList dealers;
            for (int r = 0; r < f.QueryOzet->recordCount(); ++r) {
                const QString dealer = f.QueryOzet->rowValue(r, u"BAYI_KOD"_s).toString();
                if (dealer.startsWith(u"R56"_s)) dealers << dealer;
            }
            // The count is checked first, since the lookups below would not notice a dealer that
            // should have been left out.
            QCOMPARE(dealers.size(), rows.size());
            for (const Row &row : rows) {
                QVERIFY(f.QueryOzet->locate(u"BAYI_KOD"_s, QString::fromLatin1(row.dealer)));
                QCOMPARE(f.QueryOzet->value(u"NORVA_DISI"_s).toDouble(), row.disi);
                QCOMPARE(f.QueryOzet->value(u"NORVA_ICI"_s).toDouble(), row.ici);
                QCOMPARE(f.QueryOzet->value(u"NORVA_DISI_KA"_s).toInt(), row.disiKa);
                QCOMPARE(f.QueryOzet->value(u"NORVA_ICI_KA"_s).toInt(), row.iciKa);
                // Field names and expected values are matched by position, so both lists must keep
                // the same order.
                const QStringList shares{u"TDT_YUZ"_s, u"TIT_YUZ"_s, u"TDA_YUZ"_s, u"TIA_YUZ"_s};
                const QVariantList expected{row.tdt, row.tit, row.tda, row.tia};
                for (int i = 0; i < shares.size(); ++i) {
                    const QVariant v = f.QueryOzet->value(shares[i]);
                    // Null is compared before the number because a null variant converts to 0.0
                    // and would pass for a share of 0 %.
                    QVERIFY2(v.isNull() == expected[i].isNull() && (v.isNull() || v.toDouble() == expected[i].toDouble()),
                             qPrintable(QString::fromLatin1(row.dealer) + u' ' + shares[i] + u" = "_s + v.toString()));
                }
            }
        };
        f.deFatura1->setDate(QDate(2026, 5, 1));
        f.deFatura2->setDate(QDate(2026, 5, 31));   // the whole last day: R56C's invoice at 18:00
        // Defaults: foreign vehicles and lines without a work order left out.
        check({{"R56A", 50, 150, 1, 2, 25.0, 75.0, 33.0, 67.0}, {"R56B", 125, 875, 1, 1, 12.0, 88.0, 50.0, 50.0}});
        // Index 0 lets in the foreign vehicle and also the line of 1000 whose work order R56-X
        // does not exist. R56A becomes 1050 of 1200 = 87.5, so 88, and 150 of 1200 = 12.5, so 12.
        // R56C's 100 and -100 add up to 0: no amount shares, but one line each way, hence 50 and
        // 50.
        f.cbYabanci->setCurrentIndex(0);
        check({{"R56A", 1050, 150, 2, 2, 88.0, 12.0, 50.0, 50.0},
               {"R56B", 125, 875, 1, 1, 12.0, 88.0, 50.0, 50.0},
               {"R56C", 100, -100, 1, 1, QVariant(), QVariant(), 50.0, 50.0}});
        // R56-1 and R56-3 are of type A, so only R56B's order of type H remains; R56A's line
        // without an order drops out too.
        f.cbIsEmri->setCurrentIndex(2);   // only damage work orders
        check({{"R56B", 125, 875, 1, 1, 12.0, 88.0, 50.0, 50.0}});
        // Both filters go back to their earlier positions before the dealer is chosen, so the
        // detail below rests on R56A's 50 and 150 again.
        f.cbIsEmri->setCurrentIndex(0);
        f.cbYabanci->setCurrentIndex(1);
        f.lcBayi->setCurrentIndex(f.lcBayi->findData(u"R56A"_s));
        f.btnListClick();
        // Detail: one row per code; the footer's sums carry their shares.
        QCOMPARE(f.Query1->recordCount(), 2);
        QVERIFY(f.Query1->locate(u"PI_KOD"_s, u"L56K1"_s));
        // K1 has two invoice lines that count. Joined to its three models in the master they would
        // give 6.
        QCOMPARE(f.Query1->value(u"TUMU_KA"_s).toInt(), 2);
        // 50 of 200 is 25 %. The line counts below give 2 of 3, so 67 %, and the column of the
        // total itself carries no prefix.
        QVERIFY2(f.cxGrid1DBTableView1->footerText(u"NORVA_DISI"_s).startsWith(u"(%25) "_s),
                 qPrintable(f.cxGrid1DBTableView1->footerText(u"NORVA_DISI"_s)));
        QVERIFY(f.cxGrid1DBTableView1->footerText(u"NORVA_ICI_KA"_s).startsWith(u"(%67) "_s));
        QVERIFY(!f.cxGrid1DBTableView1->footerText(u"TUMU"_s).startsWith(u"("_s));
        // The summary used the detail's conditions.
        QCOMPARE(f.QueryOzet->recordCount(), 1);
        f.pcRapor->setCurrentIndex(1);
        SaveScreenshot(&f, u"reports_labour_code_usage.png"_s);
    }

    void launcherWalks()
    {
        // The handlers are registered before any button is clicked, because each dialog opens
        // during the click and is answered by its object name.
        ScriptedUiScope ui;
        QTemporaryDir dir;
        const QString pdf = dir.filePath(u"iscilik.pdf"_s), xlsx = dir.filePath(u"pivot.xlsx"_s),
                      usage = dir.filePath(u"kullanim.xlsx"_s);
        ui->onDialog(u"FormIscilikSor"_s, [](QDialog *d) {
            // The blank in the plate selects L56-1, so K1 and M1 reach the pivot.
            d->findChild<QLineEdit *>(u"edPlaka"_s)->setText(u"34 123"_s);
            d->findChild<QRadioButton *>(u"rgRaporTipi5"_s)->setChecked(true);
            SaveScreenshot(d, u"reports_labour_criteria.png"_s);
            d->findChild<QPushButton *>(u"btnTamam"_s)->click();
            return d->result();
        });
        ui->onDialog(u"FormIscilikRapor"_s, [&](QDialog *d) {
            auto *f = static_cast<TFormIscilikRapor *>(d);
            f->show();
            SaveScreenshot(f, u"reports_labour_pivot.png"_s);
            // The macros return without a value, which the outer handler cannot do as it returns
            // an int; the inner lambda gives them a void function to leave.
            [&] {
                QVERIFY(f->pivot);
                QVERIFY(f->pivot->isVisible());
                // WritePdf returns an error text, so an empty string means the file was written.
                QCOMPARE(WritePdf(BuildSourcePrint(*f->pivot->exportSource(true), u"İşçilik Raporu"_s), pdf), QString());
            }();
            // The file name is supplied before the click, since the export asks for it while the
            // click is still running.
            ui->fileName(xlsx);
            f->btnExcel->click();
            return int(QDialog::Rejected);
        });
        ui->onDialog(u"FormRttRapor"_s, [&](QDialog *d) {
            auto *f = static_cast<TFormRttRapor *>(d);
            f->show();
            // The list is filled first, so that the export has rows to write.
            f->btnList->click();
            ui->fileName(usage);
            f->btnExport->click();
            return int(QDialog::Rejected);
        });
        LauncherButtons();
        ShowReportsLauncher();
        TFormListe *launcher = nullptr;
        // The launcher is looked up among the top-level windows, as the call that shows it hands
        // nothing back here.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *l = qobject_cast<TFormListe *>(w)) launcher = l;
        QVERIFY(launcher);
        // The first button leads through the criteria dialog to the labour report, the second
        // straight to the usage report.
        for (const char *name : {"btnIscilikRapor", "btnIscilikKodRapor"}) {
            auto *b = launcher->findChild<QPushButton *>(QString::fromLatin1(name));
            QVERIFY2(b && b->isEnabled(), name);
            b->click();
        }
        QVERIFY2(ui->drained(), qPrintable(ui->texts().join(u'|')));
        const QString text = PdfText(pdf);
        QVERIFY2(text.contains(u"İşçilik Raporu"_s) && text.contains(u"L56A"_s), qPrintable(text));
        const QString pivot = XlsxCells(xlsx);
        // 300 is M1's total, 2 x 1.5 x 100, so the export must carry computed values and not only
        // headings.
        QVERIFY2(pivot.contains(u"L56A"_s) && pivot.contains(u"300"_s), qPrintable(pivot));
        const QString list = XlsxCells(usage);
        QVERIFY2(list.contains(u"Bayi Tanımlı"_s) && list.contains(u"L56K1"_s), qPrintable(list));
    }
};

// The moc include that follows is needed because the Q_OBJECT class is declared in this source
// file and not in a header.
VELMORA_TEST_MAIN(TstLabourReports)
#include "tst_labour_reports.moc"
