/*
 * Shows two call-back lists for the dealers, one of workshop visits and one of due maintenance,
 * each filled by a stored procedure. The common base builds the filter row, the dealer selector
 * and the buttons, and keeps the applied period and status; runQuery() passes them on as
 * parameters. Each derived constructor calls build() with its own SQL before the list can be
 * queried. The maintenance list adds a panel that loads the current row, saves a call result
 * through another procedure and queries the list again. The entry routines at the end set the
 * period, run the first query and decide whether the dialog opens.
 */
#include "workshop/callback_lists.h"

#include "core/app/application.h"
#include "core/data/value_lists.h"
#include "core/db/dataset.h"
#include "core/dm/data_module.h"
#include "core/export/grid_export.h"
#include "core/forms/form_building.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_cells.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "core/ui/clock.h"
#include "core/ui/lookup_helpers.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"
#include "workshop/callback_reports.h"
#include "workshop/work_order.h"
#include "workshop/workshop_services.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The comparison with this date is strict: 9 April 1900 itself still counts as empty and 10 April
// 1900 is the first date that counts as set.
const QDate kFirstReal(1900, 4, 9);   // dates after it are set ("above 100")

bool dateSet(const QDateEdit *d) { return d->date() > kFirstReal; }

// With emptyAllowed the box comes from OptionalDateBox and can stand for "no date"; otherwise it
// is a plain QDateEdit that holds a real date at all times, as the period limits need.
QDateEdit *takipDate(QWidget *parent, const char *name, bool emptyAllowed)
{
    if (emptyAllowed) return OptionalDateBox(parent, name);
    auto *d = new QDateEdit(parent);
    d->setObjectName(QLatin1String(name));
    d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    d->setCalendarPopup(true);
    return d;
}

// Builds a selector whose item data are the codes of a registered value list. The lists have to be
// registered first: an unknown name gives a selector with just the blank entry.
QComboBox *codeCombo(QWidget *parent, const char *name, const QString &list)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    // The blank entry carries the integer 0, so an empty choice reads back as code 0. The list's
    // own 0 item is skipped below, or cxBakimStatu would put a second blank line in the selector.
    c->addItem(QString(), 0);
    if (const ValueList *l = ValueLists::instance().find(list))
        for (const ValueListItem &it : l->items())
            if (it.value.toInt() != 0) c->addItem(it.caption, it.value);
    return c;
}

// Fills a dealer selector with the rows of the dealer list that pass its filter.
void fillDealers(QComboBox *combo, Dataset *dealers)
{
    // The rows are copied into the combo, so a later change of the dealer dataset or its filter
    // does not reach it. The blank first entry carries an empty code, which dealerParam() and the
    // save routine treat as "no dealer chosen".
    combo->clear();
    combo->addItem(QString(), QString());
    for (int r = 0; r < dealers->recordCount(); ++r)
        combo->addItem(dealers->rowValue(r, QStringLiteral("SER_ADI2")).toString() + QStringLiteral(" - ")
                           + dealers->rowValue(r, QStringLiteral("SEHIR")).toString(),
                       dealers->rowValue(r, QStringLiteral("SER_KOD")).toString());
}

// One row of a column table. An empty caption keeps the label the field already has, and an empty
// format leaves the display as it is.
struct TakipColumn {
    const char *name;
    const char *caption;
    const char *format;   // display format, or "@list" for a value list
};

// The marks of the "X" list are check boxes in the grid (ticked for 1); exports and prints
// keep the list's "X".
void applyColumns(Dataset *d, GridView *grid, const QList<TakipColumn> &shown, const QList<TakipColumn> &hidden)
{
    // Every field starts hidden and out of the column chooser, so a column the procedure returns
    // but neither table names stays out of the user's reach.
    for (int i = 0; i < d->fieldCount(); ++i) d->fieldAt(i).setVisible(false).setHiddenFromChooser(true);
    auto set = [d, grid](const TakipColumn &c, bool visible) {
        Field *f = d->findField(QLatin1String(c.name));
        // A name that the result set does not contain is skipped, so a table may list a column the
        // procedure does not return.
        if (!f) return;
        f->setVisible(visible).setHiddenFromChooser(false);
        if (*c.caption) f->setDisplayLabel(QString::fromUtf8(c.caption));
        // The character after "@" starts the list name: "@cxBakimStatu" attaches the value list
        // cxBakimStatu, while ",0" is taken as a display format.
        if (*c.format == '@') f->setValueList(QLatin1String(c.format + 1));
        else if (*c.format) f->setDisplayFormat(QLatin1String(c.format));
        if (grid && qstrcmp(c.format, "@cxTakipIsaret") == 0) GridCells::of(grid).setCheckBox(f->name(), 1, 0);
    };
    for (const TakipColumn &c : shown) set(c, true);
    // Fields of the second table stay invisible but are offered in the column chooser; that is the
    // difference between "hidden" here and a field that is in neither table.
    for (const TakipColumn &c : hidden) set(c, false);
}

} // namespace

