/*
 * Lists currencies on the left and the dated buying and selling rates of the current one on the
 * right, for upkeep or for picking a rate. QDoviz is the master of QKur, so moving in the left
 * grid decides which rates are shown. showEvent opens both datasets and done closes them, which
 * lets one dialog object be shown repeatedly. CreateTFormDoviz supplies the long-lived dialog,
 * while PickExchangeRate runs a temporary one in picker mode and returns the selling rate that
 * btnSecClick stored.
 */
#include "parts/currencies.h"

#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_cursor.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "core/runtime/user_rights.h"
#include "core/ui/clock.h"
#include "core/ui/ui_service.h"
#include "parts/parts_services.h"
#include "parts/parts_text.h"
#include "parts/type_ahead.h"

#include <QApplication>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimeEdit>
#include <QTreeView>
#include <QVBoxLayout>

TFormDoviz::TFormDoviz(QWidget *parent) : EditorDialog(parent)
{
    setObjectName(QStringLiteral("FormDoviz"));
    setWindowTitle(QStringLiteral("Kur Değerleri"));
    resize(760, 480);

    QDoviz = new Dataset(this);
    QDoviz->setObjectName(QStringLiteral("QDoviz"));
    QDoviz->setSql(QStringLiteral("SELECT DOVIZ_KODU, DOVIZ_ADI FROM DOVIZ ORDER BY DOVIZ_KODU"));
    QDoviz->setReadOnly(true);
    QDoviz->addField(QStringLiteral("DOVIZ_KODU"), QMetaType::QString).setDisplayLabel(QStringLiteral("Döviz Kodu")).setDisplayWidth(10);
    QDoviz->addField(QStringLiteral("DOVIZ_ADI"), QMetaType::QString).setDisplayLabel(QStringLiteral("Döviz Adı")).setDisplayWidth(20);

    QKur = new Dataset(this);
    QKur->setObjectName(QStringLiteral("QKur"));
    QKur->setSql(QStringLiteral("SELECT DOVIZ_KODU, TARIH, TLDEGERI_ALIS, TLDEGERI_SATIS FROM KURDEGER"
                                " WHERE DOVIZ_KODU = :DOVIZ_KODU ORDER BY TARIH"));
    QKur->addField(QStringLiteral("DOVIZ_KODU"), QMetaType::QString).setVisible(false);
    QKur->addField(QStringLiteral("TARIH"), QMetaType::QDateTime)
        .setDisplayLabel(QStringLiteral("Kur Tarihi")).setDisplayFormat(QStringLiteral("dd.MM.yy HH:mm")).setDisplayWidth(14);
    QKur->addField(QStringLiteral("TLDEGERI_ALIS"), QMetaType::Double)
        .setDisplayLabel(QStringLiteral("Alış TL Değeri ")).setDisplayFormat(QStringLiteral("#,#")).setDisplayWidth(12);
    QKur->addField(QStringLiteral("TLDEGERI_SATIS"), QMetaType::Double)
        .setDisplayLabel(QStringLiteral("Satış TL Değeri")).setDisplayFormat(QStringLiteral("#,#")).setDisplayWidth(12);
    QKur->setInsertSql(QStringLiteral("INSERT INTO KURDEGER (DOVIZ_KODU, TARIH, TLDEGERI_ALIS, TLDEGERI_SATIS)"
                                      " VALUES (:DOVIZ_KODU, :TARIH, :TLDEGERI_ALIS, :TLDEGERI_SATIS)"));
    // The date is part of the key and can itself be edited, so the row is found by its OLD_
    // values. Moving a rate from 09:00 to 10:00 searches for 09:00 and writes 10:00.
    QKur->setModifySql(QStringLiteral("UPDATE KURDEGER SET TARIH = :TARIH, TLDEGERI_ALIS = :TLDEGERI_ALIS,"
                                      " TLDEGERI_SATIS = :TLDEGERI_SATIS"
                                      " WHERE DOVIZ_KODU = :OLD_DOVIZ_KODU AND TARIH = :OLD_TARIH"));
    QKur->setDeleteSql(QStringLiteral("DELETE FROM KURDEGER WHERE DOVIZ_KODU = :OLD_DOVIZ_KODU AND TARIH = :OLD_TARIH"));
    // The master row supplies the :DOVIZ_KODU parameter of the rate query.
    QKur->setMaster(QDoviz);
    // Entering rates needs the rates right "Y"; others only look and pick.
    QKur->setReadOnly(!Rights::CanWrite(CurrentUser.dov_kur));
    // The two default editors are created further down. That is fine because the lambda reads them
    // when a row is added, and it then takes whatever date and time the user has set there.
    QKur->onNewRecord = [this](Dataset &ds) {
        ds.setValue(QStringLiteral("DOVIZ_KODU"), QDoviz->value(QStringLiteral("DOVIZ_KODU")));
        ds.setValue(QStringLiteral("TARIH"), QDateTime(edVarsayilanTarih->date(), edVarsayilanSaat->time()));
    };
    QKur->onPostError = [](Dataset &ds, const DbError &) {
        ShowError(QStringLiteral("Aynı Tarihli Döviz Değeri Vardı. Bu Yüzden Kaydedilmedi."));
        // The rejected entry is dropped, so the dataset does not stay in edit mode on a row that
        // could not be stored.
        ds.cancel();
        return Dataset::PostErrorAction::Abort;
    };

    DSDoviz = new DatasetModel(QDoviz, this);
    DSKur = new DatasetModel(QKur, this);
    // Model and grid both follow the dataset's read-only state, so a user without the right cannot
    // start an edit from the grid.
    DSKur->setEditable(!QKur->isReadOnly());

    gridDoviz = new GridView(this, QStringLiteral("gridDoviz"));
    gridDoviz->setModel(DSDoviz);
    LinkGridCursor(gridDoviz, QDoviz);
    gridKur = new GridView(this, QStringLiteral("gridKur"));
    gridKur->setModel(DSKur);
    gridKur->setEditable(!QKur->isReadOnly());
    LinkGridCursor(gridKur, QKur);

    // The search object is given no parent, so the destructor deletes it.
    search = new TypeAheadSearch(QDoviz, QStringLiteral("DOVIZ_KODU"));
    lblAranan = new QLabel(this);
    lblAranan->setObjectName(QStringLiteral("lblAranan"));
    lblAranan->setVisible(false);
    search->textChanged = [this](const QString &t) {
        lblAranan->setText(QStringLiteral("Aranan : ") + t);
        lblAranan->setVisible(true);
    };
    // Key presses arrive at the inner tree views, not at the GridView wrappers, so the filter is
    // installed there.
    gridDoviz->treeView()->installEventFilter(this);
    gridKur->treeView()->installEventFilter(this);

    lblDovizKodu = new QLabel(this);
    lblDovizKodu->setObjectName(QStringLiteral("lblDovizKodu"));
    connect(QDoviz, &Dataset::currentRowChanged, this,
            [this](int) { lblDovizKodu->setText(QDoviz->value(QStringLiteral("DOVIZ_KODU")).toString()); });

    edVarsayilanTarih = new QDateEdit(this);
    edVarsayilanTarih->setObjectName(QStringLiteral("edVarsayilanTarih"));
    edVarsayilanTarih->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    edVarsayilanTarih->setCalendarPopup(true);
    edVarsayilanSaat = new QTimeEdit(this);
    edVarsayilanSaat->setObjectName(QStringLiteral("edVarsayilanSaat"));
    edVarsayilanSaat->setDisplayFormat(QStringLiteral("HH:mm"));

    btnSec = new QPushButton(QStringLiteral("Seç"), this);
    btnSec->setObjectName(QStringLiteral("btnSec"));
    // Shown by setPicker. showEvent also uses its visibility as the sign that the dialog is
    // picking a rate.
    btnSec->setVisible(false);
    btnKapat = new QPushButton(QStringLiteral("&Kapat"), this);
    btnKapat->setObjectName(QStringLiteral("btnKapat"));
    // Without this, Enter in the dialog could press one of these buttons and close it.
    for (QPushButton *b : {btnSec, btnKapat}) b->setAutoDefault(false);
    connect(btnSec, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnSecClick(); }); });
    connect(btnKapat, &QPushButton::clicked, this, &QDialog::reject);

    auto *left = new QVBoxLayout;
    left->addWidget(gridDoviz, 1);
    left->addWidget(lblAranan);
    auto *right = new QVBoxLayout;
    right->addWidget(lblDovizKodu);
    right->addWidget(gridKur, 1);
    auto *def = new QHBoxLayout;
    def->addWidget(new QLabel(QStringLiteral("Kur Değeri Kayıt için Varsayılan Tarih"), this));
    def->addWidget(edVarsayilanTarih);
    def->addWidget(edVarsayilanSaat);
    def->addStretch(1);
    right->addLayout(def);
    auto *grids = new QHBoxLayout;
    grids->addLayout(left, 2);
    grids->addLayout(right, 3);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(btnSec);
    bottom->addWidget(btnKapat);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(grids, 1);
    lay->addLayout(bottom);
}

