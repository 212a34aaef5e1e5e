/*
 * Sets two sessions against one row: a form has a record open, a second connection changes another
 * column of it, and the form's own save is then pressed and judged. SweepSecondUser drives the
 * round, with placeOf choosing where to type, changeBeside making the outside change, typeInto and
 * pressSave acting as the user, and storedBeside reading what the server holds afterwards. Both
 * sessions address the row by the WHERE clause of the dataset's UPDATE, so its parameters are
 * taken before anything is typed. The outside change is written back before the second round,
 * which saves with nothing changed meanwhile. Results leave as faults in the report and as a log
 * line.
 */
#include "tests/support/sweep_second_user.h"

#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/db/row_guard.h"
#include "core/forms/editor_form.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_view.h"
#include "core/ui/data_editors.h"
#include "core/ui/ui_service.h"
#include "tests/support/form_sweep.h"
#include "tests/support/robot.h"
#include "tests/support/scripted_ui.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>
#include <QTreeView>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Looked for as a case-sensitive substring, both in the report's saved text and in the messages
// shown after a press, so the words around it do not matter.
const QString kChangedWords = u"başka bir kullanıcı tarafından değiştirildi"_s;

// The second user's own session: the program's connection settings, another connection.
PgConnection &secondSession()
{
    // Kept between forms, because opening a connection for each would be slow; the test below
    // replaces it when it no longer fits.
    static std::unique_ptr<PgConnection> c;
    const ConnectionSettings s = MainConnection().settings();
    // Table names without a schema resolve through the search path, so a session left on another
    // path could read and write a different table of the same name.
    if (!c || !c->isOpen() || c->settings().searchPath != s.searchPath || c->settings().user != s.user) {
        c = std::make_unique<PgConnection>();
        c->open(s);
    }
    return *c;
}

// Turkish case rules matter here: "kayıt" equals "KAYIT" and "istanbul" equals "İSTANBUL", but not
// "ISTANBUL". Ignoring case lets an editor that upper-cases its input still count as holding what
// was typed.
bool sameText(const QString &a, const QString &b)
{
    static const QLocale tr(QLocale::Turkish, QLocale::Turkey);
    return tr.toUpper(a.trimmed()) == tr.toUpper(b.trimmed());
}

// A null equals only another null, never an empty text. If either side is a double the two are
// compared as numbers within 1e-6, so 5.0 and 5.0000001 are the same; the rest is compared as
// text, whatever the types.
bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull()) return a.isNull() == b.isNull();
    if (a.typeId() == QMetaType::Double || b.typeId() == QMetaType::Double) return qAbs(a.toDouble() - b.toDouble()) < 1e-6;
    return sameText(a.toString(), b.toString());
}

QString show(const QVariant &v) { return v.isNull() ? u"(boş)"_s : v.toString().trimmed(); }

// Null when the program runs with another kind of Ui; saidCount then gives 0 and saidSince an
// empty list, as if nothing had been said.
ScriptedUi *scripted() { return dynamic_cast<ScriptedUi *>(&Ui()); }
int saidCount() { return scripted() ? int(scripted()->messages.size()) : 0; }
// Takes an index that saidCount gave earlier, so messages from before the step under test are left
// out.
QStringList saidSince(int from)
{
    QStringList s;
    if (ScriptedUi *u = scripted())
        for (int i = from; i < u->messages.size(); ++i) s << u->messages[i].text;
    return s;
}

FieldLink *textLinkOf(QWidget *w)
{
    // A masked edit is passed over: the mask decides which characters fit where, so free text
    // would not come out as typed.
    if (auto *e = qobject_cast<DBEdit *>(w)) return e->inputMask().isEmpty() ? &e->link() : nullptr;
    if (auto *m = qobject_cast<DBMemo *>(w)) return &m->link();
    return nullptr;
}

QString shownText(QWidget *w)
{
    if (auto *e = qobject_cast<QLineEdit *>(w)) return e->displayText();
    if (auto *p = qobject_cast<QPlainTextEdit *>(w)) return p->toPlainText();
    return {};
}

