// The print engine: a banded report layout (title, criteria, group headers and footers with
// sums, grand total), a grid printout over several pages, PDF output read back with
// pdftotext (and turned into PNG pages to look at), and the scripted preview.
#include "core/grid/grid_view.h"
#include "core/print/report_print.h"
#include "tests/core/tst_grid_fixture.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_main.h"
#include "tests/support/tool_output.h"

#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

// Checks printing at two levels: the bands of a PrintDocument compared as plain strings through
// texts(), and the finished PDF read back as text by outside tools. Documents come from
// BuildReport, from BuildGridPrint or from bands filled in by hand, then go through WritePdf into
// m_dir; the preview test instead opens the dialog and counts its pages. Each test builds its own
// model and document, so they need no order among themselves. What they share is m_dir, where each
// PDF needs a name of its own, and the print face, which valuesNeverCut changes and must put back.
class TstPrint : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    // Runs pdftotext with "-" as the output name, so the text comes back on stdout instead of in a
    // file. The -layout option keeps cells of one printed row on one text line, which the header
    // and footer line checks rely on.
    static QString pdfText(const QString &pdf, int page = 0)
    {
        QStringList args{QStringLiteral("-layout")};
        // Pages count from 1, which leaves 0 free to mean the whole document. For one page the
        // first and last page are the same number: page 2 gives "-f 2 -l 2".
        if (page > 0) args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
        return ToolOutput(QStringLiteral("pdftotext"), args << pdf << QStringLiteral("-"));
    }
    // Keeps PNG pages of a PDF where they can be looked at after the run.
    static void keepPng(const QString &pdf, const QString &stem)
    {
        // Without a request for screenshots nothing is rendered, so an ordinary run does not start
        // pdftoppm.
        if (!ScreenshotsWanted()) return;
        const QString dir = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR");
        QDir().mkpath(dir);
        // The last argument is a prefix, not a file name: pdftoppm adds the page number and ".png"
        // itself. At 60 dpi the pictures are small but good enough to judge the layout.
        ToolOutput(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"), pdf,
                                         dir + QStringLiteral("/print_") + stem});
    }

    // The layout keeps the bare model pointer and does not own it, so the model must live until
    // BuildReport is done. Columns are named by field, not by position.
    ReportLayout sampleLayout(QAbstractItemModel *m)
    {
        ReportLayout l;
        l.title = QStringLiteral("Bayi Satış Raporu");
        l.criteria = QStringLiteral("Tarih: 01.01.2026 - 31.03.2026   Organizasyon: Otobüs");
        l.model = m;
        // The second member, the caption, is left empty in all five fields, yet bandedReportBands
        // expects headings such as "Firma Adı". TUTAR and ADET ask for a sum and so have figures
        // in the group footers and the grand total; the other columns stay blank there.
        l.fields = {{QStringLiteral("FIRMA"), {}, 70},
                    {QStringLiteral("TARIH"), {}, 30},
                    {QStringLiteral("DURUM"), {}, 25},
                    {QStringLiteral("TUTAR"), {}, 35, SummaryKind::Sum},
                    {QStringLiteral("ADET"), {}, 20, SummaryKind::Sum}};
        l.groups = {{QStringLiteral("BAYI_KOD"), QStringLiteral("Bayi: %1")}};
        return l;
    }

