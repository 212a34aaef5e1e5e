// The potential customer card: the display rules as a table of prospects, the calls grid, the
// districts of the prospect's own city, the follow-up file window's staff groups by file type
// and its calls, a prospect that does not exist, the 50 ms raise, and that nothing on the card
// or in the file window writes to the database.
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "core/ui/clock.h"
#include "core/ui/data_editors.h"
#include "sales/potential_customer_card.h"
#include "sales/sales_services.h"
#include "tests/sales/potential_customer_fixture.h"
#include "tests/sales/sales_fixture.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_main.h"
#include "tests/support/widgets.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Looks the page up by object name and asks the tab widget about its tab. The page's own
// visibility would not do, because a page that is not current is hidden even while its tab can be
// clicked.
bool tabShown(TFormPotansiyelMusteri &c, const char *page)
{
    return c.tabs->isTabVisible(c.tabs->indexOf(Widget(&c, QLatin1String(page))));
}

// isHidden() is the widget's own flag, so it works on a card that was never shown and for fields
// on a tab that is not current, where isVisible() would be false throughout. A field inside a
// hidden panel still counts as shown here, so panels are checked by their own names.
bool shown(TFormPotansiyelMusteri &c, const QString &name)
{
    return !Widget(&c, name)->isHidden();
}

// The texts come in list order, so a comparison also catches a wrong order, a duplicate or an
// extra blank entry.
QStringList items(QComboBox *c)
{
    QStringList out;
    for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
    return out;
}

} // namespace

// The tests fill a card with openProspect() and read its widgets by object name and its datasets
// directly. Expected names, numbers and counts belong to the rows LoadProspects() puts in, so a
// change to that fixture has to be followed here.
class TstProspectCard : public QObject {
    Q_OBJECT
    SalesMainConnection db;
    // The tables readOnly() compares before and after; a table left out of this list would not be
    // checked for writes.
    const QStringList prospectTables{u"POTANMUS"_s, u"POTANDOSYA"_s, u"POTANARA"_s, u"TESTSRS"_s};

private Q_SLOTS:
    // QTest runs this before each test function and also before each data row. displayRules()
    // depends on that, as it changes prospect 900 and the next row expects it as loaded.
    void init()
    {
        CurrentUser = SalesUser();
        LoadProspects(db);
    }

