// Dealer staff on the demo rows, driven through the widgets: the list order of departments,
// the list's working state, experience and name search, the picker's results, the card walk
// (new card with its dealer, a taken code refused, a course picked from the catalogue, saved
// in one go, read again), read-only cards, and "Verilen Eğitimler" through the passport.
#include "admin/admin_services.h"
#include "admin/dealer_staff.h"
#include "core/db/main_connection.h"
#include "core/grid/grid_model.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_db.h"
#include "tests/support/test_main.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

namespace {

// Looks the widget up by object name at any depth. A missing name, or one of another type, ends
// the whole test run through qFatal, so callers use the result without a null check.
template <class T> T *child(QWidget *w, const char *name)
{
    T *c = w->findChild<T *>(QString::fromLatin1(name));
    if (!c)
        qFatal("no child %s", name);
    return c;
}
// QAbstractButton::click() does nothing on a disabled button, so a click that has no effect may
// mean that the button was off.
void click(QWidget *d, const char *name) { child<QAbstractButton>(d, name)->click(); }
// Selects by the item's stored data, not its visible text. Both sides are compared as text, so "3"
// also finds an item whose data is the number 3. A value that isn't offered aborts the run.
void choose(QComboBox *c, const QVariant &value)
{
    for (int i = 0; i < c->count(); ++i)
        if (c->itemData(i).toString() == value.toString()) {
            c->setCurrentIndex(i);
            return;
        }
    qFatal("no item %s", qPrintable(value.toString()));
}
QStringList names(Dataset &ds)
{
    QStringList out;
    for (int r = 0; r < ds.recordCount(); ++r)
        out << ds.rowValue(r, QStringLiteral("ISCI_ADI")).toString();
    return out;
}
// Staff codes repeat across dealers ('002' exists under 0000600400 and 0000600225), so a person is
// found by dealer and code together. A hit becomes the current row, which value() then reads; a
// miss leaves the current row as it was.
bool locate(Dataset &ds, const QString &dealer, const QString &staff)
{
    for (int r = 0; r < ds.recordCount(); ++r)
        if (ds.rowValue(r, QStringLiteral("SERVIS_KOD")).toString() == dealer &&
            ds.rowValue(r, QStringLiteral("ISCI_KOD")).toString() == staff) {
            ds.setRecNo(r);
            return true;
        }
    return false;
}

} // namespace

// db is the program's main connection, with the app settings; admin prepares rows and checks
// results from a second session. PostgreSQL shows one session only what another has committed, so
// a value read through admin has really been saved. The tests share the demo rows and run in order
// of declaration, so a change stays for the later ones unless it is undone.
class TestDealerStaff : public QObject {
    Q_OBJECT
    PgConnection db, admin;

    QVariant value(const QString &sql, const QVariantMap &p = {}) { return admin.exec(sql, p).value(0, 0); }
    // The tests vary only personel: with "Y" cards can be changed and saved, with "O" they are
    // read-only.
    void setUser(const QString &personel)
    {
        CurrentUser = t_user();
        CurrentUser.login = "admin";
        CurrentUser.u_type = "A";
        CurrentUser.personel = personel;
        CurrentUser.diger20 = "Y";
        CurrentUser.org_tip = 3;
    }

private Q_SLOTS:
    void initTestCase()
    {
        const TestDatabase &t = TestDatabase::instance();
        db.open(t.appSettings(t.firmSchema()));
        admin.open(t.adminSettings(t.firmSchema()));
        SetMainConnection(&db);
    }
    void cleanupTestCase() { SetMainConnection(nullptr); }
    void init() { setUser("Y"); }

    void listOrder_data()
    {
        QTest::addColumn<QString>("department");
        QTest::addColumn<int>("order");
        QTest::newRow("S") << "S" << 0;
        QTest::newRow("R, offered by no list") << "R" << 1;
        QTest::newRow("M") << "M" << 2;
        QTest::newRow("B, offered by no list") << "B" << 4;
        QTest::newRow("D") << "D" << 7;
        // An unknown code and an empty one share 9, which puts them behind the departments listed
        // above.
        QTest::newRow("unknown") << "9" << 9;
        QTest::newRow("empty") << "" << 9;
    }
    void listOrder()
    {
        QFETCH(QString, department);
        QFETCH(int, order);
        QCOMPARE(StaffListOrder(department), order);
    }

