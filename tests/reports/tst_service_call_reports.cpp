// The service telephone survey reports over a small survey: the one filter on the call
// reports, both levels of the summary and the scores (a question without an answer, a model
// without its row, a survey without reports), the average score, the shares of the printed
// report and its detail band, and a walk from the launcher with the PDF and the export.
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/dm/data_module.h"
#include "core/export/grid_export.h"
#include "core/grid/grid_view.h"
#include "core/print/report_print.h"
#include "core/runtime/runtime_state.h"
#include "core/ui/org_dealer_boxes.h"
#include "reports/reports_launcher.h"
#include "reports/reports_services.h"
#include "reports/service_call_reports.h"
#include "tests/core/tst_startup_fixture.h"
#include "tests/reports/report_test_db.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_main.h"
#include "tests/support/tool_output.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// Survey 5670 (service) with questions 5670 and 5671, answers "Evet" 10, "Hayır" 0, "Kısmen"
// 5; survey 5672 (service) without reports. Dealer T56A's reports: 1 Evet/Evet (20 points),
// 2 Hayır/Evet (10), 3 Kısmen (5), 4 Evet (10) whose model has no row.
const char *const kFixture[] = {
    "INSERT INTO SERVISLR (SER_KOD, SER_ADI, SER_ADI2, ORG_TIP) VALUES ('T56A', 'T56 ANTALYA', 'T56 ANTALYA', 1)",
    "INSERT INTO MODEL (ARC_MODEL_KODU, ARC_MODEL_ADI, MODEL, MARKA, CINS, ORG_TIP) VALUES "
    "('T56CAR', 'T56 Binek', 'T56OM', 'NORVA', 'OM', 1)",
    "INSERT INTO ANKET (ANK_ID, ANK_ACIKLAMA, ANK_TIP, ANK_ORG) VALUES (5670, 'T56 SERVİS ANKETİ', 2, 0), "
    "(5672, 'T56 BOŞ ANKET', 2, 0), (5673, 'T56 SATIŞ ANKETİ', 1, 0)",
    "INSERT INTO SORULAR (SORU_ID, SORU_TXT) VALUES (5670, 'Memnun musunuz?'), (5671, 'Tavsiye eder misiniz?')",
    "INSERT INTO ANKETSORU (ANK_ID, SORU_NO, SORU_ID) VALUES (5670, 1, 5670), (5670, 2, 5671)",
    "INSERT INTO CEVAPLAR (CEV_ID, CEV_TXT) VALUES (5670, 'Evet'), (5671, 'Hayır'), (5672, 'Kısmen')",
    "INSERT INTO CEVAPSEC (SORU_ID, SEC_ID, CEV_ID, PUAN) VALUES (5670, 1, 5670, 10), (5670, 2, 5671, 0), "
    "(5670, 3, 5672, 5), (5671, 1, 5670, 10), (5671, 2, 5671, 0)",
    "INSERT INTO SRTELRAP (BAYI_KOD, RAP_NO, CARI_AD, PLAKA_NO, SASE_NO, MODEL_KOD, MODEL_YIL, ISEMRI_NO, GELIS_TRH, "
    "ARAMA_TRH, ANKET_ID) VALUES "
    "('T56A', 1, 'Şule Güneş', '07 T 1', 'T56CH1', 'T56CAR', 2024, 'T56-1', '2026-05-02 10:00', '2026-05-09 11:00', 5670), "
    "('T56A', 2, 'Ömer Çınar', '07 T 2', 'T56CH2', 'T56CAR', 2024, 'T56-2', '2026-05-03 10:00', '2026-05-10 11:00', 5670), "
    "('T56A', 3, 'İlker Uç', '07 T 3', 'T56CH3', 'T56CAR', 2023, 'T56-3', '2026-06-01 10:00', '2026-06-08 11:00', 5670), "
    "('T56A', 4, 'Ümit Ay', '07 T 4', 'T56CH4', 'T56YOK', 2022, 'T56-4', '2026-06-02 10:00', '2026-06-09 23:30', 5670)",
    "INSERT INTO SRTELCEVAP (BAYI_KOD, RAP_NO, SORU_ID, CEVAP_ID) VALUES ('T56A', 1, 5670, 5670), ('T56A', 1, 5671, 5670), "
    "('T56A', 2, 5670, 5671), ('T56A', 2, 5671, 5670), ('T56A', 3, 5670, 5672), ('T56A', 4, 5670, 5670)",
};

// A value the box does not hold gives index -1, which clears the selection without any error; a
// wrong id therefore shows only in the results checked later.
void choose(QComboBox *cb, const QVariant &v) { cb->setCurrentIndex(cb->findData(v)); }

}   // namespace

// The fixture is loaded once and the slots only read it. Its rows share the dealer code T56A and
// ids from 5670 up, by which the checks pick them out of whatever else the tables hold.
class TstServiceCallReports : public QObject {
    Q_OBJECT
    std::unique_ptr<StartupTestEnv> env;
    PgConnection &db() { return DM1().Database1(); }

