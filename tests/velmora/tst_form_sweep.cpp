// Every form of the core subsystem as a user types into it: see tests/support/form_sweep.h.
#include "tests/support/form_sweep_test.h"
#include "tests/support/test_main.h"

using namespace Qt::StringLiterals;

namespace {
// What the sweep finds in these forms that is the system's own rule, with the rule.
QHash<QString, QString> known()
{
    return {
        // The company phone is stored without its blanks: what is read back has none.
        {u"EczBilgiForm/edtTlf"_s, u"the company phone is stored without blanks, every blank removed before the post"_s},
        // A new login is made of what is typed: A-Z lower-cased, a blank or "." becomes ".",
        // Ç c, Ö o, Ü u, Ğ g, İ i, Ş s; the typed text itself is not the login stored.
        {u"FormHakGiris/edtLogin"_s, u"a new login is the typed text through the login rule (lower case, blanks as dots, Turkish letters replaced)"_s},
        // The dealer's bodywork bays: the tick "Kaporta/Boya Atölyesi Var" edits the same count
        // as 1 (ticked) or 0, so the tick, typed after the box, decides what is stored.
        {u"FormServisler/edtBeyzKap"_s, u"the tick \"Kaporta/Boya Atölyesi Var\" writes the bodywork bay count as 1 or 0"_s},
        // The general parameters and the company information: closing the dialog closes the
        // table, the row's edit cancelled, as "Vazgeç" does; the rights entry's close box is its
        // "İptal", which cancels the users list row's changes.
        {u"FormParam/cmbAtilTip (combo)"_s, SweepReason::CloseIsCancel},
        {u"EczBilgiForm/cmbHatirla (combo)"_s, SweepReason::CloseIsCancel},
        {u"FormHakGiris/cmbOrgTip (combo)"_s, SweepReason::CloseIsCancel},
    };
}
} // namespace

class TstFormSweepCore : public FormSweepTest {
    Q_OBJECT
public:
    TstFormSweepCore() : FormSweepTest(u"core"_s, known()) {}

protected:
    // A form whose save closed it is opened again for its ways out.
    void prepare(FormSweep &sweep, QList<SweepTarget> &) override { sweep.setReach({false, true, true}); }
};

VELMORA_TEST_MAIN(TstFormSweepCore)
#include "tst_form_sweep.moc"
