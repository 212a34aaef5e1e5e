// The service invoice reports over a small fixture of their own dealers: the criteria dialog's
// controls to the statistics' lines as one case table (a quoted code matches nothing and
// changes nothing), the support rates, vehicle ages and the averages of kinds 1 to 6, the
// follow-up callers' invoice view; the campaign statement and maintenance-contract reports;
// the counter-sales acceptance and its run with a cancel between dealers; the monthly service
// report's charts, prints and yearly workbook; the QSR sheet's editors, the procedure's
// refusals and "Hesapla" on a newly chosen month; and the walks from the launcher and the
// callers, with prints read back by pdftotext and workbooks by openpyxl.
#include "claims/claims_services.h"
#include "core/chart/chart_helper.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/dm/data_module.h"
#include "core/export/grid_export.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_model.h"
#include "core/grid/grid_view.h"
#include "core/pivot/pivot_view.h"
#include "core/print/report_print.h"
#include "core/runtime/runtime_state.h"
#include "core/services/neighbours.h"
#include "core/ui/check_combo.h"
#include "core/ui/ui_helpers.h"
#include "reports/campaign_statement_reports.h"
#include "reports/counter_sales_bonus.h"
#include "reports/monthly_service_report.h"
#include "reports/qsr_report.h"
#include "reports/reports_launcher.h"
#include "reports/reports_services.h"
#include "reports/service_invoice_criteria.h"
#include "reports/service_invoice_stats.h"
#include "tests/core/tst_startup_fixture.h"
#include "tests/reports/report_test_db.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_main.h"
#include "tests/support/tool_output.h"
#include "velmora/neighbours.h"
#include "workshop/campaigns.h"

#include <QApplication>
#include <QButtonGroup>
#include <QChart>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QTimer>
#include <QTreeView>

using namespace Qt::StringLiterals;

namespace {

// Gives midnight at the start of the day, so an upper limit built with it names the first moment
// of that day; the follow-up range below ends at 2026-05-30 00:00.
QDateTime at(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); }

// Dealers T58A (automotive, region T58R1), T58B (bus, T58R2), T58C (both, T58R1, no invoices).
// Work orders W1 (campaign 5801, member, vehicle 6 years old), W2 (labour only, 2 years) and
// W3 (bus, campaign 5802 of kind 2). Lines are told apart by their names L1 to L7; L7 is an
// explanation line, which the averages leave out.
const char *const kFixture[] = {
    "INSERT INTO SERVISLR (SER_KOD, SER_ADI, SER_ADI2, ORG_TIP, BOLGE) VALUES "
    "('T58A', 'T58 ANKARA OTOMOTİV', 'T58 ANKARA', 1, 'T58R1'), ('T58B', 'T58 BURSA OTOBÜS', 'T58 BURSA', 2, 'T58R2'), "
    "('T58C', 'T58 ÇORUM', 'T58 ÇORUM', 3, 'T58R1')",
    "INSERT INTO BOLGE (BOLGE_ID, BOLGE_AD) VALUES ('T58R1', 'T58 BÖLGE 1'), ('T58R2', 'T58 BÖLGE 2')",
    "INSERT INTO MODELKOD (MODEL_KOD, MODEL_AD, ORG_TIP) VALUES ('T58OM', 'T58 BİNEK', 1), ('T58OB', 'T58 OTOBÜS', 2)",
    "INSERT INTO MODEL (ARC_MODEL_KODU, ARC_MODEL_ADI, MODEL, CINS, ORG_TIP) VALUES "
    "('T58CAR', 'T58 Binek 1.6', 'T58OM', 'OM', 1), ('T58BUS', 'T58 Otobüs 12m', 'T58OB', 'OB', 2)",
    "INSERT INTO ARAC (SASE_NO, GARANTI_BAS) VALUES ('T58CH1', '2020-03-01')",
    "INSERT INTO BAYICARI (BAYI_KOD, CARI_KOD, FIRMA_ADI, FIRMA_ADI2, VN) VALUES "
    "('T58A', 'C1', 'Şükrü Öztürk', 'Nakliyat', '111'), ('T58B', 'C2', 'Ayşe Yılmaz', NULL, '222')",
    "INSERT INTO ISEMRI (SERVIS_KOD, IS_EMRI_NO, IE_TIP, CARI_KOD, SASI_NO, ARAC_TIP, ARAC_MODEL, PLAKA_NO, KM, "
    "ARAC_GIRIS_TRH, TAHMINI_TES_TRH, TESLIM_TRH, KAPANDI, FYILI, KAMPIE_NO, T5) VALUES "
    "('T58A', 'T58W1', 'B', 'C1', 'T58CH1', 'T58CAR', '2019', '34T581', 1000, '2026-03-10 09:00', '2026-03-12 14:00', NULL, "
    " 'E', 2026, 5801, 1), "
    "('T58A', 'T58W2', 'A', 'C1', 'T58CH2', 'T58CAR', '2022', '34T582', 2000, '2026-04-05 09:00', '2026-04-06 10:00', "
    " '2024-04-01', 'E', 2026, NULL, NULL), "
    "('T58B', 'T58W3', 'H', 'C2', 'T58CH3', 'T58BUS', '2020', '16T583', 3000, '2025-11-20 10:00', '2025-11-25 10:00', NULL, "
    " 'E', 2025, 5802, NULL)",
    "INSERT INTO STOK (STOK_NO, STOK_KOD_NO, STOK_ADI_TR, ORG_KOD, KAYNAK, PAY, RABAT) VALUES "
    "(958001, 'T58P1', 'OTOBÜS FİLTRE', 2, 'T', 'P', 'T58R'), (958002, 'T58P2', 'MOTOR YAĞI', 1, 'T', 'Y', NULL)",
    "INSERT INTO RABAT (ORG_TIP, RABAT, SIP_TIP, ISK_ORAN) VALUES (2, 'T58R', 'S', 25)",
    "INSERT INTO STOKFYTLIST (STOK_KOD_NO, FIYAT, TARIH) VALUES ('T58P1', 100, '2025-01-01')",
    "INSERT INTO MKAMPIE (SNO, ADI, ORG_TIP, ALT_TIP, KAMP_TIP, MER_FAT_ISC, MER_FAT_YP) VALUES "
    "(5801, 'T58 BİNEK KAMPANYA', 1, 'S', 1, 10, 20), (5802, 'T58 OTOBÜS PARÇA LİSTESİ', 2, 'S', 2, 15, 30)",
    "INSERT INTO PARAMLIST (BAYI, KEY1, KEY2, KEY3, NUM3, TEXT1) VALUES ('ZZ', 1, 5802, '_SRV_KAMP', 40, 'T58P1')",
    "INSERT INTO SERFAT (BAYI_KOD, SATIS_NO, FYILI, TARIH, FAT_TUR, FAT_NO, CARI_KOD, TOP_TUTAR, KDV_TUTAR, NET_TUTAR) VALUES "
    "('T58A', 'S1', 2026, '2026-03-12', 'I', 'F1', 'C1', 280.004, 56, 336.004), "
    "('T58A', 'S2', 2026, '2026-04-06', 'G', NULL, 'C1', 60, 12, 72), "
    "('T58B', 'S3', 2025, '2025-11-25', 'I', 'F3', 'C2', 180, 36, 216)",
    "INSERT INTO SERFATDT (BAYI_KOD, SATIS_NO, FYILI, PARCA_ISCILIK, PI_KOD, PI_AD, IENO, MIKTAR, GER_TUT, ISK_TUT, ISKONTO, "
    "GARANTI_TIP) VALUES "
    "('T58A', 'S1', 2026, 'P', 'T58P1', 'L1', 'T58W1', 2, 180, 20, 10, 'M'), "
    "('T58A', 'S1', 2026, 'I', 'LAB1', 'L2', 'T58W1', 1, 100, 0, 0, 'M'), "
    "('T58A', 'S2', 2026, 'I', 'LAB2', 'L3', 'T58W2', 1, 60, 0, 0, 'G'), "
    "('T58B', 'S3', 2025, 'P', 'T58P1', 'L4', 'T58W3', 1, 90, 10, 10, 'M'), "
    "('T58B', 'S3', 2025, 'P', 'T58P2', 'L5', 'T58W3', 1, 50, 0, 0, 'M'), "
    "('T58B', 'S3', 2025, 'I', 'LAB3', 'L6', 'T58W3', 1, 40, 0, 0, 'M'), "
    "('T58B', 'S3', 2025, 'A', 'NOT', 'L7', 'T58W3', 0, 0, 0, 0, NULL)",
    // A campaign statement of T58B with a line whose work order is gone.
    "INSERT INTO MKAMPEXM (EX_NO, EX_BAYI, EX_TARIH, EX_TARIH2, EX_ORGTIP, EX_KAMPNO, EX_STATU, EX_TUTAR) VALUES "
    "(958001, 'T58B', '2025-11-01', '2025-11-30', 2, 5802, 20, 520)",
    "INSERT INTO MKAMPEXD (EX_NO, TIP, SIRANO, ISEMRI, KAMPNO, MIKTAR, PI_KOD, PI_AD, MUS_FYT, MUS_ISK, MER_FYT, MER_KBL, "
    "MER_KBL_ADET) VALUES (958001, 'P', 1, 'T58W3', 5802, 2, 'T58P1', 'OTOBÜS FİLTRE', 100, 10, 40, 40, 1), "
    "(958001, 'I', 2, 'T58W3', 5802, 1, 'LAB3', 'İŞÇİLİK', 200, 0, 30, 15, NULL), "
    "(958001, 'P', 3, 'T58GONE', 5802, 3, 'T58P2', 'MOTOR YAĞI', 50, 0, 10, 20, 3)",
    // A maintenance contract with two vehicles, one done step each; fleet campaign 5804.
    "INSERT INTO MKAMPIE (SNO, ADI, ORG_TIP, ALT_TIP, KAMP_TIP, STATU, DETAYLI, SERVIS_KOD, KAMPBASTRH, KAMPSONTRH) VALUES "
    "(5803, 'T58 BAKIM ANLAŞMASI', 2, 'K', 4, 1, 0, 'T58B', '2025-01-01', '2027-12-31'), "
    "(5804, 'T58 FİLO ANLAŞMASI', 2, 'K', 4, 1, 1, 'T58B', '2025-01-01', '2027-12-31'), "
    "(5805, 'T58 PASİF FİLO', 2, 'K', 4, 0, 1, 'T58B', '2025-01-01', '2027-12-31')",
    "INSERT INTO MKAMPIEAY (SNO, SASE_NO, PLAKA, MODEL, KART_ID) VALUES (5803, 'T58CH3', '16T583', 'T58OB', '222'), "
    "(5803, 'T58CH4', '16T584', 'T58OB', '222'), (5804, 'T58CH5', '16T585', 'T58OB', '333'), "
    "(5805, 'T58CH6', '16T586', 'T58OB', '444')",
    "INSERT INTO MKAMPIEBAKIM (SNO, SASE_NO, BAKIM_KM, PAKET_NO, ODE_TUTAR, YAP_STATU, YAP_BAYI, YAP_IENO) VALUES "
    "(5803, 'T58CH3', 10000, 1, 150, 1, 'T58B', 'T58W3'), (5803, 'T58CH3', 20000, 2, NULL, 0, NULL, NULL)",
    "INSERT INTO MKAMPEXD (EX_NO, TIP, SIRANO, ISEMRI, KAMPNO, MIKTAR, PI_KOD) VALUES (958001, 'I', 9, 'T58W3', 5803, 1, 'X')",
    // The fleet customer 5801's park: T58CH1 without a tax number, T58CH3 with another one.
    "INSERT INTO MUSTERIPARK (MUS_ID, SASE_NO, VNO) VALUES (5801, 'T58CH1', ''), (5801, 'T58CH3', '999'), "
    "(5802, 'T58CH3', '222')",
    // Follow-up rows of the current user.
    "INSERT INTO ZTMP_BAKIMTAKIP (USERID, BAKIM_SERVIS_KOD, SASE_NO, BAKIM_TRH, TAH_GELIS_TRH, SERVIS_KOD, IS_EMRI_NO, "
    "SATIS_NO) VALUES ('admin', 'T58A', 'T58CH1', '2025-03-01', '2026-03-01', 'T58A', 'T58W1', 'S1'), "
    "('ayse.kaya', 'T58A', 'T58CH2', '2025-03-01', '2026-03-01', 'T58A', 'T58W2', 'S2')",
    // Counter sales of 2030 under the public counter-sale campaign 5810: T58B sells T58P1 twice
    // (3 and 4, it bought 5); T58C sells T58P2 (bought nothing).
    "INSERT INTO MKAMPIE (SNO, ADI, ORG_TIP, ALT_TIP, ISK_YP, MER_FAT_YP) VALUES (5810, 'T58 KAMU BANKO', 2, 'B', 10, 5)",
    "INSERT INTO BSATIS (BAYI, YIL, SATIS_NO, SIRANO, TIP, FATARIH, FATIRSNO, SAT_TIP, STOK_KODU, STOK_ADI, FIYAT, MIKTAR, "
    "GER_TUT, ISK_TUT, KAMP_NO) VALUES "
    "('T58B', 2030, 5801, 1, 'F', '2030-11-05', 'B5801', 'P', 'T58P1', 'OTOBÜS FİLTRE', 100, 3, 270, 30, 5810), "
    "('T58B', 2030, 5802, 1, 'F', '2030-11-15', 'B5802', 'P', 'T58P1', 'OTOBÜS FİLTRE', 100, 4, 400, 0, 5810), "
    "('T58C', 2030, 5803, 1, 'F', '2030-11-20', 'B5803', 'P', 'T58P2', 'MOTOR YAĞI', 80, 2, 160, 0, 5810)",
    "INSERT INTO BAYIYPSPB (MUS_TES, STOK_KOD, MIKTAR, FIYAT, ORG_TIP, TARIH) VALUES ('T58B', 'T58P1', 5, 60, 2, '2030-10-01')",
    // The QSR figures: one computed (work orders of the month), one of every input type.
    "INSERT INTO BAYIOPERASYONTANIM (GRP_ID, VALUE_ID, KEY_ID, CAPTION, ORDER_NR, AKTIF, CALC_TYPE, CALC_KEY, INPUT_TYPE) VALUES "
    "(58, 1, 5801, 'T58 iş emri sayısı', 1, 1, 1, 'IE_ADET', 1), (58, 2, 5802, 'T58 not', 2, 1, 0, NULL, 0), "
    "(58, 3, 5803, 'T58 danışman', 3, 1, 0, NULL, 1), (58, 4, 5804, 'T58 bekleme', 4, 1, 0, NULL, 2), "
    "(58, 5, 5805, 'T58 anket tarihi', 5, 1, 0, NULL, 3), (58, 6, 5806, 'T58 açılış saati', 6, 1, 0, NULL, 4), "
    "(58, 7, 5807, 'T58 hafta sonu', 7, 1, 0, NULL, 5), (58, 8, 5808, 'T58 kapalı', 8, 0, 0, NULL, 1)",
    "INSERT INTO ISEMRI (SERVIS_KOD, IS_EMRI_NO, IE_TIP, SASI_NO, ARAC_GIRIS_TRH, FYILI) VALUES "
    "('T58A', 'T58Q1', 'A', 'T58CH1', '2030-06-10 09:00', 2030), ('T58A', 'T58Q2', 'A', 'T58CH2', '2030-06-11 09:00', 2030)",
    "INSERT INTO SERRAP (BAYI, YIL, AY, IE_TIP_1, IE_TPL, IG_TPL, PG_TPL, PA_ACIL, YD_I1, PG_DIGER, STK_TUT, BUL_STK_SIP) VALUES "
    "('T58A', 2025, 3, 11, 20, 1000, 2000, 500, 7, 300, 9000, 91.5), ('T58A', 2025, 5, 13, 25, 1500, 2500, 600, 8, 350, 9100, 92), "
    "('T58C', 2025, 5, 4, 9, 700, 100, 50, 2, 10, 800, 80)",
    "INSERT INTO SIPKALEM (BAYI, YIL, AY, HAFTA, SIPTAV, SIPSTK) VALUES ('T58A', 2025, 5, 1, 40, 30), ('T58A', 2025, 5, 2, 0, 5)",
    "INSERT INTO BAYILOG (BAYI, TARIH, KULLANICI, ISLEM, SONUC) VALUES ('T58A', '2025-06-02 08:15', 'aktarim', 'ASRA', 'Tamam')",
    "INSERT INTO RAPPER (LOGIN_NAME, RAPOR_NO, YETKI) SELECT 'admin', n, 1 FROM (VALUES (6), (7), (83), (86)) v(n) "
    "WHERE NOT EXISTS (SELECT 1 FROM RAPPER WHERE LOGIN_NAME = 'admin' AND RAPOR_NO = n)",
};

