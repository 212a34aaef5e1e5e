#pragma once
// TFormIsEmri, the work-order window: one dealer's work order of ISEMRI with its dealer and
// customer, a few fields that headquarters corrects, and the way to the order's lines and
// to the vehicle's past orders. One window at a time ("FormIsEmri").

#include "core/grid/grid_cursor.h"
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class Dataset;
class QLabel;
class QLineEdit;
class QPushButton;
class QButtonGroup;
class QGroupBox;

class GridView;

// Runs a handler a user started; a database error is shown as "Hata:" and its message.
void WorkshopGuard(const std::function<void()> &handler);
// The owner of a new non-modal window: the modal form on screen, if any, so that the window
// takes input while that form runs (a window outside it would be blocked); else none.
QWidget *WorkshopWindowOwner();

// The open work order: the ISEMRI row, its dealer (SERVISLR) and its customer (BAYICARI).
// The parts-and-labour form binds its line tables and header to these datasets.
class OpenWorkOrder : public QObject {
    Q_OBJECT
public:
    explicit OpenWorkOrder(QObject *parent = nullptr);
    // Closes the order and opens the dealer's order of that number (an empty one when none).
    void openOrder(const QString &dealerCode, const QString &workOrderNo);
    bool isOrder(const QString &dealerCode, const QString &workOrderNo) const;

    Dataset *QIsEmri;   // ISEMRI, params SERVIS_KOD, IS_EMRI_NO
    Dataset *QServis;   // SERVISLR of the order's dealer
    Dataset *QCari;     // BAYICARI of the order's customer
};

class TFormIsEmri : public QWidget {
    Q_OBJECT
public:
    explicit TFormIsEmri(QWidget *parent = nullptr);
    ~TFormIsEmri() override;

    // Shows another order; an unsaved change of the shown one is asked about first
    // ("Değişiklik kaydedilsin mi?"); false when the user kept the shown order.
    bool showOrder(const QString &dealerCode, const QString &workOrderNo);
    OpenWorkOrder *order() const { return m_order; }

    // The close question and the save; false keeps the window open.
    bool saveOrCancelPending();

    QLineEdit *edAraBayi = nullptr, *edAraIsEmri = nullptr;
    QPushButton *btnSakla = nullptr, *btnVazgec = nullptr, *btnKapat = nullptr, *btnServisSonucu = nullptr,
                *btnAracGecmisi = nullptr;
    QLabel *lblKapali = nullptr;
    QGroupBox *rgIeTip = nullptr;

public Q_SLOTS:
    void btnSaklaClick();
    void btnVazgecClick();
    void btnServisSonucuClick();
    void btnAracGecmisiClick();

protected:
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildLayout();
    void updateState();
    void showType();
    bool canEdit() const;

    OpenWorkOrder *m_order;
    QButtonGroup *m_types = nullptr;
    QList<QWidget *> m_editors;
};
