/*
 * Edits one warranty claim in a modal form: header, lines and manager approval are three datasets
 * with cached updates, shown beside read-only lists that take their parameters from the header.
 * Showing the form opens the header, whose afterOpen hook opens the dependent lists and works out
 * the warnings, and then the lines and the approval. The decision buttons check warranty, amounts
 * and rights and change the header in memory; save() validates and writes the three datasets
 * together. Editing a line or the approval first puts the header in edit, which is where rights
 * are checked and the screen lock is raised.
 */
#include "claims/claim_editor.h"

#include "claims/claims_services.h"
#include "core/app/application.h"
#include "core/forms/form_building.h"
#include "core/data/field_roles.h"
#include "core/data/value_lists.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/db/query_helpers.h"
#include "core/dm/data_module.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_view.h"
#include "core/pickers/br_kart.h"
#include "core/pickers/kart_liste_br.h"
#include "core/print/report_print.h"
#include "core/runtime/runtime_state.h"
#include "core/runtime/user_rights.h"
#include "core/services/neighbours.h"
#include "core/services/screen_lock.h"
#include "core/text/text_helpers.h"
#include "core/ui/clock.h"
#include "core/ui/data_editors.h"
#include "core/ui/save_datasets.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"
#include "workshop/vehicle_frame_services.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <cmath>
#include <tuple>

