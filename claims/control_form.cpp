/*
 * Shows one extended-warranty control form as a dialog, and the list that opens it. load() reads
 * the form row QKontrol and what belongs to it: the check list QNokta, the vehicle row QArac, the
 * maintenance work orders and the counts of other forms for the chassis. Edits of answers and
 * vehicle dates pull QKontrol into edit, where beforeFormEdit() checks the right and the stored
 * status. decide() and btnGarantiUzatClick() change the datasets in memory; save() checks the
 * dates and writes the three cached datasets together. ShowControlForm() returns the form id to
 * the list when the dialog ends as accepted.
 */
#include "claims/control_form.h"

#include "claims/claims_services.h"
#include "core/app/application.h"
#include "core/data/value_lists.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/db/query_helpers.h"
#include "core/dm/data_module.h"
#include "core/export/grid_export.h"
#include "core/forms/form_building.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_cursor.h"
#include "core/grid/grid_styles.h"
#include "core/grid/grid_view.h"
#include "core/print/report_print.h"
#include "core/runtime/runtime_state.h"
#include "core/runtime/user_rights.h"
#include "core/services/neighbours.h"
#include "core/ui/clock.h"
#include "core/ui/data_editors.h"
#include "core/ui/save_datasets.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"
#include "workshop/vehicle_frame_services.h"
#include "workshop/workshop_services.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// A date counts as set from day 100 of the day count that starts on 30 December 1899.
const QDate kfFirstSetDate(1900, 4, 9);
// Stands in for a missing maintenance start, so that the date condition of the work order query
// has a lower bound that real entries pass.
const QDate kfDayZero(1899, 12, 30);

// A value that is not null can still mean no date: 30 December 1899 is day 0 and 8 April 1900 is
// day 99, so both count as unset, while 9 April 1900 is day 100 and counts as set.
bool kfIsSet(const QVariant &v)
{
    if (v.isNull() || !v.isValid()) return false;
    const QDate d = v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
    return d.isValid() && d >= kfFirstSetDate;
}

// The callers test kfIsSet() first, since an unset value would give an invalid or very early date
// here.
QDate kfDate(const QVariant &v) { return v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate(); }

QDateTime kfMidnight(const QDate &d) { return QDateTime(d, QTime(0, 0)); }
// The end of the maintenance period: one year after its start, none without a start.
QVariant kfPeriodEnd(const QVariant &start)
{
    // QDate::addYears() moves a day that does not exist to the last one of the month: a start on
    // 15 March 2024 ends on 15 March 2025, one on 29 February 2024 ends on 28 February 2025.
    return kfIsSet(start) ? QVariant(kfMidnight(kfDate(start).addYears(1))) : QVariant();
}

// The form and the list both call this, so each part is skipped when it is already registered.
// kfGreen stands for all four styles in that test, because they are put together.
void registerControlLists()
{
    ValueLists &v = ValueLists::instance();
    if (!v.find(QStringLiteral("cxKontrolDeger")))
        v.put(QStringLiteral("cxKontrolDeger"), ValueLists::pairs({{1, QStringLiteral("Evet")}, {0, QStringLiteral("Hayır")}}));
    GridStyles &s = GridStyles::instance();
    if (!s.find(QStringLiteral("kfGreen"))) {
        s.put(QStringLiteral("kfGreen"), {QColor(0xC8, 0xF0, 0xC8), {}, false});
        s.put(QStringLiteral("kfYellow"), {QColor(0xFF, 0xF4, 0xA8), {}, false});
        s.put(QStringLiteral("kfRed"), {QColor(0xF8, 0xC0, 0xC0), {}, false});
        s.put(QStringLiteral("kfHeading"), {QColor(0xE4, 0xE4, 0xE4), {}, true});
    }
}

// Shows the refusal itself, so a caller that gets false has only to return.
bool kfCanWrite()
{
    if (Rights::CanWrite(CurrentUser.claim)) return true;
    ShowError(QStringLiteral("Yetkiniz yok!"));
    return false;
}

// Runs a button's action behind the error barrier of the form: a database error is shown
// with "Hata:", a refused edit (SilentAbort) has spoken already.
template <class F> void kfConnectClick(QPushButton *b, QObject *ctx, F f)
{
    // These exceptions have to end inside the slot, because Qt does not support throwing through
    // its event loop. The action is copied into the lambda, and the context object ends the
    // connection when the form is destroyed.
    QObject::connect(b, &QPushButton::clicked, ctx, [f] {
        try {
            f();
        } catch (const SilentAbort &) {
        } catch (const DbError &e) {
            ShowFailure(e.message());
        }
    });
}

// The lock sits on the editor's link and not on the field, so code can still change the field. The
// object name is built from the field, for example edKF_ID.
DBEdit *kfReadOnlyEdit(QWidget *parent, Dataset *ds, const char *field)
{
    auto *e = new DBEdit(parent);
    e->setObjectName(QStringLiteral("ed") + QLatin1String(field));
    e->setDataBinding(ds, QLatin1String(field));
    e->link().setReadOnly(true);
    return e;
}

// The check list: a heading row carries no answer, so its tick and remark cells take no
// typing at all (nothing is typed there to be lost).
class CheckListModel : public DatasetModel {
public:
    using DatasetModel::DatasetModel;
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        Qt::ItemFlags fl = DatasetModel::flags(index);
        // KN_GRUP is 0 or null for a heading, and toInt() turns null into 0, which matches the
        // COALESCE in the SQL of QNokta.
        if (index.isValid() && dataset() && dataset()->rowValue(index.row(), QStringLiteral("KN_GRUP")).toInt() == 0)
            fl &= ~Qt::ItemIsEditable;
        return fl;
    }
};

// Keys typed on a heading's answer cells are not taken: a search by the typed letters would
// move to another point and the next letter would open that point's cell, so what is typed
// would land on a row the user did not choose.
class HeadingKeys : public QObject {
public:
    // The grid is the parent and owns the filter, so the bare new in the form's constructor is
    // enough. The filter sits on the inner tree view, whose key presses it has to see before the
    // view does.
    explicit HeadingKeys(GridView *grid) : QObject(grid), m_grid(grid) { grid->treeView()->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress) return false;
        auto *key = static_cast<QKeyEvent *>(event);
        // Arrow keys, Enter, Tab and shortcuts with Ctrl or Alt pass through, so the user can
        // still move off a heading; only printable characters can be swallowed.
        if (key->text().isEmpty() || !key->text().at(0).isPrint() || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return false;
        const QModelIndex cur = m_grid->treeView()->currentIndex();
        auto *m = qobject_cast<DatasetModel *>(m_grid->sourceModel());
        const int row = m_grid->currentSourceRow();
        if (!cur.isValid() || !m || !m->dataset() || row < 0) return false;
        const QString field = m_grid->gridModel()->column(cur.column()).fieldName.toUpper();
        if (field != QLatin1String("KN_DEGER") && field != QLatin1String("KN_BILGI")) return false;
        if (m->dataset()->rowValue(row, QStringLiteral("KN_GRUP")).toInt() != 0) return false;
        key->accept();
        return true;
    }

private:
    GridView *m_grid;
};

// Selects work orders of types U, B and E that came in on or after the start. The list's filter
// for completed maintenance writes the same conditions out again, so a change here has to be made
// there too.
const QString kfMaintenanceSince = QStringLiteral(
    "E.SASI_NO = :KF_SASE AND E.IE_TIP IN ('U', 'B', 'E') AND E.ARAC_GIRIS_TRH >= :BASTRH");

}   // namespace

// ------------------------------------------------------------------------------ the form

