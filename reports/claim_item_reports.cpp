/*
 * Shows claim items in two windows, one over the dealers' claims as a grid or a pivot, the other
 * over the manufacturer copies as a grid. Each Show function creates a form, which reads the
 * labour rate, and calls its run, which builds the query from the criteria, executes it and
 * captions the rows; the window opens only when rows came back. Both statements share their column
 * list, joins and totals and keep the aliases M, I, X, MD and S, because AddClaimConditions writes
 * its conditions against those names.
 */
#include "reports/claim_item_reports.h"

#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/db/query_helpers.h"
#include "core/export/grid_export.h"
#include "core/forms/form_building.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_layout.h"
#include "core/grid/grid_view.h"
#include "core/pivot/pivot_view.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"
#include "reports/claim_criteria.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The estimated amount of an item: labour by time, quantity and the warranty labour rate;
// parts less the statement's parts discount plus 5 %; outside labour, outside purchases and
// road assistance as asked; anything else none.
const QString kClaimEstimate = uR"(CASE I.CI_TIP WHEN 1 THEN I.CI_SURE * I.CI_MIKTAR * CAST({rate} AS double precision)
            WHEN 2 THEN (100 - COALESCE(DISC.CLAIM_PRC_ISK, 0)) / 100 * I.CI_TTUTAR * 1.05
            WHEN 3 THEN I.CI_TTUTAR WHEN 4 THEN I.CI_TTUTAR WHEN 5 THEN I.CI_TTUTAR END AS TAH_TUTAR)"_s;

// The columns both reports share; M is the claim header, I its item, X its statement.
const QString kClaimItemColumns = uR"(M.CL_BAYI, S.SER_ADI2, M.CL_CLAIMNO, M.CL_MER_ONAY, M.CL_DURUM, M.CL_ISEMRI, M.CL_TAMIRTRH,
       M.CL_TESLIMTRH, M.CL_ARIZATRH, M.CL_ARIZAKM, M.CL_PARTRH, M.CL_PARKM, M.CL_SIKAYET1, M.CL_SIKAYET2,
       M.CL_TAMIR1, M.CL_TAMIR2, M.CL_TESHIS1, M.CL_TESHIS2, M.CL_SASE, M.CL_CARI, M.CL_MUSAD, M.CL_PLAKA, M.CL_MOTOR,
       M.CL_KM, M.CL_ARACTIP, M.CL_GARTIP, M.CL_ACIKLA, M.CL_STATU, M.CL_AKOD, M.CL_BKOD, M.CL_CKOD, M.CL_OPERKOD,
       M.CL_TRBLNO, M.CL_TRSPNO, M.CL_TRIENO, M.CL_EXNO, M.CL_ONAYRAP, M.CL_MUSTERIARA, M.CL_DONUSNOT, M.CL_CL_ALICI,
       M.CL_BULTENNO, M.CL_GONTRH, M.CL_DONUSTRH, M.CL_BILGI2,
       I.*,
       CASE WHEN I.CI_TIP IN (2, 4) THEN P.STOK_ADI_TR ELSE I.CI_AD END AS CI_AD2, P.TEDARIK,
       MD.MODEL, MD.ARC_MODEL_ADI, MD.ORG_TIP,
       X.EX_DONEM, X.EX_FATRH, X.EX_FATNO, X.EX_TARIH, X.EX_TARIH2,
       CAST(EXTRACT(YEAR FROM X.EX_TARIH) AS integer) AS EX_YIL, CAST(EXTRACT(MONTH FROM X.EX_TARIH) AS integer) AS EX_AY,
       DISC.CLAIM_PRC_ISK, T.CT_TALEPTUT, T.CT_ONAYTUT, C.FOB, C.FOB_DVZ, C.ORT_MAL, C.STD_MAL,
       )"_s;

// The shared joins after the header and its items.
const QString kClaimItemJoins = uR"(
  LEFT JOIN SERVISLR S ON S.SER_KOD = M.CL_BAYI
  LEFT JOIN MODEL MD ON MD.ARC_MODEL_KODU = M.CL_ARACTIP
  LEFT JOIN LATERAL (SELECT SK.STOK_ADI_TR, SK.TEDARIK FROM STOK SK WHERE SK.STOK_KOD_NO = I.CI_KOD
                      ORDER BY SK.STOK_NO LIMIT 1) P ON I.CI_KOD IS NOT NULL
  LEFT JOIN YPMALIYET C ON I.CI_TIP = 2 AND C.ORG_TIP = MD.ORG_TIP AND C.STOK_KOD = I.CI_KOD AND C.TARIH = X.EX_TARIH2)"_s;