namespace {

// Decodes UTF-8. The caption tables in this file are plain char arrays with Turkish letters, and
// reading them as Latin-1 would split each such letter into two wrong characters.
const QString S(const char *t) { return QString::fromUtf8(t); }

// Tests the first letter of a warranty type, upper-cased, against a set of letters. With "ADEPSTU"
// the type "E" matches and "G" does not; an empty type matches no set. Just the first letter
// counts here, whereas other places compare the whole type, for example with "U".
bool firstIn(const QString &type, const char *letters)
{
    return !type.isEmpty() && QString::fromLatin1(letters).contains(type.at(0).toUpper());
}

// A date that a form can rely on: null and the zero date (below day 1000 of the calendar of
// the claims) read as "none".
QDate validDate(const QVariant &v)
{
    // Callers test isValid() on the result and drop a comparison when a date is missing, so a null
    // or zero date cannot count as a very old date and raise a false expiry warning.
    if (v.isNull()) return {};
    const QDate d = v.toDateTime().date();
    // The comparison is strict: 26 September 1902 itself still reads as no date, and the next day
    // is the first one accepted.
    return d.isValid() && d > QDate(1902, 9, 26) ? d : QDate();
}

// Creates a dataset that belongs to the owner and gives it its name and SQL without opening it.
// Read-only is the default, so the datasets the user may change pass false and then get their
// write statements separately.
Dataset *makeDataset(QObject *owner, const char *name, const QString &sql, bool readOnly = true)
{
    auto *d = new Dataset(owner);
    d->setObjectName(QLatin1String(name));
    d->setSql(sql);
    d->setReadOnly(readOnly);
    return d;
}

// UPDATE/INSERT/DELETE statements over every data column of a table, keyed by `keys`.
void setTableStatements(Dataset *d, const QString &table, const QStringList &keys, const QStringList &skip = {})
{
    // The field list has to be known before the loop, because the column lists of the statements
    // are built from it and the dataset has not been opened yet.
    d->describeFields();
    QStringList sets, cols, vals, where;
    for (int i = 0; i < d->fieldCount(); ++i) {
        const QString n = d->fieldAt(i).name();
        // Columns that are not plain data, and those named in skip, stay out of the statements.
        // The lines use skip for TEDARIK, which their SELECT takes from STOK; CLAIMI is not given
        // such a column to write.
        if (d->fieldAt(i).kind() != FieldKind::Data || skip.contains(n)) continue;
        cols << n;
        vals << QStringLiteral(":") + n;
        // Key columns go into the INSERT but not into the SET list, so an update leaves the
        // identity of a row alone.
        if (!keys.contains(n)) sets << n + QStringLiteral(" = :") + n;
    }
    // The row is found by the key values it had when read. For the approval this gives "CO_BAYI =
    // :OLD_CO_BAYI AND CO_CLAIMNO = :OLD_CO_CLAIMNO", used by both the UPDATE and the DELETE.
    for (const QString &k : keys) where << k + QStringLiteral(" = :OLD_") + k;
    d->setModifySql(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + sets.join(QStringLiteral(", "))
                    + QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND ")));
    d->setInsertSql(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + cols.join(QStringLiteral(", "))
                    + QStringLiteral(") VALUES (") + vals.join(QStringLiteral(", ")) + QStringLiteral(")"));
    d->setDeleteSql(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND ")));
}

// Creates an editor of the wanted kind bound to one field of a dataset. The object name matters:
// buildLayout, keyPressEvent and btnOnayIsteClick find or recognise widgets by names such as
// "edCL_BULTENNO" or "cbGrup", so renaming one breaks those places without a compile error.
template <class E>
E *editor(QWidget *parent, const QByteArray &name, Dataset *d, const char *field)
{
    auto *e = new E(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setDataBinding(d, QLatin1String(field));
    return e;
}

// Formats an amount with thousands separators and two decimals; the labels, the price notes and
// the printouts share it, so amounts look alike in all of them.
QString money(double v) { return FormatDisplayValue(v, QStringLiteral("#,##0.00")); }

// Fault-code type of claim code tables per header column (names on the claim form).
struct CodeName {
    const char *field;
    int type;
};

// A cell bound to a value list edits through a drop-down of the list's captions and stores
// the chosen item's value.
class ListCellDelegate : public QStyledItemDelegate {
public:
    // Keeps just the name of the list. The list itself is looked up when a cell is edited, so the
    // delegate holds no pointer that could go stale.
    ListCellDelegate(QString list, QObject *parent) : QStyledItemDelegate(parent), m_list(std::move(list)) {}
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *c = new QComboBox(parent);
        c->setObjectName(QStringLiteral("cbLineList"));
        // An unknown list name leaves the drop-down empty. Together with the index check in
        // setModelData this means the cell then keeps its value.
        if (const ValueList *vl = ValueLists::instance().find(m_list))
            for (const ValueListItem &it : vl->items()) c->addItem(it.caption, it.value);
        return c;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        const ValueList *vl = ValueLists::instance().find(m_list);
        // Selects by the stored value, not by the caption. A value outside the list gives index
        // -1, which shows no selection.
        static_cast<QComboBox *>(editor)->setCurrentIndex(vl ? vl->indexOf(index.data(FieldRole::Value)) : -1);
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        auto *c = static_cast<QComboBox *>(editor);
        // Without this check, opening and leaving a cell whose value is not in the list would
        // overwrite that value with an empty one.
        if (c->currentIndex() >= 0) model->setData(index, c->currentData(), Qt::EditRole);
    }

private:
    QString m_list;
};

} // namespace

// Registers the value lists of the claim screens, pairs of stored value and caption. The fields,
// combo boxes and cell delegates refer to them by name, so this has to run before such a name is
// looked up; the form's constructor calls it first.
void EnsureClaimValueLists()
{
    auto &lists = ValueLists::instance();
    // The first list stands for the whole set: if it exists, the function returns at once. Its
    // name must therefore stay registered by this function alone, or the lists below would be
    // skipped.
    if (lists.find(QStringLiteral("cxClStatuEdit"))) return;
    const QString none;
    // The ERP states as the editor names them. The decision methods compare the numbers: 0 is new,
    // 4 is concluded, and btnDuzeltClick treats values above 89 apart. statuCaption() reads its
    // texts from this list too.
    lists.put(QStringLiteral("cxClStatuEdit"),
              ValueLists::pairs({{0, S("Yeni")}, {11, S("Gönderildi")}, {12, S("Bekliyor")}, {4, S("Sonuçlandı")},
                                 {80, S("Manuel Faturalandı")}, {90, S("Ekipman Yaratılamadı")}, {91, S("İşemri Yaratılamadı")},
                                 {92, S("Claim Yaratılamadı")}, {98, S("İade (SAP de Silinecek)")}, {99, S("İade (SAP de Silindi)")}}));
    // Holds the same ten states as the list above, but words 90, 91, 92, 98 and 99 differently. A
    // new state has to be added to both.
    lists.put(QStringLiteral("cxClStatuListe"),
              ValueLists::pairs({{0, S("Yeni")}, {11, S("Gönderildi")}, {12, S("Bekliyor")}, {4, S("Sonuçlandı")},
                                 {80, S("Manuel Faturalandı")}, {90, S("Ekipman Gönderilemedi")}, {91, S("İşemri Gönderilemedi")},
                                 {92, S("Bayi Ödeme Gönderilemedi")}, {98, S("Sap den iade (silinecek)")},
                                 {99, S("Sap den iade (silindi)")}}));
    // The decision as the editor names it; an empty decision (also null) is a new claim.
    lists.put(QStringLiteral("cxClDurumEdit"),
              ValueLists::pairs({{QVariant(), S("Yeni")}, {none, S("Yeni")}, {S("B"), S("Kontrol Edildi")}, {S("O"), S("Onaylandı")},
                                 {S("R"), S("Red")}, {S("D"), S("Düzeltme Yapılacak")}, {S("U"), S("Düzeltildi")},
                                 {S("E"), S("Ekstre")}}));
    lists.put(QStringLiteral("cxClSonDurum"),
              ValueLists::pairs({{S("A"), S("Araç Bekleniyor")}, {S("Y"), S("YP Bekleniyor")}, {S("G"), S("Garanti Onayı Bekleniyor")},
                                 {S("M"), S("Müşteri Onayı Bekleniyor")}, {S("D"), S("Bakım/Onarım Devam Ediyor")},
                                 {S("T"), S("Onarım Tamamlandı")}}));
    // An empty state reads as "not sent" like "B"; the list selects it as an empty text.
    lists.put(QStringLiteral("cxClIletDrm"),
              ValueLists::pairs({{none, S("İletilmedi")}, {S("B"), S("İletilmedi")}, {S("G"), S("İletilecek")},
                                 {S("D"), S("İletildi")}, {S("O"), S("Onay")}, {S("R"), S("Red")}}));
    // The value "B", free of charge, changes the rules of a line: its accepted rate may be zero,
    // assign() sets its dealer payment to 0, and an approved claim cannot be saved until such a
    // part has a depot.
    lists.put(QStringLiteral("cxClTemin"), ValueLists::pairs({{S("S"), S("S-Stok")}, {S("P"), S("P-Sipariş")},
                                                               {S("D"), S("D-Diğer")}, {S("B"), S("B-Bedelsiz")}}));
    // Yes is 1 and no is 2. The value 0 is not a choice: ComputeClaimTotals takes 0 or null as a
    // question nobody has answered yet.
    lists.put(QStringLiteral("cxClEvetHayir"), ValueLists::pairs({{1, S("Evet")}, {2, S("Hayır")}}));
    lists.put(QStringLiteral("cxClDepo"), ValueLists::pairs({{none, none}, {S("4001"), S("4001")}, {S("4016"), S("4016")}}));
    // The value "02" is the one that calls for a PQR number of 12 characters; a line of another
    // kind loses its PQR number when it is posted.
    lists.put(QStringLiteral("cxClGmTip"), ValueLists::pairs({{S("01"), S("01-Garanti")}, {S("02"), S("02-Modifikasyon")}}));
    // Group 2 makes applicableWarrantyEnd() use the second warranty end date for the models
    // flagged by busModel.
    lists.put(QStringLiteral("cxClParcaGrup"),
              ValueLists::pairs({{1, S("Yürür Aksam Parçası")}, {2, S("Diğer Parça (Yürür aksam harici)")}}));
}

// Hands out a reference to the function that prints without a preview, so a caller can put another
// target in its place. The initial one sends the document to the system's default printer. It is a
// static, so a replacement applies to later forms as well.
std::function<bool(const PrintDocument &)> &TFormClaim2::printTarget()
{
    static std::function<bool(const PrintDocument &)> target = [](const PrintDocument &doc) {
        QPrinter printer(QPrinter::HighResolution);
        return PrintDocumentTo(doc, &printer);
    };
    return target;
}

// ---------------------------------------------------------------- creation

TFormClaim2::TFormClaim2(const TBayiRec &r, QWidget *parent) : EditorDialog(parent), rec(r)
{
    // The order of these steps is fixed: the value lists are named by the datasets' fields, and
    // the editors built by buildLayout bind to the datasets. No claim is read here; that waits for
    // the first showEvent.
    EnsureClaimValueLists();
    setObjectName(QStringLiteral("FormClaim2"));
    setWindowTitle(QStringLiteral("Garanti Talep Formu"));
    resize(1280, 860);
    defineDatasets();
    buildLayout();
    // The timers are created here but started elsewhere: blinking by the warning methods, the lock
    // renewal and the closing by showEvent, and the polling by requestWarrantyRefresh.
    m_blinkTimer = AppClock().createTimer([this] { blink(); });
    // Writes the lock again while the form stays open, with "E" while the header is being edited
    // and "V" while it is just viewed.
    m_lockTimer = AppClock().createTimer([this] {
        SetScreenLock(ScreenClaimEditor, QClaimM->isEditing() ? QStringLiteral("E") : QStringLiteral("V"), lockKey(),
                      lockText());
    });
    m_checkTimer = AppClock().createTimer([this] { checkTick(); });
    m_closeTimer = AppClock().createTimer([this] { tryClose(); }, true);
    setCloseRule([this] { return closeRule(); });
}

TFormClaim2::~TFormClaim2() = default;

// The claim number arrives as a double. Rounding, not cutting off, keeps a value such as
// 12344.9999999 at 12345. ShowClaimEditor computes the same key, and the two must agree or the
// lock it takes would not be the one renewed and released.
qint64 TFormClaim2::lockKey() const { return qint64(std::llround(rec.KayitNo)); }

// Creates the datasets with their SQL, write statements, field settings and hooks, and opens none
// of them. Parameters named like header columns, for example :CL_BAYI, are filled from the header
// row; those with other names, such as :BAYI, :KOD and :ORG, are set by hand before opening.
void TFormClaim2::defineDatasets()
{
    QClaimM = makeDataset(this, "QClaimM", QStringLiteral("SELECT * FROM CLAIMM WHERE CL_BAYI = :BAYI AND CL_CLAIMNO = :CLAIMNO"),
                          false);
    QClaimM->setParam(QStringLiteral("BAYI"), rec.BayiKod);
    QClaimM->setParam(QStringLiteral("CLAIMNO"), rec.KayitNo);
    setTableStatements(QClaimM, QStringLiteral("CLAIMM"), {QStringLiteral("CL_BAYI"), QStringLiteral("CL_CLAIMNO")});
    // A post on the header, the lines or the approval stays in memory. The database changes when
    // save() hands the three datasets over together, and cancelChanges() can drop everything until
    // then.
    QClaimM->setCachedUpdates(true);
    // The user cannot type into these fields. The decision and the ERP state change through the
    // button methods, which keep dates, person and state in step with each other.
    for (const char *ro : {"CL_DURUM", "CL_STATU", "CL_SONDURUM", "CL_BAYI", "CL_CLAIMNO"})
        QClaimM->field(QLatin1String(ro)).setReadOnly(true);
    // Pads the number to ten digits on screen and in the printouts: 12345 shows as 0000012345. The
    // value itself stays a number.
    QClaimM->field(QStringLiteral("CL_CLAIMNO")).setDisplayFormat(QStringLiteral("0000000000"));
    for (const char *m : {"CL_TTT", "CL_TPLPARCA", "CL_KTT", "CL_TAHTUTAR"})
        QClaimM->field(QLatin1String(m)).setDisplayFormat(QStringLiteral("#,##0.00"));
    QClaimM->field(QStringLiteral("CL_STATU")).setValueList(QStringLiteral("cxClStatuEdit"));
    QClaimM->field(QStringLiteral("CL_SONDURUM")).setValueList(QStringLiteral("cxClSonDurum"));
    QClaimM->field(QStringLiteral("CL_BILGI2")).setValueList(QStringLiteral("cxClParcaGrup"));
    QClaimM->field(QStringLiteral("CL_ILETDRM")).setValueList(QStringLiteral("cxClIletDrm"));
    // A refusal in this hook is thrown as SilentAbort, so the statements that follow an edit() or
    // headerEdit() call do not run. The decision methods rely on that and do no rights check of
    // their own.
    QClaimM->beforeEdit = [this](Dataset &) { beforeHeaderEdit(); };
    QClaimM->beforePost = [this](Dataset &d) {
        // The totals are worked out again on each post, while the header is still in edit, because
        // ComputeClaimTotals writes its sums only in that state.
        ComputeClaimTotals();
        // The return note is copied into the older, shorter field just when it differs from the
        // text found at opening; otherwise the older field keeps what it had. A note of 300
        // characters is copied with its first 255.
        if (d.field(QStringLiteral("CL_DONUSNOT2")).asString() != m_openedNote)
            d.setValue(QStringLiteral("CL_DONUSNOT"), d.field(QStringLiteral("CL_DONUSNOT2")).asString().left(255));
    };
    // Going into edit raises the lock to "E" at once and does not wait for the next tick of the
    // lock timer. Leaving edit does not lower it here; the timer writes "V" later.
    connect(QClaimM, &Dataset::stateChanged, this, [this](Dataset::State s) {
        if (s == Dataset::Edit) SetScreenLock(ScreenClaimEditor, QStringLiteral("E"), lockKey(), lockText());
        updateButtons();
    });

    // Sorting by line kind first suits the grid, which groups by CI_TIP. The supply code is
    // fetched by a subquery limited to one row, so several STOK rows with the same code cannot
    // multiply a claim line.
    QClaimI = makeDataset(this, "QClaimI",
                          QStringLiteral("SELECT I.*, (SELECT S.TEDARIK FROM STOK S WHERE S.STOK_KOD_NO = I.CI_KOD ORDER BY S.STOK_NO "
                                         "LIMIT 1) AS TEDARIK FROM CLAIMI I WHERE I.CI_BAYI = :CL_BAYI AND I.CI_CLAIMNO = :CL_CLAIMNO "
                                         "ORDER BY I.CI_TIP, I.CI_HATANO, I.CI_SIRANO"),
                          false);
    setTableStatements(QClaimI, QStringLiteral("CLAIMI"),
                       {QStringLiteral("CI_BAYI"), QStringLiteral("CI_CLAIMNO"), QStringLiteral("CI_HATANO"),
                        QStringLiteral("CI_TIP"), QStringLiteral("CI_SIRANO")},
                       {QStringLiteral("TEDARIK")});
    QClaimI->setCachedUpdates(true);
    QClaimI->setMaster(QClaimM);
    // The supply code, the net value and the columns that identify a line are closed to typing.
    // CI_KOD is closed as well, and the "Kod Seç" button is the way to replace the code of an
    // undefined line.
    for (const char *ro : {"CI_GUNTUTAR", "CI_SIRANO", "CI_KOD", "TEDARIK", "CI_TIP", "CI_HATANO"})
        QClaimI->field(QLatin1String(ro)).setReadOnly(true);
    // Editing a line puts the header in edit first. That runs the rights check, raises the lock,
    // and makes sure the totals can be written to the header. If the header refuses, the line does
    // not go into edit either.
    QClaimI->beforeEdit = [this](Dataset &) { headerEdit(); };
    // Lines can be changed but not added or deleted in this form; both attempts end without a
    // message. deleteClaim() gets round this on purpose by removing the lines with SQL.
    QClaimI->onNewRecord = [](Dataset &) { throw SilentAbort(); };
    QClaimI->beforeDelete = [](Dataset &) { throw SilentAbort(); };
    QClaimI->beforePost = [this](Dataset &d) { beforeLinePost(d); };
    QClaimI->onValidate = [this](Field &f, const QVariant &v) { validateLineValue(f, v); };

    QClaimOnay = makeDataset(this, "QClaimOnay",
                             QStringLiteral("SELECT * FROM CLAIMONAY WHERE CO_BAYI = :CL_BAYI AND CO_CLAIMNO = :CL_CLAIMNO"), false);
    setTableStatements(QClaimOnay, QStringLiteral("CLAIMONAY"), {QStringLiteral("CO_BAYI"), QStringLiteral("CO_CLAIMNO")});
    QClaimOnay->setCachedUpdates(true);
    QClaimOnay->setMaster(QClaimM);
    QClaimOnay->beforeEdit = [this](Dataset &) { headerEdit(); };
    // A new approval row takes its key and warranty type from the header and starts with state 0,
    // meaning not requested. btnOnayIsteClick later moves it to 10.
    QClaimOnay->onNewRecord = [this](Dataset &d) {
        headerEdit();
        d.setValue(QStringLiteral("CO_BAYI"), QClaimM->value(QStringLiteral("CL_BAYI")));
        d.setValue(QStringLiteral("CO_CLAIMNO"), QClaimM->value(QStringLiteral("CL_CLAIMNO")));
        d.setValue(QStringLiteral("CO_GARTIP"), QClaimM->value(QStringLiteral("CL_GARTIP")));
        d.setValue(QStringLiteral("CO_STATU"), 0);
        d.setValue(QStringLiteral("INS_DATE"), ServerNow());
        d.setValue(QStringLiteral("INS_USER"), CurrentUser.login);
    };
    // The change stamp is for existing rows; a new one already got its insert stamp in
    // onNewRecord. The time comes from the server, so the clocks of the workstations do not
    // matter.
    QClaimOnay->beforePost = [](Dataset &d) {
        if (d.state() == Dataset::Edit) {
            d.setValue(QStringLiteral("UPD_DATE"), ServerNow());
            d.setValue(QStringLiteral("UPD_USER"), CurrentUser.login);
        }
    };

    // A dealer without a parts discount gets 18. ComputeClaimEstimate uses the same 18 when the
    // dealer has no row, so the two defaults have to be changed together.
    QServis = makeDataset(this, "QServis",
                          QStringLiteral("SELECT SER_ADI, COALESCE(CLAIM_PRC_ISK, 18) AS CLAIM_PRC_ISK FROM SERVISLR WHERE SER_KOD = :CL_BAYI"));
    QCari = makeDataset(this, "QCari",
                        QStringLiteral("SELECT * FROM BAYICARI WHERE BAYI_KOD = :CL_BAYI AND CARI_KOD = :CL_CARI"));
    // A SELECT of two subqueries without a FROM returns one row even if neither person is found;
    // an unknown code just leaves its name empty.
    QBayiPers = makeDataset(this, "QBayiPers",
                            QStringLiteral("SELECT (SELECT ISCI_ADI FROM ISCIUSTA WHERE SERVIS_KOD = :CL_BAYI AND ISCI_KOD = :CL_PERKOD) "
                                           "AS HAZIRLAYAN, (SELECT ISCI_ADI FROM ISCIUSTA WHERE SERVIS_KOD = :CL_BAYI AND "
                                           "ISCI_KOD = :CL_MUDKOD) AS ONAYLAYAN"));
    QMerPers = makeDataset(this, "QMerPers",
                           QStringLiteral("SELECT (SELECT PERS_NAME FROM PERSONEL WHERE CAST(PERS_ID AS varchar) = :CL_ONAYPER) AS PERONAY, "
                                          "(SELECT PERS_NAME FROM PERSONEL WHERE CAST(PERS_ID AS varchar) = :CL_RAPPER) AS PERRAPOR"));
    // GARANTI_BIT_REEL adds the extra days to the end date, with null counting as 0. GRN_SART_GUN
    // is the age in days of the warranty data, 999 when it was never updated, so missing data
    // fails the seven-day rule in garantikosulguncel just like old data.
    QArac = makeDataset(this, "QArac",
                        QStringLiteral("SELECT GARANTI_BAS, GARANTI_BIT, EK_GARANTIGUN, "
                                       "GARANTI_BIT + COALESCE(EK_GARANTIGUN, 0) * interval '1 day' AS GARANTI_BIT_REEL, "
                                       "UZ_GRN_BAS, UZ_GRN_BIT, UZ_GRN_BIT_KM, GARANTI_KM, GARANTI_BIT2, GRN_STATU, GRN_UPD_DATE, "
                                       "COALESCE(CAST(clock_timestamp() AS date) - CAST(GRN_UPD_DATE AS date), 999) AS GRN_SART_GUN "
                                       "FROM ARAC WHERE SASE_NO = :CL_SASE"));
    QModel = makeDataset(this, "QModel",
                         QStringLiteral("SELECT MODEL, ORG_TIP, OZEL1 FROM MODEL WHERE ARC_MODEL_KODU = :CL_ARACTIP"));
    QKampanya = makeDataset(this, "QKampanya",
                            QStringLiteral("SELECT D.DOC_NO, D.KAMPKOD, D.TARIH, D.YAZI, K.YAPILDI, K.YAP_BAYI, K.YAP_TRH "
                                           "FROM KAMPANYA K JOIN KAMPDOC D ON D.DOC_NO = K.DOC_NO WHERE K.SASE_NO = :CL_SASE "
                                           "ORDER BY D.DOC_NO"));
    QAracNot = makeDataset(this, "QAracNot",
                           QStringLiteral("SELECT SASE_NO, INS_DATE, INS_USER, UPD_DATE, UPD_USER, NOTLAR FROM ARACNOT "
                                          "WHERE SASE_NO = :CL_SASE ORDER BY INS_DATE"),
                           false);
    // These notes have no cached updates, so a post writes them straight away, whether or not the
    // claim is saved. An existing note is found by chassis and insert time, and the update leaves
    // the insert stamp untouched.
    QAracNot->setInsertSql(QStringLiteral("INSERT INTO ARACNOT (SASE_NO, INS_DATE, INS_USER, NOTLAR) "
                                          "VALUES (:SASE_NO, :INS_DATE, :INS_USER, :NOTLAR)"));
    QAracNot->setModifySql(QStringLiteral("UPDATE ARACNOT SET NOTLAR = :NOTLAR, UPD_DATE = :UPD_DATE, UPD_USER = :UPD_USER "
                                          "WHERE SASE_NO = :OLD_SASE_NO AND INS_DATE = :OLD_INS_DATE"));
    QAracNot->describeFields();
    QAracNot->beforeDelete = [](Dataset &) { throw SilentAbort(); };
    QAracNot->onNewRecord = [this](Dataset &d) {
        d.setValue(QStringLiteral("SASE_NO"), QClaimM->value(QStringLiteral("CL_SASE")));
        d.setValue(QStringLiteral("INS_DATE"), ServerNow());
        d.setValue(QStringLiteral("INS_USER"), CurrentUser.login);
    };
    QAracNot->beforePost = [](Dataset &d) {
        if (d.state() == Dataset::Edit) {
            d.setValue(QStringLiteral("UPD_DATE"), ServerNow());
            d.setValue(QStringLiteral("UPD_USER"), CurrentUser.login);
        }
    };
    // Lists the parts of this claim, kinds 2 and 4, whose code stands in a parameter list of
    // excluded parts. It reads the saved lines from the database, not the lines being edited in
    // the form.
    QExcluded = makeDataset(this, "QExcluded",
                            QStringLiteral("SELECT I.CI_KOD, I.CI_AD FROM CLAIMI I WHERE I.CI_BAYI = :CL_BAYI AND I.CI_CLAIMNO = :CL_CLAIMNO "
                                           "AND I.CI_TIP IN (2, 4) AND I.CI_KOD IN (SELECT P.KEY3 FROM PARAMLIST P WHERE P.KEY1 = -1 "
                                           "AND P.KEY2 = 1000001)"));
    // Finds items of this claim that also occur in other claims for the same chassis. The claim
    // itself is left out by dealer and number together, so a claim of another dealer with the same
    // number is still shown.
    QRepeated = makeDataset(this, "QRepeated",
                            QStringLiteral("SELECT V.CI_KOD, V.CI_AD, V.CL_BAYI, V.CL_CLAIMNO, V.CL_DURUM, V.CL_MER_ONAY "
                                           "FROM VW_CLAIM_DETAY_KONTROL V WHERE V.CL_SASE = btrim(:CL_SASE) "
                                           "AND NOT (V.CL_BAYI = :CL_BAYI AND V.CL_CLAIMNO = :CL_CLAIMNO) "
                                           "AND V.CI_KOD IN (SELECT I.CI_KOD FROM CLAIMI I WHERE I.CI_BAYI = :CL_BAYI "
                                           "AND I.CI_CLAIMNO = :CL_CLAIMNO) ORDER BY V.CL_CLAIMNO"));
    // The excluded and repeated parts are shown in grids: their columns by caption.
    for (Dataset *d : {QExcluded, QRepeated}) {
        // One caption table serves both datasets: findField returns null for a column a dataset
        // lacks, and that entry is passed over. QExcluded has just the first two of these columns.
        d->describeFields();
        for (const auto &[field, caption] :
             {std::pair{"CI_KOD", "Parça Kodu"}, std::pair{"CI_AD", "Parça Adı"}, std::pair{"CL_BAYI", "Bayi"},
              std::pair{"CL_CLAIMNO", "Talep No"}, std::pair{"CL_DURUM", "Durum"}, std::pair{"CL_MER_ONAY", "Talep Tipi"}})
            if (Field *f = d->findField(QLatin1String(field))) f->setDisplayLabel(S(caption));
    }
    QYpHareket = makeDataset(this, "QYpHareket",
                             QStringLiteral("SELECT * FROM SP_GET_CLAIMYP_HAREKET(CAST(:CL_BAYI AS varchar), :CL_CLAIMNO, :ORG_TIP)"));
    QYpHareket->describeFields();
    for (const auto &[field, caption] : {std::pair{"CI_KOD", "Parça Kodu"}, std::pair{"CI_AD", "Parça Adı"},
                                         std::pair{"CI_MIKTAR", "Şimdiki Talep Miktar"}, std::pair{"SAT_MIK", "Toplam Satılan"},
                                         std::pair{"GAR_MIK", "Toplam Garanti Fat.Edilen"}, std::pair{"AL_MIK", "Toplam Alım"},
                                         std::pair{"UYARI", "Uyarı"}})
        QYpHareket->field(QLatin1String(field)).setDisplayLabel(S(caption));
    // The selected part's sales on the dealer's invoices and its purchases from the
    // distributor, counted by the same rules as the check above.
    QYpSatis = makeDataset(this, "QYpSatis",
                           QStringLiteral("SELECT F.TARIH, F.SATIS_NO, F.FAT_TUR, D.GARANTI_TIP, D.IENO, D.MIKTAR FROM SERFATDT D "
                                          "JOIN SERFAT F ON F.BAYI_KOD = D.BAYI_KOD AND F.SATIS_NO = D.SATIS_NO AND F.FYILI = D.FYILI "
                                          "WHERE D.BAYI_KOD = :BAYI AND D.PI_KOD = :KOD AND F.TARIH >= TIMESTAMP '2011-01-01' "
                                          "AND (F.ORG_TIP = :ORG OR F.TARIH < TIMESTAMP '2013-03-01') ORDER BY F.TARIH, F.SATIS_NO"));
    QYpAlis = makeDataset(this, "QYpAlis",
                          QStringLiteral("SELECT B.TARIH, B.FAT_NO, B.TES_NO, B.MIKTAR, B.FIYAT FROM BAYIYPSPB B "
                                         "WHERE B.MUS_TES = :BAYI AND COALESCE(B.SAT_TIP, '') = '' AND B.STOK_KOD = :KOD "
                                         "AND B.TARIH >= TIMESTAMP '2011-01-01' AND (B.ORG_TIP = :ORG OR B.TARIH < TIMESTAMP '2013-03-01') "
                                         "ORDER BY B.TARIH, B.FAT_NO"));
    // The aggregates return one row even for a claim without history; its first sending date is
    // then null, and loadClaim tests for that. DUZELTME is 1 if the claim was ever in state "D",
    // not just now.
    QPerformans = makeDataset(this, "QPerformans",
                              QStringLiteral("SELECT MIN(CL_GONTRH) AS ILK_GONTRH, MAX(CASE WHEN CL_DURUM = 'D' THEN 1 ELSE 0 END) "
                                             "AS DUZELTME, CAST(clock_timestamp() AS date) - CAST(MIN(CL_GONTRH) AS date) AS GECEN_GUN "
                                             "FROM CLAIMHIST WHERE CL_BAYI = :CL_BAYI AND CL_CLAIMNO = :CL_CLAIMNO"));
    QClaimReq = makeDataset(this, "QClaimReq",
                            QStringLiteral("SELECT * FROM CLAIMREQ WHERE CL_BAYI = :CL_BAYI AND CL_CLAIMNO = :CL_CLAIMNO ORDER BY ISTEK_TRH"),
                            false);
    // The update also compares the old state, so a request that someone else has answered in the
    // meantime is not overwritten. IS NOT DISTINCT FROM is needed because a null state would never
    // match with an equals sign.
    QClaimReq->setModifySql(QStringLiteral("UPDATE CLAIMREQ SET ISTEK_STATU = :ISTEK_STATU WHERE REQ_ID = :OLD_REQ_ID "
                                           "AND ISTEK_STATU IS NOT DISTINCT FROM :OLD_ISTEK_STATU"));
    QClaimReq->describeFields();
    for (int i = 0; i < QClaimReq->fieldCount(); ++i)
        if (QClaimReq->fieldAt(i).name() != QLatin1String("ISTEK_STATU")) QClaimReq->fieldAt(i).setReadOnly(true);
    QClaimReq->field(QStringLiteral("ISTEK_TRH")).setDisplayLabel(QStringLiteral("Tarih"));
    QClaimReq->field(QStringLiteral("ISTEK_NOT")).setDisplayLabel(QStringLiteral("Açıklama"));
    QClaimReq->field(QStringLiteral("ISTEK_STATU")).setDisplayLabel(QStringLiteral("Okundu"));
    QCClaimM = makeDataset(this, "QCClaimM",
                           QStringLiteral("SELECT CL_SASE, CL_MOTOR, CL_ARACTIP, CL_GARTIP, CL_ARIZATRH, CL_ARIZAKM, CL_TAMIRTRH, CL_KM, "
                                          "CL_AKOD, CL_BKOD, CL_CKOD, CL_CL_SEQNO, CL_CL_ALICI, CL_CL_STATU FROM CCLAIMM "
                                          "WHERE CL_BAYI = :CL_BAYI AND CL_CLAIMNO = :CL_CLAIMNO"));
    QCClaimI = makeDataset(this, "QCClaimI",
                           QStringLiteral("SELECT CI_TIP, CI_KOD, CI_AD, CI_MIKTAR, CI_TUTAR, CI_CL_SUBSEQNO, CI_CL_COST, CI_CL_APP_AMT, "
                                          "CI_CL_DISAPP_AMT FROM CCLAIMI WHERE CI_BAYI = :CL_BAYI AND CI_CLAIMNO = :CL_CLAIMNO "
                                          "ORDER BY CI_TIP, CI_SIRANO"));
    // Payment codes of the claim model's organisation (or of both); recipients of the
    // organisation passed in.
    QOdeKod = makeDataset(this, "QOdeKod",
                          QStringLiteral("SELECT CC_KOD, CC_AD FROM CLKODTIP WHERE CC_TIP = 7 AND COALESCE(ORG_TIP, 3) IN (:ORG, 3) "
                                         "ORDER BY CC_KOD"));
    // With 0 the query finds just the codes for both organisations, those with ORG_TIP 3 or null.
    // afterHeaderOpen sets the organisation of the claim's model and opens the list again.
    QOdeKod->setParam(QStringLiteral("ORG"), 0);
    // The pattern admits codes of one to four digits, because the code is cast to an integer and
    // any other text would make the query fail.
    QClAlici = makeDataset(this, "QClAlici",
                           QStringLiteral("SELECT CAST(CC_KOD AS integer) AS CC_KOD, CC_AD FROM CLKODTIP WHERE CC_TIP = 12 "
                                          "AND ORG_TIP = :ORG AND CC_KOD ~ '^[0-9]{1,4}$' ORDER BY CC_KOD"));
    QClAlici->setParam(QStringLiteral("ORG"), rec.OrgTip);
    QGrup = makeDataset(this, "QGrup", QStringLiteral("SELECT AG_ID, AG_AD FROM V_CLAIMGRUP ORDER BY AG_AD"));
    QSinif = makeDataset(this, "QSinif", QStringLiteral("SELECT SNF_ID, SNF_AD, AG_ID FROM V_CLAIMSINIF ORDER BY SNF_AD"));
    // Goes from the parts of the claim to the packages that contain them, and from there to the
    // bulletins that use such a package. A part in two packages therefore gives two rows.
    QBulten = makeDataset(this, "QBulten",
                          QStringLiteral("SELECT D.DOC_NO, P.STOK_KOD_NO, P.STOK_ADI_TR, P.MIKTAR, P.IPNO FROM IPARCAYR P "
                                         "JOIN IPAKET K ON K.IPNO = P.IPNO AND K.MERBAY = 'T' JOIN KAMPDOC D ON D.PAKETKOD = P.IPNO "
                                         "WHERE P.STOK_KOD_NO IN (SELECT I.CI_KOD FROM CLAIMI I WHERE I.CI_BAYI = :CL_BAYI AND "
                                         "I.CI_CLAIMNO = :CL_CLAIMNO AND I.CI_TIP IN (2, 4)) ORDER BY D.DOC_NO"));
    // The side tabs' grids head their columns with captions, not with the columns' names.
    using Caption = std::pair<const char *, const char *>;
    const auto caption = [](Dataset *d, std::initializer_list<Caption> captions) {
        // Datasets described earlier, such as the vehicle notes, already have their fields; the
        // others are described here, since a caption needs a field to attach to.
        if (d->fieldCount() == 0) d->describeFields();
        for (const auto &[field, text] : captions) SetFieldCaption(d, field, text);
    };
    caption(QKampanya, {{"DOC_NO", "Dosya No"}, {"KAMPKOD", "Kamp. Kod"}, {"TARIH", "Tarih"}, {"YAZI", "Açıklama"},
                        {"YAPILDI", "İşlem Yapıldı"}, {"YAP_BAYI", "Yapan Bayi"}, {"YAP_TRH", "Yapılış Tarihi"}});
    caption(QAracNot, {{"SASE_NO", "Şase No"}, {"INS_DATE", "Kayıt Tarihi"}, {"INS_USER", "Kayıt Eden"},
                       {"UPD_DATE", "Değişiklik Tarihi"}, {"UPD_USER", "Değiştiren"}, {"NOTLAR", "Notlar"}});
    caption(QYpSatis, {{"TARIH", "Tarih"}, {"SATIS_NO", "Fatura No"}, {"FAT_TUR", "Fatura Türü"}, {"GARANTI_TIP", "Garanti Tipi"},
                       {"IENO", "İş Emri No"}, {"MIKTAR", "Miktar"}});
    caption(QYpAlis, {{"TARIH", "Tarih"}, {"FAT_NO", "Fatura No"}, {"TES_NO", "Teslimat No"}, {"MIKTAR", "Miktar"}, {"FIYAT", "Fiyat"}});
    caption(QClaimReq, {{"REQ_ID", "İstek No"}, {"CL_BAYI", "Bayi"}, {"CL_CLAIMNO", "Talep No"}, {"ISTEK_TIP", "İstek Tipi"},
                        {"ISTEK_KANAL", "İstek Kanalı"}, {"ISTEK_PERKOD", "İsteyen"}, {"CEVAP_TRH", "Cevap Tarihi"},
                        {"CEVAP_PERKOD", "Cevaplayan"}, {"CEVAP_NOT", "Cevap"}});
    caption(QCClaimM, {{"CL_SASE", "Şase No"}, {"CL_MOTOR", "Motor No"}, {"CL_ARACTIP", "Araç Tipi"}, {"CL_GARTIP", "Grn.Tip"},
                       {"CL_ARIZATRH", "Arıza Tarihi"}, {"CL_ARIZAKM", "Arıza Km"}, {"CL_TAMIRTRH", "Tamir Tarihi"},
                       {"CL_KM", "Km"}, {"CL_AKOD", "A Kodu"}, {"CL_BKOD", "B Kodu"}, {"CL_CKOD", "C Kodu"},
                       {"CL_CL_SEQNO", "Sıra No"}, {"CL_CL_ALICI", "Claim Alıcı"}, {"CL_CL_STATU", "Üretici Durumu"}});
    caption(QCClaimI, {{"CI_TIP", "Tip"}, {"CI_KOD", "Kalem Kodu"}, {"CI_AD", "Kalem Adı"}, {"CI_MIKTAR", "Miktar"},
                       {"CI_TUTAR", "Tutar"}, {"CI_CL_SUBSEQNO", "Alt Sıra No"}, {"CI_CL_COST", "Maliyet"},
                       {"CI_CL_APP_AMT", "Onaylanan"}, {"CI_CL_DISAPP_AMT", "Onaylanmayan"}});
    caption(QBulten, {{"DOC_NO", "Dosya No"}, {"STOK_KOD_NO", "Parça Kodu"}, {"STOK_ADI_TR", "Parça Adı"}, {"MIKTAR", "Miktar"},
                      {"IPNO", "Paket No"}});
    // The small read-only lists follow the header.
    for (Dataset *d : {QServis, QCari, QBayiPers, QMerPers, QArac, QModel, QKampanya, QAracNot, QExcluded, QRepeated,
                       QPerformans, QClaimReq})
        d->setMaster(QClaimM);
    // Runs on each opening of the header, at loading and again in ReloadClaim after a save, so the
    // lists and warnings always match the header row just read.
    QClaimM->afterOpen = [this](Dataset &) { afterHeaderOpen(); };
}

// Names a tab page. tabShown and the methods that switch tabs go by these names, not by position,
// so pages can be reordered but not renamed on their own.
QWidget *TFormClaim2::wrap(QWidget *w, const char *name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

// Builds the whole form in code: header fields, the warning panels, the tabs, the decision panel
// and two rows of buttons, followed by the signal connections. It binds the editors to datasets
// that are still closed, so it reads no claim data.
void TFormClaim2::buildLayout()
{
    auto *lay = new QVBoxLayout(this);
    // Header: the claim, the vehicle, the dates.
    auto *head = new QGroupBox(QStringLiteral("Talep"), this);
    auto *hl = new QGridLayout(head);
    // The row and column are those of the label; the editor goes one column to the right, which is
    // why the columns in the table below are even numbers.
    struct H {
        const char *caption, *field;
        int row, col;
    };
    static const H fields[] = {
        {"Bayi", "CL_BAYI", 0, 0},          {"Talep No", "CL_CLAIMNO", 0, 2},   {"İş Emri", "CL_ISEMRI", 0, 4},
        {"Garanti Tipi", "CL_GARTIP", 0, 6}, {"Talep Tipi", "CL_MER_ONAY", 0, 8}, {"Şase No", "CL_SASE", 1, 0},
        {"Motor No", "CL_MOTOR", 1, 2},     {"Plaka", "CL_PLAKA", 1, 4},         {"Araç Tipi", "CL_ARACTIP", 1, 6},
        {"Müşteri", "CL_MUSAD", 1, 8},      {"İş Emri Açılış", "CL_BASTRH", 2, 0}, {"Arıza Tarihi", "CL_ARIZATRH", 2, 2},
        {"Arıza KM", "CL_ARIZAKM", 2, 4},   {"Tamir Tarihi", "CL_TAMIRTRH", 2, 6}, {"Tamir KM", "CL_KM", 2, 8},
        {"Parça Değişim Trh", "CL_PARTRH", 3, 0}, {"Parça Değişim KM", "CL_PARKM", 3, 2}, {"Geliş Tarihi", "CL_GELTRH", 3, 4},
        {"A Kodu", "CL_AKOD", 3, 6},        {"B Kodu", "CL_BKOD", 3, 8},         {"C Kodu", "CL_CKOD", 4, 0},
        {"Parça Grubu", "CL_BILGI2", 4, 2}, {"Bülten No", "CL_BULTENNO", 4, 4},  {"Claim Alıcı", "CL_CL_ALICI", 4, 6},
    };
    for (const H &h : fields) {
        hl->addWidget(new QLabel(S(h.caption), head), h.row, h.col);
        const QString f = QLatin1String(h.field);
        QWidget *e;
        // The field name decides the editor: names ending in TRH get a date editor and the rest a
        // plain one. A date column named otherwise would need its own case.
        if (f.endsWith(QLatin1String("TRH")))
            e = editor<DBDateEdit>(head, QByteArray(QByteArray("ed") + h.field), QClaimM, h.field);
        else
            e = editor<DBEdit>(head, QByteArray(QByteArray("ed") + h.field), QClaimM, h.field);
        hl->addWidget(e, h.row, h.col + 1);
    }
    // The recipient edit of the table above gives way to a list of the organisation's recipients.
    if (auto *plain = head->findChild<QWidget *>(QStringLiteral("edCL_CL_ALICI"))) {
        // The new combo takes over the place of the plain editor in the grid. The layout only
        // swaps the two and does not destroy the old widget, so it has to be deleted or it would
        // stay on the panel, unplaced and still bound to the field.
        auto *cbAlici = editor<DBLookupCombo>(head, "cbClAlici", QClaimM, "CL_CL_ALICI");
        cbAlici->setListSource(QClAlici, QStringLiteral("CC_KOD"), QStringLiteral("CC_AD"));
        hl->replaceWidget(plain, cbAlici);
        delete plain;
    }
    // Request kind and part group by their captions.
    for (const auto &[plainName, comboName, field, list] :
         {std::tuple{"edCL_MER_ONAY", "cbMerOnay", "CL_MER_ONAY", "cxOnayRapor"},
          std::tuple{"edCL_BILGI2", "cbParcaGrup", "CL_BILGI2", "cxClParcaGrup"}}) {
        if (auto *plain = head->findChild<QWidget *>(QLatin1String(plainName))) {
            auto *cb = editor<DBComboBox>(head, comboName, QClaimM, field);
            cb->setValueList(QLatin1String(list));
            hl->replaceWidget(plain, cb);
            delete plain;
        }
    }
    // The dealer's own flags, shown as the dealer sent them.
    hl->addWidget(new QLabel(QStringLiteral("Servis Onay"), head), 6, 0);
    auto *edOnay = editor<DBEdit>(head, "edCL_ONAY", QClaimM, "CL_ONAY");
    edOnay->setReadOnly(true);
    hl->addWidget(edOnay, 6, 1);
    hl->addWidget(new QLabel(QStringLiteral("Faturalandı"), head), 6, 2);
    auto *edFatura = editor<DBEdit>(head, "edCL_FATURA", QClaimM, "CL_FATURA");
    edFatura->setReadOnly(true);
    hl->addWidget(edFatura, 6, 3);
    auto *chOnayRap = editor<DBCheckBox>(head, "chOnayRap", QClaimM, "CL_ONAYRAP");
    chOnayRap->setText(QStringLiteral("Onaydan Rapora Dönüştürüldü"));
    chOnayRap->setValues(2, 1);
    chOnayRap->link().setReadOnly(true);
    hl->addWidget(chOnayRap, 6, 4, 1, 3);
    // The bulletin's "..." sits beside its number box, in the same cell.
    btnBulten = NamedButton(head, "btnBulten", QStringLiteral("..."));
    {
        auto *bulten = head->findChild<QWidget *>(QStringLiteral("edCL_BULTENNO"));
        auto *cell = new QWidget(head);
        cell->setObjectName(QStringLiteral("pnlBulten"));
        auto *cl = new QHBoxLayout(cell);
        cl->setContentsMargins(0, 0, 0, 0);
        cl->setSpacing(2);
        // The cell must take the number box's place before the box moves into it. Adding the box
        // to the cell's layout takes it out of the grid, and the grid could then no longer find it
        // to replace.
        hl->replaceWidget(bulten, cell);
        cl->addWidget(bulten, 1);
        cl->addWidget(btnBulten);
    }
    lblSonKm = new QLabel(QStringLiteral("Son iş emri KM"), head);
    lblSonKm->setObjectName(QStringLiteral("lblSonKm"));
    edSonKm = new QLineEdit(head);
    edSonKm->setObjectName(QStringLiteral("edSonKm"));
    edSonKm->setReadOnly(true);
    hl->addWidget(lblSonKm, 5, 0);
    hl->addWidget(edSonKm, 5, 1);
    // Both warning labels get their text from the methods that check warranty and notes, and a
    // "Tag" property that tells blink() whether to flash them.
    lblGrnUyari = new QLabel(head);
    lblGrnUyari->setObjectName(QStringLiteral("lblGrnUyari"));
    lblGrnUyari->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    lblNotUyari = new QLabel(head);
    lblNotUyari->setObjectName(QStringLiteral("lblNotUyari"));
    lblNotUyari->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    lblDuzeltme = new QLabel(QStringLiteral("DÜZELTME İSTEĞİ MEVCUT"), head);
    lblDuzeltme->setObjectName(QStringLiteral("lblDuzeltme"));
    lblDuzeltme->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    lblDuzeltme->hide();
    hl->addWidget(lblGrnUyari, 5, 2, 1, 3);
    hl->addWidget(lblNotUyari, 5, 5, 1, 3);
    hl->addWidget(lblDuzeltme, 5, 8, 1, 2);
    lay->addWidget(head);

    // Panels of repeated items and excluded parts.
    auto *warnRow = new QHBoxLayout;
    pnlRepeated = new QGroupBox(QStringLiteral("Tekrarlanan Kalemler"), this);
    pnlRepeated->setObjectName(QStringLiteral("pnlRepeated"));
    auto *rl = new QVBoxLayout(pnlRepeated);
    auto *gRep = new GridView(pnlRepeated, QStringLiteral("gridRepeated"));
    gRep->setModel(new DatasetModel(QRepeated, gRep));
    rl->addWidget(gRep);
    pnlExcluded = new QGroupBox(QStringLiteral("Garanti Dışı Parçalar"), this);
    pnlExcluded->setObjectName(QStringLiteral("pnlExcluded"));
    auto *el = new QVBoxLayout(pnlExcluded);
    auto *gEx = new GridView(pnlExcluded, QStringLiteral("gridExcluded"));
    gEx->setModel(new DatasetModel(QExcluded, gEx));
    el->addWidget(gEx);
    pnlRepeated->setMaximumHeight(110);
    pnlExcluded->setMaximumHeight(110);
    // The panels stay hidden until afterHeaderOpen finds repeated or excluded items.
    pnlRepeated->hide();
    pnlExcluded->hide();
    warnRow->addWidget(pnlRepeated);
    warnRow->addWidget(pnlExcluded);
    lay->addLayout(warnRow);

    pcAlt = new QTabWidget(this);
    pcAlt->setObjectName(QStringLiteral("pcAlt"));
    // "&Açıklama": fault data.
    {
        auto *w = wrap(new QWidget, "tsAciklama");
        auto *g = new QGridLayout(w);
        int row = 0;
        // Fields that continue the one above them have no entry in the caption map, so their label
        // is empty and the two lines read as one text.
        for (const char *f : {"CL_SIKAYET1", "CL_SIKAYET2", "CL_TESHIS1", "CL_TESHIS2", "CL_TAMIR1", "CL_TAMIR2", "CL_NEDEN"}) {
            static const QHash<QString, QString> caps{{QStringLiteral("CL_SIKAYET1"), QStringLiteral("Şikayet")},
                                                      {QStringLiteral("CL_TESHIS1"), QStringLiteral("Teşhis")},
                                                      {QStringLiteral("CL_TAMIR1"), QStringLiteral("Tamir")},
                                                      {QStringLiteral("CL_NEDEN"), QStringLiteral("Neden")}};
            g->addWidget(new QLabel(caps.value(QLatin1String(f)), w), row, 0);
            g->addWidget(editor<DBEdit>(w, QByteArray(QByteArray("ed") + f), QClaimM, f), row++, 1);
        }
        pcAlt->addTab(w, QStringLiteral("&Açıklama"));
    }
    // "Kalemler": lines and their buttons.
    {
        auto *w = wrap(new QWidget, "tsKalemler");
        auto *v = new QVBoxLayout(w);
        gridLines = new GridView(w, QStringLiteral("gridLines"));
        // Columns, captions and the value lists of the coded columns.
        static const char *const captions[][3] = {
            {"CI_TIP", "Kalem Tip", "cxClKalemTip"}, {"CI_SIRANO", "SıraNo", nullptr}, {"CI_KOD", "Kod", nullptr},
            {"CI_AD", "Adı", nullptr}, {"TEDARIK", "Tedarik", nullptr}, {"CI_MIKTAR", "Miktar", nullptr},
            {"CI_SURE", "Süre", nullptr}, {"CI_FIYAT", "Fiyat", nullptr}, {"CI_TUTAR", "Tutar", nullptr},
            {"CI_TORAN", "Tlp.Oran", nullptr}, {"CI_TTUTAR", "Tlp.Tutar", nullptr}, {"CI_KORAN", "Kbl.Oran", nullptr},
            {"CI_KTUTAR", "Kbl.Tutar", nullptr}, {"CI_UORAN", "Üretici%", nullptr}, {"CI_GUNTUTAR", "Net Değer", nullptr},
            {"CI_ISLEMTIP", "YP.Bekliyor", nullptr}, {"CI_TEMIN", "Temin", "cxClTemin"}, {"CI_DEPO", "Depo", "cxClDepo"},
            {"CI_BODE", "Bayi Öde.", "cxClEvetHayir"}, {"CI_DRMKOD", "Claim Drm", "cxClEvetHayir"},
            {"CI_ODEKOD", "Ödeme Kodu", nullptr}, {"CI_ANA", "Ana Parça", nullptr}, {"CI_KM", "KM", nullptr},
            {"CI_IADEORAN", "İade %", nullptr}, {"CI_GMTIP", "01/02", "cxClGmTip"}, {"CI_PQRNO", "PQR No", nullptr},
            {"CI_INCELE", "İste", nullptr}, {"CI_FATNO", "Fatura No", nullptr}, {"CI_FATARIH", "Fatura Tarihi", nullptr},
            {"CI_FATFIRM", "Fatura Firma", nullptr}, {"CI_ACIKLA", "Açıklama", nullptr}};
        QStringList shown;
        for (const auto &c : captions) {
            Field &f = QClaimI->field(QLatin1String(c[0]));
            f.setDisplayLabel(S(c[1]));
            if (c[2]) f.setValueList(QLatin1String(c[2]));
            shown << QLatin1String(c[0]);
        }
        // This column is filled from outside the form and is just shown. The user's other line
        // columns stay editable, subject to validateLineValue and beforeLinePost.
        QClaimI->field(QStringLiteral("CI_ISLEMTIP")).setReadOnly(true);
        for (const char *m : {"CI_TUTAR", "CI_TTUTAR", "CI_KTUTAR", "CI_GUNTUTAR", "CI_FIYAT"})
            QClaimI->field(QLatin1String(m)).setDisplayFormat(QStringLiteral("#,##0.00"));
        auto *m = new DatasetModel(QClaimI, gridLines);
        m->setEditable(true);
        gridLines->setModel(m);
        gridLines->setEditable(true);
        gridLines->setFooterVisible(true);
        gridLines->setFooterSummary(QStringLiteral("CI_TUTAR"), SummaryKind::Sum, QStringLiteral("#,##0.00"));
        gridLines->setGroupSummary(QStringLiteral("CI_TUTAR"), SummaryKind::Sum, QStringLiteral("#,##0.00"));
        gridLines->showOnly(shown);
        // The coded columns that headquarters sets edit through a drop-down of their captions.
        for (const char *const *c : captions)
            if (c[2] && QLatin1String(c[0]) != QLatin1String("CI_TIP")) {
                // The grid may have a second view for fixed columns. The delegate goes to both, or
                // the same column would edit as plain text when it is fixed. CI_TIP gets none,
                // since it is read-only and serves as the group heading.
                const int col = gridLines->columnIndex(QLatin1String(c[0]));
                auto *d = new ListCellDelegate(QLatin1String(c[2]), gridLines);
                gridLines->treeView()->setItemDelegateForColumn(col, d);
                if (gridLines->fixedView()) gridLines->fixedView()->setItemDelegateForColumn(col, d);
            }
        gridLines->groupBy({QStringLiteral("CI_TIP")});
        // Rows read afresh would leave the groups closed and the lines out of sight, so they are
        // opened after each reset.
        connect(QClaimI, &Dataset::resetDone, gridLines, [this] { gridLines->expandAll(); });
        v->addWidget(gridLines);
        auto *pay = new QHBoxLayout;
        pay->addWidget(new QLabel(QStringLiteral("Ödeme Kodu"), w));
        // Edits the payment code of the current line. The grid shows the bare code, while this
        // list also shows its name.
        auto *cbOde = editor<DBLookupCombo>(w, "cbOdeKod", QClaimI, "CI_ODEKOD");
        cbOde->setListSource(QOdeKod, QStringLiteral("CC_KOD"), QStringLiteral("CC_KOD;CC_AD"));
        pay->addWidget(cbOde, 1);
        v->addLayout(pay);
        auto *b = new QHBoxLayout;
        static const char *ataNames[] = {"btnAta1", "btnAta2", "btnAta3", "btnAta4"};
        static const char *ataTexts[] = {"Bayi Ödemesi Ata", "Claim Yarat Ata", "Ödeme Tipi Ata", "Tümünü Ata"};
        for (int i = 0; i < 4; ++i) {
            btnAta[i] = NamedButton(w, ataNames[i], S(ataTexts[i]));
            b->addWidget(btnAta[i]);
            // The button index plus one is the mode of assign(): 1 dealer payment, 2 claim
            // creation, 3 payment code, 4 the three together. The order of the names and texts
            // above must keep to it.
            connect(btnAta[i], &QPushButton::clicked, this, [this, i] { assign(i + 1); });
        }
        auto *btnKodSec = NamedButton(w, "btnKodSec", QStringLiteral("Kod Seç"));
        btnKodSec->setEnabled(bool(Neighbours().pickLabourOperation));
        b->addWidget(btnKodSec);
        // Only an undefined line takes its code from the labour operations.
        connect(btnKodSec, &QPushButton::clicked, this, [this] {
            // The comparison trims the code, as ComputeClaimTotals does when it looks for
            // undefined lines, which keep a claim from being saved.
            if (QClaimI->isEmpty() || QClaimI->field(QStringLiteral("CI_KOD")).asString().trimmed() != QLatin1String("TANIMSIZ")) return;
            TDonPara pick;
            Neighbours().pickLabourOperation(1, pick);
            if (pick.KodStr.isEmpty()) return;
            // The line is taken into edit and left there, so the user can go on filling it in; the
            // changes count once the line is posted.
            QClaimI->edit();
            QClaimI->setValue(QStringLiteral("CI_KOD"), pick.KodStr);
            QClaimI->setValue(QStringLiteral("CI_AD"), pick.IlkStr);
        });
        btnFiyat = NamedButton(w, "btnFiyat", QStringLiteral("Fiyat Güncelle"));
        btnToplam = NamedButton(w, "btnToplam", QStringLiteral("Toplam"));
        b->addWidget(btnFiyat);
        b->addWidget(btnToplam);
        b->addStretch();
        v->addLayout(b);
        pcAlt->addTab(w, QStringLiteral("Kalemler"));
    }
    // The two history frames get the header as their source in loadClaim, but they are opened by
    // tabShown when their tab is first looked at, so their queries do not slow down opening the
    // claim.
    frameIsemri = CreateVehicleFrame(VehicleFrameKind::WorkOrders, VehicleFrameHost::ClaimEditor);
    pcAlt->addTab(frameIsemri, QStringLiteral("Araç Geçmişi (İşemrileri)"));
    frameClaimler = CreateVehicleFrame(VehicleFrameKind::Claims, VehicleFrameHost::ClaimEditor);
    pcAlt->addTab(frameClaimler, QStringLiteral("Araç Geçmişi (Talepler)"));
    {
        auto *w = wrap(new QWidget, "tsNotlar");
        auto *v = new QVBoxLayout(w);
        auto *g = new GridView(w, QStringLiteral("gridKampanya"));
        g->setModel(new DatasetModel(QKampanya, g));
        v->addWidget(g);
        // This memo is not bound to a field; getbultenbilgi() fills it with the text of the
        // bulletin chosen in the header.
        memoBulten = new DBMemo(w);
        memoBulten->setObjectName(QStringLiteral("memoBulten"));
        memoBulten->setReadOnly(true);
        v->addWidget(memoBulten);
        pcAlt->addTab(w, QStringLiteral("Notlar"));
    }
    {
        auto *w = wrap(new QWidget, "tsOzelNotlar");
        auto *v = new QVBoxLayout(w);
        auto *g = new GridView(w, QStringLiteral("gridAracNot"));
        auto *m = new DatasetModel(QAracNot, g);
        m->setEditable(true);
        g->setModel(m);
        g->setEditable(true);
        v->addWidget(g);
        auto *bNew = ActionButton(w, "btnNotEkle", QStringLiteral("Not Ekle"), [this] { QAracNot->append(); });
        v->addWidget(bNew);
        v->addWidget(editor<DBMemo>(w, "memoNot", QAracNot, "NOTLAR"));
        pcAlt->addTab(w, QStringLiteral("Özel Notlar"));
    }
    {
        auto *w = wrap(new QWidget, "tsGaranti");
        auto *g = new QGridLayout(w);
        int row = 0;
        for (const char *f : {"GARANTI_BAS", "GARANTI_BIT", "EK_GARANTIGUN", "GARANTI_BIT_REEL", "GARANTI_BIT2", "GARANTI_KM",
                              "UZ_GRN_BAS", "UZ_GRN_BIT", "UZ_GRN_BIT_KM", "GRN_STATU", "GRN_UPD_DATE", "GRN_SART_GUN"}) {
            // Six rows to a column pair: the field with index 6, UZ_GRN_BAS, gets row 6 % 6 = 0
            // and column (6 / 6) * 2 = 2, so the extended warranty starts a second block at the
            // top.
            g->addWidget(new QLabel(QLatin1String(f), w), row % 6, (row / 6) * 2);
            g->addWidget(editor<DBEdit>(w, QByteArray(QByteArray("ed") + f), QArac, f), row % 6, (row / 6) * 2 + 1);
            ++row;
        }
        btnGrnGuncelle = NamedButton(w, "btnGrnGuncelle", QStringLiteral("Sap den Garanti Şartı Güncelle"));
        g->addWidget(btnGrnGuncelle, 6, 0, 1, 2);
        pcAlt->addTab(w, QStringLiteral(" Garanti Koşulları "));
    }
    {
        auto *w = wrap(new QWidget, "tsBulten");
        auto *v = new QVBoxLayout(w);
        auto *g = new GridView(w, QStringLiteral("gridBulten"));
        g->setModel(new DatasetModel(QBulten, g));
        v->addWidget(g);
        pcAlt->addTab(w, QStringLiteral("Teknik Bülten"));
    }
    {
        auto *w = wrap(new QWidget, "tsYpAlis");
        auto *v = new QVBoxLayout(w);
        auto *g = new GridView(w, QStringLiteral("gridYpHareket"));
        g->setModel(new DatasetModel(QYpHareket, g));
        // Marks the parts whose warning flag is set, the same flag that makes afterHeaderOpen show
        // its message about purchases being fewer than warranty deliveries.
        g->setRowStyleFunction([this](int row) {
            return QYpHareket->rowValue(row, QStringLiteral("UYARI")).toInt() == 1 ? QStringLiteral("cxStyleRed") : QString();
        });
        v->addWidget(g, 2);
        auto *details = new QHBoxLayout;
        for (const auto &[d, name, caption] : {std::tuple{QYpSatis, "gridYpSatis", "Satışlar"}, std::tuple{QYpAlis, "gridYpAlis", "Alışlar"}}) {
            auto *box = new QGroupBox(S(caption), w);
            auto *bl = new QVBoxLayout(box);
            auto *dg = new GridView(box, QLatin1String(name));
            dg->setModel(new DatasetModel(d, dg));
            bl->addWidget(dg);
            details->addWidget(box);
        }
        v->addLayout(details, 1);
        // The details follow the selected part while the tab is shown.
        auto openDetails = [this] {
            const bool shown = pcAlt->currentWidget() && pcAlt->currentWidget()->objectName() == QLatin1String("tsYpAlis");
            for (Dataset *d : {QYpSatis, QYpAlis}) {
                d->close();
                if (!shown || !QYpHareket->hasCurrentRow()) continue;
                d->setParam(QStringLiteral("BAYI"), QClaimM->value(QStringLiteral("CL_BAYI")));
                d->setParam(QStringLiteral("KOD"), QYpHareket->value(QStringLiteral("CI_KOD")));
                d->setParam(QStringLiteral("ORG"), orgTip);
                d->open();
            }
        };
        // Both signals are needed: one follows the user from part to part, the other covers the
        // list being opened, when the rows are new.
        connect(QYpHareket, &Dataset::currentRowChanged, this, openDetails);
        connect(QYpHareket, &Dataset::resetDone, this, openDetails);
        pcAlt->addTab(w, QStringLiteral(" YP.Alış Kontrolü "));
    }
    {
        auto *w = wrap(new QWidget, "tsUretici");
        auto *v = new QVBoxLayout(w);
        auto *g1 = new GridView(w, QStringLiteral("gridCClaimM"));
        g1->setModel(new DatasetModel(QCClaimM, g1));
        auto *g2 = new GridView(w, QStringLiteral("gridCClaimI"));
        g2->setModel(new DatasetModel(QCClaimI, g2));
        v->addWidget(g1);
        v->addWidget(g2);
        pcAlt->addTab(w, QStringLiteral("Üretici Claim"));
    }
    {
        auto *w = wrap(new QWidget, "tsYonetici");
        auto *g = new QGridLayout(w);
        g->addWidget(new QLabel(QStringLiteral("Açıklama"), w), 0, 0);
        g->addWidget(editor<DBMemo>(w, "memoCoAciklama", QClaimOnay, "CO_ACIKLAMA"), 0, 1, 1, 3);
        btnOnaySec = NamedButton(w, "btnOnaySec", QStringLiteral("Seç"));
        g->addWidget(btnOnaySec, 0, 4);
        g->addWidget(new QLabel(QStringLiteral("Grup"), w), 1, 0);
        auto *cbGrup = editor<DBLookupCombo>(w, "cbGrup", QClaimOnay, "AG_ID");
        cbGrup->setListSource(QGrup, QStringLiteral("AG_ID"), QStringLiteral("AG_AD"));
        g->addWidget(cbGrup, 1, 1);
        g->addWidget(new QLabel(QStringLiteral("Sınıf"), w), 1, 2);
        auto *cbSinif = editor<DBLookupCombo>(w, "cbSinif", QClaimOnay, "SNF_ID");
        cbSinif->setListSource(QSinif, QStringLiteral("SNF_ID"), QStringLiteral("SNF_AD"));
        g->addWidget(cbSinif, 1, 3);
        // The class list offers only the classes of the chosen group.
        connect(QClaimOnay, &Dataset::fieldValueChanged, this, [this, cbSinif](Field *f) {
            if (f->name() != QLatin1String("AG_ID")) return;
            const QVariant grp = f->value();
            // The filter alone does not change what the combo offers, because it holds its own
            // items; they have to be loaded again.
            QSinif->setFilter(Dataset::fieldEquals(QStringLiteral("AG_ID"), grp));
            cbSinif->reloadItems();
        });
        g->addWidget(new QLabel(QStringLiteral("Maliyet"), w), 2, 0);
        g->addWidget(editor<DBEdit>(w, "edCoMaliyet", QClaimOnay, "CO_MALIYET"), 2, 1);
        g->addWidget(new QLabel(QStringLiteral("Durum"), w), 2, 2);
        auto *st = editor<DBComboBox>(w, "cbCoStatu", QClaimOnay, "CO_STATU");
        st->setValueList(QStringLiteral("cxClYonOnay"));
        // The approval state cannot be chosen by hand. It is set to 10 by btnOnayIsteClick, and
        // the answer comes from outside this form.
        st->link().setReadOnly(true);
        g->addWidget(st, 2, 3);
        g->addWidget(new QLabel(QStringLiteral("Onay Notu"), w), 3, 0);
        auto *note = editor<DBEdit>(w, "edCoOnayNot", QClaimOnay, "CO_ONAY_NOT");
        note->link().setReadOnly(true);
        g->addWidget(note, 3, 1, 1, 3);
        btnOnayIste = ActionButton(w, "btnOnayIste", QStringLiteral("Onay İste"), [this] { btnOnayIsteClick(); });
        btnDosyaSec = NamedButton(w, "btnDosyaSec", QStringLiteral("Dosya Seç"));
        btnGoruntule = NamedButton(w, "btnGoruntule", QStringLiteral("Görüntüle"));
        lblEkDosya = new QLabel(w);
        lblEkDosya->setObjectName(QStringLiteral("lblEkDosya"));
        g->addWidget(btnOnayIste, 4, 0);
        g->addWidget(btnDosyaSec, 4, 1);
        g->addWidget(btnGoruntule, 4, 2);
        g->addWidget(lblEkDosya, 4, 3);
        g->setColumnStretch(1, 1);
        g->setColumnStretch(3, 1);
        pcAlt->addTab(w, QStringLiteral("Yönetici Onay"));
    }
    {
        auto *w = wrap(new QWidget, "tsYpGaranti");
        auto *g = new QGridLayout(w);
        g->addWidget(new QLabel(QStringLiteral("Parça Garanti Durumu"), w), 0, 0);
        auto *yp = editor<DBComboBox>(w, "cbYpDurum", QClaimM, "CL_YPDURUM");
        yp->setValueList(QStringLiteral("cxClYpDurum"));
        g->addWidget(yp, 0, 1);
        g->setRowStretch(1, 1);
        pcAlt->addTab(w, QStringLiteral("YP Garanri"));
    }
    {
        auto *w = wrap(new QWidget, "tsDuzeltme");
        auto *v = new QVBoxLayout(w);
        auto *g = new GridView(w, QStringLiteral("gridClaimReq"));
        auto *m = new DatasetModel(QClaimReq, g);
        // Although the grid is editable, just the state column accepts input, because the other
        // fields were made read-only. tabShown posts the change when the user goes to another tab.
        m->setEditable(true);
        g->setModel(m);
        g->setEditable(true);
        v->addWidget(g);
        pcAlt->addTab(w, QStringLiteral("Düzeltme İsteği"));
    }
    lay->addWidget(pcAlt, 1);
    // Connected after the tabs are in place on purpose: adding the first page already emits
    // currentChanged, and tabShown would then read a header that is not open and frames without a
    // source.
    connect(pcAlt, &QTabWidget::currentChanged, this, [this](int i) { tabShown(i); });

    // Bottom panel: decision, dates, totals, notes and buttons.
    auto *bottom = new QGroupBox(this);
    auto *bl = new QGridLayout(bottom);
    // An entry without a field name marks the computed total, which has no column behind it and
    // gets a plain text box.
    struct B {
        const char *caption, *field;
    };
    // "Toplam Talep" is the sum of the lines' requested amounts; the total the dealer sent
    // (CL_TTT, which the manager approval reads) stays in view as "Bayi Talebi".
    static const B bf[] = {{"Durum", "CL_DURUM"},         {"Gönderme", "CL_GONTRH"},       {"Kontrol", "CL_KONTTRH"},
                           {"Dönüş", "CL_DONUSTRH"},      {"Toplam Talep", nullptr},       {"Bayi Talebi", "CL_TTT"},
                           {"Toplam Sap", "CL_TPLPARCA"}, {"SAP İşlem Durumu", "CL_STATU"}, {"Bayi Son Durum", "CL_SONDURUM"}};
    int c = 0;
    for (const B &b : bf) {
        bl->addWidget(new QLabel(S(b.caption), bottom), 0, c);
        QWidget *e;
        if (!b.field) {
            edToplamTalep = new QLineEdit(bottom);
            edToplamTalep->setObjectName(QStringLiteral("edToplamTalep"));
            edToplamTalep->setReadOnly(true);
            edToplamTalep->setAlignment(Qt::AlignRight);
            e = edToplamTalep;
        } else if (QLatin1String(b.field) == QLatin1String("CL_STATU")) {
            // The ERP state by its caption; a state outside the list shows its number.
            edStatu = new QLineEdit(bottom);
            edStatu->setObjectName(QStringLiteral("edStatu"));
            edStatu->setReadOnly(true);
            e = edStatu;
        } else if (QLatin1String(b.field) == QLatin1String("CL_DURUM") || QLatin1String(b.field) == QLatin1String("CL_SONDURUM")) {
            const bool durum = QLatin1String(b.field) == QLatin1String("CL_DURUM");
            // The decision is shown by its caption in a locked combo, so that it changes only
            // through the buttons and their checks.
            auto *cb = editor<DBComboBox>(bottom, durum ? "cbDurum" : "cbSonDurum", QClaimM, b.field);
            cb->setValueList(durum ? QStringLiteral("cxClDurumEdit") : QStringLiteral("cxClSonDurum"));
            cb->link().setReadOnly(true);
            e = cb;
        } else {
            auto *ed = editor<DBEdit>(bottom, QByteArray(QByteArray("ed") + b.field), QClaimM, b.field);
            ed->setReadOnly(true);
            e = ed;
        }
        bl->addWidget(e, 1, c++);
    }
    bl->addWidget(new QLabel(QStringLiteral("Tahmini Tutar"), bottom), 0, c);
    lblTahmini = new QLabel(bottom);
    lblTahmini->setObjectName(QStringLiteral("lblTahmini"));
    bl->addWidget(lblTahmini, 1, c++);
    lblPerformans = new QLabel(bottom);
    lblPerformans->setObjectName(QStringLiteral("lblPerformans"));
    bl->addWidget(lblPerformans, 2, 0, 1, 4);
    // Mirrors CL_INCELE but is not bound to it, since the user may clear the flag here but not set
    // it; see the click handler below.
    chParcaInc = new QCheckBox(QStringLiteral("Parça İncelemeye Gönder"), bottom);
    chParcaInc->setObjectName(QStringLiteral("chParcaInc"));
    bl->addWidget(chParcaInc, 2, 4, 1, 2);
    auto *notes = new QTabWidget(bottom);
    notes->setObjectName(QStringLiteral("pcNotlar"));
    notes->addTab(editor<DBMemo>(notes, "memoAcikla", QClaimM, "CL_ACIKLA"), QStringLiteral(" Notlar  "));
    notes->addTab(editor<DBMemo>(notes, "memoDonusNot2", QClaimM, "CL_DONUSNOT2"), QStringLiteral("Dönüş Notu"));
    auto *oldNote = editor<DBMemo>(notes, "memoDonusNot", QClaimM, "CL_DONUSNOT");
    oldNote->setReadOnly(true);
    notes->addTab(oldNote, QStringLiteral("Eski Not"));
    memoUyari = new DBMemo(notes);
    memoUyari->setObjectName(QStringLiteral("memoUyari"));
    memoUyari->setReadOnly(true);
    notes->addTab(memoUyari, QStringLiteral("  Uyarılar  "));
    auto *kisiler = new QWidget(notes);
    auto *kl = new QGridLayout(kisiler);
    static const B pf[] = {{"Hazırlayan", "HAZIRLAYAN"}, {"Onaylayan", "ONAYLAYAN"}};
    static const B mf[] = {{"Onay Personeli", "PERONAY"}, {"Rapor Personeli", "PERRAPOR"}};
    for (int i = 0; i < 2; ++i) {
        kl->addWidget(new QLabel(S(pf[i].caption), kisiler), i, 0);
        kl->addWidget(editor<DBEdit>(kisiler, QByteArray(QByteArray("ed") + pf[i].field), QBayiPers, pf[i].field), i, 1);
        kl->addWidget(new QLabel(S(mf[i].caption), kisiler), i, 2);
        kl->addWidget(editor<DBEdit>(kisiler, QByteArray(QByteArray("ed") + mf[i].field), QMerPers, mf[i].field), i, 3);
    }
    notes->addTab(kisiler, QStringLiteral(" Kişiler "));
    notes->setMaximumHeight(130);
    // By now c has counted the columns used above, nine fields and the estimate, so the notes span
    // ten columns and stay full width if a field is added.
    bl->addWidget(notes, 3, 0, 1, c);
    lay->addWidget(bottom);

    auto *row1 = new QHBoxLayout;
    btnKontrol = ActionButton(this, "btnKontrol", QStringLiteral("Kontrol Edildi"), [this] { btnKontrolClick(); });
    btnDuzelt = ActionButton(this, "btnDuzelt", QStringLiteral("Düzeltme Yapılacak"), [this] { btnDuzeltClick(false); });
    btnParcaInc = ActionButton(this, "btnParcaInc", QStringLiteral("Parça İnc.ye Gönder"), [this] { btnDuzeltClick(true); });
    btnOnay = ActionButton(this, "btnOnay", QStringLiteral("Onaylandı"), [this] { btnOnayClick(); });
    btnRed = ActionButton(this, "btnRed", QStringLiteral("Red Edildi"), [this] { btnRedClick(); });
    btnKosk = ActionButton(this, "btnKosk", QStringLiteral("KOSK F5"), [this] { btnKoskClick(); });
    btnKosk->setToolTip(QStringLiteral("Kontrol Edildi/Onaylandı/Sakla/Kapat işlemlerini sırasıyla yapar"));
    btnKosk->setShortcut(QKeySequence(Qt::Key_F5));
    btnSapGonder = ActionButton(this, "btnSapGonder", QStringLiteral("SAP ye Gönder"), [this] { btnSapGonderClick(); });
    btnSapAl = ActionButton(this, "btnSapAl", QStringLiteral("SAP den Tekrar Al"), [this] { btnSapAlClick(); });
    for (QPushButton *b : {btnKontrol, btnDuzelt, btnParcaInc, btnOnay, btnRed, btnKosk, btnSapGonder, btnSapAl}) row1->addWidget(b);
    row1->addStretch();
    lay->addLayout(row1);
    auto *row2 = new QHBoxLayout;
    btnGecmis = NamedButton(this, "btnGecmis", QStringLiteral("Claim Geçmişi"));
    btnResim = NamedButton(this, "btnResim", QStringLiteral("Resim/Döküman"));
    btnKontForm = NamedButton(this, "btnKontForm", QStringLiteral("Garanti Kontrol Formu"));
    btn1000 = NamedButton(this, "btn1000", QStringLiteral("1000 Km Bakım Formu"));
    btnParcaIster = NamedButton(this, "btnParcaIster", QStringLiteral("Parça İsterleri"));
    btnYaz = ActionButton(this, "btnYaz", QStringLiteral("Talep &Yaz"), [this] { printClaimForm(true); });
    btnGarKart =
        ActionButton(this, "btnGarKart", QStringLiteral("&Gar.Kartı"), [this] { PreviewDocument(warrantyCardDocument(), this); });
    btnParcaTalep = ActionButton(this, "btnParcaTalep", QStringLiteral("Parça Talep Formu"),
                                 [this] { sendPartsRequest(QStringLiteral("Ön İzleme")); });
    cbSevkAdres = new QComboBox(this);
    cbSevkAdres->setObjectName(QStringLiteral("cbSevkAdres"));
    cbSevkAdres->addItems({QStringLiteral("Genel Müdürlük"), QStringLiteral("Fabrika 1"), QStringLiteral("Fabrika 2"),
                           QStringLiteral("DİĞER")});
    cbSevkAdres->setToolTip(QStringLiteral("Sevk Adresi"));
    btnSakla = ActionButton(this, "btnSakla", QStringLiteral("&Sakla"), [this] { save(); });
    btnIptal = ActionButton(this, "btnIptal", QStringLiteral("İptal"), [this] { cancelChanges(); });
    btnSil = ActionButton(this, "btnSil", QStringLiteral("Si&l"), [this] { deleteClaim(); });
    btnKapat = ActionButton(this, "btnKapat", QStringLiteral("&Kapat"), [this] { tryClose(); });
    for (QWidget *b : std::initializer_list<QWidget *>{btnGecmis, btnResim, btnKontForm, btn1000, btnParcaIster, btnYaz, btnGarKart,
                                                       cbSevkAdres, btnParcaTalep, btnSakla, btnIptal, btnSil, btnKapat})
        row2->addWidget(b);
    lay->addLayout(row2);

    // Buttons.
    connect(btnGrnGuncelle, &QPushButton::clicked, this, [this] { requestWarrantyRefresh(); });
    connect(btnToplam, &QPushButton::clicked, this, [this] {
        // The edit comes first, because ComputeClaimTotals works out the sums in any case but
        // writes them to the header only while it is in edit.
        headerEdit();
        ComputeClaimTotals();
    });
    connect(btnFiyat, &QPushButton::clicked, this, [this] { priceUpdate(); });
    auto *mnuParca = new QMenu(btnParcaTalep);
    // These captions are also the commands: sendPartsRequest compares the text it receives, so a
    // change of wording has to be made there too. A left click on the button goes straight to the
    // preview.
    for (const QString &t : {QStringLiteral("Dosyaya Kaydet"), QStringLiteral("Ön İzleme"), QStringLiteral("E-mail")})
        mnuParca->addAction(t, this, [this, t] { sendPartsRequest(t); });
    btnParcaTalep->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(btnParcaTalep, &QWidget::customContextMenuRequested, this,
            [this, mnuParca](const QPoint &p) { mnuParca->popup(btnParcaTalep->mapToGlobal(p)); });
    connect(btnGecmis, &QPushButton::clicked, this, [this] {
        ShowClaimHistory(QClaimM->value(QStringLiteral("CL_BAYI")).toString(), QClaimM->value(QStringLiteral("CL_CLAIMNO")).toDouble());
    });
    btnResim->setEnabled(bool(Neighbours().showDocuments));
    btnDosyaSec->setEnabled(bool(Neighbours().showDocuments));
    btnGoruntule->setEnabled(bool(Neighbours().showDocuments));
    connect(btnResim, &QPushButton::clicked, this, [this] {
        if (Neighbours().showDocuments && !QClaimM->field(QStringLiteral("CL_CLAIMNO")).isNull())
            Neighbours().showDocuments(101, QClaimM->value(QStringLiteral("CL_CLAIMNO")), 0, 0);
    });
    connect(btnDosyaSec, &QPushButton::clicked, this, [this] {
        if (!Neighbours().showDocuments) return;
        // The attachment is read again after the document window returns, since the user may have
        // added a file there and the newest one is what the tab shows.
        Neighbours().showDocuments(113, QClaimM->value(QStringLiteral("CL_CLAIMNO")), 0, 0);
        getonaydosyaeki();
    });
    connect(btnGoruntule, &QPushButton::clicked, this, [this] {
        if (Neighbours().showDocuments && attachmentId > 0)
            Neighbours().showDocuments(113, QClaimM->value(QStringLiteral("CL_CLAIMNO")), attachmentId, 0);
    });
    // The vehicle's approved extended-warranty control form (the latest when there are several).
    btnKontForm->setEnabled(bool(Neighbours().showControlForm));
    connect(btnKontForm, &QPushButton::clicked, this, [this] {
        const int id = SelectValue(QStringLiteral("SELECT KF_ID FROM KONTFORMM WHERE KF_STATU = 80 AND KF_SASE = :SASE "
                                                  "ORDER BY KF_ID DESC LIMIT 1"),
                                   {{"SASE", QClaimM->value(QStringLiteral("CL_SASE"))}}, 0)
                           .toInt();
        // Without a form the default 0 comes back and the user is told. A form that exists is
        // shown if the service for it is available.
        if (id >= 1 && Neighbours().showControlForm)
            Neighbours().showControlForm(id);
        else if (id < 1)
            ShowWarning(QStringLiteral("Garanti Kontrol Formu Bulunamadı!"));
    });
    connect(btn1000, &QPushButton::clicked, this, [this] {
        const int id = SelectValue(QStringLiteral("SELECT BEL_ID FROM BELGEFORM WHERE BEL_TIP = 2 AND BEL_SASE_NO = :SASE "
                                                  "ORDER BY BEL_ID DESC LIMIT 1"),
                                   {{"SASE", QClaimM->value(QStringLiteral("CL_SASE"))}}, 0)
                           .toInt();
        if (id > 0 && Neighbours().showDocumentForm)
            Neighbours().showDocumentForm(2, id);
        else if (id <= 0)
            ShowWarning(QStringLiteral("1000 Bakım Formu mevcut değil!"));
    });
    connect(btnParcaIster, &QPushButton::clicked, this, [this] {
        ShowDefinitionList(QStringLiteral("Claim Yedek Parça İsterleri"), QStringLiteral("YP_KOD, CI_AD, YP_NOT"),
                           QStringLiteral("dbo.FN_GET_CLYPNOT(:CLAIMNO)"), QString(), QString(),
                           QStringLiteral("Parça Kodu;;15,Parça Adı;;30,İsterler;;77"), QStringLiteral("YP_KOD"), false, 0, 0,
                           {{QStringLiteral("CLAIMNO"), QClaimM->value(QStringLiteral("CL_CLAIMNO"))}});
    });
    connect(btnOnaySec, &QPushButton::clicked, this, [this] {
        const QVariant text = ShowDefinitionList(
            QStringLiteral("Claim Onay Listesi"),
            QStringLiteral("CL_CLAIMNO, SER_ADI2, CL_GARTIP, CL_SASE, CO_MALIYET, CO_ACIKLAMA, CO_ONAY_NOT"),
            QStringLiteral("dbo.FN_GET_CLAIMOONAYLIST(:CLAIMNO)"), QString(), QString(),
            QStringLiteral("Claim No;;13,Servis Adı;;20,Garanti Tipi;;6,Şase No;;20,Maliyet;;10,Açıklama;;50,Onay Notu;;30"),
            QStringLiteral("CO_ACIKLAMA"), false, 0, 0, {{QStringLiteral("CLAIMNO"), QClaimM->value(QStringLiteral("CL_CLAIMNO"))}});
        // An empty answer means nothing was chosen, and the approval text stays as it is. The
        // header edit comes before touching the approval row, so a refusal leaves no half-made row
        // behind.
        if (text.toString().isEmpty()) return;
        headerEdit();
        if (QClaimOnay->isEmpty()) QClaimOnay->append(); else QClaimOnay->edit();
        QClaimOnay->setValue(QStringLiteral("CO_ACIKLAMA"), text.toString());
    });
    connect(btnBulten, &QPushButton::clicked, this, [this] {
        QVariant key;
        PickRecordByKind(QStringLiteral("TEKNIK_KAMPANYA"), false, key);
        if (key.toInt() <= 0) return;
        headerEdit();
        QClaimM->setValue(QStringLiteral("CL_BULTENNO"), key.toInt());
        getbultenbilgi();
    });
    connect(chParcaInc, &QCheckBox::clicked, this, [this](bool) {
        // The tick can be removed by hand but not set: the flag must be 1, the decision "D", the
        // user must agree, and the header must be in edit. In any other case the last line puts
        // the box back to what the field says. Ticking an empty box therefore springs back at
        // once. The clicked signal is used because setChecked() does not emit it, so the handler
        // cannot call itself.
        const bool on = QClaimM->field(QStringLiteral("CL_INCELE")).asInteger() == 1;
        if (on && QClaimM->field(QStringLiteral("CL_DURUM")).asString() == QLatin1String("D")
            && AskYesNo(QStringLiteral("Parça incelemeye gönder i iptal etmek istiyor muzunuz?")) && QClaimM->isEditing())
            QClaimM->setValue(QStringLiteral("CL_INCELE"), 0);
        chParcaInc->setChecked(QClaimM->field(QStringLiteral("CL_INCELE")).asInteger() == 1);
    });
    lblDuzeltme->installEventFilter(this);
    connect(QClaimM, &Dataset::fieldValueChanged, this, [this](Field *f) {
        if (f->name() == QLatin1String("CL_INCELE")) chParcaInc->setChecked(f->asInteger() == 1);
    });
    // The state box is not bound to the field, so it is refreshed by hand on a reload, a change of
    // state or row, and when a decision method sets CL_STATU.
    auto showStatu = [this] {
        const QVariant v = QClaimM->hasCurrentRow() ? QClaimM->value(QStringLiteral("CL_STATU")) : QVariant();
        edStatu->setText(v.isNull() ? QString() : statuCaption(v.toInt()));
    };
    connect(QClaimM, &Dataset::resetDone, this, showStatu);
    connect(QClaimM, &Dataset::stateChanged, this, showStatu);
    connect(QClaimM, &Dataset::rowChanged, this, showStatu);
    connect(QClaimM, &Dataset::fieldValueChanged, this, [showStatu](Field *f) {
        if (f->name() == QLatin1String("CL_STATU")) showStatu();
    });
    // Follows the lines as they change. requestedTotal() also counts the row being edited, so the
    // figure is right before the line is posted.
    auto showTotal = [this] { edToplamTalep->setText(QClaimI->isActive() ? money(requestedTotal()) : QString()); };
    connect(QClaimI, &Dataset::resetDone, this, showTotal);
    connect(QClaimI, &Dataset::rowChanged, this, showTotal);
    connect(QClaimI, &Dataset::stateChanged, this, showTotal);
    auto *kosk = new QAction(QStringLiteral("KOSK"), this);
    kosk->setObjectName(QStringLiteral("actKosk"));
    connect(kosk, &QAction::triggered, this, [this] { btnKoskClick(); });
    addAction(kosk);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    pcAlt->setCurrentIndex(0);
}

// ---------------------------------------------------------------- loading

void TFormClaim2::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // A dialog may be shown more than once, for example after being hidden; an open header means
    // the claim is loaded, and reading it again would lose unsaved changes.
    if (QClaimM->isActive()) return;
    loadClaim();
    m_lockTimer->start(600000);
    // With "P" the form serves just to print: it loads the claim, prints without a preview and
    // closes. The record is switched to "R" and a flag is set before printing, so another show
    // event cannot print a second copy.
    if (rec.KayitKod == QLatin1String("P") && !m_printed) {
        rec.KayitKod = QStringLiteral("R");
        m_printed = true;
        printClaimForm(false);
        // The closing goes through a timer so that the show event can finish first; closing the
        // dialog from inside its own showEvent would interfere with its being opened.
        m_closeTimer->start(50);
    }
}

void TFormClaim2::loadClaim()
{
    // The order counts. The lookup lists open first; opening the header runs afterHeaderOpen,
    // which opens the dealer's row; and the estimate needs both that row for the discount and the
    // opened lines. The history frames get their source last, once the header row is there.
    OpenClaimCodeLists();
    QClAlici->open();
    QGrup->open();
    QSinif->open();
    QClaimM->setParam(QStringLiteral("BAYI"), rec.BayiKod);
    QClaimM->setParam(QStringLiteral("CLAIMNO"), rec.KayitNo);
    QClaimM->open();
    QClaimI->open();
    QClaimOnay->open();
    getbultenbilgi();
    ComputeClaimEstimate();
    QPerformans->open();
    // Without any history row the first sending date is null, and the label stays empty.
    if (!QPerformans->isEmpty() && !QPerformans->field(QStringLiteral("ILK_GONTRH")).isNull())
        lblPerformans->setText(QStringLiteral("İlk Gönderme Trh: ") + QPerformans->field(QStringLiteral("ILK_GONTRH")).asString()
                               + QStringLiteral("   Geçen Gün (Bugün-İlkGön): ") + QPerformans->field(QStringLiteral("GECEN_GUN")).asString()
                               + (QPerformans->field(QStringLiteral("DUZELTME")).asInteger() == 1 ? QStringLiteral("   Düzeltme: Var")
                                                                                                 : QString()));
    getonaydosyaeki();
    ShowCorrectionRequestFlag();
    frameIsemri->setMasterSource(QClaimM);
    frameClaimler->setMasterSource(QClaimM);
    updateButtons();
}

void TFormClaim2::afterHeaderOpen()
{
    // Remembered so that the header's beforePost can tell whether the return note was changed
    // since this opening.
    m_openedNote = QClaimM->field(QStringLiteral("CL_DONUSNOT2")).asString();
    // The lists of the claim take their parameters from the header as it opens now.
    for (Dataset *d : {QServis, QCari, QKampanya, QBayiPers, QMerPers, QAracNot, QExcluded, QArac, QRepeated, QPerformans,
                       QClaimReq}) {
        // Each list asks for header columns by name, so a parameter that matches a header field
        // gets its value. The list is then closed, because an open one would go on showing rows
        // for the old values.
        for (const QString &p : d->paramNames())
            if (const Field *f = QClaimM->findField(p)) d->setParam(p, f->value());
        if (d->isActive()) d->close();
    }
    // Makes the correction tab read its requests again the next time it is shown, since the list
    // was just closed.
    m_reqOpened = false;
    // The performance list and the correction requests are left closed here: loadClaim opens the
    // first and tabShown the second. The rest must be open before the warnings below, which look
    // at their rows.
    for (Dataset *d : {QServis, QCari, QKampanya, QBayiPers, QMerPers, QAracNot, QExcluded, QArac}) d->open();
    ShowClaimNotesWarning();
    QRepeated->open();
    pnlRepeated->setVisible(!QRepeated->isEmpty());
    pnlExcluded->setVisible(!QExcluded->isEmpty());
    // The highest reading among earlier work orders of the same vehicle, leaving out the claim's
    // own order. No such order gives null, and then the box is empty and nothing is flagged.
    const QVariant km = SelectValue(QStringLiteral("SELECT MAX(KM) FROM ISEMRI WHERE SASI_NO = :SASE AND ARAC_GIRIS_TRH < :BAS "
                                                   "AND IS_EMRI_NO <> :IE"),
                                    {{"SASE", QClaimM->value(QStringLiteral("CL_SASE"))},
                                     {"BAS", QClaimM->value(QStringLiteral("CL_BASTRH"))},
                                     {"IE", QClaimM->value(QStringLiteral("CL_ISEMRI"))}},
                                    QVariant());
    edSonKm->setText(km.isNull() ? QString() : QString::number(km.toDouble(), 'f', 0));
    // The fault cannot have happened at a lower reading than an earlier visit. With 52000 km on
    // the last order and a fault at 48000 km both label and box turn red; it is a hint and stops
    // nothing.
    const bool low = !km.isNull() && QClaimM->field(QStringLiteral("CL_ARIZAKM")).asFloat() < km.toDouble();
    lblSonKm->setStyleSheet(low ? QStringLiteral("color: red;") : QString());
    edSonKm->setStyleSheet(low ? QStringLiteral("background: red; color: white;") : QString());
    QModel->open();
    // An unknown model gives organisation 0. The rules for organisation 2, such as the manager
    // approval limit and the main part question, then do not apply.
    orgTip = QModel->isEmpty() ? 0 : QModel->field(QStringLiteral("ORG_TIP")).asInteger();
    QOdeKod->close();
    QOdeKod->setParam(QStringLiteral("ORG"), orgTip);
    QOdeKod->open();
    // Upper-casing turns the plain i into an undotted I, while a name stored with the dotted
    // Turkish capital keeps it. That is why one of the model names is looked for in two spellings.
    const QString model = QModel->field(QStringLiteral("MODEL")).asString().toUpper();
    const QDate start = validDate(QArac->value(QStringLiteral("GARANTI_BAS")));
    // The separate warranty end for other parts applies to these models if their warranty started
    // in 2019 or later. A missing start date switches it off.
    busModel = (model.contains(QStringLiteral("TORIK")) || model.contains(QStringLiteral("TORİK")) || model.contains(QStringLiteral("KOVAL")))
               && start.isValid() && start.year() >= 2019;
    // Has to follow the setting of busModel, because the end date it checks depends on that flag.
    garantikosuluyarigoster();
    // The purchase check is opened just to look for a warning and closed again; the tab opens it
    // afresh when shown. Organisation 1 and unknown models are left out, and claims already on a
    // statement get no message.
    if (orgTip != 1 && !QModel->isEmpty()) {
        QYpHareket->setParam(QStringLiteral("CL_BAYI"), QClaimM->value(QStringLiteral("CL_BAYI")));
        QYpHareket->setParam(QStringLiteral("CL_CLAIMNO"), QClaimM->value(QStringLiteral("CL_CLAIMNO")));
        QYpHareket->setParam(QStringLiteral("ORG_TIP"), orgTip);
        QYpHareket->open();
        bool warn = false;
        for (int r = 0; r < QYpHareket->recordCount(); ++r)
            if (QYpHareket->rowValue(r, QStringLiteral("UYARI")).toInt() == 1) warn = true;
        QYpHareket->close();
        if (warn && QClaimM->field(QStringLiteral("CL_DURUM")).asString() != QLatin1String("E"))
            ShowWarning(QStringLiteral("Bayi Toplam Alış Adedi, Bayi Toplam Garantiden Verilen Parça Adedinden Düşük! "
                                       "(YP Alış Kontrol sekmesine bakınız)"));
    }
    bool form1000 = false;
    if (orgTip == 2)
        form1000 = SelectValue(QStringLiteral("SELECT BEL_ID FROM BELGEFORM WHERE BEL_TIP = 2 AND BEL_SASE_NO = :SASE "
                                              "ORDER BY BEL_ID DESC LIMIT 1"),
                               {{"SASE", QClaimM->value(QStringLiteral("CL_SASE"))}}, 0)
                       .toInt()
                   > 0;
    btn1000->setStyleSheet(form1000 ? QStringLiteral("color: red;") : QString());
    chParcaInc->setChecked(QClaimM->field(QStringLiteral("CL_INCELE")).asInteger() == 1);
}

// Reads the claim again from the database, after a save or a deletion. The approval and lines
// close before the header and open after it, because they take their key from the header row. The
// key comes from the record the form was opened with, so after a deletion the datasets simply come
// back empty.
void TFormClaim2::ReloadClaim()
{
    QClaimOnay->close();
    QClaimI->close();
    QClaimM->close();
    QClaimM->setParam(QStringLiteral("BAYI"), rec.BayiKod);
    QClaimM->setParam(QStringLiteral("CLAIMNO"), rec.KayitNo);
    QClaimM->open();
    QClaimI->open();
    QClaimOnay->open();
    getonaydosyaeki();
}

// Picks the end date the claim is judged by: the second one for part group 2 on the models flagged
// by busModel, otherwise the normal one. The result is invalid if the chosen date is missing, and
// callers then leave the date test out.
QDate TFormClaim2::applicableWarrantyEnd() const
{
    if (busModel && QClaimM->field(QStringLiteral("CL_BILGI2")).asInteger() == 2)
        return validDate(QArac->value(QStringLiteral("GARANTI_BIT2")));
    return validDate(QArac->value(QStringLiteral("GARANTI_BIT")));
}

// Works out the warranty warning and stores it as the text of lblGrnUyari. That text is more than
// display: the check and approval buttons read it to decide whether the claim may go on, so an
// empty text means the conditions are met. Blinking hides the label but keeps its text.
void TFormClaim2::garantikosuluyarigoster()
{
    const QString type = QClaimM->field(QStringLiteral("CL_GARTIP")).asString().trimmed().toUpper();
    const QDate end = applicableWarrantyEnd();
    const QDate arrived = validDate(QClaimM->value(QStringLiteral("CL_GELTRH")));
    const QDate opened = validDate(QClaimM->value(QStringLiteral("CL_BASTRH")));
    const QDate fault = validDate(QClaimM->value(QStringLiteral("CL_ARIZATRH")));
    const double faultKm = QClaimM->field(QStringLiteral("CL_ARIZAKM")).asFloat();
    const double grnKm = QArac->field(QStringLiteral("GARANTI_KM")).asFloat();
    QString text;
    // Tests the normal end date even when the second one applies, so a vehicle without basic
    // warranty data is reported first.
    if (!validDate(QArac->value(QStringLiteral("GARANTI_BIT"))).isValid()) {
        text = QStringLiteral("GARANTİ BİLGİSİ EKSİK !!!");
    } else if (!firstIn(type, "ADEPSTUXY") && end.isValid() && arrived.isValid() && end < arrived) {
        text = QStringLiteral("GRN.TARİH TALEP GİRİŞ TARİHİNDE DOLMUŞ !!!");
    } else if (type != QLatin1String("U") && ((grnKm > 0 && grnKm < faultKm) || (end.isValid() && opened.isValid() && end < opened))) {
        text = QStringLiteral("GARANTİSİ DOLMUŞ !!!");
    }
    if (type == QLatin1String("U")) {
        const QDate uStart = validDate(QArac->value(QStringLiteral("UZ_GRN_BAS")));
        const QDate uEnd = validDate(QArac->value(QStringLiteral("UZ_GRN_BIT")));
        const double uKm = QArac->field(QStringLiteral("UZ_GRN_BIT_KM")).asFloat();
        // The fault must lie inside the extended period and its mileage. The test gives way to an
        // earlier message, unlike the next one, which replaces whatever was found before.
        if (text.isEmpty()
            && ((uStart.isValid() && fault.isValid() && uStart > fault) || (uEnd.isValid() && fault.isValid() && uEnd < fault)
                || (uKm > 0 && uKm < faultKm)))
            text = QStringLiteral("UZATILMIŞ GRN.KOŞULUNA UYGUN DEĞİL !!!");
        if (uEnd.isValid() && arrived.isValid() && uEnd < arrived) text = QStringLiteral("UZ.GRN.TRH TALEP GİRİŞ TARİHİNDE DOLMUŞ !!!");
    }
    lblGrnUyari->setText(text);
    lblGrnUyari->setToolTip(text);
    lblGrnUyari->setProperty("Tag", text.isEmpty() ? 0 : 1);
    lblGrnUyari->setVisible(!text.isEmpty());
    // One timer serves both warning labels, so it is started just once. It keeps running when a
    // text goes away; blink() then passes over the label because its Tag is 0.
    if (!text.isEmpty() && !m_blinkTimer->isActive()) m_blinkTimer->start(500);
}

void TFormClaim2::ShowClaimNotesWarning()
{
    QString text;
    const QDate start = validDate(QArac->isActive() ? QArac->value(QStringLiteral("GARANTI_BAS")) : QVariant());
    const QDate opened = validDate(QClaimM->value(QStringLiteral("CL_BASTRH")));
    // Two years are taken as 730 days: day 730 after the start is still inside and day 731 gives
    // the warning, whatever leap years lie between.
    if (start.isValid() && opened.isValid() && start.daysTo(opened) > 730) text = QStringLiteral("GENEL GARANTİ SÜRESİ(2 YIL) DIŞINDADIR!. ");
    QStringList parts;
    if (!QAracNot->isEmpty()) parts << QStringLiteral("Araç Notu");
    if (!QKampanya->isEmpty()) parts << QStringLiteral("Teknik Kampanya");
    if (!QExcluded->isEmpty()) parts << QStringLiteral("Gar.dışı Parça");
    // With a vehicle note and a campaign the text becomes "Araç Notu ve Teknik Kampanya Mevcut".
    text += parts.join(QStringLiteral(" ve "));
    if (!parts.isEmpty()) text += QStringLiteral(" Mevcut");
    lblNotUyari->setText(text);
    lblNotUyari->setProperty("Tag", text.isEmpty() ? 0 : 1);
    lblNotUyari->setVisible(!text.isEmpty());
    if (!text.isEmpty() && !m_blinkTimer->isActive()) m_blinkTimer->start(500);
    // Brings the tab with the notes to the front. If a claim has both, the vehicle's own notes win
    // because they are set last.
    if (!QKampanya->isEmpty()) pcAlt->setCurrentWidget(pcAlt->findChild<QWidget *>(QStringLiteral("tsNotlar")));
    if (!QAracNot->isEmpty()) pcAlt->setCurrentWidget(pcAlt->findChild<QWidget *>(QStringLiteral("tsOzelNotlar")));
}

// Flips the visibility of the labels that carry a warning. Those with Tag 0 are left alone, so a
// cleared label stays hidden.
void TFormClaim2::blink()
{
    for (QLabel *l : {lblGrnUyari, lblNotUyari})
        if (l->property("Tag").toInt() == 1) l->setVisible(!l->isVisible());
}

// Shows the red flag while at least one correction request is in state 0. It is read directly from
// the database, because the request list itself is opened only with its tab.
void TFormClaim2::ShowCorrectionRequestFlag()
{
    const QVariant one = SelectValue(
        QStringLiteral("SELECT 1 FROM CLAIMREQ WHERE CL_BAYI = :CL_BAYI AND CL_CLAIMNO = :CL_CLAIMNO "
                       "AND ISTEK_STATU = 0 LIMIT 1"),
        {{"CL_BAYI", QClaimM->value(QStringLiteral("CL_BAYI"))}, {"CL_CLAIMNO", QClaimM->value(QStringLiteral("CL_CLAIMNO"))}},
        0);
    lblDuzeltme->setVisible(one.toInt() == 1);
}

// Shows the text of the bulletin in the header. It is called again after the number is picked or
// cleared, and a number of 0 or none empties the memo.
void TFormClaim2::getbultenbilgi()
{
    const int no = QClaimM->field(QStringLiteral("CL_BULTENNO")).asInteger();
    memoBulten->setPlainText(
        no <= 0 ? QString()
                : SelectValue(QStringLiteral("SELECT YAZI FROM KAMPDOC WHERE DOC_NO = :NO"), {{"NO", no}}, QString()).toString());
}

// Finds the newest file attached to the approval. Row id and name come back in one value and are
// parted at the first comma, so "57,plan,2.pdf" gives id 57 and the name "plan,2.pdf". Without a
// file the id becomes 0, and the view button then does nothing.
void TFormClaim2::getonaydosyaeki()
{
    const QString v =
        SelectValue(QStringLiteral("SELECT CAST(ROW_ID AS varchar) || ',' || DOC_NAME FROM BINDOC WHERE DOC_GRP = 113 "
                                   "AND DOC_REF_ID = :REF ORDER BY ROW_ID DESC LIMIT 1"),
                    {{"REF", QClaimM->value(QStringLiteral("CL_CLAIMNO"))}}, QString())
            .toString();
    const int comma = v.indexOf(u',');
    attachmentId = comma > 0 ? v.left(comma).toInt() : 0;
    lblEkDosya->setText(comma > 0 ? v.mid(comma + 1).left(255) : QString());
}

// Opens what a tab needs when it is shown. Bulletins and the purchase check are read again at each
// visit, the copy for the manufacturer just once per form, and the correction requests once per
// loading of the header.
void TFormClaim2::tabShown(int index)
{
    QWidget *w = pcAlt->widget(index);
    const QString n = w ? w->objectName() : QString();
    if (w == frameIsemri) frameIsemri->open();
    // The claims history closes as soon as another tab is chosen, whereas the work order history
    // stays open after its first visit.
    if (w == frameClaimler)
        frameClaimler->open();
    else if (frameClaimler->isOpen())
        frameClaimler->close();
    if (n == QLatin1String("tsBulten")) {
        QBulten->close();
        QBulten->setParam(QStringLiteral("CL_BAYI"), QClaimM->value(QStringLiteral("CL_BAYI")));
        QBulten->setParam(QStringLiteral("CL_CLAIMNO"), QClaimM->value(QStringLiteral("CL_CLAIMNO")));
        QBulten->open();
    }
    if (n == QLatin1String("tsYpAlis")) {
        QYpHareket->setParam(QStringLiteral("CL_BAYI"), QClaimM->value(QStringLiteral("CL_BAYI")));
        QYpHareket->setParam(QStringLiteral("CL_CLAIMNO"), QClaimM->value(QStringLiteral("CL_CLAIMNO")));
        QYpHareket->setParam(QStringLiteral("ORG_TIP"), orgTip);
        QYpHareket->open();
    } else if (QYpHareket->isActive()) {
        QYpHareket->close();
    }
    if (n == QLatin1String("tsDuzeltme") && !m_reqOpened) {
        m_reqOpened = true;
        if (!QClaimReq->isActive()) QClaimReq->open();
    } else if (QClaimReq->isEditing()) {
        // A state changed in the correction tab is written when the user moves on. The refresh
        // afterwards shows what is really stored, which matters because the update skips a request
        // that has changed meanwhile.
        QClaimReq->post();
        QClaimReq->refresh();
    }
    if (n == QLatin1String("tsUretici") && !m_copyOpened) {
        m_copyOpened = true;
        for (Dataset *d : {QCClaimM, QCClaimI}) {
            d->setParam(QStringLiteral("CL_BAYI"), QClaimM->value(QStringLiteral("CL_BAYI")));
            d->setParam(QStringLiteral("CL_CLAIMNO"), QClaimM->value(QStringLiteral("CL_CLAIMNO")));
            d->open();
        }
    }
}

// ---------------------------------------------------------------- rights and lock

void TFormClaim2::beforeHeaderEdit()
{
    // The user is told here, and SilentAbort then ends the edit without a second message. The
    // exception passes through headerEdit() to the button method that called it, so nothing after
    // that call is carried out.
    if (!Rights::CanWrite(CurrentUser.claim)) {
        ShowWarning(QStringLiteral("Yetkiniz yok!"));
        throw SilentAbort();
    }
    // A claim in state "E" is already on a dealer statement. Just administrators and supervisors
    // may still change it, and they have to confirm it; anything but yes ends the edit.
    if (QClaimM->field(QStringLiteral("CL_DURUM")).asString() == QLatin1String("E")) {
        if (!Rights::IsAdministrator() && !Rights::IsSupervisor()) {
            ShowWarning(QStringLiteral("Ekstrelenmiş garanti değiştirilemez!"));
            throw SilentAbort();
        }
        if (Ui().ask(MsgKind::Confirmation, QStringLiteral("Ekstrelenmiş garantiyi değiştirmek istiyor musunuz?!"), BtnYesNo) != Answer::Yes)
            throw SilentAbort();
    }
}

void TFormClaim2::headerEdit()
{
    // Can be called any number of times. The check keeps a second call from starting the edit
    // again, which would repeat the question about statement claims.
    if (!QClaimM->isEditing()) QClaimM->edit();
}

void TFormClaim2::SetDecisionPerson()
{
    // Enters the current user as the person in charge: for an approval request, kind "O", in one
    // field and for a report, kind "T", in the other. The header must be in edit. The names list
    // is opened again so that the new person's name appears without a save.
    const QString kind = QClaimM->field(QStringLiteral("CL_MER_ONAY")).asString();
    if (kind == QLatin1String("O")) QClaimM->setValue(QStringLiteral("CL_ONAYPER"), CurrentUser.per_kod);
    if (kind == QLatin1String("T")) QClaimM->setValue(QStringLiteral("CL_RAPPER"), CurrentUser.per_kod);
    QMerPers->setParam(QStringLiteral("CL_ONAYPER"), QClaimM->value(QStringLiteral("CL_ONAYPER")));
    QMerPers->setParam(QStringLiteral("CL_RAPPER"), QClaimM->value(QStringLiteral("CL_RAPPER")));
    QMerPers->close();
    QMerPers->open();
}

QString TFormClaim2::statuCaption(int statu) const
{
    const ValueList *l = ValueLists::instance().find(QStringLiteral("cxClStatuEdit"));
    const QString c = l ? l->captionOf(statu) : QString();
    // A state missing from the list is shown as its number, so an unexpected value can still be
    // seen in the form and in the messages.
    return c.isEmpty() ? QString::number(statu) : c;
}

// Changes the header in memory; callers put it in edit first, and the new state reaches the
// database with save().
void TFormClaim2::setStatu(int statu) { QClaimM->setValue(QStringLiteral("CL_STATU"), statu); }

void TFormClaim2::updateButtons()
{
    // Every button stays enabled: a reader's change is answered by the header's edit check.
    btnSapAl->setEnabled(QClaimM->hasCurrentRow());
}

bool TFormClaim2::eventFilter(QObject *watched, QEvent *e)
{
    // A double click on the red flag shows the correction requests.
    if (watched == lblDuzeltme && e->type() == QEvent::MouseButtonDblClick) {
        pcAlt->setCurrentWidget(pcAlt->findChild<QWidget *>(QStringLiteral("tsDuzeltme")));
        return true;
    }
    return EditorDialog::eventFilter(watched, e);
}

void TFormClaim2::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Delete && focusWidget() && focusWidget()->objectName() == QLatin1String("edCL_BULTENNO")) {
        // The header goes into edit before the number is cleared, so a refused edit leaves number
        // and text as they were.
        headerEdit();
        QClaimM->field(QStringLiteral("CL_BULTENNO")).clear();
        getbultenbilgi();
        return;
    }
    EditorDialog::keyPressEvent(e);
}

