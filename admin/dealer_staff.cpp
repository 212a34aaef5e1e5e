/*
 * Keeps the staff records of the dealers in two dialogs: a filtered list over ISCIUSTA and a card
 * that edits one person, the person's photo and the courses in PEREGIT. The list turns its
 * criteria into one query, and hands a chosen row back to its caller or opens the card on it. The
 * card loads a row into widgets built from one table of field descriptions and saves them in one
 * transaction. It recognises unsaved edits by comparing a text of its values with the text taken
 * after loading. A person is identified by dealer code and staff code together, and the card
 * returns that pair so that the list can read again and find the row.
 */
#include "admin/dealer_staff.h"

#include "admin/admin_services.h"
#include "admin/admin_widgets.h"
#include "core/app/application.h"
#include "core/db/db_errors.h"
#include "core/db/main_connection.h"
#include "core/db/pg_connection.h"
#include "core/db/sql_search.h"
#include "core/export/grid_export.h"
#include "core/forms/form_building.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_cursor.h"
#include "core/grid/grid_model.h"
#include "core/grid/grid_view.h"
#include "core/lists/liste_br.h"
#include "core/runtime/runtime_state.h"
#include "core/runtime/user_rights.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"

#include <QBuffer>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace adminui;

// The sort number that the card's save stores in LISTE_SIRA beside the department code. It is the
// place of the letter in the string below, so "S" gives 0 and "K" gives 3. An empty text, a longer
// text or a letter that is not in the string gives 9 and sorts after the others.
int StaffListOrder(const QString &department)
{
    // The position is the stored value, so rearranging the letters would put newly saved rows out
    // of step with the numbers already in the table.
    static const QString order = QStringLiteral("SRMKBEYD");
    const int i = department.size() == 1 ? order.indexOf(department.at(0)) : -1;
    return i < 0 ? 9 : i;
}

// Pairs of department code and caption for a group. A code has a meaning only together with its
// group: "G" is a group and also a department in two of them. An unknown or empty group gives an
// empty list, which leaves the card's department box with just its blank entry.
QList<QPair<QString, QString>> StaffDepartments(const QString &group)
{
    using P = QPair<QString, QString>;
    if (group == QLatin1String("G"))
        return {P{"G", "Yönetim"}, P{"F", "Finans"}, P{"I", "İdari İşler"}, P{"O", "Sigorta"}, P{"Z", "İkram"},
                P{"D", "Diğer"}};
    if (group == QLatin1String("A"))
        return {P{"G", "Yönetim"},      P{"S", "Araç Satış"},   P{"T", "Aktif Satış"}, P{"2", "İkinci El Satış"},
                P{"C", "Müşteri İliş."}, P{"1", "Satış Destek"}, P{"U", "Muhasebe"},    P{"D", "Diğer"}};
    if (group == QLatin1String("S"))
        return {P{"M", "Mekanik Atölye"}, P{"K", "Kaporta/Boya Atölye"}, P{"Y", "Yedek Parça"}, P{"E", "En Direkt"}};
    return {};
}

namespace {

// The department name of a group and code as the lists show it.
} // namespace

// Builds an SQL CASE that turns group and code into the caption, for the table alias given. One
// branch reads, for example, WHEN i.GRUBU = 'S' AND i.BOLUMU = 'M' THEN 'Mekanik Atölye'. A pair
// that is not in StaffDepartments falls to ELSE and shows the raw code.
QString StaffDepartmentSql(const QString &alias)
{
    // The captions go straight into quoted SQL literals, so a caption added to StaffDepartments
    // must not contain an apostrophe.
    QStringList whens;
    for (const char *g : {"G", "A", "S"})
        for (const auto &d : StaffDepartments(QString::fromLatin1(g)))
            whens << QStringLiteral("WHEN %4.GRUBU = '%1' AND %4.BOLUMU = '%2' THEN '%3'")
                         .arg(QString::fromLatin1(g), d.first, d.second, alias);
    // The alias is filled in only in the ELSE part here; the branches already carry it.
    return QStringLiteral("CASE ") + whens.join(QLatin1Char(' ')) + QStringLiteral(" ELSE %1.BOLUMU END").arg(alias);
}

// Full years in the profession as an SQL expression, counted in months without looking at the day.
// A start in November 2020 seen from March 2024 gives 4 * 12 + 3 - 11 = 40 months, and the integer
// division 40 / 12 gives 3. A null date or one up to the limit matches no branch, so the result is
// null rather than 0.
QString StaffExperienceSql(const QString &alias)
{
    return QStringLiteral("CASE WHEN %1.MESLEK_BAS_TRH > DATE '1900-04-10' THEN round(((EXTRACT(YEAR FROM current_date)::int "
                          "- EXTRACT(YEAR FROM %1.MESLEK_BAS_TRH)::int) * 12 + EXTRACT(MONTH FROM current_date)::int "
                          "- EXTRACT(MONTH FROM %1.MESLEK_BAS_TRH)::int) / 12) END::integer")
        .arg(alias);
}

// An SQL literal to be spliced into a statement, not a date value. openTable takes a leaving date
// before this day as no leaving date at all, so both of its state conditions must use the same
// constant.
const QString kStaffLeftDate = QStringLiteral("DATE '1902-09-26'");

// ---------------------------------------------------------------- list

