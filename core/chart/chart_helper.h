#pragma once
// Bar and line charts of the report forms over a table model: one category column (texts
// on the axis; equal categories are summed together) and one or more value columns (one
// series each), with a switch between the chart types.

#include <QStringList>
#include <QWidget>

class QAbstractItemModel;
class QChart;
class QChartView;
class QComboBox;
class QValueAxis;

enum class ChartKind { Bar, StackedBar, HorizontalBar, Line };

struct ChartData {
    QStringList categories;
    QStringList seriesNames;
    QVector<QVector<double>> values;   // [series][category]
};

// Sums the value columns per distinct category, categories in their first-seen order.
// Fields are addressed by FieldRole::Name (else header text), case-insensitive.
ChartData CollectChartData(QAbstractItemModel *model, const QString &categoryField, const QStringList &valueFields);

// A value axis over [minValue, maxValue] whose ticks are whole numbers 1, 2 or 5 times a power
// of ten apart (at least 1), about five of them, labelled without decimals: counts and amounts
// never show the same label twice.
void SetWholeNumberAxis(QValueAxis *axis, double minValue, double maxValue);

class ChartView : public QWidget {
    Q_OBJECT
public:
    explicit ChartView(QWidget *parent = nullptr, const QString &objectName = {});
    void setSource(QAbstractItemModel *model, const QString &categoryField, const QStringList &valueFields);
    void setData(const ChartData &data);
    const ChartData &data() const { return m_data; }
    void setKind(ChartKind kind);
    ChartKind kind() const { return m_kind; }
    void setTitle(const QString &title);
    QChart *chart() const;
    QChartView *chartView() const { return m_view; }
    QComboBox *kindSwitch() const { return m_switch; }
    void refresh();   // rebuilds from the source after it changed

private:
    void rebuild();
    QChartView *m_view;
    QComboBox *m_switch;
    ChartData m_data;
    ChartKind m_kind = ChartKind::Bar;
    QString m_title;
    QAbstractItemModel *m_model = nullptr;
    QString m_category;
    QStringList m_values;
};
