/*
 * Lists, searches and edits vehicles, and lets other forms pick one. The statement is kept as
 * numbered lines: the constructor sets the fixed ones, setCampaign fills the campaign slot, and
 * search() fills the search and filter slots, binds the parameters and reopens TableBr. A text
 * search stays in force until another search field is used, while the check boxes and combos are
 * read afresh each time. Saving a card or deleting a vehicle ends in search(), so the list is read
 * again with the same conditions. PickVehicle shows the order in which a new form has to be set
 * up.
 */
#include "workshop/vehicle_list.h"

#include "core/app/application.h"
#include "core/data/value_lists.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/db/query_helpers.h"
#include "core/db/record_use.h"
#include "core/db/sql_search.h"
#include "core/export/grid_export.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "core/runtime/user_rights.h"
#include "core/ui/lookup_helpers.h"
#include "core/ui/ui_service.h"
#include "workshop/work_order.h"
#include "workshop/workshop_services.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// These must match the columns that search() hands to pick(), with the alias A that the FROM line
// gives the table.
const QStringList &vehicleSearchColumns()
{
    static const QStringList c{QStringLiteral("A.SASE_NO"), QStringLiteral("A.MOTOR_NO"), QStringLiteral("A.PLAKA"),
                               QStringLiteral("A.SERI_NO")};
    return c;
}

// The real warranty end: the end plus the extra days, no extra days counting as 0.
const char *const kRealWarrantyEnd = "(A.GARANTI_BIT + COALESCE(A.EK_GARANTIGUN, 0) * interval '1 day')";

// Slots of the statement after "WHERE 1=1".
enum Line { SelectLine, FromLine, WhereLine, SearchLine, CheckLine, CampaignLine, OrderLine, LimitLine };

} // namespace

// Day 0 is 1899-12-30, and adding an integer to a date counts days, so 1000 stands for 1902-09-26
// and matches earlier dates. A null column does not match, so callers test for null as well.
QString DayNumberBelow(const QString &column, int dayNumber)
{
    return column + QStringLiteral(" < DATE '1899-12-30' + %1").arg(dayNumber);
}

