// Maintenance packages: the editor's totals and lines, one-transaction saves that keep the
// editor on failure, copies, the delete guard, the rights, the server's price update, the list
// filters and picker, and the bulk part replacement.
#include "core/db/dataset.h"
#include "core/grid/grid_view.h"
#include "core/services/neighbours.h"
#include "tests/support/screenshot.h"
#include "tests/support/test_main.h"
#include "tests/workshop/workshop_fixture.h"
#include "workshop/packages.h"
#include "workshop/workshop_services.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using namespace WorkshopFixture;

namespace {

// Stock cards TSTP-100..300 (prices by organisation), labour operations TST-L1 (general and
// for labour group G1) and test packages 9001..9003 holding TSTP-100.
void loadPackageData()
{
    // Child tables are cleared before IPAKET and the campaign tables, and rows go by number or by
    // test prefix, so packages that walk() makes under other numbers are removed too. The stored
    // values are stale on purpose: unit prices and labour amounts of 1, totals of 0 and the name
    // 'ESKİ AD', so a price update or a replacement shows up as a change. 9003 already holds
    // TSTP-300 beside TSTP-100, which gives replacePart() its collision, and 9004 has no ORG_TIP,
    // which priceUpdate() relies on.
    upload().execScript(QStringLiteral(R"SQL(
DELETE FROM IPARCAYR WHERE IPNO >= 9000 OR STOK_KOD_NO LIKE 'TSTP-%';
DELETE FROM IPAKFRT WHERE IPNO >= 9000 OR FRT_KODU LIKE 'TST-%';
DELETE FROM IPAKET WHERE IPNO >= 9000 OR ADI LIKE 'TEST %';
DELETE FROM MKAMPIEBAKIM WHERE PAKET_NO >= 9000;
DELETE FROM KAMPDOC WHERE DOC_NO >= 9000;
DELETE FROM MKAMPIE WHERE SNO >= 9000;
DELETE FROM STOK WHERE STOK_KOD_NO LIKE 'TSTP-%';
DELETE FROM FRT WHERE FRT_KODU LIKE 'TST-%';
INSERT INTO STOK (STOK_NO, STOK_KOD_NO, STOK_ADI_TR, BIRIMI, SAT_FYT_TL, SAT_FYT_TL1, SAT_FYT_TL2) VALUES
    (990001, 'TSTP-100', 'TEST YAĞ FİLTRESİ', 'ADET', 100, 100, 150),
    (990002, 'TSTP-200', 'TEST HAVA FİLTRESİ', 'ADET', 40, 40, 60),
    (990003, 'TSTP-300', 'TEST YENİ FİLTRE', 'ADET', 77.5, 80, 90);
INSERT INTO FRT (FRT_KODU, MODEL_KODU, FRT_ADI, FRT_ZAMAN, BIRIM_FIYAT_TL, KBMY) VALUES
    ('TST-L1', 'ZZ', 'TEST BAKIM', 1, 50, 'M'), ('TST-L1', 'G1', 'TEST BAKIM G1', 1, 70, 'M'),
    ('TST-L2', 'ZZ', 'TEST FREN', 0.5, 80, 'M');
INSERT INTO IPAKET (IPNO, MERBAY, ADI, ORG_TIP, ISC_MODEL, KDV_ORAN, PARTUT, ISCTUT, KDV_TUTAR, TUTAR) VALUES
    (9001, 'B', 'TEST PAKET 1', 1, 'G1', 20, 0, 0, 0, 0), (9002, 'B', 'TEST PAKET 2', 2, NULL, 20, 0, 0, 0, 0),
    (9003, 'T', 'TEST PAKET 3', 1, NULL, 20, 0, 0, 0, 0), (9004, 'F', 'TEST PAKET 4', NULL, NULL, 20, 0, 0, 0, 0);
INSERT INTO IPARCAYR (IPNO, MERBAY, STOK_KOD_NO, STOK_ADI_TR, MIKTAR, BRFYT) VALUES
    (9001, 'B', 'TSTP-100', 'ESKİ AD', 2, 1), (9002, 'B', 'TSTP-100', 'ESKİ AD', 1, 1),
    (9003, 'T', 'TSTP-100', 'ESKİ AD', 1, 1), (9004, 'F', 'TSTP-100', 'ESKİ AD', 1, 1),
    (9003, 'T', 'TSTP-300', 'YENİ', 1, 1);
INSERT INTO IPAKFRT (IPNO, MERBAY, FRT_KODU, FRT_ADI, FRT_ZAMAN, TUTAR) VALUES
    (9001, 'B', 'TST-L1', 'TEST BAKIM', 2, 1), (9002, 'B', 'TST-L1', 'TEST BAKIM', 1, 1);
)SQL"));
}

// Writes the global CurrentUser, so the values outlast the test that sets them. init() puts both
// rights back to "Y" before the next test or data row.
void setPackageRights(const QString &diger22, const QString &dispoz)
{
    CurrentUser.diger22 = diger22;
    CurrentUser.dispoz = dispoz;
}

// The search can return several cards and the add takes the current row, so locate() must put the
// cursor on the wanted code in between. A failed QVERIFY leaves only this helper: the test is
// marked as failed but the caller carries on.
void searchAndAddPart(TFormIPaketYaz &f, const QString &code)
{
    f.searchParts(code);
    QVERIFY(f.QStokAra->locate(QStringLiteral("STOK_KOD_NO"), code));
    f.addPartFromSearch();
}

// Same order as for parts: search, place the cursor, add. TST-L1 exists twice in the fixture, at
// 50 for 'ZZ' and at 70 for 'G1', so the code alone does not settle the price. totals() sets
// ISC_MODEL first for that reason.
void searchAndAddLabour(TFormIPaketYaz &f, const QString &code)
{
    f.searchLabour(code, QString());
    QVERIFY(f.QFrtAra->locate(QStringLiteral("FRT_KODU"), code));
    f.addLabourFromSearch();
}

} // namespace

// Qt Test runs the private slots as tests and calls init() before each test and before each row of
// a _data() table. The tests can therefore change packages 9001 to 9004 freely, because the next
// one starts from freshly loaded rows. A slot named like a test with _data added supplies its
// rows, and QFETCH reads them by column name.
class TstPackages : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { startDataModule(); }
    void cleanupTestCase() { DM1Destroy(); }
    // Resets both kinds of shared state: the database rows, and the globals for user, rights and
    // neighbour services. Clearing Neighbours() matters for replacePart(), which installs a stock
    // picker and first expects the button to be disabled without one.
    void init()
    {
        loadPackageData();
        setUser(QStringLiteral("Y"), QStringLiteral("A"));
        setPackageRights(QStringLiteral("Y"), QStringLiteral("Y"));
        Neighbours() = NeighbourServices();
    }

