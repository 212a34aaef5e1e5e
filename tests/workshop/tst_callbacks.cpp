// Call-back follow-up: the reminder rows the server works out from the work orders, the call
// result procedure with its history and refusals, the performance procedure's per-user work
// table, the two call-back lists driven as a user does (result panel, day moves, status box,
// modes, dealer selector, export) and the two reports (criteria and drill-down records).
#include "core/db/dataset.h"
#include "core/grid/grid_view.h"
#include "core/services/neighbours.h"
#include "core/ui/clock.h"
#include "tests/support/screenshot.h"
#include "tests/support/test_main.h"
#include "reports/reports_services.h"
#include "reports/work_order_list.h"
#include "tests/workshop/workshop_fixture.h"
#include "tests/support/tool_output.h"
#include "workshop/callback_lists.h"
#include "workshop/callback_reports.h"
#include "workshop/workshop_services.h"

#include <map>
#include <memory>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

using namespace WorkshopFixture;

namespace {

// The three dealer codes share the TST prefix, which is what the clean-up in baseFixture()
// matches. kAuto has the region of kBus and differs by its organisation type (1 instead of 2), so
// a selector that leaves it out must do so by type and not by region.
const QString kBus = QStringLiteral("TST0000002");     // bus dealer, region TSTBOLGE1
const QString kBus2 = QStringLiteral("TST0000003");    // bus dealer, region TSTBOLGE2
const QString kAuto = QStringLiteral("TST0000001");    // automotive dealer, region TSTBOLGE1

// Names go into the map without the leading colon of the SQL text. One entry serves a placeholder
// that occurs several times, such as :S and :G in order(). A name given twice keeps the last
// value, because QMap::insert replaces.
QVariantMap params(std::initializer_list<std::pair<const char *, QVariant>> l)
{
    QVariantMap m;
    for (const auto &p : l) m.insert(QLatin1String(p.first), p.second);
    return m;
}

// Dealers, models and nothing else of the tests' own: every test writes its orders.
void baseFixture()
{
    // Runs before every test and leaves no test orders, reminders or surveys behind. The dealers
    // and the model are upserted, not just inserted, because tests change them: dueVehicles() and
    // reminderFromOrders() both write BAK_PER_KM, and the update brings it back to 10000 km and 12
    // months. Invoices (SERFAT, SERFATDT) are not cleared here, so a test that writes them has to
    // delete the old ones itself. A test vehicle needs a chassis starting with TSTB to have its
    // ARAC row removed.
    upload().execScript(QStringLiteral(R"SQL(
DELETE FROM BAKIMTAKIPHIST WHERE BAKIM_SERVIS_KOD LIKE 'TST%';
DELETE FROM BAKIMTAKIP WHERE BAKIM_SERVIS_KOD LIKE 'TST%';
DELETE FROM ZTMP_BAKIMTAKIP WHERE USERID LIKE 'tst.%' OR USERID = 'merkez.kullanici';
DELETE FROM SERVISANKET WHERE SERVIS_KOD LIKE 'TST%';
DELETE FROM ISEMRI WHERE SERVIS_KOD LIKE 'TST%';
DELETE FROM ARAC WHERE SASE_NO LIKE 'TSTB%';
INSERT INTO SERVISLR (SER_KOD, SER_ADI, SER_ADI2, SEHIR, ORG_TIP, DURUM, BOLGE) VALUES
    ('TST0000001', 'TEST OTOMOTİV SERVİS', 'TEST OTO', 'İSTANBUL', 1, '1', 'TSTBOLGE1'),
    ('TST0000002', 'TEST OTOBÜS SERVİS', 'TEST OTOBÜS', 'BURSA', 2, '1', 'TSTBOLGE1'),
    ('TST0000003', 'TEST İKİNCİ OTOBÜS', 'TEST OTOBÜS 2', 'KONYA', 2, '1', 'TSTBOLGE2')
ON CONFLICT (SER_KOD) DO UPDATE SET ORG_TIP = EXCLUDED.ORG_TIP, BOLGE = EXCLUDED.BOLGE, DURUM = EXCLUDED.DURUM,
    SER_ADI2 = EXCLUDED.SER_ADI2;
INSERT INTO MODELKOD (MODEL_KOD, MODEL_AD, MARKA, ORG_TIP, BAK_PER_KM, BAK_PER_AY)
    VALUES ('TSTMK', 'Test Otobüs', 'VELTA', 2, 10000, 12)
ON CONFLICT (MODEL_KOD) DO UPDATE SET BAK_PER_KM = 10000, BAK_PER_AY = 12;
INSERT INTO MODEL (ARC_MODEL_KODU, ARC_MODEL_ADI, MARKA, MODEL, ORG_TIP) VALUES ('TSTM1', 'Test 12m', 'VELTA', 'TSTMK', 2)
ON CONFLICT DO NOTHING;
INSERT INTO BAYICARI (BAYI_KOD, CARI_KOD, FIRMA_ADI, TEL1, TEL2) VALUES ('TST0000002', 'C9', 'Yolcu Taşımacılık', '0224 1', '0532 2')
ON CONFLICT DO NOTHING;
)SQL"));
}

// A work order as a dealer uploads it.
void order(const QString &dealer, const QString &number, const QString &chassis, const QString &type, const QDate &entry,
           double km, bool cancelled = false, bool closed = true)
{
    // The plate is made from the last three characters of the chassis: TSTBUS00000000011 becomes
    // "16 TB 011", which the export test reads back. The estimated delivery is one day after the
    // entry at 09:30, and surveyProcedures() depends on that day to push an order out of its
    // period. Customer C9 is the one baseFixture() creates for kBus. The flags are stored as the
    // letters E and H.
    upload().exec(QStringLiteral("INSERT INTO ISEMRI (SERVIS_KOD, IS_EMRI_NO, IE_TIP, CARI_KOD, SASI_NO, ARAC_TIP, PLAKA_NO, KM, "
                                 "ARAC_GIRIS_TRH, TAHMINI_TES_TRH, KAPANDI, IPTAL) VALUES (:D, :N, :T, 'C9', :S, 'TSTM1', "
                                 "'16 TB ' || right(:S, 3), :KM, :G, CAST(:G AS timestamp) + interval '1 day', :K, :I)"),
                  params({{"D", dealer}, {"N", number}, {"T", type}, {"S", chassis}, {"KM", km},
                          {"G", QDateTime(entry, QTime(9, 30))}, {"K", closed ? u"E"_qs : u"H"_qs},
                          {"I", cancelled ? u"E"_qs : u"H"_qs}}));
}

// Gives the current row only (GUNCEL = 1). Callers read the values by position: 0 dealer, 1 last
// maintenance, 2 km a day, 3 expected visit, 4 expected km, 5 maintenance km. Add new columns at
// the end, or the indexes in reminderFromOrders() shift.
QVariantList reminder(const QString &chassis)
{
    return upload()
        .exec(QStringLiteral("SELECT BAKIM_SERVIS_KOD, BAKIM_TRH, ORT_GUN_KM, TAH_GELIS_TRH, TAH_GELIS_KM, BAKIM_KM "
                             "FROM BAKIMTAKIP WHERE SASE_NO = :S AND GUNCEL = 1"),
              params({{"S", chassis}}))
        .rowValues(0);
}

// Saves a call result through the server procedure, without the list. The day names the reminder
// by its last maintenance date and goes out as midnight, although the order behind it was entered
// at 09:30. Mind the argument order when calling: the appointment comes directly after the status
// and the call-again date after that, so status 2 is written with {} in the appointment's place. A
// refusal by the procedure reaches the caller as a DbError.
void setStatus(const QString &dealer, const QString &chassis, const QDate &day, int status, const QVariant &appointment,
               const QVariant &again = {}, int reason = 0, const QString &forward = {}, int sub = 0)
{
    // A missing date or dealer is bound as a null that still has its type, not as an invalid
    // QVariant. Reason and sub-reason have no null form here: "not given" travels as 0, and the
    // procedure's check for a missing reason is tested with that 0.
    upload().exec(QStringLiteral("SELECT SP_UPD_BAKIMTAKIP_STATU(:B, 'NORVA/tst', :S, :T, NULL, :ST, 'not', :R, :A, :D, :R3, :RT)"),
                  params({{"B", dealer}, {"S", chassis}, {"T", QDateTime(day, QTime(0, 0))}, {"ST", status}, {"R", reason},
                          {"A", again.isValid() ? again : QVariant(QMetaType(QMetaType::QDateTime))},
                          {"D", forward.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(forward)},
                          {"R3", sub},
                          {"RT", appointment.isValid() ? appointment : QVariant(QMetaType(QMetaType::QDateTime))}}));
}

// Holds the application's clock at 09:00 of a chosen day for the length of a scope. The destructor
// puts the earlier clock back even when a failed QVERIFY leaves the test early, so the next test
// is not affected. The database's now() and QDate::currentDate() do not go through this clock and
// keep running on real time, so tests that depend on those two reckon from the real day.
class ClockScope {
public:
    explicit ClockScope(const QDate &today)
    {
        auto c = std::make_unique<ManualClock>(QDateTime(today, QTime(9, 0)));
        // setClock() hands back the clock it replaces. Keeping it here is what lets scopes follow
        // or enclose one another, each restoring what it found.
        previous = setClock(std::move(c));
    }
    ~ClockScope() { setClock(std::move(previous)); }

private:
    std::unique_ptr<Clock> previous;
};

// Opens a list through its entry routine and drives it while it is shown.
template <class Form>
void withList(ScriptedUi &ui, const QString &name, const std::function<void(Form *)> &drive)
{
    // Set only after the drive function has come back. A dialog that never opens, or one of
    // another class than Form, leaves it false and fails the check at the end. A failed check
    // inside drive leaves only that function: the failure is recorded, the dialog is still
    // rejected and the test goes on after withList().
    bool ran = false;
    // The handler has to be registered before the entry routine is called, since the dialog is
    // opened and closed within that call. The lambda captures drive and ran by reference, which is
    // sound because both outlive the call.
    ui.onDialog(name, [&](QDialog *d) {
        if (auto *f = qobject_cast<Form *>(d)) {
            // The window must really be shown: QWidget::isVisible() is false for a child as long
            // as its window is hidden, and the tests use it to see which fields of the result
            // panel are offered.
            d->show();
            drive(f);
            ran = true;
        }
        return int(QDialog::Rejected);
    });
    // The name chooses the entry routine as well as the handler, and whatever is not
    // FormBakimTakipList goes to the service list. A third list would need a branch of its own.
    // Mode 0 is used, so the list opens whether or not it has rows.
    if (name == QLatin1String("FormBakimTakipList")) ShowMaintenanceReminderList(QStringLiteral("B"), 0);
    else ShowServiceCallBackList(QStringLiteral("S"), 0);
    QVERIFY(ran);
}

// One string per row in the dataset's own order, with null as an empty string. Comparing the
// result with a list therefore checks the number of rows, their values and their order at once.
QStringList column(Dataset *d, const char *field)
{
    QStringList out;
    for (int r = 0; r < d->recordCount(); ++r) out << d->rowValue(r, QLatin1String(field)).toString();
    return out;
}

// Three due bus vehicles: two at kBus, one at kBus2, last maintenance a year before 2026-12.
void dueVehicles()
{
    // The entry days are chosen for their anniversaries. Twelve months later they fall on 10, 12
    // and 14 December 2026, inside the period of a list opened with the clock at 15 December,
    // which ends on the 22nd.
    order(kBus, u"B1"_qs, u"TSTBUS00000000001"_qs, u"B"_qs, QDate(2025, 12, 10), 40000);
    order(kBus, u"B2"_qs, u"TSTBUS00000000002"_qs, u"B"_qs, QDate(2025, 12, 12), 50000);
    order(kBus2, u"C1"_qs, u"TSTBUS00000000003"_qs, u"U"_qs, QDate(2025, 12, 14), 20000);
    // The km period is raised to 100000 so that the twelve months decide the expected visit. The
    // second vehicle is the closest case: 50000 km in the 185 days since its warranty start is
    // about 270 a day, so 100000 km take about 370 days, just over a year. With the fixture's
    // 10000 km all three would fall due much earlier. Warranty and period are written after the
    // orders, so the reminders have to be worked out again by the function call at the end.
    upload().execScript(QStringLiteral("INSERT INTO ARAC (SASE_NO, GARANTI_BAS) VALUES ('TSTBUS00000000001', '2025-06-10'), "
                                       "('TSTBUS00000000002', '2025-06-10'), ('TSTBUS00000000003', '2025-06-10') "
                                       "ON CONFLICT (SASE_NO) DO UPDATE SET GARANTI_BAS = EXCLUDED.GARANTI_BAS;"
                                       "UPDATE MODELKOD SET BAK_PER_KM = 100000 WHERE MODEL_KOD = 'TSTMK';"
                                       "SELECT FN_BAKIMTAKIP_YENILE(ARRAY['TSTBUS00000000001', 'TSTBUS00000000002', "
                                       "'TSTBUS00000000003']);"));
}

} // namespace

// Each slot stands by itself: Qt Test calls init() before every test function and again before
// every data row, so nothing may rely on what an earlier row or test wrote. The slots ending in
// _data fill the table for the slot of the same name.
class TstCallbacks : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { startDataModule(); }
    void cleanupTestCase() { DM1Destroy(); }
    // The login has to stay the same as the one in the work table clean-up of baseFixture(), and
    // the tests expect it in the USERID parameter and in the name stored with a result. Replacing
    // the neighbour services drops routines set by an earlier test. Those in drillDown() hold
    // references to its local list and must not be called once that test has ended.
    void init()
    {
        baseFixture();
        setUser(QStringLiteral("Y"), QStringLiteral("A"));
        CurrentUser.login = QStringLiteral("merkez.kullanici");
        Neighbours() = NeighbourServices();
    }

