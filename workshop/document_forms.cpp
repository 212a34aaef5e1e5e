/*
 * Lists, edits, prints and reports the dealers' document forms: a header in BELGEFORM with
 * question answers and part lines below it. The list window opens the editor by form type and
 * number, and the type decides which tabs, columns and print layout appear. The editor keeps
 * header, parts and answers as cached datasets that save() writes together and reload() reads
 * again. A change to a part or an answer first puts the header into edit, and that step runs
 * guardEdit(), which refuses locked forms and forms whose stored status has moved on. The reports
 * build their SQL from the chosen dates and status.
 */
#include "workshop/document_forms.h"

#include "core/app/application.h"
#include "core/data/value_lists.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/db/query_helpers.h"
#include "core/dm/data_module.h"
#include "core/export/grid_export.h"
#include "core/forms/form_building.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_view.h"
#include "core/runtime/personnel_code.h"
#include "core/runtime/runtime_state.h"
#include "core/runtime/user_rights.h"
#include "core/services/neighbours.h"
#include "core/ui/data_editors.h"
#include "core/ui/save_datasets.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"
#include "workshop/technical_campaigns.h"
#include "workshop/work_order.h"
#include "workshop/workshop_services.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Reads the literal as UTF-8, so Turkish letters such as İ and ş come out right.
QString dfS(const char *s) { return QString::fromUtf8(s); }

// Columns of BELGEFORM that headquarters writes back.
const QStringList &dfHeaderColumns()
{
    // These go into the SET part of the header's UPDATE, with values from the loaded row. BEL_ID,
    // BEL_TIP, BEL_BAYI and BEL_SIRA_NO are left out, so a save cannot change a form's identity.
    // MODEL_ADI and BAYI_ADI must stay out as well: they come from joined tables and are not
    // columns of BELGEFORM.
    static const QStringList c{
        "BEL_TARIH", "BEL_PER_KOD", "BEL_ONAY_PER", "BEL_SASE_NO", "BEL_MOTOR_NO", "BEL_MODEL", "BEL_MODEL_YIL",
        "BEL_ARAC_YAS", "BEL_PLAKA", "BEL_KM", "BEL_TRAFIK_TRH", "BEL_RUHSAT_TRH", "BEL_CARI_KOD", "BEL_CARI_AD",
        "BEL_CARI_IRT", "BEL_CARI_TEL1", "BEL_CARI_TEL2", "BEL_FAKS", "BEL_VD", "BEL_VNO", "BEL_EMAIL", "BEL_ISEMRI",
        "BEL_SERVIS_TRH", "BEL_ACIKLAMA1", "BEL_ACIKLAMA2", "BEL_ACIKLAMA", "BEL_CEVAP", "BEL_STATU", "BEL_STATU_TRH",
        "BEL_STATU_KISI", "EKS_POLICE_NO", "EKS_DOSYA_NO", "EKS_HASAR_TRH", "EKS_SIGORTA", "EKS_EKSPER_ADI",
        "EKS_EKSPER_TEL", "EKS_EKSPER_EMAIL", "EKS_PERT_LIMIT", "UPD_DATE", "UPD_USER"};
    return c;
}

void dfRegisterLists()
{
    // Each list is tested by itself, so one that is already registered is kept as it is and the
    // other is still added.
    ValueLists &v = ValueLists::instance();
    if (!v.find(QStringLiteral("cxBelgeRefTip")))
        v.put(QStringLiteral("cxBelgeRefTip"), ValueLists::pairs({{QStringLiteral("F"), QStringLiteral("Fatura")},
                                                                   {QStringLiteral("I"), dfS("İrsaliye")}}));
    if (!v.find(QStringLiteral("cxBelgeUygun")))
        v.put(QStringLiteral("cxBelgeUygun"), ValueLists::pairs({{1, QStringLiteral("UYGUN")}, {0, QString()}}));
}

// The statuses a list or report filters by, after an empty choice.
void dfStatusChoices(QComboBox *c)
{
    // The empty entry carries an invalid QVariant. Callers test currentData().isValid() and leave
    // the status condition out of their SQL when it is chosen.
    c->addItem(QString(), QVariant());
    // The list's open filter is BEL_STATU < 60, so of these choices 10, 20 and 30 count as open,
    // while 60, 80 and 90 are closed.
    for (const auto &[v, t] : QList<QPair<int, QString>>{{10, QStringLiteral("Yeni")}, {20, dfS("Düzeltildi")}, {30, dfS("Düzeltme Yap")},
                                                         {60, QStringLiteral("Onay")}, {80, QStringLiteral("Garantide")},
                                                         {90, QStringLiteral("Red")}})
        c->addItem(t, v);
}

// Turkish grouping and decimal comma with two places: 1234.5 prints as 1.234,50.
QString dfNumber(double v) { return QLocale(QLocale::Turkish, QLocale::Turkey).toString(v, 'f', 2); }

} // namespace

// ================================================================= rules

DocumentLineAmounts DocumentLineFigures(double quantity, double price, double dealerPercent, double distributorPercent)
{
    // Percents are given as 10 for ten percent. With quantity 2, price 100, dealer 10 and
    // distributor 5, tutar is 20, tutar2 is 10, support is the difference of 10, totalPercent is
    // 15 and net is 200 * 85 / 100 = 170. Nothing is rounded here; the editor, the stored amounts
    // and the printout share these formulas, so a change here reaches all three.
    DocumentLineAmounts a;
    a.tutar = quantity * price * dealerPercent / 100.0;
    a.tutar2 = quantity * price * distributorPercent / 100.0;
    a.support = a.tutar - a.tutar2;
    a.totalPercent = dealerPercent + distributorPercent;
    a.net = quantity * price * (100.0 - a.totalPercent) / 100.0;
    return a;
}

bool VehicleDataAgree(const QString &formModel, const QDateTime &formTrafficDate, const QString &vehicleModel,
                      const QDateTime &warrantyStart)
{
    // A vehicle without a model or without a warranty start cannot agree. Models are compared
    // without outer blanks. When the form has no traffic date, the model alone decides; otherwise
    // the warranty must start on or after that day. With a traffic date of 5 March, a start on 5
    // March agrees and one on 4 March does not; the time of day is ignored.
    if (vehicleModel.isNull() || formModel.trimmed() != vehicleModel.trimmed()) return false;
    if (!warrantyStart.isValid()) return false;
    if (!formTrafficDate.isValid()) return true;
    return warrantyStart.date() >= formTrafficDate.date();
}

bool CheckVehicleAgainstCentre(const QString &chassis, const QString &formModel, const QDateTime &formTrafficDate)
{
    // Compares the form with the vehicle's row in ARAC. A chassis that is not found, or whose
    // model and warranty start are both empty, counts as a disagreement and not as a failure, so
    // save() can still ask the user whether to go on.
    const QVariantList row =
        SelectRow(QStringLiteral("SELECT ARC_MODEL_KODU, GARANTI_BAS FROM ARAC WHERE SASE_NO = :S"), {{"S", chassis}});
    if (row.isEmpty() || !row.value(0).isValid()) return false;
    if (row.value(0).isNull() && row.value(1).isNull()) return false;
    return VehicleDataAgree(formModel, formTrafficDate, row.value(0).toString(), row.value(1).toDateTime());
}

QString PrintedQuestionText(const QString &text, int vehicleAge)
{
    // Works on a copy because replace() changes the string in place. All occurrences of the mark
    // are replaced, so with an age of 7 the text "#ARAC_YAS# yıl" prints as "7 yıl".
    QString t = text;
    return t.replace(QStringLiteral("#ARAC_YAS#"), QString::number(vehicleAge));
}

QString DocumentPrintTitle(int formType)
{
    // Types 5 and 7 share one title, and the types without a case of their own, such as 1 and 3,
    // take the default.
    switch (formType) {
    case 2: return dfS("OTOBÜS 1000 KM BAKIM KONTROL FORMU");
    case 4: return dfS("GEÇİCİ ARAÇ TALEP FORMU");
    case 5:
    case 7: return dfS("İSKONTO TALEP FORMU");
    default: return dfS("ÖZEL SERVİS ARACI UYGUNLUK TESPİT BELGESİ");
    }
}

// Counts the characters as typed: three are refused, four are enough. setStatus() asks this for a
// refusal or a correction request, not for an approval.
bool StatusAnswerLongEnough(const QString &answer) { return answer.size() >= 4; }

// ================================================================= shared by the document and appraisal editors

void CaptionByFormType(QWidget *list, int formType)
{
    // An unknown type, or one with an empty description, leaves the title that the window has
    // already set.
    const QVariant caption =
        SelectValue(QStringLiteral("SELECT BT_TANIM FROM BELGEFORMTIP WHERE BT_ID = :T"), {{"T", formType}}, QVariant());
    if (!caption.toString().isEmpty()) list->setWindowTitle(caption.toString());
}

void FormBoxes::place(const QString &caption, QWidget *w)
{
    // Each pair takes two grid columns, one for the label and one for the box. With the 8 columns
    // used by TFormBelgeForm, four pairs fill a row: after the fourth m_col is 8, and the next
    // pair starts a new row at column 0.
    if (m_col >= m_columns) {
        ++m_row;
        m_col = 0;
    }
    m_grid->addWidget(new QLabel(caption, m_owner), m_row, m_col);
    m_grid->addWidget(w, m_row, m_col + 1);
    m_col += 2;
}

DBEdit *FormBoxes::edit(const char *field, const QString &caption)
{
    // The object name is "ed" plus the field, so the box of BEL_TARIH is called edBEL_TARIH and
    // can be found by that name.
    auto *e = new DBEdit(m_owner);
    e->setObjectName(QStringLiteral("ed") + QLatin1String(field));
    e->setDataBinding(m_ds, QLatin1String(field));
    place(caption, e);
    return e;
}

DealerFormEditor::DealerFormEditor(int formType, int formNo, bool canWrite, QString headerTable, QWidget *parent)
    : EditorDialog(parent), m_type(formType), m_no(formNo), m_write(canWrite), m_headerTable(std::move(headerTable))
{
}