    // Names beginning with "ts" are tabs, the others are fields or panels. A row names just what
    // its change affects, and a widget in neither list is not checked.
    void displayRules_data()
    {
        QTest::addColumn<QString>("set");         // changes to prospect 900 of 0000600210
        QTest::addColumn<QStringList>("visible");  // tabs and fields shown
        QTest::addColumn<QStringList>("hidden");
        QTest::addColumn<QString>("brandLabel");  // the label of PM_KACNBUMAR
        QTest::addColumn<QString>("dealerLabel"); // the label of PM_ONCBAYI
        // The captions expected in every row but the bus organisation's.
        const QString car = u"Kaçıncı Halvermont"_s, carDealer = u"Önceki Halvermont Bayisi"_s;
        // The prospect as loaded, with no change. The other rows are read against this one.
        QTest::newRow("Satış") << QString()
                               << QStringList{u"tsDetay"_s, u"tsIsYeri"_s, u"tsTercih"_s, u"tsKayip"_s, u"PM_PER"_s, u"PM_MESLEK"_s,
                                              u"PM_KAYIPNOT1"_s}
                               << QStringList{u"PM_PER_SRV"_s, u"PanelEs"_s, u"PM_GRUP"_s, u"PM_GRUPAD"_s, u"PM_KAYIPNOT2"_s,
                                              u"PanelRakip"_s, u"PM_TAVMUS_AD"_s, u"PM_TESTSURUS_TRH"_s}
                               << car << carDealer;
        QTest::newRow("Servis") << u"PM_MUS_TIP = 2"_s << QStringList{u"PM_PER_SRV"_s, u"tsDetay"_s}
                                << QStringList{u"PM_PER"_s, u"tsTercih"_s, u"tsKayip"_s} << car << carDealer;
        QTest::newRow("Ortak") << u"PM_MUS_TIP = 0"_s << QStringList{u"PM_PER"_s, u"PM_PER_SRV"_s, u"tsTercih"_s, u"tsKayip"_s}
                               << QStringList{} << car << carDealer;
        QTest::newRow("firm") << u"PM_CINSIYET = 'F'"_s << QStringList{u"tsTercih"_s}
                              << QStringList{u"tsDetay"_s, u"tsIsYeri"_s} << car << carDealer;
        QTest::newRow("married") << u"PM_MEDDUR = 'E'"_s << QStringList{u"PanelEs"_s} << QStringList{} << car << carDealer;
        // PM_ORG_TIP = 2 puts the two group fields in place of the profession and is the one case
        // that changes both captions.
        QTest::newRow("bus organisation") << u"PM_ORG_TIP = 2"_s << QStringList{u"PM_GRUP"_s, u"PM_GRUPAD"_s}
                                          << QStringList{u"PM_MESLEK"_s} << u"Kaçıncı Norva"_s << u"Önceki Norva Bayisi"_s;
        // Several independent rules in one row. PM_KAYIP1 = 0 with PM_KAYIP2 = 1 turns the loss
        // notes round from the first row: PM_KAYIPNOT1 goes and PM_KAYIPNOT2 appears.
        QTest::newRow("lost to a competitor, referral, test drive wish")
            << u"PM_SONDURUM = 'R', PM_TAVMUS = 'X', PM_TESTSURUS = 'X', PM_KAYIP1 = 0, PM_KAYIP2 = 1"_s
            << QStringList{u"PanelRakip"_s, u"PM_TAVMUS_AD"_s, u"PM_TAVMUS_SOYAD"_s, u"PM_TAVMUS_TEL"_s, u"PM_TESTSURUS_TRH"_s,
                           u"PM_KAYIPNOT2"_s}
            << QStringList{u"PM_KAYIPNOT1"_s} << car << carDealer;
    }
    void displayRules()
    {
        QFETCH(QString, set);
        QFETCH(QStringList, visible);
        QFETCH(QStringList, hidden);
        QFETCH(QString, brandLabel);
        QFETCH(QString, dealerLabel);
        // The fragment is pasted in as SQL text, so a row must hold a valid SET list with its own
        // quotes. An empty one is skipped because UPDATE needs at least one assignment. The change
        // has to be stored before openProspect() reads the row.
        if (!set.isEmpty()) db.exec(u"UPDATE POTANMUS SET "_s + set + u" WHERE PM_BAYI = '0000600210' AND PM_NO = 900"_s);
        TFormPotansiyelMusteri c;
        c.openProspect(u"0000600210"_s, 900);
        // The prefix test is case-sensitive, so "PM_TESTSURUS_TRH" goes to shown(). The temporary
        // from toLatin1() lives until the call has returned, which keeps the pointer valid.
        auto isShown = [&](const QString &n) {
            return n.startsWith(u"ts"_s) ? tabShown(c, n.toLatin1().constData()) : shown(c, n);
        };
        for (const QString &n : visible) QVERIFY2(isShown(n), qPrintable(n));
        for (const QString &n : hidden) QVERIFY2(!isShown(n), qPrintable(n));
        QCOMPARE(Widget<QLabel>(&c, u"lbl_PM_KACNBUMAR"_s)->text(), brandLabel);
        QCOMPARE(Widget<QLabel>(&c, u"lbl_PM_ONCBAYI"_s)->text(), dealerLabel);
    }

