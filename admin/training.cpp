/*
 * Maintains three small tables (trainings, trainers, training locations) through one list dialog
 * and one editor dialog, both steered by TrainingKind, and computes a grade's status and a
 * programme's end date. The kind picks a KindInfo and a field table, and the SQL, captions and
 * input boxes follow from these. An entry routine builds the list, opens its dataset and either
 * shows it or goes straight to the editor of one record. The list must be opened with openTable()
 * after construction, because the constructor only sets the statement. After an accepted editor
 * the list is read again and placed on the saved key.
 */
#include "admin/training.h"

#include "admin/admin_services.h"
#include "admin/admin_widgets.h"
#include "core/app/application.h"
#include "core/data/value_lists.h"
#include "core/db/db_errors.h"
#include "core/db/main_connection.h"
#include "core/db/pg_connection.h"
#include "core/dm/data_module.h"
#include "core/export/grid_export.h"
#include "core/forms/form_building.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_cursor.h"
#include "core/grid/grid_view.h"
#include "core/lists/liste_br.h"
#include "core/print/report_print.h"
#include "core/runtime/runtime_state.h"
#include "core/runtime/user_rights.h"
#include "core/text/text_helpers.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <cfenv>
#include <cmath>

using namespace adminui;

namespace {

const QString kTrnNameMissing = QStringLiteral("Adı Bilgisini Vermeden Kayıt Saklanamaz.");
const QString kTrnUsed = QStringLiteral("Bu Kayıt Silinemez, Kullanılmış!");
const QString kDeleteAsk = QStringLiteral("Kayıt silinecektir!. Devam etmek istiyor musunuz?");

// Fixed texts of one kind: database names first, then window titles and object names. The table
// and column names are put into SQL text directly, so they must stay constants and never come from
// input.
struct KindInfo {
    QString table, key, name, title, formName, editorTitle, editorName;
};

// The entries are built on the first call and live until the program ends, so callers may keep the
// returned reference. A kind that is neither Catalogue nor Trainer gets the location entry, so a
// new kind needs its own branch here.
const KindInfo &info(TrainingKind k)
{
    static const KindInfo cat{QStringLiteral("EGITIM"),        QStringLiteral("EGIT_ID"),
                              QStringLiteral("EGIT_AD"),       QStringLiteral("EĞİTİM KAYITLARI"),
                              QStringLiteral("FormEgitimBr"),  QStringLiteral("Eğitim Kayıt"),
                              QStringLiteral("FormEditEgitim")};
    static const KindInfo tr{QStringLiteral("EGITMEN"),        QStringLiteral("EGITMEN_ID"),
                             QStringLiteral("EGITMEN_AD"),     QStringLiteral("EĞİTMEN KAYITLARI"),
                             QStringLiteral("FormEgitmenBr"),  QStringLiteral("Eğitmen Kayıt"),
                             QStringLiteral("FormEditEgitmen")};
    static const KindInfo loc{QStringLiteral("EGITIMYER"),        QStringLiteral("EYER_ID"),
                              QStringLiteral("EYER_AD"),          QStringLiteral("EĞİTİM LOKASYON KAYITLARI"),
                              QStringLiteral("FormEgitimYerBr"),  QStringLiteral("Eğitim Lokasyon Kayıt"),
                              QStringLiteral("FormEditEgitimYer")};
    return k == TrainingKind::Catalogue ? cat : k == TrainingKind::Trainer ? tr : loc;
}

// Organisation the user is restricted to, or 0 for no restriction. Only 1 and 2 restrict: org_tip
// 3 gives 0, and the list query then shows the trainings of every organisation.
int userOrg() { return CurrentUser.org_tip == 1 || CurrentUser.org_tip == 2 ? CurrentUser.org_tip : 0; }

// Looks the value up in the named value list; if no such list is registered, the raw value is
// shown as text.
QString caption(const char *list, const QVariant &v)
{
    const ValueList *l = ValueLists::instance().find(QString::fromLatin1(list));
    return l ? l->captionOf(v) : v.toString();
}

// Turns an id into a database null unless it is positive: 12 stays 12, while 0, -1 and text that
// is not a number become null. This keeps 0 from being stored as a reference to a person.
QVariant trnNullIfZero(const QVariant &v) { return v.isNull() || v.toInt() <= 0 ? QVariant() : QVariant(v.toInt()); }

} // namespace

int GradeStatus(double grade, int current)
{
    // Halves round to the even neighbour: 70.5 gives 70, 71.5 gives 72.
    const double r = RoundHalfEven(grade);
    if (r > 70)
        return 9;
    if (r >= 1)
        return 4;
    return current;
}