TFormPersonBr::TFormPersonBr(bool selectMode, QWidget *parent) : EditorDialog(parent), m_selectMode(selectMode)
{
    setObjectName(QStringLiteral("FormPersonBr"));
    setWindowTitle(QStringLiteral("BAYİ PERSONELİ KAYITLARI"));
    ensureValueLists();
    // Both rights are read once, when the dialog is built. Writing covers new records, the delete
    // button and the export; reading is enough to open a card, which then decides for itself
    // whether it can be edited.
    m_write = Rights::CanWrite(personnelRight());
    m_read = Rights::CanRead(personnelRight());

    QVBoxLayout *root = contentLayout();
    auto *crit = new QGridLayout;
    m_bayiOrg = valueListCombo(this, QStringLiteral("cmbBayiOrg"), QStringLiteral("cxRepOrg"), false);
    m_bayi = new QComboBox(this);
    m_bayi->setObjectName(QStringLiteral("cmbBayi"));
    m_persOrg = valueListCombo(this, QStringLiteral("cmbPersonelOrg"), QStringLiteral("cxRepOrg"), false);
    m_gorev = valueListCombo(this, QStringLiteral("cmbGorev"), QStringLiteral("cxRepGorev"), true);
    m_name = lineEdit(this, QStringLiteral("edtPersonel"), 30);
    crit->addWidget(new QLabel(QStringLiteral("Bayi Org."), this), 0, 0);
    crit->addWidget(m_bayiOrg, 0, 1);
    crit->addWidget(new QLabel(QStringLiteral("Bayi"), this), 0, 2);
    crit->addWidget(m_bayi, 0, 3);
    crit->addWidget(new QLabel(QStringLiteral("Personel Org."), this), 1, 0);
    crit->addWidget(m_persOrg, 1, 1);
    crit->addWidget(new QLabel(QStringLiteral("Asli Görev"), this), 1, 2);
    crit->addWidget(m_gorev, 1, 3);
    crit->addWidget(new QLabel(QStringLiteral("Personel"), this), 2, 0);
    crit->addWidget(m_name, 2, 1, 1, 3);
    auto *stateBox = new QHBoxLayout;
    stateBox->addWidget(new QLabel(QStringLiteral("Çalışma Durumu"), this));
    // The button ids 0, 1 and 2 are the values openTable tests in m_working: everybody, working,
    // left. Changing the order of the captions means changing those tests too.
    m_state = new QButtonGroup(this);
    const char *names[] = {"rbTumu", "rbCalisiyor", "rbAyrildi"};
    const QString captions[] = {QStringLiteral("Tümü"), QStringLiteral("Çalışıyor"), QStringLiteral("Ayrıldı")};
    for (int i = 0; i < 3; ++i) {
        auto *rb = new QRadioButton(captions[i], this);
        rb->setObjectName(QString::fromLatin1(names[i]));
        m_state->addButton(rb, i);
        stateBox->addWidget(rb);
    }
    m_state->button(1)->setChecked(true);
    stateBox->addStretch();
    crit->addLayout(stateBox, 3, 0, 1, 4);
    crit->setColumnStretch(3, 1);
    root->addLayout(crit);

    m_ds.setReadOnly(true);
    m_grid = new GridView(this, QStringLiteral("TableBr"));
    m_model = new DatasetModel(&m_ds, this);
    m_grid->setModel(m_model);
    m_grid->setEditable(false);
    root->addWidget(m_grid, 1);

    m_btnSelect = addLeftButton("btnSelect", QStringLiteral("Seç"), [this] { onSelect(); });
    // The right is tested in the handler as well as through the button's enabled state set further
    // down.
    m_btnExcel = addLeftButton("btnExcel", QStringLiteral("Excele Aktar"), [this] {
        if (m_write) ExportGrid(QStringLiteral("E"), m_grid, true);
    });
    m_btnNew = addLeftButton("btnNew", QStringLiteral("Yeni Kayıt"), [this] { onNew(); });
    m_btnNew->setShortcut(QKeySequence(Qt::Key_Insert));
    m_btnEdit = addLeftButton("btnEdit", QStringLiteral("Değiştir"), [this] { onEdit(); });
    m_btnDelete = addLeftButton("btnDelete", QStringLiteral("Kayıt Sil"), [this] { onDelete(); });
    addCloseButton(QStringLiteral("Kapat"), "btnClose");
    m_btnSelect->setVisible(selectMode);
    m_btnExcel->setEnabled(m_write);
    m_btnNew->setEnabled(m_write);
    m_btnEdit->setEnabled(m_read);
    m_btnDelete->setEnabled(m_write);

    // The organisation, dealer and duty boxes search without the typed name, while the state
    // buttons and Enter in the name box include it. The connections below copy this lambda,
    // because it is a local that is gone when the constructor ends.
    auto rerun = [this] { RunGuarded([this] { openTable(false); }); };
    connect(m_bayiOrg, &QComboBox::activated, this, [this, rerun] {
        // The dealer box offers the dealers of the chosen organisation only.
        RunGuarded([this] {
            // The value 0 switches the organisation test off and offers all dealers. Otherwise
            // ORG_TIP is tested as a bit mask: a dealer with 3 is found under organisation 1 and
            // under organisation 2.
            const int org = comboValue(m_bayiOrg).toInt();
            fillCombo(m_bayi,
                      QStringLiteral("SELECT SER_KOD, COALESCE(SER_ADI2, SER_ADI, SER_KOD) || ' (' || SER_KOD || ')' "
                                     "FROM SERVISLR WHERE (:ORG = 0 OR (ORG_TIP & :ORG) > 0) ORDER BY 2"),
                      {{QStringLiteral("ORG"), org}});
        });
        // Runs after the dealer box has been refilled, so the query reads the box as it now
        // stands.
        rerun();
    });
    connect(m_bayi, &QComboBox::activated, this, rerun);
    connect(m_persOrg, &QComboBox::activated, this, rerun);
    connect(m_gorev, &QComboBox::activated, this, rerun);
    // idClicked comes only from a user's click, so checking a button from code changes neither
    // m_working nor the rows.
    connect(m_state, &QButtonGroup::idClicked, this, [this](int id) {
        m_working = id;
        RunGuarded([this] { openTable(true); });
    });
    connect(m_name, &QLineEdit::returnPressed, this, [this] { RunGuarded([this] { openTable(true); }); });
    // The same gesture on a row picks it in select mode and opens its card otherwise.
    OnRowChosen(m_grid, this, [this] { m_selectMode ? onSelect() : onEdit(); });
    LinkGridCursor(m_grid, &m_ds);
    resize(1100, 600);

    // The user's organisation presets (and for one organisation locks) the dealer organisation.
    const int org = CurrentUser.org_tip == 1 || CurrentUser.org_tip == 2 ? CurrentUser.org_tip : 0;
    // A user of organisation 1 or 2 gets that value here and cannot change it. Any other org_tip,
    // also 3 for both, becomes 0 and leaves the box free.
    setComboValue(m_bayiOrg, org);
    m_bayiOrg->setEnabled(org == 0);
    // Setting a combo from code does not send activated, so the handler above has not run and the
    // dealer box is filled here for the preset organisation.
    fillCombo(m_bayi,
              QStringLiteral("SELECT SER_KOD, COALESCE(SER_ADI2, SER_ADI, SER_KOD) || ' (' || SER_KOD || ')' "
                             "FROM SERVISLR WHERE (:ORG = 0 OR (ORG_TIP & :ORG) > 0) ORDER BY 2"),
              {{QStringLiteral("ORG"), org}});
}

TFormPersonBr::~TFormPersonBr() = default;

// Runs the first query when the dialog appears, unless a caller has already opened the list. Later
// shows leave the rows and the cursor alone.
void TFormPersonBr::showEvent(QShowEvent *e)
{
    EditorDialog::showEvent(e);
    if (!m_shownOnce) {
        m_shownOnce = true;
        // PickDealerPersonnel opens the table before showing the dialog, and setWorkingState may
        // do so too; without this test their query would run twice or be replaced by one without
        // the name.
        if (!m_ds.isActive())
            RunGuarded([this] { openTable(false); });
    }
}

// Sets the working state from code. Checking the button sends no idClicked, so the member is set
// and the query run here. The state must be 0, 1 or 2, since no button exists for another id.
void TFormPersonBr::setWorkingState(int state)
{
    m_working = state;
    m_state->button(state)->setChecked(true);
    openTable(true);
}

