/*
 * Lets an administrator write, store and lay out SQL reports, and lets other users pick a granted
 * report, fill in its parameters and see the result as a grid or pivot or export it. A load puts
 * the stored statement in the editor and keeps the grid and pivot layouts as INI text; the grid
 * layout waits for the first finished run, because it needs the result's fields. The run turns the
 * parameter table into typed values, opens a read-only connection and fills one dataset that the
 * grid, pivot and exports share. Saving goes the other way: the current columns and pivot areas
 * become INI text first, then everything is written in one transaction. The column editor at the
 * end changes a grid view in place and shares the map of editor kinds with the report window.
 */
#include "reports/sql_reports.h"

#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/db/report_connection.h"
#include "core/db/sql_search.h"
#include "core/export/export_table.h"
#include "core/export/grid_export.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_view.h"
#include "core/pivot/pivot_view.h"
#include "core/runtime/runtime_state.h"
#include "core/text/cp1254.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"

#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QShortcut>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// --- parameters ------------------------------------------------------------------------------

QVector<SqlReportParam> ParseSqlReportParams(const QString &statement)
{
    // The parameter name carries its own type: the part before the first underscore is the type,
    // the rest is the caption. DT_Ilk_Tarih gives type DT and caption "Ilk Tarih"; a name without
    // an underscore, such as Sehir, becomes STR with the whole name as caption.
    QVector<SqlReportParam> out;
    for (const QString &name : parseStatement(statement).names) {
        SqlReportParam p;
        // The full name, prefix included, is kept beside the caption, because runReport binds the
        // value under this name.
        p.name = name.left(50);
        const int u = name.indexOf(u'_');
        if (u >= 0) {
            p.type = name.left(u).toUpper();
            p.caption = name.mid(u + 1).left(50);
        } else {
            p.type = u"STR"_s;
            p.caption = name;
        }
        p.caption.replace(u'_', u' ');
        out << p;
    }
    return out;
}

// A prefix outside these four is shown as text, which matches SqlReportParamValue, where an
// unknown type falls through to the plain string.
QString SqlReportTypeCaption(const QString &type)
{
    if (type == u"DT"_s) return u"Tarih"_s;
    if (type == u"FL"_s) return u"Rakam"_s;
    if (type == u"INT"_s) return u"Tamsayı"_s;
    if (type == u"CHK"_s) return u"Evet/Hayır"_s;
    return u"Metin"_s;
}

// Turns the typed text into a value of the parameter's type, or throws a DbError that names the
// parameter. An empty field becomes a NULL of the right type, except for a check box, which
// becomes 0.
QVariant SqlReportParamValue(const SqlReportParam &p)
{
    const QString v = p.value.trimmed();
    const QLocale locale;
    // Always throws, so the code after a call to it is not reached; that is why the date branch
    // can end without a return. 22007 is the SQLSTATE for an invalid date or time format, used
    // here for numbers too.
    auto refuse = [&](const QString &what) {
        throw DbError(u"\""_s + p.value + u"\" geçerli bir "_s + what + u" değil (parametre "_s + p.caption + u")."_s,
                      u"22007"_s);
    };
    if (p.type == u"DT"_s) {
        if (v.isEmpty()) return QVariant(QMetaType(QMetaType::QDateTime));
        // The formats are tried in order and must match the whole text. 5.3.2024 fails the first,
        // which wants two digits for day and month, and passes the second. A format without a time
        // gives midnight, so an upper limit entered as a date alone means the start of that day.
        for (const QString &f : {u"dd.MM.yyyy"_s, u"d.M.yyyy"_s, u"dd.MM.yyyy HH:mm"_s, u"yyyy-MM-dd"_s}) {
            const QDateTime dt = QDateTime::fromString(v, f);
            if (dt.isValid()) return dt;
        }
        refuse(u"tarih"_s);
    }
    if (p.type == u"INT"_s || p.type == u"CHK"_s) {
        if (v.isEmpty()) return p.type == u"CHK"_s ? QVariant(0) : QVariant(QMetaType(QMetaType::Int));
        bool ok = false;
        // The user's locale is tried first and the plain C form second. With a locale that groups
        // by dots, 1.234 is therefore read as 1234 and not refused.
        const int n = locale.toInt(v, &ok);
        if (!ok) {
            const int m = v.toInt(&ok);
            if (ok) return m;
            refuse(u"tam sayı"_s);
        }
        return n;
    }
    if (p.type == u"FL"_s) {
        if (v.isEmpty()) return QVariant(QMetaType(QMetaType::Double));
        bool ok = false;
        // Unlike whole numbers, decimals have no second attempt in the C form: text the locale
        // does not accept is refused.
        const double d = locale.toDouble(v, &ok);
        if (!ok) refuse(u"sayı"_s);
        return d;
    }
    // Only a truly empty text becomes NULL. A text of blanks is passed on as typed, and spaces
    // around other text are kept as well, since the trimmed copy serves just for this test.
    if (v.isEmpty() && p.value.isEmpty()) return QVariant(QMetaType(QMetaType::QString));
    return p.value;
}

// --- INI text --------------------------------------------------------------------------------

IniText::IniText(const QString &text)
{
    // Lines that come before any section header are filed under an empty section name.
    QString section;
    for (const QString &raw : text.split(u'\n')) {
        // Trimming also removes the carriage return left by splitting CRLF text at the line feed.
        // It takes blanks off the end of a value too, while blanks right after the equals sign
        // survive.
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u';')) continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            section = line.mid(1, line.size() - 2);
            continue;
        }
        const int eq = line.indexOf(u'=');
        // The first equals sign separates key and value, so a value may contain more of them:
        // Layout=a=b gives key Layout and value a=b. Lines with no equals sign or no key are
        // dropped.
        if (eq <= 0) continue;
        setValue(section, line.left(eq).trimmed(), line.mid(eq + 1));
    }
}

// Section and key are compared without regard to case. The caller gets the default both for a
// missing section and for a missing key, so it can't tell the two apart.
QString IniText::value(const QString &section, const QString &key, const QString &def) const
{
    for (const auto &s : m_sections)
        if (s.first.compare(section, Qt::CaseInsensitive) == 0)
            for (const auto &kv : s.second)
                if (kv.first.compare(key, Qt::CaseInsensitive) == 0) return kv.second;
    return def;
}

// Replaces the value in place when the key exists, otherwise appends it, creating the section if
// needed. Order of first appearance is kept, and a key repeated in the parsed text ends up with
// its last value.
void IniText::setValue(const QString &section, const QString &key, const QString &value)
{
    // An entry must stay on one line, or the parser would read the remainder as another entry or
    // drop it; line breaks inside a value therefore become blanks.
    QString clean = value;
    clean.replace(u'\n', u' ').replace(u'\r', u' ');
    for (auto &s : m_sections)
        if (s.first.compare(section, Qt::CaseInsensitive) == 0) {
            for (auto &kv : s.second)
                if (kv.first.compare(key, Qt::CaseInsensitive) == 0) {
                    kv.second = clean;
                    return;
                }
            s.second.append({key, clean});
            return;
        }
    m_sections.append({section, {{key, clean}}});
}

QStringList IniText::keys(const QString &section) const
{
    QStringList out;
    for (const auto &s : m_sections)
        if (s.first.compare(section, Qt::CaseInsensitive) == 0)
            for (const auto &kv : s.second) out << kv.first;
    return out;
}

