/*
 * Compares a dealer's yearly vehicle plan (POQ) with the approved orders (ARCSIP), and edits that
 * plan. Both windows keep a PlanPeriod with dealer, year, month and model, and its reopen hands
 * these values to the datasets, so a change of period means setting the members first and then
 * reopening. In TFormArcSpPO all choices lead to reload, which rebuilds the month's statements,
 * reopens the panels and lets modelMoved fetch the colours of the current model. TFormPOQ edits
 * the twelve months of each model, keeps the stored year total in step when a row is posted, and
 * holds the two month locks in POQLOCK. The first window opens the second through ShowPlanTable,
 * which reuses a window that already exists.
 */
#include "sales/order_plan.h"

#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/forms/form_building.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "core/runtime/user_rights.h"
#include "core/ui/clock.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"
#include "sales/sales_forms.h"
#include "sales/sales_services.h"
#include "sales/vehicle_orders.h"

#include <tuple>
#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QGroupBox>
#include <QStyle>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QToolButton>

namespace {

// Index 0 is January, so month m is found at m - 1. The names serve the month label, the lock
// boxes and the printed column headings.
const QStringList &planMonthNames()
{
    static const QStringList names{QStringLiteral("Ocak"),    QStringLiteral("Şubat"),  QStringLiteral("Mart"),  QStringLiteral("Nisan"),
                                   QStringLiteral("Mayıs"),   QStringLiteral("Haziran"), QStringLiteral("Temmuz"), QStringLiteral("Ağustos"),
                                   QStringLiteral("Eylül"),   QStringLiteral("Ekim"),   QStringLiteral("Kasım"), QStringLiteral("Aralık")};
    return names;
}

// The plan column of the month as an expression; 0 for a month that has none.
QString planExpression(const QVariant &month, const QString &alias = {})
{
    // A column name cannot be a bound parameter, so it becomes part of the statement's text. That
    // is why the month statements have to be rebuilt when the month changes, and not just
    // reopened.
    const QString c = PlanColumn(month);
    return c.isEmpty() ? QStringLiteral("0") : QStringLiteral("COALESCE(%1%2, 0)").arg(alias, c);
}

// Per model: the plan of the month and the approved orders of the month, for every model
// that has a plan row in the year or approved orders in the month.
QString monthFigures(const QVariant &month)
{
    // The inner UNION gives each model once, whether it comes from the plan, the orders or both,
    // and the two left joins add the figures. A model planned at 10 without orders yields 10 and
    // 0; one with 3 approved orders and no plan row yields 0 and 3. The orders are counted per
    // model before the join, so they cannot multiply the plan row. Orders count as approved when
    // CEVAP_KOD is 'O'.
    return QStringLiteral(
               "SELECT k.MODEL_KOD, COALESCE(p.ONSIP, 0) AS ONSIP, COALESCE(o.KESIN, 0) AS KESIN FROM"
               " (SELECT POQ_MODEL AS MODEL_KOD FROM POQ WHERE POQ_BAYI = :BAYI AND POQ_YIL = CAST(:YIL AS smallint)"
               "  UNION SELECT POQ_TIP FROM ARCSIP WHERE BAYI = :BAYI AND POQ_YIL = CAST(:YIL AS smallint)"
               "   AND POQ_AY = CAST(:AY AS smallint) AND CEVAP_KOD = 'O') k"
               " LEFT JOIN (SELECT POQ_MODEL, %1 AS ONSIP FROM POQ WHERE POQ_BAYI = :BAYI AND POQ_YIL = CAST(:YIL AS smallint)) p"
               "  ON p.POQ_MODEL = k.MODEL_KOD"
               " LEFT JOIN (SELECT POQ_TIP, count(*) AS KESIN FROM ARCSIP WHERE BAYI = :BAYI AND POQ_YIL = CAST(:YIL AS smallint)"
               "   AND POQ_AY = CAST(:AY AS smallint) AND CEVAP_KOD = 'O' GROUP BY POQ_TIP) o ON o.POQ_TIP = k.MODEL_KOD")
        .arg(planExpression(month));
}

// The owner window is the dataset's parent and deletes it. The object name is the one by which the
// dataset can be found from outside.
Dataset *panelDataset(QObject *owner, const char *name)
{
    auto *d = new Dataset(&MainConnection(), owner);
    d->setObjectName(QLatin1String(name));
    return d;
}

// The fields are defined before the grid is made, and the captions are applied to the finished
// grid. These grids are made with the last argument false, unlike the plan grid, which passes the
// write right there.
GridView *panelGrid(QWidget *owner, const char *name, Dataset *d, std::initializer_list<FieldColumn> columns)
{
    DefineFields(d, columns);
    GridView *g = DatasetGrid(owner, name, d, false);
    ApplyFieldCaptions(g, d);
    return g;
}

QWidget *panel(QWidget *owner, const QString &caption, QWidget *content)
{
    auto *box = new QGroupBox(caption, owner);
    auto *l = new QVBoxLayout(box);
    // Adding the grid to the box's layout also makes the box its parent, although it was created
    // with the window as owner.
    l->addWidget(content);
    return box;
}

} // namespace

