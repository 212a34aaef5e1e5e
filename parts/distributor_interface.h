#pragma once
// The distributor interface of a given order as the order window sees it: the interface rows
// BAYIYPSP of the order (by the order's own account and display number), the ERP's messages
// and document flow, the synchronisation of the order from the answers, and the sent-order
// window TFormGonderilenSip "Gönderilmiş Sipariş Bilgileri" with the withdrawal.

#include <QDialog>
#include <QPointer>

class Dataset;
class GridView;
class QLabel;
class QPushButton;
class QTabWidget;
class TFormsipver;

// The state caption of the sent-order window for the first interface row's state.
QString SentOrderStatusText(int statu);

class TFormGonderilenSip : public QDialog {
public:
    explicit TFormGonderilenSip(TFormsipver *order);

    void readRows();             // the interface rows of the order, lowest line number first
    void openFlowAndMessages();  // the document flow (with a distributor number) and messages
    void closeFlowAndMessages();
    void refreshStatus();
    int firstState() const;      // 0 for an order without rows
    QString firstDistributorNo() const;

    void btnYenileClick();
    void btnSilClick();

    Dataset *QSipDurum = nullptr, *QBelge = nullptr, *QMesaj = nullptr;
    GridView *gridKalem = nullptr, *gridBelge = nullptr, *gridMesaj = nullptr;
    QWidget *pnlMesaj = nullptr;
    QLabel *lblDurum = nullptr;
    QPushButton *btnYenile = nullptr, *btnSil = nullptr, *btnKapat = nullptr;

private:
    QPointer<TFormsipver> m_order;
};
