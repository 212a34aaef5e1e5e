// The command table applied to the real main window: every item an administrator can use
// opens its window, and the window closes again, without any dialog nobody expected; items
// whose subsystem is not built stay disabled.
#include "velmora/commands.h"
#include "velmora/neighbours.h"

#include "core/db/main_connection.h"
#include "core/dm/data_module.h"
#include "core/mainwin/main_window.h"
#include "core/admin_forms/users_list.h"
#include "core/services/neighbours.h"
#include "core/runtime/runtime_state.h"
#include "tests/core/tst_startup_fixture.h"
#include "tests/velmora/administrator.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_db.h"
#include "tests/support/test_main.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// What a command opens: a modal form (run through the scripted user) or a window that stays.
struct Opens {
    // Modal forms block the click until they close, so a handler set beforehand must answer them.
    // A Window is still on screen when the click returns and is looked up afterwards. Detail opens
    // a pane inside the main window, and ClosesMainWindow leaves no form to look for, only a main
    // window that is no longer visible.
    enum Kind { Modal, Window, Detail, ClosesMainWindow } kind;
    // Left empty for Detail and ClosesMainWindow, whose checks ask the main window itself and do
    // not read the name.
    QString name;   // component name of the form
};

// Maps a command's component name to what its click must produce. Several commands may lead to one
// form: btnClaim and GarantiTalepleri1 both expect FormClaimPalxBr. A usable command without an
// entry fails its test row, while an entry whose command the current user cannot use is simply not
// looked up, because the rows come from the command table and not from this map.
const QHash<QString, Opens> &expectedWindows()
{
    // Built once, on the first call, and handed out by reference afterwards, so that the many test
    // rows do not rebuild it.
    static const QHash<QString, Opens> w{
        {u"btnRehber"_s, {Opens::Window, u"FormRehber"_s}},
        {u"btnIsemri"_s, {Opens::Modal, u"FormIEBr"_s}},
        {u"Emrizleme1"_s, {Opens::Modal, u"FormIEBr"_s}},
        {u"btnClaim"_s, {Opens::Modal, u"FormClaimPalxBr"_s}},
        {u"GarantiTalepleri1"_s, {Opens::Modal, u"FormClaimPalxBr"_s}},
        {u"GarantiTalepleri2"_s, {Opens::Modal, u"FormClaimPalxBr"_s}},
        {u"NormalGaranti1"_s, {Opens::Modal, u"FormClaimPalxBr"_s}},
        {u"IyiNiyetGarantisi1"_s, {Opens::Modal, u"FormClaimPalxBr"_s}},
        {u"ParcaGarantisi1"_s, {Opens::Modal, u"FormClaimPalxBr"_s}},
        {u"ModifikasyonGarantisi1"_s, {Opens::Modal, u"FormClaimPalxBr"_s}},
        {u"PDIGarantisi1"_s, {Opens::Modal, u"FormClaimPalxBr"_s}},
        {u"btnBakim"_s, {Opens::Window, u"BakimForm"_s}},
        {u"btnServisGrafik"_s, {Opens::Detail, {}}},
        {u"btnSatisGrafik"_s, {Opens::Detail, {}}},
        {u"ZidarDeistir1"_s, {Opens::Modal, u"FormZidarDegis"_s}},
        {u"mTedarikciler"_s, {Opens::Modal, u"FormKartListeBr"_s}},
        {u"GarantiYetkiLimitleri1"_s, {Opens::Modal, u"FormKartListeBr"_s}},
        {u"ClaimKalemDnmTablosu1"_s, {Opens::Modal, u"FormKartListeBr"_s}},
        {u"SqlzlemeAnahtar1"_s, {Opens::Modal, u"FormMesajGoster"_s}},
        {u"btnYP"_s, {Opens::Modal, u"FormStokBr"_s}},
        {u"btnMerkezStok"_s, {Opens::Modal, u"FormMerkezYPStok"_s}},
        {u"Grup1"_s, {Opens::Modal, u"FormGrupBr"_s}},
        {u"DvizKurlar1"_s, {Opens::Modal, u"FormDoviz"_s}},
        {u"cxMesaj"_s, {Opens::Window, u"FormBayiMsgList"_s}},
        {u"ColorBtnListe"_s, {Opens::Window, u"FormListe"_s}},
        {u"btnDashboard"_s, {Opens::Modal, u"FormBayiDashboard"_s}},
        {u"cxOnlineMsg"_s, {Opens::Window, u"FormMesajBr"_s}},
        {u"SatSonrasYllkHedefi1"_s, {Opens::Modal, u"FormParamsBr"_s}},
        {u"ClaimYaplamayacakParaListesi1"_s, {Opens::Modal, u"FormParamsBr"_s}},
        {u"StokBirimDonusum"_s, {Opens::Modal, u"FormParamsBr"_s}},
        {u"AlmHedefeDahilOlmayanParaListesi1"_s, {Opens::Modal, u"FormParamsBr"_s}},
        {u"PersonelGrevTanmlar1"_s, {Opens::Modal, u"FormParamsBr"_s}},
        {u"FiloMteriler1"_s, {Opens::Modal, u"FormParamsBr"_s}},
        {u"AranSiparileri1"_s, {Opens::Window, u"FormArcSpPO"_s}},
        {u"OnlineAraDurum1"_s, {Opens::Window, u"FormSapAracDurum"_s}},
        {u"AraKesinSiparileri1"_s, {Opens::Modal, u"FormAracSipVerBr"_s}},
        {u"AraGmrkBedeli1"_s, {Opens::Window, u"FormAracMaliyetList"_s}},
        {u"OtobsServisFiloMterileri1"_s, {Opens::Modal, u"FormParamsBr"_s}},
        {u"TDTDokumanekleri1"_s, {Opens::Modal, u"FormDocBr"_s}},
        {u"BtnTDTForm"_s, {Opens::Modal, u"FormTDTBr"_s}},
        {u"TDT1"_s, {Opens::Modal, u"FormTDTBr"_s}},
        {u"UKR1"_s, {Opens::Modal, u"FormbrUKR"_s}},
        {u"KontrolFormu1"_s, {Opens::Modal, u"FormKontrolBr"_s}},
        {u"KVKKDkmanEkleri1"_s, {Opens::Modal, u"FormDocBr"_s}},
        {u"GarantiDosyalari1"_s, {Opens::Modal, u"FormDocBr"_s}},
        {u"GarantiDeposu1"_s, {Opens::Window, u"FormGarantiParcaTakip"_s}},
        {u"KampanyaSorgulama1"_s, {Opens::Modal, u"FormRaporTeknikKampanya"_s}},
        {u"Departmanlar1"_s, {Opens::Modal, u"FormDeptBr"_s}},
        {u"Grevler1"_s, {Opens::Modal, u"FormGorevBr"_s}},
        {u"Personeller1"_s, {Opens::Modal, u"FormPersonelBr"_s}},
        {u"VersiyonLog1"_s, {Opens::Window, u"FormVersiyonLogBr"_s}},
        {u"AracKart1"_s, {Opens::Modal, u"FormAracBr"_s}},
        // Vehicle sales: the vehicle masters.
        {u"AracTip1"_s, {Opens::Modal, u"FormTypeBr"_s}},
        {u"Renk1"_s, {Opens::Modal, u"FormRenkBr"_s}},
        {u"FiyatSirkleri1"_s, {Opens::Window, u"FormBrFiyatSirkuler"_s}},
        {u"cxBtnFiloTeklif"_s, {Opens::Modal, u"FormSatisTeklifBr"_s}},
        {u"SatisTeklif1"_s, {Opens::Modal, u"FormSatisTeklifBr"_s}},
        {u"FiloSatTeklif1"_s, {Opens::Modal, u"FormSatisTeklifBr"_s}},
        {u"SatProsedrleri1"_s, {Opens::Window, u"FormSatisProsedurBr"_s}},
        {u"MteriPromosyonKart1"_s, {Opens::Modal, u"FormMusteriKartBr"_s}},
        {u"MteriAramaPeriyotlar1"_s, {Opens::Modal, u"FormAraPeriyotTanim"_s}},
        {u"MteriAnketleri1"_s, {Opens::Modal, u"FormAnketBr"_s}},
        {u"SorularCevaplar1"_s, {Opens::Window, u"FormSorular"_s}},
        {u"KrediBankalari1"_s, {Opens::Window, u"FormKrediBankaBr"_s}},
        {u"KrediOranlar1"_s, {Opens::Window, u"FormKrediOranBr"_s}},
        {u"KrediBasvurulari1"_s, {Opens::Window, u"FormKrediBasvuruBr"_s}},
        {u"TeknikBilgiTalepleri1"_s, {Opens::Modal, u"FormTalepBr"_s}},
        {u"EitimTalepleri1"_s, {Opens::Modal, u"FormTalepBr"_s}},
        {u"ikayetstekTalep1"_s, {Opens::Modal, u"FormTalepBr"_s}},
        {u"ZiyaretTa1"_s, {Opens::Modal, u"FormZiyaretBr"_s}},
        {u"BayiAktifZiyaretPlan1"_s, {Opens::Window, u"FormAktifBr"_s}},
        {u"SatinalmaTercihleri1"_s, {Opens::Modal, u"FormSecenekBr"_s}},
        {u"TelevizyonTercihleri1"_s, {Opens::Modal, u"FormSecenekBr"_s}},
        {u"GazeteTercihleri1"_s, {Opens::Modal, u"FormSecenekBr"_s}},
        {u"DergiTercihleri1"_s, {Opens::Modal, u"FormSecenekBr"_s}},
        {u"Meslekler1"_s, {Opens::Modal, u"FormSecenekBr"_s}},
        {u"Sektrler1"_s, {Opens::Modal, u"FormSecenekBr"_s}},
        {u"MteriGruplar1"_s, {Opens::Modal, u"FormSecenekBr"_s}},
        {u"Model1"_s, {Opens::Modal, u"FormModelBr"_s}},
        {u"btnAracSatis"_s, {Opens::Modal, u"FormSatisBakA"_s}},
        {u"ServisMteriHavuzu1"_s, {Opens::Window, u"FormSerMusHavuzBr"_s}},
        {u"ColorButton13"_s, {Opens::Modal, u"FormPotMusBr"_s}},
        {u"AraKarlatrma1"_s, {Opens::Window, u"FormAracKarsilastirma"_s}},
        {u"AraKarlatr1"_s, {Opens::Window, u"FormAracKarsilastirma2"_s}},
        {u"Aksesuar1"_s, {Opens::Modal, u"FormAksesuarBr"_s}},
        {u"TAVTarifeleri1"_s, {Opens::Modal, u"FormTAVBr"_s}},
        {u"btnBayiPersonel"_s, {Opens::Modal, u"FormPersonBr"_s}},
        {u"BayiPersoneli1"_s, {Opens::Modal, u"FormPersonBr"_s}},
        {u"EgitimLokasyonlari1"_s, {Opens::Modal, u"FormEgitimYerBr"_s}},
        {u"Egitimler1"_s, {Opens::Modal, u"FormEgitimBr"_s}},
        {u"Egitimler2"_s, {Opens::Modal, u"FormEgitimBr"_s}},
        {u"Egitmen1"_s, {Opens::Modal, u"FormEgitmenBr"_s}},
        {u"EgitimProgrami1"_s, {Opens::Modal, u"FormEgitimProgramBr"_s}},
        {u"EgitimProgramRaporu1"_s, {Opens::Window, u"FormRaporEgitimProgrami"_s}},
        {u"PersonelSirklasyonRaporu1"_s, {Opens::Window, u"FormRaporPersonelSirkulasyon2"_s}},
        {u"PersonelEgitimDurumuRaporu1"_s, {Opens::Window, u"FormRaporPersonelEgitimDurum"_s}},
        {u"Import1"_s, {Opens::Modal, u"FrmAktarim"_s}},
        {u"BayiOrganizasyonemas1"_s, {Opens::Modal, u"FormBayiOrgSema"_s}},
        {u"FRT2"_s, {Opens::Window, u"FormFRTBr"_s}},
        {u"btnCikis"_s, {Opens::ClosesMainWindow, {}}},
        {u"k1"_s, {Opens::ClosesMainWindow, {}}},
        // Warranty claims: the code tables, the warranty conditions and the part costs.
        {u"OnarmKodlar1"_s, {Opens::Modal, u"FormFctBr"_s}},
        {u"FCT1"_s, {Opens::Modal, u"FormFctBr"_s}},
        {u"N2"_s, {Opens::Modal, u"FormFctBr"_s}},
        {u"AKodu1"_s, {Opens::Modal, u"FormFctBr"_s}},
        {u"BKodu1"_s, {Opens::Modal, u"FormFctBr"_s}},
        {u"CKodu1"_s, {Opens::Modal, u"FormFctBr"_s}},
        {u"YedekParaGarantiDurumKodlar1"_s, {Opens::Modal, u"FormFctBr"_s}},
        {u"GarantidemeKodlar1"_s, {Opens::Modal, u"FormFctBr"_s}},
        {u"ClaimDnkodlar1"_s, {Opens::Modal, u"FormFctBr"_s}},
        {u"GarantiTipleri1"_s, {Opens::Modal, u"FormFctBr"_s}},
        {u"ClaimEdilecekYerler1"_s, {Opens::Modal, u"FormFctBr"_s}},
        {u"JudgementKodlar1"_s, {Opens::Modal, u"FormFctBr"_s}},
        {u"ReasonKodlar1"_s, {Opens::Modal, u"FormFctBr"_s}},
        {u"GarantiAraTipleri1"_s, {Opens::Modal, u"FormFctBr"_s}},
        {u"GarantiYetkiKodlar1"_s, {Opens::Modal, u"FormFctBr"_s}},
        {u"GarantiDepoStatleri1"_s, {Opens::Modal, u"FormFctBr"_s}},
        {u"GarantimhaPersoneli1"_s, {Opens::Modal, u"FormFctBr"_s}},
        {u"GarantiKosullari1"_s, {Opens::Window, u"FormGrnKosulBr"_s}},
        {u"YedekParaMaliyetleri1"_s, {Opens::Window, u"FormStokMaliyetList"_s}},
        // Spare parts: the order tables, the part-labour table, dealer risk and the statement.
        {u"skontoOranlar1"_s, {Opens::Modal, u"FormIskontoBr"_s}},
        {u"Rabatlar1"_s, {Opens::Modal, u"FormRabatBr"_s}},
        {u"YPSipTip1"_s, {Opens::Modal, u"FormSipTipBr"_s}},
        {u"YPSiparidemeTipleri1"_s, {Opens::Modal, u"FormSipOdeBr"_s}},
        {u"YedekParaSipariKotas1"_s, {Opens::Modal, u"FormKotaBr"_s}},
        {u"YedekParcaHedefleri1"_s, {Opens::Modal, u"FormHedefBr"_s}},
        {u"YedekParaAlmHedefleriOtobs1"_s, {Opens::Modal, u"FormHedefBr"_s}},
        {u"ParailikTablosu1"_s, {Opens::Window, u"FormYpFrtBr"_s}},
        {u"CihazAparatlar1"_s, {Opens::Window, u"FormCihazAparat"_s}},
        {u"BakimTakipListesi1"_s, {Opens::Modal, u"FormBakimTakipList"_s}},
        {u"MMAramaListesi1"_s, {Opens::Modal, u"FormServisTakipList"_s}},
        {u"MteriikayetTelefonRaporuGiri1"_s, {Opens::Window, u"FormTelrpBr"_s}},
        {u"BayiRiskTeminatlar1"_s, {Opens::Window, u"FormRisk"_s}},
        {u"OnlineExtre"_s, {Opens::Window, u"FormSapCariEkstre"_s}},
        // Spare parts: notifications, information messages, return requests and stock vouchers.
        {u"YPOnerileri1"_s, {Opens::Window, u"FormStokOnerBr"_s}},
        {u"YPKartAcmaTalebi1"_s, {Opens::Window, u"FormStokOnerBr"_s}},
        {u"YedekParcaBilgiMesajlari1"_s, {Opens::Window, u"FormInfoBr"_s}},
        {u"IadeTalepleri1"_s, {Opens::Modal, u"FormIadeTalepBr"_s}},
        {u"StokDuzeltme1"_s, {Opens::Modal, u"FormBrStokDuzeltme"_s}},
        {u"SiparisHazirlama1"_s, {Opens::Window, u"FormSipVerBak"_s}},
        {u"YPSatisHaftalikRapor1"_s, {Opens::Window, u"FormCallReport"_s}},
        {u"YPSatisDetayRapor1"_s, {Opens::Window, u"FormCallReportSales"_s}},
        {u"btnYPSiparis"_s, {Opens::Modal, u"FormYPPalixTakip"_s}},
        // Packages and service campaigns.
        {u"ilikPaketi1"_s, {Opens::Modal, u"FormIPaketBak"_s}},
        {u"TeknikKampanyaPaket1"_s, {Opens::Modal, u"FormIPaketBak"_s}},
        {u"Kampanya2"_s, {Opens::Modal, u"FormKampanya2"_s}},
        {u"OtobusEkspertiz1"_s, {Opens::Window, u"FormOBEkspertizFormBr"_s}},
        {u"ServisPDIFormlar1"_s, {Opens::Window, u"FormBelgeFormBr"_s}},
        {u"YatanAraTalepFormu1"_s, {Opens::Window, u"FormBelgeFormBr"_s}},
        {u"yiNiyetskontoTalepFormu1"_s, {Opens::Window, u"FormBelgeFormBr"_s}},
        {u"YedekParcaIskontoTalepFormu1"_s, {Opens::Window, u"FormBelgeFormBr"_s}},
        {u"ServisKampanyas1"_s, {Opens::Modal, u"FormKampIEBak"_s}},
        {u"ServisFiloKampanyas1"_s, {Opens::Modal, u"FormKampIEBak"_s}},
        {u"KamuBankoKampanyasi1"_s, {Opens::Modal, u"FormKampIEBak"_s}},
        {u"ServisKampanyaEkstres1"_s, {Opens::Window, u"FormMKampEkstre"_s}},
        {u"BankoSatisDestekEkstresi1"_s, {Opens::Window, u"FormMKampEkstre"_s}},
        {u"BakmKampanyasAralar1"_s, {Opens::Window, u"FormBakimKampanya"_s}},
        {u"BankoPrimRapor1"_s, {Opens::Modal, u"FormBankoPrim"_s}},
        // The manufacturer side: templates, work lists, the claim file and the result files.
        {u"ablonClaimler1"_s, {Opens::Window, u"FormClaimSablonBr"_s}},
        {u"reticiClaimalmaListesi1"_s, {Opens::Window, u"FormClaimUrtExtreBr"_s}},
        {u"KampanyaClaimleri1"_s, {Opens::Window, u"FormClServisKampanya"_s}},
        {u"reticiClaimDosyaHazrlama1"_s, {Opens::Modal, u"FormClaimSend"_s}},
        {u"UreticiClaimSonucDosyasi1"_s, {Opens::Modal, u"FormClaimResult"_s}},
        // Manufacturer claims and the dealer warranty statements.
        {u"reticiClaimleri1"_s, {Opens::Modal, u"FormClaimClaimBr"_s}},
        {u"GarantiEkstreleri1"_s, {Opens::Window, u"FormEkstre"_s}},
        // Spare parts: critical stock, cargo tracking and the web accessory orders.
        {u"KritikStokHesaplanmListe1"_s, {Opens::Window, u"FormKritikStokList"_s}},
        {u"KargoTakip1"_s, {Opens::Window, u"FormKargoTakipList"_s}},
        {u"WebAksesuarSiparileri1"_s, {Opens::Window, u"FormAksesuarSipList"_s}},
        // The after-sales fleet customer menu.
        {u"btnSSHFilo"_s, {Opens::Window, u"FormFiloMusteriMenu"_s}},
    };
    return w;
}

