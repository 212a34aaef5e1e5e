// The printout of the dealer risk report: landscape, groups 1 to 9 with the debt totals on the
// left half, groups 10 to 18 with the credit totals and the risk surplus on the right half,
// the S-T-F box below.
#include "core/dm/dealer_risk.h"

#include "core/print/report_print.h"

#include <QLocale>

namespace {
QString money(double v) { return QLocale(QLocale::Turkish, QLocale::Turkey).toString(v, 'f', 2); }

// One half of a row: caption, ratio, with ratio, without ratio.
QStringList groupCells(const DealerRiskReport &r, int n)
{
    return {r.A[size_t(n)], DealerRiskReport::showsRatio(n) ? money(r.O[size_t(n)]) : QString(), money(r.TO[size_t(n)]),
            money(r.withoutRatioCell(n))};
}
QStringList totalCells(const QString &caption, double with, double without)
{
    return {caption, QString(), money(with), money(without)};
}
}

PrintDocument BuildDealerRiskDocument(const DealerRiskReport &r)
{
    PrintDocument d;
    d.page.orientation = QPageLayout::Landscape;
    d.page.fitToWidth = true;
    d.page.fontPt = 9;
    d.title = QStringLiteral("MÜSTERI RISKI (Detay)");
    const QString half[] = {QString(), QStringLiteral("ORAN"), QStringLiteral("ORANLI"), QStringLiteral("ORANSIZ")};
    const double weight[] = {3.2, 1.0, 1.6, 1.6};
    for (int side = 0; side < 2; ++side)
        for (int c = 0; c < 4; ++c)
            d.columns.push_back({half[c], weight[c], c == 0 ? Qt::Alignment(Qt::AlignLeft) : Qt::Alignment(Qt::AlignRight)});

    d.bands << PrintBand{PrintBand::Title, 0, d.title};
    QString header = QStringLiteral("Müsteri Kodu/Adi : ") + r.dealerCode + QStringLiteral(" / ") + r.dealerName;
    if (r.date.isValid()) header += QStringLiteral("    Tarih: ") + r.date.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
    if (!r.kindName.isEmpty()) header += QStringLiteral("    ") + r.kindName;
    d.bands << PrintBand{PrintBand::Criteria, 0, header};
    d.bands << PrintBand{PrintBand::ColumnHeader};

    QList<QStringList> left, right;
    left << groupCells(r, 1) << groupCells(r, 2) << totalCells(QStringLiteral("AÇIK BORÇLAR"), r.TO0, r.TZ0);
    for (int n = 3; n <= 9; ++n) left << groupCells(r, n);
    left << totalCells(QStringLiteral("TOPLAM BORÇ"), r.TBO, r.TBZ);
    for (int n = 10; n <= 18; ++n) right << groupCells(r, n);
    right << totalCells(QStringLiteral("TOPLAM ALACAK"), r.TAO, r.TAZ) << totalCells(QStringLiteral("RISK FAZLASI"), r.TRFO, r.TRFZ);
    const QStringList empty(4);
    for (int i = 0; i < std::max(left.size(), right.size()); ++i) {
        PrintBand b{PrintBand::Detail};
        b.cells = left.value(i, empty) + right.value(i, empty);
        d.bands << b;
    }

    // The S-T-F box: TO22 on its title row, then TO19, TO20 and TO21 side by side with their sum.
    PrintBand stfTitle{PrintBand::Summary};
    stfTitle.cells = QStringList{QStringLiteral("***** SD Degeri (S-T-F)"), QString(), QString(), money(r.TO[22])} + empty;
    PrintBand stf{PrintBand::Detail};
    stf.cells = QStringList{money(r.TO[19]), money(r.TO[20]), money(r.TO[21]), money(r.TSTF)} + empty;
    d.bands << stfTitle << stf;
    return d;
}

void PrintDealerRT(const QString &dealerCode, int orgType, int kind)
{
    PreviewDocument(BuildDealerRiskDocument(ReadDealerRisk(dealerCode, orgType, kind)));
}
