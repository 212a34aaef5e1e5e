// The phone book: one window per process, the search over name and title, new cards
// numbered and stamped on save, delete with its question.
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/dm/data_module.h"
#include "core/grid/grid_view.h"
#include "core/pickers/rehber.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_db.h"
#include "tests/support/test_main.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>

namespace {
// Sorting lets the result be compared with expected lists written in ascending order, whatever
// order the window shows the cards in.
QList<int> keys(Dataset *ds)
{
    QList<int> out;
    for (int r = 0; r < ds->recordCount(); ++r) out << ds->rowValue(r, ds->field(QStringLiteral("ROW_ID")).index()).toInt();
    std::sort(out.begin(), out.end());
    return out;
}

// Finds the window by type among the top-level widgets and returns null when none is open;
// closeBook() and the close test rely on that null.
TFormRehber *openBook()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *f = qobject_cast<TFormRehber *>(w)) return f;
    return nullptr;
}

void closeBook()
{
    if (TFormRehber *f = openBook()) f->btnKapat->click();
    // A widget released through deleteLater() stays in topLevelWidgets() until its deferred delete
    // is delivered. Forcing it here keeps openBook() from finding a closed window, in the same
    // test or the next one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
}   // namespace

// Each test row runs against freshly seeded cards: init() refills REHBER, the test opens the
// window and works through its dataset or controls, and cleanup() closes it. Results that must
// reach the table are checked with count(), which queries the connection directly instead of
// trusting the dataset.
class TstPhoneBook : public QObject {
    Q_OBJECT
    PgConnection &db = DM1().Database1();   // the data module's main connection

    // Expects a query whose first column of the first row is a number, such as SELECT COUNT(*).
    int count(const QString &sql) { return db.exec(sql).value(0, 0).toInt(); }

private Q_SLOTS:
    void initTestCase()
    {
        db.open(TestDatabase::instance().adminSettings(TestDatabase::instance().firmSchema()));
        SetMainConnection(&db);
    }
    void cleanupTestCase()
    {
        // Unset before the close, so the main connection never points at a closed one.
        SetMainConnection(nullptr);
        db.close();
    }
    void init()
    {
        // The seed is chosen for its edge cases: ROW_ID 4 is left out, so the next number after 5
        // differs from the number of cards plus one; card 3 has no UNVAN; card 5 has an
        // apostrophe, doubled for SQL.
        db.execScript(QStringLiteral(
            "DELETE FROM REHBER;"
            "INSERT INTO REHBER (ROW_ID, BAYI_KOD, ADI, UNVAN, GRUP, TEL1) VALUES"
            " (1, NULL, 'Merkez Santral', 'NORVA OTOMOTIV', 'NORVA', '0216 555 10 00'),"
            " (2, '0000600101', 'Ayşe Yıldırım', 'Servis Müdürü', 'BAYI', '0312 444 20 20'),"
            " (3, NULL, 'IŞIL ÖZ', NULL, 'NORVA', '0216 555 10 42'),"
            " (5, '0000600102', 'Can D''Souza', 'Parça Sorumlusu', 'BAYI', NULL);"));
    }
    // Qt Test calls this after a failed test too, so a window left open by an early return can't
    // leak into the next one. With no window open it only flushes deferred deletes.
    void cleanup() { closeBook(); }

