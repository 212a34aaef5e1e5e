/*
 * Tests and installs module archives with libarchive, reading the archive twice. The first pass
 * checks the names, types and size limits of the entries and yields a list in archive order; the
 * second writes the files into the staging folder and takes each path from that list by position.
 * Renaming into the target folder starts only once all files are staged with their final
 * permissions. The staging folder must be one the caller can spare, since installing empties it at
 * the start and removes it at the end, on failure too.
 */
#include "updater/module_archive.h"

#include "updater/profile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <archive.h>
#include <archive_entry.h>
#include <cerrno>
#include <cstdio>
#include <memory>

namespace {

struct ReaderDeleter {
    void operator()(archive *a) const { archive_read_free(a); }
};
using Reader = std::unique_ptr<archive, ReaderDeleter>;

Reader openReader(const QString &path, QString *error)
{
    Reader a(archive_read_new());
    archive_read_support_filter_all(a.get());
    // Only real archive formats: a plain text file must not pass as an archive of some kind.
    // Zip only with its central directory: a truncated zip must not read as a shorter one.
    archive_read_support_format_zip_seekable(a.get());
    archive_read_support_format_tar(a.get());
    archive_read_support_format_gnutar(a.get());
    archive_read_support_format_7zip(a.get());
    archive_read_support_format_rar(a.get());
    archive_read_support_format_rar5(a.get());
    if (archive_read_open_filename(a.get(), QFile::encodeName(path).constData(), 64 * 1024) != ARCHIVE_OK) {
        // The text belongs to the handle, which is freed on return, so it is copied first.
        if (error) *error = QString::fromLocal8Bit(archive_error_string(a.get()));
        return nullptr;
    }
    return a;
}

// The entry's name made relative and clean; empty when it is unsafe.
QString safeRelative(const QString &name)
{
    // A backslash anywhere, a leading slash or a colon as second character (as in `C:x`) refuses
    // the name, since each may mean an absolute or foreign path. The rest is rebuilt from its
    // parts: `./bin//app` gives `bin/app`, while `a/../b` is refused although it would stay
    // inside.
    if (name.isEmpty() || name.startsWith(u'/') || name.startsWith(u'\\') || name.contains(u'\\') ||
        name.contains(QChar(0)) || (name.size() > 1 && name[1] == u':'))
        return {};
    const QStringList parts = name.split(u'/', Qt::SkipEmptyParts);
    for (const QString &p : parts)
        if (p == QStringLiteral("..")) return {};
    QStringList kept;
    for (const QString &p : parts)
        if (p != QStringLiteral(".")) kept << p;
    return kept.isEmpty() ? QStringLiteral(".") : kept.join(u'/');   // "./" names the folder itself
}

// The deepest existing folder on the way to `path` lies inside `root` (a link inside the
// program folder must not carry a file outside it).
bool landsInside(const QString &root, const QString &relative)
{
    // An empty canonical path means the target folder does not exist, and then no entry passes.
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    if (canonicalRoot.isEmpty()) return false;
    QString probe = QDir(root).filePath(relative);
    QFileInfo fi(probe);
    if (fi.isSymLink()) return false;   // never replace through a link
    // Folders the archive would create do not exist yet, so the walk goes up to the nearest one
    // that does; only there can links be resolved.
    QString dir = fi.absolutePath();
    while (!QFileInfo::exists(dir)) dir = QFileInfo(dir).absolutePath();
    const QString c = QFileInfo(dir).canonicalFilePath();
    // The added slash keeps a neighbour such as `/opt/suite2` from counting as inside
    // `/opt/suite`.
    return c == canonicalRoot || c.startsWith(canonicalRoot + u'/');
}

} // namespace

