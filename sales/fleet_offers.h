#pragma once
// Fleet sales documents (offers, orders, proformas; SATISTEKM with its vehicle rows SATISTEKD
// and premium rows SATISTEKPRIM) as headquarters reviews them: the editor "Satış Teklif
// Girişi" with the decision buttons, the dealer notice and the three print layouts, and the
// rules it computes by, kept as plain functions.

#include "core/forms/editor_form.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <QVariant>

class Dataset;
class DBRichEdit;
class GridView;
class PrintDocument;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QWidget;
class RichTextToolbar;

// The code lists of the documents (cxFiloStatu, cxFiloKapamaNeden, the payment codes, the
// document types, the vehicle organisation), registered once.
void RegisterFleetOfferLists();

// --- the rules ---------------------------------------------------------------------------

// The amounts of one vehicle line, per vehicle (the quantity does not enter).
struct OfferLineInput {
    double modelPrice = 0, equipmentPrice = 0;
    double discountRate = 0, revisedRate = 0;   // ISK_ORAN, ISK_ORANKABUL
    double contribution = 0;                    // KATKI_TUTAR
    double dealerRate = 0;                      // ISKB_ORAN
    double otvRate = 0, kdvRate = 0;
};
struct OfferLineAmounts {
    double unitPrice = 0, total = 0, effectiveRate = 0, discount = 0, subtotal = 0, dealerDiscount = 0, net = 0, otv = 0,
           kdv = 0, goodsValue = 0;
};
OfferLineAmounts CalcOfferLine(const OfferLineInput &in);

// The VAT rate of a line: payment code 2 (leasing) gives 1, code 3 (supported cash) 8, any
// other code the model's rate.
double OfferVatRate(const QVariant &paymentCode, double modelRate);

// Start of the cumulative-sales window of a procedure: 1 January of the creation year for 70,
// 80 and 90, of the year before for 100, 110 and 120; null for the others.
QDate CumulativeSalesStart(int procedure, const QDate &created);
// The customer's invoiced dealer sales since `from` (BASATIS over BAYICARI by tax number).
int CumulativeSalesCount(const QString &taxNumber, const QDate &from);

// What the save checks read of a document.
struct OfferCheckInput {
    int state = 0, type = 0, closing = 0, lost1 = 0, lost2 = 0, proforma = 0, procedure = 0, noFixedFleet = 0;
    QDateTime validUntil, lostSaleDate, invoiceDate;
    QString lostToBrand, fixedFleet, rentalCustomer;
    QVariant paymentCode;
    QStringList rowModels;   // model code of every vehicle row to be saved
};
// The failed checks' messages in the editor's order; empty when the document may be saved.
QStringList OfferSaveProblems(const OfferCheckInput &in);

// The payment text of a code (1 to 10), empty for others.
QString OfferPaymentText(const QVariant &code);
// The names of the securities whose flag is "1", joined with ",".
QString OfferSecuritiesText(const QString &flags);
// The dealer notice's mailto address, every text percent-encoded.
QString OfferNoticeMailto(const QString &customerName);

// --- the editor --------------------------------------------------------------------------

class TFormSatisTeklif : public EditorWindow {
    Q_OBJECT
public:
    explicit TFormSatisTeklif(int offerId, QWidget *parent = nullptr);
    ~TFormSatisTeklif() override;

    Dataset *QTekM = nullptr, *QTekD = nullptr, *QPrim = nullptr, *QModels = nullptr, *QPersonel = nullptr;
    QTabWidget *PageControl = nullptr;
    QWidget *tsBaslik = nullptr, *tsArac = nullptr, *tsNotlar = nullptr, *tsPrim = nullptr, *pnlKapama = nullptr;
    GridView *gridArac = nullptr, *gridPrim = nullptr;
    DBRichEdit *edKonu = nullptr, *edEk = nullptr;
    RichTextToolbar *richBar = nullptr;
    QLabel *lblEk = nullptr, *lblKonu = nullptr, *lblKayip1 = nullptr;
    QWidget *pnlSabitFilo = nullptr, *pnlKiralama = nullptr, *pnlKayip = nullptr, *pnlFatura = nullptr, *pnlOdemeDiger = nullptr;
    QComboBox *cbPersonel = nullptr;
    QPushButton *btnDegistir = nullptr, *btnSakla = nullptr, *btnIptal = nullptr, *btnOnayla = nullptr, *btnReddet = nullptr,
                *btnEMail = nullptr, *btnYazdir = nullptr, *btnKapat = nullptr, *btnMusSec = nullptr, *btnMusDetay = nullptr,
                *btnDigerTeklif = nullptr, *btnPrimListele = nullptr;

    int offerId() const;
    bool isEditing() const;
    void btnDegistirClick();
    // True when saved.
    bool btnSaklaClick();
    void btnIptalClick();
    void btnOnaylaClick() { decide(3); }
    void btnReddetClick() { decide(9); }
    void btnEMailClick();
    void btnYazdirClick();
    void btnMusSecClick();
    void btnMusDetayClick();
    void btnDigerTeklifClick();
    // "Primleri Listele"; the number of premium rows added.
    int btnPrimListeleClick();
    // The printout of the open document by its type; empty for other types.
    PrintDocument printDocument() const;

    // Steps the header's choices run (also called by tests through the fields).
    void procedureStep();
    void updateiskonto();
    void getkumulatifsatis();
    void paymentChanged();

protected:
    // Ctrl+Delete in the vehicle grid removes the row after "Kayıt Silinsin mi?".
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void deleteVehicleRow();
    void openOffer(int id);
    void updateState();
    bool closeRule();
    void decide(int state);
    void modelChosen();
    void circularChanged();
    void forEachRow(const std::function<void()> &change);
    void stampEdit();

    QVariant m_paymentOnEntry;
    bool m_inRows = false;       // every row is being changed: leaving the grid posts nothing
    bool m_stampDue = false;
    QString m_lastModel;
};

// The printout of a document by its type (offer letter, order form, proforma); empty for
// other types and unknown documents.
PrintDocument FleetOfferPrint(int offerId);