    // The reminder of a chassis from its work orders: last maintenance, km a day, expected
    // visit (months or km, the earlier) and km.
    void reminderFromOrders_data()
    {
        QTest::addColumn<QString>("orders");    // type;yyyy-MM-dd;km;cancelled, separated by '|'
        // A null period is not the same as 0 km: it stands for a model that is serviced by months
        // alone. The test turns the invalid QVariant into a typed database null.
        QTest::addColumn<QVariant>("perKm");   // model's km period (null: none)
        QTest::addColumn<QString>("warranty"); // warranty start or empty
        QTest::addColumn<QDate>("lastMaint");
        QTest::addColumn<double>("kmPerDay");  // -1: empty
        QTest::addColumn<QDate>("expected");
        QTest::addColumn<double>("expectedKm"); // -1: empty
        // 15000 km in 214 days (70.09 a day): 10000 km take 143 days, before the 12 months.
        QTest::newRow("km period first") << u"A;2025-06-01;5000;0|B;2026-01-01;20000;0"_qs << QVariant(10000.0) << QString()
                                         << QDate(2026, 1, 1) << 70.09 << QDate(2026, 5, 24) << 30000.0;
        // One visit: km since the warranty start (10000 in 365 days); 100000 km would take
        // longer than 12 months.
        QTest::newRow("single visit, months first") << u"B;2026-01-10;10000;0"_qs << QVariant(100000.0) << u"2025-01-10"_qs
                                                    << QDate(2026, 1, 10) << 27.4 << QDate(2027, 1, 10) << 110000.0;
        // The same vehicle as in the row before, so the rate is again 10000 km / 365 days = 27.4.
        // Without a km period there is nothing to add to the last reading, so the expected km
        // stays empty although the rate is known, and the date comes from the twelve months alone.
        QTest::newRow("model without km period") << u"E;2026-01-10;10000;0"_qs << QVariant() << u"2025-01-10"_qs
                                                 << QDate(2026, 1, 10) << 27.4 << QDate(2027, 1, 10) << -1.0;
        // The cancelled last maintenance does not count; the fault visit after it gives the km.
        QTest::newRow("cancelled and fault visits") << u"U;2025-03-01;1000;0|B;2025-09-01;9000;1|A;2025-10-01;12000;0"_qs
                                                    << QVariant(50000.0) << QString() << QDate(2025, 3, 1) << -1.0
                                                    << QDate(2026, 3, 1) << 51000.0;
        // A reading of 0 gives no rate, so the km period cannot yield a date and the twelve months
        // decide. The expected km is still worked out, as 0 + 10000.
        QTest::newRow("no km anywhere") << u"B;2026-02-01;0;0"_qs << QVariant(10000.0) << QString() << QDate(2026, 2, 1)
                                        << -1.0 << QDate(2027, 2, 1) << 10000.0;
    }
    // Writes the model's period and the warranty start first and the orders after them, so that
    // the reminder following each order already finds both. It then compares the current row with
    // the expected one and finally adds a newer maintenance to see the row move into history.
    void reminderFromOrders()
    {
        QFETCH(QString, orders);
        QFETCH(QVariant, perKm);
        QFETCH(QString, warranty);
        QFETCH(QDate, lastMaint);
        QFETCH(double, kmPerDay);
        QFETCH(QDate, expected);
        QFETCH(double, expectedKm);
        const QString chassis = QStringLiteral("TSTBCASE000000001");
        // The change stays in the shared model row after the test. The next init() sets it back to
        // 10000.
        upload().exec(QStringLiteral("UPDATE MODELKOD SET BAK_PER_KM = :K WHERE MODEL_KOD = 'TSTMK'"),
                      params({{"K", perKm.isValid() ? perKm : QVariant(QMetaType(QMetaType::Double))}}));
        upload().exec(QStringLiteral("INSERT INTO ARAC (SASE_NO, GARANTI_BAS) VALUES (:S, :G) ON CONFLICT (SASE_NO) DO UPDATE "
                                     "SET GARANTI_BAS = EXCLUDED.GARANTI_BAS"),
                      params({{"S", chassis},
                              {"G", warranty.isEmpty() ? QVariant(QMetaType(QMetaType::QDateTime))
                                                       : QVariant(QDateTime(QDate::fromString(warranty, Qt::ISODate), QTime()))}}));
        // Numbers the orders K1, K2 and so on. The closing step uses K9, so a data row should stay
        // below nine orders.
        int n = 0;
        // Each order arrives by itself, as uploads do; the reminder follows every one.
        for (const QString &o : orders.split(u'|')) {
            // The parts are type, entry day, km and the cancelled flag. Cancelled is true only for
            // exactly "1", and the order is left closed by default.
            const QStringList p = o.split(u';');
            order(kBus, QStringLiteral("K%1").arg(++n), chassis, p[0], QDate::fromString(p[1], Qt::ISODate), p[2].toDouble(),
                  p[3] == QLatin1String("1"));
        }
        const QVariantList r = reminder(chassis);
        QVERIFY(!r.isEmpty());
        QCOMPARE(r.value(0).toString(), kBus);
        QCOMPARE(r.value(1).toDateTime().date(), lastMaint);
        // QCOMPARE on doubles allows only a tiny relative difference, so the server must deliver
        // the rate rounded to two decimals: 15000 / 214 is 70.0934..., and the expected value is
        // 70.09.
        if (kmPerDay < 0) QVERIFY(r.value(2).isNull());
        else QCOMPARE(r.value(2).toDouble(), kmPerDay);
        QCOMPARE(r.value(3).toDateTime().date(), expected);
        // Where both are known, the expected km is the reading of the last maintenance plus the
        // period and not a projection from the rate: 20000 + 10000 = 30000 in the first row, 1000
        // + 50000 = 51000 in the one with the cancelled visit.
        if (expectedKm < 0) QVERIFY(r.value(4).isNull());
        else QCOMPARE(r.value(4).toDouble(), expectedKm);
        // Only the last maintenance is current; a newer visit makes a new current row and keeps
        // the older one (with its calls) as history.
        setStatus(kBus, chassis, lastMaint, 5, {});
        // 1 June 2026 is later than the last maintenance of every data row, which is what makes
        // this order the new current one. A row with a later maintenance would need a later day
        // here.
        order(kBus, u"K9"_qs, chassis, u"B"_qs, QDate(2026, 6, 1), 90000);
        QCOMPARE(reminder(chassis).value(1).toDateTime().date(), QDate(2026, 6, 1));
        // The status 5 saved above identifies the old row: it must still carry its result after
        // losing the current flag, and there must be exactly one such row.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BAKIMTAKIP WHERE SASE_NO = :S AND GUNCEL = 0 AND STATU = 5"),
                       params({{"S", chassis}})),
                 1);
    }

    // A saved result writes the row and one history row together; incomplete results are
    // refused in the list's order and write nothing.
    void resultProcedure_data()
    {
        // An empty error text means that the result must be accepted. The refusals each leave out
        // the one thing their status requires: an appointment date for 1, a call-again date for 2,
        // a reason for 4, a dealer for 6. Status 9 stands for a code the procedure does not know,
        // and its message repeats the number.
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("withDate");
        QTest::addColumn<int>("reason");
        QTest::addColumn<QString>("forward");
        QTest::addColumn<QString>("error");
        QTest::newRow("appointment") << 1 << true << 0 << QString() << QString();
        QTest::newRow("appointment without date") << 1 << false << 0 << QString() << u"Randevu tarihi giriniz!"_qs;
        QTest::newRow("call again without date") << 2 << false << 0 << QString() << u"Aranacak tarihi giriniz!"_qs;
        QTest::newRow("does not want, no reason") << 4 << false << 0 << QString() << u"Nedeni giriniz!"_qs;
        QTest::newRow("forwarded without dealer") << 6 << false << 0 << QString() << u"Bayi giriniz!"_qs;
        QTest::newRow("forwarded") << 6 << false << 0 << kBus2 << QString();
        QTest::newRow("unknown status") << 9 << false << 0 << QString() << u"Geçersiz arama sonucu: 9"_qs;
    }
    void resultProcedure()
    {
        QFETCH(int, status);
        QFETCH(bool, withDate);
        QFETCH(int, reason);
        QFETCH(QString, forward);
        QFETCH(QString, error);
        dueVehicles();
        const QString chassis = QStringLiteral("TSTBUS00000000001");
        const QDateTime day(QDate(2026, 12, 20), QTime(0, 0));
        QString got;
        try {
            // The call-again date is always left out, so status 2 can only be tested as a refusal
            // here. dependentCodes() covers the accepted case.
            setStatus(kBus, chassis, QDate(2025, 12, 10), status, withDate ? QVariant(day) : QVariant(), {}, reason, forward);
        } catch (const DbError &e) {
            got = e.message();
        }
        // Two conditions are needed because every string contains the empty one. The second makes
        // an accepted row fail on an unexpected error; the first makes a refused row fail on a
        // wrong or missing message.
        QVERIFY2(got.contains(error) && (error.isEmpty() == got.isEmpty()), qPrintable(got));
        const PgResult r = upload().exec(QStringLiteral("SELECT STATU, RAND_TRH, DIGER_SERVIS_KOD, STATU_KISI FROM BAKIMTAKIP "
                                                        "WHERE SASE_NO = :S AND GUNCEL = 1"),
                                         params({{"S", chassis}}));
        const int history = count(QStringLiteral("SELECT COUNT(*) FROM BAKIMTAKIPHIST WHERE SASE_NO = :S"), params({{"S", chassis}}));
        // A refused result must leave the row at status 0 and the history empty, which shows that
        // the check comes before both writes or that they are undone together.
        if (!error.isEmpty()) {
            QCOMPARE(r.value(0, 0).toInt(), 0);
            QCOMPARE(history, 0);
            return;
        }
        QCOMPARE(r.value(0, 0).toInt(), status);
        // For a status other than 1 the column is null, which toDateTime() turns into an invalid
        // QDateTime, equal to a default one.
        QCOMPARE(r.value(0, 1).toDateTime(), status == 1 ? day : QDateTime());
        QCOMPARE(r.value(0, 2).toString(), forward);
        QCOMPARE(r.value(0, 3).toString(), QStringLiteral("NORVA/tst"));
        QCOMPARE(history, 1);
    }

    // The reason stays only with status 4, the sub-reason only with reason 7.
    void dependentCodes()
    {
        dueVehicles();
        // The two calls differ in what should survive. Status 4 keeps reason 7. Status 5 is sent
        // reason 7 and sub-reason 3 and must store 0 for both, since without the reason the
        // sub-reason has nothing to depend on.
        setStatus(kBus, u"TSTBUS00000000001"_qs, QDate(2025, 12, 10), 4, {}, {}, 7, {}, 0);
        setStatus(kBus, u"TSTBUS00000000002"_qs, QDate(2025, 12, 12), 5, {}, {}, 7, {}, 3);
        const PgResult r = upload().exec(QStringLiteral("SELECT STATU, STATU_2, STATU_3 FROM BAKIMTAKIP WHERE SASE_NO LIKE 'TSTBUS%' "
                                                        "AND GUNCEL = 1 ORDER BY SASE_NO"));
        QCOMPARE(r.rowValues(0), (QVariantList{4, 7, 0}));
        QCOMPARE(r.rowValues(1), (QVariantList{5, 0, 0}));
        // Newest history first.
        setStatus(kBus, u"TSTBUS00000000001"_qs, QDate(2025, 12, 10), 2, {}, QDateTime(QDate(2026, 12, 30), QTime()));
        // The query adds no ORDER BY, so the order checked is the procedure's own. The vehicle has
        // had two results, first 4 and then 2, so there are two rows and the first must show 2.
        const PgResult h = upload().exec(QStringLiteral("SELECT STATU FROM SP_GET_BAKIMTAKIP_NOTE(:B, 'TSTBUS00000000001', "
                                                        "'2025-12-10', 1)"),
                                         params({{"B", kBus}}));
        QCOMPARE(h.rowCount(), 2);
        QCOMPARE(h.value(0, 0).toInt(), 2);
    }

    // Won vehicles, their invoices and two users' work tables.
    void performanceAndWorkTable()
    {
        dueVehicles();
        // Vehicles 1 and 3 get an appointment, vehicle 2 only a later call. All three count as
        // called, but only the first and the third have an order after the call.
        setStatus(kBus, u"TSTBUS00000000001"_qs, QDate(2025, 12, 10), 1, QDateTime(QDate(2026, 12, 20), QTime()));
        setStatus(kBus, u"TSTBUS00000000002"_qs, QDate(2025, 12, 12), 2, {}, QDateTime(QDate(2026, 12, 20), QTime()));
        setStatus(kBus2, u"TSTBUS00000000003"_qs, QDate(2025, 12, 14), 1, QDateTime(QDate(2026, 12, 20), QTime()));
        // Calls are made "now": vehicles 1 and 3 come back after the call, 2 never.
        const QDate soon = QDate::currentDate().addDays(1);
        order(kBus, u"W1"_qs, u"TSTBUS00000000001"_qs, u"A"_qs, soon, 55000);
        order(kBus2, u"W3"_qs, u"TSTBUS00000000003"_qs, u"K"_qs, soon, 70000);
        // The lines go before their invoice heads, and both are cleared because baseFixture()
        // leaves them alone. Order W1 gets a labour line of 1000 less 100 discount, hence 900, and
        // a parts line of 500. The quantity 2 does not double it: the amount is that of the whole
        // line, and the total is 1400. W3 gets no invoice.
        upload().execScript(QStringLiteral(
            "DELETE FROM SERFATDT WHERE BAYI_KOD LIKE 'TST%'; DELETE FROM SERFAT WHERE BAYI_KOD LIKE 'TST%';"
            "INSERT INTO SERFAT (BAYI_KOD, SATIS_NO, FYILI, TARIH) VALUES ('TST0000002', 'F1', 2026, now());"
            "INSERT INTO SERFATDT (BAYI_KOD, SATIS_NO, FYILI, PARCA_ISCILIK, PI_KOD, IENO, MIKTAR, GER_TUT, ISK_TUT) VALUES "
            "('TST0000002', 'F1', 2026, 'I', 'L1', 'W1', 1, 1000, 100), ('TST0000002', 'F1', 2026, 'P', 'P1', 'W1', 2, 500, 0);"));
        // each user on a workstation of his own: the work table rows are the session's
        std::map<QString, std::unique_ptr<PgConnection>> workstation;
        // Opens a connection at the user's first request and keeps it in the map, so the third
        // call below runs in the same session as the first and really tests the replacing of a
        // user's own rows. The region filter keeps other dealers' figures out, and NULLS LAST puts
        // each region's total, which has no dealer, after its dealers.
        const auto run = [&workstation](const QString &user, const QVariant &dealer) {
            std::unique_ptr<PgConnection> &c = workstation[user];
            if (!c) {
                c = std::make_unique<PgConnection>();
                c->open(TestDatabase::instance().appSettings(TestDatabase::instance().firmSchema()));
                BindTestSession(*c, user);
            }
            return c->exec(QStringLiteral("SELECT BAKIM_SERVIS_KOD, BOLGE, ARAMA_ADET, ARANAN, ARANMA_YUZDE, GIRIS_ADET, "
                                                "ARAC_ADET, TUTAR_ISC, TUTAR_YP, TUTAR FROM SP_GET_BAKIPTAKIPPERFORMANS(NULL, NULL, "
                                                ":D, :U) WHERE BOLGE LIKE 'TSTBOLGE%' ORDER BY BOLGE, BAKIM_SERVIS_KOD NULLS LAST"),
                                 params({{"D", dealer}, {"U", user}}));
        };
        const PgResult all = run(u"tst.a"_qs, QVariant(QMetaType(QMetaType::QString)));
        QCOMPARE(all.rowCount(), 4);   // two dealers, two regions
        // In column order: 2 to call, 2 called, 100 percent, 1 entry, 1 vehicle, then labour 900,
        // parts 500 and the total 1400. The region's row repeats the figures, since kBus is the
        // only dealer in it with reminders.
        QCOMPARE(all.rowValues(0), (QVariantList{kBus, u"TSTBOLGE1"_qs, 2, 2, 100, 1, 1, 900.0, 500.0, 1400.0}));
        QCOMPARE(all.rowValues(1).mid(1, 7), (QVariantList{u"TSTBOLGE1"_qs, 2, 2, 100, 1, 1, 900.0}));
        QVERIFY(all.value(1, 0).toString().isEmpty());
        // One entry but 0 vehicles: W3 came in after the call and has no invoice, so it counts in
        // GIRIS_ADET and not in ARAC_ADET.
        QCOMPARE(all.rowValues(2).mid(0, 7), (QVariantList{kBus2, u"TSTBOLGE2"_qs, 1, 1, 100, 1, 0}));
        // A second user asks for one dealer: the first user's rows stay as they were.
        run(u"tst.b"_qs, kBus2);
        // Folds a user's work rows into one string of dealer/order/invoice, sorted by order
        // number, with "-" where no invoice was found. A user without rows gives an empty string,
        // because string_agg yields null there.
        const auto rows = [](const QString &user) {
            return upload()
                .exec(QStringLiteral("SELECT string_agg(BAKIM_SERVIS_KOD || '/' || IS_EMRI_NO || '/' || COALESCE(SATIS_NO, '-'), ',' "
                                     "ORDER BY IS_EMRI_NO) FROM ZTMP_BAKIMTAKIP WHERE USERID = :U AND BAKIM_SERVIS_KOD LIKE 'TST%'"),
                      params({{"U", user}}))
                .value(0, 0)
                .toString();
        };
        QCOMPARE(rows(u"tst.a"_qs), QStringLiteral("TST0000002/W1/F1,TST0000003/W3/-"));
        QCOMPARE(rows(u"tst.b"_qs), QStringLiteral("TST0000003/W3/-"));
        // Asking again replaces the user's own rows.
        run(u"tst.a"_qs, kBus);
        QCOMPARE(rows(u"tst.a"_qs), QStringLiteral("TST0000002/W1/F1"));
        QCOMPARE(rows(u"tst.b"_qs), QStringLiteral("TST0000003/W3/-"));
    }

    // The 72-hour procedures: closed orders of the period with their survey; score bands.
    void surveyProcedures()
    {
        // The list goes by the delivery day that order() sets one day after the entry: S1 falls on
        // the 2nd, S2 on the 3rd and S3 on the 4th, which is outside a period ending on the 3rd.
        order(kBus, u"S1"_qs, u"TSTBUS00000000011"_qs, u"A"_qs, QDate(2026, 12, 1), 1000);
        order(kBus, u"S2"_qs, u"TSTBUS00000000012"_qs, u"A"_qs, QDate(2026, 12, 2), 1000);
        order(kBus, u"S3"_qs, u"TSTBUS00000000013"_qs, u"A"_qs, QDate(2026, 12, 3), 1000);
        order(kBus, u"S4"_qs, u"TSTBUS00000000014"_qs, u"A"_qs, QDate(2026, 12, 3), 1000, false, false);   // open
        // One score for each band: 10 counts as positive, 7 as passive and 3 as negative. S4 was
        // called but not reached, so it has no answers, and the third answer of the others is
        // shown as "Evet" for 1 and "Hayır" for 0.
        upload().execScript(QStringLiteral(
            "INSERT INTO SERVISANKET (ANKET_ID, SERVIS_KOD, IS_EMRI_NO, ARAMA_TARIH, ULASIM_DURUMU, ANKET_DURUMU, CEVAP_1, CEVAP_3) VALUES "
            "(990001, 'TST0000002', 'S1', '2026-12-04 10:00', 'E', 'E', 10, 1),"
            "(990002, 'TST0000002', 'S2', '2026-12-05 10:00', 'E', 'E', 7, 0),"
            "(990003, 'TST0000002', 'S3', '2026-12-06 10:00', 'E', 'E', 3, 1),"
            "(990004, 'TST0000002', 'S4', '2026-12-06 11:00', 'H', 'H', NULL, NULL);"));
        const PgResult all = upload().exec(QStringLiteral("SELECT IS_EMRI_NO, TOPLAM_OLUMLU, TOPLAM_PASIF, TOPLAM_OLUMSUZ, CEVAP_3 "
                                                          "FROM SP_GET_SERVISTAKIPDETAYLIST(:D, '2026-12-01', '2026-12-03', 0) "
                                                          "ORDER BY IS_EMRI_NO"),
                                           params({{"D", kBus}}));
        QCOMPARE(all.rowCount(), 2);   // S3 closed on the 4th, S4 open
        QCOMPARE(all.rowValues(0), (QVariantList{u"S1"_qs, 1, 0, 0, u"Evet"_qs}));
        QCOMPARE(all.rowValues(1), (QVariantList{u"S2"_qs, 0, 1, 0, u"Hayır"_qs}));
        // This procedure goes by the day of the call, so the open order S4 counts here although
        // the list leaves it out. Of 3 calls 2 were reached, 67 percent after rounding. The score
        // is (0 positive - 1 negative) / 2 reached = -50, and one "yes" among two answers is 50
        // percent. The end carries 23:59:59 because the calls of the 6th were made at 10:00 and
        // 11:00.
        const PgResult p = upload().exec(QStringLiteral("SELECT ARAMA_ADET, ARANAN, ARANMAYAN, ARANMA_YUZDE, OLUMLU, PASIF, OLUMSUZ, "
                                                        "NPS_PUAN, EVET_YUZDE, T_ARAMA_ADET FROM SP_GET_SERVISTAKIPPERFORMANS("
                                                        "'2026-12-05', '2026-12-06 23:59:59', :D, 'x')"),
                                         params({{"D", kBus}}));
        // In the period: S2, S3 and S4; since the beginning also S1.
        QCOMPARE(p.rowValues(0), (QVariantList{3, 2, 1, 67, 0, 1, 1, -50, 50, 4}));
    }

    // Opening the reminder list asks for 1 January 2020 to a week after today for all
    // dealers; a result "Randevu Verildi" is seen after the reload.
    void reminderListResult()
    {
        dueVehicles();
        // Must stand before the list is opened, since the period is worked out from the clock at
        // that moment: 15 December plus 7 days gives the 22nd.
        ClockScope clock(QDate(2026, 12, 15));
        ScriptedUiScope ui;
        withList<TFormBakimTakipList>(ui.ui(), u"FormBakimTakipList"_qs, [&](TFormBakimTakipList *f) {
            QCOMPARE(f->periodStart(), QDate(2020, 1, 1));
            QCOMPARE(f->periodEnd(), QDate(2026, 12, 22));
            QCOMPARE(f->QListe->param(QStringLiteral("BAYI_KOD")).toString(), QStringLiteral("NORVA"));
            QCOMPARE(f->QListe->param(QStringLiteral("STATU")).toInt(), 0);
            // The result panel works on the current row. The second vehicle is chosen so that the
            // check after the reload shows that the list came back to it and did not simply start
            // at the top.
            QVERIFY(f->QListe->locate(QStringLiteral("SASE_NO"), QStringLiteral("TSTBUS00000000002")));
            SaveScreenshot(f, QStringLiteral("callback_reminder_list.png"));
            f->btnSonucGir->click();
            QVERIFY(f->panelShown());
            // While the panel is open the grid is locked, so the current row cannot change under a
            // result that is being entered.
            QVERIFY(!f->gridList->isEnabled());
            f->cbDurum->setCurrentIndex(f->cbDurum->findData(1));
            // Called directly after the index is set in code. It fits the panel to the chosen
            // status: with 1 the appointment date is offered and the reason is not.
            f->durumChanged();
            QVERIFY(f->deRandevu->isVisible() && !f->cbNeden->isVisible());
            f->deRandevu->setDate(QDate(2026, 12, 18));
            f->memoNotlar->setPlainText(QStringLiteral("Cuma 10:00"));
            SaveScreenshot(f, QStringLiteral("callback_result_panel.png"));
            // A successful save closes the panel, unlocks the grid, reloads the list and finds the
            // same vehicle again. The checks that follow read the reloaded row and not the fields
            // of the panel.
            f->btnKaydet->click();
            QVERIFY(!f->panelShown());
            QVERIFY(f->gridList->isEnabled());
            QCOMPARE(f->QListe->value(QStringLiteral("SASE_NO")).toString(), QStringLiteral("TSTBUS00000000002"));
            QCOMPARE(f->QListe->field(QStringLiteral("STATU")).displayText(), QStringLiteral("Randevu Verildi"));
            QCOMPARE(f->QListe->value(QStringLiteral("RAND_TRH")).toDateTime().date(), QDate(2026, 12, 18));
            QCOMPARE(f->QListe->value(QStringLiteral("STATU_KISI")).toString(), QStringLiteral("NORVA/merkez.kullanici"));
            // The panel opens again with the stored result and its history.
            f->btnSonucGir->click();
            QCOMPARE(f->cbDurum->currentData().toInt(), 1);
            QCOMPARE(f->deRandevu->date(), QDate(2026, 12, 18));
            QCOMPARE(f->QNote->recordCount(), 1);
            f->btnVazgec->click();
            QVERIFY(!f->panelShown());
        });
        // None of these steps may bring up a message, including the save itself.
        QVERIFY(ui->messages.isEmpty());
    }

    // "Kaydet" checks in order and keeps the panel; "Özel Servise Gidiyor" without a
    // sub-reason saves sub-reason 0.
    void resultPanelChecks_data()
    {
        // A reason of 0 means that the reason box is not touched. An empty message marks the row
        // that must be saved; in the others the panel has to stay open with exactly the text
        // given.
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("reason");
        QTest::addColumn<QString>("message");
        QTest::newRow("appointment") << 1 << 0 << u"Randevu tarihi giriniz!"_qs;
        QTest::newRow("call again") << 2 << 0 << u"Aranacak tarihi giriniz!"_qs;
        QTest::newRow("reason") << 4 << 0 << u"Nedeni giriniz!"_qs;
        QTest::newRow("dealer") << 6 << 0 << u"Bayi giriniz!"_qs;
        QTest::newRow("private service") << 4 << 7 << QString();
    }
    void resultPanelChecks()
    {
        QFETCH(int, status);
        QFETCH(int, reason);
        QFETCH(QString, message);
        dueVehicles();
        ClockScope clock(QDate(2026, 12, 15));
        ScriptedUiScope ui;
        withList<TFormBakimTakipList>(ui.ui(), u"FormBakimTakipList"_qs, [&](TFormBakimTakipList *f) {
            QVERIFY(f->QListe->locate(QStringLiteral("SASE_NO"), QStringLiteral("TSTBUS00000000001")));
            f->btnSonucGir->click();
            f->cbDurum->setCurrentIndex(f->cbDurum->findData(status));
            f->durumChanged();
            // Choosing reason 7 brings up the sub-reason box. The test only checks that it is
            // visible and leaves it unselected, which is the case that must be stored as 0.
            if (reason) {
                f->cbNeden->setCurrentIndex(f->cbNeden->findData(reason));
                f->nedenChanged();
                QVERIFY(f->cbAltNeden->isVisible());
            }
            f->btnKaydet->click();
            // The panel stays open exactly when a message is expected, so what the user has
            // entered is not lost after a refusal.
            QCOMPARE(f->panelShown(), !message.isEmpty());
        });
        if (message.isEmpty()) {
            QVERIFY(ui->messages.isEmpty());
            const PgResult r = upload().exec(QStringLiteral("SELECT STATU, STATU_2, STATU_3 FROM BAKIMTAKIP "
                                                            "WHERE SASE_NO = 'TSTBUS00000000001' AND GUNCEL = 1"));
            QCOMPARE(r.rowValues(0), (QVariantList{4, 7, 0}));
        } else {
            // Comparing the whole list allows one message only, so the check has to stop at the
            // first missing entry. The empty history shows that nothing was saved.
            QCOMPARE(ui->texts(), QStringList{message});
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BAKIMTAKIPHIST WHERE SASE_NO = 'TSTBUS00000000001'")), 0);
        }
    }

    // Day moves keep the status box; the status box reruns; the dealer selector offers bus
    // dealers only; "Filtrele" takes the chosen dealer.
    void listParameters()
    {
        dueVehicles();
        // Only the first vehicle gets a result, so it is the only test vehicle left once the
        // status box is ticked.
        setStatus(kBus, u"TSTBUS00000000001"_qs, QDate(2025, 12, 10), 3, {});
        ClockScope clock(QDate(2026, 12, 15));
        ScriptedUiScope ui;
        withList<TFormBakimTakipList>(ui.ui(), u"FormBakimTakipList"_qs, [&](TFormBakimTakipList *f) {
            // Ticking the box is enough to run the query again; the parameters and rows are read
            // without pressing "Filtrele".
            f->cbStatu->setChecked(true);
            QCOMPARE(f->QListe->param(QStringLiteral("STATU")).toInt(), 1);
            QCOMPARE(f->QListe->param(QStringLiteral("STATU_4")).toInt(), 0);
            QStringList tst;
            // The list covers all dealers at this point and the database may hold other vehicles,
            // so only the test chassis are compared.
            for (const QString &s : column(f->QListe, "SASE_NO"))
                if (s.startsWith(QLatin1String("TSTBUS"))) tst << s;
            QCOMPARE(tst, QStringList{u"TSTBUS00000000001"_qs});
            // A day move shifts both ends of the period: the start from 1 to 2 January 2020 and
            // the end from the 22nd to the 23rd. Two steps back then give the 21st, one day before
            // the opening value, so the moves add up and do not start again from today.
            f->btnSonrakiGun->click();
            QCOMPARE(f->QListe->param(QStringLiteral("STATU")).toInt(), 1);
            QCOMPARE(f->periodEnd(), QDate(2026, 12, 23));
            QCOMPARE(f->deBas->date(), QDate(2020, 1, 2));
            f->btnOncekiGun->click();
            f->btnOncekiGun->click();
            QCOMPARE(f->QListe->param(QStringLiteral("BIT")).toDateTime().date(), QDate(2026, 12, 21));
            // Dealers: bus ones only.
            QStringList codes;
            // Counts from 1 because the first entry is not one of the dealers being checked.
            for (int i = 1; i < f->cbBayi->count(); ++i) codes << f->cbBayi->itemData(i).toString();
            QVERIFY(codes.contains(kBus) && codes.contains(kBus2));
            QVERIFY(!codes.contains(kAuto));
            // The box has to be cleared first: the vehicle of kBus2 has no result yet and would be
            // filtered out. The period now ends on the 21st and still holds its expected visit on
            // the 14th, so the whole list can be compared with that single chassis.
            f->cbStatu->setChecked(false);
            f->cbBayi->setCurrentIndex(f->cbBayi->findData(kBus2));
            f->btnFiltrele->click();
            QCOMPARE(f->QListe->param(QStringLiteral("BAYI_KOD")).toString(), kBus2);
            QCOMPARE(column(f->QListe, "SASE_NO"), QStringList{u"TSTBUS00000000003"_qs});
        });
    }

    // Mode 1 opens the list only when it has rows; other modes show nothing.
    void modes()
    {
        // The vehicles are needed for the second half: with rows present, a list that stays closed
        // does so because of its mode and not because it is empty.
        dueVehicles();
        {
            // The block ends this clock and this scripted interface before the next pair is made.
            // No dialog handler is registered inside it, so a list that opened would be counted by
            // unexpected().
            ClockScope clock(QDate(2019, 6, 1));   // period 2020-01-01 .. 2019-06-08: empty
            ScriptedUiScope ui;
            ShowMaintenanceReminderList(QStringLiteral("B"), 1);
            ShowServiceCallBackList(QStringLiteral("S"), 1);
            QCOMPARE(ui->unexpected(), 0);
        }
        ClockScope clock(QDate(2026, 12, 15));
        ScriptedUiScope ui;
        // Runs before the handler is registered, so that a window opened by mode 2 would count as
        // unexpected. The handler is added only for the last call, where mode 1 finds rows and has
        // to open the list.
        ShowMaintenanceReminderList(QStringLiteral("B"), 2);
        QCOMPARE(ui->unexpected(), 0);
        bool shown = false;
        ui->onDialog(QStringLiteral("FormBakimTakipList"), [&](QDialog *) {
            shown = true;
            return int(QDialog::Rejected);
        });
        ShowMaintenanceReminderList(QStringLiteral("B"), 1);
        QVERIFY(shown);
    }

    // The 72-hour list: "Anket Yapılanlar" keeps completed surveys; export read back.
    void surveyListAndExport()
    {
        // The km differ between the orders, so the 1234 in the exported line shows which one was
        // written.
        order(kBus, u"S1"_qs, u"TSTBUS00000000011"_qs, u"A"_qs, QDate(2026, 12, 1), 1234);
        order(kBus, u"S2"_qs, u"TSTBUS00000000012"_qs, u"A"_qs, QDate(2026, 12, 2), 1000);
        upload().execScript(QStringLiteral(
            "INSERT INTO SERVISANKET (ANKET_ID, SERVIS_KOD, IS_EMRI_NO, ARAMA_TARIH, ULASIM_DURUMU, ANKET_DURUMU, CEVAP_1) VALUES "
            "(990011, 'TST0000002', 'S1', '2026-12-04 10:00', 'E', 'E', 9), (990012, 'TST0000002', 'S2', NULL, 'H', 'H', NULL);"));
        ClockScope clock(QDate(2026, 12, 15));
        ScriptedUiScope ui;
        QTemporaryDir tmp;
        const QString file = tmp.filePath(QStringLiteral("takip.xlsx"));
        // The answer to the file question must be ready before the export button is pressed. The
        // temporary folder is removed at the end of the test, so the file has to be read within
        // it.
        ui->fileName(file);
        withList<TFormServisTakipList>(ui.ui(), u"FormServisTakipList"_qs, [&](TFormServisTakipList *f) {
            // This list has no result panel; call results are entered in the reminder list only.
            QVERIFY(!f->findChild<QGroupBox *>(QStringLiteral("pnlSonuc")));
            f->cbBayi->setCurrentIndex(f->cbBayi->findData(kBus));
            f->btnFiltrele->click();
            QCOMPARE(column(f->QListe, "IS_EMRI_NO"), (QStringList{u"S1"_qs, u"S2"_qs}));
            SaveScreenshot(f, QStringLiteral("callback_72h_list.png"));
            // S1 has a completed survey and S2 has none, so one row is left. The box stays ticked
            // for the export, which therefore makes S1 the first line under the headings.
            f->cbStatu->setChecked(true);
            QCOMPARE(column(f->QListe, "IS_EMRI_NO"), QStringList{u"S1"_qs});
            f->btnExcel->click();
        });
        // The workbook comes back as text, one line per row with the cells parted by "|". The
        // expected line shows the dealer's short name (SER_ADI2), the model's name instead of its
        // code, and the plate made by order().
        const QStringList lines = XlsxCells(file).trimmed().split(u'\n');
        QVERIFY2(lines.size() >= 2, qPrintable(lines.join(u'\n')));
        QVERIFY2(lines.value(0).startsWith(u"Servis Adı|Ana Model|Plaka|İş Emri No|Km|"_qs), qPrintable(lines.join(u'\n')));
        QVERIFY2(lines.value(1).startsWith(u"TEST OTOBÜS|Test Otobüs|16 TB 011|S1|1234|"_qs), qPrintable(lines.value(1)));
    }

    // Report criteria: an end day passes its 23:59:59, missing days pass null.
    void reportCriteria_data()
    {
        // An invalid QDate stands for a day that is not given. The last two columns are what the
        // query must receive, where an invalid QDateTime stands for null.
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<QDateTime>("trhBas");
        QTest::addColumn<QDateTime>("trhBit");
        QTest::newRow("31 January") << QDate(2026, 1, 1) << QDate(2026, 1, 31) << QDateTime(QDate(2026, 1, 1), QTime(0, 0))
                                    << QDateTime(QDate(2026, 1, 31), QTime(23, 59, 59));
        QTest::newRow("no dates") << QDate() << QDate() << QDateTime() << QDateTime();
        QTest::newRow("end only") << QDate() << QDate(2026, 2, 28) << QDateTime() << QDateTime(QDate(2026, 2, 28), QTime(23, 59, 59));
    }
    void reportCriteria()
    {
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QFETCH(QDateTime, trhBas);
        QFETCH(QDateTime, trhBit);
        ScriptedUiScope ui;
        // Both reports are opened side by side and fetched by name among the top-level windows, so
        // the same criteria can be checked on each.
        ShowCallBackSummaryReport(0);
        ShowMaintenanceReminderReport(0);
        auto *a = topLevel<TFormServisTakipReport>(QStringLiteral("FormServisTakipReport"));
        auto *b = topLevel<TFormBakimTakipReport>(QStringLiteral("FormBakimTakipReport"));
        QVERIFY(a && b);
        for (TakipReportCriteria *c : {&a->criteria, &b->criteria}) {
            // A QDateEdit cannot be empty, so its minimum date stands for "no day given". The
            // criteria have to turn that value into a null parameter and must not pass it on as a
            // real day.
            c->deBas->setDate(start.isValid() ? start : c->deBas->minimumDate());
            c->deBit->setDate(end.isValid() ? end : c->deBit->minimumDate());
        }
        a->btnList->click();
        b->btnList->click();
        for (Dataset *q : {a->Query1, b->Query1}) {
            QVERIFY(q->isActive());
            QCOMPARE(q->param(QStringLiteral("TRH_BAS")).toDateTime(), trhBas);
            QCOMPARE(q->param(QStringLiteral("TRH_BIT")).toDateTime(), trhBit);
            // With no dealer chosen the parameter is null, which the performance procedure takes
            // as all dealers. The user name is passed because the procedure keeps its work rows
            // per user.
            QVERIFY(q->param(QStringLiteral("BAYI_KOD")).isNull());
            QCOMPARE(q->param(QStringLiteral("USERID")).toString(), QStringLiteral("merkez.kullanici"));
        }
        // One window per report: a second call brings the same one.
        ShowMaintenanceReminderReport(0);
        // Compares the pointers, so a second window with the same name and content would not do.
        QCOMPARE(topLevel<TFormBakimTakipReport>(QStringLiteral("FormBakimTakipReport")), b);
        QVERIFY(ui->messages.isEmpty());
    }

    // Drill-down records of the vehicle-count columns; other cells do nothing.
    void drillDown_data()
    {
        QTest::addColumn<bool>("regionRow");
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("withStart");
        QTest::addColumn<bool>("withEnd");
        QTest::addColumn<QString>("report");   // "invoices", "orders" or empty
        QTest::addColumn<QString>("key");
        QTest::addColumn<QDateTime>("trh1");
        QTest::addColumn<QDateTime>("trh2");
        QTest::addColumn<QString>("strP");
        QTest::addColumn<QString>("strQ");
        // The columns starting with T_ count since the beginning, and their records start on 1
        // January 2013 whatever the start day of the criteria.
        const QDateTime start(QDate(2026, 11, 1), QTime(0, 0)), since(QDate(2013, 1, 1), QTime(0, 0));
        // The records reach 30 days beyond the end of the criteria: 31 December 2026 becomes 30
        // January 2027, up to the last second of that day.
        const QDateTime plus30(QDate(2027, 1, 30), QTime(23, 59, 59));
        QTest::newRow("won, region") << true << "ARAC_ADET" << true << true << "invoices" << "TSTBOLGE1" << start << plus30
                                     << QString() << QString();
        QTest::newRow("won since start, dealer") << false << "T_ARAC_ADET" << true << true << "invoices" << kBus << since << plus30
                                                 << QString() << QString();
        QTest::newRow("entries, dealer") << false << "GIRIS_ADET" << true << true << "orders" << kBus << start << plus30
                                         << "01.11.2026" << "30.01.2027";
        // Here the start text is written as 20130101, unlike the day.month.year form of the chosen
        // dates. The two forms belong to the two kinds of column and must not be evened out in the
        // expectations.
        QTest::newRow("entries since start, region") << true << "T_GIRIS_ADET" << true << true << "orders" << "TSTBOLGE1" << since
                                                     << plus30 << "20130101" << "30.01.2027";
        QTest::newRow("entries without dates") << false << "GIRIS_ADET" << false << false << "orders" << kBus << QDateTime()
                                               << QDateTime() << QString() << QString();
        // A percentage has no records behind it. The empty report name tells the test to expect no
        // call at all and to stop there.
        QTest::newRow("percentage cell") << false << "ARANMA_YUZDE" << true << true << "" << "" << QDateTime() << QDateTime()
                                         << QString() << QString();
    }
    void drillDown()
    {
        QFETCH(bool, regionRow);
        QFETCH(QString, field);
        QFETCH(bool, withStart);
        QFETCH(bool, withEnd);
        QFETCH(QString, report);
        QFETCH(QString, key);
        QFETCH(QDateTime, trh1);
        QFETCH(QDateTime, trh2);
        QFETCH(QString, strP);
        QFETCH(QString, strQ);
        dueVehicles();
        QList<QPair<QString, TSorgu>> calls;
        // The neighbouring reports are replaced by routines that only write down what they were
        // given, so the test sees the name and the record of each call without opening a window.
        // They hold a reference to the local list, and the next init() removes them.
        Neighbours().showServiceInvoiceStatistics = [&](const TSorgu &s) { calls.append({u"invoices"_qs, s}); };
        Neighbours().showWorkOrderListReport = [&](const TSorgu &s) { calls.append({u"orders"_qs, s}); };
        ScriptedUiScope ui;
        ShowMaintenanceReminderReport(0);
        auto *b = topLevel<TFormBakimTakipReport>(QStringLiteral("FormBakimTakipReport"));
        QVERIFY(b);
        b->criteria.deBas->setDate(withStart ? QDate(2026, 11, 1) : b->criteria.deBas->minimumDate());
        b->criteria.deBit->setDate(withEnd ? QDate(2026, 12, 31) : b->criteria.deBit->minimumDate());
        b->btnList->click();
        int row = -1;
        // Takes the first matching row. A region's total is known by its empty dealer, so the
        // dealer must be tested as well as the region; otherwise the row of kBus, which carries
        // the same region, could be taken for the total.
        for (int r = 0; r < b->Query1->recordCount() && row < 0; ++r) {
            const QString dealer = b->Query1->rowValue(r, QStringLiteral("BAKIM_SERVIS_KOD")).toString();
            const QString region = b->Query1->rowValue(r, QStringLiteral("BOLGE")).toString();
            if (regionRow ? (dealer.isEmpty() && region == QLatin1String("TSTBOLGE1")) : dealer == kBus) row = r;
        }
        QVERIFY(row >= 0);
        // True for a single data row, so the picture is taken once and not overwritten by the
        // other rows.
        if (!regionRow && field == QLatin1String("GIRIS_ADET") && withStart) SaveScreenshot(b, QStringLiteral("callback_report.png"));
        const bool opened = b->drillDown(row, field);
        QCOMPARE(opened, !report.isEmpty());
        QCOMPARE(calls.size(), report.isEmpty() ? 0 : 1);
        if (report.isEmpty()) return;
        const TSorgu &s = calls.first().second;
        QCOMPARE(calls.first().first, report);
        QCOMPARE(s.GeriDon, QStringLiteral("T"));
        QCOMPARE(s.SorguInt, regionRow ? 1 : 0);
        // The dealer or region code travels in a different field for each report: str10 for the
        // invoices, SorguSecStr for the work orders. SorguInt says how to read it, 1 for a region
        // and 0 for a dealer.
        QCOMPARE(report == QLatin1String("invoices") ? s.str10 : s.SorguSecStr, key);
        QCOMPARE(s.trh1, trh1);
        QCOMPARE(s.trh2, trh2);
        QCOMPARE(s.BayiOrg, -1);
        QCOMPARE(s.AracOrg, -1);
        QCOMPARE(s.sec10, 1);
        if (report == QLatin1String("invoices")) {
            QCOMPARE(s.YPOrg, -1);
        } else {
            // The period is passed to the work order list as text as well as in trh1 and trh2, and
            // both must agree. Without criteria dates the texts are empty.
            QCOMPARE(s.SorguStrP, strP);
            QCOMPARE(s.SorguStrQ, strQ);
            QCOMPARE(s.Tip1, QString());
        }
    }

    // A double-click on the entries opens the won work orders of the dealer or the region with
    // the follow-up join, "Fatura" from the invoice the report found.
    void drillDownOpensTheWorkOrderList_data()
    {
        QTest::addColumn<bool>("regionRow");
        QTest::addColumn<QString>("field");
        QTest::newRow("dealer, entries") << false << "GIRIS_ADET";
        QTest::newRow("region, entries since the start") << true << "T_GIRIS_ADET";
    }
    void drillDownOpensTheWorkOrderList()
    {
        QFETCH(bool, regionRow);
        QFETCH(QString, field);
        dueVehicles();
        // Both vehicles of kBus are won, unlike in performanceAndWorkTable(), so that the list
        // shows one order with an invoice and one without. The calls must come before the orders,
        // which are entered on the following real day.
        setStatus(kBus, u"TSTBUS00000000001"_qs, QDate(2025, 12, 10), 1, QDateTime(QDate(2026, 12, 20), QTime()));
        setStatus(kBus, u"TSTBUS00000000002"_qs, QDate(2025, 12, 12), 1, QDateTime(QDate(2026, 12, 20), QTime()));
        const QDate soon = QDate::currentDate().addDays(1);
        order(kBus, u"W1"_qs, u"TSTBUS00000000001"_qs, u"A"_qs, soon, 55000);
        order(kBus, u"W2"_qs, u"TSTBUS00000000002"_qs, u"B"_qs, soon, 56000);
        upload().execScript(QStringLiteral(
            "DELETE FROM SERFATDT WHERE BAYI_KOD LIKE 'TST%'; DELETE FROM SERFAT WHERE BAYI_KOD LIKE 'TST%';"
            "INSERT INTO SERFAT (BAYI_KOD, SATIS_NO, FYILI, TARIH) VALUES ('TST0000002', 'F1', 2026, now());"
            "INSERT INTO SERFATDT (BAYI_KOD, SATIS_NO, FYILI, PARCA_ISCILIK, PI_KOD, IENO, MIKTAR, GER_TUT, ISK_TUT) VALUES "
            "('TST0000002', 'F1', 2026, 'I', 'L1', 'W1', 1, 1000, 100);"));
        // Connects the drill-down to the real work order list, where drillDown() only records the
        // call. This test covers the way from the clicked cell to the rows on the screen.
        Neighbours().showWorkOrderListReport = [](const TSorgu &s) { ShowWorkOrderListReport(s); };
        ScriptedUiScope ui;
        ShowMaintenanceReminderReport(0);
        auto *b = topLevel<TFormBakimTakipReport>(QStringLiteral("FormBakimTakipReport"));
        QVERIFY(b);
        b->criteria.deBas->setDate(QDate(2026, 11, 1));
        b->criteria.deBit->setDate(QDate(2026, 12, 31));
        b->btnList->click();
        int row = -1;
        for (int r = 0; r < b->Query1->recordCount() && row < 0; ++r) {
            const QString dealer = b->Query1->rowValue(r, QStringLiteral("BAKIM_SERVIS_KOD")).toString();
            const QString region = b->Query1->rowValue(r, QStringLiteral("BOLGE")).toString();
            if (regionRow ? (dealer.isEmpty() && region == QLatin1String("TSTBOLGE1")) : dealer == kBus) row = r;
        }
        QVERIFY(row >= 0);
        QStringList shown;
        // The handler has to be in place before drillDown() is called, because the list opens
        // inside that call. The cast is unchecked and relies on the name FormIsEmirList belonging
        // to this one class.
        ui->onDialog(QStringLiteral("FormIsEmirList"), [&](QDialog *d) {
            auto *f = static_cast<TFormIsEmirList *>(d);
            for (int r = 0; r < f->Query1->recordCount(); ++r)
                shown << f->Query1->rowValue(r, QStringLiteral("IS_EMRI_NO")).toString() + u'/' +
                             f->Query1->rowValue(r, QStringLiteral("FATURA")).toString();
            // Sorted so that the comparison does not depend on the order in which the list
            // delivers its rows.
            shown.sort();
            if (!regionRow) SaveScreenshot(d, QStringLiteral("callback_work_orders.png"));
            // QVERIFY leaves its function with a bare return, which does not compile in a lambda
            // that returns int. The inner lambda returns nothing and takes that return; a failure
            // is recorded and the dialog is still closed.
            [&] { QVERIFY(f->cxGrid1DBTableView1->visibleFields().contains(QStringLiteral("FATURA"))); }();
            return int(QDialog::Rejected);
        });
        QVERIFY(b->drillDown(row, field));
        // Confirms that the scripted dialog was used up. Both data rows expect the same two
        // orders, because the region holds no won orders but those of kBus.
        QVERIFY(ui->drained());
        QCOMPARE(shown, QStringList({u"W1/Var"_qs, u"W2/Yok"_qs}));
    }

    // With the reporting routines not built, a double-click opens nothing and says nothing.
    void drillDownWithoutReports()
    {
        // init() has just emptied the neighbour services and none is set here, which is the
        // situation under test.
        dueVehicles();
        ScriptedUiScope ui;
        ShowMaintenanceReminderReport(0);
        auto *b = topLevel<TFormBakimTakipReport>(QStringLiteral("FormBakimTakipReport"));
        QVERIFY(b);
        b->btnList->click();
        QVERIFY(b->Query1->recordCount() > 0);
        TSorgu built;
        // The optional last argument receives the record even though no report can take it. The
        // return value is false because nothing was opened, and sec10 shows that the record was
        // filled in before that was found out.
        QVERIFY(!b->drillDown(0, QStringLiteral("ARAC_ADET"), &built));
        QCOMPARE(built.sec10, 1);
        QVERIFY(ui->messages.isEmpty());
    }
};

VELMORA_TEST_MAIN(TstCallbacks)
#include "tst_callbacks.moc"