// Finds an open window by its object name. Hidden windows are passed over, so a form that was
// closed earlier but still exists is not taken for one the click has just opened. Returns null
// when no visible window carries the name, which the callers test before they use the result.
QWidget *topLevel(const QString &name)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible())
            return w;
    return nullptr;
}

// The picture is named after the command and not after the form, so commands that share a form do
// not overwrite each other's picture: btnClaim gives commands_btnClaim.png and GarantiTalepleri1
// gives commands_GarantiTalepleri1.png, although both show FormClaimPalxBr.
void saveScreen(QWidget *w, const QString &component)
{
    SaveScreenshot(w, u"commands_"_s + component + u".png"_s);
}

} // namespace

// The connections, the current user and the neighbour services are process-wide and set up once
// for all tests, whereas the tests that need a main window build their own. A test that changes
// shared state has to put it back, as companionProgramsStart does with the services.
class TstCommandsGui : public QObject {
    Q_OBJECT
    std::unique_ptr<StartupTestEnv> env;

private Q_SLOTS:
    void initTestCase()
    {
        // Created before the connections are opened and held in a member, so it lasts until the
        // test object itself is destroyed, which is after cleanupTestCase.
        env = std::make_unique<StartupTestEnv>();
        DM1().Database1().open(TestDatabase::instance().appSettings(TestDatabase::instance().firmSchema()));
        // Only the address is handed over, so the data module's connection has to stay in place
        // until cleanupTestCase sets the main connection back to null.
        SetMainConnection(&DM1().Database1());
        // The call-back lists run on the second connection, as after the full start-up.
        DM1().UniConnection1().open(TestDatabase::instance().appSettings(TestDatabase::instance().firmSchema()));
        // The web accessory orders run on the third connection.
        DM1().ADOConnection1().open(TestDatabase::instance().appSettings(TestDatabase::instance().firmSchema()));
        // The administrator must be in place before the data functions run, since they filter the
        // table by CurrentUser. Qt Test calls them after initTestCase, so setting the user here is
        // early enough.
        CurrentUser = CommandTestAdministrator();
        ConnectNeighbours();   // the commands that the maintenance menu takes from the subsystems
    }
    void cleanupTestCase()
    {
        // Withdraws the pointer to the data module's connection and puts an empty user back, so
        // that neither outlives the tests that needed them.
        SetMainConnection(nullptr);
        CurrentUser = t_user();
    }

