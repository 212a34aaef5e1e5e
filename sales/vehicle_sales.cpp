/*
 * Lists vehicle sales with filters and searches, shows one sale read-only, deletes a sale and
 * builds the list and invoice printouts. Filter and search handlers in the list window compose a
 * condition and pass it to rebuild(), which rewrites the variable slots of one statement and
 * reopens TableBr. Selecting a row goes through ShowVehicleSale() to the sale window, where
 * openSale() must run first: it loads the row maps that the editors, the card buttons and
 * invoice() read. Deletion is one transaction, after which the list is read again with the same
 * filter.
 */
#include "sales/vehicle_sales.h"

#include "core/app/application.h"
#include "core/data/value_lists.h"
#include "core/db/dataset.h"
#include "core/db/db_errors.h"
#include "core/db/main_connection.h"
#include "core/db/query_helpers.h"
#include "core/db/sql_search.h"
#include "core/dm/data_module.h"
#include "core/forms/form_building.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "core/runtime/user_rights.h"
#include "core/services/neighbours.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"
#include "sales/sales_forms.h"
#include "sales/sales_services.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

namespace {

// Slots of the statement behind "WHERE 1=1": the organisation, then the filter.
constexpr int kSaleOrgLine = 3, kSaleFilterLine = 4;

// The columns the contains searches run on. boxEntered() passes the whole list to
// SearchCondition() together with the one column it wants, so a newly searchable column belongs
// here as well as in its branch there.
const QStringList &saleSearchColumns()
{
    static const QStringList c{QStringLiteral("CARI.FIRMA_ADI"), QStringLiteral("SATIS.SASE_NO"), QStringLiteral("SATIS.OTPA")};
    return c;
}

// Fills the value list "cxSatisTip", through which the TIP column of the list shows captions in
// place of codes. The static flag makes the second and later windows skip the work.
void registerSaleKinds()
{
    static bool done = false;
    if (done) return;
    done = true;
    QVector<ValueListItem> items;
    // The codes are read as UTF-8 because "İ" is not ASCII; a Latin-1 conversion would turn it
    // into two other characters and SaleKindCaption() would find no caption for it.
    for (const char *k : {"F", "İ", "R", "A", "L", "E"}) {
        const QString kind = QString::fromUtf8(k);
        items.append({kind, SaleKindCaption(kind), {}, -1, 0});
    }
    ValueLists::instance().put(QStringLiteral("cxSatisTip"), items);
}

// Turkish notation with two decimals, so 1234.5 becomes "1.234,50". A null value converts to 0 and
// prints as "0,00", not as an empty text.
QString money(const QVariant &v)
{
    return QLocale(QLocale::Turkish).toString(v.toDouble(), 'f', 2);
}

// The day without its time; null gives an empty text, so an unset date leaves its cell or editor
// blank.
QString dateText(const QVariant &v)
{
    return v.isNull() ? QString() : v.toDateTime().toString(QStringLiteral("dd.MM.yyyy"));
}

// Reads one row into a map keyed by upper-case column name, so callers look values up as
// "SATIS_NO" whatever case the server reports. No row gives an empty map, which openSale() takes
// as "not found"; further rows are ignored.
QVariantMap firstRow(const QString &sql, const QVariantMap &params)
{
    QVariantMap row;
    const PgResult r = MainConnection().exec(sql, params);
    if (r.rowCount() < 1) return row;
    for (int c = 0; c < r.columnCount(); ++c) row.insert(r.columns().at(c).name.toUpper(), r.value(0, c));
    return row;
}

} // namespace

// The code is trimmed first, so a blank-padded "F " still finds its caption. An unknown or empty
// code gives an empty text. The keys must match the codes registered in registerSaleKinds().
QString SaleKindCaption(const QString &kind)
{
    static const QHash<QString, QString> captions{
        {QStringLiteral("F"), QStringLiteral("Satış Faturası")},        {QStringLiteral("İ"), QStringLiteral("Satış İrsaliyesi")},
        {QStringLiteral("R"), QStringLiteral("Satış İrsaliyeli Fatura")}, {QStringLiteral("A"), QStringLiteral("Alış Fat.İadesi")},
        {QStringLiteral("L"), QStringLiteral("Alış İrs. İadesi")},       {QStringLiteral("E"), QStringLiteral("Alış İrs.li Fat.İadesi")}};
    return captions.value(kind.trimmed());
}

// Removes the sale with its account entries and clears its marks on the vehicle, all in one
// transaction, so an exception on the way leaves the three tables as they were. The caller handles
// the exception, as btnDeleteClick() does.
void DeleteVehicleSale(double saleNo)
{
    PgConnection &c = MainConnection();
    const QVariantMap no{{QStringLiteral("SATIS_NO"), saleNo}};
    Transaction tx(c);
    // REF_NO alone does not identify the sale's entries; the 'S' restriction leaves entries of
    // other kinds with the same number in place.
    c.exec(QStringLiteral("DELETE FROM CARIHRK WHERE REF_NO = :SATIS_NO AND CRHRK_TUR = 'S'"), no);
    // Only the marks of this sale: a later sale of the same vehicle keeps its own.
    c.exec(QStringLiteral("UPDATE ARCPRTFY SET SATIS_NO = NULL, SATIS_TRH = NULL, SATIS_CARI = NULL"
                          " WHERE SATIS_NO = :SATIS_NO AND SASE_NO = (SELECT SASE_NO FROM ASATIS WHERE SATIS_NO = :SATIS_NO)"),
           no);
    // The sale row goes last, because the update above still reads the chassis number from it.
    // Deleted earlier, the subquery would give null, no vehicle would match and the marks would
    // stay.
    c.exec(QStringLiteral("DELETE FROM ASATIS WHERE SATIS_NO = :SATIS_NO"), no);
    tx.commit();
}