// Registers the value lists that the columns and the result panel look up by name. It has to run
// before codeCombo() and before the columns are defined.
void RegisterCallBackLists()
{
    ValueLists &v = ValueLists::instance();
    // cxBakimStatu stands for the whole group: once it is found, none of the lists is put again. A
    // list added below is therefore registered in the same first call as the others.
    if (v.find(QStringLiteral("cxBakimStatu"))) return;
    // The panel's code depends on these numbers: 1 asks for an appointment date, 2 for a date to
    // call again, 4 for a reason and 6 for another dealer. Codes 3 and 5 need no further entry.
    // Renumbering a status means changing durumChanged(), btnSonucGirClick() and btnKaydetClick()
    // as well.
    v.put(QStringLiteral("cxBakimStatu"),
          ValueLists::pairs({{0, QString()},
                             {1, QStringLiteral("Randevu Verildi")},
                             {2, QStringLiteral("Tekrar Aranacak")},
                             {3, QStringLiteral("Hatalı/Geçersiz Numara")},
                             {4, QStringLiteral("Gelmek İstemiyor")},
                             {5, QStringLiteral("Bakım Zamanı Gelmemiş ")},
                             {6, QStringLiteral("Yetkili Servise Yönlendirilmiş")}}));
    // Code 7 is the one that opens the sub-reason selector; 3 and 5 stand on their own.
    v.put(QStringLiteral("cxBakimNeden"), ValueLists::pairs({{3, QStringLiteral("Aranmak İstemiyor")},
                                                             {5, QStringLiteral("Aracı Satmış")},
                                                             {7, QStringLiteral("Özel Servise Gidiyor")}}));
    v.put(QStringLiteral("cxBakimAltNeden"), ValueLists::pairs({{1, QStringLiteral("Bulunduğu bölgede yetkili servis yok")},
                                                                {2, QStringLiteral("Hizmet Kalitesi ")},
                                                                {3, QStringLiteral("Yüksek Fiyat ")}}));
    // Check columns of the lists: ticked shows "X".
    v.put(QStringLiteral("cxTakipIsaret"), ValueLists::pairs({{1, QStringLiteral("X")}, {0, QString()}}));
}

// ---------------------------------------------------------------- common list

TFormTakipListBase::TFormTakipListBase(const QString &name, const QString &caption, const QString &statusCaption,
                                       const QString &reportCaption, QWidget *parent)
    : EditorDialog(parent)
{
    // Comes first because the derived constructors, which run after this one, build selectors and
    // columns from these lists.
    RegisterCallBackLists();
    setObjectName(name);
    setWindowTitle(caption);
    resize(1200, 680);
    PgConnection *conn = &DM1().UniConnection1();
    QListe = new Dataset(conn, this);
    QListe->setObjectName(QStringLiteral("QList"));
    // The list is for reading; a call result is written through a stored procedure and then seen
    // by querying again.
    QListe->setReadOnly(true);
    QBayi = new Dataset(conn, this);
    QBayi->setObjectName(QStringLiteral("QBayi"));
    // ORG_TIP is a bit mask, and the two derived columns keep the masked value, not 0 or 1: an
    // ORG_TIP of 3 gives ORG_OM 1 and ORG_OB 2, an ORG_TIP of 1 gives 1 and 0. A test on ORG_OB
    // should therefore compare with 0 and not with 1.
    QBayi->setSql(QStringLiteral("SELECT SER_KOD, SER_ADI, SER_ADI2, SEHIR, SER_CARIKOD, ORG_TIP, (ORG_TIP & 1) AS ORG_OM, "
                                 "(ORG_TIP & 2) AS ORG_OB, BOLGE FROM SERVISLR WHERE COALESCE(BOLGE, '') <> '' "
                                 "ORDER BY SER_ADI2"));
    QBayi->setReadOnly(true);

    QVBoxLayout *lay = contentLayout();
    auto *top = new QHBoxLayout;
    deBas = takipDate(this, "deBas", false);
    deBit = takipDate(this, "deBit", false);
    cbBayi = new QComboBox(this);
    cbBayi->setObjectName(QStringLiteral("cbBayi"));
    cbBayi->setMinimumWidth(240);
    btnOncekiGun = ActionButton(this, "btnOncekiGun", QStringLiteral("Önceki Gün"), [this] { btnOncekiGunClick(); });
    btnOncekiGun->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
    btnSonrakiGun = ActionButton(this, "btnSonrakiGun", QStringLiteral("Sonraki Gün"), [this] { btnSonrakiGunClick(); });
    btnSonrakiGun->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    btnFiltrele = ActionButton(this, "btnFiltrele", QStringLiteral("Filtrele"), [this] { btnFiltreleClick(); });
    cbStatu = new QCheckBox(statusCaption, this);
    cbStatu->setObjectName(QStringLiteral("cbStatu"));
    top->addWidget(new QLabel(QStringLiteral("Tarih"), this));
    top->addWidget(btnOncekiGun);
    top->addWidget(deBas);
    top->addWidget(deBit);
    top->addWidget(btnSonrakiGun);
    top->addWidget(new QLabel(QStringLiteral("Bayi"), this));
    top->addWidget(cbBayi);
    top->addWidget(btnFiltrele);
    top->addWidget(cbStatu);
    top->addStretch(1);
    lay->addLayout(top);

    btnExcel = addLeftButton("btnExcel", QStringLiteral("&Excel"), [this] { btnExcelClick(); });
    btnGecmis = addLeftButton("btnGecmis", QStringLiteral("Araç &Geçmişi"), [this] { btnGecmisClick(); });
    btnRapor = addLeftButton("btnRapor", reportCaption, [this] { btnRaporClick(); });
    btnYazdir = addLeftButton("btnYazdir", QStringLiteral("&Yazdır"), [] {});
    btnKapat = addCloseButton(QStringLiteral("&Kapat"));
    connect(cbStatu, &QCheckBox::toggled, this, Guarded([this] { statusToggled(); }));

    // The order matters: the selector copies the rows that are there at that moment, so the
    // dataset is opened and filtered first. QBayi stays open because the maintenance list fills
    // its second dealer selector from it.
    RunGuarded([this] {
        QBayi->open();
        FilterLookupByOrg(*QBayi, QStringLiteral("2"));
        fillDealers(cbBayi, QBayi);
    });
}

