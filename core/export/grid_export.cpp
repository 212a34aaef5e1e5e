/*
 * Writes grids, pivots and datasets to export files: an ExportSource hands out one row at a time
 * and writeSource picks the writer that pulls them. A menu click runs from PopupClick through
 * exportKindOf, the file dialog and exportFileName to WriteGridExport or WritePivotExport. A grid
 * has two sources, one walking the view's group tree and one reading the source model row by row;
 * kind and row count decide between them. The menu and its click handler share one static
 * MenuState, which must be filled before the menu opens. Sources don't own the grid or dataset
 * they read, which must outlive them.
 */
#include "core/export/grid_export.h"

#include "core/data/field_roles.h"
#include "core/db/dataset.h"
#include "core/export/export_table.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_format.h"
#include "core/grid/grid_view.h"
#include "core/pivot/pivot_view.h"
#include "core/ui/ui_service.h"

#include <QAction>
#include <QCursor>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>
#include <QUrl>
#include <cmath>

// Only the first letter after trimming counts, in either case: " html" gives Html, but "xlsx"
// gives Xml, because Xlsx is reached by "L" alone. Blank text gives None, on which ExportGrid and
// ExportPivotGrid return without asking for a file.
ExportKind exportKindOf(const QString &kind)
{
    const QString k = kind.trimmed().left(1).toUpper();
    if (k == u'H') return ExportKind::Html;
    if (k == u'X') return ExportKind::Xml;
    if (k == u'E') return ExportKind::Excel;
    if (k == u'L') return ExportKind::Xlsx;
    if (k == u'T') return ExportKind::Text;
    if (k == u'D') return ExportKind::Dataset;
    return ExportKind::None;
}

// Must agree with writeSource: the three kinds sharing .xlsx here are the three it sends to
// WriteXlsx.
QString exportKindExtension(ExportKind kind)
{
    switch (kind) {
    case ExportKind::Html: return QStringLiteral(".html");
    case ExportKind::Xml: return QStringLiteral(".xml");
    case ExportKind::Text: return QStringLiteral(".txt");
    case ExportKind::Excel:
    case ExportKind::Xlsx:
    case ExportKind::Dataset: return QStringLiteral(".xlsx");
    case ExportKind::None: break;
    }
    return {};
}

QString exportFileName(const QString &chosen, ExportKind kind)
{
    const QFileInfo fi(chosen);
    QString base = fi.fileName();
    // The cut is at the last dot, so "report.v2.xls" becomes "report.v2.html" for Html. A dot in
    // first position doesn't count as an extension: ".list" becomes ".list.html".
    const int dot = base.lastIndexOf(u'.');
    if (dot > 0) base.truncate(dot);
    const QString dir = fi.path();
    // QFileInfo::path() gives "." for a bare name as well as for "./name"; the test keeps a bare
    // name bare and a typed "./" in place.
    return (dir == QStringLiteral(".") && !chosen.startsWith(QStringLiteral("./")) ? QString() : dir + u'/') + base + exportKindExtension(kind);
}

// Works in hundredths: 2.346 gives about 234.6, t is 234, and adding 0.50000001 truncates to 235,
// so the result is 2.35. The extra 0.00000001 catches halves that binary storage puts just below:
// 1.005 * 100 is 100.49999999999999, which a plain 0.5 would leave at 1.00 instead of 1.01.
double RoundTo2(double x)
{
    const double a = x * 100.0;
    const double t = std::trunc(a);
    if (std::trunc(a + 0.50000001) > t) return (t + 1) / 100.0;
    return t / 100.0;
}

// --- sources -----------------------------------------------------------------------

