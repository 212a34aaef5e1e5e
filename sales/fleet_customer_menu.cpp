/*
 * Builds a window with a single column of buttons and connects each one to another window of the
 * program. Most buttons call a service function directly and ignore what it returns. The report
 * button goes through two optional callbacks held by the neighbour services: one fills the
 * criteria, the other shows the list from them.
 */
#include "sales/fleet_customer_menu.h"

#include "core/app/application.h"
#include "core/forms/form_building.h"
#include "core/runtime/records.h"
#include "core/services/neighbours.h"
#include "sales/sales_services.h"
#include "workshop/workshop_services.h"

#include <QBoxLayout>
#include <QPushButton>

TFormFiloMusteriMenu::TFormFiloMusteriMenu(QWidget *parent) : EditorWindow(parent)
{
    setObjectName(QStringLiteral("FormFiloMusteriMenu"));
    setWindowTitle(QStringLiteral("Satış Sonrası Filo Müşteri Yönetimi"));
    setAttribute(Qt::WA_DeleteOnClose);
    QVBoxLayout *lay = contentLayout();
    // The new button goes to the end of the layout, so the order of the calls below is the order
    // on screen.
    const auto button = [this, lay](const char *name, const QString &caption, std::function<void()> action) {
        QPushButton *b = ActionButton(this, name, caption, std::move(action));
        b->setMinimumHeight(34);
        lay->addWidget(b);
        return b;
    };
    btnFiloRapor = button("btnFiloRapor", QStringLiteral("Filo Müşteri Raporu"), [this] { btnFiloRaporClick(); });
    btnFiloHavuz = button("btnFiloHavuz", QStringLiteral("Filo Müşteri Havuzu"), [] { PickFleetCustomer(0); });
    btnFiloKampanya = button("btnFiloKampanya", QStringLiteral("Servis Filo Kampanyası"), [] { ShowServiceCampaignList(0, 1); });
    btnFiloPaket = button("btnFiloPaket", QStringLiteral("Filo Bakım Paketleri"), [] { PickServicePackage(QStringLiteral("F")); });
    btnFiloTeklif = button("btnFiloTeklif", QStringLiteral("Filo Teklifleri"), [] { PickAfterSalesOffer(QString()); });
    btnKapat = button("btnKapat", QStringLiteral("Kapat"), [this] { close(); });
    // The report comes from the reports side; without it the button stays disabled.
    const NeighbourServices &n = Neighbours();
    btnFiloRapor->setEnabled(bool(n.getDealerVehicleSalesCriteria) && bool(n.showDealerVehicleSalesInvoices));
    resize(340, 300);
}

void TFormFiloMusteriMenu::btnFiloRaporClick()
{
    // Tested again because this public method can be called without the button; calling an empty
    // std::function would throw.
    const NeighbourServices &n = Neighbours();
    if (!n.getDealerVehicleSalesCriteria || !n.showDealerVehicleSalesInvoices) return;
    TSorgu criteria;
    ClearSorgu(criteria);
    // No tax numbers, report type 5 "Servis Filo Raporu"; the list runs without a park.
    n.getDealerVehicleSalesCriteria(QString(), 5, criteria);
    // The criteria callback answers through the struct it was given: "0" in GeriDon ends here and
    // no list opens.
    if (criteria.GeriDon == QLatin1String("0")) return;
    n.showDealerVehicleSalesInvoices(criteria, nullptr);
}

void ShowFleetCustomerMenu()
{
    // Each call makes a new window without a parent, which frees itself on closing through
    // WA_DeleteOnClose.
    auto *f = new TFormFiloMusteriMenu;
    f->show();
    f->raise();
    f->activateWindow();
}
