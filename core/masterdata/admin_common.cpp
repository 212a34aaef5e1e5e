/*
 * Supplies shared helpers to forms: value lists registered on demand, computed dealer columns,
 * combo filling, and finding and raising a form's window.
 */
#include "core/masterdata/admin_common.h"

#include "core/data/value_lists.h"
#include "core/db/dataset.h"
#include "core/dm/data_module.h"

#include <QComboBox>

void EnsureAdminValueLists()
{
    RegisterOrganisationLists();
    auto &lists = ValueLists::instance();
    // A list that exists is left alone, so repeated calls do not replace it. The keys are sums of
    // B = 1, T = 2 and O = 4, so 5 is B+O.
    if (!lists.find(QStringLiteral("cxAracGrpHarf")))
        lists.put(QStringLiteral("cxAracGrpHarf"),
                  ValueLists::pairs({{0, QStringLiteral("-")}, {1, QStringLiteral("B")}, {2, QStringLiteral("T")},
                                     {4, QStringLiteral("O")}, {3, QStringLiteral("B+T")}, {5, QStringLiteral("B+O")},
                                     {6, QStringLiteral("T+O")}, {7, QStringLiteral("B+T+O")}}));
    if (!lists.find(QStringLiteral("cxMuhTip")))
        lists.put(QStringLiteral("cxMuhTip"),
                  ValueLists::pairs({{1, QStringLiteral("Sevk Yeri")}, {2, QStringLiteral("Garanti Alım Yeri")}}));
}

void ComputeDealerTotals(Dataset &ds)
{
    auto num = [&ds](const char *f) { return ds.field(QString::fromLatin1(f)).asFloat(); };
    // Summed as floating point, then cut to a whole number: 2, 3 and 1 give 6.
    ds.setValue(QStringLiteral("BEYZ_TOP"), int(num("BEYZ_MEK") + num("BEYZ_KAP") + num("BEYZ_BOY")));
    // An empty factor counts as 0, which makes the product 0.
    ds.setValue(QStringLiteral("TOP_KATSAYI"),
                num("ORG_ELEM") * num("KAR_MARJ") * num("TSE_KATS") * num("YATIRIM_KATS") * num("BOLGE_POT") / 100.0);
}

void FillComboFromDataset(QComboBox *combo, const Dataset &ds, const QString &keyField, const QString &captionField)
{
    combo->clear();
    // Added before the check for an open dataset, so the combo offers an empty choice even when no
    // rows follow.
    combo->addItem(QString(), QVariant());
    if (!ds.isActive())
        return;
    const int k = ds.field(keyField).index(), c = ds.field(captionField).index();
    for (int r = 0; r < ds.recordCount(); ++r)
        combo->addItem(ds.rowValue(r, c).toString(), ds.rowValue(r, k));
}

QWidget *FindTopLevel(const QString &objectName)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == objectName)
            return w;
    return nullptr;
}

void BringToFront(QWidget *w)
{
    // show() alone would leave a minimised window minimised.
    if (w->isMinimized())
        w->showNormal();
    else
        w->show();
    w->raise();
    w->activateWindow();
}
