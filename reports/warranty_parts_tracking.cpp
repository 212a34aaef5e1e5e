/*
 * Lists the part lines of approved warranty claims and lets users with the claim right record
 * their store status, request mark and destroyer. The constructor builds the filters, the grid,
 * the hidden assignment panel and the buttons, and hooks the write rules onto Query1;
 * btnListeleClick turns the filter boxes into the statement, opens Query1 and shapes the grid.
 * Changes reach CLAIMI by two routes: a single grid edit through beforePost and afterPost, or
 * assignToSelected, which writes many rows in one transaction. gridPrint and the request form read
 * Query1 or the grid together with members set by btnListeleClick, so a listing comes before them.
 */
#include "reports/warranty_parts_tracking.h"

#include "core/app/application.h"
#include "core/data/value_lists.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/dm/data_module.h"
#include "core/export/grid_export.h"
#include "core/forms/form_building.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_cells.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "core/startup/installation_settings.h"
#include "core/ui/lookup_helpers.h"
#include "core/ui/org_dealer_boxes.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"
#include "reports/report_framework.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The part lines of the claims headquarters approved that stand on a dealer statement, with
// the dealer, both statements, the manufacturer copy, the part's name and the model.
const QString kStoreSql = uR"(SELECT MD.ORG_TIP, S.SER_ADI, M.CL_BAYI, M.CL_CLAIMNO, I.CI_BAYI, I.CI_CLAIMNO, I.CI_HATANO, I.CI_TIP,
       I.CI_SIRANO, I.CI_KOD, P.STOK_ADI_TR, I.CI_MIKTAR, I.CI_ANA, I.CI_TTUTAR, I.CI_GUNTUTAR, I.CI_GDEPO,
       I.CI_GDTRH, I.CI_INCELE, I.CI_GDPER, M.CL_ARACTIP, M.CL_SASE, M.CL_PLAKA, M.CL_KM, M.CL_MOTOR,
       MD.MODEL AS ANA_MODEL, M.CL_ARIZATRH, M.CL_TAMIRTRH, M.CL_MUSAD, M.CL_DURUM, M.CL_EXNO, X.EX_DONEM,
       X.EX_TARIH2, CC.CL_CL_ALICI, CC.CL_CL_EXNO, CX.EX_DONEM AS CL_EX_DONEM, CX.EX_TARIH2 AS CL_EX_TARIH2,
       CC.CL_CL_SEQNO, M.CL_AKOD, M.CL_BKOD, M.CL_CKOD
  FROM CLAIMM M
  JOIN CLAIMI I ON I.CI_BAYI = M.CL_BAYI AND I.CI_CLAIMNO = M.CL_CLAIMNO AND I.CI_TIP = 2
  LEFT JOIN SERVISLR S ON S.SER_KOD = M.CL_BAYI
  LEFT JOIN CLAIMEXM X ON X.EX_NO = M.CL_EXNO
  LEFT JOIN CCLAIMM CC ON CC.CL_BAYI = M.CL_BAYI AND CC.CL_CLAIMNO = M.CL_CLAIMNO
  LEFT JOIN CCLAIMEXM CX ON CX.EX_NO = CC.CL_CL_EXNO
  LEFT JOIN LATERAL (SELECT SK.STOK_ADI_TR FROM STOK SK WHERE SK.STOK_KOD_NO = I.CI_KOD ORDER BY SK.STOK_NO LIMIT 1) P ON true
  LEFT JOIN MODEL MD ON MD.ARC_MODEL_KODU = M.CL_ARACTIP
 WHERE M.CL_MER_ONAY = 'T' AND M.CL_DURUM = 'E' {where}
 ORDER BY M.CL_BAYI, M.CL_CLAIMNO, I.CI_SIRANO)"_s;

// Only the four store columns are ever written, by the line's own key.
const QString kStoreModifySql =
    u"UPDATE CLAIMI SET CI_GDEPO = :CI_GDEPO, CI_GDTRH = :CI_GDTRH, CI_GDPER = :CI_GDPER, CI_INCELE = :CI_INCELE "
    "WHERE CI_BAYI = :OLD_CI_BAYI AND CI_CLAIMNO = :OLD_CI_CLAIMNO AND CI_HATANO = :OLD_CI_HATANO "
    "AND CI_TIP = :OLD_CI_TIP AND CI_SIRANO = :OLD_CI_SIRANO AND CI_KOD IS NOT DISTINCT FROM :OLD_CI_KOD"_s;

