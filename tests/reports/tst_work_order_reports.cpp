// The work-order reports over a small fixture of their own dealers: the criteria record to
// work-order numbers as one case table for the list and the analyses, the follow-up join and
// its "Fatura", each analysis kind's figures, the distribution, the monthly amounts' year
// bounds and the service visit reports as a case table; then walks from the launcher through
// the dialog, the list with its details, sorting, search, prints (pdftotext), export
// (openpyxl), the kind-1 pivot, the monthly amounts' RTF, and a bad model year.
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/chart/chart_helper.h"
#include "core/dm/data_module.h"
#include "core/data/field_roles.h"
#include "core/export/grid_export.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_view.h"
#include "core/pivot/pivot_view.h"
#include "core/print/report_print.h"
#include "core/runtime/runtime_state.h"
#include "core/services/neighbours.h"
#include "reports/monthly_model_amounts.h"
#include "reports/reports_launcher.h"
#include "reports/reports_services.h"
#include "reports/service_visits.h"
#include "reports/work_order_analysis.h"
#include "reports/work_order_criteria.h"
#include "reports/work_order_distribution.h"
#include "reports/work_order_list.h"
#include "tests/core/tst_startup_fixture.h"
#include "tests/reports/report_test_db.h"
#include "tests/support/robot.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_main.h"
#include "tests/support/tool_output.h"
#include "workshop/campaigns.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// The time defaults to midnight, so an upper bound written as at(2026, 3, 12) lies before that
// day's work. The cases for a whole last day depend on this.
QDateTime at(int y, int m, int d, int h = 0, int min = 0) { return QDateTime(QDate(y, m, d), QTime(h, min)); }

// A confirmed record without criteria, as the dialog leaves it with nothing chosen.
TSorgu confirmed()
{
    TSorgu s;
    ClearSorgu(s);
    // "T" marks the record as accepted. With another value the builders ignore the criteria, as
    // the second case of criteria() shows, and a test would pass or fail on unfiltered rows.
    s.GeriDon = QStringLiteral("T");
    return s;
}

// Dealers T55A (automotive, region 1), T55B (bus, region 2), T55C (both, region 1); work
// orders T55-1 to T55-4 for the criteria; T55D with T56-1 to T56-4 for the analyses' figures.
const char *const kFixture[] = {
    "INSERT INTO SERVISLR (SER_KOD, SER_ADI, SER_ADI2, ORG_TIP, BOLGE) VALUES "
    "('T55A', 'T55 ANKARA OTOMOTİV', 'T55 ANKARA', 1, 'T55BOLGE1'), ('T55B', 'T55 BURSA OTOBÜS', 'T55 BURSA', 2, 'T55BOLGE2'), "
    "('T55C', 'T55 ÇORUM', 'T55 ÇORUM', 3, 'T55BOLGE1'), ('T55D', 'T55 DENİZLİ', 'T55 DENİZLİ', 2, 'T55BOLGE3'), "
    "('T55E', 'T55 EDİRNE ALT BAYİ', 'T55 EDİRNE', 2, 'T55BOLGE3'), ('T55S', 'T55 SATICI', 'T55 SATICI', 1, 'T55BOLGE4'), "
    "('T55T', 'T55 TOKAT', 'T55 TOKAT', 1, 'T55BOLGE4')",
    "INSERT INTO MODELKOD (MODEL_KOD, MODEL_AD, ORG_TIP) VALUES ('T55OM', 'T55 BİNEK', 1), ('T55OB', 'T55 OTOBÜS', 2)",
    "INSERT INTO MODEL (ARC_MODEL_KODU, ARC_MODEL_ADI, MODEL, CINS, ORG_TIP) VALUES "
    "('T55CAR', 'T55 Binek 1.6', 'T55OM', 'OM', 1), ('T55BUS', 'T55 Otobüs 12m', 'T55OB', 'OB', 2)",
    "INSERT INTO CARI (CARI_KOD, URL) VALUES ('T55A', 'CC1')",
    "INSERT INTO BAYICARI (BAYI_KOD, CARI_KOD, FIRMA_ADI, FIRMA_ADI2, TEL1, ILI) VALUES "
    "('T55A', 'C1', 'Şükrü Öztürk', 'Nakliyat', '0532 111 22 33', 'ANKARA'), ('T55B', 'C2', 'Ayşe Yılmaz', NULL, NULL, 'BURSA'), "
    "('T55D', 'C3', 'Deniz Turizm', NULL, NULL, 'DENİZLİ'), ('T55D', 'C4', 'Kaya Taşımacılık', NULL, NULL, 'İZMİR')",
    "INSERT INTO BAYICARI (BAYI_KOD, CARI_KOD, FIRMA_ADI, MERKEZ_BAYI) VALUES ('T55E', 'CX', 'T55 DENİZLİ', 'T55D')",
    "INSERT INTO ISEMRI (SERVIS_KOD, IS_EMRI_NO, IE_TIP, CARI_KOD, SASI_NO, ARAC_TIP, ARAC_MODEL, PLAKA_NO, KM, "
    "ARAC_GIRIS_TRH, TAHMINI_TES_TRH, CIKIS_TRH, KAPANDI, FYILI, KAMPIE_NO, TEKRAR, PAR_TOP_TUTAR, IS_TOP_TUTAR, TOP_TUTAR, "
    "TESLIM_ED_TEL) VALUES "
    "('T55A', 'T55-1', 'B', 'C1', 'T55CH1', 'T55CAR', '07', '34T551', 1000, '2026-03-10 09:00', '2026-03-12 14:00', "
    " '2026-03-12 15:00', 'E', 2026, 5501, 'E', 100, 50, 150, '(532)999 2233'), "
    "('T55A', 'T55-2', 'A', 'C1', 'T55CH2', 'T55CAR', '2019', '34T552', 2000, '2026-04-05 09:00', NULL, NULL, 'H', 2026, "
    " NULL, 'F', 20, 30, 50, NULL), "
    "('T55B', 'T55-3', 'H', 'C2', 'T55CH3', 'T55BUS', '2020', '06T553', 3000, '2025-11-20 10:00', '2025-11-25 10:00', "
    " NULL, 'E', 2025, NULL, NULL, 0, 0, 0, NULL), "
    "('T55C', 'T55-4', 'B', NULL, 'T55CH4', 'T55XXX', NULL, '16T554', 4000, '2026-05-01 10:00', '2026-05-02 10:00', "
    " NULL, 'E', 2026, NULL, NULL, 0, 0, 0, NULL)",
    "INSERT INTO IYSIZIN (TIP, TELEFON, GSM_IZIN, ARAMA_IZIN) VALUES ('M', '0532 999 22 33', 1, 0)",
    "INSERT INTO ISEAYRIN (SERVIS_KOD, ISEMRI_NO, SIRANO, STOK_KOD_NO, YEDEK_P_ADI, STOK_MIKTAR, STOK_FIYATI, GARANTI_TIPI, "
    "CLAIMNO) VALUES ('T55A', 'T55-1', 1, 'T55P1', 'FREN BALATASI', 1, 100, 'G', 900), "
    "('T55B', 'T55-3', 1, 'T55P2', 'AYNA', 1, 0, 'G', 901)",
    "INSERT INTO ISCILIK (SERVIS_KOD, ISEMRI_NO, SIRANO, ARIZA_KODU, ARIZA_ADI, QTY, SURE, ISCILIK_B_FIYATI) VALUES "
    "('T55A', 'T55-1', 1, 'T55L1', 'BALATA DEĞİŞİMİ', 1, 0.5, 100)",
    "INSERT INTO CLAIMM (CL_BAYI, CL_CLAIMNO, CL_SASE, CL_ISEMRI, CL_ARACTIP, CL_GARTIP, CL_DURUM, CL_MER_ONAY) VALUES "
    "('T55A', 900, 'T55CH1', 'T55-1', 'T55CAR', 'G', 'O', 'T'), ('T55B', 901, 'T55CH3', 'T55-3', 'T55BUS', 'G', 'R', 'F')",
    "INSERT INTO SERFAT (BAYI_KOD, SATIS_NO, FYILI, TARIH) VALUES ('T55A', 'F1', 2026, '2026-04-07'), "
    "('T55A', 'F2', 2026, '2026-04-20')",
    "INSERT INTO SERFATDT (BAYI_KOD, SATIS_NO, FYILI, PARCA_ISCILIK, PI_KOD, IENO) VALUES "
    "('T55A', 'F1', 2026, 'P', 'X', 'T55-2'), ('T55A', 'F2', 2026, 'P', 'X', 'T55-2')",
    "INSERT INTO SRTELRAP (BAYI_KOD, RAP_NO, SASE_NO, ARAMA_TRH) VALUES ('T55B', 1, 'T55CH3', '2025-11-28')",
    "INSERT INTO MKAMPIE (SNO, ADI, ORG_TIP, ALT_TIP, KAMP_TIP, MER_FAT_ISC, MER_FAT_YP) VALUES "
    "(5501, 'T55 KAMPANYA', 1, 'S', 1, 10, 20), (5601, 'T56 OTOBÜS KAMPANYA', 2, 'S', 2, 30, 50)",
    // The analyses' dealer: three orders of customer C3 on two vehicles, one of C4 without a
    // chassis; a bus part and a labour line on T56-1 of campaign 5601.
    "INSERT INTO ISEMRI (SERVIS_KOD, IS_EMRI_NO, IE_TIP, CARI_KOD, SASI_NO, ARAC_TIP, ARAC_GIRIS_TRH, TAHMINI_TES_TRH, "
    "CIKIS_TRH, KAPANDI, FYILI, KAMPIE_NO) VALUES "
    "('T55D', 'T56-1', 'B', 'C3', 'T56CH1', 'T55BUS', '2026-01-15 09:00', '2026-01-20 09:00', '2026-01-20 10:00', 'E', 2026, 5601), "
    "('T55D', 'T56-2', 'A', 'C3', 'T56CH1', 'T55BUS', '2026-02-10 09:00', NULL, NULL, 'H', 2026, NULL), "
    "('T55D', 'T56-3', 'A', 'C3', 'T56CH2', 'T55BUS', '2026-02-11 09:00', NULL, NULL, 'H', 2026, NULL), "
    "('T55D', 'T56-4', 'B', 'C4', NULL, 'T55BUS', '2026-02-12 09:00', NULL, NULL, 'H', 2026, NULL)",
    "INSERT INTO STOK (STOK_NO, STOK_KOD_NO, STOK_ADI_TR, ORG_KOD, KAYNAK, RABAT) VALUES (955601, 'T56P1', 'OTOBÜS FİLTRE', 2, 'T', 'T56R')",
    "INSERT INTO RABAT (ORG_TIP, RABAT, SIP_TIP, ISK_ORAN) VALUES (2, 'T56R', 'S', 25)",
    "INSERT INTO STOKFYTLIST (STOK_KOD_NO, FIYAT, TARIH) VALUES ('T56P1', 80, '2025-12-01'), ('T56P1', 90, '2026-01-18')",
    "INSERT INTO PARAMLIST (BAYI, KEY1, KEY2, KEY3, NUM3, TEXT1) VALUES ('ZZ', 1, 5601, '_SRV_KAMP', 40, 'T56P1')",
    "INSERT INTO ISEAYRIN (SERVIS_KOD, ISEMRI_NO, SIRANO, STOK_KOD_NO, YEDEK_P_ADI, STOK_MIKTAR, STOK_FIYATI, GARANTI_TIPI, "
    "CLAIMNO) VALUES ('T55D', 'T56-1', 1, 'T56P1', 'OTOBÜS FİLTRE', 2, 100, 'G', 950)",
    "INSERT INTO ISCILIK (SERVIS_KOD, ISEMRI_NO, SIRANO, ARIZA_KODU, ARIZA_ADI, QTY, SURE, ISCILIK_B_FIYATI) VALUES "
    "('T55D', 'T56-1', 1, 'T56L1', 'FİLTRE DEĞİŞİMİ', 1, 2, 50)",
    "INSERT INTO CLAIMM (CL_BAYI, CL_CLAIMNO, CL_SASE, CL_ISEMRI, CL_ARACTIP, CL_GARTIP, CL_DURUM) VALUES "
    "('T55D', 950, 'T56CH1', 'T56-1', 'T55BUS', 'G', 'O')",
    "INSERT INTO CLAIMI (CI_BAYI, CI_CLAIMNO, CI_HATANO, CI_TIP, CI_SIRANO, CI_KOD, CI_FIYAT, CI_MIKTAR, CI_TUTAR, CI_TTUTAR, "
    "CI_GUNTUTAR) VALUES ('T55D', 950, 1, 2, 1, 'T56P1', 110, 2, 220, 200, 180)",
    // The bulletin: campaign 5650 (bus) with package part T56P9 x 7, done on T56-1.
    "INSERT INTO KAMPDOC (DOC_NO, ORG_TIP, AKTIF, KAMPKOD, PAKETKOD) VALUES (5650, 2, 'E', 'T56-BLT', 5651)",
    "INSERT INTO IPAKET (IPNO, ADI, ORG_TIP) VALUES (5651, 'T56 BÜLTEN PAKETİ', 2)",
    "INSERT INTO IPARCAYR (IPNO, STOK_KOD_NO, MIKTAR) VALUES (5651, 'T56P9', 7)",
    "INSERT INTO KAMPANYA (DOC_NO, SASE_NO, YAPILDI, YAP_BAYI, YAP_IENO) VALUES (5650, 'T56CH1', 1, 'T55D', 'T56-1')",
    "INSERT INTO BAYIYPSPB (MUS_TES, STOK_KOD, MIKTAR, ORG_TIP, TARIH) VALUES ('T55D', 'T56P9', 10, 2, '2026-01-02')",
    "INSERT INTO BSATIS (BAYI, YIL, SATIS_NO, SIRANO, CARIKOD, TIP, SAT_TIP, STOK_KODU, MIKTAR) VALUES "
    "('T55E', 2026, 1, 1, 'CX', 'İ', 'P', 'T56P9', 2)",
    "INSERT INTO SERSTK (SER_KOD, STOK_KOD, MIKTAR) VALUES ('T55D', 'T56P9', 4)",
};

