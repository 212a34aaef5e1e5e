/*
 * Keeps the catalogue of tools, devices and equipment, and shows beside it what the dealers hold
 * and how well they are covered. One window has five tabs, each with its own dataset and grid, and
 * m_tab names the tab that the buttons and the current...() getters work on. Tab changes go
 * through showTab(), which posts a pending catalogue edit, closes the other tabs' data and reads
 * the new tab's rows again. The close rule posts in the same way, so a row that cannot be posted
 * keeps the user where it was typed.
 */
#include "workshop/devices_tools.h"

#include "core/app/application.h"
#include "core/data/value_lists.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/export/grid_export.h"
#include "core/forms/form_building.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "core/runtime/user_rights.h"
#include "workshop/callback_progress.h"
#include "workshop/work_order.h"
#include "workshop/workshop_services.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Indexed by catalogue tab: tab 0 holds items of CA_TIP 1, tab 1 those of 4 and tab 2 those of 6.
// QCatalog, gridCatalog and the captions in the constructor use the same index, so their order
// must change together.
const int kKinds[3] = {1, 4, 6};

void registerDeviceLists()
{
    ValueLists &v = ValueLists::instance();
    // Both lists are put in one go, so finding the first is taken to mean that the second is there
    // too.
    if (v.find(QStringLiteral("cxCihazTip"))) return;
    v.put(QStringLiteral("cxCihazTip"), ValueLists::pairs({{1, QStringLiteral("Aparat")},
                                                           {4, QStringLiteral("Cihaz")},
                                                           {6, QStringLiteral("Ekipman")},
                                                           {99, QStringLiteral("Genel")}}));
    v.put(QStringLiteral("cxCihazVarYok"), ValueLists::pairs({{1, QStringLiteral("X")}, {0, QStringLiteral("-")}}));
}

struct Col {
    const char *name, *caption, *format;
};

// Limits a dataset to the given columns and returns their names in display order for showOnly().
// All fields are hidden first, from the column chooser as well, so a column added to a SELECT
// stays out of sight until it is listed. A format that begins with @ names a value list, so
// @cxCihazTip shows a CA_TIP of 4 as Cihaz; other non-empty text is a display format.
QStringList applyCols(Dataset *d, const QList<Col> &cols)
{
    QStringList order;
    for (int i = 0; i < d->fieldCount(); ++i) d->fieldAt(i).setVisible(false).setHiddenFromChooser(true);
    for (const Col &c : cols) {
        Field *f = d->findField(QLatin1String(c.name));
        // A listed column that the statement does not return is skipped and stays out of the
        // order.
        if (!f) continue;
        f->setVisible(true).setHiddenFromChooser(false).setDisplayLabel(QString::fromUtf8(c.caption));
        if (*c.format == '@') f->setValueList(QLatin1String(c.format + 1));
        else if (*c.format) f->setDisplayFormat(QLatin1String(c.format));
        order << f->name();
    }
    return order;
}

// Grids start read-only, and the constructor turns editing on for the catalogue grids alone. The
// callers pass applyCols() as an argument, so it has finished before this body builds the model,
// and the fields already have their captions and visibility.
GridView *makeGrid(QWidget *parent, const char *name, Dataset *d, const QStringList &order)
{
    auto *g = new GridView(parent, QLatin1String(name));
    g->setModel(new DatasetModel(d, g));
    g->setEditable(false);
    LinkGridCursor(g, d);
    g->showOnly(order);
    g->setFooterVisible(true);
    return g;
}

// Whole-number percentage, halves to even; empty when the whole is 0.
QVariant percentOf(double part, double whole)
{
    // 1 of 8 is 12.5 and gives 12, while 3 of 8 is 37.5 and gives 38. The empty result is a null
    // Int rather than 0, so a missing base is not mistaken for no coverage.
    if (whole == 0) return QVariant(QMetaType(QMetaType::Int));
    return int(std::nearbyint(part / whole * 100.0));
}

// Must keep each column that the UPDATE writes, even those no tab shows, such as CA_MARKA or
// CA_GRUP2. The UPDATE takes them from the loaded row, so a column dropped here would have no
// value to write back.
const char *const kCatalogColumns =
    "CA_ID, CA_TIP, CA_SIRANO, CA_KOD1, CA_KOD2, CA_KOD3, CA_KOD4, CA_AD1, CA_AD2, CA_ADET, CA_FIYAT, CA_ACIKLAMA, "
    "CA_GRUP1, CA_GRUP2, CA_GRUP3, CA_MARKA, CA_MODEL, CA_UPD_DATE, CA_STATUS";

} // namespace