// The grid goes first, while its model and dataset still exist. Both are children of the dialog
// and would otherwise be destroyed in child order, possibly before the grid that reads from them.
TFormTakipListBase::~TFormTakipListBase() { delete gridList; }

// Has to be called from the constructor of the derived class. It calls the virtual
// defineColumns(), and during the base constructor that call would not reach the derived version.
void TFormTakipListBase::build(const QString &sql)
{
    QListe->setSql(sql);
    // The fields have to be known before defineColumns() sets their captions, formats and
    // visibility; no parameter has been given and no row read at this point.
    QListe->describeFields();
    defineColumns();
    // The model is only created here; the first runQuery() attaches it to the grid.
    DsList = new DatasetModel(QListe, this);
    gridList = new GridView(this, QStringLiteral("gridList"));
    gridList->setEditable(false);
    gridList->setFooterVisible(true);
    contentLayout()->addWidget(gridList, 1);
}

// Changes the stored period and the two date boxes together, so the boxes show what the next query
// uses. It does not query by itself.
void TFormTakipListBase::setPeriod(const QDate &start, const QDate &end)
{
    m_start = start;
    m_end = end;
    deBas->setDate(start);
    deBit->setDate(end);
}

QString TFormTakipListBase::dealerParam() const
{
    const QString code = cbBayi->currentData().toString();
    // The blank dealer entry is sent as the code NORVA, so the procedure receives a value for this
    // parameter even when no dealer is chosen.
    return code.isEmpty() ? QStringLiteral("NORVA") : code;
}

// Runs the list with the stored period and status but reads the dealer straight from the selector.
// A new dealer thus takes effect with the next query of any kind, while edited dates wait until
// btnFiltreleClick() stores them.
void TFormTakipListBase::runQuery()
{
    QListe->close();
    QListe->setParam(QStringLiteral("BAYI_KOD"), dealerParam());
    QListe->setParam(QStringLiteral("BAS"), QDateTime(m_start, QTime(0, 0)));
    // Both limits are sent as midnight. An end date of 15 March arrives as 15 March 00:00, so
    // whether that day's rows count is decided in the procedure.
    QListe->setParam(QStringLiteral("BIT"), QDateTime(m_end, QTime(0, 0)));
    QListe->setParam(QStringLiteral("STATU"), m_status);
    QListe->setParam(QStringLiteral("STATU_4"), m_status4);
    QListe->open();
    // The grid attaches after the first query, so the rows are read once.
    if (gridList->sourceModel() != DsList) {
        // This block runs once, since the grid keeps the model afterwards. Later queries just
        // close and reopen the dataset behind it.
        gridList->setModel(DsList);
        LinkGridCursor(gridList, QListe);
        QStringList order;
        for (int i = 0; i < QListe->fieldCount(); ++i)
            if (QListe->fieldAt(i).isVisible()) order << QListe->fieldAt(i).name();
        // The names are collected in the field order of the result set, not in the order of the
        // column tables, so moving a row in those tables does not move the column here.
        gridList->showOnly(order);
    }
    gridList->setFooterSummary(QStringLiteral("PLAKA_NO"), SummaryKind::Count);
}

void TFormTakipListBase::btnFiltreleClick()
{
    // Edited dates become the stored period here; until then moveDays() and statusToggled() go on
    // using the earlier one.
    m_start = deBas->date();
    m_end = deBit->date();
    runQuery();
}

// Shifts both limits by the same number of days, so the length of the period is kept: 1 to 8 March
// moved by -1 becomes 28 February to 7 March in a common year. It starts from the stored period,
// so dates typed but not yet applied are overwritten.
void TFormTakipListBase::moveDays(int days)
{
    setPeriod(m_start.addDays(days), m_end.addDays(days));
    runQuery();
}

void TFormTakipListBase::statusToggled()
{
    // The check box switches the STATU parameter between 1 and 0 and queries at once, without the
    // filter button. STATU_4 goes back to 0 so that an earlier value does not narrow the new
    // result.
    m_status = cbStatu->isChecked() ? 1 : 0;
    m_status4 = 0;
    runQuery();
}

void TFormTakipListBase::btnExcelClick() { ExportGrid(QStringLiteral("E"), gridList, true); }

void TFormTakipListBase::btnGecmisClick()
{
    // An empty list has no row to take a chassis from. The column name comes from chassisField()
    // because the two lists differ: SASI_NO in the 72-hour list, SASE_NO in the maintenance list.
    if (!QListe->hasCurrentRow()) return;
    ShowVehicleServiceHistory(QListe->value(chassisField()).toString(), QString());
}

// ---------------------------------------------------------------- 72-hour list

