#pragma once
// The forms' save of their cached datasets: ApplyCachedDatasets (core/db/save_helper.h) with
// its error shown to the user.

#include "core/db/save_helper.h"

// True when saved. On an error the caches are kept and "Hata:" plus the message is shown (a
// form whose save failure reads otherwise names its own `errorPrefix`); a SilentAbort (a
// refused edit whose event has spoken) returns false quietly.
bool SaveCachedDatasets(PgConnection &connection, const QList<Dataset *> &datasets, const std::function<void()> &afterApply = {},
                        const QString &errorPrefix = QStringLiteral("Hata:"));
