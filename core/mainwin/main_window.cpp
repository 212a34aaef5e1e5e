/*
 * Builds the main window from static tables of menu entries and tiles, and keeps one record per
 * component name in m_entries for both kinds. Clicks on tiles and triggers of menu actions meet in
 * activate(), which runs the handler stored under the name. Visibility comes from the rights
 * alone, while enabling also needs availability and something to run; refreshState() recomputes
 * both after a change to a record. The constructor builds the tables' widgets before it attaches
 * handlers, and the first show applies the user's rights and fills the tiles from the database. A
 * stacked widget switches between the tile page and two chart pages.
 */
#include "core/mainwin/main_window.h"

#include "core/app/application.h"
#include "core/db/main_connection.h"
#include "core/db/pg_connection.h"
#include "core/dm/data_module.h"
#include "core/login/password_change.h"
#include "core/mainwin/dashboard_chart.h"
#include "core/mainwin/tile_control.h"
#include "core/mainwin/user_view_rules.h"
#include "core/services/action_log.h"
#include "core/ui/ui_helpers.h"
#include "core/runtime/runtime_state.h"
#include "core/ui/clock.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// One row describes one tile for addGroup() in buildTiles(). The component text becomes both the
// object name and the key in m_entries, so it must differ from the other tile and menu names; a
// repeated name would replace the earlier record.
struct TileDef {
    const char *component;
    // Held as UTF-8 and decoded with fromUtf8, because the captions contain Turkish letters;
    // component names are read as Latin-1 and should stay plain ASCII.
    const char *caption;
    // Picks the picture in GetMenuImages(): a positive tag is the glyph number, 9999 stands for
    // glyph 0, and 0 leaves the tile without a glyph.
    int tag;
    TTile::Size size;
};

// Row order is the order in which the tiles are added to their group and listed by tileNames().
// The row count is taken with std::size, so a new row needs no other change to appear, but it
// stays disabled until a handler is set for it.
const TileDef kBusinessTiles[] = {
    {"btnIsemri", "İş Emirleri", 25, TTile::Regular},
    {"btnYP", "Yedek Parça", 34, TTile::Regular},
    {"btnAracSatis", "Araç Satış", 14, TTile::Regular},
    {"btnYPSiparis", "YP Bayi Siparişleri", 9, TTile::Regular},
    {"btnClaim", "Garanti Talepleri", 21, TTile::Regular},
    {"btnMerkezStok", "Merkez Stok Sorgula", 66, TTile::Regular},
    {"btnBayiPersonel", "Bayi Personeli", 53, TTile::Regular},
    {"ColorButton13", "Potansiyel Müşteri", 12, TTile::Regular},
    {"cxBtnFiloTeklif", "Filo Satış Teklif", 3, TTile::Regular},
    {"btnSSHFilo", "Satış Sonrası Filo Müşteri Yönetimi ", 65, TTile::Regular},
    {"BtnTDTForm", "TDT Formları", 56, TTile::Regular},
};
// The tag 9999 is needed because glyph 0 cannot be asked for directly: a tag of 0 already means no
// glyph.
const TileDef kToolTiles[] = {
    {"ColorBtnListe", "Liste ve Raporlar", 54, TTile::Regular},
    {"cxMesaj", "Mesajlar", 42, TTile::Regular},
    {"cxOnlineMsg", "Online Çağrı", 60, TTile::Regular},
    {"btnRehber", "Rehber", 13, TTile::Regular},
    {"ColorButton9", "Yardım", 9999, TTile::Regular},
    {"btnBakim", "Bakım Destek", 55, TTile::Regular},
    {"btnCikis", "Çıkış", 74, TTile::Regular},
};
// The first two rows have no caption because their text arrives through setFrames(). Three of
// these names are looked up literally elsewhere in this file, so renaming a row means changing
// those lookups too.
const TileDef kLargeTiles[] = {
    {"dxTileControl1Item1", "", 0, TTile::Large},
    {"btnServisGrafik", "", 0, TTile::Large},
    {"btnSatisGrafik", "Bayi Aylık Araç Satışları", 0, TTile::Large},
    {"btnDashboard", "Bayi Dashboard", 0, TTile::Large},
};

// A parent must stand above its children in the table, since buildMenus() makes one pass and looks
// the parent up among the menus made so far. A child listed too early would find no parent and
// land on the menu bar.
struct MenuDef {
    const char *parent;      // "" for the menu bar
    const char *component;
    const char *caption;
};

