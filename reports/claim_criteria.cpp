/*
 * Collects the claim reports' criteria in one kept record and turns such a record into SQL
 * conditions. A table of dialog items ties each control to a member of TSorgu, the dialog works on
 * the kept record and hands the caller a copy, and AddClaimConditions reads the same members back
 * to extend the statement and word its description. The two halves meet only in the numbers and
 * letters stored in the record, so the captions and the branches that read them have to change
 * together. The kept record is a single object shared by both dialog modes.
 */
#include "reports/claim_criteria.h"

#include "core/services/neighbours.h"

using namespace Qt::StringLiterals;

namespace {

// Both radios store the position of the chosen caption, and position 0 is a real filter in each
// (status 'O', not yet sent). A record that should filter nothing therefore starts on the last
// caption of each radio.
TSorgu firstClaimCriteria()
{
    TSorgu s;
    ClearSorgu(s);
    s.sec1 = 7;   // "Tümü"
    s.sec2 = 5;   // "Tümü"
    return s;
}

TSorgu g_claimCriteria = firstClaimCriteria();

QString claimDateText(const QDateTime &d) { return d.date().toString(u"dd.MM.yyyy"_s); }

CriteriaItem claimOrgItem(const char *name, const QString &caption, qint32 TSorgu::*field)
{
    CriteriaItem i = NewCriteriaItem(CriteriaControl::Choice, QString::fromLatin1(name), caption);
    i.number = field;
    i.values = {{1, u"Otomotiv"_s}, {2, u"Otobüs"_s}};
    // -1 fails both the > 0 test on the dealer organisation and the >= 0 test on the vehicle
    // organisation in AddClaimConditions, so it adds no condition.
    i.emptyNumber = -1;
    i.userOrganisation = true;
    return i;
}

CriteriaItem claimTextItem(CriteriaControl control, const char *name, const QString &caption, QString TSorgu::*field,
                      int maxLength = 0)
{
    CriteriaItem i = NewCriteriaItem(control, QString::fromLatin1(name), caption);
    i.text = field;
    i.maxLength = maxLength;
    return i;
}

CriteriaItem claimNumberItem(CriteriaControl control, const char *name, const QString &caption, qint32 TSorgu::*field)
{
    CriteriaItem i = NewCriteriaItem(control, QString::fromLatin1(name), caption);
    i.number = field;
    return i;
}

CriteriaItem claimRadioItem(const char *name, const QString &caption, qint32 TSorgu::*field, const QStringList &captions)
{
    CriteriaItem i = claimNumberItem(CriteriaControl::Radio, name, caption, field);
    // The stored value is the caption's position, so inserting or reordering captions changes what
    // a number means. "Ekstre", the seventh caption of rgDurum, is stored as 6, which
    // AddClaimConditions reads as status 'E'.
    for (int n = 0; n < captions.size(); ++n) i.values << qMakePair(QVariant(n), captions[n]);
    return i;
}

QString claimPickPart()
{
    if (!Neighbours().pickStockItem) return {};
    const TypeStok s = Neighbours().pickStockItem(1);
    return s.StokNo < 0 ? QString() : s.StokKod.trimmed();
}

QString claimPickOperation(int length)
{
    if (!Neighbours().pickLabourOperation) return {};
    TDonPara r;
    Neighbours().pickLabourOperation(1, r);
    const QString code = r.KodStr.trimmed();
    // Trimming comes before the cut, so leading blanks do not use up the length: with 6, "
    // 12345678" gives "123456". A length of 0 keeps the whole code.
    return length > 0 ? code.left(length) : code;
}

QString claimPickChassis()
{
    if (!Neighbours().pickVehicle) return {};
    return Neighbours().pickVehicle(1, 1, 0).trimmed();
}

}   // namespace

TSorgu &ClaimCriteriaRecord() { return g_claimCriteria; }
void ResetClaimCriteria() { g_claimCriteria = firstClaimCriteria(); }

