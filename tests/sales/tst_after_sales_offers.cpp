// After-sales fleet offers: the line and total figures, the merges of searched, package and
// taken-over lines, numbering from the counter (parallel, gaps, a held counter), the save in
// one transaction with a forced failure and a retry, printing and the own-format template,
// the offers list (search, order, delete), the read-only right, the lines' export, and a walk
// from the fleet customer menu through a new offer and back.
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/dm/data_module.h"
#include "core/grid/grid_view.h"
#include "core/lists/liste_br.h"
#include "core/print/stored_template.h"
#include "core/runtime/runtime_state.h"
#include "core/services/neighbours.h"
#include "core/ui/data_editors.h"
#include "sales/after_sales_offer.h"
#include "sales/after_sales_offer_list.h"
#include "sales/fleet_customer_menu.h"
#include "sales/sales_services.h"
#include "tests/sales/sales_fixture.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_main.h"
#include "tests/support/widgets.h"
#include "tests/support/tool_output.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <set>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// "code:quantity" of every line, in line order.
QStringList lines(Dataset *d)
{
    // The code is trimmed so that a padded column value still equals the plain literal in the
    // expected lists. QString::number drops trailing zeros, so a quantity of 2 reads "FLT-100:2"
    // and one and a half hours read "TST-BK:1.5"; an empty quantity would read as 0.
    QStringList out;
    for (int r = 0; r < d->recordCount(); ++r)
        out << d->rowValue(r, u"TEKD_PIKOD"_s).toString().trimmed() + u':' + QString::number(d->rowValue(r, u"TEKD_MIKTAR"_s).toDouble());
    return out;
}

// Sends a real mouse click, so a disabled button does not react, just as for a user. If no button
// is found nothing is pressed, and the test then fails at the next check of what the click should
// have done.
void click(QWidget *form, const char *name)
{
    auto *b = Widget<QPushButton>(form, QString::fromLatin1(name));
    if (b) QTest::mouseClick(b, Qt::LeftButton);
}

} // namespace

// Drives the offer form, the offers list and the fleet menu as a user would, by keys, clicks and
// scripted dialogs, and then checks both the form's datasets and the tables. One connection serves
// the whole run, and it is also the program's main connection, so what a form saves can be read
// back through db at once. init() puts the offers, customers and master rows back before a test,
// but it leaves the number counter alone; tests therefore read counter() first and compare
// relative to it, not to fixed numbers.
class TstAfterSalesOffers : public QObject {
    Q_OBJECT
    SalesMainConnection db;
    // Holds the PDFs and the workbook the tests write; the directory is removed together with the
    // test object.
    QTemporaryDir tmp;

    // Returns the first column of the first row, so it suits queries that yield a single figure or
    // a single concatenated text.
    QVariant value(const QString &sql, const QVariantMap &p = {}) { return db.exec(sql, p).value(0, 0); }
    // YENINO is the next number to be given out, not the last one used: the first draw after
    // reading it returns this same value.
    double counter() { return value(u"SELECT YENINO FROM NEWTEKLF"_s).toDouble(); }

    // Searches the stock page (by name when asked, through Ctrl+A) and adds the part.
    void addPart(TFormTeklif &f, const QString &search, const QString &code, bool byName = false, bool commit = true)
    {
        // Page 0 is the stock search and page 1 the labour search. The QVERIFY2 below returns from
        // this helper only; the calling test is marked failed but runs on.
        f.pcAlt->setCurrentIndex(0);
        f.edStokAra->setFocus();
        // The search mode stays in the form from one search to the next, so it is set on every
        // call. Without this a search by code that follows one by name would look in the names.
        QTest::keyClick(f.edStokAra, byName ? Qt::Key_A : Qt::Key_K, Qt::ControlModifier);
        f.edStokAra->setText(search);
        QTest::keyClick(f.edStokAra, Qt::Key_Return);
        // A search such as "FLT" lists both FLT-100 and FLT-200, and Enter in the grid adds the
        // current row, so the wanted part has to be made current first.
        QVERIFY2(f.QStok->locate(u"STOK_KOD_NO"_s, code), qPrintable(code));
        QTest::keyClick(f.gridStok->treeView(), Qt::Key_Return);
        // Adding a part leaves the quantity cell of the new line open for typing. Committing
        // closes it; a caller that wants to type a quantity passes commit = false.
        if (commit) f.gridLines->commitEdits();
    }
    void addLabour(TFormTeklif &f, const QString &code)
    {
        // Unlike addPart this sets no search mode and relies on the labour page searching by code,
        // so a test that switched it to names must press Ctrl+K before calling.
        f.pcAlt->setCurrentIndex(1);
        f.edFrtAra->setText(code);
        QTest::keyClick(f.edFrtAra, Qt::Key_Return);
        // TST-BK stands in the catalogue twice, for C1 with a time of 1.5 and for T1 with 4. The
        // expected quantities of 1.5 in the tests rest on the C1 row being the one found.
        QVERIFY2(f.QFrt->locate(u"FRT_KODU"_s, code), qPrintable(code));
        QTest::keyClick(f.gridFrt->treeView(), Qt::Key_Return);
        f.gridLines->commitEdits();
    }
    // A saved offer of organisation 1 for customer 1: FLT-100 × 2 and the labour TST-BK.
    double savedOffer(int approved = 0)
    {
        // The arguments are the mode, the customer and the offer number. Mode 1 with -1 starts an
        // empty offer, mode 1 with a number copies that offer, and mode 0 opens the offer itself.
        // Customer 0 leaves the customer open.
        TFormTeklif f(1, 1, -1);
        f.QTeklifM->setValue(u"ORG_TIP"_s, 1);
        addPart(f, u"FLT-1"_s, u"FLT-100"_s);
        f.QTeklifD->edit();
        f.QTeklifD->setValue(u"TEKD_MIKTAR"_s, 2);
        f.QTeklifD->post();
        addLabour(f, u"TST-BK"_s);
        // The status is set before the save so that it is stored with the offer; 1 makes it an
        // approved offer, which the list refuses to delete.
        f.QTeklifM->setValue(u"TEK_STATU"_s, approved);
        // A failed save gives -1, which cannot be mistaken for an offer number; merges() tests for
        // a positive value before it opens the offer.
        if (!f.btnSaklaClick()) return -1;
        return f.offerNo();
    }

private Q_SLOTS:
    void initTestCase()
    {
        RegisterOrganisationLists();
    }
    // Qt Test calls this before each test function and again before each data row, so whatever a
    // test changes in the user, the service slots or the seeded rows does not reach the next one.
    void init()
    {
        CurrentUser = SalesUser();
        // The fleet right: "Y" allows writing. readOnlyRight() lowers it to "O".
        CurrentUser.diger09 = u"Y"_s;
        // Matches the PERSONEL row 42 inserted below; numbering() expects it as the preparer of a
        // new offer.
        CurrentUser.per_kod = u"42"_s;
        CurrentUser.org_tip = 3;
        // menuButtons() fills slots with lambdas that refer to its local variables. Emptying the
        // table here keeps a later test from calling into variables that no longer exist.
        Neighbours() = NeighbourServices();
        // Every test part has 99 in SAT_FYT_TL, while the prices of organisations 1 and 2 stand in
        // SAT_FYT_TL1 and SAT_FYT_TL2, so a price read from the wrong column shows up at once.
        // BUS-AMR has no price for organisation 1. FLT-100 carries 18 % VAT and the others 20 %.
        // The model TSTCITY and person 42 are not deleted first, hence their ON CONFLICT DO
        // NOTHING.
        db.execScript(
            u"DELETE FROM TEKLIFD; DELETE FROM TEKLIFM; DELETE FROM RESIMLER WHERE KOD = 'TEKLIF';"
            "DELETE FROM MUSTERIKISI; DELETE FROM MUSTERIVNO; DELETE FROM MUSTERIPARK; DELETE FROM SATISTEKM; DELETE FROM MUSTERI;"
            "INSERT INTO MUSTERI (MUS_ID, MUS_BAYI, MUS_TIP, MUS_ADI1, MUS_ADI2, ORG_TIP) VALUES"
            " (1, 'NORVA', 'K', 'ANADOLU LOJİSTİK A.Ş.', NULL, 1), (2, 'NORVA', 'K', 'EGE KİRALAMA', 'LTD. ŞTİ.', 1),"
            " (3, 'NORVA', 'K', 'İZMİR TURİZM', NULL, 2);"
            "DELETE FROM IPARCAYR WHERE IPNO = 9901; DELETE FROM IPAKFRT WHERE IPNO = 9901; DELETE FROM IPAKET WHERE IPNO = 9901;"
            "DELETE FROM STOK WHERE STOK_NO BETWEEN 9001 AND 9010; DELETE FROM FRT WHERE FRT_KODU LIKE 'TST-%';"
            "INSERT INTO STOK (STOK_NO, STOK_KOD_NO, STOK_ADI_TR, SAT_FYT_TL, SAT_FYT_TL1, SAT_FYT_TL2, PAY, KDV, ORG_KOD) VALUES"
            " (9001, 'FLT-100', 'YAĞ FİLTRESİ', 99, 10.00, 12.00, 'P', 18, 3),"
            " (9002, 'OIL-530', 'MOTOR YAĞI 5W30', 99, 200, 220, 'Y', 20, 3),"
            " (9003, 'BUS-AMR', 'AMORTİSÖR OTOBÜS', 99, NULL, 2850, 'P', 20, 2),"
            " (9004, 'FLT-200', 'ZEBRA HAVA FİLTRESİ', 99, 40, 45, 'P', 20, 3);"
            "INSERT INTO FRT (FRT_KODU, MODEL_KODU, FRT_ADI, FRT_ING_ADI, FRT_ZAMAN, BIRIM_FIYAT_TL, KDV, KBMY) VALUES"
            " ('TST-BK', 'C1', 'PERİYODİK BAKIM', NULL, 1.5, 1000, 20, 'M'), ('TST-BK', 'T1', 'OTOBÜS BAKIM', NULL, 4, 1200, 20, 'M'),"
            " ('TST-FR', 'C1', 'FREN BALATA', NULL, 0.8, 900, 20, 'M'), ('TST-EN', 'T1', NULL, 'ENGLISH ONLY', NULL, 500, 20, 'M');"
            "INSERT INTO MODELKOD (MODEL_KOD, MODEL_AD, ISCILIK_KOD, ORG_TIP) VALUES ('TSTCITY', 'Test City', 'C1', 1)"
            " ON CONFLICT DO NOTHING;"
            "INSERT INTO IPAKET (IPNO, MERBAY, ADI, ORG_TIP, ISC_MODEL) VALUES (9901, 'F', 'TEST FİLO PAKETİ', 1, 'C1');"
            "INSERT INTO IPARCAYR (IPNO, MERBAY, STOK_KOD_NO, STOK_ADI_TR, MIKTAR) VALUES"
            " (9901, 'F', 'FLT-100', 'PAKET YAĞ FİLTRESİ', 2), (9901, 'F', 'FLT-200', 'PAKET HAVA FİLTRESİ', 1);"
            "INSERT INTO IPAKFRT (IPNO, MERBAY, FRT_KODU, FRT_ADI, FRT_ZAMAN) VALUES (9901, 'F', 'TST-BK', 'PAKET BAKIMI', 1.5);"
            "INSERT INTO PERSONEL (PERS_ID, PERS_NAME, PERS_ORG, AKTIF) VALUES (42, 'Test Hazırlayan', 3, 1) ON CONFLICT DO NOTHING;"_s);
    }

