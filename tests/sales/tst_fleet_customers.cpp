// Fleet customers: the pool as picker and browser (rights, search, delete with its children
// and refused while an offer names the customer), the record's duplicate search, area codes
// and save checks, a customer with contacts and park saved and reopened, a failed save that
// keeps everything for a retry, the park as the sales report fills it, and the four report
// buttons with the arguments they pass.
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/excel/excel_reader.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "core/services/neighbours.h"
#include "core/ui/data_editors.h"
#include "sales/fleet_customer.h"
#include "sales/fleet_customer_pool.h"
#include "sales/sales_services.h"
#include "tests/sales/sales_fixture.h"
#include "tests/support/robot.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_main.h"
#include "tests/support/xlsx_writer.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QPointer>
#include <QProcess>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// QTest::addColumn and QFETCH carry their values through Qt's meta-type system, and two tables
// here have a QList<int> column: "enabled" in pickerRights and "matches" in duplicates.
Q_DECLARE_METATYPE(QList<int>)

namespace {

// ShowFleetCustomer() hands nothing back here, so the record is looked up among the top-level
// windows: the first visible one is returned, null when there is none. Hidden ones are passed
// over, so a record closed earlier in the same test is not taken for the new one. The tests pass
// an existing id with mode 0, and id 0 with mode 1 for a new customer.
TFormMusteriDetay *openRecord(int id, int mode)
{
    ShowFleetCustomer(id, mode);
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *f = qobject_cast<TFormMusteriDetay *>(w); f && !f->testAttribute(Qt::WA_WState_Hidden) && f->isVisible()) {
            f->setObjectName(u"FormMusteriDetay_open"_s);
            return f;
        }
    return nullptr;
}

// Deletes the open record forms directly, which goes round the refusal to close while editing that
// closeAndCancel() checks.
void closeAll()
{
    // A record may hold windows of its own (a dropped-down list): each goes with it.
    QList<QPointer<QWidget>> windows;
    // The list is copied into guarded pointers first: deleting one form can destroy other windows
    // in the list, whose pointers then turn null, and the cast below yields null for them.
    for (QWidget *w : QApplication::topLevelWidgets()) windows << w;
    for (const QPointer<QWidget> &w : windows)
        if (auto *f = qobject_cast<TFormMusteriDetay *>(w.data())) {
            // An open edit is cancelled while the form and its dataset still exist.
            if (f->isEditing()) f->QMusteri->cancel();
            delete f;
        }
}

// Fills a line edit and then plays the user leaving it. editingFinished is emitted and the
// focus-out event is sent by hand, so the form's leave handling runs even if the test window does
// not hold the real focus. A missing box fails the test, but QVERIFY2 returns only from this
// helper and the caller runs on.
void typeInto(QWidget *form, const QString &name, const QString &text)
{
    auto *e = form->findChild<QLineEdit *>(name);
    QVERIFY2(e, qPrintable(name));
    e->setFocus();
    e->selectAll();
    TypeText(e, text);
    Q_EMIT e->editingFinished();
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(e, &out);
}

} // namespace

// Each test function, and each row of a data table, starts from the same four customers that
// init() writes. Windows are driven in two ways: the pool through handlers registered on
// ScriptedUiScope before PickFleetCustomer() is called, the record through the form that
// openRecord() returns. Results are then checked on the form's datasets for what is still pending
// and with SQL for what was really stored.
class TstFleetCustomers : public QObject {
    Q_OBJECT
    SalesMainConnection db;

    // Gives the first cell of the first row as a number; a null there counts as 0.
    int count(const QString &sql) { return db.exec(sql).value(0, 0).toInt(); }

private Q_SLOTS:
    // Qt Test calls this before each test function and before each data row, so a test may change
    // rows, rights and service slots without putting them back. Tables not emptied here, such as
    // PERSONEL and ILCE, have to be prepared by the test that needs them.
    void init()
    {
        // The whole user is replaced because tests change single fields: pickerRights() ends with
        // the right "H" and deleteCustomer() changes the user type.
        CurrentUser = SalesUser();
        CurrentUser.diger09 = u"Y"_s;
        // newCustomerWithContactsAndPark() expects this code as the inserting and the updating
        // user of the saved row.
        CurrentUser.per_kod = u"P0042"_s;
        // Empties all report slots. reportButtonsWithoutSlots() depends on it, and the lambdas of
        // reportButtonsCarryTheArguments() capture local variables by reference, so they must not
        // be called once that test has returned.
        Neighbours() = NeighbourServices();
        // 1 and 2 share a name (1 at headquarters, 2 at a dealer); 3 has a contact, a tax
        // number and a park row; 4 is named by an after-sales offer.
        db.execScript(u"DELETE FROM MUSTERIKISI; DELETE FROM MUSTERIVNO; DELETE FROM MUSTERIPARK; DELETE FROM TEKLIFM;"
                      "DELETE FROM SATISTEKM; DELETE FROM MUSTERI;"
                      "INSERT INTO MUSTERI (MUS_ID, MUS_BAYI, MUS_TIP, MUS_ADI1, MUS_VNO, MUS_TEL1, MUS_TEL3, ORG_TIP, MUS_IL1) VALUES"
                      " (1, 'NORVA', 'K', 'ANADOLU LOJİSTİK', '1111111111', '(312)555 1234', NULL, 1, 'ANKARA'),"
                      " (2, '0000600210', 'K', 'ANADOLU LOJİSTİK', '2222222222', NULL, '(532)111 2233', 1, 'İZMİR'),"
                      " (3, 'NORVA', 'K', 'EGE KİRALAMA O''NEIL', '3333333333', '(232)444 5566', NULL, 1, 'İZMİR'),"
                      " (4, 'NORVA', 'B', 'AYŞE', '44444444444', NULL, '(533)999 8877', 1, 'BURSA');"
                      "INSERT INTO MUSTERIKISI (MUS_ID, KISI_NO, KISI_ADI) VALUES (3, 1, 'Murat Ege');"
                      "INSERT INTO MUSTERIVNO (MUS_ID, VNO, UNVAN) VALUES (3, '3333333334', 'EGE FİLO');"
                      "INSERT INTO MUSTERIPARK (MUS_ID, SASE_NO) VALUES (3, 'NMTAU1001KE000101');"
                      "INSERT INTO TEKLIFM (TEK_NO, MUS_ID) VALUES (900, 4);"_s);
    }
    // Runs after a failed test as well, where a QVERIFY has returned early with the record still
    // open; openRecord() in the next test could otherwise pick up that old window.
    void cleanup() { closeAll(); }