// The main menu in order; an entry that others name as parent is a (sub)menu.
const MenuDef kMenus[] = {
    {"", "Kartlar1", "Kartlar "},
    {"Kartlar1", "Departmanlar1", "Departmanlar"},
    {"Kartlar1", "Grevler1", "Görevler"},
    {"Kartlar1", "Personeller1", "Personeller"},
    {"Kartlar1", "EgitimMenu", "Eğitim"},
    {"EgitimMenu", "EgitimLokasyonlari1", "Eğitim Lokasyonları"},
    {"EgitimMenu", "Egitimler1", "Eğitimler"},
    {"EgitimMenu", "Egitmen1", "Eğitmenler"},
    {"EgitimMenu", "EgitimProgrami1", "Eğitim Programı"},
    {"EgitimMenu", "EgitimProgramRaporu1", "Eğitim Programı Raporu"},
    {"EgitimMenu", "PersonelSirklasyonRaporu1", "Personel Sirkülasyon Raporu"},
    {"EgitimMenu", "PersonelEgitimDurumuRaporu1", "Personel Eğitim Durum Raporu"},
    {"Kartlar1", "MteriAramaPeriyotlar1", "Müsteri Arama Periyotlari"},
    {"Kartlar1", "MteriAnketleri1", "Müsteri Anketleri"},
    {"Kartlar1", "SorularCevaplar1", "Sorular/Cevaplar"},
    {"Kartlar1", "Parametreler1", "Parametreler"},
    {"Parametreler1", "SatSonrasYllkHedefi1", "Satış Sonrası Yıllık Hedefi"},
    {"Parametreler1", "ClaimYaplamayacakParaListesi1", "Claim Yapılamayacak Parça Listesi"},
    {"Parametreler1", "StokBirimDonusum", "Stok Birim Dönüş Tablosu"},
    {"Parametreler1", "AlmHedefeDahilOlmayanParaListesi1", "Alım Hedefe Dahil Olmayan Parça Listesi"},
    {"Parametreler1", "PersonelGrevTanmlar1", "Personel Görev Tanımları"},

    {"", "Ara1", "Araç"},
    {"Ara1", "OnlineAraDurum1", "Online Araç Durum"},
    {"Ara1", "FiloMteriler1", "Otomotiv Filo Müşteriler"},
    {"Ara1", "AraGmrkBedeli1", "Araç Gümrük Bedeli"},
    {"Ara1", "FiloSatTeklif1", "Filo Satış Teklif (Otomotiv)"},
    {"Ara1", "AranSiparileri1", "Araç Ön Siparişleri (Otomotiv)"},
    {"Ara1", "AraKesinSiparileri1", "Araç Kesin Siparişleri (Otomotiv)"},
    {"Ara1", "AracKart1", "Araç Kartı"},
    {"Ara1", "AracTip1", "Araç Tip"},
    {"Ara1", "Model1", "Model"},
    {"Ara1", "Renk1", "Renk"},
    {"Ara1", "Aksesuar1", "Aksesuar"},
    {"Ara1", "TAVTarifeleri1", "Tescil Masraflari"},
    {"Ara1", "PotansiyelMteri1", "Potansiyel Müşteri"},
    {"PotansiyelMteri1", "SatinalmaTercihleri1", "Satinalma Tercihleri"},
    {"PotansiyelMteri1", "TelevizyonTercihleri1", "Televizyon Tercihleri"},
    {"PotansiyelMteri1", "GazeteTercihleri1", "Gazete Tercihleri"},
    {"PotansiyelMteri1", "DergiTercihleri1", "Dergi Tercihleri"},
    {"PotansiyelMteri1", "Meslekler1", "Meslekler"},
    {"PotansiyelMteri1", "Sektrler1", "Sektörler"},
    {"PotansiyelMteri1", "MteriGruplar1", "Müsteri Gruplari"},

    {"", "Servis1", "Servis"},
    {"Servis1", "Emrizleme1", "İş Emirleri"},
    {"Servis1", "OtobusEkspertiz1", "Otobüs Ekspertiz"},
    {"Servis1", "TDT1", "TDT Talep Formu"},
    {"Servis1", "UKR1", "ÜKR"},
    {"Servis1", "ServisMteriHavuzu1", "Servis Müşteri Havuzu"},
    {"Servis1", "ServisPDIFormlar1", "Otobüs 1000 Km Bakım Formu"},
    {"Servis1", "FRT2", "Isçilikler"},
    {"Servis1", "ilikPaketi1", "Bakim Paketleri"},
    {"Servis1", "ParailikTablosu1", "Parça - İşçilik Tablosu"},
    {"Servis1", "Egitimler2", "Eğitimler"},
    {"Servis1", "CihazAparatlar1", "Cihaz ve Aparatlar"},
    {"Servis1", "TDTDokumanekleri1", "TDT Döküman ekleri"},
    {"Servis1", "KVKKDkmanEkleri1", "KVKK Döküman Ekleri"},
    {"Servis1", "BakimTakipListesi1", "Bakım Hatırlatma Geri Aramaları"},
    {"Servis1", "MMAramaListesi1", "72 Saat Müşteri Memnuniyeti Geri Aramaları  - Detay Raporu"},

    {"", "YedekPara1", "Yedek Parça"},
    {"YedekPara1", "StokDuzeltme1", "Stok Düzeltme/Sayım Onaylama"},
    {"YedekPara1", "YPOnerileri1", "Parça Bildirim Formu (Fiyat-Kalite-Yeni Ürün)"},
    {"YedekPara1", "YPKartAcmaTalebi1", "Yedek Parça Kart Açma Talebi"},
    {"YedekPara1", "WebAksesuarSiparileri1", "Web Aksesuar Siparişleri (Otomotiv)"},
    {"YedekPara1", "KargoTakip1", "Kargo Takip"},
    {"YedekPara1", "GarantiTalepleri2", "Garanti Talepleri"},
    {"YedekPara1", "IadeTalepleri1", "İade Talepleri"},
    {"YedekPara1", "KritikStokHesaplanmListe1", "Kritik Stok Hesaplanmış Liste"},
    {"YedekPara1", "Grup1", "Grup"},
    {"YedekPara1", "skontoOranlar1", "Iskonto Oranlari (Otomotiv)"},
    {"YedekPara1", "Rabatlar1", "Rabatlar (Otobüs)"},
    {"YedekPara1", "YPSipTip1", "Yedek Parça Siparis Tipleri"},
    {"YedekPara1", "YPSiparidemeTipleri1", "Y.P. Siparis Ödeme Tipleri"},
    {"YedekPara1", "YedekParcaHedefleri1", "Yedek Parça Alım Hedefleri (Otomotiv)"},
    {"YedekPara1", "YedekParaAlmHedefleriOtobs1", "Yedek Parça Alım Hedefleri (Otobüs)"},
    {"YedekPara1", "YedekParaSipariKotas1", "Yedek Parça Sipariş Kotası"},
    {"YedekPara1", "YedekParcaBilgiMesajlari1", "Yedek Parça Bilgi Mesajları"},
    {"YedekPara1", "mTedarikciler", "Tedarikçiler"},
    {"YedekPara1", "SiparisHazirlama1", "Sipariş Hazırlama"},
    {"YedekPara1", "YPSatisHaftalikRapor1", "Yedek Parça Satış Haftalık Raporu"},
    {"YedekPara1", "YPSatisDetayRapor1", "Yedek Parça Satış Detay Raporu"},

    {"", "Kampanya1", "Kampanya"},
    {"Kampanya1", "Kampanya2", "Teknik Kampanya"},
    {"Kampanya1", "KampanyaClaimleri1", "Kampanya Claimleri"},
    {"Kampanya1", "KampanyaSorgulama1", "Kampanya Sorgulama"},
    {"Kampanya1", "TeknikKampanyaPaket1", "Teknik Kampanya Paketleri"},
    {"Kampanya1", "ServisKampanyas1", "Servis Kampanyası"},
    {"Kampanya1", "ServisFiloKampanyas1", "Servis Filo Kampanyası"},
    {"Kampanya1", "ServisKampanyaEkstres1", "Servis Kampanya Ekstresi"},
    {"Kampanya1", "KamuBankoKampanyasi1", "Kamu Banko Kampanyası"},
    {"Kampanya1", "BankoSatisDestekEkstresi1", "Kamu Banko Satış Ekstresi"},
    {"Kampanya1", "BakmKampanyasAralar1", "Bakim Kampanyasi Yapilan Araçlar"},
    {"Kampanya1", "OtobsServisFiloMterileri1", "Otobüs Servis Filo Müşterileri"},
    {"Kampanya1", "BankoPrimRapor1", "Banko Prim Rapor"},

    {"", "Garanti1", "&Garanti"},
    {"Garanti1", "GarantiTalepleri1", "Garanti Talepleri"},
    {"Garanti1", "NormalGaranti1", "Normal Garanti"},
    {"Garanti1", "IyiNiyetGarantisi1", "İyi Niyet Garantisi"},
    {"Garanti1", "ParcaGarantisi1", "Parça Garantisi"},
    {"Garanti1", "ModifikasyonGarantisi1", "Modifikasyon Garantisi"},
    {"Garanti1", "PDIGarantisi1", "PDI Garantisi"},
    {"Garanti1", "GarantiEkstreleri1", "Garanti Ekstreleri"},
    {"Garanti1", "KontrolFormu1", "Uzatılmış Garanti Kontrol Formu"},
    {"Garanti1", "ablonClaimler1", "Şablon Claimler"},
    {"Garanti1", "reticiClaimleri1", "Üretici Claimleri"},
    {"Garanti1", "reticiClaimalmaListesi1", "Üretici Claim Çalışma Listesi"},
    {"Garanti1", "reticiClaimDosyaHazrlama1", "Üretici Claim Dosya Hazırlama"},
    {"Garanti1", "UreticiClaimSonucDosyasi1", "Üretici Claim Sonuç Dosyası"},
    {"Garanti1", "GarantiDeposu1", "Garanti Deposu"},
    {"Garanti1", "GarantiDosyalari1", "Garanti Talep  Dosyaları"},
    {"Garanti1", "OnarmKodlar1", "Operasyon Kodlari"},
    {"Garanti1", "FCT1", "Hata Kodlari"},
    {"Garanti1", "N2", "Ariza Kodlari"},
    {"Garanti1", "AKodu1", "A Kodu"},
    {"Garanti1", "BKodu1", "B Kodu"},
    {"Garanti1", "CKodu1", "C Kodu"},
    {"Garanti1", "YedekParaGarantiDurumKodlar1", "Yedek Parça Garanti Durum Kodları"},
    {"Garanti1", "GarantidemeKodlar1", "Garanti Ödeme Kodlari"},
    {"Garanti1", "ClaimDnkodlar1", "Garanti Dönüs kodlari"},
    {"Garanti1", "GarantiTipleri1", "Garanti Tipleri"},
    {"Garanti1", "GarantiKosullari1", "Garanti Koşulları"},
    {"Garanti1", "ClaimEdilecekYerler1", "Claim Edilecek Yerler"},
    {"Garanti1", "JudgementKodlar1", "Judgement Kodları"},
    {"Garanti1", "ReasonKodlar1", "Reason Kodları"},
    {"Garanti1", "GarantiAraTipleri1", "Garanti Araç Tipleri"},
    {"Garanti1", "GarantiYetkiKodlar1", "Garanti Yetki Kodları"},
    {"Garanti1", "GarantiYetkiLimitleri1", "Garanti Yetki Limitleri"},
    {"Garanti1", "ClaimKalemDnmTablosu1", "Claim Kalem Dönüşüm Tablosu"},
    {"Garanti1", "YedekParaMaliyetleri1", "Yedek Parça Maliyetleri"},
    {"Garanti1", "GarantiDepoStatleri1", "Garanti Depo Statüleri"},
    {"Garanti1", "GarantimhaPersoneli1", "Garanti İmha Personeli"},

    {"", "FinansK1", "Finans/İK"},
    {"FinansK1", "DvizKurlar1", "Döviz Kurlari"},
    {"FinansK1", "BayiRiskTeminatlar1", "Bayi Risk-Teminatlar"},
    {"FinansK1", "OnlineExtre", "Bayi Online Cari Ekstre"},
    {"FinansK1", "BayiPersoneli1", "Bayi Personeli"},
    {"FinansK1", "BayiOrganizasyonemas1", "Bayi Organizasyon Şeması"},
    {"FinansK1", "KrediBankalari1", "Kredi Bankaları"},
    {"FinansK1", "KrediOranlar1", "Kredi Oranları"},
    {"FinansK1", "KrediBasvurulari1", "Kredi Başvuruları"},

    {"", "Rapor1", "Rapor"},
    {"Rapor1", "MteriikayetTelefonRaporuGiri1", "Bayi Kanalı Şikayet Kayıtları"},

    {"", "Talep1", "Talep"},
    {"Talep1", "TeknikBilgiTalepleri1", "Teknik Bilgi Talepleri"},
    {"Talep1", "EitimTalepleri1", "Egitim Talepleri"},
    {"Talep1", "ikayetstekTalep1", "Şikayet/İstek Talep"},
    {"Talep1", "ZiyaretTa1", "Ziyaret Takvimi"},
    {"Talep1", "YatanAraTalepFormu1", "Yatan Araç Takip Formu"},
    {"Talep1", "yiNiyetskontoTalepFormu1", "Hasar İskonto Talep Formu (PAK)"},
    {"Talep1", "YedekParcaIskontoTalepFormu1", "Yedek Parça İskonto Talep Formu"},

    {"", "Pazarlama1", "Pazarlama"},
    {"Pazarlama1", "AraKarlatrma1", "Araç Özellikleri"},
    {"Pazarlama1", "AraKarlatr1", "Araç Karsilastir"},
    {"Pazarlama1", "BayiAktifZiyaretPlan1", "Bayi Aktif Ziyaret Planı"},
    {"Pazarlama1", "SatisTeklif1", "Filo Satış Teklif"},
    {"Pazarlama1", "FiyatSirkleri1", "Fiyat Sirküleri"},
    {"Pazarlama1", "SatProsedrleri1", "Satış Prosedürleri"},
    {"Pazarlama1", "MteriPromosyonKart1", "Pazarlama Müşteri Kartı"},

    {"", "Log1", "Log"},
    {"Log1", "VersiyonLog1", "Versiyon Log"},
    {"Log1", "SqlzlemeAnahtar1", "Sql İzleme Anahtarı"},
    {"Log1", "Import1", "Import"},

    {"", "ZidarDeistir1", "Şifre Değiştir"},
    {"", "k1", "Çıkış"},
};

