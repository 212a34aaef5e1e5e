#include "tests/support/form_sweep.h"
#include "tests/support/sweep_columns.h"

#include "velmora/commands.h"
#include "velmora/neighbours.h"

#include "claims/claims_services.h"
#include "core/admin_forms/users_list.h"
#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/db/pg_connection.h"
#include "core/db/main_connection.h"
#include "core/dm/data_module.h"
#include "core/forms/editor_form.h"
#include "core/data/value_lists.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_cells.h"
#include "core/grid/grid_view.h"
#include "core/mainwin/main_window.h"
#include "core/runtime/runtime_state.h"
#include "core/services/neighbours.h"
#include "core/ui/data_editors.h"
#include "parts/parts_services.h"
#include "reports/report_framework.h"
#include "reports/reports_launcher.h"
#include "tests/core/tst_startup_fixture.h"
#include "tests/support/robot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_db.h"
#include "tests/velmora/administrator.h"
#include "workshop/workshop_services.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QPointer>
#include <QRegularExpression>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// --- which subsystem declares a routine -----------------------------------------------------

const QStringList &subsystems()
{
    static const QStringList s{u"workshop"_s, u"claims"_s, u"parts"_s, u"sales"_s, u"reports"_s,
                               u"admin"_s,    u"updater"_s, u"companions"_s};
    return s;
}

// The source folder: this file lives in tests/support. A compiler cache that shares objects
// between checkouts names the file relative to the build folder, where the compiler ran.
QString sourceRoot()
{
    const QString file = QStringLiteral(__FILE__);
    const QFileInfo f = QDir::isAbsolutePath(file) ? QFileInfo(file)
                                                   : QFileInfo(QDir(QStringLiteral(VELMORA_BUILD_ROOT)), file);
    return f.absoluteDir().absoluteFilePath(u"../.."_s);
}

// The subsystem whose headers declare `routine` (the first name of the call text); "core"
// for the main window's own items and the core's routines.
QString subsystemOf(const QString &routine)
{
    static QHash<QString, QString> headers;   // subsystem -> its headers' text
    if (headers.isEmpty())
        for (const QString &s : subsystems()) {
            QString all;
            QDir dir(sourceRoot() + u'/' + s);
            for (const QFileInfo &f : dir.entryInfoList({u"*.h"_s}, QDir::Files)) {
                QFile file(f.absoluteFilePath());
                if (file.open(QIODevice::ReadOnly)) all += QString::fromUtf8(file.readAll());
            }
            headers.insert(s, all);
        }
    static const QRegularExpression first(u"^\\s*([A-Za-z_][A-Za-z0-9_]*)\\s*\\("_s);
    const auto m = first.match(routine);
    if (!m.hasMatch()) return u"core"_s;
    const QRegularExpression declared(u"\\b"_s + m.captured(1) + u"\\s*\\("_s);
    for (const QString &s : subsystems())
        if (declared.match(headers.value(s)).hasMatch()) return s;
    return u"core"_s;
}

QVariant firstValue(const QString &sql) { return MainConnection().exec(sql).value(0, 0); }

// --- the values a user types ----------------------------------------------------------------

const QString kText = u"İĞNE ışık Şğ"_s;

QString digitsOf(const QString &s)
{
    QString d;
    for (QChar c : s)
        if (c.isDigit()) d += c;
    return d;
}

// Text compared as a user reads it: Turkish capitals and small letters alike, blanks at the
// ends ignored.
bool sameText(const QString &a, const QString &b)
{
    static const QLocale tr(QLocale::Turkish, QLocale::Turkey);
    return tr.toUpper(a.trimmed()) == tr.toUpper(b.trimmed());
}

bool sameValue(const QVariant &stored, const QVariant &expected)
{
    if (expected.isNull()) return stored.isNull() || stored.toString().trimmed().isEmpty();
    if (stored.isNull()) return false;
    switch (expected.typeId()) {
    case QMetaType::Double: return qAbs(stored.toDouble() - expected.toDouble()) < 0.0001;
    case QMetaType::Int: return stored.toLongLong() == expected.toLongLong();
    case QMetaType::QDate: return stored.toDate() == expected.toDate() || stored.toDateTime().date() == expected.toDate();
    default: return sameText(stored.toString(), expected.toString());
    }
}

QString show(const QVariant &v) { return v.isNull() ? u"(boş)"_s : v.toString(); }

bool isNumber(QMetaType::Type t)
{
    return t == QMetaType::Double || t == QMetaType::Float || t == QMetaType::Int || t == QMetaType::LongLong
           || t == QMetaType::Short || t == QMetaType::UInt || t == QMetaType::ULongLong;
}
bool isDate(QMetaType::Type t) { return t == QMetaType::QDate || t == QMetaType::QDateTime; }

// What the editor shows as a user reads it.
QString shownText(QWidget *w)
{
    if (auto *e = qobject_cast<QLineEdit *>(w)) return e->displayText();
    if (auto *s = qobject_cast<QAbstractSpinBox *>(w)) return s->text();
    if (auto *c = qobject_cast<QComboBox *>(w)) return c->currentText();
    if (auto *b = qobject_cast<QAbstractButton *>(w)) return b->isChecked() ? u"[x]"_s : u"[ ]"_s;
    if (auto *p = qobject_cast<QPlainTextEdit *>(w)) return p->toPlainText();
    return {};
}

FieldLink *linkOf(QWidget *w)
{
    if (auto *e = qobject_cast<DBEdit *>(w)) return &e->link();
    if (auto *e = qobject_cast<DBMemo *>(w)) return &e->link();
    if (auto *e = qobject_cast<DBDateEdit *>(w)) return &e->link();
    if (auto *e = qobject_cast<DBCheckBox *>(w)) return &e->link();
    if (auto *e = qobject_cast<DBComboBox *>(w)) return &e->link();
    if (auto *e = qobject_cast<DBLookupCombo *>(w)) return &e->link();
    if (auto *e = qobject_cast<DBSpinEdit *>(w)) return &e->link();
    return nullptr;
}

QString nameOf(QWidget *w) { return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName(); }

// An editor a user can type into: on the form (also on a tab page not shown), enabled,
// writable, over a data field of a dataset with a current row.
bool takesTyping(QWidget *form, QWidget *w, FieldLink &l)
{
    Dataset *d = l.dataset();
    Field *f = l.field();
    if (!w->isVisibleTo(form) || !w->isEnabled() || !l.isWritable() || !d || !d->hasCurrentRow() || !f) return false;
    if (f->kind() == FieldKind::Calculated) return false;
    if (auto *e = qobject_cast<QLineEdit *>(w); e && e->isReadOnly()) return false;
    if (auto *m = qobject_cast<QPlainTextEdit *>(w); m && m->isReadOnly()) return false;
    if (auto *s = qobject_cast<QAbstractSpinBox *>(w); s && s->isReadOnly()) return false;
    return w->focusPolicy() != Qt::NoFocus;
}

// A click into the widget as the robot makes it, but a form that keeps the focus where it is
// (a refused value, a box of its own) is told, not failed: the sweep goes on.
bool focusInto(QWidget *w)
{
    if (!w->isVisible() || !w->isEnabled()) return false;
    w->setFocus(Qt::MouseFocusReason);
    QCoreApplication::processEvents();
    return w->hasFocus() || w->isAncestorOf(QApplication::focusWidget());
}

