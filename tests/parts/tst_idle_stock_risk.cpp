// The idle stock query as one case table (a report 16 days old, quantity 0, not idle, a
// dealer of both organisations, "%" or the exact code, letter case, part name, the part
// organisation), its sort and second Enter, the single window; and the dealer risk form: a
// missing choice, the organisation "-" passed as 0, the bound user's dealers, the printout
// read back with pdftotext.
#include "core/db/dataset.h"
#include "core/dm/data_module.h"
#include "core/dm/dealer_risk.h"
#include "core/print/report_print.h"
#include "parts/idle_stock.h"
#include "parts/parts_services.h"
#include "tests/core/tst_startup_fixture.h"
#include "tests/parts/parts_fixture.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_main.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {
// A closed dataset gives an empty list, the same as an open one without rows, so a test that needs
// the difference checks isActive() itself. The order of the rows is kept, so comparing the list
// also checks the sort.
QStringList rowsOf(Dataset *ds)
{
    QStringList out;
    if (!ds->isActive()) return out;
    for (int r = 0; r < ds->recordCount(); ++r)
        out << ds->rowValue(r, u"SER_KOD"_s).toString() + u'/' + ds->rowValue(r, u"STOK_KOD"_s).toString();
    return out;
}
// Picks by the item's data, not its text. findData gives -1 for a value that is not listed, which
// leaves the box with nothing chosen, so a missing dealer shows up later as a wrong result and not
// here.
void choose(QComboBox *c, const QVariant &value)
{
    c->setCurrentIndex(c->findData(value));
}
}   // namespace

// Drives the idle stock window and the dealer risk form as a user would, against a real database.
// The rows are loaded again before each test and each table row, the forms read them through the
// main connection, and the results are read from the form's dataset, its last statement or the
// printed text. The connection must be open and set as the main one before a form is built, and
// CurrentUser must be set before that too, because the forms fix their lists and locks from it.
class TstIdleStockRisk : public QObject {
    Q_OBJECT
    std::unique_ptr<StartupTestEnv> env;

    // The fixture writes through the same connection that is set as the main one, so the forms see
    // its rows without a second session.
    PgConnection &db() { return DM1().Database1(); }

private Q_SLOTS:
    void initTestCase()
    {
        // The startup environment comes first, before the data module is used; only then is its
        // connection opened and made the main one.
        env = std::make_unique<StartupTestEnv>();
        DM1().Database1().open(PartsDbSettings());
        SetMainConnection(&DM1().Database1());
    }
    void cleanupTestCase() { SetMainConnection(nullptr); }
    void init()
    {
        // Runs before each data row as well as each test, so the organisation that boundUser sets
        // does not reach the tests after it.
        CurrentUser = PartsUser();
        LoadPartsFixture(db());
        // Ages are counted back from the server clock, so the rows never grow old. Of the seven,
        // three must stay out of the results: ABC-002 at 16 days, the quantity 0 and the "H" one.
        // The row of 14 days is already a moment older when the query runs and is still expected,
        // so the limit lies between that and 16 days. The upsert gives the three dealers these
        // organisations even if the fixture has already loaded them.
        db().execScript(
            u"INSERT INTO SERVISLR (SER_KOD, SER_ADI2, SEHIR, ORG_TIP) VALUES ('0000600210', 'OTOMOTİV BAYİ', 'İZMİR', 1),"
            " ('0000600301', 'OTOBÜS BAYİ', 'BURSA', 2), ('0000600400', 'İKİ ORG BAYİ', 'BURSA', 3)"
            " ON CONFLICT (SER_KOD) DO UPDATE SET SER_ADI2 = EXCLUDED.SER_ADI2, SEHIR = EXCLUDED.SEHIR, ORG_TIP = EXCLUDED.ORG_TIP;"
            "INSERT INTO SERSTK (SER_KOD, STOK_KOD, MIKTAR, ATIL, UPTRH) VALUES"
            " ('0000600210', 'ABC-001', 3, 'E', clock_timestamp() - interval '2 days'),"
            " ('0000600301', 'ABC-001', 1, 'E', clock_timestamp() - interval '14 days'),"
            " ('0000600301', 'ABC-002', 2, 'E', clock_timestamp() - interval '16 days'),"
            " ('0000600400', 'abc-002', 4, 'E', clock_timestamp()),"
            " ('0000600400', 'ABC-001', 0, 'E', clock_timestamp()),"
            " ('0000600210', 'TB-500', 5, 'H', clock_timestamp()),"
            " ('0000600400', 'TB-500', 6, 'E', clock_timestamp() - interval '1 day');"_s);
    }

