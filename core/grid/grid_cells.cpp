/*
 * Turns chosen grid columns into check boxes, buttons and drop-downs through one shared column
 * delegate. The setters store a spec per field under its upper-case name, and apply maps the
 * fields to column indexes in both tree views. The views then drive the delegate, which finds the
 * spec again from the model index for painting, input and editing. Edits go to the model under the
 * edit role, while button actions run later from the event queue.
 */
#include "core/grid/grid_cells.h"

#include "core/app/application.h"
#include "core/data/field_roles.h"
#include "core/grid/grid_format.h"
#include "core/grid/grid_list_editor.h"
#include "core/grid/grid_view.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionButton>

namespace {

// Stored values compare by number when both are numbers, by truth when one is a boolean,
// else as trimmed texts; null equals only null.
bool sameValue(const QVariant &a, const QVariant &b)
{
    const bool an = !a.isValid() || a.isNull(), bn = !b.isValid() || b.isNull();
    if (an || bn) return an == bn;
    if (GridFormat::isNumber(a) && GridFormat::isNumber(b)) return a.toDouble() == b.toDouble();
    if (a.typeId() == QMetaType::Bool || b.typeId() == QMetaType::Bool) {
        // A text is false when it is blank, "0" or "false" in any case, and true otherwise. Both
        // sides are reduced this way, so a stored true equals 1 and also 5.
        auto truth = [](const QVariant &v) {
            if (v.typeId() == QMetaType::Bool || GridFormat::isNumber(v)) return v.toDouble() != 0 || v.toBool();
            const QString t = v.toString().trimmed();
            return !t.isEmpty() && t != QLatin1String("0") && t.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0;
        };
        return truth(a) == truth(b);
    }
    return a.toString().trimmed() == b.toString().trimmed();
}

}   // namespace

QComboBox *NewGridListEditor(QWidget *parent, const QVector<ValueListItem> &items, bool editable, int maxLength)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(editable ? QStringLiteral("cbEditableList") : QStringLiteral("cbValueList"));
    c->setEditable(editable);
    c->setInsertPolicy(QComboBox::NoInsert);
    for (const ValueListItem &it : items) c->addItem(it.caption, it.value);
    if (editable && maxLength > 0) c->lineEdit()->setMaxLength(maxLength);
    return c;
}

// Selects by item value, not caption: with items 1 and 2, a stored 2.0 picks the second. Among
// equal values the first wins, and a null can match an item whose value is null.
void SetGridListEditorData(QComboBox *c, const QVariant &v)
{
    int at = -1;
    for (int i = 0; i < c->count() && at < 0; ++i)
        if (sameValue(c->itemData(i), v)) at = i;
    const bool empty = !v.isValid() || v.isNull();
    if (at >= 0) {
        c->setCurrentIndex(at);
    } else if (c->isEditable()) {
        // The index goes first, because changing it rewrites the edit text and would wipe a value
        // set before. At -1 no list item stays current behind an unlisted text.
        c->setCurrentIndex(-1);
        c->setEditText(empty ? QString() : v.toString());
    } else if (!empty) {
        // A value the list does not have shows as it is stored, not as nothing.
        c->insertItem(0, v.toString(), v);
        c->setCurrentIndex(0);
    } else {
        // With no current item SetGridListModelData writes nothing, so opening and closing the
        // cell leaves the null in place.
        c->setCurrentIndex(-1);
    }
    // The text is selected as a line edit's is: what the user types replaces it, also the key
    // that opened the cell (the view hands it to the combo, not to its line edit).
    if (c->isEditable()) c->lineEdit()->selectAll();
}

void SetGridListModelData(QComboBox *c, QAbstractItemModel *model, const QModelIndex &index)
{
    if (!c->isEditable()) {
        // Index -1 means nothing was chosen, so the stored value is left alone rather than
        // overwritten with null.
        if (c->currentIndex() >= 0) model->setData(index, c->currentData(), Qt::EditRole);
        return;
    }
    const QString text = c->currentText().trimmed();
    if (text.isEmpty()) {
        model->setData(index, QVariant(), Qt::EditRole);
        return;
    }
    // MatchFixedString compares whole captions without regard to case: with caption "Red" and
    // value 3, typing "red" stores 3, while "re" finds no item and is stored as text.
    const int i = c->findText(text, Qt::MatchFixedString);
    model->setData(index, i >= 0 ? c->itemData(i) : QVariant(text), Qt::EditRole);
}

