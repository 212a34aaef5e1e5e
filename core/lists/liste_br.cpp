/*
 * Runs a browse dialog over one query, with a search box above the grid and optional editing in
 * the grid. A caller sets the right, the statement and the key field, then calls createform, which
 * applies the right, opens the query and shows the form; a modal call gives back the chosen key
 * value. Dataset and grid keep each other's current row in step through signals. A search replaces
 * the fourth line of the statement and reopens the query, so that line has to stay reserved. A
 * post remembers the key, reopens the list and looks the row up again.
 */
#include "core/lists/liste_br.h"

#include "core/app/application.h"
#include "core/data/value_lists.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/db/record_use.h"
#include "core/dm/data_module.h"
#include "core/export/grid_export.h"
#include "core/forms/form_building.h"
#include "core/forms/message_board.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_view.h"
#include "core/print/report_print.h"
#include "core/ui/clock.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>
#include <optional>

namespace {
// The query's parameters, taken from the fields of the same name in the row.
QVariantMap rowParams(const Dataset &query, const Dataset &row);
bool rowInUse(const Dataset &qsil, const Dataset &row, PgConnection &c);
bool paramsInUse(const Dataset &qsil, const QVariantMap &params, PgConnection &c);
// Property that carries a number on a widget or action: the search kind on Alan, the on/off state
// on debug1.
const char *const kTag = "tag";

QString textOf(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}
}   // namespace

// The list's model: an in-grid edit puts the row into edit and leaves it there, so a row is
// posted as a whole (Save, moving to another row, the close question) and never cell by cell.
class ListeBrModel : public DatasetModel {
public:
    using DatasetModel::DatasetModel;
    // Errors of the dataset are shown here and answered with false, because an exception must not
    // travel through the Qt view that called.
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        if (!dataset() || !index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) return false;
        Dataset *ds = dataset();
        try {
            // The value is written to the dataset's current record, so the edited row has to
            // become the current one first.
            if (ds->recNo() != index.row()) ds->setRecNo(index.row());
            // An editor that closes on the value it showed changes nothing.
            const QVariant shown = ds->fieldAt(fieldIndexOfColumn(index.column())).value();
            // Null and the empty text count as equal, so leaving an empty cell does not turn a
            // null into an empty string or put the row into edit.
            const bool blank = (shown.isNull() || shown.toString().isEmpty())
                               && (value.isNull() || value.toString().isEmpty());
            if (blank || (!shown.isNull() && !value.isNull() && shown.toString() == value.toString())) return true;
            ds->edit();
            ds->fieldAt(fieldIndexOfColumn(index.column())).setValue(value);
            Q_EMIT dataChanged(index, index);
            return true;
        } catch (const DbError &e) {
            ShowError(e.message());
            return false;
        }
    }
};

// The repository decides first. A value list of the same name is looked at only when the
// repository has no such item, so an item of another kind answers false.
bool comboListKind(const QString &listName)
{
    if (const RepositoryItem *item = DM1().repositoryItem(listName))
        return item->kind == RepositoryKind::ImageCombo || item->kind == RepositoryKind::Lookup;
    return ValueLists::instance().find(listName) != nullptr;
}

// An entry shows the caption and carries the stored value as its data, which runSearch reads
// through currentData(). A name without a value list leaves the combo empty.
void fillComboFromList(QComboBox *combo, const QString &listName)
{
    combo->clear();
    if (const ValueList *l = ValueLists::instance().find(listName))
        for (const ValueListItem &it : l->items()) combo->addItem(it.caption, it.value);
}

