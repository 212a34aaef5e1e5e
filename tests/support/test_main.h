#pragma once
// The main() of every test executable: the programs' time-zone setting, offscreen platform, the
// programs' application with its error barrier, QtTest. Each test program has user folders of
// its own (settings, cache, data), so tests running side by side never share a settings file.
#include "core/app/application.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

inline void UseOwnUserFolders(const QString &home)
{
    for (const char *kind : {"config", "cache", "data"}) {
        const QByteArray dir = QFile::encodeName(home) + QByteArray("/") + QByteArray(kind);
        QDir().mkpath(QFile::decodeName(dir));
        const QByteArray name = QByteArray("XDG_") + QByteArray(kind).toUpper() + QByteArray("_HOME");
        qputenv(name.constData(), dir);
    }
}

// A test program's entry point. Built alone it is main(); built with the other programs of its
// folder into one executable it is registered under its file's name, and the executable runs the
// program its own name (a link named after the program) asks for.
#ifdef VELMORA_GROUPED_TESTS
#include "tests/support/test_registry.h"
#define VELMORA_TEST_ENTRY_POINT                                                                   \
    static int velmoraTestEntry(int argc, char **argv);                                            \
    static const bool velmoraTestRegistered = RegisterTestProgram(__FILE__, &velmoraTestEntry);    \
    static int velmoraTestEntry(int argc, char **argv)
#else
#define VELMORA_TEST_ENTRY_POINT int main(int argc, char **argv)
#endif

#define VELMORA_TEST_MAIN(TestClass)                                  \
    VELMORA_TEST_ENTRY_POINT                                          \
    {                                                                 \
        KeepLocalTimeZoneLoaded();                                    \
        qputenv("QT_QPA_PLATFORM", "offscreen");                      \
        QTemporaryDir userHome;                                       \
        UseOwnUserFolders(userHome.path());                           \
        VelmoraApplication app(argc, argv);                           \
        app.setAttribute(Qt::AA_Use96Dpi, true);                      \
        TestClass tc;                                                 \
        return QTest::qExec(&tc, argc, argv);                         \
    }
