/*
 * Describes the criteria of the service invoice statistics as a list of items and runs the shared
 * criteria dialog over them. Most items point at a member of a TSorgu record, which is how a
 * choice in the dialog reaches the statements in reports/service_invoice_stats.cpp. The record
 * kept here is handed to each run together with the caller's record. Once the dialog has returned,
 * the vehicle ages are normalised in the caller's record only. A member must keep the same use
 * here and in the conditions of the statistics, since nothing else ties the two together.
 */
#include "reports/service_invoice_criteria.h"

#include "core/ui/check_combo.h"
#include "core/ui/lookup_helpers.h"
#include "parts/parts_services.h"
#include "reports/work_order_criteria.h"

using namespace Qt::StringLiterals;

namespace {

// The dialog's record, kept for the program's life: no organisation chosen at first.
TSorgu g_serviceIncomeCriteria = [] {
    // -1 means "not chosen". 0 would not do: the statistics treat a dealer organisation of 0 or
    // more as chosen, and (ORG_TIP & 0) > 0 holds for no dealer.
    TSorgu s = EmptySorgu();
    s.BayiOrg = s.AracOrg = s.YPOrg = -1;
    return s;
}();

// A check list of fixed codes (value, caption).
CriteriaItem sfcCodes(const char *name, const QString &caption, QString TSorgu::*field,
                      const QVector<QPair<QString, QString>> &codes)
{
    // The item stores a pointer to a member, not to a record, so one item works on whichever
    // TSorgu the dialog is run with.
    CriteriaItem i = NewCriteriaItem(CriteriaControl::CheckList, name, caption);
    i.text = field;
    // The codes are captured by value because the item outlives this call and its caller's list.
    // Clearing first keeps a second fill from doubling the entries.
    i.fillItems = [codes](CheckCombo *cc, const QVariant &) {
        cc->clearItems();
        for (const auto &c : codes) cc->addCheckItem(c.first, c.second, c.first);
    };
    return i;
}

}   // namespace

// The chosen number goes unchanged from sec4 into the statistics, where it selects the statement,
// the columns and the page. Only 0 to 6 are accepted there, so a new kind needs its branches in
// that file too.
QVector<QPair<QVariant, QString>> ServiceInvoiceReportKinds()
{
    return {{0, u"Detaylı Kalem Raporu"_s},
            {1, u"İş Emri Başına Parça/İşçilik Ortalaması/Toplamı"_s},
            {2, u"Model Bazında Fatura Parça/İşçilik Ortalaması/Toplamı"_s},
            {3, u"İş Emri Tipi  Bazında Ortalama/Toplam Parça/İşçilik"_s},
            {4, u"Bayi Grup Bazında Ortalama/Toplam Parça/İşçilik"_s},
            {5, u"Bayi Aylık Ortalama/Toplam Parça/İşçilik"_s},
            {6, u"Pivot Rapor"_s}};
}

