/*
 * Runs the list statement for one criteria record and shows its rows above two detail grids, with
 * sorting, search, export and three printouts. The constructor builds the query once into m_query;
 * run() lays out the fields, fetches the rows and opens the details, and applySort() runs the same
 * m_query with another order. Moves of the list's cursor reach openDetails() through Query1's
 * afterScroll, which rereads labour and parts for the new row. The printouts are made from the
 * rows Query1 already holds, so they follow the current sorting.
 */
#include "reports/work_order_list.h"

#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/dm/data_module.h"
#include "core/export/grid_export.h"
#include "core/forms/form_building.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_layout.h"
#include "core/grid/grid_cursor.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "core/services/neighbours.h"
#include "core/ui/busy_cursor.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"
#include "reports/reports_services.h"
#include "reports/work_order_criteria.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The work orders with their customer card, model, vehicle, dealer, attachment count, first
// invoice date, campaign, consents and sector. {join} is the follow-up join or a placeholder
// with an empty "Fatura"; only work orders with a number.
const QString kListSql = uR"(SELECT FB.FATURA,
       CAST(btrim(COALESCE(C.FIRMA_ADI, '') || ' ' || COALESCE(C.FIRMA_ADI2, '')) AS varchar(121)) AS RUHSAT_SAHIBI,
       E.TESLIM_EDEN, E.TESLIM_ED_TEL,
       I1.GSM_IZIN AS TE_GSM_IZIN, I1.ARAMA_IZIN AS TE_ARAMA_IZIN, I1.ETK_IZIN AS TE_ETK_IZIN,
       I1.EMAIL_IZIN AS TE_EMAIL_IZIN, I1.KVKK_ISLEME_IZIN AS TE_KVKK_ISLEME, I1.KVKK_PAYLASIM_IZIN AS TE_KVKK_PAYLASIM,
       I1.IZIN_TRH AS TE_IZIN_TRH,
       U.ISCI_ADI AS DANISMAN_ADI, C.TEL1, C.TEL2, C.TEL3 AS GSM,
       E.IS_EMRI_NO, E.PLAKA_NO, E.KM, E.BAKIM_KM, MK.MODEL_AD AS ANA_MODEL, E.ARAC_GIRIS_TRH,
       E.ARAC_GIRIS_SAAT::time(0) AS ARAC_GIRIS_SAAT,
       E.TAHMINI_TES_TRH, E.SERVIS_KOD, S.SER_ADI2 AS SER_ADI, E.IS_ENO, E.IE_TIP, E.CARI_KOD, E.SASI_NO, E.MOTOR_NO,
       E.CIKIS_TRH, E.TAHMINI_TES_TRH AS KAPANIS_TRH, E.TAH_TES_SAAT::time(0) AS TAH_TES_SAAT, FT.FAT_TRH,
       FN_GET_WORKDAYS(E.ARAC_GIRIS_TRH, COALESCE(E.CIKIS_TRH, E.TAHMINI_TES_TRH), 1) AS IS_GUNU,
       E.PAR_TOP_TUTAR, E.IS_TOP_TUTAR, E.TOP_TUTAR, E.TESLIM_TRH,
       E.ARAC_TIP, M.ARC_MODEL_ADI, E.ARAC_MODEL, C.ADRES_1, C.ADRES_2, C.SEMT, C.ILI, C.VD, C.VN,
       E.MUSTALIM_1, E.MUSTALIM_2, E.MUSTALIM_3, E.MUSTALIM_4, E.MUSTALIM_5,
       E.MUSTALIM_6, E.MUSTALIM_7, E.MUSTALIM_8, E.MUSTALIM_9, E.MUSTALIM_10, E.GENEL_DUR,
       E.KAPANDI, M.ORG_TIP, M.RAPOR_TEXT1, A.GARANTI_BAS, A.GARANTI_BIT, A.EK_GARANTIGUN,
       A.GARANTI_KM, E.TEKRAR, E.KAMPIE_NO,
       COALESCE(D.DOK_ADET, 0) AS DOK_ADET, E.DURUM2,
       CASE WHEN FL.FROM_CAMPAIGN THEN K.ALT_TIP ELSE E.FILO_TIP END AS FILO_TIP,
       CASE WHEN FL.FROM_CAMPAIGN THEN K.FILO_SOR_ADI ELSE E.FILO_SOR_ADI END AS FILO_SOR_ADI,
       FL.FILO_TEL AS FILO_SOR_TEL,
       I2.GSM_IZIN AS FS_GSM_IZIN, I2.ARAMA_IZIN AS FS_ARAMA_IZIN, I2.ETK_IZIN AS FS_ETK_IZIN,
       I2.EMAIL_IZIN AS FS_EMAIL_IZIN, I2.KVKK_ISLEME_IZIN AS FS_KVKK_ISLEME, I2.KVKK_PAYLASIM_IZIN AS FS_KVKK_PAYLASIM,
       I2.IZIN_TRH AS FS_IZIN_TRH,
       T.T_ACIKLAMA AS SEKTOR
  FROM ISEMRI E
  LEFT JOIN BAYICARI C ON C.BAYI_KOD = E.SERVIS_KOD AND C.CARI_KOD = E.CARI_KOD
  LEFT JOIN MODEL M ON M.ARC_MODEL_KODU = E.ARAC_TIP
  LEFT JOIN MODELKOD MK ON MK.MODEL_KOD = M.MODEL
  LEFT JOIN ARAC A ON A.SASE_NO = E.SASI_NO
  LEFT JOIN SERVISLR S ON S.SER_KOD = E.SERVIS_KOD
  LEFT JOIN (SELECT DOC_REF_ID2, COUNT(*) AS DOK_ADET FROM BINDOC WHERE DOC_GRP = 111 GROUP BY DOC_REF_ID2) D
         ON D.DOC_REF_ID2 = E.SERVIS_KOD || '/' || E.IS_EMRI_NO
  {join}
  LEFT JOIN (SELECT DT.BAYI_KOD, DT.IENO, MIN(F.TARIH) AS FAT_TRH
               FROM SERFATDT DT JOIN SERFAT F ON F.BAYI_KOD = DT.BAYI_KOD AND F.SATIS_NO = DT.SATIS_NO AND F.FYILI = DT.FYILI
              GROUP BY DT.BAYI_KOD, DT.IENO) FT ON FT.BAYI_KOD = E.SERVIS_KOD AND FT.IENO = E.IS_EMRI_NO
  LEFT JOIN MKAMPIE K ON K.SNO = E.KAMPIE_NO
  CROSS JOIN LATERAL (SELECT COALESCE(K.DETAYLI, 0) = 1 AND COALESCE(K.ALT_TIP, '') <> 'H' AS FROM_CAMPAIGN) FC
  CROSS JOIN LATERAL (SELECT FC.FROM_CAMPAIGN,
                             CASE WHEN FC.FROM_CAMPAIGN THEN K.FILO_SOR_TEL ELSE E.FILO_SOR_TEL END AS FILO_TEL) FL
  LEFT JOIN IYSIZIN I1 ON I1.TIP = 'M' AND FN_TEL_TEMIZLE(I1.TELEFON) = FN_TEL_TEMIZLE(E.TESLIM_ED_TEL)
  LEFT JOIN IYSIZIN I2 ON I2.TIP = 'M' AND FN_TEL_TEMIZLE(I2.TELEFON) = FN_TEL_TEMIZLE(FL.FILO_TEL)
  LEFT JOIN TERCIHLR T ON T.T_TUR = 6 AND T.T_NO = C.SEKTOR
  LEFT JOIN ISCIUSTA U ON U.SERVIS_KOD = E.SERVIS_KOD AND U.ISCI_KOD = E.SER_DANISMAN
 WHERE E.IS_EMRI_NO IS NOT NULL {where}
 {order})"_s;

