/*
 * Maintains the dealers in SERVISLR and their counterparts in BAYIMHTP in one window, with an
 * editing panel and tabs above and a filterable grid below. The grid moves the cursor of m_ser,
 * the panel edits that current row, and m_muh follows it as detail. Both datasets cache their
 * changes; posting a dealer leads to applyAll, which hands both caches over for saving, while
 * m_applying holds this back during grouped posts. The constructor prepares datasets and widgets,
 * showing the window opens the data and then fits fields, grid and rights, and closing is refused
 * while anything is unsaved.
 */
#include "core/masterdata/servisler.h"

#include "core/app/application.h"
#include "core/admin_forms/admin_entries.h"
#include "core/data/value_lists.h"
#include "core/db/main_connection.h"
#include "core/export/grid_export.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_cursor.h"
#include "core/grid/grid_layout.h"
#include "core/grid/grid_view.h"
#include "core/masterdata/admin_common.h"
#include "core/masterdata/db_binding.h"
#include "core/ui/data_editors.h"
#include "core/pickers/kart_liste_br.h"
#include "core/runtime/runtime_state.h"
#include "core/settings/settings_store.h"
#include "core/ui/save_datasets.h"
#include "core/ui/ui_service.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The one column list behind select, insert and update. columnList() splits it at a comma followed
// by one blank, so each literal that is continued has to end in ", "; without the blank two names
// would stay joined and give a wrong parameter name.
const char *const kColumns =
    "SER_KOD, SER_ADI, SER_ADI2, SEHIR, TIP, SAT_TIP, ORG_TIP, ARAC_GRP, DURUM, CLAIM_KOD, GRN_YETKI, WEB_ID, "
    "BOLGE_KOD, BOLGE, PER_SAHA, PER_YP, STOK_ISKONTO, ACIL_ISKONTO, SIP_STK_KAR, SIP_ACL_KAR, CLAIM_PRC_ISK, "
    "CLAIM_ISC_ISK, KILIT_1, KILIT_2, KILIT_3, KILIT_4, KILIT_5, KILIT_6, KILIT_7, KILIT_8, KILIT_9, KILIT_10, "
    "SAT_KILIT_AY, SAT_KILIT_GUN, BEYZ_MEK, BEYZ_KAP, BEYZ_BOY, BEYZ_TOP, ALAN_KAP, ALAN_ACIK, SOZ_TRH, "
    "SOZ_BIT_TRH, TSE_NO, TSE_TAR, SER_CARIKOD, SER_TEDCARI, POQ_OQ_AY, POQ_AYL_SAP, POQ_YIL_SAP, SERVIS_VAR, "
    "ARAC_SAT, KENDI_SER, SIP_PRIORITY, BREAK_EVEN, KAR_MARJ, ORG_ELEM, TSE_KATS, YATIRIM_KATS, BOLGE_KAT, "
    "BOLGE_POT, BRK_ORAN, KAT_ORAN, TOP_KATSAYI";

QStringList columnList() { return QString::fromLatin1(kColumns).split(QStringLiteral(", ")); }

// Builds the column list and the value list from the same sequence, so SER_KOD meets :SER_KOD,
// SER_ADI meets :SER_ADI and so on, whatever is added to kColumns.
QString insertSql()
{
    const QStringList cols = columnList();
    QStringList params;
    for (const QString &c : cols)
        params << QLatin1Char(':') + c;
    return QStringLiteral("INSERT INTO SERVISLR (%1) VALUES (%2) RETURNING ID").arg(cols.join(QStringLiteral(", ")),
                                                                                     params.join(QStringLiteral(", ")));
}

// Sets all columns, the key included, and finds the row by the code it had when it was read.
// Changing SER_KOD from 100 to 200 thus gives "SET SER_KOD = 200 ... WHERE SER_KOD = 100".
QString modifySql()
{
    QStringList sets;
    for (const QString &c : columnList())
        sets << c + QStringLiteral(" = :") + c;
    return QStringLiteral("UPDATE SERVISLR SET %1 WHERE SER_KOD = :OLD_SER_KOD").arg(sets.join(QStringLiteral(", ")));
}

// The dealer grid "BAYİLER": bands of columns with their captions; the first band stays
// fixed on the left. Fields not listed here are not shown. The *_AD columns are lookups
// that show the names behind the stored keys.
struct DealerColumn {
    const char *field;
    QString caption;
};
struct DealerBand {
    QString caption;
    bool fixedLeft;
    QList<DealerColumn> columns;
};

