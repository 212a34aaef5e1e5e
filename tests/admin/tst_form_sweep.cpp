// Every form of the admin subsystem as a user types into it: see tests/support/form_sweep.h.
#include "tests/support/form_sweep_test.h"
#include "tests/support/test_main.h"

using namespace Qt::StringLiterals;

namespace {
// The faults the sweep finds in these forms that are not mended here, with the reason.
QHash<QString, QString> known()
{
    return {
        // The parts' stock card, reached here from the parameter lists' stock list: its close
        // rule drops the row on every way out, as its "Vazgeç" does (the parts sweep lists it too).
        {u"FormStokSakla/edGRUP_NO (combo)"_s, SweepReason::EscapeIsCancel + u"; the card's close rule drops the row on every way out"_s},
    };
}
} // namespace

class TstFormSweepAdmin : public FormSweepTest {
    Q_OBJECT
public:
    TstFormSweepAdmin() : FormSweepTest(u"admin"_s, known()) {}

protected:
    // Most of these forms bind by hand and close with their save: their boxes' ways out are
    // tried, on a second opening where the save closed the form.
    void prepare(FormSweep &sweep, QList<SweepTarget> &) override { sweep.setReach({true, true, true}); }
};

VELMORA_TEST_MAIN(TstFormSweepAdmin)
#include "tst_form_sweep.moc"
