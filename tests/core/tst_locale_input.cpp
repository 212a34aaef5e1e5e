// Numbers and dates typed on a machine whose system locale is not Turkish (a new Debian
// machine has C.UTF-8): the program's start makes Turkish the locale, so a grid cell and a
// bound box read "400,25" and "1.234,5" as a Turkish user means them, the date box and a text
// box over a date take a typed date from empty, and the date box opens its calendar on today.
#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_format.h"
#include "core/grid/grid_model.h"
#include "core/grid/grid_view.h"
#include "core/ui/data_editors.h"
#include "core/ui/ui_helpers.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"

#include <QCalendarWidget>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QLineEdit>
#include <QTest>
#include <clocale>
#include <cstdio>

using namespace Qt::StringLiterals;

class TstLocaleInput : public QObject {
    Q_OBJECT

    Dataset ds;

    void fill(const QVariant &amount)
    {
        ds.first();
        ds.edit();
        ds.setValue(u"TUTAR"_s, amount);
        ds.post();
    }

private Q_SLOTS:
    void initTestCase()
    {
        ds.addField(u"TUTAR"_s, QMetaType::Double).setDisplayLabel(u"Parça Fiyatı"_s).setDisplayFormat(u",0.00"_s);
        ds.addField(u"ADET"_s, QMetaType::Int).setDisplayLabel(u"Miktar"_s);
        ds.open();
        ds.append();
        ds.setValue(u"TUTAR"_s, 10.0);
        ds.setValue(u"ADET"_s, 1);
        ds.post();
    }

    void theProgramSpeaksTurkishWhateverTheSystem()
    {
        QVERIFY(QLocale::system().name() != u"tr_TR"_s);   // the machine's own
        QCOMPARE(QLocale().name(), u"tr_TR"_s);
        QCOMPARE(QLocale().toString(1234.5, 'f', 2), u"1.234,50"_s);
        // The C library keeps the point: libraries that print numbers write "1.5".
        QCOMPARE(QByteArray(std::setlocale(LC_NUMERIC, nullptr)), QByteArray("C"));
        char buf[16];
        std::snprintf(buf, sizeof buf, "%.1f", 1.5);
        QCOMPARE(QByteArray(buf), QByteArray("1.5"));
    }

