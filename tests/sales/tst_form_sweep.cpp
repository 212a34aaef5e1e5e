// Every form of the sales subsystem as a user types into it: see tests/support/form_sweep.h.
// Past the table's items, the fleet customer record and the customer pool are opened as the
// forms that name a customer open them.
#include "tests/support/form_sweep_test.h"
#include "tests/support/robot.h"
#include "tests/support/test_main.h"

#include "sales/sales_services.h"

using namespace Qt::StringLiterals;

class TstFormSweepSales : public FormSweepTest {
    Q_OBJECT
public:
    TstFormSweepSales()
        : FormSweepTest(u"sales"_s, {})
    {
        // The visit calendar is there for every user, and no right guards a visit: a user
        // without any right records visits (their table is written by every signed-in user).
        const QString visits = u"no right guards a visit: every user records visits in the visit calendar"_s;
        for (const char *f : {"VIS_USR", "VIZ_DEALER", "VIZ_DEPT", "VIZ_EXP", "VIZ_RESULT", "VIZ_STATE", "VIZ_TO_WHY"})
            addKnown(u"FormZiyaret/"_s + QString::fromLatin1(f), visits);
    }

protected:
    void prepare(FormSweep &, QList<SweepTarget> &targets) override
    {
        targets << SweepTarget{u"sales"_s, u"entry"_s, u"ShowFleetCustomer"_s, {}, [](TAnaForm &) {
                                   ShowFleetCustomer(Robot::stored(u"SELECT MIN(MUS_ID) FROM MUSTERI"_s).toInt(), 0);
                               }};
        targets << SweepTarget{u"sales"_s, u"entry"_s, u"ShowFleetCustomer new"_s, {}, [](TAnaForm &) { ShowFleetCustomer(0, 1); }};
        targets << SweepTarget{u"sales"_s, u"entry"_s, u"PickFleetCustomer"_s, {}, [](TAnaForm &) { PickFleetCustomer(0); }};
    }
};

VELMORA_TEST_MAIN(TstFormSweepSales)
#include "tst_form_sweep.moc"
