#pragma once
// A dashboard chart of the main window: a column diagram of one series ("Arac Adet") over
// the data groups of its dataset (month, dealer, model, ...), with a tool box that chooses the
// diagram and the group shown. Categories take varying colours; there is no legend.

#include <QStringList>
#include <QVariantList>
#include <QWidget>

class QChartView;
class QComboBox;
class QLabel;
class QToolButton;

class TDashboardChart : public QWidget {
    Q_OBJECT
public:
    enum Diagram { Column, Bar, Line };
    // `groups`: field names of the data groups with their captions; `valueField` the series.
    TDashboardChart(const QString &name, const QString &title, const QStringList &groupFields,
                    const QStringList &groupCaptions, const QString &valueField, QWidget *parent = nullptr);

    // Replaces the rows (each a list in the order groupFields..., valueField).
    void setRows(const QList<QVariantList> &rows);
    void clear();
    int rowCount() const { return int(m_rows.size()); }
    // The group that gives the categories, and the diagram kind.
    void setGroup(int groupIndex);
    int group() const { return m_group; }
    void setDiagram(Diagram d);
    Diagram diagram() const { return m_diagram; }
    // Categories and their totals as drawn now.
    QStringList categories() const { return m_categories; }
    QList<double> totals() const { return m_totals; }
    QString valueField() const { return m_valueField; }
    QStringList groupFields() const { return m_groupFields; }
    // The text the chart shows when it has no rows ("" while it has some).
    QString emptyMessage() const;

private:
    void rebuild();

    QStringList m_groupFields, m_groupCaptions;
    QString m_valueField;
    QList<QVariantList> m_rows;
    int m_group = 0;
    Diagram m_diagram = Column;
    QStringList m_categories;
    QList<double> m_totals;
    QComboBox *m_diagramBox = nullptr;
    QToolButton *m_customise = nullptr;
    QLabel *m_title = nullptr;
    QChartView *m_view = nullptr;
};
