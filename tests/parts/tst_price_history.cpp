// The price history: opened for a part code it searches at once for rows whose code contains
// it, newest first, limited to the user's organisation, and refuses every change.
#include "core/db/dataset.h"
#include "core/lists/liste_br.h"
#include "parts/parts_services.h"
#include "tests/parts/parts_fixture.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_main.h"

#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

// Opens the price history through ShowPriceHistory with scripted dialogs. A handler registered
// before the call reads the form while it is open and supplies the dialog's result, so the checks
// afterwards work on values captured inside it. One test covers browsing under different
// organisations, the other picking a row.
class TstPriceHistory : public QObject {
    Q_OBJECT
    PgConnection db;

private Q_SLOTS:
    void initTestCase()
    {
        db.open(PartsDbSettings());
        SetMainConnection(&db);
    }
    // db is a member of this object, so the main connection is cleared before db is destroyed.
    void cleanupTestCase() { SetMainConnection(nullptr); }
    void init()
    {
        LoadPartsFixture(db);
        // Row 3 has TB-500 inside a longer code, so only a contains search finds it; row 2 is the
        // one row of organisation 1.
        db.exec(u"INSERT INTO STOKFYTLIST (ROW_ID, STOK_KOD_NO, ORG_TIP, FIYAT, DOVIZ) VALUES"
                " (1, 'TB-500', 2, 10, 'EUR'), (2, 'TB-500', 1, 11, 'EUR'), (3, 'XTB-500Y', 2, 12, 'EUR'),"
                " (4, 'TB-500', 2, 13, 'EUR'), (5, 'ABC-001', 2, 14, 'EUR')"_s);
    }

    void organisationAndSearch_data()
    {
        QTest::addColumn<int>("org");
        QTest::addColumn<QList<int>>("rows");
        QTest::newRow("bus user: bus rows, newest first") << 2 << QList<int>{4, 3, 1};
        QTest::newRow("automotive user") << 1 << QList<int>{2};
        // Organisation 3 covers 1 and 2; row 5 still stays out because ABC-001 does not contain
        // TB-500.
        QTest::newRow("both: every row") << 3 << QList<int>{4, 3, 2, 1};
        QTest::newRow("no organisation: none") << 0 << QList<int>{};
    }
    void organisationAndSearch()
    {
        QFETCH(int, org);
        QFETCH(QList<int>, rows);
        CurrentUser = PartsUser(u"Y"_s, org);
        ScriptedUiScope ui;
        QList<int> shown;
        // Starts false so the test fails if the handler never runs; for organisation 0 the empty
        // list alone would still compare equal.
        bool readOnly = false;
        ui->onDialog(u"FormFiyatGecmis"_s, [&](QDialog *d) {
            auto *f = static_cast<TFormListeBr *>(d);
            for (int r = 0; r < f->TableBr->recordCount(); ++r) shown << f->TableBr->rowValue(r, u"ROW_ID"_s).toInt();
            readOnly = !f->btnNew->isVisible() && !f->btnEdit->isVisible() && !f->btnDelete->isVisible()
                       && !f->btnExport->isVisible() && !f->btnSelect->isVisible();
            if (org == 3) SaveScreenshot(d, u"parts_price_history.png"_s);
            return int(QDialog::Rejected);
        });
        QCOMPARE(ShowPriceHistory(u"TB-500"_s, 0), QString());
        QCOMPARE(shown, rows);
        QVERIFY(readOnly);
        QVERIFY(ui->drained());
    }

    // As a picker the chosen row's ROW_ID comes back as text.
    void picker()
    {
        CurrentUser = PartsUser(u"Y"_s, 3);
        ScriptedUiScope ui;
        ui->onDialog(u"FormFiyatGecmis"_s, [](QDialog *d) {
            auto *f = static_cast<TFormListeBr *>(d);
            f->TableBr->locate(u"ROW_ID"_s, 5);
            f->btnSelect->setFocus();
            f->btnSelectClick();
            // Passes on the result btnSelectClick left on the dialog instead of forcing an accept
            // from the script.
            return d->result();
        });
        QCOMPARE(ShowPriceHistory(u"ABC"_s, 1), u"5"_s);
    }
};

VELMORA_TEST_MAIN(TstPriceHistory)
#include "tst_price_history.moc"
