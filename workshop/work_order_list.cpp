/*
 * Finds work orders and lists them, either by one quick-search field or by the filter panel. Both
 * routes take the same path: resetConditions empties the collected state, addCondition gathers SQL
 * lines and parameters, setOrder names the sort, and openList builds, binds and opens the
 * statement. The event filter turns Enter in a search field into a search and a second Enter into
 * a move to the grid. Row actions pass the current row's dealer and order number to other windows,
 * while changeChassis writes to the database for the selected rows. ShowWorkOrderList creates the
 * form, for browsing or for picking one order.
 */
#include "workshop/work_order_list.h"

#include "core/app/application.h"
#include "core/data/value_lists.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/db/query_helpers.h"
#include "core/db/sql_search.h"
#include "core/dm/data_module.h"
#include "core/export/grid_export.h"
#include "core/forms/form_building.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "core/runtime/user_rights.h"
#include "core/services/neighbours.h"
#include "core/ui/check_combo.h"
#include "core/ui/lookup_helpers.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"
#include "workshop/work_order.h"
#include "workshop/workshop_services.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Days open: exit date set -> exit - entry; else an open order -> the server's clock - entry;
// else closing date - entry; whole days, the fraction dropped.
const char *const kAcikGun =
    "CAST(TRUNC(EXTRACT(EPOCH FROM (CASE WHEN E.CIKIS_TRH > TIMESTAMP '1900-04-09' THEN E.CIKIS_TRH "
    "WHEN E.KAPANDI = 'H' THEN CAST(clock_timestamp() AS timestamp) ELSE E.TAHMINI_TES_TRH END - E.ARAC_GIRIS_TRH)) "
    "/ 86400.0) AS integer) AS ACIK_GUN";

// The columns quickSearch compares with typed text, handed to every SearchCondition call; a new
// text search needs its column added here.
const QStringList &ieSearchColumns()
{
    static const QStringList c{QStringLiteral("E.SERVIS_KOD"), QStringLiteral("E.IS_EMRI_NO"), QStringLiteral("E.PLAKA_NO"),
                               QStringLiteral("E.SASI_NO")};
    return c;
}

// An untouched date box fails this test, so callers add no date condition for it.
bool ieDateSet(const QDateEdit *d) { return d->date() > kNoDate && IsRealDate(d->date()); }

// Item 0 is always blank and carries no value, which is why filterSearch treats only an index
// above 0 as a choice.
QComboBox *ieCombo(QWidget *parent, const char *name, const QString &list, bool skipZero)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->addItem(QString(), QVariant());
    // An unknown list leaves just the blank item. skipZero leaves out an item of value 0, which
    // could match nothing in the bitwise dealer test of filterSearch.
    if (const ValueList *l = ValueLists::instance().find(list))
        for (const ValueListItem &it : l->items())
            if (!(skipZero && it.value.toInt() == 0)) c->addItem(it.caption, it.value);
    return c;
}

} // namespace

