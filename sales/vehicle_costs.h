#pragma once
// The vehicle cost list TFormAracMaliyetList "Araç Gümrük Bedeli": the customs value of single
// vehicles by chassis, edited in the grid, imported from Excel through the administration's
// table import, the chassis picked from the vehicle list.

#include "core/lists/liste_br.h"

class QPushButton;

class TFormAracMaliyetList : public TFormListeBr {
    Q_OBJECT
public:
    explicit TFormAracMaliyetList(QWidget *parent = nullptr);
    void setsomethings() override;

    void btnExcelAlClick();
    // The chassis cell's button on a row: the picked chassis and its vehicle's OTPA, posted.
    void pickChassis(int row);

    QPushButton *btnExcelAl = nullptr;

public Q_SLOTS:
    void btnDeleteClick() override;
};