// The search kinds: caption, column, and whether it matches with LIKE (else equality).
struct StoreSearchKind {
    const char *caption;
    // Joined into the condition as SQL text, so it must be a column of kStoreSql with its alias;
    // what the user types is passed separately as a value.
    const char *column;
    bool like;
    // Tested before like: the typed text must parse as a number and is compared with equality,
    // otherwise the listing stops with a warning.
    bool number;
};
// cbAranan is filled from this table in the same order and its index is used to look up the row
// again, so the combo must not be sorted or given extra entries.
const StoreSearchKind kStoreSearchKinds[] = {
    {"Plaka", "M.CL_PLAKA", true, false},        {"Şase No", "M.CL_SASE", true, false},
    {"Motor No", "M.CL_MOTOR", true, false},     {"Talep No", "M.CL_CLAIMNO", false, true},
    {"Ekstre No", "M.CL_EXNO", false, true},     {"Kalem Kodu", "I.CI_KOD", true, false},
    {"Seq.No", "CC.CL_CL_SEQNO", true, false},   {"A Kodu", "M.CL_AKOD", false, false},
    {"B Kodu", "M.CL_BKOD", false, false},       {"C Kodu", "M.CL_CKOD", false, false},
};

// A box at or below kNoDate counts as empty and gives an invalid QDateTime, which the listing
// takes as no limit on that side.
QDateTime storeFilterDate(const QDateEdit *e) { return e->date() > kNoDate ? QDateTime(e->date(), QTime(0, 0)) : QDateTime(); }

// A code list of the data module (store states 18, destroyed by 19) as a value list and a
// drop-down.
void storeCodeList(const char *dataset, const QString &listName, QComboBox *combo)
{
    // Fills two things from one dataset: the combo the user picks from, and the named value list
    // through which the grid shows captions for codes. A dataset that is not found leaves a combo
    // with just the blank entry and an empty value list.
    Dataset *d = DM1().dataset(QString::fromLatin1(dataset));
    if (d && !d->isActive()) d->open();
    QVector<ValueListItem> items;
    combo->clear();
    // The blank first entry carries a null value. It means "no filter" in cbDepoStatu and "leave
    // the column alone" in the assignment panel.
    combo->addItem(QString(), QVariant());
    for (int r = 0; d && r < d->recordCount(); ++r) {
        const QVariant code = d->rowValue(r, u"CC_KOD"_s);
        const QString name = d->rowValue(r, u"CC_AD"_s).toString();
        combo->addItem(name, code);
        ValueListItem it;
        it.value = code;
        it.caption = name;
        items.append(it);
    }
    ValueLists::instance().put(listName, items);
}

}   // namespace

