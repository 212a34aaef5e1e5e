#pragma once
// Manufacturer work lists (CCLAIMEXM): the browse TFormClaimUrtExtreBr and the editor
// TFormUrtExtreCreate that creates a claims work list from the recipient's new claims.

#include "core/forms/editor_form.h"
#include "core/lists/liste_br.h"

class DBComboBox;
class DBDateEdit;
class DBEdit;
class DBSpinEdit;
class QLabel;

class TFormClaimUrtExtreBr : public TFormListeBr {
    Q_OBJECT
public:
    explicit TFormClaimUrtExtreBr(QWidget *parent = nullptr);
    void setsomethings() override;

public Q_SLOTS:
    void btnNewClick() override;
    void btnEditClick() override;
    void btnDeleteClick() override;
};

class TFormUrtExtreCreate : public EditorDialog {
    Q_OBJECT
public:
    // exNo -1: a new work list.
    explicit TFormUrtExtreCreate(double exNo, QWidget *parent = nullptr);

    Dataset *QExtre = nullptr;    // the work list
    Dataset *QClaims = nullptr;   // its claims and, for a new list, the candidates
    GridView *gridClaims = nullptr;
    DBEdit *edExNo = nullptr, *edDonem = nullptr;
    DBComboBox *cbYer = nullptr, *cbStatu = nullptr, *cbTip = nullptr;
    DBDateEdit *edTarih = nullptr, *edTarih2 = nullptr;
    DBSpinEdit *edAdet = nullptr, *edTutar = nullptr;
    QPushButton *btnListele = nullptr, *btnSakla = nullptr, *btnKapat = nullptr;
    QLabel *lblAdet = nullptr;

    double exNo() const { return m_exNo; }

public Q_SLOTS:
    void btnListeleClick();
    void btnSaklaClick();

private:
    double m_exNo;
};

// Opens the editor modally (-1: a new work list); needs `claim` "Y". Returns -1.
int ShowWorkListEditor(double exNo);