    // --- the pool ---

    void pickerRights_data()
    {
        QTest::addColumn<QString>("right");
        QTest::addColumn<QList<int>>("enabled");   // new, change, delete
        // The three numbers are the isEnabled() states as 0 or 1. With "O" only the change button
        // is usable: {0, 1, 0}.
        QTest::newRow("O") << u"O"_s << QList<int>{0, 1, 0};
        QTest::newRow("D") << u"D"_s << QList<int>{1, 1, 0};
        QTest::newRow("T") << u"T"_s << QList<int>{1, 1, 1};
        QTest::newRow("Y") << u"Y"_s << QList<int>{1, 1, 1};
    }
    // The buttons follow the right letter; the picker returns the chosen customer, -1 when
    // closed, 0 without any window for "H".
    void pickerRights()
    {
        QFETCH(QString, right);
        QFETCH(QList<int>, enabled);
        CurrentUser.diger09 = right;
        ScriptedUiScope ui;
        QList<int> seen;
        // The handler is only registered here. It runs inside PickFleetCustomer() below, so "seen"
        // has its values once that call has returned.
        ui->onDialog(u"FormMusteriBr"_s, [&](QDialog *d) {
            auto *f = static_cast<TFormMusteriBr *>(d);
            // The states are read before the click on the select button, which ends the dialog.
            seen = {int(f->btnNew->isEnabled()), int(f->btnEdit->isEnabled()), int(f->btnDelete->isEnabled())};
            f->TableBr->locate(u"MUS_ID"_s, 3);
            QTest::mouseClick(f->btnSelect, Qt::LeftButton);
            return d->result();
        });
        QCOMPARE(PickFleetCustomer(1), 3);
        QCOMPARE(seen, enabled);
        // A form that agrees to close gives 0, the value of QDialog::Rejected; the picker has to
        // turn that into -1, since its own 0 stands for "no window was shown".
        ui->onDialog(u"FormMusteriBr"_s, [&](QDialog *d) { return static_cast<TFormMusteriBr *>(d)->closeForm() ? 0 : 1; });
        QCOMPARE(PickFleetCustomer(1), -1);
        // Both dialog handlers must have been used by now, before the "H" call that has none left
        // to use.
        QVERIFY(ui->drained());
        CurrentUser.diger09 = u"H"_s;
        QCOMPARE(PickFleetCustomer(1), 0);   // a dialog now would fail the test
    }

    // Browsing: newest first, Enter takes the customer; a search with a quote finds the name;
    // "Tümünü Göster" lifts the limit.
    void browseSearchEnter()
    {
        ScriptedUiScope ui;
        QVariantList order;
        int found = 0;
        QString limitLine;
        ui->onDialog(u"FormMusteriBr"_s, [&](QDialog *d) {
            auto *f = static_cast<TFormMusteriBr *>(d);
            // The order is taken before anything is searched: ids 4, 3, 2, 1, the highest number
            // first.
            for (int r = 0; r < f->TableBr->recordCount(); ++r) order << f->TableBr->rowValue(r, u"MUS_ID"_s);
            // The limit is read from the SQL text of the dataset, because four rows could not show
            // it. The text grows from "limit" to "limit none" when the button has removed the
            // LIMIT clause.
            limitLine = f->TableBr->sql().contains(u"LIMIT 1000"_s) ? u"limit"_s : u"none"_s;
            QTest::mouseClick(f->btnTumu, Qt::LeftButton);
            limitLine += f->TableBr->sql().contains(u"LIMIT 1000"_s) ? u" limit"_s : u" none"_s;
            // The search box is looked up by its object name first and, failing that, taken from
            // the form's own pointer.
            auto *search = f->findChild<QLineEdit *>(u"Tanim"_s);
            if (!search) search = qobject_cast<QLineEdit *>(f->cxTanim.data());
            // The apostrophe is the point of this search: it must reach the query as part of the
            // name and not end the SQL string. Only customer 3 carries it, so one row is expected.
            QTest::keyClicks(search, u"O'NEIL"_s);
            QTest::keyClick(search, Qt::Key_Return);
            found = f->TableBr->recordCount();
            SaveScreenshot(d, u"sales_fleet_customer_pool.png"_s);
            // With one row left, Enter in the list takes that row, which is why the picker returns
            // 3.
            QTest::keyClick(f->dbgridbr->treeView(), Qt::Key_Return);
            return d->result();
        });
        QCOMPARE(PickFleetCustomer(0), 3);
        QCOMPARE(order, QVariantList({4, 3, 2, 1}));
        QCOMPARE(limitLine, u"limit none"_s);
        QCOMPARE(found, 1);
    }

    // Three outcomes: a plain user is refused, customer 4 is refused because offer 900 names it,
    // and customer 3 goes together with its contact, tax number and park row.
    void deleteCustomer_data()
    {
        QTest::addColumn<QString>("userType");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("plain user") << u"K"_s << 3 << u"Silme yetkiniz yok!"_s << false;
        QTest::newRow("named by an offer") << u"A"_s << 4 << u"Bu Kayıt Kullanılmış. Silinemez!"_s << false;
        QTest::newRow("with its children") << u"S"_s << 3 << QString() << true;
    }
    // Deleting from the pool takes the contacts, tax numbers and park along in one go.
    void deleteCustomer()
    {
        QFETCH(QString, userType);
        QFETCH(int, id);
        QFETCH(QString, message);
        QFETCH(bool, deleted);
        CurrentUser.u_type = userType;
        // "T" enables the delete button, as pickerRights() shows, so the plain user's refusal
        // comes from the user type and not from a disabled button.
        CurrentUser.diger09 = u"T"_s;
        ScriptedUiScope ui;
        // One Yes is queued for the confirmation. The plain user gets none, because the refusal
        // has to come before any question.
        if (userType != u"K"_s) ui->answer(Answer::Yes);
        ui->onDialog(u"FormMusteriBr"_s, [&](QDialog *d) {
            auto *f = static_cast<TFormMusteriBr *>(d);
            f->TableBr->locate(u"MUS_ID"_s, id);
            QTest::mouseClick(f->btnDelete, Qt::LeftButton);
            // The pool stays open after the deletion or the refusal, so the handler closes it
            // itself; the picker's return value is of no interest here.
            f->closeForm();
            return int(QDialog::Rejected);
        });
        PickFleetCustomer(0);
        QVERIFY(ui->drained());
        if (!message.isEmpty()) QCOMPARE(ui->lastText(), message);
        // Both sides are booleans: no row left must mean "deleted", and a refusal must leave the
        // customer in place.
        QCOMPARE(count(u"SELECT count(*) FROM MUSTERI WHERE MUS_ID = %1"_s.arg(id)) == 0, deleted);
        if (deleted)
            QCOMPARE(count(u"SELECT (SELECT count(*) FROM MUSTERIKISI WHERE MUS_ID = 3) + (SELECT count(*) FROM MUSTERIVNO WHERE MUS_ID = 3)"
                           " + (SELECT count(*) FROM MUSTERIPARK WHERE MUS_ID = 3)"_s),
                     0);
    }

