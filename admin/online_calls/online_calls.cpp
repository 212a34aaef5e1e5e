/*
 * Shows the dealers' calls from table MESAJ with the answers to the current one, and edits one
 * call or answer in a window of its own. Calls and answers share that table: MSG_TIP below 10 is a
 * call, from 10 on an answer whose MSG_REF holds the call's id. The list keeps its filter inside
 * the SQL text of QMesaj, where openList and searchEnter each replace one fixed line before
 * reopening. The editor works on a one-row dataset whose handlers number, stamp and check the row.
 * While the list is open, a clock timer repeats the user's presence to the database.
 */
#include "admin/online_calls/online_calls.h"

#include "admin/admin_services.h"
#include "core/app/application.h"
#include "core/data/value_lists.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/db/query_helpers.h"
#include "core/dm/data_module.h"
#include "core/export/grid_export.h"
#include "core/forms/form_building.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_model.h"
#include "core/grid/grid_view.h"
#include "core/lists/list_search.h"
#include "core/masterdata/admin_common.h"
#include "core/print/report_print.h"
#include "core/runtime/runtime_state.h"
#include "core/ui/clock.h"
#include "core/ui/data_editors.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// 300000 ms are 5 minutes between two presence reports.
constexpr int kPresenceIntervalMs = 300000;
// Lines of the list statement: the search condition stands on line kSearchLine.
constexpr int kOpenLine = 3;
// Counted from 0 after splitting at the line breaks: 0 SELECT, 1 FROM, 2 WHERE, 3 open filter, 4
// type filter, 5 search, 6 ORDER BY. A break added to or taken from the statement moves these
// numbers.
constexpr int kSearchLine = 5;

// Called by both constructors, because the editor has its own entry routine and can be opened
// before any list exists.
void registerCallLists()
{
    ValueLists &v = ValueLists::instance();
    v.put(QStringLiteral("MesajTip"), ValueLists::pairs({{0, QStringLiteral("Sınıflandırılmamış")},
                                                          {1, QStringLiteral("Problem")},
                                                          {2, QStringLiteral("İstek")}}));
    // Answer types start at 10. That limit is also written into the list's SQL and into isAnswer,
    // so a new call type must stay below it.
    v.put(QStringLiteral("CevapTip"),
          ValueLists::pairs({{10, QStringLiteral("Merkez Yanıt")}, {11, QStringLiteral("Bayi Yanıt")}}));
    v.put(QStringLiteral("MesajStatu"), ValueLists::pairs({{1, QStringLiteral("Açık")},
                                                            {5, QStringLiteral("İşlemde")},
                                                            {9, QStringLiteral("Kapalı")},
                                                            {99, QStringLiteral("İptal")}}));
}

// A date or date and time typed in the search box.
QDateTime typedDateTime(const QString &text)
{
    const QString t = text.trimmed();
    // The first format that fits the whole text wins. "05.03.2024 14:30" fails the format with
    // seconds and fits the second one; "05.03.2024" fits the third and gives midnight of that day.
    // If nothing fits, the result is an invalid QDateTime, which the caller has to check.
    for (const char *f : {"dd.MM.yyyy HH:mm:ss", "dd.MM.yyyy HH:mm", "dd.MM.yyyy", "d.M.yyyy", "yyyy-MM-dd"}) {
        const QDateTime d = QDateTime::fromString(t, QLatin1String(f));
        if (d.isValid()) return d;
    }
    return {};
}

} // namespace

// --- the list ---