TFormCihazAparat::TFormCihazAparat(QWidget *parent) : EditorWindow(parent, Qt::Window)
{
    setCloseRule([this] { return canLeave(); });
    registerDeviceLists();
    setObjectName(QStringLiteral("FormCihazAparat"));
    setWindowTitle(QStringLiteral("Cihaz ve Aparatlar"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1150, 640);
    // Read before anything is built, because the datasets, the catalogue grids and
    // updateNavigator() take it over during construction.
    m_canEdit = Rights::CanWrite(CurrentUser.depo_stok);

    auto *lay = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    btnYeni = AddFormButton(this, top, "btnYeni", QStringLiteral("Ekle"), [this] { insertItem(); });
    btnSil = AddFormButton(this, top, "btnSil", QStringLiteral("Sil"), [this] { deleteItem(); });
    btnKaydet = AddFormButton(this, top, "btnKaydet", QStringLiteral("Kaydet"), [this] { postItem(); });
    btnIptal = AddFormButton(this, top, "btnIptal", QStringLiteral("İptal"), [this] { cancelItem(); });
    // Refreshing passes through showTab() like a tab change, so a pending edit is posted before
    // the rows are read again.
    btnYenile = AddFormButton(this, top, "btnYenile", QStringLiteral("Yenile"), [this] { showTab(m_tab); });
    top->addStretch(1);
    btnExcel = AddFormButton(this, top, "btnExcel", QStringLiteral("Excele Aktar"), [this] { btnExcelClick(); });
    // Closing by the button goes through the window's own close, as the close box does.
    AddFormButton(this, top, "btnKapat", QStringLiteral("Kapat"), [this] { close(); });
    lay->addLayout(top);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    lay->addWidget(PageControl, 1);

    const QStringList tabCaptions{QStringLiteral("&Aparatlar"), QStringLiteral("&Cihazlar"), QStringLiteral("&Ekipmanlar")};
    const QList<Col> itemCols{{"CA_SIRANO", "SıraNo", ""}, {"CA_KOD1", "Kod 1", ""},    {"CA_KOD2", "Kod 2", ""},
                              {"CA_KOD3", "Kod 3", ""},    {"CA_KOD4", "Kod 4", ""},    {"CA_AD1", "Adı Tr", ""},
                              {"CA_AD2", "Adı Eng", ""},   {"CA_ADET", "Adet", ""},     {"CA_FIYAT", "Fiyat", ",0.00"}};
    const QList<Col> equipmentCols{{"CA_SIRANO", "SıraNo", ""}, {"CA_KOD1", "Kod 1", ""},         {"CA_AD1", "Açıklama", ""},
                                   {"CA_GRUP1", "Grup", ""},    {"CA_AD2", "Koşul", ""},          {"CA_ADET", "İstenen Adet", ""},
                                   {"CA_FIYAT", "Fiyat", ",0.00"}};
    QStringList updates;
    for (const char *c : {"CA_KOD1", "CA_KOD2", "CA_KOD3", "CA_KOD4", "CA_AD1", "CA_AD2", "CA_ADET", "CA_FIYAT",
                          "CA_ACIKLAMA", "CA_GRUP1", "CA_GRUP2", "CA_GRUP3", "CA_MARKA", "CA_MODEL"})
        updates << QLatin1String(c);
    QStringList sets, values;
    // One list feeds both statements: CA_KOD1 becomes "CA_KOD1 = :CA_KOD1" for the UPDATE and
    // ":CA_KOD1" for the INSERT, whose names and values therefore stay in the same order.
    for (const QString &c : updates) {
        sets << c + QStringLiteral(" = :") + c;
        values << QLatin1Char(':') + c;
    }
    for (int i = 0; i < 3; ++i) {
        Dataset *d = new Dataset(this);
        d->setObjectName(QStringLiteral("QCatalog%1").arg(kKinds[i]));
        d->setSql(QStringLiteral("SELECT ") + QLatin1String(kCatalogColumns)
                  + QStringLiteral(" FROM CIHAZAPARAT WHERE CA_TIP = :CA_TIP AND CA_STATUS = 0 ORDER BY CA_SIRANO"));
        d->setParam(QStringLiteral("CA_TIP"), kKinds[i]);
        // Gives the dataset its fields without opening it, so the default and the read-only marks
        // below can be set before any row is read.
        d->describeFields();
        // Number, order number and status come from the server on insert.
        d->setInsertSql(QStringLiteral("INSERT INTO CIHAZAPARAT (CA_TIP, CA_SIRANO, ") + updates.join(QStringLiteral(", "))
                        + QStringLiteral(", CA_UPD_DATE) VALUES (:CA_TIP, 0, ") + values.join(QStringLiteral(", "))
                        + QStringLiteral(", clock_timestamp()) RETURNING CA_ID, CA_SIRANO, CA_STATUS, CA_UPD_DATE"));
        // CA_STATUS is not among the written columns, so saving an item that was marked deleted
        // but still shows in the list does not bring it back.
        d->setModifySql(QStringLiteral("UPDATE CIHAZAPARAT SET ") + sets.join(QStringLiteral(", "))
                        + QStringLiteral(", CA_UPD_DATE = clock_timestamp() WHERE CA_ID = :OLD_CA_ID RETURNING CA_UPD_DATE"));
        d->field(QStringLiteral("CA_TIP")).setDefaultValue(kKinds[i]);
        for (const char *ro : {"CA_ID", "CA_SIRANO", "CA_UPD_DATE", "CA_STATUS"}) d->field(QLatin1String(ro)).setReadOnly(true);
        d->setReadOnly(!m_canEdit);
        QCatalog[i] = d;
        auto *page = new QWidget(PageControl);
        auto *pl = new QVBoxLayout(page);
        pl->setContentsMargins(0, 0, 0, 0);
        gridCatalog[i] = makeGrid(page, i == 0 ? "gridAparat" : (i == 1 ? "gridCihaz" : "gridEkipman"), d,
                                  applyCols(d, i == 2 ? equipmentCols : itemCols));
        gridCatalog[i]->setEditable(m_canEdit);
        gridCatalog[i]->setFooterSummary(QStringLiteral("CA_SIRANO"), SummaryKind::Count);
        gridCatalog[i]->setFooterSummary(QStringLiteral("CA_FIYAT"), SummaryKind::Sum, QStringLiteral(",0.00"));
        pl->addWidget(gridCatalog[i]);
        PageControl->addTab(page, tabCaptions[i]);
    }

    QMevcut = new Dataset(this);
    QMevcut->setObjectName(QStringLiteral("QMevcut"));
    QMevcut->setReadOnly(true);
    // The cross join pairs each active dealer with each live catalogue item, and the left join
    // adds what the dealer reported, so an item without a report still gets a row with empty
    // possession columns. 20 dealers and 50 items make 1000 pairs. The ORG_TIP test looks at one
    // bit: 3 and 6 pass, 1 and 4 do not.
    QMevcut->setSql(QStringLiteral(
        "SELECT S.SER_KOD, S.SER_ADI2, C.CA_TIP, C.CA_SIRANO, C.CA_KOD1, C.CA_KOD2, C.CA_KOD3, C.CA_KOD4, C.CA_AD1, "
        "C.CA_FIYAT, B.CA_VARYOK, B.CA_VARADET, C.CA_ADET, B.CA_BILGI, B.CA_MARKA, B.CA_MODEL, B.CA_BAYI_UPD, "
        "B.CA_BAYI_USR, B.CA_INS_DATE "
        "FROM SERVISLR S CROSS JOIN CIHAZAPARAT C "
        "LEFT JOIN BAYICIHAZ B ON B.BAYI_KOD = S.SER_KOD AND B.CA_ID = C.CA_ID "
        "WHERE (S.ORG_TIP & 2) = 2 AND S.DURUM = '1' AND C.CA_STATUS = 0 "
        "ORDER BY S.SER_ADI2, S.SER_KOD, C.CA_TIP, C.CA_SIRANO"));
    QMevcut->describeFields();
    auto *mevcutPage = new QWidget(PageControl);
    auto *ml = new QVBoxLayout(mevcutPage);
    ml->setContentsMargins(0, 0, 0, 0);
    gridMevcut = makeGrid(mevcutPage, "gridMevcut", QMevcut,
                          applyCols(QMevcut, {{"SER_KOD", "Bayi Kod", ""},
                                              {"SER_ADI2", "Bayi Adı", ""},
                                              {"CA_TIP", "Tip", "@cxCihazTip"},
                                              {"CA_SIRANO", "SıraNo", ""},
                                              {"CA_KOD1", "Kod 1", ""},
                                              {"CA_KOD2", "Kod 2", ""},
                                              {"CA_KOD3", "Kod 3", ""},
                                              {"CA_KOD4", "Kod 4", ""},
                                              {"CA_AD1", "Adı", ""},
                                              {"CA_FIYAT", "Fiyat", ",0.00"},
                                              {"CA_VARYOK", "Var/Yok", "@cxCihazVarYok"},
                                              {"CA_VARADET", "Mevcut", ""},
                                              {"CA_ADET", "İstenen Adet", ""},
                                              {"CA_BILGI", "Bilgi", ""},
                                              {"CA_MARKA", "Bayi Marka", ""},
                                              {"CA_MODEL", "Bayi Model", ""},
                                              {"CA_BAYI_UPD", "Bayi Günc.Trh", ""},
                                              {"CA_BAYI_USR", "Bayi Kullanıcı", ""},
                                              {"CA_INS_DATE", "Gönderme Trh", ""}}));
    // The dealer's brand, model and sending date are offered by the column chooser only.
    for (const char *extra : {"CA_MARKA", "CA_MODEL", "CA_INS_DATE"}) gridMevcut->setColumnVisible(QLatin1String(extra), false);
    gridMevcut->setFooterSummary(QStringLiteral("SER_KOD"), SummaryKind::Count);
    ml->addWidget(gridMevcut);
    PageControl->addTab(mevcutPage, QStringLiteral("Bayi &Mevcutları"));

    QRapor = new Dataset(this);
    QRapor->setObjectName(QStringLiteral("QRapor"));
    QRapor->setReadOnly(true);
    // One row per dealer with possession rows and kind, and a row of kind 99 over all kinds.
    QRapor->setSql(QStringLiteral(
        "WITH D AS (SELECT DISTINCT BAYI_KOD FROM BAYICIHAZ), "
        "I AS (SELECT CA_ID, CA_TIP, COALESCE(CA_FIYAT, 0) AS FIYAT FROM CIHAZAPARAT WHERE CA_STATUS = 0) "
        "SELECT D.BAYI_KOD, S.SER_ADI2, K.TIP AS CA_TIP, CAST(count(I.CA_ID) AS integer) AS KALEM_ADET, "
        "CAST(COALESCE(sum(COALESCE(B.CA_VARYOK, 0)), 0) AS integer) AS KALEM_VAR, "
        "COALESCE(sum(I.FIYAT), 0) AS TUTAR_TUM, COALESCE(sum(COALESCE(B.CA_VARYOK, 0) * I.FIYAT), 0) AS TUTAR_VAR "
        "FROM D CROSS JOIN (VALUES (1), (4), (6), (99)) AS K (TIP) "
        "LEFT JOIN I ON K.TIP = 99 OR I.CA_TIP = K.TIP "
        "LEFT JOIN BAYICIHAZ B ON B.BAYI_KOD = D.BAYI_KOD AND B.CA_ID = I.CA_ID "
        "LEFT JOIN SERVISLR S ON S.SER_KOD = D.BAYI_KOD "
        "GROUP BY D.BAYI_KOD, S.SER_ADI2, K.TIP ORDER BY S.SER_ADI2, D.BAYI_KOD, K.TIP"));
    QRapor->describeFields();
    QRapor->addCalculatedField(QStringLiteral("KALEM_YUZDE"), QMetaType::Int);
    QRapor->addCalculatedField(QStringLiteral("TUTAR_YUZDE"), QMetaType::Int);
    // With 6 of 8 equally priced items held, both percentages are 75. They differ when nothing is
    // held: KALEM_YUZDE is then 0 as long as the kind has items, while TUTAR_YUZDE is left empty
    // because TUTAR_VAR is 0.
    QRapor->onCalcFields = [](Dataset &d) {
        const int items = d.value(QStringLiteral("KALEM_ADET")).toInt();
        const double have = d.value(QStringLiteral("TUTAR_VAR")).toDouble();
        d.setValue(QStringLiteral("KALEM_YUZDE"),
                   items == 0 ? QVariant(QMetaType(QMetaType::Int))
                              : percentOf(d.value(QStringLiteral("KALEM_VAR")).toDouble(), items));
        d.setValue(QStringLiteral("TUTAR_YUZDE"),
                   have == 0 ? QVariant(QMetaType(QMetaType::Int))
                             : percentOf(have, d.value(QStringLiteral("TUTAR_TUM")).toDouble()));
    };
    auto *raporPage = new QWidget(PageControl);
    auto *rl = new QVBoxLayout(raporPage);
    rl->setContentsMargins(0, 0, 0, 0);
    gridRapor = makeGrid(raporPage, "gridRapor", QRapor,
                         applyCols(QRapor, {{"SER_ADI2", "Bayi Adı", ""},
                                            {"BAYI_KOD", "Bayi Kod", ""},
                                            {"CA_TIP", "Tip", "@cxCihazTip"},
                                            {"KALEM_ADET", "Kalem Adet", ""},
                                            {"KALEM_VAR", "Kalem (Var)", ""},
                                            {"KALEM_YUZDE", "Kalem (%)", ""},
                                            {"TUTAR_TUM", "Tutar (Tümü)", ",0.00"},
                                            {"TUTAR_VAR", "Tutar (Var) ", ",0.00"},
                                            {"TUTAR_YUZDE", "Tutar (%)", ""}}));
    ShowAsProgressBars(gridRapor, {QStringLiteral("KALEM_YUZDE"), QStringLiteral("TUTAR_YUZDE")});
    rl->addWidget(gridRapor);
    PageControl->addTab(raporPage, QStringLiteral("&Rapor"));

    // Connected after the tabs are added, because the first addTab() already changes the current
    // index and would load data during construction. When the signal arrives the tab widget has
    // switched, while m_tab still names the old tab.
    connect(PageControl, &QTabWidget::currentChanged, this, [this](int tab) {
        if (tab == m_tab) return;
        bool ok = false;
        // showTab() returns true or throws, so ok stays false when an exception ended it. If the
        // post was what failed, m_tab still holds the old tab to go back to.
        RunGuarded([&] { ok = showTab(tab); });
        if (!ok) {
            // The pending edit stays where it was typed.
            const QSignalBlocker block(PageControl);
            PageControl->setCurrentIndex(m_tab);
        }
    });
    updateNavigator();
}

TFormCihazAparat::~TFormCihazAparat()
{
    // The grids go while the datasets they show still exist; the datasets are children of the
    // window and are deleted after this body.
    for (GridView *g : {gridCatalog[0], gridCatalog[1], gridCatalog[2], gridMevcut, gridRapor}) delete g;
}

// 0 means that the tab has no catalogue kind: tabs 3 and 4, or a number out of range.
int TFormCihazAparat::kindOfTab(int tab) { return tab >= 0 && tab < 3 ? kKinds[tab] : 0; }

int TFormCihazAparat::currentTab() const { return m_tab; }

Dataset *TFormCihazAparat::currentDataset() const
{
    if (m_tab < 3) return QCatalog[m_tab];
    return m_tab == 3 ? QMevcut : QRapor;
}

GridView *TFormCihazAparat::currentGrid() const
{
    if (m_tab < 3) return gridCatalog[m_tab];
    return m_tab == 3 ? gridMevcut : gridRapor;
}

void TFormCihazAparat::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Show events come again, for example when a minimized window is restored. Loading on the
    // first one alone keeps a later one from reading the tab again under an open edit.
    if (m_opened) return;
    m_opened = true;
    RunGuarded([this] { showTab(0); });
}

