/*
 * Maintains three head-office tables, GOREV, DEPARTMAN and PERSONEL, with one list dialog and one
 * editor that take their names and SQL from an HqKind. The list's constructor only prepares the
 * query; openTable must be called before the rows can be used, and it also rebuilds the person
 * chart. A row goes from the list to THqEditor as a map of field values, is stored in one
 * transaction, and the list then reloads, returns to the row and refreshes the shared lookup. The
 * entry routines at the end run the list as a picker or open one person's card.
 */
#include "admin/personnel.h"

#include "admin/admin_services.h"
#include "admin/dealer_org_chart.h"
#include "core/app/application.h"
#include "core/data/value_lists.h"
#include "core/db/main_connection.h"
#include "core/dm/data_module.h"
#include "core/forms/form_building.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_cursor.h"
#include "core/grid/grid_view.h"
#include "core/lists/liste_br.h"
#include "core/masterdata/admin_common.h"
#include "core/runtime/runtime_state.h"
#include "core/runtime/user_rights.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QString kNameMissing = QStringLiteral("Adı Bilgisini Vermeden Kayıt Saklanamaz.");
const QString kUsed = QStringLiteral("Bu Kayıt Silinemez, Kullanılmış!");

// Names that differ per kind. table and key are pasted into SQL text, so they must stay constants;
// table is also the name given to SP_NEW_TABLE_KEY and to RefreshLookup.
struct HqTable {
    QString table, key, name, title, formName, editorTitle, editorName;
};

// Returns a reference to a static record, so callers may hold it. A kind that is neither Duty nor
// Department is treated as Person.
const HqTable &hqTable(HqKind k)
{
    static const HqTable duty{QStringLiteral("GOREV"),          QStringLiteral("TASK_ID"),
                              QStringLiteral("TASK_NAME"),      QStringLiteral("GÖREV KAYITLARI"),
                              QStringLiteral("FormGorevBr"),    QStringLiteral("Görev Kayıt"),
                              QStringLiteral("FormGorevSakla")};
    static const HqTable dept{QStringLiteral("DEPARTMAN"),     QStringLiteral("DEPT_ID"),
                              QStringLiteral("DEPT_NAME"),     QStringLiteral("DEPARTMAN KAYITLARI"),
                              QStringLiteral("FormDeptBr"),    QStringLiteral("Departman Kayıt"),
                              QStringLiteral("FormDeptSakla")};
    static const HqTable pers{QStringLiteral("PERSONEL"),        QStringLiteral("PERS_ID"),
                              QStringLiteral("PERS_NAME"),       QStringLiteral("PERSONEL KAYITLARI"),
                              QStringLiteral("FormPersonelBr"),  QStringLiteral("Personel Kayıt"),
                              QStringLiteral("FormMPersonelSakla")};
    return k == HqKind::Duty ? duty : k == HqKind::Department ? dept : pers;
}

QLineEdit *hqEdit(QWidget *parent, const QString &name, bool readOnly = false)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(readOnly);
    return e;
}

// Called by both dialogs; the list is registered once. The value 0 maps to an empty text, so an
// inactive person shows a blank cell instead of a mark.
void ensureHqValueLists()
{
    EnsureAdminValueLists();
    ValueLists &lists = ValueLists::instance();
    if (!lists.find(QStringLiteral("cxPersAktif")))
        lists.put(QStringLiteral("cxPersAktif"), ValueLists::pairs({{1, QStringLiteral("✔")}, {0, QString()}}));
}

// References are stored as NULL when there is none. Null, 0 and negative numbers, and text that is
// not a number, all give a null QVariant; 7 or "7" gives 7.
QVariant nullIfZero(const QVariant &v) { return v.isNull() || v.toInt() <= 0 ? QVariant() : QVariant(v.toInt()); }

} // namespace

// ---------------------------------------------------------------- lists

