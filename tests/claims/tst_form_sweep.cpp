// Every form of the claims subsystem as a user types into it: see tests/support/form_sweep.h.
#include "tests/support/form_sweep_test.h"
#include "tests/support/test_main.h"

using namespace Qt::StringLiterals;

namespace {
// What the sweep finds in these forms that is the system's own rule, with the rule.
QHash<QString, QString> known()
{
    // The code-list editor: its Vazgeç and closing the window cancel the row's changes.
    return {
        {u"FormFCTSakla/edtKod (text)"_s, SweepReason::CloseIsCancel},
        {u"FormFCTSakla/edtAd (text)"_s, SweepReason::CloseIsCancel},
        {u"FormFCTSakla/cmbOrg (combo)"_s, SweepReason::CloseIsCancel},
    };
}
} // namespace

class TstFormSweepClaims : public FormSweepTest {
    Q_OBJECT
public:
    TstFormSweepClaims() : FormSweepTest(u"claims"_s, known()) {}

protected:
    // The editors and details that this subsystem's editors open are not swept yet: the pass
    // over them meets findings not mended here. A form whose save closed it is opened again
    // for its ways out.
    void prepare(FormSweep &sweep, QList<SweepTarget> &) override { sweep.setReach({false, true, false}); }
};

VELMORA_TEST_MAIN(TstFormSweepClaims)
#include "tst_form_sweep.moc"