TFormMesajBr::TFormMesajBr(QWidget *parent) : EditorDialog(parent)
{
    // Going away says so: the box is unticked, which sends 0.
    setCloseRule([this] {
        // Without a timer no presence was ever reported, so there is nothing to take back.
        // Unticking fires toggled, which runs onlineChanged and sends the 0 before the timer is
        // stopped.
        if (m_presence) {
            if (cbOnline->isChecked()) cbOnline->setChecked(false);
            m_presence->stop();
        }
        return true;
    });
    setObjectName(QStringLiteral("FormMesajBr"));
    setWindowTitle(QStringLiteral("Online Çağrı"));
    setAttribute(Qt::WA_DeleteOnClose);
    registerCallLists();

    QMesaj = new Dataset(this);
    QMesaj->setObjectName(QStringLiteral("QMesaj"));
    QMesaj->setReadOnly(true);
    // "WHERE 1=1" lets each filter line begin with AND or be empty. The LEFT JOIN keeps messages
    // whose dealer code has no row in SERVISLR. The starting text already holds the open filter,
    // in step with cbAcik being ticked at the start.
    QMesaj->setSql(QStringLiteral("SELECT M.MSG_ID, M.MSG_INS_USER, M.MSG_INS_DATE, M.MSG_STATU, M.MSG_KONU, M.MSG_PERSON, "
                                  "M.MSG_TAH_TRH, M.MSG_TIP, S.SER_ADI2, M.MSG_BAYI\n"
                                  "FROM MESAJ M LEFT JOIN SERVISLR S ON S.SER_KOD = M.MSG_BAYI\n"
                                  "WHERE 1=1\n"
                                  " AND MSG_STATU<9\n"
                                  "AND MSG_TIP<10\n"
                                  "\n"
                                  "ORDER BY M.MSG_ID DESC"));
    QCevap = new Dataset(this);
    QCevap->setObjectName(QStringLiteral("QCevap"));
    QCevap->setReadOnly(true);
    // Newest answer first; for equal times the higher id comes first.
    QCevap->setSql(QStringLiteral("SELECT MSG_ID, MSG_INS_DATE, MSG_TIP, MSG_PERSON, MSG_KONU, MSG_REF, MSG_BAYI\n"
                                  "FROM MESAJ WHERE MSG_REF = :MSG_ID\n"
                                  "ORDER BY MSG_INS_DATE DESC, MSG_ID DESC"));
    QCevap->setMaster(QMesaj);
    // Fetches the answers for the row the list stands on right after opening. openList relies on
    // this: it sets up the fields of QCevap without opening that dataset itself.
    QMesaj->afterOpen = [this](Dataset &) {
        QCevap->close();
        QCevap->setParam(QStringLiteral("MSG_ID"), QMesaj->value(QStringLiteral("MSG_ID")));
        QCevap->open();
    };
    DSMesaj = new DatasetModel(QMesaj, this);
    DSCevap = new DatasetModel(QCevap, this);

    auto *root = new QVBoxLayout(this);
    auto *top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("Aranan Değer"), this), 0, 0);
    top->addWidget(new QLabel(QStringLiteral("Aramak İstenilen"), this), 0, 1);
    top->addWidget(new QLabel(QStringLiteral("Sıralanan Alan"), this), 0, 2);
    auto *araBox = new QHBoxLayout;
    edAra = new QLineEdit(this);
    edAra->setObjectName(QStringLiteral("edAra"));
    // The filter lets eventFilter see Enter before the line edit and the dialog do.
    edAra->installEventFilter(this);
    btnFiltre = new QToolButton(this);
    btnFiltre->setObjectName(QStringLiteral("btnFiltre"));
    btnFiltre->setText(QStringLiteral("..."));
    araBox->addWidget(edAra);
    araBox->addWidget(btnFiltre);
    top->addLayout(araBox, 1, 0);
    edAlan = new QLineEdit(this);
    edAlan->setObjectName(QStringLiteral("edAlan"));
    edAlan->setReadOnly(true);
    top->addWidget(edAlan, 1, 1);
    lblSirali = new QLabel(this);
    lblSirali->setObjectName(QStringLiteral("lblSirali"));
    lblSirali->setMinimumWidth(140);
    top->addWidget(lblSirali, 1, 2);
    cbAcik = new QCheckBox(QStringLiteral("Açık Belgeler"), this);
    cbAcik->setObjectName(QStringLiteral("cbAcik"));
    // Ticked before toggled is connected further down, so this does not start a query while the
    // window is still being built.
    cbAcik->setChecked(true);
    top->addWidget(cbAcik, 1, 3);
    cbOnline = new QCheckBox(QStringLiteral("Online"), this);
    cbOnline->setObjectName(QStringLiteral("cbOnline"));
    top->addWidget(cbOnline, 1, 4);
    top->setColumnStretch(5, 1);
    root->addLayout(top);

    auto *split = new QSplitter(Qt::Vertical, this);
    cxGridMesaj = new GridView(split, QStringLiteral("cxGridMesaj"));
    cxGridMesaj->setModel(DSMesaj);
    DSMesaj->bindView(cxGridMesaj->treeView());
    cxGridMesaj->setEditable(false);
    cxGridCevap = new GridView(split, QStringLiteral("cxGridCevap"));
    cxGridCevap->setModel(DSCevap);
    DSCevap->bindView(cxGridCevap->treeView());
    cxGridCevap->setEditable(false);
    split->addWidget(cxGridMesaj);
    split->addWidget(cxGridCevap);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    root->addWidget(split, 1);

    auto *bar = new QHBoxLayout;
    btnDegistir = ActionButton(this, "btnDegistir", QStringLiteral("&Değiştir"), [this] { btnDegistirClick(); });
    btnYenile = ActionButton(this, "btnYenile", QStringLiteral("Yenile"), [this] { openList(); });
    btnYazdir = NamedButton(this, "btnYazdir", QStringLiteral("Yazdır"));
    btnExcel = ActionButton(this, "btnExcel", QStringLiteral("Excele Aktar"),
                            [this] { ExportGrid(QStringLiteral("E"), cxGridMesaj, true); });
    btnKapat = NamedButton(this, "btnKapat", QStringLiteral("Kapat"));
    for (QPushButton *b : {btnDegistir, btnYenile, btnYazdir, btnExcel}) bar->addWidget(b);
    bar->addStretch();
    bar->addWidget(btnKapat);
    root->addLayout(bar);

    // The action is added to the window itself so that F5 works anywhere in it; the context menu
    // only borrows it and is rebuilt for each click.
    auto *refresh = new QAction(QStringLiteral("Yenile"), this);
    refresh->setObjectName(QStringLiteral("Yenile1"));
    refresh->setShortcut(QKeySequence(Qt::Key_F5));
    refresh->setShortcutContext(Qt::WindowShortcut);
    addAction(refresh);
    cxGridMesaj->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(cxGridMesaj, &QWidget::customContextMenuRequested, this, [this, refresh](const QPoint &p) {
        QMenu m(this);
        m.addAction(refresh);
        m.exec(cxGridMesaj->mapToGlobal(p));
    });

    // Enters count as "in a row" only while the text stays as it was searched.
    connect(edAra, &QLineEdit::textChanged, this, [this] { m_enterOnce = false; });
    connect(refresh, &QAction::triggered, this, [this] { RunGuarded([this] { openList(); }); });
    connect(cbAcik, &QCheckBox::toggled, this, [this] { RunGuarded([this] { openList(); }); });
    connect(cbOnline, &QCheckBox::toggled, this, [this] { RunGuarded([this] { onlineChanged(); }); });
    connect(btnFiltre, &QToolButton::clicked, this, [this] { RunGuarded([this] { btnFiltreClick(); }); });
    connect(btnYazdir, &QPushButton::clicked, this, [this] {
        RunGuarded([this] {
            GridPrintOptions o;
            o.title = windowTitle();
            o.page.orientation = QPageLayout::Landscape;
            PreviewGrid(cxGridMesaj, o);
        });
    });
    connect(btnKapat, &QPushButton::clicked, this, &QDialog::close);
    // Clicking a cell also makes its column the search column.
    connect(cxGridMesaj, &GridView::cellClicked, this, [this](int, const QString &field) { setSearchField(field); });
    connect(cxGridMesaj, &GridView::rowDoubleClicked, this, [this](int) { RunGuarded([this] { btnDegistirClick(); }); });
    connect(cxGridMesaj, &GridView::currentRowChanged, this, [this](int row) {
        RunGuarded([this, row] {
            // Moves the dataset to the row chosen in the grid. The comparison with recNo stops the
            // round trip when openList has set the grid's row from the dataset.
            if (row >= 0 && QMesaj->isActive() && QMesaj->recNo() != row) QMesaj->setRecNo(row);
        });
    });
    connect(cxGridMesaj, &GridView::sortingChanged, this, [this] { sortingChanged(); });
    connect(cxGridCevap, &GridView::currentRowChanged, this, [this](int row) {
        if (row >= 0 && QCevap->isActive() && QCevap->recNo() != row) QCevap->setRecNo(row);
    });
    connect(cxGridCevap, &GridView::rowDoubleClicked, this, [this](int) { RunGuarded([this] { openAnswer(); }); });

    // Runs after the connections are made. The list has to be open before setSearchField, which
    // looks up the field and shows the caption that openList gave it.
    RunGuarded([this] {
        openList();
        setSearchField(QStringLiteral("MSG_KONU"));
        // The grids take their columns as the fields are now defined (captions, widths).
        cxGridMesaj->setModel(DSMesaj);
        cxGridCevap->setModel(DSCevap);
    });
    resize(1000, 620);
}