namespace {

QVector<ExportColumn> gridColumns(GridView *g, const QVector<int> &cols)
{
    QVector<ExportColumn> out;
    GridModel *m = g->gridModel();
    for (int c : cols) {
        const GridColumn &col = m->column(c);
        ExportColumn e;
        e.caption = col.caption;
        e.displayFormat = col.displayFormat;
        // Value-list columns are declared as text because exportValue hands out their captions,
        // not the stored codes; the two have to change together.
        e.fieldType = col.valueListName.isEmpty() ? col.fieldType : int(QMetaType::QString);
        e.widthPx = col.width;
        // The alignment is a set of flags that can also hold vertical bits, hence a mask test and
        // not a comparison.
        e.rightAligned = (col.alignment & Qt::AlignRight) != 0;
        out << e;
    }
    return out;
}

// A cell's value as exports write it: value-list columns as their captions.
QVariant exportValue(GridModel *m, int srow, int col)
{
    const GridColumn &c = m->column(col);
    if (!c.valueListName.isEmpty()) return m->displayText(srow, col);
    const QVariant v = m->rawValue(srow, col);
    // Empty text becomes an invalid QVariant, so writers get an empty text cell as a missing
    // value. Value-list captions have already returned above and are passed on even when empty.
    if (v.typeId() == QMetaType::QString && v.toString().isEmpty()) return {};
    return v;
}

// Walks the group tree depth first with its own stack instead of recursion, since next() must stop
// after each row and resume there. rewind() has to run before the first next(): it pushes the root
// node, without which the header would be the only row. Columns are fixed in the constructor, but
// open groups and cell values are read as the walk reaches them.
class GridViewSource : public ExportSource {
public:
    GridViewSource(GridView *g, bool expand) : m_grid(g), m_expand(expand)
    {
        for (const QString &f : g->visibleFields()) m_cols << g->columnIndex(f);
        m_exportCols = gridColumns(g, m_cols);
        for (int c : m_cols)
            if (g->gridModel()->column(c).footerSummary != SummaryKind::None) m_hasFooter = true;
    }
    QVector<ExportColumn> columns() const override { return m_exportCols; }
    void rewind() override
    {
        m_stack.clear();
        m_headerDone = false;
        // The footer row is due only if a visible column has a summary and the grid shows its
        // footer at the time of the rewind.
        m_footerDone = !m_hasFooter || !m_grid->isFooterVisible();
        m_stack.push_back({m_grid->gridModel()->rootNode(), 0, 0});
    }
    bool next(ExportRow &row) override
    {
        GridModel *m = m_grid->gridModel();
        row = ExportRow();
        if (!m_headerDone) {
            m_headerDone = true;
            row.kind = ExportRow::Header;
            for (const auto &c : m_exportCols) row.texts << c.caption;
            return true;
        }
        while (!m_stack.isEmpty()) {
            Frame &f = m_stack.last();
            const GridModel::GroupNode *n = f.node;
            // A node with children yields only group rows here; data rows come from the frames of
            // nodes without children.
            if (!n->children.empty()) {
                if (f.i >= int(n->children.size())) { m_stack.removeLast(); continue; }
                // The index moves on before the child is pushed, so the parent continues with the
                // next sibling once the child's frame is removed.
                const GridModel::GroupNode *ch = n->children[size_t(f.i++)].get();
                row.kind = ExportRow::Group;
                row.level = ch->level;
                row.groupText = m->groupRowText(ch);
                // A closed group still gets its own row, but nothing beneath it is visited unless
                // m_expand is set. Pushing may move the stack's storage, so f must not be used
                // after this line. Data rows directly under a level 0 group get depth 1.
                if (m_expand || m_grid->isGroupOpen(ch)) m_stack.push_back({ch, 0, ch->level + 1});
                return true;
            }
            // first and last bound a half-open range of shown positions: 10 and 13 give 10, 11 and
            // 12, then the frame is removed. shownSourceRow turns each position into the source
            // row that the cell calls take.
            if (f.i >= n->last - n->first) { m_stack.removeLast(); continue; }
            const int srow = m->shownSourceRow(n->first + f.i++);
            row.kind = ExportRow::Data;
            row.level = f.depth;
            for (int c : m_cols) {
                row.values << exportValue(m, srow, c);
                if (wantTexts()) row.texts << m->displayText(srow, c);
            }
            return true;
        }
        if (!m_footerDone) {
            m_footerDone = true;
            row.kind = ExportRow::Footer;
            for (int c : m_cols) {
                const GridColumn &col = m->column(c);
                QVariant v = m->footerValue(c);
                // Columns without a summary still add an empty value, so that positions keep
                // matching m_cols. Footer texts are filled whatever wantTexts() says, as that
                // switch covers data rows only.
                if (col.footerSummary == SummaryKind::None) v = QVariant();
                row.values << v;
                row.texts << m->footerText(c);
            }
            return true;
        }
        return false;
    }

private:
    // One node being walked: i counts the children or rows already handed out, depth is the level
    // its data rows receive.
    struct Frame { const GridModel::GroupNode *node; int i; int depth; };
    GridView *m_grid;
    bool m_expand;
    // Model column numbers in the order shown. m_exportCols runs parallel to it, which is what
    // lines up captions, values and texts.
    QVector<int> m_cols;
    QVector<ExportColumn> m_exportCols;
    QVector<Frame> m_stack;
    bool m_headerDone = false, m_footerDone = true, m_hasFooter = false;
};

// Every row of the grid's source in source order, the view's visible columns.
class GridDatasetSource : public ExportSource {
public:
    explicit GridDatasetSource(GridView *g) : m_grid(g)
    {
        for (const QString &f : g->visibleFields()) m_cols << g->columnIndex(f);
        m_exportCols = gridColumns(g, m_cols);
    }
    QVector<ExportColumn> columns() const override { return m_exportCols; }
    // -1 means the header is still due; from 0 on, m_row is the next source row to hand out.
    void rewind() override { m_row = -1; }
    bool next(ExportRow &row) override
    {
        // The row's lists keep their capacity from row to row.
        row.kind = ExportRow::Data;
        row.level = 0;
        row.groupText.clear();
        row.values.resize(0);
        row.texts.resize(0);
        GridModel *m = m_grid->gridModel();
        if (m_row < 0) {
            m_row = 0;
            row.kind = ExportRow::Header;
            for (const auto &c : m_exportCols) row.texts << c.caption;
            return true;
        }
        QAbstractItemModel *src = m->sourceModel();
        // Without a source model the sequence ends right after the header.
        if (!src || m_row >= src->rowCount()) return false;
        row.kind = ExportRow::Data;
        row.values.reserve(m_cols.size());
        for (int c : m_cols) {
            // m_row is already a source row number, so there is no shownSourceRow step as in
            // GridViewSource, and the view's order and groups play no part.
            row.values << exportValue(m, m_row, c);
            if (wantTexts()) row.texts << m->displayText(m_row, c);
        }
        ++m_row;
        return true;
    }

private:
    GridView *m_grid;
    QVector<int> m_cols;
    QVector<ExportColumn> m_exportCols;
    int m_row = -1;
};

// Every field of a dataset in field order, visible or not, captioned by its display label;
// values as the dataset holds them, so texts stay texts and numbers numbers.
class PlainDatasetSource : public ExportSource {
public:
    explicit PlainDatasetSource(Dataset &d) : m_ds(d)
    {
        // One entry is added per field without skipping any, so an index into m_cols doubles as
        // the field number next() passes to rowValue().
        for (int i = 0; i < d.fieldCount(); ++i) {
            const Field &f = d.fieldAt(i);
            ExportColumn e;
            e.caption = f.displayLabel();
            e.displayFormat = f.displayFormat();
            e.fieldType = int(f.type());
            e.rightAligned = f.type() == QMetaType::Int || f.type() == QMetaType::Double || f.type() == QMetaType::LongLong;
            m_cols << e;
        }
    }
    QVector<ExportColumn> columns() const override { return m_cols; }
    void rewind() override { m_row = -1; }
    bool next(ExportRow &row) override
    {
        row.level = 0;
        row.groupText.clear();
        row.values.resize(0);
        row.texts.resize(0);
        if (m_row < 0) {
            m_row = 0;
            row.kind = ExportRow::Header;
            for (const auto &c : m_cols) row.texts << c.caption;
            return true;
        }
        // A closed dataset yields the header and no data rows.
        if (!m_ds.isActive() || m_row >= m_ds.recordCount()) return false;
        row.kind = ExportRow::Data;
        row.values.reserve(m_cols.size());
        for (int c = 0; c < m_cols.size(); ++c) {
            QVariant v = m_ds.rowValue(m_row, c);
            // The text is formed from the value as stored, before the next line replaces empty
            // strings with an invalid value.
            if (wantTexts()) row.texts << FormatDisplayValue(v, m_cols[c].displayFormat);
            if (v.typeId() == QMetaType::QString && v.toString().isEmpty()) v = QVariant();
            row.values << v;
        }
        ++m_row;
        return true;
    }

private:
    Dataset &m_ds;
    QVector<ExportColumn> m_cols;
    int m_row = -1;
};

// None has no writer and drops out of the switch to the error text, so a new kind needs a case
// both here and in exportKindExtension.
ExportWriteResult writeSource(ExportSource &src, ExportKind kind, const QString &file)
{
    switch (kind) {
    case ExportKind::Html: return WriteHtml(src, file);
    case ExportKind::Xml: return WriteSpreadsheetXml(src, file);
    case ExportKind::Text: return WriteFixedText(src, file);
    case ExportKind::Excel:
    case ExportKind::Xlsx:
    case ExportKind::Dataset: return WriteXlsx(src, file);
    case ExportKind::None: break;
    }
    return {false, QStringLiteral("Bilinmeyen export biçimi.")};
}

// The dataset route makes the source's fields visible exactly as the view shows them.
void syncSourceVisibility(GridView *g)
{
    QAbstractItemModel *src = g->sourceModel();
    if (!src) return;
    // Taken once before the loop, so that visibility changes made below can't shift the list being
    // compared against.
    const QStringList shown = g->visibleFields();
    GridModel *m = g->gridModel();
    auto *dm = qobject_cast<DatasetModel *>(src);
    // The same c addresses the grid's column and the source's header section, so both must number
    // the fields alike.
    for (int c = 0; c < m->fieldCount(); ++c) {
        const bool visible = shown.contains(m->column(c).fieldName);
        if (src->headerData(c, Qt::Horizontal, FieldRole::Visible).toBool() == visible) continue;
        if (dm && dm->dataset()) {
            if (Field *f = dm->dataset()->findField(m->column(c).fieldName)) f->setVisible(visible);
        } else {
            src->setHeaderData(c, Qt::Horizontal, visible, FieldRole::Visible);
        }
    }
}

}  // namespace