// The list statement selects FB.FATURA in both cases, so an ordinary list needs an FB too. This
// one has exactly one row with a null value, and the cross join therefore neither drops nor
// repeats a work order.
const QString kNoInvoiceJoin = u"CROSS JOIN (SELECT CAST(NULL AS varchar(3)) AS FATURA) FB"_s;
// The current user's followed work orders whose expected return lies in the window.
const QString kFollowUpJoin = uR"(JOIN (SELECT Z.SERVIS_KOD, Z.IS_EMRI_NO,
                     CAST(CASE WHEN MAX(COALESCE(btrim(Z.SATIS_NO), '')) <> '' THEN 'Var' ELSE 'Yok' END AS varchar(3)) AS FATURA
                FROM ZTMP_BAKIMTAKIP Z
               WHERE 1 = 1 {follow}
               GROUP BY Z.SERVIS_KOD, Z.IS_EMRI_NO) FB ON FB.SERVIS_KOD = E.SERVIS_KOD AND FB.IS_EMRI_NO = E.IS_EMRI_NO)"_s;

// Indexed by the radio button's id, so the order must match SortCaptions(). Index 0 has a further
// meaning: listPrint() groups by dealer only in that ordering.
const char *const kSortOrders[] = {
    "ORDER BY E.SERVIS_KOD, E.IS_EMRI_NO", "ORDER BY E.IS_EMRI_NO",  "ORDER BY E.ARAC_GIRIS_TRH DESC",
    "ORDER BY E.TAHMINI_TES_TRH DESC",     "ORDER BY E.SASI_NO",     "ORDER BY E.PLAKA_NO, E.KM",
    "ORDER BY E.SASI_NO, E.ARAC_GIRIS_TRH"};

// openDetails() binds both parameters from the current list row, since a work order is identified
// by dealer and number together. The LEFT JOIN keeps labour lines whose worker has no ISCIUSTA
// row.
const char *const kLabourSql =
    "SELECT I.SIRANO, I.ARIZA_KODU, I.ARIZA_ADI, I.QTY AS MIKTAR, I.SURE, I.ISCILIK_B_FIYATI, I.GARANTI_TIPI, "
    "U.ISCI_ADI AS SERVIS_PERSONELI FROM ISCILIK I "
    "LEFT JOIN ISCIUSTA U ON U.SERVIS_KOD = I.SERVIS_KOD AND U.ISCI_KOD = I.ONARAN_KISI "
    "WHERE I.SERVIS_KOD = :SERVIS_KOD AND I.ISEMRI_NO = :IS_EMRI_NO ORDER BY I.SIRANO";
// The parameter names are the same as in kLabourSql, which lets openDetails() fill both datasets
// in one loop.
const char *const kPartSql =
    "SELECT A.SIRANO, A.STOK_KOD_NO, A.YEDEK_P_ADI, A.STOK_MIKTAR, A.STOK_FIYATI, A.GARANTI_TIPI, A.ISLEM_ACIKLAMASI "
    "FROM ISEAYRIN A WHERE A.SERVIS_KOD = :SERVIS_KOD AND A.ISEMRI_NO = :IS_EMRI_NO ORDER BY A.SIRANO";

// Gives a value as the grid would show it, in the field's own format unless one is passed. A field
// the dataset lacks gives an empty text, so a printout leaves the place blank.
QString text(const Dataset &d, int row, const char *field, const QString &format = {})
{
    const Field *f = d.findField(QString::fromLatin1(field));
    if (!f) return {};
    return FormatDisplayValue(d.rowValue(row, f->index()), format.isEmpty() ? f->displayFormat() : format);
}

// A null amount converts to 0, so orders without amounts can go straight into the totals.
double number(const Dataset &d, int row, const char *field) { return d.rowValue(row, QString::fromLatin1(field)).toDouble(); }

QString money(double v) { return FormatDisplayValue(v, u",0.00"_s); }

}   // namespace

// The constructor numbers the radio buttons from 0 in this order, and applySort() takes that
// number as the index into kSortOrders. A caption added here needs its ORDER BY at the same
// position there.
QStringList TFormIsEmirList::SortCaptions()
{
    return {u"Servis Kodu , İş Emri No"_s, u"İş Emri No"_s, u"Araç Giriş Tarihi"_s, u"İş Emri Kapama Tarihi"_s,
            u"Şase"_s,                     u"Plaka, Km"_s,  u"Şase, Araç Giriş Tarihi"_s};
}

