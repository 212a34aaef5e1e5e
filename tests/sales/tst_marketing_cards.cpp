// Marketing customer cards: the sheet's dates, the import (a second run adds nothing, bad rows
// are listed while the good ones are stored, a damaged file changes nothing), the close box
// and the card-number search.
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/excel/excel_reader.h"
#include "core/runtime/runtime_state.h"
#include "sales/marketing_cards.h"
#include "sales/sales_services.h"
#include "tests/sales/sales_fixture.h"
#include "tests/support/robot.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_main.h"
#include "tests/support/xlsx_writer.h"

#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Each dialog test registers a handler with onDialog and then calls ShowMarketingCustomerCards,
// which runs the handler on the open form. The handler clicks and types, and copies what it sees
// into locals that are checked after the call returns. The other half of each check is the MUSKART
// table, read back through cards(); init() reseeds it before every data row, so no test depends on
// what another left there.
class TstMarketingCards : public QObject {
    Q_OBJECT
    SalesMainConnection db;
    QTemporaryDir tmp;

    // Gives the whole register as one string, cards joined by ";". concat_ws skips NULLs, so a
    // card without dates reads "ESKİ,K-1,1", and one with a single date does not show which of the
    // two it is. COALESCE turns the NULL that string_agg gives for an empty table into "".
    QString cards()
    {
        // Sorting is by card number as text: K-1, K-10, K-2. The tests that append to an earlier
        // cards() string rely on their new numbers sorting after K-10.
        return db.exec(u"SELECT COALESCE(string_agg(concat_ws(',', MUS_ADI, KART_ID, to_char(BAS_TRH, 'YYYY-MM-DD'),"
                       " to_char(BIT_TRH, 'YYYY-MM-DD'), STATU), ';' ORDER BY KART_ID), '') FROM MUSKART"_s)
            .value(0, 0)
            .toString();
    }
    // Runs "&Excelden Aktar" on the file; the memo's lines.
    QStringList runImport(const QString &file, QStringList *shown = nullptr)
    {
        ScriptedUiScope ui;
        // The answer and the file name must be queued before the dialog opens, because the click
        // on btnExcel runs inside the handler.
        ui->answer(Answer::Yes).fileName(file);
        QStringList memo;
        ui->onDialog(u"FormMusteriKartBr"_s, [&](QDialog *d) {
            auto *f = static_cast<TFormMusteriKartBr *>(d);
            QTest::mouseClick(f->btnExcel, Qt::LeftButton);
            // A hidden memo leaves the list empty, while a visible memo without text would give
            // one empty string, so the two cases stay distinct.
            if (f->mmSonuc->isVisibleTo(f)) memo = f->mmSonuc->toPlainText().split(u'\n');
            SaveScreenshot(d, u"sales_marketing_cards.png"_s);
            return int(QDialog::Rejected);
        });
        ShowMarketingCustomerCards();
        // The texts are copied out before ui goes out of scope. Assignment replaces the caller's
        // list, so a second run with the same list holds only its own messages.
        if (shown) *shown = ui->texts();
        return memo;
    }

private Q_SLOTS:
    void init()
    {
        CurrentUser = SalesUser();
        // K-1 is a prefix of K-10, which lets search() tell an exact match (one row) from a
        // pattern (two rows). Both cards have NULL dates.
        db.execScript(u"DELETE FROM MUSKART; INSERT INTO MUSKART (MUS_ADI, KART_ID, STATU) VALUES ('ESKİ', 'K-1', 1), ('DİĞER', 'K-10', 1);"_s);
    }

