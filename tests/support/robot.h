#pragma once
// A user at the keyboard and mouse of one form, for GUI tests. It finds widgets by objectName,
// moves the focus as a user does (a click, Tab, Shift+Tab: the editors get real focus-out and
// editingFinished), types key events into whatever holds the focus, and reads back what the
// form shows and what the database holds (on a second connection of its own).
//
//   Robot r(&form);                     // shows and activates the form
//   r.enter("edtAdi", "İĞNE ŞİŞ");      // click into it, select all, type, Tab out
//   r.tick("chkAktif"); r.pick("cmbOrg", "Otobüs"); r.step("speAdet", +1);
//   r.typeInCell("GridMuhatap", 0, "MUH_AD", "DEPO");   // typing opens the cell's editor
//   r.click("btnKaydet");  QCOMPARE(r.shown("edtAdi"), ...);  QCOMPARE(Robot::stored(sql, p), ...);
//
// Boxes and file choosers are answered through ScriptedUi (tests/support/scripted_ui.h).
#include "core/grid/grid_view.h"

#include <QAbstractItemView>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>


class Robot {
public:
    explicit Robot(QWidget *form);

    QWidget *form() const { return m_form; }
    // The widget named `name` in the form (or any window of the program); fails the test when absent.
    QWidget *find(const QString &name) const;
    template <class W> W *find(const QString &name) const { return qobject_cast<W *>(find(name)); }

    // --- focus (clickInto, typeInto, enter and typeInCell also take the widget itself) ---
    void clickInto(const QString &name);   // a mouse click into the widget: it takes the focus
    void clickInto(QWidget *w);
    void tab(int times = 1);                // Tab from the focused widget
    void tabOut(QWidget *w);                // Tab until the focus has left w
    void backTab(int times = 1);
    QWidget *focused() const;

    // --- keys, into the focused widget ---
    void type(const QString &text);         // each character as its key (Turkish letters too)
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void selectAll() { key(Qt::Key_A, Qt::ControlModifier); }
    void typeInto(const QString &name, const QString &text);   // click into, select all, type: still inside
    void typeInto(QWidget *w, const QString &text);
    void enter(const QString &name, const QString &text);      // typeInto, then tabOut
    void enter(QWidget *w, const QString &text);
    void clear(const QString &name);                            // click into, select all, Backspace, tabOut

    // --- buttons, ticks, lists ---
    void click(const QString &name);                // a mouse click on a button (or any widget)
    void tick(const QString &name);                 // Space on a check box: it flips
    void pick(const QString &name, const QString &caption);   // a combo's item chosen with the arrow keys
    void step(const QString &name, int steps);      // Up / Down on a spin box
    void closeBox();                                // the window manager's close box of the form

    // --- grid cells (a GridView or any item view, columns by field name) ---
    void clickCell(const QString &grid, int row, const QString &field);
    void clickCell(QWidget *grid, int row, const QString &field);
    // Clicks the cell and types: the first key opens the cell's editor, the rest go into it.
    // The editor stays open (leave it with tab() or key(Qt::Key_Return)).
    void typeInCell(const QString &grid, int row, const QString &field, const QString &text);
    void typeInCell(QWidget *grid, int row, const QString &field, const QString &text);
    QString cellText(const QString &grid, int row, const QString &field) const;
    bool cellEditorOpen(const QString &grid) const;

    // --- what is shown ---
    QString shown(const QString &name) const;   // line edit, spin box, date box text, combo caption, label
    bool checked(const QString &name) const;
    QString footer(const QString &grid, const QString &field) const;   // what the footer shows under the column
    QStringList columns(const QString &grid) const;   // shown fields of a GridView, in order
    int columnWidth(const QString &grid, const QString &field) const;

    // --- what is stored, read on a connection of the robot's own ---
    static QVariant stored(const QString &sql, const QVariantMap &params = {});
    static QVariantMap storedRow(const QString &sql, const QVariantMap &params = {});

private:
    QAbstractItemView *viewOf(QWidget *grid, int row, const QString &field, QModelIndex *index) const;
    void settle() const;
    QPointer<QWidget> m_form;
};
