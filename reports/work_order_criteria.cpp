/*
 * Builds the work-order dialog that fills a TSorgu record, and turns such a record into SQL
 * conditions. WorkOrderCriteriaItems ties each input to a member of the record,
 * GetWorkOrderCriteria runs the dialog on the kept record, and AddWorkOrderConditions later reads
 * the same members to fill the where slot of a report's statement. The two halves meet only in
 * those members and their number codes, so an item's values and the condition reading them must
 * change together. CriteriaLines splits the list inputs for both halves, while
 * SetWorkOrderDayFields works on result rows afterwards.
 */
#include "reports/work_order_criteria.h"

#include "core/db/dataset.h"
#include "core/db/pg_connection.h"
#include "core/ui/check_combo.h"
#include "core/ui/lookup_helpers.h"
#include "reports/reports_services.h"
#include "workshop/workshop_services.h"

#include <tuple>

using namespace Qt::StringLiterals;

namespace {

// The dialog's record, kept for the program's life. It starts with no organisation chosen
// (an organisation 0 would be "-", which selects no dealer) and "Şase" as the list's kind.
TSorgu g_workOrderCriteria = [] {
    TSorgu s = EmptySorgu();
    s.BayiOrg = s.AracOrg = s.YPOrg = -1;
    s.sec8 = 1;
    return s;
}();

// The position is the code: sec3 holds the index plus 1, and 0 means no choice. The dialog item
// and the M.CINS condition both index this array, so reordering it changes what a stored sec3
// means.
const char *const kVehicleKinds[] = {"OM", "HT", "OB", "IM", "ZZ"};

// Reads the kind chosen at this moment in the open dialog, so the enabledWhen rules follow the
// user's choice. A value that does not convert gives 0, the plain list.
int reportKind(const ReportCriteriaDialog &d) { return d.currentValue(u"rgRaporTip"_s).toInt(); }

// A date criterion counts when its value is a real date.
bool given(const QDateTime &d) { return IsRealDate(d); }

}   // namespace

// Works on the row the dataset is calculating and writes only the two calculated fields. Rounding
// evens out times of day: an entry at 09:00 today measured to today's midnight is -32400 seconds,
// or -0.375 days, and gives 0.
void SetWorkOrderDayFields(Dataset &d, const QString &closingField, const QDate &today)
{
    const QDateTime in = d.value(u"ARAC_GIRIS_TRH"_s).toDateTime();
    const QDateTime out = d.value(u"CIKIS_TRH"_s).toDateTime();
    const QDateTime closed = d.value(closingField).toDateTime();
    // Only 'H' counts as open. An open order's closing date is passed over below, so its days run
    // on to today.
    const bool open = d.value(u"KAPANDI"_s).toString() == u"H"_s;
    QVariant days;
    if (IsRealDate(in)) {
        const QDateTime end = IsRealDate(out) ? out : (!open && IsRealDate(closed) ? closed : QDateTime(today, QTime(0, 0)));
        days = qRound(double(in.secsTo(end)) / 86400.0);
    }
    // Without a real entry date the value stays null, so the column is empty instead of showing 0
    // days.
    d.setValue(u"SERVIS_SURE"_s, days);
    const QDateTime std = d.value(u"GARANTI_BIT"_s).toDateTime();
    d.setValue(u"GARANTI_BIT_REEL"_s,
               IsRealDate(std) ? QVariant(std.addDays(d.value(u"EK_GARANTIGUN"_s).toInt())) : QVariant());
}

// Blank lines are dropped, while order and duplicates are kept: "A1, B2", an empty line and "C3"
// give A1, B2 and C3. Blank input gives an empty list, which the callers take as no condition. A
// value cannot itself contain a comma.
QStringList CriteriaLines(const QString &text)
{
    QString t = text;
    t.replace(u',', u'\n');
    QStringList out;
    for (const QString &l : t.split(u'\n'))
        if (!l.trimmed().isEmpty()) out << l.trimmed();
    return out;
}

