#pragma once
// Acceptance of service-campaign statement lines: which listed work-order, counter-sale or
// damage-discount rows headquarters supports, at which rate and for how many parts; which of
// them a transfer turns into statement lines; and the control recomputation of a saved
// statement. Everything here is pure: the listings come from the server functions below, and
// the statement editor turns the results into its cached lines.
//
// Server functions (claims/sql/87_..., 88_...), with their result columns:
//
//   SELECT YENINO FROM SP_NEW_MKAMPEX()
//       YENINO integer: a new statement number (never below the largest EX_NO; race-free).
//
//   SELECT * FROM SP_UPD_MKAMPEX_KAMPBAK(:EX_NO)
//       In the save's transaction, after lines and header are written: releases the usages
//       (KAMPBAK) marked with the statement, marks the free usages of the statement's dealer
//       for the work orders and campaigns of its lines, recomputes the totals.
//       EX_TUTAR double precision, EX_ADET integer (also written to MKAMPEXM).
//
//   SELECT SP_DEL_MKAMPEX(:EX_NO)
//       integer: 1 deleted (usages released, lines and header deleted), 0 unknown statement,
//       -1 status above 10 and below 50 (nothing changed).
//
//   SELECT * FROM SP_GET_SERVISKAMPANYA_EKSTRELENECEK(:BAYI, :ORGTIP, :KAMPTIP, :ALTTIP,
//                                                      :TARIH1, :TARIH2)
//       varchar, integer, integer (null: any type), varchar (empty: any group), timestamp x2.
//       SEC smallint (0), SERVIS_KOD varchar, SER_ADI varchar, SNO double precision,
//       ADI varchar, KAMP_ADET integer, ORG_TIP smallint, ALT_TIP varchar.
//
//   Listing columns (the same for the three listings below, in this order):
//       SERVIS_KOD varchar, ISEMRI_NO varchar, ARAC_GIRIS_TRH timestamp, IE_TIP varchar,
//       ARAC_TIP varchar, KM double precision, PARCA_ISCILIK varchar ('P' / 'I'),
//       SIRANO integer, YP smallint, STOK_KOD_NO varchar, STOK_ADI varchar,
//       MIKTAR double precision, BIRIM_FIYAT double precision, KDV double precision,
//       IE_ISK double precision, SATIS_NO varchar, ISK_ORAN double precision,
//       GARANTI_TIPI varchar, PAKETTIP varchar, PAKETNO double precision, FATURANO varchar,
//       CLAIMNO double precision, ISK_MUS double precision, MER_FAT double precision,
//       KAMPNO double precision, ORG_TIP smallint, ALIS_ADET double precision,
//       SERVIS_ADET double precision, OZEL_ALIS_ADET double precision,
//       MER_KBL double precision, MER_KBL_ADET double precision, DOC_VAR smallint,
//       SASE_NO varchar, ALT_TIP varchar, PAY varchar, FIRMA_ADI varchar, UA_VAR varchar,
//       FAT_NO varchar, SAT_FYT double precision, ALIS_FYT double precision.
//       MER_KBL and MER_KBL_ADET come back empty (AcceptCampaignListing fills them). For the
//       part rows of a bus statement (organisation 2) whose group is not 'H', ALIS_ADET and
//       OZEL_ALIS_ADET are the dealer's purchases up to the period end and SERVIS_ADET its
//       issues before this listing (the same values on every row of one part code).
//
//   SELECT * FROM SP_GET_MKAMPEX_ISEMRI(:BAYI, :KAMPNO, CAST(:KAMPLAR AS integer[]), :EX_NO,
//                                       :ORGTIP, :TARIH1, :TARIH2, :EXTIP)
//       varchar, double precision (0 for a set), integer[] (the set; pass
//       CampaignSetLiteral(...) as text, "{}" when empty: an empty text is no array),
//       double precision, integer, timestamp x2, varchar.
//       Work-order listing; replaces the statement's rows in ZTMPKAMPEXRAPOR. Ordered by
//       dealer, part code, entry date.
//
//   SELECT * FROM SP_GET_BANKOKAMPANYADESTEK(:BAYI, :ORGTIP, :TARIH1, :TARIH2, :ORAN, :EX_NO,
//                                            :EXTIP, :KAMPNO)
//       varchar, integer, timestamp (period start moved back one month by the caller),
//       timestamp, double precision (the campaign's MER_FAT_YP), double precision, varchar,
//       double precision. Counter-sale listing of one campaign (call once per campaign).
//
//   SELECT * FROM SP_GET_MKAMPEX_PAK(:BAYI, :BEL_ID, :EX_NO, :EXTIP)
//       varchar, integer, double precision, varchar. Damage-discount listing of one approved
//       request form (group 'P', KAMPNO = the form id).
//
//   SELECT * FROM SP_GET_MKAMPEX_KONTROL(:EX_NO)
//       The saved part lines of a statement for the control tab, ordered by code and date:
//       ISEMRI varchar, TARIH timestamp, SIRANO integer, PI_KOD varchar, PI_AD varchar,
//       MIKTAR double precision, MUS_FYT double precision, MUS_ISK double precision,
//       MER_ISK double precision, MER_KBL double precision, ALIS_ADET double precision,
//       OZEL_ALIS_ADET double precision, SERVIS_ADET double precision (the last three as in
//       the listings, filled for bus statements).
//
//   SELECT * FROM FNC_BALISKONTROL2(:BAYI, :STOK_KOD, :ORGTIP, :TARIH)
//       ALIS_ADET double precision, OZEL_ALIS_ADET double precision.
//   SELECT FNC_SERVIS_SATIS(:BAYI, :STOK_KOD, :ORGTIP, :TARIH, 0, :EX_NO)   double precision
//   SELECT FN_GET_SKISKMUS(:KAMPNO, :OZEL_KOD, :ORAN, :GARANTI_BAS, :GIRIS_TRH, 'I' or 'D')
//       double precision.

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QVector>

