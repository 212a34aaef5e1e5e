/*
 * Requests reports through stored procedures and shows the answers: back orders and open orders in
 * a dialog, the account statement in a window. A report button gives an ErpRun a request step, a
 * server wait and a check whether the stored data is at least as new as the request. The
 * completion callback then reads the rows for the dealer captured at the start, whatever the
 * controls show by then. The buttons for the last report skip the request and read what is stored.
 * While a run is busy, its report button does not start another.
 */
#include "parts/online_reports.h"

#include "core/app/application.h"
#include "core/data/value_lists.h"
#include "core/db/dataset.h"
#include "core/db/db_errors.h"
#include "core/db/query_helpers.h"
#include "core/export/grid_export.h"
#include "core/forms/form_building.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_cursor.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "core/services/erp_request.h"
#include "core/text/text_helpers.h"
#include "core/ui/clock.h"
#include "core/ui/lookup_helpers.h"
#include "core/ui/ui_service.h"
#include "parts/parts_services.h"
#include "parts/parts_text.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

// The discount is a percentage: price 200, quantity 3 and discount 15 give 200 * 3 * 85 / 100 =
// 510. The result is not rounded here; the columns only display two decimals.
double PurchaseValue(double price, double quantity, double discount)
{
    return price * quantity * (100.0 - discount) / 100.0;
}

namespace {

// The item data are the organisation numbers that the queries take and that the code compares
// with, such as org == 2. Index -1 leaves nothing chosen, because addItem on an empty combo would
// otherwise select the first entry.
void fillOrgCombo(QComboBox *c)
{
    c->addItem(QStringLiteral("Otomotiv"), 1);
    c->addItem(QStringLiteral("Otobüs"), 2);
    c->setCurrentIndex(-1);
}

// The returned reference lets the caller chain further settings such as setVisible. A null caption
// or a width of 0 leaves the field's own default. Names are plain ASCII, but captions hold Turkish
// letters and need fromUtf8.
Field &textField(Dataset *ds, const char *name, const char *caption, int width = 0)
{
    Field &f = ds->addField(QLatin1String(name), QMetaType::QString);
    if (caption) f.setDisplayLabel(QString::fromUtf8(caption));
    if (width) f.setDisplayWidth(width);
    return f;
}
// The field holds a full date and time, but the format shows only the day.
Field &dateField(Dataset *ds, const char *name, const char *caption)
{
    return ds->addField(QLatin1String(name), QMetaType::QDateTime).setDisplayLabel(QString::fromUtf8(caption))
        .setDisplayFormat(QStringLiteral("dd.MM.yyyy")).setDisplayWidth(11);
}
// Without a format the number keeps the field's default display, which suits the hidden columns
// that only feed a calculation.
Field &numField(Dataset *ds, const char *name, const char *caption, const char *format = nullptr)
{
    Field &f = ds->addField(QLatin1String(name), QMetaType::Double).setDisplayLabel(QString::fromUtf8(caption));
    if (format) f.setDisplayFormat(QLatin1String(format));
    return f;
}

}   // namespace

// ---------------------------------------------------------------- back orders

