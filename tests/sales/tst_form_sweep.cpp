// Every form of the sales subsystem as a user types into it: see tests/support/form_sweep.h.
#include "tests/support/form_sweep_test.h"
#include "tests/support/test_main.h"

using namespace Qt::StringLiterals;

namespace {
// The faults the sweep finds in these forms that are not mended here, with the reason.
QHash<QString, QString> known()
{
    return {
        {u"FormSecenekBr/dbgSecenek.T_ACIKLAMA"_s, SweepReason::EscapeCloses + u"; "_s + SweepReason::RowTakesNoEdit},
        {u"FormTalep/REQ_ANS"_s, SweepReason::MemoOwnButton},
        {u"FormTalep/REQ_TO_DEP"_s, SweepReason::ComboEmpty},
        {u"FormTalep/REQ_TO_USR"_s, SweepReason::ComboEmpty},
    };
}
} // namespace

class TstFormSweepSales : public FormSweepTest {
    Q_OBJECT
public:
    TstFormSweepSales() : FormSweepTest(u"sales"_s, known()) {}
};

VELMORA_TEST_MAIN(TstFormSweepSales)
#include "tst_form_sweep.moc"
