#pragma once
// The test program of one subsystem's sweep (tests/<subsystem>/tst_form_sweep.cpp): one row per
// form, as the administrator and as a user without rights. Every form's line (what was
// typed, the save, the ways out, the editors it opened, what could not be reached and why)
// goes to the test log; a fault fails its row unless the subsystem lists it as known, with
// the reason it stays.
#include "tests/support/form_sweep.h"

#include <QHash>
#include <QMap>
#include <QObject>
#include <QSet>


// Why a fault the sweep finds stays, named once for every subsystem's list. A rule is the
// system's own (the card does what it is meant to); a listed fault no longer met fails the run,
// so an entry goes with the rule that made it.
namespace SweepReason {
inline const QString EscapeIsCancel = QStringLiteral("Escape is this card's Vazgeç: it drops the row as the button does");
inline const QString CloseIsCancel = QStringLiteral("closing the window is this card's Vazgeç: it drops the row without asking, as the button does");
}   // namespace SweepReason

class FormSweepTest : public QObject {
    Q_OBJECT
public:
    // `known`: "form/field" -> why the fault stays (the system's rule that makes it so).
    FormSweepTest(QString subsystem, QHash<QString, QString> known);
    ~FormSweepTest() override;

protected:
    // A listed finding added by name (a table of names sharing one reason).
    void addKnown(const QString &key, const QString &reason) { m_known.insert(key, reason); }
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
    QMap<QString, int> m_checks, m_kinds;
    int m_skips = 0, m_exits = 0, m_reached = 0, m_typedForms = 0, m_editors = 0;
    std::unique_ptr<FormSweep> m_sweep;
    QList<SweepTarget> m_targets;
};