// --- the list -----------------------------------------------------------------------------

TFormSatisBakA::TFormSatisBakA(QWidget *parent) : TFormListeBr(parent)
{
    // The list must be registered by the time the TIP field is tied to it further down.
    registerSaleKinds();
    setObjectName(QStringLiteral("FormSatisBakA"));
    setWindowTitle(QStringLiteral("Eski Satışlar"));
    resize(1280, 680);
    m_topPanel->hide();

    auto *panel = new QGroupBox(this);
    panel->setObjectName(QStringLiteral("PanelFiltre"));
    auto *gl = new QGridLayout(panel);
    auto label = [&](const QString &caption, int row, int col) { gl->addWidget(new QLabel(caption, panel), row, col); };
    cxOrg = new QComboBox(panel);
    cxOrg->setObjectName(QStringLiteral("cxOrg"));
    // The blank entry carries an invalid value, which rebuild() reads as "no restriction by
    // organisation".
    cxOrg->addItem(QString(), QVariant());
    cxOrg->addItem(QStringLiteral("Otomotiv"), 1);
    cxOrg->addItem(QStringLiteral("Otobüs"), 2);
    label(QStringLiteral("Organizasyon"), 0, 0);
    gl->addWidget(cxOrg, 1, 0);
    dtBas = OptionalDateBox(panel, "dtBas");
    dtBit = OptionalDateBox(panel, "dtBit");
    label(QStringLiteral("Başlangıç Tarihi"), 0, 1);
    gl->addWidget(dtBas, 1, 1);
    label(QStringLiteral("Bitiş Tarihi"), 0, 2);
    gl->addWidget(dtBit, 1, 2);
    btnFiltrele = NamedButton(panel, "btnFiltrele", QStringLiteral("Filtrele"));
    btnFiltreKaldir = NamedButton(panel, "btnFiltreKaldir", QStringLiteral("Filtreyi Kaldır"));
    gl->addWidget(btnFiltrele, 1, 3);
    gl->addWidget(btnFiltreKaldir, 1, 4);
    auto box = [&](const char *name, const QString &caption, int col, int length) {
        auto *e = new QLineEdit(panel);
        e->setObjectName(QLatin1String(name));
        e->setMaxLength(length);
        // The boxes have no button of their own: Enter is caught by eventFilter(), which starts
        // the search of that box.
        e->installEventFilter(this);
        label(caption, 2, col);
        gl->addWidget(e, 3, col);
        return e;
    };
    edSatisNo = box("edSatisNo", QStringLiteral("Satış No"), 0, 12);
    edCariKod = box("edCariKod", QStringLiteral("Cari Kod"), 1, 15);
    edFatNo = box("edFatNo", QStringLiteral("Fatura/İrs.No"), 2, 17);
    edFirma = box("edFirma", QStringLiteral("Firma Adı"), 3, 45);
    edSase = box("edSase", QStringLiteral("Şase"), 4, 30);
    edOtpa = box("edOtpa", QStringLiteral("Otpa"), 5, 20);
    // The cast is unchecked, so it relies on the base window's layout being a QVBoxLayout. Index 0
    // puts the filter panel above everything the base class has laid out.
    static_cast<QVBoxLayout *>(layout())->insertWidget(0, panel);
    connect(btnFiltrele, &QPushButton::clicked, this, Guarded([this] { btnFiltreleClick(); }));
    connect(btnFiltreKaldir, &QPushButton::clicked, this, Guarded([this] { btnFiltreKaldirClick(); }));

    btnSelect->setText(QStringLiteral("Satış Seç"));
    btnDelete->setText(QStringLiteral("Satış Sil"));
    btnExport->setText(QStringLiteral("Excel"));
    btnPrint->setText(QStringLiteral("Yazıcı"));
    btnClose->setText(QStringLiteral("Vazgeç"));
    for (QPushButton *b : {btnNew, btnEdit, btnSave}) b->hide();
    m_bottom->insertWidget(0, btnSelect);
    // Without the write right the button stays disabled, and btnDeleteClick() tests that state
    // again, so the button's state is what carries the right.
    btnDelete->setEnabled(Rights::CanWrite(CurrentUser.arac_sat));

    // Entries count from 0: SELECT is 0, FROM 1, WHERE 2, the two empty ones 3 and 4, ORDER BY 5.
    // The empty ones are the slots rebuild() fills, so adding or removing an entry before them
    // means changing kSaleOrgLine and kSaleFilterLine too. The left joins keep a sale whose
    // account, dealer or model row is missing.
    setSqlLines({QStringLiteral("SELECT SATIS.SATIS_NO, SATIS.CARIKOD, CARI.FIRMA_ADI, SATIS.TIP, SATIS.FATARIH, SATIS.FATIRSNO,"
                                " SATIS.MODEL_KOD, MODEL.ARC_MODEL_ADI, SATIS.SASE_NO, SATIS.OTPA, SATIS.BRUTTUT, SATIS.INDIRIM,"
                                " SATIS.YUZDE, SATIS.INR_YUZD, SATIS.MASRAF AS KDV, SATIS.KDVTUT, SATIS.NETTUT, SATIS.VADETRH,"
                                " SERVISLR.ORG_TIP"),
                 QStringLiteral("FROM ASATIS SATIS LEFT JOIN CARI ON SATIS.CARIKOD = CARI.CARI_KOD"
                                " LEFT JOIN SERVISLR ON SATIS.CARIKOD = SERVISLR.SER_KOD"
                                " LEFT JOIN MODEL ON SATIS.MODEL_KOD = MODEL.ARC_MODEL_KODU"),
                 QStringLiteral("WHERE 1=1"), QString(), QString(), QStringLiteral("ORDER BY SATIS.FATARIH")});
    // The fields are described before the first open, because the lines below set labels, formats
    // and visibility on them by name.
    TableBr->describeFields();
    struct Col {
        const char *name, *caption;
    };
    for (const Col &c : {Col{"SATIS_NO", "Satış No"}, Col{"CARIKOD", "Cari Kod"}, Col{"FIRMA_ADI", "Firma Adı"}, Col{"TIP", "Tip"},
                         Col{"FATARIH", "Fatura Tarihi"}, Col{"FATIRSNO", "Fatura/İrs.No"}, Col{"MODEL_KOD", "Model Kod"},
                         Col{"ARC_MODEL_ADI", "Model Adı"}, Col{"SASE_NO", "Şase No"}, Col{"OTPA", "Otpa"},
                         Col{"BRUTTUT", "Brüt Tutar"}, Col{"INDIRIM", "İndirim"}, Col{"YUZDE", "İsk. %"},
                         Col{"INR_YUZD", "İskonto"}, Col{"KDV", "KDV %"}, Col{"KDVTUT", "KDV Tutarı"}, Col{"NETTUT", "Net Tutar"},
                         Col{"VADETRH", "Vade Tarihi"}})
        TableBr->field(QLatin1String(c.name)).setDisplayLabel(QString::fromUtf8(c.caption));
    TableBr->field(QStringLiteral("ORG_TIP")).setVisible(false);
    TableBr->field(QStringLiteral("TIP")).setValueList(QStringLiteral("cxSatisTip"));
    for (const char *d : {"FATARIH", "VADETRH"}) TableBr->field(QLatin1String(d)).setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    for (const char *m : {"BRUTTUT", "INDIRIM", "INR_YUZD", "KDVTUT", "NETTUT"})
        TableBr->field(QLatin1String(m)).setDisplayFormat(QStringLiteral("#,##0.00"));
    // run() hands this name to showKeyField().
    key_field = QStringLiteral("SATIS_NO");

    // A user bound to one organisation sees only its sales.
    if (CurrentUser.org_tip == 1 || CurrentUser.org_tip == 2) {
        // The choice is fixed in the box itself, and rebuild() reads the box on each call. The
        // restriction therefore holds for date filters, box searches and the removed filter alike.
        // The cast gives findData() the same int type the entries were added with.
        cxOrg->setCurrentIndex(cxOrg->findData(int(CurrentUser.org_tip)));
        cxOrg->setEnabled(false);
    }
}

