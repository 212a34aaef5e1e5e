// The accounts list, pickers and card offscreen: the five searches, the group filter, pick
// and cancel, a card created, found, edited and reopened, the area-code rewrite, the refused
// deletes and the card right.
#include "core/db/dataset.h"
#include "core/grid/grid_view.h"
#include "core/ui/data_editors.h"
#include "parts/accounts.h"
#include "parts/parts_services.h"
#include "tests/parts/parts_fixture.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_main.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;
// QTest::addColumn and QFETCH carry values in a QVariant, so the enum has to be known as a
// metatype before searches_data() can use it as a column.
Q_DECLARE_METATYPE(TFormCariBr::SearchBox)

namespace {
// Reads the codes straight from the dataset's rows and sorts them, so the expected lists do not
// depend on the order the query returns. Sorting is by character code: digits come before letters,
// which is why "X%_1" stands last in the expected lists. A closed dataset gives an empty list, the
// same as an open one without rows.
QStringList codes(Dataset *ds)
{
    QStringList out;
    if (!ds->isActive()) return out;
    const int idx = ds->field(u"CARI_KOD"_s).index();
    for (int r = 0; r < ds->recordCount(); ++r) out << ds->rowValue(r, idx).toString();
    out.sort();
    return out;
}

// Types as a user would: the window is made active first because a widget only gets the real
// keyboard focus in an active window. setText replaces whatever the box held, so a second call
// starts from a clean text.
void typeAndEnter(QLineEdit *ed, const QString &text)
{
    ed->window()->activateWindow();
    QTest::qWaitForWindowActive(ed->window(), 1000);
    ed->setFocus();
    ed->setText(text);
    QTest::keyClick(ed, Qt::Key_Return);
}

// Gives the button the focus before the click. The pick depends on it: pickers() sends Alt+S while
// the focus is elsewhere and expects the dialog not to accept, then accepts through this helper.
void clickWithFocus(QPushButton *b)
{
    b->window()->activateWindow();
    QTest::qWaitForWindowActive(b->window(), 1000);
    b->setFocus();
    QTest::mouseClick(b, Qt::LeftButton);
}

// Puts back the same five accounts, one in each of the groups S, B, F, T and K; emptyBox() and
// pickers() count on exactly five. The movement and work order tables are emptied too, or a row
// inserted by deleteRefused() would block the deletion in a later case. One vehicle belongs to
// 120.01.010 and the other has no account, which gives the plate search its two known-plate cases.
void loadAccounts(PgConnection &db)
{
    db.execScript(QStringLiteral(
        "DELETE FROM CARIHRK; DELETE FROM ISEMRI; DELETE FROM ARAC; DELETE FROM CARI;"
        "DELETE FROM SEHIR WHERE SEHIR IN ('TESTKENT', 'ALANSIZ');"
        "INSERT INTO SEHIR (SEHIR, ALANKODU) VALUES ('TESTKENT', '0212'), ('ALANSIZ', NULL);"
        "INSERT INTO CARI (CARI_KOD, FIRMA_ADI, YETKILI_ADI, YETKILI_SOYAD, TEL1, FAKS, CARI_GRP_KOD, CINSIYET) VALUES"
        " ('120.01.001', 'NORVA MERKEZ SERVİS', 'Ali', 'Yılmaz', '(216)555 0101-', '(216)555 0102', 'S', 'F'),"
        " ('120.01.002', 'ÇAĞDAŞ OTOMOTİV', 'Ayşe', 'Demir', '(232)444 1000-', NULL, 'B', 'F'),"
        " ('120.01.010', 'ANADOLU FİLO KİRALAMA', 'Alper', 'Kaya', '(312)333 2000-', NULL, 'F', 'F'),"
        " ('320.01.001', 'ŞAHİN PARÇA TEDARİK', 'Mehmet', 'Şahin', '(224)222 3000-', NULL, 'T', 'F'),"
        " ('X%_1', 'YÜZDE %50 TİCARET', 'Zeki', 'Ak', '(212)111 1111-', NULL, 'K', 'E');"
        "INSERT INTO ARAC (SASE_NO, PLAKA, CARI_KOD) VALUES ('SASE1', '34ABC01', '120.01.010'), ('SASE2', '06XYZ99', NULL);"));
}
}   // namespace

