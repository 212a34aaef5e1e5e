/*
 * Supplies the shared pieces of the sales reports: two lookup criteria, a criteria dialog run, and
 * the rewriting of a grouped print's dealer lines. The items bind to a TSorgu field by member
 * pointer, so one builder serves different fields. The band routines change a finished
 * PrintDocument in place, so they run after it is built.
 */
#include "reports/sales_report_support.h"

#include "core/db/dataset.h"
#include "core/dm/data_module.h"
#include "core/ui/ui_service.h"

using namespace Qt::StringLiterals;

CriteriaItem MainModelItem(const QString &name, const QString &caption, QString TSorgu::*field, const QString &organisationItem)
{
    CriteriaItem i = NewCriteriaItem(CriteriaControl::Lookup, name, caption);
    i.text = field;
    i.lookupSql = u"SELECT MODEL_KOD, MODEL_KOD || ' - ' || COALESCE(MODEL_AD, '') AS MODEL_AD, ORG_TIP FROM MODELKOD ORDER BY MODEL_KOD"_s;
    i.organisationItem = organisationItem;
    return i;
}

CriteriaItem ColourItem(const QString &name, const QString &caption, QString TSorgu::*field)
{
    CriteriaItem i = NewCriteriaItem(CriteriaControl::Lookup, name, caption);
    i.text = field;
    i.lookupSql = u"SELECT ARC_RENK_KODU, ARC_RENK_KODU || ' - ' || COALESCE(MAX(ARC_RENK_ADI), '') FROM RENK "
                  "GROUP BY ARC_RENK_KODU ORDER BY ARC_RENK_KODU"_s;
    return i;
}

bool RunSalesCriteriaDialog(const QString &formName, const QString &caption, const QVector<CriteriaItem> &items,
                            TSorgu &kept, TSorgu &out, const std::function<void(ReportCriteriaDialog &)> &setup)
{
    {
        ReportCriteriaDialog dlg(formName, caption, items, kept);
        if (setup) setup(dlg);
        Ui().execDialog(&dlg);
    }
    // The record is copied even after a cancel; only a GeriDon of '0' in it makes the result
    // false.
    out = kept;
    return out.GeriDon != u"0"_s;
}

// DealerUploadTime is the parts reports' one (parts_report_kit.cpp): one routine for every
// dealer-grouped printout.

void RewriteGroupHeaders(PrintDocument &doc, const std::function<QString(const QString &)> &header)
{
    // Only level 0 is the dealer group; headers of inner levels keep their text, and each text
    // passed to header() is the dealer code.
    for (PrintBand &b : doc.bands)
        if (b.kind == PrintBand::GroupHeader && b.level == 0) b.text = header(b.text);
}

void RewriteGroupFooters(PrintDocument &doc, const QString &text)
{
    for (PrintBand &b : doc.bands)
        if (b.kind == PrintBand::GroupFooter && b.level == 0) b.text = text;
}