namespace {

QStyle *styleOf(const QStyleOptionViewItem &o)
{
    return o.widget ? o.widget->style() : QApplication::style();
}

QRect checkRect(const QStyleOptionViewItem &o)
{
    QStyle *st = styleOf(o);
    const QSize s(st->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, o.widget),
                  st->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, o.widget));
    return QStyle::alignedRect(o.direction, Qt::AlignCenter, s, o.rect);
}

// Painting, click testing and the editor's geometry all take the button's place from here, which
// keeps the drawn button, its click area and the editor's edge in line.
QRect buttonRect(const QStyleOptionViewItem &o, const GridCellSpec &s)
{
    const int w = s.buttonOnly ? o.rect.width() : qMin(o.rect.width(), o.fontMetrics.horizontalAdvance(s.caption) + 16);
    // QRect::right() is left + width - 1, hence the + 1. In a cell with left 0 and width 100, a
    // button width of 50 spans 50 to 99, and the margin makes it 51 to 98.
    return QRect(o.rect.right() - w + 1, o.rect.top(), w, o.rect.height()).adjusted(1, 1, -1, -1);
}

class GridCellDelegate : public QStyledItemDelegate {
public:
    GridCellDelegate(GridCells *cells) : QStyledItemDelegate(cells), m_cells(cells) {}

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem o = option;
        initStyleOption(&o, index);
        QSize s = GridCellSize(o, index, [&] { return QStyledItemDelegate::sizeHint(option, index); });
        if (const GridCellSpec *sp = specOf(index); sp && sp->kind == GridCellSpec::Button)
            s.setWidth(s.width() + o.fontMetrics.horizontalAdvance(sp->caption) + 16);
        return s;
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        int row = -1;
        const GridCellSpec *sp = specOf(index, &row);
        if (!sp || sp->kind == GridCellSpec::DropDown) {
            QStyledItemDelegate::paint(p, option, index);
            return;
        }
        QStyleOptionViewItem o = option;
        initStyleOption(&o, index);
        QStyle *st = styleOf(o);
        if (sp->kind == GridCellSpec::CheckBox) {
            o.text.clear();
            o.features &= ~QStyleOptionViewItem::HasDisplay;
            st->drawControl(QStyle::CE_ItemViewItem, &o, p, o.widget);
            QStyleOptionButton b;
            // initFrom fills rect and state from the whole view, so it must come before the lines
            // that set them for this cell.
            if (o.widget) b.initFrom(o.widget);
            b.rect = checkRect(o);
            b.state = QStyle::State_Enabled;
            if (!(index.flags() & Qt::ItemIsEditable)) b.state |= QStyle::State_ReadOnly;
            b.state |= sameValue(index.data(FieldRole::Value), sp->checkedValue) ? QStyle::State_On : QStyle::State_Off;
            st->drawPrimitive(QStyle::PE_IndicatorCheckBox, &b, p, o.widget);
            return;
        }
        // A button, with the cell's text left of it.
        const QRect br = buttonRect(o, *sp);
        // The button was measured from the full cell, so the text area can be cut now; shrinking
        // o.rect earlier would move the button.
        if (sp->buttonOnly) o.text.clear();
        else o.rect.setRight(br.left() - 1);
        st->drawControl(QStyle::CE_ItemViewItem, &o, p, o.widget);
        QStyleOptionButton b;
        if (o.widget) b.initFrom(o.widget);
        b.rect = br;
        b.text = sp->caption;
        b.state = QStyle::State_Raised;
        if (!sp->enabled || sp->enabled(row)) b.state |= QStyle::State_Enabled;
        else b.state &= ~QStyle::State_Enabled;
        st->drawControl(QStyle::CE_PushButton, &b, p, o.widget);
    }

    // Returning true tells the view the event is used up, so it opens no editor. False lets the
    // view go on, which is how a click on the text of a typed button cell can still start editing.
    bool editorEvent(QEvent *e, QAbstractItemModel *model, const QStyleOptionViewItem &option, const QModelIndex &index) override
    {
        int row = -1;
        const GridCellSpec *sp = specOf(index, &row);
        if (!sp || sp->kind == GridCellSpec::DropDown || row < 0)
            return QStyledItemDelegate::editorEvent(e, model, option, index);
        const QRect hit = sp->kind == GridCellSpec::CheckBox ? checkRect(option) : buttonRect(option, *sp);
        bool fire = false;
        switch (e->type()) {
        case QEvent::MouseButtonDblClick:
            // The second click of a double click neither toggles again nor opens an editor.
            return hit.contains(static_cast<QMouseEvent *>(e)->position().toPoint());
        case QEvent::MouseButtonRelease: {
            auto *me = static_cast<QMouseEvent *>(e);
            fire = me->button() == Qt::LeftButton && hit.contains(me->position().toPoint());
            break;
        }
        case QEvent::KeyPress: fire = static_cast<QKeyEvent *>(e)->key() == Qt::Key_Space; break;
        default: break;
        }
        if (!fire) return false;
        if (sp->kind == GridCellSpec::CheckBox) {
            if (!(index.flags() & Qt::ItemIsEditable)) return false;
            // A value that is neither of the two counts as off, so with 1 and 0 as values a stored
            // 5 becomes 1 on the first click, then 0.
            const bool on = sameValue(index.data(FieldRole::Value), sp->checkedValue);
            model->setData(index, on ? sp->uncheckedValue : sp->checkedValue, Qt::EditRole);
            return true;
        }
        if (sp->enabled && !sp->enabled(row)) return true;
        // After the event: the action may open a window or reload the rows under the view.
        QPointer<GridCells> cells = m_cells;
        // Field name and source row are captured instead of the index, which a model change before
        // the queued call could make stale.
        const QString field = fieldOf(index);
        QMetaObject::invokeMethod(
            m_cells,
            [cells, field, row] {
                if (!cells) return;
                // Looked up again because set or clear may have replaced the spec since the click,
                // leaving an older pointer dangling.
                const GridCellSpec *s = cells->spec(field);
                if (s && s->action) RunGuarded([&] { s->action(row); });
            },
            Qt::QueuedConnection);
        return true;
    }

    // A null result means no editor opens; check boxes and untyped buttons rely on that, since
    // editorEvent does their work.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        int row = -1;
        const GridCellSpec *sp = specOf(index, &row);
        if (!sp) return QStyledItemDelegate::createEditor(parent, option, index);
        // A typed button cell edits its text with the field's own editor, left of the button.
        if (sp->kind == GridCellSpec::Button && sp->editable) return QStyledItemDelegate::createEditor(parent, option, index);
        if (sp->kind != GridCellSpec::DropDown) return nullptr;
        return NewGridListEditor(parent, m_cells->listFor(fieldOf(index), row), sp->editable, sp->maxLength);
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *c = qobject_cast<QComboBox *>(editor);
        if (!c) return QStyledItemDelegate::setEditorData(editor, index);
        SetGridListEditorData(c, index.data(FieldRole::Value));
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        auto *c = qobject_cast<QComboBox *>(editor);
        if (!c) return QStyledItemDelegate::setModelData(editor, model, index);
        SetGridListModelData(c, model, index);
    }

    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const GridCellSpec *sp = specOf(index);
        if (sp && sp->kind == GridCellSpec::Button) {
            // The button stays visible and pressable beside the editor.
            QRect r = option.rect;
            r.setRight(buttonRect(option, *sp).left() - 1);
            editor->setGeometry(r);
            return;
        }
        editor->setGeometry(option.rect);
    }

