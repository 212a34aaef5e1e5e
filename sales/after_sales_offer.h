#pragma once
// The after-sales fleet offer "FİLO BAKIM TEKLİFİ" (TEKLIFM with its lines TEKLIFD): a header
// of customer, organisation, model, kilometres and discount rates, and lines of parts and
// labour from the stock and labour searches, a maintenance package or another offer. The
// header and the cached lines are written together by "Sakla" in one transaction. Writing
// needs `diger09` "Y"; other letters open the offer read-only.

#include "core/forms/editor_form.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class Dataset;
class DBComboBox;
class DBLookupCombo;
class GridView;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

// The figures of one line under the line rules: amount (quantity × unit price, charged only
// with charge code "M"), its own discount and the header percentage's discount (each
// rounded to cents), net amount and VAT.
struct OfferLineFigures {
    double amount = 0;
    double lineDiscount = 0;
    double headerDiscount = 0;
    double discount = 0;   // lineDiscount + headerDiscount
    double net = 0;
    double vat = 0;
};
OfferLineFigures CalcOfferLine(double quantity, double unitPrice, double discountPct, double vatPct, const QString &chargeCode,
                               double headerPct);

struct OfferTotals {
    double brut = 0, lineDiscounts = 0, headerDiscounts = 0, discounts = 0, subtotal = 0, vat = 0, total = 0;
};
OfferTotals SumOfferLines(const QList<OfferLineFigures> &lines);

// The print template of the offer, kept in RESIMLER ('TEKLIF', 'T') in a format of its own
// ("#TEKLIF" and key=value lines): the title and distributor lines, the header and total
// captions, and which line columns print with their widths (mm).
struct OfferPrintColumn {
    QString field;     // one of OfferPrintFields()
    QString caption;
    double widthMm = 20;
};
struct OfferPrintTemplate {
    QString title, distributor;
    QString capNo, capDate, capCustomerId, capCustomer, capModel, capKm;
    QString capBrut, capDiscount, capSubtotal, capVat, capTotal;
    QList<OfferPrintColumn> columns;
};
// The line columns a template may print, with their built-in captions.
const QList<std::pair<QString, QString>> &OfferPrintFields();
OfferPrintTemplate DefaultOfferTemplate();
// Unknown keys and columns are skipped; keys left out keep the built-in value.
OfferPrintTemplate ParseOfferTemplate(const QString &text);
QString OfferTemplateText(const OfferPrintTemplate &t);
extern const QString kOfferTemplateMark;   // "#TEKLIF"

class TFormTeklif : public EditorDialog {
    Q_OBJECT
public:
    // Mode 0 the offer with that number (a number that does not exist starts a new offer);
    // mode 1 a new offer, for the customer when above 0, a copy of the offer when above 0.
    TFormTeklif(int mode, int customerId, double offerNo, QWidget *parent = nullptr);

    Dataset *QTeklifM = nullptr, *QTeklifD = nullptr, *QStok = nullptr, *QFrt = nullptr, *QPerson = nullptr,
            *QModelKod = nullptr;
    GridView *gridLines = nullptr, *gridStok = nullptr, *gridFrt = nullptr;
    QTabWidget *pcAlt = nullptr;
    QLineEdit *edStokAra = nullptr, *edFrtAra = nullptr, *edArananKod = nullptr, *edArananAd = nullptr;
    QLabel *lblStokAra = nullptr, *lblFrtAra = nullptr;
    DBComboBox *cbOrg = nullptr;
    DBLookupCombo *cbPersonel = nullptr, *cbModel = nullptr;
    QPushButton *btnSakla = nullptr, *btnIptal = nullptr, *btnKapat = nullptr, *btnTeklifEkle = nullptr,
                *btnDegistir = nullptr, *btnYazdir = nullptr, *btnDizayn = nullptr, *btnExcel = nullptr,
                *btnPaketEkle = nullptr, *btnNetHesap = nullptr, *btnMusteriSec = nullptr, *btnIsontoUygula = nullptr,
                *btnKart = nullptr, *btnStokListesi = nullptr, *btnIscilikListesi = nullptr, *btnParcaFyt = nullptr;

    bool canWrite() const { return m_write; }
    // False when the offer could not be set up (no right for a new one, no number).
    bool isReady() const { return m_ready; }
    double offerNo() const;
    bool stockSearchByName() const { return m_stokByName; }
    bool labourSearchByName() const { return m_frtByName; }

    // "Sakla": totals, then header and lines in one transaction; true when written.
    bool btnSaklaClick();
    void btnIptalClick();
    void btnDegistirClick();
    void btnNetHesapClick();
    void btnMusteriSecClick();
    void btnIsontoUygulaClick();
    void btnParcaFytClick();
    void btnTeklifEkleClick();
    void btnPaketEkleClick();
    void btnKartClick();
    // Builds the print (the stored template, or the built-in layout); to the preview, or to
    // the PDF file when given. Refused while the offer holds unsaved changes.
    void btnYazdirClick(const QString &pdfFile = QString());
    void btnDizaynClick();

    // Enter in a search box: the search (an empty box asks first); a second Enter moves to
    // the results.
    void stockSearch();
    void labourSearch();
    // Ctrl+A / Ctrl+K: the visible page's search by name or by code.
    void setSearchByName(bool byName);
    // Enter or double click in the results.
    void addStockLine();
    void addLabourLine();
    // Adds the package's parts and labour (also used by "Paket Ekle").
    void addPackage(double packageNo);
    // Takes over the saved lines of another offer.
    void takeOverOffer(double sourceNo);
    // "Aranan Kod" / "Aranan Ad": the first line whose code / name begins with the text.
    bool findLine(bool byName, const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildLayout();
    void startNew(int customerId, double sourceNo);
    void openOffer(double no);
    void copyFrom(double sourceNo);
    bool prepareLineChange();
    void appendLine(const QString &kind, const QVariant &stokNo, const QString &code, const QString &name,
                    const QVariant &price, const QVariant &vat, double quantity, const QVariant &discount);
    int lineOfCode(const QString &code) const;
    void runTotals();
    void computeLine(Dataset &d);
    QVariant partPrice(const QVariant &sat1, const QVariant &sat2) const;
    int organisation() const;
    void updateState();
    void filterLookups();
    bool closeRule();
    bool hasUnsaved() const;

    bool m_write = false;
    bool m_ready = false;
    bool m_stokByName = false, m_frtByName = false;
    bool m_stokSearched = false, m_frtSearched = false;
    QString m_stokSearchedText, m_frtSearchedText;
    bool m_suppressTotals = false;
};
