/*
 * Lists the vehicle orders of ARCSIP, shows and edits one of them, and ties a stock vehicle from
 * MODBIL_A to it. The list dialog passes a dealer and an order number to OpenVehicleOrder, which
 * loads the order form; the form in turn runs the stock dialog to get a vehicle number. An order
 * has to carry an approving answer before a vehicle can be chosen, and the choice stays in the
 * edit buffer until the order is saved. A reservation is recorded on both sides, as OPS_ARCNO in
 * the order and as OPSBAYI with OPSSIPNO in the vehicle, so both tables are written in one
 * transaction. Plan figures from POQ are compared with the approved orders to warn the user, and
 * they do not block anything.
 */
#include "sales/vehicle_orders.h"

#include "core/app/application.h"
#include "core/data/value_lists.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/dm/data_module.h"
#include "core/forms/editor_form.h"
#include "core/forms/form_building.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "core/runtime/user_rights.h"
#include "core/ui/clock.h"
#include "core/ui/data_editors.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"
#include "sales/sales_forms.h"
#include "sales/sales_services.h"

#include <QApplication>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Used both when the form refuses to close and when OpenVehicleOrder refuses to load another order
// over an open edit.
const QString kInEdit = QStringLiteral("Değişikliği Saklayın yada İptal Ediniz!");

// Called by the constructors of all three windows, so whichever opens first fills the lists. The
// static flag turns later calls into a plain return.
void registerOrderLists()
{
    static bool done = false;
    if (done) return;
    done = true;
    auto &v = ValueLists::instance();
    // An empty code and "Y" share one caption, so an order without an answer reads as new. Status
    // item 1 of the order list treats the two alike in its SQL as well.
    v.put(QStringLiteral("cxCevapKod"), ValueLists::pairs({{QString(), QStringLiteral("Yeni")},
                                                           {QStringLiteral("Y"), QStringLiteral("Yeni")},
                                                           {QStringLiteral("O"), QStringLiteral("Onaylandı")},
                                                           {QStringLiteral("R"), QStringLiteral("Reddedildi")}}));
    v.put(QStringLiteral("cxOpsDurum"), ValueLists::pairs({{QStringLiteral("Y"), QStringLiteral("Yeni")},
                                                           {QStringLiteral("O"), QStringLiteral("Opsiyonlandı")},
                                                           {QStringLiteral("H"), QStringLiteral("Opsiyonlanmadı")}}));
    // The keys are booleans, not letters, unlike the other lists here; SIP_ONAY is shown through
    // this one.
    v.put(QStringLiteral("cxEvetHayir"), ValueLists::pairs({{true, QStringLiteral("Evet")}, {false, QStringLiteral("Hayır")}}));
    // The letters are those of STKDRM, and TFormMerkezArcStok::reload() filters by the same three.
    v.put(QStringLiteral("cxStokDurum"), ValueLists::pairs({{QStringLiteral("Y"), QStringLiteral("Yolda")},
                                                            {QStringLiteral("F"), QStringLiteral("Fiktifte")},
                                                            {QStringLiteral("S"), QStringLiteral("Stokta")}}));
}

// A blank code gives an empty name without a query. That matters because showNames() asks for
// several names at each field change, and many of the codes may still be blank. Trimming serves
// only the blank test; the code is bound as it came.
QString orderModelName(const QString &code)
{
    if (code.trimmed().isEmpty()) return {};
    return SalesValue(QStringLiteral("SELECT ARC_MODEL_ADI FROM MODEL WHERE ARC_MODEL_KODU = :K"), {{QStringLiteral("K"), code}})
        .toString();
}

// One colour code may stand in several RENK rows, so the query sorts them and keeps the first.
// MODEL_KOD as the second sort key orders rows that tie on the first.
QString orderColourName(const QString &code)
{
    if (code.trimmed().isEmpty()) return {};
    // The exterior colour's name before an interior one of the same code.
    return SalesValue(QStringLiteral("SELECT ARC_RENK_ADI FROM RENK WHERE ARC_RENK_KODU = :K ORDER BY (RENK_TIP = 'D') DESC, MODEL_KOD LIMIT 1"),
                      {{QStringLiteral("K"), code}})
        .toString();
}

// Turns a stored code into its caption for print. If no list of that name is registered, the raw
// code is printed instead of nothing.
QString orderListCaption(const char *list, const QVariant &value)
{
    const ValueList *l = ValueLists::instance().find(QLatin1String(list));
    return l ? l->captionOf(value) : value.toString();
}

// Drops the time part and gives an empty text for null: 5 March 2024 14:30 becomes 05.03.2024.
QString orderDate(const QVariant &v)
{
    return v.isNull() ? QString() : v.toDateTime().toString(QStringLiteral("dd.MM.yyyy"));
}

// A date of the stock row that may be copied: set and after 31.12.1899.
bool stockDateUsable(const QVariant &v)
{
    // A null or unreadable value converts to an invalid QDateTime and fails the first test. The
    // bound itself is refused, so 31.12.1899 fails and 01.01.1900 passes.
    const QDateTime t = v.toDateTime();
    return t.isValid() && t.date() > QDate(1899, 12, 31);
}

} // namespace

// Gives the POQ column that holds a month's plan. A column name cannot be bound as a query
// parameter, so the result is pasted into SQL text; the range test ensures that it is one of
// twelve fixed names or empty. Month 3 reads index 2 and gives POQ_3, while null, 0, 13 or a text
// that is not a number gives an empty string.
QString PlanColumn(const QVariant &month)
{
    bool ok = false;
    const int m = month.toInt(&ok);
    if (month.isNull() || !ok || m < 1 || m > 12) return {};
    // Built once, at the first call with a valid month, and shared by later calls.
    static const QStringList columns = [] {
        QStringList c;
        for (int i = 1; i <= 12; ++i) c << QStringLiteral("POQ_%1").arg(i);
        return c;
    }();
    return columns.at(m - 1);
}

// Reads the planned quantity and the number of approved orders for one dealer, year, month and
// model. Both come from the database, so an answer still in an open edit is not counted;
// btnPostClick() therefore computes the figures again after its commit.
PlanFigures OrderPlanFigures(const QString &dealer, const QVariant &year, const QVariant &month, const QString &model)
{
    PlanFigures f;
    const QVariantMap p{{QStringLiteral("B"), dealer}, {QStringLiteral("Y"), year}, {QStringLiteral("M"), month},
                        {QStringLiteral("T"), model}};
    const QString column = PlanColumn(month);
    // Without a valid month there is no column to read and the plan query is skipped. The column
    // name already expresses the month, but both queries share one parameter map, so the plan
    // query also mentions :M in a condition that holds for any month that got this far.
    if (!column.isEmpty())
        f.plan = SalesValue(QStringLiteral("SELECT %1 FROM POQ WHERE POQ_BAYI = :B AND POQ_YIL = CAST(:Y AS smallint)"
                                           " AND POQ_MODEL = :T AND CAST(:M AS smallint) IS NOT NULL")
                                .arg(column),
                            p, 0)
                     .toInt();
    // Orders are matched by POQ_TIP, the model they were planned under. An order approved for
    // delivery as a different model in ONAY_TIP still counts against its original plan.
    f.approved = SalesValue(QStringLiteral("SELECT count(*) FROM ARCSIP WHERE BAYI = :B AND POQ_YIL = CAST(:Y AS smallint)"
                                           " AND POQ_AY = CAST(:M AS smallint) AND POQ_TIP = :T AND CEVAP_KOD = 'O'"),
                            p, 0)
                     .toInt();
    return f;
}

// Returns an empty text when there is nothing to warn about. The test for a missing plan has to
// come first: with plan 0 and approved 0 the equality below would report a full limit. With a plan
// of 5, 4 approved orders give no warning, 5 give the full limit and 6 give the exceeded one.
QString PlanWarning(const PlanFigures &f)
{
    if (f.plan == 0) return QStringLiteral("Bu model için Ön Sipariş bulunmamaktadır!");
    if (f.approved == f.plan) return QStringLiteral("Sipariş limiti doldu!");
    if (f.approved > f.plan) return QStringLiteral("Sipariş limitini aştı!");
    return {};
}