// The start date is set before the first filter runs, so the window opens on recent sales instead
// of the whole table. With the server's date at 15 March the list starts at 8 March; a blank end
// date sets no upper limit.
void TFormSatisBakA::run()
{
    showKeyField(key_field);
    dtBas->setDate(ServerNow().date().addDays(-7));
    RunGuarded([this] { btnFiltreleClick(); });
    createform(true, true, false, true, false, false);
}

// The one place where the list is queried anew. The given filter replaces the previous one instead
// of adding to it, so a box search drops the date range and a date filter drops the box search;
// only the organisation is applied every time. The filter must be empty or begin with " AND",
// since it follows "WHERE 1=1".
void TFormSatisBakA::rebuild(const QString &filter, const QVariantMap &params)
{
    TableBr->close();
    // Values of the previous filter are dropped, because the new statement may no longer name
    // their parameters.
    TableBr->clearParams();
    const QVariant org = cxOrg->currentData();
    if (org.isValid() && org.toInt() > 0) {
        // ORG_TIP is tested as a bit mask: a dealer with 3 belongs to both organisations, since 3
        // & 1 = 1 and 3 & 2 = 2, while one with 2 fails for organisation 1. A sale whose account
        // has no SERVISLR row gives null here and drops out as soon as an organisation is chosen.
        setSqlLine(kSaleOrgLine, QStringLiteral(" AND ( SERVISLR.ORG_TIP & :ORG_TIP ) > 0 "));
        TableBr->setParam(QStringLiteral("ORG_TIP"), org.toInt());
    } else {
        // The slot has to be emptied explicitly, or the condition of an earlier choice would stay
        // in the statement without its parameter.
        setSqlLine(kSaleOrgLine, QString());
    }
    setSqlLine(kSaleFilterLine, filter);
    for (auto it = params.begin(); it != params.end(); ++it) TableBr->setParam(it.key(), it.value());
    TableBr->open();
    TableBr->first();
}

