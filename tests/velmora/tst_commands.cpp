// The main window's command table: every tile and menu item with its component name,
// caption, click log name and entry routine, and the rights rules of the user view.
#include "velmora/commands.h"

#include "core/mainwin/user_view_rules.h"
#include "core/runtime/runtime_state.h"
#include "tests/support/test_main.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The window's items in window order: place, menu, component, caption, log name, entry
// routine, and the number that selects the routine's list or kind (empty when none).
struct Expected {
    // The fields are filled by position from the row helper in expectedItems(), so their order
    // here must match the order of the values in its braces.
    CommandPlace place;
    // Six strings in a row, so two swapped ones would still compile and show up only as failed
    // comparisons. An empty caption, routine or kindArgument switches its check off in
    // everyItemOfTheWindow(), while an empty menu or logName is compared as it stands and demands
    // an empty value in the table.
    QString menu, component, caption, logName, routine, kindArgument;
};

// The test's own copy of the window, written out by hand so that the command table is compared
// with something independent of it. The list is built anew on each call and the order of the rows
// is part of the expectation: nothingBeyondTheWindowInWindowOrder() compares it entry by entry.
// The component is the key for FindMainCommand() and also the tag of the test row, so it has to be
// unique.
QList<Expected> expectedItems()
{
    // Filled by the helper below through its reference capture, so the list has to be declared
    // before it.
    QList<Expected> items;
    // Takes the seven values in the column order of Expected, which keeps one window item to one
    // line. A new item goes at its place in the window, not at the end.
    const auto row = [&](CommandPlace place, const QString &menu, const QString &component, const QString &caption,
                         const QString &logName, const QString &routine, const QString &kind) {
        items.append({place, menu, component, caption, logName, routine, kind});
    };
        // Tiles belong to no menu, so their menu is empty, and the table entry must have an empty
        // menu as well.
        row(CommandPlace::Tile, u""_s, u"btnIsemri"_s, u"İş Emirleri"_s, u"btnIsemri"_s, u"ShowWorkOrderList"_s, u""_s);
        row(CommandPlace::Tile, u""_s, u"btnYP"_s, u"Yedek Parça"_s, u"btnYP"_s, u"ShowStockList"_s, u""_s);
        row(CommandPlace::Tile, u""_s, u"btnAracSatis"_s, u"Araç Satış"_s, u"btnAracSatis"_s, u"ShowVehicleSales"_s, u""_s);
        row(CommandPlace::Tile, u""_s, u"btnYPSiparis"_s, u"YP Bayi Siparişleri"_s, u"btnYPSiparis"_s, u"TFormYPPalixTakip"_s, u""_s);
        row(CommandPlace::Tile, u""_s, u"btnClaim"_s, u"Garanti Talepleri"_s, u"btnClaim"_s, u"ShowWarrantyClaimList"_s, u""_s);
        row(CommandPlace::Tile, u""_s, u"btnMerkezStok"_s, u"Merkez Stok Sorgula"_s, u"btnMerkezStok"_s, u"ShowCentralStockQuery"_s, u""_s);
        row(CommandPlace::Tile, u""_s, u"btnBayiPersonel"_s, u"Bayi Personeli"_s, u"btnBayiPersonel"_s, u"PickDealerPersonnel"_s, u""_s);
        // The empty log name is a real expectation: the table entry must have no log name,
        // although the tile has a component name and a routine.
        row(CommandPlace::Tile, u""_s, u"ColorButton13"_s, u"Potansiyel Müşteri"_s, u""_s, u"PickPotentialCustomer"_s, u""_s);
        row(CommandPlace::Tile, u""_s, u"cxBtnFiloTeklif"_s, u"Filo Satış Teklif"_s, u"cxBtnFiloTeklif"_s, u"ShowSalesOffers"_s, u""_s);
        // The blank at the end of the caption counts, because captions are compared exactly;
        // trimming it on one side alone makes the row fail.
        row(CommandPlace::Tile, u""_s, u"btnSSHFilo"_s, u"Satış Sonrası Filo Müşteri Yönetimi "_s, u"btnSSHFilo"_s, u"ShowFleetCustomerMenu"_s, u""_s);
        row(CommandPlace::Tile, u""_s, u"BtnTDTForm"_s, u"TDT Formları"_s, u"BtnTDTForm"_s, u"ShowTechnicalSupportRequests"_s, u""_s);
        row(CommandPlace::Tile, u""_s, u"ColorBtnListe"_s, u"Liste ve Raporlar"_s, u""_s, u"ShowReportsLauncher"_s, u""_s);
        row(CommandPlace::Tile, u""_s, u"cxMesaj"_s, u"Mesajlar"_s, u"cxMesaj"_s, u"ShowDealerMessages"_s, u""_s);
        row(CommandPlace::Tile, u""_s, u"cxOnlineMsg"_s, u"Online Çağrı"_s, u"cxOnlineMsg"_s, u"ShowOnlineCalls"_s, u""_s);
        row(CommandPlace::Tile, u""_s, u"btnRehber"_s, u"Rehber"_s, u"btnRehber"_s, u"ShowPhoneBook"_s, u""_s);
        row(CommandPlace::Tile, u""_s, u"btnBakim"_s, u"Bakım Destek"_s, u"btnBakim"_s, u"ShowMaintenanceMenu"_s, u""_s);
        // No routine is named, so the routine check is skipped for this tile.
        // itemsWithoutEntryAreUnavailable() still asks that it can be used.
        row(CommandPlace::Tile, u""_s, u"btnCikis"_s, u"Çıkış"_s, u""_s, u""_s, u""_s);
        // The one row without a caption: the caption check is skipped here, so the table may hold
        // any text for this tile. The place, the log name and how the rule applies are still
        // checked.
        row(CommandPlace::Tile, u""_s, u"btnServisGrafik"_s, u""_s, u"btnServisGrafik"_s, u""_s, u""_s);
        row(CommandPlace::Tile, u""_s, u"btnSatisGrafik"_s, u"Bayi Aylık Araç Satışları"_s, u"btnSatisGrafik"_s, u""_s, u""_s);
        row(CommandPlace::Tile, u""_s, u"btnDashboard"_s, u"Bayi Dashboard"_s, u"btnDashboard"_s, u"ShowDealerDashboard"_s, u""_s);
        // The menu text ends in a blank and is compared exactly, so each row of this menu has to
        // carry the blank too.
        row(CommandPlace::MenuItem, u"Kartlar "_s, u"Departmanlar1"_s, u"Departmanlar"_s, u""_s, u"PickDepartment"_s, u""_s);
        row(CommandPlace::MenuItem, u"Kartlar "_s, u"Grevler1"_s, u"Görevler"_s, u""_s, u"PickHqDuty"_s, u""_s);
        row(CommandPlace::MenuItem, u"Kartlar "_s, u"Personeller1"_s, u"Personeller"_s, u"Personeller1"_s, u"PickHqPersonnel"_s, u""_s);
        // A submenu heading, hence no routine. The entries inside a submenu still give the top
        // menu in the menu column; which submenu they sit in is sampled by submenus().
        row(CommandPlace::MenuItem, u"Kartlar "_s, u"EgitimMenu"_s, u"Eğitim"_s, u""_s, u""_s, u""_s);
        row(CommandPlace::MenuItem, u"Kartlar "_s, u"EgitimLokasyonlari1"_s, u"Eğitim Lokasyonları"_s, u""_s, u"PickTrainingLocation"_s, u""_s);
        row(CommandPlace::MenuItem, u"Kartlar "_s, u"Egitimler1"_s, u"Eğitimler"_s, u"Egitimler1"_s, u"PickTraining"_s, u""_s);
        row(CommandPlace::MenuItem, u"Kartlar "_s, u"Egitmen1"_s, u"Eğitmenler"_s, u""_s, u"PickTrainer"_s, u""_s);
        row(CommandPlace::MenuItem, u"Kartlar "_s, u"EgitimProgrami1"_s, u"Eğitim Programı"_s, u"EgitimProgrami1"_s, u"PickTrainingProgramme"_s, u""_s);
        row(CommandPlace::MenuItem, u"Kartlar "_s, u"EgitimProgramRaporu1"_s, u"Eğitim Programı Raporu"_s, u""_s, u"ShowTrainingProgrammeReport"_s, u""_s);
        row(CommandPlace::MenuItem, u"Kartlar "_s, u"PersonelSirklasyonRaporu1"_s, u"Personel Sirkülasyon Raporu"_s, u""_s, u"ShowPersonnelTurnoverReport"_s, u""_s);
        row(CommandPlace::MenuItem, u"Kartlar "_s, u"PersonelEgitimDurumuRaporu1"_s, u"Personel Eğitim Durum Raporu"_s, u""_s, u"ShowTrainingStatusReport"_s, u""_s);
        row(CommandPlace::MenuItem, u"Kartlar "_s, u"MteriAramaPeriyotlar1"_s, u"Müsteri Arama Periyotlari"_s, u""_s, u"ShowCallPeriods"_s, u""_s);
        row(CommandPlace::MenuItem, u"Kartlar "_s, u"MteriAnketleri1"_s, u"Müsteri Anketleri"_s, u"MteriAnketleri1"_s, u"ShowCustomerSurveys"_s, u""_s);
        row(CommandPlace::MenuItem, u"Kartlar "_s, u"SorularCevaplar1"_s, u"Sorular/Cevaplar"_s, u""_s, u"ShowSurveyQuestions"_s, u""_s);
        // Another heading without a routine. The entries after it share ShowParameterList and
        // differ in the number, so the kind column is what tells them apart.
        row(CommandPlace::MenuItem, u"Kartlar "_s, u"Parametreler1"_s, u"Parametreler"_s, u""_s, u""_s, u""_s);
        row(CommandPlace::MenuItem, u"Kartlar "_s, u"SatSonrasYllkHedefi1"_s, u"Satış Sonrası Yıllık Hedefi"_s, u""_s, u"ShowParameterList"_s, u"1"_s);
        row(CommandPlace::MenuItem, u"Kartlar "_s, u"ClaimYaplamayacakParaListesi1"_s, u"Claim Yapılamayacak Parça Listesi"_s, u""_s, u"ShowParameterList"_s, u"3"_s);
        row(CommandPlace::MenuItem, u"Kartlar "_s, u"StokBirimDonusum"_s, u"Stok Birim Dönüş Tablosu"_s, u""_s, u"ShowParameterList"_s, u"4"_s);
        row(CommandPlace::MenuItem, u"Kartlar "_s, u"AlmHedefeDahilOlmayanParaListesi1"_s, u"Alım Hedefe Dahil Olmayan Parça Listesi"_s, u""_s, u"ShowParameterList"_s, u"6"_s);
        row(CommandPlace::MenuItem, u"Kartlar "_s, u"PersonelGrevTanmlar1"_s, u"Personel Görev Tanımları"_s, u""_s, u"ShowParameterList"_s, u"8"_s);
        row(CommandPlace::MenuItem, u"Araç"_s, u"OnlineAraDurum1"_s, u"Online Araç Durum"_s, u"OnlineAraDurum1"_s, u"ShowOnlineVehicleStatus"_s, u""_s);
        // ShowParameterList is used from several menus, here with 5 and under Kampanya with 7, so
        // its numbers don't run on within one menu.
        row(CommandPlace::MenuItem, u"Araç"_s, u"FiloMteriler1"_s, u"Otomotiv Filo Müşteriler"_s, u""_s, u"ShowParameterList"_s, u"5"_s);
        row(CommandPlace::MenuItem, u"Araç"_s, u"AraGmrkBedeli1"_s, u"Araç Gümrük Bedeli"_s, u""_s, u"ShowVehicleCostList"_s, u""_s);
        row(CommandPlace::MenuItem, u"Araç"_s, u"FiloSatTeklif1"_s, u"Filo Satış Teklif (Otomotiv)"_s, u""_s, u"ShowSalesOffers"_s, u""_s);
        row(CommandPlace::MenuItem, u"Araç"_s, u"AranSiparileri1"_s, u"Araç Ön Siparişleri (Otomotiv)"_s, u""_s, u"TFormArcSpPO"_s, u""_s);
        row(CommandPlace::MenuItem, u"Araç"_s, u"AraKesinSiparileri1"_s, u"Araç Kesin Siparişleri (Otomotiv)"_s, u""_s, u"ShowVehicleOrderList"_s, u""_s);
        row(CommandPlace::MenuItem, u"Araç"_s, u"AracKart1"_s, u"Araç Kartı"_s, u"AracKart1"_s, u"PickVehicle"_s, u""_s);
        row(CommandPlace::MenuItem, u"Araç"_s, u"AracTip1"_s, u"Araç Tip"_s, u""_s, u"PickVehicleType"_s, u""_s);
        row(CommandPlace::MenuItem, u"Araç"_s, u"Model1"_s, u"Model"_s, u"Model1"_s, u"PickVehicleModel"_s, u""_s);
        row(CommandPlace::MenuItem, u"Araç"_s, u"Renk1"_s, u"Renk"_s, u""_s, u"PickColor"_s, u""_s);
        row(CommandPlace::MenuItem, u"Araç"_s, u"Aksesuar1"_s, u"Aksesuar"_s, u""_s, u"PickVehicleAccessory"_s, u""_s);
        row(CommandPlace::MenuItem, u"Araç"_s, u"TAVTarifeleri1"_s, u"Tescil Masraflari"_s, u""_s, u"PickRegistrationTariff"_s, u""_s);
        // The heading of the preference lists below, which share one routine and are told apart by
        // their number.
        row(CommandPlace::MenuItem, u"Araç"_s, u"PotansiyelMteri1"_s, u"Potansiyel Müşteri"_s, u""_s, u""_s, u""_s);
        row(CommandPlace::MenuItem, u"Araç"_s, u"SatinalmaTercihleri1"_s, u"Satinalma Tercihleri"_s, u""_s, u"ShowPreferenceList"_s, u"1"_s);
        row(CommandPlace::MenuItem, u"Araç"_s, u"TelevizyonTercihleri1"_s, u"Televizyon Tercihleri"_s, u""_s, u"ShowPreferenceList"_s, u"2"_s);
        row(CommandPlace::MenuItem, u"Araç"_s, u"GazeteTercihleri1"_s, u"Gazete Tercihleri"_s, u""_s, u"ShowPreferenceList"_s, u"3"_s);
        row(CommandPlace::MenuItem, u"Araç"_s, u"DergiTercihleri1"_s, u"Dergi Tercihleri"_s, u""_s, u"ShowPreferenceList"_s, u"4"_s);
        row(CommandPlace::MenuItem, u"Araç"_s, u"Meslekler1"_s, u"Meslekler"_s, u""_s, u"ShowPreferenceList"_s, u"5"_s);
        row(CommandPlace::MenuItem, u"Araç"_s, u"Sektrler1"_s, u"Sektörler"_s, u""_s, u"ShowPreferenceList"_s, u"6"_s);
        // This 11 and the 1 of SatinalmaTercihleri1 are the reason the number is compared as a
        // whole argument: a plain text search for 1 would also be satisfied by 11.
        row(CommandPlace::MenuItem, u"Araç"_s, u"MteriGruplar1"_s, u"Müsteri Gruplari"_s, u""_s, u"ShowPreferenceList"_s, u"11"_s);
        row(CommandPlace::MenuItem, u"Servis"_s, u"Emrizleme1"_s, u"İş Emirleri"_s, u"Emrizleme1"_s, u"ShowWorkOrderList"_s, u""_s);
        row(CommandPlace::MenuItem, u"Servis"_s, u"OtobusEkspertiz1"_s, u"Otobüs Ekspertiz"_s, u""_s, u"ShowAppraisalFormList"_s, u"6"_s);
        // Logs under the tile's name, BtnTDTForm, and not under its own component, since it runs
        // the tile's command. itemsThatRunAnotherItemsCommand() checks the pair directly.
        row(CommandPlace::MenuItem, u"Servis"_s, u"TDT1"_s, u"TDT Talep Formu"_s, u"BtnTDTForm"_s, u"ShowTechnicalSupportRequests"_s, u""_s);
        row(CommandPlace::MenuItem, u"Servis"_s, u"UKR1"_s, u"ÜKR"_s, u"UKR1"_s, u"ShowQualityReportList"_s, u""_s);
        // The kind 0 is a non-empty string, so it is checked like any other number; only an empty
        // string turns the check off.
        row(CommandPlace::MenuItem, u"Servis"_s, u"ServisMteriHavuzu1"_s, u"Servis Müşteri Havuzu"_s, u"ServisMteriHavuzu1"_s, u"ShowServiceCustomerPool"_s, u"0"_s);
        row(CommandPlace::MenuItem, u"Servis"_s, u"ServisPDIFormlar1"_s, u"Otobüs 1000 Km Bakım Formu"_s, u"ServisPDIFormlar1"_s, u"ShowDocumentFormList"_s, u"2"_s);
        row(CommandPlace::MenuItem, u"Servis"_s, u"FRT2"_s, u"Isçilikler"_s, u"FRT2"_s, u"PickLabourOperation"_s, u""_s);
        row(CommandPlace::MenuItem, u"Servis"_s, u"ilikPaketi1"_s, u"Bakim Paketleri"_s, u"ilikPaketi1"_s, u"PickServicePackage"_s, u""_s);
        row(CommandPlace::MenuItem, u"Servis"_s, u"ParailikTablosu1"_s, u"Parça - İşçilik Tablosu"_s, u"ParailikTablosu1"_s, u"ShowPartLabourTable"_s, u""_s);
        // Runs the same routine as Egitimler1 in the first menu but keeps its own log name, unlike
        // the items that log under a tile's name.
        row(CommandPlace::MenuItem, u"Servis"_s, u"Egitimler2"_s, u"Eğitimler"_s, u"Egitimler2"_s, u"PickTraining"_s, u""_s);
        row(CommandPlace::MenuItem, u"Servis"_s, u"CihazAparatlar1"_s, u"Cihaz ve Aparatlar"_s, u"CihazAparatlar1"_s, u"ShowDevicesAndTools"_s, u""_s);
        // One of the two menu items whose rule must show or hide them instead of enabling them;
        // the other is Import1. Both are named in the last check of everyItemOfTheWindow(), so a
        // renamed component has to be changed there as well.
        row(CommandPlace::MenuItem, u"Servis"_s, u"TDTDokumanekleri1"_s, u"TDT Döküman ekleri"_s, u"TDTDokumanekleri1"_s, u"ShowDocuments"_s, u"102"_s);
        row(CommandPlace::MenuItem, u"Servis"_s, u"KVKKDkmanEkleri1"_s, u"KVKK Döküman Ekleri"_s, u""_s, u"ShowDocuments"_s, u"111"_s);
        row(CommandPlace::MenuItem, u"Servis"_s, u"BakimTakipListesi1"_s, u"Bakım Hatırlatma Geri Aramaları"_s, u""_s, u"ShowMaintenanceReminderList"_s, u""_s);
        row(CommandPlace::MenuItem, u"Servis"_s, u"MMAramaListesi1"_s, u"72 Saat Müşteri Memnuniyeti Geri Aramaları  - Detay Raporu"_s, u"MMAramaListesi1"_s, u"ShowServiceCallBackList"_s, u""_s);
        row(CommandPlace::MenuItem, u"Yedek Parça"_s, u"StokDuzeltme1"_s, u"Stok Düzeltme/Sayım Onaylama"_s, u"StokDuzeltme1"_s, u"ShowStockCountSlips"_s, u""_s);
        row(CommandPlace::MenuItem, u"Yedek Parça"_s, u"YPOnerileri1"_s, u"Parça Bildirim Formu (Fiyat-Kalite-Yeni Ürün)"_s, u"YPOnerileri1"_s, u"ShowPartNotifications"_s, u"0"_s);
        row(CommandPlace::MenuItem, u"Yedek Parça"_s, u"YPKartAcmaTalebi1"_s, u"Yedek Parça Kart Açma Talebi"_s, u"YPKartAcmaTalebi1"_s, u"ShowPartNotifications"_s, u"2"_s);
        row(CommandPlace::MenuItem, u"Yedek Parça"_s, u"WebAksesuarSiparileri1"_s, u"Web Aksesuar Siparişleri (Otomotiv)"_s, u""_s, u"ShowWebAccessoryOrders"_s, u""_s);
        row(CommandPlace::MenuItem, u"Yedek Parça"_s, u"KargoTakip1"_s, u"Kargo Takip"_s, u"KargoTakip1"_s, u"ShowCargoTracking"_s, u""_s);
        row(CommandPlace::MenuItem, u"Yedek Parça"_s, u"GarantiTalepleri2"_s, u"Garanti Talepleri"_s, u"btnClaim"_s, u"ShowWarrantyClaimList"_s, u""_s);
        row(CommandPlace::MenuItem, u"Yedek Parça"_s, u"IadeTalepleri1"_s, u"İade Talepleri"_s, u"IadeTalepleri1"_s, u"ShowReturnRequests"_s, u""_s);
        row(CommandPlace::MenuItem, u"Yedek Parça"_s, u"KritikStokHesaplanmListe1"_s, u"Kritik Stok Hesaplanmış Liste"_s, u""_s, u"ShowCriticalStockList"_s, u""_s);
        row(CommandPlace::MenuItem, u"Yedek Parça"_s, u"Grup1"_s, u"Grup"_s, u""_s, u"PickProductGroup"_s, u""_s);
        row(CommandPlace::MenuItem, u"Yedek Parça"_s, u"skontoOranlar1"_s, u"Iskonto Oranlari (Otomotiv)"_s, u"skontoOranlar1"_s, u"ShowDiscountRates"_s, u""_s);
        row(CommandPlace::MenuItem, u"Yedek Parça"_s, u"Rabatlar1"_s, u"Rabatlar (Otobüs)"_s, u"Rabatlar1"_s, u"ShowPartsDiscounts"_s, u""_s);
        row(CommandPlace::MenuItem, u"Yedek Parça"_s, u"YPSipTip1"_s, u"Yedek Parça Siparis Tipleri"_s, u""_s, u"ShowOrderTypes"_s, u""_s);
        row(CommandPlace::MenuItem, u"Yedek Parça"_s, u"YPSiparidemeTipleri1"_s, u"Y.P. Siparis Ödeme Tipleri"_s, u""_s, u"ShowOrderPaymentTypes"_s, u""_s);
        // The same routine serves this item and the next; 1 and 2 choose between them, and
        // swapping the numbers would open the other item's targets.
        row(CommandPlace::MenuItem, u"Yedek Parça"_s, u"YedekParcaHedefleri1"_s, u"Yedek Parça Alım Hedefleri (Otomotiv)"_s, u"YedekParcaHedefleri1"_s, u"ShowPartsPurchaseTargets"_s, u"1"_s);
        row(CommandPlace::MenuItem, u"Yedek Parça"_s, u"YedekParaAlmHedefleriOtobs1"_s, u"Yedek Parça Alım Hedefleri (Otobüs)"_s, u"YedekParaAlmHedefleriOtobs1"_s, u"ShowPartsPurchaseTargets"_s, u"2"_s);
        row(CommandPlace::MenuItem, u"Yedek Parça"_s, u"YedekParaSipariKotas1"_s, u"Yedek Parça Sipariş Kotası"_s, u""_s, u"ShowPartsOrderQuotas"_s, u""_s);
        row(CommandPlace::MenuItem, u"Yedek Parça"_s, u"YedekParcaBilgiMesajlari1"_s, u"Yedek Parça Bilgi Mesajları"_s, u""_s, u"ShowPartInfoMessages"_s, u""_s);
        row(CommandPlace::MenuItem, u"Yedek Parça"_s, u"mTedarikciler"_s, u"Tedarikçiler"_s, u""_s, u"ShowDefinitionListByKind"_s, u""_s);
        row(CommandPlace::MenuItem, u"Yedek Parça"_s, u"SiparisHazirlama1"_s, u"Sipariş Hazırlama"_s, u"SiparisHazirlama1"_s, u"ShowPartsOrderList"_s, u""_s);
        row(CommandPlace::MenuItem, u"Yedek Parça"_s, u"YPSatisHaftalikRapor1"_s, u"Yedek Parça Satış Haftalık Raporu"_s, u""_s, u"ShowCallActivityReport"_s, u""_s);
        row(CommandPlace::MenuItem, u"Yedek Parça"_s, u"YPSatisDetayRapor1"_s, u"Yedek Parça Satış Detay Raporu"_s, u""_s, u"ShowTelesalesReport"_s, u""_s);
        row(CommandPlace::MenuItem, u"Kampanya"_s, u"Kampanya2"_s, u"Teknik Kampanya"_s, u"Kampanya2"_s, u"ShowTechnicalCampaigns"_s, u""_s);
        row(CommandPlace::MenuItem, u"Kampanya"_s, u"KampanyaClaimleri1"_s, u"Kampanya Claimleri"_s, u"KampanyaClaimleri1"_s, u"ShowCampaignClaimList"_s, u""_s);
        row(CommandPlace::MenuItem, u"Kampanya"_s, u"KampanyaSorgulama1"_s, u"Kampanya Sorgulama"_s, u"KampanyaSorgulama1"_s, u"ShowTechnicalBulletinQuery"_s, u""_s);
        row(CommandPlace::MenuItem, u"Kampanya"_s, u"TeknikKampanyaPaket1"_s, u"Teknik Kampanya Paketleri"_s, u"TeknikKampanyaPaket1"_s, u"PickServicePackage"_s, u""_s);
        // ShowServiceCampaignList appears three times in this menu with 0, 1 and 2, and the rows
        // with those numbers are not next to each other because the list follows the window.
        row(CommandPlace::MenuItem, u"Kampanya"_s, u"ServisKampanyas1"_s, u"Servis Kampanyası"_s, u"ServisKampanyas1"_s, u"ShowServiceCampaignList"_s, u"0"_s);
        row(CommandPlace::MenuItem, u"Kampanya"_s, u"ServisFiloKampanyas1"_s, u"Servis Filo Kampanyası"_s, u"ServisFiloKampanyas1"_s, u"ShowServiceCampaignList"_s, u"1"_s);
        row(CommandPlace::MenuItem, u"Kampanya"_s, u"ServisKampanyaEkstres1"_s, u"Servis Kampanya Ekstresi"_s, u"ServisKampanyaEkstres1"_s, u"ShowServiceCampaignStatements"_s, u""_s);
        row(CommandPlace::MenuItem, u"Kampanya"_s, u"KamuBankoKampanyasi1"_s, u"Kamu Banko Kampanyası"_s, u"KamuBankoKampanyasi1"_s, u"ShowServiceCampaignList"_s, u"2"_s);
        row(CommandPlace::MenuItem, u"Kampanya"_s, u"BankoSatisDestekEkstresi1"_s, u"Kamu Banko Satış Ekstresi"_s, u"BankoSatisDestekEkstresi1"_s, u"ShowServiceCampaignStatements"_s, u""_s);
        row(CommandPlace::MenuItem, u"Kampanya"_s, u"BakmKampanyasAralar1"_s, u"Bakim Kampanyasi Yapilan Araçlar"_s, u"BakmKampanyasAralar1"_s, u"ShowMaintenanceCampaignVehicles"_s, u""_s);
        row(CommandPlace::MenuItem, u"Kampanya"_s, u"OtobsServisFiloMterileri1"_s, u"Otobüs Servis Filo Müşterileri"_s, u"OtobsServisFiloMterileri1"_s, u"ShowParameterList"_s, u"7"_s);
        row(CommandPlace::MenuItem, u"Kampanya"_s, u"BankoPrimRapor1"_s, u"Banko Prim Rapor"_s, u""_s, u"ShowCounterSalesBonusReport"_s, u""_s);
        // The ampersand is Qt's marker for the menu's shortcut letter. It is part of the stored
        // text and therefore of the comparison.
        row(CommandPlace::MenuItem, u"&Garanti"_s, u"GarantiTalepleri1"_s, u"Garanti Talepleri"_s, u"btnClaim"_s, u"ShowWarrantyClaimList"_s, u""_s);
        row(CommandPlace::MenuItem, u"&Garanti"_s, u"NormalGaranti1"_s, u"Normal Garanti"_s, u""_s, u"ShowWarrantyClaimList"_s, u""_s);
        row(CommandPlace::MenuItem, u"&Garanti"_s, u"IyiNiyetGarantisi1"_s, u"İyi Niyet Garantisi"_s, u""_s, u"ShowWarrantyClaimList"_s, u""_s);
        row(CommandPlace::MenuItem, u"&Garanti"_s, u"ParcaGarantisi1"_s, u"Parça Garantisi"_s, u""_s, u"ShowWarrantyClaimList"_s, u""_s);
        row(CommandPlace::MenuItem, u"&Garanti"_s, u"ModifikasyonGarantisi1"_s, u"Modifikasyon Garantisi"_s, u""_s, u"ShowWarrantyClaimList"_s, u""_s);
        row(CommandPlace::MenuItem, u"&Garanti"_s, u"PDIGarantisi1"_s, u"PDI Garantisi"_s, u""_s, u"ShowWarrantyClaimList"_s, u""_s);
        row(CommandPlace::MenuItem, u"&Garanti"_s, u"GarantiEkstreleri1"_s, u"Garanti Ekstreleri"_s, u"GarantiEkstreleri1"_s, u"ShowClaimStatementList"_s, u""_s);
        row(CommandPlace::MenuItem, u"&Garanti"_s, u"KontrolFormu1"_s, u"Uzatılmış Garanti Kontrol Formu"_s, u"KontrolFormu1"_s, u"ShowControlFormList"_s, u""_s);
        row(CommandPlace::MenuItem, u"&Garanti"_s, u"ablonClaimler1"_s, u"Şablon Claimler"_s, u"ablonClaimler1"_s, u"PickClaimTemplate"_s, u""_s);
        row(CommandPlace::MenuItem, u"&Garanti"_s, u"reticiClaimleri1"_s, u"Üretici Claimleri"_s, u"reticiClaimleri1"_s, u"ShowManufacturerClaimList"_s, u""_s);
        row(CommandPlace::MenuItem, u"&Garanti"_s, u"reticiClaimalmaListesi1"_s, u"Üretici Claim Çalışma Listesi"_s, u"reticiClaimalmaListesi1"_s, u"ShowManufacturerWorkLists"_s, u""_s);
        row(CommandPlace::MenuItem, u"&Garanti"_s, u"reticiClaimDosyaHazrlama1"_s, u"Üretici Claim Dosya Hazırlama"_s, u"reticiClaimDosyaHazrlama1"_s, u"ShowClaimFilePreparation"_s, u""_s);
        row(CommandPlace::MenuItem, u"&Garanti"_s, u"UreticiClaimSonucDosyasi1"_s, u"Üretici Claim Sonuç Dosyası"_s, u"UreticiClaimSonucDosyasi1"_s, u"ShowClaimResultImport"_s, u""_s);
        row(CommandPlace::MenuItem, u"&Garanti"_s, u"GarantiDeposu1"_s, u"Garanti Deposu"_s, u"GarantiDeposu1"_s, u"ShowWarrantyPartsTracking"_s, u""_s);
        // The two blanks inside the caption are part of the expected text, so an editor's clean-up
        // of double spaces would break the row.
        row(CommandPlace::MenuItem, u"&Garanti"_s, u"GarantiDosyalari1"_s, u"Garanti Talep  Dosyaları"_s, u"GarantiDosyalari1"_s, u"ShowDocuments"_s, u"101"_s);
        // The numbers of ShowClaimCodeTable follow the window's order and not their own: 4, 5, 6,
        // then 1, 2, 3, then 20. Sorting the rows by number would break the order test.
        row(CommandPlace::MenuItem, u"&Garanti"_s, u"OnarmKodlar1"_s, u"Operasyon Kodlari"_s, u"OnarmKodlar1"_s, u"ShowClaimCodeTable"_s, u"4"_s);
        row(CommandPlace::MenuItem, u"&Garanti"_s, u"FCT1"_s, u"Hata Kodlari"_s, u"FCT1"_s, u"ShowClaimCodeTable"_s, u"5"_s);
        row(CommandPlace::MenuItem, u"&Garanti"_s, u"N2"_s, u"Ariza Kodlari"_s, u"N2"_s, u"ShowClaimCodeTable"_s, u"6"_s);
        row(CommandPlace::MenuItem, u"&Garanti"_s, u"AKodu1"_s, u"A Kodu"_s, u"AKodu1"_s, u"ShowClaimCodeTable"_s, u"1"_s);
        row(CommandPlace::MenuItem, u"&Garanti"_s, u"BKodu1"_s, u"B Kodu"_s, u"BKodu1"_s, u"ShowClaimCodeTable"_s, u"2"_s);
        row(CommandPlace::MenuItem, u"&Garanti"_s, u"CKodu1"_s, u"C Kodu"_s, u"CKodu1"_s, u"ShowClaimCodeTable"_s, u"3"_s);
        row(CommandPlace::MenuItem, u"&Garanti"_s, u"YedekParaGarantiDurumKodlar1"_s, u"Yedek Parça Garanti Durum Kodları"_s, u"YedekParaGarantiDurumKodlar1"_s, u"ShowClaimCodeTable"_s, u"20"_s);
        row(CommandPlace::MenuItem, u"&Garanti"_s, u"GarantidemeKodlar1"_s, u"Garanti Ödeme Kodlari"_s, u"GarantidemeKodlar1"_s, u"ShowClaimCodeTable"_s, u"7"_s);
        row(CommandPlace::MenuItem, u"&Garanti"_s, u"ClaimDnkodlar1"_s, u"Garanti Dönüs kodlari"_s, u"ClaimDnkodlar1"_s, u"ShowClaimCodeTable"_s, u"8"_s);
        row(CommandPlace::MenuItem, u"&Garanti"_s, u"GarantiTipleri1"_s, u"Garanti Tipleri"_s, u"GarantiTipleri1"_s, u"ShowClaimCodeTable"_s, u"9"_s);
        // Has a routine of its own in the middle of the code tables, so there is no number to
        // expect here.
        row(CommandPlace::MenuItem, u"&Garanti"_s, u"GarantiKosullari1"_s, u"Garanti Koşulları"_s, u"GarantiKosullari1"_s, u"ShowWarrantyConditions"_s, u""_s);
        row(CommandPlace::MenuItem, u"&Garanti"_s, u"ClaimEdilecekYerler1"_s, u"Claim Edilecek Yerler"_s, u"ClaimEdilecekYerler1"_s, u"ShowClaimCodeTable"_s, u"12"_s);
        row(CommandPlace::MenuItem, u"&Garanti"_s, u"JudgementKodlar1"_s, u"Judgement Kodları"_s, u"JudgementKodlar1"_s, u"ShowClaimCodeTable"_s, u"16"_s);
        row(CommandPlace::MenuItem, u"&Garanti"_s, u"ReasonKodlar1"_s, u"Reason Kodları"_s, u"ReasonKodlar1"_s, u"ShowClaimCodeTable"_s, u"17"_s);
        row(CommandPlace::MenuItem, u"&Garanti"_s, u"GarantiAraTipleri1"_s, u"Garanti Araç Tipleri"_s, u"GarantiAraTipleri1"_s, u"ShowClaimCodeTable"_s, u"13"_s);
        row(CommandPlace::MenuItem, u"&Garanti"_s, u"GarantiYetkiKodlar1"_s, u"Garanti Yetki Kodları"_s, u"GarantiYetkiKodlar1"_s, u"ShowClaimCodeTable"_s, u"14"_s);
        row(CommandPlace::MenuItem, u"&Garanti"_s, u"GarantiYetkiLimitleri1"_s, u"Garanti Yetki Limitleri"_s, u"GarantiYetkiLimitleri1"_s, u"ShowDefinitionListByKind"_s, u""_s);
        row(CommandPlace::MenuItem, u"&Garanti"_s, u"ClaimKalemDnmTablosu1"_s, u"Claim Kalem Dönüşüm Tablosu"_s, u"ClaimKalemDnmTablosu1"_s, u"ShowDefinitionListByKind"_s, u""_s);
        row(CommandPlace::MenuItem, u"&Garanti"_s, u"YedekParaMaliyetleri1"_s, u"Yedek Parça Maliyetleri"_s, u""_s, u"ShowPartCostList"_s, u""_s);
        row(CommandPlace::MenuItem, u"&Garanti"_s, u"GarantiDepoStatleri1"_s, u"Garanti Depo Statüleri"_s, u"GarantiDepoStatleri1"_s, u"ShowClaimCodeTable"_s, u"18"_s);
        row(CommandPlace::MenuItem, u"&Garanti"_s, u"GarantimhaPersoneli1"_s, u"Garanti İmha Personeli"_s, u"GarantimhaPersoneli1"_s, u"ShowClaimCodeTable"_s, u"19"_s);
        row(CommandPlace::MenuItem, u"Finans/İK"_s, u"DvizKurlar1"_s, u"Döviz Kurlari"_s, u""_s, u"TFormDoviz"_s, u""_s);
        row(CommandPlace::MenuItem, u"Finans/İK"_s, u"BayiRiskTeminatlar1"_s, u"Bayi Risk-Teminatlar"_s, u"BayiRiskTeminatlar1"_s, u"ShowDealerRisk"_s, u""_s);
        row(CommandPlace::MenuItem, u"Finans/İK"_s, u"OnlineExtre"_s, u"Bayi Online Cari Ekstre"_s, u"OnlineExtre"_s, u"ShowOnlineAccountStatement"_s, u""_s);
        row(CommandPlace::MenuItem, u"Finans/İK"_s, u"BayiPersoneli1"_s, u"Bayi Personeli"_s, u"btnBayiPersonel"_s, u"PickDealerPersonnel"_s, u""_s);
        row(CommandPlace::MenuItem, u"Finans/İK"_s, u"BayiOrganizasyonemas1"_s, u"Bayi Organizasyon Şeması"_s, u"BayiOrganizasyonemas1"_s, u"ShowDealerOrgChart"_s, u""_s);
        row(CommandPlace::MenuItem, u"Finans/İK"_s, u"KrediBankalari1"_s, u"Kredi Bankaları"_s, u""_s, u"ShowCreditBanks"_s, u""_s);
        row(CommandPlace::MenuItem, u"Finans/İK"_s, u"KrediOranlar1"_s, u"Kredi Oranları"_s, u""_s, u"PickBankCreditRate"_s, u""_s);
        row(CommandPlace::MenuItem, u"Finans/İK"_s, u"KrediBasvurulari1"_s, u"Kredi Başvuruları"_s, u""_s, u"ShowCreditApplications"_s, u""_s);
        row(CommandPlace::MenuItem, u"Rapor"_s, u"MteriikayetTelefonRaporuGiri1"_s, u"Bayi Kanalı Şikayet Kayıtları"_s, u"MteriikayetTelefonRaporuGiri1"_s, u"ShowPhoneReportList"_s, u""_s);
        // The three request lists share a routine and take 1, 2 and 3. The following items of this
        // menu have other routines or count in another series: the document forms use 4, 5 and 7
        // here and 2 in the Servis menu.
        row(CommandPlace::MenuItem, u"Talep"_s, u"TeknikBilgiTalepleri1"_s, u"Teknik Bilgi Talepleri"_s, u""_s, u"ShowDealerRequests"_s, u"1"_s);
        row(CommandPlace::MenuItem, u"Talep"_s, u"EitimTalepleri1"_s, u"Egitim Talepleri"_s, u""_s, u"ShowDealerRequests"_s, u"2"_s);
        row(CommandPlace::MenuItem, u"Talep"_s, u"ikayetstekTalep1"_s, u"Şikayet/İstek Talep"_s, u""_s, u"ShowDealerRequests"_s, u"3"_s);
        row(CommandPlace::MenuItem, u"Talep"_s, u"ZiyaretTa1"_s, u"Ziyaret Takvimi"_s, u"ZiyaretTa1"_s, u"ShowDealerVisitCalendar"_s, u""_s);
        row(CommandPlace::MenuItem, u"Talep"_s, u"YatanAraTalepFormu1"_s, u"Yatan Araç Takip Formu"_s, u"YatanAraTalepFormu1"_s, u"ShowDocumentFormList"_s, u"4"_s);
        row(CommandPlace::MenuItem, u"Talep"_s, u"yiNiyetskontoTalepFormu1"_s, u"Hasar İskonto Talep Formu (PAK)"_s, u"yiNiyetskontoTalepFormu1"_s, u"ShowDocumentFormList"_s, u"5"_s);
        row(CommandPlace::MenuItem, u"Talep"_s, u"YedekParcaIskontoTalepFormu1"_s, u"Yedek Parça İskonto Talep Formu"_s, u"YedekParcaIskontoTalepFormu1"_s, u"ShowDocumentFormList"_s, u"7"_s);
        row(CommandPlace::MenuItem, u"Pazarlama"_s, u"AraKarlatrma1"_s, u"Araç Özellikleri"_s, u"AraKarlatrma1"_s, u"ShowVehicleFeatures"_s, u""_s);
        row(CommandPlace::MenuItem, u"Pazarlama"_s, u"AraKarlatr1"_s, u"Araç Karsilastir"_s, u"AraKarlatr1"_s, u"ShowBrandComparison"_s, u""_s);
        row(CommandPlace::MenuItem, u"Pazarlama"_s, u"BayiAktifZiyaretPlan1"_s, u"Bayi Aktif Ziyaret Planı"_s, u"BayiAktifZiyaretPlan1"_s, u"ShowDealerVisitPlans"_s, u""_s);
        row(CommandPlace::MenuItem, u"Pazarlama"_s, u"SatisTeklif1"_s, u"Filo Satış Teklif"_s, u"SatisTeklif1"_s, u"ShowSalesOffers"_s, u""_s);
        row(CommandPlace::MenuItem, u"Pazarlama"_s, u"FiyatSirkleri1"_s, u"Fiyat Sirküleri"_s, u"FiyatSirkleri1"_s, u"ShowPriceCirculars"_s, u""_s);
        row(CommandPlace::MenuItem, u"Pazarlama"_s, u"SatProsedrleri1"_s, u"Satış Prosedürleri"_s, u"SatProsedrleri1"_s, u"ShowSalesProcedures"_s, u""_s);
        row(CommandPlace::MenuItem, u"Pazarlama"_s, u"MteriPromosyonKart1"_s, u"Pazarlama Müşteri Kartı"_s, u"MteriPromosyonKart1"_s, u"ShowMarketingCustomerCards"_s, u""_s);
        row(CommandPlace::MenuItem, u"Log"_s, u"VersiyonLog1"_s, u"Versiyon Log"_s, u"VersiyonLog1"_s, u"ShowVersionLog"_s, u""_s);
        row(CommandPlace::MenuItem, u"Log"_s, u"SqlzlemeAnahtar1"_s, u"Sql İzleme Anahtarı"_s, u""_s, u"ShowMessageBoard"_s, u""_s);
        // Shown or hidden by its rule, like TDTDokumanekleri1, where the other entries of this
        // menu are enabled or disabled.
        row(CommandPlace::MenuItem, u"Log"_s, u"Import1"_s, u"Import"_s, u"Import1"_s, u"ShowExcelImport"_s, u""_s);
        // Sits directly on the menu bar, so the menu is empty as it is for a tile; the place is
        // what separates the two.
        row(CommandPlace::MenuBar, u""_s, u"ZidarDeistir1"_s, u"Şifre Değiştir"_s, u"ZidarDeistir1"_s, u"ShowPasswordChange"_s, u""_s);
        // Has the same caption as the tile btnCikis, and like the tile neither a log name nor a
        // routine. The component name is what keeps the two apart.
        row(CommandPlace::MenuBar, u""_s, u"k1"_s, u"Çıkış"_s, u""_s, u""_s, u""_s);
    return items;
}

