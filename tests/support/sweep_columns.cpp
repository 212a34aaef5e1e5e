/*
 * Searches a form's grids and printouts for text a user should not meet: field names heading
 * columns, lines cut with an ellipsis, criteria without values. The grid check compares captions
 * on screen, then exports each grid and reads the workbook back through a Python process kept
 * running between calls. The print check presses print-like buttons while the scripted UI's dialog
 * fallback is replaced by one that paints previews into a PDF and extracts its text. Findings go
 * into the caller's report and counts into one shared tally. Preview text is collected only while
 * a ScriptedUi is the installed service.
 */
#include "tests/support/sweep_columns.h"

#include "core/export/grid_export.h"
#include "core/grid/grid_view.h"
#include "tests/support/form_sweep.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/tool_output.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QMenu>
#include <QPushButton>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace SweepColumns {

namespace {

// A name as a statement gives it: upper-case letters, digits and underscores.
bool looksLikeFieldName(const QString &s)
{
    // Needs at least two characters, the first a letter: KDV and TEL1 match, while K, Tel1 and a
    // caption with a space do not.
    static const QRegularExpression name(u"^[A-Z][A-Z0-9_]+$"_s);
    return name.match(s).hasMatch();
}

// Columns the sweep still finds headed by their field's name, "form/grid.FIELD", each named
// alone: their lists give them no caption yet. A column mended goes off the list.
const QHash<QString, QString> &shownUnderTheirName()
{
    // One text shared by all entries; checkGrids looks only at the keys, so the value is there for
    // the reader.
    static const QString kNoCaptionYet = u"the list gives this column no caption yet"_s;
    static const QHash<QString, QString> h{
        {u"FormAracSakla/gridASatis.BRUTTUT"_s, kNoCaptionYet},
        {u"FormAracSakla/gridASatis.CARIKOD"_s, kNoCaptionYet},
        {u"FormAracSakla/gridASatis.FATARIH"_s, kNoCaptionYet},
        {u"FormAracSakla/gridASatis.FATIRSNO"_s, kNoCaptionYet},
        {u"FormAracSakla/gridASatis.IRS_NO"_s, kNoCaptionYet},
        {u"FormAracSakla/gridASatis.KDVTUT"_s, kNoCaptionYet},
        {u"FormAracSakla/gridASatis.MODEL_KOD"_s, kNoCaptionYet},
        {u"FormAracSakla/gridASatis.MODEL_YIL"_s, kNoCaptionYet},
        {u"FormAracSakla/gridASatis.MOTOR_NO"_s, kNoCaptionYet},
        {u"FormAracSakla/gridASatis.NETTUT"_s, kNoCaptionYet},
        {u"FormAracSakla/gridASatis.OTPA"_s, kNoCaptionYet},
        {u"FormAracSakla/gridASatis.RENKKOD"_s, kNoCaptionYet},
        {u"FormAracSakla/gridASatis.SASE_NO"_s, kNoCaptionYet},
        {u"FormAracSakla/gridASatis.SATIS_NO"_s, kNoCaptionYet},
        {u"FormAracSakla/gridASatis.SER_ADI"_s, kNoCaptionYet},
        {u"FormAracSakla/gridASatis.SIP_NO"_s, kNoCaptionYet},
        {u"FormAracSakla/gridBSatis.AL_FAT_NO"_s, kNoCaptionYet},
        {u"FormAracSakla/gridBSatis.BBS"_s, kNoCaptionYet},
        {u"FormAracSakla/gridBSatis.BRUTTUT"_s, kNoCaptionYet},
        {u"FormAracSakla/gridBSatis.CARIKOD"_s, kNoCaptionYet},
        {u"FormAracSakla/gridBSatis.FATARIH"_s, kNoCaptionYet},
        {u"FormAracSakla/gridBSatis.FATIRSNO"_s, kNoCaptionYet},
        {u"FormAracSakla/gridBSatis.FIRMA_ADI"_s, kNoCaptionYet},
        {u"FormAracSakla/gridBSatis.IRS_NO"_s, kNoCaptionYet},
        {u"FormAracSakla/gridBSatis.KDVTUT"_s, kNoCaptionYet},
        {u"FormAracSakla/gridBSatis.MODEL_KOD"_s, kNoCaptionYet},
        {u"FormAracSakla/gridBSatis.MOTOR_NO"_s, kNoCaptionYet},
        {u"FormAracSakla/gridBSatis.NETTUT"_s, kNoCaptionYet},
        {u"FormAracSakla/gridBSatis.OTPA"_s, kNoCaptionYet},
        {u"FormAracSakla/gridBSatis.PLAKA_NO"_s, kNoCaptionYet},
        {u"FormAracSakla/gridBSatis.SASE_NO"_s, kNoCaptionYet},
        {u"FormAracSakla/gridBSatis.SATIS_NO"_s, kNoCaptionYet},
        {u"FormAracSakla/gridBSatis.SER_ADI"_s, kNoCaptionYet},
        {u"FormAracSakla/gridBSatis.SIP_NO"_s, kNoCaptionYet},
        {u"FormAracSakla/gridBSatis.TESLIM_TRH"_s, kNoCaptionYet},
        {u"FormBankoPrim/cxGrid1DBTableView1.KDV"_s, kNoCaptionYet},
        {u"FormBayiAracSatFatLis/cxGrid0DBTableView1.EK10"_s, kNoCaptionYet},
        {u"FormBayiAracSatFatLis/cxGrid0DBTableView1.EK2"_s, kNoCaptionYet},
        {u"FormBayiAracSatFatLis/cxGrid0DBTableView1.EMAIL"_s, kNoCaptionYet},
        {u"FormBayiAracSatFatLis/cxGrid0DBTableView1.ILI"_s, kNoCaptionYet},
        {u"FormBayiAracSatFatLis/cxGrid0DBTableView1.OTV"_s, kNoCaptionYet},
        {u"FormBayiAracSatFatLis/cxGrid0DBTableView1.PK"_s, kNoCaptionYet},
        {u"FormBayiAracSatFatLis/cxGrid0DBTableView1.SEMT"_s, kNoCaptionYet},
        {u"FormBayiAracSatFatLis/cxGrid0DBTableView1.TEL1"_s, kNoCaptionYet},
        {u"FormBayiAracSatFatLis/cxGrid0DBTableView1.TEL2"_s, kNoCaptionYet},
        {u"FormBayiAracSatFatLis/cxGrid0DBTableView1.TEL3"_s, kNoCaptionYet},
        {u"FormBayiAracSatFatLis/cxGrid0DBTableView1.TEL4"_s, kNoCaptionYet},
        {u"FormBayiAracSatFatLis/cxGrid0DBTableView1.URL"_s, kNoCaptionYet},
        {u"FormBayiMsgList/cxGrid1.MSG_BAYI"_s, kNoCaptionYet},
        {u"FormBayiMsgList/cxGrid1.MSG_BDATE"_s, kNoCaptionYet},
        {u"FormBayiMsgList/cxGrid1.MSG_CINS"_s, kNoCaptionYet},
        {u"FormBayiMsgList/cxGrid1.MSG_EDATE"_s, kNoCaptionYet},
        {u"FormBayiMsgList/cxGrid1.MSG_ID"_s, kNoCaptionYet},
        {u"FormBayiMsgList/cxGrid1.MSG_KONU"_s, kNoCaptionYet},
        {u"FormBayiMsgList/cxGrid1.MSG_LOGDATE"_s, kNoCaptionYet},
        {u"FormBayiMsgList/cxGrid1.MSG_TEXT"_s, kNoCaptionYet},
        {u"FormBayiMsgList/cxGrid1.MSG_TIP"_s, kNoCaptionYet},
        {u"FormBayiMsgList/cxGrid1.MSG_USR"_s, kNoCaptionYet},
        {u"FormBayiMsgList/cxGrid1.PERS_NAME"_s, kNoCaptionYet},
        {u"FormBayiMsgList/cxGrid1.SER_ADI2"_s, kNoCaptionYet},
        {u"FormBayiSatisLis/cxGrid1DBTableView1.KDV"_s, kNoCaptionYet},
        {u"FormClaimDetayList/cxGrid1DBTableView1.FOB"_s, kNoCaptionYet},
        {u"FormClaimSablonBr/dbgridbr.INS_DATE"_s, kNoCaptionYet},
        {u"FormClaimSablonBr/dbgridbr.INS_USER"_s, kNoCaptionYet},
        {u"FormClaimSablonBr/dbgridbr.UPD_DATE"_s, kNoCaptionYet},
        {u"FormClaimSablonBr/dbgridbr.UPD_USER"_s, kNoCaptionYet},
        {u"FormDocBr/cxGridDoc.BAYI_KOD"_s, kNoCaptionYet},
        {u"FormDocBr/cxGridDoc.IE_NO"_s, kNoCaptionYet},
        {u"FormFRTBr/dbgridbr.KDV"_s, kNoCaptionYet},
        {u"FormIPaketBak/gridPaket.KM"_s, kNoCaptionYet},
        {u"FormIsEmirList/cxGrid1DBTableView1.GSM"_s, kNoCaptionYet},
        {u"FormMKampExtreCreate/gridBanko.KDV"_s, kNoCaptionYet},
        {u"FormMKampExtreCreate/gridBanko.YP"_s, kNoCaptionYet},
        {u"FormMKampExtreCreate/gridIsEmri.KDV"_s, kNoCaptionYet},
        {u"FormMKampExtreCreate/gridIsEmri.KM"_s, kNoCaptionYet},
        {u"FormMKampExtreCreate/gridIsEmri.YP"_s, kNoCaptionYet},
        {u"FormMesaj/cxGridRehber.TEL1"_s, kNoCaptionYet},
        {u"FormMesaj/cxGridRehber.TEL2"_s, kNoCaptionYet},
        {u"FormMesaj/cxGridRehber.TEL3"_s, kNoCaptionYet},
        {u"FormMesaj/cxGridRehber.TEL4"_s, kNoCaptionYet},
        {u"FormMesaj/cxGridRehber.TEL5"_s, kNoCaptionYet},
        {u"FormSerHrGelmeyen/cxGrid1DBTableView1.GSM"_s, kNoCaptionYet},
        {u"FormSerHrGelmeyen/cxGrid1DBTableView1.OTPA"_s, kNoCaptionYet},
        {u"FormSerStokListe/cxGrid1DBTableView1.KDV"_s, kNoCaptionYet},
        {u"FormServisMusSay/cxGrid1DBTableView1.PDI"_s, kNoCaptionYet},
        {u"FormStokBr/dbgStok.KDV"_s, kNoCaptionYet},
        {u"FormStokBr/dbgStok.PAY"_s, kNoCaptionYet},
        {u"FormUrtClaimDetayList/cxGrid1DBTableView1.FOB"_s, kNoCaptionYet},
    };
    return h;
}

// One openpyxl process for the whole program: a file name a line in, its rows a line out.
class XlsxReader {
public:
    // Returns up to the first `n` rows of the workbook's active sheet, or an empty list when
    // Python does not start or reports an error. The call blocks until the answer line is complete
    // or a wait runs out.
    QList<QStringList> rows(const QString &file, int n)
    {
        if (!start()) return {};
        // A request is the row count, a tab and the path, as in "2", tab, "/tmp/a.xlsx". Python
        // splits at the first tab only, so the path may hold tabs but no line break.
        m_p.write((QString::number(n) + u'\t' + file + u'\n').toUtf8());
        m_p.waitForBytesWritten(10000);
        QByteArray line;
        // A long answer can arrive in pieces, and readLine then returns a part without its
        // newline; the loop joins the parts until the newline comes or 60 seconds pass without
        // data.
        while (!line.endsWith('\n')) {
            if (!m_p.canReadLine() && !m_p.waitForReadyRead(60000)) break;
            line += m_p.readLine();
        }
        QList<QStringList> out;
        // An empty line does not give an empty list: splitting it yields one row with one empty
        // cell, which is also what a sheet without rows produces.
        const QString text = QString::fromUtf8(line).chopped(line.endsWith('\n') ? 1 : 0);
        // The script puts "!" before an exception's text, so a workbook that cannot be opened ends
        // here with no rows.
        if (text.startsWith(u'!')) return out;
        // Rows are separated by the character 0x1e and cells by tabs. "KOD", tab, "ADI", 0x1e,
        // "1", tab, "X" becomes two rows of two cells. The script turns tabs and line breaks
        // inside a cell into spaces, so they cannot shift the columns.
        for (const QString &r : text.split(QChar(0x1e)))
            out << r.split(u'\t');
        return out;
    }

private:
    bool start()
    {
        // Later calls reuse the running process and save the cost of importing openpyxl again; if
        // it has ended, a new one is started.
        if (m_p.state() == QProcess::Running) return true;
        // The script answers every request with exactly one line, errors included, so requests and
        // answers stay paired and one bad file does not end the process. The flush is needed
        // because Python buffers output to a pipe, and the reader would otherwise wait for a line
        // still held back.
        m_p.start(u"/usr/bin/python3"_s,
                  {u"-c"_s, u"import sys, openpyxl\n"
                            "for line in sys.stdin:\n"
                            "    n, path = line.rstrip('\\n').split('\\t', 1)\n"
                            "    try:\n"
                            "        ws = openpyxl.load_workbook(path, read_only=True).active\n"
                            "        rows = []\n"
                            "        for i, r in enumerate(ws.iter_rows(values_only=True)):\n"
                            "            if i >= int(n): break\n"
                            "            rows.append('\\t'.join('' if v is None else str(v).replace('\\t', ' ').replace('\\n', ' ') for v in r))\n"
                            "        print('\\x1e'.join(rows))\n"
                            "    except Exception as e:\n"
                            "        print('!' + str(e).replace('\\n', ' '))\n"
                            "    sys.stdout.flush()\n"_s});
        return m_p.waitForStarted(10000);
    }
    QProcess m_p;
};

XlsxReader &reader()
{
    // Being static, the reader and its process are made at the first workbook read and shared by
    // all forms after it.
    static XlsxReader r;
    return r;
}

// The folder for exports and PDFs, created on first use and removed with its contents when the
// program ends. Creation can fail, so checkGrids and previewTexts test isValid() before using it.
QTemporaryDir &workDir()
{
    static QTemporaryDir d;
    return d;
}

// The table line of the program, written as it ends.
struct TallyLine {
    Tally t;
    // Runs at program exit, since tally() keeps the object in a static. A program that counted no
    // grid and no print stays silent.
    ~TallyLine()
    {
        if (t.grids || t.prints)
            std::fprintf(stderr, "sweep columns: %d grids (headers), %d exports, %d prints read, %d faults\n", t.grids, t.exports,
                         t.prints, t.faults);
    }
};

}   // namespace