// ---------------------------------------------------------------- warranty conditions and refresh

bool TFormClaim2::garantikosulguncel(int update, int showMessage)
{
    // Decides whether the warranty data is fresh enough to act on, and returns false if the caller
    // must stop. Data may be seven days old: 7 passes and 8 leads to the question whether to
    // refresh. With update above 0 a refresh is offered, with showMessage above 0 a refusal is
    // explained. Types starting with U skip the age test. On success the warning text is worked
    // out anew, which the callers then read.
    const QString type = QClaimM->field(QStringLiteral("CL_GARTIP")).asString().trimmed().toUpper();
    const bool extended = type.startsWith(u'U');
    // Reads the age anew at each call, so the second test below sees the value that a refresh has
    // brought in. A vehicle without a row counts as 999 days old.
    auto days = [this] { return QArac->isEmpty() ? 999 : QArac->field(QStringLiteral("GRN_SART_GUN")).asInteger(); };
    if (!extended) {
        m_pollCount = 0;
        if (days() > 7 && update > 0) {
            if (Ui().ask(MsgKind::Confirmation, QStringLiteral("Aracın Garanti Şartları Güncel değil!. Sap den güncellensin mi?"),
                         BtnYesNoCancel)
                != Answer::Yes)
                return false;
            requestWarrantyRefresh();
            // The poll timer ends the wait; the user's interface keeps running meanwhile.
            if (m_checkActive) {
                QEventLoop wait;
                // checkTick() ends the loop through this pointer, both on an answer and on a
                // timeout. It is cleared right after, since the loop lives on the stack and a
                // later tick must not reach it.
                m_wait = &wait;
                wait.exec();
                m_wait = nullptr;
            }
        }
        if (days() > 7) {
            if (showMessage > 0) ShowWarning(QStringLiteral("Aracın Garanti Şartları Güncel değil. İşleme devam edemezsiniz!"));
            return false;
        }
    }
    garantikosuluyarigoster();
    return true;
}

