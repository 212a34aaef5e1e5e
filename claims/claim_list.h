#pragma once
// TFormClaimPalxBr, the warranty claim list "GARANTİ TALEP LİSTESİ": the dealers' claims found
// through the filter panel (every value bound), the overdue claims and their bulk reject, and
// the way to one claim's history.

#include "core/lists/liste_br.h"

#include <QVariantMap>

class QCheckBox;
class QDateEdit;

class TFormClaimPalxBr : public TFormListeBr {
    Q_OBJECT
public:
    explicit TFormClaimPalxBr(QWidget *parent = nullptr);

    void setsomethings() override;
    // Rebuilds the condition lines from the filter panel and reopens the list. A search value
    // that must be a number and is not gives a message and leaves the list as it was.
    bool filter();
    // Rejects the selected overdue claims in one transaction; a claim whose decision (or
    // request kind) changed since the list was read is left alone. Returns the rejected count.
    int rejectSelected();
    // Prints the selected claims through the claim editor's print mode; returns their count.
    int printSelected();
    // Claims of the user's organisation type that are overdue (approved approval requests
    // older than 15 days, corrections older than 7 days).
    int overdueCount() const;

    QString warrantyType;   // the entry routine's warranty type, empty = every type

    QDateEdit *deGelis1 = nullptr, *deGelis2 = nullptr, *deDonus1 = nullptr, *deDonus2 = nullptr;
    QLineEdit *edServis = nullptr, *edAranan = nullptr, *edClaimGrp = nullptr;
    QComboBox *cbOrg = nullptr, *cbAlan = nullptr, *cbBayiDurum = nullptr, *cbSapDurum = nullptr,
              *cbTalepTipi = nullptr, *cbEkstre = nullptr, *cbUzatGr = nullptr;
    QCheckBox *chOrgBelirsiz = nullptr, *chNetSifir = nullptr, *chOnaydanRap = nullptr, *chTeknikBulten = nullptr;
    QPushButton *btnFiltrele = nullptr, *btnFiltreSil = nullptr, *btnServisSec = nullptr, *btnReddet = nullptr,
                *btnYaz = nullptr, *btnEkstreHazirla = nullptr, *btnEkstreListesi = nullptr, *btnGecmis = nullptr,
                *btnGorunum = nullptr;

public Q_SLOTS:
    void btnSelectClick() override;
    void btnEditClick() override;
    void btnDeleteClick() override;
    void btnReddetClick();
    void btnYazClick();
    void btnGecmisClick();
    void btnServisSecClick();
    void clearFilter();

protected:
    void FormShow() override;

private:
    void add(const QString &condition, const QString &param = {}, const QVariant &value = {});
    QStringList m_lines;
    QVariantMap m_params;
    bool m_running = false;
    bool m_layoutLoaded = false;
};
