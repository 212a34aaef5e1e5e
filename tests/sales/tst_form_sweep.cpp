// Every form of the sales subsystem as a user types into it: see tests/support/form_sweep.h.
#include "tests/support/form_sweep_test.h"
#include "tests/support/test_main.h"

using namespace Qt::StringLiterals;

namespace {
// The faults the sweep finds in these forms that are not mended here, with the reason.
QHash<QString, QString> known()
{
    return {
        {u"FormAraPeriyotTanim/gridPeriyot.ARAC_GRP"_s, SweepReason::Cell},
        {u"FormAraPeriyotTanim/gridPeriyot.ARA_TIP"_s, SweepReason::Cell},
        {u"FormAraPeriyotTanim/gridPeriyot.SAT_SER"_s, SweepReason::Cell + u"; "_s + SweepReason::CloseBox},
        {u"FormAracKarsilastirma/gridMarkaModel.GRUP"_s, SweepReason::Cell},
        {u"FormAracKarsilastirma/gridMarkaModel.MARKA"_s, SweepReason::Cell},
        {u"FormAracKarsilastirma/gridModelOz.OZ_ID"_s, SweepReason::Cell},
        {u"FormAracKarsilastirma/gridModelOz.OZ_TXT"_s, SweepReason::CloseBox},
        {u"FormFiyatSikuEdit/gridFiyat.DOVIZ_KOD"_s, SweepReason::Cell},
        {u"FormKrediBasvuruEdit/gridBanka.BV_BANKA"_s, SweepReason::Cell},
        {u"FormKrediBasvuruEdit/gridBanka.BV_SONUC"_s, SweepReason::Cell},
        {u"FormKrediBasvuruEdit/gridBanka.DOVIZ"_s, SweepReason::Cell},
        {u"FormKrediOranBr/dbgridbr.BANKA_ID"_s, SweepReason::Cell},
        {u"FormKrediOranBr/dbgridbr.DOVIZ"_s, SweepReason::Cell + u"; "_s + SweepReason::CloseBox + u"; "_s + SweepReason::CloseButton},
        {u"FormKrediOranBr/dbgridbr.MODEL"_s, SweepReason::Cell},
        {u"FormKrediOranBr/dbgridbr.MUS_TIP"_s, SweepReason::Cell},
        {u"FormMusteriKartBr/gridKart.MUS_ADI"_s, SweepReason::CloseBox},
        {u"FormSecenekBr/dbgSecenek.T_ACIKLAMA"_s, SweepReason::EscapeCloses + u"; "_s + SweepReason::Cell + u"; "_s + SweepReason::CloseBox},
        {u"FormSorular/gridSecenek.CEV_ID"_s, SweepReason::Cell},
        {u"FormSorular/gridSoru.SORU_TIP"_s, SweepReason::Cell},
        {u"FormSorular/gridSoru.SORU_TXT"_s, SweepReason::CloseBox},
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