// Builds the panels first, then the buttons and signals, and the statement with its columns last.
// Nothing is queried for rows here; the list stays empty until the first search.
TFormIEBr::TFormIEBr(QWidget *parent) : TFormListeBr(parent)
{
    setObjectName(QStringLiteral("FormIEBr"));
    setWindowTitle(QStringLiteral("İŞ EMİRLERİ"));
    resize(1200, 680);
    // The base form's own top panel gives way to the search panel inserted further down.
    m_topPanel->hide();

    // Quick search and filter panel.
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("PanelAra"));
    auto *pl = new QHBoxLayout(panel);
    auto *quick = new QGroupBox(panel);
    auto *ql = new QGridLayout(quick);
    // Makes one captioned search box per grid row. The buddy link lets the & letter of the caption
    // move the focus to the box.
    auto text = [&](const char *name, const QString &caption, int row) {
        auto *e = new QLineEdit(quick);
        e->setObjectName(QLatin1String(name));
        e->setMaxLength(18);
        auto *l = new QLabel(caption, quick);
        l->setBuddy(e);
        ql->addWidget(l, row, 0);
        ql->addWidget(e, row, 1);
        return e;
    };
    edBayiKod = text("edBayiKod", QStringLiteral("Bayi Kodu"), 0);
    btnBayiSec = ActionButton(quick, "btnBayiSec", QStringLiteral("S&eç"), [this] { btnBayiSecClick(); });
    ql->addWidget(btnBayiSec, 0, 2);
    edIsEmriNo = text("edIsEmriNo", QStringLiteral("İş Emri &No"), 1);
    edPlaka = text("edPlaka", QStringLiteral("&Plaka"), 2);
    edSase = text("edSase", QStringLiteral("&Şase"), 3);
    edTarih = OptionalDateBox(quick, "edTarih");
    auto *lt = new QLabel(QStringLiteral("Aranan &Tarih"), quick);
    lt->setBuddy(edTarih);
    ql->addWidget(lt, 4, 0);
    ql->addWidget(edTarih, 4, 1);
    pl->addWidget(quick);

    auto *filter = new QGroupBox(panel);
    filter->setObjectName(QStringLiteral("PanelFiltre"));
    auto *fl = new QGridLayout(filter);
    deGiris1 = OptionalDateBox(filter, "deGiris1");
    deGiris2 = OptionalDateBox(filter, "deGiris2");
    fl->addWidget(new QLabel(QStringLiteral("Giriş Tarih Aralığı"), filter), 0, 0);
    fl->addWidget(deGiris1, 0, 1);
    fl->addWidget(deGiris2, 0, 2);
    cbSonDurum = ieCombo(filter, "cbSonDurum", QStringLiteral("cxIEDurum1"), false);
    fl->addWidget(new QLabel(QStringLiteral("Son Durumu"), filter), 1, 0);
    fl->addWidget(cbSonDurum, 1, 1, 1, 2);
    cbAracOrg = ieCombo(filter, "cbAracOrg", QStringLiteral("cxOrg"), true);
    fl->addWidget(new QLabel(QStringLiteral("Araç Organizasyon"), filter), 2, 0);
    fl->addWidget(cbAracOrg, 2, 1, 1, 2);
    cbBayiOrg = ieCombo(filter, "cbBayiOrg", QStringLiteral("cxOrg"), true);
    fl->addWidget(new QLabel(QStringLiteral("Bayi Organizasyon"), filter), 3, 0);
    fl->addWidget(cbBayiOrg, 3, 1, 1, 2);
    ccIETip = new CheckCombo(filter);
    ccIETip->setObjectName(QStringLiteral("ccIETip"));
    ccIETip->setValueList(QStringLiteral("ccIETip"));
    fl->addWidget(new QLabel(QStringLiteral("İş Emri Tipi"), filter), 0, 3);
    fl->addWidget(ccIETip, 0, 4);
    cbYatanArac = ieCombo(filter, "cbYatanArac", QStringLiteral("cxIEDurum2_2"), false);
    fl->addWidget(new QLabel(QStringLiteral("Yatan Araç"), filter), 1, 3);
    fl->addWidget(cbYatanArac, 1, 4);
    auto *durum = new QGroupBox(QStringLiteral("İş Emri Durum"), filter);
    auto *dl = new QHBoxLayout(durum);
    cbKapali = new QCheckBox(QStringLiteral("Kapalı"), durum);
    cbKapali->setObjectName(QStringLiteral("cbKapali"));
    cbAcik = new QCheckBox(QStringLiteral("Açık"), durum);
    cbAcik->setObjectName(QStringLiteral("cbAcik"));
    dl->addWidget(cbKapali);
    dl->addWidget(cbAcik);
    fl->addWidget(durum, 2, 3, 2, 1);
    btnFiltrele = ActionButton(filter, "btnFiltrele", QStringLiteral("Filtrele"), [this] { filterSearch(); });
    fl->addWidget(btnFiltrele, 2, 4, 2, 1);
    pl->addWidget(filter, 1);
    // Puts the panel above everything the base form laid out. The cast is unchecked, so the base
    // form's layout has to remain a QVBoxLayout.
    static_cast<QVBoxLayout *>(layout())->insertWidget(0, panel);

    // Buttons of the list at the start of its bottom row.
    btnDetay = addListButton("btnDetay", QStringLiteral("&Detay"), [this] { btnDetayClick(); });
    btnDurumLog = addListButton(
        "btnDurumLog", QStringLiteral("İş Emri Durum Logu"), [this] { btnDurumLogClick(); }, btnDetay);
    btnKvkk = addListButton(
        "btnKvkk", QStringLiteral("KVKK Onay Eki"), [this] { btnKvkkClick(); }, btnDurumLog);
    btnSaseDegis = addListButton(
        "btnSaseDegis", QStringLiteral("Seçilen İş Emirlerinin Şase Değişimi"), [this] { btnSaseDegisClick(); }, btnKvkk);
    btnClose->setText(QStringLiteral("Kapat"));

    auto *exportAction = PopupMenuListeBr->addAction(QStringLiteral("Dışarı Aktar"));
    exportAction->setObjectName(QStringLiteral("DisariAktar1"));
    connect(exportAction, &QAction::triggered, this, [this] { ShowGridExportMenu(this, dbgridbr, 0, 0, true); });

    // `activated` fires only on a user's choice, so a status set by code leaves the Kapalı and
    // Açık boxes alone.
    connect(cbSonDurum, &QComboBox::activated, this, [this] { statusChosen(); });
    // A change in these boxes, by the user or by code, sets the open-orders filter again, but only
    // while a status is chosen.
    for (QComboBox *c : {cbAracOrg, cbBayiOrg, cbYatanArac})
        connect(c, &QComboBox::currentIndexChanged, this, [this] {
            if (cbSonDurum->currentIndex() > 0) statusChosen();
        });
    // These three depend on functions other modules supply; without the function the button stays
    // disabled, and its handler checks once more.
    btnKvkk->setEnabled(bool(Neighbours().showDocuments));
    btnBayiSec->setEnabled(bool(Neighbours().pickAccountRecord));
    btnSaseDegis->setEnabled(bool(Neighbours().pickVehicle));

    // The fields whose keys eventFilter handles. A widget missing here gets neither search on
    // Enter nor list movement by the arrow keys.
    m_quickFields = {edBayiKod, edIsEmriNo, edPlaka, edSase, edTarih, deGiris1, deGiris2};
    for (QWidget *w : m_quickFields) {
        w->installEventFilter(this);
        // A date box takes its keys in an inner line edit, so the children are watched too;
        // eventFilter climbs from them back to the listed field.
        for (QObject *c : w->children())
            if (auto *cw = qobject_cast<QWidget *>(c)) cw->installEventFilter(this);
    }

    // The statement: fixed head, "WHERE 1=1", condition lines, order, limit.
    // The select list is in the grid's column order.
    setSqlLines({QStringLiteral("SELECT E.SERVIS_KOD, S.SER_ADI2, S.ORG_TIP AS SER_ORG, M.ORG_TIP, E.IS_EMRI_NO, E.IE_TIP, "
                                "E.ARAC_GIRIS_TRH, E.DURUM1, E.DURUM2, ")
                     + QLatin1String(kAcikGun)
                     + QStringLiteral(", E.KAPANDI, E.CIKIS_TRH, E.TAHMINI_TES_TRH, E.IPTAL, E.PLAKA_NO, C.FIRMA_ADI, "
                                      "E.ARAC_TIP, E.ARAC_MODEL, E.KM, E.SASI_NO, E.IS_ENO, E.TESLIM_TRH, E.CARI_KOD, "
                                      "E.MOTOR_NO, E.RENK_KOD"),
                 QStringLiteral("FROM ISEMRI E LEFT JOIN SERVISLR S ON S.SER_KOD = E.SERVIS_KOD "
                                "LEFT JOIN BAYICARI C ON C.BAYI_KOD = S.SER_KOD AND C.CARI_KOD = E.CARI_KOD "
                                "LEFT JOIN MODEL M ON M.ARC_MODEL_KODU = E.ARAC_TIP"),
                 QStringLiteral("WHERE 1=1"), QStringLiteral("ORDER BY E.SERVIS_KOD, E.IS_EMRI_NO"),
                 QStringLiteral("LIMIT 10000")});
    TableBr->describeFields();
    // One list column: field, UTF-8 caption and the value list that turns its codes into text; an
    // empty list name shows the raw value.
    struct Col {
        const char *name;
        const char *caption;
        const char *list;
    };
    const QList<Col> cols{{"SERVIS_KOD", "Bayi Kodu", ""},        {"SER_ADI2", "Bayi Adı", ""},
                          {"SER_ORG", "Bayi Orgnz.", "cxRepOrg"}, {"ORG_TIP", "Araç Orgnz.", "cxRepOrg"},
                          {"IS_EMRI_NO", "İşEmriNo", ""},         {"IE_TIP", "İETip", "cxIeTip"},
                          {"ARAC_GIRIS_TRH", "Araç Giriş Tarih", ""}, {"DURUM1", "Durum", "cxIEDurum1"},
                          {"DURUM2", "Yatan Araç", "cxIEDurum2_2"}, {"ACIK_GUN", "Açık(Gün)", ""},
                          {"KAPANDI", "Kapandı", ""},             {"CIKIS_TRH", "Araç Çıkış Tarih", ""},
                          {"TAHMINI_TES_TRH", "İş Emri Kapanış Tarih", ""}, {"IPTAL", "İptal", ""},
                          {"PLAKA_NO", "Plaka", ""},              {"FIRMA_ADI", "Müşteri Adı", ""},
                          {"ARAC_TIP", "Araç Tip", ""},           {"ARAC_MODEL", "Model", ""},
                          {"KM", "Km", ""},                       {"SASI_NO", "Şasi", ""},
                          {"IS_ENO", "Giriş#", ""},               {"TESLIM_TRH", "Teslim Trh", ""},
                          {"CARI_KOD", "Cari Kod", ""}};
    // Starts from all fields hidden, so a column added to the SELECT stays out of the grid until
    // it is listed above.
    for (int i = 0; i < TableBr->fieldCount(); ++i) TableBr->fieldAt(i).setVisible(false);
    for (const Col &c : cols) {
        Field &f = TableBr->field(QLatin1String(c.name));
        f.setVisible(true).setDisplayLabel(QString::fromUtf8(c.caption));
        if (*c.list) f.setValueList(QLatin1String(c.list));
    }
    // Hidden but still selected: btnSelectClick reads CARI_KOD from the row, so it must stay in
    // the statement.
    for (const char *hidden : {"IS_ENO", "TESLIM_TRH", "CARI_KOD"}) TableBr->field(QLatin1String(hidden)).setVisible(false);
    TableBr->field(QStringLiteral("KM")).setDisplayFormat(QStringLiteral(",0"));
    key_field = QStringLiteral("IS_EMRI_NO");
    setCountField(QStringLiteral("SERVIS_KOD"));
}

