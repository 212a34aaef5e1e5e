#pragma once
// Zidar, the user and rights administration program: the firm (from the command line or the
// firm selection), the data module with the program's own module number and version, the
// login, and for an administrator (user type "A") the users-and-rights window as the main
// window.

#include <QStringList>
#include <memory>

class QApplication;
class TFormKullaniciHak;

inline constexpr int kZidarModuleNumber = 4;
inline constexpr int kZidarProgramVersion = 60;

// Runs the start-up with the command-line arguments (without the program name); the users
// window, not yet shown, or nullptr when the program ends here.
std::unique_ptr<TFormKullaniciHak> StartZidar(const QStringList &args);

// The whole program: StartZidar, the users window registered for the update program, the
// message loop until it closes. Returns the process exit code.
int RunZidar(QApplication &app);