// Asks for new warranty data and starts the polling that waits for it. The request names the
// vehicle by the serial number on its card; if that is missing, the card is opened so the user can
// fill it in, and nothing is sent. The method returns at once, and garantikosulguncel adds the
// waiting where a decision depends on the answer.
void TFormClaim2::requestWarrantyRefresh()
{
    const QVariant chassis = QClaimM->value(QStringLiteral("CL_SASE"));
    const QString otpa =
        SelectValue(QStringLiteral("SELECT SERI_NO FROM ARAC WHERE SASE_NO = :SASE_NO"), {{"SASE_NO", chassis}}, QString())
            .toString()
            .trimmed();
    if (otpa.isEmpty()) {
        ShowWarning(QStringLiteral("Araç Kartında Otpa Tanımsız!"));
        if (Neighbours().showVehicleCard) Neighbours().showVehicleCard(chassis.toString(), false);
        return;
    }
    ExecSql(QStringLiteral("SELECT * FROM SP_STOKMIK_REQ(:OTPA, 'ZZ', 'G', 'OB')"), {{"OTPA", otpa}});
    m_pollCount = 0;
    m_checkActive = true;
    m_checkTimer->start(2000);
}

void TFormClaim2::checkTick()
{
    if (!m_checkActive) return;
    // The counter lets six ticks, 0 to 5, look for an answer; the seventh gives up.
    if (m_pollCount <= 5) {
        ++m_pollCount;
        // The database compares its own clock with the update time, so a wrong clock on the
        // workstation has no effect. A vehicle never updated gives 999 and counts as not answered.
        const int seconds =
            SelectValue(QStringLiteral("SELECT COALESCE(CAST(EXTRACT(EPOCH FROM clock_timestamp() - GRN_UPD_DATE) "
                                       "AS integer), 999) FROM ARAC WHERE SASE_NO = :SASE"),
                        {{"SASE", QClaimM->value(QStringLiteral("CL_SASE"))}}, 999)
                .toInt();
        // An update less than a minute old is taken as the answer. The vehicle row is read again
        // before the waiting loop ends, so that the caller finds the new age and dates.
        if (seconds < 60) {
            m_checkTimer->stop();
            m_checkActive = false;
            m_pollCount = 0;
            QArac->refresh();
            garantikosuluyarigoster();
            if (m_wait) m_wait->quit();
        }
        return;
    }
    // The polling is switched off and the loop released before the message, so that no further
    // tick can arrive while the user reads it.
    m_pollCount = 0;
    m_checkTimer->stop();
    m_checkActive = false;
    if (m_wait) m_wait->quit();
    ShowWarning(QStringLiteral("Garanti şartları güncelleme işlemi zaman aşımına uğradı!"));
}

