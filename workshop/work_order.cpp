/*
 * Shows one work order of a dealer in a window and lets users with the write right correct a fixed
 * set of its columns. ShowWorkOrder() finds or creates the window, and showOrder() first settles
 * unsaved changes, then has OpenWorkOrder load the order row, whose opening in turn opens the
 * dealer and customer rows. The editors are bound straight to these datasets, so edits live in
 * QIsEmri until post() or cancel(). Dataset signals lead back to updateState(), which refreshes
 * the buttons, the closed label and the type display. Leaving the window passes through the same
 * save question as changing orders.
 */
#include "workshop/work_order.h"

#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/db/query_helpers.h"
#include "core/dm/data_module.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "core/runtime/user_rights.h"
#include "core/ui/data_editors.h"
#include "core/ui/ui_service.h"
#include "workshop/vehicle_history.h"
#include "workshop/workshop_services.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QVBoxLayout>

// Null when no modal window is open. With one open, the new window becomes its child, because Qt
// blocks input to windows that are not descendants of the modal one.
QWidget *WorkshopWindowOwner() { return QApplication::activeModalWidget(); }

namespace {

// Hour and minute of a date-time column ("hh:mm"); the date part is kept as read.
class WoTimeEdit : public QTimeEdit {
public:
    explicit WoTimeEdit(QWidget *parent = nullptr)
        : QTimeEdit(parent), m_link(this, [this] { read(); }, [this](bool ro) { setReadOnly(ro); })
    {
        setDisplayFormat(QStringLiteral("HH:mm"));
        // setTime() in read() also emits timeChanged, so without the isReading() check merely
        // displaying a row would write to it.
        connect(this, &QTimeEdit::timeChanged, this, [this](QTime t) {
            if (m_link.isReading()) return;
            const Field *f = m_link.field();
            // Only the time part is replaced: 2024-03-05 08:15 changed to 09:40 becomes 2024-03-05
            // 09:40. A null column has no date to keep and takes day 0, giving 1899-12-30 09:40.
            QDateTime base = f && !f->isNull() ? f->asDateTime() : QDateTime(QDate(1899, 12, 30), QTime(0, 0));
            base.setTime(t);
            m_link.write(base);
        });
    }
    FieldLink &link() { return m_link; }

private:
    // A null column displays as 00:00, just like a real midnight. It stays null until the user
    // picks another time, since an unchanged value emits no timeChanged.
    void read()
    {
        const Field *f = m_link.field();
        setTime(f && !f->isNull() ? f->asDateTime().time() : QTime(0, 0));
    }
    FieldLink m_link;
};

// The order's columns that headquarters may correct.
const QStringList &woEditableColumns()
{
    // Drives both the SET list of the UPDATE and the read-only flags in the OpenWorkOrder
    // constructor, so a column added here becomes editable and saved in one step. Each name must
    // be a column of ISEMRI and serves as its own parameter name.
    static const QStringList c = [] {
        QStringList l{QStringLiteral("MOTOR_NO"), QStringLiteral("KM"), QStringLiteral("PLAKA_NO"),
                      QStringLiteral("ARAC_GIRIS_TRH"), QStringLiteral("ARAC_GIRIS_SAAT"),
                      QStringLiteral("TAHMINI_TES_TRH"), QStringLiteral("TAH_TES_SAAT"), QStringLiteral("CIKIS_TRH"),
                      QStringLiteral("GENEL_DUR"), QStringLiteral("IS_ENO"), QStringLiteral("TEKRAR")};
        for (int i = 1; i <= 10; ++i) l << QStringLiteral("MUSTALIM_%1").arg(i);
        return l;
    }();
    return c;
}

// Pairs of the code stored in IE_TIP and its caption. The list order decides the place of the
// radio buttons, and the code is what showType() compares.
const QList<QPair<QString, QString>> &woFixedTypes()
{
    static const QList<QPair<QString, QString>> t{
        {QStringLiteral("B"), QStringLiteral("P.Bakım")},       {QStringLiteral("A"), QStringLiteral("Arıza")},
        {QStringLiteral("E"), QStringLiteral("P.Bakım/Arıza")}, {QStringLiteral("H"), QStringLiteral("Hasar")},
        {QStringLiteral("P"), QStringLiteral("PDI")},           {QStringLiteral("Y"), QStringLiteral("Yol Yardımı")},
        {QStringLiteral("K"), QStringLiteral("Kontrol")},       {QStringLiteral("M"), QStringLiteral("Kampanya")},
        {QStringLiteral("G"), QStringLiteral("Garanti")}};
    return t;
}

} // namespace

