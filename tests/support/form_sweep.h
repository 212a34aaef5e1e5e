#pragma once
// The sweep over every form the program can open, as a user at the keyboard: every item of
// the main window's command table, every neighbour slot, every button of the reports
// launcher, and the editors those forms open ("Yeni", "Değiştir", a double click on a row).
//
// For each form, one pass: every bound editor (one on a tab page not shown with its tab clicked
// first) and editable grid column gets a value of its kind typed with key events (Turkish text,
// "400,25" and "1.234,5", a date as ddMMyyyy and removed again, a tick and a combo pick by
// keyboard), is left with Tab, and what it shows is held against what its field holds (a list
// of details that is empty on the row the form opened on is first filled by picking another row
// of its master's list); the form's save button is pressed and the row read back on a second
// connection; the form is opened again and shows what was saved. Then a change is left pending
// in an editor (as the first change of its row, which must show from its first key) and in an
// open grid cell (and, where SweepReach says so, in a plain box of a form that binds by hand;
// a form its save closed is opened again for this), and Escape, the close box and the close
// button must each ask or refuse without losing it. The details a list or an editor opens
// ("...Detay") and an editor's own editors get the same pass. A user without rights finds the
// item disabled, or the form refuses what he types.
//
// Each subsystem's test runs the forms whose entry routine the subsystem declares; what a
// form cannot offer (no record, no save button, a program instead of a form) is a line of the
// report, never a silent skip.
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class Dataset;
class QWidget;
class Robot;
class TAnaForm;

struct SweepTarget {
    QString subsystem;   // the folder whose header declares the entry routine ("core" otherwise)
    QString origin;      // "command", "neighbour", "launcher"
    QString name;        // the component or slot
    QString rightsRule;  // empty when the item is there for everyone
    std::function<void(TAnaForm &)> open;
    // Whether the item is there to press for the signed-in user (a guarded item of a window the
    // table opens, such as the maintenance menu's); unset for the table's own items.
    std::function<bool()> offered;
};

// One finding: a form, the field (or the way out), what went wrong.
struct SweepFault {
    QString form, field, fault;
    QString key() const { return form + QLatin1Char('/') + field; }
};

struct SweepFormReport {
    QString target, form;             // what was opened, the objectName of what opened
    QStringList typed;                // "FIELD: kind" of every editor and column typed into
    QStringList notReached;           // "what: why"
    QStringList exits;                // "way out: outcome"
    QList<SweepFault> faults;
    QString saved;                    // how the save went
    QStringList editors;              // the editors the form opened (Yeni, Değiştir, double click)
    // The checks made, by kind ("shown after Tab", "second connection", "reopened", "way out"),
    // and those the pass could not make, each "check: field: reason". A skip without a reason
    // is a fault of the sweep itself.
    QMap<QString, int> checks;
    QStringList skipped;
    void made(const QString &check) { ++checks[check]; }
    void skip(const QString &check, const QString &field, const QString &reason)
    {
        if (reason.trimmed().isEmpty()) faults << SweepFault{form, field, check + QStringLiteral(": skipped without a reason")};
        skipped << check + QStringLiteral(": ") + field + QStringLiteral(": ") + reason;
    }
};

// A subsystem's own steps over a form, after the common pass and before the form is closed
// (the reports type their criteria and press "Tamam").
struct SweepSteps {
    Robot *robot = nullptr;
    SweepFormReport *report = nullptr;
    int depth = 0;   // 0: the form the target opened; 1: an editor or a form that followed
    bool withoutRights = false;      // the pass of a user without any right
    QList<Dataset *> typedInto;      // the datasets the pass typed into (for the eyes)
    // Presses what opens the form that follows (a criteria dialog's list): that form gets the
    // pass, now or once this one has closed, and its line joins this one's under `way`.
    std::function<void(const QString &way, const std::function<void()> &press)> next;
    // Escape, the close box and the close button while `editor` (one no field backs) holds a
    // pending change that `kept` tells: each must ask or refuse and keep it.
    std::function<void(QWidget *editor, const std::function<bool()> &kept)> waysOut;
};

// Further checks ("eyes") that other test files give the pass, each named and run at one point
// of it. A file of its own holds an eye; installSweepEyes() in form_sweep.cpp adds it with one
// call, so each eye is a line there and a file elsewhere.
//   Form:       every form the pass reaches, after its fields were typed and before the ways out
//   BeforeSave: the typed values are in the form, the save button not yet pressed (a second
//               user may change the row here); `datasets` are those the typing changed
//   Saved:      the save went through and the typed values were read back
//   Grid:       every shown grid of a form (its headers, its export)
//   Print:      every print, preview or export button of a form (the eye presses it or not)
struct SweepEye {
    enum At { Form, BeforeSave, Saved, Grid, Print };
    At at = Form;
    QString name;
    std::function<void(QWidget *form, QWidget *what, SweepSteps &steps)> check;   // `what`: the grid or the button
};
void AddSweepEye(SweepEye eye);

// How far the pass goes beyond the forms and editors it always reaches; a subsystem's test
// turns on what its forms are held to.
struct SweepReach {
    // The ways out of a form that binds by hand: a change left pending in a box no field backs
    // (a form with a save button and no bound editor).
    bool boxesWithoutField = false;
    // A form whose save closed it is opened again the same way for its ways out.
    bool waysOutAfterSave = false;
    // The editors and details an editor opens ("Yeni", "Değiştir", a double click, a "...Detay"
    // button), and the details a list opens beside its editors.
    bool editorsOfEditors = true;
};

class FormSweep {
public:
    FormSweep();
    ~FormSweep();

    // The targets of one subsystem, in the order of the table.
    static QList<SweepTarget> targets(const QString &subsystem);

    // The pass over the target's form (and the editors it opens), as the administrator.
    SweepFormReport sweep(const SweepTarget &target);
    // As a user without any right: a guarded item is disabled; an open form keeps no typed row.
    SweepFormReport sweepWithoutRights(const SweepTarget &target);

    // The subsystem's own steps, run over every form the pass reaches.
    void setFormSteps(std::function<void(QWidget *form, SweepSteps &steps)> steps);
    void setReach(const SweepReach &reach);

    // The report line of a form for the closing table.
    static QString describe(const SweepFormReport &r);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
