/*
 * Two cached datasets, one on ISEAYRIN and one on ISCILIK, follow the work order's header row and
 * feed two grids of a dialog. An edited row passes a beforePost handler, which derives and stamps
 * columns, and then waits in its cache until btnSaklaClick writes both caches and has the server
 * recompute the totals. Dataset signals run updateButtons, so the buttons mirror whether anything
 * is unsaved, and the close rule asks about unsaved edits before it closes the datasets.
 * ShowWorkOrderLines is the way in: it borrows the OpenWorkOrder of a window already showing the
 * order or loads one of its own.
 */
#include "workshop/work_order_lines.h"

#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/db/query_helpers.h"
#include "core/dm/data_module.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_styles.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "core/runtime/user_rights.h"
#include "core/services/neighbours.h"
#include "core/ui/data_editors.h"
#include "core/ui/ui_service.h"
#include "workshop/work_order.h"
#include "workshop/workshop_services.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

// Works in hundredths: 5 requested and 1.25 issued give 375, then 3.75. Over-issue comes out
// negative (2 - 3 = -1), and a binary residue far below a hundredth becomes zero, so it can't mark
// a line as still open.
double RemainingQuantity(double requested, double issued)
{
    return std::nearbyint((requested - issued) * 100.0) / 100.0;
}

namespace {

// The constructor registers the style under this name and the part grid's row style returns it, so
// both must use the same key.
const char *const kLinesYellow = "cxStyleYellow";

// The letters a labour line's claim kind and warranty type take; empty for other fields.
QString labourLetters(const QString &field)
{
    // Each character is one allowed code: labourLetterRefusal tests membership in the string and
    // lists its characters in the message.
    if (field == QLatin1String("CLAIM_TURU")) return QStringLiteral("ABC");
    if (field == QLatin1String("GARANTI_TIPI")) return QStringLiteral("MDSU");
    return {};
}

// The refusal of a letter outside `allowed` ("Cla.Tür: A, B, C seçilebilir."); empty when the
// value (trimmed, upper case) is one of them or empty.
QString labourLetterRefusal(const Field &f, const QString &allowed, const QString &value)
{
    // Only a copy is normalised here, so " b " passes as B; the stored value is changed later, in
    // QIscilik's beforePost.
    const QString v = value.trimmed().toUpper();
    // The length test is needed because contains() looks for a substring: "AB" lies inside "ABC"
    // but is not one letter.
    if (v.isEmpty() || (v.size() == 1 && allowed.contains(v))) return {};
    // Splitting without a separator also yields an empty piece at each end, which SkipEmptyParts
    // drops before the join.
    return f.displayLabel() + QStringLiteral(": ") + allowed.split(QString(), Qt::SkipEmptyParts).join(QStringLiteral(", "))
           + QStringLiteral(" seçilebilir.");
}

// The labour grid refuses a wrong letter as the cell's value: the row keeps what it held, so a
// refused letter never stays in the row to fail every later post of it.
class LabourModel : public DatasetModel {
public:
    using DatasetModel::DatasetModel;
    // Returning false keeps the value out of the dataset. An accepted one goes on as typed, with
    // its case and spaces, and beforePost normalises it. Fields without a letter list pass
    // straight through.
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        if (dataset() && index.isValid() && role == Qt::EditRole) {
            const int fi = fieldIndexOfColumn(index.column());
            if (fi >= 0) {
                const Field &f = dataset()->fieldAt(fi);
                const QString allowed = labourLetters(f.name());
                const QString refusal = allowed.isEmpty() ? QString() : labourLetterRefusal(f, allowed, value.toString());
                if (!refusal.isEmpty()) {
                    ShowError(refusal);
                    return false;
                }
            }
        }
        return DatasetModel::setData(index, value, role);
    }
};

// One grid column: the dataset field, its UTF-8 caption and a display format; a null or empty
// format leaves the field's own format alone.
struct LineColumn {
    const char *name;
    const char *caption;
    const char *format;
};