// Writes the form the constructor reads: the blank line after each section is for the eye and is
// skipped on parsing.
QString IniText::text() const
{
    QString out;
    for (const auto &s : m_sections) {
        out += u'[' + s.first + u"]\r\n"_s;
        for (const auto &kv : s.second) out += kv.first + u'=' + kv.second + u"\r\n"_s;
        out += u"\r\n"_s;
    }
    return out;
}

// --- the read-only connection -----------------------------------------------------------------

DbError UserReportError(const DbError &e)
{
    // The core names the usual refusals in Turkish; any other server error keeps its text for
    // the statement dump and reaches the user by its code.
    if (e.sqlState().isEmpty() || e.message() != e.serverText()) return e;
    DbError out(u"SQL cümlesi çalıştırılamadı (hata kodu %1)."_s.arg(e.sqlState()), e.sqlState(), e.detail());
    out.setServerDiagnostics(e.serverText(), e.table(), e.column(), e.constraint());
    return out;
}

void OpenUserReportConnection(PgConnection &c, const ConnectionSettings &base, QString *note)
{
    OpenReportConnection(c, base, note);
    // The transaction has to be open before the next two statements, because both settings last
    // only until it ends. It is left open here on purpose for the caller's query; runReport rolls
    // it back in its after step.
    c.begin();
    c.execScript(u"SET TRANSACTION READ ONLY"_s);
    // The third argument makes the setting local to the transaction. The server takes a bare
    // number as milliseconds, hence the factor: a limit of 60 seconds is sent as 60000.
    c.exec(u"SELECT set_config('statement_timeout', :T, true)"_s,
           {{u"T"_s, QString::number(UserReportTimeoutSeconds() * 1000)}});
}

// --- the window ------------------------------------------------------------------------------

namespace {

// The index is the editor kind used in editorKinds, and the name is what the layout text stores.
// Inserting or reordering entries would change the meaning of kinds held elsewhere, such as 2 for
// currency and 3 for date.
const char *const kEditorClasses[] = {"", "TcxTextEditProperties", "TcxCurrencyEditProperties", "TcxDateEditProperties",
                                      "TcxMemoProperties", "TcxImageProperties"};

// The search starts at 1 because 0 is the answer for "no known class". The comparison is exact,
// including case, and the upper limit must follow the length of the table.
int editorKindOfClass(const QString &cls)
{
    for (int i = 1; i < 6; ++i)
        if (cls == QLatin1String(kEditorClasses[i])) return i;
    return 0;
}

// The pivot's summary codes in the layout file: 0 count, 1 sum, 2 minimum, 3 maximum, 4 average.
int summaryCode(SummaryKind k)
{
    switch (k) {
    case SummaryKind::Count: return 0;
    case SummaryKind::Min: return 2;
    case SummaryKind::Max: return 3;
    case SummaryKind::Average: return 4;
    default: return 1;
    }
}
// Indexes the table without a check; the caller must have limited the code to 0 to 4, as
// restorePivotLayout does.
SummaryKind summaryOfCode(int c)
{
    static const SummaryKind kinds[] = {SummaryKind::Count, SummaryKind::Sum, SummaryKind::Min, SummaryKind::Max,
                                        SummaryKind::Average};
    return kinds[c];
}
// Areas: 0 column, 1 row, 2 filter, 3 data; a hidden field is written as filter.
int areaCode(PivotArea a)
{
    switch (a) {
    case PivotArea::Column: return 0;
    case PivotArea::Row: return 1;
    case PivotArea::Data: return 3;
    default: return 2;
    }
}
// The code must be 0 to 3. Because hidden fields are written as 2, they come back as filter fields
// and not as hidden ones.
PivotArea areaOfCode(int c)
{
    static const PivotArea areas[] = {PivotArea::Column, PivotArea::Row, PivotArea::Filter, PivotArea::Data};
    return areas[c];
}
// Builds the section name for one field, so MARKA gives "Pivot/cxPivotFieldMARKA:
// TcxDBPivotGridField". Storing and restoring both go through here; a change to the pattern would
// leave layouts already stored without a match.
QString pivotSection(const QString &field) { return u"Pivot/cxPivotField"_s + field + u": TcxDBPivotGridField"_s; }

// The whole result under the sheet name "sheet1".
class SheetNamed : public ExportSource {
public:
    // Takes ownership of the wrapped source and passes columns, rewind and rows straight through;
    // the sheet name is the one thing it answers itself.
    explicit SheetNamed(std::unique_ptr<ExportSource> s) : m_s(std::move(s)) {}
    QVector<ExportColumn> columns() const override { return m_s->columns(); }
    void rewind() override { m_s->rewind(); }
    bool next(ExportRow &row) override { return m_s->next(row); }
    QString sheetName() const override { return u"sheet1"_s; }

private:
    std::unique_ptr<ExportSource> m_s;
};

// Decides in exportText which cells get the text treatment.
bool isTextType(QMetaType::Type t) { return t == QMetaType::QString || t == QMetaType::QByteArray || t == QMetaType::QChar; }

}   // namespace