TFormListeBr::TFormListeBr(QWidget *parent) : EditorDialog(parent)
{
    // FormClose answers false when the user cancels the question or when saving fails.
    setCloseRule([this] { return FormClose(); });
    setObjectName(QStringLiteral("FormListeBr"));
    setWindowTitle(QStringLiteral("Form Liste"));
    resize(900, 560);

    // Query, delete statement and usage count.
    TableBr = new Dataset(this);
    TableBr->setObjectName(QStringLiteral("TableBr"));
    // Stays read-only unless createform is called with tabledit and the right allows it.
    TableBr->setReadOnly(true);
    QSil = new Dataset(this);
    QSil->setObjectName(QStringLiteral("QSil"));
    QKontrol = new Dataset(this);
    QKontrol->setObjectName(QStringLiteral("QKontrol"));
    // The two post hooks work as a pair: the first remembers the key of the row, the second
    // reopens the list and finds the row by it.
    TableBr->beforePost = [this](Dataset &) { TableBrBeforePost(); };
    TableBr->afterPost = [this](Dataset &) { TableBrAfterPost(); };
    TableBr->onNewRecord = [this](Dataset &) { TableBrAfterInsert(); };
    DS_BR = new ListeBrModel(TableBr, this);
    DS_BR->setObjectName(QStringLiteral("DS_BR"));

    // Top panel: search box, searched field with the filter button, sorted field, Select.
    m_topPanel = new QWidget(this);
    m_topPanel->setObjectName(QStringLiteral("PanelTop"));
    auto *top = new QGridLayout(m_topPanel);
    top->setContentsMargins(6, 6, 6, 2);
    top->addWidget(new QLabel(QStringLiteral("Aranan Değer"), m_topPanel), 0, 0);
    top->addWidget(new QLabel(QStringLiteral("Aramak İstenilen "), m_topPanel), 0, 1);
    top->addWidget(new QLabel(QStringLiteral("Sıralanan Alan"), m_topPanel), 0, 2);
    // The slot keeps its cell in the layout while SetTanim exchanges the editor inside it.
    auto *slot = new QWidget(m_topPanel);
    m_editorSlot = new QHBoxLayout(slot);
    m_editorSlot->setContentsMargins(0, 0, 0, 0);
    slot->setMinimumWidth(220);
    top->addWidget(slot, 1, 0);
    Tanim = new QLineEdit(slot);
    Tanim->setObjectName(QStringLiteral("Tanim"));
    m_editorSlot->addWidget(Tanim);
    auto *alanBox = new QHBoxLayout;
    Alan = new QLineEdit(m_topPanel);
    Alan->setObjectName(QStringLiteral("Alan"));
    Alan->setReadOnly(true);
    // Text is the kind in force until a field is picked by a click or by setkeyfield.
    Alan->setProperty(kTag, int(ListSearch::Text));
    Filtre = new QToolButton(m_topPanel);
    Filtre->setObjectName(QStringLiteral("Filtre"));
    Filtre->setText(QStringLiteral("..."));
    alanBox->addWidget(Alan);
    alanBox->addWidget(Filtre);
    top->addLayout(alanBox, 1, 1);
    SortField = new QLabel(m_topPanel);
    SortField->setObjectName(QStringLiteral("SortField"));
    SortField->setMinimumWidth(160);
    top->addWidget(SortField, 1, 2);
    top->setColumnStretch(3, 1);
    btnSelect = new QPushButton(QStringLiteral("&Seç"), m_topPanel);
    btnSelect->setObjectName(QStringLiteral("btnSelect"));
    // createform shows it when the caller wants a choice; while it is hidden, btnSelectClick does
    // nothing.
    btnSelect->setHidden(true);
    top->addWidget(btnSelect, 1, 4);

    // The grid: row count in the footer, filter box on top, column chooser; no editing.
    dbgridbr = new GridView(this, QStringLiteral("dbgridbr"));
    dbgridbr->setModel(DS_BR);
    dbgridbr->setEditable(false);
    dbgridbr->setFilterBoxVisible(true);
    dbgridbr->setFooterVisible(true);
    dbgridbr->setContextMenuPolicy(Qt::DefaultContextMenu);
    // Grid and dataset set each other's current row. Both sides compare before they set, which
    // keeps the two signals from calling each other without end.
    connect(dbgridbr, &GridView::currentRowChanged, this, [this](int row) {
        RunGuarded([this, row] {
            if (row >= 0 && TableBr->isActive() && TableBr->recNo() != row) TableBr->setRecNo(row);
        });
    });
    connect(TableBr, &Dataset::currentRowChanged, this, [this](int row) {
        if (row >= 0 && dbgridbr->currentSourceRow() != row) dbgridbr->setCurrentSourceRow(row);
    });
    connect(TableBr, &Dataset::resetDone, this, [this] {
        if (TableBr->recNo() >= 0) dbgridbr->setCurrentSourceRow(TableBr->recNo());
    });
    // A click on a cell or a header also picks the field of the next search and exchanges the
    // search editor to suit its type.
    connect(dbgridbr, &GridView::cellClicked, this, [this](int, const QString &field) { SetTanimForField(field); });
    connect(dbgridbr, &GridView::headerClicked, this, [this](const QString &field) { SetTanimForField(field); });
    connect(dbgridbr, &GridView::rowDoubleClicked, this, [this](int) { RunGuarded([this] { gridDoubleClicked(); }); });
    connect(dbgridbr, &GridView::enterPressed, this, [this] { RunGuarded([this] { btnSelectClick(); }); });
    connect(dbgridbr, &GridView::sortingChanged, this, [this] { sortingChanged(); });

    // Bottom row.
    m_bottom = new QHBoxLayout;
    auto mk = [this](const char *name, const QString &caption, void (TFormListeBr::*click)()) {
        return AddFormButton(this, m_bottom, name, caption, [this, click] { (this->*click)(); });
    };
    btnNew = mk("btnNew", QStringLiteral("Yeni"), &TFormListeBr::btnNewClick);
    btnEdit = mk("btnEdit", QStringLiteral("&Değiştir"), &TFormListeBr::btnEditClick);
    btnSave = mk("btnSave", QStringLiteral("&Kaydet"), &TFormListeBr::btnSaveClick);
    btnDelete = mk("btnDelete", QStringLiteral("Kayıt Sil"), &TFormListeBr::btnDeleteClick);
    btnPrint = mk("btnPrint", QStringLiteral("Yazdır"), &TFormListeBr::btnPrintClick);
    btnExport = mk("btnExport", QStringLiteral("Excele Aktar"), &TFormListeBr::btnExportClick);
    m_bottom->addStretch(1);
    btnClose = mk("btnClose", QStringLiteral("Kapat"), &TFormListeBr::btnCloseClick);
    // A QDialog gives Enter to an auto-default button, so without this Enter in the search box
    // could choose a row instead of searching.
    btnSelect->setAutoDefault(false);

    auto *lay = new QVBoxLayout(this);
    lay->addWidget(m_topPanel);
    lay->addWidget(dbgridbr, 1);
    lay->addLayout(m_bottom);

    // Context menu with the hidden debug switch; its shortcut works everywhere in the form.
    PopupMenuListeBr = new QMenu(this);
    PopupMenuListeBr->setObjectName(QStringLiteral("PopupMenuListeBr"));
    debug1 = PopupMenuListeBr->addAction(QStringLiteral("debug"));
    debug1->setObjectName(QStringLiteral("debug1"));
    debug1->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_D));
    debug1->setProperty(kTag, 0);
    debug1->setVisible(false);
    // The menu action is hidden, so a shortcut owned by the form takes the key; both lead to
    // debug1Click.
    auto *debugKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_D), this);
    debugKey->setContext(Qt::WindowShortcut);
    connect(debugKey, &QShortcut::activated, this, &TFormListeBr::debug1Click);
    connect(debug1, &QAction::triggered, this, &TFormListeBr::debug1Click);

    connect(btnSelect, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnSelectClick(); }); });
    connect(Filtre, &QToolButton::clicked, this, [this] { RunGuarded([this] { FiltreClick(); }); });

    // Lets eventFilter see Insert and Delete before the tree view handles them.
    dbgridbr->treeView()->installEventFilter(this);

    // FormCreate: the design-time box is the search editor.
    cxTanim = Tanim;
    installSearchEditor(Tanim);
}