// Returns the statement with its conditions and, when asked, the criteria as one line of text for
// the printouts. `description` may be null. It covers dealer, dates, plate and types; the other
// criteria filter the list without being named in it.
ReportQuery TFormIsEmirList::BuildQuery(const TSorgu &s, QString *description)
{
    const bool confirmed = s.GeriDon == u"T"_s;
    // The follow-up list needs both the confirmed record and sec10 of 1. captionFields() repeats
    // this test to decide whether "Fatura" is shown, so the two must stay alike.
    const bool followUp = confirmed && s.sec10 == 1;
    QString statement = kListSql;
    // The join goes in before ReportQuery receives the statement, because the follow-up join
    // brings a slot of its own, {follow}, which is filled further down.
    statement.replace(u"{join}"_s, followUp ? kFollowUpJoin : kNoInvoiceJoin);
    ReportQuery q(statement);
    QString desc;
    // An unconfirmed record gives the statement without conditions and an empty description. The
    // placeholder join is already in place by then, so the statement is complete.
    if (!confirmed) {
        if (description) *description = desc;
        return q;
    }
    // These conditions apply to the follow-up list as well, so there trh1 and trh2 bound the entry
    // date in addition to the expected return below.
    AddWorkOrderConditions(q, s, WorkOrderConditions::List);
    if (followUp) {
        // The slot {follow} exists only in kFollowUpJoin. Filtering inside that subquery means
        // that "Var" or "Yok" is worked out from this user's rows alone.
        q.add(u"follow"_s, u"Z.USERID = %1"_s, {CurrentUser.login});
        // With trh1 on 1 March and trh2 on 30 April, the expected return must lie between 1 and 31
        // March, while the entry may come up to 30 April.
        q.addDateFrom(u"follow"_s, u"Z.TAH_GELIS_TRH"_s, s.trh1);
        // The upper entry date runs 30 days past the window, for vehicles that come late.
        if (IsRealDate(s.trh2)) q.addDateTo(u"follow"_s, u"Z.TAH_GELIS_TRH"_s, s.trh2.addDays(-30));
    }
    // Puts a space before each part, so the parts need no separator of their own; the space at the
    // very start is trimmed at the end.
    const auto part = [&desc](const QString &t) { desc += u' ' + t; };
    if (!s.SorguSecStr.trimmed().isEmpty()) part(u"Servis:"_s + s.SorguSecStr.trimmed());
    // A bound's text is the date as the dialog showed it; where no text came with the date
    // (the dialog, or a caller, gave the date alone) the date itself is shown.
    const auto bound = [](const QDateTime &d, const QString &text) {
        return text.trimmed().isEmpty() ? d.date().toString(u"dd.MM.yyyy"_s) : text.trimmed();
    };
    if (IsRealDate(s.trh3)) part(u"Teslim Trh>="_s + bound(s.trh3, s.SorguStrA));
    if (IsRealDate(s.trh4)) part(u"Teslim Trh<="_s + bound(s.trh4, s.SorguStrB));
    if (IsRealDate(s.trh1)) part(u"Giriş Trh>="_s + bound(s.trh1, s.SorguStrP));
    if (IsRealDate(s.trh2)) part(u"Giriş Trh<="_s + bound(s.trh2, s.SorguStrQ));
    if (!s.SorguStrX.trimmed().isEmpty()) part(u"Plaka:"_s + s.SorguStrX.trimmed());
    const QStringList types = CriteriaLines(s.Tip1);
    if (!types.isEmpty()) part(u"İşEmri Tip:"_s + types.join(u','));
    if (description) *description = desc.trimmed();
    return q;
}

