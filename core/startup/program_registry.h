#pragma once
// The running programs of the suite, for the update program: when its main window opens, a
// program records its process id and program file under its module key (a file in the
// user's close-signal folder) and listens on the close signal under that key. The update
// program asks such programs to close, and ends one that does not only by its record, never
// by name.

#include <QList>
#include <QObject>
#include <QString>
#include <functional>

class QWidget;
class FormCloseListener;

struct ProgramRecord {
    QString key;
    qint64 pid = 0;
    QString programFile;   // absolute path of the program file the process was started from
    QString recordPath;
};

// Lives as long as `owner`; removes its record when destroyed. `onClose` runs on a close
// request (a program that must not close may do nothing).
class ProgramRegistration : public QObject {
    Q_OBJECT
public:
    ProgramRegistration(const QString &moduleKey, std::function<void()> onClose, QObject *owner);
    ~ProgramRegistration() override;
    QString recordPath() const { return m_record; }

private:
    FormCloseListener *m_listener = nullptr;
    QString m_record;
};

// Records the running program under its module key; a close request closes `window` as the
// user would (unsaved work is asked about).
ProgramRegistration *RegisterProgramWindow(const QString &moduleKey, QWidget *window);

// The folder of the records.
QString ProgramRecordDir();
// The records of a module key whose process still runs; stale records are removed.
QList<ProgramRecord> RecordedPrograms(const QString &moduleKey);
// The program file a process runs (from /proc); empty when the process is gone.
QString RunningProgramFile(qint64 pid);