THqListBr::THqListBr(HqKind kind, bool selectMode, int personId, bool idReplacesActive, QWidget *parent)
    : EditorDialog(parent), m_kind(kind), m_selectMode(selectMode), m_personId(personId), m_idReplacesActive(idReplacesActive)
{
    // The constructor builds the widgets and sets the query but reads no rows. pickFrom and
    // pickPerson call openTable themselves, so that a failing query can be reported by them.
    const HqTable &t = hqTable(kind);
    setObjectName(t.formName);
    setWindowTitle(t.title);
    ensureHqValueLists();
    // Read once and used for the person list only: to enable its buttons, to make the chart
    // editable and to guard each change.
    m_admin = Rights::IsAdministrator();

    switch (kind) {
    case HqKind::Duty:
        m_ds.setSql(QStringLiteral("SELECT TASK_ID, TASK_NAME, TASK_EXP FROM GOREV ORDER BY TASK_ID"));
        break;
    case HqKind::Department:
        // The self-join brings the name of the parent department; as a LEFT JOIN it keeps
        // departments without a parent in the list.
        m_ds.setSql(QStringLiteral("SELECT d.DEPT_ID, d.DEPT_NAME, d.DEPT_LOC, d.DEPT_MAIN, m.DEPT_NAME AS ANA_DEPT "
                                   "FROM DEPARTMAN d LEFT JOIN DEPARTMAN m ON m.DEPT_ID = d.DEPT_MAIN "
                                   "ORDER BY d.DEPT_ID"));
        break;
    case HqKind::Person:
        // Each parameter can switch its condition off: AKTIF = 0 lets inactive persons through,
        // and PID <= 0 lets every person through. The raw PERS_DEPT, PERS_TASK and PERS_MAN_ID are
        // not shown in the grid but must stay in the query, because the editor takes its values
        // from these rows and the chart needs the superior.
        m_ds.setSql(QStringLiteral(
            "SELECT p.PERS_ID, p.PERS_NAME, d.DEPT_NAME, g.TASK_NAME, u.PERS_NAME AS UST_NAME, p.PERS_ORG, p.AKTIF, "
            "p.PERS_EMAIL, p.PERS_TEL1, p.PERS_TEL2, p.PERS_DEPT, p.PERS_TASK, p.PERS_MAN_ID "
            "FROM PERSONEL p LEFT JOIN DEPARTMAN d ON d.DEPT_ID = p.PERS_DEPT "
            "LEFT JOIN GOREV g ON g.TASK_ID = p.PERS_TASK LEFT JOIN PERSONEL u ON u.PERS_ID = p.PERS_MAN_ID "
            "WHERE (:AKTIF = 0 OR p.AKTIF = 1) AND (:PID <= 0 OR p.PERS_ID = :PID) ORDER BY p.PERS_ID"));
        break;
    }
    // The dataset is for reading; changes are made by separate statements, after which the list is
    // loaded again.
    m_ds.setReadOnly(true);

    QVBoxLayout *root = contentLayout();
    auto *top = new QHBoxLayout;
    m_search = hqEdit(this, QStringLiteral("edtAra"));
    top->addWidget(new QLabel(QStringLiteral("Ara"), this));
    top->addWidget(m_search, 1);
    m_search->installEventFilter(this);
    // The check box exists for persons only, and openTable reads it for that kind alone.
    if (kind == HqKind::Person) {
        m_active = new QCheckBox(QStringLiteral("Aktif Kayıtlar"), this);
        m_active->setObjectName(QStringLiteral("chkAktif"));
        m_active->setChecked(true);
        top->addWidget(m_active);
        // Connected after setChecked(true), so building the dialog does not already trigger a
        // load.
        connect(m_active, &QCheckBox::toggled, this, [this] { RunGuarded([this] { openTable(); }); });
    }
    root->addLayout(top);

    m_grid = new GridView(this, QStringLiteral("TableBr"));
    m_model = new DatasetModel(&m_ds, this);
    m_grid->setModel(m_model);
    m_grid->setEditable(false);
    if (kind == HqKind::Person) {
        m_tabs = new QTabWidget(this);
        m_tabs->setObjectName(QStringLiteral("PageControl"));
        m_tabs->addTab(m_grid, QStringLiteral("Personeller"));
        m_chart = new TOrgChart(this);
        m_chart->setObjectName(QStringLiteral("OrgChart"));
        // Administrators rename a person (double click) and drag a person under another
        // superior; the change goes to the table at once.
        m_chart->setEditable(m_admin);
        m_tabs->addTab(m_chart, QStringLiteral("Organizasyon Şeması"));
        root->addWidget(m_tabs, 1);
        // The chart's keys are person numbers as text. A key that is not a number becomes 0, which
        // renamePerson and movePerson refuse.
        connect(m_chart, &TOrgChart::nodeRenamed, this, [this](const QString &key, const QString &text) {
            RunGuarded([&] { renamePerson(key.toInt(), text); });
        });
        // A person dropped without a new superior arrives with an empty parent, which becomes 0;
        // movePerson refuses that, so a superior cannot be cleared from the chart.
        connect(m_chart, &TOrgChart::nodeMoved, this, [this](const QString &key, const QString &parent) {
            RunGuarded([&] { movePerson(key.toInt(), parent.toInt()); });
        });
    } else {
        root->addWidget(m_grid, 1);
    }

    m_btnSelect = addLeftButton("btnSelect", QStringLiteral("Seç"), [this] { onSelect(); });
    m_btnNew = addLeftButton("btnNew", QStringLiteral("Yeni Kayıt"), [this] { onNew(); });
    m_btnEdit = addLeftButton("btnEdit", QStringLiteral("Değiştir"), [this] { onEdit(); });
    m_btnDelete = addLeftButton("btnDelete", QStringLiteral("Kayıt Sil"), [this] { onDelete(); });
    addCloseButton(QStringLiteral("Kapat"), "btnClose");
    m_btnSelect->setVisible(selectMode);
    // Only the person list is limited to administrators; the buttons for duties and departments
    // stay enabled.
    if (kind == HqKind::Person)
        for (auto *b : {m_btnNew, m_btnEdit, m_btnDelete}) b->setEnabled(m_admin);
    // Choosing a row selects it when the dialog serves as a picker and edits it otherwise. This
    // path does not go through the buttons, which is why onEdit checks the right itself.
    OnRowChosen(m_grid, this, [this] { m_selectMode ? onSelect() : onEdit(); });
    LinkGridCursor(m_grid, &m_ds);
    resize(760, 480);
}