TFormKontrol::TFormKontrol(int formId, QWidget *parent) : EditorDialog(parent), m_id(formId)
{
    // The datasets are created further down, so the rule reads their pointers through this when it
    // is asked, not now.
    setCloseRule([this] { return RefuseUnsaved({QKontrol, QNokta, QArac})(); });
    registerControlLists();
    setObjectName(QStringLiteral("FormKontrol"));
    setWindowTitle(QStringLiteral("Uzatılmış Garanti Kontrol Formu"));
    resize(1100, 760);

    QKontrol = new Dataset(this);
    QKontrol->setObjectName(QStringLiteral("QKontrol"));
    QKontrol->setSql(QStringLiteral("SELECT K.*, S.SER_ADI2 FROM KONTFORMM K LEFT JOIN SERVISLR S ON S.SER_KOD = K.KF_BAYI "
                                    "WHERE K.KF_ID = :KF_ID"));
    QKontrol->setModifySql(QStringLiteral(
        "UPDATE KONTFORMM SET KF_STATU = :KF_STATU, KF_STATU_TRH = :KF_STATU_TRH, KF_STATU_KISI = :KF_STATU_KISI, "
        "KF_KONBASTRH = :KF_KONBASTRH, KF_KONBITTRH = :KF_KONBITTRH, KF_UZGRNBAS = :KF_UZGRNBAS, "
        "KF_UZGRNBIT = :KF_UZGRNBIT, KF_NOTLAR2 = :KF_NOTLAR2 WHERE KF_ID = :OLD_KF_ID"));
    QKontrol->setCachedUpdates(true);
    QKontrol->setParam(QStringLiteral("KF_ID"), formId);
    QKontrol->describeFields();
    // Each field is closed to typing first, and three are opened again. The UPDATE above still
    // carries the status and the extended-warranty dates, because decide(), btnGarantiUzatClick()
    // and save() set those from code.
    for (int i = 0; i < QKontrol->fieldCount(); ++i) QKontrol->fieldAt(i).setReadOnly(true);
    for (const char *f : {"KF_KONBASTRH", "KF_KONBITTRH", "KF_NOTLAR2"}) QKontrol->field(QLatin1String(f)).setReadOnly(false);
    QKontrol->beforeEdit = [this](Dataset &) { beforeFormEdit(); };

    // The check list: every heading and point, the points under their heading in order.
    QNokta = new Dataset(this);
    QNokta->setObjectName(QStringLiteral("QNokta"));
    // G is the heading a row belongs to, or the row itself if it is a heading. Sorting by G first
    // keeps a group together, and the CASE gives the heading 0 and its points 1, so the heading
    // comes first and the points follow by KN_SIRA. The left join on D keeps points without an
    // answer. KF_NO comes from the parameter, because an unanswered point has no answer row to
    // take it from when the INSERT below needs it.
    QNokta->setSql(QStringLiteral(
        "SELECT N.KN_ID, N.KN_GRUP, N.KN_SIRA, N.KN_METIN, D.KN_DEGER, D.KN_BILGI, CAST(:KF_ID AS integer) AS KF_NO "
        "FROM KONTNOKTA N "
        "LEFT JOIN KONTNOKTA G ON G.KN_ID = CASE WHEN COALESCE(N.KN_GRUP, 0) = 0 THEN N.KN_ID ELSE N.KN_GRUP END "
        "LEFT JOIN KONTFORMD D ON D.KF_NO = :KF_ID AND D.KN_NO = N.KN_ID "
        "ORDER BY G.KN_SIRA, G.KN_ID, CASE WHEN COALESCE(N.KN_GRUP, 0) = 0 THEN 0 ELSE 1 END, N.KN_SIRA, N.KN_ID"));
    // An answer that does not exist yet is inserted, an existing one changed.
    QNokta->setModifySql(QStringLiteral(
        "INSERT INTO KONTFORMD (KF_NO, KN_NO, KN_DEGER, KN_BILGI) VALUES (:KF_NO, :KN_ID, :KN_DEGER, :KN_BILGI) "
        "ON CONFLICT (KF_NO, KN_NO) DO UPDATE SET KN_DEGER = EXCLUDED.KN_DEGER, KN_BILGI = EXCLUDED.KN_BILGI"));
    QNokta->setCachedUpdates(true);
    QNokta->describeFields();
    for (int i = 0; i < QNokta->fieldCount(); ++i) QNokta->fieldAt(i).setReadOnly(true).setVisible(false);
    QNokta->field(QStringLiteral("KN_METIN")).setVisible(true).setDisplayLabel(QStringLiteral("Kontrol Noktası")).setDisplayWidth(60);
    QNokta->field(QStringLiteral("KN_DEGER")).setVisible(true).setReadOnly(false).setDisplayLabel(QStringLiteral("Kontrol"))
        .setValueList(QStringLiteral("cxKontrolDeger")).setDisplayWidth(8);
    QNokta->field(QStringLiteral("KN_BILGI")).setVisible(true).setReadOnly(false).setDisplayLabel(QStringLiteral("Açıklama"))
        .setDisplayWidth(40);
    QNokta->beforeEdit = [this](Dataset &d) {
        // Headings carry no answer; an answer puts the form row into edit.
        if (d.value(QStringLiteral("KN_GRUP")).toInt() == 0) throw SilentAbort();
        // This edit() runs beforeFormEdit(). If that throws SilentAbort, because the right is
        // missing or the status has changed, the edit of the answer is stopped with it.
        if (!QKontrol->isEditing()) QKontrol->edit();
    };

    QArac = new Dataset(this);
    QArac->setObjectName(QStringLiteral("QArac"));
    QArac->setSql(QStringLiteral("SELECT SASE_NO, MOTOR_NO, PLAKA, ARC_MODEL_KODU, ARC_MODEL_TRH, GARANTI_BAS, GARANTI_BIT, "
                                 "UZ_GRN_BAS, UZ_GRN_BIT FROM ARAC WHERE SASE_NO = :KF_SASE"));
    QArac->setModifySql(QStringLiteral("UPDATE ARAC SET UZ_GRN_BAS = :UZ_GRN_BAS, UZ_GRN_BIT = :UZ_GRN_BIT "
                                       "WHERE SASE_NO = :OLD_SASE_NO"));
    QArac->setCachedUpdates(true);
    QArac->describeFields();
    for (int i = 0; i < QArac->fieldCount(); ++i) QArac->fieldAt(i).setReadOnly(true);
    QArac->field(QStringLiteral("UZ_GRN_BAS")).setReadOnly(false);
    QArac->field(QStringLiteral("UZ_GRN_BIT")).setReadOnly(false);
    QArac->beforeEdit = [this](Dataset &) {
        // The vehicle's extended dates open for editing at status 80 alone. Code that changes them
        // has to set KF_STATU first, as btnGarantiUzatClick() does, or the edit is aborted without
        // a message.
        if (QKontrol->value(QStringLiteral("KF_STATU")).toInt() != 80) throw SilentAbort();
        if (!QKontrol->isEditing()) QKontrol->edit();
    };

    QBakim = new Dataset(this);
    QBakim->setObjectName(QStringLiteral("QBakim"));
    QBakim->setSql(QStringLiteral("SELECT E.IS_EMRI_NO, S.SER_ADI2, E.ARAC_GIRIS_TRH, E.BAKIM_KM, E.KM, E.PLAKA_NO, "
                                  "E.TAHMINI_TES_TRH FROM ISEMRI E LEFT JOIN SERVISLR S ON S.SER_KOD = E.SERVIS_KOD WHERE ")
                   + kfMaintenanceSince + QStringLiteral(" ORDER BY E.ARAC_GIRIS_TRH DESC"));
    QBakim->setReadOnly(true);
    QBakim->describeFields();
    const QList<QPair<const char *, const char *>> bakimLabels{
        {"IS_EMRI_NO", "İş Emri No"}, {"SER_ADI2", "Bayi"}, {"ARAC_GIRIS_TRH", "Giriş Tarihi"}, {"BAKIM_KM", "Bakım Km"},
        {"KM", "Km"}, {"PLAKA_NO", "Plaka"}, {"TAHMINI_TES_TRH", "Tahmini Teslim"}};
    for (const auto &l : bakimLabels) QBakim->field(QLatin1String(l.first)).setDisplayLabel(QString::fromUtf8(l.second));

    // --- header ---
    auto *head = new QGridLayout;
    FlowingRows put(this, head, 4);
    put(QStringLiteral("Form No"), kfReadOnlyEdit(this, QKontrol, "KF_ID"));
    put(QStringLiteral("Tarih"), kfReadOnlyEdit(this, QKontrol, "KF_TARIH"));
    put(QStringLiteral("Bayi"), kfReadOnlyEdit(this, QKontrol, "KF_BAYI"));
    put(QStringLiteral("Bayi Adı"), kfReadOnlyEdit(this, QKontrol, "SER_ADI2"));
    lblPersonel = new QLabel(this);
    lblPersonel->setObjectName(QStringLiteral("lblPersonel"));
    put(QStringLiteral("Personel"), lblPersonel);
    lblKontrolEden = new QLabel(this);
    lblKontrolEden->setObjectName(QStringLiteral("lblKontrolEden"));
    put(QStringLiteral("Kontrol Eden"), lblKontrolEden);
    auto *cbStatu = new DBComboBox(this);
    cbStatu->setObjectName(QStringLiteral("cbStatu"));
    cbStatu->setValueList(QStringLiteral("cxKFStatu"));
    cbStatu->setDataBinding(QKontrol, QStringLiteral("KF_STATU"));
    cbStatu->link().setReadOnly(true);
    put(QStringLiteral("Statü"), cbStatu);
    put(QStringLiteral("Statü Tarihi"), kfReadOnlyEdit(this, QKontrol, "KF_STATU_TRH"));
    put(QStringLiteral("Şase"), kfReadOnlyEdit(this, QKontrol, "KF_SASE"));
    put(QStringLiteral("Plaka"), kfReadOnlyEdit(this, QKontrol, "KF_PLAKA"));
    put(QStringLiteral("Motor No"), kfReadOnlyEdit(this, QKontrol, "KF_MOTOR"));
    put(QStringLiteral("Km"), kfReadOnlyEdit(this, QKontrol, "KF_KM"));
    put(QStringLiteral("Model Kod"), kfReadOnlyEdit(this, QKontrol, "KF_MODEL_KOD"));
    put(QStringLiteral("Model Yıl"), kfReadOnlyEdit(this, QKontrol, "KF_MODEL_YIL"));
    put(QStringLiteral("Grn.Baş"), kfReadOnlyEdit(this, QKontrol, "KF_GRNBASTRH"));
    put(QStringLiteral("Grn.Bit."), kfReadOnlyEdit(this, QKontrol, "KF_GRNBITTRH"));
    put(QStringLiteral("Müşteri Adı"), kfReadOnlyEdit(this, QKontrol, "KF_FIRMA_ADI1"));
    put(QStringLiteral("Yetkili"), kfReadOnlyEdit(this, QKontrol, "KF_YETKILI_AD"));
    put(QStringLiteral("Telefon"), kfReadOnlyEdit(this, QKontrol, "KF_TEL_1"));
    put(QStringLiteral("Cep"), kfReadOnlyEdit(this, QKontrol, "KF_TEL_3"));
    edKonBas = new DBDateEdit(this);
    edKonBas->setObjectName(QStringLiteral("edKonBas"));
    edKonBas->setDataBinding(QKontrol, QStringLiteral("KF_KONBASTRH"));
    put(QStringLiteral("Bakım Başlangıç"), edKonBas);
    edKonBit = new DBDateEdit(this);
    edKonBit->setObjectName(QStringLiteral("edKonBit"));
    edKonBit->setDataBinding(QKontrol, QStringLiteral("KF_KONBITTRH"));
    // The end is one year after the start, set again by every save: it follows the start as
    // it is typed and takes no typing of its own, so nothing typed there is dropped.
    edKonBit->link().setReadOnly(true);
    put(QStringLiteral("Bakım Bitiş"), edKonBit);
    put(QStringLiteral("Uz.Grn.Baş"), kfReadOnlyEdit(this, QKontrol, "KF_UZGRNBAS"));
    put(QStringLiteral("Uz.Grn.Bit"), kfReadOnlyEdit(this, QKontrol, "KF_UZGRNBIT"));
    lblOnaylanan = new QLabel(this);
    lblOnaylanan->setObjectName(QStringLiteral("lblOnaylanan"));
    put(QStringLiteral("Onaylanan"), lblOnaylanan);
    lblReddedilen = new QLabel(this);
    lblReddedilen->setObjectName(QStringLiteral("lblReddedilen"));
    put(QStringLiteral("Reddedilen"), lblReddedilen);
    lblBakimAdet = new QLabel(this);
    lblBakimAdet->setObjectName(QStringLiteral("lblBakimAdet"));
    put(QStringLiteral("Bakım Adedi"), lblBakimAdet);

    // The vehicle as headquarters holds it.
    auto *aracBox = new QGroupBox(QStringLiteral("Aracın Merkezdeki Tanımı"), this);
    auto *arac = new QGridLayout(aracBox);
    FlowingRows putArac(aracBox, arac, 4);
    putArac(QStringLiteral("Motor No"), kfReadOnlyEdit(aracBox, QArac, "MOTOR_NO"));
    putArac(QStringLiteral("Plaka"), kfReadOnlyEdit(aracBox, QArac, "PLAKA"));
    putArac(QStringLiteral("Model Kod"), kfReadOnlyEdit(aracBox, QArac, "ARC_MODEL_KODU"));
    putArac(QStringLiteral("Model Yıl"), kfReadOnlyEdit(aracBox, QArac, "ARC_MODEL_TRH"));
    putArac(QStringLiteral("Grn.Baş"), kfReadOnlyEdit(aracBox, QArac, "GARANTI_BAS"));
    putArac(QStringLiteral("Grn.Bit."), kfReadOnlyEdit(aracBox, QArac, "GARANTI_BIT"));
    edUzGrnBas = new DBDateEdit(aracBox);
    edUzGrnBas->setObjectName(QStringLiteral("edUzGrnBas"));
    edUzGrnBas->setDataBinding(QArac, QStringLiteral("UZ_GRN_BAS"));
    putArac(QStringLiteral("Uz.Grn.Baş"), edUzGrnBas);
    auto *bitBox = new QHBoxLayout;
    edUzGrnBit = new DBDateEdit(aracBox);
    edUzGrnBit->setObjectName(QStringLiteral("edUzGrnBit"));
    edUzGrnBit->setDataBinding(QArac, QStringLiteral("UZ_GRN_BIT"));
    btnUzatBit = NamedButton(aracBox, "btnUzatBit", QStringLiteral("..."));
    btnUzatBit->setToolTip(QStringLiteral("Uzat?lm?s Garanti Bitis Tarihini Guncelle"));
    bitBox->addWidget(edUzGrnBit, 1);
    bitBox->addWidget(btnUzatBit);
    // This cell holds an editor and a button in one layout, so it is placed by hand at the
    // position putArac has reached.
    arac->addWidget(new QLabel(QStringLiteral("Uz.Grn.Bit"), aracBox), putArac.row(), putArac.column());
    arac->addLayout(bitBox, putArac.row(), putArac.column() + 1);

    // --- tabs ---
    tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("tabs"));
    gridNokta = new GridView(this, QStringLiteral("gridNokta"));
    auto *noktaModel = new CheckListModel(QNokta, this);
    noktaModel->setEditable(true);
    noktaModel->setRowStyle([](const Dataset &d, int row) {
        return d.rowValue(row, QStringLiteral("KN_GRUP")).toInt() == 0 ? QStringLiteral("kfHeading") : QString();
    });
    gridNokta->setModel(noktaModel);
    gridNokta->setEditable(true);
    LinkGridCursor(gridNokta, QNokta);
    new HeadingKeys(gridNokta);
    tabs->addTab(gridNokta, QStringLiteral("Kontrol Noktaları"));
    gridBakim = new GridView(this, QStringLiteral("gridBakim"));
    gridBakim->setModel(new DatasetModel(QBakim, this));
    gridBakim->setFooterVisible(true);
    gridBakim->setFooterSummary(QStringLiteral("IS_EMRI_NO"), SummaryKind::Count, QStringLiteral("0"));
    tabs->addTab(gridBakim, QStringLiteral("Uz.Grn. icin Yapılan Bakımlar"));
    FrameIsemri = CreateVehicleFrame(VehicleFrameKind::WorkOrders, VehicleFrameHost::ControlForm, this);
    tabs->addTab(FrameIsemri, QStringLiteral(" Bakım İş Emirleri"));
    auto *notes = new QWidget(this);
    auto *notesLay = new QHBoxLayout(notes);
    auto *n1 = new QGroupBox(QStringLiteral("Bayi Notlar"), notes);
    memoNotlar1 = new DBMemo(n1);
    memoNotlar1->setObjectName(QStringLiteral("memoNotlar1"));
    memoNotlar1->setDataBinding(QKontrol, QStringLiteral("KF_NOTLAR1"));
    memoNotlar1->link().setReadOnly(true);
    (new QVBoxLayout(n1))->addWidget(memoNotlar1);
    auto *n2 = new QGroupBox(QStringLiteral("Norva Notlar"), notes);
    memoNotlar2 = new DBMemo(n2);
    memoNotlar2->setObjectName(QStringLiteral("memoNotlar2"));
    memoNotlar2->setDataBinding(QKontrol, QStringLiteral("KF_NOTLAR2"));
    (new QVBoxLayout(n2))->addWidget(memoNotlar2);
    notesLay->addWidget(n1);
    notesLay->addWidget(n2);
    tabs->addTab(notes, QStringLiteral("Notlar"));
    connect(tabs, &QTabWidget::currentChanged, this, [this](int index) {
        // The work orders are read when their tab is first shown. From then on m_frameLoaded makes
        // load() open the frame again after closing it.
        if (tabs->widget(index) == FrameIsemri && !m_frameLoaded) {
            m_frameLoaded = true;
            RunGuarded([this] { FrameIsemri->open(); });
        }
    });

    // --- buttons ---
    btnRed = NamedButton(this, "btnRed", QStringLiteral("Red Edildi"));
    btnOnay = NamedButton(this, "btnOnay", QStringLiteral("Onaylandı"));
    btnDuzelt = NamedButton(this, "btnDuzelt", QStringLiteral("Duzeltme Yap"));
    btnOnaySakla = NamedButton(this, "btnOnaySakla", QStringLiteral("Onayla Sakla Kapat"));
    btnDuzeltSakla = NamedButton(this, "btnDuzeltSakla", QStringLiteral("DuzeltmeYap Sakla Kapat"));
    btnGarantiUzat = NamedButton(this, "btnGarantiUzat", QStringLiteral("Garanti Uzat"));
    btnSms = NamedButton(this, "btnSms", QStringLiteral("SMS Gönder"));
    btnYazdir = NamedButton(this, "btnYazdir", QStringLiteral("Yazdır"));
    btnAracKarti = NamedButton(this, "btnAracKarti", QStringLiteral("Arac Kartı"));
    btnKaydet = NamedButton(this, "btnKaydet", QStringLiteral("&Kaydet"));
    btnVazgec = NamedButton(this, "btnVazgec", QStringLiteral("&Vazgec"));
    btnKapat = NamedButton(this, "btnKapat", QStringLiteral("Kapa&t"));
    btnSms->setEnabled(bool(Neighbours().showSmsForContact));
    auto *decisions = new QHBoxLayout;
    for (QPushButton *b : {btnRed, btnOnay, btnDuzelt, btnOnaySakla, btnDuzeltSakla, btnGarantiUzat, btnSms})
        decisions->addWidget(b);
    decisions->addStretch(1);
    auto *bottom = new QHBoxLayout;
    for (QPushButton *b : {btnYazdir, btnAracKarti}) bottom->addWidget(b);
    bottom->addStretch(1);
    for (QPushButton *b : {btnKaydet, btnVazgec, btnKapat}) bottom->addWidget(b);

    auto *all = new QVBoxLayout(this);
    all->addLayout(head);
    all->addWidget(aracBox);
    all->addLayout(decisions);
    all->addWidget(tabs, 1);
    all->addLayout(bottom);

    // The first argument is the new KF_STATU: 90 rejects, 60 approves, 30 asks for a correction.
    // With true as the second, decide() also saves and, if that works, closes the dialog. Status
    // 80 is not set through here but by btnGarantiUzatClick().
    kfConnectClick(btnRed, this, [this] { decide(90, false); });
    kfConnectClick(btnOnay, this, [this] { decide(60, false); });
    kfConnectClick(btnDuzelt, this, [this] { decide(30, false); });
    kfConnectClick(btnOnaySakla, this, [this] { decide(60, true); });
    kfConnectClick(btnDuzeltSakla, this, [this] { decide(30, true); });
    kfConnectClick(btnGarantiUzat, this, [this] { btnGarantiUzatClick(); });
    kfConnectClick(btnUzatBit, this, [this] { btnUzatBitClick(); });
    kfConnectClick(btnSms, this, [this] { btnSmsClick(); });
    kfConnectClick(btnYazdir, this, [this] { btnYazdirClick(); });
    kfConnectClick(btnAracKarti, this, [this] { btnAracKartiClick(); });
    kfConnectClick(btnKaydet, this, [this] { btnKaydetClick(); });
    kfConnectClick(btnVazgec, this, [this] { btnVazgecClick(); });
    kfConnectClick(btnKapat, this, [this] { btnKapatClick(); });
    // A changed status switches the vehicle date editors, and a changed maintenance start carries
    // its end along. The comparison leaves out a setValue() that would change nothing.
    connect(QKontrol, &Dataset::fieldValueChanged, this, [this](Field *f) {
        if (f->name() == QLatin1String("KF_STATU")) updateVehicleEditors();
        if (f->name() == QLatin1String("KF_KONBASTRH")) {
            const QVariant end = kfPeriodEnd(f->value());
            if (QKontrol->value(QStringLiteral("KF_KONBITTRH")) != end) QKontrol->setValue(QStringLiteral("KF_KONBITTRH"), end);
        }
    });

    // load() has to come last, since it writes to the labels, the frame and the editors made
    // above. If the form does not exist it throws, the constructor fails and ShowControlForm()
    // shows the message.
    load();
    tabs->setCurrentIndex(0);
    if (m_approved + m_rejected > 0) ShowWarning(QStringLiteral("Aracın işlem gören kontrol formu mevcut!"));
}

