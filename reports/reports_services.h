#pragma once
// Entry routines of the reporting subsystem that the main window and the other subsystems
// call. A date argument counts as given when it is a real date (later than 9 April 1900);
// a null date means "not given".

#include "core/runtime/records.h"

class FleetPark;

#include <QDateTime>
#include <QString>
#include <QStringList>


// Counter-sales bonus report, modal. Refused with "Yetkiniz yok!" and -1 unless `diger18`
// is "Y" or "E"; 0 otherwise.
int ShowCounterSalesBonusReport();

// Dealer dashboard "Bayi DashBoard", modal, when report right 7 is granted ("Yetkiniz yok!"
// otherwise).
void ShowDealerDashboard();

// Dealer performance report "Bayi Performans Raporu", modal.
void ShowDealerPerformanceReport();

// "Servis Faaliyeti Bilgileri", modal: the dealers' monthly activity statements; the argument
// is kept in the form's Tag.
void ShowServiceActivityFigures(int tag);

// Headquarters spare-part sales list (invoices and dispatches to dealers), modal, preset with
// the payer dealer, the part code and the organisation choice (0 all, 1 automotive, 2 bus, 3
// neither); a dealer or a part lists at once.
void ShowHqPartsSales(const QString &dealerCode, const QString &partCode, int organisation);

// The dealers' counter sales "Bayi YP Banko Satışları", modal.
void ShowDealerCounterSales();

// The dealers' parts purchases "Bayi YP Alışları", modal, with the dealer, the part code and
// (when above 0) the invoice organisation preset; a dealer or a part lists at once.
void ShowDealerPartsPurchases(const QString &dealerCode, const QString &partCode, int organisation);

// "Lost Sale Raporu", modal.
void ShowLostSaleReport();

// The parts call campaign's single windows "Call Activity Weekly Report" and "Telesatış
// Raporu", non-modal, created when missing and brought forward.
void ShowCallActivityReport();
void ShowTelesalesReport();

// Pivot report "Bakım Anlaşması Raporu", modal. Dealer "FILO" ticks the fleet-contract box;
// organisation and campaign are preset when above 0.
void ShowMaintenanceContractReport(const QString &dealerCode, const QString &partCode, int organisation,
                                   double campaignNo);

// The one window "Servis Saha Raporları" (FormServisAnaliz), created when missing and brought
// forward; the mode is kept with it.
void ServisAnalizAc(int mode);

// Single window "FormListe": the reports launcher (restored when minimised).
void ShowReportsLauncher();

// Pivot report "Servis Kampanya Ekstre Raporu", modal; dealer and part preset when given,
// organisation and campaign when above 0.
void ShowServiceCampaignStatementReport(const QString &dealerCode, const QString &partCode, int organisation,
                                        double campaignNo);

// Service-customers report "Servis Müşterileri", modal; the customer id is used when above 0,
// each date when given, the campaign when above 0.
void ShowServiceCustomers(int fleetCustomerId, const QDateTime &entryFrom, const QDateTime &entryTo,
                          double campaignNo);

// Service-invoice statistics "Servis Faturaları İstatistikleri", modal, built from the
// criteria record (GeriDon "T" applies its conditions).
void ShowServiceInvoiceStatistics(TSorgu criteria);

// Technical bulletin query by chassis, modal; a given chassis is filled in and queried at once.
void ShowTechnicalBulletinQuery(const QString &chassisNo);

// Report "Araç-Parça Raporu", non-modal, with the part codes (one a line) in its code list, the
// dealer and the vehicle organisation (when above 0); a dealer or a code lists at once.
void ShowVehiclePartReport(const QString &dealerCode, const QString &partCodes, int organisation);

// Report "Servise Gelmeyen servis Müşterileri", modal, with the campaign preset and each
// date preset when given.
void ShowVehiclesNotInService(const QDateTime &from, const QDateTime &to, double campaignNo);

// A new warranty parts tracking window "Garanti Parça Takip  listesi", non-modal.
void ShowWarrantyPartsTracking();

// The work-order criteria dialog "İş Emirleri Sorgusu"; copies its record into `criteria`
// whatever the outcome (GeriDon '0' after "Vazgeç").
void GetWorkOrderCriteria(TSorgu &criteria);