// A user with every right granted, as an administrator of both organisations.
t_user fullRights()
{
    // Fields not set below keep the defaults of t_user. diger21 is one of them, here as well as in
    // noRights().
    t_user u;
    u.login = u"admin"_s;
    u.u_type = u"A"_s;
    // Pointers to the members, so that the assignment in the loop reaches the fields of u; a list
    // of QString values would change copies and leave the user without rights.
    for (QString *letter : {&u.beyan, &u.alis, &u.satis, &u.al_sip, &u.ver_sip, &u.stok, &u.cari, &u.maliyet,
                            &u.arac_al, &u.arac_sat, &u.isemri, &u.dispoz, &u.claim, &u.pdi, &u.ser_stok,
                            &u.depo_stok, &u.personel, &u.exper, &u.frtfct, &u.dial_up, &u.parametre, &u.fat_tanim,
                            &u.frt_fiyat, &u.stok_fiyat, &u.dov_kur, &u.ie_aktar, &u.diger01, &u.diger02,
                            &u.diger03, &u.diger04, &u.diger05, &u.diger06, &u.diger07, &u.diger08, &u.diger09,
                            &u.diger10, &u.diger14, &u.diger16, &u.diger18, &u.diger20, &u.diger22})
        *letter = u"Y"_s;
    // These rights are granted with letters other than Y, so they are set apart from the loop.
    // Tests that need a lower level overwrite single letters afterwards.
    u.diger11 = u.diger12 = u.diger13 = u"E"_s;
    u.diger15 = u.diger17 = u.diger19 = u"T"_s;
    // The value matters to the rules: the tests below set 2 for the bus row and 3 for the rows of
    // both organisations, and they have to set it themselves because this user starts with 1.
    u.org_tip = 1;
    return u;
}