TFormSapBoDurum::TFormSapBoDurum(QWidget *parent) : EditorDialog(parent)
{
    // Registers the captions that the ZACLYT field refers to by list name below, so "02" is shown
    // as "Acil".
    ValueLists::instance().put(QStringLiteral("cxYPAciliyet"),
                               ValueLists::pairs({{QStringLiteral("01"), QStringLiteral("Normal")}, {QStringLiteral("02"), QStringLiteral("Acil")}}));
    setObjectName(QStringLiteral("FormSapBoDurum"));
    setWindowTitle(QStringLiteral("Online Back Order Raporu"));
    resize(1100, 640);

    // The query is a SELECT *, so the fields declared here decide which columns have captions,
    // formats or are hidden; their names have to match the columns the function returns.
    QBO = new Dataset(this);
    QBO->setObjectName(QStringLiteral("QBO"));
    QBO->setReadOnly(true);
    QBO->setSql(QStringLiteral("SELECT * FROM SP_GET_BAYIYPBO(:BAYI, NULL, :ORG)"));
    textField(QBO, "KUNNR", "Müşteri").setVisible(false);
    textField(QBO, "ZACLYT", "Aciliyet").setValueList(QStringLiteral("cxYPAciliyet"));
    dateField(QBO, "BODAT", "B.O Tarihi");
    dateField(QBO, "ZLEADDATE", "Standart Teslim Tar.");
    dateField(QBO, "ZZTESTAR", "Onaylanmış Tedarik Tar.");
    dateField(QBO, "TESDAT", "TESDAT").setVisible(false);
    textField(QBO, "BODRM", "Durumu");
    textField(QBO, "BONUM", "BONUM").setVisible(false);
    textField(QBO, "BWART", "Türü");
    textField(QBO, "WERKS", "WERKS").setVisible(false);
    textField(QBO, "MATNR", "Y.Parça Kodu", 18);
    textField(QBO, "STOK_ADI_TR", "Y.Parça Adı", 28);
    numField(QBO, "ERFMG", "Miktar", "#,##0.##");
    // This column does not come from the query; onCalcFields below fills it for each row.
    QBO->addCalculatedField(QStringLiteral("ALIS_TUTAR"), QMetaType::Double).setDisplayLabel(QStringLiteral("Alış Tutar"))
        .setDisplayFormat(QStringLiteral("#,##0.00"));
    textField(QBO, "ERFME", "Birim");
    textField(QBO, "KDAUF", "Sip.No");
    // These columns are kept as hidden fields with their own names as captions.
    for (const char *n : {"KDPOS", "ZZSPSF", "ZZSPTP", "ZZACLT", "KDMAT"}) textField(QBO, n, n).setVisible(false);
    dateField(QBO, "UPD_DATE", "UPD_DATE").setVisible(false);
    textField(QBO, "SEVK_YERI", "Sevk Yeri");
    QBO->addField(QStringLiteral("ORG_TIP"), QMetaType::Int).setVisible(false);
    // Price and discount are hidden yet must stay declared, because the calculation of ALIS_TUTAR
    // reads them by name.
    numField(QBO, "SAT_FYT_TL", "SAT_FYT_TL").setVisible(false);
    numField(QBO, "ISK_ORAN", "ISK_ORAN").setVisible(false);
    QBO->onCalcFields = [](Dataset &ds) {
        ds.setValue(QStringLiteral("ALIS_TUTAR"),
                    PurchaseValue(ds.value(QStringLiteral("SAT_FYT_TL")).toDouble(), ds.value(QStringLiteral("ERFMG")).toDouble(),
                                  ds.value(QStringLiteral("ISK_ORAN")).toDouble()));
    };

    // Built like QBO, with its quantity in MIKTAR instead of ERFMG; the calculation below has to
    // use that name.
    QSip = new Dataset(this);
    QSip->setObjectName(QStringLiteral("QSip"));
    QSip->setReadOnly(true);
    QSip->setSql(QStringLiteral("SELECT * FROM SP_GET_BAYIYPSDRM(:BAYI, NULL, :ORG)"));
    QSip->addField(QStringLiteral("ORG_TIP"), QMetaType::Int).setVisible(false);
    textField(QSip, "TED_SIPNO", "Teklif No");
    QSip->addField(QStringLiteral("TED_SIRANO"), QMetaType::Int).setDisplayLabel(QStringLiteral("Teklif SıraNo"));
    dateField(QSip, "TARIH", "Belge Tarihi");
    textField(QSip, "SIP_KOD", "Sipariş No");
    textField(QSip, "SIP_TIP", "Sip.Tip");
    QSip->addField(QStringLiteral("SIRA_NO"), QMetaType::Int).setDisplayLabel(QStringLiteral("Sip.SıraNo"));
    textField(QSip, "STOK_KOD", "Stok Kod", 18);
    textField(QSip, "STOK_ADI_TR", "Stok Adı", 28);
    numField(QSip, "MIKTAR", "Bekleyen Mik.", "#,##0.##");
    textField(QSip, "BIRIM", "Birim").setVisible(false);
    QSip->addCalculatedField(QStringLiteral("ALIS_TUTAR"), QMetaType::Double).setDisplayLabel(QStringLiteral("Alış Tutar"))
        .setDisplayFormat(QStringLiteral("#,##0.00"));
    dateField(QSip, "INS_DATE", "Kayıt Tarih");
    QSip->addField(QStringLiteral("LAST_ITEM"), QMetaType::Int).setVisible(false);
    textField(QSip, "SEVK_YERI", "Sevk Yeri");
    numField(QSip, "SAT_FYT_TL", "SAT_FYT_TL").setVisible(false);
    numField(QSip, "ISK_ORAN", "ISK_ORAN").setVisible(false);
    QSip->onCalcFields = [](Dataset &ds) {
        ds.setValue(QStringLiteral("ALIS_TUTAR"),
                    PurchaseValue(ds.value(QStringLiteral("SAT_FYT_TL")).toDouble(), ds.value(QStringLiteral("MIKTAR")).toDouble(),
                                  ds.value(QStringLiteral("ISK_ORAN")).toDouble()));
    };
    DSBO = new DatasetModel(QBO, this);
    DSSip = new DatasetModel(QSip, this);

    // Top: organisation, dealer, the buttons, the counter and the freshness time.
    cbOrg = new QComboBox(this);
    cbOrg->setObjectName(QStringLiteral("cbOrg"));
    fillOrgCombo(cbOrg);
    edBayiKod = new QLineEdit(this);
    edBayiKod->setObjectName(QStringLiteral("edBayiKod"));
    edBayiKod->setMaxLength(11);
    edBayiKod->installEventFilter(this);
    // textEdited fires for typing but not for setText, so the corrected text does not start the
    // handler again.
    connect(edBayiKod, &QLineEdit::textEdited, this, [this](const QString &t) {
        const QString up = CentralStockCodeText(t);
        if (up != t) {
            // setText moves the cursor to the end, so the position is kept and put back; otherwise
            // correcting a letter in the middle of the code would make the next one land at the
            // end.
            const int pos = edBayiKod->cursorPosition();
            edBayiKod->setText(up);
            edBayiKod->setCursorPosition(pos);
        }
    });
    btnBoRapor = ActionButton(this, "btnBoRapor", QStringLiteral("Back Order Raporu Al"), [this] { btnBoRaporClick(); });
    btnSonRapor = ActionButton(this, "btnSonRapor", QStringLiteral("Son Raporu Tekrar Al"), [this] { btnSonRaporClick(); });
    btnExcel = new QToolButton(this);
    btnExcel->setObjectName(QStringLiteral("btnExcel"));
    btnExcel->setText(QStringLiteral("&Excele Aktar"));
    buttonBar()->insertWidget(0, btnExcel);
    btnKapat = addCloseButton(QStringLiteral("&Kapat"));
    lblSayac = new QLabel(QStringLiteral("0"), this);
    lblSayac->setObjectName(QStringLiteral("lblSayac"));
    lblGuncelleme = new QLabel(this);
    lblGuncelleme->setObjectName(QStringLiteral("lblGuncelleme"));
    lblGuncelleme->setMinimumWidth(160);
    lblNot = new QLabel(QStringLiteral("Not : Bu Modülü Kullanma Yetkisi  Sipariş Verme Yetkisine Bağlanmıştır"), this);
    lblNot->setObjectName(QStringLiteral("lblNot"));

    auto *menu = new QMenu(btnExcel);
    menu->setObjectName(QStringLiteral("mnuExcel"));
    QAction *aBO = menu->addAction(QStringLiteral("B/O Raporu"));
    aBO->setObjectName(QStringLiteral("mnuExcelBO"));
    QAction *aSip = menu->addAction(QStringLiteral("Sipariş Durum Raporu"));
    aSip->setObjectName(QStringLiteral("mnuExcelSip"));
    connect(aBO, &QAction::triggered, this, [this] { RunGuarded([this] { ExportGrid(QStringLiteral("E"), gridBO, false); }); });
    connect(aSip, &QAction::triggered, this, [this] { RunGuarded([this] { ExportGrid(QStringLiteral("E"), gridSip, false); }); });
    btnExcel->setMenu(menu);
    // With organisation 2 the menu decides which grid is exported, so the click itself does
    // nothing. Otherwise, also with no organisation chosen, the click exports the back orders
    // directly.
    connect(btnExcel, &QToolButton::clicked, this, [this] {
        if (organisation() != 2) RunGuarded([this] { ExportGrid(QStringLiteral("E"), gridBO, false); });
    });

    // Connected only after fillOrgCombo has run: filling the combo changes its index, and
    // showOrgPanel would then use pnlSiparis before it has been created.
    connect(cbOrg, &QComboBox::currentIndexChanged, this, [this] { showOrgPanel(organisation()); });

    gridBO = new GridView(this, QStringLiteral("gridBO"));
    gridBO->setModel(DSBO);
    gridBO->setFooterVisible(true);
    gridBO->setFooterSummary(QStringLiteral("ALIS_TUTAR"), SummaryKind::Sum, QStringLiteral("#,##0.00"));
    MoveDatasetWithGrid(gridBO, [this] { return QBO; });
    gridSip = new GridView(this, QStringLiteral("gridSip"));
    gridSip->setModel(DSSip);
    gridSip->setFooterVisible(true);
    gridSip->setFooterSummary(QStringLiteral("ALIS_TUTAR"), SummaryKind::Sum, QStringLiteral("#,##0.00"));
    MoveDatasetWithGrid(gridSip, [this] { return QSip; });

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Organizasyon"), this));
    top->addWidget(cbOrg);
    top->addWidget(new QLabel(QStringLiteral("Bayi Kodu"), this));
    top->addWidget(edBayiKod);
    top->addWidget(btnBoRapor);
    top->addWidget(btnSonRapor);
    top->addWidget(lblSayac);
    top->addStretch(1);
    auto *second = new QHBoxLayout;
    second->addWidget(lblNot);
    second->addStretch(1);
    second->addWidget(new QLabel(QStringLiteral("Rapor Güncelleme Zamanı"), this));
    second->addWidget(lblGuncelleme);
    QVBoxLayout *lay = contentLayout();
    lay->addLayout(top);
    lay->addLayout(second);
    // The splitter holds both grids; when showOrgPanel hides the lower box, the back orders take
    // the whole height.
    auto *split = new QSplitter(Qt::Vertical, this);
    auto *boBox = new QGroupBox(QStringLiteral("Back Order Raporu"), split);
    (new QVBoxLayout(boBox))->addWidget(gridBO);
    pnlSiparis = new QGroupBox(QStringLiteral("Sipariş Durum Raporu"), split);
    pnlSiparis->setObjectName(QStringLiteral("pnlSiparis"));
    (new QVBoxLayout(pnlSiparis))->addWidget(gridSip);
    split->addWidget(boBox);
    split->addWidget(pnlSiparis);
    lay->addWidget(split, 1);

    // Two runs are needed because the open orders are started from within the completion callback
    // of the back order run.
    runBO = new ErpRun(this);
    runSip = new ErpRun(this);
    // Starts with the state for "nothing chosen": the open order box hidden and the export menu
    // disabled.
    showOrgPanel(0);
}

