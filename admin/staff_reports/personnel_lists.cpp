/*
 * Builds the staff list and the personnel efficiency report of the dealers, as grids and prints,
 * and the window where their criteria are chosen. That window turns its controls into a TSerSec or
 * a TSorgu and hands it to a Show function, which opens the matching form. A statement builder
 * returns the SQL text and fills a map with the values to bind. The staff form loads its rows in
 * the constructor, whereas the efficiency form has none until run(). Both prints read the loaded
 * rows and need them sorted by dealer.
 */
#include "admin/staff_reports/personnel_lists.h"

#include "admin/admin_services.h"
#include "admin/staff_reports/report_criteria.h"
#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/db/query_helpers.h"
#include "core/export/grid_export.h"
#include "core/forms/form_building.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_format.h"
#include "core/grid/grid_view.h"
#include "core/masterdata/admin_common.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Column "C" with the pair E, Evli and the fallback 'Bekar' gives CASE C WHEN 'E' THEN 'Evli' ELSE
// 'Bekar' END. Codes and texts are put between quotes as they stand, so neither may contain an
// apostrophe; otherwise is an SQL expression and brings its own quotes. NULL takes the ELSE
// branch.
QString caseOf(const QString &column, std::initializer_list<std::pair<const char *, const char *>> items, const QString &otherwise)
{
    QString s = QStringLiteral("CASE ") + column;
    for (const auto &i : items) s += QStringLiteral(" WHEN '%1' THEN '%2'").arg(QLatin1String(i.first), QString::fromUtf8(i.second));
    return s + QStringLiteral(" ELSE ") + otherwise + QStringLiteral(" END");
}


// A valid date up to and including the fixed day also counts as not given, so a placeholder date
// that old puts no limit on the report.
bool dateGiven(const QDateTime &d) { return d.isValid() && d.date() > QDate(1900, 4, 9); }

} // namespace

// ---------------------------------------------------------------- statements