// ---------------------------------------------------------------- decisions

bool TFormClaim2::partGroupAsked()
{
    // The group matters just for the models where it selects the warranty end date. No and Cancel
    // both stop the decision.
    if (busModel && QClaimM->field(QStringLiteral("CL_BILGI2")).asInteger() == 0)
        return Ui().ask(MsgKind::Confirmation, QStringLiteral("Parça grubu girilmemiş!. Devam etmek istiyor musunuz?"), BtnYesNoCancel)
               == Answer::Yes;
    return true;
}

bool TFormClaim2::mainPartQuestion()
{
    // Compares the quantity of the main part with that of the first labour line, for organisation
    // 2. Labour 2 with main part 1 brings the question; a labour quantity of 1 never does. The
    // totals are computed first because they collect both quantities.
    if (orgTip != 2) return true;
    ComputeClaimTotals();
    if (firstLabourQty > 1 && mainPartQty < firstLabourQty)
        return Ui().ask(MsgKind::Confirmation,
                        QStringLiteral("Ana Parça Adedi ile İşçilik Adedi eşit olmalı!\r\nDevam etmek istiyor musunuz?"), BtnYesNoCancel)
               == Answer::Yes;
    return true;
}

bool TFormClaim2::labourTimesMatch()
{
    // Counts labour lines that do not fit the standard times: the operation is unknown for the
    // vehicle's model, the time is empty or zero, or it differs from the table. The left joins
    // keep lines without a match, so an unknown model counts as a mismatch too. The query sees the
    // saved lines, not changes still held in the form. Both callers use just the warning and go on
    // in either case.
    const int bad =
        SelectValue(QStringLiteral("SELECT COUNT(*) FROM CLAIMI I LEFT JOIN MODEL M ON M.ARC_MODEL_KODU = :ARACTIP "
                                   "LEFT JOIN FRT F ON F.FRT_KODU = I.CI_KOD AND F.MODEL_KODU = M.OZEL1 "
                                   "WHERE I.CI_BAYI = :BAYI AND I.CI_CLAIMNO = :CLAIMNO AND I.CI_TIP = 1 "
                                   "AND (F.FRT_KODU IS NULL OR COALESCE(I.CI_SURE, 0) = 0 OR I.CI_SURE <> F.FRT_ZAMAN)"),
                    {{"ARACTIP", QClaimM->value(QStringLiteral("CL_ARACTIP"))},
                     {"BAYI", QClaimM->value(QStringLiteral("CL_BAYI"))},
                     {"CLAIMNO", QClaimM->value(QStringLiteral("CL_CLAIMNO"))}},
                    0)
            .toInt();
    if (bad > 0) ShowWarning(QStringLiteral("İşçilik Süresi yada Araç Modeli Uyumsuz!"));
    return bad == 0;
}