// The table serves two callers: openData takes captions and visibility from it, setupGrid the
// bands. Each name has to be a column of kColumns or a lookup field added in the constructor,
// because openData asks m_ser for the field by that name.
const QList<DealerBand> &dealerBands()
{
    static const QList<DealerBand> bands = {
        {QStringLiteral("Bayi"), true, {{"SER_KOD", QStringLiteral("Bayi Kod")}, {"SER_ADI", QStringLiteral("Bayi Adı")}}},
        {QStringLiteral("Genel"),
         false,
         {{"SER_ADI2", QStringLiteral("Kısa Adı")},
          {"SEHIR", QStringLiteral("Şehir")},
          {"TIP", QStringLiteral("Servis Sınıfı")},
          {"SAT_TIP", QStringLiteral("Satış Sınıfı")},
          {"ORG_TIP", QStringLiteral("Organizasyon")},
          {"ARAC_GRP", QStringLiteral("Araç Grup")},
          {"DURUM", QStringLiteral("Aktif")},
          {"WEB_ID", QStringLiteral("Web ID")},
          {"BOLGE_KOD", QStringLiteral("Bölge Kod")},
          {"BOLGE_AD", QStringLiteral("Özel Grup")},
          {"SERVIS_VAR", QStringLiteral("Servis")},
          {"ARAC_SAT", QStringLiteral("Araç Satıs")}}},
        {QStringLiteral("Sorumlular"),
         false,
         {{"PER_SAHA_AD", QStringLiteral("Saha Sorumlusu")}, {"PER_YP_AD", QStringLiteral("Y.Parça Sorumlusu")}}},
        {QStringLiteral("Garanti"),
         false,
         {{"CLAIM_KOD", QStringLiteral("Garanti Kod")},
          {"GRN_YETKI_AD", QStringLiteral("Garanti Yetki Kodu")},
          {"CLAIM_PRC_ISK", QStringLiteral("G.Talep Par.İs.")},
          {"CLAIM_ISC_ISK", QStringLiteral("G.Talep İşç.İs.")}}},
        {QStringLiteral("Parça Sipariş"),
         false,
         {{"STOK_ISKONTO", QStringLiteral("Normal Sip Kar.")},
          {"ACIL_ISKONTO", QStringLiteral("Acil Sip. Kar")},
          {"SIP_STK_KAR", QStringLiteral("Nor.Sip.Kar")},
          {"SIP_ACL_KAR", QStringLiteral("Acil Sip Kar")}}},
        {QStringLiteral("İzinler"),
         false,
         {{"KILIT_1", QStringLiteral("Araç Stokları Görsün")},
          {"KILIT_2", QStringLiteral("QSR Rapora Dahil")},
          {"KILIT_3", QStringLiteral("Servis KPI a Dahil (QVN)")},
          {"KILIT_4", QStringLiteral("Aktif OB")},
          {"KILIT_5", QStringLiteral("QVN Parça Sayım İzni")},
          {"KILIT_6", QStringLiteral("QVN Kaza P.Say.İzni")},
          {"KILIT_7", QStringLiteral("OTOB.Parça Sayım İzni")},
          {"KILIT_8", QStringLiteral("OTOB.Kaza Parça Say.İzni")}}},
        {QStringLiteral("Satış Kilit"),
         false,
         {{"SAT_KILIT_AY", QStringLiteral("Satış Kilit Ay")}, {"SAT_KILIT_GUN", QStringLiteral("Satış Kilit Gün ")}}},
        {QStringLiteral("Atölye"),
         false,
         {{"BEYZ_MEK", QStringLiteral("Mekanik")},
          {"BEYZ_KAP", QStringLiteral("Kaporta")},
          {"BEYZ_BOY", QStringLiteral("Boya")},
          {"BEYZ_TOP", QStringLiteral("Toplam")},
          {"ALAN_KAP", QStringLiteral("Kap.Alan (m2)")},
          {"ALAN_ACIK", QStringLiteral("Açık Alan (m2)")}}},
        {QStringLiteral("Sözleşme"),
         false,
         {{"SOZ_TRH", QStringLiteral("Sözlş.Tarihi")},
          {"SOZ_BIT_TRH", QStringLiteral("Söz.Bit.Trh")},
          {"TSE_NO", QStringLiteral("TSE No")},
          {"TSE_TAR", QStringLiteral("TSE Tarihi")}}},
        {QStringLiteral("Cari / POQ"),
         false,
         {{"SER_CARIKOD", QStringLiteral("Cari Kod")},
          {"POQ_OQ_AY", QStringLiteral("OQ Verme Süresi (Ay)")},
          {"POQ_AYL_SAP", QStringLiteral("POQ ay.değ%")},
          {"POQ_YIL_SAP", QStringLiteral("POQ yıl.değ%")}}},
    };
    return bands;
}

// A combo that refills its items just before it drops down.
class PopupCombo : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<void()> beforePopup;
    void showPopup() override
    {
        // The callback has to finish before the base class opens the list, or the user would see
        // the items of the previous fill. Without a callback it is an ordinary combo.
        if (beforePopup)
            beforePopup();
        QComboBox::showPopup();
    }
};

QComboBox *classCombo(QWidget *parent, const char *name)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    // The first entry has empty text and an empty string as its value, so a dealer can be left
    // without a class. The letters serve as caption and as stored value alike.
    c->addItem(QString(), QString());
    for (const char *l : {"A", "B", "C", "D"})
        c->addItem(QString::fromLatin1(l), QString::fromLatin1(l));
    return c;
}

} // namespace

