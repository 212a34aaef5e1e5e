// Every form of the workshop subsystem as a user types into it: see tests/support/form_sweep.h.
#include "tests/support/form_sweep_test.h"
#include "tests/support/robot.h"
#include "tests/support/test_main.h"

#include "core/db/main_connection.h"

using namespace Qt::StringLiterals;

namespace {
// The faults the sweep finds in these forms that are not mended here, with the reason.
QHash<QString, QString> known()
{
    // Escape takes the way of the card's Vazgeç, which cancels the row and closes without a
    // question: for these cards that is the close rule, not a lost change.
    const QString escapeIsVazgec = SweepReason::EscapeIsCancel + u"; the card's Vazgeç cancels the row and closes without asking"_s;
    return {
        {u"FormTelRap/cbModel (combo)"_s, escapeIsVazgec},
        // Closing the vehicle card closes its row and its tabs' datasets, as its Vazgeç does.
        {u"FormAracSakla/cbKaynak (combo)"_s, SweepReason::CloseIsCancel},
        {u"FormAracSakla/edSase"_s, u"the chassis box takes the letters A-Z and digits only, key by key (the others never show), "_s
                                    u"and a new chassis is padded to 17 with leading zeros when the box is left: what it shows is "_s
                                    u"what it stores, though not the text the sweep typed"_s},
    };
}
} // namespace

class TstFormSweepWorkshop : public FormSweepTest {
    Q_OBJECT
public:
    TstFormSweepWorkshop() : FormSweepTest(u"workshop"_s, known()) {}

protected:
    void prepare(FormSweep &sweep, QList<SweepTarget> &) override
    {
        // A form whose save closed it is opened again for its ways out.
        sweep.setReach({false, true, true});
        // The appraisal list opens its newest appraisal on a double click; the demo's are past
        // the states an appraisal may be changed in (draft 0, to be corrected 30), so the
        // newest is put back to draft for the editor to take typing.
        MainConnection().exec(u"UPDATE ARACEKSPERTIZ SET BEL_STATU = 0 WHERE BEL_ID = (SELECT MAX(BEL_ID) FROM ARACEKSPERTIZ WHERE BEL_TIP = 6)"_s);
    }
};

VELMORA_TEST_MAIN(TstFormSweepWorkshop)
#include "tst_form_sweep.moc"
