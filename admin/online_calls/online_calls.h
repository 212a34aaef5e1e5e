#pragma once
// Online calls of the dealers: the list TFormMesajBr "Online Çağrı" (single window) with the
// answers of the current call and the presence switch "Online", and the editor TFormMesaj
// (any number open). Entry routines ShowOnlineCalls (admin/admin_services.h) and
// ShowOnlineCallEditor.

#include "core/forms/editor_form.h"

#include <functional>
#include <memory>

class ClockTimer;
class Dataset;
class DatasetModel;
class GridView;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// A new editor, non-modal: message id > 0 edits that row; 0 with a call id > 0 starts a new
// answer to that call for the dealer. Anything else opens nothing (nullptr).
class TFormMesaj;
TFormMesaj *ShowOnlineCallEditor(int messageId, int callId, const QString &dealerCode);

class TFormMesajBr : public EditorDialog {
    Q_OBJECT
public:
    explicit TFormMesajBr(QWidget *parent = nullptr);
    ~TFormMesajBr() override;

    void openList();
    // The search column: one of the list's fields.
    void setSearchField(const QString &field);
    QString searchFieldName() const { return m_searchField; }
    void searchEnter();   // Enter in the search text
    void btnFiltreClick();
    void btnDegistirClick();
    void openAnswer();    // the editor of the current answer
    void setOnline(bool on);
    bool presenceStarted() const { return bool(m_presence); }

    Dataset *QMesaj = nullptr, *QCevap = nullptr;
    DatasetModel *DSMesaj = nullptr, *DSCevap = nullptr;
    GridView *cxGridMesaj = nullptr, *cxGridCevap = nullptr;
    QCheckBox *cbAcik = nullptr, *cbOnline = nullptr;
    QLineEdit *edAlan = nullptr, *edAra = nullptr;
    QToolButton *btnFiltre = nullptr;
    QLabel *lblSirali = nullptr;
    QPushButton *btnDegistir = nullptr, *btnYenile = nullptr, *btnYazdir = nullptr, *btnExcel = nullptr,
                *btnKapat = nullptr;

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void onlineChanged();
    void reportPresence();
    void sortingChanged();

    std::unique_ptr<ClockTimer> m_presence;
    QString m_searchField;
    bool m_asked = false;
    bool m_enterOnce = false;
};

class TFormMesaj : public EditorDialog {
    Q_OBJECT
public:
    TFormMesaj(int messageId, int callId, const QString &dealerCode, QWidget *parent = nullptr);

    bool isAnswer() const;
    void btnSaklaClick();
    void btnIptalClick();
    void btnCevapClick();

    Dataset *QMsg = nullptr, *QRehber = nullptr;
    DatasetModel *DSRehber = nullptr;
    GridView *cxGridRehber = nullptr;
    QComboBox *cbTip = nullptr, *cbStatu = nullptr;
    QLineEdit *edTahmini = nullptr, *edKapanis = nullptr;
    QLineEdit *edKonu = nullptr;
    QWidget *PanelCagri = nullptr;   // status, estimated solution, closing time, call type
    QPushButton *btnSakla = nullptr, *btnIptal = nullptr, *btnKapat = nullptr, *btnCevap = nullptr;

private:
    void showKind();
    bool m_stamping = false;
};
