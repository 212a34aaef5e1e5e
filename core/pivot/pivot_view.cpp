#include "core/pivot/pivot_view.h"

#include "core/grid/grid_view.h"

#include "core/data/field_roles.h"
#include "core/export/export_table.h"
#include "core/grid/grid_format.h"
#include "core/ui/ui_service.h"

#include <QBrush>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFont>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

// --- the laid-out table ------------------------------------------------------------------

PivotTableModel::PivotTableModel(PivotEngine *engine, QObject *parent) : QAbstractTableModel(parent), m_e(engine) {}

void PivotTableModel::relayout(bool expandAll)
{
    beginResetModel();
    m_rows = m_e->rowLines(expandAll);
    m_cols = m_e->columnLines(expandAll);
    m_dataCount = int(m_e->areaFields(PivotArea::Data).size());
    const int colFields = int(m_e->areaFields(PivotArea::Column).size());
    m_headerRows = qMax(1, colFields) + (m_dataCount > 1 ? 1 : 0);
    m_headerCols = qMax(1, int(m_e->areaFields(PivotArea::Row).size()));
    endResetModel();
}

int PivotTableModel::rowCount(const QModelIndex &p) const { return p.isValid() ? 0 : m_headerRows + int(m_rows.size()); }
int PivotTableModel::columnCount(const QModelIndex &p) const
{
    return p.isValid() ? 0 : m_headerCols + int(m_cols.size()) * qMax(1, m_dataCount);
}

bool PivotTableModel::isValueCell(int row, int col) const { return row >= m_headerRows && col >= m_headerCols; }

static const PivotEngine::Node *ancestorAt(const PivotEngine::Node *n, int level)
{
    while (n && n->level > level) n = n->parent;
    return n && n->level == level ? n : nullptr;
}

QString PivotTableModel::text(int row, int col) const
{
    const int dc = qMax(1, m_dataCount);
    const QVector<int> dataF = m_e->areaFields(PivotArea::Data);
    if (row < m_headerRows && col < m_headerCols) {
        // Corner: the row fields' captions on the last header row.
        if (row == m_headerRows - 1) {
            const QVector<int> rf = m_e->areaFields(PivotArea::Row);
            if (col < rf.size()) return m_e->fields()[rf[col]].caption;
        }
        return {};
    }
    if (row < m_headerRows) {
        const int li = (col - m_headerCols) / dc, di = (col - m_headerCols) % dc;
        const PivotEngine::Line &l = m_cols[li];
        if (m_dataCount > 1 && row == m_headerRows - 1) return m_e->fields()[dataF[di]].caption;
        if (!l.node || l.node->level < 0) return row == 0 ? m_e->lineText(l) : QString();
        if (l.total) return row == l.node->level ? m_e->lineText(l) : (row < l.node->level ? QStringLiteral("- ") + ancestorAt(l.node, row)->text : QString());
        if (row == l.node->level) return (l.node->children.empty() ? QString() : QString::fromLatin1(l.node->expanded ? "- " : "+ ")) + l.node->text;
        if (row < l.node->level) return QStringLiteral("- ") + ancestorAt(l.node, row)->text;
        return {};
    }
    const PivotEngine::Line &rl = m_rows[row - m_headerRows];
    if (col < m_headerCols) {
        if (!rl.node || rl.node->level < 0) return col == 0 ? m_e->lineText(rl) : QString();
        if (rl.total) return col == rl.node->level ? m_e->lineText(rl) : QString();
        if (col == rl.node->level) return (rl.node->children.empty() ? QString() : QString::fromLatin1(rl.node->expanded ? "- " : "+ ")) + rl.node->text;
        if (col < rl.node->level) {
            // Repeat the ancestors only on the first line under them.
            const PivotEngine::Node *a = ancestorAt(rl.node, col);
            for (const PivotEngine::Node *n = rl.node; n != a; n = n->parent)
                if (n->parent->children.front().get() != n) return {};
            return QStringLiteral("- ") + a->text;
        }
        return {};
    }
    const int li = (col - m_headerCols) / dc, di = (col - m_headerCols) % dc;
    return m_e->valueText(rl.node, m_cols[li].node, di);
}

QVariant PivotTableModel::rawValue(int row, int col) const
{
    if (!isValueCell(row, col)) return text(row, col);
    const int dc = qMax(1, m_dataCount);
    const int li = (col - m_headerCols) / dc, di = (col - m_headerCols) % dc;
    return m_e->value(m_rows[row - m_headerRows].node, m_cols[li].node, di);
}