// Clicks the cell of the grid and types: the first key opens the cell's editor. False when
// the click does not reach the cell or no editor opens (the grid takes no typing there).
bool typeInCell(Robot &r, GridView *g, int row, const QString &field, const QString &text)
{
    const int col = g->columnIndex(field);
    QTreeView *v = g->treeView();
    if (col < 0 || v->isColumnHidden(col)) return false;
    const QModelIndex i = g->gridModel()->indexOfSourceRow(row, col);
    if (!i.isValid()) return false;
    v->scrollTo(i);
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(i).center());
    QCoreApplication::processEvents();
    if (v->currentIndex().row() != i.row() || v->currentIndex().column() != i.column()) return false;
    r.type(text);
    for (QWidget *c : v->viewport()->findChildren<QWidget *>())
        if (c->isVisible()) return true;
    return false;
}

// The editor's own limit and the field's, whichever is shorter.
QString fitted(const QString &text, QWidget *w, const Field *f)
{
    int max = f->maxLength() > 0 ? f->maxLength() : text.size();
    if (auto *e = qobject_cast<QLineEdit *>(w); e && e->maxLength() > 0) max = qMin(max, e->maxLength());
    return text.left(max);
}

// One value typed into an editor, and what it should store.
struct Typed {
    QPointer<QWidget> editor;
    QString editorName, field, kind;
    QVariant expected;
    QString shown;
    QPointer<Dataset> dataset;
};

bool isButtonNamed(QAbstractButton *b, const QStringList &names, const QStringList &captions)
{
    QString caption = b->text();
    caption.remove(u'&');
    caption = caption.trimmed();
    return names.contains(b->objectName()) || captions.contains(caption);
}

QAbstractButton *buttonOf(QWidget *form, const QStringList &names, const QStringList &captions)
{
    for (QAbstractButton *b : form->findChildren<QAbstractButton *>())
        if (b->isVisibleTo(form) && b->isEnabled() && isButtonNamed(b, names, captions)) return b;
    return nullptr;
}

const QStringList kSaveNames{u"btnSakla"_s, u"btnKaydet"_s, u"BtnSakla"_s, u"btnSave"_s, u"BtnKaydet"_s};
const QStringList kSaveCaptions{u"Sakla"_s, u"Kaydet"_s};
const QStringList kCloseNames{u"btnKapat"_s, u"btnCikis"_s, u"BtnKapat"_s, u"btnClose"_s};
const QStringList kCloseCaptions{u"Kapat"_s, u"Çıkış"_s};
const QStringList kNewNames{u"btnYeni"_s, u"btnNew"_s, u"BtnYeni"_s};
const QStringList kNewCaptions{u"Yeni"_s, u"Yeni Kayıt"_s};
const QStringList kEditNames{u"btnDegistir"_s, u"btnEdit"_s, u"BtnDegistir"_s};
const QStringList kEditCaptions{u"Değiştir"_s};

QList<Dataset *> datasetsOf(QWidget *form)
{
    QList<Dataset *> all = form->findChildren<Dataset *>();
    for (QWidget *w : form->findChildren<QWidget *>())
        if (FieldLink *l = linkOf(w); l && l->dataset() && !all.contains(l->dataset())) all << l->dataset();
    for (GridView *g : form->findChildren<GridView *>())
        if (auto *m = qobject_cast<DatasetModel *>(g->sourceModel()); m && m->dataset() && !all.contains(m->dataset()))
            all << m->dataset();
    return all;
}

bool isOpen(const QPointer<QWidget> &form) { return form && form->isVisible(); }

// The grid of the form a user types into: editable, over a dataset with a current row.
struct GridCell {
    GridView *grid = nullptr;
    Dataset *dataset = nullptr;
    QString field;
};

// What a user types into a cell and what the field should then hold. A cell over a list
// (a drop-down of the grid's cells, or a column over a value list) is typed by the first
// word of an item's caption, one that no other caption starts with, and holds that item's
// value; an editable drop-down takes text as a text cell does.
struct CellEntry {
    QString kind;   // "text cell", "number cell", "list cell"
    QString text;
    QVariant expected;
};

std::optional<CellEntry> cellEntry(const GridCell &c, int row)
{
    const Field *f = c.dataset->findField(c.field);
    QVector<ValueListItem> items;
    auto *cells = c.grid->findChild<GridCells *>(QString(), Qt::FindDirectChildrenOnly);
    const GridCellSpec *spec = cells ? cells->spec(c.field) : nullptr;
    if (spec && spec->kind == GridCellSpec::DropDown) {
        if (!spec->editable) items = cells->listFor(c.field, row);
    } else if (const GridColumn *col = c.grid->column(c.field); !spec && col && !col->valueListName.isEmpty()) {
        if (const ValueList *l = ValueLists::instance().find(col->valueListName)) items = l->items();
    }
    if (items.isEmpty()) {
        const bool number = isNumber(f->type());
        const bool decimals = f->type() == QMetaType::Double;
        if (number) return CellEntry{u"number cell"_s, decimals ? u"400,25"_s : u"12"_s, decimals ? QVariant(400.25) : QVariant(12)};
        const QString text = fitted(kText, nullptr, f);
        return CellEntry{u"text cell"_s, text, text};
    }
    static const QLocale tr(QLocale::Turkish, QLocale::Turkey);
    const QVariant now = c.dataset->rowValue(row, c.field);
    // Neither what the row holds now nor what the table holds for it: a pick back to the stored
    // value would be a change that no row of the table shows.
    const QVariant stored = c.dataset->recNo() == row ? f->oldValue() : QVariant();
    for (const ValueListItem &it : items) {
        const QString word = it.caption.trimmed().section(u' ', 0, 0);
        if (word.isEmpty() || it.value.toString().trimmed() == now.toString().trimmed()) continue;
        if (!stored.isNull() && it.value.toString().trimmed() == stored.toString().trimmed()) continue;
        if (!word.at(0).isLetterOrNumber()) continue;
        int starts = 0;
        for (const ValueListItem &other : items)
            if (tr.toUpper(other.caption.trimmed()).startsWith(tr.toUpper(word))) ++starts;
        if (starts == 1) return CellEntry{u"list cell"_s, word, it.value};
    }
    return std::nullopt;
}

QList<GridCell> editableCells(QWidget *form)
{
    QList<GridCell> cells;
    for (GridView *g : form->findChildren<GridView *>()) {
        auto *m = qobject_cast<DatasetModel *>(g->sourceModel());
        Dataset *d = m ? m->dataset() : nullptr;
        if (!g->isVisibleTo(form) || !g->isEnabled() || !g->isEditable() || !d || !d->hasCurrentRow() || d->isReadOnly()) continue;
        for (const QString &name : g->visibleFields()) {
            const GridColumn *c = g->column(name);
            Field *f = d->findField(name);
            if (!c || !f || f->isReadOnly() || f->kind() != FieldKind::Data || c->readOnly) continue;
            if (f->type() != QMetaType::QString && !isNumber(f->type())) continue;
            cells << GridCell{g, d, name};
        }
    }
    return cells;
}