TFormSapBoDurum::~TFormSapBoDurum() = default;

// A positive number fixes the organisation for this dialog and locks the combo; 0 or less leaves
// the choice to the user.
void TFormSapBoDurum::setOrganisation(int org)
{
    if (org <= 0) return;
    const int idx = cbOrg->findData(org);
    if (idx >= 0) cbOrg->setCurrentIndex(idx);
    cbOrg->setEnabled(false);
}

// Returns 0 when nothing is chosen, which the report methods refuse with a warning and showEvent
// takes as "do not load".
int TFormSapBoDurum::organisation() const
{
    return cbOrg->currentIndex() < 0 ? 0 : cbOrg->currentData().toInt();
}

// The typed code wins over the dealer given by the caller, and that one over the user's own
// dealer. Text of blanks only counts as empty, so clearing the box returns to the caller's dealer.
QString TFormSapBoDurum::reportDealer() const
{
    const QString box = edBayiKod->text().trimmed();
    if (!box.isEmpty()) return box;
    if (!argumentDealer.trimmed().isEmpty()) return argumentDealer.trimmed();
    return OwnDealerCode;
}

// Both runs count, because with organisation 2 one report consists of the two in sequence.
bool TFormSapBoDurum::running() const
{
    return runBO->busy() || runSip->busy();
}