// The numbers are stored in sec4 and tested by the enabledWhen rules, and 1 to 10 are also the
// analysis kinds, so a caption may change freely but a number may not.
QVector<QPair<QVariant, QString>> WorkOrderReportKinds()
{
    return {{0, u"İş Emri Liste"_s},
            {1, u"İş Emri Adet (Bayi,Model Kırılımlı)"_s},
            {2, u"İş Emri Adet (Model, İş Emri Tipi Kırılımlı)"_s},
            {3, u"İş Emri Adet (Bayi Ay Kırılımlı)"_s},
            {4, u"Müşteri Liste"_s},
            {5, u"Müşteri Adet (Model Kırılımlı)"_s},
            {6, u"Müşteri Adet (Ay Kırılımlı)"_s},
            {7, u"Müşteri Anketi"_s},
            {8, u"İller Bazında Araç Parkı"_s},
            {9, u"Detaylı Kalem Raporu"_s},
            {10, u"Bültenli İş Emri Listesi"_s}};
}

CriteriaItem VehicleOrganisationModelsItem(const QString &caption)
{
    CriteriaItem models = NewCriteriaItem(CriteriaControl::CheckList, u"ccModel"_s, caption);
    models.text = &TSorgu::str1;
    models.follows = u"cbAracOrg"_s;
    models.fillItems = [](CheckCombo *cc, const QVariant &org) {
        cc->clearItems();
        // Clearing comes first, so the models of the organisation chosen before do not stay in the
        // list when the choice is taken back.
        if (!org.isValid() || org.isNull()) return;
        FillComboFromSql(cc,
                         u"SELECT MODEL_KOD, MODEL_AD FROM MODELKOD WHERE :ORG = 0 OR ORG_TIP = :ORG "
                         "ORDER BY ORG_TIP, MODEL_KOD"_s,
                         {org.toInt()});
    };
    return models;
}

// The choices come from the named value list and depend on no other item, so the second argument
// is ignored. Tip1 is later split by CriteriaLines.
CriteriaItem WorkOrderTypesItem()
{
    CriteriaItem types = NewCriteriaItem(CriteriaControl::CheckList, u"ccIETip"_s, u"İş Emri Tipi"_s);
    types.text = &TSorgu::Tip1;
    types.fillItems = [](CheckCombo *cc, const QVariant &) { cc->setValueList(u"ccIETip"_s); };
    return types;
}

CriteriaItem ServiceCampaignsItem(QString TSorgu::*field)
{
    CriteriaItem campaigns = NewCriteriaItem(CriteriaControl::List, u"mmKampanya"_s, u"Servis Kampanya Noları"_s);
    campaigns.text = field;
    // The number goes through qint64 to be written whole: as a double, 1234567 would become
    // "1.23457e+06". A result of 0 or less gives an empty text.
    campaigns.picker = [] {
        const double no = ShowServiceCampaignList(1, -1);
        return no > 0 ? QString::number(qint64(no)) : QString();
    };
    // Returns the message for the first line that is no number, or an empty text when all lines
    // pass. AddWorkOrderConditions tests the lines again, because a record may reach it without
    // this dialog.
    campaigns.check = [](const QVariant &v) {
        for (const QString &l : CriteriaLines(v.toString())) {
            bool ok = false;
            l.toDouble(&ok);
            if (!ok) return u"Servis Kampanya Noları: \"%1\" bir kampanya numarası değil."_s.arg(l);
        }
        return QString();
    };
    return campaigns;
}

