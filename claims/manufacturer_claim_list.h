#pragma once
// TFormClaimClaimBr, the manufacturer claim list "GARANTİ CLAIM LİSTESİ": the CCLAIMM claims
// found through the filter panel and the ready audit filters (every value bound), the editor
// for one claim, the delete of unsent claims and the bulk changes of the selected claims.

#include "core/lists/liste_br.h"

#include <QVariantMap>

class CheckCombo;
class QCheckBox;
class QDateEdit;
class QGroupBox;
class QToolButton;

class TFormClaimClaimBr : public TFormListeBr {
    Q_OBJECT
public:
    explicit TFormClaimClaimBr(QWidget *parent = nullptr);

    void setsomethings() override;
    // Rebuilds the conditions from the filter panel and reopens the list; a search value that
    // must be a number and is not gives a message and leaves the list as it was.
    bool filter();
    // The selected rows (or the current one) in selection order.
    QVector<int> chosenRows() const;
    // "Toplu Atama" over the rows, in one transaction: a recipient (only where empty with
    // `onlyEmptyRecipient`) and a status (only where empty or 0 with `onlyEmptyStatus`; status
    // 1 clears the sequence number). Returns the number of claims changed, -1 on an error
    // (nothing changed).
    int assign(const QVector<int> &rows, const QVariant &recipient, bool onlyEmptyRecipient, const QVariant &status,
               bool onlyEmptyStatus);
    // "Teslim Tarihleri Güncelle" over the rows, in one transaction; -1 on an error.
    int updateDeliveryDates(const QVector<int> &rows);
    // "Şablon Ata": the template's lines into each claim, each claim in its own transaction;
    // an error stops the run. Returns the number of claims done.
    int applyTemplate(const QVector<int> &rows, int templateId);

    QString warrantyType;   // the entry routine's fixed warranty type, empty = none

    QDateEdit *deGelis1 = nullptr, *deGelis2 = nullptr;
    QLineEdit *edServis = nullptr, *edAranan = nullptr;
    QComboBox *cbAlan = nullptr, *cbHazir = nullptr, *cbUretici = nullptr, *cbStatu = nullptr, *cbGarTip = nullptr,
              *cbAnaModel = nullptr, *cbUrtEkstre = nullptr, *cbBayiEkstre = nullptr, *cbOrg = nullptr;
    CheckCombo *ccJudge = nullptr;
    QCheckBox *chOrgBelirsiz = nullptr;
    QPushButton *btnFiltrele = nullptr, *btnFiltreSil = nullptr, *btnServisSec = nullptr, *btnGorunum = nullptr,
                *btnGecmis = nullptr;
    QToolButton *btnSecilenler = nullptr;
    // The assignment panel of "Toplu Atama".
    QGroupBox *panelAtama = nullptr;
    QComboBox *cbAtaUretici = nullptr, *cbAtaStatu = nullptr;
    QCheckBox *chBosYeni = nullptr, *chBos = nullptr;
    QPushButton *btnAta = nullptr, *btnVazgec = nullptr;

public Q_SLOTS:
    void btnEditClick() override;
    void btnNewClick() override;
    void btnDeleteClick() override;
    void btnSelectClick() override;
    void btnServisSecClick();
    void btnAtaClick();
    void clearFilter();
    void openSelected();
    void teslimClick();
    void sablonClick();

protected:
    void FormShow() override;
    // Closes the editors opened from the list first; one with open changes keeps the list open.
    bool FormClose() override;

private:
    void add(const QString &condition, const QString &param = {}, const QVariant &value = {});
    QStringList m_lines;
    QVariantMap m_params;
    bool m_running = false;
};