TFormListeBr::~TFormListeBr() = default;

PgConnection *TFormListeBr::listConnection() const
{
    return TableBr->connection();
}

// Asks whether the widget would be visible once the form is, so the answer is already right before
// the form is shown, when isVisible() would still be false.
bool TFormListeBr::isShown(const QWidget *w) const
{
    return w && !w->isHidden() && w->isVisibleTo(const_cast<TFormListeBr *>(this));
}

// --- protocol ---

void TFormListeBr::setrights(int xhak_id, const QString &right)
{
    // Only the first letter counts, in upper case. H makes createform refuse the form, O makes
    // applyRight turn editing off, and any other text, the empty one included, restricts nothing.
    hak_id = xhak_id;
    m_right = right.trimmed().left(1).toUpper();
}

void TFormListeBr::setsomethings() {}

void TFormListeBr::showKeyField(const QString &xkf)
{
    key_field = xkf;
    const Field *f = TableBr->findField(xkf);
    // The tool tip is more than a hint, as searchField() reads it back as the expression to
    // search. It holds the origin when there is one, such as T.AD, then the field name, and the
    // given name when the query knows no such field.
    Alan->setToolTip(f && !f->origin().isEmpty() ? f->origin() : (f ? f->name() : xkf));
    const QString label = f ? f->displayLabel() : xkf;
    Alan->setText(label);
    SortField->setText(label);
}

void TFormListeBr::setkeyfield(const QString &xkf)
{
    // The labels change in any case. The search editor and the search kind follow only when the
    // key is a column of the grid.
    showKeyField(xkf);
    if (dbgridbr->columnIndex(xkf) >= 0) SetTanimForField(xkf);
}

// An empty argument means the key of the current row; without a current row or such a field the
// remembered value is cleared. TableBrBeforePost relies on this.
void TFormListeBr::setkeyvalue(const QVariant &xval)
{
    if (!textOf(xval).isEmpty()) {
        key_value = xval;
        return;
    }
    const Field *f = TableBr->findField(key_field);
    key_value = f && TableBr->hasCurrentRow() ? f->value() : QVariant();
}

// Reopens the list and chooses the row by preference: the given value, else the remembered key
// value, else the last row. The result of locate is not looked at.
void TFormListeBr::locatekeyvalue(const QVariant &xval)
{
    TableBr->close();
    TableBr->open();
    if (!textOf(xval).isEmpty()) {
        TableBr->locate(key_field, xval);
    } else if (!key_value.isNull() && key_value.isValid()) {
        TableBr->locate(key_field, key_value);
    } else {
        TableBr->last();
    }
}

// Reopens without looking for the former row; locatekeyvalue is the call that keeps the place.
void TFormListeBr::tablerefresh()
{
    TableBr->close();
    TableBr->open();
}

// Close and Select stay as they are. A hidden button also makes newok, editok and deleteok answer
// false, since they test that their button is shown.
void TFormListeBr::disablebuttons()
{
    for (QPushButton *b : {btnNew, btnEdit, btnDelete, btnExport, btnPrint, btnSave})
        if (b) b->setHidden(true);
}

ListSearch::Editor TFormListeBr::editorKindFor(int col) const
{
    const Field &f = TableBr->fieldAt(col);
    // The type goes before the value list, so a date field gets a date box even when it has a
    // list.
    if (ListSearch::kindOfType(f.type()) == ListSearch::Date) return ListSearch::Editor::DateEdit;
    const QString list = f.valueList();
    if (list.isEmpty()) return ListSearch::Editor::TextBox;
    // Image combos and lookups search by the item's value; check combos and check boxes
    // keep the text box.
    return comboListKind(list) ? ListSearch::Editor::Combo : ListSearch::Editor::TextBox;
}

void TFormListeBr::SetTanimForField(const QString &field)
{
    if (const Field *f = TableBr->findField(field)) SetTanim(f->index());
}

