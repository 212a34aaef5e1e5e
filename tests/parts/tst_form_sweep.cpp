// Every form of the parts subsystem as a user types into it: see tests/support/form_sweep.h.
#include "tests/support/form_sweep_test.h"
#include "tests/support/test_main.h"

using namespace Qt::StringLiterals;

namespace {
// The faults the sweep finds in these forms that are not mended here, with the reason.
QHash<QString, QString> known()
{
    return {
        {u"FormAksesuarSipList/dbgridbr.STATU"_s, SweepReason::Cell},
        {u"FormHedefBr/dbgTable.BAYI_KOD"_s, SweepReason::Cell + u"; "_s + SweepReason::CloseBox},
        {u"FormHedefBr/dbgTable.DONEM"_s, SweepReason::Cell},
        {u"FormIskontoBr/dbgTable.BAYI_GRUP"_s, SweepReason::CloseBox},
        {u"FormIskontoBr/dbgTable.ORG_TIP"_s, SweepReason::Cell},
        {u"FormIskontoBr/dbgTable.SIP_TIP"_s, SweepReason::Cell},
        {u"FormKotaBr/dbgTable.AY"_s, SweepReason::Cell},
        {u"FormKotaBr/dbgTable.BAYI_KOD"_s, SweepReason::Cell + u"; "_s + SweepReason::CloseBox},
        {u"FormKotaBr/dbgTable.STOK_KOD"_s, SweepReason::Cell},
        {u"FormRabatBr/dbgTable.ORG_TIP"_s, SweepReason::Cell},
        {u"FormRabatBr/dbgTable.RABAT"_s, SweepReason::Cell + u"; "_s + SweepReason::CloseBox},
        {u"FormRabatBr/dbgTable.SIP_TIP"_s, SweepReason::Cell},
        {u"FormSipTipBr/dbgTable.GUN1"_s, SweepReason::Cell},
        {u"FormSipTipBr/dbgTable.GUN2"_s, SweepReason::Cell},
        {u"FormSipTipBr/dbgTable.GUN3"_s, SweepReason::Cell},
        {u"FormSipTipBr/dbgTable.GUN4"_s, SweepReason::Cell},
        {u"FormSipTipBr/dbgTable.GUN5"_s, SweepReason::Cell},
        {u"FormSipTipBr/dbgTable.GUN6"_s, SweepReason::Cell},
        {u"FormSipTipBr/dbgTable.GUN7"_s, SweepReason::Cell},
        {u"FormStokSakla/edSTOK_KOD_NO"_s, SweepReason::EscapeIsCancel},
    };
}
} // namespace

class TstFormSweepParts : public FormSweepTest {
    Q_OBJECT
public:
    TstFormSweepParts() : FormSweepTest(u"parts"_s, known()) {}
};

VELMORA_TEST_MAIN(TstFormSweepParts)
#include "tst_form_sweep.moc"