// Per claim over all its items (also when an item criterion narrows the rows shown).
QString claimTotalsJoin(const QString &items)
{
    // The subquery has its own alias TI and no {where} slot, which is what keeps item criteria
    // away from the sums. The item table must be the one the statement joins as I, otherwise
    // totals and rows would come from different claims' items. Each item row repeats the total:
    // items of 100, 50 and 25 give three rows that each show 175.
    return u"\n  LEFT JOIN (SELECT TI.CI_BAYI, TI.CI_CLAIMNO, SUM(TI.CI_TTUTAR) AS CT_TALEPTUT, SUM(TI.CI_GUNTUTAR) AS CT_ONAYTUT"
           " FROM "_s + items + u" TI GROUP BY TI.CI_BAYI, TI.CI_CLAIMNO) T ON T.CI_BAYI = M.CL_BAYI AND T.CI_CLAIMNO = M.CL_CLAIMNO"_s;
}

// The shared column list ends in a comma, so a further column has to follow it. The fixed WHERE
// condition lets everything put into {where} begin with AND. X and DISC are the same statement row
// here; they are separate aliases because the manufacturer statement takes X from another table
// while the shared columns read both. Claims without items stay as one row with empty item
// columns. Constants joined here must be defined above, since they are initialised in the order of
// the file.
const QString kClaimItemSql = u"SELECT "_s + kClaimItemColumns + uR"(H.GL_ADET, H.CL_EKSTRETRH, left(O.CO_ACIKLAMA, 255) AS CO_ACIKLAMA,
       CASE WHEN I.CI_TIP IN (1, 3, 4, 5) THEN AG.AG_AD ELSE G2.GRUP_ADI END AS ANA_GRUP,
       CASE WHEN I.CI_TIP IN (1, 3, 4, 5) THEN SN.SNF_AD ELSE G3.GRUP_ADI END AS UST_SINIF,
       COALESCE(G4.GRUP_ADI, '') AS KEY_CLUSTER, )"_s + kClaimEstimate + uR"(
  FROM CLAIMM M
  LEFT JOIN CLAIMI I ON I.CI_BAYI = M.CL_BAYI AND I.CI_CLAIMNO = M.CL_CLAIMNO
  LEFT JOIN CLAIMEXM X ON X.EX_NO = M.CL_EXNO
  LEFT JOIN CLAIMEXM DISC ON DISC.EX_NO = M.CL_EXNO)"_s
                            + kClaimItemJoins + claimTotalsJoin(u"CLAIMI"_s) + uR"(
  LEFT JOIN (SELECT CH.CL_BAYI, CH.CL_CLAIMNO, count(DISTINCT CH.CL_GONTRH) AS GL_ADET,
                    MIN(CH.INS_DATE) FILTER (WHERE CH.CL_DURUM = 'E') AS CL_EKSTRETRH
               FROM CLAIMHIST CH GROUP BY CH.CL_BAYI, CH.CL_CLAIMNO) H ON H.CL_BAYI = M.CL_BAYI AND H.CL_CLAIMNO = M.CL_CLAIMNO
  LEFT JOIN CLAIMONAY O ON O.CO_BAYI = M.CL_BAYI AND O.CO_CLAIMNO = M.CL_CLAIMNO
  LEFT JOIN V_CLAIMGRUP AG ON AG.AG_ID = O.AG_ID
  LEFT JOIN V_CLAIMSINIF SN ON SN.SNF_ID = O.SNF_ID
  LEFT JOIN STOKGRUP2 SG2 ON SG2.STOK_KOD_NO = I.CI_KOD AND SG2.GRUP_TIP = 2
  LEFT JOIN GRUP2 G2 ON G2.GRUP_TIP = 2 AND G2.GRUP_NO = SG2.GRUP_NO
  LEFT JOIN STOKGRUP2 SG3 ON SG3.STOK_KOD_NO = I.CI_KOD AND SG3.GRUP_TIP = 3
  LEFT JOIN GRUP2 G3 ON G3.GRUP_TIP = 3 AND G3.GRUP_NO = SG3.GRUP_NO
  LEFT JOIN STOKGRUP2 SG4 ON SG4.STOK_KOD_NO = I.CI_KOD AND SG4.GRUP_TIP = 4
  LEFT JOIN GRUP2 G4 ON G4.GRUP_TIP = 4 AND G4.GRUP_NO = SG4.GRUP_NO
 WHERE M.CL_BAYI IS NOT NULL {where}
 ORDER BY M.CL_BAYI, M.CL_CLAIMNO, I.CI_TIP, I.CI_SIRANO)"_s;

