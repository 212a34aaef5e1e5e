#pragma once
// Small user-interface utilities: Caps Lock state, waits that keep the interface responsive,
// the temporary folder, a text log beside the program, finding and starting programs, and a
// module download.

#include <QDate>
#include <QString>
#include <QVariantList>

class QDateEdit;
class QPushButton;
class QWidget;

// True when Caps Lock is locked on (X11 through the XKB state; false where the platform
// cannot tell, e.g. offscreen).
bool IsCapsLockOn();
// Switches Caps Lock on when it is off (X11 only; elsewhere nothing happens).
void CapsLockOn();

// Whether the program runs as a 32-bit process on a 64-bit system. The program is built for
// 64-bit systems only, so this answers true: the start log records "64".
bool IsWow64();

// The system temporary folder, with a trailing separator.
QString GetTempFolder();
// True when the system knows a file type for the file's extension.
bool HasFileAssociation(const QString &fileName);

// Processes pending events while waiting; returns at once for n <= 0.
void WaitMilliseconds(int ms);
// At least one round of event processing and a 100 ms sleep, n / 100 rounds in all.
void DelayMilliseconds(int ms);

// Writes "<date time>:<text>" as one line to the file in the program folder; mode 1 creates
// or empties the file first, other modes append.
void AppendTextLog(const QString &text, int mode, const QString &fileName);

// The first visible top-level window whose title starts with the prefix (case-sensitive).
QWidget *FindWindowByTitle(const QString &prefix);
// With a title prefix and such a window: restores and raises it. Otherwise starts the program
// (from the program folder when the name has no folder) with the two arguments (empty ones
// are left out). True when a window was activated or the program started.
bool RunOrActivateProgram(const QString &program, const QString &titlePrefix, const QString &arg1 = {},
                          const QString &arg2 = {});

// Downloads the address (bypassing caches) into the target file; on failure shows the
// target's file name and " modülü indirilemedi" as an error and returns false.
bool DownloadModule(const QString &address, const QString &targetFile, int timeoutMs = 120000);

// A push button with an object name (tests and layouts find it by name) that Enter in a text
// box does not press.
QPushButton *NamedButton(QWidget *parent, const char *name, const QString &caption);

// The date an optional date box holds while it shows no date: its minimum.
inline const QDate kNoDate(1899, 12, 30);
// An optional date box (criteria, mostly): named, day.month.year with a calendar, showing
// blankText while it holds kNoDate, and starting so. A date is given when date() > kNoDate.
QDateEdit *OptionalDateBox(QWidget *parent, const char *name, const QString &blankText = QStringLiteral(" "));

// With "D" as the program's first argument the lists and reports show the statement and its
// values before they run it.
bool StatementDebugMode();
void ShowStatementIfDebugging(const QString &sql, const QVariantList &values);

