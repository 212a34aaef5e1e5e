#pragma once
// What every program of the suite sets up around its QApplication: a private runtime folder
// when the session has none (so Qt does not warn on every start), and Qt's own Turkish
// translations, so that file choosers, print previews and standard buttons speak Turkish.

class QCoreApplication;

// Before the QApplication: points XDG_RUNTIME_DIR at a private folder (mode 0700) when the
// session does not set one.
void PrepareRuntimeDir();

// After the QApplication: installs Qt's Turkish translators (qtbase and the catalogue that
// names the others). True when the base translations were found.
bool InstallQtTranslations(QCoreApplication &app);
