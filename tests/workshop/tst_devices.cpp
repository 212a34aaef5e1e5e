// Devices and special tools: the catalogue tabs with their numbering, editing and marking as
// deleted, the read-only letter, the bus dealers' possession list, the coverage report and its
// percentages, the export, and numbers handed out to sessions adding at the same moment.
#include "core/db/dataset.h"
#include "core/grid/grid_view.h"
#include "tests/support/screenshot.h"
#include "tests/support/test_main.h"
#include "tests/workshop/workshop_fixture.h"
#include "tests/support/tool_output.h"
#include "workshop/devices_tools.h"
#include "workshop/workshop_services.h"

#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <atomic>
#include <thread>

using namespace WorkshopFixture;

namespace {

// The form as the menu opens it.
TFormCihazAparat *openForm()
{
    ShowDevicesAndTools();
    return topLevel<TFormCihazAparat>(QStringLiteral("FormCihazAparat"));
}

QStringList column(Dataset *d, const char *field)
{
    QStringList out;
    for (int r = 0; r < d->recordCount(); ++r) out << d->rowValue(r, QLatin1String(field)).toString();
    return out;
}

// Eight tools worth 1000 in all (100 + 50 + 100 + 50 + 200 + 200 + 200 + 100), a device, and
// a deleted tool that counts nowhere. Dealers: D1 has tools 1, 2 and 3 (250 of 1000), D2
// reported none of them, D3 (bus, no rows) and D4 (automotive only, with a row).
void catalogue()
{
    upload().execScript(QStringLiteral(R"SQL(
DELETE FROM BAYICIHAZ; DELETE FROM CIHAZAPARAT; DELETE FROM NUMARATOR WHERE KIND LIKE 'CIHAZAPARAT%';
INSERT INTO SERVISLR (SER_KOD, SER_ADI, SER_ADI2, ORG_TIP, DURUM) VALUES
    ('TSTC000001', 'CİHAZ BAYİ BİR', 'C BAYİ 1', 2, '1'), ('TSTC000002', 'CİHAZ BAYİ İKİ', 'C BAYİ 2', 3, '1'),
    ('TSTC000003', 'CİHAZ BAYİ ÜÇ', 'C BAYİ 3', 2, '1'), ('TSTC000004', 'CİHAZ OTOMOTİV', 'C OTO 4', 1, '1')
ON CONFLICT (SER_KOD) DO UPDATE SET ORG_TIP = EXCLUDED.ORG_TIP, DURUM = EXCLUDED.DURUM, SER_ADI2 = EXCLUDED.SER_ADI2;
UPDATE SERVISLR SET DURUM = '0' WHERE SER_KOD NOT LIKE 'TSTC%';
INSERT INTO CIHAZAPARAT (CA_TIP, CA_SIRANO, CA_KOD1, CA_AD1, CA_FIYAT, CA_ADET) VALUES
    (1, 0, 'T1', 'Alet 1', 100, 1), (1, 0, 'T2', 'Alet 2', 50, 1), (1, 0, 'T3', 'Alet 3', 100, 1),
    (1, 0, 'T4', 'Alet 4', 50, 1), (1, 0, 'T5', 'Alet 5', 200, 1), (1, 0, 'T6', 'Alet 6', 200, 1),
    (1, 0, 'T7', 'Alet 7', 200, 1), (1, 0, 'T8', 'Alet 8', 100, 1), (1, 0, 'TX', 'Silinmiş', 999, 1),
    (4, 0, 'C1', 'Cihaz 1', 5000, 1);
UPDATE CIHAZAPARAT SET CA_STATUS = 1 WHERE CA_KOD1 = 'TX';
INSERT INTO BAYICIHAZ (BAYI_KOD, CA_ID, CA_VARYOK, CA_VARADET)
    SELECT 'TSTC000001', CA_ID, CASE WHEN CA_KOD1 IN ('T1', 'T2', 'T3', 'TX') THEN 1 ELSE 0 END, 1
    FROM CIHAZAPARAT WHERE CA_KOD1 IN ('T1', 'T2', 'T3', 'T5', 'TX');
INSERT INTO BAYICIHAZ (BAYI_KOD, CA_ID, CA_VARYOK) SELECT 'TSTC000002', CA_ID, 0 FROM CIHAZAPARAT WHERE CA_KOD1 = 'T1';
INSERT INTO BAYICIHAZ (BAYI_KOD, CA_ID, CA_VARYOK) SELECT 'TSTC000004', CA_ID, 1 FROM CIHAZAPARAT WHERE CA_KOD1 = 'C1';
)SQL"));
}

} // namespace

class TstDevices : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { startDataModule(); }
    void cleanupTestCase()
    {
        upload().execScript(QStringLiteral("UPDATE SERVISLR SET DURUM = '1' WHERE DURUM = '0';"));
        DM1Destroy();
    }
    void init()
    {
        catalogue();
        CurrentUser.depo_stok = QStringLiteral("Y");
    }
    void cleanup() { closeAll(QStringLiteral("FormCihazAparat")); }

