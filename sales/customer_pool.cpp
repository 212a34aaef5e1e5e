/*
 * Lets headquarters browse a pool of service customers and read the log of calls held with each
 * one. The list binds one pool type into a fixed SELECT and rewrites a single reserved line of it
 * when the call or city choice changes. Opening a row passes its PM_ID to a detail form, which
 * loads that row and shows its calls in a grid driven by a master link. Both forms build on the
 * same column list, join and captions, so a column added to the SELECT reaches both. The two entry
 * routines at the end create the forms and turn their outcome into an int.
 */
#include "sales/customer_pool.h"

#include "core/app/application.h"
#include "core/data/value_lists.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/forms/form_building.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "core/ui/data_editors.h"
#include "core/ui/ui_service.h"
#include "sales/sales_services.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace {

// Statement lines of the list: the pool type stays in line 2, the search in 3, the filter in 4.
constexpr int kPoolFilterLine = 4;

// Fills the two value lists that translate the codes of the call log. openRecord() names them in
// its field definitions, so the detail constructor runs this first.
void registerPoolLists()
{
    // The flag makes later detail forms skip the work: the lists are put once per run and stay as
    // they are.
    static bool done = false;
    if (done) return;
    done = true;
    // The contact type is stored as a letter, so these keys are strings. With the pair T and
    // "Telefon", an ARAMA_SEKLI of "T" reads "Telefon" in the grid.
    ValueLists::instance().put(QStringLiteral("cxAramaSekli"),
                               ValueLists::pairs({{QStringLiteral("T"), QStringLiteral("Telefon")},
                                                  {QStringLiteral("F"), QStringLiteral("Faks")},
                                                  {QStringLiteral("M"), QStringLiteral("Mail")},
                                                  {QStringLiteral("Y"), QStringLiteral("Yerinde")},
                                                  {QStringLiteral("S"), QStringLiteral("SMS")},
                                                  {QStringLiteral("Z"), QStringLiteral("Diğer")}}));
    // The call result is stored as a number, so these keys are ints and must keep that type. The
    // numbers have gaps (2, then 10), so a position in the list must not be used as a code.
    ValueLists::instance().put(QStringLiteral("cxAramaStatu"),
                               ValueLists::pairs({{1, QStringLiteral("Olumlu Cevap")},
                                                  {2, QStringLiteral("Tekrar Görüşülecek")},
                                                  {10, QStringLiteral("Olumsuz Cevap")},
                                                  {20, QStringLiteral("Ulaşılamıyor")},
                                                  {30, QStringLiteral("Aracı Satmış")}}));
}

// The captions the list and the detail share.
void definePoolFields(Dataset *d)
{
    // Names here must match the result columns of poolColumns(). The four hidden entries at the
    // end are selected but carry no caption, because neither form shows them.
    DefineFields(d, {{.name = "PM_ID", .caption = "Kayıt No"},
                     {.name = "INS_DATE", .caption = "Tarih", .format = "dd.MM.yyyy"},
                     {.name = "INS_USER", .caption = "Kullanıcı"},
                     {.name = "BAYI_KOD", .caption = "Bayi Kod"},
                     {.name = "CARI_KOD", .caption = "Cari Kod"},
                     {.name = "SASE_NO", .caption = "Şase No"},
                     {.name = "PLAKA_NO", .caption = "Plaka"},
                     {.name = "MODEL_KOD", .caption = "Model"},
                     {.name = "ARC_MODEL_ADI", .caption = "Model Adı"},
                     {.name = "MODEL", .caption = "Ana Model"},
                     {.name = "MODEL_TRH", .caption = "Model Yıl"},
                     {.name = "TESLIM_TRH", .caption = "Traf.Çıkış", .format = "dd.MM.yyyy"},
                     {.name = "SON_GELIS_TRH", .caption = "Son Geliş", .format = "dd.MM.yyyy"},
                     {.name = "SON_GELIS_KM", .caption = "Son Km", .format = "#,##0"},
                     {.name = "PM_AD", .caption = "Müşteri Adı"},
                     {.name = "PM_AD2", .caption = "Adı (Devamı)"},
                     {.name = "PM_YETAD", .caption = "Yetkili Adı"},
                     {.name = "PM_YETSOY", .caption = "Yetkili Soyad"},
                     {.name = "PM_CINSIYET", .caption = "Firma/Şahıs"},
                     {.name = "PM_ADRES1", .caption = "Adres"},
                     {.name = "PM_ADRES2", .caption = "Adres 2"},
                     {.name = "PM_PK", .caption = "Posta Kodu"},
                     {.name = "PM_SEMT", .caption = "İlçe"},
                     {.name = "PM_IL", .caption = "İl"},
                     {.name = "PM_TEL1", .caption = "Tel1"},
                     {.name = "PM_TEL2", .caption = "Tel2"},
                     {.name = "PM_TEL3", .caption = "Cep1"},
                     {.name = "PM_TEL4", .caption = "Cep2"},
                     {.name = "PM_FAKS", .caption = "Faks"},
                     {.name = "PM_EMAIL", .caption = "E-Mail"},
                     {.name = "PM_URL", .caption = "Web"},
                     {.name = "PM_SEKTOR", .caption = "Sektör"},
                     {.name = "PM_STATU", .caption = "Durum"},
                     {.name = "PM_NOT", .caption = "Notlar"},
                     {.name = "ANKET_ID", .caption = "Anket"},
                     {.name = "KAMP_KOD", .caption = "Kampanya Kodu"},
                     {.name = "PM_TIP", .hidden = true},
                     {.name = "PM_MESLEK", .hidden = true},
                     {.name = "PM_NO", .hidden = true},
                     {.name = "GELIS_ADET", .hidden = true}});
}

