/*
 * Adds up rows per category of one chosen group and draws the totals as columns, bars or a line.
 * setRows, setGroup and setDiagram each store one part of the state and then call rebuild, which
 * computes the totals afresh and puts a new QChart into the view. A row holds the group values in
 * the order of the group fields, followed by the number to add up.
 */
#include "core/mainwin/dashboard_chart.h"
#include "core/chart/chart_helper.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHorizontalStackedBarSeries>
#include <QLabel>
#include <QLineSeries>
#include <QMenu>
#include <QStackedBarSeries>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValueAxis>

TDashboardChart::TDashboardChart(const QString &name, const QString &title, const QStringList &groupFields,
                                 const QStringList &groupCaptions, const QString &valueField, QWidget *parent)
    : QWidget(parent), m_groupFields(groupFields), m_groupCaptions(groupCaptions), m_valueField(valueField)
{
    setObjectName(name);
    m_title = new QLabel(title, this);
    m_title->setObjectName(name + QStringLiteral("Baslik"));
    QFont f(QStringLiteral("Segoe UI"));
    f.setPixelSize(18);
    f.setBold(true);
    m_title->setFont(f);

    // The tool box: diagram selector and the customise button (which group is drawn).
    m_diagramBox = new QComboBox(this);
    m_diagramBox->setObjectName(name + QStringLiteral("Diyagram"));
    m_diagramBox->addItem(QStringLiteral("Sütun"), Column);
    m_diagramBox->addItem(QStringLiteral("Çubuk"), Bar);
    m_diagramBox->addItem(QStringLiteral("Çizgi"), Line);
    m_customise = new QToolButton(this);
    m_customise->setObjectName(name + QStringLiteral("Ozellestir"));
    m_customise->setText(QStringLiteral("Özelleştir"));
    m_customise->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(m_customise);
    // The position of a caption is also the index of its group field, so both lists must have the
    // same order.
    for (int i = 0; i < m_groupCaptions.size(); ++i) {
        QAction *a = menu->addAction(m_groupCaptions[i]);
        a->setCheckable(true);
        a->setChecked(i == 0);
        connect(a, &QAction::triggered, this, [this, i] { setGroup(i); });
    }
    m_customise->setMenu(menu);

    auto *view = new QChartView(this);
    view->setObjectName(name + QStringLiteral("View"));
    view->setRenderHint(QPainter::Antialiasing);
    m_view = view;

    auto *tools = new QHBoxLayout;
    tools->addWidget(m_title);
    tools->addStretch();
    tools->addWidget(new QLabel(QStringLiteral("Diyagram:"), this));
    tools->addWidget(m_diagramBox);
    tools->addWidget(m_customise);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addLayout(tools);
    lay->addWidget(m_view, 1);

    // Connected after the items are added: the first addItem changes the current index, and
    // rebuild would then run before m_view is set.
    connect(m_diagramBox, &QComboBox::currentIndexChanged, this,
            [this] { setDiagram(Diagram(m_diagramBox->currentData().toInt())); });
    rebuild();
}

void TDashboardChart::setRows(const QList<QVariantList> &rows)
{
    m_rows = rows;
    rebuild();
}

void TDashboardChart::clear() { setRows({}); }

// rebuild sets a chart title only when there are no totals, so this is empty as long as something
// is drawn.
QString TDashboardChart::emptyMessage() const
{
    return m_view && m_view->chart() ? m_view->chart()->title() : QString();
}

void TDashboardChart::setGroup(int groupIndex)
{
    if (groupIndex < 0 || groupIndex >= m_groupFields.size()) return;
    m_group = groupIndex;
    const auto actions = m_customise->menu()->actions();
    // A click toggles the checkable entry by itself, so all are set again and exactly one stays
    // ticked, even if the current group is clicked. setChecked does not raise triggered, so this
    // does not call setGroup again.
    for (int i = 0; i < actions.size(); ++i) actions[i]->setChecked(i == groupIndex);
    rebuild();
}

void TDashboardChart::setDiagram(Diagram d)
{
    m_diagram = d;
    const int i = m_diagramBox->findData(int(d));
    // A choice in the box arrives with equal indexes and changes nothing here. A call from code
    // moves the box, whose signal enters setDiagram once more, and there the indexes agree and the
    // chain ends.
    if (i != m_diagramBox->currentIndex()) m_diagramBox->setCurrentIndex(i);
    rebuild();
}

