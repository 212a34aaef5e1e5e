#pragma once
// Service campaign statements: the statement object that holds one statement (header MKAMPEXM,
// cached lines MKAMPEXD, the listing of the dealer's campaign work or counter sales and the
// control rows) with every command of the editor, and the editor TFormMKampExtreCreate that
// drives it. The bulk preparation of the statement list runs the same commands without
// clicking: list, transfer, save, then a 1000 ms timer of the clock service closes the editor.
//
// Saving marks the dealer's campaign usages (KAMPBAK) of the statement's work orders with the
// statement number and recomputes the totals, all in one transaction with the lines and the
// header; a failure leaves lines, header, marks and totals as they were.

#include "core/forms/editor_form.h"
#include "claims/campaign_acceptance.h"

#include <QDate>
#include <QDialog>
#include <QList>
#include <QObject>
#include <memory>

class CheckCombo;
class ClockTimer;
class DBCheckBox;
class DBComboBox;
class DBDateEdit;
class DBEdit;
class DBLookupCombo;
class DBSpinEdit;
class Dataset;
class GridView;
class PrintDocument;
class QLabel;
class QPushButton;
class QTabWidget;

class ServiceCampaignStatement : public QObject {
    Q_OBJECT
public:
    explicit ServiceCampaignStatement(QObject *parent = nullptr);

    Dataset *QExtre = nullptr;     // header (MKAMPEXM)
    Dataset *QLines = nullptr;     // lines (MKAMPEXD), cached until the save
    Dataset *QListe = nullptr;     // the listing of the work-order or counter-sale tab (memory)
    Dataset *QKontrol = nullptr;   // the control tab's recomputation (memory)
    Dataset *QBayi = nullptr;      // dealers with their unstated usages
    Dataset *QKamp = nullptr;      // campaign choice of the statement's organisation and kind

    // Reads (or, with -1, starts) the statement. `callerKind` is the kind of the opening list
    // ("B" counter sale, anything else work-order campaigns).
    void open(const QString &dealer, int usageCount, double exNo, const QString &callerKind);
    // Bulk preparation: the kind, the campaign and the period of a new statement.
    void presetBulk(const QString &kind, int campaignNo, const QDate &start, const QDate &end);

    double exNo() const;
    QString dealer() const;
    QString kind() const;      // EX_TIP
    int organisation() const;  // EX_ORGTIP
    int campaignNo() const;    // EX_KAMPNO
    bool isNew() const;        // the header is still being inserted
    bool isDraft() const;      // status empty or 50
    const QString &callerKind() const { return m_callerKind; }

    // Campaign ticks of the "Birden Fazla Kampanya" choice (EX_KAMPNO -1).
    QList<int> tickedCampaigns;
    // The campaigns a listing covers; empty after the message when none is chosen.
    QList<int> campaignSet() const;

    // Reloads the campaign choice for the statement's organisation and kind.
    void reloadCampaigns();
    // A campaign was chosen: its organisation becomes the statement's.
    void campaignChosen();

    // --- listings and transfers (each returns false after its message when refused) ---
    bool listWorkOrders();
    bool listCounterSales();
    // The checks before a damage-discount request form is chosen (organisation, dealer, end).
    bool canAddDamageDiscount() const;
    // The damage-discount listing for the chosen request form (BEL_ID); nothing below 1.
    bool listDamageDiscount(int formId);
    // The listing as accepted (the grid's rows in the same order).
    const QVector<CampaignListingRow> &listingRows() const { return m_rows; }
    // Adds the qualifying rows of the listing as lines; `row` is the listing's current row,
    // whose dealer and group are checked against the statement.
    bool transferWorkOrders(int row);
    bool transferCounterSales(int row);
    // The control recomputation of the saved part lines.
    void control();

    // --- lines ---
    // Zeroes the current line's accepted rate and marks it removed. Through the button
    // (`byButton`) only a draft and after the question; through the grid in any status.
    bool removeLine(bool byButton);
    // The accepted total of the lines as cached: Σ MUS_FYT × MER_KBL / 100 × (MER_KBL_ADET for
    // parts, MIKTAR for labour).
    double acceptedTotal() const;
    int workOrderCount() const;

