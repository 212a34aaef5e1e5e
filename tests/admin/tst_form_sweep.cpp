// Every form of the admin subsystem as a user types into it: see tests/support/form_sweep.h.
#include "tests/support/form_sweep_test.h"
#include "tests/support/test_main.h"

using namespace Qt::StringLiterals;

namespace {
// The faults the sweep finds in these forms that are not mended here, with the reason: none.
QHash<QString, QString> known() { return {}; }
} // namespace

class TstFormSweepAdmin : public FormSweepTest {
    Q_OBJECT
public:
    TstFormSweepAdmin() : FormSweepTest(u"admin"_s, known()) {}
};

VELMORA_TEST_MAIN(TstFormSweepAdmin)
#include "tst_form_sweep.moc"
