// The sold-date list and its sales report file: the date text, the file compared byte for
// byte with a golden file composed by hand from the record layout, "Farklı Tarih", chassis
// typed with blanks, marked vehicles not listed again, and a bad Date box writing nothing.
#include "claims/sold_date_file.h"
#include "core/db/dataset.h"
#include "core/ui/check_combo.h"
#include "tests/support/screenshot.h"
#include "tests/support/test_main.h"
#include "tests/workshop/workshop_fixture.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>

using namespace WorkshopFixture;

namespace {

const QString kGolden = QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/golden/");

// Automotive vehicles without a reported sold date (1 to 3, the third with a chassis longer
// than the file's 17 places), one already reported, one of a bus model, one outside the dates.
const char *const kFixture = R"SQL(
DELETE FROM BASATIS WHERE SASE_NO LIKE 'TSTSOLD%';
DELETE FROM ARAC WHERE SASE_NO LIKE 'TSTSOLD%';
INSERT INTO ARAC (SASE_NO, ARC_MODEL_KODU, GARANTI_BAS, CL_SOLDDATE) VALUES
    ('TSTSOLDV000000001', 'CITY15', TIMESTAMP '2026-03-02', NULL),
    ('TSTSOLDV000000002', 'CITY15', TIMESTAMP '2026-03-15 14:30', NULL),
    ('TSTSOLDV000000003X', 'CARGO20', TIMESTAMP '2026-03-20', NULL),
    ('TSTSOLDV000000004', 'CITY15', TIMESTAMP '2026-03-05', TIMESTAMP '2026-03-05'),
    ('TSTSOLDV000000005', 'TOUR13', TIMESTAMP '2026-03-06', NULL),
    ('TSTSOLDV000000006', 'CITY15', TIMESTAMP '2026-04-06', NULL);
INSERT INTO BASATIS (BAYI, YIL, SATIS_NO, TIP, FATARIH, SASE_NO, BBS, TERSKAYIT) VALUES
    ('TST0000001', 2026, 9901, 'F', TIMESTAMP '2026-03-02', 'TSTSOLDV000000001', 'K', NULL),
    ('TST0000001', 2026, 9902, 'F', TIMESTAMP '2026-03-18', 'TSTSOLDV000000002', 'F', NULL),
    ('TST0000001', 2026, 9903, 'F', TIMESTAMP '2026-03-25', 'TSTSOLDV000000003X', 'K', 'E');
)SQL";

QStringList listed(TFormCustomer *f)
{
    QStringList out;
    for (int r = 0; r < f->QList1->recordCount(); ++r)
        out << f->QList1->rowValue(r, QStringLiteral("SASE")).toString() + u'/' + f->QList1->rowValue(r, QStringLiteral("FARKLI")).toString();
    return out;
}

}   // namespace

class TstSoldDateFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { startDataModule(); }
    void cleanupTestCase() { DM1Destroy(); }
    void init() { upload().execScript(QString::fromUtf8(kFixture)); }

    void dateText_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("text");
        QTest::newRow("day and month with zeros") << QDate(2026, 3, 2) << "02032026";
        QTest::newRow("two-digit day and month") << QDate(2025, 12, 31) << "31122025";
        QTest::newRow("empty date") << QDate(1899, 12, 30) << "00000000";
        QTest::newRow("no date") << QDate() << "00000000";
    }
    void dateText()
    {
        QFETCH(QDate, date);
        QFETCH(QString, text);
        QCOMPARE(DateToDDMMYYYY(date), text);
    }

    // Date texts and vehicle counts that would shift the layout give no records.
    void refusedLayouts_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<int>("vehicles");
        QTest::newRow("seven digits") << "0104202" << 1;
        QTest::newRow("with dots") << "01.04.26" << 1;
        QTest::newRow("9999 vehicles") << "01042026" << 9999;
    }
    void refusedLayouts()
    {
        QFETCH(QString, date);
        QFETCH(int, vehicles);
        QList<SoldDateVehicle> v;
        for (int i = 0; i < vehicles; ++i) v << SoldDateVehicle{QStringLiteral("X%1").arg(i), QDate(2026, 1, 1)};
        QString error;
        QVERIFY(SoldDateFileRecords(QStringLiteral("VDM004"), QStringLiteral("B1"), date, v, &error).isEmpty());
        QVERIFY(!error.isEmpty());
        v.removeLast();
        if (date == QLatin1String("01042026"))
            QCOMPARE(SoldDateFileRecords(QStringLiteral("VDM004"), QStringLiteral("B1"), date, v, &error).first().right(4),
                     QByteArray("9999"));
    }

    void listFileAndMark()
    {
        ScriptedUiScope ui;
        QTemporaryDir dir;
        auto *f = new TFormCustomer;
        f->show();
        // Without dates nothing is listed; without a list nothing is marked or written.
        f->listele();
        QVERIFY(ui->shown(QStringLiteral("Tarih giriniz!")));
        QVERIFY(!f->soldDateGuncelle());
        QVERIFY(ui->shown(QStringLiteral("Önce listeyi alınız!")));
        QVERIFY(f->dosyaOlustur().isEmpty());
        QVERIFY(ui->shown(QStringLiteral("Eksik Müşteri Bilgisi Var")));

        f->deBas->setDate(QDate(2026, 3, 1));
        f->deBit->setDate(QDate(2026, 3, 31));
        f->listele();
        QCOMPARE(listed(f), (QStringList{QStringLiteral("TSTSOLDV000000001/"), QStringLiteral("TSTSOLDV000000002/X"),
                                         QStringLiteral("TSTSOLDV000000003X/")}));
        // Chassis typed with blanks around them match; the sale tick keeps sold vehicles only.
        f->memoSase->setPlainText(QStringLiteral("  TSTSOLDV000000002 \n\nTSTSOLDV000000003X\t"));
        f->chSatis->setChecked(true);
        f->listele();
        QCOMPARE(listed(f), (QStringList{QStringLiteral("TSTSOLDV000000002/X")}));
        f->memoSase->clear();
        f->chSatis->setChecked(false);
        f->listele();
        SaveScreenshot(f, QStringLiteral("sold_date_list.png"));

        // A bad Date box writes nothing.
        f->edFileName->setText(dir.filePath(QStringLiteral("VDM004")));
        f->edDate->setText(QStringLiteral("1042026"));
        QVERIFY(f->dosyaOlustur().isEmpty());
        QVERIFY(ui->shownContaining(QStringLiteral("8 rakam")));
        QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());

        f->edDate->setText(QStringLiteral("01042026"));
        const QString path = f->dosyaOlustur();
        QCOMPARE(path, dir.filePath(QStringLiteral("VDM004_01042026.txt")));
        QVERIFY(ui->shown(QStringLiteral("3 adet Müşteri dosyaya kaydedildi!")));
        QCOMPARE(ui->openedUrls.size(), 1);
        QFile written(path), golden(kGolden + QStringLiteral("vdm004_sold_dates.txt"));
        QVERIFY(written.open(QIODevice::ReadOnly) && golden.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), golden.readAll());

        // Marked as reported: not listed again; the sold date is the warranty start.
        ui->answer(Answer::Yes);
        QVERIFY(f->soldDateGuncelle());
        QVERIFY(ui->shown(QStringLiteral("Güncelleme tamamlandı!")));
        const PgResult r = upload().exec(QStringLiteral(
            "SELECT count(*), min(CL_SOLDDATE_STATU), bool_and(CL_SOLDDATE = GARANTI_BAS AND CL_SOLDDATE_SEND IS NOT NULL) "
            "FROM ARAC WHERE SASE_NO IN ('TSTSOLDV000000001', 'TSTSOLDV000000002', 'TSTSOLDV000000003X')"));
        QCOMPARE(r.value(0, 0).toInt(), 3);
        QCOMPARE(r.value(0, 1).toInt(), 20);
        QVERIFY(r.value(0, 2).toBool());
        f->listele();
        QVERIFY(listed(f).isEmpty());
        QVERIFY(ui->drained());
        delete f;
    }
};

VELMORA_TEST_MAIN(TstSoldDateFile)
#include "tst_sold_date_file.moc"
