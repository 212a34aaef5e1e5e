#pragma once
// The dealer organisation chart "Bayi Organizasyon Şeması": the position template (BAYIPOZ)
// as a chart and as a list, and for one dealer the chart that results when its staff are
// placed on the positions by their main duty. The chart widget draws any tree of nodes as
// boxes, top-down or left to right, fitted to the window or at full size.

#include <QDialog>
#include <QGraphicsView>
#include <QList>
#include <QString>

class QCheckBox;
class QComboBox;
class QTableWidget;
class QTabWidget;

struct OrgNode {
    QString key;      // unique within a chart
    QString parent;   // key of the parent node; empty or unknown for a top node
    QString text;
};

// The nodes of one dealer's chart: every template position with the dealer's staff whose
// main duty is the position's duty, ranked by staff code. The first person keeps the
// position's key (position, 0); further persons get (position, rank) keys and stand beside
// the first one under the same parent; the position's child positions hang under the first.
QList<OrgNode> DealerChartNodes(const QString &dealer);
// The template as nodes (text: the position title).
QList<OrgNode> TemplateChartNodes();

class TOrgChart : public QGraphicsView {
    Q_OBJECT
public:
    explicit TOrgChart(QWidget *parent = nullptr);
    void setNodes(const QList<OrgNode> &nodes);
    const QList<OrgNode> &nodes() const { return m_nodes; }
    void setFit(bool on);
    void setHorizontal(bool on);
    bool horizontal() const { return m_horizontal; }
    // The node keys in drawing order with their depth (top nodes 0); a stored cycle is drawn
    // once, its members at the top.
    QList<QPair<QString, int>> outline() const;
    // An editable chart renames a node on a double click and moves a node dropped on another.
    void setEditable(bool on);
    bool isEditable() const { return m_editable; }
    // The key of the node drawn at a point of the viewport; empty when none.
    QString nodeAt(const QPoint &viewportPos) const;
    // The centre of a node in viewport coordinates (for tests and drops).
    QPoint nodeCentre(const QString &key) const;
    // True when `newParent` is the node itself or one of its descendants.
    bool wouldCycle(const QString &key, const QString &newParent) const;

Q_SIGNALS:
    void nodeRenamed(const QString &key, const QString &text);
    void nodeMoved(const QString &key, const QString &newParent);

protected:
    void resizeEvent(QResizeEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    void relayout();
    QList<OrgNode> m_nodes;
    bool m_fit = true;
    bool m_horizontal = false;
    bool m_editable = false;
    QString m_dragKey;
};

class TFormBayiOrgSema : public QDialog {
    Q_OBJECT
public:
    explicit TFormBayiOrgSema(QWidget *parent = nullptr);
    void showDealer(const QString &dealer);
    TOrgChart *dealerChart() const { return m_dealerChart; }
    TOrgChart *templateChart() const { return m_templateChart; }
    QTableWidget *templateList() const { return m_list; }
    void loadTemplate();
    // Writes the rows of the list (new ones get the next key); false when a row is refused.
    bool saveTemplate();
    void addPosition();
    void deletePosition();
    void print();
    // The template chart's edits: a new title, or a new parent (refused when it would close a cycle).
    bool renamePosition(const QString &key, const QString &text);
    bool movePosition(const QString &key, const QString &newParent);

private:
    QTabWidget *m_tabs = nullptr;
    QComboBox *m_dealer = nullptr;
    TOrgChart *m_dealerChart = nullptr, *m_templateChart = nullptr;
    QTableWidget *m_list = nullptr;
    QCheckBox *m_fit = nullptr, *m_horizontal = nullptr;
};