    // --- figures ---------------------------------------------------------------------------

    void lineFigures_data()
    {
        QTest::addColumn<double>("qty");
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("disc");
        QTest::addColumn<double>("vat");
        QTest::addColumn<QString>("charge");
        QTest::addColumn<double>("header");
        QTest::addColumn<QList<double>>("expected");   // amount, discount, net, vat
        // 3 × 10 = 30, less 10 % = 3, leaves 27; 18 % VAT on 27 is 4.86.
        QTest::newRow("line discount") << 3.0 << 10.0 << 10.0 << 18.0 << u"M"_s << 0.0 << QList<double>{30, 3, 27, 4.86};
        // The header percentage applies to what the line discount leaves, not to the gross: 5 % of
        // 27 is 1.35, so the discount is 3 + 1.35 = 4.35 and the net 25.65. The VAT of 4.617 is
        // rounded to 4.62.
        QTest::newRow("header 5 %") << 3.0 << 10.0 << 10.0 << 18.0 << u"M"_s << 5.0 << QList<double>{30, 4.35, 25.65, 4.62};
        // The same input as the row before except for the charge code: W makes all four figures
        // zero, the gross amount included.
        QTest::newRow("charge code W") << 3.0 << 10.0 << 10.0 << 18.0 << u"W"_s << 5.0 << QList<double>{0, 0, 0, 0};
        QTest::newRow("no discount") << 2.0 << 7.5 << 0.0 << 20.0 << u"M"_s << 0.0 << QList<double>{15, 0, 15, 3};
        // Half cents round up, also where the binary value lies just below the half.
        QTest::newRow("half cent discount") << 1.0 << 10.05 << 50.0 << 0.0 << u"M"_s << 0.0 << QList<double>{10.05, 5.03, 5.02, 0};
        // The amount and the net keep their third decimal; here the VAT is what gets rounded. 100
        // % of 2.675 is a half cent that binary storage holds slightly too low, and it must still
        // become 2.68 and not 2.67.
        QTest::newRow("half cent VAT") << 1.0 << 2.675 << 0.0 << 100.0 << u"M"_s << 0.0 << QList<double>{2.675, 0, 2.675, 2.68};
        // Without a line discount only the header percentage is left: 2.5 % of 10.1 is 0.2525,
        // which rounds down to 0.25.
        QTest::newRow("below half") << 1.0 << 10.1 << 0.0 << 0.0 << u"M"_s << 2.5 << QList<double>{10.1, 0.25, 9.85, 0};
    }
    void lineFigures()
    {
        QFETCH(double, qty);
        QFETCH(double, price);
        QFETCH(double, disc);
        QFETCH(double, vat);
        QFETCH(QString, charge);
        QFETCH(double, header);
        QFETCH(QList<double>, expected);
        // The calculation is called directly, without a form or the database, so a failure here
        // points at the arithmetic and not at the totals of the form.
        const OfferLineFigures f = CalcOfferLine(qty, price, disc, vat, charge, header);
        const QList<double> got{f.amount, f.discount, f.net, f.vat};
        // The tolerance lets binary noise pass but not a difference of a cent; the message prints
        // six decimals so that a missing rounding can be seen.
        for (int i = 0; i < 4; ++i) QVERIFY2(qAbs(got[i] - expected[i]) < 1e-9, qPrintable(QString::number(got[i], 'f', 6)));
    }

    // Totals run over the lines with the header percentage; an empty discount counts as 0; a
    // free line adds nothing; lines are not totalled while they are entered.
    void totalsInTheForm()
    {
        ScriptedUiScope ui;
        TFormTeklif f(1, 1, -1);
        f.QTeklifM->setValue(u"ORG_TIP"_s, 1);
        addPart(f, u"FLT-100"_s, u"FLT-100"_s);
        f.QTeklifD->edit();
        f.QTeklifD->setValue(u"TEKD_MIKTAR"_s, 3);
        // Clears the discount on purpose: posting the line must turn the empty value into 0 and
        // still work out the amount, 3 × 10 = 30.
        f.QTeklifD->setValue(u"TEKD_ISK"_s, QVariant());
        f.QTeklifD->post();
        QCOMPARE(f.QTeklifD->value(u"TEKD_ISK"_s).toDouble(), 0.0);
        QCOMPARE(f.QTeklifD->value(u"TEKD_TUTAR"_s).toDouble(), 30.0);
        QVERIFY(f.QTeklifM->value(u"TEK_BRUT"_s).isNull());   // not after each line
        f.QTeklifD->edit();
        f.QTeklifD->setValue(u"TEKD_ISK"_s, 10);
        f.QTeklifD->post();
        addPart(f, u"FLT-200"_s, u"FLT-200"_s);
        f.QTeklifD->edit();
        // FLT-200 would bring 40 into the gross. With charge code W it adds nothing, so the gross
        // checked below stays at 30 although the offer has two lines.
        f.QTeklifD->setValue(u"TEKD_GARANTI"_s, u"W"_s);
        f.QTeklifD->post();
        f.QTeklifM->setValue(u"TEK_ISKYUZ"_s, 5);
        click(&f, "btnNetHesap");
        // Gross 30; line discount 3; header discount 5 % of the remaining 27 = 1.35; together
        // 4.35. That leaves a subtotal of 25.65, VAT of 4.62 and a grand total of 25.65 + 4.62 =
        // 30.27.
        QCOMPARE(f.QTeklifM->value(u"TEK_BRUT"_s).toDouble(), 30.0);
        QCOMPARE(f.QTeklifM->value(u"TEK_KALEMISKTUT"_s).toDouble(), 3.0);
        QCOMPARE(f.QTeklifM->value(u"TEK_ISKYUZDTUT"_s).toDouble(), 1.35);
        QCOMPARE(f.QTeklifM->value(u"TEK_ISKTUT"_s).toDouble(), 4.35);
        QCOMPARE(f.QTeklifM->value(u"TEK_ARATOP"_s).toDouble(), 25.65);
        QCOMPARE(f.QTeklifM->value(u"TEK_KDVTUT"_s).toDouble(), 4.62);
        QCOMPARE(f.QTeklifM->value(u"TEK_NETTUT"_s).toDouble(), 30.27);
        // The total calculation also writes the header's share back into the lines: this line now
        // carries a discount of 4.35, not just its own 3. The line is located first because the
        // free one was the last to be edited.
        QVERIFY(f.QTeklifD->locate(u"TEKD_PIKOD"_s, u"FLT-100"_s));
        QCOMPARE(f.QTeklifD->value(u"TEKD_ISKTUT"_s).toDouble(), 4.35);
        QCOMPARE(f.QTeklifD->value(u"TEKD_GERTUT"_s).toDouble(), 25.65);
    }