QString StaffListStatement(const TSerSec &c, QVariantMap &params)
{
    // The text ends in WHERE 1=1 so that each condition below can start with AND, whichever of
    // them apply. GUNCEL_TRH is the newest 'PERA' entry in the dealer's log, the same for the
    // dealer's whole staff. For MEDENI_DURUM anything but E, NULL included, reads Bekar.
    QString sql = QStringLiteral(
        "SELECT ISCIUSTA.SERVIS_KOD, SR.SER_ADI2, ISCIUSTA.ISCI_KOD, ISCIUSTA.ISCI_ADI, ISCIUSTA.ISCI_TIP, %1 AS GOREV_AD,\n"
        "  ISCIUSTA.ISCI_UCRET_BRUT, ISCIUSTA.ISCI_UCRET_NET, ISCIUSTA.IS_BAS_TRH, ISCIUSTA.IS_TEC_YIL, ISCIUSTA.AYRILIS_TRH,\n"
        "  ISCIUSTA.REFERANSI, ISCIUSTA.CALISTIGI_YERLER, left(ISCIUSTA.ACIKLAMA, 255) AS ACIKLAMA, ISCIUSTA.BOLUMU,\n"
        "  %2 AS BOLUM_AD, ISCIUSTA.MEZUNIYET, ISCIUSTA.MEDENI_DURUM, %3 AS MEDENI_AD, ISCIUSTA.ESKI_KURSLAR,\n"
        "  ISCIUSTA.COCUK, ISCIUSTA.GOREVI, ISCIUSTA.DYER, ISCIUSTA.DTAR, ISCIUSTA.LISTE_SIRA, ISCIUSTA.TEL1,\n"
        "  ISCIUSTA.TEL2, ISCIUSTA.ADRES1, ISCIUSTA.SEMT, ISCIUSTA.IL, ISCIUSTA.SSK_NO, ISCIUSTA.GRUBU,\n"
        "  ISCIUSTA.TCKIMLIK_NO, ISCIUSTA.CINSIYET, ISCIUSTA.KANGRUBU, ISCIUSTA.BEDEN_NO, ISCIUSTA.AYAKKABI_NO,\n"
        "  (SELECT MAX(L.TARIH) FROM BAYILOG L WHERE L.BAYI = ISCIUSTA.SERVIS_KOD AND L.ISLEM = 'PERA') AS GUNCEL_TRH\n"
        "FROM ISCIUSTA JOIN SERVISLR SR ON SR.SER_KOD = ISCIUSTA.SERVIS_KOD\n"
        "WHERE 1=1")
                      .arg(caseOf(QStringLiteral("ISCIUSTA.ISCI_TIP"),
                                  {{"M", "Müdür"}, {"I", "İdari"}, {"N", "Danışman"}, {"S", "Satış El."}, {"F", "Formen"},
                                   {"U", "Usta"}, {"K", "Kalfa"}, {"C", "Çırak"}, {"B", "Bekçi"}, {"Y", "Çaycı"}, {"D", "Diğer"}},
                                  QStringLiteral("''")),
                           caseOf(QStringLiteral("ISCIUSTA.BOLUMU"),
                                  {{"S", "Satış Ofis"}, {"H", "Showroom"}, {"R", "Servis Ofis"}, {"N", "Ser.Danışmanı"},
                                   {"A", "Müş.Kabul"}, {"M", "Mekanik"}, {"K", "Kaporta"}, {"E", "Elektrik"}, {"B", "Boya"},
                                   {"Y", "Yed.Parça"}, {"Z", "Hizmet"}, {"D", "Diğer"}},
                                  QStringLiteral("''")),
                           caseOf(QStringLiteral("ISCIUSTA.MEDENI_DURUM"), {{"E", "Evli"}}, QStringLiteral("'Bekar'")));
    // A bit test: the dealer stays when ORG_TIP shares a bit with BayiOrg. The value enters params
    // together with its placeholder, so the map holds just what the text uses.
    if (c.BayiOrg >= 0) {
        sql += QStringLiteral(" AND ( SR.ORG_TIP & :BAYI_ORG ) > 0 ");
        params.insert(QStringLiteral("BAYI_ORG"), c.BayiOrg);
    }
    if (!c.SerKod.isEmpty()) {
        sql += QStringLiteral(" AND ISCIUSTA.SERVIS_KOD = :SERVIS_KOD");
        params.insert(QStringLiteral("SERVIS_KOD"), c.SerKod);
    }
    // A keeps departments S and H, S keeps the others, and another value leaves both in. Staff
    // without a department fail either test, because IN and NOT IN are both unknown for NULL.
    if (c.SecItem == QLatin1String("A")) sql += QStringLiteral(" AND BOLUMU IN ('S','H')");
    else if (c.SecItem == QLatin1String("S")) sql += QStringLiteral(" AND BOLUMU NOT IN ('S','H')");
    // Durum 1 limits the list to staff without a leaving date.
    if (c.Durum == 1) sql += QStringLiteral(" AND AYRILIS_TRH IS NULL ");
    // staffPrint() counts and heads its groups by dealer code, so that code has to stay the first
    // sort key.
    return sql + QStringLiteral("\nORDER BY ISCIUSTA.SERVIS_KOD, ISCIUSTA.ISCI_ADI");
}