    // Owned 2, 0, 1, 0, 0 and rented 1, 0, 0, 0, 3: class totals 3, 0, 1, 0, 3, owned 3, rented 4.
    // Identity number and telephone as stored, the consultants by name from their groups.
    void parkTotalsAndShownValues()
    {
        TFormPotansiyelMusteri c;
        c.openProspect(u"0000600210"_s, 900);
        QStringList totals;
        for (const char *f : {"PARK1", "PARK2", "PARK3", "PARK4", "PARK5", "PARKOZ", "PARKIRA"})
            totals << Widget<QLineEdit>(&c, QLatin1String(f))->text();
        // Each class total adds owned and rented, 2 + 1 = 3 for the first and 0 + 3 = 3 for the
        // last. PARKOZ and PARKIRA add along the classes instead: 2 + 0 + 1 + 0 + 0 = 3 and 1 + 0
        // + 0 + 0 + 3 = 4.
        QCOMPARE(totals, (QStringList{u"3"_s, u"0"_s, u"1"_s, u"0"_s, u"3"_s, u"3"_s, u"4"_s}));
        // The leading zeros show that the number is handled as text; a numeric conversion would
        // drop them.
        QCOMPARE(Widget<QLineEdit>(&c, u"PM_KIMLIKNO"_s)->text(), u"00012345678"_s);
        QCOMPARE(Widget<QLineEdit>(&c, u"PM_TEL1"_s)->text(), u"(232) 455-1010"_s);
        QCOMPARE(Widget<QComboBox>(&c, u"PM_PER"_s)->currentText(), u"Satış Bir"_s);
        QCOMPARE(items(Widget<QComboBox>(&c, u"PM_PER"_s)), (QStringList{u"Satış Bir"_s, u"Satış İki"_s}));
        // This list is filled although the field itself is hidden for a prospect of this type, as
        // the first row of displayRules() has it.
        QCOMPARE(items(Widget<QComboBox>(&c, u"PM_PER_SRV"_s)), (QStringList{u"Servis Bir"_s, u"Servis İki"_s}));
        // The calls: the held one's description read-only like the planned date, contact ways
        // by name and an unknown code as itself with a blank.
        QStringList ways;
        for (int r = 0; r < c.QArama->recordCount(); ++r) ways << c.QArama->rowValue(r, u"ARA_TIP_AD"_s).toString();
        QCOMPARE(ways, (QStringList{u"Telefon"_s, u"Ziyaret"_s, u"Q "_s}));
        QVERIFY(c.QArama->field(u"TARIH"_s).isReadOnly());
        QCOMPARE(c.QTakip->value(u"PD_NO"_s).toInt(), 912);   // positioned on the last file
        QCOMPARE(Widget<QLabel>(&c, u"lblGorusmeDikkat"_s)->text(),
                 u"Dikkat: Lütfen görüşme bilgilerini düzenlemek için takip dosyasını kullanınız!"_s);
        // The card is shown only when pictures are wanted; the checks above work without it. Tab
        // numbers are padded to two digits, so index 0 is saved as tab01.
        if (ScreenshotsWanted()) {
            c.show();
            for (int i = 0; i < c.tabs->count(); ++i) {
                c.tabs->setCurrentIndex(i);
                SaveScreenshot(&c, u"potential_customer_card_tab%1.png"_s.arg(i + 1, 2, 10, QLatin1Char('0')));
            }
        }
    }

    // The district list is the prospect's own city's, whichever city another list shows.
    void districtOfTheProspectsCity_data()
    {
        QTest::addColumn<QString>("dealer");
        QTest::addColumn<QString>("district");
        QTest::addColumn<QStringList>("districts");
        // Both rows open prospect number 900, under different dealers, so a lookup by number alone
        // would not pass both.
        QTest::newRow("İzmir") << u"0000600210"_s << u"Bornova"_s << QStringList{u"Bornova"_s, u"Karşıyaka"_s};
        QTest::newRow("Bursa") << u"0000600301"_s << u"Nilüfer"_s << QStringList{u"Nilüfer"_s, u"Osmangazi"_s};
    }
    void districtOfTheProspectsCity()
    {
        QFETCH(QString, dealer);
        QFETCH(QString, district);
        QFETCH(QStringList, districts);
        TFormPotansiyelMusteri c;
        c.openProspect(dealer, 900);
        auto *semt = Widget<QComboBox>(&c, u"PM_SEMT"_s);
        QCOMPARE(semt->currentText(), district);
        QCOMPARE(items(semt), districts);
    }

