// Every form of the workshop subsystem as a user types into it: see tests/support/form_sweep.h.
#include "tests/support/form_sweep_test.h"
#include "tests/support/test_main.h"

using namespace Qt::StringLiterals;

namespace {
// The faults the sweep finds in these forms that are not mended here, with the reason.
QHash<QString, QString> known()
{
    return {
        {u"FormAracSakla/edMotor"_s, SweepReason::EscapeIsCancel},
        {u"FormAracSakla/edSase"_s, SweepReason::PutBack},
        {u"FormTelRap/edAD_SOYAD"_s, SweepReason::EscapeIsCancel},
        {u"FormBelgeForm/*"_s, SweepReason::PutBack + u"; "_s + u"the document form's dates follow the vehicle and the form type"_s},
        {u"FormOBAracEkspertiz/*"_s, SweepReason::PutBack + u"; "_s + u"the appraisal form's number and date are its own"_s},
    };
}
} // namespace

class TstFormSweepWorkshop : public FormSweepTest {
    Q_OBJECT
public:
    TstFormSweepWorkshop() : FormSweepTest(u"workshop"_s, known()) {}
};

VELMORA_TEST_MAIN(TstFormSweepWorkshop)
#include "tst_form_sweep.moc"