// Either date may be left blank, which is how kNoDate is read, and its condition is then left out.
// With both blank the list is limited by the organisation alone.
void TFormSatisBakA::btnFiltreleClick()
{
    QStringList conditions;
    QVariantMap params;
    if (dtBas->date() > kNoDate) {
        conditions << QStringLiteral(" AND FATARIH>=:trh1");
        params.insert(QStringLiteral("trh1"), QDateTime(dtBas->date(), QTime(0, 0)));
    }
    if (dtBit->date() > kNoDate) {
        // The whole last day.
        conditions << QStringLiteral(" AND FATARIH<:trh2");
        // The upper limit is midnight of the following day and is excluded: for 31 March the
        // parameter is 1 April 00:00, so a sale stamped 31 March 17:45 is listed and one stamped 1
        // April 00:00 is not.
        params.insert(QStringLiteral("trh2"), QDateTime(dtBit->date().addDays(1), QTime(0, 0)));
    }
    rebuild(conditions.join(QString()), params);
}

// Clears the condition but not the boxes: the dates stay visible and apply again at the next
// btnFiltreleClick(). The organisation stays in force.
void TFormSatisBakA::btnFiltreKaldirClick()
{
    rebuild(QString(), {});
}

// Runs the search of a single box; the texts in the other boxes and the dates play no part.
// Invoice number and account code must match exactly, while firm, chassis and OTPA match on a part
// of the text.
void TFormSatisBakA::boxEntered(QLineEdit *box)
{
    const QString t = box->text().trimmed();
    // The text travels as a bound parameter built by SearchPattern(); only the fixed column and
    // parameter names become part of the statement.
    auto contains = [&](const char *column, const char *param) {
        rebuild(QStringLiteral(" AND ") + SearchCondition(QLatin1String(column), SearchKind::Contains, QLatin1String(param),
                                                          saleSearchColumns()),
                {{QLatin1String(param), SearchPattern(t, SearchKind::Contains)}});
    };
    if (box == edSatisNo) {
        bool ok = false;
        const qlonglong no = t.toLongLong(&ok);
        // An empty or non-numeric text ends here with a warning, before rebuild(), so the rows
        // already listed stay.
        if (!ok) {
            ShowWarning(QStringLiteral("Satış No olarak bir tam sayı yazın."));
            return;
        }
        // The number is a starting point, not an exact match: 500 lists sale 500 and those with
        // higher numbers.
        rebuild(QStringLiteral(" AND SATIS_NO>=:SAT_NO"), {{QStringLiteral("SAT_NO"), no}});
    } else if (box == edCariKod) {
        rebuild(QStringLiteral(" AND SATIS.CARIKOD=:CARIKOD"), {{QStringLiteral("CARIKOD"), t}});
    } else if (box == edFatNo) {
        rebuild(QStringLiteral(" AND SATIS.FATIRSNO=:FATIRSNO"), {{QStringLiteral("FATIRSNO"), t}});
    } else if (box == edFirma) {
        contains("CARI.FIRMA_ADI", "FIRMA");
    } else if (box == edSase) {
        contains("SATIS.SASE_NO", "SASE_NO");
    } else if (box == edOtpa) {
        contains("SATIS.OTPA", "OTPA");
    }
}

// Turns Enter in one of the six search boxes into a search. Events that are not handled go on to
// the base class, so its own filtering keeps working.
bool TFormSatisBakA::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        auto *box = qobject_cast<QLineEdit *>(watched);
        if (box && (key == Qt::Key_Return || key == Qt::Key_Enter)
            && QList<QLineEdit *>{edSatisNo, edCariKod, edFatNo, edFirma, edSase, edOtpa}.contains(box)) {
            // The search runs guarded because it is called from event delivery, where an exception
            // must not pass through Qt.
            RunGuarded([this, box] { boxEntered(box); });
            // Returning true consumes the key, so neither the box nor its parent window acts on
            // the same Enter.
            return true;
        }
    }
    return TFormListeBr::eventFilter(watched, event);
}

void TFormSatisBakA::btnSelectClick()
{
    if (!TableBr->hasCurrentRow()) return;
    const double no = TableBr->value(QStringLiteral("SATIS_NO")).toDouble();
    // A null number converts to 0 and opens nothing.
    if (no > 0) ShowVehicleSale(0, no);
}

void TFormSatisBakA::btnDeleteClick()
{
    // The enabled state is tested here too, because the method can be called without a click and
    // would otherwise skip the right set in the constructor.
    if (!btnDelete->isEnabled() || !TableBr->hasCurrentRow()) return;
    if (Ui().ask(MsgKind::Confirmation, QStringLiteral("Satış Silinsin mi?"), BtnYesNo) != Answer::Yes) return;
    // The number is taken while the row is still current; the list is closed and reopened below.
    const double no = TableBr->value(QStringLiteral("SATIS_NO")).toDouble();
    try {
        DeleteVehicleSale(no);
    } catch (const std::exception &) {
        // The transaction rolled back: nothing of the sale is removed.
        ShowError(QStringLiteral("Satış Silinmedi!"));
        return;
    }
    // The position is kept across the reopening, which repeats the query with its present filter.
    // It is capped at the new last row: after deleting row 9 of rows 0 to 9, nine rows remain and
    // row 8 becomes current.
    const int row = TableBr->recNo();
    TableBr->close();
    TableBr->open();
    if (!TableBr->isEmpty()) TableBr->setRecNo(qMin(row, TableBr->recordCount() - 1));
}

