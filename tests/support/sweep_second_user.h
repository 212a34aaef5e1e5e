#pragma once
// The second user of the form sweep (tests/support/form_sweep.h). For a form the sweep reached
// with a record open, after its own pass: another session changes that row (a column the form
// read) on a connection of its own, the user types into an editor of the form and saves. The
// save must be refused with the message of a row changed meanwhile, the other session's value
// must still be stored and the typed value still shown. Then the other way: the other
// session's change taken back, the user types and saves with nothing changed meanwhile, and the
// save goes through. What the second user changed is put back, so the sweep's reopen finds
// what it saved.
//
// Every form gets one line in the test log ("second user: ..."); a save that goes over the other
// session's change, or one refused with nothing changed meanwhile, is a fault of the form.

class QWidget;
class Robot;
struct SweepFormReport;

void SweepSecondUser(QWidget *form, Robot &robot, SweepFormReport &report);