// Hides and locks every field first, then opens the listed ones, so a column that SELECT * brings
// in later stays hidden and read-only. A field takes input only when it is listed, is in
// `editable` and the user may write. The fields, calculated ones included, must exist before the
// call. The returned names, in list order, are what the grid is told to show.
QStringList defineLineFields(Dataset *d, const QList<LineColumn> &cols, const QStringList &editable, bool canEdit)
{
    QStringList order;
    for (int i = 0; i < d->fieldCount(); ++i) {
        Field &f = d->fieldAt(i);
        f.setVisible(false).setReadOnly(true);
    }
    for (const LineColumn &c : cols) {
        Field &f = d->field(QLatin1String(c.name));
        f.setVisible(true).setDisplayLabel(QString::fromUtf8(c.caption));
        if (c.format && *c.format) f.setDisplayFormat(QLatin1String(c.format));
        f.setReadOnly(!(canEdit && editable.contains(f.name())));
        order << f.name();
    }
    return order;
}

// For columns A and B this gives "SET A = :A, B = :B, " followed by the two stamps, so the
// trailing comma is always valid. The key columns are only matched, never set, so a save cannot
// move a line to another order. Names go into the text as they are, so pass fixed names only, as
// the constructor does.
QString linesModifySql(const QString &table, const QStringList &columns)
{
    QString sets;
    for (const QString &c : columns) sets += c + QStringLiteral(" = :") + c + QStringLiteral(", ");
    return QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + sets
           + QStringLiteral("DMS_UPD_DATE = :DMS_UPD_DATE, DMS_UPD_USER = :DMS_UPD_USER WHERE SERVIS_KOD = :OLD_SERVIS_KOD "
                            "AND ISEMRI_NO = :OLD_ISEMRI_NO AND SIRANO = :OLD_SIRANO");
}

} // namespace

