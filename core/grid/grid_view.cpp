/*
 * Shows one GridModel through two trees that share a selection, a card table over a transposed
 * model, and bars that follow the columns' places on screen. Settings go into the model's column
 * definitions first; applyColumns() then copies them to the headers, with m_applying keeping the
 * signals this causes from being taken for the user's own changes. After a rebuild,
 * onModelRebuilt() reopens groups by their remembered paths, refits the widths and applies the
 * columns again. The trees hold just the fetched rows, so scrolling, cursor moves and layouts ask
 * the model for more when they reach the end of them.
 */
#include "core/grid/grid_view.h"

#include "core/grid/grid_dialogs.h"
#include "core/grid/grid_format.h"
#include "core/grid/grid_list_editor.h"
#include "core/data/field_roles.h"
#include "core/data/value_lists.h"
#include "core/ui/data_editors.h"
#include "core/ui/ui_service.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <algorithm>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QStaticText>
#include <QToolButton>
#include <QTransposeProxyModel>
#include <QVBoxLayout>
#include <QtMath>

// --- bars that line up with the columns of both trees -------------------------------

namespace {

// Where a column is shown: the tree and its horizontal span in bar coordinates.
struct ColumnSpan {
    // Source column index, which is also the logical section in the headers of both trees.
    int column = -1;
    int x = 0, w = 0;
};

// Bars and tree viewports are not parent and child, so both are mapped to their common window and
// subtracted to get bar coordinates. A column shown in the fixed tree takes its place from there,
// even though the main tree holds it too; a column hidden in both trees gets no span. Scrolled
// sideways, a span can start left of 0.
QVector<ColumnSpan> columnSpans(GridView *g, QWidget *bar)
{
    QVector<ColumnSpan> spans;
    GridModel *m = g->gridModel();
    // Right edge of the fixed tree in bar coordinates, or -1 when there is none and nothing has to
    // be cut.
    const int fixedRight = g->fixedView()->isVisible()
        ? g->fixedView()->mapTo(bar->window(), QPoint(g->fixedView()->width(), 0)).x() - bar->mapTo(bar->window(), QPoint(0, 0)).x()
        : -1;
    for (int col = 0; col < m->fieldCount(); ++col) {
        QTreeView *t = nullptr;
        if (g->fixedView()->isVisible() && !g->fixedView()->header()->isSectionHidden(col)) t = g->fixedView();
        else if (!g->treeView()->header()->isSectionHidden(col)) t = g->treeView();
        if (!t) continue;
        const int pos = t->header()->sectionViewportPosition(col);
        const QPoint p = t->viewport()->mapTo(bar->window(), QPoint(pos, 0)) - bar->mapTo(bar->window(), QPoint(0, 0));
        ColumnSpan s{col, p.x(), t->header()->sectionSize(col)};
        // The fixed tree lies over the left part of the main tree, so what it covers is cut off.
        // With fixedRight 200, a column at 150 of width 120 loses 50 and becomes 200 of width 70;
        // one at 60 of width 120 would lose 140 and is left out.
        if (t == g->treeView() && fixedRight >= 0 && s.x < fixedRight) {
            const int cut = fixedRight - s.x;
            if (cut >= s.w) continue;
            s.x += cut;
            s.w -= cut;
        }
        spans << s;
    }
    return spans;
}

class GridFooterBar : public QWidget {
public:
    explicit GridFooterBar(GridView *g) : QWidget(g), m_grid(g) { setObjectName(QStringLiteral("GridFooter")); }
    QSize sizeHint() const override { return {100, fontMetrics().height() + 8}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        p.setPen(palette().mid().color());
        p.drawLine(0, 0, width(), 0);
        GridModel *m = m_grid->gridModel();
        // The spans are worked out anew at each paint, so after a scroll or a resize the bar needs
        // no more than an update().
        for (const auto &s : columnSpans(m_grid, this)) {
            const auto &c = m->column(s.column);
            if (c.footerSummary == SummaryKind::None) continue;
            const QRect r(s.x + 1, 2, s.w - 2, height() - 4);
            p.setPen(palette().mid().color());
            p.drawRect(r.adjusted(0, 0, -1, -1));
            p.setPen(palette().text().color());
            // A count is a number even over a text column, so it goes to the right whatever the
            // column's type; other summaries follow the type and then the column's own alignment.
            const Qt::Alignment a = (c.footerSummary == SummaryKind::Count || GridFormat::isNumericType(c.fieldType))
                ? Qt::AlignRight | Qt::AlignVCenter : c.alignment;
            p.drawText(r.adjusted(3, 0, -3, 0), int(a), m->footerText(s.column));
        }
    }

private:
    GridView *m_grid;
};

class GridBandBar : public QWidget {
public:
    explicit GridBandBar(GridView *g) : QWidget(g), m_grid(g) { setObjectName(QStringLiteral("GridBands")); }
    QSize sizeHint() const override { return {100, fontMetrics().height() + 8}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        GridModel *m = m_grid->gridModel();
        const auto spans = columnSpans(m_grid, this);
        const auto &bands = m_grid->bands();
        for (int b = 0; b < bands.size(); ++b) {
            if (!bands[b].visible) continue;
            // Starting from the extremes, a band with no shown column ends with x0 >= x1 and is
            // skipped. Otherwise the caption covers everything from the leftmost to the rightmost
            // of its columns: spans 100..180 and 180..260 give one header from 100 to 260.
            int x0 = INT_MAX, x1 = INT_MIN;
            for (const auto &s : spans)
                if (m->column(s.column).band == b) { x0 = qMin(x0, s.x); x1 = qMax(x1, s.x + s.w); }
            if (x0 >= x1) continue;
            QStyleOptionHeader opt;
            opt.initFrom(this);
            opt.rect = QRect(x0, 0, x1 - x0, height());
            opt.text = bands[b].caption;
            opt.textAlignment = Qt::AlignCenter;
            style()->drawControl(QStyle::CE_Header, &opt, &p, this);
        }
    }

private:
    GridView *m_grid;
};

class GridFilterBar : public QWidget {
public:
    explicit GridFilterBar(GridView *g) : QWidget(g), m_grid(g) { setObjectName(QStringLiteral("GridFilterRow")); }
    QSize sizeHint() const override { return {100, QLineEdit().sizeHint().height()}; }
    QVector<QLineEdit *> edits;   // per column
    // The editors are real widgets, so unlike the painted bars they have to be moved whenever
    // columns move, resize or scroll. An editor whose column has no span, being hidden or wholly
    // behind the fixed tree, is hidden as well.
    void relayout()
    {
        QSet<int> shown;
        for (const auto &s : columnSpans(m_grid, this)) {
            // The list is empty until the filter row is shown for the first time, and relayout()
            // is called long before that.
            if (s.column >= edits.size()) continue;
            edits[s.column]->setGeometry(s.x, 0, s.w, height());
            edits[s.column]->show();
            shown.insert(s.column);
        }
        for (int i = 0; i < edits.size(); ++i)
            if (!shown.contains(i)) edits[i]->hide();
    }

protected:
    void resizeEvent(QResizeEvent *) override { relayout(); }

private:
    GridView *m_grid;
};

}  // namespace

// --- the tree ---------------------------------------------------------------------------