// `entries` is filled only on success and keeps the archive's order, which InstallModuleArchive
// relies on when it pairs the list with its second read.
bool TestModuleArchive(const QString &archivePath, QList<ArchiveEntry> *entries, QString *error)
{
    QString err;
    Reader a = openReader(archivePath, &err);
    if (!a) {
        if (error) *error = err;
        return false;
    }
    QList<ArchiveEntry> list;
    int files = 0;
    // Bounds of what an archive may unpack to, so that a small archive cannot fill the disk.
    const qint64 maxBytes = UpdaterSettings::maxUnpackedBytes();
    const int maxEntries = UpdaterSettings::maxArchiveEntries();
    qint64 unpacked = 0;
    archive_entry *e = nullptr;
    std::vector<char> buf(64 * 1024);
    for (;;) {
        const int r = archive_read_next_header(a.get(), &e);
        if (r == ARCHIVE_EOF) break;
        // Checked before the entry is added, so exactly `maxEntries` entries pass: with 10000 the
        // 10001st header is refused.
        if (list.size() >= maxEntries) {
            if (error) *error = QStringLiteral("arşivde izin verilenden çok girdi var (en çok %1)").arg(maxEntries);
            return false;
        }
        // Warnings count as failures too: ARCHIVE_WARN is not ARCHIVE_OK.
        if (r != ARCHIVE_OK) {
            if (error) *error = QString::fromLocal8Bit(archive_error_string(a.get()));
            return false;
        }
        const QString name = QString::fromUtf8(archive_entry_pathname_utf8(e) ? archive_entry_pathname_utf8(e)
                                                                              : archive_entry_pathname(e));
        const mode_t type = archive_entry_filetype(e);
        // A hard link in a tar may report itself as a regular file, so the link fields are checked
        // besides the type.
        if ((type != AE_IFREG && type != AE_IFDIR) || archive_entry_hardlink(e) || archive_entry_symlink(e)) {
            if (error) *error = QStringLiteral("bağlantı ya da aygıt girdisi: ") + name;
            return false;
        }
        ArchiveEntry entry;
        entry.path = safeRelative(name);
        // `.` is the target folder itself, which only a folder entry may name.
        if (entry.path.isEmpty() || (entry.path == u"." && type != AE_IFDIR)) {
            if (error) *error = QStringLiteral("güvensiz yol: ") + name;
            return false;
        }
        entry.directory = type == AE_IFDIR;
        // One execute bit is enough: 0755 and 0100 count, 0644 does not.
        entry.executable = (archive_entry_perm(e) & 0111) != 0;
        // Every entry is read to its end, so damaged data shows here and not at installation.
        for (;;) {
            const la_ssize_t n = archive_read_data(a.get(), buf.data(), buf.size());
            if (n == 0) break;
            if (n < 0) {
                if (error) *error = QString::fromLocal8Bit(archive_error_string(a.get()));
                return false;
            }
            // The sum runs over all entries and counts bytes really unpacked, not sizes claimed in
            // headers; it can pass the limit by at most one buffer before the test stops.
            unpacked += n;
            if (unpacked > maxBytes) {
                if (error)
                    *error = QStringLiteral("arşivin açılmış boyutu sınırı aşıyor (en çok %1 MB)").arg(maxBytes / (1024 * 1024));
                return false;
            }
        }
        if (!entry.directory) ++files;
        list << entry;
    }
    if (files == 0) {
        if (error) *error = QStringLiteral("arşivde dosya yok");
        return false;
    }
    if (entries) *entries = list;
    return true;
}