// The start day counts as the first day, hence days - 1: three days from the 10th end on the 12th,
// and one day ends on the day it starts. The time of day is carried over from the start.
QDateTime ProgrammeEnd(const QDateTime &start, int days, const QDateTime &currentEnd)
{
    // Without a usable start or a positive day count nothing can be derived, so the end already
    // entered is kept. Years up to 1900 are treated as an empty date.
    if (!start.isValid() || start.date().year() <= 1900 || days <= 0)
        return currentEnd;
    return start.addDays(days - 1);
}

// ---------------------------------------------------------------- catalogue, trainer, location lists

TTrainingListBr::TTrainingListBr(TrainingKind kind, bool selectMode, int id, QWidget *parent)
    : EditorDialog(parent), m_kind(kind), m_selectMode(selectMode), m_id(id)
{
    const KindInfo &t = info(kind);
    setObjectName(t.formName);
    setWindowTitle(t.title);
    ensureValueLists();
    // Read once for the life of the dialog; the buttons and the handlers below both go by this
    // copy.
    m_right = trainingRight();
    switch (kind) {
    case TrainingKind::Catalogue:
        // Users of one organisation see its trainings; an id given by the caller replaces that.
        m_ds.setSql(QStringLiteral("SELECT EGIT_ID, EGIT_TIP, EGIT_KOD, ORG_TIP, EGIT_AD, IS_ACTIVE FROM EGITIM "
                                   "WHERE (:AKTIF = 0 OR IS_ACTIVE = 1) AND ((:ID > 0 AND EGIT_ID = :ID) OR "
                                   "(:ID <= 0 AND (:UORG = 0 OR ORG_TIP = :UORG))) ORDER BY EGIT_ID"));
        break;
    // Here :AKTIF = 0 switches the active condition off and an :ID of 0 or less switches the id
    // condition off, so one statement serves both the full list and a single record. Trainers are
    // not limited by the user's organisation.
    case TrainingKind::Trainer:
        m_ds.setSql(QStringLiteral("SELECT EGITMEN_ID, EGITMEN_AD, ORG_TIP, HARICI, AKTIF, GRUP, EMAIL, TEL1, TEL2, PERS_ID "
                                   "FROM EGITMEN WHERE (:AKTIF = 0 OR AKTIF = 1) AND (:ID <= 0 OR EGITMEN_ID = :ID) "
                                   "ORDER BY EGITMEN_ID"));
        break;
    case TrainingKind::Location:
        m_ds.setSql(QStringLiteral("SELECT EYER_ID, EYER_AD, EYER_ADRES FROM EGITIMYER WHERE (:ID <= 0 OR EYER_ID = :ID) "
                                   "ORDER BY EYER_ID"));
        break;
    }
    // The grid only displays; changes go through the editor's own statements or onDelete(), and
    // the dataset is read again afterwards.
    m_ds.setReadOnly(true);

    QVBoxLayout *root = contentLayout();
    auto *top = new QHBoxLayout;
    m_search = lineEdit(this, QStringLiteral("edtAra"));
    m_search->installEventFilter(this);
    top->addWidget(new QLabel(QStringLiteral("Ara"), this));
    top->addWidget(m_search, 1);
    // Locations have no active flag, so the box is not created for them and openTable() sets
    // :AKTIF only when the box exists.
    if (kind != TrainingKind::Location) {
        m_active = new QCheckBox(QStringLiteral("Aktif Kayıtlar"), this);
        m_active->setObjectName(QStringLiteral("chkAktif"));
        // Checked before the signal is connected, so that setting the default does not open the
        // table from inside the constructor.
        m_active->setChecked(true);
        top->addWidget(m_active);
        connect(m_active, &QCheckBox::toggled, this, [this] { RunGuarded([this] { openTable(); }); });
    }
    root->addLayout(top);
    m_grid = new GridView(this, QStringLiteral("TableBr"));
    m_model = new DatasetModel(&m_ds, this);
    m_grid->setModel(m_model);
    m_grid->setEditable(false);
    root->addWidget(m_grid, 1);

    m_btnSelect = addLeftButton("btnSelect", QStringLiteral("Seç"), [this] { onSelect(); });
    m_btnNew = addLeftButton("btnNew", QStringLiteral("Yeni Kayıt"), [this] { onNew(); });
    m_btnEdit = addLeftButton("btnEdit", QStringLiteral("Değiştir"), [this] { onEdit(); });
    m_btnDelete = addLeftButton("btnDelete", QStringLiteral("Kayıt Sil"), [this] { onDelete(); });
    addCloseButton(QStringLiteral("Kapat"), "btnClose");
    m_btnSelect->setVisible(selectMode);
    m_btnNew->setEnabled(Rights::CanWrite(m_right));
    // Edit needs only the read right because a training may be opened for viewing; onEdit()
    // narrows this for the other two kinds.
    m_btnEdit->setEnabled(Rights::CanRead(m_right));
    m_btnDelete->setEnabled(Rights::CanWrite(m_right));
    // Choosing a row does the main job of the current mode: it returns the record in select mode
    // and opens the editor otherwise.
    OnRowChosen(m_grid, this, [this] { m_selectMode ? onSelect() : onEdit(); });
    LinkGridCursor(m_grid, &m_ds);
    resize(760, 480);
}

