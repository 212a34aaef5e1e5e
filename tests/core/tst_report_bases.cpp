// The report form bases on a real query: design-time columns without a saved layout, the
// saved layout restored on the next opening, the column chooser, export, preview, "&Çıkış"
// ending a modal showing, the second-connection base, the pivot base's export from the pivot
// tab, and the dealer order log in the grid viewer.
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/export/grid_viewer.h"
#include "core/forms/report_standart.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_dialogs.h"
#include "core/grid/grid_view.h"
#include "core/pivot/pivot_view.h"
#include "core/runtime/runtime_state.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_db.h"
#include "tests/support/test_main.h"

#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

// A child report as the report units write them: criteria, statement, "Listele".
class TFormRaporDeneme : public TFormRaporStandart {
public:
    // Everything the base needs is set here in the constructor, so a new form already has its
    // columns before the query is first opened.
    explicit TFormRaporDeneme(QWidget *parent = nullptr) : TFormRaporStandart(parent)
    {
        setObjectName(QStringLiteral("FormRaporDeneme"));
        setWindowTitle(QStringLiteral("Deneme Raporu"));
        // The fixture's AY runs from 1 to 4, so the parameter value 1 keeps all 24 rows. The
        // select list also fixes the column order that the first test expects.
        Query1->setSql(QStringLiteral("SELECT BAYI, MODEL, AY, TUTAR, ADET FROM RPR_SATIS WHERE AY >= :AY ORDER BY BAYI, MODEL, AY"));
        Query1->setParam(QStringLiteral("AY"), 1);
        // Closing first makes a second click run the statement again rather than meet a dataset
        // that is still open.
        connect(btnList, &QPushButton::clicked, this, [this] { Query1->close(); Query1->open(); });
        // Called last, once the object name, the caption and the statement are in place; the tests
        // read columns and a restored layout straight after construction.
        FormCreate();
    }
};

// Qt Test runs initTestCase first, then the test slots in the order they are declared, and
// cleanupTestCase last. The slots share one connection, one set of rows and one folder, so a
// layout saved by the first test is still there for later ones.
class TstReportBases : public QObject {
    Q_OBJECT
    PgConnection m_db;
    QTemporaryDir m_folder;

private Q_SLOTS:
    void initTestCase()
    {
        // Set before any form is built. The temporary folder's path has no trailing slash, so one
        // is added for code that appends file names to it.
        ProgramFolder = m_folder.path() + u'/';
        m_db.open(TestDatabase::instance().adminSettings(TestDatabase::instance().firmSchema()));
        // Row g gets TUTAR g * 10.5 and AY 1 + g % 4: g = 24 gives 252 and month 1, the largest
        // amount. The log gets two rows for B01 and one for B02 under the same order code YP125,
        // so a filter on the order alone would return three.
        m_db.execScript(QStringLiteral(
            "CREATE TABLE RPR_SATIS (BAYI varchar(10), MODEL varchar(20), AY integer, TUTAR double precision, ADET integer);"
            "INSERT INTO RPR_SATIS SELECT (ARRAY['B01','B02','Ç03'])[1 + g % 3], (ARRAY['Şahin','İnci'])[1 + g % 2], 1 + g % 4, g * 10.5, g % 3"
            " FROM generate_series(1, 24) g;"
            "CREATE TABLE IF NOT EXISTS LOG_BAYIYPSP (BAYI_KOD varchar(10), SIP_KOD varchar(20), TARIH timestamp(3), MES_NO integer,"
            " MES_ID integer, MES_0 varchar(100), MES_1 varchar(100), MES_2 varchar(100), MES_3 varchar(100), MES_4 varchar(100));"
            "INSERT INTO LOG_BAYIYPSP VALUES ('B01','YP125','2026-03-01 10:00',1,1,'Sipariş alındı',NULL,NULL,NULL,NULL),"
            " ('B01','YP125','2026-03-01 10:05',2,1,'Aktarıldı',NULL,NULL,NULL,NULL), ('B02','YP125','2026-03-02',1,1,'Başka',NULL,NULL,NULL,NULL);"));
        SetMainConnection(&m_db);
    }
    // The main connection is a pointer to a member of this object, so it is cleared before that
    // member is destroyed.
    void cleanupTestCase() { SetMainConnection(nullptr); }