// Popup mode and menu state change together: InstantPopup opens the menu on a plain click, while
// DelayedPopup leaves the click to the handler that exports the back orders.
void TFormSapBoDurum::showOrgPanel(int org)
{
    // The open-order panel and the export menu belong to the bus organisation.
    pnlSiparis->setVisible(org == 2);
    btnExcel->setPopupMode(org == 2 ? QToolButton::InstantPopup : QToolButton::DelayedPopup);
    btnExcel->menu()->setEnabled(org == 2);
}

// Can be called again for another dealer: the dataset is closed, gets its new parameters and is
// opened with them. Errors pass to the caller, which is expected to guard the call.
void TFormSapBoDurum::readBackOrders(const QString &dealer, int org)
{
    QBO->close();
    QBO->setParam(QStringLiteral("BAYI"), dealer);
    QBO->setParam(QStringLiteral("ORG"), org);
    QBO->open();
    // Puts the amount right behind the quantity: with ERFMG at index 12 it goes to 13. Should the
    // name not be found, indexOf gives -1 and the column comes first.
    gridBO->setColumnPosition(QStringLiteral("ALIS_TUTAR"), int(gridBO->fieldNames().indexOf(QStringLiteral("ERFMG"))) + 1);
    gridBO->setFooterSummary(QStringLiteral("ALIS_TUTAR"), SummaryKind::Sum, QStringLiteral("#,##0.00"));
    const QDateTime t = SelectValue(QStringLiteral("SELECT UPD_DATE FROM SP_GET_BAYIYPBO_DATE(:BAYI, :ORG)"),
                                    {{"BAYI", dealer}, {"ORG", org}}, QVariant())
                            .toDateTime();
    // Without a valid time the label is emptied, so that the time of an earlier report does not
    // stand beside the new rows.
    lblGuncelleme->setText(t.isValid() ? t.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) : QString());
}

// Leaves lblGuncelleme alone, so the time shown remains that of the back orders, which are read
// first.
void TFormSapBoDurum::readOpenOrders(const QString &dealer, int org)
{
    QSip->close();
    QSip->setParam(QStringLiteral("BAYI"), dealer);
    QSip->setParam(QStringLiteral("ORG"), org);
    QSip->open();
    gridSip->setColumnPosition(QStringLiteral("ALIS_TUTAR"), int(gridSip->fieldNames().indexOf(QStringLiteral("MIKTAR"))) + 1);
    gridSip->setFooterSummary(QStringLiteral("ALIS_TUTAR"), SummaryKind::Sum, QStringLiteral("#,##0.00"));
}

// Checks the input, empties both grids and starts the first run. Its callback reads the back
// orders and, for organisation 2, starts a second run for the open orders. The method itself does
// not read any rows.
void TFormSapBoDurum::btnBoRaporClick()
{
    // Disabling the button is not enough, since Enter in the dealer box also calls this method.
    if (running()) return;
    const int org = organisation();
    if (org <= 0) {
        ShowWarning(QStringLiteral("Organizasyon seçiniz!"));
        return;
    }
    // Both reports are emptied before the wait, so the rows of a previous dealer are not taken for
    // the new answer.
    QBO->close();
    QSip->close();
    showOrgPanel(org);
    // Fixed here and copied into the steps: changing the box or the combo during the wait does not
    // alter what is requested or read.
    const QString dealer = reportDealer();
    // The request procedure takes the organisation as the text from OrgTypeCode, the reading
    // functions take the number.
    const QString orgText = OrgTypeCode(org);
    btnBoRapor->setEnabled(false);
    // Builds a check for a given date procedure. The inner function copies its values because it
    // is called after this method has returned. A stored time equal to the request counts as
    // fresh: for a request at 10:00:05, data from 10:00:05 passes and data from 10:00:04 does not.
    // No time at all means not fresh.
    auto freshFrom = [](const QString &proc, const QString &dealer, int org) {
        return [proc, dealer, org](const QDateTime &requestTime) {
            const QDateTime t = SelectValue(QStringLiteral("SELECT UPD_DATE FROM %1(:BAYI, :ORG)").arg(proc),
                                            {{"BAYI", dealer}, {"ORG", org}}, QVariant())
                                    .toDateTime();
            return t.isValid() && t >= requestTime;
        };
    };
    ErpRun::Steps steps;
    // The request time is the one the procedure returns, not that of the PC, so a wrong local
    // clock cannot upset the comparison with UPD_DATE, which also comes from the database.
    steps.request = [dealer, orgText] {
        return SelectValue(QStringLiteral("SELECT REQ_DATE FROM SP_BAYIYPBO_REQ(:BAYI, 'ZZ', :ORG)"),
                           {{"BAYI", dealer}, {"ORG", orgText}}, QVariant())
            .toDateTime();
    };
    steps.serverWait = [] { ExecSql(QStringLiteral("SELECT SP_BAYIYPBO_REQ_WAIT()")); };
    steps.check = freshFrom(QStringLiteral("SP_GET_BAYIYPBO_DATE"), dealer, org);
    runBO->start(ErpRun::Form::Common, std::move(steps), [this, dealer, org, freshFrom](const ErpRun::Outcome &o) {
        lblSayac->setText(QString::number(o.attempts));
        // On an error nothing is read and the open orders are not tried; the button has to be
        // released here because this path ends the report.
        if (o.error) {
            btnBoRapor->setEnabled(true);
            return;
        }
        // The back orders are read also when the answer is not fresh.
        RunGuarded([&] { readBackOrders(dealer, org); });
        // For other organisations the report is complete at this point. With organisation 2 the
        // button stays disabled until the second run has ended too.
        if (org != 2) {
            btnBoRapor->setEnabled(true);
            return;
        }
        // The open orders of the same request: their own freshness against its time.
        const QDateTime requestTime = o.requestTime;
        // No second request is sent: the request step only hands back the time of the first one,
        // so both parts are measured against the same moment. Only the date procedure in the check
        // differs.
        ErpRun::Steps open;
        open.request = [requestTime] { return requestTime; };
        open.serverWait = [] { ExecSql(QStringLiteral("SELECT SP_BAYIYPBO_REQ_WAIT()")); };
        open.check = freshFrom(QStringLiteral("SP_GET_BAYIYPSDRM_DATE"), dealer, org);
        runSip->start(ErpRun::Form::Common, std::move(open), [this, dealer, org](const ErpRun::Outcome &o2) {
            btnBoRapor->setEnabled(true);
            // As with the back orders, only an error prevents the reading; an answer that is not
            // fresh is still shown.
            if (!o2.error) RunGuarded([&] { readOpenOrders(dealer, org); });
        });
    });
}

