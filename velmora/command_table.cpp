// The command table of the main window: one row per tile and menu item.
//
// A row whose `run` is empty waits for the subsystem that provides its entry routine; the
// item stays disabled until that subsystem is built and the row is connected by replacing
// `Waits` with a lambda that makes the call written in `routine`.

#include "velmora/commands.h"

#include "admin/admin_services.h"
#include "claims/claims_services.h"

#include "core/admin_forms/admin_entries.h"
#include "core/forms/message_board.h"
#include "core/login/password_change.h"
#include "core/mainwin/main_window.h"
#include "core/pickers/kart_liste_br.h"
#include "core/pickers/rehber.h"
#include "core/runtime/runtime_state.h"
#include "core/ui/clock.h"
#include "core/ui/ui_service.h"
#include "parts/parts_services.h"
#include "reports/reports_services.h"
#include "sales/sales_services.h"
#include "workshop/workshop_services.h"

#include <QApplication>
#include <QHash>

namespace {

// Default-constructed and therefore empty. In this table only submenu() passes it, since a submenu
// header opens a menu and runs nothing.
const CommandRun Waits;   // the entry routine is not built yet

// Log column of a row: the item's own name, another item's name, or nothing.
struct Log {
    // Own takes the row's component name and leaves `name` unused. As and None both hand `name`
    // over as it is, filled for As and empty for None.
    enum Kind { Own, As, None } kind;
    QString name;
};
const Log Yes{Log::Own, {}};
const Log No{Log::None, {}};
// Lets a menu item share the log name of a tile: As("btnClaim") on GarantiTalepleri1 stores
// "btnClaim" instead of the item's own name.
Log As(const char *component) { return {Log::As, QString::fromLatin1(component)}; }

// A default-constructed rule for rows that name no right here. It is also used where the opened
// list checks the right itself, as with the warranty type rows.
const RightsRule Always;

// Collects the rows in the order of the calls. menu(), topLevel() and submenu() set the place for
// the item() and sameAs() rows that follow, while tile() overrides it. A returned reference points
// into `rows` and is good only until the next row is added, because growing the vector may move
// its contents; set extra fields in the same statement.
class TableBuilder {
public:
    // Public so that buildTable can move the finished vector out.
    std::vector<MainCommand> rows;

    // Starting a menu also ends a submenu that is still open, so no submenu reaches into the next
    // menu.
    void menu(const QString &caption) { m_menu = caption; m_submenu.clear(); m_place = CommandPlace::MenuItem; }
    // Items that stand in the menu bar themselves.
    void topLevel() { m_menu.clear(); m_submenu.clear(); m_place = CommandPlace::MenuBar; }
    // Menu and place stay as they are, so the next items continue in the parent menu:
    // MteriAramaPeriyotlar1 follows the Eğitim submenu and stands in the Kartlar menu itself.
    void endSubmenu() { m_submenu.clear(); }

    // Builds the row like any other and then takes it out of the current menu, so tiles could be
    // added at any point of the table. Tiles get RuleApplies::ToVisible; menu rows keep the
    // default of MainCommand unless the row sets it, as TDTDokumanekleri1 and Import1 do.
    MainCommand &tile(const char *component, const QString &caption, Log log, RightsRule rule,
                      const QString &routine, CommandRun run)
    {
        MainCommand &c = add(component, caption, log, std::move(rule), routine, std::move(run));
        c.place = CommandPlace::Tile;
        c.menu.clear();
        c.submenu.clear();
        c.applies = RuleApplies::ToVisible;
        return c;
    }

    MainCommand &item(const char *component, const QString &caption, Log log, RightsRule rule,
                      const QString &routine, CommandRun run)
    {
        return add(component, caption, log, std::move(rule), routine, std::move(run));
    }

    // A menu item that opens a submenu; the items that follow belong to it until endSubmenu().
    void submenu(const char *component, const QString &caption)
    {
        // The header is a row too, and it is added before m_submenu changes so that it stands in
        // the menu and not in itself. Opened while another submenu is active, it would land inside
        // that one; call endSubmenu() first when the two should stand side by side.
        MainCommand &c = add(component, caption, No, Always, {}, Waits);
        c.isSubmenu = true;
        // The items are tied to the header by its component name, not by its caption: the rows
        // below "Eğitim" carry "EgitimMenu".
        m_submenu = c.component;
    }

    // An item that runs the command of another item (its rule and log name stay its own).
    MainCommand &sameAs(const char *component, const QString &caption, Log log, RightsRule rule, const char *other)
    {
        const QString name = QString::fromLatin1(other);
        // Only rows added so far are searched, so the other item has to stand earlier in
        // buildTable. FiloSatTeklif1 finds cxBtnFiloTeklif because the tiles come first.
        for (const MainCommand &o : rows) {
            if (o.component == name) {
                // Taken as copies, so that nothing refers to `o` once add() may have moved the
                // rows to new memory.
                const QString routine = o.routine;
                const CommandRun run = o.run;
                return add(component, caption, log, std::move(rule), routine, run);
            }
        }
        // A misspelt name or a target placed too late stops the program when the table is built,
        // instead of leaving an item that does nothing. qFatal does not return, so no value
        // follows.
        qFatal("command table: %s runs the command of unknown item %s", component, other);
    }

private:
    // All rows are made here, from the current place and the arguments. `routine` is plain text
    // stored beside `run` and nothing compares the two, so a changed call has to be changed in
    // both.
    MainCommand &add(const char *component, const QString &caption, Log log, RightsRule rule,
                     const QString &routine, CommandRun run)
    {
        MainCommand c;
        c.place = m_place;
        c.menu = m_menu;
        c.submenu = m_submenu;
        c.component = QString::fromLatin1(component);
        c.caption = caption;
        // Needs c.component, which is set just above. For btnYP with Yes this gives "btnYP", for
        // TDT1 with As("BtnTDTForm") it gives "BtnTDTForm", and with No it stays empty.
        c.logName = log.kind == Log::Own ? c.component : log.name;
        c.rule = std::move(rule);
        c.routine = routine;
        c.run = std::move(run);
        rows.push_back(std::move(c));
        return rows.back();
    }