// WMTRX holds weights per work type. Hours times weight are summed per card in the subquery and
// then per person: a 4-hour record whose type has W3 = 0.5 adds 2 to W3. UCRI_MOLA takes the
// recorded break and, where there is none, 0.5 if the paid flag is 1.
QString PersonnelEfficiencyStatement(const TSorgu &c, QVariantMap &params)
{
    QStringList weighted, sums;
    // weighted goes into the subquery and sums into the outer select. Both must cover the same W
    // columns, as the outer list reads what the inner one names.
    for (int w = 1; w <= 9; ++w) {
        weighted << QStringLiteral("SUM(COALESCE(X.W%1, 0) * COALESCE(D.FIILI_SAAT, 0)) AS W%1").arg(w);
        sums << QStringLiteral("SUM(R.W%1) AS W%1").arg(w);
    }
    // Time records are summed per card first, so a card's own hours count once however many
    // records it has; only records whose work type has a weight row take part.
    QString sql = QStringLiteral(
        "SELECT PERWORKM.BAYI, SR.SER_ADI2, PERWORKM.PER_KOD, ISCIUSTA.ISCI_ADI, SUM(R.FIILI) AS FIILI,\n"
        "  SUM(COALESCE(PERWORKM.VERIMLI_SAAT, 0)) AS VERIMLI, SUM(COALESCE(PERWORKM.CALIS_SAAT, 0)) AS CALISILAN,\n"
        "  SUM(COALESCE(PERWORKM.SATILAN_SAAT, 0)) AS SATILAN,\n"
        "  SUM(CASE WHEN PERWORKM.MOLA_SURE IS NOT NULL THEN PERWORKM.MOLA_SURE\n"
        "           WHEN COALESCE(PERWORKM.UCRETLI_MOLA, 0) = 1 THEN 0.5 ELSE 0 END) AS UCRI_MOLA,\n"
        "  %1, SUM(R.GVZ) AS GVZ\n"
        "FROM PERWORKM\n"
        "JOIN (SELECT D.BAYI, D.KONT_KART_NO, SUM(COALESCE(D.FIILI_SAAT, 0)) AS FIILI, %2,\n"
        "        SUM(COALESCE(X.GVZ, 0) * COALESCE(D.FIILI_SAAT, 0)) AS GVZ\n"
        "      FROM PERWORKD D JOIN WMTRX X ON X.WTIP = D.IS_TIP\n"
        "      GROUP BY D.BAYI, D.KONT_KART_NO) R ON R.BAYI = PERWORKM.BAYI AND R.KONT_KART_NO = PERWORKM.KONT_KART_NO\n"
        "JOIN SERVISLR SR ON SR.SER_KOD = PERWORKM.BAYI\n"
        "LEFT JOIN ISCIUSTA ON ISCIUSTA.SERVIS_KOD = PERWORKM.BAYI AND ISCIUSTA.ISCI_KOD = PERWORKM.PER_KOD\n"
        "WHERE 1=1")
                      .arg(sums.join(QStringLiteral(", ")), weighted.join(QStringLiteral(", ")));
    if (c.BayiOrg >= 0) {
        sql += QStringLiteral(" AND ( SR.ORG_TIP & :BAYI_ORG ) > 0 ");
        params.insert(QStringLiteral("BAYI_ORG"), c.BayiOrg);
    }
    if (!c.SorguStrA.isEmpty()) {
        sql += QStringLiteral(" AND PERWORKM.BAYI=:BAYI");
        params.insert(QStringLiteral("BAYI"), c.SorguStrA);
    }
    if (dateGiven(c.trh1)) {
        sql += QStringLiteral(" AND PERWORKM.TARIH>=:trh1");
        params.insert(QStringLiteral("trh1"), QDateTime(c.trh1.date(), QTime(0, 0)));
    }
    // TARIH is compared with its time part, so the upper bound is moved to the last second of the
    // day; at midnight most of the final day would be lost.
    if (dateGiven(c.trh2)) {
        sql += QStringLiteral(" AND PERWORKM.TARIH<=:trh2");
        params.insert(QStringLiteral("trh2"), QDateTime(c.trh2.date(), QTime(23, 59, 59)));
    }
    // Any value but K selects departments M and E. Both conditions also drop cards whose person
    // has no ISCIUSTA row, since BOLUMU is then NULL, despite the LEFT JOIN above.
    if (c.SorguStrB == QLatin1String("K")) sql += QStringLiteral(" AND (ISCIUSTA.BOLUMU IN ('K','B'))");
    else sql += QStringLiteral(" AND (ISCIUSTA.BOLUMU IN ('M','E'))");
    if (c.sec1 == 1) sql += QStringLiteral(" AND ISCIUSTA.AYRILIS_TRH IS NULL ");
    return sql + QStringLiteral("\nGROUP BY PERWORKM.BAYI, SR.SER_ADI2, PERWORKM.PER_KOD, ISCIUSTA.ISCI_ADI\n"
                                "ORDER BY PERWORKM.BAYI, ISCIUSTA.ISCI_ADI");
}