// Marks a vehicle in MODBIL_A as held by an order and returns an empty text on success, or the
// message to show on refusal. It neither opens nor commits a transaction and does not write
// ARCSIP, so the caller must save the order in the same transaction. Reserving a vehicle again for
// the order that already holds it succeeds.
QString ReserveVehicleForOrder(PgConnection &c, const QString &dealer, int orderNo, int vehicleNo)
{
    const QVariantMap p{{QStringLiteral("B"), dealer}, {QStringLiteral("S"), orderNo}, {QStringLiteral("N"), vehicleNo}};
    // Dealer "12" and order 345 give "Bu araç 12:345 nolu siparişe opsiyonlanmış". Both refusals
    // below use this wording.
    auto heldBy = [](const QVariant &d, const QVariant &n) -> QString {
        return QStringLiteral("Bu araç ") + d.toString() + QLatin1Char(':') + n.toString() + QStringLiteral(" nolu siparişe opsiyonlanmış");
    };
    // The order's own row is left out by dealer and number together, because the pair is the key
    // of ARCSIP here and a number alone could belong to another dealer.
    const PgResult other = c.exec(QStringLiteral("SELECT BAYI, SIP_NO FROM ARCSIP WHERE OPS_ARCNO = :N"
                                                 " AND NOT (BAYI = :B AND SIP_NO = :S) ORDER BY BAYI, SIP_NO LIMIT 1"),
                                  p);
    if (other.rowCount() > 0) return heldBy(other.value(0, 0), other.value(0, 1));
    // The test that the vehicle is free and the write are one statement. If two users save the
    // same vehicle at once, the second update waits for the row lock and, under PostgreSQL's
    // default isolation, checks the condition again after the first commits, so it changes no row.
    // A separate SELECT before the UPDATE would let both through.
    const PgResult taken = c.exec(QStringLiteral("UPDATE MODBIL_A SET OPSBAYI = :B, OPSSIPNO = :S, OPSTRH = clock_timestamp()"
                                                 " WHERE MARCNO = :N AND (OPSSIPNO IS NULL OR (OPSBAYI = :B AND OPSSIPNO = :S))"),
                                  p);
    // No changed row has two possible causes, another holder or a vehicle number that does not
    // exist; the query below tells them apart.
    if (taken.affectedRows() == 1) return {};
    // Held meanwhile by another order: name the holder as it stands now.
    const PgResult holder = c.exec(QStringLiteral("SELECT OPSBAYI, OPSSIPNO FROM MODBIL_A WHERE MARCNO = :N"), p);
    if (holder.rowCount() == 0) return QStringLiteral("Seçilen Araç bilgisine ulaşılamadı!");
    return heldBy(holder.value(0, 0), holder.value(0, 1));
}

// --- the order form -----------------------------------------------------------------------