// Builds on the standard report form, whose outer layout must be a QVBoxLayout with the bottom
// bar, a QHBoxLayout, as its last item. Both casts below are unchecked, so a change to the base
// layout has to be followed here. The query is prepared at the end, but no rows are fetched until
// run().
TFormIsEmirList::TFormIsEmirList(const TSorgu &criteria, QWidget *parent) : TFormRaporStandartU(parent), m_criteria(criteria)
{
    setObjectName(u"FormIsEmirList"_s);
    setWindowTitle(u"İş Emirleri Listesi"_s);
    resize(1200, 720);
    bindConnection(&DM1().ReportConnection());
    pnlCriteria->hide();
    btnPreview->hide();
    btnExport->setText(u"&Dışa Aktar"_s);
    btnClose->setText(u"&Kapat"_s);

    // The details follow the row the grid stands on.
    LinkGridCursor(cxGrid1DBTableView1, Query1);
    // The details read over UniConnection1, while the list itself uses the report connection bound
    // above.
    QIscilik = new Dataset(&DM1().UniConnection1(), this);
    QIscilik->setReadOnly(true);
    QIscilik->setSql(QString::fromLatin1(kLabourSql));
    QParca = new Dataset(&DM1().UniConnection1(), this);
    QParca->setReadOnly(true);
    QParca->setSql(QString::fromLatin1(kPartSql));

    // The two detail grids under the list, each with its caption.
    auto *outer = static_cast<QVBoxLayout *>(layout());
    auto *details = new QHBoxLayout;
    // Returns the box for the layout and the grid for the member, because the destructor has to
    // delete the grids itself. The height limit leaves the remaining room to the list.
    const auto detailBox = [this](const QString &caption, const char *name, Dataset *d) {
        auto *box = new QGroupBox(caption, this);
        auto *l = new QVBoxLayout(box);
        GridView *g = DatasetGrid(box, name, d, false);
        l->addWidget(g);
        box->setMaximumHeight(190);
        return std::pair{box, g};
    };
    auto [labourBox, labourGrid] = detailBox(u"İş Emri İşçilik Ayrıntısı"_s, "gvIscilik", QIscilik);
    auto [partBox, partGrid] = detailBox(u"İş Emri Yedek Parça Ayrıntısı"_s, "gvParca", QParca);
    gvIscilik = labourGrid;
    gvParca = partGrid;
    details->addWidget(labourBox);
    details->addWidget(partBox);
    // Position 2 holds only for the moment: the sort panel is put in at 1 further down and moves
    // the details to 3.
    outer->insertLayout(2, details);

    // The sort panel, hidden until "Sıralama Değiş".
    pnlSiralama = new QGroupBox(u"SIRALAMA DEĞİŞTİR"_s, this);
    pnlSiralama->setObjectName(u"pnlSiralama"_s);
    auto *sl = new QVBoxLayout(pnlSiralama);
    auto *criterion = new QLabel(u"Sıralama Kriteri"_s, pnlSiralama);
    sl->addWidget(criterion);
    rgSiralama = new QButtonGroup(this);
    // The ids count up from 0 and later serve as the index into kSortOrders.
    int id = 0;
    for (const QString &c : SortCaptions()) {
        auto *r = new QRadioButton(c, pnlSiralama);
        r->setObjectName(u"rbSira%1"_s.arg(id));
        rgSiralama->addButton(r, id++);
        sl->addWidget(r);
    }
    // This only marks a button. The rows stay in the order the statement gives them until the user
    // confirms with "Tamam".
    rgSiralama->button(6)->setChecked(true);
    btnSiralaTamam = NamedButton(pnlSiralama, "btnSiralaTamam", u"&Tamam"_s);
    sl->addWidget(btnSiralaTamam);
    pnlSiralama->hide();
    auto *middle = new QHBoxLayout;
    middle->addWidget(pnlSiralama);
    outer->insertLayout(1, middle);

    // Buttons and the search box in the bottom bar.
    auto *bottom = static_cast<QHBoxLayout *>(outer->itemAt(outer->count() - 1)->layout());
    btnListe = NamedButton(this, "btnListe", u"Liste Dökümü"_s);
    btnAyrintili = NamedButton(this, "btnAyrintili", u"Ayrıntılı Liste Dökümü"_s);
    btnSerMus = NamedButton(this, "btnSerMus", u"Ser.Müş.Listesi"_s);
    btnSiralama = NamedButton(this, "btnSiralama", u"Sıralama Değiş"_s);
    btnDokuman = NamedButton(this, "btnDokuman", u"Doküman Ekleri"_s);
    auto *searchLabel = new QLabel(u"İş Emri No &Ara"_s, this);
    edAra = new QLineEdit(this);
    edAra->setObjectName(u"edAra"_s);
    edAra->setMaxLength(11);
    searchLabel->setBuddy(edAra);
    // The four buttons go to the front of the bar in the order written, at positions 0 to 3.
    int at = 0;
    for (QWidget *w : std::initializer_list<QWidget *>{btnListe, btnAyrintili, btnSerMus, btnSiralama})
        bottom->insertWidget(at++, w);
    bottom->insertWidget(bottom->indexOf(btnExport) + 1, btnDokuman);
    // Inserting at count() - 1 puts a widget just before the bar's last item. The label goes in
    // first and the edit box second, so the label ends up to the left of its box.
    bottom->insertWidget(bottom->count() - 1, searchLabel);
    bottom->insertWidget(bottom->count() - 1, edAra);

    connect(btnListe, &QPushButton::clicked, this, Guarded([this] { PreviewDocument(listPrint(), this); }));
    connect(btnAyrintili, &QPushButton::clicked, this, Guarded([this] { PreviewDocument(detailPrint(), this); }));
    connect(btnSerMus, &QPushButton::clicked, this, Guarded([this] { PreviewDocument(customerPrint(), this); }));
    connect(btnSiralama, &QPushButton::clicked, this, [this] { pnlSiralama->setVisible(!pnlSiralama->isVisible()); });
    connect(btnSiralaTamam, &QPushButton::clicked, this, Guarded([this] { applySort(rgSiralama->checkedId()); }));
    connect(btnDokuman, &QPushButton::clicked, this, Guarded([this] { documents(); }));
    // The base form's own handler is taken off, or one click would run both that handler and the
    // export menu.
    disconnect(btnExport, nullptr, this, nullptr);
    connect(btnExport, &QPushButton::clicked, this,
            Guarded([this] { ShowGridExportMenu(this, cxGrid1DBTableView1, 0, 0, true); }));
    connect(edAra, &QLineEdit::returnPressed, this, Guarded([this] { search(); }));
    Query1->afterScroll = [this](Dataset &) { RunGuarded([this] { openDetails(); }); };
    // The calculated fields are declared before the query is first opened, so captionFields()
    // finds them when it sets their captions and formats.
    Query1->addCalculatedField(u"SERVIS_SURE"_s, QMetaType::Int);
    Query1->addCalculatedField(u"GARANTI_BIT_REEL"_s, QMetaType::QDateTime);
    Query1->onCalcFields = [this](Dataset &d) { calcFields(d); };
    // The service days of a row are worked out when the row is first shown or read: the
    // list of half a million work orders shows its first screen once its rows are fetched.
    Query1->setCalcOnRead(true);

    // Kept for the life of the form: run() and applySort() both send this query. The same call
    // fills criteriaText, so the printed criteria always belong to the conditions in use.
    m_query = BuildQuery(m_criteria, &criteriaText);
}

// The detail grids go before the datasets they show. QIscilik and QParca were made ahead of the
// boxes holding the grids, so Qt's own clearing of children would reach the datasets first.
TFormIsEmirList::~TFormIsEmirList()
{
    delete gvIscilik;
    delete gvParca;
}