// One connection serves both sides: it is registered as the main connection for the code under
// test, and the tests use it directly to prepare rows and to check what was stored. Dialogs are
// driven by handlers and answers queued on a ScriptedUiScope before the call that opens them, so
// the order of queueing has to follow the order in which the windows appear.
class TstAccounts : public QObject {
    Q_OBJECT
    PgConnection db;

    // For queries that return at least one row, such as count(*); it reads the first cell of the
    // first row.
    int count(const QString &sql) { return db.exec(sql).value(0, 0).toInt(); }

private Q_SLOTS:
    void initTestCase()
    {
        db.open(PartsDbSettings());
        SetMainConnection(&db);
    }
    // The registered pointer leads to a member of this object, so it is taken back before the
    // object goes away.
    void cleanupTestCase() { SetMainConnection(nullptr); }
    // QtTest calls this before every test function and every data row. That is what lets
    // searches() insert an account, and cardChecks() take away the card right, without changing
    // the next case.
    void init()
    {
        CurrentUser = PartsUser();
        CurrentUser.cari = u"Y"_s;
        loadAccounts(db);
    }

    // Each row names the box, the group to choose, the typed text and the codes that must remain.
    void searches_data()
    {
        QTest::addColumn<TFormCariBr::SearchBox>("box");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        using B = TFormCariBr::SearchBox;
        // An empty group means that searches() does not touch the group filter.
        const QString all;
        QTest::newRow("code prefix") << B::Code << all << u"120.01.00"_s << QStringList{u"120.01.001"_s, u"120.01.002"_s};
        QTest::newRow("code: wildcards are letters") << B::Code << all << u"X%_"_s << QStringList{u"X%_1"_s};
        QTest::newRow("code: no match in the middle") << B::Code << all << u"01.001"_s << QStringList{};
        QTest::newRow("customer contains") << B::Customer << all << u"OTOMOTİV"_s << QStringList{u"120.01.002"_s};
        QTest::newRow("customer: a percent sign is a letter") << B::Customer << all << u"%50"_s << QStringList{u"X%_1"_s};
        // "Al" finds Ali and Alper but not Ayşe; the next row types "li", which occurs only inside
        // Ali, and must find nothing.
        QTest::newRow("contact name from the start") << B::ContactName << all << u"Al"_s
                                                     << QStringList{u"120.01.001"_s, u"120.01.010"_s};
        QTest::newRow("contact name not in the middle") << B::ContactName << all << u"li"_s << QStringList{};
        QTest::newRow("contact surname") << B::ContactSurname << all << u"Şah"_s << QStringList{u"320.01.001"_s};
        QTest::newRow("plate known") << B::Plate << all << u"34ABC01"_s << QStringList{u"120.01.010"_s};
        // The plate's owner, 120.01.010, is in group F, so the filter S leaves no row.
        QTest::newRow("plate known, other group") << B::Plate << u"S"_s << u"34ABC01"_s << QStringList{};
        // The vehicle exists but its CARI_KOD is null. The search then lists the chosen group,
        // here the one account of group S, instead of an empty grid.
        QTest::newRow("plate without owner: the group")
            << B::Plate << u"S"_s << u"06XYZ99"_s << QStringList{u"120.01.001"_s};
        QTest::newRow("plate unknown: every account")
            << B::Plate << all << u"99ZZ999"_s
            << QStringList{u"120.01.001"_s, u"120.01.002"_s, u"120.01.010"_s, u"320.01.001"_s, u"X%_1"_s};
        QTest::newRow("group filter with a code") << B::Code << u"T"_s << u"3"_s << QStringList{u"320.01.001"_s};
    }
    // Checks that the list starts unread, runs one search through the chosen box, then presses
    // Enter again in the same box.
    void searches()
    {
        QFETCH(TFormCariBr::SearchBox, box);
        QFETCH(QString, group);
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        ScriptedUiScope ui;
        TFormCariBr f;
        f.show();
        QVERIFY(!f.QCari->isActive());
        if (!group.isEmpty()) f.chooseGroup(group);
        QLineEdit *ed = box == TFormCariBr::SearchBox::Code ? f.edKod
                        : box == TFormCariBr::SearchBox::Customer ? f.edMusteri
                        : box == TFormCariBr::SearchBox::ContactName ? f.edYetkiliAdi
                        : box == TFormCariBr::SearchBox::ContactSurname ? f.edYetkiliSoyad : f.edPlaka;
        typeAndEnter(ed, text);
        QCOMPARE(codes(f.QCari), expected);
        QCOMPARE(ui->messages.size(), 0);
        // A second Enter only moves to the grid.
        db.exec(u"INSERT INTO CARI (CARI_KOD, FIRMA_ADI) VALUES ('120.01.003', 'YENİ OTOMOTİV')"_s);
        // The account just inserted would match "120.01.00" and "OTOMOTİV", so in those cases an
        // unchanged list shows that the second Enter did not query again.
        QTest::keyClick(ed, Qt::Key_Return);
        QCOMPARE(codes(f.QCari), expected);
        QCOMPARE(f.focusWidget(), static_cast<QWidget *>(f.dbgCari->treeView()));   // the rows take the keys
    }

