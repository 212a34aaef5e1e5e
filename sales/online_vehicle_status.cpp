/*
 * Shows the state of one dealer's vehicles as the ERP last reported it, and lets a user ask for a
 * newer report or for a change of a vehicle's state. A new report goes through ErpRun: a request
 * returns its time, the server is given time to work, and a check compares the time of the stored
 * report with that of the request. When the report is fresh, the dataset QRapor is read again for
 * the chosen dealer. The second button skips the request and reads what is stored. State changes
 * are sent from the grid's context menu and show up with a later report.
 */
#include "sales/online_vehicle_status.h"

#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/db/query_helpers.h"
#include "core/export/grid_export.h"
#include "core/forms/form_building.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "core/runtime/user_rights.h"
#include "core/services/erp_request.h"
#include "core/ui/clock.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"
#include "sales/sales_forms.h"
#include "sales/sales_services.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTreeView>

namespace {

// The report columns the grid shows, with their captions; the others stay for the column chooser.
const QList<std::pair<const char *, const char *>> &shownStatusColumns()
{
    // The names must match the result columns of SP_GET_ARACDURUM. GUMBEYTAR and GUMRUK_TAR carry
    // the same caption, so tell them apart by name.
    static const QList<std::pair<const char *, const char *>> c{
        {"WADAT_IST", "İRSALİYE TRH"},
        {"VBELN_VL", "İRSALİYE NO"},
        {"FKDAT", "FATURA TRH"},
        {"VBELN_VF", "FATURA NO"},
        {"ZZTDAT", "Nakliyeci teslimat tarihi"},
        {"ZZSDAT", "Nakliyeci sevk tarihi"},
        {"VTEXT", "Ödeme Koşul"},
        {"MLZKODU", "MALZEME KODU"},
        {"MAKTX", "MODEL"},
        {"EQUNR", "OTPA"},
        {"SASINO", "ŞASE"},
        {"MOTORNO", "MOTOR NO"},
        {"BLDAT", "TARİH"},
        {"MODELYIL", "MODEL YILI"},
        {"ZZKMDC", "KISA MODEL KODU"},
        {"GUMRUK", "GUMRUK BEYANNAME NO"},
        {"GUMBEYNO", "Gümrük Giriş Beyanname No"},
        {"GUMBEYTAR", "GUMRUK BEYANNAME TARİHİ"},
        {"GUMRUKMUD", "Gümrük Müdürlüğü Adı"},
        {"GMKTR", "Gümrük Makbuz Tarihi"},
        {"GBYTR", "Beyanname Tarihi"},
        {"GBYNO", "Gümrük/Fiktif Beyanname Numarası"},
        {"GMRKF", "Gümrük/Fiktif"},
        {"GMKNO", "Gümrük Makbuz No"},
        {"GUMRUK_TAR", "GUMRUK BEYANNAME TARİHİ"},
        {"RENKADI_1", "DIŞ RENK"},
        {"OZ_AKS_DRM", "Öz.Aks.Drm"},
        {"ARAC_DURUM", "Araç Drm.Kod"},
        {"ARAC_DTEXT", "Araç Drm.Metin"}};
    return c;
}

} // namespace