    // The staff of a file follow its type: sales for 1, 3, 4; service for 2, 5; another type
    // keeps the group of the file opened before, none when it is the first.
    void followUpStaffGroups()
    {
        ScriptedUiScope ui;
        QList<QStringList> staff;
        QStringList models;
        QList<int> calls;
        // Runs while the file window is open, which is the only time its call filter is in force.
        // The cast of the parent is valid because each window here is opened with a card as its
        // parent.
        auto record = [&](QDialog *d) {
            auto *f = static_cast<TFormPMTakip *>(d);
            staff << items(f->cxPer);
            models << f->callModelChoices().join(u',');
            calls << static_cast<TFormPotansiyelMusteri *>(d->parentWidget())->QArama->recordCount();
            if (staff.size() == 1) SaveScreenshot(d, u"potential_customer_followup_file.png"_s);
            return int(QDialog::Rejected);
        };
        // One answer for each of the four windows expected. File 999 does not exist, so it must
        // return false without taking one.
        for (int i = 0; i < 4; ++i) ui->onDialog(u"FormPMTakip"_s, record);
        {
            TFormPotansiyelMusteri c;
            c.openProspect(u"0000600210"_s, 900);
            QVERIFY(ShowFollowUpFile(911, 0, &c));
            QVERIFY(ShowFollowUpFile(912, 0, &c));
            QCOMPARE(c.QArama->recordCount(), 3);   // the window's call filter is gone again
            QVERIFY(!ShowFollowUpFile(999, 0, &c));
        }
        {
            TFormPotansiyelMusteri first;   // a type 9 file as the first one opened
            first.openProspect(u"0000600210"_s, 901);
            first.btnDosyaDetayClick();
            // The file is the same type 9 one, so a service list in the second window can only
            // come from this remembered group.
            first.takipGroup = 2;           // as after a service file
            first.btnDosyaDetayClick();
        }
        const QStringList sales{u"Satış Bir"_s, u"Satış İki"_s}, service{u"Servis Bir"_s, u"Servis İki"_s};
        QCOMPARE(staff.size(), 4);
        QCOMPARE(staff[0], sales);
        QCOMPARE(staff[1], service);
        // Five names, one more than the two sales and two service consultants together: with no
        // group remembered the list is not narrowed to either.
        QCOMPARE(staff[2].size(), 5);
        QCOMPARE(staff[3], service);
        QCOMPARE(models, (QStringList{u"CITY,CARGO"_s, u"CARGO"_s, u"CARGO"_s, u"CARGO"_s}));
        // The 2 calls of file 911 and the 1 of file 912 make up the 3 the card lists without the
        // filter.
        QCOMPARE(calls, (QList<int>{2, 1, 0, 0}));
    }

    void missingProspectGivesAnEmptyCard()
    {
        TFormPotansiyelMusteri c;
        c.openProspect(u"0000600210"_s, 999);
        QVERIFY(c.QPotMus->isEmpty());
        // Active but empty means the query ran and found nothing; a dataset that was never opened
        // would fail the first half.
        for (Dataset *d : {c.QTakip, c.QArama, c.QTest}) QVERIFY(d->isActive() && d->isEmpty());
        QCOMPARE(Widget<QLineEdit>(&c, u"PM_AD"_s)->text(), QString());
        // There is no ScriptedUiScope in this test, so a window opened by mistake would find no
        // scripted answer.
        c.btnDosyaDetayClick();   // no file: no window
        c.btnYeniTestClick();     // no prospect: no report
    }