void TFormIEBr::setsomethings()
{
    ApplyUserOrgType(cbBayiOrg);
    // When the user's organisation leaves the box without a selection, the blank item is chosen,
    // which means no dealer filter.
    if (cbBayiOrg->currentIndex() < 0) cbBayiOrg->setCurrentIndex(0);
}

void TFormIEBr::FormShow()
{
    btnSaseDegis->setVisible(Rights::IsAdministrator());
    // Tag 1 is the picking mode that ShowWorkOrderList passes in; when merely browsing there is
    // nothing to select for.
    btnSelect->setVisible(tag() == 1);
    edBayiKod->setFocus();
}

bool TFormIEBr::FormClose()
{
    // Each visible work-order window owned by the list is closed first. One that refuses, because
    // the user kept an unsaved order, also stops the list from closing.
    for (auto *w : findChildren<TFormIsEmri *>(QString(), Qt::FindDirectChildrenOnly))
        if (w->isVisible() && !w->close()) return false;
    return TFormListeBr::FormClose();
}

// Both searches start here, so conditions of an earlier search cannot mix with new ones. It leaves
// the sort empty too: setOrder has to run before openList, or the statement would read "ORDER BY
// LIMIT 10000".
void TFormIEBr::resetConditions()
{
    TableBr->close();
    m_lines.clear();
    m_params.clear();
    m_order.clear();
}