// One SELECT list for both forms, built on the first call and returned by reference afterwards. It
// relies on the aliases P and M that poolFrom() declares, so an alias has to be changed in both.
const QString &poolColumns()
{
    static const QString c = QStringLiteral(
        "SELECT P.PM_ID, P.PM_TIP, P.INS_DATE, P.INS_USER, P.BAYI_KOD, P.CARI_KOD, P.SASE_NO, P.PLAKA_NO, P.MODEL_KOD,"
        " M.ARC_MODEL_ADI, M.MODEL, P.MODEL_TRH, P.TESLIM_TRH, P.SON_GELIS_TRH, P.SON_GELIS_KM, P.PM_AD, P.PM_AD2,"
        " P.PM_YETAD, P.PM_YETSOY, P.PM_CINSIYET, P.PM_ADRES1, P.PM_ADRES2, P.PM_PK, P.PM_SEMT, P.PM_IL, P.PM_TEL1,"
        " P.PM_TEL2, P.PM_TEL3, P.PM_TEL4, P.PM_FAKS, P.PM_EMAIL, P.PM_URL, P.PM_SEKTOR, P.PM_STATU, P.PM_NOT,"
        " P.ANKET_ID, P.KAMP_KOD, P.PM_MESLEK, P.PM_NO, P.GELIS_ADET");
    return c;
}

// The LEFT JOIN keeps customers whose model code has no row in MODEL. They appear with an empty
// ARC_MODEL_ADI and MODEL instead of dropping out of the list.
const QString &poolFrom()
{
    static const QString f = QStringLiteral("FROM PMSERVIS P LEFT JOIN MODEL M ON P.MODEL_KOD = M.ARC_MODEL_KODU");
    return f;
}

} // namespace

// --- the list -----------------------------------------------------------------------------