TTrainingListBr::~TTrainingListBr() = default;

// Reads the list again with the current filters, sets up the columns and returns to the row that
// was current. It is called for the first opening, when the active box is toggled, and after a
// save or delete.
void TTrainingListBr::openTable()
{
    const KindInfo &t = info(m_kind);
    // The key has to be taken before close(), since the row position does not identify the record
    // once the result changes.
    const QVariant keep = m_ds.hasCurrentRow() ? m_ds.value(t.key) : QVariant();
    m_ds.close();
    m_ds.setParam(QStringLiteral("ID"), m_id);
    if (m_active)
        m_ds.setParam(QStringLiteral("AKTIF"), m_active->isChecked() ? 1 : 0);
    // Only the catalogue statement contains :UORG, so the parameter is set for that kind alone.
    if (m_kind == TrainingKind::Catalogue)
        m_ds.setParam(QStringLiteral("UORG"), userOrg());
    m_ds.open();
    // One grid column. A null list means the value is shown as it is; otherwise the named value
    // list supplies the captions.
    struct Col {
        const char *field;
        QString caption;
        int width;
        const char *list;
    };
    QList<Col> cols;
    switch (m_kind) {
    case TrainingKind::Catalogue:
        cols = {{"EGIT_ID", QStringLiteral("Eğitim Id"), 60, nullptr},
                {"EGIT_TIP", QStringLiteral("Tip"), 90, "cxRepEgitimTip"},
                {"EGIT_KOD", QStringLiteral("Kod"), 90, nullptr},
                {"ORG_TIP", QStringLiteral("Org."), 70, "cxRepOrg"},
                {"EGIT_AD", QStringLiteral("Eğitim Adı"), 300, nullptr},
                {"IS_ACTIVE", QStringLiteral("Aktif"), 45, "cxYesNoCheck"}};
        break;
    case TrainingKind::Trainer:
        cols = {{"EGITMEN_ID", QStringLiteral("Id"), 45, nullptr},
                {"EGITMEN_AD", QStringLiteral("Eğitmen Adı"), 180, nullptr},
                {"ORG_TIP", QStringLiteral("Org."), 70, "cxRepOrg"},
                {"HARICI", QStringLiteral("Harici Kaynak"), 60, "cxYesNoCheck"},
                {"AKTIF", QStringLiteral("Aktif"), 45, "cxYesNoCheck"},
                {"GRUP", QStringLiteral("Gurubu"), 100, nullptr},
                {"EMAIL", QStringLiteral("E-Mail"), 160, nullptr},
                {"TEL1", QStringLiteral("Tel 1"), 90, nullptr},
                {"TEL2", QStringLiteral("Tel 2"), 90, nullptr}};
        break;
    case TrainingKind::Location:
        cols = {{"EYER_ID", QStringLiteral("Id"), 45, nullptr},
                {"EYER_AD", QStringLiteral("Lokasyon Adı"), 220, nullptr},
                {"EYER_ADRES", QStringLiteral("Adres"), 400, nullptr}};
        break;
    }
    // The field names collect in display order for showOnly(). A column that is selected but not
    // named here, such as PERS_ID of the trainers, stays available in the dataset without being
    // among the shown columns.
    QStringList order;
    for (const Col &c : cols) {
        Field &f = m_ds.field(QString::fromLatin1(c.field));
        f.setDisplayLabel(c.caption);
        if (c.list)
            f.setValueList(QString::fromLatin1(c.list));
        order << QString::fromLatin1(c.field);
    }
    m_grid->showOnly(order);
    for (const Col &c : cols) {
        m_grid->setColumnCaption(QString::fromLatin1(c.field), c.caption);
        m_grid->setColumnWidth(QString::fromLatin1(c.field), c.width);
        if (c.list)
            m_grid->setColumnValueList(QString::fromLatin1(c.field), QString::fromLatin1(c.list));
    }
    // On the first opening there is no earlier row to return to. If the earlier row has dropped
    // out of the result, the grid simply follows whatever position the dataset has.
    if (keep.isValid() && !keep.isNull())
        m_ds.locate(t.key, keep);
    if (m_ds.recNo() >= 0)
        m_grid->setCurrentSourceRow(m_ds.recNo());
}

