#pragma once
// The online questions of a dealer's account at the distributor, over the ERP runner:
// TFormSapBoDurum "Online Back Order Raporu" (back orders; for the bus organisation also the
// open order lines) and TFormSapCariEkstre "Online Cari Hareket Raporu" (the account
// statement of a date range).

#include "core/forms/editor_form.h"
#include <QDateTime>
#include <QDialog>
#include <QWidget>

class Dataset;
class DatasetModel;
class ErpRun;
class GridView;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;

// Purchase value of a line: price x quantity x (100 - discount) / 100.
double PurchaseValue(double price, double quantity, double discount);

class TFormSapBoDurum : public EditorDialog {
public:
    explicit TFormSapBoDurum(QWidget *parent = nullptr);
    ~TFormSapBoDurum() override;

    // The dealer that the argument of the opener names (used when the box is empty).
    QString argumentDealer;
    // Sets the organisation; a value above 0 is set and locked.
    void setOrganisation(int org);
    int organisation() const;
    // The dealer the report is for: the box, else the argument, else the installation's own.
    QString reportDealer() const;

    void btnBoRaporClick();
    void btnSonRaporClick();
    bool running() const;

    Dataset *QBO = nullptr, *QSip = nullptr;
    DatasetModel *DSBO = nullptr, *DSSip = nullptr;
    GridView *gridBO = nullptr, *gridSip = nullptr;
    QWidget *pnlSiparis = nullptr;
    QComboBox *cbOrg = nullptr;
    QLineEdit *edBayiKod = nullptr;
    QLabel *lblSayac = nullptr, *lblGuncelleme = nullptr, *lblNot = nullptr;
    QPushButton *btnBoRapor = nullptr, *btnSonRapor = nullptr, *btnKapat = nullptr;
    QToolButton *btnExcel = nullptr;
    ErpRun *runBO = nullptr, *runSip = nullptr;

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void readBackOrders(const QString &dealer, int org);
    void readOpenOrders(const QString &dealer, int org);
    void showOrgPanel(int org);
    bool m_shownOnce = false;
};

class TFormSapCariEkstre : public EditorWindow {
public:
    explicit TFormSapCariEkstre(QWidget *parent = nullptr);
    ~TFormSapCariEkstre() override;

    QString dealer() const;
    int organisation() const;
    void setDealer(const QString &code);
    void setOrganisation(int org);

    void btnRaporClick();
    void btnSonRaporClick();
    bool running() const;

    Dataset *QBayi = nullptr, *QExtre = nullptr;
    DatasetModel *DSExtre = nullptr;
    GridView *grid = nullptr;
    QComboBox *cbBayi = nullptr, *cbOrg = nullptr;
    QDateEdit *deBas = nullptr, *deBit = nullptr;
    QLabel *lblSonRapor = nullptr, *lblSayac = nullptr, *lblAciklama = nullptr;
    QPushButton *btnRapor = nullptr, *btnSonRapor = nullptr, *btnExcel = nullptr, *btnKapat = nullptr;
    ErpRun *run = nullptr;
    qint64 requestId = 0;   // the id of this window's last request

protected:
    void showEvent(QShowEvent *e) override;

private:
    void fillDealers();
    void readStatement(const QString &dealerCode, const QVariant &requestId);
    bool m_shownOnce = false;
};

// "Online Back Order Raporu", modal. Needs `al_sip` "Y", "O" or "N" (otherwise nothing opens).
void BoDurumGoster(const QString &dealerCode, int orgType);