    // Working means no leaving date, also when the date lies ahead; experience in whole years
    // from the profession start; the name search ignores case.
    void listStatesExperienceAndSearch()
    {
        admin.exec("UPDATE ISCIUSTA SET AYRILIS_TRH = current_date + 30 WHERE SERVIS_KOD = '0000600400' AND ISCI_KOD = '002'");
        // Just under two years, to tell whole years from rounding. Counting from the first of the
        // month keeps the span below 24 months on any day: on 31 March the start is 1 April two
        // years earlier, one day short of two years, so the result is 1.
        admin.exec("UPDATE ISCIUSTA SET MESLEK_BAS_TRH = date_trunc('month', current_date) - interval '23 months' "
                   "WHERE SERVIS_KOD = '0000600225' AND ISCI_KOD = '002'");
        admin.exec("UPDATE ISCIUSTA SET MESLEK_BAS_TRH = NULL WHERE SERVIS_KOD = '0000600400' AND ISCI_KOD = '004'");
        ScriptedUiScope ui;
        TFormPersonBr list(false);
        list.openTable();
        Dataset &ds = list.table();
        // No state has been set yet, so this also checks that the list begins with working staff.
        const QStringList working = names(ds);
        QVERIFY(working.contains("Ayşe Yılmaz"));
        QVERIFY(!working.contains("Selin Karaca"));   // left in 2024
        QVERIFY(!working.contains("İpek Doğan"));     // leaving date still ahead
        QVERIFY(locate(ds, "0000600225", "002"));
        QCOMPARE(ds.value("TECRUBE_YIL").toInt(), 1);
        QVERIFY(locate(ds, "0000600400", "004"));
        QVERIFY(ds.value("TECRUBE_YIL").isNull());
        // Grouped by dealer name, all groups open.
        QCOMPARE(list.grid()->groupedFields(), QStringList{"SER_ADI2"});

        // State 2 lists those with a leaving date, 0 everybody, 1 the working staff.
        list.setWorkingState(2);
        const QStringList left = names(ds);
        QVERIFY(left.contains("Selin Karaca"));
        QVERIFY(left.contains("İpek Doğan"));
        QVERIFY(!left.contains("Ayşe Yılmaz"));
        list.setWorkingState(0);
        QVERIFY(names(ds).size() >= working.size() + 2);

        child<QLineEdit>(&list, "edtPersonel")->setText("KEMAL");
        list.openTable(true);
        QCOMPARE(names(ds), QStringList({"Kemal Aksoy", "Kemal Aksoy"}));
        child<QLineEdit>(&list, "edtPersonel")->setText("'; DROP TABLE ISCIUSTA; --");
        list.openTable(true);
        QCOMPARE(ds.recordCount(), 0);
        QVERIFY(value("SELECT COUNT(*) FROM ISCIUSTA").toInt() > 10);

        list.resize(1200, 600);
        list.show();
        // State and name filter are set back before the screenshot; processEvents() lets the
        // layout and painting that show() queued take place first.
        list.setWorkingState(1);
        child<QLineEdit>(&list, "edtPersonel")->clear();
        list.openTable(true);
        QApplication::processEvents();
        SaveScreenshot(&list, "dealer_staff_list.png");
        // Gives the row its null leaving date back for the later tests; the two changed
        // MESLEK_BAS_TRH values stay.
        admin.exec("UPDATE ISCIUSTA SET AYRILIS_TRH = NULL WHERE SERVIS_KOD = '0000600400' AND ISCI_KOD = '002'");
    }