bool TFormCihazAparat::showTab(int tab)
{
    // The post comes before anything is closed or m_tab changes: if it throws, the edit, the
    // loaded rows and m_tab are as they were. commitEdits() goes first so that text still standing
    // in an open cell is part of the posted row.
    if (m_tab < 3 && QCatalog[m_tab]->isEditing()) {
        currentGrid()->commitEdits();
        QCatalog[m_tab]->post();
    }
    for (int i = 0; i < 3; ++i)
        if (i != tab) QCatalog[i]->close();
    if (tab != 3) QMevcut->close();
    if (tab != 4) QRapor->close();
    // Set before currentDataset() is asked, since that reads m_tab. Closing and opening also
    // re-reads a tab that was already shown, which the refresh button relies on.
    m_tab = tab;
    Dataset *d = currentDataset();
    d->close();
    d->open();
    if (tab == 4) {
        gridRapor->groupBy({QStringLiteral("SER_ADI2")});
        gridRapor->expandAll();
    }
    // They differ when showTab() was called from code and not by a click on a tab.
    if (PageControl->currentIndex() != tab) {
        const QSignalBlocker block(PageControl);
        PageControl->setCurrentIndex(tab);
    }
    updateNavigator();
    return true;
}

void TFormCihazAparat::updateNavigator()
{
    const bool catalog = m_tab < 3;
    // These four need both the write right and a catalogue tab. Refresh and export are left alone,
    // as they work on all five tabs.
    for (QPushButton *b : {btnYeni, btnSil, btnKaydet, btnIptal}) b->setEnabled(m_canEdit && catalog);
}