// `order` is kept as a plain pointer and used again on save, so it must outlive the form. The
// steps depend on each other: fields, then statements and handlers, then the master link, the
// widgets and the buttons, and the opening of the datasets last.
TFormIsDetay::TFormIsDetay(OpenWorkOrder *order, const QString &dealerCode, const QString &workOrderNo, QWidget *parent)
    : EditorDialog(parent), m_order(order), m_dealer(dealerCode), m_workOrderNo(workOrderNo)
{
    setObjectName(QStringLiteral("FormIsDetay"));
    setWindowTitle(QStringLiteral("İŞ EMRİ - YEDEK PARÇA VE İŞÇİLİK GİRİŞ"));
    // Registered only when the name is free, so opening the form again keeps an existing
    // definition.
    if (!GridStyles::instance().find(QLatin1String(kLinesYellow)))
        GridStyles::instance().put(QLatin1String(kLinesYellow), {QColor(255, 255, 128), {}, false});
    // Decided once and applied to fields, datasets, models and grids alike; a user without the
    // right can still read the lines.
    const bool canEdit = Rights::CanWrite(CurrentUser.isemri);

    // Part lines.
    const QStringList partEditable{QStringLiteral("STOK_KOD_NO"), QStringLiteral("YEDEK_P_ADI"), QStringLiteral("STOK_MIKTAR"),
                                   QStringLiteral("VERILEN_MIKTAR"), QStringLiteral("STOK_FIYATI"),
                                   QStringLiteral("ISK_ORAN"), QStringLiteral("KDV")};
    QParca = new Dataset(this);
    QParca->setObjectName(QStringLiteral("QParca"));
    QParca->setSql(QStringLiteral("SELECT * FROM ISEAYRIN WHERE SERVIS_KOD = :SERVIS_KOD AND ISEMRI_NO = :IS_EMRI_NO "
                                  "ORDER BY SIRANO"));
    // The fields have to be known before the calculated ones join them and defineLineFields walks
    // through them.
    QParca->describeFields();
    QParca->addCalculatedField(QStringLiteral("KALAN_MIK"), QMetaType::Double);
    QParca->addCalculatedField(QStringLiteral("KALAN_VAR"), QMetaType::Int);
    QParca->onCalcFields = [](Dataset &d) {
        const double k = RemainingQuantity(d.field(QStringLiteral("STOK_MIKTAR")).asFloat(),
                                           d.field(QStringLiteral("VERILEN_MIKTAR")).asFloat());
        d.setValue(QStringLiteral("KALAN_MIK"), k);
        // The flag behind the yellow rows: 5 requested and 3 issued leave 2 and give 1; a fully
        // issued or over-issued line gives 0.
        d.setValue(QStringLiteral("KALAN_VAR"), k > 0 ? 1 : 0);
    };
    const QStringList partColumns = defineLineFields(QParca,
                     {{"SIRANO", "S.No", ""}, {"STOK_KOD_NO", "Stok Kod No", ""}, {"YEDEK_P_ADI", "Yedek Parça Adı", ""},
                      {"STOK_MIKTAR", "İstenen Mik", ",0.##"}, {"VERILEN_MIKTAR", "Verilen Mik", ",0.##"},
                      {"KALAN_MIK", "Kalan Mik", ",0.##"}, {"STOK_FIYATI", "Fiyatı", ",0.00"}, {"ISK_ORAN", "İsk%", ""},
                      {"KDV", "KDV", ""}, {"GARANTI_TIPI", "Grnt.Tip", ""}, {"CLAIM_TURU", "Claim Tür", ""},
                      {"ARIZA_KODU", "Arıza Kodu", ""}, {"ISLEM_ACIKLAMASI", "İşlem Açıklaması", ""},
                      {"BAYI_INS_DATE", "Kayıt Tarihi", ""}, {"BAYI_INS_USER", "Kayıt Eden", ""},
                      {"BAYI_UPD_DATE", "Değiştirme Tarihi", ""}, {"BAYI_UPD_USER", "Değiştiren", ""}},
                     partEditable, canEdit);
    QParca->field(QStringLiteral("KALAN_VAR")).setVisible(false);
    // Writes the editable columns and the stamps only; KALAN_MIK and KALAN_VAR exist in the
    // dataset alone and must stay out of the statement.
    QParca->setModifySql(linesModifySql(QStringLiteral("ISEAYRIN"), partEditable));
    QParca->beforePost = [](Dataset &d) {
        const QString code = d.field(QStringLiteral("STOK_KOD_NO")).asString();
        // A code that is too long is cut, not refused: of 20 characters the last two are lost.
        if (code.size() > 18) d.setValue(QStringLiteral("STOK_KOD_NO"), code.left(18));
        // The UPDATE binds both stamps, so they are set at every post; the time is the server's,
        // not the workstation's.
        d.setValue(QStringLiteral("DMS_UPD_DATE"), ServerNow());
        d.setValue(QStringLiteral("DMS_UPD_USER"), CurrentUser.login);
    };

    // Labour lines.
    const QStringList labourEditable{QStringLiteral("ARIZA_KODU"), QStringLiteral("ARIZA_ADI"), QStringLiteral("A_T"),
                                     QStringLiteral("QTY"), QStringLiteral("SURE"), QStringLiteral("ISCILIK_B_FIYATI"),
                                     QStringLiteral("ISK_ORAN"), QStringLiteral("CLAIM_TURU"), QStringLiteral("GARANTI_TIPI"),
                                     QStringLiteral("ARIZA"), QStringLiteral("ONARAN_KISI"), QStringLiteral("BOLUM_KODU"),
                                     QStringLiteral("KDV"), QStringLiteral("ARIZA_GRUP")};
    QIscilik = new Dataset(this);
    QIscilik->setObjectName(QStringLiteral("QIscilik"));
    QIscilik->setSql(QStringLiteral("SELECT * FROM ISCILIK WHERE SERVIS_KOD = :SERVIS_KOD AND ISEMRI_NO = :IS_EMRI_NO "
                                    "ORDER BY SIRANO"));
    QIscilik->describeFields();
    const QStringList labourColumns = defineLineFields(QIscilik,
                     {{"SIRANO", "SNo", ""}, {"ARIZA_KODU", "Arıza Kodu", ""}, {"ARIZA_ADI", "Arıza Adı", ""},
                      {"A_T", "A/T", ""}, {"ARIZA_GRUP", "Grup", ""}, {"QTY", "QTY", ""}, {"SURE", "Süre", ""},
                      {"ISCILIK_B_FIYATI", "İşçilik Birim Fyt", "#,##0 TL"}, {"TOPLAM", "Toplam", "#,##0 TL"},
                      {"ISK_ORAN", "İsk%", ""}, {"KDV", "KDV", ""}, {"CLAIM_TURU", "Cla.Tür", ""},
                      {"GARANTI_TIPI", "Grn.Tip", ""}, {"ARIZA", "Açıklama", ""}, {"ONARAN_KISI", "Personel", ""},
                      {"BOLUM_KODU", "Bölüm", ""}, {"BAYI_INS_DATE", "Kayıt Tarihi", ""},
                      {"BAYI_INS_USER", "Kayıt Eden", ""}, {"BAYI_UPD_DATE", "Değiştirme Tarihi", ""},
                      {"BAYI_UPD_USER", "Değiştiren", ""}},
                     labourEditable, canEdit);
    // TOPLAM is locked for the user but computed in beforePost, so it has to be among the written
    // columns for the new product to reach the table.
    QIscilik->setModifySql(linesModifySql(QStringLiteral("ISCILIK"), labourEditable + QStringList{QStringLiteral("TOPLAM")}));
    QIscilik->beforePost = [](Dataset &d) {
        // Letters set by code reach the same check here.
        for (const char *f : {"CLAIM_TURU", "GARANTI_TIPI"}) {
            const Field &field = d.field(QLatin1String(f));
            const QString v = field.asString().trimmed().toUpper();
            // Stores the normalised letter: " b" becomes B, and a blank value becomes null.
            if (v != field.asString()) d.setValue(QLatin1String(f), v.isEmpty() ? QVariant() : QVariant(v));
            const QString refusal = labourLetterRefusal(field, labourLetters(field.name()), v);
            // Throwing here stops the post, so a wrong letter never gets as far as the cache.
            if (!refusal.isEmpty()) throw DbError(refusal);
        }
        // Quantity times duration times unit price: 2 x 1.5 x 400 gives 1200. ISK_ORAN and KDV do
        // not enter into it.
        d.setValue(QStringLiteral("TOPLAM"), d.field(QStringLiteral("QTY")).asFloat() * d.field(QStringLiteral("SURE")).asFloat()
                                                 * d.field(QStringLiteral("ISCILIK_B_FIYATI")).asFloat());
        d.setValue(QStringLiteral("DMS_UPD_DATE"), ServerNow());
        d.setValue(QStringLiteral("DMS_UPD_USER"), CurrentUser.login);
    };

    for (Dataset *d : {QParca, QIscilik}) {
        // Posted rows stay in memory until btnSaklaClick applies them, which is what lets the user
        // save or drop the edits of both tables together.
        d->setCachedUpdates(true);
        d->setReadOnly(!canEdit);
        // The order row supplies SERVIS_KOD and IS_EMRI_NO, the parameters of both line queries;
        // the form sets neither itself.
        d->setMaster(order->QIsEmri);
        auto again = [this] { updateButtons(); };
        connect(d, &Dataset::stateChanged, this, again);
        connect(d, &Dataset::rowChanged, this, again);
        connect(d, &Dataset::resetDone, this, again);
        connect(d, &Dataset::currentRowChanged, this, again);
    }

    // Layout: header, parts, labour, buttons.
    QVBoxLayout *lay = contentLayout();
    auto *head = new QHBoxLayout;
    // These boxes are bound to the shared order datasets, so they follow the header; the read-only
    // link keeps this form from editing a header that the work-order window may have open.
    auto headField = [&](Dataset *ds, const char *field, const QString &caption) {
        auto *e = new DBEdit(this);
        e->setObjectName(QStringLiteral("ed") + QLatin1String(field));
        e->setDataBinding(ds, QLatin1String(field));
        e->link().setReadOnly(true);
        head->addWidget(new QLabel(caption, this));
        head->addWidget(e);
    };
    headField(order->QIsEmri, "IS_EMRI_NO", QStringLiteral("İş Emri No"));
    headField(order->QIsEmri, "IE_TIP", QStringLiteral("Tipi"));
    headField(order->QServis, "SER_ADI", QStringLiteral("Bayi"));
    lay->addLayout(head);

    m_parcaModel = new DatasetModel(QParca, this);
    m_parcaModel->setEditable(canEdit);
    // Reads the flag by row number, because painting asks about rows other than the current one
    // and must not move the dataset's cursor.
    m_parcaModel->setRowStyle([](const Dataset &d, int row) {
        return d.rowValue(row, QStringLiteral("KALAN_VAR")).toInt() == 1 ? QString::fromLatin1(kLinesYellow) : QString();
    });
    gridParca = new GridView(this, QStringLiteral("gridParca"));
    gridParca->setModel(m_parcaModel);
    gridParca->setEditable(canEdit);
    // parcaSorgula reads the dataset's current row, so F2 acts on the user's line only while the
    // grid's cursor is linked to it.
    LinkGridCursor(gridParca, QParca);
    gridParca->showOnly(partColumns);
    lay->addWidget(new QLabel(QStringLiteral("Yedek Parçalar"), this));
    lay->addWidget(gridParca, 1);

    m_iscilikModel = new LabourModel(QIscilik, this);
    m_iscilikModel->setEditable(canEdit);
    gridIscilik = new GridView(this, QStringLiteral("gridIscilik"));
    gridIscilik->setModel(m_iscilikModel);
    gridIscilik->setEditable(canEdit);
    LinkGridCursor(gridIscilik, QIscilik);
    gridIscilik->showOnly(labourColumns);
    lay->addWidget(new QLabel(QStringLiteral("İşçilikler"), this));
    lay->addWidget(gridIscilik, 1);

    actParcaSorgula = new QAction(QStringLiteral("Parça Sorgula"), this);
    actParcaSorgula->setObjectName(QStringLiteral("ParcaSorgula1"));
    actParcaSorgula->setShortcut(QKeySequence(Qt::Key_F2));
    // Limits F2 to the part grid and its child widgets, so the key does nothing from the labour
    // grid.
    actParcaSorgula->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    actParcaSorgula->setEnabled(bool(Neighbours().showCentralStockQuery));
    gridParca->addAction(actParcaSorgula);
    gridParca->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(actParcaSorgula, &QAction::triggered, this, [this] { RunGuarded([this] { parcaSorgula(); }); });

    btnSakla = addButton("btnSakla", QStringLiteral("&Sakla"), [this] { btnSaklaClick(); });
    btnVazgec = addButton("btnVazgec", QStringLiteral("&Vazgeç"), [this] { btnVazgecClick(); });
    btnKapat = addCloseButton(QStringLiteral("&Kapat"));
    // Returning false keeps the dialog open; the datasets are closed only once the question is
    // settled.
    setCloseRule([this] {
        if (!closeQuestion()) return false;
        QParca->close();
        QIscilik->close();
        return true;
    });
    resize(1100, 640);

    // Opened after the buttons exist, because the signals connected above run updateButtons, which
    // uses the button pointers.
    QParca->open();
    QIscilik->open();
    updateButtons();
}