THqListBr::~THqListBr() = default;

// Loads or reloads the rows and puts the cursor back on the row it was on. It sets up the columns
// each time and, for persons, redraws the chart from the same rows.
void THqListBr::openTable()
{
    const HqTable &t = hqTable(m_kind);
    // Taken before the close, which would lose the row. With no current row it stays invalid and
    // the search at the end is skipped.
    const QVariant keep = m_ds.hasCurrentRow() ? m_ds.value(t.key) : QVariant();
    m_ds.close();
    if (m_kind == HqKind::Person) {
        // When a person number is to replace the active filter, the check box is overruled: with
        // the box checked, person 12 and m_idReplacesActive set, AKTIF is sent as 0 and an
        // inactive person 12 is found. Without a positive number the box decides.
        const bool activeOnly = m_active->isChecked() && !(m_idReplacesActive && m_personId > 0);
        m_ds.setParam(QStringLiteral("AKTIF"), activeOnly ? 1 : 0);
        m_ds.setParam(QStringLiteral("PID"), m_personId);
    }
    m_ds.open();
    struct Col {
        const char *field;
        QString caption;
        int width;
    };
    QList<Col> cols;
    switch (m_kind) {
    case HqKind::Duty:
        cols = {{"TASK_ID", QStringLiteral("Görev ID"), 70}, {"TASK_NAME", QStringLiteral("Görev Adı"), 220},
                {"TASK_EXP", QStringLiteral("Görev Açıklama"), 300}};
        break;
    case HqKind::Department:
        cols = {{"DEPT_ID", QStringLiteral("Dep.No"), 60}, {"DEPT_NAME", QStringLiteral("Departman Adı"), 220},
                {"DEPT_LOC", QStringLiteral("Departman Yeri"), 160}, {"ANA_DEPT", QStringLiteral("Ana Dept."), 200}};
        break;
    case HqKind::Person:
        cols = {{"PERS_ID", QStringLiteral("Per.No"), 55},        {"PERS_NAME", QStringLiteral("Personel Adı"), 180},
                {"DEPT_NAME", QStringLiteral("Dept."), 130},      {"TASK_NAME", QStringLiteral("Görev"), 110},
                {"UST_NAME", QStringLiteral("Üst."), 150},        {"PERS_ORG", QStringLiteral("Org."), 55},
                {"AKTIF", QStringLiteral("Aktif"), 45},           {"PERS_EMAIL", QStringLiteral("E-Mail"), 190}};
        m_ds.field(QStringLiteral("PERS_ORG")).setValueList(QStringLiteral("cxRepOrg"));
        m_ds.field(QStringLiteral("AKTIF")).setValueList(QStringLiteral("cxPersAktif"));
        break;
    }
    // The list above fixes both the captions and the column order. Fields that are missing from
    // it, such as the raw reference numbers, stay in the dataset but out of the grid.
    QStringList order;
    for (const Col &c : cols) {
        m_ds.field(QString::fromLatin1(c.field)).setDisplayLabel(c.caption);
        order << QString::fromLatin1(c.field);
    }
    m_grid->showOnly(order);
    // The fields' captions and value lists ("Org." as OM / OB, "Aktif" as a tick) reach the
    // grid's columns.
    ApplyFieldCaptions(m_grid, &m_ds);
    for (const Col &c : cols) m_grid->setColumnWidth(QString::fromLatin1(c.field), c.width);
    if (keep.isValid())
        m_ds.locate(t.key, keep);
    // Only the person list creates a chart; for the other kinds the pointer stays null.
    if (m_chart)
        buildChart();
}

// The chart follows the superior links (the chart draws a stored cycle once, its members at
// the top, so it never loops).
void THqListBr::buildChart()
{
    QList<OrgNode> nodes;
    // The nodes come from the loaded rows, so the active filter applies to the chart too. A
    // superior who is filtered out can therefore be named as a parent without having a node of his
    // own.
    for (int r = 0; r < m_ds.recordCount(); ++r) {
        const int id = m_ds.rowValue(r, QStringLiteral("PERS_ID")).toInt();
        const int parent = m_ds.rowValue(r, QStringLiteral("PERS_MAN_ID")).toInt();
        // A superior that is null or 0 gives an empty parent key, which marks a person at the top.
        nodes << OrgNode{QString::number(id), parent > 0 ? QString::number(parent) : QString(),
                         m_ds.rowValue(r, QStringLiteral("PERS_NAME")).toString()};
    }
    m_chart->setNodes(nodes);
}

// Writes a name changed in the chart straight to the table. The right is tested here again, and a
// blank name is refused with the same text the editor uses.
bool THqListBr::renamePerson(int id, const QString &name)
{
    if (!m_admin || id <= 0)
        return false;
    if (name.trimmed().isEmpty()) {
        ShowInfo(kNameMissing);
        return false;
    }
    // The name is trimmed and cut to 50 characters, the limit the editor sets on its own name box.
    MainConnection().exec(QStringLiteral("UPDATE PERSONEL SET PERS_NAME = :N WHERE PERS_ID = :ID"),
                          {{QStringLiteral("N"), name.trimmed().left(50)}, {QStringLiteral("ID"), id}});
    openTable();
    refreshCache();
    return true;
}