const PivotEngine::Node *PivotTableModel::toggleNode(const QModelIndex &index) const
{
    const int row = index.row(), col = index.column();
    if (!text(row, col).startsWith(QStringLiteral("- ")) && !text(row, col).startsWith(QStringLiteral("+ "))) return nullptr;
    if (row >= m_headerRows && col < m_headerCols) {
        const auto &l = m_rows[row - m_headerRows];
        return ancestorAt(l.node, col);
    }
    if (row < m_headerRows && col >= m_headerCols) {
        const int li = (col - m_headerCols) / qMax(1, m_dataCount);
        return ancestorAt(m_cols[li].node, row);
    }
    return nullptr;
}

QVariant PivotTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid()) return {};
    const int row = index.row(), col = index.column();
    const bool header = !isValueCell(row, col);
    switch (role) {
    case Qt::DisplayRole: return text(row, col);
    case FieldRole::Value:
    case Qt::EditRole: return rawValue(row, col);
    case IsHeaderRole: return header;
    case Qt::TextAlignmentRole: return int(header ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
    case Qt::BackgroundRole:
        if (header) return QBrush(QColor(232, 232, 232));
        if ((row >= m_headerRows && m_rows[row - m_headerRows].total)) return QBrush(QColor(245, 245, 220));
        return {};
    case Qt::FontRole: {
        const bool total = (row >= m_headerRows && m_rows[row - m_headerRows].total)
            || (col >= m_headerCols && m_cols[(col - m_headerCols) / qMax(1, m_dataCount)].total);
        if (header || total) { QFont f; f.setBold(true); return f; }
        return {};
    }
    default: return {};
    }
}

// --- export source ---------------------------------------------------------------------------

namespace {
class PivotExportSource : public ExportSource {
public:
    PivotExportSource(PivotEngine *e, bool expandAll) : m_model(e)
    {
        m_model.relayout(expandAll);
        const QVector<int> dataF = e->areaFields(PivotArea::Data);
        for (int c = 0; c < m_model.columnCount(); ++c) {
            ExportColumn col;
            col.widthPx = c < m_model.headerColumns() ? 160 : 100;
            if (c >= m_model.headerColumns() && !dataF.isEmpty()) {
                const auto &f = e->fields()[dataF[(c - m_model.headerColumns()) % dataF.size()]];
                col.displayFormat = f.summary == SummaryKind::Count ? QString() : f.displayFormat;
                col.fieldType = QMetaType::Double;
                col.rightAligned = true;
            }
            col.caption = m_model.text(m_model.headerRows() - 1, c);
            m_cols << col;
        }
    }
    QVector<ExportColumn> columns() const override { return m_cols; }
    void rewind() override { m_row = 0; }
    bool next(ExportRow &row) override
    {
        row = ExportRow();
        if (m_row >= m_model.rowCount()) return false;
        row.kind = m_row < m_model.headerRows() ? ExportRow::Header : ExportRow::Data;
        for (int c = 0; c < m_model.columnCount(); ++c) {
            QString t = m_model.text(m_row, c);
            if (t.startsWith(QStringLiteral("+ ")) || t.startsWith(QStringLiteral("- "))) t = t.mid(2);
            row.texts << t;
            if (row.kind == ExportRow::Data) row.values << (m_model.isValueCell(m_row, c) ? m_model.rawValue(m_row, c) : QVariant(t));
        }
        ++m_row;
        return true;
    }

private:
    PivotTableModel m_model;
    QVector<ExportColumn> m_cols;
    int m_row = 0;
};
}  // namespace

// --- the view ---------------------------------------------------------------------------------