// Items are copied into the list as they are added, so each one must be fully set up before its
// "<<"; a later change to the local variable would be lost.
QVector<CriteriaItem> ServiceIncomeCriteriaItems()
{
    QVector<CriteriaItem> items;
    items << OrganisationItem(u"cbBayiOrg"_s, u"Bayi Organizs."_s, &TSorgu::BayiOrg);
    // The drop-down shows the dealer code; the organisation narrows it.
    CriteriaItem dealer = DealerItem(u"lcBayi"_s, u"Bayi"_s, &TSorgu::str10, u"cbBayiOrg"_s);
    // ORG_OM and ORG_OB split the bits of ORG_TIP into two columns: ORG_TIP 3 gives 1 and 2,
    // ORG_TIP 2 gives 0 and 2, and a null gives 0 and 0.
    dealer.lookupSql = u"SELECT SER_KOD, SER_KOD || '  ' || COALESCE(SER_ADI2, '') AS KOD, SER_ADI2, ORG_TIP, "
                       "(COALESCE(ORG_TIP, 0) & 1) AS ORG_OM, (COALESCE(ORG_TIP, 0) & 2) AS ORG_OB, BOLGE "
                       "FROM SERVISLR ORDER BY SER_KOD"_s;
    items << dealer << OrganisationItem(u"cbAracOrg"_s, u"Araç Organizasyon"_s, &TSorgu::AracOrg);
    // The parts organisation is not bound to the user's.
    CriteriaItem partsOrg = OrganisationItem(u"cbYPOrg"_s, u"YP Organizasyon"_s, &TSorgu::YPOrg);
    partsOrg.userOrganisation = false;
    items << partsOrg;
    items << VehicleOrganisationModelsItem(u"Model"_s);
    CriteriaItem regions = NewCriteriaItem(CriteriaControl::CheckList, "ccBolge", u"Bölge"_s);
    regions.text = &TSorgu::str11;
    regions.fillItems = [](CheckCombo *cc, const QVariant &) {
        // A region without a name is listed under its id instead of as an empty line.
        FillComboFromSql(cc, u"SELECT BOLGE_ID, COALESCE(BOLGE_AD, BOLGE_ID) FROM BOLGE ORDER BY BOLGE_ID"_s);
    };
    items << regions;
    items << sfcCodes("ccFatTur", u"Fatura Türü"_s, &TSorgu::Tip2,
                      {{u"I"_s, u"İş Emri"_s}, {u"E"_s, u"Sigorta"_s}, {u"G"_s, u"Garanti"_s}, {u"K"_s, u"Teknik Kampanya"_s},
                       {u"R"_s, u"Servis Kampanya"_s}, {u"D"_s, u"Diğer"_s}, {u"T"_s, u"Toplu Fatura"_s}});
    items << WorkOrderTypesItem();
    items << sfcCodes("ccCins", u"Araç Cinsi"_s, &TSorgu::Model2,
                      {{u"OM"_s, u"Binek"_s}, {u"HT"_s, u"Hafif Ticari"_s}, {u"OB"_s, u"Otobüs"_s}});
    CriteriaItem lineKind = NewCriteriaItem(CriteriaControl::Radio, "rgKalemTur", u"Kalem Türü"_s);
    lineKind.number = &TSorgu::sec2;
    // These numbers are the cases of the switch on sec2 in the statistics. 0 adds no condition,
    // while 3 and 4 divide the part lines by a bit of the part's organisation.
    lineKind.values = {{0, u"Tümü"_s}, {1, u"Parça"_s}, {2, u"İşçilik"_s}, {3, u"Norva-Parça"_s}, {4, u"Harici-Parça"_s}};
    items << lineKind;
    items << sfcCodes("ccStokGrup", u"Stok Grubu"_s, &TSorgu::Grup,
                      {{u"P"_s, u"Parça"_s}, {u"A"_s, u"Aksesuar"_s}, {u"Y"_s, u"Yağ"_s}, {u"S"_s, u"Sarf"_s},
                       {u"E"_s, u"Tavrel"_s}, {u"D"_s, u"Diğer"_s}});
    // Appends straight to the list it captures by reference, so the order of the calls below is
    // the order of the items.
    const auto text = [&](const char *name, const QString &caption, QString TSorgu::*field, int maxLength) {
        CriteriaItem t = NewCriteriaItem(CriteriaControl::Text, name, caption);
        t.text = field;
        t.maxLength = maxLength;
        items << t;
    };
    text("edModelYil", u"Model Yılı"_s, &TSorgu::Yil, 6);
    text("edPlaka", u"Plaka"_s, &TSorgu::str2, 15);
    CriteriaItem chassis = NewCriteriaItem(CriteriaControl::List, "mmSase", u"Şase Nolar"_s);
    chassis.text = &TSorgu::str3;
    items << chassis;
    text("edMusteri", u"Müşteri Adı"_s, &TSorgu::Ad, 60);
    text("edIsEmri1", u"İş Emri No"_s, &TSorgu::str4, 11);
    text("edIsEmri2", u"İş Emri No (son)"_s, &TSorgu::str5, 11);
    text("edFatura1", u"Fatura No"_s, &TSorgu::str6, 15);
    text("edFatura2", u"Fatura No (son)"_s, &TSorgu::str7, 15);
    const auto date = [&](const char *name, const QString &caption, QDateTime TSorgu::*field) {
        items << DateItem(QString::fromLatin1(name), caption, field);
    };
    // The first pair is compared with the work order's ARAC_GIRIS_TRH, the second with its
    // TAHMINI_TES_TRH and the third with the invoice date F.TARIH.
    date("deAcilis1", u"İş Emri Açılış Tarihi"_s, &TSorgu::trh1);
    date("deAcilis2", u"İş Emri Açılış Tarihi (son)"_s, &TSorgu::trh2);
    date("deKapama1", u"İş Emri Kapama Tarihi"_s, &TSorgu::trh3);
    date("deKapama2", u"İş Emri Kapama Tarihi (son)"_s, &TSorgu::trh4);
    date("deFatura1", u"Fatura Tarihi"_s, &TSorgu::trh5);
    date("deFatura2", u"Fatura Tarihi (son)"_s, &TSorgu::trh6);
    // Firm years from 2004 to the current year.
    CriteriaItem firmYear = NewCriteriaItem(CriteriaControl::Year, "cbFirmaYil", u"Firma Yılı"_s);
    // The year is kept as text, so an empty value can mean "any year"; the statistics turn it back
    // into a number.
    firmYear.text = &TSorgu::str12;
    firmYear.firstYear = 2004;
    items << firmYear;
    CriteriaItem parts = NewCriteriaItem(CriteriaControl::List, "mmParca", u"Parça Kodları"_s);
    parts.text = &TSorgu::SorguStrP;
    // The picked code is trimmed because it is later compared with D.PI_KOD as a whole value.
    parts.picker = [] { return PickStockItem(1).StokKod.trimmed(); };
    items << parts;
    CriteriaItem campaigns = ServiceCampaignsItem(&TSorgu::SorguStrX);
    campaigns.hint = u"Kampanyalı Kalemler Raporlanır"_s;
    items << campaigns;
    // Ages are stored as text although the boxes take integers: an empty box sets no limit,
    // whereas "0" is a real limit.
    for (auto [name, caption, field] : {std::tuple{"edYas1", u"Araç Yaşı"_s, &TSorgu::SorguStrY},
                                        std::tuple{"edYas2", u"Araç Yaşı (son)"_s, &TSorgu::SorguStrZ}}) {
        CriteriaItem age = NewCriteriaItem(CriteriaControl::Integer, name, caption);
        age.text = field;
        items << age;
    }
    CriteriaItem member = NewCriteriaItem(CriteriaControl::Check, "cbMess", u"MESS üyesi"_s);
    member.number = &TSorgu::sec3;
    items << member;
    CriteriaItem kind = NewCriteriaItem(CriteriaControl::Radio, "rgRaporTip", u"Rapor Tipi"_s);
    kind.number = &TSorgu::sec4;
    kind.values = ServiceInvoiceReportKinds();
    items << kind;
    return items;
}

// The item list is built anew for each call; only the record lives on between calls.
void GetServiceIncomeCriteria(TSorgu &criteria)
{
    ReportCriteriaDialog::Run(u"FormSerFatSor"_s, u"Servis Faturaları"_s, ServiceIncomeCriteriaItems(),
                              g_serviceIncomeCriteria, criteria);
    // Vehicle ages are kept as whole numbers written plainly ("05" becomes "5").
    for (QString *age : {&criteria.SorguStrY, &criteria.SorguStrZ}) {
        // Text that is empty, not a number or too large for an int becomes empty, which means no
        // age limit. The statistics would otherwise stop with an error on such text.
        bool ok = false;
        const int v = age->trimmed().toInt(&ok);
        *age = ok ? QString::number(v) : QString();
    }
}