QDate TFormKontrol::today() const { return AppClock().today(); }

// A change that has been posted but not written still sits in a cache, so updatesPending() counts
// as well as an open edit. save(), printing and the reload after an SMS rely on this.
bool TFormKontrol::isEditing() const
{
    for (const Dataset *d : {QKontrol, QNokta, QArac})
        if (d->isEditing() || d->updatesPending()) return true;
    return false;
}

// Reads the form and everything shown with it again; pending changes are dropped.
void TFormKontrol::load()
{
    // While this is set, beforeFormEdit() returns at once, so a load started from there cannot set
    // off the check and another load. The scope guard resets it on each way out, the throw below
    // included.
    m_loading = true;
    const auto done = qScopeGuard([this] { m_loading = false; });
    for (Dataset *d : {QNokta, QArac, QKontrol}) {
        if (d->isEditing()) d->cancel();
        d->cancelUpdates();
        d->close();
    }
    FrameIsemri->close();
    QKontrol->open();
    if (QKontrol->isEmpty()) throw DbError(QStringLiteral("Kontrol formu bulunamadı!"));
    QNokta->setParam(QStringLiteral("KF_ID"), m_id);
    QNokta->open();
    const QString dealer = QKontrol->value(QStringLiteral("KF_BAYI")).toString();
    // A staff code is looked up within the form's dealer, not by itself; no match gives an empty
    // name.
    const auto staffName = [&dealer](const QVariant &code) {
        return SelectValue(QStringLiteral("SELECT ISCI_ADI FROM ISCIUSTA WHERE SERVIS_KOD = :B AND ISCI_KOD = :K"),
                           {{"B", dealer}, {"K", code}}, QString())
            .toString();
    };
    lblPersonel->setText(staffName(QKontrol->value(QStringLiteral("KF_USER"))));
    lblKontrolEden->setText(staffName(QKontrol->value(QStringLiteral("KF_KONTROL_EDEN"))));
    readCounts();
    QArac->setParam(QStringLiteral("KF_SASE"), QKontrol->value(QStringLiteral("KF_SASE")));
    QArac->open();
    QArac->setReadOnly(QArac->isEmpty());   // the vehicle row is changed, never added
    if (m_frameLoaded) FrameIsemri->open();
    updateVehicleEditors();
}

