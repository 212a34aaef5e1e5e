#include "core/lists/liste_br_w.h"

#include "core/db/dataset.h"
#include "core/dm/data_module.h"

#include <QPushButton>

TFormListeBrW::TFormListeBrW(QWidget *parent) : TFormListeBr(parent)
{
    setObjectName(QStringLiteral("FormListeBrW"));
    PgConnection *third = &DM1().ADOConnection1();
    TableBr->setConnection(third);
    QSil->setConnection(third);
    QKontrol->setConnection(third);
    // No Save button on this list.
    delete btnSave;
    btnSave = nullptr;
    for (QPushButton *b : {btnNew, btnEdit, btnDelete, btnPrint, btnExport, btnClose})
        // Bold navy captions; a disabled button keeps the grey text of a disabled button.
        b->setStyleSheet(QStringLiteral("QPushButton { font-weight: bold; color: navy; } QPushButton:disabled { color: palette(mid); }"));
}

TFormListeBrW::~TFormListeBrW() = default;

PgConnection *TFormListeBrW::listConnection() const
{
    return &DM1().ADOConnection1();
}

void TFormListeBrW::setrights(int xhak_id, const QString &right)
{
    TFormListeBr::setrights(xhak_id, right);
    for (QPushButton *b : {btnNew, btnEdit, btnDelete}) b->setEnabled(false);
}

void TFormListeBrW::disablebuttons()
{
    for (QPushButton *b : {btnNew, btnEdit, btnDelete, btnExport, btnPrint}) b->setHidden(true);
}

QVariant TFormListeBrW::createform(bool modal, bool secaktif, bool tableopen, bool btnvisible, bool tabledit,
                                   bool multiselect)
{
    // Read-only first; editing writes back only over the row as it was read.
    TableBr->setReadOnly(true);
    TableBr->setStrictUpdate(true);
    return TFormListeBr::createform(modal, secaktif, tableopen, btnvisible, tabledit, multiselect);
}