// Items refer to one another by name: the dealer follows cbBayiOrg, the models follow cbAracOrg,
// and reportKind reads rgRaporTip. Renaming an item means changing those references too.
QVector<CriteriaItem> WorkOrderCriteriaItems()
{
    QVector<CriteriaItem> items;
    CriteriaItem kind = NewCriteriaItem(CriteriaControl::Choice, u"rgRaporTip"_s, u"Rapor Tipi"_s);
    kind.number = &TSorgu::sec4;
    kind.values = WorkOrderReportKinds();
    kind.noEmptyEntry = true;
    items << kind;

    items << OrganisationItem(u"cbBayiOrg"_s, u"Bayi Organizasyon"_s, &TSorgu::BayiOrg)
          << DealerItem(u"lcBayi"_s, u"Bayi"_s, &TSorgu::SorguSecStr, u"cbBayiOrg"_s)
          << OrganisationItem(u"cbAracOrg"_s, u"Araç Organizasyon"_s, &TSorgu::AracOrg);
    items << VehicleOrganisationModelsItem(u"Araç Model"_s) << WorkOrderTypesItem();
    CriteriaItem state = NewCriteriaItem(CriteriaControl::Choice, u"rgDurum"_s, u"İş Emri Durum"_s);
    state.number = &TSorgu::sec5;
    state.values = {{0, u"Tümü"_s}, {1, u"Açık"_s}, {2, u"Kapalı"_s}};
    items << state;
    CriteriaItem vehicleKind = NewCriteriaItem(CriteriaControl::Choice, u"rgCins"_s, u" Araç Cinsi "_s);
    vehicleKind.number = &TSorgu::sec3;
    vehicleKind.values << qMakePair(QVariant(0), u"Tümü"_s);
    for (int i = 0; i < 5; ++i) vehicleKind.values << qMakePair(QVariant(i + 1), QString::fromLatin1(kVehicleKinds[i]));
    items << vehicleKind;
    CriteriaItem period = NewCriteriaItem(CriteriaControl::Integer, u"seYil"_s, u"Firma Dönem"_s);
    period.text = &TSorgu::Yil;
    items << period;
    CriteriaItem callCentre = NewCriteriaItem(CriteriaControl::Text, u"edCallCenter"_s, u"Call Center"_s);
    callCentre.text = &TSorgu::SorguSecItem;
    callCentre.maxLength = 30;
    items << callCentre;
    CriteriaItem plate = NewCriteriaItem(CriteriaControl::Text, u"edPlaka"_s, u"Plaka"_s);
    plate.text = &TSorgu::SorguStrX;
    plate.maxLength = 15;
    items << plate;
    CriteriaItem modelYear = NewCriteriaItem(CriteriaControl::Integer, u"edModelYil"_s, u"Model Yılı"_s);
    modelYear.text = &TSorgu::str12;
    items << modelYear;
    CriteriaItem listKind = NewCriteriaItem(CriteriaControl::Choice, u"rgListe"_s, u"Liste"_s);
    listKind.number = &TSorgu::sec8;
    listKind.values = {{1, u"Şase"_s}, {2, u"Plaka"_s}, {3, u"İş Emri No"_s}};
    // A sec8 of 0 lies outside the 1 to 3 that AddWorkOrderConditions accepts, so the entered list
    // then sets no condition.
    listKind.emptyNumber = 0;
    items << listKind;
    CriteriaItem list = NewCriteriaItem(CriteriaControl::List, u"mmListe"_s, u"Şase / Plaka / İş Emri No"_s);
    list.text = &TSorgu::str3;
    items << list;
    CriteriaItem parts = NewCriteriaItem(CriteriaControl::List, u"mmParca"_s, u"Parça Kodu"_s);
    parts.text = &TSorgu::str5;
    items << parts;
    CriteriaItem customer = NewCriteriaItem(CriteriaControl::Text, u"edMusteri"_s, u"Müşteri Adı"_s);
    customer.text = &TSorgu::str2;
    customer.enabledWhen = [](const ReportCriteriaDialog &d) {
        const int k = reportKind(d);
        return k == 0 || k == 4 || k == 9;
    };
    items << customer;
    items << DateItem(u"deGiris1"_s, u"Araç Giriş Tarihi"_s, &TSorgu::trh1)
          << DateItem(u"deGiris2"_s, u"Araç Giriş Tarihi (son)"_s, &TSorgu::trh2)
          << DateItem(u"deKapanis1"_s, u"İş Emri Kapanış Tarihi"_s, &TSorgu::trh3)
          << DateItem(u"deKapanis2"_s, u"İş Emri Kapanış Tarihi (son)"_s, &TSorgu::trh4);
    // Both invoice dates are open for kind 0 only, since the conditions read trh5 and trh6 for the
    // list alone.
    for (auto [name, caption, field] : {std::tuple{u"deFatura1"_s, u"Fatura Tarihi"_s, &TSorgu::trh5},
                                        std::tuple{u"deFatura2"_s, u"Fatura Tarihi (son)"_s, &TSorgu::trh6}}) {
        CriteriaItem d = DateItem(name, caption, field);
        d.enabledWhen = [](const ReportCriteriaDialog &dlg) { return reportKind(dlg) == 0; };
        items << d;
    }
    // The conditions test these members for exactly 1, so any other number counts as not ticked.
    const auto check = [&](const char *name, const QString &caption, qint32 TSorgu::*field) {
        CriteriaItem c = NewCriteriaItem(CriteriaControl::Check, name, caption);
        c.number = field;
        return c;
    };
    items << check("cbGaranti", u"Onaylanmıiş Garanti İşlemi İçerenler"_s, &TSorgu::sec2)
          << check("cbAnket", u"1 Ay içinde Anket Yapılmamış Araçlar"_s, &TSorgu::sec6)
          << check("cbTekrar", u"\"Tekrar\" olarak işaretlenmiş İş emrileri"_s, &TSorgu::sec7);
    items << ServiceCampaignsItem(&TSorgu::str4);
    return items;
}