#include <functional>

// Which listing the rows came from.
enum class CampaignListingKind {
    WorkOrder,       // tab "İş Emri Sorgusu" (kinds other than "B" and "P")
    CounterSale,     // tab "Banko Satış Sorgu" (kind "B")
    DamageDiscount,  // "PAK Talep Ekle" (kind "P")
};

// One listing row with the listing's column names.
struct CampaignListingRow {
    QString SERVIS_KOD, ISEMRI_NO;
    QDateTime ARAC_GIRIS_TRH;
    QString IE_TIP, ARAC_TIP;
    double KM = 0;
    QString PARCA_ISCILIK;   // "P" part, "I" labour
    int SIRANO = 0;
    int YP = 0;
    QString STOK_KOD_NO, STOK_ADI;
    double MIKTAR = 0, BIRIM_FIYAT = 0, KDV = 0, IE_ISK = 0;
    QString SATIS_NO;        // linked invoice; empty: none
    double ISK_ORAN = 0;     // the invoice line's discount %
    QString GARANTI_TIPI, PAKETTIP;
    double PAKETNO = 0;
    QString FATURANO;
    double CLAIMNO = 0;
    double ISK_MUS = 0, MER_FAT = 0, KAMPNO = 0;
    int ORG_TIP = 0;
    double ALIS_ADET = 0, SERVIS_ADET = 0, OZEL_ALIS_ADET = 0;
    // SERVIS_ADET as listed: the dealer's issues before the listing. The acceptance starts its
    // running count here and leaves it alone, so accepting a listing again gives the same.
    double issuesBefore = 0;
    // Acceptance results; MER_KBL_ADET is meaningful for part rows only.
    bool accepted = false;   // false: MER_KBL and MER_KBL_ADET stay empty
    double MER_KBL = 0, MER_KBL_ADET = 0;
    int DOC_VAR = 0;
    QString SASE_NO, ALT_TIP, PAY, FIRMA_ADI, UA_VAR, FAT_NO;
    double SAT_FYT = 0, ALIS_FYT = 0;

    bool isPart() const { return PARCA_ISCILIK == QLatin1String("P"); }
};

// The captions of the listing columns that the listing grids show, in the listing's order:
// (column, caption); columns without a caption of their own are left out.
const QList<QPair<QString, QString>> &CampaignListingCaptions();

