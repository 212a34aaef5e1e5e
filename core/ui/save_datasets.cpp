/*
 * Runs the cached save and turns its outcome into true or false, so a form can stay open on
 * failure without handling exceptions itself; database and other standard errors are shown with
 * the caller's prefix.
 */
#include "core/ui/save_datasets.h"

#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/ui/ui_service.h"

bool SaveCachedDatasets(PgConnection &connection, const QList<Dataset *> &datasets, const std::function<void()> &afterApply,
                        const QString &errorPrefix)
{
    try {
        ApplyCachedDatasets(connection, datasets, afterApply);
        return true;
    } catch (const SilentAbort &) {
        return false;   // a refused edit: its event has spoken
    } catch (const DbError &e) {
        ShowError(errorPrefix + e.message());
    } catch (const std::exception &e) {
        ShowError(errorPrefix + QString::fromUtf8(e.what()));
    }
    return false;
}
