// The service customer reports over one small fixture: the vehicles that did not come (or
// came) to service as a case table of their criteria, the service customers' list with its
// workshop views, frequency, warranty columns, campaign and memo choices, and the entry-date
// message; the callers that open both forms preset (campaign editor, launcher), with screenshots
// of both views, print to PDF (pdftotext) and export (openpyxl).
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/dm/data_module.h"
#include "core/export/grid_export.h"
#include "core/grid/grid_view.h"
#include "core/print/report_print.h"
#include "core/runtime/runtime_state.h"
#include "core/services/neighbours.h"
#include "core/ui/check_combo.h"
#include "core/ui/org_dealer_boxes.h"
#include "reports/reports_launcher.h"
#include "reports/reports_services.h"
#include "reports/service_customers.h"
#include "tests/core/tst_startup_fixture.h"
#include "tests/reports/report_test_db.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_main.h"
#include "tests/support/tool_output.h"
#include "workshop/campaigns.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// Dealers S56A (automotive, in the KPI figures, with a body shop) and S56B (bus); vehicles
// S56V1 to S56V7 with their work orders (visits on 10 January 2026 unless said):
//   V1 nothing after January; in campaign 5660 (approved).   V2 came again on 5 April, in
//   the campaign unapproved; that order belongs to campaign 5660.  V3 first seen 1 August.
//   V4 came on 10 April for a pre-delivery inspection only; in fleet 5661's park.
//   V5 came on 10 April at the excluded dealer and on 15 July to the body shop.
//   V6 a bus of S56B.   V7 never came.
const char *const kFixture[] = {
    "INSERT INTO SERVISLR (SER_KOD, SER_ADI, SER_ADI2, ORG_TIP, KILIT_3, BEYZ_KAP) VALUES "
    "('S56A', 'S56 ANKARA', 'S56 ANKARA', 1, TRUE, 2), ('S56B', 'S56 BURSA', 'S56 BURSA', 2, FALSE, 0), "
    "('0000600161', 'MERKEZ ATÖLYE', 'MERKEZ ATÖLYE', 3, FALSE, 0) ON CONFLICT DO NOTHING",
    "INSERT INTO MODELKOD (MODEL_KOD, MODEL_AD, ORG_TIP) VALUES ('S56OM', 'S56 BİNEK', 1), ('S56OB', 'S56 OTOBÜS', 2)",
    "INSERT INTO MODEL (ARC_MODEL_KODU, ARC_MODEL_ADI, MODEL, CINS, ORG_TIP) VALUES "
    "('S56CAR', 'S56 Binek', 'S56OM', 'OM', 1), ('S56BUS', 'S56 Otobüs', 'S56OB', 'OB', 2)",
    "INSERT INTO ARAC (SASE_NO, ARC_MODEL_KODU, ARC_MODEL_TRH, GARANTI_BAS, GARANTI_BIT, EK_GARANTIGUN, GARANTI_KM) "
    "SELECT 'S56V' || n, CASE WHEN n = 6 THEN 'S56BUS' ELSE 'S56CAR' END, 2024, '2024-03-01', '2028-03-01', 10, 100000 "
    "FROM generate_series(1, 7) n",
    "INSERT INTO BAYICARI (BAYI_KOD, CARI_KOD, FIRMA_ADI, YETKILI_ADI, YETKILI_SOYAD, TEL1, FAKS, VN) VALUES "
    "('S56A', 'C1', 'Şükrü Öztürk', 'Şükrü', 'Öztürk', '0532 100', '0312 900', '111'), "
    "('S56A', 'C2', 'Ayşe Yılmaz', 'Ayşe', 'Yılmaz', '0532 200', NULL, '2 22'), "
    "('S56A', 'C4', 'Filo Taşımacılık', 'Çağrı', 'Işık', NULL, NULL, '444'), "
    "('S56B', 'C6', 'Otobüs A.Ş.', NULL, NULL, NULL, NULL, '666')",
    "INSERT INTO ISEMRI (SERVIS_KOD, IS_EMRI_NO, IE_TIP, CARI_KOD, SASI_NO, ARAC_TIP, ARAC_MODEL, PLAKA_NO, KM, "
    "ARAC_GIRIS_TRH, TESLIM_TRH, KAMPIE_NO, IPTAL) VALUES "
    "('S56A', 'S56-11', 'B', 'C1', 'S56V1', 'S56CAR', '2024', '06 S 561', 1000, '2026-01-10 09:00', '2024-03-01', NULL, 'H'), "
    "('S56A', 'S56-21', 'B', 'C2', 'S56V2', 'S56CAR', '2024', '06 S 562', 1000, '2026-01-10 09:00', '2024-03-01', NULL, 'H'), "
    "('S56A', 'S56-22', 'A', 'C2', 'S56V2', 'S56CAR', '2024', '06 S 562', 9000, '2026-04-05 09:00', '2024-03-01', 5660, 'H'), "
    "('S56A', 'S56-31', 'B', 'C1', 'S56V3', 'S56CAR', '2025', '06 S 563', 500, '2026-08-01 09:00', '2025-06-01', NULL, 'H'), "
    "('S56A', 'S56-41', 'B', 'C4', 'S56V4', 'S56CAR', '2024', '06 S 564', 1000, '2026-01-10 09:00', '2024-03-01', NULL, 'H'), "
    "('S56A', 'S56-42', 'P', 'C4', 'S56V4', 'S56CAR', '2024', '06 S 564', 1100, '2026-04-10 09:00', '2024-03-01', NULL, 'H'), "
    "('S56A', 'S56-51', 'B', 'C1', 'S56V5', 'S56CAR', '2024', '06 S 565', 1000, '2026-01-10 09:00', '2024-03-01', NULL, 'H'), "
    "('0000600161', 'S56-52', 'A', 'C1', 'S56V5', 'S56CAR', '2024', '06 S 565', 1200, '2026-04-10 09:00', '2024-03-01', NULL, 'H'), "
    "('S56A', 'S56-53', 'H', 'C1', 'S56V5', 'S56CAR', '2024', '06 S 565', 1300, '2026-07-15 09:00', '2024-03-01', NULL, 'H'), "
    "('S56A', 'S56-54', 'A', 'C1', 'S56V5', 'S56CAR', '2024', '06 S 565', 1400, '2026-06-01 09:00', '2024-03-01', NULL, 'E'), "
    "('S56B', 'S56-61', 'B', 'C6', 'S56V6', 'S56BUS', '2024', '16 S 566', 2000, '2026-01-10 09:00', '2024-03-01', NULL, 'H')",
    "INSERT INTO MKAMPIE (SNO, ADI, ORG_TIP, ALT_TIP, KAMP_TIP, KAMPBASTRH, KAMPSONTRH) VALUES "
    "(5660, 'S56 BAHAR KAMPANYASI', 1, 'S', 1, '2026-03-01', '2026-06-30')",
    "INSERT INTO MKAMPIEAY (SNO, SASE_NO, ONAY) VALUES (5660, 'S56V1', 1), (5660, 'S56V2', 0)",
    "INSERT INTO MUSTERI (MUS_ID, MUS_ADI1, MUS_VNO, ORG_TIP) VALUES (5661, 'S56 FİLO MÜŞTERİSİ', '444', 1)",
    "INSERT INTO MUSTERIPARK (MUS_ID, SASE_NO, VNO) VALUES (5661, 'S56V4', '444'), (5661, 'S56V1', '999')",
};