    // The part price is that of the offer's organisation, for searched and package lines;
    // "Parça Fyt Güncelle" takes it again; a part without a price there is priced empty.
    void organisationPrices_data()
    {
        QTest::addColumn<int>("org");
        QTest::addColumn<QList<double>>("prices");   // FLT-100, FLT-200 (package), BUS-AMR
        // -1 stands for a part that is not in the offer or has no price.
        QTest::newRow("automotive") << 1 << QList<double>{10, 40, -1};
        QTest::newRow("bus") << 2 << QList<double>{12, 45, 2850};
    }
    void organisationPrices()
    {
        QFETCH(int, org);
        QFETCH(QList<double>, prices);
        ScriptedUiScope ui;
        TFormTeklif f(1, 0, -1);
        // The organisation has to be set before parts are added, since it decides which price
        // column is read. The user belongs to organisation 3, so a price taken by the user's
        // organisation would not pass.
        f.QTeklifM->setValue(u"ORG_TIP"_s, org);
        addPart(f, u"FLT-100"_s, u"FLT-100"_s);
        // The package holds FLT-100 twice and FLT-200 once. FLT-100 is already in the offer with
        // quantity 1, so its line grows to 3, which the gross total at the end relies on.
        f.addPackage(9901);
        // the bus part is listed for organisation 2 only
        f.pcAlt->setCurrentIndex(0);
        f.edStokAra->setText(u"BUS"_s);
        QTest::keyClick(f.edStokAra, Qt::Key_Return);
        QCOMPARE(f.QStok->recordCount(), org == 2 ? 1 : 0);
        if (org == 2) {
            QTest::keyClick(f.gridStok->treeView(), Qt::Key_Return);
            f.gridLines->commitEdits();
        }
        // Looks the line up by code and moves the dataset's cursor there; a missing line and an
        // empty price both give -1.
        const auto price = [&](const QString &code) {
            return f.QTeklifD->locate(u"TEKD_PIKOD"_s, code) ? (f.QTeklifD->value(u"TEKD_BRFIYAT"_s).isNull() ? -1 : f.QTeklifD->value(u"TEKD_BRFIYAT"_s).toDouble())
                                                             : -1;
        };
        QCOMPARE(price(u"FLT-100"_s), prices[0]);
        QCOMPARE(price(u"FLT-200"_s), prices[1]);
        QCOMPARE(price(u"BUS-AMR"_s), prices[2]);
        // the package's labour at the catalogue price of the package's labour model
        QVERIFY(f.QTeklifD->locate(u"TEKD_PIKOD"_s, u"TST-BK"_s));
        // The price comes from the catalogue row for C1, the package's labour model, where T1
        // would give 1200. The name is the package's own and not the catalogue's.
        QCOMPARE(f.QTeklifD->value(u"TEKD_BRFIYAT"_s).toDouble(), 1000.0);
        QCOMPARE(f.QTeklifD->value(u"TEKD_PIAD"_s).toString(), u"PAKET BAKIMI"_s);
        // a price changed on the stock card comes with "Parça Fyt Güncelle"
        db.exec(u"UPDATE STOK SET SAT_FYT_TL1 = 11, SAT_FYT_TL2 = 13 WHERE STOK_NO = 9001"_s);
        // The button fetches the prices again and also totals the offer, so the gross can be
        // checked without pressing btnNetHesap.
        click(&f, "btnParcaFyt");
        QCOMPARE(price(u"FLT-100"_s), org == 1 ? 11.0 : 13.0);
        // For organisation 1 this is 33 + 40 + 1500 = 1573; for organisation 2 it is 39 + 45 +
        // 1500 + 2850 = 4434.
        QCOMPARE(f.QTeklifM->value(u"TEK_BRUT"_s).toDouble(),
                 org == 1 ? 3 * 11.0 + 40 + 1.5 * 1000 : 3 * 13.0 + 45 + 1.5 * 1000 + 2850);
    }