void TFormListeBr::SetTanim(int col)
{
    // Another click on the same column keeps the editor and what was typed into it.
    if (col == last_col) return;
    if (col < 0 || col >= TableBr->fieldCount()) return;
    const Field &f = TableBr->fieldAt(col);
    Alan->setToolTip(f.origin().isEmpty() ? f.name() : f.origin());
    Alan->setText(f.displayLabel());
    // searchKind() reads this back, for the condition in runSearch and for the filter in
    // FiltreClick.
    Alan->setProperty(kTag, int(ListSearch::kindOfType(f.type())));

    // The old editor lives on until the event loop deletes it. Until then it is hidden, no longer
    // filtered and without its object name, so that a lookup of Tanim finds the new editor.
    if (cxTanim) {
        cxTanim->removeEventFilter(this);
            cxTanim->hide();
        cxTanim->deleteLater();
        // Tanim points to the line edit made in the constructor and would otherwise outlive it;
        // cxTanim is the pointer to the editor in use.
        if (cxTanim == Tanim) Tanim = nullptr;
        cxTanim->setObjectName(QString());
    }
    QWidget *editor = nullptr;
    switch (editorKindFor(col)) {
    case ListSearch::Editor::DateEdit: {
        editor = OptionalDateBox(nullptr, "");
        break;
    }
    case ListSearch::Editor::Combo: {
        auto *c = new QComboBox;
        fillComboFromList(c, f.valueList());
        // Filling an empty combo selects its first entry. Without this line a search would use a
        // value that the user did not choose.
        c->setCurrentIndex(-1);
        editor = c;
        break;
    }
    case ListSearch::Editor::TextBox:
        editor = new QLineEdit;
        break;
    }
    editor->setObjectName(QStringLiteral("Tanim"));
    editor->setProperty("searchEditor", int(editorKindFor(col)));
    last_col = col;
    m_editorSlot->addWidget(editor);
    editor->show();
    cxTanim = editor;
    installSearchEditor(editor);
}

bool TFormListeBr::newok()
{
    return btnNew && btnNew->isEnabled() && isShown(btnNew);
}

// Besides a usable button this needs a current row whose key is not null.
bool TFormListeBr::editok()
{
    if (!btnEdit || !btnEdit->isEnabled() || !isShown(btnEdit)) return false;
    const Field *f = TableBr->findField(key_field);
    return f && TableBr->hasCurrentRow() && !f->isNull();
}

// Asks the question itself. With xdel the rows are removed through deleteselected; without it the
// caller deletes after a true answer, as btnDeleteClick does. True means that the user agreed:
// deleteselected may still stop at a record in use.
bool TFormListeBr::deleteok(bool xdel)
{
    if (!btnDelete || !btnDelete->isEnabled() || !isShown(btnDelete)) return false;
    const Field *f = TableBr->findField(key_field);
    if (!f || !TableBr->hasCurrentRow() || f->isNull()) return false;
    if (Ui().ask(MsgKind::Confirmation, QStringLiteral("Kayıt Silinsin mi?"), BtnYesNoCancel) != Answer::Yes)
        return false;
    if (xdel) deleteselected();
    return true;
}

void TFormListeBr::deleteselected()
{
    if (dbgridbr->isMultiSelect()) {
        if (QSil->sql().trimmed().isEmpty()) return;
        // Each delete is bound from the selected row itself (its own key values), taken before
        // anything runs: a row is never found again by the key field, which need not be unique.
        QList<QPair<QVariant, QVariantMap>> rows;
        const int keyIndex = TableBr->field(key_field).index();
        for (int row : dbgridbr->selectedSourceRows()) {
            QVariantMap params;
            for (const QString &name : QSil->paramNames()) {
                // The same rule as in rowParams, but read from the selected row instead of the
                // current one.
                const Field *f = TableBr->findField(name);
                params.insert(name, f ? TableBr->rowValue(row, f->index()) : QSil->param(name));
            }
            rows.append({TableBr->rowValue(row, keyIndex), params});
        }
        // All rows or none: one transaction, and each statement has to remove exactly its row.
        PgConnection *c = QSil->connection() ? QSil->connection() : listConnection();
        // A used record among them: none is deleted.
        for (const auto &r : rows) {
            if (paramsInUse(*QSil, r.second, *c)) {
                ShowWarning(RecordInUseText());
                return;
            }
        }
        // Joins a transaction that is already running and leaves its commit to whoever began it.
        // Otherwise it opens one of its own, committed only after every row has been removed.
        std::optional<Transaction> tx;
        if (!c->inTransaction()) tx.emplace(*c);
        for (const auto &r : rows) {
            const int n = c->exec(QSil->sql(), r.second).affectedRows();
            // 0 means that the row was already gone, 2 or more that the statement matches more
            // than the selected row. Either one ends the whole deletion with an error.
            if (n != 1)
                throw DbError(QStringLiteral("Kayıt silinemedi (%1 satır etkilendi): %2; hiçbir kayıt silinmedi.")
                                  .arg(n)
                                  .arg(r.first.toString()));
        }
        if (tx) tx->commit();
    } else {
        runQSil();
    }
    // The delete ran beside the dataset, which would go on showing the removed rows until it is
    // read again.
    TableBr->close();
    TableBr->open();
}

// Sets the model once more, as the query had no fields when the constructor did so. The row count
// goes under m_countField, or under the key field when none was set, and is left out when the grid
// has no such column.
void TFormListeBr::takeFieldColumns()
{
    dbgridbr->setModel(DS_BR);
    const QString counted = m_countField.isEmpty() ? key_field : m_countField;
    if (!counted.isEmpty() && dbgridbr->columnIndex(counted) >= 0)
        dbgridbr->setFooterSummary(counted, SummaryKind::Count);
    // Setting a model on a Qt view clears its current row, so the dataset's row is put back.
    if (TableBr->recNo() >= 0) dbgridbr->setCurrentSourceRow(TableBr->recNo());
}

void TFormListeBr::setCountField(const QString &field)
{
    m_countField = field;
}

// A modeless call returns at once with an untouched result, and done() deletes the form later. A
// modal call waits, collects the result, closes the query and then schedules the deletion, so the
// caller must not keep the form.
TypeModal TFormListeBr::showandfree(bool modal)
{
    TypeModal r;
    m_modal = modal;
    // Only the first showing builds the columns; a later one keeps the grid as it is.
    if (!m_columnsTaken) {
        m_columnsTaken = true;
        takeFieldColumns();
    }
    if (!modal) {
        show();
        raise();
        activateWindow();
        return r;
    }
    r.modalresult = Ui().execDialog(this);
    r.secimresult = secim;
    if (TableBr->isActive()) TableBr->close();
    deleteLater();
    return r;
}

