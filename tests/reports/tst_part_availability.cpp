// The part availability report over a small log: the lines and ratings of the detail as a
// case table (first or last state a deletion, issued two hours later, a 'SET' rated by the
// first day, excluded units, equal timestamps listed once, a line no longer present, a
// technical-bulletin line, the first hour across midnight), the dealer summary's ratio, the
// criteria, and a walk from the launcher with a screenshot and the export.
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/dm/data_module.h"
#include "core/export/grid_export.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "core/ui/org_dealer_boxes.h"
#include "reports/part_availability.h"
#include "reports/reports_launcher.h"
#include "reports/reports_services.h"
#include "tests/core/tst_startup_fixture.h"
#include "tests/reports/report_test_db.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_main.h"
#include "tests/support/tool_output.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// Work order P56-1 of dealer P56A entered on 1 June 2026; its part lines (SIRANO):
//   1 two pieces issued at once            2 first logged as a deletion
//   3 issued two hours later               4 a 'SET' issued in the evening
//   5 kilograms                            6 last state a deletion
//   7 two states at the same time          8 a technical-bulletin line
//   9 logged but no longer a part line     10 'VRL', reported as litres
// P56B-1 of dealer P56B: one line requested at 23:30 and issued at 00:20; P56C-1 of dealer
// P56C: a kilogram line only.
const char *const kFixture[] = {
    "INSERT INTO SERVISLR (SER_KOD, SER_ADI, SER_ADI2, ORG_TIP) VALUES ('P56A', 'P56 AMASYA', 'P56 AMASYA', 1), "
    "('P56B', 'P56 BATMAN', 'P56 BATMAN', 2), ('P56C', 'P56 ÇORLU', 'P56 ÇORLU', 1)",
    "INSERT INTO STOK (STOK_NO, STOK_KOD_NO, STOK_ADI_TR, ORG_KOD, BIRIMI) VALUES "
    "(956001, 'P56AD', 'P56 FİLTRE', 1, 'ADET'), (956002, 'P56SET', 'P56 BALATA TAKIMI', 1, 'SET'), "
    "(956003, 'P56KG', 'P56 GRES', 3, 'KG'), (956004, 'P56VRL', 'P56 YAĞ', 2, 'VRL')",
    "INSERT INTO ISEMRI (SERVIS_KOD, IS_EMRI_NO, IE_TIP, SASI_NO, ARAC_GIRIS_TRH, KAPANDI) VALUES "
    "('P56A', 'P56-1', 'A', 'P56CH1', '2026-06-01 08:00', 'E'), ('P56B', 'P56B-1', 'A', 'P56CH2', '2026-06-02 23:00', 'H'), "
    "('P56C', 'P56C-1', 'A', 'P56CH3', '2026-06-03 08:00', 'H')",
    "INSERT INTO ISEAYRIN (SERVIS_KOD, ISEMRI_NO, SIRANO, STOK_KOD_NO, STOK_MIKTAR, PAKETTIP) VALUES "
    "('P56A', 'P56-1', 1, 'P56AD', 2, NULL), ('P56A', 'P56-1', 2, 'P56AD', 1, NULL), ('P56A', 'P56-1', 3, 'P56AD', 1, 'B'), "
    "('P56A', 'P56-1', 4, 'P56SET', 1, NULL), ('P56A', 'P56-1', 5, 'P56KG', 3, NULL), ('P56A', 'P56-1', 6, 'P56AD', 1, NULL), "
    "('P56A', 'P56-1', 7, 'P56AD', 1, NULL), ('P56A', 'P56-1', 8, 'P56AD', 1, 'T'), ('P56A', 'P56-1', 10, 'P56VRL', 1, NULL), "
    "('P56B', 'P56B-1', 1, 'P56AD', 1, NULL), ('P56C', 'P56C-1', 1, 'P56KG', 1, NULL)",
    "INSERT INTO LOG_ISEAYRIN (BAYI_KOD, ISEMRI_NO, SIRANO, STOK_KOD_NO, LOG_DATE, LOG_STATE, MIKTAR, VERILEN_MIKTAR) VALUES "
    "('P56A', 'P56-1', 1, 'P56AD', '2026-06-01 08:00', 0, 2, 2), "
    "('P56A', 'P56-1', 2, 'P56AD', '2026-06-01 08:00', 2, 1, 0), ('P56A', 'P56-1', 2, 'P56AD', '2026-06-01 09:00', 0, 1, 1), "
    "('P56A', 'P56-1', 3, 'P56AD', '2026-06-01 08:00', 0, 1, NULL), ('P56A', 'P56-1', 3, 'P56AD', '2026-06-01 10:00', 1, 1, 1), "
    "('P56A', 'P56-1', 4, 'P56SET', '2026-06-01 08:00', 0, 1, 0), ('P56A', 'P56-1', 4, 'P56SET', '2026-06-01 20:00', 1, 1, 1), "
    "('P56A', 'P56-1', 5, 'P56KG', '2026-06-01 08:00', 0, 3, 3), "
    "('P56A', 'P56-1', 6, 'P56AD', '2026-06-01 08:00', 0, 1, 1), ('P56A', 'P56-1', 6, 'P56AD', '2026-06-01 09:00', 2, 1, 1), "
    "('P56A', 'P56-1', 7, 'P56AD', '2026-06-01 08:00', 0, 1, 0), ('P56A', 'P56-1', 7, 'P56AD', '2026-06-01 08:00', 1, 1, 1), "
    "('P56A', 'P56-1', 8, 'P56AD', '2026-06-01 08:00', 0, 1, 1), "
    "('P56A', 'P56-1', 9, 'P56AD', '2026-06-01 08:00', 0, 1, 1), "
    "('P56A', 'P56-1', 10, 'P56VRL', '2026-06-01 08:00', 0, 1, 1), "
    "('P56B', 'P56B-1', 1, 'P56AD', '2026-06-02 23:30', 0, 1, 0), ('P56B', 'P56B-1', 1, 'P56AD', '2026-06-03 00:20', 1, 1, 1), "
    "('P56C', 'P56C-1', 1, 'P56KG', '2026-06-03 08:00', 0, 1, 1)",
};

}   // namespace