// Whether an entry is a menu is derived from the table, not stored: it is one as soon as another
// row names it as parent. "Parametreler1" has rows below it and becomes a submenu; "Grevler1" has
// none and becomes a clickable action. Giving a clickable entry its first child therefore changes
// its kind and removes its trigger connection.
bool isMenu(const char *component)
{
    for (const MenuDef &m : kMenus)
        if (qstrcmp(m.parent, component) == 0) return true;
    return false;
}

// Dashboard queries (current year, organisation bits shared with the user's).
const char *kSalesChartSql =
    "SELECT EXTRACT(MONTH FROM B.FATARIH)::integer AS AY, S.SER_ADI2::varchar(40) AS BAYI, "
    "M.MODEL::varchar(30) AS MODEL, COUNT(DISTINCT B.SASE_NO)::integer AS ARAC_ADET "
    "FROM BASATIS B JOIN MODEL M ON B.MODEL_KOD = M.ARC_MODEL_KODU "
    "JOIN SERVISLR S ON B.BAYI = S.SER_KOD "
    "WHERE B.BBS IN ('K', 'F') AND B.TIP IN ('F', 'R') "
    "AND EXTRACT(YEAR FROM B.FATARIH) = EXTRACT(YEAR FROM clock_timestamp()) "
    "AND B.TERSKAYIT IS NULL AND (M.ORG_TIP & :ORG_TIP) > 0 "
    "GROUP BY 1, 2, 3 ORDER BY 1, 2, 3";