// Builds the record that a confirmed criteria dialog would hand over with no criterion set, so the
// query builders can be tested without opening the dialog. GeriDon "T" is the value dialogToLines
// finds after btnTamam. It is set after ClearSorgu so that the clearing cannot overwrite it; tests
// then fill in just the fields they are about.
TSorgu confirmed()
{
    TSorgu s;
    ClearSorgu(s);
    s.GeriDon = u"T"_s;
    return s;
}

// Empties every control of the criteria dialog, as a first use leaves it.
void clearDialog(QDialog *d)
{
    // A combo box that can be typed into keeps a QLineEdit as its child, and that one is skipped
    // here because the combo is reset by its index below. The line edits inside the date edits are
    // not skipped; they get their date back from the later setDate loop.
    for (QLineEdit *e : d->findChildren<QLineEdit *>())
        if (!qobject_cast<QComboBox *>(e->parentWidget())) e->clear();
    for (QPlainTextEdit *e : d->findChildren<QPlainTextEdit *>()) e->clear();
    for (CheckCombo *c : d->findChildren<CheckCombo *>()) c->setAllChecked(false);
    // Index 0 is the entry that stands for no choice, which is why pick insists on an index above
    // 0. The check combos are left out here because they were already emptied by unchecking their
    // items.
    for (QComboBox *c : d->findChildren<QComboBox *>())
        if (!qobject_cast<CheckCombo *>(c)) c->setCurrentIndex(0);
    for (QDateEdit *e : d->findChildren<QDateEdit *>()) e->setDate(kNoDate);
    for (QCheckBox *c : d->findChildren<QCheckBox *>()) c->setChecked(false);
    // Unchecking an exclusive radio button does not work through setChecked(false), so each group
    // is reset by checking its first button instead.
    if (auto *r = d->findChild<QRadioButton *>(u"rgKalemTur0"_s)) r->setChecked(true);
    if (auto *r = d->findChild<QRadioButton *>(u"rgRaporTip0"_s)) r->setChecked(true);
}

// Chooses an entry by its data value, not by its text. findData gives -1 for an unknown value and
// 0 would be the entry for no choice, so both fail the test. A failing QVERIFY2 returns from this
// helper alone: the calling lambda goes on to the button click, and the test is still marked as
// failed.
void pick(QDialog *d, const char *combo, const QVariant &value)
{
    auto *c = d->findChild<QComboBox *>(QString::fromLatin1(combo));
    QVERIFY2(c, combo);
    const int i = c->findData(value);
    QVERIFY2(i > 0, qPrintable(QString::fromLatin1(combo) + u' ' + value.toString()));
    c->setCurrentIndex(i);
}

// Checks the items with the given codes in a check combo. Where the offered items depend on
// another control, as ccModel does on cbAracOrg, the caller sets that other control first.
void tick(QDialog *d, const char *combo, const QVariantList &values)
{
    auto *c = d->findChild<CheckCombo *>(QString::fromLatin1(combo));
    QVERIFY2(c, combo);
    c->setCheckedValues(values);
}

// Fills a text field of either kind: a QLineEdit of that name is tried first, then a
// QPlainTextEdit, and the test fails if there is neither. The cases can therefore treat
// single-line fields and list memos alike.
void type(QDialog *d, const char *name, const QString &text)
{
    if (auto *e = d->findChild<QLineEdit *>(QString::fromLatin1(name))) return e->setText(text);
    auto *m = d->findChild<QPlainTextEdit *>(QString::fromLatin1(name));
    QVERIFY2(m, name);
    m->setPlainText(text);
}

// The dialog must hold a QDateEdit of this name, since the result of the lookup is used directly.
// A range open at one end is made by one call, the other end keeping the kNoDate that clearDialog
// gave it, as the deKapama2 case does.
void date(QDialog *d, const char *name, const QDate &v) { d->findChild<QDateEdit *>(QString::fromLatin1(name))->setDate(v); }

// One row of the table in dialogToLines. set runs after clearDialog and before the click on
// btnTamam; lines holds the expected names and must be in ascending order, because it is compared
// as it stands with the sorted result of lines(). The name appears in the failure messages.
struct DialogCase {
    QString name;
    std::function<void(QDialog *)> set;
    QStringList lines;
};

}   // namespace

// Qt Test runs the private slots in the order of their declaration, with initTestCase first and
// cleanupTestCase last, and runs a slot once for each row of its "_data" partner. All tests share
// one database, CurrentUser and FirmYear. The fixture keeps them apart by period: service invoices
// lie in 2025 and 2026, counter sales and the QSR figures in 2030. The QSR tests store values in
// BAYIOPERASYONDEGER, so a new test that counts rows there has to take their months 5 and 6 of
// 2030 into account.
class TstServiceInvoiceReports : public QObject {
    Q_OBJECT
    std::unique_ptr<StartupTestEnv> env;
    PgConnection &db() { return DM1().Database1(); }