// Takes the condition without its AND: "E.KAPANDI = :KAPANDI" becomes "AND E.KAPANDI = :KAPANDI",
// valid even as the first one because the statement has "WHERE 1=1". An empty `param` means there
// is nothing to bind. Values are kept by name, so each name may stand for one value only within a
// search.
void TFormIEBr::addCondition(const QString &condition, const QString &param, const QVariant &value)
{
    m_lines << QStringLiteral("AND ") + condition;
    if (!param.isEmpty()) m_params.insert(param, value);
}

void TFormIEBr::setOrder(const QString &order) { m_order = order; }

// Needs the state left by resetConditions, addCondition and setOrder. The list is cut at 10000
// rows, so a broad search shows the first 10000 in its sort order.
void TFormIEBr::openList()
{
    // Keeps the SELECT, FROM and "WHERE 1=1" lines and rebuilds the rest, which drops the previous
    // search's conditions. A new line ahead of the WHERE would change this count.
    QStringList lines = sqlLines().mid(0, 3);
    lines += m_lines;
    lines << QStringLiteral("ORDER BY ") + m_order << QStringLiteral("LIMIT 10000");
    setSqlLines(lines);
    // Parameters of the previous statement would otherwise linger although the new text no longer
    // names them.
    TableBr->clearParams();
    for (auto it = m_params.cbegin(); it != m_params.cend(); ++it) TableBr->setParam(it.key(), it.value());
    TableBr->open();
    TableBr->first();
}

