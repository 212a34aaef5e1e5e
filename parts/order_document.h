#pragma once
// The spare-part order window TFormsipver "Verilen Siparisler": the header VERSIPMA and its
// lines VERSIPDE (cached, saved with the header in one transaction), pricing and discounts,
// the totals, the edit locks of the transfer state, the part search that adds lines, the
// organisation check, the stock and blockage dialog, printing and the lines' export. The
// status query of handed-over orders and the sent-order window live in
// parts/distributor_interface.cpp; the campaign list in parts/order_campaigns.cpp.

#include "core/forms/editor_form.h"
#include <QDateTime>
#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QVector>

class Dataset;
class DatasetModel;
class DBComboBox;
class DBDateEdit;
class DBEdit;
class DBLookupCombo;
class GridView;
class PrintDocument;
class QLabel;
class QLineEdit;
class QPushButton;
class TFormOneri;

// --- rules of the order, free of the window (tested as tables) ---

// The display number: six digits with leading zeros; for type "K" with a campaign code the
// letter, the code's first seven characters, "/" and the number; "K" without a code the
// letter and the number.
QString OrderDisplayNumber(double orderNo, const QString &orderType, const QString &campaignCode);
// A whole quantity, halves to the even number.
double RoundOrderQuantity(double quantity);
// "BO", "LS" and "S" stay; a text starting with "L" becomes "LS"; anything else "BO".
QString NormaliseBoDurum(const QString &typed);

struct OrderLineAmounts {
    double amount = 0;     // SIP_TUTAR
    double discount = 0;   // ISK_ORAN %
    double vat = 0;        // KDV %
};
struct OrderTotals {
    double toplam = 0, isk = 0, vf = 0, net = 0, kdv = 0, genel = 0;
};
// The header totals of the lines with the surcharge percentage.
OrderTotals ComputeOrderTotals(const QVector<OrderLineAmounts> &lines, double vfOran);

// The discount percentages of parts for an order (by STOK_NO): type "P" keeps `current`,
// payment term "0090" gives 0, otherwise the rebate of the part's own group for the
// organisation before the catch-all group "ZZ" (the account's own row before the general
// one); no row gives 0.
QHash<double, double> OrderDiscounts(const QString &orderType, const QString &paymentTerm, int org,
                                     const QString &account, const QVector<double> &stokNos);

// The lines that the organisation check lists (text of the message, empty when none).
QString OrderOrganisationCheck(double orderNo, int org, bool packCheck);

constexpr int MaxOrderLines = 500;

// Registers the value lists of the order forms (organisations, transfer and interface states).
void EnsureOrderValueLists();

class TFormsipver : public EditorDialog {
public:
    explicit TFormsipver(QWidget *parent = nullptr);
    ~TFormsipver() override;

    // Shows an existing order (and runs the status query when it was handed over).
    void openOrder(double orderNo);
    // A new order: number, date, organisation, account picker, delivery point, personnel.
    void newOrder();

    // Buttons.
    void btnDegistirClick();
    bool btnSaklaClick();          // true when the save wrote
    void btnVazgecClick();
    void btnBayiSecClick();
    void btnFiyatGuncelleClick();
    void btnYazdirClick();
    void btnExcelClick();
    void btnStokSorgulaClick();
    void btnBoListesiClick();
    void btnStokKartiClick();
    void btnKampanyaClick();
    void btnMerkezTeklifClick();
    void locateLine(const QString &field, const QString &typed);
    // Double-click on a line's note: the input box, written under the editing-forced flag.
    void editNote();

    // Part search of the order window and adding parts.
    enum class SearchMode { Code, Name, Barcode };
    void setSearchMode(SearchMode mode);
    SearchMode searchMode() const { return m_searchMode; }
    // Enter (or F9 in barcode mode) in the search box.
    void runSearch();
    // Adds the part that is current in the parts list, or moves to its line.
    void addCurrentPart(double quantity = 0);
    // Shows the related-code popup for the current part (or hides it).
    void showSuggestions();
    void findNewCode();                 // "Parça Yeni Kodu Bul"
    void centralStockQuery();           // "Merkezden Stok Miktar Sorgula"
    // A line from the campaign list (the campaign-only rule lets it in). False when refused.
    bool addCampaignLine(double stokNo, const QString &code, const QString &name, double price, double vat,
                         double quantity);
    // Takes the campaign code when the order has none; the display number is rebuilt.
    void takeCampaignCode(const QString &code);

    // Repricing and totals.
    void iskontouygula();
    void UpdateTotals();