TFormAracSipVer::TFormAracSipVer(QWidget *parent) : EditorWindow(parent, Qt::Window)
{
    // Comes before the combos further down, which refer to these lists by name.
    registerOrderLists();
    // OpenVehicleOrder finds an open form by this very name, so the two have to be changed
    // together.
    setObjectName(QStringLiteral("FormAracSipVer"));
    setWindowTitle(QStringLiteral("Verilen Araç Siparişi Formu"));
    // The form destroys itself on closing, so no pointer to it may be kept between calls.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1040, 720);
    // Read once, when the form is built; a form that is reused for another order keeps the right
    // it started with.
    m_readOnly = !Rights::CanWrite(CurrentUser.arac_sat);

    QSip = new Dataset(&MainConnection(), this);
    QSip->setObjectName(QStringLiteral("QSip"));
    QSip->setSql(QStringLiteral("SELECT * FROM ARCSIP WHERE BAYI = :BAYI AND SIP_NO = :SIP_NO"));
    // Only the columns listed here are written. The order's key, its plan period and the requested
    // model and colours are absent, so this form cannot change them. A field made editable later
    // has to be added here too, or its new value will not reach the table.
    QSip->setModifySql(QStringLiteral(
        "UPDATE ARCSIP SET GON_TRH = :GON_TRH, GON_NOT = :GON_NOT, CEVAP_KOD = :CEVAP_KOD, CEVAP_TRH = :CEVAP_TRH,"
        " CEVAP_PER = :CEVAP_PER, CEVAP_NOT = :CEVAP_NOT, ONAY_TIP = :ONAY_TIP, ONAY_RENK = :ONAY_RENK,"
        " OPS_DURUM = :OPS_DURUM, OPS_ARCNO = :OPS_ARCNO, OPS_SASE = :OPS_SASE, OPS_TIP = :OPS_TIP, OPS_RENK = :OPS_RENK,"
        " OPS_TRH1 = :OPS_TRH1, OPS_TRH2 = :OPS_TRH2, OPS_TRH3 = :OPS_TRH3, OPS_TRH4 = :OPS_TRH4, UPDATE_TRH = :UPDATE_TRH"
        " WHERE BAYI = :OLD_BAYI AND SIP_NO = :OLD_SIP_NO"));
    // The dataset is opened with order number -1 as a stand-by key so that the editors below can
    // be bound to its fields; loadOrder() later sets the real dealer and number.
    QSip->setParam(QStringLiteral("BAYI"), QString());
    QSip->setParam(QStringLiteral("SIP_NO"), -1);
    QSip->open();
    QSip->setReadOnly(m_readOnly);
    // A new edit forgets the vehicle chosen in an earlier one.
    QSip->beforeEdit = [this](Dataset &) { m_vehicleChosen = false; };
    // Buttons follow the dataset's state through this connection, so a handler that starts or
    // cancels an edit need not set them. btnCancelClick() relies on it.
    connect(QSip, &Dataset::stateChanged, this, [this] { followState(); });
    // Any field change refreshes the name labels, so code that puts in a new model or colour code
    // does not have to look up its name. The price is a round of queries at each change.
    connect(QSip, &Dataset::fieldValueChanged, this, [this] { showNames(); });

    QVBoxLayout *lay = contentLayout();
    auto *top = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    auto *right = new QVBoxLayout;
    top->addLayout(left, 1);
    top->addLayout(right, 1);
    lay->addLayout(top, 1);

    // Returns the grid of the new group box. The variable g below is pointed at one group after
    // another, so each row of controls goes to the group created last.
    auto group = [this](const QString &caption, QBoxLayout *into) {
        auto *g = new QGroupBox(caption, this);
        auto *gl = new QGridLayout(g);
        into->addWidget(g);
        return gl;
    };
    // A bound line edit, read-only unless it is one of the fields a user types into.
    auto edit = [this](QGridLayout *gl, int row, int col, const char *field, const QString &caption, bool editable = false) {
        // The object name is "ed" plus the field name, as in edGON_NOT. Caption and editor take
        // two neighbouring columns, which is why the second pair in a row starts at column 2.
        auto *e = BoundEditor<DBEdit>(this, QByteArray(QByteArray("ed") + field).constData(), QSip, field);
        e->link().setReadOnly(!editable);
        // m_editors holds just the fields a user may type into. followState() locks and unlocks
        // these; editors outside the list stay read-only for the life of the form.
        if (editable) m_editors << e;
        gl->addWidget(new QLabel(caption, this), row, col);
        gl->addWidget(e, row, col + 1);
        return e;
    };
    auto date = [this](QGridLayout *gl, int row, int col, const char *field, const QString &caption, bool editable = false) {
        auto *e = BoundEditor<DBDateEdit>(this, QByteArray(QByteArray("ed") + field).constData(), QSip, field);
        e->link().setReadOnly(!editable);
        if (editable) m_editors << e;
        gl->addWidget(new QLabel(caption, this), row, col);
        gl->addWidget(e, row, col + 1);
        return e;
    };
    auto combo = [this](QGridLayout *gl, int row, int col, const char *field, const QString &caption, const QString &list) {
        auto *c = BoundCombo(this, QByteArray(QByteArray("ed") + field).constData(), QSip, field, list);
        // Codes are shown here but not picked. CEVAP_KOD and OPS_DURUM change through buttons
        // instead, because the fields that belong to them have to change at the same time.
        c->link().setReadOnly(true);
        gl->addWidget(new QLabel(caption, this), row, col);
        gl->addWidget(c, row, col + 1);
        return c;
    };
    // Makes a framed label for a looked-up name. showNames() and shownText() find it by its object
    // name, so the names given below have to match those used there.
    auto name = [this](QGridLayout *gl, int row, int col, const char *objectName, int span = 1) {
        auto *l = new QLabel(this);
        l->setObjectName(QLatin1String(objectName));
        l->setFrameShape(QFrame::StyledPanel);
        l->setMinimumWidth(140);
        l->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        gl->addWidget(l, row, col, 1, span);
        return l;
    };
    auto button = [this](QGridLayout *gl, int row, int col, const char *objectName, const QString &caption,
                         std::function<void()> action) {
        QPushButton *b = NamedButton(this, objectName, caption);
        connect(b, &QPushButton::clicked, this, Guarded(std::move(action)));
        gl->addWidget(b, row, col);
        return b;
    };

    QGridLayout *g = group(QStringLiteral("Sipariş"), left);
    edit(g, 0, 0, "BAYI", QStringLiteral("Bayi"));
    edit(g, 0, 2, "SIP_NO", QStringLiteral("Sipariş No"));
    date(g, 1, 0, "TARIH", QStringLiteral("Tarih"));
    date(g, 1, 2, "GON_TRH", QStringLiteral("Gönderme Tarihi"), true);
    edit(g, 2, 0, "PER_KOD", QStringLiteral("Bayi Personeli"));
    g->addWidget(new QLabel(QStringLiteral("Personel Adı"), this), 2, 2);
    name(g, 2, 3, "lblPersonelAdi");
    combo(g, 3, 0, "SIP_ONAY", QStringLiteral("Onay Durum"), QStringLiteral("cxEvetHayir"));
    edit(g, 3, 2, "SIP_ONAY_PER", QStringLiteral("Onaylayan"));
    edit(g, 4, 0, "GON_NOT", QStringLiteral("Açıklamalar"), true);
    // edit() places an editor in a single cell, so the widget is fetched from that cell and laid
    // again across three columns. The same is done for CEVAP_NOT.
    g->addWidget(g->itemAtPosition(4, 1)->widget(), 4, 1, 1, 3);

    g = group(QStringLiteral("Ön Sipariş Bilgileri"), left);
    edit(g, 0, 0, "POQ_YIL", QStringLiteral("Yıl"));
    edit(g, 0, 2, "POQ_AY", QStringLiteral("Ay"));
    edit(g, 1, 0, "POQ_TIP", QStringLiteral("Model"));
    name(g, 1, 2, "lblPoqTipAdi", 2);
    g->addWidget(new QLabel(QStringLiteral("Ön.Sip.Tpl"), this), 2, 0);
    // This label and lblOnayli are kept in members because computePlan() writes them directly,
    // while the other name labels are found by name.
    lblPlan = name(g, 2, 1, "lblPlan");
    g->addWidget(new QLabel(QStringLiteral("Onaylanmış Sip."), this), 2, 2);
    lblOnayli = name(g, 2, 3, "lblOnayli");

    g = group(QStringLiteral("Sipariş Edilen Araç"), left);
    edit(g, 0, 0, "SIP_TIP", QStringLiteral("Model Kod"));
    name(g, 0, 2, "lblSipTipAdi", 2);
    edit(g, 1, 0, "SIP_RENK1", QStringLiteral("Renk Kod"));
    name(g, 1, 2, "lblSipRenk1Adi");
    btnRenk1Onay = button(g, 1, 3, "btnRenk1Onay", QStringLiteral("Bu Re&ngi Onayla"), [this] { btnRenkOnayClick(1); });
    edit(g, 2, 0, "SIP_RENK2", QStringLiteral("Renk Kod"));
    name(g, 2, 2, "lblSipRenk2Adi");
    btnRenk2Onay = button(g, 2, 3, "btnRenk2Onay", QStringLiteral("Bu Re&ngi Onayla"), [this] { btnRenkOnayClick(2); });

    g = group(QStringLiteral("Cevap"), right);
    combo(g, 0, 0, "CEVAP_KOD", QStringLiteral("Cevap Kodu"), QStringLiteral("cxCevapKod"));
    // answer() fills this date with the server's day, and the user may still correct it within the
    // edit.
    date(g, 0, 2, "CEVAP_TRH", QStringLiteral("Tarih"), true);
    edit(g, 1, 0, "CEVAP_PER", QStringLiteral("Personel Kod"));
    edit(g, 2, 0, "CEVAP_NOT", QStringLiteral("Cevap Not"), true);
    g->addWidget(g->itemAtPosition(2, 1)->widget(), 2, 1, 1, 3);
    btnSipOnay = button(g, 3, 1, "btnSipOnay", QStringLiteral("Onayla"), [this] { btnSipOnayClick(); });
    btnSipRed = button(g, 3, 3, "btnSipRed", QStringLiteral("Reddedildi"), [this] { btnSipRedClick(); });

    g = group(QStringLiteral("Teslim Edilecek Araç"), right);
    edit(g, 0, 0, "ONAY_TIP", QStringLiteral("Model Kod"));
    name(g, 0, 2, "lblOnayTipAdi");
    btnModelSec = button(g, 0, 3, "btnModelSec", QStringLiteral("Model Seç"), [this] { btnModelSecClick(); });
    edit(g, 1, 0, "ONAY_RENK", QStringLiteral("Renk Kod"));
    name(g, 1, 2, "lblOnayRenkAdi");
    btnRenkSec = button(g, 1, 3, "btnRenkSec", QStringLiteral("Renk Seç"), [this] { btnRenkSecClick(); });

    g = group(QStringLiteral("Opsiyon"), right);
    combo(g, 0, 0, "OPS_DURUM", QStringLiteral("Opsiyon Durumu"), QStringLiteral("cxOpsDurum"));
    edit(g, 0, 2, "OPS_ARCNO", QStringLiteral("Araç No"));
    edit(g, 1, 0, "OPS_SASE", QStringLiteral("Şase No"));
    edit(g, 2, 0, "OPS_TIP", QStringLiteral("Model"));
    name(g, 2, 2, "lblOpsTipAdi", 2);
    edit(g, 3, 0, "OPS_RENK", QStringLiteral("Renk"));
    name(g, 3, 2, "lblOpsRenkAdi", 2);
    date(g, 4, 0, "OPS_TRH1", QStringLiteral("Gemi Yükle.Tarihi"));
    date(g, 4, 2, "OPS_TRH2", QStringLiteral("Fiktif Tarihi"));
    date(g, 5, 0, "OPS_TRH3", QStringLiteral("Stok Tarihi"));
    // The one option date typed by hand; the three before it are copied from the stock row when a
    // vehicle is chosen.
    date(g, 5, 2, "OPS_TRH4", QStringLiteral("Tahmini Teslim T."), true);
    btnAracSec = button(g, 6, 1, "btnAracSec", QStringLiteral("Araç Seç"), [this] { btnAracSecClick(); });
    btnOpsIptal = button(g, 6, 3, "btnOpsIptal", QStringLiteral("Opsiyonu İptal Et"), [this] { btnOpsIptalClick(); });
    left->addStretch(1);
    right->addStretch(1);

    btnEdit = addButton("btnEdit", QStringLiteral("Değiştir"), [this] { btnEditClick(); });
    btnPost = addButton("btnPost", QStringLiteral("Sakla"), [this] { btnPostClick(); });
    btnCancel = addButton("btnCancel", QStringLiteral("İptal"), [this] { btnCancelClick(); });
    btnPrint = addButton("btnPrint", QStringLiteral("Yazdır"), [this] { btnPrintClick(); });
    btnKapat = addCloseButton(QStringLiteral("Kapat"));

    // Every way out while the order is in edit is refused.
    setCloseRule([this] {
        // Disabling btnKapat covers only that button, so the state is tested here for the other
        // ways of closing a window.
        if (!QSip->isEditing()) return true;
        ShowWarning(kInEdit);
        return false;
    });
    // The dataset was opened before stateChanged was connected, so the first state has to be
    // applied by hand.
    followState();
}

// Shows another order in the same form and returns false if it does not exist; the name labels are
// then blank. The dataset is closed and opened again, so the caller must first make sure that no
// edit is running, as OpenVehicleOrder does.
bool TFormAracSipVer::loadOrder(const QString &dealer, int orderNo)
{
    QSip->close();
    QSip->setParam(QStringLiteral("BAYI"), dealer);
    QSip->setParam(QStringLiteral("SIP_NO"), orderNo);
    QSip->open();
    m_vehicleChosen = false;
    computePlan();
    showNames();
    followState();
    return !QSip->isEmpty();
}

// Compares the order's dealer, plan period and plan model with the database and keeps the result
// for planFigures(). Resetting m_plan first prevents the figures of the previous order from
// showing when there is no current one.
void TFormAracSipVer::computePlan()
{
    m_plan = {};
    if (!QSip->isEmpty())
        m_plan = OrderPlanFigures(QSip->value(QStringLiteral("BAYI")).toString(), QSip->value(QStringLiteral("POQ_YIL")),
                                  QSip->value(QStringLiteral("POQ_AY")), QSip->value(QStringLiteral("POQ_TIP")).toString());
    lblPlan->setText(QString::number(m_plan.plan));
    lblOnayli->setText(QString::number(m_plan.approved));
}