    void sheetDates_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QDate>("date");
        QTest::newRow("date cell") << int(ExcelCell::Date) << QVariant(QDate(2024, 12, 31)) << QDate(2024, 12, 31);
        QTest::newRow("dd.mm.yyyy text") << int(ExcelCell::Text) << QVariant(u"31.12.2024"_s) << QDate(2024, 12, 31);
        QTest::newRow("dd/mm/yyyy text") << int(ExcelCell::Text) << QVariant(u"31/12/2024"_s) << QDate(2024, 12, 31);
        // QDate() is the invalid date: from here down, each row expects the cell to yield no date
        // at all.
        QTest::newRow("another layout") << int(ExcelCell::Text) << QVariant(u"2024-12-31"_s) << QDate();
        QTest::newRow("no such day") << int(ExcelCell::Text) << QVariant(u"31.02.2024"_s) << QDate();
        QTest::newRow("short year") << int(ExcelCell::Text) << QVariant(u"31.12.24"_s) << QDate();
        // The cell type decides: a Number cell is expected to give no date, even though a Date
        // cell does.
        QTest::newRow("a number") << int(ExcelCell::Number) << QVariant(45657.0) << QDate();
        QTest::newRow("empty") << int(ExcelCell::Empty) << QVariant() << QDate();
    }
    void sheetDates()
    {
        QFETCH(int, type);
        QFETCH(QVariant, value);
        QFETCH(QDate, date);
        ExcelCell c;
        c.type = ExcelCell::Type(type);
        c.value = value;
        QCOMPARE(CardSheetDate(c), date);
    }

    // The sheet's new cards go in with STATU 1; the known card and the one without number are
    // passed over; the second run adds nothing and lists every card as known.
    void importTwice()
    {
        const QString file = tmp.filePath(u"kart.xlsx"_s);
        // The first row holds headings and must not become a card. K-3 has its date in a layout
        // that CardSheetDate does not read, so the card is expected without it.
        writeXlsx(file, QJsonArray{QJsonArray{u"Müşteri Adı"_s, u"Kart No"_s, u"Başlangıç"_s, u"Bitiş"_s},
                                   QJsonArray{u"AYŞE ÇELİK"_s, u"K-2"_s, u"31.12.2024"_s, xlsxDate("2026-12-31")},
                                   QJsonArray{u"ALİ"_s, u"K-3"_s, u"2024-12-31"_s, QJsonValue()},
                                   QJsonArray{u"ESKİ"_s, u"K-1"_s, QJsonValue(), QJsonValue()},
                                   QJsonArray{u"BOŞ"_s, QJsonValue(), QJsonValue(), QJsonValue()}});
        QStringList shown;
        QCOMPARE(runImport(file, &shown), QStringList{u"ESKİ/K-1 kart id mevcut"_s});
        QVERIFY(shown.contains(u"Aktarım tamamlandı"_s));
        QCOMPARE(cards(), u"ESKİ,K-1,1;DİĞER,K-10,1;AYŞE ÇELİK,K-2,2024-12-31,2026-12-31,1;ALİ,K-3,1"_s);
        const QString after = cards();
        // The memo follows the order of the sheet, K-2, K-3, K-1, and not that of the card
        // numbers. The row without a number appears in neither run.
        QCOMPARE(runImport(file), QStringList({u"AYŞE ÇELİK/K-2 kart id mevcut"_s, u"ALİ/K-3 kart id mevcut"_s,
                                               u"ESKİ/K-1 kart id mevcut"_s}));
        QCOMPARE(cards(), after);
    }

    // Each good row is stored and each bad one listed with its reason: a date that is no day of
    // the calendar leaves that date empty and keeps the card, "/" dates are read, a too-long
    // name is refused alone. A damaged file changes nothing.
    void badRowsListedOthersStored()
    {
        const QString before = cards();
        const QString file = tmp.filePath(u"hatali.xlsx"_s);
        // One character over the limit of 50 that the expected message names.
        const QString longName = QString(51, u'A');
        writeXlsx(file, QJsonArray{QJsonArray{u"Ad"_s, u"Kart"_s, u"Baş"_s, u"Bit"_s},
                                   QJsonArray{u"İYİ"_s, u"K-5"_s, u"01/01/2025"_s, u"31/12/2025"_s},
                                   QJsonArray{u"KÖTÜ"_s, u"K-6"_s, u"31.02.2024"_s, u"30.06.2024"_s},
                                   QJsonArray{longName, u"K-7"_s, u"01.01.2025"_s, QJsonValue()},
                                   QJsonArray{u"SON"_s, u"K-8"_s, QJsonValue(), QJsonValue()}});
        QStringList shown;
        // Only the refused card gets a line; K-6 loses its start date without one. The start date
        // is shown as the sheet has it, and the missing end date leaves "etrh:" blank.
        QCOMPARE(runImport(file, &shown), QStringList{longName + u"/K-7 btrh:01.01.2025 etrh: hata:Müşteri adı 50 karakterden uzun"_s});
        QVERIFY(shown.contains(u"Aktarım tamamlandı"_s));
        // The one date of K-6 is its end date, 30.06.2024.
        QCOMPARE(cards(), before + u";İYİ,K-5,2025-01-01,2025-12-31,1;KÖTÜ,K-6,2024-06-30,1;SON,K-8,1"_s);
        const QString imported = cards();

        const QString damaged = tmp.filePath(u"bozuk.xlsx"_s);
        QFile f(damaged);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The file begins like a zip archive, as a workbook does, but only plain text follows.
        f.write("PK\x03\x04 this is no workbook");
        f.close();
        runImport(damaged, &shown);
        // The isEmpty test comes first because last() must not be called on an empty list.
        QVERIFY2(!shown.isEmpty() && shown.last().startsWith(u"Hata:"_s), qPrintable(shown.join(u"|"_s)));
        QCOMPARE(cards(), imported);
    }

    // The close box with a new card whose cell is still open asks the question the other ways
    // out ask: Cancel keeps the register and what was typed, No drops the card, Yes stores it.
    void closeBoxAsks_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("cancel, then no") << false;
        QTest::newRow("yes") << true;
    }
    void closeBoxAsks()
    {
        QFETCH(bool, save);
        const QString before = cards();
        ScriptedUiScope ui;
        bool kept = false, editorOpen = false;
        // Starts at -1 so that the comparison with 1 fails if the handler never runs.
        int asked = -1;
        ui->onDialog(u"FormMusteriKartBr"_s, [&](QDialog *d) {
            auto *f = static_cast<TFormMusteriKartBr *>(d);
            Robot r(d);
            r.click(u"navEkle"_s);
            const int row = f->QKart->recNo();
            r.typeInCell(u"gridKart"_s, row, u"MUS_ADI"_s, u"YENİ MÜŞTERİ"_s);
            r.typeInCell(u"gridKart"_s, row, u"KART_ID"_s, u"K-77"_s);
            // Must be read before the close box is clicked; it proves that the card number was
            // still in an open cell editor at that moment.
            editorOpen = r.cellEditorOpen(u"gridKart"_s);
            if (!save) {
                ui->answer(Answer::Cancel);
                r.closeBox();
                // The dataset holding K-77 after Cancel shows that the text of the open cell
                // reached the record and was not lost.
                kept = d->isVisible() && f->QKart->value(u"KART_ID"_s).toString() == u"K-77"_s;
                // Counted between the two closes, so it covers the first question only; the total
                // of 2 is checked after the dialog has gone.
                asked = ui->questions.size();
                ui->answer(Answer::No);
            } else {
                ui->answer(Answer::Yes);
            }
            // In the "cancel, then no" row this is the second close, in the "yes" row the first.
            r.closeBox();
            if (save) asked = ui->questions.size();
            // Passes on the result the dialog already has instead of forcing Rejected, as the
            // other handlers do.
            return d->result();
        });
        ShowMarketingCustomerCards();
        QVERIFY(editorOpen);
        QCOMPARE(asked, 1);
        QCOMPARE(ui->questions.size(), save ? 1 : 2);
        QVERIFY(ui->drained());
        if (save) {
            // No trailing ",1" here: a card typed into the grid has a NULL STATU, unlike an
            // imported one.
            QCOMPARE(cards(), before + u";YENİ MÜŞTERİ,K-77"_s);
        } else {
            QVERIFY(kept);
            QCOMPARE(cards(), before);
        }
    }

    void search_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("rows");
        QTest::newRow("exact card") << u"K-1"_s << 1;
        QTest::newRow("pattern") << u"K-1%"_s << 2;
        // The quote has to be treated as part of the searched text: no card matches, and the
        // search still ends with a count of 0.
        QTest::newRow("quote") << u"K'1"_s << 0;
        QTest::newRow("empty shows all") << u""_s << 2;
    }
    void search()
    {
        QFETCH(QString, typed);
        QFETCH(int, rows);
        ScriptedUiScope ui;
        // No data row expects -1, so even the row expecting 0 fails if the handler never runs.
        int found = -1;
        ui->onDialog(u"FormMusteriKartBr"_s, [&](QDialog *d) {
            auto *f = static_cast<TFormMusteriKartBr *>(d);
            f->edKartAra->setText(typed);
            QTest::keyClick(f->edKartAra, Qt::Key_Return);
            found = f->QKart->recordCount();
            return int(QDialog::Rejected);
        });
        ShowMarketingCustomerCards();
        QCOMPARE(found, rows);
    }
};

VELMORA_TEST_MAIN(TstMarketingCards)
#include "tst_marketing_cards.moc"