void TFormKontrol::readCounts()
{
    const QVariant chassis = QKontrol->value(QStringLiteral("KF_SASE"));
    // Counts the other forms of the chassis in one pass. Status 60 goes into the first figure and
    // any other status into the second; 0 and null are left out of both. Other forms with 60, 90
    // and 0 therefore give 1 and 1.
    const QVariantList counts =
        SelectRow(QStringLiteral("SELECT count(*) FILTER (WHERE KF_STATU = 60), count(*) FILTER (WHERE KF_STATU <> 60) "
                                 "FROM KONTFORMM WHERE KF_SASE = :S AND KF_ID <> :ID AND COALESCE(KF_STATU, 0) <> 0"),
                  {{"S", chassis}, {"ID", m_id}});
    m_approved = counts.value(0).toInt();
    m_rejected = counts.value(1).toInt();
    lblOnaylanan->setText(QString::number(m_approved));
    lblReddedilen->setText(QString::number(m_rejected));
    openMaintenance();
}

// The maintenance work orders since the maintenance start; without a start every one counts.
void TFormKontrol::openMaintenance()
{
    const QVariant start = QKontrol->value(QStringLiteral("KF_KONBASTRH"));
    // The query compares with >=, so midnight makes the start day count in full: a vehicle that
    // came in at 08:00 on that day is included.
    const QDateTime since = kfIsSet(start) ? kfMidnight(kfDate(start)) : kfMidnight(kfDayZero);
    QBakim->close();
    QBakim->setParam(QStringLiteral("KF_SASE"), QKontrol->value(QStringLiteral("KF_SASE")));
    QBakim->setParam(QStringLiteral("BASTRH"), since);
    QBakim->open();
    // btnGarantiUzatClick() compares this number with its minimum of 10.
    m_maintenance = QBakim->recordCount();
    lblBakimAdet->setText(QString::number(m_maintenance));
    FrameIsemri->setParam(QStringLiteral("KF_SASE"), QKontrol->value(QStringLiteral("KF_SASE")));
    FrameIsemri->setParam(QStringLiteral("KF_KONBASTRH"), since);
}

