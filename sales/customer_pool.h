#pragma once
// The service and spare-parts customer pool: the list TFormSerMusHavuzBr "Servis Müşteri
// Havuzu" (one pool type, filtered by calls held and city) and the read-only detail
// TFormSerMusHavuz "Servis Müşteri Havuzu Detay" with the row's call log. Headquarters only
// follows the dealers' work here: no dataset of either form carries an update statement.

#include "core/forms/editor_form.h"
#include "core/lists/liste_br.h"

class QComboBox;
class QLabel;

class TFormSerMusHavuzBr : public TFormListeBr {
    Q_OBJECT
public:
    // The list of one pool (PM_TIP 0 service, 1 spare parts).
    explicit TFormSerMusHavuzBr(int poolType, QWidget *parent = nullptr);

    // "Filtrele": 0 "Tümü", 1 "Görüşülmemiş Müşteriler", 2 "Görüşülmüş Müşteriler".
    QComboBox *cxFiltre = nullptr;
    // "İl Filtresi": the pool's distinct cities, the first item empty (no city condition).
    QComboBox *cxIl = nullptr;

    // Rebuilds the condition line from the two choices and reopens the list.
    void applyFilter();

public Q_SLOTS:
    // "&Görüşme Detayı": the current row in the detail form, then the list again on that row.
    void btnEditClick() override;

protected:
    void FormShow() override;

private:
    int m_poolType;
    bool m_shownOnce = false;
};

class TFormSerMusHavuz : public EditorDialog {
    Q_OBJECT
public:
    explicit TFormSerMusHavuz(QWidget *parent = nullptr);
    // Reads the pool row with its model names and its calls; false when there is none.
    bool openRecord(int poolId);

    Dataset *QHavuz = nullptr;    // the pool row
    Dataset *QArama = nullptr;    // its calls
    GridView *gridArama = nullptr;
    QLabel *lblDikkat = nullptr;
};