TFormSapAracDurum::TFormSapAracDurum(QWidget *parent) : EditorWindow(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FormSapAracDurum"));
    setWindowTitle(QStringLiteral("Online Araç Durum Raporu"));
    // ShowOnlineVehicleStatus creates the window without a parent, so closing it is what frees it;
    // the next call builds a new one.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1200, 640);

    QRapor = new Dataset(&MainConnection(), this);
    QRapor->setObjectName(QStringLiteral("QRapor"));
    QRapor->setSql(QStringLiteral("SELECT * FROM SP_GET_ARACDURUM(:BAYI)"));
    QRapor->setReadOnly(true);
    // The statement selects "*", so the columns are known after describeFields has asked the
    // server. The parameter gets an empty dealer first, as none is chosen yet.
    QRapor->setParam(QStringLiteral("BAYI"), QString());
    QRapor->describeFields();
    // Everything is hidden first and the listed columns are then shown with their captions. A
    // column added to the server function later therefore starts out hidden.
    for (int i = 0; i < QRapor->fieldCount(); ++i) QRapor->fieldAt(i).setVisible(false);
    for (const auto &[name, caption] : shownStatusColumns())
        QRapor->field(QLatin1String(name)).setVisible(true).setDisplayLabel(QString::fromUtf8(caption));

    cbBayi = DealerCombo(this, "cbBayi", true);
    deBas = new QDateEdit(this);
    deBas->setObjectName(QStringLiteral("deBas"));
    deBit = new QDateEdit(this);
    deBit->setObjectName(QStringLiteral("deBit"));
    for (QDateEdit *d : {deBas, deBit}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    }
    btnRapor = NamedButton(this, "btnRapor", QStringLiteral("Araç Durum Raporu Al"));
    btnSonRapor = NamedButton(this, "btnSonRapor", QStringLiteral("Son Raporu Tekrar Al"));
    // Holds the number of attempts the last finished run took.
    lblSayac = new QLabel(QStringLiteral("0"), this);
    lblSayac->setObjectName(QStringLiteral("lblSayac"));
    lblSonRapor = new QLabel(this);
    lblSonRapor->setObjectName(QStringLiteral("lblSonRapor"));
    lblSonRapor->setMinimumWidth(160);
    lblAciklama = new QLabel(QStringLiteral("Açıklama :  Araç Durum Raporu Al tıklandıktan sonra raporun hazırlanması zaman alabilir. "
                                            "Rapor isteğinden sonra güncel rapor gelmezse birkaç saniye sonra "
                                            "\"Son Raporu Tekrar Al\" tıklayınız."),
                             this);
    lblAciklama->setObjectName(QStringLiteral("lblAciklama"));
    lblAciklama->setWordWrap(true);

    auto *row1 = new QHBoxLayout;
    row1->addWidget(new QLabel(QStringLiteral("Bayi"), this));
    row1->addWidget(cbBayi);
    row1->addWidget(new QLabel(QStringLiteral("Araç Durum Tarih Aralığı Giriniz"), this));
    row1->addWidget(deBas);
    row1->addWidget(deBit);
    row1->addStretch(1);
    auto *row2 = new QHBoxLayout;
    row2->addWidget(btnRapor);
    row2->addWidget(btnSonRapor);
    row2->addWidget(lblSayac);
    row2->addWidget(new QLabel(QStringLiteral("Son Rapor Zamanı"), this));
    row2->addWidget(lblSonRapor);
    row2->addWidget(lblAciklama, 1);
    contentLayout()->addLayout(row1);
    contentLayout()->addLayout(row2);

    grid = DatasetGrid(this, "gridRapor", QRapor, false);
    ApplyFieldCaptions(grid, QRapor);
    grid->setMultiSelect(true);
    grid->treeView()->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area Qt gives this position in viewport coordinates, hence the mapping through
    // the viewport and not through the tree view itself. The menu is brought up to date for the
    // current row at each request.
    connect(grid->treeView(), &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        RunGuarded([this, p] { stateMenu()->popup(grid->treeView()->viewport()->mapToGlobal(p)); });
    });
    contentLayout()->addWidget(grid, 1);

    btnExcel = addButton("btnExcel", QStringLiteral("&Excele Aktar"), [this] { ExportGrid(QStringLiteral("E"), grid, false); });
    btnKapat = addCloseButton(QStringLiteral("Kapat"));
    connect(btnRapor, &QPushButton::clicked, this, Guarded([this] { btnRaporClick(); }));
    connect(btnSonRapor, &QPushButton::clicked, this, Guarded([this] { btnSonRaporClick(); }));

    run = new ErpRun(this);
}

TFormSapAracDurum::~TFormSapAracDurum() = default;