// Sets captions, formats and visibility on Query1's fields and then passes them to the grid. It
// needs only the field definitions, not rows, which is why run() can call it before the fetch. In
// the table a null third entry means that no format is given.
void TFormIsEmirList::captionFields()
{
    static const char *const captions[][3] = {
        {"FATURA", "Fatura", nullptr},
        {"RUHSAT_SAHIBI", "Ruhsat Sahibi", nullptr},
        {"TESLIM_EDEN", "Aracı Servise Teslim Eden", nullptr},
        {"TESLIM_ED_TEL", "Aracı Servise Teslim Eden Tel.", nullptr},
        {"TE_GSM_IZIN", "Teslim Eden-GSM İletişim İzni", nullptr},
        {"TE_ARAMA_IZIN", "Teslim Eden-Arama İzni", nullptr},
        {"TE_ETK_IZIN", "Teslim Eden-ETK Veri Paylaşım İzni", nullptr},
        {"TE_EMAIL_IZIN", "Teslim Eden-Email İletim İzni", nullptr},
        {"TE_KVKK_ISLEME", "Teslim Eden-KVKK Veri İşleme İzni", nullptr},
        {"TE_KVKK_PAYLASIM", "Teslim Eden-KVKK Veri Paylaşım İzni", nullptr},
        {"TE_IZIN_TRH", "Teslim Eden-İzin Durum Trh", "dd.MM.yyyy"},
        {"DANISMAN_ADI", "Servis Danışmanı", nullptr},
        {"TEL1", "Tel 1", nullptr},
        {"TEL2", "Tel 2", nullptr},
        {"GSM", "GSM", nullptr},
        {"IS_EMRI_NO", "İş Emri No", nullptr},
        {"PLAKA_NO", "Plaka", nullptr},
        {"KM", "Km", ",0"},
        {"BAKIM_KM", "Bakıım Km", ",0"},
        {"ANA_MODEL", "Ana Model", nullptr},
        {"ARAC_GIRIS_TRH", "Araç Giriş Trh", "dd.MM.yyyy"},
        {"ARAC_GIRIS_SAAT", "Giriş Saati", "HH:mm"},
        {"TAHMINI_TES_TRH", "Tahmini Tes.Trh", "dd.MM.yyyy"},
        {"SERVIS_KOD", "Servis", nullptr},
        {"SER_ADI", "Servis Adı", nullptr},
        {"IS_ENO", "İ.E.Seri No", nullptr},
        {"IE_TIP", "İ.E.Tip", nullptr},
        {"CARI_KOD", "Cari Kod", nullptr},
        {"SASI_NO", "Şase", nullptr},
        {"MOTOR_NO", "Motor", nullptr},
        {"CIKIS_TRH", "Araç Çıkış Tarihi", "dd.MM.yyyy"},
        {"KAPANIS_TRH", "İş Emri Kapanış Tarih", "dd.MM.yyyy"},
        {"TAH_TES_SAAT", "Kapanış Saat", "HH:mm"},
        {"FAT_TRH", "Fatura Tarihi", "dd.MM.yyyy"},
        {"SERVIS_SURE", "Servis Süresi (Takvim Günü)", ",0"},
        {"IS_GUNU", "Servis İş Günü", ",0"},
        {"PAR_TOP_TUTAR", "Parça Top.Tut.", ",0.00"},
        {"IS_TOP_TUTAR", "İşçilik Tut.", ",0.00"},
        {"TOP_TUTAR", "Genel Top.", ",0.00"},
        {"TESLIM_TRH", "Traf. Çıkış Trh", "dd.MM.yyyy"},
        {"ARAC_TIP", "Model Kod", nullptr},
        {"ARC_MODEL_ADI", "Model Adı", nullptr},
        {"ARAC_MODEL", "Model Yılı", nullptr},
        {"ADRES_1", "Adres 1", nullptr},
        {"ADRES_2", "Adres 2", nullptr},
        {"SEMT", "Semt", nullptr},
        {"ILI", "İl", nullptr},
        {"VD", "Vergi Dairesi", nullptr},
        {"VN", "Vergi No", nullptr},
        {"GENEL_DUR", "Genel Durum", nullptr},
        {"KAPANDI", "Kapalı", nullptr},
        {"ORG_TIP", "Organizasyon", nullptr},
        {"RAPOR_TEXT1", "Rapor Model Adı", nullptr},
        {"GARANTI_BAS", "Garanti Baş.Trh", "dd.MM.yyyy"},
        {"GARANTI_BIT", "Garanti Bit. (Std)", "dd.MM.yyyy"},
        {"EK_GARANTIGUN", "Garanti Ek Gün", nullptr},
        {"GARANTI_BIT_REEL", "Garanti Bitiş (Reel)", "dd.MM.yyyy"},
        {"GARANTI_KM", "Garanti KM", ",0"},
        {"TEKRAR", "Tekrar", nullptr},
        {"KAMPIE_NO", "Ser.Kamp.No", "0"},
        {"DOK_ADET", "Dok.Eki", nullptr},
        {"DURUM2", "Yatan Araç", nullptr},
        {"FILO_TIP", "Filo Tip", nullptr},
        {"FILO_SOR_ADI", "Filo Sorumlusu", nullptr},
        {"FILO_SOR_TEL", "Filo Sorumlu Tel.", nullptr},
        {"FS_GSM_IZIN", "Filo Sorumlusu-GSM İletişim İzni", nullptr},
        {"FS_ARAMA_IZIN", "Filo Sorumlusu-Arama İzni", nullptr},
        {"FS_ETK_IZIN", "Filo Sorumlusu-ETK Veri Paylaşım İzni", nullptr},
        {"FS_EMAIL_IZIN", "Filo Sorumlusu-Email İletim İzni", nullptr},
        {"FS_KVKK_ISLEME", "Filo Sorumlusu-KVKK Veri İşleme İzni", nullptr},
        {"FS_KVKK_PAYLASIM", "Filo Sorumlusu-KVKK Veri Paylaşım İzni", nullptr},
        {"FS_IZIN_TRH", "Filo Sorumlusu-İzin Durum Trh", "dd.MM.yyyy"},
        {"SEKTOR", "Sektör", nullptr},
    };
    for (const auto &c : captions) SetFieldCaption(Query1, c[0], c[1], c[2]);
    // The ten request fields become Talep1 to Talep10. They are hidden below, and detailPrint()
    // reads their values from the rows all the same.
    for (int i = 1; i <= 10; ++i)
        SetFieldCaption(Query1, QStringLiteral("MUSTALIM_%1").arg(i).toLatin1().constData(),
                        QStringLiteral("Talep%1").arg(i).toUtf8().constData());
    // These columns start hidden but stay in the column chooser, unlike FATURA outside the
    // follow-up list.
    static const char *const hidden[] = {"ARAC_GIRIS_SAAT", "IS_ENO", "IE_TIP", "CARI_KOD", "SASI_NO", "MOTOR_NO",
                                         "TESLIM_TRH", "ARAC_TIP", "ARC_MODEL_ADI", "ARAC_MODEL", "ADRES_1", "ADRES_2",
                                         "SEMT", "ILI", "VD", "VN", "GENEL_DUR"};
    for (const char *h : hidden)
        if (Field *f = Query1->findField(QString::fromLatin1(h))) f->setVisible(false);
    for (int i = 1; i <= 10; ++i)
        if (Field *f = Query1->findField(u"MUSTALIM_%1"_s.arg(i))) f->setVisible(false);
    // "Fatura" belongs to the follow-up join only.
    if (Field *f = Query1->findField(u"FATURA"_s)) {
        const bool followUp = m_criteria.GeriDon == u"T"_s && m_criteria.sec10 == 1;
        f->setVisible(followUp);
        f->setHiddenFromChooser(!followUp);
    }
    const bool followUp = m_criteria.GeriDon == u"T"_s && m_criteria.sec10 == 1;
    // Value lists put readable texts in place of the stored codes; the values in the dataset stay
    // as they are.
    if (Field *f = Query1->findField(u"IE_TIP"_s)) f->setValueList(u"cxIeTip"_s);
    if (Field *f = Query1->findField(u"ORG_TIP"_s)) f->setValueList(u"cxRepOrg"_s);
    if (Field *f = Query1->findField(u"DURUM2"_s)) f->setValueList(u"cxIEDurum2_2"_s);
    ApplyFieldCaptions(cxGrid1DBTableView1, Query1);
    // Set on the grid column itself, so it has to come after ApplyFieldCaptions.
    cxGrid1DBTableView1->setColumnHiddenFromChooser(u"FATURA"_s, !followUp);
    // Counts work orders in the footer and, when the user groups the grid, for each group.
    cxGrid1DBTableView1->setFooterSummary(u"IS_EMRI_NO"_s, SummaryKind::Count, u",0"_s);
    cxGrid1DBTableView1->setGroupSummary(u"IS_EMRI_NO"_s, SummaryKind::Count, u",0"_s);
}