// Prints the rows as currently filtered, reading them by index so that the grid's current row does
// not move. A closed dataset yields the headings and a total of zero.
PrintDocument TFormSatisBakA::listReport() const
{
    PrintDocument doc;
    doc.page = listPageSetup();
    doc.title = QStringLiteral("AYRINTILI SATIŞ FATURASI LİSTESİ");
    doc.columns = {{QStringLiteral("Cari Kod"), 18},      {QStringLiteral("Firma Adı"), 50},
                   {QStringLiteral("Fatura Tarihi"), 18}, {QStringLiteral("Fatura/İrs.No"), 22},
                   {QStringLiteral("Fatura Tutarı"), 22, Qt::AlignRight}, {QStringLiteral("İsk. %"), 10, Qt::AlignRight}};
    doc.bands << PrintBand(PrintBand::Title, 0, doc.title) << PrintBand(PrintBand::ColumnHeader);
    double total = 0;
    for (int r = 0; TableBr->isActive() && r < TableBr->recordCount(); ++r) {
        auto v = [&](const char *f) { return TableBr->rowValue(r, QLatin1String(f)); };
        // The total adds the unrounded values, not the formatted texts.
        total += v("NETTUT").toDouble();
        doc.bands << PrintBand(PrintBand::Detail, 0, {},
                               {v("CARIKOD").toString(), v("FIRMA_ADI").toString(), dateText(v("FATARIH")),
                                v("FATIRSNO").toString(), money(v("NETTUT")), QLocale(QLocale::Turkish).toString(v("YUZDE").toDouble())});
    }
    // Four empty cells place the total in the fifth column, under the invoice amounts; a change to
    // the columns must be followed here.
    doc.bands << PrintBand(PrintBand::Summary, 0, QStringLiteral("Genel Toplam"), {QString(), QString(), QString(), QString(), money(total)});
    return doc;
}

void TFormSatisBakA::btnPrintClick()
{
    PreviewDocument(listReport(), this);
}

void ShowVehicleSales()
{
    auto *f = new TFormSatisBakA;
    f->run();
}

// --- the sale window ----------------------------------------------------------------------

namespace {

// One read-only line of the sale window. The column name also becomes part of the editor's object
// name, by which openSale() finds it.
struct Shown {
    const char *column;
    const char *caption;
};

} // namespace

// Builds the empty window; no sale is read until openSale(). The captions and columns listed here
// decide what is shown, since values without an editor are passed over.
TFormAracSatis::TFormAracSatis(QWidget *parent) : EditorDialog(parent)
{
    setObjectName(QStringLiteral("FormAracSatis"));
    setWindowTitle(QStringLiteral("Araç Satış"));
    resize(1100, 660);
    QVBoxLayout *lay = contentLayout();
    auto *top = new QHBoxLayout;
    lay->addLayout(top, 1);
    auto group = [&](const QString &caption, const QList<Shown> &values) {
        auto *g = new QGroupBox(caption, this);
        auto *gl = new QGridLayout(g);
        int row = 0;
        for (const Shown &s : values) {
            auto *e = new QLineEdit(g);
            // The name "ed" plus the column, such as "edNETTUT", is the only link between an
            // editor and its value. show() in openSale() and shown() look it up, and TIP_ADI and
            // ARA_TOPLAM are names made for computed texts.
            e->setObjectName(QStringLiteral("ed") + QLatin1String(s.column));
            e->setReadOnly(true);
            gl->addWidget(new QLabel(QString::fromUtf8(s.caption), g), row, 0);
            gl->addWidget(e, row, 1);
            ++row;
        }
        gl->setRowStretch(row, 1);
        top->addWidget(g, 1);
    };
    group(QStringLiteral("Satış"), {{"SATIS_NO", "Satış No"}, {"TIP_ADI", "Belge Tipi"}, {"FATARIH", "Fatura Tarihi"},
                                    {"SAAT", "Saat"}, {"VADETRH", "Vade Tarihi"}, {"FATIRSNO", "Fatura/İrs.No"},
                                    {"IRS_NO", "İrsaliye No"}, {"IRS_TRH", "İrsaliye Tarihi"}, {"SIP_NO", "Sipariş No"},
                                    {"SIP_TRH", "Sipariş Tarihi"}, {"ODEME_SEKLI", "Ödeme Şekli"}, {"CARIKOD", "Cari Kod"},
                                    {"FIRMA_ADI", "Firma Adı"}});
    group(QStringLiteral("Belgeler"), {{"ITH_MUS_NO", "İthal Müsaade No"}, {"ITH_MUS_TRH", "İthal Müsaade Tarihi"},
                                       {"GUM_BEY_NO", "Gümrük Beyanname No"}, {"GUM_BEY_TRH", "Gümrük Beyanname Tarihi"},
                                       {"GUM_MAK_NO", "Gümrük Makbuz No"}, {"GUM_MAK_TRH", "Gümrük Makbuz Tarihi"},
                                       {"AL_FAT_NO", "Alış Fatura No"}, {"AL_FAT_TRH", "Alış Fatura Tarihi"},
                                       {"ODE_BEL_NO", "Ödeme Belgesi No"}, {"ODE_BEL_TRH", "Ödeme Belgesi Tarihi"},
                                       {"MAKBUZ_NO", "Makbuz No"}, {"MAKBUZ_TRH", "Makbuz Tarihi"}});
    group(QStringLiteral("Araç"), {{"MODEL_KOD", "Model Kodu"}, {"ARC_MODEL_ADI", "Model Adı"}, {"MODEL_YIL", "Model Yılı"},
                                   {"SASE_NO", "Şase No"}, {"MOTOR_NO", "Motor No"}, {"RENK_KOD", "Renk Kodu"},
                                   {"RENK_ADI", "Renk Adı"}, {"MOTOR_SILIN_SAY", "Silindir Sayısı"}, {"MOTOR_HACIM", "Motor Hacmi"},
                                   {"MOTOR_GUC", "Motor Gücü"}, {"AGIRLIK", "Ağırlık"}, {"OTURMA_YERI", "Oturma Yeri"},
                                   {"BANDROL_NO", "Bandrol No"}, {"OTPA", "Otpa No"}});
    group(QStringLiteral("Tutarlar"), {{"BRUTTUT", "Brüt Toplam"}, {"YUZDE", "İskonto %"}, {"INR_YUZD", "İskonto Tutar"},
                                       {"ARA_TOPLAM", "Toplam"}, {"INDIRIM", "Garanti Tutar"}, {"MASRAF", "KDV %"},
                                       {"KDVTUT", "KDV Tutarı"}, {"NETTUT", "Genel Toplam"}, {"USD_KUR", "Dolar Kuru"},
                                       {"USD_TUTAR", "Dolar Tutarı"}});

    QAksesuar = new Dataset(&MainConnection(), this);
    QAksesuar->setObjectName(QStringLiteral("QAksesuar"));
    // The model parameter is set in openSale(), so the dataset stays closed until then. The left
    // join keeps an accessory code that has no name.
    QAksesuar->setSql(QStringLiteral("SELECT MA.AKS_KOD, A.AKSESUAR_ADI FROM MODELAKS MA"
                                     " LEFT JOIN AKSESUAR A ON A.AKSESUAR_KODU = MA.AKS_KOD"
                                     " WHERE MA.MODEL_KOD = :MODEL_KOD ORDER BY MA.AKS_KOD"));
    QAksesuar->setReadOnly(true);
    auto *accessories = new QGroupBox(QStringLiteral("Standart Aksesuarlar"), this);
    auto *al = new QVBoxLayout(accessories);
    gridAksesuar = new GridView(accessories, QStringLiteral("gridAksesuar"));
    gridAksesuar->setModel(new DatasetModel(QAksesuar, this));
    gridAksesuar->setEditable(false);
    al->addWidget(gridAksesuar);
    accessories->setMaximumHeight(170);
    lay->addWidget(accessories);

    // The sale is shown read-only: nothing to keep, every way out just closes.
    btnAracKarti = addButton("btnAracKarti", QStringLiteral("Araç Kartı"), [this] {
        // The chassis is read at the click, so the button follows the sale loaded last. The card
        // function is optional and is tested before the call.
        const QString chassis = m_sale.value(QStringLiteral("SASE_NO")).toString();
        if (!chassis.isEmpty() && Neighbours().showVehicleCard) Neighbours().showVehicleCard(chassis, false);
    });
    btnModelKarti = addButton("btnModelKarti", QStringLiteral("Model Kartı"), [this] {
        // This is the model settled by openSale(), which may come from the portfolio and differ
        // from the one in the sale row.
        const QString model = m_vehicle.value(QStringLiteral("MODEL_KOD")).toString();
        if (!model.isEmpty()) EditVehicleModel(model, false);
    });
    btnFaturaKes = addButton("btnFaturaKes", QStringLiteral("Fatura Kes"), [this] { PreviewDocument(invoice(), this); });
    btnKapat = addCloseButton(QStringLiteral("Kapat"), "btnKapat");
}

