#pragma once
#include "core/forms/editor_form.h"

// TFormIsDetay, the parts and labour lines of the open work order: headquarters corrects
// existing lines of ISEAYRIN and ISCILIK (never adds or deletes them); a save writes both
// tables and the recomputed order totals in one transaction.

class Dataset;
class DatasetModel;
class GridView;
class OpenWorkOrder;
class QAction;
class QPushButton;

// Remaining quantity of a part line: requested - issued, rounded to two decimals (ties to
// even, on the floating-point difference).
double RemainingQuantity(double requested, double issued);

class TFormIsDetay : public EditorDialog {
    Q_OBJECT
public:
    // The lines follow `order`'s work-order row; the keys are the ones the form was opened with.
    TFormIsDetay(OpenWorkOrder *order, const QString &dealerCode, const QString &workOrderNo, QWidget *parent = nullptr);
    ~TFormIsDetay() override;

    bool isChanged() const;

    Dataset *QParca = nullptr;     // ISEAYRIN
    Dataset *QIscilik = nullptr;   // ISCILIK
    GridView *gridParca = nullptr, *gridIscilik = nullptr;
    QPushButton *btnSakla = nullptr, *btnVazgec = nullptr, *btnKapat = nullptr;
    QAction *actParcaSorgula = nullptr;

public Q_SLOTS:
    void btnSaklaClick();
    void btnVazgecClick();
    void parcaSorgula();

private:
    void updateButtons();
    bool closeQuestion();

    OpenWorkOrder *m_order;
    QString m_dealer, m_workOrderNo;
    DatasetModel *m_parcaModel = nullptr, *m_iscilikModel = nullptr;
};