QDate d(int y, int m, int day) { return QDate(y, m, day); }

// A value that is not in the box makes findData return -1, which clears the choice without an
// error; a wrong key in a case then shows up only as a different list of vehicles.
void choose(QComboBox *cb, const QVariant &value) { cb->setCurrentIndex(cb->findData(value)); }

}   // namespace

// Qt Test runs the slots in the order they are declared, against one database filled once. A slot
// that adds rows of its own (S56V9, the settings row, S56X0) deletes them again, because the later
// slots compare whole lists of vehicles.
class TstServiceCustomers : public QObject {
    Q_OBJECT
    std::unique_ptr<StartupTestEnv> env;
    PgConnection &db() { return DM1().Database1(); }

    // The chassis (of the fixture) a statement lists, in its order.
    QStringList chassis(const ReportQuery &q, const QString &field = u"SASE_NO"_s)
    {
        // The statement is run as the form built it, with no form shown. Rows of other vehicles
        // already in the database are skipped by the S56V prefix, and the first three characters
        // are cut, so S56V1 becomes V1.
        Dataset ds(&db());
        q.applyTo(ds);
        ds.open();
        QStringList out;
        for (int r = 0; r < ds.recordCount(); ++r) {
            const QString c = ds.rowValue(r, field).toString();
            if (c.startsWith(u"S56V"_s)) out << c.mid(3);
        }
        // Sorting by text makes a case compare which vehicles are listed, whatever order the
        // statement gives. Repeated rows are kept, so a join that doubles a vehicle makes the
        // comparison fail.
        out.sort();
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        env = std::make_unique<StartupTestEnv>();
        // A non-empty text is the reason the database could not be prepared. QFAIL leaves this
        // method before the sign-in, and Qt Test runs no test slot once initTestCase has failed.
        if (const QString failed = OpenReportDatabase(kFixture, 120, false); !failed.isEmpty()) QFAIL(qPrintable(failed));
        SignInAsReportAdministrator();
    }
    // The main connection is cleared while env still exists; env goes later, when the test object
    // itself is destroyed.
    void cleanupTestCase() { SetMainConnection(nullptr); }

