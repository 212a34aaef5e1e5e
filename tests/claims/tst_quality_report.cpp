// Product quality reports and their statements: the status filter of the list, a new report
// and its vehicles, the answer stamp, report numbers for two saves at the same moment, a
// statement for the free ones of the selected reports (an existing answer kept), its code
// check, a change of the statement alone, the delete that frees the reports, and the rights.
#include "claims/claims_services.h"
#include "claims/quality_report.h"
#include "core/db/dataset.h"
#include "core/grid/grid_view.h"
#include "core/print/report_print.h"
#include "core/ui/clock.h"
#include "core/ui/data_editors.h"
#include "tests/support/screenshot.h"
#include "tests/support/test_main.h"
#include "tests/workshop/workshop_fixture.h"

#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>
#include <thread>

using namespace WorkshopFixture;

namespace {

void click(QAbstractButton *b) { QTest::mouseClick(b, Qt::LeftButton); }

// The right goes into diger06, where "Y" can edit and "O" can only look. The personnel code is
// what the editor writes as answering person and on vehicle rows, so the tests compare those
// columns with "7".
void user(const QString &right, const QString &personnel = QStringLiteral("7"))
{
    CurrentUser.login = QStringLiteral("merkez.kullanici");
    CurrentUser.diger06 = right;
    CurrentUser.per_kod = personnel;
    CurrentUser.org_tip = 3;
}

// Test reports 9001..9005 of dealer TST0000001 beside the demo's; 9004 is on statement 9001.
void loadReports()
{
    // AND binds tighter than OR in these conditions: every report from 9000 up goes, and of
    // NORVA's reports also those above 4. That clears what earlier tests created. After the
    // inserts 9005 is the highest report number, so the next new report gets 9006. Report and
    // statement numbers are separate series: report 9001 is free, while statement 9001 holds
    // report 9004.
    upload().execScript(QStringLiteral(R"SQL(
DELETE FROM UKRD WHERE UKR_ID >= 9000 OR UKR_BAYI = 'NORVA' AND UKR_ID > 4;
DELETE FROM UKRM WHERE UKR_ID >= 9000 OR UKR_BAYI = 'NORVA' AND UKR_ID > 4;
DELETE FROM UKREXD WHERE EX_NO >= 9000;
DELETE FROM UKREXM WHERE EX_NO >= 9000 OR EX_KOD LIKE 'TST%';
INSERT INTO UKREXM (EX_NO, EX_KOD, EX_TRH, EX_KONU) VALUES (9001, 'TST-ESKI', DATE '2026-01-01', 'Eski ekstre');
INSERT INTO UKREXD (EX_NO, UKR_BAYI, UKR_ID) VALUES (9001, 'TST0000001', 9004);
INSERT INTO UKRM (UKR_BAYI, UKR_ID, UKR_TRH, UKR_KONU, UKR_STATU, UKR_CEVAP, UKR_CEVPER, UKR_CEVTRH, UKR_EXNO, UKR_MERKOD)
VALUES
    ('TST0000001', 9001, DATE '2026-03-01', 'Açık rapor', 1, NULL, NULL, NULL, NULL, NULL),
    ('TST0000001', 9002, DATE '2026-03-02', 'Bilgi istenen', 2, 'Önceki cevap', 'X9', TIMESTAMP '2026-03-03 10:00', NULL, NULL),
    ('TST0000001', 9003, DATE '2026-03-03', 'Kapalı rapor', 0, NULL, NULL, NULL, NULL, NULL),
    ('TST0000001', 9004, DATE '2026-03-04', 'Ekstrede', 3, NULL, NULL, NULL, 9001, 'TST-ESKI'),
    ('TST0000001', 9005, DATE '2026-03-05', 'Bilgi verildi', 4, '', NULL, NULL, NULL, NULL);
)SQL"));
}

// Leaves out rows below 9000, so the demo's reports do not affect the result, and sorts the
// numbers, so the order of the grid does not matter either.
QList<int> testRows(const Dataset *d)
{
    QList<int> out;
    for (int r = 0; r < d->recordCount(); ++r) {
        const int no = d->rowValue(r, QStringLiteral("UKR_ID")).toInt();
        if (no >= 9000) out << no;
    }
    std::sort(out.begin(), out.end());
    return out;
}

// A column name cannot be bound as a parameter, so it is pasted into the query and must be a
// literal from the tests. The report is looked up by number alone, without its dealer, which suits
// the test numbers from 9000 up.
QVariant reportValue(int no, const char *column)
{
    return value(QStringLiteral("SELECT %1 FROM UKRM WHERE UKR_ID = :N").arg(QLatin1String(column)), {{"N", no}});
}

}   // namespace

class TstQualityReport : public QObject {
    Q_OBJECT
    std::unique_ptr<Clock> previousClock;

private Q_SLOTS:
    void initTestCase()
    {
        startDataModule();
        // A clock that stands at 2026-04-02 14:30 lets the tests compare dates and answer stamps
        // exactly. The clock it replaces is kept and put back in cleanupTestCase().
        previousClock = setClock(std::make_unique<ManualClock>(QDateTime(QDate(2026, 4, 2), QTime(14, 30))));
    }
    void cleanupTestCase()
    {
        setClock(std::move(previousClock));
        DM1Destroy();
    }
    // Runs before each test function and before each data row of statusFilter, so statuses,
    // answers and statement links always start from the same values.
    void init()
    {
        loadReports();
        user(QStringLiteral("Y"));
    }

