#pragma once
// Two small definition lists of the warranty area on the browse list base: the warranty
// conditions per automotive model range (GRNKOSUL) and the part costs (YPMALIYET).

#include "core/lists/liste_br.h"

class TFormGrnKosulBr : public TFormListeBr {
    Q_OBJECT
public:
    explicit TFormGrnKosulBr(QWidget *parent = nullptr);

public Q_SLOTS:
    void btnNewClick() override;
    void btnEditClick() override;
    void btnDeleteClick() override;

protected:
    void TableBrBeforePost() override;
    void TableBrAfterPost() override;

private:
    void setGridEditing(bool on);
};

class TFormStokMaliyetList : public TFormListeBr {
    Q_OBJECT
public:
    explicit TFormStokMaliyetList(QWidget *parent = nullptr);

public Q_SLOTS:
    void btnDeleteClick() override;
    // Picks a part for the row (the part code cell's button, disabled until the spare-parts
    // subsystem provides the stock picker).
    void btnStokSecClick(int row);
};
