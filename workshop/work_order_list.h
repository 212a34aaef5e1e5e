#pragma once
// TFormIEBr, the work-order list "İŞ EMİRLERİ": the work orders of every dealer, found by
// quick search (dealer, number, plate, chassis, entry date) or by the filter panel, and the
// way to one order, its status log, its consent attachments and the chassis change.

#include "core/lists/liste_br.h"

#include <QStringList>

class CheckCombo;
class QCheckBox;
class QDateEdit;

class TFormIEBr : public TFormListeBr {
    Q_OBJECT
public:
    explicit TFormIEBr(QWidget *parent = nullptr);

    void setsomethings() override;
    // Quick search as Enter in `field` starts it (a quick-search field or a filter date).
    void quickSearch(QWidget *field);
    void filterSearch();
    // The chassis change of the selected rows to `newChassis`, in one transaction; rows with a
    // live claim are skipped and named afterwards. Returns the skipped orders.
    QStringList changeChassis(const QString &newChassis);

    QLineEdit *edBayiKod = nullptr, *edIsEmriNo = nullptr, *edPlaka = nullptr, *edSase = nullptr;
    QDateEdit *edTarih = nullptr, *deGiris1 = nullptr, *deGiris2 = nullptr;
    QComboBox *cbSonDurum = nullptr, *cbAracOrg = nullptr, *cbBayiOrg = nullptr, *cbYatanArac = nullptr;
    CheckCombo *ccIETip = nullptr;
    QCheckBox *cbKapali = nullptr, *cbAcik = nullptr;
    QPushButton *btnFiltrele = nullptr, *btnBayiSec = nullptr, *btnDetay = nullptr, *btnDurumLog = nullptr,
                *btnKvkk = nullptr, *btnSaseDegis = nullptr;
    TypeIsEmri picked;   // the pick of select mode

public Q_SLOTS:
    void btnSelectClick() override;
    void btnEditClick() override;   // the grid's double-click outside select mode: the detail
    void btnDetayClick();
    void btnDurumLogClick();
    void btnKvkkClick();
    void btnSaseDegisClick();
    void btnBayiSecClick();

protected:
    void FormShow() override;
    // Work-order windows opened from the list close with it, each asking about its change.
    bool FormClose() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void resetConditions();
    void addCondition(const QString &condition, const QString &param, const QVariant &value);
    void setOrder(const QString &order);
    void openList();
    void statusChosen();
    bool currentRow(QString &dealer, QString &number) const;

    QStringList m_lines;   // condition lines of the statement
    QVariantMap m_params;
    QString m_order;
    QList<QWidget *> m_quickFields;
    bool m_enterSeen = false;
};
