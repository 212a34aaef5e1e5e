/*
 * Builds the launcher window from one table of button definitions, in which an entry holds a
 * group, a caption, an object name, a numeric tag and the function to run. The window lays its
 * buttons out in table order, and a click finds its entry again by object name. The tag decides
 * through the rights check whether a button is enabled. Entries with a criteria dialog go through
 * RunCriteriaReport, which logs once the dialog is confirmed; the others log first and then open
 * their report. ShowReportsLauncher reuses an open window and applies the rights before raising
 * it. The dataset export at the end stands apart and shares only the path of its last file.
 */
#include "reports/reports_launcher.h"

#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/export/export_table.h"
#include "core/export/grid_export.h"
#include "core/masterdata/admin_common.h"
#include "core/runtime/private_temp.h"
#include "core/runtime/runtime_state.h"
#include "core/services/action_log.h"
#include "core/services/neighbours.h"
#include "core/services/report_rights.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"
#include "parts/parts_services.h"
#include "reports/monthly_service_report.h"
#include "reports/qsr_report.h"
#include "reports/report_framework.h"
#include "reports/most_used_parts.h"
#include "reports/received_orders.h"
#include "reports/service_invoice_criteria.h"
#include "reports/reports_services.h"
#include "reports/service_stock.h"
#include "reports/sql_reports.h"
#include "reports/stock_info.h"
#include "reports/warranty_menu.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QStatusBar>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// The tag is also set as the dynamic property "Tag", because ApplyReportRights reads it through
// QPushButton and does not know this class's member.
TReportButton::TReportButton(const QString &caption, int tag, QWidget *parent) : QPushButton(caption, parent), m_tag(tag)
{
    setProperty("Tag", tag);
    // An auto-default button in a dialog reacts to Enter while it has the focus; without this a
    // stray Enter could start a report.
    setAutoDefault(false);
}