// The column order must match the groups given to m_serviceChart in buildTiles(), with the count
// last, because the rows are passed on by position. DISTINCT works within one month, dealer, kind
// and model: a chassis that enters twice in March counts once there, and once more if it returns
// in April. The organisation test needs one shared bit: 6 & 2 gives 2 and keeps the model, 4 & 2
// gives 0 and drops it. The year comes from the database clock, whereas updatedashboard() sends
// dates from AppClock().
const char *kServiceChartSql =
    "SELECT EXTRACT(MONTH FROM I.ARAC_GIRIS_TRH)::integer AS AY, S.SER_ADI2::varchar(40) AS BAYI, "
    "M.CINS::varchar(30) AS ARAC_CINSI, M.MODEL::varchar(30) AS MODEL, "
    "COUNT(DISTINCT I.SASI_NO)::integer AS ARAC_ADET "
    "FROM ISEMRI I JOIN SERVISLR S ON I.SERVIS_KOD = S.SER_KOD "
    "JOIN MODEL M ON I.ARAC_TIP = M.ARC_MODEL_KODU "
    "WHERE EXTRACT(YEAR FROM I.ARAC_GIRIS_TRH) = EXTRACT(YEAR FROM clock_timestamp()) "
    "AND (M.ORG_TIP & :ORG_TIP) > 0 "
    "GROUP BY 1, 2, 3, 4 ORDER BY 1, 2, 3, 4";
// One service entry is a dealer, a chassis and an entry day.
const char *kServiceCountSql =
    "SELECT COUNT(DISTINCT K) AS YILLIK, "
    "COUNT(DISTINCT CASE WHEN TRH >= :T1 THEN K END) AS AYLIK, "
    "COUNT(DISTINCT CASE WHEN TRH >= :T2 THEN K END) AS HAFTALIK, "
    "COUNT(DISTINCT CASE WHEN TRH::date = :T3 THEN K END) AS GUNLUK "
    "FROM (SELECT I.SERVIS_KOD || I.SASI_NO || to_char(I.ARAC_GIRIS_TRH, 'YYYY.MM.DD') AS K, "
    "I.ARAC_GIRIS_TRH AS TRH FROM ISEMRI I JOIN MODEL M ON I.ARAC_TIP = M.ARC_MODEL_KODU "
    "WHERE I.ARAC_GIRIS_TRH >= :T4 AND (M.ORG_TIP & :ORGP) > 0) X";