    void typedNumbers_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariant>("stored");   // invalid: refused with a message
        QTest::newRow("decimal comma") << u"400,25"_s << QVariant(400.25);
        QTest::newRow("grouping and comma") << u"1.234,5"_s << QVariant(1234.5);
        QTest::newRow("not a number") << u"abc"_s << QVariant();
    }

    // A grid number cell: its editor takes the text as typed and the dataset reads it.
    void typedNumbers()
    {
        QFETCH(QString, typed);
        QFETCH(QVariant, stored);
        fill(10.0);
        ScriptedUiScope ui;
        DatasetModel model(&ds);
        model.setEditable(true);
        GridView g;
        g.setModel(&model);
        g.setEditable(true);
        g.resize(400, 200);
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        GridTreeView *t = g.treeView();
        const QModelIndex cell = g.gridModel()->index(0, g.columnIndex("TUTAR"));
        t->setCurrentIndex(cell);
        t->edit(cell);
        auto *editor = t->viewport()->findChild<QLineEdit *>();
        QVERIFY(editor);
        QCOMPARE(editor->text(), u"10"_s);
        editor->selectAll();
        QTest::keyClicks(editor, typed);
        QTest::keyClick(editor, Qt::Key_Return);   // the cell commits on the next turn of the loop
        if (stored.isValid()) {
            QTRY_COMPARE(ds.field(u"TUTAR"_s).asFloat(), stored.toDouble());
            QVERIFY2(ui->texts().isEmpty(), qPrintable(ui->texts().join(u'|')));
        } else {
            QTRY_VERIFY(!ui->texts().isEmpty());
            QCOMPARE(ds.field(u"TUTAR"_s).asFloat(), 10.0);
            QCOMPARE(ui->texts().value(0), u"'abc' geçerli bir sayı değil (Parça Fiyatı)."_s);
        }
        t->commitOpenEditor();
        if (ds.isEditing()) ds.cancel();

        // The same text in a bound box.
        fill(10.0);
        QWidget form;
        auto *other = new QLineEdit(&form);
        auto *box = BoundEditor<DBEdit>(&form, "edTutar", &ds, "TUTAR");
        box->move(0, 30);
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QCOMPARE(box->text(), u"10,00"_s);   // out of focus: the display format
        box->setFocus();
        QCOMPARE(box->text(), u"10"_s);      // in focus: as it is typed
        box->selectAll();
        QTest::keyClicks(box, typed);
        other->setFocus();
        if (ds.isEditing()) ds.post();
        if (stored.isValid()) {
            QCOMPARE(ds.field(u"TUTAR"_s).asFloat(), stored.toDouble());
        } else {
            QCOMPARE(ds.field(u"TUTAR"_s).asFloat(), 10.0);
            QCOMPARE(ui->texts().last(), u"'abc' geçerli bir sayı değil (Parça Fiyatı)."_s);
        }
    }

    // A field without a caption of its own is named by the caption beside its box: a form
    // row, a grid nested in the form's layout (label left of the box), a row of labels and boxes.
    void wrongNumberNamesTheCaption_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::newRow("form row") << u"form"_s;
        QTest::newRow("nested grid") << u"grid"_s;
        QTest::newRow("row of boxes") << u"row"_s;
    }
    void wrongNumberNamesTheCaption()
    {
        QFETCH(QString, layout);
        Dataset km;
        km.addField(u"CL_ARIZAKM"_s, QMetaType::Double);
        km.open();
        km.append();
        km.post();
        QWidget form;
        auto *other = new QLineEdit(&form);
        DBEdit *edit = BoundEditor<DBEdit>(&form, "edArizaKm", &km, "CL_ARIZAKM");
        if (layout == u"form"_s) {
            auto *lay = new QFormLayout(&form);
            lay->addRow(u"Arıza KM"_s, edit);
            lay->addRow(u"Not"_s, other);
        } else {
            auto *outer = new QVBoxLayout(&form);
            auto *inner = new QVBoxLayout;
            outer->addLayout(inner);
            if (layout == u"grid"_s) {
                auto *g = new QGridLayout;
                inner->addLayout(g);
                g->addWidget(new QLabel(u"Not"_s), 0, 0);
                g->addWidget(other, 0, 1);
                g->addWidget(new QLabel(u"Arıza KM"_s), 0, 2);
                g->addWidget(edit, 0, 3);
            } else {
                auto *row = new QHBoxLayout;
                inner->addLayout(row);
                row->addWidget(new QLabel(u"Not"_s));
                row->addWidget(other);
                row->addWidget(new QLabel(u"Arıza KM"_s));
                row->addWidget(edit);
            }
        }
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        ScriptedUiScope ui;
        edit->setFocus();
        QTest::keyClicks(edit, u"12a"_s);
        other->setFocus();
        QCOMPARE(ui->texts(), QStringList{u"'12a' geçerli bir sayı değil (Arıza KM)."_s});
    }

    // Totals in read-only boxes follow the field's display format.
    void boundBoxShowsTheDisplayFormat()
    {
        fill(2133.5);
        QWidget form;
        auto *box = BoundEditor<DBEdit>(&form, "edToplam", &ds, "TUTAR");
        box->link().setReadOnly(true);
        QCOMPARE(box->text(), u"2.133,50"_s);
        box->setFocus();
        QCOMPARE(box->text(), u"2.133,50"_s);
    }

    // Display formats as the forms write them: ",0.00##" two to four decimals, "#,#" whole
    // numbers with grouping.
    void displayFormats_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("excel");
        QTest::newRow("two of four") << u",0.00##"_s << 12.5 << u"12,50"_s << u"#,##0.00##"_s;
        QTest::newRow("four of four") << u",0.00##"_s << 1234.56789 << u"1.234,5679"_s << u"#,##0.00##"_s;
        QTest::newRow("three of four") << u",0.00##"_s << 0.125 << u"0,125"_s << u"#,##0.00##"_s;
        QTest::newRow("rate") << u"#,#"_s << 32.5123 << u"33"_s << u"#,##0"_s;
        QTest::newRow("rate grouped") << u"#,#"_s << 1234.4 << u"1.234"_s << u"#,##0"_s;
        QTest::newRow("hashes only") << u"#,##0.##"_s << 7.0 << u"7"_s << u"#,##0.##"_s;
    }
    void displayFormats()
    {
        QFETCH(QString, format);
        QFETCH(double, value);
        QFETCH(QString, shown);
        QFETCH(QString, excel);
        QCOMPARE(GridFormat::formatValue(value, format), shown);   // the grid
        QCOMPARE(FormatDisplayValue(value, format), shown);        // bound boxes, lists
        QCOMPARE(GridFormat::excelNumberFormat(format, false), excel);
    }

    void dateTypedFromEmpty_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("date");
        QTest::newRow("digits") << u"16122026"_s << QDate(2026, 12, 16);
        QTest::newRow("dots") << u"03.07.1999"_s << QDate(1999, 7, 3);
        QTest::newRow("short dots") << u"3.7.1999"_s << QDate(1999, 7, 3);
        QTest::newRow("leap day") << u"29022024"_s << QDate(2024, 2, 29);
        QTest::newRow("no such day") << u"31022024"_s << QDate();
        QTest::newRow("half typed") << u"0307"_s << QDate();
    }
    void dateTypedFromEmpty()
    {
        QFETCH(QString, typed);
        QFETCH(QDate, date);
        QWidget form;
        auto *criteria = static_cast<OptionalDateEdit *>(OptionalDateBox(&form, "dtCikis"));
        auto *bound = new DBDateEdit(&form);
        Dataset dates;
        dates.addField(u"CIKIS_TRH"_s, QMetaType::QDate);
        dates.open();
        dates.append();
        dates.post();
        bound->setDataBinding(&dates, u"CIKIS_TRH"_s);
        bound->move(0, 30);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        {
            // A whole date that cannot be is refused with a message in each box; one half
            // typed is no date yet and asks nothing.
            ScriptedUiScope boxUi;
            for (OptionalDateEdit *box : {criteria, static_cast<OptionalDateEdit *>(bound)}) {
                QVERIFY(box->isNull());
                box->setFocus();
                QTest::keyClicks(box, typed);
                if (date.isValid()) {
                    QCOMPARE(box->date(), date);
                    QCOMPARE(box->text(), date.toString(u"dd.MM.yyyy"_s));
                } else {
                    QVERIFY(box->isNull());
                }
            }
            const bool whole = typed.size() >= 8;
            QCOMPARE(boxUi->texts().size(), !date.isValid() && whole ? 2 : 0);
            if (!date.isValid() && whole) QVERIFY(boxUi->texts().first().contains(u"geçerli bir tarih değil"_s));
        }
        if (date.isValid()) QCOMPARE(dates.field(u"CIKIS_TRH"_s).asDate(), date);
        else QVERIFY(dates.field(u"CIKIS_TRH"_s).isNull());

        // The same typing in a text box over a date field, left for another box; what is no
        // date is refused with a message.
        Dataset texts;
        texts.addField(u"CIKIS_TRH"_s, QMetaType::QDate);
        texts.open();
        texts.append();
        texts.post();
        auto *edit = BoundEditor<DBEdit>(&form, "edCikis", &texts, "CIKIS_TRH");
        edit->move(0, 60);
        edit->show();
        ScriptedUiScope ui;
        edit->setFocus();
        QTest::keyClicks(edit, typed);
        criteria->setFocus();
        if (date.isValid()) {
            QCOMPARE(texts.field(u"CIKIS_TRH"_s).asDate(), date);
            QCOMPARE(edit->text(), date.toString(u"dd.MM.yyyy"_s));
            QVERIFY2(ui->texts().isEmpty(), qPrintable(ui->texts().join(u'|')));
        } else {
            QVERIFY(texts.field(u"CIKIS_TRH"_s).isNull());
            QCOMPARE(ui->texts().size(), 1);
        }
    }

    void emptyDateCalendarOpensOnTodayInTurkish()
    {
        auto *box = static_cast<OptionalDateEdit *>(OptionalDateBox(nullptr, "dtCikis"));
        std::unique_ptr<QWidget> owner(box);
        box->resize(160, 26);
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box));
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 6, box->height() / 2));
        QCalendarWidget *cal = box->calendarWidget();
        QTRY_VERIFY(cal->isVisible());
        const QDate today = QDate::currentDate();
        QCOMPARE(cal->yearShown(), today.year());
        QCOMPARE(cal->monthShown(), today.month());
        QCOMPARE(cal->locale().name(), u"tr_TR"_s);
        SaveScreenshot(cal->window(), u"date_box_calendar.png"_s);
        QVERIFY(box->isNull());   // opening it chose nothing
    }
};

VELMORA_TEST_ENTRY_POINT
{
    // The system locale of a new machine, whatever the test run's own.
    qunsetenv("LC_ALL");
    qunsetenv("LC_NUMERIC");
    qunsetenv("LANGUAGE");
    qputenv("LANG", "C.UTF-8");
    KeepLocalTimeZoneLoaded();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    VelmoraApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TstLocaleInput tc;
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_locale_input.moc"