// ---------------------------------------------------------------- OpenWorkOrder

OpenWorkOrder::OpenWorkOrder(QObject *parent) : QObject(parent)
{
    QIsEmri = new Dataset(this);
    QIsEmri->setObjectName(QStringLiteral("QIsEmri"));
    QIsEmri->setSql(QStringLiteral("SELECT * FROM ISEMRI WHERE SERVIS_KOD = :SERVIS_KOD AND IS_EMRI_NO = :IS_EMRI_NO"));
    QIsEmri->setParam(QStringLiteral("SERVIS_KOD"), QString());
    QIsEmri->setParam(QStringLiteral("IS_EMRI_NO"), QString());
    QString sets;
    // Each column adds "KM = :KM, " with its trailing comma, so the two stamp columns can follow
    // directly in the statement below.
    for (const QString &c : woEditableColumns()) sets += c + QStringLiteral(" = :") + c + QStringLiteral(", ");
    // The row is found by the OLD_ key parameters, and neither key column is in the SET list, so
    // saving cannot move an order to another dealer or number.
    QIsEmri->setModifySql(QStringLiteral("UPDATE ISEMRI SET ") + sets
                          + QStringLiteral("DMS_UPD_DATE = :DMS_UPD_DATE, DMS_UPD_USER = :DMS_UPD_USER "
                                           "WHERE SERVIS_KOD = :OLD_SERVIS_KOD AND IS_EMRI_NO = :OLD_IS_EMRI_NO"));
    // The field settings below are made before an order has been opened, so the fields have to be
    // described first.
    QIsEmri->describeFields();
    QIsEmri->field(QStringLiteral("ARAC_GIRIS_TRH")).setRequired(true).setDisplayLabel(QStringLiteral("Araç Giriş Trh"));
    // Locks every column the UPDATE does not write. The two stamp columns stay writable because
    // beforePost sets them, although no editor is bound to them.
    for (int i = 0; i < QIsEmri->fieldCount(); ++i) {
        Field &f = QIsEmri->fieldAt(i);
        if (!woEditableColumns().contains(f.name()) && f.name() != QLatin1String("DMS_UPD_DATE")
            && f.name() != QLatin1String("DMS_UPD_USER"))
            f.setReadOnly(true);
    }
    for (const char *f : {"TOP_TUTAR", "IS_TOP_TUTAR", "PAR_TOP_TUTAR"})
        QIsEmri->field(QLatin1String(f)).setDisplayFormat(QStringLiteral("#,##0.00"));
    // Runs with each post, whichever way the save was started, so the stamp needs no care from the
    // callers. The time comes from the server, not from the workstation clock.
    QIsEmri->beforePost = [](Dataset &d) {
        d.setValue(QStringLiteral("DMS_UPD_DATE"), ServerNow());
        d.setValue(QStringLiteral("DMS_UPD_USER"), CurrentUser.login);
    };

    QServis = new Dataset(this);
    QServis->setObjectName(QStringLiteral("QServis"));
    QServis->setSql(QStringLiteral("SELECT SER_KOD, SER_CARIKOD, SER_TEDCARI, SER_ADI, SEHIR FROM SERVISLR "
                                   "WHERE SER_KOD = :SERVIS_KOD"));
    QServis->setReadOnly(true);
    // The parameter has the name of a column of the order row, which is how the master supplies
    // it. QCari below gets SERVIS_KOD and CARI_KOD the same way; renaming a parameter would break
    // the link.
    QServis->setMaster(QIsEmri);
    QCari = new Dataset(this);
    QCari->setObjectName(QStringLiteral("QCari"));
    QCari->setSql(QStringLiteral("SELECT BAYI_KOD, CARI_KOD, FIRMA_ADI, TEL1, TEL2, TEL3, ILI, ADRES_1, ADRES_2, VD, VN "
                                 "FROM BAYICARI WHERE BAYI_KOD = :SERVIS_KOD AND CARI_KOD = :CARI_KOD"));
    QCari->setReadOnly(true);
    QCari->setMaster(QIsEmri);
    // The two detail datasets depend on the order row for their parameters, so they are opened
    // from here and not by openOrder().
    QIsEmri->afterOpen = [this](Dataset &) {
        QServis->open();
        QCari->open();
    };
}

