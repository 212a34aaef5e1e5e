/*
 * Saves a group of datasets over one connection as a single unit.
 */
#include "core/db/save_helper.h"

#include "core/db/dataset.h"

void ApplyCachedDatasets(PgConnection &connection, const QList<Dataset *> &datasets, const std::function<void()> &afterApply)
{
    // The checks and posts run first: a dataset of another connection, or a post that throws, ends
    // the save before a transaction is open.
    for (Dataset *ds : datasets) {
        if (ds->connection() != &connection)
            throw DbError(QStringLiteral("Veri kümesi kaydın bağlantısında değil: %1").arg(ds->objectName()));
        if (ds->isEditing()) ds->post();
    }
    {
        Transaction tx(connection);
        for (auto it = datasets.crbegin(); it != datasets.crend(); ++it) (*it)->applyUpdates(Dataset::ApplyDeletes);
        for (Dataset *ds : datasets) ds->applyUpdates(Dataset::ApplyChanges);
        if (afterApply) afterApply();
        tx.commit();
    }
    for (Dataset *ds : datasets) ds->commitUpdates();
}
