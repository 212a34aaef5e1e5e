// Core stock entry and the critical stock list offscreen: an unsaved change keeps the filter;
// "Listeyi Sıfırla" clears only its own service type and vehicle group; adding a part that is
// listed only moves to it; the full 18-character code is stored; the Excel import lists the
// unknown codes and caches the rest, and a quantity that is not a whole number caches nothing;
// a user without the write right only looks. The critical stock figures follow the work-order
// rule, and a part is set and withdrawn through the procedures with user and time.
#include "core/db/dataset.h"
#include "core/dm/data_module.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_view.h"
#include "parts/core_stock.h"
#include "parts/critical_stock.h"
#include "parts/parts_services.h"
#include "parts/stock_list.h"
#include "tests/parts/parts_fixture.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_main.h"

#include <QAbstractButton>
#include <QFile>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const QString kLongCode = u"NMA-1234567-89-018"_s;   // 18 characters

// Writes the rows to the first sheet of an .xlsx workbook with openpyxl; numbers stay numbers.
bool writeWorkbook(const QString &path, const QList<QStringList> &rows)
{
    const QString py = QStringLiteral(
        "import sys, json\nfrom openpyxl import Workbook\nwb = Workbook(); ws = wb.active\n"
        "for r in json.loads(sys.argv[2]): ws.append([int(c) if c.isdigit() else c for c in r])\n"
        "wb.save(sys.argv[1])\n");
    QStringList json;
    for (const QStringList &r : rows) {
        QStringList cells;
        for (const QString &c : r) cells << QLatin1Char('"') + c + QLatin1Char('"');
        json << QLatin1Char('[') + cells.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    QProcess p;
    p.start(u"/usr/bin/python3"_s, {u"-c"_s, py, path, QLatin1Char('[') + json.join(QLatin1Char(',')) + QLatin1Char(']')});
    p.waitForFinished(30000);
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QStringList codes(Dataset *ds)
{
    QStringList out;
    for (int r = 0; r < ds->recordCount(); ++r) out << ds->rowValue(r, u"STOK_KOD"_s).toString();
    return out;
}

}   // namespace

class TstCoreStock : public QObject {
    Q_OBJECT
    PgConnection &db = DM1().Database1();
    QTemporaryDir tmp;

    QVariant one(const QString &sql) { return db.exec(sql).value(0, 0); }
    int count(const QString &sql) { return one(sql).toInt(); }

    // The core form as the maintenance menu opens it, on service type A and cars.
    std::unique_ptr<TFormCoreStok> openCore()
    {
        auto f = std::make_unique<TFormCoreStok>();
        f->show();
        return f;
    }
    void setQuantity(TFormCoreStok &f, const QString &code, int quantity)
    {
        QVERIFY(f.QCore->locate(u"STOK_KOD"_s, code));
        QAbstractItemModel *m = f.DSCore;
        QVERIFY(m->setData(m->index(f.QCore->recNo(), f.DSCore->columnOfField(u"CORE_MIK"_s)), quantity, Qt::EditRole));
    }

private Q_SLOTS:
    void initTestCase()
    {
        db.open(PartsDbSettings());
        SetMainConnection(&db);
        DM1().UniConnection1().open(PartsDbSettings());
        QVERIFY(tmp.isValid());
    }
    void cleanupTestCase()
    {
        DM1().UniConnection1().close();
        SetMainConnection(nullptr);
        db.close();
    }
    void init()
    {
        CurrentUser = PartsUser();
        CurrentUser.ser_stok = u"Y"_s;
        CurrentUser.per_kod = u"1207"_s;
        // the procedures on the second connection record the session's personnel code
        BindTestSession(DM1().UniConnection1(), CurrentUser.login, CurrentUser.per_kod);
        LoadPartsFixture(db);
        db.execScript(u"DELETE FROM STOKC; DELETE FROM CEKIRDEKVERI; DELETE FROM CEKIRDEKVERI_LOG;"
                      "INSERT INTO STOK (STOK_NO, STOK_KOD_NO, STOK_ADI_TR) VALUES (20, 'NMA-1234567-89-018', 'UZUN KODLU CONTA'),"
                      " (21, 'CS-01', 'PARÇA 1'), (22, 'CS-02', 'PARÇA 2'), (23, 'CS-03', 'PARÇA 3'), (24, 'CS-04', 'PARÇA 4'),"
                      " (25, 'CS-05', 'PARÇA 5'), (26, 'CS-06', 'PARÇA 6'), (27, 'CS-07', 'PARÇA 7');"
                      "INSERT INTO STOKC (BAYI_TIP, ARAC_GRP, STOK_KOD, CORE_MIK) VALUES ('A', 1, 'ABC-001', 2),"
                      " ('A', 1, 'İÇ-100', 3), ('A', 4, 'TB-500', 5), ('A', 4, 'O''N-7', 1), ('B', 4, 'TB-500', 8),"
                      " ('A', 2, 'ABC-001', 4);"_s);
    }

    // An unsaved quantity keeps "Binek" chosen and says why; after "Sakla" the switch works.
    // Adding a listed part only moves to it; "Vazgeç" drops an added one; the full code is kept.
    void filterAndCache()
    {
        ScriptedUiScope ui;
        auto f = openCore();
        QCOMPARE(f->serviceType(), u"A"_s);
        QCOMPARE(f->vehicleGroup(), 1);
        QCOMPARE(codes(f->QCore), (QStringList{u"ABC-001"_s, u"İÇ-100"_s}));
        QCOMPARE(f->QCore->value(u"STOK_ADI"_s).toString(), u"IŞIK ÜNİTESİ"_s);
        QCOMPARE(f->lblKayitAdet->text(), u"2"_s);
        setQuantity(*f, u"ABC-001"_s, 9);

        f->chooseVehicleGroup(2);   // Otobüs
        QVERIFY(ui->shown(u"Değişikliği Saklayın yada İptal edin!"_s));
        QCOMPARE(f->vehicleGroup(), 1);
        QVERIFY(f->rgAracGrubu->button(0)->isChecked());
        QCOMPARE(f->QCore->recordCount(), 2);
        f->chooseServiceType(1);
        QCOMPARE(f->serviceType(), u"A"_s);
        QCOMPARE(count(u"SELECT CORE_MIK FROM STOKC WHERE BAYI_TIP = 'A' AND ARAC_GRP = 1 AND STOK_KOD = 'ABC-001'"_s), 2);

        QVERIFY(f->btnSaklaClick());
        QCOMPARE(count(u"SELECT CORE_MIK FROM STOKC WHERE BAYI_TIP = 'A' AND ARAC_GRP = 1 AND STOK_KOD = 'ABC-001'"_s), 9);
        ui->clear();
        f->chooseVehicleGroup(2);
        QVERIFY(ui->messages.isEmpty());
        QCOMPARE(f->vehicleGroup(), 4);
        QCOMPARE(codes(f->QCore), (QStringList{u"O'N-7"_s, u"TB-500"_s}));

        // A listed part: the cursor moves, the quantity stays, nothing is pending.
        f->QCore->first();
        f->addPart(u"TB-500"_s, u"OTOBÜS FİLTRE"_s);
        QCOMPARE(f->QCore->value(u"STOK_KOD"_s).toString(), u"TB-500"_s);
        QCOMPARE(f->QCore->value(u"CORE_MIK"_s).toInt(), 5);
        QVERIFY(!f->hasPendingChanges());
        // A new one is appended with quantity 1 into the cache; "Vazgeç" drops it again.
        f->addPart(u"X%_9"_s, u"YÜZDE PARÇA"_s);
        QCOMPARE(f->QCore->recordCount(), 3);
        QCOMPARE(f->QCore->value(u"CORE_MIK"_s).toInt(), 1);
        QCOMPARE(f->QCore->value(u"BAYI_TIP"_s).toString(), u"A"_s);
        QCOMPARE(f->QCore->value(u"ARAC_GRP"_s).toInt(), 4);
        f->btnVazgecClick();
        QCOMPARE(f->QCore->recordCount(), 2);
        QVERIFY(!f->hasPendingChanges());

        // The part list: a code prefix, then Enter on the current row's own code adds it.
        f->edStokKodu->setText(u"nma-1234"_s);
        QTest::keyClick(f->edStokKodu, Qt::Key_Return);
        QCOMPARE(f->QStok->recordCount(), 1);
        f->edStokKodu->setText(kLongCode);
        QTest::keyClick(f->edStokKodu, Qt::Key_Return);
        QCOMPARE(f->QCore->value(u"STOK_KOD"_s).toString(), kLongCode);
        f->edStokAdi->setText(u"ışık"_s);
        QTest::keyClick(f->edStokAdi, Qt::Key_Return);
        QCOMPARE(f->QStok->recordCount(), 2);
        // The searched-for code positions the list, ignoring case.
        f->edAranan->setText(u"tb"_s);
        QTest::keyClick(f->edAranan, Qt::Key_Return);
        QCOMPARE(f->QCore->value(u"STOK_KOD"_s).toString(), u"TB-500"_s);

        // Closing with the pending row is refused; after "Sakla" the whole code is stored.
        f->close();
        QVERIFY(f->isVisible());
        QVERIFY(f->btnSaklaClick());
        QCOMPARE(one(u"SELECT STOK_KOD FROM STOKC WHERE BAYI_TIP = 'A' AND ARAC_GRP = 4 AND CORE_MIK = 1 AND STOK_KOD LIKE 'NMA%'"_s)
                     .toString(),
                 kLongCode);
        SaveScreenshot(f.get(), u"parts_core_stock.png"_s);
        f->close();
        QVERIFY(!f->isVisible());
    }

    // "Listeyi Sıfırla" removes the current service type and vehicle group only.
    void resetTouchesOnlyItsFilter()
    {
        ScriptedUiScope ui;
        auto f = openCore();
        f->chooseVehicleGroup(2);
        ui->answer(Answer::No);
        f->btnSifirlaClick();
        QCOMPARE(count(u"SELECT count(*) FROM STOKC"_s), 6);
        ui->answer(Answer::Yes);
        f->btnSifirlaClick();
        QVERIFY(ui->shown(u"Silinsin mı?"_s));
        QCOMPARE(f->QCore->recordCount(), 0);
        QCOMPARE(count(u"SELECT count(*) FROM STOKC WHERE BAYI_TIP = 'A' AND ARAC_GRP = 4"_s), 0);
        QCOMPARE(count(u"SELECT count(*) FROM STOKC"_s), 4);
        QCOMPARE(count(u"SELECT count(*) FROM STOKC WHERE BAYI_TIP = 'B' AND ARAC_GRP = 4"_s), 1);
    }

    // Header and 10 rows, 2 codes unknown: 8 rows cached (one of them updates a listed part),
    // the 2 codes listed, nothing written before "Sakla".
    void excelImportListsUnknownCodes()
    {
        ScriptedUiScope ui;
        const QString file = tmp.filePath(u"core.xlsx"_s);
        QList<QStringList> rows{{u"Kod"_s, u"Adet"_s}};
        for (int i = 1; i <= 7; ++i) rows << QStringList{u"CS-0%1"_s.arg(i), QString::number(i + 1)};
        rows << QStringList{u"YOK-1"_s, u"3"_s} << QStringList{u" ABC-001 "_s, u"12"_s} << QStringList{u"YOK-2"_s, u"1"_s}
             << QStringList{QString(), u"4"_s};
        QVERIFY(writeWorkbook(file, rows));
        auto f = openCore();
        f->btnExcel->click();
        QVERIFY(f->pnlExcel->isVisible());
        f->edExcelDosya->setText(file);
        f->btnExcelAktar->click();
        QVERIFY(ui->shown(u"Aktarım tamamlandı"_s));
        QCOMPARE(f->mmBulunmayan->toPlainText(), u"YOK-1\nYOK-2"_s);
        SaveScreenshot(f.get(), u"parts_core_stock_excel.png"_s);
        QCOMPARE(f->QCore->recordCount(), 9);
        QVERIFY(f->QCore->locate(u"STOK_KOD"_s, u"ABC-001"_s));
        QCOMPARE(f->QCore->value(u"CORE_MIK"_s).toInt(), 12);
        QVERIFY(f->QCore->locate(u"STOK_KOD"_s, u"CS-07"_s));
        QCOMPARE(f->QCore->value(u"CORE_MIK"_s).toInt(), 8);
        QCOMPARE(f->QCore->value(u"STOK_ADI"_s).toString(), u"PARÇA 7"_s);
        QCOMPARE(count(u"SELECT count(*) FROM STOKC WHERE BAYI_TIP = 'A' AND ARAC_GRP = 1"_s), 2);
        QVERIFY(f->btnSaklaClick());
        QCOMPARE(count(u"SELECT count(*) FROM STOKC WHERE BAYI_TIP = 'A' AND ARAC_GRP = 1"_s), 9);
        QCOMPARE(count(u"SELECT CORE_MIK FROM STOKC WHERE BAYI_TIP = 'A' AND ARAC_GRP = 1 AND STOK_KOD = 'ABC-001'"_s), 12);
    }

    // "Sayfa Nosu" picks the sheet: the second sheet's rows are read, a sheet the workbook
    // lacks is refused and caches nothing.
    void excelImportReadsTheChosenSheet()
    {
        ScriptedUiScope ui;
        const QString file = tmp.filePath(u"two_sheets.xlsx"_s);
        QProcess p;
        p.start(u"/usr/bin/python3"_s,
                {u"-c"_s,
                 u"import sys\nfrom openpyxl import Workbook\nwb = Workbook()\n"
                 "wb.active.append(['CS-01', 77])\nws = wb.create_sheet('Ikinci')\n"
                 "ws.append(['CS-02', 9])\nwb.save(sys.argv[1])\n"_s,
                 file});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 0);
        auto f = openCore();
        f->btnExcel->click();
        f->edExcelDosya->setText(file);
        f->seSayfa->setValue(3);
        f->btnExcelAktar->click();
        QVERIFY(ui->lastText().startsWith(u"Hata:"_s));
        QVERIFY(!f->hasPendingChanges());
        f->seSayfa->setValue(2);
        f->cbBaslik->setChecked(false);
        f->btnExcelAktar->click();
        QVERIFY(ui->shown(u"Aktarım tamamlandı"_s));
        QVERIFY(f->QCore->locate(u"STOK_KOD"_s, u"CS-02"_s));
        QCOMPARE(f->QCore->value(u"CORE_MIK"_s).toInt(), 9);
        QVERIFY(!f->QCore->locate(u"STOK_KOD"_s, u"CS-01"_s) || f->QCore->value(u"CORE_MIK"_s).toInt() != 77);
    }

    // A quantity that is not a whole number is reported with its row and caches nothing; a
    // file that cannot be read says so.
    void excelImportRefusesBrokenQuantity_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::newRow("fraction") << u"2.5"_s;
        QTest::newRow("text") << u"iki"_s;
        QTest::newRow("empty") << QString();
        QTest::newRow("negative") << u"-3"_s;
    }
    void excelImportRefusesBrokenQuantity()
    {
        QFETCH(QString, quantity);
        ScriptedUiScope ui;
        auto f = openCore();
        const QVector<QStringList> sheet{{u"Kod"_s, u"Adet"_s}, {u"CS-01"_s, u"2"_s}, {u"YOK-1"_s, u"1"_s},
                                         {u"CS-02"_s, quantity}, {u"CS-03"_s, u"5"_s}};
        QVERIFY(!f->importSheet(sheet, 1, 2, true));
        QVERIFY(!f->hasPendingChanges());
        QCOMPARE(f->QCore->recordCount(), 2);
        QVERIFY(ui->lastText().startsWith(u"Hata:"_s));
        QVERIFY(!ui->shown(u"Aktarım tamamlandı"_s));
        QVERIFY(f->mmBulunmayan->toPlainText().contains(u"Satır 4:"_s));
        QVERIFY(f->mmBulunmayan->toPlainText().contains(u"YOK-1"_s));

        ui->clear();
        const QString bad = tmp.filePath(u"bozuk.xlsx"_s);
        QFile out(bad);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("bu bir Excel dosyası değil");
        out.close();
        f->edExcelDosya->setText(bad);
        f->runExcelImport();
        QVERIFY(ui->lastText().startsWith(u"Hata:"_s));
        QVERIFY(!f->hasPendingChanges());
    }

    // Without `ser_stok` "Y" the lists are shown but nothing can be changed.
    void readOnlyWithoutWriteRight()
    {
        CurrentUser.ser_stok = u"O"_s;
        ScriptedUiScope ui;
        auto f = openCore();
        QCOMPARE(f->QCore->recordCount(), 2);
        QVERIFY(!f->canWrite());
        QVERIFY(f->QCore->isReadOnly());
        for (QPushButton *b : {f->btnSakla, f->btnSifirla, f->btnExcel, f->btnVazgec}) QVERIFY(!b->isEnabled());
        f->addPart(u"TB-500"_s, u"OTOBÜS FİLTRE"_s);
        QCOMPARE(f->QCore->recordCount(), 2);
        QVERIFY(!f->importSheet({{u"CS-01"_s, u"2"_s}}, 1, 2, false));
        QVERIFY(!f->hasPendingChanges());
        QVERIFY(ui->messages.isEmpty());
    }

    // The figures follow the rule over the dealer's work orders of the last two calendar years;
    // a cancelled order and another dealer's order do not count. A part is set (recommended
    // stock, user, time, history) and withdrawn through the form; without a chosen dealer the
    // current row's service is used.
    void criticalStockSetAndWithdraw()
    {
        db.execScript(u"DELETE FROM ISEAYRIN WHERE SERVIS_KOD IN ('0000609901', '0000609902');"
                      "DELETE FROM ISEMRI WHERE SERVIS_KOD IN ('0000609901', '0000609902');"
                      "DELETE FROM SERVISLR WHERE SER_KOD IN ('0000609901', '0000609902');"
                      "INSERT INTO SERVISLR (SER_KOD, SER_ADI, SER_ADI2, SEHIR, ORG_TIP) VALUES"
                      " ('0000609901', 'DENEME OTOBÜS SERVİS', 'DENEME OTOBÜS', 'SİVAS', 2),"
                      " ('0000609902', 'DENEME OTO', 'DENEME OTO', 'SİVAS', 1);"
                      "INSERT INTO ISEMRI (SERVIS_KOD, IS_EMRI_NO, IPTAL, ARAC_GIRIS_TRH) VALUES"
                      " ('0000609901', 'T1', 'H', date_trunc('year', now()) - interval '1 year' + interval '2 months 3 days'),"
                      " ('0000609901', 'T2', 'H', date_trunc('year', now()) - interval '1 year' + interval '5 months'),"
                      " ('0000609901', 'T3', NULL, date_trunc('year', now()) + interval '4 days'),"
                      " ('0000609901', 'T4', 'E', date_trunc('year', now()) + interval '5 days'),"
                      " ('0000609901', 'T5', 'H', date_trunc('year', now()) - interval '3 years'),"
                      " ('0000609902', 'T1', 'H', date_trunc('year', now()) + interval '4 days');"
                      "INSERT INTO ISEAYRIN (SERVIS_KOD, ISEMRI_NO, SIRANO, STOK_KOD_NO, YEDEK_P_ADI, VERILEN_MIKTAR) VALUES"
                      " ('0000609901', 'T1', 1, 'TB-500', 'FİLTRE', 4), ('0000609901', 'T2', 1, 'TB-500', 'FİLTRE', 2),"
                      " ('0000609901', 'T3', 1, 'TB-500', 'FİLTRE', 3), ('0000609901', 'T4', 1, 'TB-500', 'FİLTRE', 100),"
                      " ('0000609901', 'T5', 1, 'TB-500', 'FİLTRE', 50), ('0000609901', 'T3', 2, 'YOK-9', 'KARTSIZ PARÇA', 1),"
                      " ('0000609902', 'T1', 1, 'TB-500', 'FİLTRE', 7);"
                      "INSERT INTO SERSTK (SER_KOD, STOK_KOD, MIKTAR) VALUES ('0000609901', 'TB-500', 6);"_s);
        ScriptedUiScope ui;
        QPointer<TFormKritikStokList> f = new TFormKritikStokList;
        QCOMPARE(f->QRapor->connection(), &DM1().UniConnection1());
        QVERIFY(f->cbBayi->findData(u"0000609901"_s) > 0);
        QCOMPARE(f->cbBayi->findData(u"0000609902"_s), -1);   // bus dealers only
        f->chooseDealer(u"0000609901"_s);
        f->show();
        QCOMPARE(f->QRapor->recordCount(), 2);
        QVERIFY(f->QRapor->locate(u"STOK_KOD_NO"_s, u"TB-500"_s));
        const Dataset &r = *f->QRapor;
        QCOMPARE(r.value(u"STOK_ADI_TR"_s).toString(), u"OTOBÜS FİLTRE"_s);
        QCOMPARE(r.value(u"Y1_3"_s).toDouble(), 4.0);
        QCOMPARE(r.value(u"Y1_6"_s).toDouble(), 2.0);
        QCOMPARE(r.value(u"Y1_MIK"_s).toDouble(), 6.0);
        QCOMPARE(r.value(u"Y1_ORT"_s).toDouble(), 0.5);
        QCOMPARE(r.value(u"Y1_FRE"_s).toInt(), 2);
        QCOMPARE(r.value(u"Y2_1"_s).toDouble(), 3.0);
        QCOMPARE(r.value(u"Y2_MIK"_s).toDouble(), 3.0);
        QCOMPARE(r.value(u"Y2_FRE"_s).toInt(), 1);
        QCOMPARE(r.value(u"KUME"_s).toString(), u"C"_s);
        QCOMPARE(r.value(u"STOK_MIK"_s).toDouble(), 6.0);
        const double computed =
            std::ceil(2 * std::max(r.value(u"Y2_ORT"_s).toDouble(), r.value(u"SON3AY_ORT"_s).toDouble()));
        QCOMPARE(r.value(u"TAVSIYE_STOK"_s).toDouble(), computed);
        QCOMPARE(r.field(u"Y1_1"_s).displayLabel(), u"Yıl 1 Oca"_s);
        QCOMPARE(r.field(u"Y2_8"_s).displayLabel(), u"Yıl 2 Agu"_s);
        QVERIFY(f->QRapor->locate(u"STOK_KOD_NO"_s, u"YOK-9"_s));
        QCOMPARE(r.value(u"STOK_ADI_TR"_s).toString(), u"KARTSIZ PARÇA"_s);
        SaveScreenshot(f, u"parts_critical_stock.png"_s);

        // "Parça Ekle" through the parts picker: a part the dealer never used, set to 7.
        ui->onDialog(u"FormStokBr"_s, [](QDialog *d) {
            auto *p = static_cast<TFormStokBr *>(d);
            p->edStokKod->setText(u"İÇ"_s);
            QTest::keyClick(p->edStokKod, Qt::Key_Return);
            if (!p->QStok->isActive() || !p->QStok->locate(u"STOK_KOD_NO"_s, u"İÇ-100"_s)) return int(QDialog::Rejected);
            p->btnSecClick();
            return d->result();
        });
        f->btnEkle->click();
        QVERIFY(f->pnlEdit->isVisible());
        QCOMPARE(f->edParcaKodu->text(), u"İÇ-100"_s);
        QCOMPARE(f->seTavsiye->value(), 1);
        f->seTavsiye->setValue(7);
        f->btnKaydet->click();
        QVERIFY(!f->pnlEdit->isVisible());
        QCOMPARE(f->QRapor->recordCount(), 3);
        QCOMPARE(f->QRapor->value(u"STOK_KOD_NO"_s).toString(), u"İÇ-100"_s);
        QCOMPARE(f->QRapor->value(u"TAVSIYE_STOK"_s).toDouble(), 7.0);
        QCOMPARE(f->QRapor->value(u"KUME"_s).toString(), u"D"_s);
        QCOMPARE(one(u"SELECT KULLANICI FROM CEKIRDEKVERI WHERE SERVIS_KOD = '0000609901' AND STOK_KOD_NO = 'İÇ-100'"_s).toInt(), 1207);
        QVERIFY(one(u"SELECT TARIH > now() - interval '1 minute' FROM CEKIRDEKVERI WHERE STOK_KOD_NO = 'İÇ-100'"_s).toBool());

        // "Düzenle" without a chosen dealer writes for the current row's service.
        f->chooseDealer(QString());
        f->btnYenileClick();
        QVERIFY(f->QRapor->locate(u"SERVIS_KOD;STOK_KOD_NO"_s, QVariantList{u"0000609901"_s, u"TB-500"_s}));
        f->btnDuzenle->click();
        QCOMPARE(f->seTavsiye->value(), int(computed));
        f->seTavsiye->setValue(12);
        f->btnKaydet->click();
        QCOMPARE(one(u"SELECT MIKTAR FROM CEKIRDEKVERI WHERE SERVIS_KOD = '0000609901' AND STOK_KOD_NO = 'TB-500'"_s).toInt(), 12);

        // "Parça Sil": No keeps it; Yes withdraws it, the list leaves it out, the history keeps both.
        f->chooseDealer(u"0000609901"_s);
        f->btnYenileClick();
        QVERIFY(f->QRapor->locate(u"STOK_KOD_NO"_s, u"TB-500"_s));
        ui->answer(Answer::No);
        f->btnSil->click();
        QCOMPARE(f->QRapor->recordCount(), 3);
        ui->answer(Answer::Yes);
        f->btnSil->click();
        QVERIFY(ui->shown(u"Seçilen parça listeden silinsin mi?"_s));
        QCOMPARE(f->QRapor->recordCount(), 2);
        QVERIFY(!f->QRapor->locate(u"STOK_KOD_NO"_s, u"TB-500"_s));
        QCOMPARE(one(u"SELECT IPTAL FROM CEKIRDEKVERI WHERE SERVIS_KOD = '0000609901' AND STOK_KOD_NO = 'TB-500'"_s).toInt(), 1);
        QCOMPARE(count(u"SELECT count(*) FROM CEKIRDEKVERI_LOG WHERE SERVIS_KOD = '0000609901' AND STOK_KOD_NO = 'TB-500'"_s), 2);
        QCOMPARE(count(u"SELECT count(*) FROM CEKIRDEKVERI_LOG WHERE STOK_KOD_NO = 'TB-500' AND IPTAL = 1 AND MIKTAR = 0"
                       " AND KULLANICI = 1207"_s), 1);

        // A personnel code that is not a number stops before anything is written.
        CurrentUser.per_kod = u"A12"_s;
        QVERIFY(f->QRapor->locate(u"STOK_KOD_NO"_s, u"İÇ-100"_s));
        ui->answer(Answer::Yes);
        f->btnSil->click();
        QVERIFY(ui->lastText().startsWith(u"Hata:"_s));
        QCOMPARE(one(u"SELECT IPTAL FROM CEKIRDEKVERI WHERE SERVIS_KOD = '0000609901' AND STOK_KOD_NO = 'İÇ-100'"_s).toInt(), 0);
        QCOMPARE(count(u"SELECT count(*) FROM CEKIRDEKVERI_LOG"_s), 3);
        QVERIFY(ui->drained());

        // The procedure refuses values outside its rule.
        bool refused = false;
        try {
            db.exec(u"SELECT * FROM SP_SET_CEKIRDEKVERI_STATU('0000609901', 'TB-500', 2, 1, 1)"_s);
        } catch (const DbError &) {
            refused = true;
        }
        QVERIFY(refused);
        f->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(f.isNull());
    }

    // The entry routines keep one window each.
    void singleInstances()
    {
        ScriptedUiScope ui;
        ShowCoreStockEntry();
        ShowCoreStockEntry();
        ShowCriticalStockList();
        ShowCriticalStockList();
        int core = 0, critical = 0;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName() == u"FormCoreStok"_s) ++core;
            if (w->objectName() == u"FormKritikStokList"_s) ++critical;
        }
        QCOMPARE(core, 1);
        QCOMPARE(critical, 1);
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == u"FormCoreStok"_s || w->objectName() == u"FormKritikStokList"_s) w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == u"FormCoreStok"_s) delete w;
    }
};

VELMORA_TEST_MAIN(TstCoreStock)
#include "tst_core_stock.moc"
