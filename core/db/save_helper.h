#pragma once
// The save of every multi-table form: post the cached datasets, apply them in one
// transaction, run the form's extra step, commit and clear the caches.

#include <QList>
#include <functional>

class Dataset;
class PgConnection;

// Posts each dataset that is editing, begins a transaction on `connection`, applies every
// dataset's cached deletions (last dataset first, so details go before their master), then
// their changes and insertions (in the given order), runs `afterApply` (e.g. a history
// procedure), commits and clears the caches. On any error: rolls back, keeps every cache and
// throws the error on (DbError, SilentAbort or another exception) for the caller to show.
void ApplyCachedDatasets(PgConnection &connection, const QList<Dataset *> &datasets,
                         const std::function<void()> &afterApply = {});
