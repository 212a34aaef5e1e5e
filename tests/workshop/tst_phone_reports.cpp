// After-service telephone reports: a new report's defaults, topic enabling, the plate look-up,
// the field rules, the list's filters, searches and buttons, the right letter, and report
// numbers handed out to sessions saving at the same moment.
#include "core/db/dataset.h"
#include "core/ui/clock.h"
#include "core/ui/data_editors.h"
#include "tests/support/robot.h"
#include "tests/support/screenshot.h"
#include "tests/support/test_main.h"
#include "tests/workshop/workshop_fixture.h"
#include "workshop/phone_reports.h"
#include "workshop/workshop_services.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <atomic>
#include <thread>

using namespace WorkshopFixture;

namespace {

// Fixes the application's date for one scope. The destructor puts the former clock back even when
// a failed QVERIFY leaves the test early, so later tests do not inherit the date.
class ClockScope {
public:
    explicit ClockScope(const QDate &today) { previous = setClock(std::make_unique<ManualClock>(QDateTime(today, QTime(9, 0)))); }
    ~ClockScope() { setClock(std::move(previous)); }

private:
    // Owns the replaced clock while the manual one is in use. setClock() hands it over in the
    // constructor and takes it back in the destructor.
    std::unique_ptr<Clock> previous;
};

// A report as the headquarters form stores it (number given).
void report(double sno, const QString &name, const QString &plate, const QDateTime &called, int closed, int unreachable,
            const QDateTime &closedOrder = {})
{
    // Inserts directly, past the form and its field rules. The order number is built from the
    // report number, so 7 gives 'IE7', which listWalk() and selectModes() search for or expect.
    // The cast to integer keeps decimals out of that text. Without a closing date the parameter is
    // a null that still carries the date-time type.
    upload().exec(QStringLiteral("INSERT INTO TELRAP (SNO, BAYI_KOD, AD_SOYAD, PLAKA_NO, ISEMRINO, ARATRH, IEKAPATRH, MODEL_KOD, "
                                 "MYIL, MTAKAPA, ULASILAMADI) VALUES (:N, 'TST0000002', :A, :P, 'IE' || CAST(:N AS integer), "
                                 ":T, :K, 'TSTMK', 2020, :C, :U)"),
                  {{QStringLiteral("N"), sno}, {QStringLiteral("A"), name}, {QStringLiteral("P"), plate},
                   {QStringLiteral("T"), called}, {QStringLiteral("K"), closedOrder.isValid() ? QVariant(closedOrder) : QVariant(QMetaType(QMetaType::QDateTime))},
                   {QStringLiteral("C"), closed}, {QStringLiteral("U"), unreachable}});
}

// Reads by row index and so leaves the cursor where it is, which lets listWalk() check the current
// row right after. The order of the rows is kept, so comparisons cover sorting as well as content.
QStringList numbers(Dataset *d)
{
    QStringList out;
    for (int r = 0; r < d->recordCount(); ++r) out << QString::number(d->rowValue(r, QStringLiteral("SNO")).toInt());
    return out;
}

// Runs the record form through ShowPhoneReport while `drive` works in it.
double withReport(ScriptedUi &ui, double number, const std::function<int(TFormTelRap *)> &drive)
{
    // The handler runs inside ShowPhoneReport(), so holding `drive` by reference is fine: it
    // outlives the call. If the dialog is not a TFormTelRap it is rejected, and the test sees -1
    // instead of a null pointer being used.
    ui.onDialog(QStringLiteral("FormTelRap"), [&](QDialog *d) {
        auto *f = qobject_cast<TFormTelRap *>(d);
        d->show();
        return f ? drive(f) : int(QDialog::Rejected);
    });
    return ShowPhoneReport(number);
}

} // namespace