// The user of the sweep: the forms' questions are not known in advance, so every question
// gets the answer the pass wants at that moment ("stay" while a way out is tried, else Yes);
// inputs and file choosers are cancelled. Everything shown is recorded as the scripted user
// records it.
class SweepUi : public ScriptedUi {
public:
    bool stay = false;          // a question now is answered so that the form stays open
    bool stayedByCancel = false;
    Answer ask(MsgKind kind, const QString &text, unsigned buttons, const QString &) override
    {
        messages.push_back({kind, text, false});
        questions << text;
        stayedByCancel = false;
        if (!stay) return (buttons & BtnYes) ? Answer::Yes : (buttons & BtnOk) ? Answer::Ok : Answer::No;
        if (buttons & BtnCancel) {
            stayedByCancel = true;
            return Answer::Cancel;
        }
        return Answer::No;
    }
    bool input(const QString &, const QString &, QString &, bool) override { return false; }
    QString saveFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString openFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString directory(const QString &, const QString &) override { return {}; }
};

class SweepUiScope {
public:
    SweepUiScope()
    {
        auto s = std::make_unique<SweepUi>();
        m_ui = s.get();
        m_previous = setUiService(std::move(s));
    }
    ~SweepUiScope() { setUiService(std::move(m_previous)); }
    SweepUi &ui() { return *m_ui; }

private:
    SweepUi *m_ui;
    std::unique_ptr<UiService> m_previous;
};

} // namespace

struct FormSweep::Impl {
    std::unique_ptr<StartupTestEnv> env;
    std::unique_ptr<SweepUiScope> ui;
    std::unique_ptr<TAnaForm> mainWindow;
    PgConnection second;   // what is stored, read beside the program's own connection

    // --- opening ------------------------------------------------------------------------

