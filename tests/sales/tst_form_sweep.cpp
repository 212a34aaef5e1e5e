// Every form of the sales subsystem as a user types into it: see tests/support/form_sweep.h.
#include "tests/support/form_sweep_test.h"
#include "tests/support/test_main.h"

using namespace Qt::StringLiterals;

class TstFormSweepSales : public FormSweepTest {
    Q_OBJECT
public:
    TstFormSweepSales() : FormSweepTest(u"sales"_s, {}) {}
};

VELMORA_TEST_MAIN(TstFormSweepSales)
#include "tst_form_sweep.moc"