bool InstallModuleArchive(const QString &archivePath, const QString &targetDir, const QString &stagingDir,
                          const QString &programFile, QString *error)
{
    auto fail = [&](const QString &why) {
        if (error) *error = why;
        QDir(stagingDir).removeRecursively();
        return false;
    };
    QList<ArchiveEntry> entries;
    QString err;
    if (!TestModuleArchive(archivePath, &entries, &err)) return fail(err);
    for (const ArchiveEntry &e : entries)
        if (!landsInside(targetDir, e.path)) return fail(QStringLiteral("hedef klasörün dışına çıkan girdi: ") + e.path);

    QDir(stagingDir).removeRecursively();
    if (!QDir().mkpath(stagingDir)) return fail(QStringLiteral("geçici klasör oluşturulamadı: ") + stagingDir);
    QFile::setPermissions(stagingDir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // Extraction into the staging folder, entry by entry, with our own file writes.
    Reader a = openReader(archivePath, &err);
    if (!a) return fail(err);
    archive_entry *e = nullptr;
    std::vector<char> buf(64 * 1024);
    QList<ArchiveEntry> files;
    for (int index = 0;; ++index) {
        const int r = archive_read_next_header(a.get(), &e);
        if (r == ARCHIVE_EOF) break;
        // The nth header belongs to the nth tested entry, so more headers than the first pass saw
        // is a failure.
        if (r != ARCHIVE_OK || index >= entries.size()) return fail(QString::fromLocal8Bit(archive_error_string(a.get())));
        const ArchiveEntry &entry = entries[index];
        const QString staged = QDir(stagingDir).filePath(entry.path);
        // Folders are made only in staging and not noted in `files`, so an empty folder of the
        // archive does not appear in the target.
        if (entry.directory) {
            QDir().mkpath(staged);
            continue;
        }
        QDir().mkpath(QFileInfo(staged).absolutePath());
        QFile out(staged);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return fail(out.errorString() + u' ' + entry.path);
        for (;;) {
            const la_ssize_t n = archive_read_data(a.get(), buf.data(), buf.size());
            if (n == 0) break;
            if (n < 0) return fail(QString::fromLocal8Bit(archive_error_string(a.get())));
            if (out.write(buf.data(), n) != n) return fail(out.errorString() + u' ' + entry.path);
        }
        // Writes are buffered, so a full disk may show only here; `close` is not asked for its
        // result.
        if (!out.flush()) return fail(out.errorString() + u' ' + entry.path);
        out.close();
        const QString target = QDir(targetDir).filePath(entry.path);
        const bool exec = entry.executable || entry.path == programFile ||
                          (QFileInfo::exists(target) && QFileInfo(target).isExecutable());
        // The mode is built anew, 0644 or 0755 with `exec`, so other bits from the archive, such
        // as setuid or group write, are dropped.
        QFile::Permissions perm = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                  QFileDevice::ReadOther;
        if (exec) perm |= QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
        out.setPermissions(perm);
        files << entry;
    }

    // Each file is renamed over its target: a running program keeps its old file, the next
    // start runs the new one.
    for (const ArchiveEntry &f : files) {
        // From here on the target changes file by file: a failure removes staging but does not
        // bring back files already replaced.
        const QString staged = QDir(stagingDir).filePath(f.path);
        const QString target = QDir(targetDir).filePath(f.path);
        if (!QDir().mkpath(QFileInfo(target).absolutePath()))
            return fail(QStringLiteral("klasör oluşturulamadı: ") + QFileInfo(target).absolutePath());
        if (std::rename(QFile::encodeName(staged).constData(), QFile::encodeName(target).constData()) == 0) continue;
        if (errno != EXDEV) return fail(QString::fromLocal8Bit(strerror(errno)) + u' ' + f.path);
        // Staging on another file system: copy beside the target, then rename.
        const QString beside = target + QStringLiteral(".yeni");
        // QFile::copy refuses an existing destination, so a leftover of an interrupted run would
        // block the copy.
        QFile::remove(beside);
        if (!QFile::copy(staged, beside)) return fail(QStringLiteral("kopyalanamadı: ") + f.path);
        QFile::setPermissions(beside, QFile::permissions(staged));
        if (std::rename(QFile::encodeName(beside).constData(), QFile::encodeName(target).constData()) != 0) {
            QFile::remove(beside);
            return fail(QString::fromLocal8Bit(strerror(errno)) + u' ' + f.path);
        }
    }
    QDir(stagingDir).removeRecursively();
    return true;
}