bool TFormClaim2::btnKontrolClick()
{
    // Marks the claim as checked. The order is deliberate: data freshness first, since the warning
    // text depends on it, then the warranty and part group, and just then the edit of the header.
    // A false result leaves the decision unchanged.
    if (!garantikosulguncel(1, 1)) return false;
    labourTimesMatch();
    const QString type = QClaimM->field(QStringLiteral("CL_GARTIP")).asString().trimmed().toUpper();
    // A claim with a warranty warning stops here unless its type starts with one of these letters.
    // X and Y are not among them, although they are exempt from the arrival date test above.
    if (!lblGrnUyari->text().isEmpty() && !firstIn(type, "ADEPSTU")) return false;
    if (!partGroupAsked()) return false;
    // mainPartQuestion computes the totals, and these reach the header only when it is already in
    // edit.
    headerEdit();
    if (!mainPartQuestion()) return false;
    QClaimM->setValue(QStringLiteral("CL_KONTTRH"), QDateTime(AppClock().today(), QTime(0, 0)));
    QClaimM->setValue(QStringLiteral("CL_DURUM"), QStringLiteral("B"));
    QClaimM->setValue(QStringLiteral("CL_ILETDRM"), QStringLiteral("B"));
    SetDecisionPerson();
    return true;
}

bool TFormClaim2::btnDuzeltClick(bool toInspection)
{
    // Sends the claim back for correction, with toInspection also asking for the part to be
    // inspected. No warranty check is made. The ERP state usually goes back to new, so that the
    // claim is transferred again after the next approval.
    headerEdit();
    QClaimM->setValue(QStringLiteral("CL_DONUSTRH"), ServerNow());
    QClaimM->setValue(QStringLiteral("CL_DURUM"), QStringLiteral("D"));
    if (toInspection) QClaimM->setValue(QStringLiteral("CL_INCELE"), 1);
    const int st = QClaimM->field(QStringLiteral("CL_STATU")).asInteger();
    // Above 89, as with 90, the state goes back to 0 without a word. From 5 to 89, as with 11, the
    // user is told. For a concluded claim, state 4, the user decides, and states below 4 stay.
    if (st > 89) {
        setStatu(0);
    } else if (st > 4) {
        ShowWarning(QStringLiteral("SAP İşlem Durumu '") + statuCaption(st) + QStringLiteral("' den \"Yeni\" ye çevrildi!"));
        setStatu(0);
    } else if (st == 4) {
        if (Ui().ask(MsgKind::Confirmation,
                     QStringLiteral(
                         "SAP İşlem Durumu Sonuçlanmış.\r\nOnaylandıktan sonra Fiyatların güncellenmesi için SAP ye tekrar gönderilecek mi?"),
                     BtnYesNo)
            == Answer::Yes)
            setStatu(0);
    }
    SetDecisionPerson();
    return true;
}

bool TFormClaim2::btnOnayClick()
{
    // Approves the claim after the warranty, part group and manager approval tests. Unlike the
    // check button it shows the warranty warning even for the types that may pass in spite of it.
    // Changes stay in memory until save().
    if (!garantikosulguncel(1, 1)) return false;
    const QString type = QClaimM->field(QStringLiteral("CL_GARTIP")).asString().trimmed().toUpper();
    if (!lblGrnUyari->text().isEmpty()) {
        ShowWarning(lblGrnUyari->text());
        if (!firstIn(type, "ADEPSTU")) return false;
    }
    if (!partGroupAsked()) return false;
    // State 30 means the manager has approved, and the limit and type tests are then skipped. A
    // claim without an approval row counts as state 0.
    const int coStatu = QClaimOnay->isEmpty() ? 0 : QClaimOnay->field(QStringLiteral("CO_STATU")).asInteger();
    if (orgTip == 2 && coStatu != 30) {
        if (type == QLatin1String("E") || type == QLatin1String("T")) {
            ShowWarning(QStringLiteral("İyiniyet (E) garantisi için Yönetici onayı istenmektedir!"));
            return false;
        }
        if (QClaimM->field(QStringLiteral("CL_TTT")).asFloat() <= 0) {
            headerEdit();
            ComputeClaimTotals();
        }
        // The default -1 stands for no limit and fails the test for limit >= 0. Reaching the limit
        // is enough: with a limit of 5000 a claim of exactly 5000 needs the manager.
        const double limit =
            SelectValue(QStringLiteral("SELECT MIN(ALT_LIMIT) FROM CLAIMLIMIT WHERE ORG_TIP = 2 AND GRN_TIP = :GRN_TIP"),
                        {{"GRN_TIP", type}}, -1)
                .toDouble();
        ClaimLimitDefault = limit;
        if (limit >= 0 && QClaimM->field(QStringLiteral("CL_TTT")).asFloat() >= limit) {
            // A request already made is not offered again, so the user is just told to wait. In
            // both cases the method returns false, because the approval comes later and this
            // button has to be pressed again then.
            if (coStatu > 0) {
                ShowWarning(QStringLiteral("Yönetici onayı alınmadan devam edilemez!"));
            } else if (Ui().ask(MsgKind::Confirmation,
                                QStringLiteral("Garanti talep Talep tutarı ") + QString::number(limit)
                                    + QStringLiteral(" TL yi aşıyor!. Yönetici onayı talep edilecektir. Devam etmek istiyor musunuz?."),
                                BtnYesNoCancel)
                       == Answer::Yes) {
                btnOnayIsteClick();
            }
            return false;
        }
    }
    headerEdit();
    if (!mainPartQuestion()) return false;
    QClaimM->setValue(QStringLiteral("CL_DONUSTRH"), ServerNow());
    QClaimM->setValue(QStringLiteral("CL_DURUM"), QStringLiteral("O"));
    const int st = QClaimM->field(QStringLiteral("CL_STATU")).asInteger();
    // A concluded claim is sent again if the user agrees; a state above 4 goes back to new in any
    // case, with a message; lower states are left alone.
    if (st == 4) {
        if (Ui().ask(MsgKind::Confirmation,
                     QStringLiteral("SAP İşlem Durumu Sonuçlanmış.\r\nFiyatların güncellenmesi için SAP ye tekrar gönderilecek mi?"),
                     BtnYesNo)
            == Answer::Yes)
            setStatu(0);
    } else if (st > 4) {
        ShowWarning(QStringLiteral("SAP İşlem Durumu Sonuçlanmamış.\r\nSap İşlem Durumu '") + statuCaption(st)
                    + QStringLiteral("' den \"Yeni\" ye çevrildi"));
        setStatu(0);
    }
    SetDecisionPerson();
    return true;
}

bool TFormClaim2::btnRedClick()
{
    // A rejection needs no warranty, group or approval test and leaves the ERP state as it is. The
    // edit check of the header still applies.
    headerEdit();
    QClaimM->setValue(QStringLiteral("CL_DONUSTRH"), ServerNow());
    QClaimM->setValue(QStringLiteral("CL_DURUM"), QStringLiteral("R"));
    SetDecisionPerson();
    return true;
}

void TFormClaim2::btnKoskClick()
{
    if (!btnKosk->isEnabled()) return;
    // A refused edit (SilentAbort) leaves this run at once; other stops go on to the next step.
    btnKontrolClick();
    btnOnayClick();
    save();
    tryClose();
}

// Asks the manager for approval by moving the approval row to state 10. It needs payment codes on
// the lines, a description and a claim amount, and tells the user which is missing. The request is
// sent with the next save, not here.
bool TFormClaim2::btnOnayIsteClick()
{
    // Called for its side effect: it sets the two flags tested below from the lines as they are
    // now.
    ComputeClaimEstimate();
    if (lineWithoutPayCode) {
        ShowWarning(QStringLiteral("Ödeme kodu seçmelisiniz!"));
        return false;
    }
    const bool hasOnay = !QClaimOnay->isEmpty();
    // Without a spare part line, group and class have to be chosen by hand. The cursor goes to the
    // first of the two that is missing.
    if (!partLinePresent) {
        const bool grp = hasOnay && !QClaimOnay->field(QStringLiteral("AG_ID")).isNull();
        const bool snf = hasOnay && !QClaimOnay->field(QStringLiteral("SNF_ID")).isNull();
        if (!grp || !snf) {
            ShowWarning(QStringLiteral("Yedek parça yok!. Grup/Sınıf seçmelisiniz!"));
            if (QWidget *w = findChild<QWidget *>(grp ? QStringLiteral("cbSinif") : QStringLiteral("cbGrup"))) w->setFocus();
            return false;
        }
    }
    if (!hasOnay || QClaimOnay->field(QStringLiteral("CO_ACIKLAMA")).asString().trimmed().isEmpty()
        || QClaimM->field(QStringLiteral("CL_TTT")).asFloat() == 0) {
        ShowWarning(QStringLiteral("Açıklama ve Talep Tutarı olmadan onay isteyemezsiniz!"));
        return false;
    }
    // A request under way, 10, or one already answered, 30 or 40, is repeated only after a
    // question. Repeating it sets the state to 10 again, which gives up an approval already
    // granted.
    const int st = QClaimOnay->field(QStringLiteral("CO_STATU")).asInteger();
    if (st == 10
        && Ui().ask(MsgKind::Warning, QStringLiteral("Talep, Yönetici Onaya gönderilmiş!, Tekrar göndermek istiyor musunuz?"),
                    BtnYesNoCancel)
               != Answer::Yes)
        return false;
    if ((st == 30 || st == 40)
        && Ui().ask(MsgKind::Warning, QStringLiteral("Yönetici Onaya Sonuçlanmış!, Tekrar Onaya göndermek istiyor musunuz?"),
                    BtnYesNoCancel)
               != Answer::Yes)
        return false;
    headerEdit();
    if (!QClaimOnay->isEditing()) QClaimOnay->edit();
    // Fixes the amount the request is about, so the approval row shows the figure of that moment.
    QClaimOnay->setValue(QStringLiteral("CO_MALIYET"), QClaimM->value(QStringLiteral("CL_TTT")));
    QClaimOnay->setValue(QStringLiteral("CO_STATU"), 10);
    QClaimOnay->setValue(QStringLiteral("CO_TALEP_PER"), CurrentUser.per_kod);
    return true;
}

void TFormClaim2::btnSapGonderClick()
{
    // State 0 already means waiting to be sent, so there is nothing to do.
    if (QClaimM->field(QStringLiteral("CL_STATU")).asInteger() == 0) return;
    if (Ui().ask(MsgKind::Confirmation, QStringLiteral("SAP ye tekrar göndermek istiyor musunuz?"), BtnYesNoCancel) != Answer::Yes) return;
    headerEdit();
    setStatu(0);
}

