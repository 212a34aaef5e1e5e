#pragma once
// Parts information messages (INFOS): the list TFormInfoBr "Info Mesajları", edited in the grid.

#include "core/lists/liste_br.h"

class QPushButton;

class TFormInfoBr : public TFormListeBr {
    Q_OBJECT
public:
    TFormInfoBr(int infoType, QWidget *parent = nullptr);
    void setsomethings() override;
    // The part picker of the part-code column: the chosen part's code and name go into the row.
    void pickPart();
    int infoType() const { return m_type; }

    QPushButton *btnParcaSec = nullptr;

public Q_SLOTS:
    void btnEditClick() override;

protected:
    void TableBrBeforePost() override;
    void TableBrAfterPost() override;
    void TableBrAfterInsert() override;

private:
    int m_type;
};