// Needs the detail datasets' fields, so run() calls it after openDetails(). Reopening the details
// for another row does not call it again.
void TFormIsEmirList::captionDetailFields()
{
    SetFieldCaption(QIscilik, "ARIZA_KODU", "İşçilik Kod");
    SetFieldCaption(QIscilik, "ARIZA_ADI", "İşçilik Açıklama");
    SetFieldCaption(QIscilik, "MIKTAR", "Miktar");
    SetFieldCaption(QIscilik, "SURE", "Süre", ",0.00");
    SetFieldCaption(QIscilik, "ISCILIK_B_FIYATI", "Birim Fiyat", ",0.00");
    SetFieldCaption(QIscilik, "GARANTI_TIPI", "Grn.Tip");
    SetFieldCaption(QIscilik, "SERVIS_PERSONELI", "Servis Personeli");
    SetFieldCaption(QParca, "STOK_KOD_NO", "Y.Parça Kodu");
    SetFieldCaption(QParca, "YEDEK_P_ADI", "Y.Parça Açıklama");
    SetFieldCaption(QParca, "STOK_MIKTAR", "Miktar", ",0.##");
    SetFieldCaption(QParca, "STOK_FIYATI", "Fiyat", ",0.00");
    SetFieldCaption(QParca, "GARANTI_TIPI", "Grn.Tip");
    SetFieldCaption(QParca, "ISLEM_ACIKLAMASI", "Açıklama");
    // SIRANO is selected only to order the lines, so it is hidden in both grids.
    for (Dataset *d : {QIscilik, QParca})
        if (Field *f = d->findField(u"SIRANO"_s)) f->setVisible(false);
    if (Field *f = QParca->findField(u"STOK_KOD_NO"_s)) f->setDisplayWidth(18);
    ApplyFieldCaptions(gvIscilik, QIscilik);
    ApplyFieldCaptions(gvParca, QParca);
}

// The order of steps matters: the query is applied, the day is fixed for the calculated fields,
// the fields are captioned, and only then are the rows fetched. False means that there is nothing
// to show and the caller should not open the dialog.
bool TFormIsEmirList::run()
{
    BusyCursor busy;
    Query1->close();
    m_query.applyTo(*Query1);
    // Taken from the server, so a workstation with a wrong clock gets the same service days. It
    // must be set before a row is read, because calcFields() measures orders still in the workshop
    // up to this day.
    m_today = ServerNow().date();
    ReportRunOptions o;
    o.noDataMessage = u"Sorguya Dahil Bilgi Yok"_s;
    o.parent = this;
    o.shownValues = m_query.boundValues();
    // The list's fields are laid out before its rows come: every definition redraws the grid,
    // which over half a million rows would hold the window for many seconds.
    if (!Query1->findField(u"IS_EMRI_NO"_s)) Query1->describeFields();
    captionFields();
    if (RunReportQuery(*Query1, o) != RunOutcome::Rows) return false;
    FormCreate();
    Query1->first();
    // Called directly, because captionDetailFields() needs open detail datasets whether or not
    // first() moved the cursor.
    openDetails();
    captionDetailFields();
    return true;
}

// KAPANIS_TRH is the statement's second name for E.TAHMINI_TES_TRH, so that column serves as the
// closing date. m_today stays the same for all rows, even when they are first read much later.
void TFormIsEmirList::calcFields(Dataset &d) { SetWorkOrderDayFields(d, u"KAPANIS_TRH"_s, m_today); }

// Closes both datasets before looking at the row, so an empty list also empties the detail grids.
// It runs on each move of the cursor and sends two small queries each time.
void TFormIsEmirList::openDetails()
{
    QIscilik->close();
    QParca->close();
    if (!Query1->hasCurrentRow()) return;
    for (Dataset *d : {QIscilik, QParca}) {
        d->setParam(u"SERVIS_KOD"_s, Query1->value(u"SERVIS_KOD"_s));
        d->setParam(u"IS_EMRI_NO"_s, Query1->value(u"IS_EMRI_NO"_s));
        d->open();
    }
}

// QDialog's accept() and reject() both end here, so the details are closed whichever way the
// dialog ends, before the base form does its own closing.
void TFormIsEmirList::done(int r)
{
    QIscilik->close();
    QParca->close();
    TFormRaporStandartU::done(r);
}

// Looks from the top for a number equal to the whole text; part of a number does not match.
// Numbers can repeat between dealers, and then the first row in the current sorting wins. When
// nothing matches, the cursor stays where it was.
void TFormIsEmirList::search()
{
    const QString no = edAra->text().trimmed();
    if (no.isEmpty() || !Query1->isActive()) return;
    for (int r = 0; r < Query1->recordCount(); ++r)
        if (Query1->rowValue(r, u"IS_EMRI_NO"_s).toString() == no) {
            // Moving the dataset is enough: the grid is linked to its cursor, and the details
            // follow through afterScroll.
            Query1->setRecNo(r);
            return;
        }
}

// QDialog would answer Enter by pressing its default button. The edit box has already sent
// returnPressed by the time the key arrives here, so the search still runs.
void TFormIsEmirList::keyPressEvent(QKeyEvent *e)
{
    // Enter searches in the search box and never closes the list.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) return;
    TFormRaporStandartU::keyPressEvent(e);
}

// Does nothing without a current row or when no document window has been registered in
// Neighbours().
void TFormIsEmirList::documents()
{
    if (!Query1->hasCurrentRow() || !Neighbours().showDocuments) return;
    // Dealer 1001 with order 25 gives "1001/25". The list statement counts attachments in DOK_ADET
    // under the same key and the same group 111, so all of these must change together.
    const QString ref = Query1->value(u"SERVIS_KOD"_s).toString() + u'/' + Query1->value(u"IS_EMRI_NO"_s).toString();
    Neighbours().showDocuments(111, QVariant(ref), 0, 0);
}