    void statusFilter_data()
    {
        QTest::addColumn<int>("statu");
        QTest::addColumn<QList<int>>("rows");
        // 99 is the filter's own value and no stored status. It must show everything but status 0:
        // reports 9001, 9002, 9004 and 9005 have 1, 2, 3 and 4, while 9003 is closed and left out.
        QTest::newRow("Tüm Açıklar") << 99 << QList<int>{9001, 9002, 9004, 9005};
        QTest::newRow("Kapalı") << 0 << QList<int>{9003};
        QTest::newRow("Açık") << 1 << QList<int>{9001};
        QTest::newRow("Takip-Kapalı") << 3 << QList<int>{9004};
    }
    void statusFilter()
    {
        QFETCH(int, statu);
        QFETCH(QList<int>, rows);
        ScriptedUiScope ui;
        QList<int> shown, first;
        ui->onDialog(QStringLiteral("FormbrUKR"), [&](QDialog *d) {
            auto *l = qobject_cast<TFormbrUKR *>(d);
            // Read before the filter is touched, to catch the state in which the list opens. The
            // entry is then chosen by its data value, so its position in the combo box does not
            // matter.
            first = testRows(l->TableBr);
            l->cbStatu->setCurrentIndex(l->cbStatu->findData(statu));
            shown = testRows(l->TableBr);
            return int(QDialog::Rejected);
        });
        QCOMPARE(ShowQualityReportList(0), 0);
        QCOMPARE(first, (QList<int>{9001, 9002, 9004, 9005}));   // "Tüm Açıklar" on show
        QCOMPARE(shown, rows);
    }