// Defined here and not in the header, where ClockTimer is only forward-declared: destroying the
// unique_ptr needs the complete type.
TFormMesajBr::~TFormMesajBr() = default;

void TFormMesajBr::openList()
{
    // Starts from the SQL the dataset has now, so a refresh or a change of cbAcik keeps the last
    // search condition.
    QStringList lines = QMesaj->sql().split(u'\n');
    // When unticked the line is emptied, not removed; removing it would move the search line from
    // 5 to 4. When ticked, statuses 9 and 99 drop out, and so do rows with a NULL status.
    lines[kOpenLine] = cbAcik->isChecked() ? QStringLiteral(" AND MSG_STATU<9") : QString();
    // The id has to be read before the close. It serves to find the same message again in the new
    // result.
    const QVariant id = QMesaj->isActive() ? QMesaj->value(QStringLiteral("MSG_ID")) : QVariant();
    QMesaj->close();
    QMesaj->setSql(lines.join(u'\n'));
    QMesaj->open();
    Dataset &m = *QMesaj;
    // Sets caption and origin of a list field. The origin is the column with its table alias, such
    // as "S.SER_ADI2", and searchEnter builds its condition from it. A field added to the SELECT
    // needs an entry here to be searchable.
    const auto label = [&](const char *f, const QString &caption, const char *origin) -> Field & {
        return m.field(QLatin1String(f)).setDisplayLabel(caption).setOrigin(QLatin1String(origin));
    };
    label("MSG_ID", QStringLiteral("Mesaj No"), "M.MSG_ID");
    label("MSG_INS_USER", QStringLiteral("Kayıt Kişi"), "M.MSG_INS_USER");
    label("MSG_INS_DATE", QStringLiteral("Kayıt Tarih"), "M.MSG_INS_DATE").setDisplayFormat(QStringLiteral("dd.MM.yyyy HH:mm")).setDisplayWidth(16);
    label("MSG_STATU", QStringLiteral("Statü"), "M.MSG_STATU").setValueList(QStringLiteral("MesajStatu"));
    label("MSG_KONU", QStringLiteral("Konu"), "M.MSG_KONU").setDisplayWidth(40);
    label("MSG_PERSON", QStringLiteral("Kişi Adı"), "M.MSG_PERSON");
    label("MSG_TAH_TRH", QStringLiteral("Tahmini Çözüm Zm"), "M.MSG_TAH_TRH").setDisplayFormat(QStringLiteral("dd.MM.yyyy HH:mm")).setDisplayWidth(16);
    label("MSG_TIP", QStringLiteral("Tip"), "M.MSG_TIP").setValueList(QStringLiteral("MesajTip")).setDisplayWidth(18);
    label("SER_ADI2", QStringLiteral("Bayi Adı"), "S.SER_ADI2").setDisplayWidth(24);
    label("MSG_BAYI", QStringLiteral("Bayi Kod"), "M.MSG_BAYI");
    // On the first opening there is no former id. A message that was closed meanwhile is no longer
    // in the result while cbAcik is ticked, so it cannot be found again.
    if (id.isValid() && !id.isNull()) QMesaj->locate(QStringLiteral("MSG_ID"), id);
    Dataset &c = *QCevap;
    c.field(QStringLiteral("MSG_ID")).setDisplayLabel(QStringLiteral("Mesaj No"));
    c.field(QStringLiteral("MSG_INS_DATE")).setDisplayLabel(QStringLiteral("Kayıt Tarih")).setDisplayFormat(QStringLiteral("dd.MM.yyyy HH:mm")).setDisplayWidth(16);
    c.field(QStringLiteral("MSG_TIP")).setDisplayLabel(QStringLiteral("Cevap Türü")).setValueList(QStringLiteral("CevapTip"));
    c.field(QStringLiteral("MSG_PERSON")).setDisplayLabel(QStringLiteral("Kişi Adı"));
    c.field(QStringLiteral("MSG_KONU")).setDisplayLabel(QStringLiteral("Cevap")).setDisplayWidth(70);
    c.field(QStringLiteral("MSG_REF")).setVisible(false);
    c.field(QStringLiteral("MSG_BAYI")).setVisible(false);
    // Brings the grid to the dataset's row; a negative record number means there is no row to
    // show.
    if (QMesaj->recNo() >= 0) cxGridMesaj->setCurrentSourceRow(QMesaj->recNo());
}

