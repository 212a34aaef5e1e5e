// The warranty reports: the claim criteria to the claim list as one case table over a small
// fixture of claims, the dialog's own checks, and the walk from the launcher through the
// sub-menu to the list, its two printouts (read back with pdftotext) and its export.
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/dm/data_module.h"
#include "core/grid/grid_view.h"
#include "core/print/report_print.h"
#include "core/runtime/runtime_state.h"
#include "core/services/neighbours.h"
#include "reports/claim_criteria.h"
#include "reports/claim_list.h"
#include "reports/report_framework.h"
#include "reports/reports_launcher.h"
#include "reports/reports_services.h"
#include "reports/warranty_menu.h"
#include "tests/core/tst_startup_fixture.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_main.h"

#include <QApplication>
#include <QDir>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

QString runTool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000)) return {};
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

QWidget *topLevel(const QString &name)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == name) return w;
    return nullptr;
}

// The claim numbers of the fixture's dealers in a list's rows.
QString fixtureClaims(Dataset &d)
{
    QStringList out;
    for (int r = 0; r < d.recordCount(); ++r)
        if (d.rowValue(r, u"CL_BAYI"_s).toString().startsWith(u"T60"_s))
            out << QString::number(qint64(d.rowValue(r, u"CL_CLAIMNO"_s).toDouble()));
    return out.join(u',');
}

}   // namespace

class TstWarrantyReports : public QObject {
    Q_OBJECT
    std::unique_ptr<StartupTestEnv> env;
    PgConnection &db() { return DM1().Database1(); }
    // Runs each statement of a script (separated by ";" at a line end).
    void execAll(const QString &script)
    {
        for (const QString &st : script.split(u";\n"_s))
            if (!st.trimmed().isEmpty()) db().exec(st);
    }