private Q_SLOTS:
    void bandedReportBands()
    {
        std::unique_ptr<QStandardItemModel> m(makeGridFixture());
        const PrintDocument d = BuildReport(sampleLayout(m.get()));
        // One string per band, its cells joined by '|'. An empty cell keeps its separator, so a
        // cell's place in the string tells its column.
        const QStringList t = d.texts();
        QCOMPARE(t.value(0), QStringLiteral("Bayi Satış Raporu"));
        QCOMPARE(t.value(2), QStringLiteral("Firma Adı|Tarih|Durum|Tutar|Adet"));
        QCOMPARE(t.value(3), QStringLiteral("Bayi: B01"));
        QCOMPARE(t.value(4), QStringLiteral("Çınar Otomotiv|05.01.2026|Açık|1.234,50|3"));
        // Index 6 fixes the size of the group as well: the header is at 3, so B01 has two rows, at
        // 4 and 5. With 1.234,50 and 3 in the first, the second has to bring 100,25 and 1 to reach
        // 1.334,75 and 4.
        QCOMPARE(t.value(6), QStringLiteral("B01 Toplam|||1.334,75|4"));
        QVERIFY(t.contains(QStringLiteral("B02 Toplam|||2.050,75|7")));
        QVERIFY(t.contains(QStringLiteral("Ozan Kaporta||Açık||2")));
        // The total covers all groups: 4.395,49 less 1.334,75 for B01 and 2.050,75 for B02 leaves
        // 1.009,99 for the rest, and 18 less 4 and 7 leaves 7.
        QCOMPARE(t.last(), QStringLiteral("Genel Toplam|||4.395,49|18"));
        // Rows out of group order are brought together (stable within a group).
        m->insertRow(0, QList<QStandardItem *>{new QStandardItem(QStringLiteral("B03")), new QStandardItem(QStringLiteral("Önce Gelen"))});
        const QStringList t2 = BuildReport(sampleLayout(m.get())).texts();
        QCOMPARE(t2.count(QStringLiteral("Bayi: B03")), 1);
        // The added row was first in the model, so it must come first under its group header. A
        // failed count check above has already left the test, so indexOf finds the header here.
        QCOMPARE(t2.value(t2.indexOf(QStringLiteral("Bayi: B03")) + 1).section(u'|', 0, 0), QStringLiteral("Önce Gelen"));
    }

    void bandedReportPdf()
    {
        std::unique_ptr<QStandardItemModel> m(makeGridFixture());
        const QString pdf = m_dir.filePath(QStringLiteral("rapor.pdf"));
        // WritePdf returns an error text, empty on success; comparing it with an empty string
        // makes a failure show the reason.
        QCOMPARE(WritePdf(BuildReport(sampleLayout(m.get())), pdf), QString());
        const QString text = pdfText(pdf);
        QVERIFY2(text.contains(QStringLiteral("Bayi Satış Raporu")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Organizasyon: Otobüs")));
        QVERIFY(text.contains(QStringLiteral("Ömer Yedek Parça")));
        QVERIFY(text.contains(QStringLiteral("B02 Toplam")));
        QVERIFY(text.contains(QStringLiteral("4.395,49")));
        QVERIFY(text.contains(QStringLiteral("Sayfa 1 / 1")));
        keepPng(pdf, QStringLiteral("report"));
    }

    // A footer's or total's caption wider than its column runs on into the empty cells after
    // it and prints whole; a sum beside it keeps its own column.
    void footerCaptionsRunOn()
    {
        PrintDocument d;
        // The widths 0.3, 5 and 1 give NO less than 5% of their sum, far too little for either
        // caption.
        d.columns = {{QStringLiteral("NO"), 0.3, Qt::AlignRight}, {QStringLiteral("AD"), 5}, {QStringLiteral("TUTAR"), 1, Qt::AlignRight}};
        // The group footer has no cells at all, so its caption meets nothing on its way. The
        // summary has two empty cells and then "5,00", so its caption may cross the first two
        // columns but must leave the third to the sum.
        d.bands = {PrintBand(PrintBand::ColumnHeader), PrintBand(PrintBand::Detail, 0, {}, {"1", "Ali", "5,00"}),
                   PrintBand(PrintBand::GroupFooter, 0, QStringLiteral("Personel Sayısı : 1")),
                   PrintBand(PrintBand::Summary, 0, QStringLiteral("Genel Toplam Tutarı"), {QString(), QString(), "5,00"})};
        const QString pdf = m_dir.filePath(QStringLiteral("dipnot.pdf"));
        QCOMPARE(WritePdf(d, pdf), QString());
        const QString text = pdfText(pdf);
        QVERIFY2(text.contains(QStringLiteral("Personel Sayısı : 1")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Genel Toplam Tutarı")) && text.contains(QStringLiteral("5,00")), qPrintable(text));
    }

    // A grid printout over several pages: the column header on every page, page numbers
    // "Sayfa n / m", the footer sum at the end, groups expanded.
    void gridPrintoutOverPages()
    {
        registerFixtureLists();
        GridFixtureModel model(240, 4);
        const QStringList names{"BAYI_KOD", "FIRMA", "TUTAR", "DURUM"};
        const QStringList caps{"Bayi", "Firma Adı", "Tutar", "Durum"};
        for (int c = 0; c < 4; ++c) {
            // The caption is what gets printed; the name set under FieldRole::Name is what
            // setFooterSummary and groupBy are given below.
            model.setHeaderData(c, Qt::Horizontal, caps[c]);
            model.setHeaderData(c, Qt::Horizontal, names[c], FieldRole::Name);
        }
        model.setHeaderData(2, Qt::Horizontal, QStringLiteral(",0.00"), FieldRole::DisplayFormat);
        model.setHeaderData(2, Qt::Horizontal, int(QMetaType::Double), FieldRole::FieldType);
        model.setHeaderData(3, Qt::Horizontal, QStringLiteral("cxTestDurum"), FieldRole::ValueListName);
        for (int r = 0; r < 240; ++r) {
            // Gives B01, B02, B03, B01 and so on, padded to two digits. The groups are interleaved
            // in the model, 80 rows each, so the printout has to gather them.
            model.setData(model.index(r, 0), QStringLiteral("B%1").arg(r % 3 + 1, 2, 10, QLatin1Char('0')));
            model.setData(model.index(r, 1), QStringLiteral("Şirket %1 Ğüİ").arg(r));
            model.setData(model.index(r, 2), 10.0 + r);
            model.setData(model.index(r, 3), 1 + r % 2);
        }
        GridView g(nullptr, QStringLiteral("dbgridbr"));
        g.setModel(&model);
        g.setFooterSummary(QStringLiteral("TUTAR"), SummaryKind::Sum);
        g.groupBy({QStringLiteral("BAYI_KOD")});
        GridPrintOptions o;
        o.title = QStringLiteral("Liste");
        const PrintDocument d = BuildGridPrint(&g, o);
        // Nothing but the title was set in the options, so Letter and landscape are the defaults
        // being checked.
        QCOMPARE(d.page.paper, QPageSize::Letter);
        QCOMPARE(d.page.orientation, QPageLayout::Landscape);
        // The sum is 240 x 10 plus 0 + 1 + ... + 239, that is 2.400 + 28.680 = 31.080. Two
        // separators mean three cells: the grouped BAYI_KOD is no longer a column of its own.
        QCOMPARE(d.texts().last(), QStringLiteral("|31.080,00|"));
        const QString pdf = m_dir.filePath(QStringLiteral("liste.pdf"));
        QCOMPARE(WritePdf(d, pdf), QString());
        const QString all = pdfText(pdf);
        // pdftotext ends each page with a form feed, so their count is the page count.
        const int pages = int(all.count(u'\f'));
        QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));
        for (int p = 1; p <= pages; ++p) {
            const QString t = pdfText(pdf, p);
            QVERIFY2(t.contains(QStringLiteral("Sayfa %1 / %2").arg(p).arg(pages)), qPrintable(t.left(300)));
            QVERIFY(t.contains(QStringLiteral("Firma Adı")));
        }
        QVERIFY(pdfText(pdf, 1).contains(QStringLiteral("Bayi : B01")));
        QVERIFY(pdfText(pdf, pages).contains(QStringLiteral("31.080,00")));
        // Row 17 belongs to B03 (17 % 3 + 1 = 3), so this also shows that a later group is printed
        // with its rows, and that the Turkish letters survive the way into the PDF and back.
        QVERIFY(all.contains(QStringLiteral("Şirket 17 Ğüİ")));
        keepPng(pdf, QStringLiteral("grid"));
    }

    // Page header and footer fields from the report's data and texts, on every page, each
    // in its own weight; a bold column prints its cells bold.
    void pageFieldsOnEveryPage()
    {
        GridFixtureModel model(150, 2);
        model.setHeaderData(0, Qt::Horizontal, QStringLiteral("BEL_ID"), FieldRole::Name);
        model.setHeaderData(1, Qt::Horizontal, QStringLiteral("ACIKLAMA"), FieldRole::Name);
        model.setHeaderData(0, Qt::Horizontal, int(QMetaType::Int), FieldRole::FieldType);
        for (int r = 0; r < 150; ++r) {
            model.setData(model.index(r, 0), 42 + r);
            model.setData(model.index(r, 1), QStringLiteral("Satır %1").arg(r));
        }
        ReportLayout l;
        l.model = &model;
        l.grandTotal = false;
        l.fields = {{QStringLiteral("BEL_ID"), QStringLiteral("No"), 20},
                    {QStringLiteral("ACIKLAMA"), QStringLiteral("Açıklama"), 80}};
        l.fields[1].bold = true;
        // A field is a text, the name of a data field, an alignment and a bold flag. With an empty
        // name the text stands alone; with a name, as in the footer, the value is added after it.
        l.pageHeader = {{QStringLiteral("Hist.Ay:6"), {}, Qt::AlignLeft, false}};
        l.pageFooter = {{QStringLiteral("Form No: "), QStringLiteral("BEL_ID"), Qt::AlignLeft, true},
                        {QStringLiteral("Bayi: B01"), {}, Qt::AlignRight, false}};
        const PrintDocument d = BuildReport(l);
        // The value comes from the first row, 42 + 0, and is fixed when the document is built.
        // Later pages therefore repeat 42 although their own rows have higher numbers.
        QCOMPARE(d.footerFields.value(0).text, QStringLiteral("Form No: 42"));
        const QString pdf = m_dir.filePath(QStringLiteral("sayfa.pdf"));
        QCOMPARE(WritePdf(d, pdf), QString());
        const int pages = int(pdfText(pdf).count(u'\f'));
        QVERIFY2(pages >= 2, qPrintable(QString::number(pages)));
        for (int p = 1; p <= pages; ++p) {
            // Blank lines are dropped so that first() is the page header and not an empty line
            // above it.
            const QStringList lines = pdfText(pdf, p).split(u'\n', Qt::SkipEmptyParts);
            // The header line holds the text and the date; the footer line the form number,
            // the page number and the right-hand text, below every row.
            QVERIFY2(lines.first().contains(QStringLiteral("Hist.Ay:6")) && lines.first().contains(QStringLiteral("20")),
                     qPrintable(lines.first()));
            QString footer;
            // If no line has the page number, footer stays empty and the check below fails.
            for (const QString &line : lines)
                if (line.contains(QStringLiteral("Sayfa %1 / %2").arg(p).arg(pages))) footer = line;
            QVERIFY2(footer.contains(QStringLiteral("Form No: 42")) && footer.contains(QStringLiteral("Bayi: B01")),
                     qPrintable(footer));
            // indexOf with a regular expression matches whole strings, hence the ".*" on both
            // sides of the row text.
            QVERIFY(lines.indexOf(footer) > lines.indexOf(QRegularExpression(QStringLiteral(".*Satır \\d+.*"))));
        }
        // Weights read back from the file: the bold field and the bold column, the rest regular.
        const QString xml = ToolOutput(QStringLiteral("pdftohtml"),
                                {QStringLiteral("-xml"), QStringLiteral("-stdout"), QStringLiteral("-i"), QStringLiteral("-f"),
                                 QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), pdf});
        // pdftohtml marks bold text with <b>.
        auto isBold = [&](const QString &text) {
            if (xml.contains(QStringLiteral("<b>") + text)) return 1;
            // The -1 keeps missing text apart from regular text, so a comparison with 0 fails when
            // the text was not printed at all. The tag must stand right before the text: "<b>Form
            // No: 42" does not make "42" bold.
            return xml.contains(text) ? 0 : -1;
        };
        QCOMPARE(isBold(QStringLiteral("Form No: 42")), 1);
        QCOMPARE(isBold(QStringLiteral("Bayi: B01")), 0);
        QCOMPARE(isBold(QStringLiteral("Satır 0")), 1);
        QCOMPARE(isBold(QStringLiteral("42")), 0);
        keepPng(pdf, QStringLiteral("page_fields"));
    }

    void previewGoesThroughTheUiService()
    {
        std::unique_ptr<QStandardItemModel> m(makeGridFixture());
        GridView g;
        g.setModel(m.get());
        ScriptedUiScope s;
        int pages = 0;
        // The handler has to be in place before PreviewGrid opens the dialog. Its return value is
        // what PreviewGrid is expected to hand back, and pages stays 0, failing the last check, if
        // it is not called.
        s->onDialog(QStringLiteral("PrintPreview"), [&](QDialog *d) {
            auto *w = d->findChild<QPrintPreviewWidget *>();
            // Asks for the pages to be laid out and lets pending events run before they are
            // counted.
            w->updatePreview();
            QCoreApplication::processEvents();
            pages = w->pageCount();
            return int(QDialog::Accepted);
        });
        QCOMPARE(PreviewGrid(&g), int(QDialog::Accepted));
        QCOMPARE(pages, 1);
    }

    // A value is printed whole whatever face the machine prints in: a column narrower than its
    // values takes room from the others, and values wider than the page together wrap within
    // their columns, never ending in an ellipsis.
    void valuesNeverCut_data()
    {
        QTest::addColumn<bool>("widerFace");
        QTest::addColumn<int>("copies");   // how often the wide columns repeat across the page
        QTest::newRow("DejaVu Sans, room enough") << false << 1;
        QTest::newRow("a wider face, room enough") << true << 1;
        QTest::newRow("a wider face, wider than the page") << true << 3;
    }
    void valuesNeverCut()
    {
        QFETCH(bool, widerFace);
        QFETCH(int, copies);
        QFont wide(QStringLiteral("DejaVu Serif"));
        wide.setBold(true);
        wide.setStretch(QFont::Expanded);
        wide.setPointSizeF(8);
        QFont sans(QStringLiteral("DejaVu Sans"));
        sans.setPointSizeF(8);
        // The second face is really wider for these values.
        QVERIFY(QFontMetricsF(wide).horizontalAdvance(QStringLiteral("28.700 0532 111 22 33"))
                > 1.05 * QFontMetricsF(sans).horizontalAdvance(QStringLiteral("28.700 0532 111 22 33")));
        // A failed check leaves the function by return, so a destructor resets the face; otherwise
        // the tests after it would print in the wide one. Being declared after wide, it runs while
        // that font still exists.
        struct Restore { ~Restore() { SetPrintFont(nullptr); } } restore;
        SetPrintFont(widerFace ? &wide : nullptr);
        PrintDocument d;
        const QStringList values{QStringLiteral("28.700"), QStringLiteral("0532 111 22 33"), QStringLiteral("126,50"),
                                 QStringLiteral("BURSA ORHANGAZİ ŞUBESİ")};
        for (int k = 0; k < copies; ++k) {
            // Bayi takes 80 of the 98 width units in a copy, leaving 6, 8 and 4 for values that
            // need more, so room has to move between columns. Three copies make twelve columns.
            d.columns << PrintColumn{QStringLiteral("Km"), 6, Qt::AlignRight} << PrintColumn{QStringLiteral("Cep Tel"), 8}
                      << PrintColumn{QStringLiteral("W1"), 4, Qt::AlignRight} << PrintColumn{QStringLiteral("Bayi"), 80};
        }
        d.bands << PrintBand{PrintBand::ColumnHeader};
        for (int r = 0; r < 3; ++r) {
            PrintBand b{PrintBand::Detail};
            for (int k = 0; k < copies; ++k) b.cells << values;
            d.bands << b;
        }
        // The total is a given text, not a sum of the rows (3 x 126,50 would be 379,50). It is
        // longer than the details above it, so the W1 column must also be wide enough for its
        // summary cell.
        PrintBand total{PrintBand::Summary, 0, QStringLiteral("Toplam")};
        for (int k = 0; k < copies; ++k) total.cells << QString() << QString() << QStringLiteral("1.126,50") << QString();
        d.bands << total;
        const QString pdf = m_dir.filePath(QStringLiteral("whole_%1_%2.pdf").arg(int(widerFace)).arg(copies));
        QCOMPARE(WritePdf(d, pdf), QString());
        const QString text = pdfText(pdf);
        keepPng(pdf, QStringLiteral("whole_%1_%2").arg(int(widerFace)).arg(copies));
        QVERIFY2(!text.contains(u'…'), qPrintable(text));
        // Whole values on one line where there is room; every word whole where there is not.
        for (const QString &v : values + QStringList{QStringLiteral("1.126,50")}) {
            // With one copy "0532 111 22 33" must be found unbroken; with three it may wrap at its
            // spaces, so "0532", "111", "22" and "33" are looked for separately.
            if (copies == 1) QVERIFY2(text.contains(v), qPrintable(v + QStringLiteral(" in\n") + text));
            else
                for (const QString &w : v.split(u' ')) QVERIFY2(text.contains(w), qPrintable(w + QStringLiteral(" in\n") + text));
        }
    }

    void pdfToUnwritablePlaceFails()
    {
        std::unique_ptr<QStandardItemModel> m(makeGridFixture());
        // Linux lets no one create files in /proc, not even root, so the write fails whatever
        // account runs the tests.
        QVERIFY(!WritePdf(BuildReport(sampleLayout(m.get())), QStringLiteral("/proc/hgrid.pdf")).isEmpty());
        QVERIFY(!QFile::exists(QStringLiteral("/proc/hgrid.pdf")));
    }
};

VELMORA_TEST_MAIN(TstPrint)
#include "tst_print.moc"