TFormServisler::TFormServisler(QWidget *parent) : EditorWindow(parent)
{
    // The rule is asked when the window is about to close; canLeave also saves the grid layout and
    // closes the dealer dataset, so it does more than answer.
    setCloseRule([this] { return canLeave(); });
    setObjectName(QStringLiteral("FormServisler"));
    setWindowTitle(QStringLiteral("Bayi-Servis Bilgileri"));
    EnsureAdminValueLists();
    m_canEdit = HasWriteRight(CurrentUser.parametre);

    m_ser.setSql(QStringLiteral("SELECT %1 FROM SERVISLR ORDER BY SER_KOD").arg(QString::fromLatin1(kColumns)));
    m_ser.setInsertSql(insertSql());
    m_ser.setModifySql(modifySql());
    m_ser.setDeleteSql(QStringLiteral("DELETE FROM SERVISLR WHERE SER_KOD = :OLD_SER_KOD"));
    // With cached updates a post only changes the rows in memory. The database is written later,
    // by applyAll or bulkAssign, which is what lets a dealer and its counterparts be saved
    // together.
    m_ser.setCachedUpdates(true);
    m_ser.beforePost = [](Dataset &ds) { ComputeDealerTotals(ds); };
    // A post made outside saveDealer and bulkAssign is written at once through applyAll. Those two
    // set m_applying first, because they post several records and write them in one go at the end.
    m_ser.afterPost = [this](Dataset &) {
        if (!m_applying)
            applyAll();
    };

    // The parameter :SER_KOD carries the name of the master's key field. Through setMaster below
    // it is filled from the current dealer, so m_muh holds the counterparts of that dealer only.
    m_muh.setSql(QStringLiteral("SELECT BAYI_KOD, MUH_TIP, MUH_KOD, MUH_AD FROM BAYIMHTP WHERE BAYI_KOD = :SER_KOD "
                                "ORDER BY MUH_TIP, MUH_KOD"));
    m_muh.setInsertSql(QStringLiteral("INSERT INTO BAYIMHTP (BAYI_KOD, MUH_TIP, MUH_KOD, MUH_AD) "
                                      "VALUES (:BAYI_KOD, :MUH_TIP, :MUH_KOD, :MUH_AD)"));
    // Type and code are part of the key and can both be edited, so the row is found by the OLD_
    // values. Changing type 1 to 2 sets MUH_TIP = 2 where the old MUH_TIP is 1.
    m_muh.setModifySql(QStringLiteral("UPDATE BAYIMHTP SET MUH_TIP = :MUH_TIP, MUH_KOD = :MUH_KOD, MUH_AD = :MUH_AD "
                                      "WHERE BAYI_KOD = :OLD_BAYI_KOD AND MUH_TIP = :OLD_MUH_TIP AND MUH_KOD = :OLD_MUH_KOD"));
    m_muh.setDeleteSql(QStringLiteral("DELETE FROM BAYIMHTP WHERE BAYI_KOD = :OLD_BAYI_KOD AND MUH_TIP = :OLD_MUH_TIP "
                                      "AND MUH_KOD = :OLD_MUH_KOD"));
    m_muh.setCachedUpdates(true);
    m_muh.setMaster(&m_ser);
    // A counterpart change is saved with its dealer: the dealer row goes into edit state.
    m_muh.onNewRecord = [this](Dataset &ds) {
        // The hidden BAYI_KOD ties the new row to the current dealer; the user cannot enter it in
        // the grid. MUH_TIP is a required field and starts at 1.
        ds.setValue(QStringLiteral("BAYI_KOD"), m_ser.value(QStringLiteral("SER_KOD")));
        ds.setValue(QStringLiteral("MUH_TIP"), 1);
        if (!m_ser.isEditing())
            m_ser.edit();
    };
    // onNewRecord covers new rows, this covers changes to existing ones. Once the dealer is in
    // edit as well, the filter handler and the refresh button leave the cursor and the data alone.
    // A dealer already in edit or insert is left as it is.
    connect(&m_muh, &Dataset::stateChanged, this, [this](Dataset::State s) {
        if (s == Dataset::Edit && m_ser.isActive() && !m_ser.isEditing())
            m_ser.edit();
    });

    m_yetki.setSql(QStringLiteral("SELECT CC_KOD, CC_AD FROM CLKODTIP WHERE CC_TIP = 14 ORDER BY CC_AD"));
    m_bolge.setSql(QStringLiteral("SELECT BOLGE_ID, BOLGE_AD FROM BOLGE ORDER BY BOLGE_AD"));
    m_pers.setSql(QStringLiteral("SELECT PERS_ID, PERS_NAME, PERS_ORG FROM PERSONEL WHERE AKTIF = 1 ORDER BY PERS_NAME"));
    // The grid shows the names behind the stored keys, as the editing panel's lists do.
    m_ser.addLookupField(QStringLiteral("BOLGE_AD"), QStringLiteral("BOLGE"), &m_bolge, QStringLiteral("BOLGE_ID"),
                         QStringLiteral("BOLGE_AD"));
    // PER_SAHA_AD and PER_YP_AD both look into m_pers, each through its own key field, so one read
    // of the personnel serves both columns.
    m_ser.addLookupField(QStringLiteral("PER_SAHA_AD"), QStringLiteral("PER_SAHA"), &m_pers, QStringLiteral("PERS_ID"),
                         QStringLiteral("PERS_NAME"));
    m_ser.addLookupField(QStringLiteral("PER_YP_AD"), QStringLiteral("PER_YP"), &m_pers, QStringLiteral("PERS_ID"),
                         QStringLiteral("PERS_NAME"));
    m_ser.addLookupField(QStringLiteral("GRN_YETKI_AD"), QStringLiteral("GRN_YETKI"), &m_yetki, QStringLiteral("CC_KOD"),
                         QStringLiteral("CC_AD"));

    // The widgets come first, because the fills below put their items into combos that buildLayout
    // creates. The list datasets have to be open before they are read. The dealers themselves are
    // not opened until the window is shown. Filter 0 puts all the personnel read into both lists.
    buildLayout();
    m_yetki.open();
    m_bolge.open();
    m_pers.open();
    fillPersonnel(m_saha, 0);
    fillPersonnel(m_yp, 0);
    FillComboFromDataset(m_yetkiCombo, m_yetki, QStringLiteral("CC_KOD"), QStringLiteral("CC_AD"));
    FillComboFromDataset(m_bolgeCombo, m_bolge, QStringLiteral("BOLGE_ID"), QStringLiteral("BOLGE_AD"));
    m_pages->setCurrentIndex(0);
}

TFormServisler::~TFormServisler()
{
    // The detail lets go of its master before the members are destroyed, so neither dataset can
    // reach the other while it is being torn down.
    m_muh.setMaster(nullptr);
}

// Refills a personnel combo by PERS_ORG. Filter 1 or 2 takes exactly that organisation, 3 and
// above takes both 1 and 2, and 0 or less takes everyone. A person with PERS_ORG 0 is therefore
// listed under filter 0 but not under 1, 2 or 3. The current choice is kept by value, because its
// position can change with the filter.
void TFormServisler::fillPersonnel(QComboBox *combo, int orgFilter)
{
    const QVariant keep = combo->currentData();
    combo->clear();
    // An entry without a value lets the user clear the assignment.
    combo->addItem(QString(), QVariant());
    for (int r = 0; r < m_pers.recordCount(); ++r) {
        const int org = m_pers.rowValue(r, m_pers.field(QStringLiteral("PERS_ORG")).index()).toInt();
        if (orgFilter == 1 || orgFilter == 2) {
            if (org != orgFilter)
                continue;
        } else if (orgFilter >= 3 && org != 1 && org != 2) {
            continue;
        }
        combo->addItem(m_pers.rowValue(r, m_pers.field(QStringLiteral("PERS_NAME")).index()).toString(),
                       m_pers.rowValue(r, m_pers.field(QStringLiteral("PERS_ID")).index()));
    }
    // If the person chosen before is not in the new list, findData gives -1 and the combo shows
    // nothing. The same holds when the empty entry was current, since its data is invalid.
    const int idx = keep.isValid() ? combo->findData(keep) : -1;
    combo->setCurrentIndex(idx);
}

