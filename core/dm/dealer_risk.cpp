/*
 * Collects one dealer's risk figures from the data module's datasets and derives the report totals
 * from them. ReadDealerRisk runs the queries, copies the first figures row into a map and passes
 * it to setFigures, which fills the group arrays and finishes with computeTotals. The totals read
 * those arrays, so the groups have to be filled first.
 */
#include "core/dm/dealer_risk.h"

#include "core/dm/data_module.h"

namespace {
double amount(const QVariantMap &row, const QString &name)
{
    // The upper-cased name is looked up; an absent column and a null both end as 0.0.
    const QVariant v = row.value(name.toUpper());
    return v.isNull() ? 0.0 : v.toDouble();
}
}

void DealerRiskReport::setFigures(const QVariantMap &row)
{
    // An empty row still resets the groups and totals to zero; this flag tells that apart from a
    // row of real zeros.
    hasFigures = !row.isEmpty();
    date = row.value(QStringLiteral("TARIH")).toDateTime();
    for (int n = 1; n <= Groups; ++n) {
        const QString s = QString::number(n);
        O[size_t(n)] = amount(row, QStringLiteral("O") + s);
        TO[size_t(n)] = amount(row, QStringLiteral("TO") + s);
        TZ[size_t(n)] = amount(row, QStringLiteral("TZ") + s);
        A[size_t(n)] = row.value(QStringLiteral("A") + s).toString();
    }
    computeTotals();
}

void DealerRiskReport::computeTotals()
{
    TO0 = TO[1] + TO[2] + TO[22];
    TZ0 = TZ[1] + TZ[2] + TO[22];
    TSTF = TO[19] + TO[20] + TO[21];
    // Starts from the open debts, so TO1 = 100, TO2 = 50, TO22 = 10 and TO3 = 40 give TO0 = 160
    // and TBO = 200; with TO10 = 70 the surplus TRFO is 130.
    TBO = TO0;
    TBZ = TZ0;
    for (int n = 3; n <= 9; ++n) {
        TBO += TO[size_t(n)];
        TBZ += TZ[size_t(n)];
    }
    TAO = TO[10] + TO[11] + TO[18];
    TAZ = TZ[10] + TZ[11] + TZ[18];
    TRFO = TBO - TAO;
    TRFZ = TBZ - TAZ;
}

DealerRiskReport ReadDealerRisk(const QString &dealerCode, int orgType, int kind)
{
    DealerRiskReport rep;
    rep.dealerCode = dealerCode;
    rep.orgType = orgType;
    rep.kind = kind;

    DmDataset *ad = DM1().dataset(QStringLiteral("QBayiAd"));
    DmDataset *rt = DM1().dataset(QStringLiteral("QBayiRT"));
    DmDataset *kkt = DM1().dataset(QStringLiteral("QKKT"));
    // Closes both datasets on return and also when a query throws. QKKT is left out because it
    // stays open for later calls.
    struct Closer {
        DmDataset *a, *b;
        ~Closer() { a->close(); b->close(); }
    } closer{ad, rt};

    ad->close();
    ad->setParam(QStringLiteral("BAYI_KOD"), dealerCode);
    ad->open();
    if (ad->recordCount() > 0) {
        rep.dealerName = LookupValue(*ad, 0, QStringLiteral("SER_ADI")).toString();
        rep.dealerShortName = LookupValue(*ad, 0, QStringLiteral("SER_ADI2")).toString();
    }
    rt->close();
    rt->setParam(QStringLiteral("BAYI_KOD"), dealerCode);
    rt->setParam(QStringLiteral("KKT"), kind);
    rt->setParam(QStringLiteral("ORG_TIP"), orgType);
    rt->open();
    QVariantMap row;
    if (rt->recordCount() > 0)
        for (int i = 0; i < rt->fieldCount(); ++i) row.insert(rt->fieldAt(i).name(), rt->rowValue(0, i));
    rep.setFigures(row);

    if (!kkt->isActive()) kkt->open();
    // The scan runs to the end, so the last matching row gives the caption; without a match it
    // stays empty.
    for (int r = 0; r < kkt->recordCount(); ++r)
        if (LookupValue(*kkt, r, QStringLiteral("KKT_ID")).toInt() == kind) rep.kindName = LookupValue(*kkt, r, QStringLiteral("KKT_AD")).toString();
    return rep;
}