// The manufacturer copies keep the dealer claim's texts and dates on the dealer's own claim;
// the header below takes them from there so that every criterion reads the same column.
const QString kManufacturerItemSql = u"SELECT "_s + kClaimItemColumns + uR"(0 AS GL_ADET, M.CL_CL_STATU, M.CL_CL_SEQNO, M.CL_CL_EXNO, )"_s
                                 + kClaimEstimate + uR"(
  FROM (SELECT CM.*, D.CL_SIKAYET1, D.CL_SIKAYET2, D.CL_TAMIR1, D.CL_TAMIR2, D.CL_TESHIS1, D.CL_TESHIS2, D.CL_MUSAD,
               D.CL_TRBLNO, D.CL_TRSPNO, D.CL_TRIENO, D.CL_ONAYRAP, D.CL_MUSTERIARA, D.CL_DONUSNOT, D.CL_BULTENNO,
               D.CL_GONTRH, D.CL_DONUSTRH, D.CL_KONTTRH, D.CL_ILETDRM
          FROM CCLAIMM CM LEFT JOIN CLAIMM D ON D.CL_BAYI = CM.CL_BAYI AND D.CL_CLAIMNO = CM.CL_CLAIMNO) M
  LEFT JOIN CCLAIMI I ON I.CI_BAYI = M.CL_BAYI AND I.CI_CLAIMNO = M.CL_CLAIMNO
  LEFT JOIN CCLAIMEXM X ON X.EX_NO = M.CL_CL_EXNO
  LEFT JOIN CLAIMEXM DISC ON DISC.EX_NO = M.CL_EXNO)"_s
                                 + kClaimItemJoins + claimTotalsJoin(u"CCLAIMI"_s) + uR"(
 WHERE M.CL_BAYI IS NOT NULL {where}
 ORDER BY M.CL_BAYI, M.CL_CLAIMNO, I.CI_TIP, I.CI_SIRANO)"_s;