    // The rows come from the command table itself, so a command that becomes usable for this user
    // gets its test without a change here; what does need a change is expectedWindows(), or the
    // new row fails at once.
    void everyUsableCommandOpensAndCloses_data()
    {
        QTest::addColumn<QString>("component");
        for (const MainCommand &c : MainWindowCommands())
            if (CommandAvailable(c, CurrentUser))
                QTest::newRow(qPrintable(c.component)) << c.component;
    }

    // Takes one command through its whole life: the window must offer it, the click must produce
    // what expectedWindows() says, and that must go away again. A new main window is built for
    // each row, so a pane left open or a window closed by one command cannot affect the next.
    void everyUsableCommandOpensAndCloses()
    {
        QFETCH(QString, component);
        // Asked before value(), which would answer an unknown name with a default entry: Modal
        // with an empty form name. The test would then fail later with a misleading reason.
        QVERIFY2(expectedWindows().contains(component), "a usable command without an expected window");
        const Opens opens = expectedWindows().value(component);

        // Declared before the main window and therefore destroyed after it, so the scripted user
        // is still there while the window is torn down.
        ScriptedUiScope ui;
        TAnaForm mainWindow;
        ApplyMainWindowCommands(mainWindow);
        mainWindow.show();
        // CommandAvailable selected this row, but the window has its own view of the rights.
        // Checking here separates a disabled item from a click that opened nothing.
        QVERIFY(mainWindow.isComponentEnabled(component));
        // Switched on once the window is built and shown, so that it covers the click and the
        // closing that follow.
        ui->setFailOnMessage(true);
        // Both are filled by the dialog handler while the click is still running, and are read
        // after it. The handler holds references to them, so they have to live in this function. A
        // form without a Memo1 leaves memo empty.
        bool shown = false;
        QString memo;
        // The handler has to be registered before the click, because a modal form returns control
        // only when it is closed. For the other kinds none is registered, so a dialog that appears
        // there has no expected answer.
        if (opens.kind == Opens::Modal) {
            ui->onDialog(opens.name, [&](QDialog *d) {
                shown = d->isVisible();
                // The text is copied while the dialog is open, since the form may be gone once the
                // click returns. Any form with a Memo1 fills the variable, but only one command
                // compares it below.
                if (auto *m = d->findChild<QPlainTextEdit *>(u"Memo1"_s))
                    memo = m->toPlainText();
                saveScreen(d, component);
                // Leaves the form with the result of a cancel, so opening each form in turn does
                // not accept anything in it.
                return int(QDialog::Rejected);
            });
        }

        mainWindow.click(component);

        switch (opens.kind) {
        case Opens::Modal:
            // Stays false if no dialog of the expected name came up, because then the handler
            // above was not called. A form opened under another name therefore fails here too.
            QVERIFY(shown);
            break;
        case Opens::Window: {
            // A guarded pointer, because closing may delete the window. It then turns null instead
            // of dangling, and the wait below can test it without touching freed memory.
            QPointer<QWidget> w = topLevel(opens.name);
            QVERIFY2(w, "the window did not open");
            saveScreen(w, component);
            w->close();
            // Deletion or hiding may need the event loop, which this macro keeps running while it
            // repeats the test. Either outcome counts as closed: a window that deletes itself and
            // one that is merely hidden for reuse.
            QTRY_VERIFY(!w || !w->isVisible());
            break;
        }
        case Opens::Detail:
            // The pane has no window of its own, so its state is asked of the main window, and the
            // picture shows the main window with the pane in it. Closing must also change that
            // state back.
            QVERIFY(mainWindow.detailOpen());
            saveScreen(&mainWindow, component);
            mainWindow.closeDetail();
            QVERIFY(!mainWindow.detailOpen());
            break;
        case Opens::ClosesMainWindow:
            // Nothing is left to close and no picture is taken, as the window is already hidden at
            // this point.
            QVERIFY(!mainWindow.isVisible());
            break;
        }
        // This command's form carries a computed text, so opening it is not enough: the memo must
        // hold exactly what SqlTraceKey gives for the login of the current user.
        if (component == u"SqlzlemeAnahtar1"_s)
            QCOMPARE(memo, SqlTraceKey(CurrentUser.login));
        // Asked last, after the form is closed, so that a dialog raised by the closing itself is
        // counted as well as one raised by the click.
        QVERIFY(ui->drained());
        QCOMPARE(ui->unexpected(), 0);
    }