// The criteria record of a case: a base the column values change.
struct Case {
    // Put in front of the numbers found when a case fails, since the whole table runs in one test
    // function.
    QString name;
    // Applied to a fresh confirmed() record, so a case names only what it changes and takes
    // nothing over from the case before it.
    std::function<void(TSorgu &)> set;
    QStringList list;       // work orders of the list
    QStringList analysis;   // of the analyses ("=" the same)
};

}   // namespace

// The tests share one database, and rows added by a test mostly stay there. Qt Test runs the slots
// in the order of their declaration, and several depend on it: launcherWalkList counts T57-4,
// which notComeToService adds, and monthlyAmountsRtfAndChart reads the 2031 rows of
// monthlyAmountsYear. The other way round, criteria() and listRows() expect only the fixture's
// orders, so they must come before frequencyAndEntries and notComeToService. Before moving a slot
// or adding rows, check which later expectations count them.
class TstWorkOrderReports : public QObject {
    Q_OBJECT
    std::unique_ptr<StartupTestEnv> env;
    PgConnection &db() { return DM1().Database1(); }

    // Runs a built statement and returns its distinct work-order numbers. The prefix keeps other
    // dealers' orders out, so "no criteria" can expect four numbers although the fixture also
    // holds T56-1 to T56-4. An analysis may give several rows for one order, so duplicates are
    // dropped.
    QStringList numbers(const ReportQuery &q, const char *prefix = "T55-")
    {
        Dataset d(&db());
        q.applyTo(d);
        d.open();
        QStringList out;
        for (int r = 0; r < d.recordCount(); ++r) {
            const QString no = d.rowValue(r, u"IS_EMRI_NO"_s).toString();
            if (no.startsWith(QLatin1String(prefix)) && !out.contains(no)) out << no;
        }
        // Sorted as text, because the row order is not under test here. Expected lists must be
        // written in the same order.
        out.sort();
        return out;
    }
    // Opens the analysis of one kind and returns its dataset, which keep owns. A second call with
    // the same keep destroys the earlier dataset, so its figures must be read before the next
    // call.
    Dataset *analysis(int kind, const std::function<void(TSorgu &)> &set, std::unique_ptr<Dataset> &keep)
    {
        TSorgu s = confirmed();
        // Set before the callback runs, so the callback sees the kind and could still change it.
        s.sec4 = kind;
        set(s);
        keep = std::make_unique<Dataset>(&db());
        TFormIsEmirList2::BuildQuery(s).applyTo(*keep);
        keep->open();
        return keep.get();
    }
    QVariant cell(Dataset &d, const QString &keyField, const QVariant &key, const QString &field)
    {
        for (int r = 0; r < d.recordCount(); ++r)
            if (d.rowValue(r, keyField) == key) return d.rowValue(r, field);
        return QVariant(u"<none>"_s);
    }

private Q_SLOTS:
    void initTestCase()
    {
        env = std::make_unique<StartupTestEnv>();
        // The function returns the failure as text, and an empty text means the database is open.
        // A failure here makes Qt Test skip the test functions, which could not run without the
        // fixture.
        if (const QString failed = OpenReportDatabase(kFixture, 120, true); !failed.isEmpty()) QFAIL(qPrintable(failed));
        SignInAsReportAdministrator();
        // Follow-up rows for the signed-in user and for one other. T55-1 is expected on 2026-03-01
        // and carries invoice F1, T55-2 is expected on 2026-06-01. The third row gives T55-2 an
        // earlier date and an invoice, but under another user, so a join that forgot the user
        // would show it.
        db().exec(u"INSERT INTO ZTMP_BAKIMTAKIP (USERID, BAKIM_SERVIS_KOD, SASE_NO, BAKIM_TRH, TAH_GELIS_TRH, SERVIS_KOD, "
                  "IS_EMRI_NO, SATIS_NO) VALUES ('admin', 'T55A', 'T55CH1', '2025-03-01', '2026-03-01', 'T55A', 'T55-1', 'F1'), "
                  "('admin', 'T55A', 'T55CH2', '2025-06-01', '2026-06-01', 'T55A', 'T55-2', ''), "
                  "('ayse.kaya', 'T55A', 'T55CH2', '2025-03-01', '2026-03-01', 'T55A', 'T55-2', 'F9')"_s);
    }
    void cleanupTestCase() { SetMainConnection(nullptr); }