// Hands out the counters by reference; the checks increase them in place, so the totals span all
// forms swept in one run.
Tally &tally()
{
    static TallyLine l;
    return l.t;
}

// Lists visible columns whose caption equals the field name and has the form of one. A field KDV
// captioned "KDV" is listed; captioned "KDV Tutarı" it is not. A field without a column object is
// skipped.
QStringList rawHeaders(GridView *g)
{
    QStringList out;
    for (const QString &field : g->visibleFields()) {
        const GridColumn *c = g->column(field);
        if (c && c->caption == field && looksLikeFieldName(field)) out << field;
    }
    return out;
}

QList<QStringList> xlsxRows(const QString &file, int rows) { return reader().rows(file, rows); }

// Exports the grid, then returns the cells of the first two rows as one flat list, so a caller
// cannot tell which row a cell came from. `error` is also written on success, as an empty string;
// an empty result without an error means the workbook could not be read. The file stays on disk
// for the caller to remove.
QStringList exportedHeaders(GridView *g, const QString &file, QString *error)
{
    const QString err = WriteGridExport(g, exportKindOf(u"E"_s), file, true);
    if (error) *error = err;
    if (!err.isEmpty()) return {};
    QStringList cells;
    for (const QStringList &r : xlsxRows(file, 2)) cells << r;
    return cells;
}