// Reads the rows again for the present criteria and puts the cursor back on the same person if
// that person is still among them. Each filled criterion adds a condition together with its
// parameter. Database errors are not handled here but reach the caller, which is why the signal
// handlers wrap the call in RunGuarded.
void TFormPersonBr::openTable(bool withName)
{
    // The key is taken before the dataset closes, because a row number means nothing in the next
    // result. Both parts are needed, as two dealers may use the same staff code.
    const QString keepDealer = m_ds.hasCurrentRow() ? m_ds.value(QStringLiteral("SERVIS_KOD")).toString() : QString();
    const QString keepStaff = m_ds.hasCurrentRow() ? m_ds.value(QStringLiteral("ISCI_KOD")).toString() : QString();
    QString where;
    QVariantMap p;
    const int bayiOrg = comboValue(m_bayiOrg).toInt();
    // The first entry, or no entry at all, adds no condition. Any other one is a bit test on the
    // dealer's ORG_TIP, whereas the staff organisation box below tests the person's own ORG_TIP.
    if (m_bayiOrg->currentIndex() > 0) {
        where += QStringLiteral(" AND (s.ORG_TIP & :BORG) > 0");
        p[QStringLiteral("BORG")] = bayiOrg;
    }
    // A null value is the blank choice; the dealer code itself is compared for equality.
    if (!comboValue(m_bayi).isNull()) {
        where += QStringLiteral(" AND i.SERVIS_KOD = :SRV_KOD");
        p[QStringLiteral("SRV_KOD")] = comboValue(m_bayi);
    }
    if (m_persOrg->currentIndex() > 0) {
        where += QStringLiteral(" AND (i.ORG_TIP & :PORG) > 0");
        p[QStringLiteral("PORG")] = comboValue(m_persOrg).toInt();
    }
    if (!comboValue(m_gorev).isNull()) {
        where += QStringLiteral(" AND i.GOREV1 = :GOREV");
        p[QStringLiteral("GOREV")] = comboValue(m_gorev).toString();
    }
    // A name still standing in the box is left out when the caller passes false, so the text on
    // screen need not match the rows shown.
    if (withName && !m_name->text().trimmed().isEmpty()) {
        where += QStringLiteral(" AND ") +
                 SearchCondition(QStringLiteral("i.ISCI_ADI"), SearchKind::Contains, QStringLiteral("ADI"),
                                 {QStringLiteral("i.ISCI_ADI")});
        // The condition and the pattern must be built for the same SearchKind, or the bound text
        // would not fit the comparison.
        p[QStringLiteral("ADI")] = SearchPattern(m_name->text().trimmed(), SearchKind::Contains);
    }
    // Working means no leaving date (any date, also a future one, counts as left).
    if (m_working == 1)
        where += QStringLiteral(" AND (i.AYRILIS_TRH IS NULL OR i.AYRILIS_TRH < ") + kStaffLeftDate + QLatin1Char(')');
    else if (m_working == 2)
        where += QStringLiteral(" AND i.AYRILIS_TRH >= ") + kStaffLeftDate;
    m_ds.close();
    // "WHERE 1=1" lets each condition begin with AND, also when there is none. The left join keeps
    // staff whose dealer has no row in SERVISLR and shows the dealer code as the name. BOLUMU is
    // read as a raw code beside its caption because onSelect returns the code. The three texts are
    // inserted in one step, so a percent sign inside one of them is not taken for a placeholder.
    m_ds.setSql(QStringLiteral(
        "SELECT i.SERVIS_KOD, COALESCE(s.SER_ADI2, i.SERVIS_KOD) AS SER_ADI2, i.ORG_TIP, i.GRUBU, "
        "%1 AS BOLUM_AD, i.ISCI_KOD, i.ISCI_ADI, i.GOREV1, i.GOREV2, i.GOREV3, i.MESLEK_BAS_TRH, i.IS_BAS_TRH, "
        "i.AYRILIS_TRH, %3 AS TECRUBE_YIL, i.DTAR, i.EMAIL, i.TEL2, "
        "i.MEZUNIYET, i.SERTIFIKA, i.ALDIGI_EGITIM, i.PASAPORT_NO, i.BOLUMU "
        "FROM ISCIUSTA i LEFT JOIN SERVISLR s ON s.SER_KOD = i.SERVIS_KOD WHERE 1=1%2 "
        "ORDER BY i.SERVIS_KOD, i.ISCI_KOD")
                    .arg(StaffDepartmentSql(QStringLiteral("i")), where, StaffExperienceSql(QStringLiteral("i"))));
    // Holds just the parameters whose condition was added above.
    for (auto it = p.cbegin(); it != p.cend(); ++it)
        m_ds.setParam(it.key(), it.value());
    m_ds.open();
    // The columns are set up once, before the grid is grouped: every later change of a
    // column would group all rows again.
    if (!m_columnsReady) {
        // One grid column: the query field, its caption, its width, and the value list that
        // translates its codes, or null when the value is shown as it is stored.
        struct Col {
            const char *field;
            QString caption;
            int width;
            const char *list;
        };
        const QList<Col> cols = {
            {"SERVIS_KOD", QStringLiteral("Bayi Kodu"), 125, nullptr},
            {"ORG_TIP", QStringLiteral("Org."), 65, "cxRepOrg"},
            {"GRUBU", QStringLiteral("Grubu"), 60, "cxStaffGrup"},
            {"BOLUM_AD", QStringLiteral("Bölümü"), 110, nullptr},
            {"ISCI_KOD", QStringLiteral("Personel Kodu"), 100, nullptr},
            {"ISCI_ADI", QStringLiteral("Adı Soyadı"), 160, nullptr},
            {"GOREV1", QStringLiteral("Asli Görev"), 135, "cxRepGorev"},
            {"GOREV2", QStringLiteral("2. Görev"), 100, "cxRepGorev"},
            {"GOREV3", QStringLiteral("3. Görev"), 100, "cxRepGorev"},
            {"MESLEK_BAS_TRH", QStringLiteral("Meslek Başlama"), 105, nullptr},
            {"IS_BAS_TRH", QStringLiteral("İşe Başlama"), 85, nullptr},
            {"AYRILIS_TRH", QStringLiteral("Ayrılış"), 85, nullptr},
            {"TECRUBE_YIL", QStringLiteral("Tecrübe (Yıl)"), 60, nullptr},
            {"DTAR", QStringLiteral("Doğum Tarihi"), 85, nullptr},
            {"EMAIL", QStringLiteral("E-Mail"), 160, nullptr},
            {"TEL2", QStringLiteral("Cep Tel"), 100, nullptr},
            {"MEZUNIYET", QStringLiteral("Mezuniyet"), 110, "cxRepMezuniyet"},
            {"SERTIFIKA", QStringLiteral("Sertifika"), 55, "cxYesNoCheck"},
            {"ALDIGI_EGITIM", QStringLiteral("Aldığı Eğitimler"), 160, nullptr},
            {"PASAPORT_NO", QStringLiteral("Pasaport No"), 90, nullptr},
        };
        // The dealer name leads the order and is missing from the table above because it is the
        // column the rows are grouped by.
        QStringList order{QStringLiteral("SER_ADI2")};
        m_ds.field(QStringLiteral("SER_ADI2")).setDisplayLabel(QStringLiteral("Bayi"));
        for (const Col &c : cols) {
            Field &f = m_ds.field(QString::fromLatin1(c.field));
            f.setDisplayLabel(c.caption);
            if (c.list)
                f.setValueList(QString::fromLatin1(c.list));
            order << QString::fromLatin1(c.field);
        }
        // BOLUMU is in the query but not in this order: the user sees BOLUM_AD instead.
        m_grid->showOnly(order);
        m_grid->setColumnCaption(QStringLiteral("SER_ADI2"), QStringLiteral("Bayi"));
        for (const Col &c : cols) {
            m_grid->setColumnCaption(QString::fromLatin1(c.field), c.caption);
            m_grid->setColumnWidth(QString::fromLatin1(c.field), c.width);
            if (c.list)
                m_grid->setColumnValueList(QString::fromLatin1(c.field), QString::fromLatin1(c.list));
        }
        // Grouped by dealer name, every group open.
        if (m_grid->groupedFields() != QStringList{QStringLiteral("SER_ADI2")})
            m_grid->groupBy({QStringLiteral("SER_ADI2")});
        m_columnsReady = true;
    }
    // Repeated after each query, not only when the grid is first set up.
    m_grid->expandAll();
    bool kept = false;
    // Searches for the remembered person by dealer and staff code. On the first opening there was
    // no row, the code is empty and the search is skipped.
    if (!keepStaff.isEmpty()) {
        for (int r = 0; r < m_ds.recordCount() && !kept; ++r)
            if (m_ds.rowValue(r, QStringLiteral("SERVIS_KOD")).toString() == keepDealer &&
                m_ds.rowValue(r, QStringLiteral("ISCI_KOD")).toString() == keepStaff) {
                m_ds.setRecNo(r);
                kept = true;
            }
    }
    // Otherwise the cursor starts on the top row of the list as grouped, not on the first row
    // of the query somewhere further down.
    if (!kept && m_grid->gridModel()->shownRowCount() > 0)
        m_ds.setRecNo(m_grid->gridModel()->shownSourceRow(0));
    // A negative record number means there is no row to mark, as with an empty result.
    if (m_ds.recNo() >= 0)
        m_grid->setCurrentSourceRow(m_ds.recNo());
}

// Hands the current row to the caller: BayiKod, KodStr and Kod2Str take the dealer, staff code and
// passport number, IlkStr the name, and SonStr the department code, not its caption. With no
// current row the dialog is still accepted with an empty result, so a caller has to look at
// KodStr.
void TFormPersonBr::onSelect()
{
    // Clears what an earlier call may have left, so an empty list cannot return an old person.
    m_result = TDonPara();
    if (m_ds.hasCurrentRow()) {
        m_result.BayiKod = m_ds.value(QStringLiteral("SERVIS_KOD")).toString();
        m_result.KodStr = m_ds.value(QStringLiteral("ISCI_KOD")).toString();
        m_result.IlkStr = m_ds.value(QStringLiteral("ISCI_ADI")).toString();
        m_result.SonStr = m_ds.value(QStringLiteral("BOLUMU")).toString();
        m_result.Kod2Str = m_ds.value(QStringLiteral("PASAPORT_NO")).toString();
    }
    accept();
}

void TFormPersonBr::onNew()
{
    if (m_write)
        runCard(true);
}

// The read right is enough here, because the card locks its fields by itself when the user may not
// write.
void TFormPersonBr::onEdit()
{
    if (m_read && m_ds.hasCurrentRow())
        runCard(false);
}

// Shows the card modally, either blank or on the current row, and then reads the list again if the
// card reports a person. The card is handed the list's order of rows so that the user can step
// through them without returning.
void TFormPersonBr::runCard(bool isNew)
{
    TFormpersonSakla card(isNew ? QString() : m_ds.value(QStringLiteral("SERVIS_KOD")).toString(),
                          isNew ? QString() : m_ds.value(QStringLiteral("ISCI_KOD")).toString(), isNew, this);
    if (!isNew) {
        // The navigator follows the rows as the grid shows them (grouped, sorted, filtered).
        QList<QPair<QString, QString>> rows;
        // The place of the current row in the shown order, not its record number: with the shown
        // order 7, 2, 5 and record 2 it becomes 1. If the row is not shown it stays -1 and the
        // card's navigator is switched off.
        int at = -1;
        for (int r : m_grid->gridModel()->shownOrder()) {
            if (r == m_ds.recNo())
                at = int(rows.size());
            rows << qMakePair(m_ds.rowValue(r, QStringLiteral("SERVIS_KOD")).toString(),
                              m_ds.rowValue(r, QStringLiteral("ISCI_KOD")).toString());
        }
        card.setNavigation(rows, at);
    }
    Ui().execDialog(&card);
    // An empty code means the card saved nothing and was not closed through "Kapat", so the rows
    // are still as they were.
    if (card.result().KodStr.isEmpty())
        return;
    m_grid->setFocus();
    openTable(true);
    // The person may be another one than was opened, since the user can have moved on or added a
    // new record. If the criteria now exclude the person, the cursor stays where openTable put it.
    for (int r = 0; r < m_ds.recordCount(); ++r)
        if (m_ds.rowValue(r, QStringLiteral("SERVIS_KOD")).toString() == card.result().IlkStr &&
            m_ds.rowValue(r, QStringLiteral("ISCI_KOD")).toString() == card.result().KodStr) {
            m_ds.setRecNo(r);
            break;
        }
}

// Staff rows come back with the dealers' next transfer, so the list deletes nothing: it asks
// and reads its rows again.
void TFormPersonBr::onDelete()
{
    if (!m_write || !m_ds.hasCurrentRow())
        return;
    if (Ui().ask(MsgKind::Confirmation, QStringLiteral("Kayıt Silinsin mi?"), BtnYesNoCancel) != Answer::Yes)
        return;
    // A row without a staff code is left without reading the list again.
    if (!m_ds.value(QStringLiteral("ISCI_KOD")).toString().isEmpty())
        openTable(true);
}

