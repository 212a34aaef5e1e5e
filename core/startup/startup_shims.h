#pragma once
// TEMPORARY: stand-ins for the settings store and the scrambler until those units are in
// the tree; removed as soon as they are.

#include "core/runtime/runtime_state.h"

#include <QByteArray>
#include <QSettings>
#include <QString>

inline QString GetRegistryValue(const QString &file, const QString &section, const QString &key, int store)
{
    QSettings s(QStringLiteral("Dorvanta"), AppRegistryKey);
    return s.value((file.isEmpty() ? QString() : file + u'/') + section + u'/' + key).toString();
}

inline void SetRegistryValue(const QString &file, const QString &section, const QString &key, int store,
                             const QString &value)
{
    QSettings s(QStringLiteral("Dorvanta"), AppRegistryKey);
    s.setValue((file.isEmpty() ? QString() : file + u'/') + section + u'/' + key, value);
}

inline QString UnscrambleDbPassword(const QByteArray &bytes) { return QString::fromLatin1(bytes); }

class QObject;
// TEMPORARY: the action log routines; no-ops until the logging unit is in the tree.
inline void LogAction(const QObject *, const QVariantList & = {}) {}
inline void WriteLog(const QString &, const QString &, const QString &, int) {}
