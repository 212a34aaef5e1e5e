// The potential customer list: its conditions as a table (names with Turkish letters and
// accents, authorised person, dealer, city, district, follow-up model and dates, call dates,
// calls not held), a hostile name, "Filtreyi Kaldır" keeping the name, the dealer picked through
// "S&eç" from the group 'R' accounts, the pick and its cancel, and the card opened from it.
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/runtime/runtime_state.h"
#include "core/services/neighbours.h"
#include "parts/accounts.h"
#include "parts/parts_services.h"
#include "sales/potential_customer_card.h"
#include "sales/potential_customer_list.h"
#include "sales/sales_services.h"
#include "tests/sales/potential_customer_fixture.h"
#include "tests/sales/sales_fixture.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_main.h"
#include "tests/support/widgets.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Turns the rows the list currently shows into short tags, the last three digits of the dealer
// code and the prospect number: dealer 0000600210 with number 900 becomes "210/900". Rows are read
// in dataset order, so a comparison with the result checks the sorting as well as the selection.
QStringList listed(const TFormPotMusBr &f)
{
    QStringList out;
    for (int r = 0; r < f.QPotMus->recordCount(); ++r)
        out << f.QPotMus->rowValue(r, u"PM_BAYI"_s).toString().right(3) + u"/"_s
                   + QString::number(f.QPotMus->rowValue(r, u"PM_NO"_s).toInt());
    return out;
}

// Return is sent because the name boxes search on Enter, without the filter button. setText
// replaces whatever the box held.
void enter(QLineEdit *e, const QString &text)
{
    e->setText(text);
    QTest::keyClick(e, Qt::Key_Return);
}

} // namespace

// init() runs before each test function and each data row, so a test may change prospects or
// accounts without restoring them. The expectations rest on the three listed fixture prospects
// 210/900, 210/901 and 301/900.
class TstProspectList : public QObject {
    Q_OBJECT
    SalesMainConnection db;

private Q_SLOTS:
    void initTestCase()
    {
        // The demo gives each demo dealer prospects of every kind to look at (before the tests
        // replace them with their own).
        auto count = [&](const char *sql) { return db.exec(QString::fromUtf8(sql)).value(0, 0).toInt(); };
        // Counting distinct dealers among the four named gives 4 only if each of them has at least
        // one prospect.
        QCOMPARE(count("SELECT count(DISTINCT PM_BAYI) FROM POTANMUS WHERE PM_BAYI IN ('0000600210', '0000600225', '0000600301', '0000600318')"), 4);
        QCOMPARE(count("SELECT count(DISTINCT PM_MUS_TIP) FROM POTANMUS"), 3);
        // The comparison yields true, false or NULL, and count(DISTINCT) skips NULL, so 2 needs
        // both an 'F' row and a row with another value filled in.
        QCOMPARE(count("SELECT count(DISTINCT PM_CINSIYET = 'F') FROM POTANMUS"), 2);
        QCOMPARE(count("SELECT count(DISTINCT ARANDI) FROM POTANARA"), 2);
        QCOMPARE(count("SELECT count(DISTINCT COALESCE(IKINCIEL, false)) FROM TESTSRS"), 2);
        // Looks for test drives whose dealer and prospect number match no prospect; both columns
        // are compared because prospect numbers repeat between dealers (210/900 and 301/900).
        QCOMPARE(count("SELECT count(*) FROM TESTSRS T WHERE NOT EXISTS (SELECT 1 FROM POTANMUS P WHERE P.PM_BAYI = T.BAYI_KOD AND P.PM_NO = T.MUS_PMNO)"), 0);
        QCOMPARE(count("SELECT count(DISTINCT PM_TIP) FROM PMSERVIS P WHERE EXISTS (SELECT 1 FROM PMSERVISARA A WHERE A.PM_ID = P.PM_ID)"), 2);
    }

    void init()
    {
        // CurrentUser is global, so changes left by an earlier test are overwritten here.
        CurrentUser = SalesUser();
        LoadProspects(db);
        // A call not held but dated, on prospect 901's file: it never counts. A prospect of a
        // dealer without a dealer row is never listed.
        db.execScript(u"INSERT INTO POTANARA (BAYI, PM_NO, PD_NO, TARIH, ARANDI, ARA_TRH, ARA_NEDEN) VALUES"
                      " ('0000600210', 901, 913, '2026-10-20 10:00', 'H', '2026-10-20 10:00', 1);"
                      "INSERT INTO POTANMUS (PM_BAYI, PM_NO, PM_TRH, PM_AD, PM_IL) VALUES ('0000999999', 1, now(), 'Ayşe Yok', 'BURSA');"_s);
    }