// Captions of the item rows, shared by both windows.
void captionClaimItemRows(Dataset *d)
{
    // The list covers both statements, so some names exist in only one of them: CO_ACIKLAMA and
    // KEY_CLUSTER come from the dealer statement, CL_CL_SEQNO and CL_CL_STATU from the
    // manufacturer one. The statements select I.*, so the names of the item columns come from the
    // table and are not visible in the SQL text.
    DefineFields(d, {
        {.name = "CL_BAYI", .caption = "Bayi Kod"}, {.name = "SER_ADI2", .caption = "Bayi Adı"},
        {.name = "CL_CLAIMNO", .caption = "Talep No", .format = "0"}, {.name = "CL_MER_ONAY", .caption = "O/R"},
        {.name = "CL_DURUM", .caption = "Durum", .valueList = "cxDurum"}, {.name = "CL_ISEMRI", .caption = "İş Emri"},
        {.name = "CL_TAMIRTRH", .caption = "Tamir Trh"}, {.name = "CL_TESLIMTRH", .caption = "Teslim Trh"},
        {.name = "CL_ARIZATRH", .caption = "Arıza Trh"}, {.name = "CL_ARIZAKM", .caption = "Arıza Km"},
        {.name = "CL_PARTRH", .caption = "Parça Trh"}, {.name = "CL_PARKM", .caption = "Parça Km"},
        {.name = "CL_SIKAYET1", .caption = "Şikayet 1"}, {.name = "CL_SIKAYET2", .caption = "Şikayet 2"},
        {.name = "CL_TAMIR1", .caption = "Tamir 1"}, {.name = "CL_TAMIR2", .caption = "Tamir 2"},
        {.name = "CL_TESHIS1", .caption = "Teşhis 1"}, {.name = "CL_TESHIS2", .caption = "Teşhis 2"},
        {.name = "CL_SASE", .caption = "Şase No"}, {.name = "CL_CARI", .caption = "Cari Kod"},
        {.name = "CL_MUSAD", .caption = "Müşteri"}, {.name = "CL_PLAKA", .caption = "Plaka"},
        {.name = "CL_MOTOR", .caption = "Motor No"}, {.name = "CL_KM", .caption = "Km"},
        {.name = "CL_ARACTIP", .caption = "Araç Tip"}, {.name = "CL_GARTIP", .caption = "Gar.Tip", .valueList = "cxGarTip"},
        {.name = "CL_ACIKLA", .caption = "Açıklama"}, {.name = "CL_STATU", .caption = "Statü", .valueList = "cxStatu"},
        {.name = "CL_AKOD", .caption = "A Kodu"}, {.name = "CL_BKOD", .caption = "B Kodu"},
        {.name = "CL_CKOD", .caption = "C Kodu"}, {.name = "CL_OPERKOD", .caption = "Arıza Kodu"},
        {.name = "CL_TRBLNO", .caption = "Teknik Bülten No"}, {.name = "CL_TRSPNO", .caption = "Servis Plan No"},
        {.name = "CL_TRIENO", .caption = "İş Listesi No"}, {.name = "CL_EXNO", .caption = "Ekstre No", .format = "0"},
        {.name = "CL_ONAYRAP", .caption = "Onay Rapor"}, {.name = "CL_MUSTERIARA", .caption = "Müşteri Ara"},
        {.name = "CL_DONUSNOT", .caption = "Dönüş Not"}, {.name = "CL_CL_ALICI", .caption = "Alıcı", .valueList = "cxClUreticiList"},
        {.name = "CL_BULTENNO", .caption = "Bülten No"}, {.name = "CL_GONTRH", .caption = "Geliş Trh"},
        {.name = "CL_DONUSTRH", .caption = "Dönüş Trh"}, {.name = "CI_TIP", .caption = "Kalem Tip", .valueList = "cxKalem"},
        {.name = "CI_SIRANO", .caption = "S#"}, {.name = "CI_KOD", .caption = "Kalem Kodu"},
        {.name = "CI_AD", .caption = "Kalem Adı"}, {.name = "CI_AD2", .caption = "Kalem Adı (TR)"},
        {.name = "CI_SURE", .caption = "Süre"}, {.name = "CI_MIKTAR", .caption = "Miktar"},
        {.name = "CI_TTUTAR", .caption = "Talep Tutar", .format = ",0.00"},
        {.name = "CI_GUNTUTAR", .caption = "Onay Tutar", .format = ",0.00"},
        {.name = "TEDARIK", .caption = "Tedarikçi"}, {.name = "MODEL", .caption = "Model"},
        {.name = "ARC_MODEL_ADI", .caption = "Model Adı"}, {.name = "ORG_TIP", .caption = "Org.", .valueList = "cxOrg"},
        {.name = "EX_DONEM", .caption = "Ekstre Dönem"}, {.name = "EX_FATRH", .caption = "Bayi Fatura Trh"},
        {.name = "EX_FATNO", .caption = "Bayi Fatura No"}, {.name = "EX_TARIH", .caption = "Ekstre Trh"},
        {.name = "EX_TARIH2", .caption = "Ekstre Trh 2"}, {.name = "EX_YIL", .caption = "Ekstre Yıl"},
        {.name = "EX_AY", .caption = "Ekstre Ay"}, {.name = "CLAIM_PRC_ISK", .caption = "Parça İsk.%"},
        {.name = "GL_ADET", .caption = "Git/Gel Adet"}, {.name = "CL_EKSTRETRH", .caption = "Ekstreleme Tarihi"},
        {.name = "CT_TALEPTUT", .caption = "Claim Talep Tutar", .format = ",0.00"},
        {.name = "CT_ONAYTUT", .caption = "Claim Onay Tutar", .format = ",0.00"},
        {.name = "FOB", .caption = "FOB", .format = ",0.00"}, {.name = "FOB_DVZ", .caption = "FOB Döviz"},
        {.name = "ORT_MAL", .caption = "Ort.Maliyet", .format = ",0.00"}, {.name = "STD_MAL", .caption = "Std.Maliyet", .format = ",0.00"},
        {.name = "CO_ACIKLAMA", .caption = "Yönetici Onay Açıklaması"}, {.name = "ANA_GRUP", .caption = "Ana Grup"},
        {.name = "UST_SINIF", .caption = "Üst Sınıf"}, {.name = "KEY_CLUSTER", .caption = "Key Cluster"},
        {.name = "TAH_TUTAR", .caption = "Tahmini Tut", .format = ",0.00"},
        {.name = "CL_CL_STATU", .caption = "Üretici Statü", .valueList = "cxClUreticiStatu"},
        {.name = "CL_CL_SEQNO", .caption = "Seq.No"}, {.name = "CI_KOD_ORJ", .caption = "Orj.Kalem Kodu"},
        {.name = "CI_CL_COST", .caption = "Cost", .format = ",0.00"}, {.name = "CI_ANA", .caption = "Ana Parça"},
        {.name = "CI_GMTIP", .caption = "GM Tip"}, {.name = "CI_PQRNO", .caption = "PQR No"},
        {.name = "CI_INCELE", .caption = "İncele"}, {.name = "CI_HATANO", .caption = "Hata No"},
        {.name = "CI_BAYI", .caption = "Kalem Bayi"}, {.name = "CI_CLAIMNO", .caption = "Kalem Talep No", .format = "0"},
        {.name = "CI_TARIH", .caption = "Kalem Trh"}, {.name = "CI_FIYAT", .caption = "Fiyat", .format = ",0.00"},
        {.name = "CI_TUTAR", .caption = "Tutar", .format = ",0.00"}, {.name = "CI_TORAN", .caption = "Tlp.Oran"},
        {.name = "CI_KORAN", .caption = "Kbl.Oran"}, {.name = "CI_KM", .caption = "KM"},
        {.name = "CI_EKKOD", .caption = "Ek İşlem Kodu"}, {.name = "CI_EKSURE", .caption = "Ek İşlem Süre"},
        {.name = "CI_BODE", .caption = "Bayi Öde."}, {.name = "CI_DRMKOD", .caption = "Claim Drm"},
        {.name = "CI_DEPO", .caption = "Depo"}, {.name = "CI_TEMIN", .caption = "Temin"},
        {.name = "CI_FATNO", .caption = "Fatura No"}, {.name = "CI_FATARIH", .caption = "Fatura Tarihi"},
        {.name = "CI_FATFIRM", .caption = "Fatura Firma"}, {.name = "CI_ISLEMTIP", .caption = "YP.Bekliyor"},
        {.name = "CI_KTUTAR", .caption = "Kbl.Tutar", .format = ",0.00"}, {.name = "CI_ODEKOD", .caption = "Ödeme Kodu"},
        {.name = "CI_ONARKOD", .caption = "Onarım Kodu"}, {.name = "CI_UORAN", .caption = "Üretici%"},
        {.name = "CI_ACIKLA", .caption = "Açıklama"}, {.name = "CI_IADEORAN", .caption = "İade %"},
        {.name = "CI_GDEPO", .caption = "Garanti Deposu"}, {.name = "CI_GDPER", .caption = "Depo Personeli"},
        {.name = "CI_GDTRH", .caption = "Depo Tarihi"}, {.name = "CL_BILGI2", .caption = "Parça Grubu"},
        {.name = "CL_CL_EXNO", .caption = "Üretici Ekstre No", .format = "0"},
        {.name = "CI_CL_SUBSEQNO", .caption = "Alt Sıra No"}, {.name = "CI_CL_PAGE_ID", .caption = "Sayfa Id"},
        {.name = "CI_CL_LINE_ID", .caption = "Satır Id"},
        {.name = "CI_CL_CBACK_AMT", .caption = "Geri Ödeme", .format = ",0.00"},
        {.name = "CI_CL_APP_AMT", .caption = "Onaylanan", .format = ",0.00"},
        {.name = "CI_CL_DISAPP_AMT", .caption = "Onaylanmayan", .format = ",0.00"},
    });
}

