// The vehicle frames that forms about one vehicle embed and the history windows of a chassis
// or plate: work orders with their lines following the current order, claims through the
// claim-history procedures, technical campaigns of the vehicle, and the closing of a host.
#include "core/db/dataset.h"
#include "core/grid/grid_view.h"
#include "core/ui/data_editors.h"
#include "tests/support/screenshot.h"
#include "tests/support/test_main.h"
#include "tests/workshop/workshop_fixture.h"
#include "workshop/vehicle_frames.h"
#include "workshop/vehicle_history.h"
#include "workshop/workshop_services.h"

using namespace WorkshopFixture;

namespace {

// A host's record: one vehicle row whose key field feeds the frame.
std::unique_ptr<Dataset> hostRecord(const QString &keyField, const QString &chassis)
{
    // The query reads no table: both columns are cast from parameters, so the record holds exactly
    // one row even for a chassis that does not exist. The caller names the key column because each
    // host keeps the chassis under its own field name. KF_KONBASTRH is fixed at 15 February 2026,
    // which the control form case needs as its contract start.
    auto d = std::make_unique<Dataset>();
    d->setSql(QStringLiteral("SELECT CAST(:K AS varchar(30)) AS ") + keyField + QStringLiteral(", CAST(:T AS timestamp) AS KF_KONBASTRH"));
    d->setParam(QStringLiteral("K"), chassis);
    d->setParam(QStringLiteral("T"), QDateTime(QDate(2026, 2, 15), QTime(0, 0)));
    d->open();
    return d;
}

// Joins dealer and number as "TST0000001/IE1", because the number alone is not unique in this
// data: both dealers have an IE1.
QStringList orderKeys(Dataset *d)
{
    QStringList out;
    for (int r = 0; r < d->recordCount(); ++r)
        out << d->rowValue(r, QStringLiteral("SERVIS_KOD")).toString() + u'/' + d->rowValue(r, QStringLiteral("IS_EMRI_NO")).toString();
    return out;
}

// Rows are read by index in dataset order, so comparing the result with a list checks the sorting
// as well as the values.
QStringList column(Dataset *d, const char *field)
{
    QStringList out;
    for (int r = 0; r < d->recordCount(); ++r) out << d->rowValue(r, QLatin1String(field)).toString();
    return out;
}

} // namespace