namespace {
// The date cell editor of every grid: the date box of the forms, so a date is typed whole
// (ddMMyyyy, with or without dots) whatever the cell held, and an impossible one is refused
// with the column's caption named.
class GridDateEdit : public OptionalDateEdit {
public:
    GridDateEdit(QWidget *parent, QString caption) : OptionalDateEdit(parent), m_caption(std::move(caption))
    {
        setCalendarPopup(false);
        setFrame(false);
    }

protected:
    QString fieldCaption() const override { return m_caption; }
    // The key that opened the cell, and any typed before the cursor moved within it, replace
    // the whole date, as typing over a selected date in a box does.
    void keyPressEvent(QKeyEvent *e) override
    {
        // Just the first key selects the date. Selecting again at the next one would let it
        // replace what was typed so far.
        if (m_fresh) {
            m_fresh = false;
            if (!isNull()) selectAll();
        }
        OptionalDateEdit::keyPressEvent(e);
    }

private:
    QString m_caption;
    bool m_fresh = true;
};

// The cell editor of a date with its time: the date and the time typed whole into
// "dd.MM.yyyy HH:mm" from the first key, whatever the cell held. A date or a time that does not
// exist is refused with the column's caption named and the cell keeps what it held; a date
// typed without its time keeps the time the cell held.
class GridDateTimeEdit : public QLineEdit {
public:
    GridDateTimeEdit(QWidget *parent, QString caption) : QLineEdit(parent), m_caption(std::move(caption))
    {
        setFrame(false);
        // typed() relies on this mask: the separators keep their places, and a digit not yet typed
        // shows as an underscore.
        setInputMask(QStringLiteral("00.00.0000 00:00;_"));   // optional digits: a date alone is taken too
    }
    // Must be called before the cell is edited, since value() falls back on the held date-time and
    // a refused entry is replaced by it.
    void setHeld(const QDateTime &held)
    {
        m_held = held;
        putBackHeld();
    }
    // What the cell is to hold: the held value while the date is not typed whole.
    QVariant value() const
    {
        // Both parts blank empty the cell. With 14:30 held, "05.03.2024 __:__" gives 05.03.2024
        // 14:30, and so does a half-typed time; with nothing held the time is 00:00. A date such
        // as "05.03.____", or a time typed without a date, gives back the held value.
        const Typed t = typed();
        if (t.dateBlank && t.timeBlank) return QVariant();
        if (!t.dateWhole || !t.date.isValid()) return heldValue();
        if (t.timeWhole && t.time.isValid()) return QDateTime(t.date, t.time);
        return QDateTime(t.date, m_held.isValid() ? m_held.time() : QTime(0, 0));
    }
    // An invalid date-time becomes a null variant, the same form value() gives for a blank box, so
    // that setModelData() can compare the two.
    QVariant heldValue() const { return m_held.isValid() ? QVariant(m_held) : QVariant(); }

protected:
    // Checked once the key is in, outside the box's own handling: the message may close the
    // cell's editor.
    void keyPressEvent(QKeyEvent *e) override
    {
        // A key that leaves the text as it was, such as an arrow, sets off no check and so no
        // message.
        const QString before = displayText();
        QLineEdit::keyPressEvent(e);
        if (displayText() != before) checkTyped();
    }

private:
    // The box's text read as its two parts: each typed whole, left blank, or in between.
    struct Typed {
        QString dateText, timeText;
        QDate date;
        QTime time;
        // Whole means that no blank is left, not that the value exists: "31.02.2024" is whole
        // while its date is invalid, and that pair is what checkTyped() refuses.
        bool dateWhole, timeWhole, dateBlank, timeBlank;
    };
    Typed typed() const
    {
        const QString d = displayText();
        Typed t;
        // The mask fixes the places: characters 0 to 9 are the date, 10 is the space and 11 to 15
        // are the time.
        t.dateText = d.left(10);
        t.timeText = d.mid(11);
        t.dateWhole = !t.dateText.contains(u'_');
        t.timeWhole = !t.timeText.contains(u'_');
        // The separators stay in an untouched box, so blank is tested as having no digit and not
        // as empty text.
        t.dateBlank = std::none_of(t.dateText.begin(), t.dateText.end(), [](QChar c) { return c.isDigit(); });
        t.timeBlank = std::none_of(t.timeText.begin(), t.timeText.end(), [](QChar c) { return c.isDigit(); });
        t.date = QDate::fromString(t.dateText, QStringLiteral("dd.MM.yyyy"));
        t.time = QTime::fromString(t.timeText, QStringLiteral("HH:mm"));
        return t;
    }
    void putBackHeld()
    {
        setText(m_held.isValid() ? m_held.toString(QStringLiteral("dd.MM.yyyy HH:mm")) : QString());
        // With everything selected, the next key starts the entry over.
        selectAll();
    }
    // A part still being typed is not refused, so the message comes with the digit that completes
    // a wrong date or time. The date is looked at first; when both parts are wrong, the date alone
    // is named.
    void checkTyped()
    {
        const Typed t = typed();
        QString refused;
        if (t.dateWhole && !t.date.isValid()) refused = QStringLiteral("'%1' geçerli bir tarih değil").arg(t.dateText);
        else if (t.timeWhole && !t.time.isValid()) refused = QStringLiteral("'%1' geçerli bir saat değil").arg(t.timeText);
        if (refused.isEmpty()) return;
        // The held text goes back before the message is shown, because the editor may be gone by
        // the time the message returns.
        putBackHeld();
        ShowError(m_caption.isEmpty() ? refused + u'.' : QStringLiteral("%1 (%2).").arg(refused, m_caption));
    }
    QString m_caption;
    QDateTime m_held;
};

// Rows no lower than the font's full height; a plain one-line cell painted without the
// style's text layouts.
class GridRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem o = option;
        initStyleOption(&o, index);
        // The style's own measuring is handed over as a function, so that its cost is paid just
        // for cells GridCellSize() cannot size by itself.
        return GridCellSize(o, index, [&] { return QStyledItemDelegate::sizeHint(option, index); });
    }
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem o = option;
        initStyleOption(&o, index);
        if (PaintPlainGridCell(p, o)) return;
        const QWidget *w = option.widget;
        (w ? w->style() : QApplication::style())->drawControl(QStyle::CE_ItemViewItem, &o, p, w);
    }

    // Numbers are typed as text in Turkish ("400,25", "1.234,5") and handed to the model as
    // typed: the dataset reads them by its own rules and names the field of a wrong one.
    static bool isNumberCell(const QModelIndex &index)
    {
        return GridFormat::isNumericType(index.data(Qt::EditRole).typeId());
    }
    // A column over a value list shows the items' captions, so it is edited by them too: a
    // drop-down of the list, where a typed key picks the item it starts.
    static const ValueList *listOf(const QModelIndex &index)
    {
        // Group rows, columns outside the model, and lists that are unnamed, unknown or without
        // items give nullptr, and createEditor() then goes on to the other editors.
        auto *gm = qobject_cast<const GridModel *>(index.model());
        if (!gm || gm->isGroupRow(index) || index.column() < 0 || index.column() >= gm->fieldCount()) return nullptr;
        const QString &name = gm->column(index.column()).valueListName;
        const ValueList *l = name.isEmpty() ? nullptr : ValueLists::instance().find(name);
        return l && !l->items().isEmpty() ? l : nullptr;
    }
    // A cell of a date (a date-time shown without its time): typed as a date.
    static bool isDateCell(const QModelIndex &index)
    {
        auto *gm = qobject_cast<const GridModel *>(index.model());
        if (!gm || gm->isGroupRow(index) || index.column() < 0 || index.column() >= gm->fieldCount()) return false;
        const GridColumn &c = gm->column(index.column());
        int type = c.fieldType;
        // The column's type decides when it is a date type; otherwise the type of the cell's own
        // value does.
        if (type != QMetaType::QDate && type != QMetaType::QDateTime) type = index.data(Qt::EditRole).typeId();
        if (type == QMetaType::QDate) return true;
        // The display format tells whether the time is shown: "dd.MM.yyyy" makes a date cell of a
        // date-time, "dd.MM.yyyy HH:mm" does not because of its H, and an empty format counts as a
        // date.
        return type == QMetaType::QDateTime && !c.displayFormat.contains(u'h', Qt::CaseInsensitive);
    }
    // A cell of a date shown with its time.
    static bool isDateTimeCell(const QModelIndex &index)
    {
        auto *gm = qobject_cast<const GridModel *>(index.model());
        if (!gm || gm->isGroupRow(index) || index.column() < 0 || index.column() >= gm->fieldCount()) return false;
        const GridColumn &c = gm->column(index.column());
        const int type = c.fieldType == QMetaType::QDateTime ? c.fieldType : index.data(Qt::EditRole).typeId();
        // Asking isDateCell() last keeps the two kinds apart: a cell cannot be both.
        return type == QMetaType::QDateTime && !isDateCell(index);
    }
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The order of the tests matters: a number or date column over a value list is edited by
        // the list's captions, so the list comes before the types. Whatever none of the tests
        // takes gets Qt's standard editor.
        if (const ValueList *l = listOf(index)) return NewGridListEditor(parent, l->items(), false);
        if (isDateCell(index)) {
            auto *gm = qobject_cast<const GridModel *>(index.model());
            return new GridDateEdit(parent, gm->column(index.column()).caption);
        }
        if (isDateTimeCell(index)) {
            auto *gm = qobject_cast<const GridModel *>(index.model());
            return new GridDateTimeEdit(parent, gm->column(index.column()).caption);
        }
        if (!isNumberCell(index)) return QStyledItemDelegate::createEditor(parent, option, index);
        auto *e = new QLineEdit(parent);
        e->setFrame(false);
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return e;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (auto *c = qobject_cast<QComboBox *>(editor)) return SetGridListEditorData(c, index.data(FieldRole::Value));
        if (auto *de = dynamic_cast<GridDateEdit *>(editor)) {
            const QVariant v = index.data(Qt::EditRole);
            // The time is dropped here, as the box has no place for it; setModelData() takes it
            // from the cell again.
            const QDate d = v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
            // The box's minimum date stands for empty, so a date not above it is shown as no date.
            // setModelData() applies the same rule when it looks for a change.
            if (d.isValid() && d > de->minimumDate()) de->setDate(d);
            else de->clearDate();
            // The whole date selected: what is typed replaces it.
            de->selectAll();
            return;
        }
        if (auto *dt = dynamic_cast<GridDateTimeEdit *>(editor)) return dt->setHeld(index.data(Qt::EditRole).toDateTime());
        auto *e = qobject_cast<QLineEdit *>(editor);
        // A number is put in as edit text, not as the formatted text the cell shows.
        if (e && isNumberCell(index)) e->setText(GridFormat::numberEditText(index.data(Qt::EditRole)));
        else QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        if (auto *c = qobject_cast<QComboBox *>(editor)) return SetGridListModelData(c, model, index);
        if (auto *de = dynamic_cast<GridDateEdit *>(editor)) {
            const QVariant was = index.data(Qt::EditRole);
            const bool wasDateTime = was.typeId() == QMetaType::QDateTime;
            const QDate before = wasDateTime ? was.toDateTime().date() : was.toDate();
            const QDate now = de->isNull() ? QDate() : de->date();
            // The old date is brought to what setEditorData() showed, so a cell that was opened
            // and left alone writes nothing. A cell holding a date at the minimum was shown blank;
            // still blank, it compares equal and keeps its value.
            if (now == (before.isValid() && before > de->minimumDate() ? before : QDate())) return;   // unchanged
            QVariant v;
            if (now.isValid()) {
                // Just the date was edited, so the cell's time is carried over: 05.03.2024 14:30
                // changed to the 6th is written as 06.03.2024 14:30. An empty cell starts at
                // 00:00.
                const QTime t = wasDateTime && was.toDateTime().isValid() ? was.toDateTime().time() : QTime(0, 0);
                // A null value does not say what the field holds, so for an empty cell the
                // column's FieldType header role decides between a date-time and a plain date. A
                // cleared box skips all this and writes an invalid variant.
                v = wasDateTime || (was.isNull() && model->headerData(index.column(), Qt::Horizontal, FieldRole::FieldType).toInt()
                                                        == QMetaType::QDateTime)
                        ? QVariant(QDateTime(now, t))
                        : QVariant(now);
            }
            model->setData(index, v, Qt::EditRole);
            return;
        }
        if (auto *dt = dynamic_cast<GridDateTimeEdit *>(editor)) {
            const QVariant v = dt->value();
            // Both tests are needed: two nulls, or two equal date-times, mean that the cell was
            // not changed and the model is not called.
            if (v.isNull() == dt->heldValue().isNull() && v.toDateTime() == dt->heldValue().toDateTime()) return;   // unchanged
            model->setData(index, v, Qt::EditRole);
            return;
        }
        auto *e = qobject_cast<QLineEdit *>(editor);
        if (e && isNumberCell(index)) model->setData(index, e->text().trimmed(), Qt::EditRole);
        else QStyledItemDelegate::setModelData(editor, model, index);
    }
};
}   // namespace

// The one source of the row height: GridCellSize() uses it for cells and fitColumnWidths() to
// count the rows in the viewport. It is the larger of the font's height and the measured marks,
// plus 6 pixels, so 16 and 18 give 24.
int GridRowHeight(const QFont &font)
{
    // Asked for every cell a view lays out, nearly always in one font: the last answer is kept.
    static thread_local QFont lastFont;
    // -1 until something is measured. Without it, a request for the default font would match the
    // untouched lastFont and get a height that was not worked out.
    static thread_local int lastHeight = -1;
    if (lastHeight >= 0 && font == lastFont) return lastHeight;
    const QFontMetrics fm(font);
    // The tallest marks of the language, above and below the line.
    const QRect marks = fm.boundingRect(QStringLiteral("ÖÜİĞŞÇÂ gjpyş"));
    lastFont = font;
    lastHeight = qMax(fm.height(), marks.height()) + 6;
    return lastHeight;
}