TFormAracBr::TFormAracBr(QWidget *parent) : TFormListeBr(parent)
{
    setObjectName(QStringLiteral("FormAracBr"));
    setWindowTitle(QStringLiteral("ARAÇ   KAYITLARI"));
    resize(1200, 640);
    m_topPanel->hide();

    auto *panel = new QGroupBox(this);
    panel->setObjectName(QStringLiteral("PanelAra"));
    auto *gl = new QGridLayout(panel);
    // Makes one labelled field in the given grid column, label above edit. The buddy makes the &
    // letter in the caption jump to the field, and the event filter is what makes Enter start a
    // search from it.
    auto text = [&](const char *name, const QString &caption, int col) {
        auto *e = new QLineEdit(panel);
        e->setObjectName(QLatin1String(name));
        e->setMaxLength(18);
        auto *l = new QLabel(caption, panel);
        l->setBuddy(e);
        gl->addWidget(l, 0, col);
        gl->addWidget(e, 1, col);
        e->installEventFilter(this);
        return e;
    };
    edSase = text("edSase", QStringLiteral("Aranan Şa&se No"), 0);
    edMotor = text("edMotor", QStringLiteral("Aranan &Motor No"), 1);
    edPlaka = text("edPlaka", QStringLiteral("Aranan &Plaka"), 2);
    edOtpa = text("edOtpa", QStringLiteral("&Otpa"), 3);
    cbGarantiEksik = new QCheckBox(QStringLiteral("Modeli Garanti Trh Eksik"), panel);
    cbGarantiEksik->setObjectName(QStringLiteral("cbGarantiEksik"));
    cbYilEksik = new QCheckBox(QStringLiteral("Model Yılı Eksik"), panel);
    cbYilEksik->setObjectName(QStringLiteral("cbYilEksik"));
    cbKayitOnay = new QCheckBox(QStringLiteral("Araç Kayıt Onayı"), panel);
    cbKayitOnay->setObjectName(QStringLiteral("cbKayitOnay"));
    gl->addWidget(cbGarantiEksik, 2, 0);
    gl->addWidget(cbYilEksik, 2, 1);
    gl->addWidget(cbKayitOnay, 2, 2);
    cxOrg = new QComboBox(panel);
    cxOrg->setObjectName(QStringLiteral("cxOrg"));
    // The blank first entry means no choice: search() skips index 0, and fillModels reads its
    // empty data as 0.
    cxOrg->addItem(QString(), QVariant());
    cxOrg->addItem(QStringLiteral("Otomotiv"), 1);
    cxOrg->addItem(QStringLiteral("Otobüs"), 2);
    cxModel = new QComboBox(panel);
    cxModel->setObjectName(QStringLiteral("cxModel"));
    gl->addWidget(new QLabel(QStringLiteral("Araç Organizasyon"), panel), 0, 4);
    gl->addWidget(cxOrg, 1, 4);
    gl->addWidget(new QLabel(QStringLiteral("Araç Model"), panel), 0, 5);
    gl->addWidget(cxModel, 1, 5);
    // The base's top panel is hidden here, so its "&Seç" goes beside the search fields.
    gl->addWidget(btnSelect, 1, 6);
    // Position 0 puts the search panel above everything the base laid out. The cast is unchecked,
    // so the base's main layout has to remain a QVBoxLayout.
    static_cast<QVBoxLayout *>(layout())->insertWidget(0, panel);

    btnNew->setText(QStringLiteral("&Yeni"));
    btnEdit->setText(QStringLiteral("&Değiştir"));
    btnDelete->setText(QStringLiteral("Si&l"));
    btnClose->setText(QStringLiteral("&Kapat"));
    btnExport->setText(QStringLiteral("&Excele Aktar"));
    btnSelect->setText(QStringLiteral("&Seç"));
    // These two are tested for null, unlike the buttons above, which are used directly.
    if (btnSave) btnSave->hide();
    if (btnPrint) btnPrint->hide();

    // Reacts to clicked, not toggled, so setting a box from code does not start a search. The null
    // argument keeps the current text search.
    for (QCheckBox *c : {cbGarantiEksik, cbYilEksik, cbKayitOnay})
        connect(c, &QCheckBox::clicked, this, [this] { RunGuarded([this] { search(nullptr); }); });
    // Any change of index, also one made by code, rebuilds the model list; it does not search by
    // itself.
    connect(cxOrg, &QComboBox::currentIndexChanged, this, [this] { fillModels(); });
    // Reacts to activated, which only a user's choice sends, so clearing and refilling the list in
    // fillModels does not set off a search.
    connect(cxModel, &QComboBox::activated, this, [this] { RunGuarded([this] { search(nullptr); }); });
    connect(btnExport, &QPushButton::clicked, this, [this] {
        RunGuarded([this] {
            // Tested at the click too, so the export does not depend on the button's enabled state
            // alone.
            if (Rights::IsAdministrator()) ExportGrid(QStringLiteral("E"), dbgridbr, false);
        });
    });

    // Eight lines in the order of the Line enumeration; moving one means moving its enumerator
    // too. WHERE 1=1 lets each slot start with AND or stay empty. The left join keeps vehicles
    // whose model code is unknown. The limit applies after the sort, so a wide search shows the
    // first 1000 by chassis. GARANTI_BIT in the result is the end with the extra days, not the
    // stored column.
    setSqlLines({QStringLiteral("SELECT A.SASE_NO, A.MOTOR_NO, M.MODEL, A.ARC_MODEL_KODU, A.ARC_MODEL_TRH, A.PLAKA, "
                                "A.TALEP_STATU, A.SERI_NO, A.BAYI_KOD, A.BSATIS_NO, A.FIKTIF, A.GARANTI_BAS, ")
                     + QLatin1String(kRealWarrantyEnd) + QStringLiteral(" AS GARANTI_BIT"),
                 QStringLiteral("FROM ARAC A LEFT JOIN MODEL M ON M.ARC_MODEL_KODU = A.ARC_MODEL_KODU"),
                 QStringLiteral("WHERE 1=1"), QString(), QString(), QString(), QStringLiteral("ORDER BY A.SASE_NO"),
                 QStringLiteral("LIMIT 1000")});
    // Makes the fields known so that they can be labelled below, before the first search.
    TableBr->describeFields();
    struct Col {
        const char *name;
        const char *caption;
    };
    const QList<Col> cols{{"SASE_NO", "Şase No"},      {"MOTOR_NO", "Motor No"},   {"MODEL", "Ana Model"},
                          {"ARC_MODEL_KODU", "Model Kodu"}, {"ARC_MODEL_TRH", "M.Yıl"}, {"PLAKA", "Plaka"},
                          {"TALEP_STATU", "Talep Durum"}, {"SERI_NO", "Otpa"},      {"BAYI_KOD", "Bayi Kodu"},
                          {"BSATIS_NO", "Bayiye Sat.No"}, {"FIKTIF", "Kaynak"},     {"GARANTI_BAS", "Grn.Baş"},
                          {"GARANTI_BIT", "Grn.Bit"}};
    for (const Col &c : cols) TableBr->field(QLatin1String(c.name)).setDisplayLabel(QString::fromUtf8(c.caption));
    // The list is stored under a name, and the TALEP_STATU field refers to it by that name just
    // below; the two strings must stay equal.
    ValueLists::instance().put(QStringLiteral("cxAracTalepStatu"),
                               ValueLists::pairs({{1, QStringLiteral("Yeni Araç Kayıt")},
                                                  {2, QStringLiteral("İlk Tescil")},
                                                  {5, QStringLiteral("Ön Onay Verildi")},
                                                  {7, QStringLiteral("Üst Onaya Gönderildi")},
                                                  {9, QStringLiteral("Garanti Şartı Güncellendi")}}));
    TableBr->field(QStringLiteral("TALEP_STATU")).setValueList(QStringLiteral("cxAracTalepStatu"));
    TableBr->field(QStringLiteral("GARANTI_BAS")).setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    TableBr->field(QStringLiteral("GARANTI_BIT")).setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    key_field = QStringLiteral("SASE_NO");
}