// Puts a person under another superior after asking the database whether that would close a
// circle. Returns false, with nothing changed, if the right is missing, a number is not positive
// or the move is refused.
bool THqListBr::movePerson(int id, int superior)
{
    if (!m_admin || id <= 0 || superior <= 0)
        return false;
    PgConnection &c = MainConnection();
    {
        // The check and the update share one transaction. The block around them ends it before the
        // list is read again.
        Transaction tr(c);
        // True means the new superior is the person himself or someone below him. If 5 reports to
        // 3, moving 3 under 5 would leave both without a way to the top.
        if (c.exec(QStringLiteral("SELECT SP_PERS_CYCLE(:ID, :P)"), {{QStringLiteral("ID"), id}, {QStringLiteral("P"), superior}})
                .value(0, 0)
                .toBool()) {
            Ui().message(MsgKind::Warning, QStringLiteral("Personel kendisinin ya da astlarından birinin altına bağlanamaz."));
            return false;
        }
        c.exec(QStringLiteral("UPDATE PERSONEL SET PERS_MAN_ID = :P WHERE PERS_ID = :ID"),
               {{QStringLiteral("ID"), id}, {QStringLiteral("P"), superior}});
        tr.commit();
    }
    openTable();
    refreshCache();
    return true;
}

// The data module's cached copy of the table follows a change, so lookups elsewhere see it.
void THqListBr::refreshCache()
{
    if (DM1().Database1().isOpen())
        RefreshLookup(hqTable(m_kind).table);
}

// Searches the name column while the user types, ignoring case and matching the beginning of the
// name. It listens for the key's release because the box holds the new character by then. Enter
// moves to the grid, and the event is passed on in every case.
bool THqListBr::eventFilter(QObject *o, QEvent *e)
{
    if (o == m_search && e->type() == QEvent::KeyRelease) {
        const auto *k = static_cast<QKeyEvent *>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            m_grid->setFocus();
        } else {
            const QString t = m_search->text();
            // An emptied box leaves the cursor where it is, and a dataset that is not open is not
            // searched.
            if (!t.isEmpty() && m_ds.isActive())
                m_ds.locate(hqTable(m_kind).name, t, Dataset::CaseInsensitive | Dataset::PartialKey);
        }
    }
    return EditorDialog::eventFilter(o, e);
}

// Without a current row the result is 0 and the dialog is still accepted. pickFrom hands that 0
// on, so callers can tell it from the -1 of a cancelled list.
void THqListBr::onSelect()
{
    m_selected = m_ds.hasCurrentRow() ? m_ds.value(hqTable(m_kind).key).toInt() : 0;
    accept();
}

void THqListBr::onNew()
{
    if (m_kind == HqKind::Person && !m_admin)
        return;
    runEditor(true);
}

// Reached from the button and from a chosen row. A disabled button does not stop the second way,
// so the right is checked here.
void THqListBr::onEdit()
{
    if (m_kind == HqKind::Person && !m_admin)
        return;
    if (!m_ds.hasCurrentRow())
        return;
    runEditor(false);
}

// Opens the editor on a copy of the current row, or on an empty record, and brings the list up to
// date after a successful save. Returns false when the user may not edit or leaves without saving.
// pickPerson calls it on a list that is not shown.
bool THqListBr::runEditor(bool isNew)
{
    if (m_kind == HqKind::Person && !m_admin)
        return false;
    // All fields of the query go along under their own names, hidden ones too; a field missing
    // here would look empty to the editor and be stored that way.
    QVariantMap values;
    if (!isNew)
        for (const QString &f : m_ds.fieldNames())
            values[f] = m_ds.value(f);
    THqEditor editor(m_kind, isNew, values, this);
    if (Ui().execDialog(&editor) != QDialog::Accepted)
        return false;
    m_grid->setFocus();
    if (isNew)
        m_ds.close();   // the new row is located by its key below
    openTable();
    // For a new row the key was assigned during the save and is read back from the editor. A
    // person who was just set inactive may be filtered out, in which case there is no row to find.
    m_ds.locate(hqTable(m_kind).key, editor.values().value(hqTable(m_kind).key));
    refreshCache();
    return true;
}