// Counts and sums of the item grids, in the footer and every group footer.
void claimItemSummaries(GridView *g)
{
    g->setFooterSummary(u"CL_CLAIMNO"_s, SummaryKind::Count);
    g->setGroupSummary(u"CL_CLAIMNO"_s, SummaryKind::Count);
    // CT_TALEPTUT and CT_ONAYTUT are left out on purpose of adding up: they repeat on each item
    // row of a claim, so a sum would count a claim with three items three times.
    for (const char *f : {"CI_TTUTAR", "CI_GUNTUTAR", "TAH_TUTAR", "FOB", "ORT_MAL", "STD_MAL"}) {
        g->setFooterSummary(QString::fromLatin1(f), SummaryKind::Sum, u",0.00"_s);
        g->setGroupSummary(QString::fromLatin1(f), SummaryKind::Sum, u",0.00"_s);
    }
}

// These values repeat on each item row of a claim. Both statements sort by dealer and claim
// number, which puts the equal cells next to each other for merging.
const QStringList kClaimMergeFields{u"CL_BAYI"_s, u"SER_ADI2"_s, u"CL_CLAIMNO"_s};

// The bottom bar of both windows: "Hücre Birleştir", "Grubu Aç", "Yazdır", "Excel".
void claimItemButtons(TFormRaporStandart *f, QCheckBox *&merge, QCheckBox *&expand, QPushButton *&print, QPushButton *&excel)
{
    // The widgets are handed back through the reference parameters, so the caller's members are
    // set only after this call and their signals can be connected only then. The form owns the
    // widgets as their parent.
    auto *bar = new QHBoxLayout;
    merge = new QCheckBox(u"Hücre Birleştir"_s, f);
    merge->setObjectName(u"chkHucreBirlestir"_s);
    expand = new QCheckBox(u"Grubu Aç"_s, f);
    expand->setObjectName(u"chkGrubuAc"_s);
    print = NamedButton(f, "btnYazdir", u"Yazdır"_s);
    excel = NamedButton(f, "btnExcel", u"Excel"_s);
    for (QWidget *w : std::initializer_list<QWidget *>{merge, expand, print, excel}) bar->addWidget(w);
    bar->addStretch();
    // The cast is unchecked and relies on the base form having a QVBoxLayout as its main layout.
    // Position 2 is counted before the item report adds its own rows above the bar.
    static_cast<QVBoxLayout *>(f->layout())->insertLayout(2, bar);
    // The print and Excel buttons of this bar take the place of the two base buttons, which would
    // otherwise stand beside them.
    f->btnExport->hide();
    f->btnPreview->hide();
    GridView *g = f->cxGrid1DBTableView1;
    // With the form as context object the connection ends together with the form, so the captured
    // grid pointer is not used after it.
    QObject::connect(merge, &QCheckBox::toggled, f, [g](bool on) { g->setCellMerging(kClaimMergeFields, on); });
}

bool runClaimItems(TFormRaporStandart &form, const ReportQuery &q)
{
    // The query is applied to the form's own dataset, which the grid or pivot shows, and its bound
    // values are passed along in the run options. Any outcome other than Rows returns false, so
    // callers treat an empty result and other endings without rows alike and do not open the
    // window.
    q.applyTo(*form.Query1);
    ReportRunOptions o;
    o.noDataMessage = u"Sorguya Dahil Bilgi Yok"_s;
    o.parent = &form;
    o.shownValues = q.boundValues();
    return RunReportQuery(*form.Query1, o) == RunOutcome::Rows;
}

}   // namespace

double WarrantyLabourRate()
{
    // Without a matching row the default 0.0 is used, and the estimate of labour items (type 1)
    // becomes 0 while the other item types keep theirs.
    return SelectValue(u"SELECT BR_FIYAT_TL FROM FRTFYT WHERE ISC_MOD_KOD = 'ZZ' AND GRUP_KOD = 'G' LIMIT 1"_s, {}, 0.0)
        .toDouble();
}

