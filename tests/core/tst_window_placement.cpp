// Where a new window opens: centred over the window it belongs to, below the main window's
// menu bar, inside the screen's free area; a window the program placed keeps its place.
#include "core/app/window_placement.h"
#include "tests/support/test_main.h"

#include <QMainWindow>
#include <QMenuBar>

class TstWindowPlacement : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void place_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("anchor");
        QTest::addColumn<int>("keepBelow");
        QTest::addColumn<QRect>("place");
        const QRect screen(0, 0, 1920, 1040);
        QTest::newRow("centred over the main window") << QSize(400, 300) << screen << 30 << QRect(760, 370, 400, 300);
        QTest::newRow("tall window kept below the menu bar") << QSize(600, 1000) << screen << 30 << QRect(660, 30, 600, 1000);
        QTest::newRow("taller than the room below the bar: top of the screen")
            << QSize(600, 1030) << screen << 30 << QRect(660, 10, 600, 1030);
        QTest::newRow("over a small owner near the edge") << QSize(500, 400) << QRect(1700, 900, 200, 100) << 30
                                                          << QRect(1420, 640, 500, 400);
        QTest::newRow("no owner: the screen") << QSize(400, 300) << QRect() << -1 << QRect(760, 370, 400, 300);
    }
    void place()
    {
        QFETCH(QSize, size);
        QFETCH(QRect, anchor);
        QFETCH(int, keepBelow);
        QFETCH(QRect, place);
        QCOMPARE(NewWindowPlace(size, anchor, QRect(0, 0, 1920, 1040), keepBelow), place);
    }

    // Shown windows: a form without a parent opens over the main window below its menu bar; a
    // form the program moved stays where it was put.
    void shownWindows()
    {
        QMainWindow main;
        main.menuBar()->addMenu(QStringLiteral("Dosya"));
        main.setGeometry(0, 0, 1000, 700);
        main.show();
        QWidget form;
        form.resize(300, 200);
        form.show();
        const int barBottom = main.menuBar()->mapToGlobal(QPoint(0, main.menuBar()->height())).y();
        QVERIFY2(form.frameGeometry().top() >= barBottom, qPrintable(QString::number(form.frameGeometry().top())));
        QVERIFY(qAbs(form.frameGeometry().center().x() - main.frameGeometry().center().x()) <= 2);
        QWidget placed;
        placed.setGeometry(5, 5, 200, 100);
        placed.show();
        QCOMPARE(placed.geometry().topLeft(), QPoint(5, 5));
    }
};

VELMORA_TEST_MAIN(TstWindowPlacement)
#include "tst_window_placement.moc"