// The orders are loaded once for the whole class and no test here changes them afterwards, so the
// tests can run in any order. A new test that edits orders has to put them back.
class TstVehicleFrames : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        startDataModule();
        // The same order number at the other dealer on the same chassis: details must keep
        // dealer and number together.
        loadOrders();
        // Must follow loadOrders, whose row it changes. It moves the order from TSTCHASSIS0000002
        // to TSTCHASSIS0000001, so one chassis has two orders numbered IE1. vehicleWithoutOrders
        // in turn relies on the second chassis having no order left.
        upload().execScript(QStringLiteral(
            "UPDATE ISEMRI SET SASI_NO = 'TSTCHASSIS0000001', ARAC_GIRIS_TRH = TIMESTAMP '2026-01-10 09:00' "
            "WHERE SERVIS_KOD = 'TST0000002' AND IS_EMRI_NO = 'IE1';"));
    }
    void cleanupTestCase() { DM1Destroy(); }

    // Each host sees the vehicle's orders in its own order and choice; details follow the
    // current order by dealer and number.
    void workOrderFrameFollowsItsMaster_data()
    {
        QTest::addColumn<int>("host");
        QTest::addColumn<QString>("keyField");
        QTest::addColumn<QStringList>("orders");
        const QStringList ascending{u"TST0000002/IE1"_qs, u"TST0000001/IE3"_qs, u"TST0000001/IE2"_qs, u"TST0000001/IE1"_qs};
        // The claim editor expects the exact mirror of the ascending list, so an order added to
        // that list is carried over here.
        QStringList descending = ascending;
        std::reverse(descending.begin(), descending.end());
        QTest::newRow("vehicle card") << int(VehicleFrameHost::VehicleCard) << "SASE_NO" << ascending;
        QTest::newRow("claim editor") << int(VehicleFrameHost::ClaimEditor) << "CL_SASE" << descending;
        QTest::newRow("support request") << int(VehicleFrameHost::SupportRequest) << "TDT_SASE" << ascending;
        // Maintenance orders (U, B, E) since the contract start only.
        QTest::newRow("control form") << int(VehicleFrameHost::ControlForm) << "KF_SASE" << QStringList{u"TST0000001/IE2"_qs};
    }
    void workOrderFrameFollowsItsMaster()
    {
        QFETCH(int, host);
        QFETCH(QString, keyField);
        QFETCH(QStringList, orders);
        ScriptedUiScope ui;
        // Declared before the frame and so destroyed after it, since the frame is given only a raw
        // pointer to this record.
        auto record = hostRecord(keyField, QStringLiteral("TSTCHASSIS0000001"));
        TFrameAracIsemri frame{static_cast<VehicleFrameHost>(host)};
        frame.resize(1000, 600);
        // The source has to be set before open, because the frame takes the chassis from the key
        // field of this record.
        frame.setMasterSource(record.get());
        frame.open();
        QCOMPARE(orderKeys(frame.QIsemri), orders);
        QCOMPARE(frame.gridIsemri->column(QStringLiteral("SER_ADI"))->caption, QStringLiteral("Servis Adı"));
        QVERIFY(frame.QParca->isActive() && frame.QIscilik->isActive());
        // Each order is selected through the grid and not through the dataset, so the loop covers
        // the whole path from grid row to current record to detail rows. Record numbers count from
        // 0, like the grid's source rows.
        for (int r = 0; r < frame.QIsemri->recordCount(); ++r) {
            frame.gridIsemri->setCurrentSourceRow(r);
            QCOMPARE(frame.QIsemri->recNo(), r);
            const QString dealer = frame.QIsemri->value(QStringLiteral("SERVIS_KOD")).toString();
            const QString number = frame.QIsemri->value(QStringLiteral("IS_EMRI_NO")).toString();
            // The expected number of parts comes from a separate query on dealer and number. A
            // detail query that used the number alone would add up the parts of both IE1 orders
            // and fail here.
            const int parts = count(QStringLiteral("SELECT COUNT(*) FROM ISEAYRIN WHERE SERVIS_KOD = :D AND ISEMRI_NO = :N"),
                                    {{QStringLiteral("D"), dealer}, {QStringLiteral("N"), number}});
            QCOMPARE(frame.QParca->recordCount(), parts);
            for (int p = 0; p < frame.QParca->recordCount(); ++p)
                QCOMPARE(frame.QParca->rowValue(p, QStringLiteral("SERVIS_KOD")).toString(), dealer);
            // The two IE1 orders have different labour codes, L-9 at one dealer and L-1 and L-2 at
            // the other, so mixed details show up by value and not only by count.
            if (dealer == QLatin1String("TST0000002")) QCOMPARE(column(frame.QIscilik, "ARIZA_KODU"), QStringList{u"L-9"_qs});
            if (dealer == QLatin1String("TST0000001") && number == QLatin1String("IE1"))
                QCOMPARE(column(frame.QIscilik, "ARIZA_KODU"), (QStringList{u"L-1"_qs, u"L-2"_qs}));
        }
        if (host == int(VehicleFrameHost::VehicleCard)) SaveScreenshot(&frame, QStringLiteral("frame_workorders.png"));
        // Closing the host's record closes the frame and its details.
        record->close();
        // The frame itself was not told to close; the record's closing must have reached it, and
        // through it the details, before record->close() returned.
        QVERIFY(!frame.QIsemri->isActive() && !frame.QParca->isActive() && !frame.QIscilik->isActive());
    }

    // A chassis without orders opens empty grids.
    void vehicleWithoutOrders()
    {
        auto record = hostRecord(QStringLiteral("SASE_NO"), QStringLiteral("NOSUCHCHASSIS0000"));
        TFrameAracIsemri frame(VehicleFrameHost::VehicleCard);
        frame.setMasterSource(record.get());
        frame.open();
        // Active and empty together mean that the query ran and found nothing; an empty dataset
        // alone could also be one that was not opened.
        QVERIFY(frame.QIsemri->isActive() && frame.QIsemri->isEmpty());
        QVERIFY(frame.QParca->isEmpty() && frame.QIscilik->isEmpty());
        // The host moving to another vehicle moves the frame with it.
        record->close();
        // The parameter is changed while the record is closed and takes effect when it opens
        // again. The frame needs its own open as well, because closing the record has closed it.
        record->setParam(QStringLiteral("K"), QStringLiteral("TSTCHASSIS0000002"));
        record->open();
        frame.open();
        // Empty because initTestCase moved this chassis' order to the other vehicle.
        QVERIFY(frame.QIsemri->isEmpty());
    }

    // Claims come from the claim-history procedures with the host's arguments; the vehicle card
    // paints approved requests cream.
    void claimFrame()
    {
        const bool missing = count(QStringLiteral("SELECT COUNT(*) FROM pg_proc WHERE proname = 'sp_get_claimhist'")) == 0;
        if (missing) {
            // The claims subsystem is not installed here: a stand-in with its result columns.
            upload().execScript(QStringLiteral(R"SQL(
CREATE FUNCTION SP_GET_CLAIMHIST(P_SASE varchar, P_KIND varchar DEFAULT NULL, P_DEALER varchar DEFAULT NULL)
RETURNS TABLE (CL_BAYI varchar, SER_ADI varchar, CL_CLAIMNO double precision, CL_ISEMRI varchar, CL_TAMIRTRH timestamp,
               CL_GARTIP varchar, CL_MER_ONAY varchar, CL_DURUM varchar, CL_TESLIMTRH timestamp, CL_PLAKA varchar,
               CL_MUSAD varchar, CL_KM double precision, CL_ARACTIP varchar, CL_ARIZATRH timestamp, CL_ARIZAKM double precision,
               CL_SIKAYET1 varchar, CL_TTT double precision, CL_KTT double precision, CL_STATU integer)
LANGUAGE sql AS $$
    SELECT 'TST0000001'::varchar, 'TEST'::varchar, n::double precision, 'IE' || n, NULL::timestamp, 'W'::varchar,
           CASE WHEN n = 1 THEN 'O' ELSE 'N' END::varchar, 'O'::varchar, NULL::timestamp, '34 TST 11'::varchar, 'Müşteri'::varchar,
           1000.0::double precision, 'CITY15'::varchar, NULL::timestamp, 900.0::double precision, 'ses'::varchar,
           100.0::double precision, 90.0::double precision, 1
    FROM generate_series(1, CASE WHEN P_KIND = 'O' AND P_DEALER = '__MERKEZ__' THEN 2 ELSE 3 END) n
    WHERE P_SASE = 'TSTCHASSIS0000001'
$$;
CREATE FUNCTION SP_GET_CLAIMHIST_DETAIL(P_BAYI varchar, P_CLAIMNO double precision)
RETURNS TABLE (CI_BAYI varchar, CI_CLAIMNO double precision, CI_TIP varchar, CI_SIRANO integer, CI_KOD varchar, CI_AD varchar,
               CI_FIYAT double precision, CI_SURE double precision, CI_MIKTAR double precision, CI_TUTAR double precision,
               CI_KTUTAR double precision, CI_DRMKOD varchar, CI_ACIKLA varchar)
LANGUAGE sql AS $$
    SELECT P_BAYI, P_CLAIMNO, 'P'::varchar, s, 'K' || P_CLAIMNO || '-' || s, 'Kalem'::varchar, 1.0::double precision,
           0.0::double precision, 1.0::double precision, 1.0::double precision, 1.0::double precision, 'O'::varchar, ''::varchar
    FROM generate_series(1, P_CLAIMNO::int) s
$$;
)SQL"));
        }
        auto record = hostRecord(QStringLiteral("SASE_NO"), QStringLiteral("TSTCHASSIS0000001"));
        TFrameAracClaimler frame(VehicleFrameHost::VehicleCard);
        frame.setMasterSource(record.get());
        frame.open();
        QVERIFY(frame.QClaimDetay->isActive());
        if (missing) {
            QCOMPARE(frame.QClaim->recordCount(), 2);   // headquarters' arguments
            QCOMPARE(frame.gridClaim->visibleFields().first(), QStringLiteral("CL_BAYI"));
            QCOMPARE(frame.gridClaim->column(QStringLiteral("CL_CLAIMNO"))->caption, QStringLiteral("Talep No"));
            QCOMPARE(frame.gridClaim->gridModel()->data(frame.gridClaim->gridModel()->index(0, 0), Qt::BackgroundRole)
                         .value<QBrush>().color(), GridStyleBackground(QStringLiteral("cxStyleCream")));
            QCOMPARE(frame.QClaimDetay->recordCount(), 1);
            frame.gridClaim->setCurrentSourceRow(1);
            QCOMPARE(frame.QClaimDetay->recordCount(), 2);
        }
        TFrameAracClaimler every(VehicleFrameHost::SupportRequest);
        auto request = hostRecord(QStringLiteral("TDT_SASE"), QStringLiteral("TSTCHASSIS0000001"));
        every.setMasterSource(request.get());
        every.open();
        if (missing) QCOMPARE(every.QClaim->recordCount(), 3);
        // Here the frame is closed directly while its record stays open, and the details have to
        // close with it.
        frame.close();
        QVERIFY(!frame.QClaimDetay->isActive());
    }

    // The technical campaigns of the vehicle with the campaign's text.
    void notesFrame()
    {
        // ON CONFLICT DO NOTHING lets the script run again on a database that already holds these
        // rows. DOC_NO 99001 ties the campaign document to the vehicle's row.
        upload().execScript(QStringLiteral(
            "INSERT INTO KAMPDOC (DOC_NO, KAMPKOD, TARIH, AKTIF, TIP, ORG_TIP, YAZI) VALUES "
            "(99001, 'TST-KAMP', TIMESTAMP '2026-05-01', 'E', 'K', 1, 'Hortum kontrolü') ON CONFLICT DO NOTHING;"
            "INSERT INTO KAMPANYA (DOC_NO, SASE_NO, YAPILDI) VALUES (99001, 'TSTCHASSIS0000001', 1) ON CONFLICT DO NOTHING;"));
        auto record = hostRecord(QStringLiteral("SASE_NO"), QStringLiteral("TSTCHASSIS0000001"));
        TFrameAracNotlari frame(VehicleFrameHost::VehicleCard);
        frame.setMasterSource(record.get());
        frame.open();
        // KAMPKOD and the text come from KAMPDOC while YAPILDI comes from KAMPANYA, so these
        // checks together cover both sides of the join.
        QCOMPARE(column(frame.QNotlar, "KAMPKOD"), QStringList{u"TST-KAMP"_qs});
        QCOMPARE(frame.QNotlar->value(QStringLiteral("YAPILDI")).toInt(), 1);
        QCOMPARE(frame.memoYazi->toPlainText(), QStringLiteral("Hortum kontrolü"));
        QCOMPARE(frame.gridNotlar->column(QStringLiteral("DOC_NO"))->caption, QStringLiteral("Dosya No"));
    }

    // Past orders of a chassis or a plate: a missing key matches nothing, cancelled orders stay
    // out, the line grids follow the order.
    void serviceHistoryWindow_data()
    {
        QTest::addColumn<QString>("chassis");
        QTest::addColumn<QString>("plate");
        QTest::addColumn<QStringList>("orders");
        QTest::newRow("nothing given") << "" << "" << QStringList{};
        // IE3, which the work-order frame lists for this chassis, is absent here because it is
        // cancelled.
        QTest::newRow("chassis") << "TSTCHASSIS0000001" << ""
                                 << QStringList{u"TST0000002/IE1"_qs, u"TST0000001/IE2"_qs, u"TST0000001/IE1"_qs};
        // The setup changed this order's chassis but not its plate, so the plate alone still finds
        // it.
        QTest::newRow("plate") << "" << "16 TST 22" << QStringList{u"TST0000002/IE1"_qs};
        QTest::newRow("unknown") << "NOSUCHCHASSIS0000" << "00 YOK 00" << QStringList{};
    }
    void serviceHistoryWindow()
    {
        QFETCH(QString, chassis);
        QFETCH(QString, plate);
        QFETCH(QStringList, orders);
        ScriptedUiScope ui;
        ui->setFailOnMessage(true);
        // Windows left over from an earlier row would be found by the same object name and would
        // spoil the count of two at the end.
        closeAll(QStringLiteral("FormIEbGecmis"));
        ShowVehicleServiceHistory(chassis, plate);
        auto *w = topLevel<TFormIEbGecmis>(QStringLiteral("FormIEbGecmis"));
        QVERIFY(w);
        QCOMPARE(orderKeys(w->QIsemri), orders);
        QCOMPARE(w->gridParca->height(), 136);
        // Only the chassis row expects three orders. The window opens on the first, the other
        // dealer's IE1, whose single part is P-900.
        if (orders.size() == 3) {
            QCOMPARE(w->QIsemri->value(QStringLiteral("SER_ADI2")).toString(), QStringLiteral("TEST OTOBÜS"));
            QCOMPARE(column(w->QParca, "STOK_KOD_NO"), QStringList{u"P-900"_qs});
            // Row 2 is TST0000001/IE1, with the same number as the first row but another dealer,
            // so parts and labour must both change.
            w->gridIsemri->setCurrentSourceRow(2);
            QCOMPARE(column(w->QParca, "STOK_KOD_NO"), (QStringList{u"P-100"_qs, u"P-200"_qs}));
            QCOMPARE(column(w->QIscilik, "ARIZA_KODU"), (QStringList{u"L-1"_qs, u"L-2"_qs}));
            SaveScreenshot(w, QStringLiteral("history_vehicle.png"));
        }
        // A second call opens a second window.
        ShowVehicleServiceHistory(chassis, plate);
        // Qt also lists top-level widgets that are hidden, so only visible windows count. The
        // first one is still open: one plus one gives 2.
        int open = 0;
        for (QWidget *x : QApplication::topLevelWidgets())
            if (qobject_cast<TFormIEbGecmis *>(x) && x->isVisible()) ++open;
        QCOMPARE(open, 2);
        closeAll(QStringLiteral("FormIEbGecmis"));
    }
};

// The class with Q_OBJECT is defined in a .cpp, so its moc output has to be included below it.
VELMORA_TEST_MAIN(TstVehicleFrames)
#include "tst_vehicle_frames.moc"