    // The master data opens from the main window through "Bakım Destek": each master-data
    // item of the maintenance menu opens its form.
    void maintenanceMenuOpensMasterData_data()
    {
        // The object name of a button or of an action inside the maintenance menu. The row's label
        // is only for the test report and takes no part in the lookup.
        QTest::addColumn<QString>("item");
        // Must match how the form is run: true has it answered by a handler during the click,
        // false has it looked up among the open windows afterwards. With the wrong value the form
        // is sought in the wrong way and the row fails.
        QTest::addColumn<bool>("modal");
        QTest::addColumn<QString>("form");
        QTest::newRow("Bayiler") << u"btnBayiler"_s << false << u"FormServisler"_s;
        QTest::newRow("Servisler") << u"Servisler1"_s << false << u"FormServisler"_s;
        QTest::newRow("Firma Bilgileri") << u"FirmaBilgileri1"_s << true << u"EczBilgiForm"_s;
        QTest::newRow("Genel Parametreler") << u"Parametreler1"_s << true << u"FormParam"_s;
        QTest::newRow("Bayi Senkronizasyon Logu") << u"BayilemLogu1"_s << false << u"FormSyncLog"_s;
        QTest::newRow("Kullanıcı Hakları") << u"btnYetkiler"_s << true << u"FormKullaniciHak"_s;
        QTest::newRow("RTT Fiyatlandırma") << u"FRTFiyatlandrma1"_s << false << u"FormFytListFRT"_s;
        QTest::newRow("Sipariş Parametre Matrisi") << u"SipariParametreMatrisi1"_s << false << u"FormStokAyPrm"_s;
        QTest::newRow("Core Stok Girişi") << u"btnCoreStok"_s << false << u"FormCoreStok"_s;
        QTest::newRow("Araç Durum Import") << u"AraDurumImport1"_s << false << u"FormMMAktar"_s;
    }