void TFormClaim2::btnSapAlClick()
{
    if (QClaimM->field(QStringLiteral("CL_DURUM")).asString() != QLatin1String("O")) {
        ShowWarning(QStringLiteral("Durumu \"Onay\" haricindeki talebi SAP den tekrar alamazsınız!"));
        return;
    }
    if (QClaimM->field(QStringLiteral("CL_STATU")).asInteger() < 0) return;
    if (Ui().ask(MsgKind::Confirmation, QStringLiteral("SAP den tekrar almak istiyor musunuz?"), BtnYesNoCancel) != Answer::Yes) return;
    // State 12 marks the claim as waiting for its result. This is allowed for approved claims, and
    // the change is stored with the next save.
    headerEdit();
    setStatu(12);
}

// ---------------------------------------------------------------- lines and totals

void TFormClaim2::lineArithmetic(Dataset &d)
{
    // Recalculates the amounts of one line. Kinds 1 and 3 multiply by time as well: price 100,
    // quantity 2 and time 1.5 give 300, while kinds 2, 4 and 5 would give 200. The requested and
    // accepted amounts are percentages of that: with 80 and 50 percent the 300 become 240 and 150.
    // The amount of any other kind is kept as it is.
    const int kind = d.field(QStringLiteral("CI_TIP")).asInteger();
    const double price = d.field(QStringLiteral("CI_FIYAT")).asFloat(), qty = d.field(QStringLiteral("CI_MIKTAR")).asFloat(),
                 time = d.field(QStringLiteral("CI_SURE")).asFloat();
    if (kind == 1 || kind == 3) d.setValue(QStringLiteral("CI_TUTAR"), price * qty * time);
    if (kind == 2 || kind == 4 || kind == 5) d.setValue(QStringLiteral("CI_TUTAR"), price * qty);
    const double amount = d.field(QStringLiteral("CI_TUTAR")).asFloat();
    d.setValue(QStringLiteral("CI_TTUTAR"), d.field(QStringLiteral("CI_TORAN")).asFloat() / 100 * amount);
    d.setValue(QStringLiteral("CI_KTUTAR"), d.field(QStringLiteral("CI_KORAN")).asFloat() / 100 * amount);
}

void TFormClaim2::validateLineValue(Field &f, const QVariant &value)
{
    // The rules refuse the value typed into their field, which keeps the value it had; the
    // rest of the line, and every other line, edit and save as before.
    const Dataset &d = f.dataset();
    // Zero is accepted just for a line that is free of charge, a negative rate for none. An
    // emptied rate passes, since the test concerns typed values.
    if (f.name() == QLatin1String("CI_KORAN") && !value.isNull()) {
        const bool free = d.field(QStringLiteral("CI_TEMIN")).asString() == QLatin1String("B");
        if (value.toDouble() < 0 || (value.toDouble() <= 0 && !free)) {
            ShowWarning(QStringLiteral("Sıfır yada Negatif değer girilemez!"));
            throw SilentAbort();
        }
    }
    // The length test applies only once the line is marked "02"; the order in which the user fills
    // the two fields therefore matters.
    if (f.name() == QLatin1String("CI_PQRNO") && !value.isNull()
        && d.field(QStringLiteral("CI_GMTIP")).asString() == QLatin1String("02") && value.toString().length() != 12) {
        ShowWarning(QStringLiteral("PQR No 12 karakter olmalıdır!"));
        throw SilentAbort();
    }
}

void TFormClaim2::beforeLinePost(Dataset &d)
{
    // A PQR number belongs to a line of type "02"; if the type was changed afterwards, the number
    // left over is removed. This hook runs for the lines that assign() and priceUpdate() post too,
    // so their amounts are recalculated without further code.
    if (d.field(QStringLiteral("CI_GMTIP")).asString() != QLatin1String("02") && !d.field(QStringLiteral("CI_PQRNO")).isNull())
        d.setValue(QStringLiteral("CI_PQRNO"), QVariant());
    lineArithmetic(d);
}

// Estimates what the claim will cost, shows it and returns it. It also sets lineWithoutPayCode and
// partLinePresent, which the approval request reads, so it must run before they are tested.
double TFormClaim2::ComputeClaimEstimate()
{
    const double rate = SelectValue(QStringLiteral("SELECT BR_FIYAT_TL FROM FRTFYT WHERE ISC_MOD_KOD = 'ZZ' AND GRUP_KOD = 'G'"), {}, 0)
                            .toDouble();
    const double discount = QServis->hasCurrentRow() ? QServis->field(QStringLiteral("CLAIM_PRC_ISK")).asFloat() : 18;
    double sum = 0;
    lineWithoutPayCode = false;
    partLinePresent = false;
    if (QClaimI->isActive()) {
        const int n = QClaimI->recordCount();
        for (int r = 0; r < n; ++r) {
            const int kind = QClaimI->rowValue(r, QStringLiteral("CI_TIP")).toInt();
            const double tt = QClaimI->rowValue(r, QStringLiteral("CI_TTUTAR")).toDouble();
            // Labour is priced at the current standard rate, not at the rate on the line. For a
            // part, a requested 1000 with 18 percent discount becomes 0.82 * 1000 * 1.05 = 861.
            // Kinds 3 to 5 count with the requested amount as it is.
            if (kind == 1)
                sum += QClaimI->rowValue(r, QStringLiteral("CI_SURE")).toDouble() * QClaimI->rowValue(r, QStringLiteral("CI_MIKTAR")).toDouble()
                       * rate;
            else if (kind == 2)
                sum += (100 - discount) / 100 * tt * 1.05;
            else if (kind >= 3 && kind <= 5)
                sum += tt;
            if (QClaimI->rowValue(r, QStringLiteral("CI_ODEKOD")).toString().trimmed().isEmpty()) lineWithoutPayCode = true;
            if (kind == 2) partLinePresent = true;
        }
    }
    // Halves go to the even digit, so many estimates added up do not drift upwards.
    estimate = RoundHalfEven(sum, 2);
    lblTahmini->setText(money(estimate));
    return estimate;
}

double TFormClaim2::requestedOfKind(int kind) const
{
    double sum = 0;
    if (!QClaimI->isActive()) return sum;
    const bool editing = QClaimI->isEditing();
    for (int r = 0; r < QClaimI->recordCount(); ++r) {
        // The row under edit counts with the values of its edit buffer.
        const bool current = editing && r == QClaimI->recNo();
        const int k = current ? QClaimI->field(QStringLiteral("CI_TIP")).asInteger() : QClaimI->rowValue(r, QStringLiteral("CI_TIP")).toInt();
        if (k != kind) continue;
        sum += current ? QClaimI->field(QStringLiteral("CI_TTUTAR")).asFloat() : QClaimI->rowValue(r, QStringLiteral("CI_TTUTAR")).toDouble();
    }
    return sum;
}

// Adds up the five known kinds. A line of another kind would be missing here, but also from the
// printed list of amounts, so the total on the form and on paper fits its parts.
double TFormClaim2::requestedTotal() const
{
    double sum = 0;
    for (int k = 1; k <= 5; ++k) sum += requestedOfKind(k);
    return sum;
}

// Goes through the lines once to collect the flags that save() and mainPartQuestion() test and the
// sums for the header. The flags and the estimate are refreshed even if the header is not in edit;
// the sums are written to it only when it is.
void TFormClaim2::ComputeClaimTotals()
{
    ComputeClaimEstimate();
    undefinedLine = freePartWithoutDepot = reportLineWithoutPayCode = openChoice = manufacturerClaim = false;
    firstLabourQty = 0;
    mainPartQty = 0;
    double net = 0;
    const bool report = QClaimM->field(QStringLiteral("CL_MER_ONAY")).asString() == QLatin1String("T");
    for (int r = 0; r < QClaimI->recordCount(); ++r) {
        auto v = [&](const char *f) { return QClaimI->rowValue(r, QLatin1String(f)); };
        const int kind = v("CI_TIP").toInt();
        if (v("CI_KOD").toString().trimmed() == QLatin1String("TANIMSIZ")) undefinedLine = true;
        if (kind == 2 && v("CI_TEMIN").toString() == QLatin1String("B") && v("CI_DEPO").toString().trimmed().isEmpty())
            freePartWithoutDepot = true;
        if (report && v("CI_ODEKOD").toString().trimmed().isEmpty()) reportLineWithoutPayCode = true;
        // True as soon as one line has either question unanswered. For an approved report this
        // keeps save() from going on.
        if (v("CI_DRMKOD").isNull() || v("CI_DRMKOD").toInt() == 0 || v("CI_BODE").toInt() == 0) openChoice = true;
        if (v("CI_DRMKOD").toInt() == 1) manufacturerClaim = true;
        // The first labour line with a quantity decides, and later ones do not change it.
        // Fractions are cut off, so 2.5 counts as 2.
        if (kind == 1 && firstLabourQty == 0 && v("CI_MIKTAR").toDouble() != 0) firstLabourQty = int(v("CI_MIKTAR").toDouble());
        // If several parts are marked as the main part, the last one in line order counts.
        if ((kind == 2 || kind == 4) && v("CI_ANA").toString() == QLatin1String("X")) mainPartQty = v("CI_MIKTAR").toDouble();
        net += v("CI_GUNTUTAR").toDouble();
    }
    if (!QClaimM->isEditing()) return;
    QClaimM->setValue(QStringLiteral("CL_KTT"), net);
    QClaimM->setValue(QStringLiteral("CL_CLAIMVAR"), manufacturerClaim ? 1 : 0);
    QClaimM->setValue(QStringLiteral("CL_TAHTUTAR"), estimate);
}

// Copies values of the current line to the lines of the claim; the mode says which. It works in
// two passes, first computing and checking, then writing, and returns false if the claim is
// concluded, has no lines or a rate would be invalid.
bool TFormClaim2::assign(int mode)
{
    if (QClaimM->field(QStringLiteral("CL_STATU")).asInteger() == 4 || QClaimI->isEmpty()) return false;
    // Values just typed into the current line are posted first, because they are the ones to be
    // copied and the rows are read in their posted form.
    if (QClaimI->isEditing()) QClaimI->post();
    const int current = QClaimI->recNo();
    const QVariant payCode = QClaimI->value(QStringLiteral("CI_ODEKOD")), pay = QClaimI->value(QStringLiteral("CI_BODE")),
                   claim = QClaimI->value(QStringLiteral("CI_DRMKOD"));
    const bool extended = QClaimM->field(QStringLiteral("CL_GARTIP")).asString().trimmed() == QLatin1String("U");
    // First every line's new values, so that a refused line stops the run before any line changed.
    struct Change {
        QVariant payCode, claim, pay, rate;
        bool setRate = false;
    };
    QVector<Change> changes;
    for (int r = 0; r < QClaimI->recordCount(); ++r) {
        auto v = [&](const char *f) { return QClaimI->rowValue(r, QLatin1String(f)); };
        Change c;
        c.payCode = (mode == 3 || mode == 4) ? payCode : v("CI_ODEKOD");
        c.claim = (mode == 2 || mode == 4) ? claim : v("CI_DRMKOD");
        c.pay = v("CI_BODE");
        c.rate = v("CI_KORAN");
        if (mode == 1 || mode == 4) {
            const bool free = v("CI_TEMIN").toString() == QLatin1String("B");
            // A free part has no dealer payment, so it gets 0 whatever the current line says, and
            // a positive accepted rate on it is set to 0.
            c.pay = free ? QVariant(0) : pay;
            const double rate = v("CI_KORAN").toDouble();
            if (free && rate > 0) {
                c.rate = 0;
                c.setRate = true;
            } else if (!free && extended) {
                const int kind = v("CI_TIP").toInt();
                // For extended warranty the accepted rate has an upper limit. -1 means none and
                // remains for kinds 3 and 4. Labour and kind 5 use one ratio; a part uses another
                // according to its class in the stock table.
                double cap = -1;
                if (kind == 1 || kind == 5) cap = ExtWarrantyRatios[1];
                if (kind == 2) {
                    const double stockNo =
                        SelectValue(QStringLiteral("SELECT STOK_NO FROM STOK WHERE STOK_KOD_NO = :KOD ORDER BY STOK_NO LIMIT 1"),
                                    {{"KOD", v("CI_KOD")}}, 0)
                            .toDouble();
                    const QString payClass =
                        SelectValue(QStringLiteral("SELECT PAY FROM STOK WHERE STOK_KOD_NO = :KOD ORDER BY STOK_NO LIMIT 1"),
                                    {{"KOD", v("CI_KOD")}}, QString())
                            .toString();
                    // A part unknown to the stock table gets the limit 0. With a rate of 80 the
                    // new rate would be 0, which the check below refuses for a part that is not
                    // free, so the whole run stops.
                    cap = stockNo <= 0 ? 0 : (payClass == QLatin1String("Y") ? ExtWarrantyRatios[2] : ExtWarrantyRatios[0]);
                }
                if (cap >= 0 && rate > cap) {
                    c.rate = cap;
                    c.setRate = true;
                }
            }
            const double newRate = c.rate.toDouble();
            if (!c.rate.isNull() && (newRate < 0 || (newRate <= 0 && !free))) {
                // The cursor goes to the refused line while the message is on screen, so the user
                // can see which one is meant, and then returns to where it was.
                QClaimI->setRecNo(r);
                ShowWarning(QStringLiteral("Sıfır yada Negatif değer girilemez!"));
                QClaimI->setRecNo(current);
                return false;
            }
        }
        changes << c;
    }
    for (int r = 0; r < changes.size(); ++r) {
        QClaimI->setRecNo(r);
        // The first edit also puts the header in edit. If that is refused, the exception ends the
        // run before any line has changed.
        QClaimI->edit();
        const Change &c = changes[r];
        QClaimI->setValue(QStringLiteral("CI_ODEKOD"), c.payCode);
        QClaimI->setValue(QStringLiteral("CI_DRMKOD"), c.claim);
        QClaimI->setValue(QStringLiteral("CI_BODE"), c.pay);
        if (c.setRate) QClaimI->setValue(QStringLiteral("CI_KORAN"), c.rate);
        QClaimI->post();
    }
    QClaimI->setRecNo(current);
    return true;
}

// Takes the dealer's last purchase price into each part line and reports the result for each in
// the warnings tab. Lines of other kinds are passed over.
void TFormClaim2::priceUpdate()
{
    QStringList notes;
    bool any = false;
    const int current = QClaimI->recNo();
    for (int r = 0; r < QClaimI->recordCount(); ++r) {
        if (QClaimI->rowValue(r, QStringLiteral("CI_TIP")).toInt() != 2) continue;
        any = true;
        const QString code = QClaimI->rowValue(r, QStringLiteral("CI_KOD")).toString();
        // One query brings the latest purchase with a price above zero and, as third column, the
        // price in the stock table, which is used just for comparison in the note.
        const QVariantList row = SelectRow(
            QStringLiteral(
                "SELECT B.TARIH, B.FIYAT, (SELECT S.SAT_FYT_TL FROM STOK S WHERE S.STOK_KOD_NO = :KOD ORDER BY S.STOK_NO LIMIT 1) "
                "FROM BAYIYPSPB B WHERE B.STOK_KOD = :KOD AND B.MUS_ODE = :BAYI AND B.FIYAT > 0 ORDER BY B.TARIH DESC LIMIT 1"),
            {{"KOD", code}, {"BAYI", QClaimM->value(QStringLiteral("CL_BAYI"))}});
        // Without a purchase the row is empty and value(1) reads as 0. The line then keeps its
        // price and gets a note instead.
        const double price = row.value(1).toDouble();
        if (price > 0) {
            QClaimI->setRecNo(r);
            QClaimI->edit();
            QClaimI->setValue(QStringLiteral("CI_FIYAT"), price);
            QClaimI->post();
            notes << code + QStringLiteral(" un ") + FormatDisplayValue(row.value(0)) + QStringLiteral(" son alış.fyt: ") + money(price)
                         + QStringLiteral(", stok master :") + money(row.value(2).toDouble());
        } else {
            notes << code + QStringLiteral(" Kodlu Stok Fiyat Mevcut Değil");
        }
    }
    // The cursor goes back to the line it was on; the check covers a claim without a current line.
    if (current >= 0 && current < QClaimI->recordCount()) QClaimI->setRecNo(current);
    // The notes are added to those of earlier runs, not put in their place.
    if (!notes.isEmpty()) memoUyari->appendPlainText(notes.join(u'\n'));
    if (any)
        if (auto *tabs = findChild<QTabWidget *>(QStringLiteral("pcNotlar"))) tabs->setCurrentWidget(memoUyari);
}

// ---------------------------------------------------------------- save, delete, cancel, close

bool TFormClaim2::save()
{
    // Checks the claim and writes it. The rules for dates, texts and codes come first, then the
    // totals and the rules for an approved claim, and last the writing, followed by a fresh
    // reading. A rule that fails returns false and leaves the changes in the form, ready for
    // correction.
    auto f = [this](const char *n) -> Field & { return QClaimM->field(QLatin1String(n)); };
    const QDate today = AppClock().today();
    // Missing dates do not count as future ones. Today is still allowed.
    auto future = [&](const char *n) { return validDate(f(n).value()).isValid() && validDate(f(n).value()) > today; };
    const QString kind = f("CL_MER_ONAY").asString();
    const QString type = f("CL_GARTIP").asString().trimmed().toUpper();
    if (f("CL_SASE").asString().trimmed().length() != 17) ShowError(QStringLiteral("Sase No 17 hane olmalı!"));
    if (kind == QLatin1String("O")) {
        // An approval request is made before the repair, so repair date and mileage are removed
        // from it. The check avoids changing a header that has neither.
        if (!f("CL_TAMIRTRH").isNull() || !f("CL_KM").isNull()) {
            headerEdit();
            f("CL_TAMIRTRH").clear();
            f("CL_KM").clear();
        }
    } else if (kind == QLatin1String("T")) {
        if (!validDate(f("CL_TAMIRTRH").value()).isValid() || f("CL_KM").asFloat() == 0 || future("CL_TAMIRTRH")) {
            ShowWarning(QStringLiteral("Tamir tarihi ve Tamir KM boş yada ileri tarih olamaz."));
            return false;
        }
    }
    // Just types starting with A, P, X or Y carry the date and mileage of an earlier part
    // replacement. Other types lose these values, and for these four they become compulsory
    // further down.
    const bool partDate = firstIn(type, "APXY");
    if (!partDate && (!f("CL_PARTRH").isNull() || !f("CL_PARKM").isNull())) {
        headerEdit();
        f("CL_PARTRH").clear();
        f("CL_PARKM").clear();
    }
    if (!validDate(f("CL_ARIZATRH").value()).isValid() || f("CL_ARIZAKM").asFloat() == 0 || future("CL_ARIZATRH")) {
        ShowError(QStringLiteral("Arıza Tarihi-KM Boş yada ileri tarih Olamaz!"));
        return false;
    }
    if (partDate && (!validDate(f("CL_PARTRH").value()).isValid() || f("CL_PARKM").asFloat() == 0 || future("CL_PARTRH"))) {
        ShowError(QStringLiteral("Parça Değişim Trh-Km Boş yada ileri tarih Olamaz!"));
        return false;
    }
    const QDate opened = validDate(f("CL_BASTRH").value()), sent = validDate(f("CL_GONTRH").value());
    // Asked only while no decision has been made. An order opened on 1 March and sent on 8 March
    // passes, because 8 minus 7 is 1; sent on 9 March it brings the question.
    if (f("CL_DURUM").asString().trimmed().isEmpty() && opened.isValid() && sent.isValid() && opened < sent.addDays(-7)
        && Ui().ask(MsgKind::Warning,
                    QStringLiteral("İş Emri Açılış Tarihinden 7 gün sonra talep gönderilmiş !\r\nDevam etmek istiyor musunuz?"),
                    BtnYesNoCancel)
               != Answer::Yes)
        return false;
    const QDate repair = validDate(f("CL_TAMIRTRH").value()), fault = validDate(f("CL_ARIZATRH").value()),
                part = validDate(f("CL_PARTRH").value());
    // The events must follow each other in both date and mileage: part replacement, fault, repair.
    // Equal values are allowed. The repair side is tested for reports, since approval requests
    // have no repair yet.
    if ((kind == QLatin1String("T") && repair.isValid() && fault.isValid() && repair < fault)
        || (kind == QLatin1String("T") && f("CL_KM").asFloat() < f("CL_ARIZAKM").asFloat())
        || (fault.isValid() && part.isValid() && fault < part) || (!f("CL_PARKM").isNull() && f("CL_ARIZAKM").asFloat() < f("CL_PARKM").asFloat())) {
        ShowError(QStringLiteral("Parça Değişim Arızadan, Arıza Tamirden (Tarih ve KM olarak) Büyük Olamaz!"));
        return false;
    }
    if (f("CL_SIKAYET1").asString().trimmed().isEmpty() || f("CL_TAMIR1").asString().trimmed().isEmpty()
        || f("CL_TESHIS1").asString().trimmed().isEmpty()) {
        ShowError(QStringLiteral("Şikayet/Teşhis/Tamir Boş Olamaz!"));
        return false;
    }
    if (f("CL_AKOD").asString().trimmed().isEmpty() || f("CL_BKOD").asString().trimmed().isEmpty()) {
        ShowError(QStringLiteral("Arıza Neden ve Etkisi Kodları Boş Olamaz!"));
        return false;
    }
    // A note still being typed is posted here; otherwise it would stay out of the save, because
    // the note list is not among the datasets written below.
    if (QAracNot->isEditing()) QAracNot->post();
    if (QAracNot->updatesPending()) {
        // Vehicle notes are written at once (not cached).
    }
    // Puts the header in edit even if just a line was changed, so that the new totals can be
    // written to it. The rights check of the header therefore also covers a save without header
    // changes.
    headerEdit();
    ComputeClaimTotals();
    if (undefinedLine) {
        ShowInfo(QStringLiteral("Tanımsız kalemler var! Tanımlayınız"));
        return false;
    }
    // These rules apply once the claim is approved; until then a claim may be saved with such
    // gaps. The last message, about the fault codes, is a reminder and does not stop the save.
    if (f("CL_DURUM").asString() == QLatin1String("O")) {
        if (freePartWithoutDepot) {
            ShowWarning(QStringLiteral("Bedelsiz parçalar için depo seçmelisiniz!"));
            return false;
        }
        if (reportLineWithoutPayCode) {
            ShowWarning(QStringLiteral("Ödeme kodu seçmelisiniz!"));
            return false;
        }
        if (kind == QLatin1String("T") && openChoice) {
            ShowInfo(QStringLiteral("Claim Yarat / Bayi Ödemesi seçeneklerini işaretleyiniz"));
            return false;
        }
        if (kind == QLatin1String("T") && !manufacturerClaim
            && (f("CL_AKOD").asString().trimmed().isEmpty() || f("CL_BKOD").asString().trimmed().isEmpty()
                || f("CL_CKOD").asString().trimmed().isEmpty()))
            ShowInfo(QStringLiteral("A/B/C Kodlarını seçiniz"));
    }
    // The values for the extra statements are taken from the header here, before the datasets are
    // written.
    const QString bayi = f("CL_BAYI").asString();
    const double claimNo = f("CL_CLAIMNO").asFloat();
    const QString decision = f("CL_DURUM").asString();
    const int bulletin = f("CL_BULTENNO").asInteger();
    const QVariantMap mark{{QStringLiteral("DOC"), bulletin},
                           {QStringLiteral("SASE"), f("CL_SASE").value()},
                           {QStringLiteral("BAYI"), bayi},
                           {QStringLiteral("TRH"), f("CL_TAMIRTRH").value()},
                           {QStringLiteral("IENO"), f("CL_ISEMRI").value()},
                           {QStringLiteral("KM"), f("CL_KM").value()}};
    PgConnection &c = MainConnection();
    const bool ok = SaveCachedDatasets(c, {QClaimM, QClaimI, QClaimOnay}, [&] {
        // The campaign is marked as done for the vehicle when a report with a bulletin number has
        // been approved or put on a statement.
        if (kind == QLatin1String("T") && (decision == QLatin1String("O") || decision == QLatin1String("E")) && bulletin > 0) {
            const int done = c.exec(QStringLiteral("UPDATE KAMPANYA SET YAPILDI = 1, YAP_BAYI = :BAYI, YAP_TRH = :TRH, YAP_IENO = :IENO, "
                                                   "YAP_KM = :KM, EX_NO = 999999 WHERE DOC_NO = :DOC AND SASE_NO = :SASE "
                                                   "AND COALESCE(YAPILDI, 0) = 0 RETURNING 1"),
                                    mark)
                                 .rowCount();
            // No row updated can mean two things: the vehicle has no entry for this campaign, or
            // the entry is already marked as done. The NOT EXISTS tells them apart, so a missing
            // entry is added and a finished one keeps its dealer, date and order.
            if (done == 0)
                c.exec(QStringLiteral("INSERT INTO KAMPANYA (DOC_NO, SASE_NO, YAPILDI, YAP_BAYI, YAP_TRH, YAP_IENO, YAP_KM, EX_NO) "
                                      "SELECT :DOC, :SASE, 1, :BAYI, :TRH, :IENO, :KM, 999999 WHERE NOT EXISTS "
                                      "(SELECT 1 FROM KAMPANYA WHERE DOC_NO = :DOC AND SASE_NO = :SASE)"),
                       mark);
        }
        c.exec(QStringLiteral("SELECT * FROM SP_UPD_CLAIMHISTORY(:BAYI, :CLAIMNO)"),
               {{QStringLiteral("BAYI"), bayi}, {QStringLiteral("CLAIMNO"), claimNo}});
    }, QStringLiteral("Hata :"));
    // Reading again happens just after a successful save. After a failure the changes remain in
    // the form, so the user can try again.
    if (ok) ReloadClaim();
    // Comes last because the check reads the lines from the database, where the new ones are found
    // only after the save.
    labourTimesMatch();
    return ok;
}