// 30 of 40 gives 75. A whole of 0 gives 0, so rows without hours print a rate instead of dividing
// by zero.
double PersonnelRate(double part, double whole) { return whole == 0 ? 0 : part / whole * 100; }

// ---------------------------------------------------------------- staff list

TFormPersonelBilgi::TFormPersonelBilgi(const TSerSec &criteria, QWidget *parent) : EditorDialog(parent)
{
    setObjectName(QStringLiteral("FormPersonelBilgi"));
    setWindowTitle(QStringLiteral("Personel Bilgileri"));
    resize(1100, 620);
    QPersonel = new Dataset(this);
    QPersonel->setReadOnly(true);
    QVariantMap params;
    QPersonel->setSql(StaffListStatement(criteria, params));
    // The builder has filled params by now, and the statement is already set, so each value finds
    // its placeholder.
    for (auto it = params.cbegin(); it != params.cend(); ++it) QPersonel->setParam(it.key(), it.value());
    DsPersonel = new DatasetModel(QPersonel, this);
    cxGrid1 = new GridView(this, QStringLiteral("cxGrid1"));
    cxGrid1->setModel(DsPersonel);
    contentLayout()->addWidget(cxGrid1, 1);
    btnExcel = addButton("btnExcel", QStringLiteral("Excel"), [this] { ExportGrid(QStringLiteral("E"), cxGrid1, true); });
    btnYazdir = addButton("btnYazdir", QStringLiteral("Yazdır"), [this] { PreviewDocument(staffPrint(), this); });
    btnKapat = addCloseButton();
    // Opened before the captions and visibility are set, because those address fields of the
    // result. No row check follows; an empty list still shows.
    QPersonel->open();
    // Spelling out std::pair for the first entry fixes the element type, which lets the remaining
    // entries be plain braces.
    for (const auto &[f, c] : {std::pair{"SERVIS_KOD", "Bayi Kodu"}, {"SER_ADI2", "Bayi Adı"}, {"ISCI_KOD", "Personel Kodu"},
                               {"ISCI_ADI", "Adı Soyadı"}, {"GOREV_AD", "Görev"}, {"BOLUM_AD", "Bölüm"},
                               {"IS_BAS_TRH", "İşe Başlama"}, {"AYRILIS_TRH", "İşten Çıkış"}, {"MEDENI_AD", "Medeni Durum"},
                               {"DTAR", "Doğum Tarihi"}, {"TEL2", "Cep Tel"}, {"MEZUNIYET", "Eğitim Durumu"},
                               {"IS_TEC_YIL", "Tecrübe (Yıl)"}, {"ACIKLAMA", "Açıklama"}, {"REFERANSI", "Referansı"},
                               {"CALISTIGI_YERLER", "Çalıştığı Yerler"}, {"ESKI_KURSLAR", "Eski Kurslar"},
                               {"COCUK", "Çocuk Sayısı"}, {"GOREVI", "Görevi"}, {"DYER", "Doğum Yeri"},
                               {"LISTE_SIRA", "Liste Sırası"}, {"TEL1", "Telefon"}, {"ADRES1", "Adres"}, {"SEMT", "Semt"},
                               {"IL", "İl"}, {"SSK_NO", "SSK No"}, {"GRUBU", "Grubu"}, {"TCKIMLIK_NO", "TC Kimlik No"},
                               {"CINSIYET", "Cinsiyet"}, {"KANGRUBU", "Kan Grubu"}, {"BEDEN_NO", "Beden No"},
                               {"AYAKKABI_NO", "Ayakkabı No"}})
        SetFieldCaption(QPersonel, f, c);
    // The wages as the staff card names them, as amounts.
    SetFieldCaption(QPersonel, "ISCI_UCRET_BRUT", "Brüt Ücret", "#,##0.00");
    SetFieldCaption(QPersonel, "ISCI_UCRET_NET", "Net Ücret", "#,##0.00");
    // Three of these are codes whose text stands in GOREV_AD, BOLUM_AD and MEDENI_AD. GUNCEL_TRH
    // repeats on each row of a dealer and is used in the printed group header instead.
    for (const char *hidden : {"ISCI_TIP", "BOLUMU", "MEDENI_DURUM", "GUNCEL_TRH"})
        QPersonel->field(QLatin1String(hidden)).setVisible(false);
    ApplyFieldCaptions(cxGrid1, QPersonel);
}