// Call setrights first, because the right is read here. The result is the chosen key value of an
// accepted modal dialog. A refused, cancelled or modeless call gives an invalid QVariant, and so
// does an accepted one without a current row.
QVariant TFormListeBr::createform(bool modal, bool secaktif, bool tableopen, bool btnvisible, bool tabledit,
                                  bool multiselect)
{
    m_modal = modal;
    // The form is not shown at all and schedules its own deletion, so the caller must not use it
    // after this return.
    if (m_right == QLatin1String("H")) {
        m_refused = true;
        Ui().message(MsgKind::Warning, QStringLiteral("Yetkiniz yok!"));
        deleteLater();
        return {};
    }
    btnSelect->setHidden(!secaktif);
    if (!btnvisible) disablebuttons();
    // Editing is switched in the dataset, the model and the grid, and in the flag that the button
    // and key handlers test. applyRight takes back the same four.
    editable = tabledit;
    TableBr->setReadOnly(!tabledit);
    DS_BR->setEditable(tabledit);
    dbgridbr->setEditable(tabledit);
    dbgridbr->setMultiSelect(multiselect);
    // Has to follow the settings above: it only takes away, and run earlier it would be undone by
    // tabledit.
    applyRight();
    if (tableopen) {
        TableBr->open();
        TableBr->first();
    }
    const TypeModal r = showandfree(modal);
    if (!modal) return {};
    return r.modalresult == QDialog::Accepted ? r.secimresult : QVariant();
}

void TFormListeBr::applyRight()
{
    if (m_right != QLatin1String("O")) return;
    // Disabled rather than hidden: the buttons stay in view, yet newok, editok and deleteok answer
    // false.
    for (QPushButton *b : {btnNew, btnEdit, btnSave, btnDelete})
        if (b) b->setEnabled(false);
    editable = false;
    TableBr->setReadOnly(true);
    DS_BR->setEditable(false);
    dbgridbr->setEditable(false);
}

// --- statement lines ---

QStringList TFormListeBr::sqlLines() const
{
    return TableBr->sql().split(QLatin1Char('\n'));
}

void TFormListeBr::setSqlLines(const QStringList &lines)
{
    TableBr->setSql(lines.join(QLatin1Char('\n')));
}

// The index counts from zero. A statement that is too short is filled up with empty lines: index 3
// on a statement of two lines adds two, and the text goes into the fourth.
void TFormListeBr::setSqlLine(int index, const QString &text)
{
    QStringList lines = TableBr->sql().isEmpty() ? QStringList() : sqlLines();
    while (lines.size() <= index) lines << QString();
    lines[index] = text;
    setSqlLines(lines);
}

namespace {
QVariantMap rowParams(const Dataset &query, const Dataset &row)
{
    QVariantMap params;
    for (const QString &name : query.paramNames()) {
        const Field *f = row.findField(name);
        // A parameter without a field of its name keeps the value that was set on the query
        // itself.
        params.insert(name, f ? f->value() : query.param(name));
    }
    return params;
}

// True when the current row of the list is a master record that other rows use.
bool rowInUse(const Dataset &qsil, const Dataset &row, PgConnection &c)
{
    return paramsInUse(qsil, rowParams(qsil, row), c);
}

// Whether the record that the delete statement with these parameters removes is used.
bool paramsInUse(const Dataset &qsil, const QVariantMap &params, PgConnection &c)
{
    const DeleteTarget t = DeleteTargetOf(qsil.sql());
    // A delete statement from which no table, key column and parameter can be read counts as not
    // in use, and the delete goes on to the server.
    if (!t.isValid()) return false;
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        if (it.key().compare(t.parameter, Qt::CaseInsensitive) == 0) return IsRecordInUse(c, t.table, t.keyColumn, it.value());
    return false;
}
}   // namespace

// Works on the current row. Without a delete statement it does nothing, and a record in use ends
// it with a warning. Reopening the list is left to deleteselected.
void TFormListeBr::runQSil()
{
    if (QSil->sql().trimmed().isEmpty()) return;
    PgConnection *c = QSil->connection() ? QSil->connection() : listConnection();
    if (rowInUse(*QSil, *TableBr, *c)) {
        ShowWarning(RecordInUseText());
        return;
    }
    c->exec(QSil->sql(), rowParams(*QSil, *TableBr));
}

// Runs QKontrol with the values of the current row and returns its KAYIT_ADET. A result without
// rows or without that field counts as 0.
int TFormListeBr::kontrolCount()
{
    QKontrol->close();
    const QVariantMap params = rowParams(*QKontrol, *TableBr);
    for (auto it = params.cbegin(); it != params.cend(); ++it) QKontrol->setParam(it.key(), it.value());
    QKontrol->open();
    const Field *f = QKontrol->findField(QStringLiteral("KAYIT_ADET"));
    const int n = f && !QKontrol->isEmpty() ? f->asInteger() : 0;
    QKontrol->close();
    return n;
}

