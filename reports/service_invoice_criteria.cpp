#include "reports/service_invoice_criteria.h"

#include "core/ui/check_combo.h"
#include "core/ui/lookup_helpers.h"
#include "parts/parts_services.h"
#include "reports/work_order_criteria.h"
#include "workshop/workshop_services.h"

using namespace Qt::StringLiterals;

namespace {

// The dialog's record, kept for the program's life: no organisation chosen at first.
TSorgu g_serviceIncomeCriteria = [] {
    TSorgu s = EmptySorgu();
    s.BayiOrg = s.AracOrg = s.YPOrg = -1;
    return s;
}();

CriteriaItem sfcItem(CriteriaControl control, const char *name, const QString &caption)
{
    CriteriaItem i;
    i.control = control;
    i.name = QString::fromLatin1(name);
    i.caption = caption;
    return i;
}

// A check list of fixed codes (value, caption).
CriteriaItem sfcCodes(const char *name, const QString &caption, QString TSorgu::*field,
                      const QVector<QPair<QString, QString>> &codes)
{
    CriteriaItem i = sfcItem(CriteriaControl::CheckList, name, caption);
    i.text = field;
    i.fillItems = [codes](CheckCombo *cc, const QVariant &) {
        cc->clearItems();
        for (const auto &c : codes) cc->addCheckItem(c.first, c.second, c.first);
    };
    return i;
}

}   // namespace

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