// A dataset need not be a child of the form, so those reached through text editors and grids are
// added, each once. DropUnsavedChanges gets the whole list.
QList<Dataset *> datasetsOf(QWidget *form)
{
    QList<Dataset *> all = form->findChildren<Dataset *>();
    for (QWidget *w : form->findChildren<QWidget *>())
        if (FieldLink *l = textLinkOf(w); l && l->dataset() && !all.contains(l->dataset())) all << l->dataset();
    for (GridView *g : form->findChildren<GridView *>())
        if (auto *m = qobject_cast<DatasetModel *>(g->sourceModel()); m && m->dataset() && !all.contains(m->dataset()))
            all << m->dataset();
    return all;
}

// Takes the first visible, enabled button that matches by object name, by caption or by tooltip.
// The mnemonic mark is removed first, so "&Sakla" matches "Sakla".
QAbstractButton *saveButton(QWidget *form)
{
    static const QStringList names{u"btnSakla"_s, u"btnKaydet"_s, u"BtnSakla"_s, u"btnSave"_s, u"BtnKaydet"_s, u"navPost"_s};
    for (QAbstractButton *b : form->findChildren<QAbstractButton *>()) {
        if (!b->isVisibleTo(form) || !b->isEnabled()) continue;
        QString caption = b->text();
        caption.remove(u'&');
        caption = caption.trimmed();
        if (names.contains(b->objectName()) || caption == u"Sakla"_s || caption == u"Kaydet"_s
            || (b->objectName().endsWith(u"Kaydet"_s) && b->toolTip() == u"Kaydet"_s))
            return b;
    }
    return nullptr;
}