    QString m_menu, m_submenu;
    CommandPlace m_place = CommandPlace::Tile;
};

// The rules of the main window's user view, one per item. Where the window sets an item
// twice, the rule here is the combined outcome.
using U = t_user;

// A definition table by kind, in edit mode, without filter; edits follow the kind's write right.
CommandRun definitionList(const char *kind)
{
    // The kind is copied into a QString that the lambda owns, so the stored command does not
    // depend on the caller's pointer.
    const QString k = QString::fromLatin1(kind);
    return [k](TAnaForm &) { ShowDefinitionListByKind(0, k, false, 0, 1); };
}
// `types` lists single letters, so "AS" names the two user types A and S.
RightsRule userType(const char *types) { return Among(&U::u_type, types); }

// Adds the tiles, then the menus one after another, then the items of the menu bar. Two things
// must hold when rows are moved or added: the target of a sameAs() row stays above it, and each
// component name is used once, as FindMainCommand looks rows up by that name.
std::vector<MainCommand> buildTable()
{
    TableBuilder t;
    // Rules that several rows need are named here. tile() and item() take a rule by value, so each
    // row gets its own copy and one change here reaches all rows that use the name.
    const RightsRule claimWrite = Among(&U::claim, "Y");
    const RightsRule training = Among(&U::diger20, "OY");
    const RightsRule campaignRight = Among(&U::diger18, "OYBEA");
    const RightsRule carSales = Granted(&U::arac_sat);
    const RightsRule marketing = Among(&U::diger05, "Y");   // the whole "Pazarlama" menu
    const RightsRule reports = Granted(&U::diger07);         // the whole "Rapor" menu

    // Tiles.
    t.tile("btnIsemri", QStringLiteral("İş Emirleri"), Yes, Granted(&U::isemri), "ShowWorkOrderList(0)",
           [](TAnaForm &) { ShowWorkOrderList(0); });
    t.tile("btnYP", QStringLiteral("Yedek Parça"), Yes, Granted(&U::stok), "ShowStockList(0)",
           [](TAnaForm &) { ShowStockList(0); });
    t.tile("btnAracSatis", QStringLiteral("Araç Satış"), Yes, carSales, "ShowVehicleSales()",
           [](TAnaForm &) { ShowVehicleSales(); });
    // The only row that sets recheckOnClick, through the reference that tile() returns. Each click
    // creates a form with the main window as its argument and runs it modally; as the form frees
    // itself, the command keeps no pointer to it.
    t.tile("btnYPSiparis", QStringLiteral("YP Bayi Siparişleri"), Yes, Among(&U::al_sip, "YON"),
           "CreateTFormYPPalixTakip(main window), modal, frees itself",
           [](TAnaForm &w) { Ui().execDialog(CreateTFormYPPalixTakip(&w)); })
        .recheckOnClick = true;
    // The empty second argument names no warranty type. The rows made by warrantyType further down
    // call the same list with a letter in its place.
    t.tile("btnClaim", QStringLiteral("Garanti Talepleri"), Yes, Granted(&U::claim), "ShowWarrantyClaimList(0, \"\")",
           [](TAnaForm &) { ShowWarrantyClaimList(0, QString()); });
    t.tile("btnMerkezStok", QStringLiteral("Merkez Stok Sorgula"), Yes, Among(&U::stok, "OY"),
           "ShowCentralStockQuery(\"\", \"\", \"\")", [](TAnaForm &) { ShowCentralStockQuery({}, {}, {}); });
    t.tile("btnBayiPersonel", QStringLiteral("Bayi Personeli"), Yes, Granted(&U::personel), "PickDealerPersonnel(0)",
           [](TAnaForm &) { PickDealerPersonnel(0); });
    t.tile("ColorButton13", QStringLiteral("Potansiyel Müşteri"), No, carSales, "PickPotentialCustomer(0)",
           [](TAnaForm &) { PickPotentialCustomer(0); });
    // Both tests have to pass. SatisTeklif1 in the Pazarlama menu opens the same list through a
    // call of its own and asks for the marketing right as well, so a change to this command does
    // not reach it.
    t.tile("cxBtnFiloTeklif", QStringLiteral("Filo Satış Teklif"), Yes, Among(&U::diger14, "OY") && OrgIs({1}),
           "ShowSalesOffers(0)", [](TAnaForm &) { ShowSalesOffers(0); });
    t.tile("btnSSHFilo", QStringLiteral("Satış Sonrası Filo Müşteri Yönetimi "), Yes,
           Among(&U::diger09, "OY") && OrgIs({1, 3}), "ShowFleetCustomerMenu()", [](TAnaForm &) { ShowFleetCustomerMenu(); });
    t.tile("BtnTDTForm", QStringLiteral("TDT Formları"), Yes, Among(&U::diger17, "ONYT"),
           "ShowTechnicalSupportRequests()", [](TAnaForm &) { ShowTechnicalSupportRequests(); });
    t.tile("ColorBtnListe", QStringLiteral("Liste ve Raporlar"), No, Always, "ShowReportsLauncher()",
           [](TAnaForm &) { ShowReportsLauncher(); });
    // Either test is enough: a user of type A gets the messages without the diger16 right.
    t.tile("cxMesaj", QStringLiteral("Mesajlar"), Yes, userType("A") || Among(&U::diger16, "Y"),
           "ShowDealerMessages()", [](TAnaForm &) { ShowDealerMessages(); });
    t.tile("cxOnlineMsg", QStringLiteral("Online Çağrı"), Yes, userType("AS"), "ShowOnlineCalls(0)", [](TAnaForm &) { ShowOnlineCalls(0); });
    t.tile("btnRehber", QStringLiteral("Rehber"), Yes, Always, "ShowPhoneBook()", [](TAnaForm &) { ShowPhoneBook(); });
    t.tile("btnBakim", QStringLiteral("Bakım Destek"), Yes, Always, "ShowMaintenanceMenu()",
           [](TAnaForm &) { ShowMaintenanceMenu(); });
    // The window arrives as an argument at the click, so the table, which lives as long as the
    // program, holds no pointer to a window.
    t.tile("btnCikis", QStringLiteral("Çıkış"), No, Always, "closes the main window",
           [](TAnaForm &w) { w.close(); });
    t.tile("btnServisGrafik", QString(), Yes, Always, "opens the service-entry chart",
           [](TAnaForm &w) { w.showServiceChart(); });
    t.tile("btnSatisGrafik", QStringLiteral("Bayi Aylık Araç Satışları"), Yes, Among(&U::arac_sat, "OY"),
           "opens the sales chart", [](TAnaForm &w) { w.showSalesChart(); });
    t.tile("btnDashboard", QStringLiteral("Bayi Dashboard"), Yes, Always, "ShowDealerDashboard()",
           [](TAnaForm &) { ShowDealerDashboard(); });

    // The blank at the end is part of the text that the rows get in `menu`; code that compares the
    // menu name has to include it.
    t.menu(QStringLiteral("Kartlar "));
    t.item("Departmanlar1", QStringLiteral("Departmanlar"), No, userType("A"), "PickDepartment(0)",
           [](TAnaForm &) { PickDepartment(0); });
    t.item("Grevler1", QStringLiteral("Görevler"), No, userType("A"), "PickHqDuty(0)",
           [](TAnaForm &) { PickHqDuty(0); });
    t.item("Personeller1", QStringLiteral("Personeller"), Yes, Always, "PickHqPersonnel(0, 0)",
           [](TAnaForm &) { PickHqPersonnel(0, 0); });
    // The rows up to endSubmenu() belong to this header. They ask for the training right except
    // PersonelEgitimDurumuRaporu1, whose rule is Always, so that one does not depend on diger20.
    t.submenu("EgitimMenu", QStringLiteral("Eğitim"));
    t.item("EgitimLokasyonlari1", QStringLiteral("Eğitim Lokasyonları"), No, training, "PickTrainingLocation(0, 0)",
           [](TAnaForm &) { PickTrainingLocation(0, 0); });
    // Egitimler2 in the Servis menu copies this row's command, so this row has to stay above it
    // and a changed call takes effect in both places.
    t.item("Egitimler1", QStringLiteral("Eğitimler"), Yes, training, "PickTraining(0, 0)",
           [](TAnaForm &) { PickTraining(0, 0); });
    t.item("Egitmen1", QStringLiteral("Eğitmenler"), No, training, "PickTrainer(0, 0)",
           [](TAnaForm &) { PickTrainer(0, 0); });
    t.item("EgitimProgrami1", QStringLiteral("Eğitim Programı"), Yes, training, "PickTrainingProgramme(0, 0)",
           [](TAnaForm &) { PickTrainingProgramme(0, 0); });
    t.item("EgitimProgramRaporu1", QStringLiteral("Eğitim Programı Raporu"), No, training,
           "ShowTrainingProgrammeReport()", [](TAnaForm &) { ShowTrainingProgrammeReport(); });
    t.item("PersonelSirklasyonRaporu1", QStringLiteral("Personel Sirkülasyon Raporu"), No, training,
           "ShowPersonnelTurnoverReport()", [](TAnaForm &) { ShowPersonnelTurnoverReport(); });
    t.item("PersonelEgitimDurumuRaporu1", QStringLiteral("Personel Eğitim Durum Raporu"), No, Always,
           "ShowTrainingStatusReport()", [](TAnaForm &) { ShowTrainingStatusReport(); });
    t.endSubmenu();
    t.item("MteriAramaPeriyotlar1", QStringLiteral("Müsteri Arama Periyotlari"), No, Among(&U::parametre, "OY"),
           "ShowCallPeriods()", [](TAnaForm &) { ShowCallPeriods(); });
    t.item("MteriAnketleri1", QStringLiteral("Müsteri Anketleri"), Yes, Among(&U::parametre, "OY"),
           "ShowCustomerSurveys(0)", [](TAnaForm &) { ShowCustomerSurveys(0); });
    t.item("SorularCevaplar1", QStringLiteral("Sorular/Cevaplar"), No, Among(&U::parametre, "OY"),
           "ShowSurveyQuestions(0)", [](TAnaForm &) { ShowSurveyQuestions(0); });
    // The first argument of ShowParameterList selects the list: 1, 3, 4, 6 and 8 are opened here,
    // 5 from the Araç menu and 7 from the Kampanya menu. Each row brings its own rule, so the
    // submenu has no common right.
    t.submenu("Parametreler1", QStringLiteral("Parametreler"));
    t.item("SatSonrasYllkHedefi1", QStringLiteral("Satış Sonrası Yıllık Hedefi"), No, Among(&U::dispoz, "Y"),
           "ShowParameterList(1, 0)", [](TAnaForm &) { ShowParameterList(1, 0); });
    t.item("ClaimYaplamayacakParaListesi1", QStringLiteral("Claim Yapılamayacak Parça Listesi"), No, claimWrite,
           "ShowParameterList(3, 0)", [](TAnaForm &) { ShowParameterList(3, 0); });
    t.item("StokBirimDonusum", QStringLiteral("Stok Birim Dönüş Tablosu"), No, userType("A"),
           "ShowParameterList(4, 0)", [](TAnaForm &) { ShowParameterList(4, 0); });
    t.item("AlmHedefeDahilOlmayanParaListesi1", QStringLiteral("Alım Hedefe Dahil Olmayan Parça Listesi"), No,
           Among(&U::dispoz, "Y"), "ShowParameterList(6, 0)", [](TAnaForm &) { ShowParameterList(6, 0); });
    // Narrower than `training`, which tests the same field: of its letters O and Y only Y counts
    // here.
    t.item("PersonelGrevTanmlar1", QStringLiteral("Personel Görev Tanımları"), No, Among(&U::diger20, "Y"),
           "ShowParameterList(8, 0)", [](TAnaForm &) { ShowParameterList(8, 0); });
    t.endSubmenu();

    t.menu(QStringLiteral("Araç"));
    t.item("OnlineAraDurum1", QStringLiteral("Online Araç Durum"), Yes, Granted(&U::arac_al),
           "ShowOnlineVehicleStatus()", [](TAnaForm &) { ShowOnlineVehicleStatus(); });
    t.item("FiloMteriler1", QStringLiteral("Otomotiv Filo Müşteriler"), No, carSales, "ShowParameterList(5, 0)", [](TAnaForm &) { ShowParameterList(5, 0); });
    // The vehicle sales right alone is not enough here; the organisation test has to pass too.
    t.item("AraGmrkBedeli1", QStringLiteral("Araç Gümrük Bedeli"), No, carSales && OrgIs({1}),
           "ShowVehicleCostList(0)", [](TAnaForm &) { ShowVehicleCostList(0); });
    // Takes over the tile's command but not its rule: the tile tests diger14 and the organisation,
    // this item tests carSales. A change to the tile's rule therefore has no effect here.
    t.sameAs("FiloSatTeklif1", QStringLiteral("Filo Satış Teklif (Otomotiv)"), No, carSales, "cxBtnFiloTeklif");
    t.item("AranSiparileri1", QStringLiteral("Araç Ön Siparişleri (Otomotiv)"), No, carSales,
           "CreateTFormArcSpPO(application) once as \"FormArcSpPO\", non-modal", [](TAnaForm &main) {
               // Keeps to one form. allWidgets() also lists hidden widgets, so a form that was
               // closed but not destroyed is found by its object name and used again. The name
               // compared here must be the one the form carries, or each click would create
               // another form.
               QWidget *f = nullptr;
               for (QWidget *w : QApplication::allWidgets())
                   if (w->objectName() == QLatin1String("FormArcSpPO")) f = w;
               if (!f) f = CreateTFormArcSpPO(&main);
               f->hide();   // every opening starts from the defaults
               f->show();
               // Brings the form in front of the main window and gives it the keyboard, also when
               // it was already open behind it.
               f->raise();
               f->activateWindow();
           });
    // The order list opens on January 2004, all dealers, browsing.
    t.item("AraKesinSiparileri1", QStringLiteral("Araç Kesin Siparişleri (Otomotiv)"), No, carSales,
           "ShowVehicleOrderList(\"\", 2004, 1, 0)", [](TAnaForm &) { ShowVehicleOrderList(QString(), 2004, 1, 0); });
    // Both rights are required, arac_al for vehicles and diger04; KampanyaSorgulama1 asks for
    // diger04 alone.
    t.item("AracKart1", QStringLiteral("Araç Kartı"), Yes, Granted(&U::arac_al) && Granted(&U::diger04),
           "PickVehicle(0, 1, 0)", [](TAnaForm &) { PickVehicle(0, 1, 0); });
    // This row and the next four test the same field and letter as `marketing` but spell the rule
    // out, so a change to `marketing` does not reach them.
    t.item("AracTip1", QStringLiteral("Araç Tip"), No, Among(&U::diger05, "Y"), "PickVehicleType(0)",
           [](TAnaForm &) { PickVehicleType(0); });
    t.item("Model1", QStringLiteral("Model"), Yes, Among(&U::diger05, "Y"), "PickVehicleModel(0)",
           [](TAnaForm &) { PickVehicleModel(0); });
    t.item("Renk1", QStringLiteral("Renk"), No, Among(&U::diger05, "Y"), "PickColor(0)",
           [](TAnaForm &) { PickColor(0); });
    t.item("Aksesuar1", QStringLiteral("Aksesuar"), No, Among(&U::diger05, "Y"), "PickVehicleAccessory(0)",
           [](TAnaForm &) { PickVehicleAccessory(0); });
    t.item("TAVTarifeleri1", QStringLiteral("Tescil Masraflari"), No, Among(&U::diger05, "Y"),
           "PickRegistrationTariff(0)", [](TAnaForm &) { PickRegistrationTariff(0); });
    // The rows below open one window whose first argument selects the list: 1 to 6 in menu order,
    // then 11 for the customer groups. All of them are for user type A.
    t.submenu("PotansiyelMteri1", QStringLiteral("Potansiyel Müşteri"));
    t.item("SatinalmaTercihleri1", QStringLiteral("Satinalma Tercihleri"), No, userType("A"),
           "ShowPreferenceList(1, 0)", [](TAnaForm &) { ShowPreferenceList(1, 0); });
    t.item("TelevizyonTercihleri1", QStringLiteral("Televizyon Tercihleri"), No, userType("A"),
           "ShowPreferenceList(2, 0)", [](TAnaForm &) { ShowPreferenceList(2, 0); });
    t.item("GazeteTercihleri1", QStringLiteral("Gazete Tercihleri"), No, userType("A"), "ShowPreferenceList(3, 0)",
           [](TAnaForm &) { ShowPreferenceList(3, 0); });
    t.item("DergiTercihleri1", QStringLiteral("Dergi Tercihleri"), No, userType("A"), "ShowPreferenceList(4, 0)",
           [](TAnaForm &) { ShowPreferenceList(4, 0); });
    t.item("Meslekler1", QStringLiteral("Meslekler"), No, userType("A"), "ShowPreferenceList(5, 0)",
           [](TAnaForm &) { ShowPreferenceList(5, 0); });
    t.item("Sektrler1", QStringLiteral("Sektörler"), No, userType("A"), "ShowPreferenceList(6, 0)",
           [](TAnaForm &) { ShowPreferenceList(6, 0); });
    t.item("MteriGruplar1", QStringLiteral("Müsteri Gruplari"), No, userType("A"), "ShowPreferenceList(11, 0)",
           [](TAnaForm &) { ShowPreferenceList(11, 0); });
    t.endSubmenu();

    t.menu(QStringLiteral("Servis"));
    // Opens the same list as the tile btnIsemri under the same right, but as a separate row with
    // its own log name. A change to the tile's call or rule has to be repeated here.
    t.item("Emrizleme1", QStringLiteral("İş Emirleri"), Yes, Granted(&U::isemri), "ShowWorkOrderList(0)",
           [](TAnaForm &) { ShowWorkOrderList(0); });
    t.item("OtobusEkspertiz1", QStringLiteral("Otobüs Ekspertiz"), No, Granted(&U::exper),
           "ShowAppraisalFormList(6, 0)", [](TAnaForm &) { ShowAppraisalFormList(6, 0); });
    // The command is copied from the tile and the log name is the tile's too, but the rule is
    // written out a second time; when the letters for diger17 change, both rows need it.
    t.sameAs("TDT1", QStringLiteral("TDT Talep Formu"), As("BtnTDTForm"), Among(&U::diger17, "ONYT"), "BtnTDTForm");
    t.item("UKR1", QStringLiteral("ÜKR"), Yes, Among(&U::diger06, "Y"), "ShowQualityReportList(0)",
           [](TAnaForm &) { ShowQualityReportList(0); });
    t.item("ServisMteriHavuzu1", QStringLiteral("Servis Müşteri Havuzu"), Yes, Among(&U::dispoz, "Y"),
           "ShowServiceCustomerPool(0, 0)", [](TAnaForm &) { ShowServiceCustomerPool(0, 0); });
    // The first argument is the number of the form: 2 here, and 4, 5 and 7 in the Talep menu.
    t.item("ServisPDIFormlar1", QStringLiteral("Otobüs 1000 Km Bakım Formu"), Yes, Granted(&U::claim),
           "ShowDocumentFormList(2, 0)", [](TAnaForm &) { ShowDocumentFormList(2, 0); });
    // The picker hands its choice back through the second argument. Nothing needs the choice when
    // it is opened from the menu, so a local object takes it and is dropped.
    t.item("FRT2", QStringLiteral("Isçilikler"), Yes, Granted(&U::frtfct), "PickLabourOperation(0, result)",
           [](TAnaForm &) { TDonPara r; PickLabourOperation(0, r); });
    // The letter selects the kind of package: "B" for maintenance here, "T" for the technical
    // campaign packages in the Kampanya menu.
    t.item("ilikPaketi1", QStringLiteral("Bakim Paketleri"), Yes, Among(&U::diger22, "OY"),
           "PickServicePackage(\"B\")", [](TAnaForm &) { PickServicePackage(QStringLiteral("B")); });
    t.item("ParailikTablosu1", QStringLiteral("Parça - İşçilik Tablosu"), Yes, Always, "ShowPartLabourTable(\"\")",
           [](TAnaForm &) { ShowPartLabourTable(QString()); });
    // Runs the command of Egitimler1 but is logged as Egitimler2, so the log tells from which menu
    // it was opened.
    t.sameAs("Egitimler2", QStringLiteral("Eğitimler"), Yes, training, "Egitimler1");
    t.item("CihazAparatlar1", QStringLiteral("Cihaz ve Aparatlar"), Yes, Among(&U::depo_stok, "OY"),
           "ShowDevicesAndTools()", [](TAnaForm &) { ShowDevicesAndTools(); });
    // Menu rows keep the default of `applies`; this one is set to ToVisible like a tile, through
    // the reference that item() returns.
    t.item("TDTDokumanekleri1", QStringLiteral("TDT Döküman ekleri"), Yes, userType("A"),
           "ShowDocuments(102, 0, 0, 0)", [](TAnaForm &) { ShowDocuments(102, 0, 0, 0); })
        .applies = RuleApplies::ToVisible;
    // Passes an empty QVariant, a null, as the second argument, where the rows for 101 and 102
    // pass the number 0. The two are different values, so keep them apart when copying a row.
    t.item("KVKKDkmanEkleri1", QStringLiteral("KVKK Döküman Ekleri"), No, Granted(&U::isemri),
           "ShowDocuments(111, null, 0, 0)", [](TAnaForm &) { ShowDocuments(111, QVariant(), 0, 0); });
    t.item("BakimTakipListesi1", QStringLiteral("Bakım Hatırlatma Geri Aramaları"), No, Among(&U::dispoz, "YO"),
           "ShowMaintenanceReminderList(\"B\", 0)",
           [](TAnaForm &) { ShowMaintenanceReminderList(QStringLiteral("B"), 0); });
    t.item("MMAramaListesi1", QStringLiteral("72 Saat Müşteri Memnuniyeti Geri Aramaları  - Detay Raporu"), Yes,
           Among(&U::dispoz, "YO"), "ShowServiceCallBackList(\"S\", 0)",
           [](TAnaForm &) { ShowServiceCallBackList(QStringLiteral("S"), 0); });

    t.menu(QStringLiteral("Yedek Parça"));
    t.item("StokDuzeltme1", QStringLiteral("Stok Düzeltme/Sayım Onaylama"), Yes, userType("A"),
           "ShowStockCountSlips()", [](TAnaForm &) { ShowStockCountSlips(); });
    // This row and the next open the same window under the same right and differ only in the last
    // argument: 0 for the notification form, 2 for the request to open a part card.
    t.item("YPOnerileri1", QStringLiteral("Parça Bildirim Formu (Fiyat-Kalite-Yeni Ürün)"), Yes, Granted(&U::satis),
           "ShowPartNotifications(0, 1, 0)", [](TAnaForm &) { ShowPartNotifications(0, 1, 0); });
    t.item("YPKartAcmaTalebi1", QStringLiteral("Yedek Parça Kart Açma Talebi"), Yes, Granted(&U::satis),
           "ShowPartNotifications(0, 1, 2)", [](TAnaForm &) { ShowPartNotifications(0, 1, 2); });
    t.item("WebAksesuarSiparileri1", QStringLiteral("Web Aksesuar Siparişleri (Otomotiv)"), No,
           Among(&U::al_sip, "YON"), "ShowWebAccessoryOrders(0)", [](TAnaForm &) { ShowWebAccessoryOrders(0); });
    t.item("KargoTakip1", QStringLiteral("Kargo Takip"), Yes, Granted(&U::satis), "ShowCargoTracking(0)",
           [](TAnaForm &) { ShowCargoTracking(0); });
    // Shares command and log name with the tile btnClaim, as GarantiTalepleri1 in the Garanti menu
    // does; the three ways to the full claim list therefore carry one name in the log column.
    t.sameAs("GarantiTalepleri2", QStringLiteral("Garanti Talepleri"), As("btnClaim"), Granted(&U::claim), "btnClaim");
    t.item("IadeTalepleri1", QStringLiteral("İade Talepleri"), Yes, Granted(&U::maliyet), "ShowReturnRequests(0)",
           [](TAnaForm &) { ShowReturnRequests(0); });
    t.item("KritikStokHesaplanmListe1", QStringLiteral("Kritik Stok Hesaplanmış Liste"), No, Among(&U::stok, "Y"),
           "ShowCriticalStockList()", [](TAnaForm &) { ShowCriticalStockList(); });
    // Needs the stock right and user type A together; either one alone is not enough.
    t.item("Grup1", QStringLiteral("Grup"), No, Granted(&U::stok) && userType("A"), "PickProductGroup(0)",
           [](TAnaForm &) { PickProductGroup(0); });
    t.item("skontoOranlar1", QStringLiteral("Iskonto Oranlari (Otomotiv)"), Yes, userType("A"),
           "ShowDiscountRates(0)", [](TAnaForm &) { ShowDiscountRates(0); });
    t.item("Rabatlar1", QStringLiteral("Rabatlar (Otobüs)"), Yes, Granted(&U::stok), "ShowPartsDiscounts(0)",
           [](TAnaForm &) { ShowPartsDiscounts(0); });
    t.item("YPSipTip1", QStringLiteral("Yedek Parça Siparis Tipleri"), No, userType("A"), "ShowOrderTypes(0)",
           [](TAnaForm &) { ShowOrderTypes(0); });
    t.item("YPSiparidemeTipleri1", QStringLiteral("Y.P. Siparis Ödeme Tipleri"), No, userType("A"),
           "ShowOrderPaymentTypes(0)", [](TAnaForm &) { ShowOrderPaymentTypes(0); });
    // The second argument tells the two target rows apart: 1 for Otomotiv here, 2 for Otobüs in
    // the next row.
    t.item("YedekParcaHedefleri1", QStringLiteral("Yedek Parça Alım Hedefleri (Otomotiv)"), Yes, Granted(&U::satis),
           "ShowPartsPurchaseTargets(0, 1)", [](TAnaForm &) { ShowPartsPurchaseTargets(0, 1); });
    t.item("YedekParaAlmHedefleriOtobs1", QStringLiteral("Yedek Parça Alım Hedefleri (Otobüs)"), Yes,
           Granted(&U::satis), "ShowPartsPurchaseTargets(0, 2)", [](TAnaForm &) { ShowPartsPurchaseTargets(0, 2); });
    t.item("YedekParaSipariKotas1", QStringLiteral("Yedek Parça Sipariş Kotası"), No, Among(&U::al_sip, "YON"),
           "ShowPartsOrderQuotas(0)", [](TAnaForm &) { ShowPartsOrderQuotas(0); });
    t.item("YedekParcaBilgiMesajlari1", QStringLiteral("Yedek Parça Bilgi Mesajları"), No, Granted(&U::stok),
           "ShowPartInfoMessages(1)", [](TAnaForm &) { ShowPartInfoMessages(1); });
    // The list is editable only with the write right; a read right opens it read-only.
    t.item("mTedarikciler", QStringLiteral("Tedarikçiler"), No, Granted(&U::satis),
           "ShowDefinitionListByKind(0, \"TEDARIKCI\", false, 0, 1)", definitionList("TEDARIKCI"));
    t.item("SiparisHazirlama1", QStringLiteral("Sipariş Hazırlama"), Yes, Among(&U::al_sip, "YON"),
           "ShowPartsOrderList(\"\", 0)", [](TAnaForm &) { ShowPartsOrderList(QString(), 0); });
    t.item("YPSatisHaftalikRapor1", QStringLiteral("Yedek Parça Satış Haftalık Raporu"), No, Always,
           "ShowCallActivityReport()", [](TAnaForm &) { ShowCallActivityReport(); });
    t.item("YPSatisDetayRapor1", QStringLiteral("Yedek Parça Satış Detay Raporu"), No, Always, "ShowTelesalesReport()",
           [](TAnaForm &) { ShowTelesalesReport(); });

    t.menu(QStringLiteral("Kampanya"));
    t.item("Kampanya2", QStringLiteral("Teknik Kampanya"), Yes, Among(&U::dispoz, "YO"),
           "ShowTechnicalCampaigns(\"K\")", [](TAnaForm &) { ShowTechnicalCampaigns(QStringLiteral("K")); });
    t.item("KampanyaClaimleri1", QStringLiteral("Kampanya Claimleri"), Yes, Among(&U::dispoz, "YO"),
           "ShowCampaignClaimList(0)", [](TAnaForm &) { ShowCampaignClaimList(0); });
    t.item("KampanyaSorgulama1", QStringLiteral("Kampanya Sorgulama"), Yes, Granted(&U::diger04),
           "ShowTechnicalBulletinQuery(\"\")", [](TAnaForm &) { ShowTechnicalBulletinQuery(QString()); });
    t.item("TeknikKampanyaPaket1", QStringLiteral("Teknik Kampanya Paketleri"), Yes, Among(&U::dispoz, "YO"),
           "PickServicePackage(\"T\")", [](TAnaForm &) { PickServicePackage(QStringLiteral("T")); });
    // The three campaign lists share campaignRight and differ in two places that belong together:
    // the diger19 letters and the last argument, TS with 0, TF with 1 and TB with 2. T stands in
    // all three sets, so it fits each list.
    t.item("ServisKampanyas1", QStringLiteral("Servis Kampanyası"), Yes, campaignRight && Among(&U::diger19, "TS"),
           "ShowServiceCampaignList(0, 0)", [](TAnaForm &) { ShowServiceCampaignList(0, 0); });
    t.item("ServisFiloKampanyas1", QStringLiteral("Servis Filo Kampanyası"), Yes,
           campaignRight && Among(&U::diger19, "TF"), "ShowServiceCampaignList(0, 1)", [](TAnaForm &) { ShowServiceCampaignList(0, 1); });
    // The letter selects the statements: "S" for the service campaigns here, "B" for the counter
    // sales in BankoSatisDestekEkstresi1.
    t.item("ServisKampanyaEkstres1", QStringLiteral("Servis Kampanya Ekstresi"), Yes, campaignRight,
           "ShowServiceCampaignStatements(\"S\")", [](TAnaForm &) { ShowServiceCampaignStatements(QStringLiteral("S")); });
    t.item("KamuBankoKampanyasi1", QStringLiteral("Kamu Banko Kampanyası"), Yes,
           campaignRight && Among(&U::diger19, "TB"), "ShowServiceCampaignList(0, 2)", [](TAnaForm &) { ShowServiceCampaignList(0, 2); });
    t.item("BankoSatisDestekEkstresi1", QStringLiteral("Kamu Banko Satış Ekstresi"), Yes, campaignRight,
           "ShowServiceCampaignStatements(\"B\")", [](TAnaForm &) { ShowServiceCampaignStatements(QStringLiteral("B")); });
    // Asks whether diger18 is granted at all and not for the letters of campaignRight, so a change
    // to that rule does not touch this row.
    t.item("BakmKampanyasAralar1", QStringLiteral("Bakim Kampanyasi Yapilan Araçlar"), Yes, Granted(&U::diger18),
           "ShowMaintenanceCampaignVehicles()", [](TAnaForm &) { ShowMaintenanceCampaignVehicles(); });
    // Uses its own set for diger18, the letters of campaignRight without B, and tests the
    // organisation as well. The list is number 7 of ShowParameterList.
    t.item("OtobsServisFiloMterileri1", QStringLiteral("Otobüs Servis Filo Müşterileri"), Yes,
           OrgHasBit(2) && Among(&U::diger18, "OYEA"), "ShowParameterList(7, 0)", [](TAnaForm &) { ShowParameterList(7, 0); });
    t.item("BankoPrimRapor1", QStringLiteral("Banko Prim Rapor"), No, Always, "ShowCounterSalesBonusReport()",
           [](TAnaForm &) { ShowCounterSalesBonusReport(); });

    // In a Qt menu the ampersand makes the next letter the keyboard mnemonic. It is part of the
    // text stored in `menu`, so a comparison has to include it.
    t.menu(QStringLiteral("&Garanti"));
    t.sameAs("GarantiTalepleri1", QStringLiteral("Garanti Talepleri"), As("btnClaim"), Granted(&U::claim), "btnClaim");
    // The claim list of one warranty type; the list itself checks the claim right.
    const auto warrantyType = [&t](const char *component, const QString &caption, const char *type) {
        // The stored command keeps its own copy of the letter, because it runs long after this
        // function has returned; `t` is captured by reference and used only while the table is
        // built.
        const QString letter = QString::fromLatin1(type);
        // With type "W" the routine text becomes ShowWarrantyClaimList(0, "W"), built from the
        // same letter that the command passes, so the two cannot differ.
        t.item(component, caption, No, Always, QStringLiteral("ShowWarrantyClaimList(0, \"%1\")").arg(letter),
               [letter](TAnaForm &) { ShowWarrantyClaimList(0, letter); });
    };
    warrantyType("NormalGaranti1", QStringLiteral("Normal Garanti"), "W");
    warrantyType("IyiNiyetGarantisi1", QStringLiteral("İyi Niyet Garantisi"), "E");
    warrantyType("ParcaGarantisi1", QStringLiteral("Parça Garantisi"), "P");
    warrantyType("ModifikasyonGarantisi1", QStringLiteral("Modifikasyon Garantisi"), "S");
    warrantyType("PDIGarantisi1", QStringLiteral("PDI Garantisi"), "D");
    t.item("GarantiEkstreleri1", QStringLiteral("Garanti Ekstreleri"), Yes, claimWrite, "ShowClaimStatementList()",
           [](TAnaForm &) { ShowClaimStatementList(); });
    t.item("KontrolFormu1", QStringLiteral("Uzatılmış Garanti Kontrol Formu"), Yes, Granted(&U::claim),
           "ShowControlFormList()", [](TAnaForm &) { ShowControlFormList(); });
    t.item("ablonClaimler1", QStringLiteral("Şablon Claimler"), Yes, claimWrite, "PickClaimTemplate(0)",
           [](TAnaForm &) { PickClaimTemplate(0); });
    t.item("reticiClaimleri1", QStringLiteral("Üretici Claimleri"), Yes, claimWrite,
           "ShowManufacturerClaimList(0, \"\")", [](TAnaForm &) { ShowManufacturerClaimList(0, QString()); });
    t.item("reticiClaimalmaListesi1", QStringLiteral("Üretici Claim Çalışma Listesi"), Yes, claimWrite,
           "ShowManufacturerWorkLists(0)", [](TAnaForm &) { ShowManufacturerWorkLists(0); });
    t.item("reticiClaimDosyaHazrlama1", QStringLiteral("Üretici Claim Dosya Hazırlama"), Yes, claimWrite,
           "ShowClaimFilePreparation()", [](TAnaForm &) { ShowClaimFilePreparation(); });
    t.item("UreticiClaimSonucDosyasi1", QStringLiteral("Üretici Claim Sonuç Dosyası"), Yes, claimWrite,
           "ShowClaimResultImport()", [](TAnaForm &) { ShowClaimResultImport(); });
    t.item("GarantiDeposu1", QStringLiteral("Garanti Deposu"), Yes, claimWrite, "ShowWarrantyPartsTracking()",
           [](TAnaForm &) { ShowWarrantyPartsTracking(); });
    t.item("GarantiDosyalari1", QStringLiteral("Garanti Talep  Dosyaları"), Yes, claimWrite,
           "ShowDocuments(101, 0, 0, 0)", [](TAnaForm &) { ShowDocuments(101, 0, 0, 0); });
    // Makes a row for one claim code table, with the claim write right and the item's own log
    // name. The outer captures are used only during building; the stored command holds nothing but
    // the number. For FCT1 and 5 the routine text reads ShowClaimCodeTable(5, 0, result).
    const auto codeTable = [&](const char *component, const QString &caption, int type) {
        t.item(component, caption, Yes, claimWrite, QStringLiteral("ShowClaimCodeTable(%1, 0, result)").arg(type),
               [type](TAnaForm &) {
                   // Takes the picked code, which the menu has no use for.
                   TDonPara result;
                   ShowClaimCodeTable(type, 0, result);
               });
    };
    // The numbers are the types of the code tables and do not follow the menu order, so each has
    // to stay with its caption when rows are moved. The rows here use 1 to 9, 12 to 14 and 16 to
    // 20; 10, 11 and 15 have no row.
    codeTable("OnarmKodlar1", QStringLiteral("Operasyon Kodlari"), 4);
    codeTable("FCT1", QStringLiteral("Hata Kodlari"), 5);
    codeTable("N2", QStringLiteral("Ariza Kodlari"), 6);
    codeTable("AKodu1", QStringLiteral("A Kodu"), 1);
    codeTable("BKodu1", QStringLiteral("B Kodu"), 2);
    codeTable("CKodu1", QStringLiteral("C Kodu"), 3);
    codeTable("YedekParaGarantiDurumKodlar1", QStringLiteral("Yedek Parça Garanti Durum Kodları"), 20);
    codeTable("GarantidemeKodlar1", QStringLiteral("Garanti Ödeme Kodlari"), 7);
    codeTable("ClaimDnkodlar1", QStringLiteral("Garanti Dönüs kodlari"), 8);
    codeTable("GarantiTipleri1", QStringLiteral("Garanti Tipleri"), 9);
    t.item("GarantiKosullari1", QStringLiteral("Garanti Koşulları"), Yes, claimWrite, "ShowWarrantyConditions(0)",
           [](TAnaForm &) { ShowWarrantyConditions(0); });
    codeTable("ClaimEdilecekYerler1", QStringLiteral("Claim Edilecek Yerler"), 12);
    codeTable("JudgementKodlar1", QStringLiteral("Judgement Kodları"), 16);
    codeTable("ReasonKodlar1", QStringLiteral("Reason Kodları"), 17);
    codeTable("GarantiAraTipleri1", QStringLiteral("Garanti Araç Tipleri"), 13);
    codeTable("GarantiYetkiKodlar1", QStringLiteral("Garanti Yetki Kodları"), 14);
    // definitionList gets the kind as a string of its own, while the routine text beside it is
    // written by hand; both have to name the same kind. ClaimKalemDnmTablosu1 below and
    // mTedarikciler in the Yedek Parça menu are built the same way.
    t.item("GarantiYetkiLimitleri1", QStringLiteral("Garanti Yetki Limitleri"), Yes, claimWrite,
           "ShowDefinitionListByKind(0, \"CLAIMYETKI\", false, 0, 1)", definitionList("CLAIMYETKI"));
    t.item("ClaimKalemDnmTablosu1", QStringLiteral("Claim Kalem Dönüşüm Tablosu"), Yes, claimWrite,
           "ShowDefinitionListByKind(0, \"CLAIMIX\", false, 0, 1)", definitionList("CLAIMIX"));
    t.item("YedekParaMaliyetleri1", QStringLiteral("Yedek Parça Maliyetleri"), No, claimWrite, "ShowPartCostList(0)",
           [](TAnaForm &) { ShowPartCostList(0); });
    codeTable("GarantiDepoStatleri1", QStringLiteral("Garanti Depo Statüleri"), 18);
    codeTable("GarantimhaPersoneli1", QStringLiteral("Garanti İmha Personeli"), 19);

    t.menu(QStringLiteral("Finans/İK"));
    // A new form without a parent is created at each click and run modally. It frees itself, so no
    // pointer is kept here.
    t.item("DvizKurlar1", QStringLiteral("Döviz Kurlari"), No, Granted(&U::dov_kur),
           "CreateTFormDoviz(application) once as \"FormDoviz\", modal, frees itself",
           [](TAnaForm &) { Ui().execDialog(CreateTFormDoviz(nullptr)); });
    // E is the only letter accepted for diger12 here, and the same goes for diger13 in the next
    // row; a Y in these fields does not open them.
    t.item("BayiRiskTeminatlar1", QStringLiteral("Bayi Risk-Teminatlar"), Yes, Among(&U::diger12, "E"),
           "ShowDealerRisk()", [](TAnaForm &) { ShowDealerRisk(); });
    t.item("OnlineExtre", QStringLiteral("Bayi Online Cari Ekstre"), Yes, Among(&U::diger13, "E"),
           "ShowOnlineAccountStatement()", [](TAnaForm &) { ShowOnlineAccountStatement(); });
    // The command and the log name come from the tile btnBayiPersonel; only the rule is repeated
    // here.
    t.sameAs("BayiPersoneli1", QStringLiteral("Bayi Personeli"), As("btnBayiPersonel"), Granted(&U::personel),
             "btnBayiPersonel");
    t.item("BayiOrganizasyonemas1", QStringLiteral("Bayi Organizasyon Şeması"), Yes, Among(&U::diger20, "Y"),
           "ShowDealerOrgChart()", [](TAnaForm &) { ShowDealerOrgChart(); });
    // The three credit rows follow the vehicle sales right although they stand in the finance
    // menu.
    t.item("KrediBankalari1", QStringLiteral("Kredi Bankaları"), No, carSales, "ShowCreditBanks(0)",
           [](TAnaForm &) { ShowCreditBanks(0); });
    t.item("KrediOranlar1", QStringLiteral("Kredi Oranları"), No, carSales, "PickBankCreditRate(0, 0)",
           [](TAnaForm &) { PickBankCreditRate(0, 0); });
    t.item("KrediBasvurulari1", QStringLiteral("Kredi Başvuruları"), No, carSales, "ShowCreditApplications(0)",
           [](TAnaForm &) { ShowCreditApplications(0); });

    t.menu(QStringLiteral("Rapor"));
    t.item("MteriikayetTelefonRaporuGiri1", QStringLiteral("Bayi Kanalı Şikayet Kayıtları"), Yes, reports,
           "ShowPhoneReportList(0, 0)", [](TAnaForm &) { ShowPhoneReportList(0, 0); });

    t.menu(QStringLiteral("Talep"));
    // The first argument selects the kind of request: 1 for technical information, 2 for training
    // and 3 for complaints and wishes in the next two rows. None of them asks for a right in this
    // table.
    t.item("TeknikBilgiTalepleri1", QStringLiteral("Teknik Bilgi Talepleri"), No, Always, "ShowDealerRequests(1, 0)",
           [](TAnaForm &) { ShowDealerRequests(1, 0); });
    t.item("EitimTalepleri1", QStringLiteral("Egitim Talepleri"), No, Always, "ShowDealerRequests(2, 0)",
           [](TAnaForm &) { ShowDealerRequests(2, 0); });
    t.item("ikayetstekTalep1", QStringLiteral("Şikayet/İstek Talep"), No, Always, "ShowDealerRequests(3, 0)",
           [](TAnaForm &) { ShowDealerRequests(3, 0); });
    t.item("ZiyaretTa1", QStringLiteral("Ziyaret Takvimi"), Yes, Always, "ShowDealerVisitCalendar(0)",
           [](TAnaForm &) { ShowDealerVisitCalendar(0); });
    t.item("YatanAraTalepFormu1", QStringLiteral("Yatan Araç Takip Formu"), Yes, Always, "ShowDocumentFormList(4, 0)",
           [](TAnaForm &) { ShowDocumentFormList(4, 0); });
    t.item("yiNiyetskontoTalepFormu1", QStringLiteral("Hasar İskonto Talep Formu (PAK)"), Yes, Always,
           "ShowDocumentFormList(5, 0)", [](TAnaForm &) { ShowDocumentFormList(5, 0); });
    // Shown by the main window only while BELGEFORMTIP row 7 is active.
    t.item("YedekParcaIskontoTalepFormu1", QStringLiteral("Yedek Parça İskonto Talep Formu"), Yes, Always,
           "ShowDocumentFormList(7, 0)", [](TAnaForm &) { ShowDocumentFormList(7, 0); });

    // menu() stores only a caption and no rule, so each row of this menu carries `marketing`
    // itself. A new row without it would not be bound to that right.
    t.menu(QStringLiteral("Pazarlama"));
    t.item("AraKarlatrma1", QStringLiteral("Araç Özellikleri"), Yes, marketing, "ShowVehicleFeatures()",
           [](TAnaForm &) { ShowVehicleFeatures(); });
    t.item("AraKarlatr1", QStringLiteral("Araç Karsilastir"), Yes, marketing, "ShowBrandComparison()",
           [](TAnaForm &) { ShowBrandComparison(); });
    t.item("BayiAktifZiyaretPlan1", QStringLiteral("Bayi Aktif Ziyaret Planı"), Yes, marketing,
           "ShowDealerVisitPlans(0)", [](TAnaForm &) { ShowDealerVisitPlans(0); });
    t.item("SatisTeklif1", QStringLiteral("Filo Satış Teklif"), Yes,
           marketing && Among(&U::diger14, "OY") && OrgIs({1}), "ShowSalesOffers(0)",
           [](TAnaForm &) { ShowSalesOffers(0); });
    t.item("FiyatSirkleri1", QStringLiteral("Fiyat Sirküleri"), Yes, marketing, "ShowPriceCirculars(0)",
           [](TAnaForm &) { ShowPriceCirculars(0); });
    t.item("SatProsedrleri1", QStringLiteral("Satış Prosedürleri"), Yes, marketing, "ShowSalesProcedures(0)",
           [](TAnaForm &) { ShowSalesProcedures(0); });
    t.item("MteriPromosyonKart1", QStringLiteral("Pazarlama Müşteri Kartı"), Yes, marketing,
           "ShowMarketingCustomerCards()", [](TAnaForm &) { ShowMarketingCustomerCards(); });

    t.menu(QStringLiteral("Log"));
    t.item("VersiyonLog1", QStringLiteral("Versiyon Log"), Yes, userType("A"), "ShowVersionLog()", [](TAnaForm &) { ShowVersionLog(); });
    // The key is worked out at the click, from the login current at that time, and not when the
    // table is built. ZidarDeistir1 reads the login in the same way.
    t.item("SqlzlemeAnahtar1", QStringLiteral("Sql İzleme Anahtarı"), No, Always, "ShowMessageBoard(SqlTraceKey)",
           [](TAnaForm &) { ShowMessageBoard(SqlTraceKey(CurrentUser.login)); });
    t.item("Import1", QStringLiteral("Import"), Yes, userType("A"), "ShowExcelImport(\"STOKONER\")",
           [](TAnaForm &) { ShowExcelImport(QStringLiteral("STOKONER")); })
        .applies = RuleApplies::ToVisible;

    // Clears the menu name as well; without this call the last two items would land in the Log
    // menu.
    t.topLevel();
    t.item("ZidarDeistir1", QStringLiteral("Şifre Değiştir"), Yes, Always, "ShowPasswordChange(login, 0, \"\")",
           [](TAnaForm &) { ShowPasswordChange(CurrentUser.login, 0); });
    t.item("k1", QStringLiteral("Çıkış"), No, Always, "closes the main window", [](TAnaForm &w) { w.close(); });
    // `rows` is a member of a local object, which a plain return would copy; std::move hands the
    // vector over instead.
    return std::move(t.rows);
}

} // namespace

const std::vector<MainCommand> &MainWindowCommands()
{
    // Built at the first call and kept until the program ends. Initialisation of a local static
    // runs once, even when several threads call at the same time.
    static const std::vector<MainCommand> table = buildTable();
    return table;
}

const MainCommand *FindMainCommand(const QString &component)
{
    // Maps a component name to its row. The pointers stay good because the table is static, const
    // and complete before the index is filled. insert() replaces an earlier entry, so with a
    // repeated name the last row would be found.
    static const QHash<QString, const MainCommand *> index = [] {
        QHash<QString, const MainCommand *> h;
        for (const MainCommand &c : MainWindowCommands())
            h.insert(c.component, &c);
        return h;
    }();
    // An unknown name gives nullptr, so the caller has to test the result. The comparison is
    // case-sensitive.
    return index.value(component, nullptr);
}