// Looks up all names afresh from the codes now in the dataset, including those of an unsaved edit.
// With no order loaded the codes read as empty, so the labels are cleared.
void TFormAracSipVer::showNames()
{
    auto set = [this](const char *label, const QString &text) {
        if (auto *l = findChild<QLabel *>(QLatin1String(label))) l->setText(text);
    };
    auto v = [this](const char *f) { return QSip->isEmpty() ? QString() : QSip->value(QLatin1String(f)).toString(); };
    set("lblPoqTipAdi", orderModelName(v("POQ_TIP")));
    set("lblSipTipAdi", orderModelName(v("SIP_TIP")));
    set("lblOnayTipAdi", orderModelName(v("ONAY_TIP")));
    set("lblOpsTipAdi", orderModelName(v("OPS_TIP")));
    set("lblSipRenk1Adi", orderColourName(v("SIP_RENK1")));
    set("lblSipRenk2Adi", orderColourName(v("SIP_RENK2")));
    set("lblOnayRenkAdi", orderColourName(v("ONAY_RENK")));
    set("lblOpsRenkAdi", orderColourName(v("OPS_RENK")));
    // The dealer is part of the match, so a person with the same code at another dealer is not
    // taken.
    QString person;
    if (!v("PER_KOD").isEmpty())
        person = SalesValue(QStringLiteral("SELECT ISCI_ADI FROM ISCIUSTA WHERE ISCI_KOD = :P AND SERVIS_KOD = :B"),
                            {{QStringLiteral("P"), v("PER_KOD")}, {QStringLiteral("B"), v("BAYI")}})
                     .toString();
    set("lblPersonelAdi", person);
}

// Returns what a control shows, searching labels first, then line edits, then combos; an unknown
// name gives an empty text. orderPage() uses it to print the personnel name without querying it
// again.
QString TFormAracSipVer::shownText(const QString &name) const
{
    if (auto *l = findChild<QLabel *>(name)) return l->text();
    if (auto *e = findChild<QLineEdit *>(name)) return e->text();
    if (auto *c = findChild<QComboBox *>(name)) return c->currentText();
    return {};
}

// Derives the buttons and the locked fields from three facts: whether an edit runs, whether an
// order is loaded and whether the user may write. It sets everything each time and so can be
// called at any moment.
void TFormAracSipVer::followState()
{
    const bool editing = QSip->isEditing();
    const bool hasOrder = !QSip->isEmpty();
    const bool write = !m_readOnly && hasOrder;
    btnEdit->setEnabled(!editing && write);
    btnPrint->setEnabled(!editing && hasOrder);
    btnKapat->setEnabled(!editing);
    btnPost->setEnabled(editing);
    btnCancel->setEnabled(editing);
    // Choosing a model or colour works only inside a running edit, and the handlers of these four
    // buttons return at once without one.
    btnModelSec->setEnabled(editing);
    btnRenkSec->setEnabled(editing);
    btnRenk1Onay->setEnabled(editing);
    btnRenk2Onay->setEnabled(editing);
    // These two and btnAracSec are also enabled outside an edit, because their handlers start one
    // themselves.
    btnSipOnay->setEnabled(write);
    btnSipRed->setEnabled(write);
    btnAracSec->setEnabled(write);
    // Posting at once would save pending edits without the checks of "Sakla".
    btnOpsIptal->setEnabled(write && !editing && QSip->value(QStringLiteral("OPS_ARCNO")).toInt() > 0);
    // The list holds plain widgets of two kinds, so each is cast to its own type to reach its
    // link.
    for (QWidget *w : m_editors) {
        if (auto *e = qobject_cast<DBEdit *>(w)) e->link().setReadOnly(!editing);
        else if (auto *d = qobject_cast<DBDateEdit *>(w)) d->link().setReadOnly(!editing);
    }
}

// Does nothing if an edit already runs, so answering and choosing a vehicle can be combined in one
// edit. A new edit fires beforeEdit, which clears m_vehicleChosen; code that sets the flag must
// therefore do so after this call.
void TFormAracSipVer::startEdit()
{
    if (!QSip->isEditing()) QSip->edit();
}

void TFormAracSipVer::btnEditClick()
{
    if (m_readOnly || QSip->isEmpty()) return;
    startEdit();
}

// Puts the answer, the user and the date into the edit buffer and starts an edit if none runs.
// Nothing reaches the table until btnPostClick(). The tests come before startEdit(), so a refused
// answer leaves the form out of edit.
void TFormAracSipVer::answer(const QString &code)
{
    if (m_readOnly || QSip->isEmpty()) return;
    // A vehicle must be released first. Otherwise a rejected order would go on holding it and keep
    // other orders from reserving it.
    if (code == QLatin1String("R") && QSip->value(QStringLiteral("OPS_ARCNO")).toInt() > 0) {
        ShowWarning(QStringLiteral("Opsiyonlanmış sipariş reddedilemez!"));
        return;
    }
    startEdit();
    QSip->setValue(QStringLiteral("CEVAP_KOD"), code);
    QSip->setValue(QStringLiteral("CEVAP_PER"), CurrentUser.per_kod);
    // The day comes from the server rather than from the clock of this computer, and the time is
    // set to midnight.
    QSip->setValue(QStringLiteral("CEVAP_TRH"), QDateTime(ServerToday(), QTime(0, 0)));
}

void TFormAracSipVer::btnSipOnayClick() { answer(QStringLiteral("O")); }
void TFormAracSipVer::btnSipRedClick() { answer(QStringLiteral("R")); }

// Copies one of the two requested colours into the approved colour. Only 1 selects the first; any
// other number selects the second.
void TFormAracSipVer::btnRenkOnayClick(int which)
{
    if (!QSip->isEditing()) return;
    QSip->setValue(QStringLiteral("ONAY_RENK"), QSip->value(which == 1 ? QStringLiteral("SIP_RENK1") : QStringLiteral("SIP_RENK2")));
}

void TFormAracSipVer::btnRenkSecClick()
{
    if (!QSip->isEditing()) return;
    const QString code = PickColor(1);
    // An empty code means that no colour was picked, and the approved colour stays as it was.
    if (!code.isEmpty()) QSip->setValue(QStringLiteral("ONAY_RENK"), code);
}

// Works like the colour choice. An approved order needs ONAY_TIP as well as ONAY_RENK before
// btnPostClick() will save it.
void TFormAracSipVer::btnModelSecClick()
{
    if (!QSip->isEditing()) return;
    const QString code = PickVehicleModel(1);
    if (!code.isEmpty()) QSip->setValue(QStringLiteral("ONAY_TIP"), code);
}

// Copies a stock vehicle into the order's edit buffer without reserving it yet. Two users may thus
// choose the same vehicle, and the one who saves later is refused by ReserveVehicleForOrder().
void TFormAracSipVer::btnAracSecClick()
{
    if (m_readOnly || QSip->isEmpty()) return;
    // Reads the current field value, so an approval given in the same, still unsaved edit is
    // enough.
    if (QSip->value(QStringLiteral("CEVAP_KOD")).toString() != QLatin1String("O")) {
        ShowWarning(QStringLiteral("Onaylanmamış sipariş opsiyonlamamaz!"));
        return;
    }
    // Reserving a vehicle does not release an earlier one. Replacing the number here would leave
    // the old vehicle marked as held by this order.
    if (QSip->value(QStringLiteral("OPS_ARCNO")).toInt() > 0) {
        ShowWarning(QStringLiteral("Farklı Araç seçmek için once opsiyonu kaldırınız!"));
        return;
    }
    // The dialog hands back just a number, and -1 stands for no choice. The vehicle's details are
    // then read again from the table.
    const int no = PickHQStockVehicle(1);
    if (no == -1) return;
    const PgResult r = MainConnection().exec(
        QStringLiteral("SELECT MARCNO, MSASNO, MMKOD, RNKKOD, MYOLTR, MFIKTR, MSTKTR FROM MODBIL_A WHERE MARCNO = :N"),
        {{QStringLiteral("N"), no}});
    if (r.rowCount() == 0) {
        ShowWarning(QStringLiteral("Seçilen Araç bilgisine ulaşılamadı!"));
        return;
    }
    // Started only after the vehicle has been found, so a failed choice does not leave the form in
    // edit.
    startEdit();
    QSip->setValue(QStringLiteral("OPS_DURUM"), QStringLiteral("O"));
    QSip->setValue(QStringLiteral("OPS_ARCNO"), r.value(0, 0));
    QSip->setValue(QStringLiteral("OPS_SASE"), r.value(0, 1));
    QSip->setValue(QStringLiteral("OPS_TIP"), r.value(0, 2));
    QSip->setValue(QStringLiteral("OPS_RENK"), r.value(0, 3));
    // The three names follow the date columns of the SELECT above, which begin at index 4: for i =
    // 1, column 5 (MFIKTR) goes to OPS_TRH2. A date that is not usable leaves its field untouched.
    const char *dates[] = {"OPS_TRH1", "OPS_TRH2", "OPS_TRH3"};
    for (int i = 0; i < 3; ++i)
        if (stockDateUsable(r.value(0, 4 + i))) QSip->setValue(QLatin1String(dates[i]), r.value(0, 4 + i));
    // Tells btnPostClick() that this edit has a vehicle to reserve. It has to follow startEdit(),
    // which would clear it again.
    m_vehicleChosen = true;
}

