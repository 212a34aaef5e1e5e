#pragma once
// Part notifications and card-opening requests of the dealers (STOKONER): the card
// TFormStokOner with its e-mail forwards and answers (MESSAGES), the list TFormStokOnerBr and
// the report TFormRaporStokOner over notifications and forwards.

#include "core/forms/editor_form.h"
#include "core/forms/report_standart.h"
#include "core/lists/liste_br.h"

class DBEdit;
class DBLookupCombo;
class DBMemo;
class Dataset;
class DatasetModel;
class GridView;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QWidget;

// Registers the value lists of the notification forms (request types, statuses, status
// explanations, suggestion types, vehicle groups); done by every form that shows them.
void RegisterPartNotificationLists();

// The status explanations (TALEP_STATU2 values) offered for a status, in list order.
QList<int> StatusExplanationsFor(int status);

// "Parça Bildirim Formu (Fiyat-Kalite-Yeni Ürün)": one notification with its forwards.
class TFormStokOner : public EditorDialog {
    Q_OBJECT
public:
    explicit TFormStokOner(QWidget *parent = nullptr);
    ~TFormStokOner() override;

    // Opens the row and its forwards; 0 starts a new row. Read-only for the right "O".
    void openRow(int rowId);
    bool isReadOnlyCard() const { return m_readOnly; }

    Dataset *QStokOner = nullptr;   // the notification
    Dataset *QMessages = nullptr;   // its forwards, newest first
    Dataset *QPers = nullptr;       // active headquarters staff (addressees)
    Dataset *memStatu2 = nullptr;   // explanations of the row's current status
    DatasetModel *DSMessages = nullptr;
    GridView *gridMessages = nullptr;
    DBLookupCombo *cbStatu2 = nullptr;
    QPushButton *btnGorevAtama = nullptr, *btnKapandi = nullptr, *btnRet = nullptr, *btnSakla = nullptr,
                *btnIptal = nullptr, *btnYonlendirmeEkle = nullptr, *btnCevapla = nullptr;
    // The forward panel: addressee, note, answer and its action button ("Ekle" / "Cevapla").
    QWidget *pnlYonlendir = nullptr;
    QComboBox *cbYonlendir = nullptr;
    QPlainTextEdit *edYonNot = nullptr, *edCevapNot = nullptr;
    QLabel *lblCevapNot = nullptr;
    QPushButton *btnPanelOk = nullptr, *btnPanelVazgec = nullptr;

    // Status buttons: 2 "Görev Atama", 3 "Kapandı", 9 "Ret".
    void setStatus(int status);
    // "Sakla": posts in a transaction and closes; false (card open, still in edit) on an error.
    bool btnSaklaClick();
    void btnIptalClick();
    void btnYonlendirmeEkleClick();
    void btnCevaplaClick();
    // "Ekle" or "Cevapla" of the panel.
    void btnPanelOkClick();
    void hidePanel();
    bool answerMode() const { return m_answerMode; }
    // Closing with unsaved changes asks first; No keeps the card open.

private:
    void build();
    void refreshStatu2();
    void updateButtons();
    void reopenMessages();
    bool m_readOnly = false;
    bool m_answerMode = false;
    int m_answerLogId = 0;
};

// Opens the card of one row (0: a new row) modally. Needs `al_sip` "Y", "O" or "N".
void EditPartNotification(int rowId);

// The notification list (request type other than 2) or the card-opening requests (type 2).
class TFormStokOnerBr : public TFormListeBr {
    Q_OBJECT
public:
    TFormStokOnerBr(int requestType, QWidget *parent = nullptr);
    void setsomethings() override;
    // The status choice "Durum": 0 all, 1, 2, 3, 9 that status, 10 statuses 2, 3 and 9.
    void setStatusChoice(int choice);
    // The condition line for a status choice.
    static QString statusCondition(int choice);
    // Stores the grid layout under "StokOner" in the settings file.
    void saveLayout();

    QComboBox *cbDurum = nullptr;
    QPushButton *btnRapor = nullptr, *btnDurumGuncelle = nullptr;
    // The part column's picker: the chosen part's code and name go into the current row.
    QPushButton *btnParcaSec = nullptr;
    QAction *GorunumuSakla1 = nullptr;

public Q_SLOTS:
    void btnNewClick() override;
    void btnEditClick() override;
    void btnDeleteClick() override;
    // Opens the stock picker and stores the chosen part's code and name in the current row.
    void pickPart();

protected:
    void TableBrBeforePost() override;
    void TableBrAfterPost() override;
    void showEvent(QShowEvent *e) override;

private:
    bool canWrite() const;
    int m_type;
    bool m_layoutLoaded = false;
};

// The list; refused with -1 unless `al_sip` is "Y", "O" or "N".
int ShowPartNotifications(int mode, int statusFilter, int requestType);

// "Rapor": notifications with their forwards and answer days.
class TFormRaporStokOner : public TFormRaporStandart {
    Q_OBJECT
public:
    explicit TFormRaporStokOner(QWidget *parent = nullptr);
    QDateEdit *edBasTrh = nullptr, *edBitTrh = nullptr;
    QCheckBox *chkCevaplanmamis = nullptr, *chkTamamlanmamis = nullptr;
    // Builds the statement from the criteria and opens it.
    void btnListClick();
};

void ShowPartNotificationReport();