// Reads a row through a field getter (case-insensitive names of a dataset or result row);
// nulls become 0 or empty.
CampaignListingRow ReadCampaignListingRow(const std::function<QVariant(const QString &field)> &value);
// Writes the acceptance columns back: MER_KBL, MER_KBL_ADET (null when not accepted or for
// labour), ALIS_ADET, SERVIS_ADET, OZEL_ALIS_ADET.
void WriteCampaignAcceptance(const CampaignListingRow &row,
                             const std::function<void(const QString &field, const QVariant &value)> &set);

// The campaign set as an integer array literal for CAST(:KAMPLAR AS integer[]): "{1001,1002}".
QString CampaignSetLiteral(const QList<int> &campaigns);

// The checks before a listing runs, in the order the editor makes them; returns the warning
// to show or an empty text. An organisation of 0 means none chosen.
//   every kind: an empty campaign set (work orders and counter sales only):
//     "Lütfen Aktarılacak Kampanyayı Seçiniz!";
//   no organisation: "Lütfen Organizasyon Seçiniz!";
//   damage discount without dealer: "Lütfen Bayi Seçiniz!";
//   work orders and damage discount without period end: "Lütfen Bitiş Tarihini giriniz!";
//   counter sales without both dates: "Lütfen Başlangıç ve Bitiş Tarihini giriniz!".
QString CheckCampaignListing(CampaignListingKind kind, int organisation, const QString &dealer, const QDate &periodStart,
                             const QDate &periodEnd, const QList<int> &campaigns);

// The checks of a chosen damage-discount request form (BEL_BAYI, BEL_STATU) against the
// statement's dealer, and the statement that already supported its work order (0: none):
// "Farklı bayi seçilemez !", "PAK formu onaylanmamış !" (status other than 60), or
// "Bu iş emrine daha önce destek verilmiş !.( Ektre No:" + that number + ")". Empty: go on.
QString CheckDamageDiscountForm(const QString &formDealer, int formStatus, const QString &statementDealer,
                                double earlierStatementNo);

// Accepts a listing in its order (dealer, part code, date), row by row. `busStatement`: the
// statement's EX_ORGTIP is 2.
//   Work orders: a part row of a bus statement whose group is not "H" is checked against the
//   dealer's purchases p (ALIS_ADET of the code's first such row) and a running issue count r
//   (starting at that row's issuesBefore): when MER_FAT (rounded to an integer) is above 0 and
//   the row qualifies by discount (ISK_MUS <= ISK_ORAN + 0.1; or ISK_MUS = 100 without invoice
//   discount; or group "K" without invoice and ISK_MUS <= IE_ISK + 0.1), with q its quantity:
//     p + 0.05 >= r + q and p > 0, or group "K" with an oil part (PAY "Y"): in full, r += q;
//     else p > 0, p < r + q and p - r > 0.05: for p - r, r := p;
//     else not accepted.
//   The row keeps ALIS_ADET = p and SERVIS_ADET = r after it. Every other row is accepted at
//   MER_FAT, parts for their whole quantity.
//   Counter sales: the same without the discount condition and without the oil rule.
//   Damage discount: MER_FAT >= 1 and ISK_MUS <= ISK_ORAN + 0.1 accepts at MER_FAT (parts for
//   their quantity); other rows are not accepted.
void AcceptCampaignListing(QVector<CampaignListingRow> &rows, CampaignListingKind kind, bool busStatement);

// The checks of "Ekstreye Aktar" on the listing's current row against the statement's dealer
// and kind. Returns the warning to show, or an empty text when the transfer may run.
//   "Sorguyu tekrar çalıştırınız!. Bayi kodu uyumsuz" when the dealers differ;
//   "Sorguyu tekrar çalıştırınız!. Ekstre tipleri uyumsuz" when exactly one of the row's group
//   and the statement kind is "H" (work orders, damage discount) or "B" (counter sales).
QString CheckCampaignTransfer(const CampaignListingRow &current, const QString &statementDealer,
                              const QString &statementKind, CampaignListingKind kind);

