#pragma once
// The dealers' document forms (BELGEFORM): the list TFormBelgeFormBr, the editor
// TFormBelgeForm with its check-point answers, parts lines, vehicle check, status actions and
// printouts, and the two reports TFormRaporBelgeForm5 (request forms with their parts) and
// TFormRaporBelgeForm (check-point answers). ShowDocumentFormList is declared in
// workshop_services.h with the editor and report entries that the claim editor calls.

#include "core/forms/editor_form.h"
#include "core/forms/report_standart.h"
#include "core/lists/liste_br.h"
#include "core/print/report_print.h"
#include "workshop/workshop_services.h"

#include <QDateTime>
#include <QString>

class Dataset;
class DBMemo;
class GridView;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;

// The amounts of one parts line of a document form: both discounts on quantity x price.
struct DocumentLineAmounts {
    double tutar = 0, tutar2 = 0, support = 0, totalPercent = 0, net = 0;
};
DocumentLineAmounts DocumentLineFigures(double quantity, double price, double dealerPercent, double distributorPercent);

// The vehicle table agrees with a form: the same model code, and the warranty start on or
// after the form's traffic date (compared by day). A missing vehicle or start disagrees.
bool VehicleDataAgree(const QString &formModel, const QDateTime &formTrafficDate, const QString &vehicleModel,
                      const QDateTime &warrantyStart);
// Reads ARAC for the chassis and compares it with the form's model and traffic date.
bool CheckVehicleAgainstCentre(const QString &chassis, const QString &formModel, const QDateTime &formTrafficDate);

// A question text as printed: "#ARAC_YAS#" replaced by the vehicle age.
QString PrintedQuestionText(const QString &text, int vehicleAge);
// The printout title of a form type (type 7 prints as type 5).
QString DocumentPrintTitle(int formType);
// An answer long enough for "Red" and "Düzeltme İste" (at least 4 characters).
bool StatusAnswerLongEnough(const QString &answer);

// The editing guard shared by the document and appraisal editors: `reread` gives the stored
// status; when it differs from `shown` the message is shown, `reload` runs and the edit is
// refused (SilentAbort). `allowed` decides a status that did not change ("" allows it,
// otherwise the refusal message).
void GuardFormEdit(int shown, const std::function<int()> &reread, const std::function<void()> &reload,
                   const std::function<QString(int)> &allowed);

class TFormBelgeFormBr : public TFormListeBr {
    Q_OBJECT
public:
    TFormBelgeFormBr(int formType, QWidget *parent = nullptr);

    void setsomethings() override;
    void statusFilterChanged(int which);   // 0 open, 1 all, 2 the chosen status
    void reportClick();
    int formType() const { return m_type; }

    QGroupBox *pnlStatu = nullptr;
    QRadioButton *rbAcik = nullptr, *rbTumu = nullptr;
    QComboBox *cbStatu = nullptr;
    QPushButton *btnRapor = nullptr;

public Q_SLOTS:
    void btnEditClick() override;
    void btnNewClick() override;
    void btnDeleteClick() override;
    void btnPrintClick() override;

private:
    int m_type;
    bool m_filtering = false;
};

class TFormBelgeForm : public EditorDialog {
    Q_OBJECT
public:
    TFormBelgeForm(int formType, int formNo, QWidget *parent = nullptr);

    void reload();
    bool save();                // false: refused or failed, everything kept
    void cancelChanges();
    void setStatus(int status); // "Onayla" 60, "Red" 90, "Düzeltme İste" 30
    void addPart();
    void checkVehicle();
    void openDocuments();
    void closeClick();
    // The header is in edit, or a save failed and left changes in the caches.
    bool hasPendingChanges() const;
    PrintDocument printDocument() const;
    void printClick();
    int result() const { return m_result; }
    bool hasForm() const { return m_exists; }
    bool canWrite() const { return m_write; }
    bool isStatusType() const { return m_type == 4 || m_type == 5 || m_type == 7; }

    Dataset *QForm = nullptr, *QCevap = nullptr, *QParca = nullptr, *QPersonel = nullptr;
    GridView *gridCevap = nullptr, *gridParca = nullptr;
    QTabWidget *tabs = nullptr;
    QWidget *tabBilgi = nullptr, *tabKontrol = nullptr, *tabParca = nullptr, *tabHasar = nullptr;
    DBMemo *memNot1 = nullptr, *memNot2 = nullptr, *memCevap = nullptr;
    QLabel *lblNot1 = nullptr, *lblNot2 = nullptr, *lblModelAdi = nullptr, *lblBayiAdi = nullptr, *lblPersonel = nullptr;
    QLabel *lblOnaylayan = nullptr;   // the approving technician's name (type 1)
    QGroupBox *pnlStatu = nullptr;
    QPushButton *btnKaydet = nullptr, *btnVazgec = nullptr, *btnKapat = nullptr, *btnOnayla = nullptr, *btnRed = nullptr,
                *btnDuzelt = nullptr, *btnParcaEkle = nullptr, *btnParcaExcel = nullptr, *btnSorgula = nullptr,
                *btnDokuman = nullptr, *btnYazdir = nullptr;

private:
    void build();
    void guardEdit();
    void headerIntoEdit();
    void openVehicleCard();
    int m_type, m_no, m_result = -1;
    bool m_exists = false, m_write = false, m_reloading = false;
};

class TFormRaporBelgeForm5 : public TFormRaporStandart {
    Q_OBJECT
public:
    TFormRaporBelgeForm5(int formType, const QString &caption, QWidget *parent = nullptr);
    void btnListClick();

    QDateEdit *edTarih1 = nullptr, *edTarih2 = nullptr;
    QComboBox *cbStatu = nullptr;
    QCheckBox *chkDetay = nullptr;

private:
    int m_type;
};

class TFormRaporBelgeForm : public TFormRaporStandart {
    Q_OBJECT
public:
    explicit TFormRaporBelgeForm(QWidget *parent = nullptr);
    void btnListClick();

    QDateEdit *edTarih1 = nullptr, *edTarih2 = nullptr;
};