    // Works in two stages, since the items belong to the menu window and not to the main window:
    // btnBakim opens BakimForm, then the item is found inside it and pressed. The form is closed
    // before the menu.
    void maintenanceMenuOpensMasterData()
    {
        QFETCH(QString, item);
        QFETCH(bool, modal);
        QFETCH(QString, form);
        ScriptedUiScope ui;
        TAnaForm mainWindow;
        ApplyMainWindowCommands(mainWindow);
        mainWindow.show();
        ui->setFailOnMessage(true);
        // The maintenance menu is a window that stays, so this click returns while it is open and
        // its children can be searched.
        mainWindow.click(u"btnBakim"_s);
        QPointer<QWidget> menu = topLevel(u"BakimForm"_s);
        QVERIFY2(menu, "the maintenance menu did not open");
        bool shown = false;
        // Registered before the item is pressed, for the same reason as with the commands: a modal
        // form holds up the press until it is answered.
        if (modal)
            ui->onDialog(form, [&](QDialog *d) {
                shown = d->isVisible();
                return int(QDialog::Rejected);
            });
        // An item may be a push button or a menu action, and the row does not say which, so
        // buttons are tried first. The enabled state is checked separately because click() on a
        // disabled button does nothing, which would otherwise look like a form that failed to
        // open.
        if (auto *button = menu->findChild<QPushButton *>(item)) {
            QVERIFY(button->isEnabled());
            button->click();
        } else {
            auto *action = menu->findChild<QAction *>(item);
            // Also catches a name that is neither a button nor an action: the pointer is then null
            // and the test stops before it is used.
            QVERIFY(action && action->isEnabled());
            action->trigger();
        }
        if (modal) {
            QVERIFY(shown);
        } else {
            QPointer<QWidget> w = topLevel(form);
            QVERIFY2(w, "the form did not open");
            w->close();
            QTRY_VERIFY(!w || !w->isVisible());
        }
        // Closed before the final counts, so that a dialog raised by leaving the menu would still
        // be noticed.
        menu->close();
        QVERIFY(ui->drained());
        QCOMPARE(ui->unexpected(), 0);
    }