// --- item report and analysis -----------------------------------------------------------------

TFormClaimDetayList::TFormClaimDetayList(int kind, QWidget *parent)
    : TFormRaporStandart(parent), rapTip(kind), labourRate(WarrantyLabourRate())
{
    // The labour rate has already been read from the database in the initialiser list. It is kept
    // for the life of the form, so creating the form needs a working connection.
    setObjectName(u"FormClaimDetayList"_s);
    setWindowTitle(u"Garanti Talep Detay Listesi"_s);
    resize(1250, 720);
    // The criteria arrive through run from the separate dialog, so the base form's own criteria
    // panel has no use here.
    pnlCriteria->hide();
    claimItemButtons(this, chkHucreBirlestir, chkGrubuAc, btnYazdir, btnExcel);
    claimItemSummaries(cxGrid1DBTableView1);
    lblSablon = new QLabel(u"Şablon Raporlar"_s, this);
    lblSablon->setObjectName(u"lblSablon"_s);
    cbSablon = new QComboBox(this);
    cbSablon->setObjectName(u"cbSablon"_s);
    cbSablon->addItems(LayoutCaptions());
    // The box starts without a selection although captionFields applies the first layout. The
    // signal connected below is activated, which Qt sends only for a choice by the user, so
    // filling the box and resetting its index never reach applyLayout.
    cbSablon->setCurrentIndex(-1);
    auto *top = new QHBoxLayout;
    top->addWidget(lblSablon);
    top->addWidget(cbSablon, 1);
    auto *main = static_cast<QVBoxLayout *>(layout());
    // Inserting shifts what is already there. The button bar went in at 2; the template row at 1
    // moves it to 3 and the pivot at 2 moves it to 4, so the bar stays below both. Changing the
    // order of these calls changes the order on the screen.
    main->insertLayout(1, top);
    cxPivot = new PivotView(this, u"cxPivotGrid1"_s);
    main->insertWidget(2, cxPivot, 1);
    // One page shows: the grid for the item report, the pivot for the analysis.
    chkHucreBirlestir->setVisible(rapTip == 0);
    lblSablon->setVisible(rapTip == 1);
    cbSablon->setVisible(rapTip == 1);
    cxPivot->setVisible(rapTip == 1);
    cxGrid1DBTableView1->setVisible(rapTip == 0);
    btnGridSave->setVisible(rapTip == 0);
    btnColumns->setVisible(rapTip == 0);
    // The analysis shows the same dataset in the pivot, so the hidden grid is detached from the
    // rows.
    if (rapTip == 1) cxGrid1DBTableView1->setModel(nullptr);
    // The signal carries the chosen index, which the lambda has to capture before the guarded
    // call; the buttons need no argument and use Guarded directly.
    connect(cbSablon, &QComboBox::activated, this, [this](int i) { RunGuarded([this, i] { applyLayout(i); }); });
    connect(btnYazdir, &QPushButton::clicked, this, Guarded([this] {
                if (this->rapTip == 1) PreviewDocument(BuildSourcePrint(*cxPivot->exportSource(false), windowTitle(), listPageSetup()), this);
                else PreviewGrid(cxGrid1DBTableView1, printOptions());
            }));
    // The "Grubu Aç" box is read at the moment of the click and applies to both exports, the
    // pivot's through exportPivot.
    connect(btnExcel, &QPushButton::clicked, this, Guarded([this] {
                if (this->rapTip == 1) exportPivot();
                else ExportGrid(u"E"_s, cxGrid1DBTableView1, chkGrubuAc->isChecked());
            }));
}

// The pivot goes before the query it shows, as the grid does in the base.
TFormClaimDetayList::~TFormClaimDetayList() { delete cxPivot; }

// The rate is a parameter, so building the query does not itself read it from the database. The
// description is optional; a null pointer is accepted and the text is dropped.
ReportQuery TFormClaimDetayList::BuildQuery(const TSorgu &criteria, double rate, QString *description)
{
    ReportQuery q(kClaimItemSql);
    // The value fills {rate} in the estimate of labour items: CI_SURE 1.5, CI_MIKTAR 2 and a rate
    // of 400 give 1200.
    q.setValue(u"rate"_s, rate);
    ClaimConditionTarget t;
    t.itemReport = true;
    const QString d = AddClaimConditions(q, criteria, t);
    if (description) *description = d;
    return q;
}

QStringList TFormClaimDetayList::LayoutCaptions()
{
    // The position in this list is the index applyLayout switches on, so a caption and its case
    // have to move together. The first caption has no case of its own and is served by the default
    // branch.
    return {u"Servise ve Kalem Tipine Göre Giderler"_s, u"Modele Göre Aylık Tutarlar"_s, u"Servise Göre Aylık Tutarlar"_s,
            u"Parça Bazında En Çok Kullanılanlar (Tutar Sıralı)"_s, u"Parça Bazında En Çok Kullanılanlar (Adet Sıralı)"_s,
            u"Tedarikçi ve Model Bazında Gruplama"_s};
}