// A plain user without any right.
t_user noRights()
{
    // Starts from the full user, so login and org_tip stay as they are there. The two users differ
    // in the type and the letters alone, which pins a different result on the rights.
    t_user u = fullRights();
    // The type has to change too, as some rules look at it: with type S and otherwise the same
    // letters, cxOnlineMsg becomes allowed.
    u.u_type = u"K"_s;
    // Has to name every letter that fullRights() grants, including those it sets to E and T. A
    // letter added there and forgotten here would stay granted in this user.
    for (QString *letter : {&u.beyan, &u.alis, &u.satis, &u.al_sip, &u.ver_sip, &u.stok, &u.cari, &u.maliyet,
                            &u.arac_al, &u.arac_sat, &u.isemri, &u.dispoz, &u.claim, &u.pdi, &u.ser_stok,
                            &u.depo_stok, &u.personel, &u.exper, &u.frtfct, &u.dial_up, &u.parametre, &u.fat_tanim,
                            &u.frt_fiyat, &u.stok_fiyat, &u.dov_kur, &u.ie_aktar, &u.diger01, &u.diger02,
                            &u.diger03, &u.diger04, &u.diger05, &u.diger06, &u.diger07, &u.diger08, &u.diger09,
                            &u.diger10, &u.diger11, &u.diger12, &u.diger13, &u.diger14, &u.diger15, &u.diger16,
                            &u.diger17, &u.diger18, &u.diger19, &u.diger20, &u.diger22})
        *letter = u"H"_s;
    return u;
}