TFormDoviz::~TFormDoviz()
{
    delete search;
}

void TFormDoviz::setPicker(bool on)
{
    btnSec->setVisible(on);
}

// Returns the first row whose time is not before now, or the last row when all are in the past,
// and -1 for an empty list. The times must be ascending, which the query's ORDER BY TARIH
// provides. With rates at 09:00, 12:00 and 15:00, 12:00 gives row 1, 13:00 gives row 2 and 16:00
// also gives row 2.
int TFormDoviz::nearestRateRow(const QVector<QDateTime> &times, const QDateTime &now)
{
    if (times.isEmpty()) return -1;
    for (int i = 0; i < times.size(); ++i)
        if (times[i] >= now) return i;
    return int(times.size()) - 1;
}

void TFormDoviz::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Loads once per opening; done clears the flag so that the next showing reads fresh data.
    if (m_opened) return;
    m_opened = true;
    RunGuarded([this] {
        QDoviz->open();
        QKur->open();
        // Locating the currency moves the master row, so the rates read below belong to the wanted
        // currency. If ARAMA is empty or not found, the cursor is left where opening put it.
        if (btnSec->isVisible() && !ARAMA.isEmpty() && QDoviz->locate(QStringLiteral("DOVIZ_KODU"), ARAMA, Dataset::CaseInsensitive)) {
            QVector<QDateTime> times;
            const int idx = QKur->field(QStringLiteral("TARIH")).index();
            for (int r = 0; r < QKur->recordCount(); ++r) times << QKur->rowValue(r, idx).toDateTime();
            const int row = nearestRateRow(times, AppClock().now());
            if (row >= 0) QKur->setRecNo(row);
        }
    });
    const QDateTime now = AppClock().now();
    edVarsayilanTarih->setDate(now.date());
    // Seconds are dropped: 14:37:52 becomes 14:37:00. New rates thus get a time that matches the
    // minutes shown in the editor and the grid.
    edVarsayilanSaat->setTime(QTime(now.time().hour(), now.time().minute()));
}