namespace {
// What was last worked out for a cell text in the last font (its width, its shaped text): the
// views ask for the same texts again at every layout and paint. Each thread keeps its own, and
// a new font or too many texts start it afresh.
template <class T, class Make>
const T &cellTextCached(const QFont &font, const QString &text, Make make)
{
    // The returned reference points into the table, so it holds just until the next call of the
    // same kind, which may insert into the table or clear it.
    static thread_local QFont lastFont;
    static thread_local QHash<QString, T> kept;
    // Texts are not dropped one by one; the whole table goes. It can reach 4097 entries, and the
    // call after that empties it even when its text was among them.
    if (font != lastFont || kept.size() > 4096) {
        kept.clear();
        lastFont = font;
    }
    auto it = kept.constFind(text);
    if (it == kept.cend()) it = kept.insert(text, make());
    return it.value();
}

qreal cellTextAdvance(const QFont &font, const QString &text)
{
    return cellTextCached<qreal>(font, text, [&] { return QFontMetricsF(font).horizontalAdvance(text); });
}

const QStaticText &cellStaticText(const QFont &font, const QString &text)
{
    return cellTextCached<QStaticText>(font, text, [&] {
        QStaticText t;
        t.setTextFormat(Qt::PlainText);
        t.setText(text);
        // The text is laid out in advance for this font and an untransformed painter, so that
        // drawing it does not have to do so.
        t.prepare(QTransform(), font);
        return t;
    });
}

// The test shared by painting and sizing: both take the short way for the same cells, as far as
// the text and its features go. An icon, a check mark, wrapping or a second line leaves the cell
// to the style. The delegate turns line feeds into line separators on the way to the option, hence
// the search for both.
bool isPlainCell(const QStyleOptionViewItem &o)
{
    return !(o.features & (QStyleOptionViewItem::HasDecoration | QStyleOptionViewItem::HasCheckIndicator
                           | QStyleOptionViewItem::WrapText))
           && !o.text.contains(QChar::LineSeparator) && !o.text.contains(QChar::LineFeed);
}
}   // namespace

// Returns false before the painter is touched, so the caller can still draw the whole cell itself;
// true means the cell is finished.
bool PaintPlainGridCell(QPainter *p, const QStyleOptionViewItem &o)
{
    // What the common style's item drawing does for a cell of one line of text, without
    // laying the text out three times (to size it, to elide it and to draw it): the panel,
    // the text in its margins, elided only when it does not fit, and the focus frame. Styles
    // of their own (style sheets) draw the cell themselves.
    const QWidget *w = o.widget;
    QStyle *style = w ? w->style() : QApplication::style();
    const QString styleName = style->name();
    if ((styleName.compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0
         && styleName.compare(QLatin1String("windows"), Qt::CaseInsensitive) != 0)
        || !isPlainCell(o)
        || (o.state & QStyle::State_Editing))
        return false;
    p->save();
    p->setClipRect(o.rect);
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &o, p, w);
    if (!o.text.isEmpty()) {
        QPalette::ColorGroup cg = o.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
        // An enabled cell in a window that is not active takes the Inactive colours, as the
        // style's own drawing does.
        if (cg == QPalette::Normal && !(o.state & QStyle::State_Active)) cg = QPalette::Inactive;
        p->setPen(o.palette.color(cg, o.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        // The same margin that GridCellSize() adds on both sides, so a column as wide as its size
        // hint has room for the whole text.
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, w) + 1;
        const QRect r = o.rect.adjusted(margin, 0, -margin, 0);
        // The text is shaped once, and kept so for the next paint of the same text: its
        // size places and elides it.
        const QStaticText *text = &cellStaticText(o.font, o.text);
        // The shortened text depends on the column's width, so it is made here and not cached: the
        // table is keyed by the full text alone.
        QStaticText elided;
        if (text->size().width() > r.width()) {
            elided.setTextFormat(Qt::PlainText);
            elided.setText(QFontMetrics(o.font).elidedText(o.text, o.textElideMode, r.width()));
            elided.prepare(QTransform(), o.font);
            text = &elided;
        }
        const QSizeF size = text->size();
        // Alignment is mirrored for right-to-left layouts first, after which left and right mean
        // the actual sides. In a rectangle starting at 3 and 94 wide, a text of 40 goes to 57 when
        // right-aligned and to 30 when centred. With neither top nor bottom asked for, it is
        // centred vertically.
        const Qt::Alignment a = QStyle::visualAlignment(o.direction, o.displayAlignment);
        qreal x = r.left();
        if (a & Qt::AlignRight) x = r.left() + r.width() - size.width();
        else if (a & Qt::AlignHCenter) x = r.left() + (r.width() - size.width()) / 2;
        qreal y = r.top();
        if (a & Qt::AlignBottom) y = r.top() + r.height() - size.height();
        else if (!(a & Qt::AlignTop)) y = r.top() + (r.height() - size.height()) / 2;
        // The painter needs the very font the text was prepared with; with another one,
        // drawStaticText() would lay the text out again.
        p->setFont(o.font);
        p->drawStaticText(QPointF(x, y), *text);
    }
    if (o.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect f;
        // Copies just the common part of the option (state, rectangle, palette, direction), since
        // the focus option is of another type; the rectangle is then narrowed to the one the style
        // gives for the focus.
        f.QStyleOption::operator=(o);
        f.rect = style->subElementRect(QStyle::SE_ItemViewItemFocusRect, &o, w);
        f.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
        const QPalette::ColorGroup cg = (o.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
        f.backgroundColor = o.palette.color(cg, (o.state & QStyle::State_Selected) ? QPalette::Highlight : QPalette::Window);
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &f, p, w);
    }
    p->restore();
    return true;
}

// Gives a plain cell's size from the cached text width, without asking the style to lay the text
// out. A cell that is not plain, or for which the model gives a size hint, is measured by the
// given function.
QSize GridCellSize(const QStyleOptionViewItem &o, const QModelIndex &index, const std::function<QSize()> &measured)
{
    const bool plain = isPlainCell(o) && !index.data(Qt::SizeHintRole).isValid();
    if (!plain) {
        QSize s = measured();
        // The measured height may grow to the common row height but is not cut down to it, as a
        // cell with several lines needs more.
        s.setHeight(qMax(s.height(), GridRowHeight(o.font)));
        return s;
    }
    const QStyle *style = o.widget ? o.widget->style() : QApplication::style();
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, &o, o.widget) + 1;
    const int width = o.text.isEmpty() ? 0 : qCeil(cellTextAdvance(o.font, o.text));
    // The width is rounded up so that the last fraction of a pixel is not lost: a text of 50.4
    // with a margin of 3 gives 51 + 6 = 57.
    return {width + 2 * margin, GridRowHeight(o.font)};
}

namespace {
// The header of the grid's trees: the size of a caption is kept per text, font and sort
// mark, since the tree asks for every section's size after each reset of its rows.
class GridHeaderView : public QHeaderView {
public:
    explicit GridHeaderView(QWidget *parent) : QHeaderView(Qt::Horizontal, parent) {}

protected:
    QSize sectionSizeFromContents(int logical) const override
    {
        QAbstractItemModel *m = model();
        // A size hint or an icon makes the size depend on more than the caption, so such sections
        // are measured each time.
        if (!m || m->headerData(logical, orientation(), Qt::SizeHintRole).isValid()
            || m->headerData(logical, orientation(), Qt::DecorationRole).isValid())
            return QHeaderView::sectionSizeFromContents(logical);
        const QVariant fontRole = m->headerData(logical, orientation(), Qt::FontRole);
        const QFont f = fontRole.canConvert<QFont>() ? fontRole.value<QFont>() : font();
        // 0 is no sort marks at all, 1 a section that is not the sorted one, 2 ascending and 3
        // descending. It leads the key because the mark takes room: the caption "Ad" sorted
        // descending is kept under "3Ad", apart from "1Ad".
        const int sortMark = !isSortIndicatorShown() ? 0 : sortIndicatorSection() != logical ? 1 : 2 + int(sortIndicatorOrder());
        const QString key = QChar(u'0' + sortMark) + m->headerData(logical, orientation(), Qt::DisplayRole).toString();
        // The table holds sizes for one font and one style at a time, and a change of either
        // empties it.
        if (m_style != style() || f != m_font) {
            m_sizes.clear();
            m_style = style();
            m_font = f;
        }
        auto it = m_sizes.constFind(key);
        if (it == m_sizes.cend()) {
            if (m_sizes.size() > 4096) m_sizes.clear();
            it = m_sizes.insert(key, QHeaderView::sectionSizeFromContents(logical));
        }
        return it.value();
    }

private:
    mutable QHash<QString, QSize> m_sizes;   // sort mark and caption -> size, in m_font and m_style
    // Kept to notice a change of style; it is compared and not dereferenced.
    mutable const QStyle *m_style = nullptr;
    mutable QFont m_font;
};
}   // namespace

GridTreeView::GridTreeView(GridView *grid, bool fixedPart, QWidget *parent)
    : QTreeView(parent), m_grid(grid), m_fixedPart(fixedPart)
{
    setHeader(new GridHeaderView(this));
    setItemDelegate(new GridRowDelegate(this));
    // The tree then takes one row's height for all its rows, which suits cells that get their
    // height from GridRowHeight().
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAlternatingRowColors(false);
    setItemsExpandable(true);
    setExpandsOnDoubleClick(true);
    // Cells cannot be opened until GridView::setEditable() sets other triggers.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Scroll values count rows, not pixels, which lets the two trees follow each other by handing
    // on the plain value.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setRootIsDecorated(false);
    header()->setSectionsClickable(true);
    header()->setSectionsMovable(true);
    header()->setStretchLastSection(false);
    header()->setSortIndicatorShown(true);
    // Section -1 means that no column shows a sort mark.
    header()->setSortIndicator(-1, Qt::AscendingOrder);
    header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header()->setContextMenuPolicy(Qt::CustomContextMenu);
}

