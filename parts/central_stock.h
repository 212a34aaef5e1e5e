#pragma once
#include "core/forms/editor_form.h"

// TFormMerkezYPStok "Merkezin Yedek Parça Stokları": for one part code the distributor's
// stock (fresh from the ERP), the dealers' reported stock of the last seven days, a dealer's
// orders of the last 90 days with its back orders, and the proposed alternative sources.

class Dataset;
class DatasetModel;
class ErpRun;
class GridView;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class TFormMerkezYPStok : public EditorDialog {
public:
    explicit TFormMerkezYPStok(QWidget *parent = nullptr);
    ~TFormMerkezYPStok() override;

    QString partCode, dealerCode, workOrderNo;   // the window's arguments

    Dataset *QMerkez = nullptr, *QBayiStok = nullptr, *QBayiSiparis = nullptr, *QBayiBO = nullptr,
            *QAlternatif = nullptr;
    GridView *gridMerkez = nullptr, *gridBayiStok = nullptr, *gridBayiSiparis = nullptr, *gridBayiBO = nullptr,
             *gridAlternatif = nullptr;
    QLineEdit *edParcaKodu = nullptr, *edSistemSaati = nullptr;
    QComboBox *cbOrg = nullptr;
    QListWidget *lstGecmis = nullptr;
    QPushButton *btnSorgula = nullptr, *btnSec = nullptr, *btnKapat = nullptr;
    ErpRun *runStock = nullptr, *runBackOrders = nullptr;

    // The user's organisation fixes the choice; "OM"/"OB" for the request.
    void applyUserOrganisation();
    // Runs the query for the code in the box (the button is disabled until it ends).
    void query();
    void queryCode(const QString &code);
    bool running() const;
    int historyCount() const;

protected:
    void done(int r) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString requestOrg() const;
    QString readOrg() const;
    void afterStock();
    void finished();
    void closeResults();

    bool m_orgLocked = false;
};