// Replaces the loaded order without asking about unsaved edits; TFormIsEmri::showOrder() settles
// those beforehand. The details are closed before their master, and afterOpen brings them back for
// the new key.
void OpenWorkOrder::openOrder(const QString &dealerCode, const QString &workOrderNo)
{
    QServis->close();
    QCari->close();
    QIsEmri->close();
    QIsEmri->setParam(QStringLiteral("SERVIS_KOD"), dealerCode);
    QIsEmri->setParam(QStringLiteral("IS_EMRI_NO"), workOrderNo);
    QIsEmri->open();
}

// False when no row is loaded, for instance after a search that found nothing. Both parts of the
// key must match exactly, including upper and lower case, because a number is looked up together
// with its dealer.
bool OpenWorkOrder::isOrder(const QString &dealerCode, const QString &workOrderNo) const
{
    return QIsEmri->hasCurrentRow()
           && QIsEmri->value(QStringLiteral("SERVIS_KOD")).toString() == dealerCode
           && QIsEmri->value(QStringLiteral("IS_EMRI_NO")).toString() == workOrderNo;
}

// ---------------------------------------------------------------- TFormIsEmri

TFormIsEmri::TFormIsEmri(QWidget *parent) : EditorWindow(parent, Qt::Window)
{
    // The rule is asked before the window closes; a false from canLeave() keeps it open.
    setCloseRule([this] { return canLeave(); });
    setObjectName(QStringLiteral("FormIsEmri"));
    setWindowTitle(QStringLiteral("İş Emri Kayıt"));
    // The window deletes itself after closing, so a pointer to it must not be kept.
    // ShowWorkOrder() looks it up afresh by object name for this reason.
    setAttribute(Qt::WA_DeleteOnClose);
    m_order = new OpenWorkOrder(this);
    // Users without the write right only look.
    if (!canEdit()) m_order->QIsEmri->setReadOnly(true);
    // Needs m_order to exist, since the editors are bound to its datasets while they are created.
    buildLayout();
    Dataset *d = m_order->QIsEmri;
    // Editing, cancelling, reloading and changing rows all end in the same full refresh, so no
    // handler has to update the buttons itself.
    auto again = [this] { updateState(); };
    connect(d, &Dataset::stateChanged, this, again);
    connect(d, &Dataset::resetDone, this, again);
    connect(d, &Dataset::currentRowChanged, this, again);
    connect(d, &Dataset::rowChanged, this, again);
    updateState();
}

TFormIsEmri::~TFormIsEmri() = default;

bool TFormIsEmri::canEdit() const { return Rights::CanWrite(CurrentUser.isemri); }