    void loginAs(const QString &login, int org = 3)
    {
        CurrentUser = t_user();
        CurrentUser.login = login;
        CurrentUser.name = login.toUpper();
        CurrentUser.u_type = u"K"_s;
        CurrentUser.org_tip = qint16(org);
    }

private Q_SLOTS:
    void initTestCase()
    {
        env = std::make_unique<StartupTestEnv>();
        DM1().Database1().open(TestDatabase::instance().adminSettings(TestDatabase::instance().firmSchema()));
        SetMainConnection(&DM1().Database1());
        // Two dealers of the two organisations, a model of each, and claims of every status.
        execAll(uR"(
INSERT INTO SERVISLR (SER_KOD, SER_ADI, SER_ADI2, ORG_TIP, DURUM) VALUES
    ('T60A', 'ALFA OTOMOTİV', 'ALFA', 1, '1'), ('T60B', 'BETA OTOBÜS', 'BETA', 2, '1');
INSERT INTO MODEL (ARC_MODEL_KODU, MODEL, ORG_TIP) VALUES ('T60M1', 'TEST BİNEK', 1), ('T60M2', 'TEST OTOBÜS', 2);
INSERT INTO CLAIMM (CL_BAYI, CL_CLAIMNO, CL_SASE, CL_ISEMRI, CL_ARACTIP, CL_GARTIP, CL_DURUM, CL_ILETDRM, CL_TAMIRTRH,
                    CL_BASTRH, CL_GONTRH, CL_KONTTRH, CL_PLAKA, CL_OPERKOD) VALUES
    ('T60A', 900001, 'CH001', 'IE1', 'T60M1', 'W', 'O', 'D', '2026-03-10 15:30', NULL, '2026-03-12 09:00', '2026-03-13', '34AB001', 'F10'),
    ('T60A', 900002, 'CH002', 'IE2', 'T60M1', 'E', 'R', NULL, NULL, '2026-03-10 08:00', '2026-03-12 23:30', '2026-03-13', '34AB002', NULL),
    ('T60A', 900003, 'CH003', 'IE3', 'T60M1', 'W', 'D', 'G', '2026-03-11', NULL, '2026-03-13', '2026-03-14', NULL, NULL),
    ('T60A', 900004, 'CH004', 'IE4', 'T60M1', 'W', 'U', 'O', '2026-03-09 23:59:59', NULL, '2026-03-13', '2026-03-14', NULL, NULL),
    ('T60B', 900005, 'CH005', 'IE5', 'T60M2', 'P', NULL, 'B', '2026-03-11', NULL, '2026-03-14', NULL, NULL, NULL),
    ('T60B', 900006, 'CH006', 'IE6', 'T60M2', 'W', 'B', 'R', '2026-03-12', NULL, '2026-03-14', '2026-03-15', NULL, NULL),
    ('T60B', 900007, 'CH007', 'IE7', 'T60M2', 'S', 'E', 'D', '2026-03-12', NULL, '2026-03-15', '2026-03-16', NULL, NULL);
INSERT INTO CLAIMI (CI_BAYI, CI_CLAIMNO, CI_HATANO, CI_TIP, CI_SIRANO, CI_KOD, CI_AD, CI_SURE, CI_MIKTAR, CI_TTUTAR, CI_GUNTUTAR) VALUES
    ('T60A', 900001, 1, 2, 1, 'P100', 'FİLTRE', NULL, 1, 1000, 900),
    ('T60A', 900001, 1, 1, 2, 'L10', 'FİLTRE DEĞİŞİMİ', 2.5, 1, 250, 250),
    ('T60A', 900002, 1, 1, 1, 'P100', 'KOD PARÇAYA BENZEYEN İŞÇİLİK', 1, 1, 100, 0),
    ('T60A', 900003, 1, 4, 1, 'P100', 'DIŞ ALIM FİLTRE', NULL, 1, 300, 300),
    ('T60B', 900005, 1, 3, 1, 'L10', 'DIŞ İŞÇİLİK', 1, 1, 400, 350);
INSERT INTO CLAIMHIST (CL_BAYI, CL_CLAIMNO, INS_DATE, CL_DURUM) VALUES
    ('T60A', 900001, '2026-03-12 09:05', NULL), ('T60A', 900001, '2026-03-13 10:00', 'O'),
    ('T60A', 900003, '2026-03-13 11:00', 'B'), ('T60A', 900003, '2026-03-14 11:00', 'D');
INSERT INTO BAYILOG (BAYI, TARIH, ISLEM) VALUES ('T60A', '2026-03-20 17:45', 'CLA'), ('T60A', '2026-03-21 08:00', 'IEA');
)"_s);
    }
    void cleanupTestCase() { SetMainConnection(nullptr); }