private:
    QString fieldOf(const QModelIndex &index) const
    {
        auto *gm = qobject_cast<const GridModel *>(index.model());
        if (!gm || index.column() < 0 || index.column() >= gm->fieldCount()) return {};
        return gm->column(index.column()).fieldName;
    }
    // Group rows give null and leave row untouched, which is why callers start it at -1. Otherwise
    // row is the source row that actions and row lists expect.
    const GridCellSpec *specOf(const QModelIndex &index, int *row = nullptr) const
    {
        auto *gm = qobject_cast<const GridModel *>(index.model());
        if (!gm || gm->isGroupRow(index)) return nullptr;
        if (row) *row = gm->sourceRow(index);
        return m_cells->spec(fieldOf(index));
    }
    GridCells *m_cells;
};

}   // namespace

GridCells &GridCells::of(GridView *grid)
{
    // Direct children only, so the cells of a grid nested inside this one are not picked up.
    auto *c = grid->findChild<GridCells *>(QString(), Qt::FindDirectChildrenOnly);
    if (!c) c = new GridCells(grid);
    return *c;
}

GridCells::GridCells(GridView *grid) : QObject(grid), m_grid(grid), m_delegate(new GridCellDelegate(this))
{
    setObjectName(QStringLiteral("GridCells"));
    // Delegates are set by column index but specs go by field, so a change of columns means
    // mapping them anew.
    connect(grid->gridModel(), &GridModel::columnsChanged, this, &GridCells::apply);
}

void GridCells::set(const QString &field, GridCellSpec spec)
{
    m_specs.insert(field.toUpper(), std::move(spec));
    apply();
}