    void picker()
    {
        {
            // The first run has its own block so that its script ends before the second begins;
            // closing without a choice must leave all five fields empty.
            ScriptedUiScope ui;
            ui->onDialog("FormPersonBr", [](QDialog *d) {
                click(d, "btnClose");
                return d->result();
            });
            const TDonPara r = PickDealerPersonnel(1);
            QVERIFY(r.BayiKod.isEmpty() && r.KodStr.isEmpty() && r.IlkStr.isEmpty() && r.SonStr.isEmpty() && r.Kod2Str.isEmpty());
        }
        ScriptedUiScope ui;
        // QVERIFY leaves its function with a plain return, which a handler that returns an int
        // can't do. The finding is carried out in a flag and checked after the dialog.
        bool found = false;
        ui->onDialog("FormPersonBr", [&found](QDialog *d) {
            auto *list = static_cast<TFormPersonBr *>(d);
            found = locate(list->table(), "0000600210", "001");
            click(d, "btnSelect");
            return d->result();
        });
        const TDonPara r = PickDealerPersonnel(1);
        QVERIFY(found);
        QCOMPARE(QStringList({r.BayiKod, r.KodStr, r.IlkStr, r.SonStr, r.Kod2Str}),
                 QStringList({"0000600210", "001", "Ayşe Yılmaz", "M", "U1234567"}));
    }

    // A new card: no dealer, then a taken code, each refused with what was typed kept; then a
    // free code with a course picked from the catalogue, saved in one transaction and read back.
    void newCardWalk()
    {
        ScriptedUiScope ui;
        TFormpersonSakla card(QString(), QString(), true);
        auto *code = child<QLineEdit>(&card, "edt_ISCI_KOD");
        code->setText("001");
        child<QLineEdit>(&card, "edt_ISCI_ADI")->setText("Yeni Personel");
        // With no dealer chosen there is nothing to look the code up under, so this refusal comes
        // before the one for a taken code.
        QVERIFY(!card.save());
        QCOMPARE(ui->lastText(), QString("Bayi seçilmeden kayıt saklanamaz."));
        choose(child<QComboBox>(&card, "cmbBayi"), "0000600210");
        QVERIFY(!card.save());
        QVERIFY(ui->lastText().contains("zaten kayıtlı"));
        QCOMPARE(child<QLineEdit>(&card, "edt_ISCI_ADI")->text(), QString("Yeni Personel"));
        QCOMPARE(value("SELECT ISCI_ADI FROM ISCIUSTA WHERE SERVIS_KOD = '0000600210' AND ISCI_KOD = '001'").toString(),
                 QString("Ayşe Yılmaz"));

        code->setText("020");
        choose(child<QComboBox>(&card, "cmbGrubu"), "S");
        choose(child<QComboBox>(&card, "cmbBolumu"), "K");
        choose(child<QComboBox>(&card, "cmb_GOREV1"), "3");
        child<QLineEdit>(&card, "edt_PASAPORT_NO")->setText("U0000020");
        card.addCourse();
        // The handler has to be in place before chooseTraining(0) opens the catalogue. setText()
        // alone sends no key event, hence the End key, which moves the cursor and leaves the text
        // as it is.
        ui->onDialog("FormEgitimBr", [](QDialog *d) {
            auto *edit = child<QLineEdit>(d, "edtAra");
            edit->setText("yüksek");
            QTest::keyClick(edit, Qt::Key_End);   // the key's release locates
            click(d, "btnSelect");
            return d->result();
        });
        card.chooseTraining(0);
        QCOMPARE(card.courses()->item(0, 1)->text(), QString("9102"));
        card.courses()->item(0, 3)->setText("01.02.2026");
        card.courses()->item(0, 5)->setText("16");
        // A bad date in a course row refuses the whole save.
        card.courses()->item(0, 4)->setText("31.02.2026");
        QVERIFY(!card.save());
        // The person itself must be missing too, not just the course row: card and courses are
        // saved together or not at all.
        QVERIFY(value("SELECT COUNT(*) FROM ISCIUSTA WHERE ISCI_KOD = '020'").toInt() == 0);
        card.courses()->item(0, 4)->setText("02.02.2026");
        QVERIFY(card.save());
        QCOMPARE(card.result().KodStr, QString("020"));
        const PgResult r = admin.exec("SELECT ISCI_ADI, GRUBU, BOLUMU, LISTE_SIRA, GOREV1, MEZUNIYET, PASAPORT_NO "
                                      "FROM ISCIUSTA WHERE SERVIS_KOD = '0000600210' AND ISCI_KOD = '020'");
        QStringList got;
        for (const QVariant &v : r.rowValues(0))
            got << v.toString();
        // LISTE_SIRA 3 and MEZUNIYET H were not entered above: the card supplies them itself.
        QCOMPARE(got, QStringList({"Yeni Personel", "S", "K", "3", "3", "H", "U0000020"}));
        // In SQL a null in any of the joined parts makes the whole text null, so one check covers
        // all three columns.
        QCOMPARE(value("SELECT KURS_KOD || '|' || KURS_AD || '|' || TOPLAM_SAAT FROM PEREGIT "
                       "WHERE SERVIS_KOD = '0000600210' AND ISCI_KOD = '020'")
                     .toString(),
                 QString("9102|Yüksek Voltaj Güvenliği|16"));

        TFormpersonSakla again("0000600210", "020", false);
        QCOMPARE(child<QLineEdit>(&again, "edt_ISCI_ADI")->text(), QString("Yeni Personel"));
        QCOMPARE(again.courses()->rowCount(), 1);
        QVERIFY(!child<QComboBox>(&again, "cmbBayi")->isEnabled());
        QVERIFY(!child<QLineEdit>(&again, "edt_ISCI_KOD")->isEnabled());
        again.resize(1000, 700);
        again.show();
        QApplication::processEvents();
        SaveScreenshot(&again, "dealer_staff_card.png");
    }