// ---------------------------------------------------------------- card

namespace {

// The kind decides which widget the constructor makes, how load fills it and how save reads it. A
// new kind therefore needs a branch in all three switches; fingerprint goes by the widget's class
// instead.
enum class FK { Text, Date, Combo, Check, Int, Float, Memo };
// Describes one field of the card. The column name is used four times over: as the database
// column, as the SQL parameter, as the key in m_fields and as part of the widget's object name.
// maxLen matters for line edits and list for combos.
struct CardField {
    const char *column;
    QString caption;
    FK kind;
    int maxLen;
    const char *list;
    int tab;   // 0 header, 1 "Kimlik Bilgileri", 2 "Diğer Bilgiler"
};

// The order here is the order on the screen and in the saved statement. GRUBU and BOLUMU are not
// in the table because the choice of departments depends on the group; the constructor, load and
// save handle the two by hand.
const QList<CardField> &cardFields()
{
    static const QList<CardField> f = {
        {"ORG_TIP", QStringLiteral("Organizasyon"), FK::Combo, 0, "cxRepOrg", 0},
        {"ISCI_KOD", QStringLiteral("Personel Kodu"), FK::Text, 11, nullptr, 0},
        {"ISCI_ADI", QStringLiteral("Adı Soyadı"), FK::Text, 30, nullptr, 0},
        {"EMAIL", QStringLiteral("E-Mail"), FK::Text, 80, nullptr, 0},
        {"IS_BAS_TRH", QStringLiteral("İşe Başlama Tarihi"), FK::Date, 0, nullptr, 0},
        {"AYRILIS_TRH", QStringLiteral("Ayrılış Tarihi"), FK::Date, 0, nullptr, 0},
        {"TEL2", QStringLiteral("Cep Tel"), FK::Text, 15, nullptr, 0},
        {"DTAR", QStringLiteral("Doğum Tarihi"), FK::Date, 0, nullptr, 0},
        {"MEZUNIYET", QStringLiteral("Mezuniyet"), FK::Combo, 0, "cxRepMezuniyet", 0},
        {"GOREV1", QStringLiteral("Asli Görev"), FK::Combo, 0, "cxRepGorev", 0},
        {"GOREV2", QStringLiteral("2. Görev"), FK::Combo, 0, "cxRepGorev", 0},
        {"GOREV3", QStringLiteral("3. Görev"), FK::Combo, 0, "cxRepGorev", 0},
        {"BAYI_UPD_DATE", QStringLiteral("Güncelleme Tarihi"), FK::Date, 0, nullptr, 0},
        {"MESLEK_BAS_TRH", QStringLiteral("Meslek Başlama Tarihi"), FK::Date, 0, nullptr, 0},
        {"SERTIFIKA", QStringLiteral("Distribütör Sertifikası"), FK::Check, 0, nullptr, 0},
        {"ALDIGI_EGITIM", QStringLiteral("Distribütör Eğitimleri"), FK::Text, 255, nullptr, 0},
        {"PASAPORT_NO", QStringLiteral("Pasaport No"), FK::Text, 15, nullptr, 0},
        {"COCUK", QStringLiteral("Çocuk Sayısı"), FK::Int, 0, nullptr, 1},
        {"DYER", QStringLiteral("Doğum Yeri"), FK::Text, 20, nullptr, 1},
        {"MEDENI_DURUM", QStringLiteral("Medeni Durum"), FK::Combo, 0, "cxMedeniDurum", 1},
        {"SSK_NO", QStringLiteral("SSK No"), FK::Text, 16, nullptr, 1},
        {"ISCI_UCRET_BRUT", QStringLiteral("Brüt Ücret"), FK::Float, 0, nullptr, 1},
        {"ISCI_UCRET_NET", QStringLiteral("Net Ücret"), FK::Float, 0, nullptr, 1},
        {"ESKI_KURSLAR", QStringLiteral("Eski Kurslar"), FK::Text, 255, nullptr, 2},
        {"REFERANSI", QStringLiteral("Referansı"), FK::Text, 20, nullptr, 2},
        {"CALISTIGI_YERLER", QStringLiteral("Çalıştığı Yerler"), FK::Text, 30, nullptr, 2},
        {"ACIKLAMA", QStringLiteral("Açıklama"), FK::Memo, 0, nullptr, 2},
    };
    return f;
}

// Null and invalid dates become an empty text, which parseDate reads back as null.
QString dateText(const QVariant &v)
{
    const QDateTime d = v.toDateTime();
    return v.isNull() || !d.isValid() ? QString() : d.toString(QStringLiteral("dd.MM.yyyy"));
}

// A date typed into a grid cell: empty is null, anything else must be a day.
bool parseDate(const QString &text, QVariant &out)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        out = QVariant();
        return true;
    }
    // A text such as 31.02.2024 names no existing day and is refused; out is then left untouched.
    const QDate d = QDate::fromString(t, QStringLiteral("dd.MM.yyyy"));
    if (!d.isValid())
        return false;
    out = QDateTime(d, QTime(0, 0));
    return true;
}

// Reads a typed number; empty text is null and counts as valid. "1.234,50" loses its point,
// becomes "1234.50" and gives 1234.5, while "1.234" without a comma is read as 1.234. In integer
// mode "2,5" is refused. On failure out holds 0, so only the return value tells whether the text
// was a number.
bool parseNumber(const QString &text, bool integer, QVariant &out)
{
    QString t = text.trimmed();
    if (t.isEmpty()) {
        out = QVariant();
        return true;
    }
    // Turkish form "1.234,50"; a lone point is taken as the decimal point.
    if (t.contains(QLatin1Char(','))) {
        t.remove(QLatin1Char('.'));
        t.replace(QLatin1Char(','), QLatin1Char('.'));
    }
    bool ok = false;
    if (integer) {
        const int v = t.toInt(&ok);
        out = v;
    } else {
        const double v = t.toDouble(&ok);
        out = v;
    }
    return ok;
}

// The counterpart of parseNumber: 1234.5 is shown as "1.234,50". Decimals always get two places
// and so always a comma, which keeps parseNumber from taking the thousands point for a decimal
// point.
QString numberText(const QVariant &v, bool integer)
{
    if (v.isNull())
        return QString();
    return integer ? QString::number(v.toInt()) : QLocale(QLocale::Turkish).toString(v.toDouble(), 'f', 2);
}

} // namespace