// Work-order list report "İş Emirleri Listesi" built from the criteria record; "Sorguya
// Dahil Bilgi Yok" when it has no rows, otherwise shown modally. The record's lists (str1
// main models, Tip1 work-order types, str3, str4, str5) hold one value a line. SorguInt 1
// reads SorguSecStr as a region. With sec10 1 the list holds only the current user's rows of
// the maintenance follow-up table whose expected return lies from trh1 to 30 days before
// trh2, and shows their "Fatura"; SorguStrP and SorguStrQ are only the captions of the entry
// dates.
void ShowWorkOrderListReport(TSorgu criteria);

// The work-order analyses of kinds 1 to 10 (sec4) "İş Emirleri Listesi", modal.
void ShowWorkOrderAnalysisReport(TSorgu criteria);

// The work-order distribution: its criteria dialog "Servis İşemri Dağılımı" and the report
// "İşemri Dağılım Raporu".
void GetWorkOrderDistributionCriteria(TSorgu &criteria);
void ShowWorkOrderDistribution(TSorgu criteria);

// The monthly work-order labour and parts amounts per main model, modal.
void ShowMonthlyModelLabourAmounts();
void ShowMonthlyModelPartsAmounts();

// The service visit reports, modal, each with its own criteria; the record is not read.
void ShowSoldVehiclesNotInService(TSorgu &criteria);
void ShowServiceFrequencyReport(TSorgu &criteria);
void ShowVehicleEntriesByModel(TSorgu &criteria);

// The labour reports: the criteria dialog "İşçilik Sorgusu" (the record comes back whatever
// the outcome) and "İşçilik Raporu" of the chosen type, modal; "Sorguya Ait Bilgi Yok" when
// the chosen statement has no rows.
void GetLabourReportCriteria(TSorgu &criteria);
void ShowLabourReport(const TSorgu &criteria);

// "İşçilik Kullanım Raporu": headquarters- and dealer-defined labour codes on the invoices,
// modal.
void ShowLabourCodeUsageReport();

// "Servis Parça Bulunabilirlik Raporu", non-modal.
void ShowPartAvailabilityReport();

// --- vehicle sales reports ---------------------------------------------------------------

// "Servis Müşterileri": the dealers' workshop customer accounts, modal.
void ShowDealerCustomerList();

// The dealer vehicle stock: its dialog "Araç Stok Sorgusu" and the list "Araç Stok Raporu"
// ("Verilen Sınırlara Dahil Bilgi Yok" when nothing matches). With trh1 the stock at the end
// of that day, else the vehicles unsold now.
void GetDealerVehicleStockCriteria(TSorgu &criteria);
void ShowDealerVehicleStock(const TSorgu &criteria);
// Headquarters' vehicle sales to the dealers: "Araç Satış Raporu Sorgusu" and the list, which
// opens also when empty.
void GetVehicleSalesCriteria(TSorgu &criteria);
void ShowVehicleSalesList(const TSorgu &criteria);
// The customer vehicle orders of the dealers: the dialog (a new record each time; GeriDon '0'
// unless "Tamam" closed it) and "Alınan Araç Siparişi Raporu" ("Sorguya Ait Bilgi Yok").
void GetCustomerVehicleOrderCriteria(TSorgu &criteria);
void ShowCustomerVehicleOrders(const TSorgu &criteria);
// "Telefon Raporu": the dealers' after-sales calls, criteria and run on one form, modal.
void ShowSalesCallReport();

// The dealer vehicle sales invoices: the dialog "Bayi Araç Satış Faturaları" preset with the
// report type (0 to 5) and the tax numbers (one a line, when given), its record copied into
// `criteria` whatever the outcome; and the result form for those criteria, modal. With a
// fleet park the list offers "Filo Müşterisine Aktar", which appends the listed vehicles the
// park does not hold yet.
void GetDealerVehicleSalesCriteria(const QString &taxNumbers, int reportType, TSorgu &criteria);
void ShowDealerVehicleSalesInvoices(const TSorgu &criteria, FleetPark *park = nullptr);

// The potential customer reports: the dialog "Potansiyel Müşteri Bilgi Listeleri Sorgusu" and
// the result form of the report type (sec3, 0 to 6), modal.
void GetProspectReportCriteria(TSorgu &criteria);
void ShowProspectReports(const TSorgu &criteria);

// "Telefon Raporu": the dealers' service telephone call reports with their survey summary and
// average scores, criteria on the form, modal; the criteria record is copied back.
void ShowServiceCallReports(TSorgu &criteria);