    // --- the claim criteria to the claim list ----------------------------------------------
    void criteriaToClaims_data()
    {
        QTest::addColumn<int>("status");       // sec1
        QTest::addColumn<int>("sent");         // sec2
        QTest::addColumn<int>("dealerOrg");
        QTest::addColumn<int>("firstNo");
        QTest::addColumn<int>("lastNo");
        QTest::addColumn<QDate>("repairFrom");
        QTest::addColumn<QDate>("repairTo");
        QTest::addColumn<QString>("chassis");
        QTest::addColumn<QString>("part");
        QTest::addColumn<QString>("labour");
        QTest::addColumn<QString>("claims");
        QTest::addColumn<QString>("description");
        const QDate none;
        QTest::newRow("nothing") << 7 << 5 << -1 << 0 << 0 << none << none << "" << "" << ""
                                 << "900001,900002,900003,900004,900005,900006,900007" << "";
        QTest::newRow("Onay") << 0 << 5 << -1 << 0 << 0 << none << none << "" << "" << "" << "900001" << " Durum=O";
        QTest::newRow("Red") << 1 << 5 << -1 << 0 << 0 << none << none << "" << "" << "" << "900002" << " Durum=R";
        QTest::newRow("Düzeltme takes the corrected too")
            << 2 << 5 << -1 << 0 << 0 << none << none << "" << "" << "" << "900003,900004" << " Durum=D";
        QTest::newRow("Düzeltildi") << 3 << 5 << -1 << 0 << 0 << none << none << "" << "" << "" << "900004" << " Durum=U";
        QTest::newRow("Onay Bekleyen: new and checked")
            << 4 << 5 << -1 << 0 << 0 << none << none << "" << "" << "" << "900005,900006" << " Durum=B";
        QTest::newRow("Kontrol Edilmedi: no check date")
            << 5 << 5 << -1 << 0 << 0 << none << none << "" << "" << "" << "900005" << " Durum=Y";
        QTest::newRow("Ekstre") << 6 << 5 << -1 << 0 << 0 << none << none << "" << "" << "" << "900007" << " Durum=E";
        QTest::newRow("İletilmedi: empty and B")
            << 7 << 0 << -1 << 0 << 0 << none << none << "" << "" << "" << "900002,900005" << " İletim=B";
        QTest::newRow("İletilecek") << 7 << 1 << -1 << 0 << 0 << none << none << "" << "" << "" << "900003" << " İletim=G";
        QTest::newRow("İletildi") << 7 << 2 << -1 << 0 << 0 << none << none << "" << "" << "" << "900001,900007" << " İletim=D";
        QTest::newRow("İletim Onay") << 7 << 3 << -1 << 0 << 0 << none << none << "" << "" << "" << "900004" << " İletim=O";
        QTest::newRow("İletim Red") << 7 << 4 << -1 << 0 << 0 << none << none << "" << "" << "" << "900006" << " İletim=R";
        QTest::newRow("bus dealers") << 7 << 5 << 2 << 0 << 0 << none << none << "" << "" << "" << "900005,900006,900007" << "";
        QTest::newRow("only the upper claim number")
            << 7 << 5 << -1 << 0 << 900002 << none << none << "" << "" << "" << "900001,900002" << " Cl.No<=900002";
        QTest::newRow("claim number range")
            << 7 << 5 << -1 << 900003 << 900004 << none << none << "" << "" << "" << "900003,900004"
            << " Cl.No>=900003 Cl.No<=900004";
        // One day, any time of it; the claim without repair date counts by its work start.
        QTest::newRow("one repair day with the start-date fallback")
            << 7 << 5 << -1 << 0 << 0 << QDate(2026, 3, 10) << QDate(2026, 3, 10) << "" << "" << ""
            << "900001,900002" << " Tamir Trh>=10.03.2026 Tamir Trh<=10.03.2026";
        QTest::newRow("chassis list") << 7 << 5 << -1 << 0 << 0 << none << none << "CH002\n CH006 " << "" << ""
                                      << "900002,900006" << " Şase=CH002,CH006";
        // The part code on a labour line does not count as the part.
        QTest::newRow("part code: part and outside purchase lines only")
            << 7 << 5 << -1 << 0 << 0 << none << none << "" << "P100" << "" << "900001,900003" << " Parça=P100";
        QTest::newRow("labour code: labour and outside labour lines")
            << 7 << 5 << -1 << 0 << 0 << none << none << "" << "" << "L10" << "900001,900005" << " İşçilik=L10";
        QTest::newRow("labour code standing only on part lines")
            << 7 << 5 << -1 << 0 << 0 << none << none << "" << "" << "FİLTRE" << "" << " İşçilik=FİLTRE";
    }
    void criteriaToClaims()
    {
        QFETCH(int, status);
        QFETCH(int, sent);
        QFETCH(int, dealerOrg);
        QFETCH(int, firstNo);
        QFETCH(int, lastNo);
        QFETCH(QDate, repairFrom);
        QFETCH(QDate, repairTo);
        QFETCH(QString, chassis);
        QFETCH(QString, part);
        QFETCH(QString, labour);
        QFETCH(QString, claims);
        QFETCH(QString, description);
        TSorgu s;
        ClearSorgu(s);
        s.sec1 = status;
        s.sec2 = sent;
        s.BayiOrg = dealerOrg;
        s.SorguSecLInt1 = firstNo;
        s.SorguSecLInt2 = lastNo;
        if (repairFrom.isValid()) s.trh1 = QDateTime(repairFrom, QTime(0, 0));
        if (repairTo.isValid()) s.trh2 = QDateTime(repairTo, QTime(0, 0));
        s.SorguStrY = chassis;
        s.Model1 = part;
        s.Tip1 = labour;
        QString d;
        const ReportQuery q = TFormClaimAList::BuildQuery(s, &d);
        Dataset list;
        q.applyTo(list);
        list.open();
        QCOMPARE(fixtureClaims(list), claims);
        QCOMPARE(d, description);
        // Any other flag than 'T' runs the list without conditions.
        s.GeriDon = u"0"_s;
        QCOMPARE(TFormClaimAList::BuildQuery(s).boundValues(), QVariantList{});
    }

