#pragma once
// The dealers' monthly parts purchase targets (BAYIYPHEDEF) of one organisation: periods 1 to
// 12 automotive, 13 to 24 bus. Edited in the grid and imported from an Excel sheet whose rows
// are all checked before one transaction writes them. Writes need `satis` "Y".

#include "parts/order_tables.h"

#include <QStringList>

class QPlainTextEdit;
class QPushButton;
class ExcelSheet;

class TFormHedefBr : public TFormOrderTableBr {
public:
    explicit TFormHedefBr(int organisation, QWidget *parent = nullptr);
    ~TFormHedefBr() override;

    int organisation() const { return m_org; }
    QPushButton *btnExcel = nullptr;
    QPlainTextEdit *mmHata = nullptr;   // the rejected rows of the last import
    Dataset *QBayi = nullptr;

    void btnSecClick() override {}   // "Seç" has no action
    void btnDegistirClick() override;
    void btnSilClick() override;
    // "Excelden Aktar": the sheet the user chooses, after "Dosya aktarılsınmı?".
    void btnExcelClick();
    // Writes each accepted data row of the sheet as it is read (insert or update on dealer,
    // year and period); rejected rows give memo lines and are skipped; a write the server
    // refuses ends the import with its line. `finished`: the last row was reached.
    QStringList importSheet(const ExcelSheet &sheet, bool *finished = nullptr);
    // The memo's double click: its text to the clipboard, the memo hidden.
    void copyMemo();

protected:
    void openTables() override;
    void closeTables() override;
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int m_org;
    bool m_editorsSet = false;
};

// A dealer cell as the import reads it: a whole number (600181, "600181", 600181.0) becomes
// the ten-digit code "0000600181"; any other text gives no dealer (empty).
QString ImportDealerCode(const QString &cellText);
