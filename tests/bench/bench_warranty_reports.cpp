// The warranty reports. (1) The claim item report over 1 000 000 claim items of 100 000
// claims: the window's run (statement on the reports connection, rows into the dataset, the
// columns captioned) and its first screen painted, against a bare libpq fetch of the same
// statement with the same values (target: at most 1.5x). (2) The campaign parts report over
// 500 dealers x 2 000 campaign parts: the window's statement through the runner against its
// bare fetch (target: at most 2x), and the pivot over the rows on top. Memory of the rows per
// row. The best of three rounds each, rounds interleaved. Runs on the test database of a test
// run (tests/bench/run-benches.sh gives the environment).
#include "tests/support/test_registry.h"
#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/dm/data_module.h"
#include "core/grid/grid_view.h"
#include "core/pivot/pivot_view.h"
#include "core/ui/check_combo.h"
#include "reports/claim_item_reports.h"
#include "reports/report_framework.h"
#include "reports/technical_campaign_reports.h"
#include "tests/bench/bench_support.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_db.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <cstdio>

namespace {

// The statement's values as texts, in the order its placeholders appear.
QList<QByteArray> texts(const ReportQuery &q)
{
    QList<QByteArray> out;
    const QVariantMap params = q.params();
    for (const QString &name : parseStatement(q.sql()).names) {
        QVariant v;
        for (auto it = params.begin(); it != params.end(); ++it)
            if (it.key().compare(name, Qt::CaseInsensitive) == 0) v = it.value();
        out << (v.typeId() == QMetaType::QDateTime ? v.toDateTime().toString(Qt::ISODate).toUtf8() : v.toString().toUtf8());
    }
    return out;
}

}   // namespace