TFormGarantiParcaTakip::TFormGarantiParcaTakip(QWidget *parent) : EditorWindow(parent, Qt::Window)
{
    setObjectName(u"FormGarantiParcaTakip"_s);
    setWindowTitle(u"Garanti Parça Takip  listesi"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1250, 720);
    Query1 = new Dataset(this);
    // The update finds its line by the old key values, so CI_BAYI, CI_CLAIMNO, CI_HATANO, CI_TIP,
    // CI_SIRANO and CI_KOD have to stay in the select list of kStoreSql, even those the grid
    // hides.
    Query1->setModifySql(kStoreModifySql);
    // A post stays in the cache until applyUpdates. Both write routes build on this: afterPost
    // applies one row at once, assignToSelected collects its rows and applies them together.
    Query1->setCachedUpdates(true);
    DsQuery1 = new DatasetModel(Query1, this);
    auto *main = new QVBoxLayout(this);

    // Filters.
    auto *filters = new QGridLayout;
    lcBayi = new QComboBox(this);
    lcBayi->setObjectName(u"lcBayi"_s);
    lcBayi->setMinimumWidth(200);
    lcBayi->addItem(QString(), QVariant());
    // COALESCE keeps dealers without a name in readable form: in SQL, joining text with NULL gives
    // NULL, which would blank the code as well.
    const PgResult dealers = MainConnection().exec(u"SELECT SER_KOD, SER_KOD || ' ' || COALESCE(SER_ADI, '') FROM SERVISLR ORDER BY SER_KOD"_s);
    for (int i = 0; i < dealers.rowCount(); ++i) lcBayi->addItem(dealers.value(i, 1).toString(), dealers.value(i, 0));
    cbOrg = ValueListBox(this, "cbOrg", u"cxOrg"_s, true);
    ApplyUserOrgType(cbOrg);
    dtBayiEx1 = OptionalDateBox(this, "dtBayiEx1");
    dtBayiEx2 = OptionalDateBox(this, "dtBayiEx2");
    dtUrtEx1 = OptionalDateBox(this, "dtUrtEx1");
    dtUrtEx2 = OptionalDateBox(this, "dtUrtEx2");
    cbDepoStatu = new QComboBox(this);
    cbDepoStatu->setObjectName(u"cbDepoStatu"_s);
    cbAranan = new QComboBox(this);
    cbAranan->setObjectName(u"cbAranan"_s);
    for (const StoreSearchKind &k : kStoreSearchKinds) cbAranan->addItem(QString::fromUtf8(k.caption));
    edAranan = new QLineEdit(this);
    edAranan->setObjectName(u"edAranan"_s);
    int c = 0;
    // Places four filters per row, each taking three grid columns: label, box and an optional
    // second box. The sixth filter has c = 5, so it lands in row 1 with its label in column 3 and
    // its boxes in columns 4 and 5.
    auto put = [&](const QString &caption, QWidget *a, QWidget *b = nullptr) {
        filters->addWidget(new QLabel(caption, this), c / 4, (c % 4) * 3);
        filters->addWidget(a, c / 4, (c % 4) * 3 + 1);
        if (b) filters->addWidget(b, c / 4, (c % 4) * 3 + 2);
        ++c;
    };
    put(u"Bayi"_s, lcBayi);
    put(u"Organizasyon"_s, cbOrg);
    put(u"Bayi Ekstre Tarih"_s, dtBayiEx1, dtBayiEx2);
    put(u"Üretici Ekstre Tarih"_s, dtUrtEx1, dtUrtEx2);
    put(u"Depo Statü"_s, cbDepoStatu);
    put(u"Aranan Değer"_s, cbAranan, edAranan);
    main->addLayout(filters);

    // The grid in bands.
    cxGrid1DBBandedTableView1 = new GridView(this, u"cxGrid1DBBandedTableView1"_s);
    cxGrid1DBBandedTableView1->setModel(DsQuery1);
    cxGrid1DBBandedTableView1->setMultiSelect(true);
    cxGrid1DBBandedTableView1->setFooterVisible(true);
    main->addWidget(cxGrid1DBBandedTableView1, 1);

    // The assignment panel, hidden until "Secilenlere Ata".
    pnlAta = new QGroupBox(u"Seçilenlere Ata"_s, this);
    pnlAta->setObjectName(u"pnlAta"_s);
    auto *ata = new QHBoxLayout(pnlAta);
    cbAtaDepo = new QComboBox(pnlAta);
    cbAtaDepo->setObjectName(u"cbAtaDepo"_s);
    cbAtaImha = new QComboBox(pnlAta);
    cbAtaImha->setObjectName(u"cbAtaImha"_s);
    cbAtaIste = new QComboBox(pnlAta);
    cbAtaIste->setObjectName(u"cbAtaIste"_s);
    // assignToSelected reads this box by position: 0 leaves the mark alone, 1 sets it, 2 clears
    // it. Reordering the entries would change what is written.
    cbAtaIste->addItems({QString(), u"İşaretle"_s, u"İşareti Kaldır"_s});
    btnAta = NamedButton(pnlAta, "btnAta", u"Seçilenlere Ata"_s);
    btnAtaVazgec = NamedButton(pnlAta, "btnAtaVazgec", u"Vazgeç"_s);
    ata->addWidget(new QLabel(u"Depo Statü"_s, pnlAta));
    ata->addWidget(cbAtaDepo);
    ata->addWidget(new QLabel(u"İmha Eden"_s, pnlAta));
    ata->addWidget(cbAtaImha);
    ata->addWidget(new QLabel(u"İste"_s, pnlAta));
    ata->addWidget(cbAtaIste);
    ata->addStretch();
    ata->addWidget(btnAta);
    ata->addWidget(btnAtaVazgec);
    pnlAta->hide();
    main->addWidget(pnlAta);
    // The status list is loaded twice because two combos need it; the second call puts the same
    // list under the same name again. The combos must exist by now, and the value lists must be in
    // place before a listing names them in DefineFields.
    storeCodeList("QClDepoStatu", u"cxGDepoStatu"_s, cbDepoStatu);
    storeCodeList("QClDepoStatu", u"cxGDepoStatu"_s, cbAtaDepo);
    storeCodeList("QClImhaEden", u"cxGImhaEden"_s, cbAtaImha);

    // Buttons.
    auto *bar = new QHBoxLayout;
    btnListele = NamedButton(this, "btnListele", u"Listele"_s);
    btnExcel = NamedButton(this, "btnExcel", u"Excele Aktar"_s);
    btnYazdir = NamedButton(this, "btnYazdir", u"&Yazdır"_s);
    chkOzet = new QCheckBox(u"Özet"_s, this);
    chkOzet->setObjectName(u"chkOzet"_s);
    btnSecilenlereAta = NamedButton(this, "btnSecilenlereAta", u"Secilenlere Ata"_s);
    btnParcaTalep = new QToolButton(this);
    btnParcaTalep->setObjectName(u"btnParcaTalep"_s);
    btnParcaTalep->setText(u"Parça Talep Formu"_s);
    btnParcaTalep->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(btnParcaTalep);
    // The menu text is also the command: sendRequestForm compares it letter for letter. The
    // spelling here and there has to change together, since a text it does not recognise ends in
    // the preview.
    for (const QString &how : {u"Dıosyaya Kaydet"_s, u"Ön İzleme"_s, u"E-mail"_s})
        menu->addAction(how, this, [this, how] { RunGuarded([this, how] { sendRequestForm(how); }); });
    btnParcaTalep->setMenu(menu);
    cbSevkAdres = new QComboBox(this);
    cbSevkAdres->setObjectName(u"cbSevkAdres"_s);
    // The index in this combo is the index into WarrantySenders(). "DİĞER" is added last, so its
    // index equals the size of that list and requestForm finds no address for it.
    for (const WarrantySender &s : WarrantySenders()) cbSevkAdres->addItem(s.caption);
    cbSevkAdres->addItem(u"DİĞER"_s);
    auto *senderLabel = new QLabel(u"Sevk Adresi"_s, this);
    senderLabel->setObjectName(u"lblSevkAdres"_s);
    senderLabel->setBuddy(cbSevkAdres);
    btnKapat = NamedButton(this, "btnKapat", u"Kapat"_s);
    for (QWidget *w : std::initializer_list<QWidget *>{btnListele, btnExcel, btnYazdir, chkOzet, btnSecilenlereAta,
                                                       btnParcaTalep, senderLabel, cbSevkAdres})
        bar->addWidget(w);
    bar->addStretch();
    bar->addWidget(btnKapat);
    main->addLayout(bar);

    connect(btnListele, &QPushButton::clicked, this, Guarded([this] { btnListeleClick(); }));
    connect(btnExcel, &QPushButton::clicked, this, Guarded([this] { ExportGrid(u"E"_s, cxGrid1DBBandedTableView1, true); }));
    connect(btnYazdir, &QPushButton::clicked, this, Guarded([this] {
                // The summary hides bands and columns for the preview only.
                PreviewDocument(gridPrint(chkOzet->isChecked()), this);
            }));
    connect(btnSecilenlereAta, &QPushButton::clicked, this, [this] { pnlAta->show(); });
    connect(btnAta, &QPushButton::clicked, this, Guarded([this] { assignToSelected(); }));
    connect(btnAtaVazgec, &QPushButton::clicked, this, [this] { pnlAta->hide(); });
    connect(btnKapat, &QPushButton::clicked, this, [this] { close(); });

    // Edits in the grid: the store status date follows the status; the right is checked
    // before each write, and every post or cancel is written (or dropped) at once.
    Query1->beforePost = [this](Dataset &d) {
        // Checked again at the post although the grid is made read-only without the right, because
        // assignToSelected posts through this handler too. The exception leaves before the date is
        // stamped.
        if (!mayWrite()) {
            ShowWarning(u"Yetkiniz yok!"_s);
            throw SilentAbort();
        }
        stampStoreDate(d);
    };
    Query1->afterPost = [](Dataset &d) {
        // One grid edit is one transaction. If applying or committing fails, the cached change is
        // dropped, so that it does not linger and go out with a later edit, and the error is
        // passed on.
        Transaction t(MainConnection());
        try {
            d.applyUpdates();
            t.commit();
        } catch (...) {
            d.cancelUpdates();
            throw;
        }
        // Reached after a successful commit, because the catch block rethrows. Moved before the
        // commit, it would settle the cache for a row the server might still refuse.
        d.commitUpdates();
    };
    setCloseRule(RefuseUnsaved({Query1}, u"Değişikliği saklayın yada iptal edin"_s));
}