// Incremental search on the name column. It acts on key release because the box already contains
// the typed character by then; on key press the search would lag one character behind.
bool TTrainingListBr::eventFilter(QObject *o, QEvent *e)
{
    if (o == m_search && e->type() == QEvent::KeyRelease) {
        const auto *k = static_cast<QKeyEvent *>(e);
        // Enter ends the search by moving to the grid. Other keys look for the first name that
        // begins with the typed text, in either case. An empty box leaves the current row where it
        // is.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            m_grid->setFocus();
        } else if (!m_search->text().isEmpty() && m_ds.isActive()) {
            m_ds.locate(info(m_kind).name, m_search->text(), Dataset::CaseInsensitive | Dataset::PartialKey);
        }
    }
    // The event is passed on in every case, so the search box keeps its normal handling of the
    // key.
    return EditorDialog::eventFilter(o, e);
}

// With no current row the dialog is still accepted and the selection is 0. pickTraining() thus
// tells "accepted without a record" (0) from "closed without choosing" (-1).
void TTrainingListBr::onSelect()
{
    m_selected = m_ds.hasCurrentRow() ? m_ds.value(info(m_kind).key).toInt() : 0;
    accept();
}

void TTrainingListBr::onNew()
{
    if (m_right == QLatin1String("Y"))
        runEditor(true);
}

// Also reached by choosing a row in the grid, which does not depend on the Edit button being
// enabled, so the right is checked again here.
void TTrainingListBr::onEdit()
{
    if (!m_ds.hasCurrentRow())
        return;
    if (m_right != QLatin1String("Y") && m_right != QLatin1String("O"))
        return;
    // Trainers and locations cannot be opened for change with the read right only.
    if (m_kind != TrainingKind::Catalogue && m_right != QLatin1String("Y"))
        return;
    // Location rows with an id of 0 or less are shown in the list but are not opened for editing.
    if (m_kind == TrainingKind::Location && m_ds.value(QStringLiteral("EYER_ID")).toInt() <= 0)
        return;
    runEditor(false);
}

// Returns true only when the editor was accepted; after a cancel the list is left as it is,
// without another read.
bool TTrainingListBr::runEditor(bool isNew)
{
    const KindInfo &t = info(m_kind);
    TTrainingEditor editor(m_kind, isNew, isNew ? 0 : m_ds.value(t.key).toInt(), this);
    if (Ui().execDialog(&editor) != QDialog::Accepted)
        return false;
    m_grid->setFocus();
    m_ds.close();
    openTable();
    // editor.id() is used instead of the row that was current before, because a new record gets
    // its key only during the save.
    m_ds.locate(t.key, editor.id());
    // The data module's cached list of the table follows the change.
    if (DM1().Database1().isOpen())
        RefreshLookup(t.table);
    if (m_ds.recNo() >= 0)
        m_grid->setCurrentSourceRow(m_ds.recNo());
    return true;
}

// The check for use is part of the DELETE or UPDATE itself, so it is made on the data as they are
// when the statement runs. The number of affected rows then tells whether anything was done.
void TTrainingListBr::onDelete()
{
    if (m_right != QLatin1String("Y") || !m_ds.hasCurrentRow())
        return;
    if (Ui().ask(MsgKind::Confirmation, kDeleteAsk, BtnYesNoCancel) != Answer::Yes)
        return;
    PgConnection &c = MainConnection();
    const QVariantMap p{{QStringLiteral("ID"), m_ds.value(info(m_kind).key)}};
    int affected = 0;
    switch (m_kind) {
    case TrainingKind::Catalogue:
        affected = c.exec(QStringLiteral("DELETE FROM EGITIM WHERE EGIT_ID = :ID AND NOT EXISTS "
                                         "(SELECT 1 FROM EGITIMPR WHERE EGIT_ID = :ID)"),
                          p)
                       .affectedRows();
        break;
    case TrainingKind::Trainer:
        // A trainer is never deleted; one that no programme uses is deactivated.
        affected = c.exec(QStringLiteral("UPDATE EGITMEN SET AKTIF = 0 WHERE EGITMEN_ID = :ID AND NOT EXISTS "
                                         "(SELECT 1 FROM EGITIMPR WHERE EGITMEN_ID = :ID)"),
                          p)
                       .affectedRows();
        break;
    case TrainingKind::Location:
        // A location in use leaves the switch with affected still 0, so the "used" message appears
        // without the second question. Only an unused location is asked about twice.
        if (c.exec(QStringLiteral("SELECT COUNT(*) AS ADET FROM EGITIMPR WHERE EYER_ID = :ID"), p).value(0, 0).toInt() > 0)
            break;
        if (Ui().ask(MsgKind::Confirmation, QStringLiteral("Kayıt Silinsin mi?"), BtnYesNoCancel) != Answer::Yes)
            return;
        affected = c.exec(QStringLiteral("DELETE FROM EGITIMYER WHERE EYER_ID = :ID AND NOT EXISTS "
                                         "(SELECT 1 FROM EGITIMPR WHERE EYER_ID = :ID)"),
                          p)
                       .affectedRows();
        break;
    }
    // Zero rows means the NOT EXISTS condition held the statement back, or the row was no longer
    // there; both cases give the same message.
    if (affected == 0)
        ShowInfo(kTrnUsed);
    openTable();
}

