/*
 * Builds the recurring parts of database forms, joining widgets to a Dataset that the caller
 * supplies. Field settings flow one way: DefineFields and SetFieldCaption put captions, formats
 * and value lists on the dataset's fields, and ApplyFieldCaptions later copies them to the grid's
 * columns, so it has to run after them and again when they change. Button actions are wrapped by
 * Guarded, so an error thrown by a post or a delete ends that action at the point of the throw.
 * The buttons keep bare pointers to the dataset and grid, which must live as long as the buttons
 * can be clicked.
 */
#include "core/forms/form_building.h"

#include "core/db/dataset.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_cursor.h"
#include "core/grid/grid_view.h"
#include "core/app/application.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

QPushButton *AddFormButton(QWidget *owner, QBoxLayout *lay, const char *name, const QString &caption)
{
    QPushButton *b = NamedButton(owner, name, caption);
    lay->addWidget(b);
    return b;
}

QPushButton *ActionButton(QWidget *owner, const char *name, const QString &caption, std::function<void()> action)
{
    QPushButton *b = NamedButton(owner, name, caption);
    // The owner is the connection's context, so Qt drops the connection when the owner is
    // destroyed and an action may capture the owner's pointer.
    QObject::connect(b, &QPushButton::clicked, owner, Guarded(std::move(action)));
    return b;
}

QPushButton *AddFormButton(QWidget *owner, QBoxLayout *lay, const char *name, const QString &caption,
                           std::function<void()> action)
{
    QPushButton *b = ActionButton(owner, name, caption, std::move(action));
    lay->addWidget(b);
    return b;
}

GridView *DatasetGrid(QWidget *owner, const char *name, Dataset *d, bool editable)
{
    auto *m = new DatasetModel(d, owner);
    // The model and the grid each take the flag; a later change of it has to reach both.
    m->setEditable(editable);
    auto *g = new GridView(owner, QLatin1String(name));
    g->setModel(m);
    g->setEditable(editable);
    LinkGridCursor(g, d);
    return g;
}

void OnRowChosen(GridView *g, QObject *context, std::function<void()> action)
{
    // The signal's row number is dropped, since the action takes no argument. Each connection
    // holds its own copy of the action, so state kept inside a mutable one is not shared between
    // them.
    QObject::connect(g, &GridView::rowDoubleClicked, context, [action](int) { RunGuarded(action); });
    QObject::connect(g, &GridView::enterPressed, context, Guarded(action));
}

void SetFieldCaption(Dataset *d, const char *field, const char *caption, const char *format)
{
    if (Field *f = d->findField(QLatin1String(field))) {
        f->setDisplayLabel(QString::fromUtf8(caption));
        if (format) f->setDisplayFormat(QLatin1String(format));
    }
}

void ApplyFieldCaptions(GridView *g, Dataset *d)
{
    for (int i = 0; i < d->fieldCount(); ++i) {
        const Field &f = d->fieldAt(i);
        // The dataset may have more fields than the grid has columns; a negative index marks such
        // a field.
        if (g->columnIndex(f.name()) < 0) continue;
        g->setColumnCaption(f.name(), f.displayLabel());
        // An empty format or value list is not copied, so a column keeps what an earlier call gave
        // it; clearing the field's setting does not clear the column's.
        if (!f.displayFormat().isEmpty()) g->setColumnFormat(f.name(), f.displayFormat());
        if (!f.valueList().isEmpty()) g->setColumnValueList(f.name(), f.valueList());
        // Captions never choose columns: a hidden field hides its column, but a column the
        // grid was told to leave out (showOnly) stays out.
        if (!f.isVisible()) g->setColumnVisible(f.name(), false);
        else if (g->isColumnChosen(f.name())) g->setColumnVisible(f.name(), true);
    }
}

void AddMoveButtons(QWidget *owner, QBoxLayout *lay, Dataset *d, std::function<void()> refresh)
{
    const auto add = [&](const char *name, const QString &text, std::function<void()> act) {
        auto *b = new QToolButton(owner);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        QObject::connect(b, &QToolButton::clicked, owner, Guarded(std::move(act)));
        lay->addWidget(b);
    };
    add("navFirst", QStringLiteral("|<"), [d] {
        if (d->isActive()) d->first();
    });
    add("navPrior", QStringLiteral("<"), [d] {
        if (d->isActive()) d->prior();
    });
    add("navNext", QStringLiteral(">"), [d] {
        if (d->isActive()) d->next();
    });
    add("navLast", QStringLiteral(">|"), [d] {
        if (d->isActive()) d->last();
    });
    if (refresh) add("navRefresh", QStringLiteral("↻"), std::move(refresh));
}

Dataset *CachedDataset(QObject *owner, PgConnection *c, const char *name, const DatasetStatements &sql, Dataset *master)
{
    auto *d = new Dataset(c, owner);
    d->setObjectName(QLatin1String(name));
    d->setSql(sql.select);
    d->setInsertSql(sql.insert);
    d->setModifySql(sql.modify);
    d->setDeleteSql(sql.remove);
    d->setCachedUpdates(true);
    if (master) d->setMaster(master);
    return d;
}

