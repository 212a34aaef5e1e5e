/*
 * Turns a table model into bar and line charts. CollectChartData reads the model into categories,
 * series names and a matrix of sums; ChartView keeps that copy and draws from it, so a change of
 * chart type does not read the model again. setSource, refresh, setData, setKind and the combo box
 * all end in rebuild(), which makes a new QChart, scales its value axis with SetWholeNumberAxis
 * and replaces the old chart. The model is only pointed to, so it must live as long as refresh()
 * may use it.
 */
#include "core/chart/chart_helper.h"

#include "core/data/field_roles.h"
#include "core/grid/grid_format.h"

#include <QAbstractItemModel>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QLineSeries>
#include <QStackedBarSeries>
#include <QVBoxLayout>
#include <QValueAxis>
#include <cmath>

static int fieldColumn(QAbstractItemModel *m, const QString &field)
{
    for (int c = 0; c < m->columnCount(); ++c) {
        QString n = m->headerData(c, Qt::Horizontal, FieldRole::Name).toString();
        if (n.isEmpty()) n = m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        if (n.compare(field, Qt::CaseInsensitive) == 0) return c;
    }
    return -1;
}

void SetWholeNumberAxis(QValueAxis *axis, double minValue, double maxValue)
{
    // Zero is always part of the range, as bars start there.
    double lo = std::floor(std::min(minValue, 0.0)), hi = std::ceil(std::max(maxValue, 0.0));
    // When all values are zero the range would be empty and the step could not be worked out.
    if (hi <= lo) hi = lo + 1;
    const double rough = (hi - lo) / 5.0;
    double step = 1;
    // For 0 to 37, rough is 7.4, p is 1 and f is 7.4, so the step is 10 and the axis runs to 40
    // with 5 ticks. For 0 to 1200, rough is 240, p is 100 and f is 2.4, so the step is 500 and the
    // axis runs to 1500 with 4 ticks.
    if (rough > 1) {
        const double p = std::pow(10.0, std::floor(std::log10(rough)));
        const double f = rough / p;
        step = (f <= 1 ? 1 : f <= 2 ? 2 : f <= 5 ? 5 : 10) * p;
    }
    // Both ends move outwards to multiples of the step, which also puts a tick on zero: -3 to 12
    // with step 5 becomes -5 to 15.
    lo = std::floor(lo / step) * step;
    hi = std::ceil(hi / step) * step;
    axis->setRange(lo, hi);
    axis->setTickType(QValueAxis::TicksFixed);
    axis->setTickCount(int(std::llround((hi - lo) / step)) + 1);
    axis->setLabelFormat(QStringLiteral("%.0f"));
}

ChartData CollectChartData(QAbstractItemModel *model, const QString &categoryField, const QStringList &valueFields)
{
    ChartData d;
    if (!model) return d;
    const int cc = fieldColumn(model, categoryField);
    QVector<int> vc;
    for (const QString &f : valueFields) {
        const int c = fieldColumn(model, f);
        // An unknown value field is left out together with its name, so vc, seriesNames and values
        // stay in step by position.
        if (c < 0) continue;
        vc << c;
        d.seriesNames << model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    }
    d.values.resize(vc.size());
    QHash<QString, int> index;
    const QString catFormat = cc >= 0 ? model->headerData(cc, Qt::Horizontal, FieldRole::DisplayFormat).toString() : QString();
    const QString catList = cc >= 0 ? model->headerData(cc, Qt::Horizontal, FieldRole::ValueListName).toString() : QString();
    for (int r = 0; r < model->rowCount(); ++r) {
        QString cat;
        // Without a category column the text stays empty for all rows, and the chart gets a single
        // category holding the totals.
        if (cc >= 0) {
            QVariant v = model->data(model->index(r, cc), FieldRole::Value);
            if (!v.isValid()) v = model->data(model->index(r, cc), Qt::EditRole);
            cat = GridFormat::formatValue(v, catFormat, catList);
        }
        auto it = index.find(cat);
        int ci;
        if (it == index.end()) {
            ci = int(d.categories.size());
            index.insert(cat, ci);
            d.categories << cat;
            // A new category adds a zero to each series, so every series has one value per
            // category even where a cell holds no number.
            for (auto &s : d.values) s << 0.0;
        } else {
            ci = it.value();
        }
        for (int s = 0; s < vc.size(); ++s) {
            QVariant v = model->data(model->index(r, vc[s]), FieldRole::Value);
            if (!v.isValid()) v = model->data(model->index(r, vc[s]), Qt::EditRole);
            double x;
            if (GridFormat::toNumber(v, x)) d.values[s][ci] += x;
        }
    }
    return d;
}