// ---------------------------------------------------------------- editors

namespace {

// The kind decides which widget the editor constructor builds and how save() reads it back. A new
// kind must be added to both switches.
enum class EK { Text, Memo, Int, Float, Check, Combo, Currency, Person };
// One input box of the editor, tied to a column. maxLen is used for Text and list for Combo; the
// other kinds ignore them.
struct EdField {
    const char *column;
    QString caption;
    EK kind;
    int maxLen;
    const char *list;
};

// The order here is the order on the form. The same entries name the columns that save() writes,
// so a field added here is loaded, shown and stored without further changes, provided the table
// has the column.
const QList<EdField> &editorFields(TrainingKind k)
{
    static const QList<EdField> cat = {
        {"EGIT_AD", QStringLiteral("Eğitim Adı"), EK::Text, 255, nullptr},
        {"ORG_TIP", QStringLiteral("Organizasyon"), EK::Combo, 0, "cxOrg"},
        {"IS_ACTIVE", QStringLiteral("Aktif"), EK::Check, 0, nullptr},
        {"EGIT_KAPSAM", QStringLiteral("Kapsam"), EK::Memo, 0, nullptr},
        {"EGIT_ACIKLAMA", QStringLiteral("Ek Bilgi"), EK::Memo, 0, nullptr},
        {"EGIT_KOD", QStringLiteral("Kod"), EK::Text, 50, nullptr},
        {"EGIT_TIP", QStringLiteral("Tip"), EK::Combo, 0, "cxRepEgitimTip"},
        {"EGITIM_GUN", QStringLiteral("Gün"), EK::Int, 0, nullptr},
        {"EGITIM_SAAT", QStringLiteral("Saat"), EK::Int, 0, nullptr},
        {"KONTENJAN", QStringLiteral("Kontenjan"), EK::Int, 0, nullptr},
        {"EGIT_UCRET", QStringLiteral("Ücret"), EK::Float, 0, nullptr},
        {"EGIT_UCRET_DVZ", QStringLiteral("Döviz"), EK::Currency, 0, nullptr},
    };
    static const QList<EdField> tr = {
        {"EGITMEN_AD", QStringLiteral("Eğitmen Adı"), EK::Text, 50, nullptr},
        {"PERS_ID", QStringLiteral("Personel"), EK::Person, 0, nullptr},
        {"EMAIL", QStringLiteral("E-Mail"), EK::Text, 80, nullptr},
        {"TEL1", QStringLiteral("Tel 1"), EK::Text, 20, nullptr},
        {"TEL2", QStringLiteral("Tel 2"), EK::Text, 20, nullptr},
        {"ORG_TIP", QStringLiteral("Organizasyon"), EK::Combo, 0, "cxOrg"},
        {"AKTIF", QStringLiteral("Aktif"), EK::Check, 0, nullptr},
        {"HARICI", QStringLiteral("Harici Kaynak"), EK::Check, 0, nullptr},
        {"GRUP", QStringLiteral("Gurubu"), EK::Text, 50, nullptr},
    };
    static const QList<EdField> loc = {
        {"EYER_AD", QStringLiteral("Lokasyon Adı"), EK::Text, 100, nullptr},
        {"EYER_ADRES", QStringLiteral("Adres"), EK::Memo, 0, nullptr},
    };
    return k == TrainingKind::Catalogue ? cat : k == TrainingKind::Trainer ? tr : loc;
}

} // namespace

