#pragma once
// The marketing customer cards "Pazarlama Müşteri Kartı Bilgileri" (MUSKART): the register
// edited in its grid, the card-number search and the import of new cards from a sheet.

#include "core/forms/editor_form.h"

#include <QDate>
#include <QStringList>

class Dataset;
struct ExcelCell;
class ExcelSheet;
class GridView;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// A date of the card sheet: a date cell as it is; a text laid out dd.mm.yyyy by its
// characters 1-2, 4-5 and 7-10. `ok` is false for a cell that holds something else than a
// date or such a text, or a text of that layout that is no day of the calendar; a text of
// another layout gives no date and is fine.
QDate CardSheetDate(const ExcelCell &cell, bool *ok);

class TFormMusteriKartBr : public EditorDialog {
    Q_OBJECT
public:
    explicit TFormMusteriKartBr(QWidget *parent = nullptr);

    Dataset *QKart = nullptr;
    GridView *grid = nullptr;
    QLineEdit *edKartAra = nullptr;
    QPlainTextEdit *mmSonuc = nullptr;
    QPushButton *btnExcel = nullptr;

    // Filters the register to the card numbers that match the pattern ("%" a wildcard).
    void searchCard(const QString &pattern);
    void btnExcelClick();
    // Imports the sheet's cards: every row is checked first; the new cards are written in one
    // transaction, none when a row has an error. The result lines of the memo.
    QStringList importSheet(const ExcelSheet &sheet, bool *written = nullptr);
};
