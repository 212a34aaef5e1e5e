#pragma once
// Entry routines of the spare-parts subsystem that the main window and the other
// subsystems call. Modes: 0 browse (no "Seç"), 1 select ("Seç" shown, modal).
// Every routine checks its own right where noted and shows its messages through Ui().

#include "core/runtime/records.h"

#include <QString>
#include <optional>

class QDialog;
class QWidget;

// Account list "CARİ KAYITLARI", modal; restricted to one CARI_GRP_KOD letter when given
// (empty = all groups). Nothing chosen: an empty CariKod.
TypeCari PickAccountRecord(int mode, const QString &accountGroup);

// The account list with every account read at once and no group filter. Returns the chosen
// CARI_KOD; empty when nothing was chosen.
QString PickAnyAccount(int mode);

// The account list starting empty (nothing read before a search), group filter available.
// Returns the chosen CARI_KOD; empty when nothing was chosen.
QString PickAccount(int mode);

// Account card "Cari Kayıt", modal: the account `code` (edited when it exists, otherwise a
// new row), or a new account with an editable code. Needs `cari` "Y" ("Cari Kart Açmaya
// Yetkiniz Yok!"). Returns the saved code after "&Sakla"; empty otherwise.
QString EditAccountCard(const QString &code, bool newAccount);

// "Yedek Parçaya Göre Arıza Seç": the TARIZPAR fault codes of one part, modal.
// Returns the chosen IZP_KODU; empty when closed without "Seç".
QString PickFaultCodeByPart(const QString &partCode);

// Product group list GRUP, modal. Returns the chosen group code; empty when nothing chosen.
QString PickProductGroup(int mode);

// Product group record form "ÜRÜN GRUBU ADI KAYIT KARTI", modal: a new group, or the group
// `code` to change. Returns the saved code; empty when cancelled.
QString EditProductGroup(const QString &code, bool newRecord);

// Stock card "Stok Kayıt", modal: a new part, or the part with `stokNo`. Returns the card's
// part code when left with "&Vazgeç"; empty when the window was closed otherwise.
QString EditStockCard(bool newPart, double stokNo);

// Price history "Fiyat Geçmişi" of a part code (read only); mode > 0 picks and returns the
// chosen ROW_ID as text, empty otherwise.
QString ShowPriceHistory(const QString &partCode, int mode);

// The exchange-rate form as a rate picker, positioned on `currency` (may be empty): the
// chosen selling rate in lira, or nothing when closed without "Seç".
std::optional<double> PickExchangeRate(QWidget *owner, const QString &currency);

// Stock list "STOK KAYITLARI", modal. Nothing chosen: StokNo -1 and empty texts.
TypeStok PickStockItem(int mode);

// Cargo tracking list (key BELGE_NO); browse mode non-modal. Returns the chosen BELGE_NO
// (select mode); empty otherwise.
QString ShowCargoTracking(int mode);

// Single window "FormMerkezYPStok": the headquarters parts-stock query. Needs `stok` "O" or
// "Y" (otherwise nothing opens). With a part code it is filled in and queried at once.
void ShowCentralStockQuery(const QString &partCode, const QString &dealerCode, const QString &workOrderNo);

// Single window "FormCoreStok": core-stock entry.
void ShowCoreStockEntry();

// Single window "FormKritikStokList": the critical-stock list.
void ShowCriticalStockList();

// "Online Back Order Raporu", modal: the back orders of the dealer in its box, else of
// `dealerCode`, else of the installation; organisation above 0 set and locked. Needs `al_sip`
// "Y", "O" or "N" (otherwise nothing opens).
void BoDurumGoster(const QString &dealerCode, int orgType);

// Single window "FormAtilSorgula": the dealers' idle stock of the last 15 days.
void ShowIdleStockQuery();

// Single window "FormRisk": dealer risk and collateral.
void ShowDealerRisk();