// Qt deletes child objects after this body has run, and Query1 and its model were created before
// the grid. Deleting the grid here takes it down while the model it shows still exists.
TFormGarantiParcaTakip::~TFormGarantiParcaTakip() { delete cxGrid1DBBandedTableView1; }

// The one test of the write right, used for the grid's editability, before a post and before the
// assignment to selected rows.
bool TFormGarantiParcaTakip::mayWrite() const { return CurrentUser.claim == u"Y"_s; }

void TFormGarantiParcaTakip::stampStoreDate(Dataset &d)
{
    // The values are compared as text, so null and an empty string count as equal. A change from
    // empty to "2" stamps today; "2" posted again keeps the old date, and so does clearing the
    // status. The grid column of the date is read-only, so the user cannot type it.
    const QVariant now = d.field(u"CI_GDEPO"_s).value(), was = d.field(u"CI_GDEPO"_s).oldValue();
    if (now.toString() != was.toString() && !now.toString().isEmpty())
        d.setValue(u"CI_GDTRH"_s, QDateTime(ServerToday(), QTime(0, 0)));
}

void TFormGarantiParcaTakip::btnListeleClick()
{
    // Each filter adds a condition at the {where} mark, behind the fixed conditions on approval
    // and status, and a piece of text to parts, which becomes the criteria line of the print. A
    // new filter needs both.
    ReportQuery q(kStoreSql);
    QStringList parts;
    const QString w = u"where"_s;
    const int org = BoxValue(cbOrg).toInt();
    // Values other than 1 and 2, including the 0 that an empty box converts to, mean no filter on
    // the organisation.
    m_orgFiltered = org == 1 || org == 2;
    if (m_orgFiltered) {
        // MODEL is joined with LEFT JOIN, so a claim whose model code is not found has no ORG_TIP
        // and drops out once this filter is set.
        q.add(w, u"MD.ORG_TIP = %1"_s, {org});
        parts << u"Org:"_s + cbOrg->currentText();
    }
    m_listedDealer = BoxValue(lcBayi).toString();
    m_dealerFiltered = !m_listedDealer.isEmpty();
    m_dealerName.clear();
    if (m_dealerFiltered) {
        q.add(w, u"M.CL_BAYI = %1"_s, {m_listedDealer});
        parts << u"Bayi:"_s + lcBayi->currentText();
        m_dealerName = SelectValue(u"SELECT SER_ADI FROM SERVISLR WHERE SER_KOD = :K"_s, {{u"K"_s, m_listedDealer}}, {}).toString();
    }
    // The two ends work independently, so one filled box gives a range open on the other side.
    // Both statement tables are left joined: a claim without that statement has a NULL date and
    // leaves the list as soon as either end is set.
    auto dates = [&](QDateEdit *from, QDateEdit *to, const QString &column, const QString &label) {
        if (const QDateTime d = storeFilterDate(from); d.isValid()) {
            q.addDateFrom(w, column, d);
            parts << u" "_s + label + u">"_s + from->text();
        }
        if (const QDateTime d = storeFilterDate(to); d.isValid()) {
            q.addDateTo(w, column, d);
            parts << u" "_s + label + u"<"_s + to->text();
        }
    };
    dates(dtBayiEx1, dtBayiEx2, u"X.EX_TARIH2"_s, u"Ext"_s);
    dates(dtUrtEx1, dtUrtEx2, u"CX.EX_TARIH2"_s, u"Ü.Ext"_s);
    const QString status = BoxValue(cbDepoStatu).toString();
    if (!status.isEmpty()) {
        q.add(w, u"I.CI_GDEPO = %1"_s, {status});
        parts << u" Statü:"_s + cbDepoStatu->currentText();
    }
    const QString value = edAranan->text().trimmed();
    if (!value.isEmpty()) {
        // Without a selection the index is -1 and is raised to 0, which searches by plate; the
        // upper limit is the last row of the table, index 9.
        const StoreSearchKind &k = kStoreSearchKinds[qBound(0, cbAranan->currentIndex(), int(std::size(kStoreSearchKinds)) - 1)];
        const QString column = QString::fromLatin1(k.column);
        if (k.number) {
            bool ok = false;
            // The whole text has to be a number: "123" is accepted, "123A" is refused and the
            // listing ends before the statement is replaced, so the old rows stay in the grid.
            const double n = value.toDouble(&ok);
            if (!ok) {
                ShowWarning(QString::fromUtf8(k.caption) + u": geçerli bir sayı yazınız."_s);
                return;
            }
            q.add(w, column + u" = %1"_s, {n});
        } else if (k.like) {
            // No wildcard is added here, so the user types it: "34%" finds plates that begin with
            // 34, while "34" matches just that exact text.
            q.add(w, column + u" LIKE %1"_s, {value});
        } else {
            q.add(w, column + u" = %1"_s, {value});
        }
        parts << u" "_s + QString::fromUtf8(k.caption) + u" "_s + value;
    }
    // The description and the title are kept from the moment of listing, so that a later change in
    // the filter boxes does not alter the heading of a print.
    m_description = parts.join(u", "_s);
    m_dealerTitle = m_dealerFiltered ? lcBayi->currentText() : QString();
    q.applyTo(*Query1);
    // Shown before the open, so the statement can still be seen when the server rejects it.
    ShowStatementIfDebugging(Query1->sql(), q.boundValues());
    Query1->open();
    // The visible columns left without readOnly are CI_GDEPO, CI_INCELE and CI_GDPER. With
    // CI_GDTRH, which the code sets itself, they are the columns kStoreModifySql writes; making
    // another one editable would let the user enter values that are not saved.
    DefineFields(Query1, {
        {.name = "ORG_TIP", .caption = "Org.", .valueList = "cxOrg", .readOnly = true},
        {.name = "SER_ADI", .caption = "Bayi Adı", .readOnly = true},
        {.name = "CL_BAYI", .caption = "Bayi Kod", .readOnly = true},
        {.name = "CL_CLAIMNO", .caption = "Talep No", .format = "0", .readOnly = true},
        {.name = "CI_SIRANO", .caption = "S#", .readOnly = true}, {.name = "CI_KOD", .caption = "Parça No", .readOnly = true},
        {.name = "STOK_ADI_TR", .caption = "Parça Adı", .readOnly = true},
        {.name = "CI_MIKTAR", .caption = "Adet", .readOnly = true}, {.name = "CI_ANA", .caption = "Ana Parça", .readOnly = true},
        {.name = "CI_TTUTAR", .caption = "Talep Tutar", .format = ",0.00", .readOnly = true},
        {.name = "CI_GUNTUTAR", .caption = "Onay Tutar", .format = ",0.00", .readOnly = true},
        {.name = "CI_GDEPO", .caption = "Garanti Depo Statü", .valueList = "cxGDepoStatu"},
        {.name = "CI_GDTRH", .caption = "GD.Statü Tarih", .format = "dd.MM.yyyy", .readOnly = true},
        {.name = "CI_INCELE", .caption = "İstendi"},
        {.name = "CI_GDPER", .caption = "İmha Eden", .valueList = "cxGImhaEden"},
        {.name = "CL_ARACTIP", .caption = "Model Kodu", .readOnly = true},
        {.name = "CL_SASE", .caption = "Şase No", .readOnly = true}, {.name = "CL_PLAKA", .caption = "Plaka", .readOnly = true},
        {.name = "CL_KM", .caption = "Km", .readOnly = true}, {.name = "CL_MOTOR", .caption = "Motor No", .readOnly = true},
        {.name = "ANA_MODEL", .caption = "Ana Model", .readOnly = true},
        {.name = "CL_ARIZATRH", .caption = "Arıza Trh", .readOnly = true},
        {.name = "CL_TAMIRTRH", .caption = "Tamir Trh", .readOnly = true},
        {.name = "CL_MUSAD", .caption = "Müşteri Adı", .readOnly = true},
        {.name = "CL_DURUM", .caption = "Talep Durum", .valueList = "cxDurum", .readOnly = true},
        {.name = "CL_EXNO", .caption = "Bayi Ekstre No", .format = "0", .readOnly = true},
        {.name = "EX_DONEM", .caption = "Bayi Ekstre Dönem", .readOnly = true},
        {.name = "EX_TARIH2", .caption = "Bayi Ekstre Tarih", .readOnly = true},
        {.name = "CL_CL_ALICI", .caption = "Üretici", .valueList = "cxClUreticiList", .readOnly = true},
        {.name = "CL_CL_EXNO", .caption = "Üretici Ekstre No", .format = "0", .readOnly = true},
        {.name = "CL_EX_DONEM", .caption = "Üretici Ekstre Dönem", .readOnly = true},
        {.name = "CL_EX_TARIH2", .caption = "Üretici Ekstre Tarih", .readOnly = true},
        {.name = "CI_BAYI", .hidden = true}, {.name = "CI_CLAIMNO", .hidden = true}, {.name = "CI_HATANO", .hidden = true},
        {.name = "CI_TIP", .hidden = true}, {.name = "CL_CL_SEQNO", .caption = "Seq.No", .readOnly = true},
        {.name = "CL_AKOD", .caption = "A Kodu", .readOnly = true}, {.name = "CL_BKOD", .caption = "B Kodu", .readOnly = true},
        {.name = "CL_CKOD", .caption = "C Kodu", .readOnly = true},
    });
    GridView *g = cxGrid1DBBandedTableView1;
    ApplyFieldCaptions(g, Query1);
    // gridPrint finds the bands it hides by the captions "MÜŞTERİ", "TALEP" and "EKSTRE", so
    // renaming one here would bring it back into the summary.
    g->setBands({{u"BAYİ"_s, {u"ORG_TIP"_s, u"SER_ADI"_s, u"CL_CLAIMNO"_s}},
                 {u"PARÇA"_s, {u"CI_SIRANO"_s, u"CI_KOD"_s, u"STOK_ADI_TR"_s, u"CI_MIKTAR"_s, u"CI_ANA"_s, u"CI_TTUTAR"_s,
                               u"CI_GUNTUTAR"_s}},
                 {u"DEPO"_s, {u"CI_GDEPO"_s, u"CI_GDTRH"_s, u"CI_INCELE"_s, u"CI_GDPER"_s}},
                 {u"ARAÇ"_s, {u"CL_ARACTIP"_s, u"CL_SASE"_s, u"CL_PLAKA"_s, u"CL_KM"_s, u"CL_MOTOR"_s, u"ANA_MODEL"_s}},
                 {u"MÜŞTERİ"_s, {u"CL_ARIZATRH"_s, u"CL_TAMIRTRH"_s, u"CL_MUSAD"_s}},
                 {u"TALEP"_s, {u"CL_DURUM"_s, u"CL_BAYI"_s, u"CL_CL_SEQNO"_s, u"CL_AKOD"_s, u"CL_BKOD"_s, u"CL_CKOD"_s}},
                 {u"EKSTRE"_s, {u"CL_EXNO"_s, u"EX_DONEM"_s, u"EX_TARIH2"_s, u"CL_CL_ALICI"_s, u"CL_CL_EXNO"_s,
                                u"CL_EX_DONEM"_s, u"CL_EX_TARIH2"_s}}});
    GridCells::of(g).setCheckBox(u"CI_INCELE"_s);
    GridCells::of(g).setValueListDropDown(u"CI_GDEPO"_s, u"cxGDepoStatu"_s);
    GridCells::of(g).setValueListDropDown(u"CI_GDPER"_s, u"cxGImhaEden"_s);
    // Set at each listing from the current right; the drop-downs and the check box above serve for
    // editing when it is given.
    g->setEditable(mayWrite());
    g->setFooterSummary(u"CI_MIKTAR"_s, SummaryKind::Sum);
    // The logo of "DİĞER" follows the organisation of the row current after the listing.
    m_logoOrg = Query1->isEmpty() ? 1 : Query1->value(u"ORG_TIP"_s).toInt();
}