    void conditions_data()
    {
        QTest::addColumn<QString>("box");    // the entry: an object name
        QTest::addColumn<QString>("value");  // text, or a date dd.MM.yyyy
        QTest::addColumn<QStringList>("rows");
        // The full list in its expected order: dealer 210 before 301, and within dealer 210 by
        // name, not by number.
        const QStringList all{u"210/900"_s, u"210/901"_s, u"301/900"_s};
        QTest::newRow("no condition, dealer and name order") << QString() << QString() << all;
        QTest::newRow("name, Turkish capital") << u"edMusteriAdi"_s << u"ÇINAR"_s << QStringList{u"210/900"_s};
        QTest::newRow("name without its accents") << u"edMusteriAdi"_s << u"cinar"_s << QStringList{u"210/900"_s};
        QTest::newRow("name, dotless and dotted I") << u"edMusteriAdi"_s << u"IŞIK"_s << QStringList{u"210/901"_s};
        QTest::newRow("name, accented letter") << u"edMusteriAdi"_s << u"jose"_s << QStringList{u"301/900"_s};
        QTest::newRow("name, not at the start") << u"edMusteriAdi"_s << u"ulaşım"_s << QStringList{u"301/900"_s};
        // The quote would end an SQL literal and 1=1 would then match every row; an empty list
        // shows that the text was compared as a name.
        QTest::newRow("name, hostile text") << u"edMusteriAdi"_s << u"x' or 1=1 --"_s << QStringList{};
        // As a LIKE pattern, a bare % would match every name, so no rows means it was searched for
        // as a character.
        QTest::newRow("name, wildcard taken literally") << u"edMusteriAdi"_s << u"%"_s << QStringList{};
        QTest::newRow("authorised person's surname") << u"edYetkiliAdi"_s << u"şen"_s << QStringList{u"301/900"_s};
        QTest::newRow("authorised person's name") << u"edYetkiliAdi"_s << u"OĞUZ"_s << QStringList{u"210/901"_s};
        QTest::newRow("dealer") << u"edBayiKod"_s << u"0000600301"_s << QStringList{u"301/900"_s};
        QTest::newRow("dealer, hostile text") << u"edBayiKod"_s << u"' OR ''='"_s << QStringList{};
        QTest::newRow("city") << u"cxIl"_s << u"BURSA"_s << QStringList{u"301/900"_s};
        QTest::newRow("district") << u"edIlce"_s << u"Karşıyaka"_s << QStringList{u"210/901"_s};
        QTest::newRow("follow-up main model") << u"cxTakipModel"_s << u"CARGO"_s << QStringList{u"210/900"_s, u"210/901"_s};
        QTest::newRow("follow-up bus model") << u"cxTakipModel"_s << u"TOURLINE"_s << QStringList{u"301/900"_s};
        QTest::newRow("file date from") << u"dtTakipBas"_s << u"01.11.2026"_s << QStringList{u"210/900"_s, u"301/900"_s};
        // The bound is a date without a time. Compared as midnight it would drop files opened
        // later on the 15th, so the condition has to cover that whole day.
        QTest::newRow("file date to, the whole day") << u"dtTakipBit"_s << u"15.10.2026"_s << QStringList{u"210/901"_s};
        // Prospect 901 has a call dated 20.10.2026, inside this bound, but init() stored it with
        // ARANDI 'H'. If calls not held counted, 210/901 would be listed too.
        QTest::newRow("call date to only; not held never counts") << u"dtGorusmeBit"_s << u"10.11.2026"_s
                                                                  << QStringList{u"210/900"_s};
        QTest::newRow("call date from") << u"dtGorusmeBas"_s << u"20.11.2026"_s << QStringList{u"210/900"_s};
        // Counted from 30.12.1899 as day 0, 09.04.1900 is day 100 (1 + 31 + 28 + 31 + 9). Taken as
        // a real upper bound it would shut out the calls of 2026, so getting all rows shows the
        // condition was left out.
        QTest::newRow("a date at day 100 counts as empty") << u"dtGorusmeBit"_s << u"09.04.1900"_s << all;
    }
    void conditions()
    {
        QFETCH(QString, box);
        QFETCH(QString, value);
        QFETCH(QStringList, rows);
        TFormPotMusBr f;
        f.openList();
        // Two ways to apply a condition: the customer and authorised person boxes search on Enter,
        // while the others take effect only when btnFiltrele is clicked.
        if (box.startsWith(u"edMusteri"_s) || box.startsWith(u"edYetkili"_s)) {
            enter(Widget<QLineEdit>(&f, box), value);
        } else {
            if (box.startsWith(u"dt"_s)) Widget<QDateEdit>(&f, box)->setDate(QDate::fromString(value, u"dd.MM.yyyy"_s));
            else if (auto *c = qobject_cast<QComboBox *>(Widget(&f, box))) c->setCurrentIndex(c->findData(value) >= 0 ? c->findData(value) : c->findText(value));
            else Widget<QLineEdit>(&f, box)->setText(value);
            Widget<QPushButton>(&f, u"btnFiltrele"_s)->click();
        }
        QCOMPARE(listed(f), rows);
        if (box.isEmpty()) SaveScreenshot(&f, u"potential_customer_list.png"_s);
    }

