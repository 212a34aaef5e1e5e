#pragma once
// TEMPORARY: stand-ins for the run-time state and the settings store until those units are
// in the tree; removed as soon as they are.

#include <QByteArray>
#include <QDate>
#include <QSettings>
#include <QString>
#include <QStringList>

inline QString ServerName = QStringLiteral("NORVAVELMORA");
inline QString DbUserName;
inline QString DbPassword;
inline QString FirmName;
inline QString FirmYearText;
inline int FirmYear = 0;
inline QString FirmAlias;
inline QString FirmDatabaseName;
inline QDate PeriodStart, PeriodEnd;
inline QStringList HqConnectionParams;
inline QStringList FirmConnectionParams;
inline QString SavedLoginName;
inline QString SavedPassword;
inline int ModuleNumber = 0;

inline QString GetRegistryValue(const QString &file, const QString &section, const QString &key, int store)
{
    QSettings s(QStringLiteral("Dorvanta"), QStringLiteral("Velmora Norva DMS"));
    return s.value((file.isEmpty() ? QString() : file + u'/') + section + u'/' + key).toString();
}

inline void SetRegistryValue(const QString &file, const QString &section, const QString &key, int store,
                             const QString &value)
{
    QSettings s(QStringLiteral("Dorvanta"), QStringLiteral("Velmora Norva DMS"));
    s.setValue((file.isEmpty() ? QString() : file + u'/') + section + u'/' + key, value);
}

inline QString UnscrambleDbPassword(const QByteArray &bytes) { return QString::fromLatin1(bytes); }