// Compares against the names parseStatement finds in the modify statement, without telling the
// clauses apart; that is why placeOf also asks inWhere.
bool written(const Dataset *d, const QString &field)
{
    for (const QString &n : parseStatement(d->modifySql()).names)
        if (n.compare(field, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// Matches whole words only, and an underscore counts as part of a word: KOD is found in ":KOD" but
// not in "FIRMA_KOD".
bool inWhere(const WriteTarget &t, const QString &column)
{
    return QRegularExpression(u"\\b"_s + QRegularExpression::escape(column) + u"\\b"_s, QRegularExpression::CaseInsensitiveOption)
        .match(t.where)
        .hasMatch();
}

// A dataset whose current row was read from the server and is written back by an UPDATE.
bool writesItsRow(Dataset *d, WriteTarget *target)
{
    // The target is filled only when the answer is true; callers must not use it otherwise.
    if (!d || d->isReadOnly() || !d->hasCurrentRow() || d->state() == Dataset::Insert) return false;
    // The state test above covers a row still being entered; this one covers a row marked as
    // inserted whatever the state.
    if (d->rowStatus(d->recNo()) == Dataset::RowStatus::Inserted) return false;
    const WriteTarget t = WriteTargetOf(d->modifySql());
    // Without a WHERE clause the second session's own UPDATE would touch every row of the table.
    if (t.kind != WriteTarget::Update || t.where.isEmpty()) return false;
    *target = t;
    return true;
}

// Where the user types: an editor (or an editable grid's text cell) over a text field the
// form's UPDATE writes.
struct Place {
    // Either editor or grid is set, not both, and typeInto and shownAt branch on that. The
    // pointers are guarded because a save may destroy the form together with its widgets.
    QPointer<QWidget> editor;
    QPointer<GridView> grid;
    QPointer<Dataset> dataset;
    QString field;
    // Zero means that no limit is known, and textFor then cuts nothing.
    int maxLength = 0;
    WriteTarget target;
};

// Editors are tried before grids and the first fit wins. Without a fit the form is logged as not
// reached, which is no fault.
std::optional<Place> placeOf(QWidget *form)
{
    for (QWidget *w : form->findChildren<QWidget *>()) {
        FieldLink *l = textLinkOf(w);
        if (!l || !w->isVisibleTo(form) || !w->isEnabled() || !l->isWritable() || w->focusPolicy() == Qt::NoFocus) continue;
        if (auto *e = qobject_cast<QLineEdit *>(w); e && e->isReadOnly()) continue;
        if (auto *m = qobject_cast<QPlainTextEdit *>(w); m && m->isReadOnly()) continue;
        Field *f = l->field();
        WriteTarget t;
        if (!f || f->kind() != FieldKind::Data || f->type() != QMetaType::QString || f->isReadOnly()) continue;
        // A field of the WHERE clause is no use for typing: once saved, the row would no longer be
        // found under the parameters taken before.
        if (!writesItsRow(l->dataset(), &t) || !written(l->dataset(), f->name()) || inWhere(t, f->name())) continue;
        int max = f->maxLength();
        // 32767 is the default limit of a QLineEdit and so counts as none. Otherwise the smaller
        // limit holds: a field of 30 in an edit of 20 gives 20, and a field without a limit in
        // that edit also gives 20.
        if (auto *e = qobject_cast<QLineEdit *>(w); e && e->maxLength() > 0 && e->maxLength() < 32767)
            max = max > 0 ? qMin(max, e->maxLength()) : e->maxLength();
        return Place{w, nullptr, l->dataset(), f->name(), max, t};
    }
    for (GridView *g : form->findChildren<GridView *>()) {
        auto *m = qobject_cast<DatasetModel *>(g->sourceModel());
        Dataset *d = m ? m->dataset() : nullptr;
        WriteTarget t;
        if (!g->isVisibleTo(form) || !g->isEnabled() || !g->isEditable() || !writesItsRow(d, &t)) continue;
        // Only shown columns qualify, since typeInto has to click the cell.
        for (const QString &name : g->visibleFields()) {
            const GridColumn *c = g->column(name);
            Field *f = d->findField(name);
            // Columns with a value list are left out, because a free text need not be in the list.
            // The remaining conditions are those asked of an editor's field.
            if (!c || c->readOnly || !c->valueListName.isEmpty() || !f || f->isReadOnly() || f->kind() != FieldKind::Data
                || f->type() != QMetaType::QString || !written(d, name) || inWhere(t, name))
                continue;
            return Place{nullptr, g, d, f->name(), f->maxLength(), t};
        }
    }
    return std::nullopt;
}

// A text of the field's length that differs from `not1` and `not2`.
QString textFor(const QStringList &choices, int max, const QString &not1, const QString &not2 = {})
{
    // The cut comes before the comparison, as different choices can shrink to the same text. With
    // max 1 and "B" as the present value, "BAŞKA KULLANICI" becomes "B" and is refused, and "DİĞER
    // OTURUM" gives "D". Empty when every choice collides.
    for (const QString &c : choices) {
        const QString t = max > 0 ? c.left(max) : c;
        if (!sameText(t, not1) && !sameText(t, not2)) return t;
    }
    return {};
}

// True means that the keys were sent, not that the field took them; the caller compares the
// dataset's value to learn that.
bool typeInto(Robot &r, const Place &p, const QString &text)
{
    if (p.editor) {
        p.editor->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
        // Without the focus the keys would land in some other widget and change something the
        // check knows nothing of.
        if (!p.editor->hasFocus()) return false;
        // Selects the old text first so that typing replaces it instead of adding to it.
        r.selectAll();
        r.type(text);
        if (qobject_cast<QPlainTextEdit *>(p.editor.data())) {
            // A memo takes Tab as a character: the focus moves on as a click elsewhere does.
            QWidget *n = p.editor->nextInFocusChain();
            // The focus chain is a ring, so the walk stops when it is back at the editor; the
            // focus then stays where it is.
            while (n && n != p.editor && (!n->isVisible() || !n->isEnabled() || n->focusPolicy() == Qt::NoFocus))
                n = n->nextInFocusChain();
            if (n && n != p.editor) n->setFocus(Qt::TabFocusReason);
            QCoreApplication::processEvents();
        } else {
            r.tab();
        }
        return true;
    }
    if (!p.grid || !p.dataset) return false;
    // recNo counts rows of the dataset; indexOfSourceRow turns it into the place where the grid
    // shows that row, which sorting or grouping may have moved.
    const int row = p.dataset->recNo();
    const int col = p.grid->columnIndex(p.field);
    QTreeView *v = p.grid->treeView();
    const QModelIndex i = p.grid->gridModel()->indexOfSourceRow(row, col);
    if (col < 0 || !i.isValid()) return false;
    // Scrolled first, so that the centre of the cell's rectangle lies inside the viewport and the
    // click hits it.
    v->scrollTo(i);
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(i).center());
    QCoreApplication::processEvents();
    r.type(text);
    r.key(Qt::Key_Return);
    return true;
}

// An editor is read as it stands on screen, a grid cell at the row that is current at the time of
// the call. Empty when the widget or the row is gone.
QString shownAt(const Place &p)
{
    if (p.editor) return shownText(p.editor);
    if (p.grid && p.dataset && p.dataset->hasCurrentRow())
        return p.grid->gridModel()->data(p.grid->gridModel()->indexOfSourceRow(p.dataset->recNo(), p.grid->columnIndex(p.field)))
            .toString();
    return {};
}

// The row beside the form: its statement and parameters, read and written on the second session.
struct RowBeside {
    // These parts come from the dataset's UPDATE and are joined as they stand, while values travel
    // as named parameters.
    QString table, alias, from, where;
    QVariantMap params;
    QString scope() const
    {
        return table + (alias.isEmpty() ? QString() : u" "_s + alias);
    }
    PgResult read(PgConnection &c) const
    {
        // With table T, alias A and a further table B this reads "SELECT A.* FROM T A, B WHERE
        // ...", so only columns of the written table come back, even when the UPDATE joins others.
        return c.exec(u"SELECT "_s + (alias.isEmpty() ? table : alias) + u".* FROM "_s + scope()
                          + (from.isEmpty() ? QString() : u", "_s + from) + u" WHERE "_s + where,
                      params);
    }
    void write(PgConnection &c, const QString &column, const QVariant &value) const
    {
        // The new value is added to a copy under a name of its own, so params stays fit for the
        // next read and the value cannot displace a parameter of the WHERE clause.
        QVariantMap p = params;
        p.insert(u"SWEEP_SECOND_VALUE"_s, value);
        c.exec(u"UPDATE "_s + scope() + u" SET "_s + column + u" = :SWEEP_SECOND_VALUE"_s
                   + (from.isEmpty() ? QString() : u" FROM "_s + from) + u" WHERE "_s + where,
               p);
    }
};

// Another value for a column of the row, by its type; null when it has no kind the sweep writes.
QVariant otherValueFor(const ColumnInfo &col, const QVariant &now)
{
    // Switches on PostgreSQL's type numbers. Whole numbers and decimals go up by one and dates by
    // a day, so 7 becomes 8; a null gets a fixed start value.
    switch (col.typeOid) {
    case 1043: case 1042: case 25: {   // varchar, char, text
        // PostgreSQL gives the declared length plus 4 as the modifier: varchar(10) arrives as 14
        // and yields 10. Without a declared length 20 characters are used.
        const int max = col.typeModifier > 4 ? col.typeModifier - 4 : 20;
        return textFor({u"BAŞKA KULLANICI"_s, u"DİĞER OTURUM"_s, u"Q"_s, u"W"_s}, max, now.toString());
    }
    case 21: case 23: case 20: return QVariant(now.isNull() ? 1 : now.toLongLong() + 1);
    case 700: case 701: case 1700: return QVariant(now.isNull() ? 1.0 : now.toDouble() + 1);
    case 1082: return QVariant(now.isNull() ? QDate(2026, 6, 15) : now.toDate().addDays(1));
    case 1114: return QVariant(now.isNull() ? QDateTime(QDate(2026, 6, 15), QTime(10, 0)) : now.toDateTime().addDays(1));
    // An invalid value tells changeBeside to go on to the next column.
    default: return {};
    }
}

// The second user changes one column of the row that the form read (not the typed one, no key,
// no stamp): the first that takes a value of its kind. Empty when none does.
QString changeBeside(PgConnection &c, const RowBeside &row, const Dataset &d, const QString &typed, QVariant *was,
                     QVariant *now)
{
    const PgResult cur = row.read(c);
    // The check makes sense for exactly one row; with none or several it could not tell whose
    // value was changed.
    if (cur.rowCount() != 1) return {};
    Transaction tx(c);
    for (int k = 0; k < cur.columnCount(); ++k) {
        const ColumnInfo &col = cur.columns()[k];
        const QString name = col.name.toUpper();
        const Field *f = d.findField(name);
        // The typed column is left out so that the two sessions change different columns, which
        // shows whether the save notices a change it would not itself collide with. A column
        // without a data field in the dataset is one the form did not read.
        if (name == typed.toUpper() || IsServerStampColumn(name) || !f || f->kind() != FieldKind::Data) continue;
        // Changing a column of the WHERE clause would make the row unreachable for the form and
        // for the later put-back.
        if (QRegularExpression(u"\\b"_s + name + u"\\b"_s, QRegularExpression::CaseInsensitiveOption).match(row.where).hasMatch()) continue;
        const QVariant value = otherValueFor(col, cur.value(0, k));
        if (!value.isValid() || value.isNull()) continue;
        // After an error PostgreSQL refuses every further statement of the transaction until a
        // rollback. The savepoint confines a failed attempt to its column, so the next one can
        // still be tried.
        c.exec(u"SAVEPOINT sweep_second"_s);
        try {
            row.write(c, name, value);
            const PgResult after = row.read(c);
            // Read back because the server may accept the UPDATE and still keep the old value, for
            // example through a trigger. What it really stored goes into now, not what was sent.
            if (after.rowCount() == 1 && !sameValue(after.value(0, k), cur.value(0, k))) {
                *was = cur.value(0, k);
                *now = after.value(0, k);
                // Must be committed before the form saves: an open change would be invisible to
                // the form's session, and its row lock would make that save wait.
                tx.commit();
                return name;
            }
        } catch (const DbError &) {
        }
        // Reached after an error and also after a write that changed nothing, so no trace of the
        // attempt stays in the transaction.
        c.exec(u"ROLLBACK TO SAVEPOINT sweep_second"_s);
    }
    return {};
}

// When the row is not found exactly once the result is invalid, and sameValue treats that like a
// null.
QVariant storedBeside(PgConnection &c, const RowBeside &row, const QString &column)
{
    const PgResult r = row.read(c);
    return r.rowCount() == 1 ? r.value(0, column) : QVariant();
}

bool shownAsRowChanged(const QStringList &said)
{
    for (const QString &s : said)
        if (s.contains(kChangedWords) || s.contains(RowChangedText())) return true;
    return false;
}

void line(const SweepFormReport &rep, const QString &text)
{
    qInfo().noquote() << u"second user:"_s << (rep.form.isEmpty() ? rep.target : rep.form) << u"--"_s << text;
}

// The button is looked up anew at each press, as typing may have changed which one is enabled.
void pressSave(QWidget *form)
{
    if (QAbstractButton *b = saveButton(form)) QTest::mouseClick(b, Qt::LeftButton);
    QCoreApplication::processEvents();
}

} // namespace

// Leaves early with a "not reached" line when the form offers no way to run the check; that is not
// a fault. A form that is not visible gets no line.
void SweepSecondUser(QWidget *formWidget, Robot &r, SweepFormReport &rep)
{
    QPointer<QWidget> form = formWidget;
    if (!form || !form->isVisible()) return;
    // The sweep's own save ran with nothing changed meanwhile: a refusal there is a fault.
    if (rep.saved.contains(kChangedWords))
        rep.faults << SweepFault{rep.form, u"(second user)"_s, u"the save was refused though no one changed the row: "_s + rep.saved};
    if (!saveButton(form)) {
        line(rep, u"not reached: no save button"_s);
        return;
    }
    try {
        // Edits left from earlier would be saved together with the typed text and blur what the
        // save did.
        DropUnsavedChanges(datasetsOf(form));
        const std::optional<Place> place = placeOf(form);
        if (!place) {
            line(rep, u"not reached: no editor over a text field of a row the form writes back"_s);
            return;
        }
        Dataset *d = place->dataset;
        const WriteTarget &t = place->target;
        RowBeside row{t.table, t.alias, t.from, t.where, {}};
        // Taken while the dataset still holds the row as read, and covers the names used in both
        // the WHERE and the FROM part.
        row.params = d->rowParams(t.where + (t.from.isEmpty() ? QString() : u" "_s + t.from));
        PgConnection &c = secondSession();
        const QVariant typedBefore = storedBeside(c, row, place->field);
        QVariant was, other;
        const QString column = changeBeside(c, row, *d, place->field, &was, &other);
        if (column.isEmpty()) {
            line(rep, u"not reached: no column of %1 the second user could change"_s.arg(t.table));
            return;
        }
        const QString where = u"%1.%2 (typed into %3)"_s.arg(t.table, column, place->field);
        // The second user changed the row: the typed value must not go over it.
        const QString mine = textFor({u"İkinci Kayıt Ş"_s, u"Öbür Kayıt Ğ"_s, u"Z"_s, u"Y"_s}, place->maxLength,
                                     d->value(place->field).toString(), typedBefore.toString());
        // Counted before typing, because a field may already complain when the focus leaves it.
        const int before = saidCount();
        // The dataset's value is checked as well, since an editor can show a text that its field
        // did not take. When anything fails, the outside change is taken back before leaving.
        if (!typeInto(r, *place, mine) || !form || !d || !sameText(d->value(place->field).toString(), mine)) {
            row.write(c, column, was);
            const QStringList s = saidSince(before);
            line(rep, u"not reached: %1 does not take what is typed%2"_s.arg(
                          place->field, s.isEmpty() ? QString() : u" ("_s + s.first() + u')'));
            if (form) DropUnsavedChanges(datasetsOf(form));
            return;
        }
        pressSave(form);
        const QStringList said = saidSince(before);
        const QVariant storedOther = storedBeside(c, row, column);
        const QVariant storedTyped = storedBeside(c, row, place->field);
        const bool refused = shownAsRowChanged(said);
        const bool open = form && form->isVisible();
        // The form must still be open, as shownAt has nothing to read from a closed one.
        const bool kept = open && sameText(shownAt(*place), mine);
        QStringList outcome;
        if (!sameValue(storedOther, other))
            rep.faults << SweepFault{rep.form, column,
                                     u"second user: the save wrote over the other session's %1 (%2 stored, %3 was set)"_s.arg(
                                         column, show(storedOther), show(other))};
        // Separate from the test above: a save that writes just the typed column leaves the other
        // session's value alone and passes there, but it still went over a changed row.
        if (sameText(storedTyped.toString(), mine))
            rep.faults << SweepFault{rep.form, place->field, u"second user: saved over a row another session had changed"_s};
        else if (!refused)
            rep.faults << SweepFault{rep.form, place->field,
                                     u"second user: the save was refused without saying the row was changed: "_s
                                         + (said.isEmpty() ? u"(no word)"_s : said.join(u" | "_s))};
        if (!kept)
            rep.faults << SweepFault{rep.form, place->field,
                                     open ? u"second user: the refused save does not show what was typed (shows \"%1\")"_s.arg(shownAt(*place))
                                          : u"second user: the form closed on a refused save"_s};
        outcome << (refused ? u"refused"_s : u"NOT refused"_s) << (kept ? u"typed value kept"_s : u"typed value lost"_s);
        // Put back what the second user changed (and what went over it, if anything did).
        row.write(c, column, was);
        // Needed only when the typed column no longer holds its first value, as after a save that
        // got through.
        if (!sameValue(storedTyped, typedBefore)) row.write(c, place->field, typedBefore);
        if (!form || !form->isVisible()) {
            line(rep, where + u": "_s + outcome.join(u", "_s));
            return;
        }
        // The other way: nothing changed meanwhile, the save goes through.
        DropUnsavedChanges(datasetsOf(form));
        // Has to lead to the same dataset and field, because row and typedBefore belong to those.
        const std::optional<Place> again = placeOf(form);
        if (!again || again->dataset != d || again->field != place->field) {
            line(rep, where + u": "_s + outcome.join(u", "_s) + u"; unchanged save not tried (the form moved on)"_s);
            return;
        }
        // Differs from the first round's text too, so finding it stored proves that this second
        // save wrote it.
        const QString next = textFor({u"Birinci Kayıt Ü"_s, u"Çağrı Kayıt İ"_s, u"X"_s, u"V"_s}, place->maxLength,
                                     d->value(place->field).toString(), mine);
        const int before2 = saidCount();
        typeInto(r, *again, next);
        pressSave(form);
        const QStringList said2 = saidSince(before2);
        const QVariant saved = storedBeside(c, row, place->field);
        // Only a refusal that speaks of a changed row is a fault here. A save stopped for another
        // reason is just noted in the log line with its messages.
        if (shownAsRowChanged(said2))
            rep.faults << SweepFault{rep.form, place->field, u"second user: refused with nothing changed meanwhile"_s};
        else if (sameText(saved.toString(), next))
            outcome << u"unchanged row saved"_s;
        else
            outcome << u"unchanged save not stored: "_s + (said2.isEmpty() ? u"(no word)"_s : said2.join(u" | "_s));
        if (!sameValue(saved, typedBefore)) row.write(c, place->field, typedBefore);
        if (form && form->isVisible()) DropUnsavedChanges(datasetsOf(form));
        line(rep, where + u": "_s + outcome.join(u", "_s));
    } catch (const std::exception &e) {
        // Errors thrown on the way, such as one from the database, end this form's check as a log
        // line and let the sweep go on.
        line(rep, u"not reached: "_s + QString::fromUtf8(e.what()));
    }
}