void TFormClaimDetayList::captionFields()
{
    // This runs after the query has returned rows, and the fields get their captions before either
    // view is set up from them.
    captionClaimItemRows(Query1);
    if (rapTip == 0) {
        ApplyFieldCaptions(cxGrid1DBTableView1, Query1);
        FormCreate();
        return;
    }
    // The model has to be in place before the layout, because applyLayout walks the engine's
    // fields and some layouts read the values present in the rows.
    cxPivot->setModel(DsQuery1);
    applyLayout(0);
}

// Each layout is built from a clean state, so the result does not depend on the one shown before.
// An index outside 1 to 5 gives the layout by dealer and item type.
void TFormClaimDetayList::applyLayout(int index)
{
    PivotEngine &e = cxPivot->engine();
    // The fields the analysis offers; the other columns of the rows stay out of the pivot.
    static const QStringList offered{
        u"SER_ADI2"_s, u"CL_BAYI"_s, u"CL_CLAIMNO"_s, u"CL_SASE"_s, u"ORG_TIP"_s, u"MODEL"_s, u"EX_DONEM"_s,
        u"TEDARIK"_s, u"CI_TIP"_s, u"CI_KOD"_s, u"CI_AD2"_s, u"CI_ANA"_s, u"TAH_TUTAR"_s, u"CI_GUNTUTAR"_s,
        u"CI_MIKTAR"_s, u"CI_SURE"_s, u"CI_TTUTAR"_s, u"CL_GARTIP"_s, u"CL_EXNO"_s, u"CL_CL_ALICI"_s, u"CL_AKOD"_s,
        u"CL_BKOD"_s, u"CL_CKOD"_s, u"EX_TARIH"_s, u"EX_YIL"_s, u"EX_AY"_s, u"CL_BULTENNO"_s, u"CI_GMTIP"_s,
        u"CI_PQRNO"_s, u"ANA_GRUP"_s};
    // Every field to the filter area, no value left out, then the layout's own places.
    for (const PivotField &f : e.fields()) {
        // Without this reset a layout would inherit from its predecessor: going from a parts
        // layout to the monthly amounts would keep the exclusion of all item types but 2 and the
        // descending order of CI_KOD. Fields that are not offered are hidden rather than put in
        // the filter area.
        e.setArea(f.fieldName, offered.contains(f.fieldName, Qt::CaseInsensitive) ? PivotArea::Filter : PivotArea::Hidden);
        e.setExcluded(f.fieldName, {});
        e.setSortBySummary(f.fieldName, {});
        e.setSortOrder(f.fieldName, Qt::AscendingOrder);
    }
    // The layouts add up the approved amount, not the requested CI_TTUTAR.
    const QString amount = u"CI_GUNTUTAR"_s;
    auto rows = [&](const QStringList &fs) { for (const QString &f : fs) e.setArea(f, PivotArea::Row); };
    // Fields are placed in the order of the list, so EX_YIL goes in before EX_AY.
    auto cols = [&](const QStringList &fs) { for (const QString &f : fs) e.setArea(f, PivotArea::Column); };
    auto data = [&](const QStringList &fs) { for (const QString &f : fs) e.setArea(f, PivotArea::Data); };
    bool expandRows = false, expandColumns = false;
    switch (index) {
    // Year and month share the column area, so the columns are opened below to show the months at
    // once.
    case 1: rows({u"MODEL"_s}); cols({u"EX_YIL"_s, u"EX_AY"_s}); data({amount}); expandColumns = true; break;
    case 2: rows({u"SER_ADI2"_s}); cols({u"EX_YIL"_s, u"EX_AY"_s}); data({amount}); expandColumns = true; break;
    case 3:
    case 4: {
        rows({u"CI_KOD"_s, u"CI_AD2"_s});
        data({amount, u"CI_MIKTAR"_s});
        // Layouts 3 and 4 differ only in the value the codes are ranked by, approved amount or
        // quantity. The descending order puts the largest sum first.
        e.setSortBySummary(u"CI_KOD"_s, index == 3 ? amount : u"CI_MIKTAR"_s);
        e.setSortOrder(u"CI_KOD"_s, Qt::DescendingOrder);
        // Part items only.
        QVariantList others;
        // The engine takes the values to leave out, not those to keep, so they are gathered from
        // the rows: types 1, 2, 3 and 5 give the exclusions 1, 3 and 5. An empty type converts to
        // 0 and is left out as well. Outside purchases (type 4) do not count as parts here.
        for (const QVariant &v : e.distinctValues(u"CI_TIP"_s))
            if (v.toInt() != 2) others << v;
        e.setExcluded(u"CI_TIP"_s, others);
        expandRows = true;
        break;
    }
    case 5: rows({u"TEDARIK"_s}); cols({u"MODEL"_s}); data({amount}); break;
    default: rows({u"SER_ADI2"_s}); cols({u"CI_TIP"_s}); data({amount}); break;
    }
    // The changes above went to the engine directly, so the view is refreshed first and the groups
    // are opened afterwards. The argument of expandAll selects rows with true and columns with
    // false.
    cxPivot->refresh();
    if (expandRows) cxPivot->expandAll(true);
    if (expandColumns) cxPivot->expandAll(false);
}