// Keeps the column order of the query, which is the order TDashboardChart::setRows() expects. A
// result without rows gives an empty list.
QList<QVariantList> readRows(const PgResult &r)
{
    QList<QVariantList> rows;
    for (int i = 0; i < r.rowCount(); ++i) rows << r.rowValues(i);
    return rows;
}

// Returns a reference, so the setter can replace the stored function and the runner can call it.
// The local static is constructed on first use, which makes it usable even while other static
// objects are still being initialised.
std::function<void(TAnaForm &)> &setupHook()
{
    static std::function<void(TAnaForm &)> hook;
    return hook;
}

} // namespace

// There is one slot: a second call replaces the first setup, and an empty function switches it
// off.
void SetMainWindowSetup(std::function<void(TAnaForm &)> setup) { setupHook() = std::move(setup); }

// Does nothing when no setup is stored. The constructor does not call this, so the code that
// creates the form decides when the setup runs; by then the entries exist and setCommand() can
// find them.
void RunMainWindowSetup(TAnaForm &form)
{
    if (setupHook()) setupHook()(form);
}

// The order matters: setBuiltIn() and setRightsState() silently return for an unknown name, so
// buildMenus() and buildTiles() must have filled m_entries before any of them is called. User
// rights and database figures are not applied here but in the first showEvent().
TAnaForm::TAnaForm(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("AnaForm"));
    setWindowTitle(QStringLiteral("VELMORA Merkez"));
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSize(8);
    setFont(f);

    // The start of the program in the action log.
    WriteLog(QStringLiteral("main"), QStringLiteral("begin"),
             QString::number(ProgramVersion) + u';' + (IsWow64() ? QStringLiteral("64") : QStringLiteral("32")), 0);
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Velmora ") + FirmName + u'/' + FirmYearText);

    // Menus come before tiles, but neither needs the other; what both must precede is
    // GetMenuImages(), which walks the groups made by buildTiles(), and the handler setup below.
    buildMenus();
    buildTiles();
    // Without a primary screen a size of 1280 x 800 is assumed. Only the width adapts: a screen
    // 1024 wide gives a 1024 x 690 window, one 1920 wide gives 1280 x 690.
    const QSize screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableSize()
                                                          : QSize(1280, 800);
    resize(std::min(screen.width(), 1280), 690);
    GetMenuImages();

    // The parts discount request form exists only where its document type is active.
    int active = 0;
    // A failed query, no row and a NULL all leave active at 0, so the menu item is hidden unless
    // the database says 1.
    try {
        const PgResult r = MainConnection().exec(QStringLiteral("SELECT AKTIF FROM BELGEFORMTIP WHERE BT_ID = 7"));
        if (r.rowCount() > 0 && !r.isNull(0, 0)) active = r.value(0, 0).toInt();
    } catch (const DbError &) {
    }
    // Only visibility is changed here; the current enabled right is read back and passed through
    // because setRightsState() sets both. If the user's rights also name this item, user_view()
    // replaces this state at the first show.
    setRightsState(QStringLiteral("YedekParcaIskontoTalepFormu1"), active == 1,
                   rightsEnabled(QStringLiteral("YedekParcaIskontoTalepFormu1")));

    // Both exits go through close(), so closeEvent() can still refuse when another window stays
    // open.
    setBuiltIn(QStringLiteral("btnCikis"), [this] { close(); });
    setBuiltIn(QStringLiteral("k1"), [this] { close(); });
    setBuiltIn(QStringLiteral("btnServisGrafik"), [this] {
        LogAction(tile(QStringLiteral("btnServisGrafik")));
        showServiceChart();
    });
    setBuiltIn(QStringLiteral("btnSatisGrafik"), [this] {
        LogAction(tile(QStringLiteral("btnSatisGrafik")));
        showSalesChart();
    });
    setBuiltIn(QStringLiteral("ZidarDeistir1"), [this] {
        LogAction(menuItem(QStringLiteral("ZidarDeistir1")));
        ShowPasswordChange(CurrentUser.login, 0);
    });
}

TAnaForm::~TAnaForm() = default;

// Makes menus and clickable actions in one pass and records both as a QAction, so rights and state
// handling need not tell them apart. A menu is represented by its menuAction(): hiding that hides
// the whole submenu.
void TAnaForm::buildMenus()
{
    QHash<QString, QMenu *> menus;
    for (const MenuDef &m : kMenus) {
        const QString name = QString::fromLatin1(m.component);
        const QString caption = QString::fromUtf8(m.caption);
        // An empty parent text means the menu bar. For any other text the lookup succeeds only if
        // that menu was created by an earlier row.
        QMenu *parentMenu = *m.parent ? menus.value(QString::fromLatin1(m.parent)) : nullptr;
        QAction *action = nullptr;
        if (isMenu(m.component)) {
            QMenu *menu = parentMenu ? parentMenu->addMenu(caption) : menuBar()->addMenu(caption);
            // The suffix keeps the QMenu's object name apart from its action's, which carries the
            // plain component name set further down.
            menu->setObjectName(name + QStringLiteral("Menu"));
            menus.insert(name, menu);
            action = menu->menuAction();
        } else {
            action = new QAction(caption, this);
            if (parentMenu) parentMenu->addAction(action);
            else menuBar()->addAction(action);
            // The connection holds the name, not a handler. Handlers set or replaced later are
            // therefore found by activate() at the moment of the click, without reconnecting.
            connect(action, &QAction::triggered, this, [this, name] { activate(name); });
        }
        action->setObjectName(name);
        Entry e;
        e.object = action;
        e.builtIn = isMenu(m.component);   // a menu opens by itself
        m_entries.insert(name, e);
        m_menuOrder << name;
    }
    // The training menu is hidden until the rights are applied.
    setRightsState(QStringLiteral("EgitimMenu"), false, true);
    // New records have not yet been carried over to their actions. This pass does it: menus are
    // enabled as built in, while clickable items without a handler stay disabled.
    for (const QString &n : std::as_const(m_menuOrder)) refreshState(n);
}