QModelIndex GridTreeView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    // The rows come to the view in batches: a move beyond the rows the view has fetches the
    // rows it reaches first, so End and Ctrl+End go to the real last row.
    auto *gm = qobject_cast<GridModel *>(model());
    if (gm && !gm->allFetched()) {
        if (action == MoveEnd) {
            gm->fetchAll();
        } else if (gm->groupColumns().isEmpty()) {
            const QModelIndex at = currentIndex();
            const int row = at.isValid() && !at.parent().isValid() ? at.row() : -1;
            // One row more than fills the viewport, so that the row a page down lands on is there:
            // 400 pixels with rows of 20 give 21, and from row 1010 the rows up to 1031 are asked
            // for. qMax keeps a zero row height from dividing.
            const int page = viewport()->height() / qMax(1, at.isValid() ? rowHeight(at) : fontMetrics().height()) + 1;
            if (action == MoveDown) gm->fetchUpTo(row + 1);
            else if (action == MovePageDown) gm->fetchUpTo(row + page);
        } else if (action == MoveDown || action == MovePageDown) {
            // Grouped: a move that ends on the last line the view has takes the next batch
            // (the next group may start there) until the move ends above the last line.
            QModelIndex to = QTreeView::moveCursor(action, modifiers);
            while (!gm->allFetched() && !indexBelow(to).isValid()) {
                // The count of fetched rows is also the place of the first row not fetched yet, so
                // asking for it brings the next batch. The move is then tried again, since the
                // line it ends on may have changed.
                gm->fetchUpTo(gm->fetchedRowCount());
                to = QTreeView::moveCursor(action, modifiers);
            }
            return to;
        }
    }
    const QModelIndex cur = currentIndex();
    if ((action != MoveNext && action != MovePrevious) || !cur.isValid())
        return QTreeView::moveCursor(action, modifiers);
    // Entering a row cell by cell: the next shown column, not the next row.
    const int step = action == MoveNext ? 1 : -1;
    // Steps through the visual order, as the user may have moved columns, and passes over hidden
    // ones. At the row's edge the loop runs out and the cursor stays where it is.
    for (int v = header()->visualIndex(cur.column()) + step; v >= 0 && v < header()->count(); v += step) {
        const int l = header()->logicalIndex(v);
        if (!header()->isSectionHidden(l)) return cur.siblingAtColumn(l);
    }
    return cur;
}

void GridTreeView::selectAll()
{
    // The tree can select just the rows it has, so the rest are fetched first; a single selection
    // could not take them, so nothing is fetched for it.
    if (auto *gm = qobject_cast<GridModel *>(model()); gm && selectionMode() != SingleSelection) gm->fetchAll();
    QTreeView::selectAll();
}

void GridTreeView::keyboardSearch(const QString &search)
{
    // The tree searches just the rows it was given, and the match may lie in a batch still to
    // come.
    if (auto *gm = qobject_cast<GridModel *>(model())) gm->fetchAll();
    QTreeView::keyboardSearch(search);
}

// Writes an unfinished cell edit to the model and closes the editor; does nothing when no cell is
// being edited.
void GridTreeView::commitOpenEditor()
{
    if (state() != QAbstractItemView::EditingState) return;
    // Cell editors are the viewport's own child widgets.
    for (QWidget *w : viewport()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        // A closed editor can remain as a hidden child until Qt deletes it, and it must not be
        // written a second time.
        if (w->isHidden()) continue;
        // Writing comes before closing, because closing alone drops what was typed. NoHint keeps
        // the view from opening a neighbouring cell afterwards.
        commitData(w);
        closeEditor(w, QAbstractItemDelegate::NoHint);
    }
}

// A batch fetched at the bottom lengthens the scroll range, so scrolling can go on. The fixed tree
// does not fetch: both trees show the same model, so the main tree's fetch serves them both.
void GridTreeView::scrollContentsBy(int dx, int dy)
{
    QTreeView::scrollContentsBy(dx, dy);
    // Scrolled to the end of the rows it has: the tree gets the next batch.
    if (dy && !m_fixedPart && verticalScrollBar()->value() >= verticalScrollBar()->maximum())
        if (auto *gm = qobject_cast<GridModel *>(model()); gm && !gm->allFetched()) gm->fetchUpTo(gm->fetchedRowCount());
    if (dx && m_grid) m_grid->update();
}

void GridTreeView::updateGeometries()
{
    QTreeView::updateGeometries();
    // Closed groups can leave the viewport's bottom empty with rows still to come, and then
    // there is nothing to scroll to: the next batch is fetched once the layout is done.
    if (m_fixedPart || m_fetchQueued || !isVisible() || verticalScrollBar()->value() < verticalScrollBar()->maximum()) return;
    auto *gm = qobject_cast<GridModel *>(model());
    if (!gm || gm->allFetched() || gm->groupColumns().isEmpty()) return;
    // Inserting rows in the middle of a layout would bring on another layout inside it, hence the
    // queued call. The flag keeps further layouts from queuing more of them while one is waiting.
    m_fetchQueued = true;
    QMetaObject::invokeMethod(this, &GridTreeView::fetchWhileAtBottom, Qt::QueuedConnection);
}

void GridTreeView::fetchWhileAtBottom()
{
    // Cleared first, so that the layout caused by this fetch can queue the next one. Batch follows
    // batch in this way until the viewport can scroll or the rows run out. The conditions are
    // tested again because they may have changed while the call waited.
    m_fetchQueued = false;
    auto *gm = qobject_cast<GridModel *>(model());
    if (!gm || gm->allFetched() || !isVisible() || verticalScrollBar()->value() < verticalScrollBar()->maximum()) return;
    gm->fetchUpTo(gm->fetchedRowCount());
}

void GridTreeView::keyPressEvent(QKeyEvent *e)
{
    // Enter opens or closes a group row, and on a data row becomes a signal for the form; in
    // neither case does the tree's own handling see it. While a cell is edited the key goes on to
    // the tree.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && state() != QAbstractItemView::EditingState) {
        const QModelIndex cur = currentIndex();
        // Children hang under column 0, so the cursor's column must be replaced before asking
        // about them or expanding.
        if (cur.isValid() && model()->hasChildren(cur.siblingAtColumn(0))) {
            setExpanded(cur.siblingAtColumn(0), !isExpanded(cur.siblingAtColumn(0)));
            return;
        }
        emit enterPressed();
        return;
    }
    QTreeView::keyPressEvent(e);
}

void GridTreeView::drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QModelIndex first = index.siblingAtColumn(0);
    if (!model()->data(first, GridModel::IsGroupRowRole).toBool()) {
        QTreeView::drawRow(painter, option, index);
        return;
    }
    // A group row: one band across the row with the branch sign and the group text.
    const int level = model()->data(first, GridModel::GroupLevelRole).toInt();
    const QRect r = option.rect;
    const bool selected = selectionModel() && selectionModel()->isSelected(first);
    painter->fillRect(r, selected ? palette().highlight() : palette().alternateBase());
    painter->setPen(palette().mid().color());
    painter->drawLine(r.bottomLeft(), r.bottomRight());
    // The band starts at the leftmost shown column, found in visual order. Scrolled sideways this
    // is negative, so the group text moves along with the columns.
    int x0 = 0;
    for (int v = 0; v < header()->count(); ++v) {
        const int l = header()->logicalIndex(v);
        if (!header()->isSectionHidden(l)) { x0 = header()->sectionViewportPosition(l); break; }
    }
    // One step for the branch sign and one more for each outer level: with an indentation of 20,
    // level 0 takes 20 and level 1 takes 40, and the text begins 2 pixels after that.
    const int indentW = indentation() * (level + 1);
    drawBranches(painter, QRect(x0, r.top(), indentW, r.height()), first);
    QFont f = painter->font();
    f.setBold(true);
    painter->setFont(f);
    painter->setPen(selected ? palette().highlightedText().color() : palette().text().color());
    const QString text = model()->data(first, GridModel::GroupTextRole).toString();
    painter->drawText(QRect(x0 + indentW + 2, r.top(), qMax(0, r.right() - x0 - indentW), r.height()),
                      Qt::AlignLeft | Qt::AlignVCenter, text);
}

// --- the grid -----------------------------------------------------------------------