    void listWalk()
    {
        ScriptedUiScope ui;
        QStringList problems;
        int created = 0;
        ui->onDialog(QStringLiteral("FormbrUKR"), [&](QDialog *d) {
            auto *l = qobject_cast<TFormbrUKR *>(d);
            // The editor's handler is registered inside the list's handler because the editor
            // opens from a click in the list. Both are modal: btnNew returns only after the editor
            // has closed, and created is filled by then.
            ui->onDialog(QStringLiteral("FormUKR"), [&](QDialog *ed) {
                auto *e = qobject_cast<TFormUKR *>(ed);
                e->show();
                auto *konu = e->findChild<DBEdit *>(QStringLiteral("edUKR_KONU"));
                konu->setFocus();
                QTest::keyClicks(konu, QStringLiteral("Listeden rapor"));
                click(e->btnSakla);
                created = e->reportNo();
                click(e->btnKapat);
                return int(QDialog::Rejected);
            });
            click(l->btnNew);
            // Failures are collected as text, since the QtTest macros return without a value and
            // cannot be used in a handler that returns int. A successful locate also makes the new
            // report current, which is the row btnEdit opens next.
            if (!l->TableBr->locate(QStringLiteral("UKR_ID"), created)) problems << QStringLiteral("new report listed");
            ui->onDialog(QStringLiteral("FormUKR"), [&](QDialog *ed) {
                auto *e = qobject_cast<TFormUKR *>(ed);
                if (e->QUkr->value(QStringLiteral("UKR_KONU")).toString() != QStringLiteral("Listeden rapor"))
                    problems << QStringLiteral("reopened with its subject");
                e->QUkr->edit();
                e->QUkr->setValue(QStringLiteral("UKR_PUAN"), 5);
                click(e->btnSakla);
                click(e->btnKapat);
                return int(QDialog::Rejected);
            });
            click(l->btnEdit);
            // Reads the current row without another locate, so the list must both show the new
            // points and still stand on the edited report.
            if (l->TableBr->value(QStringLiteral("UKR_PUAN")).toInt() != 5) problems << QStringLiteral("change shown in the list");
            SaveScreenshot(l, QStringLiteral("quality_report_list.png"));
            return int(QDialog::Rejected);
        });
        ShowQualityReportList(0);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n') + QStringLiteral(" | ") + ui->texts().join('|')));
        QVERIFY(created > 0);
        QCOMPARE(reportValue(created, "UKR_PUAN").toInt(), 5);
        // One message for the new report and one for the change; a save that was skipped or ran
        // twice would alter the count.
        QCOMPARE(ui->texts().count(QStringLiteral("Kayıt saklanmıştır")), 2);
    }

    void newReportWithVehicles()
    {
        ScriptedUiScope ui;
        // The highest number is taken over all dealers, although the new report is NORVA's. With
        // the test reports loaded it is 9005, so the save below must give 9006: numbers do not
        // restart for each dealer.
        const int top = value(QStringLiteral("SELECT max(UKR_ID) FROM UKRM")).toInt();
        TFormUKR f(QStringLiteral("NORVA"), -1);
        QCOMPARE(f.QUkr->state(), Dataset::Insert);
        QCOMPARE(f.QUkr->value(QStringLiteral("UKR_STATU")).toInt(), 1);
        QCOMPARE(f.QUkr->value(QStringLiteral("UKR_CEVPER")).toString(), QStringLiteral("7"));   // the initial status stamps it
        QCOMPARE(f.QUkr->value(QStringLiteral("UKR_TRH")).toDate(), QDate(2026, 4, 2));
        // Sets a value that can be traced into the database and leaves the header unsaved, so that
        // the close that follows has something to refuse.
        f.QUkr->setValue(QStringLiteral("UKR_KONU"), QStringLiteral("Yeni ÜKR"));
        // Closing with the header in insert is refused.
        f.show();
        f.close();
        QVERIFY(f.isVisible());
        QCOMPARE(ui->texts(), QStringList{QStringLiteral("Lütfen kayıt işlemi sakla/vazgeç yaptıktan sonra çıkış yapınız!")});
        ui->clear();
        // Adding a vehicle saves the new report first.
        click(f.btnAracEkle);
        // Exactly one message is expected: the header was saved on the way to the new vehicle, and
        // nothing else was reported. A vehicle row needs the report's number, which exists only
        // after that save.
        QCOMPARE(ui->texts(), QStringList{QStringLiteral("Kayıt saklanmıştır")});
        const int no = f.reportNo();
        QCOMPARE(no, top + 1);
        QCOMPARE(reportValue(no, "UKR_KONU").toString(), QStringLiteral("Yeni ÜKR"));
        QVERIFY(!reportValue(no, "UKR_UPD_DATE").isNull());
        // The row number is given when the vehicle is added, before it is stored, and the editor
        // brings the tab with index 2 to the front.
        QCOMPARE(f.QUkrD->value(QStringLiteral("UKR_SIRA")).toInt(), 1);
        QCOMPARE(f.tabs->currentIndex(), 2);
        // A vehicle without chassis is refused; with one it is stored, the next one gets 2.
        click(f.btnAracSakla);
        // The refused row stays in edit, so the chassis can be typed into the same row and saved
        // again without adding another.
        QVERIFY(f.QUkrD->isEditing());
        QVERIFY(!ui->messages.isEmpty());
        ui->clear();
        f.edSase->setFocus();
        QTest::keyClicks(f.edSase, QStringLiteral("TSTUKR000000001"));
        click(f.btnAracSakla);
        QVERIFY2(!f.QUkrD->isEditing(), qPrintable(ui->texts().join('|')));
        click(f.btnAracEkle);
        f.QUkrD->setValue(QStringLiteral("UKR_SASE"), QStringLiteral("TSTUKR000000002"));
        click(f.btnAracSakla);
        // Two rows with a highest number of 2 mean the rows are numbered 1 and 2, and that the
        // refused attempt used up no number.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM UKRD WHERE UKR_BAYI = 'NORVA' AND UKR_ID = :N"), {{"N", no}}), 2);
        QCOMPARE(value(QStringLiteral("SELECT max(UKR_SIRA) FROM UKRD WHERE UKR_BAYI = 'NORVA' AND UKR_ID = :N"), {{"N", no}}).toInt(), 2);
        QCOMPARE(value(QStringLiteral("SELECT UKR_PER FROM UKRD WHERE UKR_BAYI = 'NORVA' AND UKR_ID = :N AND UKR_SIRA = 1"),
                       {{"N", no}}).toString(), QStringLiteral("7"));
        f.tabs->setCurrentIndex(0);
        SaveScreenshot(&f, QStringLiteral("quality_report_editor.png"));
        f.close();
        QVERIFY(!f.isVisible());
    }