// Runs each component's rule for the user and keeps those that pass, in the order given. Callers
// compare the result as a list, so their expected names must stand in the same order as the names
// they pass in. It asks the rule alone and not CommandAvailable(), so an item that is not
// connected can still be returned.
QStringList allowedOf(const t_user &u, const QStringList &components)
{
    QStringList on;
    for (const QString &c : components) {
        const MainCommand *cmd = FindMainCommand(c);
        // A component that is not in the table is dropped like a forbidden one. A misspelt name
        // among the items therefore looks like a missing right.
        if (cmd && cmd->rule(u))
            on << c;
    }
    return on;
}

// Splits the argument list out of a routine text, so that "ShowParameterList(1)" gives the single
// entry "1" and "F(a, 4)" gives "a" and "4". It reads from the first opening to the first closing
// bracket, so an argument that itself contains a call would be cut short. A text without brackets
// gives an empty list, which makes any expected number fail.
QStringList routineArguments(const QString &routine)
{
    const qsizetype open = routine.indexOf(u'('), close = routine.indexOf(u')');
    // indexOf() gives -1 for a missing bracket. The second test covers a missing closing bracket
    // as well, since -1 is below any valid opening position, and so mid() doesn't get a negative
    // length, which it would take as "up to the end".
    if (open < 0 || close < open)
        return {};
    // The length leaves out both brackets: in "F(12)" they stand at 1 and 4, so two characters are
    // taken from position 2.
    QStringList args = routine.mid(open + 1, close - open - 1).split(u',');
    // Routine texts may have a blank after the comma. Without trimming, the " 4" of "F(a, 4)"
    // would not equal the expected "4".
    for (QString &a : args)
        a = a.trimmed();
    return args;
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows of the
// test with the same name. The tests look at the command table from three sides: its contents
// against expectedItems(), its rules against hand-written lists of allowed items, and the same
// rules against EvaluateUserView(). They read the table through FindMainCommand() and
// MainWindowCommands() and keep no state between them, so each can be run alone.
class TstCommands : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Makes one row per window item, tagged with the component, so a failure names the item and
    // the other items are still tested.
    void everyItemOfTheWindow_data()
    {
        // Column name and type must match the QFETCH in the test exactly. What travels is the
        // position in expectedItems(), which the test uses to pick the item out of a freshly built
        // list.
        QTest::addColumn<int>("index");
        const QList<Expected> items = expectedItems();
        for (int i = 0; i < items.size(); ++i)
            QTest::newRow(qPrintable(items[i].component)) << i;
    }

    // Compares one table entry with its expected row, field by field. It goes from the expected
    // item to the table, so it can't notice an extra entry; nothingBeyondTheWindowInWindowOrder()
    // covers that direction.
    void everyItemOfTheWindow()
    {
        QFETCH(int, index);
        // Copied by value on purpose of lifetime: the list is a temporary and is gone after this
        // line, so a reference to its element would dangle.
        const Expected e = expectedItems().at(index);
        const MainCommand *c = FindMainCommand(e.component);
        // QVERIFY2 leaves the test function when it fails, so the lines below never use a null
        // pointer.
        QVERIFY2(c, "the item is missing from the table");
        // Compared as numbers, so a failure prints the two values of the enumeration.
        QCOMPARE(int(c->place), int(e.place));
        QCOMPARE(c->menu, e.menu);
        if (!e.caption.isEmpty())
            QCOMPARE(c->caption, e.caption);
        // Not guarded by a test for empty, unlike the caption: an item that is expected to have no
        // log name fails as soon as the table gives it one.
        QCOMPARE(c->logName, e.logName);
        // A search and not an equality, because the table's text may also carry arguments after
        // the routine's name. The text found is printed when the name is missing.
        if (!e.routine.isEmpty())
            QVERIFY2(c->routine.contains(e.routine), qPrintable(c->routine));
        // Compares whole arguments. For SatinalmaTercihleri1 the expected "1" is not met by
        // "ShowPreferenceList(11)", whose only argument is "11".
        if (!e.kindArgument.isEmpty())
            QVERIFY2(routineArguments(c->routine).contains(e.kindArgument), qPrintable(c->routine));
        // Tiles and the two named menu items are shown or hidden by their rule, the rest are
        // enabled or disabled. The choice has to be right because
        // rulesAgreeWithTheWindowsRightsView() reads either the visible or the enabled state
        // depending on it.
        QCOMPARE(c->applies, c->isTile() || e.component == u"Import1"_s || e.component == u"TDTDokumanekleri1"_s
                                ? RuleApplies::ToVisible
                                : RuleApplies::ToEnabled);
    }

    // The table holds exactly the window's items, in window order.
    void nothingBeyondTheWindowInWindowOrder()
    {
        // Two lists of component names compared as a whole, which catches an extra, missing,
        // doubled or moved entry in one go.
        QStringList expected, actual;
        for (const Expected &e : expectedItems())
            expected << e.component;
        for (const MainCommand &c : MainWindowCommands())
            actual << c.component;
        QCOMPARE(actual, expected);
    }

    // Items that run another item's command share its entry routine and log as told.
    void itemsThatRunAnotherItemsCommand_data()
    {
        // item is the entry under test, other the one whose command it runs, and logName the name
        // expected for item, which need not be the one other logs.
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("other");
        QTest::addColumn<QString>("logName");
        QTest::newRow("TDT1") << u"TDT1"_s << u"BtnTDTForm"_s << u"BtnTDTForm"_s;
        QTest::newRow("GarantiTalepleri1") << u"GarantiTalepleri1"_s << u"btnClaim"_s << u"btnClaim"_s;
        QTest::newRow("GarantiTalepleri2") << u"GarantiTalepleri2"_s << u"btnClaim"_s << u"btnClaim"_s;
        QTest::newRow("BayiPersoneli1") << u"BayiPersoneli1"_s << u"btnBayiPersonel"_s << u"btnBayiPersonel"_s;
        // The case where the command is shared and the log name is not: the menu item in Servis
        // logs under its own component.
        QTest::newRow("Egitimler2") << u"Egitimler2"_s << u"Egitimler1"_s << u"Egitimler2"_s;
        // The expected log name is empty although the tile cxBtnFiloTeklif logs one. QString() is
        // null, and Qt treats null and empty strings as equal in a comparison, so an empty literal
        // in the table matches.
        QTest::newRow("FiloSatTeklif1") << u"FiloSatTeklif1"_s << u"cxBtnFiloTeklif"_s << QString();
    }

    // Stricter than everyItemOfTheWindow(), which looks for the routine's name alone: here the
    // complete routine texts must be equal, arguments included.
    void itemsThatRunAnotherItemsCommand()
    {
        QFETCH(QString, item);
        QFETCH(QString, other);
        QFETCH(QString, logName);
        const MainCommand *c = FindMainCommand(item);
        const MainCommand *o = FindMainCommand(other);
        // Both pointers are checked before either is used, as the pair can be compared only if
        // both items exist.
        QVERIFY(c && o);
        QCOMPARE(c->routine, o->routine);
        // Sharing the text is not enough: if one item of the pair is connected to its command, the
        // other has to be as well.
        QCOMPARE(c->isConnected(), o->isConnected());
        QCOMPARE(c->logName, logName);
    }

    // Checks the headings and one child of each. The lookups are used without a null check, so
    // these components must be in the table, which everyItemOfTheWindow() tests by name.
    void submenus()
    {
        for (const QString &s : {u"EgitimMenu"_s, u"Parametreler1"_s, u"PotansiyelMteri1"_s})
            QVERIFY(FindMainCommand(s)->isSubmenu);
        QCOMPARE(FindMainCommand(u"Egitmen1"_s)->submenu, u"EgitimMenu"_s);
        QCOMPARE(FindMainCommand(u"StokBirimDonusum"_s)->submenu, u"Parametreler1"_s);
        QCOMPARE(FindMainCommand(u"MteriGruplar1"_s)->submenu, u"PotansiyelMteri1"_s);
        // The counter-example: this item stands between two submenus in the same menu but belongs
        // to neither, so its submenu must be empty.
        QVERIFY(FindMainCommand(u"MteriAramaPeriyotlar1"_s)->submenu.isEmpty());
    }

    // The rules of the user view for the users the window must handle.
    void rulesOfTheUserView_data()
    {
        // Each row gives a user, the items to ask about and those that should be allowed. The
        // allowed names must keep the order of the items, since allowedOf() returns them in that
        // order.
        QTest::addColumn<t_user>("user");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QStringList>("allowed");
        // All tiles in window order. The first two rows use the whole list, so a new tile has to
        // be added here and, depending on its rule, to the expected list of the first row.
        const QStringList tiles{u"btnIsemri"_s, u"btnYP"_s, u"btnAracSatis"_s, u"btnYPSiparis"_s, u"btnClaim"_s,
                                u"btnMerkezStok"_s, u"btnBayiPersonel"_s, u"ColorButton13"_s, u"cxBtnFiloTeklif"_s,
                                u"btnSSHFilo"_s, u"BtnTDTForm"_s, u"ColorBtnListe"_s, u"cxMesaj"_s,
                                u"cxOnlineMsg"_s, u"btnRehber"_s, u"btnBakim"_s, u"btnCikis"_s,
                                u"btnServisGrafik"_s, u"btnSatisGrafik"_s, u"btnDashboard"_s};
        // What remains are tiles that need no letter. Of the two charts btnServisGrafik stays and
        // btnSatisGrafik goes, so the latter does depend on the user.
        QTest::newRow("no rights: only the tools stay")
            << noRights() << tiles
            << QStringList{u"ColorBtnListe"_s, u"btnRehber"_s, u"btnBakim"_s, u"btnCikis"_s, u"btnServisGrafik"_s,
                           u"btnDashboard"_s};
        QStringList allTiles = tiles;
        // Holds for org_tip 1. With another value some tiles are closed even to this user, as the
        // rows on the organisations show.
        QTest::newRow("administrator with every right") << fullRights() << tiles << allTiles;

        // Only the type differs from the first row's user, for whom both message tiles were
        // closed.
        t_user supervisor = noRights();
        supervisor.u_type = u"S"_s;
        const QStringList messages{u"cxMesaj"_s, u"cxOnlineMsg"_s};
        QTest::newRow("supervisor: online calls, no messages") << supervisor << messages << QStringList{u"cxOnlineMsg"_s};
        // The row above already holds its own copy of the user, so changing the variable affects
        // just the rows added from here on. The same pattern is used with the two-organisation
        // user below.
        supervisor.diger16 = u"Y"_s;
        QTest::newRow("supervisor with message right") << supervisor << messages << messages;

        t_user bus = fullRights();
        bus.org_tip = 2;
        // Items whose result changes with org_tip. cxBtnFiloTeklif, for example, is allowed to the
        // full user with 1 and closed with 2 and 3, while btnSSHFilo is open with 1 and 3 and
        // closed with 2.
        const QStringList orgItems{u"AraGmrkBedeli1"_s, u"cxBtnFiloTeklif"_s, u"SatisTeklif1"_s, u"btnSSHFilo"_s,
                                   u"OtobsServisFiloMterileri1"_s, u"FiloSatTeklif1"_s};
        QTest::newRow("bus only") << bus << orgItems
                                  << QStringList{u"OtobsServisFiloMterileri1"_s, u"FiloSatTeklif1"_s};
        t_user both = fullRights();
        both.org_tip = 3;
        QTest::newRow("both organisations")
            << both << orgItems << QStringList{u"btnSSHFilo"_s, u"OtobsServisFiloMterileri1"_s, u"FiloSatTeklif1"_s};
        // Differs from the row before in one letter, and exactly one item goes: btnSSHFilo. The
        // organisation alone is therefore not enough for it.
        both.diger09 = u"H"_s;
        QTest::newRow("both organisations without fleet right")
            << both << orgItems << QStringList{u"OtobsServisFiloMterileri1"_s, u"FiloSatTeklif1"_s};

        // These items come from several menus, as the training right reaches beyond the training
        // submenu.
        const QStringList trainingItems{u"EgitimLokasyonlari1"_s, u"Egitimler1"_s, u"Egitmen1"_s,
                                        u"EgitimProgrami1"_s, u"EgitimProgramRaporu1"_s,
                                        u"PersonelSirklasyonRaporu1"_s, u"Egitimler2"_s, u"PersonelGrevTanmlar1"_s,
                                        u"BayiOrganizasyonemas1"_s, u"PersonelEgitimDurumuRaporu1"_s};
        // A user with nothing but the read letter O. It opens the training items and reports, but
        // not PersonelGrevTanmlar1 and BayiOrganizasyonemas1, which are in the list to show that
        // limit.
        t_user reader = noRights();
        reader.diger20 = u"O"_s;
        QTest::newRow("training read right")
            << reader << trainingItems
            << QStringList{u"EgitimLokasyonlari1"_s, u"Egitimler1"_s, u"Egitmen1"_s, u"EgitimProgrami1"_s,
                           u"EgitimProgramRaporu1"_s, u"PersonelSirklasyonRaporu1"_s, u"Egitimler2"_s,
                           u"PersonelEgitimDurumuRaporu1"_s};
        // The reverse case: all other rights and type A, but no training right. The type doesn't
        // make up for the letter, and just the status report stays open.
        t_user adminNoTraining = fullRights();
        adminNoTraining.diger20 = u"H"_s;
        QTest::newRow("administrator without training right")
            << adminNoTraining << trainingItems << QStringList{u"PersonelEgitimDurumuRaporu1"_s};

        // Items set twice by the user view: the later setting wins.
        t_user stockReader = fullRights();
        // Two letters are lowered to read at once, and the items come in pairs of outcomes: Grup1
        // and btnMerkezStok stay open while KritikStokHesaplanmListe1 closes, and Kampanya2 stays
        // open while ServisMteriHavuzu1 closes.
        stockReader.stok = u"O"_s;
        stockReader.dispoz = u"O"_s;
        QTest::newRow("stock read, campaigns read")
            << stockReader
            << QStringList{u"Grup1"_s, u"KritikStokHesaplanmListe1"_s, u"btnMerkezStok"_s,
                           u"AlmHedefeDahilOlmayanParaListesi1"_s, u"Kampanya2"_s, u"ServisMteriHavuzu1"_s}
            << QStringList{u"Grup1"_s, u"btnMerkezStok"_s, u"Kampanya2"_s};
        // SatisTeklif1 and cxBtnFiloTeklif run the same routine, but the first sits in the
        // marketing menu and closes with it, while the tile stays. The right therefore belongs to
        // the item and not to the routine.
        t_user noMarketing = fullRights();
        noMarketing.diger05 = u"O"_s;
        noMarketing.diger07 = u"H"_s;
        QTest::newRow("marketing and report menus off")
            << noMarketing
            << QStringList{u"SatisTeklif1"_s, u"FiyatSirkleri1"_s, u"Model1"_s, u"MteriikayetTelefonRaporuGiri1"_s,
                           u"cxBtnFiloTeklif"_s}
            << QStringList{u"cxBtnFiloTeklif"_s};
        // Built from the user without rights, so what opens is due to the two campaign letters and
        // the organisation. With F in diger19 the fleet campaign opens and the other two campaign
        // lists stay closed. OtobsServisFiloMterileri1 stays closed as well, although the bus user
        // with full rights has it, so org_tip 2 alone doesn't open it.
        t_user campaigns = noRights();
        campaigns.diger18 = u"B"_s;
        campaigns.diger19 = u"F"_s;
        campaigns.org_tip = 2;
        QTest::newRow("campaign writer of fleet campaigns")
            << campaigns
            << QStringList{u"ServisKampanyas1"_s, u"ServisFiloKampanyas1"_s, u"KamuBankoKampanyasi1"_s,
                           u"ServisKampanyaEkstres1"_s, u"BankoSatisDestekEkstresi1"_s, u"BakmKampanyasAralar1"_s,
                           u"OtobsServisFiloMterileri1"_s}
            << QStringList{u"ServisFiloKampanyas1"_s, u"ServisKampanyaEkstres1"_s, u"BankoSatisDestekEkstresi1"_s,
                           u"BakmKampanyasAralar1"_s};
        // One letter closes both the vehicle card and the campaign query, which lie in different
        // menus, and leaves the online status open.
        t_user vehicleCard = fullRights();
        vehicleCard.diger04 = u"H"_s;
        QTest::newRow("vehicle card right off")
            << vehicleCard << QStringList{u"AracKart1"_s, u"OnlineAraDurum1"_s, u"KampanyaSorgulama1"_s}
            << QStringList{u"OnlineAraDurum1"_s};
    }

    // Compares the lists whole, so an item allowed by mistake fails the row just as a missing one
    // does.
    void rulesOfTheUserView()
    {
        QFETCH(t_user, user);
        QFETCH(QStringList, items);
        QFETCH(QStringList, allowed);
        QCOMPARE(allowedOf(user, items), allowed);
    }

    // An empty right letter counts as no right, also where an item needs "not H".
    void emptyLetterIsNoRight()
    {
        // The cleared letters are neither a granting letter nor H. A rule that merely tested for
        // "not H" would let this user in, so the items chosen must all close.
        t_user u = fullRights();
        u.stok.clear();
        u.claim.clear();
        u.diger18.clear();
        // btnIsemri depends on none of the cleared letters and has to remain, which shows that the
        // other items closed because of the empty letters and not because the user as a whole was
        // refused.
        QCOMPARE(allowedOf(u, {u"btnYP"_s, u"Rabatlar1"_s, u"btnClaim"_s, u"KontrolFormu1"_s,
                               u"BakmKampanyasAralar1"_s, u"btnIsemri"_s}),
                 QStringList{u"btnIsemri"_s});
    }

    // Items whose subsystem is not built have no entry and stay unavailable even with every
    // right; the rule alone does not make them usable.
    void itemsWithoutEntryAreUnavailable()
    {
        // The user has all the letters the rules ask for, so a refusal by CommandAvailable() in
        // the loop comes from the missing connection.
        const t_user admin = fullRights();
        for (const MainCommand &c : MainWindowCommands()) {
            if (!c.isConnected())
                QVERIFY2(!CommandAvailable(c, admin), qPrintable(c.component));
        }
        // The two exit items name no routine in expectedItems(), yet they must be usable. An empty
        // routine there is thus not the same as an item without an entry.
        QVERIFY(CommandAvailable(*FindMainCommand(u"btnCikis"_s), admin));
        QVERIFY(CommandAvailable(*FindMainCommand(u"k1"_s), admin));
    }

    // The SQL trace key is the application name of the main connection: "VELMORA DMS;" and
    // the login, cut to 32 characters.
    void sqlTraceKeyIsCutTo32()
    {
        // The prefix takes 12 characters, so this key has 16 and stays as it is: a short key is
        // not padded.
        QCOMPARE(SqlTraceKey(u"ayse"_s), u"VELMORA DMS;ayse"_s);
        // With 12 characters for the prefix, 20 are left for the login. The 25 letters a to y are
        // therefore cut after t.
        QCOMPARE(SqlTraceKey(u"abcdefghijklmnopqrstuvwxy"_s), u"VELMORA DMS;abcdefghijklmnopqrst"_s);
    }

    // The table's rule of every item agrees with the main window's own rights view: what the
    // window shows (tiles and the items shown by a rule) or enables (menu items) for a user is
    // exactly what the table allows.
    void rulesAgreeWithTheWindowsRightsView_data()
    {
        // No expected lists here: the other side of the comparison is computed by
        // EvaluateUserView(). The users are picked to vary the type, the organisation and the kind
        // of letter, and a further user needs just one more row.
        QTest::addColumn<t_user>("user");
        QTest::newRow("administrator") << fullRights();
        QTest::newRow("no rights") << noRights();
        // Read letters on top of an otherwise full user, so rules that accept O part from those
        // that need a writing letter. Type S and org_tip 2 are set in the same user to exercise
        // those branches too.
        t_user readers = fullRights();
        for (QString *letter : {&readers.stok, &readers.claim, &readers.dispoz, &readers.diger20, &readers.diger05,
                                &readers.parametre, &readers.satis, &readers.al_sip})
            *letter = u"O"_s;
        readers.u_type = u"S"_s;
        readers.org_tip = 2;
        QTest::newRow("supervisor with read rights, bus") << readers;
        // Checks that both sides treat an empty letter alike; emptyLetterIsNoRight() looks at the
        // table's rules alone.
        t_user empty = fullRights();
        for (QString *letter : {&empty.stok, &empty.claim, &empty.isemri, &empty.arac_sat, &empty.diger18,
                                &empty.diger17, &empty.diger04})
            letter->clear();
        empty.org_tip = 3;
        QTest::newRow("empty letters, both organisations") << empty;
        // Uses the letters E, B and N, which the other users of this test don't combine, on a user
        // with no other right, so a difference in how the two sides read them isn't hidden by a
        // second right.
        t_user campaigns = noRights();
        campaigns.diger18 = u"E"_s;
        campaigns.diger19 = u"B"_s;
        campaigns.al_sip = u"N"_s;
        campaigns.diger17 = u"N"_s;
        campaigns.org_tip = 2;
        QTest::newRow("campaign statements, order approver") << campaigns;
    }

    // Goes through the whole table for one user and demands agreement both ways: a rule that
    // allows too much fails just as one that allows too little. A rights change therefore has to
    // be made both in the table's rule and in the user view.
    void rulesAgreeWithTheWindowsRightsView()
    {
        QFETCH(t_user, user);
        const QHash<QString, RightsState> view = EvaluateUserView(user);
        // Translates the table's menu text into the component name under which the view keeps the
        // state of the whole menu. Menus that are not listed give an empty name, for which the
        // lookup below falls back to a default state.
        const QHash<QString, QString> windowMenus{{u"Pazarlama"_s, u"Pazarlama1"_s}, {u"Rapor"_s, u"Rapor1"_s}};
        for (const MainCommand &c : MainWindowCommands()) {
            // Headings open a submenu and run no command, so they are left out of the comparison.
            if (c.isSubmenu)
                continue;
            // If the view has no entry for the item, the default state stands in for it, and the
            // table's rule has to agree with that default.
            const RightsState state = view.value(c.component, RightsState{});
            // The window switches the marketing and report menus off as a whole.
            const RightsState menu = view.value(windowMenus.value(c.menu), RightsState{});
            // For a menu item both its own state and that of its menu count, so an enabled item in
            // a switched-off menu is not allowed. An item shown by its rule is judged by
            // visibility alone. In menus outside the map the default state must be enabled, or it
            // would veto their items.
            const bool windowAllows =
                c.applies == RuleApplies::ToVisible ? state.visible : state.enabled && menu.enabled;
            QVERIFY2(c.rule(user) == windowAllows, qPrintable(c.component));
        }
    }
};

// The class with Q_OBJECT is declared in this source file and not in a header, so the moc file has
// to be included after it; without it the class would lack its meta-object, through which Qt Test
// finds the slots.
VELMORA_TEST_MAIN(TstCommands)
#include "tst_commands.moc"
