// The print layout of the dealer risk report: landscape, groups 1 to 9 with the debt totals
// on the left half, groups 10 to 18 with the credit totals and the risk surplus on the right,
// the S-T-F box below.
#include "core/dm/dealer_risk.h"

#include "core/ui/ui_service.h"

#include <QLocale>
#include <QPageLayout>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace {
QString money(double v) { return QLocale(QLocale::Turkish, QLocale::Turkey).toString(v, 'f', 2); }

struct Table {
    QPainter &p;
    double x, y, w, rowH;
    void header()
    {
        QFont f = p.font();
        f.setBold(true);
        p.setFont(f);
        cell(0, QString(), Qt::AlignLeft);
        cell(1, QStringLiteral("ORAN"), Qt::AlignRight);
        cell(2, QStringLiteral("ORANLI"), Qt::AlignRight);
        cell(3, QStringLiteral("ORANSIZ"), Qt::AlignRight);
        f.setBold(false);
        p.setFont(f);
        y += rowH;
    }
    // Columns: caption 46 %, ratio 12 %, with ratio 21 %, without ratio 21 %.
    QRectF rect(int col) const
    {
        static const double share[] = {0.46, 0.12, 0.21, 0.21};
        double left = x;
        for (int i = 0; i < col; ++i) left += w * share[i];
        return QRectF(left, y, w * share[col], rowH);
    }
    void cell(int col, const QString &text, Qt::Alignment align) { p.drawText(rect(col).adjusted(2, 0, -2, 0), int(align | Qt::AlignVCenter), text); }
    void row(const QString &caption, const QString &ratio, double with, double without, bool bold = false)
    {
        QFont f = p.font();
        f.setBold(bold);
        p.setFont(f);
        cell(0, caption, Qt::AlignLeft);
        cell(1, ratio, Qt::AlignRight);
        cell(2, money(with), Qt::AlignRight);
        cell(3, money(without), Qt::AlignRight);
        f.setBold(false);
        p.setFont(f);
        p.drawLine(QPointF(x, y + rowH), QPointF(x + w, y + rowH));
        y += rowH;
    }
};
}

void PaintDealerRisk(QPainter &p, const QRectF &page, const DealerRiskReport &r)
{
    const double rowH = page.height() / 34;
    QFont f = p.font();
    f.setPointSizeF(14);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRectF(page.left(), page.top(), page.width(), rowH * 2), Qt::AlignHCenter | Qt::AlignVCenter,
               QStringLiteral("MÜSTERI RISKI (Detay)"));
    f.setPointSizeF(9);
    f.setBold(false);
    p.setFont(f);
    double y = page.top() + rowH * 2;
    p.drawText(QRectF(page.left(), y, page.width() * 0.7, rowH), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Müsteri Kodu/Adi : ") + r.dealerCode + QStringLiteral(" / ") + r.dealerName);
    p.drawText(QRectF(page.left() + page.width() * 0.7, y, page.width() * 0.3, rowH), Qt::AlignRight | Qt::AlignVCenter,
               r.date.isValid() ? r.date.toString(QStringLiteral("dd.MM.yyyy HH:mm")) : QString());
    y += rowH;
    if (!r.kindName.isEmpty()) {
        p.drawText(QRectF(page.left(), y, page.width(), rowH), Qt::AlignLeft | Qt::AlignVCenter, r.kindName);
        y += rowH;
    }
    y += rowH / 2;

    const double half = (page.width() - 20) / 2;
    const auto group = [&](Table &t, int n) {
        t.row(r.A[size_t(n)], DealerRiskReport::showsRatio(n) ? money(r.O[size_t(n)]) : QString(), r.TO[size_t(n)],
              r.withoutRatioCell(n));
    };
    Table left{p, page.left(), y, half, rowH};
    left.header();
    group(left, 1);
    group(left, 2);
    left.row(QStringLiteral("AÇIK BORÇLAR"), QString(), r.TO0, r.TZ0, true);
    for (int n = 3; n <= 9; ++n) group(left, n);
    left.row(QStringLiteral("TOPLAM BORÇ"), QString(), r.TBO, r.TBZ, true);

    Table right{p, page.left() + half + 20, y, half, rowH};
    right.header();
    for (int n = 10; n <= 18; ++n) group(right, n);
    right.row(QStringLiteral("TOPLAM ALACAK"), QString(), r.TAO, r.TAZ, true);
    right.row(QStringLiteral("RISK FAZLASI"), QString(), r.TRFO, r.TRFZ, true);

    // The S-T-F box: its title row carries TO22, the next row TO19, TO20, TO21 and their sum.
    Table box{p, page.left(), std::max(left.y, right.y) + rowH, half, rowH};
    box.cell(0, QStringLiteral("***** SD Degeri (S-T-F)"), Qt::AlignLeft);
    box.cell(3, money(r.TO[22]), Qt::AlignRight);
    box.y += rowH;
    box.cell(0, money(r.TO[19]) + QStringLiteral("   ") + money(r.TO[20]) + QStringLiteral("   ") + money(r.TO[21]),
             Qt::AlignLeft);
    box.cell(3, money(r.TSTF), Qt::AlignRight);
    p.drawRect(QRectF(box.x, box.y - rowH, box.w, rowH * 2));
}

void PrintDealerRT(const QString &dealerCode, int orgType, int kind)
{
    const DealerRiskReport report = ReadDealerRisk(dealerCode, orgType, kind);
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintPreviewDialog dlg(&printer);
    dlg.setObjectName(QStringLiteral("DealerRiskReport"));
    dlg.setWindowTitle(QStringLiteral("MÜSTERI RISKI (Detay)"));
    QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, &dlg, [&report](QPrinter *pr) {
        QPainter p(pr);
        PaintDealerRisk(p, pr->pageLayout().paintRectPixels(pr->resolution()).translated(
                               -pr->pageLayout().paintRectPixels(pr->resolution()).topLeft()), report);
    });
    Ui().execDialog(&dlg);
}