    // The names of the lines a record lists (kind 0), sorted.
    QStringList lines(const TSorgu &s)
    {
        // Builds the kind 0 statement from the record, hands its text and parameters to a dataset
        // and opens it, so each criterion is tested through the statement the window itself would
        // run.
        Dataset d(&db());
        TFormSerFatList::BuildQuery(s, 0).applyTo(d);
        d.open();
        QStringList out;
        for (int r = 0; r < d.recordCount(); ++r) {
            const QString n = d.rowValue(r, u"PI_AD"_s).toString();
            // Keeps just the two-character names beginning with L, which are the fixture's L1 to
            // L7. Other invoice lines in the database, if there are any, then do not disturb the
            // comparison.
            if (n.startsWith(u'L') && n.size() == 2) out << n;
        }
        // The order of the statement depends on the record, for instance a region row orders by
        // region, so the names are sorted to compare the set of lines and not their sequence.
        out.sort();
        return out;
    }
    // Runs a built query on the shared connection and passes the open dataset to the caller, who
    // owns it. The dataset keeps a pointer to that connection, so it must be gone before
    // cleanupTestCase.
    std::unique_ptr<Dataset> open(const ReportQuery &q)
    {
        auto d = std::make_unique<Dataset>(&db());
        q.applyTo(*d);
        d->open();
        return d;
    }
    QVariant cell(Dataset &d, const QString &keyField, const QVariant &key, const QString &field)
    {
        for (int r = 0; r < d.recordCount(); ++r)
            if (d.rowValue(r, keyField).toString() == key.toString()) return d.rowValue(r, field);
        return QVariant(u"<none>"_s);
    }
    // Counts the whole invoice line table, not just the fixture's lines, so a row lost anywhere
    // shows up in dialogToLines.
    int lineCount() { return db().exec(u"SELECT COUNT(*) FROM SERFATDT"_s).value(0, 0).toInt(); }

private Q_SLOTS:
    void initTestCase()
    {
        env = std::make_unique<StartupTestEnv>();
        // The opener returns an error text, empty on success. QFAIL in initTestCase makes Qt Test
        // skip the remaining test functions, which could do nothing useful without the fixture.
        if (const QString failed = OpenReportDatabase(kFixture, 160, true); !failed.isEmpty()) QFAIL(qPrintable(failed));
        // The user is reset to defaults before the few fields are set, so nothing from the
        // start-up environment stays in it. The login matters to the data: the fixture's RAPPER
        // rights belong to 'admin', and of the two follow-up rows in ZTMP_BAKIMTAKIP one is for
        // 'admin' and one for another login.
        CurrentUser = t_user();
        CurrentUser.login = u"admin"_s;
        CurrentUser.name = u"admin"_s;
        CurrentUser.u_type = u"A"_s;
        CurrentUser.org_tip = 3;
        CurrentUser.diger18 = u"Y"_s;
        // The QSR editor test picks a month and a dealer but no year and then looks for its stored
        // row under YIL 2030, so this value has to agree with the years in the QSR fixture and
        // statements.
        FirmYear = 2030;
    }
    // Takes the shared connection away before the env member is destroyed, which happens later
    // together with the test object.
    void cleanupTestCase() { SetMainConnection(nullptr); }

    // --- the criteria dialog's controls to the statistics' lines --------------------------------
    void dialogToLines()
    {
        // The groups of lines most cases expect: a is what dealer T58A invoiced, b what T58B
        // invoiced, and w1 the two lines of work order T58W1. Most criteria split the fixture
        // along one of these borders.
        const QStringList all{u"L1"_s, u"L2"_s, u"L3"_s, u"L4"_s, u"L5"_s, u"L6"_s, u"L7"_s};
        const QStringList a{u"L1"_s, u"L2"_s, u"L3"_s}, b{u"L4"_s, u"L5"_s, u"L6"_s, u"L7"_s}, w1{u"L1"_s, u"L2"_s};
        const QVector<DialogCase> cases{
            {u"nothing chosen"_s, [](QDialog *) {}, all},
            {u"dealer"_s, [](QDialog *d) { pick(d, "lcBayi", u"T58A"_s); }, a},
            {u"dealer organisation bus (mask)"_s, [](QDialog *d) { pick(d, "cbBayiOrg", 2); }, b},
            {u"vehicle organisation automotive"_s, [](QDialog *d) { pick(d, "cbAracOrg", 1); }, a},
            {u"parts organisation bus: distributor's bus parts"_s, [](QDialog *d) { pick(d, "cbYPOrg", 2); }, {u"L1"_s, u"L4"_s}},
            {u"main model of every organisation"_s,
             [](QDialog *d) {
                 // The organisation entry with value 0 is a choice of its own: pick demands an
                 // index above 0, so it is not the empty first entry. Under it the ticked model is
                 // expected to match no line at all, while the next case ticks the same model
                 // under organisation 2 and gets all lines of T58B.
                 pick(d, "cbAracOrg", 0);
                 tick(d, "ccModel", {u"T58OB"_s});
             },
             {}},
            {u"main model under its organisation"_s,
             [](QDialog *d) {
                 // The organisation is chosen before the model is ticked, so that the model list
                 // is the one belonging to organisation 2 when T58OB is looked for in it.
                 pick(d, "cbAracOrg", 2);
                 tick(d, "ccModel", {u"T58OB"_s});
             },
             b},
            {u"region"_s, [](QDialog *d) { tick(d, "ccBolge", {u"T58R2"_s}); }, b},
            {u"invoice type"_s, [](QDialog *d) { tick(d, "ccFatTur", {u"G"_s}); }, {u"L3"_s}},
            {u"vehicle kind"_s, [](QDialog *d) { tick(d, "ccCins", {u"OB"_s, u"HT"_s}); }, b},
            {u"line kind parts"_s, [](QDialog *d) { d->findChild<QRadioButton *>(u"rgKalemTur1"_s)->setChecked(true); },
             {u"L1"_s, u"L4"_s, u"L5"_s}},
            {u"line kind labour"_s, [](QDialog *d) { d->findChild<QRadioButton *>(u"rgKalemTur2"_s)->setChecked(true); },
             {u"L2"_s, u"L3"_s, u"L6"_s}},
            {u"distributor parts by the part's own organisation"_s,
             [](QDialog *d) { d->findChild<QRadioButton *>(u"rgKalemTur3"_s)->setChecked(true); }, {u"L1"_s, u"L4"_s}},
            {u"outside parts"_s, [](QDialog *d) { d->findChild<QRadioButton *>(u"rgKalemTur4"_s)->setChecked(true); },
             {u"L5"_s}},
            {u"stock group"_s, [](QDialog *d) { tick(d, "ccStokGrup", {u"Y"_s}); }, {u"L5"_s}},
            {u"model year"_s, [](QDialog *d) { type(d, "edModelYil", u"2019"_s); }, w1},
            {u"plate"_s, [](QDialog *d) { type(d, "edPlaka", u"34T581"_s); }, w1},
            {u"chassis list typed with a comma"_s, [](QDialog *d) { type(d, "mmSase", u"T58CH2, T58CH3"_s); },
             {u"L3"_s, u"L4"_s, u"L5"_s, u"L6"_s, u"L7"_s}},
            {u"customer name without case and accents"_s, [](QDialog *d) { type(d, "edMusteri", u"sukru ozturk nak"_s); }, a},
            {u"work-order range"_s,
             [](QDialog *d) {
                 // Both ends belong to the range, and it runs across dealers: T58W2 is an order of
                 // T58A and T58W3 one of T58B, which leaves out just L1 and L2.
                 type(d, "edIsEmri1", u"T58W2"_s);
                 type(d, "edIsEmri2", u"T58W3"_s);
             },
             {u"L3"_s, u"L4"_s, u"L5"_s, u"L6"_s, u"L7"_s}},
            {u"invoice number range"_s,
             [](QDialog *d) {
                 // The same number at both ends selects a single invoice. F3 lies above the range,
                 // and sale S2 has no invoice number, so its line L3 is not listed either.
                 type(d, "edFatura1", u"F1"_s);
                 type(d, "edFatura2", u"F1"_s);
             },
             w1},
            {u"entry dates"_s,
             [](QDialog *d) {
                 // T58W1 came in on 2026-03-10 at 09:00, later than midnight of the end date, so
                 // the case holds only if the whole last day counts. T58W2 came in on April 5 and
                 // T58W3 in November 2025, each outside one end.
                 date(d, "deAcilis1", QDate(2026, 1, 1));
                 date(d, "deAcilis2", QDate(2026, 3, 10));
             },
             w1},
            {u"closing date, its whole last day"_s, [](QDialog *d) { date(d, "deKapama2", QDate(2025, 11, 25)); }, b},
            {u"invoice date"_s,
             [](QDialog *d) {
                 // A range of one day, the invoice date of sale S2; its single line is L3.
                 date(d, "deFatura1", QDate(2026, 4, 6));
                 date(d, "deFatura2", QDate(2026, 4, 6));
             },
             {u"L3"_s}},
            {u"firm year"_s, [](QDialog *d) { pick(d, "cbFirmaYil", u"2025"_s); }, b},
            {u"part codes"_s, [](QDialog *d) { type(d, "mmParca", u"T58P2"_s); }, {u"L5"_s}},
            {u"service campaign numbers"_s, [](QDialog *d) { type(d, "mmKampanya", u"5802"_s); }, b},
            {u"vehicle age from 5"_s, [](QDialog *d) { type(d, "edYas1", u"05"_s); }, w1},
            {u"vehicle age up to 3"_s, [](QDialog *d) { type(d, "edYas2", u"3"_s); }, {u"L3"_s}},
            {u"member"_s, [](QDialog *d) { d->findChild<QCheckBox *>(u"cbMess"_s)->setChecked(true); }, w1},
            {u"a quoted plate is a value"_s, [](QDialog *d) { type(d, "edPlaka", u"34T581' OR '1'='1"_s); }, {}},
            {u"a quoted chassis and part are values"_s,
             [](QDialog *d) {
                 // Pasted into a statement as text, the first entry would end the condition and
                 // delete the invoice lines, and the second would be true for each row. Bound as
                 // values they are merely a chassis and a part code that do not exist, so nothing
                 // is listed; the line count after the loop shows that nothing was deleted.
                 type(d, "mmSase", u"T58CH1'); DELETE FROM SERFATDT; --"_s);
                 type(d, "mmParca", u"T58P1' OR 'x'='x"_s);
             },
             {}},
        };
        const int before = lineCount();
        for (const DialogCase &c : cases) {
            // Each case gets its own script, so an answer left unused by one case cannot serve the
            // next. The handler has to be registered before GetServiceIncomeCriteria, because that
            // call opens the dialog and returns after the handler has closed it.
            ScriptedUiScope ui;
            ui->onDialog(u"FormSerFatSor"_s, [&](QDialog *d) {
                // Clearing first gives each case the same start whatever the dialog opens with,
                // such as the choices of the case before. The case then sets its own controls, and
                // the click makes the dialog write them to the record.
                clearDialog(d);
                c.set(d);
                d->findChild<QPushButton *>(u"btnTamam"_s)->click();
                return d->result();
            });
            TSorgu s;
            GetServiceIncomeCriteria(s);
            // If the dialog had not opened, the handler would still be waiting and the comparison
            // below would test a record no control had filled. The scripted texts in the message
            // show what the dialog said instead.
            QVERIFY2(ui->drained(), qPrintable(c.name + u": "_s + ui->texts().join(u'|')));
            QCOMPARE(s.GeriDon, u"T"_s);
            const QStringList got = lines(s);
            QVERIFY2(got == c.lines, qPrintable(c.name + u": "_s + got.join(u',')));
        }
        QCOMPARE(lineCount(), before);
        // The check lists hand over codes, never statement text.
        ScriptedUiScope ui;
        ui->onDialog(u"FormSerFatSor"_s, [](QDialog *d) {
            // Several ticked codes reach the record as one string with a line break between them,
            // which the check of Tip2 below shows: "I" and "G" become "I\nG".
            clearDialog(d);
            tick(d, "ccFatTur", {u"I"_s, u"G"_s});
            pick(d, "cbAracOrg", 1);
            tick(d, "ccModel", {u"T58OM"_s});
            d->findChild<QPushButton *>(u"btnTamam"_s)->click();
            return d->result();
        });
        TSorgu s;
        GetServiceIncomeCriteria(s);
        QCOMPARE(s.Tip2, u"I\nG"_s);
        QCOMPARE(s.str1, u"T58OM"_s);
        QCOMPARE(s.AracOrg, 1);
        // "Vazgeç" runs nothing.
        ui->onDialog(u"FormSerFatSor"_s, [](QDialog *d) {
            d->findChild<QPushButton *>(u"btnVazgec"_s)->click();
            return d->result();
        });
        // The record still holds "T" from the run before, so finding "0" afterwards proves that
        // the cancelled call wrote the field and did not just leave it alone. Callers can decide
        // by GeriDon alone whether to run.
        GetServiceIncomeCriteria(s);
        QCOMPARE(s.GeriDon, u"0"_s);
        // The firm years end at the current year.
        ui->onDialog(u"FormSerFatSor"_s, [](QDialog *d) {
            auto *c = d->findChild<QComboBox *>(u"cbFirmaYil"_s);
            // QCOMPARE contains a return without a value, which does not compile in a lambda that
            // returns int, so the checks sit in an inner lambda without a result. It also means
            // that a failed check still reaches the reject below and the dialog closes.
            [&] {
                // Item 0 is the entry for no choice, so the years start at index 1. The last one
                // is taken from today's date, which keeps the test valid in later years.
                QCOMPARE(c->itemText(1), u"2004"_s);
                QCOMPARE(c->itemText(c->count() - 1), QString::number(QDate::currentDate().year()));
            }();
            d->reject();
            return d->result();
        });
        GetServiceIncomeCriteria(s);
    }