QString DealerFormEditor::updateStatement(const QString &table, const QStringList &columns, const QStringList &keys)
{
    // Columns A and B with key K give "SET A = :A, B = :B WHERE K = :OLD_K". The OLD_ parameters
    // stand for the key values as loaded, apart from the new values in the SET part.
    QStringList sets, where;
    for (const QString &c : columns) sets << c + QStringLiteral(" = :") + c;
    for (const QString &k : keys) where << k + QStringLiteral(" = :OLD_") + k;
    return QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ") +
           where.join(QStringLiteral(" AND "));
}

// Builds the part lines for an editor whose table, column lists and amount formula are passed in.
// The columns in inserted and updated must be fields of the table's row, because each doubles as
// the name of its parameter.
void DealerFormEditor::buildPartsLines(const QString &table, const QStringList &inserted, const QStringList &updated, LineAmounts amounts)
{
    QParca = new Dataset(this);
    QParca->setObjectName(QStringLiteral("QParca"));
    QParca->setSql(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE BEL_ID = :BEL_ID ORDER BY SIRA_NO"));
    QParca->setParam(QStringLiteral("BEL_ID"), m_no);
    QStringList values;
    for (const QString &c : inserted) values << QLatin1Char(':') + c;
    QParca->setInsertSql(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + inserted.join(QStringLiteral(", ")) +
                         QStringLiteral(") VALUES (") + values.join(QStringLiteral(", ")) + QLatin1Char(')'));
    const QStringList keys{QStringLiteral("BEL_ID"), QStringLiteral("SIRA_NO")};
    QParca->setModifySql(updateStatement(table, updated, keys));
    QParca->setDeleteSql(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE BEL_ID = :OLD_BEL_ID AND SIRA_NO = :OLD_SIRA_NO"));
    // Line changes are held back until the save, so that they reach the database together with the
    // header or are dropped by cancelChanges().
    QParca->setCachedUpdates(true);
    QParca->describeFields();
    // TUTAR and TUTAR2 are worked out again each time a line is posted, so the stored amounts
    // follow its quantity, price and percents. The formula is passed by the caller and copied into
    // the hook, which outlives this call.
    QParca->beforePost = [amounts](Dataset &d) {
        const auto [tutar, tutar2] = amounts(d.field(QStringLiteral("KALEM_MIKTAR")).asFloat(), d.field(QStringLiteral("KALEM_FIYAT")).asFloat(),
                                             d.field(QStringLiteral("ISK_ORAN")).asFloat(), d.field(QStringLiteral("ISK_ORAN2")).asFloat());
        d.setValue(QStringLiteral("TUTAR"), tutar);
        d.setValue(QStringLiteral("TUTAR2"), tutar2);
    };
    // A changed or deleted line also changes the form: the header goes into edit first, which runs
    // guardEdit() and lets the save stamp the header. For new lines addPickedPart() makes the same
    // call itself before it appends.
    QParca->beforeEdit = [this](Dataset &) { headerIntoEdit(); };
    QParca->beforeDelete = [this](Dataset &) { headerIntoEdit(); };
}

void DealerFormEditor::buildStaff()
{
    QPersonel = new Dataset(this);
    QPersonel->setSql(QStringLiteral("SELECT ISCI_KOD, ISCI_ADI FROM ISCIUSTA WHERE SERVIS_KOD = :BAYI ORDER BY ISCI_KOD"));
    // No dealer is known yet; reopenStaffAndLines() puts in the form's dealer before it opens the
    // list.
    QPersonel->setParam(QStringLiteral("BAYI"), QString());
}

void DealerFormEditor::reopenHeader()
{
    // Throws away all unsaved changes before reading again, lines and answers first and the header
    // last. Callers that want to keep the changes must have saved them.
    for (auto it = m_cached.crbegin(); it != m_cached.crend(); ++it)
        if (*it != QForm) (*it)->cancelUpdates();
    if (QForm->isEditing()) QForm->cancel();
    QForm->cancelUpdates();
    QForm->close();
    QForm->open();
    // Zero rows means that there is no form with this number; m_exists then makes the editor
    // read-only and lets most actions return at once.
    m_exists = !QForm->isEmpty();
}

void DealerFormEditor::applyLock()
{
    // The filters are installed once, at the first load, when the constructor has already built
    // all the boxes and grids.
    if (!m_watching) watchEditors();
    // Locked means that the user could write but the form itself refuses, by its type or by its
    // status. An empty refusal text means no objection. A missing form or a missing write right is
    // read-only as well but does not set m_locked, so typing there brings up no explanation.
    m_locked = m_exists && m_write &&
               !(fixedRefusal().isEmpty() && statusRefusal(QForm->field(QStringLiteral("BEL_STATU")).asInteger()).isEmpty());
    const bool readOnly = !m_exists || !m_write || m_locked;
    for (Dataset *d : std::as_const(m_cached)) d->setReadOnly(readOnly);
    // The boxes take the state now, not at the next move of their dataset.
    for (DBEdit *e : findChildren<DBEdit *>()) e->link().refresh();
    for (DBMemo *e : findChildren<DBMemo *>()) e->link().refresh();
    for (DBCheckBox *e : findChildren<DBCheckBox *>()) e->link().refresh();
    for (DBComboBox *e : findChildren<DBComboBox *>()) e->link().refresh();
}

void DealerFormEditor::watchEditors()
{
    m_watching = true;
    // The four kinds of boxes are watched themselves; a grid is watched through its tree view and,
    // when it has one, its fixed-column view, because those receive the keys.
    for (QWidget *w : findChildren<QWidget *>())
        if (qobject_cast<DBEdit *>(w) || qobject_cast<DBMemo *>(w) || qobject_cast<DBCheckBox *>(w) || qobject_cast<DBComboBox *>(w))
            w->installEventFilter(this);
    for (GridView *g : findChildren<GridView *>()) {
        g->treeView()->installEventFilter(this);
        if (g->fixedView()) g->fixedView()->installEventFilter(this);
    }
}

bool DealerFormEditor::eventFilter(QObject *watched, QEvent *event)
{
    // A read-only box would ignore typing without a word. On a locked form a key that would change
    // something runs guardEdit(), which shows the reason, and is then swallowed. Backspace, Delete
    // and printable characters count; arrows, Tab and combinations with Ctrl, such as Ctrl+C, pass
    // through.
    if (m_locked && event->type() == QEvent::KeyPress) {
        const auto *k = static_cast<QKeyEvent *>(event);
        const bool changes = k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Delete ||
                             (!(k->modifiers() & Qt::ControlModifier) && !k->text().isEmpty() && k->text().at(0).isPrint());
        if (changes) {
            RunGuarded([this] { guardEdit(); });
            return true;
        }
    }
    return EditorDialog::eventFilter(watched, event);
}

void DealerFormEditor::reopenStaffAndLines(bool linesShown)
{
    // The staff list is read for the form's own dealer and must be open before staffName() is
    // used.
    QPersonel->close();
    QPersonel->setParam(QStringLiteral("BAYI"), m_exists ? QForm->field(QStringLiteral("BEL_BAYI")).asString() : QString());
    QPersonel->open();
    QParca->close();
    // The id -1 stands for no form, so the lines open empty but with their fields in place.
    // Captions and footers can then be set in the same way for types without part lines.
    QParca->setParam(QStringLiteral("BEL_ID"), m_exists && linesShown ? m_no : -1);
    QParca->open();
}

QString DealerFormEditor::staffName(const QVariant &code) const
{
    // Looks the code up in the opened staff list, so it belongs after reopenStaffAndLines().
    return QPersonel->lookup(QStringLiteral("ISCI_KOD"), code, QStringLiteral("ISCI_ADI")).toString();
}

// The gate for changes to a form: it returns when the change may go on and throws SilentAbort when
// it may not, after a warning if there is something to tell. During reload() it lets everything
// pass, since the editor itself is then moving the data.
void DealerFormEditor::guardEdit()
{
    if (m_reloading) return;
    if (!m_exists || !m_write) throw SilentAbort();
    const QString fixed = fixedRefusal();
    if (!fixed.isEmpty()) {
        ShowWarning(fixed);
        throw SilentAbort();
    }
    // The status is read from the table again because someone else may have moved the form since
    // it was loaded. If it was loaded at 10 and has been approved to 60 meanwhile, the user is
    // told, the form is read again and the change is dropped, so the next attempt starts from the
    // new status. An empty stored status counts as 0.
    const int stored =
        SelectValue(QStringLiteral("SELECT COALESCE(BEL_STATU, 0) FROM ") + m_headerTable + QStringLiteral(" WHERE BEL_ID = :I"),
                    {{"I", m_no}}, 0)
            .toInt();
    if (stored != QForm->field(QStringLiteral("BEL_STATU")).asInteger()) {
        ShowWarning(dfS("Formu statüsü değişmiş. Form yeniden yüklenecek!"));
        reload();
        throw SilentAbort();
    }
    // Reached when the stored and the shown status are the same, so the refusal fits what the user
    // sees.
    const QString refusal = statusRefusal(stored);
    if (!refusal.isEmpty()) {
        ShowWarning(refusal);
        throw SilentAbort();
    }
}

void DealerFormEditor::headerIntoEdit()
{
    // While reload() runs, moving lines or answers must not put the header into edit.
    if (m_reloading) return;
    // A form that takes no change says why before anything is asked or changed.
    if (!m_exists || !m_write || m_locked) guardEdit();
    // QForm's beforeEdit hook runs guardEdit() here, so the first change asks the database for the
    // stored status. As long as the header stays in edit, further changes do not ask again.
    if (!QForm->isEditing()) QForm->edit();
}

void DealerFormEditor::addPickedPart(bool priced)
{
    // Does nothing when the stock picker has not been provided, which is also why the button for
    // it is switched off then.
    if (!m_exists || !m_write || !Neighbours().pickStockItem) return;
    // A locked form gives its reason before the picker opens, so the user does not choose a part
    // for nothing.
    if (m_locked) guardEdit();
    const TypeStok s = Neighbours().pickStockItem(1);
    // An empty code means that no part was picked.
    if (s.StokKod.isEmpty()) return;
    // The new number follows the highest SIRA_NO and not the number of rows, as deleted lines
    // leave gaps: after 1, 2 and 4 comes 5. The number matters because BEL_ID and SIRA_NO together
    // are the key in the UPDATE and DELETE of a line.
    int last = 0;
    for (int r = 0; r < QParca->recordCount(); ++r) last = std::max(last, QParca->rowValue(r, QStringLiteral("SIRA_NO")).toInt());
    // Before the append, so that a refusal throws while no half-made line exists yet.
    headerIntoEdit();
    QParca->append();
    QParca->setValue(QStringLiteral("BEL_ID"), m_no);
    QParca->setValue(QStringLiteral("SIRA_NO"), last + 1);
    QParca->setValue(QStringLiteral("KALEM_TIP"), QStringLiteral("P"));
    QParca->setValue(QStringLiteral("KALEM_KOD"), s.StokKod);
    QParca->setValue(QStringLiteral("KALEM_AD"), s.StokAd);
    QParca->setValue(QStringLiteral("KALEM_MIKTAR"), 1.0);
    // Without prices KALEM_FIYAT is left unset. The post below runs the beforePost hook, which
    // fills TUTAR and TUTAR2 from quantity 1 and this price.
    if (priced) QParca->setValue(QStringLiteral("KALEM_FIYAT"), s.SatFytTL);
    QParca->setValue(QStringLiteral("GARANTI_TIP"), QStringLiteral("M"));
    QParca->post();
}

void DealerFormEditor::stampChange()
{
    // The header must be in edit when this runs. The user is written as dealer code, slash and
    // user name, cut to 32 characters.
    QForm->setValue(QStringLiteral("UPD_DATE"), ServerNow());
    QForm->setValue(QStringLiteral("UPD_USER"), QString(OwnDealerCode + QLatin1Char('/') + CurrentUser.name).left(32));
}

bool DealerFormEditor::hasPendingChanges() const
{
    // A row still being typed and rows posted but held back both count, in the header, the lines
    // and the answers alike.
    for (Dataset *d : m_cached)
        if (d->isEditing() || d->updatesPending()) return true;
    return false;
}

void DealerFormEditor::cancelChanges()
{
    // Runs through m_cached backwards, so lines and answers are undone before the header they
    // belong to. In each dataset the row in edit is given up first and the held-back changes after
    // it.
    for (auto it = m_cached.crbegin(); it != m_cached.crend(); ++it) {
        if ((*it)->isEditing()) (*it)->cancel();
        (*it)->cancelUpdates();
    }
}

// ================================================================= list

TFormBelgeFormBr::TFormBelgeFormBr(int formType, QWidget *parent) : TFormListeBr(parent), m_type(formType)
{
    setObjectName(QStringLiteral("FormBelgeFormBr"));
    setWindowTitle(dfS("Belge Formları"));
    CaptionByFormType(this, formType);
    // Types 4, 5 and 7 go through an approval, so they alone get the status columns, the filter
    // box and the condition that hides closed forms at the start.
    const bool statusType = formType == 4 || formType == 5 || formType == 7;

    setSqlLines({QStringLiteral("SELECT F.BEL_ID, F.BEL_TIP, F.BEL_BAYI, S.SER_ADI, F.BEL_SIRA_NO, F.BEL_TARIH, F.BEL_SASE_NO, "
                                "F.BEL_PLAKA, F.BEL_MODEL, F.BEL_MODEL_YIL, F.BEL_ARAC_YAS, F.BEL_CARI_AD, F.BEL_STATU, F.BEL_STATU_TRH"),
                 QStringLiteral("FROM BELGEFORM F LEFT JOIN SERVISLR S ON S.SER_KOD = F.BEL_BAYI"),
                 QStringLiteral("WHERE F.BEL_TIP = %1").arg(formType), QString(),
                 statusType ? QStringLiteral("AND F.BEL_STATU < 60") : QString(), QStringLiteral("ORDER BY F.BEL_ID DESC")});
    TableBr->describeFields();
    SetFieldCaption(TableBr, "BEL_ID", "Form No");
    SetFieldCaption(TableBr, "BEL_TIP", "Tip");
    SetFieldCaption(TableBr, "BEL_BAYI", "Bayi");
    SetFieldCaption(TableBr, "SER_ADI", "Bayi Adı");
    SetFieldCaption(TableBr, "BEL_SIRA_NO", "Belge No");
    SetFieldCaption(TableBr, "BEL_TARIH", "Tarih", "dd.MM.yyyy");
    SetFieldCaption(TableBr, "BEL_SASE_NO", "Şase No");
    SetFieldCaption(TableBr, "BEL_PLAKA", "Plaka");
    SetFieldCaption(TableBr, "BEL_MODEL", "Model");
    SetFieldCaption(TableBr, "BEL_MODEL_YIL", "Model Yılı");
    SetFieldCaption(TableBr, "BEL_ARAC_YAS", "Araç Yaşı");
    SetFieldCaption(TableBr, "BEL_CARI_AD", "Firma Adı");
    SetFieldCaption(TableBr, "BEL_STATU", "Statü");
    SetFieldCaption(TableBr, "BEL_STATU_TRH", "Statü Tarihi", "dd.MM.yyyy HH:mm");
    TableBr->field(QStringLiteral("BEL_STATU")).setValueList(QStringLiteral("cxKFStatu"));
    TableBr->field(QStringLiteral("BEL_TIP")).setVisible(false);
    TableBr->field(QStringLiteral("BEL_STATU")).setVisible(statusType);
    TableBr->field(QStringLiteral("BEL_STATU_TRH")).setVisible(statusType);
    TableBr->field(QStringLiteral("BEL_ARAC_YAS")).setVisible(formType >= 1 && formType <= 3);
    key_field = QStringLiteral("BEL_ID");

    pnlStatu = new QGroupBox(dfS("Statü"), this);
    pnlStatu->setObjectName(QStringLiteral("pnlStatu"));
    auto *pl = new QHBoxLayout(pnlStatu);
    rbAcik = new QRadioButton(dfS("Açık Statülü"), pnlStatu);
    rbAcik->setObjectName(QStringLiteral("rbAcik"));
    rbAcik->setChecked(true);
    rbTumu = new QRadioButton(dfS("Tümü"), pnlStatu);
    rbTumu->setObjectName(QStringLiteral("rbTumu"));
    cbStatu = new QComboBox(pnlStatu);
    cbStatu->setObjectName(QStringLiteral("cbStatu"));
    dfStatusChoices(cbStatu);
    pl->addWidget(rbAcik);
    pl->addWidget(rbTumu);
    pl->addWidget(new QLabel(dfS("Statü"), pnlStatu));
    pl->addWidget(cbStatu);
    pl->addStretch();
    static_cast<QVBoxLayout *>(layout())->insertWidget(0, pnlStatu);
    pnlStatu->setVisible(statusType);

    btnEdit->setText(dfS("&Değiştir"));
    btnNew->setText(QStringLiteral("Yeni"));
    btnDelete->setText(dfS("Kayıt Sil"));
    btnSelect->setText(dfS("&Seç"));
    if (btnSave) btnSave->hide();
    // The base list's print button serves as the report button here; its click arrives in
    // btnPrintClick() and opens a report for the form type.
    btnRapor = btnPrint;
    btnRapor->setText(QStringLiteral("Rapor"));
    btnRapor->setObjectName(QStringLiteral("btnRapor"));
    // Deleting forms, as every change, takes the write right.
    btnDelete->setEnabled(Rights::CanWrite(CurrentUser.isemri));

    // clicked and activated are sent for the user's own actions, not for setChecked() or
    // setCurrentIndex(), so the changes that statusFilterChanged() makes to these controls do not
    // start it again.
    connect(rbAcik, &QRadioButton::clicked, this, [this] { RunGuarded([this] { statusFilterChanged(0); }); });
    connect(rbTumu, &QRadioButton::clicked, this, [this] { RunGuarded([this] { statusFilterChanged(1); }); });
    connect(cbStatu, &QComboBox::activated, this, [this] { RunGuarded([this] { statusFilterChanged(2); }); });
    resize(1100, 600);
}

void TFormBelgeFormBr::setsomethings() {}

// Keeps the two radio buttons and the status box in step: 0 shows the open forms, 1 shows all and
// 2 shows the status picked in the box. Choosing one way resets the other, so the controls
// describe the filter that is in force.
void TFormBelgeFormBr::statusFilterChanged(int which)
{
    if (m_filtering) return;
    m_filtering = true;
    QString line;
    if (which == 0) {
        cbStatu->setCurrentIndex(0);
        rbAcik->setChecked(true);
        line = QStringLiteral("AND F.BEL_STATU < 60");
    } else if (which == 1) {
        rbTumu->setChecked(true);
        cbStatu->setCurrentIndex(0);
    } else {
        const QVariant v = cbStatu->currentData();
        // An exclusive group does not let its checked button be cleared, so exclusivity is
        // switched off while both are cleared and then put back. Otherwise one button would stay
        // checked beside a chosen status.
        rbAcik->setAutoExclusive(false);
        rbTumu->setAutoExclusive(false);
        rbAcik->setChecked(false);
        rbTumu->setChecked(false);
        rbAcik->setAutoExclusive(true);
        rbTumu->setAutoExclusive(true);
        // The empty choice leaves the condition out, which shows forms of all statuses.
        if (v.isValid()) line = QStringLiteral("AND F.BEL_STATU = %1").arg(v.toInt());
    }
    setSqlLine(4, line);
    m_filtering = false;
    tablerefresh();
}

void TFormBelgeFormBr::btnEditClick()
{
    if (TableBr->isEmpty()) return;
    // Kept before the editor opens, so that the list can return to the same form afterwards.
    const QVariant id = TableBr->value(QStringLiteral("BEL_ID"));
    ShowDocumentForm(TableBr->value(QStringLiteral("BEL_TIP")).toInt(), id.toInt());
    locatekeyvalue(id);
}

void TFormBelgeFormBr::btnNewClick()
{
    const int no = ShowDocumentForm(m_type, 0);
    // A positive number is the form to go to. Without one the list gets an empty key, and the
    // cursor is then put on the first row.
    locatekeyvalue(no > 0 ? QVariant(no) : QVariant());
    if (no <= 0) TableBr->first();
}

void TFormBelgeFormBr::btnDeleteClick()
{
    if (TableBr->isEmpty() || !Rights::CanWrite(CurrentUser.isemri)) return;
    if (Ui().ask(MsgKind::Confirmation, dfS("Kayıt Silinsin mi?"), BtnYesNoCancel) != Answer::Yes) return;
    // The selected rows are deleted, or the current one when none is selected. Their numbers are
    // collected before the first DELETE, so the work does not depend on the position in the list.
    QVector<int> rows = dbgridbr->selectedSourceRows();
    if (rows.isEmpty()) rows << TableBr->recNo();
    QVariantList ids;
    for (int r : rows) ids << TableBr->rowValue(r, QStringLiteral("BEL_ID"));
    RunGuarded([&] {
        PgConnection &c = MainConnection();
        // All chosen forms go in one transaction, with answers and part lines before the header of
        // each. If one DELETE fails, the rollback restores them all and the exception goes on to
        // the outer guard, so a form does not stay behind without its lines.
        c.begin();
        try {
            for (const QVariant &id : ids) {
                const QVariantMap p{{QStringLiteral("ID"), id}};
                c.exec(QStringLiteral("DELETE FROM BELGEFORMCEVAP WHERE BEL_ID = :ID"), p);
                c.exec(QStringLiteral("DELETE FROM BELGEFORMD WHERE BEL_ID = :ID"), p);
                c.exec(QStringLiteral("DELETE FROM BELGEFORM WHERE BEL_ID = :ID"), p);
            }
            c.commit();
        } catch (...) {
            c.rollback();
            throw;
        }
    });
    tablerefresh();
}

void TFormBelgeFormBr::btnPrintClick() { RunGuarded([this] { reportClick(); }); }

void TFormBelgeFormBr::reportClick()
{
    // The approval types get the report with part amounts; the others get the answer report, whose
    // statement reads forms of type 2.
    if (m_type == 4 || m_type == 5 || m_type == 7)
        ShowDocumentFormReport(m_type, windowTitle());
    else
        ShowDocumentFormAnswerReport();
}

int ShowDocumentFormList(int formType, int mode)
{
    // Right H keeps the list closed and gives 0. Mode 1 returns the key of the chosen form, or 0
    // when none was chosen; in the other modes the result stays 0.
    if (Rights::Is(CurrentUser.isemri, "H")) return 0;
    int result = 0;
    RunGuarded([&] {
        auto *f = new TFormBelgeFormBr(formType);
        f->setrights(0);
        f->setkeyfield(QStringLiteral("BEL_ID"));
        f->setTag(mode);
        f->setsomethings();
        const QVariant key = f->createform(mode == 1, mode == 1, true, true, false, true);
        if (mode == 1) result = key.isValid() && !key.isNull() ? key.toInt() : 0;
    });
    return result;
}

// ================================================================= editor

TFormBelgeForm::TFormBelgeForm(int formType, int formNo, QWidget *parent)
    : DealerFormEditor(formType, formNo, Rights::CanWrite(CurrentUser.isemri), QStringLiteral("BELGEFORM"), parent)
{
    setObjectName(QStringLiteral("FormBelgeForm"));
    setWindowTitle(dfS("Belge Formu"));
    // The value lists come first because the fields and boxes made in build() refer to them, and
    // reload() comes last because it fills the datasets and labels that build() creates.
    dfRegisterLists();
    build();
    reload();
}

void TFormBelgeForm::build()
{
    QForm = new Dataset(this);
    QForm->setObjectName(QStringLiteral("QForm"));
    // The model and dealer names are joined for display alone, with left joins so that a form with
    // an unknown model or dealer still opens.
    QForm->setSql(QStringLiteral("SELECT F.*, M.ARC_MODEL_ADI AS MODEL_ADI, S.SER_ADI AS BAYI_ADI FROM BELGEFORM F "
                                 "LEFT JOIN MODEL M ON M.ARC_MODEL_KODU = F.BEL_MODEL LEFT JOIN SERVISLR S ON S.SER_KOD = F.BEL_BAYI "
                                 "WHERE F.BEL_ID = :BEL_ID"));
    QForm->setModifySql(updateStatement(QStringLiteral("BELGEFORM"), dfHeaderColumns(), {QStringLiteral("BEL_ID")}));
    QForm->setCachedUpdates(true);
    QForm->setParam(QStringLiteral("BEL_ID"), m_no);
    // The header's way into edit, from a box, a line or an answer, passes through this hook.
    QForm->beforeEdit = [this](Dataset &) { guardEdit(); };

    QCevap = new Dataset(this);
    QCevap->setObjectName(QStringLiteral("QCevap"));
    // An answer row may show a question that has no stored answer yet. Editing it is a
    // modification for the dataset, so this statement inserts the answer the first time and
    // overwrites it later. It relies on BEL_ID and BS_ID being unique together.
    QCevap->setModifySql(QStringLiteral(
        "INSERT INTO BELGEFORMCEVAP (BEL_ID, BS_ID, BS_DEGER, BS_BILGI) VALUES (:BEL_ID, :BS_ID, :BS_DEGER, :BS_BILGI) "
        "ON CONFLICT (BEL_ID, BS_ID) DO UPDATE SET BS_DEGER = EXCLUDED.BS_DEGER, BS_BILGI = EXCLUDED.BS_BILGI"));
    QCevap->setCachedUpdates(true);
    QCevap->beforeEdit = [this](Dataset &) { headerIntoEdit(); };

    // The first list is written when a line is added, the second when it is changed. The reference
    // document, KALEM_TIP and KALEM_STATU are in the first list alone, so later edits of a line
    // leave them as stored.
    buildPartsLines(QStringLiteral("BELGEFORMD"),
                    {"BEL_ID", "SIRA_NO", "KALEM_TIP", "KALEM_KOD", "KALEM_AD", "KALEM_MIKTAR", "TESLIM_MIKTAR", "KALEM_FIYAT",
                     "GARANTI_TIP", "REF_BELGE_TIP", "REF_BELGE_NO", "REF_BELGE_SIRA", "REF_BELGE_TRH", "KALEM_STATU", "SIP_NO",
                     "SIP_TARIH", "ISK_ORAN", "TUTAR", "ISK_ORAN2", "TUTAR2"},
                    {"KALEM_KOD", "KALEM_AD", "KALEM_MIKTAR", "TESLIM_MIKTAR", "KALEM_FIYAT", "GARANTI_TIP", "SIP_NO", "SIP_TARIH",
                     "ISK_ORAN", "TUTAR", "ISK_ORAN2", "TUTAR2"},
                    [](double q, double p, double d1, double d2) {
                        const auto a = DocumentLineFigures(q, p, d1, d2);
                        return std::pair{a.tutar, a.tutar2};
                    });
    // The header stands first: changes are undone in reverse order, so it comes after its lines
    // and answers.
    m_cached = {QForm, QParca, QCevap};
    for (const char *f : {"KALAN", "DESTEK", "TOPLAM_ISK", "NET_TUTAR"}) QParca->addCalculatedField(QLatin1String(f), QMetaType::Double);
    // DESTEK is taken from the stored TUTAR and TUTAR2, while the total percent and the net amount
    // are worked out from the percents. KALAN is what is still to be delivered: 5 requested and 3
    // delivered leave 2. None of the four is written to the table.
    QParca->onCalcFields = [](Dataset &d) {
        const auto a = DocumentLineFigures(d.field(QStringLiteral("KALEM_MIKTAR")).asFloat(), d.field(QStringLiteral("KALEM_FIYAT")).asFloat(),
                                           d.field(QStringLiteral("ISK_ORAN")).asFloat(), d.field(QStringLiteral("ISK_ORAN2")).asFloat());
        d.setValue(QStringLiteral("KALAN"), d.field(QStringLiteral("KALEM_MIKTAR")).asFloat() - d.field(QStringLiteral("TESLIM_MIKTAR")).asFloat());
        d.setValue(QStringLiteral("DESTEK"), d.field(QStringLiteral("TUTAR")).asFloat() - d.field(QStringLiteral("TUTAR2")).asFloat());
        d.setValue(QStringLiteral("TOPLAM_ISK"), a.totalPercent);
        d.setValue(QStringLiteral("NET_TUTAR"), a.net);
    };
    SetFieldCaption(QParca, "SIRA_NO", "Sıra");
    SetFieldCaption(QParca, "KALEM_KOD", "YP. Kodu");
    SetFieldCaption(QParca, "KALEM_AD", "YP. Adı");
    SetFieldCaption(QParca, "KALEM_MIKTAR", "Talep Miktar");
    SetFieldCaption(QParca, "TESLIM_MIKTAR", "Teslim Miktar");
    SetFieldCaption(QParca, "KALAN", "Kalan Miktar");
    SetFieldCaption(QParca, "KALEM_FIYAT", "Fiyat", "#,##0.00");
    SetFieldCaption(QParca, "GARANTI_TIP", "Fatura Tip");
    SetFieldCaption(QParca, "REF_BELGE_TIP", "Belge Tip");
    SetFieldCaption(QParca, "REF_BELGE_NO", "Belge No");
    SetFieldCaption(QParca, "REF_BELGE_TRH", "Belge Tarih", "dd.MM.yyyy");
    SetFieldCaption(QParca, "SIP_NO", "Sipariş No");
    SetFieldCaption(QParca, "SIP_TARIH", "Sipariş Tarih", "dd.MM.yyyy");
    SetFieldCaption(QParca, "ISK_ORAN", "Bayi İsk%");
    SetFieldCaption(QParca, "TUTAR", "Bayi İsk. Tutar", "#,##0.00");
    SetFieldCaption(QParca, "ISK_ORAN2", "Norva İsk.%");
    SetFieldCaption(QParca, "TUTAR2", "Norva İsk. Tutar", "#,##0.00");
    SetFieldCaption(QParca, "DESTEK", "Destek Tutar", "#,##0.00");
    SetFieldCaption(QParca, "TOPLAM_ISK", "Toplam İsk.%");
    SetFieldCaption(QParca, "NET_TUTAR", "Net Tutar", "#,##0.00");
    QParca->field(QStringLiteral("REF_BELGE_TIP")).setValueList(QStringLiteral("cxBelgeRefTip"));
    for (const char *f : {"BEL_ID", "KALEM_TIP", "KALEM_STATU", "REF_BELGE_SIRA"}) QParca->field(QLatin1String(f)).setVisible(false);
    // Type 4 also has a parts list but shows no amounts; those columns are hidden for it and
    // appear for types 5 and 7.
    const bool prices = m_type == 5 || m_type == 7;
    for (const char *f : {"KALEM_FIYAT", "ISK_ORAN", "TUTAR", "ISK_ORAN2", "TUTAR2", "DESTEK", "TOPLAM_ISK", "NET_TUTAR"})
        QParca->field(QLatin1String(f)).setVisible(prices);
    // The reference document of a line is shown, not written by the save: it takes no typing.
    for (const char *f : {"SIRA_NO", "KALEM_TIP", "KALAN", "DESTEK", "TOPLAM_ISK", "NET_TUTAR", "TUTAR", "TUTAR2", "REF_BELGE_TIP",
                          "REF_BELGE_NO", "REF_BELGE_TRH"})
        QParca->field(QLatin1String(f)).setReadOnly(true);

    buildStaff();

    // ---- layout
    QVBoxLayout *lay = contentLayout();
    auto *head = new QGroupBox(this);
    FormBoxes boxes(head, new QGridLayout(head), QForm, 8);
    auto place = [&](const QString &caption, QWidget *w) { boxes.place(caption, w); };
    auto edit = [&](const char *field, const char *caption) { return boxes.edit(field, dfS(caption)); };
    // The form's number and dealer are its own: shown, never typed.
    edit("BEL_ID", "Form No")->link().setReadOnly(true);
    edit("BEL_BAYI", "Bayi")->link().setReadOnly(true);
    lblBayiAdi = new QLabel(head);
    lblBayiAdi->setObjectName(QStringLiteral("lblBayiAdi"));
    place(QString(), lblBayiAdi);
    edit("BEL_TARIH", "Tarih");
    edit("BEL_PER_KOD", "Hazırlayan Personel");
    lblPersonel = new QLabel(head);
    lblPersonel->setObjectName(QStringLiteral("lblPersonel"));
    place(QString(), lblPersonel);
    // lblOnaylayan exists for type 1 alone and stays null otherwise, so code that fills it has to
    // test it first.
    if (m_type == 1) {
        edit("BEL_ONAY_PER", "Onaylayan");
        lblOnaylayan = new QLabel(head);
        lblOnaylayan->setObjectName(QStringLiteral("lblOnaylayan"));
        place(QString(), lblOnaylayan);
    }
    edit("BEL_SASE_NO", "Şase No");
    edit("BEL_MOTOR_NO", "Motor No");
    edit("BEL_MODEL", "Model");
    lblModelAdi = new QLabel(head);
    lblModelAdi->setObjectName(QStringLiteral("lblModelAdi"));
    place(QString(), lblModelAdi);
    edit("BEL_MODEL_YIL", "Model Yılı");
    edit("BEL_ARAC_YAS", "Araç Yaşı");
    edit("BEL_PLAKA", "Plaka");
    edit("BEL_KM", "Km");
    edit("BEL_TRAFIK_TRH", "Trafiğe Çıkış");
    edit("BEL_RUHSAT_TRH", "Ruhsat Tarihi");
    edit("BEL_CARI_KOD", "Müşteri");
    edit("BEL_CARI_AD", "Firma Adı");
    edit("BEL_CARI_IRT", "İrtibat Kişi");
    edit("BEL_CARI_TEL1", "Tel");
    edit("BEL_CARI_TEL2", "Cep");
    edit("BEL_FAKS", "Faks");
    edit("BEL_VD", "Vergi Dairesi");
    edit("BEL_VNO", "Vergi No");
    edit("BEL_EMAIL", "E-Mail");
    edit("BEL_ISEMRI", "İş Emri No");
    edit("BEL_SERVIS_TRH", "Servis Giriş Tarihi");
    lay->addWidget(head);

    tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("tabs"));
    tabBilgi = new QWidget(tabs);
    auto *bl = new QGridLayout(tabBilgi);
    lblNot1 = new QLabel(QStringLiteral("Notlar"), tabBilgi);
    memNot1 = new DBMemo(tabBilgi);
    memNot1->setObjectName(QStringLiteral("memNot1"));
    lblNot2 = new QLabel(QStringLiteral("Notlar 2"), tabBilgi);
    memNot2 = new DBMemo(tabBilgi);
    memNot2->setObjectName(QStringLiteral("memNot2"));
    memNot2->setDataBinding(QForm, QStringLiteral("BEL_ACIKLAMA2"));
    memCevap = new DBMemo(tabBilgi);
    memCevap->setObjectName(QStringLiteral("memCevap"));
    memCevap->setDataBinding(QForm, QStringLiteral("BEL_CEVAP"));
    bl->addWidget(lblNot1, 0, 0);
    bl->addWidget(memNot1, 1, 0);
    bl->addWidget(lblNot2, 0, 1);
    bl->addWidget(memNot2, 1, 1);
    auto *lblCevap = new QLabel(QStringLiteral("Merkez Cevap"), tabBilgi);
    bl->addWidget(lblCevap, 2, 0);
    bl->addWidget(memCevap, 3, 0, 1, 2);
    pnlStatu = new QGroupBox(dfS("Statü"), tabBilgi);
    pnlStatu->setObjectName(QStringLiteral("pnlStatu"));
    auto *sl = new QHBoxLayout(pnlStatu);
    auto *cbSt = new DBComboBox(pnlStatu);
    cbSt->setObjectName(QStringLiteral("cbBEL_STATU"));
    cbSt->setValueList(QStringLiteral("cxKFStatu"));
    cbSt->setDataBinding(QForm, QStringLiteral("BEL_STATU"));
    // The status is shown here but changed by the buttons beside it, because setStatus() also
    // records the person and the time.
    cbSt->link().setReadOnly(true);
    sl->addWidget(cbSt);
    btnOnayla = AddFormButton(pnlStatu, sl, "btnOnayla", QStringLiteral("Onayla"), [this] { setStatus(60); });
    btnRed = AddFormButton(pnlStatu, sl, "btnRed", QStringLiteral("Red"), [this] { setStatus(90); });
    btnDuzelt = AddFormButton(pnlStatu, sl, "btnDuzelt", dfS("Düzeltme İste"), [this] { setStatus(30); });
    bl->addWidget(pnlStatu, 4, 0, 1, 2);
    // The first note box is bound to a different column by type: BEL_ACIKLAMA for types with a
    // status, BEL_ACIKLAMA1 for the others. The second box writes BEL_ACIKLAMA2 for both.
    if (isStatusType()) {
        memNot1->setDataBinding(QForm, QStringLiteral("BEL_ACIKLAMA"));
        lblNot1->setText(dfS("Arıza Açıklaması"));
        lblNot2->setText(dfS("Ek Bilgiler - Araca ait bilinmesi gerekenler, Servis ziyaretleri, Bakımları yazılmalıdır"));
    } else {
        memNot1->setDataBinding(QForm, QStringLiteral("BEL_ACIKLAMA1"));
        lblCevap->hide();
        memCevap->hide();
        pnlStatu->hide();
    }
    tabs->addTab(tabBilgi, dfS("Form Bilgileri"));

    tabKontrol = new QWidget(tabs);
    auto *kl = new QVBoxLayout(tabKontrol);
    gridCevap = DatasetGrid(tabKontrol, "gridCevap", QCevap, m_write);
    kl->addWidget(gridCevap);
    // The page is built for all types and merely not added as a tab for some, because reload() and
    // save() use gridCevap without testing for it. The same holds for the parts page and
    // gridParca. Hiding it keeps the unused page from showing on top of the tabs.
    if (m_type == 1 || m_type == 2 || m_type == 3) tabs->addTab(tabKontrol, dfS("Kontrol Noktaları"));
    else tabKontrol->hide();

    tabParca = new QWidget(tabs);
    auto *pl = new QVBoxLayout(tabParca);
    auto *pb = new QHBoxLayout;
    btnParcaEkle = AddFormButton(tabParca, pb, "btnParcaEkle", dfS("Parça Ekle"), [this] { addPart(); });
    btnParcaExcel = AddFormButton(tabParca, pb, "btnParcaExcel", QStringLiteral("Excele Aktar"),
                                  [this] { ExportGrid(QStringLiteral("E"), gridParca, true); });
    pb->addStretch();
    pl->addLayout(pb);
    gridParca = DatasetGrid(tabParca, "gridParca", QParca, m_write);
    gridParca->setFooterVisible(true);
    pl->addWidget(gridParca);
    if (isStatusType()) tabs->addTab(tabParca, dfS("Parça Listesi"));
    else tabParca->hide();

    tabHasar = new QWidget(tabs);
    auto *hl = new QGridLayout(tabHasar);
    int hr = 0;
    for (const auto &[f, c] : QList<QPair<const char *, const char *>>{{"EKS_POLICE_NO", "Poliçe No"}, {"EKS_DOSYA_NO", "Dosya No"},
                                                                        {"EKS_HASAR_TRH", "Hasar Tarih"}, {"EKS_SIGORTA", "Sigorta Şirketi"},
                                                                        {"EKS_EKSPER_ADI", "Eksper Adı"}, {"EKS_EKSPER_TEL", "Eksper Tel"},
                                                                        {"EKS_EKSPER_EMAIL", "Eksper E-Mail"}, {"EKS_PERT_LIMIT", "Ekspertiz Tavanı"}}) {
        auto *e = new DBEdit(tabHasar);
        e->setObjectName(QStringLiteral("ed") + QLatin1String(f));
        e->setDataBinding(QForm, QLatin1String(f));
        hl->addWidget(new QLabel(dfS(c), tabHasar), hr, 0);
        hl->addWidget(e, hr++, 1);
    }
    // The insurance boxes are bound for all types, but only type 5 shows them.
    if (m_type == 5) tabs->addTab(tabHasar, dfS("Hasar Dosyası"));
    else tabHasar->hide();
    lay->addWidget(tabs, 1);

    btnSorgula = addLeftButton("btnSorgula", QStringLiteral("Merkezden Sorgula"), [this] { checkVehicle(); });
    btnDokuman = addLeftButton("btnDokuman", dfS("Dökümanlar"), [this] { openDocuments(); });
    btnYazdir = addLeftButton("btnYazdir", dfS("Yazdır"), [this] { printClick(); });
    btnKaydet = addButton("btnKaydet", QStringLiteral("&Kaydet"), [this] { save(); });
    btnVazgec = addButton("btnVazgec", dfS("&Vazgeç"), [this] { cancelChanges(); });
    btnKapat = addButton("btnKapat", QStringLiteral("Kapa&t"), [this] { closeClick(); });
    // Every way out refuses while the form, its parts or its answers hold a change.
    setCloseRule(RefuseUnsaved({QForm, QParca, QCevap}));

    for (QPushButton *b : {btnKaydet, btnOnayla, btnRed, btnDuzelt, btnParcaEkle}) b->setEnabled(m_write);
    // Must follow the loop above, which enables the button by the write right alone; here it also
    // needs a stock picker to be there.
    btnParcaEkle->setEnabled(m_write && bool(Neighbours().pickStockItem));
    btnDokuman->setEnabled(bool(Neighbours().showDocuments));
    resize(1150, 760);
}

// Reads the whole form again and drops unsaved changes. The order matters: the header decides
// m_exists and the lock, the stored answers decide which statement QCevap runs, and the staff list
// has to be open before the name labels are filled.
void TFormBelgeForm::reload()
{
    // Lets guardEdit() and headerIntoEdit() return at once, so that refilling the datasets is not
    // taken for the user's edit.
    m_reloading = true;
    reopenHeader();
    applyLock();
    if (m_exists) {
        // Number and dealer are not among the columns that the save writes to the header, so a
        // value typed there would be lost.
        if (QForm->findField(QStringLiteral("BEL_ID"))) QForm->field(QStringLiteral("BEL_ID")).setReadOnly(true);
        if (QForm->findField(QStringLiteral("BEL_BAYI"))) QForm->field(QStringLiteral("BEL_BAYI")).setReadOnly(true);
        lblModelAdi->setText(QForm->field(QStringLiteral("MODEL_ADI")).asString());
        lblBayiAdi->setText(QForm->field(QStringLiteral("BAYI_ADI")).asString());
    }

    // Answers: the questions of the type when the form has none yet, else the answered ones.
    const int answers =
        m_exists ? SelectValue(QStringLiteral("SELECT COUNT(*) FROM BELGEFORMCEVAP WHERE BEL_ID = :I"), {{"I", m_no}}, 0).toInt()
                 : 0;
    QCevap->close();
    // A form without stored answers gets the active questions of its type as rows with empty
    // BS_DEGER and BS_BILGI. The casts give those empty columns and BEL_ID the types that the
    // second statement reads from the tables, so both variants deliver the same fields.
    if (answers == 0)
        QCevap->setSql(QStringLiteral(
            "SELECT CAST(:BEL_ID AS integer) AS BEL_ID, Q.BS_ID, Q.BS_SIRA_NO, Q.BS_SORU_NO, Q.BS_SORU_TEXT, Q.BS_PARENT, "
            "NULL::smallint AS BS_DEGER, NULL::varchar(255) AS BS_BILGI FROM BELGEFORMSORU Q "
            "WHERE Q.BS_BELGE_TIP = :TIP AND Q.BS_AKTIF = 1 AND :BEL_ID > 0 ORDER BY Q.BS_SIRA_NO"));
    else
        QCevap->setSql(QStringLiteral(
            "SELECT C.BEL_ID, Q.BS_ID, Q.BS_SIRA_NO, Q.BS_SORU_NO, Q.BS_SORU_TEXT, Q.BS_PARENT, C.BS_DEGER, C.BS_BILGI "
            "FROM BELGEFORMCEVAP C JOIN BELGEFORMSORU Q ON Q.BS_ID = C.BS_ID WHERE C.BEL_ID = :BEL_ID ORDER BY Q.BS_SIRA_NO"));
    // A missing form passes -1. The question statement also asks for BEL_ID > 0, so it returns no
    // rows then instead of questions that belong to no form.
    QCevap->setParam(QStringLiteral("BEL_ID"), m_exists ? m_no : -1);
    QCevap->setParam(QStringLiteral("TIP"), m_type);
    QCevap->open();
    // Captions, value list and read-only marks are set after each opening, because the statement
    // of QCevap can change from one load to the next, and ApplyFieldCaptions() then carries them
    // over to the grid.
    SetFieldCaption(QCevap, "BS_SORU_NO", "No");
    SetFieldCaption(QCevap, "BS_SORU_TEXT", "Soru");
    SetFieldCaption(QCevap, "BS_DEGER", "UYGUN");
    SetFieldCaption(QCevap, "BS_BILGI", "GÖRÜLEN AKSAKLIK");
    QCevap->field(QStringLiteral("BS_DEGER")).setValueList(QStringLiteral("cxRepCheckBox"));
    for (const char *f : {"BEL_ID", "BS_ID", "BS_SIRA_NO", "BS_PARENT"}) QCevap->field(QLatin1String(f)).setVisible(false);
    for (const char *f : {"BS_SORU_NO", "BS_SORU_TEXT"}) QCevap->field(QLatin1String(f)).setReadOnly(true);
    ApplyFieldCaptions(gridCevap, QCevap);

    // Types without a parts list open QParca empty, so the captions and footer sums below still
    // find their columns.
    reopenStaffAndLines(isStatusType());
    if (m_exists) {
        lblPersonel->setText(staffName(QForm->value(QStringLiteral("BEL_PER_KOD"))));
        if (lblOnaylayan) lblOnaylayan->setText(staffName(QForm->value(QStringLiteral("BEL_ONAY_PER"))));
    }
    ApplyFieldCaptions(gridParca, QParca);
    for (const char *f : {"TUTAR", "TUTAR2", "NET_TUTAR"})
        gridParca->setFooterSummary(QLatin1String(f), SummaryKind::Sum, QStringLiteral("#,##0.00"));
    tabs->setCurrentWidget(isStatusType() ? tabParca : tabKontrol);
    m_reloading = false;
}

// A form of type 2 takes no change at all, whatever its status. For the others the empty text
// leaves the decision to the status.
QString TFormBelgeForm::fixedRefusal() const { return m_type == 2 ? dfS("Değişiklik yapılamaz!") : QString(); }

// Returns true only when the changes were written and the form was read again. On false the
// pending changes are left alone, so the user can correct them and save once more.
bool TFormBelgeForm::save()
{
    if (!m_exists || !m_write || !hasPendingChanges()) return false;
    // The change stamp needs the header in edit even if only a line or an answer was changed.
    // Going into edit also runs guardEdit(), which stops the save when the stored status has
    // moved.
    if (!QForm->isEditing()) QForm->edit();
    const QString chassis = QForm->field(QStringLiteral("BEL_SASE_NO")).asString();
    // Vehicle data that disagree do not block the save but need a Yes. With another answer the
    // vehicle's card is opened for comparison and nothing is written.
    if (!CheckVehicleAgainstCentre(chassis, QForm->field(QStringLiteral("BEL_MODEL")).asString(),
                                   QForm->field(QStringLiteral("BEL_TRAFIK_TRH")).asDateTime())) {
        if (Ui().ask(MsgKind::Warning, dfS("Araç bilgileri uyumsuz.! (Model yada Trafiğe Çıkış Tarihi). Kaydetmek istiyor musunuz?"),
                     BtnYesNoCancel) != Answer::Yes) {
            openVehicleCard();
            return false;
        }
    }
    stampChange();
    // An empty form date becomes the server's current day at midnight, so the clock of the
    // workstation plays no part.
    if (QForm->field(QStringLiteral("BEL_TARIH")).isNull()) QForm->setValue(QStringLiteral("BEL_TARIH"), QDateTime(ServerToday(), QTime()));
    // Text still standing in an open cell is moved into its row before the datasets are written;
    // it would otherwise be missing from the save.
    gridParca->commitEdits();
    gridCevap->commitEdits();
    // The reload may follow only a successful write, since it throws away whatever is still
    // pending.
    if (!SaveCachedDatasets(MainConnection(), {QForm, QParca, QCevap})) return false;
    reload();
    return true;
}

// Approves (60), refuses (90) or sends back for correction (30), and saves at once. The checks
// come before the header is touched, so a missing answer or an unusable personnel code leaves the
// form as it was.
void TFormBelgeForm::setStatus(int status)
{
    if (!m_exists || !m_write || !isStatusType()) return;
    // An approval may go without an answer; a refusal or a correction request has to tell the
    // dealer something, in at least four characters.
    if (status != 60 && !StatusAnswerLongEnough(memCevap->toPlainText())) {
        ShowWarning(dfS("Lütfen Cevap giriniz!"));
        tabs->setCurrentWidget(tabBilgi);
        memCevap->setFocus();
        return;
    }
    int person = 0;
    // BEL_STATU_KISI is stored as a number, so a personnel code that cannot be turned into one
    // stops the change here.
    if (!PersonnelCodeNumber(CurrentUser.per_kod, person)) {
        ShowError(QStringLiteral("Hata:'") + CurrentUser.per_kod + dfS("' geçerli bir tamsayı değil"));
        return;
    }
    // The text is taken from the box before the header goes into edit and is then written if the
    // field differs, so an answer that the box has not yet handed over is saved as well.
    const QString answer = memCevap->toPlainText();
    // Has to come before BEL_STATU is set: guardEdit() compares the loaded status with the stored
    // one and would take the new value for somebody else's change.
    headerIntoEdit();
    if (QForm->field(QStringLiteral("BEL_CEVAP")).asString() != answer) QForm->setValue(QStringLiteral("BEL_CEVAP"), answer);
    QForm->setValue(QStringLiteral("BEL_STATU"), status);
    QForm->setValue(QStringLiteral("BEL_STATU_KISI"), person);
    QForm->setValue(QStringLiteral("BEL_STATU_TRH"), ServerNow());
    save();
}

void TFormBelgeForm::addPart()
{
    // The price is filled in for all types with a parts list, also for type 4, whose grid hides it
    // but whose printout has a unit price column.
    if (isStatusType()) addPickedPart(true);
}

void TFormBelgeForm::openVehicleCard()
{
    const QString chassis = QForm->field(QStringLiteral("BEL_SASE_NO")).asString();
    if (!chassis.isEmpty()) ShowVehicleCard(chassis, false);
}

// Makes the same comparison as save() but changes nothing; on a disagreement it opens the
// vehicle's card so the two can be compared.
void TFormBelgeForm::checkVehicle()
{
    if (!m_exists) return;
    if (CheckVehicleAgainstCentre(QForm->field(QStringLiteral("BEL_SASE_NO")).asString(), QForm->field(QStringLiteral("BEL_MODEL")).asString(),
                                  QForm->field(QStringLiteral("BEL_TRAFIK_TRH")).asDateTime())) {
        ShowInfo(dfS("Araç bilgileri kontrol edilmiştir."));
        return;
    }
    ShowWarning(dfS("Araç bilgileri uyumsuz. (Model yada Trafiğe Çıkış Tarihi)!"));
    openVehicleCard();
}

void TFormBelgeForm::openDocuments()
{
    if (m_exists && Neighbours().showDocuments) Neighbours().showDocuments(107, m_no, 0, 0);
}

void TFormBelgeForm::closeClick()
{
    // "Kapa&t" returns the form's number; any other way out returns -1.
    if (closeForm(QDialog::Accepted)) m_result = m_exists && m_no > 0 ? m_no : -1;
}

// Builds the printout from the loaded datasets and the name labels, not from a new query, so it
// shows what the editor holds at that moment. Types 4, 5 and 7 print the parts table; the others
// print the questions with their answers.
PrintDocument TFormBelgeForm::printDocument() const
{
    PrintDocument d;
    d.title = DocumentPrintTitle(m_type);
    d.bands << PrintBand{PrintBand::Title, 0, d.title};
    auto line = [&](const QString &t) { d.bands << PrintBand{PrintBand::Criteria, 0, t}; };
    const auto v = [this](const char *f) { return QForm->field(QLatin1String(f)).asString(); };
    line(dfS("Form No: ") + v("BEL_ID") + dfS("    Tarih: ") + v("BEL_TARIH") + dfS("    Bayi: ") + v("BEL_BAYI") + QStringLiteral(" ") +
         lblBayiAdi->text());
    line(dfS("Araç Sahibi: ") + v("BEL_CARI_AD") + dfS("    İrtibat: ") + v("BEL_CARI_IRT") + dfS("    Tel: ") + v("BEL_CARI_TEL1"));
    line(dfS("Plaka: ") + v("BEL_PLAKA") + dfS("    Şase: ") + v("BEL_SASE_NO") + dfS("    Model: ") + v("BEL_MODEL") + QStringLiteral(" ") +
         lblModelAdi->text() + dfS("    Model Yılı: ") + v("BEL_MODEL_YIL") + dfS("    Araç Yaşı: ") + v("BEL_ARAC_YAS") +
         dfS("    Km: ") + v("BEL_KM"));
    const int age = QForm->field(QStringLiteral("BEL_ARAC_YAS")).asInteger();
    if (m_type == 4 || m_type == 5 || m_type == 7) {
        line(dfS("Arıza Açıklaması: ") + v("BEL_ACIKLAMA"));
        // Type 4 prints six columns; types 5 and 7 add five more for percents, amounts and the net
        // total.
        const bool prices = m_type != 4;
        d.columns = {{dfS("Parça No"), 18}, {dfS("Parça Adı"), 30}, {dfS("Miktar"), 8, Qt::AlignRight}, {dfS("Birim Fiyat"), 12, Qt::AlignRight},
                     {dfS("Sipariş No"), 12}, {dfS("Sipariş Tarih"), 12}};
        if (prices)
            d.columns << PrintColumn{dfS("Bayi İsk%"), 8, Qt::AlignRight} << PrintColumn{dfS("Bayi Destek"), 11, Qt::AlignRight}
                      << PrintColumn{dfS("Norva İsk%"), 8, Qt::AlignRight} << PrintColumn{dfS("Norva Destek"), 11, Qt::AlignRight}
                      << PrintColumn{dfS("Toplam"), 12, Qt::AlignRight};
        d.bands << PrintBand{PrintBand::ColumnHeader};
        double sum1 = 0, sum2 = 0, sumNet = 0;
        for (int r = 0; r < QParca->recordCount(); ++r) {
            const auto val = [&](const char *f) { return QParca->rowValue(r, QLatin1String(f)); };
            // The amounts are worked out again from quantity, price and percents. The sums below
            // add these unrounded values, so a printed total can differ by a cent from the sum of
            // the rounded lines.
            const auto a = DocumentLineFigures(val("KALEM_MIKTAR").toDouble(), val("KALEM_FIYAT").toDouble(), val("ISK_ORAN").toDouble(),
                                               val("ISK_ORAN2").toDouble());
            QStringList cells{val("KALEM_KOD").toString(), val("KALEM_AD").toString(), QString::number(val("KALEM_MIKTAR").toDouble()),
                              dfNumber(val("KALEM_FIYAT").toDouble()), val("SIP_NO").isNull() ? QString() : QString::number(val("SIP_NO").toDouble(), 'f', 0),
                              val("SIP_TARIH").toDate().toString(QStringLiteral("dd.MM.yyyy"))};
            if (prices)
                cells << QString::number(val("ISK_ORAN").toDouble()) << dfNumber(a.tutar) << QString::number(val("ISK_ORAN2").toDouble())
                      << dfNumber(a.tutar2) << dfNumber(a.net);
            sum1 += a.tutar;
            sum2 += a.tutar2;
            sumNet += a.net;
            d.bands << PrintBand{PrintBand::Detail, 0, {}, cells};
        }
        if (prices) {
            // The cell numbers follow the eleven columns of the priced layout: 7 is the dealer's
            // amount, 9 the distributor's and 10 the net total. Adding or moving a column above
            // means changing them here.
            QStringList cells(d.columns.size());
            cells[0] = QStringLiteral("Toplam");
            cells[7] = dfNumber(sum1);
            cells[9] = dfNumber(sum2);
            cells[10] = dfNumber(sumNet);
            d.bands << PrintBand{PrintBand::Summary, 0, {}, cells};
        }
        line(dfS("Ek Bilgiler: ") + v("BEL_ACIKLAMA2"));
        line(dfS("Merkez Cevap: ") + v("BEL_CEVAP"));
        line(dfS("Yetkili Servis: ") + v("BEL_BAYI") + QStringLiteral(" ") + lblBayiAdi->text() + dfS("    Hazırlayan: ") + lblPersonel->text());
    } else {
        d.columns = {{QStringLiteral("No"), 8}, {QStringLiteral("Soru"), 60}, {QStringLiteral("UYGUN"), 10}, {dfS("AÇIKLAMA"), 40}};
        d.bands << PrintBand{PrintBand::ColumnHeader};
        for (int r = 0; r < QCevap->recordCount(); ++r) {
            const QString no = QCevap->rowValue(r, QStringLiteral("BS_SORU_NO")).toString();
            const QString text = PrintedQuestionText(QCevap->rowValue(r, QStringLiteral("BS_SORU_TEXT")).toString(), age);
            // A question without a number is a heading for the questions after it, so it prints as
            // a group line and has no answer.
            if (no.isEmpty()) {
                d.bands << PrintBand{PrintBand::GroupHeader, 0, text};
                continue;
            }
            const QVariant ok = QCevap->rowValue(r, QStringLiteral("BS_DEGER"));
            // No answer prints as blank, 1 as UYGUN and any other value as a dash, so an open
            // question can be told from a negative one.
            d.bands << PrintBand{PrintBand::Detail, 0, {}, {no, text, ok.isNull() ? QString() : (ok.toInt() == 1 ? QStringLiteral("UYGUN") : QStringLiteral("-")),
                                                             QCevap->rowValue(r, QStringLiteral("BS_BILGI")).toString()}};
        }
        line(dfS("İşlem Tarihi: ") + v("BEL_SERVIS_TRH") + dfS("    Referans No: ") + v("BEL_ISEMRI"));
        line(dfS("Notlar: ") + v("BEL_ACIKLAMA1") + QStringLiteral("  ") + v("BEL_ACIKLAMA2"));
        line(dfS("Servis Onayı: ") + lblPersonel->text() + dfS("                    Müşteri Onayı:"));
    }
    return d;
}

void TFormBelgeForm::printClick()
{
    if (!m_exists) return;
    PreviewDocument(printDocument(), this);
}

int ShowDocumentForm(int formType, int formNo)
{
    // Right H or form type 0 opens nothing and gives -1. The same value remains when the editor
    // fails with an exception before it returns a result.
    if (Rights::Is(CurrentUser.isemri, "H") || formType == 0) return -1;
    int result = -1;
    RunGuarded([&] {
        TFormBelgeForm f(formType, formNo, QApplication::activeModalWidget());
        Ui().execDialog(&f);
        result = f.result();
    });
    return result;
}

// ================================================================= reports

TFormRaporBelgeForm5::TFormRaporBelgeForm5(int formType, const QString &caption, QWidget *parent)
    : TFormRaporStandart(parent), m_type(formType)
{
    setObjectName(QStringLiteral("FormRaporBelgeForm5"));
    setWindowTitle(caption + dfS(" Raporları"));
    auto *cl = criteriaLayout();
    edTarih1 = OptionalDateBox(pnlCriteria, "edTarih1");
    edTarih2 = OptionalDateBox(pnlCriteria, "edTarih2");
    cbStatu = new QComboBox(pnlCriteria);
    cbStatu->setObjectName(QStringLiteral("cbStatu"));
    dfStatusChoices(cbStatu);
    chkDetay = new QCheckBox(dfS("Parça Detayı"), pnlCriteria);
    chkDetay->setObjectName(QStringLiteral("chkDetay"));
    cl->addWidget(new QLabel(dfS("Tarih"), pnlCriteria));
    cl->addWidget(edTarih1);
    cl->addWidget(edTarih2);
    cl->addWidget(new QLabel(dfS("Statü"), pnlCriteria));
    cl->addWidget(cbStatu);
    cl->addWidget(chkDetay);
    cl->addStretch();
    // Removes the handlers already connected to this button, so a click runs this report's own
    // statement and nothing else.
    disconnect(btnList, nullptr, nullptr, nullptr);
    connect(btnList, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnListClick(); }); });
}