QHBoxLayout *DatasetNavigator(QWidget *owner, const QString &prefix, Dataset *d, GridView *g, std::function<void()> beforeAdd)
{
    auto *lay = new QHBoxLayout;
    lay->setContentsMargins(0, 0, 0, 0);
    auto add = [&](const char *name, const QString &text, const QString &tip, std::function<void()> act) {
        auto *b = new QToolButton(owner);
        b->setObjectName(prefix + QLatin1String(name));
        b->setText(text);
        b->setToolTip(tip);
        QObject::connect(b, &QToolButton::clicked, owner, Guarded(act));
        lay->addWidget(b);
    };
    add("Ekle", QStringLiteral("+"), QStringLiteral("Ekle"), [d, g, beforeAdd] {
        // The hook runs before the row in edit is posted; if it throws, nothing has been posted or
        // appended yet.
        if (beforeAdd) beforeAdd();
        // The typed cell has to reach the dataset before the post, and the post has to succeed
        // before the append: when it throws, no new row is added. The cell to edit is found last,
        // because recNo must be that of the appended row.
        g->commitEdits();
        if (d->isEditing()) d->post();
        d->append();
        g->editCell(d->recNo());
    });
    add("Sil", QStringLiteral("-"), QStringLiteral("Sil"), [d, g] {
        g->commitEdits();
        if (!d->hasCurrentRow()) return;
        // A row still in insert is not stored yet, so cancelling it is the whole deletion and
        // needs no question.
        if (d->state() == Dataset::Insert) {
            d->cancel();
            return;
        }
        if (Ui().ask(MsgKind::Confirmation, QStringLiteral("Kayıt Silinsin mi?"), BtnYesNo) != Answer::Yes) return;
        // The edit is cancelled after the Yes, so answering No leaves the row in edit with what
        // was typed.
        if (d->isEditing()) d->cancel();
        d->deleteRecord();
    });
    add("Kaydet", QStringLiteral("✓"), QStringLiteral("Kaydet"), [d, g] {
        g->commitEdits();
        if (d->isEditing()) d->post();
    });
    add("Iptal", QStringLiteral("✗"), QStringLiteral("İptal"), [d] {
        if (d->isEditing()) d->cancel();
    });
    add("Yenile", QStringLiteral("↻"), QStringLiteral("Yenile"), [d] {
        if (d->isEditing()) d->post();
        d->refresh();
    });
    lay->addStretch(1);
    return lay;
}

// Settings add up over repeated calls: a false flag, a zero or a null leaves the field as it was,
// so a later table can hide a field or make it read-only but cannot undo that.
void DefineFields(Dataset *d, std::initializer_list<FieldColumn> columns)
{
    for (const FieldColumn &c : columns) {
        const QString name = QLatin1String(c.name);
        Field *f = d->findField(name);
        if (!f && c.type == QMetaType::UnknownType) continue;
        if (!f) f = &d->addField(name, c.type);
        if (c.caption) f->setDisplayLabel(QString::fromUtf8(c.caption));
        if (c.width > 0) f->setDisplayWidth(c.width);
        if (c.format) f->setDisplayFormat(QString::fromUtf8(c.format));
        if (c.valueList) f->setValueList(QLatin1String(c.valueList));
        if (c.maxLength > 0) f->setMaxLength(c.maxLength);
        if (c.readOnly) f->setReadOnly(true);
        if (c.hidden) f->setVisible(false);
        if (c.required) f->setRequired(true);
    }
}

QGridLayout *LabelledRows(const QList<LabelledRow> &rows)
{
    auto *g = new QGridLayout;
    g->setColumnStretch(1, 1);
    for (const LabelledRow &r : rows) AddLabelledRow(g, r.caption, r.editor);
    return g;
}

void AddLabelledRow(QGridLayout *grid, const QString &caption, QWidget *editor)
{
    // QGridLayout reports one row even when empty, so the count decides the first case: an empty
    // grid gives row 0, and a grid with one pair (count 2, rowCount 1) gives row 1.
    const int row = grid->count() == 0 ? 0 : grid->rowCount();
    auto *label = new QLabel(caption);
    label->setBuddy(editor);
    grid->addWidget(label, row, 0);
    grid->addWidget(editor, row, 1);
}

QLabel *FlowingRows::add(const QString &caption, QWidget *editor, int span)
{
    auto *label = new QLabel(caption, m_owner);
    m_grid->addWidget(label, m_row, m_column);
    // A pair takes two grid columns, and the caption uses one of them. With four pairs a row, a
    // span of 1 fills columns 0 and 1; a span of 3 then puts its caption in column 2 and its
    // editor across 3 to 7.
    m_grid->addWidget(editor, m_row, m_column + 1, 1, span * 2 - 1);
    m_column += 2 * span;
    // The wrap is tested after placing, so the caller keeps each span, from 1 up, within the pairs
    // left in the row. In the example above the column reaches 8, and the next pair starts at
    // column 0 of the next row.
    if (m_column >= 2 * m_pairs) {
        m_column = 0;
        ++m_row;
    }
    return label;
}