    // Opened from the list: not modal, brought to the front 50 ms later by the clock service; a
    // file number opens that file at once.
    void opensAndComesToTheFront()
    {
        // setClock() takes ownership, and the plain pointer is kept to move the time by hand. The
        // clock must be in place before the card opens, or the card's timer would start on the
        // previous one.
        auto *clock = new ManualClock;
        auto previous = setClock(std::unique_ptr<Clock>(clock));
        ShowPotentialCustomerCard(u"0000600210"_s, 0, 0, 900);
        TFormPotansiyelMusteri *card = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == u"FormPotansiyelMusteri"_s && w->isVisible()) card = static_cast<TFormPotansiyelMusteri *>(w);
        QVERIFY(card);
        QCOMPARE(clock->activeTimers(), 1);
        // 49 ms leaves the timer waiting and one more makes the full 50, which pins the delay from
        // both sides.
        clock->advance(49);
        QCOMPARE(clock->activeTimers(), 1);
        clock->advance(1);
        QCOMPARE(clock->activeTimers(), 0);
        card->close();
        {
            ScriptedUiScope ui;
            int file = 0;
            ui->onDialog(u"FormPMTakip"_s, [&](QDialog *d) {
                file = static_cast<TFormPotansiyelMusteri *>(d->parentWidget())->QTakip->value(u"PD_NO"_s).toInt();
                return int(QDialog::Rejected);
            });
            // Called with 99 and a file number, the card runs as a dialog as well and needs an
            // answer of its own. drained() then confirms that both answers were used.
            ui->onDialog(u"FormPotansiyelMusteri"_s, [](QDialog *) { return int(QDialog::Rejected); });
            ShowPotentialCustomerCard(u"0000600210"_s, 99, 911, 900);
            QCOMPARE(file, 911);
            QVERIFY(ui->drained());
        }
        // Putting the previous clock back ends the manual one, so `clock` must not be used after
        // this.
        setClock(std::move(previous));
        // No event loop runs between tests, so widgets waiting for deleteLater() are deleted here
        // and cannot be found by a later search of the top-level windows.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Every way to insert, change or delete on the card and in the file window, through the
    // widgets and through the datasets, leaves the four tables as they were.
    void readOnly()
    {
        // Taken before the card opens, so that a write made while opening it would also show.
        const QString before = TablesContent(db, prospectTables);
        TFormPotansiyelMusteri c;
        c.openProspect(u"0000600210"_s, 900);
        c.show();
        for (Dataset *d : {c.QPotMus, c.QTakip, c.QArama, c.QTest}) {
            // The datasets have no write statements at all, and the calls below must be refused
            // with an exception before anything reaches the database.
            QVERIFY(d->insertSql().isEmpty() && d->modifySql().isEmpty() && d->deleteSql().isEmpty());
            QVERIFY_THROWS_EXCEPTION(DbError, d->edit());
            QVERIFY_THROWS_EXCEPTION(DbError, d->append());
            QVERIFY_THROWS_EXCEPTION(DbError, d->deleteRecord());
        }
        for (const char *e : {"PM_AD", "PM_TEL1", "PM_PARKOZ1"}) {
            auto *edit = Widget<QLineEdit>(&c, QLatin1String(e));
            QVERIFY(edit->isReadOnly());
            QTest::keyClicks(edit, u"X"_s);
            QTest::keyClick(edit, Qt::Key_Delete);
        }
        QVERIFY(!Widget(&c, u"PM_CINSIYET"_s)->isEnabled());
        for (const char *b : {"btnDegistir", "btnSiparis"}) Widget<QPushButton>(&c, QLatin1String(b))->click();
        for (const char *b : {"btnSakla", "btnIptal"}) QVERIFY(!Widget<QPushButton>(&c, QLatin1String(b))->isEnabled());
        for (GridView *g : {c.gridTakip, c.gridArama, c.gridTest}) {
            // The keys go to the inner tree view, the widget that would have the focus when a user
            // types in the grid.
            QTest::keyClick(g->treeView(), Qt::Key_Insert);
            QTest::keyClick(g->treeView(), Qt::Key_Delete);
            QTest::keyClick(g->treeView(), Qt::Key_F2);
        }
        ScriptedUiScope ui;
        ui->onDialog(u"FormPMTakip"_s, [&](QDialog *d) {
            // QVERIFY leaves with a plain return, which does not fit a lambda that returns int;
            // hence the dialog variant.
            DIALOG_VERIFY(!Widget<QPushButton>(d, u"btnSakla"_s)->isEnabled());
            auto *who = Widget<QLineEdit>(d, u"PD_IRTIBATKISI"_s);
            DIALOG_VERIFY(who->isReadOnly());
            QTest::keyClicks(who, u"Y"_s);
            QTest::keyClick(Widget<GridView>(d, u"gridTakipArama"_s)->treeView(), Qt::Key_Delete);
            Widget<QPushButton>(d, u"btnIptal"_s)->click();
            return int(QDialog::Rejected);
        });
        c.btnDosyaDetayClick();
        c.close();
        // Compared after both windows are closed, so a save made on closing would be caught too.
        QCOMPARE(TablesContent(db, prospectTables), before);
    }
};

VELMORA_TEST_MAIN(TstProspectCard)
#include "tst_potential_customer_card.moc"
