/*
 * Plays a user on a form with QtTest mouse and key events and reads back what the form shows and
 * the database holds. Most input goes through clickInto, which puts the focus in place, and then
 * type or key, which send to whatever holds the focus or to an open popup. Events are processed
 * after the steps, so the next one meets their effect. A missing widget or a refused action fails
 * the running test, while helpers given a null widget return quietly because find has already
 * reported it.
 */
#include "tests/support/robot.h"

#include "core/data/field_roles.h"
#include "core/db/pg_connection.h"
#include "core/grid/grid_view.h"
#include "tests/support/test_db.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QWindow>

namespace {
// By default qFail marks the test as failed but does not leave the calling function, so callers
// must return by themselves where going on makes no sense.
void failTest(const QString &what) { QTest::qFail(qPrintable(what), __FILE__, __LINE__); }

// A widget on a page of a tab widget that is not shown: the user opens its page first.
void openPagesOf(QWidget *w)
{
    // Climbs with `child` kept as the direct child of `p`, because indexOf knows only the pages
    // themselves, not widgets deeper inside them. Nested tabs are opened from the inside out.
    for (QWidget *child = w, *p = w->parentWidget(); p; child = p, p = p->parentWidget()) {
        if (auto *stack = qobject_cast<QStackedWidget *>(p)) {
            const int i = stack->indexOf(child);
            if (i < 0 || stack->currentIndex() == i) continue;
            // The pages of a QTabWidget sit in an inner stack whose parent is the tab widget.
            // Switching through the tab widget keeps the tab bar and the shown page together; a
            // plain stack is switched directly.
            if (auto *tabs = qobject_cast<QTabWidget *>(stack->parentWidget())) tabs->setCurrentIndex(i);
            else stack->setCurrentIndex(i);
        }
        // Stops at the widget's own window: a dialog's parent may be another form, whose pages
        // must stay as they are.
        if (p->isWindow()) break;
    }
}

PgConnection &robotConnection()
{
    // The clone exists before the connection, so the connection closes before it is dropped.
    TestDatabase::instance();
    static PgConnection c;
    // Tested at each use, so a connection that is not open is tried again by the next read.
    if (!c.isOpen()) c.open(TestDatabase::instance().adminSettings(TestDatabase::instance().firmSchema()));
    return c;
}

int fieldColumn(const QAbstractItemModel *m, const QString &field)
{
    // A null model gives -1, as does an unknown field. Columns are matched by the field name in
    // the header's FieldRole::Name, not by the caption, and letter case is ignored.
    for (int c = 0; m && c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal, FieldRole::Name).toString().compare(field, Qt::CaseInsensitive) == 0) return c;
    return -1;
}
} // namespace

Robot::Robot(QWidget *form) : m_form(form)
{
    // A robot without a form is allowed: find then looks only through the visible windows.
    if (!form) return;
    if (!form->isVisible()) form->show();
    form->activateWindow();
    // The form itself is the active window, not merely a window of the same family.
    for (int i = 0; i < 200 && QApplication::activeWindow() != form->window(); ++i) QTest::qWait(10);
    if (QApplication::activeWindow() != form->window())
        failTest(QStringLiteral("the form %1 did not become the active window").arg(form->objectName()));
}

void Robot::settle() const { QCoreApplication::processEvents(); }

QWidget *Robot::find(const QString &name) const
{
    QWidget *w = m_form ? m_form->findChild<QWidget *>(name) : nullptr;
    if (!w && m_form && m_form->objectName() == name) w = m_form;
    // The form's own widgets win over those of other windows with the same name. Only visible
    // windows are searched, and the assignment inside the condition leaves `w` null when none
    // matches.
    if (!w)
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->isVisible() && (w = top->objectName() == name ? top : top->findChild<QWidget *>(name))) break;
    if (!w) failTest(QStringLiteral("no widget \"%1\" in %2").arg(name, m_form ? m_form->objectName() : QStringLiteral("(none)")));
    return w;
}

QWidget *Robot::focused() const { return QApplication::focusWidget(); }

namespace {
// Where a key goes: an open popup (a completer's list, a menu) takes the keyboard, as it does
// for a user, and hands on to its widget what it does not use; else the focused widget.
QWidget *keyTarget(QWidget *focused)
{
    if (QWidget *popup = QApplication::activePopupWidget()) return popup;
    return focused;
}
} // namespace