void TFormGarantiParcaTakip::assignToSelected()
{
    if (Ui().ask(MsgKind::Warning, u"Devam etmek istiyor musunuz?"_s, BtnYesNoCancel) != Answer::Yes) return;
    // The right is checked before anything is written.
    if (!mayWrite()) {
        ShowWarning(u"Yetkiniz yok!"_s);
        return;
    }
    // An empty box means that the column is left as it is, so this panel can set a status or a
    // destroyer but cannot clear one. With nothing chosen at all, the panel closes without a
    // write.
    const QVariant status = BoxValue(cbAtaDepo), destroyer = BoxValue(cbAtaImha);
    const int ask = cbAtaIste->currentIndex();   // 1 mark, 2 unmark
    const bool hasStatus = !status.toString().isEmpty(), hasDestroyer = !destroyer.toString().isEmpty();
    if (!hasStatus && !hasDestroyer && ask == 0) {
        pnlAta->hide();
        return;
    }
    // Read once before the loop, so all rows of one assignment carry the same date even when it
    // runs past midnight.
    const QDateTime today(ServerToday(), QTime(0, 0));
    const QVector<int> rows = cxGrid1DBBandedTableView1->selectedSourceRows();
    // Every selected row is changed in the cache, then all are written in one transaction: a
    // failure leaves every row as it was, on the server and on the screen.
    const auto afterPost = Query1->afterPost;
    // With the handler in place, each post would commit its own transaction, and a failure on the
    // third row would leave the first two written. beforePost stays active, so the right is still
    // tested for each row.
    Query1->afterPost = {};
    try {
        for (int r : rows) {
            Query1->setRecNo(r);
            Query1->edit();
            if (hasStatus) {
                Query1->setValue(u"CI_GDEPO"_s, status);
                // Set whether or not the status differs: assigning the status a row already has
                // renews its date here, whereas the same value posted from the grid keeps it.
                Query1->setValue(u"CI_GDTRH"_s, today);
            }
            if (hasDestroyer) Query1->setValue(u"CI_GDPER"_s, destroyer);
            if (ask == 1) Query1->setValue(u"CI_INCELE"_s, 1);
            else if (ask == 2) Query1->setValue(u"CI_INCELE"_s, 0);
            Query1->post();
        }
        Transaction t(MainConnection());
        Query1->applyUpdates();
        t.commit();
    } catch (...) {
        // The row that failed may still be open for editing, so it is cancelled first, then the
        // rows already posted to the cache are dropped. The handler is put back before the
        // rethrow; otherwise later grid edits would stay in the cache unwritten.
        if (Query1->state() != Dataset::Browse) Query1->cancel();
        Query1->cancelUpdates();
        Query1->afterPost = afterPost;
        throw;
    }
    // Runs after the server has committed and while afterPost is still empty; the handler returns
    // next, for single edits in the grid.
    Query1->commitUpdates();
    Query1->afterPost = afterPost;
    pnlAta->hide();
}