    // --- the dialog -------------------------------------------------------------------------
    void dialogRefusesAClaimNumberThatIsNoWholeNumber()
    {
        ScriptedUiScope ui;
        loginAs(u"t60.user"_s);
        ResetClaimCriteria();
        bool stayedOpen = false;
        ui->onDialog(u"FormClaimASor"_s, [&](QDialog *d) {
            d->findChild<QLineEdit *>(u"edTalepNo2"_s)->setText(u"12a"_s);
            d->findChild<QPushButton *>(u"btnTamam"_s)->click();
            stayedOpen = d->result() != QDialog::Accepted;
            // Mode 1 has no item-type and inspection criteria; both radio groups start at "Tümü".
            [&] {
                QVERIFY(!d->findChild<QGroupBox *>(u"rgKalemTip"_s));
                QVERIFY(d->findChild<QRadioButton *>(u"rgDurum7"_s)->isChecked());
                QVERIFY(d->findChild<QRadioButton *>(u"rgIletim5"_s)->isChecked());
            }();
            d->findChild<QLineEdit *>(u"edTalepNo2"_s)->setText(u"12"_s);
            d->findChild<QPushButton *>(u"btnTamam"_s)->click();
            return d->result();
        });
        TSorgu s;
        GetClaimReportCriteria(1, s);
        QVERIFY(stayedOpen);
        QVERIFY(ui->shownContaining(u"tam sayı"_s));
        QCOMPARE(s.GeriDon, u"T"_s);
        QCOMPARE(s.SorguSecLInt2, 12);
        QCOMPARE(s.SorguSecLInt1, 0);
        QCOMPARE(s.sec1, 7);
        // Mode 2 shows them; "Vazgeç" keeps what the last "Tamam" stored.
        ui->onDialog(u"FormClaimASor"_s, [&](QDialog *d) {
            [&] {
                QVERIFY(d->findChild<QGroupBox *>(u"rgKalemTip"_s));
                QCOMPARE(d->findChild<QLineEdit *>(u"edTalepNo2"_s)->text(), u"12"_s);
            }();
            d->findChild<QLineEdit *>(u"edTalepNo2"_s)->setText(u"99"_s);
            d->findChild<QPushButton *>(u"btnVazgec"_s)->click();
            return d->result();
        });
        GetClaimReportCriteria(2, s);
        QCOMPARE(s.GeriDon, u"0"_s);
        QCOMPARE(s.SorguSecLInt2, 12);
        ResetClaimCriteria();
    }

