#pragma once
// The online vehicle status report TFormSapAracDurum "Online Araç Durum Raporu": the state of a
// dealer's delivered vehicles in a date range, asked of the distributor's ERP through the
// request, wait and read protocol, and the requests to change a vehicle's state.

#include "core/forms/editor_form.h"

class Dataset;
class ErpRun;
class GridView;
class QComboBox;
class QDateEdit;
class QLabel;
class QMenu;
class QPushButton;

class TFormSapAracDurum : public EditorWindow {
    Q_OBJECT
public:
    explicit TFormSapAracDurum(QWidget *parent = nullptr);
    ~TFormSapAracDurum() override;

    QString dealer() const;
    void setDealer(const QString &code);
    bool running() const;

    void btnRaporClick();
    void btnSonRaporClick();
    // The grid's context menu for the current row: "Statü Bayi Yolda Yap" (state 2) only for a
    // vehicle "BY", "Statü Bayide Yap" (3) only for one "YL"; both need `diger03` "Y".
    QMenu *stateMenu();
    // Queues the state change of the current row's vehicle and tells the answer.
    void changeState(int state);

    Dataset *QRapor = nullptr;
    GridView *grid = nullptr;
    QComboBox *cbBayi = nullptr;
    QDateEdit *deBas = nullptr, *deBit = nullptr;
    QLabel *lblSayac = nullptr, *lblSonRapor = nullptr, *lblAciklama = nullptr;
    QPushButton *btnRapor = nullptr, *btnSonRapor = nullptr, *btnExcel = nullptr, *btnKapat = nullptr;
    ErpRun *run = nullptr;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void readReport();
    void showReportTime();
    QMenu *m_menu = nullptr;
    bool m_shownOnce = false;
};