TFormServisTakipList::TFormServisTakipList(QWidget *parent)
    : TFormTakipListBase(QStringLiteral("FormServisTakipList"), QStringLiteral("72 Saat Servis Geri Aramaları Listesi"),
                         QStringLiteral("Anket Yapılanlar"),
                         QStringLiteral("72 Saat Müşteri Memnuniyeti Geri Aramaları – Özet Raporu"), parent)
{
    // The parameter names have to match those set in runQuery(). The casts give the server the
    // types even for a null value.
    build(QStringLiteral("SELECT * FROM SP_GET_SERVISTAKIPDETAYLIST(CAST(:BAYI_KOD AS varchar), CAST(:BAS AS timestamp), "
                         "CAST(:BIT AS timestamp), CAST(:STATU AS integer))"));
    QListe->setParam(QStringLiteral("STATU_4"), 0);
}

void TFormServisTakipList::defineColumns()
{
    const QList<TakipColumn> shown{{"SER_ADI2", "Servis Adı", ""},
                                   {"MODEL_ADI", "Ana Model", ""},
                                   {"PLAKA_NO", "Plaka", ""},
                                   {"IS_EMRI_NO", "İş Emri No", ""},
                                   {"KM", "Km", ",0"},
                                   {"ARAC_GIRIS_TRH", "Araç Giriş Tarih", ""},
                                   {"KAPANIS_TRH", "İş Emri Kapanış Tarih", ""},
                                   {"FATARIH", "Fatura Tarih", ""},
                                   {"RUHSAT_SAHIBI", "Ruhsat Sahibi", ""},
                                   {"TESLIM_EDEN", "Teslim Eden", ""},
                                   {"TESLIM_ED_TEL", "Teslim Eden Tel", ""},
                                   {"ULASIM_DURUMU", "Müşteri Ulaşım Durumu (Evet/Hayır)", ""},
                                   {"ANKET_DURUMU", "Anket Yapılma Durumu (Evet/Hayır)", ""},
                                   {"TEL1", "TEL-1", ""},
                                   {"TEL2", "TEL-2", ""},
                                   {"TEL3", "GSM", ""},
                                   {"CEVAP_1", "4. Bizi arkadaşlarınıza tavsiye eder misiniz? (0-10)", ""},
                                   {"DIGER_2", "4a. 9 veya 10 dışında bir puan verme nedeniniz nedir?", ""},
                                   {"CEVAP_3", "5. Aracınızın onarımı tek seferde tamamlandı mı?", ""},
                                   {"DIGER_4", "5a. Açık kalan şikayetinizin ayrıntıları nelerdir?", ""},
                                   {"DIGER_5", "6. Önerileriniz nelerdir?", ""}};
    // These columns start out of view and can be added by the user from the column chooser.
    const QList<TakipColumn> hidden{{"BAKIM_SERVIS_KOD", "Servis Kod", ""}, {"SASI_NO", "Şase No", ""},
                                    {"ARAMA_TARIH", "Arama Tarih", ""},     {"EMAIL", "E-Mail", ""},
                                    {"RAP_NO", "Anket Kayıt No", ""},       {"IRTIBAT_KISI", "Aranan Kişi", ""},
                                    {"IRTIBAT_TEL", "Aranan Kişi Tel", ""}, {"ANKET_TRH", "Anket Tarih", ""},
                                    {"ANKET_STATU", "Anket Statu", ""},     {"ANKET_ID", "Anket No", ""},
                                    {"TOPLAM_OLUMLU", "Olumlu", ""},        {"TOPLAM_PASIF", "Pasif", ""},
                                    {"TOPLAM_OLUMSUZ", "Olumsuz", ""},      {"TOPLAM_EVET", "Tekrar", ""}};
    applyColumns(QListe, gridList, shown, hidden);
}

void TFormServisTakipList::btnRaporClick() { ShowCallBackSummaryReport(0); }

// ---------------------------------------------------------------- maintenance reminders