// Dataset and model were added to the form before the grid and would be destroyed first as its
// children, so the grid is removed while they still exist.
TFormPersonelBilgi::~TFormPersonelBilgi() { delete cxGrid1; }

PrintDocument TFormPersonelBilgi::staffPrint() const
{
    PrintDocument doc;
    doc.page.orientation = QPageLayout::Landscape;
    doc.title = QStringLiteral("PERSONEL BİLGİLERİ");
    const QStringList caps{"NO", "AD-SOYADI", "BÖLÜM", "GÖREV", "D.TARİHİ", "TELEFON", "EĞT.DURUM", "TEC.(YIL)",
                           "İŞE BAŞ.", "İŞTEN ÇIKIŞ.", "EĞT.İHTİYACI"};
    // Runs parallel to caps, eleven entries each. A column added to one needs a partner at the
    // same place in the other and in the detail cells below.
    const double weights[] = {0.6, 3, 1.5, 1.5, 1.2, 1.5, 1.5, 1.1, 1.2, 1.5, 3.4};
    for (int i = 0; i < caps.size(); ++i) doc.columns.append({caps[i], weights[i], i == 0 || i == 7 ? Qt::AlignRight : Qt::AlignLeft});
    doc.bands.append(PrintBand(PrintBand::Title, 0, doc.title));
    doc.bands.append(PrintBand(PrintBand::ColumnHeader));
    const Dataset *d = QPersonel;
    const auto date = [&](int r, const char *f) { return GridFormat::formatValue(d->rowValue(r, QLatin1String(f))); };
    QString dealer;
    int inDealer = 0;
    // Writes the count of the dealer just finished, and nothing before the first one, when dealer
    // is still empty. It reads dealer and inDealer by reference, so it must run before they are
    // reset.
    const auto closeDealer = [&] {
        if (!dealer.isEmpty())
            doc.bands.append(PrintBand(PrintBand::GroupFooter, 0, QStringLiteral("Personel Sayısı : %1").arg(inDealer)));
    };
    for (int r = 0; r < d->recordCount(); ++r) {
        const QString code = d->rowValue(r, QStringLiteral("SERVIS_KOD")).toString();
        // Rows of dealers A, A, B print as 1, 2, footer 2, then 1, footer 1, and a total of 3.
        // This works because the rows arrive sorted by dealer; a code that came back later would
        // open a second group.
        if (code != dealer) {
            closeDealer();
            dealer = code;
            inDealer = 0;
            doc.bands.append(PrintBand(PrintBand::GroupHeader, 0,
                                       code + QLatin1Char(' ') + d->rowValue(r, QStringLiteral("SER_ADI2")).toString() +
                                           QStringLiteral("    Güncel. Trh: ") + date(r, "GUNCEL_TRH")));
        }
        ++inDealer;
        // The cells follow the order of caps. The phone is TEL2, the mobile number, and the last
        // column is filled from the remarks in ACIKLAMA.
        doc.bands.append(PrintBand(PrintBand::Detail, 0, {},
                                   {QString::number(inDealer), d->rowValue(r, QStringLiteral("ISCI_ADI")).toString(),
                                    d->rowValue(r, QStringLiteral("BOLUM_AD")).toString(),
                                    d->rowValue(r, QStringLiteral("GOREV_AD")).toString(), date(r, "DTAR"),
                                    d->rowValue(r, QStringLiteral("TEL2")).toString(),
                                    d->rowValue(r, QStringLiteral("MEZUNIYET")).toString(),
                                    d->rowValue(r, QStringLiteral("IS_TEC_YIL")).toString(), date(r, "IS_BAS_TRH"),
                                    date(r, "AYRILIS_TRH"), d->rowValue(r, QStringLiteral("ACIKLAMA")).toString()}));
    }
    // The loop closes a dealer when the next one begins, so the last one needs this call. With no
    // rows it adds nothing.
    closeDealer();
    doc.bands.append(PrintBand(PrintBand::Summary, 0, QStringLiteral("Toplam Personel Sayısı : %1").arg(d->recordCount())));
    return doc;
}