    void idleStock_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");     // typed in the name box (code box empty)
        QTest::addColumn<int>("dealerOrg");
        QTest::addColumn<int>("partOrg");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("exact code; 16 days, quantity 0 left out") << u"ABC-001"_s << QString() << 0 << 0
                                                                  << QStringList{u"0000600210/ABC-001"_s, u"0000600301/ABC-001"_s};
        QTest::newRow("code with %, any letter case") << u"abc%"_s << QString() << 0 << 0
                                                      << QStringList{u"0000600210/ABC-001"_s, u"0000600301/ABC-001"_s,
                                                                     u"0000600400/abc-002"_s};
        QTest::newRow("code without % is exact") << u"ABC"_s << QString() << 0 << 0 << QStringList{};
        QTest::newRow("not idle left out") << u"TB-500"_s << QString() << 0 << 0 << QStringList{u"0000600400/TB-500"_s};
        // ORG_TIP works as a mask: 1 and 2 are the single organisations and 3 is both. Of the four
        // rows that "%" can reach, organisation 1 keeps dealer 0000600210 (1) and both rows of
        // 0000600400 (3), and drops 0000600301 (2).
        QTest::newRow("dealer organisation 1 takes mask 3") << u"%"_s << QString() << 1 << 0
                                                            << QStringList{u"0000600210/ABC-001"_s, u"0000600400/abc-002"_s,
                                                                           u"0000600400/TB-500"_s};
        QTest::newRow("dealer organisation 2 takes mask 3") << u"%"_s << QString() << 2 << 0
                                                            << QStringList{u"0000600301/ABC-001"_s, u"0000600400/abc-002"_s,
                                                                           u"0000600400/TB-500"_s};
        // The part's organisation is a condition of its own: abc-002 is dropped for 2 and is the
        // one part left for 1, although its dealer belongs to both.
        QTest::newRow("part organisation 1") << u"%"_s << QString() << 0 << 1 << QStringList{u"0000600400/abc-002"_s};
        QTest::newRow("part organisation 2") << u"%"_s << QString() << 0 << 2
                                             << QStringList{u"0000600210/ABC-001"_s, u"0000600301/ABC-001"_s,
                                                            u"0000600400/TB-500"_s};
        // In Turkish the capital of "ı" is "I" and that of "i" is "İ", so a plain lower-casing
        // that turns "I" into "i" would miss matches here.
        QTest::newRow("part name, Turkish letter case") << QString() << u"%ışık%"_s << 0 << 0
                                                        << QStringList{u"0000600210/ABC-001"_s, u"0000600301/ABC-001"_s,
                                                                       u"0000600400/abc-002"_s};
    }
    void idleStock()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(int, dealerOrg);
        QFETCH(int, partOrg);
        QFETCH(QStringList, rows);
        ScriptedUiScope ui;
        TFormAtilSorgula f;
        f.show();
        choose(f.cbBayiOrg, dealerOrg);
        choose(f.cbYPOrg, partOrg);
        if (!name.isEmpty()) {
            f.edParcaAdi->setText(name);
            f.runQuery(TFormAtilSorgula::Box::Name);
        } else {
            f.edParcaKod->setText(code);
            f.runQuery(TFormAtilSorgula::Box::Code);
        }
        QCOMPARE(rowsOf(f.QAtil), rows);
        // Every typed value is bound, never part of the statement.
        if (!code.isEmpty()) QVERIFY(!f.lastStatement().contains(code));
        // Both boxes search through this one placeholder. The check above skips an empty code
        // because every string contains the empty one, so it would fail for the part name row.
        QVERIFY(f.lastStatement().contains(u":ARANAN"_s));
        QCOMPARE(ui->messages.size(), 0);
    }

    // The dealer condition, the sort and its re-run, the second Enter, the hints, one window.
    void queryWindow()
    {
        ScriptedUiScope ui;
        ShowIdleStockQuery();
        // The window belongs to the application, not to the test, and goes away after its close;
        // QPointer then turns null, which the wait at the end relies on. A plain pointer would be
        // left dangling.
        QPointer<TFormAtilSorgula> f;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *a = dynamic_cast<TFormAtilSorgula *>(w)) f = a;
        QVERIFY(f);
        choose(f->cbBayi, u"0000600400"_s);
        f->edParcaKod->setText(u"%"_s);
        f->enterInBox(TFormAtilSorgula::Box::Code);
        QCOMPARE(rowsOf(f->QAtil), (QStringList{u"0000600400/abc-002"_s, u"0000600400/TB-500"_s}));
        QVERIFY(f->lastValues().contains(u"0000600400"_s));
        choose(f->cbBayi, QString());
        f->rbStokKod->setChecked(true);   // re-runs in the new order
        // The earlier result held dealer 0000600400 alone, so a first row of 0000600210 shows that
        // the query did run again, now without the dealer condition.
        QCOMPARE(rowsOf(f->QAtil).first(), u"0000600210/ABC-001"_s);
        QCOMPARE(rowsOf(f->QAtil).last(), u"0000600400/TB-500"_s);
        // A second Enter in the same box moves to the grid without a new query; the next one
        // queries again.
        f->QAtil->close();
        // The dataset was closed by hand so that a new query can be told from an old result: it
        // stays closed after this Enter and is open after the next. The re-run by the sort button
        // in between does not count as an Enter.
        f->enterInBox(TFormAtilSorgula::Box::Code);
        QVERIFY(!f->QAtil->isActive());
        f->enterInBox(TFormAtilSorgula::Box::Code);
        QVERIFY(f->QAtil->isActive());
        SaveScreenshot(f, u"parts_idle_stock.png"_s);
        // Opening again brings the same window with its result.
        ShowIdleStockQuery();
        int windows = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (dynamic_cast<TFormAtilSorgula *>(w) && w->isVisible()) ++windows;
        QCOMPARE(windows, 1);
        QVERIFY(f->QAtil->isActive());
        f->close();
        QTRY_VERIFY(!f);
    }

    // A user of the automotive organisation: both organisation lists set and locked, the
    // dealer list of his organisation only.
    void boundUser()
    {
        // Must be set before the forms are built. Dealer 0000600400 has the mask 3 and so stays in
        // the list of organisation 1, while 0000600301 with 2 is missing from it.
        CurrentUser.org_tip = 1;
        ScriptedUiScope ui;
        TFormAtilSorgula f;
        f.show();
        QVERIFY(!f.cbBayiOrg->isEnabled());
        QVERIFY(!f.cbYPOrg->isEnabled());
        QCOMPARE(f.cbBayiOrg->currentData().toInt(), 1);
        QVERIFY(f.cbBayi->findData(u"0000600301"_s) < 0);
        QVERIFY(f.cbBayi->findData(u"0000600400"_s) >= 0);
        TFormRisk r;
        r.show();
        QVERIFY(!r.cbOrg->isEnabled());
        QVERIFY(r.cbBayi->findData(u"0000600301"_s) < 0);
        QVERIFY(r.cbBayi->findData(u"0000600210"_s) >= 0);
    }

    // The risk report: every missing choice asks for it; organisation "-" is a choice (0).
    void dealerRisk_data()
    {
        QTest::addColumn<QString>("dealer");
        QTest::addColumn<int>("org");    // -1 not chosen
        QTest::addColumn<int>("kind");   // -1 not chosen
        QTest::addColumn<bool>("prints");
        QTest::newRow("no dealer") << QString() << 1 << 1 << false;
        QTest::newRow("no organisation") << u"0000600210"_s << -1 << 1 << false;
        QTest::newRow("no credit-control kind") << u"0000600210"_s << 1 << -1 << false;
        // The value 0 is a real choice here, which is why "not chosen" is -1 in this table and the
        // test picks an item for anything from 0 up.
        QTest::newRow("organisation -") << u"0000600210"_s << 0 << 1 << true;
        QTest::newRow("all chosen") << u"0000600210"_s << 1 << 2 << true;
    }
    void dealerRisk()
    {
        QFETCH(QString, dealer);
        QFETCH(int, org);
        QFETCH(int, kind);
        QFETCH(bool, prints);
        // The kinds are loaded before the form is built, so that its list can offer them. ON
        // CONFLICT lets the insert run again for the next data row if they are still there.
        db().execScript(u"INSERT INTO BAYIRTKKT (KKT_ID, KKT_AD) VALUES (1, 'Yedek Parça'), (2, 'Araç') ON CONFLICT DO NOTHING;"_s);
        ScriptedUiScope ui;
        TFormRisk f;
        f.show();
        if (!dealer.isEmpty()) choose(f.cbBayi, dealer);
        if (org >= 0) choose(f.cbOrg, org);
        if (kind >= 0) choose(f.cbKKT, kind);
        bool previewed = false;
        // The handler is set just for the rows that should print, and it closes the preview with
        // Rejected, so nothing goes to a printer.
        if (prints) ui->onDialog(u"PrintPreview"_s, [&](QDialog *) { previewed = true; return int(QDialog::Rejected); });
        QCOMPARE(f.btnRaporClick(), prints);
        QCOMPARE(previewed, prints);
        QCOMPARE(ui->shown(u"Bayi, Organizasyon ve Kredi Kontrol Türünü seçiniz!"_s), !prints);
        if (!prints) return;
        // The printout of the same choices, read back.
        QTemporaryDir dir;
        const QString pdf = dir.filePath(u"risk.pdf"_s);
        // WritePdf returns an error text, empty when it worked; comparing it with an empty string
        // puts the error into the test's output.
        QCOMPARE(WritePdf(BuildDealerRiskDocument(ReadDealerRisk(dealer, org, kind)), pdf), QString());
        QProcess p;
        p.start(u"pdftotext"_s, {u"-layout"_s, pdf, u"-"_s});
        // pdftotext has to be installed and on the path: if it cannot start, the wait returns
        // false and the test fails here. "-layout" keeps the columns and the last "-" sends the
        // text to standard output.
        QVERIFY(p.waitForFinished(30000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY2(text.contains(u"OTOMOTİV BAYİ"_s) || text.contains(u"0000600210"_s), qPrintable(text.left(400)));
        if (kind == 2) QVERIFY2(text.contains(u"Araç"_s), qPrintable(text.left(400)));
        SaveScreenshot(&f, u"parts_dealer_risk.png"_s);
    }
};

// The class with Q_OBJECT stands in a .cpp file, so the .moc file must be included after it;
// without that its meta-object is not linked.
VELMORA_TEST_MAIN(TstIdleStockRisk)
#include "tst_idle_stock_risk.moc"