// QIsEmri may belong to a work-order window that lives on, so the line datasets let go of it
// before QObject deletes them as children of this form.
TFormIsDetay::~TFormIsDetay()
{
    for (Dataset *d : {QParca, QIscilik}) d->setMaster(nullptr);
}

// A row still being edited counts as well as posted rows waiting in the cache; a closed dataset is
// not asked for pending updates.
bool TFormIsDetay::isChanged() const
{
    for (const Dataset *d : {QParca, QIscilik})
        if (d->isEditing() || (d->isActive() && d->updatesPending())) return true;
    return false;
}

void TFormIsDetay::updateButtons()
{
    const bool changed = isChanged();
    btnKapat->setEnabled(!changed);
    btnSakla->setEnabled(changed);
    btnVazgec->setEnabled(changed);
}

// Posts, applies, commits, clears the caches and then refreshes the header, in that order. The
// refresh is skipped while the header is being edited, as it would clash with that edit.
void TFormIsDetay::btnSaklaClick()
{
    // Moves a half-edited row into the cache through beforePost; a refused letter throws here,
    // before anything is written.
    for (Dataset *d : {QParca, QIscilik})
        if (d->isEditing()) d->post();
    const bool pending = QParca->updatesPending() || QIscilik->updatesPending();
    // An edit may end with nothing to write; then neither the transaction nor the totals procedure
    // runs.
    if (!pending) {
        updateButtons();
        return;
    }
    {
        // Both tables and the totals, or nothing: a failure rolls back and keeps the caches.
        Transaction t(MainConnection());
        QParca->applyUpdates();
        QIscilik->applyUpdates();
        // Called after both applyUpdates and inside the same transaction, so the totals are
        // computed from the new lines.
        ExecSql(QStringLiteral("SELECT SP_UPD_ISEMRI_TOPLAM(:SERVIS_KOD, :IS_EMRI_NO, :USER_ID)"),
                {{"SERVIS_KOD", m_dealer}, {"IS_EMRI_NO", m_workOrderNo}, {"USER_ID", CurrentUser.login}});
        t.commit();
    }
    // The caches are cleared only after the database commit; cleared earlier, a failed commit
    // would lose the user's edits.
    QParca->commitUpdates();
    QIscilik->commitUpdates();
    // The header shows the recomputed totals.
    if (!m_order->QIsEmri->isEditing() && m_order->QIsEmri->isActive()) m_order->QIsEmri->refresh();
    updateButtons();
}