    // Runs `open`; the first modal dialog it shows, or else the first window it opens, goes to
    // `onForm`. Other dialogs the form opens of its own are rejected.
    bool capture(const std::function<void()> &open, const std::function<void(QWidget *)> &onForm)
    {
        bool first = true;
        const int level = int(handlers.size());
        handlers.push_back([&](QDialog *d) {
            if (!first) {
                if (follow) {   // the form a step of the subsystem opened
                    inHandler << d;
                    followWith(d);
                    inHandler.removeAll(d);
                }
                return int(QDialog::Rejected);   // a dialog the form opens of its own
            }
            first = false;
            inHandler << d;
            onForm(d);
            inHandler.removeAll(d);
            return int(QDialog::Rejected);
        });
        QList<QPointer<QWidget>> shownBefore;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible()) shownBefore << w;
        RunGuarded(open);
        QList<QPointer<QWidget>> opened;
        const auto shownSince = [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->isVisible() && !shownBefore.contains(w) && !opened.contains(w) && !qobject_cast<TAnaForm *>(w)
                    && !w->inherits("QMenu"))
                    opened << w;
        };
        shownSince();
        QPointer<QWidget> firstWindow;
        if (first && !opened.isEmpty()) {
            first = false;
            firstWindow = opened.last();
            inHandler << firstWindow;
            onForm(firstWindow);
            inHandler.removeAll(firstWindow.data());
        }
        if (follow && follow->level == level) {
            // A window the step opened without a modal loop, or nothing at all.
            shownSince();
            QPointer<QWidget> next;
            for (const QPointer<QWidget> &w : opened)
                if (w && w != firstWindow && w->isVisible()) next = w;
            if (next) {
                inHandler << next;
                followWith(next);
                inHandler.removeAll(next.data());
            } else {
                const QStringList s = said(follow->said);
                follow->rep->editors << follow->way + u": opens no form"_s + (s.isEmpty() ? QString() : u" (says: "_s + s.join(u" | "_s) + u')');
                follow.reset();
            }
        }
        handlers.pop_back();
        for (const QPointer<QWidget> &w : opened)
            if (w) delete w.data();
        return !first;
    }
    // The handlers of the captures under way, innermost last: a modal dialog goes to the
    // innermost one.
    std::vector<std::function<int(QDialog *)>> handlers;

    // A form a subsystem's step opens ("Tamam" of a criteria dialog): the next one shown in
    // the capture under way gets the pass, its line joined to the form that opened it.
    struct Follow {
        QString way;
        SweepFormReport *rep;
        int depth, level, said;
    };
    std::optional<Follow> follow;
    std::function<void(QWidget *, SweepSteps &)> formSteps;
    void followWith(QWidget *next)
    {
        const Follow f = *follow;
        follow.reset();
        SweepFormReport sub;
        sub.form = nameOf(next);
        passOver(next, sub, f.depth + 1);
        join(*f.rep, sub, f.way);
    }

    // --- typing -------------------------------------------------------------------------

    QStringList said(int from) const
    {
        QStringList s;
        for (int i = from; i < ui->ui().messages.size(); ++i) s << ui->ui().messages[i].text;
        return s;
    }

    // Clicks into the editor, types over what it holds and leaves it with Tab; false when the
    // editor does not take the focus.
    bool enterInto(Robot &r, QWidget *w, const QString &text)
    {
        if (!focusInto(w)) return false;
        r.selectAll();
        r.type(text);
        r.tab();
        return true;
    }

    // Moves the focus on as Tab does; a memo takes Tab as a character, so the next widget of
    // the focus chain takes the focus instead.
    void leave(Robot &r, QWidget *w)
    {
        if (qobject_cast<QPlainTextEdit *>(w)) {
            QWidget *n = w->nextInFocusChain();
            while (n && n != w && (!n->isVisible() || !n->isEnabled() || n->focusPolicy() == Qt::NoFocus)) n = n->nextInFocusChain();
            if (n && n != w) n->setFocus(Qt::TabFocusReason);
            QCoreApplication::processEvents();
        } else {
            r.tab();
        }
    }

    // A pick the form refused with a message: the field kept its value and the editor shows it
    // again. That is the form's rule, told in the line, not a fault.
    bool refusedWithAWord(int saidBefore, bool showsAsBefore, FieldLink &l, const QVariant &was, SweepFormReport &rep,
                          const QString &editor)
    {
        if (int(ui->ui().messages.size()) == saidBefore || !showsAsBefore || !l.field() || l.field()->value() != was) return false;
        rep.notReached << editor + u": refused: "_s + said(saidBefore).join(u" | "_s);
        return true;
    }

    // Types a value of the editor's kind, leaves it, and holds what it shows against what its
    // field holds. Returns the typed value kept for the save.
    std::optional<Typed> typeInto(Robot &r, QWidget *form, QWidget *w, FieldLink &l, SweepFormReport &rep)
    {
        Field *f = l.field();
        const QMetaType::Type t = f->type();
        Typed typed{w, nameOf(w), f->name(), {}, {}, {}, l.dataset()};
        const auto check = [&](const QString &kind, const QVariant &expected) {
            typed.kind = kind;
            typed.expected = expected;
            if (!l.dataset() || !l.field()) return false;
            const QVariant now = l.field()->value();
            typed.shown = shownText(w);
            if (!sameValue(now, expected)) {
                rep.faults << SweepFault{rep.form, typed.editorName,
                                         u"%1: typed, left with Tab: the field holds %2, %3 expected (shown \"%4\")"_s.arg(
                                             kind, show(now), show(expected), typed.shown)};
                return false;
            }
            // What is shown is what is stored: reading the field back changes nothing shown.
            l.refresh();
            if (shownText(w) != typed.shown)
                rep.faults << SweepFault{rep.form, typed.editorName,
                                         u"%1: shows \"%2\" while the field holds \"%3\""_s.arg(kind, typed.shown, shownText(w))};
            return true;
        };
        rep.typed << typed.field + u": "_s;
        auto &entry = rep.typed.last();
        if (auto *e = qobject_cast<QLineEdit *>(w)) {
            if (isDate(t)) {
                entry += u"date"_s;
                enterInto(r, e, u"15032026"_s);
                check(u"date ddMMyyyy"_s, QDate(2026, 3, 15));
                if (focusInto(e)) {
                    r.selectAll();
                    r.key(Qt::Key_Backspace);
                    r.tab();
                }
                check(u"date removed"_s, QVariant());
                enterInto(r, e, u"15032026"_s);
                return check(u"date ddMMyyyy"_s, QDate(2026, 3, 15)) ? std::optional(typed) : std::nullopt;
            }
            if (t == QMetaType::Double || t == QMetaType::Float) {
                entry += u"number"_s;
                enterInto(r, e, u"400,25"_s);
                check(u"\"400,25\""_s, 400.25);
                enterInto(r, e, u"1.234,5"_s);
                return check(u"\"1.234,5\""_s, 1234.5) ? std::optional(typed) : std::nullopt;
            }
            if (isNumber(t)) {
                entry += u"whole number"_s;
                enterInto(r, e, u"1234"_s);
                return check(u"\"1234\""_s, 1234) ? std::optional(typed) : std::nullopt;
            }
            if (!e->inputMask().isEmpty()) {
                entry += u"masked"_s;
                const QString mask = e->inputMask();
                const int room = int(std::count_if(mask.begin(), mask.end(), [](QChar c) { return c == u'9' || c == u'0'; }));
                for (const QString &digits : {u"2125550101"_s, u"21255501011234"_s}) {
                    enterInto(r, e, digits.left(room));
                    typed.kind = u"masked"_s;
                    const QString stored = l.field() ? l.field()->asString() : QString();
                    if (digitsOf(stored) != digits.left(room) && digitsOf(stored) != digitsOf(e->displayText()))
                        rep.faults << SweepFault{rep.form, typed.editorName,
                                                 u"masked: typed %1, the field holds \"%2\" (shown \"%3\")"_s.arg(digits.left(room), stored, e->displayText())};
                }
                return std::nullopt;
            }
            entry += u"text"_s;
            const QString text = fitted(kText, e, f);
            if (!enterInto(r, e, text)) {
                rep.notReached << typed.editorName + u": does not take the focus"_s;
                return std::nullopt;
            }
            return check(u"text"_s, text) ? std::optional(typed) : std::nullopt;
        }
        if (auto *m = qobject_cast<QPlainTextEdit *>(w)) {
            entry += u"memo"_s;
            if (!focusInto(m)) return std::nullopt;
            r.selectAll();
            r.type(kText);
            leave(r, m);
            return check(u"memo"_s, kText) ? std::optional(typed) : std::nullopt;
        }
        if (auto *de = qobject_cast<DBDateEdit *>(w)) {
            // A box that holds a date takes typing section by section; Delete empties it,
            // and an empty box takes the whole date typed as ddMMyyyy.
            entry += u"date box"_s;
            if (!focusInto(de)) return std::nullopt;
            r.key(Qt::Key_Delete);
            r.type(u"15032026"_s);
            r.tab();
            check(u"date box ddMMyyyy"_s, QDate(2026, 3, 15));
            if (!focusInto(de)) return std::nullopt;
            r.key(Qt::Key_Delete);
            r.tab();
            if (!f->isRequired()) check(u"date box removed"_s, QVariant());
            if (!focusInto(de)) return std::nullopt;
            r.key(Qt::Key_Delete);
            r.type(u"15032026"_s);
            r.tab();
            return check(u"date box ddMMyyyy"_s, QDate(2026, 3, 15)) ? std::optional(typed) : std::nullopt;
        }
        if (auto *s = qobject_cast<DBSpinEdit *>(w)) {
            entry += u"spin"_s;
            const bool decimals = s->decimals() > 0 && s->maximum() >= 401;
            const QString text = decimals ? u"400,25"_s : QString::number(qBound(0.0, s->maximum(), 12.0), 'f', 0);
            if (!focusInto(s)) return std::nullopt;
            r.selectAll();
            r.type(text);
            r.tab();
            return check(u"spin \"%1\""_s.arg(text), decimals ? QVariant(400.25) : QVariant(int(qBound(0.0, s->maximum(), 12.0))))
                       ? std::optional(typed)
                       : std::nullopt;
        }
        if (auto *b = qobject_cast<QCheckBox *>(w)) {
            entry += u"tick"_s;
            const bool before = b->isChecked();
            const QVariant was = f->value();
            if (!focusInto(b)) return std::nullopt;
            const int saidBefore = int(ui->ui().messages.size());
            r.key(Qt::Key_Space);
            r.tab();
            typed.kind = u"tick"_s;
            typed.shown = shownText(b);
            if (refusedWithAWord(saidBefore, b->isChecked() == before, l, was, rep, typed.editorName)) return std::nullopt;
            if (b->isChecked() == before || (l.field() && l.field()->value() == was))
                rep.faults << SweepFault{rep.form, typed.editorName,
                                         u"tick by Space: shown %1, field %2 (was %3)"_s.arg(typed.shown, show(l.field() ? l.field()->value() : QVariant()), show(was))};
            l.refresh();
            if (shownText(b) != typed.shown)
                rep.faults << SweepFault{rep.form, typed.editorName, u"tick: shows %1 while the field holds the other"_s.arg(typed.shown)};
            typed.expected = l.field() ? l.field()->value() : QVariant();
            return typed;
        }
        if (auto *c = qobject_cast<QComboBox *>(w)) {
            entry += u"combo"_s;
            if (c->count() < 2) {
                rep.notReached << typed.editorName + u": a combo with fewer than two items"_s;
                return std::nullopt;
            }
            const int before = c->currentIndex();
            const QVariant was = f->value();
            if (!focusInto(c)) return std::nullopt;
            const int saidBefore = int(ui->ui().messages.size());
            r.key(before + 1 < c->count() ? Qt::Key_Down : Qt::Key_Up);
            r.tab();
            typed.kind = u"combo"_s;
            typed.shown = shownText(c);
            if (refusedWithAWord(saidBefore, c->currentIndex() == before, l, was, rep, typed.editorName)) return std::nullopt;
            typed.expected = l.field() ? l.field()->value() : QVariant();
            if (c->currentIndex() == before)
                rep.faults << SweepFault{rep.form, typed.editorName, u"combo: the arrow key picks nothing"_s};
            l.refresh();
            if (shownText(c) != typed.shown)
                rep.faults << SweepFault{rep.form, typed.editorName,
                                         u"combo: shows \"%1\" while the field holds \"%2\""_s.arg(typed.shown, shownText(c))};
            return typed;
        }
        rep.notReached << typed.editorName + u": an editor the sweep does not know"_s;
        return std::nullopt;
    }

    // --- stored -------------------------------------------------------------------------

    // The dataset's own statement run on the second connection: some row holds the value.
    bool storedOnSecondConnection(Dataset *d, const QString &field, const QVariant &expected, QString *why)
    {
        QVariantMap params;
        for (const QString &p : d->paramNames()) params.insert(p, d->param(p));
        try {
            const PgResult r = second.exec(d->sql(), params);
            int col = -1;
            for (int c = 0; c < r.columnCount(); ++c)
                if (r.columns().at(c).name.compare(field, Qt::CaseInsensitive) == 0) col = c;
            if (col < 0) {
                *why = u"the statement has no column %1"_s.arg(field);
                return true;
            }
            if (r.rowCount() == 0) {
                // A card's statement names the row by the key it opened with; a new key typed
                // and saved leaves it nothing to find.
                *why = u"the form's statement finds no row after the save (its key was typed anew)"_s;
                return true;
            }
            for (int i = 0; i < r.rowCount(); ++i)
                if (sameValue(r.value(i, col), expected)) return true;
            *why = u"no row of the form's statement holds %1"_s.arg(show(expected));
            return false;
        } catch (const DbError &e) {
            *why = u"the statement does not run beside the form: "_s + e.message();
            return true;
        }
    }

    // Whether a pending value reaches the table: the rows of the dataset's own statement
    // that hold it are counted now, and the check says whether more hold it later (the form
    // may be gone by then, so nothing of it is kept).
    std::function<bool()> storedLater(Dataset *d, const QString &field, const QVariant &expected)
    {
        if (!d) return [] { return false; };
        QVariantMap params;
        for (const QString &p : d->paramNames()) params.insert(p, d->param(p));
        const QString sql = d->sql();
        const auto count = [this, sql, params, field, expected]() -> int {
            try {
                const PgResult r = second.exec(sql, params);
                int col = -1, n = 0;
                for (int c = 0; c < r.columnCount(); ++c)
                    if (r.columns().at(c).name.compare(field, Qt::CaseInsensitive) == 0) col = c;
                for (int i = 0; col >= 0 && i < r.rowCount(); ++i)
                    if (sameValue(r.value(i, col), expected)) ++n;
                return n;
            } catch (const DbError &) {
                return -1;
            }
        };
        const int before = count();
        return [count, before] { return before >= 0 && count() > before; };
    }

    // --- ways out -----------------------------------------------------------------------

    enum class Way { Escape, CloseBox, CloseButton };
    static QString wayName(Way w)
    {
        return w == Way::Escape ? u"Escape"_s : w == Way::CloseBox ? u"close box"_s : u"close button"_s;
    }

    // Leaves the form one way while a change is pending; true when the form is still open.
    // `stored` says whether the pending value reached the table: a form whose close rule
    // saves what is pending may close without a word.
    bool tryWayOut(Robot &r, QPointer<QWidget> form, Way way, const QString &what, const std::function<bool()> &kept,
                   const std::function<bool()> &stored, SweepFormReport &rep, bool inCell = false)
    {
        const int before = int(ui->ui().messages.size());
        ui->ui().stay = true;   // a question is answered "stay"
        if (way == Way::Escape) {
            QWidget *focus = QApplication::focusWidget();
            QTest::keyClick(focus && (focus == form || form->isAncestorOf(focus)) ? focus : form.data(), Qt::Key_Escape);
        } else if (way == Way::CloseBox) {
            r.closeBox();
        } else {
            QAbstractButton *b = buttonOf(form, kCloseNames, kCloseCaptions);
            if (!b) {
                rep.exits << what + u", close button: the form has none"_s;
                ui->ui().stay = false;
                return true;
            }
            QTest::mouseClick(b, Qt::LeftButton);
        }
        QCoreApplication::processEvents();
        ui->ui().stay = false;
        const QStringList s = said(before);
        const bool open = isOpen(form);
        const QString outcome = open ? (s.isEmpty() ? u"stayed open without a word"_s : u"stayed: "_s + s.join(u" | "_s))
                                     : (s.isEmpty() ? u"closed"_s : u"closed after: "_s + s.join(u" | "_s));
        rep.exits << what + u", "_s + wayName(way) + u": "_s + outcome;
        if (!open) {
            // A question without "Cancel" answered No is the user's choice; a close without a
            // word, or after "Cancel", drops what he typed.
            if (s.isEmpty() && stored()) {
                rep.exits.last() += u" (the pending change saved)"_s;
                return false;
            }
            if (s.isEmpty() || ui->ui().stayedByCancel)
                rep.faults << SweepFault{rep.form, what, wayName(way) + u" closed the form and dropped the pending change"_s};
            return false;
        }
        // Escape in an open cell editor is the grid's own: it takes back the cell's typing and
        // the form stays.
        if (inCell && way == Way::Escape) return true;
        if (s.isEmpty()) rep.faults << SweepFault{rep.form, what, wayName(way) + u" neither asked nor refused"_s};
        if (!kept()) rep.faults << SweepFault{rep.form, what, wayName(way) + u" lost the pending change"_s};
        return true;
    }

    // A change left pending in a text editor, then in an open grid cell; every way out.
    void waysOut(Robot &r, QPointer<QWidget> form, SweepFormReport &rep)
    {
        DBEdit *pending = nullptr;
        for (DBEdit *e : form->findChildren<DBEdit *>())
            if (takesTyping(form, e, e->link()) && e->link().field()->type() == QMetaType::QString && e->inputMask().isEmpty()) {
                pending = e;
                break;
            }
        if (!pending) rep.notReached << u"pending change in an editor: no text editor takes one"_s;
        for (Way way : {Way::Escape, Way::CloseBox, Way::CloseButton}) {
            if (!pending || !isOpen(form)) break;
            QPointer<DBEdit> e = pending;
            if (!focusInto(e)) break;
            const int saidBefore = int(ui->ui().messages.size());
            r.selectAll();
            r.type(u"Bekleyen"_s);   // no Tab: the editor still holds it
            // A form that refuses the edit (with its message) holds no change to keep: the
            // ways out have nothing to ask about.
            if (!e || !e->link().dataset() || !e->link().dataset()->isEditing()) {
                const QStringList s = said(saidBefore);
                rep.notReached << nameOf(pending) + u": the form refused the pending change"_s
                                      + (s.isEmpty() ? QString() : u" ("_s + s.join(u" | "_s) + u')');
                break;
            }
            const QString text = e->text();
            const auto stored = storedLater(e->link().dataset(), e->link().fieldName(), text);
            if (!tryWayOut(r, form, way, nameOf(e), [e, text] { return e && e->text() == text; }, stored, rep)) return;
        }
        QList<GridCell> cells = isOpen(form) ? editableCells(form) : QList<GridCell>{};
        // A text cell takes the pending text; a form whose cells are all lists gets an item
        // picked by its key.
        std::optional<GridCell> chosen;
        for (const GridCell &c : cells) {
            const int row = c.grid->currentSourceRow() < 0 ? 0 : c.grid->currentSourceRow();
            const std::optional<CellEntry> e = cellEntry(c, row);
            if (!e || e->kind == u"number cell"_s) continue;
            if (e->kind == u"text cell"_s) {
                chosen = c;
                break;
            }
            if (!chosen) chosen = c;
        }
        if (!chosen) {
            rep.notReached << u"pending change in a grid cell: no editable text or list column"_s;
            return;
        }
        const GridCell c = *chosen;
        for (Way way : {Way::Escape, Way::CloseBox, Way::CloseButton}) {
            if (!isOpen(form)) return;
            QPointer<GridView> g = c.grid;
            const int row = g->currentSourceRow() < 0 ? 0 : g->currentSourceRow();
            const std::optional<CellEntry> e = cellEntry(c, row);
            if (!e) return;
            const QString text = e->kind == u"text cell"_s ? u"Bekleyen"_s : e->text;
            if (!typeInCell(r, g, row, c.field, text)) {
                rep.notReached << g->objectName() + u'.' + c.field + u": typing opens no cell editor"_s;
                return;
            }
            QPointer<Dataset> d = c.dataset;
            const QString field = c.field;
            const bool listed = e->kind != u"text cell"_s;
            const QVariant expected = e->expected;
            // What the open editor holds (the column's length may cut what was typed).
            QString editorText = u"Bekleyen"_s;
            for (QLineEdit *le : g->findChildren<QLineEdit *>())
                if (le->isVisible() && g->treeView()->viewport()->isAncestorOf(le)) editorText = le->text();
            const auto kept = [g, d, field, listed, expected, editorText] {
                if (!g || !d) return false;
                if (listed) {
                    for (QComboBox *b : g->findChildren<QComboBox *>())
                        if (b->isVisible() && sameValue(b->currentData(), expected)) return true;
                    return d->hasCurrentRow() && sameValue(d->value(field), expected);
                }
                for (QLineEdit *le : g->findChildren<QLineEdit *>())
                    if (le->isVisible() && le->text() == editorText) return true;
                return d->hasCurrentRow() && d->value(field).toString() == editorText;
            };
            const auto stored = storedLater(d, field, listed ? expected : QVariant(editorText));
            if (!tryWayOut(r, form, way, g->objectName() + u'.' + field, kept, stored, rep, true)) return;
        }
    }

    // --- the pass -----------------------------------------------------------------------

    // Types into every editor and column, saves, checks what is stored. Returns the typed
    // values that were saved.
    QList<Typed> typeAndSave(Robot &r, QPointer<QWidget> form, SweepFormReport &rep)
    {
        QList<Typed> typed;
        for (QWidget *w : form->findChildren<QWidget *>()) {
            if (!isOpen(form)) break;
            FieldLink *l = linkOf(w);
            if (!l) continue;
            if (!takesTyping(form, w, *l)) continue;
            if (auto t = typeInto(r, form, w, *l, rep)) typed << *t;
        }
        for (const GridCell &c : isOpen(form) ? editableCells(form) : QList<GridCell>{}) {
            if (!isOpen(form) || !c.dataset->hasCurrentRow()) break;
            const int row = c.grid->currentSourceRow() < 0 ? 0 : c.grid->currentSourceRow();
            const std::optional<CellEntry> entry = cellEntry(c, row);
            if (!entry) {
                rep.notReached << c.grid->objectName() + u'.' + c.field + u": a list cell without an item a key picks"_s;
                continue;
            }
            if (!typeInCell(r, c.grid, row, c.field, entry->text)) {
                rep.notReached << c.grid->objectName() + u'.' + c.field + u": typing opens no cell editor"_s;
                continue;
            }
            rep.typed << c.grid->objectName() + u'.' + c.field + u": "_s + entry->kind;
            r.tab();
            const QVariant expected = entry->expected;
            // Tab may have moved the grid on to the next row: the typed row is read.
            const QVariant now = c.dataset->recNo() == row ? c.dataset->value(c.field) : c.dataset->rowValue(row, c.field);
            if (!sameValue(now, expected))
                rep.faults << SweepFault{rep.form, c.grid->objectName() + u'.' + c.field,
                                         u"cell typed, left with Tab: the field holds %1, %2 expected"_s.arg(show(now), show(expected))};
        }
        if (!isOpen(form)) return {};
        if (typed.isEmpty()) {
            rep.saved = u"nothing typed"_s;
            return {};
        }
        QAbstractButton *save = buttonOf(form, kSaveNames, kSaveCaptions);
        if (!save) {
            rep.saved = u"no save button"_s;
            rep.notReached << u"save and reopen: the form has no save button"_s;
            return {};
        }
        const int before = int(ui->ui().messages.size());
        ui->ui().stay = false;
        QTest::mouseClick(save, Qt::LeftButton);
        QCoreApplication::processEvents();
        const QStringList s = said(before);
        bool pending = false;
        for (const Typed &t : typed)
            if (t.dataset && t.dataset->hasUnsavedChanges()) pending = true;
        if (pending || s.join(u' ').contains(u"Hata"_s)) {
            rep.saved = u"not saved: "_s + (s.isEmpty() ? u"(no word)"_s : s.join(u" | "_s));
            // A refusal of what was typed says so; a save that does nothing and says nothing
            // is a fault.
            if (s.isEmpty() && pending) rep.faults << SweepFault{rep.form, save->objectName(), u"the save button neither saved nor said why"_s};
            return {};
        }
        rep.saved = u"saved"_s + (s.isEmpty() ? QString() : u": "_s + s.join(u" | "_s));
        QList<Typed> stored;
        for (const Typed &t : typed) {
            if (!t.dataset) continue;
            QString why;
            if (storedOnSecondConnection(t.dataset, t.field, t.expected, &why)) {
                stored << t;
                if (!why.isEmpty()) rep.notReached << t.editorName + u": "_s + why;
            } else
                rep.faults << SweepFault{rep.form, t.editorName, u"saved, but "_s + why};
        }
        return stored;
    }

    // Compares what the reopened form shows with what was typed and saved.
    void compareReopened(QWidget *form, const QList<Typed> &saved, SweepFormReport &rep)
    {
        for (const Typed &t : saved) {
            auto *w = form->findChild<QWidget *>(t.editorName);
            FieldLink *l = w ? linkOf(w) : nullptr;
            if (!l || !l->dataset()) {
                rep.notReached << t.editorName + u": not on the reopened form"_s;
                continue;
            }
            Dataset *d = l->dataset();
            if (!sameValue(d->value(t.field), t.expected) && !d->locate(t.field, t.expected)) {
                rep.notReached << t.editorName + u": the reopened form does not reach the saved row"_s;
                continue;
            }
            if (shownText(w) != t.shown && !(t.kind == u"text"_s && sameText(shownText(w), t.shown)))
                rep.faults << SweepFault{rep.form, t.editorName,
                                         u"reopened: shows \"%1\", \"%2\" was shown when saved"_s.arg(shownText(w), t.shown)};
        }
    }

    // Drops what the pass left unsaved and closes the form.
    static void closeQuietly(QPointer<QWidget> form)
    {
        if (!form) return;
        DropUnsavedChanges(datasetsOf(form));
        if (auto *d = qobject_cast<QDialog *>(form.data())) d->reject();
        else form->close();
        QCoreApplication::processEvents();
    }

    // The editors that a list opens: "Yeni", "Değiştir", a double click on its first row.
    void openEditors(Robot &r, QPointer<QWidget> form, SweepFormReport &rep, int depth)
    {
        struct Way {
            QString name;
            std::function<void()> open;
        };
        QList<Way> ways;
        if (QAbstractButton *b = buttonOf(form, kNewNames, kNewCaptions)) {
            QPointer<QAbstractButton> p = b;
            ways << Way{u"Yeni"_s, [p] { if (p) QTest::mouseClick(p, Qt::LeftButton); }};
        }
        if (QAbstractButton *b = buttonOf(form, kEditNames, kEditCaptions)) {
            QPointer<QAbstractButton> p = b;
            ways << Way{u"Değiştir"_s, [p] { if (p) QTest::mouseClick(p, Qt::LeftButton); }};
        } else {
            for (GridView *g : form->findChildren<GridView *>()) {
                if (!g->isVisibleTo(form) || g->rowCount() == 0 || g->isEditable()) continue;
                QPointer<GridView> pg = g;
                ways << Way{u"double click"_s, [pg] {
                                if (!pg) return;
                                QTreeView *v = pg->treeView();
                                const QModelIndex i = v->model()->index(0, 0);
                                QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(i).center());
                            }};
                break;
            }
        }
        for (const Way &w : ways) {
            if (!isOpen(form)) return;
            SweepFormReport sub;
            const bool opened = capture(w.open, [&](QWidget *editor) {
                sub.form = editor->objectName();
                if (editor == form.data()) return;
                passOver(editor, sub, depth + 1);
            });
            (void)r;
            if (!opened || sub.form.isEmpty()) {
                rep.editors << w.name + u": opens no form"_s;
                continue;
            }
            join(rep, sub, w.name);
        }
    }

    // The line of a form that another opened goes into the line of the one that opened it.
    static void join(SweepFormReport &rep, const SweepFormReport &sub, const QString &way)
    {
        rep.editors << way + u": "_s + sub.form + u" ("_s + QString::number(sub.typed.size()) + u" fields)"_s;
        for (const QString &e : sub.editors) rep.editors << sub.form + u": "_s + e;
        rep.typed << sub.typed;
        rep.faults << sub.faults;
        for (const QString &n : sub.notReached) rep.notReached << sub.form + u": "_s + n;
        for (const QString &x : sub.exits) rep.exits << sub.form + u": "_s + x;
    }

    void passOver(QWidget *formWidget, SweepFormReport &rep, int depth)
    {
        QPointer<QWidget> form = formWidget;
        if (rep.form.isEmpty()) rep.form = nameOf(form);
        QApplication::setActiveWindow(form);
        Robot r(form);
        if (checkCaptions) {
            // A report window with criteria of its own is listed once, so that its grids show
            // the columns of their rows.
            auto *list = form->findChild<QPushButton *>(u"btnList"_s);
            if (list && list->isVisibleTo(form) && list->isEnabled()) {
                r.click(u"btnList"_s);
                rep.editors << u"Listele: listed"_s;
            }
            if (isOpen(form)) rawCaptions(form, rep);
        }
        if (isOpen(form)) SweepColumns::checkGrids(form, nameOf(form), rep);
        if (!isOpen(form)) return;
        const QList<Typed> saved = typeAndSave(r, form, rep);
        if (isOpen(form)) waysOut(r, form, rep);
        if (isOpen(form) && depth == 0) openEditors(r, form, rep, depth);
        if (isOpen(form) && formSteps) {
            SweepSteps steps;
            steps.robot = &r;
            steps.report = &rep;
            steps.depth = depth;
            steps.next = [this, &rep, depth](const QString &way, const std::function<void()> &press) {
                follow = Follow{way, &rep, depth, int(handlers.size()) - 1, int(ui->ui().messages.size())};
                press();
                QCoreApplication::processEvents();
            };
            steps.waysOut = [this, &r, form, &rep](QWidget *editor, const std::function<bool()> &kept) {
                for (Way way : {Way::Escape, Way::CloseBox, Way::CloseButton}) {
                    if (!isOpen(form) || !focusInto(editor)) return;
                    if (!tryWayOut(r, form, way, nameOf(editor), kept, [] { return false; }, rep)) return;
                }
            };
            formSteps(form, steps);
        }
        if (isOpen(form)) SweepColumns::checkPrints(form, nameOf(form), rep);
        // A form a step closed on its way on ("Tamam") is not closed again: that would be
        // its "Vazgeç".
        if (isOpen(form) || !follow) closeQuietly(form);
        if (!saved.isEmpty()) reopenAfterSave = saved;
    }
    QList<Typed> reopenAfterSave;

    // The reports' grids: a shown column headed by its field name (a name with an underscore
    // where a caption belongs) is a fault of the form.
    bool checkCaptions = false;
    static void rawCaptions(QWidget *form, SweepFormReport &rep)
    {
        for (GridView *g : form->findChildren<GridView *>()) {
            if (!g->isVisibleTo(form)) continue;
            for (const QString &field : g->visibleFields()) {
                const GridColumn *c = g->column(field);
                if (c && field.contains(u'_') && c->caption.compare(field, Qt::CaseInsensitive) == 0)
                    rep.faults << SweepFault{nameOf(form), g->objectName() + u'.' + field, u"the column is headed by its field name"_s};
            }
        }
    }

    // A menu or a modal window that blocks outside the UI service would hold the sweep: the
    // watchdog closes it and the form's line names it.
    QTimer watchdog;
    QStringList blocked, popups;
    void watch()
    {
        if (QWidget *p = QApplication::activePopupWidget()) {
            popups << QString::fromLatin1(p->metaObject()->className());
            p->close();
        }
        // A report's own progress display (with "İptal") is modal while its statement runs.
        const auto reportProgress = [](QWidget *m) { return ReportRunActive() && m->objectName() == u"ReportProgress"_s; };
        if (QWidget *m = QApplication::activeModalWidget(); m && !inHandler.contains(m) && !reportProgress(m)) {
            blocked << QString::fromLatin1(m->metaObject()->className()) + u' ' + m->objectName();
            if (auto *d = qobject_cast<QDialog *>(m)) d->reject();
            else m->close();
        }
    }
    QList<QWidget *> inHandler;   // the dialogs the sweep drives (shown, not run in a loop)

    Impl()
    {
        watchdog.setInterval(2000);
        QObject::connect(&watchdog, &QTimer::timeout, [this] { watch(); });
        watchdog.start();
        env = std::make_unique<StartupTestEnv>();
        const TestDatabase &t = TestDatabase::instance();
        DM1().Database1().open(t.appSettings(t.firmSchema()));
        SetMainConnection(&DM1().Database1());
        DM1().UniConnection1().open(t.appSettings(t.firmSchema()));
        DM1().ADOConnection1().open(t.appSettings(t.firmSchema()));
        second.open(t.appSettings(t.firmSchema()));
        CurrentUser = CommandTestAdministrator();
        ConnectNeighbours();
    }

    // A fresh scripted user for each pass.
    void freshUi()
    {
        ui.reset();
        ui = std::make_unique<SweepUiScope>();
        ui->ui().setDialogFallback([this](QDialog *d) {
            if (handlers.empty()) return int(QDialog::Rejected);
            const auto h = handlers.back();
            return h(d);
        });
    }
};