std::unique_ptr<ExportSource> gridViewSource(GridView *grid, bool expand) { return std::make_unique<GridViewSource>(grid, expand); }
std::unique_ptr<ExportSource> gridDatasetSource(GridView *grid) { return std::make_unique<GridDatasetSource>(grid); }
std::unique_ptr<ExportSource> datasetSource(Dataset &dataset) { return std::make_unique<PlainDatasetSource>(dataset); }

// Kind "L" switches to the dataset route by size: 49999 rows are exported as shown, 50000 as plain
// source rows without groups or footer, and `expand` then has no effect. Kind "E" keeps the view
// route at any size, though it uses the same writer.
QString WriteGridExport(GridView *grid, ExportKind kind, const QString &fileName, bool expand)
{
    if (!grid) return QStringLiteral("Aktarılacak tablo yok.");
    const bool datasetRoute = kind == ExportKind::Dataset || (kind == ExportKind::Xlsx && grid->rowCount() >= kGridXlsxRowLimit);
    std::unique_ptr<ExportSource> src;
    if (datasetRoute) {
        src = gridDatasetSource(grid);
        // Field visibility changed here isn't put back after the export. The source has already
        // copied its columns by now.
        syncSourceVisibility(grid);
    } else {
        src = gridViewSource(grid, expand);
    }
    const ExportWriteResult r = writeSource(*src, kind, fileName);
    // Callers read an empty string as success, so a failure without a text must be given one.
    return r.ok ? QString() : (r.error.isEmpty() ? QStringLiteral("Bilinmeyen hata") : r.error);
}