void ShowDealerStaffList(const TSerSec &criteria)
{
    TFormPersonelBilgi f(criteria);
    Ui().execDialog(&f);
}

// ---------------------------------------------------------------- efficiency report

TFormPerVerList::TFormPerVerList(const TSorgu &criteria, QWidget *parent) : EditorDialog(parent), m_criteria(criteria)
{
    setObjectName(QStringLiteral("FormPerVerList"));
    setWindowTitle(QStringLiteral("Personel Verimlilik Raporu"));
    // The same rule as in PersonnelEfficiencyStatement(): whatever is not K counts as mechanics,
    // so heading and rows agree.
    m_heading = criteria.SorguStrB == QLatin1String("K") ? QStringLiteral("Kaporta-Boya") : QStringLiteral("Mekanik");
    resize(1100, 620);
    QVerim = new Dataset(this);
    QVerim->setReadOnly(true);
    DsVerim = new DatasetModel(QVerim, this);
    cxGrid1 = new GridView(this, QStringLiteral("cxGrid1"));
    cxGrid1->setModel(DsVerim);
    contentLayout()->addWidget(cxGrid1, 1);
    btnListe = addButton("btnListe", QStringLiteral("Liste Dökümü"), [this] { PreviewDocument(efficiencyPrint(), this); });
    btnKapat = addCloseButton();
}

TFormPerVerList::~TFormPerVerList() { delete cxGrid1; }

bool TFormPerVerList::run()
{
    QVariantMap params;
    const QString sql = PersonnelEfficiencyStatement(m_criteria, params);
    // Started with "D" the program shows the statement first.
    if (QCoreApplication::arguments().value(1) == QLatin1String("D")) ShowInfo(sql);
    // The dataset is closed and old parameters are cleared before new ones are bound, so run() can
    // be repeated on the same form without leftovers.
    QVerim->close();
    QVerim->setSql(sql);
    ClearQueryParams(*QVerim);
    for (auto it = params.cbegin(); it != params.cend(); ++it) QVerim->setParam(it.key(), it.value());
    QVerim->open();
    ApplyFieldCaptions(cxGrid1, QVerim);
    return !QVerim->isEmpty();
}