// Builds the controls, wires them and then sets the opening state by the user's role, so the role
// checks at the end rely on every button and tab existing already.
TFormSqlRapor::TFormSqlRapor(QWidget *parent) : EditorDialog(parent)
{
    setObjectName(u"FormSqlRapor"_s);
    setWindowTitle(u"Genel Raporlar"_s);
    resize(1100, 700);
    QSonuc = new Dataset(this);
    QSonuc->setReadOnly(true);
    // The dataset is tied to the main connection here, but runReport hands the query runner its
    // own way to open a connection with the read-only rules.
    QSonuc->setConnection(&MainConnection());
    DsSonuc = new DatasetModel(QSonuc, this);
    m_list = new Dataset(this);

    auto *outer = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(u"Rapor Seç"_s, this));
    cbRapor = new QComboBox(this);
    cbRapor->setObjectName(u"cbRapor"_s);
    cbRapor->setEditable(true);
    // Enter in the edit field starts a search, so the combo must not add the typed text to the
    // list as if it were a report.
    cbRapor->setInsertPolicy(QComboBox::NoInsert);
    cbRapor->setMinimumWidth(320);
    top->addWidget(cbRapor);
    btnYukle = NamedButton(this, "btnYukle", u"Yükle F4"_s);
    btnCalistir = NamedButton(this, "btnCalistir", u"Ç&alıştır F5"_s);
    top->addWidget(btnYukle);
    top->addWidget(btnCalistir);
    top->addStretch();
    outer->addLayout(top);

    pnlBaslik = new QWidget(this);
    pnlBaslik->setObjectName(u"pnlBaslik"_s);
    auto *title = new QHBoxLayout(pnlBaslik);
    title->setContentsMargins(0, 0, 0, 0);
    title->addWidget(new QLabel(u"Rapor Adı"_s, pnlBaslik));
    edRaporAdi = new QLineEdit(pnlBaslik);
    edRaporAdi->setObjectName(u"edRaporAdi"_s);
    edRaporAdi->setMaxLength(50);
    title->addWidget(edRaporAdi, 1);
    title->addWidget(new QLabel(u"Rapor Id"_s, pnlBaslik));
    edRaporId = new QLineEdit(pnlBaslik);
    edRaporId->setObjectName(u"edRaporId"_s);
    edRaporId->setReadOnly(true);
    edRaporId->setMaximumWidth(90);
    title->addWidget(edRaporId);
    outer->addWidget(pnlBaslik);

    auto *split = new QSplitter(Qt::Vertical, this);
    pgSql = new QTabWidget(split);
    pgSql->setObjectName(u"pgSql"_s);
    mSql = new QPlainTextEdit(pgSql);
    mSql->setObjectName(u"mSql"_s);
    mSql->setFont(QFont(u"Monospace"_s, 9));
    pgSql->addTab(mSql, u"Sql"_s);
    tblParams = new QTableWidget(0, 3, pgSql);
    tblParams->setObjectName(u"tblParams"_s);
    tblParams->setHorizontalHeaderLabels({u"Parametre"_s, u"Tipi"_s, u"Değer"_s});
    tblParams->horizontalHeader()->setStretchLastSection(true);
    pgSql->addTab(tblParams, u"Params"_s);
    pgSonuc = new QTabWidget(split);
    pgSonuc->setObjectName(u"pgSonuc"_s);
    auto *gridPage = new QWidget(pgSonuc);
    auto *gl = new QVBoxLayout(gridPage);
    cxGrid1DBTableView1 = new GridView(gridPage, u"cxGrid1DBTableView1"_s);
    cxGrid1DBTableView1->setModel(DsSonuc);
    cxGrid1DBTableView1->setFooterVisible(true);
    gl->addWidget(cxGrid1DBTableView1);
    pgSonuc->addTab(gridPage, u"Grid"_s);
    auto *pivotPage = new QWidget(pgSonuc);
    auto *pl = new QVBoxLayout(pivotPage);
    cxPivot = new PivotView(pivotPage, u"cxPivot"_s);
    pl->addWidget(cxPivot, 1);
    auto *pivotButtons = new QHBoxLayout;
    btnPivotSakla = NamedButton(pivotPage, "btnPivotSakla", u"Sakla"_s);
    btnPivotYukle = NamedButton(pivotPage, "btnPivotYukle", u"Yükle"_s);
    pivotButtons->addWidget(btnPivotSakla);
    pivotButtons->addWidget(btnPivotYukle);
    pivotButtons->addStretch();
    pl->addLayout(pivotButtons);
    pgSonuc->addTab(pivotPage, u"Pivot"_s);
    split->addWidget(pgSql);
    split->addWidget(pgSonuc);
    split->setStretchFactor(1, 3);
    outer->addWidget(split, 1);

    auto *bottom = new QHBoxLayout;
    btnYeni = NamedButton(this, "btnYeni", u"Yeni Rapor"_s);
    btnKaydet = NamedButton(this, "btnKaydet", u"Kaydet"_s);
    btnFarkliKaydet = NamedButton(this, "btnFarkliKaydet", u"Farklı Kaydet"_s);
    btnSil = NamedButton(this, "btnSil", u"Sil"_s);
    btnDizayn = NamedButton(this, "btnDizayn", u"Dizayn"_s);
    btnDizaynSifirla = NamedButton(this, "btnDizaynSifirla", u"Dizaynı Sıfırla"_s);
    btnEksikAlan = NamedButton(this, "btnEksikAlan", u"Eksik Alanları Ekle"_s);
    btnPivotHazirla = NamedButton(this, "btnPivotHazirla", u"Pivot Hazırla"_s);
    btnExcel2003 = NamedButton(this, "btnExcel2003", u"Excel 2003"_s);
    btnExcel2010 = NamedButton(this, "btnExcel2010", u"Excel 2010"_s);
    btnText = NamedButton(this, "btnText", u"Text"_s);
    btnKapat = NamedButton(this, "btnKapat", u"&Kapat"_s);
    btnCikis = NamedButton(this, "btnCikis", u"&Çıkış"_s);
    for (QPushButton *b : {btnYeni, btnKaydet, btnFarkliKaydet, btnSil, btnDizayn, btnDizaynSifirla, btnEksikAlan,
                           btnPivotHazirla, btnExcel2003, btnExcel2010, btnText})
        bottom->addWidget(b);
    bottom->addStretch();
    bottom->addWidget(btnKapat);
    bottom->addWidget(btnCikis);
    outer->addLayout(bottom);

    connect(btnYukle, &QPushButton::clicked, this, Guarded([this] { loadReport(); }));
    connect(btnCalistir, &QPushButton::clicked, this, Guarded([this] { runReport(); }));
    connect(new QShortcut(Qt::Key_F4, this), &QShortcut::activated, this, Guarded([this] {
                // A shortcut bypasses the button, so the enabled state is asked here; otherwise F4
                // would load for users whose button is disabled.
                if (btnYukle->isEnabled()) loadReport();
            }));
    connect(new QShortcut(Qt::Key_F5, this), &QShortcut::activated, this, Guarded([this] { runReport(); }));
    connect(btnKaydet, &QPushButton::clicked, this, Guarded([this] { saveReport(false); }));
    connect(btnFarkliKaydet, &QPushButton::clicked, this, Guarded([this] { saveReport(true); }));
    connect(btnYeni, &QPushButton::clicked, this, Guarded([this] { newReport(); }));
    connect(btnSil, &QPushButton::clicked, this, Guarded([this] { deleteReport(); }));
    connect(btnKapat, &QPushButton::clicked, this, [this] { closeForm(); });
    connect(btnCikis, &QPushButton::clicked, this, [this] { closeForm(); });
    connect(btnDizayn, &QPushButton::clicked, this,
            Guarded([this] { ShowGridColumnEditor(cxGrid1DBTableView1, &editorKinds); }));
    connect(btnDizaynSifirla, &QPushButton::clicked, this, Guarded([this] { resetDesign(); }));
    connect(btnEksikAlan, &QPushButton::clicked, this, Guarded([this] { addMissingFields(); }));
    connect(btnPivotHazirla, &QPushButton::clicked, this, Guarded([this] { preparePivot(); }));
    connect(btnPivotSakla, &QPushButton::clicked, this, Guarded([this] { storePivotLayout(); }));
    connect(btnPivotYukle, &QPushButton::clicked, this, Guarded([this] { restorePivotLayout(); }));
    connect(btnExcel2003, &QPushButton::clicked, this, Guarded([this] {
                // Page 1 is the pivot and page 0 the grid. This index decides in both Excel
                // exports which of the two is written.
                if (pgSonuc->currentIndex() == 1) ExportPivotGrid(u"E"_s, cxPivot, true);
                else ExportGrid(u"E"_s, cxGrid1DBTableView1, true);
            }));
    connect(btnExcel2010, &QPushButton::clicked, this, Guarded([this] { exportXlsx(); }));
    connect(btnText, &QPushButton::clicked, this, Guarded([this] { exportText(); }));
    cbRapor->lineEdit()->installEventFilter(this);
    connect(cbRapor->lineEdit(), &QLineEdit::returnPressed, this, Guarded([this] { searchReports(); }));
    // The pop-up menu of the statement and the result: "Yükle" and "Çalıştır".
    for (QWidget *w : {static_cast<QWidget *>(mSql), static_cast<QWidget *>(cxGrid1DBTableView1)}) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        // The view is captured by pointer. That stays valid across runs because newResult
        // exchanges the model and dataset but keeps the view.
        connect(w, &QWidget::customContextMenuRequested, this, [this, w](const QPoint &pos) {
            QMenu m(this);
            QAction *load = m.addAction(u"Yükle"_s);
            load->setEnabled(btnYukle->isEnabled());
            QAction *run = m.addAction(u"Çalıştır"_s);
            // exec returns null when the menu is dismissed, which matches neither action, so
            // nothing happens.
            QAction *chosen = m.exec(w->mapToGlobal(pos));
            if (chosen == load) RunGuarded([this] { loadReport(); });
            else if (chosen == run) RunGuarded([this] { runReport(); });
        });
    }

    // Opening: both pages on their first tab; the statement side for administrators only.
    pgSonuc->setCurrentIndex(0);
    pgSql->setCurrentIndex(0);
    const bool admin = isAdmin();
    pnlBaslik->setVisible(admin);
    pgSql->setTabVisible(0, admin);
    if (!admin) {
        // The parameter page is made current before the whole tab widget is hidden; runReport
        // shows it again when a report has parameters to fill in.
        pgSql->setCurrentIndex(1);
        pgSql->hide();
    }
    // Running, design, pivot and export stay available to everyone; loading by button and changes
    // to stored reports do not.
    for (QPushButton *b : {btnYeni, btnKaydet, btnFarkliKaydet, btnSil, btnYukle}) b->setEnabled(admin);
    // Every way out asks before a statement that was written or changed and not saved is lost.
    setCloseRule([this] {
        if (!hasUnsavedStatement()) return true;
        return Ui().ask(MsgKind::Confirmation, DropUnsavedQuestion(), BtnYesNo) == Answer::Yes;
    });
    refreshList();
}

