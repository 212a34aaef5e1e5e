#pragma once
// Entry routines of the vehicle sales and customers subsystem that the main window and the
// other subsystems call. Modes: 0 browse (no "Seç"), 1 select ("Seç" shown, modal).

#include "core/runtime/records.h"

#include <QHash>
#include <QString>

class QWidget;

// The captions the prospect card gives the prospect's fields (POTANMUS), by field name in
// upper case: the labels beside its boxes. Lists of prospects head their columns with them.
QHash<QString, QString> ProspectCardCaptions();

// The amount rounded to a whole number (halves away from zero) in Turkish number words,
// capitals written together, as invoices print them under their totals ("BİNİKİYÜZELLİ").
// Empty for an amount that rounds to zero, for negative amounts and for 19 digits and more.
QString AmountToWords(double amount);
QString AmountToWords(qint64 amount);

// Active bank credit rates KREDIORAN (bank 0 = all banks). Select mode is modal and returns
// the chosen ORAN_ID; browse mode is non-modal and returns -1 at once.
int PickBankCreditRate(int mode, int bank);

// Colour list "RENK KAYITLARI", modal; new, change and delete need `arac_al` "Y".
// Returns the chosen colour code; empty when nothing chosen.
QString PickColor(int mode);

// Colour card "Renk Kayıt" for the row (colour type, model code, colour code), or a new row.
// Returns the saved colour code; empty when left without saving.
QString EditColor(const QString &colourType, const QString &modelCode, const QString &colourCode, bool newRecord);

// Vehicle type card "Araç Tipi Kayıt"; returns the saved MODEL_KOD, empty when not saved.
QString EditVehicleType(const QString &code, bool newRecord);

// Registration cost tariff card "Tescil Masrafları"; returns the saved TARIFE_KOD, empty
// when not saved.
QString EditRegistrationTariff(const QString &code, bool newRecord);

// Accessory card "Aksesuar Kayıt"; returns the saved AKSESUAR_KODU, empty when not saved.
QString EditVehicleAccessory(const QString &code, bool newRecord);

// Model card "Model-Tip Kayıt" for the code, or a new model; read-only unless `diger05` is
// "Y". Returns the saved model code; empty when left without saving.
QString EditVehicleModel(const QString &code, bool newRecord);

// The potential customer card of the dealer's prospect, read-only: modes 0 and 3 non-modal,
// 99 modal. A follow-up file number above 0 that the prospect has opens that file at once.
void ShowPotentialCustomerCard(const QString &dealerCode, int mode, int fileNo, double prospectNo);

// The test drive report form, modal: kind 0 new-car ("Test Sürüşü"), 1 second-hand. Mode 1
// starts a new report for the dealer's prospect at once.
void ShowTestDriveReport(int mode, int kind, double prospectNo, const QString &dealerCode = {});

// The test drive reports of one kind, modal; mode 1 picks, mode 2 picks with "&Yeni Kayıt" and
// "&Değiştir" disabled. RapNo holds the chosen TEST_NO; -1 when nothing chosen.
TypeIsEmri ShowTestDriveList(int mode, int kind);

// Potential customer list POTANMUS, modal. Nothing chosen: empty BayiKod, KayitNo -1 and
// empty KayitKod.
TBayiRec PickPotentialCustomer(int mode);

// Registration cost tariffs TAVERGI, modal; new, change and delete need `diger05` "Y". Returns the chosen tariff code; empty when nothing
// chosen.
QString PickRegistrationTariff(int mode);

// Accessories AKSESUAR "ARAÇ AKSESUAR KAYITLARI", modal; new, change and delete need
// `diger05` "Y". Mode 1 picks: Durum 1 with the chosen code, name, prices and VAT rate;
// Durum 0 when nothing chosen (always in mode 0).
TypeSec PickVehicleAccessory(int mode);

// Model list "ARAÇ MODEL KAYITLARI", modal; new, change and delete need `diger05` "Y".
// Returns the chosen ARC_MODEL_KODU; empty when nothing chosen.
QString PickVehicleModel(int mode);

// Vehicle types MODELKOD "ARAÇ TİPLERİ", modal; new, change and delete need `arac_al` and
// `diger05` "Y".
// Returns the chosen type code; empty when nothing chosen.
QString PickVehicleType(int mode);

// A new brand comparison window "Marka Karşılaştırması", non-modal.
void ShowBrandComparison();

// Customer call periods PERIYOT, modal; read-only unless `parametre` is "Y".
void ShowCallPeriods();

// Bank credit applications (key BV_ID); browse mode non-modal. Returns the chosen key in
// select mode; empty otherwise.
QString ShowCreditApplications(int mode);

// Credit banks (key BANKA_ID); browse mode non-modal. Returns the chosen key in select mode;
// empty otherwise.
QString ShowCreditBanks(int mode);

// Customer surveys, modal (0 browse, 1 select, 2 select read-only); editing needs
// `parametre` "Y". Returns the chosen ANK_ID or -1.
int ShowCustomerSurveys(int mode);

// Dealer requests of one type (1 technical information, 2 training, 3 complaint, 4 labour),
// modal. SorguInt holds the chosen REQ_ID; -1 when nothing chosen.
TSorgu ShowDealerRequests(int requestType, int mode);

// Dealer visit calendar (ZIYARET rows whose VIZ_STATE is not 100), modal. SorguInt holds the
// chosen VIZ_ID; -1 when nothing chosen.
TSorgu ShowDealerVisitCalendar(int mode);