    // Totals by the editor's formula; a part added twice is one line of quantity 2.
    void totals_data()
    {
        // The expected figures are written out, not computed, so they check the formula
        // independently. Parts are price times quantity, labour is time times price, and VAT is
        // taken on their sum.
        QTest::addColumn<QStringList>("parts");
        QTest::addColumn<QStringList>("labour");
        QTest::addColumn<double>("kdv");
        QTest::addColumn<double>("partut");
        QTest::addColumn<double>("isctut");
        QTest::addColumn<double>("kdvTutar");
        QTest::addColumn<double>("tutar");
        // With organisation 1 the part costs 100 and the general TST-L1 costs 1 x 50. The sum is
        // 150, VAT at 20 percent is 30 and the total is 180.
        QTest::newRow("VAT 20, parts 100, labour 50") << QStringList{"TSTP-100"} << QStringList{"TST-L1"} << 20.0 << 100.0
                                                      << 50.0 << 30.0 << 180.0;
        QTest::newRow("a part added twice") << QStringList{"TSTP-100", "TSTP-100"} << QStringList{} << 20.0 << 200.0 << 0.0
                                            << 40.0 << 240.0;
        // Parts are 100 + 40 = 140. Labour is 1 x 50 for TST-L1 plus 0.5 x 80 = 40 for TST-L2, so
        // 90. VAT at 10 percent of 230 is 23 and the total is 253. The half hour unit shows that
        // FRT_ZAMAN multiplies the price.
        QTest::newRow("two parts, two operations, VAT 10")
            << QStringList{"TSTP-100", "TSTP-200"} << QStringList{"TST-L1", "TST-L2"} << 10.0 << 140.0 << 90.0 << 23.0 << 253.0;
        // With no lines the totals must come out as 0, even though the VAT rate is set.
        QTest::newRow("nothing") << QStringList{} << QStringList{} << 20.0 << 0.0 << 0.0 << 0.0 << 0.0;
    }
    void totals()
    {
        QFETCH(QStringList, parts);
        QFETCH(QStringList, labour);
        QFETCH(double, kdv);
        ScriptedUiScope ui;
        // The number -1 asks for a new package, which is why the dataset is in Insert state
        // straight away and the VAT rate is already filled with its default of 20.
        TFormIPaketYaz f(QStringLiteral("B"), -1);
        QCOMPARE(f.QPaket->state(), Dataset::Insert);
        QCOMPARE(f.QPaket->value(QStringLiteral("KDV_ORAN")).toDouble(), 20.0);
        // ORG_TIP has to be set before the first part is added, because the editor refuses parts
        // without it, as partNeedsOrganisation() shows. Organisation 1 selects the price in
        // SAT_FYT_TL1.
        f.QPaket->setValue(QStringLiteral("ORG_TIP"), 1);
        f.QPaket->setValue(QStringLiteral("KDV_ORAN"), kdv);
        f.QPaket->setValue(QStringLiteral("ISC_MODEL"), QStringLiteral("ZZ"));   // general operations only
        for (const QString &p : parts) searchAndAddPart(f, p);
        for (const QString &l : labour) searchAndAddLabour(f, l);
        // Called directly so that the "nothing" row, which adds no line, has its totals worked out
        // as well.
        f.recomputeTotals();
        // QTEST compares with the column of the current data row named in its second argument, so
        // the four expected values need no QFETCH.
        QTEST(f.QPaket->value(QStringLiteral("PARTUT")).toDouble(), "partut");
        QTEST(f.QPaket->value(QStringLiteral("ISCTUT")).toDouble(), "isctut");
        QTEST(f.QPaket->value(QStringLiteral("KDV_TUTAR")).toDouble(), "kdvTutar");
        QTEST(f.QPaket->value(QStringLiteral("TUTAR")).toDouble(), "tutar");
        // Holds only for the row with TSTP-100 given twice. The row with TSTP-100 and TSTP-200
        // also has two parts, but they differ and stay separate lines.
        if (parts.size() == 2 && parts[0] == parts[1]) {
            QCOMPARE(f.QParca->recordCount(), 1);
            QCOMPARE(f.QParca->value(QStringLiteral("MIKTAR")).toDouble(), 2.0);
        }
        f.cancelAll();
    }