PrintDocument TFormPerVerList::efficiencyPrint() const
{
    PrintDocument doc;
    doc.page.orientation = QPageLayout::Landscape;
    doc.title = QStringLiteral("PERSONEL VERİMLİLİK RAPORU");
    QStringList caps{"Personel", "Çalışılan", "Ücretli", "Çalış.%", "Ger.Ver.", "Atel. V. %", "Satılan S.", "İşçi Ver %"};
    for (int w = 1; w <= 9; ++w) caps << QStringLiteral("W%1").arg(w);
    // Seventeen columns: the name, seven wider ones for hours and rates, and nine narrow ones for
    // W1 to W9. The cells of each row and the totals must fill them in this order.
    for (int i = 0; i < caps.size(); ++i)
        doc.columns.append({caps[i], i == 0 ? kWeightTotalsColumn : i < 8 ? 1.6 : 1.0, i == 0 ? Qt::AlignLeft : Qt::AlignRight});
    doc.bands.append(PrintBand(PrintBand::Title, 0, doc.title));
    doc.bands.append(PrintBand(PrintBand::Criteria, 0, m_heading));
    doc.bands.append(PrintBand(PrintBand::ColumnHeader));
    const Dataset *d = QVerim;
    // sW has ten places so that W1 to W9 sit under their own number; place 0 stays unused.
    double sWorked = 0, sPaid = 0, sProd = 0, sSold = 0, sW[10] = {};
    QString dealer;
    for (int r = 0; r < d->recordCount(); ++r) {
        const auto v = [&](const QString &f) { return d->rowValue(r, f).toDouble(); };
        const QString code = d->rowValue(r, QStringLiteral("BAYI")).toString();
        if (code != dealer)
            doc.bands.append(PrintBand(PrintBand::GroupHeader, 0,
                                       (dealer = code) + QLatin1Char(' ') + d->rowValue(r, QStringLiteral("SER_ADI2")).toString()));
        // Paid time is the actual hours plus the paid break. With 7.5 + 0.5 = 8 paid, 7 worked,
        // 5.6 productive and 4.2 sold hours, the rates are 7 / 8 = 87.5, 5.6 / 7 = 80 and 4.2 /
        // 5.6 = 75.
        const double worked = v("CALISILAN"), paid = v("FIILI") + v("UCRI_MOLA"), prod = v("VERIMLI"), sold = v("SATILAN");
        QStringList cells{d->rowValue(r, QStringLiteral("ISCI_ADI")).toString(),
                          HoursText(worked),
                          HoursText(paid),
                          PercentText(PersonnelRate(worked, paid)),
                          HoursText(prod),
                          PercentText(PersonnelRate(prod, worked)),
                          HoursText(sold),
                          PercentText(PersonnelRate(sold, prod))};
        for (int w = 1; w <= 9; ++w) {
            const double x = v(QStringLiteral("W%1").arg(w));
            cells << HoursText(x);
            sW[w] += x;
        }
        doc.bands.append(PrintBand(PrintBand::Detail, 0, {}, cells));
        sWorked += worked;
        sPaid += paid;
        sProd += prod;
        sSold += sold;
    }
    // The three rate columns stay blank in the total, as rates of single persons cannot be added
    // up. The empty strings keep the W sums under their own headings.
    QStringList total{QStringLiteral("Toplam"), HoursText(sWorked), HoursText(sPaid), QString(), HoursText(sProd), QString(),
                      HoursText(sSold), QString()};
    for (int w = 1; w <= 9; ++w) total << HoursText(sW[w]);
    doc.bands.append(PrintBand(PrintBand::Summary, 0, {}, total));
    AppendWeightTotals(doc, sW, 9);
    return doc;
}

void ShowPersonnelEfficiency(const TSorgu &criteria)
{
    TFormPerVerList f(criteria);
    // Rows are fetched before the dialog opens, so criteria that match nothing end with this
    // message rather than an empty form.
    if (!f.run()) return ShowInfo(QStringLiteral("Sorguya Dahil Bilgi Yok"));
    Ui().execDialog(&f);
}

// ---------------------------------------------------------------- criteria form

