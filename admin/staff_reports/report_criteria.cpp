#include "admin/staff_reports/report_criteria.h"

#include "admin/admin_widgets.h"
#include "core/grid/grid_format.h"
#include "core/print/report_print.h"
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

QString HoursText(double v) { return GridFormat::locale().toString(v, 'f', 2); }
QString PercentText(double v) { return GridFormat::locale().toString(v, 'f', 0); }

void AppendWeightTotals(PrintDocument &doc, const double *sumW, int lastW)
{
    double all = 0;
    for (int w = 1; w <= lastW; ++w) all += sumW[w];
    for (const auto &[caption, value] : {std::pair{QStringLiteral("Toplam W1..W4+W8+W9"), sumW[1] + sumW[2] + sumW[3] + sumW[4] + sumW[8] + sumW[9]},
                                         std::pair{QStringLiteral("Toplam W5+W6+W7"), sumW[5] + sumW[6] + sumW[7]},
                                         std::pair{QStringLiteral("Toplam W"), all}}) {
        QStringList cells(doc.columns.size());
        cells[0] = caption;
        cells[1] = HoursText(value);
        doc.bands.append(PrintBand(PrintBand::Summary, 0, {}, cells));
    }
}