void TFormMesajBr::setSearchField(const QString &field)
{
    // An unknown name or a field that is not a plain data field is ignored, and the former search
    // column stays.
    const Field *f = QMesaj->findField(field);
    if (!f || f->kind() != FieldKind::Data) return;
    m_searchField = f->name();
    edAlan->setText(f->displayLabel());
    // With a new column the next Enter has to search again, not move to the grid.
    m_enterOnce = false;
}

void TFormMesajBr::sortingChanged()
{
    // Shows the caption of the first sorted column, or nothing when no sorted field is found.
    const QString f = cxGridMesaj->firstSortedField();
    const Field *field = QMesaj->findField(f);
    lblSirali->setText(field ? field->displayLabel() : QString());
}

bool TFormMesajBr::eventFilter(QObject *o, QEvent *e)
{
    // The first Enter searches and the second one in a row moves the focus to the grid.
    // searchEnter sets m_enterOnce only when it has run to its end, so after a refused question or
    // a wrong date the next Enter searches again.
    if (o == edAra && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (m_enterOnce) {
                m_enterOnce = false;
                cxGridMesaj->treeView()->setFocus();
            } else {
                RunGuarded([this] { searchEnter(); });
            }
            // Consumes the key; otherwise the dialog would also take Enter as a click on its
            // default button.
            return true;
        }
        m_enterOnce = false;
    }
    return QDialog::eventFilter(o, e);
}

