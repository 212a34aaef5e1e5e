// The service customer pool: the filters (called, not called, a city with not called, all)
// within the pool type the list was opened for, the export for administrators only, the
// detail with its call log, and that no way of editing the list or the detail writes a row.
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "sales/customer_pool.h"
#include "sales/sales_services.h"
#include "tests/sales/sales_fixture.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_main.h"
#include "tests/support/widgets.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Reads PM_ID row by row in the order the list holds them. QCOMPARE on two QLists compares
// position by position, so the ids expected by the tests fix the sort order as well as the
// content. A table without rows gives an empty list.
QList<int> listed(const TFormListeBr *f)
{
    QList<int> ids;
    for (int r = 0; r < f->TableBr->recordCount(); ++r) ids << f->TableBr->rowValue(r, u"PM_ID"_s).toInt();
    return ids;
}

} // namespace

// For a modal form, a test first registers a handler under the dialog's object name and then calls
// the Show function. The handler works the widgets, copies what it sees into captured locals and
// returns the dialog result; the comparisons on those locals follow the call. A handler returns
// int, so it checks with DIALOG_VERIFY: the bare return inside QVERIFY would not compile there.
class TstCustomerPool : public QObject {
    Q_OBJECT
    SalesMainConnection db;
    // Both tables are compared as a whole by readOnly, so a call row written or lost counts just
    // as much as a changed customer.
    const QStringList poolTables{u"PMSERVIS"_s, u"PMSERVISARA"_s};

private Q_SLOTS:
    // Qt Test runs this before each test function and each data row of filters, so CurrentUser and
    // both tables start alike whatever the previous run changed. A customer counts as called when
    // PMSERVISARA holds a row with its PM_ID: 101 has two, 103 and 201 have one.
    void init()
    {
        CurrentUser = SalesUser();
        // Service pool: 101 İzmir called, 102 İzmir not called, 103 Bursa called, 104 Bursa not
        // called. Spare-parts pool: 201 İzmir called, 202 İzmir not called.
        db.execScript(u"DELETE FROM PMSERVISARA; DELETE FROM PMSERVIS;"
                      "INSERT INTO PMSERVIS (PM_ID, PM_TIP, BAYI_KOD, SASE_NO, PLAKA_NO, MODEL_KOD, PM_AD, PM_IL, PM_TEL1, SON_GELIS_TRH) VALUES"
                      " (101, 0, '0000600210', 'S101', '35 A 101', 'CITY15', 'Ayten Güler', 'İZMİR', '(232) 455-1010', '2026-06-01'),"
                      " (102, 0, '0000600210', 'S102', '35 A 102', 'CITY15', 'Oğuz Çınar', 'İZMİR', NULL, NULL),"
                      " (103, 0, '0000600301', 'S103', '16 B 103', 'TOUR13', 'Uludağ Turizm', 'BURSA', NULL, NULL),"
                      " (104, 0, '0000600301', 'S104', '16 B 104', 'NOMODEL', 'Yeşil Ulaşım', 'BURSA', NULL, NULL),"
                      " (201, 1, '0000600210', 'S201', '35 C 201', 'CITY15', 'Çiğdem Şahin', 'İZMİR', NULL, NULL),"
                      " (202, 1, '0000600210', 'S202', '35 C 202', 'CITY15', 'Şükrü Öz', 'İZMİR', NULL, NULL);"
                      "INSERT INTO PMSERVISARA (PM_ID, ARAMA_ID, INS_BAYI, INS_DATE, INS_USER, ARAMA_SEKLI, ARAMA_NOT, ARAMA_STATU, ARAMA_SONRA) VALUES"
                      " (101, 1, '0000600210', '2026-12-01 10:00', 'ayse', 'T', 'Randevu önerildi', 2, '2026-12-20'),"
                      " (101, 2, '0000600210', '2026-12-03 11:30', 'ayse', 'S', 'Hatırlatma', 1, NULL),"
                      " (103, 1, '0000600301', '2026-12-02 09:15', 'huseyin', 'Y', 'Yerinde görüşme', 1, NULL),"
                      " (201, 1, '0000600210', '2026-12-04 14:00', 'ayse', 'T', 'Aracı satmış', 30, NULL);"_s);
    }