void TFormServisler::buildLayout()
{
    m_binder = new DbBinder(&m_ser, this);
    auto *root = new QVBoxLayout(this);

    // Navigator and close button.
    auto *nav = new QHBoxLayout;
    auto navButton = [&](const char *name, const QString &text, auto slot) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        connect(b, &QToolButton::clicked, this, slot);
        nav->addWidget(b);
        return b;
    };
    navButton("navFirst", QStringLiteral("|<"), [this] { m_ser.first(); });
    navButton("navPrior", QStringLiteral("<"), [this] { m_ser.prior(); });
    navButton("navNext", QStringLiteral(">"), [this] { m_ser.next(); });
    navButton("navLast", QStringLiteral(">|"), [this] { m_ser.last(); });
    navButton("navInsert", QStringLiteral("+"), [this] { m_ser.append(); });
    navButton("navDelete", QStringLiteral("-"), [this] {
        if (m_ser.hasCurrentRow() && AskYesNo(QStringLiteral("Kayıt Silinsin mi?"))) {
            // Deleting a record is no post, so afterPost does not run and the cached delete has to
            // be written here.
            m_ser.deleteRecord();
            applyAll();
        }
    });
    navButton("navPost", QStringLiteral("✓"), [this] { saveDealer(); });
    // Undo takes two steps for each dataset: cancel() leaves the record being edited,
    // cancelUpdates() drops changes already posted to the cache but not yet written. The
    // counterparts go first, while their dealer is still the current one.
    navButton("navCancel", QStringLiteral("✗"), [this] {
        m_muh.cancel();
        m_muh.cancelUpdates();
        m_ser.cancel();
        m_ser.cancelUpdates();
    });
    // Reading again is skipped while a dealer is being edited, so the input is not lost.
    navButton("navRefresh", QStringLiteral("↻"), [this] {
        if (!m_ser.isEditing())
            m_ser.refresh();
    });
    nav->addStretch();
    auto *close = new QPushButton(QStringLiteral("&Kapat"), this);
    close->setObjectName(QStringLiteral("btnKapat"));
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    nav->addWidget(close);
    root->addLayout(nav);

    // Editing panel of the current dealer.
    auto *panel = new QGridLayout;
    int row = 0, col = 0;
    // Lays label and editor side by side and breaks the line once six columns are used. "Bayi Kod"
    // moves col from 0 to 2, "Bayi Adı" with span 3 moves it from 2 to 6, and the next editor
    // starts a new row at 0. With span 1 three editors fit in a row. The order of the calls below
    // is thus the order on screen.
    auto place = [&](const QString &caption, QWidget *w, int span = 1) {
        auto *l = new QLabel(caption, this);
        l->setBuddy(w);
        panel->addWidget(l, row, col);
        panel->addWidget(w, row, col + 1, 1, span);
        col += 1 + span;
        if (col >= 6) {
            col = 0;
            ++row;
        }
    };
    auto text = [&](const char *name, const char *field, int maxLen) {
        auto *e = new DBEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(maxLen);
        m_binder->bindText(e, QString::fromLatin1(field));
        return e;
    };
    auto spin = [&](const char *name, const char *field) {
        auto *s = new QSpinBox(this);
        s->setObjectName(QString::fromLatin1(name));
        s->setRange(0, 32767);
        m_binder->bindInt(s, QString::fromLatin1(field));
        return s;
    };
    auto fspin = [&](const char *name, const char *field) {
        auto *s = new QDoubleSpinBox(this);
        s->setObjectName(QString::fromLatin1(name));
        s->setRange(-1e9, 1e9);
        m_binder->bindFloat(s, QString::fromLatin1(field));
        return s;
    };
    // The flags use the boolean defaults. DURUM passes the texts "1" and "0" instead, because the
    // two values have to match what the field stores.
    auto check = [&](const char *name, const QString &caption, const char *field, QVariant on = true,
                     QVariant off = false) {
        auto *c = new QCheckBox(caption, this);
        c->setObjectName(QString::fromLatin1(name));
        m_binder->bindCheck(c, QString::fromLatin1(field), on, off);
        return c;
    };

    place(QStringLiteral("&Bayi Kod"), text("edtSerKod", "SER_KOD", 11));
    place(QStringLiteral("Bayi Adı"), text("edtSerAdi", "SER_ADI", 40), 3);
    place(QStringLiteral("Kısa Adı"), text("edtSerAdi2", "SER_ADI2", 22));
    place(QStringLiteral("Şehir"), text("edtSehir", "SEHIR", 15));
    auto *tip = classCombo(this, "cmbTip");
    m_binder->bindCombo(tip, QStringLiteral("TIP"));
    place(QStringLiteral("Servis Sınıfı"), tip);
    auto *satTip = classCombo(this, "cmbSatTip");
    m_binder->bindCombo(satTip, QStringLiteral("SAT_TIP"));
    place(QStringLiteral("Satış Sınıfı"), satTip);
    auto *org = new QComboBox(this);
    org->setObjectName(QStringLiteral("cmbOrgTip"));
    m_binder->bindValueList(org, QStringLiteral("ORG_TIP"), QStringLiteral("cxRepOrg"));
    place(QStringLiteral("Organizasyon"), org);
    auto *grp = new QComboBox(this);
    grp->setObjectName(QStringLiteral("cmbAracGrp"));
    // The values add up like bits: 1, 2 and 4 are the single groups and the others their sums, so
    // "Binek+Otobüs" is 1 + 4 = 5 and all three are 7. The list is ordered for reading, which is
    // why 4 stands before 3; the stored value comes from the item data, not from the position.
    for (const auto &p : QList<QPair<int, QString>>{{0, QStringLiteral("-")}, {1, QStringLiteral("Binek")},
                                                    {2, QStringLiteral("Ticari")}, {4, QStringLiteral("Otobüs")},
                                                    {3, QStringLiteral("Binek+Ticari")}, {5, QStringLiteral("Binek+Otobüs")},
                                                    {6, QStringLiteral("Ticari+Otobüs")},
                                                    {7, QStringLiteral("Binek+Ticari+Otobüs")}})
        grp->addItem(p.second, p.first);
    m_binder->bindCombo(grp, QStringLiteral("ARAC_GRP"));
    place(QStringLiteral("Araç Grup"), grp);
    place(QString(), check("chkDurum", QStringLiteral("Aktif"), "DURUM", QStringLiteral("1"), QStringLiteral("0")));
    auto *claimKod = text("edtClaimKod", "CLAIM_KOD", 4);
    claimKod->setInputMask(QStringLiteral("9999"));
    place(QStringLiteral("Garanti Kod"), claimKod);
    m_yetkiCombo = new QComboBox(this);
    m_yetkiCombo->setObjectName(QStringLiteral("cmbGrnYetki"));
    place(QStringLiteral("Garanti Yetki Kodu"), m_yetkiCombo);
    auto *web = spin("edtWebId", "WEB_ID");
    // The general upper limit of 32767 from spin() is too small for these numbers, so the range is
    // widened; 999999999 still fits into an int.
    web->setRange(0, 999999999);
    place(QStringLiteral("Web ID"), web);
    place(QStringLiteral("Bölge Kod"), text("edtBolgeKod", "BOLGE_KOD", 11));
    auto *bolgeBox = new QWidget(this);
    auto *bl = new QHBoxLayout(bolgeBox);
    bl->setContentsMargins(0, 0, 0, 0);
    m_bolgeCombo = new QComboBox(bolgeBox);
    m_bolgeCombo->setObjectName(QStringLiteral("cmbBolge"));
    auto *bolgeBtn = new QToolButton(bolgeBox);
    bolgeBtn->setObjectName(QStringLiteral("btnBolge"));
    bolgeBtn->setText(QStringLiteral("..."));
    bl->addWidget(m_bolgeCombo, 1);
    bl->addWidget(bolgeBtn);
    connect(bolgeBtn, &QToolButton::clicked, this, [this] {
        // The region definitions are maintained in the definition list; afterwards the list is read again.
        RunGuarded([this] {
            ShowDefinitionListByKind(0, QStringLiteral("BOLGE"), false, 0, 1);
            // The order matters: read the regions, refill the combo from them, then let the binder
            // select the current dealer's region again, since refilling discards the selection.
            m_bolge.refresh();
            FillComboFromDataset(m_bolgeCombo, m_bolge, QStringLiteral("BOLGE_ID"), QStringLiteral("BOLGE_AD"));
            m_binder->refresh();
        });
    });
    place(QStringLiteral("Bölge"), bolgeBox);
    auto *saha = new PopupCombo(this);
    saha->setObjectName(QStringLiteral("cmbPerSaha"));
    // The list is narrowed at the moment it drops down, by the organisation the dealer has then.
    // With ORG_TIP 2 only personnel of organisation 2 are offered; with no open dataset the filter
    // is 0 and everyone is. The lambda reads m_saha when it runs, so the assignment below is early
    // enough.
    saha->beforePopup = [this] { fillPersonnel(m_saha, m_ser.isActive() ? m_ser.field(QStringLiteral("ORG_TIP")).asInteger() : 0); };
    m_saha = saha;
    place(QStringLiteral("Saha Sorumlusu"), m_saha);
    m_yp = new QComboBox(this);
    m_yp->setObjectName(QStringLiteral("cmbPerYp"));
    place(QStringLiteral("Y.Parça Sorumlusu"), m_yp);
    place(QStringLiteral("Normal Sip Kar."), spin("edtStokIskonto", "STOK_ISKONTO"));
    place(QStringLiteral("Acil Sip. Kar"), spin("edtAcilIskonto", "ACIL_ISKONTO"));
    place(QStringLiteral("G.Talep Par.İs."), fspin("edtClaimPrcIsk", "CLAIM_PRC_ISK"));
    place(QStringLiteral("G.Talep İşç.İs."), fspin("edtClaimIscIsk", "CLAIM_ISC_ISK"));
    root->addLayout(panel);
    // Lists filled after the layout: the binder shows their items by value.
    m_binder->bindCombo(m_yetkiCombo, QStringLiteral("GRN_YETKI"));
    m_binder->bindCombo(m_bolgeCombo, QStringLiteral("BOLGE"));
    m_binder->bindCombo(m_saha, QStringLiteral("PER_SAHA"));
    m_binder->bindCombo(m_yp, QStringLiteral("PER_YP"));

    auto *flags = new QGridLayout;
    flags->addWidget(check("chkKilit1", QStringLiteral("Araç Stokları Görsün"), "KILIT_1"), 0, 0);
    flags->addWidget(check("chkKilit2", QStringLiteral("QSR Rapora Dahil"), "KILIT_2"), 0, 1);
    flags->addWidget(check("chkKilit3", QStringLiteral("Servis KPI a Dahil (QVN)"), "KILIT_3"), 0, 2);
    flags->addWidget(check("chkKilit4", QStringLiteral("Aktif OB"), "KILIT_4"), 0, 3);
    flags->addWidget(new QLabel(QStringLiteral("OM"), this), 1, 0);
    flags->addWidget(check("chkKilit5", QStringLiteral("Parça Sayım İzni"), "KILIT_5"), 1, 1);
    flags->addWidget(check("chkKilit6", QStringLiteral("Kaza Parça Say.İzni"), "KILIT_6"), 1, 2);
    flags->addWidget(new QLabel(QStringLiteral("OB"), this), 2, 0);
    flags->addWidget(check("chkKilit7", QStringLiteral("Parça Sayım İzni"), "KILIT_7"), 2, 1);
    flags->addWidget(check("chkKilit8", QStringLiteral("Kaza Parça Say.İzni"), "KILIT_8"), 2, 2);
    root->addLayout(flags);

    // Counterparts and the other data of the dealer.
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    auto *muhPage = new QWidget(m_pages);
    auto *ml = new QVBoxLayout(muhPage);
    auto *mbar = new QHBoxLayout;
    auto *muhAdd = new QToolButton(muhPage);
    muhAdd->setObjectName(QStringLiteral("btnMuhYeni"));
    muhAdd->setText(QStringLiteral("+"));
    // A counterpart needs a dealer to belong to, so without a current dealer the button does
    // nothing. onNewRecord then fills in the dealer code.
    connect(muhAdd, &QToolButton::clicked, this, [this] { if (m_ser.hasCurrentRow()) m_muh.append(); });
    auto *muhDel = new QToolButton(muhPage);
    muhDel->setObjectName(QStringLiteral("btnMuhSil"));
    muhDel->setText(QStringLiteral("-"));
    connect(muhDel, &QToolButton::clicked, this, [this] {
        if (m_muh.hasCurrentRow()) {
            // A delete triggers neither onNewRecord nor the Edit state of m_muh, so the dealer is
            // put into edit here. The delete then waits in the cache until the dealer is saved.
            if (!m_ser.isEditing())
                m_ser.edit();
            m_muh.deleteRecord();
        }
    });
    mbar->addWidget(muhAdd);
    mbar->addWidget(muhDel);
    mbar->addStretch();
    ml->addLayout(mbar);
    m_muhGrid = new QTableView(muhPage);
    m_muhGrid->setObjectName(QStringLiteral("GridMuhatap"));
    m_muhModel = new DatasetModel(&m_muh, this);
    m_muhGrid->setModel(m_muhModel);
    m_muhModel->bindView(m_muhGrid);
    m_muhGrid->setWordWrap(false);
    m_muhGrid->verticalHeader()->setDefaultSectionSize(GridRowHeight(m_muhGrid->font()));
    m_muhGrid->horizontalHeader()->setStretchLastSection(true);
    ml->addWidget(m_muhGrid);
    m_pages->addTab(muhPage, QStringLiteral("  Bayi Muhatapları  "));

    auto *other = new QWidget(m_pages);
    auto *og = new QGridLayout(other);
    int orow = 0, ocol = 0;
    // Works like place() but without a span: each pair takes two columns and the row breaks at
    // eight, so four editors stand side by side.
    auto oplace = [&](const QString &caption, QWidget *w) {
        og->addWidget(new QLabel(caption, other), orow, ocol);
        og->addWidget(w, orow, ocol + 1);
        ocol += 2;
        if (ocol >= 8) {
            ocol = 0;
            ++orow;
        }
    };
    oplace(QStringLiteral("Kap.Alan (m2)"), fspin("edtAlanKap", "ALAN_KAP"));
    oplace(QStringLiteral("Açık Alan (m2)"), fspin("edtAlanAcik", "ALAN_ACIK"));
    oplace(QStringLiteral("Mekanik"), spin("edtBeyzMek", "BEYZ_MEK"));
    oplace(QStringLiteral("Kaporta"), spin("edtBeyzKap", "BEYZ_KAP"));
    oplace(QStringLiteral("Boya"), spin("edtBeyzBoy", "BEYZ_BOY"));
    auto *top = spin("edtBeyzTop", "BEYZ_TOP");
    // The total cannot be typed in; openData makes the field itself read-only too, which covers
    // the grid.
    top->setReadOnly(true);
    oplace(QStringLiteral("Toplam"), top);
    oplace(QString(), check("chkKaporta", QStringLiteral("Kaporta/Boya Atölyesi Var"), "BEYZ_KAP", 1, 0));
    auto date = [&](const char *name, const char *field) {
        auto *d = new DBDateEdit(other);
        d->setObjectName(QString::fromLatin1(name));
        m_binder->bindDate(d, QString::fromLatin1(field));
        return d;
    };
    oplace(QStringLiteral("Sözlş.Tarihi"), date("edtSozTrh", "SOZ_TRH"));
    oplace(QStringLiteral("Söz.Bit.Trh"), date("edtSozBitTrh", "SOZ_BIT_TRH"));
    oplace(QStringLiteral("TSE No"), text("edtTseNo", "TSE_NO", 10));
    oplace(QStringLiteral("TSE Tarihi"), date("edtTseTar", "TSE_TAR"));
    oplace(QStringLiteral("Cari Kod"), text("edtSerCariKod", "SER_CARIKOD", 22));
    oplace(QStringLiteral("OQ Verme Süresi (Ay)"), fspin("edtPoqOqAy", "POQ_OQ_AY"));
    oplace(QStringLiteral("POQ ay.değ%"), spin("edtPoqAylSap", "POQ_AYL_SAP"));
    oplace(QStringLiteral("POQ yıl.değ%"), spin("edtPoqYilSap", "POQ_YIL_SAP"));
    m_pages->addTab(other, QStringLiteral(" Diğer Bilgiler "));
    root->addWidget(m_pages, 1);

    // The dealer grid with the bulk assignments.
    auto *title = new QLabel(QStringLiteral("BAYİLER"), this);
    title->setAlignment(Qt::AlignCenter);
    root->addWidget(title);
    auto *bulk = new QHBoxLayout;
    bulk->addStretch(1);
    bulk->addWidget(new QLabel(QStringLiteral("Satış Kilit Gün"), this));
    m_gun = new QSpinBox(this);
    m_gun->setObjectName(QStringLiteral("speSatKilitGun"));
    m_gun->setRange(0, 999);
    bulk->addWidget(m_gun);
    auto *gunAta = new QPushButton(QStringLiteral("Seçili Bayilere Gün Ata"), this);
    gunAta->setObjectName(QStringLiteral("btnGunAta"));
    connect(gunAta, &QPushButton::clicked, this, &TFormServisler::assignDays);
    bulk->addWidget(gunAta);
    m_izin = new QComboBox(this);
    m_izin->setObjectName(QStringLiteral("cmbIzin"));
    // The item data is the name of the column that assignPermission will set. The first entry has
    // an empty name and stands for no choice.
    m_izin->addItem(QStringLiteral("<seçiniz>"), QString());
    m_izin->addItem(QStringLiteral("QVN Parça Sayım İzni"), QStringLiteral("KILIT_5"));
    m_izin->addItem(QStringLiteral("QVN Kaza Parçası Say.İzni"), QStringLiteral("KILIT_6"));
    m_izin->addItem(QStringLiteral("OTOB. Parça Sayım İzni"), QStringLiteral("KILIT_7"));
    m_izin->addItem(QStringLiteral("OTOB. Kaza Parçası Say.İzni"), QStringLiteral("KILIT_8"));
    bulk->addWidget(m_izin);
    auto *izinAta = new QPushButton(QStringLiteral("Seçili Bayilere İzin Ata"), this);
    izinAta->setObjectName(QStringLiteral("btnIzinAta"));
    connect(izinAta, &QPushButton::clicked, this, &TFormServisler::assignPermission);
    bulk->addWidget(izinAta);
    root->addLayout(bulk);

    // Rows and cursor: the grid's current row is the dealer the panel edits. The grid itself
    // is not edited; new dealers and changes go through the navigator and the panel.
    m_serModel = new DatasetModel(&m_ser, this);
    m_grid = new GridView(this, QStringLiteral("GridBayiler"));
    m_grid->setModel(m_serModel);
    m_grid->setEditable(false);
    m_grid->setFilterRowVisible(true);
    m_grid->setFilterBoxVisible(true);
    LinkGridCursor(m_grid, &m_ser);
    // A filter that hides the current dealer moves the panel to the first dealer shown.
    connect(m_grid, &GridView::filterChanged, this, [this] {
        // During an edit the cursor has to stay on the dealer being changed, whatever the filter
        // hides.
        if (!m_ser.isActive() || m_ser.isEditing())
            return;
        const GridModel *gm = m_grid->gridModel();
        // Row numbers of the dataset and positions in the grid differ once a filter or sort is
        // active. If dealer row 7 is hidden and the first line shown is source row 3, the cursor
        // goes to 3. If the current dealer is still shown, the grid is only set back onto it.
        if (gm->shownPosition(m_ser.recNo()) < 0 && gm->shownRowCount() > 0)
            m_ser.setRecNo(gm->shownSourceRow(0));
        else if (m_ser.recNo() >= 0)
            m_grid->setCurrentSourceRow(m_ser.recNo());
    });

    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("PopupMenu1"));
    auto *exp = menu->addAction(QStringLiteral("Excele Aktar"));
    exp->setObjectName(QStringLiteral("ExceleAktar1"));
    connect(exp, &QAction::triggered, this, &TFormServisler::exportGrid);
    // The fixed band is drawn by a view of its own, so both views need the menu. Qt gives the
    // position in viewport coordinates for a scroll area, hence the mapping through viewport() and
    // not through the view itself.
    for (QTreeView *t : {static_cast<QTreeView *>(m_grid->treeView()), static_cast<QTreeView *>(m_grid->fixedView())}) {
        t->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(t, &QWidget::customContextMenuRequested, this,
                [t, menu](const QPoint &p) { menu->popup(t->viewport()->mapToGlobal(p)); });
    }
    root->addWidget(m_grid, 2);

    // After a change of the organisation the combo is set back to the person stored in the row. If
    // the list at hand does not contain that person, findData gives -1 and the combo is empty; the
    // stored value is not touched here.
    m_binder->onFieldEdited = [this](const QString &field) {
        if (field == QLatin1String("ORG_TIP"))
            m_saha->setCurrentIndex(m_saha->findData(m_ser.value(QStringLiteral("PER_SAHA"))));
    };
    resize(1100, 800);
}