void TFormMesajBr::searchEnter()
{
    const Field *f = QMesaj->findField(m_searchField);
    if (!f) return;
    const QString text = edAra->text();
    // An empty text would remove the search condition and load everything, so it is confirmed
    // first. "No" and "Cancel" both leave the list as it is.
    if (text.isEmpty()
        && Ui().ask(MsgKind::Confirmation, QStringLiteral("Tüm kayıtları görmek istiyor musunuz?"), BtnYesNoCancel)
               != Answer::Yes)
        return;
    // Only the list's own columns are searched; the value always travels as a parameter.
    QStringList allowed;
    // Collects the origins set in openList. They are the permitted column names, since a column
    // name cannot be passed as a parameter and goes into the SQL as text.
    for (int i = 0; i < QMesaj->fieldCount(); ++i)
        if (QMesaj->fieldAt(i).kind() == FieldKind::Data) allowed << QMesaj->fieldAt(i).origin();
    const QString column = f->origin();
    ListSearch::Condition cond;
    // Dates are searched from the typed moment on, not for equality: "05.03.2024" lists the rows
    // from 05.03.2024 00:00 onwards. A blank text leaves the condition empty and so removes the
    // former one.
    if (ListSearch::kindOfType(f->type()) == ListSearch::Date) {
        if (!text.trimmed().isEmpty()) {
            const QDateTime d = typedDateTime(text);
            if (!d.isValid()) {
                ShowWarning(QStringLiteral("Geçerli bir tarih yazınız (gg.aa.yyyy)."));
                return;
            }
            cond.line = QStringLiteral("AND %1 >= :%2").arg(checkedIdentifier(column, allowed), ListSearch::dateParam());
            cond.params.insert(ListSearch::dateParam(), d);
        }
    } else {
        cond = ListSearch::build(ListSearch::Editor::TextBox, ListSearch::kindOfType(f->type()), column, text, text, allowed);
    }
    QStringList lines = QMesaj->sql().split(u'\n');
    lines[kSearchLine] = cond.line;
    // As the dataset is closed here, openList finds it inactive and does not look for the former
    // message after a search.
    QMesaj->close();
    QMesaj->setSql(lines.join(u'\n'));
    for (auto it = cond.params.cbegin(); it != cond.params.cend(); ++it) QMesaj->setParam(it.key(), it.value());
    openList();
    m_enterOnce = true;
}

void TFormMesajBr::btnFiltreClick()
{
    const Field *f = QMesaj->findField(m_searchField);
    if (!f) return;
    // Offers a filter dialog of the grid, filled in from the search column and the search text.
    // The SQL of the list is not touched, so this comes on top of the rows already loaded.
    GridFilter filter;
    FilterCondition c;
    c.field = f->name();
    switch (ListSearch::kindOfType(f->type())) {
    case ListSearch::Numeric: {
        const QVariant n = ListSearch::parseNumber(edAra->text());
        c.op = FilterOp::Equal;
        // A text that is no number is offered as 0.
        c.value = n.isValid() ? n : QVariant(0);
        break;
    }
    case ListSearch::Date: {
        // For dates the typed text is not used; the suggestion is the last 30 days by the server's
        // clock. On 31.03. at 10:00 that is 01.03. 10:00 to 31.03. 10:00.
        const QDateTime now = ServerNow();
        c.op = FilterOp::Between;
        c.value = now.addDays(-30);
        c.value2 = now;
        break;
    }
    default:
        c.op = FilterOp::BeginsWith;
        c.value = edAra->text();
    }
    filter.conditions << c;
    cxGridMesaj->showFilterDialog(&filter);
}

void TFormMesajBr::btnDegistirClick()
{
    if (!QMesaj->hasCurrentRow()) return;
    // Covers 9 (closed) and 99 (cancelled); such rows appear only with cbAcik unticked. The
    // question guards only the opening of the editor and does not change the status.
    if (QMesaj->field(QStringLiteral("MSG_STATU")).asInteger() >= 9
        && Ui().ask(MsgKind::Confirmation, QStringLiteral("Kapanmış işlemi açmak istiyor musunuz?"), BtnYesNoCancel)
               != Answer::Yes)
        return;
    // The editor is not modal, so this returns at once. Changes saved there appear in the list
    // after its next refresh.
    ShowOnlineCallEditor(QMesaj->field(QStringLiteral("MSG_ID")).asInteger(), 0, QString());
}

void TFormMesajBr::openAnswer()
{
    // Passes the id of the answer itself, so the answer is edited. The id of the call would open
    // the call.
    if (!QCevap->hasCurrentRow()) return;
    ShowOnlineCallEditor(QCevap->field(QStringLiteral("MSG_ID")).asInteger(), 0, QString());
}

// --- presence ---

void TFormMesajBr::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Asked once per window, even if it is hidden and shown again. Users without a per_kod are not
    // asked, as no presence can be reported for them.
    if (m_asked || CurrentUser.per_kod.isEmpty()) return;
    m_asked = true;
    if (Ui().ask(MsgKind::Confirmation, QStringLiteral("Online olmak istiyor musunuz?"), BtnYesNo) == Answer::Yes)
        cbOnline->setChecked(true);
}

// Goes through the check box, so the report is sent by its toggled signal. Setting the state it
// already has sends nothing.
void TFormMesajBr::setOnline(bool on) { cbOnline->setChecked(on); }

void TFormMesajBr::onlineChanged()
{
    if (CurrentUser.per_kod.isEmpty()) return;
    // The first change starts the timer, whichever way the box went. Unticking does not stop it:
    // it goes on sending 0 until the window closes.
    if (!m_presence) {
        m_presence = AppClock().createTimer([this] { RunGuarded([this] { reportPresence(); }); });
        m_presence->start(kPresenceIntervalMs);
    }
    reportPresence();
}