    void pickersFillTheirBoxes()
    {
        ScriptedUiScope ui;
        ResetClaimCriteria();
        NeighbourServices keep = Neighbours();
        Neighbours().pickVehicle = [](int, int, double) { return u"CH005"_s; };
        Neighbours().pickLabourOperation = [](int, TDonPara &r) { r.KodStr = u"ABCDEFGH"_s; };
        Neighbours().pickStockItem = [](int) {
            TypeStok s;
            s.StokKod = u"P100"_s;
            return s;
        };
        ui->onDialog(u"FormClaimASor"_s, [](QDialog *d) {
            auto *chassis = d->findChild<QPlainTextEdit *>(u"mmSase"_s);
            chassis->setPlainText(u"CH001"_s);
            d->findChild<QPushButton *>(u"btnmmSase"_s)->click();
            for (const char *b : {"btnedParca", "btnedAriza", "btnedIscilik"})
                d->findChild<QAbstractButton *>(QString::fromLatin1(b))->click();
            [&] {
                QCOMPARE(chassis->toPlainText(), u"CH001\nCH005"_s);
                QCOMPARE(d->findChild<QLineEdit *>(u"edParca"_s)->text(), u"P100"_s);
                QCOMPARE(d->findChild<QLineEdit *>(u"edAriza"_s)->text(), u"ABCDEF"_s);
                QCOMPARE(d->findChild<QLineEdit *>(u"edIscilik"_s)->text(), u"ABCDEFGH"_s);
            }();
            d->findChild<QPushButton *>(u"btnVazgec"_s)->click();
            return d->result();
        });
        TSorgu s;
        GetClaimReportCriteria(1, s);
        Neighbours() = keep;
        ResetClaimCriteria();
    }