TFormpersonSakla::TFormpersonSakla(const QString &dealer, const QString &staff, bool isNew, QWidget *parent)
    : EditorDialog(parent), m_dealer(dealer), m_staff(staff), m_new(isNew)
{
    setObjectName(QStringLiteral("FormpersonSakla"));
    setWindowTitle(QStringLiteral("Personel Kayıtları"));
    ensureValueLists();
    ValueLists &lists = ValueLists::instance();
    // Adds the marital status list only when no list of that name is registered yet, and before
    // the combo that names it is built.
    if (!lists.find(QStringLiteral("cxMedeniDurum")))
        lists.put(QStringLiteral("cxMedeniDurum"),
                  ValueLists::pairs({{QStringLiteral("B"), QStringLiteral("Bekâr")}, {QStringLiteral("E"), QStringLiteral("Evli")}}));
    // Anything but "Y" makes the card read-only. The value is needed this early because the
    // widgets below are enabled by it, and the changing methods test it again.
    m_readOnly = personnelRight() != QLatin1String("Y");

    QVBoxLayout *root = contentLayout();
    auto *header = new QHBoxLayout;
    auto *photoBox = new QVBoxLayout;
    m_photo = new QLabel(this);
    m_photo->setObjectName(QStringLiteral("imgResim"));
    m_photo->setFixedSize(120, 150);
    m_photo->setFrameShape(QFrame::Box);
    m_photo->setAlignment(Qt::AlignCenter);
    auto *pick = ActionButton(this, "btnResimSec", QStringLiteral("Resim Seç"), [this] { choosePicture(); });
    auto *clear = ActionButton(this, "btnResimSil", QStringLiteral("Resmi Sil"), [this] { clearPicture(); });
    photoBox->addWidget(m_photo);
    photoBox->addWidget(pick);
    photoBox->addWidget(clear);
    photoBox->addStretch();
    header->addLayout(photoBox);

    auto *form = new QGridLayout;
    header->addLayout(form, 1);
    root->addLayout(header);
    m_dealerCombo = new QComboBox(this);
    m_dealerCombo->setObjectName(QStringLiteral("cmbBayi"));
    fillCombo(m_dealerCombo,
              QStringLiteral("SELECT SER_KOD, SER_KOD || ' - ' || COALESCE(SER_ADI2, SER_ADI, '') FROM SERVISLR ORDER BY SER_KOD"));
    m_dealerCombo->setEnabled(isNew && !m_readOnly);   // the dealer is chosen only on a new card
    m_group = new QComboBox(this);
    m_group->setObjectName(QStringLiteral("cmbGrubu"));
    // The blank entry carries a null value, which save stores as no group.
    m_group->addItem(QString(), QVariant());
    m_group->addItem(QStringLiteral("Diğer"), QStringLiteral("G"));
    m_group->addItem(QStringLiteral("Satış"), QStringLiteral("A"));
    m_group->addItem(QStringLiteral("Servis"), QStringLiteral("S"));
    m_dept = new QComboBox(this);
    m_dept->setObjectName(QStringLiteral("cmbBolumu"));
    // This signal also comes when code changes the index, so load triggers a refill by setting the
    // group. It is connected after m_dept exists and the entries are in, because adding the first
    // entry already changes the index.
    connect(m_group, &QComboBox::currentIndexChanged, this, [this] { fillDepartments(); });

    auto *tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("PageControl"));
    auto *coursesPage = new QWidget(tabs);
    auto *idPage = new QWidget(tabs);
    auto *otherPage = new QWidget(tabs);
    auto *givenPage = new QWidget(tabs);
    auto *idForm = new QFormLayout(idPage);
    auto *otherForm = new QFormLayout(otherPage);

    int row = 0, col = 0;
    auto addHeader = [&](const QString &caption, QWidget *w) {
        form->addWidget(new QLabel(caption, this), row, col * 2);
        form->addWidget(w, row, col * 2 + 1);
        if (++col == 2) {
            col = 0;
            ++row;
        }
    };
    addHeader(QStringLiteral("Bayi"), m_dealerCombo);
    for (const CardField &f : cardFields()) {
        const QString name = QString::fromLatin1(f.column);
        QWidget *w = nullptr;
        switch (f.kind) {
        case FK::Text:
        case FK::Int:
        case FK::Float:
            // Numbers are typed into plain line edits and are not checked until save parses them.
            w = lineEdit(this, QStringLiteral("edt_") + name, f.maxLen);
            break;
        case FK::Date:
            w = dateEdit(this, QStringLiteral("edt_") + name, false);
            break;
        case FK::Combo:
            w = valueListCombo(this, QStringLiteral("cmb_") + name, QString::fromLatin1(f.list), true);
            break;
        case FK::Check:
            w = new QCheckBox(f.caption, this);
            w->setObjectName(QStringLiteral("chk_") + name);
            break;
        case FK::Memo:
            w = new QPlainTextEdit(this);
            w->setObjectName(QStringLiteral("mem_") + name);
            break;
        }
        // load and save fetch the widgets from here by column name and cast them by kind without a
        // check, so the widget stored must be the one its kind calls for.
        m_fields[name] = w;
        if (f.tab == 1)
            idForm->addRow(f.caption, w);
        else if (f.tab == 2)
            otherForm->addRow(f.caption, w);
        else
            addHeader(f.kind == FK::Check ? QString() : f.caption, w);
        // Group and department are not in the field table, so they are slipped in here right after
        // the name.
        if (name == QLatin1String("ISCI_ADI")) {
            addHeader(QStringLiteral("Grubu"), m_group);
            addHeader(QStringLiteral("Bölümü"), m_dept);
        }
    }
    // Shown for information; save leaves this column out.
    m_fields[QStringLiteral("BAYI_UPD_DATE")]->setEnabled(false);
    // The staff code is half of the key, so it can be typed only until the record has been saved
    // once.
    m_fields[QStringLiteral("ISCI_KOD")]->setEnabled(isNew && !m_readOnly);

    // Courses of the card.
    auto *cv = new QVBoxLayout(coursesPage);
    m_courses = new QTableWidget(0, 6, coursesPage);
    m_courses->setObjectName(QStringLiteral("GridKurslar"));
    m_courses->setHorizontalHeaderLabels({QStringLiteral("Sıra No"), QStringLiteral("Kurs Kodu"), QStringLiteral("Kurs Adı"),
                                          QStringLiteral("Başlama"), QStringLiteral("Bitiş"), QStringLiteral("Saat")});
    m_courses->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    cv->addWidget(m_courses);
    auto *cbar = new QHBoxLayout;
    auto *add = ActionButton(coursesPage, "btnKursEkle", QStringLiteral("Ekle"), [this] { addCourse(); });
    // Without a selected row currentRow gives -1, which chooseTraining turns away.
    auto *choose = ActionButton(coursesPage, "btnEgitimSec", QStringLiteral("Eğitim Seç..."), [this] { chooseTraining(m_courses->currentRow()); });
    auto *del = NamedButton(coursesPage, "btnKursSil", QStringLiteral("Sil"));
    cbar->addWidget(add);
    cbar->addWidget(choose);
    cbar->addWidget(del);
    cbar->addStretch();
    cv->addLayout(cbar);
    // Takes the row out of the table on the screen only; PEREGIT changes when the card is saved.
    connect(del, &QPushButton::clicked, this, [this] {
        if (!m_readOnly && m_courses->currentRow() >= 0)
            m_courses->removeRow(m_courses->currentRow());
    });
    // Column 1 is the course code; a double click there opens the training choice for that row,
    // the other columns are just edited.
    connect(m_courses, &QTableWidget::cellDoubleClicked, this, [this](int r, int c) {
        if (c == 1)
            RunGuarded([this, r] { chooseTraining(r); });
    });
    for (auto *b : {add, choose, del})
        b->setEnabled(!m_readOnly);

    auto *gv = new QVBoxLayout(givenPage);
    // The 13 columns must stay in the order in which loadGiven lists its cells.
    m_given = new QTableWidget(0, 13, givenPage);
    m_given->setObjectName(QStringLiteral("GridVerilenEgitimler"));
    m_given->setHorizontalHeaderLabels({QStringLiteral("Program Id"), QStringLiteral("Org."), QStringLiteral("Başlama"),
                                        QStringLiteral("Bitiş"), QStringLiteral("Program Statü"), QStringLiteral("Eğitim Tipi"),
                                        QStringLiteral("Eğitim Kodu"), QStringLiteral("Eğitim Adı"), QStringLiteral("Katılım Durumu"),
                                        QStringLiteral("Not"), QStringLiteral("Bayi"), QStringLiteral("Personel Kodu"),
                                        QStringLiteral("Pasaport No")});
    m_given->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gv->addWidget(m_given);

    tabs->addTab(coursesPage, QStringLiteral("Aldığı Eğitimler"));
    tabs->addTab(idPage, QStringLiteral("Kimlik Bilgileri"));
    tabs->addTab(otherPage, QStringLiteral("Diğer Bilgiler"));
    tabs->addTab(givenPage, QStringLiteral("Verilen Eğitimler"));
    root->addWidget(tabs, 1);

    // The navigator over the staff rows of the list that opened the card.
    m_navFirst = addLeftButton("btnNavFirst", QStringLiteral("|<"), [this] { moveTo(0); });
    m_navPrior = addLeftButton("btnNavPrior", QStringLiteral("<"), [this] { moveTo(m_index - 1); });
    m_navNext = addLeftButton("btnNavNext", QStringLiteral(">"), [this] { moveTo(m_index + 1); });
    m_navLast = addLeftButton("btnNavLast", QStringLiteral(">|"), [this] { moveTo(int(m_rows.size()) - 1); });
    for (QPushButton *b : {m_navFirst, m_navPrior, m_navNext, m_navLast}) b->setMaximumWidth(36);
    auto *post = addLeftButton("btnPost", QStringLiteral("Kaydet"), [this] { save(); });
    // Cancel reads the stored record again, or on a new card returns to the blank form with its
    // defaults.
    auto *cancel = addLeftButton("btnCancel", QStringLiteral("İptal"), [this] { load(); });
    addButton("btnKapat", QStringLiteral("Kapat"), [this] { onKapat(); });
    // Every other way out asks while the card shows what was not saved: Yes saves as "Kapat"
    // does (a refused save keeps the card open), No drops it, Cancel stays.
    setCloseRule([this] {
        // Without edits, or on a read-only card, the dialog may close without a question.
        if (m_readOnly || fingerprint() == m_loaded) return true;
        switch (Ui().ask(MsgKind::Confirmation, SaveChangesQuestion(), BtnYesNoCancel)) {
        case Answer::Yes: return save();
        case Answer::No: return true;
        default: return false;
        }
    });
    post->setEnabled(!m_readOnly);
    cancel->setEnabled(!m_readOnly);
    pick->setEnabled(!m_readOnly);
    clear->setEnabled(!m_readOnly);

    // Text fields are made read-only rather than disabled, so their content can still be selected
    // and copied; the other widgets are disabled.
    if (m_readOnly)
        for (QWidget *w : std::as_const(m_fields)) {
            if (auto *e = qobject_cast<QLineEdit *>(w))
                e->setReadOnly(true);
            else if (auto *m = qobject_cast<QPlainTextEdit *>(w))
                m->setReadOnly(true);
            else
                w->setEnabled(false);
        }
    if (m_readOnly) {
        m_group->setEnabled(false);
        m_dept->setEnabled(false);
        m_courses->setEditTriggers(QAbstractItemView::NoEditTriggers);
    }
    // Comes after all widgets exist, because load fills them and then takes the fingerprint over
    // them.
    load();
    updateNavigator();
    resize(900, 640);
}