void TFormIsDetay::btnVazgecClick()
{
    DropUnsavedChanges({QParca, QIscilik});
    updateButtons();
}

void TFormIsDetay::parcaSorgula()
{
    // Without the query window, a current line or a part code, F2 does nothing and shows no
    // message.
    if (!Neighbours().showCentralStockQuery || !QParca->hasCurrentRow()) return;
    const QString code = QParca->field(QStringLiteral("STOK_KOD_NO")).asString();
    if (code.isEmpty()) return;
    Neighbours().showCentralStockQuery(code, m_dealer, m_workOrderNo);
}

// True lets the form close. No drops the edits and closes, Cancel keeps the form as it is, and Yes
// closes only after a successful save.
bool TFormIsDetay::closeQuestion()
{
    if (!isChanged()) return true;
    const Answer a = Ui().ask(MsgKind::Confirmation, QStringLiteral("Değişiklik kaydedilsin mi?"), BtnYesNoCancel);
    if (a == Answer::Cancel) return false;
    bool ok = true;
    if (a == Answer::Yes) {
        // Becomes true only when btnSaklaClick returns normally, so a failure that RunGuarded
        // reports leaves the form open with its edits.
        ok = false;
        RunGuarded([&] {
            btnSaklaClick();
            ok = true;
        });
    } else {
        btnVazgecClick();
    }
    return ok;
}

