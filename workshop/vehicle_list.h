#pragma once
// TFormAracBr, the vehicle list "ARAÇ   KAYITLARI": the vehicles of ARAC searched by chassis,
// engine, plate or ERP number, narrowed by check boxes, organisation and main model, and
// optionally restricted to the vehicles of one service campaign. Opens the vehicle card or
// returns the chosen chassis or engine number.

#include "core/lists/liste_br.h"

#include <QDate>
#include <QStringList>

class QCheckBox;

// "col < day n" for a day number of the old date counting (day 0 is 1899-12-30), written as a
// date comparison so an index on the column still serves.
QString DayNumberBelow(const QString &column, int dayNumber);

class TFormAracBr : public TFormListeBr {
    Q_OBJECT
public:
    explicit TFormAracBr(QWidget *parent = nullptr);

    void setsomethings() override;
    // The campaign restriction (a campaign number above 0) and the value to return.
    void setCampaign(double campaignNo);
    void setReturnChassis(bool chassis) { m_returnChassis = chassis; }
    // The search; `field` is the search field whose Enter started it, or null.
    void search(QWidget *field);
    // The button rights of the user, set once when the form opens.
    void setButtonRights();
    // Deletes the vehicle of `chassis` with its notes unless something refers to it.
    // Returns false (after the refusal message) when it is in use.
    bool deleteVehicle(const QString &chassis);

    QLineEdit *edSase = nullptr, *edMotor = nullptr, *edPlaka = nullptr, *edOtpa = nullptr;
    QCheckBox *cbGarantiEksik = nullptr, *cbYilEksik = nullptr, *cbKayitOnay = nullptr;
    QComboBox *cxOrg = nullptr, *cxModel = nullptr;
    QString result;   // the chosen chassis or engine number

public Q_SLOTS:
    void btnSelectClick() override;
    void btnEditClick() override;
    void btnNewClick() override;
    void btnDeleteClick() override;

protected:
    void FormShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillModels();
    void openCard(const QString &chassis);

    QString m_searchCondition;   // the sticky search slot
    QVariantMap m_searchParams;
    double m_campaignNo = 0;
    bool m_returnChassis = true;
};
