// Cargo tracking and the web accessory orders offscreen. Cargo: the list starts unread and is
// filled by the search, edits in the grid, deletes the selected rows after the question and
// hands "Excelden Al" to the generic import. Web orders, on the third connection: orders of 90
// and above stay hidden until "Tümü"; a status change writes only the follow-up columns, so
// what the website changed meanwhile in another column survives; a read right only reads.
#include "core/db/dataset.h"
#include "core/dm/data_module.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_view.h"
#include "core/services/neighbours.h"
#include "parts/cargo_tracking.h"
#include "parts/parts_services.h"
#include "parts/web_orders.h"
#include "tests/parts/parts_fixture.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_main.h"

#include <QApplication>
#include <QCheckBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

QWidget *shownForm(const QString &name)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible()) return w;
    return nullptr;
}

void setCell(TFormListeBr &f, const QString &field, const QVariant &value)
{
    QAbstractItemModel *m = f.DS_BR;
    QVERIFY(m->setData(m->index(f.TableBr->recNo(), f.DS_BR->columnOfField(field)), value, Qt::EditRole));
}

QList<qlonglong> orderIds(Dataset *ds)
{
    QList<qlonglong> out;
    for (int r = 0; r < ds->recordCount(); ++r) out << ds->rowValue(r, u"SIP_ID"_s).toLongLong();
    return out;
}

}   // namespace

class TstCargoWebOrders : public QObject {
    Q_OBJECT
    PgConnection &db = DM1().Database1();

    QVariant one(const QString &sql) { return db.exec(sql).value(0, 0); }

    TFormAksesuarSipList *openOrders()
    {
        ShowWebAccessoryOrders(0);
        return qobject_cast<TFormAksesuarSipList *>(shownForm(u"FormAksesuarSipList"_s));
    }
    void closeForm(QWidget *w)
    {
        QPointer<QWidget> p = w;
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(p.isNull());
    }

private Q_SLOTS:
    void initTestCase()
    {
        db.open(PartsDbSettings());
        SetMainConnection(&db);
        DM1().ADOConnection1().open(PartsDbSettings());
    }
    void cleanupTestCase()
    {
        DM1().ADOConnection1().close();
        SetMainConnection(nullptr);
        db.close();
    }
    void init()
    {
        CurrentUser = PartsUser();
        CurrentUser.satis = u"Y"_s;
        CurrentUser.al_sip = u"Y"_s;
        db.execScript(u"DELETE FROM KARGOTAKIP; DELETE FROM AKSESUARSIP;"
                      "INSERT INTO KARGOTAKIP (BELGE_NO, KARGO_FIRMA, TAKIP_NO) VALUES ('IRS-001', 'Aras Kargo', 'A1'),"
                      " ('IRS-002', 'MNG Kargo', 'M2'), ('IADE-001', 'Sürat Kargo', 'S3');"
                      "INSERT INTO AKSESUARSIP (SIP_ID, INS_DATE, MUS_AD, STATU, AKSESUAR_LIST, NOTLAR) VALUES"
                      " (101, now(), 'Ayşe Güler', 0, 'Paspas<br/>Bagaj havuzu', NULL),"
                      " (102, now(), 'Mehmet Öztürk', 10, repeat('x', 3995) || '<br/>' || repeat('y', 1000), 'aranacak'),"
                      " (103, now(), 'Şule İnan', 30, 'Portbagaj', NULL),"
                      " (104, now(), 'Gökhan Yıldırım', 90, 'Rüzgarlık', NULL),"
                      " (105, now(), 'Elif Kara', 92, 'Ayna kapağı', 'vazgeçti');"_s);
    }