// Deletes a duty or department that no person uses; a person is only marked inactive. After the
// question the list is reloaded whatever the outcome, while the shared lookup is refreshed only if
// a row changed.
void THqListBr::onDelete()
{
    if (!m_ds.hasCurrentRow())
        return;
    const HqTable &t = hqTable(m_kind);
    const QVariantMap p{{QStringLiteral("ID"), m_ds.value(t.key)}};
    PgConnection &c = MainConnection();
    if (m_kind == HqKind::Person) {
        if (!m_admin)
            return;
        if (Ui().ask(MsgKind::Confirmation, QStringLiteral("Kayıt silinecektir!. Devam etmek istiyor musunuz?"),
                     BtnYesNoCancel) != Answer::Yes)
            return;
        // The person is only deactivated, and only while no login refers to him (the login's
        // personnel code is text and is compared trimmed).
        const PgResult r = c.exec(
            QStringLiteral("UPDATE PERSONEL SET AKTIF = 0 WHERE PERS_ID = :ID AND NOT EXISTS "
                           "(SELECT 1 FROM RIGHTS WHERE trim(PERSONEL_KOD) = PERSONEL.PERS_ID::text)"),
            p);
        // No changed row means that the condition in the statement held it back, so the user is
        // told that the record is in use.
        if (r.affectedRows() == 0)
            ShowInfo(kUsed);
        openTable();
        if (r.affectedRows() > 0)
            refreshCache();
        return;
    }
    if (Ui().ask(MsgKind::Confirmation, QStringLiteral("Kayıt Silinsin mi?"), BtnYesNoCancel) != Answer::Yes)
        return;
    // The column of PERSONEL that refers to the table at hand. For a duty the statement becomes
    // DELETE FROM GOREV WHERE TASK_ID = :ID AND NOT EXISTS (SELECT 1 FROM PERSONEL WHERE PERS_TASK
    // = :ID).
    const QString usedBy = m_kind == HqKind::Duty ? QStringLiteral("PERS_TASK") : QStringLiteral("PERS_DEPT");
    // The test for use is part of the delete itself, so no separate query has to run before it.
    const PgResult r = c.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = :ID AND NOT EXISTS "
                                             "(SELECT 1 FROM PERSONEL WHERE %3 = :ID)")
                                  .arg(t.table, t.key, usedBy),
                              p);
    if (r.affectedRows() == 0)
        ShowInfo(kUsed);
    openTable();
    if (r.affectedRows() > 0)
        refreshCache();
}

// ---------------------------------------------------------------- editor