// Set the key field first, as it must be among the columns. For table T, key ID and columns ID and
// AD this gives INSERT INTO T (ID, AD) VALUES (:ID, :AD), UPDATE T SET ID = :ID, AD = :AD WHERE ID
// = :OLD_ID, and DELETE FROM T WHERE ID = :OLD_ID.
void TFormListeBr::setUpdateTable(const QString &table, const QStringList &allowedTables, const QStringList &columns)
{
    // Names cannot travel as bound parameters, so table, key and columns pass through
    // checkedIdentifier before they are written into the statements.
    const QString t = checkedIdentifier(table, allowedTables);
    QStringList cols;
    // Without a column list the query's own data fields serve, and their description is fetched
    // first when the query has none yet. Fields of other kinds are left out.
    if (columns.isEmpty()) {
        if (TableBr->fieldCount() == 0) TableBr->describeFields();
        for (int i = 0; i < TableBr->fieldCount(); ++i)
            if (TableBr->fieldAt(i).kind() == FieldKind::Data) cols << TableBr->fieldAt(i).name();
    } else {
        cols = columns;
    }
    const QString key = checkedIdentifier(key_field, cols);
    QStringList values, sets;
    for (const QString &c : cols) {
        checkedIdentifier(c, cols);
        values << QLatin1Char(':') + c;
        sets << c + QStringLiteral(" = :") + c;
    }
    TableBr->setInsertSql(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(t, cols.join(QStringLiteral(", ")), values.join(QStringLiteral(", "))));
    // The key is compared by its old value, because the same update may write a new one.
    QString where = QStringLiteral("%1 = :OLD_%1").arg(key);
    // With optimistic updates the other columns must still hold their old values too, so a row
    // that somebody else has changed matches nothing. IS NOT DISTINCT FROM treats two nulls as
    // equal, which = does not.
    if (optimisticUpdates())
        for (const QString &c : cols)
            if (c.compare(key, Qt::CaseInsensitive) != 0) where += QStringLiteral(" AND %1 IS NOT DISTINCT FROM :OLD_%1").arg(c);
    TableBr->setModifySql(QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(t, sets.join(QStringLiteral(", ")), where));
    TableBr->setDeleteSql(QStringLiteral("DELETE FROM %1 WHERE %2 = :OLD_%2").arg(t, key));
    takeColumnDefaults(t, cols);
}

void TFormListeBr::takeColumnDefaults(const QString &table, const QStringList &columns)
{
    // The insert names every column, so the table's own constant defaults (a flag's 0, a
    // status letter) are given to new rows here; a NULL would otherwise reach NOT NULL columns.
    PgConnection *c = listConnection();
    // Without a connection the new rows simply get no defaults; the statements above are already
    // set.
    if (!c) return;
    // Takes a number, bare or in brackets, with an optional cast: 0, (5) and 1.5::numeric match.
    static const QRegularExpression number(QStringLiteral("^\\(?(-?[0-9]+(?:\\.[0-9]+)?)\\)?(?:::[a-z ]+)?$"));
    // Takes a quoted constant with an optional cast, in which two quotes stand for one:
    // 'A'::bpchar gives A. Expressions such as now() or nextval(...) fit neither pattern and set
    // no default.
    static const QRegularExpression text(QStringLiteral("^'((?:[^']|'')*)'(?:::[a-z ]+)?$"));
    // The first entry of current_schemas(false) is the schema in which unqualified names are
    // created, so a table of the same name in another schema does not mix in.
    const PgResult r = c->exec(QStringLiteral("SELECT column_name, column_default FROM information_schema.columns "
                                              "WHERE table_schema = (current_schemas(false))[1] AND table_name = :T "
                                              "AND column_default IS NOT NULL"),
                               {{QStringLiteral("T"), table.toLower()}});   // folded as the server folds, not by Turkish rules
    for (int i = 0; i < r.rowCount(); ++i) {
        const QString col = r.value(i, 0).toString();
        if (!columns.contains(col, Qt::CaseInsensitive)) continue;
        Field *f = TableBr->findField(col);
        // A default that the field already has wins over the one of the table.
        if (!f || f->defaultValue().isValid()) continue;
        const QString def = r.value(i, 1).toString().trimmed();
        if (const auto m = number.match(def); m.hasMatch())
            f->setDefaultValue(m.captured(1).toDouble());
        else if (const auto m2 = text.match(def); m2.hasMatch())
            f->setDefaultValue(m2.captured(1).replace(QStringLiteral("''"), QStringLiteral("'")));
    }
}

bool TFormListeBr::debugOn() const
{
    return debug1->property(kTag).toInt() == 1;
}

int TFormListeBr::searchKind() const
{
    return Alan->property(kTag).toInt();
}

// What showKeyField or SetTanim left in the tool tip; a different tool tip would change what is
// searched.
QString TFormListeBr::searchField() const
{
    return Alan->toolTip();
}

// --- handlers ---

void TFormListeBr::FormShow()
{
    // The form opens with the search box ready, so the user can type and press Enter at once.
    if (cxTanim) cxTanim->setFocus();
}

void TFormListeBr::showEvent(QShowEvent *e)
{
    EditorDialog::showEvent(e);
    FormShow();
}

bool TFormListeBr::FormClose()
{
    // Brings the text of a cell editor that is still open into the row; the tests below would miss
    // it otherwise.
    dbgridbr->commitEdits();
    // A row put into edit (or a new row) that nothing was typed into has nothing to save.
    if (TableBr->isEditing() && !TableBr->isModified()) TableBr->cancel();
    if (TableBr->isEditing()) {
        const Answer a = Ui().ask(MsgKind::Warning, SaveChangesQuestion(), BtnYesNoCancel);
        if (a == Answer::Yes) {
            try {
                TableBr->post();
            } catch (const DbError &e) {
                // A failed save keeps the form open, so the user can correct the row or close
                // again and answer No.
                ShowError(e.message());
                return false;
            }
        } else if (a == Answer::No) {
            TableBr->cancel();
        } else {
            return false;
        }
    }
    TableBr->close();
    return true;
}

