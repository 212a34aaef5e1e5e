#pragma once
// TFormKargoTakipList: the cargo tracking list KARGOTAKIP (a shipping document, its carrier and
// the carrier's tracking number) on the browse list base, edited in the grid and filled from
// Excel files through the generic table import.

#include "core/lists/liste_br.h"

class QPushButton;

class TFormKargoTakipList : public TFormListeBr {
    Q_OBJECT
public:
    explicit TFormKargoTakipList(QWidget *parent = nullptr);
    void setsomethings() override;
    void btnNewClick() override;
    // "Kayıt Sil": every selected row after "Kayıt Silinsin mi?".
    void btnDeleteClick() override;
    // "Excelden Al": the generic import with the target fixed to KARGOTAKIP, then the list again.
    void btnExcelAlClick();

    QPushButton *btnExcelAl = nullptr;
};