    // --- the criteria, for the list and the analyses ------------------------------------------
    void criteria()
    {
        // The four criteria orders of dealers T55A, T55B and T55C. T55D's orders run through the
        // same statements but are dropped by the prefix in numbers().
        const QStringList all{u"T55-1"_s, u"T55-2"_s, u"T55-3"_s, u"T55-4"_s};
        // Organisations are bits: 2 takes T55B (2) and T55C (3, since 3 & 2 is 2) but not T55A
        // (1). A dealer organisation of 0 empties the list, while the analyses ignore it. Model
        // year "7" finds the stored '07' and not '2019'. The call-back case leaves out T55-3,
        // which was called on 2025-11-28, three days after its closing date, and also T55-2, which
        // is still open.
        const QVector<Case> cases{
            {u"no criteria"_s, [](TSorgu &) {}, all, {u"="_s}},
            {u"GeriDon other than T runs unfiltered"_s,
             [](TSorgu &s) {
                 s.GeriDon = u"0"_s;
                 // This dealer alone would leave just T55-3, so getting all four orders proves
                 // that the record was not applied.
                 s.SorguSecStr = u"T55B"_s;
             },
             all, {u"="_s}},
            {u"dealer organisation -"_s, [](TSorgu &s) { s.BayiOrg = 0; }, {}, all},
            {u"dealer organisation bus (bit mask)"_s, [](TSorgu &s) { s.BayiOrg = 2; }, {u"T55-3"_s, u"T55-4"_s}, {u"="_s}},
            {u"vehicle organisation automotive"_s, [](TSorgu &s) { s.AracOrg = 1; }, {u"T55-1"_s, u"T55-2"_s}, {u"="_s}},
            {u"dealer"_s, [](TSorgu &s) { s.SorguSecStr = u"T55A"_s; }, {u"T55-1"_s, u"T55-2"_s}, {u"="_s}},
            {u"region"_s,
             [](TSorgu &s) {
                 s.SorguSecStr = u"T55BOLGE1"_s;
                 // With 1 here SorguSecStr is read as a region and not as a dealer code. T55A and
                 // T55C share T55BOLGE1, which gives three orders.
                 s.SorguInt = 1;
             },
             {u"T55-1"_s, u"T55-2"_s, u"T55-4"_s}, {u"="_s}},
            {u"closing date, the whole last day"_s,
             [](TSorgu &s) {
                 s.trh3 = at(2026, 3, 12);
                 // Both bounds are midnight of the same day, while T55-1 has 14:00 and 15:00 on
                 // it. Comparing with the bare value would find nothing, so the upper bound has to
                 // reach to the end of the day.
                 s.trh4 = at(2026, 3, 12);
             },
             {u"T55-1"_s}, {u"="_s}},
            {u"entry dates"_s,
             [](TSorgu &s) {
                 s.trh1 = at(2026, 1, 1);
                 // T55-2 entered at 09:00 on this last day and must still be found. T55-3
                 // (November 2025) and T55-4 (May 2026) lie outside on either side.
                 s.trh2 = at(2026, 4, 5);
             },
             {u"T55-1"_s, u"T55-2"_s}, {u"="_s}},
            {u"first invoice date"_s,
             [](TSorgu &s) {
                 s.trh5 = at(2026, 4, 1);
                 // T55-2 is on two invoices, of 7 and 20 April, and the earlier one falls on this
                 // last day. The next case starts on 10 April: the second invoice would fit, but
                 // only the first counts, so the list is empty. The analyses ignore these two
                 // dates and keep all four orders.
                 s.trh6 = at(2026, 4, 7);
             },
             {u"T55-2"_s}, all},
            {u"a later invoice is not the first"_s, [](TSorgu &s) { s.trh5 = at(2026, 4, 10); }, {}, all},
            {u"plate"_s, [](TSorgu &s) { s.SorguStrX = u"34T552"_s; }, {u"T55-2"_s}, {u"="_s}},
            {u"chassis list"_s,
             [](TSorgu &s) {
                 // Tells what the numbers in str3 are: 1 for chassis numbers here, 3 for
                 // work-order numbers in the next case.
                 s.sec8 = 1;
                 s.str3 = u"T55CH1,T55CH3"_s;
             },
             {u"T55-1"_s, u"T55-3"_s}, {u"="_s}},
            {u"work-order number list"_s,
             [](TSorgu &s) {
                 s.sec8 = 3;
                 // A line break separates entries just as the comma does above, and the blanks
                 // around T55-4 must be trimmed or it would match nothing.
                 s.str3 = u"T55-2\n T55-4 "_s;
             },
             {u"T55-2"_s, u"T55-4"_s}, {u"="_s}},
            {u"service campaign"_s, [](TSorgu &s) { s.str4 = u"5501"_s; }, {u"T55-1"_s}, {u"="_s}},
            {u"part used"_s, [](TSorgu &s) { s.str5 = u"T55P2"_s; }, {u"T55-3"_s}, {u"="_s}},
            {u"work-order types"_s, [](TSorgu &s) { s.Tip1 = u"B\nH"_s; }, {u"T55-1"_s, u"T55-3"_s, u"T55-4"_s}, {u"="_s}},
            {u"approved warranty"_s, [](TSorgu &s) { s.sec2 = 1; }, {u"T55-1"_s}, {u"="_s}},
            {u"call centre"_s, [](TSorgu &s) { s.SorguSecItem = u"CC1"_s; }, {u"T55-1"_s, u"T55-2"_s}, {u"="_s}},
            {u"main model"_s, [](TSorgu &s) { s.str1 = u"T55OB"_s; }, {u"T55-3"_s}, {u"="_s}},
            {u"model year read as a number"_s, [](TSorgu &s) { s.str12 = u"7"_s; }, {u"T55-1"_s}, {u"="_s}},
            {u"customer name, case and accents"_s, [](TSorgu &s) { s.str2 = u"ozturk nak"_s; }, {u"T55-1"_s, u"T55-2"_s},
             {u"="_s}},
            {u"vehicle kind OB"_s, [](TSorgu &s) { s.sec3 = 3; }, {u"T55-3"_s}, {u"="_s}},
            {u"open"_s, [](TSorgu &s) { s.sec5 = 1; }, {u"T55-2"_s}, {u"="_s}},
            {u"closed"_s, [](TSorgu &s) { s.sec5 = 2; }, {u"T55-1"_s, u"T55-3"_s, u"T55-4"_s}, {u"="_s}},
            {u"firm period"_s, [](TSorgu &s) { s.Yil = u"2025"_s; }, {u"T55-3"_s}, {u"="_s}},
            {u"a period of 1000 or less is ignored"_s, [](TSorgu &s) { s.Yil = u"999"_s; }, all, {u"="_s}},
            {u"no call-back within a month"_s, [](TSorgu &s) { s.sec6 = 1; }, {u"T55-1"_s, u"T55-4"_s}, {u"="_s}},
            {u"repeat work"_s, [](TSorgu &s) { s.sec7 = 1; }, {u"T55-1"_s}, {u"="_s}},
            {u"survey and repeat together"_s,
             [](TSorgu &s) {
                 s.sec6 = 1;
                 // The two conditions narrow each other. Survey alone gives T55-1 and T55-4,
                 // repeat alone gives T55-1, so joining them with "or" would wrongly keep T55-4.
                 s.sec7 = 1;
             },
             {u"T55-1"_s}, {u"="_s}},
            {u"follow-up join: the user's rows in the window"_s,
             [](TSorgu &s) {
                 s.sec10 = 1;
                 s.trh1 = at(2026, 2, 1);
                 // With the join, the window applies to the expected date of the follow-up row: 1
                 // March is inside for T55-1, 1 June is outside for T55-2, and T55-4 has no row at
                 // all. The analyses do not join; for them the same dates bound the entry, so the
                 // orders of 10 March, 5 April and 1 May remain.
                 s.trh2 = QDateTime(QDate(2026, 5, 30), QTime(23, 59, 59));
             },
             {u"T55-1"_s}, {u"T55-1"_s, u"T55-2"_s, u"T55-4"_s}},
        };
        for (const Case &c : cases) {
            TSorgu s = confirmed();
            c.set(s);
            // Only the statement builder is used here, no form, so the case checks the filter
            // alone.
            const QStringList list = numbers(TFormIsEmirList::BuildQuery(s));
            QVERIFY2(list == c.list, qPrintable(c.name + u": "_s + list.join(u',')));
            s.sec4 = 10;   // every work order with a number, as the list
            // Turns the "=" shorthand into the list's own expectation. The explicit lists mark the
            // criteria that the analyses read differently from the list.
            const QStringList expected = c.analysis == QStringList{u"="_s} ? c.list : c.analysis;
            const QStringList analysed = numbers(TFormIsEmirList2::BuildQuery(s));
            QVERIFY2(analysed == expected, qPrintable(c.name + u" (analysis): "_s + analysed.join(u',')));
        }
    }