// Whether a row qualifies for a transfer (existing lines aside). Work orders and damage
// discount: MER_FAT > 0 and (ISK_MUS <= ISK_ORAN + 0.1, or ISK_MUS = 100 with IE_ISK > 99 and
// ISK_ORAN < 1). Counter sales: MER_FAT > 0.
bool QualifiesForCampaignTransfer(const CampaignListingRow &row, CampaignListingKind kind);

// The key of a statement line: work order (counter sales: invoice number), type, line.
QString CampaignLineKey(const QString &workOrderOrInvoice, const QString &type, int lineNo);
QString CampaignLineKey(const CampaignListingRow &row, CampaignListingKind kind);

// A statement line made by a transfer (MKAMPEXD columns).
struct CampaignStatementLine {
    QString ISEMRI;
    double KAMPNO = 0, PAKETNO = 0;
    QString SATIS_NO;
    QDateTime TARIH;
    int SIRANO = 0;
    QString TIP, PI_KOD, PI_AD;
    double MIKTAR = 0, MUS_FYT = 0, MUS_ISK = 0, MER_ISK = 0;
    bool accepted = false;   // false: MER_KBL, MER_KBL_ADET and MER_FYT stay empty
    double MER_KBL = 0, MER_KBL_ADET = 0, MER_FYT = 0;
    QString SASE_NO, FAT_NO, UA_VAR, IE_TIP;
    double ALIS_ADET = 0, SATIS_ADET = 0, OZEL_ALIS_ADET = 0;
    // Counter sales only (empty otherwise).
    bool counterSale = false;
    double SAT_FYT = 0, ALIS_FYT = 0, MER_KBL_BAK = 0, MER_KBL_ADET_BAK = 0;
};

// The lines a transfer adds: the qualifying rows whose key is not in `existingKeys` (the keys
// of the statement's lines, removed ones included), each once. MUS_FYT is the unit price (the
// list price SAT_FYT for counter sales), MUS_ISK the invoice discount, MER_ISK the campaign
// support, MER_FYT = MER_KBL x MUS_FYT / 100; counter sales keep MER_KBL and MER_KBL_ADET as
// first transferred in MER_KBL_BAK and MER_KBL_ADET_BAK.
QVector<CampaignStatementLine> CampaignTransferLines(const QVector<CampaignListingRow> &rows, CampaignListingKind kind,
                                                     const QSet<QString> &existingKeys);

// Amounts of a statement line: MER_TUTAR = MER_KBL / 100 x MUS_FYT x (MER_KBL_ADET for parts,
// MIKTAR for labour); MUS_TUTAR = (100 - MUS_ISK) / 100 x MUS_FYT x MIKTAR.
double CampaignLineSupport(const QString &type, double musFyt, double merKbl, double merKblAdet, double miktar);
double CampaignLineCustomerAmount(double musFyt, double musIsk, double miktar);
// The minimum accepted total of a new statement (50 TL).
constexpr double kCampaignStatementMinimum = 50.0;
bool ReachesCampaignStatementMinimum(double total);

// One saved part line on the control tab.
struct CampaignControlRow {
    QString ISEMRI;
    QDateTime TARIH;
    int SIRANO = 0;
    QString PI_KOD, PI_AD;
    double MIKTAR = 0, MUS_FYT = 0, MUS_ISK = 0, MER_ISK = 0, MER_KBL = 0;
    double ALIS_ADET = 0, OZEL_ALIS_ADET = 0, SERVIS_ADET = 0;
    // Results: "Kabul Oran(Hesaplanan)"; false leaves it empty.
    bool fits = false;
    double KABUL_ORAN = 0;
};

CampaignControlRow ReadCampaignControlRow(const std::function<QVariant(const QString &field)> &value);

// The control recomputation over the saved part lines (ordered by code and date). In a bus
// statement, per code p = ALIS_ADET and r starting at SERVIS_ADET of the code's first line; a
// line with MER_ISK > 0 that fits (p + 0.05 >= r + q, p > 0) gets KABUL_ORAN = MER_ISK and
// adds q to r; every line shows p and the running r. In other statements every line gets
// KABUL_ORAN = MER_ISK. Nothing is stored.
void ComputeCampaignControl(QVector<CampaignControlRow> &rows, bool busStatement);