// The code comes from the item's data and not from the text shown. It is empty when nothing is
// chosen, which is what both report buttons test for.
QString TFormSapAracDurum::dealer() const { return cbBayi->currentData().toString(); }

void TFormSapAracDurum::setDealer(const QString &code) { SelectDealer(cbBayi, code); }

bool TFormSapAracDurum::running() const { return run->busy(); }

// The date range is set at the first show: on 15.03 it becomes 08.03 to 15.03. Later shows keep
// the dates the user has entered.
void TFormSapAracDurum::showEvent(QShowEvent *e)
{
    EditorWindow::showEvent(e);
    if (m_shownOnce) return;
    m_shownOnce = true;
    const QDate today = AppClock().today();
    deBas->setDate(today.addDays(-7));
    deBit->setDate(today);
}

// Writes when the dealer's stored report was made. Without a valid time the label is emptied, so
// the time of a dealer chosen earlier does not stay on screen.
void TFormSapAracDurum::showReportTime()
{
    const QDateTime t = SelectValue(QStringLiteral("SELECT UPD_DATE FROM SP_GET_ARACDURUM_DATE(:BAYI)"), {{QStringLiteral("BAYI"), dealer()}},
                                    QVariant())
                            .toDateTime();
    lblSonRapor->setText(t.isValid() ? t.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) : QString());
}

// Only the dealer is passed here. The date range belongs to the request and has no effect on
// reading a stored report.
void TFormSapAracDurum::readReport()
{
    QRapor->close();
    QRapor->setParam(QStringLiteral("BAYI"), dealer());
    QRapor->open();
}

void TFormSapAracDurum::btnRaporClick()
{
    if (dealer().isEmpty()) {
        ShowWarning(QStringLiteral("Bayi seçiniz!"));
        return;
    }
    // A second request is ignored while one is under way.
    if (running()) return;
    // The old report is taken off the grid before the request, so it cannot be mistaken for the
    // new one; processEvents lets the emptied grid be painted first.
    QRapor->close();
    QApplication::processEvents();
    // The dealer and the dates are copied into the steps, so changing the boxes while the request
    // runs does not alter what is asked or checked.
    const QString d = dealer();
    const QDateTime from(deBas->date(), QTime(0, 0));
    const QDateTime to(deBit->date(), QTime(0, 0));
    ErpRun::Steps steps;
    // The returned time is the yardstick that the check step compares the report with.
    steps.request = [d, from, to] {
        return SelectValue(QStringLiteral("SELECT REQ_DATE FROM SP_ARACDURUM_REQ(:BAYI, 'ZZ', :BAS, :BIT)"),
                           {{QStringLiteral("BAYI"), d}, {QStringLiteral("BAS"), from}, {QStringLiteral("BIT"), to}}, QVariant())
            .toDateTime();
    };
    steps.serverWait = [] { ExecSql(QStringLiteral("SELECT SP_ARACDURUM_REQ_WAIT()")); };
    // The report counts as fresh when its time is not before the request's. For a request at
    // 10:15:00 a report of 10:14:59 is still the old one, and one of 10:15:00 is accepted. A
    // dealer without a report time stays not fresh. The label is updated at each check, also when
    // the answer is no.
    steps.check = [this, d](const QDateTime &requestTime) {
        const QDateTime t = SelectValue(QStringLiteral("SELECT UPD_DATE FROM SP_GET_ARACDURUM_DATE(:BAYI)"), {{QStringLiteral("BAYI"), d}},
                                        QVariant())
                                .toDateTime();
        lblSonRapor->setText(t.isValid() ? t.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) : QString());
        return t.isValid() && requestTime <= t;
    };
    btnRapor->setEnabled(false);
    run->start(ErpRun::Form::Common, std::move(steps), [this](const ErpRun::Outcome &o) {
        // Comes before the early returns below, so the button works again however the run ended.
        btnRapor->setEnabled(true);
        lblSayac->setText(QString::number(o.attempts));
        // Neither a failed run nor one without a fresh report gets as far as readReport.
        if (o.error) return;
        if (!o.fresh) {
            ShowWarning(QStringLiteral("Rapor hazırlanamadı lütfen tekrar deneyiniz."));
            return;
        }
        // This callback runs after the button's own guarded call has returned, so the read needs a
        // guard of its own.
        RunGuarded([this] { readReport(); });
    });
}