    // Conditions on the files hold for one file together: main model CITY is on a November file.
    void fileConditionsMeetInOneFile()
    {
        TFormPotMusBr f;
        f.openList();
        auto *model = Widget<QComboBox>(&f, u"cxTakipModel"_s);
        model->setCurrentIndex(model->findData(u"CITY"_s));
        Widget<QDateEdit>(&f, u"dtTakipBit"_s)->setDate(QDate(2026, 10, 31));
        f.btnFiltreleClick();
        QCOMPARE(listed(f), QStringList{});
        // The date bound of 31 October is still set. CARGO alone lists 210/900 and 210/901, as in
        // conditions_data(); together with the bound only 901 remains.
        model->setCurrentIndex(model->findData(u"CARGO"_s));
        f.btnFiltreleClick();
        QCOMPARE(listed(f), QStringList{u"210/901"_s});
        // The chosen model has to reach the query as the bound parameter F_MODEL.
        QVERIFY(f.parameters().contains(u"F_MODEL"_s));
    }

    void removingTheFilterKeepsTheName()
    {
        TFormPotMusBr f;
        f.openList();
        enter(f.edMusteriAdi, u"ayşe"_s);
        // The only listed prospect in BURSA is 301/900, which does not match "ayşe". 'Ayşe Yok'
        // from init() matches both conditions but has no dealer row, so the empty result also
        // proves that she is left out.
        f.cxIl->setCurrentText(u"BURSA"_s);
        f.btnFiltreleClick();
        QCOMPARE(listed(f), QStringList{});
        Widget<QPushButton>(&f, u"btnFiltreKaldir"_s)->click();
        // With the city gone and the name kept, one row returns; had the name been cleared too,
        // all three would be listed.
        QCOMPARE(listed(f), QStringList{u"210/900"_s});
    }