// Loads the row into m_values first and then builds one widget per field from it. m_values stays
// in use afterwards for the person id, which has no input box of its own.
TTrainingEditor::TTrainingEditor(TrainingKind kind, bool isNew, int id, QWidget *parent)
    : EditorDialog(parent), m_kind(kind), m_new(isNew), m_id(id)
{
    const KindInfo &t = info(kind);
    setObjectName(t.editorName);
    setWindowTitle(t.editorTitle);
    ensureValueLists();
    m_readOnly = trainingRight() != QLatin1String("Y");
    if (!isNew) {
        // Only the table and key names are formatted into the text; the id is bound. Column names
        // are stored in upper case because the field table looks them up that way. If no row is
        // found, the boxes start empty.
        const PgResult r = MainConnection().exec(QStringLiteral("SELECT * FROM %1 WHERE %2 = :ID").arg(t.table, t.key),
                                                 {{QStringLiteral("ID"), id}});
        if (r.rowCount())
            for (int c = 0; c < r.columnCount(); ++c)
                m_values[r.columns().at(c).name.toUpper()] = r.value(0, c);
    } else {
        // Defaults for a new record: the user's own organisation and active. A location has
        // neither field, so for that kind the entries are never read.
        m_values[QStringLiteral("ORG_TIP")] = int(CurrentUser.org_tip);
        m_values[kind == TrainingKind::Catalogue ? QStringLiteral("IS_ACTIVE") : QStringLiteral("AKTIF")] = 1;
    }

    QVBoxLayout *root = contentLayout();
    auto *form = new QFormLayout;
    root->addLayout(form);
    auto *idEdit = lineEdit(this, QStringLiteral("edtId"), 0, true);
    idEdit->setText(isNew ? QString() : QString::number(id));
    form->addRow(kind == TrainingKind::Catalogue ? QStringLiteral("Eğitim Id") : QStringLiteral("Id"), idEdit);
    for (const EdField &f : editorFields(kind)) {
        const QString name = QString::fromLatin1(f.column);
        const QVariant v = m_values.value(name);
        QWidget *w = nullptr;
        switch (f.kind) {
        case EK::Text: {
            auto *e = lineEdit(this, QStringLiteral("edt_") + name, f.maxLen, m_readOnly);
            e->setText(v.toString());
            w = e;
            break;
        }
        case EK::Memo: {
            auto *m = new QPlainTextEdit(this);
            m->setObjectName(QStringLiteral("mem_") + name);
            m->setPlainText(v.toString());
            m->setReadOnly(m_readOnly);
            m->setMaximumHeight(80);
            w = m;
            break;
        }
        case EK::Int: {
            auto *s = new QSpinBox(this);
            s->setObjectName(QStringLiteral("spn_") + name);
            // The range must be set before the value: a spin box starts with a maximum of 99 and
            // would cut a stored 150 down to 99. A null shows as 0 and is written back as 0.
            s->setRange(0, 99999);
            s->setValue(v.toInt());
            s->setEnabled(!m_readOnly);
            w = s;
            break;
        }
        case EK::Float: {
            auto *s = new QDoubleSpinBox(this);
            s->setObjectName(QStringLiteral("spn_") + name);
            // As with the whole numbers, the range comes before the value, so an amount above the
            // default maximum of 99.99 is not cut.
            s->setRange(0, 1e9);
            s->setDecimals(2);
            s->setValue(v.toDouble());
            s->setEnabled(!m_readOnly);
            w = s;
            break;
        }
        case EK::Check: {
            auto *c = new QCheckBox(f.caption, this);
            c->setObjectName(QStringLiteral("chk_") + name);
            // Only 1 counts as checked; null and 0 both show an empty box, and saving writes 0 for
            // it.
            c->setChecked(v.toInt() == 1);
            c->setEnabled(!m_readOnly);
            w = c;
            break;
        }
        case EK::Combo: {
            auto *c = valueListCombo(this, QStringLiteral("cmb_") + name, QString::fromLatin1(f.list), true);
            setComboValue(c, v);
            // A value the list does not offer (3, both organisations) stays unless changed.
            if (!v.isNull() && comboValue(c).toString() != v.toString()) {
                c->addItem(name == QLatin1String("ORG_TIP") ? caption("cxRepOrg", v) : v.toString(), v);
                c->setCurrentIndex(c->count() - 1);
            }
            c->setEnabled(!m_readOnly);
            // Users of one organisation keep their own.
            if (name == QLatin1String("ORG_TIP") && userOrg() != 0) {
                setComboValue(c, userOrg());
                c->setEnabled(false);
            }
            w = c;
            break;
        }
        case EK::Currency: {
            auto *c = new QComboBox(this);
            c->setObjectName(QStringLiteral("cmb_") + name);
            fillCombo(c, QStringLiteral("SELECT DOVIZ_KODU, DOVIZ_KODU FROM DOVIZ ORDER BY DOVIZ_KODU"));
            setComboValue(c, v);
            c->setEnabled(!m_readOnly);
            w = c;
            break;
        }
        // The number and name boxes are for display only. The chosen id is held in m_values, and
        // save() takes it from there, not from the text.
        case EK::Person: {
            auto *row = new QWidget(this);
            auto *h = new QHBoxLayout(row);
            h->setContentsMargins(0, 0, 0, 0);
            auto *num = lineEdit(row, QStringLiteral("edt_") + name, 0, true);
            num->setMaximumWidth(60);
            num->setText(trnNullIfZero(v).isNull() ? QString() : v.toString());
            m_persName = lineEdit(row, QStringLiteral("edtAd_") + name, 0, true);
            auto *b = NamedButton(row, "btnPersSec", QStringLiteral("Pers. Seç"));
            b->setEnabled(!m_readOnly);
            h->addWidget(num);
            h->addWidget(m_persName, 1);
            h->addWidget(b);
            // Refreshes both boxes from m_values, so it serves the first display and every later
            // choice. The name is read from the database only when there is a person id.
            auto showName = [this, num] {
                const QVariant pid = trnNullIfZero(m_values.value(QStringLiteral("PERS_ID")));
                num->setText(pid.isNull() ? QString() : pid.toString());
                m_persName->setText(pid.isNull() ? QString()
                                                 : MainConnection()
                                                       .exec(QStringLiteral("SELECT PERS_NAME FROM PERSONEL WHERE PERS_ID = :ID"),
                                                             {{QStringLiteral("ID"), pid}})
                                                       .value(0, 0)
                                                       .toString());
            };
            showName();
            connect(b, &QPushButton::clicked, this, [this, showName] {
                RunGuarded([&] {
                    const TSorgu s = PickHqPersonnel(1, 0);
                    // Nothing changes unless a person was really chosen, so leaving the picker
                    // keeps the earlier one.
                    if (s.SorguInt > 0) {
                        m_values[QStringLiteral("PERS_ID")] = s.SorguInt;
                        showName();
                    }
                });
            });
            w = row;
            break;
        }
        }
        // save() finds the widget by column name and casts it by field kind without a check, so
        // the widget stored here must be the one that belongs to the kind.
        m_fields[name] = w;
        // A check box carries its caption itself, so its row gets no label.
        form->addRow(f.kind == EK::Check ? QString() : f.caption, w);
    }
    if (kind == TrainingKind::Catalogue)
        addLeftButton("btnDokuman", QStringLiteral("Dokümanlar"), [this] {
            // Documents are attached to the record's id, so the button does nothing for a training
            // that has not been saved yet.
            if (m_id > 0) ShowDocuments(105, m_id, 0, 0);
        });
    addButton("btnSakla", QStringLiteral("Sakla"), [this] { onSakla(); })->setEnabled(!m_readOnly);
    addCloseButton(QStringLiteral("Vazgeç"), "btnVazgec");
    // What was typed and not saved is dropped only when the user agrees.
    setCloseRule((new ShownBoxes(this))->askToDrop());
    resize(520, sizeHint().height());
}

