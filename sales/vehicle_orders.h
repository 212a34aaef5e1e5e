#pragma once
// Dealers' firm vehicle orders: the order form TFormAracSipVer "Verilen Araç Siparişi Formu"
// (answer, approved model and colour, a headquarters stock vehicle optioned to the order,
// the plan figures of its month), the headquarters vehicle stock TFormMerkezArcStok
// "Merkezden Araç Stoklarına Bak" and the order list TFormAracSipVerBr "Verilen Araç
// Siparişleri Listesi".

#include "core/forms/editor_form.h"
#include "core/print/report_print.h"

#include <QString>
#include <QVariant>

class Dataset;
class GridView;
class PgConnection;
class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The plan column of a month, "POQ_1" to "POQ_12"; empty for any other month.
QString PlanColumn(const QVariant &month);

// A dealer's plan for a model in a month (P) and the approved orders counted against it (O).
struct PlanFigures {
    int plan = 0;
    int approved = 0;
};
// P and O of (dealer, year, month, plan model); P is 0 when there is no plan row, the month
// column is empty or the month is not 1 to 12.
PlanFigures OrderPlanFigures(const QString &dealer, const QVariant &year, const QVariant &month, const QString &model);
// The warning the order form shows for the figures; empty when the plan is not used up.
QString PlanWarning(const PlanFigures &f);

// Takes the vehicle for the order inside the caller's transaction: refused when another order
// names it, or when it is held by another order (the update takes it only while it is free or
// already this order's). Returns the warning of a refusal ("Bu araç B:N nolu siparişe
// opsiyonlanmış"), empty when the vehicle is now this order's.
QString ReserveVehicleForOrder(PgConnection &c, const QString &dealer, int orderNo, int vehicleNo);

class TFormAracSipVer : public EditorWindow {
    Q_OBJECT
public:
    explicit TFormAracSipVer(QWidget *parent = nullptr);

    // Loads the order and its plan figures; false when there is no such order.
    bool loadOrder(const QString &dealer, int orderNo);
    const PlanFigures &planFigures() const { return m_plan; }
    bool isReadOnly() const { return m_readOnly; }
    // The A4 order page.
    PrintDocument orderPage() const;
    // A shown text by its editor's or label's name ("lblPersonelAdi", "lblOnayTipAdi"...).
    QString shownText(const QString &name) const;

    void btnEditClick();
    void btnPostClick();
    void btnCancelClick();
    void btnSipOnayClick();
    void btnSipRedClick();
    void btnRenkOnayClick(int which);
    void btnRenkSecClick();
    void btnModelSecClick();
    void btnAracSecClick();
    void btnOpsIptalClick();
    void btnPrintClick();

    Dataset *QSip = nullptr;
    QPushButton *btnEdit = nullptr, *btnPost = nullptr, *btnCancel = nullptr, *btnPrint = nullptr, *btnKapat = nullptr,
                *btnSipOnay = nullptr, *btnSipRed = nullptr, *btnRenk1Onay = nullptr, *btnRenk2Onay = nullptr,
                *btnRenkSec = nullptr, *btnModelSec = nullptr, *btnAracSec = nullptr, *btnOpsIptal = nullptr;
    QLabel *lblPlan = nullptr, *lblOnayli = nullptr;

private:
    void answer(const QString &code);
    void startEdit();
    void followState();
    void showNames();
    void computePlan();

    PlanFigures m_plan;
    bool m_readOnly = false;
    bool m_vehicleChosen = false;   // a vehicle was chosen in the running edit
    QList<QWidget *> m_editors;     // the fields a user may type into while editing
};

// Shows the single order form "FormAracSipVer" on the order, with the plan warnings first. An
// order that is being edited there is kept: "Değişikliği Saklayın yada İptal Ediniz!".
void OpenVehicleOrder(const QString &dealer, int orderNo);

class TFormMerkezArcStok : public EditorDialog {
    Q_OBJECT
public:
    TFormMerkezArcStok(int mode, QWidget *parent = nullptr);
    void reload();
    // The list printout "MERKEZ ARAÇ STOKLARI".
    PrintDocument listPrint() const;
    void btnSecClick();
    int chosen() const { return m_chosen; }

    Dataset *QStok = nullptr;
    GridView *grid = nullptr;
    QButtonGroup *rgFiltre = nullptr, *rgOpsiyon = nullptr;
    QLabel *lblKayit = nullptr;
    QPushButton *btnSec = nullptr, *btnYazdir = nullptr, *btnClose = nullptr;

private:
    int m_chosen = -1;
};

// The headquarters vehicle stock, modal; a mode other than 0 picks ("Seç"), mode 1 opening on
// the vehicles no order holds. The chosen MARCNO, or -1.
int PickHQStockVehicle(int mode);

class TFormAracSipVerBr : public EditorDialog {
    Q_OBJECT
public:
    TFormAracSipVerBr(const QString &dealer, int year, int month, int state, QWidget *parent = nullptr);
    void reload();
    void btnDegistirClick();
    void btnSecClick();
    int result() const { return m_result; }

    Dataset *QSipList = nullptr;
    GridView *grid = nullptr;
    QComboBox *cbBayi = nullptr, *cbYil = nullptr, *cbAy = nullptr, *cbDurum = nullptr;
    QLineEdit *edSipNo = nullptr;
    QPushButton *btnDegistir = nullptr, *btnSec = nullptr, *btnKapat = nullptr;

protected:
    void done(int r) override;
    void showEvent(QShowEvent *e) override;

private:
    bool m_ready = false;
    int m_result = -1;
};
