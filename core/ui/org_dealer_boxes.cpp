/*
 * Builds a pair of linked combos in which the organisation chosen decides which dealers are
 * offered. Each change of the organisation runs the dealer query again, and the current dealer is
 * carried over by its code.
 */
#include "core/ui/org_dealer_boxes.h"

#include "core/data/value_lists.h"
#include "core/db/main_connection.h"
#include "core/db/pg_connection.h"
#include "core/dm/data_module.h"
#include "core/ui/lookup_helpers.h"

#include <QComboBox>

QComboBox *ValueListBox(QWidget *parent, const char *name, const QString &listName, bool withEmpty)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    if (withEmpty) c->addItem(QString(), QVariant());
    if (const ValueList *l = ValueLists::instance().find(listName))
        for (const ValueListItem &it : l->items()) c->addItem(it.caption, it.value);
    return c;
}

QVariant BoxValue(const QComboBox *c) { return c->currentIndex() < 0 ? QVariant() : c->currentData(); }

OrgDealerBoxes::OrgDealerBoxes(QWidget *parent, const char *orgName, const char *dealerName) : QObject(parent)
{
    // Must come first: ValueListBox copies the items once, so a list registered later would not
    // show.
    RegisterOrganisationLists();
    org = ValueListBox(parent, orgName, QStringLiteral("cxOrg"), false);
    dealer = new QComboBox(parent);
    dealer->setObjectName(QString::fromLatin1(dealerName));
    dealer->setMinimumWidth(180);
    // Preset and first fill come before the connect, so setting up runs the query just once.
    ApplyUserOrgType(org);
    refillDealers();
    connect(org, &QComboBox::currentIndexChanged, this, [this] { refillDealers(); });
}

int OrgDealerBoxes::organisation() const
{
    const int v = BoxValue(org).toInt();
    return v == 1 || v == 2 ? v : -1;
}

QString OrgDealerBoxes::dealerCode() const { return BoxValue(dealer).toString(); }

void OrgDealerBoxes::refillDealers()
{
    // Read before clear(), which would lose the selection.
    const QString keep = dealerCode();
    dealer->clear();
    dealer->addItem(QString(), QVariant());
    const PgResult r = MainConnection().exec(
        QStringLiteral("SELECT SER_KOD, SER_KOD || ' ' || COALESCE(SER_ADI2, '') FROM SERVISLR "
                       "WHERE CAST(:ORG AS integer) < 1 OR (ORG_TIP & CAST(:ORG AS integer)) > 0 "
                       "ORDER BY SER_ADI2, SER_KOD"),
        {{QStringLiteral("ORG"), organisation()}});
    int idx = 0;
    for (int i = 0; i < r.rowCount(); ++i) {
        dealer->addItem(r.value(i, 1).toString(), r.value(i, 0));
        // Row i sits at i + 1 behind the blank item, which is selected when the kept dealer is
        // gone.
        if (!keep.isEmpty() && r.value(i, 0).toString() == keep) idx = i + 1;
    }
    dealer->setCurrentIndex(idx);
}
