#include "sales/sales_forms.h"

#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/ui/ui_service.h"

bool SaveCardRow(Dataset *d, const QString &codeField, const QString &emptyCodeMessage,
                 const std::function<void(const QString &code)> &alsoWrite)
{
    d->writePendingEdits();
    const QString code = d->value(codeField).toString().trimmed();
    if (code.isEmpty()) {
        ShowInfo(emptyCodeMessage);
        return false;
    }
    if (!d->isEditing() || !d->isModified()) return false;
    d->setValue(codeField, code);
    PgConnection &c = d->connection() ? *d->connection() : MainConnection();
    Transaction tx(c);
    try {
        d->post();
    } catch (const DbError &) {
        // The row stays in edit with what was typed.
        Ui().ask(MsgKind::Warning, QStringLiteral("Aynı Kodlu Kayıt Var."), BtnCancel);
        return false;
    }
    if (alsoWrite) alsoWrite(code);
    tx.commit();
    return true;
}

CloseRule CardCloseRule(Dataset *d, const bool &discard, std::function<void()> save)
{
    return [d, &discard, ask = AskToSaveUnsaved({d}, std::move(save))] {
        if (!discard) return ask();
        if (d->isEditing()) d->cancel();
        return true;
    };
}

QVariant SalesValue(const QString &sql, const QVariantMap &params, const QVariant &otherwise)
{
    const PgResult r = MainConnection().exec(sql, params);
    if (r.rowCount() < 1 || r.isNull(0, 0)) return otherwise;
    return r.value(0, 0);
}