    // An empty box asks first: Yes lists everything, No keeps the list as it was.
    void emptyBox_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("rows");
        QTest::newRow("yes") << int(Answer::Yes) << 5;
        QTest::newRow("no") << int(Answer::No) << -1;
        QTest::newRow("cancel") << int(Answer::Cancel) << -1;
    }
    void emptyBox()
    {
        QFETCH(int, answer);
        QFETCH(int, rows);
        ScriptedUiScope ui;
        ui->answer(Answer(answer));
        TFormCariBr f;
        f.show();
        typeAndEnter(f.edMusteri, QString());
        QVERIFY(ui->shown(u"Tüm Kayıtları Görmek İstediğinizden Emin misiniz?"_s));
        // -1 stands for a list that was never opened, which keeps it apart from an opened list
        // with 0 rows.
        QCOMPARE(f.QCari->isActive() ? f.QCari->recordCount() : -1, rows);
    }

    // The three pickers: a group limit, every account without the filter, an empty start;
    // a pick returns the row, a cancel nothing.
    void pickers()
    {
        ScriptedUiScope ui;
        // The handler returns an int, so QVERIFY, which leaves with a plain return, cannot be used
        // in it. A failed check returns Rejected instead, and the comparison after the picker call
        // then reports the failure.
        ui->onDialog(u"FormCariBr"_s, [](QDialog *d) {
            auto *f = static_cast<TFormCariBr *>(d);
            if (codes(f->QCari) != QStringList{u"120.01.001"_s} || f->btnSec->isHidden()) return int(QDialog::Rejected);
            QTest::keyClick(f->edKod, Qt::Key_S, Qt::AltModifier);   // no focus on the button
            if (d->result() == QDialog::Accepted) return int(QDialog::Rejected);
            clickWithFocus(f->btnSec);
            return d->result();
        });
        const TypeCari picked = PickAccountRecord(1, u"S"_s);
        QCOMPARE(picked.CariKod, u"120.01.001"_s);
        QCOMPARE(picked.CariAd, u"NORVA MERKEZ SERVİS"_s);
        QCOMPARE(picked.CariTel, u"(216)555 0101-"_s);
        QCOMPARE(picked.CariFax, u"(216)555 0102"_s);

        ui->onDialog(u"FormCariBr"_s, [](QDialog *d) {
            QTest::mouseClick(static_cast<TFormCariBr *>(d)->btnKapat, Qt::LeftButton);
            return d->result();
        });
        QVERIFY(PickAccountRecord(1, u"S"_s).CariKod.isEmpty());

        // Here the group filter is hidden and all five accounts are listed; locate() sets the
        // current row, which is the one the button hands back.
        ui->onDialog(u"FormCariBr"_s, [](QDialog *d) {
            auto *f = static_cast<TFormCariBr *>(d);
            if (!f->rgGrup->isHidden() || f->QCari->recordCount() != 5) return int(QDialog::Rejected);
            if (!f->QCari->locate(u"CARI_KOD"_s, u"320.01.001"_s)) return int(QDialog::Rejected);
            clickWithFocus(f->btnSec);
            return d->result();
        });
        QCOMPARE(PickAnyAccount(1), u"320.01.001"_s);

        // This picker opens with the filter visible and nothing read, so a search has to come
        // before the pick: "Dem" leaves only Demir, 120.01.002.
        ui->onDialog(u"FormCariBr"_s, [](QDialog *d) {
            auto *f = static_cast<TFormCariBr *>(d);
            if (f->QCari->isActive() || f->rgGrup->isHidden()) return int(QDialog::Rejected);
            typeAndEnter(f->edYetkiliSoyad, u"Dem"_s);
            clickWithFocus(f->btnSec);
            return d->result();
        });
        QCOMPARE(PickAccount(1), u"120.01.002"_s);
        QVERIFY(ui->drained());
    }

    // A new card saved, found in the list through its code, edited and reopened.
    void cardLifecycle()
    {
        ScriptedUiScope ui;
        // The card opens from inside the list, so each card handler is queued within the list's
        // handler, just before the click that opens the card.
        ui->onDialog(u"FormCariBr"_s, [&](QDialog *d) {
            auto *f = static_cast<TFormCariBr *>(d);
            ui->onDialog(u"FormCariSakla"_s, [](QDialog *c) {
                auto *card = static_cast<TFormCariSakla *>(c);
                if (card->QCariKart->value(u"CARI_GRP_KOD"_s).toString() != u"K"_s) return int(QDialog::Rejected);
                card->QCariKart->setValue(u"CARI_KOD"_s, u"120.01.050"_s);
                card->QCariKart->setValue(u"FIRMA_ADI"_s, u"ÖZGÜR TAŞIMACILIK"_s);
                card->QCariKart->setValue(u"CINSIYET"_s, u"F"_s);
                QTest::mouseClick(card->btnSakla, Qt::LeftButton);   // no TEL1: refused, stays open
                if (c->result() == QDialog::Accepted || !card->QCariKart->isEditing()) return int(QDialog::Rejected);
                card->QCariKart->setValue(u"TEL1"_s, u"(212)777 8899-"_s);
                QTest::mouseClick(card->btnSakla, Qt::LeftButton);
                return c->result();
            });
            QTest::mouseClick(f->btnYeni, Qt::LeftButton);
            // Closing the saved card puts its code in the list's code box, so Enter alone finds
            // the new account.
            if (f->edKod->text() != u"120.01.050"_s) return int(QDialog::Rejected);
            QTest::keyClick(f->edKod, Qt::Key_Return);
            ui->onDialog(u"FormCariSakla"_s, [](QDialog *c) {
                auto *card = static_cast<TFormCariSakla *>(c);
                auto *code = static_cast<DBEdit *>(card->editor(u"CARI_KOD"_s));
                // On an existing account the code can no longer be changed; only the other fields
                // are edited.
                if (code->link().isWritable()) return int(QDialog::Rejected);
                card->QCariKart->setValue(u"SEMT"_s, u"Kadıköy"_s);
                QTest::mouseClick(card->btnSakla, Qt::LeftButton);
                return c->result();
            });
            clickWithFocus(f->btnDegistir);
            f->QCari->first();
            clickWithFocus(f->btnSec);
            return d->result();
        });
        QCOMPARE(PickAccount(1), u"120.01.050"_s);
        // In PostgreSQL a null operand makes the whole || result null, so this one comparison also
        // fails when any of the four columns was not stored.
        QCOMPARE(db.exec(u"SELECT FIRMA_ADI || '/' || TEL1 || '/' || SEMT || '/' || CARI_GRP_KOD FROM CARI"
                         " WHERE CARI_KOD = '120.01.050'"_s).value(0, 0).toString(),
                 u"ÖZGÜR TAŞIMACILIK/(212)777 8899-/Kadıköy/K"_s);
        QVERIFY(ui->drained());
    }

    void cardChecks()
    {
        ScriptedUiScope ui;
        // "Son Cari Kodu Getir": the largest existing code under the typed text.
        {
            TFormCariSakla card(QString(), true);
            QVERIFY(card.btnSonKod->isEnabled());
            card.QCariKart->setValue(u"CARI_KOD"_s, u"120.01"_s);
            card.btnSonKodClick();
            // Below 120.01 the fixture has 001, 002 and 010, so the answer is the full code
            // 120.01.010, not the next free one.
            QCOMPARE(card.QCariKart->value(u"CARI_KOD"_s).toString(), u"120.01.010"_s);
            card.QCariKart->setValue(u"CARI_KOD"_s, u"999"_s);
            card.btnSonKodClick();
            QVERIFY(ui->shown(u"Verilen Ana Hesap Ait Alt Hesap Bulunamadı!"_s));
            card.QCariKart->setValue(u"CARI_KOD"_s, QString());
            card.btnSaklaClick();
            QVERIFY(ui->shown(u"Cari Kodu Bilgisini Vermeden Kayıt Saklanamaz."_s));
        }
        // A code that does not exist, not as a new account: a new row, the code box read only.
        {
            TFormCariSakla card(u"YOK"_s, false);
            QCOMPARE(card.QCariKart->state(), Dataset::Insert);
            QVERIFY(!static_cast<DBEdit *>(card.editor(u"CARI_KOD"_s))->link().isWritable());
        }
        // Without the right nothing opens.
        ui->clear();
        // The messages are compared as a whole list, which is why the earlier ones are cleared
        // first.
        CurrentUser.cari = u"O"_s;
        QVERIFY(EditAccountCard(u"120.01.001"_s, false).isEmpty());
        QCOMPARE(ui->texts(), QStringList{u"Cari Kart Açmaya Yetkiniz Yok!"_s});
        TFormCariBr f;
        f.show();
        for (QPushButton *b : {f.btnYeni, f.btnDegistir, f.btnSil}) QVERIFY(!b->isEnabled());
    }

    void areaCode_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("area");
        QTest::addColumn<QString>("expected");
        // "0212" loses its zero and replaces the 216 between the brackets; the number and the
        // extension "-12" stay as they were.
        QTest::newRow("leading zero dropped") << u"(216)555 0101-12"_s << u"0212"_s << u"(212)555 0101-12"_s;
        QTest::newRow("three digits") << u"(216)555 0101"_s << u"312"_s << u"(312)555 0101"_s;
        // A code shorter than three characters is filled with a blank on the right, so the
        // brackets always hold three places: "42" gives "(42 )".
        QTest::newRow("short code padded") << u"(216)555 0101"_s << u"42"_s << u"(42 )555 0101"_s;
        QTest::newRow("no area code keeps it") << u"(216)555 0101"_s << QString() << u"(216)555 0101"_s;
        QTest::newRow("empty number gets the prefix") << QString() << u"0232"_s << u"(232)"_s;
    }
    void areaCode()
    {
        QFETCH(QString, number);
        QFETCH(QString, area);
        QFETCH(QString, expected);
        QCOMPARE(RewriteAreaCode(number, area), expected);
    }

    // Choosing a city on the card rewrites the three numbers; a city without a code leaves them.
    void cityOnTheCard()
    {
        ScriptedUiScope ui;
        TFormCariSakla card(u"120.01.001"_s, false);
        // The city without a code goes first, while the numbers still carry 216; after TESTKENT a
        // wrongly kept 212 could not be told from an untouched number. cityLeft() is called
        // directly because setting the field does not move the focus. The card is not saved, so
        // the stored account keeps its numbers.
        card.QCariKart->setValue(u"ILI"_s, u"ALANSIZ"_s);
        card.cityLeft();
        QCOMPARE(card.QCariKart->value(u"TEL1"_s).toString(), u"(216)555 0101-"_s);
        card.QCariKart->setValue(u"ILI"_s, u"TESTKENT"_s);
        card.cityLeft();
        QCOMPARE(card.QCariKart->value(u"TEL1"_s).toString(), u"(212)555 0101-"_s);
        QCOMPARE(card.QCariKart->value(u"FAKS"_s).toString(), u"(212)555 0102"_s);
        if (ScreenshotsWanted()) SaveScreenshot(&card, u"parts_account_card.png"_s);
    }

    // The first two rows tie the account to a movement and, through SERVIS_KOD, to a work order.
    // The third puts the movement on 120.01.002, which must not hold back the deletion of
    // 120.01.001.
    void deleteRefused_data()
    {
        QTest::addColumn<QString>("use");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("account movement")
            << u"INSERT INTO CARIHRK (CARI_NO, CARI_KOD, CRHRK_TUR, REF_NO) VALUES (1, '120.01.001', 'S', 5)"_s << false;
        QTest::newRow("work order of the service")
            << u"INSERT INTO ISEMRI (SERVIS_KOD, IS_EMRI_NO) VALUES ('120.01.001', 'IE1')"_s << false;
        QTest::newRow("another account's movement")
            << u"INSERT INTO CARIHRK (CARI_NO, CARI_KOD, CRHRK_TUR, REF_NO) VALUES (1, '120.01.002', 'S', 5)"_s << true;
    }
    void deleteRefused()
    {
        QFETCH(QString, use);
        QFETCH(bool, deleted);
        db.exec(use);
        ScriptedUiScope ui;
        ui->answer(Answer::Yes);
        // A refused deletion shows one more box after the question. Its answer is queued only in
        // that case, so that no answer is left over when the account is deleted.
        if (!deleted) ui->answer(Answer::Cancel);
        TFormCariBr f;
        f.show();
        // The full code leaves a single row, so the delete button acts on 120.01.001.
        typeAndEnter(f.edKod, u"120.01.001"_s);
        QTest::mouseClick(f.btnSil, Qt::LeftButton);
        QCOMPARE(ui->shown(u"Bu Cari ile ilgili işlem var.Silinemez!"_s), !deleted);
        QCOMPARE(count(u"SELECT count(*) FROM CARI WHERE CARI_KOD = '120.01.001'"_s), deleted ? 0 : 1);
        QVERIFY(ui->drained());
    }

    void screenshot()
    {
        // Checks nothing by itself; it only fills the list and saves its picture, so it is skipped
        // unless pictures are wanted.
        if (!ScreenshotsWanted()) QSKIP("screenshots not asked for");
        TFormCariBr f;
        f.setMode(1);
        f.show();
        f.readAll();
        SaveScreenshot(&f, u"parts_accounts.png"_s);
    }
};

// The test class is declared in this .cpp with Q_OBJECT, so the moc output has to be included
// here, after the class.
VELMORA_TEST_MAIN(TstAccounts)
#include "tst_accounts.moc"