THqEditor::THqEditor(HqKind kind, bool isNew, const QVariantMap &values, QWidget *parent)
    : EditorDialog(parent), m_kind(kind), m_new(isNew), m_values(values)
{
    // m_values is the working record behind the boxes. Picked references and the organisation are
    // written into it at once, while typed texts, the memo and the check box are collected in
    // save.
    const HqTable &t = hqTable(kind);
    setObjectName(t.editorName);
    setWindowTitle(t.editorTitle);
    ensureHqValueLists();
    // A new person starts in the organisation of the current user and as active. These values have
    // to be set before the controls below are filled from m_values.
    if (isNew && kind == HqKind::Person)
        m_values[QStringLiteral("PERS_ORG")] = int(CurrentUser.org_tip);
    if (isNew && kind == HqKind::Person)
        m_values[QStringLiteral("AKTIF")] = 1;

    QVBoxLayout *root = contentLayout();
    auto *form = new QFormLayout;
    root->addLayout(form);
    // The number cannot be typed; a new record shows none until save has fetched a key.
    m_id = hqEdit(this, QStringLiteral("edtId"), true);
    m_id->setText(isNew ? QString() : m_values.value(t.key).toString());
    m_name = hqEdit(this, QStringLiteral("edtName"));
    m_name->setText(m_values.value(t.name).toString());
    // Adds a plain text box and files it in m_edits under its column name, from which save copies
    // it back.
    auto addText = [&](const QString &field, const QString &caption, int maxLen) {
        auto *e = hqEdit(this, QStringLiteral("edt_") + field);
        e->setMaxLength(maxLen);
        e->setText(m_values.value(field).toString());
        m_edits[field] = e;
        form->addRow(caption, e);
    };
    // Adds a reference as a read-only number, a read-only name and a button. Being in m_refNames
    // as well tells save that the box is display only. The click handler copies the field name,
    // because it runs long after this lambda has returned.
    auto addRef = [&](const QString &field, const QString &caption, const char *button, const QString &btnText) {
        auto *row = new QHBoxLayout;
        auto *num = hqEdit(this, QStringLiteral("edt_") + field, true);
        num->setMaximumWidth(60);
        auto *name = hqEdit(this, QStringLiteral("edtAd_") + field, true);
        auto *b = NamedButton(this, button, btnText);
        row->addWidget(num);
        row->addWidget(name, 1);
        row->addWidget(b);
        m_edits[field] = num;
        m_refNames[field] = name;
        form->addRow(caption, row);
        connect(b, &QPushButton::clicked, this, [this, field] { RunGuarded([&] { pick(field); }); });
    };
    // Each kind creates just its own controls. m_memo exists only for a duty, m_org and m_aktif
    // only for a person, so save has to test those pointers.
    switch (kind) {
    case HqKind::Duty:
        form->addRow(QStringLiteral("Görev ID"), m_id);
        form->addRow(QStringLiteral("Görev Adı"), m_name);
        m_name->setMaxLength(30);
        m_memo = new QPlainTextEdit(this);
        m_memo->setObjectName(QStringLiteral("edt_TASK_EXP"));
        m_memo->setTabChangesFocus(true);
        m_memo->setPlainText(m_values.value(QStringLiteral("TASK_EXP")).toString());
        form->addRow(QStringLiteral("Görev Açıklama"), m_memo);
        break;
    case HqKind::Department:
        form->addRow(QStringLiteral("Dep.No"), m_id);
        form->addRow(QStringLiteral("Departman Adı"), m_name);
        m_name->setMaxLength(30);
        addText(QStringLiteral("DEPT_LOC"), QStringLiteral("Departman Yeri"), 30);
        addRef(QStringLiteral("DEPT_MAIN"), QStringLiteral("Ana Dept."), "btnDeptSec", QStringLiteral("Dep. Seç"));
        break;
    case HqKind::Person:
        form->addRow(QStringLiteral("Per.No"), m_id);
        form->addRow(QStringLiteral("Personel Adı"), m_name);
        m_name->setMaxLength(50);
        addRef(QStringLiteral("PERS_TASK"), QStringLiteral("Görev"), "btnGorevSec", QStringLiteral("Görev Seç"));
        addRef(QStringLiteral("PERS_DEPT"), QStringLiteral("Dept."), "btnDeptSec", QStringLiteral("Dep. Seç"));
        addRef(QStringLiteral("PERS_MAN_ID"), QStringLiteral("Üst."), "btnPersSec", QStringLiteral("Pers. Seç"));
        addText(QStringLiteral("PERS_EMAIL"), QStringLiteral("E-Mail"), 80);
        addText(QStringLiteral("PERS_TEL1"), QStringLiteral("Tel 1"), 20);
        addText(QStringLiteral("PERS_TEL2"), QStringLiteral("Tel 2"), 20);
        m_org = new QComboBox(this);
        m_org->setObjectName(QStringLiteral("cxOrg"));
        m_org->addItem(QStringLiteral("-"), 0);
        m_org->addItem(QStringLiteral("Otomotiv"), 1);
        m_org->addItem(QStringLiteral("Otobüs"), 2);
        // A value the list cannot show (3, both organisations) stays as it is unless the
        // user chooses another one.
        m_org->setCurrentIndex(m_org->findData(m_values.value(QStringLiteral("PERS_ORG")).toInt()));
        // activated fires for a choice made by the user and not for setCurrentIndex. A stored 3
        // finds no entry, shows an empty box and stays 3 in m_values until something is chosen.
        connect(m_org, &QComboBox::activated, this,
                [this](int i) { m_values[QStringLiteral("PERS_ORG")] = m_org->itemData(i); });
        form->addRow(QStringLiteral("Org."), m_org);
        m_aktif = new QCheckBox(QStringLiteral("Çalışıyor / Aktif"), this);
        m_aktif->setObjectName(QStringLiteral("chkAktif"));
        m_aktif->setChecked(m_values.value(QStringLiteral("AKTIF")).toInt() == 1);
        form->addRow(QString(), m_aktif);
        break;
    }
    // Called after the controls exist, since it fills the boxes that addRef has registered.
    showRefs();

    addButton("btnSakla", QStringLiteral("Sakla"), [this] { onSakla(); });
    addCloseButton(QStringLiteral("Vazgeç"), "btnVazgec");
    // What was typed and not saved is dropped only when the user agrees.
    setCloseRule((new ShownBoxes(this))->askToDrop());
    resize(460, sizeHint().height());
}

THqEditor::~THqEditor() = default;

// Fills the number and name of each reference from m_values. A number that has no matching row any
// more is still shown, with an empty name beside it.
void THqEditor::showRefs()
{
    // The second text completes the query: for PERS_TASK it gives SELECT TASK_NAME FROM GOREV
    // WHERE TASK_ID = :ID. Every field passed to addRef needs an entry here, or the statement
    // would be broken.
    static const QHash<QString, QPair<QString, QString>> lookups{
        {QStringLiteral("DEPT_MAIN"), {QStringLiteral("DEPARTMAN"), QStringLiteral("DEPT_NAME FROM DEPARTMAN WHERE DEPT_ID")}},
        {QStringLiteral("PERS_DEPT"), {QStringLiteral("DEPARTMAN"), QStringLiteral("DEPT_NAME FROM DEPARTMAN WHERE DEPT_ID")}},
        {QStringLiteral("PERS_TASK"), {QStringLiteral("GOREV"), QStringLiteral("TASK_NAME FROM GOREV WHERE TASK_ID")}},
        {QStringLiteral("PERS_MAN_ID"), {QStringLiteral("PERSONEL"), QStringLiteral("PERS_NAME FROM PERSONEL WHERE PERS_ID")}}};
    for (auto it = m_refNames.begin(); it != m_refNames.end(); ++it) {
        const QVariant v = nullIfZero(m_values.value(it.key()));
        m_edits[it.key()]->setText(v.isNull() ? QString() : v.toString());
        QString name;
        if (!v.isNull()) {
            const PgResult r = MainConnection().exec(QStringLiteral("SELECT ") + lookups.value(it.key()).second +
                                                         QStringLiteral(" = :ID"),
                                                     {{QStringLiteral("ID"), v}});
            if (r.rowCount())
                name = r.value(0, 0).toString();
        }
        it.value()->setText(name);
    }
}