    // The pool column is the PM_TIP the list is opened for. The filter column is the index in
    // cxFiltre: 0 all, 1 not called, 2 called. An empty city leaves the city choice as the form
    // set it.
    void filters_data()
    {
        QTest::addColumn<int>("pool");
        QTest::addColumn<int>("filter");   // -1: as the list opens
        QTest::addColumn<QString>("city");
        QTest::addColumn<QList<int>>("ids");
        // 101 has two calls and is still expected once; a list with a row for each call would give
        // 101, 101, 103.
        QTest::newRow("opens on the called") << 0 << -1 << QString() << QList<int>{101, 103};
        QTest::newRow("all of the service pool") << 0 << 0 << QString() << QList<int>{101, 102, 103, 104};
        QTest::newRow("not called") << 0 << 1 << QString() << QList<int>{102, 104};
        // Both limits must hold together: of the not called 102 and 104 the city keeps 104, while
        // 103 is in BURSA but called.
        QTest::newRow("city with not called") << 0 << 1 << u"BURSA"_s << QList<int>{104};
        QTest::newRow("city with called") << 0 << 2 << u"İZMİR"_s << QList<int>{101};
        QTest::newRow("spare-parts pool opens on its called") << 1 << -1 << QString() << QList<int>{201};
        QTest::newRow("spare-parts pool, all") << 1 << 0 << QString() << QList<int>{201, 202};
    }
    void filters()
    {
        QFETCH(int, pool);
        QFETCH(int, filter);
        QFETCH(QString, city);
        QFETCH(QList<int>, ids);
        ScriptedUiScope ui;
        // Stays empty if the handler does not run. Every data row expects at least one id, so a
        // list that did not open fails the comparison.
        QList<int> shown;
        ui->onDialog(u"FormSerMusHavuzBr"_s, [&](QDialog *d) {
            auto *f = static_cast<TFormSerMusHavuzBr *>(d);
            // With -1 the combo is left untouched, so the ids come from the form's own starting
            // filter.
            if (filter >= 0) Widget<QComboBox>(d, u"cxFiltre"_s)->setCurrentIndex(filter);
            if (!city.isEmpty()) {
                auto *il = Widget<QComboBox>(d, u"cxIl"_s);
                // findText gives -1 for a city the combo does not offer, and setCurrentIndex(-1)
                // clears the choice without an error, so a missing city can show up only in the
                // compared ids.
                il->setCurrentIndex(il->findText(city));
            }
            shown = listed(f);
            // This holds for the first data row alone, so the later rows do not overwrite the
            // picture.
            if (pool == 0 && filter < 0) SaveScreenshot(d, u"customer_pool_list.png"_s);
            return int(QDialog::Rejected);
        });
        // The 1 opens the list modally: the call returns after the handler has finished, which is
        // why shown can be compared right away.
        ShowServiceCustomerPool(1, pool);
        QCOMPARE(shown, ids);
    }

    // The city list offers the cities of the pool rows; the export button only administrators.
    void cityChoicesAndExport()
    {
        // The scope is made anew for each user type, so the second round starts with its own
        // handler. The type must be set before the list opens.
        for (const QString &type : {u"A"_s, u"S"_s}) {
            CurrentUser.u_type = type;
            ScriptedUiScope ui;
            QStringList cities;
            bool exportShown = false;
            ui->onDialog(u"FormSerMusHavuzBr"_s, [&](QDialog *d) {
                auto *il = Widget<QComboBox>(d, u"cxIl"_s);
                for (int i = 0; i < il->count(); ++i) cities << il->itemText(i);
                // isVisible is true only while the window itself is shown, so it has to be read
                // inside the handler and not after the list has closed.
                exportShown = Widget<QPushButton>(d, u"btnExport"_s)->isVisible();
                return int(QDialog::Rejected);
            });
            ShowServiceCustomerPool(1, 0);
            // The blank first entry stands for no city. BURSA and İZMİR have two service rows each
            // and must appear once, in alphabetical order.
            QCOMPARE(cities, (QStringList{QString(), u"BURSA"_s, u"İZMİR"_s}));
            QCOMPARE(exportShown, type == u"A"_s);
        }
    }

    // "Görüşme Detayı" shows the row with its model names and calls, and the list comes back
    // on the same row; a model code without a model row shows no names.
    void detail()
    {
        ScriptedUiScope ui;
        QStringList seen;
        int backOn = 0;
        ui->onDialog(u"FormSerMusHavuzBr"_s, [&](QDialog *d) {
            auto *f = static_cast<TFormSerMusHavuzBr *>(d);
            // 104 has no call and is missing from the list as it opens, so locate would fail
            // without switching to all.
            Widget<QComboBox>(d, u"cxFiltre"_s)->setCurrentIndex(0);
            for (int id : {101, 104}) {
                DIALOG_VERIFY(f->TableBr->locate(u"PM_ID"_s, id));
                // The click opens the detail for the current row, so locate has to come first. It
                // runs one of the detail handlers registered below before it returns.
                Widget<QPushButton>(d, u"btnEdit"_s)->click();
            }
            backOn = f->TableBr->value(u"PM_ID"_s).toInt();
            return int(QDialog::Rejected);
        });
        // One handler for each of the two details the list opens, first 101 and then 104.
        for (int i = 0; i < 2; ++i)
            ui->onDialog(u"FormSerMusHavuz"_s, [&](QDialog *d) {
                auto *f = static_cast<TFormSerMusHavuz *>(d);
                QStringList calls;
                for (int r = 0; r < f->QArama->recordCount(); ++r)
                    calls << f->QArama->rowValue(r, u"SER_ADI2"_s).toString() + u"/"_s
                                 + f->QArama->rowValue(r, u"ARAMA_NOT"_s).toString();
                // The parts are joined with bars so that an empty one still shows: 104 has neither
                // model names nor calls and gives its name followed by three bars.
                seen << Widget<QLineEdit>(d, u"PM_AD"_s)->text() + u"|"_s + Widget<QLineEdit>(d, u"ARC_MODEL_ADI"_s)->text()
                            + u"|"_s + Widget<QLineEdit>(d, u"MODEL"_s)->text() + u"|"_s + calls.join(u';');
                DIALOG_VERIFY(Widget<QLabel>(d, u"lblDikkat"_s)->text().startsWith(u"Dikkat : Müşterinin birden fazla aracı olabilir."_s));
                if (seen.size() == 1) SaveScreenshot(d, u"customer_pool_detail.png"_s);
                return int(QDialog::Rejected);
            });
        ShowServiceCustomerPool(1, 0);
        QCOMPARE(seen, (QStringList{u"Ayten Güler|City 1.5 Comfort|CITY|ÇAĞDAŞ OTO/Randevu önerildi;ÇAĞDAŞ OTO/Hatırlatma"_s,
                                    u"Yeşil Ulaşım|||"_s}));
        QCOMPARE(backOn, 104);
        // Here the detail is opened by PM_ID without the list. The result is -1 even though the
        // dialog ends with Accepted.
        ui->onDialog(u"FormSerMusHavuz"_s, [](QDialog *) { return int(QDialog::Accepted); });
        QCOMPARE(ShowServiceCustomerPoolRecord(101), -1);
    }