// Sends no request and does not wait: it shows what the database holds for the dealer now, with
// its time in the label.
void TFormSapBoDurum::btnSonRaporClick()
{
    const int org = organisation();
    if (org <= 0) {
        ShowWarning(QStringLiteral("Organizasyon seçiniz!"));
        return;
    }
    showOrgPanel(org);
    const QString dealer = reportDealer();
    readBackOrders(dealer, org);
    if (org == 2) readOpenOrders(dealer, org);
}

// Qt calls this at every show, so the flag keeps the automatic loading to the first one. The
// caller has to set dealer and organisation before showing the dialog.
void TFormSapBoDurum::showEvent(QShowEvent *e)
{
    EditorDialog::showEvent(e);
    if (m_shownOnce) return;
    m_shownOnce = true;
    // Showing repeats the last report, when an organisation is set.
    if (organisation() > 0) RunGuarded([this] { btnSonRaporClick(); });
}

// Enter in the dealer box starts the report, from the main keys or the keypad. Returning true
// consumes the key; otherwise the dialog would also handle it and could press its default button.
bool TFormSapBoDurum::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edBayiKod && event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            RunGuarded([this] { btnBoRaporClick(); });
            return true;
        }
    }
    return EditorDialog::eventFilter(watched, event);
}

void BoDurumGoster(const QString &dealerCode, int orgType)
{
    // Only the order rights "Y", "O" and "N" use the report.
    const QString r = CurrentUser.al_sip;
    // The length test is needed because contains looks for a substring: an empty right and "YO"
    // are both found in "YON", yet neither is one of the three letters.
    if (r.size() != 1 || !QStringLiteral("YON").contains(r)) return;
    // The loop leaves f at the dialog found, or null after the last window that is not one, so the
    // test below needs no separate flag.
    TFormSapBoDurum *f = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if ((f = dynamic_cast<TFormSapBoDurum *>(w))) break;
    // Owns only a dialog created here, which is deleted when this function returns; one that was
    // already there is used but not deleted.
    std::unique_ptr<TFormSapBoDurum> owned;
    if (!f) {
        owned = std::make_unique<TFormSapBoDurum>();
        f = owned.get();
    }
    // Both values must be set before execDialog, because showing the dialog already reads the last
    // report with them.
    f->argumentDealer = dealerCode;
    f->setOrganisation(orgType);
    Ui().execDialog(f);
}

// ---------------------------------------------------------------- account statement