// The form can still be visible here when the close rule refused, and must then live on. A
// modeless form deletes itself; a modal one is left to showandfree, which reads the result first.
void TFormListeBr::done(int r)
{
    EditorDialog::done(r);
    if (!m_modal && !isVisible()) deleteLater();
}

void TFormListeBr::btnSelectClick()
{
    // Enter in the grid comes here as well, also in lists opened without a choice, where it must
    // not close the form.
    if (!isShown(btnSelect)) return;
    const Field *f = TableBr->findField(key_field);
    // Taken before done(), as the close rule closes the query and the current row goes with it.
    secim = f && TableBr->hasCurrentRow() ? f->value() : QVariant();
    done(QDialog::Accepted);
}

void TFormListeBr::btnNewClick()
{
    if (!editable) return;
    TableBr->append();
    // The new row's first cell takes what the user types next.
    if (!dbgridbr->editCell(TableBr->recNo())) dbgridbr->setFocus();
}

void TFormListeBr::btnEditClick()
{
    if (!editable) return;
    // Comes before the cell editor, so the row is in edit even when no cell can open one; the grid
    // then takes the focus.
    TableBr->edit();
    if (!dbgridbr->editCell(TableBr->recNo())) dbgridbr->setFocus();
}

void TFormListeBr::btnSaveClick()
{
    // Has to come before the test for editing: the commit may be what puts the row into edit,
    // through setData of the model.
    dbgridbr->commitEdits();
    if (!editable || !TableBr->isEditing()) return;
    TableBr->post();
}

void TFormListeBr::btnDeleteClick()
{
    // An editable list deletes its current row after the question; the others leave Delete
    // to their own handler.
    if (!editable || TableBr->deleteSql().trimmed().isEmpty()) return;
    dbgridbr->commitEdits();
    // With false only the question is asked; the row is then removed by the dataset's own delete
    // statement, not by QSil.
    if (!deleteok(false)) return;
    TableBr->deleteRecord();
}

void TFormListeBr::btnPrintClick()
{
    // Letter paper, landscape, columns fitted to the page width.
    GridPrintOptions o;
    o.title = windowTitle();
    o.page = listPageSetup();
    PreviewGrid(dbgridbr, o);
}

void TFormListeBr::btnExportClick()
{
    ExportGrid(QStringLiteral("E"), dbgridbr, true);
}

QPushButton *TFormListeBr::addListButton(const char *name, const QString &caption, std::function<void()> action, QWidget *after)
{
    QPushButton *b = ActionButton(this, name, caption, std::move(action));
    insertListButton(b, after);
    return b;
}

void TFormListeBr::insertListButton(QWidget *button, QWidget *after)
{
    // Goes to the right of the given widget, or to the far left when none is given. A widget that
    // is not in the row has index -1, which also leads to place 0.
    m_bottom->insertWidget(after ? m_bottom->indexOf(after) + 1 : 0, button);
}

void TFormListeBr::btnCloseClick()
{
    // Rejected makes createform return an invalid value.
    done(QDialog::Rejected);
}

void TFormListeBr::debug1Click()
{
    // While this is on, runSearch shows the statement of each search before it runs.
    debug1->setProperty(kTag, debugOn() ? 0 : 1);
}

void TFormListeBr::FiltreClick()
{
    const int kind = searchKind();
    if (kind == ListSearch::None) return;
    const GridColumn *gc = dbgridbr->column(searchField());
    if (!gc) return;   // the searched expression is no column of the grid
    FilterCondition c;
    c.field = gc->fieldName;
    // Only a line edit supplies text. With a combo the text stays empty, so the filter starts from
    // 0 for a number or from a bare % for text.
    const QString text = qobject_cast<QLineEdit *>(cxTanim.data()) ? qobject_cast<QLineEdit *>(cxTanim.data())->text()
                                                                   : QString();
    if (kind == ListSearch::Numeric) {
        c.op = FilterOp::Equal;
        const QVariant n = ListSearch::parseNumber(text);
        c.value = n.isValid() ? n : QVariant(0);
    } else if (kind == ListSearch::Date) {
        c.op = FilterOp::Between;
        // The date in the search box is not used; the dialog starts with the last 30 days up to
        // now, for the user to change.
        const QDateTime now = AppClock().now();
        c.value = now.addDays(-30);
        c.value2 = now;
    } else {
        c.op = FilterOp::Like;
        // Matches the beginning of the field: ALI becomes ALI%. The search box, by contrast, finds
        // the text anywhere.
        c.value = QString(text + QLatin1Char('%'));
    }
    GridFilter filter;
    filter.conditions << c;
    // The former filter goes first, so that the dialog starts with this one condition.
    dbgridbr->clearFilter();
    dbgridbr->showFilterDialog(&filter);
}

void TFormListeBr::TableBrBeforePost()
{
    // Remembers the key while the row is still current, because the reopening after the post loses
    // the position.
    setkeyvalue(QVariant());
}

void TFormListeBr::TableBrAfterPost()
{
    // The invalid value makes locatekeyvalue fall back on the key that TableBrBeforePost
    // remembered.
    locatekeyvalue(QVariant());
}

void TFormListeBr::TableBrAfterInsert() {}

// --- search ---

void TFormListeBr::installSearchEditor(QWidget *editor)
{
    // On the editor only: a key that an inner line edit leaves unhandled reaches the editor
    // as the same event, so each key is seen once.
    editor->installEventFilter(this);
}

void TFormListeBr::TanimEnter()
{
    // Coming back to the editor starts over: the next Enter searches.
    doubleenter = false;
}