TFormBakimTakipList::TFormBakimTakipList(QWidget *parent)
    : TFormTakipListBase(QStringLiteral("FormBakimTakipList"), QStringLiteral("Bakım Hatırlatma Geri Aramaları"),
                         QStringLiteral("İşlem Yapılanlar"), QStringLiteral("Bakım Hatırlatma Performans Raporu"), parent)
{
    // Takes the same parameters as the 72-hour list plus STATU_4 as a fifth argument, which
    // runQuery() fills from m_status4.
    build(QStringLiteral("SELECT * FROM SP_GET_BAKIMTAKIPRAPOR(CAST(:BAYI_KOD AS varchar), CAST(:BAS AS timestamp), "
                         "CAST(:BIT AS timestamp), CAST(:STATU AS integer), CAST(:STATU_4 AS integer))"));
    btnSonucGir = addLeftButton("btnSonucGir", QStringLiteral("&Arama Sonucu Gir"), [this] { btnSonucGirClick(); });

    // The result panel below the grid.
    pnlSonuc = new QGroupBox(QStringLiteral("Arama Sonucu"), this);
    pnlSonuc->setObjectName(QStringLiteral("pnlSonuc"));
    auto *g = new QGridLayout(pnlSonuc);
    cbDurum = codeCombo(pnlSonuc, "cbDurum", QStringLiteral("cxBakimStatu"));
    cbNeden = codeCombo(pnlSonuc, "cbNeden", QStringLiteral("cxBakimNeden"));
    cbAltNeden = codeCombo(pnlSonuc, "cbAltNeden", QStringLiteral("cxBakimAltNeden"));
    // Both dates of the panel may be empty, because each belongs to one status and is saved as
    // null for the others.
    deRandevu = takipDate(pnlSonuc, "deRandevu", true);
    deAranacak = takipDate(pnlSonuc, "deAranacak", true);
    cbDigerServis = new QComboBox(pnlSonuc);
    cbDigerServis->setObjectName(QStringLiteral("cbDigerServis"));
    // The base constructor has already opened and filtered QBayi, so this selector offers the same
    // dealers as the filter row.
    fillDealers(cbDigerServis, QBayi);
    memoNotlar = new QPlainTextEdit(pnlSonuc);
    memoNotlar->setObjectName(QStringLiteral("memoNotlar"));
    memoNotlar->setMaximumHeight(70);
    lblRandevu = new QLabel(QStringLiteral("Randevu Tarih"), pnlSonuc);
    lblAranacak = new QLabel(QStringLiteral("Aranacak Tarih"), pnlSonuc);
    lblNeden = new QLabel(QStringLiteral("Neden"), pnlSonuc);
    lblAltNeden = new QLabel(QStringLiteral("Alt Neden"), pnlSonuc);
    lblDigerServis = new QLabel(QStringLiteral("Trasfer Edilecek Yet.Ser."), pnlSonuc);
    lblMusteri = new QLabel(pnlSonuc);
    lblMusteri->setObjectName(QStringLiteral("lblMusteri"));
    lblTelefon = new QLabel(pnlSonuc);
    lblTelefon->setObjectName(QStringLiteral("lblTelefon"));
    btnKaydet = ActionButton(pnlSonuc, "btnKaydet", QStringLiteral("Kaydet"), [this] { btnKaydetClick(); });
    btnVazgec = ActionButton(pnlSonuc, "btnVazgec", QStringLiteral("Vazgeç"), [this] { btnVazgecClick(); });
    g->addWidget(new QLabel(QStringLiteral("Durum"), pnlSonuc), 0, 0);
    g->addWidget(cbDurum, 0, 1);
    g->addWidget(lblRandevu, 1, 0);
    g->addWidget(deRandevu, 1, 1);
    g->addWidget(lblAranacak, 2, 0);
    g->addWidget(deAranacak, 2, 1);
    g->addWidget(lblNeden, 3, 0);
    g->addWidget(cbNeden, 3, 1);
    g->addWidget(lblAltNeden, 4, 0);
    g->addWidget(cbAltNeden, 4, 1);
    g->addWidget(lblDigerServis, 5, 0);
    g->addWidget(cbDigerServis, 5, 1);
    g->addWidget(new QLabel(QStringLiteral("Notlar"), pnlSonuc), 0, 2);
    g->addWidget(memoNotlar, 0, 3, 3, 1);
    g->addWidget(lblMusteri, 3, 3);
    g->addWidget(lblTelefon, 4, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnKaydet);
    buttons->addWidget(btnVazgec);
    g->addLayout(buttons, 5, 3);

    QNote = new Dataset(&DM1().UniConnection1(), this);
    QNote->setObjectName(QStringLiteral("QNote"));
    QNote->setReadOnly(true);
    QNote->setSql(QStringLiteral("SELECT * FROM SP_GET_BAKIMTAKIP_NOTE(CAST(:BAYI AS varchar), CAST(:SASE AS varchar), "
                                 "CAST(:BAKIM_TRH AS timestamp), 1)"));
    // Reads the field definitions without opening the query, so the columns can be set up before a
    // row and its key are known. The notes themselves are loaded in btnSonucGirClick().
    QNote->describeFields();
    applyColumns(QNote, gridNote,
                 {{"SASE_NO", "Şasi Numarası", ""},
                  {"STATU", "Durum", "@cxBakimStatu"},
                  {"STATU_TRH", "Kayıt Zamanı", "dd.MM.yyyy HH:mm"},
                  {"STATU_KISI", "Kullanıcı", ""},
                  {"STATU_2", "Neden", "@cxBakimNeden"},
                  {"STATU_3", "Alt Neden", "@cxBakimAltNeden"},
                  {"ARA_TRH", "Arama Tarihi", ""},
                  {"RAND_TRH", "Randevu Tarihi", ""},
                  {"DIGER_SERVIS_KOD", "İletilecek Bayi", "@cxRepBayiler"},
                  {"STATU_TEXT", "Notlar", ""}},
                 {});
    gridNote = new GridView(pnlSonuc, QStringLiteral("gridNote"));
    gridNote->setEditable(false);
    gridNote->setModel(new DatasetModel(QNote, this));
    gridNote->setMinimumHeight(110);
    gridNote->setMaximumHeight(170);
    g->addWidget(gridNote, 6, 0, 1, 4);
    // Index 2 puts the panel after the filter row and the list, which the base constructor and
    // build() added before it. Calling this ahead of build() would change the order.
    contentLayout()->insertWidget(2, pnlSonuc);
    pnlSonuc->hide();

    // The signal activated is sent for a choice by the user and not for setCurrentIndex(). That is
    // why btnSonucGirClick() can load stored codes without durumChanged() wiping the dates and
    // reasons that belong to them.
    connect(cbDurum, &QComboBox::activated, this, [this] { durumChanged(); });
    connect(cbNeden, &QComboBox::activated, this, [this] { nedenChanged(); });
}

