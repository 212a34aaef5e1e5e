#include "core/ui/save_datasets.h"

#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/ui/ui_service.h"

bool SaveCachedDatasets(PgConnection &connection, const QList<Dataset *> &datasets, const std::function<void()> &afterApply)
{
    try {
        ApplyCachedDatasets(connection, datasets, afterApply);
        return true;
    } catch (const SilentAbort &) {
        return false;   // a refused edit: its event has spoken
    } catch (const DbError &e) {
        ShowFailure(e.message());
    } catch (const std::exception &e) {
        ShowFailure(QString::fromUtf8(e.what()));
    }
    return false;
}
