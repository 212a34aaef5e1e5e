// Grid rows tall enough for Turkish capitals: in the dealer grid, the users list and the
// dealer synchronisation log the rows with "ÖZKAN", "ÇAĞDAŞ" and "İZMİR" keep the dots of
// Ö, Ü and İ; the row is at least the font's full height.
#include "core/admin_forms/sync_log.h"
#include "core/admin_forms/users_list.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/dm/data_module.h"
#include "core/grid/grid_view.h"
#include "core/masterdata/servisler.h"
#include "core/runtime/runtime_state.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_db.h"
#include "tests/support/test_main.h"

#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>

using namespace Qt::StringLiterals;

// Each test shows a real form over the firm schema and compares rowHeightOf with marksHeight plus
// 2 pixels. The forms need the connection and rows from initTestCase and the user that init sets.
class TstGridRows : public QObject {
    Q_OBJECT
    PgConnection &db = DM1().Database1();

    // The row of the grid that shows `text` in `field`, and the height it is drawn with.
    static int rowHeightOf(GridView *g, const QString &field, const QString &text)
    {
        QTreeView *t = g->treeView();
        const int col = g->columnIndex(field);
        // The first top-level row whose shown text contains the wanted text wins; the match is
        // case-sensitive.
        for (int r = 0; r < t->model()->rowCount(); ++r) {
            const QModelIndex i = t->model()->index(r, col);
            if (i.data(Qt::DisplayRole).toString().contains(text)) return t->visualRect(i).height();
        }
        // A missing text gives -1, which is below any font height, so the callers' comparison
        // fails instead of passing unnoticed.
        return -1;
    }
    // The height that the tallest Turkish marks of the grid's font need.
    static int marksHeight(GridView *g)
    {
        // The box is at least as high as the font's full height, and higher if a capital's mark
        // reaches beyond it.
        return QFontMetrics(g->treeView()->font()).boundingRect(u"ÖÜİĞŞÇ"_s).height();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // db refers to the data module's own Database1, so opening it here opens it for the module
        // as well.
        db.open(TestDatabase::instance().adminSettings(TestDatabase::instance().firmSchema()));
        SetMainConnection(&db);
        // ON CONFLICT DO NOTHING lets the dealer and the users already be there from an earlier
        // run. The log rows have no such clause and are added each time. clock_timestamp() moves
        // on within a statement, unlike now().
        db.execScript(
            u"INSERT INTO SERVISLR (SER_KOD, SER_ADI, SER_ADI2, SEHIR, ORG_TIP, DURUM, BOLGE, SER_CARIKOD, CLAIM_KOD) "
            "VALUES ('0000600777', 'ÖZKAN OTOMOTİV ÜRETİM', 'ÖZKAN OTO', 'İZMİR', 1, '1', 'EGE', '120.01.777', '0777') "
            "ON CONFLICT DO NOTHING;"
            "INSERT INTO RIGHTS (LOGIN_NAME, USER_NAME, SUPERVIZOR) VALUES ('ozkan', 'ÖZKAN ÜNAL', 'K'), "
            "('cagdas', 'ÇAĞDAŞ İNCE', 'K'), ('izmir', 'İZMİR BÖLGE', 'K') ON CONFLICT DO NOTHING;"
            "INSERT INTO BAYILOG (BAYI, TARIH, KULLANICI, ISLEM, SONUC) VALUES "
            "('0000600777', clock_timestamp(), 'ÖZKAN', 'SYNC_STOK', 'İZMİR ÇAĞDAŞ'), "
            "('0000600210', clock_timestamp(), 'ÇAĞDAŞ', 'SYNC_STOK', 'ÖZKAN');"_s);
    }
    void cleanupTestCase() { SetMainConnection(nullptr); }
    void init()
    {
        // Starting from an empty t_user keeps rights set by one test from reaching the next.
        CurrentUser = t_user();
        CurrentUser.login = u"admin"_s;
        CurrentUser.u_type = u"A"_s;
        CurrentUser.parametre = u"Y"_s;
    }

    void dealerGrid()
    {
        ScriptedUiScope ui;
        TFormServisler f;
        f.resize(1200, 820);
        f.show();
        GridView *g = f.dealerGrid();
        // Only the ÖZKAN dealer is inserted by initTestCase; the one with ÇAĞDAŞ in its name has
        // to be in the schema already.
        for (const QString &t : {u"ÖZKAN"_s, u"ÇAĞDAŞ"_s})
            QVERIFY2(rowHeightOf(g, u"SER_ADI"_s, t) >= marksHeight(g) + 2, qPrintable(t));
        QVERIFY(rowHeightOf(g, u"SEHIR"_s, u"İZMİR"_s) >= marksHeight(g) + 2);
        // Proves the inserted dealer is in the dataset and moves to it before the screenshot.
        QVERIFY(f.dealers().locate(u"SER_KOD"_s, u"0000600777"_s));
        SaveScreenshot(&f, u"grid_rows_dealers.png"_s);
    }

    void usersList()
    {
        ScriptedUiScope ui;
        TFormKullaniciHak list;
        list.resize(900, 520);
        list.show();
        GridView *g = list.findChild<GridView *>(u"GridKullanici"_s);
        QVERIFY(g);
        // These names come from the three RIGHTS rows that initTestCase inserts.
        for (const QString &t : {u"ÖZKAN"_s, u"ÇAĞDAŞ"_s, u"İZMİR"_s})
            QVERIFY2(rowHeightOf(g, u"USER_NAME"_s, t) >= marksHeight(g) + 2, qPrintable(t));
        SaveScreenshot(&list, u"grid_rows_users.png"_s);
    }

    void syncLog()
    {
        ScriptedUiScope ui;
        TFormSyncLog f;
        f.resize(1200, 700);
        f.show();
        f.pages()->setCurrentIndex(0);
        // The list is requested on the first page before the grid is measured, as rowHeightOf
        // needs rows that are loaded and laid out.
        f.findChild<QPushButton *>(u"btnListele"_s)->click();
        GridView *g = f.syncLogGrid();
        // The two texts are in different log rows: SONUC is 'İZMİR ÇAĞDAŞ' in one and 'ÖZKAN' in
        // the other.
        QVERIFY(rowHeightOf(g, u"SONUC"_s, u"İZMİR"_s) >= marksHeight(g) + 2);
        QVERIFY(rowHeightOf(g, u"SONUC"_s, u"ÖZKAN"_s) >= marksHeight(g) + 2);
        SaveScreenshot(&f, u"grid_rows_synclog.png"_s);
    }
};

VELMORA_TEST_MAIN(TstGridRows)
#include "tst_grid_rows.moc"