// Loads the sale, its buyer and its vehicle, then fills the editors. Returns false when the number
// is unknown, before an editor is touched. The order matters: the buyer and portfolio are found
// through the sale, and the model, colour and accessories through the vehicle settled from both.
bool TFormAracSatis::openSale(double no)
{
    m_sale = firstRow(QStringLiteral("SELECT * FROM ASATIS WHERE SATIS_NO = :NO"), {{QStringLiteral("NO"), no}});
    if (m_sale.isEmpty()) return false;
    m_buyer = firstRow(QStringLiteral("SELECT * FROM CARI WHERE CARI_KOD = :KOD"),
                       {{QStringLiteral("KOD"), m_sale.value(QStringLiteral("CARIKOD"))}});
    const QVariantMap portfolio = firstRow(QStringLiteral("SELECT * FROM ARCPRTFY WHERE SASE_NO = :SASE"),
                                           {{QStringLiteral("SASE"), m_sale.value(QStringLiteral("SASE_NO"))}});
    // The vehicle as the portfolio holds it, else as the sale names it.
    auto pick = [&](const char *portfolioColumn, const char *saleColumn) {
        const QVariant v = portfolio.value(QLatin1String(portfolioColumn));
        // Null and empty text both count as "not held", and a missing portfolio row gives null for
        // each column, so the sale's value steps in. The two column names are separate because
        // they can differ, as RENK_KOD and RENKKOD do.
        return v.isNull() || v.toString().isEmpty() ? m_sale.value(QLatin1String(saleColumn)) : v;
    };
    m_vehicle.clear();
    m_vehicle.insert(QStringLiteral("MODEL_KOD"), pick("MODEL_KOD", "MODEL_KOD"));
    m_vehicle.insert(QStringLiteral("RENK_KOD"), pick("RENK_KOD", "RENKKOD"));
    m_vehicle.insert(QStringLiteral("MOTOR_NO"), pick("MOTOR_NO", "MOTOR_NO"));
    const QVariantMap model = firstRow(QStringLiteral("SELECT ARC_MODEL_ADI, MODEL_YIL, MOTOR_SILIN_SAY, MOTOR_HACIM, MOTOR_GUC,"
                                                      " AGIRLIK, OTURMA_YERI FROM MODEL WHERE ARC_MODEL_KODU = :KOD"),
                                       {{QStringLiteral("KOD"), m_vehicle.value(QStringLiteral("MODEL_KOD"))}});
    for (auto it = model.begin(); it != model.end(); ++it) m_vehicle.insert(it.key(), it.value());
    const QVariant year = pick("MODEL_YIL", "MODEL_YIL");
    // The vehicle's own year overrides the model's: with 2005 in MODEL and 2006 in the portfolio,
    // 2006 is shown. A null or zero year leaves the model's value standing.
    if (!year.isNull() && year.toInt() > 0) m_vehicle.insert(QStringLiteral("MODEL_YIL"), year);
    // One colour code can occur under several models. True sorts before false with DESC, so the
    // row of this vehicle's model is preferred and another model's name serves when it has none.
    m_vehicle.insert(QStringLiteral("RENK_ADI"),
                     SalesValue(QStringLiteral("SELECT ARC_RENK_ADI FROM RENK WHERE ARC_RENK_KODU = :RENK"
                                               " ORDER BY (MODEL_KOD = :MODEL) DESC, RENK_TIP LIMIT 1"),
                                {{QStringLiteral("RENK"), m_vehicle.value(QStringLiteral("RENK_KOD"))},
                                 {QStringLiteral("MODEL"), m_vehicle.value(QStringLiteral("MODEL_KOD"))}}));

    auto show = [this](const QString &column, const QString &text) {
        // The select fetches whole rows, so many columns have no editor; they are skipped
        // silently.
        if (auto *e = findChild<QLineEdit *>(QStringLiteral("ed") + column)) {
            e->setText(text);
            e->setCursorPosition(0);   // a long name reads from its start
        }
    };
    // A first pass writes the plain values of the sale row. The steps after it overwrite some of
    // the same editors, so they must stay behind this loop.
    for (auto it = m_sale.begin(); it != m_sale.end(); ++it) {
        const QVariant &v = it.value();
        const bool date = v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate;
        show(it.key(), v.isNull() ? QString() : date ? dateText(v) : v.toString());
    }
    for (const char *m : {"BRUTTUT", "INR_YUZD", "INDIRIM", "KDVTUT", "NETTUT", "USD_TUTAR"})
        show(QLatin1String(m), money(m_sale.value(QLatin1String(m))));
    // The first pass shows a timestamp as a date; this puts its time of day in place.
    show(QStringLiteral("SAAT"), m_sale.value(QStringLiteral("SAAT")).toDateTime().toString(QStringLiteral("hh:mm")));
    // Fixed notation without decimals keeps a large number from appearing with an exponent.
    show(QStringLiteral("SATIS_NO"), QString::number(no, 'f', 0));
    show(QStringLiteral("TIP_ADI"), SaleKindCaption(m_sale.value(QStringLiteral("TIP")).toString()));
    // Gross less discount, worked out here: 1000 and 50 give "950,00". INDIRIM is shown on its own
    // line and is not subtracted.
    show(QStringLiteral("ARA_TOPLAM"), money(m_sale.value(QStringLiteral("BRUTTUT")).toDouble()
                                             - m_sale.value(QStringLiteral("INR_YUZD")).toDouble()));
    show(QStringLiteral("FIRMA_ADI"), m_buyer.value(QStringLiteral("FIRMA_ADI")).toString());
    // Written last so that the settled model, colour and engine number replace those the sale row
    // put in the same editors.
    for (auto it = m_vehicle.begin(); it != m_vehicle.end(); ++it) show(it.key(), it.value().isNull() ? QString() : it.value().toString());

    QAksesuar->close();
    QAksesuar->setParam(QStringLiteral("MODEL_KOD"), m_vehicle.value(QStringLiteral("MODEL_KOD")));
    QAksesuar->open();
    SetFieldCaption(QAksesuar, "AKS_KOD", "Aksesuar Kodu");
    SetFieldCaption(QAksesuar, "AKSESUAR_ADI", "Aksesuar Adı");
    ApplyFieldCaptions(gridAksesuar, QAksesuar);
    QAksesuar->field(QStringLiteral("AKS_KOD")).setDisplayLabel(QStringLiteral("Aksesuar Kodu"));
    QAksesuar->field(QStringLiteral("AKSESUAR_ADI")).setDisplayLabel(QStringLiteral("Aksesuar Adı"));

    // The same conditions the click handlers test, so a button is enabled only when its click has
    // something to open.
    btnAracKarti->setEnabled(bool(Neighbours().showVehicleCard) && !m_sale.value(QStringLiteral("SASE_NO")).toString().isEmpty());
    btnModelKarti->setEnabled(!m_vehicle.value(QStringLiteral("MODEL_KOD")).toString().isEmpty());
    return true;
}