    // A part needs the package's organisation; its price is that organisation's.
    void partNeedsOrganisation()
    {
        ScriptedUiScope ui;
        TFormIPaketYaz f(QStringLiteral("B"), -1);
        // ORG_TIP is still empty here, so the search and the locate work but the add is refused
        // with the message and leaves the part list empty.
        searchAndAddPart(f, QStringLiteral("TSTP-100"));
        QVERIFY(ui->shown(QStringLiteral("Lütfen organizasyon seçiniz!")));
        QCOMPARE(f.QParca->recordCount(), 0);
        // Organisation 2 is chosen because its price for TSTP-100 differs: 150 in SAT_FYT_TL2
        // against 100 in both other price columns. Reading the wrong column would therefore be
        // noticed.
        f.QPaket->setValue(QStringLiteral("ORG_TIP"), 2);
        searchAndAddPart(f, QStringLiteral("TSTP-100"));
        QCOMPARE(f.QParca->value(QStringLiteral("BRFYT")).toDouble(), 150.0);
        // An empty search asks first; No lists nothing.
        ui->answer(Answer::No);
        // The answer is scripted before the call because the question comes up inside
        // searchParts() and must find its reply waiting.
        f.searchParts(QString());
        QVERIFY(ui->shown(QStringLiteral("Tüm Stok Kayıtlarının Listelenmesi Uzun Sürebilir!, Devam Etmek İstiyor Musunuz!")));
        // Wildcards are only text.
        f.searchParts(QStringLiteral("TSTP-%"));
        // As a wildcard the percent sign would have matched the three TSTP cards. Zero rows show
        // that it was looked for as a character, and no test code contains one.
        QCOMPARE(f.QStokAra->recordCount(), 0);
        f.cancelAll();
    }