FormSweep::FormSweep() : d(std::make_unique<Impl>()) {}
void FormSweep::setFormSteps(std::function<void(QWidget *, SweepSteps &)> steps) { d->formSteps = std::move(steps); }
FormSweep::~FormSweep()
{
    d->mainWindow.reset();
    d->ui.reset();
    SetMainConnection(nullptr);
    CurrentUser = t_user();
}

QList<SweepTarget> FormSweep::targets(const QString &subsystem)
{
    QList<SweepTarget> all;
    for (const MainCommand &c : MainWindowCommands()) {
        if (!c.isConnected() || c.isSubmenu || c.component == u"btnCikis"_s || c.component == u"k1"_s) continue;
        const QString component = c.component;
        all << SweepTarget{subsystemOf(c.routine), u"command"_s, component, c.rule.isAlways() ? QString() : u"rule"_s,
                           [component](TAnaForm &w) { w.click(component); }};
    }
    const auto slot = [&](const char *sub, const char *name, std::function<void()> open) {
        all << SweepTarget{QString::fromLatin1(sub), u"neighbour"_s, QString::fromLatin1(name), {},
                           [open](TAnaForm &) { open(); }};
    };
    slot("parts", "pickStockItem", [] { Neighbours().pickStockItem(0); });
    slot("parts", "pickAccountRecord", [] { Neighbours().pickAccountRecord(0, QString()); });
    slot("workshop", "pickVehicle", [] { Neighbours().pickVehicle(0, 0, 0); });
    slot("workshop", "showVehicleCard", [] { Neighbours().showVehicleCard(firstValue(u"SELECT MIN(SASE_NO) FROM ARAC"_s).toString(), false); });
    slot("workshop", "showDocumentForm", [] {
        const PgResult r = MainConnection().exec(u"SELECT BEL_TIP, BEL_ID FROM BELGEFORM ORDER BY BEL_ID LIMIT 1"_s);
        Neighbours().showDocumentForm(r.value(0, 0).toInt(), r.value(0, 1).toInt());
    });
    slot("workshop", "pickLabourOperation", [] {
        TDonPara p;
        Neighbours().pickLabourOperation(0, p);
    });
    slot("claims", "showControlForm", [] { Neighbours().showControlForm(firstValue(u"SELECT MIN(KF_ID) FROM KONTFORMM"_s).toInt()); });
    slot("claims", "showTechnicalCampaignStatements", [] { Neighbours().showTechnicalCampaignStatements(); });
    slot("core", "pickHqPersonnel", [] { g_pickHqPersonnel(0, 0); });
    slot("core", "showDocuments", [] { Neighbours().showDocuments(102, firstValue(u"SELECT MIN(TDT_NO) FROM TDTFORM"_s), 0, 0); });
    slot("core", "showChangeHistory", [] { Neighbours().showChangeHistory(u"STOK"_s, QVariant(1)); });
    if (Neighbours().pickVehicleModel) slot("core", "pickVehicleModel", [] { Neighbours().pickVehicleModel(0); });
    if (Neighbours().pickColor) slot("core", "pickColor", [] { Neighbours().pickColor(0); });
    for (const LauncherButton &b : LauncherButtons()) {
        if (!b.run) continue;
        const QString component = b.component;
        all << SweepTarget{u"reports"_s, u"launcher"_s, component, b.tag ? u"report right"_s : QString(), [component](TAnaForm &) {
                               auto *launcher = new TFormListe;
                               launcher->show();
                               if (QPushButton *p = launcher->button(component); p && p->isEnabled()) QTest::mouseClick(p, Qt::LeftButton);
                               delete launcher;
                           }};
    }
    QList<SweepTarget> mine;
    for (const SweepTarget &t : all)
        if (t.subsystem == subsystem) mine << t;
    return mine;
}