    // Status query of a handed-over order ("Merkez Teklif Durumu") and its synchronisation
    // (parts/distributor_interface.cpp).
    void statusQuery();
    bool updatesipsorgula();

    PrintDocument buildPrint() const;

    double orderNo() const;
    QString account() const;
    int organisation() const;
    QString orderType() const;
    int transferState() const;   // TED_AKTAR, 0 for empty
    bool isEditingSomething() const;

    Dataset *Table1 = nullptr, *TableAyrinti = nullptr, *QStok = nullptr, *QSipTip = nullptr, *QSipOde = nullptr;
    DatasetModel *DSAyrinti = nullptr, *DSStok = nullptr;
    GridView *dbgAyrinti = nullptr, *dbgStok = nullptr;
    DBDateEdit *edTarih = nullptr;
    DBLookupCombo *cbSipTuru = nullptr, *cbOdeTip = nullptr;
    DBComboBox *cbOrgTip = nullptr;
    DBEdit *edCariKod = nullptr, *edSipNo = nullptr, *edSipNoMal = nullptr, *edToplam = nullptr, *edIskonto = nullptr,
           *edIskTutar = nullptr, *edNet = nullptr, *edKdv = nullptr, *edGenel = nullptr, *edVfOran = nullptr,
           *edVfTutar = nullptr;
    QLabel *lblBayiAdi = nullptr, *lblAraMod = nullptr, *lblDurum = nullptr;
    QLineEdit *edAra = nullptr, *edArananKod = nullptr, *edArananAd = nullptr;
    QWidget *pnlBaslik = nullptr;
    QPushButton *btnDegistir = nullptr, *btnSakla = nullptr, *btnVazgec = nullptr, *btnStokSorgula = nullptr,
                *btnBoListesi = nullptr, *btnYazdir = nullptr, *btnKapat = nullptr, *btnBayiSec = nullptr,
                *btnStokKarti = nullptr, *btnKampanya = nullptr, *btnExcel = nullptr, *btnFiyatGuncelle = nullptr,
                *btnMerkezTeklif = nullptr;
    TFormOneri *Oneri = nullptr;

    // The order number when the window was closed with "Kapat", else -1.
    double result = -1;
    // The UPD_DATE of the header as loaded (the change check compares it exactly).
    QDateTime loadedUpdDate() const { return m_loadedUpdDate; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class TFormGonderilenSip;
    friend class TFormOneri;
    void buildHeader();
    void buildLines();
    void buildSearch();
    void reopenHeader();
    void loadBackOrderMarks();
    void afterHeaderOpen();
    void refreshStates();
    void ensureHeaderEdit();
    void headerBeforeEdit();
    void headerBeforePost();
    void lineBeforePost();
    void lineAfterPost();
    void lineBeforeDelete();
    bool lineInsertAllowed();
    void headerFieldChanged(const QString &field);
    void showAccountName();
    void runChecks();
    void showBlockageDialog();
    double addLine(double stokNo, const QString &code, const QString &name, double price, double vat,
                   double quantity, double discount, bool campaign);
    int lineIndexOfCode(const QString &code) const;
    bool backOrderQuestion(const QString &code);
    void searchFor(const QString &text, SearchMode mode, bool barcodeRetry);
    int nextLineNumber() const;

    QSet<QString> m_boCodes;
    bool m_forced = false;
    bool m_totalsSuspended = false;
    bool m_fromCampaign = false;
    bool m_inFieldChange = false;
    bool m_secondEnter = false;
    QString m_oldType, m_oldTerm, m_boAtEditStart, m_lastSearchText;
    int m_oldOrg = 0;
    QDateTime m_loadedUpdDate;
    SearchMode m_searchMode = SearchMode::Code;
    friend void ShowCampaignPartsListFor(TFormsipver *);
};

// Related part codes "Yedek Parça Öneri Listesi" of the part that is current in the parts
// list; stays on top of the order window.
class TFormOneri : public QWidget {
public:
    explicit TFormOneri(TFormsipver *owner);
    void fill(const QVariantList &codes);   // the current part's row: code and related codes
    Dataset *QOneri = nullptr;
    GridView *grid = nullptr;
    bool placed = false;

private:
    QPointer<TFormsipver> m_owner;
};

// The stock and blockage dialog "Sipariş Stok Miktar/Blokaj Kontrol" of one saved order.
class TFormFiyatKontrol : public EditorDialog {
public:
    TFormFiyatKontrol(double orderNo, int org, QWidget *parent = nullptr);
    Dataset *QKontrol = nullptr;
    GridView *grid = nullptr;
    QPushButton *btnKapat = nullptr;
};