void GridCells::setCheckBox(const QString &field, const QVariant &checkedValue, const QVariant &uncheckedValue)
{
    GridCellSpec s;
    s.kind = GridCellSpec::CheckBox;
    s.checkedValue = checkedValue;
    s.uncheckedValue = uncheckedValue;
    set(field, std::move(s));
}

void GridCells::setButton(const QString &field, const QString &caption, std::function<void(int)> action,
                          std::function<bool(int)> enabled, bool buttonOnly, bool typed)
{
    GridCellSpec s;
    s.kind = GridCellSpec::Button;
    s.caption = caption;
    s.action = std::move(action);
    s.enabled = std::move(enabled);
    s.buttonOnly = buttonOnly;
    // buttonOnly wins over typed, as such a cell shows no text to edit.
    s.editable = typed && !buttonOnly;
    set(field, std::move(s));
}

void GridCells::setValueListDropDown(const QString &field, const QString &valueList, bool editable)
{
    GridCellSpec s;
    s.kind = GridCellSpec::DropDown;
    s.valueList = valueList;
    s.editable = editable;
    set(field, std::move(s));
}

void GridCells::setTextDropDown(const QString &field, const QStringList &texts, bool editable, int maxLength)
{
    GridCellSpec s;
    s.kind = GridCellSpec::DropDown;
    for (const QString &t : texts) s.items.push_back(ValueListItem{t, t, t});
    s.editable = editable;
    s.maxLength = maxLength;
    set(field, std::move(s));
}

void GridCells::setRowDropDown(const QString &field, GridRowList list, bool editable)
{
    GridCellSpec s;
    s.kind = GridCellSpec::DropDown;
    s.rowList = std::move(list);
    s.editable = editable;
    set(field, std::move(s));
}

void GridCells::clear(const QString &field)
{
    m_specs.remove(field.toUpper());
    apply();
}

// The pointer leads into the hash, so use it at once: a later set or clear can make it invalid.
const GridCellSpec *GridCells::spec(const QString &field) const
{
    auto it = m_specs.constFind(field.toUpper());
    return it == m_specs.constEnd() ? nullptr : &*it;
}

// A row list wins over a named value list, and that over fixed items. An unknown field or list
// name gives an empty list.
QVector<ValueListItem> GridCells::listFor(const QString &field, int sourceRow) const
{
    const GridCellSpec *s = spec(field);
    if (!s) return {};
    if (s->rowList) return s->rowList(sourceRow);
    if (!s->valueList.isEmpty()) {
        const ValueList *vl = ValueLists::instance().find(s->valueList);
        return vl ? vl->items() : QVector<ValueListItem>{};
    }
    return s->items;
}

// Starts over each time: the columns of the last run are released unless they have another
// delegate by now, then each spec is mapped to its present column.
void GridCells::apply()
{
    QTreeView *trees[] = {m_grid->treeView(), m_grid->fixedView()};
    for (QTreeView *t : trees)
        for (int c : std::as_const(m_columns))
            if (t->itemDelegateForColumn(c) == m_delegate) t->setItemDelegateForColumn(c, nullptr);
    m_columns.clear();
    for (auto it = m_specs.cbegin(); it != m_specs.cend(); ++it) {
        const int c = m_grid->columnIndex(it.key());
        // A field without a column keeps its spec and gets the delegate when columnsChanged brings
        // the column in.
        if (c < 0) continue;
        for (QTreeView *t : trees) t->setItemDelegateForColumn(c, m_delegate);
        m_columns << c;
    }
    for (QTreeView *t : trees) t->viewport()->update();
}

GridRowList FilteredLookupList(GridView *grid, const QString &rowField, QVector<ValueListItem> items,
                               QVector<QVariant> filterValues)
{
    // The returned function can outlive the grid; the guarded pointer then reads null and the list
    // is empty.
    QPointer<GridView> g = grid;
    return [g, rowField, items = std::move(items), filterValues = std::move(filterValues)](int sourceRow) {
        QVector<ValueListItem> out;
        if (!g) return out;
        const int col = g->columnIndex(rowField);
        if (col < 0 || sourceRow < 0) return out;
        const QVariant key = g->gridModel()->rawValue(sourceRow, col);
        // Without this a null key would match items whose filter value is null, since sameValue
        // takes two nulls as equal.
        if (!key.isValid() || key.isNull()) return out;
        // Pairs go by position, up to the shorter list. With filter values 1, 2, 1 and key 1, the
        // first and third items are offered.
        for (int i = 0; i < items.size() && i < filterValues.size(); ++i)
            if (sameValue(filterValues[i], key)) out << items[i];
        return out;
    };
}