// Dealers' active visit plans AKTIFZ; browse mode non-modal, select mode modal. A pick gives
// sec1 = year and SorguInt = week; SorguInt -1 when nothing chosen.
TSorgu ShowDealerVisitPlans(int mode);

// Fleet customer record "Filo Müşteri Kayıtları", non-modal: mode 0 the customer with that
// MUS_ID, mode 1 a new one. Nothing happens when `diger09` is "H".
void ShowFleetCustomer(int customerId, int mode);

// Fleet customer pool "Müşteri Havuzu", modal; mode 1 shows "Seç". The chosen MUS_ID, -1 when
// closed without a choice, 0 (and no window) when `diger09` is "H".
int PickFleetCustomer(int mode);

// Price circular editor "Fiyat Sirküler Edit", non-modal: mode 0 the circular, mode 1 a new one.
void EditPriceCircular(int circularId, int mode);

// The after-sales fleet customer menu window, non-modal; each call opens a new one.
void ShowFleetCustomerMenu();

// The after-sales offer "FİLO BAKIM TEKLİFİ", modal. Mode 0 opens the offer with that number
// (a number that does not exist starts a new offer); mode 1 a new offer, for the fleet
// customer when above 0, a copy of the offer `offerNo` when above 0. Writing needs `diger09`
// "Y"; other letters open it read-only (and refuse a new one).
void ShowAfterSalesOffer(int mode, int customerId, double offerNo);

// The after-sales offers "Teklifler", modal. An empty mode text browses; any other text shows
// "Seç". The chosen TEK_NO, -1 when closed without a choice.
double PickAfterSalesOffer(const QString &mode);

// Marketing customer cards MUSKART, modal.
void ShowMarketingCustomerCards();

// Single window "FormSapAracDurum": online vehicle status; nothing happens when `diger03` is "H".
void ShowOnlineVehicleStatus();

// One list of TERCIHLR by kind (T_TUR: 1 purchase, 2 television, 3 newspaper, 4 magazine
// preferences, 5 professions, 6 sectors, 11 customer groups), modal. SorguInt -1 when
// nothing chosen.
TSorgu ShowPreferenceList(int listKind, int mode);

// Vehicle price circulars (key SIR_ID); browse mode non-modal. Returns the chosen key in
// select mode; empty otherwise.
QString ShowPriceCirculars(int mode);

// The fleet sales document editor "Satış Teklif Girişi" in a new non-modal window; nothing
// unless the offer right `diger14` is "O" or "Y". Always 0.
int ShowSalesOffer(int offerId, int unused = 0);

// The single offer query window "FormSatTekSor", non-modal: with a tax number the customer's
// vehicle lines (by that number, or by the name up to its first blank), without one the
// approved documents of the last 30 days.
void ShowSalesOfferQuery(const QString &taxNumber, const QString &customerName);

// Fleet sales offers, modal; returns -1 at once unless `diger14` is "O" or "Y".
// Returns the chosen TEK_ID or -1.
int ShowSalesOffers(int mode);

// Vehicle sales procedures SATISPRO (key PRO_ID); browse mode non-modal. Returns the chosen
// key in select mode; empty otherwise.
QString ShowSalesProcedures(int mode);

// Customer pool list of one kind (PM_TIP 0 service, 1 spare parts). Returns the chosen PM_ID;
// browse mode is non-modal and returns 0.
int ShowServiceCustomerPool(int mode, int poolKind);

// The detail "Servis Müşteri Havuzu Detay" of one pool row with its calls, read-only, modal.
// Always returns -1.
int ShowServiceCustomerPoolRecord(int poolId);

// The survey question and answer catalogue: opens, or brings to the front, the single window
// "FormSorular"; returns 0.
int ShowSurveyQuestions(int mode);

// Vehicle cost (customs value) list by chassis; browse mode non-modal. Returns the chosen
// chassis number in select mode; empty otherwise.
QString ShowVehicleCostList(int mode);

// A new vehicle features and competitor models window, non-modal.
void ShowVehicleFeatures();

// Given vehicle orders "Verilen Araç Siparişleri Listesi", modal, with dealer, year and month
// preset (year 0: the month 75 days ahead) and the status item selected; status 1 shows the
// pick button. Returns the chosen value or -1.
int ShowVehicleOrderList(const QString &dealerCode, int year, int month, int statusItem);

// The single order form "Verilen Araç Siparişi Formu" on a dealer's firm vehicle order,
// non-modal, after the warnings of the order's plan month.
void OpenVehicleOrder(const QString &dealerCode, int orderNo);

// The headquarters vehicle stock "Merkezden Araç Stoklarına Bak", modal; a mode other than 0
// picks (mode 1 lists the vehicles no order holds). The chosen MARCNO, or -1.
int PickHQStockVehicle(int mode);

// Stored vehicle sales "Eski Satışlar", modal: filter, export, print, delete a sale ("Satış
// Sil" needs `arac_sat` "Y") and open one.
void ShowVehicleSales();

// The sale window "Araç Satış", read-only, on the sale number (mode 0); modal. Returns the
// shown SATIS_NO (0 when there is no such sale).
double ShowVehicleSale(int mode, double saleNo);

// Form class TFormArcSpPO "FormArcSpPO": vehicle order detail and quota; shown non-modally,
// only hides when closed.
QWidget *CreateTFormArcSpPO(QWidget *owner);