void TFormClaimDetayList::exportPivot()
{
    // The field headers stay out of the workbook and come back afterwards, also on a failure.
    const PivotAreas shown = cxPivot->visibleAreas();
    PivotAreas none;
    none.filter = none.column = none.data = false;
    // The row area keeps the state it had on the screen; only the filter, column and data areas
    // are switched off for the export.
    none.row = shown.row;
    cxPivot->setVisibleAreas(none);
    // The destructor restores the areas on every way out of the function, including an exception
    // from ExportPivotGrid, so no explicit call is needed after the export.
    struct Restore {
        PivotView *p;
        PivotAreas a;
        ~Restore() { p->setVisibleAreas(a); }
    } restore{cxPivot, shown};
    ExportPivotGrid(u"E"_s, cxPivot, chkGrubuAc->isChecked());
}

bool TFormClaimDetayList::run(const TSorgu &criteria)
{
    // The description is stored in the form before the query runs, so it belongs to the same
    // criteria as the rows shown.
    const ReportQuery q = BuildQuery(criteria, labourRate, &m_description);
    // Without rows the captions, the pivot model and the layout are not touched, and false tells
    // the caller not to open the window.
    if (!runClaimItems(*this, q)) return false;
    captionFields();
    return true;
}

// --- manufacturer claim items -------------------------------------------------------------

TFormUrtClaimDetayList::TFormUrtClaimDetayList(QWidget *parent) : TFormRaporStandart(parent), labourRate(WarrantyLabourRate())
{
    setObjectName(u"FormUrtClaimDetayList"_s);
    setWindowTitle(u"Üretici Garanti Detay Listesi"_s);
    resize(1250, 720);
    pnlCriteria->hide();
    claimItemButtons(this, chkHucreBirlestir, chkGrubuAc, btnYazdir, btnExcel);
    claimItemSummaries(cxGrid1DBTableView1);
    // There is no pivot in this window, so printing and exporting go straight to the grid without
    // a test of the report kind.
    connect(btnYazdir, &QPushButton::clicked, this, Guarded([this] { PreviewGrid(cxGrid1DBTableView1, printOptions()); }));
    connect(btnExcel, &QPushButton::clicked, this,
            Guarded([this] { ExportGrid(u"E"_s, cxGrid1DBTableView1, chkGrubuAc->isChecked()); }));
}

ReportQuery TFormUrtClaimDetayList::BuildQuery(const TSorgu &criteria, double rate, QString *description)
{
    // In this statement X is the manufacturer's statement, joined over CL_CL_EXNO, so the period
    // criterion applies to that one, while the parts discount still comes from the dealer's
    // statement through DISC.
    ReportQuery q(kManufacturerItemSql);
    q.setValue(u"rate"_s, rate);
    ClaimConditionTarget t;
    // The part and labour searches have to look into the copies' items, the same table the
    // statement joins as I; the default CLAIMI would search the dealers' items instead.
    t.items = u"CCLAIMI"_s;
    t.itemReport = true;
    // Dates and texts of the dealer's claim come through an outer join. For a copy without such a
    // claim they are NULL, so it passes "Kontrol Edilmedi" and "İletilmedi" but fails any limit on
    // the arrival date.
    t.manufacturer = true;
    const QString d = AddClaimConditions(q, criteria, t);
    if (description) *description = d;
    return q;
}

void TFormUrtClaimDetayList::captionFields()
{
    // The order is the same as in the grid branch of the item report: field captions first, then
    // their transfer to the grid, then FormCreate.
    captionClaimItemRows(Query1);
    ApplyFieldCaptions(cxGrid1DBTableView1, Query1);
    FormCreate();
}

bool TFormUrtClaimDetayList::run(const TSorgu &criteria)
{
    const ReportQuery q = BuildQuery(criteria, labourRate, &m_description);
    // A result without rows ends here, before the grid is captioned.
    if (!runClaimItems(*this, q)) return false;
    captionFields();
    return true;
}

void ShowClaimItemReport(TSorgu criteria)
{
    // Only 1 selects the analysis; any other value opens the item list. The choice is fixed for
    // the life of the form, since the constructor decides by it which view is shown.
    TFormClaimDetayList form(criteria.rapTip == 1 ? 1 : 0);
    form.setCursor(Qt::WaitCursor);
    const bool rows = form.run(criteria);
    form.unsetCursor();
    // The form lives on the stack and is destroyed when this function returns, so it has to be
    // shown by a call that runs until the user closes it.
    if (rows) Ui().execDialog(&form);
}

void ShowManufacturerClaimItemReport(TSorgu criteria)
{
    TFormUrtClaimDetayList form;
    // The query runs before the window is shown, so a search without rows leaves just the message
    // set in runClaimItems.
    if (form.run(criteria)) Ui().execDialog(&form);
}