QString WritePivotExport(PivotView *pivot, ExportKind kind, const QString &fileName, bool expand)
{
    if (!pivot) return QStringLiteral("Aktarılacak tablo yok.");
    // Nothing is written for this kind. ExportPivotGrid returns before calling with it, so it
    // doesn't try to open a file that was never made.
    if (kind == ExportKind::Dataset) return {};
    std::unique_ptr<ExportSource> src = pivot->exportSource(expand);
    const ExportWriteResult r = writeSource(*src, kind, fileName);
    return r.ok ? QString() : r.error;
}

static QString askExportFile()
{
    // One filter serves all kinds, because exportFileName sets the extension from the kind and not
    // from the name typed here.
    return Ui().saveFileName(QStringLiteral("Export Dosyasını Kaydet"), QString(),
                             QStringLiteral("Seçtiğiniz Export Biçimi (*.html *.xls *.xlsx *.xml *.txt)"));
}

static void reportFailure(const QString &file, const QString &error)
{
    ShowError(QStringLiteral("Export dosyası yazılamadı: ") + file + u'\n' + error);
}

void ExportGrid(const QString &kind, GridView *grid, bool expand)
{
    const ExportKind k = exportKindOf(kind);
    if (k == ExportKind::None || !grid) return;
    const QString chosen = askExportFile();
    if (chosen.trimmed().isEmpty()) return;
    const QString file = exportFileName(chosen, k);
    const QString err = WriteGridExport(grid, k, file, expand);
    if (!err.isEmpty()) { reportFailure(file, err); return; }
    Ui().openUrl(QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()).toString());
}