    // The latest work order per chassis and workshop: cancelled orders never, ties to the
    // higher number, the body shop's own view.
    void latestWorkOrderViews()
    {
        // Two orders with the same entry time, so nothing but the number can decide between them.
        // S56V9 has no vehicle row and is removed at the end of the slot.
        db().exec(u"INSERT INTO ISEMRI (SERVIS_KOD, IS_EMRI_NO, IE_TIP, SASI_NO, ARAC_GIRIS_TRH) VALUES "
                  "('S56B', 'S56-91', 'B', 'S56V9', '2026-02-01 10:00'), ('S56B', 'S56-92', 'B', 'S56V9', '2026-02-01 10:00')"_s);
        // The view name is put into the text because SQL cannot bind an identifier; the chassis is
        // bound. A chassis without a row in the view gives an empty string, which is what the
        // S56V1 check below expects.
        const auto latest = [&](const QString &view, const QString &chassis) {
            const PgResult r = db().exec(u"SELECT IS_EMRI_NO FROM %1 WHERE SASI_NO = :C"_s.arg(view), {{u"C"_s, chassis}});
            return r.rowCount() ? r.value(0, 0).toString() : QString();
        };
        QCOMPARE(latest(u"VW_SON_ISEMRI"_s, u"S56V5"_s), u"S56-53"_s);   // S56-54 was cancelled
        QCOMPARE(latest(u"VW_SON_ISEMRI2"_s, u"S56V5"_s), u"S56-53"_s);
        // This view leaves out the body shop order S56-53. Of the rest, S56-54 of 1 June would be
        // the latest if cancelled orders counted, so the answer S56-52 of 10 April shows that they
        // do not. It also shows that the dealer excluded from the visit counts still has a latest
        // order.
        QCOMPARE(latest(u"VW_SON_ISEMRI_MK"_s, u"S56V5"_s), u"S56-52"_s);
        // S56-53 is the one body shop order (type H) in the fixture. S56V1 has none, so the body
        // shop view has no row for it.
        QCOMPARE(latest(u"VW_SON_ISEMRI_KB"_s, u"S56V5"_s), u"S56-53"_s);
        QCOMPARE(latest(u"VW_SON_ISEMRI_KB"_s, u"S56V1"_s), QString());
        QCOMPARE(latest(u"VW_SON_ISEMRI"_s, u"S56V9"_s), u"S56-92"_s);
        // Column 1 is KM. The 1100 comes from S56-42, the pre-delivery inspection of 10 April, and
        // not the 1000 of January: an inspection can be the latest work order although it is no
        // visit.
        QCOMPARE(db().exec(u"SELECT ARAC_MODEL, KM, IE_TIP FROM VW_SON_ISEMRI WHERE SASI_NO = 'S56V4'"_s).value(0, 1).toDouble(),
                 1100.0);
        db().exec(u"DELETE FROM ISEMRI WHERE SASI_NO = 'S56V9'"_s);
    }