QVector<CriteriaItem> ClaimCriteriaItems(int mode)
{
    QVector<CriteriaItem> items;
    items << claimOrgItem("cbBayiOrg", u"Bayi Organizasyon"_s, &TSorgu::BayiOrg);
    items << claimOrgItem("cbAracOrg", u"Araç Organizasyon"_s, &TSorgu::AracOrg);
    CriteriaItem dealer = claimTextItem(CriteriaControl::Lookup, "lcBayi", u"Bayi"_s, &TSorgu::SorguSecStr);
    dealer.dealerLookup = true;
    dealer.organisationItem = u"cbBayiOrg"_s;
    items << dealer;
    items << claimNumberItem(CriteriaControl::Integer, "edTalepNo1", u"Talep No"_s, &TSorgu::SorguSecLInt1);
    items << claimNumberItem(CriteriaControl::Integer, "edTalepNo2", u"Talep No (son)"_s, &TSorgu::SorguSecLInt2);
    items << DateItem(u"dtTamir1"_s, u"Tamir Tarihi"_s, &TSorgu::trh1);
    items << DateItem(u"dtTamir2"_s, u"Tamir Tarihi (son)"_s, &TSorgu::trh2);
    items << DateItem(u"dtGelis1"_s, u"Geliş Tarih"_s, &TSorgu::trh3);
    items << DateItem(u"dtGelis2"_s, u"Geliş Tarih (son)"_s, &TSorgu::trh4);
    CriteriaItem chassis = claimTextItem(CriteriaControl::List, "mmSase", u"Şase No"_s, &TSorgu::SorguStrY);
    chassis.picker = claimPickChassis;
    chassis.pickerCaption = u"Ekle"_s;
    items << chassis;
    items << claimTextItem(CriteriaControl::Text, "edPlaka", u"Plaka No"_s, &TSorgu::SorguStrP, 12);
    CriteriaItem type = claimTextItem(CriteriaControl::Choice, "cbGarTip", u"Garanti Tipi"_s, &TSorgu::SorguStrX);
    type.values = {{u"W"_s, u"Normal"_s}, {u"E"_s, u"İyi Niyet"_s}, {u"P"_s, u"Parça"_s}, {u"S"_s, u"Modif"_s}};
    items << type;
    items << claimRadioItem("rgDurum", u"Bayi Claim Durum"_s, &TSorgu::sec1,
                   {u"Onay"_s, u"Red"_s, u"Düzeltme"_s, u"Düzeltildi"_s, u"Onay Bekleyen"_s, u"Kontrol Edilmedi"_s,
                    u"Ekstre"_s, u"Tümü"_s});
    items << claimRadioItem("rgIletim", u"İletim Durumu"_s, &TSorgu::sec2,
                   {u"İletilmedi"_s, u"İletilecek"_s, u"İletildi"_s, u"Onay"_s, u"Red"_s, u"Tümü"_s});
    CriteriaItem part = claimTextItem(CriteriaControl::Picker, "edParca", u"Bu Parçayı İçeren"_s, &TSorgu::Model1, 20);
    part.picker = claimPickPart;
    part.pickerCaption = u"Seç"_s;
    items << part;
    CriteriaItem fault = claimTextItem(CriteriaControl::Picker, "edAriza", u"Bu Arızayı İçeren"_s, &TSorgu::Model2, 15);
    fault.picker = [] { return claimPickOperation(6); };
    fault.pickerCaption = u"Seç"_s;
    items << fault;
    CriteriaItem labour = claimTextItem(CriteriaControl::Picker, "edIscilik", u"Bu İşçiliği İçeren"_s, &TSorgu::Tip1, 20);
    labour.picker = [] { return claimPickOperation(0); };
    labour.pickerCaption = u"Seç"_s;
    items << labour;
    // Here "Tümü" comes first, so 0 filters nothing, unlike in the two status radios, where it is
    // the last position.
    if (mode == 2)
        items << claimRadioItem("rgKalemTip", u"Kalem Tipi"_s, &TSorgu::sec3,
                       {u"Tümü"_s, u"1 İşçilik"_s, u"2 Parça "_s, u"3 Dış İşçilik"_s, u"4 Dış Satınalma"_s,
                        u"5 Yol Yardım"_s, u"Tüm Y.P. (2,4)"_s, u"Tüm İşç.(1,3,5) "_s});
    items << claimNumberItem(CriteriaControl::Check, "chkMusteriAra", u"Müşteri Ara"_s, &TSorgu::sec4);
    if (mode == 2) items << claimNumberItem(CriteriaControl::Check, "chkIncele", u"İncelemeye Gönder"_s, &TSorgu::sec5);
    items << claimTextItem(CriteriaControl::Text, "edEkstreDonem", u"Bayi Ekstre Dönem"_s, &TSorgu::str1, 10);
    return items;
}