// Compares the editor with the text as last loaded or saved. An emptied editor does not count as
// unsaved, and neither does anything for a user who is not an administrator, as he has no save
// right.
bool TFormSqlRapor::hasUnsavedStatement() const
{
    const QString text = mSql->toPlainText();
    return isAdmin() && text != m_savedSql && !text.trimmed().isEmpty();
}

TFormSqlRapor::~TFormSqlRapor()
{
    // The dataset is closed and both views are deleted while the model they show still exists.
    // Left to the parent, the children would go in order of creation, which puts the dataset and
    // model before the views. A deleted child leaves its parent's list, so nothing is freed twice.
    QSonuc->close();
    delete cxGrid1DBTableView1;
    delete cxPivot;
}

bool TFormSqlRapor::isAdmin() const { return CurrentUser.u_type == u"A"_s; }

// Refills the combo, optionally narrowed to titles containing the search text. The rights table
// numbers reports with an offset of 10000: report 12 is granted by the row with rb_item 10012.
void TFormSqlRapor::refreshList(const QString &search)
{
    // An administrator sees every report that any login's rights row names; anyone else only
    // the reports his own row grants.
    QString sql = u"SELECT r.RAP_ID, r.RAP_BASLIK FROM SQLRAPOR r WHERE r.RAP_BOLUM = 9999 "
                  "AND EXISTS (SELECT 1 FROM rb_rights b WHERE b.rb_item = r.RAP_ID + 10000 "
                  "AND (:ADMIN = 1 OR (b.rb_login = :LOGIN AND b.rb_yetki = 1)))"_s;
    // The condition and its parameter are added under the same test, here and below, so the
    // statement never names a parameter that is not set. The escape character lets a percent sign
    // typed by the user be searched for literally.
    if (!search.isEmpty()) sql += u" AND lower(r.RAP_BASLIK) LIKE lower(:ARA) ESCAPE '\\'"_s;
    sql += u" ORDER BY r.RAP_ID"_s;
    m_list->close();
    m_list->setSql(sql);
    m_list->setParam(u"ADMIN"_s, isAdmin() ? 1 : 0);
    m_list->setParam(u"LOGIN"_s, CurrentUser.login);
    if (!search.isEmpty()) m_list->setParam(u"ARA"_s, SearchPattern(search, SearchKind::Contains));
    m_list->open();
    // Clearing and filling would otherwise announce a change of selection for each step. The typed
    // text is read before clear() because that empties the edit field as well.
    const QSignalBlocker block(cbRapor);
    const QString typed = cbRapor->currentText();
    cbRapor->clear();
    for (int r = 0; r < m_list->recordCount(); ++r)
        cbRapor->addItem(m_list->rowValue(r, u"RAP_BASLIK"_s).toString().trimmed(), m_list->rowValue(r, u"RAP_ID"_s));
    // After a search the user's text goes back into the field so that he can refine it. While it
    // differs from the current entry's title, selectedReportId answers 0.
    if (!search.isEmpty()) cbRapor->setEditText(typed);
}

// Gives 0 unless the visible text is exactly the current entry. In an editable combo the index can
// stay on the old entry while the user types, so the index alone would name a report he no longer
// means.
int TFormSqlRapor::selectedReportId() const
{
    const int i = cbRapor->currentIndex();
    if (i < 0 || cbRapor->itemText(i) != cbRapor->currentText()) return 0;
    return cbRapor->itemData(i).toInt();
}

void TFormSqlRapor::selectReport(int id)
{
    // findData gives -1 for a report that is not in the list, and setting that index clears the
    // selection.
    const int i = cbRapor->findData(id);
    cbRapor->setCurrentIndex(i);
}

int TFormSqlRapor::shownReportId() const { return m_shownId; }

void TFormSqlRapor::searchReports()
{
    const QString typed = cbRapor->currentText().trimmed();
    const int i = cbRapor->currentIndex();
    // Enter on a title already chosen leaves the list alone. An empty field does go on to
    // refreshList, which then lists every report the user may see.
    if (i >= 0 && !typed.isEmpty() && cbRapor->itemText(i) == typed) return;
    refreshList(typed);
    cbRapor->showPopup();
}