// Opens the matching list as a picker and takes its result into m_values; nothing is stored before
// save. DEPT_MAIN and PERS_DEPT share the last branch, as both refer to departments.
void THqEditor::pick(const QString &field)
{
    TSorgu s;
    if (field == QLatin1String("PERS_TASK"))
        s = PickHqDuty(1);
    else if (field == QLatin1String("PERS_MAN_ID"))
        s = PickHqPersonnel(1, 0);
    else
        s = PickDepartment(1);
    // Both -1 (cancelled) and 0 (accepted without a row) leave the current reference as it was.
    if (s.SorguInt > 0) {
        m_values[field] = s.SorguInt;
        showRefs();
    }
}

// Collects the boxes, checks name and tree links, and writes the record in one transaction.
// Returns false with the reason shown when something is refused; the typed contents then stay in
// place for another try.
bool THqEditor::save()
{
    const HqTable &t = hqTable(m_kind);
    const QString name = m_name->text().trimmed();
    if (name.isEmpty()) {
        Ui().message(MsgKind::Information, kNameMissing);
        return false;
    }
    // The work is done on a copy. m_values takes it over after the commit, so a failed save does
    // not leave a key or value there that was not stored.
    QVariantMap v = m_values;
    v[t.name] = name;
    // Reference boxes are skipped: their numbers are already in the record, and the box is blank
    // where there is none.
    for (auto it = m_edits.cbegin(); it != m_edits.cend(); ++it)
        if (!m_refNames.contains(it.key()))
            v[it.key()] = it.value()->text();
    if (m_aktif)
        v[QStringLiteral("AKTIF")] = m_aktif->isChecked() ? 1 : 0;
    if (m_memo)
        v[QStringLiteral("TASK_EXP")] = m_memo->toPlainText();
    PgConnection &c = MainConnection();
    try {
        // Leaving this block before commit, by a refusal or by an exception, means the record is
        // not written.
        Transaction tr(c);
        // The key is fetched before the cycle checks because they need the record's number, even
        // when the record is new.
        if (m_new)
            v[t.key] = c.exec(QStringLiteral("SELECT SP_NEW_TABLE_KEY(:T)"), {{QStringLiteral("T"), t.table}}).value(0, 0);
        const QVariant id = v.value(t.key);
        // Departments and superiors form trees: a link that would close a cycle is refused.
        if (m_kind == HqKind::Department && !nullIfZero(v.value(QStringLiteral("DEPT_MAIN"))).isNull() &&
            c.exec(QStringLiteral("SELECT SP_DEPT_CYCLE(:ID, :P)"),
                   {{QStringLiteral("ID"), id}, {QStringLiteral("P"), nullIfZero(v.value(QStringLiteral("DEPT_MAIN")))}})
                .value(0, 0)
                .toBool()) {
            Ui().message(MsgKind::Warning,
                         QStringLiteral("Departman kendisinin ya da alt departmanlarından birinin altına bağlanamaz."));
            return false;
        }
        // A person without a superior skips the call, since someone at the top cannot close a
        // circle.
        if (m_kind == HqKind::Person && !nullIfZero(v.value(QStringLiteral("PERS_MAN_ID"))).isNull() &&
            c.exec(QStringLiteral("SELECT SP_PERS_CYCLE(:ID, :P)"),
                   {{QStringLiteral("ID"), id}, {QStringLiteral("P"), nullIfZero(v.value(QStringLiteral("PERS_MAN_ID")))}})
                .value(0, 0)
                .toBool()) {
            Ui().message(MsgKind::Warning,
                         QStringLiteral("Personel kendisinin ya da astlarından birinin altına bağlanamaz."));
            return false;
        }
        QVariantMap p{{QStringLiteral("ID"), id}, {QStringLiteral("NAME"), name}};
        QString sql;
        switch (m_kind) {
        case HqKind::Duty:
            p[QStringLiteral("EXP")] = v.value(QStringLiteral("TASK_EXP"));
            sql = m_new ? QStringLiteral("INSERT INTO GOREV (TASK_ID, TASK_NAME, TASK_EXP) VALUES (:ID, :NAME, :EXP)")
                        : QStringLiteral("UPDATE GOREV SET TASK_NAME = :NAME, TASK_EXP = :EXP WHERE TASK_ID = :ID");
            break;
        case HqKind::Department:
            p[QStringLiteral("LOC")] = v.value(QStringLiteral("DEPT_LOC"));
            // No parent department is stored as NULL, which is also what the LEFT JOIN of the list
            // expects.
            p[QStringLiteral("MAIN")] = nullIfZero(v.value(QStringLiteral("DEPT_MAIN")));
            sql = m_new ? QStringLiteral("INSERT INTO DEPARTMAN (DEPT_ID, DEPT_NAME, DEPT_LOC, DEPT_MAIN) "
                                         "VALUES (:ID, :NAME, :LOC, :MAIN)")
                        : QStringLiteral("UPDATE DEPARTMAN SET DEPT_NAME = :NAME, DEPT_LOC = :LOC, DEPT_MAIN = :MAIN "
                                         "WHERE DEPT_ID = :ID");
            break;
        case HqKind::Person:
            // These five keep the column's own name as parameter name, so the names in this list
            // and in the statements below have to match.
            for (const char *f : {"PERS_EMAIL", "PERS_TEL1", "PERS_TEL2", "PERS_ORG", "AKTIF"})
                p[QString::fromLatin1(f)] = v.value(QString::fromLatin1(f));
            // The references go through nullIfZero, so a 0 is written as NULL and does not point
            // to a row that does not exist.
            for (const char *f : {"PERS_TASK", "PERS_DEPT", "PERS_MAN_ID"})
                p[QString::fromLatin1(f)] = nullIfZero(v.value(QString::fromLatin1(f)));
            sql = m_new ? QStringLiteral("INSERT INTO PERSONEL (PERS_ID, PERS_NAME, PERS_TASK, PERS_DEPT, PERS_MAN_ID, "
                                         "PERS_EMAIL, PERS_TEL1, PERS_TEL2, PERS_ORG, AKTIF) VALUES (:ID, :NAME, "
                                         ":PERS_TASK, :PERS_DEPT, :PERS_MAN_ID, :PERS_EMAIL, :PERS_TEL1, :PERS_TEL2, "
                                         ":PERS_ORG, :AKTIF)")
                        : QStringLiteral("UPDATE PERSONEL SET PERS_NAME = :NAME, PERS_TASK = :PERS_TASK, "
                                         "PERS_DEPT = :PERS_DEPT, PERS_MAN_ID = :PERS_MAN_ID, PERS_EMAIL = :PERS_EMAIL, "
                                         "PERS_TEL1 = :PERS_TEL1, PERS_TEL2 = :PERS_TEL2, PERS_ORG = :PERS_ORG, "
                                         "AKTIF = :AKTIF WHERE PERS_ID = :ID");
            break;
        }
        c.exec(sql, p);
        tr.commit();
    } catch (const DbError &e) {
        // What was typed stays in the editor; the user may correct it and save again.
        ShowError(e.message());
        return false;
    }
    // The record now includes the new key; runEditor reads it through values() to find the row in
    // the reloaded list.
    m_values = v;
    if (m_new)
        m_id->setText(v.value(t.key).toString());
    return true;
}