void Robot::clickInto(const QString &name)
{
    if (QWidget *w = find(name)) clickInto(w);
}

void Robot::clickInto(QWidget *w)
{
    const QString name = w->objectName();
    openPagesOf(w);
    settle();
    // A click on a combo opens its list and one on a check box flips it; a user reaches
    // those with Tab, which is what the focus change below is.
    if (qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractButton *>(w)) {
        w->setFocus(Qt::TabFocusReason);
    } else {
        QWidget *target = w;
        // A spin or date box keeps its text in an inner line edit, so the click goes there as a
        // user's would.
        if (auto *sb = qobject_cast<QAbstractSpinBox *>(w)) target = sb->findChild<QLineEdit *>();
        // The click lands near the left edge at half height: a box 100 by 20 is hit at (8, 10),
        // one only 10 wide at x = 5.
        QTest::mouseClick(target ? target : w, Qt::LeftButton, {}, QPoint(qMin(8, w->width() / 2), w->height() / 2));
    }
    settle();
    // The focus may rest on an inner widget, such as a spin box's line edit, so a focused
    // descendant counts too.
    if (!w->hasFocus() && !w->isAncestorOf(QApplication::focusWidget()))
        failTest(QStringLiteral("\"%1\" does not take the focus (%2)").arg(name, focused() ? focused()->objectName() : QStringLiteral("none")));
}

void Robot::tab(int times)
{
    for (int i = 0; i < times; ++i) key(Qt::Key_Tab);
}

void Robot::backTab(int times)
{
    for (int i = 0; i < times; ++i) key(Qt::Key_Backtab, Qt::ShiftModifier);
}

void Robot::type(const QString &text)
{
    for (const QChar c : text) {
        // Looked up again for each character, because the first key in a grid cell can open an
        // editor that takes the focus, and the rest must go there.
        QWidget *w = focused();
        if (!w) {
            failTest(QStringLiteral("nothing holds the focus to type \"%1\" into").arg(text));
            return;
        }
        w = keyTarget(w);
        const char16_t u = c.unicode();
        // ASCII letters, digits and the space go as their own keys; other characters carry only
        // their text. In "4,5" the digits are key clicks and the comma is sent as text, as is "İ".
        if (u < 128 && (c.isLetterOrNumber() || c == u' '))
            QTest::keyClick(w, char(u));
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
        settle();
    }
}

void Robot::key(int k, Qt::KeyboardModifiers modifiers)
{
    QWidget *w = focused();
    // With nothing focused the key goes to the form, so Escape can still reach it.
    if (!w) w = m_form;
    QTest::keyClick(keyTarget(w), Qt::Key(k), modifiers);
    settle();
}

void Robot::typeInto(const QString &name, const QString &text)
{
    if (QWidget *w = find(name)) typeInto(w, text);
}

void Robot::typeInto(QWidget *w, const QString &text)
{
    clickInto(w);
    selectAll();
    type(text);
}

void Robot::enter(const QString &name, const QString &text)
{
    if (QWidget *w = find(name)) enter(w, text);
}

void Robot::enter(QWidget *w, const QString &text)
{
    typeInto(w, text);
    tabOut(w);
}

void Robot::tabOut(QWidget *w)
{
    // Tab walks a date box's sections before it leaves the box, as it does for a user.
    for (int i = 0; i < 6 && w && (w->hasFocus() || w->isAncestorOf(focused())); ++i) tab();
}

void Robot::clear(const QString &name)
{
    QWidget *w = find(name);
    if (!w) return;
    clickInto(w);
    selectAll();
    key(Qt::Key_Backspace);
    tabOut(w);
}

void Robot::click(const QString &name)
{
    QWidget *w = find(name);
    if (!w) return;
    openPagesOf(w);
    settle();
    // Qt would ignore a click on a disabled button, and the test would fail later for a less
    // obvious reason, so this is told here.
    if (!w->isVisible() || !w->isEnabled()) {
        failTest(QStringLiteral("\"%1\" cannot be clicked (%2)").arg(name, w->isVisible() ? QStringLiteral("disabled") : QStringLiteral("hidden")));
        return;
    }
    QTest::mouseClick(w, Qt::LeftButton);
    settle();
}