// Gives 0 while no sale is loaded, the same value ShowVehicleSale() returns for an unknown number.
double TFormAracSatis::saleNo() const
{
    return m_sale.value(QStringLiteral("SATIS_NO")).toDouble();
}

// Returns the text as formatted for display, looked up by column name; a name without an editor
// gives an empty text.
QString TFormAracSatis::shown(const QString &column) const
{
    const auto *e = findChild<QLineEdit *>(QStringLiteral("ed") + column);
    return e ? e->text() : QString();
}

// Builds the page from the loaded rows, not from the editors, so openSale() must have succeeded.
// The document kind decides the layout: a dispatch note has four columns and ends after the
// vehicle line, other kinds have seven columns, totals and the amount in words.
PrintDocument TFormAracSatis::invoice() const
{
    const QString kind = m_sale.value(QStringLiteral("TIP")).toString().trimmed();
    const bool prices = kind != QStringLiteral("İ");   // a dispatch note carries no prices
    auto b = [this](const char *c) { return m_buyer.value(QLatin1String(c)).toString(); };
    auto s = [this](const char *c) { return m_sale.value(QLatin1String(c)); };

    PrintDocument doc;
    doc.page.fontPt = 9;
    doc.page.fitToWidth = true;
    doc.title = QLocale(QLocale::Turkish).toUpper(SaleKindCaption(kind));
    doc.bands << PrintBand(PrintBand::Title, 0, doc.title);
    // Missing buyer values leave their lines empty instead of moving the others up. Trimming the
    // joined SEMT and ILI removes the stray space when one of them is missing.
    const QStringList address{b("CARI_KOD"),
                              b("FIRMA_ADI"),
                              b("ADRES_1"),
                              b("ADRES_2"),
                              QString(b("SEMT") + QLatin1Char(' ') + b("ILI")).trimmed(),
                              QStringLiteral("V.D.: ") + b("VD") + QStringLiteral("   V.N.: ") + b("VN")};
    const QStringList numbers{QStringLiteral("Tarih       : ") + dateText(s("FATARIH")),
                              QStringLiteral("Satış No :") + QLatin1Char(' ') + QString::number(s("SATIS_NO").toDouble(), 'f', 0),
                              QStringLiteral("Belge No  : ") + s("FATIRSNO").toString(),
                              QStringLiteral("Sipariş No: ") + s("SIP_NO").toString()};
    // Two halves, so that a long firm name or address line has room.
    doc.bands << PrintBand(PrintBand::Blocks, 0, {}, {address.join(u'\n'), numbers.join(u'\n')});

    // One vehicle line: the sale's vehicle.
    const QString unitPrice = money(s("BRUTTUT"));
    if (prices) {
        // The chassis column holds a whole chassis number (17 characters and more).
        doc.columns = {{QStringLiteral("Şase No"), 36},       {QStringLiteral("Model Adı"), 38},
                       {QStringLiteral("Birim"), 8},          {QStringLiteral("Miktar"), 9, Qt::AlignRight},
                       {QStringLiteral("KDV %"), 8, Qt::AlignRight}, {QStringLiteral("Birim Fiyat"), 19, Qt::AlignRight},
                       {QStringLiteral("Tutar"), 19, Qt::AlignRight}};
    } else {
        doc.columns = {{QStringLiteral("Şase No"), 36}, {QStringLiteral("Model Adı"), 50}, {QStringLiteral("Birim"), 12},
                       {QStringLiteral("Miktar"), 12, Qt::AlignRight}};
    }
    doc.bands << PrintBand(PrintBand::ColumnHeader);
    // These four cells fit the short layout; the three price cells added below bring the line to
    // the seven columns of the priced one. Cells and columns must change together.
    QStringList line{s("SASE_NO").toString(), m_vehicle.value(QStringLiteral("ARC_MODEL_ADI")).toString(), QStringLiteral("ADET"),
                     QStringLiteral("1")};
    // The quantity is fixed at 1, so the unit price and the line amount are the same gross figure.
    if (prices) line << QLocale(QLocale::Turkish).toString(s("MASRAF").toDouble()) << unitPrice << unitPrice;
    doc.bands << PrintBand(PrintBand::Detail, 0, {}, line);

    if (prices) {
        QStringList totals;
        const double discount = s("INR_YUZD").toDouble();
        // Without a discount the gross equals the "Toplam" line and is left out. With 1000 gross
        // and 50 discount the block reads 1.000,00, then 50,00, then 950,00.
        if (discount != 0) totals << QStringLiteral("Brüt Toplam  : ") + money(s("BRUTTUT"));
        totals << QStringLiteral("İskonto Tutar: ") + money(discount);
        if (s("INDIRIM").toDouble() != 0) totals << QStringLiteral("Garanti Tutar: ") + money(s("INDIRIM"));
        // Only this subtotal is calculated; the tax and the grand total are printed as stored in
        // the sale.
        totals << QStringLiteral("Toplam          : ") + money(s("BRUTTUT").toDouble() - discount)
               << QStringLiteral("KDV Tutarı    : ") + money(s("KDVTUT")) << QStringLiteral("Genel Toplam: ") + money(s("NETTUT"));
        // The empty first block keeps the left half free and puts the totals in the right one.
        doc.bands << PrintBand(PrintBand::Blocks, 0, {}, {QString(), totals.join(u'\n')});
        doc.bands << PrintBand(PrintBand::Criteria, 0, AmountToWords(s("NETTUT").toDouble()) + QStringLiteral(" TL"));
    }
    return doc;
}

// Runs the sale window modally and returns the sale's number once it is closed, however it was
// closed. An unknown number returns 0 without showing a window. The mode has no effect.
double ShowVehicleSale(int mode, double saleNo)
{
    Q_UNUSED(mode);
    TFormAracSatis f;
    if (!f.openSale(saleNo)) return 0;
    Ui().execDialog(&f);
    return f.saleNo();
}