// Each test starts with an empty TELRAP table, so expected numbers and whole-table counts can be
// written as constants. The master data, by contrast, is loaded once and shared.
class TstPhoneReports : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        startDataModule();
        // ON CONFLICT DO NOTHING lets the master data survive from an earlier run. The two
        // vehicles differ on purpose: the first has model TSTM1, which MODEL maps to TSTMK, and
        // the year 2019, while the second carries TSTMK directly and has no year. The dealer code
        // is the one report() writes.
        upload().execScript(QStringLiteral(
            "INSERT INTO MODELKOD (MODEL_KOD, MODEL_AD, MARKA, ORG_TIP) VALUES ('TSTMK', 'Test Otobüs', 'VELTA', 2) ON CONFLICT DO NOTHING;"
            "INSERT INTO MODEL (ARC_MODEL_KODU, ARC_MODEL_ADI, MODEL, ORG_TIP) VALUES ('TSTM1', 'Test 12m', 'TSTMK', 2) ON CONFLICT DO NOTHING;"
            "INSERT INTO ARAC (SASE_NO, PLAKA, ARC_MODEL_KODU, ARC_MODEL_TRH) VALUES ('TSTTEL00000000001', '16 TEL 19', 'TSTM1', 2019),"
            " ('TSTTEL00000000002', '16 TEL 00', 'TSTMK', NULL) ON CONFLICT DO NOTHING;"
            "INSERT INTO SERVISLR (SER_KOD, SER_ADI, SER_ADI2, ORG_TIP) VALUES ('TST0000002', 'TEST OTOBÜS SERVİS', 'TEST OTOBÜS', 2) "
            "ON CONFLICT DO NOTHING;"
            "INSERT INTO ISCIUSTA (SERVIS_KOD, ISCI_KOD, ISCI_ADI) VALUES ('TST0000002', 'D1', 'Danışman Bir') ON CONFLICT DO NOTHING;"));
    }
    void cleanupTestCase() { DM1Destroy(); }
    void init()
    {
        // The number counter is removed along with the reports. Otherwise numbers would carry on
        // from earlier tests, and listWalk() could not expect its new report to be 3.
        upload().execScript(QStringLiteral("DELETE FROM TELRAP; DELETE FROM NUMARATOR WHERE KIND = 'TELRAP';"));
        CurrentUser.diger07 = QStringLiteral("O");
    }
    // ShowPhoneReportList() in mode 0 leaves a window open after it returns. A test that fails
    // halfway does not reach its own close(), so the window is closed here before the next test
    // looks for one.
    void cleanup() { closeAll(QStringLiteral("FormTelrpBr")); }

    // A new report: today's call date, the own dealer, open, every topic unticked and the
    // sub-topics disabled; ticking "Parça" enables its three, unticking keeps their ticks.
    void newReportAndTopics()
    {
        // Must be in place before the form opens, because the default call date is taken from the
        // clock then.
        ClockScope clock(QDate(2026, 12, 15));
        ScriptedUiScope ui;
        const double saved = withReport(ui.ui(), -1, [&](TFormTelRap *f) {
            Dataset *d = f->QTelRap;
            // The checks sit in a lambda without a result because QCOMPARE and QVERIFY return on
            // failure, which the surrounding lambda, returning int, would not allow. After a
            // failure the remaining checks are skipped, but the save below still runs.
            [&] {
                QCOMPARE(d->state(), Dataset::Insert);
                // Only the day is compared, since the time of the default is not the point here.
                QCOMPARE(d->value(QStringLiteral("ARATRH")).toDateTime().date(), QDate(2026, 12, 15));
                QCOMPARE(d->value(QStringLiteral("BAYI_KOD")).toString(), OwnDealerCode);
                QCOMPARE(d->value(QStringLiteral("MTAKAPA")), QVariant(0));
                QCOMPARE(f->cbStatu->currentText(), QStringLiteral("Açık"));
                // The year has no default. It stays null until it is typed or the plate look-up
                // fills it.
                QVERIFY(d->value(QStringLiteral("MYIL")).isNull());
                // Walks the form's own map from topic to sub-topics, so a topic added later is
                // covered without changing the test. The failure text names the sub-topic
                // concerned.
                for (auto it = f->subTopics.cbegin(); it != f->subTopics.cend(); ++it) {
                    QVERIFY(!f->boxes.value(it.key())->isChecked());
                    for (const QString &s : it.value()) QVERIFY2(!f->boxes.value(s)->isEnabled(), qPrintable(s));
                }
                f->boxes.value(u"PARCA"_qs)->click();
                QVERIFY2(f->boxes.value(u"PARCA"_qs)->isChecked(), qPrintable(d->value(u"PARCA"_qs).toString()));
                QCOMPARE(d->value(QStringLiteral("PARCA")).toInt(), 1);
                // The three boxes of "PARCA" become usable, while DETAY11, which belongs to
                // another topic, stays disabled. Enabling therefore follows the single topic.
                for (const char *s : {"DETAY41", "DETAY42", "DETAY43"}) QVERIFY(f->boxes.value(QLatin1String(s))->isEnabled());
                QVERIFY(!f->boxes.value(u"DETAY11"_qs)->isEnabled());
                // Ticks a sub-topic and then unticks its topic. The sub-topic must be disabled yet
                // keep both its tick and the 1 in its field, so that a topic unticked by mistake
                // loses nothing.
                f->boxes.value(u"DETAY42"_qs)->click();
                f->boxes.value(u"PARCA"_qs)->click();
                QVERIFY(!f->boxes.value(u"DETAY42"_qs)->isEnabled());
                QVERIFY(f->boxes.value(u"DETAY42"_qs)->isChecked());
                QCOMPARE(d->value(QStringLiteral("DETAY42")).toInt(), 1);
                // Ticked again, so that the topic and its sub-topic are both stored as 1 for the
                // query after the save.
                f->boxes.value(u"PARCA"_qs)->click();
                // Plate look-up fills model and year.
                f->edPlaka->setFocus();
                f->edPlaka->setText(QStringLiteral("16 TEL 19"));
                QTest::keyClick(f->edPlaka, Qt::Key_Return);
                // The vehicle has model TSTM1, but the report gets TSTMK: the look-up goes through
                // the MODEL table and does not copy the vehicle's own code.
                QCOMPARE(d->value(QStringLiteral("MODEL_KOD")).toString(), QStringLiteral("TSTMK"));
                QCOMPARE(d->value(QStringLiteral("MYIL")).toInt(), 2019);
                d->setValue(QStringLiteral("AD_SOYAD"), QStringLiteral("Işıl Çağlayan"));
                SaveScreenshot(f, QStringLiteral("phone_report.png"));
            }();
            f->btnSakla->click();
            return f->result();
        });
        QVERIFY(saved > 0);
        // One number checks two fields: 1 would mean only PARCA was stored, 10 only DETAY42, and
        // 11 means both. A null in either makes the sum null, which reads as 0.
        QCOMPARE(value(QStringLiteral("SELECT PARCA + 10 * DETAY42 FROM TELRAP WHERE SNO = :N"), {{QStringLiteral("N"), saved}}).toInt(),
                 11);
        // Comparing with 0 does not match null in SQL, so this also shows that untouched boxes are
        // stored as 0 and not left empty.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TELRAP WHERE SNO = :N AND MTAKAPA = 0 AND GRNIYET = 0 AND KLIMA = 0 "
                                      "AND ULASILAMADI = 0"),
                       {{QStringLiteral("N"), saved}}),
                 1);
        QVERIFY(ui->messages.isEmpty());
    }

    // Enter in "Plaka": a vehicle without a year leaves the year; an unknown plate changes nothing.
    void plateLookup_data()
    {
        // The year column holds what must be in the field afterwards. 2001 is the value the test
        // puts there beforehand, so it stands for "unchanged".
        QTest::addColumn<QString>("plate");
        QTest::addColumn<QString>("model");
        QTest::addColumn<int>("year");
        QTest::newRow("year 2019") << "16 TEL 19" << "TSTMK" << 2019;
        QTest::newRow("without year") << "16 TEL 00" << "TSTMK" << 2001;
        QTest::newRow("unknown plate") << "16 YOK 99" << "" << 2001;
    }
    void plateLookup()
    {
        QFETCH(QString, plate);
        QFETCH(QString, model);
        QFETCH(int, year);
        // The form is used directly, without the entry function or a visible window, because only
        // the look-up is tested. openReport(-1) begins the new record that the values are written
        // to.
        TFormTelRap f;
        f.openReport(-1);
        // Set before the look-up and different from the vehicle's 2019, so both an overwritten and
        // a kept year can be recognised.
        f.QTelRap->setValue(QStringLiteral("MYIL"), 2001);
        f.QTelRap->setValue(QStringLiteral("PLAKA_NO"), plate);
        f.plateLookup();
        QCOMPARE(f.QTelRap->value(QStringLiteral("MODEL_KOD")).toString(), model);
        QCOMPARE(f.QTelRap->value(QStringLiteral("MYIL")).toInt(), year);
    }

    // A missing model or a year out of range is refused; the form stays with what was typed.
    void fieldRules_data()
    {
        // The year is a QVariant so that a row can pass no value at all, which an int column could
        // not express.
        QTest::addColumn<QString>("model");
        QTest::addColumn<QVariant>("year");
        QTest::addColumn<QString>("message");
        QTest::newRow("no model") << "" << QVariant(2020) << "Hata:'Modeli' alanı boş bırakılamaz.";
        QTest::newRow("no year") << "TSTMK" << QVariant() << "Hata:'Model Yılı' alanı boş bırakılamaz.";
        // 1949 and 2151 lie just outside the allowed 1950 to 2150, so a limit shifted by one year
        // would be noticed.
        QTest::newRow("1949") << "TSTMK" << QVariant(1949) << "Hata:'Model Yılı' alanının değeri 1950 ile 2150 arasında olmalıdır.";
        QTest::newRow("2151") << "TSTMK" << QVariant(2151) << "Hata:'Model Yılı' alanının değeri 1950 ile 2150 arasında olmalıdır.";
    }
    void fieldRules()
    {
        QFETCH(QString, model);
        QFETCH(QVariant, year);
        QFETCH(QString, message);
        ScriptedUiScope ui;
        bool kept = false;
        QString diag;
        const double saved = withReport(ui.ui(), -1, [&](TFormTelRap *f) {
            f->QTelRap->setValue(QStringLiteral("AD_SOYAD"), QStringLiteral("Yazılan Ad"));
            // An empty model is turned into a null value, as an untouched field would have,
            // instead of an empty string.
            f->QTelRap->setValue(QStringLiteral("MODEL_KOD"), model.isEmpty() ? QVariant() : QVariant(model));
            f->QTelRap->setValue(QStringLiteral("MYIL"), year);
            f->btnSakla->click();
            // Recorded inside the handler, while the form still exists, and printed only if the
            // check after the dialog fails.
            diag = QStringLiteral(" visible %1 editing %2 name %3").arg(f->isVisible()).arg(f->QTelRap->isEditing())
                       .arg(f->QTelRap->value(QStringLiteral("AD_SOYAD")).toString());
            // Must be read before btnVazgec is clicked, because cancelling ends the state being
            // tested. A refused save has to leave the window open, the record in edit and the
            // typed name in place.
            kept = f->isVisible() && f->QTelRap->isEditing()
                   && f->QTelRap->value(QStringLiteral("AD_SOYAD")).toString() == u"Yazılan Ad"_qs;
            f->btnVazgec->click();
            return f->result();
        });
        QVERIFY2(kept, qPrintable(ui->texts().join(u'|') + diag));
        QCOMPARE(saved, -1.0);
        // The whole list is compared, so one broken rule gives exactly one message and cancelling
        // adds none.
        QCOMPARE(ui->texts(), QStringList{message});
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TELRAP")), 0);
    }

    // The record number is shown, not typed: keys into it change nothing, also once a typed
    // name has put the stored report into edit; the save keeps the number and stores the name.
    void recordNumberNotTyped()
    {
        report(51, u"Kayıtlı Ad"_qs, u"16 TEL 19"_qs, QDateTime(QDate(2026, 12, 1), QTime(9, 0)), 0, 0);
        ScriptedUiScope ui;
        QString shownBefore, shownAfterEdit, shownAtStart;
        bool editing = false;
        const double saved = withReport(ui.ui(), 51, [&](TFormTelRap *f) {
            // Robot works through the widgets by name, as a user would. Setting the dataset's
            // value directly would not test whether the number field accepts keys.
            Robot r(f);
            shownAtStart = r.shown(u"edSNO"_qs);
            r.enter(u"edSNO"_qs, u"99"_qs);
            shownBefore = r.shown(u"edSNO"_qs);
            // Typing the name moves the stored report from browsing to editing. The second attempt
            // on the number follows, because a field might refuse keys while browsing and accept
            // them once the record is in edit.
            r.enter(u"edAD_SOYAD"_qs, u"İŞLER ĞÜMÜŞ"_qs);
            editing = f->QTelRap->isEditing();
            r.enter(u"edSNO"_qs, u"77"_qs);
            shownAfterEdit = r.shown(u"edSNO"_qs);
            r.click(u"btnSakla"_qs);
            return f->result();
        });
        QCOMPARE(shownAtStart, u"51"_qs);
        QCOMPARE(shownBefore, u"51"_qs);
        QVERIFY(editing);
        QCOMPARE(shownAfterEdit, u"51"_qs);
        QCOMPARE(saved, 51.0);
        // Joins the rows of the whole table into one text. The result shows that there is still a
        // single report, that it has its old number, and that the Turkish capitals came through
        // the typing and the save intact.
        QCOMPARE(Robot::stored(u"SELECT string_agg(SNO::text || ' ' || AD_SOYAD, ',') FROM TELRAP"_qs).toString(), u"51 İŞLER ĞÜMÜŞ"_qs);
    }

    // "Filtrele": status, name and the two day ranges; the last day covers its last second.
    void filters_data()
    {
        // The status column is the index in the form's status box: 0 open, 1 closed, 2
        // unreachable. An invalid date means that the field is left alone.
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<bool>("closedOrderRange");
        QTest::addColumn<QStringList>("expected");
        // Report 2 is listed although the customer was unreachable: that mark does not close a
        // report, so it appears under both "open" and "unreachable".
        QTest::newRow("open") << 0 << "" << QDate() << QDate() << false << QStringList{u"1"_qs, u"2"_qs, u"4"_qs};
        QTest::newRow("closed") << 1 << "" << QDate() << QDate() << false << QStringList{u"3"_qs};
        QTest::newRow("unreachable") << 2 << "" << QDate() << QDate() << false << QStringList{u"2"_qs};
        QTest::newRow("name, Turkish case") << 0 << "IŞIK" << QDate() << QDate() << false << QStringList{u"4"_qs};
        // Report 2, called half a second before midnight on the 10th, must be inside, and report
        // 4, called at midnight when the 11th begins, outside. An upper bound of 10 December 00:00
        // would lose both reports of that day.
        QTest::newRow("called up to 10 December") << 0 << "" << QDate(2026, 12, 1) << QDate(2026, 12, 10) << false
                                                  << QStringList{u"1"_qs, u"2"_qs};
        // The other side of the same midnight: 00:00:00 belongs to the day that begins, so report
        // 4 is found and report 2 is not.
        QTest::newRow("called on 11 December") << 0 << "" << QDate(2026, 12, 11) << QDate(2026, 12, 11) << false
                                               << QStringList{u"4"_qs};
        // Uses the order's closing date. Only report 1 has one, again at 23:59:59.5, and the
        // reports without a closing date are left out.
        QTest::newRow("order closed in range") << 0 << "" << QDate(2026, 12, 10) << QDate(2026, 12, 10) << true
                                               << QStringList{u"1"_qs};
    }
    void filters()
    {
        QFETCH(int, status);
        QFETCH(QString, name);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(bool, closedOrderRange);
        QFETCH(QStringList, expected);
        // Report 2 was called at 23:59:59.5 on 10 December, report 1 at noon that day.
        report(1, u"Ahmet Yılmaz"_qs, u"16 AB 1"_qs, QDateTime(QDate(2026, 12, 10), QTime(12, 0)), 0, 0,
               QDateTime(QDate(2026, 12, 10), QTime(23, 59, 59, 500)));
        report(2, u"Zeynep Kaya"_qs, u"16 AB 2"_qs, QDateTime(QDate(2026, 12, 10), QTime(23, 59, 59, 500)), 0, 1);
        report(3, u"Mehmet Can"_qs, u"16 AB 3"_qs, QDateTime(QDate(2026, 12, 5), QTime(9, 0)), 1, 0);
        report(4, u"ışık Öztürk"_qs, u"16 AB 4"_qs, QDateTime(QDate(2026, 12, 11), QTime(0, 0)), 0, 0);
        TFormTelrpBr f;
        f.cbStatu->setCurrentIndex(status);
        f.edAdSoyad->setText(name);
        // One pair of data columns serves both ranges: the flag decides whether the dates go into
        // the order-closing fields or the call-date fields. The other pair is left as the form set
        // it.
        QDateEdit *a = closedOrderRange ? f.deIek1 : f.deAra1, *b = closedOrderRange ? f.deIek2 : f.deAra2;
        if (from.isValid()) a->setDate(from);
        if (to.isValid()) b->setDate(to);
        f.btnFiltrele->click();
        QCOMPARE(numbers(f.QTelrp), expected);
    }

    // A report made in the list, found by plate (Turkish case), changed, reopened and deleted.
    void listWalk()
    {
        report(1, u"Ahmet Yılmaz"_qs, u"34 ÇIİ 12"_qs, QDateTime(QDate(2026, 12, 10), QTime(12, 0)), 0, 0);
        report(2, u"Zeynep Kaya"_qs, u"16 AB 2"_qs, QDateTime(QDate(2026, 12, 9), QTime(12, 0)), 0, 0);
        ScriptedUiScope ui;
        // Mode 0 opens the list as a window and returns while it stays open, so the test fetches
        // it from the top-level windows. The picking modes in selectModes() run as a dialog
        // instead.
        ShowPhoneReportList(0, 0);
        auto *f = topLevel<TFormTelrpBr>(QStringLiteral("FormTelrpBr"));
        QVERIFY(f);
        // The parentheses around the list are needed: the preprocessor would take the commas
        // inside the braces as separating arguments of QCOMPARE.
        QCOMPARE(numbers(f->QTelrp), (QStringList{u"1"_qs, u"2"_qs}));
        QVERIFY(f->btnDegistir->isEnabled());
        QVERIFY(!f->btnSec->isVisible());
        // New report through the list.
        ui->onDialog(QStringLiteral("FormTelRap"), [](QDialog *d) {
            auto *r = qobject_cast<TFormTelRap *>(d);
            r->QTelRap->setValue(QStringLiteral("AD_SOYAD"), QStringLiteral("Yeni Müşteri"));
            r->QTelRap->setValue(QStringLiteral("PLAKA_NO"), QStringLiteral("06 YEN 1"));
            r->QTelRap->setValue(QStringLiteral("MODEL_KOD"), QStringLiteral("TSTMK"));
            r->QTelRap->setValue(QStringLiteral("MYIL"), 2022);
            r->QTelRap->setValue(QStringLiteral("URUN"), 1);
            r->QTelRap->setValue(QStringLiteral("MOTOR"), 1);
            // Calls the save directly and turns its success into the dialog's result. A refused
            // save gives Rejected, and the list checks below would then find no third report.
            return r->btnSaklaClick() ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
        f->btnYeni->click();
        QCOMPARE(numbers(f->QTelrp), (QStringList{u"1"_qs, u"2"_qs, u"3"_qs}));
        // After the dialog the list has reloaded and stands on the new report. Number 3 follows
        // the two stored ones, since the counter was cleared in init().
        QCOMPARE(f->QTelrp->value(QStringLiteral("SNO")).toInt(), 3);
        // Found by plate, ignoring Turkish case.
        f->edAraPlaka->setText(QStringLiteral("34 çıi"));
        f->edAraPlaka->setFocus();
        QTest::keyClick(f->edAraPlaka, Qt::Key_Return);
        QCOMPARE(f->QTelrp->value(QStringLiteral("SNO")).toInt(), 1);
        QTest::keyClick(f->edAraPlaka, Qt::Key_Down);
        QCOMPARE(f->QTelrp->value(QStringLiteral("SNO")).toInt(), 2);
        QVERIFY(f->locateText(QStringLiteral("AD_SOYAD"), QStringLiteral("AHMET")));
        // Report 2 was called at noon and is found by its day alone.
        QVERIFY(f->locateDate(QDate(2026, 12, 9)));
        QCOMPARE(f->QTelrp->value(QStringLiteral("SNO")).toInt(), 2);
        SaveScreenshot(f, QStringLiteral("phone_report_list.png"));
        // Changed and reopened.
        QVERIFY(f->locateText(QStringLiteral("ISEMRINO"), QStringLiteral("IE1")));
        ui->onDialog(QStringLiteral("FormTelRap"), [](QDialog *d) {
            auto *r = qobject_cast<TFormTelRap *>(d);
            // A stored report opens for browsing, so it has to be put into edit before values are
            // set. The new report above was already in Insert state.
            r->QTelRap->edit();
            r->QTelRap->setValue(QStringLiteral("AD_SOYAD"), QStringLiteral("Ahmet Yılmaz Değişti"));
            r->QTelRap->setValue(QStringLiteral("MTAKAPA"), 1);
            return r->btnSaklaClick() ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
        f->btnDegistir->click();
        // Closing the report takes it out of the list at once, because the status filter is still
        // on open. It can be seen again only after the filter is set to closed.
        QCOMPARE(numbers(f->QTelrp), (QStringList{u"2"_qs, u"3"_qs}));   // now closed
        f->cbStatu->setCurrentIndex(1);
        f->btnFiltrele->click();
        QCOMPARE(f->QTelrp->value(QStringLiteral("AD_SOYAD")).toString(), QStringLiteral("Ahmet Yılmaz Değişti"));
        // Starts at 0, which is no report's number here, so the check fails if activating the row
        // opens no form.
        double opened = 0;
        ui->onDialog(QStringLiteral("FormTelRap"), [&](QDialog *d) {
            opened = qobject_cast<TFormTelRap *>(d)->QTelRap->value(QStringLiteral("SNO")).toDouble();
            return int(QDialog::Rejected);
        });
        f->activateRow();
        QCOMPARE(opened, 1.0);
        // Deleted after the question.
        ui->answer(Answer::Yes);
        f->btnSil->click();
        QVERIFY(ui->shown(QStringLiteral("Kayıt Silinsin mi?")));
        // Report 1 was the only closed one, so the filtered list is now empty and changing is
        // disabled. The table still holds reports 2 and 3, which shows that only the current row
        // was deleted.
        QVERIFY(f->QTelrp->isEmpty());
        QVERIFY(!f->btnDegistir->isEnabled());
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TELRAP")), 2);
        f->close();
    }

    // Mode 1 returns the picked report's order and plate; mode 2 also refuses new and change.
    void selectModes()
    {
        report(7, u"Seçilen"_qs, u"16 SEÇ 7"_qs, QDateTime(QDate(2026, 12, 10), QTime(12, 0)), 0, 0);
        ScriptedUiScope ui;
        ui->onDialog(QStringLiteral("FormTelrpBr"), [](QDialog *d) {
            auto *f = qobject_cast<TFormTelrpBr *>(d);
            d->show();
            // The row is activated only if both buttons are disabled. If either were enabled
            // nothing would be picked, and the comparison with 'IE7' below would fail. This
            // carries the check out of the handler without a macro in it.
            if (!f->btnYeni->isEnabled() && !f->btnDegistir->isEnabled()) f->activateRow();
            return d->result();
        });
        const TypeIsEmri picked = ShowPhoneReportList(2, 0);
        QCOMPARE(picked.IsEmriNo, QStringLiteral("IE7"));
        QCOMPARE(picked.PlakaNo, QStringLiteral("16 SEÇ 7"));
        // Leaving the list without a choice must give an empty order, so a caller can tell it from
        // a picked one.
        ui->onDialog(QStringLiteral("FormTelrpBr"), [](QDialog *) { return int(QDialog::Rejected); });
        QVERIFY(ShowPhoneReportList(1, 0).IsEmriNo.isEmpty());
    }

    // Without the report right nothing opens.
    void rights()
    {
        CurrentUser.diger07 = QStringLiteral("H");
        ScriptedUiScope ui;
        QCOMPARE(ShowPhoneReport(-1), -1.0);
        ShowPhoneReportList(0, 0);
        QVERIFY(!topLevel<TFormTelrpBr>(QStringLiteral("FormTelrpBr")));
        // Exactly two messages: one for the refused record form and one for the refused list.
        QCOMPARE(ui->texts(), (QStringList{u"Yetkiniz yok!"_qs, u"Yetkiniz yok!"_qs}));
    }

    // Eight sessions saving at the same moment get eight new numbers, above the largest stored.
    void concurrentNumbers()
    {
        // The counter is empty after init() while the table already holds 41. New numbers must
        // therefore take the stored reports into account and not simply start at 1.
        report(41, u"Eski"_qs, u"16 ES 41"_qs, QDateTime(QDate(2026, 12, 1), QTime(9, 0)), 0, 0);
        const ConnectionSettings s = TestDatabase::instance().appSettings(TestDatabase::instance().firmSchema());
        // One connection for each thread, opened beforehand in the main thread, so that the time
        // needed to connect does not spread the inserts out.
        std::vector<std::unique_ptr<PgConnection>> conns;
        for (int i = 0; i < 8; ++i) {
            conns.push_back(std::make_unique<PgConnection>());
            conns.back()->open(s);
        }
        std::atomic<int> ready{0}, failures{0};
        std::vector<std::thread> threads;
        for (int i = 0; i < 8; ++i)
            threads.emplace_back([&, i] {
                // An exception leaving a thread's function would end the whole program, so it is
                // caught and counted here. The index is captured by value because the loop goes on
                // changing it while the threads start.
                try {
                    PgConnection &c = *conns[size_t(i)];
                    c.begin();
                    // Each thread reports in once its transaction has begun and waits until the
                    // eight are there, so the inserts start as close together as possible.
                    ++ready;
                    while (ready < 8) std::this_thread::yield();
                    c.exec(QStringLiteral("INSERT INTO TELRAP (MODEL_KOD, MYIL, AD_SOYAD) VALUES ('TSTMK', 2020, 'Eş zamanlı')"));
                    // Keeps the transaction open after the insert, so that the other sessions ask
                    // for their numbers while this one is not yet committed and its row is
                    // invisible to them.
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    c.commit();
                } catch (...) {
                    ++failures;
                }
            });
        // Joining comes before the count, so that the commits are finished, and before the
        // connections are destroyed at the end of the test.
        for (auto &t : threads) t.join();
        QCOMPARE(failures.load(), 0);
        // Counting distinct numbers catches both faults: a lost insert and a number given twice
        // would each bring the result below 8.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(DISTINCT SNO) FROM TELRAP WHERE AD_SOYAD = 'Eş zamanlı' AND SNO > 41")), 8);
    }
};

VELMORA_TEST_MAIN(TstPhoneReports)
#include "tst_phone_reports.moc"