// Takes over the rows to step through and the place of the card's own row. A new card gets no
// rows, and an index outside the list becomes -1, which turns the navigator off.
void TFormpersonSakla::setNavigation(const QList<QPair<QString, QString>> &rows, int index)
{
    m_rows = m_new ? QList<QPair<QString, QString>>() : rows;
    m_index = index >= 0 && index < m_rows.size() ? index : -1;
    updateNavigator();
}

// Enables the buttons that lead somewhere: on the first of three rows "next" and "last" work, on
// the third "first" and "prior". An index of -1 disables all four.
void TFormpersonSakla::updateNavigator()
{
    const bool on = m_index >= 0;
    m_navFirst->setEnabled(on && m_index > 0);
    m_navPrior->setEnabled(on && m_index > 0);
    m_navNext->setEnabled(on && m_index < m_rows.size() - 1);
    m_navLast->setEnabled(on && m_index < m_rows.size() - 1);
}

// Moves the card to another person of the list. Edits are saved without a question, and if the
// save is refused the card stays with the typed values. Returns true only when another record was
// loaded.
bool TFormpersonSakla::moveTo(int index)
{
    if (m_index < 0 || index < 0 || index >= m_rows.size() || index == m_index)
        return false;
    // Has to come before the key and the widgets change, because save reads the person from the
    // widgets.
    if (!m_readOnly && fingerprint() != m_loaded && !save())
        return false;
    m_index = index;
    m_dealer = m_rows[index].first;
    m_staff = m_rows[index].second;
    load();
    updateNavigator();
    return true;
}

// Every value the card shows, as one text: a move compares it with the loaded one.
QString TFormpersonSakla::fingerprint() const
{
    QStringList parts;
    auto valueOf = [](const QWidget *w) -> QString {
        if (auto *e = qobject_cast<const QLineEdit *>(w))
            return e->text();
        if (auto *m = qobject_cast<const QPlainTextEdit *>(w))
            return m->toPlainText();
        // Data and text both count, so two entries that share one of them still differ.
        if (auto *c = qobject_cast<const QComboBox *>(w))
            return c->currentData().toString() + u'|' + c->currentText();
        if (auto *k = qobject_cast<const QCheckBox *>(w))
            return k->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
        if (auto *d = qobject_cast<const QDateTimeEdit *>(w))
            return d->dateTime().toString(Qt::ISODate);
        return QString();
    };
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it)
        parts << it.key() + u'=' + valueOf(it.value());
    // These three boxes are not in m_fields and would otherwise be missed. The casts give the list
    // one common pointer type.
    for (const QWidget *w : {static_cast<const QWidget *>(m_dealerCombo), static_cast<const QWidget *>(m_group),
                             static_cast<const QWidget *>(m_dept)})
        parts << valueOf(w);
    // Adding, removing or editing a course row changes the text; a cell without an item counts as
    // empty.
    for (int r = 0; r < m_courses->rowCount(); ++r)
        for (int c = 0; c < m_courses->columnCount(); ++c)
            parts << (m_courses->item(r, c) ? m_courses->item(r, c)->text() : QString());
    // The picture enters as a flag and not with its bytes, so picking the same picture again also
    // counts as a change.
    parts << (m_pictureChanged ? QStringLiteral("P") : QString());
    // The control character keeps neighbouring values apart: without it "ab" followed by an empty
    // cell would look like "a" followed by "b".
    return parts.join(u'\x1f');
}

TFormpersonSakla::~TFormpersonSakla() = default;

// Offers the departments of the chosen group and keeps the chosen code. Going from group "S" with
// "M" to group "A", which has no "M", leaves a raw "M" at the end of the list and selected, so
// changing the group never drops a code silently.
void TFormpersonSakla::fillDepartments()
{
    // Read before the box is cleared, since clearing loses the selection.
    const QVariant keep = comboValue(m_dept);
    m_dept->clear();
    m_dept->addItem(QString(), QVariant());
    for (const auto &d : StaffDepartments(comboValue(m_group).toString()))
        m_dept->addItem(d.second, d.first);
    // A code of another group stays visible as it is stored.
    setComboValue(m_dept, keep);
    if (!keep.isNull() && comboValue(m_dept).toString() != keep.toString()) {
        m_dept->addItem(keep.toString(), keep);
        m_dept->setCurrentIndex(m_dept->count() - 1);
    }
}

// Fills the whole card from the database, or with the defaults of a new record. The constructor,
// the cancel button and moveTo use it, so it first drops whatever the previous person left. A
// person who is no longer stored gives an empty m_row and blank fields.
void TFormpersonSakla::load()
{
    m_row.clear();
    m_picture.clear();
    m_pictureChanged = false;
    m_courses->setRowCount(0);
    if (!m_new) {
        PgConnection &c = MainConnection();
        const PgResult r = c.exec(QStringLiteral("SELECT * FROM ISCIUSTA WHERE SERVIS_KOD = :S AND ISCI_KOD = :I"),
                                  {{QStringLiteral("S"), m_dealer}, {QStringLiteral("I"), m_staff}});
        // PostgreSQL returns unquoted names in lower case, while the field table uses capitals;
        // without the conversion no value would be found.
        if (r.rowCount())
            for (int col = 0; col < r.columnCount(); ++col)
                m_row[r.columns().at(col).name.toUpper()] = r.value(0, col);
        m_picture = m_row.value(QStringLiteral("RESMI")).toByteArray();
        const PgResult k = c.exec(QStringLiteral("SELECT SIRA_NO, KURS_KOD, KURS_AD, BAS_TARIH, BIT_TARIH, TOPLAM_SAAT "
                                                 "FROM PEREGIT WHERE SERVIS_KOD = :S AND ISCI_KOD = :I ORDER BY SIRA_NO"),
                                  {{QStringLiteral("S"), m_dealer}, {QStringLiteral("I"), m_staff}});
        m_courses->setRowCount(k.rowCount());
        for (int i = 0; i < k.rowCount(); ++i) {
            m_courses->setItem(i, 0, new QTableWidgetItem(QString::number(k.value(i, 0).toDouble())));
            // Without the editable flag the row number cannot be typed over; addCourse gives it
            // out.
            m_courses->item(i, 0)->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
            m_courses->setItem(i, 1, new QTableWidgetItem(k.value(i, 1).toString()));
            m_courses->setItem(i, 2, new QTableWidgetItem(k.value(i, 2).toString()));
            m_courses->setItem(i, 3, new QTableWidgetItem(dateText(k.value(i, 3))));
            m_courses->setItem(i, 4, new QTableWidgetItem(dateText(k.value(i, 4))));
            // Missing hours stay empty instead of showing as 0.
            m_courses->setItem(i, 5, new QTableWidgetItem(k.isNull(i, 5) ? QString() : QString::number(k.value(i, 5).toDouble())));
        }
    } else {
        // Defaults for a new person; save falls back to the same graduation code when the box is
        // left blank.
        m_row[QStringLiteral("MEZUNIYET")] = QStringLiteral("H");
        m_row[QStringLiteral("ORG_TIP")] = int(CurrentUser.org_tip);
    }
    setComboValue(m_dealerCombo, m_new ? QVariant() : QVariant(m_dealer));
    // save takes the dealer from this box, so a stored dealer that the list does not contain is
    // added; otherwise the record would have no dealer to be saved under.
    if (!m_new && comboValue(m_dealerCombo).isNull()) {
        m_dealerCombo->addItem(m_dealer, m_dealer);
        m_dealerCombo->setCurrentIndex(m_dealerCombo->count() - 1);
    }
    for (const CardField &f : cardFields()) {
        const QString name = QString::fromLatin1(f.column);
        const QVariant v = m_row.value(name);
        QWidget *w = m_fields.value(name);
        switch (f.kind) {
        case FK::Text:
            static_cast<QLineEdit *>(w)->setText(v.toString());
            break;
        case FK::Int:
        case FK::Float:
            // Null becomes an empty field, so a wage that was never entered does not appear as
            // 0,00.
            static_cast<QLineEdit *>(w)->setText(numberText(v, f.kind == FK::Int));
            break;
        case FK::Date:
            setDateValue(static_cast<QDateTimeEdit *>(w), v);
            break;
        case FK::Combo: {
            auto *cb = static_cast<QComboBox *>(w);
            setComboValue(cb, v);
            // A stored code the list does not know stays as it is.
            if (!v.isNull() && !v.toString().isEmpty() && comboValue(cb).toString() != v.toString()) {
                cb->addItem(v.toString(), v);
                cb->setCurrentIndex(cb->count() - 1);
            }
            break;
        }
        case FK::Check:
            // Only a stored 1 shows as checked; null is unchecked.
            static_cast<QCheckBox *>(w)->setChecked(v.toInt() == 1);
            break;
        case FK::Memo:
            static_cast<QPlainTextEdit *>(w)->setPlainText(v.toString());
            break;
        }
    }
    // If this changes the index, the signal refills the department box while it still holds the
    // previous person's code.
    setComboValue(m_group, m_row.value(QStringLiteral("GRUBU")));
    {
        // fillDepartments keeps the current value: seed it with the stored code.
        const QVariant stored = m_row.value(QStringLiteral("BOLUMU"));
        // Removes that leftover. The stored code then becomes the sole entry and thereby the
        // current one, and fillDepartments swaps it for the entry with the caption or keeps the
        // raw code. The call is needed because the signal stays away when two persons have the
        // same group.
        m_dept->clear();
        if (!stored.isNull() && !stored.toString().isEmpty())
            m_dept->addItem(stored.toString(), stored);
        fillDepartments();
    }
    showPicture();
    loadGiven();
    // Taken last, after the values have passed through the widgets, so that an untouched card
    // compares as equal.
    m_loaded = fingerprint();
}