void TFormMesajBr::reportPresence()
{
    if (CurrentUser.per_kod.isEmpty()) return;
    // The box is read at the moment of sending, so a timer tick reports the current state: 1 for
    // ticked, 0 for unticked.
    MainConnection().exec(QStringLiteral("SELECT SP_SET_PERSTAT(:PER_KOD, :STATU)"),
                          {{QStringLiteral("PER_KOD"), CurrentUser.per_kod},
                           {QStringLiteral("STATU"), cbOnline->isChecked() ? 1 : 0}});
}

// The argument is not used, and the result is -1 whatever happens in the guarded call.
int ShowOnlineCalls(int)
{
    RunGuarded([] { ShowSingleInstance<TFormMesajBr>(QStringLiteral("FormMesajBr")); });
    return -1;
}

// --- the editor ---

TFormMesaj *ShowOnlineCallEditor(int messageId, int callId, const QString &dealerCode)
{
    // Headquarters answers calls; it never makes a call of its own.
    if (messageId <= 0 && callId <= 0) return nullptr;
    // Stays null until the constructor has finished. The window has no parent and deletes itself
    // on closing, so a caller must not use the returned pointer after that.
    TFormMesaj *f = nullptr;
    RunGuarded([&] {
        f = new TFormMesaj(messageId, callId, dealerCode);
        f->show();
        f->raise();
        f->activateWindow();
    });
    return f;
}