// The first Enter searches, and a second one directly after it moves the focus into the grid. Any
// other key in between arms the search again, so a changed text is searched and not skipped.
void TFormListeBr::edMADKeyUp(int key)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter) {
        doubleenter = false;
        return;
    }
    if (doubleenter) {
        dbgridbr->setFocus();
        return;
    }
    doubleenter = true;
    runSearch();
}

void TFormListeBr::runSearch()
{
    QWidget *ed = cxTanim;
    if (!ed) return;
    ListSearch::Editor kind = ListSearch::Editor::TextBox;
    QVariant value;
    QString shown;
    if (auto *d = qobject_cast<QDateEdit *>(ed)) {
        kind = ListSearch::Editor::DateEdit;
        // kNoDate is the blank state of the date box. It goes on as an invalid date, which
        // isEmptyValue and build both read as no date.
        value = d->date() == kNoDate ? QVariant(QDate()) : QVariant(d->date());
        shown = d->date() == kNoDate ? QString() : d->text();
    } else if (auto *c = qobject_cast<QComboBox *>(ed)) {
        kind = ListSearch::Editor::Combo;
        // Without a chosen entry the shown text stands in for the value.
        value = c->currentIndex() >= 0 ? c->currentData() : QVariant(c->currentText());
        shown = c->currentText();
    } else if (auto *l = qobject_cast<QLineEdit *>(ed)) {
        value = l->text();
        shown = l->text();
    }
    // An empty value could bring in a very long list, so the user is asked first; any answer but
    // Yes leaves the list as it is.
    if (ListSearch::isEmptyValue(kind, value, shown)
        && Ui().ask(MsgKind::Confirmation, QStringLiteral("Tüm kayıtları görmek istiyor musunuz?"), BtnYesNoCancel)
               != Answer::Yes)
        return;

    // The searched expression must be one of the list's own fields or their origins.
    QStringList allowed;
    for (int i = 0; i < TableBr->fieldCount(); ++i) {
        const Field &f = TableBr->fieldAt(i);
        // A field of another kind is no column of the query that the server could compare.
        if (f.kind() != FieldKind::Data) continue;
        allowed << f.name();
        if (!f.origin().isEmpty()) allowed << f.origin();
    }
    if (!key_field.isEmpty()) allowed << key_field;
    // Built before the query is closed: when the field is refused with an exception, the list
    // stays open with its rows.
    const ListSearch::Condition cond =
        ListSearch::build(kind, ListSearch::Kind(searchKind()), searchField(), value, shown, allowed);
    TableBr->close();
    // Index 3 is the reserved fourth line. A new search overwrites the condition of the one
    // before, and an empty date clears the line.
    setSqlLine(3, cond.line);
    for (auto it = cond.params.cbegin(); it != cond.params.cend(); ++it) TableBr->setParam(it.key(), it.value());
    // Shown before the query opens, so the statement can be read even when the server rejects it.
    if (debugOn()) {
        m_lastSearchStatement = TableBr->sql();
        ShowMessageBoard(m_lastSearchStatement);
    }
    TableBr->open();
}

bool TFormListeBr::eventFilter(QObject *watched, QEvent *event)
{
    QWidget *ed = cxTanim;
    if (ed && watched == ed) {
        if (event->type() == QEvent::FocusIn) {
            TanimEnter();
        } else if (event->type() == QEvent::KeyRelease) {
            auto *k = static_cast<QKeyEvent *>(event);
            // Releases that come from holding a key down are passed over; a long press on Enter
            // would otherwise search and then jump straight into the grid.
            if (!k->isAutoRepeat()) {
                const int key = k->key();
                // Guarded, because a search can throw and an exception must not leave a Qt event
                // handler.
                RunGuarded([this, key] { edMADKeyUp(key); });
                return true;
            }
        }
    }
    // In-grid inserting and deleting while the list is editable.
    if (watched == dbgridbr->treeView() && event->type() == QEvent::KeyPress && editable) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Insert && k->modifiers() == Qt::NoModifier) {
            RunGuarded([this] { TableBr->append(); });
            return true;
        }
        if (k->key() == Qt::Key_Delete && (k->modifiers() == Qt::NoModifier || k->modifiers() == Qt::ControlModifier)) {
            // Asks by itself instead of through deleteok, which demands a shown and enabled
            // button; here an editable list and a current row are enough.
            RunGuarded([this] {
                if (!TableBr->hasCurrentRow()) return;
                if (Ui().ask(MsgKind::Confirmation, QStringLiteral("Kayıt Silinsin mi?"), BtnYesNoCancel) == Answer::Yes)
                    TableBr->deleteRecord();
            });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFormListeBr::contextMenuEvent(QContextMenuEvent *e)
{
    PopupMenuListeBr->popup(e->globalPos());
}

// In a list that is not edited in the grid, a double click chooses the row when Select is shown
// and presses Edit otherwise. click() does nothing on a disabled button, so a form opened with
// right O does not start an edit this way.
void TFormListeBr::gridDoubleClicked()
{
    // In a list edited in the grid a double click edits: the grid opens the cell's editor
    // itself, and a cell without one puts the row into edit.
    if (editable && dbgridbr->isEditable()) {
        btnEditClick();
        return;
    }
    if (isShown(btnSelect))
        btnSelect->click();
    else
        btnEdit->click();
}

void TFormListeBr::sortingChanged()
{
    // Without a sorted column the lookup gives null and the label is cleared.
    const GridColumn *c = dbgridbr->column(dbgridbr->firstSortedField());
    SortField->setText(c ? c->caption : QString());
}