    void layoutNeverSavedThenSavedAndRestored()
    {
        {
            // The inner scope destroys this form before the next is built, so the second can get
            // the layout only from what was saved.
            TFormRaporDeneme f;
            QCOMPARE(f.windowTitle(), QStringLiteral("Deneme Raporu"));
            // Design-time columns: every field of the statement, in its order.
            QCOMPARE(f.cxGrid1DBTableView1->visibleFields(), (QStringList{"BAYI", "MODEL", "AY", "TUTAR", "ADET"}));
            f.btnList->click();
            QCOMPARE(f.cxGrid1DBTableView1->rowCount(), 24);
            f.cxGrid1DBTableView1->setColumnVisible(QStringLiteral("MODEL"), false);
            // With MODEL hidden and TUTAR moved to the front, the order becomes TUTAR, BAYI, AY,
            // ADET.
            f.cxGrid1DBTableView1->setColumnPosition(QStringLiteral("TUTAR"), 0);
            f.cxGrid1DBTableView1->sortBy(QStringLiteral("TUTAR"), Qt::DescendingOrder);
            f.btnGridSave->click();
        }
        TFormRaporDeneme again;
        // Checked before "Listele" is clicked, so the layout must come back during construction.
        QCOMPARE(again.cxGrid1DBTableView1->visibleFields(), (QStringList{"TUTAR", "BAYI", "AY", "ADET"}));
        again.btnList->click();
        // The layout survives the query's opening; sorted as saved.
        QCOMPARE(again.cxGrid1DBTableView1->visibleFields(), (QStringList{"TUTAR", "BAYI", "AY", "ADET"}));
        GridModel *gm = again.cxGrid1DBTableView1->gridModel();
        // A shown position is first mapped to its source row, because sorting changes only the
        // order shown. Descending by TUTAR puts 24 * 10.5 = 252 on top.
        QCOMPARE(gm->rawValue(gm->shownSourceRow(0), gm->columnOf(QStringLiteral("TUTAR"))).toDouble(), 252.0);
        // The hidden column is offered again by "Gizli Kolonlar".
        ScriptedUiScope s;
        // Registered before the click, because the click returns only after the dialog has been
        // answered.
        s->onDialog(QStringLiteral("GridColumnChooser"), [](QDialog *d) {
            static_cast<GridColumnChooser *>(d)->setChecked(QStringLiteral("MODEL"), true);
            return int(QDialog::Accepted);
        });
        again.btnColumns->click();
        QVERIFY(again.cxGrid1DBTableView1->visibleFields().contains(QStringLiteral("MODEL")));
    }

    void exportPreviewAndClose()
    {
        TFormRaporDeneme f;
        f.btnList->click();
        ScriptedUiScope s;
        s->fileName(m_folder.filePath(QStringLiteral("rapor.xls")));
        f.btnExport->click();
        // The name was given with .xls, yet the file written must end in .xlsx.
        QVERIFY(QFile::exists(m_folder.filePath(QStringLiteral("rapor.xlsx"))));
        QCOMPARE(s->openedUrls.size(), 1);
        s->onDialog(QStringLiteral("PrintPreview"), [](QDialog *) { return int(QDialog::Accepted); });
        f.btnPreview->click();
        QVERIFY(s->drained());
        // "&Çıkış" during a modal showing ends it with the Cancel result and closes the query.
        s->onDialog(QStringLiteral("FormRaporDeneme"), [&f](QDialog *d) {
            f.btnClose->click();
            return d->result();
        });
        QCOMPARE(Ui().execDialog(&f), int(QDialog::Rejected));
        QVERIFY(!f.Query1->isActive());
    }

    void secondConnectionBase()
    {
        // Declared before the form, so the form and its query are destroyed while this connection
        // still exists.
        PgConnection second;
        second.open(TestDatabase::instance().adminSettings(TestDatabase::instance().firmSchema()));
        TFormRaporStandartU f;
        f.bindConnection(&second);
        f.Query1->setSql(QStringLiteral("SELECT pg_backend_pid() AS PID"));
        f.Query1->open();
        QCOMPARE(f.Query1->connection(), &second);
        const int mainPid = m_db.exec(QStringLiteral("SELECT pg_backend_pid()")).value(0, 0).toInt();
        // Each PostgreSQL session has its own server process, so a different process id shows that
        // the statement really ran on the second connection.
        QVERIFY(f.Query1->value(QStringLiteral("PID")).toInt() != mainPid);
        QCOMPARE(f.cxGrid1DBTableView1->rowCount(), 1);
    }