    // A bad model year stops the statement before it runs, and the dialog refuses it.
    void badModelYear()
    {

        TSorgu s = confirmed();
        // The second character is the letter O, not a zero. The exception comes from BuildQuery
        // itself, with no dataset opened.
        s.str12 = u"2O07"_s;
        QVERIFY_THROWS_EXCEPTION(DbError, TFormIsEmirList::BuildQuery(s));
        s.sec4 = 1;
        QVERIFY_THROWS_EXCEPTION(DbError, TFormIsEmirList2::BuildQuery(s));

        ScriptedUiScope ui;
        bool stayed = false;
        // The handler must be registered before GetWorkOrderCriteria() is called, because that
        // call does not return until the dialog has ended.
        ui->onDialog(u"FormIEmriSor"_s, [&](QDialog *d) {
            d->findChild<QLineEdit *>(u"edModelYil"_s)->setText(u"yedi"_s);
            d->findChild<QPushButton *>(u"btnTamam"_s)->click();
            // Kept in a flag and checked after the call: QVERIFY leaves with a plain return, which
            // does not compile in a handler that returns an int.
            stayed = d->result() != QDialog::Accepted;
            // The refused dialog is still open, so the handler has to cancel it to let the call
            // return.
            d->findChild<QPushButton *>(u"btnVazgec"_s)->click();
            return d->result();
        });
        TSorgu got;
        GetWorkOrderCriteria(got);
        QVERIFY(stayed);
        // A cancelled dialog leaves "0" in the record. BuildQuery would run such a record
        // unfiltered, so a caller has to look at this value before it builds a report.
        QCOMPARE(got.GeriDon, u"0"_s);
        QVERIFY(ui->shownContaining(u"Model Yılı"_s));
    }

    // --- the list's rows ------------------------------------------------------------------
    void listRows()
    {
        ScriptedUiScope ui;
        TSorgu s = confirmed();
        s.SorguSecStr = u"T55A"_s;
        TFormIsEmirList f(s);
        QVERIFY(f.run());
        // Holds while the fixture's two orders are T55A's only ones. notComeToService later adds a
        // third, T57-4.
        QCOMPARE(f.Query1->recordCount(), 2);
        QVERIFY(f.Query1->locate(u"IS_EMRI_NO"_s, u"T55-1"_s));
        // Calendar days to the exit; the consent of the person who brought the vehicle is
        // found on the cleaned telephone number.
        QCOMPARE(f.Query1->value(u"SERVIS_SURE"_s).toInt(), 2);
        // 10 March 2026 is a Tuesday and the exit is on the Thursday, so no weekend falls between
        // them and the working days equal the calendar days.
        QCOMPARE(f.Query1->value(u"IS_GUNU"_s).toInt(), 2);
        // The order has '(532)999 2233' and the consent row '0532 999 22 33'. They meet only once
        // brackets, blanks and the leading zero are out of the way. The customer's own number is a
        // different one and has no consent row.
        QCOMPARE(f.Query1->value(u"TE_GSM_IZIN"_s).toInt(), 1);
        QVERIFY(f.Query1->value(u"DANISMAN_ADI"_s).isNull());
        // "Fatura" is neither shown nor offered without the follow-up join.
        QVERIFY(!f.cxGrid1DBTableView1->visibleFields().contains(u"FATURA"_s));
        QVERIFY(f.cxGrid1DBTableView1->column(u"FATURA"_s)->hiddenFromChooser);
        // The details follow the row.
        QCOMPARE(f.QIscilik->recordCount(), 1);
        QCOMPARE(f.QParca->value(u"STOK_KOD_NO"_s).toString(), u"T55P1"_s);
        // Moving the current row must refill both detail datasets. T55-2 has no parts and no
        // labour, so rows left over from T55-1 would show up in the counts.
        QVERIFY(f.Query1->locate(u"IS_EMRI_NO"_s, u"T55-2"_s));
        QCOMPARE(f.QIscilik->recordCount(), 0);
        QCOMPARE(f.QParca->recordCount(), 0);
        // An open order without exit counts its days up to today; its first invoice date.
        QVERIFY(f.Query1->value(u"SERVIS_SURE"_s).toInt() > 200);
        QCOMPARE(f.Query1->value(u"FAT_TRH"_s).toDate(), QDate(2026, 4, 7));
    }

    // The printed list shows a ten-character dealer code and work-order number and a full
    // chassis number whole.
    void listPrintShowsValuesWhole()
    {
        // The dealer is copied from T55A under a code of full length. The conflict clause lets the
        // statement run again when the row is already there.
        db().exec(u"INSERT INTO SERVISLR (SER_KOD, SER_ADI, SER_ADI2, ORG_TIP) SELECT 'T550000777', SER_ADI, SER_ADI2, ORG_TIP "
                  "FROM SERVISLR WHERE SER_KOD = 'T55A' ON CONFLICT DO NOTHING"_s);
        // Copies the whole row through a temporary table, so the new order has every column of
        // T55-1 and only its two keys and the chassis number differ. It needs execScript because
        // the text holds several statements.
        db().execScript(u"CREATE TEMP TABLE T55COPY AS SELECT * FROM ISEMRI WHERE SERVIS_KOD = 'T55A' AND IS_EMRI_NO = 'T55-1'; "
                        "UPDATE T55COPY SET SERVIS_KOD = 'T550000777', IS_EMRI_NO = '2026012345', SASI_NO = 'NMT55WHOLE1234567'; "
                        "INSERT INTO ISEMRI SELECT * FROM T55COPY ON CONFLICT DO NOTHING; DROP TABLE T55COPY"_s);
        ScriptedUiScope ui;
        TSorgu s = confirmed();
        s.SorguSecStr = u"T550000777"_s;
        TFormIsEmirList f(s);
        QVERIFY(f.run());
        QTemporaryDir dir;
        const QString pdf = dir.filePath(u"liste.pdf"_s);
        // WritePdf returns the error as text, so comparing with an empty string shows the reason
        // when the print fails.
        QCOMPARE(WritePdf(f.listPrint(), pdf), QString());
        const QString text = PdfText(pdf);
        // The rows go before the text is checked, because a failing check leaves the function at
        // once. The copied order also carries campaign 5501 and would otherwise turn up in
        // campaignEditorOpensTheList, which expects T55-1 alone.
        db().exec(u"DELETE FROM ISEMRI WHERE SERVIS_KOD = 'T550000777'"_s);
        db().exec(u"DELETE FROM SERVISLR WHERE SER_KOD = 'T550000777'"_s);
        for (const QString &whole : {u"2026012345"_s, u"T550000777"_s, u"NMT55WHOLE1234567"_s})
            QVERIFY2(text.contains(whole), qPrintable(whole + u" in\n"_s + text));
    }

    void followUpInvoice()
    {
        TSorgu s = confirmed();
        s.sec10 = 1;
        s.SorguInt = 1;
        s.SorguSecStr = u"T55BOLGE1"_s;
        // Late enough to take in T55-2's expected date of 1 June, which the window in criteria()
        // leaves out. trh1 stays unset, so there is no lower bound.
        s.trh2 = QDateTime(QDate(2026, 7, 31), QTime(23, 59, 59));
        TFormIsEmirList f(s);
        QVERIFY(f.run());
        // T55C is in the region too, but T55-4 has no follow-up row. Two rows also show that the
        // other user's entry for T55-2 does not double that order.
        QCOMPARE(f.Query1->recordCount(), 2);
        QVERIFY(f.cxGrid1DBTableView1->visibleFields().contains(u"FATURA"_s));
        QVERIFY(f.Query1->locate(u"IS_EMRI_NO"_s, u"T55-1"_s));
        // The signed-in user's follow-up row for this order names invoice F1.
        QCOMPARE(f.Query1->value(u"FATURA"_s).toString(), u"Var"_s);
        QVERIFY(f.Query1->locate(u"IS_EMRI_NO"_s, u"T55-2"_s));
        QCOMPARE(f.Query1->value(u"FATURA"_s).toString(), u"Yok"_s);   // another user's row does not count
    }