void GetClaimReportCriteria(int mode, TSorgu &criteria)
{
    ReportCriteriaDialog::Run(u"FormClaimASor"_s, u"Garanti Talep Sorgusu"_s, ClaimCriteriaItems(mode), g_claimCriteria,
                              criteria);
}

// Typed values go in as arguments of q.add, while addText takes fixed conditions chosen by a
// number. The dealer organisation is tested as a bit mask: a dealer with ORG_TIP 3 passes for 1
// and for 2, one with 0 or NULL for neither.
QString AddClaimConditions(ReportQuery &q, const TSorgu &s, const ClaimConditionTarget &t)
{
    QString d;
    if (s.GeriDon != u"T"_s) return d;
    const QString w = u"where"_s;
    // The manufacturer copies carry the dealer too, so the dealer organisation applies there
    // as well; a vehicle organisation counts there only as one of the two organisations.
    if (s.BayiOrg > 0) q.add(w, u"(COALESCE(S.ORG_TIP, 0) & %1) > 0"_s, {s.BayiOrg});
    // A model's organisation is compared for equality, not as bits. On dealer claims 0 is compared
    // too, and only a negative number leaves the condition out.
    if (t.manufacturer ? (s.AracOrg == 1 || s.AracOrg == 2) : s.AracOrg >= 0)
        q.add(w, u"MD.ORG_TIP = %1"_s, {s.AracOrg});
    if (!s.SorguSecStr.trimmed().isEmpty()) {
        q.add(w, u"M.CL_BAYI = %1"_s, {s.SorguSecStr.trimmed()});
        d += u"Bayi:"_s + s.SorguSecStr.trimmed();
    }
    // Each end of the range stands alone: 500 and 0 mean every claim from 500 upwards.
    if (s.SorguSecLInt1 > 0) {
        q.add(w, u"M.CL_CLAIMNO >= %1"_s, {double(s.SorguSecLInt1)});
        d += u" Cl.No>="_s + QString::number(s.SorguSecLInt1);
    }
    if (s.SorguSecLInt2 > 0) {
        q.add(w, u"M.CL_CLAIMNO <= %1"_s, {double(s.SorguSecLInt2)});
        d += u" Cl.No<="_s + QString::number(s.SorguSecLInt2);
    }
    // A claim without a repair date is judged by CL_BASTRH. Item reports change only the label in
    // the description, not the column tested.
    const QString repair = u"COALESCE(M.CL_TAMIRTRH, M.CL_BASTRH)"_s;
    const QString repairLabel = t.itemReport ? u" Talep Trh"_s : u" Tamir Trh"_s;
    if (IsRealDate(s.trh1)) {
        q.addDateFrom(w, repair, s.trh1);
        d += repairLabel + u">="_s + claimDateText(s.trh1);
    }
    if (IsRealDate(s.trh2)) {
        q.addDateTo(w, repair, s.trh2);
        d += repairLabel + u"<="_s + claimDateText(s.trh2);
    }
    q.addDateFrom(w, u"M.CL_GONTRH"_s, s.trh3);
    q.addDateTo(w, u"M.CL_GONTRH"_s, s.trh4);
    QStringList chassis;
    // Blank lines are dropped, so an empty list adds no condition: "A", an empty line and " B "
    // give A and B.
    for (const QString &line : s.SorguStrY.split(u'\n'))
        if (!line.trimmed().isEmpty()) chassis << line.trimmed();
    if (!chassis.isEmpty()) {
        q.addIn(w, u"M.CL_SASE"_s, chassis);
        d += u" Şase="_s + chassis.join(u',');
    }
    if (!s.SorguStrP.trimmed().isEmpty()) {
        q.add(w, u"M.CL_PLAKA = %1"_s, {s.SorguStrP.trimmed()});
        d += u" Plaka="_s + s.SorguStrP.trimmed();
    }
    if (!s.SorguStrX.trimmed().isEmpty()) {
        q.add(w, u"M.CL_GARTIP = %1"_s, {s.SorguStrX.trimmed()});
        d += u" Gr.Tip="_s + s.SorguStrX.trimmed();
    }
    const QString status = u"COALESCE(btrim(M.CL_DURUM), '')"_s;
    // The choices overlap: 2 takes 'D' and 'U', 3 only 'U'. Choice 4 counts a blank or NULL status
    // as waiting, and 5 looks at the control date instead of the status, so its Y appears only in
    // the description. 7 adds nothing.
    switch (s.sec1) {
    case 0: q.addText(w, u"AND "_s + status + u" = 'O'"_s); d += u" Durum=O"_s; break;
    case 1: q.addText(w, u"AND "_s + status + u" = 'R'"_s); d += u" Durum=R"_s; break;
    case 2: q.addText(w, u"AND "_s + status + u" IN ('D', 'U')"_s); d += u" Durum=D"_s; break;
    case 3: q.addText(w, u"AND "_s + status + u" = 'U'"_s); d += u" Durum=U"_s; break;
    case 4: q.addText(w, u"AND "_s + status + u" IN ('', 'B')"_s); d += u" Durum=B"_s; break;
    case 5: q.addText(w, u"AND M.CL_KONTTRH IS NULL"_s); d += u" Durum=Y"_s; break;
    case 6: q.addText(w, u"AND "_s + status + u" = 'E'"_s); d += u" Durum=E"_s; break;
    default: break;
    }
    const QString sent = u"COALESCE(btrim(M.CL_ILETDRM), '')"_s;
    static const char *sentLetters[] = {"B", "G", "D", "O", "R"};
    if (s.sec2 == 0) q.addText(w, u"AND "_s + sent + u" IN ('', 'B')"_s);
    else if (s.sec2 >= 1 && s.sec2 <= 4) q.addText(w, u"AND "_s + sent + u" = '"_s + QLatin1String(sentLetters[s.sec2]) + u"'"_s);
    // The bounds keep 5 ("Tümü") from reading past the five letters, whose order follows the
    // captions of rgIletim.
    if (s.sec2 >= 0 && s.sec2 <= 4) d += u" İletim="_s + QLatin1String(sentLetters[s.sec2]);
    // The first placeholder takes the item types; the second is filled with the text %1, which
    // stays behind as the placeholder for q.add. A part search thus ends in IN (2, 4) AND C.CI_KOD
    // = %1. EXISTS selects whole claims, so their other items stay in the rows.
    const QString contains = u"EXISTS (SELECT 1 FROM "_s + t.items
                             + u" C WHERE C.CI_BAYI = M.CL_BAYI AND C.CI_CLAIMNO = M.CL_CLAIMNO AND C.CI_TIP IN (%1)"
                               u" AND C.CI_KOD = %2)"_s;
    if (!s.Model1.trimmed().isEmpty()) {
        q.add(w, contains.arg(u"2, 4"_s, u"%1"_s), {s.Model1.trimmed()});
        d += u" Parça="_s + s.Model1.trimmed();
    }
    if (!s.Model2.trimmed().isEmpty()) {
        // The fault code sits on the claim header, so no item is searched for it.
        q.add(w, u"M.CL_OPERKOD = %1"_s, {s.Model2.trimmed()});
        d += u" Arıza="_s + s.Model2.trimmed();
    }
    if (!s.Tip1.trimmed().isEmpty()) {
        q.add(w, contains.arg(u"1, 3, 5"_s, u"%1"_s), {s.Tip1.trimmed()});
        d += u" İşçilik="_s + s.Tip1.trimmed();
    }
    if (!t.itemReport) return d;
    if (s.sec3 >= 1 && s.sec3 <= 5) q.add(w, u"I.CI_TIP = %1"_s, {s.sec3});
    else if (s.sec3 == 6) q.addText(w, u"AND I.CI_TIP IN (2, 4)"_s);
    else if (s.sec3 == 7) q.addText(w, u"AND I.CI_TIP IN (1, 3, 5)"_s);
    if (s.sec4 == 1) q.addText(w, u"AND M.CL_MUSTERIARA = 1"_s);
    if (s.sec5 == 1) q.addText(w, u"AND I.CI_INCELE = 1"_s);
    // The period matches by its beginning, so a shorter text takes in more periods. Claims without
    // a statement have no EX_DONEM and drop out.
    if (!s.str1.trimmed().isEmpty()) q.add(w, u"starts_with(X.EX_DONEM, %1)"_s, {s.str1.trimmed()});
    return d;
}