SweepFormReport FormSweep::sweep(const SweepTarget &target)
{
    SweepFormReport rep;
    rep.target = target.origin + u' ' + target.name;
    d->checkCaptions = target.subsystem == u"reports"_s;
    CurrentUser = CommandTestAdministrator();
    d->freshUi();
    d->mainWindow = std::make_unique<TAnaForm>();
    ApplyMainWindowCommands(*d->mainWindow);
    d->mainWindow->show();
    d->reopenAfterSave.clear();
    d->blocked.clear();
    d->popups.clear();
    TAnaForm &w = *d->mainWindow;
    struct Blocked {
        FormSweep::Impl *d;
        SweepFormReport &rep;
        ~Blocked()
        {
            for (const QString &b : d->blocked)
                rep.faults << SweepFault{rep.form, b, u"blocks outside the UI service (closed by the sweep)"_s};
            for (const QString &p : d->popups)
                rep.notReached << p + u": a popup the pass opened, closed by the sweep"_s;
        }
    } blockedReport{d.get(), rep};
    if (target.origin == u"command"_s && !w.isComponentEnabled(target.name)) {
        rep.notReached << u"the item is disabled for the administrator"_s;
        return rep;
    }
    const bool opened = d->capture([&] { target.open(w); }, [&](QWidget *form) { d->passOver(form, rep, 0); });
    if (!opened) {
        const QStringList s = d->said(0);
        rep.notReached << u"opens no form of its own"_s + (s.isEmpty() ? QString() : u" (says: "_s + s.join(u" | "_s) + u')');
        return rep;
    }
    if (!d->reopenAfterSave.isEmpty()) {
        const QList<Typed> saved = d->reopenAfterSave;
        const bool again = d->capture([&] { target.open(w); }, [&](QWidget *form) {
            d->compareReopened(form, saved, rep);
            Impl::closeQuietly(form);
        });
        if (!again) rep.notReached << u"reopen: the second open shows no form"_s;
    }
    return rep;
}