GridView::GridView(QWidget *parent, const QString &objectName) : QWidget(parent)
{
    if (!objectName.isEmpty()) setObjectName(objectName);
    m_model = new GridModel(this);
    m_stack = new QStackedWidget(this);

    m_filterBox = new QWidget(this);
    m_filterBox->setObjectName(QStringLiteral("GridFilterBox"));
    auto *fb = new QHBoxLayout(m_filterBox);
    fb->setContentsMargins(4, 2, 4, 2);
    auto *clearBtn = new QToolButton(m_filterBox);
    clearBtn->setObjectName(QStringLiteral("btnFilterClear"));
    clearBtn->setText(QStringLiteral("X"));
    m_filterText = new QLabel(m_filterBox);
    m_filterText->setObjectName(QStringLiteral("lblFilterText"));
    auto *editBtn = new QToolButton(m_filterBox);
    editBtn->setObjectName(QStringLiteral("btnFilterEdit"));
    editBtn->setText(QStringLiteral("Özelleştir..."));
    fb->addWidget(clearBtn);
    fb->addWidget(m_filterText, 1);
    fb->addWidget(editBtn);
    m_filterBox->hide();
    connect(clearBtn, &QToolButton::clicked, this, &GridView::clearFilter);
    connect(editBtn, &QToolButton::clicked, this, [this] { showFilterDialog(); });

    auto *treePage = new QWidget(m_stack);
    auto *tl = new QVBoxLayout(treePage);
    tl->setContentsMargins(0, 0, 0, 0);
    tl->setSpacing(0);
    auto *bandBar = new GridBandBar(this);
    auto *filterBar = new GridFilterBar(this);
    auto *footer = new GridFooterBar(this);
    m_tree = new GridTreeView(this, false, treePage);
    setFocusProxy(m_tree);   // focusing the grid puts the keys into its rows
    m_tree->setObjectName(QStringLiteral("GridTree"));
    // A child of the main tree and in no layout: it lies over that tree's left edge, and
    // updateFixedGeometry() gives it its place.
    m_fixed = new GridTreeView(this, true, m_tree);
    m_fixed->setObjectName(QStringLiteral("GridFixedTree"));
    tl->addWidget(bandBar);
    tl->addWidget(filterBar);
    tl->addWidget(m_tree, 1);
    tl->addWidget(footer);
    // The tree keeps the pointers, and the rest of GridView reaches the bars through it.
    m_tree->m_bands = bandBar;
    m_tree->m_filterBar = filterBar;
    m_tree->m_footer = footer;
    bandBar->hide();
    filterBar->hide();
    footer->hide();

    m_tree->setModel(m_model);
    m_fixed->setModel(m_model);
    // Must come after both setModel() calls, since setModel() gives a view a new selection model.
    // Sharing one makes a row selected or current in both trees at once.
    m_fixed->setSelectionModel(m_tree->selectionModel());
    m_fixed->setFocusPolicy(Qt::NoFocus);
    m_fixed->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_fixed->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_fixed->header()->setSectionsMovable(false);
    m_fixed->setFrameShape(QFrame::NoFrame);
    m_fixed->hide();
    // The two connections do not chase each other: setting a scroll bar to the value it already
    // has sends no signal.
    connect(m_fixed->verticalScrollBar(), &QScrollBar::valueChanged, m_tree->verticalScrollBar(), &QScrollBar::setValue);
    connect(m_tree->verticalScrollBar(), &QScrollBar::valueChanged, m_fixed->verticalScrollBar(), &QScrollBar::setValue);
    setupTree(m_tree);
    setupTree(m_fixed);

    m_card = new QTableView(m_stack);
    m_card->setObjectName(QStringLiteral("GridCards"));
    // The cards see the rows only while they are shown: a hidden card view would lay out a
    // column per row on every reopen of the list.
    m_transpose = new QTransposeProxyModel(this);
    m_card->setModel(m_transpose);
    m_card->horizontalHeader()->setDefaultSectionSize(220);
    // Transposed, a record is a column, so selecting a whole record means selecting a column.
    m_card->setSelectionBehavior(QAbstractItemView::SelectColumns);
    m_card->setSelectionMode(QAbstractItemView::SingleSelection);
    m_card->setEditTriggers(QAbstractItemView::NoEditTriggers);

    m_stack->addWidget(treePage);
    m_stack->addWidget(m_card);

    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(m_filterBox);
    l->addWidget(m_stack, 1);

    // The order matters: summaries asked for earlier are put back on the new column definitions,
    // and the widths are fitted before applyColumns() copies them to the headers.
    connect(m_model, &GridModel::columnsChanged, this, [this] {
        applySummaryRequests();
        rebuildFilterEditors();
        fitColumnWidths();
        applyColumns();
    });
    connect(m_model, &GridModel::rebuilt, this, &GridView::onModelRebuilt);
    // Groups that arrive in a later batch come in closed, so the remembered ones are opened as
    // they are inserted.
    connect(m_model, &GridModel::rowsInserted, this, &GridView::openFetchedGroups);
    connect(m_model, &GridModel::summariesChanged, footer, qOverload<>(&QWidget::update));
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &cur) { emit currentRowChanged(m_model->sourceRow(cur)); });
    connect(m_tree->header(), &QHeaderView::sectionResized, this, &GridView::onSectionResized);
    connect(m_fixed->header(), &QHeaderView::sectionResized, this, &GridView::onSectionResized);
    connect(m_tree->header(), &QHeaderView::sectionMoved, this, &GridView::onSectionMoved);
    connect(m_tree->header(), &QHeaderView::sectionClicked, this, &GridView::onHeaderClicked);
    connect(m_fixed->header(), &QHeaderView::sectionClicked, this, &GridView::onHeaderClicked);
    connect(m_tree->header(), &QHeaderView::geometriesChanged, this, qOverload<>(&QWidget::update));
    connect(m_tree->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        // The painted bars just need a repaint, while the filter editors are widgets and have to
        // be moved.
        for (QWidget *w : {m_tree->m_bands, m_tree->m_footer}) w->update();
        static_cast<GridFilterBar *>(m_tree->m_filterBar)->relayout();
    });
    // eventFilter() places the fixed tree again whenever the main tree is resized, shown or laid
    // out.
    m_tree->installEventFilter(this);
}

GridView::~GridView() = default;

void GridView::setupTree(GridTreeView *t)
{
    connect(t, &QTreeView::clicked, this, [this](const QModelIndex &i) {
        emit cellClicked(m_model->sourceRow(i), i.column() >= 0 && i.column() < m_model->fieldCount() ? m_model->column(i.column()).fieldName : QString());
    });
    connect(t, &QTreeView::doubleClicked, this, [this](const QModelIndex &i) {
        const int r = m_model->sourceRow(i);
        if (r >= 0) emit rowDoubleClicked(r);
    });
    connect(t, &GridTreeView::enterPressed, this, &GridView::enterPressed);
    connect(t, &QTreeView::expanded, this, [this, t](const QModelIndex &i) {
        // What is open is remembered by path and not by node or index, as those do not outlive a
        // rebuild of the rows.
        if (const auto *n = m_model->groupNode(i)) m_expanded.insert(nodePath(n));
        GridTreeView *other = t == m_tree ? m_fixed : m_tree;
        // Expanding the other tree sends its own signal back here; the test ends that exchange,
        // because by then both trees agree.
        if (!other->isExpanded(i)) other->expand(i);
    });
    connect(t, &QTreeView::collapsed, this, [this, t](const QModelIndex &i) {
        if (const auto *n = m_model->groupNode(i)) m_expanded.remove(nodePath(n));
        GridTreeView *other = t == m_tree ? m_fixed : m_tree;
        if (other->isExpanded(i)) other->collapse(i);
    });
    connect(t->header(), &QHeaderView::customContextMenuRequested, this, [this, t](const QPoint &p) { onHeaderMenu(p, t); });
}

void GridView::setModel(QAbstractItemModel *source)
{
    // Cleared before the new source is set, or the rebuild that follows could open groups
    // remembered from the old one.
    m_expanded.clear();
    m_model->setSourceModel(source);
}

QAbstractItemModel *GridView::sourceModel() const { return m_model->sourceModel(); }

// The pointer leads into the model's column list, so it must not be kept past a change of the
// columns; an unknown field gives nullptr.
const GridColumn *GridView::column(const QString &field) const
{
    const int c = m_model->columnOf(field);
    return c < 0 ? nullptr : &m_model->column(c);
}

QStringList GridView::fieldNames() const
{
    QStringList l;
    for (int c : m_model->orderedColumns(true)) l << m_model->column(c).fieldName;
    return l;
}

// Leaves out hidden and grouped columns and those of a hidden band. A band number outside the list
// counts as no band.
QStringList GridView::visibleFields() const
{
    QStringList l;
    for (int c : m_model->orderedColumns(false))
        if (m_model->column(c).band < 0 || m_model->column(c).band >= m_bands.size() || m_bands[m_model->column(c).band].visible)
            l << m_model->column(c).fieldName;
    return l;
}

// Declares ci and c in the calling method and returns from it when the field is unknown, so it
// fits void methods only and can stand once in a scope. A setting for a field the model does not
// have is dropped without a message.
#define WITH_COLUMN(field)                     \
    const int ci = m_model->columnOf(field);   \
    if (ci < 0) return;                        \
    GridColumn &c = m_model->columnRef(ci)

void GridView::setColumnCaption(const QString &field, const QString &caption)
{
    WITH_COLUMN(field);
    c.caption = caption;
    m_model->notifyColumnsChanged();
}

void GridView::setColumnVisible(const QString &field, bool visible)
{
    WITH_COLUMN(field);
    c.visible = visible;
    applyColumns();
}

void GridView::setColumnWidth(const QString &field, int pixels)
{
    WITH_COLUMN(field);
    c.width = pixels;
    // Keeps fitColumnWidths() from widening the column later.
    c.widthFixed = true;
    applyColumns();
}

void GridView::setColumnFormat(const QString &field, const QString &displayFormat)
{
    WITH_COLUMN(field);
    c.displayFormat = displayFormat;
    m_model->notifyColumnsChanged();
}

void GridView::setColumnValueList(const QString &field, const QString &valueListName)
{
    WITH_COLUMN(field);
    c.valueListName = valueListName;
    // The column now shows captions, so it goes to the left. An alignment of the caller's own must
    // therefore be set after the value list.
    c.alignment = Qt::AlignLeft | Qt::AlignVCenter;
    m_model->notifyColumnsChanged();
}

void GridView::setColumnPosition(const QString &field, int position)
{
    WITH_COLUMN(field);
    QVector<int> order = m_model->orderedColumns(true);
    // Taken out first, so the position counts among the remaining columns, hidden ones included:
    // moving A in A, B, C, D to 2 gives B, C, A, D. Positions out of range go to the nearest end,
    // and then all columns are numbered from 0 again.
    order.removeOne(ci);
    order.insert(qBound(0, position, int(order.size())), ci);
    for (int i = 0; i < order.size(); ++i) m_model->columnRef(order[i]).position = i;
    Q_UNUSED(c);
    applyColumns();
}

void GridView::setColumnHiddenFromChooser(const QString &field, bool hidden)
{
    WITH_COLUMN(field);
    c.hiddenFromChooser = hidden;
}

void GridView::setColumnReadOnly(const QString &field, bool readOnly)
{
    WITH_COLUMN(field);
    c.readOnly = readOnly;
}

void GridView::setColumnAlignment(const QString &field, Qt::Alignment a)
{
    WITH_COLUMN(field);
    c.alignment = a;
    m_model->notifyColumnsChanged();
}

bool GridView::isColumnChosen(const QString &field) const
{
    // Names are compared in upper case, the form showOnly() stores; with nothing stored there is
    // no restriction.
    return m_chosen.isEmpty() || m_chosen.contains(field.toUpper());
}

// Puts the named fields first, in the order given, and hides the rest behind them. Unknown and
// repeated names are passed over.
void GridView::showOnly(const QStringList &fields)
{
    m_chosen.clear();
    for (const QString &f : fields) m_chosen << f.toUpper();
    QVector<int> order;
    for (const QString &f : fields) {
        const int c = m_model->columnOf(f);
        if (c >= 0 && !order.contains(c)) order << c;
    }
    for (int c : m_model->orderedColumns(true))
        if (!order.contains(c)) order << c;
    for (int i = 0; i < order.size(); ++i) {
        GridColumn &c = m_model->columnRef(order[i]);
        c.position = i;
        // The place alone is not enough: when one of three names is unknown, the third place goes
        // to a column that was not asked for, and the name test hides it.
        c.visible = i < fields.size() && fields.contains(c.fieldName, Qt::CaseInsensitive);
    }
    applyColumns();
}

void GridView::setFooterVisible(bool on)
{
    // The wish is kept apart from what is shown, as the card view has no footer. setViewKind()
    // calls this again with the kept wish when the view changes.
    m_footerVisible = on;
    m_tree->m_footer->setVisible(on && m_kind != GridViewKind::Card);
}

void GridView::setFooterSummary(const QString &field, SummaryKind kind, const QString &format)
{
    // Stored before the column is looked up, since the field may not be there yet.
    // applySummaryRequests() sets it once the columns are read, and again after each later change
    // of them.
    m_summaryRequests[field.toUpper()].footer = std::pair{kind, format};
    if (kind != SummaryKind::None) setFooterVisible(true);
    WITH_COLUMN(field);
    c.footerSummary = kind;
    c.footerFormat = format;
    m_tree->m_footer->update();
}