bool TFormCihazAparat::insertItem()
{
    if (!m_canEdit || m_tab >= 3) return false;
    Dataset *d = QCatalog[m_tab];
    if (!d->isActive()) d->open();
    d->append();
    // CA_TIP is not a column of the tab, so the user could not fill it in, yet the INSERT needs it
    // and the tab's SELECT finds the item by it. The cursor then goes to CA_KOD1, the first shown
    // column that takes typing.
    d->setValue(QStringLiteral("CA_TIP"), kKinds[m_tab]);
    gridCatalog[m_tab]->editCell(d->recNo(), QStringLiteral("CA_KOD1"));
    return true;
}

bool TFormCihazAparat::postItem()
{
    if (!m_canEdit || m_tab >= 3) return false;
    Dataset *d = QCatalog[m_tab];
    gridCatalog[m_tab]->commitEdits();
    if (d->isEditing()) d->post();
    return true;
}

void TFormCihazAparat::cancelItem()
{
    if (m_tab < 3 && QCatalog[m_tab]->isEditing()) QCatalog[m_tab]->cancel();
}

bool TFormCihazAparat::deleteItem()
{
    if (!m_canEdit || m_tab >= 3) return false;
    Dataset *d = QCatalog[m_tab];
    if (!d->hasCurrentRow()) return false;
    // A new row has not reached the server yet, so dropping it is the whole deletion.
    if (d->state() == Dataset::Insert) {
        d->cancel();
        return true;
    }
    // Left pending, the edit would be posted at the next tab change, after the item had been
    // marked.
    if (d->isEditing()) d->cancel();
    const QVariant id = d->value(QStringLiteral("CA_ID"));
    if (id.isNull()) return false;
    // Only marked: the item keeps its row until the tab's list is read again.
    MainConnection().exec(QStringLiteral("UPDATE CIHAZAPARAT SET CA_STATUS = 1, CA_UPD_DATE = clock_timestamp() "
                                         "WHERE CA_ID = :CA_ID"),
                          {{QStringLiteral("CA_ID"), id}});
    return true;
}

void TFormCihazAparat::btnExcelClick() { ExportGrid(QStringLiteral("E"), currentGrid(), true); }

bool TFormCihazAparat::canLeave()
{
    bool ok = true;
    if (m_tab < 3 && QCatalog[m_tab]->isEditing()) {
        // Turned back to true only after the post, so a post that throws keeps the window open
        // with the row still in edit.
        ok = false;
        RunGuarded([&] {
            gridCatalog[m_tab]->commitEdits();
            QCatalog[m_tab]->post();
            ok = true;
        });
    }
    return ok;
}

void ShowDevicesAndTools()
{
    if (!Rights::Is(CurrentUser.depo_stok, "O") && !Rights::CanWrite(CurrentUser.depo_stok)) return;
    TFormCihazAparat *f = nullptr;
    // An open window is brought forward with its tab and pending edit kept, instead of opening a
    // second one on the same catalogue.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("FormCihazAparat"))
            if (auto *t = qobject_cast<TFormCihazAparat *>(w)) f = t;
    if (!f) f = new TFormCihazAparat(WorkshopWindowOwner());
    if (f->isMinimized() || f->isMaximized()) f->showNormal();
    f->show();
    f->raise();
    f->activateWindow();
}