SweepFormReport FormSweep::sweepWithoutRights(const SweepTarget &target)
{
    SweepFormReport rep;
    rep.target = target.origin + u' ' + target.name;
    t_user none;
    none.login = u"haksiz"_s;
    none.name = u"Yetkisiz Kullanıcı"_s;
    none.org_tip = 3;
    CurrentUser = none;
    d->freshUi();
    d->mainWindow = std::make_unique<TAnaForm>();
    ApplyMainWindowCommands(*d->mainWindow);
    d->mainWindow->show();
    TAnaForm &w = *d->mainWindow;
    if (target.origin == u"command"_s && !target.rightsRule.isEmpty()) {
        if (w.isComponentEnabled(target.name))
            rep.faults << SweepFault{target.name, u"(item)"_s, u"enabled for a user without the right"_s};
        rep.form = target.name;
        return rep;
    }
    // Open to everyone: what opens keeps no typed row without the right to write.
    const bool opened = d->capture([&] { target.open(w); }, [&](QWidget *form) {
        rep.form = nameOf(form);
        QPointer<QWidget> f = form;
        Robot r(form);
        for (QWidget *e : form->findChildren<QWidget *>()) {
            FieldLink *l = linkOf(e);
            if (!l || !takesTyping(form, e, *l)) continue;
            rep.typed << l->fieldName() + u": open to a user without rights"_s;
        }
        Impl::closeQuietly(f);
    });
    if (!opened) rep.notReached << u"opens no form for a user without rights"_s;
    CurrentUser = CommandTestAdministrator();
    return rep;
}

QString FormSweep::describe(const SweepFormReport &r)
{
    QStringList faults;
    for (const SweepFault &f : r.faults) faults << f.field + u": "_s + f.fault;
    return u"%1 -> %2 | typed %3 | %4 | exits: %5 | editors: %6 | not reached: %7 | faults: %8"_s.arg(
        r.target, r.form.isEmpty() ? u"-"_s : r.form, QString::number(r.typed.size()), r.saved.isEmpty() ? u"-"_s : r.saved,
        r.exits.isEmpty() ? u"-"_s : r.exits.join(u"; "_s), r.editors.isEmpty() ? u"-"_s : r.editors.join(u"; "_s),
        r.notReached.isEmpty() ? u"-"_s : r.notReached.join(u"; "_s), faults.isEmpty() ? u"-"_s : faults.join(u"; "_s));
}