// Compares cells with all of the grid's fields, not only the visible ones, and names each field
// once even if both rows hold it. An export that fails gives an empty list, the same as one with
// proper headings.
QStringList rawExportHeaders(GridView *g, const QString &file)
{
    QSet<QString> fields;
    for (const QString &f : g->fieldNames()) fields.insert(f);
    QStringList out;
    for (const QString &cell : exportedHeaders(g, file))
        if (fields.contains(cell) && looksLikeFieldName(cell) && !out.contains(cell)) out << cell;
    return out;
}

QStringList printFaults(const QString &pdfText)
{
    QStringList out;
    const QStringList lines = pdfText.split(u'\n');
    for (const QString &line : lines) {
        const QString l = line.trimmed();
        // One line can give several faults: the ellipsis test does not end the search for bare
        // criteria.
        if (l.contains(u'…')) out << u"cut with an ellipsis: "_s + l;
        // A bound's label (">=", "<=") followed by nothing, or at once by another label.
        static const QRegularExpression bare(u"([^\\s=<>]+(?: [^\\s=<>]+)?)(>=|<=)(?=\\s*$|\\s+[^\\s=<>]+(?: [^\\s=<>]+)?(>=|<=))"_s);
        // The label, of one or two words, must touch its sign. In "Tarih>= Kod<=5" the first bound
        // is reported because another label follows, while "Kod<=" has its 5. The lookahead does
        // not consume the next label, so "Tarih>= Kod<=" reports both.
        auto it = bare.globalMatch(l);
        while (it.hasNext()) out << u"criteria without a value: "_s + it.next().captured(0) + u" in \""_s + l + u'"';
    }
    return out;
}

