#pragma once
// Module archives: tested by reading every entry to its end, and installed into the program
// folder through a staging folder. An archive is refused as a whole when any entry is not a
// plain file or folder, or its name is absolute, contains "..", or would land outside the
// target folder.

#include <QString>
#include <QStringList>

struct ArchiveEntry {
    QString path;        // relative, cleaned
    bool directory = false;
    bool executable = false;
};

// Reads the whole archive; false with a reason on damage, an unknown format, an unsafe entry
// or an archive without any file.
bool TestModuleArchive(const QString &archivePath, QList<ArchiveEntry> *entries, QString *error);

// Tests the archive, extracts it into `stagingDir` (emptied first) and renames each file into
// `targetDir`. A file is executable when the archive says so, when the file it replaces was,
// or when it is `programFile`. Nothing in `targetDir` changes when the test or the extraction
// fails; the staging folder is removed afterwards.
bool InstallModuleArchive(const QString &archivePath, const QString &targetDir, const QString &stagingDir,
                          const QString &programFile, QString *error);