namespace {

using Run = std::function<void(TFormListe &, QPushButton *)>;

// A button whose report has no criteria dialog in the launcher: the log row, then the entry.
Run logged(std::function<void()> entry)
{
    // The entry is captured by value, since the returned function lives on in the button table
    // after this call ends. Logging comes first, so a report whose entry throws has already been
    // logged.
    return [entry](TFormListe &, QPushButton *b) {
        LogAction(b);
        entry();
    };
}

// A report that carries its own criteria: the log row, then the entry with a fresh record.
Run withRecord(void (*entry)(TSorgu &))
{
    // The record is a local of the click: it starts empty each time, so nothing carries over from
    // an earlier run, and it is gone when the entry returns. An entry must copy what it needs
    // later and not keep the reference.
    return logged([entry] {
        TSorgu s = EmptySorgu();
        entry(s);
    });
}

// The attendance reports: the dialog of the administration side, then the report of the kind.
Run attendance(int kind)
{
    // No LogAction here: RunCriteriaReport writes the row itself, and only after the criteria were
    // confirmed. The kind is fixed when the table is made, while Neighbours() is asked again at
    // the click.
    return [kind](TFormListe &, QPushButton *b) {
        RunCriteriaReport(
            b, [](TSorgu &s) { Neighbours().getAttendanceCriteria(s); },
            [kind](const TSorgu &s) { Neighbours().showAttendanceReport(kind, s); });
    };
}

// Table order is screen order. Tags may repeat, and buttons with the same tag stand or fall by the
// same right; tag 0 takes a button out of the rights check. Component names must stay unique,
// because a click is matched by them. An empty Run() makes applyRights disable the button, which
// is how entries depending on an unfilled neighbour slot are switched off.
QVector<LauncherButton> makeButtons()
{
    const QString ssh = u"SSH"_s, yp = u"YEDEK PARÇA"_s, arac = u"ARAÇ SATIŞ"_s, genel = u"GENEL"_s,
                  garanti = u"GARANTİ"_s;
    // A callable that does nothing still counts as set, so applyRights leaves such a button to the
    // right of its tag.
    const Run nothing = [](TFormListe &, QPushButton *) {};
    return {
        {ssh, u"İş Emirleri Listesi"_s, u"btnIsEmriList"_s, 2,
         [](TFormListe &, QPushButton *b) {
             // Kind 0 is the list, the others the analyses; the log row names the kind.
             RunCriteriaReport(
                 b, GetWorkOrderCriteria,
                 [](const TSorgu &s) { s.sec4 <= 0 ? ShowWorkOrderListReport(s) : ShowWorkOrderAnalysisReport(s); },
                 [](const TSorgu &s) { return QVariantList{s.sec4}; });
         }},
        {ssh, u"İş Emri Dağılım Raporu"_s, u"btnIsEmriDagilim"_s, 70,
         [](TFormListe &, QPushButton *b) {
             RunCriteriaReport(b, GetWorkOrderDistributionCriteria, [](const TSorgu &s) { ShowWorkOrderDistribution(s); });
         }},
        {ssh, u"Model Bazında Araç Girişleri"_s, u"btnModelBazliServisGiris"_s, 71, withRecord(ShowVehicleEntriesByModel)},
        {ssh, u"Servis Gelir Raporu"_s, u"btnServisGelir"_s, 6,
         [](TFormListe &, QPushButton *b) { RunCriteriaReport(b, GetServiceIncomeCriteria, ShowServiceInvoiceStatistics); }},
        {ssh, u"Aylara Göre Model-İ.E.Parça.Tutarı"_s, u"btnModelYpAylik"_s, 8, logged([] { ShowMonthlyModelPartsAmounts(); })},
        {ssh, u"Aylara Göre Model-İ.E.İşçilik Tutarı"_s, u"btnModelIscAylik"_s, 9, logged([] { ShowMonthlyModelLabourAmounts(); })},
        {ssh, u"Servise Gelemeyen Satış Müşterileri"_s, u"btnServiseGelmeyenSatMus"_s, 11, withRecord(ShowSoldVehiclesNotInService)},
        {ssh, u"Servis Frekans Raporu"_s, u"btnServisFrekans"_s, 14, withRecord(ShowServiceFrequencyReport)},
        {ssh, u"CSI Müşteri Datası"_s, u"btnCSI"_s, 15, logged([] { ShowServiceCustomers(0, {}, {}, 0); })},
        {ssh, u"Servis Telefon Raporları"_s, u"btnSRTelRap"_s, 17, withRecord(ShowServiceCallReports)},
        {ssh, u"Servise Gelmeyen Servis Müşterileri"_s, u"btnGelmeyenSerMus"_s, 11,
         logged([] { ShowVehiclesNotInService({}, {}, 0); })},
        {ssh, u"Servis Saha Raporları"_s, u"btnServisSaha"_s, 7, logged([] { ServisAnalizAc(0); })},
        {ssh, u"Servis Faaliyet Raporu"_s, u"btnServisFaaliyetRap"_s, 7, logged([] { ShowServiceActivityFigures(0); })},
        {ssh, u"QSR Raporu"_s, u"btnQSRRapor"_s, 7, logged([] { ShowQsrReport(); })},
        {ssh, u"Servis Performans Raporu"_s, u"btnServisPerformans"_s, 7, logged([] { ShowDealerPerformanceReport(); })},
        {ssh, u"Yapılan İşçilikler Raporu"_s, u"btnIscilikRapor"_s, 85, [](TFormListe &, QPushButton *b) {
             RunCriteriaReport(b, GetLabourReportCriteria, ShowLabourReport);
         }},
        {ssh, u"Servis Kampanya Ekstresi"_s, u"btnServisKampanyaRapor"_s, 83,
         logged([] { ShowServiceCampaignStatementReport(QString(), QString(), 0, 0); })},
        {ssh, u"Bakım Anlaşması Raporu"_s, u"btnBakimAnlasmaRaporu"_s, 86,
         logged([] { ShowMaintenanceContractReport(QString(), QString(), 0, 0); })},
        {yp, u"Aylık Servis-Y.Parça Raporu"_s, u"btnAylikServisYPRap"_s, 7, logged([] { ShowMonthlyServiceReport(); })},
        {yp, u"Servis Faaliyet Raporu"_s, u"btnServisFaaliyet"_s, 7, logged([] { ShowServiceActivityFigures(0); })},
        {yp, u"Servis Saha Raporları"_s, u"btnServisSaha2"_s, 7, logged([] { ServisAnalizAc(0); })},
        {yp, u"Satış Faturaları Listesi"_s, u"btnSatisFat"_s, 21, logged([] { ShowHqPartsSales({}, {}, 0); })},
        {yp, u"Bayi Alışları"_s, u"btnBayiAlisFat"_s, 22, logged([] { ShowDealerPartsPurchases({}, {}, 0); })},
        {yp, u"Bayi Banko Satışları"_s, u"btnBayiBankoSat"_s, 22, logged([] { ShowDealerCounterSales(); })},
        {yp, u"Stok Bilgileri"_s, u"btnStokBil"_s, 23,
         [](TFormListe &, QPushButton *b) { RunCriteriaReport(b, GetStockInfoCriteria, ShowStockInfoList); }},
        {yp, u"Servis Parça Stoğu"_s, u"btnServisStok"_s, 24,
         [](TFormListe &, QPushButton *b) { RunCriteriaReport(b, GetServiceStockCriteria, ShowServiceStockList); }},
        {yp, u"Core Stok"_s, u"btnCoreStok"_s, 25, withRecord(ShowCoreStockReport)},
        {yp, u"Atıl Stok"_s, u"btnAtilStok"_s, 26, logged([] { ShowIdleStockQuery(); })},
        {yp, u"Servis Parça Kullanım Raporu"_s, u"btnServisYPKullanim"_s, 32, logged([] { ShowMostUsedParts(); })},
        {yp, u"Alınan Siparişler"_s, u"btnAlinanSip"_s, 33,
         [](TFormListe &, QPushButton *b) { RunCriteriaReport(b, GetReceivedOrdersCriteria, ShowReceivedOrdersList); }},
        {yp, u"Lost Sale Raporu"_s, u"btnLostSale"_s, 30, logged([] { ShowLostSaleReport(); })},
        {yp, u"Parça-Araç Listeleri"_s, u"btnAracYPRapor"_s, 34, logged([] { ShowVehiclePartReport({}, {}, 0); })},
        {yp, u"Parça-Model Raporu"_s, u"btnModelYpRapor"_s, 35, withRecord(ShowPartModelReport)},
        {yp, u"Servis Parça Bulunabilirlik Raporu"_s, u"btnServisYpBul"_s, 84, logged([] { ShowPartAvailabilityReport(); })},
        {yp, u"Kapat"_s, u"ColorBtnKapa"_s, 0, [](TFormListe &f, QPushButton *) { f.close(); }},
        {arac, u"Bayi Alınan Sipariş Raporu"_s, u"btnAracAlinanSip"_s, 38,
         [](TFormListe &, QPushButton *b) { RunCriteriaReport(b, GetCustomerVehicleOrderCriteria, ShowCustomerVehicleOrders); }},
        {arac, u"Bayi Araç Stoğu"_s, u"btnAracBayiStok"_s, 40,
         [](TFormListe &, QPushButton *b) { RunCriteriaReport(b, GetDealerVehicleStockCriteria, ShowDealerVehicleStock); }},
        {arac, u"Bayi Araç Satışları"_s, u"btnAracBayiSatis"_s, 41,
         [](TFormListe &, QPushButton *b) {
             // The sales criteria entry takes two arguments ahead of the record, so a lambda fixes
             // them to fit the one-argument function the flow expects.
             RunCriteriaReport(
                 b, [](TSorgu &s) { GetDealerVehicleSalesCriteria(QString(), 0, s); },
                 [](const TSorgu &s) { ShowDealerVehicleSalesInvoices(s, nullptr); });
         }},
        {arac, u"Araç Satış Raporu"_s, u"btnAracSatisRapor"_s, 43,
         [](TFormListe &, QPushButton *b) { RunCriteriaReport(b, GetVehicleSalesCriteria, ShowVehicleSalesList); }},
        {arac, u"Bayi Cari Listesi"_s, u"btnBayiCari"_s, 15, logged([] { ShowDealerCustomerList(); })},
        {arac, u"Personel Listeleri"_s, u"btnPersonel"_s, 51,
         Neighbours().personnelListsMenu ? Run([](TFormListe &, QPushButton *b) {
             // A null menu ends the click before LogAction, so no log row is written for a menu
             // that did not open. The rights are applied before the menu is raised, so its buttons
             // already have their proper state when the user sees them.
             QWidget *menu = Neighbours().personnelListsMenu();
             if (!menu) return;
             ApplyReportRights(menu, menu->objectName(), TReportButton::staticMetaObject);
             LogAction(b);
             BringToFront(menu);
         })
                                         : Run()},
        {arac, u"Potansiyel Müşteri Bilgileri"_s, u"btnPM"_s, 52,
         [](TFormListe &, QPushButton *b) { RunCriteriaReport(b, GetProspectReportCriteria, ShowProspectReports); }},
        {arac, u"Satış Telefon Raporları"_s, u"btnSTTelRap"_s, 54, logged([] { ShowSalesCallReport(); })},
        {genel, u"Pdks Personel Verimliliği"_s, u"btnPdksVerim"_s, 37,
         Neighbours().showAttendanceReport ? attendance(1) : Run()},
        {genel, u"Kapasite Kullanım Raporu"_s, u"btnPdksKapasite"_s, 37,
         Neighbours().showAttendanceReport ? attendance(2) : Run()},
        {genel, u"Kullanıcı Tanımlı Rapor - RBuilder"_s, u"btnCustomRB"_s, 55, nothing},
        {genel, u"Rapor Görüntüleyici"_s, u"btnCostomRBViewer"_s, 56, nothing},
        {genel, u"SQL Rapor"_s, u"btnSqlRapor"_s, 0, logged([] { ShowSqlReports(); })},
        {garanti, u"Garanti Liste+Rapor"_s, u"btnGarantiRapor"_s, 5, [](TFormListe &, QPushButton *b) {
             QWidget *menu = WarrantyReportsMenu();
             // ApplyReportRights sets the form's object name as well; handing the menu its own
             // name back leaves it unchanged.
             ApplyReportRights(menu, menu->objectName(), TReportButton::staticMetaObject);
             LogAction(b);
             BringToFront(menu);
         }},
        {garanti, u"İşçilik Kodları Kullanım Raporu"_s, u"btnIscilikKodRapor"_s, 7,
         logged([] { ShowLabourCodeUsageReport(); })},
    };
}

// Path of the last export that was written successfully; a failed one leaves the earlier path in
// place.
QString g_lastExport;

}   // namespace