// Before the form row goes into edit: the user may write, and the status on the server is
// still the one shown; otherwise the form is read again and the edit refused.
void TFormKontrol::beforeFormEdit()
{
    if (m_loading) return;
    if (!Rights::CanWrite(CurrentUser.claim)) {
        ShowError(QStringLiteral("Yetkiniz yok!"));
        throw SilentAbort();
    }
    const QVariant stored =
        SelectValue(QStringLiteral("SELECT KF_STATU FROM KONTFORMM WHERE KF_ID = :ID"), {{"ID", m_id}}, QVariant());
    // Compares with oldValue() because the question is whether the status is still the one that
    // was read. If the form was read with 10 and another user has since stored 60, the form is
    // read again and SilentAbort stops the edit. The null test is needed on its own: toInt() makes
    // null a 0, which would match an old status of 0. If the row is gone, load() throws its own
    // error.
    if (stored.toInt() != QKontrol->field(QStringLiteral("KF_STATU")).oldValue().toInt() || stored.isNull()) {
        ShowWarning(QStringLiteral("Kontrol formu statüsü değişmiş. Kontrol Formu yeniden yüklenecek!"));
        load();
        throw SilentAbort();
    }
}

void TFormKontrol::updateVehicleEditors()
{
    // The beforeEdit of QArac enforces the same status 80, so the editors on screen agree with
    // what an edit would allow.
    const bool extending = QKontrol->isActive() && QKontrol->value(QStringLiteral("KF_STATU")).toInt() == 80;
    edUzGrnBas->setEnabled(extending);
    edUzGrnBit->setEnabled(extending);
    btnUzatBit->setEnabled(extending);
}

// Sets a decision on the form in memory. The questions and refusals come before any value is set,
// so a No leaves the form as it was. The decision reaches the database through save(), either at
// once or when the user presses the save button.
void TFormKontrol::decide(int status, bool saveAndClose)
{
    if (!kfCanWrite()) return;
    const bool approving = status == 60;
    const QString model = QArac->value(QStringLiteral("ARC_MODEL_KODU")).toString().trimmed();
    // A vehicle that is not found in ARAC counts as a different model, even if the form's model
    // code is empty too.
    const bool sameModel = !QArac->isEmpty() && QKontrol->value(QStringLiteral("KF_MODEL_KOD")).toString().trimmed() == model;
    const QVariant formStart = QKontrol->value(QStringLiteral("KF_GRNBASTRH"));
    const QVariant carStart = QArac->value(QStringLiteral("GARANTI_BAS"));
    // Two unset starts agree, one set and one unset differ, and two set ones are compared by date
    // alone, so 10 May 00:00 and 10 May 14:30 agree.
    const bool sameStart = kfIsSet(formStart) == kfIsSet(carStart)
                           && (!kfIsSet(formStart) || kfDate(formStart) == kfDate(carStart));
    if ((!sameModel || !sameStart)
        && Ui().ask(MsgKind::Confirmation,
                    QStringLiteral("Araç bilgileri merkezdeki bilgilerle uyumsuz. Devam etmek istiyor musunuz!"), BtnYesNo)
               != Answer::Yes)
        return;
    // A rejection skips this test. For the other decisions an approved form of the same chassis
    // stops the action, while forms with other statuses just need a Yes. The counts are those of
    // the last load().
    if (status != 90 && m_approved + m_rejected > 0) {
        if (m_approved > 0) {
            ShowWarning(QStringLiteral("Aracın Onaylanmış kontrol formu mevcut!. Devam edemezsiniz."));
            return;
        }
        if (Ui().ask(MsgKind::Warning,
                     QStringLiteral("Aracın işlem gören (Red) kontrol formu mevcut. Devam etmek istiyor musunuz!"), BtnYesNo)
            != Answer::Yes)
            return;
    }
    // The person of the decision is the user's personnel code, which must be a number.
    bool numeric = false;
    // toInt() also fails on an empty code, so a user without a personnel code gets the same
    // message.
    const int person = CurrentUser.per_kod.trimmed().toInt(&numeric);
    if (!numeric) {
        ShowWarning(QStringLiteral("Lütfen Kullanıcı haklarından personel kodu ataması yaptırınız!"));
        return;
    }
    // beforeFormEdit() may refuse here with SilentAbort; the handler made by kfConnectClick()
    // catches it, and none of the values below are set.
    QKontrol->edit();
    // save() insists on a maintenance start at status 60. A date already entered is kept;
    // otherwise today is used, so an approval on 3 June 2024 runs to 3 June 2025.
    if (approving && !kfIsSet(QKontrol->value(QStringLiteral("KF_KONBASTRH")))) {
        QKontrol->setValue(QStringLiteral("KF_KONBASTRH"), kfMidnight(today()));
        QKontrol->setValue(QStringLiteral("KF_KONBITTRH"), kfMidnight(today().addYears(1)));
    }
    QKontrol->setValue(QStringLiteral("KF_STATU_KISI"), person);
    QKontrol->setValue(QStringLiteral("KF_STATU_TRH"), ServerNow());
    QKontrol->setValue(QStringLiteral("KF_STATU"), status);
    if (saveAndClose && save()) btnKapatClick();
}

void TFormKontrol::btnKaydetClick() { save(); }