    // Editing the list or the detail by any way there is leaves both tables as they were.
    void readOnly()
    {
        const QString before = TablesContent(db, poolTables);
        ScriptedUiScope ui;
        // Dismisses any dialog the clicks below may open that has no handler of its own.
        ui->setDialogFallback([](QDialog *) { return int(QDialog::Rejected); });
        ui->onDialog(u"FormSerMusHavuzBr"_s, [&](QDialog *d) {
            auto *f = static_cast<TFormSerMusHavuzBr *>(d);
            Widget<QComboBox>(d, u"cxFiltre"_s)->setCurrentIndex(0);
            // The dataset itself must refuse: each of the three calls has to throw, not merely
            // leave the row unchanged.
            for (const auto &attempt : std::initializer_list<std::function<void()>>{
                     [&] { f->TableBr->edit(); }, [&] { f->TableBr->append(); }, [&] { f->TableBr->deleteRecord(); }})
                DIALOG_VERIFY(ThrowsDbError(attempt));
            // click() does nothing on a disabled button, so a disabled button and one without
            // effect both pass; the table comparison at the end decides.
            for (const char *b : {"btnNew", "btnSave", "btnDelete"}) Widget<QPushButton>(d, QLatin1String(b))->click();
            QTest::keyClick(f->dbgridbr->treeView(), Qt::Key_Delete);
            QTest::keyClick(f->dbgridbr->treeView(), Qt::Key_Insert);
            return int(QDialog::Rejected);
        });
        ShowServiceCustomerPool(1, 0);

        TFormSerMusHavuz detail;
        // 101 has two calls, so both datasets hold a record and a refused edit or delete cannot be
        // put down to an empty table.
        QVERIFY(detail.openRecord(101));
        for (Dataset *ds : {detail.QHavuz, detail.QArama}) {
            // Without these statements the dataset has nothing to write with, even if an edit were
            // let through.
            QVERIFY(ds->insertSql().isEmpty() && ds->modifySql().isEmpty() && ds->deleteSql().isEmpty());
            QVERIFY_THROWS_EXCEPTION(DbError, ds->edit());
            QVERIFY_THROWS_EXCEPTION(DbError, ds->append());
            QVERIFY_THROWS_EXCEPTION(DbError, ds->deleteRecord());
        }
        auto *name = Widget<QLineEdit>(&detail, u"PM_AD"_s);
        QVERIFY(name->isReadOnly());
        QTest::keyClicks(name, u"X"_s);
        for (const char *b : {"btnSakla", "btnIptal"}) QVERIFY(!Widget<QPushButton>(&detail, QLatin1String(b))->isEnabled());
        QTest::keyClick(detail.gridArama->treeView(), Qt::Key_Delete);
        // Covers the attempts in the list as well as those in the detail, since the snapshot was
        // taken before either opened.
        QCOMPARE(TablesContent(db, poolTables), before);
    }

    // The main window's way: not modal, the list shows itself on the called customers.
    void browseMode()
    {
        // With 0 the call returns at once and hands back no form, so the list is looked up among
        // the top-level windows. The visibility check passes over closed lists that still exist.
        QCOMPARE(ShowServiceCustomerPool(0, 0), 0);
        TFormSerMusHavuzBr *list = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == u"FormSerMusHavuzBr"_s && w->isVisible()) list = static_cast<TFormSerMusHavuzBr *>(w);
        QVERIFY(list);
        QCOMPARE(listed(list), (QList<int>{101, 103}));
        list->close();
    }
};

VELMORA_TEST_MAIN(TstCustomerPool)
#include "tst_customer_pool.moc"
