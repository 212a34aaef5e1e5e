// The vehicle sales reports over a small fixture of their own dealers (T61A automotive, T61B
// bus): the dealer sales invoices' filter as one case table, the service fleet figures by payer
// group and kind with the warranty state, re-queue and sub-dealer toggle as a case table, the
// fleet-park copy through the park interface (also failing midway); the dealer stock at a date
// with its consignment counts, the other three lists, the dealer customer search; then walks
// from the launcher and from the fleet customer record with prints (pdftotext) and exports
// (openpyxl).
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/dm/data_module.h"
#include "core/export/grid_export.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_view.h"
#include "core/print/report_print.h"
#include "core/runtime/runtime_state.h"
#include "core/services/neighbours.h"
#include "reports/dealer_customer_list.h"
#include "reports/dealer_vehicle_sales.h"
#include "reports/reports_launcher.h"
#include "reports/reports_services.h"
#include "reports/vehicle_sales_lists.h"
#include "sales/fleet_customer.h"
#include "sales/fleet_customer_menu.h"
#include "sales/sales_services.h"
#include "tests/core/tst_startup_fixture.h"
#include "tests/reports/report_test_db.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_main.h"
#include "tests/support/tool_output.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// Midnight of the given day, in local time. The criteria dates of the tests are built with it, so
// an upper limit given as at(2026, 5, 20) is the start of that day and must still find the sale
// invoiced on it.
QDateTime at(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); }

// The criteria as the dialog hands them over after "Tamam": cleared first, then GeriDon set to
// "T"; "Vazgeç" leaves "0" there instead. Clearing is not the same as zeroing, since 0 in BayiOrg
// or AracOrg is a choice that finds nothing while -1 leaves the organisation out. The cases start
// from this and change just the fields they are about.
TSorgu confirmed()
{
    TSorgu s;
    ClearSorgu(s);
    s.GeriDon = u"T"_s;
    return s;
}

// The expected values below are worked out from these rows, so a changed amount, date or flag
// moves several tests at once. Sale 5 is the reversal (TERSKAYIT 'T'), T61CH1 was bought twice
// (700, later 750), and dealer T61X has a customer but no row in SERVISLR. Codes start with T61 so
// that the tests can pick out their own rows. The RAPPER rows belong to the login t61, which
// initTestCase puts into CurrentUser.
const char *const kFixture[] = {
    "INSERT INTO SERVISLR (SER_KOD, SER_ADI, SER_ADI2, ORG_TIP) VALUES ('T61A', 'T61 ANKARA OTOMOTİV', 'T61 ANKARA', 1), "
    "('T61B', 'T61 BURSA OTOBÜS', 'T61 BURSA', 2)",
    "INSERT INTO MODELKOD (MODEL_KOD, MODEL_AD, ORG_TIP) VALUES ('T61OM', 'T61 BİNEK', 1), ('T61OB', 'T61 OTOBÜS', 2)",
    "INSERT INTO MODEL (ARC_MODEL_KODU, ARC_MODEL_ADI, MODEL, CINS, ORG_TIP, RAPOR_TEXT1) VALUES "
    "('T61CAR', 'T61 Binek 1.6', 'T61OM', 'OM', 1, 'BİNEK'), ('T61BUS', 'T61 Otobüs 12m', 'T61OB', 'OB', 2, 'OTOBÜS')",
    "INSERT INTO RENK (RENK_TIP, MODEL_KOD, ARC_RENK_KODU, ARC_RENK_ADI) VALUES ('D', 'T61CAR', 'T61BYZ', 'T61 Beyaz'), "
    "('I', 'T61CAR', 'T61BYZ', 'T61 Beyaz Döşeme')",
    "INSERT INTO ISCIUSTA (SERVIS_KOD, ISCI_KOD, ISCI_ADI) VALUES ('T61A', 'P1', 'Selin Satış'), ('T61B', 'P2', 'Orhan Otobüs')",
    // Customers; one tax number holds a quote.
    "INSERT INTO BAYICARI (BAYI_KOD, CARI_KOD, FIRMA_ADI, FIRMA_ADI2, YETKILI_ADI, YETKILI_SOYAD, VN, TEL1, ILI) VALUES "
    "('T61A', 'CA1', 'Şükrü Öztürk', 'Nakliyat', 'Ali', 'Veli', '111', '0312 111', 'ANKARA'), "
    "('T61A', 'CA2', 'İpek Işık Galeri', NULL, 'IŞIL', 'İNCE', '222', NULL, 'ANKARA'), "
    "('T61B', 'CB1', 'Deniz Turizm', NULL, NULL, NULL, '33''3', NULL, 'BURSA'), "
    "('T61X', 'CX1', 'O''Brien Ltd', NULL, NULL, NULL, '444', NULL, 'İZMİR')",
    "INSERT INTO ARAC (SASE_NO, ARC_MODEL_KODU, ARC_MODEL_TRH, GARANTI_BAS, GARANTI_BIT, EK_GARANTIGUN, GARANTI_KM) VALUES "
    "('T61CH1', 'T61CAR', 2019, '2026-03-10', '2030-01-01', NULL, NULL), "
    "('T61CH2', 'T61CAR', 2020, '2026-04-15', '2030-01-01', NULL, NULL), "
    "('T61CH3', 'T61CAR', 2021, '2020-01-01', '2020-01-01', 10000, 50000), "
    "('T61CH4', 'T61BUS', 2022, '2018-01-01', '2020-01-01', 0, NULL), "
    "('T61CH5', 'T61BUS', 2022, '2018-01-01', '2020-01-01', 0, NULL)",
    "INSERT INTO BASATIS (BAYI, YIL, SATIS_NO, CARIKOD, TIP, FATARIH, FATIRSNO, SASE_NO, OTPA, MODEL_KOD, BRUTTUT, INR_YUZD, "
    "BBS, TERSKAYIT, TX_STATU, SATICI_KOD, EK10) VALUES "
    "('T61A', 2026, 1, 'CA1', 'F', '2026-03-10', 'F1', 'T61CH1', 'T61OT1', 'T61CAR', 1000, 100, 'K', NULL, 1, 'P1', '10'), "
    "('T61A', 2026, 2, 'CA1', 'F', '2026-04-15 16:30', 'F2', 'T61CH2', 'T61OT2', 'T61CAR', 1000, NULL, NULL, NULL, 0, 'P1', '01'), "
    "('T61A', 2026, 3, 'CA2', 'F', '2026-05-20', 'F3', 'T61CH3', 'T61OT3', 'T61CAR', 900, 0, 'B', NULL, 1, NULL, NULL), "
    "('T61B', 2026, 4, 'CB1', 'F', '2026-06-01', 'F4', 'T61CH4', 'T61OT4', 'T61BUS', 5000, 0, 'F', NULL, NULL, 'P2', NULL), "
    "('T61B', 2026, 5, 'CB1', 'F', '2026-06-02', 'F5', 'T61CH5', 'T61OT5', 'T61BUS', 5000, 0, 'F', 'T', 1, 'P2', NULL)",
    "INSERT INTO ASATIS (SATIS_NO, CARIKOD, FATARIH, SASE_NO, MODEL_KOD, BRUTTUT, NETTUT, RENKKOD) VALUES "
    "(961001, 'T61A', '2026-01-05', 'T61CH1', 'T61CAR', 700, 840, 'T61BYZ'), "
    "(961002, 'T61A', '2026-02-05', 'T61CH1', 'T61CAR', 750, 900, 'T61BYZ'), "
    "(961003, 'T61B', '2026-02-06', 'T61CH4', 'T61BUS', 4000, 4800, NULL)",
    // The service side of T61CH1: two work orders, three invoices of three kinds.
    "INSERT INTO ISEMRI (SERVIS_KOD, IS_EMRI_NO, IE_TIP, CARI_KOD, SASI_NO, KM, ARAC_GIRIS_TRH, FYILI) VALUES "
    "('T61A', 'T61-1', 'B', 'CA1', 'T61CH1', 5000, '2026-07-01 09:00', 2026), "
    "('T61A', 'T61-2', 'A', 'CA1', 'T61CH1', 120000, '2026-09-01 09:00', 2026)",
    "INSERT INTO STOK (STOK_NO, STOK_KOD_NO, STOK_ADI_TR, GRUP_NO, KAYNAK) VALUES (961101, 'T61FREN', 'FREN', 'FREN', 'N'), "
    "(961102, 'T61YAG', 'YAĞ', 'YAĞ', 'D')",
    "INSERT INTO SERFAT (BAYI_KOD, SATIS_NO, FYILI, TARIH, FAT_TUR, CARI_KOD) VALUES "
    "('T61A', 'S61-1', 2026, '2026-07-02', 'I', 'CA1'), ('T61A', 'S61-2', 2026, '2026-09-02', 'E', 'CA1'), "
    "('T61A', 'S61-3', 2026, '2026-09-02', 'R', 'CA1')",
    "INSERT INTO SERFATDT (BAYI_KOD, SATIS_NO, FYILI, PARCA_ISCILIK, PI_KOD, IENO, GER_TUT, ISK_TUT, GARANTI_TIP) VALUES "
    "('T61A', 'S61-1', 2026, 'I', 'L1', 'T61-1', 100, 10, NULL), ('T61A', 'S61-1', 2026, 'P', 'T61FREN', 'T61-1', 200, 20, NULL), "
    "('T61A', 'S61-1', 2026, 'P', 'T61YAG', 'T61-1', 50, 5, NULL), ('T61A', 'S61-1', 2026, 'I', 'L2', 'T61-1', 70, 0, 'G'), "
    "('T61A', 'S61-2', 2026, 'P', 'T61FREN', 'T61-2', 300, 0, NULL), ('T61A', 'S61-3', 2026, 'I', 'L3', 'T61-2', 40, 0, NULL)",
    // Stock: bought before, sold after 1 June; bought after; unsold; a consignment; idle.
    "INSERT INTO BAYIARCS (BAYI_KOD, SASE_NO, MODEL_KOD, RENK_KOD, ALIS_TRH, SATIS_TRH, SATIS_NO, ALIS_TIP, ATIL) VALUES "
    "('T61A', 'T61ST1', 'T61CAR', 'T61BYZ', '2026-05-01', '2026-06-10', 1, 'N', 0), "
    "('T61A', 'T61ST2', 'T61CAR', 'T61BYZ', '2026-06-05', NULL, NULL, 'N', 0), "
    "('T61A', 'T61ST3', 'T61CAR', NULL, '2026-04-01', NULL, NULL, 'K', 0), "
    "('T61A', 'T61ST4', 'T61CAR', NULL, '2026-01-01', '2026-05-01', 2, 'N', 0), "
    "('T61B', 'T61ST5', 'T61BUS', NULL, '2026-03-01', NULL, NULL, 'N', 1)",
    "INSERT INTO ARCALSIP (BAYI_KOD, SIP_NO, SATIS_PER, SIP_TARIH, CARI_KOD, CARI_AD, MOD_KOD1, RENK1) VALUES "
    "('T61A', 1, 'P1', '2026-05-02', 'CA1', 'Şükrü Öztürk', 'T61CAR', 'T61BYZ'), "
    "('T61B', 1, 'P2', '2026-06-03', 'CB1', 'Deniz Turizm', 'T61BUS', NULL)",
    "INSERT INTO STTELRAP (BAYI_KOD, RAP_NO, TARIH, SATIS_TRH, CARI_KOD, CARI_AD, TELEFON, SASE_NO, PLAKA_NO, MODEL_KOD, MODEL_YIL) "
    "VALUES ('T61A', 1, '2026-03-25', '2026-03-11', 'CA1', 'Şükrü Öztürk', '0312 111', 'T61CH1', '06 T 61', 'T61CAR', 2019), "
    "('T61B', 1, '2026-06-20', '2026-06-02', 'CB1', 'Deniz Turizm', NULL, 'T61CH4', '16 T 61', 'T61BUS', 2022)",
    "INSERT INTO BAYILOG (BAYI, TARIH, ISLEM) VALUES ('T61A', '2026-12-01 08:30', 'BASA'), ('T61A', '2026-12-02 09:15', 'SRTA'), "
    "('T61A', '2026-12-03 10:45', 'MASA')",
    "INSERT INTO RAPPER (LOGIN_NAME, RAPOR_NO, YETKI) VALUES ('t61', 41, 1), ('t61', 40, 1), ('t61', 43, 1), ('t61', 38, 1), "
    "('t61', 54, 1), ('t61', 15, 1), ('t61', 52, 1)",
};