ChartView::ChartView(QWidget *parent, const QString &objectName) : QWidget(parent)
{
    if (!objectName.isEmpty()) setObjectName(objectName);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Grafik Tipi:"), this));
    m_switch = new QComboBox(this);
    m_switch->setObjectName(QStringLiteral("cbChartType"));
    m_switch->addItem(QStringLiteral("Sütun"), int(ChartKind::Bar));
    m_switch->addItem(QStringLiteral("Yığılmış Sütun"), int(ChartKind::StackedBar));
    m_switch->addItem(QStringLiteral("Yatay Çubuk"), int(ChartKind::HorizontalBar));
    m_switch->addItem(QStringLiteral("Çizgi"), int(ChartKind::Line));
    top->addWidget(m_switch);
    top->addStretch();
    l->addLayout(top);
    m_view = new QChartView(this);
    m_view->setObjectName(QStringLiteral("ChartView"));
    m_view->setRenderHint(QPainter::Antialiasing);
    l->addWidget(m_view, 1);
    // Connected after the items are in: adding the first one changes the current index, and the
    // slot would then run before it is wanted.
    connect(m_switch, &QComboBox::currentIndexChanged, this, [this](int i) {
        m_kind = ChartKind(m_switch->itemData(i).toInt());
        rebuild();
    });
    rebuild();
}

QChart *ChartView::chart() const { return m_view->chart(); }

void ChartView::setSource(QAbstractItemModel *model, const QString &categoryField, const QStringList &valueFields)
{
    m_model = model;
    m_category = categoryField;
    m_values = valueFields;
    refresh();
}

void ChartView::refresh()
{
    if (m_model) m_data = CollectChartData(m_model, m_category, m_values);
    rebuild();
}

void ChartView::setData(const ChartData &data)
{
    // The model is let go, or a later refresh() would overwrite the data given here.
    m_model = nullptr;
    m_data = data;
    rebuild();
}

void ChartView::setKind(ChartKind kind)
{
    m_kind = kind;
    const int i = m_switch->findData(int(kind));
    // A new index rebuilds through the combo's slot; an unchanged one emits no signal, hence the
    // direct call.
    if (i != m_switch->currentIndex()) m_switch->setCurrentIndex(i);   // rebuilds
    else rebuild();
}

void ChartView::setTitle(const QString &title)
{
    // Kept as well as set, because the next rebuild() makes a new chart and takes its title from
    // here.
    m_title = title;
    chart()->setTitle(title);
}

void ChartView::rebuild()
{
    auto *c = new QChart;
    c->setTitle(m_title);
    c->legend()->setAlignment(Qt::AlignBottom);
    auto *axisX = new QBarCategoryAxis;
    axisX->append(m_data.categories);
    auto *axisY = new QValueAxis;
    double maxV = 0, minV = 0;
    for (const auto &s : m_data.values)
        for (double v : s) { maxV = qMax(maxV, v); minV = qMin(minV, v); }
    if (m_kind == ChartKind::Line) {
        for (int s = 0; s < m_data.values.size(); ++s) {
            auto *ls = new QLineSeries;
            ls->setName(m_data.seriesNames.value(s));
            // Points lie at x = 0, 1, 2 and so on, where the category axis has the middle of its
            // categories.
            for (int i = 0; i < m_data.values[s].size(); ++i) ls->append(i, m_data.values[s][i]);
            c->addSeries(ls);
        }
        c->addAxis(axisX, Qt::AlignBottom);
        c->addAxis(axisY, Qt::AlignLeft);
        for (auto *s : c->series()) { s->attachAxis(axisX); s->attachAxis(axisY); }
    } else {
        QAbstractBarSeries *bs = nullptr;
        switch (m_kind) {
        case ChartKind::StackedBar: bs = new QStackedBarSeries; break;
        case ChartKind::HorizontalBar: bs = new QHorizontalBarSeries; break;
        default: bs = new QBarSeries; break;
        }
        double stackMax = 0;
        for (int i = 0; i < m_data.categories.size(); ++i) {
            double t = 0;
            // A stacked bar reaches the sum of the positive values of its category: 3, 4 and -2
            // need an axis up to 7, not 4.
            for (const auto &s : m_data.values) t += qMax(0.0, s.value(i));
            stackMax = qMax(stackMax, t);
        }
        if (m_kind == ChartKind::StackedBar) maxV = stackMax;
        for (int s = 0; s < m_data.values.size(); ++s) {
            auto *set = new QBarSet(m_data.seriesNames.value(s));
            for (double v : m_data.values[s]) *set << v;
            bs->append(set);
        }
        c->addSeries(bs);
        if (m_kind == ChartKind::HorizontalBar) {
            c->addAxis(axisX, Qt::AlignLeft);
            c->addAxis(axisY, Qt::AlignBottom);
        } else {
            c->addAxis(axisX, Qt::AlignBottom);
            c->addAxis(axisY, Qt::AlignLeft);
        }
        // A series can be attached only to axes of the chart it belongs to, so series and axes are
        // added first.
        bs->attachAxis(axisX);
        bs->attachAxis(axisY);
    }
    SetWholeNumberAxis(axisY, minV, maxV);
    // setChart() leaves the replaced chart to the caller, so it is deleted here, after the view
    // has let go of it.
    QChart *old = m_view->chart();
    m_view->setChart(c);
    if (old && old != c) delete old;
}
