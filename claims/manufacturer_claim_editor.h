#pragma once
// TFormClaimUreticiEdit, the manufacturer claim editor: one CCLAIMM claim with its CCLAIMI
// lines (both cached until "Sakla", header first), the vehicle's manufacturer claim history,
// the result amounts and codes, the manufacturer's error messages and the vehicle's notes.
// Non-modal; several may be open, one per claim.

#include "core/forms/editor_form.h"
#include "core/runtime/records.h"

#include <QDialog>

class Dataset;
class DBComboBox;
class DBDateEdit;
class DBEdit;
class DBLookupCombo;
class DBSpinEdit;
class GridView;
class QPushButton;
class QTabWidget;

// The number of a hand-entered claim: the working year's two digits followed by "9999",
// times 10 000, plus the counter value (1 to 9999); e.g. 2024 and 17 give 2499990017. A
// counter outside 1..9999 throws DbError with a message (it would run into the nines).
qint64 HandClaimNumber(const QString &firmYearText, qint64 counter);

class TFormClaimUreticiEdit : public EditorDialog {
    Q_OBJECT
public:
    explicit TFormClaimUreticiEdit(const TBayiRec &rec, QWidget *parent = nullptr);

    const TBayiRec &record() const { return m_rec; }
    int orgTip() const { return m_org; }

    Dataset *QClaimM = nullptr, *QClaimI = nullptr, *QHist = nullptr, *QMsg = nullptr, *QNotes = nullptr;
    Dataset *QYer = nullptr, *QExtre = nullptr;   // recipients of the organisation, work lists of the recipient
    QTabWidget *tabs = nullptr;
    GridView *gridLines = nullptr, *gridHist = nullptr, *gridMsg = nullptr, *gridNotes = nullptr;
    DBLookupCombo *cbBayi = nullptr, *cbGarTip = nullptr, *cbAkod = nullptr, *cbBkod = nullptr, *cbCkod = nullptr,
                  *cbYer = nullptr, *cbExNo = nullptr;
    DBEdit *edClaimNo = nullptr, *edSase = nullptr, *edMotor = nullptr, *edAracTip = nullptr, *edSaseOrj = nullptr,
           *edAkuKod = nullptr, *edOper = nullptr, *edSeq = nullptr, *edSubSeq = nullptr, *edRfc = nullptr,
           *edExp1 = nullptr, *edExp2 = nullptr;
    DBDateEdit *edTeslim = nullptr, *edAriza = nullptr, *edTamir = nullptr, *edParTrh = nullptr;
    DBSpinEdit *edArizaKm = nullptr, *edKm = nullptr, *edParKm = nullptr;
    DBComboBox *cbStatu = nullptr;
    QPushButton *btnSakla = nullptr, *btnIptal = nullptr, *btnKapat = nullptr, *btnAracSec = nullptr, *btnAracKarti = nullptr,
                *btnOperSec = nullptr, *btnSablon = nullptr, *btnKodSec = nullptr, *btnKalemEkle = nullptr,
                *btnKalemSil = nullptr, *btnGorunum = nullptr;

public Q_SLOTS:
    // Adds a line (refused with "Önce bayi kodu seçiniz!" without a dealer).
    void btnKalemEkleClick();
    void btnKalemSilClick();
    void btnKodSecClick();
    void btnAracSecClick();
    void btnOperSecClick();
    void btnSablonClick();
    // Saves header and lines in one transaction; true when saved.
    bool btnSaklaClick();
    void btnIptalClick();
    void btnKapatClick();
    // Applies the vehicle of this chassis (engine, model, delivery date, organisation).
    void applyVehicle(const QString &chassis);
    // Adds the template's lines (and fault codes) to the claim, cached.
    void applyTemplate(int templateId);

private:
    void openAll();
    void reloadRecipients();
    void reloadWorkLists();
    void headerEdit();
    void fieldChanged(const QString &name);
    TBayiRec m_rec;
    int m_org = 0;
    bool m_loading = false;
};

// Opens the editor for the claim (claim number -1: a new claim) without waiting; a claim
// already open is brought to the front. Needs claim right "Y". Returns the editor (or null).
TFormClaimUreticiEdit *ShowManufacturerClaimEditor(const TBayiRec &rec);