    void answerStampOnlyOnStatusChange()
    {
        ScriptedUiScope ui;
        {
            // Opens and closes the report without a change. Loading status 2 into the form must
            // not count as a status change, or X9 and its date would be overwritten. The block
            // destroys this editor before the second one opens the same report.
            TFormUKR f(QStringLiteral("TST0000001"), 9002);
            QCOMPARE(f.QUkr->value(QStringLiteral("UKR_KONU")).toString(), QStringLiteral("Bilgi istenen"));
            f.close();
        }
        QCOMPARE(reportValue(9002, "UKR_CEVPER").toString(), QStringLiteral("X9"));
        QCOMPARE(reportValue(9002, "UKR_CEVTRH").toDateTime(), QDateTime(QDate(2026, 3, 3), QTime(10, 0)));
        TFormUKR f(QStringLiteral("TST0000001"), 9002);
        f.QUkr->edit();
        // Moving the status from 2 to 4 is the change that stamps: the person becomes "7" and the
        // time that of the fixed clock, in place of X9 and 3 March.
        f.QUkr->setValue(QStringLiteral("UKR_STATU"), 4);
        click(f.btnSakla);
        QCOMPARE(reportValue(9002, "UKR_CEVPER").toString(), QStringLiteral("7"));
        QCOMPARE(reportValue(9002, "UKR_CEVTRH").toDateTime(), QDateTime(QDate(2026, 4, 2), QTime(14, 30)));
    }

    void concurrentNewReportsGetDistinctNumbers()
    {
        // Two connections are needed because each save runs in a transaction of its own.
        // Connection b is used only by the thread once that has started, and a only by the test.
        PgConnection a, b;
        a.open(TestDatabase::instance().appSettings(TestDatabase::instance().firmSchema()));
        b.open(TestDatabase::instance().appSettings(TestDatabase::instance().firmSchema()));
        const QString draw = QStringLiteral("SELECT YENINO FROM SP_NEW_UKR_ID()");
        const QString insert = QStringLiteral("INSERT INTO UKRM (UKR_BAYI, UKR_ID, UKR_STATU) VALUES ('NORVA', :N, 1)");
        a.begin();
        const int first = a.exec(draw).value(0, 0).toInt();
        a.exec(insert, {{"N", first}});
        int second = 0;
        // Read here while the thread may be writing it, so it has to be atomic. The plain int
        // second is read only after join(), which makes the thread's write visible.
        std::atomic<bool> done{false};
        std::thread other([&] {
            b.begin();
            second = b.exec(draw).value(0, 0).toInt();   // waits for the first save's lock
            b.exec(insert, {{"N", second}});
            b.commit();
            done = true;
        });
        // Gives the second save time to reach the number call. It must still be waiting, as the
        // first transaction is open; the commit then lets it go on, and it must see the first
        // number as taken. If the first is 9006, the second has to be 9007.
        QTest::qWait(300);
        QVERIFY(!done);
        a.commit();
        other.join();
        QCOMPARE(second, first + 1);
    }

