/*
 * Lets one process find the running instances of another through small files named KEY.pid. A
 * ProgramRegistration starts the close listener, then writes the file, and its destructor deletes
 * it; RecordedPrograms reads the files back and deletes those that no longer match a live process.
 * Writer and reader share validKey, the upper-casing and the folder, so these must change
 * together.
 */
#include "core/startup/program_registry.h"

#include "core/startup/close_signal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QWidget>

namespace {
bool validKey(const QString &key)
{
    // The key becomes part of a file name and of a wildcard filter, so slashes, dots and asterisks
    // must not get through.
    static const QRegularExpression ok(QStringLiteral("^[A-Za-z0-9_]{1,40}$"));
    return ok.match(key).hasMatch();
}
} // namespace

QString ProgramRecordDir()
{
    const QString dir = CloseSignalDir() + QStringLiteral("/programs");
    if (!QDir(dir).exists()) {
        QDir().mkpath(dir);
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    return dir;
}

QString RunningProgramFile(qint64 pid)
{
    if (pid <= 0) return {};
    QString target = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
    // A replaced or deleted program file shows as "<path> (deleted)".
    const QString deleted = QStringLiteral(" (deleted)");
    if (target.endsWith(deleted)) target.chop(deleted.size());
    return target;
}

ProgramRegistration::ProgramRegistration(const QString &moduleKey, std::function<void()> onClose, QObject *owner)
    : QObject(owner)
{
    // An invalid key leaves the object inert: no listener, no record and an empty recordPath.
    if (!validKey(moduleKey)) return;
    const QString key = moduleKey.toUpper();
    const qint64 pid = QCoreApplication::applicationPid();
    m_listener = new FormCloseListener(key, std::move(onClose), this);
    m_record = ProgramRecordDir() + u'/' + key + u'.' + QString::number(pid);
    // The record gets its final name only at commit, once both lines are written.
    QSaveFile f(m_record);
    if (f.open(QIODevice::WriteOnly)) {
        const QString exe = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
        f.write(QByteArray::number(pid) + '\n' + exe.toUtf8() + '\n');
        // An empty m_record tells the destructor that there is nothing to delete.
        if (!f.commit()) m_record.clear();
    } else {
        m_record.clear();
    }
}

ProgramRegistration::~ProgramRegistration()
{
    if (!m_record.isEmpty()) QFile::remove(m_record);
}

ProgramRegistration *RegisterProgramWindow(const QString &moduleKey, QWidget *window)
{
    // The window is also the owner, so the registration is destroyed with it and does not outlast
    // the captured pointer.
    return new ProgramRegistration(moduleKey, [window] { window->close(); }, window);
}

QList<ProgramRecord> RecordedPrograms(const QString &moduleKey)
{
    QList<ProgramRecord> out;
    if (!validKey(moduleKey)) return out;
    const QString key = moduleKey.toUpper();
    const QDir dir(ProgramRecordDir());
    for (const QString &name : dir.entryList({key + QStringLiteral(".*")}, QDir::Files)) {
        const QString path = dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) continue;
        const QList<QByteArray> lines = f.read(8192).split('\n');
        f.close();
        ProgramRecord r;
        r.key = key;
        r.recordPath = path;
        r.pid = lines.value(0).toLongLong();
        r.programFile = QString::fromUtf8(lines.value(1));
        // File name and content must agree: KEY.4711 has to hold 4711 in its first line. A missing
        // or non-numeric line reads as 0 and fails the first test.
        if (r.pid <= 0 || name != key + u'.' + QString::number(r.pid) || RunningProgramFile(r.pid).isEmpty()) {
            QFile::remove(path);   // left behind by a program that ended without removing it
            continue;
        }
        out << r;
    }
    return out;
}