    void oneWindowPerProcess()
    {
        ScriptedUiScope s;
        ShowPhoneBook();
        TFormRehber *f = openBook();
        QVERIFY(f);
        QCOMPARE(f->windowTitle(), QStringLiteral("REHBER"));
        QCOMPARE(f->objectName(), QStringLiteral("FormRehber"));
        QCOMPARE(f->cxGrid1->viewKind(), GridViewKind::Card);
        QCOMPARE(f->QRehber->recordCount(), 4);
        QCOMPARE(f->QRehber->value(QStringLiteral("ADI")).toString(), QStringLiteral("Ayşe Yıldırım"));   // by name
        QVERIFY(f->QRehber->field(QStringLiteral("ROW_ID")).isReadOnly());
        // Minimised so that the second ShowPhoneBook() has to restore the existing window, not
        // merely leave it alone.
        f->showMinimized();
        ShowPhoneBook();
        int books = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<TFormRehber *>(w)) ++books;
        QCOMPARE(books, 1);
        QCOMPARE(openBook(), f);
        QVERIFY(!f->isMinimized());
        f->resize(980, 520);
        SaveScreenshot(f, QStringLiteral("phonebook.png"));
    }

    void searchNameAndTitle_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("name, Turkish capitals") << "AYŞE" << QList<int>{2};
        QTest::newRow("title") << "müdür" << QList<int>{2};
        QTest::newRow("dotless capital I") << "ışıl" << QList<int>{3};   // no title, still found
        QTest::newRow("apostrophe") << "d'souza" << QList<int>{5};
        QTest::newRow("empty text: all") << "" << QList<int>{1, 2, 3, 5};
        // The text must be matched literally, and no card contains it. Were its quote to end the
        // SQL literal, OR 1=1 would bring back all four cards.
        QTest::newRow("injection") << "' OR 1=1 --" << QList<int>{};
    }
    void searchNameAndTitle()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, expected);
        ScriptedUiScope s;
        ShowPhoneBook();
        TFormRehber *f = openBook();
        f->edAra->setText(text);
        // setText() alone doesn't emit returnPressed, so the key is sent as a user would press it.
        QTest::keyClick(f->edAra, Qt::Key_Return);
        QCOMPARE(keys(f->QRehber), expected);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM REHBER")), 4);
    }

    void newCardNumberedAndStamped()
    {
        ScriptedUiScope s;
        ShowPhoneBook();
        TFormRehber *f = openBook();
        Dataset *q = f->QRehber;
        // ROW_ID is left unset on purpose: the number has to come from the save, here 5 + 1 = 6.
        q->append();
        q->setValue(QStringLiteral("ADI"), QStringLiteral("Özge Işıkçı"));
        q->setValue(QStringLiteral("GRUP"), QStringLiteral("BAYI"));
        q->post();
        // clock_timestamp() is the real current time, while now() stands still within a
        // transaction. A NULL stamp makes the comparison NULL, so the row isn't counted.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM REHBER WHERE ROW_ID = 6 AND ADI = 'Özge Işıkçı' "
                                      "AND UPD_DATE > clock_timestamp() - interval '1 minute'")),
                 1);
        QCOMPARE(q->recordCount(), 5);                                // reopened
        QCOMPARE(q->value(QStringLiteral("ROW_ID")).toInt(), 6);        // on the new card
        // A changed card gets a new stamp too.
        db.exec(QStringLiteral("UPDATE REHBER SET UPD_DATE = NULL WHERE ROW_ID = 2"));
        QVERIFY(q->locate(QStringLiteral("ROW_ID"), 2));
        q->edit();
        q->setValue(QStringLiteral("TEL4"), QStringLiteral("0532 111 22 33"));
        q->post();
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM REHBER WHERE ROW_ID = 2 AND UPD_DATE IS NOT NULL")), 1);
    }

    void pendingCardIsSavedOnClose()
    {
        ScriptedUiScope s;
        ShowPhoneBook();
        TFormRehber *f = openBook();
        QVERIFY(f->QRehber->locate(QStringLiteral("ROW_ID"), 1));
        f->QRehber->edit();
        f->QRehber->setValue(QStringLiteral("FAX"), QStringLiteral("0216 555 10 01"));
        // No post() before this: the edit is still pending, and closing the window has to write
        // it.
        closeBook();
        QVERIFY(!openBook());
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM REHBER WHERE ROW_ID = 1 AND FAX = '0216 555 10 01'")), 1);
    }

    void deleteAsksFirst_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("deleted");
        // The enum travels as int, which needs no metatype registration, and is cast back in the
        // test.
        QTest::newRow("Yes") << int(Answer::Yes) << true;
        QTest::newRow("No") << int(Answer::No) << false;
        QTest::newRow("Cancel") << int(Answer::Cancel) << false;
    }
    void deleteAsksFirst()
    {
        QFETCH(int, answer);
        QFETCH(bool, deleted);
        ScriptedUiScope s;
        ShowPhoneBook();
        TFormRehber *f = openBook();
        QVERIFY(f->QRehber->locate(QStringLiteral("ROW_ID"), 5));
        // Set before the click, because the question comes up while click() is still running.
        s->answer(Answer(answer));
        f->btnSil->click();
        QVERIFY(s->shown(QStringLiteral("Kaydı silmek istiyormusunuz?")));
        // Only Yes removes card 5; after No or Cancel it must still be in the table.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM REHBER WHERE ROW_ID = 5")), deleted ? 0 : 1);
    }
};

VELMORA_TEST_MAIN(TstPhoneBook)
#include "tst_phonebook.moc"