// Checks the order, reserves a newly chosen vehicle, saves the order and commits, in that order.
// If a check refuses, the edit stays open and the user can correct it or cancel.
void TFormAracSipVer::btnPostClick()
{
    if (!QSip->isEditing()) return;
    // Comes before the checks so that text still waiting in an editor is judged and saved with the
    // rest.
    QSip->writePendingEdits();
    // An approval has to say what will be delivered, so both model and colour are required. A
    // value made only of spaces counts as missing.
    if (QSip->value(QStringLiteral("CEVAP_KOD")).toString() == QLatin1String("O") &&
        (QSip->value(QStringLiteral("ONAY_RENK")).toString().trimmed().isEmpty() ||
         QSip->value(QStringLiteral("ONAY_TIP")).toString().trimmed().isEmpty())) {
        ShowWarning(QStringLiteral("Onaylanan siparişin rengi yada modeli belirtilmemiş!"));
        return;
    }
    PgConnection &c = MainConnection();
    // The vehicle and the order are written together: a refusal or a failure leaves both.
    Transaction tx(c);
    const int vehicle = QSip->value(QStringLiteral("OPS_ARCNO")).toInt();
    // The flag limits the reservation to a vehicle chosen in this edit. Changing a note on an
    // order that already holds one does not reserve it again and leaves OPSTRH as it was.
    if (m_vehicleChosen && vehicle > 0) {
        const QString refused = ReserveVehicleForOrder(c, QSip->value(QStringLiteral("BAYI")).toString(),
                                                       QSip->value(QStringLiteral("SIP_NO")).toInt(), vehicle);
        if (!refused.isEmpty()) {
            ShowWarning(refused);
            return;
        }
    }
    QSip->setValue(QStringLiteral("UPDATE_TRH"), ServerNow());
    QSip->post();
    // The commit follows the post, so if saving the order fails, the reservation made above is not
    // kept. m_vehicleChosen is then still set, and the next attempt to save reserves the vehicle
    // again.
    tx.commit();
    m_vehicleChosen = false;
    // A new or withdrawn approval changes the count of approved orders, which is taken from the
    // saved rows.
    computePlan();
    followState();
}

// Drops the edit together with any vehicle chosen in it. No stock row has to be released, because
// a chosen vehicle is reserved only while saving.
void TFormAracSipVer::btnCancelClick()
{
    if (QSip->isEditing()) QSip->cancel();
    m_vehicleChosen = false;
    showNames();
}

// Releases the reserved vehicle and saves at once, without waiting for "Sakla". It therefore
// refuses to run during an edit, even though followState() also disables its button then.
void TFormAracSipVer::btnOpsIptalClick()
{
    if (m_readOnly || QSip->isEmpty() || QSip->isEditing()) return;
    // Both "No" and "Cancel" leave the reservation in place.
    if (Ui().ask(MsgKind::Confirmation, QStringLiteral("Opsiyonu iptal etmek istiyor musunuz?"), BtnYesNoCancel) != Answer::Yes)
        return;
    PgConnection &c = MainConnection();
    Transaction tx(c);
    QSip->edit();
    try {
        // The approval in CEVAP_KOD is kept and only the option goes back to "Y". The order then
        // appears in the list under status item 4, approved but without a vehicle, and another
        // vehicle can be chosen for it.
        QSip->setValue(QStringLiteral("OPS_DURUM"), QStringLiteral("Y"));
        // The hand-typed delivery estimate in OPS_TRH4 is cleared too, since it was given for the
        // released vehicle.
        for (const char *f : {"OPS_ARCNO", "OPS_SASE", "OPS_TIP", "OPS_RENK", "OPS_TRH1", "OPS_TRH2", "OPS_TRH3", "OPS_TRH4"})
            QSip->field(QLatin1String(f)).clear();
        QSip->setValue(QStringLiteral("UPDATE_TRH"), ServerNow());
        // From here on OPS_ARCNO is empty, so the vehicle is found below by its holder, dealer and
        // order number, and not by its own number.
        QSip->post();
        // Only the vehicle this order holds is freed.
        c.exec(QStringLiteral("UPDATE MODBIL_A SET OPSBAYI = NULL, OPSSIPNO = NULL, OPSTRH = NULL"
                              " WHERE OPSBAYI = :B AND OPSSIPNO = :S"),
               {{QStringLiteral("B"), QSip->value(QStringLiteral("BAYI"))}, {QStringLiteral("S"), QSip->value(QStringLiteral("SIP_NO"))}});
        tx.commit();
    } catch (...) {
        // If the failure came before the post was finished, the half-made change is dropped so
        // that the form does not stay in edit. The exception is then passed on to the caller.
        if (QSip->isEditing()) QSip->cancel();
        throw;
    }
    followState();
}

// Builds the printed page from the loaded row, adding bands in the order in which they follow one
// another. Values come from the dataset, and names are looked up by the same functions that fill
// the labels on the form.
PrintDocument TFormAracSipVer::orderPage() const
{
    PrintDocument doc;
    doc.page.fontPt = 10;
    doc.title = QStringLiteral("ARAÇ SİPARİŞİ");
    auto v = [this](const char *f) { return QSip->value(QLatin1String(f)); };
    auto s = [&](const char *f) { return v(f).toString(); };
    const QString dealerName = SalesValue(QStringLiteral("SELECT SER_ADI FROM SERVISLR WHERE SER_KOD = :B"), {{QStringLiteral("B"), s("BAYI")}})
                                   .toString();
    doc.bands << PrintBand(PrintBand::Title, 0, doc.title);
    // The strings go into one arg() call together, which replaces the markers in a single pass.
    // With chained calls, a "%1" inside a dealer name would be taken for a marker.
    doc.bands << PrintBand(PrintBand::Blocks, 0, {},
                           {QStringLiteral("Bayi: %1\n%2\nBayi Personeli: %3 %4")
                                .arg(s("BAYI"), dealerName, s("PER_KOD"), shownText(QStringLiteral("lblPersonelAdi"))),
                            QString(),
                            QStringLiteral("Sipariş No: %1\nTarih: %2\nGönderme Tarihi: %3")
                                .arg(s("SIP_NO"), orderDate(v("TARIH")), orderDate(v("GON_TRH")))});
    doc.columns = {{QString(), 40}, {QString(), 60}};
    // Adds one row with exactly two cells, matching the two columns declared above.
    auto line = [&](const QString &caption, const QString &value) { doc.bands << PrintBand(PrintBand::Detail, 0, {}, {caption, value}); };
    doc.bands << PrintBand(PrintBand::GroupHeader, 0, QStringLiteral("Ön Sipariş"));
    line(QStringLiteral("Yıl / Ay"), s("POQ_YIL") + QStringLiteral(" / ") + s("POQ_AY"));
    line(QStringLiteral("Model"), s("POQ_TIP") + QLatin1Char(' ') + orderModelName(s("POQ_TIP")));
    doc.bands << PrintBand(PrintBand::GroupHeader, 0, QStringLiteral("Sipariş Edilen Araç"));
    line(QStringLiteral("Model Kod"), s("SIP_TIP") + QLatin1Char(' ') + orderModelName(s("SIP_TIP")));
    line(QStringLiteral("Renk 1"), s("SIP_RENK1") + QLatin1Char(' ') + orderColourName(s("SIP_RENK1")));
    line(QStringLiteral("Renk 2"), s("SIP_RENK2") + QLatin1Char(' ') + orderColourName(s("SIP_RENK2")));
    line(QStringLiteral("Açıklamalar"), s("GON_NOT"));
    doc.bands << PrintBand(PrintBand::GroupHeader, 0, QStringLiteral("Cevap"));
    // Answer and option codes are printed as captions, so the page reads as the combos on the form
    // do.
    line(QStringLiteral("Cevap Kodu"), orderListCaption("cxCevapKod", v("CEVAP_KOD")));
    line(QStringLiteral("Cevap Tarihi"), orderDate(v("CEVAP_TRH")));
    line(QStringLiteral("Personel Kod"), s("CEVAP_PER"));
    line(QStringLiteral("Cevap Not"), s("CEVAP_NOT"));
    doc.bands << PrintBand(PrintBand::GroupHeader, 0, QStringLiteral("Teslim Edilecek Araç"));
    line(QStringLiteral("Model Kod"), s("ONAY_TIP") + QLatin1Char(' ') + orderModelName(s("ONAY_TIP")));
    line(QStringLiteral("Renk Kod"), s("ONAY_RENK") + QLatin1Char(' ') + orderColourName(s("ONAY_RENK")));
    doc.bands << PrintBand(PrintBand::GroupHeader, 0, QStringLiteral("Opsiyon"));
    line(QStringLiteral("Opsiyon Durumu"), orderListCaption("cxOpsDurum", v("OPS_DURUM")));
    line(QStringLiteral("Şase No"), s("OPS_SASE"));
    line(QStringLiteral("Tahmini Teslim T."), orderDate(v("OPS_TRH4")));
    return doc;
}