// A fleet park as the fleet customer form holds it; appending the chassis `failOn` fails.
class FakePark : public FleetPark {
public:
    // Rows in the order they were appended; rows a test puts in beforehand stand for what the
    // customer already holds.
    QVector<FleetParkRow> rows;
    // Compared exactly with the chassis to be appended. Left empty, it would stop just a row that
    // has no chassis itself.
    QString failOn;
    bool editable = true;
    // Counts the calls of startCustomerEdit, refused ones included, which shows whether a copy
    // asks once or once per row.
    int edits = 0;
    // Ignores case, so a chassis typed in small letters counts as held and is not added a second
    // time.
    bool hasChassis(const QString &c) const override
    {
        for (const FleetParkRow &r : rows)
            if (r.chassis.compare(c, Qt::CaseInsensitive) == 0) return true;
        return false;
    }
    bool startCustomerEdit() override
    {
        ++edits;
        return editable;
    }
    // Throws before the row is added, so a failed append leaves the park as it was and the copy
    // has just its earlier rows to take back.
    void appendRow(const FleetParkRow &row) override
    {
        if (row.chassis == failOn) throw DbError(u"Park satırı yazılamadı."_s);
        rows << row;
    }
    // Searches from the end and removes one row, because appended rows come after the caller's
    // own. If the same chassis stood twice, the earlier one would stay. An unknown chassis changes
    // nothing.
    void removeAppendedRow(const QString &c) override
    {
        for (int i = int(rows.size()) - 1; i >= 0; --i)
            if (rows[i].chassis == c) {
                rows.removeAt(i);
                return;
            }
    }
    QStringList chassis() const
    {
        QStringList out;
        for (const FleetParkRow &r : rows) out << r.chassis;
        return out;
    }
};

}   // namespace

// The tests share one database and the global CurrentUser and run in the order of their
// declaration. A test that changes a fixture row or a right therefore puts it back at its end or,
// like requeueAndToggle, also sets its own start state for each case. A new test that writes to
// the tables must do the same, or the counts and lists of the later ones shift.
class TstVehicleSalesReports : public QObject {
    Q_OBJECT
    std::unique_ptr<StartupTestEnv> env;
    PgConnection &db() { return DM1().Database1(); }

    // Runs the query and returns one field of its rows as text, in the order the query gives them,
    // so callers also check the sorting. Doubles go through QString::number, which turns 1.0 into
    // "1" and 961001.0 into "961001"; it keeps six significant digits, so a seven-digit number
    // would come out in exponent form. With keepPrefix, rows whose BAYI starts otherwise are
    // dropped; without it BAYI is not read, which lets queries lacking that column use this too.
    QStringList column(const ReportQuery &q, const QString &field, const QString &keepPrefix = {})
    {
        Dataset d(&db());
        q.applyTo(d);
        d.open();
        QStringList out;
        for (int r = 0; r < d.recordCount(); ++r) {
            const QVariant v = d.rowValue(r, field);
            const QString t = v.typeId() == QMetaType::Double ? QString::number(v.toDouble()) : v.toString();
            if (keepPrefix.isEmpty() || d.rowValue(r, u"BAYI"_s).toString().startsWith(keepPrefix)) out << t;
        }
        return out;
    }
    // Sale numbers of the fixture dealers for one report type. The prefix keeps the comparison
    // independent of other dealers' sales in the database.
    QStringList sales(const TSorgu &s, int type = 0) { return column(TFormBayiAracSatFatLis::BuildQuery(type, s), u"SATIS_NO"_s, u"T61"_s); }
    // First column of the first row, or an invalid QVariant when the statement returns no row. An
    // invalid value turns into 0 or an empty text in the conversions below, so the callers use
    // aggregates, which return a row even when nothing matches.
    QVariant value(const char *sql)
    {
        const PgResult r = db().exec(QString::fromUtf8(sql));
        return r.rowCount() ? r.value(0, 0) : QVariant();
    }

private Q_SLOTS:
    void initTestCase()
    {
        env = std::make_unique<StartupTestEnv>();
        // OpenReportDatabase reports a failure as text, and an empty text means success. Failing
        // here stops the whole run, since no test can work without the fixture.
        if (const QString failed = OpenReportDatabase(kFixture, 160, true); !failed.isEmpty()) QFAIL(qPrintable(failed));
        CurrentUser = t_user();
        CurrentUser.login = u"t61"_s;
        CurrentUser.u_type = u"K"_s;
        CurrentUser.org_tip = 3;
        // The right that the re-queue and the sub-dealer toggle ask for; requeueAndToggle changes
        // it for single cases and sets it back to "Y".
        CurrentUser.arac_sat = u"Y"_s;
        // The slots the fleet customer forms call, as the program fills them.
        Neighbours().getDealerVehicleSalesCriteria = [](const QString &t, int type, TSorgu &s) { GetDealerVehicleSalesCriteria(t, type, s); };
        // Without this slot the list would not open from the fleet customer record. The park
        // pointer is handed on as it is, so the list writes into the very form that asked for it.
        Neighbours().showDealerVehicleSalesInvoices = [](const TSorgu &s, FleetPark *p) { ShowDealerVehicleSalesInvoices(s, p); };
    }
    // Takes the connection out of the global place while env still exists; env itself goes later,
    // with the test object.
    void cleanupTestCase() { SetMainConnection(nullptr); }

