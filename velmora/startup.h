#pragma once
class QApplication;
// The start-up of the program; returns the process exit code.
int RunVelmora(QApplication &app);