void TFormBakimTakipList::defineColumns()
{
    const QList<TakipColumn> shown{{"BAKIM_SERVIS_KOD", "Servis Kod", ""},
                                   {"SER_ADI2", "Servis Adı", ""},
                                   {"SASE_NO", "Şase No", ""},
                                   {"PLAKA_NO", "Plaka", ""},
                                   {"MODEL_ADI", "Model", ""},
                                   {"BAKIM_TRH", "Bakım Tarih", ""},
                                   {"BAKIM_KM", "Bakım Km", ",0"},
                                   {"BAKIM_PER_KM", "Bakım Periyodu", ",0"},
                                   {"ORT_GUN_KM", "Günlük Ortalama Km", ",0"},
                                   {"TAH_GELIS_TRH", "Tahmini Geliş Tarihi", ""},
                                   {"TAH_GELIS_KM", "Tahmini Km", ",0"},
                                   {"STATU", "Durum", "@cxBakimStatu"},
                                   {"STATU_2", "Neden", "@cxBakimNeden"},
                                   {"STATU_TRH", "İşlemin Yapılma Tarihi", "dd.MM.yyyy HH:mm"},
                                   {"STATU_3", "Alt Neden", "@cxBakimAltNeden"},
                                   {"ARA_TRH", "Tekrar Aranacak Tarih", ""},
                                   {"RAND_TRH", "Randevu Trh", ""},
                                   {"DIGER_SERVIS_KOD", "İletilecek Bayi", "@cxRepBayiler"},
                                   {"STATU_TEXT", "Notlar", ""},
                                   {"FIRMA_ADI", "Müşteri Adı", ""},
                                   {"FILO", "Filo", "@cxTakipIsaret"},
                                   {"TEL1", "Tel1", ""},
                                   {"TEL2", "Tel2", ""},
                                   {"TEL3", "Tel3", ""},
                                   {"TEL4", "Tel4", ""},
                                   {"SMS_IZNI", "SMS İzni", "@cxTakipIsaret"},
                                   {"ARAMA_IZNI", "Arama İzni", "@cxTakipIsaret"},
                                   {"EMAIL", "E-Mail", ""},
                                   {"RAPOR_TRH", "Rapor Alınma Tarihi", ""}};
    // The rows with an empty caption keep the field's own label in the column chooser.
    const QList<TakipColumn> hidden{{"BAKIM_IE", "", ""},     {"BAKIM_CARI_KOD", "", ""}, {"ORT_BAKIM_GUN", "", ""},
                                    {"ORT_BAKIM_KM", "", ""}, {"BAKIM_PER_AY", "", ""},   {"STATU_KISI", "", ""},
                                    {"KVKK_IZNI", "KVKK İzni", "@cxTakipIsaret"}};
    applyColumns(QListe, gridList, shown, hidden);
}

void TFormBakimTakipList::btnRaporClick() { ShowMaintenanceReminderReport(0); }

// isVisible() is false as long as the dialog itself is not on screen, so the second test also
// reports a panel that was shown before the dialog opened.
bool TFormBakimTakipList::panelShown() const { return pnlSonuc->isVisible() || !pnlSonuc->isHidden(); }