    // The dialog fits a screen of 768 pixels, names what the campaign list reports, and turns
    // the commas of a pasted list into lines of the list itself.
    void criteriaDialogFitsAndSplitsCommas()
    {
        ScriptedUiScope ui;
        // Stays 0 if the handler never runs, which the lower limit of the later check catches.
        int height = 0;
        QString hint, memo;
        ui->onDialog(u"FormSerFatSor"_s, [&](QDialog *d) {
            clearDialog(d);
            // Shrinks or grows the dialog to the size its layout asks for, so the height measured
            // next is what the content needs and not a size kept from elsewhere.
            d->adjustSize();
            height = d->height();
            if (auto *l = d->findChild<QLabel *>(u"lblHintmmKampanya"_s)) hint = l->text();
            SaveScreenshot(d, u"reports_service_income_criteria.png"_s);
            type(d, "mmSase", u"T58CH1,T58CH2, T58CH3"_s);
            d->findChild<QPushButton *>(u"btnTamam"_s)->click();
            // Read after the click because confirming is what rewrites the memo. The dialog object
            // still exists inside the handler, so its fields can be read.
            memo = d->findChild<QPlainTextEdit *>(u"mmSase"_s)->toPlainText();
            return d->result();
        });
        TSorgu s;
        GetServiceIncomeCriteria(s);
        // The limit of 720 leaves 48 of the 768 pixels for what surrounds the dialog on the
        // screen, such as its title bar.
        QVERIFY2(height > 0 && height <= 720, qPrintable(QString::number(height)));
        QCOMPARE(hint, u"Kampanyalı Kalemler Raporlanır"_s);
        // The typed text has a comma without and a comma with a following space; both give a clean
        // new line, without a leading blank. str3 then carries the same text as the memo.
        QCOMPARE(memo, u"T58CH1\nT58CH2\nT58CH3"_s);
        QCOMPARE(s.str3, memo);
    }

    // A bad number in the record stops the statement before it runs.
    void badNumbers()
    {
        TSorgu s = confirmed();
        // The third character is the letter O and not a zero, so the text looks like campaign 5802
        // but is no number. The error must come from BuildQuery itself, since nothing is opened
        // here.
        s.SorguStrX = u"58O2"_s;
        QVERIFY_THROWS_EXCEPTION(DbError, TFormSerFatList::BuildQuery(s, 0));
        // A fresh record removes the first bad number; otherwise that one could cause the second
        // exception. Kind 3 is used here to show that the grouped kinds check their numbers as
        // well as the line list does.
        s = confirmed();
        s.SorguStrY = u"beş"_s;
        QVERIFY_THROWS_EXCEPTION(DbError, TFormSerFatList::BuildQuery(s, 3));
    }

    // --- support rates, vehicle ages, purchase price ----------------------------------------------
    void lineFigures_data()
    {
        // A default QVariant in a column means that the field must be NULL, which is different
        // from 0. rate is a percentage, support an amount and age a number of full years.
        QTest::addColumn<QString>("line");
        QTest::addColumn<QVariant>("rate");
        QTest::addColumn<QVariant>("support");
        QTest::addColumn<QVariant>("age");
        // L1: bus part, campaign of kind 1: the campaign's parts support 20 % of net + discount.
        QTest::newRow("bus part, campaign kind 1") << u"L1"_s << QVariant(20.0) << QVariant(40.0) << QVariant(6);
        // The support of 10 is 10 % (the campaign's MER_FAT_ISC) of 100 net with no discount. The
        // age counts from the warranty start 2020-03-01 to the arrival on 2026-03-10, which gives
        // 6.
        QTest::newRow("labour, campaign kind 1") << u"L2"_s << QVariant(10.0) << QVariant(10.0) << QVariant(6);
        // T58W2 has no campaign, hence neither rate nor amount. Its chassis T58CH2 has no ARAC row
        // with a warranty start, so the age runs from the delivery date 2024-04-01 to the arrival
        // on 2026-04-05 and comes to 2.
        QTest::newRow("no campaign; age from the delivery") << u"L3"_s << QVariant() << QVariant() << QVariant(2);
        // L4: bus part of the kind-2 campaign's part list on an 'I' invoice: the part's 40 %.
        QTest::newRow("campaign part support") << u"L4"_s << QVariant(40.0) << QVariant(40.0) << QVariant();
        // T58P2 belongs to organisation 1 while campaign 5802 is one of organisation 2, so no
        // support applies. The age is NULL for all lines of T58W3: the order has neither a
        // warranty start nor a delivery date, and its model year 2020 is not used as a substitute.
        QTest::newRow("a part outside the bus organisation") << u"L5"_s << QVariant() << QVariant() << QVariant();
        // The labour rate of campaign 5802 is 15 %, and 15 % of 40 gives 6. The part list with its
        // 40 % has no effect on labour.
        QTest::newRow("labour, campaign kind 2") << u"L6"_s << QVariant(15.0) << QVariant(6.0) << QVariant();
    }
    void lineFigures()
    {
        QFETCH(QString, line);
        QFETCH(QVariant, rate);
        QFETCH(QVariant, support);
        QFETCH(QVariant, age);
        auto d = open(TFormSerFatList::BuildQuery(confirmed(), 0));
        const QVariant r = cell(*d, u"PI_AD"_s, line, u"DESTEK_ORAN"_s);
        const QVariant t = cell(*d, u"PI_AD"_s, line, u"DESTEK_TUTAR"_s);
        const QVariant y = cell(*d, u"PI_AD"_s, line, u"ARAC_YAS"_s);
        // The null state is compared before the number because a null QVariant converts to 0;
        // without this step a missing rate could pass for a rate of 0 and the other way round.
        QCOMPARE(r.isNull(), rate.isNull());
        if (!rate.isNull()) QCOMPARE(r.toDouble(), rate.toDouble());
        QCOMPARE(t.isNull(), support.isNull());
        if (!support.isNull()) QCOMPARE(t.toDouble(), support.toDouble());
        QCOMPARE(y.isNull(), age.isNull());
        if (!age.isNull()) QCOMPARE(y.toInt(), age.toInt());
    }
    // Checks the price columns and then the callers that hand over a record without the dialog:
    // the maintenance follow-up, the fleet customer and the region row. Each caller uses its own
    // field of TSorgu, and the record is started afresh between them so that no criterion carries
    // over.
    void purchasePriceAndFollowUp()
    {
        auto d = open(TFormSerFatList::BuildQuery(confirmed(), 0));
        QCOMPARE(cell(*d, u"PI_AD"_s, u"L1"_s, u"PERAKENDE_FIYAT"_s).toDouble(), 100.0);
        // The list price of T58P1 is 100 and the fixture's RABAT row for its discount group takes
        // off 25 %, which leaves a purchase price of 75.
        QCOMPARE(cell(*d, u"PI_AD"_s, u"L1"_s, u"ALIS_FIYAT"_s).toDouble(), 75.0);
        // Sale S2 was stored without an invoice number, so the column shows "Yok"; the print in
        // statisticsWindow looks for its counterpart "Var" on lines of sale S1.
        QCOMPARE(cell(*d, u"PI_AD"_s, u"L3"_s, u"FATURA"_s).toString(), u"Yok"_s);
        // The maintenance follow-up caller: the user's followed orders, and their invoices.
        TSorgu s = confirmed();
        // Both follow-up rows of the fixture carry the same dates, so the date range cannot tell
        // them apart. L3 of T58W2 is missing from the result because its row belongs to the other
        // login.
        s.sec10 = 1;
        s.trh1 = at(2026, 2, 1);
        s.trh2 = at(2026, 5, 30);
        QCOMPARE(lines(s), QStringList({u"L1"_s, u"L2"_s}));
        auto v = open(TFormSerFatList::BuildInvoiceQuery(s));
        QCOMPARE(v->recordCount(), 1);
        QCOMPARE(v->rowValue(0, u"SATIS_NO"_s).toString(), u"S1"_s);
        // The stored total is 280.004. QCOMPARE tolerates just a tiny relative difference between
        // doubles, so this passes only if the query rounds the amount to two decimals.
        QCOMPARE(v->rowValue(0, u"TOP_TUTAR"_s).toDouble(), 280.0);
        // The fleet customer's record: the chassis of its park whose tax number is empty or the
        // work-order customer's.
        s = confirmed();
        // Park 5801 holds T58CH1 with an empty tax number, which is accepted, and T58CH3 with
        // '999', which differs from the '222' of customer C2 and is refused. Hence the lines of
        // T58W1 alone. Park 5802 holds T58CH3 with '222' and gets the lines of T58W3.
        s.sec8 = 5801;
        QCOMPARE(lines(s), QStringList({u"L1"_s, u"L2"_s}));
        s.sec8 = 5802;
        QCOMPARE(lines(s), QStringList({u"L4"_s, u"L5"_s, u"L6"_s, u"L7"_s}));
        // A region row orders by region and names it.
        s = confirmed();
        s.SorguInt = 1;
        s.str10 = u"T58R1"_s;
        QCOMPARE(lines(s), QStringList({u"L1"_s, u"L2"_s, u"L3"_s}));
        TFormSerFatList f(s);
        // The window is built but not shown, so isVisible would be false for any of its labels.
        // isHidden tells whether the label itself was switched off.
        QVERIFY(!f.lblBolge->isHidden());
        QVERIFY(f.lblBolge->text().contains(u"T58R1"_s));
    }

