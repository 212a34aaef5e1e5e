#pragma once
// The manufacturer-side browse lists (claim templates, work lists) open the same way: only
// users with claim right "Y" or "O", with the claim code lists loaded, in select mode when the
// mode is above 0. Gives the chosen key, or an invalid value when refused, cancelled or failed.
#include "core/db/pg_connection.h"
#include "core/dm/data_module.h"
#include "core/runtime/runtime_state.h"
#include "core/ui/ui_service.h"

#include <QString>
#include <QVariant>

template <class Form> QVariant RunManufacturerBrowse(int mode, const QString &keyField)
{
    if (CurrentUser.claim != QLatin1String("Y") && CurrentUser.claim != QLatin1String("O")) {
        ShowError(QStringLiteral("Yetkiniz yok!"));
        return {};
    }
    QVariant chosen;
    try {
        OpenClaimCodeLists();
        auto *f = new Form;
        f->setrights(0, CurrentUser.claim);
        f->setkeyfield(keyField);
        f->setTag(mode);
        f->setsomethings();
        chosen = f->createform(mode > 0, mode > 0, true, true, false, false);
    } catch (const DbError &e) {
        ShowError(QStringLiteral("Hata:") + e.message());
        return {};
    }
    if (mode <= 0 || chosen.isNull() || !chosen.isValid()) return {};
    return chosen;
}