// Sets just those of the four values that the dataset's statement names, so one period can serve
// statements with different parameters: QYillik takes no month, and the colour query alone takes
// the model. Parameters with other names are left as they are.
void PlanPeriod::reopen(Dataset *d) const
{
    d->close();
    for (const QString &p : d->paramNames()) {
        if (p == QLatin1String("BAYI")) d->setParam(p, dealer);
        else if (p == QLatin1String("YIL")) d->setParam(p, year);
        else if (p == QLatin1String("AY")) d->setParam(p, month);
        else if (p == QLatin1String("MODEL")) d->setParam(p, model);
    }
    d->open();
}

// --- the order detail ----------------------------------------------------------------------

TFormArcSpPO::TFormArcSpPO(QWidget *parent) : EditorWindow(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FormArcSpPO"));
    setWindowTitle(QStringLiteral("Araç Sipariş Detayı"));
    resize(1180, 760);

    QModelAy = panelDataset(this, "QModelAy");
    QRenk = panelDataset(this, "QRenk");
    QAnaModel = panelDataset(this, "QAnaModel");
    QGenel = panelDataset(this, "QGenel");
    QYillik = panelDataset(this, "QYillik");
    QBekleyen = panelDataset(this, "QBekleyen");
    // Gives QModelAy, QAnaModel and QGenel their statements; they must have them before the loop
    // below opens the panels.
    setMonthStatements();
    // The one panel that depends on the current model. It is reopened by modelMoved and is not in
    // reload's list.
    QRenk->setSql(QStringLiteral("SELECT ONAY_RENK, count(*) AS ADET FROM ARCSIP WHERE BAYI = :BAYI AND POQ_YIL = CAST(:YIL AS smallint)"
                                 " AND POQ_AY = CAST(:AY AS smallint) AND POQ_TIP = :MODEL AND CEVAP_KOD = 'O'"
                                 " GROUP BY ONAY_RENK ORDER BY ONAY_RENK"));
    // The plan figure here is the stored total POQ_TOP and not a sum of the months. It follows the
    // plan because TFormPOQ writes it whenever a row is posted. Approved orders are counted over
    // the whole year.
    QYillik->setSql(QStringLiteral(
        "SELECT k.MODEL_KOD, m.ARC_MODEL_ADI, COALESCE(p.POQ_TOP, 0) AS ONSIP, COALESCE(o.KESIN, 0) AS KESIN FROM"
        " (SELECT POQ_MODEL AS MODEL_KOD FROM POQ WHERE POQ_BAYI = :BAYI AND POQ_YIL = CAST(:YIL AS smallint)"
        "  UNION SELECT POQ_TIP FROM ARCSIP WHERE BAYI = :BAYI AND POQ_YIL = CAST(:YIL AS smallint) AND CEVAP_KOD = 'O') k"
        " LEFT JOIN POQ p ON p.POQ_BAYI = :BAYI AND p.POQ_YIL = CAST(:YIL AS smallint) AND p.POQ_MODEL = k.MODEL_KOD"
        " LEFT JOIN (SELECT POQ_TIP, count(*) AS KESIN FROM ARCSIP WHERE BAYI = :BAYI AND POQ_YIL = CAST(:YIL AS smallint)"
        "   AND CEVAP_KOD = 'O' GROUP BY POQ_TIP) o ON o.POQ_TIP = k.MODEL_KOD"
        " LEFT JOIN MODEL m ON m.ARC_MODEL_KODU = k.MODEL_KOD ORDER BY k.MODEL_KOD"));
    // Waiting orders by their plan model (their approved model is still empty).
    QBekleyen->setSql(QStringLiteral("SELECT POQ_TIP AS MODEL, count(*) AS ADET FROM ARCSIP WHERE BAYI = :BAYI"
                                     " AND POQ_YIL = CAST(:YIL AS smallint) AND POQ_AY = CAST(:AY AS smallint)"
                                     " AND COALESCE(CEVAP_KOD, '') IN ('', 'Y') GROUP BY POQ_TIP ORDER BY POQ_TIP"));
    // A first opening before the grids are built below. The period the user sees is set later, by
    // resetDefaults when the window is shown.
    for (Dataset *d : {QModelAy, QRenk, QAnaModel, QGenel, QYillik, QBekleyen}) m_period.reopen(d);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Bayi"), this));
    edBayi = new QLineEdit(this);
    edBayi->setObjectName(QStringLiteral("edBayi"));
    edBayi->setMaxLength(11);
    edBayi->setMaximumWidth(120);
    top->addWidget(edBayi);
    cbBayi = DealerCombo(this, "cbBayi", false);
    top->addWidget(cbBayi);
    top->addWidget(new QLabel(QStringLiteral("Yıl"), this));
    cbYil = NumberCombo(this, "cbYil", 1999, 2029);
    top->addWidget(cbYil);
    top->addWidget(new QLabel(QStringLiteral("Ay"), this));
    cbAy = NumberCombo(this, "cbAy", 1, 12);
    top->addWidget(cbAy);
    lblAyAdi = new QLabel(this);
    lblAyAdi->setObjectName(QStringLiteral("lblAyAdi"));
    lblAyAdi->setMinimumWidth(70);
    top->addWidget(lblAyAdi);
    top->addStretch(1);
    btnPOQ = NamedButton(this, "btnPOQ", QStringLiteral("Ön Sip. Tablosu"));
    btnBayiSip = NamedButton(this, "btnBayiSip", QStringLiteral("Bayi Sipariş Detayları"));
    top->addWidget(btnPOQ);
    top->addWidget(btnBayiSip);
    contentLayout()->addLayout(top);

    gridModel = panelGrid(this, "gridModel", QModelAy,
                          {{.name = "MODEL_KOD", .caption = "Model Kod"},
                           {.name = "ARC_MODEL_ADI", .caption = "Model Adı", .width = 24},
                           {.name = "ONSIP", .caption = "Ön.Sip.Tpl"},
                           {.name = "KESIN", .caption = "Kesin Sip.Tpl"}});
    gridRenk = panelGrid(this, "gridRenk", QRenk, {{.name = "ONAY_RENK", .caption = "Renk Kod"}, {.name = "ADET", .caption = "Adet"}});
    gridAnaModel = panelGrid(this, "gridAnaModel", QAnaModel,
                             {{.name = "ANA_MODEL", .caption = "Model"},
                              {.name = "ONSIP", .caption = "Ön Sip.Tpl"},
                              {.name = "KESIN", .caption = "Kesin Sip.Tpl."}});
    gridGenel = panelGrid(this, "gridGenel", QGenel,
                          {{.name = "ONSIP", .caption = "Ön Sip. Toplam"}, {.name = "KESIN", .caption = "Kesin Sip. Toplam"}});
    {
        // Two short numbers under long captions: the panel is as wide as both captions whole.
        QFont head = gridGenel->font();
        head.setBold(true);
        const QFontMetrics fm(head);
        // Frame, scroll bar and a small margin, then each caption's width plus 36 pixels. With a
        // frame of 1, a scroll bar of 16 and captions 90 and 100 wide this gives 2 + 16 + 8 + 126
        // + 136 = 288.
        int need = 2 * gridGenel->style()->pixelMetric(QStyle::PM_DefaultFrameWidth)
                   + gridGenel->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 8;
        for (const char *caption : {"Ön Sip. Toplam", "Kesin Sip. Toplam"}) need += fm.horizontalAdvance(QString::fromUtf8(caption)) + 36;
        gridGenel->setMinimumWidth(need);
    }
    gridYillik = panelGrid(this, "gridYillik", QYillik,
                           {{.name = "MODEL_KOD", .caption = "Model Kod"},
                            {.name = "ARC_MODEL_ADI", .caption = "Model Adı", .width = 24},
                            {.name = "ONSIP", .caption = "Ön Sip. Tpl"},
                            {.name = "KESIN", .caption = "Kesin Sip.Tpl"}});
    gridBekleyen = panelGrid(this, "gridBekleyen", QBekleyen, {{.name = "MODEL", .caption = "Model"}, {.name = "ADET", .caption = "Adet"}});

    auto *middle = new QHBoxLayout;
    middle->addWidget(gridModel, 3);
    auto *colour = new QVBoxLayout;
    lblModelAdi = new QLabel(this);
    lblModelAdi->setObjectName(QStringLiteral("lblModelAdi"));
    colour->addWidget(lblModelAdi);
    colour->addWidget(panel(this, QStringLiteral("Kesinleşmiş Sipariş Adetleri"), gridRenk), 1);
    middle->addLayout(colour, 2);
    middle->addWidget(panel(this, QStringLiteral("Onay Bekleyen Siparişler"), gridBekleyen), 2);
    contentLayout()->addLayout(middle, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(panel(this, QStringLiteral("Bayi Aylık Ön/Kesin Sip. Model Dağılımı"), gridAnaModel), 2);
    bottom->addWidget(panel(this, QStringLiteral("Bayi Aylık Genel"), gridGenel), 1);
    bottom->addWidget(panel(this, QStringLiteral("Bayi Yıllık Toplam Ön/Kesin Sipariş Dağılımları"), gridYillik), 3);
    contentLayout()->addLayout(bottom, 1);
    btnKapat = addCloseButton(QStringLiteral("Kapat"));

    // Connected after the first opening on purpose: modelMoved writes to lblModelAdi, which does
    // not exist yet when the panels are opened above.
    QModelAy->afterScroll = [this](Dataset &) { modelMoved(); };
    QModelAy->afterOpen = [this](Dataset &) { modelMoved(); };
    connect(btnPOQ, &QPushButton::clicked, this, Guarded([this] { btnPOQClick(); }));
    connect(btnBayiSip, &QPushButton::clicked, this, Guarded([this] { btnBayiSipClick(); }));
    // The activated signal comes from the user's choice and not from code that sets the index, so
    // selecting a dealer in resetDefaults or from the code box does not start a reload through
    // here.
    connect(cbBayi, &QComboBox::activated, this, Guarded([this] {
                edBayi->setText(cbBayi->currentData().toString());
                reload();
            }));
    connect(edBayi, &QLineEdit::editingFinished, this, Guarded([this] {
                // editingFinished also comes when the box merely loses the focus; an unchanged
                // code then costs no queries.
                if (edBayi->text().trimmed() == m_period.dealer) return;
                // reload takes the dealer from the combo box and not from this text, so the combo
                // has to follow first.
                SelectDealer(cbBayi, edBayi->text().trimmed());
                reload();
            }));
    // Unlike activated, this signal also comes when code changes the text. resetDefaults therefore
    // holds m_loading while it sets the boxes.
    connect(cbYil, &QComboBox::currentTextChanged, this, Guarded([this] { reload(); }));
    // A new month leaves the yearly panel's figures unchanged, so that query is skipped.
    connect(cbAy, &QComboBox::currentTextChanged, this, Guarded([this] { reload(true); }));
}

// Builds the three statements that contain the month's plan column. They share one inner query, so
// the list, the main models and the overall total are computed from the same rows.
void TFormArcSpPO::setMonthStatements()
{
    const QString figures = monthFigures(m_period.month);
    QModelAy->setSql(QStringLiteral("SELECT f.MODEL_KOD, m.ARC_MODEL_ADI, f.ONSIP, f.KESIN FROM (%1) f"
                                    " LEFT JOIN MODEL m ON m.ARC_MODEL_KODU = f.MODEL_KOD ORDER BY f.MODEL_KOD")
                         .arg(figures));
    // Models without an entry in MODEL, or without a main model there, are gathered under an empty
    // name, so their figures still count.
    QAnaModel->setSql(QStringLiteral("SELECT COALESCE(m.MODEL, '') AS ANA_MODEL, sum(f.ONSIP) AS ONSIP, sum(f.KESIN) AS KESIN"
                                     " FROM (%1) f LEFT JOIN MODEL m ON m.ARC_MODEL_KODU = f.MODEL_KOD GROUP BY 1 ORDER BY 1")
                          .arg(figures));
    // An aggregate without GROUP BY gives one row even when there is nothing to add up; COALESCE
    // turns its empty sums into 0.
    QGenel->setSql(QStringLiteral("SELECT COALESCE(sum(f.ONSIP), 0) AS ONSIP, COALESCE(sum(f.KESIN), 0) AS KESIN FROM (%1) f").arg(figures));
}

// Runs when the model list is opened or its current row changes, and once more at the end of
// reload. It shows the model's name and reads its colours.
void TFormArcSpPO::modelMoved()
{
    const QString model = QModelAy->isEmpty() ? QString() : QModelAy->value(QStringLiteral("MODEL_KOD")).toString();
    lblModelAdi->setText(QModelAy->isEmpty() ? QString() : QModelAy->value(QStringLiteral("ARC_MODEL_ADI")).toString());
    // During reload the list's own afterOpen arrives here while other panels are still to be
    // opened, so the query is left to the call at the end. Afterwards the colours are read again
    // only for a different model or when QRenk is closed.
    if (m_loading || (model == m_period.model && QRenk->isActive())) return;
    m_period.model = model;
    m_period.reopen(QRenk);
}

void TFormArcSpPO::resetDefaults()
{
    // Setting the boxes fires their change signals. The flag makes those calls of reload return at
    // once, so no panel is read with half of the new period.
    m_loading = true;
    // The period starts 75 days ahead. On 20.11.2024 that is 03.02.2025, so the boxes show 2025
    // and 2; taking both from one date keeps them right across the turn of the year.
    const QDate period = AppClock().today().addDays(75);
    cbBayi->setCurrentIndex(cbBayi->count() > 0 ? 0 : -1);
    edBayi->setText(cbBayi->currentData().toString());
    cbYil->setCurrentText(QString::number(period.year()));
    cbAy->setCurrentText(QString::number(period.month()));
    // Must be cleared before the call below, as reload does nothing while the flag is set.
    m_loading = false;
    reload();
}

// Takes the period from the boxes and refreshes the panels. With monthOnly the yearly panel is
// left as it is, which is right as long as dealer and year have not changed.
void TFormArcSpPO::reload(bool monthOnly)
{
    if (m_loading) return;
    m_loading = true;
    m_period.dealer = cbBayi->currentData().toString();
    m_period.year = NumberOf(cbYil);
    m_period.month = NumberOf(cbAy);
    const int m = m_period.month.toInt();
    // The test keeps the list index in range: 3 shows "Mart", while a box without a usable number
    // gives an empty label.
    lblAyAdi->setText(m >= 1 && m <= 12 ? planMonthNames().at(m - 1) : QString());
    // Has to come before the panels are reopened, because the plan column of the chosen month is
    // written into the statements.
    setMonthStatements();
    QList<Dataset *> panels{QModelAy, QAnaModel, QGenel, QBekleyen};
    if (!monthOnly) panels << QYillik;
    for (Dataset *d : panels) m_period.reopen(d);
    m_loading = false;
    // The colours depend on dealer, year and month as well as on the model. Forgetting the model
    // makes modelMoved read them again even when the new list starts with the same model code as
    // before.
    m_period.model.clear();
    modelMoved();
}

void TFormArcSpPO::showEvent(QShowEvent *e)
{
    EditorWindow::showEvent(e);
    // Every opening starts again from the defaults; a window coming back from the task bar does not.
    if (!e->spontaneous()) RunGuarded([this] { resetDefaults(); });
}

void TFormArcSpPO::btnPOQClick()
{
    // Without a dealer or a year there is no plan to open, so the click has no effect.
    if (m_period.dealer.isEmpty() || m_period.year.isNull()) return;
    ShowPlanTable(m_period.dealer, m_period.year.toInt());
}

void TFormArcSpPO::btnBayiSipClick()
{
    ShowVehicleOrderList(m_period.dealer, m_period.year.toInt(), m_period.month.toInt(), 1);
    // Orders may have been answered meanwhile.
    reload(true);
}

QWidget *CreateTFormArcSpPO(QWidget *owner) { return new TFormArcSpPO(owner); }

// --- the plan table ---------------------------------------------------------------------------

TFormPOQ::TFormPOQ(QWidget *parent) : EditorWindow(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FormPOQ"));
    // ShowPlanTable creates the window without a parent, so closing it is what frees it.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1240, 720);
    // One right governs everything that changes the plan: the grid, the navigator's buttons, the
    // lock boxes and "Model Aktar". Without it the window can still be read and printed.
    const bool write = Rights::CanWrite(CurrentUser.arac_sat);

    QPOQ = panelDataset(this, "QPOQ");
    QStringList months, sets;
    for (int i = 1; i <= 12; ++i) {
        months << QStringLiteral("q.POQ_%1").arg(i);
        // Both %1 marks are replaced by the same number, so the first piece is "POQ_1 = :POQ_1".
        // The twelve pieces form the SET list of the update.
        sets << QStringLiteral("POQ_%1 = :POQ_%1").arg(i);
    }
    QPOQ->setSql(QStringLiteral("SELECT q.POQ_BAYI, q.POQ_YIL, q.POQ_MODEL, m.ARC_MODEL_ADI, %1, q.POQ_TOP FROM POQ q"
                                " LEFT JOIN MODEL m ON m.ARC_MODEL_KODU = q.POQ_MODEL"
                                " WHERE q.POQ_BAYI = :BAYI AND q.POQ_YIL = CAST(:YIL AS smallint) ORDER BY q.POQ_MODEL")
                     .arg(months.join(u", ")));
    // The row is found by the old values of its key: dealer, year and model. These columns are not
    // in the SET list, so an edit cannot move a row to another dealer, year or model.
    QPOQ->setModifySql(QStringLiteral("UPDATE POQ SET %1, POQ_TOP = :POQ_TOP WHERE POQ_BAYI = :OLD_POQ_BAYI"
                                      " AND POQ_YIL = :OLD_POQ_YIL AND POQ_MODEL = :OLD_POQ_MODEL")
                           .arg(sets.join(u", ")));
    QPOQ->setDeleteSql(QStringLiteral("DELETE FROM POQ WHERE POQ_BAYI = :OLD_POQ_BAYI AND POQ_YIL = :OLD_POQ_YIL"
                                      " AND POQ_MODEL = :OLD_POQ_MODEL"));
    QPOQ->setReadOnly(!write);
    // POQ_TPL is the total on screen and exists in the dataset alone. The table's own total is
    // POQ_TOP, which stays hidden in the grid.
    QPOQ->addCalculatedField(QStringLiteral("POQ_TPL"), QMetaType::Int);
    // Used for both totals so that they agree: 5 in January and 7 in March give 12 in each. An
    // empty month counts as 0.
    auto total = [](const Dataset &d) {
        int t = 0;
        for (int i = 1; i <= 12; ++i) t += d.value(QStringLiteral("POQ_%1").arg(i)).toInt();
        return t;
    };
    QPOQ->onCalcFields = [total](Dataset &d) { d.setValue(QStringLiteral("POQ_TPL"), total(d)); };
    // Written when a row is posted, so the stored total changes together with the months. The
    // yearly panel of TFormArcSpPO relies on it. Code that changes months by another way has to
    // update POQ_TOP itself.
    QPOQ->beforePost = [total](Dataset &d) { d.setValue(QStringLiteral("POQ_TOP"), total(d)); };
    m_period.reopen(QPOQ);

    QModelTop = panelDataset(this, "QModelTop");
    QGenelTop = panelDataset(this, "QGenelTop");
    // Result names of the months in calendar order: entry i stands for column POQ_(i + 1). The
    // field definitions further down use the same names.
    static const char *fields[] = {"OCAK", "SUBAT", "MART", "NISAN", "MAYIS", "HAZIRAN", "TEMMUZ", "AGUSTOS", "EYLUL", "EKIM", "KASIM", "ARALIK"};
    QStringList sums;
    for (int i = 0; i < 12; ++i) sums << QStringLiteral("sum(COALESCE(q.POQ_%1, 0))::numeric AS %2").arg(i + 1).arg(QLatin1String(fields[i]));
    QStringList qualified;
    // Each month is made 0 when empty before adding. In SQL a single NULL would make the whole sum
    // of that row NULL, and the row would then be missing from the total.
    for (int i = 1; i <= 12; ++i) qualified << QStringLiteral("COALESCE(q.POQ_%1, 0)").arg(i);
    const QString yearTotal = QStringLiteral("sum(%1)::numeric AS TOPLAM").arg(qualified.join(u" + "));
    // One row per main model, with models that have none gathered under an empty name. The total
    // is added up from the months and does not read POQ_TOP.
    QModelTop->setSql(QStringLiteral("SELECT COALESCE(m.MODEL, '') AS ARAC_MODEL, %1, %2 FROM POQ q"
                                     " LEFT JOIN MODEL m ON m.ARC_MODEL_KODU = q.POQ_MODEL"
                                     " WHERE q.POQ_BAYI = :BAYI AND q.POQ_YIL = CAST(:YIL AS smallint) GROUP BY 1 ORDER BY 1")
                          .arg(sums.join(u", "), yearTotal));
    // Without GROUP BY this gives a single row even for a dealer without a plan; its sums are then
    // NULL. The constant BASLIK fills the first column.
    QGenelTop->setSql(QStringLiteral("SELECT 'TOPLAM' AS BASLIK, %1, %2 FROM POQ q WHERE q.POQ_BAYI = :BAYI"
                                     " AND q.POQ_YIL = CAST(:YIL AS smallint)")
                          .arg(sums.join(u", "), yearTotal));
    m_period.reopen(QModelTop);
    m_period.reopen(QGenelTop);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Yıl"), this));
    cbYil = NumberCombo(this, "cbYil", 1999, 2029);
    top->addWidget(cbYil);
    // "Kilit Yok" is entry 0 and the months follow as 1 to 12, so the index equals the month
    // number. readLocks and setLock use the index directly; inserting another entry would shift
    // the stored months.
    auto lockBox = [this, top](const char *name, const QString &caption) {
        top->addWidget(new QLabel(caption, this));
        auto *c = new QComboBox(this);
        c->setObjectName(QLatin1String(name));
        c->addItem(QStringLiteral("Kilit Yok"), 0);
        for (int i = 0; i < 12; ++i) c->addItem(planMonthNames().at(i), i + 1);
        top->addWidget(c);
        return c;
    };
    cbPoLock = lockBox("cbPoLock", QStringLiteral("Ön.Sip.Kilit.Ay"));
    cbOLock = lockBox("cbOLock", QStringLiteral("Kesin.Sip.Kilit.Ay"));
    cbPoLock->setEnabled(write);
    cbOLock->setEnabled(write);
    top->addStretch(1);
    btnModelAktar = NamedButton(this, "btnModelAktar", QStringLiteral("Model Aktar"));
    btnModelAktar->setEnabled(write);
    btnToplam = NamedButton(this, "btnToplam", QStringLiteral("Toplam Günc."));
    top->addWidget(btnModelAktar);
    top->addWidget(btnToplam);
    contentLayout()->addLayout(top);

    // POQ_TOP is defined but hidden, since the grid shows the calculated POQ_TPL in its place. The
    // key columns, the model name and the total cannot be typed into; the twelve months can.
    std::initializer_list<FieldColumn> planColumns = {
        {.name = "POQ_BAYI", .hidden = true},
        {.name = "POQ_YIL", .hidden = true},
        {.name = "POQ_MODEL", .caption = "Model Kodu", .readOnly = true},
        {.name = "ARC_MODEL_ADI", .caption = "Model Adı", .width = 22, .readOnly = true},
        {.name = "POQ_1", .caption = "Ocak"},
        {.name = "POQ_2", .caption = "Şubat"},
        {.name = "POQ_3", .caption = "Mart"},
        {.name = "POQ_4", .caption = "Nisan"},
        {.name = "POQ_5", .caption = "Mayıs"},
        {.name = "POQ_6", .caption = "Haziran"},
        {.name = "POQ_7", .caption = "Temmuz"},
        {.name = "POQ_8", .caption = "Ağustos"},
        {.name = "POQ_9", .caption = "Eylül"},
        {.name = "POQ_10", .caption = "Ekim"},
        {.name = "POQ_11", .caption = "Kasım"},
        {.name = "POQ_12", .caption = "Aralık"},
        {.name = "POQ_TOP", .hidden = true},
        {.name = "POQ_TPL", .caption = "POQ Tpl.", .readOnly = true}};
    DefineFields(QPOQ, planColumns);
    gridPOQ = DatasetGrid(this, "gridPOQ", QPOQ, write);
    ApplyFieldCaptions(gridPOQ, QPOQ);
    contentLayout()->addWidget(gridPOQ, 3);
    // Rows come only from "Model Aktar": the navigator has no add button.
    QHBoxLayout *nav = DatasetNavigator(this, QStringLiteral("nav"), QPOQ, gridPOQ);
    // The buttons are found by the names the navigator gives them. A name that is not found is
    // skipped.
    if (auto *add = findChild<QToolButton *>(QStringLiteral("navEkle"))) add->hide();
    for (const char *n : {"navSil", "navKaydet", "navIptal"})
        if (auto *b = findChild<QToolButton *>(QLatin1String(n))) b->setEnabled(write);
    contentLayout()->addLayout(nav);

    // Both total tables: a first column of their own, then the twelve months and the total.
    for (const auto &[d, first, caption] : {std::tuple{QModelTop, "ARAC_MODEL", "Arac_Model"}, std::tuple{QGenelTop, "BASLIK", ""}}) {
        DefineFields(d, {{.name = first, .caption = caption}});
        DefineFields(d, {{.name = "OCAK", .caption = "Ocak"},       {.name = "SUBAT", .caption = "Subat"},
                         {.name = "MART", .caption = "Mart"},       {.name = "NISAN", .caption = "Nisan"},
                         {.name = "MAYIS", .caption = "Mayis"},     {.name = "HAZIRAN", .caption = "Haziran"},
                         {.name = "TEMMUZ", .caption = "Temmuz"},   {.name = "AGUSTOS", .caption = "Agustos"},
                         {.name = "EYLUL", .caption = "Eylul"},     {.name = "EKIM", .caption = "Ekim"},
                         {.name = "KASIM", .caption = "Kasim"},     {.name = "ARALIK", .caption = "Aralik"},
                         {.name = "TOPLAM", .caption = "Toplam"}});
    }
    gridModelTop = DatasetGrid(this, "gridModelTop", QModelTop, false);
    ApplyFieldCaptions(gridModelTop, QModelTop);
    gridGenelTop = DatasetGrid(this, "gridGenelTop", QGenelTop, false);
    ApplyFieldCaptions(gridGenelTop, QGenelTop);
    contentLayout()->addWidget(gridModelTop, 2);
    contentLayout()->addWidget(gridGenelTop, 1);

    btnYazdir = addButton("btnYazdir", QStringLiteral("Yazdır"), [this] { PreviewDocument(planPrint(), this); });
    btnKapat = addCloseButton(QStringLiteral("Kapat"));
    // Closing with a changed plan row asks first. The lock boxes need no such question, because
    // setLock writes at once.
    setCloseRule(AskToSaveUnsaved({QPOQ}));

    connect(btnModelAktar, &QPushButton::clicked, this, Guarded([this] { btnModelAktarClick(); }));
    connect(btnToplam, &QPushButton::clicked, this, Guarded([this] { btnToplamClick(); }));
    connect(cbYil, &QComboBox::currentTextChanged, this, Guarded([this] {
                // Until setPlan has given the window a dealer, a change of the year box has
                // nothing to load.
                if (m_period.dealer.isEmpty()) return;
                const QVariant y = NumberOf(cbYil);
                if (y == m_period.year) return;
                // The row being edited belongs to the year shown so far, so it is stored before
                // the period moves on and the dataset is reopened.
                if (QPOQ->isEditing()) QPOQ->post();
                m_period.year = y;
                m_period.reopen(QPOQ);
                readLocks();
                btnToplamClick();
            }));
    // activated comes from the user's choice alone, so the indexes that readLocks sets are not
    // written back to the table.
    connect(cbPoLock, &QComboBox::activated, this, [this](int i) { RunGuarded([this, i] { setLock(QStringLiteral("PO_LOCK"), i); }); });
    connect(cbOLock, &QComboBox::activated, this, [this](int i) { RunGuarded([this, i] { setLock(QStringLiteral("O_LOCK"), i); }); });
}

// Points the window at a dealer and year and loads the plan, the locks and the totals. It does not
// store a pending edit; ShowPlanTable does that before calling it.
void TFormPOQ::setPlan(const QString &dealer, int year)
{
    m_period.dealer = dealer;
    m_period.year = year;
    setWindowTitle(dealer);
    {
        // The signals are blocked while the box is set, so the load happens once, below, and not a
        // second time through the box's own handler.
        const QSignalBlocker block(cbYil);
        cbYil->setCurrentText(QString::number(year));
    }
    m_period.reopen(QPOQ);
    readLocks();
    btnToplamClick();
}

void TFormPOQ::readLocks()
{
    const PgResult r = MainConnection().exec(QStringLiteral("SELECT PO_LOCK, O_LOCK FROM POQLOCK WHERE BAYI = :B AND YIL = CAST(:Y AS smallint)"),
                                             {{QStringLiteral("B"), m_period.dealer}, {QStringLiteral("Y"), m_period.year}});
    // No lock row, or an empty lock, means "Kilit Yok". Other values are limited to the entries of
    // the box: 15 would select 12, and -1 would select 0.
    cbPoLock->setCurrentIndex(r.rowCount() ? qBound(0, r.value(0, 0).toInt(), 12) : 0);
    cbOLock->setCurrentIndex(r.rowCount() ? qBound(0, r.value(0, 1).toInt(), 12) : 0);
}

// Stores one lock month for the dealer and year on display; month 0 takes the lock off.
void TFormPOQ::setLock(const QString &column, int month)
{
    if (!Rights::CanWrite(CurrentUser.arac_sat) || m_period.dealer.isEmpty() || m_period.year.isNull()) return;
    // The column name goes into the statement's text, where no parameter can stand, so it is
    // checked against the two allowed names first.
    const QString c = checkedIdentifier(column, {QStringLiteral("PO_LOCK"), QStringLiteral("O_LOCK")});
    // Makes sure there is a row for the update below to change. An existing row is left untouched,
    // so setting one lock keeps the month of the other.
    MainConnection().exec(QStringLiteral("INSERT INTO POQLOCK (BAYI, YIL, PO_LOCK, O_LOCK, LOCK) VALUES (:B, CAST(:Y AS smallint), 0, 0, false)"
                                         " ON CONFLICT (BAYI, YIL) DO NOTHING;"),
                          {{QStringLiteral("B"), m_period.dealer}, {QStringLiteral("Y"), m_period.year}});
    MainConnection().exec(QStringLiteral("UPDATE POQLOCK SET %1 = CAST(:M AS smallint) WHERE BAYI = :B AND YIL = CAST(:Y AS smallint)").arg(c),
                          {{QStringLiteral("B"), m_period.dealer}, {QStringLiteral("Y"), m_period.year}, {QStringLiteral("M"), qBound(0, month, 12)}});
}

// Adds a plan row for each model marked POQ_VER in MODEL. Models already in the plan keep their
// row and figures through ON CONFLICT DO NOTHING, so the button can be pressed again when new
// models have been marked.
void TFormPOQ::btnModelAktarClick()
{
    if (!Rights::CanWrite(CurrentUser.arac_sat) || m_period.dealer.isEmpty() || m_period.year.isNull()) return;
    // The reopen at the end would lose a row still being edited, so it is stored first.
    if (QPOQ->isEditing()) QPOQ->post();
    MainConnection().exec(QStringLiteral("INSERT INTO POQ (POQ_BAYI, POQ_YIL, POQ_MODEL) SELECT :B, CAST(:Y AS smallint), m.ARC_MODEL_KODU"
                                         " FROM MODEL m WHERE m.POQ_VER ORDER BY m.ARC_MODEL_KODU ON CONFLICT DO NOTHING"),
                          {{QStringLiteral("B"), m_period.dealer}, {QStringLiteral("Y"), m_period.year}});
    m_period.reopen(QPOQ);
}

// Reads both total tables again. They are summed by the server from stored rows, so they do not
// follow typing in the grid, and a row counts from the moment it is posted.
void TFormPOQ::btnToplamClick()
{
    m_period.reopen(QModelTop);
    m_period.reopen(QGenelTop);
}

// Builds the printout from the three open datasets; apart from the dealer's name nothing is
// queried. The totals are therefore those of the last refresh. Cells are matched to columns by
// position, so each row must supply 15: code, name, twelve months and total.
PrintDocument TFormPOQ::planPrint() const
{
    PrintDocument doc;
    doc.page.orientation = QPageLayout::Landscape;
    doc.page.fontPt = 7;
    const QString dealerName = SalesValue(QStringLiteral("SELECT SER_ADI FROM SERVISLR WHERE SER_KOD = :B"),
                                          {{QStringLiteral("B"), m_period.dealer}})
                                   .toString();
    // Passing both texts in one arg call replaces the marks together, so a "%1" inside a dealer's
    // name would be printed as it stands.
    doc.title = QStringLiteral("%1 YILI %2          POQ TABLOSU").arg(m_period.year.toString(), dealerName);
    doc.bands << PrintBand(PrintBand::Title, 0, doc.title) << PrintBand(PrintBand::ColumnHeader);
    doc.columns << PrintColumn{QStringLiteral("Model Kodu"), 16} << PrintColumn{QStringLiteral("Model Adı"), 30};
    for (const QString &m : planMonthNames()) doc.columns << PrintColumn{m, 9, Qt::AlignRight};
    doc.columns << PrintColumn{QStringLiteral("Toplam"), 10, Qt::AlignRight};
    // Whole numbers in Turkish style for the total rows: 1234 becomes "1.234". The detail rows
    // print plain digits.
    auto number = [](const QVariant &v) { return QLocale(QLocale::Turkish).toString(v.toDouble(), 'f', 0); };
    for (int r = 0; r < QPOQ->recordCount(); ++r) {
        QStringList cells{QPOQ->rowValue(r, QStringLiteral("POQ_MODEL")).toString(), QPOQ->rowValue(r, QStringLiteral("ARC_MODEL_ADI")).toString()};
        // The row's total is added up from the months being printed, so it agrees with the line
        // whatever POQ_TOP holds.
        int t = 0;
        for (int i = 1; i <= 12; ++i) {
            const int v = QPOQ->rowValue(r, QStringLiteral("POQ_%1").arg(i)).toInt();
            t += v;
            cells << QString::number(v);
        }
        cells << QString::number(t);
        doc.bands << PrintBand(PrintBand::Detail, 0, {}, cells);
    }
    auto totals = [&](Dataset *d, const QString &caption, const char *first) {
        doc.bands << PrintBand(PrintBand::GroupHeader, 0, caption);
        for (int r = 0; r < d->recordCount(); ++r) {
            // The empty second cell stands under "Model Adı", which a total row does not have, and
            // keeps the months under their headings.
            QStringList cells{d->rowValue(r, QLatin1String(first)).toString(), QString()};
            // Starts at 1 because the first field is already in the row. The remaining 13 follow
            // in the order of the SELECT list, January to December and then TOPLAM, so that order
            // must not change.
            for (int c = 1; c < d->fieldCount(); ++c) cells << number(d->rowValue(r, c));
            doc.bands << PrintBand(PrintBand::GroupFooter, 0, {}, cells);
        }
    };
    totals(QModelTop, QStringLiteral("Model Bazında Toplamlar"), "ARAC_MODEL");
    totals(QGenelTop, QStringLiteral("Genel Toplam"), "BASLIK");
    return doc;
}

// Shows the plan in the one plan window, creating it if there is none, and returns it to the
// caller. The window remains its own owner and is freed when closed, so the pointer should not be
// kept.
TFormPOQ *ShowPlanTable(const QString &dealer, int year)
{
    TFormPOQ *f = nullptr;
    for (QWidget *w : QApplication::allWidgets())
        if (w->objectName() == QLatin1String("FormPOQ") && (f = qobject_cast<TFormPOQ *>(w))) break;
    // A window already open may hold an edited row of another dealer or year. It is stored before
    // setPlan changes the period and reopens the dataset.
    if (!f) f = new TFormPOQ;
    else if (f->QPOQ->isEditing()) f->QPOQ->post();
    f->setPlan(dealer, year);
    f->show();
    f->raise();
    f->activateWindow();
    return f;
}