    // --- the analyses' figures ------------------------------------------------------------
    void analysisFigures()
    {
        std::unique_ptr<Dataset> keep;
        // T55D holds only the T56 orders, so the figures below can be worked out by hand from four
        // rows.
        const auto dealer = [](TSorgu &s) { s.SorguSecStr = u"T55D"_s; };
        // Kind 3 spreads the entries over their months.
        Dataset *k3 = analysis(3, dealer, keep);
        QCOMPARE(k3->recordCount(), 1);
        QCOMPARE(k3->value(u"OCA"_s).toInt(), 1);
        // T56-2, T56-3 and T56-4 entered on 10, 11 and 12 February and T56-1 in January, which
        // makes up the four of IE_ADET.
        QCOMPARE(k3->value(u"SUB"_s).toInt(), 3);
        QCOMPARE(k3->value(u"MAR"_s).toInt(), 0);
        QCOMPARE(k3->value(u"IE_ADET"_s).toInt(), 4);
        // Kind 4: three orders on two vehicles; a customer without a vehicle has no average.
        Dataset *k4 = analysis(4, dealer, keep);
        QCOMPARE(cell(*k4, u"CARI_KOD"_s, u"C3"_s, u"ARAC_ORT"_s).toDouble(), 1.5);
        // The earliest of C3's three entries: 15 January, 10 February and 11 February.
        QCOMPARE(cell(*k4, u"CARI_KOD"_s, u"C3"_s, u"ILK_GELIS"_s).toDate(), QDate(2026, 1, 15));
        QVERIFY(cell(*k4, u"CARI_KOD"_s, u"C4"_s, u"ARAC_ORT"_s).isNull());
        Dataset *k4name = analysis(4,
                                   [](TSorgu &s) {
                                       s.SorguSecStr = u"T55D"_s;
                                       // Matches 'Kaya Taşımacılık' whatever the case, which
                                       // leaves C4 and drops C3.
                                       s.str2 = u"kaya"_s;
                                   },
                                   keep);
        QCOMPARE(k4name->recordCount(), 1);
        QCOMPARE(k4name->value(u"CARI_KOD"_s).toString(), u"C4"_s);
        // Kind 5: work orders, vehicles and customers per model.
        Dataset *k5 = analysis(5, dealer, keep);
        QCOMPARE(k5->value(u"IE_ADET"_s).toInt(), 4);
        // T56CH1 comes twice and counts once, T56CH2 is the second vehicle, and the order without
        // a chassis adds none.
        QCOMPARE(k5->value(u"ARAC_ADET"_s).toInt(), 2);
        QCOMPARE(k5->value(u"MUS_ADET"_s).toInt(), 2);
        // Kind 9: the part line's price from its claim line, the campaign part's support, the
        // retail price at the exit date less the purchase discount; the labour line's support.
        std::unique_ptr<TFormIsEmirList2> f;
        {
            TSorgu s = confirmed();
            s.sec4 = 9;
            s.SorguSecStr = u"T55D"_s;
            f = std::make_unique<TFormIsEmirList2>(s);
            QVERIFY(f->run());
        }
        // Refers to a dataset inside the form, so f is declared outside the block and has to
        // outlive these checks.
        Dataset &k9 = *f->Query;
        // T56-1's part line and its labour line. The dealer's other three orders have neither and
        // give no row.
        QCOMPARE(k9.recordCount(), 2);
        QVERIFY(k9.locate(u"KOD"_s, u"T56P1"_s));
        QCOMPARE(k9.value(u"KALEM_TIP"_s).toString(), u"Norva Alım"_s);
        QCOMPARE(k9.value(u"FIYAT"_s).toDouble(), 110.0);
        QCOMPARE(k9.value(u"NET_TUTAR"_s).toDouble(), 200.0);
        QCOMPARE(k9.value(u"TALEP_TUTAR"_s).toDouble(), 200.0);
        // The approved amount is the claim line's CI_GUNTUTAR, which differs from its 220 and 200
        // so that a mix-up of the amounts is noticed.
        QCOMPARE(k9.value(u"ONAY_TUTAR"_s).toDouble(), 180.0);
        // The campaign's own entry for this part (40) wins over the general part rate of campaign
        // 5601 (50).
        QCOMPARE(k9.value(u"DESTEK_ORAN"_s).toDouble(), 40.0);
        // 40 per cent of the net 200.
        QCOMPARE(k9.value(u"DESTEK_TUTAR"_s).toDouble(), 80.0);
        // The price list has 80 from 1 December and 90 from 18 January. The vehicle entered on 15
        // January and left on the 20th, so 90 is right only if the exit date decides.
        QCOMPARE(k9.value(u"PERAKENDE_FIYAT"_s).toDouble(), 90.0);
        QCOMPARE(k9.value(u"ALIS_ISK"_s).toDouble(), 25.0);
        // 90 less 25 per cent is 67.5, and the line's two pieces make the 135 below.
        QCOMPARE(k9.value(u"BAF_BIRIM"_s).toDouble(), 67.5);
        QCOMPARE(k9.value(u"BAF_TUTAR"_s).toDouble(), 135.0);
        QCOMPARE(k9.value(u"SERVIS_SURE"_s).toInt(), 5);
        QVERIFY(k9.locate(u"KOD"_s, u"T56L1"_s));
        QCOMPARE(k9.value(u"KALEM_TIP"_s).toString(), u"İşçilik"_s);
        // Labour has no entry of its own in the campaign's part list, so the campaign's labour
        // rate of 30 applies.
        QCOMPARE(k9.value(u"DESTEK_ORAN"_s).toDouble(), 30.0);
        QCOMPARE(k9.value(u"TUTAR"_s).toDouble(), 100.0);   // 1 x 2 hours x 50
        // Kind 10: purchases 10 + from the sub-dealer 2 - used 7 = 5, with the dealer's stock.
        Dataset *k10 = analysis(10, dealer, keep);
        QVERIFY(k10->locate(u"IS_EMRI_NO"_s, u"T56-1"_s));
        // The part comes from the bulletin: campaign 5650 points to package 5651, which holds
        // T56P9. It is not on any part line of the order.
        QCOMPARE(k10->value(u"STOK_KOD_NO"_s).toString(), u"T56P9"_s);
        QCOMPARE(k10->value(u"ALIS_ADET"_s).toDouble(), 10.0);
        // T55E sold two pieces to its customer CX, and CX's customer row names T55D as the main
        // dealer. That link is what turns the sale into a purchase of T55D.
        QCOMPARE(k10->value(u"BAYIDEN_ALIS"_s).toDouble(), 2.0);
        QCOMPARE(k10->value(u"KULLANIM_ADET"_s).toDouble(), 7.0);
        QCOMPARE(k10->value(u"KALAN_ADET"_s).toDouble(), 5.0);
        // The recorded stock differs from the calculated remainder of 5, so the two columns cannot
        // be swapped unnoticed.
        QCOMPARE(k10->value(u"FIILI_STOK"_s).toDouble(), 4.0);
        QCOMPARE(k10->value(u"YAPILDI"_s).toString(), u"Yapıldı"_s);
        QCOMPARE(k10->value(u"BU_IE"_s).toString(), u"Evet"_s);
        QVERIFY(k10->locate(u"IS_EMRI_NO"_s, u"T56-2"_s));
        // T56-2 is for the same vehicle as T56-1, so the campaign is listed here too, but the
        // campaign row names T56-1 as the order on which it was done.
        QCOMPARE(k10->value(u"BU_IE"_s).toString(), u"Hayır"_s);
        QVERIFY(k10->locate(u"IS_EMRI_NO"_s, u"T56-3"_s));   // no campaign: listed once, empty
        QVERIFY(k10->value(u"DOC_NO"_s).isNull());
    }

    // --- distribution, monthly amounts, service visits ------------------------------------
    void distribution()
    {
        // The type sets two flags at once, MEK and BAK. The update on conflict forces these values
        // even when a row for 'T' already exists.
        db().exec(u"INSERT INTO IEMTRX (TIP, TIP_TANIM, MEK, BAK, KAP, PDI, GAR, DIGER) VALUES ('T', 'T55 TEST', 1, 1, 0, 0, 0, 0)"
                  " ON CONFLICT (TIP) DO UPDATE SET MEK = 1, BAK = 1, KAP = 0, PDI = 0, GAR = 0, DIGER = 0"_s);
        // T58-1 closes in the last second of 28 February and must count. T58-3 closes on 1 March,
        // just outside, and its model has no row in MODEL. T58-2 has a type that the matrix does
        // not know.
        db().exec(u"INSERT INTO ISEMRI (SERVIS_KOD, IS_EMRI_NO, IE_TIP, ARAC_TIP, ARAC_GIRIS_TRH, TAHMINI_TES_TRH) VALUES "
                  "('T55T', 'T58-1', 'T', 'T55CAR', '2026-02-01', '2026-02-28 23:59:59'), "
                  "('T55T', 'T58-2', 'Q', 'T55CAR', '2026-02-01', '2026-02-10'), "
                  "('T55T', 'T58-3', 'T', 'T55XXX', '2026-02-01', '2026-03-01')"_s);
        TSorgu s = confirmed();
        // This report takes the dealer from SorguStrA, while the list and the analyses take it
        // from SorguSecStr.
        s.SorguStrA = u"T55T"_s;
        s.trh2 = at(2026, 2, 28);   // the whole last day
        Dataset d(&db());
        TFormServisMusSay::BuildQuery(s).applyTo(d);
        d.open();
        QCOMPARE(d.recordCount(), 1);
        QCOMPARE(d.value(u"MEK"_s).toInt(), 1);
        QCOMPARE(d.value(u"PBAK"_s).toInt(), 1);
        QCOMPARE(d.value(u"DIGER"_s).toInt(), 1);   // a type without a matrix row
        // The total counts work orders and not marks. T58-1 stands in both MEK and PBAK, so the
        // three columns above add up to 3 while there are only two orders.
        QCOMPARE(d.value(u"TOPLAM"_s).toInt(), 2);
        // A vehicle organisation drops the work orders without a model row; "-" is a filter.
        s.trh2 = QDateTime();
        // Without the date bound T58-3 would come in as a third order. Its model T55XXX has no
        // organisation to compare with, so the total stays at 2.
        s.AracOrg = 1;
        TFormServisMusSay::BuildQuery(s).applyTo(d);
        d.open();
        QCOMPARE(d.value(u"TOPLAM"_s).toInt(), 2);
        // Zero is a choice that matches no vehicle here. It must not be taken for "no filter",
        // which is what the cleared record holds.
        s.AracOrg = 0;
        TFormServisMusSay::BuildQuery(s).applyTo(d);
        d.open();
        QCOMPARE(d.recordCount(), 0);
        // No date is set at this point, and neither the dealer nor the vehicle organisation
        // appears in the text.
        QCOMPARE(TFormServisMusSay::CriteriaText(s), QString());
        // The dates have other roles than in the list. Here trh3 is the lower bound of the entry
        // and trh2 the upper bound of the closing date, whereas the list uses trh1 and trh2 for
        // the entry and trh3 and trh4 for the closing date.
        s.trh3 = at(2026, 2, 1);
        s.trh2 = at(2026, 2, 28);
        QCOMPARE(TFormServisMusSay::CriteriaText(s), u" Giriş>=01.02.2026 Çıkış<=28.02.2026"_s);
    }