// Opens the panel for the current row, loading the stored result, the phone numbers and the
// earlier notes. Returns false, with the panel unchanged, when the list has no current row.
bool TFormBakimTakipList::btnSonucGirClick()
{
    if (!QListe->hasCurrentRow()) return false;
    auto setCode = [](QComboBox *c, const QVariant &v) {
        // A null value counts as 0, and a code without an entry falls back to the blank one: a
        // stored reason of 4 is not in cxBakimNeden, so findData() gives -1 and index 0 is chosen.
        const int i = c->findData(v.isNull() ? 0 : v.toInt());
        c->setCurrentIndex(i < 0 ? 0 : i);
    };
    auto setDate = [](QDateEdit *d, const QVariant &v) {
        const QDate day = v.toDateTime().date();
        // Null, invalid and very early dates all become kNoDate, the same limit dateSet() applies
        // when saving, so such a value is not written back as a real date.
        d->setDate(day.isValid() && day > kFirstReal ? day : kNoDate);
    };
    setCode(cbDurum, QListe->value(QStringLiteral("STATU")));
    setCode(cbNeden, QListe->value(QStringLiteral("STATU_2")));
    setCode(cbAltNeden, QListe->value(QStringLiteral("STATU_3")));
    memoNotlar->setPlainText(QListe->value(QStringLiteral("STATU_TEXT")).toString());
    setDate(deAranacak, QListe->value(QStringLiteral("ARA_TRH")));
    setDate(deRandevu, QListe->value(QStringLiteral("RAND_TRH")));
    const int d = cbDigerServis->findData(QListe->value(QStringLiteral("DIGER_SERVIS_KOD")).toString());
    cbDigerServis->setCurrentIndex(d < 0 ? 0 : d);
    lblMusteri->setText(QListe->value(QStringLiteral("FIRMA_ADI")).toString());
    QStringList phones;
    for (const char *t : {"TEL1", "TEL2", "TEL3", "TEL4"}) {
        const QString p = QListe->value(QLatin1String(t)).toString().trimmed();
        // Blank numbers are left out, so two filled columns out of four give two numbers with two
        // spaces between them and no gaps.
        if (!p.isEmpty()) phones << p;
    }
    lblTelefon->setText(phones.join(QStringLiteral("  ")));
    // The dependent fields as the stored result shows them.
    const int status = cbDurum->currentData().toInt();
    // The visibility is set here and not through durumChanged(), because that method also clears
    // the fields and would lose the values just loaded. A new dependent field has to be added to
    // both places.
    for (QWidget *w : QList<QWidget *>{lblRandevu, deRandevu, lblAranacak, deAranacak, lblNeden, cbNeden, lblAltNeden,
                                       cbAltNeden, lblDigerServis, cbDigerServis})
        w->hide();
    lblRandevu->setVisible(status == 1);
    deRandevu->setVisible(status == 1);
    lblAranacak->setVisible(status == 2);
    deAranacak->setVisible(status == 2);
    lblNeden->setVisible(status == 4);
    cbNeden->setVisible(status == 4);
    // The sub-reason needs both conditions: a stored reason of 7 under a status other than 4 does
    // not bring it up.
    const bool sub = status == 4 && cbNeden->currentData().toInt() == 7;
    lblAltNeden->setVisible(sub);
    cbAltNeden->setVisible(sub);
    lblDigerServis->setVisible(status == 6);
    cbDigerServis->setVisible(status == 6);

    // The notes query is closed before its parameters change, then opened for the dealer, chassis
    // and maintenance date of the row. The same three values are the key used for saving.
    QNote->close();
    QNote->setParam(QStringLiteral("BAYI"), QListe->value(QStringLiteral("BAKIM_SERVIS_KOD")));
    QNote->setParam(QStringLiteral("SASE"), QListe->value(QStringLiteral("SASE_NO")));
    QNote->setParam(QStringLiteral("BAKIM_TRH"), QListe->value(QStringLiteral("BAKIM_TRH")));
    QNote->open();
    // Rows cannot be picked in the list while the panel is open, because btnKaydetClick() takes
    // the key from the dataset's current row. closePanel() enables the list again.
    gridList->setEnabled(false);
    pnlSonuc->show();
    cbDurum->setFocus();
    return true;
}

// Runs when the user picks a status: it hides and clears the dependent fields, then shows the ones
// that belong to the new status. Going from 1 to 2, for instance, drops the appointment date, so
// it is saved as null and not left beside the new status.
void TFormBakimTakipList::durumChanged()
{
    for (QWidget *w : QList<QWidget *>{lblRandevu, deRandevu, lblAranacak, deAranacak, lblNeden, cbNeden, lblAltNeden,
                                       cbAltNeden, lblDigerServis, cbDigerServis})
        w->hide();
    deRandevu->setDate(kNoDate);
    deAranacak->setDate(kNoDate);
    cbNeden->setCurrentIndex(0);
    cbAltNeden->setCurrentIndex(0);
    cbDigerServis->setCurrentIndex(0);
    switch (cbDurum->currentData().toInt()) {
    case 1:
        lblRandevu->show();
        deRandevu->show();
        break;
    case 2:
        lblAranacak->show();
        deAranacak->show();
        break;
    // The sub-reason stays hidden here, since the reason has just been set back to blank;
    // nedenChanged() shows it once the user picks 7.
    case 4:
        lblNeden->show();
        cbNeden->show();
        break;
    case 6:
        lblDigerServis->show();
        cbDigerServis->show();
        break;
    default:
        break;
    }
}

void TFormBakimTakipList::nedenChanged()
{
    const bool sub = cbNeden->currentData().toInt() == 7;
    // The choice is cleared before the selector disappears, otherwise a sub-reason picked under 7
    // would be saved with another reason.
    if (!sub) cbAltNeden->setCurrentIndex(0);
    lblAltNeden->setVisible(sub);
    cbAltNeden->setVisible(sub);
}