    // --- kinds 1 to 6 -------------------------------------------------------------------------------
    void averages_data()
    {
        // Each row names a kind, the row to look for (keyField and key), the field to read there
        // and its expected value. The figures come from the net amounts GER_TUT in the fixture.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("keyField");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("field");
        QTest::addColumn<double>("value");
        // T58A: parts 180 on W1, labour 100 on W1 and 60 on W2 (labour only): two work orders.
        QTest::newRow("1 parts average") << 1 << u"BAYI_KOD"_s << u"T58A"_s << u"PARCA_ORT"_s << 90.0;
        // The labour of 100 and 60 makes 160, divided by both work orders gives 80. An average
        // divides by all orders of the group, even those without a line of that sort, as the parts
        // average of 90 shows.
        QTest::newRow("1 labour average") << 1 << u"BAYI_KOD"_s << u"T58A"_s << u"ISCILIK_ORT"_s << 80.0;
        // 180 parts plus 160 labour make 340, and over two work orders 170, the same as the two
        // averages 90 and 80 together.
        QTest::newRow("1 total average") << 1 << u"BAYI_KOD"_s << u"T58A"_s << u"TOPLAM_ORT"_s << 170.0;
        // The share is taken from the amount before discount: 20 of 180 + 20 gives 10 %.
        QTest::newRow("1 parts discount share") << 1 << u"BAYI_KOD"_s << u"T58A"_s << u"PARCA_ISK_YUZDE"_s << 10.0;
        QTest::newRow("1 work orders") << 1 << u"BAYI_KOD"_s << u"T58A"_s << u"IE_ADET"_s << 2.0;
        // T58B: the explanation line is no part and no labour.
        QTest::newRow("2 parts total") << 2 << u"ANA_MODEL"_s << u"T58OB"_s << u"PARCA_TOPLAM"_s << 140.0;
        // L6 is the one labour line of T58B. The parts total of 140 above is L4 with 90 and L5
        // with 50.
        QTest::newRow("2 labour total") << 2 << u"ANA_MODEL"_s << u"T58OB"_s << u"ISCILIK_TOPLAM"_s << 40.0;
        // T58W2 is the order of type A. Having no part, it must show a parts average of 0 and not
        // NULL, and the next row checks that it still counts as an order.
        QTest::newRow("3 labour-only order: parts 0") << 3 << u"IE_TIP"_s << u"A"_s << u"PARCA_ORT"_s << 0.0;
        QTest::newRow("3 labour-only order counts") << 3 << u"IE_TIP"_s << u"A"_s << u"IE_ADET"_s << 1.0;
        // T58C belongs to the same region but has no invoices, so the region's total is that of
        // T58A, 180 + 100 + 60.
        QTest::newRow("4 region") << 4 << u"BOLGE"_s << u"T58R1"_s << u"TOPLAM"_s << 340.0;
        QTest::newRow("4 region average") << 4 << u"BOLGE"_s << u"T58R1"_s << u"TOPLAM_ORT"_s << 170.0;
        // The key is the month number. T58A invoiced S1 in March and S2 in April, so each of the
        // two months has a single invoice.
        QTest::newRow("5 invoices of March") << 5 << u"AY"_s << u"3"_s << u"FAT_ADET"_s << 1.0;
        QTest::newRow("5 April labour average") << 5 << u"AY"_s << u"4"_s << u"ISCILIK_ORT"_s << 60.0;
        // Kind 6 feeds the pivot, but its query can be read like the others; the discount of 20
        // belongs to L1, the one part T58A invoiced in March.
        QTest::newRow("6 March parts discount") << 6 << u"AY"_s << u"3"_s << u"PARCA_ISK"_s << 20.0;
    }
    void averages()
    {
        QFETCH(int, kind);
        QFETCH(QString, keyField);
        QFETCH(QString, key);
        QFETCH(QString, field);
        QFETCH(double, value);
        TSorgu s = confirmed();
        // The dealer goes into str10 and the region of kind 4 into str11. Kind 2 is tested on the
        // bus dealer because its rows are looked up by the main model T58OB.
        if (kind != 4) s.str10 = kind == 2 ? u"T58B"_s : u"T58A"_s;
        else s.str11 = u"T58R1"_s;
        auto d = open(TFormSerFatList::BuildQuery(s, kind));
        const QVariant v = cell(*d, keyField, key, field);
        // A NULL would convert to 0 and match the row that expects 0, so it is refused first. The
        // fixed tolerance also works for an expected 0, where a purely relative comparison does
        // not.
        QVERIFY2(!v.isNull() && qAbs(v.toDouble() - value) < 0.0001, qPrintable(v.toString()));
    }

    // --- the statistics window: kinds, chart, pivot, print, export -------------------------------
    void statisticsWindow()
    {
        QTemporaryDir dir;
        // The campaign editor's chart: kind 0 opens on its chart.
        TSorgu s = confirmed();
        // The campaign number restricts the lines to T58W1, which makes the two records counted
        // below, and sec5 makes the window open on its chart tab, index 1.
        s.SorguStrX = u"5801"_s;
        s.sec5 = 1;
        {
            TFormSerFatList f(s);
            // The constructor prepares the window, and run fills it with data; the checks of the
            // tab, the record count and the chart depend on it having been called.
            f.run();
            f.show();
            QCOMPARE(f.tabsKind0->currentIndex(), 1);
            QCOMPARE(f.Query->recordCount(), 2);
            QVERIFY(f.btnFatDokuman->isVisibleTo(&f));
            f.cbGrafikGrup->setCurrentIndex(f.cbGrafikGrup->findData(u"PARCA_ISCILIK"_s));
            QCOMPARE(f.chart->data().categories, QStringList({u"P"_s, u"I"_s}));
            // Grouped by line sort, the net of L1 (180) stands under P and that of L2 (100) under
            // I, in the order of the categories.
            QCOMPARE(f.chart->data().values[0], QVector<double>({180.0, 100.0}));
            SaveScreenshot(&f, u"service_invoice_chart.png"_s);
            // Documents of the invoice and of the work order.
            QList<QPair<int, QString>> docs;
            // Neighbours() gives access to one shared set of functions. A copy is kept and put
            // back after the clicks, so the recorder below, which refers to the local docs, is not
            // called once this block has ended.
            NeighbourServices keep = Neighbours();
            Neighbours().showDocuments = [&](int m, const QVariant &ref, int, int) {
                docs << qMakePair(m, ref.toString());
                return 0;
            };
            // The document buttons take their reference from the current row, so the row is set
            // explicitly. Either row would do here, as both lines belong to sale S1 and order
            // T58W1.
            f.Query->first();
            f.btnFatDokuman->click();
            f.btnIEDokuman->click();
            Neighbours() = keep;
            QCOMPARE(docs, (QList<QPair<int, QString>>{{104, u"T58A/S1"_s}, {111, u"T58A/T58W1"_s}}));
            f.tabsKind0->setCurrentIndex(0);
            const QString pdf = dir.filePath(u"k0.pdf"_s);
            // WritePdf and the export functions return an error text, and an empty one means
            // success. That is why their result is compared with QString().
            QCOMPARE(WritePdf(f.printDocument(), pdf), QString());
            const QString text = PdfText(pdf);
            QVERIFY2(text.contains(u"Servis Faturaları İstatistikleri"_s) && text.contains(u"T58A"_s) && text.contains(u"Var"_s), qPrintable(text));
            const QString xlsx = dir.filePath(u"k0.xlsx"_s);
            QCOMPARE(WriteGridExport(f.grid, ExportKind::Xlsx, xlsx, true), QString());
            const QString cells = XlsxCells(xlsx);
            QVERIFY2(cells.contains(u"Destek Tutar"_s) && cells.contains(u"L1"_s), qPrintable(cells));
        }
        // The pivot kind: no layout button, the pivot exports.
        s = confirmed();
        // sec4 selects the kind the window shows; with 6 it builds the pivot in place of the grid,
        // so the export goes through WritePivotExport.
        s.sec4 = 6;
        {
            TFormSerFatList f(s);
            f.run();
            f.show();
            QVERIFY(!f.btnGridSave->isVisibleTo(&f));
            QVERIFY(f.pivot);
            SaveScreenshot(&f, u"service_invoice_pivot.png"_s);
            const QString xlsx = dir.filePath(u"k6.xlsx"_s);
            QCOMPARE(WritePivotExport(f.pivot, ExportKind::Xlsx, xlsx, true), QString());
            const QString cells = XlsxCells(xlsx);
            // 280 is what T58A invoiced in March, 180 for the part and 100 for labour, so the
            // pivot must have added up the two lines.
            QVERIFY2(cells.contains(u"T58 ANKARA"_s) && cells.contains(u"280"_s), qPrintable(cells));
        }
        // Kind 1 with its line chart of the averages.
        s = confirmed();
        s.sec4 = 1;
        s.str10 = u"T58A"_s;
        TFormSerFatList f1(s);
        f1.run();
        QCOMPARE(f1.chart->kind(), ChartKind::Line);
        // One dealer gives one point, and the first series is the parts average of 90 that the
        // averages test also expects.
        QCOMPARE(f1.chart->data().values[0], QVector<double>({90.0}));
    }

    // --- the campaign statement and maintenance-contract reports ----------------------------------
    void campaignReports()
    {
        {
            // The statement's "Parça Ekstre Raporu": dealer, part, organisation run at once.
            TFormServisKampanyaRapor f;
            // preset takes over the caller's dealer, part, organisation and campaign and returns
            // whether the report should run at once. It does not run the query itself, so the
            // caller goes on to btnListClick when the answer is true.
            QVERIFY(f.preset(u"T58B"_s, u"T58P1"_s, 2, 0));
            f.btnListClick();
            QCOMPARE(f.Query1->recordCount(), 1);
            QCOMPARE(f.Query1->rowValue(0, u"MER_TUT"_s).toDouble(), 40.0);      // 40 x accepted 1
            QCOMPARE(f.Query1->rowValue(0, u"MUS_TUT"_s).toDouble(), 180.0);     // 100 x 90 % x 2
            f.show();
            f.cxPageControl1->setCurrentIndex(0);
            SaveScreenshot(&f, u"campaign_statement_pivot.png"_s);
        }
        {
            // The campaign editor's "Ekstre Raporu": every line of campaign 5802; the line of
            // a work order that is gone keeps its row with an empty chassis.
            TFormServisKampanyaRapor f;
            QVERIFY(f.preset(QString(), QString(), 0, 5802));
            f.btnListClick();
            QCOMPARE(f.Query1->recordCount(), 4);   // 5802 lines, and the statement's own campaign
            // Starts as false and is set from the null check of the matching row, so the test
            // fails both when the row is lost and when it has a chassis.
            bool gone = false;
            for (int r = 0; r < f.Query1->recordCount(); ++r)
                if (f.Query1->rowValue(r, u"ISEMRI"_s).toString() == u"T58GONE"_s) gone = f.Query1->rowValue(r, u"SASI_NO"_s).isNull();
            QVERIFY(gone);
            // The list is typed with a comma and has to be split here too. The three statement
            // lines of T58W3 have the chassis T58CH3; the line of the lost order has none and
            // drops out, and T58CH9 matches nothing.
            f.mmSase->setPlainText(u"T58CH3,T58CH9"_s);
            f.btnListClick();
            QCOMPARE(f.Query1->recordCount(), 3);
        }
        {
            // From the launcher nothing runs until "Listele".
            TFormServisKampanyaRapor f;
            QVERIFY(!f.preset(QString(), QString(), 0, 0));
            QVERIFY(!f.Query1->isActive());
        }
        {
            // "Filo Araç Raporu": fleet ticked, status active, nothing runs yet.
            TFormBakimKampanyaRapor f;
            // "FILO" in the dealer argument is a keyword and not a dealer code: it ticks cbFilo
            // and chooses the status, and preset answers false, so the user starts the list.
            QVERIFY(!f.preset(u"FILO"_s, QString(), 0, 0));
            QVERIFY(f.cbFilo->isChecked());
            QCOMPARE(f.cbDurum->currentText(), u"Aktf"_s);
            QVERIFY(!f.Query1->isActive());
            f.btnListClick();
            QStringList campaigns;
            for (int r = 0; r < f.Query1->recordCount(); ++r) campaigns << f.Query1->rowValue(r, u"SNO"_s).toString();
            // Three contracts differ in one point each: 5804 is active and has DETAYLI 1, 5805 has
            // the same flag but STATU 0, and 5803 is active with DETAYLI 0. Just the first may
            // appear.
            QVERIFY2(campaigns.contains(u"5804"_s) && !campaigns.contains(u"5805"_s) && !campaigns.contains(u"5803"_s),
                     qPrintable(campaigns.join(u',')));
            QVERIFY(!f.cxPageControl1->isTabVisible(f.cxPageControl1->indexOf(f.cxPivot1)));
        }
        {
            TFormBakimKampanyaRapor f;
            QVERIFY(f.preset(QString(), QString(), 0, 5803));
            f.btnListClick();
            QCOMPARE(f.Query1->recordCount(), 3);   // CH3 with two steps, CH4 without
            // The amount 520 is the total of statement 958001. It is reached through the step done
            // on order T58W3 and the statement line that names this order together with campaign
            // 5803.
            QCOMPARE(cell(*f.Query1, u"BAKIM_KM"_s, 10000, u"EX_TUTAR"_s).toDouble(), 520.0);
            f.mmSase->setPlainText(u"T58CH4, T58CH8"_s);
            f.btnListClick();
            // T58CH4 has no maintenance step, yet it keeps one row, so a contract vehicle is not
            // lost for lack of steps. T58CH8 is not in the contract.
            QCOMPARE(f.Query1->recordCount(), 1);
        }
    }

