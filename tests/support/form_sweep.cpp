#include "tests/support/form_sweep.h"
#include "tests/support/sweep_columns.h"

#include "velmora/commands.h"
#include "velmora/neighbours.h"

#include "claims/claims_services.h"
#include "core/admin_forms/admin_entries.h"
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
#include "tests/support/sweep_second_user.h"
#include "tests/support/test_db.h"
#include "tests/support/user_login.h"
#include "tests/velmora/administrator.h"
#include "workshop/workshop_services.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QSpinBox>
#include <QPushButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QHeaderView>
#include <QLocale>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QAction>
#include <QMenu>
#include <QCheckBox>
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

// The text typed; the pass without rights types another, so that what it stores cannot be
// taken for what the administrator's pass stored before.
const QString kAdminText = u"İĞNE ışık Şğ"_s;
const QString kNoRightsText = u"YETKİSİZ Çöü"_s;
QString kText = kAdminText;

// A code a code box takes (letters A-Z and digits), other than what the box holds.
QString codeText(const QString &now) { return now.trimmed() == u"AB12"_s ? u"CD34"_s : u"AB12"_s; }

// What a box shows when a key was lost rather than refused: the text it held before with the
// rest of the typing after it, or the typing without its first key. A box that refuses
// characters (a code box) shows neither.
bool keyLost(const QString &shown, const QString &before, const QString &typed)
{
    if (!before.isEmpty() && shown != before && shown.startsWith(before)) return true;
    return !typed.isEmpty() && shown == typed.mid(1);
}

QString numberText(const QString &now) { return now.trimmed() == u"4321"_s ? u"5678"_s : u"4321"_s; }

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
    // A plain spin box, tick or combo a form binds through a link of its own (the link is the
    // editor's child).
    if (qobject_cast<QAbstractSpinBox *>(w) || qobject_cast<QAbstractButton *>(w) || qobject_cast<QComboBox *>(w)
        || qobject_cast<QLineEdit *>(w))
        return w->findChild<FieldLink *>(QString(), Qt::FindDirectChildrenOnly);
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

// Clicks the tab of the page that holds w (outer tab widgets first), as a user brings a
// page of a form to the front; returns the tabs clicked with the index each showed before,
// for showTabs() to click back.
QList<std::pair<QPointer<QTabWidget>, int>> showPageOf(QWidget *form, QWidget *w)
{
    QList<std::pair<QPointer<QTabWidget>, int>> clicked;
    QList<std::pair<QTabWidget *, int>> chain;   // tab widget, index of the page holding w
    for (QWidget *p = w; p && p != form; p = p->parentWidget()) {
        auto *stack = qobject_cast<QStackedWidget *>(p->parentWidget());
        auto *tabs = stack ? qobject_cast<QTabWidget *>(stack->parentWidget()) : nullptr;
        if (tabs && tabs->indexOf(p) >= 0) chain.prepend({tabs, tabs->indexOf(p)});
    }
    for (const auto &[tabs, i] : chain) {
        if (i == tabs->currentIndex() || !tabs->isTabEnabled(i) || !tabs->isTabVisible(i)) continue;
        const int before = tabs->currentIndex();
        QTabBar *bar = tabs->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
        QCoreApplication::processEvents();
        if (tabs->currentIndex() == i) clicked.prepend({tabs, before});
    }
    return clicked;
}

void showTabs(const QList<std::pair<QPointer<QTabWidget>, int>> &tabs)
{
    for (const auto &[t, i] : tabs)
        if (t && t->currentIndex() != i) {
            QTabBar *bar = t->tabBar();
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
            QCoreApplication::processEvents();
        }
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
    QString formName;         // the window typed into
    QString sql;              // the dataset's statement when typed (a reopened grid over the same rows)
    QVariantMap params;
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

const QStringList kSaveNames{u"btnSakla"_s, u"btnKaydet"_s, u"BtnSakla"_s, u"btnSave"_s, u"BtnKaydet"_s, u"navPost"_s};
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

QVariantMap paramsOf(const Dataset *d)
{
    QVariantMap params;
    for (const QString &p : d->paramNames()) params.insert(p, d->param(p));
    return params;
}

// A cell a user types into: of a core grid, or of a plain item view over a dataset's model
// (a form's own table), editable, over a dataset with a current row.
struct GridCell {
    GridView *grid = nullptr;            // null for a plain view
    QAbstractItemView *view = nullptr;   // the view the cell is clicked in
    Dataset *dataset = nullptr;
    QString field;
    QString name() const { return (grid ? grid->objectName() : nameOf(view)) + u'.' + field; }
    bool plain() const { return !grid; }
    int currentRow() const
    {
        const int r = grid ? grid->currentSourceRow() : view->currentIndex().row();
        return r >= 0 ? r : (dataset->recNo() >= 0 ? dataset->recNo() : 0);
    }
    QModelIndex index(int row) const
    {
        if (grid) {
            const int col = grid->columnIndex(field);
            return col < 0 ? QModelIndex() : grid->gridModel()->indexOfSourceRow(row, col);
        }
        auto *m = qobject_cast<DatasetModel *>(view->model());
        const int col = m ? m->columnOfField(field) : -1;
        return col < 0 ? QModelIndex() : m->index(row, col);
    }
    QVariant value(int row) const { return dataset->recNo() == row ? dataset->value(field) : dataset->rowValue(row, field); }
};

// Clicks the cell and types: the first key opens the cell's editor. False when the click does
// not reach the cell or no editor opens (the view takes no typing there). A tick cell takes
// Space and opens no editor: true when the click reached it.
bool typeInCell(Robot &r, const GridCell &c, int row, const QString &text, bool tick = false)
{
    QAbstractItemView *v = c.view;
    const QModelIndex i = c.index(row);
    if (!i.isValid()) return false;
    if (auto *tv = qobject_cast<QTreeView *>(v); tv && tv->isColumnHidden(i.column())) return false;
    v->scrollTo(i);
    const QVariant before = tick ? c.value(row) : QVariant();
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(i).center());
    QCoreApplication::processEvents();
    if (v->currentIndex().row() != i.row() || v->currentIndex().column() != i.column()) return false;
    if (tick) {
        // A click on the box ticks it; a click beside it takes Space.
        if (c.value(row) == before) r.key(Qt::Key_Space);
        return true;
    }
    r.type(text);
    for (QWidget *w : v->viewport()->findChildren<QWidget *>())
        if (w->isVisible()) return true;
    return false;
}