// The table is built once and kept for the program's life, so a neighbour slot filled after the
// first call no longer changes an entry that tested it. The reference is writable, and clicks read
// the table afresh, so a replaced run function takes effect without rebuilding the window.
QVector<LauncherButton> &LauncherButtons()
{
    // Made at first use: the neighbours' slots are filled by then.
    static QVector<LauncherButton> buttons = makeButtons();
    return buttons;
}

TFormListe::TFormListe(QWidget *parent) : EditorWindow(parent)
{
    // ShowReportsLauncher finds an open launcher by this name; with another name it would create a
    // second window.
    setObjectName(u"FormListe"_s);
    setWindowTitle(u"Velmora DMS Liste ve Raporlar"_s);
    setFixedSize(877, 624);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 0);
    auto *columns = new QHBoxLayout;
    outer->addLayout(columns, 1);
    // SSH and spare parts get a column each; the three small groups share the third.
    QHash<QString, QVBoxLayout *> groups;
    QVBoxLayout *third = nullptr;
    for (const LauncherButton &def : LauncherButtons()) {
        QVBoxLayout *col = groups.value(def.group);
        if (!col) {
            // A group gets its heading when its first entry comes up. SSH and YEDEK PARÇA open a
            // column each, ARAÇ SATIŞ opens the shared one, and GENEL and GARANTİ are appended to
            // that column after a 10 pixel gap. Since buttons are only appended, the entries of a
            // shared group must stand together in the table, or later ones would land under
            // another group's heading.
            const bool shared = def.group != u"SSH"_s && def.group != u"YEDEK PARÇA"_s;
            if (!shared || !third) {
                col = new QVBoxLayout;
                col->setSpacing(3);
                columns->addLayout(col, 1);
                if (shared) third = col;
            } else {
                col = third;
                col->addSpacing(10);
            }
            auto *label = new QLabel(def.group, this);
            // remove() changes the string in place, hence the copy of the group name. "YEDEK
            // PARÇA" gives "lblYEDEKPARÇA".
            label->setObjectName(u"lbl"_s + QString(def.group).remove(u' '));
            label->setStyleSheet(u"font-weight: bold; color: #1f3f7f;"_s);
            col->addWidget(label);
            groups.insert(def.group, col);
        }
        auto *b = new TReportButton(def.caption, def.tag, this);
        b->setObjectName(def.component);
        b->setMinimumHeight(26);
        // The lambda keeps its own copy of the name instead of a reference into the table, which
        // would dangle if the table were ever reallocated.
        const QString component = def.component;
        connect(b, &QPushButton::clicked, this, Guarded([this, b, component] {
                    // The loop does not stop at the first match, so two entries with the same
                    // component name would both run on one click.
                    for (const LauncherButton &d : LauncherButtons())
                        if (d.component == component && d.run) d.run(*this, b);
                }));
        col->addWidget(b);
    }
    // Added after all the buttons, so that the free space gathers below them. The shared column
    // comes up once for each of its groups and gets several stretches, all at its end, where they
    // only share the same empty space.
    for (QVBoxLayout *col : groups) col->addStretch();
    // Takes the keyboard focus away from the report buttons, so that Space does not start one by
    // accident. It lies outside the visible area and is kept out of the layout, which would
    // otherwise move it into view.
    m_focusPanel = new QWidget(this);
    m_focusPanel->setObjectName(u"pnlFocus"_s);
    m_focusPanel->setFocusPolicy(Qt::StrongFocus);
    m_focusPanel->setGeometry(-200, -200, 10, 10);
    auto *status = new QStatusBar(this);
    status->setObjectName(u"StatusBar1"_s);
    status->setSizeGripEnabled(false);
    for (int i = 0; i < 3; ++i) {
        auto *p = new QLabel(this);
        p->setObjectName(u"StatusPanel"_s + QString::number(i + 1));
        p->setMinimumWidth(150);
        if (i == 2) p->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        status->addWidget(p);
        m_panels << p;
    }
    m_panels[0]->setText(u"Versiyon:13.10.2023"_s);
    m_panels[1]->setText(CurrentUser.name);
    outer->addWidget(status);
}