// Adds to the report the columns headed by a field name, on screen or in the export. It may be
// called again with the same report, for example after another tab is opened: faults already held
// are neither added nor counted twice.
void checkGrids(QWidget *form, const QString &formName, SweepFormReport &rep)
{
    if (!form) return;
    if (!workDir().isValid()) return;
    const auto known = [&](const QString &key) {
        for (const SweepFault &f : rep.faults)
            if (f.key() == key) return true;
        return false;
    };
    int n = 0;
    for (GridView *g : form->findChildren<GridView *>()) {
        // Visibility is judged relative to the form, so a form not shown itself still has its
        // grids checked, while those on a hidden page are passed over.
        if (!g->isVisibleTo(form) || g->visibleFields().isEmpty()) continue;
        const QString grid = g->objectName().isEmpty() ? u"grid"_s : g->objectName();
        ++tally().grids;
        QStringList faults;
        for (const QString &f : rawHeaders(g)) faults << f + u"|the column is headed by its field name"_s;
        // The number keeps files apart when two grids share an object name or have none:
        // FormStokBr and dbgStok give "FormStokBr_dbgStok_0.xlsx" for the first grid.
        const QString file = workDir().filePath(u"%1_%2_%3.xlsx"_s.arg(formName, grid).arg(n++));
        QString err;
        QSet<QString> fields;
        for (const QString &f : g->fieldNames()) fields.insert(f);
        const QStringList cells = exportedHeaders(g, file, &err);
        // A failed export is neither counted nor reported; the caption faults gathered above still
        // go through.
        if (err.isEmpty()) {
            ++tally().exports;
            QStringList seen;
            for (const QString &cell : cells)
                if (fields.contains(cell) && looksLikeFieldName(cell) && !seen.contains(cell)) {
                    seen << cell;
                    faults << cell + u"|the export heads a column by its field name"_s;
                }
        }
        QFile::remove(file);
        // Each entry is the field, a bar and the description. "KDV|the column is..." on grid
        // dbgStok becomes field "dbgStok.KDV" with the rest as its text.
        for (const QString &f : faults) {
            const QString field = f.section(u'|', 0, 0), what = f.section(u'|', 1);
            const SweepFault fault{formName, grid + u'.' + field, what};
            // The list is searched for "FormStokBr/dbgStok.KDV", without the kind of fault, so one
            // entry excuses both the caption on screen and the heading in the export.
            if (shownUnderTheirName().contains(formName + u'/' + fault.field) || known(fault.key())) continue;
            rep.faults << fault;
            ++tally().faults;
        }
    }
}