    void statementForTheFreeReports()
    {
        ScriptedUiScope ui;
        int created = -1;
        QStringList problems;
        ui->onDialog(QStringLiteral("FormbrUKR"), [&](QDialog *d) {
            auto *l = qobject_cast<TFormbrUKR *>(d);
            // Select 9002 (answered), 9004 (on a statement) and 9005 (empty answer).
            QList<QPersistentModelIndex> picked;
            for (int id : {9002, 9004, 9005}) {
                l->TableBr->locate(QStringLiteral("UKR_ID"), id);
                picked << l->dbgridbr->treeView()->currentIndex();
            }
            QItemSelectionModel *sel = l->dbgridbr->treeView()->selectionModel();
            // Drops whatever the locate calls left selected, so that the selection is exactly the
            // three reports added below.
            sel->clearSelection();
            for (const QPersistentModelIndex &ix : picked)
                sel->select(QModelIndex(ix), QItemSelectionModel::Select | QItemSelectionModel::Rows);
            // Of the three selected, 9004 already has statement 9001 in UKR_EXNO, so two are free.
            // The statement editor must show the same two.
            const auto free = l->freeSelectedReports();
            if (free.size() != 2) problems << QStringLiteral("two free reports, got %1").arg(free.size());
            ui->onDialog(QStringLiteral("FormUkrExtreCreate"), [&](QDialog *sd) {
                auto *s = qobject_cast<TFormUkrExtreCreate *>(sd);
                if (s->QReports->recordCount() != 2) problems << QStringLiteral("statement shows two reports");
                s->QEx->setValue(QStringLiteral("EX_KONU"), QStringLiteral("Ortak konu"));
                s->QEx->setValue(QStringLiteral("EX_CEVAP"), QStringLiteral("Ekstre cevabı"));
                // The first save has everything but the code. It must end with the message and
                // store nothing, which is checked in the table by the subject, as there is no
                // statement number to search for yet. The same editor then saves once the code is
                // given.
                click(s->btnSakla);   // no code yet
                if (ui->lastText() != QStringLiteral("Ekstre Kodu vermeden saklanamaz")) problems << QStringLiteral("code needed");
                if (count(QStringLiteral("SELECT count(*) FROM UKREXM WHERE EX_KONU = 'Ortak konu'")) != 0)
                    problems << QStringLiteral("nothing saved without a code");
                s->QEx->setValue(QStringLiteral("EX_KOD"), QStringLiteral("TST-YENI"));
                click(s->btnSakla);
                created = s->statementNo();
                const QString printed = s->statementReport().texts().join('\n');
                if (!printed.contains(QStringLiteral("Ekstre Id: TST-YENI"))) problems << QStringLiteral("printout");
                SaveScreenshot(s, QStringLiteral("quality_statement.png"));
                return int(QDialog::Rejected);
            });
            click(l->btnEkstre);
            return int(QDialog::Rejected);
        });
        ShowQualityReportList(0);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n') + QStringLiteral(" | ") + ui->texts().join('|')));
        QVERIFY(created > 0);
        QCOMPARE(reportValue(9002, "UKR_EXNO").toInt(), created);
        QCOMPARE(reportValue(9005, "UKR_EXNO").toInt(), created);
        QCOMPARE(reportValue(9004, "UKR_EXNO").toInt(), 9001);   // skipped: on a statement already
        // The statement's answer goes only to reports without one. 9002 keeps its own text, while
        // the empty string in 9005 counts as no answer and is replaced.
        QCOMPARE(reportValue(9002, "UKR_CEVAP").toString(), QStringLiteral("Önceki cevap"));
        QCOMPARE(reportValue(9005, "UKR_CEVAP").toString(), QStringLiteral("Ekstre cevabı"));
        QCOMPARE(reportValue(9005, "UKR_MERKOD").toString(), QStringLiteral("TST-YENI"));

        // Changing the statement's subject changes no report.
        upload().exec(QStringLiteral("UPDATE UKRM SET UKR_MERKOD = 'ELLE' WHERE UKR_ID = 9005"));
        ui->onDialog(QStringLiteral("FormUkrExtreCreate"), [&](QDialog *sd) {
            auto *s = qobject_cast<TFormUkrExtreCreate *>(sd);
            s->QEx->edit();
            s->QEx->setValue(QStringLiteral("EX_KONU"), QStringLiteral("Değişen konu"));
            click(s->btnSakla);
            return int(QDialog::Rejected);
        });
        // With no reports and an existing number the call opens that statement for editing, and
        // the handler registered above runs inside it.
        CreateQualityReportStatement({}, created);
        QCOMPARE(value(QStringLiteral("SELECT EX_KONU FROM UKREXM WHERE EX_NO = :N"), {{"N", created}}).toString(),
                 QStringLiteral("Değişen konu"));
        QCOMPARE(reportValue(9005, "UKR_MERKOD").toString(), QStringLiteral("ELLE"));

        // Deleting it frees the reports; their answers stay.
        ShowQualityReportStatements();
        auto *list = topLevel<TFormUkrEkstreList>(QStringLiteral("FormUkrEkstreList"));
        QVERIFY(list);
        QVERIFY(list->QList_->locate(QStringLiteral("EX_NO"), created));
        // The delete asks twice, so two answers are queued in order before the click. The
        // statement is removed only when both are Yes.
        ui->answer(Answer::Yes).answer(Answer::Yes);
        click(list->btnSil);
        QVERIFY(ui->shown(QStringLiteral("Ekstreyi silmek bilgi kaybıdır, devam etmek istiyormusunuz?")));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM UKREXM WHERE EX_NO = :N"), {{"N", created}}), 0);
        QVERIFY(reportValue(9005, "UKR_EXNO").isNull());
        QVERIFY(reportValue(9005, "UKR_MERKOD").isNull());
        // The delete clears the link and the code on the report, but not the answer the statement
        // gave it. The report is therefore free again, yet a later statement would find it already
        // answered.
        QCOMPARE(reportValue(9005, "UKR_CEVAP").toString(), QStringLiteral("Ekstre cevabı"));
        // A No to the second question keeps the statement.
        QVERIFY(list->QList_->locate(QStringLiteral("EX_NO"), 9001));
        // Only the second answer differs from the delete above, so the row still being there is
        // due to the No alone.
        ui->answer(Answer::Yes).answer(Answer::No);
        click(list->btnSil);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM UKREXM WHERE EX_NO = 9001")), 1);
        closeAll(QStringLiteral("FormUkrEkstreList"));
    }