void TFormServisler::openData()
{
    // Each show event comes through here, but an open dataset is left as it is, with its position
    // and edits. canLeave closes m_ser, so a window shown again after closing reads the dealers
    // afresh.
    if (m_ser.isActive())
        return;
    m_ser.open();
    // Tested on its own, because canLeave closes only m_ser. The master has to be open first, as
    // it supplies the :SER_KOD of the detail.
    if (!m_muh.isActive())
        m_muh.open();
    QStringList shown;
    for (const DealerBand &b : dealerBands())
        for (const DealerColumn &c : b.columns) {
            shown << QString::fromLatin1(c.field);
            m_ser.field(QString::fromLatin1(c.field)).setDisplayLabel(c.caption);
        }
    // Everything outside the bands is hidden, for example the raw key BOLGE, whose name appears
    // through BOLGE_AD. The comparison ignores case, because PostgreSQL folds unquoted column
    // names to lower case while the table above spells them in capitals.
    for (int i = 0; i < m_ser.fieldCount(); ++i) {
        Field &f = m_ser.fieldAt(i);
        f.setVisible(shown.contains(f.name(), Qt::CaseInsensitive));
    }
    m_ser.field(QStringLiteral("SER_KOD")).setRequired(true);
    m_ser.field(QStringLiteral("ORG_TIP")).setValueList(QStringLiteral("cxRepOrg")).setDefaultValue(0);
    m_ser.field(QStringLiteral("ARAC_GRP")).setValueList(QStringLiteral("cxAracGrpHarf"));
    m_ser.field(QStringLiteral("BEYZ_TOP")).setReadOnly(true);
    m_muh.field(QStringLiteral("BAYI_KOD")).setVisible(false);
    m_muh.field(QStringLiteral("MUH_TIP")).setDisplayLabel(QStringLiteral("Türü")).setValueList(QStringLiteral("cxMuhTip")).setRequired(true);
    m_muh.field(QStringLiteral("MUH_KOD")).setDisplayLabel(QStringLiteral("Muhatap Kod")).setRequired(true);
    m_muh.field(QStringLiteral("MUH_AD")).setDisplayLabel(QStringLiteral("Muhatap Adı"));
    m_muhGrid->setColumnWidth(m_muhModel->columnOfField(QStringLiteral("MUH_TIP")), 150);
    m_muhGrid->setColumnWidth(m_muhModel->columnOfField(QStringLiteral("MUH_KOD")), 130);
    // The grid is set up only after labels, value lists and visibility are final, because it reads
    // them from the fields. The binder comes last, so the editors show the current row with the
    // rights already applied.
    setupGrid();
    applyRights();
    m_binder->refresh();
}

