#pragma once
// TFormAracSakla, the vehicle card "Araç Kayıt": one vehicle of ARAC by chassis with its
// dealers' purchase and sale documents, work orders, claims, technical campaigns, private
// notes and warranty and campaign costs; the approval of dealers' requests and the refresh of
// the warranty terms from the ERP through the server. Rights follow `diger04`: "N" saves and
// approves, "Y" saves and edits the model and identity panels, other letters read only.

#include "core/forms/editor_form.h"

#include <QString>
#include <memory>

class ClockTimer;
class DBDateEdit;
class DBEdit;
class DBLookupCombo;
class Dataset;
class GridView;
class QCheckBox;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QTabWidget;
class TFrameAracClaimler;
class TFrameAracIsemri;
class TFrameAracNotlari;

class TFormAracSakla : public EditorDialog {
    Q_OBJECT
public:
    // `newRecord`: a new vehicle (the list's "&Yeni").
    TFormAracSakla(const QString &chassis, bool newRecord, QWidget *parent = nullptr);
    ~TFormAracSakla() override;

    // The right letter the card works with: `diger04`, or "Y" for a new vehicle opened by a
    // user who may add vehicles (`arac_al` "Y").
    const QString &right() const { return m_right; }
    bool isNew() const { return m_new; }
    // Writes the cost sheet to `fileName`; returns the error text, empty on success.
    QString writeCostSheet(const QString &fileName);

    Dataset *QArac = nullptr, *QModel = nullptr, *QRenk = nullptr, *QDepo = nullptr, *QBSatis = nullptr,
            *QASatis = nullptr, *QNot = nullptr, *QMaliyet = nullptr, *QBayi = nullptr, *QPerson = nullptr;
    QTabWidget *Tabs = nullptr;
    TFrameAracIsemri *FrameIsemri = nullptr;
    TFrameAracClaimler *FrameClaim = nullptr;
    TFrameAracNotlari *FrameNotlar = nullptr;
    GridView *gridBSatis = nullptr, *gridASatis = nullptr, *gridNot = nullptr, *gridMaliyet = nullptr;
    DBEdit *edSase = nullptr, *edMotor = nullptr, *edPlaka = nullptr, *edOtpa = nullptr, *edModelKod = nullptr,
           *edModelYil = nullptr, *edEkGun = nullptr;
    DBDateEdit *edTescilTrh = nullptr;
    DBLookupCombo *cbRenk = nullptr;
    QCheckBox *cbPert = nullptr, *cbGosterge = nullptr;
    QLabel *lblSaseSayac = nullptr, *lblGarantiReel = nullptr;
    QGroupBox *PanelModel = nullptr, *PanelKimlik = nullptr;
    QPushButton *btnSakla = nullptr, *btnVazgec = nullptr, *btnModelSec = nullptr, *btnRenk = nullptr,
                *btnSorgula = nullptr, *btnOnayla = nullptr, *btnDokuman = nullptr, *btnUzatGrn = nullptr,
                *btnGarantiSart = nullptr, *btnExcel = nullptr;
    QList<QPushButton *> copyButtons;   // "Rengini Al" .. "Yukarıdakilerin Hepsini Al"
    QMenu *PopupBSatis = nullptr;
    QString saved;   // the chassis when saved

public Q_SLOTS:
    void btnSaklaClick();
    void btnVazgecClick();
    void btnOnaylaClick();
    void btnModelSecClick();
    void btnRenkClick();
    void btnSorgulaClick();
    void btnDokumanClick();
    void btnUzatGrnClick();
    void btnGarantiSartClick();
    void btnExcelClick();
    // "Sap ye Tekrar Aktar" on the dealer-sales grid's current row.
    void resendInvoice();
    // Copies from the frame's current work order: 1 colour, 2 plate, 3 model and year,
    // 4 engine, 0 all of them.
    void copyFromWorkOrder(int what);
    // The chassis field lost the focus.
    void chassisLeft();

protected:
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildLayout();
    void openRow();
    void openDocuments();
    void closeDetails();
    void tabShown(int index);
    void updateButtons();
    void showPertFields();
    void reopenModel();
    void pollTick();
    bool cardPending() const;

    QString m_chassis, m_right;
    bool m_new = false, m_saving = false, m_shown = false;
    QList<bool> m_tabOpened;
    QList<QWidget *> m_pertFields, m_gostergeFields;
    std::unique_ptr<ClockTimer> m_poll;
    int m_pollCount = 0;
    QString m_pollChassis;
};