    // Unread at first; the search fills it; an in-grid change is written; two selected rows
    // go after "Kayıt Silinsin mi?" (No keeps them).
    void cargoSearchEditDelete()
    {
        ScriptedUiScope ui;
        ShowCargoTracking(0);
        auto *f = qobject_cast<TFormKargoTakipList *>(shownForm(u"FormKargoTakipList"_s));
        QVERIFY(f);
        QVERIFY(!f->TableBr->isActive());
        QCOMPARE(f->TableBr->field(u"TAKIP_NO"_s).displayLabel(), u"Kargo Tarkip No"_s);
        Q_EMIT f->dbgridbr->headerClicked(u"BELGE_NO"_s);
        auto *ed = f->findChild<QLineEdit *>(u"Tanim"_s);
        ed->setText(u"IRS"_s);
        QTest::keyClick(ed, Qt::Key_Return);
        QCOMPARE(f->TableBr->recordCount(), 2);

        QVERIFY(f->TableBr->locate(u"BELGE_NO"_s, u"IRS-002"_s));
        setCell(*f, u"KARGO_FIRMA"_s, u"Yurtiçi Kargo"_s);
        f->btnSave->click();
        QCOMPARE(one(u"SELECT KARGO_FIRMA FROM KARGOTAKIP WHERE BELGE_NO = 'IRS-002'"_s).toString(), u"Yurtiçi Kargo"_s);
        SaveScreenshot(f, u"parts_cargo_tracking.png"_s);

        QItemSelectionModel *sel = f->dbgridbr->treeView()->selectionModel();
        for (int r = 0; r < f->TableBr->recordCount(); ++r)
            sel->select(f->dbgridbr->gridModel()->indexOfSourceRow(r), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        ui->answer(Answer::No);
        f->btnDelete->click();
        QCOMPARE(one(u"SELECT count(*) FROM KARGOTAKIP"_s).toInt(), 3);
        for (int r = 0; r < f->TableBr->recordCount(); ++r)
            sel->select(f->dbgridbr->gridModel()->indexOfSourceRow(r), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        ui->answer(Answer::Yes);
        f->btnDelete->click();
        QVERIFY(ui->shown(u"Kayıt Silinsin mi?"_s));
        QCOMPARE(one(u"SELECT string_agg(BELGE_NO, ',') FROM KARGOTAKIP"_s).toString(), u"IADE-001"_s);
        QVERIFY(ui->drained());
        closeForm(f);
    }

    // "Excelden Al" waits for the generic import; with it, the import gets the fixed target
    // table and the list shows what it brought.
    void cargoExcelImportGoesToTheGenericImport()
    {
        ScriptedUiScope ui;
        const NeighbourServices saved = Neighbours();
        Neighbours().showExcelImport = nullptr;
        {
            QPointer<TFormKargoTakipList> f = new TFormKargoTakipList;
            QVERIFY(!f->btnExcelAl->isEnabled());
            delete f;
        }
        QStringList targets;
        Neighbours().showExcelImport = [&](const QString &table) {
            targets << table;
            db.exec(u"INSERT INTO KARGOTAKIP (BELGE_NO, KARGO_FIRMA, TAKIP_NO) VALUES ('IRS-003', 'Aras Kargo', 'A9')"_s);
        };
        ShowCargoTracking(0);
        auto *f = qobject_cast<TFormKargoTakipList *>(shownForm(u"FormKargoTakipList"_s));
        QVERIFY(f && f->btnExcelAl->isEnabled());
        Q_EMIT f->dbgridbr->headerClicked(u"BELGE_NO"_s);
        auto *ed = f->findChild<QLineEdit *>(u"Tanim"_s);
        ed->setText(u"IRS"_s);
        QTest::keyClick(ed, Qt::Key_Return);
        QCOMPARE(f->TableBr->recordCount(), 2);
        f->btnExcelAl->click();
        QCOMPARE(targets, QStringList{u"KARGOTAKIP"_s});
        QCOMPARE(f->TableBr->recordCount(), 3);
        closeForm(f);
        Neighbours() = saved;
    }

    // Open orders only until "Tümü"; a status of 90 or above drops the order from the list.
    void webOrdersHideClosedUntilAll()
    {
        ScriptedUiScope ui;
        TFormAksesuarSipList *f = openOrders();
        QVERIFY(f);
        QCOMPARE(f->TableBr->connection(), &DM1().ADOConnection1());
        QCOMPARE(orderIds(f->TableBr), (QList<qlonglong>{103, 102, 101}));
        QCOMPARE(f->TableBr->field(u"STATU"_s).displayText(), u"Servise Geldi"_s);
        f->cbTumu->setChecked(true);
        QCOMPARE(orderIds(f->TableBr), (QList<qlonglong>{105, 104, 103, 102, 101}));
        f->cbTumu->setChecked(false);
        QCOMPARE(f->TableBr->recordCount(), 3);

        QVERIFY(f->TableBr->locate(u"SIP_ID"_s, 101));
        setCell(*f, u"STATU"_s, 91);
        f->TableBr->post();
        QCOMPARE(one(u"SELECT STATU FROM AKSESUARSIP WHERE SIP_ID = 101"_s).toInt(), 91);
        QCOMPARE(orderIds(f->TableBr), (QList<qlonglong>{103, 102}));
        f->cbTumu->setChecked(true);
        QVERIFY(f->TableBr->locate(u"SIP_ID"_s, 101));
        QCOMPARE(f->TableBr->field(u"STATU"_s).displayText(), u"Faturalandı"_s);
        // The accessory list comes with its line breaks.
        QCOMPARE(f->TableBr->value(u"AKSESUAR_LIST"_s).toString(), u"Paspas\nBagaj havuzu"_s);
        SaveScreenshot(f, u"parts_web_orders.png"_s);
        closeForm(f);
    }

    // The website changes the customer's name and the accessory list meanwhile; headquarters
    // then writes a note: both website columns keep what the website wrote. The list shown is
    // cut at 4000 characters; the stored one keeps all of it.
    void webOrdersWriteOnlyFollowUpColumns()
    {
        ScriptedUiScope ui;
        TFormAksesuarSipList *f = openOrders();
        QVERIFY(f->TableBr->locate(u"SIP_ID"_s, 102));
        QCOMPARE(f->TableBr->value(u"AKSESUAR_LIST"_s).toString().size(), 4000);
        QVERIFY(f->TableBr->value(u"AKSESUAR_LIST"_s).toString().endsWith(u"x\nyyyy"_s));
        db.exec(u"UPDATE AKSESUARSIP SET MUS_AD = 'Mehmet Ali Öztürk', AKSESUAR_LIST = AKSESUAR_LIST || '<br/>Çamurluk'"
                " WHERE SIP_ID = 102"_s);
        setCell(*f, u"NOTLAR"_s, u"Randevu verildi"_s);
        setCell(*f, u"STATU"_s, 20);
        // The website changed the order since the list read it: the follow-up is not written
        // over it until the list shows the order as it is now.
        QVERIFY_THROWS_EXCEPTION(DbError, f->TableBr->post());
        QCOMPARE(one(u"SELECT COALESCE(NOTLAR, '-') FROM AKSESUARSIP WHERE SIP_ID = 102"_s).toString(), u"aranacak"_s);
        f->TableBr->cancel();
        f->TableBr->refresh();
        QVERIFY(f->TableBr->locate(u"SIP_ID"_s, 102));
        setCell(*f, u"NOTLAR"_s, u"Randevu verildi"_s);
        setCell(*f, u"STATU"_s, 20);
        f->TableBr->post();
        const QVariantList row = [&] {
            const PgResult r = db.exec(u"SELECT MUS_AD, length(AKSESUAR_LIST), NOTLAR, STATU FROM AKSESUARSIP WHERE SIP_ID = 102"_s);
            return QVariantList{r.value(0, 0), r.value(0, 1), r.value(0, 2), r.value(0, 3)};
        }();
        QCOMPARE(row.value(0).toString(), u"Mehmet Ali Öztürk"_s);
        QCOMPARE(row.value(1).toInt(), 3995 + 5 + 1000 + 5 + 8);
        QCOMPARE(row.value(2).toString(), u"Randevu verildi"_s);
        QCOMPARE(row.value(3).toInt(), 20);
        // Other columns cannot be typed into; no row is added or removed in the grid.
        QVERIFY(!(f->DS_BR->flags(f->DS_BR->index(0, f->DS_BR->columnOfField(u"MUS_AD"_s))) & Qt::ItemIsEditable));
        QTest::keyClick(f->dbgridbr->treeView(), Qt::Key_Insert);
        QTest::keyClick(f->dbgridbr->treeView(), Qt::Key_Delete);
        QCOMPARE(f->TableBr->state(), Dataset::Browse);
        QCOMPARE(one(u"SELECT count(*) FROM AKSESUARSIP"_s).toInt(), 5);
        QVERIFY(ui->questions.isEmpty());
        closeForm(f);
    }

    // With `al_sip` "O" the orders are read only.
    void webOrdersReadOnlyRight()
    {
        CurrentUser.al_sip = u"O"_s;
        ScriptedUiScope ui;
        TFormAksesuarSipList *f = openOrders();
        QVERIFY(f->TableBr->isReadOnly());
        QVERIFY(!(f->DS_BR->flags(f->DS_BR->index(0, f->DS_BR->columnOfField(u"STATU"_s))) & Qt::ItemIsEditable));
        QCOMPARE(f->TableBr->recordCount(), 3);
        closeForm(f);
    }
};

VELMORA_TEST_MAIN(TstCargoWebOrders)
#include "tst_cargo_web_orders.moc"