// The page is built from the dataset, so printing during an edit would put unsaved values on
// paper.
void TFormAracSipVer::btnPrintClick()
{
    if (QSip->isEmpty() || QSip->isEditing()) return;
    PreviewDocument(orderPage(), this);
}

// Keeps to one order form: an open one is reused for the next order, otherwise a new one is made.
// If the open form is in edit, the requested order is not loaded; the user gets a warning and the
// form is brought to the front.
void OpenVehicleOrder(const QString &dealer, int orderNo)
{
    TFormAracSipVer *f = nullptr;
    // The form may have deleted itself since the last call, so it is searched for among the living
    // widgets. The cast confirms the type, as a name alone does not prove it.
    for (QWidget *w : QApplication::allWidgets())
        if (w->objectName() == QLatin1String("FormAracSipVer"))
            if ((f = qobject_cast<TFormAracSipVer *>(w))) break;
    // Loading another order closes the dataset, which must not happen under an unfinished edit.
    if (f && f->QSip->isEditing()) {
        ShowWarning(kInEdit);
        f->show();
        f->raise();
        f->activateWindow();
        return;
    }
    // Beside a modal list the form is that list's window, so that it takes input.
    QWidget *host = OwnerOfNewWindow();
    if (!f) f = new TFormAracSipVer(host);
    else if (host && f->parentWidget() != host) f->setParent(host, Qt::Window);
    // The plan is checked only for an order that was found. The form is shown in either case,
    // after the user has answered any warning.
    if (f->loadOrder(dealer, orderNo)) {
        const QString warning = PlanWarning(f->planFigures());
        if (!warning.isEmpty()) ShowWarning(warning);
    }
    // setParent() hides a window, so a reused form that changed its host has to be shown again
    // just like a new one.
    f->show();
    f->raise();
    f->activateWindow();
}

// --- the headquarters vehicle stock ---------------------------------------------------------

TFormMerkezArcStok::TFormMerkezArcStok(int mode, QWidget *parent) : EditorDialog(parent)
{
    registerOrderLists();
    setObjectName(QStringLiteral("FormMerkezArcStok"));
    setWindowTitle(QStringLiteral("Merkezden Araç Stoklarına Bak"));
    resize(1100, 600);

    // It has no SQL yet; reload() composes it from the filters, which therefore have to be built
    // first.
    QStok = new Dataset(&MainConnection(), this);
    QStok->setObjectName(QStringLiteral("QStok"));
    QVBoxLayout *lay = contentLayout();
    auto *filters = new QHBoxLayout;
    // Builds a row of radio buttons whose ids equal their positions and selects the first one.
    // reload() and listPrint() use these ids as array indexes, so the order of the captions is
    // significant.
    auto radios = [this, filters](const QString &caption, const char *name, const QStringList &items) {
        auto *box = new QGroupBox(caption, this);
        box->setObjectName(QLatin1String(name));
        auto *bl = new QHBoxLayout(box);
        auto *group = new QButtonGroup(box);
        group->setObjectName(QLatin1String(name));
        for (int i = 0; i < items.size(); ++i) {
            auto *r = new QRadioButton(items.at(i), box);
            r->setObjectName(QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(i));
            group->addButton(r, i);
            bl->addWidget(r);
        }
        group->button(0)->setChecked(true);
        filters->addWidget(box);
        return group;
    };
    rgFiltre = radios(QStringLiteral("Filtre"), "rgFiltre",
                      {QStringLiteral("Tümü"), QStringLiteral("Yolda"), QStringLiteral("Fiktifte"), QStringLiteral("Stokta")});
    rgOpsiyon = radios(QStringLiteral("Opsiyon"), "rgOpsiyon",
                       {QStringLiteral("Tümü"), QStringLiteral("Opsiyonlanmış"), QStringLiteral("Opsiyonlanmamış")});
    // Mode 1 starts with unreserved vehicles, the only ones btnSecClick() accepts. The user can
    // still switch to the others to look at them.
    if (mode == 1) rgOpsiyon->button(2)->setChecked(true);
    filters->addStretch(1);
    lay->addLayout(filters);
    lblKayit = new QLabel(this);
    lblKayit->setObjectName(QStringLiteral("lblKayit"));
    lay->addWidget(lblKayit);

    // Reads both filter groups and writes lblKayit, so it has to come after all three are created.
    reload();
    DefineFields(QStok, {{.name = "MMKOD", .caption = "Model Kodu"},
                         {.name = "MDLADI", .caption = "Model Adı"},
                         {.name = "RNKKOD", .caption = "Renk Kodu"},
                         {.name = "RNKADI", .caption = "Renk Adı"},
                         {.name = "STKDRM", .caption = "Stok Durumu", .valueList = "cxStokDurum"},
                         {.name = "STKADT", .caption = "Stok Adedi", .format = "#,##0"},
                         {.name = "TARIH", .caption = "Tarih", .format = "dd.MM.yyyy"},
                         {.name = "SAAT", .caption = "Saat"},
                         {.name = "MARCNO", .caption = "Araç No"},
                         {.name = "MSASNO", .caption = "Şase No"},
                         {.name = "MYOLTR", .caption = "Yola Çıkış", .format = "dd.MM.yyyy"},
                         {.name = "MFIKTR", .caption = "Fiktif Tarihi", .format = "dd.MM.yyyy"},
                         {.name = "MSTKTR", .caption = "Stok Tarihi", .format = "dd.MM.yyyy"},
                         {.name = "KAYITTRH", .caption = "Kayıt Tarihi", .format = "dd.MM.yyyy"},
                         {.name = "OPSBAYI", .caption = "Ops.Bayi"},
                         {.name = "OPSSIPNO", .caption = "Ops.Sip.No"},
                         {.name = "OPSTRH", .caption = "Ops.Tarihi", .format = "dd.MM.yyyy HH:mm"}});
    grid = DatasetGrid(this, "gridStok", QStok, false);
    ApplyFieldCaptions(grid, QStok);
    lay->addWidget(grid, 1);
    // idClicked reports clicks by the user, not changes made by code, so preselecting a button
    // does not run the query.
    connect(rgFiltre, &QButtonGroup::idClicked, this, Guarded([this] { reload(); }));
    connect(rgOpsiyon, &QButtonGroup::idClicked, this, Guarded([this] { reload(); }));

    btnSec = addButton("btnSec", QStringLiteral("Seç"), [this] { btnSecClick(); });
    // With mode 0 the dialog is for looking only: there is no button to choose with, and a double
    // click does nothing.
    btnSec->setVisible(mode != 0);
    if (mode != 0) connect(grid, &GridView::rowDoubleClicked, this, Guarded([this] { btnSecClick(); }));
    btnYazdir = addButton("btnYazdir", QStringLiteral("Yazdır"), [this] { PreviewDocument(listPrint(), this); });
    btnClose = addCloseButton(QStringLiteral("Close"), "btnClose");
}