    // A name box emptied and Enter pressed again lists every prospect, also those without an
    // authorised person (900) or whatever the box searched.
    void emptiedNameBoxListsAll_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("narrowed");
        QTest::newRow("authorised person") << u"edYetkiliAdi"_s << u"oguz"_s << QStringList{u"210/901"_s};
        QTest::newRow("customer name") << u"edMusteriAdi"_s << u"jose"_s << QStringList{u"301/900"_s};
    }
    void emptiedNameBoxListsAll()
    {
        QFETCH(QString, box);
        QFETCH(QString, text);
        QFETCH(QStringList, narrowed);
        TFormPotMusBr f;
        f.openList();
        auto *e = Widget<QLineEdit>(&f, box);
        QTest::keyClicks(e, text);
        QTest::keyClick(e, Qt::Key_Return);
        QCOMPARE(listed(f), narrowed);
        // Select all and Backspace empty the box through key events, as a user would, instead of
        // through setText.
        QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClick(e, Qt::Key_Return);
        QCOMPARE(listed(f), (QStringList{u"210/900"_s, u"210/901"_s, u"301/900"_s}));
    }

    // "S&eç" opens the account picker on the group 'R' accounts only and takes the chosen code.
    void dealerPickedFromGroupR()
    {
        // The upsert makes 0000600301 a group 'R' account whether or not the account already
        // exists.
        db.execScript(u"INSERT INTO CARI (CARI_KOD, FIRMA_ADI, CARI_GRP_KOD) VALUES ('0000600301', 'ŞAHİN OTOBÜS', 'R')"
                      " ON CONFLICT (CARI_KOD) DO UPDATE SET CARI_GRP_KOD = 'R'"_s);
        const auto saved = Neighbours().pickAccountRecord;
        QString group;
        // The hook notes the group it was asked for and then calls the real picker, so the test
        // sees both the request and the dialog's actual rows.
        Neighbours().pickAccountRecord = [&](int mode, const QString &g) {
            group = g;
            return PickAccountRecord(mode, g);
        };
        ScriptedUiScope ui;
        QStringList groups;
        ui->onDialog(u"FormCariBr"_s, [&](QDialog *d) {
            auto *c = static_cast<TFormCariBr *>(d);
            for (int r = 0; r < c->QCari->recordCount(); ++r) groups << c->QCari->rowValue(r, u"CARI_GRP_KOD"_s).toString();
            // If the account is missing, the dialog is rejected and the comparison of edBayiKod
            // below fails.
            if (!c->QCari->locate(u"CARI_KOD"_s, u"0000600301"_s)) return int(QDialog::Rejected);
            c->btnSecClick();
            return int(QDialog::Accepted);
        });
        TFormPotMusBr f;
        f.openList();
        QVERIFY(Widget<QPushButton>(&f, u"btnBayiSec"_s)->isEnabled());
        Widget<QPushButton>(&f, u"btnBayiSec"_s)->click();
        // Put back before the checks that follow, since a failed check returns from the test at
        // once and the hook refers to its local variables.
        Neighbours().pickAccountRecord = saved;
        QCOMPARE(group, u"R"_s);
        // Without this check an empty picker would pass, because the loop below would compare
        // nothing.
        QVERIFY(!groups.isEmpty());
        for (const QString &g : groups) QCOMPARE(g, u"R"_s);
        QCOMPARE(f.edBayiKod->text(), u"0000600301"_s);
        f.btnFiltreleClick();
        QCOMPARE(listed(f), QStringList{u"301/900"_s});
    }

    void pickAndCancel()
    {
        // The two handlers for the same dialog name are used in the order they are registered: the
        // first picks, the second cancels.
        ScriptedUiScope ui;
        ui->onDialog(u"FormPotMusBr"_s, [](QDialog *d) {
            auto *f = static_cast<TFormPotMusBr *>(d);
            // isVisibleTo asks whether the button would show once the dialog does, so it tests
            // pick mode independently of the dialog's own visibility.
            if (!Widget<QPushButton>(d, u"btnSec"_s)->isVisibleTo(d)) return int(QDialog::Rejected);
            // Record numbers start at 0: in the order 210/900, 210/901, 301/900, number 2 is
            // 301/900.
            f->QPotMus->setRecNo(2);
            Widget<QPushButton>(d, u"btnSec"_s)->click();
            return int(QDialog::Accepted);
        });
        ui->onDialog(u"FormPotMusBr"_s, [](QDialog *) { return int(QDialog::Rejected); });
        const TBayiRec picked = PickPotentialCustomer(1);
        QCOMPARE(picked.BayiKod, u"0000600301"_s);
        QCOMPARE(picked.KayitNo, 900.0);
        QVERIFY(picked.KayitKod.isEmpty());
        const TBayiRec cancelled = PickPotentialCustomer(1);
        QVERIFY(cancelled.BayiKod.isEmpty());
        // A cancelled pick is told apart by an empty dealer code and the number -1, so callers
        // must test for these before using the record.
        QCOMPARE(cancelled.KayitNo, -1.0);
    }

    // "&Değiştir" opens the current prospect's card, not modal; the list stays open.
    void changeOpensTheCard()
    {
        TFormPotMusBr f;
        f.openList();
        f.QPotMus->setRecNo(1);
        Widget<QPushButton>(&f, u"btnDegistir"_s)->click();
        // The click returns nothing, so the card is searched for among the top-level windows by
        // object name; the visibility test passes over cards that are already closed.
        TFormPotansiyelMusteri *card = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == u"FormPotansiyelMusteri"_s && w->isVisible()) card = static_cast<TFormPotansiyelMusteri *>(w);
        QVERIFY(card);
        QCOMPARE(card->dealerCode(), u"0000600210"_s);
        QCOMPARE(card->prospectNo(), 901.0);
        QCOMPARE(card->findChild<QLineEdit *>(u"PM_AD"_s)->text(), u"Güneş Işık Lojistik A.Ş."_s);
        card->close();
        // Deletions requested with deleteLater() normally wait for the event loop; they are
        // carried out here so that a closed card does not linger into the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

// The Q_OBJECT class is defined in this .cpp, so the generated moc code has to be included after
// it.
VELMORA_TEST_MAIN(TstProspectList)
#include "tst_potential_customer_list.moc"