TFormSerMusHavuzBr::TFormSerMusHavuzBr(int poolType, QWidget *parent) : TFormListeBr(parent), m_poolType(poolType)
{
    // Builds the filter panel first, then the statement and its fields, and connects the combo
    // boxes last. Filling them therefore cannot trigger a query on a half-built form.
    setObjectName(QStringLiteral("FormSerMusHavuzBr"));
    setWindowTitle(QStringLiteral("Servis Müşteri Havuzu"));
    resize(1200, 640);

    auto *panel = new QGroupBox(this);
    panel->setObjectName(QStringLiteral("PanelFiltre"));
    auto *hl = new QHBoxLayout(panel);
    hl->addWidget(new QLabel(QStringLiteral("Filtrele"), panel));
    cxFiltre = new QComboBox(panel);
    cxFiltre->setObjectName(QStringLiteral("cxFiltre"));
    cxFiltre->addItems({QStringLiteral("Tümü"), QStringLiteral("Görüşülmemiş Müşteriler"), QStringLiteral("Görüşülmüş Müşteriler")});
    hl->addWidget(cxFiltre);
    hl->addSpacing(20);
    hl->addWidget(new QLabel(QStringLiteral("İl Filtresi"), panel));
    cxIl = new QComboBox(panel);
    cxIl->setObjectName(QStringLiteral("cxIl"));
    cxIl->setMinimumWidth(160);
    // The empty first item stands for no city. applyFilter() tests for index 0, so this item has
    // to stay first.
    cxIl->addItem(QString());
    // Read once while the form is built, across the pool types. Null and empty cities are left
    // out, so the empty item above stays the single blank choice.
    const PgResult cities = MainConnection().exec(
        QStringLiteral("SELECT DISTINCT PM_IL FROM PMSERVIS WHERE PM_IL IS NOT NULL AND PM_IL <> '' ORDER BY PM_IL"));
    for (int r = 0; r < cities.rowCount(); ++r) cxIl->addItem(cities.value(r, 0).toString());
    hl->addWidget(cxIl);
    hl->addStretch(1);
    // The cast relies on the base form having a vertical box as its layout. Index 1 places the
    // panel just after the first item of that box.
    static_cast<QVBoxLayout *>(layout())->insertWidget(1, panel);

    setSqlLines({poolColumns(), poolFrom(), QStringLiteral("WHERE P.PM_TIP=:PM_TIP"), QString(), QString(),
                 QStringLiteral("ORDER BY P.PM_ID")});
    // Set before describeFields(), since the WHERE already contains :PM_TIP. The value stays the
    // same for the life of the form.
    TableBr->setParam(QStringLiteral("PM_TIP"), m_poolType);
    TableBr->describeFields();
    definePoolFields(TableBr);

    btnEdit->setText(QStringLiteral("&Görüşme Detayı"));
    connect(cxFiltre, &QComboBox::currentIndexChanged, this, Guarded([this] { applyFilter(); }));
    connect(cxIl, &QComboBox::currentIndexChanged, this, Guarded([this] { applyFilter(); }));
}

// The two choices are joined into one condition line. With index 2 and the city "ANKARA" it reads
// " AND EXISTS (...) AND P.PM_IL = :PM_IL"; with index 0 and no city it is empty and the whole
// pool is listed.
void TFormSerMusHavuzBr::applyFilter()
{
    // Choices made before the first show run no query. FormShow() sets the flag and then calls
    // this itself.
    if (!m_shownOnce) return;
    QString condition;
    switch (cxFiltre->currentIndex()) {
    case 1: condition = QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM PMSERVISARA A WHERE A.PM_ID = P.PM_ID)"); break;
    case 2: condition = QStringLiteral(" AND EXISTS (SELECT 1 FROM PMSERVISARA A WHERE A.PM_ID = P.PM_ID)"); break;
    default: break;
    }
    // The city travels as a parameter, not as part of the SQL text, so an apostrophe in a name
    // cannot break the statement.
    const QString city = cxIl->currentIndex() > 0 ? cxIl->currentText() : QString();
    if (!city.isEmpty()) condition += QStringLiteral(" AND P.PM_IL = :PM_IL");
    // The dataset is closed before its statement changes and reopened after the parameter is set.
    // A new :PM_IL condition thus never runs with the city of the previous choice.
    TableBr->close();
    setSqlLine(kPoolFilterLine, condition);
    TableBr->setParam(QStringLiteral("PM_IL"), city);
    TableBr->open();
    TableBr->first();
}

// Runs on each show, but the start filter is applied on the first one alone, so a later show keeps
// the user's choices.
void TFormSerMusHavuzBr::FormShow()
{
    TFormListeBr::FormShow();
    // Exports are for administrators; the list opens on the customers called at least once.
    btnExport->setVisible(CurrentUser.u_type == QLatin1String("A"));
    btnNew->hide();
    btnDelete->hide();
    btnSave->hide();
    btnPrint->hide();
    if (m_shownOnce) return;
    // Must be set before applyFilter() below, which returns at once while the flag is false.
    m_shownOnce = true;
    // Without the blocker, moving the combo box to index 2 would fire its connection and query the
    // list, and the explicit call below would query it a second time.
    const QSignalBlocker block(cxFiltre);
    cxFiltre->setCurrentIndex(2);
    RunGuarded([this] { applyFilter(); });
}

// The id is taken before the detail opens, because the refresh afterwards rereads the rows and the
// position has to be found again by key. Without a current row nothing happens.
void TFormSerMusHavuzBr::btnEditClick()
{
    if (!TableBr->hasCurrentRow()) return;
    const int id = TableBr->value(QStringLiteral("PM_ID")).toInt();
    ShowServiceCustomerPoolRecord(id);
    TableBr->refresh();
    TableBr->locate(QStringLiteral("PM_ID"), id);
}