    // The visit views: 'P' and the excluded dealer never count; both are one setting each.
    void visitViewsAndSettings()
    {
        // Reads the number of counted visits of one chassis, and is called again after the
        // settings change to see the effect on the same two vehicles.
        const auto count = [&](const QString &chassis) {
            return db().exec(u"SELECT GIRIS_ADET FROM VW_SERVISFREKANS3 WHERE SASI_NO = :C"_s, {{u"C"_s, chassis}}).value(0, 0).toInt();
        };
        // S56V4 has two orders, the January one and the inspection of type P in April; the
        // inspection is left out, which gives 1.
        QCOMPARE(count(u"S56V4"_s), 1);
        QCOMPARE(count(u"S56V5"_s), 2);   // 10 January and the body shop; not the excluded dealer
        // Both counted visits of S56V5 were at S56A, so that is the dealer it went to most.
        QCOMPARE(db().exec(u"SELECT SERVIS_KOD, GIRIS_ADET FROM VW_SERVISFREKANS_BY_MAXGIRIS WHERE SASI_NO = 'S56V5'"_s)
                     .value(0, 0).toString(),
                 u"S56A"_s);
        // Without its row the settings are the defaults; a row's null excludes nothing.
        db().exec(u"INSERT INTO SERVISZIYARETAYAR (ID, HARIC_BAYI, HARIC_IE_TIP) VALUES (1, NULL, 'B')"_s);
        // Both counts are read and the settings row is deleted before anything is compared,
        // because a failing QCOMPARE returns at once and would leave the row for the next slots.
        // The totals equal the earlier ones but come from other visits: for S56V5 the January
        // order (type B) drops out and S56-52 at the formerly excluded dealer comes in.
        const int v4 = count(u"S56V4"_s), v5 = count(u"S56V5"_s);
        db().exec(u"DELETE FROM SERVISZIYARETAYAR"_s);
        QCOMPARE(v4, 1);   // only the inspection now
        QCOMPARE(v5, 2);   // the excluded dealer's visit and the body shop
    }

    // --- vehicles not come to service ---------------------------------------------------------
    void notComeCases()
    {
        // One criterion or combination: a name, the changes made to a new form and the vehicles
        // expected, in the sorted short form that chassis() returns.
        struct Case {
            const char *name;
            std::function<void(TFormServiseGelmeyen &)> set;
            QStringList listed;
        };
        // The third case depends on the time of day: the January visits are at 09:00 on the 10th.
        // If the second date meant midnight, V1, V2, V4, V5 and V6 would seem not to have come by
        // then and would be listed beside V3 and V7.
        const QVector<Case> cases{
            {"not come from March to June: P and excluded dealer do not count, first seen later does not",
             [](TFormServiseGelmeyen &f) {
                 // V2 falls out through its visit of 5 April and V3 because it was first seen on 1
                 // August, after the period. V4 and V5 stay, since their April orders are an
                 // inspection and one at the excluded dealer. V7 has no order at all and is listed
                 // too.
                 f.deGelmedi1->setDate(d(2026, 3, 1));
                 f.deGelmedi2->setDate(d(2026, 6, 30));
             },
             {u"V1"_s, u"V4"_s, u"V5"_s, u"V6"_s, u"V7"_s}},
            {"only the second date: no visit up to then, no first-visit rule",
             [](TFormServiseGelmeyen &f) { f.deGelmedi2->setDate(d(2026, 6, 30)); }, {u"V3"_s, u"V7"_s}},
            {"the second date's whole day counts", [](TFormServiseGelmeyen &f) { f.deGelmedi2->setDate(d(2026, 1, 10)); },
             {u"V3"_s, u"V7"_s}},
            {"came in April", [](TFormServiseGelmeyen &f) {
                 // The counterpart of the first case: V4 and V5 also have orders on 10 April, but
                 // those do not count as visits here either, so V2 with its order of 5 April is
                 // left alone.
                 f.deGeldi1->setDate(d(2026, 4, 1));
                 f.deGeldi2->setDate(d(2026, 4, 30));
             }, {u"V2"_s}},
            {"campaign: approved vehicles only",
             [](TFormServiseGelmeyen &f) { choose(f.lcKampanya, 5660.0); }, {u"V1"_s}},
            {"fleet customer", [](TFormServiseGelmeyen &f) { choose(f.lcMusteri, 5661); }, {u"V1"_s, u"V4"_s}},
            {"vehicle organisation bus", [](TFormServiseGelmeyen &f) { choose(f.cbAracOrg, 2); }, {u"V6"_s}},
            {"dealer", [](TFormServiseGelmeyen &f) { choose(f.bayi->dealer, u"S56B"_s); }, {u"V6"_s}},
            {"model year of the latest order", [](TFormServiseGelmeyen &f) { choose(f.cbModelYil1, u"2025"_s); },
             {u"V3"_s}},
            {"main model ticked", [](TFormServiseGelmeyen &f) {
                 // S56OB is the main model of the bus model S56BUS, which V6 alone has.
                 f.ccModel->setCheckedValues({u"S56OB"_s});
             }, {u"V6"_s}},
        };
        // Each case gets a new form, so dates and choices of one case cannot reach the next. The
        // statement comes from buildQuery and is run by chassis(), without going through the list
        // button.
        for (const Case &c : cases) {
            TFormServiseGelmeyen f;
            c.set(f);
            QCOMPARE(chassis(f.buildQuery()), c.listed);
            if (QTest::currentTestFailed()) qWarning("case: %s", c.name);
        }
        // The previous visit: before the not-come period's end when nothing came.
        TFormServiseGelmeyen f;
        // The same period as in the first case, but listed through the button, so that the columns
        // of the open query can be read as well as the chassis.
        f.deGelmedi1->setDate(d(2026, 3, 1));
        f.deGelmedi2->setDate(d(2026, 6, 30));
        ScriptedUiScope ui;
        f.btnListClick();
        QVERIFY(f.Query1->locate(u"SASE_NO"_s, u"S56V5"_s));
        // S56V5 has visits on 10 January, 10 April and 15 July. SON_GELIS2 looks back from the end
        // of the period, 30 June, and passes over the April one, which leaves January; SON_GELIS
        // is not bound to the period and gives July.
        QCOMPARE(f.Query1->value(u"SON_GELIS2"_s).toDateTime().date(), d(2026, 1, 10));   // not the excluded dealer's
        QCOMPARE(f.Query1->value(u"SON_GELIS"_s).toDateTime().date(), d(2026, 7, 15));
        QVERIFY(f.Query1->locate(u"SASE_NO"_s, u"S56V1"_s));
        // The fax number belongs to customer C1 of S56A, the customer on the vehicle's January
        // order.
        QCOMPARE(f.Query1->value(u"FAKS"_s).toString(), u"0312 900"_s);
        QVERIFY(f.Query1->locate(u"SASE_NO"_s, u"S56V7"_s));
        // S56V7 has no work order, so the columns taken from one stay null and the vehicle must
        // still have its row.
        QVERIFY(f.Query1->value(u"SERVIS_KOD"_s).isNull());
        QCOMPARE(f.Query1->value(u"MODEL_YIL"_s).toString(), u"2024"_s);   // the vehicle's own model year
        QVERIFY(f.pcGorunum->tabText(0).startsWith(u"Düz Liste "_s));
    }