    void pivotBaseExportShowsAllAreasAgain()
    {
        TFormPivotStandart f;
        QCOMPARE(f.windowTitle(), QStringLiteral("Standart Pivot Rapor"));
        // The form is never shown here, so isVisible() would be false for every button;
        // isVisibleTo() tells whether this one was hidden itself.
        QVERIFY(!f.btnColumns->isVisibleTo(&f));
        QVERIFY(!f.btnGridSave->isVisibleTo(&f));
        QCOMPARE(f.cxPageControl1->tabText(0), QStringLiteral("Pivot Rapor"));
        QCOMPARE(f.cxPageControl1->tabText(1), QStringLiteral("Liste"));
        f.Query1->setSql(QStringLiteral("SELECT BAYI, MODEL, AY, TUTAR FROM RPR_SATIS"));
        f.Query1->open();
        f.cxPivot1->setArea(QStringLiteral("BAYI"), PivotArea::Row);
        f.cxPivot1->setArea(QStringLiteral("AY"), PivotArea::Column);
        f.cxPivot1->setArea(QStringLiteral("TUTAR"), PivotArea::Data);
        // Reopening keeps the field placement.
        f.Query1->close();
        f.Query1->open();
        const double total = m_db.exec(QStringLiteral("SELECT SUM(TUTAR) FROM RPR_SATIS")).value(0, 0).toDouble();
        PivotEngine &e = f.cxPivot1->engine();
        // The two roots meet in the grand total of the first data field: 10.5 * (1 + ... + 24) =
        // 3150. A lost placement would change or empty it.
        QCOMPARE(e.value(e.rowRoot(), e.columnRoot(), 0).toDouble(), total);
        // The child hid two areas; after an export from the pivot tab all four show.
        f.cxPivot1->setVisibleAreas({false, true, false, true});
        ScriptedUiScope s;
        s->fileName(m_folder.filePath(QStringLiteral("pivot")));
        // The current tab decides what is exported, so it is chosen before the click.
        f.cxPageControl1->setCurrentIndex(0);
        f.btnExport->click();
        QVERIFY(QFile::exists(m_folder.filePath(QStringLiteral("pivot.xlsx"))));
        QVERIFY(f.cxPivot1->visibleAreas() == (PivotAreas{true, true, true, true}));
        // From the list tab the grid is exported.
        s->fileName(m_folder.filePath(QStringLiteral("liste")));
        f.cxPageControl1->setCurrentIndex(1);
        f.btnExport->click();
        QVERIFY(QFile::exists(m_folder.filePath(QStringLiteral("liste.xlsx"))));
        s->onDialog(QStringLiteral("PrintPreview"), [](QDialog *) { return int(QDialog::Accepted); });
        f.cxPageControl1->setCurrentIndex(0);
        f.btnPreview->click();
        QVERIFY(s->drained());
    }

    void dealerOrderLogInTheViewer()
    {
        ScriptedUiScope s;
        QStringList captions;
        int rows = 0;
        // Starts as true, and the row count as 0, so the checks below fail if the viewer never
        // opens.
        bool memo = true;
        s->onDialog(QStringLiteral("FormGridGoster"), [&](QDialog *d) {
            auto *f = static_cast<TFormGridGoster *>(d);
            rows = f->grid()->rowCount();
            memo = f->memo()->isVisible();
            // Copied out while the dialog is open, since the viewer is created inside the call and
            // is out of reach afterwards.
            for (const QString &fld : f->grid()->visibleFields()) captions << f->grid()->column(fld)->caption;
            return int(QDialog::Rejected);
        });
        // The prefix and the number together match the stored code YP125; only B01's two rows may
        // appear.
        ShowDealerOrderLog(QStringLiteral("B01"), QStringLiteral("YP"), 125);
        QCOMPARE(rows, 2);
        QVERIFY(!memo);
        // value(0) gives an empty string for an empty list, so a missing column fails the
        // comparison instead of stopping the program.
        QCOMPARE(captions.value(0), QStringLiteral("Tarih"));
        QCOMPARE(captions.size(), 8);
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the moc output has to be included after
// it, or its meta-object code would be missing at link time.
VELMORA_TEST_MAIN(TstReportBases)
#include "tst_report_bases.moc"