    // --- counter sales --------------------------------------------------------------------------
    void counterSalesAcceptance_data()
    {
        // All sold quantities of a case belong to the same dealer and part, so they share one
        // bought quantity, used up in the order of the rows: with 5 bought, a sale of 3 leaves 2
        // for the following sale of 4.
        QTest::addColumn<QString>("group");
        QTest::addColumn<double>("bought");
        QTest::addColumn<QVector<double>>("sold");
        QTest::addColumn<QVector<double>>("accepted");   // -1: nothing accepted
        QTest::newRow("3 then 4 against 5 bought") << u"B"_s << 5.0 << QVector<double>{3, 4} << QVector<double>{3, 2};
        QTest::newRow("nothing bought") << u"B"_s << 0.0 << QVector<double>{2} << QVector<double>{-1};
        // The shortfall is 4 - 3.96 = 0.04, within the tolerance of 0.05, so the full 4 is
        // accepted and not 3.96.
        QTest::newRow("within 0.05 in full") << u"B"_s << 3.96 << QVector<double>{4} << QVector<double>{4};
        // After the first sale 5.05 - 5 = 0.05 is left, which is still treated as nothing, so the
        // second sale gets no acceptance at all.
        QTest::newRow("a rest of 0.05 is not accepted") << u"B"_s << 5.05 << QVector<double>{5, 1}
                                                        << QVector<double>{5, -1};
        // Here 0.5 is left, above the limit, and the second sale of 1 is accepted for that part
        // alone.
        QTest::newRow("a rest above 0.05 is") << u"B"_s << 5.5 << QVector<double>{5, 1} << QVector<double>{5, 0.5};
        // For this group the purchases play no part: nothing was bought and both quantities are
        // accepted in full.
        QTest::newRow("group H: every quantity") << u"H"_s << 0.0 << QVector<double>{2, 3} << QVector<double>{2, 3};
    }
    // Builds listing rows in memory and passes them straight to the acceptance step, so its
    // arithmetic is tested without the database or the window.
    void counterSalesAcceptance()
    {
        QFETCH(QString, group);
        QFETCH(double, bought);
        QFETCH(QVector<double>, sold);
        QFETCH(QVector<double>, accepted);
        QVector<CampaignListingRow> rows;
        for (double q : sold) {
            CampaignListingRow r;
            r.SERVIS_KOD = u"T58B"_s;
            r.PARCA_ISCILIK = u"P"_s;
            r.STOK_KOD_NO = u"T58P1"_s;
            r.MIKTAR = q;
            r.MER_FAT = 5;
            r.ALT_TIP = group;
            // Each row carries the full bought quantity of the part and not a share of it. Keeping
            // track of what earlier rows have used up is the job of AcceptCampaignListing.
            r.ALIS_ADET = bought;
            rows << r;
        }
        // Changes the rows in place: the accepted mark and MER_KBL_ADET are read from the same
        // vector below, in the order the rows went in.
        AcceptCampaignListing(rows, CampaignListingKind::CounterSale, true);
        for (int i = 0; i < rows.size(); ++i) {
            QCOMPARE(rows[i].accepted, accepted[i] >= 0);
            // The quantity is compared just for accepted rows; -1 in the table stands for the
            // missing mark and is no quantity.
            if (accepted[i] >= 0) QVERIFY2(qAbs(rows[i].MER_KBL_ADET - accepted[i]) < 1e-9, qPrintable(QString::number(rows[i].MER_KBL_ADET)));
        }
    }
    // Walks through the window in one go: the refusals for missing input, a run cancelled between
    // two dealers, a full run after it and the export. The order matters, as each stage starts
    // from the dates, rate and rows the one before has left.
    void counterSalesReport()
    {
        ScriptedUiScope ui;
        TFormBankoPrim f;
        f.show();
        // The dealer list comes from the counter sales of the period and not from the purchases,
        // so T58C is in it although it bought nothing.
        QCOMPARE(TFormBankoPrim::Dealers(QDate(2030, 11, 1), QDate(2030, 11, 30)), QStringList({u"T58B"_s, u"T58C"_s}));
        // Both dates, then a rate, are asked for; a rate that is no whole number runs nothing.
        f.btnListele->click();
        QVERIFY(ui->shown(u"Lütfen Başlangıç ve Bitiş Tarihini giriniz!"_s));
        f.deTarih1->setDate(QDate(2030, 11, 1));
        f.deTarih2->setDate(QDate(2030, 11, 30));
        // The field is emptied on purpose, so that the message about the rate is what stops this
        // attempt now that both dates are set.
        f.edOran->clear();
        f.btnListele->click();
        QVERIFY(ui->shown(u"Lütfen YP.Destek Oranını giriniz!"_s));
        f.edOran->setText(u"5,5"_s);
        f.btnListele->click();
        QVERIFY(ui->shownContaining(u"tam sayı"_s));
        // After three refused attempts the result table must still be empty, which shows that the
        // checks come before any work.
        QCOMPARE(f.TblSonuc->recordCount(), 0);
        // A cancel between the dealers keeps the first dealer's rows and the window usable.
        f.edOran->setText(u"5"_s);
        // A timer with interval 0 fires whenever the event loop gets a turn. The click on
        // btnListele returns when the run is over, so the cancel can reach it only because the run
        // lets events through between dealers.
        int steps = 0;
        QTimer cancel;
        cancel.setInterval(0);
        connect(&cancel, &QTimer::timeout, &f, [&] {
            // A progress value of 1 means that the first dealer is finished. The counter makes
            // sure that Cancel is clicked a single time, even if the timer fires again before the
            // run has ended.
            if (f.running() && f.pbBayi->value() >= 1 && ++steps == 1) f.btnIptal->click();
        });
        cancel.start();
        f.btnListele->click();
        // Stopped at once, so the timer takes no part in the complete run further down.
        cancel.stop();
        QStringList dealers;
        for (int r = 0; r < f.TblSonuc->recordCount(); ++r) dealers << f.TblSonuc->rowValue(r, u"SERVIS_KOD"_s).toString();
        // T58B has two sales and both are there, so the cancel took effect after a whole dealer
        // and not in the middle of one.
        QCOMPARE(dealers, QStringList({u"T58B"_s, u"T58B"_s}));
        QVERIFY(f.btnListele->isEnabled());
        QVERIFY(!f.running());
        // The whole run: T58B's 3 then 4 against 5 bought gives 3 and 2; T58C bought nothing.
        f.btnListele->click();
        // The cancelled run had left two rows. Finding 3 and not 5 shows that a new run replaces
        // them.
        QCOMPARE(f.TblSonuc->recordCount(), 3);
        QVector<QVariant> kabul;
        for (int r = 0; r < 3; ++r) kabul << f.TblSonuc->rowValue(r, u"MER_KBL_ADET"_s);
        QCOMPARE(kabul[0].toDouble(), 3.0);
        QCOMPARE(kabul[1].toDouble(), 2.0);
        // A sale without acceptance gets NULL and not 0, so the two can be told apart in the
        // table.
        QVERIFY(kabul[2].isNull());
        // The numbers start at 100000 and go up with the dealer: the first row belongs to T58B,
        // the third to T58C.
        QCOMPARE(f.TblSonuc->rowValue(0, u"EX_NO"_s).toDouble(), 100000.0);
        QCOMPARE(f.TblSonuc->rowValue(2, u"EX_NO"_s).toDouble(), 100001.0);
        // Destek Tutar = 5 % of the unit price (100) x the accepted quantity.
        QCOMPARE(f.TblSonuc->rowValue(1, u"DESTEK_TUTAR"_s).toDouble(), 10.0);
        // The name shown is the short SER_ADI2 and not SER_ADI, which would read "T58 BURSA
        // OTOBÜS".
        QCOMPARE(f.TblSonuc->rowValue(0, u"BAYI_ADI"_s).toString(), u"T58 BURSA"_s);
        QTemporaryDir dir;
        const QString xlsx = dir.filePath(u"banko.xlsx"_s);
        // The file name has to be queued before the click, because the export asks for it while
        // the click is being handled.
        ui->fileName(xlsx);
        f.btnExcel->click();
        QVERIFY2(XlsxCells(xlsx).contains(u"Kabul Adet"_s), qPrintable(ui->texts().join(u'|')));
        f.close();
    }
    void counterSalesRight_data()
    {
        // Each row pairs a value of the user's diger18 with whether the report opens for it.
        QTest::addColumn<QString>("right");
        QTest::addColumn<bool>("opens");
        QTest::newRow("Y") << u"Y"_s << true;
        QTest::newRow("E") << u"E"_s << true;
        QTest::newRow("O") << u"O"_s << false;
        QTest::newRow("H") << u"H"_s << false;
    }
    void counterSalesRight()
    {
        QFETCH(QString, right);
        QFETCH(bool, opens);
        ScriptedUiScope ui;
        // The right belongs to the shared CurrentUser, so the old value is kept and put back for
        // the tests that follow.
        const QString keep = CurrentUser.diger18;
        CurrentUser.diger18 = right;
        bool opened = false;
        // The dialog is scripted just where it should open. In the other cases the report must
        // answer with the message and -1, and opened stays false.
        if (opens)
            ui->onDialog(u"FormBankoPrim"_s, [&](QDialog *d) {
                opened = true;
                d->reject();
                return d->result();
            });
        QCOMPARE(ShowCounterSalesBonusReport(), opens ? 0 : -1);
        CurrentUser.diger18 = keep;
        QCOMPARE(opened, opens);
        QCOMPARE(ui->shown(u"Yetkiniz yok!"_s), !opens);
    }