void ExportPivotGrid(const QString &kind, PivotView *pivot, bool expand)
{
    const ExportKind k = exportKindOf(kind);
    if (k == ExportKind::None || !pivot) return;
    // The field header areas are hidden while exporting and restored whatever happens.
    const PivotAreas shown = pivot->visibleAreas();
    pivot->setVisibleAreas({false, false, false, false});
    // The destructor runs on each return below, a cancelled dialog included. QPointer turns null
    // if the pivot is destroyed first, and the restore is then skipped.
    struct Restore {
        QPointer<PivotView> p;
        PivotAreas a;
        ~Restore() { if (p) p->setVisibleAreas(a); }
    } restore{pivot, shown};
    const QString chosen = askExportFile();
    if (chosen.trimmed().isEmpty()) return;
    if (k == ExportKind::Dataset) return;
    const QString file = exportFileName(chosen, k);
    const QString err = WritePivotExport(pivot, k, file, expand);
    if (!err.isEmpty()) { reportFailure(file, err); return; }
    Ui().openUrl(QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()).toString());
}

// --- menus ---------------------------------------------------------------------------

namespace {
// What the open menu acts on. popup() returns before the user picks an item, so the arguments have
// to be kept beyond the call; QPointer makes a grid deleted meanwhile arrive as null, on which
// ExportGrid returns.
struct MenuState {
    QPointer<GridView> grid;
    QPointer<PivotView> pivot;
    bool isPivot = false;
    bool expand = false;
};
MenuState &menuState()
{
    static MenuState s;
    return s;
}
// Order is shared with the captions in buildMenu: the fourth, "Excel (XLSX)", carries tag 4 and
// maps to kKinds[3], "L". Reordering one list alone would make items export the wrong format.
const char *const kKinds[] = {"H", "X", "E", "L", "T", "D"};
}  // namespace

QMenu *TMenuActions::buildMenu(QWidget *owner)
{
    auto *menu = new QMenu(owner);
    menu->setObjectName(QStringLiteral("ExportMenu"));
    // The menu deletes itself on closing, so popMenu builds a new one each time and must not keep
    // the pointer.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QStringList captions = {QStringLiteral("HTML"), QStringLiteral("XML"), QStringLiteral("Excel (XLS)"),
                                  QStringLiteral("Excel (XLSX)"), QStringLiteral("Text"), QStringLiteral("Dataset -> Excel")};
    for (int i = 0; i < captions.size(); ++i) {
        QAction *a = menu->addAction(captions[i]);
        a->setData(i + 1);
        a->setObjectName(QStringLiteral("mnuExport%1").arg(kKinds[i]));
        QObject::connect(a, &QAction::triggered, menu, [a] { TMenuActions::PopupClick(a); });
    }
    return menu;
}

void TMenuActions::PopupClick(QAction *item)
{
    const int tag = item ? item->data().toInt() : 0;
    // Guards the index into kKinds; a null item or one without data gives tag 0 and ends here.
    if (tag < 1 || tag > 6) return;
    // A copy, not a reference: the export runs a dialog, during which the shared state could be
    // replaced.
    const MenuState s = menuState();
    if (s.isPivot) ExportPivotGrid(QString::fromLatin1(kKinds[tag - 1]), s.pivot, s.expand);
    else ExportGrid(QString::fromLatin1(kKinds[tag - 1]), s.grid, s.expand);
}

static void popMenu(QWidget *form, int x, int y)
{
    QMenu *menu = TMenuActions::buildMenu(form);
    // Without a form, x and y are taken as screen coordinates.
    const QPoint at = (x == 0 && y == 0) ? QCursor::pos() : (form ? form->mapToGlobal(QPoint(x, y)) : QPoint(x, y));
    menu->popup(at);
}

void ShowGridExportMenu(QWidget *form, GridView *grid, int x, int y, bool expand, bool)
{
    // Filled before the menu opens, replacing the whole state so that no pivot from an earlier
    // menu remains.
    menuState() = {grid, nullptr, false, expand};
    popMenu(form, x, y);
}

void ShowPivotExportMenu(QWidget *form, PivotView *pivot, int x, int y, bool expand, bool)
{
    menuState() = {nullptr, pivot, true, expand};
    popMenu(form, x, y);
}