    // The companion programs start from the program folder without waiting; an open users
    // window is brought to the front instead of starting the administration program again; a
    // start that fails is told.
    void companionProgramsStart()
    {
        // A copy by value, since the connecting call below writes into the shared object. The
        // personnel picker is a separate global outside that structure and needs its own copy.
        const NeighbourServices saved = Neighbours();
        const auto savedPick = g_pickHqPersonnel;
        ConnectNeighbours();
        // Checks that both entries are set before the steps below call them, so a missing one
        // shows as a failed check and not as a call to nothing.
        QVERIFY(bool(Neighbours().startConnectionSetup) && bool(Neighbours().startRightsAdministration));
        QVERIFY(bool(Neighbours().showExcelImport));   // cargo tracking's and the vehicle cost list's "Excelden Al"
        // The reports launcher's attendance reports and personnel lists.
        QVERIFY(bool(Neighbours().getAttendanceCriteria) && bool(Neighbours().showAttendanceReport));
        QVERIFY(Neighbours().personnelListsMenu && Neighbours().personnelListsMenu()->objectName() == u"FormPersonelListeler"_s);
        delete Neighbours().personnelListsMenu();
        {
            // The block ends the scripted user, with its list of started programs, before the
            // saved services are put back.
            ScriptedUiScope ui;
            Neighbours().startConnectionSetup();
            Neighbours().startRightsAdministration();
            QCOMPARE(ui->startedPrograms.size(), 2);
            // Each start is recorded as a list with the program path first. A size of 1 therefore
            // means that no arguments were passed, and only the end of the path is compared, so
            // the folder may differ between machines.
            QVERIFY(ui->startedPrograms[0].value(0).endsWith(u"/srvsetup"_s) && ui->startedPrograms[0].size() == 1);
            QVERIFY(ui->startedPrograms[1].value(0).endsWith(u"/Zidar"_s) && ui->startedPrograms[1].size() == 1);
            // A plain dialog stands in for the users window. Its title is the only thing set on
            // it, so that is what the routine has to recognise it by.
            QDialog users;
            users.setWindowTitle(u"Kullanıcı Hakları"_s);
            users.show();
            Neighbours().startRightsAdministration();
            // Two starts were recorded above, and the third request found the open dialog, so the
            // count stays at 2 where another start would have made it 3.
            QCOMPARE(ui->startedPrograms.size(), 2);
            users.close();
            // From here on starting a program fails, so the next request has to end in the message
            // checked below. It uses the connection setup, which the users window does not
            // concern.
            ui->setProgramsStart(false);
            Neighbours().startConnectionSetup();
            QVERIFY(ui->shown(u"srvsetup programı başlatılamadı."_s));
        }
        Neighbours() = saved;
        g_pickHqPersonnel = savedPick;
    }