TTrainingEditor::~TTrainingEditor() = default;

// Collects the boxes into bound parameters, checks the name and writes the row in one transaction.
// It returns false for a read-only editor, a missing name or a database error, and the dialog then
// stays open with what was typed.
bool TTrainingEditor::save()
{
    // Without the write right the row cannot be changed; nothing is said.
    if (m_readOnly)
        return false;
    const KindInfo &t = info(m_kind);
    QVariantMap p;
    QStringList cols;
    for (const EdField &f : editorFields(m_kind)) {
        const QString name = QString::fromLatin1(f.column);
        QWidget *w = m_fields.value(name);
        QVariant v;
        switch (f.kind) {
        // Text is trimmed and a blank becomes null, so a name made only of spaces fails the check
        // below. Memo text is taken unchanged, and an empty memo is sent as an empty string.
        case EK::Text: {
            const QString s = static_cast<QLineEdit *>(w)->text().trimmed();
            v = s.isEmpty() ? QVariant() : QVariant(s);
            break;
        }
        case EK::Memo:
            v = static_cast<QPlainTextEdit *>(w)->toPlainText();
            break;
        case EK::Int:
            v = static_cast<QSpinBox *>(w)->value();
            break;
        case EK::Float:
            v = static_cast<QDoubleSpinBox *>(w)->value();
            break;
        case EK::Check:
            v = static_cast<QCheckBox *>(w)->isChecked() ? 1 : 0;
            break;
        case EK::Combo:
        case EK::Currency:
            v = comboValue(static_cast<QComboBox *>(w));
            break;
        case EK::Person:
            v = trnNullIfZero(m_values.value(name));
            break;
        }
        p[name] = v;
        cols << name;
    }
    // Tested before the transaction starts, so an incomplete record neither takes a new key nor
    // touches the table.
    if (p.value(t.name).toString().isEmpty()) {
        Ui().message(MsgKind::Information, kTrnNameMissing);
        return false;
    }
    PgConnection &c = MainConnection();
    try {
        Transaction tr(c);
        // The key of a new record depends on the kind: trainings and locations fetch it from a
        // database function first, while a trainer's is supplied by the table during the insert.
        // An existing record keeps m_id.
        QVariant id = m_id;
        if (m_kind == TrainingKind::Catalogue) {
            // Only trainings carry the user and time columns. They are added to cols here and get
            // their values from valueOf(), not from a box on the form.
            p[QStringLiteral("USR")] = CurrentUser.login;
            if (m_new) {
                id = c.exec(QStringLiteral("SELECT YENINO FROM SP_NEW_NEWEGITIM()")).value(0, 0);
                cols << QStringLiteral("INS_USER") << QStringLiteral("INS_DATE");
            } else {
                cols << QStringLiteral("UPD_USER") << QStringLiteral("UPD_DATE");
            }
        } else if (m_kind == TrainingKind::Location && m_new) {
            id = c.exec(QStringLiteral("SELECT SP_NEW_TABLE_KEY('EGITIMYER')")).value(0, 0);
        }
        p[QStringLiteral("ID")] = id;
        // Gives the SQL expression for a column by its ending: INS_USER becomes :USR, INS_DATE
        // becomes clock_timestamp(), and EGIT_AD becomes :EGIT_AD. An editor field whose name
        // ended in _USER or _DATE would therefore lose its typed value.
        auto valueOf = [](const QString &col) -> QString {
            if (col.endsWith(QLatin1String("_USER")))
                return QStringLiteral(":USR");
            if (col.endsWith(QLatin1String("_DATE")))
                return QStringLiteral("clock_timestamp()");
            return QLatin1Char(':') + col;
        };
        if (m_new) {
            QStringList names, values;
            // For a trainer the key column is left out of the insert so that the table can fill it
            // in.
            if (m_kind != TrainingKind::Trainer) {
                names << t.key;
                values << QStringLiteral(":ID");
            }
            for (const QString &col : cols) {
                names << col;
                values << valueOf(col);
            }
            const PgResult r = c.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING %4")
                                          .arg(t.table, names.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")), t.key),
                                      p);
            // RETURNING delivers the stored key for all three kinds, which is the only way the new
            // trainer's key becomes known.
            id = r.value(0, 0);
        } else {
            QStringList sets;
            for (const QString &col : cols)
                sets << col + QStringLiteral(" = ") + valueOf(col);
            c.exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = :ID").arg(t.table, sets.join(QStringLiteral(", ")), t.key), p);
        }
        tr.commit();
        // m_id and m_new change only after the commit. A save that failed on a database error can
        // thus be repeated, and a new record is still inserted as new.
        m_id = id.toInt();
    } catch (const DbError &e) {
        ShowError(e.message());
        return false;
    }
    // From here on the record exists, so another save() on this editor would update it instead of
    // inserting a second one.
    m_new = false;
    if (auto *idEdit = findChild<QLineEdit *>(QStringLiteral("edtId")))
        idEdit->setText(QString::number(m_id));
    return true;
}