TFormSapCariEkstre::TFormSapCariEkstre(QWidget *parent) : EditorWindow(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FormSapCariEkstre"));
    setWindowTitle(QStringLiteral("Online Cari Hareket Raporu"));
    // The window frees itself when closed, so ShowOnlineAccountStatement can create it without
    // keeping a pointer.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1100, 620);

    // ORG_TIP is a set of bits: 3 means both organisations and gives ORG_OM = 1 and ORG_OB = 2,
    // while 2 gives 0 and 2. This is why fillDealers compares ORG_OB with 2 and not with 1.
    QBayi = new Dataset(this);
    QBayi->setObjectName(QStringLiteral("QBayi"));
    QBayi->setReadOnly(true);
    QBayi->setSql(QStringLiteral("SELECT SER_KOD, SER_ADI2, (ORG_TIP & 1) AS ORG_OM, (ORG_TIP & 2) AS ORG_OB FROM SERVISLR"
                                 " ORDER BY SER_ADI2, SER_KOD"));

    // REQ may be null, when the latest statement is wanted; the cast gives the parameter a type
    // even then.
    QExtre = new Dataset(this);
    QExtre->setObjectName(QStringLiteral("QExtre"));
    QExtre->setReadOnly(true);
    QExtre->setSql(QStringLiteral(
        "SELECT BLDAT, BLART, BELNR, FAEDT, VBELN, SGTXT, SHKZG, WRSHB, WAERS, AUGBL, AUGDT, GSBER, JAMON, UMSKZ, XBLNR,"
        " ZUONR, HKONT, KKBER, REC_ID, DMSHB, BSTAT, BSCHL, BUDAT, BUKRS, BUZEI, GJAHR, KOART, KONTO, WVERW, ZFBDT, ZTERM,"
        " BOENO, BANK, ACCOU FROM SP_GET_EXTRE(:BAYI, CAST(:REQ AS bigint))"));
    dateField(QExtre, "BLDAT", "Belge Tarihi");
    textField(QExtre, "BLART", "Belge Türü");
    textField(QExtre, "BELNR", "Belge No");
    dateField(QExtre, "FAEDT", "Net Vade Tarihi");
    textField(QExtre, "VBELN", "Fatura No");
    textField(QExtre, "SGTXT", "Açıklama", 30);
    textField(QExtre, "SHKZG", "B/A");
    numField(QExtre, "WRSHB", "Tutar", "#,##0.00");
    textField(QExtre, "WAERS", "Para Birimi");
    QExtre->addCalculatedField(QStringLiteral("BORC"), QMetaType::Double).setDisplayLabel(QStringLiteral("Borç YTL"))
        .setDisplayFormat(QStringLiteral("#,##0.00"));
    QExtre->addCalculatedField(QStringLiteral("ALACAK"), QMetaType::Double).setDisplayLabel(QStringLiteral("Alacak YTL"))
        .setDisplayFormat(QStringLiteral("#,##0.00"));
    textField(QExtre, "AUGBL", "Denkleştirme Belge No");
    dateField(QExtre, "AUGDT", "Denkleştirme Tarihi");
    textField(QExtre, "GSBER", "İş Alanı");
    textField(QExtre, "JAMON", "Kayıt Dönemi");
    textField(QExtre, "UMSKZ", "Özel Defteri Kebir Gös.");
    textField(QExtre, "XBLNR", "Ref. Belge No");
    textField(QExtre, "ZUONR", "Tayin No");
    textField(QExtre, "HKONT", "Ana Hesap");
    textField(QExtre, "KKBER", "Kredi Kontrol");
    QExtre->addField(QStringLiteral("REC_ID"), QMetaType::LongLong).setVisible(false);
    // Hidden, but the source of both BORC and ALACAK, so it has to remain in the query.
    numField(QExtre, "DMSHB", "YTL Tutar", "#,##0.00").setVisible(false);
    // Each pair is a field name and its caption; the fields are declared but hidden from the grid.
    const char *hidden[][2] = {{"BSTAT", "Belge Durumu"},    {"BSCHL", "Kayıt Anahtarı"},        {"BUKRS", "Şirket Kodu"},
                               {"KOART", "Hesap Türü"},      {"KONTO", "Hesap No"},              {"WVERW", "Senet Kullanım Tipi"},
                               {"ZTERM", "Ödeme Koşulu"},    {"BOENO", "Harici Senet No"},       {"BANK", "Banka"},
                               {"ACCOU", "Hesap No"}};
    for (const auto &h : hidden) textField(QExtre, h[0], h[1]).setVisible(false);
    dateField(QExtre, "BUDAT", "Kayıt Tarihi").setVisible(false);
    dateField(QExtre, "ZFBDT", "Vade Hesap. Baz Tarihi").setVisible(false);
    QExtre->addField(QStringLiteral("BUZEI"), QMetaType::Int).setDisplayLabel(QStringLiteral("Muh.Kayıt Satır No")).setVisible(false);
    QExtre->addField(QStringLiteral("GJAHR"), QMetaType::Int).setDisplayLabel(QStringLiteral("Mali Yıl")).setVisible(false);
    // Debit lines ('S') show the lira amount as debit, the others its negative as credit.
    QExtre->onCalcFields = [](Dataset &ds) {
        // A line with 'S' and 150 gives BORC 150 and an empty ALACAK; one with another sign and
        // -150 gives ALACAK 150 and an empty BORC. The empty QVariant leaves the cell blank, where
        // a 0 would look like an amount.
        const double dm = ds.value(QStringLiteral("DMSHB")).toDouble();
        const bool debit = ds.value(QStringLiteral("SHKZG")).toString() == QLatin1String("S");
        ds.setValue(QStringLiteral("BORC"), debit ? QVariant(dm) : QVariant());
        ds.setValue(QStringLiteral("ALACAK"), debit ? QVariant() : QVariant(-dm));
    };
    DSExtre = new DatasetModel(QExtre, this);

    cbBayi = new QComboBox(this);
    cbBayi->setObjectName(QStringLiteral("cbBayi"));
    cbBayi->setMinimumWidth(280);
    cbOrg = new QComboBox(this);
    cbOrg->setObjectName(QStringLiteral("cbOrg"));
    fillOrgCombo(cbOrg);
    ApplyUserOrgType(cbOrg);
    connect(cbOrg, &QComboBox::currentIndexChanged, this, [this] {
        // Before the first show the dealers are not read, since showEvent fills the list anyway;
        // afterwards each change of organisation filters it anew.
        if (m_shownOnce) RunGuarded([this] { fillDealers(); });
    });
    deBas = new QDateEdit(this);
    deBas->setObjectName(QStringLiteral("deBas"));
    deBit = new QDateEdit(this);
    deBit->setObjectName(QStringLiteral("deBit"));
    for (QDateEdit *d : {deBas, deBit}) {
        d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        d->setCalendarPopup(true);
    }
    btnRapor = new QPushButton(QStringLiteral("Cari Hareket Raporu Al"), this);
    btnRapor->setObjectName(QStringLiteral("btnRapor"));
    btnSonRapor = new QPushButton(QStringLiteral("Son Raporu Tekrar Al"), this);
    btnSonRapor->setObjectName(QStringLiteral("btnSonRapor"));
    btnExcel = new QPushButton(QStringLiteral("&Excele Aktar"), this);
    btnExcel->setObjectName(QStringLiteral("btnExcel"));
    btnKapat = new QPushButton(QStringLiteral("&Kapat"), this);
    btnKapat->setObjectName(QStringLiteral("btnKapat"));
    lblSonRapor = new QLabel(this);
    lblSonRapor->setObjectName(QStringLiteral("lblSonRapor"));
    lblSonRapor->setMinimumWidth(160);
    lblSayac = new QLabel(QStringLiteral("0"), this);
    lblSayac->setObjectName(QStringLiteral("lblSayac"));
    lblAciklama = new QLabel(QStringLiteral("Açıklama :  Cari Hareket Raporu Al tıklandıktan sonra hazırlanması zaman alabilir. "
                                            "Rapor isteğinden sonra güncel rapor gelmezse birkaç saniye sonra "
                                            "\"Son Raporu Tekrar Al\" tıklayınız."),
                             this);
    lblAciklama->setObjectName(QStringLiteral("lblAciklama"));
    lblAciklama->setWordWrap(true);
    connect(btnRapor, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnRaporClick(); }); });
    connect(btnSonRapor, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnSonRaporClick(); }); });
    connect(btnExcel, &QPushButton::clicked, this, [this] { RunGuarded([this] { ExportGrid(QStringLiteral("E"), grid, false); }); });
    connect(btnKapat, &QPushButton::clicked, this, &QWidget::close);

    grid = new GridView(this, QStringLiteral("gridExtre"));
    grid->setModel(DSExtre);
    MoveDatasetWithGrid(grid, [this] { return QExtre; });

    auto *row1 = new QHBoxLayout;
    row1->addWidget(new QLabel(QStringLiteral("Bayi"), this));
    row1->addWidget(cbBayi);
    row1->addWidget(new QLabel(QStringLiteral("Org."), this));
    row1->addWidget(cbOrg);
    row1->addWidget(new QLabel(QStringLiteral("Cari Hareket Tarih Aralığı Giriniz"), this));
    row1->addWidget(deBas);
    row1->addWidget(deBit);
    row1->addStretch(1);
    auto *row2 = new QHBoxLayout;
    row2->addWidget(btnRapor);
    row2->addWidget(btnSonRapor);
    row2->addWidget(lblSayac);
    row2->addWidget(new QLabel(QStringLiteral("Son Rapor Zamanı"), this));
    row2->addWidget(lblSonRapor);
    row2->addStretch(1);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(row1);
    lay->addLayout(row2);
    lay->addWidget(lblAciklama);
    lay->addWidget(grid, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(btnExcel);
    bottom->addStretch(1);
    bottom->addWidget(btnKapat);
    lay->addLayout(bottom);

    run = new ErpRun(this);
}

