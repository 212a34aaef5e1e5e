#pragma once
// The list of service campaign statements TFormMKampEkstre: one non-modal window for both the
// work-order statements (kind "S") and the public counter-sale statements (kind "B"). It opens,
// creates and deletes statements, sends drafts to the dealers and prepares statements in bulk
// for the dealer and campaign pairs that have unstated usages.

#include "core/forms/editor_form.h"

#include <QDialog>
#include <QVector>

class CheckCombo;
class Dataset;
class GridView;
class QComboBox;
class QDateEdit;
class QFrame;
class QPushButton;

class TFormMKampEkstre : public EditorDialog {
    Q_OBJECT
public:
    explicit TFormMKampEkstre(QWidget *parent = nullptr);

    Dataset *QEkstre = nullptr;   // statements
    Dataset *QToplu = nullptr;    // bulk preparation: dealer and campaign pairs, ticks on the form
    GridView *grid = nullptr, *gridToplu = nullptr;
    QComboBox *cbOrg = nullptr, *cbBayi = nullptr, *cbStatu = nullptr, *cbTip = nullptr;
    QDateEdit *deTarih1 = nullptr, *deTarih2 = nullptr;
    QPushButton *btnListele = nullptr, *btnDetay = nullptr, *btnYeni = nullptr, *btnSil = nullptr, *btnStatu = nullptr,
                *btnExcel = nullptr, *btnToplu = nullptr, *btnKapat = nullptr;
    QFrame *pnlToplu = nullptr;
    QComboBox *cbTopluTip = nullptr, *cbTopluBayi = nullptr;
    QDateEdit *deTopluT1 = nullptr, *deTopluT2 = nullptr;
    QPushButton *btnTopluListele = nullptr, *btnTopluSec = nullptr, *btnTopluEkstrele = nullptr, *btnTopluKapat = nullptr;

    // "S" (every kind but public counter sale) or "B"; the next load lists that kind.
    void setKind(const QString &kind);
    const QString &kind() const { return m_kind; }
    void listele();
    // Deletes the current statement after the checks and the question; its usages are freed.
    bool deleteCurrent();
    // Moves the drafts among these rows (empty: the selected rows) to 10 "Bayiye Gönder".
    void sendDraftsToDealers(QVector<int> rows = {});
    // Bulk preparation: the pairs to state, all ticks on or off, and the run over the ticked.
    bool listToBeStated();
    void toggleAll();
    void stateTicked();

public Q_SLOTS:
    void btnDetayClick();
    void btnYeniClick();

private:
    void fillDealers(QComboBox *combo, int org);
    QString m_kind = QStringLiteral("S");
    bool m_write = false;
};