// Runs `press` and returns the text of each print preview it opened, in order. When the installed
// service is not a ScriptedUi, or there is no work folder, `press` still runs but the list comes
// back empty.
QStringList previewTexts(const std::function<void()> &press)
{
    QStringList texts;
    auto *ui = dynamic_cast<ScriptedUi *>(&Ui());
    if (!ui || !workDir().isValid()) {
        press();
        return texts;
    }
    // A copy of the current fallback, needed both to pass other dialogs on and to put it back
    // afterwards. A queued onDialog step that names the preview still goes first, and its text is
    // then not collected.
    const std::function<int(QDialog *)> before = ui->dialogFallback();
    static int n = 0;
    ui->setDialogFallback([&](QDialog *d) {
        auto *preview = qobject_cast<QPrintPreviewDialog *>(d);
        // Dialogs other than previews go to the earlier fallback; without one they are rejected
        // quietly instead of failing the test.
        if (!preview) return before ? before(d) : int(QDialog::Rejected);
        // What the preview would show, painted into a PDF of the same page layout.
        const QString file = workDir().filePath(u"print_%1.pdf"_s.arg(++n));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        // Paper size, orientation and margins come from the preview's printer, so text is cut or
        // wrapped as it would be there.
        printer.setPageLayout(preview->printer()->pageLayout());
        // Emitting the signal by hand makes the form's own drawing code paint into this printer.
        // With a direct connection it has finished when emit returns, so the file can be read
        // next.
        emit preview->paintRequested(&printer);
        texts << PdfText(file);
        QFile::remove(file);
        return int(QDialog::Rejected);
    });
    // Restores the fallback even if `press` throws. The temporary one refers to local variables of
    // this function and must not outlive the call.
    struct Restore {
        ScriptedUi *ui;
        std::function<int(QDialog *)> f;
        ~Restore() { ui->setDialogFallback(f); }
    } restore{ui, before};
    press();
    return texts;
}