TFormMesaj::TFormMesaj(int messageId, int callId, const QString &dealerCode, QWidget *parent) : EditorDialog(parent)
{
    // QMsg is still null here. The rule is therefore built inside the lambda, when the window
    // closes, and not at this point.
    setCloseRule([this] { return RefuseUnsaved({QMsg})(); });
    setObjectName(QStringLiteral("FormMesaj"));
    setWindowTitle(QStringLiteral("Online Çağrı"));
    setAttribute(Qt::WA_DeleteOnClose);
    registerCallLists();

    QMsg = new Dataset(this);
    QMsg->setObjectName(QStringLiteral("QMsg"));
    QMsg->setSql(QStringLiteral("SELECT * FROM MESAJ WHERE MSG_ID = :ID"));
    QMsg->setParam(QStringLiteral("ID"), messageId);
    // MSG_INS_DATE is not among the inserted columns; it comes back through RETURNING.
    QMsg->setInsertSql(QStringLiteral(
        "INSERT INTO MESAJ (MSG_ID, MSG_INS_USER, MSG_UPD_DATE, MSG_UPD_USER, MSG_TIP, MSG_STATU, MSG_BAYI, MSG_PERSON,\n"
        "  MSG_TEXT, MSG_REF, MSG_TAH_TRH, MSG_KAPA_TRH, MSG_KONU)\n"
        "VALUES (:MSG_ID, :MSG_INS_USER, :MSG_UPD_DATE, :MSG_UPD_USER, :MSG_TIP, :MSG_STATU, :MSG_BAYI, :MSG_PERSON,\n"
        "  :MSG_TEXT, :MSG_REF, :MSG_TAH_TRH, :MSG_KAPA_TRH, :MSG_KONU)\n"
        "RETURNING MSG_INS_DATE"));
    // Dealer, person, creator and MSG_REF are not in the update, so a change to them on an
    // existing row would not reach the table.
    QMsg->setModifySql(QStringLiteral(
        "UPDATE MESAJ SET MSG_UPD_DATE = :MSG_UPD_DATE, MSG_UPD_USER = :MSG_UPD_USER, MSG_TIP = :MSG_TIP,\n"
        "  MSG_STATU = :MSG_STATU, MSG_TEXT = :MSG_TEXT, MSG_TAH_TRH = :MSG_TAH_TRH, MSG_KAPA_TRH = :MSG_KAPA_TRH,\n"
        "  MSG_KONU = :MSG_KONU\n"
        "WHERE MSG_ID = :OLD_MSG_ID"));
    QMsg->open();
    Dataset &d = *QMsg;
    d.field(QStringLiteral("MSG_KONU")).setRequired(true).setDisplayLabel(QStringLiteral("Konu"));
    d.field(QStringLiteral("MSG_TEXT")).setDisplayLabel(QStringLiteral("Detaylı Açıklama"));
    for (const char *f : {"MSG_TAH_TRH", "MSG_KAPA_TRH", "MSG_INS_DATE"})
        d.field(QLatin1String(f)).setDisplayFormat(QStringLiteral("dd.MM.yyyy HH:mm"));
    d.field(QStringLiteral("MSG_ID")).setReadOnly(true);
    d.field(QStringLiteral("MSG_INS_DATE")).setReadOnly(true);
    d.field(QStringLiteral("MSG_INS_USER")).setReadOnly(true);
    d.field(QStringLiteral("MSG_PERSON")).setReadOnly(true);
    d.field(QStringLiteral("MSG_BAYI")).setReadOnly(true);
    // Fills an empty subject with the first 100 characters of the text; a text of 250 characters
    // gives a subject of 100. This has to come before the numbering, which depends on the subject.
    // With subject and text both empty no number is drawn from SP_NEW_MESAJ.
    d.beforePost = [](Dataset &ds) {
        Field &konu = ds.field(QStringLiteral("MSG_KONU"));
        if (konu.asString().isEmpty() && !ds.field(QStringLiteral("MSG_TEXT")).asString().isEmpty())
            konu.setValue(ds.field(QStringLiteral("MSG_TEXT")).asString().left(100));
        if (ds.state() == Dataset::Insert && !konu.asString().isEmpty())
            ds.setValue(QStringLiteral("MSG_ID"),
                        MainConnection().exec(QStringLiteral("SELECT YENINO FROM SP_NEW_MESAJ()")).value(0, 0).toInt());
    };
    // A change made here is stamped with the server's time and the user.
    connect(QMsg, &Dataset::stateChanged, this, [this](Dataset::State s) {
        // Only the change to Edit counts, so a new answer gets no update stamp. m_stamping keeps
        // the handlers from reacting to the values they write themselves.
        if (s != Dataset::Edit || m_stamping) return;
        m_stamping = true;
        QMsg->setValue(QStringLiteral("MSG_UPD_DATE"), ServerNow());
        QMsg->setValue(QStringLiteral("MSG_UPD_USER"), CurrentUser.login);
        m_stamping = false;
    });
    // Closing a call stamps the closing time; reopening keeps it.
    connect(QMsg, &Dataset::fieldValueChanged, this, [this](Field *f) {
        if (!f || m_stamping || f->name() != QLatin1String("MSG_STATU")) return;
        // Only 9 sets the time; cancelling with 99 does not. Going from 9 to 5 and back to 9
        // replaces the first closing time with the second.
        if (f->asInteger() == 9 && !f->isNull()) {
            m_stamping = true;
            QMsg->setValue(QStringLiteral("MSG_KAPA_TRH"), ServerNow());
            m_stamping = false;
        }
    });

    QRehber = new Dataset(this);
    QRehber->setObjectName(QStringLiteral("QRehber"));
    QRehber->setReadOnly(true);
    QRehber->setSql(QStringLiteral("SELECT ADI, TEL1, TEL2, TEL3, TEL4, TEL5 FROM REHBER WHERE BAYI_KOD = :BAYI ORDER BY ADI"));
    DSRehber = new DatasetModel(QRehber, this);

    auto *root = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    // Makes an edit bound to a column of QMsg. The object name is for finding the widget; the
    // second name is the column.
    const auto edit = [&](const char *name, const char *field, bool readOnly = false) {
        auto *e = new DBEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setDataBinding(QMsg, QLatin1String(field));
        if (readOnly) e->setReadOnly(true);
        return e;
    };
    auto *head = new QHBoxLayout;
    head->addWidget(edit("edMsgId", "MSG_ID", true));
    head->addWidget(new QLabel(QStringLiteral("Kayıt Tarih"), this));
    head->addWidget(edit("edInsDate", "MSG_INS_DATE", true));
    head->addWidget(new QLabel(QStringLiteral("Kayıt Kişi"), this));
    head->addWidget(edit("edInsUser", "MSG_INS_USER", true));
    form->addRow(QStringLiteral("Mesaj No"), head);
    auto *who = new QHBoxLayout;
    who->addWidget(edit("edBayi", "MSG_BAYI", true));
    who->addWidget(new QLabel(QStringLiteral("Kişi Adı"), this));
    who->addWidget(edit("edPerson", "MSG_PERSON", true));
    form->addRow(QStringLiteral("Bayi"), who);
    edKonu = edit("edKonu", "MSG_KONU");
    form->addRow(QStringLiteral("Konu"), edKonu);
    auto *text = new DBMemo(this);
    text->setObjectName(QStringLiteral("mmText"));
    text->setDataBinding(QMsg, QStringLiteral("MSG_TEXT"));
    form->addRow(QStringLiteral("Detaylı Açıklama"), text);
    root->addLayout(form);

    PanelCagri = new QWidget(this);
    PanelCagri->setObjectName(QStringLiteral("PanelCagri"));
    auto *cf = new QFormLayout(PanelCagri);
    cf->setContentsMargins(0, 0, 0, 0);
    auto *tip = new DBComboBox(PanelCagri);
    tip->setObjectName(QStringLiteral("cbTip"));
    tip->setValueList(QStringLiteral("MesajTip"));
    tip->setDataBinding(QMsg, QStringLiteral("MSG_TIP"));
    cbTip = tip;
    cf->addRow(QStringLiteral("Çağrı Tipi"), cbTip);
    auto *statu = new DBComboBox(PanelCagri);
    statu->setObjectName(QStringLiteral("cbStatu"));
    statu->setValueList(QStringLiteral("MesajStatu"));
    statu->setDataBinding(QMsg, QStringLiteral("MSG_STATU"));
    cbStatu = statu;
    cf->addRow(QStringLiteral("Statü"), cbStatu);
    // Created with the window as parent, but adding it to the panel's layout makes it a child of
    // PanelCagri, so it is hidden together with the panel.
    edTahmini = edit("edTahmini", "MSG_TAH_TRH");
    cf->addRow(QStringLiteral("Tahmini Çözüm Zm"), edTahmini);
    edKapanis = edit("edKapanis", "MSG_KAPA_TRH");
    cf->addRow(QStringLiteral("Kapanış Zamanı"), edKapanis);
    root->addWidget(PanelCagri);

    root->addWidget(new QLabel(QStringLiteral("Bayi Telefonlar"), this));
    cxGridRehber = new GridView(this, QStringLiteral("cxGridRehber"));
    cxGridRehber->setModel(DSRehber);
    DSRehber->bindView(cxGridRehber->treeView());
    cxGridRehber->setEditable(false);
    cxGridRehber->setMaximumHeight(140);
    root->addWidget(cxGridRehber);

    auto *bar = new QHBoxLayout;
    btnCevap = ActionButton(this, "btnCevap", QStringLiteral("Cevap Yaz"), [this] { btnCevapClick(); });
    btnSakla = ActionButton(this, "btnSakla", QStringLiteral("&Sakla"), [this] { btnSaklaClick(); });
    btnIptal = ActionButton(this, "btnIptal", QStringLiteral("İ&ptal"), [this] { btnIptalClick(); });
    btnKapat = NamedButton(this, "btnKapat", QStringLiteral("&Kapat"));
    bar->addWidget(btnCevap);
    bar->addStretch();
    for (QPushButton *b : {btnSakla, btnIptal, btnKapat}) bar->addWidget(b);
    root->addLayout(bar);
    connect(btnKapat, &QPushButton::clicked, this, &QDialog::close);

    // Starts a new answer from headquarters: type 10, tied to the call by MSG_REF, which is what
    // the list's answer query looks for. m_stamping keeps both handlers out while the starting
    // values are written. MSG_ID stays open until beforePost.
    if (messageId <= 0 && callId > 0) {
        m_stamping = true;
        QMsg->append();
        QMsg->setValue(QStringLiteral("MSG_BAYI"), dealerCode);
        QMsg->setValue(QStringLiteral("MSG_INS_USER"), CurrentUser.login);
        QMsg->setValue(QStringLiteral("MSG_PERSON"), CurrentUser.name);
        QMsg->setValue(QStringLiteral("MSG_TIP"), 10);
        QMsg->setValue(QStringLiteral("MSG_REF"), callId);
        QMsg->setValue(QStringLiteral("MSG_STATU"), 0);
        m_stamping = false;
    }
    // Has to follow the append: for a new answer MSG_BAYI is the dealer code just set, otherwise
    // that of the loaded row.
    QRehber->setParam(QStringLiteral("BAYI"), QMsg->value(QStringLiteral("MSG_BAYI")));
    QRehber->open();
    for (const char *f : {"TEL1", "TEL2", "TEL3", "TEL4", "TEL5"}) QRehber->field(QLatin1String(f)).setDisplayWidth(14);
    QRehber->field(QStringLiteral("ADI")).setDisplayLabel(QStringLiteral("Adı")).setDisplayWidth(24);
    cxGridRehber->setModel(DSRehber);   // the columns as now defined
    // Needs the final type and state of the row, so it comes after the append.
    showKind();
    resize(720, 600);
}