void TFormServisler::setupGrid()
{
    // The grid reads the fields as they are now set up, then takes its bands and the saved layout.
    m_grid->setModel(m_serModel);
    m_grid->clearFilter();
    QVector<GridBand> bands;
    for (const DealerBand &b : dealerBands()) {
        GridBand band;
        band.caption = b.caption;
        band.fixedLeft = b.fixedLeft;
        for (const DealerColumn &c : b.columns)
            band.fields << QString::fromLatin1(c.field);
        bands << band;
    }
    m_grid->setBands(bands);
    m_grid->setColumnReadOnly(QStringLiteral("SER_KOD"), true);
    m_grid->setColumnWidth(QStringLiteral("SER_ADI"), 220);
    m_grid->setColumnWidth(QStringLiteral("SER_ADI2"), 130);
    m_grid->setColumnWidth(QStringLiteral("SEHIR"), 100);
    // The widths set above are defaults and have to come before this call, so that a layout the
    // user has saved can replace them. It is stored under the object name of the window, the same
    // name saveGridLayout uses.
    LoadGridLayout(objectName(), m_grid);
    if (m_ser.recNo() >= 0)
        m_grid->setCurrentSourceRow(m_ser.recNo());
}

void TFormServisler::saveGridLayout()
{
    // A layout that cannot be written never keeps the form open.
    try {
        SaveGridLayout(objectName(), m_grid);
    } catch (const SettingsError &) {
    }
}

