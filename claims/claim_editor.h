#pragma once
// TFormClaim2, the claim editor "Garanti Talep Formu": one dealer warranty claim reviewed and
// decided under the screen lock. Header, lines and manager approval are cached datasets;
// nothing reaches the database before "&Sakla", which writes them, the technical-campaign
// mark and the history row in one transaction.

#include "core/forms/editor_form.h"
#include "core/runtime/records.h"

#include <QVariant>
#include <functional>
#include <memory>

class ClockTimer;
class Dataset;
class Field;
class DBMemo;
class GridView;
class PrintDocument;
class QCheckBox;
class QEventLoop;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class VehicleFrame;

class TFormClaim2 : public EditorDialog {
    Q_OBJECT
public:
    explicit TFormClaim2(const TBayiRec &rec, QWidget *parent = nullptr);
    ~TFormClaim2() override;

    TBayiRec rec;                  // the claim passed in; KayitKod "P" = print mode
    qint64 lockKey() const;        // the claim number as the lock's record key
    QString lockText() const { return rec.BayiKod; }

    // --- loading and warnings ---
    void loadClaim();
    void ReloadClaim();
    void garantikosuluyarigoster();
    void ShowClaimNotesWarning();
    void ShowCorrectionRequestFlag();
    void getbultenbilgi();
    void getonaydosyaeki();
    // True when the vehicle's warranty conditions may be relied on; may ask for a refresh and
    // wait for it (a nested event loop that the poll timer ends).
    bool garantikosulguncel(int update, int showMessage);
    void requestWarrantyRefresh();   // "Sap den Garanti Şartı Güncelle"
    void checkTick();                // one tick of CheckTimer
    bool refreshAwaited() const { return m_checkActive; }
    int pollCount() const { return m_pollCount; }

    // --- decisions (each returns false where it stopped) ---
    bool btnKontrolClick();
    bool btnDuzeltClick(bool toInspection);
    bool btnOnayClick();
    bool btnRedClick();
    void btnKoskClick();
    bool btnOnayIsteClick();
    void btnSapGonderClick();
    void btnSapAlClick();
    void SetDecisionPerson();

    // --- lines, totals ---
    void ComputeClaimTotals();
    double ComputeClaimEstimate();
    // The requested amounts of the lines (CI_TTUTAR) per kind 1 to 5 and their sum: the
    // total the form shows and prints as "Toplam Talep", whatever the dealer's CL_TTT says.
    double requestedOfKind(int kind) const;
    double requestedTotal() const;
    // Assignment modes: 1 dealer payment, 2 manufacturer claim, 3 payment code, 4 all.
    bool assign(int mode);
    void priceUpdate();
    bool labourTimesMatch();

    // --- save, delete, cancel, close ---
    bool save();
    bool deleteClaim();
    void cancelChanges();
    bool pendingChanges() const;
    // Closes through the close rule: open edits are posted, a pending change refuses with
    // "Değişikliği Saklayın yada İptal Ediniz".
    bool tryClose();

    // --- printouts ---
    PrintDocument claimFormDocument() const;
    PrintDocument warrantyCardDocument() const;
    PrintDocument partsRequestDocument(int shipTo) const;
    void printClaimForm(bool preview);
    void sendPartsRequest(const QString &how);   // "Dosyaya Kaydet", "Ön İzleme", "E-mail"

    // Printing without a preview goes here (tests see the documents); default: the printer.
    static std::function<bool(const PrintDocument &)> &printTarget();