void GridView::applySummaryRequests()
{
    for (auto it = m_summaryRequests.cbegin(); it != m_summaryRequests.cend(); ++it) {
        const int ci = m_model->columnOf(it.key());
        if (ci < 0) continue;
        GridColumn &c = m_model->columnRef(ci);
        // Footer and group are stored separately; one that was not asked for leaves the column as
        // it is.
        if (it->footer) std::tie(c.footerSummary, c.footerFormat) = *it->footer;
        if (it->group) std::tie(c.groupSummary, c.groupSummaryFormat) = *it->group;
    }
}

void GridView::setGroupSummary(const QString &field, SummaryKind kind, const QString &format)
{
    m_summaryRequests[field.toUpper()].group = std::pair{kind, format};
    WITH_COLUMN(field);
    c.groupSummary = kind;
    c.groupSummaryFormat = format;
    // Group summaries are worked out while the groups are built, so a new kind needs the rows
    // rebuilt; the footer needs just a repaint.
    m_model->rebuild();
}

QString GridView::footerText(const QString &field) const { return m_model->footerText(m_model->columnOf(field)); }
QVariant GridView::footerValue(const QString &field) const { return m_model->footerValue(m_model->columnOf(field)); }

// Replaces the whole grouping, outermost field first; unknown fields are dropped and an empty list
// removes it. Paths of the old grouping would not fit the new one, so they are forgotten before
// the rebuild, and applyColumns() then hides the grouped columns.
void GridView::groupBy(const QStringList &fields)
{
    QVector<int> cols;
    for (const QString &f : fields) {
        const int c = m_model->columnOf(f);
        if (c >= 0) cols << c;
    }
    m_expanded.clear();
    m_model->setGroupColumns(cols);
    applyColumns();
    emit layoutChanged();
}

QStringList GridView::groupedFields() const
{
    QStringList l;
    for (int c : m_model->groupColumns()) l << m_model->column(c).fieldName;
    return l;
}

// Names a group by the keys from the outermost level down, so that it can be found again after a
// rebuild, as in "CITY=Ankara#10|YEAR=2024#2" for a text and an int key. The type number tells
// apart keys that read the same, such as a null and an empty text.
QString GridView::nodePath(const GridModel::GroupNode *n) const
{
    QStringList parts;
    for (; n && n->level >= 0; n = n->parent)
        parts.prepend(m_model->column(n->column).fieldName + u'=' + n->key.toString() + u'#' + QString::number(n->key.typeId()));
    return parts.join(u'|');
}

void GridView::expandAll()
{
    std::function<void(const GridModel::GroupNode *)> walk = [&](const GridModel::GroupNode *n) {
        for (const auto &ch : n->children) {
            // Groups not fetched yet are remembered too, and openFetchedGroups() opens them when
            // their rows arrive.
            m_expanded.insert(nodePath(ch.get()));
            walk(ch.get());
        }
    };
    walk(m_model->rootNode());
    m_tree->expandAll();
    // The fixed tree lays out rows only while it is in use (a banded view with fixed columns):
    // hidden, it takes the open groups over when it is shown.
    if (!m_fixed->isHidden()) m_fixed->expandAll();
}

void GridView::collapseAll()
{
    m_expanded.clear();
    m_tree->collapseAll();
    m_fixed->collapseAll();
}

// Counts groups of every level from the model's tree, so those not fetched yet are included.
int GridView::groupRowCount() const
{
    int n = 0;
    std::function<void(const GridModel::GroupNode *)> walk = [&](const GridModel::GroupNode *node) {
        for (const auto &ch : node->children) { ++n; walk(ch.get()); }
    };
    walk(m_model->rootNode());
    return n;
}

bool GridView::isGroupOpen(const GridModel::GroupNode *node) const
{
    // Answers from the remembered paths, not from a tree, and so also for groups that the views do
    // not have yet. The root counts as not open.
    return node && node->level >= 0 && m_expanded.contains(nodePath(node));
}

void GridView::restoreExpansion()
{
    // The groups the views have; the others open as they come.
    openFetchedGroups({}, 0, m_model->rowCount() - 1);
}

// Runs over inserted rows, or over all top rows after a rebuild. Under an innermost group the rows
// are data rows with nothing to open, so it returns there.
void GridView::openFetchedGroups(const QModelIndex &parent, int first, int last)
{
    if (m_expanded.isEmpty()) return;
    const GridModel::GroupNode *p = parent.isValid() ? m_model->groupNode(parent) : m_model->rootNode();
    if (!p || p->children.empty()) return;
    const int fetched = m_model->fetchedRowCount();
    std::function<void(const GridModel::GroupNode *)> open = [&](const GridModel::GroupNode *n) {
        // A group starting at or past the fetched place has no index in the views yet. With 1024
        // rows fetched and groups starting at 0, 700 and 1300, the first two can be opened and the
        // third waits for its batch.
        if (n->first >= fetched || !m_expanded.contains(nodePath(n))) return;
        const QModelIndex i = m_model->indexOfGroup(n);
        m_tree->expand(i);
        m_fixed->expand(i);
        for (const auto &ch : n->children) {
            // The children lie in shown order, so those after this one start later still.
            if (ch->first >= fetched) break;
            open(ch.get());
        }
    };
    for (int r = first; r <= last && r < int(p->children.size()); ++r) open(p->children[size_t(r)].get());
}

void GridView::onModelRebuilt()
{
    const bool grouped = !m_model->groupColumns().isEmpty();
    m_tree->setRootIsDecorated(grouped);
    m_fixed->setRootIsDecorated(grouped);
    restoreExpansion();
    updateFilterBox();
    const auto sorts = m_model->sortColumns();
    for (QTreeView *t : {static_cast<QTreeView *>(m_tree), static_cast<QTreeView *>(m_fixed)}) {
        // A header can mark one column, so with several sort columns the first gets the mark.
        if (sorts.isEmpty()) t->header()->setSortIndicator(-1, Qt::AscendingOrder);
        else t->header()->setSortIndicator(sorts.first().first, sorts.first().second);
    }
    m_tree->m_footer->update();
    fitColumnWidths();   // the rows that arrived may need wider columns
    applyColumns();
    // A shown tree at the top of its rows lays the new rows out now, and the scroll bar they
    // show or hide takes its place now, not in the next paint: a layout or a resized viewport
    // met while painting asks for a second paint of the whole viewport. (Scrolled down, the
    // layout waits as it did, for the rows it may fetch at the bottom.)
    for (GridTreeView *t : {m_tree, m_fixed}) {
        if (!t->isVisible() || t->verticalScrollBar()->value() != 0) continue;
        t->executeDelayedItemsLayout();
        QEvent relayout(QEvent::LayoutRequest);
        QCoreApplication::sendEvent(t, &relayout);
    }
}

void GridView::sortBy(const QString &field, Qt::SortOrder order, bool add)
{
    const int c = m_model->columnOf(field);
    if (c < 0) return;
    // With add, the present sort columns stay and a field among them changes direction in its own
    // place: A and B ascending, then B descending, gives A ascending, B descending. A new field
    // goes last. Without add, the field replaces them all.
    auto sorts = add ? m_model->sortColumns() : QVector<QPair<int, Qt::SortOrder>>();
    bool found = false;
    for (auto &s : sorts)
        if (s.first == c) { s.second = order; found = true; }
    if (!found) sorts.push_back({c, order});
    m_model->setSortColumns(sorts);
    emit sortingChanged();
    emit layoutChanged();
}

void GridView::clearSort()
{
    m_model->setSortColumns({});
    emit sortingChanged();
}

QString GridView::firstSortedField() const
{
    const auto s = m_model->sortColumns();
    return s.isEmpty() ? QString() : m_model->column(s.first().first).fieldName;
}

// A click sorts by that column alone and turns ascending into descending and back; Shift keeps the
// other sort columns, and Ctrl takes the clicked one out. The headerClicked signal goes out first,
// before the order changes.
void GridView::onHeaderClicked(int logical)
{
    if (logical < 0 || logical >= m_model->fieldCount()) return;
    const QString field = m_model->column(logical).fieldName;
    emit headerClicked(field);
    const Qt::KeyboardModifiers mods = QApplication::keyboardModifiers();
    auto sorts = m_model->sortColumns();
    if (mods & Qt::ControlModifier) {
        for (int i = 0; i < sorts.size(); ++i)
            if (sorts[i].first == logical) { sorts.removeAt(i); break; }
        m_model->setSortColumns(sorts);
    } else {
        Qt::SortOrder order = Qt::AscendingOrder;
        for (const auto &s : sorts)
            if (s.first == logical && s.second == Qt::AscendingOrder) order = Qt::DescendingOrder;
        sortBy(field, order, mods & Qt::ShiftModifier);
        // sortBy() has already sent sortingChanged.
        return;
    }
    emit sortingChanged();
}

void GridView::setFilterRowVisible(bool on)
{
    // Set before the editors are made, as rebuildFilterEditors() makes none while the row counts
    // as hidden.
    m_filterRowVisible = on;
    if (on && static_cast<GridFilterBar *>(m_tree->m_filterBar)->edits.size() != m_model->fieldCount()) rebuildFilterEditors();
    m_tree->m_filterBar->setVisible(on && m_kind != GridViewKind::Card);
    static_cast<GridFilterBar *>(m_tree->m_filterBar)->relayout();
}

void GridView::rebuildFilterEditors()
{
    auto *bar = static_cast<GridFilterBar *>(m_tree->m_filterBar);
    // The old editors belong to the old column numbers. The texts are not lost with them: the
    // model keeps them, and each new editor is filled from there.
    qDeleteAll(bar->edits);
    bar->edits.clear();
    // The editors are made when the filter row is shown: most grids never show it.
    if (!m_filterRowVisible) return;
    for (int i = 0; i < m_model->fieldCount(); ++i) {
        auto *e = new QLineEdit(bar);
        e->setObjectName(QStringLiteral("flt") + m_model->column(i).fieldName);
        e->setText(m_model->filterRowText(i));
        // textEdited comes just from typing, so filling an editor from code does not filter again.
        // The captured column number holds because a change of the columns makes the editors anew.
        connect(e, &QLineEdit::textEdited, this, [this, i](const QString &t) {
            m_model->setFilterRowText(i, t);
            emit filterChanged();
        });
        bar->edits << e;
    }
    bar->relayout();
}