// Carries the one write right to every place that could change data: both datasets, the bound
// editors, the counterpart grid and the buttons. Moving, refreshing, filtering and closing stay
// available to a user who may only read.
void TFormServisler::applyRights()
{
    m_ser.setReadOnly(!m_canEdit);
    m_muh.setReadOnly(!m_canEdit);
    m_binder->setEditable(m_canEdit);
    m_muhModel->setEditable(m_canEdit);
    // A cell opens its editor on a double click or typing, not merely by becoming current.
    m_muhGrid->setEditTriggers(m_canEdit ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                               QAbstractItemView::AnyKeyPressed
                                         : QAbstractItemView::NoEditTriggers);
    // The widgets are found by object name. A name that matches nothing is skipped without a
    // message, so a widget renamed in buildLayout has to be renamed here as well, or it stays
    // enabled for read-only users.
    for (const char *name : {"navInsert", "navDelete", "navPost", "navCancel", "btnMuhYeni", "btnMuhSil", "btnGunAta",
                             "btnIzinAta", "btnBolge", "speSatKilitGun", "cmbIzin"})
        if (auto *w = findChild<QWidget *>(QString::fromLatin1(name)))
            w->setEnabled(m_canEdit);
}

// Hands both caches over for saving, the dealers before their counterparts. m_applying is set
// meanwhile, so a post of m_ser during the save cannot start another one through afterPost.
bool TFormServisler::applyAll()
{
    m_applying = true;
    const bool ok = SaveCachedDatasets(MainConnection(), {&m_ser, &m_muh});
    m_applying = false;
    return ok;
}