    // Numbering is per kind: the first device ever gets 1 and the next 2, tools go on from
    // their own largest; an item is added, edited and marked deleted, and the deleted one stays
    // visible until its tab is read again.
    void addEditDelete()
    {
        ScriptedUiScope ui;
        upload().execScript(QStringLiteral("DELETE FROM BAYICIHAZ; DELETE FROM CIHAZAPARAT WHERE CA_TIP = 4; "
                                           "DELETE FROM NUMARATOR WHERE KIND = 'CIHAZAPARAT_4';"));
        TFormCihazAparat *f = openForm();
        QVERIFY(f);
        QCOMPARE(f->currentTab(), 0);
        QCOMPARE(f->QCatalog[0]->recordCount(), 8);
        QCOMPARE(f->gridCatalog[0]->footerValue(QStringLiteral("CA_FIYAT")).toDouble(), 1000.0);
        f->PageControl->setCurrentIndex(1);
        QCOMPARE(f->currentTab(), 1);
        QVERIFY(f->QCatalog[1]->isEmpty());
        QVERIFY(!f->QCatalog[0]->isActive());
        for (const char *name : {"Teşhis Cihazı", "Gaz Dolum Cihazı"}) {
            QVERIFY(f->insertItem());
            f->QCatalog[1]->setValue(QStringLiteral("CA_KOD1"), QStringLiteral("CH"));
            f->QCatalog[1]->setValue(QStringLiteral("CA_AD1"), QString::fromUtf8(name));
            f->QCatalog[1]->setValue(QStringLiteral("CA_FIYAT"), 1500.5);
            f->btnKaydet->click();
        }
        QCOMPARE(column(f->QCatalog[1], "CA_SIRANO"), (QStringList{u"1"_qs, u"2"_qs}));
        QCOMPARE(value(QStringLiteral("SELECT string_agg(CAST(CA_SIRANO AS text), ',' ORDER BY CA_ID) FROM CIHAZAPARAT "
                                      "WHERE CA_TIP = 4 AND CA_STATUS = 0")).toString(),
                 QStringLiteral("1,2"));
        QCOMPARE(value(QStringLiteral("SELECT max(CA_ID) FROM CIHAZAPARAT")).toInt(), 12);
        // A tool added after the devices continues the tools' own numbers.
        f->PageControl->setCurrentIndex(0);
        QVERIFY(f->insertItem());
        f->QCatalog[0]->setValue(QStringLiteral("CA_AD1"), QStringLiteral("Yeni Alet"));
        f->btnKaydet->click();
        QCOMPARE(f->QCatalog[0]->value(QStringLiteral("CA_SIRANO")).toInt(), 10);
        // Edit: the change is stored with the server's time.
        QVERIFY(f->QCatalog[0]->locate(QStringLiteral("CA_KOD1"), QStringLiteral("T2")));
        f->QCatalog[0]->edit();
        f->QCatalog[0]->setValue(QStringLiteral("CA_AD1"), QStringLiteral("Alet 2 Yeni"));
        f->btnKaydet->click();
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CIHAZAPARAT WHERE CA_AD1 = 'Alet 2 Yeni' "
                                      "AND CA_UPD_DATE > clock_timestamp() - interval '1 minute'")),
                 1);
        // Delete: marked on the server, still listed until the tab is read again.
        f->btnSil->click();
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CIHAZAPARAT WHERE CA_KOD1 = 'T2' AND CA_STATUS = 1")), 1);
        QVERIFY(column(f->QCatalog[0], "CA_KOD1").contains(u"T2"_qs));
        SaveScreenshot(f, QStringLiteral("devices_tools.png"));
        f->PageControl->setCurrentIndex(2);
        f->PageControl->setCurrentIndex(0);
        QVERIFY(!column(f->QCatalog[0], "CA_KOD1").contains(u"T2"_qs));
        QCOMPARE(f->QCatalog[0]->recordCount(), 8);
        // A pending edit is posted before another tab opens.
        f->QCatalog[0]->edit();
        f->QCatalog[0]->setValue(QStringLiteral("CA_AD2"), QStringLiteral("Önce saklanır"));
        f->PageControl->setCurrentIndex(3);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CIHAZAPARAT WHERE CA_AD2 = 'Önce saklanır'")), 1);
        // Insertion is refused outside the catalogue tabs.
        QVERIFY(!f->insertItem());
        QVERIFY(!f->btnYeni->isEnabled());
        QVERIFY(ui->messages.isEmpty());
    }

    // With "O" nothing offers an edit; other letters do not open the form.
    void rights()
    {
        ScriptedUiScope ui;
        CurrentUser.depo_stok = QStringLiteral("H");
        QVERIFY(!openForm());
        CurrentUser.depo_stok = QStringLiteral("O");
        TFormCihazAparat *f = openForm();
        QVERIFY(f);
        QVERIFY(!f->canEdit());
        for (QPushButton *b : {f->btnYeni, f->btnSil, f->btnKaydet, f->btnIptal}) QVERIFY(!b->isEnabled());
        QVERIFY(!f->gridCatalog[0]->isEditable());
        QVERIFY(!f->insertItem());
        QVERIFY(!f->deleteItem());
        QVERIFY(f->QCatalog[0]->isReadOnly());
        QVERIFY_THROWS_EXCEPTION(DbError, f->QCatalog[0]->edit());
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CIHAZAPARAT WHERE CA_STATUS = 0")), 9);
        QVERIFY(ui->messages.isEmpty());
        // A second call brings the same window back to normal size.
        f->showMaximized();
        ShowDevicesAndTools();
        QCOMPARE(topLevel<TFormCihazAparat>(QStringLiteral("FormCihazAparat")), f);
        QVERIFY(!f->isMaximized());
    }

    // Possession: every active item for every active bus dealer, with "X", "-" or blank.
    void possession()
    {
        ScriptedUiScope ui;
        TFormCihazAparat *f = openForm();
        f->PageControl->setCurrentIndex(3);
        Dataset *d = f->QMevcut;
        QStringList dealers = column(d, "SER_KOD");
        dealers.removeDuplicates();
        QCOMPARE(dealers, (QStringList{u"TSTC000001"_qs, u"TSTC000002"_qs, u"TSTC000003"_qs}));
        QCOMPARE(d->recordCount(), 3 * 9);
        QVERIFY(d->locate(QStringLiteral("SER_KOD;CA_KOD1"), QVariantList{u"TSTC000001"_qs, u"T1"_qs}));
        QCOMPARE(d->field(QStringLiteral("CA_VARYOK")).displayText(), QStringLiteral("X"));
        QCOMPARE(d->field(QStringLiteral("CA_TIP")).displayText(), QStringLiteral("Aparat"));
        QVERIFY(d->locate(QStringLiteral("SER_KOD;CA_KOD1"), QVariantList{u"TSTC000001"_qs, u"T5"_qs}));
        QCOMPARE(d->field(QStringLiteral("CA_VARYOK")).displayText(), QStringLiteral("-"));
        QVERIFY(d->locate(QStringLiteral("SER_KOD;CA_KOD1"), QVariantList{u"TSTC000003"_qs, u"T3"_qs}));
        QCOMPARE(d->field(QStringLiteral("CA_VARYOK")).displayText(), QString());
        QVERIFY(!f->QRapor->isActive());
    }

    // Coverage per dealer and kind, with the kind 99 row over all kinds.
    void coverage_data()
    {
        QTest::addColumn<QString>("dealer");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("figures");   // items, have, all amount, have amount, item %, amount %
        QTest::newRow("3 of 8 tools, 250 of 1000") << "TSTC000001" << 1 << "8|3|1000|250|38|25";
        QTest::newRow("no devices reported") << "TSTC000001" << 4 << "1|0|5000|0|0|";
        QTest::newRow("over all kinds") << "TSTC000001" << 99 << "9|3|6000|250|33|4";
        QTest::newRow("none of them") << "TSTC000002" << 1 << "8|0|1000|0|0|";
        QTest::newRow("automotive dealer with a row") << "TSTC000004" << 4 << "1|1|5000|5000|100|100";
    }
    void coverage()
    {
        QFETCH(QString, dealer);
        QFETCH(int, kind);
        QFETCH(QString, figures);
        ScriptedUiScope ui;
        TFormCihazAparat *f = openForm();
        f->PageControl->setCurrentIndex(4);
        Dataset *d = f->QRapor;
        QStringList dealers = column(d, "BAYI_KOD");
        dealers.removeDuplicates();
        QVERIFY(!dealers.contains(u"TSTC000003"_qs));   // no possession rows
        QVERIFY(d->locate(QStringLiteral("BAYI_KOD;CA_TIP"), QVariantList{dealer, kind}));
        QStringList got;
        for (const char *c : {"KALEM_ADET", "KALEM_VAR", "TUTAR_TUM", "TUTAR_VAR", "KALEM_YUZDE", "TUTAR_YUZDE"})
            got << (d->value(QLatin1String(c)).isNull() ? QString() : QString::number(d->value(QLatin1String(c)).toDouble()));
        QCOMPARE(got.join(u'|'), figures);
        if (kind == 1 && dealer == QLatin1String("TSTC000001")) SaveScreenshot(f, QStringLiteral("devices_coverage.png"));
    }

    // "Excele Aktar" writes the current tab's grid.
    void exportReport()
    {
        ScriptedUiScope ui;
        QTemporaryDir tmp;
        const QString file = tmp.filePath(QStringLiteral("rapor.xlsx"));
        ui->fileName(file);
        TFormCihazAparat *f = openForm();
        f->PageControl->setCurrentIndex(0);
        f->btnExcel->click();
        const QStringList lines = XlsxCells(file).trimmed().split(u'\n');
        QCOMPARE(lines.value(0), QStringLiteral("SıraNo|Kod 1|Kod 2|Kod 3|Kod 4|Adı Tr|Adı Eng|Adet|Fiyat"));
        QCOMPARE(lines.value(1), QStringLiteral("1|T1||||Alet 1||1|100"));
        QVERIFY(lines.size() >= 9);   // header and eight tools
    }

    // Eight sessions adding devices at once get distinct numbers and order numbers.
    void concurrentNumbers()
    {
        const ConnectionSettings s = TestDatabase::instance().appSettings(TestDatabase::instance().firmSchema());
        std::vector<std::unique_ptr<PgConnection>> conns;
        for (int i = 0; i < 8; ++i) {
            conns.push_back(std::make_unique<PgConnection>());
            conns.back()->open(s);
        }
        std::atomic<int> ready{0}, failures{0};
        std::vector<std::thread> threads;
        for (int i = 0; i < 8; ++i)
            threads.emplace_back([&, i] {
                try {
                    PgConnection &c = *conns[size_t(i)];
                    c.begin();
                    ++ready;
                    while (ready < 8) std::this_thread::yield();
                    c.exec(QStringLiteral("INSERT INTO CIHAZAPARAT (CA_TIP, CA_SIRANO, CA_AD1) VALUES (4, 0, 'Eş zamanlı')"));
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    c.commit();
                } catch (...) {
                    ++failures;
                }
            });
        for (auto &t : threads) t.join();
        QCOMPARE(failures.load(), 0);
        QCOMPARE(value(QStringLiteral("SELECT string_agg(CAST(CA_SIRANO AS text), ',' ORDER BY CA_SIRANO) FROM CIHAZAPARAT "
                                      "WHERE CA_AD1 = 'Eş zamanlı'")).toString(),
                 QStringLiteral("2,3,4,5,6,7,8,9"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(DISTINCT CA_ID) FROM CIHAZAPARAT WHERE CA_AD1 = 'Eş zamanlı' AND CA_ID > 10")), 8);
    }
};

VELMORA_TEST_MAIN(TstDevices)
#include "tst_devices.moc"