    // The fixture dealer's rows of a dataset: a field's values in order.
    QStringList values(Dataset &d, const QString &field)
    {
        QStringList out;
        // Rows are read by index, so the order of the dataset is kept. Other dealers' rows are
        // skipped; a dataset without a BAYI_KOD field has nothing to tell them apart by and gives
        // all its rows.
        for (int r = 0; r < d.recordCount(); ++r)
            if (d.rowValue(r, u"BAYI_KOD"_s).toString() == u"T56A"_s || d.findField(u"BAYI_KOD"_s) == nullptr)
                out << d.rowValue(r, field).toString();
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        env = std::make_unique<StartupTestEnv>();
        // A non-empty result is the error text. QFAIL in initTestCase makes Qt Test skip the other
        // slots, so none of them runs on a half-filled database.
        if (const QString failed = OpenReportDatabase(kFixture, 120, false); !failed.isEmpty()) QFAIL(qPrintable(failed));
        SignInAsReportAdministrator();
    }
    void cleanupTestCase() { SetMainConnection(nullptr); }

    // One form goes through all the steps and each step starts from the filters the previous one
    // left, so moving a block changes the counts expected after it.
    void filterOnEveryStatement()
    {
        ScriptedUiScope ui;
        TFromSerTelRapSorPalix f;
        // Only service surveys are offered; a question without an answer keeps the reports
        // with any answer to it.
        QVERIFY(f.lcAnket->findData(5670) > 0 && f.lcAnket->findData(5673) < 0);
        choose(f.lcAnket, 5670);
        f.bayi->dealer->setCurrentIndex(f.bayi->dealer->findData(u"T56A"_s));
        f.btnListClick();
        QCOMPARE(values(*f.Query1, u"RAP_NO"_s), (QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s}));
        QVERIFY(f.QueryPuan->locate(u"BAYI_KOD"_s, u"T56A"_s));
        QCOMPARE(f.QueryPuan->value(u"ANKETADET"_s).toInt(), 4);
        // The average is per report, not per answer: 20 + 10 + 5 + 10 = 45 points over 4 reports
        // is 11.25, while the six answers would give 7.5.
        QCOMPARE(f.QueryPuan->value(u"PUAN_ORT"_s).toDouble(), 11.25);
        // Both questions have an "Evet" row and locate stops at the first. Reports 1 and 4 gave
        // that answer to question 5670, hence 2 out of 4.
        QVERIFY(f.QueryOzet->locate(u"CEV_TXT"_s, u"Evet"_s));
        QCOMPARE(f.QueryOzet->value(u"CADET"_s).toInt(), 2);   // question 5670 first
        QCOMPARE(f.QueryOzet->value(u"ANKETADET"_s).toInt(), 4);

        choose(f.lcSoru, 5671);
        // The answer box follows the chosen question: CEVAPSEC lists two answers for 5671 but
        // three for 5670.
        QCOMPARE(f.lcCevap->count(), 3);   // empty, Evet, Hayır
        f.btnListClick();
        QCOMPARE(values(*f.Query1, u"RAP_NO"_s), (QStringList{u"1"_s, u"2"_s}));
        QCOMPARE(f.QueryOzet->rowValue(0, u"ANKETADET"_s).toInt(), 2);
        // All three queries must come back empty, which shows that the same filter reaches the
        // list, the summary and the scores.
        choose(f.lcCevap, 5671);   // nobody said "Hayır" to 5671
        f.btnListClick();
        QVERIFY(f.Query1->isEmpty() && f.QueryOzet->isEmpty() && f.QueryPuan->isEmpty());