VELMORA_TEST_ENTRY_POINT
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    VelmoraApplication app(argc, argv);
    ScriptedUiScope ui;
    PgConnection &c = DM1().Database1();
    c.open(TestDatabase::instance().adminSettings(TestDatabase::instance().firmSchema()));
    SetMainConnection(&c);
    std::printf("filling 100 000 claims with 1 000 000 items, 500 dealers, 2 000 campaign parts...\n");
    std::fflush(stdout);
    c.execScript(QStringLiteral(
        "INSERT INTO SERVISLR (SER_KOD, SER_ADI, SER_ADI2, ORG_TIP, DURUM) "
        "SELECT 'BW' || lpad(g::text, 4, '0'), 'BENCH SERVİS ' || g, 'BENCH ' || g, 1 + g % 2, '1' "
        "FROM generate_series(0, 499) g ON CONFLICT DO NOTHING;"
        "INSERT INTO CLAIMEXM (EX_NO, EX_BAYI, EX_TARIH, EX_TARIH2, EX_DONEM, CLAIM_PRC_ISK) "
        "SELECT 990000 + g, 'BW' || lpad(g::text, 4, '0'), DATE '2025-01-01', DATE '2025-01-31', '2025/01', 10 "
        "FROM generate_series(0, 499) g ON CONFLICT DO NOTHING;"
        "INSERT INTO CLAIMM (CL_BAYI, CL_CLAIMNO, CL_SASE, CL_ISEMRI, CL_ARACTIP, CL_GARTIP, CL_DURUM, CL_TAMIRTRH, CL_EXNO) "
        "SELECT 'BW' || lpad((g % 500)::text, 4, '0'), 5000000 + g, 'BCH' || g, 'IE' || g, 'TOUR13', 'W', 'O', "
        "TIMESTAMP '2025-01-01' + (g % 365) * interval '1 day', 990000 + g % 500 "
        "FROM generate_series(0, 99999) g ON CONFLICT DO NOTHING;"
        "INSERT INTO CLAIMI (CI_BAYI, CI_CLAIMNO, CI_HATANO, CI_TIP, CI_SIRANO, CI_KOD, CI_AD, CI_SURE, CI_MIKTAR, CI_TTUTAR, CI_GUNTUTAR) "
        "SELECT 'BW' || lpad((g / 10 % 500)::text, 4, '0'), 5000000 + g / 10, 1, 1 + g % 5, (g % 10)::smallint, "
        "'BP' || lpad((g % 2000)::text, 5, '0'), 'YEDEK PARÇA ' || (g % 997), 1.5, 1 + g % 3, (g % 900) * 1.25, (g % 800) * 1.1 "
        "FROM generate_series(0, 999999) g ON CONFLICT DO NOTHING;"
        "INSERT INTO IPAKET (IPNO, ADI, ORG_TIP) VALUES (990001, 'BENCH PAKET', 2) ON CONFLICT DO NOTHING;"
        "INSERT INTO IPARCAYR (IPNO, STOK_KOD_NO, STOK_ADI_TR, MIKTAR, BRFYT) "
        "SELECT 990001, 'BP' || lpad(g::text, 5, '0'), 'KAMPANYA PARÇASI ' || g, 1 + g % 2, 10 "
        "FROM generate_series(0, 1999) g ON CONFLICT DO NOTHING;"
        "INSERT INTO KAMPDOC (DOC_NO, KAMPKOD, ORG_TIP, PAKETKOD, TIP) VALUES (990101, 'BENCH-TB', 2, 990001, 'T') "
        "ON CONFLICT DO NOTHING;"
        "INSERT INTO KAMPANYA (DOC_NO, SASE_NO, YAPILDI, YAP_BAYI, YAP_TRH) "
        "SELECT 990101, 'BKCH' || g, 1, 'BW' || lpad((g % 500)::text, 4, '0'), DATE '2025-06-01' + g % 200 "
        "FROM generate_series(0, 4999) g;"
        "INSERT INTO BAYIYPSPB (MUS_TES, STOK_KOD, MIKTAR, TARIH, ORG_TIP) "
        "SELECT 'BW' || lpad((g % 500)::text, 4, '0'), 'BP' || lpad((g % 2000)::text, 5, '0'), 1 + g % 4, "
        "DATE '2025-01-01' + g % 300, 2 FROM generate_series(0, 299999) g;"
        "ANALYZE CLAIMM; ANALYZE CLAIMI; ANALYZE SERVISLR; ANALYZE BAYIYPSPB; ANALYZE KAMPANYA; ANALYZE IPARCAYR;"));

    // (1) the claim item report: run and first screen against the bare fetch
    TSorgu s;
    ClearSorgu(s);
    s.sec1 = 7;
    s.sec2 = 5;
    s.SorguSecLInt1 = 5000000;
    s.SorguSecLInt2 = 5099999;
    const ReportQuery q = TFormClaimDetayList::BuildQuery(s, WarrantyLabourRate());
    std::vector<double> bare, report;
    size_t bytesPerRow = 0;
    int rows = 0;
    for (int round = 0; round < 3; ++round) {
        const Bare b = bareFetch(c, q.sql(), texts(q));
        bare.push_back(double(b.ms));
        rows = b.rows;
        const size_t heapBefore = heapInUse();
        QElapsedTimer t;
        t.start();
        {
            TFormClaimDetayList f(0);
            f.run(s);
            f.show();
            f.cxGrid1DBTableView1->grab();   // the first screen painted
            report.push_back(double(t.elapsed()));
            bytesPerRow = (heapInUse() - heapBefore) / size_t(std::max(1, f.Query1->recordCount()));
        }
    }
    const double b1 = *std::min_element(bare.begin(), bare.end()), r1 = *std::min_element(report.begin(), report.end());
    std::printf("claim item rows %d\nbare libpq fetch: %.0f ms\nclaim item report, run and first screen: %.0f ms\n"
                "ratio: %.2f (target <= 1.5)\nmemory of the rows: %zu bytes a row\n",
                rows, b1, r1, r1 / b1, bytesPerRow);

    // (2) the campaign parts report
    std::vector<double> bare2, report2, pivot2;
    int rows2 = 0;
    size_t bytes2 = 0;
    for (int round = 0; round < 3; ++round) {
        TFormTeknikKampanyaParcaRapor f;
        f.cbOrg->setCurrentIndex(f.cbOrg->findData(2));
        f.ccKampanya->setCheckedValues({990101});
        // A start date, so that every value of the bare fetch is given (it passes no nulls).
        f.dtTarih1->setDate(QDate(2024, 1, 1));
        const ReportQuery pq = f.buildQuery();
        const Bare b = bareFetch(c, pq.sql(), texts(pq));
        bare2.push_back(double(b.ms));
        Dataset d(&c);
        pq.applyTo(d);
        const size_t heapBefore = heapInUse();
        QElapsedTimer t;
        t.start();
        RunReportQuery(d);
        report2.push_back(double(t.elapsed()));
        rows2 = d.recordCount();
        bytes2 = (heapInUse() - heapBefore) / size_t(std::max(1, rows2));
        t.restart();
        f.btnListClick();
        pivot2.push_back(double(t.elapsed()));
    }
    const double b2 = *std::min_element(bare2.begin(), bare2.end()), r2 = *std::min_element(report2.begin(), report2.end());
    std::printf("campaign parts rows %d\nbare libpq fetch: %.0f ms\ncampaign parts statement through the runner: %.0f ms\n"
                "ratio: %.2f (target <= 2)\nmemory of the rows: %zu bytes a row\nwindow's list with its pivot: %.0f ms\n",
                rows2, b2, r2, r2 / b2, bytes2, *std::min_element(pivot2.begin(), pivot2.end()));
    SetMainConnection(nullptr);
    return 0;
}