class TstPartAvailability : public QObject {
    Q_OBJECT
    std::unique_ptr<StartupTestEnv> env;
    PgConnection &db() { return DM1().Database1(); }

    QVariant cell(Dataset &d, const QString &dealer, int line, const QString &field)
    {
        for (int r = 0; r < d.recordCount(); ++r)
            if (d.rowValue(r, u"BAYI_KOD"_s).toString() == dealer && d.rowValue(r, u"SIRANO"_s).toInt() == line)
                return d.rowValue(r, field);
        return u"<none>"_s;
    }

private Q_SLOTS:
    void initTestCase()
    {
        env = std::make_unique<StartupTestEnv>();
        if (const QString failed = OpenReportDatabase(kFixture, 120, false); !failed.isEmpty()) QFAIL(qPrintable(failed));
        SignInAsReportAdministrator();
    }
    void cleanupTestCase() { SetMainConnection(nullptr); }

    void detailLines()
    {
        ScriptedUiScope ui;
        TFormRaporSerBul f;
        f.deGiris1->setDate(QDate(2026, 6, 1));
        f.btnListClick();
        Dataset &d = *f.Query1;
        QStringList listed;
        for (int r = 0; r < d.recordCount(); ++r)
            if (d.rowValue(r, u"BAYI_KOD"_s).toString() == u"P56A"_s) listed << d.rowValue(r, u"SIRANO"_s).toString();
        // Not 2 (first a deletion), 6 (last a deletion), 8 (bulletin), 9 (no longer a line); 7 once.
        QCOMPARE(listed, QStringList({u"1"_s, u"3"_s, u"4"_s, u"5"_s, u"7"_s, u"10"_s}));
        struct Case {
            const char *name;
            QString dealer;
            int line;
            QVariantList values;   // KALAN_ILK, BULUNMA, BULUNMA_ILK, BULUNMA_ILKSAAT, BULUNMA_ILKGUN
        };
        const QVariant none;
        const QVector<Case> cases{
            {"issued at once", u"P56A"_s, 1, {0.0, 1, 1, 1, 1}},
            {"issued two hours later", u"P56A"_s, 3, {1.0, 0, 0, 0, 1}},
            {"a SET by the first day", u"P56A"_s, 4, {1.0, 1, none, 0, 1}},
            {"kilograms: no first rating", u"P56A"_s, 5, {0.0, 1, none, 1, 1}},
            {"same time: the first logged is the first state", u"P56A"_s, 7, {1.0, 0, 0, 1, 1}},
            {"VRL as litres", u"P56A"_s, 10, {0.0, 1, none, 1, 1}},
            {"first hour across midnight, not the first day", u"P56B"_s, 1, {1.0, 0, 0, 1, 0}},
        };
        const QStringList fields{u"KALAN_ILK"_s, u"BULUNMA"_s, u"BULUNMA_ILK"_s, u"BULUNMA_ILKSAAT"_s, u"BULUNMA_ILKGUN"_s};
        for (const Case &c : cases) {
            for (int i = 0; i < fields.size(); ++i) {
                const QVariant v = cell(d, c.dealer, c.line, fields[i]);
                if (c.values[i].isNull()) QVERIFY2(v.isNull(), qPrintable(QString::fromLatin1(c.name) + u' ' + fields[i]));
                else QVERIFY2(v.toDouble() == c.values[i].toDouble(),
                              qPrintable(QString::fromLatin1(c.name) + u' ' + fields[i] + u" = "_s + v.toString()));
            }
        }
        QCOMPARE(cell(d, u"P56A"_s, 10, u"BIRIMI"_s).toString(), u"LT"_s);
        QCOMPARE(cell(d, u"P56A"_s, 3, u"TESLIM_GUN"_s).toDouble(), 0.0);
        QCOMPARE(cell(d, u"P56A"_s, 7, u"STATU_SON"_s).toInt(), 1);
        QCOMPARE(cell(d, u"P56A"_s, 7, u"VERILEN_SON"_s).toDouble(), 1.0);
        QVERIFY(cell(d, u"P56B"_s, 1, u"TESLIM_GUN"_s).toDouble() == 1.0);   // calendar days

        // Summary: P56A rates lines 1, 3 and 7 (units counted), line 1 available: one third;
        // P56C has counted units none.
        Dataset &s = *f.QueryOzet;
        QVERIFY(s.locate(u"BAYI_KOD"_s, u"P56A"_s));
        QCOMPARE(s.value(u"KALEM"_s).toInt(), 6);
        QVERIFY(qAbs(s.value(u"BULUNMA"_s).toDouble() - 1.0 / 3) < 1e-9);
        QCOMPARE(s.value(u"TESLIM_GUN"_s).toDouble(), 0.0);
        QVERIFY(s.locate(u"BAYI_KOD"_s, u"P56C"_s));
        QVERIFY(s.value(u"BULUNMA"_s).isNull());

        f.chkTeknikBulten->setChecked(true);
        f.btnListClick();
        QVERIFY(!cell(*f.Query1, u"P56A"_s, 8, u"SIRANO"_s).toString().startsWith(u"<"_s));
        QVERIFY(f.QueryOzet->locate(u"BAYI_KOD"_s, u"P56A"_s));
        QCOMPARE(f.QueryOzet->value(u"BULUNMA"_s).toDouble(), 0.5);
    }