// Returns 1 when the dialog was accepted and -1 otherwise, also when the order or its lines could
// not be read.
int ShowWorkOrderLines(const QString &dealerCode, const QString &workOrderNo)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The lines follow the work-order window showing that order; without one the form reads
    // the order itself.
    OpenWorkOrder *order = nullptr;
    // Declared before `form` so that it is destroyed after it; the form's datasets hang on this
    // order until the form's destructor detaches them.
    std::unique_ptr<OpenWorkOrder> own;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *f = qobject_cast<TFormIsEmri *>(w))
            if (f->objectName() == QLatin1String("FormIsEmri") && f->order()->isOrder(dealerCode, workOrderNo)) order = f->order();
    std::unique_ptr<TFormIsDetay> form;
    try {
        if (!order) {
            own = std::make_unique<OpenWorkOrder>();
            own->openOrder(dealerCode, workOrderNo);
            order = own.get();
        }
        // The constructor opens both line datasets, so their database errors surface here, inside
        // the try.
        form = std::make_unique<TFormIsDetay>(order, dealerCode, workOrderNo);
    } catch (const DbError &e) {
        // Override cursors stack, so this exit has to take off the wait cursor too, and does so
        // before the message appears.
        QApplication::restoreOverrideCursor();
        ShowFailure(e.message());
        return -1;
    }
    QApplication::restoreOverrideCursor();
    const int r = Ui().execDialog(form.get());
    return r == QDialog::Accepted ? 1 : -1;
}
