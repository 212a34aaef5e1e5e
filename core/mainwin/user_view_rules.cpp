/*
 * Turns the rights letters of a user into a visible and an enabled flag per component name; it
 * touches no widget. The rules are a table of rows, each with an effect and the names it acts on,
 * built once and shared by all callers. EvaluateUserView walks the rows from top to bottom and
 * writes into a hash whose entries start out visible and enabled. Some effects only take a flag
 * away, others overwrite it in both directions, so the outcome for a name listed in several rows
 * can depend on their order.
 */
#include "core/mainwin/user_view_rules.h"

#include "core/runtime/runtime_state.h"

// Case counts, and every letter other than "H" passes as a right, unknown ones included. Rules
// that need particular letters use in() instead: "N" is a right here but fails in(letter, "O,Y").
bool RightIsNone(const QString &letter) { return letter.isEmpty() || letter == QStringLiteral("H"); }

namespace {
bool in(const QString &letter, const char *letters)
{
    // The value has to equal one whole entry of the list. Splitting, rather than searching the
    // text, keeps a value such as "O,Y" or "," from matching.
    return !letter.isEmpty() && QString::fromLatin1(letters).split(u',').contains(letter);
}
bool none(const QString &l) { return RightIsNone(l); }

using E = RuleEffect;
using U = const t_user &;

// A name may stand in several rows, so moving a row can change who gets access. Two DisableWhen
// rows add up: AracKart1 needs a right in both arac_al (14) and diger04 (22). A later
// EnableExactly row replaces what came before: rule 19 disables Egitmen1 for a user whose u_type
// is not "A", yet rule 32 enables it again when diger20 is "O" or "Y", and disables it for an "A"
// user without those letters. EvaluateUserView goes by the place in the list, not by the leading
// number.
QList<UserViewRule> buildRules()
{
    // org_tip is compared as a whole value in rules 16, 26 and 27 but as a bit in rule 30: the
    // value 3 passes the tests in 27 and 30 and fails those in 16 and 26. In rule 30, once diger18
    // has a listed letter, diger19 picks the campaign: "S", "F" and "B" enable one item each, "T"
    // all three. Rule 16 needs its extra `applies` test, because EnableExactly would otherwise
    // give AraGmrkBedeli1 back to an org_tip 1 user from whom rule 15 has just taken it.
    return {
        {1, E::HideWhen, [](U u) { return !in(u.al_sip, "Y,O,N"); }, {"btnYPSiparis"}},
        {1, E::DisableWhen, [](U u) { return !in(u.al_sip, "Y,O,N"); },
         {"YedekParaSipariKotas1", "WebAksesuarSiparileri1", "SiparisHazirlama1"}},
        {2, E::DisableWhen, [](U u) { return none(u.satis); },
         {"YedekParcaHedefleri1", "YedekParaAlmHedefleriOtobs1", "YPOnerileri1", "YPKartAcmaTalebi1",
          "KargoTakip1", "mTedarikciler"}},
        {3, E::HideWhen, [](U u) { return none(u.isemri); }, {"btnIsemri"}},
        {3, E::DisableWhen, [](U u) { return none(u.isemri); }, {"Emrizleme1", "KVKKDkmanEkleri1"}},
        {4, E::EnableExactly, [](U u) { return in(u.diger22, "O,Y"); }, {"ilikPaketi1"}},
        {5, E::HideWhen, [](U u) { return none(u.stok); }, {"btnYP"}},
        {5, E::DisableWhen, [](U u) { return none(u.stok); }, {"Grup1", "Rabatlar1", "YedekParcaBilgiMesajlari1"}},
        {6, E::EnableExactly, [](U u) { return u.u_type == QStringLiteral("A"); }, {"StokDuzeltme1"}},
        {7, E::ShowExactly, [](U u) { return in(u.stok, "O,Y"); }, {"btnMerkezStok"}},
        {8, E::EnableExactly, [](U u) { return u.stok == QStringLiteral("Y"); },
         {"AlmHedefeDahilOlmayanParaListesi1"}},
        {9, E::EnableExactly, [](U u) { return !none(u.maliyet); }, {"IadeTalepleri1"}},
        {10, E::HideWhen, [](U u) { return none(u.claim); }, {"btnClaim"}},
        {10, E::DisableWhen, [](U u) { return none(u.claim); },
         {"KontrolFormu1", "ServisPDIFormlar1", "GarantiTalepleri1", "GarantiTalepleri2"}},
        {11, E::HideWhen, [](U u) { return none(u.personel); }, {"btnBayiPersonel"}},
        {11, E::DisableWhen, [](U u) { return none(u.personel); }, {"BayiPersoneli1"}},
        {12, E::DisableWhen, [](U u) { return none(u.dov_kur); }, {"DvizKurlar1"}},
        {13, E::DisableWhen, [](U u) { return none(u.exper); }, {"OtobusEkspertiz1"}},
        {14, E::DisableWhen, [](U u) { return none(u.arac_al); }, {"AracKart1", "OnlineAraDurum1"}},
        {15, E::HideWhen, [](U u) { return none(u.arac_sat); }, {"btnAracSatis", "ColorButton13"}},
        {15, E::DisableWhen, [](U u) { return none(u.arac_sat); },
         {"AranSiparileri1", "AraKesinSiparileri1", "FiloSatTeklif1", "FiloMteriler1", "AraGmrkBedeli1",
          "KrediBankalari1", "KrediOranlar1", "KrediBasvurulari1"}},
        {16, E::EnableExactly, [](U u) { return u.org_tip == 1; }, {"AraGmrkBedeli1"},
         [](U u) { return !none(u.arac_sat); }},
        {17, E::DisableWhen, [](U u) { return none(u.frtfct); }, {"FRT2"}},
        {18, E::DisableWhen, [](U u) { return u.claim != QStringLiteral("Y"); },
         {"OnarmKodlar1", "FCT1", "N2", "AKodu1", "BKodu1", "CKodu1", "YedekParaGarantiDurumKodlar1",
          "GarantidemeKodlar1", "ClaimDnkodlar1", "GarantiTipleri1", "ClaimEdilecekYerler1", "JudgementKodlar1",
          "ReasonKodlar1", "GarantiAraTipleri1", "GarantiYetkiKodlar1", "GarantiDepoStatleri1",
          "GarantimhaPersoneli1", "GarantiKosullari1", "ClaimKalemDnmTablosu1", "GarantiEkstreleri1",
          "reticiClaimleri1", "ablonClaimler1", "reticiClaimDosyaHazrlama1", "reticiClaimalmaListesi1",
          "UreticiClaimSonucDosyasi1", "GarantiYetkiLimitleri1", "YedekParaMaliyetleri1", "GarantiDeposu1",
          "GarantiDosyalari1", "ClaimYaplamayacakParaListesi1"}},
        {19, E::DisableWhen, [](U u) { return u.u_type != QStringLiteral("A"); },
         {"Grup1", "YPSipTip1", "YPSiparidemeTipleri1", "Departmanlar1", "Grevler1", "Egitmen1",
          "SatinalmaTercihleri1", "TelevizyonTercihleri1", "GazeteTercihleri1", "DergiTercihleri1", "Meslekler1",
          "Sektrler1", "MteriGruplar1", "skontoOranlar1", "StokBirimDonusum", "PersonelGrevTanmlar1"}},
        {20, E::DisableWhen, [](U u) { return !in(u.parametre, "O,Y"); },
         {"MteriAramaPeriyotlar1", "MteriAnketleri1", "SorularCevaplar1"}},
        {21, E::DisableWhen, [](U u) { return u.diger05 != QStringLiteral("Y"); },
         {"Model1", "Renk1", "AracTip1", "TAVTarifeleri1", "Aksesuar1", "Pazarlama1"}},
        {22, E::DisableWhen, [](U u) { return none(u.diger04); }, {"AracKart1"}},
        {23, E::DisableWhen, [](U u) { return none(u.diger07); }, {"Rapor1"}},
        {24, E::EnableExactly, [](U u) { return u.diger12 == QStringLiteral("E"); }, {"BayiRiskTeminatlar1"}},
        {24, E::EnableExactly, [](U u) { return u.diger13 == QStringLiteral("E"); }, {"OnlineExtre"}},
        {25, E::ShowExactly, [](U u) { return u.u_type == QStringLiteral("A") || u.diger16 == QStringLiteral("Y"); },
         {"cxMesaj"}},
        {25, E::ShowExactly, [](U u) { return in(u.u_type, "A,S"); }, {"cxOnlineMsg"}},
        {26, E::EnableExactly, [](U u) { return in(u.diger14, "O,Y") && u.org_tip == 1; }, {"SatisTeklif1"}},
        {26, E::ShowExactly, [](U u) { return in(u.diger14, "O,Y") && u.org_tip == 1; }, {"cxBtnFiloTeklif"}},
        {27, E::ShowExactly, [](U u) { return in(u.diger09, "O,Y") && (u.org_tip == 1 || u.org_tip == 3); },
         {"btnSSHFilo"}},
        {28, E::EnableExactly, [](U u) { return u.u_type == QStringLiteral("A"); }, {"VersiyonLog1"}},
        {28, E::ShowExactly, [](U u) { return u.u_type == QStringLiteral("A"); }, {"Import1", "TDTDokumanekleri1"}},
        {29, E::EnableExactly, [](U u) { return in(u.dispoz, "Y,O"); },
         {"Kampanya2", "KampanyaClaimleri1", "TeknikKampanyaPaket1", "BakimTakipListesi1", "MMAramaListesi1"}},
        {29, E::EnableExactly, [](U u) { return !none(u.diger04); }, {"KampanyaSorgulama1"}},
        {30, E::EnableExactly, [](U u) { return in(u.diger18, "O,Y,B,E,A") && in(u.diger19, "T,S"); },
         {"ServisKampanyas1"}},
        {30, E::EnableExactly, [](U u) { return in(u.diger18, "O,Y,B,E,A") && in(u.diger19, "T,F"); },
         {"ServisFiloKampanyas1"}},
        {30, E::EnableExactly, [](U u) { return in(u.diger18, "O,Y,B,E,A") && in(u.diger19, "T,B"); },
         {"KamuBankoKampanyasi1"}},
        {30, E::EnableExactly, [](U u) { return in(u.diger18, "O,Y,B,E,A"); },
         {"ServisKampanyaEkstres1", "BankoSatisDestekEkstresi1"}},
        {30, E::EnableExactly, [](U u) { return !none(u.diger18); }, {"BakmKampanyasAralar1"}},
        {30, E::EnableExactly, [](U u) { return (u.org_tip & 2) && in(u.diger18, "O,Y,E,A"); },
         {"OtobsServisFiloMterileri1"}},
        {31, E::ShowExactly, [](U u) { return in(u.diger17, "O,N,Y,T"); }, {"BtnTDTForm"}},
        {31, E::EnableExactly, [](U u) { return in(u.diger17, "O,N,Y,T"); }, {"TDT1"}},
        {32, E::Show, {}, {"EgitimMenu"}},
        {32, E::EnableExactly, [](U u) { return in(u.diger20, "O,Y"); },
         {"EgitimLokasyonlari1", "Egitimler1", "Egitmen1", "EgitimProgrami1", "EgitimProgramRaporu1",
          "PersonelSirklasyonRaporu1", "Egitimler2"}},
        {33, E::EnableExactly, [](U u) { return u.diger20 == QStringLiteral("Y"); },
         {"PersonelGrevTanmlar1", "BayiOrganizasyonemas1"}},
        {34, E::ShowExactly, [](U u) { return in(u.arac_sat, "O,Y"); }, {"btnSatisGrafik"}},
        {35, E::EnableExactly, [](U u) { return u.dispoz == QStringLiteral("Y"); },
         {"SatSonrasYllkHedefi1", "ServisMteriHavuzu1"}},
        {36, E::EnableExactly, [](U u) { return u.diger06 == QStringLiteral("Y"); }, {"UKR1"}},
        {37, E::EnableExactly, [](U u) { return in(u.depo_stok, "O,Y"); }, {"CihazAparatlar1"}},
        {38, E::EnableExactly, [](U u) { return u.stok == QStringLiteral("Y"); }, {"KritikStokHesaplanmListe1"}},
        {39, E::EnableExactly, [](U u) { return u.dispoz == QStringLiteral("Y"); },
         {"AlmHedefeDahilOlmayanParaListesi1"}},
    };
}
} // namespace