    void monthlyAmountsYear()
    {
        // Three of the orders sit on the edges of 2031: half a second before its end, exactly at
        // the start of 2032, and at its first instant. The year must therefore run from 1 January
        // inclusive to the next 1 January exclusive. T59-4 has an unknown model and must not
        // appear. No other order of these tests closes in 2031, so the sums are exact.
        db().exec(u"INSERT INTO ISEMRI (SERVIS_KOD, IS_EMRI_NO, ARAC_TIP, TAHMINI_TES_TRH, IS_TOP_TUTAR, PAR_TOP_TUTAR) VALUES "
                  "('T55T', 'T59-1', 'T55BUS', '2031-12-31 23:59:59.5', 100, 7), "
                  "('T55T', 'T59-2', 'T55BUS', '2032-01-01 00:00', 1000, 1000), "
                  "('T55T', 'T59-3', 'T55BUS', '2031-01-01 00:00', 10, 1), "
                  "('T55T', 'T59-4', 'T55XXX', '2031-06-01', 5000, 5000)"_s);
        TFormAyModelTutar f(MonthlyAmount::Labour);
        f.openYear(2031);
        QCOMPARE(f.Query1->recordCount(), 1);
        QCOMPARE(f.Query1->value(u"MODEL"_s).toString(), u"T55OB"_s);
        QCOMPARE(f.Query1->value(u"ARALIK"_s).toDouble(), 100.0);
        QCOMPARE(f.Query1->value(u"OCAK"_s).toDouble(), 10.0);
        // T59-3's 10 in January and T59-1's 100 in December. T59-2's 1000 would show if the upper
        // bound were inclusive.
        QCOMPARE(f.Query1->value(u"YILLIK"_s).toDouble(), 110.0);
        TFormAyModelTutar p(MonthlyAmount::Parts);
        p.openYear(2031);
        // The same two orders by their part amounts, 1 and 7.
        QCOMPARE(p.Query1->value(u"YILLIK"_s).toDouble(), 8.0);
        // A year that is no number: a message, the result closed.
        ScriptedUiScope ui;
        f.cbYil->setCurrentText(u"20x1"_s);
        f.btnSorgu->click();
        // The dataset was open with the 2031 figures. It has to close, or they would stand under a
        // year they do not belong to.
        QVERIFY(!f.Query1->isActive());
        QVERIFY(ui->shownContaining(u"20x1"_s));
    }

    void notComeToService_data()
    {
        QTest::addColumn<int>("anyDealer");
        QTest::addColumn<QStringList>("listed");
        // T57CH1's visit one day after the sale and T57CH2's two days after it do not take these
        // vehicles off the list, while T57CH3's after three days does. T57CH4 came, but to T55A,
        // T57CH6 has only a pre-delivery inspection, and T57CH5 was sold too recently to be
        // listed.
        QTest::newRow("not come to the selling dealer") << 0 << QStringList{u"T57CH1"_s, u"T57CH2"_s, u"T57CH4"_s, u"T57CH6"_s};
        // Differs from the row above by T57CH4 alone, whose visit to T55A now counts.
        QTest::newRow("not come to any dealer") << 1 << QStringList{u"T57CH1"_s, u"T57CH2"_s, u"T57CH6"_s};
    }
    void notComeToService()
    {
        QFETCH(int, anyDealer);
        QFETCH(QStringList, listed);
        // Visits 1, 2 and 3 days after the sale at the selling dealer, one at another dealer, a
        // sale of last week, and a pre-delivery inspection that is no visit.
        if (db().exec(u"SELECT count(*) FROM BASATIS WHERE BAYI = 'T55S'"_s).value(0, 0).toInt() == 0) {
            // Runs once, although the test function runs for each data row. The dates are relative
            // to current_date, so the distances between sale, visit and today stay the same
            // whenever the tests run.
            db().exec(u"INSERT INTO BASATIS (BAYI, YIL, SATIS_NO, SASE_NO, MODEL_KOD, FATARIH, BBS) SELECT 'T55S', 2026, n, "
                      "'T57CH' || n, 'T55CAR', CASE WHEN n = 5 THEN current_date - 7 ELSE current_date - 60 END, "
                      "CASE WHEN n = 2 THEN 'K' END FROM generate_series(1, 6) n"_s);
            // T57-4 belongs to T55A and stays in the database, which is why launcherWalkList finds
            // three orders for that dealer.
            db().exec(u"INSERT INTO ISEMRI (SERVIS_KOD, IS_EMRI_NO, SASI_NO, IE_TIP, ARAC_GIRIS_TRH, KM) VALUES "
                      "('T55S', 'T57-1', 'T57CH1', 'B', current_date - 59, 10), "
                      "('T55S', 'T57-2', 'T57CH2', 'B', current_date - 58, 20), "
                      "('T55S', 'T57-3', 'T57CH3', 'B', current_date - 57, 30), "
                      "('T55A', 'T57-4', 'T57CH4', 'B', current_date - 55, 40), "
                      "('T55S', 'T57-6', 'T57CH6', 'P', current_date - 55, 5)"_s);
        }
        ScriptedUiScope ui;
        TFormSerHrGelmeyen f;
        f.lcBayi->setCurrentIndex(f.lcBayi->findData(u"T55S"_s));
        // The data column is used directly as the button's id: 0 for the selling dealer, 1 for any
        // dealer.
        f.rgGelmeyen->button(anyDealer)->setChecked(true);
        f.btnList->click();
        QStringList got;
        for (int r = 0; r < f.Query1->recordCount(); ++r) got << f.Query1->rowValue(r, u"SASE_NO"_s).toString();
        got.sort();
        QCOMPARE(got, listed);
        if (anyDealer == 0) {
            QVERIFY(f.Query1->locate(u"SASE_NO"_s, u"T57CH4"_s));
            // The last service is shown even though it was at another dealer, so the reader can
            // see where the vehicle went.
            QCOMPARE(f.Query1->value(u"SON_SERVIS"_s).toString(), u"T55A"_s);
            // The footer counts the listed vehicles, which must agree with the four expected in
            // this mode.
            QCOMPARE(f.cxGrid1DBTableView1->footerValue(u"SASE_NO"_s).toInt(), 4);
        }
    }

    void frequencyAndEntries()
    {
        // Makes T55C the dealer of vehicle T55CH1. That is what brings the vehicle's visits to
        // T55A into a report asked for T55C. The update on conflict sets it even when the vehicle
        // already exists.
        db().exec(u"INSERT INTO ARAC (SASE_NO, ARC_MODEL_KODU, MUS_BAYI_KOD) VALUES ('T55CH1', 'T55CAR', 'T55C') "
                  "ON CONFLICT (SASE_NO) DO UPDATE SET MUS_BAYI_KOD = 'T55C', ARC_MODEL_KODU = 'T55CAR'"_s);
        // Two orders on the same day, eight hours apart and with the same mileage, to show that
        // entries are counted by day and not by work order.
        db().exec(u"INSERT INTO ISEMRI (SERVIS_KOD, IS_EMRI_NO, SASI_NO, IE_TIP, ARAC_TIP, ARAC_GIRIS_TRH, KM) VALUES "
                  "('T55C', 'T55-9', 'T55CH1', 'B', 'T55CAR', '2026-08-01 08:00', 5000), "
                  "('T55C', 'T55-10', 'T55CH1', 'A', 'T55CAR', '2026-08-01 16:00', 5000)"_s);
        ScriptedUiScope ui;
        TFormSerFrekansRapor f;
        f.lcBayi->setCurrentIndex(f.lcBayi->findData(u"T55C"_s));
        f.btnList->click();
        QCOMPARE(f.Query1->recordCount(), 2);   // CH1 at T55A and at T55C
        QVERIFY(f.Query1->locate(u"SERVIS_KOD"_s, u"T55A"_s));
        QCOMPARE(f.Query1->value(u"ILK_SERVIS_GIRIS"_s).toInt(), 1);   // T55A is its first service
        QVERIFY(f.Query1->locate(u"SERVIS_KOD"_s, u"T55C"_s));
        QCOMPARE(f.Query1->value(u"GIRIS_ADET"_s).toInt(), 1);   // two orders on one day
        // T55CH1 entered T55A in March and T55C only in August, so the mark for the first service
        // stays empty on this row.
        QVERIFY(f.Query1->value(u"ILK_SERVIS_GIRIS"_s).isNull());
        f.setChartGrouping(0);
        QCOMPARE(f.cxChart->data().categories.size(), 2);
        f.rgBayiTip->button(1)->setChecked(true);   // by first service: only T55CH4 began at T55C
        f.btnList->click();
        QCOMPARE(f.Query1->recordCount(), 1);
        QCOMPARE(f.Query1->value(u"SASI_NO"_s).toString(), u"T55CH4"_s);

        TFormAracGiris g;
        g.lcBayi->setCurrentIndex(g.lcBayi->findData(u"T55C"_s));
        g.btnList->click();
        QCOMPARE(g.Query1->recordCount(), 2);
        QVERIFY(g.Query1->locate(u"ANA_MODEL"_s, u"T55OM"_s));
        // T55-9 and T55-10 again make one entry, because this report also counts the day once.
        QCOMPARE(g.Query1->value(u"GIRIS_ADET"_s).toInt(), 1);
        QVERIFY(g.Query1->locate(u"ANA_MODEL"_s, u"Diger"_s));   // T55-4's model has no row
        g.cbAracOrg->setCurrentIndex(1);
        g.btnList->click();
        // Choosing an organisation drops the "Diger" row: a model without a row has no
        // organisation that could match.
        QCOMPARE(g.Query1->recordCount(), 1);
    }

