#pragma once
// Ending the running programs of a module before its files are replaced.

#include <QString>

// Asks every recorded program of the module key to close (a normal close), waits up to
// `waitMs` on the clock service for them to end, then ends each one still running, by its
// recorded process id, and only while that process runs the module's program file
// `programFile` (absolute path). Returns the number of processes ended by force.
int EndModulePrograms(const QString &moduleKey, const QString &programFile, int waitMs);
