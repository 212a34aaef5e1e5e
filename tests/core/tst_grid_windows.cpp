// Small windows around the grids: the grid viewer, the message board, the web page window
// and the chart helper.
#include "core/chart/chart_helper.h"
#include "core/export/grid_viewer.h"
#include "core/forms/message_board.h"
#include "core/forms/web_window.h"
#include "core/grid/grid_view.h"
#include "tests/core/tst_grid_fixture.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_main.h"

#include <QAbstractBarSeries>
#include <QBarSet>
#include <QChart>
#include <QClipboard>
#include <QLineSeries>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QValueAxis>
#include <cmath>

// Dialog tests register a handler with onDialog before opening the dialog. The handler copies what
// it sees into locals, and the checks follow once the call is back, because QCOMPARE and QVERIFY
// return without a value and so do not fit in a lambda that returns int.
class TstGridWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void viewerShowsMemoOnlyWithText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("no text") << QString();
        QTest::newRow("text") << QStringLiteral("Uyarı: 3 satır eksik");
    }
    void viewerShowsMemoOnlyWithText()
    {
        QFETCH(QString, text);
        std::unique_ptr<QStandardItemModel> m(makeGridFixture());
        ScriptedUiScope s;
        // These starting values matter: with text, true is also the expected answer, so only the
        // row count, still 0, would show that the handler never ran.
        bool memoShown = true;
        int rows = 0;
        QString title;
        s->onDialog(QStringLiteral("FormGridGoster"), [&](QDialog *d) {
            auto *f = static_cast<TFormGridGoster *>(d);
            memoShown = f->memo()->isVisible();
            rows = f->grid()->rowCount();
            title = f->windowTitle();
            f->findChild<QPushButton *>(QStringLiteral("btnClose"))->click();
            // Read after the click on btnClose, so it is the result the dialog closed with.
            return d->result();
        });
        ShowQueryInGrid(m.get(), text);
        QCOMPARE(memoShown, !text.isEmpty());
        QCOMPARE(rows, 8);
        QCOMPARE(title, QStringLiteral("Liste Görünümü"));
    }

    void messageBoardScrollsAndCopiesWhole()
    {
        QStringList lines;
        for (int i = 0; i < 4000; ++i) lines << QStringLiteral("%1 SELECT * FROM İŞEMRİ WHERE SERVIS_KOD = :S AND uzun_bir_kolon_adı_%1 = 1 AND BAŞKA_BİR_KOŞUL_DAHA IS NOT NULL ORDER BY SERVIS_KOD, IS_EMRI_NO, ARAC_GIRIS_TRH").arg(i);
        const QString text = lines.join(u'\n');
        ScriptedUiScope s;
        bool scrolls = false;
        QString copied, copiedByDoubleClick;
        bool selectionCleared = false;
        s->onDialog(QStringLiteral("FormMesajGoster"), [&](QDialog *d) {
            auto *f = static_cast<TFormMesajGoster *>(d);
            if (f->windowTitle() != QStringLiteral("Mesaj Panosu") || f->size() != QSize(630, 249)) {
                // Leaving here keeps scrolls false, so a wrong title or size fails the first check
                // after the call.
                return int(QDialog::Accepted);
            }
            // Lets pending layout work finish, since the scroll bar ranges are read next.
            QCoreApplication::processEvents();
            scrolls = f->memo()->verticalScrollBar()->maximum() > 0 && f->memo()->horizontalScrollBar()->maximum() > 0;
            f->findChild<QPushButton *>(QStringLiteral("btnCopy"))->click();
            copied = QGuiApplication::clipboard()->text();
            selectionCleared = !f->memo()->textCursor().hasSelection();
            // Without emptying the clipboard, the double click would pass on the text that the
            // button left there.
            QGuiApplication::clipboard()->clear();
            QTest::mouseDClick(f->memo()->viewport(), Qt::LeftButton);
            copiedByDoubleClick = QGuiApplication::clipboard()->text();
            auto *close = f->findChild<QPushButton *>(QStringLiteral("btnClose"));
            if (!close->isDefault()) return int(QDialog::Accepted);
            close->click();
            return d->result();
        });
        ShowMessageBoard(text);
        QVERIFY(scrolls);
        QVERIFY(selectionCleared);
        QCOMPARE(copied, text);
        QCOMPARE(copiedByDoubleClick, text);
    }

    void webWindowOpensTheAddressInTheBrowser()
    {
        ScriptedUiScope s;
        // QPointer turns null when its window is deleted, which the last check relies on. An empty
        // address still shows a window but opens no URL.
        QPointer<TFormWebBrowser> empty = ShowWebBrowser(QString());
        QVERIFY(empty && empty->isVisible());
        QCOMPARE(empty->windowTitle(), QStringLiteral("Web Browser"));
        QVERIFY(s->openedUrls.isEmpty());
        QPointer<TFormWebBrowser> page = ShowWebBrowser(QStringLiteral("http://127.0.0.1:8080/sms?durum=1"));
        // A second call gives a second window instead of reusing the first.
        QVERIFY(page != empty);
        QCOMPARE(s->openedUrls, QStringList{"http://127.0.0.1:8080/sms?durum=1"});
        // The window frees itself when closed.
        page->close();
        empty->close();
        // Polls because the windows may be freed only once the event loop runs again, not inside
        // close().
        QTRY_VERIFY(!page && !empty);
    }

    // Value axes tick on whole numbers, never labelling the same number twice.
    void wholeNumberTicks_data()
    {
        // The labels belong to the widened range: a top of 7 gives steps of 2 up to 8, -3 to 9
        // gives steps of 5 from -5 to 10, and an empty range still runs from 0 to 1.
        QTest::addColumn<double>("minValue");
        QTest::addColumn<double>("maxValue");
        QTest::addColumn<QString>("labels");
        QTest::newRow("counts up to 2") << 0.0 << 2.0 << "0,1,2";
        QTest::newRow("counts up to 7") << 0.0 << 7.0 << "0,2,4,6,8";
        QTest::newRow("fractional top") << 0.0 << 2.4 << "0,1,2,3";
        QTest::newRow("amounts") << 0.0 << 2133.5 << "0,500,1000,1500,2000,2500";
        QTest::newRow("negative part") << -3.0 << 9.0 << "-5,0,5,10";
        QTest::newRow("nothing") << 0.0 << 0.0 << "0,1";
    }
    void wholeNumberTicks()
    {
        QFETCH(double, minValue);
        QFETCH(double, maxValue);
        QFETCH(QString, labels);
        QValueAxis axis;
        SetWholeNumberAxis(&axis, minValue, maxValue);
        QStringList shown;
        // Ticks are evenly spaced with one at each end, so there is one gap fewer than ticks: 0 to
        // 8 with 5 ticks gives 8 / 4 = 2.
        const double step = (axis.max() - axis.min()) / (axis.tickCount() - 1);
        for (int i = 0; i < axis.tickCount(); ++i) shown << QString::asprintf("%.0f", axis.min() + i * step);
        QCOMPARE(shown.join(u','), labels);
        // The labels above are rounded and could hide a fractional step: 2.1 would also print as
        // 0,2,4,6,8.
        QCOMPARE(step, std::round(step));
    }

    void chartSumsPerCategoryAndSwitchesKind()
    {
        std::unique_ptr<QStandardItemModel> m(makeGridFixture());
        const ChartData d = CollectChartData(m.get(), QStringLiteral("BAYI_KOD"), {QStringLiteral("TUTAR"), QStringLiteral("ADET")});
        QCOMPARE(d.categories, (QStringList{"B01", "B02", "B03"}));
        QCOMPARE(d.seriesNames, (QStringList{"Tutar", "Adet"}));
        // One total per dealer, in the order of categories. B03 is 999.99 + 10 = 1009.99, as its
        // third row has a null amount that adds nothing.
        QCOMPARE(d.values[0], (QVector<double>{1334.75, 2050.75, 1009.99}));
        QCOMPARE(d.values[1], (QVector<double>{4, 7, 7}));
        ChartView v(nullptr, QStringLiteral("cxGrid1DBChartView1"));
        v.setSource(m.get(), QStringLiteral("DURUM"), {QStringLiteral("TUTAR")});
        // Grouping by a field with a value list names the categories by caption, not by the stored
        // 1 and 2.
        QCOMPARE(v.data().categories, (QStringList{"Açık", "Kapalı"}));
        auto *bars = qobject_cast<QAbstractBarSeries *>(v.chart()->series().value(0));
        QVERIFY(bars);
        // Index 1 is Kapalı, the second category; the sum takes the three fixture rows with status
        // 2.
        QCOMPARE(bars->barSets().value(0)->at(1), 100.25 + 50.75 + 999.99);
        // The entry is found by its ChartKind data, so the order of the switch does not matter.
        // The chart must have its line series as soon as the index changes.
        v.kindSwitch()->setCurrentIndex(v.kindSwitch()->findData(int(ChartKind::Line)));
        QCOMPARE(v.kind(), ChartKind::Line);
        QVERIFY(qobject_cast<QLineSeries *>(v.chart()->series().value(0)));
        v.resize(600, 400);
        SaveScreenshot(&v, QStringLiteral("chart.png"));
    }
};

// The moc include has to stay in this file, after the class, because a Q_OBJECT class defined in a
// .cpp gets its meta-object code that way.
VELMORA_TEST_MAIN(TstGridWindows)
#include "tst_grid_windows.moc"