// Creates the tile page and the two chart pages and stacks them in a fixed order. The positions
// are used as plain numbers elsewhere: 0 for the tiles, 1 for the service chart, 2 for the sales
// chart.
void TAnaForm::buildTiles()
{
    auto *tilesPage = new QWidget;
    tilesPage->setObjectName(QStringLiteral("dxTileControl1"));
    tilesPage->setAutoFillBackground(true);
    auto *title = new QLabel(QStringLiteral("NORVA VELMora DMS"), tilesPage);
    title->setObjectName(QStringLiteral("TileControlTitle"));
    QFont tf(QStringLiteral("Segoe UI"));
    tf.setPixelSize(37);
    title->setFont(tf);
    auto *titleGlyph = new QLabel(tilesPage);
    titleGlyph->setPixmap(TileTitleGlyph());
    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(titleGlyph);
    titleRow->addWidget(title);
    titleRow->addStretch();

    auto *groupsRow = new QHBoxLayout;
    groupsRow->setSpacing(36);
    // Creates one group and registers its tiles in m_entries and m_tileOrder. It captures the
    // surrounding locals by reference, which is sound only because it is called before
    // buildTiles() returns; the click connections inside capture the name by value since they
    // outlive it.
    const auto addGroup = [&](const char *name, const TileDef *defs, int count, const QColor &color) {
        auto *g = new TTileGroup(QString::fromLatin1(name), tilesPage);
        for (int i = 0; i < count; ++i) {
            auto *t = new TTile(QString::fromLatin1(defs[i].component), QString::fromUtf8(defs[i].caption),
                                defs[i].size);
            t->setTag(defs[i].tag);
            t->setColor(color);
            if (defs[i].size == TTile::Large) {
                QFont cf(QStringLiteral("Segoe UI"));
                cf.setPixelSize(16);
                t->setCaptionFont(cf);
            }
            g->addTile(t);
            const QString n = t->objectName();
            connect(t, &QAbstractButton::clicked, this, [this, n] { activate(n); });
            Entry e;
            e.object = t;
            // This tile only displays text. The flag lets refreshState() enable it without a
            // handler, and a click on it then ends in activate() because there is nothing to run.
            e.informational = n == QLatin1String("dxTileControl1Item1");
            m_entries.insert(n, e);
            m_tileOrder << n;
        }
        groupsRow->addWidget(g, 0, Qt::AlignTop);
        m_groups << g;
    };
    addGroup("dxTileControl1Group1", kBusinessTiles, int(std::size(kBusinessTiles)), QColor(0, 128, 128));
    addGroup("dxTileControl1Group2", kToolTiles, int(std::size(kToolTiles)), QColor(0, 102, 204));
    addGroup("dxTileControl1Group3", kLargeTiles, int(std::size(kLargeTiles)), QColor(58, 82, 110));
    groupsRow->addStretch();

    auto *lay = new QVBoxLayout(tilesPage);
    lay->setContentsMargins(36, 4, 36, 8);
    lay->addLayout(titleRow);
    lay->addLayout(groupsRow);
    lay->addStretch();
    auto *scroll = new QScrollArea;
    scroll->setWidget(tilesPage);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);

    // Detail pages of the chart tiles.
    const auto detailPage = [this](TDashboardChart *chart) {
        auto *page = new QWidget;
        page->setObjectName(chart->objectName() + QStringLiteral("Detay"));
        auto *back = new QPushButton(QStringLiteral("< Geri"), page);
        back->setObjectName(chart->objectName() + QStringLiteral("Geri"));
        connect(back, &QPushButton::clicked, this, &TAnaForm::closeDetail);
        auto *l = new QVBoxLayout(page);
        l->addWidget(back, 0, Qt::AlignLeft);
        l->addWidget(chart, 1);
        return page;
    };
    // The field lists follow the column order of kServiceChartSql, with the value field matching
    // its last column. A group added or moved here needs the same change in the query.
    m_serviceChart = new TDashboardChart(QStringLiteral("QDash_ServisGiris"), QStringLiteral("Aylık Servis Araç Girişleri"),
                                         {QStringLiteral("Ay"), QStringLiteral("Bayi"), QStringLiteral("Arac Cinsi"),
                                          QStringLiteral("Model")},
                                         {QStringLiteral("Ay"), QStringLiteral("Bayi"), QStringLiteral("Arac Cinsi"),
                                          QStringLiteral("Model")},
                                         QStringLiteral("Arac Adet"));
    m_salesChart = new TDashboardChart(QStringLiteral("QDash_AracSatis"), QStringLiteral("Bayi Aylık Araç Satış"),
                                       {QStringLiteral("Ay"), QStringLiteral("Bayi"), QStringLiteral("Model")},
                                       {QStringLiteral("Ay"), QStringLiteral("Bayi"), QStringLiteral("Model")},
                                       QStringLiteral("Arac Adet"));

    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("pages"));
    // These three calls fix the page indexes used by showServiceChart(), showSalesChart(),
    // closeDetail() and detailOpen(); keep their order.
    m_pages->addWidget(scroll);
    m_pages->addWidget(detailPage(m_serviceChart));
    m_pages->addWidget(detailPage(m_salesChart));
    setCentralWidget(m_pages);

    // Gives the tile its labels before any figures exist; updatedashboard() sets the same three
    // lines again with the counts appended.
    tile(QStringLiteral("btnServisGrafik"))->setFrames({QStringLiteral("Servislere Yıllık Giren Araç Sayısı: "),
                                                        QStringLiteral("Servislere Aylık Giren Araç Sayısı: "),
                                                        QStringLiteral("Servislere Haftalık Giren Araç Sayısı: ")});
    for (const QString &n : std::as_const(m_tileOrder)) refreshState(n);
}