void TFormAracBr::setsomethings()
{
    ApplyUserOrgType(cxOrg);
    // Called directly because the combo sends no change signal if ApplyUserOrgType leaves its
    // index alone, and the model list would then stay empty. If the index does change, the list is
    // simply built twice.
    fillModels();
}

void TFormAracBr::fillModels()
{
    // Main models of the chosen organisation (all when none or both).
    const int org = cxOrg->currentData().toInt();
    // Refilling puts the combo back on its blank entry, so a model chosen earlier no longer
    // filters.
    cxModel->clear();
    cxModel->addItem(QString(), QVariant());
    Dataset d(&MainConnection());
    // With 0 or 3 the first test is true and all models pass; with 1 only those whose ORG_TIP is 1
    // do.
    d.setSql(QStringLiteral("SELECT DISTINCT MODEL FROM MODEL WHERE MODEL IS NOT NULL AND (:ORG IN (0, 3) OR ORG_TIP = :ORG) "
                            "ORDER BY MODEL"));
    d.setParam(QStringLiteral("ORG"), org);
    d.open();
    for (d.first(); !d.eof(); d.next()) cxModel->addItem(d.value(QStringLiteral("MODEL")).toString(), d.value(QStringLiteral("MODEL")));
}

// Changes the statement but does not run it; a search() must follow. A number of 0 or less clears
// the slot. The slot and m_campaignNo have to change together, since search() supplies KAMP_NO
// only when the number is positive.
void TFormAracBr::setCampaign(double campaignNo)
{
    m_campaignNo = campaignNo;
    if (campaignNo > 0)
        setSqlLine(CampaignLine,
                   QStringLiteral("AND A.SASE_NO IN (SELECT K.SASE_NO FROM MKAMPIEAY K WHERE K.SNO = :KAMP_NO AND K.ONAY = 1) "
                                  "AND %1 BETWEEN CAST(clock_timestamp() AS timestamp) - interval '1 day' "
                                  "AND CAST(clock_timestamp() AS timestamp) + interval '60 days'")
                       .arg(QLatin1String(kRealWarrantyEnd)));
    else
        setSqlLine(CampaignLine, QString());
}

