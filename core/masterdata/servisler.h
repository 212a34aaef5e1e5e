#pragma once
// TFormServisler: the headquarters' master list of dealers and service points (SERVISLR)
// with each dealer's counterpart accounts (BAYIMHTP).

#include "core/forms/editor_form.h"
#include "core/db/dataset.h"

#include <QWidget>

class DatasetModel;
class DbBinder;
class GridView;
class QComboBox;
class QSpinBox;
class QTableView;
class QTabWidget;

class TFormServisler : public EditorWindow {
    Q_OBJECT
public:
    explicit TFormServisler(QWidget *parent = nullptr);
    ~TFormServisler() override;

    Dataset &dealers() { return m_ser; }
    Dataset &counterparts() { return m_muh; }
    // The banded dealer grid "BAYİLER"; its filters decide which dealers the bulk
    // assignments change.
    GridView *dealerGrid() const { return m_grid; }
    // True when the current user may change dealers (module right "Y").
    bool canEdit() const { return m_canEdit; }

    // Saves the dealer being edited together with its counterparts in one transaction.
    bool saveDealer();
    // Sets SAT_KILIT_GUN / one permission on every dealer the grid shows, all or nothing.
    void assignDays();
    void assignPermission();
    // "Excele Aktar" of the dealer grid's pop-up menu.
    void exportGrid();

protected:
    void showEvent(QShowEvent *e) override;

private:
    // The close rule, asked by every way out.
    bool canLeave();
    void buildLayout();
    void openData();
    void setupGrid();
    void saveGridLayout();
    bool applyAll();
    bool bulkAssign(const QString &field, const QVariant &value);
    void fillPersonnel(QComboBox *combo, int orgFilter);
    void applyRights();

    Dataset m_ser, m_muh, m_yetki, m_bolge, m_pers;
    DatasetModel *m_serModel = nullptr, *m_muhModel = nullptr;
    DbBinder *m_binder = nullptr, *m_muhBinder = nullptr;
    GridView *m_grid = nullptr;
    QTableView *m_muhGrid = nullptr;
    QTabWidget *m_pages = nullptr;
    QComboBox *m_saha = nullptr, *m_yp = nullptr, *m_bolgeCombo = nullptr, *m_yetkiCombo = nullptr;
    QComboBox *m_izin = nullptr;
    QSpinBox *m_gun = nullptr;
    bool m_canEdit = false;
    bool m_applying = false;
};
