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

// A date of the card sheet: a date cell as it is; any other cell's text read as day, month and
// year from its characters 1-2, 4-5 and 7-10 (dd.mm.yyyy, dd/mm/yyyy). A text that gives no day
// of the calendar leaves the date empty.
QDate CardSheetDate(const ExcelCell &cell);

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
    // Imports the sheet's cards, each stored on its own; a known card and a refused row give a
    // line of the memo and the import goes on. The memo's lines.
    QStringList importSheet(const ExcelSheet &sheet);
};