        // Whether or not findData matches an invalid value, the next line ends on the empty first
        // entry. The answer picked before must stop counting too, or the following list would stay
        // empty.
        choose(f.lcSoru, QVariant());
        f.lcSoru->setCurrentIndex(0);
        f.cbAracCinsi->setCurrentIndex(1);   // Binek: the report without a model row drops out
        f.btnListClick();
        QCOMPARE(values(*f.Query1, u"RAP_NO"_s), (QStringList{u"1"_s, u"2"_s, u"3"_s}));
        QVERIFY(f.QueryPuan->locate(u"BAYI_KOD"_s, u"T56A"_s));
        // The scores lose report 4 as well, whose model code T56YOK has no row in MODEL.
        QCOMPARE(f.QueryPuan->value(u"ANKETADET"_s).toInt(), 3);
        f.cbAracCinsi->setCurrentIndex(4);   // "Yabancı Hariç" drops it too
        f.btnListClick();
        QCOMPARE(f.Query1->recordCount(), 3);
        f.cbAracCinsi->setCurrentIndex(0);
        // Report 4 was called on 9 June at 23:30. An end date taken as midnight at the start of
        // that day would drop it and leave three.
        f.deArama2->setDate(QDate(2026, 6, 9));   // the whole last day
        f.btnListClick();
        QCOMPARE(f.Query1->recordCount(), 4);
        // The summary has to be empty for a survey that has neither questions nor reports, instead
        // of keeping the rows of the previous listing.
        choose(f.lcAnket, 5672);
        f.btnListClick();
        QVERIFY(f.QueryOzet->isEmpty());
    }

    void printedReport()
    {
        ScriptedUiScope ui;
        TFromSerTelRapSorPalix f;
        choose(f.lcAnket, 5670);
        f.bayi->dealer->setCurrentIndex(f.bayi->dealer->findData(u"T56A"_s));
        // Ticked before listing; the box decides both whether the fourth tab is there and whether
        // the print has its detail band.
        f.chkDetay->setChecked(true);
        f.btnListClick();
        QVERIFY(f.pcRapor->isTabVisible(3));
        // Moving the list to report 1 makes the detail dataset follow: two "Evet" answers of 10
        // points each, so the footer shows 20.
        QVERIFY(f.Query1->locate(u"RAP_NO"_s, 1.0));
        QCOMPARE(f.QueryDetay->recordCount(), 2);
        QCOMPARE(f.cxGridDetay->footerValue(u"PUAN"_s).toDouble(), 20.0);
        const QString text = f.printDocument().texts().join(u'\n');
        // The shares are those of question 5670: "Evet" 2 of 4 is 50,00, "Hayır" and "Kısmen" 1 of
        // 4 each are 25,00, printed with a decimal comma. The text with "Kısmen" after the
        // question comes from the detail band, out of report 3.
        for (const QString &t : {u"SERVİS TELEFON RAPORLARI"_s, u"Rapor Adet : 4"_s, u"4 Adet anket yapıldı"_s,
                                 u"Soru: Memnun musunuz?"_s, u"50,00"_s, u"25,00"_s, u"Memnun musunuz?: Kısmen"_s,
                                 u"Anket: T56 SERVİS ANKETİ"_s})
            QVERIFY2(text.contains(t), qPrintable(t + u" in\n"_s + text));
        // Unticking takes effect without a new listing: the tab goes and the next document leaves
        // the band out.
        f.chkDetay->setChecked(false);
        QVERIFY(!f.pcRapor->isTabVisible(3));
        QVERIFY(!f.printDocument().texts().join(u'\n').contains(u"Memnun musunuz?: Kısmen"_s));
    }

    void launcherWalk()
    {
        ScriptedUiScope ui;
        QTemporaryDir dir;
        // Both files are written while the dialog is open but read after it has closed, so the
        // temporary folder has to last until the end of the slot.
        const QString pdf = dir.filePath(u"telefon.pdf"_s), xlsx = dir.filePath(u"puan.xlsx"_s);
        ui->onDialog(u"FromSerTelRapSorPalix"_s, [&](QDialog *d) {
            // The cast is unchecked and relies on the handler being registered for this dialog
            // name alone.
            auto *f = static_cast<TFromSerTelRapSorPalix *>(d);
            f->show();
            choose(f->lcAnket, 5670);
            f->btnList->click();
            f->pcRapor->setCurrentIndex(1);
            SaveScreenshot(f, u"reports_service_calls_summary.png"_s);
            // QCOMPARE leaves its function with a plain return, which a lambda returning int does
            // not allow, so it sits in a void lambda of its own. A failure is recorded and the
            // walk still goes on to close the dialog.
            [&] { QCOMPARE(WritePdf(f->printDocument(), pdf), QString()); }();
            // The file name is queued before the click, because the export asks for it while the
            // click is being handled.
            ui->fileName(xlsx);
            f->btnExcelPuan->click();
            f->btnClose->click();
            return d->result();
        });
        LauncherButtons();
        ShowReportsLauncher();
        TFormListe *launcher = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *l = qobject_cast<TFormListe *>(w)) launcher = l;
        QVERIFY(launcher);
        auto *b = launcher->findChild<QPushButton *>(u"btnSRTelRap"_s);
        // The pointer is tested first, so a missing button fails the check instead of crashing in
        // isEnabled().
        QVERIFY(b && b->isEnabled());
        b->click();
        // On failure the texts gathered by the scripted interface are printed, which helps to see
        // where the walk stopped.
        QVERIFY2(ui->drained(), qPrintable(ui->texts().join(u'|')));
        // The number before "Adet" is left out of the check, since no dealer is chosen on this
        // walk and other reports could count as well.
        const QString text = PdfText(pdf);
        QVERIFY2(text.contains(u"SERVİS TELEFON RAPORLARI"_s) && text.contains(u"Adet anket yapıldı"_s), qPrintable(text));
        // The cell holds 11.25 with a point, unlike the comma in the printed report.
        const QString cells = XlsxCells(xlsx);
        QVERIFY2(cells.contains(u"Puan Ortalama"_s) && cells.contains(u"11.25"_s), qPrintable(cells));
    }
};

VELMORA_TEST_MAIN(TstServiceCallReports)
#include "tst_service_call_reports.moc"
