// Every form of the reports subsystem as a user types into it: see tests/support/form_sweep.h.
#include "tests/support/form_sweep_test.h"
#include "tests/support/test_main.h"

using namespace Qt::StringLiterals;

class TstFormSweepReports : public FormSweepTest {
    Q_OBJECT
public:
    TstFormSweepReports() : FormSweepTest(u"reports"_s, {}) {}
};

VELMORA_TEST_MAIN(TstFormSweepReports)
#include "tst_form_sweep.moc"