PrintDocument TFormGarantiParcaTakip::gridPrint(bool summary)
{
    GridView *g = cxGrid1DBBandedTableView1;
    GridPrintOptions o;
    // A listing filtered by dealer prints the dealer as its title; otherwise the window title
    // stands there.
    o.title = m_dealerTitle.isEmpty() ? windowTitle() : m_dealerTitle;
    o.criteria = m_description;
    if (!summary) return BuildGridPrint(g, o);
    // Bands and columns get back their visibility from before, whatever happens.
    const QVector<GridBand> bands = g->bands();
    QList<QPair<QString, bool>> columns;
    for (const char *f : {"ORG_TIP", "SER_ADI"}) {
        const int c = g->columnIndex(QString::fromLatin1(f));
        // columnIndex can give a negative number for a column the grid does not have, so the index
        // is tested before the column is read.
        columns << qMakePair(QString::fromLatin1(f), c >= 0 && g->gridModel()->column(c).visible);
    }
    // The destructor does the restoring, so it also runs when building the print throws. The saved
    // state has to be taken before the first setBandVisible call below.
    struct Restore {
        GridView *g;
        QVector<GridBand> bands;
        QList<QPair<QString, bool>> columns;
        ~Restore()
        {
            for (int b = 0; b < bands.size(); ++b) g->setBandVisible(b, bands[b].visible);
            for (const auto &c : columns) g->setColumnVisible(c.first, c.second);
        }
    } restore{g, bands, columns};
    for (int b = 0; b < bands.size(); ++b)
        if (bands[b].caption == u"MÜŞTERİ"_s || bands[b].caption == u"TALEP"_s || bands[b].caption == u"EKSTRE"_s)
            g->setBandVisible(b, false);
    // With a filter on the organisation or the dealer, its column would repeat one value in all
    // rows, and the heading already names it.
    if (m_orgFiltered) g->setColumnVisible(u"ORG_TIP"_s, false);
    if (m_dealerFiltered) g->setColumnVisible(u"SER_ADI"_s, false);
    // The returned document is complete before restore is destroyed, so it is built with the
    // columns hidden, and the grid gets them back afterwards.
    return BuildGridPrint(g, o);
}