void TDashboardChart::rebuild()
{
    // Totals per category of the chosen group, in the group's natural order.
    std::vector<std::pair<QVariant, double>> sums;
    // The value follows the group columns: with two groups they are at 0 and 1 and the value is at
    // 2. A row that is too short adds 0.
    const int valueIndex = int(m_groupFields.size());
    for (const QVariantList &r : std::as_const(m_rows)) {
        const QVariant k = r.value(m_group);
        auto it = std::find_if(sums.begin(), sums.end(), [&](const auto &e) { return e.first == k; });
        if (it == sums.end()) it = sums.insert(sums.end(), {k, 0.0});
        it->second += r.value(valueIndex).toDouble();
    }
    // Compared as variants and not as text, so a numeric 2 comes before 10. The conversion to text
    // follows after the sort.
    std::sort(sums.begin(), sums.end(), [](const auto &a, const auto &b) {
        return QVariant::compare(a.first, b.first) == QPartialOrdering::Less;
    });
    m_categories.clear();
    m_totals.clear();
    for (const auto &e : sums) {
        m_categories << e.first.toString();
        m_totals << e.second;
    }

    auto *chart = new QChart;
    chart->legend()->hide();
    chart->setAnimationOptions(QChart::NoAnimation);
    auto *axisX = new QBarCategoryAxis;
    // Without rows the axis gets one nameless category.
    axisX->append(m_categories.isEmpty() ? QStringList{QString()} : m_categories);
    auto *axisY = new QValueAxis;
    double maxV = 0;
    for (double v : std::as_const(m_totals)) maxV = std::max(maxV, v);
    // The axis starts at 0 and ends at the largest total, or at 5 when no total is above 0.
    SetWholeNumberAxis(axisY, 0, maxV > 0 ? maxV : 5);

    if (m_diagram == Line) {
        auto *s = new QLineSeries;
        s->setName(m_valueField);
        for (int i = 0; i < m_totals.size(); ++i) s->append(i, m_totals[i]);
        chart->addSeries(s);
        // The points use their index as x, so they need a hidden number axis beside the one with
        // the names. Four totals give 0 to 3; a single one gives 0 to 1, because a range of no
        // width could not be drawn.
        auto *ax = new QValueAxis;
        ax->setRange(0, std::max<qsizetype>(1, m_totals.size() - 1));
        ax->setVisible(false);
        chart->addAxis(axisX, Qt::AlignBottom);
        chart->addAxis(ax, Qt::AlignBottom);
        chart->addAxis(axisY, Qt::AlignLeft);
        s->attachAxis(ax);
        s->attachAxis(axisY);
    } else {
        // One set per category, each with its own colour (varying colours, one series).
        QAbstractBarSeries *series =
            m_diagram == Bar ? static_cast<QAbstractBarSeries *>(new QHorizontalStackedBarSeries)
                             : static_cast<QAbstractBarSeries *>(new QStackedBarSeries);
        series->setName(m_valueField);
        for (int i = 0; i < m_totals.size(); ++i) {
            auto *set = new QBarSet(m_categories[i]);
            // Each set is zero except at its own category: totals 5, 7, 3 give (5,0,0), (0,7,0)
            // and (0,0,3). Stacked, the zeros add no height, so every category shows one bar with
            // its full total.
            for (int j = 0; j < m_totals.size(); ++j) *set << (i == j ? m_totals[i] : 0.0);
            series->append(set);
        }
        series->setLabelsVisible(true);
        chart->addSeries(series);
        // Horizontal bars swap the sides of the two axes. Series and axes must both belong to the
        // chart before attachAxis is called.
        if (m_diagram == Bar) {
            chart->addAxis(axisX, Qt::AlignLeft);
            chart->addAxis(axisY, Qt::AlignBottom);
        } else {
            chart->addAxis(axisX, Qt::AlignBottom);
            chart->addAxis(axisY, Qt::AlignLeft);
        }
        series->attachAxis(axisX);
        series->attachAxis(axisY);
    }
    // A chart without rows says so instead of showing empty axes only.
    if (m_totals.isEmpty()) {
        QFont tf = chart->titleFont();
        tf.setPointSize(tf.pointSize() + 4);
        chart->setTitleFont(tf);
        chart->setTitle(QStringLiteral("Gösterilecek kayıt yok."));
    }
    // setChart hands the previous chart back to the caller, so it is deleted here, after the view
    // has let go of it; otherwise each rebuild would leave one behind.
    QChart *old = m_view->chart();
    m_view->setChart(chart);
    delete old;
}