    // --- the record's rules ---

    void duplicates_data()
    {
        QTest::addColumn<int>("ownId");
        QTest::addColumn<QString>("tax");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("tel1");
        QTest::addColumn<QString>("gsm1");
        QTest::addColumn<QList<int>>("matches");
        QTest::addColumn<QString>("warning");
        // All values are those of customer 3 itself; its own id keeps it out of the result.
        QTest::newRow("self only") << 3 << u"3333333333"_s << u"EGE KİRALAMA O'NEIL"_s << u"(232)444 5566"_s << QString()
                                   << QList<int>{} << QString();
        QTest::newRow("nothing matches") << 0 << u"5555555555"_s << u"YENİ FİRMA"_s << QString() << QString() << QList<int>{}
                                         << QString();
        // The GSM number belongs to customer 2, whose MUS_BAYI is a dealer code and not NORVA,
        // hence the text about another dealer's records.
        QTest::newRow("another dealer's customer") << 0 << QString() << QString() << QString() << u"(532)111 2233"_s
                                                   << QList<int>{2} << u"Bu Müşteri Başka Bayi Kayıtlarında Mevcut!"_s;
        // Customers 1 to 4 have null phone fields, and blank input must not be matched with them.
        // Id 5 is none of the seeded rows, so no row is left out as the caller's own.
        QTest::newRow("empty values never match") << 5 << u""_s << u""_s << u""_s << u""_s << QList<int>{} << QString();
        // Customer 1 is excluded as the own row; customer 2 has another tax number and is found by
        // the shared name alone.
        QTest::newRow("duplicate behind the own row") << 1 << u"1111111111"_s << u"ANADOLU LOJİSTİK"_s << QString() << QString()
                                                      << QList<int>{2} << u"Bu Müşteri Başka Bayi Kayıtlarında Mevcut!"_s;
        // With no own id both customers match: 1 by tax number and name, 2 by name. The NORVA row
        // has to come first, because the warning is worded from the first match.
        QTest::newRow("own register first") << 0 << u"1111111111"_s << u"ANADOLU LOJİSTİK"_s << QString() << QString()
                                            << QList<int>{1, 2} << u"Bu Müşteri Kayıtlarınızda Mevcut!"_s;
    }
    void duplicates()
    {
        QFETCH(int, ownId);
        QFETCH(QString, tax);
        QFETCH(QString, name);
        QFETCH(QString, tel1);
        QFETCH(QString, gsm1);
        QFETCH(QList<int>, matches);
        QFETCH(QString, warning);
        const QList<FleetCustomerMatch> found = FindFleetCustomerMatches(ownId, tax, name, tel1, gsm1);
        QList<int> ids;
        for (const FleetCustomerMatch &m : found) ids << m.id;
        QCOMPARE(ids, matches);
        // With no match there is no first entry to word a warning from, so the expected text is
        // compared only when something was found.
        if (!found.isEmpty()) QCOMPARE(FleetCustomerMatchWarning(found.first()), warning);
    }