PivotView::PivotView(QWidget *parent, const QString &objectName) : QWidget(parent)
{
    if (!objectName.isEmpty()) setObjectName(objectName);
    m_table = new PivotTableModel(&m_engine, this);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(2);
    // Each area is a row of field buttons that scrolls sideways when it holds more fields
    // than the window is wide, so many fields never widen the window.
    auto mkBar = [this, l](const QString &name) {
        auto *scroll = new QScrollArea(this);
        scroll->setObjectName(name + QStringLiteral("Scroll"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        auto *w = new QWidget(scroll);
        w->setObjectName(name);
        auto *h = new QHBoxLayout(w);
        h->setContentsMargins(2, 1, 2, 1);
        h->setSpacing(3);
        scroll->setWidget(w);
        scroll->setFixedHeight(QToolButton().sizeHint().height() + 4 + scroll->horizontalScrollBar()->sizeHint().height());
        l->addWidget(scroll);
        return w;
    };
    m_filterBar = mkBar(QStringLiteral("FilterArea"));
    m_columnBar = mkBar(QStringLiteral("ColumnArea"));
    m_dataBar = mkBar(QStringLiteral("DataArea"));
    m_rowBar = mkBar(QStringLiteral("RowArea"));
    m_view = new QTableView(this);
    m_view->setObjectName(QStringLiteral("PivotTable"));
    m_view->setModel(m_table);
    m_view->horizontalHeader()->hide();
    m_view->verticalHeader()->hide();
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionMode(QAbstractItemView::ContiguousSelection);
    m_view->horizontalHeader()->setDefaultSectionSize(110);
    m_view->verticalHeader()->setDefaultSectionSize(GridRowHeight(m_view->font()));
    l->addWidget(m_view, 1);
    connect(m_view, &QTableView::clicked, this, &PivotView::toggle);
}

PivotView::~PivotView() = default;

void PivotView::setModel(QAbstractItemModel *source)
{
    for (const auto &c : std::as_const(m_sourceConns)) disconnect(c);
    m_sourceConns.clear();
    m_engine.setSourceModel(source);
    if (source) {
        auto again = [this] { m_engine.readFields(); refresh(); };
        m_sourceConns << connect(source, &QAbstractItemModel::modelReset, this, again);
        m_sourceConns << connect(source, &QAbstractItemModel::rowsInserted, this, &PivotView::refresh);
        m_sourceConns << connect(source, &QAbstractItemModel::rowsRemoved, this, &PivotView::refresh);
        m_sourceConns << connect(source, &QAbstractItemModel::dataChanged, this, &PivotView::refresh);
    }
    refresh();
}

void PivotView::refresh()
{
    m_engine.compute();
    m_table->relayout();
    for (int c = 0; c < m_table->headerColumns(); ++c) m_view->setColumnWidth(c, 160);
    rebuildAreaBars();
    emit changed();
}

void PivotView::setArea(const QString &field, PivotArea area, int index) { m_engine.setArea(field, area, index); refresh(); }
void PivotView::setSummary(const QString &field, SummaryKind kind) { m_engine.setSummary(field, kind); refresh(); }
void PivotView::setSortOrder(const QString &field, Qt::SortOrder order) { m_engine.setSortOrder(field, order); refresh(); }
void PivotView::setSortBySummary(const QString &field, const QString &dataField)
{
    m_engine.setSortBySummary(field, dataField);
    refresh();
}
void PivotView::setExcluded(const QString &field, const QVariantList &values) { m_engine.setExcluded(field, values); refresh(); }

void PivotView::setFieldCaption(const QString &field, const QString &caption)
{
    if (auto *f = m_engine.field(field)) f->caption = caption;
    m_table->relayout();
    rebuildAreaBars();
}

void PivotView::setFieldFormat(const QString &field, const QString &format)
{
    if (auto *f = m_engine.field(field)) f->displayFormat = format;
    refresh();
}

void PivotView::expandAll(bool rows) { m_engine.setAllExpanded(rows, true); m_table->relayout(); }
void PivotView::collapseAll(bool rows) { m_engine.setAllExpanded(rows, false); m_table->relayout(); }

void PivotView::toggle(const QModelIndex &tableIndex)
{
    const PivotEngine::Node *n = m_table->toggleNode(tableIndex);
    if (!n) return;
    m_engine.setExpanded(n, !n->expanded);
    m_table->relayout();
    emit changed();
}

void PivotView::setVisibleAreas(const PivotAreas &a)
{
    m_areas = a;
    // The bar and the scroll area around it.
    auto show = [](QWidget *bar, bool on) {
        bar->setVisible(on);
        if (auto *scroll = qobject_cast<QScrollArea *>(bar->parentWidget() ? bar->parentWidget()->parentWidget() : nullptr))
            scroll->setVisible(on);
    };
    show(m_filterBar, a.filter);
    show(m_columnBar, a.column);
    show(m_dataBar, a.data);
    show(m_rowBar, a.row);
}

std::unique_ptr<ExportSource> PivotView::exportSource(bool expandAll) const
{
    return std::make_unique<PivotExportSource>(const_cast<PivotEngine *>(&m_engine), expandAll);
}

void PivotView::rebuildAreaBars()
{
    const QList<QPair<QWidget *, PivotArea>> bars = {{m_filterBar, PivotArea::Filter}, {m_columnBar, PivotArea::Column},
                                                      {m_dataBar, PivotArea::Data}, {m_rowBar, PivotArea::Row}};
    const QStringList titles = {QStringLiteral("Filtre:"), QStringLiteral("Kolon:"), QStringLiteral("Veri:"), QStringLiteral("Satır:")};
    for (int b = 0; b < bars.size(); ++b) {
        QWidget *bar = bars[b].first;
        auto *h = static_cast<QHBoxLayout *>(bar->layout());
        while (QLayoutItem *it = h->takeAt(0)) { delete it->widget(); delete it; }
        auto *title = new QLabel(titles[b], bar);
        h->addWidget(title);
        for (int fi : m_engine.areaFields(bars[b].second)) {
            const PivotField &f = m_engine.fields()[fi];
            auto *btn = new QToolButton(bar);
            btn->setObjectName(QStringLiteral("pf") + f.fieldName);
            btn->setText(f.caption + (f.excluded.isEmpty() ? QString() : QStringLiteral(" *")));
            connect(btn, &QToolButton::clicked, this, [this, fi, btn] { fieldMenu(fi, btn); });
            h->addWidget(btn);
        }
        h->addStretch();
    }
    setVisibleAreas(m_areas);
}

void PivotView::fieldMenu(int fi, QWidget *button)
{
    const PivotField f = m_engine.fields()[fi];
    QMenu menu(this);
    menu.addAction(QStringLiteral("Satır Alanına Taşı"), this, [this, f] { setArea(f.fieldName, PivotArea::Row); });
    menu.addAction(QStringLiteral("Kolon Alanına Taşı"), this, [this, f] { setArea(f.fieldName, PivotArea::Column); });
    menu.addAction(QStringLiteral("Veri Alanına Taşı"), this, [this, f] { setArea(f.fieldName, PivotArea::Data); });
    menu.addAction(QStringLiteral("Filtre Alanına Taşı"), this, [this, f] { setArea(f.fieldName, PivotArea::Filter); });
    menu.addAction(QStringLiteral("Kaldır"), this, [this, f] { setArea(f.fieldName, PivotArea::Hidden); });
    menu.addSeparator();
    menu.addAction(QStringLiteral("Artan Sırala"), this, [this, f] { setSortOrder(f.fieldName, Qt::AscendingOrder); });
    menu.addAction(QStringLiteral("Azalan Sırala"), this, [this, f] { setSortOrder(f.fieldName, Qt::DescendingOrder); });
    menu.addAction(QStringLiteral("Değer Filtresi..."), this, [this, f] { showFieldFilter(f.fieldName); });
    if (f.area == PivotArea::Data) {
        QMenu *sum = menu.addMenu(QStringLiteral("Özet"));
        const QList<QPair<SummaryKind, QString>> kinds = {{SummaryKind::Sum, QStringLiteral("Toplam")}, {SummaryKind::Count, QStringLiteral("Adet")},
                                                          {SummaryKind::Average, QStringLiteral("Ortalama")}, {SummaryKind::Min, QStringLiteral("En Küçük")},
                                                          {SummaryKind::Max, QStringLiteral("En Büyük")}};
        for (const auto &k : kinds) sum->addAction(k.second, this, [this, f, k] { setSummary(f.fieldName, k.first); });
    }
    menu.exec(button->mapToGlobal(QPoint(0, button->height())));
}

bool PivotView::showFieldFilter(const QString &field)
{
    const PivotField *f = m_engine.field(field);
    if (!f) return false;
    QDialog dlg(this);
    dlg.setObjectName(QStringLiteral("PivotFilterDialog"));
    dlg.setWindowTitle(f->caption);
    auto *l = new QVBoxLayout(&dlg);
    auto *list = new QListWidget(&dlg);
    list->setObjectName(QStringLiteral("lstValues"));
    const QVariantList values = m_engine.distinctValues(field);
    for (const QVariant &v : values) {
        QString t = GridFormat::formatValue(v, f->displayFormat, f->valueListName);
        if (t.isEmpty()) t = QStringLiteral("(Boş)");
        auto *it = new QListWidgetItem(t, list);
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        bool excluded = false;
        for (const QVariant &e : f->excluded)
            if (GridFormat::compareValues(e, v) == 0 && e.isNull() == v.isNull()) excluded = true;
        it->setCheckState(excluded ? Qt::Unchecked : Qt::Checked);
    }
    l->addWidget(list);
    auto *bb = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    connect(bb, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    connect(bb, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    l->addWidget(bb);
    if (Ui().execDialog(&dlg) != QDialog::Accepted) return false;
    QVariantList excluded;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() != Qt::Checked) excluded << values[i];
    setExcluded(field, excluded);
    return true;
}
