#pragma once
// Spare-part return requests of the dealers (IADETALEP with the lines IADETALEPD): the list
// TFormIadeTalepBr "Yedek Parça İade Talepleri" and the card TFormIadeTalep "İade Talep Formu"
// with its status buttons and the virtual purchase.

#include "core/forms/editor_form.h"
#include "core/lists/liste_br.h"

class Dataset;
class DatasetModel;
class GridView;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

void RegisterReturnRequestLists();

class TFormIadeTalepBr : public TFormListeBr {
    Q_OBJECT
public:
    explicit TFormIadeTalepBr(QWidget *parent = nullptr);
    void setsomethings() override;
    // The status choice "Statü": 0 all, any other value that status alone.
    void setStatusChoice(int status);
    // The condition of a choice for a user type ("A" administrators see statuses 0 and 1 too).
    static QString statusCondition(int status, const QString &userType);

    QComboBox *cbStatu = nullptr;

public Q_SLOTS:
    void btnSelectClick() override;
    void btnNewClick() override;
    void btnEditClick() override;
    void btnDeleteClick() override;

private:
    bool canWrite() const;
};

class TFormIadeTalep : public EditorDialog {
    Q_OBJECT
public:
    explicit TFormIadeTalep(QWidget *parent = nullptr);
    ~TFormIadeTalep() override;

    // Opens the request and its lines; 0 starts a new request.
    void openRequest(int talepNo);

    Dataset *QTalep = nullptr, *QTalepD = nullptr, *QPers = nullptr;
    DatasetModel *DSTalepD = nullptr;
    GridView *gridLines = nullptr;
    QLineEdit *edAraKod = nullptr, *edAraAd = nullptr;
    QLabel *lblSanalAlis = nullptr;
    QPushButton *btnOnayla = nullptr, *btnRet = nullptr, *btnMusteriIade = nullptr, *btnSakla = nullptr,
                *btnIptal = nullptr, *btnSanalAlisKaydet = nullptr, *btnSanalAlisIptal = nullptr, *btnSapLog = nullptr,
                *btnDokuman = nullptr, *btnExcel = nullptr;

    void btnOnaylaClick();
    void btnRetClick();
    void btnMusteriIadeClick();
    // "Sakla": false (nothing written, the card keeps what was typed) on a refusal or an error.
    bool btnSaklaClick();
    void btnIptalClick();
    void btnSanalAlisKaydetClick();
    void btnSanalAlisIptalClick();
    void btnSapLogClick();
    void btnDokumanClick();
    // Recomputes the virtual-purchase note and buttons.
    void updateVirtualPurchase();
    bool hasVirtualPurchase() const { return m_virtual > 0; }
    // Closing with unsaved changes asks first; No keeps the card open.

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void build();
    int status() const;
    void changeStatus(int status);
    void reopen(int talepNo);
    double m_virtual = 0;
};

void EditReturnRequest(int talepNo);