    // Lines added one by one are merged by code; a package adds its quantities; a package's
    // labour already there is not added; "Teklif Ekle" from the offer itself adds its saved
    // quantities again.
    void merges_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("expected");
        // Adding the same part by hand a second time leaves the line at 1; it does not count up.
        QTest::newRow("same part twice") << u"part part"_s << QStringList{u"FLT-100:1"_s};
        // A package does add up: 1 by hand and 2 from the package make 3. Compare the next row,
        // where labour that is already there keeps its 1.5.
        QTest::newRow("package adds quantity") << u"part package"_s << QStringList{u"FLT-100:3"_s, u"FLT-200:1"_s, u"TST-BK:1.5"_s};
        QTest::newRow("package labour present") << u"labour package"_s << QStringList{u"TST-BK:1.5"_s, u"FLT-100:2"_s, u"FLT-200:1"_s};
        QTest::newRow("same labour twice") << u"labour labour"_s << QStringList{u"TST-BK:1.5"_s};
        // The offer was saved with 2 and 1.5, and taking it over into itself doubles both, to 4
        // and 3.
        QTest::newRow("offer added to itself") << u"self"_s << QStringList{u"FLT-100:4"_s, u"TST-BK:3"_s};
    }
    void merges()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, expected);
        ScriptedUiScope ui;
        // The offer must be in the database before the form opens, because the form is then opened
        // on that very number; the other scripts start from an empty offer.
        const double saved = script == u"self"_s ? savedOffer() : -1;
        TFormTeklif f(saved > 0 ? 0 : 1, 1, saved);
        if (saved <= 0) f.QTeklifM->setValue(u"ORG_TIP"_s, 1);
        for (const QString &step : script.split(u' ')) {
            if (step == u"part"_s) addPart(f, u"FLT"_s, u"FLT-100"_s);
            if (step == u"labour"_s) addLabour(f, u"TST-BK"_s);
            if (step == u"package"_s) f.addPackage(9901);
            if (step == u"self"_s) f.takeOverOffer(saved);
        }
        // The order is compared as well: merged lines keep the place where they were first added,
        // and new ones follow at the end.
        QCOMPARE(lines(f.QTeklifD), expected);
    }

    // Name search (Ctrl+A) and code search (Ctrl+K) relabel the box; the labour search keeps
    // to the labour models of the offer's main model; a labour without a Turkish name takes
    // the English one and a labour without a time gets 1.
    void searches()
    {
        ScriptedUiScope ui;
        TFormTeklif f(1, 0, -1);
        // Qt reports a focus widget just for the active window, so the form is shown and activated
        // before the focus check further down.
        f.show();
        QApplication::setActiveWindow(&f);
        f.pcAlt->setCurrentIndex(0);
        f.edStokAra->setFocus();
        QTest::keyClick(f.edStokAra, Qt::Key_A, Qt::ControlModifier);
        QVERIFY(f.stockSearchByName());
        QCOMPARE(f.lblStokAra->text(), u"Ada Göre Arama"_s);
        // Typed in lower case although the stock name is in capitals: the name search ignores
        // case.
        f.edStokAra->setText(u"zebra"_s);
        QTest::keyClick(f.edStokAra, Qt::Key_Return);
        QCOMPARE(f.QStok->recordCount(), 1);
        QCOMPARE(f.QStok->value(u"STOK_KOD_NO"_s).toString(), u"FLT-200"_s);
        QTest::keyClick(f.edStokAra, Qt::Key_Return);   // the second Enter goes to the results
        QCOMPARE(QApplication::focusWidget(), f.gridStok->treeView());
        // The shortcut is pressed in the result grid this time, so it has to work there as well as
        // in the search box.
        QTest::keyClick(f.gridStok->treeView(), Qt::Key_K, Qt::ControlModifier);
        QVERIFY(!f.stockSearchByName());
        QCOMPARE(f.lblStokAra->text(), u"Kod'a Göre Arama"_s);
        // an empty box asks first; only Yes lists
        f.edStokAra->clear();
        // The answer is queued before the key press, because the question appears while the key is
        // being handled. After No the single row of the earlier search must still be listed.
        ui->answer(Answer::No);
        QTest::keyClick(f.edStokAra, Qt::Key_Return);
        QVERIFY(ui->shown(u"Tüm Stok Kayıtlarının Listelenmesi Uzun Sürebilir!, Devam Etmek İstiyor Musunuz!"_s));
        QCOMPARE(f.QStok->recordCount(), 1);
        // a text with LIKE wildcards matches itself only
        f.edStokAra->setText(u"FLT_%"_s);
        QTest::keyClick(f.edStokAra, Qt::Key_Return);
        // As a LIKE pattern "FLT_%" would match FLT-100 and FLT-200; taken literally it matches
        // nothing.
        QCOMPARE(f.QStok->recordCount(), 0);

        // TSTCITY has the labour model C1, so of the four TST rows the two for T1 drop out and
        // TST-BK and TST-FR for C1 remain.
        f.QTeklifM->setValue(u"MODEL"_s, u"TSTCITY"_s);
        f.pcAlt->setCurrentIndex(1);
        f.edFrtAra->setText(u"TST"_s);
        QTest::keyClick(f.edFrtAra, Qt::Key_Return);
        QStringList models;
        for (int r = 0; r < f.QFrt->recordCount(); ++r) models << f.QFrt->rowValue(r, u"MODEL_KODU"_s).toString().trimmed();
        QCOMPARE(models, (QStringList{u"C1"_s, u"C1"_s}));
        // The model is cleared because TST-EN, needed further down, exists for T1 alone and would
        // be filtered out.
        f.QTeklifM->setValue(u"MODEL"_s, QVariant());
        f.edFrtAra->setFocus();
        QTest::keyClick(f.edFrtAra, Qt::Key_A, Qt::ControlModifier);
        // The two pages keep separate modes: switching labour to names leaves the stock page
        // searching by code.
        QVERIFY(f.labourSearchByName() && !f.stockSearchByName());
        QCOMPARE(f.lblFrtAra->text(), u"Ada Göre Arama"_s);
        // Back to searching by code, which addLabour depends on.
        QTest::keyClick(f.edFrtAra, Qt::Key_K, Qt::ControlModifier);
        addLabour(f, u"TST-EN"_s);
        QVERIFY(f.QTeklifD->locate(u"TEKD_PIKOD"_s, u"TST-EN"_s));
        QCOMPARE(f.QTeklifD->value(u"TEKD_PIAD"_s).toString(), u"ENGLISH ONLY"_s);
        QCOMPARE(f.QTeklifD->value(u"TEKD_MIKTAR"_s).toDouble(), 1.0);
        // "Aranan Kod" / "Aranan Ad": the first line beginning with the text, any case
        addPart(f, u"FLT-100"_s, u"FLT-100"_s);
        // The first argument chooses the name (true) or the code (false). "tst" begins a code but
        // no name in this offer, so the search by name has to fail.
        QVERIFY(f.findLine(true, u"tst"_s) == false);
        QVERIFY(f.findLine(true, u"engl"_s));
        QCOMPARE(f.QTeklifD->value(u"TEKD_PIKOD"_s).toString(), u"TST-EN"_s);
        QVERIFY(f.findLine(false, u"flt"_s));
        QCOMPARE(f.QTeklifD->value(u"TEKD_PIKOD"_s).toString(), u"FLT-100"_s);
    }

    // "İsonto Uygula" gives labour the labour rate and parts the part or oil rate.
    void discountRates()
    {
        ScriptedUiScope ui;
        TFormTeklif f(1, 1, -1);
        f.QTeklifM->setValue(u"ORG_TIP"_s, 1);
        addPart(f, u"FLT-100"_s, u"FLT-100"_s);
        addPart(f, u"OIL"_s, u"OIL-530"_s);
        addLabour(f, u"TST-FR"_s);
        f.QTeklifM->setValue(u"ISK_YP"_s, 10);
        f.QTeklifM->setValue(u"ISK_ISC"_s, 5);
        f.QTeklifM->setValue(u"ISK_DGR1"_s, 15);
        click(&f, "btnIsontoUygula");
        QStringList rates;
        for (int r = 0; r < f.QTeklifD->recordCount(); ++r) rates << QString::number(f.QTeklifD->rowValue(r, u"TEKD_ISK"_s).toDouble());
        // The lines are in the order they were added: the filter takes the part rate, the oil,
        // seeded with PAY 'Y', the oil rate and the labour the labour rate.
        QCOMPARE(rates, (QStringList{u"10"_s, u"15"_s, u"5"_s}));
        // The button totals the offer too: 10 % of 10 is 1, 15 % of 200 is 30, and 5 % of 0.8 ×
        // 900 = 720 is 36.
        QCOMPARE(f.QTeklifM->value(u"TEK_KALEMISKTUT"_s).toDouble(), 1.0 + 30.0 + 36.0);
    }

    // A discount box that cannot read what is typed names itself by its caption, not by its
    // column, and keeps the rate it had.
    void badRateNamedByCaption()
    {
        ScriptedUiScope ui;
        auto *f = new TFormTeklif(1, 1, -1);
        Robot r(f);
        r.enter(u"edISK_DGR1"_s, u"12a"_s);
        QCOMPARE(ui->texts(), QStringList{u"'12a' geçerli bir sayı değil (Yağ İsk)."_s});
        QVERIFY(f->QTeklifM->value(u"ISK_DGR1"_s).toDouble() == 0.0);
        f->QTeklifM->cancel();
        delete f;
    }

    // --- numbers, save ---------------------------------------------------------------------

    // Eight connections drawing at once get distinct, consecutive numbers.
    void parallelNumbers()
    {
        // Read before the threads start, as the first number drawn must be exactly this one.
        const double start = counter();
        // There is one inner list per thread, and each thread appends to its own, so no lock is
        // needed; the lists are read after the joins.
        std::vector<std::vector<double>> got(8);
        std::vector<std::thread> threads;
        const ConnectionSettings s = SalesDbSettings();
        for (int t = 0; t < 8; ++t)
            threads.emplace_back([&got, t, s] {
                // Each thread opens its own connection, so the draws compete in the database as
                // those of separate users would.
                PgConnection c;
                c.open(s);
                for (int i = 0; i < 5; ++i) got[size_t(t)].push_back(NextCounterOn(c, u"NEWTEKLF"_s, u"YENINO"_s));
            });
        for (auto &th : threads) th.join();
        // The set drops duplicates, so 8 × 5 = 40 entries mean that no number was given twice.
        // With the smallest at start and the largest at start + 39, forty different whole numbers
        // leave no gap either.
        std::set<double> all;
        for (const auto &v : got) all.insert(v.begin(), v.end());
        QCOMPARE(int(all.size()), 40);
        QCOMPARE(*all.begin(), start);
        QCOMPARE(*all.rbegin(), start + 39);
    }

    // A new offer takes its number when it opens; one left without saving leaves a gap; a
    // counter held by another user shows the message and the number comes after OK.
    void numbering()
    {
        ScriptedUiScope ui;
        const double first = counter();
        {
            TFormTeklif f(1, 0, -1);
            QCOMPARE(f.offerNo(), first);
            QCOMPARE(f.QTeklifM->value(u"TEK_PERS_ID"_s).toInt(), 42);   // the personnel code, a whole number
            QCOMPARE(f.QTeklifM->value(u"TEK_STATU"_s).toInt(), 0);
            // Cancelling does not give the number back: the next offer gets first + 1, and no
            // header row exists for the abandoned one.
            click(&f, "btnIptal");
        }
        const double kept = savedOffer();
        QCOMPARE(kept, first + 1);
        QCOMPARE(value(u"SELECT count(*) FROM TEKLIFM WHERE TEK_NO = :N"_s, {{u"N"_s, first}}).toInt(), 0);
        // a code that is not a whole number leaves the preparer empty
        CurrentUser.per_kod = u"P42"_s;
        {
            TFormTeklif f(1, 0, -1);
            QVERIFY(f.QTeklifM->value(u"TEK_PERS_ID"_s).isNull());
            f.QTeklifM->cancel();
        }
        // a number that does not exist opens a new offer
        {
            TFormTeklif f(0, 0, 999999);
            QVERIFY(f.isReady());
            // The insert state shows that the form began a new offer instead of failing or opening
            // empty.
            QCOMPARE(f.QTeklifM->state(), Dataset::Insert);
            f.QTeklifM->cancel();
        }
        // the counter row held by another connection
        db.exec(u"SET lock_timeout = '200ms'"_s);
        // A plain SELECT is not blocked by a row lock, but the value is read before the other
        // connection takes the row, as the number the form must get in the end.
        const double next = counter();
        PgConnection other;
        other.open(SalesDbSettings());
        // The open transaction keeps the row locked until the COMMIT in the thread below. The form
        // draws on the main connection, whose lock timeout of 200 ms turns the wait into an error
        // and so into the message.
        other.execScript(u"BEGIN; SELECT YENINO FROM NEWTEKLF FOR UPDATE;"_s);
        // The lock is held for 700 ms, longer than the 200 ms timeout, so the first attempt is
        // bound to fail and the message has to appear.
        std::thread release([&other] {
            std::this_thread::sleep_for(std::chrono::milliseconds(700));
            other.execScript(u"COMMIT"_s);
        });
        // How many attempts it takes depends on timing, so more answers are queued than should be
        // needed: twenty waits of 200 ms would last 4 seconds against a lock of 0.7.
        for (int i = 0; i < 20; ++i) ui->answer(Answer::Ok);
        double got = -1;
        {
            TFormTeklif f(1, 0, -1);
            got = f.offerNo();
            f.QTeklifM->cancel();
        }
        // The thread uses the other connection, so it must have ended before that goes out of
        // scope.
        release.join();
        // Removes the answers that were not used up, so that they cannot reply to a later dialog.
        ui->dropAnswers();
        // Zero switches the timeout off again; the connection is shared by the tests that follow.
        db.exec(u"SET lock_timeout = 0"_s);
        QVERIFY(ui->shown(u"Diğer Kullanıcı Dosyaya Yazıyor.2-3 saniye sonra OK tuşuna basın."_s));
        // Failed attempts use up no number: the offer gets the one that was next before the lock.
        QCOMPARE(got, next);
    }

    // A failure while the lines are written rolls back header and lines and keeps the form's
    // changes; the retry saves both. Saved and reopened, the offer shows what was typed.
    void saveRollsBackAndRetries()
    {
        ScriptedUiScope ui;
        // The trigger lets FLT-100 pass and raises an error for FLT-200, so the save breaks off on
        // one line of the offer and not on the header.
        db.execScript(u"CREATE OR REPLACE FUNCTION TST_TEKLIFD_FAIL() RETURNS trigger LANGUAGE plpgsql AS $$"
                      " BEGIN IF NEW.TEKD_PIKOD = 'FLT-200' THEN RAISE EXCEPTION 'zorla hata'; END IF; RETURN NEW; END $$;"
                      "CREATE TRIGGER TST_TEKLIFD_FAIL BEFORE INSERT ON TEKLIFD FOR EACH ROW EXECUTE FUNCTION TST_TEKLIFD_FAIL();"_s);
        // A failed check returns from the test early. Without the guard the trigger would stay on
        // the table and make every later save with FLT-200 fail.
        auto dropTrigger = qScopeGuard([this] { db.execScript(u"DROP TRIGGER IF EXISTS TST_TEKLIFD_FAIL ON TEKLIFD"_s); });
        TFormTeklif f(1, 2, -1);
        f.QTeklifM->setValue(u"ORG_TIP"_s, 1);
        f.QTeklifM->setValue(u"KM"_s, 15000);
        addPart(f, u"FLT-100"_s, u"FLT-100"_s);
        addPart(f, u"FLT-200"_s, u"FLT-200"_s);
        const double no = f.offerNo();
        QVERIFY(!f.btnSaklaClick());
        QVERIFY(ui->shownContaining(u"Hata"_s));
        // Neither the header nor the line that passed the trigger may remain, which proves that
        // both are written in one transaction.
        QCOMPARE(value(u"SELECT count(*) FROM TEKLIFM WHERE TEK_NO = :N"_s, {{u"N"_s, no}}).toInt(), 0);
        QCOMPARE(value(u"SELECT count(*) FROM TEKLIFD WHERE TEKD_TEKNO = :N"_s, {{u"N"_s, no}}).toInt(), 0);
        QCOMPARE(lines(f.QTeklifD), (QStringList{u"FLT-100:1"_s, u"FLT-200:1"_s}));
        // The trigger is dropped by hand before the retry, so the guard has nothing left to do.
        dropTrigger.dismiss();
        db.execScript(u"DROP TRIGGER TST_TEKLIFD_FAIL ON TEKLIFD"_s);
        QVERIFY(f.btnSaklaClick());
        // The names were copied from customer 2. The gross of 10 + 40 = 50 was worked out by the
        // save itself, as no total button was pressed. Joining with || gives NULL if one of the
        // parts is NULL, so this also checks that all four are filled.
        QCOMPARE(value(u"SELECT MUS_ADI1 || '|' || MUS_ADI2 || '|' || KM || '|' || TEK_BRUT FROM TEKLIFM WHERE TEK_NO = :N"_s,
                       {{u"N"_s, no}}).toString(),
                 u"EGE KİRALAMA|LTD. ŞTİ.|15000|50"_s);
        // The save numbers the lines from 1 in their order, and a line added without a charge code
        // of its own is stored with M.
        QCOMPARE(value(u"SELECT string_agg(TEKD_SIRA || ':' || TEKD_PIKOD || ':' || TEKD_GARANTI, ',' ORDER BY TEKD_SIRA) FROM TEKLIFD"
                       " WHERE TEKD_TEKNO = :N"_s,
                       {{u"N"_s, no}}).toString(),
                 u"1:FLT-100:M,2:FLT-200:M"_s);
        // changed and saved again: the change stamp
        f.btnDegistirClick();
        f.QTeklifM->setValue(u"KM"_s, 16000);
        QVERIFY(f.btnSaklaClick());
        // The stamp is the login of the current user, "satis" from SalesUser().
        QCOMPARE(value(u"SELECT UPD_USER || '|' || KM FROM TEKLIFM WHERE TEK_NO = :N"_s, {{u"N"_s, no}}).toString(), u"satis|16000"_s);
        TFormTeklif again(0, 0, no);
        QCOMPARE(lines(again.QTeklifD), (QStringList{u"FLT-100:1"_s, u"FLT-200:1"_s}));
        QCOMPARE(again.QTeklifM->state(), Dataset::Browse);
    }

    // A copy of an approved offer is a new number, approved, with every line and discount.
    void copyOfApproved()
    {
        ScriptedUiScope ui;
        const double src = savedOffer(1);
        // The saved lines have no discount, so one is written straight into the table; otherwise a
        // copy that lost it would look the same.
        db.exec(u"UPDATE TEKLIFD SET TEKD_ISK = 7 WHERE TEKD_TEKNO = :N"_s, {{u"N"_s, src}});
        TFormTeklif f(1, 0, src);
        QVERIFY(f.offerNo() != src);
        // An empty new offer starts with status 0, so the 1 can only come from the offer copied.
        QCOMPARE(f.QTeklifM->value(u"TEK_STATU"_s).toInt(), 1);
        QCOMPARE(f.QTeklifM->value(u"MUS_ID"_s).toInt(), 1);
        QCOMPARE(lines(f.QTeklifD), (QStringList{u"FLT-100:2"_s, u"TST-BK:1.5"_s}));
        QCOMPARE(f.QTeklifD->rowValue(0, u"TEKD_ISK"_s).toDouble(), 7.0);
        QVERIFY(f.btnSaklaClick());
        QCOMPARE(value(u"SELECT TEK_STATU FROM TEKLIFM WHERE TEK_NO = :N"_s, {{u"N"_s, f.offerNo()}}).toInt(), 1);
    }

    // --- print and template ------------------------------------------------------------------

    void printAndDesign()
    {
        ScriptedUiScope ui;
        {
            // An offer that has not been saved cannot be printed: the user is told to save or
            // cancel first, and no file is written.
            TFormTeklif fresh(1, 1, -1);
            fresh.btnYazdirClick(tmp.filePath(u"yok.pdf"_s));
            QVERIFY(ui->shown(u"Yaptığınız Değişikliği Saklayın yada İptal Ediniz!"_s));
            QVERIFY(!QFile::exists(tmp.filePath(u"yok.pdf"_s)));
            fresh.QTeklifM->cancel();
        }
        const double no = savedOffer();
        // an old designer's template stays as it is and the built-in layout prints
        const QByteArray foreign("TPF0\x01\x02 ppReport TEKLIF", 23);
        db.exec(u"INSERT INTO RESIMLER (KOD, TIP, RESIM) VALUES ('TEKLIF', 'T', :R)"_s, {{u"R"_s, foreign}});
        TFormTeklif f(0, 0, no);
        const QString pdf = tmp.filePath(u"teklif.pdf"_s);
        f.btnYazdirClick(pdf);
        QString text = PdfText(pdf);
        // The figures follow from savedOffer(): 2 × 10 + 1.5 × 1000 = 1520 net; VAT is 18 % of 20
        // = 3.60 plus 20 % of 1500 = 300, which makes 1823.60. They are printed with a point for
        // thousands and a comma for decimals.
        for (const QString &part : {u"FİLO BAKIM TEKLİFİ"_s, u"Parça/İşçilik Kodu"_s, u"FLT-100"_s, u"YAĞ FİLTRESİ"_s, u"TST-BK"_s,
                                    u"ANADOLU LOJİSTİK A.Ş."_s, u"Genel Toplam"_s, u"1.520,00"_s, u"1.823,60"_s})
            QVERIFY2(text.contains(part), qPrintable(part + u"\n"_s + text));
        // The page image is made only when screenshots are asked for; the checks do not depend on
        // it.
        if (ScreenshotsWanted())
            ToolOutput(u"pdftoppm"_s, {u"-png"_s, u"-r"_s, u"60"_s, u"-singlefile"_s, pdf, qEnvironmentVariable("VELMORA_SCREENSHOT_DIR") + u"/offer_print"_s});
        // "Dizayn": the old row is replaced only after Yes
        const auto design = [&](const QString &title, const QString &amountCaption) {
            // The handler has to be registered before btnDizaynClick() opens the dialog. It
            // captures both texts by value, since it runs later, from inside that call.
            ui->onDialog(u"FormTeklifDizayn"_s, [title, amountCaption](QDialog *d) {
                Widget<QLineEdit>(d, u"edBASLIK"_s)->setText(title);
                auto *t = Widget<QTableWidget>(d, u"tblKolonlar"_s);
                for (int r = 0; r < t->rowCount(); ++r) {
                    // Rows are found by the field name stored with the first cell, not by their
                    // position or visible caption. The first cell's check mark says whether the
                    // column prints, and the second cell holds its heading.
                    const QString field = t->item(r, 0)->data(Qt::UserRole).toString();
                    if (field == u"TEKD_TUTAR"_s) t->item(r, 1)->setText(amountCaption);
                    if (field == u"TEKD_ISK"_s) t->item(r, 0)->setCheckState(Qt::Unchecked);
                }
                SaveScreenshot(d, u"offer_design.png"_s);
                click(d, "btnSakla");
                return d->result();
            });
            f.btnDizaynClick();
        };
        ui->answer(Answer::No);
        design(u"FİLO SERVİS TEKLİFİ"_s, u"Satır Tutarı"_s);
        QVERIFY(ui->shown(ReplaceForeignTemplateQuestion()));
        // After No the stored bytes must be exactly the old ones, although the dialog had been
        // filled in and its save button pressed.
        QCOMPARE(value(u"SELECT RESIM FROM RESIMLER WHERE KOD = 'TEKLIF' AND TIP = 'T'"_s).toByteArray(), foreign);
        ui->answer(Answer::Yes);
        design(u"FİLO SERVİS TEKLİFİ"_s, u"Satır Tutarı"_s);
        // After Yes the row holds the program's own format: UTF-8 text whose first line is
        // #TEKLIF. The next print uses its title and amount heading in place of the built-in ones.
        QVERIFY(value(u"SELECT convert_from(RESIM, 'UTF8') FROM RESIMLER WHERE KOD = 'TEKLIF' AND TIP = 'T'"_s).toString().startsWith(u"#TEKLIF\n"_s));
        f.btnYazdirClick(pdf);
        text = PdfText(pdf);
        QVERIFY2(text.contains(u"FİLO SERVİS TEKLİFİ"_s) && text.contains(u"Satır Tutarı"_s), qPrintable(text));
        QVERIFY2(!text.contains(u"FİLO BAKIM TEKLİFİ"_s), qPrintable(text));
        // the own format read back: a template edited by hand that names an unknown column
        const OfferPrintTemplate t = ParseOfferTemplate(u"#TEKLIF\nBASLIK=X\nKOLON=TEKD_PIKOD;Kod;30\nKOLON=DROP TABLE;Y;10\n"_s);
        // Of the two KOLON lines one names no known column and is dropped without spoiling the
        // rest. The caption for the grand total is not given in the text and keeps its default.
        QCOMPARE(t.title, u"X"_s);
        QCOMPARE(t.columns.size(), 1);
        QCOMPARE(t.capTotal, u"Genel Toplam"_s);
        QVERIFY(ui->drained());
    }

    // The lines' export "L" is a workbook that openpyxl reads.
    void linesExport()
    {
        ScriptedUiScope ui;
        const double no = savedOffer();
        TFormTeklif f(0, 0, no);
        const QString file = tmp.filePath(u"satirlar.xlsx"_s);
        // The file name is queued before the click, as the export asks for it while the click is
        // handled.
        ui->fileName(file);
        click(&f, "btnExcel");
        const QString cells = ToolOutput(u"/usr/bin/python3"_s,
                                  {u"-c"_s, u"import sys, openpyxl\nws = openpyxl.load_workbook(sys.argv[1]).active\n"
                                            "print('|'.join(str(c.value) for r in ws.iter_rows() for c in r if c.value is not None))"_s,
                                   file});
        // 1500 is the amount of the labour line, 1.5 × 1000, so the check covers a calculated
        // figure besides the heading and the codes.
        QVERIFY2(cells.contains(u"P/İ Kod"_s) && cells.contains(u"FLT-100"_s) && cells.contains(u"TST-BK"_s) && cells.contains(u"1500"_s),
                 qPrintable(cells));
    }

    // --- the list ----------------------------------------------------------------------------

    void listSearch_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("names");   // in the default order, newest first
        QTest::newRow("lower case") << u"anadolu"_s << QStringList{u"ANADOLU LOJİSTİK"_s};
        QTest::newRow("without accents") << u"izmir"_s << QStringList{u"İZMİR TURİZM"_s};
        // Dotted and dotless i count as the same letter, so "İZ" finds both names; the next row
        // shows the same for a small dotless ı.
        QTest::newRow("dotted capital") << u"İZ"_s << QStringList{u"ızgara filo"_s, u"İZMİR TURİZM"_s};
        QTest::newRow("dotless small") << u"ız"_s << QStringList{u"ızgara filo"_s, u"İZMİR TURİZM"_s};
        QTest::newRow("cedilla") << u"cag"_s << QStringList{u"ÇAĞLAR OTO"_s};
        // TURİZM is the second word of a name, and the search looks at the beginning alone.
        QTest::newRow("begins with only") << u"turizm"_s << QStringList{};
        QTest::newRow("wildcard is a letter") << u"%"_s << QStringList{};
        QTest::newRow("empty") << u""_s << QStringList{u"ızgara filo"_s, u"ÇAĞLAR OTO"_s, u"İZMİR TURİZM"_s, u"ANADOLU LOJİSTİK"_s};
    }
    void listSearch()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, names);
        ScriptedUiScope ui;
        // Numbers and dates rise together, so newest first means 504 down to 501, the order the
        // expected lists use.
        db.execScript(u"INSERT INTO TEKLIFM (TEK_NO, TEK_TRH, MUS_ADI1, TEK_STATU) VALUES"
                      " (501, '2026-01-01', 'ANADOLU LOJİSTİK', 0), (502, '2026-02-01', 'İZMİR TURİZM', 0),"
                      " (503, '2026-03-01', 'ÇAĞLAR OTO', 0), (504, '2026-04-01', 'ızgara filo', 0)"_s);
        TFormBakTeklif l{QString()};
        l.edMusteriAdi->setText(typed);
        QTest::keyClick(l.edMusteriAdi, Qt::Key_Return);
        QStringList got;
        for (int r = 0; r < l.QTeklif->recordCount(); ++r) got << l.QTeklif->rowValue(r, u"MUS_ADI1"_s).toString();
        QCOMPARE(got, names);
        // another order keeps the condition
        l.cbSiralama->setCurrentIndex(0);
        // Setting the index from code does not emit activated(), which Qt keeps for a choice made
        // by the user, so the signal is sent by hand.
        Q_EMIT l.cbSiralama->activated(0);
        QCOMPARE(l.QTeklif->recordCount(), names.size());
    }

    // "Sil": after the question; an approved offer stays with its lines; "Seç" picks, closing
    // without choosing gives -1 and "Teklif Ekle" then adds nothing.
    void listDeleteAndPick()
    {
        ScriptedUiScope ui;
        const double open = savedOffer(0), approved = savedOffer(1);
        TFormBakTeklif l{QString()};
        // A form that has not been shown is never visible, so isVisible() alone would prove
        // nothing. isVisibleTo() tells whether the button would appear with the form, and in the
        // plain list it must not.
        QVERIFY(!l.btnSec->isVisible() && !l.btnSec->isVisibleTo(&l));
        QVERIFY(l.QTeklif->locate(u"TEK_NO"_s, approved));
        // Yes is queued on purpose: agreeing to the question must not be enough to delete an
        // approved offer.
        ui->answer(Answer::Yes);
        click(&l, "btnSil");
        QVERIFY(ui->shown(u"Teklif Onaylanmış Silinemez!"_s));
        QCOMPARE(value(u"SELECT count(*) FROM TEKLIFD WHERE TEKD_TEKNO = :N"_s, {{u"N"_s, approved}}).toInt(), 2);
        QVERIFY(l.QTeklif->locate(u"TEK_NO"_s, open));
        // The detail dataset follows the selected offer and shows its part and its labour line.
        QCOMPARE(l.QDetay->recordCount(), 2);
        ui->answer(Answer::No);
        click(&l, "btnSil");
        QCOMPARE(value(u"SELECT count(*) FROM TEKLIFM WHERE TEK_NO = :N"_s, {{u"N"_s, open}}).toInt(), 1);
        ui->answer(Answer::Yes);
        click(&l, "btnSil");
        QCOMPARE(value(u"SELECT count(*) FROM TEKLIFM WHERE TEK_NO = :N"_s, {{u"N"_s, open}}).toInt(), 0);
        QCOMPARE(value(u"SELECT count(*) FROM TEKLIFD WHERE TEKD_TEKNO = :N"_s, {{u"N"_s, open}}).toInt(), 0);
        QCOMPARE(l.QTeklif->recordCount(), 1);

        // The list runs modally inside PickAfterSalesOffer(), so what happens in it must be
        // scripted before the call.
        ui->onDialog(u"FormBakTeklif"_s, [](QDialog *d) {
            click(d, "btnKapat");
            return int(QDialog::Rejected);
        });
        QCOMPARE(PickAfterSalesOffer(u"TEKLIF"_s), -1.0);
        TFormTeklif f(1, 1, -1);
        ui->onDialog(u"FormBakTeklif"_s, [](QDialog *d) {
            click(d, "btnKapat");
            return int(QDialog::Rejected);
        });
        click(&f, "btnTeklifEkle");
        QCOMPARE(f.QTeklifD->recordCount(), 0);
        ui->onDialog(u"FormBakTeklif"_s, [approved](QDialog *d) {
            auto *list = static_cast<TFormBakTeklif *>(d);
            // Opened for picking, the same list does show the button that was hidden above.
            DIALOG_VERIFY(list->btnSec->isVisible());
            DIALOG_VERIFY(list->QTeklif->locate(u"TEK_NO"_s, approved));
            click(d, "btnSec");
            return d->result();
        });
        click(&f, "btnTeklifEkle");
        QCOMPARE(lines(f.QTeklifD), (QStringList{u"FLT-100:2"_s, u"TST-BK:1.5"_s}));
        QCOMPARE(f.QTeklifD->rowValue(0, u"TEKD_ISK"_s).toDouble(), 0.0);
        // Drops the unsaved header and the lines taken over, so this form leaves nothing in the
        // tables.
        f.QTeklifM->cancel();
        f.QTeklifD->cancelUpdates();
    }

    // A user whose fleet right is "O" opens offers and the list and changes nothing.
    void readOnlyRight()
    {
        ScriptedUiScope ui;
        // Saved while the user still has the full right; with "O" the save itself would be
        // refused.
        const double no = savedOffer();
        CurrentUser.diger09 = u"O"_s;
        // The counter table is part of the snapshot, so a number drawn for an offer that was then
        // refused would be noticed too.
        const QString before = TablesContent(db, {u"TEKLIFM"_s, u"TEKLIFD"_s, u"NEWTEKLF"_s});
        {
            TFormTeklif f(0, 0, no);
            for (const char *b : {"btnSakla", "btnDegistir", "btnTeklifEkle", "btnPaketEkle", "btnNetHesap", "btnMusteriSec",
                                  "btnIsontoUygula", "btnParcaFyt", "btnDizayn"})
                QVERIFY2(!Widget<QPushButton>(&f, QString::fromLatin1(b))->isEnabled(), b);
            QVERIFY(!f.gridLines->isEditable());
            auto *km = Widget<DBEdit>(&f, u"edKM"_s);
            km->setFocus();
            // Typing into a field normally starts an edit of the header; here the dataset must
            // stay in browse state.
            QTest::keyClicks(km, u"9"_s);
            QVERIFY(!f.QTeklifM->isEditing());
            // The search itself still works without the write right; what must not happen is the
            // adding. These three calls go past the disabled buttons, so the form's own methods
            // have to refuse as well, and the offer keeps its 2 lines.
            addPart(f, u"FLT-200"_s, u"FLT-200"_s);
            f.addPackage(9901);
            f.takeOverOffer(no);
            QVERIFY(!f.btnSaklaClick());
            QCOMPARE(f.QTeklifD->recordCount(), 2);
            click(&f, "btnKapat");
        }
        {
            TFormTeklif f(1, 1, -1);
            QVERIFY(!f.isReady());
            QVERIFY(ui->shown(u"Yeni Kayıt yetkiniz yok!"_s));
        }
        TFormBakTeklif l{QString()};
        for (const char *b : {"btnYeni", "btnKopyala", "btnSil"}) QVERIFY2(!Widget<QPushButton>(&l, QString::fromLatin1(b))->isEnabled(), b);
        // Viewing stays possible: the button that opens an existing offer is the one left enabled.
        QVERIFY(Widget<QPushButton>(&l, u"btnGorDuzenle"_s)->isEnabled());
        QCOMPARE(TablesContent(db, {u"TEKLIFM"_s, u"TEKLIFD"_s, u"NEWTEKLF"_s}), before);
    }

    // --- the menu ----------------------------------------------------------------------------

    void menuButtons()
    {
        ScriptedUiScope ui;
        CurrentUser.diger18 = u"Y"_s;
        CurrentUser.diger19 = u"T"_s;
        auto *menu = new TFormFiloMusteriMenu;
        // Closing may delete the menu. The QPointer turns null in that case, so the check accepts
        // a deleted menu as well as a hidden one, and the delete below cannot run twice.
        QPointer<TFormFiloMusteriMenu> alive = menu;
        menu->show();
        QCOMPARE(menu->btnFiloRapor->text(), u"Filo Müşteri Raporu"_s);
        QVERIFY(!menu->btnFiloRapor->isEnabled());   // the report slots are empty
        SaveScreenshot(menu, u"fleet_customer_menu.png"_s);
        QStringList opened;
        // Builds a handler that notes which dialog opened and closes it at once; the list is
        // captured by reference so that all four handlers write to the same one.
        const auto note = [&opened](const QString &name) {
            return [&opened, name](QDialog *d) {
                opened << d->objectName();
                d->reject();
                return int(QDialog::Rejected);
            };
        };
        for (const QString &n : {u"FormMusteriBr"_s, u"FormKampIEBak"_s, u"FormIPaketBak"_s, u"FormBakTeklif"_s}) ui->onDialog(n, note(n));
        for (const char *b : {"btnFiloHavuz", "btnFiloKampanya", "btnFiloPaket", "btnFiloTeklif"}) click(menu, b);
        QCOMPARE(opened, (QStringList{u"FormMusteriBr"_s, u"FormKampIEBak"_s, u"FormIPaketBak"_s, u"FormBakTeklif"_s}));
        QVERIFY(ui->drained());
        click(menu, "btnKapat");
        QApplication::processEvents();
        QVERIFY(!alive || !alive->isVisible());
        if (alive) delete alive.data();

        // with the report slots filled: no tax numbers, type 5, then the list without a park
        QStringList calls;
        QString answer = u"T"_s;
        Neighbours().getDealerVehicleSalesCriteria = [&](const QString &taxes, int type, TSorgu &s) {
            calls << u"criteria:"_s + taxes + u':' + QString::number(type);
            s.GeriDon = answer;
        };
        Neighbours().showDealerVehicleSalesInvoices = [&](const TSorgu &, FleetPark *park) {
            calls << (park ? u"list:park"_s : u"list:none"_s);
        };
        // A second menu is created now that the slots are filled; the first one had its report
        // button disabled because they were empty.
        TFormFiloMusteriMenu second;
        QVERIFY(second.btnFiloRapor->isEnabled());
        click(&second, "btnFiloRapor");
        answer = u"0"_s;
        click(&second, "btnFiloRapor");
        // The tax numbers are empty, hence the two colons in a row. The reply "T" leads on to the
        // list, while "0" ends after the criteria, so the second click adds one entry and not two.
        QCOMPARE(calls, (QStringList{u"criteria::5"_s, u"list:none"_s, u"criteria::5"_s}));
    }

    // The walk of a user: menu, the offers, a new offer for a customer of the pool, parts by
    // code and by name, labour and a package, discounts, save, reopen, copy, take-over and
    // deletes.
    void guiWalk()
    {
        ScriptedUiScope ui;
        // Saved first and approved by SQL afterwards. It serves twice: as the source of the lines
        // taken over and as the offer that must not be deleted.
        const double other = savedOffer();
        db.exec(u"UPDATE TEKLIFM SET TEK_STATU = 1 WHERE TEK_NO = :N"_s, {{u"N"_s, other}});
        TFormFiloMusteriMenu menu;
        menu.show();
        double created = -1;
        // The dialogs open inside one another, so each handler registers the next one just before
        // the click that opens it. That click returns once the inner dialog has closed, which
        // keeps the captured references valid. Inside the handlers DIALOG_VERIFY is used because
        // they must return a result.
        ui->onDialog(u"FormBakTeklif"_s, [&](QDialog *d) {
            auto *list = static_cast<TFormBakTeklif *>(d);
            ui->onDialog(u"FormTeklif"_s, [&](QDialog *e) {
                auto *f = static_cast<TFormTeklif *>(e);
                f->resize(1250, 880);
                QApplication::setActiveWindow(f);
                // the customer from the pool
                ui->onDialog(u"FormMusteriBr"_s, [](QDialog *p) {
                    auto *pool = static_cast<TFormListeBr *>(p);
                    DIALOG_VERIFY(pool->TableBr->locate(u"MUS_ID"_s, 3));
                    click(p, "btnSelect");
                    return p->result();
                });
                click(f, "btnMusteriSec");
                DIALOG_VERIFY(f->QTeklifM->value(u"MUS_ADI1"_s).toString() == u"İZMİR TURİZM"_s);
                auto *org = Widget<QComboBox>(f, u"cbORG_TIP"_s);
                org->setCurrentIndex(org->findData(1));
                // As with the list's sort box, the signal that stands for the user's choice has to
                // be sent by hand for the value to reach the offer.
                Q_EMIT org->activated(org->currentIndex());
                DIALOG_VERIFY(f->QTeklifM->value(u"ORG_TIP"_s).toInt() == 1);
                // The old content is selected so that typing replaces it, and leaving the field
                // hands the new rate to the dataset.
                for (const char *field : {"edISK_YP", "edISK_ISC", "edISK_DGR1"}) {
                    auto *e = Widget<DBEdit>(f, QString::fromLatin1(field));
                    e->setFocus();
                    e->selectAll();
                    QTest::keyClicks(e, u"10"_s);
                    e->clearFocus();
                }
                // The part is added without committing, so that the quantity can be typed into the
                // open cell as a user would do it.
                addPart(*f, u"FLT-1"_s, u"FLT-100"_s, false, false);
                // the quantity cell is open after the add
                QLineEdit *cell = nullptr;
                // The cell editor is a child of the grid's viewport; hidden editors may be there
                // too, so the visible one is taken.
                for (QLineEdit *c : f->gridLines->treeView()->viewport()->findChildren<QLineEdit *>())
                    if (c->isVisible()) cell = c;
                DIALOG_VERIFY(cell);
                cell->selectAll();
                QTest::keyClicks(cell, u"3"_s);
                f->gridLines->commitEdits();
                addPart(*f, u"motor"_s, u"OIL-530"_s, true);
                addLabour(*f, u"TST-FR"_s);
                f->addPackage(9901);
                click(f, "btnIsontoUygula");
                DIALOG_VERIFY(f->btnKart->isEnabled());
                f->pcAlt->setCurrentIndex(0);
                SaveScreenshot(f, u"offer_editor_stock.png"_s);
                f->pcAlt->setCurrentIndex(1);
                SaveScreenshot(f, u"offer_editor_labour.png"_s);
                DIALOG_VERIFY(f->btnSaklaClick());
                // Set only after a successful save. If a check fails earlier it stays at -1, and
                // the list's handler stops at its own check.
                created = f->offerNo();
                click(f, "btnKapat");
                return int(QDialog::Accepted);
            });
            click(d, "btnYeni");
            DIALOG_VERIFY(created > 0);
            DIALOG_VERIFY(list->QTeklif->locate(u"TEK_NO"_s, created));
            // Five lines: the two parts and the labour added by hand, plus FLT-200 and TST-BK from
            // the package, whose FLT-100 went into the existing line.
            DIALOG_VERIFY(list->QDetay->recordCount() == 5);
            SaveScreenshot(list, u"offer_list.png"_s);
            // reopened: what was saved
            ui->onDialog(u"FormTeklif"_s, [&](QDialog *e) {
                auto *f = static_cast<TFormTeklif *>(e);
                DIALOG_VERIFY(f->QTeklifM->state() == Dataset::Browse);
                // FLT-100 has the 3 typed into the cell and 2 from the package; the other
                // quantities are as added.
                DIALOG_VERIFY(lines(f->QTeklifD)
                              == (QStringList{u"FLT-100:5"_s, u"OIL-530:1"_s, u"TST-FR:0.8"_s, u"FLT-200:1"_s, u"TST-BK:1.5"_s}));
                DIALOG_VERIFY(f->QTeklifD->rowValue(1, u"TEKD_ISK"_s).toDouble() == 10.0);
                click(f, "btnKapat");
                return int(QDialog::Accepted);
            });
            click(d, "btnGorDuzenle");
            // a copy, with the lines of the other offer taken over
            ui->onDialog(u"FormTeklif"_s, [&](QDialog *e) {
                auto *f = static_cast<TFormTeklif *>(e);
                DIALOG_VERIFY(f->offerNo() > created);
                ui->onDialog(u"FormBakTeklif"_s, [&](QDialog *p) {
                    DIALOG_VERIFY(static_cast<TFormBakTeklif *>(p)->QTeklif->locate(u"TEK_NO"_s, other));
                    click(p, "btnSec");
                    return p->result();
                });
                click(f, "btnTeklifEkle");
                // The other offer brings 2 of FLT-100 and 1.5 of TST-BK, so 5 becomes 7 and 1.5
                // becomes 3, while the lines it does not have stay as they were.
                DIALOG_VERIFY(lines(f->QTeklifD)
                              == (QStringList{u"FLT-100:7"_s, u"OIL-530:1"_s, u"TST-FR:0.8"_s, u"FLT-200:1"_s, u"TST-BK:3"_s}));
                DIALOG_VERIFY(f->btnSaklaClick());
                click(f, "btnKapat");
                return int(QDialog::Accepted);
            });
            click(d, "btnKopyala");
            list->listele();
            // The approved offer, the new one and its copy.
            DIALOG_VERIFY(list->QTeklif->recordCount() == 3);
            // delete: the approved one refused, the new one gone
            DIALOG_VERIFY(list->QTeklif->locate(u"TEK_NO"_s, other));
            ui->answer(Answer::Yes);
            click(d, "btnSil");
            DIALOG_VERIFY(list->QTeklif->locate(u"TEK_NO"_s, created));
            ui->answer(Answer::Yes);
            click(d, "btnSil");
            DIALOG_VERIFY(list->QTeklif->recordCount() == 2);
            click(d, "btnKapat");
            return int(QDialog::Rejected);
        });
        click(&menu, "btnFiloTeklif");
        QVERIFY(ui->drained());
        QVERIFY(ui->shown(u"Teklif Onaylanmış Silinemez!"_s));
        // What is left is the approved offer and the copy: deleting the original takes its own
        // lines and does not touch the copy made from it.
        QCOMPARE(value(u"SELECT count(*) FROM TEKLIFM"_s).toInt(), 2);
        QCOMPARE(value(u"SELECT count(*) FROM TEKLIFD WHERE TEKD_TEKNO = :N"_s, {{u"N"_s, created}}).toInt(), 0);
    }
};

// The class has Q_OBJECT inside a .cpp file, so the moc output has to be included after it, as the
// last line does.
VELMORA_TEST_MAIN(TstAfterSalesOffers)
#include "tst_after_sales_offers.moc"