void GridView::setFilterRowText(const QString &field, const QString &text)
{
    const int c = m_model->columnOf(field);
    if (c < 0) return;
    m_model->setFilterRowText(c, text);
    auto *bar = static_cast<GridFilterBar *>(m_tree->m_filterBar);
    // The editor exists only once the filter row was shown. Setting its text does not come back as
    // typing, so the model filters once.
    if (c < bar->edits.size()) bar->edits[c]->setText(text);
    emit filterChanged();
}

void GridView::setFilter(const GridFilter &f)
{
    m_model->setFilter(f);
    emit filterChanged();
}

// Clears the built filter and the filter row's texts in the model, then empties the editors to
// match.
void GridView::clearFilter()
{
    m_model->clearFilters();
    for (QLineEdit *e : static_cast<GridFilterBar *>(m_tree->m_filterBar)->edits) e->clear();
    emit filterChanged();
}

// Starts from the given filter, or from the present one when none is given. Cancelling returns
// false and leaves the grid's filter as it was.
bool GridView::showFilterDialog(const GridFilter *prefill)
{
    GridFilterDialog dlg(m_model, prefill ? *prefill : m_model->filter(), this);
    if (Ui().execDialog(&dlg) != QDialog::Accepted) return false;
    setFilter(dlg.filter());
    return true;
}

void GridView::setFilterBoxVisible(bool on)
{
    m_filterBoxEnabled = on;
    updateFilterBox();
}

void GridView::updateFilterBox()
{
    // Just the built filter opens the box; texts of the filter row can be read in their own
    // editors.
    const bool active = !m_model->filter().isEmpty();
    m_filterText->setText(m_model->filter().text(m_model));
    m_filterBox->setVisible(m_filterBoxEnabled && active);
}

int GridView::currentSourceRow() const
{
    if (m_kind == GridViewKind::Card) {
        const QModelIndex i = m_card->currentIndex();
        // A card index has rows and columns exchanged, so it is mapped back before the model is
        // asked for its row.
        return i.isValid() ? m_model->sourceRow(m_transpose->mapToSource(i)) : -1;
    }
    return m_model->sourceRow(m_tree->currentIndex());
}

bool GridView::setCurrentSourceRow(int sourceRow)
{
    // Fetches up to the row when the views do not have it yet. A row that is filtered out has no
    // index, and the call returns false with the current row unchanged.
    const QModelIndex i = m_model->indexOfSourceRow(sourceRow);
    if (!i.isValid()) return false;
    // The groups around the row are opened first, because a row in a closed group has no line to
    // scroll to. This also marks them as open for the next rebuild.
    for (QModelIndex p = i.parent(); p.isValid(); p = p.parent()) {
        m_tree->expand(p);
        m_fixed->expand(p);
    }
    m_tree->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_tree->scrollTo(i);
    if (m_kind == GridViewKind::Card) m_card->setCurrentIndex(m_transpose->mapFromSource(i));
    return true;
}

QVector<int> GridView::selectedSourceRows() const
{
    QVector<int> rows;
    for (const QModelIndex &i : m_tree->selectionModel()->selectedRows(0)) {
        const int r = m_model->sourceRow(i);
        // Selected group rows have no source row and are left out.
        if (r >= 0) rows << r;
    }
    // The selection keeps the order in which rows were chosen; callers get them in the order
    // shown.
    std::sort(rows.begin(), rows.end(), [this](int a, int b) { return m_model->shownPosition(a) < m_model->shownPosition(b); });
    return rows;
}

// Switching off passes an empty list, whatever fields are named. Merging changes how cells are
// shown and not which rows there are, so a repaint is enough.
void GridView::setCellMerging(const QStringList &fields, bool on)
{
    QVector<int> cols;
    if (on)
        for (const QString &f : fields)
            if (const int c = m_model->columnOf(f); c >= 0) cols << c;
    m_model->setMergedColumns(cols);
    m_tree->viewport()->update();
    m_fixed->viewport()->update();
}

void GridView::setMultiSelect(bool on)
{
    m_multiSelect = on;
    m_tree->setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    // The trees share the selection, but each handles its own clicks, so both need the same mode.
    m_fixed->setSelectionMode(m_tree->selectionMode());
}

void GridView::setEditable(bool on)
{
    // Both halves are needed: the model says whether a cell can be edited, the triggers which
    // actions open it.
    m_model->setEditable(on);
    const auto triggers = on ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
                             : QAbstractItemView::NoEditTriggers;
    m_tree->setEditTriggers(triggers);
    m_fixed->setEditTriggers(triggers);
    m_card->setEditTriggers(triggers);
}

void GridView::commitEdits()
{
    m_tree->commitOpenEditor();
    m_fixed->commitOpenEditor();
}

// Opens the named column's cell. Without a name, or with one no column has, it takes the current
// column if the cursor is in that row and the cell can be edited, and otherwise the first editable
// column from the left in visual order.
bool GridView::editCell(int sourceRow, const QString &field)
{
    int col = field.isEmpty() ? -1 : m_model->columnOf(field);
    QHeaderView *h = m_tree->header();
    const QModelIndex cur = m_tree->currentIndex();
    auto editableAt = [&](int c) {
        const QModelIndex i = m_model->indexOfSourceRow(sourceRow, c);
        return i.isValid() && !h->isSectionHidden(c) && (m_model->flags(i) & Qt::ItemIsEditable);
    };
    if (col < 0 && cur.isValid() && m_model->sourceRow(cur) == sourceRow && editableAt(cur.column())) col = cur.column();
    for (int v = 0; col < 0 && v < h->count(); ++v)
        if (editableAt(h->logicalIndex(v))) col = h->logicalIndex(v);
    if (col < 0) return false;
    const QModelIndex i = m_model->indexOfSourceRow(sourceRow, col);
    m_tree->setFocus();
    m_tree->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_tree->scrollTo(i);
    m_tree->edit(i);
    // A named column is not tested beforehand, so the tree's state tells whether an editor really
    // opened.
    return m_tree->state() == QAbstractItemView::EditingState;
}

void GridView::scrollToEnd()
{
    // The scroll range covers just the fetched rows, so without this the end would be that of the
    // last batch.
    m_model->fetchAll();
    if (m_kind == GridViewKind::Card) m_card->scrollToBottom();
    else m_tree->scrollToBottom();
}

bool GridView::showColumnChooser()
{
    GridColumnChooser dlg(m_model, this);
    if (Ui().execDialog(&dlg) != QDialog::Accepted) return false;
    dlg.apply();
    applyColumns();
    emit layoutChanged();
    return true;
}

void GridView::setViewKind(GridViewKind kind)
{
    m_kind = kind;
    // Cards lie side by side, which batches (fetched as a view scrolls down) do not suit.
    m_model->setFetchBatch(kind == GridViewKind::Card ? 0 : GridModel::kDefaultFetchBatch);
    if (kind == GridViewKind::Card) {
        // Cards are a flat table of fields against rows and have no place for groups. The grouping
        // is removed for good and does not return with the table view.
        if (!m_model->groupColumns().isEmpty()) m_model->setGroupColumns({});
        if (m_transpose->sourceModel() != m_model) m_transpose->setSourceModel(m_model);
        m_stack->setCurrentWidget(m_card);
    } else {
        m_stack->setCurrentWidget(m_stack->widget(0));
        // Without a source the transposing model has no rows or columns, so the hidden cards cost
        // nothing when the list changes.
        if (m_transpose->sourceModel()) m_transpose->setSourceModel(nullptr);
    }
    // The footer and the filter row depend on the view kind, so their kept wishes are applied anew
    // under the new kind.
    setFooterVisible(m_footerVisible);
    setFilterRowVisible(m_filterRowVisible);
    applyColumns();
}

void GridView::setBands(const QVector<GridBand> &bands)
{
    m_bands = bands;
    // The numbers of the previous bands mean nothing in the new list.
    for (int i = 0; i < m_model->fieldCount(); ++i) m_model->columnRef(i).band = -1;
    // Columns follow their bands: fixed bands first, then the others, each in its field order.
    QVector<int> order;
    for (int pass = 0; pass < 2; ++pass)
        for (int b = 0; b < m_bands.size(); ++b) {
            // Pass 0 takes the fixed bands and pass 1 the others: if just band 1 of two is fixed,
            // its fields come first and those of band 0 follow. A field named in two bands goes to
            // the one reached first, and columns in no band come last.
            if (m_bands[b].fixedLeft != (pass == 0)) continue;
            for (const QString &f : m_bands[b].fields) {
                const int c = m_model->columnOf(f);
                if (c < 0 || order.contains(c)) continue;
                m_model->columnRef(c).band = b;
                order << c;
            }
        }
    for (int c : m_model->orderedColumns(true))
        if (!order.contains(c)) order << c;
    for (int i = 0; i < order.size(); ++i) m_model->columnRef(order[i]).position = i;
    // A table turns banded, while a card view stays as it is. An empty list does not change the
    // kind.
    if (m_kind == GridViewKind::Table && !bands.isEmpty()) m_kind = GridViewKind::Banded;
    applyColumns();
}

void GridView::setBandVisible(int band, bool visible)
{
    if (band < 0 || band >= m_bands.size()) return;
    m_bands[band].visible = visible;
    applyColumns();
}

// applyColumns() hides every section of the fixed tree that is not in a fixed band, so 0 means
// there is no fixed part to show.
int GridView::fixedWidth() const
{
    int w = 0;
    for (int c = 0; c < m_model->fieldCount(); ++c)
        if (!m_fixed->header()->isSectionHidden(c)) w += m_fixed->header()->sectionSize(c);
    return w;
}

void GridView::updateFixedGeometry()
{
    const bool any = m_kind == GridViewKind::Banded && fixedWidth() > 0;
    // Must be read before setVisible(); afterwards it could not be told that the tree was hidden
    // until now and missed groups being opened.
    const bool showing = any && m_fixed->isHidden();
    m_fixed->setVisible(any);
    if (!any) return;
    if (showing) {
        // The fixed tree takes the main tree's open groups.
        const int fetched = m_model->fetchedRowCount();
        std::function<void(const GridModel::GroupNode *)> walk = [&](const GridModel::GroupNode *n) {
            for (const auto &ch : n->children) {
                if (ch->first >= fetched) break;
                const QModelIndex i = m_model->indexOfGroup(ch.get());
                if (m_fixed->isExpanded(i) != m_tree->isExpanded(i)) m_fixed->setExpanded(i, m_tree->isExpanded(i));
                walk(ch.get());
            }
        };
        walk(m_model->rootNode());
    }
    const int fw = m_tree->frameWidth();
    // Covers the main tree's header and viewport inside its frame, leaving out the horizontal
    // scroll bar, so that the rows of both line up. A frame of 1, a header of 24 and a viewport of
    // 400 give a height of 424 placed at 1, 1.
    m_fixed->setGeometry(fw, fw, fixedWidth() + (m_tree->rootIsDecorated() ? 0 : 0),
                         m_tree->viewport()->height() + m_tree->header()->height());
    m_fixed->raise();
}

