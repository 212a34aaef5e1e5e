/*
 * Builds the warranty report menu from a table. makeMenuButtons pairs captions and component names
 * with what a click does, WarrantyMenuButtons keeps that table, and the TFormGarantiGenel
 * constructor turns its entries into buttons. Reports that need the claim criteria are wrapped by
 * withClaimCriteria, the others by menuLogged, so that the click is logged before the report
 * opens. WarrantyReportsMenu hands out the window that already exists or makes a new one.
 */
#include "reports/warranty_menu.h"

#include "core/app/application.h"
#include "core/masterdata/admin_common.h"
#include "core/services/action_log.h"
#include "core/ui/ui_helpers.h"
#include "reports/claim_criteria.h"
#include "reports/claim_item_reports.h"
#include "reports/claim_list.h"
#include "reports/claim_status_reports.h"
#include "reports/report_framework.h"
#include "reports/technical_campaign_reports.h"

#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

using MenuRun = std::function<void(QPushButton *)>;

// A report with the claim criteria first: nothing when cancelled, else the log row, then
// the report.
MenuRun withClaimCriteria(int mode, std::function<void(TSorgu &)> open)
{
    return [mode, open](QPushButton *b) {
        RunCriteriaReport(b, [mode](TSorgu &s) { GetClaimReportCriteria(mode, s); },
                          [open](const TSorgu &s) {
                              // The criteria arrive const, but open takes a reference it may
                              // change: the item and analysis entries write rapTip into this copy.
                              TSorgu copy = s;
                              open(copy);
                          });
    };
}

MenuRun menuLogged(std::function<void()> open)
{
    // No criteria dialog runs for these entries, so the log row is written here, before the report
    // opens.
    return [open](QPushButton *b) {
        LogAction(b);
        open();
    };
}

QVector<WarrantyMenuButton> makeMenuButtons()
{
    return {
        {u"Garanti Talepler Listesi"_s, u"btnClaimListe"_s, withClaimCriteria(1, [](TSorgu &s) { ShowClaimListReport(s); })},
        {u"Garanti Kalem Raporu"_s, u"btnKalemRapor"_s, withClaimCriteria(2, [](TSorgu &s) {
             // ShowClaimItemReport serves two buttons, told apart by rapTip: 0 here, 1 for the
             // analysis. The value goes both into the copy passed on and into the record
             // ClaimCriteriaRecord() returns.
             s.rapTip = 0;
             ClaimCriteriaRecord().rapTip = 0;
             ShowClaimItemReport(s);
         })},
        {u"Garanti Analiz Raporu"_s, u"btnAnalizRapor"_s, withClaimCriteria(2, [](TSorgu &s) {
             s.rapTip = 1;
             ClaimCriteriaRecord().rapTip = 1;
             ShowClaimItemReport(s);
         })},
        {u"Üretici Garanti Kalem Raporu"_s, u"btnUreticiKalem"_s,
         withClaimCriteria(2, [](TSorgu &s) { ShowManufacturerClaimItemReport(s); })},
        {u"Claim Durum Raporu"_s, u"btnClaimDurum"_s, menuLogged([] {
             TSorgu s = EmptySorgu();
             ShowClaimStatusReport(s);
         })},
        {u"Bayi Garanti Performans Raporu"_s, u"btnBayiPerformans"_s, menuLogged([] { ShowDealerWarrantyPerformance(); })},
        {u"Teknik Kampanya Ekstre Raporu"_s, u"btnTeknikEkstre"_s, menuLogged([] { ShowTechnicalCampaignStatementReport(); })},
        {u"Teknik Kampanya Bayi Stok Raporu"_s, u"btnTeknikStok"_s, menuLogged([] { ShowTechnicalCampaignPartsReport(); })},
    };
}

}   // namespace

QVector<WarrantyMenuButton> &WarrantyMenuButtons()
{
    // Built on the first call. The reference is writable, so a change to the table shows in
    // windows constructed afterwards.
    static QVector<WarrantyMenuButton> buttons = makeMenuButtons();
    return buttons;
}

TFormGarantiGenel::TFormGarantiGenel(QWidget *parent) : QDialog(parent)
{
    setObjectName(u"FormGarantiGenel"_s);
    setWindowTitle(u"Garanti Listeleri"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    auto *l = new QVBoxLayout(this);
    for (const WarrantyMenuButton &m : WarrantyMenuButtons()) {
        QPushButton *b = NamedButton(this, m.component.toLatin1().constData(), m.caption);
        b->setMinimumWidth(280);
        b->setEnabled(bool(m.run));
        const auto run = m.run;
        if (run) connect(b, &QPushButton::clicked, this, Guarded([b, run] { run(b); }));
        l->addWidget(b);
    }
    QPushButton *close = NamedButton(this, "btnKapat", u"Kapat"_s);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    l->addWidget(close);
}

QPushButton *TFormGarantiGenel::button(const QString &component) const { return findChild<QPushButton *>(component); }

QWidget *WarrantyReportsMenu()
{
    QWidget *w = FindTopLevel(u"FormGarantiGenel"_s);
    // The cast gives null when no window was found and also when the name belongs to another type;
    // both lead to a new window without a parent.
    return qobject_cast<TFormGarantiGenel *>(w) ? w : new TFormGarantiGenel;
}
