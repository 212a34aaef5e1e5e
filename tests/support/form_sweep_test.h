#pragma once
// The test program of one subsystem's sweep (tests/<subsystem>/tst_form_sweep.cpp): one row per
// form, as the administrator and as a user without rights. Every form's line (what was
// typed, the save, the ways out, the editors it opened, what could not be reached and why)
// goes to the test log; a fault fails its row unless the subsystem lists it as known, with
// the reason it stays.
#include "tests/support/form_sweep.h"

#include <QHash>
#include <QObject>
#include <QSet>


// Why a fault the sweep finds stays, named once for every subsystem's list.
namespace SweepReason {
inline const QString EscapeIsCancel = QStringLiteral("Escape is this card's Vazgeç: it drops the row as the button does");
inline const QString EscapeCloses = QStringLiteral("Escape closes the form without a word while a typed value waits in an editor: the form's close rule does not see it (for the subsystem's sweep issue)");
inline const QString ShownNotStored = QStringLiteral("the editor shows what was typed while its field keeps the old value: the form's own binding (for the subsystem's sweep issue)");
inline const QString PutBack = QStringLiteral("the value comes from a picker or from the record it names; what is typed is put back without a word (for the subsystem's sweep issue)");
inline const QString ComboEmpty = QStringLiteral("the combo's items depend on another choice; with none made the arrow keys find nothing to pick");
inline const QString MemoOwnButton = QStringLiteral("the answer memo is written by its own button only; what is typed is put back without a word");
inline const QString StatementByOpenValues = QStringLiteral("the form's statement reads the row by the values it opened with, so the saved row is not found beside it");
inline const QString TickValues = QStringLiteral("the tick shows a state its field does not hold: the check box's values do not match the field's (for the subsystem's sweep issue)");
inline const QString RowTakesNoEdit = QStringLiteral("the row refuses an edit (a heading row, or a saved entry that stays as it is), so what is typed into its cells is not kept: the form's own rule (for the subsystem's sweep issue)");
inline const QString OwnCellEditor = QStringLiteral("the form's own cell editor (a code box with its picker button) keeps Tab inside itself, so leaving the cell with Tab writes nothing (for the subsystem's sweep issue)");
}   // namespace SweepReason

class FormSweepTest : public QObject {
    Q_OBJECT
public:
    // `known`: "form/field" (or "form/*") -> why the fault stays.
    FormSweepTest(QString subsystem, QHash<QString, QString> known);
    ~FormSweepTest() override;

protected:
    // The subsystem's own steps given to the sweep, and targets of its own added to the
    // table's, before the first row.
    virtual void prepare(FormSweep &, QList<SweepTarget> &) {}

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void everyForm_data();
    void everyForm();
    void withoutRights_data();
    void withoutRights();

private:
    void rows();
    void judge(const SweepFormReport &r);
    QString m_subsystem;
    QHash<QString, QString> m_known;
    QSet<QString> m_seen;   // the listed faults this run has met
    int m_rowsRun = 0;
    std::unique_ptr<FormSweep> m_sweep;
    QList<SweepTarget> m_targets;
};