// Repainting is switched off per group while its tiles change and back on afterwards, so a group
// is redrawn once instead of for each colour and glyph.
void TAnaForm::GetMenuImages()
{
    for (TTileGroup *g : std::as_const(m_groups)) {
        g->setUpdatesEnabled(false);
        for (TTile *t : g->tiles()) {
            t->setTextColor(Qt::yellow);
            if (t->tag() > 0) t->setGlyph(TileGlyph(t->tag() == 9999 ? 0 : t->tag()));
        }
        g->setUpdatesEnabled(true);
    }
}

// Returns nullptr for an unknown name, which the casts in menuItem() and tile() pass on.
QObject *TAnaForm::component(const QString &name) const
{
    const auto it = m_entries.constFind(name);
    return it == m_entries.cend() ? nullptr : it->object;
}

// The cast also yields nullptr when the name belongs to a tile. Callers use this to find the kind
// of a component: they try one lookup and fall back to the other.
QAction *TAnaForm::menuItem(const QString &name) const { return qobject_cast<QAction *>(component(name)); }
TTile *TAnaForm::tile(const QString &name) const { return qobject_cast<TTile *>(component(name)); }
QStringList TAnaForm::tileNames() const { return m_tileOrder; }
QStringList TAnaForm::menuItemNames() const { return m_menuOrder; }

// Besides storing the handler this marks the entry as built in. The mark stays when setCommand()
// later replaces the handler, so the entry still counts as having a command.
void TAnaForm::setBuiltIn(const QString &name, std::function<void()> handler)
{
    auto it = m_entries.find(name);
    if (it == m_entries.end()) return;
    it->handler = std::move(handler);
    it->builtIn = true;
    refreshState(name);
}

// Passing an empty function takes the command away, and the entry becomes disabled unless it is
// built in or informational. An unknown name is ignored.
void TAnaForm::setCommand(const QString &name, std::function<void()> handler)
{
    auto it = m_entries.find(name);
    if (it == m_entries.end()) return;
    it->handler = std::move(handler);
    refreshState(name);
}

// True for menus too, as they are marked built in without a handler. The informational tile does
// not count as having a command although it is enabled.
bool TAnaForm::hasCommand(const QString &name) const
{
    const auto it = m_entries.constFind(name);
    return it != m_entries.cend() && (it->handler || it->builtIn);
}

// Availability is stored apart from the rights, so applying the rights again does not enable
// something that was made unavailable here.
void TAnaForm::setAvailable(const QString &name, bool available)
{
    auto it = m_entries.find(name);
    if (it == m_entries.end()) return;
    it->available = available;
    refreshState(name);
}

// These two read the stored rights, not the widget. An item can have rightsEnabled true and still
// be disabled because it has no handler or is unavailable.
bool TAnaForm::rightsVisible(const QString &name) const { return m_entries.value(name).rightsVisible; }
bool TAnaForm::rightsEnabled(const QString &name) const { return m_entries.value(name).rightsEnabled; }

bool TAnaForm::isComponentVisible(const QString &name) const
{
    // isHidden() is used because isVisible() is false for every tile while the window is not shown
    // or a chart page is in front. isHidden() tells only whether the tile itself was hidden.
    if (const TTile *t = tile(name)) return !t->isHidden();
    if (const QAction *a = menuItem(name)) return a->isVisible();
    return false;
}

bool TAnaForm::isComponentEnabled(const QString &name) const
{
    if (const TTile *t = tile(name)) return t->isEnabled();
    if (const QAction *a = menuItem(name)) return a->isEnabled();
    return false;
}

void TAnaForm::setRightsState(const QString &name, bool visible, bool enabled)
{
    auto it = m_entries.find(name);
    if (it == m_entries.end()) return;
    it->rightsVisible = visible;
    it->rightsEnabled = enabled;
    refreshState(name);
}

// Carries a record over to its tile or action, so each setter calls it after a change. Visibility
// follows the rights alone. Enabling needs the right, availability and a purpose together: with
// the right given and the entry available but no handler, a normal tile is shown disabled; setting
// a handler enables it, and withdrawing the right disables it again with the handler kept.
void TAnaForm::refreshState(const QString &name)
{
    const Entry e = m_entries.value(name);
    const bool enabled = e.rightsEnabled && e.available && (e.handler || e.builtIn || e.informational);
    if (auto *t = qobject_cast<TTile *>(e.object)) {
        t->setVisible(e.rightsVisible);
        t->setEnabled(enabled);
    } else if (auto *a = qobject_cast<QAction *>(e.object)) {
        a->setVisible(e.rightsVisible);
        a->setEnabled(enabled);
    }
}

// The state is checked again here although a disabled widget sends no click, since the name can
// also be passed in directly. Built-in menus and the informational tile are enabled but have no
// handler, so the last test is what stops them.
void TAnaForm::activate(const QString &name)
{
    const auto it = m_entries.constFind(name);
    if (it == m_entries.cend() || !isComponentEnabled(name) || !it->handler) return;
    const auto handler = it->handler;   // the handler may replace the entry's command
    // An item triggered from code (not through an event) gets the program's error barrier too.
    RunGuarded(handler);
}

// Acts like a user's click: it goes through the widget's own signal, which leads to activate().
// Visibility is tested separately because refreshState() sets it independently, so a hidden entry
// may still be enabled.
void TAnaForm::click(const QString &name)
{
    if (TTile *t = tile(name)) {
        if (t->isEnabled() && !t->isHidden()) t->click();
    } else if (QAction *a = menuItem(name)) {
        if (a->isEnabled() && a->isVisible()) a->trigger();
    }
}

void TAnaForm::user_view() { user_view(CurrentUser); }

