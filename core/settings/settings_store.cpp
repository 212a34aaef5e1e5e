/*
 * Reads and writes single settings as strings through QSettings. Both GetRegistryValue and
 * SetRegistryValue ask place() for the settings object and group, so a value is looked up where it
 * was written. Failure differs by direction: a read gives an empty string, a write throws. No
 * settings object outlives its call, and the shared state is ProgramFolder, DefaultSettingsStore
 * and AppRegistryKey from the runtime state.
 */
#include "core/settings/settings_store.h"

#include "core/runtime/runtime_state.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <memory>

namespace {

QString programFolder()
{
    // The callers append a file name directly, so ProgramFolder has to end with a slash, as the
    // fallback below does.
    if (!ProgramFolder.isEmpty()) return ProgramFolder;
    return QCoreApplication::applicationDirPath() + QLatin1Char('/');
}

QString programBaseName()
{
    const QString exe = QCoreApplication::applicationFilePath();
    // completeBaseName drops only the last suffix: "app.v2.exe" becomes "app.v2".
    QString base = QFileInfo(exe).completeBaseName();
    if (base.isEmpty()) base = QCoreApplication::applicationName();
    return base;
}

// The default is looked up once. If DefaultSettingsStore itself held -1, place() would treat it as
// an unknown store.
int resolve(int store) { return store == StoreDefault ? DefaultSettingsStore : store; }

// QSettings reads the slash as nesting, so file "A" and section "B" become group B inside A. The
// INI store does not need this because there the file name already picks the file.
QString groupFor(const QString &fileName, const QString &section)
{
    return fileName.isEmpty() ? section : fileName + QLatin1Char('/') + section;
}

struct Place {
    // Held by pointer because a QSettings object can be neither copied nor moved; null marks an
    // unknown store. The group is only named here, and the caller has to open it with beginGroup.
    std::unique_ptr<QSettings> settings;
    QString group;
};

// Where a value of a store lives; no settings object for an unknown store.
Place place(const QString &fileName, const QString &section, int store)
{
    Place p;
    switch (resolve(store)) {
    case StoreIni:
        p.settings = std::make_unique<QSettings>(IniFilePath(fileName), QSettings::IniFormat);
        p.group = section;
        break;
    case StoreRegistry:
        p.settings = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                                 QStringLiteral("Dorvanta"), AppRegistryKey);
        p.group = groupFor(fileName, section);
        break;
    case StoreProgramRegistry:
        if (fileName.isEmpty()) {
            // Only an organisation name is passed, so the program file's name takes the place of
            // the organisation and there is no application level.
            p.settings = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, programBaseName());
            p.group = section;
        } else {
            p.settings = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                                     QStringLiteral("Dorvanta"), AppRegistryKey);
            p.group = groupFor(fileName, section);
        }
        break;
    default:
        break;
    }
    return p;
}

} // namespace

QString IniFilePath(const QString &fileName)
{
    if (fileName.isEmpty()) return programFolder() + programBaseName() + QStringLiteral(".INI");
    // A settings file named by its full path (SettingsFileName) is that file.
    if (QFileInfo(fileName).isAbsolute()) return fileName;
    // The user's own settings (grid layouts, choices) live in the user's settings folder;
    // the installation's files stay beside the program.
    if (fileName.compare(QLatin1String("AYARLAR"), Qt::CaseInsensitive) == 0)
        return UserFolder(QStandardPaths::GenericConfigLocation) + fileName + QStringLiteral(".INI");
    return programFolder() + fileName + QStringLiteral(".INI");
}

QString GetRegistryValue(const QString &fileName, const QString &section, const QString &key, int store)
{
    Place p = place(fileName, section, store);
    if (!p.settings) return {};
    // A missing INI file ends the read here, before any key is looked up.
    if (resolve(store) == StoreIni && !QFileInfo::exists(p.settings->fileName())) return {};
    p.settings->beginGroup(p.group);
    const QVariant v = p.settings->value(key);
    return v.isValid() ? v.toString() : QString();
}

void SetRegistryValue(const QString &fileName, const QString &section, const QString &key, int store,
                      const QString &value)
{
    const int s = resolve(store);
    // Leaves before place() is asked, so a write to the read-only store is silently dropped and
    // does not throw.
    if (s == StoreProgramRegistry) return;
    Place p = place(fileName, section, store);
    if (!p.settings) throw SettingsError("unknown settings store " + std::to_string(store));
    // The folder has to exist before sync() below can create the file in it.
    if (s == StoreIni) QDir().mkpath(QFileInfo(p.settings->fileName()).absolutePath());
    p.settings->beginGroup(p.group);
    p.settings->setValue(key, value);
    p.settings->endGroup();
    // setValue only changes the values in memory. Writing them out now makes status() show the
    // result; otherwise an error would arise after this function had already reported success.
    p.settings->sync();
    if (p.settings->status() != QSettings::NoError)
        throw SettingsError(QString(QStringLiteral("the setting ") + section + QLatin1Char('/') + key +
                                    QStringLiteral(" could not be written to ") + p.settings->fileName())
                                .toStdString());
}