    // --- dealer vehicle sales invoices ------------------------------------------------------
    void dealerSalesFilter_data()
    {
        // A case is a function that changes a freshly confirmed set of criteria, so no case
        // inherits fields from the one before it.
        QTest::addColumn<std::function<void(TSorgu &)>>("set");
        QTest::addColumn<QStringList>("expected");
        // The four sales that are not reversals, in the order the list returns them; the
        // comparison is by order as well as by content.
        const QStringList all{u"1"_s, u"2"_s, u"3"_s, u"4"_s};
        using F = std::function<void(TSorgu &)>;
        QTest::newRow("nothing chosen: every sale but the reversal") << F([](TSorgu &) {}) << all;
        // Sale 5 is the row with TERSKAYIT 'T'; sec4 = 1 lifts the rule that hides it.
        QTest::newRow("reversals included") << F([](TSorgu &s) { s.sec4 = 1; }) << QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s};
        // BBS decides: sale 1 has 'K', sale 4 has 'F', and sale 2 has NULL, which counts as an end
        // customer. Sale 3 with 'B' is left to the sub-dealer choice. A plain comparison with 'B'
        // in SQL would lose the NULL row.
        QTest::newRow("end customers and fleet") << F([](TSorgu &s) { s.sec3 = 1; }) << QStringList{u"1"_s, u"2"_s, u"4"_s};
        QTest::newRow("sub-dealers") << F([](TSorgu &s) { s.sec3 = 2; }) << QStringList{u"3"_s};
        // sec2 = 1 makes the lines of str3 Otpa numbers instead of chassis numbers. Spaces around
        // a number are cut and blank lines skipped; an empty entry must not turn into a condition
        // of its own.
        QTest::newRow("Otpa list") << F([](TSorgu &s) {
            s.sec2 = 1;
            s.str3 = u"T61OT1\n T61OT4 \n\n"_s;
        }) << QStringList{u"1"_s, u"4"_s};
        QTest::newRow("chassis list") << F([](TSorgu &s) { s.str3 = u"T61CH2\nT61CH3"_s; }) << QStringList{u"2"_s, u"3"_s};
        // Keeps customers with at least two sales. CA1 has sales 1 and 2 and stays; CA2 has one.
        // CB1 has sales 4 and 5, but 5 is a reversal and does not count, so sale 4 is missing too.
        QTest::newRow("fleet count 2") << F([](TSorgu &s) { s.sec5 = 2; }) << QStringList{u"1"_s, u"2"_s};
        QTest::newRow("fleet count 1 is no filter") << F([](TSorgu &s) { s.sec5 = 1; }) << all;
        // The count is taken after the date limit. From 1 April CA1 has just sale 2 left, and CA2
        // and CB1 have one each, so nobody reaches two. Counting over all dates would wrongly
        // bring back sale 2.
        QTest::newRow("fleet count 2 within the dates")
            << F([](TSorgu &s) {
                   s.sec5 = 2;
                   s.trh1 = at(2026, 4, 1);
               })
            << QStringList{};
        // The list comes down to 111 and 33'3: CA1 gives sales 1 and 2, CB1 gives sale 4. The
        // quote belongs to the number and must reach the comparison unchanged.
        QTest::newRow("tax numbers: blank lines, spaces, a quote")
            << F([](TSorgu &s) { s.str4 = u"\n  111 \n\n33'3\n"_s; }) << QStringList{u"1"_s, u"2"_s, u"4"_s};
        // Both ends count: the 2020 and 2021 chassis are found, those of 2019 and 2022 are not.
        QTest::newRow("model years") << F([](TSorgu &s) {
            s.sec6 = 2020;
            s.sec7 = 2021;
        }) << QStringList{u"2"_s, u"3"_s};
        // 0 is the "-" entry of the organisation list and matches no dealer, unlike -1, which sets
        // no condition.
        QTest::newRow("dealer organisation -") << F([](TSorgu &s) { s.BayiOrg = 0; }) << QStringList{};
        QTest::newRow("vehicle organisation -") << F([](TSorgu &s) { s.AracOrg = 0; }) << QStringList{};
        QTest::newRow("dealer organisation bus") << F([](TSorgu &s) { s.BayiOrg = 2; }) << QStringList{u"4"_s};
        QTest::newRow("vehicle organisation automotive") << F([](TSorgu &s) { s.AracOrg = 1; }) << QStringList{u"1"_s, u"2"_s, u"3"_s};
        QTest::newRow("dealer") << F([](TSorgu &s) { s.Bayi = u"T61B"_s; }) << QStringList{u"4"_s};
        // T61OM is the main model, which a sale does not carry itself; its MODEL_KOD T61CAR leads
        // there through MODEL. Sale 4 is of T61BUS under T61OB and drops out.
        QTest::newRow("main model") << F([](TSorgu &s) { s.Model1 = u"T61OM"_s; }) << QStringList{u"1"_s, u"2"_s, u"3"_s};
        // Sale 2 was made at 16:30 on the first day and sale 3 is dated on the last one; both
        // limits are included.
        QTest::newRow("invoice dates, the last day whole") << F([](TSorgu &s) {
            s.trh1 = at(2026, 4, 15);
            s.trh2 = at(2026, 5, 20);
        }) << QStringList{u"2"_s, u"3"_s};
        QTest::newRow("invoice number") << F([](TSorgu &s) { s.str1 = u"F1"_s; }) << QStringList{u"1"_s};
        // Plain letters find the accented ones, so "sukru ozturk" matches "Şükrü Öztürk".
        QTest::newRow("customer name without accents") << F([](TSorgu &s) { s.str2 = u"sukru ozturk"_s; })
                                                      << QStringList{u"1"_s, u"2"_s};
        // The blank stands for any text in between: "ipek galeri" skips over "Işık" in "İpek Işık
        // Galeri".
        QTest::newRow("customer name, blanks are wildcards") << F([](TSorgu &s) { s.str2 = u"ipek galeri"_s; }) << QStringList{u"3"_s};
        // First and last name are two columns, IŞIL and İNCE, and are searched as one text. The
        // typed dotted i has to find the dotless capital I, and the dotted capital İ as well.
        QTest::newRow("contact's first and last name") << F([](TSorgu &s) { s.str2 = u"işil ince"_s; }) << QStringList{u"3"_s};
        // O'Brien is a customer of T61X and has no sale, so an empty list is right. The case is
        // about the quote, which must leave the statement valid.
        QTest::newRow("a quote in the name") << F([](TSorgu &s) { s.str2 = u"o'brien"_s; }) << QStringList{};
        // With GeriDon "0" the chosen dealer T61B is ignored and T61A's sales appear too, yet the
        // reversal stays hidden because that rule does not depend on the confirmation.
        QTest::newRow("not confirmed: only the reversal rule and the texts")
            << F([](TSorgu &s) {
                   s.GeriDon = u"0"_s;
                   s.Bayi = u"T61B"_s;
               })
            << all;
    }
    void dealerSalesFilter()
    {
        QFETCH(std::function<void(TSorgu &)>, set);
        QFETCH(QStringList, expected);
        TSorgu s = confirmed();
        set(s);
        // Counted before and after the report, to show that no text in the criteria changes the
        // sales table when the query runs.
        const qlonglong before = value("SELECT count(*) FROM BASATIS").toLongLong();
        QCOMPARE(sales(s), expected);
        QCOMPARE(value("SELECT count(*) FROM BASATIS").toLongLong(), before);
    }

    // Opens the list form itself rather than the bare query and checks the derived columns on two
    // sales chosen for their difference: sale 1 has a discount and sale 2 has none.
    void dealerSalesListColumns()
    {
        TSorgu s = confirmed();
        s.Bayi = u"T61A"_s;
        TFormBayiAracSatFatLis f(s, nullptr);
        QVERIFY(f.run());
        Dataset *d = f.current();
        QVERIFY(d->locate(u"SATIS_NO"_s, 1.0));
        // 1000 less 100. INR_YUZD is taken off as an amount; as a percentage, 100 would leave
        // nothing.
        QCOMPARE(d->value(u"SATIS_NET"_s).toDouble(), 900.0);
        // T61CH1 was bought for 700 in January and 750 in February. The gross amount is shown, not
        // the 900 of NETTUT.
        QCOMPARE(d->value(u"ALIS_TUT"_s).toDouble(), 750.0);   // the latest purchase of the chassis
        QCOMPARE(d->value(u"SATICI_ADI"_s).toString(), u"Selin Satış"_s);
        // EK10 holds two digits: the first answers for the trade-in, the second for the credit.
        // Sale 1 has "10", trade-in without credit, and sale 2 has "01", the reverse.
        QCOMPARE(d->value(u"TAKASLI"_s).toString(), u"Takaslı"_s);
        QCOMPARE(d->value(u"KREDI"_s).toString(), u"Kredisiz"_s);
        QCOMPARE(d->value(u"MODEL_YIL"_s).toInt(), 2019);
        QVERIFY(d->locate(u"SATIS_NO"_s, 2.0));
        QCOMPARE(d->value(u"SATIS_NET"_s).toDouble(), 1000.0);   // no discount counts as 0
        QCOMPARE(d->value(u"TAKASLI"_s).toString(), u"Takassız"_s);
        QCOMPARE(d->value(u"KREDI"_s).toString(), u"Kredili"_s);
        // No park was passed, so there is nothing to copy into and the button is hidden.
        // isVisibleTo is needed because the form was never shown, and isVisible would be false
        // either way.
        QVERIFY(!f.btnFilo->isVisibleTo(&f));
    }

    // The two counting types: type 3 gives one row per dealer with a column for each month, type 4
    // one row per salesperson.
    void dealerSalesCounts()
    {
        TSorgu s = confirmed();
        s.AracOrg = 1;
        Dataset months(&db());
        TFormBayiAracSatFatLis::BuildQuery(3, s).applyTo(months);
        months.open();
        // The row is looked up by dealer instead of taking the first, as the result is not limited
        // to T61A.
        QVERIFY(months.locate(u"BAYI"_s, u"T61A"_s));
        QCOMPARE(months.value(u"SATISADET"_s).toInt(), 3);
        QCOMPARE(months.value(u"MAR"_s).toInt(), 1);
        QCOMPARE(months.value(u"NIS"_s).toInt(), 1);
        QCOMPARE(months.value(u"MAY"_s).toInt(), 1);
        // The June sales belong to T61B, so this dealer has 0 here; a month without sales must
        // still read as a number.
        QCOMPARE(months.value(u"HAZ"_s).toInt(), 0);
        // Salespersons, and a tax-number list applied like the other types.
        s.AracOrg = -1;
        // Tax number 111 is CA1, whose sales 1 and 2 were both made by P1: one person with a count
        // of 2. P2 has no sale to CA1 and gets no row.
        s.str4 = u"111"_s;
        Dataset people(&db());
        TFormBayiAracSatFatLis::BuildQuery(4, s).applyTo(people);
        people.open();
        QCOMPARE(people.recordCount(), 1);
        QCOMPARE(people.value(u"SATICI_ADI"_s).toString(), u"Selin Satış"_s);
        QCOMPARE(people.value(u"SATISADET"_s).toInt(), 2);
    }

    // T61CH1 carries the whole service history: work order T61-1 at 5000 km with invoice S61-1,
    // and T61-2 at 120000 km with S61-2 and S61-3. The amounts differ enough that a line put into
    // the wrong group shows up in the sums.
    void serviceFleetFigures()
    {
        TSorgu s = confirmed();
        s.Bayi = u"T61A"_s;
        s.sec1 = 5;
        Dataset d(&db());
        TFormBayiAracSatFatLis::BuildQuery(5, s).applyTo(d);
        d.open();
        QVERIFY(d.locate(u"SATIS_NO"_s, 1.0));
        // SERVIS_TOPLAM is gross: 100 + 200 + 50 + 70 + 300 + 40 = 760. It splits into MUS 140 +
        // 200 + 50 = 390, HSR 300 and GRN 70. The 70 is on the same invoice as customer lines and
        // goes to GRN because of its GARANTI_TIP 'G'. The 40 of the 'R' invoice counts in MUS_ISC
        // (100 + 40) and again in DES_ISC, so DES must not be added to the total.
        const QVector<QPair<const char *, double>> expected{
            {"IE_ADET", 2},   {"FAT_ADET", 3},    {"GIRIS_FREKANS", 2}, {"SERVIS_TOPLAM", 760}, {"TOP_ISC", 210},
            {"TOP_YP", 500},  {"TOP_YAG", 50},    {"TOP_ISC_ISK", 10},  {"TOP_YP_ISK", 20},     {"MUS_ISC", 140},
            {"MUS_YP", 200},  {"MUS_YAG", 50},    {"MUS_YP_MK", 200},   {"MUS_DGR", 0},         {"MUS_YAG_ISK", 5},
            {"HSR_YP", 300},  {"HSR_YP_MK", 300}, {"HSR_ISC", 0},       {"GRN_ISC", 70},        {"GRN_YP", 0},
            {"DES_ISC", 40},  {"SON_GIRIS_KM", 120000},
        };
        // qFuzzyCompare does not work against 0, and several expected values are 0, so both sides
        // are moved up by 1.
        for (const auto &[field, v] : expected)
            QVERIFY2(qFuzzyCompare(d.value(QString::fromLatin1(field)).toDouble() + 1, v + 1),
                     qPrintable(QString::fromLatin1(field) + u" = "_s + d.value(QString::fromLatin1(field)).toString()));
        QCOMPARE(d.value(u"SON_SERVIS"_s).toString(), u"T61A"_s);
        QCOMPARE(d.value(u"SON_MUS_ADI"_s).toString(), u"Şükrü Öztürk"_s);
        QVERIFY(d.value(u"GELMEDIGI_GUN"_s).toInt() > 0);
        QVERIFY(d.value(u"GARANTIDE"_s).isNull());   // within the dates, but 120000 km
        // The service entry dates restrict the figures inside.
        s.trh3 = at(2026, 8, 1);
        // From 1 August just work order T61-2 remains, entered on 1 September: 300 of parts and 40
        // of labour make 340. The sale stays in the list, since the limit acts on the figures and
        // not on the rows.
        Dataset later(&db());
        TFormBayiAracSatFatLis::BuildQuery(5, s).applyTo(later);
        later.open();
        QVERIFY(later.locate(u"SATIS_NO"_s, 1.0));
        QCOMPARE(later.value(u"IE_ADET"_s).toInt(), 1);
        QCOMPARE(later.value(u"SERVIS_TOPLAM"_s).toDouble(), 340.0);
        // The warranty state: no entry and within the dates, or extra days after the end.
        s.trh3 = QDateTime();
        // Sale 2's chassis has no service entry and its dates run to 2030. Sale 3's ended on
        // 2020-01-01, but 10000 extra days, about 27 years, carry it on. Sale 1 is within its
        // dates and falls out on its last mileage of 120000, so it appears under sec8 = 2.
        s.sec8 = 1;
        QCOMPARE(sales(s, 5), (QStringList{u"2"_s, u"3"_s}));
        s.sec8 = 2;
        QCOMPARE(sales(s, 5), (QStringList{u"1"_s}));
        // Ignored for the other types.
        QCOMPARE(sales(s, 0), (QStringList{u"1"_s, u"2"_s, u"3"_s}));
        // 34 columns, written as the sum of the blocks they come in. A column added to the amount
        // list must be added here too.
        QCOMPARE(ServiceFleetAmountColumns().size(), 3 + 3 + 10 + 10 + 4 + 4);
    }

    // Re-queue for the ERP transfer and the sub-dealer toggle, as the list's row shows them.
    void requeueAndToggle_data()
    {
        // "erp" clicks the re-queue button; "toggle" switches the customer's sub-dealer mark. The
        // same table serves both, so "after" is read as TX_STATU or as the customer's group
        // depending on this.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QVariant>("stored");     // TX_STATU in the database when the list reads it
        QTest::addColumn<QVariant>("meanwhile");  // changed after the list read it (stale row)
        QTest::addColumn<QString>("right");
        QTest::addColumn<int>("times");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("after");       // TX_STATU, or the customer's group ("-" none)
        QTest::newRow("re-queue: already 0") << u"erp"_s << QVariant(0) << QVariant() << u"Y"_s << 1
                                            << u"Fatura Aktarılır durumda!"_s << u"0"_s;
        QTest::newRow("re-queue: sent") << u"erp"_s << QVariant(1) << QVariant() << u"Y"_s << 1 << QString() << u"0"_s;
        QTest::newRow("re-queue: never sent (null)") << u"erp"_s << QVariant() << QVariant() << u"Y"_s << 1 << QString() << u"0"_s;
        // The row in the list still says 1 while the database already holds 0. The message has to
        // come all the same, so the check must rest on the stored value and not on the list.
        QTest::newRow("re-queue: stale row, 0 meanwhile") << u"erp"_s << QVariant(1) << QVariant(0) << u"Y"_s << 1
                                                         << u"Fatura Aktarılır durumda!"_s << u"0"_s;
        // Any value other than "Y" blocks the change; the sale keeps its 1.
        QTest::newRow("re-queue: without arac_sat Y") << u"erp"_s << QVariant(1) << QVariant() << u"O"_s << 1 << u"Yetkiniz yok!"_s
                                                     << u"1"_s;
        QTest::newRow("toggle: none becomes B") << u"toggle"_s << QVariant() << QVariant() << u"Y"_s << 1 << QString() << u"B"_s;
        // The first call adds the B mark, the second removes it, which leaves no row for the
        // customer.
        QTest::newRow("toggle: twice") << u"toggle"_s << QVariant() << QVariant() << u"Y"_s << 2 << QString() << u"-"_s;
        QTest::newRow("toggle: without arac_sat Y") << u"toggle"_s << QVariant() << QVariant() << u"H"_s << 1 << u"Yetkiniz yok!"_s
                                                   << u"-"_s;
        // The list shows no group, but a B row was written after it was read. The click must
        // neither add a second row nor take the existing one away.
        QTest::newRow("toggle: B set meanwhile, no second row") << u"toggle"_s << QVariant() << QVariant(u"B"_s) << u"Y"_s << 1
                                                               << QString() << u"B"_s;
    }
    void requeueAndToggle()
    {
        QFETCH(QString, action);
        QFETCH(QVariant, stored);
        QFETCH(QVariant, meanwhile);
        QFETCH(QString, right);
        QFETCH(int, times);
        QFETCH(QString, message);
        QFETCH(QString, after);
        ScriptedUiScope ui;
        // Sets the starting state anew for each case, since the cases work on the same sale and
        // leave different values behind. A null "stored" writes NULL.
        db().exec(u"UPDATE BASATIS SET TX_STATU = :T WHERE BAYI = 'T61A' AND SATIS_NO = 1"_s, {{u"T"_s, stored}});
        db().exec(u"DELETE FROM BAYICARIB WHERE BAYI_KOD = 'T61A'"_s);
        CurrentUser.arac_sat = right;
        TSorgu s = confirmed();
        s.str1 = u"F1"_s;
        TFormBayiAracSatFatLis f(s, nullptr);
        QVERIFY(f.run());
        // The button works on the current row, so sale 1 has to be selected before the click.
        QVERIFY(f.current()->locate(u"SATIS_NO"_s, 1.0));
        if (action == u"erp"_s) {
            if (meanwhile.isValid())
                db().exec(u"UPDATE BASATIS SET TX_STATU = :T WHERE BAYI = 'T61A' AND SATIS_NO = 1"_s, {{u"T"_s, meanwhile}});
            for (int i = 0; i < times; ++i) f.btnErp->click();
            QCOMPARE(value("SELECT TX_STATU FROM BASATIS WHERE BAYI = 'T61A' AND SATIS_NO = 1").toString(), after);
            QCOMPARE(f.current()->value(u"TX_STATU"_s).toString(), after);   // the list was read again
        } else {
            // Written after the form has read its rows, which is what makes the list's row stale.
            if (meanwhile.isValid()) db().exec(u"INSERT INTO BAYICARIB VALUES ('T61A', 'CA1', 'B')"_s);
            for (int i = 0; i < times; ++i) {
                // The row is looked up again before each call, so that the second toggle meets
                // sale 1 wherever the first one left the list.
                QVERIFY(f.current()->locate(u"SATIS_NO"_s, 1.0));
                f.toggleDealerStatus();
            }
            // MAX over no rows gives NULL, which becomes "-"; the query returns one row in either
            // case.
            const QString group = value("SELECT COALESCE(MAX(CARI_GRUP), '-') FROM BAYICARIB WHERE BAYI_KOD = 'T61A' AND CARI_KOD = 'CA1'")
                                      .toString();
            QCOMPARE(group, after);
            QVERIFY(value("SELECT count(*) FROM BAYICARIB WHERE BAYI_KOD = 'T61A' AND CARI_KOD = 'CA1'").toInt() <= 1);
            QVERIFY(f.current()->locate(u"SATIS_NO"_s, 1.0));
            QCOMPARE(f.current()->value(u"CARI_GRUP"_s).toString(), after == u"-"_s ? QString() : after);
        }
        // An empty expectation means that no message appeared at all, so a superfluous notice
        // fails the case as well.
        QCOMPARE(ui->lastText(), message);
        // Back to what initTestCase and the fixture set, for the tests that follow.
        CurrentUser.arac_sat = u"Y"_s;
        db().exec(u"UPDATE BASATIS SET TX_STATU = 1 WHERE BAYI = 'T61A' AND SATIS_NO = 1"_s);
    }

    // The tax numbers bring CA1, CA2 and CB1 with chassis CH1 to CH4; CH5 is a reversal and stays
    // out. Three parks are tried: one that already holds CH2, one that fails at CH4, and one that
    // cannot be edited. Each park is declared before its form, which holds a pointer to it.
    void fleetParkCopy()
    {
        ScriptedUiScope ui;
        TSorgu s = confirmed();
        s.str4 = u"111\n222\n33'3"_s;
        FakePark park;
        FleetParkRow own;
        own.chassis = u"T61CH2"_s;
        own.mainModel = u"ELLE"_s;   // the caller's own change of a held row stays
        park.rows << own;
        {
            TFormBayiAracSatFatLis f(s, &park);
            QVERIFY(f.run());
            QVERIFY(f.btnFilo->isVisibleTo(&f));
            f.btnFilo->click();
        }
        QVERIFY(ui->shown(u"Aktarım Tamamlandı"_s));
        // Editing is started once for the whole copy, not for each of the three rows added.
        QCOMPARE(park.edits, 1);
        // CH2 was already held: it keeps its place at the top and is not added again. The new rows
        // follow in the order of the list.
        QCOMPARE(park.chassis(), (QStringList{u"T61CH2"_s, u"T61CH1"_s, u"T61CH3"_s, u"T61CH4"_s}));
        QCOMPARE(park.rows[0].mainModel, u"ELLE"_s);
        QCOMPARE(park.rows[1].mainModel, u"T61OM"_s);
        QCOMPARE(park.rows[1].modelCode, u"T61CAR"_s);
        QCOMPARE(park.rows[1].modelYear, 2019);
        QCOMPARE(park.rows[1].taxNumber, u"111"_s);
        QCOMPARE(park.rows[1].startDate.date(), QDate(2026, 3, 10));
        // The quote arrives in the park as it was stored, neither doubled nor lost.
        QCOMPARE(park.rows[3].taxNumber, u"33'3"_s);
        // A failure midway takes back what this copy appended; the caller's rows stay.
        FakePark failing;
        failing.rows << own;
        // CH4 is last in line, so CH1 and CH3 have been appended when the error comes. Both must
        // be gone afterwards, leaving the row the caller had from the start.
        failing.failOn = u"T61CH4"_s;
        {
            TFormBayiAracSatFatLis f(s, &failing);
            QVERIFY(f.run());
            f.btnFilo->click();
        }
        QVERIFY(ui->shownContaining(u"Park satırı yazılamadı."_s));
        QCOMPARE(failing.chassis(), QStringList{u"T61CH2"_s});
        QCOMPARE(failing.rows[0].mainModel, u"ELLE"_s);
        // A customer that cannot be edited gets nothing.
        FakePark locked;
        // When startCustomerEdit answers false the copy stops before its first row.
        locked.editable = false;
        TFormBayiAracSatFatLis f(s, &locked);
        QVERIFY(f.run());
        f.btnFilo->click();
        QVERIFY(locked.rows.isEmpty());
    }

    // The dialog is opened twice, for type 5 and for type 0. The scripted handler stands in for
    // the user: it looks at the controls, clicks a button and returns the result.
    void criteriaDialogPresets()
    {
        ScriptedUiScope ui;
        bool fiveShown = false, fiveHiddenLater = true;
        QString memo;
        ui->onDialog(u"FormBayiAracSatisFat"_s, [&](QDialog *d) {
            // isVisible is true just for widgets on screen, so the dialog must be shown before the
            // checks.
            d->show();
            fiveShown = d->findChild<QWidget *>(u"cbGaranti"_s)->isVisible() && d->findChild<QWidget *>(u"deServis1"_s)->isVisible();
            memo = d->findChild<QPlainTextEdit *>(u"mmVergiNo"_s)->toPlainText();
            auto *years = d->findChild<QComboBox *>(u"cbModelYil2"_s);
            // QCOMPARE leaves its function with a plain return when it fails, which does not
            // compile in a lambda returning int. The small inner lambda gives it a void function
            // to leave; the handler goes on, and the failure is still recorded.
            [&] { QCOMPARE(years->itemText(years->count() - 1), QString::number(QDate::currentDate().year() + 1)); }();
            [&] { QCOMPARE(years->itemText(1), u"1990"_s); }();
            SaveScreenshot(d, u"reports_dealer_sales_criteria.png"_s);
            d->findChild<QPushButton *>(u"btnTamam"_s)->click();
            return d->result();
        });
        TSorgu got = EmptySorgu();
        GetDealerVehicleSalesCriteria(QString(), 5, got);
        QVERIFY(fiveShown);
        QCOMPARE(got.GeriDon, u"T"_s);
        QCOMPARE(got.sec1, 5);
        QCOMPARE(got.sec3, 1);   // "Müşteri+Filo" at first
        // Type 0 with tax numbers: the type-5 items hidden, the memo filled.
        ui->onDialog(u"FormBayiAracSatisFat"_s, [&](QDialog *d) {
            d->show();
            fiveHiddenLater = !d->findChild<QWidget *>(u"cbGaranti"_s)->isVisible();
            memo = d->findChild<QPlainTextEdit *>(u"mmVergiNo"_s)->toPlainText();
            d->findChild<QPushButton *>(u"btnVazgec"_s)->click();
            return d->result();
        });
        // The same variable still holds "T" from the first run, so the "0" checked below proves
        // that cancelling writes the field.
        GetDealerVehicleSalesCriteria(u"111\n222"_s, 0, got);
        QVERIFY(fiveHiddenLater);
        QCOMPARE(memo, u"111\n222"_s);
        QCOMPARE(got.GeriDon, u"0"_s);
    }

    // --- stock, sales, orders, calls, customers ---------------------------------------------
    void stockAtDate_data()
    {
        // An invalid date stands for the stock as it is now; a valid one for the stock on that
        // day.
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<int>("idle");
        QTest::addColumn<QStringList>("expected");
        // Vehicles without a sale date. ST1 and ST4 are sold; ST5 is idle and still belongs to the
        // stock.
        QTest::newRow("now: unsold") << QDateTime() << 0 << QStringList{u"T61ST2"_s, u"T61ST3"_s, u"T61ST5"_s};
        // ST1 was bought on 1 May and sold on 10 June, so it was in stock that day. ST2 came on 5
        // June, too late, and ST4 had gone on 1 May.
        QTest::newRow("on 1 June: bought by then, sold after") << at(2026, 6, 1) << 0
                                                                << QStringList{u"T61ST1"_s, u"T61ST3"_s, u"T61ST5"_s};
        QTest::newRow("idle only") << QDateTime() << 1 << QStringList{u"T61ST5"_s};
    }
    void stockAtDate()
    {
        QFETCH(QDateTime, date);
        QFETCH(int, idle);
        QFETCH(QStringList, expected);
        TSorgu s = confirmed();
        s.trh1 = date;
        s.sec1 = idle;
        QStringList got = column(TFormBayiAracStokLis::BuildQuery(s), u"SASE_NO"_s);
        // column() can drop foreign rows just by BAYI, so here they are dropped by the chassis
        // prefix. The order of the rest stays and is compared.
        got.erase(std::remove_if(got.begin(), got.end(), [](const QString &c) { return !c.startsWith(u"T61"_s); }), got.end());
        QCOMPARE(got, expected);
    }

    // Runs the stock form for T61A on 1 June: the counts per dealer, both prints as text, and what
    // an empty result does.
    void stockCountsAndPrints()
    {
        ScriptedUiScope ui;
        QTemporaryDir dir;
        TSorgu s = confirmed();
        s.Bayi = u"T61A"_s;
        s.trh1 = at(2026, 6, 1);
        TFormBayiAracStokLis f(s);
        QVERIFY(f.run(TFormBayiAracStokLis::BuildQuery(s)));
        const auto counts = f.dealerCounts();
        QCOMPARE(counts.size(), 1);
        // ST1 with ALIS_TIP 'N' is ordinary stock, ST3 with 'K' is on consignment, and the total
        // holds both. ST2 came after the date and ST5 belongs to the other dealer.
        QCOMPARE(counts[0].stock, 1);
        QCOMPARE(counts[0].consignment, 1);
        QCOMPARE(counts[0].total, 2);
        // The time of the dealer's BAYILOG entry 'BASA'. The fixture has three entries at
        // different times, so a report that reads another kind of entry shows a wrong date: the
        // orders use 'MASA', the calls 'SRTA'.
        QCOMPARE(f.Query1->value(u"GUNCELLEME_TRH"_s).toDateTime(), QDateTime(QDate(2026, 12, 1), QTime(8, 30)));
        f.show();
        SaveScreenshot(&f, u"reports_dealer_stock_list.png"_s);
        const QString list = PdfText(f.listPrint(), dir.filePath(u"stok.pdf"_s));
        for (const QString &t : {u"BAYİ ARAÇ STOK RAPORU"_s, u"Bayi : T61A"_s, u"Güncel. Trh: 01.12.2026 08:30"_s, u"T61 Beyaz"_s,
                                 u"T61ST1"_s, u"Toplam :"_s})
            QVERIFY2(list.contains(t), qPrintable(t + u" in\n"_s + list));
        // The print as a person sees it (a PDF beside the pictures).
        if (ScreenshotsWanted())
            WritePdf(f.listPrint(), qEnvironmentVariable("VELMORA_SCREENSHOT_DIR") + u"/reports_dealer_stock_print.pdf"_s);
        const QString cumulative = PdfText(f.cumulativePrint(), dir.filePath(u"kumulatif.pdf"_s));
        QVERIFY2(cumulative.contains(u"BAYİ ARAÇ STOKLARI"_s) && cumulative.contains(u"Konsinye"_s) && cumulative.contains(u"Toplam Stok"_s),
                 qPrintable(cumulative));
        // Nothing at all: the message, no form.
        TSorgu none = confirmed();
        none.Bayi = u"YOK"_s;
        // No handler is given for the list form, because it is not to open when there is nothing
        // to list.
        ShowDealerVehicleStock(none);
        QVERIFY(ui->shown(u"Verilen Sınırlara Dahil Bilgi Yok"_s));
    }

    // The vehicle sales to dealers, then the customer orders. They differ when nothing is found:
    // the sales list opens empty, the orders show a message instead.
    void otherLists()
    {
        ScriptedUiScope ui;
        QTemporaryDir dir;
        TSorgu s = confirmed();
        s.Bayi = u"T61A"_s;
        QStringList sold = column(TFormAracSatRapLis::BuildQuery(s), u"SATIS_NO"_s);
        // This comparison is about which sales are found and not about their order.
        std::sort(sold.begin(), sold.end());
        QCOMPARE(sold, (QStringList{u"961001"_s, u"961002"_s}));
        // Both sales to T61A have this colour; the date from 1 February then removes 961001 of 5
        // January.
        s.Renk1 = u"T61BYZ"_s;
        s.trh1 = at(2026, 2, 1);
        QCOMPARE(column(TFormAracSatRapLis::BuildQuery(s), u"SATIS_NO"_s), QStringList{u"961002"_s});
        // The sales list opens also when empty.
        bool opened = false;
        ui->onDialog(u"FormAracSatRapLis"_s, [&](QDialog *d) {
            // The row count is read while the form is open, as the form is gone once the call
            // returns.
            opened = static_cast<TFormAracSatRapLis *>(d)->Query1->recordCount() == 0;
            return int(QDialog::Rejected);
        });
        TSorgu none = confirmed();
        none.Bayi = u"YOK"_s;
        ShowVehicleSalesList(none);
        QVERIFY(opened);
        // Customer orders: salesperson, order dates; the print's range.
        TSorgu o = confirmed();
        // The salesperson alone leads to T61B's order, with no dealer chosen.
        o.Personel = u"P2"_s;
        QCOMPARE(column(TFormAracSipAlRapor::BuildQuery(o), u"CARI_AD"_s), QStringList{u"Deniz Turizm"_s});
        o.Personel.clear();
        // Just the end date is set, so the printed range begins with the dash: "-02.05.2026". The
        // order of that very day is included.
        o.trh2 = at(2026, 5, 2);
        o.Bayi = u"T61A"_s;
        {
            TFormAracSipAlRapor f(o);
            QVERIFY(f.run(TFormAracSipAlRapor::BuildQuery(o)));
            const QString text = PdfText(f.listPrint(), dir.filePath(u"siparis.pdf"_s));
            for (const QString &t : {u"Bayi - Müşteri Araç Siparişleri Listesi"_s, u"Tarih Aralığı: -02.05.2026"_s,
                                     u"Güncel. Trh: 03.12.2026 10:45"_s, u"T61 BİNEK"_s, u"Toplam Sipariş :"_s})
                QVERIFY2(text.contains(t), qPrintable(t + u" in\n"_s + text));
        }
        {
            // Without dates the heading stays but the dash must not appear, or the print would
            // show a range with two empty ends.
            TSorgu noDates = confirmed();
            TFormAracSipAlRapor f(noDates);
            QVERIFY(f.run(TFormAracSipAlRapor::BuildQuery(noDates)));
            const QString text = PdfText(f.listPrint(), dir.filePath(u"siparis2.pdf"_s));
            QVERIFY2(text.contains(u"Tarih Aralığı:"_s) && !text.contains(u"Tarih Aralığı: "_s + u"-"_s), qPrintable(text));
        }
        o.Bayi = u"YOK"_s;
        ShowCustomerVehicleOrders(o);
        QVERIFY(ui->shown(u"Sorguya Ait Bilgi Yok"_s));
    }

    // The form asks for its criteria and gives its result itself. It is run twice without
    // reopening: once into a workbook, once with a date that finds nothing.
    void salesCalls()
    {
        ScriptedUiScope ui;
        QTemporaryDir dir;
        TFromSatTelRap f;
        f.lcBayi->setCurrentIndex(f.lcBayi->findData(u"T61A"_s));
        f.deArama1->setDate(QDate(2026, 3, 1));
        const ReportQuery q = f.buildQuery();
        QVERIFY2(q.description().contains(u"Arama Tarihi"_s), qPrintable(q.description()));
        ui->onDialog(u"PrintPreview"_s, [&](QDialog *) { return int(QDialog::Accepted); });
        // "Excel" keeps the form open for another run; every column goes to the workbook.
        f.btnExcel->click();
        // SORU_20 is not filled by the fixture, so its heading shows that empty columns are
        // exported too. "Deniz Turizm" is a call of T61B and must be absent.
        const QString cells = XlsxCells(LastDatasetExportFile());
        QVERIFY2(cells.contains(u"SORU_20"_s) && cells.contains(u"Şükrü Öztürk"_s) && !cells.contains(u"Deniz Turizm"_s), qPrintable(cells));
        // The query is closed after the export, which leaves the form ready for a new choice.
        QVERIFY(!f.Query1->isActive());
        f.deArama1->setDate(QDate(2027, 1, 1));
        f.btnTamam->click();
        QVERIFY(ui->shown(u"Kriterlere Uygun Kayıt Bulunamadı!"_s));
    }

    // Prints straight into a PDF, past the buttons and the preview. The query is built once, so
    // the criteria text on the paper is that of the rows printed.
    void salesCallPrint()
    {
        ScriptedUiScope ui;
        QTemporaryDir dir;
        TFromSatTelRap f;
        f.lcBayi->setCurrentIndex(f.lcBayi->findData(u"T61A"_s));
        QString text;
        ui->onDialog(u"PrintPreview"_s, [&](QDialog *) { return int(QDialog::Accepted); });
        f.Query1->close();
        const ReportQuery q = f.buildQuery();
        q.applyTo(*f.Query1);
        f.Query1->open();
        text = PdfText(f.listPrint(q.description()), dir.filePath(u"tel.pdf"_s));
        // "T61OM / 2019" joins the main model, reached through the model code T61CAR, with the
        // call's own model year.
        for (const QString &t : {u"SATIŞ TELEFON RAPORLARI"_s, u"Bayi: T61 ANKARA"_s, u"Güncel. Tarihi: 02.12.2026 09:15"_s,
                                 u"T61OM / 2019"_s, u"Rapor Adet :"_s, u"06 T 61"_s})
            QVERIFY2(text.contains(t), qPrintable(t + u" in\n"_s + text));
    }

    void dealerCustomerSearch_data()
    {
        // An org of -1 means no organisation is chosen. The names are searched in the titles and
        // in the contact, and capitals and the Turkish i letters must not matter.
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("org");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("capital İ finds i") << u"ipek"_s << -1 << QStringList{u"CA2"_s};
        QTest::newRow("ı finds I (contact)") << u"ışıl"_s << -1 << QStringList{u"CA2"_s};
        QTest::newRow("a title part") << u"nakli"_s << -1 << QStringList{u"CA1"_s};
        QTest::newRow("a quote") << u"o'brien"_s << -1 << QStringList{u"CX1"_s};
        // Taken as a wildcard, this would return all customers; taken as a letter it finds none,
        // as no fixture name contains it.
        QTest::newRow("a wildcard typed is a letter") << u"%"_s << -1 << QStringList{};
        // T61X has no row in SERVISLR. An inner join to the dealers would lose its customer; the
        // next case shows that choosing an organisation does drop it, because none is known.
        QTest::newRow("dealer missing from the dealers: listed without organisation") << u"brien"_s << -1 << QStringList{u"CX1"_s};
        QTest::newRow("dropped with an organisation") << u"brien"_s << 1 << QStringList{};
        QTest::newRow("bus dealers") << QString() << 2 << QStringList{u"CB1"_s};
    }
    void dealerCustomerSearch()
    {
        QFETCH(QString, name);
        QFETCH(int, org);
        QFETCH(QStringList, expected);
        Dataset d(&db());
        TFormSrvCariList::BuildQuery(name, org).applyTo(d);
        d.open();
        QStringList got;
        // T61X also starts with the prefix, so its customer stays in the comparison.
        for (int r = 0; r < d.recordCount(); ++r)
            if (d.rowValue(r, u"BAYI_KOD"_s).toString().startsWith(u"T61"_s)) got << d.rowValue(r, u"CARI_KOD"_s).toString();
        QCOMPARE(got, expected);
    }

    // --- walks --------------------------------------------------------------------------------
    void launcherWalks()
    {
        ScriptedUiScope ui;
        QTemporaryDir dir;
        QString salesPdf, salesXlsx = dir.filePath(u"satis.xlsx"_s), fleetCount;
        ui->onDialog(u"FormBayiAracSatisFat"_s, [&](QDialog *d) {
            auto *dealer = d->findChild<QComboBox *>(u"lcBayi"_s);
            dealer->setCurrentIndex(dealer->findData(u"T61A"_s));
            auto *kind = d->findChild<QComboBox *>(u"cbSatisTipi"_s);
            // Choice 0 takes all kinds of sale. The dialog starts with "Müşteri+Filo", which would
            // leave out the sub-dealer sale of T61CH3 that the workbook check looks for.
            kind->setCurrentIndex(kind->findData(0));
            d->findChild<QPushButton *>(u"btnTamam"_s)->click();
            return d->result();
        });
        ui->onDialog(u"FormBayiAracSatFatLis"_s, [&](QDialog *d) {
            auto *f = static_cast<TFormBayiAracSatFatLis *>(d);
            f->show();
            SaveScreenshot(f, u"reports_dealer_sales_list.png"_s);
            salesPdf = PdfText(f->listPrint(), dir.filePath(u"satis.pdf"_s));
            // The file name is prepared before the export, which asks for it while it runs.
            ui->fileName(salesXlsx);
            ExportGrid(u"L"_s, f->currentGrid(), true);
            return int(QDialog::Rejected);
        });
        ui->onDialog(u"FormBayiAracStokSor"_s, [&](QDialog *d) {
            auto *dealer = d->findChild<QComboBox *>(u"lcBayi"_s);
            dealer->setCurrentIndex(dealer->findData(u"T61A"_s));
            SaveScreenshot(d, u"reports_dealer_stock_criteria.png"_s);
            d->findChild<QPushButton *>(u"btnTamam"_s)->click();
            return d->result();
        });
        int stockRows = -1;
        ui->onDialog(u"FormBayiAracStokLis"_s, [&](QDialog *d) {
            stockRows = static_cast<TFormBayiAracStokLis *>(d)->Query1->recordCount();
            return int(QDialog::Rejected);
        });
        ui->onDialog(u"FormSrvCariList"_s, [&](QDialog *d) {
            auto *f = static_cast<TFormSrvCariList *>(d);
            f->show();
            f->edMusteriAdi->setText(u"IŞIK GALERİ"_s);
            // Return starts the search. "IŞIK GALERİ" in capitals has to find "İpek Işık Galeri",
            // one customer.
            QTest::keyClick(f->edMusteriAdi, Qt::Key_Return);
            fleetCount = QString::number(f->QCari->recordCount());
            SaveScreenshot(f, u"reports_dealer_customers.png"_s);
            return int(QDialog::Rejected);
        });
        ui->onDialog(u"FromSatTelRap"_s, [&](QDialog *) { return int(QDialog::Rejected); });
        ui->onDialog(u"FormAracSatRapSor"_s, [&](QDialog *d) {
            auto *dealer = d->findChild<QComboBox *>(u"lcBayi"_s);
            // T61B has a single purchase, 961003, which gives the count of 1 below.
            dealer->setCurrentIndex(dealer->findData(u"T61B"_s));
            d->findChild<QPushButton *>(u"btnTamam"_s)->click();
            return d->result();
        });
        int hqSales = -1;
        ui->onDialog(u"FormAracSatRapLis"_s, [&](QDialog *d) {
            hqSales = static_cast<TFormAracSatRapLis *>(d)->Query1->recordCount();
            return int(QDialog::Rejected);
        });
        int staff = -1;
        ui->onDialog(u"FormAracSipAlSorgu"_s, [&](QDialog *d) {
            auto *dealer = d->findChild<QComboBox *>(u"lcBayi"_s);
            dealer->setCurrentIndex(dealer->findData(u"T61A"_s));
            // Choosing a dealer reloads the salesperson list with its staff.
            auto *person = d->findChild<QComboBox *>(u"lcPersonel"_s);
            // One less than the entries, for the empty choice at the top. P1 is T61A's one
            // salesperson; P2 would show that the list had not followed the dealer.
            staff = person->count() - 1;
            person->setCurrentIndex(person->findData(u"P1"_s));
            d->findChild<QPushButton *>(u"btnTamam"_s)->click();
            return d->result();
        });
        QStringList orders;
        ui->onDialog(u"FormAracSipAlRapor"_s, [&](QDialog *d) {
            auto *f = static_cast<TFormAracSipAlRapor *>(d);
            for (int r = 0; r < f->Query1->recordCount(); ++r) orders << f->Query1->rowValue(r, u"CARI_AD"_s).toString();
            return int(QDialog::Rejected);
        });
        LauncherButtons();
        ShowReportsLauncher();
        TFormListe *launcher = nullptr;
        // ShowReportsLauncher gives no pointer back, so the window is found among the top-level
        // widgets by its type.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *l = qobject_cast<TFormListe *>(w)) launcher = l;
        QVERIFY(launcher);
        for (const char *b : {"btnAracBayiSatis", "btnAracBayiStok", "btnBayiCari", "btnSTTelRap", "btnAracSatisRapor", "btnAracAlinanSip"}) {
            auto *button = launcher->findChild<QPushButton *>(QString::fromLatin1(b));
            // The buttons have to be enabled for this login before they are clicked; a click on a
            // disabled button does nothing and would surface later as a dialog that never came.
            QVERIFY2(button && button->isEnabled(), b);
            button->click();
        }
        QVERIFY(launcher->findChild<QPushButton *>(u"btnPM"_s)->isEnabled());
        // Shows that the prepared dialogs really appeared; the texts seen so far are printed if
        // not.
        QVERIFY2(ui->drained(), qPrintable(ui->texts().join(u'|')));
        for (const QString &t : {u"Bayi Araç Satis Fatiura Listesi"_s, u"Şükrü Öztürk"_s, u"T61CH1"_s, u"750,00"_s})
            QVERIFY2(salesPdf.contains(t), qPrintable(t + u" in\n"_s + salesPdf));
        const QString cells = XlsxCells(salesXlsx);
        QVERIFY2(cells.contains(u"Satış Net (OTV+KDV Hariç)"_s) && cells.contains(u"T61CH3"_s), qPrintable(cells));
        // No date was given, so this is today's stock of T61A: ST2 and ST3.
        QCOMPARE(stockRows, 2);
        QCOMPARE(hqSales, 1);
        QCOMPARE(staff, 1);
        QCOMPARE(orders, QStringList{u"Şükrü Öztürk"_s});
        QCOMPARE(fleetCount, u"1"_s);
        // One log row per confirmed run.
        QCOMPARE(db().exec(u"SELECT count(*) FROM LOGISLEM WHERE DETAIL = 'btnAracBayiSatis'"_s).value(0, 0).toInt(), 1);
    }

    // From the fleet customer record: its tax numbers and type 0, the new park rows waiting
    // for "Sakla".
    void fleetCustomerWalk()
    {
        ScriptedUiScope ui;
        // The tax number 111 links this fleet customer with the dealer customer CA1. An existing
        // row is left alone.
        db().exec(u"INSERT INTO MUSTERI (MUS_ID, MUS_BAYI, MUS_TIP, MUS_ADI1, MUS_VNO, MUS_TEL1, ORG_TIP) VALUES (96101, 'NORVA', 'K', 'ŞÜKRÜ ÖZTÜRK NAKLİYAT', '111', '(312)555 1234', 1) "
                  "ON CONFLICT DO NOTHING"_s);
        // The fleet customer record is opened as user type "A"; the "K" that the other tests use
        // comes back at the end.
        CurrentUser.u_type = u"A"_s;
        CurrentUser.diger09 = u"Y"_s;
        ShowFleetCustomer(96101, 0);
        TFormMusteriDetay *shown = nullptr;
        // Only a visible form is taken, so one closed earlier but not yet deleted is passed over.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *m = qobject_cast<TFormMusteriDetay *>(w); m && m->isVisible()) shown = m;
        QVERIFY(shown);
        TFormMusteriDetay &form = *shown;
        QString memo;
        int type = -1;
        ui->onDialog(u"FormBayiAracSatisFat"_s, [&](QDialog *d) {
            memo = d->findChild<QPlainTextEdit *>(u"mmVergiNo"_s)->toPlainText();
            type = d->findChild<QComboBox *>(u"cbRaporTipi"_s)->currentData().toInt();
            d->findChild<QPushButton *>(u"btnTamam"_s)->click();
            return d->result();
        });
        ui->onDialog(u"FormBayiAracSatFatLis"_s, [&](QDialog *d) {
            // The copy runs while the list is open, and the list is then closed with Rejected; the
            // rows must reach the record all the same.
            static_cast<TFormBayiAracSatFatLis *>(d)->btnFilo->click();
            return int(QDialog::Rejected);
        });
        auto *b = form.findChild<QPushButton *>(u"btnAracSatis"_s);
        QVERIFY(b && b->isEnabled());
        b->click();
        QVERIFY2(ui->drained(), qPrintable(ui->texts().join(u'|')));
        QCOMPARE(memo, u"111"_s);
        QCOMPARE(type, 0);
        QVERIFY(ui->shown(u"Aktarım Tamamlandı"_s));
        // CA1 bought T61CH1 and T61CH2, the two chassis its tax number brings.
        QVERIFY(form.hasChassis(u"T61CH1"_s) && form.hasChassis(u"T61CH2"_s));
        // Waiting for "Sakla": nothing stored yet.
        QCOMPARE(value("SELECT count(*) FROM MUSTERIPARK WHERE MUS_ID = 96101").toInt(), 0);
        SaveScreenshot(&form, u"reports_fleet_customer_park.png"_s);
        QVERIFY2(form.btnSaklaClick(), qPrintable(ui->texts().join(u'|')));
        QCOMPARE(value("SELECT count(*) FROM MUSTERIPARK WHERE MUS_ID = 96101").toInt(), 2);
        form.close();
        CurrentUser.u_type = u"K"_s;
    }

    // The after-sales fleet menu's "Filo Müşteri Raporu": no tax numbers, type 5, no park.
    void fleetMenuPreset()
    {
        ScriptedUiScope ui;
        int type = -1;
        ui->onDialog(u"FormBayiAracSatisFat"_s, [&](QDialog *d) {
            type = d->findChild<QComboBox *>(u"cbRaporTipi"_s)->currentData().toInt();
            // Cleared so that the dealer alone limits the report.
            d->findChild<QPlainTextEdit *>(u"mmVergiNo"_s)->clear();
            auto *dealer = d->findChild<QComboBox *>(u"lcBayi"_s);
            dealer->setCurrentIndex(dealer->findData(u"T61A"_s));
            d->findChild<QPushButton *>(u"btnTamam"_s)->click();
            return d->result();
        });
        bool noPark = false;
        int rows = -1;
        ui->onDialog(u"FormBayiAracSatFatLis"_s, [&](QDialog *d) {
            auto *f = static_cast<TFormBayiAracSatFatLis *>(d);
            // Opened from the menu there is no customer record behind the list, hence no copy
            // button.
            noPark = !f->btnFilo->isVisibleTo(f);
            rows = f->current()->recordCount();
            f->show();
            SaveScreenshot(f, u"reports_service_fleet.png"_s);
            return int(QDialog::Rejected);
        });
        TFormFiloMusteriMenu menu;
        QVERIFY(menu.btnFiloRapor->isEnabled());
        menu.btnFiloRapor->click();
        QVERIFY2(ui->drained(), qPrintable(ui->texts().join(u'|')));
        QVERIFY(noPark);
        QCOMPARE(type, 5);
        // The -1 from the start would also fail here, if the list had never opened.
        QVERIFY(rows >= 1);
    }
};

VELMORA_TEST_MAIN(TstVehicleSalesReports)
#include "tst_vehicle_sales_reports.moc"
