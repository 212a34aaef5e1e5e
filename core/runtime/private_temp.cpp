#include "core/runtime/private_temp.h"

#include "core/db/pg_connection.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kPrefix = QStringLiteral("velmora-docs-");
QString g_folder;

QString makePrivateFolder(const QString &pattern)
{
    QByteArray templ = QFile::encodeName(pattern);
    if (!mkdtemp(templ.data())) throw DbError(QStringLiteral("Geçici klasör oluşturulamadı."));
    chmod(templ.constData(), 0700);
    return QFile::decodeName(templ) + QLatin1Char('/');
}

// The folder goes with the program: an opened attachment (a signed consent among them) does
// not stay behind in the temporary folder.
void removeFolder()
{
    if (!g_folder.isEmpty()) QDir(g_folder).removeRecursively();
    g_folder.clear();
}

// Folders of programs that ended without removing theirs (a crash, a kill): the process id
// in the name is no longer running. Only the user's own folders are looked at.
void removeLeftFolders()
{
    const QDir tmp(QDir::tempPath());
    for (const QFileInfo &fi : tmp.entryInfoList({kPrefix + u'*'}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (fi.isSymLink() || fi.ownerId() != getuid()) continue;
        bool ok = false;
        const qint64 pid = fi.fileName().mid(kPrefix.size()).section(u'-', 0, 0).toLongLong(&ok);
        if (!ok || pid <= 0 || pid == qint64(getpid())) continue;
        if (kill(pid_t(pid), 0) == 0 || errno != ESRCH) continue;   // still running (or not ours to judge)
        QDir(fi.absoluteFilePath()).removeRecursively();
    }
}

}   // namespace

QString PrivateTempFolder()
{
    if (!g_folder.isEmpty() && QFileInfo(g_folder).isDir()) return g_folder;
    static const bool cleaned = [] {
        removeLeftFolders();
        qAddPostRoutine(removeFolder);
        return true;
    }();
    Q_UNUSED(cleaned);
    g_folder = makePrivateFolder(QDir::tempPath() + u'/' + kPrefix + QString::number(getpid()) + QStringLiteral("-XXXXXX"));
    return g_folder;
}

QString NewPrivateTempFolder()
{
    return makePrivateFolder(PrivateTempFolder() + QStringLiteral("d-XXXXXX"));
}