// Checks the entry, writes it through the procedure and returns to the same row in the refreshed
// list. It returns false when there is no current row or a needed field is missing; after an error
// message the panel stays open with the entry kept.
bool TFormBakimTakipList::btnKaydetClick()
{
    if (!QListe->hasCurrentRow()) return false;
    const int status = cbDurum->currentData().toInt();
    const int reason = cbNeden->currentData().toInt();
    const QString dealer = cbDigerServis->currentData().toString();
    // Each status checks just its own field. With status 3 or 5, or none, nothing further is asked
    // and the result is saved as it is.
    if (status == 1 && !dateSet(deRandevu)) {
        ShowError(QStringLiteral("Randevu tarihi giriniz!"));
        return false;
    }
    if (status == 2 && !dateSet(deAranacak)) {
        ShowError(QStringLiteral("Aranacak tarihi giriniz!"));
        return false;
    }
    if (status == 4 && reason == 0) {
        ShowError(QStringLiteral("Nedeni giriniz!"));
        return false;
    }
    if (status == 6 && dealer.isEmpty()) {
        ShowError(QStringLiteral("Bayi giriniz!"));
        return false;
    }
    // The key is copied out before the write, because runQuery() reopens the dataset and the
    // current row is lost; locate() needs these values afterwards.
    const QString dealerCode = QListe->value(QStringLiteral("BAKIM_SERVIS_KOD")).toString();
    const QString chassis = QListe->value(QStringLiteral("SASE_NO")).toString();
    const QVariant day = QListe->value(QStringLiteral("BAKIM_TRH"));
    // A null that still carries the date-time type, used for each date that is not set, so that
    // the kNoDate placeholder does not reach the table.
    const QVariant noDate{QMetaType(QMetaType::QDateTime)};
    // PER_KOD is cut to 38 characters including the prefix. "NORVA/" takes 6 of them, so up to 32
    // characters of the login remain and a longer one loses its end. TAH_GELIS_TRH is sent as null
    // in every save.
    const QVariantMap p{
        {QStringLiteral("BAYI"), dealerCode},
        {QStringLiteral("PER_KOD"), QString(QStringLiteral("NORVA/") + CurrentUser.login).left(38)},
        {QStringLiteral("SASE_NO"), chassis},
        {QStringLiteral("BAKIM_TRH"), day},
        {QStringLiteral("TAH_GELIS_TRH"), noDate},
        {QStringLiteral("STATU"), status},
        {QStringLiteral("STATU_TEXT"), memoNotlar->toPlainText()},
        {QStringLiteral("STATU_2"), reason},
        {QStringLiteral("ARA_TRH"), dateSet(deAranacak) ? QVariant(QDateTime(deAranacak->date(), QTime(0, 0))) : noDate},
        {QStringLiteral("DIGER_SERVIS_KOD"), dealer.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(dealer)},
        {QStringLiteral("STATU_3"), cbAltNeden->currentData().toInt()},
        {QStringLiteral("RAND_TRH"), dateSet(deRandevu) ? QVariant(QDateTime(deRandevu->date(), QTime(0, 0))) : noDate},
    };
    DM1().UniConnection1().exec(
        QStringLiteral("SELECT SP_UPD_BAKIMTAKIP_STATU(CAST(:BAYI AS varchar), CAST(:PER_KOD AS varchar), "
                       "CAST(:SASE_NO AS varchar), CAST(:BAKIM_TRH AS timestamp), CAST(:TAH_GELIS_TRH AS timestamp), "
                       "CAST(:STATU AS integer), CAST(:STATU_TEXT AS text), CAST(:STATU_2 AS integer), "
                       "CAST(:ARA_TRH AS timestamp), CAST(:DIGER_SERVIS_KOD AS varchar), CAST(:STATU_3 AS integer), "
                       "CAST(:RAND_TRH AS timestamp))"),
        p);
    // The panel closes after the write, so an exception from exec() leaves it open with the user's
    // entry. The new query then brings in the stored result.
    closePanel();
    runQuery();
    // Finds the saved row again by its three-part key. The row may have left the list, for
    // instance when the new status no longer fits the filter.
    QListe->locate(QStringLiteral("BAKIM_SERVIS_KOD;SASE_NO;BAKIM_TRH"), QVariantList{dealerCode, chassis, day});
    return true;
}

// Leaves without writing; the next opening of the panel loads the row's values afresh, so the
// discarded entry does not come back.
void TFormBakimTakipList::btnVazgecClick() { closePanel(); }

// Shared by saving and cancelling: undoes what btnSonucGirClick() set up by hiding the panel,
// enabling the list and closing the notes query.
void TFormBakimTakipList::closePanel()
{
    pnlSonuc->hide();
    gridList->setEnabled(true);
    QNote->close();
}

// ---------------------------------------------------------------- entry routines

namespace {

// Takes ownership of the dialog and deletes it at the end, shown or not, so the caller must not
// use it afterwards. Mode 0 shows the list even when it is empty, mode 1 just when there is
// something to call about, and another mode shows nothing.
void runTakipList(TFormTakipListBase *f, int mode)
{
    const QDate today = AppClock().today();
    // The period reaches a week ahead: on 10 March it ends on 17 March, so maintenance due in the
    // coming days is included.
    f->setPeriod(QDate(2020, 1, 1), today.addDays(7));
    bool opened = false;
    RunGuarded([&] {
        f->runQuery();
        // Reached just when the query went through; after an error the flag stays false and no
        // dialog opens over an unfilled list.
        opened = true;
    });
    if (opened) {
        if (mode == 0) Ui().execDialog(f);
        else if (mode == 1 && !f->QListe->isEmpty()) {
            // Looks at the first row only. The column is chosen by what the result set contains,
            // SASE_NO if it is there and SASI_NO otherwise, so one routine serves both lists. A
            // first row with a blank chassis counts as nothing to show.
            const QString chassis = f->QListe->rowValue(0, f->QListe->findField(QStringLiteral("SASE_NO"))
                                                               ? QStringLiteral("SASE_NO")
                                                               : QStringLiteral("SASI_NO"))
                                        .toString();
            if (!chassis.trimmed().isEmpty()) Ui().execDialog(f);
        }
    }
    delete f;
}

} // namespace

// The kind is accepted but has no effect on the list; mode alone decides whether the dialog opens,
// as set out in runTakipList().
void ShowServiceCallBackList(const QString &kind, int mode)
{
    Q_UNUSED(kind);
    runTakipList(new TFormServisTakipList(WorkshopWindowOwner()), mode);
}

// Works like ShowServiceCallBackList() with the maintenance list, whose result panel stays hidden
// until the user asks for it.
void ShowMaintenanceReminderList(const QString &kind, int mode)
{
    Q_UNUSED(kind);
    runTakipList(new TFormBakimTakipList(WorkshopWindowOwner()), mode);
}