const QList<UserViewRule> &UserViewRules()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid; the language makes this first initialisation thread-safe.
    static const QList<UserViewRule> rules = buildRules();
    return rules;
}

QHash<QString, RightsState> EvaluateUserView(const t_user &user)
{
    QHash<QString, RightsState> state;
    for (const UserViewRule &r : UserViewRules()) {
        // A row without `applies` always counts. A skipped row leaves earlier results alone: with
        // arac_sat "H" and org_tip 1, rule 15 disables AraGmrkBedeli1 and rule 16 is passed over,
        // so it stays disabled; with arac_sat "O" and org_tip 2, rule 16 disables it.
        if (r.applies && !r.applies(user)) continue;
        // The Show row has no condition, and calling an empty std::function throws.
        const bool c = r.condition ? r.condition(user) : true;
        for (const QString &name : r.components) {
            // The first access inserts a visible and enabled entry, so a name appears in the
            // result even when the condition is false and nothing is changed.
            RightsState &s = state[name];
            switch (r.effect) {
            // Takes visibility away but never gives it back, and leaves the enabled flag as it is.
            case RuleEffect::HideWhen:
                if (c) s.visible = false;
                break;
            case RuleEffect::DisableWhen:
                if (c) s.enabled = false;
                break;
            // Writes both outcomes: a false condition disables the item even if an earlier row
            // left it enabled, a true one undoes an earlier DisableWhen.
            case RuleEffect::EnableExactly: s.enabled = c; break;
            case RuleEffect::ShowExactly: s.visible = c; break;
            case RuleEffect::Show: s.visible = true; break;
            }
        }
    }
    return state;
}