// Rebuilds the parameter table from the statement in the editor. Values entered before are lost,
// because all rows are removed first.
void TFormSqlRapor::parseparams()
{
    const QVector<SqlReportParam> ps = ParseSqlReportParams(mSql->toPlainText());
    tblParams->setRowCount(0);
    for (const SqlReportParam &p : ps) {
        const int r = tblParams->rowCount();
        tblParams->insertRow(r);
        auto *name = new QTableWidgetItem(p.caption);
        // The first column shows the caption, while the full name and the type code travel in its
        // user data. params() and setParamValue rely on both being there.
        name->setData(Qt::UserRole, p.name);
        name->setData(Qt::UserRole + 1, p.type);
        name->setFlags(name->flags() & ~Qt::ItemIsEditable);
        auto *type = new QTableWidgetItem(SqlReportTypeCaption(p.type));
        type->setFlags(type->flags() & ~Qt::ItemIsEditable);
        tblParams->setItem(r, 0, name);
        tblParams->setItem(r, 1, type);
        auto *value = new QTableWidgetItem(p.type == u"CHK"_s ? QString() : QString());
        if (p.type == u"CHK"_s) {
            // A check box parameter keeps its value in the check state, not in the text, so the
            // cell is made checkable and closed to typing.
            value->setFlags((value->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsEditable);
            value->setCheckState(Qt::Unchecked);
        }
        tblParams->setItem(r, 2, value);
        // This one name, compared with its exact case, gets a dealer list instead of free text.
        // The first entry is blank and stands for no dealer.
        if (p.name == u"STR_Bayi_Kod"_s) {
            auto *dealers = new QComboBox(tblParams);
            dealers->setObjectName(u"cbBayiKod"_s);
            dealers->addItem(QString(), QString());
            const PgResult rows = MainConnection().exec(u"SELECT SER_KOD, SER_ADI2, SEHIR, ORG_TIP FROM SERVISLR ORDER BY SER_ADI2"_s);
            for (int i = 0; i < rows.rowCount(); ++i)
                dealers->addItem(rows.value(i, 1).toString() + u" - "_s + rows.value(i, 2).toString() + u" ("_s +
                                     rows.value(i, 0).toString() + u')',
                                 rows.value(i, 0));
            // The combo only covers the cell. The chosen SER_KOD is copied into the item beneath,
            // since params() reads the item and knows nothing of the combo.
            connect(dealers, &QComboBox::currentIndexChanged, this,
                    [value, dealers] { value->setText(dealers->currentData().toString()); });
            tblParams->setCellWidget(r, 2, dealers);
        }
    }
}

// Reads the table back in row order. A check box yields "1" or "0", so it is never empty, unlike
// the other types.
QVector<SqlReportParam> TFormSqlRapor::params() const
{
    QVector<SqlReportParam> out;
    for (int r = 0; r < tblParams->rowCount(); ++r) {
        SqlReportParam p;
        p.name = tblParams->item(r, 0)->data(Qt::UserRole).toString();
        p.type = tblParams->item(r, 0)->data(Qt::UserRole + 1).toString();
        p.caption = tblParams->item(r, 0)->text();
        QTableWidgetItem *v = tblParams->item(r, 2);
        p.value = p.type == u"CHK"_s ? (v->checkState() == Qt::Checked ? u"1"_s : u"0"_s) : v->text();
        out << p;
    }
    return out;
}

// Finds the row by full name without regard to case and changes nothing if there is none. For a
// check box, any value other than "1" clears the mark.
void TFormSqlRapor::setParamValue(const QString &name, const QString &value)
{
    for (int r = 0; r < tblParams->rowCount(); ++r)
        if (tblParams->item(r, 0)->data(Qt::UserRole).toString().compare(name, Qt::CaseInsensitive) == 0) {
            QTableWidgetItem *v = tblParams->item(r, 2);
            if (tblParams->item(r, 0)->data(Qt::UserRole + 1).toString() == u"CHK"_s)
                v->setCheckState(value == u"1"_s ? Qt::Checked : Qt::Unchecked);
            else v->setText(value);
        }
}

// Fetches the stored statement and layouts but does not run anything. The grid layout stays as
// text in m_grid until runReport has a result whose fields it can be applied to.
void TFormSqlRapor::loadReport()
{
    if (cbRapor->count() == 0 || cbRapor->currentIndex() < 0) {
        ShowWarning(u"Rapor seçiniz!"_s);
        return;
    }
    const int id = cbRapor->currentData().toInt();
    const PgResult r = MainConnection().exec(
        u"SELECT RAP_ID, RAP_BASLIK, RAP_SQL, RAP_GRID, RAP_PIVOT FROM SQLRAPOR WHERE RAP_ID = :ID AND RAP_BOLUM = 9999"_s,
        {{u"ID"_s, id}});
    // The report can have been deleted since the list was filled, in which case the editor and the
    // current layouts are left untouched.
    if (r.rowCount() == 0) {
        ShowWarning(u"Rapor seçiniz!"_s);
        return;
    }
    mSql->setPlainText(r.value(0, u"RAP_SQL"_s).toString());
    // The reference copy is taken from the editor and not from the database. QPlainTextEdit turns
    // CRLF into single line feeds, so comparing with the stored text would report a change nobody
    // made.
    m_savedSql = mSql->toPlainText();
    m_paramsAsked = false;
    edRaporAdi->setText(r.value(0, u"RAP_BASLIK"_s).toString().trimmed());
    m_shownId = r.value(0, u"RAP_ID"_s).toInt();
    edRaporId->setText(QLocale().toString(m_shownId));
    m_grid = r.value(0, u"RAP_GRID"_s).toString();
    m_pivot = r.value(0, u"RAP_PIVOT"_s).toString();
    parseparams();
    pgSonuc->setCurrentIndex(0);
    cxPivot->setModel(nullptr);
    // Tells the next run to ask for parameters if needed and to apply the stored layout once.
    m_justLoaded = true;
}

// Goes through load, parameter prompt, query and layout in that order, and may stop after any of
// them. An administrator runs what stands in the editor; another user runs the report selected in
// the combo.
void TFormSqlRapor::runReport()
{
    bool loadedNow = false;
    // Such a user has no load button, so the report is loaded here when none is shown or when the
    // selection has moved to another one.
    if (!isAdmin() && (m_shownId == 0 || m_shownId != selectedReportId())) {
        if (cbRapor->currentIndex() < 0) {
            ShowWarning(u"Rapor seçiniz!"_s);
            return;
        }
        loadReport();
        loadedNow = true;
    }
    // A report just loaded asks for its parameters once, unless some were filled in already.
    const auto allEmpty = [this] {
        for (const SqlReportParam &p : params())
            if (p.type != u"CHK"_s && !p.value.trimmed().isEmpty()) return false;
        return true;
    };
    // For a report with parameters the first run after a load only opens the parameter page and
    // stops; the second one executes. An administrator who fills in a value before the first run
    // skips that stop. Check boxes are left out of the test because they always hold a value.
    if (tblParams->rowCount() > 0 && (loadedNow || (m_justLoaded && !m_paramsAsked && allEmpty()))) {
        m_paramsAsked = true;
        pgSql->show();
        pgSql->setCurrentIndex(1);
        ShowInfo(u"Lütfen parametreleri doldurunuz!"_s);
        return;
    }
    // With nothing to fill in, the parameter page is hidden again, for example after switching
    // from a report that had parameters.
    if (!isAdmin() && tblParams->rowCount() == 0) pgSql->hide();
    // The previous result goes first: a failing run leaves the grid empty. A statement other
    // than the one run last starts from a result of its own, so that no field of the one
    // before stays behind as an empty column.
    cxPivot->setModel(nullptr);
    // Running the same text again, perhaps with other parameter values, keeps the dataset and with
    // it the columns as the user arranged them.
    if (mSql->toPlainText() != m_lastRunSql) newResult();
    m_lastRunSql = mSql->toPlainText();
    QSonuc->close();
    QSonuc->setSql(mSql->toPlainText());
    QSonuc->clearParams();
    QVariantList shown;
    for (const SqlReportParam &p : params()) {
        // The conversion can throw. By then the old result is already closed and no report
        // connection has been opened yet.
        const QVariant v = SqlReportParamValue(p);
        QSonuc->setParam(p.name, v);
        shown << v;
    }
    ReportRunOptions o;
    o.parent = this;
    o.shownValues = shown;
    // The settings are copied into the lambda, so it does not depend on the main connection when
    // it is called.
    o.openConnection = [base = MainConnection().settings()](PgConnection &c, QString *note) {
        OpenUserReportConnection(c, base, note);
    };
    o.after = [](PgConnection &c) {
        // A report has nothing to commit. The rollback also ends the read-only mode and the
        // timeout, which were bound to this transaction.
        if (c.inTransaction()) c.rollback();
    };
    o.maxRows = UserReportMaxRows();
    o.maxBytes = UserReportMaxBytes();
    try {
        // A cancelled run returns before the layout step and leaves m_justLoaded set, so the next
        // complete run still applies the stored layout.
        if (RunReportQuery(*QSonuc, o) == RunOutcome::Cancelled) return;
    } catch (const DbError &e) {
        throw UserReportError(e);
    }
    // A statement can succeed and yet return no columns, as a SET command does. An active dataset
    // without fields is the sign of that, and it is closed before the error is raised.
    if (QSonuc->isActive() && QSonuc->fieldCount() == 0) {
        QSonuc->close();
        throw DbError(u"Bu komut satır döndürmüyor: raporda yalnız satır döndüren sorgular çalıştırılabilir."_s);
    }
    // The stored layout is applied on the first complete run after a load; later runs keep what
    // the user has changed since. A statement that belongs to no stored report gets fresh columns
    // each time.
    if (m_shownId > 0 && m_justLoaded) applyLoadedLayout();
    else if (m_shownId == 0) recreateColumns();
    m_justLoaded = false;
}

// Gives the grid a new dataset and model. The new pair is attached before the old one is deleted,
// and the old model goes before the dataset it reads. The pivot must have been detached
// beforehand, as runReport does, or it would keep a deleted model.
void TFormSqlRapor::newResult()
{
    Dataset *oldResult = QSonuc;
    DatasetModel *oldModel = DsSonuc;
    QSonuc = new Dataset(this);
    QSonuc->setReadOnly(true);
    QSonuc->setConnection(&MainConnection());
    DsSonuc = new DatasetModel(QSonuc, this);
    cxGrid1DBTableView1->setModel(DsSonuc);
    delete oldModel;
    delete oldResult;
}

void TFormSqlRapor::recreateColumns()
{
    // Detaching and attaching the same model makes the view build its columns again from the
    // current fields and their labels. The formats that belong to the editor kinds are then put on
    // the new columns.
    cxGrid1DBTableView1->setModel(nullptr);
    cxGrid1DBTableView1->setModel(DsSonuc);
    for (auto it = editorKinds.cbegin(); it != editorKinds.cend(); ++it) applyEditorKind(it.key(), it.value());
}

// The kind is remembered even if the field has no column or the kind brings no format. Only
// currency (2) and date (3) change how the column is displayed.
void TFormSqlRapor::applyEditorKind(const QString &field, int kind)
{
    editorKinds[field.toUpper()] = kind;
    if (!cxGrid1DBTableView1->column(field)) return;
    if (kind == 2) cxGrid1DBTableView1->setColumnFormat(field, u",0.00"_s);
    else if (kind == 3) cxGrid1DBTableView1->setColumnFormat(field, u"dd.MM.yyyy"_s);
}

// The order matters: captions and editor kinds are set first, because the columns are rebuilt from
// them, and the arrangement and summaries come last, because they need existing columns.
void TFormSqlRapor::applyLoadedLayout()
{
    const IniText ini(m_grid);
    for (int i = 0; i < QSonuc->fieldCount(); ++i) {
        Field &f = QSonuc->fieldAt(i);
        // A field ADET is looked up as ADET_Caption. A field the stored text doesn't know keeps
        // the label it has, so a statement that has gained columns still works with an older
        // layout.
        const QString cap = ini.value(u"ResultFields"_s, f.name() + u"_Caption"_s);
        if (!cap.isEmpty()) f.setDisplayLabel(cap);
    }
    editorKinds.clear();
    for (int i = 0; i < QSonuc->fieldCount(); ++i) {
        const QString cls = ini.value(u"ResultFields"_s, QSonuc->fieldAt(i).name() + u"_Class"_s);
        if (const int k = editorKindOfClass(cls)) editorKinds[QSonuc->fieldAt(i).name()] = k;
    }
    recreateColumns();
    const QString layout = ini.value(u"Grid"_s, u"Layout"_s);
    if (!layout.isEmpty()) cxGrid1DBTableView1->applyLayoutText(layout);
    for (const QString &key : ini.keys(u"Summaries"_s)) {
        // The four parts are footer kind, footer format, group kind and group format. "1;,0;0;"
        // puts summary kind 1 with format ",0" in the footer and kind 0 in the groups. Shorter
        // entries and fields without a column are passed over, and kinds are limited to 0 to 5.
        const QStringList parts = ini.value(u"Summaries"_s, key).split(u';');
        if (parts.size() < 4 || !cxGrid1DBTableView1->column(key)) continue;
        cxGrid1DBTableView1->setFooterSummary(key, SummaryKind(qBound(0, parts[0].toInt(), 5)), parts[1]);
        cxGrid1DBTableView1->setGroupSummary(key, SummaryKind(qBound(0, parts[2].toInt(), 5)), parts[3]);
    }
    cxPivot->setModel(nullptr);
}

// Turns the grid's present state into the text in m_grid; saveReport is what writes it to the
// database. It starts from an empty INI, so entries for fields no longer in the result disappear.
void TFormSqlRapor::storeGridLayout()
{
    IniText ini;
    ini.setValue(u"Grid"_s, u"Layout"_s, cxGrid1DBTableView1->layoutText());
    for (const QString &field : cxGrid1DBTableView1->fieldNames()) {
        const GridColumn *c = cxGrid1DBTableView1->column(field);
        // Columns with neither summary are left out, and loading treats the missing entry as
        // nothing to set.
        if (!c || (c->footerSummary == SummaryKind::None && c->groupSummary == SummaryKind::None)) continue;
        ini.setValue(u"Summaries"_s, field,
                     QString::number(int(c->footerSummary)) + u';' + c->footerFormat + u';' +
                         QString::number(int(c->groupSummary)) + u';' + c->groupSummaryFormat);
    }
    for (int i = 0; i < QSonuc->fieldCount(); ++i) {
        const Field &f = QSonuc->fieldAt(i);
        ini.setValue(u"ResultFields"_s, f.name() + u"_Caption"_s, f.displayLabel());
        if (cxGrid1DBTableView1->column(f.name()))
            ini.setValue(u"ResultFields"_s, f.name() + u"_Class"_s,
                         QLatin1String(kEditorClasses[qBound(1, editorKinds.value(f.name(), 1), 5)]));
    }
    m_grid = ini.text();
}

void TFormSqlRapor::saveReport(bool asNew)
{
    if (!isAdmin()) return;
    // "Save as" and a report that has no number yet both lead to an INSERT, and neither asks for
    // confirmation. Only an existing report saved in place can overwrite something.
    const bool overwrite = !asNew && m_shownId > 0;
    if (overwrite && Ui().ask(MsgKind::Confirmation, u"Mevcut Rapor Üzerine Kaydetmek istiyor musunuz?"_s,
                              BtnYesNoCancel) != Answer::Yes)
        return;
    if (edRaporAdi->text().trimmed().isEmpty()) {
        ShowWarning(u"Rapor başlığını yazınız!"_s);
        edRaporAdi->setFocus();
        return;
    }
    // Both layouts must be brought up to date before the parameter map below is filled, since it
    // takes the texts as they are at that moment.
    storeGridLayout();
    // With at most one field the pivot has not been prepared, so the text loaded earlier is kept
    // instead of being replaced by an empty layout.
    if (cxPivot->engine().fields().size() > 1) storePivotLayout();
    PgConnection &c = MainConnection();
    QVariantMap p{{u"BASLIK"_s, edRaporAdi->text().trimmed()},
                  {u"SQL"_s, mSql->toPlainText()},
                  {u"GRID"_s, m_grid},
                  {u"PIVOT"_s, m_pivot}};
    Transaction tx(c);
    if (overwrite) {
        p.insert(u"ID"_s, m_shownId);
        c.exec(u"UPDATE SQLRAPOR SET RAP_BOLUM = 9999, RAP_BASLIK = :BASLIK, RAP_SQL = :SQL, RAP_GRID = :GRID, "
               "RAP_PIVOT = :PIVOT WHERE RAP_ID = :ID"_s,
               p);
    } else {
        // The number is taken under the table's key lock, held until this transaction ends.
        const int id = c.exec(u"SELECT SP_NEW_TABLE_KEY('SQLRAPOR')"_s).value(0, 0).toInt();
        p.insert(u"ID"_s, id);
        c.exec(u"INSERT INTO SQLRAPOR (RAP_ID, RAP_BOLUM, RAP_BASLIK, RAP_SQL, RAP_GRID, RAP_PIVOT) "
               "VALUES (:ID, 9999, :BASLIK, :SQL, :GRID, :PIVOT)"_s,
               p);
        m_shownId = id;
    }
    tx.commit();
    // Reached only after the commit. If the save throws, the reference text stays as it was and
    // closing the window still asks about the unsaved statement.
    m_savedSql = mSql->toPlainText();
    edRaporId->setText(QLocale().toString(m_shownId));
    refreshList();
    // refreshList has rebuilt the combo, so the saved report has to be selected again by its
    // number.
    selectReport(m_shownId);
}

// Number 0 marks a report that is not stored: the next save inserts and the next run builds fresh
// columns. The reference text is cleared with the editor so that an empty start is not taken for a
// change. The last result stays in the grid until something is run.
void TFormSqlRapor::newReport()
{
    edRaporAdi->clear();
    edRaporId->clear();
    mSql->clear();
    m_savedSql.clear();
    m_shownId = 0;
    m_grid.clear();
    m_pivot.clear();
    tblParams->setRowCount(0);
}

void TFormSqlRapor::deleteReport()
{
    if (!isAdmin() || m_shownId == 0) return;
    if (Ui().ask(MsgKind::Confirmation, u"Raporu silmek istiyor musunuz?"_s, BtnYesNoCancel) != Answer::Yes) return;
    MainConnection().exec(u"DELETE FROM SQLRAPOR WHERE RAP_ID = :ID"_s, {{u"ID"_s, m_shownId}});
    refreshList();
    // Resets the window so that a later save can't try to update the row just deleted.
    newReport();
}

void TFormSqlRapor::preparePivot()
{
    // Attaching the model again makes the pivot take up the fields of the latest result.
    cxPivot->setModel(nullptr);
    cxPivot->setModel(DsSonuc);
    // Every result field is offered: those the stored layout does not place wait in the filter
    // area, from where their menu moves them.
    for (const PivotField &f : cxPivot->engine().fields())
        if (f.area == PivotArea::Hidden) cxPivot->engine().setArea(f.fieldName, PivotArea::Filter);
    cxPivot->refresh();
    // Comes after the default placement, so the areas stored with the report win over the filter
    // area.
    restorePivotLayout();
    pgSonuc->setCurrentIndex(1);
}

// Keeps the arrangement in memory only, so the restore button can return to it; it reaches the
// database when the report is saved.
void TFormSqlRapor::storePivotLayout()
{
    IniText ini;
    for (const PivotField &f : cxPivot->engine().fields()) {
        const QString s = pivotSection(f.fieldName);
        ini.setValue(s, u"SummaryType"_s, QString::number(summaryCode(f.summary)));
        ini.setValue(s, u"Area"_s, QString::number(areaCode(f.area)));
        ini.setValue(s, u"AreaIndex"_s, QString::number(f.areaIndex));
    }
    m_pivot = ini.text();
}

void TFormSqlRapor::restorePivotLayout()
{
    const IniText ini(m_pivot);
    // Area indexes are written, not read back: the fields go to their areas in field order.
    const QVector<PivotField> fields = cxPivot->engine().fields();
    // The loop runs over a copy, because setting a summary or an area changes the engine's own
    // list.
    for (const PivotField &f : fields) {
        const QString s = pivotSection(f.fieldName);
        bool ok = false;
        // A field without an entry gives an empty text, which does not convert, and the field
        // stays where it is. The range test protects the table lookup: 4 becomes average, while 9
        // is ignored.
        const int sum = ini.value(s, u"SummaryType"_s).toInt(&ok);
        if (ok && sum >= 0 && sum <= 4) cxPivot->setSummary(f.fieldName, summaryOfCode(sum));
        const int area = ini.value(s, u"Area"_s).toInt(&ok);
        if (ok && area >= 0 && area <= 3) cxPivot->setArea(f.fieldName, areaOfCode(area));
    }
}

// Resets the window's state alone. The layout texts are not touched, so loading the report again
// brings its stored design back until a save replaces it.
void TFormSqlRapor::resetDesign()
{
    editorKinds.clear();
    for (int i = 0; i < QSonuc->fieldCount(); ++i) QSonuc->fieldAt(i).setDisplayLabel({});
    recreateColumns();
}

void TFormSqlRapor::addMissingFields()
{
    // The view keeps its arrangement; fields that have no column get one at the end.
    const QString layout = cxGrid1DBTableView1->layoutText();
    // The layout was read before this line because detaching the model takes the columns with it;
    // applying it afterwards puts the known columns back in place.
    cxGrid1DBTableView1->setModel(nullptr);
    cxGrid1DBTableView1->setModel(DsSonuc);
    cxGrid1DBTableView1->applyLayoutText(layout);
}

void TFormSqlRapor::exportXlsx()
{
    if (pgSonuc->currentIndex() == 1) {
        const QString f = Ui().saveFileName(u"Export Dosyasını Kaydet"_s, u"Rapor.xlsx"_s, u"Excel (*.xlsx)"_s);
        if (f.isEmpty()) return;
        // The adjusted name is used for writing and for opening, so both refer to the same file
        // even if the user typed another one.
        const QString file = exportFileName(f, ExportKind::Xlsx);
        const QString err = WritePivotExport(cxPivot, ExportKind::Xlsx, file, true);
        if (!err.isEmpty()) throw DbError(err);
        Ui().openUrl(QUrl::fromLocalFile(file).toString());
        return;
    }
    const QString f = Ui().saveFileName(u"Export Dosyasını Kaydet"_s, u"Rapor.xlsx"_s, u"Excel (*.xlsx)"_s);
    if (f.isEmpty()) return;
    const QString file = exportFileName(f, ExportKind::Xlsx);
    // The grid page is exported from the dataset, not from the view, so columns hidden or moved in
    // the grid make no difference to the file.
    SheetNamed src(datasetSource(*QSonuc));
    src.setWantTexts(false);
    const ExportWriteResult r = WriteXlsx(src, file);
    if (!r.ok) throw DbError(r.error);
    // The file is opened only once it has been written; a failure has thrown before this point.
    Ui().openUrl(QUrl::fromLocalFile(file).toString());
}

void TFormSqlRapor::exportText()
{
    QString f = Ui().saveFileName(u"Export Dosyasını Kaydet"_s, u"Rapor.csv"_s, u"CSV (*.csv)"_s);
    if (f.isEmpty()) return;
    if (!f.endsWith(u".csv"_s, Qt::CaseInsensitive)) f += u".csv"_s;
    QStringList lines;
    QStringList header;
    for (int i = 0; i < QSonuc->fieldCount(); ++i) header << QSonuc->fieldAt(i).displayLabel();
    lines << header.join(u';');
    const QLocale locale;
    // Without an open result the loop does not start, and the file contains the header line alone.
    for (int r = 0; QSonuc->isActive() && r < QSonuc->recordCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < QSonuc->fieldCount(); ++c) {
            const Field &f = QSonuc->fieldAt(c);
            const QVariant v = QSonuc->rowValue(r, c);
            if (isTextType(f.type())) {
                const QString t = v.toString();
                // The semicolon separates cells, so one inside a text becomes a comma. The leading
                // tab keeps a spreadsheet from reading a code such as 00123 as the number 123. An
                // empty text gets no tab and stays an empty cell.
                cells << (t.isEmpty() ? QString() : u'\t' + QString(t).replace(u';', u','));
            } else if (v.isNull()) {
                cells << QString();
            } else if (f.type() == QMetaType::Double) {
                // Fifteen significant digits hide binary rounding: 0.30000000000000004 is written
                // as 0.3, with the decimal sign of the user's locale.
                cells << locale.toString(v.toDouble(), 'g', 15);
            } else {
                cells << FormatDisplayValue(v, f.displayFormat());
            }
        }
        lines << cells.join(u';');
    }
    // QSaveFile writes to a temporary file and replaces the target at commit, so a failed export
    // leaves an existing file as it was.
    QSaveFile out(f);
    if (!out.open(QIODevice::WriteOnly)) throw DbError(u"Dosya yazılamadı: "_s + f);
    // The text is written in the Turkish Windows code page, not in UTF-8, and the last line is
    // closed with a line break too.
    out.write(ToCp1254(lines.join(u"\r\n"_s) + u"\r\n"_s));
    if (!out.commit()) throw DbError(u"Dosya yazılamadı: "_s + f);
}