    // --- the monthly service report -----------------------------------------------------------------
    void monthlyReport()
    {
        ScriptedUiScope ui;
        TFormServisAylikRapor f;
        f.show();
        QCOMPARE(f.cbYil->itemText(f.cbYil->count() - 1), QString::number(QDate::currentDate().year()));
        // Without a dealer nothing shows and the month chart has twelve zero bars.
        f.cbYil->setCurrentIndex(f.cbYil->findData(2025));
        // The month list is counted from 0, so index 4 is May; the index 2 used later is March.
        f.cbAy->setCurrentIndex(4);
        QVERIFY(!f.QSerRap->isActive());
        f.drawChart(u"IE_TPL"_s);
        // Twelve bars even without data keep the month axis the same for all dealers.
        QCOMPARE(f.chart->data().values[0], QVector<double>(12, 0.0));
        f.lcBayi->setCurrentIndex(f.lcBayi->findData(u"T58A"_s));
        QVERIFY(f.QSerRap->hasCurrentRow());
        QCOMPARE(f.values.value(u"IE_TIP_1"_s)->text(), u"13"_s);
        // The total is not stored but added up from labour 1500 and parts 2500 of May, and it is
        // shown with Turkish separators.
        QCOMPARE(f.values.value(u"SG_TPL"_s)->text(), u"4.000,00"_s);
        QCOMPARE(f.items.value(u"YD_I1"_s)->text(), u"8"_s);
        // The weekly items: a week without recommendations has 0 %.
        QCOMPARE(f.QSipKalem->recordCount(), 2);
        // The second week has 5 ordered against 0 recommended; the percentage would divide by zero
        // there and is given as 0.
        QCOMPARE(f.QSipKalem->rowValue(1, u"YUZDE"_s).toDouble(), 0.0);
        // The share in the total line is taken from the sums, (30 + 5) / 40 = 87.5 %. The mean of
        // the weekly 75 % and 0 % would be 37.5 %.
        QVERIFY2(f.lblSipToplam->text().contains(u"87,50"_s), qPrintable(f.lblSipToplam->text()));
        // Charts: the dealer's months (labour + parts for the service total), the dealers of
        // the year and of the month in code order.
        f.drawChart(u"SG_TPL"_s);
        // Index 2 is March with 1000 + 2000, index 4 May with 1500 + 2500. The chart thus uses the
        // same sum of labour and parts as the form.
        QCOMPARE(f.chart->data().values[0][2], 3000.0);
        QCOMPARE(f.chart->data().values[0][4], 4000.0);
        QCOMPARE(f.chart->chart()->title(), u"Aylara Göre Toplam Servis Cirosu Grafiği"_s);
        SaveScreenshot(&f, u"monthly_service_chart.png"_s);
        f.rgGrafik->button(TFormServisAylikRapor::DealersYear)->setChecked(true);
        f.drawChart(u"IE_TPL"_s);
        // The position is looked up because other dealers may stand before this one in the chart.
        const int ankara = int(f.chart->data().categories.indexOf(u"T58 ANKARA"_s));
        QVERIFY(ankara >= 0);
        QCOMPARE(f.chart->data().categories.value(ankara + 1), u"T58 ÇORUM"_s);   // by code: T58A, T58C
        // Each dealer is a series of its own with its bar at its own category, which is why the
        // same index is used twice. The 45 are the orders of March and May, 20 + 25.
        QCOMPARE(f.chart->data().values[ankara][ankara], 45.0);
        QCOMPARE(f.chart->chart()->title(), u"Bayilere Göre İşemri Sayısı Toplam 2025 Yıllık Dağılım  Grafiği"_s);
        f.rgGrafik->button(TFormServisAylikRapor::DealersMonth)->setChecked(true);
        // In March just T58A has a SERRAP row, since the one of T58C is for May. The monthly chart
        // therefore has to leave T58C out, although the yearly chart showed it.
        f.cbAy->setCurrentIndex(2);
        f.drawChart(u"IE_TPL"_s);
        QVERIFY(f.chart->data().categories.contains(u"T58 ANKARA"_s));
        QVERIFY(!f.chart->data().categories.contains(u"T58 ÇORUM"_s));
        f.btnGrafikCik->click();
        QVERIFY(f.pnlGrafik->isHidden());
        // The prints with the dealer's upload time, and the yearly workbook.
        f.cbAy->setCurrentIndex(4);
        QTemporaryDir dir;
        const QString p1 = dir.filePath(u"takip.pdf"_s), p2 = dir.filePath(u"gelir.pdf"_s);
        QCOMPARE(WritePdf(f.partsFollowUpPrint(), p1), QString());
        const QString t1 = PdfText(p1);
        // The upload time comes from the fixture's BAYILOG row of the dealer and the amount from
        // STK_TUT of May, so a print for the wrong month or dealer would miss one of these texts.
        for (const QString &t : {u"YEDEK PARÇA BAYİ TAKİP FORMU"_s, u"5 / 2025"_s, u"Bayi Kodu : T58A"_s,
                                 u"Güncel. Tarihi: 02.06.2025 08:15"_s, u"AYLIK PARÇA ALIŞI (ACİL)"_s, u"9.100,00"_s})
            QVERIFY2(t1.contains(t), qPrintable(t + u" in\n"_s + t1));
        // The preview is modal and opens during the click, so its answer is registered beforehand.
        ui->onDialog(u"PrintPreview"_s, [&](QDialog *d) {
            d->reject();
            return d->result();
        });
        f.btnServisGelir->click();
        QVERIFY(!f.QYillik->isActive());   // closed after the print
        f.cbExcel->setChecked(true);
        f.btnServisGelir->click();
        // With cbExcel ticked the same button writes a workbook and no preview opens. The file
        // name is not asked for but read back from the last export.
        const QString cells = XlsxCells(LastDatasetExportFile());
        // The workbook holds the plain number 4000 and not the formatted "4.000,00" of the form,
        // so it can be calculated with.
        QVERIFY2(cells.contains(u"Servis Ciro"_s) && cells.contains(u"Mayıs"_s) && cells.contains(u"4000"_s), qPrintable(cells));
        // Just March and May have data for T58A in 2025, yet all twelve months get a row.
        QCOMPARE(cells.trimmed().split(u'\n').size(), 13);   // header and twelve months
        // The income form itself.
        f.QYillik->setParam(u"BAYI"_s, u"T58A"_s);
        f.QYillik->setParam(u"YIL"_s, 2025);
        // The button closes the yearly dataset after its print, so the test sets the parameters
        // and opens it by hand before asking for the document, and closes it again afterwards.
        f.QYillik->open();
        QCOMPARE(WritePdf(f.incomePrint(), p2), QString());
        f.QYillik->close();
        const QString t2 = PdfText(p2);
        // The yearly total is 3000 for March plus 4000 for May.
        QVERIFY2(t2.contains(u"BAYİ SERVİS VE YEDEK PARÇA SATIŞ FORMU"_s) && t2.contains(u"Toplam"_s) && t2.contains(u"7.000,00"_s),
                 qPrintable(t2));
    }