    void areaCode_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("expected");
        // The leading zero of the code is dropped: "0212" turns "(312)555 1234" into "(212)555
        // 1234".
        QTest::newRow("0212 replaces 312") << u"(312)555 1234"_s << u"0212"_s << u"(212)555 1234"_s;
        QTest::newRow("extension kept") << u"(312)555 1234-12"_s << u"232"_s << u"(232)555 1234-12"_s;
        QTest::newRow("no area code") << u"(312)555 1234"_s << u""_s << u"(312)555 1234"_s;
        // An empty number still receives the bracketed code, "(224)". cityAreaCode() relies on the
        // same result for a customer without a second phone.
        QTest::newRow("empty number") << u""_s << u"0224"_s << u"(224)"_s;
    }
    void areaCode()
    {
        QFETCH(QString, number);
        QFETCH(QString, code);
        QFETCH(QString, expected);
        QCOMPARE(WithAreaCode(number, code), expected);
    }

    // The expected text is the whole message: each problem is one line with a leading "-" and a
    // closing line break, in a fixed order, and an empty string means the record may be saved.
    void saveChecks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("tel1");
        QTest::addColumn<QString>("gsm1");
        QTest::addColumn<QString>("tax");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("expected");
        QTest::newRow("complete") << u"FİRMA"_s << u"(312)555 1234"_s << QString() << u"1234567890"_s << QString() << QString();
        // One phone of either kind is enough, and the eleven digits are the longer of the two
        // accepted lengths.
        QTest::newRow("gsm alone is enough") << u"FİRMA"_s << QString() << u"(532)111 2233"_s << u"12345678901"_s << QString()
                                             << QString();
        // "(312) -" is what a phone mask leaves when only the area code is filled; it must count
        // as no phone at all.
        QTest::newRow("area code only") << u"FİRMA"_s << u"(312) -"_s << QString() << u"1234567890"_s << QString()
                                        << u"-En az bir telefon giriniz!\n"_s;
        // Blanks count as missing for the name and the tax number. The empty e-mail adds no line,
        // so it is optional.
        QTest::newRow("all missing") << u"  "_s << QString() << QString() << u" "_s << QString()
                                     << u"-Müşteri adını giriniz!\n-En az bir telefon giriniz!\n-Vergi No/Kimlik No sunu giriniz!\n"_s;
        // Nine digits are one short of the lower length; a number of the wrong length gets its own
        // message, not the one for a missing number.
        QTest::newRow("nine digits") << u"FİRMA"_s << u"(312)555 1234"_s << QString() << u"123456789"_s << QString()
                                     << u"-Vergi No/Kimlik No 10 veya 11 haneli olmalıdır!\n"_s;
        QTest::newRow("bad e-mail") << u"FİRMA"_s << u"(312)555 1234"_s << QString() << u"1234567890"_s << u"ali@"_s
                                    << u"-Geçerli bir e-mail adresi giriniz!\n"_s;
    }
    void saveChecks()
    {
        QFETCH(QString, name);
        QFETCH(QString, tel1);
        QFETCH(QString, gsm1);
        QFETCH(QString, tax);
        QFETCH(QString, email);
        QFETCH(QString, expected);
        // The fifth argument is true for all rows, so the table covers only that case.
        QCOMPARE(FleetCustomerProblems(name, tel1, gsm1, tax, true, email), expected);
    }

    // --- the record walked ---

    // A new corporate customer typed and saved draws its number and is stamped; reopened, a
    // contact (Insert key), a tax number and a park row go in with the next "Sakla".
    void newCustomerWithContactsAndPark()
    {
        ScriptedUiScope ui;
        TFormMusteriDetay *f = openRecord(0, 1);
        QVERIFY(f);
        QVERIFY(f->isEditing());
        QCOMPARE(f->PageControl->tabText(f->PageControl->currentIndex()), u"Araç Parkı"_s);
        // isVisibleTo() asks whether the panel would show within the form, whatever the state of
        // the window. A new customer starts as a corporate one, with the tax panel and without the
        // identity panel.
        QVERIFY(f->pnlVergi->isVisibleTo(f) && !f->pnlKimlik->isVisibleTo(f));
        typeInto(f, u"edMUS_ADI1"_s, u"KARADENİZ TAŞIMACILIK"_s);
        typeInto(f, u"edMUS_VNO"_s, u"6666666666"_s);
        typeInto(f, u"edMUS_TEL3"_s, u"5321112233"_s);   // GSM 1 of customer 2: a duplicate
        // Lets events queued while the box was left be handled before the message is read.
        QApplication::processEvents();
        QCOMPARE(ui->lastText(), u"Bu Müşteri Başka Bayi Kayıtlarında Mevcut!"_s);
        QVERIFY(f->pnlMukerrer->isVisibleTo(f));
        // Only customer 2 has this GSM number, and the typed name and tax number match nobody.
        QCOMPARE(f->QMukerrer->recordCount(), 1);
        // A child row waits for the customer's number.
        QTest::keyClick(f->gridKisi->treeView(), Qt::Key_Insert);
        // The Insert key added nothing, because the customer has no number yet that a contact
        // could belong to.
        QCOMPARE(f->QKisi->recordCount(), 0);
        // The duplicate is a warning only: the save goes through although the matches are still
        // listed.
        QVERIFY(f->btnSaklaClick());
        const int id = f->customerId();
        // The seeded customers end at 4, so a newly drawn number lies above them.
        QVERIFY(id > 4);
        const PgResult row = db.exec(u"SELECT MUS_BAYI, MUS_INS_USR, MUS_UPD_USR, MUS_INS_DATE, MUS_UPD_DATE, ORG_TIP, MUS_TEL3, MUS_TEL1"
                                     " FROM MUSTERI WHERE MUS_ID = :I"_s,
                                     {{u"I"_s, id}});
        QCOMPARE(row.value(0, 0).toString(), u"NORVA"_s);
        QCOMPARE(row.value(0, 1).toString(), u"P0042"_s);
        // The first save stamps the updating user and date as well as the inserting ones.
        QCOMPARE(row.value(0, 2).toString(), u"P0042"_s);
        QVERIFY(!row.value(0, 3).isNull() && !row.value(0, 4).isNull());
        QCOMPARE(row.value(0, 5).toInt(), 1);
        // Typed as ten digits, 5321112233, and stored in the bracketed form that the duplicate
        // search compares with.
        QCOMPARE(row.value(0, 6).toString(), u"(532)111 2233"_s);
        QVERIFY(row.value(0, 7).isNull());   // the untouched masked box stores nothing

        // The datasets may throw. The exception is caught here so that it ends as a test failure
        // showing its text and the messages so far, and does not leave the slot, which Qt Test
        // does not expect.
        try {
            QTest::mouseClick(f->btnDegistir, Qt::LeftButton);
            QVERIFY(f->isEditing());
            QTest::keyClick(f->gridKisi->treeView(), Qt::Key_Insert);
            QVERIFY2(f->QKisi->state() == Dataset::Insert, qPrintable(ui->texts().join(u"|"_s)));
            f->QKisi->setValue(u"KISI_ADI"_s, u"Deniz Kara"_s);
            // The first contact is still being entered when Insert is pressed again. It must be
            // kept and not overwritten; after reopening, the second row carries contact number 2.
            QTest::keyClick(f->gridKisi->treeView(), Qt::Key_Insert);
            f->QKisi->setValue(u"KISI_ADI"_s, u"Selin Kara"_s);
            QTest::keyClick(f->gridVno->treeView(), Qt::Key_Insert);
            f->QVno->setValue(u"VNO"_s, u"6666666667"_s);
            QTest::keyClick(f->gridPark->treeView(), Qt::Key_Insert);
            f->QPark->setValue(u"SASE_NO"_s, u"NMTAU1002KE000201"_s);
        } catch (const std::exception &e) {
            QFAIL(qPrintable(QString::fromUtf8(e.what()) + ui->texts().join(u"|"_s)));
        }
        SaveScreenshot(f, u"sales_fleet_customer_record.png"_s);
        // The child rows exist only in the form's datasets until "Sakla"; the database still has
        // none.
        QCOMPARE(count(u"SELECT count(*) FROM MUSTERIKISI WHERE MUS_ID = %1"_s.arg(id)), 0);
        QVERIFY(f->btnSaklaClick());
        QVERIFY(!f->isEditing());
        QVERIFY(ui->drained());
        // The closed form is no longer visible, so the next openRecord() returns a record freshly
        // read from the database.
        f->close();

        TFormMusteriDetay *again = openRecord(id, 0);
        QVERIFY(again);
        QCOMPARE(again->QMusteri->value(u"MUS_ADI1"_s).toString(), u"KARADENİZ TAŞIMACILIK"_s);
        QCOMPARE(again->QKisi->recordCount(), 2);
        // Contacts are numbered from 1 within their customer, so the second row has number 2.
        QCOMPARE(again->QKisi->rowValue(1, u"KISI_NO"_s).toInt(), 2);
        QCOMPARE(again->QVno->recordCount(), 1);
        QCOMPARE(again->QPark->recordCount(), 1);
        QCOMPARE(again->lblAracAdet->text(), u"Araç Adet: 1 "_s);
    }

    // A save the database refuses keeps the child rows and the edit; once the cause is gone
    // the same rows save.
    void failedSaveKeepsCaches()
    {
        ScriptedUiScope ui;
        TFormMusteriDetay *f = openRecord(3, 0);
        QVERIFY(f);
        QTest::mouseClick(f->btnDegistir, Qt::LeftButton);
        QTest::keyClick(f->gridKisi->treeView(), Qt::Key_Insert);
        f->QKisi->setValue(u"KISI_ADI"_s, u"Yeni Kişi"_s);
        QTest::keyClick(f->gridPark->treeView(), Qt::Key_Insert);
        f->QPark->setValue(u"SASE_NO"_s, u"NMTAU1002KE000202"_s);
        // Someone else took contact number 2 meanwhile.
        PgConnection other;
        // A second connection to the same schema plays the other user; its row is stored
        // independently of the edit open in the form.
        other.open(TestDatabase::instance().appSettings(TestDatabase::instance().firmSchema()));
        // Customer 3 has contact 1, so the new contact in the form already holds number 2. This
        // row takes that number first and makes the save collide.
        other.exec(u"INSERT INTO MUSTERIKISI (MUS_ID, KISI_NO, KISI_ADI) VALUES (3, 2, 'Başkası')"_s);
        QVERIFY(!f->btnSaklaClick());
        QVERIFY(ui->lastText().startsWith(u"Hata:"_s) || ui->shownContaining(u"Hata"_s));
        QVERIFY(f->isEditing());
        // Seeded row plus new row, for contacts and park alike: the refused save must not have
        // emptied either dataset.
        QCOMPARE(f->QKisi->recordCount(), 2);
        QCOMPARE(f->QPark->recordCount(), 2);
        // The park row must not have been stored either, although only the contact collided; the
        // save is all or nothing.
        QCOMPARE(count(u"SELECT count(*) FROM MUSTERIPARK WHERE MUS_ID = 3"_s), 1);
        other.exec(u"DELETE FROM MUSTERIKISI WHERE MUS_ID = 3 AND KISI_NO = 2"_s);
        // Nothing is typed again: the same pending rows go in as soon as number 2 is free.
        QVERIFY(f->btnSaklaClick());
        QCOMPARE(count(u"SELECT count(*) FROM MUSTERIKISI WHERE MUS_ID = 3 AND KISI_ADI = 'Yeni Kişi'"_s), 1);
        QCOMPARE(count(u"SELECT count(*) FROM MUSTERIPARK WHERE MUS_ID = 3"_s), 2);
    }

    // Closing while editing is refused; "İptal" drops what was added.
    void closeAndCancel()
    {
        ScriptedUiScope ui;
        // One Yes is queued for the whole test, and drained() at the end checks that it was asked
        // for.
        ui->answer(Answer::Yes);
        TFormMusteriDetay *f = openRecord(3, 0);
        QVERIFY(f);
        QTest::mouseClick(f->btnDegistir, Qt::LeftButton);
        QTest::keyClick(f->gridPark->treeView(), Qt::Key_Insert);
        f->QPark->setValue(u"SASE_NO"_s, u"NMTAU1002KE000203"_s);
        QTest::keyClick(f, Qt::Key_Escape);
        QVERIFY(f->isVisible());
        QCOMPARE(ui->lastText(), u"Değişikliği Saklamalı yada İptal Etmelisiniz!"_s);
        QTest::mouseClick(f->btnIptal, Qt::LeftButton);
        QVERIFY(!f->isEditing());
        // Only the seeded park row is left; the chassis added during the edit is gone.
        QCOMPARE(f->QPark->recordCount(), 1);
        QVERIFY(ui->drained());
    }

    // A phone typed without its extension is stored as the register keeps it, and the exact
    // duplicate search finds it; an extension is kept behind its "-"; an emptied box stores nothing.
    void phonesStoredAsTheRegisterKeepsThem_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("Tel 1 without extension") << u"edMUS_TEL1"_s << u"3124441200"_s << QVariant(u"(312)444 1200"_s);
        // Thirteen digits are typed: ten for the number and three for the extension, stored behind
        // the "-" as "(312)444 1200-123".
        QTest::newRow("Tel 2 with extension") << u"edMUS_TEL2"_s << u"3124441200123"_s << QVariant(u"(312)444 1200-123"_s);
        // The unfilled rest of the mask is cut off, so five digits become "(312)44".
        QTest::newRow("Tel 1 half typed") << u"edMUS_TEL1"_s << u"31244"_s << QVariant(u"(312)44"_s);
        QTest::newRow("GSM 1") << u"edMUS_TEL3"_s << u"5329998877"_s << QVariant(u"(532)999 8877"_s);
        // An empty QVariant stands for a null column, not for an empty string.
        QTest::newRow("Tel 2 emptied") << u"edMUS_TEL2"_s << QString() << QVariant();
    }
    void phonesStoredAsTheRegisterKeepsThem()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QVariant, stored);
        // Customer 1 is seeded without a second phone; the row that empties Tel 2 needs something
        // to remove.
        db.execScript(u"UPDATE MUSTERI SET MUS_TEL2 = '(312)555 0000' WHERE MUS_ID = 1"_s);
        ScriptedUiScope ui;
        TFormMusteriDetay *f = openRecord(1, 0);
        QVERIFY(f);
        Robot r(f);
        r.click(u"btnDegistir"_s);
        QVERIFY(f->isEditing());
        if (typed.isEmpty()) r.clear(box);
        else r.enter(box, typed);
        r.click(u"btnSakla"_s);
        QVERIFY2(!f->isEditing(), qPrintable(ui->texts().join(u" | "_s)));
        // The box name without its "ed" prefix is the column: edMUS_TEL1 gives MUS_TEL1.
        const QString column = box.mid(2);
        const QVariant got = db.exec(u"SELECT %1 FROM MUSTERI WHERE MUS_ID = 1"_s.arg(column)).value(0, 0);
        // Nullness is compared separately, because a null and an empty string both read as ""
        // through toString().
        QCOMPARE(got.isNull(), stored.isNull());
        if (stored.isNull()) return;
        QCOMPARE(got.toString(), stored.toString());
        // A complete number without extension has 13 characters, as in "(312)444 1200". The
        // half-typed "(312)44" has 7 and is not searched for.
        if (column == u"MUS_TEL1"_s && stored.toString().size() == 13) {
            const QList<FleetCustomerMatch> found = FindFleetCustomerMatches(0, {}, {}, stored.toString(), {});
            QVERIFY(!found.isEmpty() && found.first().id == 1);
        }
    }

    // "SSH Sorumlusu" names the stored person whatever their organisation; dropped down, it
    // offers the staff of the customer's organisation, and the one picked there is saved.
    void staffNamedAndOfferedByOrganisation()
    {
        // Customer 3 has organisation 1. Person 9101 belongs to organisation 2 and is stored on
        // the customer, so this person must be shown but not offered. The DELETE comes first
        // because init() does not clear PERSONEL.
        db.execScript(u"DELETE FROM PERSONEL WHERE PERS_ID IN (9101, 9102);"
                      "INSERT INTO PERSONEL (PERS_ID, PERS_NAME, PERS_ORG, AKTIF) VALUES"
                      " (9101, 'Otobüs Sorumlusu', 2, 1), (9102, 'Otomotiv Sorumlusu', 1, 1);"
                      "UPDATE MUSTERI SET MUS_PER_SSH = 9101 WHERE MUS_ID = 3;"_s);
        ScriptedUiScope ui;
        TFormMusteriDetay *f = openRecord(3, 0);
        QVERIFY(f);
        Robot r(f);
        QCOMPARE(r.shown(u"cbMUS_PER_SSH"_s), u"Otobüs Sorumlusu"_s);
        r.click(u"btnDegistir"_s);
        auto *per = r.find<QComboBox>(u"cbMUS_PER_SSH"_s);
        r.clickInto(per);
        r.key(Qt::Key_F4);   // drops the list down
        // The list opens through the event loop, so its visibility is polled and not read once.
        QTRY_VERIFY(per->view()->isVisible());
        QStringList offered;
        for (int i = 0; i < per->count(); ++i) offered << per->itemText(i);
        QVERIFY2(offered.contains(u"Otomotiv Sorumlusu"_s) && !offered.contains(u"Otobüs Sorumlusu"_s), qPrintable(offered.join(u", "_s)));
        // The numbers must agree exactly: the list holds no blank entry and leaves out nobody of
        // organisation 1, active or not.
        QCOMPARE(offered.size(), count(u"SELECT count(*) FROM PERSONEL WHERE PERS_ORG = 1"_s));
        // Home gives a known starting row; from there Down is pressed as many times as the index
        // of the wanted person.
        QTest::keyClick(per->view(), Qt::Key_Home);
        for (int i = 0; i < offered.indexOf(u"Otomotiv Sorumlusu"_s); ++i) QTest::keyClick(per->view(), Qt::Key_Down);
        QTest::keyClick(per->view(), Qt::Key_Return);
        QTRY_VERIFY(!per->view()->isVisible());
        QTest::qWait(0);
        QCOMPARE(r.shown(u"cbMUS_PER_SSH"_s), u"Otomotiv Sorumlusu"_s);
        r.click(u"btnSakla"_s);
        QVERIFY(ui->messages.isEmpty());
        QCOMPARE(Robot::stored(u"SELECT MUS_PER_SSH FROM MUSTERI WHERE MUS_ID = 3"_s).toInt(), 9102);
        // The whole staff is named again: a person of the other organisation stays shown.
        db.exec(u"UPDATE MUSTERI SET MUS_PER_SSH = 9101 WHERE MUS_ID = 3"_s);
        // The record is closed so that openRecord() finds a form that has read the changed row.
        closeAll();
        TFormMusteriDetay *again = openRecord(3, 0);
        QVERIFY(again);
        QCOMPARE(Robot(again).shown(u"cbMUS_PER_SSH"_s), u"Otobüs Sorumlusu"_s);
    }

    // "Değiştir" in the pool shown as a modal list: the record opens in front of it and takes
    // what is typed at once; the change is saved while the list stays open.
    void recordOverTheModalPoolIsUsable()
    {
        ScriptedUiScope ui;
        // QVERIFY returns without a value and so cannot stand in a handler that returns int. The
        // handler fills these flags, which are checked after the picker has returned; if no record
        // opens, listOpen stays false and the test fails.
        bool inFront = false, listOpen = false;
        ui->onDialog(u"FormMusteriBr"_s, [&](QDialog *d) {
            ShowModal(d);
            auto *l = static_cast<TFormMusteriBr *>(d);
            l->TableBr->locate(u"MUS_ID"_s, 3);
            TFormMusteriDetay *f = OpenOverModalList<TFormMusteriDetay>(d, u"btnEdit"_s, inFront);
            if (!f) return int(QDialog::Rejected);
            // Keys and clicks reach the record as they do a window of its own.
            Robot r(f);
            r.click(u"btnDegistir"_s);
            r.enter(u"edMUS_ADI2"_s, u"ŞUBE"_s);
            r.click(u"btnSakla"_s);
            r.click(u"btnKapat"_s);
            // Read after the record has been closed with its own button: the list underneath must
            // still be there.
            listOpen = d->isVisible();
            return int(QDialog::Rejected);
        });
        PickFleetCustomer(0);
        QVERIFY(inFront);
        QVERIFY(listOpen);
        QVERIFY2(ui->messages.isEmpty(), qPrintable(ui->lastText()));
        QCOMPARE(Robot::stored(u"SELECT MUS_ADI2 FROM MUSTERI WHERE MUS_ID = 3"_s).toString(), u"ŞUBE"_s);
    }

    // An opened customer shows its district: the list of its city is read as it opens.
    void districtShownAsStored()
    {
        // The rows are deleted first because init() leaves ILCE alone and a second run would
        // double them. Two districts are entered so that the stored one has to be selected and
        // cannot merely be the only entry.
        db.execScript(u"DELETE FROM ILCE WHERE ILCE_KOD = '35' AND ILCE_ADI IN ('Karşıyaka', 'Bornova');"
                      "INSERT INTO ILCE (ILCE_KOD, ILCE_ADI) VALUES ('35', 'Karşıyaka'), ('35', 'Bornova');"
                      "UPDATE MUSTERI SET MUS_SEMT1 = 'Karşıyaka' WHERE MUS_ID = 3;"_s);
        ScriptedUiScope ui;
        TFormMusteriDetay *f = openRecord(3, 0);
        QVERIFY(f);
        auto *semt = f->findChild<QComboBox *>(u"cbMUS_SEMT1"_s);
        QVERIFY(semt);
        QCOMPARE(semt->currentText(), u"Karşıyaka"_s);
    }

    // Leaving "Vergi No" into "Tel 1" warns of the duplicate once: the focus the warning box
    // takes from "Tel 1" searches the same values again and says nothing.
    void duplicateWarnedOnce()
    {
        ScriptedUiScope ui;
        TFormMusteriDetay *f = openRecord(0, 1);
        QVERIFY(f);
        // The tax number of customer 2, who belongs to another dealer.
        typeInto(f, u"edMUS_VNO"_s, u"2222222222"_s);
        QApplication::processEvents();
        QCOMPARE(ui->texts().count(u"Bu Müşteri Başka Bayi Kayıtlarında Mevcut!"_s), 1);
        auto *tel1 = f->findChild<QLineEdit *>(u"edMUS_TEL1"_s);
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(tel1, &in);
        // ActiveWindowFocusReason is the reason Qt gives when another window, such as a message
        // box, takes the focus. Tel 1 is left this way with all values unchanged, so the count of
        // warnings must stay at 1.
        QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QApplication::sendEvent(tel1, &out);
        QApplication::processEvents();
        QCOMPARE(ui->texts().count(u"Bu Müşteri Başka Bayi Kayıtlarında Mevcut!"_s), 1);
        // A changed value searches again.
        typeInto(f, u"edMUS_TEL3"_s, u"5321112233"_s);
        QApplication::processEvents();
        QCOMPARE(ui->texts().count(u"Bu Müşteri Başka Bayi Kayıtlarında Mevcut!"_s), 2);
    }

    // "Araçları Excelden Al" with the file chooser cancelled leaves the record as it was.
    void cancelledChooserLeavesTheRecord()
    {
        ScriptedUiScope ui;
        TFormMusteriDetay *f = openRecord(3, 0);
        QVERIFY(f);
        // The answers are used in this order: Yes to the question, then an empty file name, which
        // is what a cancelled chooser returns.
        ui->answer(Answer::Yes).fileName(QString());
        QTest::mouseClick(f->btnExcelAl, Qt::LeftButton);
        QVERIFY(!f->isEditing());
        QVERIFY(f->btnDegistir->isEnabled());
        QVERIFY(ui->drained());
    }

    // The city's area code goes into Tel 1, Tel 2 and Faks when the city is chosen.
    void cityAreaCode()
    {
        ScriptedUiScope ui;
        TFormMusteriDetay *f = openRecord(1, 0);
        QVERIFY(f);
        QTest::mouseClick(f->btnDegistir, Qt::LeftButton);
        const int i = f->cbIl->findData(u"İSTANBUL"_s);
        QVERIFY(i >= 0);
        f->cbIl->setCurrentIndex(i);
        // setCurrentIndex() does not emit activated(), which Qt reserves for a choice made by the
        // user, so it is emitted here.
        Q_EMIT f->cbIl->activated(i);
        QCOMPARE(f->QMusteri->value(u"MUS_TEL1"_s).toString(), u"(212)555 1234"_s);
        // Customer 1 has no second phone, so the area code stands there alone.
        QCOMPARE(f->QMusteri->value(u"MUS_TEL2"_s).toString(), u"(212)"_s);
    }

    // The dealer sales report's way into the park: the customer goes into edit, a known
    // chassis is skipped, the rows wait for "Sakla".
    void parkAsTheReportFillsIt()
    {
        ScriptedUiScope ui;
        TFormMusteriDetay *f = openRecord(3, 0);
        QVERIFY(f);
        // The record is used through its FleetPark interface, the way the sales report receives
        // it.
        FleetPark *park = f;
        QVERIFY(park->startCustomerEdit());
        QVERIFY(f->isEditing());
        // The chassis is stored in capitals and asked for in small letters: the comparison ignores
        // case.
        QVERIFY(park->hasChassis(u"nmtau1001ke000101"_s));
        park->appendRow({u"NMTAU1001KE000101"_s, u"CITY"_s, u"CITY15"_s, 2026, {}, {}});
        // Year 99 is chosen to lie under the limit checked below. The start date has no time and
        // therefore stands for midnight.
        park->appendRow({u"NMTAU1001KE000102"_s, u"CITY"_s, u"CITY15"_s, 99, u"3333333333"_s, QDateTime(QDate(2026, 3, 2), QTime())});
        // The seeded row and one new row: the known chassis was dropped without a failure.
        QCOMPARE(f->QPark->recordCount(), 2);
        QCOMPARE(count(u"SELECT count(*) FROM MUSTERIPARK WHERE MUS_ID = 3"_s), 1);
        QVERIFY(f->btnSaklaClick());
        const PgResult r = db.exec(u"SELECT ANA_MODEL, MODEL_KOD, MODEL_YIL, VNO, BAS_TRH FROM MUSTERIPARK"
                                   " WHERE SASE_NO = 'NMTAU1001KE000102'"_s);
        QCOMPARE(r.rowCount(), 1);
        QCOMPARE(r.value(0, 0).toString(), u"CITY"_s);
        QVERIFY(r.value(0, 2).isNull());   // a model year of 100 or less is not taken
        QCOMPARE(r.value(0, 3).toString(), u"3333333333"_s);
        QCOMPARE(r.value(0, 4).toDate(), QDate(2026, 3, 2));

        // A user who may not change the customer gets nothing appended.
        TFormMusteriDetay *g = openRecord(1, 0);
        // The right is changed after the record has been opened, so startCustomerEdit() must look
        // at it when the edit starts. "O" may open a record from the pool, but may not change it.
        CurrentUser.diger09 = u"O"_s;
        QVERIFY(!static_cast<FleetPark *>(g)->startCustomerEdit());
        QCOMPARE(ui->lastText(), u"Değiştirme yetkiniz yok!"_s);
    }

    // The park import: a heading row, a chassis missing from the vehicles, one already in the
    // park, one found (the sheet's plate without blanks wins).
    void parkImportRows()
    {
        ScriptedUiScope ui;
        TFormMusteriDetay *f = openRecord(3, 0);
        QVERIFY(f);
        QVERIFY(f->startCustomerEdit());
        QTemporaryDir dir;
        const QString file = dir.filePath(u"park.xlsx"_s);
        // The rows differ in the chassis column: 103 is a vehicle not yet in the park, YOKBOYLE is
        // no vehicle, and 101 is already in the park. The vehicles themselves are not entered by
        // init().
        writeXlsx(file, QJsonArray{QJsonArray{u"Model"_s, u"Şase"_s, u"Plaka"_s, u"Vergi"_s},
                                   QJsonArray{u"x"_s, u"NMTAU1001KE000103"_s, u"35 ZZ 9"_s, u""_s},
                                   QJsonArray{u"x"_s, u"YOKBOYLE"_s, QJsonValue(), QJsonValue()},
                                   QJsonArray{u"x"_s, u"NMTAU1001KE000101"_s, QJsonValue(), QJsonValue()}});
        const ExcelSheet sheet = ExcelReader::readSheet(file);
        const QStringList missing = f->importParkSheet(sheet);
        // Only the unknown chassis is reported. Neither the heading "Şase" nor the chassis already
        // in the park may appear here.
        QCOMPARE(missing, QStringList{u"YOKBOYLE"_s});
        QCOMPARE(f->QPark->recordCount(), 2);
        QVERIFY(f->QPark->locate(u"SASE_NO"_s, u"NMTAU1001KE000103"_s));
        QCOMPARE(f->QPark->value(u"PLAKA_NO"_s).toString(), u"35ZZ9"_s);
        // The model code has to come from the vehicle, as the sheet has only "x" for the model.
        QVERIFY(!f->QPark->value(u"MODEL_KOD"_s).isNull());
    }

    // --- the reports ---

    void reportButtonsWithoutSlots()
    {
        TFormMusteriDetay *f = openRecord(3, 0);
        QVERIFY(f);
        // init() has emptied the service slots, and a button whose report nobody provides must not
        // be usable.
        for (QPushButton *b : {f->btnAracSatis, f->btnServisGiris, f->btnServiseGelmeyen, f->btnServisFatura}) QVERIFY(!b->isEnabled());
    }

    // Each slot is replaced by a lambda that writes down its arguments. They are set before the
    // record is opened, so the four buttons are enabled.
    void reportButtonsCarryTheArguments()
    {
        NeighbourServices &n = Neighbours();
        QStringList calls;
        TSorgu statistics;
        FleetPark *givenPark = nullptr;
        n.showServiceCustomers = [&](int id, const QDateTime &a, const QDateTime &b, double camp) {
            calls << u"customers %1 %2 %3 %4"_s.arg(id).arg(a.isNull()).arg(b.isNull()).arg(camp);
        };
        n.showVehiclesNotInService = [&](const QDateTime &a, const QDateTime &b, double camp) {
            calls << u"notInService %1 %2 %3"_s.arg(a.isNull()).arg(b.isNull()).arg(camp);
        };
        n.showServiceInvoiceStatistics = [&](const TSorgu &s) { statistics = s; };
        // Plays a confirmed criteria dialog: GeriDon "T" lets the report run, and Bayi "X" shows
        // below that the same criteria reach the report.
        n.getDealerVehicleSalesCriteria = [&](const QString &taxes, int type, TSorgu &s) {
            calls << u"criteria %1 [%2]"_s.arg(type).arg(taxes);
            s.GeriDon = u"T"_s;
            s.Bayi = u"X"_s;
        };
        n.showDealerVehicleSalesInvoices = [&](const TSorgu &s, FleetPark *park) {
            calls << u"invoices %1"_s.arg(s.Bayi);
            givenPark = park;
            // Does what a report does with the park: the customer goes into edit first, then the
            // rows are appended.
            park->startCustomerEdit();
            park->appendRow({u"NMTAU1001KE000101"_s, {}, {}, 0, {}, {}});   // already in the park
            park->appendRow({u"NMTAU1002KE000201"_s, u"CITY"_s, u"CITY20"_s, 2025, u"3333333333"_s, {}});
        };
        TFormMusteriDetay *f = openRecord(3, 0);
        QVERIFY(f);
        for (QPushButton *b : {f->btnAracSatis, f->btnServisGiris, f->btnServiseGelmeyen, f->btnServisFatura}) {
            QVERIFY(b->isEnabled());
            QTest::mouseClick(b, Qt::LeftButton);
        }
        // The entries follow the order of the clicks. The tax numbers are the customer's own and
        // the one from MUSTERIVNO, one per line; the 1s mean that both dates were null. The
        // invoice statistics slot writes to "statistics" and so adds no entry.
        QCOMPARE(calls, QStringList({u"criteria 0 [3333333333\n3333333334]"_s, u"invoices X"_s, u"customers 3 1 1 0"_s,
                                     u"notInService 1 1 0"_s}));
        // The cast matters for the comparison: the address of the FleetPark part may differ from
        // that of the form.
        QCOMPARE(givenPark, static_cast<FleetPark *>(f));
        QCOMPARE(f->QPark->recordCount(), 2);
        QVERIFY(f->isEditing());
        // The statistics button fills its criteria itself: GeriDon is "T" although the criteria
        // slot was called only once, for the sales button.
        QCOMPARE(statistics.GeriDon, u"T"_s);
        QCOMPARE(statistics.BayiOrg, 1);
        QCOMPARE(statistics.AracOrg, 1);
        QCOMPARE(statistics.YPOrg, -1);
        QCOMPARE(statistics.sec8, 3);
        QCOMPARE(statistics.sec4, 0);
        QCOMPARE(statistics.sec5, 0);
        QVERIFY(statistics.SorguStrX.isEmpty());
        QVERIFY(!statistics.trh1.isValid());

        // A cancelled criteria dialog runs no report.
        calls.clear();
        // The first report left the customer in edit with an unsaved park row; both are dropped
        // before the button is tried again.
        f->QMusteri->cancel();
        f->QPark->cancelUpdates();
        // GeriDon "0" stands for the cancelled dialog. This slot records nothing, so an entry in
        // "calls" could only come from a report that ran all the same.
        n.getDealerVehicleSalesCriteria = [&](const QString &, int, TSorgu &s) { s.GeriDon = u"0"_s; };
        QTest::mouseClick(f->btnAracSatis, Qt::LeftButton);
        QVERIFY(calls.isEmpty());
    }
};

VELMORA_TEST_MAIN(TstFleetCustomers)
#include "tst_fleet_customers.moc"
