#include "admin/staff_reports/report_criteria.h"

#include "admin/admin_widgets.h"
#include "core/ui/lookup_helpers.h"

#include <QComboBox>

OrgDealerBoxes::OrgDealerBoxes(QWidget *parent, const char *orgName, const char *dealerName) : QObject(parent)
{
    adminui::ensureValueLists();
    org = adminui::valueListCombo(parent, QString::fromLatin1(orgName), QStringLiteral("cxOrg"), false);
    dealer = new QComboBox(parent);
    dealer->setObjectName(QString::fromLatin1(dealerName));
    dealer->setMinimumWidth(180);
    ApplyUserOrgType(org);
    refillDealers();
    connect(org, &QComboBox::currentIndexChanged, this, [this] { refillDealers(); });
}

int OrgDealerBoxes::organisation() const
{
    const int v = adminui::comboValue(org).toInt();
    return v == 1 || v == 2 ? v : -1;
}

QString OrgDealerBoxes::dealerCode() const { return adminui::comboValue(dealer).toString(); }

void OrgDealerBoxes::refillDealers()
{
    adminui::fillCombo(dealer,
                       QStringLiteral("SELECT SER_KOD, SER_KOD || ' ' || COALESCE(SER_ADI2, '') FROM SERVISLR "
                                      "WHERE CAST(:ORG AS integer) < 1 OR (ORG_TIP & CAST(:ORG AS integer)) > 0 "
                                      "ORDER BY SER_ADI2, SER_KOD"),
                       {{QStringLiteral("ORG"), organisation()}});
}