void Robot::tick(const QString &name)
{
    // clickInto focuses a check box without pressing it, so the Space is the one thing that flips
    // it.
    clickInto(name);
    key(Qt::Key_Space);
}

void Robot::pick(const QString &name, const QString &caption)
{
    auto *combo = find<QComboBox>(name);
    if (!combo) return failTest(QStringLiteral("\"%1\" is no combo").arg(name));
    const int want = combo->findText(caption);
    if (want < 0) return failTest(QStringLiteral("\"%1\" offers no \"%2\"").arg(name, caption));
    clickInto(name);
    // Moves one item per key and reads the index again each time. From item 1 to item 4 it sends
    // Down three times; -1, no item chosen, also starts with Down. The guard allows count + 1
    // keys, so a combo that refuses to move cannot loop forever.
    for (int guard = combo->count(); combo->currentIndex() != want && guard >= 0; --guard)
        key(combo->currentIndex() < want ? Qt::Key_Down : Qt::Key_Up);
    if (combo->currentIndex() != want) failTest(QStringLiteral("\"%1\" does not move to \"%2\"").arg(name, caption));
}

void Robot::step(const QString &name, int steps)
{
    clickInto(name);
    // The sign gives the direction: -2 sends Down twice, and 0 only moves the focus.
    for (int i = 0; i < qAbs(steps); ++i) key(steps > 0 ? Qt::Key_Up : Qt::Key_Down);
}

void Robot::closeBox()
{
    // A close request to the form's native window, as the window manager sends it: no widget
    // of the form takes the focus first.
    if (m_form && m_form->windowHandle()) m_form->windowHandle()->close();
    settle();
}

QAbstractItemView *Robot::viewOf(QWidget *w, int row, const QString &field, QModelIndex *index) const
{
    if (!w) return nullptr;
    const QString grid = w->objectName();
    if (auto *g = qobject_cast<GridView *>(w)) {
        // `row` is a row of the source data here, mapped to its place in the grid by
        // indexOfSourceRow, so a test can name a row without knowing the order shown.
        const int col = g->columnIndex(field);
        // The comma runs failTest and then returns null, leaving `index` as the caller passed it.
        if (col < 0) return failTest(QStringLiteral("no column %1 in %2").arg(field, grid)), nullptr;
        *index = g->gridModel()->indexOfSourceRow(row, col);
        // The same column exists in both views. The fixed one is chosen only when it is on screen
        // and shows the column while the scrolling one hides it.
        const bool fixed = g->fixedView()->isVisible() && !g->fixedView()->isColumnHidden(col) && g->treeView()->isColumnHidden(col);
        return fixed ? static_cast<QAbstractItemView *>(g->fixedView()) : g->treeView();
    }
    auto *v = qobject_cast<QAbstractItemView *>(w);
    if (!v) return failTest(QStringLiteral("\"%1\" is no grid").arg(grid)), nullptr;
    const int col = fieldColumn(v->model(), field);
    if (col < 0) return failTest(QStringLiteral("no column %1 in %2").arg(field, grid)), nullptr;
    *index = v->model()->index(row, col);
    return v;
}

void Robot::clickCell(const QString &grid, int row, const QString &field) { clickCell(find(grid), row, field); }

void Robot::clickCell(QWidget *grid, int row, const QString &field)
{
    QModelIndex i;
    QAbstractItemView *v = viewOf(grid, row, field, &i);
    const QString name = grid ? grid->objectName() : QString();
    if (!v) return;
    if (!i.isValid()) return failTest(QStringLiteral("no row %1 in %2").arg(row).arg(name));
    openPagesOf(v);
    settle();
    // A cell scrolled out of sight has its rectangle outside the viewport, where the click would
    // miss it.
    v->scrollTo(i);
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(i).center());
    settle();
    // Typing goes to the current cell, so a click that left another one current would put the text
    // in the wrong place.
    if (v->currentIndex().row() != i.row() || v->currentIndex().column() != i.column())
        failTest(QStringLiteral("a click does not reach the cell %1 of row %2 in %3").arg(field).arg(row).arg(name));
}

void Robot::typeInCell(const QString &grid, int row, const QString &field, const QString &text)
{
    typeInCell(find(grid), row, field, text);
}