// Field is the edit the search starts from, or null for any other start. Text typed in the other
// edits is ignored: a plate search followed by a tick in a box gives that plate search plus the
// box's filter.
void TFormAracBr::search(QWidget *field)
{
    TableBr->close();
    // A search field sets the sticky slot; any other start keeps it.
    auto pick = [&](QLineEdit *e, const char *column) {
        if (field != e) return false;
        const QString t = e->text().trimmed();
        // The old parameter goes in either case, so an emptied field removes both the condition
        // and its value.
        m_searchParams.clear();
        if (t.isEmpty()) {
            m_searchCondition.clear();
        } else {
            m_searchCondition = QStringLiteral("AND ")
                + SearchCondition(QLatin1String(column), SearchKind::Contains, QStringLiteral("ARANAN"), vehicleSearchColumns());
            // The key has to be the parameter name given to SearchCondition above.
            m_searchParams.insert(QStringLiteral("ARANAN"), SearchPattern(t, SearchKind::Contains));
        }
        return true;
    };
    // Stops at the first edit that matches; with a null field none does, and the stored condition
    // is kept.
    pick(edSase, "A.SASE_NO") || pick(edMotor, "A.MOTOR_NO") || pick(edPlaka, "A.PLAKA") || pick(edOtpa, "A.SERI_NO");

    QStringList checks;
    // Works on a copy, so the values of the filters below do not end up in the stored text search.
    QVariantMap params = m_searchParams;
    if (cbKayitOnay->isChecked()) checks << QStringLiteral("AND A.TALEP_STATU IN (1, 2)");
    // A vehicle counts as incomplete with no model code, or with a warranty date that is null or
    // before 1902-09-26. The end is tested as stored, without the extra days.
    if (cbGarantiEksik->isChecked())
        checks << QStringLiteral("AND (COALESCE(A.ARC_MODEL_KODU, '') = '' OR A.GARANTI_BAS IS NULL OR %1 "
                                 "OR A.GARANTI_BIT IS NULL OR %2)")
                      .arg(DayNumberBelow(QStringLiteral("A.GARANTI_BAS"), 1000),
                           DayNumberBelow(QStringLiteral("A.GARANTI_BIT"), 1000));
    if (cbYilEksik->isChecked()) checks << QStringLiteral("AND COALESCE(A.ARC_MODEL_TRH, 0) = 0");
    if (cxOrg->currentIndex() > 0) {
        checks << QStringLiteral("AND M.ORG_TIP = :ORG");
        params.insert(QStringLiteral("ORG"), cxOrg->currentData().toInt());
    }
    if (cxModel->currentIndex() > 0) {
        checks << QStringLiteral("AND M.MODEL = :ANA_MODEL");
        params.insert(QStringLiteral("ANA_MODEL"), cxModel->currentData().toString());
    }
    // Goes with the campaign slot, which holds :KAMP_NO under the same condition.
    if (m_campaignNo > 0) params.insert(QStringLiteral("KAMP_NO"), m_campaignNo);
    setSqlLine(SearchLine, m_searchCondition);
    // With no filter set this is an empty line, which also wipes the filters of the previous
    // search.
    setSqlLine(CheckLine, checks.join(u' '));
    // Removes values left from the last search whose conditions are no longer in the statement,
    // such as ORG after the combo went back to blank.
    TableBr->clearParams();
    for (auto it = params.cbegin(); it != params.cend(); ++it) TableBr->setParam(it.key(), it.value());
    TableBr->open();
    TableBr->first();
}

void TFormAracBr::setButtonRights()
{
    // The general right to write does not count while a campaign is set, so setCampaign has to be
    // called before this method.
    const bool plainAdder = Rights::CanWrite(CurrentUser.arac_al) && m_campaignNo <= 0;
    // Y allows adding, deleting and editing; N and O allow editing alone. These letters work with
    // a campaign set too.
    const QString d4 = CurrentUser.diger04;
    btnNew->setEnabled(plainAdder || d4 == QLatin1String("Y"));
    btnDelete->setEnabled(plainAdder || d4 == QLatin1String("Y"));
    btnEdit->setEnabled(plainAdder || d4 == QLatin1String("N") || d4 == QLatin1String("O") || d4 == QLatin1String("Y"));
    btnExport->setEnabled(Rights::IsAdministrator());
}

void TFormAracBr::FormShow()
{
    // Selecting is offered only when the form's tag is 1, the mode PickVehicle passes on.
    btnSelect->setVisible(tag() == 1);
    edSase->setFocus();
}

bool TFormAracBr::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)
            && (watched == edSase || watched == edMotor || watched == edPlaka || watched == edOtpa)) {
            QWidget *field = static_cast<QWidget *>(watched);
            RunGuarded([&] { search(field); });
            // The key is used up here, so it does not travel on, for instance to a default button.
            return true;
        }
    }
    return TFormListeBr::eventFilter(watched, event);
}