void TTrainingEditor::onSakla()
{
    // accept() is reached only after a successful save, and runEditor() relies on that when it
    // reads id() and refreshes the list.
    RunGuarded([this] {
        if (!save()) return;
        TakeShownBoxes(this);
        accept();
    });
}

// ---------------------------------------------------------------- entry routines

namespace {

// Common body of the three entry routines. The result starts at -1 and keeps it when the list
// cannot be opened, when one record was edited or when the user closes the list without choosing.
TSorgu pickTraining(TrainingKind kind, int mode, int id)
{
    TSorgu s;
    ClearSorgu(s);
    s.SorguInt = -1;
    // Mode 1 shows the select button and makes choosing a row return it; with any other mode the
    // list serves for maintenance.
    TTrainingListBr list(kind, mode == 1, id);
    try {
        list.openTable();
    } catch (const DbError &e) {
        ShowError(e.message());
        return s;
    }
    if (id > 0) {
        // One record's editor; the list itself stays hidden and nothing is returned.
        RunGuarded([&] {
            // The list was opened with this id, so an empty table means there is no such record
            // under the list's conditions, and no editor appears.
            if (!list.table().isEmpty()) {
                const QString r = trainingRight();
                if (r == QLatin1String("Y") || r == QLatin1String("O")) {
                    TTrainingEditor editor(kind, false, id, &list);
                    Ui().execDialog(&editor);
                }
            }
        });
        return s;
    }
    // An id of 0 passes this test as well: the list was accepted with no current row. The table is
    // therefore checked again before the name and organisation are read.
    if (Ui().execDialog(&list) == QDialog::Accepted && list.selected() >= 0) {
        s.SorguInt = list.selected();
        if (list.table().isActive() && !list.table().isEmpty()) {
            if (kind == TrainingKind::Catalogue) {
                s.Ad = list.table().value(QStringLiteral("EGIT_AD")).toString();
                s.sec1 = list.table().value(QStringLiteral("ORG_TIP")).toInt();
            } else if (kind == TrainingKind::Trainer) {
                s.Ad = list.table().value(QStringLiteral("EGITMEN_AD")).toString();
                s.sec1 = list.table().value(QStringLiteral("ORG_TIP")).toInt();
            } else {
                // Locations have no organisation, so sec1 keeps the value it got from
                // ClearSorgu().
                s.Ad = list.table().value(QStringLiteral("EYER_AD")).toString();
            }
        }
    }
    return s;
}

} // namespace

// For all three routines a positive id opens that record's editor directly and mode then has no
// effect on the result; with an id of 0 or less the list is shown.
TSorgu PickTraining(int mode, int trainingId) { return pickTraining(TrainingKind::Catalogue, mode, trainingId); }
TSorgu PickTrainer(int mode, int trainerId) { return pickTraining(TrainingKind::Trainer, mode, trainerId); }
TSorgu PickTrainingLocation(int mode, int locationId) { return pickTraining(TrainingKind::Location, mode, locationId); }
