#pragma once
// The main() of every test executable: offscreen platform, a QApplication, QtTest.
#include <QApplication>
#include <QTest>

#define VELMORA_TEST_MAIN(TestClass)                                  \
    int main(int argc, char **argv)                                   \
    {                                                                 \
        qputenv("QT_QPA_PLATFORM", "offscreen");                      \
        QApplication app(argc, argv);                                 \
        app.setAttribute(Qt::AA_Use96Dpi, true);                      \
        TestClass tc;                                                 \
        return QTest::qExec(&tc, argc, argv);                         \
    }