bool GridView::eventFilter(QObject *o, QEvent *e)
{
    // A scroll bar that comes or goes changes the viewport's height, which the fixed tree copies.
    // The event is just watched here and goes on to the tree.
    if (o == m_tree && (e->type() == QEvent::Resize || e->type() == QEvent::Show || e->type() == QEvent::LayoutRequest)) {
        updateFixedGeometry();
        static_cast<GridFilterBar *>(m_tree->m_filterBar)->relayout();
    }
    return QWidget::eventFilter(o, e);
}

void GridView::fitColumnWidths()
{
    // Columns nobody sized get at least the width of their caption (with room for the sort
    // mark) and of the texts of the first shown rows, so that neither is cut short; they only
    // grow, and a text alone never makes a column wider than kMaxFit.
    constexpr int kSampleRows = 50, kMaxFit = 420, kCellPadding = 14, kHeaderPadding = 30;
    const QFontMetrics cellFm(m_tree->font());
    const QFontMetrics headFm(m_tree->header()->font());
    // A shown grid samples the rows its viewport holds and one more, a short one still
    // kShortSampleRows; one not yet shown, the first kSampleRows.
    constexpr int kShortSampleRows = 20;
    int sample = kSampleRows;
    // With rows of 24 pixels, a viewport of 600 gives 26 rows to sample; one of 200 would give 9
    // and is raised to 20.
    if (m_tree->isVisible())
        sample = std::max(kShortSampleRows, m_tree->viewport()->height() / GridRowHeight(m_tree->font()) + 1);
    const int rows = std::min(sample, m_model->shownRowCount());
    // The measured widths are kept between calls, as a rebuild often brings the same texts. They
    // hold for these two fonts alone, and are also dropped when too many have gathered.
    if (m_tree->font() != m_cellAdvanceFont || m_tree->header()->font() != m_headAdvanceFont || m_cellAdvance.size() > 8192) {
        m_cellAdvance.clear();
        m_headAdvance.clear();
        m_cellAdvanceFont = m_tree->font();
        m_headAdvanceFont = m_tree->header()->font();
    }
    auto advance = [&](const QString &text) {
        auto it = m_cellAdvance.constFind(text);
        if (it == m_cellAdvance.cend()) it = m_cellAdvance.insert(text, cellFm.horizontalAdvance(text));
        return it.value();
    };
    auto headAdvance = [&](const QString &text) {
        auto it = m_headAdvance.constFind(text);
        if (it == m_headAdvance.cend()) it = m_headAdvance.insert(text, headFm.horizontalAdvance(text));
        return it.value();
    };
    for (int c = 0; c < m_model->fieldCount(); ++c) {
        GridColumn &col = m_model->columnRef(c);
        if (col.widthFixed || !col.visible) continue;
        // The caption is not held to kMaxFit: one of 440 pixels makes the column 470 wide.
        int need = headAdvance(col.caption) + kHeaderPadding;
        // A column at the widest a text may make it cannot grow any more.
        for (int r = 0; r < rows && std::max(need, col.width) < kMaxFit; ++r) {
            const QString text = m_model->displayText(m_model->shownSourceRow(r), c);
            // A text of 120 asks for 134, while one of 500 is held to 420 and ends the sampling of
            // this column.
            if (!text.isEmpty()) need = std::max(need, std::min(kMaxFit, advance(text) + kCellPadding));
        }
        if (need > col.width) col.width = need;
    }
}

// Copies the model's column definitions to the headers of both trees and the cards. Header signals
// sent meanwhile lead to onSectionResized() and onSectionMoved(), which return at once while
// m_applying is set; without it, the program's widths would be kept as the user's.
void GridView::applyColumns()
{
    if (m_applying) return;
    m_applying = true;
    m_model->normalizePositions();
    const QVector<int> order = m_model->orderedColumns(true);
    const bool banded = m_kind == GridViewKind::Banded;
    auto bandShown = [this](const GridColumn &c) {
        return c.band < 0 || c.band >= m_bands.size() || m_bands[c.band].visible;
    };
    for (QTreeView *t : {static_cast<QTreeView *>(m_tree), static_cast<QTreeView *>(m_fixed)}) {
        QHeaderView *h = t->header();
        // Places are filled from the left, so a move leaves those already settled alone. To turn
        // A, B, C into C, A, B, C is moved from 2 to 0 and the others are then in place.
        for (int i = 0; i < order.size(); ++i) {
            const int from = h->visualIndex(order[i]);
            if (from != i && from >= 0) h->moveSection(from, i);
        }
        for (int c = 0; c < m_model->fieldCount(); ++c) {
            const GridColumn &col = m_model->column(c);
            bool shown = col.visible && col.groupIndex < 0 && bandShown(col);
            // The main tree shows the fixed columns as well, underneath this one, so that its own
            // columns begin to the right of them. That is why columnSpans() cuts off what is
            // covered.
            if (t == m_fixed) shown = shown && banded && col.band >= 0 && col.band < m_bands.size() && m_bands[col.band].fixedLeft;
            h->setSectionHidden(c, !shown);
            // A hidden section reports a size of 0, so it gets here too; the header keeps the
            // width for when the section is shown.
            if (h->sectionSize(c) != col.width && col.width > 0) h->resizeSection(c, col.width);
        }
    }
    // Moving single columns could pull a band apart, so with bands the order comes from setBands()
    // and the positions alone.
    m_tree->header()->setSectionsMovable(!banded);
    // Cards: one row per field, in column order.
    QHeaderView *vh = m_card->verticalHeader();
    // In the transposed table the fields are rows, so the vertical header takes their order. While
    // the cards have no model it has no sections, visualIndex() gives -1 and nothing is moved.
    for (int i = 0; i < order.size(); ++i) {
        const int from = vh->visualIndex(order[i]);
        if (from != i && from >= 0) vh->moveSection(from, i);
    }
    for (int c = 0; c < m_model->fieldCount(); ++c) vh->setSectionHidden(c, !m_model->column(c).visible);
    m_tree->m_bands->setVisible(banded && !m_bands.isEmpty());
    m_applying = false;
    updateFixedGeometry();
    static_cast<GridFilterBar *>(m_tree->m_filterBar)->relayout();
    m_tree->m_bands->update();
    m_tree->m_footer->update();
}

void GridView::onSectionResized(int logical, int, int newSize)
{
    if (m_applying || logical < 0 || logical >= m_model->fieldCount()) return;
    m_model->columnRef(logical).width = newSize;
    m_model->columnRef(logical).widthFixed = true;   // the user's width stays
    // Resizing the section in the other tree sends this same signal again; the guard stops it
    // there.
    m_applying = true;
    for (QTreeView *t : {static_cast<QTreeView *>(m_tree), static_cast<QTreeView *>(m_fixed)})
        if (t->header()->sectionSize(logical) != newSize) t->header()->resizeSection(logical, newSize);
    m_applying = false;
    updateFixedGeometry();
    static_cast<GridFilterBar *>(m_tree->m_filterBar)->relayout();
    m_tree->m_bands->update();
    m_tree->m_footer->update();
}

void GridView::onSectionMoved()
{
    if (m_applying) return;
    QHeaderView *h = m_tree->header();
    // The header is the source here: the places after the user's move are written to the model,
    // hidden columns included, so that the next applyColumns() keeps them.
    for (int v = 0; v < h->count(); ++v) m_model->columnRef(h->logicalIndex(v)).position = v;
    static_cast<GridFilterBar *>(m_tree->m_filterBar)->relayout();
    m_tree->m_footer->update();
    emit layoutChanged();
}

void GridView::onHeaderMenu(const QPoint &pos, GridTreeView *t)
{
    const int logical = t->header()->logicalIndexAt(pos);
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("GridHeaderMenu"));
    // A click beyond the last column gives -1, and the menu then has just the entries that concern
    // the whole grid.
    if (logical >= 0) {
        const QString field = m_model->column(logical).fieldName;
        menu.addAction(QStringLiteral("Artan Sırala"), this, [this, field] { sortBy(field, Qt::AscendingOrder); });
        menu.addAction(QStringLiteral("Azalan Sırala"), this, [this, field] { sortBy(field, Qt::DescendingOrder); });
        // The column joins the present grouping as its innermost level.
        menu.addAction(QStringLiteral("Bu Kolona Göre Grupla"), this, [this, field] { groupBy(groupedFields() << field); });
        menu.addAction(QStringLiteral("Bu Kolonu Gizle"), this, [this, field] { setColumnVisible(field, false); emit layoutChanged(); });
    }
    if (!m_model->groupColumns().isEmpty()) {
        menu.addAction(QStringLiteral("Gruplamayı Kaldır"), this, [this] { groupBy({}); });
        menu.addAction(QStringLiteral("Tümünü Aç"), this, &GridView::expandAll);
        menu.addAction(QStringLiteral("Tümünü Kapat"), this, &GridView::collapseAll);
    }
    menu.addSeparator();
    auto *fr = menu.addAction(QStringLiteral("Filtre Satırı"), this, [this] { setFilterRowVisible(!m_filterRowVisible); });
    fr->setCheckable(true);
    fr->setChecked(m_filterRowVisible);
    menu.addAction(QStringLiteral("Filtre..."), this, [this] { showFilterDialog(); });
    menu.addAction(QStringLiteral("Kolon Seçici..."), this, [this] { showColumnChooser(); });
    // Quick customization: up to 30 columns to switch on and off.
    QMenu *cols = menu.addMenu(QStringLiteral("Kolonlar"));
    int n = 0;
    for (int c : m_model->orderedColumns(true)) {
        const GridColumn &col = m_model->column(c);
        // Columns kept out of the chooser do not use up the 30, since the count goes up just for
        // those that pass the first test.
        if (col.hiddenFromChooser || n++ >= 30) continue;
        QAction *a = cols->addAction(col.caption);
        a->setCheckable(true);
        a->setChecked(col.visible);
        // The name is captured by value, because the reference to the column may not hold once the
        // columns change.
        const QString field = col.fieldName;
        // Connected after setChecked(), so that setting the first state does not count as a switch
        // by the user.
        connect(a, &QAction::toggled, this, [this, field](bool on) { setColumnVisible(field, on); emit layoutChanged(); });
    }
    menu.exec(t->header()->mapToGlobal(pos));
}
