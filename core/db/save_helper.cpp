#include "core/db/save_helper.h"

#include "core/db/dataset.h"
#include "core/ui/ui_service.h"

bool SaveCachedDatasets(PgConnection &connection, const QList<Dataset *> &datasets,
                        const std::function<void()> &afterApply)
{
    try {
        for (Dataset *ds : datasets) {
            if (ds->connection() != &connection)
                throw DbError(QStringLiteral("Veri kümesi kaydın bağlantısında değil: %1").arg(ds->objectName()));
            if (ds->isEditing()) ds->post();
        }
        Transaction tx(connection);
        for (auto it = datasets.crbegin(); it != datasets.crend(); ++it) (*it)->applyUpdates(Dataset::ApplyDeletes);
        for (Dataset *ds : datasets) ds->applyUpdates(Dataset::ApplyChanges);
        if (afterApply) afterApply();
        tx.commit();
    } catch (const SilentAbort &) {
        return false;   // a refused edit: its event has spoken
    } catch (const DbError &e) {
        ShowError(QStringLiteral("Hata :") + e.message());
        return false;
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("Hata :") + QString::fromUtf8(e.what()));
        return false;
    }
    for (Dataset *ds : datasets) ds->commitUpdates();
    return true;
}