TFormSapCariEkstre::~TFormSapCariEkstre() = default;

// Returns the code held as item data, not the visible text, which also contains the name. Empty
// means no dealer is chosen.
QString TFormSapCariEkstre::dealer() const
{
    return cbBayi->currentIndex() < 0 ? QString() : cbBayi->currentData().toString();
}

int TFormSapCariEkstre::organisation() const
{
    return cbOrg->currentIndex() < 0 ? 0 : cbOrg->currentData().toInt();
}

// A code that is not in the list clears the selection. The list is filled at the first show, so a
// call before that finds nothing.
void TFormSapCariEkstre::setDealer(const QString &code)
{
    cbBayi->setCurrentIndex(cbBayi->findData(code));
}

// A disabled combo keeps its organisation; the call is then ignored.
void TFormSapCariEkstre::setOrganisation(int org)
{
    if (cbOrg->isEnabled()) cbOrg->setCurrentIndex(cbOrg->findData(org));
}

bool TFormSapCariEkstre::running() const
{
    return run->busy();
}

// Refills the combo for the chosen organisation and keeps the selected dealer if it is still
// listed. The table is read once; later calls only change the filter on the open dataset.
void TFormSapCariEkstre::fillDealers()
{
    const QString keep = dealer();
    if (!QBayi->isActive()) QBayi->open();
    const int org = organisation();
    // Each column holds its bit or 0, so the values to match are 1 and 2. A dealer with ORG_TIP 3
    // passes both filters, and without an organisation all dealers are listed.
    if (org == 1) QBayi->setFilter(Dataset::fieldEquals(QStringLiteral("ORG_OM"), 1));
    else if (org == 2) QBayi->setFilter(Dataset::fieldEquals(QStringLiteral("ORG_OB"), 2));
    else QBayi->clearFilter();
    cbBayi->clear();
    for (int r = 0; r < QBayi->recordCount(); ++r) {
        const QString code = QBayi->rowValue(r, QStringLiteral("SER_KOD")).toString();
        cbBayi->addItem(code + QStringLiteral(" - ") + QBayi->rowValue(r, QStringLiteral("SER_ADI2")).toString(), code);
    }
    // Needed even when nothing was selected: addItem on the emptied combo selects the first
    // dealer, and findData returning -1 takes that back.
    cbBayi->setCurrentIndex(cbBayi->findData(keep));
}