    void criteria()
    {
        ScriptedUiScope ui;
        TFormRaporSerBul f;
        const auto dealers = [&] {
            f.btnListClick();
            QStringList out;
            for (int r = 0; r < f.QueryOzet->recordCount(); ++r) {
                const QString b = f.QueryOzet->rowValue(r, u"BAYI_KOD"_s).toString();
                if (b.startsWith(u"P56"_s)) out << b;
            }
            return out;
        };
        f.deGiris2->setDate(QDate(2026, 6, 1));   // the whole day
        QCOMPARE(dealers(), QStringList{u"P56A"_s});
        f.deGiris2->setDate(QDate(1899, 12, 30));   // blank
        f.bayi->org->setCurrentIndex(f.bayi->org->findData(2));
        QCOMPARE(dealers(), QStringList{u"P56B"_s});
        f.bayi->org->setCurrentIndex(0);
        f.cbYpOrg->setCurrentIndex(f.cbYpOrg->findData(2));   // only the 'VRL' oil and the grease (3)
        QCOMPARE(dealers(), (QStringList{u"P56A"_s, u"P56C"_s}));
        QVERIFY(f.QueryOzet->locate(u"BAYI_KOD"_s, u"P56A"_s));
        QCOMPARE(f.QueryOzet->value(u"KALEM"_s).toInt(), 2);
    }

    void launcherWalk()
    {
        ScriptedUiScope ui;
        QTemporaryDir dir;
        const QString xlsx = dir.filePath(u"ozet.xlsx"_s);
        LauncherButtons();
        ShowReportsLauncher();
        TFormListe *launcher = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *l = qobject_cast<TFormListe *>(w)) launcher = l;
        QVERIFY(launcher);
        auto *b = launcher->findChild<QPushButton *>(u"btnServisYpBul"_s);
        QVERIFY(b && b->isEnabled());
        b->click();
        TFormRaporSerBul *f = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *r = qobject_cast<TFormRaporSerBul *>(w); r && r->isVisible()) f = r;
        QVERIFY(f);
        f->deGiris1->setDate(QDate(2026, 6, 1));
        f->btnList->click();
        f->pcSeviye->setCurrentIndex(1);
        SaveScreenshot(f, u"reports_part_availability_summary.png"_s);
        ui->fileName(xlsx);
        f->btnExport->click();
        f->btnClose->click();
        QVERIFY2(ui->drained(), qPrintable(ui->texts().join(u'|')));
        const QString cells = XlsxCells(xlsx);
        QVERIFY2(cells.contains(u"Bulunma %"_s) && cells.contains(u"P56 AMASYA"_s), qPrintable(cells));
    }
};

VELMORA_TEST_MAIN(TstPartAvailability)
#include "tst_part_availability.moc"