// Puts the query together from fixed pieces and refreshes the row count. "WHERE 1=1" lets every
// condition begin with AND: the third stock button and the third option button add " AND STKDRM =
// 'F' AND OPSSIPNO IS NULL".
void TFormMerkezArcStok::reload()
{
    // Indexed by the id of the stock button. Entry 0 stands for no filter and is not read, since
    // the condition is added for ids above 0.
    static const char *stock[] = {nullptr, "Y", "F", "S"};
    QString sql = QStringLiteral("SELECT MMKOD, MDLADI, RNKKOD, RNKADI, STKDRM, STKADT, TARIH, CAST(SAAT AS time) AS SAAT, MARCNO,"
                                 " MSASNO, MYOLTR, MFIKTR, MSTKTR, KAYITTRH, OPSBAYI, OPSSIPNO, OPSTRH FROM MODBIL_A WHERE 1=1");
    const int s = rgFiltre->checkedId();
    if (s > 0) sql += QStringLiteral(" AND STKDRM = '%1'").arg(QLatin1String(stock[s]));
    const int o = rgOpsiyon->checkedId();
    if (o == 1) sql += QStringLiteral(" AND OPSSIPNO IS NOT NULL");
    else if (o == 2) sql += QStringLiteral(" AND OPSSIPNO IS NULL");
    sql += QStringLiteral(" ORDER BY MMKOD, MARCNO");
    QStok->close();
    QStok->setSql(sql);
    QStok->open();
    const int n = QStok->recordCount();
    // Turkish grouping writes 1234 as 1.234. For an empty list the caption stands without a
    // number.
    lblKayit->setText(QStringLiteral("Listenen Kayıt Sayısı: ") + (n > 0 ? QLocale(QLocale::Turkish).toString(n) : QString()));
}

// Accepts the current row and closes the dialog. The OPSSIPNO tested is the one loaded with the
// list and may be out of date, so this is an early refusal; the binding test is made in
// ReserveVehicleForOrder() when the order is saved.
void TFormMerkezArcStok::btnSecClick()
{
    if (btnSec->isHidden() || QStok->isEmpty()) return;
    if (!QStok->value(QStringLiteral("OPSSIPNO")).isNull()) {
        ShowWarning(QStringLiteral("Opsiyonlanmış araç seçilemez.!"));
        return;
    }
    const int no = QStok->value(QStringLiteral("MARCNO")).toInt();
    // Anything that is not a positive number is turned into -1, which btnAracSecClick() takes as
    // no choice.
    m_chosen = no > 0 ? no : -1;
    closeForm(QDialog::Accepted);
}

// Prints the rows now loaded, so the paper follows the filters on screen. It ends with two totals:
// three rows with quantities 1, 1 and 2 give a record count of 3 and a vehicle count of 4.
PrintDocument TFormMerkezArcStok::listPrint() const
{
    PrintDocument doc;
    doc.page.fontPt = 8;
    doc.title = QStringLiteral("MERKEZ ARAÇ STOKLARI");
    // Follows the order of the stock buttons. qMax below turns the -1 of a group with no checked
    // button into index 0.
    static const char *stock[] = {"", "Yolda", "Fiktifte", "Stokta"};
    doc.bands << PrintBand(PrintBand::Title, 0, doc.title)
              << PrintBand(PrintBand::Criteria, 0, QString::fromUtf8(stock[qMax(0, rgFiltre->checkedId())]))
              << PrintBand(PrintBand::ColumnHeader);
    // Eight columns, matched by position with the eight cells of each detail row below; a change
    // to one needs the same change to the other.
    doc.columns = {{QStringLiteral("S.No"), 8, Qt::AlignRight}, {QStringLiteral("Model Kod"), 20}, {QStringLiteral("Model Adı"), 34},
                   {QStringLiteral("R.Kod"), 10},             {QStringLiteral("Renk"), 22},      {QStringLiteral("Durum"), 12},
                   {QStringLiteral("Tarih"), 16},             {QStringLiteral("Adet"), 10, Qt::AlignRight}};
    double vehicles = 0;
    for (int r = 0; r < QStok->recordCount(); ++r) {
        auto v = [&](const char *f) { return QStok->rowValue(r, QLatin1String(f)); };
        vehicles += v("STKADT").toDouble();
        doc.bands << PrintBand(PrintBand::Detail, 0, {},
                               {QString::number(r + 1), v("MMKOD").toString(), v("MDLADI").toString(), v("RNKKOD").toString(),
                                v("RNKADI").toString(), orderListCaption("cxStokDurum", v("STKDRM")),
                                orderDate(v("TARIH")), QLocale(QLocale::Turkish).toString(v("STKADT").toDouble(), 'f', 0)});
    }
    doc.bands << PrintBand(PrintBand::Criteria, 0, QStringLiteral("Kayıt Sayısı : %1").arg(QStok->recordCount()))
              << PrintBand(PrintBand::Criteria, 0,
                           QStringLiteral("Araç Sayısı : %1").arg(QLocale(QLocale::Turkish).toString(vehicles, 'f', 0)));
    return doc;
}

// Runs the dialog to its end and then reads the choice from it, while the dialog object still
// exists on the stack.
int PickHQStockVehicle(int mode)
{
    TFormMerkezArcStok f(mode);
    Ui().execDialog(&f);
    return f.chosen();
}

// --- the order list ---------------------------------------------------------------------------