    void readerRights()
    {
        user(QStringLiteral("O"));
        ScriptedUiScope ui;
        // The button states are copied out of the handler and checked after the list has closed. A
        // reader may open the statements list but not edit, create or start a statement.
        bool editorShut = false, statementsOpen = false;
        ui->onDialog(QStringLiteral("FormbrUKR"), [&](QDialog *d) {
            auto *l = qobject_cast<TFormbrUKR *>(d);
            editorShut = !l->btnEdit->isEnabled() && !l->btnNew->isEnabled() && !l->btnEkstre->isEnabled();
            statementsOpen = l->btnEkstreler->isEnabled();
            click(l->btnEdit);   // does nothing
            return int(QDialog::Rejected);
        });
        ShowQualityReportList(0);
        QVERIFY(editorShut);
        QVERIFY(statementsOpen);
        QVERIFY(ui->drained());
        ShowQualityReportStatements();
        auto *list = topLevel<TFormUkrEkstreList>(QStringLiteral("FormUkrEkstreList"));
        QVERIFY(list);
        QVERIFY(!list->btnSil->isEnabled());
        QVERIFY(!list->btnDetay->isEnabled());
        // Calls the slot past the disabled button, with no answer queued, to show that the delete
        // itself refuses a reader. Statement 9001 must still be stored afterwards.
        list->btnSilClick();
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM UKREXM WHERE EX_NO = 9001")), 1);
        closeAll(QStringLiteral("FormUkrEkstreList"));
    }
};

VELMORA_TEST_MAIN(TstQualityReport)
#include "tst_quality_report.moc"
