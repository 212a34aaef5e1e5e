#pragma once
// Extended-warranty control forms (KONTFORMM with the answers KONTFORMD to the control points
// KONTNOKTA): the review form TFormKontrol and the list TFormKontrolBr. Dealers send the forms;
// headquarters decides them, follows the maintenance work orders since the approval and extends
// the vehicle's warranty.

#include "core/forms/editor_form.h"
#include "core/lists/liste_br.h"

#include <QDate>
#include <QDialog>

class DBComboBox;
class DBDateEdit;
class DBEdit;
class DBMemo;
class GridView;
class PrintDocument;
class QComboBox;
class QLabel;
class QTabWidget;
class VehicleFrame;

class TFormKontrol : public EditorDialog {
    Q_OBJECT
public:
    explicit TFormKontrol(int formId, QWidget *parent = nullptr);

    Dataset *QKontrol = nullptr;   // the form row, cached until "&Kaydet"
    Dataset *QNokta = nullptr;     // the check list with this form's answers, cached
    Dataset *QArac = nullptr;      // the vehicle row of the chassis, cached
    Dataset *QBakim = nullptr;     // maintenance work orders since the maintenance start
    GridView *gridNokta = nullptr, *gridBakim = nullptr;
    VehicleFrame *FrameIsemri = nullptr;   // the vehicle's work orders
    QTabWidget *tabs = nullptr;
    DBDateEdit *edKonBas = nullptr, *edKonBit = nullptr, *edUzGrnBas = nullptr, *edUzGrnBit = nullptr;
    DBMemo *memoNotlar1 = nullptr, *memoNotlar2 = nullptr;
    QLabel *lblOnaylanan = nullptr, *lblReddedilen = nullptr, *lblBakimAdet = nullptr, *lblPersonel = nullptr,
           *lblKontrolEden = nullptr;
    QPushButton *btnRed = nullptr, *btnOnay = nullptr, *btnDuzelt = nullptr, *btnOnaySakla = nullptr,
                *btnDuzeltSakla = nullptr, *btnGarantiUzat = nullptr, *btnUzatBit = nullptr, *btnSms = nullptr,
                *btnYazdir = nullptr, *btnAracKarti = nullptr, *btnKaydet = nullptr, *btnVazgec = nullptr,
                *btnKapat = nullptr;

    int formId() const { return m_id; }
    // True while the form row, an answer or the vehicle row has changes that are not saved.
    bool isEditing() const;
    int approvedCount() const { return m_approved; }
    int rejectedCount() const { return m_rejected; }
    int maintenanceCount() const { return m_maintenance; }

public Q_SLOTS:
    void decide(int status, bool saveAndClose);
    void btnKaydetClick();
    void btnGarantiUzatClick();
    void btnUzatBitClick();
    void btnSmsClick();
    void btnYazdirClick();
    void btnAracKartiClick();
    void btnVazgecClick();
    void btnKapatClick();

private:
    void load();
    void readCounts();
    void openMaintenance();
    void beforeFormEdit();
    void updateVehicleEditors();
    bool save();
    QDate today() const;
    int m_id;
    int m_approved = 0, m_rejected = 0, m_maintenance = 0;
    bool m_saved = false, m_loading = false, m_frameLoaded = false;
};

class TFormKontrolBr : public TFormListeBr {
    Q_OBJECT
public:
    explicit TFormKontrolBr(QWidget *parent = nullptr);
    QPushButton *btnAcik = nullptr, *btnBakimTamam = nullptr, *btnTumu = nullptr;
    QComboBox *cbStatu = nullptr;

    // Replaces the list's filter (line 4) and drops the search: 0 open forms, 1 the status
    // chosen in `cbStatu`, 2 approved forms with ten maintenance visits, 3 every form.
    void applyFilter(int kind);

public Q_SLOTS:
    void btnEditClick() override;
    void btnDeleteClick() override;
    void btnExportClick() override;
};

// The printout of a control form: the form row (with the names of the technician and the
// authorised staff in its properties "kontrolEden" and "personel") and its check list.
PrintDocument ControlFormReport(const Dataset &form, const Dataset &points);