// --- the detail ---------------------------------------------------------------------------

TFormSerMusHavuz::TFormSerMusHavuz(QWidget *parent) : EditorDialog(parent)
{
    registerPoolLists();
    setObjectName(QStringLiteral("FormSerMusHavuz"));
    setWindowTitle(QStringLiteral("Servis Müşteri Havuzu Detay"));
    resize(1000, 680);

    QHavuz = new Dataset(this);
    QHavuz->setObjectName(QStringLiteral("QHavuz"));
    // Keyed by PM_ID alone, so the detail finds a customer whatever its pool type.
    QHavuz->setSql(poolColumns() + QLatin1Char(' ') + poolFrom() + QStringLiteral(" WHERE P.PM_ID = :PM_ID"));
    QHavuz->setReadOnly(true);
    QArama = new Dataset(this);
    QArama->setObjectName(QStringLiteral("QArama"));
    QArama->setSql(QStringLiteral("SELECT A.PM_ID, A.ARAMA_ID, A.INS_BAYI, S.SER_ADI2, A.INS_DATE, A.INS_USER, A.ARAMA_SEKLI,"
                                  " A.ARAMA_NOT, A.ARAMA_STATU, A.ARAMA_SONRA FROM PMSERVISARA A"
                                  " LEFT JOIN SERVISLR S ON S.SER_KOD = A.INS_BAYI WHERE A.PM_ID = :PM_ID ORDER BY A.ARAMA_ID"));
    QArama->setReadOnly(true);
    // The :PM_ID of the call statement is supplied by the field of the same name in the pool row.
    // PM_ID must therefore stay in poolColumns().
    QArama->setMaster(QHavuz);

    auto *fields = new QGroupBox(this);
    auto *gl = new QGridLayout(fields);
    struct Shown {
        const char *field, *caption;
        int row, col, span;
    };
    // Each entry gives the label cell and the editor's width in a grid of six columns, label and
    // editor alternating. PM_AD at column 2, row 0 style positions follow one rule: with col 0 and
    // span 3 its editor covers columns 1 to 3, which leaves column 4 free for the next label.
    const Shown shown[] = {
        {"PM_ID", "Kayıt No", 0, 0, 1},        {"INS_DATE", "Tarih", 0, 2, 1},          {"INS_USER", "Kullanıcı", 0, 4, 1},
        {"BAYI_KOD", "Bayi Kod", 1, 0, 1},      {"CARI_KOD", "Cari Kod", 1, 2, 1},      {"PM_CINSIYET", "Firma/Şahıs", 1, 4, 1},
        {"PM_AD", "Müşteri Adı", 2, 0, 3},      {"PM_AD2", "Adı (Devamı)", 2, 4, 1},    {"PM_YETAD", "Yetkili Adı", 3, 0, 1},
        {"PM_YETSOY", "Yetkili Soyad", 3, 2, 1}, {"PM_SEKTOR", "Sektör", 3, 4, 1},       {"PM_ADRES1", "Adres", 4, 0, 3},
        {"PM_ADRES2", "", 4, 4, 1},             {"PM_PK", "Posta Kodu", 5, 0, 1},       {"PM_SEMT", "İlçe", 5, 2, 1},
        {"PM_IL", "İl", 5, 4, 1},               {"PM_TEL1", "Tel1", 6, 0, 1},           {"PM_TEL2", "Tel2", 6, 2, 1},
        {"PM_FAKS", "Faks", 6, 4, 1},           {"PM_TEL3", "Cep1", 7, 0, 1},           {"PM_TEL4", "Cep2", 7, 2, 1},
        {"PM_EMAIL", "E-Mail", 7, 4, 1},        {"SASE_NO", "Şase No", 8, 0, 1},        {"PLAKA_NO", "Plaka", 8, 2, 1},
        {"PM_URL", "Web", 8, 4, 1},             {"MODEL_KOD", "Model", 9, 0, 1},        {"ARC_MODEL_ADI", "Model Adı", 9, 2, 1},
        {"MODEL", "Ana Model", 9, 4, 1},        {"MODEL_TRH", "Model Yıl", 10, 0, 1},   {"TESLIM_TRH", "Traf.Çıkış", 10, 2, 1},
        {"KAMP_KOD", "Kampanya Kodu", 10, 4, 1}, {"SON_GELIS_TRH", "Son Geliş", 11, 0, 1}, {"SON_GELIS_KM", "Son Km", 11, 2, 1},
        {"PM_STATU", "Durum", 11, 4, 1},        {"PM_NOT", "Notlar", 12, 0, 5},
    };
    for (const Shown &s : shown) {
        // The label text comes from this table and not from definePoolFields(), so a renamed
        // caption has to be changed in both. fromUtf8 is needed because the captions are plain
        // char strings with Turkish letters.
        gl->addWidget(new QLabel(QString::fromUtf8(s.caption), fields), s.row, s.col);
        auto *e = BoundEditor<DBEdit>(fields, s.field, QHavuz, s.field);
        e->setReadOnly(true);
        gl->addWidget(e, s.row, s.col + 1, 1, s.span);
    }
    contentLayout()->addWidget(fields);

    lblDikkat = new QLabel(QStringLiteral("Dikkat : Müşterinin birden fazla aracı olabilir. Ekrandaki araçla ilgili görüştüğünüzü vurgulayınız."),
                           this);
    lblDikkat->setObjectName(QStringLiteral("lblDikkat"));
    lblDikkat->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold;"));
    contentLayout()->addWidget(lblDikkat);

    gridArama = DatasetGrid(this, "gridArama", QArama, false);
    contentLayout()->addWidget(gridArama, 1);

    auto *sakla = addButton("btnSakla", QStringLiteral("&Sakla"), [this] {
        if (QArama->isEditing()) QArama->post();
    });
    auto *iptal = addButton("btnIptal", QStringLiteral("İ&ptal"), [this] {
        if (QArama->isEditing()) QArama->cancel();
    });
    // A call is never edited at headquarters: both stay disabled.
    sakla->setEnabled(false);
    iptal->setEnabled(false);
    addCloseButton(QStringLiteral("&Kapat"));
}

