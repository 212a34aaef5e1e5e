#pragma once
// Claim templates (CLAIMT with lines CLAIMTI): the browse and picker TFormClaimSablonBr and
// the editor TFormClaimSablon.

#include "core/forms/editor_form.h"
#include "core/lists/liste_br.h"

#include <QDialog>

class DBCheckBox;
class DBEdit;
class DBLookupCombo;
class DatasetModel;

class TFormClaimSablonBr : public TFormListeBr {
    Q_OBJECT
public:
    explicit TFormClaimSablonBr(QWidget *parent = nullptr);

public Q_SLOTS:
    void btnNewClick() override;
    void btnEditClick() override;
    void btnDeleteClick() override;
};

class TFormClaimSablon : public EditorDialog {
    Q_OBJECT
public:
    explicit TFormClaimSablon(int templateId, QWidget *parent = nullptr);

    Dataset *QHeader = nullptr;   // CLAIMT
    Dataset *QLines = nullptr;    // CLAIMTI, cached until "Sakla"
    GridView *gridLines = nullptr;
    DBEdit *edId = nullptr, *edKod = nullptr, *edAciklama = nullptr;
    DBLookupCombo *cbModel = nullptr, *cbAkod = nullptr, *cbBkod = nullptr, *cbCkod = nullptr;
    DBCheckBox *chkHeader = nullptr, *chkDetail = nullptr;
    QPushButton *btnEkle = nullptr, *btnSil = nullptr, *btnKodSec = nullptr, *btnSakla = nullptr, *btnIptal = nullptr,
                *btnKapat = nullptr;

    int templateId() const { return m_id; }

public Q_SLOTS:
    void btnEkleClick();
    void btnSilClick();
    void btnKodSecClick();
    void btnSaklaClick();
    void btnIptalClick();
    void btnKapatClick();

private:
    void reopen();
    // The first change of an empty form starts a new template with a new number.
    void startNew(Dataset &d);
    int m_id;
};

// Opens the editor without waiting (0: a new template); needs `claim` "Y".
void ShowClaimTemplateEditor(int templateId);