namespace {
// A date counts as set when it is a real date (past day 100 of the old day count).
bool dfDateSet(const QDateEdit *e) { return e->date() > QDate(1899, 12, 30).addDays(100); }

// The date range of both reports: from the first day's start to the last day at 23:59:59.
void dfDateRange(QString &sql, QVariantMap &p, const QDateEdit *from, const QDateEdit *to)
{
    // Either end may be left open. The conditions begin with AND, so the statement must already
    // have its WHERE, and a parameter is added only together with its condition. The upper limit
    // takes in the whole last day: a form dated 14:30 on that day is still found.
    if (dfDateSet(from)) {
        sql += QStringLiteral(" AND F.BEL_TARIH >= :T1");
        p[QStringLiteral("T1")] = QDateTime(from->date(), QTime());
    }
    if (dfDateSet(to)) {
        sql += QStringLiteral(" AND F.BEL_TARIH <= :T2");
        p[QStringLiteral("T2")] = QDateTime(to->date(), QTime(23, 59, 59));
    }
}

// Runs a report's statement into its query, with the captions of the form columns both show.
void dfList(Dataset *q, const QString &sql, const QVariantMap &p)
{
    q->close();
    q->setSql(sql);
    // The query is used again for each listing, so a date or status from the previous run must not
    // stay behind when its condition is no longer in the statement.
    q->clearParams();
    for (auto it = p.begin(); it != p.end(); ++it) q->setParam(it.key(), it.value());
    q->open();
    // Captions follow the opening because the fields come with the statement that was just set.
    SetFieldCaption(q, "BEL_ID", "Form No");
    SetFieldCaption(q, "BEL_BAYI", "Bayi");
    SetFieldCaption(q, "SER_ADI", "Bayi Adı");
    SetFieldCaption(q, "BEL_TARIH", "Tarih", "dd.MM.yyyy");
}
}