    // A user with the read right only sees the card; nothing changes in the database.
    void readOnlyCard()
    {
        setUser("O");
        // Fingerprint of the whole table: each row as text with all its columns, joined in key
        // order. Without the ORDER BY the rows could be joined in another order and the hash
        // differ with no change in the data.
        const QString before = value("SELECT md5(string_agg(t::text, '|' ORDER BY SERVIS_KOD, ISCI_KOD)) FROM ISCIUSTA t").toString();
        ScriptedUiScope ui;
        TFormpersonSakla card("0000600210", "001", false);
        QVERIFY(card.readOnly());
        // QLineEdit::setText() works even on a read-only field, so the changed name does reach the
        // card; save() is what must refuse it.
        child<QLineEdit>(&card, "edt_ISCI_ADI")->setText("Değişti");
        QVERIFY(!card.save());
        card.onKapat();
        QCOMPARE(card.result().KodStr, QString("001"));
        TFormPersonBr list(false);
        QVERIFY(!child<QAbstractButton>(&list, "btnNew")->isEnabled());
        QVERIFY(!child<QAbstractButton>(&list, "btnDelete")->isEnabled());
        QVERIFY(child<QAbstractButton>(&list, "btnEdit")->isEnabled());
        QCOMPARE(value("SELECT md5(string_agg(t::text, '|' ORDER BY SERVIS_KOD, ISCI_KOD)) FROM ISCIUSTA t").toString(), before);
    }

    // Programmes of the person by dealer and code, and through the passport also those
    // recorded under another dealer; without a passport only by dealer and code.
    void givenTrainings()
    {
        ScriptedUiScope ui;
        TFormpersonSakla card("0000600225", "003", false);
        QStringList ids;
        for (int r = 0; r < card.givenTrainings()->rowCount(); ++r)
            ids << card.givenTrainings()->item(r, 0)->text();
        QCOMPARE(ids, QStringList({"1", "2", "4"}));
        // Column 10 holds the dealer under which the programme is recorded. It differs from the
        // card's own 0000600225, so this row can only have come through the passport.
        QCOMPARE(card.givenTrainings()->item(0, 10)->text(), QString("0000600400"));   // passport-only match
        TFormpersonSakla noPassport("0000600400", "004", false);
        QCOMPARE(noPassport.givenTrainings()->rowCount(), 1);
        QCOMPARE(noPassport.givenTrainings()->item(0, 0)->text(), QString("2"));
    }

