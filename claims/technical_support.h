#pragma once
// Technical support requests (TDTFORM): the request form TFormTDT and the list TFormTDTBr.
// Dealer requests arrive through the dealers' transfer; headquarters requests carry the
// dealer code "DMS" and get their numbers when first saved.

#include "core/forms/editor_form.h"
#include "core/lists/liste_br.h"

#include <QDialog>

class DBComboBox;
class DBEdit;
class DBLookupCombo;
class DBMemo;
class QComboBox;
class QLabel;
class QTabWidget;
class VehicleFrame;

class TFormTDT : public EditorDialog {
    Q_OBJECT
public:
    explicit TFormTDT(int requestNo, QWidget *parent = nullptr);

    Dataset *QTDT = nullptr;        // the request, posted by "&Kaydet"
    Dataset *QPersonel = nullptr;   // contact and responsible persons of the request's organisation
    QTabWidget *tabs = nullptr, *tabOneri = nullptr;
    QWidget *tabNorvaOneri = nullptr, *tabYeniIscilik = nullptr;
    VehicleFrame *FrameIsemri = nullptr, *FrameClaim = nullptr, *FrameNotlar = nullptr;   // the vehicle's history
    DBEdit *edModelKod = nullptr, *edSure = nullptr;
    DBComboBox *cbTalepTip = nullptr, *cbSiklik = nullptr;
    QLabel *lblPersonel = nullptr, *lblSure = nullptr, *lblSiklik = nullptr;
    QPushButton *btnAracSec = nullptr, *btnKontrol = nullptr, *btnIncele = nullptr, *btnEkBilgi = nullptr,
                *btnOnaya = nullptr, *btnSonuc = nullptr, *btnIscSec = nullptr, *btnKaydet = nullptr,
                *btnVazgec = nullptr, *btnKapat = nullptr, *btnDokuman = nullptr;

    int tdtno = 0;   // the request's number; 0 for a new one, -1 after "&Vazgeç" on a new one
    bool isNewlyInserted() const { return m_newFlag; }

public Q_SLOTS:
    void setStatus(int status);
    // Takes the vehicle of a chassis (the pick of "Araç Seç").
    void takeVehicle(const QString &chassis);
    void btnAracSecClick();
    void btnIscSecClick();
    void btnKaydetClick();
    void btnVazgecClick();
    void btnKapatClick();
    void btnDokumanClick();

private:
    void beforeRequestEdit();
    void beforeRequestPost();
    void afterOpen();
    void typeChanged();
    void openPersons();
    void tabShown(int index);
    bool m_newFlag = false;
};

class TFormTDTBr : public TFormListeBr {
    Q_OBJECT
public:
    explicit TFormTDTBr(QWidget *parent = nullptr);
    QComboBox *cbStatu = nullptr, *cbBolum = nullptr, *cbAnaModel = nullptr, *cbModel = nullptr;
    QPushButton *btnAcik = nullptr, *btnTumu = nullptr, *btnHavuz = nullptr;

    void setsomethings() override;
    // 0 open requests, 1 the status chosen in `cbStatu`, 2 every status.
    void statusFilter(int kind);
    // The area and model filters of line 3 from the three combos.
    void areaModelFilter();
    // The type parameter of the user's `diger15`.
    static int typeParam(const QString &right);

public Q_SLOTS:
    void btnNewClick() override;
    void btnEditClick() override;
    void btnDeleteClick() override;
    void btnExportClick() override;
    void btnHavuzClick();

private:
    void showOnly(int requestNo);
    void fillModels();
    bool m_filling = false;
};
