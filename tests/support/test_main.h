#pragma once
// The main() of every test executable: the programs' time-zone setting, offscreen platform, the
// programs' application with its error barrier, QtTest.
#include "core/app/application.h"

#include <QApplication>
#include <QTest>

#define VELMORA_TEST_MAIN(TestClass)                                  \
    int main(int argc, char **argv)                                   \
    {                                                                 \
        KeepLocalTimeZoneLoaded();                                    \
        qputenv("QT_QPA_PLATFORM", "offscreen");                      \
        VelmoraApplication app(argc, argv);                           \
        app.setAttribute(Qt::AA_Use96Dpi, true);                      \
        TestClass tc;                                                 \
        return QTest::qExec(&tc, argc, argv);                         \
    }