TFormPersonelListeler::TFormPersonelListeler(QWidget *parent) : EditorDialog(parent)
{
    setObjectName(QStringLiteral("FormPersonelListeler"));
    setWindowTitle(QStringLiteral("Personel Listeleri"));
    // This window deletes itself when closed, so it must be created with new. The report forms are
    // local variables in their Show functions instead.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *form = new QFormLayout(this);
    deBas = OptionalDateBox(this, "deBas");
    deBit = OptionalDateBox(this, "deBit");
    form->addRow(QStringLiteral("Başlangıç Trh"), deBas);
    form->addRow(QStringLiteral("Bitiş Trh"), deBit);
    bayi = new OrgDealerBoxes(this, "cbBayiOrg", "cbBayi");
    form->addRow(QStringLiteral("Bayi Organizasyon"), bayi->org);
    form->addRow(QStringLiteral("Bayi"), bayi->dealer);
    cbCalisanlar = new QCheckBox(QStringLiteral("Çalışanlar"), this);
    cbCalisanlar->setObjectName(QStringLiteral("cbCalisanlar"));
    form->addRow(cbCalisanlar);
    btnPersonelListesi = ActionButton(this, "btnPersonelListesi", QStringLiteral("Bayi-Personel Listesi"), [this] { ShowDealerStaffList(staffCriteria()); });
    // These two get their handlers further down, where they differ just in the department letter:
    // K for body and paint, M for mechanics.
    btnVerimKaporta = NamedButton(this, "btnVerimKaporta", QStringLiteral("Personel Verimlilik Raporu Kap-Boya"));
    btnVerimMekanik = NamedButton(this, "btnVerimMekanik", QStringLiteral("Personel Verimlilik Raporu Mekanik"));
    btnKapat = ActionButton(this, "btnKapat", QStringLiteral("Kapat"), [this] { closeForm(); });
    for (QPushButton *b : {btnPersonelListesi, btnVerimKaporta, btnVerimMekanik, btnKapat}) form->addRow(b);
    connect(btnVerimKaporta, &QPushButton::clicked, this,
            Guarded([this] { ShowPersonnelEfficiency(efficiencyCriteria(QStringLiteral("K"))); }));
    connect(btnVerimMekanik, &QPushButton::clicked, this,
            Guarded([this] { ShowPersonnelEfficiency(efficiencyCriteria(QStringLiteral("M"))); }));
}

// The dates in the window have no effect on the staff list. SecItem is not set here, so this
// window does not choose between the two department halves.
TSerSec TFormPersonelListeler::staffCriteria() const
{
    TSerSec c;
    c.SerKod = bayi->dealerCode();
    c.Durum = cbCalisanlar->isChecked() ? 1 : 0;
    c.BayiOrg = bayi->organisation();
    return c;
}

TSorgu TFormPersonelListeler::efficiencyCriteria(const QString &department) const
{
    TSorgu s;
    s.GeriDon = QStringLiteral("T");
    s.BayiOrg = bayi->organisation();
    s.SorguStrA = bayi->dealerCode();
    // The dates are taken over just when a box holds something later than kNoDate. Both carry
    // midnight; the statement itself stretches the end date to the last second of that day.
    if (deBas->date() > kNoDate) s.trh1 = QDateTime(deBas->date(), QTime(0, 0));
    if (deBit->date() > kNoDate) s.trh2 = QDateTime(deBit->date(), QTime(0, 0));
    s.SorguStrB = department;
    s.sec1 = cbCalisanlar->isChecked() ? 1 : 0;
    return s;
}

QWidget *PersonnelListsWindow()
{
    // The search goes by object name, so it must match the one set in the constructor.
    // qobject_cast gives null for no window as well as for one of another class, and in both cases
    // a new one is created.
    QWidget *w = FindTopLevel(QStringLiteral("FormPersonelListeler"));
    return qobject_cast<TFormPersonelListeler *>(w) ? w : new TFormPersonelListeler;
}

void ShowPersonnelLists() { BringToFront(PersonnelListsWindow()); }