bool TFormMesaj::isAnswer() const { return QMsg->field(QStringLiteral("MSG_TIP")).asInteger() >= 10; }

void TFormMesaj::showKind()
{
    // An answer has no call type, status or solution times to edit, so the panel is hidden for it.
    // The reply button is missing while the row is new.
    PanelCagri->setVisible(!isAnswer());
    btnCevap->setVisible(QMsg->state() != Dataset::Insert);
    setWindowTitle(isAnswer() ? QStringLiteral("Online Çağrı - Cevap") : QStringLiteral("Online Çağrı"));
}

void TFormMesaj::btnSaklaClick()
{
    // If post throws, close is not reached and the window stays open with the input.
    if (QMsg->isEditing()) QMsg->post();
    close();
}

void TFormMesaj::btnIptalClick()
{
    // The changes are dropped first, so that the close rule finds nothing unsaved in QMsg.
    if (QMsg->isEditing()) QMsg->cancel();
    close();
}

void TFormMesaj::btnCevapClick()
{
    if (QMsg->isEmpty()) return;
    // A reply to an answer is tied to the call, not to the answer. From answer 57 with MSG_REF 40
    // the new row gets MSG_REF 40, the same as from call 40 itself, so the answers stay one level
    // deep.
    const int call = isAnswer() ? QMsg->field(QStringLiteral("MSG_REF")).asInteger()
                                : QMsg->field(QStringLiteral("MSG_ID")).asInteger();
    // The new editor is opened first, because its arguments are read from this window's row. The
    // close that follows still goes through the rule for unsaved changes.
    ShowOnlineCallEditor(0, call, QMsg->field(QStringLiteral("MSG_BAYI")).asString());
    close();
}