    // --- service customers ------------------------------------------------------------------
    void serviceCustomerCases()
    {
        // The same shape as in notComeCases, for the other form.
        struct Case {
            const char *name;
            std::function<void(TFormSrvMusList &)> set;
            QStringList listed;
        };
        // Sets the whole year as entry period. Most cases start from it, so that their own
        // criterion alone decides which of V1 to V6 remain; V7 has no order and never appears.
        const auto year = [](TFormSrvMusList &f) {
            f.deGiris1->setDate(d(2026, 1, 1));
            f.deGiris2->setDate(d(2026, 12, 31));
        };
        // Where a period is given, both the latest order's entry and a counted visit have to fit
        // it. From April on, V4 has a latest order (the inspection) but no counted visit, so it is
        // missing. Up to 10 January, V1 and V6 remain, because V2 to V5 have a later latest order.
        const QVector<Case> cases{
            {"entered in 2026 (V4's only visit is the January one)", year,
             {u"V1"_s, u"V2"_s, u"V3"_s, u"V4"_s, u"V5"_s, u"V6"_s}},
            {"entered from April: the latest order's entry and the visits in the period",
             [](TFormSrvMusList &f) { f.deGiris1->setDate(d(2026, 4, 1)); }, {u"V2"_s, u"V3"_s, u"V5"_s}},
            {"only the second date", [](TFormSrvMusList &f) { f.deGiris2->setDate(d(2026, 1, 10)); },
             {u"V1"_s, u"V6"_s}},
            {"body shop view", [&](TFormSrvMusList &f) {
                 // V5 is the vehicle with a body shop order, S56-53 in July, so the view chosen by
                 // the value 2 holds it alone.
                 year(f);
                 f.cbAtolye->setCurrentIndex(f.cbAtolye->findData(2));
             }, {u"V5"_s}},
            {"memo chassis", [&](TFormSrvMusList &f) {
                 // Spaces around a chassis and the empty last line must not matter: the text gives
                 // exactly the two entries S56V1 and S56V3.
                 year(f);
                 f.mmListe->setPlainText(u"S56V1\n  S56V3 \n"_s);
             }, {u"V1"_s, u"V3"_s}},
            {"memo lines ignored while a campaign is ticked", [&](TFormSrvMusList &f) {
                 // The ticked campaign selects by the campaign number on the work order: S56-22 of
                 // V2 carries 5660. V1 is named in the memo and approved in the campaign, yet is
                 // not listed, so neither of these plays a part here.
                 year(f);
                 f.mmListe->setPlainText(u"S56V1"_s);
                 f.ccKampanya->setCheckedValues({5660.0});
             }, {u"V2"_s}},
            {"memo plates without spaces", [&](TFormSrvMusList &f) {
                 // Button 1 makes the memo lines plates. The fixture stores the plate as 06 S 562,
                 // so the spaces of the stored value must be dropped before the two are compared.
                 year(f);
                 f.rgListe->button(1)->setChecked(true);
                 f.mmListe->setPlainText(u"06S562"_s);
             }, {u"V2"_s}},
            {"memo tax numbers without spaces", [&](TFormSrvMusList &f) {
                 // Button 2 makes the memo lines tax numbers; customer C2 is stored with 2 22 and
                 // must be found by 222.
                 year(f);
                 f.rgListe->button(2)->setChecked(true);
                 f.mmListe->setPlainText(u"222"_s);
             }, {u"V2"_s}},
            {"customer name without case or accents", [&](TFormSrvMusList &f) {
                 // The name is that of the contact, stored as Çağrı and Işık in two columns, while
                 // the company of C4 is called Filo Taşımacılık. The search therefore has to cover
                 // the contact's full name, and to match the Turkish letters in either case.
                 year(f);
                 f.edMusteri->setText(u"ÇAĞRI IŞIK"_s);
             }, {u"V4"_s}},
            {"fleet: the park row's tax number must be the customer's", [&](TFormSrvMusList &f) {
                 // Both V4 and V1 are in the park of 5661, but V1's park row has tax number 999
                 // against the customer's 444. The form for vehicles that did not come lists both
                 // for the same customer; this one keeps V4.
                 year(f);
                 f.presetFleetCustomer(5661);
             }, {u"V4"_s}},
            {"KPI dealers", [&](TFormSrvMusList &f) {
                 // V6 has its only order at S56B, which is not among the KPI dealers.
                 year(f);
                 f.chkKpi->setChecked(true);
             }, {u"V1"_s, u"V2"_s, u"V3"_s, u"V4"_s, u"V5"_s}},
            {"minimum km", [&](TFormSrvMusList &f) {
                 // The limit is inclusive: V6 stands at exactly 2000 km. V2 passes with the 9000
                 // of its latest order, not the 1000 of January.
                 year(f);
                 f.edMinKm->setValue(2000);
             }, {u"V2"_s, u"V6"_s}},
            {"preset campaign: approved vehicles", [&](TFormSrvMusList &f) {
                 // Unlike ticking the campaign, the preset goes by the vehicles approved for it:
                 // V1 has ONAY 1 and V2 has 0, so the answer is the opposite of the ticked case
                 // above.
                 year(f);
                 f.presetCampaign(5660);
             }, {u"V1"_s}},
        };
        for (const Case &c : cases) {
            TFormSrvMusList f;
            c.set(f);
            // This list names the chassis column SASI_NO, as the work orders do, where the other
            // form uses SASE_NO.
            QCOMPARE(chassis(f.buildQuery(), u"SASI_NO"_s), c.listed);
            if (QTest::currentTestFailed()) qWarning("case: %s", c.name);
        }
    }