// Can be called again for another customer: the pool row is closed, given the new id and reopened,
// while the calls are opened once and then follow it through the master link.
bool TFormSerMusHavuz::openRecord(int poolId)
{
    QHavuz->close();
    QHavuz->setParam(QStringLiteral("PM_ID"), poolId);
    QHavuz->open();
    // The calls follow the row once they are open.
    if (!QArama->isActive()) QArama->open();
    definePoolFields(QHavuz);
    DefineFields(QArama, {{.name = "PM_ID", .hidden = true},
                          {.name = "ARAMA_ID", .caption = "No"},
                          {.name = "INS_BAYI", .hidden = true},
                          {.name = "SER_ADI2", .caption = "Bayi"},
                          {.name = "INS_DATE", .caption = "Tarih", .format = "dd.MM.yyyy HH:mm"},
                          {.name = "INS_USER", .caption = "Personel"},
                          {.name = "ARAMA_SEKLI", .caption = "Görüşme", .valueList = "cxAramaSekli"},
                          {.name = "ARAMA_NOT", .caption = "Notlar", .width = 40},
                          {.name = "ARAMA_STATU", .caption = "Durum", .valueList = "cxAramaStatu"},
                          {.name = "ARAMA_SONRA", .caption = "Sonraki Görüşme Tarihi", .format = "dd.MM.yyyy"}});
    // Comes after DefineFields, since it carries the captions defined there over to the grid.
    ApplyFieldCaptions(gridArama, QArama);
    return !QHavuz->isEmpty();
}

// --- entry routines -----------------------------------------------------------------------

int ShowServiceCustomerPool(int mode, int poolKind)
{
    // A mode above 0 opens the list for choosing a customer and returns the chosen PM_ID. With
    // other modes it is for browsing and the result is 0.
    auto *f = new TFormSerMusHavuzBr(poolKind);
    f->setkeyfield(QStringLiteral("PM_ID"));
    f->setTag(mode);
    f->setsomethings();
    const QVariant chosen = f->createform(mode > 0, mode > 0, false, true, false, false);
    // An invalid or null result means that nothing was chosen and becomes 0, so callers can test
    // for a value above 0.
    return mode > 0 ? (chosen.isValid() && !chosen.isNull() ? chosen.toInt() : 0) : 0;
}

// Shows one customer until the dialog is closed. The form lives on the stack and goes away on
// return; the result is a constant -1 and says nothing about the record.
int ShowServiceCustomerPoolRecord(int poolId)
{
    TFormSerMusHavuz f;
    f.openRecord(poolId);
    Ui().execDialog(&f);
    return -1;
}