// --- the column editor -----------------------------------------------------------------------

namespace {
// The headings stand in the same order as the EditorCol values, which address the cells; a new
// column has to be added at the same place in both.
const QStringList kEditorColumns{u"COL_NAME"_s, u"Alan Adı"_s, u"Alan Başlığı"_s, u"Görünür"_s, u"Dipnot Toplam"_s,
                                 u"Dipnot Format"_s, u"Grup Toplam"_s, u"Grup Format"_s, u"Grup Dipnot Toplam"_s,
                                 u"Grup Dipnot Format"_s, u"Sıralama Yönü"_s, u"Sıralama Seviye"_s, u"Grup Seviye"_s,
                                 u"Sıra No"_s, u"Alan Tipi"_s};
enum EditorCol { ColName, FldName, Caption, Visible, FtrSum, FtrFormat, GrpSum, GrpFormat, GrpFtrSum, GrpFtrFormat,
                 SortOrder, SortIndex, GroupIndex, Position, FldType };
}   // namespace

// Lists one row per column of the given grid and fills it with the present settings. Nothing in
// the grid changes until apply() runs. The grid and the map are used by pointer and must outlive
// the dialog.
TFrmcxGridCust::TFrmcxGridCust(GridView *grid, QMap<QString, int> *editorKinds, QWidget *parent)
    : EditorDialog(parent), m_grid(grid), m_kinds(editorKinds)
{
    setObjectName(u"FrmcxGridCust"_s);
    setWindowTitle(u"cxGridCust"_s);
    resize(1100, 420);
    auto *l = new QVBoxLayout(this);
    cxGrid1 = new QTableWidget(0, int(kEditorColumns.size()), this);
    cxGrid1->setObjectName(u"cxGrid1"_s);
    cxGrid1->setHorizontalHeaderLabels(kEditorColumns);
    cxGrid1->setColumnHidden(ColName, true);
    l->addWidget(cxGrid1, 1);
    auto *b = new QHBoxLayout;
    btnUygula = NamedButton(this, "btnUygula", u"Uygula"_s);
    btnKapat = NamedButton(this, "btnKapat", u"Kapat"_s);
    b->addStretch();
    b->addWidget(btnUygula);
    b->addWidget(btnKapat);
    l->addLayout(b);
    connect(btnUygula, &QPushButton::clicked, this, Guarded([this] { apply(); }));
    connect(btnKapat, &QPushButton::clicked, this, [this] { closeForm(); });
    const QStringList fields = grid->fieldNames();
    for (const QString &field : fields) {
        const GridColumn *c = grid->column(field);
        if (!c) continue;
        const int r = cxGrid1->rowCount();
        cxGrid1->insertRow(r);
        auto set = [&](int col, const QString &v) { cxGrid1->setItem(r, col, new QTableWidgetItem(v)); };
        set(ColName, u"cxGrid1DBTableView1"_s + field);
        set(FldName, field);
        // The field name is the key by which apply() finds the column, so it can't be edited.
        cxGrid1->item(r, FldName)->setFlags(cxGrid1->item(r, FldName)->flags() & ~Qt::ItemIsEditable);
        set(Caption, c->caption);
        set(Visible, c->visible ? u"1"_s : u"0"_s);
        set(FtrSum, QString::number(int(c->footerSummary)));
        set(FtrFormat, c->footerFormat);
        set(GrpSum, QString::number(int(c->groupSummary)));
        set(GrpFormat, c->groupSummaryFormat);
        set(GrpFtrSum, QString::number(int(c->groupSummary)));
        set(GrpFtrFormat, c->groupSummaryFormat);
        set(SortOrder, c->sortOrder == ColumnSort::None ? QString() : QString::number(int(c->sortOrder)));
        set(SortIndex, QString::number(c->sortIndex));
        set(GroupIndex, QString::number(c->groupIndex));
        set(Position, QString::number(c->position));
        set(FldType, QString::number(m_kinds ? m_kinds->value(field.toUpper(), 0) : 0));
    }
}