TFormAracSipVerBr::TFormAracSipVerBr(const QString &dealer, int year, int month, int state, QWidget *parent)
    : EditorDialog(parent)
{
    registerOrderLists();
    setObjectName(QStringLiteral("FormAracSipVerBr"));
    setWindowTitle(QStringLiteral("Verilen Araç Siparişleri Listesi"));
    resize(1280, 640);

    QSipList = new Dataset(&MainConnection(), this);
    QSipList->setObjectName(QStringLiteral("QSipList"));
    // A valid statement that selects no rows, in place until reload() sets the real one.
    QSipList->setSql(QStringLiteral("SELECT * FROM ARCSIP WHERE FALSE"));

    auto *filters = new QHBoxLayout;
    auto add = [this, filters](const QString &caption, QWidget *w) {
        filters->addWidget(new QLabel(caption, this));
        filters->addWidget(w);
    };
    cbBayi = DealerCombo(this, "cbBayi", true);
    add(QStringLiteral("Bayi"), cbBayi);
    cbYil = NumberCombo(this, "cbYil", 1999, 2029);
    add(QStringLiteral("Yıl"), cbYil);
    cbAy = NumberCombo(this, "cbAy", 1, 12);
    add(QStringLiteral("Ay"), cbAy);
    cbDurum = new QComboBox(this);
    cbDurum->setObjectName(QStringLiteral("cbDurum"));
    // The position of each item selects the condition in reload() and is also what callers pass as
    // state, so the three have to keep the same order.
    cbDurum->addItems({QStringLiteral("Tümü"), QStringLiteral("Yeni Sipariş"), QStringLiteral("Onaylandı"), QStringLiteral("Reddedildi"),
                       QStringLiteral("Opsiyonlanmadı"), QStringLiteral("Opsiyonlandı")});
    add(QStringLiteral("Sipariş Durum"), cbDurum);
    edSipNo = new QLineEdit(this);
    edSipNo->setObjectName(QStringLiteral("edSipNo"));
    edSipNo->setMaxLength(18);
    add(QStringLiteral("Sipariş No"), edSipNo);
    filters->addStretch(1);
    contentLayout()->addLayout(filters);

    // The period: the given one, or the month 75 days ahead.
    QDate period(year, qBound(1, month, 12), 1);
    // Replaces the date built from year 0, which QDate treats as invalid. Only year and month of
    // the result are used: 20 November 2024 plus 75 days is 3 February 2025, so the list opens on
    // month 2 of 2025.
    if (year == 0) period = AppClock().today().addDays(75);
    if (!dealer.isEmpty()) SelectDealer(cbBayi, dealer);
    cbYil->setCurrentText(QString::number(period.year()));
    cbAy->setCurrentText(QString::number(period.month()));
    cbDurum->setCurrentIndex(qBound(0, state, 5));

    // The filters already have their starting values and their signals are connected further down,
    // so opening the dialog loads the list once.
    reload();
    DefineFields(QSipList, {{.name = "BAYI", .caption = "Bayi"},
                            {.name = "SIP_NO", .caption = "SipNo"},
                            {.name = "TARIH", .caption = "Tarih", .format = "dd.MM.yyyy"},
                            {.name = "PER_KOD", .caption = "Per.Kod"},
                            {.name = "POQ_YIL", .caption = "Yıl"},
                            {.name = "POQ_AY", .caption = "Ay"},
                            {.name = "POQ_TIP", .caption = "Tip"},
                            {.name = "SIP_TIP", .caption = "Araç.Tip"},
                            {.name = "SIP_RENK1", .caption = "Renk1"},
                            {.name = "SIP_RENK2", .caption = "Renk2"},
                            {.name = "SIP_DURUM", .caption = "Durum"},
                            {.name = "GON_TRH", .caption = "Gönd.Trh", .format = "dd.MM.yyyy"},
                            {.name = "CEVAP_TRH", .caption = "Cevap Trh", .format = "dd.MM.yyyy"},
                            {.name = "CEVAP_KOD", .caption = "Cevap"},
                            {.name = "ONAY_RENK", .caption = "Onay Renk"},
                            {.name = "ONAY_ADET", .caption = "Onay Adet"},
                            {.name = "OPS_DURUM", .caption = "Ops.Durum"},
                            {.name = "OPS_SASE", .caption = "Şase"},
                            {.name = "OPS_TIP", .caption = "Tip"},
                            {.name = "OPS_RENK", .caption = "Renk"},
                            {.name = "OPS_TRH1", .caption = "Tarih1", .format = "dd.MM.yyyy"},
                            {.name = "OPS_TRH2", .caption = "Tarih2", .format = "dd.MM.yyyy"},
                            {.name = "OPS_TRH3", .caption = "Tarih3", .format = "dd.MM.yyyy"},
                            {.name = "OPS_TRH4", .caption = "Tarih4", .format = "dd.MM.yyyy"}});
    grid = DatasetGrid(this, "gridSip", QSipList, false);
    ApplyFieldCaptions(grid, QSipList);
    {
        // SELECT * brings more columns than the grid should show. A field added to the definitions
        // above has to be named here as well to become visible.
        QStringList shown{QStringLiteral("BAYI"), QStringLiteral("SIP_NO"), QStringLiteral("TARIH"), QStringLiteral("PER_KOD"),
                          QStringLiteral("POQ_YIL"), QStringLiteral("POQ_AY"), QStringLiteral("POQ_TIP"), QStringLiteral("SIP_TIP"),
                          QStringLiteral("SIP_RENK1"), QStringLiteral("SIP_RENK2"), QStringLiteral("SIP_DURUM"), QStringLiteral("GON_TRH"),
                          QStringLiteral("CEVAP_TRH"), QStringLiteral("CEVAP_KOD"), QStringLiteral("ONAY_RENK"), QStringLiteral("ONAY_ADET"),
                          QStringLiteral("OPS_DURUM"), QStringLiteral("OPS_SASE"), QStringLiteral("OPS_TIP"), QStringLiteral("OPS_RENK"),
                          QStringLiteral("OPS_TRH1"), QStringLiteral("OPS_TRH2"), QStringLiteral("OPS_TRH3"), QStringLiteral("OPS_TRH4")};
        grid->showOnly(shown);
    }
    contentLayout()->addWidget(grid, 1);

    btnDegistir = addButton("btnDegistir", QStringLiteral("Değiştir"), [this] { btnDegistirClick(); });
    btnSec = addButton("btnSec", QStringLiteral("Seç"), [this] { btnSecClick(); });
    // Opening the list for new orders also makes it a chooser. The double click and Enter handlers
    // ask this button whether choosing is allowed.
    btnSec->setVisible(state == 1);
    btnKapat = addCloseButton(QStringLiteral("Kapat"));
    // A double click chooses the order in a chooser and opens it otherwise. Enter, handled below,
    // does nothing outside a chooser.
    connect(grid, &GridView::rowDoubleClicked, this, Guarded([this] {
                if (!btnSec->isHidden()) btnSecClick();
                else btnDegistirClick();
            }));
    connect(grid, &GridView::enterPressed, this, Guarded([this] {
                if (!btnSec->isHidden()) btnSecClick();
            }));
    // Changes to the filters are ignored until the dialog has been shown once; the constructor
    // calls reload() itself.
    auto changed = Guarded([this] {
        if (m_ready) reload();
    });
    connect(cbBayi, &QComboBox::currentIndexChanged, this, changed);
    connect(cbYil, &QComboBox::currentTextChanged, this, changed);
    connect(cbAy, &QComboBox::currentTextChanged, this, changed);
    connect(cbDurum, &QComboBox::currentIndexChanged, this, changed);
    // Moves to a matching order as the number is typed; it does not narrow the list or look
    // outside the loaded period. Text that is not a whole number, or is too large for an int,
    // leaves the current row alone.
    connect(edSipNo, &QLineEdit::textChanged, this, [this](const QString &t) {
        bool ok = false;
        const int no = t.trimmed().toInt(&ok);
        if (ok) QSipList->locate(QStringLiteral("SIP_NO"), no);
    });
}

void TFormAracSipVerBr::showEvent(QShowEvent *e)
{
    EditorDialog::showEvent(e);
    // Stays set from the first showing on, so later filter changes reload the list.
    m_ready = true;
}

// Rebuilds the query from the filters, runs it and tries to return to the order that was current
// before.
void TFormAracSipVerBr::reload()
{
    // In the order of the items in cbDurum. The new state covers null, empty and "Y" alike; the
    // last two split approved orders by whether a vehicle is reserved.
    static const char *states[] = {"",
                                   " AND COALESCE(CEVAP_KOD, '') IN ('', 'Y')",
                                   " AND CEVAP_KOD = 'O'",
                                   " AND CEVAP_KOD = 'R'",
                                   " AND CEVAP_KOD = 'O' AND OPS_DURUM = 'Y'",
                                   " AND CEVAP_KOD = 'O' AND OPS_DURUM = 'O'"};
    // The dealer's code is taken from the item's data, not its text. When it is empty, both the
    // condition and its parameter are left out, so the statement covers all dealers.
    const QString dealer = cbBayi->currentData().toString();
    QString sql = QStringLiteral("SELECT * FROM ARCSIP WHERE POQ_YIL = CAST(:YIL AS integer) AND POQ_AY = CAST(:AY AS integer)");
    if (!dealer.isEmpty()) sql += QStringLiteral(" AND BAYI = :BAYI");
    // A combo without a selection reports -1, which is raised to 0 and means no condition on the
    // state.
    sql += QLatin1String(states[qBound(0, cbDurum->currentIndex(), 5)]);
    // Has to be read before close(), while there is still a current row. An empty list gives an
    // invalid key, and no search is made afterwards.
    const QVariant key = QSipList->isActive() && !QSipList->isEmpty() ? QSipList->value(QStringLiteral("SIP_NO")) : QVariant();
    QSipList->close();
    QSipList->setSql(sql);
    QSipList->setParam(QStringLiteral("YIL"), NumberOf(cbYil));
    QSipList->setParam(QStringLiteral("AY"), NumberOf(cbAy));
    if (!dealer.isEmpty()) QSipList->setParam(QStringLiteral("BAYI"), dealer);
    QSipList->open();
    if (key.isValid()) QSipList->locate(QStringLiteral("SIP_NO"), key);
}

// Passes on dealer and number together, since the form needs both to find the order.
void TFormAracSipVerBr::btnDegistirClick()
{
    if (QSipList->isEmpty() || QSipList->value(QStringLiteral("SIP_NO")).isNull()) return;
    OpenVehicleOrder(QSipList->value(QStringLiteral("BAYI")).toString(), QSipList->value(QStringLiteral("SIP_NO")).toInt());
    reload();
}

// Hands back the order number alone; the dealer is not part of the result.
void TFormAracSipVerBr::btnSecClick()
{
    if (QSipList->isEmpty()) return;
    m_result = QSipList->value(QStringLiteral("SIP_NO")).toInt();
    closeForm(QDialog::Accepted);
}

// Detaches an order form that has this list as its parent. Qt deletes child windows with their
// parent, and ShowVehicleOrderList keeps the list on its stack, so the form would otherwise
// vanish, with any edit in it, as soon as the list is closed.
void TFormAracSipVerBr::done(int r)
{
    EditorDialog::done(r);
    // A dialog still visible has not really closed, and its order form stays attached.
    if (isVisible()) return;
    // The order form opened beside the list stays when the list goes.
    for (auto *f : findChildren<TFormAracSipVer *>(QString(), Qt::FindDirectChildrenOnly)) {
        // Read before setParent(), which hides the window; a form that was hidden before is not
        // brought up.
        const bool shown = f->isVisible();
        f->setParent(nullptr, Qt::Window);
        if (shown) f->show();
    }
}

// Waits until the list is closed and returns the number that btnSecClick() stored in it.
int ShowVehicleOrderList(const QString &dealerCode, int year, int month, int statusItem)
{
    TFormAracSipVerBr f(dealerCode, year, month, statusItem);
    Ui().execDialog(&f);
    return f.result();
}