QVector<CriteriaItem> ServiceIncomeCriteriaItems()
{
    const QVector<QPair<QVariant, QString>> organisations = {{0, u"-"_s}, {1, u"Otomotiv"_s}, {2, u"Otobüs"_s}};
    QVector<CriteriaItem> items;
    CriteriaItem dealerOrg = sfcItem(CriteriaControl::Choice, "cbBayiOrg", u"Bayi Organizs."_s);
    dealerOrg.number = &TSorgu::BayiOrg;
    dealerOrg.values = organisations;
    dealerOrg.userOrganisation = true;
    items << dealerOrg;
    // The drop-down shows the dealer code; the organisation narrows it.
    CriteriaItem dealer = sfcItem(CriteriaControl::Lookup, "lcBayi", u"Bayi"_s);
    dealer.text = &TSorgu::str10;
    dealer.dealerLookup = true;
    dealer.organisationItem = u"cbBayiOrg"_s;
    dealer.lookupSql = u"SELECT SER_KOD, SER_KOD || '  ' || COALESCE(SER_ADI2, '') AS KOD, SER_ADI2, ORG_TIP, "
                       "(COALESCE(ORG_TIP, 0) & 1) AS ORG_OM, (COALESCE(ORG_TIP, 0) & 2) AS ORG_OB, BOLGE "
                       "FROM SERVISLR ORDER BY SER_KOD"_s;
    items << dealer;
    CriteriaItem vehicleOrg = sfcItem(CriteriaControl::Choice, "cbAracOrg", u"Araç Organizasyon"_s);
    vehicleOrg.number = &TSorgu::AracOrg;
    vehicleOrg.values = organisations;
    vehicleOrg.userOrganisation = true;
    items << vehicleOrg;
    CriteriaItem partsOrg = sfcItem(CriteriaControl::Choice, "cbYPOrg", u"YP Organizasyon"_s);
    partsOrg.number = &TSorgu::YPOrg;
    partsOrg.values = organisations;
    items << partsOrg;
    // The main models of the chosen vehicle organisation (all for "-"); none without one.
    CriteriaItem models = sfcItem(CriteriaControl::CheckList, "ccModel", u"Model"_s);
    models.text = &TSorgu::str1;
    models.follows = u"cbAracOrg"_s;
    models.fillItems = [](CheckCombo *cc, const QVariant &org) {
        cc->clearItems();
        if (!org.isValid() || org.isNull()) return;
        FillComboFromSql(cc,
                         u"SELECT MODEL_KOD, MODEL_AD FROM MODELKOD WHERE :ORG = 0 OR ORG_TIP = :ORG "
                         "ORDER BY ORG_TIP, MODEL_KOD"_s,
                         {org.toInt()});
    };
    items << models;
    CriteriaItem regions = sfcItem(CriteriaControl::CheckList, "ccBolge", u"Bölge"_s);
    regions.text = &TSorgu::str11;
    regions.fillItems = [](CheckCombo *cc, const QVariant &) {
        FillComboFromSql(cc, u"SELECT BOLGE_ID, COALESCE(BOLGE_AD, BOLGE_ID) FROM BOLGE ORDER BY BOLGE_ID"_s);
    };
    items << regions;
    items << sfcCodes("ccFatTur", u"Fatura Türü"_s, &TSorgu::Tip2,
                      {{u"I"_s, u"İş Emri"_s}, {u"E"_s, u"Sigorta"_s}, {u"G"_s, u"Garanti"_s}, {u"K"_s, u"Teknik Kampanya"_s},
                       {u"R"_s, u"Servis Kampanya"_s}, {u"D"_s, u"Diğer"_s}, {u"T"_s, u"Toplu Fatura"_s}});
    CriteriaItem types = sfcItem(CriteriaControl::CheckList, "ccIETip", u"İş Emri Tipi"_s);
    types.text = &TSorgu::Tip1;
    types.fillItems = [](CheckCombo *cc, const QVariant &) { cc->setValueList(u"ccIETip"_s); };
    items << types;
    items << sfcCodes("ccCins", u"Araç Cinsi"_s, &TSorgu::Model2,
                      {{u"OM"_s, u"Binek"_s}, {u"HT"_s, u"Hafif Ticari"_s}, {u"OB"_s, u"Otobüs"_s}});
    CriteriaItem lineKind = sfcItem(CriteriaControl::Radio, "rgKalemTur", u"Kalem Türü"_s);
    lineKind.number = &TSorgu::sec2;
    lineKind.values = {{0, u"Tümü"_s}, {1, u"Parça"_s}, {2, u"İşçilik"_s}, {3, u"Norva-Parça"_s}, {4, u"Harici-Parça"_s}};
    items << lineKind;
    items << sfcCodes("ccStokGrup", u"Stok Grubu"_s, &TSorgu::Grup,
                      {{u"P"_s, u"Parça"_s}, {u"A"_s, u"Aksesuar"_s}, {u"Y"_s, u"Yağ"_s}, {u"S"_s, u"Sarf"_s},
                       {u"E"_s, u"Tavrel"_s}, {u"D"_s, u"Diğer"_s}});
    const auto text = [&](const char *name, const QString &caption, QString TSorgu::*field, int maxLength) {
        CriteriaItem t = sfcItem(CriteriaControl::Text, name, caption);
        t.text = field;
        t.maxLength = maxLength;
        items << t;
    };
    text("edModelYil", u"Model Yılı"_s, &TSorgu::Yil, 6);
    text("edPlaka", u"Plaka"_s, &TSorgu::str2, 15);
    CriteriaItem chassis = sfcItem(CriteriaControl::List, "mmSase", u"Şase Nolar"_s);
    chassis.text = &TSorgu::str3;
    items << chassis;
    text("edMusteri", u"Müşteri Adı"_s, &TSorgu::Ad, 60);
    text("edIsEmri1", u"İş Emri No"_s, &TSorgu::str4, 11);
    text("edIsEmri2", u"İş Emri No (son)"_s, &TSorgu::str5, 11);
    text("edFatura1", u"Fatura No"_s, &TSorgu::str6, 15);
    text("edFatura2", u"Fatura No (son)"_s, &TSorgu::str7, 15);
    const auto date = [&](const char *name, const QString &caption, QDateTime TSorgu::*field) {
        CriteriaItem d = sfcItem(CriteriaControl::Date, name, caption);
        d.date = field;
        items << d;
    };
    date("deAcilis1", u"İş Emri Açılış Tarihi"_s, &TSorgu::trh1);
    date("deAcilis2", u"İş Emri Açılış Tarihi (son)"_s, &TSorgu::trh2);
    date("deKapama1", u"İş Emri Kapama Tarihi"_s, &TSorgu::trh3);
    date("deKapama2", u"İş Emri Kapama Tarihi (son)"_s, &TSorgu::trh4);
    date("deFatura1", u"Fatura Tarihi"_s, &TSorgu::trh5);
    date("deFatura2", u"Fatura Tarihi (son)"_s, &TSorgu::trh6);
    // Firm years from 2004 to the current year.
    CriteriaItem firmYear = sfcItem(CriteriaControl::Year, "cbFirmaYil", u"Firma Yılı"_s);
    firmYear.text = &TSorgu::str12;
    firmYear.firstYear = 2004;
    items << firmYear;
    CriteriaItem parts = sfcItem(CriteriaControl::List, "mmParca", u"Parça Kodları"_s);
    parts.text = &TSorgu::SorguStrP;
    parts.picker = [] { return PickStockItem(1).StokKod.trimmed(); };
    items << parts;
    CriteriaItem campaigns = sfcItem(CriteriaControl::List, "mmKampanya", u"Servis Kampanya Noları"_s);
    campaigns.text = &TSorgu::SorguStrX;
    campaigns.picker = [] {
        const double no = ShowServiceCampaignList(1, -1);
        return no > 0 ? QString::number(qint64(no)) : QString();
    };
    campaigns.check = [](const QVariant &v) {
        for (const QString &l : CriteriaLines(v.toString())) {
            bool ok = false;
            l.toDouble(&ok);
            if (!ok) return u"Servis Kampanya Noları: \"%1\" bir kampanya numarası değil."_s.arg(l);
        }
        return QString();
    };
    items << campaigns;
    for (auto [name, caption, field] : {std::tuple{"edYas1", u"Araç Yaşı"_s, &TSorgu::SorguStrY},
                                        std::tuple{"edYas2", u"Araç Yaşı (son)"_s, &TSorgu::SorguStrZ}}) {
        CriteriaItem age = sfcItem(CriteriaControl::Integer, name, caption);
        age.text = field;
        items << age;
    }
    CriteriaItem member = sfcItem(CriteriaControl::Check, "cbMess", u"MESS üyesi"_s);
    member.number = &TSorgu::sec3;
    items << member;
    CriteriaItem kind = sfcItem(CriteriaControl::Radio, "rgRaporTip", u"Rapor Tipi"_s);
    kind.number = &TSorgu::sec4;
    kind.values = ServiceInvoiceReportKinds();
    items << kind;
    return items;
}

void GetServiceIncomeCriteria(TSorgu &criteria)
{
    ReportCriteriaDialog::Run(u"FormSerFatSor"_s, u"Servis Faturaları"_s, ServiceIncomeCriteriaItems(),
                              g_serviceIncomeCriteria, criteria);
    // Vehicle ages are kept as whole numbers written plainly ("05" becomes "5").
    for (QString *age : {&criteria.SorguStrY, &criteria.SorguStrZ}) {
        bool ok = false;
        const int v = age->trimmed().toInt(&ok);
        *age = ok ? QString::number(v) : QString();
    }
}