// Lists the training programmes the person took part in, for reading only. The card's save also
// calls it, since a new record has a key to search by only from then on.
void TFormpersonSakla::loadGiven()
{
    m_given->setRowCount(0);
    if (m_new)
        return;
    const QString passport = m_row.value(QStringLiteral("PASAPORT_NO")).toString().trimmed();
    // By dealer and staff code, or by the passport number when the person has one, so that
    // participations recorded under another dealer are found too.
    const PgResult r = MainConnection().exec(
        QStringLiteral("SELECT p.EPR_ID, p.ORG_TIP, p.BAS_TRH, p.BIT_TRH, p.STATU, e.EGIT_TIP, e.EGIT_KOD, e.EGIT_AD, "
                       "k.STATU, k.PUAN, k.BAYI_KOD, k.PER_KOD, k.PASAPORT_NO FROM EGITIMPER k "
                       "JOIN EGITIMPR p ON p.EPR_ID = k.EPR_ID LEFT JOIN EGITIM e ON e.EGIT_ID = p.EGIT_ID "
                       "WHERE (k.BAYI_KOD = :S AND k.PER_KOD = :I) OR (:PAS <> '' AND k.PASAPORT_NO = :PAS) "
                       "ORDER BY p.BAS_TRH, p.EPR_ID"),
        {{QStringLiteral("S"), m_dealer}, {QStringLiteral("I"), m_staff}, {QStringLiteral("PAS"), passport}});
    const ValueLists &lists = ValueLists::instance();
    // Translates a code through a value list and falls back to the code itself when the list is
    // not registered.
    auto caption = [&](const char *list, const QVariant &v) {
        const ValueList *l = lists.find(QString::fromLatin1(list));
        return l ? l->captionOf(v) : v.toString();
    };
    m_given->setRowCount(r.rowCount());
    for (int i = 0; i < r.rowCount(); ++i) {
        // One entry for each header, in the same order. The training type, code and name are empty
        // when the programme has no matching training, because that table is joined from the left.
        // A missing score stays empty instead of 0.
        const QStringList cells = {r.value(i, 0).toString(),
                                   caption("cxRepOrg", r.value(i, 1)),
                                   dateText(r.value(i, 2)),
                                   dateText(r.value(i, 3)),
                                   caption("cxRepEgitimStatu", r.value(i, 4)),
                                   caption("cxRepEgitimTip", r.value(i, 5)),
                                   r.value(i, 6).toString(),
                                   r.value(i, 7).toString(),
                                   caption("cxRepEgitimPersonelDurum", r.value(i, 8)),
                                   r.isNull(i, 9) ? QString() : QString::number(r.value(i, 9).toDouble()),
                                   r.value(i, 10).toString(),
                                   r.value(i, 11).toString(),
                                   r.value(i, 12).toString()};
        for (int c = 0; c < cells.size(); ++c)
            m_given->setItem(i, c, new QTableWidgetItem(cells[c]));
    }
}