    // Goes through the list button twice on the same form: without dates, where the message must
    // appear and the query stay closed, and then with a first date alone, which is enough to list.
    void serviceCustomerColumnsAndMessage()
    {
        ScriptedUiScope ui;
        TFormSrvMusList f;
        f.btnListClick();
        QVERIFY(ui->shown(u"Lütfen Servis giriş tarih aralığını belirtiniz!"_s));
        QVERIFY(!f.Query1->isActive());
        f.deGiris1->setDate(d(2026, 1, 1));
        f.btnListClick();
        QVERIFY(f.Query1->locate(u"SASI_NO"_s, u"S56V2"_s));
        // The two visits are those of 10 January and 5 April; the latest order is of type A, which
        // makes the workshop Mekanik.
        QCOMPARE(f.Query1->value(u"SERVIS_FREKANS"_s).toInt(), 2);
        QCOMPARE(f.Query1->value(u"ATOLYE"_s).toString(), u"Mekanik"_s);
        // "Garanti Bit." as stored, the real end ten extra days later, once.
        QCOMPARE(f.Query1->value(u"GARANTI_BIT"_s).toDateTime().date(), d(2028, 3, 1));
        QCOMPARE(f.Query1->value(u"GARANTI_BIT_REEL"_s).toDateTime().date(), d(2028, 3, 11));
        QVERIFY(f.Query1->locate(u"SASI_NO"_s, u"S56V5"_s));
        // The latest order of S56V5 is the body shop one, hence K/B, while the dealer it visited
        // most is S56A.
        QCOMPARE(f.Query1->value(u"ATOLYE"_s).toString(), u"K/B"_s);
        QCOMPARE(f.Query1->value(u"MAX_SERVIS"_s).toString(), u"S56A"_s);
        QVERIFY(!f.lblKesildi->isVisible());
        // The limit stands in the text without a thousands separator.
        QVERIFY(ServiceCustomersCutText().contains(u"100000"_s));
    }

