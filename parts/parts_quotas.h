#pragma once
// "Malzeme Kota": the dealers' quarterly parts order quotas (BAYIYPKOTA), edited in the grid
// with the stock picker on the part column, and the report of the quantities ordered against
// the quotas of a dealer's quarter. Writes need `al_sip` "Y".

#include "parts/order_tables.h"

class QPushButton;

class TFormKotaBr : public TFormOrderTableBr {
public:
    explicit TFormKotaBr(QWidget *parent = nullptr);
    ~TFormKotaBr() override;

    QPushButton *btnRapor = nullptr;
    Dataset *QBayi = nullptr;     // the dealers: code and name
    Dataset *QRapor = nullptr;    // the quota report of the selected row's dealer and quarter

    void btnSecClick() override {}   // "Seç" has no action
    void btnDegistirClick() override;
    void btnSilClick() override;
    void btnRaporClick();
    // The part column's ellipsis: picks a part and writes its code into the row.
    void pickPart();

protected:
    void openTables() override;
    void closeTables() override;
    void showEvent(QShowEvent *e) override;

private:
    bool m_editorsSet = false;
};

// Puts `button` into the bottom button row of a list, after `after`.
void InsertListButton(TFormOrderTableBr *form, QPushButton *after, QPushButton *button);
// Puts a navigator button into the list's top row, before `before`.
void InsertNavButton(TFormOrderTableBr *form, QWidget *before, QWidget *button);
// The dealer code column of a list: a drop-down of "code  name" for the dealers of `dealers`,
// and the dealer's name as a second column "Bayi Adı".
void SetupDealerColumns(Dataset *table, Dataset *dealers, const QString &listName);