// The dialog closes only after a successful save; otherwise it stays open for correction.
void THqEditor::onSakla()
{
    if (!save()) return;
    TakeShownBoxes(this);
    accept();
}

// ---------------------------------------------------------------- entry routines

namespace {

// Runs the list for one kind; mode 1 makes it a picker with the "Seç" button, any other value a
// list for maintenance. SorguInt is -1 if the rows cannot be loaded or the list is left without a
// choice.
TSorgu pickFrom(HqKind kind, int mode)
{
    TSorgu s;
    ClearSorgu(s);
    // Set after ClearSorgu, so that "nothing chosen" differs from the 0 of a selection without a
    // row.
    s.SorguInt = -1;
    THqListBr list(kind, mode == 1);
    try {
        list.openTable();
    } catch (const DbError &e) {
        ShowError(e.message());
        return s;
    }
    if (Ui().execDialog(&list) == QDialog::Accepted && list.selected() >= 0) {
        s.SorguInt = list.selected();
        // Only a person brings more than his number. Name and organisation are read from the
        // list's own table, whose cursor is still on the chosen row.
        if (kind == HqKind::Person && list.table().isActive() && !list.table().isEmpty()) {
            s.Ad = list.table().value(QStringLiteral("PERS_NAME")).toString();
            s.sec1 = list.table().value(QStringLiteral("PERS_ORG")).toInt();
        }
    }
    return s;
}

} // namespace

TSorgu PickHqDuty(int mode) { return pickFrom(HqKind::Duty, mode); }

TSorgu PickDepartment(int mode) { return pickFrom(HqKind::Department, mode); }

namespace {

// Without a positive number this is the ordinary person list. With one, the result stays -1 even
// after a save, because the card is opened for editing and not for choosing.
TSorgu pickPerson(int mode, int personId, bool idReplacesActive)
{
    if (personId <= 0)
        return pickFrom(HqKind::Person, mode);
    // One person's card: the list stays hidden and only the editor is shown.
    TSorgu s;
    ClearSorgu(s);
    s.SorguInt = -1;
    THqListBr list(HqKind::Person, mode == 1, personId, idReplacesActive);
    // The hidden list serves to load the row and to run the editor. If the query finds nobody, no
    // window opens; for a user who is not an administrator, runEditor returns at once.
    RunGuarded([&] {
        list.openTable();
        if (!list.table().isEmpty())
            list.runEditor(false);
    });
    return s;
}

} // namespace

// The active filter stays in force here, so the number of an inactive person opens nothing.
TSorgu PickHqPersonnel(int mode, int personId) { return pickPerson(mode, personId, false); }

// Opens the card of an inactive person as well. Without a positive number it behaves like
// PickHqPersonnel.
TSorgu PickHqPersonnelAnyState(int mode, int personId) { return pickPerson(mode, personId, true); }
