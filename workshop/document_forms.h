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
#include <utility>

class Dataset;
class DBMemo;
class GridView;
class QCheckBox;
class QComboBox;
class DBEdit;
class QDateEdit;
class QGridLayout;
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

// The caption of a form list: BT_TANIM of the type, the list's own when the type has none.
void CaptionByFormType(QWidget *list, int formType);

// Header boxes laid out as caption and box pairs, `columns` grid columns to a row.
class FormBoxes {
public:
    FormBoxes(QWidget *owner, QGridLayout *grid, Dataset *dataset, int columns)
        : m_owner(owner), m_grid(grid), m_ds(dataset), m_columns(columns) {}
    // A box "ed" + field bound to the field, after its caption.
    DBEdit *edit(const char *field, const QString &caption);
    void place(const QString &caption, QWidget *w);

private:
    QWidget *m_owner;
    QGridLayout *m_grid;
    Dataset *m_ds;
    int m_columns, m_row = 0, m_col = 0;
};

// What the document editor and the appraisal editor share (the appraisal keeps the document
// form's layout, vehicle check and parts-line rules on tables of its own): the header QForm of
// `headerTable`, its parts lines QParca, the dealer's staff QPersonel, the edit guard, the
// header going into edit before a line changes, the user stamp of a save, Vazgeç and the
// pending test over the form's datasets.
//
// A form its type or status allows no change to opens read-only: a key that would change one
// of its boxes or grid cells, and "Parça Ekle", show the refusal instead of a value typed and
// put back without a word. Should the stored status have moved meanwhile, the form is re-read.
class DealerFormEditor : public EditorDialog {
    Q_OBJECT
public:
    DealerFormEditor(int formType, int formNo, bool canWrite, QString headerTable, QWidget *parent);

    virtual void reload() = 0;
    void cancelChanges();
    // The header is in edit, or a save failed and left changes in the caches.
    bool hasPendingChanges() const;
    int result() const { return m_result; }
    bool hasForm() const { return m_exists; }
    bool canWrite() const { return m_write; }
    // The form exists and the user may write, yet its type or status allows no change.
    bool isLocked() const { return m_locked; }

    Dataset *QForm = nullptr, *QParca = nullptr, *QPersonel = nullptr;

protected:
    // Why the form allows no change whatever its status ("" allows), and why the stored
    // status allows none.
    virtual QString fixedRefusal() const { return {}; }
    virtual QString statusRefusal(int) const { return {}; }
    // The editing guard: refuses (SilentAbort, after its message) what the form must not take.
    void guardEdit();
    void headerIntoEdit();

    // The parts lines of `table` (keyed by BEL_ID and SIRA_NO): an insert writes `inserted`,
    // a change `updated`; `amounts` gives TUTAR and TUTAR2 of the line before each post.
    using LineAmounts = std::function<std::pair<double, double>(double quantity, double price, double dealerPercent,
                                                                double distributorPercent)>;
    void buildPartsLines(const QString &table, const QStringList &inserted, const QStringList &updated, LineAmounts amounts);
    void buildStaff();
    // The header read again, what was pending dropped; m_exists follows it.
    void reopenHeader();
    // The datasets read-only unless the form exists, the user may write and the form may change.
    void applyLock();
    void reopenStaffAndLines(bool linesShown);
    QString staffName(const QVariant &code) const;
    // A part picked with PickStockItem (mode 1) added as the next line: "P", quantity 1, "M".
    void addPickedPart(bool priced);
    // UPD_DATE and UPD_USER of a save.
    void stampChange();
    static QString updateStatement(const QString &table, const QStringList &columns, const QStringList &keys);

    bool eventFilter(QObject *watched, QEvent *event) override;

    QList<Dataset *> m_cached;   // the form's datasets, in the order they are saved
    int m_type, m_no, m_result = -1;
    bool m_exists = false, m_write = false, m_reloading = false, m_locked = false;

private:
    void watchEditors();
    QString m_headerTable;
    bool m_watching = false;
};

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

class TFormBelgeForm : public DealerFormEditor {
    Q_OBJECT
public:
    TFormBelgeForm(int formType, int formNo, QWidget *parent = nullptr);

    void reload() override;
    bool save();                // false: refused or failed, everything kept
    void setStatus(int status); // "Onayla" 60, "Red" 90, "Düzeltme İste" 30
    void addPart();
    void checkVehicle();
    void openDocuments();
    void closeClick();
    PrintDocument printDocument() const;
    void printClick();
    bool isStatusType() const { return m_type == 4 || m_type == 5 || m_type == 7; }

    Dataset *QCevap = nullptr;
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

protected:
    // A type-2 form takes no change.
    QString fixedRefusal() const override;

private:
    void build();
    void openVehicleCard();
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