PrintDocument TFormGarantiParcaTakip::requestForm(int sender) const
{
    PrintDocument doc;
    doc.title = u"GARANTİ PARÇA İSTEK FORMU "_s;
    doc.columns = {{u"Claim No"_s, 18}, {u"Şase No"_s, 30}, {u"Parça No"_s, 25}, {u"Parça Adı"_s, 50},
                   {u"Adet"_s, 12, Qt::AlignRight}};
    const QVector<WarrantySender> senders = WarrantySenders();
    // The logo: automotive for the first location, bus for the other two; "DİĞER" keeps the
    // one of the last listing.
    const int logoOrg = sender == 0 ? 1 : sender <= 2 ? 2 : m_logoOrg;
    const QString address = sender >= 0 && sender < senders.size() ? senders[sender].lines.join(u'\n') : QString();
    doc.bands << PrintBand(PrintBand::Blocks, 0, {}, {WarrantyLogo(logoOrg), address});
    doc.bands << PrintBand(PrintBand::Title, 0, doc.title);
    doc.bands << PrintBand(PrintBand::Criteria, 0, u"TALEBİ YAPAN: "_s + CurrentUser.name);
    doc.bands << PrintBand(PrintBand::Criteria, 0, u"SERVİS ADI: "_s + m_dealerName);
    doc.bands << PrintBand(PrintBand::Criteria, 0, u"TALEP TARİHİ: "_s + ServerToday().toString(u"dd.MM.yyyy"_s));
    doc.bands << PrintBand(PrintBand::Criteria, 0, u"Parçalar"_s);
    doc.bands << PrintBand(PrintBand::ColumnHeader);
    // The lines asked back only.
    for (int r = 0; r < Query1->recordCount(); ++r) {
        auto v = [&](const char *f) { return Query1->rowValue(r, QLatin1String(f)); };
        // Goes through all listed rows, not the selected ones. An empty mark converts to 0 and is
        // skipped; if no row is marked, the form consists of its heading alone.
        if (v("CI_INCELE").toInt() != 1) continue;
        // The claim number is turned into a whole number before it becomes text: 1234567 as a
        // double would print as 1.23457e+06.
        doc.bands << PrintBand(PrintBand::Detail, 0, {},
                               {QString::number(qint64(v("CL_CLAIMNO").toDouble())), v("CL_SASE").toString(),
                                v("CI_KOD").toString(), v("STOK_ADI_TR").toString(), FormatDisplayValue(v("CI_MIKTAR"))});
    }
    return doc;
}