// The dates and the dealer list are set at the first show only, so showing the window again keeps
// the user's range. Opened on the 15th, it proposes the 8th to the 15th.
void TFormSapCariEkstre::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (m_shownOnce) return;
    m_shownOnce = true;
    const QDate today = AppClock().today();
    deBas->setDate(today.addDays(-7));
    deBit->setDate(today);
    RunGuarded([this] { fillDealers(); });
}

// Reads the statement of dealer `d`: the dealer a request was made for, whatever the combo
// shows by the time its answer comes.
void TFormSapCariEkstre::readStatement(const QString &d, const QVariant &reqId)
{
    // The time is read with the same dealer and request number as the rows below, so the label
    // belongs to the statement shown. An invalid time empties the label.
    const QDateTime t = SelectValue(QStringLiteral("SELECT UPDATE_TRH FROM SP_GET_EXTRE_DATE(:BAYI, CAST(:REQ AS bigint))"),
                                    {{"BAYI", d}, {"REQ", reqId}}, QVariant())
                            .toDateTime();
    lblSonRapor->setText(t.isValid() ? t.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) : QString());
    QExtre->close();
    QExtre->setParam(QStringLiteral("BAYI"), d);
    QExtre->setParam(QStringLiteral("REQ"), reqId);
    QExtre->open();
}

// Checks the choices, empties the grid and starts one run. Unlike the back orders, the request
// yields a number, and the check and the reading both use it to find the answer to exactly this
// request.
void TFormSapCariEkstre::btnRaporClick()
{
    if (running()) return;
    const QString d = dealer();
    if (d.isEmpty()) {
        ShowWarning(QStringLiteral("Bayi seçiniz!"));
        return;
    }
    const int org = organisation();
    if (org <= 0) {
        ShowWarning(QStringLiteral("Organizasyon seçiniz!"));
        return;
    }
    QExtre->close();
    // Lets the emptied grid be painted before the request goes to the database.
    QApplication::processEvents();
    const QDateTime from(deBas->date(), QTime(0, 0));
    const QDateTime to(deBit->date(), QTime(0, 0));
    const QString orgText = OrgTypeCode(org);
    ErpRun::Steps steps;
    // Number and time come from one call, since a second call would make a second request. The
    // number goes into the member requestId because this step has to return only the time.
    steps.request = [this, d, from, to, orgText] {
        const PgResult r = MainConnection().exec(
            QStringLiteral("SELECT REQ_ID, REQ_DATE FROM SP_EXTRE_REQ(:BAYI, 'ZZ', :BAS, :BIT, :ORG)"),
            {{"BAYI", d}, {"BAS", from}, {"BIT", to}, {"ORG", orgText}});
        requestId = r.value(0, 0).toLongLong();
        return r.value(0, 1).toDateTime();
    };
    steps.serverWait = [] { ExecSql(QStringLiteral("SELECT SP_EXTRE_REQ_WAIT()")); };
    // requestId is read through this at the moment of the check; a copy taken here would be too
    // early, as the request step has not run yet. The dealer is copied, so the combo may change
    // meanwhile.
    steps.check = [this, d](const QDateTime &requestTime) {
        const QDateTime t = SelectValue(QStringLiteral("SELECT UPDATE_TRH FROM SP_GET_EXTRE_DATE(:BAYI, CAST(:REQ AS bigint))"),
                                        {{"BAYI", d}, {"REQ", requestId}}, QVariant())
                                .toDateTime();
        return t.isValid() && requestTime <= t;
    };
    btnRapor->setEnabled(false);
    // The button is released first, so every way out of the callback leaves it usable. The number
    // of attempts is shown on failure too.
    run->start(ErpRun::Form::Common, std::move(steps), [this, d](const ErpRun::Outcome &o) {
        btnRapor->setEnabled(true);
        lblSayac->setText(QString::number(o.attempts));
        if (o.error) return;
        // A statement that is not fresh is not read: the grid stays empty and the user is asked to
        // try again.
        if (!o.fresh) {
            ShowWarning(QStringLiteral("Rapor hazırlanamadı lütfen tekrar deneyiniz."));
            return;
        }
        // Uses the copied dealer together with requestId, which still belongs to this run because
        // running() has kept another from starting.
        RunGuarded([this, d] { readStatement(d, requestId); });
    });
}

// Needs a dealer only; the organisation and the date range are not passed to the query and have no
// influence on what is shown.
void TFormSapCariEkstre::btnSonRaporClick()
{
    if (dealer().isEmpty()) {
        ShowWarning(QStringLiteral("Bayi seçiniz!"));
        return;
    }
    // The dealer's latest answered statement.
    readStatement(dealer(), QVariant());
}

// Keeps to one window: an open one is brought to the front, with showNormal restoring it if it is
// minimised. A new one has no parent and loads its dealers when shown.
void ShowOnlineAccountStatement()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *f = dynamic_cast<TFormSapCariEkstre *>(w)) {
            f->showNormal();
            f->raise();
            f->activateWindow();
            return;
        }
    auto *f = new TFormSapCariEkstre;
    f->show();
}