    Dataset *QClaimM = nullptr, *QClaimI = nullptr, *QClaimOnay = nullptr, *QServis = nullptr, *QCari = nullptr,
            *QBayiPers = nullptr, *QMerPers = nullptr, *QArac = nullptr, *QModel = nullptr, *QKampanya = nullptr,
            *QAracNot = nullptr, *QExcluded = nullptr, *QRepeated = nullptr, *QYpHareket = nullptr,
            *QPerformans = nullptr, *QClaimReq = nullptr, *QCClaimM = nullptr, *QCClaimI = nullptr, *QGrup = nullptr,
            *QSinif = nullptr, *QBulten = nullptr, *QOdeKod = nullptr, *QClAlici = nullptr, *QYpSatis = nullptr, *QYpAlis = nullptr;
    QTabWidget *pcAlt = nullptr;
    QLabel *lblGrnUyari = nullptr, *lblNotUyari = nullptr, *lblDuzeltme = nullptr, *lblSonKm = nullptr,
           *lblTahmini = nullptr, *lblEkDosya = nullptr, *lblPerformans = nullptr;
    QLineEdit *edSonKm = nullptr, *edStatu = nullptr, *edToplamTalep = nullptr;
    DBMemo *memoUyari = nullptr, *memoBulten = nullptr;
    QWidget *pnlRepeated = nullptr, *pnlExcluded = nullptr;
    QComboBox *cbSevkAdres = nullptr;
    QPushButton *btnKontrol = nullptr, *btnDuzelt = nullptr, *btnParcaInc = nullptr, *btnOnay = nullptr,
                *btnRed = nullptr, *btnKosk = nullptr, *btnSakla = nullptr, *btnIptal = nullptr, *btnSil = nullptr,
                *btnKapat = nullptr, *btnYaz = nullptr, *btnGarKart = nullptr, *btnParcaTalep = nullptr,
                *btnSapGonder = nullptr, *btnSapAl = nullptr, *btnGrnGuncelle = nullptr, *btnGecmis = nullptr,
                *btnResim = nullptr, *btnKontForm = nullptr, *btn1000 = nullptr, *btnParcaIster = nullptr,
                *btnToplam = nullptr, *btnFiyat = nullptr, *btnAta[4] = {}, *btnOnayIste = nullptr,
                *btnOnaySec = nullptr, *btnDosyaSec = nullptr, *btnGoruntule = nullptr, *btnBulten = nullptr;
    QCheckBox *chParcaInc = nullptr;
    GridView *gridLines = nullptr;
    VehicleFrame *frameIsemri = nullptr;     // the vehicle's work orders
    VehicleFrame *frameClaimler = nullptr;   // the vehicle's claims

    bool busModel = false;
    int orgTip = 0;   // the claim model's organisation
    double estimate = 0;
    int attachmentId = 0;
    // Results of ComputeClaimTotals.
    bool undefinedLine = false, freePartWithoutDepot = false, reportLineWithoutPayCode = false, openChoice = false,
         manufacturerClaim = false, lineWithoutPayCode = false, partLinePresent = false;
    int firstLabourQty = 0;
    double mainPartQty = 0;

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    bool closeRule();
    void buildLayout();
    void defineDatasets();
    void afterHeaderOpen();
    void headerEdit();
    void beforeHeaderEdit();
    void beforeLinePost(Dataset &d);
    void validateLineValue(Field &f, const QVariant &value);
    void lineArithmetic(Dataset &d);
    bool partGroupAsked();
    bool mainPartQuestion();
    QString statuCaption(int statu) const;
    QString warrantyEnd() const;
    QDate applicableWarrantyEnd() const;
    void setStatu(int statu);
    void updateButtons();
    void tabShown(int index);
    void blink();
    QWidget *wrap(QWidget *w, const char *name);

    std::unique_ptr<ClockTimer> m_blinkTimer, m_lockTimer, m_checkTimer, m_closeTimer;
    bool m_checkActive = false;
    QEventLoop *m_wait = nullptr;
    int m_pollCount = 0;
    bool m_printed = false;
    QString m_openedNote;   // CL_DONUSNOT2 as loaded
    bool m_reqOpened = false, m_copyOpened = false;
};

// Registers the value lists of the claim columns with the captions the claim forms show
// (ERP state as the editor and as the list name it, the dealer's last state, transmission
// state, line supply, yes/no, warehouse, line kind, part group). Safe to call again.
void EnsureClaimValueLists();

// Opens the editor modally for one claim (right `claim` "Y" or "O", else "Yetkiniz yok!"),
// under the screen lock of screen 1, keyed by claim number and dealer code.
void ShowClaimEditor(const TBayiRec &rec);