// Fetches the list again in another order instead of sorting the rows in memory. An index outside
// the table, such as the -1 of a button group with nothing checked, is ignored.
void TFormIsEmirList::applySort(int index)
{
    if (index < 0 || index >= int(std::size(kSortOrders))) return;
    // listPrint() reads this later to decide whether the dealer groups can be printed.
    m_sort = index;
    // The new ordering replaces the one before; the conditions stay as they are.
    m_query.setText(u"order"_s, QString::fromLatin1(kSortOrders[index]));
    BusyCursor busy;
    // The dataset is closed before it receives the new statement. m_today is not read again, so
    // the service days stay comparable with those shown before.
    Query1->close();
    m_query.applyTo(*Query1);
    ReportRunOptions o;
    o.parent = this;
    o.shownValues = m_query.boundValues();
    // The fields keep their captions from run(); laying them out again would undo the
    // user's column arrangement.
    RunReportQuery(*Query1, o);
    // The new order starts at its first row, whatever row was current before, and the details are
    // reopened to match it.
    Query1->first();
    openDetails();
    pnlSiralama->hide();
}

// Makes the dealer heading shared by two printouts. It asks the database on each call, so callers
// use it once for each group or keep the result.
QString TFormIsEmirList::dealerLine(const QString &dealer, const QString &name)
{
    // The dealer's latest work-order upload, read just before its group is laid out.
    DM1().GetBayiLogTarih(dealer, u"IEA"_s);
    QString uploaded;
    // The call above leaves its answer in a dataset of the data module, so it is read at once.
    // With no row there, the date in the heading stays empty.
    if (Dataset *log = DM1().dataset(u"QBayiLogTrh"_s); log && log->hasCurrentRow())
        uploaded = FormatDisplayValue(log->value(u"TARIH"_s), u"dd.MM.yyyy HH:mm"_s);
    // The three texts go in with a single arg() call, so a percent sign in a dealer's name is not
    // taken for a place mark.
    return u"Ser.Kodu: %1   Ser.Adı: %2   Güncel. Trh: %3"_s.arg(dealer, name, uploaded);
}

// Lets BuildReport lay out the rows, then edits the finished bands: the dealer headings get their
// full text and one line of totals is added at the end.
PrintDocument TFormIsEmirList::listPrint()
{
    ReportLayout l;
    l.title = u"İŞ EMİRLERİ LİSTESİ"_s;
    l.criteria = criteriaText;
    l.model = DsQuery1;
    // The standard total row is switched off because the totals are written as a line of their own
    // at the end.
    l.grandTotal = false;
    // Widths (shares of the page) that hold a ten-character work-order number and dealer code
    // and a seventeen-character chassis number whole.
    l.fields = {ReportField(u"IS_EMRI_NO"_s, u"İş Emri No"_s, 23), ReportField(u"ARAC_GIRIS_TRH"_s, u"Tarih"_s, 19),
                ReportField(u"SERVIS_KOD"_s, u"Ser.Kodu"_s, 23), ReportField(u"SASI_NO"_s, u"Şase No"_s, 39),
                ReportField(u"PAR_TOP_TUTAR"_s, u"Parça Tpl"_s, 19, SummaryKind::Sum, u",0.00"_s),
                ReportField(u"IS_TOP_TUTAR"_s, u"İşçilik Tpl"_s, 19, SummaryKind::Sum, u",0.00"_s),
                ReportField(u"TOP_TUTAR"_s, u"Genel Tpl"_s, 20, SummaryKind::Sum, u",0.00"_s),
                ReportField(u"PLAKA_NO"_s, u"Plaka"_s, 19), ReportField(u"KM"_s, u"KM"_s, 10, SummaryKind::None, u",0"_s)};
    // The dealer groups print only in the first ordering, where a dealer's orders follow
    // one another.
    const bool grouped = m_sort == 0;
    // The heading is just the dealer code at first. That bare code is the key by which the loop
    // after BuildReport finds the name, so this pattern must stay "%1" alone.
    if (grouped) l.groups = {ReportGroup(u"SERVIS_KOD"_s, u"%1"_s, false)};
    PrintDocument doc = BuildReport(l);
    double parts = 0, labour = 0, total = 0;
    // Maps each dealer code to its name, collected in the same pass as the totals. Rows of the
    // same dealer simply overwrite the entry.
    QHash<QString, QString> names;
    for (int r = 0; r < Query1->recordCount(); ++r) {
        parts += number(*Query1, r, "PAR_TOP_TUTAR");
        labour += number(*Query1, r, "IS_TOP_TUTAR");
        total += number(*Query1, r, "TOP_TUTAR");
        names.insert(Query1->rowValue(r, u"SERVIS_KOD"_s).toString(), Query1->rowValue(r, u"SER_ADI"_s).toString());
    }
    if (grouped)
        for (PrintBand &b : doc.bands)
            if (b.kind == PrintBand::GroupHeader) b.text = dealerLine(b.text, names.value(b.text));
    doc.bands << PrintBand(PrintBand::Criteria, 0,
                           u"Parça Toplamı: %1   İşçilik Toplamı: %2   Genel Toplamı: %3"_s.arg(money(parts), money(labour),
                                                                                               money(total)));
    return doc;
}