// Presses each print-like button once and examines what its previews would show. `form` must not
// be null, but it may be deleted by a press; the faults found until then stay in the report.
void checkPrints(QWidget *form, const QString &formName, SweepFormReport &rep)
{
    // Tried on both the caption and the object name, anywhere in the text and in either case:
    // "Yazdır", "btnYazdir" and "PrintPreview" all match.
    static const QRegularExpression printing(u"yazd[ıi]r|önizle|onizle|döküm|dokum|bask[ıi]|print|preview"_s,
                                             QRegularExpression::CaseInsensitiveOption);
    QPointer<QWidget> f = form;
    QStringList pressed;
    // A press may rebuild the form's buttons: each is held by a guarded pointer.
    QList<QPointer<QAbstractButton>> buttons;
    for (QAbstractButton *b : form->findChildren<QAbstractButton *>()) buttons << b;
    for (const QPointer<QAbstractButton> &guarded : buttons) {
        // A press can close and free the form, and the visibility test below needs it alive.
        if (!f) return;
        QAbstractButton *b = guarded.data();
        if (!b) continue;
        // A push button with a menu is left out because clicking it would open the menu and wait
        // for a choice.
        if (!b->isVisibleTo(form) || !b->isEnabled() || (qobject_cast<QPushButton *>(b) && static_cast<QPushButton *>(b)->menu())) continue;
        // The mnemonic mark goes first, since "Ya&zdır" would not match the pattern.
        const QString text = QString(b->text()).remove(u'&');
        if (!printing.match(text).hasMatch() && !printing.match(b->objectName()).hasMatch()) continue;
        const QString name = b->objectName().isEmpty() ? text : b->objectName();
        // Buttons are told apart by name, so of two with the same name only the first is pressed;
        // the name also identifies the button in the report.
        if (pressed.contains(name)) continue;
        pressed << name;
        // Remembers the windows open before the press, so that only new ones are closed
        // afterwards.
        QList<QPointer<QWidget>> shownBefore;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible()) shownBefore << w;
        QPointer<QAbstractButton> button = b;
        // Events are processed inside the callback, while the preview fallback is still in place,
        // so a preview opened through a queued call is caught too.
        const QStringList texts = previewTexts([&] {
            if (button) button->click();
            QCoreApplication::processEvents();
        });
        // A window the press opened of its own (not a preview) is closed again.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && w != f && !shownBefore.contains(w) && !qobject_cast<QMenu *>(w)) w->close();
        // Every preview leaves a "read back" note, even without a fault, which shows that its text
        // was examined. A button that opened no preview leaves nothing.
        for (const QString &t : texts) {
            ++tally().prints;
            rep.editors << u"print "_s + name + u": read back"_s;
            for (const QString &fault : printFaults(t)) {
                rep.faults << SweepFault{formName, u"print."_s + name, fault};
                ++tally().faults;
            }
        }
    }
}

}   // namespace SweepColumns