// Writes each row back to the grid, but collects sorting and grouping first, because their order
// depends on the levels of all rows together.
void TFrmcxGridCust::apply()
{
    QStringList grouped;
    QVector<QPair<int, QPair<QString, int>>> sorted;
    QVector<QPair<int, QString>> groups;
    for (int r = 0; r < cxGrid1->rowCount(); ++r) {
        // A missing cell counts as empty, and text that is not a number counts as 0, so no entry
        // stops the loop.
        auto text = [&](int col) { return cxGrid1->item(r, col) ? cxGrid1->item(r, col)->text().trimmed() : QString(); };
        auto num = [&](int col) { return text(col).toInt(); };
        const QString field = text(FldName);
        if (!m_grid->column(field)) continue;
        // The caption is set on the dataset field as well as on the column, since the text export
        // and the stored layout take it from the field.
        if (auto *model = qobject_cast<DatasetModel *>(m_grid->sourceModel()))
            if (Field *f = model->dataset() ? model->dataset()->findField(field) : nullptr) f->setDisplayLabel(text(Caption));
        m_grid->setColumnCaption(field, text(Caption));
        m_grid->setColumnVisible(field, num(Visible) == 1);
        m_grid->setFooterSummary(field, SummaryKind(qBound(0, num(FtrSum), 5)), text(FtrFormat));
        m_grid->setGroupSummary(field, SummaryKind(qBound(0, num(GrpSum), 5)), text(GrpFormat));
        const int order = num(SortOrder);
        // 1 sorts ascending and 2 descending; any other entry leaves the column unsorted.
        if (order == 1 || order == 2) sorted.append({num(SortIndex), {field, order}});
        // An empty cell would read as 0, which is the outermost group level, so the text is tested
        // too. A negative level means not grouped.
        if (num(GroupIndex) >= 0 && !text(GroupIndex).isEmpty()) groups.append({num(GroupIndex), field});
        m_grid->setColumnPosition(field, num(Position));
        const int kind = num(FldType);
        if (m_kinds) (*m_kinds)[field.toUpper()] = kind;
        if (kind == 2) m_grid->setColumnFormat(field, u",0.00"_s);
    }
    // Levels need not be consecutive, only their order counts: columns with levels 5 and 2 are
    // sorted by the second one first. The old sort is cleared because each sortBy call below adds
    // to what is there.
    std::sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    m_grid->clearSort();
    for (const auto &s : sorted)
        m_grid->sortBy(s.second.first, s.second.second == 2 ? Qt::DescendingOrder : Qt::AscendingOrder, true);
    std::sort(groups.begin(), groups.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &g : groups) grouped << g.second;
    // Called even when no row has a group level; the list is then empty.
    m_grid->groupBy(grouped);
}

void ShowGridColumnEditor(GridView *grid, QMap<QString, int> *editorKinds)
{
    // The dialog lives on the stack and runs modally, so the caller's map of editor kinds is up to
    // date when this returns.
    TFrmcxGridCust dlg(grid, editorKinds, grid ? grid->window() : nullptr);
    Ui().execDialog(&dlg);
}

void ShowSqlReports()
{
    TFormSqlRapor form;
    Ui().execDialog(&form);
}