    // Every item of the table exists in the window; an item is enabled exactly when it has an
    // entry and both the window's rights view and the table's rule allow it, so items whose
    // subsystem is not built stay disabled even for an administrator.
    void itemsWithoutEntryStayDisabled()
    {
        ScriptedUiScope ui;
        TAnaForm mainWindow;
        ApplyMainWindowCommands(mainWindow);
        // Called after the commands are applied, so the comparison below sees the state that
        // results from both steps.
        mainWindow.user_view();
        int disabled = 0;
        for (const MainCommand &c : MainWindowCommands()) {
            // A submenu only leads to further items, so the rule about an item's own entry is not
            // tested on it.
            if (c.isSubmenu)
                continue;
            // Comes first so that a name in the table which the window does not know is reported
            // as missing, and not as a wrong enabled state.
            QVERIFY2(mainWindow.component(c.component), qPrintable(c.component));
            // Compared for equality, so both directions fail: an item left enabled without a right
            // or an entry, and one left disabled although everything allows it.
            const bool expected = CommandAvailable(c, CurrentUser) && mainWindow.rightsEnabled(c.component);
            QVERIFY2(mainWindow.isComponentEnabled(c.component) == expected, qPrintable(c.component));
            if (!c.isConnected())
                ++disabled;
        }
        // Makes sure that the disabled side was really exercised. If every item of the table had
        // an entry, the loop could pass without having met one that must stay disabled, and this
        // line would fail.
        QVERIFY(disabled > 0);
        mainWindow.show();
        saveScreen(&mainWindow, u"AnaForm"_s);
    }
};

// The moc output is included after this line because the Q_OBJECT class is declared in this source
// file and not in a header.
VELMORA_TEST_MAIN(TstCommandsGui)
#include "tst_commands_gui.moc"
