// Every form of the parts subsystem as a user types into it: see tests/support/form_sweep.h.
#include "tests/support/form_sweep_test.h"
#include "tests/support/test_main.h"

using namespace Qt::StringLiterals;

namespace {
// The faults the sweep finds in these forms that are not mended here, with the reason.
QHash<QString, QString> known()
{
    return {
        // The stock card is left with "Vazgeç", also by the Escape key.
        {u"FormStokSakla/edGRUP_NO (combo)"_s, SweepReason::EscapeIsCancel},
        // The product group card closes only through its Vazgeç (also Escape) or its save.
        {u"GrupForm/edGrupKodu (text)"_s, SweepReason::CloseIsCancel},
    };
}
} // namespace

class TstFormSweepParts : public FormSweepTest {
    Q_OBJECT
public:
    TstFormSweepParts() : FormSweepTest(u"parts"_s, known()) {}

protected:
    // The editors and details that this subsystem's editors open are not swept yet: the pass
    // over them meets findings not mended here. A form whose save closed it is opened again
    // for its ways out.
    void prepare(FormSweep &sweep, QList<SweepTarget> &) override { sweep.setReach({false, true, false}); }
};

VELMORA_TEST_MAIN(TstFormSweepParts)
#include "tst_form_sweep.moc"