// `field` decides which condition and sort are used; text in the other search boxes is ignored,
// except for the dealer code, which narrows every quick search.
void TFormIEBr::quickSearch(QWidget *field)
{
    auto *edit = qobject_cast<QLineEdit *>(field);
    // Only an empty text box asks, since the cast gives null for a date box. The question comes
    // before resetConditions, so any answer but Yes leaves the shown list untouched.
    if (edit && edit->text().trimmed().isEmpty()) {
        if (Ui().ask(MsgKind::Confirmation, QStringLiteral("Tüm İşemri Kayıtlarını Görmek İstiyor musunuz?"), BtnYesNoCancel)
            != Answer::Yes)
            return;
    }
    resetConditions();
    const QString dealer = edBayiKod->text().trimmed();
    if (!dealer.isEmpty())
        addCondition(SearchCondition(QStringLiteral("E.SERVIS_KOD"), SearchKind::Equals, QStringLiteral("BAYI"), ieSearchColumns()),
                     QStringLiteral("BAYI"), SearchPattern(dealer, SearchKind::Equals));
    if (field == edIsEmriNo) {
        const QString t = edIsEmriNo->text().trimmed();
        if (!t.isEmpty())
            addCondition(SearchCondition(QStringLiteral("E.IS_EMRI_NO"), SearchKind::Equals, QStringLiteral("ISEMRI"), ieSearchColumns()),
                         QStringLiteral("ISEMRI"), SearchPattern(t, SearchKind::Equals));
        setOrder(QStringLiteral("E.SERVIS_KOD, E.IS_EMRI_NO"));
    } else if (field == edPlaka) {
        // Plate and chassis match anywhere in the value, so a fragment is enough; dealer code and
        // order number are compared as a whole.
        const QString t = edPlaka->text().trimmed();
        if (!t.isEmpty())
            addCondition(SearchCondition(QStringLiteral("E.PLAKA_NO"), SearchKind::Contains, QStringLiteral("PLAKA"), ieSearchColumns()),
                         QStringLiteral("PLAKA"), SearchPattern(t, SearchKind::Contains));
        // Keeps the visits of one vehicle together, the latest entry first.
        setOrder(QStringLiteral("E.PLAKA_NO, E.ARAC_GIRIS_TRH DESC"));
    } else if (field == edSase) {
        const QString t = edSase->text().trimmed();
        if (!t.isEmpty())
            addCondition(SearchCondition(QStringLiteral("E.SASI_NO"), SearchKind::Contains, QStringLiteral("SASE"), ieSearchColumns()),
                         QStringLiteral("SASE"), SearchPattern(t, SearchKind::Contains));
        setOrder(QStringLiteral("E.SASI_NO, E.ARAC_GIRIS_TRH DESC"));
    } else {
        // For 5 March the range runs from 5 March 00:00 up to, but not including, 6 March 00:00,
        // so an entry at 17:40 is found. The dealer box ends in this branch as well, so dealer and
        // date combine; an unset date adds nothing.
        if (ieDateSet(edTarih)) {
            // The whole entry day, also for an entry stored with its time.
            addCondition(QStringLiteral("E.ARAC_GIRIS_TRH >= :TARIH AND E.ARAC_GIRIS_TRH < CAST(:TARIH AS date) + 1"),
                         QStringLiteral("TARIH"), edTarih->date());
        }
        setOrder(QStringLiteral("E.SERVIS_KOD, E.IS_EMRI_NO"));
    }
    openList();
}