// Returns true after the data has been written and read again. With nothing pending it returns
// false without a message, and a failed check also returns false and leaves the form open.
bool TFormKontrol::save()
{
    if (!isEditing()) return false;
    if (!kfCanWrite()) return false;
    // Answers or vehicle dates can be pending while the form row is not in edit. Opening it runs
    // the status check of beforeFormEdit() and lets the dates below be set.
    if (!QKontrol->isEditing()) QKontrol->edit();
    const int status = QKontrol->value(QStringLiteral("KF_STATU")).toInt();
    const QVariant start = QKontrol->value(QStringLiteral("KF_KONBASTRH"));
    // decide() supplies a start on approval, but it can be cleared again before the save.
    if (status == 60 && !kfIsSet(start)) {
        ShowWarning(QStringLiteral("Bakımların başlama tarihini giriniz!"));
        return false;
    }
    if (status == 80) {
        // One year from the start, or one year less a day as "Garanti Uzat" sets it.
        const QVariant bas = QArac->value(QStringLiteral("UZ_GRN_BAS"));
        const QVariant bit = QArac->value(QStringLiteral("UZ_GRN_BIT"));
        // For a start on 1 June 2024 the end may be 1 June 2025, as btnUzatBitClick() sets it, or
        // 31 May 2025; 2 June 2025 is refused. So are a missing vehicle and an unset date.
        const bool ok = !QArac->isEmpty() && kfIsSet(bas) && kfIsSet(bit)
                        && (kfDate(bit) == kfDate(bas).addYears(1) || kfDate(bit) == kfDate(bas).addYears(1).addDays(-1));
        if (!ok) {
            ShowWarning(QStringLiteral("Uzatılmış Garanti Tarihlerini Düzeltiniz!"));
            return false;
        }
        // The form row keeps its own copy of the vehicle's extended dates, taken again at each
        // save with status 80.
        QKontrol->setValue(QStringLiteral("KF_UZGRNBAS"), bas);
        QKontrol->setValue(QStringLiteral("KF_UZGRNBIT"), bit);
    }
    const QVariant end = kfPeriodEnd(start);
    if (QKontrol->value(QStringLiteral("KF_KONBITTRH")) != end) QKontrol->setValue(QStringLiteral("KF_KONBITTRH"), end);
    // Form row, answers and vehicle row go in one transaction: all of them or none.
    if (!SaveCachedDatasets(MainConnection(), {QKontrol, QNokta, QArac})) return false;
    // Stays set for the life of the dialog; btnKapatClick() turns it into the accepted result.
    m_saved = true;
    load();
    return true;
}

void TFormKontrol::btnGarantiUzatClick()
{
    if (!kfCanWrite()) return;
    if (QKontrol->value(QStringLiteral("KF_STATU")).toInt() != 60) {
        ShowWarning(QStringLiteral("Kontrol Formu Onaylanmadan Garanti Uzatılmaz!"));
        return;
    }
    // Counts again with the start as it stands in the form now, saved or not, and takes in work
    // orders added since the form was read.
    openMaintenance();
    // Nine work orders are too few and ten are enough; the OFFSET 9 in applyFilter() expresses the
    // same limit.
    if (m_maintenance < 10) {
        ShowError(QStringLiteral("Bakım adedi eksik devam edemezsiniz!"));
        return;
    }
    if (QArac->isEmpty()) {
        ShowWarning(QStringLiteral("Araç Bulunamadı!"));
        return;
    }
    bool setDates = true;
    // Existing dates are replaced only after a Yes. After a No the status still goes to 80 and the
    // old dates stay, to be checked by save().
    if (kfIsSet(QArac->value(QStringLiteral("UZ_GRN_BAS"))))
        setDates = AskYesNo(QStringLiteral(
            "Uzatılmış Garanti Tarihi Mevcut! Uzatılmış Garantiyi Otomatik Tanımlamak istiyor musunuz?"));
    QKontrol->edit();
    // The status has to be 80 before QArac->edit() below, because the beforeEdit of QArac aborts
    // at any other status.
    QKontrol->setValue(QStringLiteral("KF_STATU"), 80);
    if (setDates) {
        const QDate serverToday = ServerToday();
        const QVariant factoryEnd = QArac->value(QStringLiteral("GARANTI_BIT"));
        // The extension starts the day after the factory warranty ends, or today if that end is
        // past or unset. On 10 March 2024 an end of 31 May 2024 gives 1 June 2024 to 31 May 2025,
        // and an end of 15 January 2024 gives 10 March 2024 to 9 March 2025. If the end is today,
        // the start is tomorrow.
        const QDate from = !kfIsSet(factoryEnd) || kfDate(factoryEnd) < serverToday ? serverToday
                                                                                        : kfDate(factoryEnd).addDays(1);
        QArac->edit();
        QArac->setValue(QStringLiteral("UZ_GRN_BAS"), kfMidnight(from));
        QArac->setValue(QStringLiteral("UZ_GRN_BIT"), kfMidnight(from.addYears(1).addDays(-1)));
    }
    updateVehicleEditors();
}

// Sets the end a full year after the start, for example 1 June 2024 to 1 June 2025, a day later
// than btnGarantiUzatClick() would. Does nothing without a vehicle row or a set start.
void TFormKontrol::btnUzatBitClick()
{
    if (QArac->isEmpty()) return;
    const QVariant bas = QArac->value(QStringLiteral("UZ_GRN_BAS"));
    if (!kfIsSet(bas)) return;
    QArac->edit();
    QArac->setValue(QStringLiteral("UZ_GRN_BIT"), kfMidnight(kfDate(bas).addYears(1)));
}

void TFormKontrol::btnSmsClick()
{
    if (!Neighbours().showSmsForContact || !kfCanWrite()) return;
    QString name = QKontrol->value(QStringLiteral("KF_YETKILI_AD")).toString().trimmed();
    // The company name takes over when no contact person is entered.
    if (name.isEmpty()) name = QKontrol->value(QStringLiteral("KF_FIRMA_ADI1")).toString().trimmed();
    const QString text = QStringLiteral("SAYIN ") + name + QLatin1Char(' ') + QKontrol->value(QStringLiteral("KF_PLAKA")).toString()
                         + QStringLiteral(" PLAKALI ARACINIZIN GARANTISI BIR YIL UZATILMISTIR.");
    Neighbours().showSmsForContact(name, QKontrol->value(QStringLiteral("KF_TEL_1")).toString(),
                                   QKontrol->value(QStringLiteral("KF_TEL_3")).toString(), QString(), QString(), text);
    // No result of the call above is used, so the user is asked whether the message went out. No
    // and Cancel both leave the row unmarked.
    if (Ui().ask(MsgKind::Confirmation, QStringLiteral("Mesaj gönderildi mi?"), BtnYesNoCancel) != Answer::Yes) return;
    // Written directly, outside the cached datasets, so pending edits of the form are neither
    // saved nor lost by it.
    ExecSql(QStringLiteral("UPDATE KONTFORMM SET KF_SMS = 1, KF_SMS_TRH = clock_timestamp() WHERE KF_ID = :ID"), {{"ID", m_id}});
    // load() would drop pending changes, so the form is read again only when there are none.
    if (!isEditing()) load();
}