    // --- the callers ----------------------------------------------------------------------------
    void campaignEditorOpensBothPreset()
    {
        // Both entries are set before the campaign editor is created; its two buttons are expected
        // to be enabled and to lead to the report forms.
        Neighbours().showVehiclesNotInService = ShowVehiclesNotInService;
        Neighbours().showServiceCustomers = ShowServiceCustomers;
        db().exec(u"INSERT INTO MKAMPIEAY (SNO, SASE_NO, ONAY) VALUES (5660, 'S56X0', 1)"_s);   // no vehicle card
        ScriptedUiScope ui;
        TFormKampIEYaz f(0, 5660);
        auto *gelmeyen = f.findChild<QPushButton *>(u"btnGelmeyen"_s);
        auto *frekans = f.findChild<QPushButton *>(u"btnGirisFrekans"_s);
        QVERIFY(gelmeyen && gelmeyen->isEnabled() && frekans && frekans->isEnabled());
        QStringList listed;
        // Answers a dialog that has no handler of its own under its name, so that the test does
        // not wait on it.
        ui->setDialogFallback([](QDialog *) { return int(QDialog::Rejected); });   // the list of unknown chassis
        // The handler stands in for the user while the dialog is open, and what it returns is the
        // dialog's result. The checks have to be made in here, since the form belongs to the
        // caller that opened it.
        ui->onDialog(u"FormServiseGelmeyen"_s, [&](QDialog *dlg) {
            auto *g = static_cast<TFormServiseGelmeyen *>(dlg);
            g->show();
            QApplication::processEvents();   // the preset lists at once
            // The checks sit in an inner function without a result because QVERIFY and QCOMPARE
            // use a plain return on failure, which a function returning int would not accept. A
            // failure ends the inner checks, and the handler still goes on to close the dialog.
            [&] {
                QVERIFY(!g->lcKampanya->isEnabled());
                // The period is the campaign's own, 1 March to 30 June, taken from its start and
                // end dates.
                QCOMPARE(g->deGelmedi1->date(), d(2026, 3, 1));
                QCOMPARE(g->deGelmedi2->date(), d(2026, 6, 30));
                QVERIFY(g->Query1->isActive());
            }();
            for (int r = 0; r < g->Query1->recordCount(); ++r) listed << g->Query1->rowValue(r, u"SASE_NO"_s).toString();
            return int(QDialog::Rejected);
        });
        gelmeyen->click();
        QVERIFY(ui->shownContaining(u"Şasesi tanımsız araçlar mevcut"_s));
        // V1 is approved and did not come in the campaign's period. V2 is not approved, and S56X0
        // has no vehicle row, so it is named in the message instead of the list.
        QCOMPARE(listed, QStringList{u"S56V1"_s});
        QStringList customers;
        ui->onDialog(u"FormSrvMusList"_s, [&](QDialog *dlg) {
            auto *g = static_cast<TFormSrvMusList *>(dlg);
            g->show();
            QApplication::processEvents();
            [&] {
                QCOMPARE(g->xKampNo, 5660.0);
                QVERIFY(!g->ccKampanya->isEnabled() && !g->lblKampanya->isEnabled());
                QCOMPARE(g->lcMusteri->currentIndex(), 0);
            }();
            // Rows are read only from an open query; otherwise the list simply stays empty.
            for (int r = 0; g->Query1->isActive() && r < g->Query1->recordCount(); ++r)
                customers << g->Query1->rowValue(r, u"SASI_NO"_s).toString();
            return int(QDialog::Rejected);
        });
        frekans->click();
        QVERIFY2(ui->drained(), qPrintable(ui->texts().join(u'|')));
        QCOMPARE(customers, QStringList());   // V1 did not enter during the campaign
        f.cancelAll();
        db().exec(u"DELETE FROM MKAMPIEAY WHERE SASE_NO = 'S56X0'"_s);
    }