void TFormGarantiParcaTakip::sendRequestForm(const QString &how)
{
    // The form names one dealer in its heading and in the file name, so it needs a listing
    // filtered by dealer; isActive also rules out the time before the first listing.
    if (m_listedDealer.isEmpty() || !Query1->isActive()) {
        ShowWarning(u"Lütfen bayiye göre filtreleyiniz!"_s);
        return;
    }
    const PrintDocument doc = requestForm(cbSevkAdres->currentIndex());
    const QString name = u"GarantiParcaIstek_"_s + m_listedDealer + u".pdf"_s;
    if (how == u"Dıosyaya Kaydet"_s) {
        const QString file = Ui().saveFileName(u"Dosyaya Kaydet"_s, name, u"PDF (*.pdf)"_s);
        // An empty name means that the user left the dialog without choosing a file, so nothing is
        // written and no message appears.
        if (file.isEmpty()) return;
        // WritePdf reports failure through its return value: an empty text means that the file was
        // written.
        const QString err = WritePdf(doc, file);
        if (!err.isEmpty()) ShowError(u"Hata:"_s + err);
    } else if (how == u"E-mail"_s) {
        MailDocumentAsPdf(doc, name);
    } else {
        PreviewDocument(doc, this);
    }
}

void ShowWarrantyPartsTracking()
{
    // Each call opens another window, with its own Query1 and filters. It has no parent, and
    // WA_DeleteOnClose, set in the constructor, frees it when it is closed.
    auto *f = new TFormGarantiParcaTakip;
    f->show();
    f->raise();
}
