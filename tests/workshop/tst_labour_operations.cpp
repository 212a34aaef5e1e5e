// The labour-operation list and card: a walk that creates an operation with two parts, copies
// it, finds it by code and changes it; the copy code, the begins-with searches, the delete
// check over every referring table, the rights, and a cancelled card or pick leaving nothing.
#include "core/db/dataset.h"
#include "core/grid/grid_view.h"
#include "core/services/neighbours.h"
#include "core/ui/data_editors.h"
#include "tests/support/robot.h"
#include "tests/support/screenshot.h"
#include "tests/support/test_main.h"
#include "tests/workshop/workshop_fixture.h"
#include "workshop/labour_operations.h"
#include "workshop/workshop_services.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeView>

using namespace WorkshopFixture;

namespace {

// Labour models TL1 (main model TSTANA) and TL2 (TSTOTOBUS); operations TSTAB1 and XTSTAB1 of
// TL1, TSTAB1 of TL2 (the same code under another model) and TSTHZ of TL1 (a service kind).
void loadOperations()
{
    // The deletes come first so the script can run before every test. LIKE '%TST%' catches XTSTAB1
    // as well as what tests leave behind, such as TSTNEW1 or TSTNEW1_KOPYA. MODEL rows are not
    // deleted but upserted, and their OZEL1 carries the labour model (TL1, TL2) that
    // FRT.MODEL_KODU refers to. Only TSTAB1 of TL1 gets a part.
    upload().execScript(QStringLiteral(R"SQL(
DELETE FROM TARIZPAR WHERE IZP_KODU LIKE '%TST%';
DELETE FROM FRT WHERE FRT_KODU LIKE '%TST%';
DELETE FROM ISCILIK WHERE ARIZA_KODU LIKE '%TST%';
DELETE FROM ALISAYR WHERE STOK_KODU LIKE '%TST%';
DELETE FROM SATISAYR WHERE STOK_KODU LIKE '%TST%';
INSERT INTO MODEL (ARC_MODEL_KODU, MODEL, ORG_TIP, OZEL1) VALUES ('TSTCAR', 'TSTANA', 1, 'TL1'), ('TSTBUS', 'TSTOTOBUS', 2, 'TL2')
ON CONFLICT (ARC_MODEL_KODU) DO UPDATE SET MODEL = EXCLUDED.MODEL, OZEL1 = EXCLUDED.OZEL1;
INSERT INTO FRT (FRT_KODU, MODEL_KODU, FRT_ADI, FRT_ZAMAN, KDV, KBMY, KLEIM_TURU) VALUES
    ('TSTAB1', 'TL1', 'TSTFREN AYAR', 1.5, 20, 'M', 'A'),
    ('XTSTAB1', 'TL1', 'XTSTFREN AYAR', 1.0, 20, 'K', 'A'),
    ('TSTAB1', 'TL2', 'TSTFREN AYAR OTOBÜS', 2.0, 20, 'M', 'A'),
    ('TSTHZ', 'TL1', 'TSTYIKAMA', 0.3, 20, 'H', 'P');
INSERT INTO TARIZPAR (IZP_KODU, IZP_ARAC_TIPI, IZP_GRUP, IZP_MALZEME) VALUES ('TSTAB1', 'TL1', 'FREN', 'TSTP-1');
)SQL"));
}

// Gives each row as code/model, in the dataset's own order, because the code alone does not tell
// TSTAB1 of TL1 from TSTAB1 of TL2. A closed dataset gives an empty list, so a test that must tell
// "not searched" from "nothing found" has to check isActive() itself.
QStringList codesOf(Dataset *d)
{
    QStringList out;
    if (!d->isActive()) return out;
    for (int r = 0; r < d->recordCount(); ++r)
        out << d->rowValue(r, QStringLiteral("FRT_KODU")).toString() + u'/' + d->rowValue(r, QStringLiteral("MODEL_KODU")).toString();
    return out;
}

// Fills a search box in one step and starts the search with Return. setText() does not emit
// textEdited, so this suits the list's search boxes; card fields that must see real typing go
// through type().
void enter(QLineEdit *e, const QString &text)
{
    e->setText(text);
    e->setFocus();
    QTest::keyClick(e, Qt::Key_Return);
}

// Types as a user does, letter by letter; letters beyond ASCII as key events with their text.
void typeChars(QWidget *w, const QString &text)
{
    for (const QChar ch : text) {
        // toLatin1() gives 0 for a letter such as Ş (U+015E), so only characters below 128 can go
        // through keyClick.
        if (ch.unicode() < 128) {
            QTest::keyClick(w, ch.toLatin1());
        } else {
            // The key code says nothing here; a line edit inserts the text that the event carries.
            QTest::sendKeyEvent(QTest::Press, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        }
    }
}

// Replaces the content of a card field by key events and ends with Return, so the field handles
// the input as a user's edit.
void type(QLineEdit *e, const QString &text)
{
    // With the old text selected, the first typed letter replaces it; otherwise the new text would
    // be mixed into the old.
    e->selectAll();
    typeChars(e, text);
    QTest::keyClick(e, Qt::Key_Return);
}

// Looks the model up by the item's data (the code, such as TL1) and not by the text shown. A
// failed check returns from this helper only; the calling test goes on with the failure recorded.
void chooseModel(TFormFRTSakla *c, const QString &model)
{
    const int i = c->cbModel->findData(model);
    QVERIFY2(i >= 0, qPrintable(model));
    c->cbModel->setCurrentIndex(i);
    // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the user,
    // so it is emitted by hand for the card's handler to run.
    Q_EMIT c->cbModel->activated(i);
}

// Opens the list as a picker and lets `drive` work in it; returns the pick.
TDonPara withList(ScriptedUi &ui, const std::function<void(TFormFRTBr *, int &)> &drive)
{
    // The handler is registered before the list is opened and runs inside PickLabourOperation(),
    // which is why it can capture the locals by reference.
    bool ran = false;
    ui.onDialog(QStringLiteral("FormFRTBr"), [&](QDialog *d) {
        auto *f = qobject_cast<TFormFRTBr *>(d);
        if (!f) return int(QDialog::Rejected);
        d->show();
        ran = true;
        // A drive that leaves rc alone cancels the list; one that picks must copy f->result() into
        // it.
        int rc = QDialog::Rejected;
        drive(f, rc);
        return rc;
    });
    TDonPara r;
    // The result starts with an earlier value on purpose: an empty KodStr afterwards then proves
    // that the call cleared it, and not that nothing was written.
    r.KodStr = QStringLiteral("önceki");
    PickLabourOperation(1, r);
    if (!ran) qWarning("the labour list did not open");
    return r;
}

// Queues the card's handler for the next card that opens.
void onCard(ScriptedUi &ui, const std::function<int(TFormFRTSakla *)> &drive)
{
    // drive is captured by value because the handler runs after onCard() has returned. What drive
    // itself captures by reference belongs to the test and must still exist when the card opens.
    ui.onDialog(QStringLiteral("FormFRTSakla"), [drive](QDialog *d) {
        auto *c = qobject_cast<TFormFRTSakla *>(d);
        if (!c) return int(QDialog::Rejected);
        d->show();
        return drive(c);
    });
}

} // namespace

// Tests of the list and the card against the real tables. The list is driven inside withList(),
// and a card's handler is queued with onCard() before the click or call that opens it. Results are
// then read back with SQL, so a value that is only shown on the form does not pass for a saved
// one.
class TstLabourOperations : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { startDataModule(); }
    void cleanupTestCase() { DM1Destroy(); }
    // Qt Test runs this before each test function and each data row, so a row that deletes or
    // changes an operation does not affect the next one.
    void init()
    {
        loadOperations();
        setUser(QStringLiteral("Y"), QStringLiteral("A"));
        // Full rights are the starting point; frtfct is set before the user is handed to
        // StoreTestRights(). rights() changes it again for its own rows.
        CurrentUser.frtfct = QStringLiteral("Y");
        StoreTestRights(CurrentUser);
        // Drops the pickStockItem of the test before. walk() installs one that refers to its own
        // local list, which no longer exists once that test has ended.
        Neighbours() = NeighbourServices();
    }

    // A new operation with two parts, copied, found by its code, changed, then picked.
    void walk()
    {
        QStringList parts{QStringLiteral("TSTP-10"), QStringLiteral("TSTP-20")};
        // Stands in for the stock picker: each call in mode 1 hands out the next part. Another
        // mode, or a call after the second part, gets a default TypeStok.
        Neighbours().pickStockItem = [&](int mode) {
            TypeStok s;
            if (mode != 1 || parts.isEmpty()) return s;
            s.StokNo = 10;
            s.StokKod = parts.takeFirst();
            return s;
        };
        ScriptedUiScope ui;
        const TDonPara pick = withList(ui.ui(), [&](TFormFRTBr *f, int &rc) {
            QVERIFY(!f->TableBr->isActive());   // empty until the first search
            // The handler has to be waiting before btnNew is clicked, since the card runs it while
            // the click is still being handled.
            onCard(ui.ui(), [&](TFormFRTSakla *c) {
                type(c->edKod, QStringLiteral("TSTNEW1"));
                type(c->edAd, QStringLiteral("TSTYENİ İŞÇİLİK"));
                // Typed with a decimal comma; the database check after the walk expects the number
                // 1.25.
                type(c->edSure, QStringLiteral("1,25"));
                type(c->edKdv, QStringLiteral("20"));
                chooseModel(c, QStringLiteral("TL1"));
                c->findChild<QRadioButton *>(QStringLiteral("rbTurM"))->click();
                c->btnParcaEkle->click();
                c->btnParcaEkle->click();
                if (ScreenshotsWanted()) SaveScreenshot(c, QStringLiteral("labour_card.png"));
                // QCOMPARE leaves its function with a plain return, which a handler returning int
                // does not allow, so the check sits in a void lambda. A failure ends that lambda
                // only, and the card is still driven to its end.
                [&] { QCOMPARE(c->QParca->recordCount(), 2); }();
                // Nothing is written before "&Sakla".
                [&] { QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TARIZPAR WHERE IZP_KODU = 'TSTNEW1'")), 0); }();
                c->btnSakla->click();
                return c->result();
            });
            f->btnNew->click();
            // The list shows the saved operation's model and code.
            QCOMPARE(f->cbAnaModel->currentData().toString(), QStringLiteral("TL1"));
            QCOMPARE(f->edKod->text(), QStringLiteral("TSTNEW1"));
            QVERIFY(codesOf(f->TableBr).contains(QStringLiteral("TSTNEW1/TL1")));

            // The copy takes the fields, not the parts.
            QVERIFY(f->TableBr->locate(QStringLiteral("FRT_KODU"), QStringLiteral("TSTNEW1")));
            onCard(ui.ui(), [&](TFormFRTSakla *c) {
                [&] {
                    // 7 characters and the 6 of the suffix make 13, within the limit of 15, so
                    // nothing is cut off.
                    QCOMPARE(c->edKod->text(), QStringLiteral("TSTNEW1_KOPYA"));
                    QCOMPARE(c->QFrt->value(QStringLiteral("FRT_ADI")).toString(), QStringLiteral("TSTYENİ İŞÇİLİK"));
                    QCOMPARE(c->QParca->recordCount(), 0);
                }();
                c->btnSakla->click();
                return c->result();
            });
            f->btnCopy->click();

            // Found by the beginning of its code; changed through "&Değiştir".
            enter(f->edKod, QStringLiteral("tstnew"));
            // The lower-case text finds both upper-case codes. The comparison also fixes the
            // order, on which the first() below relies.
            QCOMPARE(codesOf(f->TableBr), (QStringList{"TSTNEW1/TL1", "TSTNEW1_KOPYA/TL1"}));
            onCard(ui.ui(), [&](TFormFRTSakla *c) {
                // The parts are read back from the database here, which shows that saving the
                // first card wrote both.
                [&] { QCOMPARE(c->QParca->recordCount(), 2); }();
                type(c->edAd, QStringLiteral("TSTDEĞİŞTİ"));
                c->btnSakla->click();
                return c->result();
            });
            f->TableBr->first();
            f->btnEdit->click();
            if (ScreenshotsWanted()) SaveScreenshot(f, QStringLiteral("labour_list.png"));
            // Selects the row by its code instead of trusting where the list stands after the
            // edit.
            f->TableBr->locate(QStringLiteral("FRT_KODU"), QStringLiteral("TSTNEW1"));
            f->btnSelect->click();
            rc = f->result();
        });
        QCOMPARE(value(QStringLiteral("SELECT FRT_ADI FROM FRT WHERE FRT_KODU = 'TSTNEW1' AND MODEL_KODU = 'TL1'")).toString(),
                 QStringLiteral("TSTDEĞİŞTİ"));
        QCOMPARE(value(QStringLiteral("SELECT FRT_ZAMAN FROM FRT WHERE FRT_KODU = 'TSTNEW1'")).toDouble(), 1.25);
        // ORDER BY inside string_agg makes the joined text independent of the order of the rows.
        // It also shows that changing the name left both parts in place.
        QCOMPARE(value(QStringLiteral("SELECT string_agg(IZP_MALZEME, ',' ORDER BY IZP_MALZEME) FROM TARIZPAR "
                                      "WHERE IZP_KODU = 'TSTNEW1' AND IZP_ARAC_TIPI = 'TL1'")).toString(),
                 QStringLiteral("TSTP-10,TSTP-20"));
        QCOMPARE(value(QStringLiteral("SELECT KBMY FROM FRT WHERE FRT_KODU = 'TSTNEW1_KOPYA'")).toString(), QStringLiteral("M"));
        QCOMPARE(pick.KodStr, QStringLiteral("TSTNEW1"));
        QCOMPARE(pick.IlkStr, QStringLiteral("TL1"));
        // The pick carries the name as changed a moment ago, so the list must have taken up the
        // saved row.
        QCOMPARE(pick.SonStr, QStringLiteral("TSTDEĞİŞTİ"));
        // The remembered query holds the full code of the picked row, not the "tstnew" that was
        // typed.
        QCOMPARE(LastLabourPickQuery().SorguStrA, QStringLiteral("TSTNEW1"));
        QCOMPARE(ui->unexpected(), 0);
    }

    void copyCode_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("copy");
        QTest::newRow("short") << "AB1" << "AB1_KOPYA";
        // 10 characters and the 6 of _KOPYA would be 16, so the last letter is dropped. At 15
        // characters no room is left for any of the suffix.
        QTest::newRow("ten characters: five of the suffix") << "ABCDEFGHIJ" << "ABCDEFGHIJ_KOPY";
        QTest::newRow("fifteen characters: the code itself") << "ABCDEFGHIJKLMNO" << "ABCDEFGHIJKLMNO";
    }
    void copyCode()
    {
        QFETCH(QString, code);
        QFETCH(QString, copy);
        QCOMPARE(LabourCopyCode(code), copy);
        QVERIFY(LabourCopyCode(code).size() <= 15);
    }

    // Searches: begins-with on code and name, the kind groups, the model, bound values.
    void search_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        // The id of the button in rgAtolye: 0 does not restrict the kind, 1 finds the fixture's
        // KBMY 'M', 2 its 'K' and 3 its 'H'.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("code begins with") << "kod" << "TSTAB" << 0 << "" << QStringList{"TSTAB1/TL1", "TSTAB1/TL2"};
        // STAB occurs inside TSTAB1 and XTSTAB1 but begins neither, so a contains-search would
        // fail this row.
        QTest::newRow("code in the middle is not found") << "kod" << "STAB" << 0 << "" << QStringList{};
        QTest::newRow("name begins with, any case") << "ad" << "xtstfren" << 0 << "" << QStringList{"XTSTAB1/TL1"};
        QTest::newRow("model") << "kod" << "TST" << 0 << "TL2" << QStringList{"TSTAB1/TL2"};
        // TSTHZ also begins with TST and belongs to TL1; only its kind 'H' keeps it out.
        QTest::newRow("mechanical") << "kod" << "TST" << 1 << "TL1" << QStringList{"TSTAB1/TL1"};
        QTest::newRow("body and paint") << "kod" << "XTST" << 2 << "" << QStringList{"XTSTAB1/TL1"};
        QTest::newRow("service") << "kod" << "TST" << 3 << "" << QStringList{"TSTHZ/TL1"};
        // Spliced into the SQL, the text would make the condition true for every row. As a bound
        // value it is just a code that no operation has.
        QTest::newRow("injection-shaped") << "kod" << "TST' OR '1'='1" << 0 << "" << QStringList{};
    }
    void search()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(int, kind);
        QFETCH(QString, model);
        QFETCH(QStringList, expected);
        const int before = count(QStringLiteral("SELECT COUNT(*) FROM FRT"));
        ScriptedUiScope ui;
        withList(ui.ui(), [&](TFormFRTBr *f, int &) {
            // The kind and the model are set before the text, because Return starts the search
            // with the filters as they stand then.
            f->rgAtolye->button(kind)->setChecked(true);
            if (!model.isEmpty()) f->setLabourModel(model);
            enter(field == QLatin1String("kod") ? f->edKod : f->edAd, text);
            QStringList got;
            // The table may hold other operations, so only rows with TST are compared, in the
            // order the list gives them.
            for (const QString &c : codesOf(f->TableBr))
                if (c.contains(QLatin1String("TST"))) got << c;
            QCOMPARE(got, expected);
        });
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM FRT")), before);
    }

    // An empty search field asks first; only Yes lists everything.
    void emptySearchAsks()
    {
        ScriptedUiScope ui;
        // The answers are used in order: No for the first empty search, which leaves the dataset
        // closed, and Yes for the second.
        ui->answer(Answer::No).answer(Answer::Yes);
        withList(ui.ui(), [&](TFormFRTBr *f, int &) {
            enter(f->edKod, QString());
            QVERIFY(!f->TableBr->isActive());
            QTest::keyClick(f->edKod, Qt::Key_A);   // another key ends the double Enter
            enter(f->edKod, QString());
            QVERIFY(codesOf(f->TableBr).contains(QStringLiteral("TSTHZ/TL1")));
        });
        QVERIFY(ui->shown(QStringLiteral("Tüm İşçilik Kayıtlarını Görmek İstiyor musunuz?")));
    }

    // A code used under any model in a work order or a labour line of a document stays.
    void deleteCheck_data()
    {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<bool>("refused");
        QTest::newRow("nothing refers") << QString() << false;
        QTest::newRow("work order") << "INSERT INTO ISCILIK (SERVIS_KOD, ISEMRI_NO, SIRANO, ARIZA_KODU) VALUES ('TST0000001', 'TSTL', 1, 'TSTAB1')" << true;
        QTest::newRow("purchase labour line") << "INSERT INTO ALISAYR (ALIS_NO, SIRANO, STOK_KODU, SAT_TIP) VALUES (990001, 1, 'TSTAB1', 'I')" << true;
        QTest::newRow("sale labour line") << "INSERT INTO SATISAYR (SATIS_NO, SIRANO, STOK_KODU, SAT_TIP) VALUES (990001, 1, 'TSTAB1', 'I')" << true;
        // The stock code equals the labour code, but SAT_TIP 'P' marks a part line and not labour
        // ('I'), so the deletion goes through.
        QTest::newRow("sale part line of that code") << "INSERT INTO SATISAYR (SATIS_NO, SIRANO, STOK_KODU, SAT_TIP) VALUES (990002, 1, 'TSTAB1', 'P')" << false;
    }
    void deleteCheck()
    {
        QFETCH(QString, reference);
        QFETCH(bool, refused);
        // Clears the referring rows by their document numbers, so that each data row starts
        // without references and can insert under the same numbers.
        upload().execScript(QStringLiteral("DELETE FROM ISCILIK WHERE ISEMRI_NO = 'TSTL'; DELETE FROM ALISAYR WHERE ALIS_NO = 990001; "
                                           "DELETE FROM SATISAYR WHERE SATIS_NO IN (990001, 990002);"));
        if (!reference.isEmpty()) upload().exec(reference);
        ScriptedUiScope ui;
        ui->answer(Answer::Yes);
        withList(ui.ui(), [&](TFormFRTBr *f, int &) {
            // Setting the model fills the list without a typed search. It also leaves TL1 as the
            // only model shown, so locate() cannot land on TSTAB1 of TL2.
            f->setLabourModel(QStringLiteral("TL1"));
            QVERIFY(f->TableBr->locate(QStringLiteral("FRT_KODU"), QStringLiteral("TSTAB1")));
            f->btnDelete->click();
        });
        // Compared in both directions: the message must appear when the deletion is refused and
        // must not appear when it is carried out.
        QCOMPARE(ui->shown(QStringLiteral("İşçilik kodu İşemri yada Faturaya İşlenmiş!. Silinemez.")), refused);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM FRT WHERE FRT_KODU = 'TSTAB1' AND MODEL_KODU = 'TL1'")), refused ? 1 : 0);
        // The parts share the fate of their operation: with a refusal the one part stays, with a
        // deletion it goes too.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TARIZPAR WHERE IZP_KODU = 'TSTAB1' AND IZP_ARAC_TIPI = 'TL1'")),
                 refused ? 1 : 0);
        // The same code under the other model is never touched.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM FRT WHERE FRT_KODU = 'TSTAB1' AND MODEL_KODU = 'TL2'")), 1);
    }

    // The list's buttons by frtfct; a reading user's typing on the card is refused.
    void rights_data()
    {
        QTest::addColumn<QString>("frtfct");
        QTest::newRow("H") << "H";
        QTest::newRow("O") << "O";
        QTest::newRow("N") << "N";
        QTest::newRow("Y") << "Y";
    }
    void rights()
    {
        QFETCH(QString, frtfct);
        CurrentUser.frtfct = frtfct;
        const bool full = frtfct == QLatin1String("Y");
        // Y may do everything, O may only open the card and export, and H and N get none of these
        // buttons.
        const bool read = full || frtfct == QLatin1String("O");
        ScriptedUiScope ui;
        withList(ui.ui(), [&](TFormFRTBr *f, int &) {
            QCOMPARE(f->btnNew->isEnabled(), full);
            QCOMPARE(f->btnCopy->isEnabled(), full);
            QCOMPARE(f->btnDelete->isEnabled(), full);
            QCOMPARE(f->btnEdit->isEnabled(), read);
            QCOMPARE(f->btnExport->isEnabled(), read);
            // Leaves the lambda only; the check of the stored row below still runs for H and N.
            if (!read) return;
            f->setLabourModel(QStringLiteral("TL1"));
            QVERIFY(f->TableBr->locate(QStringLiteral("FRT_KODU"), QStringLiteral("TSTAB1")));
            onCard(ui.ui(), [&](TFormFRTSakla *c) {
                QTest::keyClicks(c->edAd, QStringLiteral("x"));
                // A radio button changes the row without any typing, so it has to be refused to a
                // reading user as well.
                c->findChild<QRadioButton *>(QStringLiteral("rbTurK"))->click();
                [&] {
                    QCOMPARE(ui->shown(QStringLiteral("Yetkiniz yok")), !full);
                    QCOMPARE(c->QFrt->isEditing(), full);
                }();
                if (!full) c->btnSakla->click();   // nothing to save
                c->btnVazgec->click();
                return c->result();
            });
            f->btnEdit->click();
        });
        // Name and kind joined: 'TSTFREN AYAR' and 'M'. All four users must end with the same
        // value, since the full user's change is dropped by "&Vazgeç".
        QCOMPARE(value(QStringLiteral("SELECT FRT_ADI || KBMY FROM FRT WHERE FRT_KODU = 'TSTAB1' AND MODEL_KODU = 'TL1'")).toString(),
                 QStringLiteral("TSTFREN AYARM"));
    }

    // "&Vazgeç" drops the parts-list changes; "Yol Yardım" holds for every model; the parts
    // button needs a code and a model; a cancelled pick returns empty.
    void cancelAndKinds()
    {
        Neighbours().pickStockItem = [](int) {
            TypeStok s;
            s.StokNo = 5;
            s.StokKod = QStringLiteral("TSTP-99");
            return s;
        };
        ScriptedUiScope ui;
        TDonPara r;
        onCard(ui.ui(), [&](TFormFRTSakla *c) {
            // The card opens with the one stored part, the button makes it two, and the Delete key
            // brings it back to one.
            c->btnParcaEkle->click();
            c->QParca->first();
            c->gridParca->treeView()->setFocus();
            // Queued before the key press, because the question is asked while the key is being
            // handled.
            ui->answer(Answer::Ok);
            QTest::keyClick(c->gridParca->treeView(), Qt::Key_Delete);
            [&] { QCOMPARE(c->QParca->recordCount(), 1); }();
            c->btnVazgec->click();
            return c->result();
        });
        // Called with 0 and a code and model for an existing operation, and with 1 and empty
        // strings for a new one.
        ShowLabourOperationCard(QStringLiteral("TSTAB1"), QStringLiteral("TL1"), 0, r);
        QVERIFY(r.KodStr.isEmpty());
        // Exactly the part from the fixture: neither the added TSTP-99 nor the deletion reached
        // the table.
        QCOMPARE(value(QStringLiteral("SELECT string_agg(IZP_MALZEME, ',') FROM TARIZPAR WHERE IZP_KODU = 'TSTAB1'")).toString(),
                 QStringLiteral("TSTP-1"));

        onCard(ui.ui(), [&](TFormFRTSakla *c) {
            c->btnParcaEkle->click();
            [&] { QVERIFY(ui->shown(QStringLiteral("Arıza Kod ve Model Kod Doldurulmadan Parça Seçemezsiniz!"))); }();
            type(c->edKod, QStringLiteral("TSTROAD"));
            chooseModel(c, QStringLiteral("TL1"));
            c->findChild<QRadioButton *>(QStringLiteral("rbTurY"))->click();
            // TL1 was chosen just before; the kind replaces it with ZZ.
            [&] { QCOMPARE(c->QFrt->value(QStringLiteral("MODEL_KODU")).toString(), QStringLiteral("ZZ")); }();
            c->btnSakla->click();   // no VAT yet
            [&] { QVERIFY(ui->shown(QStringLiteral("Frt Kodu ve Kdv Yazılmadan Kayıt Saklanamaz."))); }();
            return c->result();
        });
        ShowLabourOperationCard(QString(), QString(), 1, r);
        QVERIFY(r.KodStr.isEmpty());
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM FRT WHERE FRT_KODU = 'TSTROAD'")), 0);

        // A pick made, then a cancelled one: empty, not the earlier pick.
        const TDonPara first = withList(ui.ui(), [&](TFormFRTBr *f, int &rc) {
            // The code matches a single row, so btnSelect needs no locate() first.
            enter(f->edKod, QStringLiteral("TSTHZ"));
            f->btnSelect->click();
            rc = f->result();
        });
        QCOMPARE(first.KodStr, QStringLiteral("TSTHZ"));
        const TDonPara second = withList(ui.ui(), [&](TFormFRTBr *, int &rc) { rc = QDialog::Rejected; });
        QVERIFY(second.KodStr.isEmpty());
    }

    // A name typed and not saved: Escape and the close box ask before it is dropped, "Hayır"
    // keeps the card open with it, "Evet" drops it; "&Vazgeç" drops it without a question.
    void leavingWithATypedChangeAsks_data()
    {
        QTest::addColumn<QString>("way");      // Escape, close box, Vazgeç
        // One letter for each attempt to leave: "NY" tries twice, staying after the first and
        // leaving after the second. An empty text still makes one attempt, without an answer
        // ready.
        QTest::addColumn<QString>("answers");  // N / Y for the questions asked, in order
        QTest::addColumn<int>("questions");
        QTest::newRow("Escape, No then Yes") << "Escape" << "NY" << 2;
        QTest::newRow("close box, No then Yes") << "close box" << "NY" << 2;
        QTest::newRow("Vazgeç") << "Vazgeç" << "" << 0;
    }
    void leavingWithATypedChangeAsks()
    {
        QFETCH(QString, way);
        QFETCH(QString, answers);
        QFETCH(int, questions);
        ScriptedUiScope ui;
        TDonPara r;
        QString keptShown;
        // Starts as true and is only narrowed, so one refusal that closed the card is enough to
        // fail the check.
        bool keptOpen = true;
        onCard(ui.ui(), [&](TFormFRTSakla *c) {
            Robot robot(c);
            robot.typeInto(QStringLiteral("edAd"), QStringLiteral("TSTŞİŞ ÇAĞ"));   // still inside: nothing left the box
            const auto leave = [&] {
                if (way == QLatin1String("Escape")) robot.key(Qt::Key_Escape);
                else if (way == QLatin1String("close box")) robot.closeBox();
                else robot.click(QStringLiteral("btnVazgec"));
            };
            for (const QChar a : answers) {
                // The answer must be in place before leave(), which asks its question before it
                // returns.
                ui->answer(a == u'Y' ? Answer::Yes : Answer::No);
                leave();
                if (a == u'N') {
                    keptOpen = keptOpen && c->isVisible();
                    keptShown = robot.shown(QStringLiteral("edAd"));
                }
            }
            if (answers.isEmpty()) leave();
            return c->result();
        });
        ShowLabourOperationCard(QStringLiteral("TSTAB1"), QStringLiteral("TL1"), 0, r);
        // Catches both a missing question and a surplus one, such as a second question for the
        // same attempt.
        QCOMPARE(ui->questions.size(), questions);
        if (questions > 0) {
            QCOMPARE(ui->questions.first(), QStringLiteral("Çalıştığınız Kaydı Saklamadınız. İptal Edilsin mi?"));
            QVERIFY(keptOpen);
            QCOMPARE(keptShown, QStringLiteral("TSTŞİŞ ÇAĞ"));
        }
        QVERIFY(r.KodStr.isEmpty());
        QCOMPARE(Robot::stored(QStringLiteral("SELECT FRT_ADI FROM FRT WHERE FRT_KODU = 'TSTAB1' AND MODEL_KODU = 'TL1'")).toString(),
                 QStringLiteral("TSTFREN AYAR"));
    }

    // A duplicate code and model is refused with the server's reason; the card keeps its row.
    void duplicateRefused()
    {
        ScriptedUiScope ui;
        TDonPara r;
        bool stillEditing = false;
        onCard(ui.ui(), [&](TFormFRTSakla *c) {
            type(c->edKod, QStringLiteral("TSTAB1"));
            type(c->edAd, QStringLiteral("TSTİKİNCİ"));
            // Without the VAT rate the card itself refuses to save, and the duplicate would never
            // reach the server.
            type(c->edKdv, QStringLiteral("20"));
            chooseModel(c, QStringLiteral("TL1"));
            c->findChild<QRadioButton *>(QStringLiteral("rbTurM"))->click();
            c->btnSakla->click();
            // Taken inside the handler, while the card is still open: the refused save must leave
            // it visible with its row pending.
            stillEditing = c->isVisible() && c->QFrt->updatesPending();
            // The save did not close the card, so the handler ends it by rejecting.
            return int(QDialog::Rejected);
        });
        ShowLabourOperationCard(QString(), QString(), 1, r);
        QVERIFY(stillEditing);
        QVERIFY(ui->shownContaining(QStringLiteral("Hata")));
        QCOMPARE(value(QStringLiteral("SELECT FRT_ADI FROM FRT WHERE FRT_KODU = 'TSTAB1' AND MODEL_KODU = 'TL1'")).toString(),
                 QStringLiteral("TSTFREN AYAR"));
    }
};

// The class is declared in a .cpp file, so the moc file has to be included after it; without it
// the Q_OBJECT members have no definition at link time.
VELMORA_TEST_MAIN(TstLabourOperations)
#include "tst_labour_operations.moc"