void TFormAracBr::btnSelectClick()
{
    // A hidden button means the form was not opened for picking, so a call that comes from
    // elsewhere has no effect.
    if (!isShown(btnSelect) || !TableBr->hasCurrentRow()) return;
    // What the caller gets depends on setReturnChassis: the chassis number, or otherwise the
    // engine number.
    result = TableBr->value(m_returnChassis ? QStringLiteral("SASE_NO") : QStringLiteral("MOTOR_NO")).toString();
    secim = result;
    done(QDialog::Accepted);
}

void TFormAracBr::openCard(const QString &chassis)
{
    // An empty chassis asks for a new vehicle. An empty return is taken as nothing saved, and the
    // list is left alone.
    const QString saved = ShowVehicleCard(chassis, chassis.isEmpty());
    if (saved.isEmpty()) return;
    // The list shows the saved vehicle.
    search(nullptr);
    // The search keeps its filters and limit, so a saved vehicle that falls outside them is not in
    // the list to be found.
    TableBr->locate(QStringLiteral("SASE_NO"), saved);
}

void TFormAracBr::btnEditClick()
{
    if (!btnEdit->isEnabled() || !TableBr->hasCurrentRow()) return;
    openCard(TableBr->value(QStringLiteral("SASE_NO")).toString());
}

void TFormAracBr::btnNewClick()
{
    if (!btnNew->isEnabled()) return;
    openCard(QString());
}

void TFormAracBr::btnDeleteClick()
{
    if (!btnDelete->isEnabled() || !TableBr->hasCurrentRow()) return;
    if (Ui().ask(MsgKind::Confirmation, QStringLiteral("Kayıt Silinsin mi?"), BtnYesNoCancel) != Answer::Yes) return;
    // Taken before anything is deleted, as the search that follows closes the dataset.
    const QString chassis = TableBr->value(QStringLiteral("SASE_NO")).toString();
    // A row with a blank chassis is not deleted, because the DELETE goes by chassis and would hit
    // all rows sharing that blank value.
    if (chassis.trimmed().isEmpty()) return;
    if (deleteVehicle(chassis)) search(nullptr);
}

// Returns false, after telling the user, when the vehicle is in use; true means it was deleted and
// the list needs a new search.
bool TFormAracBr::deleteVehicle(const QString &chassis)
{
    // Every table that refers to a vehicle by chassis (those this database has).
    DeclareRecordReferences(QStringLiteral("ARAC"), QStringLiteral("SASE_NO"),
                            {{QStringLiteral("ISEMRI"), QStringLiteral("SASI_NO")},
                             {QStringLiteral("ASATIS"), QStringLiteral("SASE_NO")},
                             {QStringLiteral("CLAIMM"), QStringLiteral("CL_SASE")},
                             {QStringLiteral("BASATIS"), QStringLiteral("SASE_NO")},
                             {QStringLiteral("MKAMPIEAY"), QStringLiteral("SASE_NO")},
                             {QStringLiteral("KAMPANYA"), QStringLiteral("SASE_NO")}});
    const bool used = IsRecordInUse(MainConnection(), QStringLiteral("ARAC"), QStringLiteral("SASE_NO"), chassis);
    if (used) {
        Ui().ask(MsgKind::Information, QStringLiteral("Bu Araç ile ilgili işlem var.Silinemez!"), BtnCancel);
        return false;
    }
    // Notes and vehicle go together: the commit is reached only if both deletes succeed. ARACNOT
    // is not among the references above, so having notes does not stop a vehicle from being
    // deleted.
    Transaction t(MainConnection());
    ExecSql(QStringLiteral("DELETE FROM ARACNOT WHERE SASE_NO = :SASE"), {{"SASE", chassis}});
    ExecSql(QStringLiteral("DELETE FROM ARAC WHERE SASE_NO = :SASE"), {{"SASE", chassis}});
    t.commit();
    return true;
}

// The order matters: the campaign must be set before the search that uses it and before the button
// rights that depend on it, and the organisation is preset so that the first search already
// filters by it. Returns an empty string when the form gives back a null key.
QString PickVehicle(int mode, int returnChassis, double campaignNo)
{
    auto *f = new TFormAracBr;
    f->setrights(0);
    f->setkeyfield(QStringLiteral("SASE_NO"));
    f->setTag(mode);
    f->setReturnChassis(returnChassis != 0);
    f->setCampaign(campaignNo);
    f->setsomethings();
    f->search(nullptr);
    f->setButtonRights();
    const QVariant key = f->createform(true, mode == 1, false, true, false, false);
    return key.isNull() ? QString() : key.toString();
}
