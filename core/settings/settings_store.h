#pragma once
// The settings stores. A store number selects where a value lives:
//   1  INI file in the program folder: "<file name>.INI", or, without a file name, the program
//      file's name with ".INI"; the user's settings file "AYARLAR" is in the user's settings
//      folder (XDG_CONFIG_HOME/velmora), a file named by its full path is that file;
//   2  the user's registry-like store (QSettings, native format, user scope, organisation
//      "Dorvanta", application AppRegistryKey): group "<file name>/<section>" or "<section>";
//   3  read only: the user store named after the program file, group "<section>" (with a
//      file name, as store 2); writes to it do nothing;
//  -1  the store in DefaultSettingsStore.
// The program folder is ProgramFolder (see InitProgramFolders), or the running program's
// folder before that is set.

#include <QString>
#include <stdexcept>

class SettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

constexpr int StoreIni = 1;
constexpr int StoreRegistry = 2;
constexpr int StoreProgramRegistry = 3;
constexpr int StoreDefault = -1;

// The value, or empty when the file, section, key or value is absent. Never writes.
QString GetRegistryValue(const QString &fileName, const QString &section, const QString &key, int store);
// Writes the value (creating file, section or key as needed). Throws SettingsError when the
// value cannot be written; store 3 writes nothing.
void SetRegistryValue(const QString &fileName, const QString &section, const QString &key, int store,
                      const QString &value);

// The INI file path that store 1 uses for a file name (empty: the program's own INI).
QString IniFilePath(const QString &fileName);