// Automotive parts discount rates ISKORAN, modal; read-only unless u_type is "A".
TSorgu ShowDiscountRates(int mode);

// Single window "FormSapCariEkstre": the online dealer account statement.
void ShowOnlineAccountStatement();

// Parts order payment types SIPODE, modal. The pick is in Tip1; SorguInt -1 when nothing chosen.
TSorgu ShowOrderPaymentTypes(int mode);

// Parts order types SIPTIP, modal. The pick is in Tip1; SorguInt -1 when nothing chosen.
TSorgu ShowOrderTypes(int mode);

// Parts information messages of one type; type 1 needs `stok` "Y" ("Yetkiniz Yok!").
void ShowPartInfoMessages(int infoType);

// The part-labour table STOKFRT of one labour model (empty or "ZZ" = all models);
// refused with "Yetkiniz Yok!" when `frtfct` is "H".
void ShowPartLabourTable(const QString &labourModelCode);

// STOKONER list: request type 2 card-opening requests, any other the part notifications;
// statusFilter 1 presets the status filter to 1. Needs `al_sip` "Y", "O" or "N".
// Returns the chosen ROW_ID in select mode; -1 when refused or nothing chosen.
int ShowPartNotifications(int mode, int statusFilter, int requestType);

// Bus parts discounts RABAT, modal.
TSorgu ShowPartsDiscounts(int mode);

// Order window "Verilen Siparisler", modal: the order `orderNo`, or a new order for -1.
// Needs `al_sip` "Y" (otherwise -1 and nothing shown). Returns the order number when the
// window was closed with "Kapat", -1 otherwise.
double SiparisAc(double orderNo);

// The campaign parts list "YP. Kampanya Listesi" for an organisation, non-modal (the order
// window opens it bound to itself; from here no lines can be transferred).
void ShowCampaignPartsList(int organisation);

// Given parts orders "Verilen Siparişler". Needs `al_sip` "Y" or "O" (otherwise nothing
// opens). Tag 0 shows the list non-modally; other tags modally, returning the chosen order
// number or -1.
int ShowPartsOrderList(const QString &dealerCode, int tag, bool multiSelect = false);

// Quarterly material order quotas BAYIYPKOTA ("Malzeme Kota"), modal; SorguInt -1 when
// nothing chosen.
TSorgu ShowPartsOrderQuotas(int mode);

// Dealers' parts purchase targets, modal. Organisation 1 automotive (periods 1-12),
// 2 bus (periods 13-24). SorguInt -1 when nothing chosen.
TSorgu ShowPartsPurchaseTargets(int mode, int organisation);

// Parts return requests, modal. Returns the chosen request number; -1 when nothing chosen
// or when `maliyet` is "H".
int ShowReturnRequests(int mode);

// The dealers' stock-count and correction slips for approval, modal. Returns the chosen
// value or -1.
int ShowStockCountSlips();

// Parts stock list TFormStokBr, modal. Returns the chosen STOK_NO in select mode, else -1.
double ShowStockList(int mode);

// Web accessory orders (STATU below 90 unless all are requested); browse mode non-modal.
// Returns the chosen SIP_ID as text; empty otherwise.
QString ShowWebAccessoryOrders(int mode);

// Form classes that callers create themselves; each factory returns the form with its
// component name set, owned by `owner`.
// TFormDoviz "FormDoviz": exchange rates; shown modally, frees itself when closed.
QDialog *CreateTFormDoviz(QWidget *owner);
// TFormFytListFRT "FormFytListFRT": labour pricing; shown non-modally.
QWidget *CreateTFormFytListFRT(QWidget *owner);
// TFormStokAyPrm "FormStokAyPrm": the order parameter matrix; shown non-modally.
QWidget *CreateTFormStokAyPrm(QWidget *owner);
// TFormYPPalixTakip: headquarters follow-up of dealer parts orders; shown modally,
// frees itself when closed.
QDialog *CreateTFormYPPalixTakip(QWidget *owner);