// Works from the filter panel alone; the quick-search boxes, dealer code included, play no part.
// Conditions are joined with AND, and with none chosen the list holds all orders up to the limit.
void TFormIEBr::filterSearch()
{
    resetConditions();
    // Both boxes ticked or both empty mean no restriction. Only Kapalı ticked asks for 'E', only
    // Açık for 'H'.
    if (cbKapali->isChecked() != cbAcik->isChecked())
        addCondition(QStringLiteral("E.KAPANDI = :KAPANDI"), QStringLiteral("KAPANDI"),
                     cbKapali->isChecked() ? QStringLiteral("E") : QStringLiteral("H"));
    // This helper returns a ready condition with its values in the text, so it goes straight to
    // m_lines without a parameter; a blank result means no type filter.
    const QString types = CheckComboToInList(*ccIETip, QStringLiteral("E.IE_TIP"), false, true);
    if (!types.trimmed().isEmpty()) m_lines << QStringLiteral("AND ") + types.trimmed();
    if (ieDateSet(deGiris1)) addCondition(QStringLiteral("E.ARAC_GIRIS_TRH >= :GIRIS1"), QStringLiteral("GIRIS1"), deGiris1->date());
    // The added day makes the end date inclusive: with 31 March, entries before 1 April 00:00
    // count. Either end of the range may be left open.
    if (ieDateSet(deGiris2))
        addCondition(QStringLiteral("E.ARAC_GIRIS_TRH < CAST(:GIRIS2 AS date) + 1"), QStringLiteral("GIRIS2"), deGiris2->date());
    if (cbSonDurum->currentIndex() > 0)
        addCondition(QStringLiteral("E.DURUM1 = :DURUM1"), QStringLiteral("DURUM1"), cbSonDurum->currentData().toInt());
    if (cbYatanArac->currentIndex() > 0)
        addCondition(QStringLiteral("E.DURUM2 = :DURUM2"), QStringLiteral("DURUM2"), cbYatanArac->currentData().toInt());
    // A plain equality on the joined model row: an order whose ARAC_TIP has no MODEL row has null
    // here and drops out.
    if (cbAracOrg->currentIndex() > 0)
        addCondition(QStringLiteral("M.ORG_TIP = :ARAC_ORG"), QStringLiteral("ARAC_ORG"), cbAracOrg->currentData().toInt());
    // The dealer's value is tested as a bit mask: a dealer with 3 matches both 1 and 2 (3 & 2 =
    // 2), while a dealer with 1 does not match 2.
    if (cbBayiOrg->currentIndex() > 0)
        addCondition(QStringLiteral("(S.ORG_TIP & :BAYI_ORG) > 0"), QStringLiteral("BAYI_ORG"), cbBayiOrg->currentData().toInt());
    setOrder(QStringLiteral("E.ARAC_GIRIS_TRH"));
    openList();
    raise();
    activateWindow();
}

// Choosing a last status narrows the filter to open orders; going back to the blank item leaves
// the boxes as they are. The user may still change them before filtering.
void TFormIEBr::statusChosen()
{
    if (cbSonDurum->currentIndex() <= 0) return;
    cbKapali->setChecked(false);
    cbAcik->setChecked(true);
}