// Null when no button has that name; applyRights tests for it.
QPushButton *TFormListe::button(const QString &component) const { return findChild<QPushButton *>(component); }

// value() gives null for an index outside 0 to 2 instead of failing.
QLabel *TFormListe::statusPanel(int index) const { return m_panels.value(index); }

void TFormListe::applyRights()
{
    // This must come before the loop below: it enables each button whose right is granted, and
    // would switch a button without a run function back on if it came second.
    ApplyReportRights(this, u"FormListe"_s, TReportButton::staticMetaObject);
    // A report that is not built yet keeps its button disabled.
    for (const LauncherButton &d : LauncherButtons())
        if (!d.run)
            if (QPushButton *b = button(d.component)) b->setEnabled(false);
    CapsLockOn();
}

void TFormListe::showEvent(QShowEvent *e)
{
    EditorWindow::showEvent(e);
    m_focusPanel->setFocus();
}

void TFormListe::changeEvent(QEvent *e)
{
    EditorWindow::changeEvent(e);
    // ActivationChange arrives on losing activation as well as on gaining it, hence the second
    // test. Coming back from a report window thus puts the focus on the hidden panel again, not on
    // the button clicked last.
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) m_focusPanel->setFocus();
}

// Works on any form, searching all levels of its child widgets, and sets the state both ways, so a
// later call can re-enable a button. The answers are kept only for the length of one call, so the
// next call asks for the rights again.
void ApplyReportRights(QWidget *form, const QString &formName, const QMetaObject &buttonClass)
{
    form->setObjectName(formName);
    QHash<int, bool> rights;
    for (QPushButton *b : form->findChildren<QPushButton *>()) {
        // inherits() also accepts classes derived from the given one. Other push buttons on the
        // form keep their state.
        if (!b->metaObject()->inherits(&buttonClass)) continue;
        const int tag = b->property("Tag").toInt();
        // A button without the property reads as 0 and is skipped like one tagged 0, so "Kapat"
        // stays usable whatever the user's rights.
        if (tag <= 0) continue;
        // One check per distinct tag: the launcher's many buttons tagged 7 cost a single call.
        if (!rights.contains(tag)) rights.insert(tag, CheckReportRight(tag, 0));
        b->setEnabled(rights.value(tag));
    }
}