// Builds the printed form from the two open datasets without a query of its own. The rows print in
// the order of points, so the sorting of QNokta is what puts each heading above its points.
PrintDocument ControlFormReport(const Dataset &form, const Dataset &points)
{
    PrintDocument doc;
    doc.title = QStringLiteral("UZATILMIŞ GARANTİ KONTROL FORMU");
    doc.columns = {{QString(), 5}, {QStringLiteral("KONTROL"), 1, Qt::AlignCenter}, {QStringLiteral("ACIKLAMA"), 4}};
    const auto line = [&doc](const QString &caption, const QString &value) {
        doc.bands.push_back(PrintBand(PrintBand::Criteria, 0, caption + QStringLiteral(": ") + value));
    };
    const auto text = [&form](const char *f) { return form.field(QLatin1String(f)).displayText(); };
    QString phone = text("KF_TEL_1");
    // The separator appears only between two numbers; if just one field is filled, that number
    // stands alone.
    if (!text("KF_TEL_3").isEmpty()) phone += (phone.isEmpty() ? QString() : QStringLiteral(" / ")) + text("KF_TEL_3");
    line(QStringLiteral("MUSTERI ADI SOYADI"), text("KF_FIRMA_ADI1"));
    line(QStringLiteral("MUSTERI TELEFON NUMARASI"), phone);
    line(QStringLiteral("ARACIN SASI NO. (SASI UZERINDEN)"), text("KF_SASE"));
    line(QStringLiteral("MOTOR NO. (MOTOR UZERINDEN)"), text("KF_MOTOR"));
    line(QStringLiteral("KILOMETRE"), text("KF_KM"));
    line(QStringLiteral("TRAFIGE CIKIS TARIHI"), text("KF_GRNBASTRH"));
    doc.bands.push_back(PrintBand(PrintBand::GroupHeader, 0, QStringLiteral("KAMPANYA KAPSAMINDA KONTROL EDILECEK NOKTALAR:")));
    doc.bands.push_back(PrintBand(PrintBand::ColumnHeader));
    for (int r = 0; r < points.recordCount(); ++r) {
        const bool heading = points.rowValue(r, QStringLiteral("KN_GRUP")).toInt() == 0;
        const QString point = points.rowValue(r, QStringLiteral("KN_METIN")).toString();
        if (heading) {
            doc.bands.push_back(PrintBand(PrintBand::GroupHeader, 1, point));
            continue;
        }
        // An X stands for the answer 1. The answer 0 and a point without an answer both print as
        // blank.
        const QString tick = points.rowValue(r, QStringLiteral("KN_DEGER")).toInt() == 1 ? QStringLiteral("X") : QString();
        doc.bands.push_back(PrintBand(PrintBand::Detail, 0, {}, {point, tick, points.rowValue(r, QStringLiteral("KN_BILGI")).toString()}));
    }
    const QString dealer = text("KF_BAYI") + QLatin1Char(' ') + text("SER_ADI2");
    doc.bands.push_back(PrintBand(PrintBand::Summary, 0, QStringLiteral("KONTROLU YAPAN SERVIS: ") + dealer.trimmed()));
    // The names of the technician and the staff member are not columns of the query.
    // btnYazdirClick() attaches them to the dataset as dynamic properties before the call; without
    // them the text after the colon is empty.
    doc.bands.push_back(PrintBand(PrintBand::Summary, 0, QStringLiteral("KONTROLU YAPAN TEKNISYEN: ") + form.property("kontrolEden").toString()));
    doc.bands.push_back(PrintBand(PrintBand::Summary, 0, QStringLiteral("SERVIS YETKILISI: ") + form.property("personel").toString()));
    doc.bands.push_back(PrintBand(PrintBand::Summary, 0, QStringLiteral("IMZA / KASE")));
    return doc;
}

void TFormKontrol::btnYazdirClick()
{
    // The report reads the datasets as they stand in memory, so unsaved values would otherwise
    // appear on paper.
    if (isEditing()) {
        ShowWarning(QStringLiteral("Kaydı sakladıktan sonra yazdırınız!"));
        return;
    }
    QKontrol->setProperty("kontrolEden", lblKontrolEden->text());
    QKontrol->setProperty("personel", lblPersonel->text());
    PreviewDocument(ControlFormReport(*QKontrol, *QNokta), this);
}

void TFormKontrol::btnAracKartiClick()
{
    ShowVehicleCard(QKontrol->value(QStringLiteral("KF_SASE")).toString(), false);
    // The vehicle row is read again after the card, unless it has unsaved changes, which closing
    // the dataset would put at risk. The chassis parameter is still the one set by load().
    if (QArac->isEditing() || QArac->updatesPending()) return;
    QArac->close();
    QArac->open();
    QArac->setReadOnly(QArac->isEmpty());
}

void TFormKontrol::btnVazgecClick()
{
    // With the changes dropped first, nothing is left unsaved when the dialog ends. The result is
    // Rejected even after an earlier save in the same dialog, so ShowControlForm() then returns
    // -1.
    DropUnsavedChanges({QNokta, QKontrol, QArac});
    done(QDialog::Rejected);
}

void TFormKontrol::btnKapatClick() { closeForm(m_saved && m_id > 0 ? QDialog::Accepted : QDialog::Rejected); }

int ShowControlForm(int formId)
{
    // The right O is enough to open and read the form. Editing is refused later, by
    // beforeFormEdit() and by kfCanWrite() in the actions that write.
    if (!Rights::CanWrite(CurrentUser.claim) && !Rights::Is(CurrentUser.claim, "O")) {
        ShowError(QStringLiteral("Yetkiniz yok!"));
        return -1;
    }
    TFormKontrol *f = nullptr;
    try {
        // load() runs in the constructor, so an unknown formId ends in the catch; f is still null
        // and nothing has to be deleted.
        f = new TFormKontrol(formId);
    } catch (const DbError &e) {
        ShowFailure(e.message());
        return -1;
    }
    const int r = Ui().execDialog(f);
    delete f;
    return r == QDialog::Accepted ? formId : -1;
}

// ------------------------------------------------------------------------------ the list

namespace {
// table is the alias in the list's SQL that the column comes from: K the form, P the staff member,
// S the dealer, V the view with the counts.
void kfListLabel(Dataset *t, const char *field, const char *caption, const char *table = "K")
{
    t->field(QLatin1String(field)).setDisplayLabel(QString::fromUtf8(caption))
        .setOrigin(QLatin1String(table) + QLatin1Char('.') + QLatin1String(field));
}
}   // namespace