void TFormDoviz::btnSecClick()
{
    // A rate still being typed is posted before it is picked.
    if (QKur->isEditing()) QKur->post();
    if (!QKur->hasCurrentRow()) return;
    // The value has to be copied before accept(), because that leads to done, which closes QKur.
    DovizKuruTL = QKur->value(QStringLiteral("TLDEGERI_SATIS")).toDouble();
    accept();
}

// Both accept and reject end here, so an edit still open is posted whichever way the dialog is
// left. Posting comes before the datasets are closed, and the detail dataset is closed before its
// master.
void TFormDoviz::done(int r)
{
    if (QKur->isEditing()) RunGuarded([this] { QKur->post(); });
    QKur->close();
    QDoviz->close();
    m_opened = false;
    EditorDialog::done(r);
}

// Returning true swallows the key, so the tree view does not act on it as well. Keys in the
// currency grid go to the type-ahead search first; Insert and Ctrl+Delete in the rate grid work
// only when rates may be edited.
bool TFormDoviz::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (watched == gridDoviz->treeView()) {
            if (search->key(k)) return true;
        } else if (watched == gridKur->treeView() && !QKur->isReadOnly()) {
            // The modifiers must be exactly none here, whereas the delete test below merely needs
            // Ctrl among them, so Ctrl+Shift+Delete also asks.
            if (k->key() == Qt::Key_Insert && k->modifiers() == Qt::NoModifier) {
                RunGuarded([this] { QKur->append(); });
                return true;
            }
            if (k->key() == Qt::Key_Delete && (k->modifiers() & Qt::ControlModifier)) {
                RunGuarded([this] {
                    // This leaves the lambda only; the key is still swallowed when there is no row
                    // to delete.
                    if (!QKur->hasCurrentRow()) return;
                    if (Ui().ask(MsgKind::Confirmation, QStringLiteral("Kayıt Silinsin mi?"), BtnYesNoCancel) == Answer::Yes)
                        QKur->deleteRecord();
                });
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

QDialog *CreateTFormDoviz(QWidget *owner)
{
    // One form per program run, found again by its name.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = dynamic_cast<TFormDoviz *>(w); d && w->objectName() == QLatin1String("FormDoviz")) return d;
    // The owner matters just for a newly built dialog; when one is found above, the argument is
    // not used.
    auto *f = new TFormDoviz(owner);
    f->setAttribute(Qt::WA_DeleteOnClose);
    return f;
}

std::optional<double> PickExchangeRate(QWidget *owner, const QString &currency)
{
    TFormDoviz f(owner);
    // Picker mode and ARAMA must both be set before the dialog runs, since showEvent reads them to
    // place the cursor.
    f.setPicker(true);
    f.ARAMA = currency;
    // Any way out other than picking returns no value, which callers can tell apart from a rate of
    // 0.
    if (Ui().execDialog(&f) != QDialog::Accepted) return std::nullopt;
    return f.DovizKuruTL;
}
