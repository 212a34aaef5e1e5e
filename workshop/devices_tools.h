#pragma once
// TFormCihazAparat "Cihaz ve Aparatlar": the catalogue of special tools, devices and
// equipment that a dealer workshop must have (three tabs), the bus dealers' reported
// possession and a coverage report per dealer. Users with `depo_stok` "Y" edit the catalogue,
// "O" only read it.

#include "core/forms/editor_form.h"
#include <QWidget>

class Dataset;
class DatasetModel;
class GridView;
class QPushButton;
class QTabWidget;

class TFormCihazAparat : public EditorWindow {
    Q_OBJECT
public:
    explicit TFormCihazAparat(QWidget *parent = nullptr);
    ~TFormCihazAparat() override;

    // Tabs: 0 tools (kind 1), 1 devices (4), 2 equipment (6), 3 possession, 4 report.
    static int kindOfTab(int tab);
    // Posts a pending catalogue edit, then (re)opens the data of `tab`; false (and the tab
    // kept) when the post failed.
    bool showTab(int tab);
    int currentTab() const;
    bool canEdit() const { return m_canEdit; }
    // Navigator actions on the current tab.
    bool insertItem();     // a new item of the tab's kind (catalogue tabs only)
    bool postItem();
    void cancelItem();
    bool deleteItem();     // marks the current item deleted; the row stays until reloaded
    void btnExcelClick();
    Dataset *currentDataset() const;
    GridView *currentGrid() const;

    Dataset *QCatalog[3] = {nullptr, nullptr, nullptr};
    Dataset *QMevcut = nullptr, *QRapor = nullptr;
    GridView *gridCatalog[3] = {nullptr, nullptr, nullptr};
    GridView *gridMevcut = nullptr, *gridRapor = nullptr;
    QTabWidget *PageControl = nullptr;
    QPushButton *btnYeni = nullptr, *btnSil = nullptr, *btnKaydet = nullptr, *btnIptal = nullptr, *btnYenile = nullptr,
                *btnExcel = nullptr;

protected:
    void showEvent(QShowEvent *e) override;

private:
    // The close rule, asked by every way out.
    bool canLeave();
    void updateNavigator();
    bool m_canEdit = false;
    bool m_opened = false;
    int m_tab = 0;
};