TFormKontrolBr::TFormKontrolBr(QWidget *parent) : TFormListeBr(parent)
{
    registerControlLists();
    setObjectName(QStringLiteral("FormKontrolBr"));
    setWindowTitle(QStringLiteral("Kontrol Formu"));
    resize(1200, 640);
    // Slots 3 and 4, empty here, take extra conditions: btnEditClick() uses 3 for a single form
    // and applyFilter() uses 4. The left joins keep a form in the list when its dealer, staff
    // member or counts are missing.
    setSqlLines({QStringLiteral("SELECT K.KF_ID, K.KF_TARIH, P.ISCI_ADI, K.KF_BAYI, S.SER_ADI2, K.KF_FIRMA_ADI1, K.KF_STATU, "
                                "K.KF_SASE, K.KF_PLAKA, V.IE_ADET, V.BAK_ADET, K.KF_KM, K.KF_MODEL_KOD, K.KF_MODEL_YIL, "
                                "K.KF_GRNBASTRH, K.KF_GRNBITTRH, K.KF_YETKILI_AD, K.KF_TEL_1, K.KF_TEL_3, V.SONKM"),
                 QStringLiteral("FROM KONTFORMM K LEFT JOIN ISCIUSTA P ON P.SERVIS_KOD = K.KF_BAYI AND P.ISCI_KOD = K.KF_USER "
                                "LEFT JOIN SERVISLR S ON S.SER_KOD = K.KF_BAYI "
                                "LEFT JOIN VW_UZATGRN_KONTROL V ON V.SASI_NO = K.KF_SASE"),
                 QStringLiteral("WHERE COALESCE(K.KF_STATU, 0) <> 0"), QString(), QString(),
                 QStringLiteral("ORDER BY K.KF_STATU, K.KF_ID")});
    TableBr->describeFields();
    kfListLabel(TableBr, "KF_ID", "Form No");
    kfListLabel(TableBr, "KF_TARIH", "Tarih");
    kfListLabel(TableBr, "ISCI_ADI", "Personel", "P");
    kfListLabel(TableBr, "KF_BAYI", "BayiKod");
    kfListLabel(TableBr, "SER_ADI2", "Bayi Adı", "S");
    kfListLabel(TableBr, "KF_FIRMA_ADI1", "Müşteri Adı");
    kfListLabel(TableBr, "KF_STATU", "Statü");
    TableBr->field(QStringLiteral("KF_STATU")).setValueList(QStringLiteral("cxKFStatu"));
    kfListLabel(TableBr, "KF_SASE", "Şase");
    kfListLabel(TableBr, "KF_PLAKA", "Plaka");
    kfListLabel(TableBr, "IE_ADET", "İş Emri Adet", "V");
    kfListLabel(TableBr, "BAK_ADET", "Bakım Adet", "V");
    kfListLabel(TableBr, "KF_KM", "Km");
    kfListLabel(TableBr, "KF_MODEL_KOD", "Model Kod");
    kfListLabel(TableBr, "KF_MODEL_YIL", "Model Yıl");
    kfListLabel(TableBr, "KF_GRNBASTRH", "Grn.Baş");
    kfListLabel(TableBr, "KF_GRNBITTRH", "Grn.Bit.");
    kfListLabel(TableBr, "KF_YETKILI_AD", "Yetkili");
    kfListLabel(TableBr, "KF_TEL_1", "Telefon");
    kfListLabel(TableBr, "KF_TEL_3", "Cep");
    kfListLabel(TableBr, "SONKM", "Son Km", "V");
    for (const auto &[f, chars] : std::initializer_list<std::pair<const char *, int>>{
             {"KF_TARIH", 10}, {"KF_BAYI", 11}, {"SER_ADI2", 14}, {"KF_FIRMA_ADI1", 20}, {"KF_SASE", 18}, {"KF_PLAKA", 10}})
        TableBr->field(QLatin1String(f)).setDisplayWidth(chars);
    DS_BR->setRowStyle([](const Dataset &d, int row) {
        switch (d.rowValue(row, QStringLiteral("KF_STATU")).toInt()) {
        case 10: case 20: return QStringLiteral("kfGreen");
        case 30: return QStringLiteral("kfYellow");
        case 90: return QStringLiteral("kfRed");
        default: return QString();
        }
    });

    btnEdit->setText(QStringLiteral("&Düzenle"));
    btnDelete->setText(QStringLiteral("&Sil"));
    btnExport->setText(QStringLiteral("&Excele Aktar"));
    btnClose->setText(QStringLiteral("&Çıkış"));
    btnNew->setText(QStringLiteral("&Yeni"));
    btnSave->hide();
    btnPrint->hide();

    auto *filters = new QWidget(this);
    filters->setObjectName(QStringLiteral("PanelFiltre"));
    auto *fl = new QHBoxLayout(filters);
    fl->setContentsMargins(6, 0, 6, 0);
    btnAcik = ActionButton(filters, "btnAcik", QStringLiteral("Açık Statülü"), [this] { applyFilter(0); });
    cbStatu = new QComboBox(filters);
    cbStatu->setObjectName(QStringLiteral("cbStatu"));
    // The first item is blank and carries an invalid value, which applyFilter(1) takes as no
    // status condition.
    cbStatu->addItem(QString(), QVariant());
    if (const ValueList *statuses = ValueLists::instance().find(QStringLiteral("cxKFStatu")))
        for (const ValueListItem &i : statuses->items()) cbStatu->addItem(i.caption, i.value);
    btnBakimTamam = ActionButton(filters, "btnBakimTamam", QStringLiteral("Bakımları Tamamlayanlar"), [this] { applyFilter(2); });
    btnTumu = ActionButton(filters, "btnTumu", QStringLiteral("Tümü"), [this] { applyFilter(3); });
    fl->addWidget(btnAcik);
    fl->addWidget(new QLabel(QStringLiteral("Statü"), filters));
    fl->addWidget(cbStatu);
    fl->addWidget(btnBakimTamam);
    fl->addWidget(btnTumu);
    fl->addStretch(1);
    // The cast relies on the base form having a QVBoxLayout; index 1 puts the filters after its
    // first item.
    static_cast<QVBoxLayout *>(layout())->insertWidget(1, filters);
    connect(cbStatu, &QComboBox::currentIndexChanged, this, [this] {
        if (!signalsBlocked()) RunGuarded([this] { applyFilter(1); });
    });
}

// Kind 0 shows statuses below 60, 1 the status chosen in the combo, 2 the approved forms with
// enough maintenance, 3 the list without a filter. Slot 3 is emptied each time, which ends the
// single-form view left by btnEditClick().
void TFormKontrolBr::applyFilter(int kind)
{
    TableBr->close();
    setSqlLine(3, QString());
    QString line;
    if (kind == 0) {
        // Resetting the combo would otherwise fire its change signal and run applyFilter(1) in the
        // middle of this call.
        const QSignalBlocker block(cbStatu);
        cbStatu->setCurrentIndex(0);
        line = QStringLiteral("AND K.KF_STATU < 60");
    } else if (kind == 1) {
        const QVariant v = cbStatu->currentData();
        if (v.isValid() && !v.isNull()) {
            line = QStringLiteral("AND K.KF_STATU = :FSTATU");
            TableBr->setParam(QStringLiteral("FSTATU"), v.toInt());
        }
    } else if (kind == 2) {
        // A tenth maintenance work order since the start exists (the search stops at it).
        line = QStringLiteral("AND K.KF_STATU = 60 AND EXISTS (SELECT 1 FROM ISEMRI E WHERE E.SASI_NO = K.KF_SASE "
                              "AND E.IE_TIP IN ('U', 'B', 'E') "
                              "AND E.ARAC_GIRIS_TRH >= COALESCE(K.KF_KONBASTRH, TIMESTAMP '1899-12-30') OFFSET 9)");
    }
    setSqlLine(4, line);
    TableBr->open();
}

void TFormKontrolBr::btnEditClick()
{
    if (!TableBr->hasCurrentRow()) return;
    const int id = TableBr->value(QStringLiteral("KF_ID")).toInt();
    // Zero or less means that the dialog did not end as accepted, so the list keeps its filter and
    // goes back to the row.
    if (ShowControlForm(id) <= 0) {
        locatekeyvalue(id);
        return;
    }
    // The list shows only the form just saved, until another filter or search.
    TableBr->close();
    setSqlLine(3, QStringLiteral("AND K.KF_ID = :KFID"));
    // An active filter could hide the form just saved: after an approval it would no longer match
    // K.KF_STATU < 60.
    setSqlLine(4, QString());
    TableBr->setParam(QStringLiteral("KFID"), id);
    TableBr->open();
}

void TFormKontrolBr::btnDeleteClick()
{
    if (!TableBr->hasCurrentRow() || !kfCanWrite()) return;
    const int status = TableBr->value(QStringLiteral("KF_STATU")).toInt();
    // Statuses up to 10 and the rejected 90 can be deleted; 20, 30, 60 and 80, for example, are
    // refused.
    if (status > 10 && status != 90) {
        ShowWarning(QStringLiteral("İşlem görmüş Kontrol formu silinemez!"));
        return;
    }
    if (!AskYesNo(QStringLiteral("Kayıt Silinsin mi?"))) return;
    const int id = TableBr->value(QStringLiteral("KF_ID")).toInt();
    PgConnection &db = MainConnection();
    {
        // Answers and form go in one transaction, so a failure between the two deletes cannot
        // leave a form without its answers. The block ends the transaction object before the
        // question below waits for the user.
        Transaction tx(db);
        db.exec(QStringLiteral("DELETE FROM KONTFORMD WHERE KF_NO = :ID"), {{QStringLiteral("ID"), id}});
        db.exec(QStringLiteral("DELETE FROM KONTFORMM WHERE KF_ID = :ID"), {{QStringLiteral("ID"), id}});
        tx.commit();
    }
    if (AskYesNo(QStringLiteral("Seçilen Kayıt Silindi!. Ekran yenilensin mi ?"))) {
        TableBr->close();
        TableBr->open();
    }
}

void TFormKontrolBr::btnExportClick()
{
    ExportGrid(QStringLiteral("E"), dbgridbr, true);
    close();
}

void ShowControlFormList()
{
    if (!Rights::CanWrite(CurrentUser.claim) && !Rights::Is(CurrentUser.claim, "O")) {
        ShowError(QStringLiteral("Yetkiniz yok!"));
        return;
    }
    try {
        // The constructor already describes the fields of its query, so it stands inside the try
        // together with createform().
        auto *f = new TFormKontrolBr;
        f->setrights(0);
        f->setkeyfield(QStringLiteral("KF_ID"));
        // The form number is searched like a text at first: the number contains the typed value.
        f->Alan->setProperty("tag", int(ListSearch::Text));
        f->setTag(0);
        f->btnNew->setEnabled(false);   // new forms come only from the dealers
        f->createform(true, true, true, true, false, false);
    } catch (const DbError &e) {
        ShowFailure(e.message());
    }
}