bool TFormServisler::saveDealer()
{
    if (!m_canEdit)
        return false;
    try {
        // Both posts go to the cache only. Without the flag the dealer's afterPost would already
        // write from within post(); with it, applyAll at the end does the writing once. The flag
        // is cleared on both ways out, since leaving it set would stop later posts from being
        // written.
        m_applying = true;
        if (m_muh.isEditing())
            m_muh.post();
        if (m_ser.isEditing())
            m_ser.post();
        m_applying = false;
    } catch (const DbError &e) {
        m_applying = false;
        ShowError(e.message());
        return false;
    }
    return applyAll();
}

bool TFormServisler::bulkAssign(const QString &field, const QVariant &value)
{
    if (!m_canEdit || !m_ser.hasCurrentRow())
        return false;
    // The call builds the check and the trailing parentheses run it. Pending changes have to be
    // settled first: applyUpdates below would write them along with the assignment, and after a
    // failure cancelUpdates would throw them away.
    if (!RefuseUnsaved({&m_ser, &m_muh}, QStringLiteral("Değişikliği Saklayın yada İptal ediniz!"))()) return false;
    if (!AskYesNo(QStringLiteral("Filtrelenen Tüm Bayilere Atamak istiyor musunuz?")))
        return false;
    // Every dealer the grid shows is changed in the cache first and then written in one
    // transaction: a failure on any row rolls back all of them and restores the rows as read.
    const std::vector<int> rows = m_grid->gridModel()->shownOrder();
    // A filter may hide every dealer even though the dataset has a current row; then there is
    // nothing to assign.
    if (rows.empty())
        return false;
    const int keep = m_ser.recNo();
    // Each post in the loop would otherwise trigger afterPost and a save of its own, so 200
    // dealers would give 200 separate saves instead of one.
    m_applying = true;
    bool ok = true;
    try {
        // The rows were copied before the loop, so a change in what the grid shows does not alter
        // which dealers are treated. beforePost runs for each of them as for any other post.
        for (const int r : rows) {
            m_ser.setRecNo(r);
            m_ser.edit();
            m_ser.setValue(field, value);
            m_ser.post();
        }
        Transaction t(MainConnection());
        m_ser.applyUpdates();
        t.commit();
        // The cache is marked as written only after the database has committed. If the commit
        // fails, the changes are still pending and the handler below can undo them.
        m_ser.commitUpdates();
    } catch (const DbError &e) {
        ok = false;
        // The failure may have come in the middle of a row, so the open edit is dropped first and
        // then the rows already posted to the cache.
        m_ser.cancel();
        m_ser.cancelUpdates();
        ShowFailure(e.message());
    }
    m_applying = false;
    // The loop has moved the cursor, so the dealer that was current before is selected again,
    // after success and failure alike. The range test guards against a position that no longer
    // exists.
    if (keep >= 0 && keep < m_ser.recordCount())
        m_ser.setRecNo(keep);
    return ok;
}

void TFormServisler::assignDays() { bulkAssign(QStringLiteral("SAT_KILIT_GUN"), m_gun->value()); }

void TFormServisler::assignPermission()
{
    const QString field = m_izin->currentData().toString();
    // The entry "<seçiniz>" carries an empty name, so the button does nothing until a permission
    // is chosen. The assignment only switches a permission on; switching it off is done per dealer
    // in the panel.
    if (field.isEmpty())
        return;
    bulkAssign(field, true);
}

void TFormServisler::exportGrid()
{
    ExportGrid(QStringLiteral("E"), m_grid, true);
}

void TFormServisler::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // A failed read is reported here and must not leave the event handler, as Qt does not support
    // exceptions passing through event delivery.
    try {
        openData();
    } catch (const DbError &err) {
        ShowError(err.message());
    }
}

bool TFormServisler::canLeave()
{
    // Open edits and posted but unwritten changes both count as unsaved, in either dataset. The
    // user has to save or cancel them; nothing is written or dropped on closing. Only after this
    // test is the layout saved and the dealer dataset closed, and a layout that cannot be written
    // does not change the answer.
    if (m_ser.isEditing() || m_muh.isEditing() || m_ser.updatesPending() || m_muh.updatesPending()) {
        ShowWarning(QStringLiteral("Değişikliği Saklayın yada İptal ediniz!"));
        return false;
    }
    saveGridLayout();
    m_ser.close();
    return true;
}

void ShowDealerMasterData()
{
    // The name is the object name the constructor gives the window, so both places have to be
    // changed together.
    ShowSingleInstance<TFormServisler>(QStringLiteral("FormServisler"));
}