// Puts the bands together by hand, because each work order needs a heading, a block of text and
// two kinds of lines. It sends one query for each order in the list, so the time it takes grows
// with the list.
PrintDocument TFormIsEmirList::detailPrint()
{
    PrintDocument doc;
    doc.title = u"İŞ EMİRLERİ AYRINTILI LİSTESİ"_s;
    doc.bands << PrintBand(PrintBand::Title, 0, doc.title);
    if (!criteriaText.isEmpty()) doc.bands << PrintBand(PrintBand::Criteria, 0, criteriaText);
    doc.columns = {{u"Kod"_s, 26}, {u"Adı"_s, 60}, {u"Süre / Miktar"_s, 18, Qt::AlignRight},
                   {u"Fiyat"_s, 20, Qt::AlignRight}, {u"Grn.Tip"_s, 12}};
    doc.bands << PrintBand(PrintBand::ColumnHeader);
    // A dataset of its own, so that printing does not disturb the detail grids on the screen.
    Dataset lines(&DM1().UniConnection1());
    lines.setSql(u"SELECT TIP, KOD, ADI, MIKTAR, SURE, BIRIM_FIYAT, GARANTI_TIPI FROM VW_ISEMRID "
                 "WHERE SERVIS_KOD = :B AND ISEMRI_NO = :N ORDER BY TIP, SIRANO"_s);
    double parts = 0, labour = 0, total = 0;
    QHash<QString, QString> uploads;
    for (int r = 0; r < Query1->recordCount(); ++r) {
        const QString dealer = text(*Query1, r, "SERVIS_KOD");
        // The heading costs a database call, so it is made once for each dealer and kept. The map
        // is needed because in most sortings a dealer's orders do not follow one another.
        if (!uploads.contains(dealer)) uploads.insert(dealer, dealerLine(dealer, text(*Query1, r, "SER_ADI")));
        doc.bands << PrintBand(PrintBand::GroupHeader, 0, uploads.value(dealer));
        QStringList head{u"İş Emri No: "_s + text(*Query1, r, "IS_EMRI_NO") + u"   Şase: "_s + text(*Query1, r, "SASI_NO") +
                             u"   Plaka: "_s + text(*Query1, r, "PLAKA_NO") + u"   KM: "_s + text(*Query1, r, "KM", u",0"_s),
                         u"Giriş: "_s + text(*Query1, r, "ARAC_GIRIS_TRH", u"dd.MM.yyyy"_s) + u"   Çıkış: "_s +
                             text(*Query1, r, "CIKIS_TRH", u"dd.MM.yyyy"_s) + u"   Kapanış: "_s +
                             text(*Query1, r, "KAPANIS_TRH", u"dd.MM.yyyy"_s),
                         u"Parça: "_s + money(number(*Query1, r, "PAR_TOP_TUTAR")) + u"   İşçilik: "_s +
                             money(number(*Query1, r, "IS_TOP_TUTAR")) + u"   Genel: "_s +
                             money(number(*Query1, r, "TOP_TUTAR"))};
        QStringList requests;
        // Empty request fields are skipped, so texts in the first and third alone come out as
        // "first; third", and an order without requests gets no such line.
        for (int i = 1; i <= 10; ++i) {
            const QString t = Query1->rowValue(r, u"MUSTALIM_%1"_s.arg(i)).toString().trimmed();
            if (!t.isEmpty()) requests << t;
        }
        if (!requests.isEmpty()) head << u"Müşteri İstekleri "_s + requests.join(u"; "_s);
        doc.bands << PrintBand(PrintBand::Blocks, 0, {}, {head.join(u'\n')});
        // Closed before the parameters change, so the next open() reads the lines of this order.
        lines.close();
        lines.setParam(u"B"_s, dealer);
        lines.setParam(u"N"_s, Query1->rowValue(r, u"IS_EMRI_NO"_s));
        lines.open();
        // Goes through the same rows twice, first for labour and then for parts, so one query
        // serves both blocks. The heading is written at the first matching line, and an order
        // without parts therefore gets no parts heading.
        for (const char *kind : {"I", "P"}) {
            bool first = true;
            for (int k = 0; k < lines.recordCount(); ++k) {
                if (lines.rowValue(k, u"TIP"_s).toString() != QLatin1String(kind)) continue;
                if (first) doc.bands << PrintBand(PrintBand::GroupHeader, 1, *kind == 'I' ? u"İŞÇİLİKLER"_s : u"YEDEK PARÇALAR"_s);
                first = false;
                // The two kinds share one column: labour shows its time with two decimals, parts
                // show their quantity with decimals only where needed, so 2 prints as "2" and 1.5
                // keeps its fraction.
                const QString amount = *kind == 'I' ? text(lines, k, "SURE", u",0.00"_s) : text(lines, k, "MIKTAR", u",0.##"_s);
                doc.bands << PrintBand(PrintBand::Detail, 0, {},
                                       {text(lines, k, "KOD"), text(lines, k, "ADI"), amount,
                                        text(lines, k, "BIRIM_FIYAT", u",0.00"_s), text(lines, k, "GARANTI_TIPI")});
            }
        }
        // The totals add up the amounts stored on the work orders, the same ones printed in each
        // block, and not the lines listed under them.
        parts += number(*Query1, r, "PAR_TOP_TUTAR");
        labour += number(*Query1, r, "IS_TOP_TUTAR");
        total += number(*Query1, r, "TOP_TUTAR");
    }
    doc.bands << PrintBand(PrintBand::Criteria, 0,
                           u"Parça Toplamı: %1   İşçilik Toplamı: %2   Genel Toplam: %3"_s.arg(money(parts), money(labour),
                                                                                              money(total)));
    return doc;
}

// Prints one line for each work order, so a customer with three orders appears three times. The
// count at the end is likewise the number of orders. The rows come in the list's current sorting.
PrintDocument TFormIsEmirList::customerPrint()
{
    PrintDocument doc;
    doc.title = u"SERVİS MÜŞTERİ LİSTESİ"_s;
    doc.page.orientation = QPageLayout::Landscape;
    doc.bands << PrintBand(PrintBand::Title, 0, doc.title);
    if (!criteriaText.isEmpty()) doc.bands << PrintBand(PrintBand::Criteria, 0, criteriaText);
    // The cells of each detail band below are matched to these columns by position, so both lists
    // must keep the same order and length.
    doc.columns = {{u"Sıra"_s, 8, Qt::AlignRight}, {u"Plaka No"_s, 18}, {u"Araç Tip"_s, 22}, {u"Şase No"_s, 30},
                   {u"Müşteri Adı"_s, 45}, {u"Geliş Trh."_s, 16}, {u"Telefon"_s, 20}, {u"Bayi Kod"_s, 16},
                   {u"Bayi Adı"_s, 30}, {u"KM"_s, 12, Qt::AlignRight}};
    doc.bands << PrintBand(PrintBand::ColumnHeader);
    for (int r = 0; r < Query1->recordCount(); ++r)
        doc.bands << PrintBand(PrintBand::Detail, 0, {},
                               {QString::number(r + 1), text(*Query1, r, "PLAKA_NO"), text(*Query1, r, "ANA_MODEL"),
                                text(*Query1, r, "SASI_NO"), text(*Query1, r, "RUHSAT_SAHIBI"),
                                text(*Query1, r, "ARAC_GIRIS_TRH", u"dd.MM.yyyy"_s), text(*Query1, r, "TEL1"),
                                text(*Query1, r, "SERVIS_KOD"), text(*Query1, r, "SER_ADI"), text(*Query1, r, "KM", u",0"_s)});
    doc.bands << PrintBand(PrintBand::Criteria, 0, u"İşemri  Adet : "_s + QString::number(Query1->recordCount()));
    return doc;
}

// The record is copied into the form, so later changes by the caller do not affect it. The dialog
// opens only when run() found rows.
void ShowWorkOrderListReport(TSorgu criteria)
{
    TFormIsEmirList form(criteria);
    if (!form.run()) return;
    Ui().execDialog(&form);
}