    // --- the QSR sheet -----------------------------------------------------------------------------
    void qsrEditors_data()
    {
        // All input types are kept as one number in DEGER. stored is that number and shown the
        // text the sheet must make of it, so the table covers the way in and the way back.
        QTest::addColumn<int>("valueId");
        QTest::addColumn<double>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("text") << 2 << 12.5 << u"12,5"_s;
        QTest::newRow("whole number") << 3 << 4.0 << u"4"_s;
        QTest::newRow("decimal") << 4 << 2.25 << u"2,25"_s;
        // A date is stored as the number of days since 1899-12-30; for 2030-05-14 that is 47617.
        QTest::newRow("date") << 5 << double(QDate(1899, 12, 30).daysTo(QDate(2030, 5, 14))) << u"14.05.2030"_s;
        // A time is stored as a fraction of the day: 08:30 is 30600 of 86400 seconds, about
        // 0.3542.
        QTest::newRow("time") << 6 << (8 * 3600 + 30 * 60) / 86400.0 << u"08:30"_s;
        QTest::newRow("yes") << 7 << 1.0 << u"Evet"_s;
    }
    // Follows one value through the sheet: the editor made for its input type, the saving into
    // BAYIOPERASYONDEGER, and the display after the list has been read again.
    void qsrEditors()
    {
        QFETCH(int, valueId);
        QFETCH(double, stored);
        QFETCH(QString, shown);
        ScriptedUiScope ui;
        TFormQSRapor f;
        f.show();
        // The month is set before the dealer because choosing the dealer is what starts the list;
        // the rows then belong to May.
        f.cbAy->setCurrentIndex(f.cbAy->findData(5));
        f.lcBayi->setCurrentIndex(f.lcBayi->findData(u"T58A"_s));   // lists at once
        QVERIFY(f.QRapor->isActive());
        // With a single dealer chosen its column would repeat the same code in each row, so it is
        // hidden; qsrRefusals checks that it returns for all dealers.
        QVERIFY(!f.grid->visibleFields().contains(u"BAYI"_s));
        int row = -1;
        for (int r = 0; r < f.QRapor->recordCount(); ++r)
            if (f.QRapor->rowValue(r, u"GRP_ID"_s).toInt() == 58 && f.QRapor->rowValue(r, u"VALUE_ID"_s).toInt() == valueId) row = r;
        QVERIFY(row >= 0);
        auto *delegate = f.findChild<QsrValueDelegate *>();
        QVERIFY(delegate);
        auto *gm = f.grid->gridModel();
        // The record number in the dataset is not a grid position, as the grid can arrange rows in
        // its own way, so the model translates it.
        const QModelIndex idx = gm->indexOfSourceRow(row, f.grid->columnIndex(u"DEGER"_s));
        QWidget *editor = delegate->createEditor(f.grid->treeView()->viewport(), {}, idx);
        QVERIFY(editor);
        // The class of the editor tells the input type. QDateEdit and QTimeEdit do not derive from
        // each other, so the order of these casts is free. Numbers are typed the Turkish way: 12.5
        // becomes "12,5", and 4.0 becomes "4" because the 'g' format drops trailing zeros.
        if (auto *e = qobject_cast<QLineEdit *>(editor)) e->setText(QLocale(QLocale::Turkish).toString(stored, 'g', 10));
        else if (auto *d = qobject_cast<QDateEdit *>(editor)) d->setDate(QDate(2030, 5, 14));
        else if (auto *t = qobject_cast<QTimeEdit *>(editor)) t->setTime(QTime(8, 30));
        else editor->findChild<QRadioButton *>(stored == 1 ? u"rbEvet"_s : u"rbHayir"_s)->setChecked(true);
        // Does what the view does when an editor is left. The value is expected in the table right
        // after this call, without any save button.
        delegate->setModelData(editor, gm, idx);
        // The test created the editor by hand, so no view will dispose of it.
        delete editor;
        QVERIFY2(ui->texts().isEmpty(), qPrintable(ui->texts().join(u'|')));
        const QVariant v = db().exec(u"SELECT DEGER FROM BAYIOPERASYONDEGER WHERE BAYI = 'T58A' AND YIL = 2030 AND AY = 5 "
                                     "AND GRP_ID = 58 AND VALUE_ID = :V"_s,
                                     {{u"V"_s, valueId}})
                                 .value(0, 0);
        // The time is a repeating fraction, so a small tolerance is needed; 1e-6 of a day is less
        // than a tenth of a second.
        QVERIFY2(qAbs(v.toDouble() - stored) < 1e-6, qPrintable(v.toString()));
        // Read back by the sheet, as shown.
        f.btnListele->click();
        // The row number is still valid because listing again gives the same figures in the same
        // order. The input type is passed along, since the number alone does not say whether it is
        // a date, a time or a yes.
        QCOMPARE(QsrValueDelegate::displayText(f.QRapor->rowValue(row, u"DEGER"_s), f.QRapor->rowValue(row, u"INPUT_TYPE"_s)), shown);
        if (valueId == 7) SaveScreenshot(&f, u"qsr_sheet.png"_s);
    }
    // Covers what the sheet must not accept, first in the grid and then in the procedure, and
    // after that how it reacts to a half-typed year and to a month changed without a new list.
    void qsrRefusals()
    {
        ScriptedUiScope ui;
        TFormQSRapor f;
        f.show();
        f.cbAy->setCurrentIndex(f.cbAy->findData(5));
        f.lcBayi->setCurrentIndex(f.lcBayi->findData(u"T58A"_s));
        int computed = -1;
        for (int r = 0; r < f.QRapor->recordCount(); ++r)
            if (f.QRapor->rowValue(r, u"GRP_ID"_s).toInt() == 58 && f.QRapor->rowValue(r, u"VALUE_ID"_s).toInt() == 1) computed = r;
        QVERIFY(computed >= 0);
        auto *delegate = f.findChild<QsrValueDelegate *>();
        const QModelIndex idx = f.grid->gridModel()->indexOfSourceRow(computed, f.grid->columnIndex(u"DEGER"_s));
        // No editor at all is the way the grid keeps a computed figure read-only.
        QVERIFY(!delegate->createEditor(f.grid->treeView()->viewport(), {}, idx));
        // The procedure refuses a computed figure, an inactive one and values that do not fit.
        const auto upd = [&](int valueId, const QVariant &value) {
            // Calls the procedure directly, past the editors, so the rules are shown to hold in
            // the database as well.
            db().exec(u"SELECT SP_UPD_BAYIOPERASYONRAPOR('T58A', 2030, 5, 58, :V, :D)"_s, {{u"V"_s, valueId}, {u"D"_s, value}});
        };
        QVERIFY_THROWS_EXCEPTION(DbError, upd(1, 3.0));
        QVERIFY_THROWS_EXCEPTION(DbError, upd(8, 3.0));
        // Value 3 takes whole numbers, so 2.5 is refused. Below, value 7 is a yes or no and takes
        // no 2, and value 6 is a time of day, where 1.5 would lie beyond the end of the day.
        QVERIFY_THROWS_EXCEPTION(DbError, upd(3, 2.5));
        QVERIFY_THROWS_EXCEPTION(DbError, upd(7, 2.0));
        QVERIFY_THROWS_EXCEPTION(DbError, upd(6, 1.5));
        // The refused calls must leave no row behind. Just the values 1 and 8 are counted, because
        // the editor test has stored rows for the others.
        QCOMPARE(db().exec(u"SELECT COUNT(*) FROM BAYIOPERASYONDEGER WHERE GRP_ID = 58 AND VALUE_ID IN (1, 8)"_s).value(0, 0).toInt(), 0);
        // A year that is no whole year lists nothing while it is typed; "Listele" refuses it.
        f.cbYil->setEditText(u"20"_s);
        // While "20" stands in the field the former list stays open, so typing a year does not
        // empty the sheet at each key.
        QVERIFY(f.QRapor->isActive());
        f.cbYil->setEditText(u"20x0"_s);
        f.btnListele->click();
        QVERIFY(!f.QRapor->isActive());
        QVERIFY(ui->shownContaining(u"Yıl"_s));
        // A complete year lists at once, without btnListele.
        f.cbYil->setEditText(u"2030"_s);
        QVERIFY(f.QRapor->isActive());
        // Only the month changed: the sheet still shows May while "Hesapla" computes June.
        f.cbAy->setCurrentIndex(f.cbAy->findData(6));
        QCOMPARE(f.QRapor->rowValue(0, u"AY"_s).toInt(), 5);
        // The calculation asks first. After "No" there may be no row for June, which also gives
        // the count after "Yes" a clean start.
        ui->answer(Answer::No);
        f.btnHesapla->click();
        QCOMPARE(db().exec(u"SELECT COUNT(*) FROM BAYIOPERASYONDEGER WHERE AY = 6 AND GRP_ID = 58"_s).value(0, 0).toInt(), 0);
        ui->answer(Answer::Yes);
        f.btnHesapla->click();
        QVERIFY(ui->shown(u"Hesaplama tamamlandı!"_s));
        // The computed figure is the number of work orders T58A took in during June 2030: T58Q1
        // and T58Q2.
        QCOMPARE(db().exec(u"SELECT DEGER FROM BAYIOPERASYONDEGER WHERE BAYI = 'T58A' AND YIL = 2030 AND AY = 6 AND GRP_ID = 58 "
                           "AND VALUE_ID = 1"_s)
                     .value(0, 0)
                     .toInt(),
                 2);
        // After the calculation the sheet has moved on to the month it computed, so the user sees
        // the new figures.
        QCOMPARE(f.QRapor->rowValue(0, u"AY"_s).toInt(), 6);
        // Every dealer: the dealer columns come back.
        f.lcBayi->setCurrentIndex(0);
        QVERIFY(f.grid->visibleFields().contains(u"BAYI"_s));
        QTemporaryDir dir;
        const QString pdf = dir.filePath(u"qsr.pdf"_s);
        QCOMPARE(WritePdf(f.printDocument(), pdf), QString());
        QVERIFY(PdfText(pdf).contains(u"2030/Haziran"_s));
    }

    // --- the callers that waited: the campaign editor's four report buttons, as the program wires them
    void campaignEditorOpensTheReports()
    {
        NeighbourServices keep = Neighbours();
        // Puts in the program's own connections between the parts, so the buttons below reach the
        // real reports. The former set is restored at the end.
        ConnectNeighbours();
        ScriptedUiScope ui;
        TFormKampIEYaz f(0, 5802);
        QList<std::tuple<int, int, int>> seen;   // kind, chart first, rows
        // Three handlers for the same window are queued and used up in the order of registration,
        // so they must follow the order of the buttons clicked below: lines, pivot, chart. The
        // pivot kind has no chart tabs, so its handler records -1 without touching tabsKind0.
        ui->onDialog(u"FormSerFatList"_s, [&](QDialog *d) {
            auto *l = static_cast<TFormSerFatList *>(d);
            seen << std::tuple{l->kind(), l->tabsKind0 ? l->tabsKind0->currentIndex() : -1, l->Query->recordCount()};
            return int(QDialog::Rejected);
        });
        ui->onDialog(u"FormSerFatList"_s, [&](QDialog *d) {
            auto *l = static_cast<TFormSerFatList *>(d);
            seen << std::tuple{l->kind(), -1, l->Query->recordCount()};
            return int(QDialog::Rejected);
        });
        ui->onDialog(u"FormSerFatList"_s, [&](QDialog *d) {
            auto *l = static_cast<TFormSerFatList *>(d);
            seen << std::tuple{l->kind(), l->tabsKind0->currentIndex(), l->Query->recordCount()};
            return int(QDialog::Rejected);
        });
        int statementRows = -1;
        ui->onDialog(u"FormServisKampanyaRapor"_s, [&](QDialog *d) {
            statementRows = static_cast<TFormServisKampanyaRapor *>(d)->Query1->recordCount();
            return int(QDialog::Rejected);
        });
        for (const char *name : {"btnFaturaKalem", "btnFaturaPivot", "btnFaturaGrafik", "btnEkstre"}) {
            auto *b = f.findChild<QPushButton *>(QString::fromLatin1(name));
            QVERIFY2(b && b->isEnabled(), name);
            b->click();
        }
        // All four windows must have opened; otherwise a later handler could have been given an
        // earlier window.
        QVERIFY2(ui->drained(), qPrintable(ui->texts().join(u'|')));
        // Lines of the campaign's bus orders (the explanation line too), its pivot, its chart.
        QCOMPARE(seen, (QList<std::tuple<int, int, int>>{{0, 0, 4}, {6, -1, 1}, {0, 1, 4}}));
        QCOMPARE(statementRows, 4);
        f.cancelAll();
        Neighbours() = keep;
    }

    // --- from the launcher and the callers -----------------------------------------------------------
    void launcherAndCallers()
    {
        ScriptedUiScope ui;
        NeighbourServices keep = Neighbours();
        // Connects just the one function the launcher needs here, to the real statistics window,
        // and the old set is put back at the end.
        Neighbours().showServiceInvoiceStatistics = [](const TSorgu &s) { ShowServiceInvoiceStatistics(s); };
        int statRows = -1;
        ui->onDialog(u"FormSerFatSor"_s, [](QDialog *d) {
            clearDialog(d);
            pick(d, "lcBayi", u"T58B"_s);
            // The third report type makes the statistics open as kind 2, grouped by main model,
            // which is what the single row counted at the end stands for.
            d->findChild<QRadioButton *>(u"rgRaporTip2"_s)->setChecked(true);
            d->findChild<QPushButton *>(u"btnTamam"_s)->click();
            return d->result();
        });
        ui->onDialog(u"FormSerFatList"_s, [&](QDialog *d) {
            auto *f = static_cast<TFormSerFatList *>(d);
            // The count is taken before the window is rejected, while its query is still there to
            // be read.
            statRows = f->Query->recordCount();
            d->reject();
            return d->result();
        });
        for (const char *name : {"FormQSRapor", "FormServisAylikRapor", "FormServisKampanyaRapor", "FormBakimKampanyaRapor"})
            ui->onDialog(QString::fromLatin1(name), [](QDialog *d) {
                d->reject();
                return d->result();
            });
        LauncherButtons();
        ShowReportsLauncher();
        TFormListe *launcher = nullptr;
        // The launcher stays open beside the program and is not handed back by the call that shows
        // it, so it is searched for among the top-level windows.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *l = qobject_cast<TFormListe *>(w)) launcher = l;
        QVERIFY(launcher);
        for (const char *b : {"btnServisGelir", "btnQSRRapor", "btnAylikServisYPRap", "btnServisKampanyaRapor",
                              "btnBakimAnlasmaRaporu"}) {
            // A button must be enabled as well as present; the fixture gives the user 'admin'
            // rights in RAPPER for this walk.
            QPushButton *button = launcher->button(QString::fromLatin1(b));
            QVERIFY2(button && button->isEnabled(), b);
            button->click();
        }
        QVERIFY2(ui->drained(), qPrintable(ui->texts().join(u'|')));
        QCOMPARE(statRows, 1);   // kind 2 of T58B: one model group
        launcher->close();
        Neighbours() = keep;
    }
};

// The class with Q_OBJECT is declared in this .cpp, so the moc output has to be included after it;
// without that include its meta-object code would be missing and the slots could not be found.
VELMORA_TEST_MAIN(TstServiceInvoiceReports)
#include "tst_service_invoice_reports.moc"