    // The service campaign editor's "Servis Giriş Geçmişi" lists the campaign's work orders of
    // the campaign's organisation.
    void campaignEditorOpensTheList()
    {
        // The editor reaches the report through this hook and not by a direct call, so the test
        // has to fill it before the click. It is emptied again at the end so that later tests
        // start without it.
        Neighbours().showWorkOrderListReport = [](const TSorgu &s) { ShowWorkOrderListReport(s); };
        ScriptedUiScope ui;
        TFormKampIEYaz f(0, 5501);
        auto *b = f.findChild<QPushButton *>(u"btnServisGiris"_s);
        QVERIFY(b && b->isEnabled());
        QStringList shown;
        ui->onDialog(u"FormIsEmirList"_s, [&](QDialog *d) {
            // The cast relies on the handler's name: only a dialog called FormIsEmirList gets
            // here, and that is this form.
            auto *l = static_cast<TFormIsEmirList *>(d);
            for (int r = 0; r < l->Query1->recordCount(); ++r) shown << l->Query1->rowValue(r, u"IS_EMRI_NO"_s).toString();
            return int(QDialog::Rejected);
        });
        b->click();
        // Checks that the scripted dialog really came. On failure the texts shown meanwhile tell
        // what happened instead.
        QVERIFY2(ui->drained(), qPrintable(ui->texts().join(u'|')));
        // T55-1 is the only order of campaign 5501. T56-1 belongs to 5601 and must not appear.
        QCOMPARE(shown, QStringList{u"T55-1"_s});
        f.cancelAll();
        Neighbours().showWorkOrderListReport = nullptr;
    }

    // The criteria's campaign picker lists every kind of campaign: only a "T" campaign scope
    // opens it; "S" (service only) and "F" (fleet and public) are refused with the message.
    void campaignPickerScope_data()
    {
        QTest::addColumn<QString>("scope");
        QTest::addColumn<bool>("opens");
        QTest::newRow("T: all kinds") << u"T"_s << true;
        QTest::newRow("S: service only") << u"S"_s << false;
        QTest::newRow("F: fleet and public") << u"F"_s << false;
    }
    void campaignPickerScope()
    {
        QFETCH(QString, scope);
        QFETCH(bool, opens);
        // The signed-in user is global, so it is copied here and put back before the checks, where
        // a failure would leave the function early and pass the changed rights on to the next
        // test.
        const t_user before = CurrentUser;
        CurrentUser.diger18 = u"Y"_s;
        CurrentUser.diger19 = scope;
        ScriptedUiScope ui;
        bool listed = false;
        QString picked;
        ui->onDialog(u"FormIEmriSor"_s, [&](QDialog *d) {
            // Registered only when the picker should open. For a refused scope the handler would
            // never be used and drained() would fail.
            if (opens)
                ui->onDialog(u"FormKampIEBak"_s, [&](QDialog *l) {
                    listed = true;
                    // The picker ends without a selection, so the campaign field must stay empty
                    // for this scope as well.
                    return int(l->result());
                });
            Robot r(d);
            r.click(u"btnmmKampanya"_s);
            // Read while the criteria dialog is still open, because its widgets may be gone once
            // the call has returned.
            picked = d->findChild<QPlainTextEdit *>(u"mmKampanya"_s)->toPlainText();
            d->findChild<QPushButton *>(u"btnVazgec"_s)->click();
            return d->result();
        });
        TSorgu got;
        GetWorkOrderCriteria(got);
        CurrentUser = before;
        QCOMPARE(listed, opens);
        // The message must come for the refused scopes and must stay away when the picker opens.
        QCOMPARE(ui->shown(u"Yetkiniz yok!"_s), !opens);
        QVERIFY(picked.isEmpty());
        QVERIFY2(ui->drained(), qPrintable(ui->texts().join(u'|')));
    }