// Only names present in the evaluated result change. The others keep their earlier state; the
// training menu, for instance, stays hidden as buildMenus() left it unless the result mentions it.
void TAnaForm::user_view(const t_user &user)
{
    const QHash<QString, RightsState> state = EvaluateUserView(user);
    for (auto it = state.cbegin(); it != state.cend(); ++it)
        if (m_entries.contains(it.key())) setRightsState(it.key(), it->visible, it->enabled);
}

// A window receives this event again each time it is shown after being hidden, so the work is
// limited to the first time. The flag is set before the calls, so another show event arriving
// during them does not start the work twice.
void TAnaForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_shownOnce) return;
    m_shownOnce = true;
    user_view();
    CapsLockOn();
    fillInfoTile();
    updatedashboard();
}

QString TAnaForm::infoText() const
{
    const TTile *t = tile(QStringLiteral("dxTileControl1Item1"));
    return t ? t->frames().join(QStringLiteral("\r\n")) : QString();
}

// The names known at program start and the "no backup" text serve as defaults. They are replaced
// together, and only if the data set Qdb is active and has a row; reading it moves its cursor to
// the first record.
void TAnaForm::fillInfoTile()
{
    QString db = FirmDatabaseName, server = ServerName, backup = QStringLiteral("YEDEK ALINMAMIŞ!");
    if (DmDataset *q = DM1().dataset(QStringLiteral("Qdb")); q && q->isActive() && q->recordCount() > 0) {
        q->first();
        db = q->value(QStringLiteral("DBNAME")).toString();
        server = q->value(QStringLiteral("SERVERNAME")).toString();
        backup = q->value(QStringLiteral("SONYEDEK")).toString();
    }
    tile(QStringLiteral("dxTileControl1Item1"))
        ->setFrames({QStringLiteral("Firma :") + FirmName + u'@' + FirmYearText,
                     QStringLiteral("Kullanıcı :") + CurrentUser.name, u'@' + server + u'/' + db,
                     QStringLiteral("Son Yedek Tarihi: ") + backup});
}

// Counts service entries since the start of the year, month and week in one query and writes them
// to the tile. It runs at the first show, after the rights have been applied.
void TAnaForm::updatedashboard()
{
    const QDate today = AppClock().today();
    // Zero is a figure: without work orders (or their tables) the lines read 0.
    QStringList counts{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")};
    try {
        const PgResult r = MainConnection().exec(
            QString::fromLatin1(kServiceCountSql),
            {{QStringLiteral("T1"), QDateTime(QDate(today.year(), today.month(), 1), QTime(0, 0))},
             {QStringLiteral("T2"), QDateTime(today.addDays(1 - today.dayOfWeek()), QTime(0, 0))},
             {QStringLiteral("T3"), today},
             {QStringLiteral("T4"), QDateTime(QDate(today.year(), 1, 1), QTime(0, 0))},
             {QStringLiteral("ORGP"), int(CurrentUser.org_tip)}});
        if (r.rowCount() > 0)
            counts = {r.value(0, QStringLiteral("YILLIK")).toString(), r.value(0, QStringLiteral("AYLIK")).toString(),
                      r.value(0, QStringLiteral("HAFTALIK")).toString()};
    } catch (const DbError &) {
        // Without the work-order tables there are no entries to count.
    }
    tile(QStringLiteral("btnServisGrafik"))
        ->setFrames({QStringLiteral("Servislere Yıllık Giren Araç Sayısı: ") + counts[0],
                     QStringLiteral("Servislere Aylık Giren Araç Sayısı: ") + counts[1],
                     QStringLiteral("Servislere Haftalık Giren Araç Sayısı: ") + counts[2]});
}

// The chart is cleared before the query, so a database error opens an empty page showing the
// chart's own message instead of rows from an earlier visit. The page is switched in either case.
void TAnaForm::showServiceChart()
{
    m_serviceChart->clear();
    try {
        m_serviceChart->setRows(readRows(MainConnection().exec(QString::fromLatin1(kServiceChartSql),
                                                               {{QStringLiteral("ORG_TIP"), int(CurrentUser.org_tip)}})));
    } catch (const DbError &) {
    }
    m_pages->setCurrentIndex(1);
}

// Follows the same steps as the service chart, with rows in the order month, dealer, model, count
// as m_salesChart was set up.
void TAnaForm::showSalesChart()
{
    m_salesChart->clear();
    try {
        m_salesChart->setRows(readRows(MainConnection().exec(QString::fromLatin1(kSalesChartSql),
                                                             {{QStringLiteral("ORG_TIP"), int(CurrentUser.org_tip)}})));
    } catch (const DbError &) {
    }
    m_pages->setCurrentIndex(2);
}

// Clears both charts, whichever was open, so no rows are kept while the tile page is shown; the
// next opening queries again.
void TAnaForm::closeDetail()
{
    m_serviceChart->clear();
    m_salesChart->clear();
    m_pages->setCurrentIndex(0);
}

bool TAnaForm::detailOpen() const { return m_pages->currentIndex() != 0; }

void TAnaForm::closeEvent(QCloseEvent *event)
{
    // The program ends with its main window: every other window closes first, each through
    // its own close rule; one that stays open (a change not saved) keeps the program open.
    QList<QPointer<QWidget>> others;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible() && !(w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip)) others << w;
    for (const QPointer<QWidget> &w : std::as_const(others))
        if (w && w->isVisible() && !w->close()) {
            // The first refusal ends the loop. Windows closed before it stay closed, and the end
            // of the program is not logged.
            event->ignore();
            return;
        }
    // A main window can be closed more than once, for example after being shown again, so the flag
    // keeps the end entry in the log single.
    if (!m_endLogged) {
        m_endLogged = true;
        WriteLog(QStringLiteral("main"), QStringLiteral("end"), QString(), 0);
    }
    event->accept();
}