    // Takes the user's way from the launcher to both forms. The handlers are set up first because
    // a click on a launcher button opens its dialog at once; the files they write are read after
    // both dialogs have closed.
    void launcherWalks()
    {
        ScriptedUiScope ui;
        QTemporaryDir dir;
        const QString pdf = dir.filePath(u"gelmeyen.pdf"_s), xlsx = dir.filePath(u"musteri.xlsx"_s);
        ui->onDialog(u"FormServiseGelmeyen"_s, [&](QDialog *dlg) {
            auto *g = static_cast<TFormServiseGelmeyen *>(dlg);
            g->show();
            g->deGelmedi1->setDate(d(2026, 3, 1));
            g->deGelmedi2->setDate(d(2026, 6, 30));
            // The main model keeps the bus S56V6 out of the list, which the text of the PDF is
            // checked for further down.
            g->ccModel->setCheckedValues({u"S56OM"_s});
            g->btnList->click();
            SaveScreenshot(g, u"reports_not_come_flat.png"_s);
            g->pcGorunum->setCurrentIndex(1);
            SaveScreenshot(g, u"reports_not_come_banded.png"_s);
            GridPrintOptions o = g->printOptions();
            o.title = u"Servise Gelmeyen Araçlar Raporu"_s;
            [&] { QCOMPARE(WritePdf(BuildGridPrint(g->cxGrid1BandedTableView1, o), pdf), QString()); }();
            return int(QDialog::Rejected);
        });
        ui->onDialog(u"FormSrvMusList"_s, [&](QDialog *dlg) {
            auto *g = static_cast<TFormSrvMusList *>(dlg);
            g->show();
            g->deGiris1->setDate(d(2026, 1, 1));
            g->btnList->click();
            SaveScreenshot(g, u"reports_service_customers.png"_s);
            // The file name is laid ready before the click, because the export asks for it while
            // the click is being handled.
            ui->fileName(xlsx);
            g->btnExport->click();
            return int(QDialog::Rejected);
        });
        LauncherButtons();
        ShowReportsLauncher();
        TFormListe *launcher = nullptr;
        // The launcher is searched for among the top-level windows by its type, since the call
        // that shows it hands nothing back here.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *l = qobject_cast<TFormListe *>(w)) launcher = l;
        QVERIFY(launcher);
        for (const char *name : {"btnGelmeyenSerMus", "btnCSI"}) {
            auto *b = launcher->findChild<QPushButton *>(QString::fromLatin1(name));
            QVERIFY2(b && b->isEnabled(), name);
            b->click();
        }
        QVERIFY2(ui->drained(), qPrintable(ui->texts().join(u'|')));
        const QString text = PdfText(pdf);
        QVERIFY2(text.contains(u"Servise Gelmeyen Araçlar Raporu"_s) && text.contains(u"S56V1"_s) &&
                     text.contains(u"Öztürk"_s) && !text.contains(u"S56V6"_s),
                 qPrintable(text));
        const QString cells = XlsxCells(xlsx);
        QVERIFY2(cells.contains(u"Garanti Bitiş (Reel)"_s) && cells.contains(u"En Çok Gittiği Servis"_s) &&
                     cells.contains(u"S56V2"_s),
                 qPrintable(cells));
        // The launcher logs each opening under the name of the button, so the two clicks must
        // leave exactly two rows.
        QCOMPARE(db().exec(u"SELECT COUNT(*) FROM LOGISLEM WHERE DETAIL IN ('btnGelmeyenSerMus', 'btnCSI')"_s).value(0, 0).toInt(), 2);
    }
};

VELMORA_TEST_MAIN(TstServiceCustomers)
#include "tst_service_customers.moc"