bool TFormClaim2::deleteClaim()
{
    // The deletion uses SQL directly and does not pass through the header's edit check, so the
    // right to write has to be tested here.
    if (!Rights::CanWrite(CurrentUser.claim)) {
        ShowWarning(QStringLiteral("Yetkiniz yok!"));
        return false;
    }
    if (QClaimM->isEmpty()) return false;
    const QVariant bayi = QClaimM->value(QStringLiteral("CL_BAYI")), no = QClaimM->value(QStringLiteral("CL_CLAIMNO"));
    if (Ui().ask(MsgKind::Confirmation, QStringLiteral("Kayıt Silinsin mi?"), BtnYesNoCancel) != Answer::Yes) return false;
    // A claim on a dealer statement or copied for the manufacturer stays: deleting it would
    // leave those rows pointing at nothing.
    const QVariantMap key{{QStringLiteral("BAYI"), bayi}, {QStringLiteral("NO"), no}};
    // Either sign is enough: a statement number on the claim itself or a row for it in the
    // statement details.
    const bool onStatement =
        !QClaimM->field(QStringLiteral("CL_EXNO")).isNull()
        || SelectValue(QStringLiteral("SELECT COUNT(*) FROM CLAIMEXD WHERE CLAIM_NO = :NO"), {{"NO", no}}, 0).toInt() > 0;
    if (onStatement) {
        ShowWarning(QStringLiteral("Ekstreye girmiş talep silinemez!"));
        return false;
    }
    if (SelectValue(QStringLiteral("SELECT COUNT(*) FROM CCLAIMM WHERE CL_BAYI = :BAYI AND CL_CLAIMNO = :NO"),
                    {{"BAYI", bayi}, {"NO", no}}, 0)
            .toInt()
        > 0) {
        ShowWarning(QStringLiteral("Üretici claim kaydı olan talep silinemez!"));
        return false;
    }
    PgConnection &c = MainConnection();
    try {
        // The deletions stand in one transaction, with the dependent rows first and the header
        // last. An error in any of them skips the commit and is shown to the user.
        Transaction t(c);
        c.exec(QStringLiteral("DELETE FROM CLAIMI WHERE CI_BAYI = :BAYI AND CI_CLAIMNO = :NO"), key);
        c.exec(QStringLiteral("DELETE FROM CLAIMD WHERE CD_BAYI = :BAYI AND CD_CLAIMNO = :NO"), key);
        c.exec(QStringLiteral("DELETE FROM CLAIMRET WHERE CL_BAYI = :BAYI AND CL_CLAIMNO = :NO"), key);
        c.exec(QStringLiteral("DELETE FROM CLAIMONAY WHERE CO_BAYI = :BAYI AND CO_CLAIMNO = :NO"), key);
        c.exec(QStringLiteral("DELETE FROM CLAIMM WHERE CL_BAYI = :BAYI AND CL_CLAIMNO = :NO"), key);
        t.commit();
    } catch (const DbError &e) {
        ShowError(e.message());
        return false;
    }
    // Changes still held in memory are dropped first, so that nothing tries to write to rows that
    // no longer exist. The reading after it finds no claim and empties the form.
    cancelChanges();
    ReloadClaim();
    return true;
}

// The approval and the lines are dropped before the header they depend on.
void TFormClaim2::cancelChanges() { DropUnsavedChanges({QClaimOnay, QClaimI, QClaimM}); }

bool TFormClaim2::pendingChanges() const
{
    // The approval also counts when it is merely in edit, because closeRule() posts the header and
    // the lines but not the approval.
    return QClaimM->updatesPending() || QClaimI->updatesPending() || QClaimOnay->updatesPending() || QClaimOnay->isEditing();
}

// The close button, the print run and the KOSK sequence end here. closeRule() has the last word,
// so the form may stay open.
bool TFormClaim2::tryClose() { return closeForm(QDialog::Accepted); }

bool TFormClaim2::closeRule()
{
    // Values still in an editor are posted first; until then they would not show up as pending
    // changes and closing would lose them.
    for (Dataset *d : {QClaimM, QClaimI})
        if (d->isEditing()) d->post();
    const QStringList args = QApplication::arguments();
    // With "D" as first command line argument, messages tell whether the header or the lines hold
    // the changes that keep the form open.
    if (args.size() > 1 && args.at(1) == QLatin1String("D")) {
        if (QClaimM->updatesPending()) ShowInfo(QStringLiteral("M"));
        if (QClaimI->updatesPending()) ShowInfo(QStringLiteral("DI"));
    }
    if (pendingChanges()) {
        Ui().message(MsgKind::Confirmation, QStringLiteral("Değişikliği Saklayın yada İptal Ediniz"));
        return false;
    }
    // The timers stop before the datasets close, because their functions read the header. This is
    // done only once closing is certain, so a form that stays open keeps its lock renewal.
    m_lockTimer->stop();
    m_checkTimer->stop();
    m_blinkTimer->stop();
    for (Dataset *d : {QClaimOnay, QClaimI, QCari, QClaimM}) d->close();
    return true;
}

// ---------------------------------------------------------------- printouts

PrintDocument TFormClaim2::claimFormDocument() const
{
    // Builds the claim form from what is in memory, unsaved changes included. Header values are
    // taken in their displayed form, so the claim number appears with its ten digits. The same
    // document serves the preview and the direct print.
    PrintDocument doc;
    doc.page.orientation = QPageLayout::Portrait;
    auto f = [this](const char *n) { return QClaimM->field(QLatin1String(n)).displayText(); };
    doc.title = QClaimM->field(QStringLiteral("CL_MER_ONAY")).asString() == QLatin1String("O") ? QStringLiteral("NORVA GARANTİ ONAY FORMU")
                                                                                            : QStringLiteral("NORVA GARANTİ RAPOR FORMU");
    doc.columns = {{QStringLiteral("Tip"), 8}, {QStringLiteral("Kod"), 18}, {QStringLiteral("Adı"), 34},
                   {QStringLiteral("Miktar"), 10, Qt::AlignRight}, {QStringLiteral("Süre"), 10, Qt::AlignRight},
                   {QStringLiteral("Tutar"), 14, Qt::AlignRight}, {QStringLiteral("Fatura"), 14}};
    doc.bands << PrintBand(PrintBand::Title, 0, doc.title);
    const QString dealer = f("CL_BAYI") + QStringLiteral(" ") + (QServis->isEmpty() ? QString() : QServis->field(QStringLiteral("SER_ADI")).asString());
    doc.bands << PrintBand(PrintBand::Criteria, 0,
                           QStringLiteral("Talep No: ") + f("CL_CLAIMNO") + QStringLiteral("   Bayi: ") + dealer + QStringLiteral("   İş Emri: ")
                               + f("CL_ISEMRI"));
    doc.bands << PrintBand(PrintBand::Criteria, 0,
                           QStringLiteral("Şase: ") + f("CL_SASE") + QStringLiteral("   Motor: ") + f("CL_MOTOR") + QStringLiteral("   Plaka: ")
                               + f("CL_PLAKA") + QStringLiteral("   Araç Tipi: ") + f("CL_ARACTIP") + QStringLiteral("   Garanti Tipi: ")
                               + f("CL_GARTIP"));
    doc.bands << PrintBand(PrintBand::Criteria, 0,
                           QStringLiteral("Müşteri: ") + f("CL_MUSAD") + QStringLiteral("   Arıza Tarihi/KM: ") + f("CL_ARIZATRH")
                               + QStringLiteral(" / ") + f("CL_ARIZAKM") + QStringLiteral("   Tamir Tarihi/KM: ") + f("CL_TAMIRTRH")
                               + QStringLiteral(" / ") + f("CL_KM"));
    doc.bands << PrintBand(PrintBand::Criteria, 0,
                           QStringLiteral("Arıza Kodları A/B/C: ") + f("CL_AKOD") + QStringLiteral(" / ") + f("CL_BKOD") + QStringLiteral(" / ")
                               + f("CL_CKOD"));
    doc.bands << PrintBand(PrintBand::Criteria, 0, QStringLiteral("Şikayet: ") + f("CL_SIKAYET1") + QStringLiteral(" ") + f("CL_SIKAYET2"));
    doc.bands << PrintBand(PrintBand::Criteria, 0, QStringLiteral("Teşhis: ") + f("CL_TESHIS1") + QStringLiteral(" ") + f("CL_TESHIS2"));
    doc.bands << PrintBand(PrintBand::Criteria, 0, QStringLiteral("Tamir: ") + f("CL_TAMIR1") + QStringLiteral(" ") + f("CL_TAMIR2"));
    doc.bands << PrintBand(PrintBand::ColumnHeader);
    for (int r = 0; r < QClaimI->recordCount(); ++r) {
        auto v = [&](const char *n) { return QClaimI->rowValue(r, QLatin1String(n)); };
        const int kind = v("CI_TIP").toInt();
        // The cells must be in the order of the columns declared above.
        doc.bands << PrintBand(PrintBand::Detail, 0, {},
                               {QString::number(kind), v("CI_KOD").toString(), v("CI_AD").toString(), FormatDisplayValue(v("CI_MIKTAR")),
                                FormatDisplayValue(v("CI_SURE")), money(v("CI_TUTAR").toDouble()),
                                v("CI_FATNO").toString() + QStringLiteral(" ") + FormatDisplayValue(v("CI_FATARIH"))});
    }
    // The index is the line kind. Entry 0 fills the gap before kind 1 and is not read, since the
    // loop names the kinds 1 to 5 itself, parts before labour.
    const char *labels[] = {nullptr, "Talep edilen işçilik tutar", "Talep edilen parça tutar", "Talep edilen harici işçilik tutarı",
                            "Talep edilen dış satınalma tutarı", "Talep edilen yol işçilik tutarı"};
    // The totals and the ERP numbers run across the page under the lines.
    // The total is the sum of the amounts above it, not the dealer's own figure.
    for (int k : {2, 1, 3, 4, 5})
        doc.bands << PrintBand(PrintBand::Criteria, 0, S(labels[k]) + QStringLiteral(": ") + money(requestedOfKind(k)));
    doc.bands << PrintBand(PrintBand::Criteria, 0, QStringLiteral("Toplam Talep Tutarı: ") + money(requestedTotal()));
    doc.bands << PrintBand(PrintBand::Criteria, 0,
                           QStringLiteral("SAP İşemri No: ") + f("CL_TRIENO") + QStringLiteral("   SAP Claim No: ") + f("CL_TRSPNO")
                               + QStringLiteral("   Bayi Ödeme No: ") + f("CL_TRBLNO"));
    return doc;
}

PrintDocument TFormClaim2::warrantyCardDocument() const
{
    PrintDocument doc;
    doc.title = QStringLiteral("GARANTİ KARTI");
    doc.columns = {{QStringLiteral("Alan"), 30}, {QStringLiteral("Değer"), 70}};
    doc.bands << PrintBand(PrintBand::Title, 0, doc.title);
    auto row = [&](const QString &k, const QString &v) { doc.bands << PrintBand(PrintBand::Detail, 0, {}, {k, v}); };
    row(QStringLiteral("Talep No"), QClaimM->field(QStringLiteral("CL_CLAIMNO")).displayText());
    row(QStringLiteral("Şase No"), QClaimM->field(QStringLiteral("CL_SASE")).asString());
    // The card describes the current line and leaves that part out if there is none.
    if (QClaimI->recNo() >= 0) {
        row(QStringLiteral("Kalem"), QClaimI->field(QStringLiteral("CI_KOD")).asString() + QStringLiteral(" ")
                                         + QClaimI->field(QStringLiteral("CI_AD")).asString());
        const int kind = QClaimI->field(QStringLiteral("CI_TIP")).asInteger();
        // For the two kinds of parts the name of the first JPG attached to the claim whose
        // description equals the part code is printed; the picture itself is not. Without such a
        // file the value is empty.
        if (kind == 2 || kind == 4) {
            const QString pic =
                SelectValue(
                    QStringLiteral("SELECT DOC_NAME FROM BINDOC WHERE DOC_GRP = 101 AND DOC_REF_ID = :REF "
                                   "AND DOC_DESC = :KOD AND lower(DOC_NAME) LIKE '%.jpg' ORDER BY ROW_ID LIMIT 1"),
                    {{"REF", QClaimM->value(QStringLiteral("CL_CLAIMNO"))}, {"KOD", QClaimI->value(QStringLiteral("CI_KOD"))}},
                    QString())
                    .toString();
            row(QStringLiteral("Resim"), pic);
        }
    }
    return doc;
}

PrintDocument TFormClaim2::partsRequestDocument(int shipTo) const
{
    PrintDocument doc;
    doc.title = QStringLiteral("PARÇA TALEP FORMU");
    doc.columns = {{QStringLiteral("Kod"), 25}, {QStringLiteral("Adı"), 50}, {QStringLiteral("Miktar"), 15, Qt::AlignRight}};
    doc.bands << PrintBand(PrintBand::Title, 0, doc.title);
    doc.bands << PrintBand(PrintBand::Criteria, 0,
                           QStringLiteral("Talep No: ") + QClaimM->field(QStringLiteral("CL_CLAIMNO")).displayText() + QStringLiteral("   Hazırlayan: ")
                               + CurrentUser.name);
    static const char *addresses[] = {"Genel Müdürlük", "Fabrika 1", "Fabrika 2"};
    // The first three choices print an address. The fourth, "DİĞER", gives shipTo 4 and no address
    // line.
    if (shipTo >= 1 && shipTo <= 3) doc.bands << PrintBand(PrintBand::Criteria, 0, QStringLiteral("Sevk Adresi: ") + S(addresses[shipTo - 1]));
    doc.bands << PrintBand(PrintBand::ColumnHeader);
    for (int r = 0; r < QClaimI->recordCount(); ++r) {
        auto v = [&](const char *n) { return QClaimI->rowValue(r, QLatin1String(n)); };
        const int kind = v("CI_TIP").toInt();
        // Just lines marked as wanted are printed, and labour kinds are left out even when marked,
        // since there is no part to send.
        if (v("CI_INCELE").toInt() != 1 || kind == 1 || kind == 3 || kind == 5) continue;
        const QString pay = SelectValue(QStringLiteral("SELECT PAY FROM STOK WHERE STOK_KOD_NO = :KOD ORDER BY STOK_NO LIMIT 1"),
                                        {{"KOD", v("CI_KOD")}}, QString())
                                .toString();
        // Parts whose class in the stock table starts with S or Y are not asked for. A part
        // unknown there has an empty class and stays in the list.
        if (pay.startsWith(u'S') || pay.startsWith(u'Y')) continue;
        doc.bands << PrintBand(PrintBand::Detail, 0, {}, {v("CI_KOD").toString(), v("CI_AD").toString(), FormatDisplayValue(v("CI_MIKTAR"))});
    }
    return doc;
}

void TFormClaim2::printClaimForm(bool preview)
{
    const PrintDocument doc = claimFormDocument();
    if (preview)
        PreviewDocument(doc, this);
    else
        printTarget()(doc);
}

void TFormClaim2::sendPartsRequest(const QString &how)
{
    // The list counts from 0 and the document's address number from 1.
    const PrintDocument doc = partsRequestDocument(cbSevkAdres->currentIndex() + 1);
    // The name is made from the number as an integer, so claim 12345 gives "12345.pdf" without the
    // leading zeros of the display or an exponent.
    const QString name = QString::number(qint64(QClaimM->field(QStringLiteral("CL_CLAIMNO")).asFloat())) + QStringLiteral(".pdf");
    if (how == QLatin1String("Dosyaya Kaydet")) {
        const QString file = Ui().saveFileName(QStringLiteral("Dosyaya Kaydet"), name, QStringLiteral("PDF (*.pdf)"));
        // An empty name means the user cancelled the dialog.
        if (file.isEmpty()) return;
        const QString err = WritePdf(doc, file);
        if (!err.isEmpty()) ShowFailure(err);
    } else if (how == QLatin1String("E-mail")) {
        MailDocumentAsPdf(doc, name);
    } else {
        PreviewDocument(doc, this);
    }
}

// ---------------------------------------------------------------- entry

void ShowClaimEditor(const TBayiRec &rec)
{
    // Opens the editor for one claim and returns when it is closed. Viewing needs the right to
    // write or the right "O"; the edit check of the header then keeps users without the right to
    // write from changing anything.
    if (!Rights::CanWrite(CurrentUser.claim) && !Rights::Is(CurrentUser.claim, "O")) {
        ShowWarning(QStringLiteral("Yetkiniz yok!"));
        return;
    }
    // Must be the same rounding as lockKey(), so that the form renews the lock taken here.
    const qint64 key = qint64(std::llround(rec.KayitNo));
    // If the claim is already locked, nothing is opened. The test comes before the form is
    // created, so there is nothing to clean up.
    if (GetScreenLock(ScreenClaimEditor, true, key, rec.BayiKod).value) return;
    auto *f = new TFormClaim2(rec);
    SetScreenLock(ScreenClaimEditor, QStringLiteral("V"), key, rec.BayiKod);
    // Releases the lock with "X" and deletes the form when the function is left, also by an
    // exception from the dialog. The form has no parent, so nothing else would delete it. Key and
    // dealer are kept as copies, which makes the release independent of the record passed in.
    struct Release {
        qint64 key;
        QString dealer;
        TFormClaim2 *form;
        ~Release()
        {
            SetScreenLock(ScreenClaimEditor, QStringLiteral("X"), key, dealer);
            delete form;
        }
    } release{key, rec.BayiKod, f};
    Ui().execDialog(f);
}
