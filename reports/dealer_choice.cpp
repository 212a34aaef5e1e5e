/*
 * Provides a row of linked boxes for choosing a dealer, narrowed by organisation and, if wanted,
 * by region. The dealers are read once into m_dealers; refilter() then filters that set and
 * rebuilds the dealer box whenever a narrowing box changes and just before the list drops down.
 * YearsUpToNow() is a separate helper for year lists.
 */
#include "reports/dealer_choice.h"

#include "core/db/dataset.h"
#include "core/ui/clock.h"
#include "core/ui/lookup_helpers.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace {

// Splits the ORG_TIP bits into two columns: 3 gives ORG_OM 1 and ORG_OB 2, while 2 gives 0 and 2.
const QString kDealersSql =
    u"SELECT SER_KOD, SER_ADI2, SER_ADI, SEHIR, ORG_TIP, (ORG_TIP & 1) AS ORG_OM, (ORG_TIP & 2) AS ORG_OB, BOLGE "
    "FROM SERVISLR ORDER BY SER_ADI2"_s;

}   // namespace

DealerChoice::DealerChoice(QWidget *owner, QHBoxLayout *into, bool withRegion, const QString &orgCaption)
    : QObject(owner), m_dealers(std::make_unique<Dataset>())
{
    m_org = new QComboBox(owner);
    m_org->setObjectName(u"cbBayiOrg"_s);
    CopyImageComboItems(m_org, u"cxRepOrg"_s, true);
    RemoveComboItemByValue(m_org, 0);
    into->addWidget(new QLabel(orgCaption, owner));
    into->addWidget(m_org);
    ApplyUserOrgType(m_org);
    if (withRegion) {
        m_region = new QComboBox(owner);
        m_region->setObjectName(u"cbBolge"_s);
        // The blank first entry means no region.
        m_region->addItem(QString());
        Dataset regions;
        regions.setSql(u"SELECT DISTINCT BOLGE FROM SERVISLR WHERE COALESCE(BOLGE, '') <> '' ORDER BY BOLGE"_s);
        regions.open();
        for (int r = 0; r < regions.recordCount(); ++r) m_region->addItem(regions.rowValue(r, 0).toString());
        into->addWidget(new QLabel(u"Bölge"_s, owner));
        into->addWidget(m_region);
    }
    m_dealer = new QComboBox(owner);
    m_dealer->setObjectName(u"lcBayi"_s);
    m_dealer->setMinimumWidth(220);
    into->addWidget(new QLabel(u"Bayi"_s, owner));
    into->addWidget(m_dealer, 1);
    m_dealers->setSql(kDealersSql);
    m_dealers->open();
    // Fills the box before the signals are connected; refilter() needs m_dealer and an open
    // m_dealers, so it cannot run earlier.
    refilter();
    OnBeforeDropDown(m_dealer, [this] { refilter(); });   // refiltered just before it drops down
    connect(m_org, &QComboBox::currentIndexChanged, this, &DealerChoice::refilter);
    if (m_region) connect(m_region, &QComboBox::currentIndexChanged, this, &DealerChoice::refilter);
}

DealerChoice::~DealerChoice() = default;

int DealerChoice::organisation() const { return m_org->currentData().toInt(); }

QString DealerChoice::region() const { return m_region ? m_region->currentText().trimmed() : QString(); }

QString DealerChoice::dealerCode() const { return m_dealer->currentData().toString(); }

QString DealerChoice::dealerText() const { return m_dealer->currentText(); }

// A code that is unknown, or hidden by the current organisation or region, selects the blank
// entry.
void DealerChoice::setDealer(const QString &code)
{
    refilter();
    const int i = m_dealer->findData(code);
    m_dealer->setCurrentIndex(i < 0 ? 0 : i);
}

// Keeps the chosen dealer if it is still in the narrowed list and otherwise falls back to the
// blank entry at index 0.
void DealerChoice::refilter()
{
    const QVariant keep = m_dealer->currentData();
    m_dealers->clearFilter();
    const QString reg = region();
    FilterLookupByOrg(*m_dealers, QString::number(organisation()), reg);
    // Without an organisation the region still narrows the list.
    if (!m_dealers->isFiltered() && !reg.isEmpty()) m_dealers->setFilter(Dataset::fieldEquals(u"BOLGE"_s, reg));
    // Without the block, clearing and refilling would signal changes of selection that the user
    // never made.
    const QSignalBlocker block(m_dealer);
    m_dealer->clear();
    m_dealer->addItem(QString());
    for (int r = 0; r < m_dealers->recordCount(); ++r)
        m_dealer->addItem(m_dealers->rowValue(r, u"SER_ADI2"_s).toString(), m_dealers->rowValue(r, u"SER_KOD"_s));
    const int i = keep.isValid() ? m_dealer->findData(keep) : -1;
    m_dealer->setCurrentIndex(i < 0 ? 0 : i);
}

// Both ends are included: from 2021 in the year 2024 it gives four entries. A first year in the
// future gives an empty list.
QStringList YearsUpToNow(int first)
{
    QStringList out;
    for (int y = first; y <= AppClock().today().year(); ++y) out << QString::number(y);
    return out;
}
