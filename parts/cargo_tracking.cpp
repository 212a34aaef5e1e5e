/*
 * Puts the KARGOTAKIP table on the generic browse list by handing the base its SELECT, captions,
 * key and delete statement, and adds a button that loads rows from Excel. ShowCargoTracking sets
 * rights, key and mode before createform, which gives back the chosen BELGE_NO. The list is not
 * read on construction, so the overrides here check whether TableBr is open before they act.
 */
#include "parts/cargo_tracking.h"

#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/forms/form_building.h"
#include "core/runtime/runtime_state.h"
#include "core/services/neighbours.h"
#include "core/ui/ui_helpers.h"
#include "parts/parts_services.h"
#include "parts/parts_text.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TFormKargoTakipList::TFormKargoTakipList(QWidget *parent) : TFormListeBr(parent)
{
    setObjectName(QStringLiteral("FormKargoTakipList"));
    setWindowTitle(QStringLiteral("Kargo Takip"));
    resize(760, 560);
    // The WHERE 1=1 line lets a condition written into one of the two empty lines below it start
    // with AND.
    setSqlLines({QStringLiteral("SELECT BELGE_NO, KARGO_FIRMA, TAKIP_NO"), QStringLiteral("FROM KARGOTAKIP"),
                 QStringLiteral("WHERE 1=1"), QString(), QString(), QStringLiteral("ORDER BY BELGE_NO")});
    TableBr->describeFields();
    TableBr->field(QStringLiteral("BELGE_NO")).setDisplayLabel(QStringLiteral("Belge No")).setDisplayWidth(25).setRequired(true);
    TableBr->field(QStringLiteral("KARGO_FIRMA")).setDisplayLabel(QStringLiteral("Kargo Firma")).setDisplayWidth(30);
    TableBr->field(QStringLiteral("TAKIP_NO")).setDisplayLabel(QStringLiteral("Kargo Tarkip No")).setDisplayWidth(30);
    key_field = QStringLiteral("BELGE_NO");
    setUpdateTable(QStringLiteral("KARGOTAKIP"), {QStringLiteral("KARGOTAKIP")});
    QSil->setSql(QStringLiteral("DELETE FROM KARGOTAKIP WHERE BELGE_NO=:BELGE_NO"));

    btnExcelAl = addListButton(
        "btnExcelAl", QStringLiteral("Excelden Al"), [this] { btnExcelAlClick(); }, btnExport);
    // The generic import belongs to the administration side; without it the button stays off.
    btnExcelAl->setEnabled(bool(Neighbours().showExcelImport));
}

void TFormKargoTakipList::setsomethings() {}

void TFormKargoTakipList::btnNewClick()
{
    // The list starts unread; a new row goes into an empty list until a search fills it.
    if (editable && !TableBr->isActive()) {
        setSqlLine(3, QStringLiteral("AND 1=0"));
        TableBr->open();
    }
    TFormListeBr::btnNewClick();
}

void TFormKargoTakipList::btnDeleteClick()
{
    if (!TableBr->hasCurrentRow()) return;
    deleteok(true);
}

void TFormKargoTakipList::btnExcelAlClick()
{
    if (!Neighbours().showExcelImport) return;
    const bool wasOpen = TableBr->isActive();
    // A row still being edited is posted first, because the next statement closes the dataset.
    if (TableBr->isEditing()) TableBr->post();
    TableBr->close();
    Neighbours().showExcelImport(QStringLiteral("KARGOTAKIP"));
    // A list that was unread before the import stays unread.
    if (wasOpen) TableBr->open();
}

QString ShowCargoTracking(int mode)
{
    QString chosen;
    RunGuarded([&] {
        auto *f = new TFormKargoTakipList;
        f->setrights(0, CurrentUser.satis);
        f->setkeyfield(QStringLiteral("BELGE_NO"));
        f->setTag(mode);
        f->setsomethings();
        // Any mode above 0 turns on the first two switches; chosen stays empty unless createform
        // returns a key.
        chosen = f->createform(mode > 0, mode > 0, false, true, true, true).toString();
    });
    return chosen;
}