void TFormIsEmri::buildLayout()
{
    Dataset *d = m_order->QIsEmri;
    QVBoxLayout *lay = contentLayout();

    // Search by dealer and number.
    auto *search = new QGroupBox(QStringLiteral("Aranan Bayi + İş &Emri "), this);
    search->setObjectName(QStringLiteral("PanelAra"));
    auto *sl = new QHBoxLayout(search);
    edAraBayi = new QLineEdit(search);
    edAraBayi->setObjectName(QStringLiteral("edAraBayi"));
    edAraIsEmri = new QLineEdit(search);
    edAraIsEmri->setObjectName(QStringLiteral("edAraIsEmri"));
    sl->addWidget(edAraBayi);
    sl->addWidget(edAraIsEmri);
    sl->addStretch(1);
    lblKapali = new QLabel(QStringLiteral("KAPALI İŞEMRİ"), search);
    lblKapali->setObjectName(QStringLiteral("lblKapali"));
    lblKapali->setStyleSheet(QStringLiteral("color: red; font-weight: bold; font-size: 14pt;"));
    sl->addWidget(lblKapali);
    lay->addWidget(search);
    connect(edAraBayi, &QLineEdit::returnPressed, this, [this] { edAraIsEmri->setFocus(); });
    // The codes are trimmed here because openOrder() passes them on as they are, and a pasted
    // blank would become part of the key.
    connect(edAraIsEmri, &QLineEdit::returnPressed, this, [this] {
        RunGuarded([this] { showOrder(edAraBayi->text().trimmed(), edAraIsEmri->text().trimmed()); });
    });

    auto *grid = new QGridLayout;
    lay->addLayout(grid);
    int row = 0, col = 0;
    auto place = [&](const QString &caption, QWidget *w, int span = 1) {
        // The grid is six columns wide and a field takes one cell for its caption plus its span.
        // After three plain fields col is 6, and 6 + 1 + 1 exceeds 6, so the next one wraps.
        // GENEL_DUR with span 5 fills a row exactly: 0 + 1 + 5 = 6.
        if (col + 1 + span > 6) {
            ++row;
            col = 0;
        }
        grid->addWidget(new QLabel(caption, this), row, col);
        grid->addWidget(w, row, col + 1, 1, span);
        col += 1 + span;
    };
    auto text = [&](Dataset *ds, const char *field, const QString &caption, int span = 1) {
        auto *e = new DBEdit(this);
        e->setObjectName(QStringLiteral("ed") + QLatin1String(field));
        e->setDataBinding(ds, QLatin1String(field));
        place(caption, e, span);
        // Membership in m_editors is what puts an editor under eventFilter(); one left out would
        // give no message to users without the write right.
        m_editors << e;
        return e;
    };
    auto date = [&](const char *field, const QString &caption) {
        auto *e = new DBDateEdit(this);
        e->setObjectName(QStringLiteral("ed") + QLatin1String(field));
        e->setDataBinding(d, QLatin1String(field));
        place(caption, e);
        m_editors << e;
        return e;
    };
    auto time = [&](const char *field, const QString &caption) {
        auto *e = new WoTimeEdit(this);
        e->setObjectName(QStringLiteral("ed") + QLatin1String(field));
        e->link().bind(d, QLatin1String(field));
        place(caption, e);
        m_editors << e;
        return e;
    };
    auto newRow = [&] {
        // Moves on only from a row that has something in it, so a repeated call leaves no gap.
        if (col > 0) ++row;
        col = 0;
    };

    text(d, "SERVIS_KOD", QStringLiteral("Bayi Kodu"));
    text(m_order->QServis, "SER_ADI", QStringLiteral("Bayi Adı"));
    text(m_order->QServis, "SEHIR", QStringLiteral("Şehir"));
    newRow();
    text(d, "CARI_KOD", QStringLiteral("Müşteri Kodu"));
    text(m_order->QCari, "FIRMA_ADI", QStringLiteral("Müşteri Adı"));
    text(m_order->QCari, "ILI", QStringLiteral("İli"));
    newRow();
    text(m_order->QCari, "TEL1", QStringLiteral("Tel 1"));
    text(m_order->QCari, "TEL2", QStringLiteral("Tel 2"));
    text(m_order->QCari, "TEL3", QStringLiteral("Tel 3"));
    newRow();
    text(d, "IS_EMRI_NO", QStringLiteral("İş Emri No"));
    text(d, "IS_ENO", QStringLiteral("Servis Giriş No"));
    auto *kamp = text(d, "KAMPANYA", QStringLiteral("Kampanya"));
    kamp->setEnabled(false);
    newRow();
    text(d, "ARAC_TIP", QStringLiteral("Araç Tipi"));
    text(d, "SASI_NO", QStringLiteral("Şase No"));
    text(d, "MOTOR_NO", QStringLiteral("Motor No"));
    newRow();
    text(d, "PLAKA_NO", QStringLiteral("Plaka"));
    text(d, "RENK_KOD", QStringLiteral("Renk Kodu"));
    text(d, "KM", QStringLiteral("Km"));
    newRow();
    text(d, "TESLIM_TRH", QStringLiteral("Garanti Baş.Trh."));
    text(d, "GARANTI_BITIS", QStringLiteral("Garanti Bitiş"));
    auto *iptal = new DBCheckBox(this);
    iptal->setText(QStringLiteral("İptal"));
    iptal->setObjectName(QStringLiteral("cbIPTAL"));
    // The stored letters differ between the check boxes: IPTAL uses E and H, TEKRAR further down
    // uses T and F.
    iptal->setValues(QStringLiteral("E"), QStringLiteral("H"));
    iptal->setDataBinding(d, QStringLiteral("IPTAL"));
    // The box carries its own text, so it bypasses place() and sits in the field column. After two
    // plain fields col is 4, which puts it in column 5. col is not advanced, so newRow() has to
    // follow.
    grid->addWidget(iptal, row, col + 1);
    m_editors << iptal;
    newRow();
    date("ARAC_GIRIS_TRH", QStringLiteral("Araç Giriş Trh"));
    time("ARAC_GIRIS_SAAT", QStringLiteral("Giriş Saati"));
    date("CIKIS_TRH", QStringLiteral("Araç Çıkış Trh"));
    newRow();
    date("TAHMINI_TES_TRH", QStringLiteral("İş Emri Kapanış Trh"));
    time("TAH_TES_SAAT", QStringLiteral("Kapanış Saati"));
    auto *tekrar = new DBCheckBox(this);
    tekrar->setText(QStringLiteral("Servis Tekrarı"));
    tekrar->setObjectName(QStringLiteral("cbTEKRAR"));
    tekrar->setValues(QStringLiteral("T"), QStringLiteral("F"));
    tekrar->setDataBinding(d, QStringLiteral("TEKRAR"));
    grid->addWidget(tekrar, row, col + 1);
    m_editors << tekrar;
    newRow();
    text(d, "PAR_TOP_TUTAR", QStringLiteral("Parça Toplam"));
    text(d, "IS_TOP_TUTAR", QStringLiteral("İşçilik Toplam"));
    text(d, "TOP_TUTAR", QStringLiteral("Genel Toplam"));
    newRow();
    text(d, "GENEL_DUR", QStringLiteral("Açıklama"), 5);

    // The order's type as the form knows it.
    rgIeTip = new QGroupBox(QStringLiteral("İş Emri &Tipi"), this);
    rgIeTip->setObjectName(QStringLiteral("rgIeTip"));
    auto *tl = new QGridLayout(rgIeTip);
    m_types = new QButtonGroup(this);
    // In an exclusive group Qt refuses to uncheck the checked button, and showType() must be able
    // to clear them all.
    m_types->setExclusive(false);
    int i = 0;
    for (const auto &t : woFixedTypes()) {
        auto *r = new QRadioButton(t.second, rgIeTip);
        r->setObjectName(QStringLiteral("rbTip") + t.first);
        r->setProperty("value", t.first);
        // Together with the missing focus this makes the buttons a pure display of IE_TIP; the
        // type cannot be changed by clicking or tabbing to them.
        r->setAttribute(Qt::WA_TransparentForMouseEvents);
        r->setFocusPolicy(Qt::NoFocus);
        m_types->addButton(r, i);
        // Five buttons to a row: index 6, the code K, lands in row 1, column 1.
        tl->addWidget(r, i / 5, i % 5);
        ++i;
    }
    lay->addWidget(rgIeTip);

    auto *talimat = new QGroupBox(QStringLiteral("Müşteri Talimatları"), this);
    talimat->setObjectName(QStringLiteral("PanelTalimat"));
    auto *tg = new QGridLayout(talimat);
    for (int k = 1; k <= 10; ++k) {
        auto *e = new DBEdit(talimat);
        e->setObjectName(QStringLiteral("edMUSTALIM_%1").arg(k));
        e->setDataBinding(d, QStringLiteral("MUSTALIM_%1").arg(k));
        // Two blocks of five lines, each with a number and an editor column. For k = 7 the row is
        // 6 % 5 = 1, the number is in column 2 and the editor in column 3.
        tg->addWidget(new QLabel(QString::number(k), talimat), (k - 1) % 5, ((k - 1) / 5) * 2);
        tg->addWidget(e, (k - 1) % 5, ((k - 1) / 5) * 2 + 1);
        m_editors << e;
    }
    lay->addWidget(talimat, 1);

    btnServisSonucu = addLeftButton("btnServisSonucu", QStringLiteral("S&ervis Sonucu"), [this] { btnServisSonucuClick(); });
    btnAracGecmisi = addLeftButton("btnAracGecmisi", QStringLiteral("Araç Geçmişi"), [this] { btnAracGecmisiClick(); });
    btnSakla = addButton("btnSakla", QStringLiteral("&Sakla"), [this] { btnSaklaClick(); });
    btnVazgec = addButton("btnVazgec", QStringLiteral("&Vazgeç"), [this] { btnVazgecClick(); });
    btnKapat = addCloseButton(QStringLiteral("&Kapat"));
    // Other users with the write right have no save button; their changes are saved through the
    // question in saveOrCancelPending() or by opening the service result.
    btnSakla->setVisible(Rights::IsAdministrator());

    // Typing into a field without the write right is refused with a message.
    for (QWidget *e : m_editors) {
        e->installEventFilter(this);
        // In a composite editor the keys and clicks reach an inner widget, not the editor itself,
        // so the children are watched too. Children created after this point would not be.
        for (QWidget *c : e->findChildren<QWidget *>()) c->installEventFilter(this);
    }
    resize(860, 720);
}