    // --- walks from the launcher ----------------------------------------------------------
    void launcherWalkList()
    {
        ScriptedUiScope ui;
        QTemporaryDir dir;
        QString listPdf = dir.filePath(u"liste.pdf"_s), detailPdf = dir.filePath(u"ayrinti.pdf"_s),
                customerPdf = dir.filePath(u"musteri.pdf"_s), xlsx = dir.filePath(u"liste.xlsx"_s);
        // Gives the prints their "Güncel. Trh" line, which is looked for in the list and in the
        // detailed list below.
        db().exec(u"INSERT INTO BAYILOG (BAYI, TARIH, ISLEM) VALUES ('T55A', '2026-12-01 08:30', 'IEA')"_s);
        // A closing time is kept on the day the old system counted from.
        db().exec(u"UPDATE ISEMRI SET TAH_TES_SAAT = TIMESTAMP '1899-12-30 17:15' WHERE IS_EMRI_NO = 'T55-2'"_s);
        QStringList kinds;
        // Both dialogs are scripted before the launcher's button is clicked, since that one click
        // runs through the criteria and the list before it returns.
        ui->onDialog(u"FormIEmriSor"_s, [&](QDialog *d) {
            auto *kind = d->findChild<QComboBox *>(u"rgRaporTip"_s);
            for (int i = 0; i < kind->count(); ++i) kinds << kind->itemText(i);
            auto *region = d->findChild<QComboBox *>(u"lcBayi"_s);
            region->setCurrentIndex(region->findData(u"T55A"_s));
            SaveScreenshot(d, u"reports_work_order_criteria.png"_s);
            d->findChild<QPushButton *>(u"btnTamam"_s)->click();
            return d->result();
        });
        QStringList sorted;
        ui->onDialog(u"FormIsEmirList"_s, [&](QDialog *d) {
            auto *f = static_cast<TFormIsEmirList *>(d);
            // The handler stands in for the dialog's own loop, so the form is shown explicitly for
            // the screenshots and for the later check that it is still visible.
            f->show();
            f->cxGrid1DBTableView1->setCurrentSourceRow(0);
            SaveScreenshot(f, u"reports_work_order_list.png"_s);
            // Sorting twice: one ordering, the dealer still the filter.
            f->btnSiralama->click();
            f->rgSiralama->button(2)->setChecked(true);
            f->btnSiralaTamam->click();
            f->btnSiralama->click();
            f->rgSiralama->button(0)->setChecked(true);
            f->btnSiralaTamam->click();
            // QCOMPARE leaves with a plain return, while this handler has to return an int. The
            // checks therefore sit in a small function called on the spot. A failure ends only
            // that function, and the walk goes on to close the dialog.
            [&] {
                QCOMPARE(f->Query1->sql().count(u"ORDER BY"_s), 1);
                // T55-1, T55-2 and T57-4. More rows would mean that changing the order had lost
                // the dealer filter.
                QCOMPARE(f->Query1->recordCount(), 3);
            }();
            for (int r = 0; r < f->Query1->recordCount(); ++r) sorted << f->Query1->rowValue(r, u"IS_EMRI_NO"_s).toString();
            // The search moves to the typed number only when it is there.
            f->edAra->setText(u"T55-2"_s);
            QTest::keyClick(f->edAra, Qt::Key_Return);
            [&] {
                QCOMPARE(f->Query1->value(u"IS_EMRI_NO"_s).toString(), u"T55-2"_s);
                // The closing time shows as a time.
                int col = -1;
                // The column is found by its field name, so the test does not depend on the order
                // of the columns.
                for (int c = 0; c < f->DsQuery1->columnCount(); ++c)
                    if (f->DsQuery1->headerData(c, Qt::Horizontal, FieldRole::Name).toString() == u"TAH_TES_SAAT"_s) col = c;
                // Without a match col stays -1, and the index built from it would be invalid.
                QVERIFY(col >= 0);
                QCOMPARE(f->DsQuery1->index(f->Query1->recNo(), col).data().toString(), u"17:15"_s);
            }();
            // T55-9 exists in the database but belongs to T55C, so it is not in this list and the
            // current row must not move.
            f->edAra->setText(u"T55-9"_s);
            QTest::keyClick(f->edAra, Qt::Key_Return);
            [&] {
                QCOMPARE(f->Query1->value(u"IS_EMRI_NO"_s).toString(), u"T55-2"_s);
                // Return in a dialog can press its default button. Searching must not close the
                // list.
                QVERIFY(f->isVisible());
                QCOMPARE(WritePdf(f->listPrint(), listPdf), QString());
                QCOMPARE(WritePdf(f->detailPrint(), detailPdf), QString());
                QCOMPARE(WritePdf(f->customerPrint(), customerPdf), QString());
            }();
            // Queues the answer to the file name question that the export asks next.
            ui->fileName(xlsx);
            ExportGrid(u"L"_s, f->cxGrid1DBTableView1, true);
            d->reject();
            return int(QDialog::Rejected);
        });
        LauncherButtons();
        ShowReportsLauncher();
        TFormListe *launcher = nullptr;
        // ShowReportsLauncher() is called without getting a form back, so the launcher is looked
        // up among the open windows.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *l = qobject_cast<TFormListe *>(w)) launcher = l;
        QVERIFY(launcher);
        auto *button = launcher->findChild<QPushButton *>(u"btnIsEmriList"_s);
        QVERIFY(button && button->isEnabled());
        button->click();
        QVERIFY2(ui->drained(), qPrintable(ui->texts().join(u'|')));
        // "Rapor Tipi" offers the kinds only, no empty entry.
        QCOMPARE(kinds.value(0), u"İş Emri Liste"_s);
        QVERIFY(!kinds.contains(QString()));
        // The first sort button orders by work-order number. T57-4 is the order that
        // notComeToService added for T55A.
        QCOMPARE(sorted, QStringList({u"T55-1"_s, u"T55-2"_s, u"T57-4"_s}));
        const QString list = PdfText(listPdf);
        // The part total is 100 from T55-1 and 20 from T55-2. T57-4 has no amount and must not
        // spoil the sum. Amounts are printed with a decimal comma.
        for (const QString &t : {u"İŞ EMİRLERİ LİSTESİ"_s, u"Servis:T55A"_s, u"Ser.Kodu: T55A"_s, u"Güncel. Trh: 01.12.2026 08:30"_s,
                                 u"Parça Toplamı: 120,00"_s, u"T55-1"_s})
            QVERIFY2(list.contains(t), qPrintable(t + u" in\n"_s + list));
        const QString detail = PdfText(detailPdf);
        for (const QString &t : {u"İŞ EMİRLERİ AYRINTILI LİSTESİ"_s, u"İŞÇİLİKLER"_s, u"YEDEK PARÇALAR"_s, u"FREN BALATASI"_s,
                                 u"Güncel. Trh: 01.12.2026 08:30"_s})
            QVERIFY2(detail.contains(t), qPrintable(t + u" in\n"_s + detail));
        const QString customers = PdfText(customerPdf);
        // The count is of rows and not of different customers: T55-1 and T55-2 are both of C1, and
        // T57-4 has no customer.
        QVERIFY2(customers.contains(u"SERVİS MÜŞTERİ LİSTESİ"_s) && customers.contains(u"Adet : 3"_s),
                 qPrintable(customers));
        const QString cells = XlsxCells(xlsx);
        // The customer's two name fields, 'Şükrü Öztürk' and 'Nakliyat', reach the workbook joined
        // in one cell.
        QVERIFY2(cells.contains(u"İş Emri No"_s) && cells.contains(u"T55-2"_s) && cells.contains(u"Şükrü Öztürk Nakliyat"_s),
                 qPrintable(cells));
        // The closing time goes to the workbook as a time of day.
        QVERIFY2(cells.contains(u"17:15:00"_s) && !cells.contains(u"1899"_s), qPrintable(cells));
        // The log row names the chosen kind.
        QCOMPARE(db().exec(u"SELECT LOG_DETAIL FROM LOGISLEM WHERE DETAIL = 'btnIsEmriList' ORDER BY LOG_ID DESC LIMIT 1"_s)
                     .value(0, 0)
                     .toString(),
                 u"0"_s);
    }

    void kindOnePivot()
    {
        ScriptedUiScope ui;
        QTemporaryDir dir;
        TSorgu s = confirmed();
        s.sec4 = 1;
        s.BayiOrg = 2;
        TFormIsEmirList2 f(s);
        QVERIFY(f.run());
        QCOMPARE(f.printTitle, u"İş Emri Adet (Bayi,Model Kırılımlı)"_s);
        f.show();
        SaveScreenshot(&f, u"reports_work_order_kind1_list.png"_s);
        // The tab is changed before printing, so that onPivot() is true when printDocument() is
        // called.
        f.kind1Tabs->setCurrentWidget(f.pivot);
        QVERIFY(f.onPivot());
        SaveScreenshot(&f, u"reports_work_order_kind1_pivot.png"_s);
        const QString pdf = dir.filePath(u"pivot.pdf"_s);
        QCOMPARE(WritePdf(f.printDocument(), pdf), QString());
        const QString text = PdfText(pdf);
        QVERIFY2(text.contains(u"T55 DENİZLİ"_s) && text.contains(u"İş Emri Adet (Bayi,Model Kırılımlı)"_s), qPrintable(text));
        // Kind 2 prints its own title.
        s.sec4 = 2;
        TFormIsEmirList2 k2(s);
        // The title is there without run(), so the constructor already sets it from the kind.
        QCOMPARE(k2.printTitle, u"İş Emri Adet (Model, İş Emri Tipi)"_s);
    }

    void monthlyAmountsRtfAndChart()
    {
        ScriptedUiScope ui;
        QTemporaryDir dir;
        TFormAyModelTutar f(MonthlyAmount::Labour);
        QCOMPARE(f.cbYil->currentText(), u"2002"_s);
        f.show();   // opens on the year the box starts with
        // The year's lower bound is midnight on 1 January. The query has run just by showing the
        // form, with no click.
        QCOMPARE(f.Query1->param(u"BAS"_s).toDateTime(), QDateTime(QDate(2002, 1, 1), QTime(0, 0)));
        QVERIFY(f.Query1->isActive());
        // Uses the orders that monthlyAmountsYear added, so this test has to come after it.
        f.cbYil->setCurrentText(u"2031"_s);
        f.btnSorgu->click();
        QCOMPARE(f.Query1->recordCount(), 1);
        f.cbCikti->setCurrentIndex(1);
        // Given without an extension. The form has to add ".rtf" itself, as the name opened below
        // shows.
        ui->fileName(dir.filePath(u"aylik"_s));
        f.btnYazdir->click();
        QFile rtf(dir.filePath(u"aylik.rtf"_s));
        QVERIFY(rtf.open(QIODevice::ReadOnly));
        const QByteArray body = rtf.readAll();
        QVERIFY(body.startsWith("{\\rtf1"));
        QVERIFY(body.contains("T55OB"));
        QVERIFY(body.contains("Y\\u305?ll\\u305?k Gelirin"));   // "Yıllık Gelirin"
        f.cbCikti->setCurrentIndex(2);
        // The old extension is typed on purpose: the file written is a workbook with the name
        // ending in ".xlsx".
        ui->fileName(dir.filePath(u"aylik.xls"_s));
        f.btnYazdir->click();
        QVERIFY(QFile::exists(dir.filePath(u"aylik.xlsx"_s)));
        f.btnGrafik->click();
        QVERIFY(f.pnlGrafik->isVisible());
        QCOMPARE(f.cxChart->data().categories.value(7), u"Ağus."_s);
        // Months count from 0, so 11 is December, where T59-1's labour amount of 100 belongs.
        // Index 7 above is August for the same reason.
        QCOMPARE(f.cxChart->data().values.value(0).value(11), 100.0);
        SaveScreenshot(&f, u"reports_monthly_model_chart.png"_s);
        f.btnGrafikCik->click();
        QVERIFY(!f.pnlGrafik->isVisible());
    }

    void distributionChartWalk()
    {
        ScriptedUiScope ui;
        TSorgu s = confirmed();
        s.BayiOrg = 1;
        TFormServisMusSay f(s);
        QVERIFY(f.run());
        f.show();
        QVERIFY(f.Query1->locate(u"BAYI"_s, u"T55A"_s));
        // As many categories as the type matrix has flag columns.
        QCOMPARE(f.cxChart->data().categories.size(), 6);
        SaveScreenshot(&f, u"reports_work_order_distribution.png"_s);
        s.SorguStrA = u"YOK-BAYI"_s;
        TFormServisMusSay none(s);
        // With no rows run() returns false and gives the message below, so a caller must not show
        // the form after that.
        QVERIFY(!none.run());
        QVERIFY(ui->shown(u"Verilen kriterler dahilinde bilgi yok"_s));
    }
};

// The include that follows is needed because the class with Q_OBJECT is defined in this source
// file and not in a header, so its generated code has to be compiled here.
VELMORA_TEST_MAIN(TstWorkOrderReports)
#include "tst_work_order_reports.moc"