    // --- save and cancel ---
    // One transaction: lines, header, usage marks and totals; true when saved.
    bool save();
    // Drops the cached line changes and the header edit.
    void dropChanges();
    // Rereads header and lines of the saved statement.
    void reread();

Q_SIGNALS:
    // After a transfer: the lines tab comes forward and the dealer and campaign are fixed.
    void transferred();

private:
    void defineLines();
    void defineListing();
    void defineControl();
    void startListing();
    void appendListingRows(Dataset &source);
    void applyAcceptance(CampaignListingKind kind);
    bool transfer(int row, bool counterSales);
    bool lineValueChanged(const QString &field);
    void rememberRow();
    QString m_callerKind;
    QVector<CampaignListingRow> m_rows;
    CampaignListingKind m_listingKind = CampaignListingKind::WorkOrder;
    double m_exNo = -1;
    bool m_checking = false;
    QVariant m_rowKbl, m_rowKblAdet, m_rowFyt;
    friend class TFormMKampExtreCreate;
};

class TFormMKampExtreCreate : public EditorDialog {
    Q_OBJECT
public:
    TFormMKampExtreCreate(const QString &dealer, int usageCount, double exNo, const QString &kind, int campaignNo,
                          const QDate &start, const QDate &end, QWidget *parent = nullptr);
    ~TFormMKampExtreCreate() override;

    ServiceCampaignStatement *Stmt = nullptr;
    QTabWidget *tabs = nullptr;
    QWidget *tsDetay = nullptr, *tsIsEmri = nullptr, *tsBanko = nullptr, *tsKontrol = nullptr;
    GridView *gridLines = nullptr, *gridIsEmri = nullptr, *gridBanko = nullptr, *gridKontrol = nullptr;
    DBEdit *edExNo = nullptr, *edDonem = nullptr, *edFatNo = nullptr;
    DBLookupCombo *cbBayi = nullptr, *cbKamp = nullptr;
    DBComboBox *cbOrg = nullptr, *cbTip = nullptr, *cbStatu = nullptr;
    DBDateEdit *edTarih = nullptr, *edTarih2 = nullptr, *edFatTrh = nullptr, *edAlTrh = nullptr, *edVerTrh = nullptr;
    DBSpinEdit *edTutar = nullptr, *edAdet = nullptr;
    DBCheckBox *chkOnay1 = nullptr, *chkOnay2 = nullptr;
    CheckCombo *ccKampanyalar = nullptr;
    QLabel *lblTarih = nullptr, *lblTarih2 = nullptr, *lblKampanyalar = nullptr, *lblNot = nullptr;
    QPushButton *btnEkle = nullptr, *btnPakTalep = nullptr, *btnKontrol = nullptr, *btnKalemSil = nullptr,
                *btnListeleIE = nullptr, *btnAktarIE = nullptr, *btnDokuman = nullptr, *btnListeleBanko = nullptr,
                *btnAktarBanko = nullptr, *btnExcel = nullptr, *btnBayiAlis = nullptr, *btnParcaEkstre = nullptr,
                *btnYPCikis = nullptr, *btnYazdir = nullptr, *btnSakla = nullptr, *btnIptal = nullptr, *btnKapat = nullptr;

    // The kind decides tabs, captions, columns and grouping.
    void applyKind();
    // The "KAMPANYA EKSTRESİ" printout.
    PrintDocument statementDocument() const;
    bool bulkClosePending() const;
    // Bulk preparation: lists, transfers and saves as if clicked, then closes after 1000 ms.
    void runBulk();

public Q_SLOTS:
    void btnEkleClick();
    void btnListeleIEClick();
    void btnAktarIEClick();
    void btnListeleBankoClick();
    void btnAktarBankoClick();
    void btnPakTalepClick();
    void btnKontrolClick();
    void btnKalemSilClick();
    void gridDeleteLine();
    bool btnSaklaClick();
    void btnIptalClick();
    void btnExcelClick();
    void btnYazdirClick();
    void btnBayiAlisClick();
    void btnParcaEkstreClick();
    void btnYPCikisClick();
    void btnDokumanClick();

private:
    void afterTransfer();
    void fillCampaignTicks();
    QString currentPartCode() const;
    GridView *activeGrid() const;
    std::unique_ptr<ClockTimer> m_closeTimer;
    bool m_dropped = false;
};

// Opens the editor modally. Statement number -1 starts a new statement of the dealer, kind,
// campaign and period; any other number opens that statement. A campaign number above 0
// prepares, saves and closes the statement by itself. Needs `diger18` "Y" or "E". Returns
// the statement number when the editor closes with OK (none of its commands does), else -1.
double ShowServiceCampaignStatement(const QString &dealer, const QString &usageText, int usageCount, double exNo,
                                    const QString &kind, int campaignNo, const QDate &start, const QDate &end);