// m_enterSeen carries the state between keys: the first Enter release searches and sets it, the
// next one moves to the grid and clears it, and any other key release clears it, so typing on
// makes Enter search again. Keys from widgets outside m_quickFields go to the base form.
bool TFormIEBr::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyRelease || event->type() == QEvent::KeyPress) {
        QWidget *field = qobject_cast<QWidget *>(watched);
        while (field && !m_quickFields.contains(field)) field = field->parentWidget();
        if (field) {
            auto *k = static_cast<QKeyEvent *>(event);
            const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
            if (event->type() == QEvent::KeyPress) {
                // Enter is handled on its release; Up and Down move through the list.
                if (enter) return true;
                // Lets the user step through the results while the cursor stays in the text box.
                // Date boxes are excluded, so there the arrows keep changing the date.
                if ((k->key() == Qt::Key_Down || k->key() == Qt::Key_Up) && qobject_cast<QLineEdit *>(field)) {
                    m_enterSeen = false;
                    if (TableBr->isActive()) RunGuarded([&] { k->key() == Qt::Key_Down ? TableBr->next() : TableBr->prior(); });
                    return true;
                }
                return TFormListeBr::eventFilter(watched, event);
            }
            // Holding Enter down can send repeated releases; swallowing them keeps one long press
            // from searching and then jumping to the grid.
            if (k->isAutoRepeat()) return true;
            if (!enter) {
                m_enterSeen = false;
                return TFormListeBr::eventFilter(watched, event);
            }
            if (m_enterSeen) {
                m_enterSeen = false;
                dbgridbr->treeView()->setFocus();
                return true;
            }
            // Set before the search runs, so even after a declined question or a reported error
            // the next Enter goes to the grid.
            m_enterSeen = true;
            RunGuarded([&] { quickSearch(field); });
            return true;
        }
    }
    return TFormListeBr::eventFilter(watched, event);
}

// Returns false without touching the arguments when there is no current row, so callers must check
// the result before using them.
bool TFormIEBr::currentRow(QString &dealer, QString &number) const
{
    if (!TableBr->hasCurrentRow()) return false;
    dealer = TableBr->value(QStringLiteral("SERVIS_KOD")).toString();
    number = TableBr->value(QStringLiteral("IS_EMRI_NO")).toString();
    return true;
}

void TFormIEBr::btnSelectClick()
{
    // The visibility check keeps a call made in browsing mode from picking an order.
    if (!isShown(btnSelect) || !TableBr->hasCurrentRow()) return;
    picked = TypeIsEmri();
    picked.IsEmriNo = TableBr->value(QStringLiteral("IS_EMRI_NO")).toString();
    picked.ServisKod = TableBr->value(QStringLiteral("SERVIS_KOD")).toString();
    picked.IsEmriTip = TableBr->value(QStringLiteral("IE_TIP")).toString();
    picked.CariKod = TableBr->value(QStringLiteral("CARI_KOD")).toString();
    picked.PlakaNo = TableBr->value(QStringLiteral("PLAKA_NO")).toString();
    picked.SasiNo = TableBr->value(QStringLiteral("SASI_NO")).toString();
    picked.Kapandi = TableBr->value(QStringLiteral("KAPANDI")).toString();
    picked.limitTexts();
    // Comes last, so `picked` is complete before the base form acts on the selection.
    TFormListeBr::btnSelectClick();
}

// The list itself edits nothing, so the base form's edit action opens the order's window instead.
void TFormIEBr::btnEditClick() { btnDetayClick(); }

void TFormIEBr::btnDetayClick()
{
    QString dealer, number;
    if (currentRow(dealer, number)) ShowWorkOrder(dealer, number);
}

void TFormIEBr::btnDurumLogClick()
{
    QString dealer, number;
    if (currentRow(dealer, number)) ShowWorkOrderStatusLog(dealer, number);
}

void TFormIEBr::btnKvkkClick()
{
    QString dealer, number;
    if (!Neighbours().showDocuments || !currentRow(dealer, number)) return;
    // The document key joins both values, e.g. dealer 120 and order 4567 give "120/4567", because
    // an order is identified by dealer and number together.
    Neighbours().showDocuments(111, QVariant(QString(dealer + QLatin1Char('/') + number)), 0, 0);
}