void ShowReportsLauncher()
{
    // The cast gives null both when no such window exists and when the one found is of another
    // class; either way a new launcher is made. The rights are applied to a reused window too, not
    // only to a new one.
    auto *w = qobject_cast<TFormListe *>(FindTopLevel(u"FormListe"_s));
    if (!w) w = new TFormListe;
    w->applyRights();
    BringToFront(w);
}

void ExportDatasetToExcel(Dataset &dataset)
{
    // The file name is appended straight to the folder, which therefore has to end with a
    // separator.
    const QString file = NewPrivateTempFolder() + u"Rapor_"_s +
                         QDateTime::currentDateTime().toString(u"yyyyMMdd_HHmmss"_s) + u".xlsx"_s;
    auto src = datasetSource(dataset);
    src->setWantTexts(false);
    const ExportWriteResult r = WriteXlsx(*src, file);
    // The position from before the export is not restored: an open dataset is left on its last
    // row, also when writing failed, because this runs before the result is checked.
    if (dataset.isActive()) dataset.last();
    // Throwing here leaves the remembered path alone and keeps an incomplete file from being
    // opened. The general message stands in when the writer gave no text.
    if (!r.ok) throw DbError(r.error.isEmpty() ? u"Excel dosyası yazılamadı."_s : r.error);
    g_lastExport = file;
    // The path is turned into a file URL first; in a bare Windows path the drive letter would be
    // read as a URL scheme.
    Ui().openUrl(QUrl::fromLocalFile(file).toString());
}

// Empty until an export has succeeded in this run of the program.
QString LastDatasetExportFile() { return g_lastExport; }