    // A package made with parts and labour, saved, reopened and copied through the entries.
    void walk()
    {
        ScriptedUiScope ui;
        double saved = -1;
        // The handler plays the user's part when the named dialog is opened, so it must be
        // registered before ShowServicePackage() is called. It captures locals by reference, which
        // holds because that call ends within this function. The value it returns serves as the
        // dialog's result.
        ui->onDialog(QStringLiteral("FormIPaketYaz"), [&](QDialog *d) {
            auto *f = qobject_cast<TFormIPaketYaz *>(d);
            // The window is shown because a hidden widget cannot take the keyboard focus that the
            // search field is given below.
            d->show();
            f->QPaket->setValue(QStringLiteral("ADI"), QStringLiteral("TEST YENİ PAKET"));
            f->QPaket->setValue(QStringLiteral("ORG_TIP"), 1);
            f->QPaket->setValue(QStringLiteral("KAMP_KOD"), QStringLiteral("TST-01"));
            f->edParcaAra->setText(QStringLiteral("TSTP-"));
            f->edParcaAra->setFocus();
            QTest::keyClick(f->edParcaAra, Qt::Key_Return);
            // QCOMPARE contains a plain return, which does not compile in a lambda that returns
            // int. The inner lambda returns nothing, so the check can sit there. A mismatch is
            // recorded, but the handler still goes on and closes the dialog.
            [&] { QCOMPARE(f->QStokAra->recordCount(), 3); }();
            // The search for "TSTP-" leaves three cards in the list, so the cursor has to be moved
            // to TSTP-200 before the add.
            f->QStokAra->locate(QStringLiteral("STOK_KOD_NO"), QStringLiteral("TSTP-200"));
            f->addPartFromSearch();
            searchAndAddLabour(*f, QStringLiteral("TST-L2"));
            if (ScreenshotsWanted()) SaveScreenshot(d, QStringLiteral("package_editor.png"));
            f->btnSakla->click();
            // Read after the click, since savedNo() stays at -1 until a save succeeds. It is
            // compared below with the number the entry function returns.
            saved = f->savedNo();
            return d->result();
        });
        const double no = ShowServicePackage(QStringLiteral("B"), -1);
        QVERIFY(no > 0);
        QCOMPARE(no, saved);
        // TSTP-200 costs 40 for organisation 1 and TST-L2 costs 0.5 x 80 = 40. With the default
        // VAT of 20 percent that stores 96.
        QCOMPARE(value(QStringLiteral("SELECT TUTAR FROM IPAKET WHERE IPNO = :N"), {{"N", no}}).toDouble(), (40 + 40) * 1.2);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM IPARCAYR WHERE IPNO = :N"), {{"N", no}}), 1);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM IPAKFRT WHERE IPNO = :N"), {{"N", no}}), 1);
        // Reopened: the lines are there; a change of quantity is stored.
        ui->onDialog(QStringLiteral("FormIPaketYaz"), [&](QDialog *d) {
            auto *f = qobject_cast<TFormIPaketYaz *>(d);
            d->show();
            [&] { QCOMPARE(f->QParca->recordCount(), 1); }();
            // A quantity change needs edit() and post() on the line before the save. The stored
            // PARTUT checked below is then 3 x 40 = 120, so the save has recalculated the totals
            // as well as the line.
            f->QParca->edit();
            f->QParca->setValue(QStringLiteral("MIKTAR"), 3.0);
            f->QParca->post();
            f->btnSakla->click();
            return d->result();
        });
        // Opening with an existing number and saving returns the same number: the package was
        // changed in place, not stored a second time.
        QCOMPARE(ShowServicePackage(QStringLiteral("B"), no), no);
        QCOMPARE(value(QStringLiteral("SELECT PARTUT FROM IPAKET WHERE IPNO = :N"), {{"N", no}}).toDouble(), 120.0);
        // Copied: a new number, the same type and lines.
        ui->onDialog(QStringLiteral("FormIPaketYaz"), [&](QDialog *d) {
            auto *f = qobject_cast<TFormIPaketYaz *>(d);
            d->show();
            f->btnSakla->click();
            return d->result();
        });
        // The letter "Y" asks for a copy of the package whose number is given. It is a command and
        // not a type, which is why MERBAY is checked to be "B", taken from the source. The
        // quantity of 3 shows that the copy starts from the changed lines, not from those first
        // saved.
        const double copy = ShowServicePackage(QStringLiteral("Y"), no);
        QVERIFY(copy > no);
        QCOMPARE(value(QStringLiteral("SELECT MERBAY FROM IPAKET WHERE IPNO = :N"), {{"N", copy}}).toString(), QStringLiteral("B"));
        QCOMPARE(value(QStringLiteral("SELECT MIKTAR FROM IPARCAYR WHERE IPNO = :N"), {{"N", copy}}).toDouble(), 3.0);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM IPAKFRT WHERE IPNO = :N"), {{"N", copy}}), 1);
        QCOMPARE(ui->unexpected(), 0);
    }

    // A failing labour write stores nothing and keeps the editor open with its lines.
    void failedSaveKeepsEverything()
    {
        // The trigger makes the database refuse the first labour row, so the failure arises inside
        // the save itself. The text is sent as one script because the function has to exist before
        // the trigger that names it.
        upload().execScript(QStringLiteral(
            "CREATE OR REPLACE FUNCTION TST_FAIL() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION 'deneme hatası'; END $$;"
            "CREATE TRIGGER TST_FAIL_FRT BEFORE INSERT ON IPAKFRT FOR EACH ROW EXECUTE FUNCTION TST_FAIL();"));
        ScriptedUiScope ui;
        {
            TFormIPaketYaz f(QStringLiteral("B"), -1);
            f.QPaket->setValue(QStringLiteral("ADI"), QStringLiteral("TEST HATALI"));
            f.QPaket->setValue(QStringLiteral("ORG_TIP"), 1);
            searchAndAddPart(f, QStringLiteral("TSTP-100"));
            searchAndAddLabour(f, QStringLiteral("TST-L1"));
            // The new package has its number before it is saved. Keeping it here lets the queries
            // after the failed save look for exactly the rows that must not exist.
            const double no = f.QPaket->value(QStringLiteral("IPNO")).toDouble();
            QVERIFY(!f.save());
            QVERIFY(ui->lastText().startsWith(QStringLiteral("Hata:")));
            // Zero packages and zero parts show that the failed labour insert took the other two
            // tables with it, so no package without its labour is left behind.
            QCOMPARE(count(QStringLiteral("SELECT count(*) FROM IPAKET WHERE IPNO = :N"), {{"N", no}}), 0);
            QCOMPARE(count(QStringLiteral("SELECT count(*) FROM IPARCAYR WHERE IPNO = :N"), {{"N", no}}), 0);
            QCOMPARE(f.QParca->recordCount(), 1);
            QCOMPARE(f.QFrt->recordCount(), 1);
            // The lines must still count as unsaved changes and savedNo() must still be -1.
            // Otherwise the editor would treat the package as stored although the database has
            // nothing.
            QVERIFY(f.hasChanges());
            QCOMPARE(f.savedNo(), -1.0);
            // Once the fault is gone the same editor saves everything.
            upload().execScript(QStringLiteral("DROP TRIGGER TST_FAIL_FRT ON IPAKFRT;"));
            // The second save has to write the lines again under the same number. It would store
            // too little if the failed attempt had already marked them as written.
            QVERIFY(f.save());
            QCOMPARE(count(QStringLiteral("SELECT count(*) FROM IPAKFRT WHERE IPNO = :N"), {{"N", no}}), 1);
        }
    }

    // "Sil" refuses a package in use and otherwise removes its three tables together.
    void deleteGuard_data()
    {
        // The first column holds a whole SQL statement that makes package 9001 appear in use, and
        // an empty string means that nothing refers to it.
        QTest::addColumn<QString>("use");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("unused") << QString() << true;
        // The three referring rows carry numbers from 9000 up or point at such a package, so
        // loadPackageData() clears each of them before the next data row.
        QTest::newRow("service campaign") << "INSERT INTO MKAMPIE (SNO, ORG_TIP, ALT_TIP, PAKET_NO) VALUES (9100, 1, 'S', 9001)" << false;
        QTest::newRow("planned campaign package")
            << "INSERT INTO MKAMPIEBAKIM (SNO, SASE_NO, BAKIM_KM, PAKET_NO) VALUES (9100, 'X', 1000, 9001)" << false;
        QTest::newRow("technical campaign") << "INSERT INTO KAMPDOC (DOC_NO, PAKETKOD) VALUES (9100, 9001)" << false;
    }
    void deleteGuard()
    {
        QFETCH(QString, use);
        QFETCH(bool, deleted);
        if (!use.isEmpty()) upload().exec(use);
        ScriptedUiScope ui;
        QCOMPARE(DeletePackage(9001, QStringLiteral("B")), deleted);
        // The fixture gives 9001 one package row, one part and one labour line, so the sum is 3
        // when the delete is refused and 0 when it went through. A 1 or 2 would mean that only
        // some of the tables were emptied.
        const int left = count(QStringLiteral("SELECT (SELECT count(*) FROM IPAKET WHERE IPNO = 9001) + "
                                              "(SELECT count(*) FROM IPARCAYR WHERE IPNO = 9001) + "
                                              "(SELECT count(*) FROM IPAKFRT WHERE IPNO = 9001)"));
        QCOMPARE(left, deleted ? 0 : 3);
        // Only the beginning of the message is compared, so text that follows it does not matter
        // here.
        if (!deleted) QVERIFY(ui->lastText().startsWith(QStringLiteral("Paket kullanılıyor, silinemez!")));
    }

    // The entry's rights: "T" needs dispoz "Y", the other letters (the copy too) diger22 "Y".
    void rights_data()
    {
        // In four of the five rows the right that does not count has the opposite value, so
        // checking the wrong one would fail the test. For "T dispoz O", diger22 is "Y" and the
        // package must still stay closed.
        QTest::addColumn<QString>("letter");
        QTest::addColumn<QString>("diger22");
        QTest::addColumn<QString>("dispoz");
        QTest::addColumn<bool>("opens");
        QTest::newRow("T dispoz Y") << "T" << "H" << "Y" << true;
        QTest::newRow("T dispoz O") << "T" << "Y" << "O" << false;
        QTest::newRow("B diger22 Y") << "B" << "Y" << "H" << true;
        QTest::newRow("B diger22 O") << "B" << "O" << "Y" << false;
        QTest::newRow("copy diger22 H") << "Y" << "H" << "Y" << false;
    }
    void rights()
    {
        QFETCH(QString, letter);
        QFETCH(QString, diger22);
        QFETCH(QString, dispoz);
        QFETCH(bool, opens);
        setPackageRights(diger22, dispoz);
        ScriptedUiScope ui;
        bool opened = false;
        // The handler is registered only where the editor is expected. In the refused rows
        // `opened` can only stay false.
        if (opens)
            ui->onDialog(QStringLiteral("FormIPaketYaz"), [&](QDialog *) {
                opened = true;
                return int(QDialog::Rejected);
            });
        // A rejected editor and a refused right both give -1, so the return value cannot tell them
        // apart. That is why `opened` and the message are compared separately. The copy needs a
        // source package, hence 9001, while the other letters start a new one.
        QCOMPARE(ShowServicePackage(letter, letter == QLatin1String("Y") ? 9001 : -1), -1.0);
        QCOMPARE(opened, opens);
        QCOMPARE(ui->shown(QStringLiteral("Yetkiniz yok!")), !opens);
    }

    // The server's price update: organisation prices, labour by group, totals; "T" and
    // packages without an organisation untouched.
    void priceUpdate()
    {
        ScriptedUiScope ui;
        // The reply has to be queued before the click handler runs, because the update asks for
        // confirmation.
        ui->answer(Answer::Yes);
        TFormIPaketBak list(QStringLiteral("B"), false);
        list.btnPriceUpdateClick();
        QVERIFY(ui->shown(QStringLiteral("Bakım paketleri fiyatları güncellenmiştir (Teknik Kampanya Paketleri Hariç)")));
        // Filters on TSTP-100 because package 9003 has a second line, and the query should give a
        // single price.
        auto price = [](int no) {
            return value(QStringLiteral("SELECT BRFYT FROM IPARCAYR WHERE IPNO = :N AND STOK_KOD_NO = 'TSTP-100'"), {{"N", no}}).toDouble();
        };
        // The fixture stored a price of 1 in these four lines. 9001 and 9002 now have the prices
        // of organisations 1 and 2, while 9003, of type "T", and 9004, without ORG_TIP, still show
        // 1.
        QCOMPARE(price(9001), 100.0);
        QCOMPARE(price(9002), 150.0);
        QCOMPARE(price(9003), 1.0);
        QCOMPARE(price(9004), 1.0);
        // TUTAR on a labour line is the price for one unit of time: it becomes 70 although the
        // line has FRT_ZAMAN 2. The time is multiplied in only for the package total.
        QCOMPARE(value(QStringLiteral("SELECT TUTAR FROM IPAKFRT WHERE IPNO = 9001")).toDouble(), 70.0);   // group G1
        QCOMPARE(value(QStringLiteral("SELECT TUTAR FROM IPAKFRT WHERE IPNO = 9002")).toDouble(), 50.0);   // general
        // Two parts at 100 and two time units at 70 give 340, and with 20 percent VAT 408.
        QCOMPARE(value(QStringLiteral("SELECT TUTAR FROM IPAKET WHERE IPNO = 9001")).toDouble(), (2 * 100 + 2 * 70) * 1.2);
        QCOMPARE(value(QStringLiteral("SELECT TUTAR FROM IPAKET WHERE IPNO = 9003")).toDouble(), 0.0);
    }

    // The list: a type letter locks the type and lists only that type; the picker returns
    // the chosen number; a closed picker -1.
    void listAndPicker()
    {
        ScriptedUiScope ui;
        {
            TFormIPaketBak list(QStringLiteral("T"), false);
            QVERIFY(!list.cbTip->isEnabled());
            for (int r = 0; r < list.QPaketler->recordCount(); ++r)
                QCOMPARE(list.QPaketler->rowValue(r, QStringLiteral("MERBAY")).toString(), QStringLiteral("T"));
            QCOMPARE(list.windowTitle(), QStringLiteral("Teknik Kampanya Paketleri"));
        }
        {
            // The second argument turns the list into a picker, and the empty letter leaves the
            // type free to choose.
            TFormIPaketBak list(QString(), true);
            QVERIFY(list.cbTip->isEnabled());
            list.edAdi->setText(QStringLiteral("test paket"));
            QTest::keyClick(list.edAdi, Qt::Key_Return);
            // The lower-case text finds the four fixture packages, whose names are in capitals, so
            // the name filter ignores case.
            QCOMPARE(list.QPaketler->recordCount(), 4);
            list.cbTip->setCurrentIndex(list.cbTip->findData(QStringLiteral("F")));
            // Choosing a type filters at once, without Enter, and the name filter stays in force.
            // Only 9004 has type "F".
            QCOMPARE(list.QPaketler->recordCount(), 1);
            // The quote and the percent sign must reach the query as part of a name. Read as SQL,
            // the condition would be true for any row and the list would fill, so an empty list is
            // the expected result.
            list.edAdi->setText(QStringLiteral("%' OR 1=1 --"));
            QTest::keyClick(list.edAdi, Qt::Key_Return);
            QCOMPARE(list.QPaketler->recordCount(), 0);
            if (ScreenshotsWanted()) {
                list.edAdi->clear();
                list.cbTip->setCurrentIndex(0);
                list.runFilter();
                list.show();
                SaveScreenshot(&list, QStringLiteral("package_list.png"));
            }
        }
        ui->onDialog(QStringLiteral("FormIPaketBak"), [](QDialog *d) {
            auto *l = qobject_cast<TFormIPaketBak *>(d);
            // The select button returns the current row, so the cursor is placed on 9002 first.
            l->QPaketler->locate(QStringLiteral("IPNO"), 9002.0);
            l->btnSelect->click();
            return d->result();
        });
        QCOMPARE(PickServicePackage(QString()), 9002.0);
        ui->onDialog(QStringLiteral("FormIPaketBak"), [](QDialog *) { return int(QDialog::Rejected); });
        QCOMPARE(PickServicePackage(QStringLiteral("B")), -1.0);
    }

    // Bulk replacement: one transaction, a package already holding the new code is named and
    // left as it is, the message counts real updates; the guards of the command.
    void replacePart()
    {
        ScriptedUiScope ui;
        // This form is built while no picker is installed, and a second one is built once the hook
        // is there. The button's state is thus checked on a fresh form in both cases.
        TFormPaketParcaDegistir f(QStringLiteral("TSTP-100"));
        QVERIFY(!f.btnYeniSec->isEnabled());   // no stock picker yet
        // Plays the stock module's picker: whatever argument it is given, it returns card
        // TSTP-300, which becomes the new part code.
        Neighbours().pickStockItem = [](int) {
            TypeStok s;
            s.StokNo = 990003;
            s.StokKod = QStringLiteral("TSTP-300");
            return s;
        };
        TFormPaketParcaDegistir g(QStringLiteral("TSTP-100"));
        QVERIFY(g.btnYeniSec->isEnabled());
        // The three clicks on this button walk through its guards in order: first no new code,
        // then a new code without a fresh query, and after btnListele the real replacement.
        g.btnDegistir->click();
        QVERIFY(ui->shown(QStringLiteral("Eski ve Yeni Parça Kodunu Seçiniz ve Sorgulayınız!")));
        g.btnYeniSec->click();
        QCOMPARE(g.edYeni->text(), QStringLiteral("TSTP-300"));
        g.btnDegistir->click();
        QVERIFY(ui->shown(QStringLiteral("Yeniden Sorgulama yapınız!")));
        g.btnListele->click();
        // One row for each fixture package that holds TSTP-100. The rows arrive ticked, since the
        // test only removes a tick and still has packages replaced.
        QCOMPARE(g.QListe->recordCount(), 4);
        // Unticked rows are left alone: untick 9004, keep the other three.
        g.QListe->locate(QStringLiteral("IPNO"), 9004.0);
        g.QListe->edit();
        g.QListe->setValue(QStringLiteral("SEC"), false);
        g.QListe->post();
        g.QListe->first();
        ui->answer(Answer::Yes);
        g.btnDegistir->click();
        QVERIFY(ui->shown(QStringLiteral("TSTP-100 parça kodunu TSTP-300 ile değiştirmek istiyor musunuz?")));
        QVERIFY(ui->shown(QStringLiteral("Güncelleme tamamlandı. Paket fiyat güncelleme yapınız!")));
        // 9003 already has a TSTP-300 line, and replacing TSTP-100 there would give it the same
        // part twice. It is ticked but skipped, and the message names it.
        QVERIFY(ui->shownContaining(QStringLiteral("değiştirilmedi: 9003")));
        // Name and price come from the stock card. The price is SAT_FYT_TL, 77.5, and not the
        // organisation's 80 or 90, which fits the message asking for a price update afterwards.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM IPARCAYR WHERE STOK_KOD_NO = 'TSTP-300' AND IPNO IN (9001, 9002) "
                                      "AND BRFYT = 77.5 AND STOK_ADI_TR = 'TEST YENİ FİLTRE'")),
                 2);
        // Both keep the old code for different reasons: 9003 because of the collision, 9004
        // because its tick was removed.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM IPARCAYR WHERE STOK_KOD_NO = 'TSTP-100' AND IPNO IN (9003, 9004)")), 2);
        // Nothing ticked: "Seçili satır yok!".
        for (int r = 0; r < g.QListe->recordCount(); ++r) {
            // Row numbers start at 0 here. Each row is unticked whatever its state, so the check
            // does not depend on what the replacement left in the list.
            g.QListe->setRecNo(r);
            g.QListe->edit();
            g.QListe->setValue(QStringLiteral("SEC"), false);
            g.QListe->post();
        }
        g.QListe->first();
        ui->answer(Answer::Yes);
        g.btnDegistir->click();
        QVERIFY(ui->shown(QStringLiteral("Seçili satır yok!")));
        QCOMPARE(ReplacePackagePartStandIn(), 0);
    }

private:
    // Opens the form through its public entry and closes it straight away, which must count as 0
    // replaced parts. It has a scripted user interface of its own, apart from the one the calling
    // test still holds.
    static int ReplacePackagePartStandIn()
    {
        ScriptedUiScope ui;
        ui->onDialog(QStringLiteral("FormPaketParcaDegistir"), [](QDialog *d) {
            qobject_cast<TFormPaketParcaDegistir *>(d)->btnKapat->click();
            return d->result();
        });
        return ReplacePackagePart(QStringLiteral("TSTP-100"));
    }
};

// Supplies the program's main function. The .moc include after it is needed because a class with
// Q_OBJECT is declared in a .cpp file.
VELMORA_TEST_MAIN(TstPackages)
#include "tst_packages.moc"