// The open cell editor of the view, if any.
QWidget *openCellEditor(QAbstractItemView *v)
{
    for (QWidget *w : v->viewport()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (w->isVisible()) return w;
    return nullptr;
}

// What a user types into a cell and what the field should then hold. A cell over a list
// (a drop-down of the grid's cells, or a column over a value list) is typed by the first
// word of an item's caption, one that no other caption starts with, and holds that item's
// value; an editable drop-down takes text as a text cell does. A date cell takes ddMMyyyy;
// a tick cell Space.
struct CellEntry {
    QString kind;   // "text cell", "number cell", "list cell", "date cell", "tick cell"
    QString text;
    QVariant expected;
};

std::optional<CellEntry> cellEntry(const GridCell &c, int row)
{
    const Field *f = c.dataset->findField(c.field);
    QVector<ValueListItem> items;
    auto *cells = c.grid ? c.grid->findChild<GridCells *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    const GridCellSpec *spec = cells ? cells->spec(c.field) : nullptr;
    if (spec && spec->kind == GridCellSpec::CheckBox) {
        const QVariant now = c.value(row);
        const bool on = !now.isNull() && now.toString() == spec->checkedValue.toString();
        return CellEntry{u"tick cell"_s, QString(), on ? spec->uncheckedValue : spec->checkedValue};
    }
    if (spec && spec->kind == GridCellSpec::Button) return std::nullopt;
    if (spec && spec->kind == GridCellSpec::DropDown) {
        if (!spec->editable) items = cells->listFor(c.field, row);
    } else if (const GridColumn *col = c.grid ? c.grid->column(c.field) : nullptr; !spec && col && !col->valueListName.isEmpty()) {
        if (const ValueList *l = ValueLists::instance().find(col->valueListName)) items = l->items();
    }
    if (items.isEmpty()) {
        if (isDate(f->type())) {
            const QVariant now = c.value(row);
            const QDate want = now.toDate() == QDate(2026, 3, 15) || now.toDateTime().date() == QDate(2026, 3, 15) ? QDate(2026, 4, 16)
                                                                                                                 : QDate(2026, 3, 15);
            return CellEntry{u"date cell"_s, want.toString(u"ddMMyyyy"_s), want};
        }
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
    const auto takes = [](Dataset *d, const QString &name) {
        Field *f = d->findField(name);
        if (!f || f->isReadOnly() || f->kind() != FieldKind::Data) return false;
        return f->type() == QMetaType::QString || isNumber(f->type()) || isDate(f->type()) || f->type() == QMetaType::Bool;
    };
    QList<QAbstractItemView *> ofGrids;
    for (GridView *g : form->findChildren<GridView *>()) {
        ofGrids << g->treeView() << g->fixedView();
        auto *m = qobject_cast<DatasetModel *>(g->sourceModel());
        Dataset *d = m ? m->dataset() : nullptr;
        if (!g->isVisibleTo(form) || !g->isEnabled() || !g->isEditable() || !d || !d->hasCurrentRow() || d->isReadOnly()) continue;
        for (const QString &name : g->visibleFields()) {
            const GridColumn *c = g->column(name);
            if (!c || c->readOnly || !takes(d, name)) continue;
            cells << GridCell{g, g->treeView(), d, name};
        }
    }
    // Plain views over a dataset's model, such as a form's table of counterparts.
    for (QAbstractItemView *v : form->findChildren<QAbstractItemView *>()) {
        if (ofGrids.contains(v)) continue;
        auto *m = qobject_cast<DatasetModel *>(v->model());
        Dataset *d = m ? m->dataset() : nullptr;
        if (!v->isVisibleTo(form) || !v->isEnabled() || !d || !d->hasCurrentRow() || d->isReadOnly()) continue;
        if (v->editTriggers() == QAbstractItemView::NoEditTriggers) continue;
        for (int col = 0; col < m->columnCount(); ++col) {
            const int fi = m->fieldIndexOfColumn(col);
            if (fi < 0) continue;
            const QString name = d->fieldAt(fi).name();
            if (!(m->flags(m->index(0, col)) & Qt::ItemIsEditable) || !takes(d, name)) continue;
            cells << GridCell{nullptr, v, d, name};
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

// The eyes other test files give the pass (see SweepEye in form_sweep.h).
std::vector<SweepEye> &eyeList()
{
    static std::vector<SweepEye> list;
    return list;
}

// Each eye's file adds its eye here, one call a line.
void installSweepEyes()
{
    static bool done = false;
    if (done) return;
    done = true;
}

QList<SweepEye> eyes(SweepEye::At at)
{
    installSweepEyes();
    QList<SweepEye> all;
    for (const SweepEye &e : eyeList())
        if (e.at == at) all << e;
    return all;
}

// A print, preview or export button of a form, for the print eyes.
bool isPrintButton(QAbstractButton *b)
{
    QString caption = b->text();
    caption.remove(u'&');
    const QString name = b->objectName();
    for (const char *c : {"Yazdır", "Önizle", "Excel", "PDF", "Baskı"})
        if (caption.contains(QString::fromUtf8(c), Qt::CaseInsensitive)) return true;
    for (const char *n : {"Print", "Yazdir", "Excel", "Export", "Onizle", "Pdf"})
        if (name.contains(QLatin1String(n), Qt::CaseInsensitive)) return true;
    return false;
}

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
        // A box that offers choices while it is typed into opens its list below itself: the
        // pointer, wherever an earlier click left it, is put on the box, so that the list
        // never opens under it (an item under the pointer is taken as the user's pick).
        if (auto *e = qobject_cast<QLineEdit *>(w); e && e->completer()) QTest::mouseMove(e, QPoint(2, 2));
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
            rep.made(u"field holds what was typed"_s);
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
            QString text = fitted(kText, e, f);
            const QString before = e->text();
            if (!enterInto(r, e, text)) {
                rep.notReached << typed.editorName + u": does not take the focus"_s;
                return std::nullopt;
            }
            // A code box takes letters A-Z and digits only, key by key: it gets a code.
            if (!sameText(e->displayText(), text) && isOpen(form) && !keyLost(e->displayText(), before, text)) {
                bool taken = false;
                for (const QString &candidate : {codeText(e->text()), numberText(e->text())}) {
                    const QString code = fitted(candidate, e, f);
                    if (enterInto(r, e, code) && e->displayText() == code) {
                        entry += candidate.at(0).isDigit() ? u" (digits only)"_s : u" (a code: A-Z and digits)"_s;
                        text = code;
                        taken = true;
                        break;
                    }
                }
                if (!taken) enterInto(r, e, text);
            }
            // What the box shows is what was typed, from its first key.
            rep.made(u"shown after Tab"_s);
            if (!sameText(e->displayText(), text))
                rep.faults << SweepFault{rep.form, typed.editorName,
                                         u"text \"%1\" typed, left with Tab: shows \"%2\""_s.arg(text, e->displayText())};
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
        if (auto *de = qobject_cast<OptionalDateEdit *>(w)) {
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
        if (auto *s = qobject_cast<QAbstractSpinBox *>(w); s && !qobject_cast<QDateTimeEdit *>(w)) {
            // A spin box takes a number typed over what it shows: one it does not hold now,
            // so that a dropped first key or a lost step shows.
            entry += u"spin"_s;
            auto *ds = qobject_cast<QDoubleSpinBox *>(s);
            auto *is = qobject_cast<QSpinBox *>(s);
            if (!ds && !is) {
                rep.notReached << typed.editorName + u": a spin box of a kind the sweep does not know"_s;
                return std::nullopt;
            }
            const double min = ds ? ds->minimum() : is->minimum(), max = ds ? ds->maximum() : is->maximum();
            const double now = ds ? ds->value() : is->value();
            const bool decimals = ds && ds->decimals() > 0 && max >= 401 && min <= 400;
            double want = decimals ? 400.25 : qBound(min, 12.0, max);
            if (qAbs(want - now) < 0.001) want = decimals ? 401.5 : qBound(min, 7.0, max);
            if (qAbs(want - now) < 0.001) want = qBound(min, now + 1, max);
            const QString text = decimals ? QLocale(QLocale::Turkish, QLocale::Turkey).toString(want, 'f', 2)
                                          : QString::number(want, 'f', 0);
            if (!focusInto(s)) return std::nullopt;
            r.selectAll();
            r.type(text);
            r.tab();
            rep.made(u"shown after Tab"_s);
            const double shownNow = ds ? ds->value() : is->value();
            if (qAbs(shownNow - want) > 0.001)
                rep.faults << SweepFault{rep.form, typed.editorName,
                                         u"spin \"%1\" typed, left with Tab: shows \"%2\""_s.arg(text, s->text())};
            return check(u"spin \"%1\""_s.arg(text), decimals ? QVariant(want) : QVariant(int(want))) ? std::optional(typed)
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

    // The editors no field backs (a form's own boxes, criteria, search and filter boxes, or a
    // form that binds by hand): text and numbers are typed, left with Tab, and must show what
    // was typed from its first key; then what they held is put back, so that the form's lists
    // keep their rows. A box that refuses with a word, or that empties itself when it is left
    // (a code looked up and cleared), is listed with that reason.
    void typeUnbound(Robot &r, QPointer<QWidget> form, SweepFormReport &rep)
    {
        const auto inside = [&](QWidget *w) {
            for (QWidget *p = w->parentWidget(); p && p != form; p = p->parentWidget())
                if (qobject_cast<QAbstractItemView *>(p) || qobject_cast<QComboBox *>(p) || qobject_cast<QAbstractSpinBox *>(p)
                    || qobject_cast<GridView *>(p))
                    return true;
            return false;
        };
        QList<QPointer<QWidget>> all;
        for (QWidget *w : form->findChildren<QWidget *>()) all << w;   // typing may rebuild some
        for (const QPointer<QWidget> &w : all) {
            if (!isOpen(form)) return;
            if (!w) continue;
            if (FieldLink *l = linkOf(w); l && l->dataset()) continue;
            if (!w->isVisibleTo(form) || !w->isEnabled() || w->focusPolicy() == Qt::NoFocus || inside(w)) continue;
            auto *e = qobject_cast<QLineEdit *>(w);
            auto *is = qobject_cast<QSpinBox *>(w);
            auto *ds = qobject_cast<QDoubleSpinBox *>(w);
            if (e && (e->isReadOnly() || qobject_cast<QAbstractSpinBox *>(w->parentWidget()))) continue;
            if ((is && is->isReadOnly()) || (ds && ds->isReadOnly())) continue;
            if (!e && !is && !ds) continue;
            const QString name = nameOf(w);
            if (e && (e->validator() || !e->inputMask().isEmpty() || e->echoMode() != QLineEdit::Normal)) {
                rep.skip(u"shown after Tab"_s, name, e->validator() ? u"a box with a validator of its own (a code or number box)"_s
                                                         : !e->inputMask().isEmpty() ? u"a masked box"_s : u"a password box"_s);
                continue;
            }
            const int saidBefore = int(ui->ui().messages.size());
            if (e) {
                const QString was = e->text();
                QString text = kText;
                if (e->maxLength() > 0) text = text.left(e->maxLength());
                if (sameText(text, was)) text = text.left(qMax(1, text.size() - 1));
                rep.typed << name + u": unbound text"_s;
                if (!enterInto(r, e, text)) {
                    rep.skip(u"shown after Tab"_s, name, u"does not take the focus"_s);
                    continue;
                }
                if (!isOpen(form)) return;
                // A code box takes letters A-Z and digits only, key by key: it gets a code.
                if (e && int(ui->ui().messages.size()) == saidBefore && !e->text().isEmpty() && !sameText(e->displayText(), text)
                    && !keyLost(e->displayText(), was, text)) {
                    for (const QString &code : {codeText(was), numberText(was)})
                        if (enterInto(r, e, code) && e && e->displayText() == code) {
                            rep.typed.last() += code.at(0).isDigit() ? u" (digits only)"_s : u" (a code: A-Z and digits)"_s;
                            text = code;
                            break;
                        }
                    if (!isOpen(form) || !e) return;
                }
                if (int(ui->ui().messages.size()) != saidBefore) {
                    rep.skip(u"shown after Tab"_s, name, u"refused: "_s + said(saidBefore).join(u" | "_s));
                } else if (e->text().isEmpty()) {
                    rep.skip(u"shown after Tab"_s, name, u"the form empties the box when it is left"_s);
                } else {
                    rep.made(u"shown after Tab"_s);
                    if (!sameText(e->displayText(), text))
                        rep.faults << SweepFault{rep.form, name,
                                                 u"unbound text \"%1\" typed, left with Tab: shows \"%2\""_s.arg(text, e->displayText())};
                }
                if (e && isOpen(form) && focusInto(e)) {
                    r.selectAll();
                    if (was.isEmpty()) r.key(Qt::Key_Backspace);
                    else r.type(was);
                    r.tab();
                }
                continue;
            }
            QAbstractSpinBox *s = is ? static_cast<QAbstractSpinBox *>(is) : ds;
            const double min = ds ? ds->minimum() : is->minimum(), max = ds ? ds->maximum() : is->maximum();
            const double now = ds ? ds->value() : is->value();
            double want = qBound(min, 12.0, max);
            if (qAbs(want - now) < 0.001) want = qBound(min, 7.0, max);
            if (qAbs(want - now) < 0.001) {
                rep.skip(u"shown after Tab"_s, name, u"a spin box with one value"_s);
                continue;
            }
            rep.typed << name + u": unbound spin"_s;
            if (!focusInto(s)) {
                rep.skip(u"shown after Tab"_s, name, u"does not take the focus"_s);
                continue;
            }
            const QString text = QString::number(want, 'f', 0);
            r.selectAll();
            r.type(text);
            r.tab();
            if (!isOpen(form)) return;
            if (int(ui->ui().messages.size()) != saidBefore) {
                rep.skip(u"shown after Tab"_s, name, u"refused: "_s + said(saidBefore).join(u" | "_s));
            } else {
                rep.made(u"shown after Tab"_s);
                const double shownNow = ds ? ds->value() : is->value();
                if (qAbs(shownNow - want) > 0.001)
                    rep.faults << SweepFault{rep.form, name, u"unbound spin \"%1\" typed, left with Tab: shows \"%2\""_s.arg(text, s->text())};
            }
            if (s && isOpen(form) && focusInto(s)) {
                r.selectAll();
                r.type(ds ? QLocale(QLocale::Turkish, QLocale::Turkey).toString(now, 'f', ds->decimals()) : QString::number(now, 'f', 0));
                r.tab();
            }
        }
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

    // The kind of pending change an editor takes, for the ways out ("" when none).
    static QString pendingKind(QWidget *w, FieldLink &l)
    {
        const QMetaType::Type t = l.field()->type();
        if (auto *e = qobject_cast<QLineEdit *>(w)) {
            if (!e->inputMask().isEmpty()) return {};
            return isDate(t) ? u"date"_s : isNumber(t) ? u"number"_s : u"text"_s;
        }
        if (qobject_cast<QPlainTextEdit *>(w)) return u"memo"_s;
        if (qobject_cast<OptionalDateEdit *>(w)) return u"date box"_s;
        if (qobject_cast<QSpinBox *>(w) || qobject_cast<QDoubleSpinBox *>(w)) return u"spin"_s;
        if (qobject_cast<QCheckBox *>(w)) return u"tick"_s;
        if (auto *c = qobject_cast<QComboBox *>(w); c && c->count() >= 2) return u"combo"_s;
        return {};
    }

    // Leaves a change pending in the editor (no Tab); the value it should store, or none when
    // the editor took nothing.
    std::optional<QVariant> leavePending(Robot &r, QWidget *w, FieldLink &l, const QString &kind)
    {
        if (!focusInto(w)) return std::nullopt;
        if (kind == u"text"_s || kind == u"memo"_s) {
            r.selectAll();
            r.type(u"Bekleyen"_s);
            return QVariant(u"Bekleyen"_s);
        }
        if (kind == u"number"_s) {
            r.selectAll();
            r.type(u"321"_s);
            return QVariant(321);
        }
        if (kind == u"date"_s) {
            r.selectAll();
            r.type(u"16042026"_s);
            return QVariant(QDate(2026, 4, 16));
        }
        if (kind == u"date box"_s) {
            r.key(Qt::Key_Delete);
            r.type(u"16042026"_s);
            return QVariant(QDate(2026, 4, 16));
        }
        if (kind == u"spin"_s) {
            auto *ds = qobject_cast<QDoubleSpinBox *>(w);
            auto *is = qobject_cast<QSpinBox *>(w);
            const double min = ds ? ds->minimum() : is->minimum(), max = ds ? ds->maximum() : is->maximum();
            const double now = ds ? ds->value() : is->value();
            double want = qBound(min, 9.0, max);
            if (qAbs(want - now) < 0.001) want = qBound(min, 8.0, max);
            if (qAbs(want - now) < 0.001) return std::nullopt;
            r.selectAll();
            r.type(QString::number(want, 'f', 0));
            return QVariant(int(want));
        }
        // A tick and a pick are written at once: the row is in edit when the way out is tried.
        const QVariant was = l.field() ? l.field()->value() : QVariant();
        r.key(kind == u"tick"_s ? Qt::Key_Space : (qobject_cast<QComboBox *>(w)->currentIndex() + 1 < qobject_cast<QComboBox *>(w)->count() ? Qt::Key_Down : Qt::Key_Up));
        const QVariant now = l.field() ? l.field()->value() : QVariant();
        if (now == was) return std::nullopt;   // the key changed nothing: no change to keep
        return now;
    }

    // The kind of pending change a box no field backs takes ("" when none): a text box (not
    // masked, no password), a memo, a spin box, a tick, a combo of two items or more; not a
    // part of a list, a combo or a spin box.
    static QString unboundKind(QWidget *form, QWidget *w)
    {
        if (FieldLink *l = linkOf(w); l && l->dataset()) return {};
        if (!w->isVisibleTo(form) || !w->isEnabled() || w->focusPolicy() == Qt::NoFocus) return {};
        for (QWidget *p = w->parentWidget(); p && p != form; p = p->parentWidget())
            if (qobject_cast<QAbstractItemView *>(p) || qobject_cast<QComboBox *>(p) || qobject_cast<QAbstractSpinBox *>(p)
                || qobject_cast<GridView *>(p))
                return {};
        if (auto *e = qobject_cast<QLineEdit *>(w))
            return e->isReadOnly() || !e->inputMask().isEmpty() || e->echoMode() != QLineEdit::Normal ? QString()
                   : e->validator() ? u"unbound number"_s : u"unbound text"_s;
        if (auto *m = qobject_cast<QPlainTextEdit *>(w)) return m->isReadOnly() ? QString() : u"unbound memo"_s;
        if (auto *s = qobject_cast<QAbstractSpinBox *>(w); s && (qobject_cast<QSpinBox *>(w) || qobject_cast<QDoubleSpinBox *>(w)))
            return s->isReadOnly() ? QString() : u"unbound spin"_s;
        if (qobject_cast<QCheckBox *>(w)) return u"unbound tick"_s;
        if (auto *c = qobject_cast<QComboBox *>(w); c && c->count() >= 2) return u"unbound combo"_s;
        return {};
    }

    // Leaves a change pending in a box no field backs (no Tab) and keeps what puts it back for
    // dropPending(); false when the box does not take the focus.
    bool leaveUnboundPending(Robot &r, QPointer<QWidget> w, const QString &kind)
    {
        if (!w || !focusInto(w)) return false;
        if (auto *e = qobject_cast<QLineEdit *>(w.data())) {
            const QString was = e->text();
            undoUnbound = [w, was] { if (auto *le = qobject_cast<QLineEdit *>(w.data())) le->setText(was); };
            r.selectAll();
            r.type(kind == u"unbound number"_s ? (was.trimmed() == u"321"_s ? u"322"_s : u"321"_s) : u"Bekleyen"_s);
            return true;
        }
        if (auto *m = qobject_cast<QPlainTextEdit *>(w.data())) {
            const QString was = m->toPlainText();
            undoUnbound = [w, was] { if (auto *pe = qobject_cast<QPlainTextEdit *>(w.data())) pe->setPlainText(was); };
            r.selectAll();
            r.type(u"Bekleyen"_s);
            return true;
        }
        if (auto *s = qobject_cast<QAbstractSpinBox *>(w.data())) {
            auto *ds = qobject_cast<QDoubleSpinBox *>(s);
            auto *is = qobject_cast<QSpinBox *>(s);
            const double min = ds ? ds->minimum() : is->minimum(), max = ds ? ds->maximum() : is->maximum();
            const double now = ds ? ds->value() : is->value();
            double want = qBound(min, 9.0, max);
            if (qAbs(want - now) < 0.001) want = qBound(min, 8.0, max);
            undoUnbound = [w, now] {
                if (auto *d = qobject_cast<QDoubleSpinBox *>(w.data())) d->setValue(now);
                else if (auto *i = qobject_cast<QSpinBox *>(w.data())) i->setValue(int(now));
            };
            r.selectAll();
            r.type(QString::number(want, 'f', 0));
            return true;
        }
        if (auto *b = qobject_cast<QCheckBox *>(w.data())) {
            const bool was = b->isChecked();
            undoUnbound = [w, was] { if (auto *cb = qobject_cast<QCheckBox *>(w.data())) cb->setChecked(was); };
            r.key(Qt::Key_Space);
            return true;
        }
        if (auto *c = qobject_cast<QComboBox *>(w.data())) {
            const int was = c->currentIndex();
            undoUnbound = [w, was] { if (auto *cb = qobject_cast<QComboBox *>(w.data())) cb->setCurrentIndex(was); };
            r.key(was + 1 < c->count() ? Qt::Key_Down : Qt::Key_Up);
            return true;
        }
        return false;
    }
    std::function<void()> undoUnbound;   // puts back the box a way out left a change pending in

    // Drops what a way out left pending (an open cell editor taken back first), so that the
    // next kind is tried on a form with nothing else to keep.
    void dropPending(Robot &r, QPointer<QWidget> form)
    {
        if (!isOpen(form)) return;
        for (QAbstractItemView *v : form->findChildren<QAbstractItemView *>())
            if (QWidget *e = openCellEditor(v)) {
                QTest::keyClick(e->focusProxy() ? e->focusProxy() : e, Qt::Key_Escape);
                QCoreApplication::processEvents();
                if (!isOpen(form)) return;
            }
        (void)r;
        if (undoUnbound) {
            const auto undo = std::move(undoUnbound);
            undoUnbound = {};
            undo();
        }
        DropUnsavedChanges(datasetsOf(form));
        for (QWidget *w : form->findChildren<QWidget *>())
            if (FieldLink *l = linkOf(w)) l->refresh();
        QCoreApplication::processEvents();
    }

    // A change left pending in one editor of each kind (text, number, date, date box, memo,
    // spin box, tick, combo; from a page not shown when no shown page holds one), then in an
    // open cell editor of each cell kind (text, number, list, date, tick) of a core grid and
    // of a plain view; every way out with each. An editor's change made while its row is not
    // in edit must show from its first key (the key that puts the row into edit).
    void waysOut(Robot &r, QPointer<QWidget> form, SweepFormReport &rep)
    {
        // One pending change: what it is, and how it is left (false when nothing could be).
        struct Pending {
            QString what;
            bool inCell = false;
            std::function<bool(std::function<bool()> &kept, std::function<bool()> &stored)> leave;
        };
        undoUnbound = {};
        QList<Pending> pendings;
        firstChangeSeen.clear();
        pagesShown.clear();
        QMap<QString, QPointer<QWidget>> editors;
        for (QWidget *w : form->findChildren<QWidget *>()) {
            FieldLink *l = linkOf(w);
            if (!l || !takesTyping(form, w, *l)) continue;
            const QString kind = pendingKind(w, *l);
            if (!kind.isEmpty() && !editors.contains(kind)) editors.insert(kind, w);
        }
        // A kind that no shown page holds is taken from a page not shown, its tab clicked.
        QList<QPointer<QWidget>> hidden;
        for (QWidget *w : form->findChildren<QWidget *>())
            if (linkOf(w) && !w->isVisibleTo(form)) hidden << w;
        for (const QPointer<QWidget> &w : hidden) {
            if (!isOpen(form)) return;
            FieldLink *l = w ? linkOf(w) : nullptr;
            if (!l || !l->field()) continue;
            const QString kind = pendingKind(w, *l);
            if (kind.isEmpty() || editors.contains(kind)) continue;
            const auto pages = showPageOf(form, w);
            if (w && (l = linkOf(w)) && takesTyping(form, w, *l)) editors.insert(kind, w);
            showTabs(pages);
        }
        // A form that binds by hand (its boxes filled from a row and written by its save): what
        // is typed into a box no field backs is its pending change, once the form has a save
        // button to keep it with and no bound editor (the boxes of a form with bound editors, and
        // those of the core's list, whose "Kaydet" writes its grid, are its search and filter
        // boxes). One box of each kind, as for the bound editors.
        QMap<QString, QPointer<QWidget>> unbound;
        if (reach.boxesWithoutField && editors.isEmpty() && !form->inherits("TFormListeBr") && buttonOf(form, kSaveNames, kSaveCaptions))
            for (QWidget *w : form->findChildren<QWidget *>()) {
                const QString kind = unboundKind(form, w);
                if (!kind.isEmpty() && !unbound.contains(kind)) unbound.insert(kind, w);
            }
        if (editors.isEmpty() && unbound.isEmpty())
            rep.skip(u"way out"_s, u"(editors)"_s, buttonOf(form, kSaveNames, kSaveCaptions) ? u"no editor of the form takes a change"_s
                                                                                              : u"no editor of the form takes a change, and no box a save button keeps"_s);
        for (auto it = unbound.cbegin(); it != unbound.cend(); ++it) {
            const QString kind = it.key();
            QPointer<QWidget> e = it.value();
            const QString what = nameOf(e) + u" ("_s + kind + u')';
            pendings << Pending{what, false, [this, &r, &rep, form, e, kind, what](std::function<bool()> &kept, std::function<bool()> &stored) {
                                    if (!e || !isOpen(form)) return false;
                                    const int saidBefore = int(ui->ui().messages.size());
                                    const QString shownBefore = shownText(e);
                                    if (!leaveUnboundPending(r, e, kind)) {
                                        rep.skip(u"way out"_s, what, u"the box does not take the focus"_s);
                                        return false;
                                    }
                                    const QString shownNow = e ? shownText(e) : QString();
                                    if (int(ui->ui().messages.size()) != saidBefore) {
                                        rep.skip(u"way out"_s, what, u"the form refused the pending change: "_s + said(saidBefore).join(u" | "_s));
                                        return false;
                                    }
                                    if (shownNow == shownBefore) {
                                        rep.skip(u"way out"_s, what, u"the box takes no pending change"_s);
                                        return false;
                                    }
                                    kept = [e, shownNow] { return e && shownText(e) == shownNow; };
                                    // No field backs the box, so no table is read: a dialog that closes
                                    // accepted ran its own save on the way (a "Kapat" that saves).
                                    QPointer<QDialog> dialog = qobject_cast<QDialog *>(form.data());
                                    const bool acceptedBefore = dialog && dialog->result() == QDialog::Accepted;
                                    stored = [dialog, acceptedBefore] { return dialog && !acceptedBefore && dialog->result() == QDialog::Accepted; };
                                    return true;
                                }};
        }
        for (auto it = editors.cbegin(); it != editors.cend(); ++it) {
            const QString kind = it.key();
            QPointer<QWidget> e = it.value();
            const QString what = nameOf(e) + u" ("_s + kind + u')';
            pendings << Pending{what, false, [this, &r, &rep, form, e, kind, what](std::function<bool()> &kept, std::function<bool()> &stored) {
                                    if (e && !e->isVisibleTo(form)) pagesShown = showPageOf(form, e);
                                    FieldLink *l = e ? linkOf(e) : nullptr;
                                    if (!l || !l->dataset()) return false;
                                    const int saidBefore = int(ui->ui().messages.size());
                                    const bool rowInEdit = l->dataset()->isEditing();
                                    const QString shownBefore = shownText(e);
                                    const std::optional<QVariant> value = leavePending(r, e, *l, kind);
                                    if (!value) {
                                        rep.skip(u"way out"_s, what, u"the editor takes no pending change"_s);
                                        return false;
                                    }
                                    // A form that refuses the edit (with its message) holds no change to keep.
                                    if (int(ui->ui().messages.size()) != saidBefore) {
                                        rep.skip(u"way out"_s, what, u"the form refused the pending change: "_s + said(saidBefore).join(u" | "_s));
                                        return false;
                                    }
                                    const QString shownNow = shownText(e);
                                    // The change is the row's first (the row was not in edit): the key
                                    // that puts the row into edit shows as every other does.
                                    if (!rowInEdit && !firstChangeSeen.contains(what)) {
                                        firstChangeSeen << what;
                                        rep.made(u"first change of a row shown"_s);
                                        const QString typedText = kind == u"date box"_s ? u"16.04.2026"_s : kind == u"number"_s ? u"321"_s : u"Bekleyen"_s;
                                        bool lost = false;
                                        if (kind == u"date box"_s) lost = shownNow != typedText;
                                        else if (kind == u"text"_s || kind == u"memo"_s || kind == u"number"_s)
                                            lost = keyLost(shownNow, shownBefore, typedText);
                                        if (lost)
                                            rep.faults << SweepFault{rep.form, nameOf(e),
                                                                     u"%1 typed as the row's first change: shows \"%2\", \"%3\" typed"_s.arg(kind, shownNow, typedText)};
                                    }
                                    const QVariant pendingValue = *value;
                                    // Kept: the editor shows it still, or (shown in the field's format once
                                    // written) its field holds it.
                                    kept = [e, shownNow, pendingValue] {
                                        if (!e) return false;
                                        if (shownText(e) == shownNow) return true;
                                        FieldLink *fl = linkOf(e);
                                        return fl && fl->field() && !pendingValue.isNull() && sameValue(fl->field()->value(), pendingValue);
                                    };
                                    stored = storedLater(l->dataset(), l->fieldName(), *value);
                                    return true;
                                }};
        }
        // One cell of each kind, in a core grid and in a plain view.
        QMap<QString, GridCell> cells;
        for (const GridCell &c : isOpen(form) ? editableCells(form) : QList<GridCell>{}) {
            const std::optional<CellEntry> e = cellEntry(c, c.currentRow());
            if (!e) continue;
            const QString key = (c.plain() ? u"plain "_s : QString()) + e->kind;
            if (!cells.contains(key)) cells.insert(key, c);
        }
        if (cells.isEmpty()) rep.skip(u"way out"_s, u"(cells)"_s, u"no editable cell of a text, number, list, date or tick column"_s);
        for (auto it = cells.cbegin(); it != cells.cend(); ++it) {
            const GridCell c = it.value();
            const QString what = c.name() + u" ("_s + it.key() + u')';
            const bool tickKind = it.key().endsWith(u"tick cell"_s);
            pendings << Pending{what, !tickKind, [this, &r, &rep, c, what](std::function<bool()> &kept, std::function<bool()> &stored) {
                                    if (!c.view || !c.dataset) return false;
                                    const int row = c.currentRow();
                                    const std::optional<CellEntry> e = cellEntry(c, row);
                                    if (!e) return false;
                                    const bool tick = e->kind == u"tick cell"_s;
                                    // A pending value the cell does not hold already (the pass saved its typed one).
                                    QString text = e->kind == u"text cell"_s ? u"Bekleyen"_s : e->text;
                                    QVariant expected = e->expected;
                                    if (e->kind == u"number cell"_s) {
                                        const bool again = sameValue(c.value(row), QVariant(321));
                                        text = again ? u"322"_s : u"321"_s;
                                        expected = again ? 322 : 321;
                                    }
                                    // A core grid's row that refuses an edit in this state (a detail
                                    // changed only while its header is in edit) keeps no change: the
                                    // cell is typed and left once to see whether the row takes it.
                                    if (!c.plain() && !tick) {
                                        if (!typeInCell(r, c, row, text)) {
                                            rep.skip(u"way out"_s, what, u"typing opens no cell editor"_s);
                                            return false;
                                        }
                                        const int saidBefore = int(ui->ui().messages.size());
                                        r.tab();
                                        const bool took = c.dataset && c.dataset->hasUnsavedChanges();
                                        const QStringList s = said(saidBefore);
                                        dropPending(r, c.view->window());
                                        if (!took) {
                                            rep.skip(u"way out"_s, what,
                                                     u"the row takes no change in this state"_s + (s.isEmpty() ? u" (refused without a word)"_s : u": "_s + s.join(u" | "_s)));
                                            return false;
                                        }
                                    }
                                    if (!typeInCell(r, c, row, text, tick)) {
                                        rep.skip(u"way out"_s, what, u"typing opens no cell editor"_s);
                                        return false;
                                    }
                                    QPointer<QAbstractItemView> v = c.view;
                                    QPointer<Dataset> d = c.dataset;
                                    const QString field = c.field;
                                    QPointer<QWidget> editor = openCellEditor(v);
                                    // What the open editor holds (the column's length may cut what was typed).
                                    QString editorText;
                                    if (auto *le = editor ? (qobject_cast<QLineEdit *>(editor) ? qobject_cast<QLineEdit *>(editor) : editor->findChild<QLineEdit *>()) : nullptr)
                                        editorText = le->text();
                                    if (e->kind == u"text cell"_s) expected = editorText.isEmpty() ? QVariant(text) : QVariant(editorText);
                                    kept = [v, d, field, expected, editor, editorText, row] {
                                        if (!v || !d) return false;
                                        if (editor && editor->isVisible()) {
                                            if (auto *b = qobject_cast<QComboBox *>(editor); b && sameValue(b->currentData(), expected)) return true;
                                            if (auto *le = qobject_cast<QLineEdit *>(editor) ? qobject_cast<QLineEdit *>(editor) : editor->findChild<QLineEdit *>())
                                                if (!editorText.isEmpty() && le->text() == editorText) return true;
                                            if (auto *de = qobject_cast<QDateTimeEdit *>(editor); de && de->date() == expected.toDate()) return true;
                                        }
                                        const QVariant now = d->recNo() == row ? d->value(field) : d->rowValue(row, field);
                                        return sameValue(now, expected);
                                    };
                                    stored = storedLater(d, field, expected);
                                    return true;
                                }};
        }
        // The close box and the close button with each kind pending, then Escape (a card whose
        // Escape is its Vazgeç closes there, after the other ways were tried).
        for (Way way : {Way::CloseBox, Way::CloseButton, Way::Escape}) {
            for (const Pending &p : pendings) {
                if (!isOpen(form)) return;
                std::function<bool()> kept, stored;
                if (!p.leave(kept, stored)) {
                    dropPending(r, form);
                    if (isOpen(form)) showTabs(pagesShown);
                    pagesShown.clear();
                    continue;
                }
                rep.made(u"way out"_s);
                if (!tryWayOut(r, form, way, p.what, kept, stored, rep, p.inCell)) return;
                dropPending(r, form);
                if (isOpen(form)) showTabs(pagesShown);
                pagesShown.clear();
            }
        }
    }
    // The tabs a pending change's editor had clicked, clicked back once the way out was tried;
    // the editors whose first change of a row was held against what they show.
    QList<std::pair<QPointer<QTabWidget>, int>> pagesShown;
    QSet<QString> firstChangeSeen;

    // --- the pass -----------------------------------------------------------------------

    // Types into every editor and column, saves, checks what is stored. Returns the typed
    // values that were saved.
    QList<Typed> typeAndSave(Robot &r, QPointer<QWidget> form, SweepFormReport &rep)
    {
        QList<Typed> typed;
        const int faultsBefore = int(rep.faults.size());
        QList<QPointer<QWidget>> all;
        for (QWidget *w : form->findChildren<QWidget *>()) all << w;   // typing may rebuild some
        for (const QPointer<QWidget> &w : all) {
            if (!isOpen(form)) break;
            if (!w) continue;
            FieldLink *l = linkOf(w);
            if (!l) continue;
            // An editor on a page of the form not shown is typed with its page brought to the
            // front, and the page shown before is brought back.
            const auto pages = w->isVisibleTo(form) ? QList<std::pair<QPointer<QTabWidget>, int>>{} : showPageOf(form, w);
            if (!isOpen(form)) break;
            if (w) l = linkOf(w);
            if (w && l && takesTyping(form, w, *l))
                if (auto t = typeInto(r, form, w, *l, rep)) typed << *t;
            if (isOpen(form)) showTabs(pages);
        }
        for (const GridCell &c : isOpen(form) ? editableCells(form) : QList<GridCell>{}) {
            if (!isOpen(form) || !c.dataset->hasCurrentRow()) break;
            const int row = c.currentRow();
            const std::optional<CellEntry> entry = cellEntry(c, row);
            if (!entry) {
                rep.skip(u"field holds what was typed"_s, c.name(), u"a list cell without an item a key picks, or a button cell"_s);
                continue;
            }
            const bool tick = entry->kind == u"tick cell"_s;
            if (!typeInCell(r, c, row, entry->text, tick)) {
                rep.skip(u"field holds what was typed"_s, c.name(), u"typing opens no cell editor"_s);
                continue;
            }
            rep.typed << c.name() + u": "_s + (c.plain() ? u"plain "_s : QString()) + entry->kind;
            if (!tick) r.tab();
            const QVariant expected = entry->expected;
            // Tab may have moved the grid on to the next row: the typed row is read.
            rep.made(u"field holds what was typed"_s);
            const QVariant now = c.value(row);
            if (!sameValue(now, expected)) {
                rep.faults << SweepFault{rep.form, c.name(),
                                         u"%1 typed \"%2\", left with Tab: the field holds %3, %4 expected"_s.arg(
                                             entry->kind, entry->text, show(now), show(expected))};
                continue;
            }
            // A date cell refuses an impossible date: the field keeps the date it held.
            if (entry->kind == u"date cell"_s && isOpen(form) && typeInCell(r, c, row, u"31022026"_s)) {
                const int saidBefore = int(ui->ui().messages.size());
                r.tab();
                rep.made(u"impossible date refused"_s);
                const QVariant after = c.value(row);
                if (!sameValue(after, expected)) {
                    rep.faults << SweepFault{rep.form, c.name(),
                                             u"date cell typed \"31022026\" (no such day), left with Tab: the field holds %1%2"_s.arg(
                                                 show(after), int(ui->ui().messages.size()) == saidBefore ? u", without a word"_s : QString())};
                    // The typed date again, so that the save is judged on what was meant.
                    if (isOpen(form) && typeInCell(r, c, row, entry->text)) r.tab();
                }
            }
            Typed t;
            t.editorName = c.name();
            t.field = c.field;
            t.kind = entry->kind;
            t.expected = expected;
            t.dataset = c.dataset;
            t.sql = c.dataset->sql();
            t.params = paramsOf(c.dataset);
            typed << t;
        }
        // Without the right, an editor that does not take what was typed is the form's answer,
        // not a fault: what must not happen is that the table holds it.
        if (noRights)
            while (rep.faults.size() > faultsBefore) {
                const SweepFault f = rep.faults.takeLast();
                rep.made(u"typing not taken without the right"_s);
                rep.notReached << f.field + u": typing not taken without the right ("_s + f.fault + u')';
            }
        if (!isOpen(form)) return {};
        if (typed.isEmpty()) {
            rep.saved = u"nothing typed"_s;
            return {};
        }
        for (Typed &t : typed) t.formName = nameOf(form);
        const auto skipAll = [&](const QString &why) {
            for (const Typed &t : typed) {
                rep.skip(u"second connection"_s, t.editorName, why);
                rep.skip(u"reopened"_s, t.editorName, why);
            }
        };
        for (const SweepEye &eye : eyes(SweepEye::BeforeSave)) runEye(eye, form, nullptr, r, rep, typed);
        if (!isOpen(form)) return {};
        // What the table holds before the save, for the pass without rights.
        QList<std::function<bool()>> grew;
        for (const Typed &t : typed) grew << (noRights ? storedLater(t.dataset, t.field, t.expected) : std::function<bool()>([] { return false; }));
        QAbstractButton *save = buttonOf(form, kSaveNames, kSaveCaptions);
        bool pending = false;
        for (const Typed &t : typed)
            if (t.dataset && t.dataset->hasUnsavedChanges()) pending = true;
        QStringList s;
        if (!save && pending) {
            rep.saved = u"no save button"_s;
            skipAll(u"the form has no save button and holds the change pending"_s);
            return {};
        }
        if (save) {
            const int before = int(ui->ui().messages.size());
            ui->ui().stay = false;
            QTest::mouseClick(save, Qt::LeftButton);
            QCoreApplication::processEvents();
            s = said(before);
            pending = false;
            for (const Typed &t : typed)
                if (t.dataset && t.dataset->hasUnsavedChanges()) pending = true;
            if (pending || s.join(u' ').contains(u"Hata"_s)) {
                rep.saved = u"not saved: "_s + (s.isEmpty() ? u"(no word)"_s : s.join(u" | "_s));
                // A refusal of what was typed says so; a save that does nothing and says nothing
                // is a fault.
                if (s.isEmpty() && pending) rep.faults << SweepFault{rep.form, save->objectName(), u"the save button neither saved nor said why"_s};
                skipAll(rep.saved);
                for (int i = 0; noRights && i < typed.size(); ++i) {
                    rep.made(u"nothing stored without the right"_s);
                    if (grew[i]())
                        rep.faults << SweepFault{rep.form, typed[i].editorName, u"a user without the right saved (refused), and the table holds it"_s};
                }
                return {};
            }
            rep.saved = u"saved"_s + (s.isEmpty() ? QString() : u": "_s + s.join(u" | "_s));
        } else {
            rep.saved = u"posted as typed (no save button)"_s;
        }
        QList<Typed> stored;
        // A row none of whose typed values the statement finds again has left the statement's
        // rows (a typed column is one it filters by): that is told, not failed. A row some of
        // whose values are found and others not is a save that dropped what was typed.
        QHash<Dataset *, int> typedOn, foundOn;
        QList<std::pair<bool, QString>> results;
        for (const Typed &t : typed) {
            QString why;
            const bool ok = t.dataset && storedOnSecondConnection(t.dataset, t.field, t.expected, &why);
            results.push_back({ok, why});
            if (!t.dataset) continue;
            ++typedOn[t.dataset.data()];
            // Only a typed text tells the row apart; a number, date or tick may be found on
            // another row.
            if (ok && distinctive(t)) ++foundOn[t.dataset.data()];
        }
        for (int i = 0; i < typed.size(); ++i) {
            const Typed &t = typed[i];
            if (!t.dataset) continue;
            QString why = results[i].second;
            if (!results[i].first && foundOn.value(t.dataset.data()) == 0) {
                const QString reason = u"none of the %1 values typed on this row is among the statement's rows after the save "
                                       u"(the row left them: a typed column is one the statement filters or orders by)"_s.arg(typedOn.value(t.dataset.data()));
                rep.skip(u"second connection"_s, t.editorName, reason);
                rep.skip(u"reopened"_s, t.editorName, reason);
                continue;
            }
            if (results[i].first) {
                if (!why.isEmpty()) {
                    rep.skip(u"second connection"_s, t.editorName, why);
                    rep.skip(u"reopened"_s, t.editorName, u"not read back on the second connection: "_s + why);
                    continue;
                }
                rep.made(u"second connection"_s);
                stored << t;
            } else {
                rep.made(u"second connection"_s);
                rep.faults << SweepFault{rep.form, t.editorName, u"saved, but "_s + why};
            }
        }
        // A user without the right to write stores nothing: the form takes no typing, or its
        // save refuses with the system's message.
        if (noRights)
            for (int i = 0; i < typed.size(); ++i) {
                rep.made(u"nothing stored without the right"_s);
                if (grew[i]())
                    rep.faults << SweepFault{rep.form, typed[i].editorName,
                                             u"a user without the right typed and saved, and the table holds it (read on the second connection)"_s};
            }
        if (isOpen(form))
            for (const SweepEye &eye : eyes(SweepEye::Saved)) runEye(eye, form, nullptr, r, rep, typed);
        return stored;
    }

    // Compares what the reopened form shows with what was typed and saved: an editor shows
    // what it showed when saved; a cell's grid holds the saved value in a row.
    // A typed value that tells its row apart: the sweep's text, not a number, date or tick.
    static bool distinctive(const Typed &t)
    {
        return t.expected.typeId() == QMetaType::QString && t.expected.toString().size() >= 4
               && (kAdminText.startsWith(t.expected.toString()) || kNoRightsText.startsWith(t.expected.toString()));
    }

    // The dataset of the reopened form's grid or view named `view`.
    static Dataset *gridDataset(QWidget *form, const QString &view)
    {
        Dataset *d = nullptr;
        for (QWidget *w : form->findChildren<QWidget *>(view)) {
            if (auto *g = qobject_cast<GridView *>(w))
                if (auto *m = qobject_cast<DatasetModel *>(g->sourceModel())) d = m->dataset();
            if (auto *v = qobject_cast<QAbstractItemView *>(w))
                if (auto *m = qobject_cast<DatasetModel *>(v->model())) d = m->dataset();
        }
        return d;
    }
    static bool gridHolds(Dataset *d, const Typed &t)
    {
        for (int i = 0; i < d->recordCount(); ++i)
            if (sameValue(d->rowValue(i, t.field), t.expected)) return true;
        return d->locate(t.field, t.expected);
    }

    void compareReopened(QWidget *form, const QList<Typed> &saved, SweepFormReport &rep)
    {
        for (const Typed &t : saved) {
            if (!t.formName.isEmpty() && t.formName != nameOf(form)) {
                rep.skip(u"reopened"_s, t.editorName,
                         u"saved in %1, a window %2 opened: the reopen opens %2 only"_s.arg(t.formName, nameOf(form)));
                continue;
            }
            if (t.kind.endsWith(u" cell"_s)) {
                const QString view = t.editorName.section(u'.', 0, 0);
                Dataset *d = gridDataset(form, view);
                if (!d || !d->isActive()) {
                    rep.skip(u"reopened"_s, t.editorName, u"the reopened form shows no such grid"_s);
                    continue;
                }
                // The saved row may be sorted or filtered out of what the grid shows when it
                // reopens; what it stored was read back on the second connection already.
                if (!gridHolds(d, t)) {
                    const bool sameRows = d->sql() == t.sql && paramsOf(d) == t.params;
                    rep.skip(u"reopened"_s, t.editorName,
                             sameRows ? u"not among the rows the reopened grid shows (read back on the second connection)"_s
                                      : u"the reopened grid lists other rows (another master row)"_s);
                    continue;
                }
                rep.made(u"reopened"_s);
                continue;
            }
            auto *w = form->findChild<QWidget *>(t.editorName);
            FieldLink *l = w ? linkOf(w) : nullptr;
            if (!l || !l->dataset()) {
                rep.skip(u"reopened"_s, t.editorName, u"not on the reopened form"_s);
                continue;
            }
            Dataset *d = l->dataset();
            if (!sameValue(d->value(t.field), t.expected) && !d->locate(t.field, t.expected)) {
                rep.skip(u"reopened"_s, t.editorName, u"the reopened form does not reach the saved row (it opens on another)"_s);
                continue;
            }
            rep.made(u"reopened"_s);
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
            bool menu = false;
        };
        QList<Way> ways;
        // A menu window (buttons, no field and no list): each of its buttons is followed as a
        // user presses it, and the window it opens is a form of its own rank. The launchers
        // whose buttons are targets of the table are not followed again.
        static const QStringList ownTargets{u"FormListe"_s, u"FormGarantiGenel"_s, u"BakimForm"_s};
        bool menu = depth == 0 && !ownTargets.contains(form->objectName()) && form->findChildren<QAbstractItemView *>().isEmpty() && menuDepth < 2;
        for (QWidget *w : form->findChildren<QWidget *>())
            if (linkOf(w) && w->isVisibleTo(form)) menu = false;
        if (menu)
            for (QPushButton *b : form->findChildren<QPushButton *>()) {
                if (!b->isVisibleTo(form) || !b->isEnabled() || isButtonNamed(b, kCloseNames, kCloseCaptions) || isPrintButton(b)) continue;
                if (b->objectName().contains(u"Cikis"_s, Qt::CaseInsensitive) || b->objectName().contains(u"DialUp"_s)) continue;
                QPointer<QPushButton> p = b;
                QString caption = b->text();
                caption.remove(u'&');
                ways << Way{caption.trimmed(), [p] { if (p) QTest::mouseClick(p, Qt::LeftButton); }, true};
            }
        if (QAbstractButton *b = menu ? nullptr : buttonOf(form, kNewNames, kNewCaptions)) {
            QPointer<QAbstractButton> p = b;
            ways << Way{u"Yeni"_s, [p] { if (p) QTest::mouseClick(p, Qt::LeftButton); }};
        }
        if (menu) {
        } else if (QAbstractButton *b = buttonOf(form, kEditNames, kEditCaptions)) {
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
        // The details a list or an editor opens beside its editor ("Detay", "Müşteri Detay",
        // "Dosya Detay"): a window of its own, typed into and left as any other.
        static const QRegularExpression details(u"^btn[A-Za-z]*Detay$"_s);
        for (QAbstractButton *b : menu || !reach.editorsOfEditors ? QList<QAbstractButton *>{} : form->findChildren<QAbstractButton *>()) {
            if (!b->isVisibleTo(form) || !b->isEnabled() || !details.match(b->objectName()).hasMatch() || isPrintButton(b)) continue;
            QPointer<QAbstractButton> p = b;
            QString caption = b->text();
            caption.remove(u'&');
            ways << Way{caption.trimmed(), [p] { if (p) QTest::mouseClick(p, Qt::LeftButton); }};
        }
        for (const Way &w : ways) {
            if (!isOpen(form)) return;
            SweepFormReport sub;
            if (w.menu) ++menuDepth;
            const bool opened = capture(w.open, [&](QWidget *editor) {
                sub.form = editor->objectName();
                if (editor == form.data()) return;
                passOver(editor, sub, w.menu ? depth : depth + 1);
            });
            if (w.menu) --menuDepth;
            (void)r;
            if (!opened || sub.form.isEmpty()) {
                rep.editors << w.name + u": opens no form"_s;
                continue;
            }
            const bool again = waysOutAgain;
            waysOutAgain = false;
            join(rep, sub, w.name);
            if (again && isOpen(form))
                capture(w.open, [&](QWidget *editor) {
                    if (editor != form.data()) waysOutOnly(editor, rep);
                });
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
        for (auto it = sub.checks.cbegin(); it != sub.checks.cend(); ++it) rep.checks[it.key()] += it.value();
        for (const QString &k : sub.skipped) rep.skipped << sub.form + u": "_s + k;
    }

    // A list that takes typing but holds no row on the master row the form opened on (a
    // dealer without counterparts) would have none of its cells typed: the rows of its
    // master's list are clicked, one after another as a user picks them, until the list
    // shows a row. One that no master row fills is told.
    void reachDetailRows(QPointer<QWidget> form, SweepFormReport &rep)
    {
        const auto datasetOf = [](QAbstractItemView *v) {
            auto *m = v ? qobject_cast<DatasetModel *>(v->model()) : nullptr;
            return m ? m->dataset() : nullptr;
        };
        QList<std::pair<QString, Dataset *>> empty;   // the view's name, its dataset
        QList<QAbstractItemView *> ofGrids;
        for (GridView *g : form->findChildren<GridView *>()) {
            ofGrids << g->treeView() << g->fixedView();
            auto *m = qobject_cast<DatasetModel *>(g->sourceModel());
            Dataset *d = m ? m->dataset() : nullptr;
            if (g->isVisibleTo(form) && g->isEnabled() && g->isEditable() && d && d->isActive() && !d->isReadOnly()
                && !d->hasCurrentRow() && d->master())
                empty.push_back({g->objectName(), d});
        }
        for (QAbstractItemView *v : form->findChildren<QAbstractItemView *>()) {
            Dataset *d = ofGrids.contains(v) || qobject_cast<QHeaderView *>(v) ? nullptr : datasetOf(v);
            if (d && v->isVisibleTo(form) && v->isEnabled() && v->editTriggers() != QAbstractItemView::NoEditTriggers && d->isActive()
                && !d->isReadOnly() && !d->hasCurrentRow() && d->master())
                empty.push_back({nameOf(v), d});
        }
        for (const auto &[name, detail] : empty) {
            QPointer<Dataset> d = detail, master = detail->master();
            GridView *list = nullptr;
            for (GridView *g : form->findChildren<GridView *>())
                if (auto *m = qobject_cast<DatasetModel *>(g->sourceModel()); m && m->dataset() == master && g->isVisibleTo(form)) list = g;
            if (!list || list->visibleFields().isEmpty()) {
                rep.skip(u"field holds what was typed"_s, name, u"a list without rows on this row of its master, and no list of the master to pick another in"_s);
                continue;
            }
            QTreeView *v = list->treeView();
            const int col = list->columnIndex(list->visibleFields().first());
            for (int row = 0; d && master && !d->hasCurrentRow() && row < qMin(master->recordCount(), 50); ++row) {
                const QModelIndex i = list->gridModel()->indexOfSourceRow(row, col);
                if (!i.isValid() || row == list->currentSourceRow()) continue;
                v->scrollTo(i);
                QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(i).center());
                QCoreApplication::processEvents();
                if (!isOpen(form)) return;
            }
            if (d && d->hasCurrentRow())
                rep.editors << u"row %1 of %2 picked: %3 shows rows to type into"_s.arg(QString::number(list->currentSourceRow() + 1), list->objectName(), name);
            else
                rep.skip(u"field holds what was typed"_s, name, u"no row of %1 gives this list a row"_s.arg(list->objectName()));
        }
    }

    void passOver(QWidget *formWidget, SweepFormReport &rep, int depth)
    {
        QPointer<QWidget> form = formWidget;
        waysOutAgain = false;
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
        if (isOpen(form)) reachDetailRows(form, rep);
        if (!isOpen(form)) return;
        currentDepth = depth;
        const QList<Typed> saved = typeAndSave(r, form, rep);
        // A form its save closed is opened once more for the ways out (see waysOutAgain).
        const bool closedBySave = reach.waysOutAfterSave && !isOpen(form) && rep.saved.startsWith(u"saved"_s);
        if (isOpen(form) && !noRights) typeUnbound(r, form, rep);
        if (isOpen(form)) DropUnsavedChanges(datasetsOf(form));
        for (const SweepEye &eye : eyes(SweepEye::Form))
            if (isOpen(form)) runEye(eye, form, nullptr, r, rep, saved);
        for (const SweepEye &eye : eyes(SweepEye::Grid))
            for (GridView *g : isOpen(form) ? form->findChildren<GridView *>() : QList<GridView *>{})
                if (isOpen(form) && g->isVisibleTo(form)) runEye(eye, form, g, r, rep, saved);
        for (const SweepEye &eye : eyes(SweepEye::Print))
            for (QAbstractButton *b : isOpen(form) ? form->findChildren<QAbstractButton *>() : QList<QAbstractButton *>{})
                if (isOpen(form) && b->isVisibleTo(form) && b->isEnabled() && isPrintButton(b)) runEye(eye, form, b, r, rep, saved);
        if (isOpen(form) && !noRights) waysOut(r, form, rep);
        if (isOpen(form) && depth == 0) openEditors(r, form, rep, depth);
        // The editors and details an editor opens (a document's line editor) get the pass at
        // the end of its own, once nothing else is tried on it.
        const bool editorsOfAnEditor = reach.editorsOfEditors && depth == 1;
        if (isOpen(form) && formSteps) {
            SweepSteps steps;
            steps.robot = &r;
            steps.report = &rep;
            steps.depth = depth;
            steps.withoutRights = noRights;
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
        if (isOpen(form)) SweepSecondUser(form, r, rep);
        if (isOpen(form)) SweepColumns::checkPrints(form, nameOf(form), rep);
        if (isOpen(form) && editorsOfAnEditor) openEditors(r, form, rep, depth);
        // A form a step closed on its way on ("Tamam") is not closed again: that would be
        // its "Vazgeç".
        if (isOpen(form) || !follow) closeQuietly(form);
        if (!saved.isEmpty()) reopenAfterSave = saved;
        waysOutAgain = closedBySave && !noRights;
    }
    // Set by passOver when the form's save closed it before its ways out were tried: the one
    // who opened it opens it again the same way and gives it waysOutOnly().
    bool waysOutAgain = false;
    SweepReach reach;

    // The ways out of a form opened again after its save closed it, joined to `rep`.
    void waysOutOnly(QWidget *formWidget, SweepFormReport &rep)
    {
        QPointer<QWidget> form = formWidget;
        QApplication::setActiveWindow(form);
        Robot r(form);
        SweepFormReport sub;
        sub.form = nameOf(form);
        waysOut(r, form, sub);
        closeQuietly(form);
        const QString prefix = sub.form + u" (opened again, its save had closed it): "_s;
        rep.faults << sub.faults;
        for (const QString &x : sub.exits) rep.exits << prefix + x;
        for (auto it = sub.checks.cbegin(); it != sub.checks.cend(); ++it) rep.checks[it.key()] += it.value();
        for (const QString &k : sub.skipped) rep.skipped << prefix + k;
    }
    QList<Typed> reopenAfterSave;
    int currentDepth = 0;
    int menuDepth = 0;      // menus followed into menus
    bool noRights = false;   // the pass of a user without any right

    void runEye(const SweepEye &eye, QWidget *form, QWidget *what, Robot &r, SweepFormReport &rep, const QList<Typed> &typed)
    {
        SweepSteps steps;
        steps.robot = &r;
        steps.report = &rep;
        steps.depth = currentDepth;
        steps.withoutRights = noRights;
        for (const Typed &t : typed)
            if (t.dataset && !steps.typedInto.contains(t.dataset.data())) steps.typedInto << t.dataset.data();
        QPointer<QWidget> f = form;
        steps.waysOut = [this, &r, f, &rep](QWidget *editor, const std::function<bool()> &kept) {
            for (Way way : {Way::Escape, Way::CloseBox, Way::CloseButton}) {
                if (!isOpen(f) || !focusInto(editor)) return;
                if (!tryWayOut(r, f, way, nameOf(editor), kept, [] { return false; }, rep)) return;
            }
        };
        rep.made(u"eye "_s + eye.name);
        RunGuarded([&] { eye.check(form, what, steps); });
    }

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

    // The program's connections signed in as the administrator, or as a user without any right
    // (a login of the clone with no right letter, made on first use), as the program signs in.
    bool signedInWithoutRights = false;
    void signIn(bool withoutRights)
    {
        if (withoutRights == signedInWithoutRights) return;
        const TestDatabase &t = TestDatabase::instance();
        ConnectionSettings settings = t.appSettings(t.firmSchema());
        if (withoutRights) {
            static bool made = false;
            if (!made) {
                // Accounts are written in the server owner's session of the clone.
                PgConnection owner;
                owner.open(t.adminSettings(t.firmSchema()));
                owner.exec(u"INSERT INTO RIGHTS (LOGIN_NAME, USER_NAME, PW_HASH, SUPERVIZOR, ORG_TIP, AKTIF, PW_MUST_CHANGE, PW_CH_DATE) "
                            u"VALUES ('haksiz', 'Yetkisiz Kullanıcı', FN_PW_HASH('HAKsiz26'), 'K', 3, 1, 0, clock_timestamp()) "
                            u"ON CONFLICT (LOGIN_NAME) DO NOTHING"_s);
                owner.exec(u"SELECT FN_SET_USER_ROLE_PASSWORD('haksiz', 'HAKsiz26')"_s);
                made = true;
            }
            settings = UserSettings(u"haksiz"_s, u"HAKsiz26"_s, t.firmSchema());
        }
        DM1().Database1().open(settings);
        DM1().UniConnection1().open(settings);
        DM1().ADOConnection1().open(settings);
        signedInWithoutRights = withoutRights;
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

void AddSweepEye(SweepEye eye) { eyeList().push_back(std::move(eye)); }

FormSweep::FormSweep() : d(std::make_unique<Impl>()) {}
void FormSweep::setFormSteps(std::function<void(QWidget *, SweepSteps &)> steps) { d->formSteps = std::move(steps); }
void FormSweep::setReach(const SweepReach &reach) { d->reach = reach; }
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
    // The maintenance menu's buttons and items, each pressed there as a user presses it; the
    // menu's own rights decide whether the item is there to press.
    const auto maintenance = [&](const char *name, bool guarded) {
        const QString component = QString::fromLatin1(name);
        const auto withItem = [component](const std::function<void(QWidget *menu, QObject *item)> &use) {
            ShowMaintenanceMenu();
            QPointer<QWidget> menu;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->objectName() == u"BakimForm"_s) menu = w;
            if (!menu) return;
            menu->hide();   // the form the item opens is the one the sweep takes
            QObject *item = menu->findChild<QPushButton *>(component);
            if (!item) item = menu->findChild<QAction *>(component);
            if (item) use(menu, item);
            delete menu.data();
        };
        SweepTarget t{u"core"_s, u"maintenance"_s, component, guarded ? u"rule"_s : QString(), [withItem](TAnaForm &) {
                          withItem([](QWidget *, QObject *item) {
                              if (auto *b = qobject_cast<QPushButton *>(item); b && b->isEnabled()) b->click();
                              else if (auto *a = qobject_cast<QAction *>(item); a && a->isEnabled()) a->trigger();
                          });
                      }};
        t.offered = [withItem] {
            bool on = false;
            withItem([&on](QWidget *, QObject *item) {
                if (auto *b = qobject_cast<QPushButton *>(item)) on = b->isEnabled();
                else if (auto *a = qobject_cast<QAction *>(item)) on = a->isEnabled();
            });
            return on;
        };
        all << t;
    };
    for (const char *name : {"btnBayiler", "btnYetkiler", "FirmaBilgileri1", "Parametreler1", "Servisler1", "BayilemLogu1"})
        maintenance(name, true);
    // Items another subsystem gives the menu; the command table's own windows they open are
    // swept with that subsystem too.
    for (const char *name : {"btnCoreStok", "FRTFiyatlandrma1", "SipariParametreMatrisi1", "AraDurumImport1"})
        maintenance(name, std::string_view(name) != "AraDurumImport1");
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
    if ((target.origin == u"command"_s && !w.isComponentEnabled(target.name)) || (target.offered && !target.offered())) {
        rep.notReached << u"the item is disabled for the administrator"_s;
        return rep;
    }
    const bool opened = d->capture([&] { target.open(w); }, [&](QWidget *form) { d->passOver(form, rep, 0); });
    if (!opened) {
        const QStringList s = d->said(0);
        rep.notReached << u"opens no form of its own"_s + (s.isEmpty() ? QString() : u" (says: "_s + s.join(u" | "_s) + u')');
        return rep;
    }
    const bool waysOutAgain = d->waysOutAgain;
    d->waysOutAgain = false;
    if (!d->reopenAfterSave.isEmpty() || waysOutAgain) {
        const QList<Typed> saved = d->reopenAfterSave;
        const bool again = d->capture([&] { target.open(w); }, [&](QWidget *form) {
            d->compareReopened(form, saved, rep);
            if (waysOutAgain) d->waysOutOnly(form, rep);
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
    if (target.offered && target.offered()) {
        if (!target.rightsRule.isEmpty())
            rep.faults << SweepFault{target.name, u"(item)"_s, u"enabled for a user without the right"_s};
    } else if (target.offered) {
        rep.form = target.name;
        rep.made(u"item disabled without the right"_s);
        return rep;
    }
    // Open to everyone: the same pass as the administrator's, signed in to the server as that
    // user, and what it types and saves must not reach the table.
    try {
        d->signIn(true);
    } catch (const DbError &e) {
        rep.faults << SweepFault{target.name, u"(sign-in)"_s, u"the user without rights cannot sign in: "_s + e.message()};
        d->signIn(false);
        CurrentUser = CommandTestAdministrator();
        return rep;
    }
    d->noRights = true;
    kText = kNoRightsText;
    struct Back {
        FormSweep::Impl *d;
        ~Back()
        {
            d->noRights = false;
            kText = kAdminText;
            d->signIn(false);
            CurrentUser = CommandTestAdministrator();
        }
    } back{d.get()};
    d->blocked.clear();
    d->popups.clear();
    const bool opened = d->capture([&] { target.open(w); }, [&](QWidget *form) { d->passOver(form, rep, 0); });
    if (!opened) rep.notReached << u"opens no form for a user without rights"_s;
    for (const QString &b : d->blocked) rep.faults << SweepFault{rep.form, b, u"blocks outside the UI service (closed by the sweep)"_s};
    return rep;
}

QString FormSweep::describe(const SweepFormReport &r)
{
    QStringList faults;
    for (const SweepFault &f : r.faults) faults << f.field + u": "_s + f.fault;
    QStringList checks;
    for (auto it = r.checks.cbegin(); it != r.checks.cend(); ++it) checks << it.key() + u' ' + QString::number(it.value());
    return u"%1 -> %2 | typed %3 (%9) | %4 | exits: %5 | editors: %6 | not reached: %7 | checks: %10 | skipped %11: %12 | faults: %8"_s.arg(
        r.target, r.form.isEmpty() ? u"-"_s : r.form, QString::number(r.typed.size()), r.saved.isEmpty() ? u"-"_s : r.saved,
        r.exits.isEmpty() ? u"-"_s : r.exits.join(u"; "_s), r.editors.isEmpty() ? u"-"_s : r.editors.join(u"; "_s),
        r.notReached.isEmpty() ? u"-"_s : r.notReached.join(u"; "_s), faults.isEmpty() ? u"-"_s : faults.join(u"; "_s),
        r.typed.join(u", "_s), checks.isEmpty() ? u"-"_s : checks.join(u", "_s), QString::number(r.skipped.size()),
        r.skipped.isEmpty() ? u"-"_s : r.skipped.join(u"; "_s));
}