void TFormIEBr::btnBayiSecClick()
{
    if (!Neighbours().pickAccountRecord) return;
    const TypeCari c = Neighbours().pickAccountRecord(1, QString());
    // An empty code means nothing was picked, and the dealer box keeps its text.
    if (c.CariKod.isEmpty()) return;
    edBayiKod->setText(c.CariKod);
    // No search starts here; the dealer code takes effect with the next quick search.
    edIsEmriNo->setFocus();
}

void TFormIEBr::btnSaseDegisClick()
{
    // The right is checked again because hiding the button in FormShow only affects the screen.
    if (!Rights::IsAdministrator() || !Neighbours().pickVehicle) return;
    ShowInfo(QStringLiteral("Yeni Şaseyi seçiniz"));
    const QString chassis = Neighbours().pickVehicle(1, 1, 0);
    // A blank chassis ends the action before any order is touched.
    if (chassis.trimmed().isEmpty()) return;
    const QStringList skipped = changeChassis(chassis.trimmed());
    if (!skipped.isEmpty())
        ShowWarning(QStringLiteral("Açık garanti talebi olduğu için şasesi değiştirilmeyen iş emirleri:\n") + skipped.join(u'\n'));
}

// Gives the selected orders the new chassis and returns those left out, as "dealer/number". Orders
// with a live claim are skipped and the others still go through, whereas a database error undoes
// the whole batch.
QStringList TFormIEBr::changeChassis(const QString &newChassis)
{
    QStringList skipped;
    if (!TableBr->hasCurrentRow()) return skipped;
    QVector<int> rows = dbgridbr->selectedSourceRows();
    // With no rows selected, the current row alone is changed.
    if (rows.isEmpty() && TableBr->recNo() >= 0) rows << TableBr->recNo();
    {
        Transaction t(MainConnection());
        for (int row : rows) {
            // Moves the dataset to the row, because the value() calls below read the current one.
            TableBr->setRecNo(row);
            const QString dealer = TableBr->value(QStringLiteral("SERVIS_KOD")).toString();
            const QString number = TableBr->value(QStringLiteral("IS_EMRI_NO")).toString();
            // Any claim of the order whose CL_DURUM is neither 'D' nor 'R' blocks the change;
            // COALESCE makes a claim without a status count too, as a null would fail the NOT IN
            // test. When no such claim exists the default 0 comes back.
            const int live = SelectValue(QStringLiteral("SELECT 1 FROM CLAIMM WHERE COALESCE(CL_DURUM, '') NOT IN ('D', 'R') "
                                                        "AND CL_BAYI = :BAYI AND CL_ISEMRI = :ISEMRI LIMIT 1"),
                                         {{"BAYI", dealer}, {"ISEMRI", number}}, 0)
                                 .toInt();
            if (live != 0) {
                skipped << dealer + QLatin1Char('/') + number;
                continue;
            }
            ExecSql(QStringLiteral("SELECT SP_INS_SASEDEGIS(:BAYI, :ISEMRI, :ESKI, :YENI)"),
                    {{"BAYI", dealer},
                     {"ISEMRI", number},
                     {"ESKI", TableBr->value(QStringLiteral("SASI_NO"))},
                     {"YENI", newChassis}});
        }
        t.commit();
    }
    // Runs after the commit, so the list shows the new chassis numbers.
    TableBr->refresh();
    return skipped;
}

// Mode 1 opens the list for picking; the result is the chosen order number, or an empty string
// when nothing was picked.
QString ShowWorkOrderList(int mode)
{
    auto *f = new TFormIEBr;
    // The list is read-only for everyone; its detail opens for readers too.
    f->setrights(0);
    f->setkeyfield(QStringLiteral("IS_EMRI_NO"));
    // The tag has to be set before createform, since FormShow and btnSelectClick depend on the
    // mode.
    f->setTag(mode);
    f->setsomethings();
    const QVariant key = f->createform(true, mode == 1, false, false, false, true);
    return key.isNull() ? QString() : key.toString();
}