void TFormRaporBelgeForm5::btnListClick()
{
    // With detail there is one row per part line, otherwise one per form with its support summed.
    // Both use an inner join, so a form without part lines appears in neither.
    const bool detail = chkDetay->isChecked();
    QString sql = QStringLiteral(
        "SELECT F.BEL_ID, F.BEL_BAYI, S.SER_ADI, F.BEL_TARIH, F.BEL_SASE_NO, F.BEL_PLAKA, F.BEL_MODEL, M.ARC_MODEL_ADI, "
        "F.BEL_CARI_AD, F.BEL_STATU, F.BEL_STATU_TRH, ");
    if (detail)
        sql += QStringLiteral("D.SIRA_NO, D.KALEM_KOD, D.KALEM_AD, D.KALEM_MIKTAR, D.TESLIM_MIKTAR, "
                              "D.KALEM_MIKTAR - COALESCE(D.TESLIM_MIKTAR, 0) AS KALAN_MIKTAR, D.KALEM_FIYAT, D.ISK_ORAN, D.TUTAR, "
                              "D.ISK_ORAN2, D.TUTAR2, COALESCE(D.TUTAR, 0) - COALESCE(D.TUTAR2, 0) AS DESTEK_TOPLAM, "
                              "COALESCE(D.ISK_ORAN, 0) + COALESCE(D.ISK_ORAN2, 0) AS MUSTERI_ISK, "
                              "D.KALEM_MIKTAR * D.KALEM_FIYAT * (100 - COALESCE(D.ISK_ORAN, 0) - COALESCE(D.ISK_ORAN2, 0)) / 100 AS MUSTERI_TUTAR "
                              "FROM BELGEFORM F JOIN BELGEFORMD D ON D.BEL_ID = F.BEL_ID ");
    else
        sql += QStringLiteral("X.DESTEK_TOPLAM FROM BELGEFORM F JOIN (SELECT BEL_ID, SUM(COALESCE(TUTAR, 0) - COALESCE(TUTAR2, 0)) AS DESTEK_TOPLAM "
                              "FROM BELGEFORMD GROUP BY BEL_ID) X ON X.BEL_ID = F.BEL_ID ");
    sql += QStringLiteral("LEFT JOIN MODEL M ON M.ARC_MODEL_KODU = F.BEL_MODEL LEFT JOIN SERVISLR S ON S.SER_KOD = F.BEL_BAYI "
                          "WHERE F.BEL_TIP = :TIP");
    QVariantMap p{{QStringLiteral("TIP"), m_type}};
    dfDateRange(sql, p, edTarih1, edTarih2);
    // The empty choice has invalid data and leaves the status out, so forms of all statuses are
    // listed.
    if (cbStatu->currentData().isValid()) {
        sql += QStringLiteral(" AND F.BEL_STATU = :ST");
        p[QStringLiteral("ST")] = cbStatu->currentData().toInt();
    }
    sql += detail ? QStringLiteral(" ORDER BY F.BEL_ID, D.SIRA_NO") : QStringLiteral(" ORDER BY F.BEL_ID");
    dfList(Query1, sql, p);
    SetFieldCaption(Query1, "BEL_STATU", "Statü");
    SetFieldCaption(Query1, "KALAN_MIKTAR", "Kalan Miktar");
    SetFieldCaption(Query1, "MUSTERI_ISK", "Müşteri İsk.%");
    SetFieldCaption(Query1, "MUSTERI_TUTAR", "Müşteri Tutar", "#,##0.00");
    SetFieldCaption(Query1, "DESTEK_TOPLAM", "Destek Tutar", "#,##0.00");
    Query1->field(QStringLiteral("BEL_STATU")).setValueList(QStringLiteral("cxKFStatu"));
    ApplyFieldCaptions(cxGrid1DBTableView1, Query1);
}

