#pragma once
// TFormYPPalixTakip "Parça Sipariş Merkez Takip  Modülü ": headquarters' desk for the dealers'
// parts orders as they stand in the interface rows BAYIYPSP. The orders by state on nine tabs,
// each order's lines, the ERP's messages and documents; approval of technical-campaign orders,
// cancelling and deleting, the bulk document-status requests ("Sap Kontrol"), attachments, the
// print of one order, and one day's orders on the page "Raporlar".

#include "core/forms/editor_form.h"
#include "core/print/report_print.h"

#include <QDate>
#include <QDialog>
#include <QStringList>
#include <QVector>
#include <memory>

class ClockTimer;
class Dataset;
class GridView;
class QAction;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTabBar;
class QTabWidget;

// One tab of the orders list: the state parameters and whether an ERP order document ('C'
// with a number) must be missing (-1), present (1) or is of no concern (0).
struct TrackingTab {
    const char *caption;
    int statu1, statu2;
    int document;
};
// The tabs in order; 99 as the first state selects every state.
const QVector<TrackingTab> &TrackingTabs();

// The selected order as printed: its header values and one row per line (running number with
// a point, part code, part name, quantity, transferred flag).
struct TrackingOrderPrint {
    QString dealerCode, dealerName, orderDate, orderType, orderNo;
    QVector<QStringList> lines;
    QVector<double> quantities;   // the lines' quantities as numbers
    QDate printDate;
};

// The writers of "Yazım Seçenekleri": the print as a document (preview, PDF and RTF), as an
// Excel workbook (.xlsx) and as UTF-8 text. Each writes through a temporary file and returns the
// error text, empty on success.
PrintDocument BuildTrackingPrint(const TrackingOrderPrint &p);
QString WriteTrackingXlsx(const TrackingOrderPrint &p, const QString &fileName);
QString WriteTrackingText(const TrackingOrderPrint &p, const QString &fileName);

class TFormYPPalixTakip : public EditorDialog {
public:
    explicit TFormYPPalixTakip(QWidget *owner = nullptr);
    ~TFormYPPalixTakip() override;

    // Actions of the form.
    void TabControl1Change();
    void btnFiltreleClick();
    void btnFiltreKaldirClick();
    void OnaylaClick();
    void IptalClick();
    void btnSilClick();
    void YenileClick();
    void btnSapKontrolClick();
    void btnDokumanClick();
    void btnExcelClick();
    void btnSecileniDokClick();
    void btnListeleClick();
    void btnRaporExcelClick();
    void Timer1Timer();

    TrackingOrderPrint selectedOrderPrint() const;
    // The tab shown and the dealer code chosen in the lookup (empty: none).
    int currentTab() const;
    QString chosenDealer() const;
    int chosenOrg() const;   // 0 when the organisation box is empty

    Dataset *QSipM = nullptr, *QSipD = nullptr, *QLog = nullptr, *QBelgeS = nullptr, *QBelgeB = nullptr,
            *QCheckList = nullptr, *QRapor = nullptr, *QBayi = nullptr;
    GridView *gridSipM = nullptr, *gridSipD = nullptr, *gridLog = nullptr, *gridBelgeS = nullptr,
             *gridBelgeB = nullptr, *gridRapor = nullptr;
    QTabWidget *PageControl1 = nullptr, *pcDetay = nullptr;
    QTabBar *TabControl1 = nullptr;
    QComboBox *Edit1 = nullptr, *cxBayiOrg = nullptr, *cbYazim = nullptr;
    QLineEdit *editTeklifNo = nullptr;
    QDateEdit *deRaporGun = nullptr;
    QPushButton *btnFiltrele = nullptr, *btnFiltreKaldir = nullptr, *btnSil = nullptr, *btnExcel = nullptr,
                *btnSapKontrol = nullptr, *btnDokuman = nullptr, *btnKapat = nullptr, *btnSecileniDok = nullptr,
                *btnListele = nullptr, *btnRaporExcel = nullptr, *btnRaporKapat = nullptr;
    QAction *Iptal1 = nullptr, *Yenile1 = nullptr, *Onayla1 = nullptr;
    std::unique_ptr<ClockTimer> Timer1;

    static constexpr int TimerIntervalMs = 30000;
    static constexpr int ListLimit = 2000;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void applyRights();
    void fillDealers();
    void openList();
    void reopenList();
    // The personnel code of the acting user as ONAY_USER takes it; shows the refusal and
    // returns false when the code is not a whole number of that size.
    bool approvalUser(int &user) const;
    // Writes STATU for the selected order's lines that are still in `fromStatu`, stamped with
    // the user and the server time; says so when none were. Re-reads the list.
    void changeState(int fromStatu, int toStatu, int user);

    bool m_ready = false;
    bool m_shown = false;
};