    // --- the walk: launcher, sub-menu, dialog, list, printouts, export -------------------
    void claimListFromTheLauncher()
    {
        ScriptedUiScope ui;
        loginAs(u"t60.user"_s);
        ResetClaimCriteria();
        db().exec(u"INSERT INTO RAPPER (LOGIN_NAME, RAPOR_NO, YETKI) VALUES ('t60.user', 5, 1)"_s);
        const int logRowsBefore =
            db().exec(u"SELECT count(*) FROM LOGISLEM WHERE MODUL = 'FormGarantiGenel' AND DETAIL = 'btnClaimListe'"_s).value(0, 0).toInt();
        ShowReportsLauncher();
        auto *launcher = qobject_cast<TFormListe *>(topLevel(u"FormListe"_s));
        QVERIFY(launcher);
        QVERIFY(launcher->button(u"btnGarantiRapor"_s)->isEnabled());
        launcher->button(u"btnGarantiRapor"_s)->click();
        auto *menu = qobject_cast<TFormGarantiGenel *>(topLevel(u"FormGarantiGenel"_s));
        QVERIFY(menu && menu->isVisible());
        SaveScreenshot(menu, u"warranty_menu.png"_s);

        QTemporaryDir dir;
        const QString listPdf = dir.filePath(u"liste.pdf"_s), detailPdf = dir.filePath(u"ayrintili.pdf"_s);
        const QString xlsx = dir.filePath(u"claims.xlsx"_s);
        QString rows;
        ui->onDialog(u"FormClaimASor"_s, [](QDialog *d) {
            auto *dealers = d->findChild<QComboBox *>(u"lcBayi"_s);
            dealers->setCurrentIndex(dealers->findData(u"T60A"_s));
            SaveScreenshot(d, u"warranty_claim_criteria.png"_s);
            d->findChild<QPushButton *>(u"btnTamam"_s)->click();
            return d->result();
        });
        ui->fileName(xlsx);
        ui->onDialog(u"FormClaimAList"_s, [&](QDialog *d) {
            auto *f = static_cast<TFormClaimAList *>(d);
            rows = fixtureClaims(*f->Query1);
            // The items follow the current claim.
            f->Query1->first();
            const int firstItems = f->QClaimI->recordCount();
            f->Query1->next();
            const int secondItems = f->QClaimI->recordCount();
            [&] {
                QCOMPARE(firstItems, 2);
                QCOMPARE(secondItems, 1);
                QCOMPARE(f->lblBayiAdi->text(), u"ALFA OTOMOTİV"_s);
                QCOMPARE(WritePdf(f->statusReport(false), listPdf), QString());
                QCOMPARE(WritePdf(f->statusReport(true), detailPdf), QString());
            }();
            f->Query1->first();
            SaveScreenshot(d, u"warranty_claim_list.png"_s);
            f->btnExcel->click();
            f->btnKapat->click();
            return d->result();
        });
        menu->button(u"btnClaimListe"_s)->click();
        QVERIFY2(ui->drained(), qPrintable(ui->texts().join(u" | "_s)));
        QCOMPARE(rows, u"900001,900002,900003,900004"_s);
        QCOMPARE(db().exec(u"SELECT count(*) FROM LOGISLEM WHERE MODUL = 'FormGarantiGenel' AND DETAIL = 'btnClaimListe'"_s)
                     .value(0, 0)
                     .toInt(),
                 logRowsBefore + 1);

        // The printout: dealer header with its last claim upload, the claims' item totals, and
        // the dealer's footer summing its claims (1000 + 250 + 100 + 300 asked).
        const QString list = runTool(u"pdftotext"_s, {u"-layout"_s, listPdf, u"-"_s});
        QVERIFY2(list.contains(u"GARANTİ TALEP DURUM RAPORU"_s), qPrintable(list));
        QVERIFY(list.contains(u"Bayi:T60A"_s));
        QVERIFY(list.contains(u"Güncel. Tarihi: 20.03.2026 17:45"_s));
        QVERIFY(list.contains(u"1.650,00"_s));
        QVERIFY(list.contains(u"1.450,00"_s));
        QVERIFY(!list.contains(u"K.Tip"_s));
        const QString detail = runTool(u"pdftotext"_s, {u"-layout"_s, detailPdf, u"-"_s});
        QVERIFY(detail.contains(u"K.Tip"_s));
        QVERIFY(detail.contains(u"DSTN"_s));
        QVERIFY(detail.contains(u"FİLTRE DEĞİŞİMİ"_s));

        const QString sheet = runTool(u"/usr/bin/python3"_s, {u"-c"_s, uR"(
import openpyxl, sys
ws = openpyxl.load_workbook(sys.argv[1]).active
print("|".join(str(c.value) for c in ws[1]))
print(ws.max_row)
)"_s, xlsx});
        QVERIFY2(sheet.contains(u"Talep No"_s) && sheet.contains(u"Bayi Adı"_s), qPrintable(sheet + ui->texts().join(u" | "_s) + QDir(dir.path()).entryList().join(u","_s)));
        QCOMPARE(sheet.trimmed().section(u'\n', -1).toInt(), 5);   // header and four claims

        // Cancelled: nothing runs and nothing is logged.
        ui->onDialog(u"FormClaimASor"_s, [](QDialog *d) {
            d->findChild<QPushButton *>(u"btnVazgec"_s)->click();
            return d->result();
        });
        menu->button(u"btnClaimListe"_s)->click();
        QVERIFY(ui->drained());
        QCOMPARE(db().exec(u"SELECT count(*) FROM LOGISLEM WHERE MODUL = 'FormGarantiGenel' AND DETAIL = 'btnClaimListe'"_s)
                     .value(0, 0)
                     .toInt(),
                 logRowsBefore + 1);
        menu->close();
        launcher->hide();
        ResetClaimCriteria();
    }

    void emptyListStillOpens()
    {
        ScriptedUiScope ui;
        bool opened = false;
        ui->onDialog(u"FormClaimAList"_s, [&](QDialog *d) {
            opened = static_cast<TFormClaimAList *>(d)->Query1->isEmpty();
            return int(QDialog::Rejected);
        });
        TSorgu s;
        ClearSorgu(s);
        s.SorguSecStr = u"YOKBAYI"_s;
        ShowClaimListReport(s);
        QVERIFY(opened);
        QVERIFY(ui->messages.isEmpty());
    }
};

VELMORA_TEST_MAIN(TstWarrantyReports)
#include "tst_warranty_reports.moc"