void TFormSapAracDurum::btnSonRaporClick()
{
    if (dealer().isEmpty()) {
        ShowWarning(QStringLiteral("Bayi seçiniz!"));
        return;
    }
    showReportTime();
    readReport();
}

// The menu is built once and then reused; the part below the block runs at each call and sets what
// the current row allows.
QMenu *TFormSapAracDurum::stateMenu()
{
    if (!m_menu) {
        m_menu = new QMenu(this);
        m_menu->setObjectName(QStringLiteral("PopupDurum"));
        QAction *onTheWay = m_menu->addAction(QStringLiteral("Statü Bayi Yolda Yap"));
        onTheWay->setObjectName(QStringLiteral("StatuBayiYolda"));
        QAction *atDealer = m_menu->addAction(QStringLiteral("Statü Bayide Yap"));
        atDealer->setObjectName(QStringLiteral("StatuBayide"));
        connect(onTheWay, &QAction::triggered, this, Guarded([this] { changeState(2); }));
        connect(atDealer, &QAction::triggered, this, Guarded([this] { changeState(3); }));
    }
    // Trimmed because the codes are compared exactly. Without a current row the state is empty and
    // both actions are disabled.
    const QString state = QRapor->hasCurrentRow() ? QRapor->value(QStringLiteral("ARAC_DURUM")).toString().trimmed() : QString();
    const bool may = Rights::CanWrite(CurrentUser.diger03);
    // The actions are addressed by position: 0 is the first one added (state 2), 1 the second
    // (state 3). Keep that order when adding another.
    m_menu->actions().at(0)->setEnabled(may && state == QLatin1String("BY"));
    m_menu->actions().at(1)->setEnabled(may && state == QLatin1String("YL"));
    return m_menu;
}

void TFormSapAracDurum::changeState(int state)
{
    // The menu's conditions are tested again, since this method is public and can be called
    // without the menu.
    if (!QRapor->hasCurrentRow() || !Rights::CanWrite(CurrentUser.diger03)) return;
    const QString current = QRapor->value(QStringLiteral("ARAC_DURUM")).toString().trimmed();
    if ((state == 2 && current != QLatin1String("BY")) || (state == 3 && current != QLatin1String("YL"))) return;
    // Without a value from the server the result is 0, which matches none of the messages below.
    // QRapor is not read again here, so the row keeps its old code until the next report.
    const int result = SelectValue(QStringLiteral("SELECT SONUC FROM SP_INS_ARACBAYIDURUM(:BAYI, :OTPA, :DURUM)"),
                                   {{QStringLiteral("BAYI"), QRapor->value(QStringLiteral("BAYI_KOD"))},
                                    {QStringLiteral("OTPA"), QRapor->value(QStringLiteral("EQUNR"))},
                                    {QStringLiteral("DURUM"), state}},
                                   0)
                           .toInt();
    if (result == -2) ShowError(QStringLiteral("Otpa ve/veya Bayi tanımsız"));
    else if (result == -1) ShowError(QStringLiteral("Talep daha önce yapılmış. Lütfen daha sonra araç durumu sorgulayıp deneyiniz!"));
    else if (result == 1) ShowInfo(QStringLiteral("Talebiniz iletildi."));
}

void ShowOnlineVehicleStatus()
{
    // Users whose `diger03` is "H" get no window at all.
    if (CurrentUser.diger03 == QLatin1String("H")) return;
    // One window serves all calls: an open one is restored if minimised and brought to the front
    // with its dealer and report kept.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *f = qobject_cast<TFormSapAracDurum *>(w)) {
            f->showNormal();
            f->raise();
            f->activateWindow();
            return;
        }
    auto *f = new TFormSapAracDurum;
    f->show();
}