// Shows m_picture scaled into the fixed frame with its proportions kept: 600 by 600 becomes 120 by
// 120. Empty bytes and bytes that cannot be decoded both show the text instead, and m_picture
// itself is not changed.
void TFormpersonSakla::showPicture()
{
    QImage img;
    if (!m_picture.isEmpty())
        img.loadFromData(m_picture);
    if (img.isNull()) {
        m_photo->setPixmap(QPixmap());
        m_photo->setText(QStringLiteral("Resim yok"));
    } else {
        m_photo->setPixmap(QPixmap::fromImage(img.scaled(m_photo->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    }
}

// Takes a picture from a file into the card; the database gets it with the next save.
void TFormpersonSakla::choosePicture()
{
    if (m_readOnly)
        return;
    const QString file = Ui().openFileName(QStringLiteral("Resim Seç"), QString(),
                                           QStringLiteral("Resimler (*.gif *.jpg *.jpeg *.bmp *.ico)"));
    if (file.isEmpty())
        return;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        ShowError(QStringLiteral("Dosya açılamadı: ") + file);
        return;
    }
    const QByteArray data = f.readAll();
    QImage img;
    // Decoding serves only as a test. What is kept is the file's original bytes, not a converted
    // image.
    if (!img.loadFromData(data)) {
        ShowError(QStringLiteral("Resim okunamadı: ") + file);
        return;
    }
    m_picture = data;
    m_pictureChanged = true;
    showPicture();
}

// The flag matters as much as the clearing: without it save would leave the stored picture in
// place, with it save writes null.
void TFormpersonSakla::clearPicture()
{
    if (m_readOnly)
        return;
    m_picture.clear();
    m_pictureChanged = true;
    showPicture();
}

// Appends a blank course row. Its number is the highest one present plus 1 and not the row count
// plus 1, so after 1, 2, 4 comes 5 and a removed row causes no duplicate.
void TFormpersonSakla::addCourse()
{
    if (m_readOnly)
        return;
    double last = 0;
    for (int r = 0; r < m_courses->rowCount(); ++r)
        last = qMax(last, m_courses->item(r, 0) ? m_courses->item(r, 0)->text().toDouble() : 0.0);
    const int r = m_courses->rowCount();
    m_courses->insertRow(r);
    m_courses->setItem(r, 0, new QTableWidgetItem(QString::number(last + 1)));
    m_courses->item(r, 0)->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    // Each cell gets an item, as chooseTraining writes into the items of a row without testing
    // them.
    for (int c = 1; c < 6; ++c)
        m_courses->setItem(r, c, new QTableWidgetItem(QString()));
    m_courses->setCurrentCell(r, 1);
}

// Puts the code and name of a chosen training into a course row. A row outside the table, such as
// -1 for no selection, is ignored.
void TFormpersonSakla::chooseTraining(int row)
{
    if (m_readOnly || row < 0 || row >= m_courses->rowCount())
        return;
    const TSorgu s = PickTraining(1, 0);
    // No positive id means nothing was chosen, and the row keeps its content.
    if (s.SorguInt <= 0)
        return;
    m_courses->item(row, 1)->setText(QString::number(s.SorguInt));
    // Cut to the 30 characters that save also allows, so the user sees the name as it will be
    // stored.
    m_courses->item(row, 2)->setText(s.Ad.left(30));
}

// Checks the card, then writes the person and the courses in one transaction. Returns true only
// after the commit. On false a message has been shown, except on a read-only card, and the widgets
// keep what was typed. moveTo, the close rule and onKapat rely on this to keep the card open.
bool TFormpersonSakla::save()
{
    if (m_readOnly)
        return false;
    const QString dealer = comboValue(m_dealerCombo).toString();
    const QString staff = static_cast<QLineEdit *>(m_fields.value(QStringLiteral("ISCI_KOD")))->text().trimmed();
    if (dealer.isEmpty()) {
        ShowWarning(QStringLiteral("Bayi seçilmeden kayıt saklanamaz."));
        return false;
    }
    if (staff.isEmpty()) {
        ShowWarning(QStringLiteral("Personel kodu verilmeden kayıt saklanamaz."));
        return false;
    }
    // p maps parameter names to values and cols lists the columns to write. Each column is bound
    // under its own name, so the two must be extended together.
    QVariantMap p;
    QStringList cols;
    for (const CardField &f : cardFields()) {
        const QString name = QString::fromLatin1(f.column);
        // The staff code is bound separately as part of the key, and the update date is only
        // displayed.
        if (name == QLatin1String("ISCI_KOD") || name == QLatin1String("BAYI_UPD_DATE"))
            continue;
        QWidget *w = m_fields.value(name);
        QVariant v;
        switch (f.kind) {
        case FK::Text: {
            const QString t = static_cast<QLineEdit *>(w)->text();
            // An emptied field is stored as null, not as an empty text.
            v = t.isEmpty() ? QVariant() : QVariant(t);
            break;
        }
        case FK::Int:
        case FK::Float:
            // Refused here, before the transaction begins, so nothing has been written yet.
            if (!parseNumber(static_cast<QLineEdit *>(w)->text(), f.kind == FK::Int, v)) {
                ShowWarning(QStringLiteral("Geçersiz sayı: ") + f.caption);
                return false;
            }
            break;
        case FK::Date:
            v = dateValue(static_cast<QDateTimeEdit *>(w));
            break;
        case FK::Combo:
            v = comboValue(static_cast<QComboBox *>(w));
            break;
        case FK::Check:
            v = static_cast<QCheckBox *>(w)->isChecked() ? 1 : 0;
            break;
        case FK::Memo:
            v = static_cast<QPlainTextEdit *>(w)->toPlainText();
            break;
        }
        // The list tests ORG_TIP as a bit mask, so a missing choice is stored as 0, which has no
        // bit set, instead of null.
        if (name == QLatin1String("ORG_TIP") && v.isNull())
            v = 0;
        p[name] = v;
        cols << name;
    }
    const QString group = comboValue(m_group).toString();
    const QString dept = comboValue(m_dept).toString();
    p[QStringLiteral("GRUBU")] = group.isEmpty() ? QVariant() : QVariant(group);
    p[QStringLiteral("BOLUMU")] = dept.isEmpty() ? QVariant() : QVariant(dept);
    // Follows from the department and has to be written together with it: "K" stores 3, no
    // department stores 9.
    p[QStringLiteral("LISTE_SIRA")] = StaffListOrder(dept);
    cols << QStringLiteral("GRUBU") << QStringLiteral("BOLUMU") << QStringLiteral("LISTE_SIRA");
    if (m_new)
        p[QStringLiteral("MEZUNIYET")] = p.value(QStringLiteral("MEZUNIYET")).isNull() ? QVariant(QStringLiteral("H"))
                                                                                          : p.value(QStringLiteral("MEZUNIYET"));
    // An unchanged picture of an existing person is left out of the statement, so the stored one
    // stays. A removed picture is written as null.
    if (m_new || m_pictureChanged) {
        p[QStringLiteral("RESMI")] = m_picture.isEmpty() ? QVariant() : QVariant(m_picture);
        cols << QStringLiteral("RESMI");
    }

    // Courses: every row needs valid dates and hours.
    struct Course {
        double sira;
        QVariant kod, ad, bas, bit, saat;
    };
    // The rows are parsed completely before the database is touched, so a wrong date in the last
    // row does not leave half of the courses saved.
    QList<Course> courses;
    for (int r = 0; r < m_courses->rowCount(); ++r) {
        auto text = [&](int c) { return m_courses->item(r, c) ? m_courses->item(r, c)->text() : QString(); };
        Course c;
        c.sira = text(0).toDouble();
        // Code and name are trimmed and cut to 11 and 30 characters; blank ones become null.
        c.kod = text(1).trimmed().isEmpty() ? QVariant() : QVariant(text(1).trimmed().left(11));
        c.ad = text(2).trimmed().isEmpty() ? QVariant() : QVariant(text(2).trimmed().left(30));
        // Empty dates are accepted as null. The message counts rows from 1 as the user does.
        if (!parseDate(text(3), c.bas) || !parseDate(text(4), c.bit)) {
            ShowWarning(QStringLiteral("Geçersiz tarih: %1. satır (gg.aa.yyyy)").arg(r + 1));
            return false;
        }
        if (!parseNumber(text(5), false, c.saat)) {
            ShowWarning(QStringLiteral("Geçersiz saat: %1. satır").arg(r + 1));
            return false;
        }
        courses << c;
    }

    PgConnection &c = MainConnection();
    try {
        Transaction tr(c);
        // The key values have names of their own, which do not clash with the column names bound
        // in the same map.
        p[QStringLiteral("K_S")] = dealer;
        p[QStringLiteral("K_I")] = staff;
        if (m_new) {
            QStringList names{QStringLiteral("SERVIS_KOD"), QStringLiteral("ISCI_KOD")}, values{QStringLiteral(":K_S"), QStringLiteral(":K_I")};
            for (const QString &col : cols) {
                names << col;
                values << QLatin1Char(':') + col;
            }
            // A key that already exists is skipped by the database instead of raising an error, so
            // zero affected rows means the code is taken at this dealer and the user gets a plain
            // warning.
            const PgResult r = c.exec(QStringLiteral("INSERT INTO ISCIUSTA (%1) VALUES (%2) ON CONFLICT DO NOTHING")
                                          .arg(names.join(QStringLiteral(", ")), values.join(QStringLiteral(", "))),
                                      p);
            if (r.affectedRows() == 0) {
                ShowWarning(QStringLiteral("Bu bayide %1 personel kodu zaten kayıtlı.").arg(staff));
                return false;
            }
        } else {
            QStringList sets;
            // Gives pieces such as "EMAIL = :EMAIL".
            for (const QString &col : cols)
                sets << col + QStringLiteral(" = :") + col;
            // The row lock also serialises two users saving the same card's courses.
            const PgResult r = c.exec(QStringLiteral("UPDATE ISCIUSTA SET %1 WHERE SERVIS_KOD = :K_S AND ISCI_KOD = :K_I")
                                          .arg(sets.join(QStringLiteral(", "))),
                                      p);
            if (r.affectedRows() == 0) {
                ShowWarning(QStringLiteral("Personel kaydı bulunamadı; başka bir kullanıcı tarafından silinmiş olabilir."));
                return false;
            }
        }
        const QVariantMap key{{QStringLiteral("S"), dealer}, {QStringLiteral("I"), staff}};
        // The stored courses are replaced as a whole, which covers added, changed and removed rows
        // alike. Deletion and insertion share the transaction, so a failing insert does not cost
        // the person the old courses.
        c.exec(QStringLiteral("DELETE FROM PEREGIT WHERE SERVIS_KOD = :S AND ISCI_KOD = :I"), key);
        for (const Course &k : courses) {
            // Starts from the key, so each course row carries the same dealer and staff code.
            QVariantMap q = key;
            q[QStringLiteral("N")] = k.sira;
            q[QStringLiteral("KOD")] = k.kod;
            q[QStringLiteral("AD")] = k.ad;
            q[QStringLiteral("BAS")] = k.bas;
            q[QStringLiteral("BIT")] = k.bit;
            q[QStringLiteral("SAAT")] = k.saat;
            c.exec(QStringLiteral("INSERT INTO PEREGIT (SERVIS_KOD, ISCI_KOD, SIRA_NO, KURS_KOD, KURS_AD, BAS_TARIH, "
                                  "BIT_TARIH, TOPLAM_SAAT) VALUES (:S, :I, :N, :KOD, :AD, :BAS, :BIT, :SAAT)"),
                   q);
        }
        tr.commit();
    } catch (const DbError &e) {
        ShowError(e.message());   // the card keeps what was typed
        return false;
    }
    // From here on load, and with it the cancel button, reads the record just saved.
    m_dealer = dealer;
    m_staff = staff;
    // The first save turns a new card into an ordinary one. Without this the next save would
    // insert again and be refused as a duplicate; the two key boxes are locked for the same
    // reason.
    if (m_new) {
        m_new = false;
        m_dealerCombo->setEnabled(false);
        m_fields[QStringLiteral("ISCI_KOD")]->setEnabled(false);
    }
    // Must be reset before the fingerprint below is taken, or the flag would become part of the
    // loaded state.
    m_pictureChanged = false;
    // Set at each save and not only on closing, so the list also reads its rows again when the
    // card is later left in another way.
    m_result.IlkStr = dealer;
    m_result.KodStr = staff;
    loadGiven();
    m_loaded = fingerprint();
    return true;
}

// "Kapat" saves without a question, also when nothing was changed, and a refused save keeps the
// card open. A read-only card reports the person last shown, so that the list moves its cursor
// there.
void TFormpersonSakla::onKapat()
{
    if (!m_readOnly && !save())
        return;
    if (m_readOnly) {
        m_result.IlkStr = m_dealer;
        m_result.KodStr = m_staff;
    }
    accept();
}

// ---------------------------------------------------------------- entry

TDonPara PickDealerPersonnel(int mode)
{
    TDonPara r;
    // Mode 1 opens the list for choosing a person; any other value opens it for browsing, where a
    // chosen row leads to the card and the returned result stays empty.
    TFormPersonBr list(mode == 1);
    try {
        // Opened before the dialog is shown, so a database error is reported without an empty
        // window appearing. showEvent then finds the dataset active and does not query again.
        list.openTable(false);
    } catch (const DbError &e) {
        ShowError(e.message());
        return r;
    }
    // Closing without a choice returns the empty result.
    if (Ui().execDialog(&list) == QDialog::Accepted)
        r = list.result();
    return r;
}