    // The card's navigator walks the rows as the list shows them; a move saves a changed card
    // first, and a refused save keeps the card where it is. A reader moves without writing.
    void cardNavigator()
    {
        const QString before = value("SELECT md5(string_agg(t::text, '|' ORDER BY SERVIS_KOD, ISCI_KOD)) FROM ISCIUSTA t").toString();
        // The reader goes first, while the table still matches the fingerprint taken above; the
        // second pass writes.
        for (const char *right : {"O", "Y"}) {
            setUser(right);
            ScriptedUiScope ui;
            TFormPersonBr list(false);
            list.openTable();
            // The list's second shown row and its neighbours.
            const std::vector<int> order = list.grid()->gridModel()->shownOrder();
            QVERIFY(order.size() >= 3);
            auto key = [&](int i) -> QString {
                return list.table().rowValue(order[size_t(i)], "SERVIS_KOD").toString() + "/" +
                       list.table().rowValue(order[size_t(i)], "ISCI_KOD").toString();
            };
            list.table().setRecNo(order[1]);
            const QStringList first = key(0).split('/');
            const QVariantMap firstKey{{"S", first[0]}, {"I", first[1]}};
            const QString firstName =
                value("SELECT ISCI_ADI FROM ISCIUSTA WHERE SERVIS_KOD = :S AND ISCI_KOD = :I", firstKey).toString();
            QStringList seen;
            // Must be registered before onEdit(), which opens the card and returns only after it
            // closes. The handler notes each position in seen, to be compared afterwards: it
            // starts on the second row, Next goes to the third, First to the first.
            ui->onDialog("FormpersonSakla", [&](QDialog *d) {
                auto *card = static_cast<TFormpersonSakla *>(d);
                auto at = [card]() -> QString { return card->dealer() + "/" + card->staff(); };
                seen << at();
                click(d, "btnNavNext");
                seen << at();
                d->resize(1000, 700);
                d->show();
                QApplication::processEvents();
                SaveScreenshot(d, "dealer_staff_card_navigator.png");
                click(d, "btnNavFirst");
                seen << at();
                // An extra entry here makes the later comparison of seen fail and names the cause.
                if (child<QAbstractButton>(d, "btnNavPrior")->isEnabled())
                    seen << "prior enabled on the first row";
                if (card->readOnly()) {
                    child<QLineEdit>(d, "edt_ISCI_ADI")->setText("Okuyan Değiştirdi");
                    click(d, "btnNavNext");
                    seen << at();
                    return int(QDialog::Rejected);
                }
                // A change goes with the move.
                child<QLineEdit>(d, "edt_ISCI_ADI")->setText("Gezinerek Değişti");
                click(d, "btnNavNext");
                seen << at();
                // A refused save keeps the card and what was typed.
                card->addCourse();
                // The new row is the last one, as the person may already have courses. 31 February
                // can't be a date, so the save before the move fails and the position stays: the
                // second key(1) in a row in seen.
                card->courses()->item(card->courses()->rowCount() - 1, 3)->setText("31.02.2026");
                click(d, "btnNavNext");
                seen << at();
                return int(QDialog::Rejected);
            });
            list.onEdit();
            QVERIFY(ui->drained());
            if (QString(right) == "O") {
                QCOMPARE(seen, QStringList({key(1), key(2), key(0), key(1)}));
                QCOMPARE(value("SELECT md5(string_agg(t::text, '|' ORDER BY SERVIS_KOD, ISCI_KOD)) FROM ISCIUSTA t").toString(),
                         before);
            } else {
                QCOMPARE(seen, QStringList({key(1), key(2), key(0), key(1), key(1)}));
                QCOMPARE(value("SELECT ISCI_ADI FROM ISCIUSTA WHERE SERVIS_KOD = :S AND ISCI_KOD = :I", firstKey).toString(),
                         QString("Gezinerek Değişti"));
                admin.exec("UPDATE ISCIUSTA SET ISCI_ADI = :N WHERE SERVIS_KOD = :S AND ISCI_KOD = :I",
                           {{"N", firstName}, {"S", first[0]}, {"I", first[1]}});
            }
        }
    }

    // Deleting asks, then only reads the rows again: they come back with the next transfer.
    void deleteKeepsRows()
    {
        ScriptedUiScope ui;
        // The answer must be queued before onDelete() asks; Yes is the answer that would delete,
        // were anything deleted.
        ui->answer(Answer::Yes);
        const int before = value("SELECT COUNT(*) FROM ISCIUSTA").toInt();
        TFormPersonBr list(false);
        list.openTable();
        list.onDelete();
        QCOMPARE(ui->questions, QStringList{"Kayıt Silinsin mi?"});
        QCOMPARE(value("SELECT COUNT(*) FROM ISCIUSTA").toInt(), before);
    }
};

VELMORA_TEST_MAIN(TestDealerStaff)
#include "tst_dealer_staff.moc"