// Acts only for users without the write right. It decides whether the event would have changed a
// value, and if so shows the message and swallows the event by returning true; navigation, copying
// and everything else passes on.
bool TFormIsEmri::eventFilter(QObject *watched, QEvent *event)
{
    if (!canEdit() && (event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonPress)) {
        // The event may come from a child of an editor, so the search climbs the parents until it
        // meets an entry of m_editors. w ends as null when there is none.
        QWidget *w = qobject_cast<QWidget *>(watched);
        while (w && !m_editors.contains(w)) w = w->parentWidget();
        bool attempt = false;
        if (w && m_order->QIsEmri->hasCurrentRow()) {
            if (event->type() == QEvent::KeyPress) {
                auto *k = static_cast<QKeyEvent *>(event);
                attempt = !k->text().isEmpty() && k->text().at(0).isPrint();
                // Backspace, Delete and the paste shortcut change a value without producing
                // printable text, so the test above misses them.
                attempt = attempt || k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Delete
                          || (k->key() == Qt::Key_Space && qobject_cast<QCheckBox *>(w))
                          || k->matches(QKeySequence::Paste);
                // Shortcuts with Ctrl are not typing: Ctrl+A ends as no attempt, while Ctrl+V
                // stays one because it matches Paste.
                attempt = attempt && !(k->modifiers() & Qt::ControlModifier && !k->matches(QKeySequence::Paste));
            } else {
                // A click in a text, date or time field only places the cursor, but on a check box
                // it would toggle the value.
                attempt = qobject_cast<QCheckBox *>(w) != nullptr;
            }
            // Read-only columns are read-only for everyone and need no message.
            auto *edit = qobject_cast<DBEdit *>(w);
            if (edit && edit->link().field() && edit->link().field()->isReadOnly()) attempt = false;
            // The test above covers DBEdit alone, and this check box is bound to a column outside
            // woEditableColumns(), so it needs its own exception.
            if (attempt && w->objectName() == QLatin1String("cbIPTAL")) attempt = false;
        }
        if (attempt) {
            ShowWarning(QStringLiteral("Yetkiniz yok!"));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TFormIsEmri::updateState()
{
    Dataset *d = m_order->QIsEmri;
    const bool editing = d->isEditing();
    btnSakla->setEnabled(editing);
    btnVazgec->setEnabled(editing);
    // The row check comes first, so the label is hidden while no order is loaded.
    const bool closed = d->hasCurrentRow() && d->value(QStringLiteral("KAPANDI")).toString() == QLatin1String("E");
    lblKapali->setVisible(closed);
    showType();
}

void TFormIsEmri::showType()
{
    Dataset *d = m_order->QIsEmri;
    const QString tip = d->hasCurrentRow() ? d->value(QStringLiteral("IE_TIP")).toString() : QString();
    // Sets each button on its own, so the previous type is cleared in the same pass. With no row,
    // or a code that is not in woFixedTypes(), no button stays checked.
    for (QAbstractButton *b : m_types->buttons()) b->setChecked(b->property("value").toString() == tip);
}

// Returns false, with the old order still loaded, when the user cancels the question or the save
// fails. True means the query was run, not that the order was found.
bool TFormIsEmri::showOrder(const QString &dealerCode, const QString &workOrderNo)
{
    if (!saveOrCancelPending()) return false;
    m_order->openOrder(dealerCode, workOrderNo);
    edAraBayi->setText(dealerCode);
    edAraIsEmri->setText(workOrderNo);
    updateState();
    return true;
}

// True means the caller may drop the current row: nothing was being edited, or the changes were
// saved or discarded. Cancel and a failed save both return false, and the caller must then stay
// where it is.
bool TFormIsEmri::saveOrCancelPending()
{
    Dataset *d = m_order->QIsEmri;
    if (!d->isEditing()) return true;
    const Answer a = Ui().ask(MsgKind::Confirmation, QStringLiteral("Değişiklik kaydedilsin mi?"), BtnYesNoCancel);
    if (a == Answer::Yes) {
        try {
            // Only DbError is turned into a message here; other exceptions travel up to the
            // RunGuarded() of the callers.
            d->post();
        } catch (const DbError &e) {
            ShowFailure(e.message());
            return false;
        }
        return true;
    }
    if (a == Answer::No) {
        d->cancel();
        return true;
    }
    return false;
}

void TFormIsEmri::btnSaklaClick()
{
    if (m_order->QIsEmri->isEditing()) m_order->QIsEmri->post();
}

void TFormIsEmri::btnVazgecClick()
{
    if (m_order->QIsEmri->isEditing()) m_order->QIsEmri->cancel();
}

void TFormIsEmri::btnServisSonucuClick()
{
    Dataset *d = m_order->QIsEmri;
    if (!d->hasCurrentRow() || d->field(QStringLiteral("IS_EMRI_NO")).isNull()) {
        ShowWarning(QStringLiteral("Lütfen İş Emri Ser Noyu verin"));
        return;
    }
    // Pending changes are saved without a question before the lines are shown. If the post throws,
    // the other window is not opened.
    if (d->isEditing()) d->post();
    ShowWorkOrderLines(d->value(QStringLiteral("SERVIS_KOD")).toString(), d->value(QStringLiteral("IS_EMRI_NO")).toString());
}

void TFormIsEmri::btnAracGecmisiClick()
{
    Dataset *d = m_order->QIsEmri;
    // One empty value covers both no row and a null column. No save is needed first, because
    // SASI_NO is not editable and so cannot differ from the stored value.
    const QString chassis = d->hasCurrentRow() ? d->value(QStringLiteral("SASI_NO")).toString() : QString();
    if (chassis.isEmpty()) {
        ShowWarning(QStringLiteral("Lütfen Şase No Yazın"));
        return;
    }
    ShowPastWorkOrders(chassis);
}

bool TFormIsEmri::canLeave()
{
    // Starts as false so that an exception inside RunGuarded() counts as a refusal and the window
    // stays open with its data.
    bool ok = false;
    RunGuarded([&] { ok = saveOrCancelPending(); });
    if (!ok) return false;
    // Details before master, as in openOrder().
    m_order->QServis->close();
    m_order->QCari->close();
    m_order->QIsEmri->close();
    setObjectName(QString());   // a closed window is no longer the one to reuse
    return true;
}

// Reuses the open window if there is one, so at most one order is on screen through this path. A
// reused window keeps its first owner; WorkshopWindowOwner() matters only for a new one.
void ShowWorkOrder(const QString &dealerCode, const QString &workOrderNo)
{
    TFormIsEmri *f = nullptr;
    // Qt deletes a closed window later, not at once, so it can still be in this list. canLeave()
    // has cleared its name by then, and the name test skips it.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("FormIsEmri"))
            if (auto *form = qobject_cast<TFormIsEmri *>(w)) f = form;
    if (!f) f = new TFormIsEmri(WorkshopWindowOwner());
    f->show();
    f->raise();
    f->activateWindow();
    // The window is shown first, so a question about unsaved changes appears with the order it
    // concerns in view. If the user cancels it, the window simply stays on that order.
    RunGuarded([&] { f->showOrder(dealerCode, workOrderNo); });
}