void Robot::typeInCell(QWidget *grid, int row, const QString &field, const QString &text)
{
    clickCell(grid, row, field);
    type(text);
}

QString Robot::cellText(const QString &grid, int row, const QString &field) const
{
    QModelIndex i;
    // The view is not needed, only the index. If the grid, row or column is not found the index
    // stays invalid and the text is empty.
    viewOf(find(grid), row, field, &i);
    return i.data(Qt::DisplayRole).toString();
}

bool Robot::cellEditorOpen(const QString &grid) const
{
    // An open cell editor holds the focus inside the view's viewport.
    QWidget *w = find(grid);
    QWidget *focus = focused();
    if (!w || !focus) return false;
    // An editor may sit in either view. A view that has the focus itself does not count, since
    // isAncestorOf holds only for widgets inside the viewport.
    if (auto *g = qobject_cast<GridView *>(w))
        return g->treeView()->viewport()->isAncestorOf(focus) || g->fixedView()->viewport()->isAncestorOf(focus);
    auto *v = qobject_cast<QAbstractItemView *>(w);
    return v && v->viewport()->isAncestorOf(focus);
}

QString Robot::shown(const QString &name) const
{
    QWidget *w = find(name);
    // displayText is what the user sees, so a password box gives its mask characters and not the
    // password.
    if (auto *e = qobject_cast<QLineEdit *>(w)) return e->displayText();
    if (auto *s = qobject_cast<QAbstractSpinBox *>(w)) return s->text();
    if (auto *c = qobject_cast<QComboBox *>(w)) return c->currentText();
    if (auto *l = qobject_cast<QLabel *>(w)) return l->text();
    if (auto *b = qobject_cast<QAbstractButton *>(w)) return b->text();
    if (auto *p = qobject_cast<QPlainTextEdit *>(w)) return p->toPlainText();
    if (auto *t = qobject_cast<QTextEdit *>(w)) return t->toPlainText();
    if (w) failTest(QStringLiteral("\"%1\" shows no text the robot reads").arg(name));
    return {};
}

bool Robot::checked(const QString &name) const
{
    auto *b = find<QAbstractButton>(name);
    // A widget that is absent or no button reads as not ticked.
    return b && b->isChecked();
}

QString Robot::footer(const QString &grid, const QString &field) const
{
    // What the footer shows under the column: nothing while the footer bar or the column is
    // not on the screen.
    auto *g = find<GridView>(grid);
    if (!g) return {};
    settle();
    const QWidget *bar = g->treeView()->footerBar();
    if (!bar || !bar->isVisible() || !g->visibleFields().contains(field, Qt::CaseInsensitive)) return {};
    return g->footerText(field);
}

QStringList Robot::columns(const QString &grid) const
{
    auto *g = find<GridView>(grid);
    return g ? g->visibleFields() : QStringList();
}

int Robot::columnWidth(const QString &grid, const QString &field) const
{
    auto *g = find<GridView>(grid);
    const GridColumn *c = g ? g->column(field) : nullptr;
    const int col = g ? g->columnIndex(field) : -1;
    if (!c || col < 0) return -1;
    // A hidden section has size 0, so the width is taken from the view that shows the column.
    QTreeView *t = g->treeView()->isColumnHidden(col) ? g->fixedView() : g->treeView();
    return t->header()->sectionSize(col);
}

QVariant Robot::stored(const QString &sql, const QVariantMap &params)
{
    // Being a separate connection, it sees only what the form's connection has committed. Without
    // a row the result is an invalid QVariant.
    const PgResult r = robotConnection().exec(sql, params);
    return r.rowCount() > 0 && r.columnCount() > 0 ? r.value(0, 0) : QVariant();
}

QVariantMap Robot::storedRow(const QString &sql, const QVariantMap &params)
{
    const PgResult r = robotConnection().exec(sql, params);
    QVariantMap row;
    if (r.rowCount() == 0) return row;
    // Keys are upper case, so a column returned as "muh_ad" is read as "MUH_AD". Of two columns
    // with the same name the later one stays.
    for (int c = 0; c < r.columnCount(); ++c) row.insert(r.columns().at(c).name.toUpper(), r.value(0, c));
    return row;
}
