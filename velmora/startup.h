#pragma once
// The start-up of Velmora: from a cold start to the running main window. Every failure on
// the way ends the program; the only way back is the retry of the server connection inside
// the firm selection.

#include <memory>

class QApplication;
class TAnaForm;

// Runs the start-up up to the main window (aliases, firm and year, light data-module pass
// with the version check, login, full pass, main window with its commands); the main
// window, not yet shown, or nullptr when the program ends here.
std::unique_ptr<TAnaForm> StartVelmora();

// The whole program: StartVelmora, then the main window maximised and the message loop.
// Returns the process exit code.
int RunVelmora(QApplication &app);