void GetWorkOrderCriteria(TSorgu &criteria)
{
    ReportCriteriaDialog::Run(u"FormIEmriSor"_s, u"İş Emirleri Sorgusu"_s, WorkOrderCriteriaItems(), g_workOrderCriteria,
                              criteria);
}

// Each criterion adds its own condition, with %1 numbered afresh for that condition's values, and
// an empty criterion adds none. The statement must supply the aliases used here: E, M, S and C,
// also FT for the list and DT for AnalysisLines.
void AddWorkOrderConditions(ReportQuery &q, const TSorgu &s, WorkOrderConditions kind)
{
    const bool list = kind == WorkOrderConditions::List;
    const QString w = u"where"_s;
    // Checked first, so that a bad model year leaves the statement as it was.
    bool yearOk = true;
    const QString modelYear = s.str12.trimmed();
    const int year = modelYear.isEmpty() ? 0 : modelYear.toInt(&yearOk);
    if (!yearOk) throw DbError(u"'%1' geçerli bir tam sayı değil (Model Yılı)."_s.arg(modelYear));

    // Dealer organisation: the list takes 0 ("-") as a bit mask that selects nothing.
    if (list ? s.BayiOrg >= 0 : s.BayiOrg > 0) q.add(w, u"(COALESCE(S.ORG_TIP, 0) & %1) > 0"_s, {s.BayiOrg});
    // A vehicle organisation is compared for equality, unlike the dealer's bit mask above, where a
    // dealer with ORG_TIP 3 passes for 2 because 3 & 2 is 2.
    if (list ? s.AracOrg >= 0 : (s.AracOrg == 1 || s.AracOrg == 2)) q.add(w, u"M.ORG_TIP = %1"_s, {s.AracOrg});
    // SorguInt decides what SorguSecStr holds: with 1 it is compared with the dealer's BOLGE,
    // otherwise with the dealer code of the work order.
    if (!s.SorguSecStr.trimmed().isEmpty()) {
        if (s.SorguInt == 1) q.addEquals(w, u"S.BOLGE"_s, s.SorguSecStr);
        else q.addEquals(w, u"E.SERVIS_KOD"_s, s.SorguSecStr);
    }
    // Here trh3 and trh4 bound TAHMINI_TES_TRH and trh1 and trh2 the entry. The distribution
    // report's record uses the two pairs the other way round.
    q.addDateFrom(w, u"E.TAHMINI_TES_TRH"_s, s.trh3);
    q.addDateTo(w, u"E.TAHMINI_TES_TRH"_s, s.trh4);
    q.addDateFrom(w, u"E.ARAC_GIRIS_TRH"_s, s.trh1);
    q.addDateTo(w, u"E.ARAC_GIRIS_TRH"_s, s.trh2);
    if (list) {
        q.addDateFrom(w, u"FT.FAT_TRH"_s, s.trh5);
        q.addDateTo(w, u"FT.FAT_TRH"_s, s.trh6);
    }
    q.addEquals(w, u"E.PLAKA_NO"_s, s.SorguStrX);
    // The order follows the values of rgListe: sec8 of 2 takes index 1, E.PLAKA_NO.
    static const char *const listColumns[] = {"E.SASI_NO", "E.PLAKA_NO", "E.IS_EMRI_NO"};
    if (s.sec8 >= 1 && s.sec8 <= 3) q.addIn(w, QString::fromLatin1(listColumns[s.sec8 - 1]), CriteriaLines(s.str3));
    QVariantList campaigns;
    for (const QString &l : CriteriaLines(s.str4)) {
        bool ok = false;
        const double no = l.toDouble(&ok);
        if (!ok) throw DbError(u"Servis Kampanya Noları: \"%1\" bir kampanya numarası değil."_s.arg(l));
        campaigns << no;
    }
    q.addIn(w, u"E.KAMPIE_NO"_s, campaigns);
    const QStringList parts = CriteriaLines(s.str5);
    // The line analysis filters its own lines. The other reports ask with EXISTS, so an order with
    // three matching parts still comes once.
    if (!parts.isEmpty()) {
        if (kind == WorkOrderConditions::AnalysisLines) {
            q.addIn(w, u"DT.STOK_KOD_NO"_s, parts);
        } else {
            // Two parts give the marks "%1, %2". arg() puts that whole text in place of the single
            // %1, and q.add then matches the marks with the values in the same order.
            QVariantList values;
            QStringList marks;
            for (const QString &p : parts) {
                values << p;
                marks << u'%' + QString::number(values.size());
            }
            q.add(w,
                  u"EXISTS (SELECT 1 FROM ISEAYRIN PL WHERE PL.SERVIS_KOD = E.SERVIS_KOD AND PL.ISEMRI_NO = E.IS_EMRI_NO "
                  "AND PL.STOK_KOD_NO IN (%1))"_s.arg(marks.join(u", "_s)),
                  values);
        }
    }
    q.addIn(w, u"E.IE_TIP"_s, CriteriaLines(s.Tip1));
    if (s.sec2 == 1)
        q.add(w, u"EXISTS (SELECT 1 FROM VW_ISEMRID GL JOIN CLAIMM GC ON GC.CL_BAYI = GL.SERVIS_KOD AND "
                 "GC.CL_CLAIMNO = GL.CLAIMNO WHERE GL.SERVIS_KOD = E.SERVIS_KOD AND GL.ISEMRI_NO = E.IS_EMRI_NO AND "
                 "GL.GARANTI_TIPI = 'G' AND GC.CL_DURUM IN ('O', 'E') AND GC.CL_MER_ONAY = 'T')"_s);
    if (!s.SorguSecItem.trimmed().isEmpty())
        q.add(w, u"E.SERVIS_KOD IN (SELECT CR.CARI_KOD FROM CARI CR WHERE CR.URL = %1)"_s, {s.SorguSecItem.trimmed()});
    q.addIn(w, u"M.MODEL"_s, CriteriaLines(s.str1));
    // ARAC_MODEL is text. The CASE casts only values of one to six digits; others become NULL and
    // do not match, where a bare cast would fail the whole statement.
    if (!modelYear.isEmpty())
        q.add(w, u"(CASE WHEN btrim(E.ARAC_MODEL) ~ '^[0-9]{1,6}$' THEN CAST(btrim(E.ARAC_MODEL) AS integer) END) = %1"_s,
              {year});
    q.addContains(w, u"COALESCE(C.FIRMA_ADI, '') || ' ' || COALESCE(C.FIRMA_ADI2, '')"_s, s.str2, true);
    if (s.sec3 >= 1 && s.sec3 <= 5) q.add(w, u"M.CINS = %1"_s, {QString::fromLatin1(kVehicleKinds[s.sec3 - 1])});
    if (s.sec5 == 1) q.add(w, u"E.KAPANDI = 'H'"_s);
    else if (s.sec5 == 2) q.add(w, u"E.KAPANDI = 'E'"_s);
    // Text that is no number becomes 0 and, like other values up to 1000, sets no period. For 2023
    // the list asks for FYILI 2023, and the analyses also want an entry date in 2023.
    const int period = s.Yil.trimmed().toInt();
    if (period > 1000) {
        q.add(w, u"E.FYILI = %1"_s, {period});
        if (!list) q.add(w, u"EXTRACT(YEAR FROM E.ARAC_GIRIS_TRH) = %1"_s, {period});
    }
    // Closed orders older than 30 days pass when no call to the chassis has followed the closing.
    // A chassis without calls falls back to 1899-12-30, which later dates pass.
    if (s.sec6 == 1)
        q.add(w, u"E.KAPANDI = 'E' AND E.TAHMINI_TES_TRH < clock_timestamp() - interval '30 days' AND E.TAHMINI_TES_TRH > "
                 "COALESCE((SELECT MAX(SR.ARAMA_TRH) FROM SRTELRAP SR WHERE SR.SASE_NO = E.SASI_NO), '1899-12-30')"_s);
    // Repeat work is marked 'E' by the dealers' programs and 'T' by the work-order form.
    if (s.sec7 == 1) q.add(w, u"E.TEKRAR IN ('E', 'T')"_s);
}