TFormRaporBelgeForm::TFormRaporBelgeForm(QWidget *parent) : TFormRaporStandart(parent)
{
    setObjectName(QStringLiteral("FormRaporBelgeForm"));
    setWindowTitle(dfS("Otobüs 1000 Km Bakım Formu Cevapları"));
    auto *cl = criteriaLayout();
    edTarih1 = OptionalDateBox(pnlCriteria, "edTarih1");
    edTarih2 = OptionalDateBox(pnlCriteria, "edTarih2");
    cl->addWidget(new QLabel(dfS("Tarih"), pnlCriteria));
    cl->addWidget(edTarih1);
    cl->addWidget(edTarih2);
    cl->addStretch();
    // As in the other report, the handlers already on the button are removed before its own is
    // connected.
    disconnect(btnList, nullptr, nullptr, nullptr);
    connect(btnList, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnListClick(); }); });
}

void TFormRaporBelgeForm::btnListClick()
{
    // Lists what was found wrong on forms of type 2: answers of 0, and answers of any value that
    // carry a remark. A question with neither a value nor a remark is left out. The second join to
    // BELGEFORMSORU fetches the parent question as the group name and is a left join, so questions
    // without a parent stay in.
    QString sql = QStringLiteral(
        "SELECT F.BEL_ID, F.BEL_BAYI, S.SER_ADI, F.BEL_TARIH, F.BEL_SASE_NO, F.BEL_PLAKA, F.BEL_MODEL, M.MODEL AS ANA_MODEL, "
        "M.ARC_MODEL_ADI, Q.BS_SIRA_NO, P.BS_SORU_TEXT AS ANA_GRUP, Q.BS_SORU_TEXT, C.BS_DEGER, C.BS_BILGI "
        "FROM BELGEFORM F JOIN BELGEFORMCEVAP C ON C.BEL_ID = F.BEL_ID JOIN BELGEFORMSORU Q ON Q.BS_ID = C.BS_ID "
        "LEFT JOIN BELGEFORMSORU P ON P.BS_ID = Q.BS_PARENT LEFT JOIN MODEL M ON M.ARC_MODEL_KODU = F.BEL_MODEL "
        "LEFT JOIN SERVISLR S ON S.SER_KOD = F.BEL_BAYI "
        "WHERE F.BEL_TIP = 2 AND (C.BS_DEGER = 0 OR COALESCE(C.BS_BILGI, '') <> '')");
    QVariantMap p;
    dfDateRange(sql, p, edTarih1, edTarih2);
    sql += QStringLiteral(" ORDER BY F.BEL_ID, Q.BS_SIRA_NO");
    dfList(Query1, sql, p);
    SetFieldCaption(Query1, "ANA_GRUP", "Ana Grup");
    SetFieldCaption(Query1, "BS_SORU_TEXT", "Soru");
    SetFieldCaption(Query1, "BS_DEGER", "Değer");
    SetFieldCaption(Query1, "BS_BILGI", "Görülen Aksaklık");
    ApplyFieldCaptions(cxGrid1DBTableView1, Query1);
}

// The report window deletes itself when closed. FormCreate() is called by hand between
// construction and showing, so it runs on the finished object; the answer report below follows the
// same steps.
void ShowDocumentFormReport(int formType, const QString &caption)
{
    RunGuarded([&] {
        auto *f = new TFormRaporBelgeForm5(formType, caption, WorkshopWindowOwner());
        f->setAttribute(Qt::WA_DeleteOnClose);
        f->FormCreate();
        f->show();
    });
}

void ShowDocumentFormAnswerReport()
{
    RunGuarded([] {
        auto *f = new TFormRaporBelgeForm(WorkshopWindowOwner());
        f->setAttribute(Qt::WA_DeleteOnClose);
        f->FormCreate();
        f->show();
    });
}
