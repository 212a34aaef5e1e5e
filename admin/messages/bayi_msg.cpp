/*
 * Shows the dealer messages of BAYIMSG in a list with an optional read log, and edits one message
 * at a time in a modal dialog. The list passes a message id, or -1 for a new message, to
 * ShowDealerMessageEditor, and a result of 1 makes it query again. In the editor, controls and
 * buttons change the one row held by QMsgEdit, and nothing reaches the table before btnKaydetClick
 * posts it. DealerMessageWriteAllowed is asked before the dialog opens, when the row goes into
 * edit and again at the post. m_guard marks changes made by the editor's own code, so that its
 * signal handlers let them pass.
 */
#include "admin/messages/bayi_msg.h"

#include "admin/admin_services.h"
#include "core/app/application.h"
#include "core/data/value_lists.h"
#include "core/db/dataset.h"
#include "core/db/query_helpers.h"
#include "core/dm/data_module.h"
#include "core/forms/form_building.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_view.h"
#include "core/masterdata/admin_common.h"
#include "core/runtime/runtime_state.h"
#include "core/ui/data_editors.h"
#include "core/ui/ui_service.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Stored in MSG_BAYI or MSG_USR to address a message to everyone. The first row of QBayiList
// repeats this text as an SQL literal of exactly 11 characters, so both must be changed together,
// or the dealer box finds no entry for it.
const QString kAll = QStringLiteral("_ALL_USERS_");

// Both dialogs call this in their constructors before they refer to the lists by name. A second
// call puts the same pairs under the same names again.
void registerMessageLists()
{
    ValueLists &v = ValueLists::instance();
    // Short captions for the grid's MSG_CINS column. Both passive codes read "Pasif" here, while
    // cxMsgCins tells them apart in the editor by whether the message counts in the report.
    v.put(QStringLiteral("cxMsgTurList"),
          ValueLists::pairs({{0, QStringLiteral("Normal")}, {1, QStringLiteral("Dikkat")}, {2, QStringLiteral("Uyarı")},
                             {3, QStringLiteral("Ana Ekran")}, {4, QStringLiteral("Popup")}, {103, QStringLiteral("Pasif")},
                             {100, QStringLiteral("Pasif")}}));
    v.put(QStringLiteral("cxMsgModulList"),
          ValueLists::pairs({{99, QStringLiteral("Genel")}, {1, QStringLiteral("Servis")}, {2, QStringLiteral("Satış")},
                             {3, QStringLiteral("Muhasebe")}}));
    // The editor's choices for MSG_TIP. They differ from the grid's cxMsgModulList, which also has
    // a caption for code 3, so a message with that code is named in the list but has no entry
    // here.
    v.put(QStringLiteral("cxMsgModul"),
          ValueLists::pairs({{99, QStringLiteral("Satış+Servis")}, {1, QStringLiteral("Servis")}, {2, QStringLiteral("Satış")}}));
    v.put(QStringLiteral("cxMsgCins"),
          ValueLists::pairs({{0, QStringLiteral("Normal")}, {1, QStringLiteral("Dikkat (Mavi)")},
                             {2, QStringLiteral("Uyarı (Kırmızı)")}, {3, QStringLiteral("Ana Ekran")},
                             {4, QStringLiteral("Popup")}, {103, QStringLiteral("Pasif (Rapora Dahil)")},
                             {100, QStringLiteral("Pasif (Rapor Dışı)")}}));
}

} // namespace

// Either condition is enough: the user type "A", or "Y" in diger16. The comparison is exact, so a
// lower-case letter gives no right.
bool DealerMessageWriteAllowed(const t_user &u)
{
    return u.u_type == QLatin1String("A") || u.diger16 == QLatin1String("Y");
}

// --- the list ---

TFormBayiMsgList::TFormBayiMsgList(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormBayiMsgList"));
    setWindowTitle(QStringLiteral("Bayi Mesajları"));
    // Closing the window also deletes it, and with it the datasets and models that are its
    // children, so no pointer to the form may be kept past the close.
    setAttribute(Qt::WA_DeleteOnClose);
    registerMessageLists();
    resize(1000, 560);

    QMsg = new Dataset(this);
    QMsg->setObjectName(QStringLiteral("QMsg"));
    // AKTIF = 0 switches the filter off; with 1, kinds of 100 and above are left out. A message
    // with no kind counts as 0 and so stays among the active ones. The left joins keep messages
    // whose sender or dealer code has no match, as can be the case for "_ALL_USERS_".
    QMsg->setSql(QStringLiteral(
        "SELECT m.MSG_ID, m.MSG_CINS, p.PERS_NAME, m.MSG_BAYI, s.SER_ADI2, m.MSG_USR, m.MSG_TIP, m.MSG_KONU, m.MSG_TEXT,\n"
        "  m.MSG_LOGDATE, m.MSG_BDATE, m.MSG_EDATE\n"
        "FROM BAYIMSG m LEFT JOIN PERSONEL p ON p.PERS_ID = m.MSG_PERS_ID LEFT JOIN SERVISLR s ON s.SER_KOD = m.MSG_BAYI\n"
        "WHERE (:AKTIF = 0 OR COALESCE(m.MSG_CINS, 0) < 100)\n"
        "ORDER BY m.MSG_ID DESC"));
    QReadLog = new Dataset(this);
    QReadLog->setObjectName(QStringLiteral("QReadLog"));
    QReadLog->setSql(QStringLiteral("SELECT * FROM SP_GET_MESSAGE_READ_LOG(:MSG_ID)"));
    DS_Msg = new DatasetModel(QMsg, this);
    DS_ReadLog = new DatasetModel(QReadLog, this);

    auto *root = new QVBoxLayout(this);
    cbAktif = new QCheckBox(QStringLiteral("Aktif Mesajlar"), this);
    cbAktif->setObjectName(QStringLiteral("cbAktif"));
    cbAktif->setChecked(true);
    root->addWidget(cbAktif);
    cxGrid1 = new GridView(this, QStringLiteral("cxGrid1"));
    cxGrid1->setModel(DS_Msg);
    DS_Msg->bindView(cxGrid1->treeView());
    root->addWidget(cxGrid1, 3);
    PanelLog = new QWidget(this);
    PanelLog->setObjectName(QStringLiteral("PanelLog"));
    auto *ll = new QVBoxLayout(PanelLog);
    ll->setContentsMargins(0, 0, 0, 0);
    cxGridLog = new GridView(PanelLog, QStringLiteral("cxGridLog"));
    cxGridLog->setModel(DS_ReadLog);
    DS_ReadLog->bindView(cxGridLog->treeView());
    ll->addWidget(cxGridLog);
    PanelLog->hide();
    root->addWidget(PanelLog, 2);
    auto *bar = new QHBoxLayout;
    btnYeni = AddFormButton(this, bar, "btnYeni", QStringLiteral("Yeni"), [this] { btnYeniClick(); });
    btnGor = AddFormButton(this, bar, "btnGor", QStringLiteral("Gör/Değiştir"), [this] { btnGorClick(); });
    btnLog = AddFormButton(this, bar, "btnLog", QStringLiteral("Okundu Logu Göster"), [this] { btnLogClick(); });
    bar->addStretch();
    btnKapat = AddFormButton(this, bar, "btnKapat", QStringLiteral("Kapat"), [this] { close(); });
    root->addLayout(bar);

    connect(cbAktif, &QCheckBox::toggled, this, [this] { run([this] { openList(); }); });
    run([this] { openList(); });
}

void TFormBayiMsgList::run(const std::function<void()> &step) { RunGuarded(step); }

// Runs the list query with the present state of the check box. The captions, value lists and
// formats are applied after open(), since they are set on the fields of the opened result, and
// they are set anew on every call. The current row is not kept; a caller that needs it must find
// it again.
void TFormBayiMsgList::openList()
{
    QMsg->close();
    QMsg->setParam(QStringLiteral("AKTIF"), cbAktif->isChecked() ? 1 : 0);
    QMsg->open();
    Dataset &m = *QMsg;
    const auto label = [&](const char *f, const QString &caption) -> Field & {
        return m.field(QLatin1String(f)).setDisplayLabel(caption);
    };
    label("MSG_ID", QStringLiteral("Id"));
    label("MSG_CINS", QStringLiteral("Türü")).setValueList(QStringLiteral("cxMsgTurList"));
    label("PERS_NAME", QStringLiteral("Norva Personel"));
    label("MSG_BAYI", QStringLiteral("Bayi"));
    label("SER_ADI2", QStringLiteral("Bayi Adı"));
    label("MSG_USR", QStringLiteral("Bayi Kullanıcısı"));
    label("MSG_TIP", QStringLiteral("Modül")).setValueList(QStringLiteral("cxMsgModulList"));
    label("MSG_KONU", QStringLiteral("Konu"));
    label("MSG_TEXT", QStringLiteral("Mesaj")).setDisplayWidth(40);
    label("MSG_LOGDATE", QStringLiteral("Kayıt Tarihi")).setDisplayFormat(QStringLiteral("dd.MM.yyyy HH:mm"));
    label("MSG_BDATE", QStringLiteral("Geçerlilik Baş."));
    label("MSG_EDATE", QStringLiteral("Geçerlilik Bit."));
    // isVisible() is false as long as the dialog itself is not on screen, so the open log dataset
    // is tested as well. The log is then queried again for the message that is current after the
    // reload. In the constructor's first call neither condition holds and the log stays closed.
    if (PanelLog->isVisible() || QReadLog->isActive()) {
        QReadLog->setMaster(QMsg);
        QReadLog->close();
        QReadLog->setParam(QStringLiteral("MSG_ID"), QMsg->value(QStringLiteral("MSG_ID")));
        QReadLog->open();
    }
}

void TFormBayiMsgList::btnYeniClick()
{
    // -1 asks for a new message. Unless the editor was accepted, the list is neither queried again
    // nor moved.
    if (ShowDealerMessageEditor(-1) != 1) return;
    openList();
    // The new message has the largest id: the first row of the newest-first list.
    QMsg->first();
}

void TFormBayiMsgList::btnGorClick()
{
    if (QMsg->isEmpty()) return;
    // The id is taken before openList() closes the dataset, because the current row is lost there.
    // locate() may find nothing afterwards: with "Aktif Mesajlar" ticked, a message that was just
    // made passive is no longer in the result.
    const QVariant id = QMsg->value(QStringLiteral("MSG_ID"));
    if (ShowDealerMessageEditor(id.toInt()) != 1) return;
    openList();
    QMsg->locate(QStringLiteral("MSG_ID"), id);
}

void TFormBayiMsgList::btnLogClick()
{
    // isHidden() tells whether the panel itself was hidden, whatever the state of the window, so
    // the button works as a switch. The log is opened before its captions are set, as they need
    // the fields of the opened result.
    if (PanelLog->isHidden()) {
        QReadLog->setMaster(QMsg);
        QReadLog->setParam(QStringLiteral("MSG_ID"), QMsg->value(QStringLiteral("MSG_ID")));
        QReadLog->open();
        QReadLog->field(QStringLiteral("MSG_ID")).setDisplayLabel(QStringLiteral("Mesaj ID"));
        QReadLog->field(QStringLiteral("BAYI_KOD")).setDisplayLabel(QStringLiteral("Bayi Kod"));
        QReadLog->field(QStringLiteral("SER_ADI2")).setDisplayLabel(QStringLiteral("Bayi Adı"));
        QReadLog->field(QStringLiteral("KULLANICI")).setDisplayLabel(QStringLiteral("Kulanıcı"));
        QReadLog->field(QStringLiteral("TARIH")).setDisplayLabel(QStringLiteral("Log Tarih"));
        PanelLog->show();
        btnLog->setText(QStringLiteral("Okundu Logu Gizle"));
    } else {
        PanelLog->hide();
        // With the master detached and the dataset closed, moving through the list no longer
        // concerns the log, and openList() skips it until the panel is shown again.
        QReadLog->setMaster(nullptr);
        QReadLog->close();
        btnLog->setText(QStringLiteral("Okundu Logu Göster"));
    }
}

void ShowDealerMessages() { ShowSingleInstance<TFormBayiMsgList>(QStringLiteral("FormBayiMsgList")); }

// --- the editor ---

TFormMsgCreate::TFormMsgCreate(int messageId, QWidget *parent) : EditorDialog(parent)
{
    setObjectName(QStringLiteral("FormMsgCreate"));
    setWindowTitle(QStringLiteral("Bayi Mesajı"));
    registerMessageLists();
    m_new = messageId < 0;

    QBayiList = new Dataset(this);
    QBayiList->setObjectName(QStringLiteral("QBayiList"));
    // The constant SIRA column is 0 for the entry meaning all dealers and 1 for real ones. Sorting
    // by column 3 and then 2 keeps that entry on top and puts the dealers below it by name.
    QBayiList->setSql(QStringLiteral("SELECT CAST('_ALL_USERS_' AS varchar(11)) AS SER_KOD, CAST('Bütün Bayiler' AS varchar(60)) AS SER_ADI2, 0 AS SIRA\n"
                                     "UNION ALL SELECT SER_KOD, SER_ADI2, 1 FROM SERVISLR ORDER BY 3, 2"));
    QBayiList->open();
    QPersonList = new Dataset(this);
    QPersonList->setObjectName(QStringLiteral("QPersonList"));
    QPersonList->setSql(QStringLiteral("SELECT PERS_ID, PERS_NAME FROM PERSONEL ORDER BY PERS_NAME"));
    QPersonList->open();

    QMsgEdit = new Dataset(this);
    QMsgEdit->setObjectName(QStringLiteral("QMsgEdit"));
    QMsgEdit->setSql(QStringLiteral("SELECT * FROM BAYIMSG WHERE MSG_ID = :ID"));
    QMsgEdit->setParam(QStringLiteral("ID"), messageId);
    // MSG_ID is not among the inserted columns; the database supplies it and RETURNING hands it
    // back.
    QMsgEdit->setInsertSql(QStringLiteral(
        "INSERT INTO BAYIMSG (MSG_BAYI, MSG_USR, MSG_TIP, MSG_KONU, MSG_TEXT, MSG_BDATE, MSG_EDATE, MSG_LOGDATE,\n"
        "  MSG_PERS_ID, MSG_CINS, MSG_DOC1, MSG_DOC2, MSG_DOC3, MSG_DOC4, MSG_DOC5, MSG_LINK)\n"
        "VALUES (:MSG_BAYI, :MSG_USR, :MSG_TIP, :MSG_KONU, :MSG_TEXT, :MSG_BDATE, :MSG_EDATE, :MSG_LOGDATE,\n"
        "  :MSG_PERS_ID, :MSG_CINS, :MSG_DOC1, :MSG_DOC2, :MSG_DOC3, :MSG_DOC4, :MSG_DOC5, :MSG_LINK)\n"
        "RETURNING MSG_ID"));
    QMsgEdit->setModifySql(QStringLiteral(
        "UPDATE BAYIMSG SET MSG_BAYI = :MSG_BAYI, MSG_USR = :MSG_USR, MSG_TIP = :MSG_TIP, MSG_KONU = :MSG_KONU,\n"
        "  MSG_TEXT = :MSG_TEXT, MSG_BDATE = :MSG_BDATE, MSG_EDATE = :MSG_EDATE, MSG_LOGDATE = :MSG_LOGDATE,\n"
        "  MSG_PERS_ID = :MSG_PERS_ID, MSG_CINS = :MSG_CINS, MSG_DOC1 = :MSG_DOC1, MSG_DOC2 = :MSG_DOC2,\n"
        "  MSG_DOC3 = :MSG_DOC3, MSG_DOC4 = :MSG_DOC4, MSG_DOC5 = :MSG_DOC5, MSG_LINK = :MSG_LINK\n"
        "WHERE MSG_ID = :OLD_MSG_ID"));
    QMsgEdit->open();
    // What was typed and not saved ("Kaydet") is dropped only when the user agrees.
    setCloseRule(AskToDropUnsaved({QMsgEdit}));
    Dataset &d = *QMsgEdit;
    // A new message starts without a module, so this rule makes the user choose one before saving.
    // That choice also sets MSG_LOGDATE through the field handler below.
    for (const char *f : {"MSG_BAYI", "MSG_USR", "MSG_TIP", "MSG_TEXT"}) d.field(QLatin1String(f)).setRequired(true);
    d.field(QStringLiteral("MSG_BAYI")).setDisplayLabel(QStringLiteral("Bayi Adı"));
    d.field(QStringLiteral("MSG_USR")).setDisplayLabel(QStringLiteral("Bayi Kullanıcı"));
    d.field(QStringLiteral("MSG_TIP")).setDisplayLabel(QStringLiteral("Modül"));
    d.field(QStringLiteral("MSG_TEXT")).setDisplayLabel(QStringLiteral("Mesaj"));
    // Throwing here stops the post whichever way it was started, so the row is not written even if
    // a caller left out its own check.
    d.beforePost = [](Dataset &) {
        if (!DealerMessageWriteAllowed(CurrentUser)) throw DbError(QStringLiteral("Yazma yetkiniz yok!"));
    };

    auto *root = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    auto *bayi = new DBLookupCombo(this);
    bayi->setObjectName(QStringLiteral("cbBayi"));
    bayi->setListSource(QBayiList, QStringLiteral("SER_KOD"), QStringLiteral("SER_KOD;SER_ADI2"));
    bayi->setDataBinding(QMsgEdit, QStringLiteral("MSG_BAYI"));
    auto *bayiRow = new QHBoxLayout;
    bayiRow->addWidget(bayi, 1);
    btnAllDealers = AddFormButton(this, bayiRow, "btnAllDealers", QStringLiteral("Bütün Bayilere Gönder"),
                                  [this] { btnAllDealersClick(); });
    form->addRow(QStringLiteral("Bayi Adı"), bayiRow);
    auto *usr = new DBEdit(this);
    usr->setObjectName(QStringLiteral("edUser"));
    usr->setDataBinding(QMsgEdit, QStringLiteral("MSG_USR"));
    auto *usrRow = new QHBoxLayout;
    usrRow->addWidget(usr, 1);
    btnAllUsers = AddFormButton(this, usrRow, "btnAllUsers", QStringLiteral("Bütün Kullanıcılar"),
                                [this] { btnAllUsersClick(); });
    form->addRow(QStringLiteral("Bayi Kullanıcı"), usrRow);
    auto *tip = new DBComboBox(this);
    tip->setObjectName(QStringLiteral("cbModul"));
    tip->setValueList(QStringLiteral("cxMsgModul"));
    tip->setDataBinding(QMsgEdit, QStringLiteral("MSG_TIP"));
    form->addRow(QStringLiteral("Modül"), tip);
    auto *cins = new DBComboBox(this);
    cins->setObjectName(QStringLiteral("cbCins"));
    cins->setValueList(QStringLiteral("cxMsgCins"));
    cins->setDataBinding(QMsgEdit, QStringLiteral("MSG_CINS"));
    form->addRow(QStringLiteral("Mesaj Türü"), cins);
    auto *pers = new DBLookupCombo(this);
    pers->setObjectName(QStringLiteral("cbGonderen"));
    pers->setListSource(QPersonList, QStringLiteral("PERS_ID"), QStringLiteral("PERS_NAME"));
    pers->setDataBinding(QMsgEdit, QStringLiteral("MSG_PERS_ID"));
    form->addRow(QStringLiteral("Gönderen"), pers);
    auto *konu = new DBEdit(this);
    konu->setObjectName(QStringLiteral("edKonu"));
    konu->setMaxLength(50);
    konu->setDataBinding(QMsgEdit, QStringLiteral("MSG_KONU"));
    form->addRow(QStringLiteral("Konu"), konu);
    auto *text = new DBMemo(this);
    text->setObjectName(QStringLiteral("mmMesaj"));
    text->setDataBinding(QMsgEdit, QStringLiteral("MSG_TEXT"));
    text->setMaximumHeight(90);
    form->addRow(QStringLiteral("Mesaj"), text);
    auto *dates = new QHBoxLayout;
    auto *bdate = new DBDateEdit(this);
    bdate->setObjectName(QStringLiteral("edBDate"));
    bdate->setDataBinding(QMsgEdit, QStringLiteral("MSG_BDATE"));
    auto *edate = new DBDateEdit(this);
    edate->setObjectName(QStringLiteral("edEDate"));
    edate->setDataBinding(QMsgEdit, QStringLiteral("MSG_EDATE"));
    dates->addWidget(bdate);
    dates->addWidget(new QLabel(QStringLiteral("-"), this));
    dates->addWidget(edate);
    dates->addStretch();
    form->addRow(QStringLiteral("Geçerlilik Tarihi"), dates);
    auto *logdate = new DBEdit(this);
    logdate->setObjectName(QStringLiteral("edLogDate"));
    // The time is not typed in; it comes from setLogDateNow().
    logdate->setReadOnly(true);
    logdate->setDataBinding(QMsgEdit, QStringLiteral("MSG_LOGDATE"));
    form->addRow(QStringLiteral("Kayıt Tarihi"), logdate);
    auto *link = new DBEdit(this);
    link->setObjectName(QStringLiteral("edLink"));
    link->setMaxLength(100);
    link->setDataBinding(QMsgEdit, QStringLiteral("MSG_LINK"));
    form->addRow(QStringLiteral("Web Link"), link);
    root->addLayout(form);

    auto *docs = new QGridLayout;
    for (int i = 0; i < 5; ++i) {
        // i counts from 0 for the arrays and grid rows, slot from 1 for the column and object
        // names: i = 0 gives lblDoc[0], "btnSec1" and MSG_DOC1. The handlers capture slot by
        // value, since it is gone when a button is clicked.
        const int slot = i + 1;
        docs->addWidget(new QLabel(QStringLiteral("Döküman %1").arg(slot), this), i, 0);
        lblDoc[i] = new QLabel(this);
        lblDoc[i]->setObjectName(QStringLiteral("lblDoc%1").arg(slot));
        lblDoc[i]->setMinimumWidth(80);
        docs->addWidget(lblDoc[i], i, 1);
        const QByteArray sec = "btnSec" + QByteArray::number(slot), sil = "btnSil" + QByteArray::number(slot),
                         ac = "btnAc" + QByteArray::number(slot);
        btnSec[i] = ActionButton(this, sec.constData(), QStringLiteral("Seç"), [this, slot] { attachClick(slot); });
        btnSil[i] = ActionButton(this, sil.constData(), QStringLiteral("Sil"), [this, slot] { clearClick(slot); });
        btnAc[i] = ActionButton(this, ac.constData(), QStringLiteral("Dosyayı Aç"), [this, slot] { openClick(slot); });
        docs->addWidget(btnSec[i], i, 2);
        docs->addWidget(btnSil[i], i, 3);
        docs->addWidget(btnAc[i], i, 4);
    }
    docs->setColumnStretch(5, 1);
    root->addLayout(docs);

    auto *bar = new QHBoxLayout;
    btnResend = AddFormButton(this, bar, "btnResend", QStringLiteral("Mesajı Tekrar Gönder"), [this] { btnResendClick(); });
    btnPasif = AddFormButton(this, bar, "btnPasif", QStringLiteral("Pasif Yap"), [this] { btnPasifClick(); });
    bar->addStretch();
    btnKaydet = AddFormButton(this, bar, "btnKaydet", QStringLiteral("Kaydet"), [this] { btnKaydetClick(); });
    btnIptal = AddFormButton(this, bar, "btnIptal", QStringLiteral("İptal"), [this] { btnIptalClick(); });
    root->addLayout(bar);


    // A change attempt without the right is refused as the row goes into edit.
    connect(QMsgEdit, &Dataset::stateChanged, this, [this](Dataset::State s) {
        // cancel() changes the state of the dataset and may come back into this handler, which the
        // guard then leaves at once. The same test lets the constructor's own append() through.
        if (m_guard || (s != Dataset::Edit && s != Dataset::Insert) || DealerMessageWriteAllowed(CurrentUser)) return;
        m_guard = true;
        QMsgEdit->cancel();
        m_guard = false;
        ShowWarning(QStringLiteral("Yazma yetkiniz yok!"));
    });
    // Choosing the module publishes the message at the server's time.
    connect(QMsgEdit, &Dataset::fieldValueChanged, this, [this](Field *f) {
        // The date set by setLogDateNow() is reported here too, but under another field name, so
        // it does not start a second round. Document fields are handled even while the guard is
        // set, because their labels must follow every change.
        if (f && f->name() == QLatin1String("MSG_TIP") && !m_guard) setLogDateNow();
        if (f && f->name().startsWith(QLatin1String("MSG_DOC"))) showSlots();
    });
    // The slot labels are plain labels without a data binding, so they have to be filled again
    // after a reset of the dataset.
    connect(QMsgEdit, &Dataset::resetDone, this, [this] { showSlots(); });

    // A message that was never stored cannot be sent again, hence the hidden button. The presets
    // address it to every dealer and every user with kind 0 (Normal), and the guard keeps the
    // handlers from taking these steps for the user's own.
    if (m_new) {
        btnResend->hide();
        m_guard = true;
        QMsgEdit->append();
        QMsgEdit->setValue(QStringLiteral("MSG_BAYI"), kAll);
        QMsgEdit->setValue(QStringLiteral("MSG_USR"), kAll);
        QMsgEdit->setValue(QStringLiteral("MSG_CINS"), 0);
        m_guard = false;
    }
    // Needed for an existing message: its row was loaded before the signals were connected, so no
    // handler has filled the labels yet.
    showSlots();
    resize(720, 620);
}

int TFormMsgCreate::messageId() const { return QMsgEdit->value(QStringLiteral("MSG_ID")).toInt(); }

// Call this before changing a field from a button, and go on only if it returns true. It checks
// the right and puts the row into edit, unless an edit or the insert of a new message is already
// under way. Without the right it warns and leaves the row as it was.
bool TFormMsgCreate::ensureWritable()
{
    if (DealerMessageWriteAllowed(CurrentUser)) {
        if (!QMsgEdit->isEditing()) QMsgEdit->edit();
        return true;
    }
    ShowWarning(QStringLiteral("Yazma yetkiniz yok!"));
    return false;
}

// Uses the server's clock, so the time does not depend on the setting of the user's PC. The row
// must already be in edit. m_guard is false on return whatever it was before, so this must not be
// called in the middle of another guarded section.
void TFormMsgCreate::setLogDateNow()
{
    m_guard = true;
    QMsgEdit->setValue(QStringLiteral("MSG_LOGDATE"), ServerNow());
    m_guard = false;
}

// Turns the document numbers in MSG_DOC1 to MSG_DOC5 into names, with one query for each filled
// slot. An absent field, a null or a 0 leaves the label empty. If MSG_DOC2 holds 57 and no such
// document is found, lblDoc[1] shows "57".
void TFormMsgCreate::showSlots()
{
    for (int i = 0; i < 5; ++i) {
        const Field *f = QMsgEdit->findField(QStringLiteral("MSG_DOC%1").arg(i + 1));
        const int id = f ? f->asInteger() : 0;
        // The attachment by its name; a number whose document is gone is shown as it is.
        QString text;
        if (id > 0)
            text = SelectValue(QStringLiteral("SELECT DOC_NAME FROM BINDOC WHERE ROW_ID = :ID AND DOC_GRP = 0"),
                               {{QStringLiteral("ID"), id}}, QString::number(id))
                       .toString();
        lblDoc[i]->setText(text);
    }
}

void TFormMsgCreate::btnAllDealersClick()
{
    if (ensureWritable()) QMsgEdit->setValue(QStringLiteral("MSG_BAYI"), kAll);
}

void TFormMsgCreate::btnAllUsersClick()
{
    if (ensureWritable()) QMsgEdit->setValue(QStringLiteral("MSG_USR"), kAll);
}

// Changes the date of the same row and adds no second message. The new time is stored when the
// user saves.
void TFormMsgCreate::btnResendClick()
{
    if (ensureWritable()) setLogDateNow();
}

void TFormMsgCreate::btnPasifClick()
{
    if (!ensureWritable()) return;
    const int cins = QMsgEdit->field(QStringLiteral("MSG_CINS")).asInteger();
    m_guard = true;
    // A main-screen message (3) becomes 103, which the editor labels as still counted in the
    // report; a popup (4), for example, becomes 100. Both values fall under the list's limit of
    // 100 for passive messages. The guard is released before setLogDateNow(), which sets and
    // clears it itself.
    QMsgEdit->setValue(QStringLiteral("MSG_CINS"), cins == 3 ? 103 : 100);
    m_guard = false;
    setLogDateNow();
}

void TFormMsgCreate::attachClick(int slot)
{
    if (!ensureWritable()) return;
    // The row is already in edit when the document window opens. A result of 0 or less leaves the
    // slot as it was; a positive id is put into the field, and the field handler then refreshes
    // the labels.
    const int id = ShowDocuments(0, 0, 0, 0);
    if (id > 0) QMsgEdit->setValue(QStringLiteral("MSG_DOC%1").arg(slot), id);
}

void TFormMsgCreate::clearClick(int slot)
{
    // Empties the reference in this message; the document itself is not deleted here.
    if (ensureWritable()) QMsgEdit->field(QStringLiteral("MSG_DOC%1").arg(slot)).clear();
}

void TFormMsgCreate::openClick(int slot)
{
    // Needs no write right and does not put the row into edit, so users who may just read can open
    // an attachment. An empty slot reads as 0 and does nothing.
    const int id = QMsgEdit->field(QStringLiteral("MSG_DOC%1").arg(slot)).asInteger();
    if (id > 0) ShowDocuments(0, 0, id, 0);
}

void TFormMsgCreate::btnKaydetClick()
{
    // The right is checked again as the message is stored (the dataset's check refuses too).
    if (!DealerMessageWriteAllowed(CurrentUser)) {
        ShowWarning(QStringLiteral("Yazma yetkiniz yok!"));
        return;
    }
    // With nothing being edited there is no post, yet the dialog is still accepted and the list
    // reloads. If post() throws, for instance over a missing required field, accept() is not
    // reached and the caller gets no success.
    if (QMsgEdit->isEditing()) QMsgEdit->post();
    accept();
}

void TFormMsgCreate::btnIptalClick()
{
    // The edit is dropped before reject(), so that the close rule finds no unsaved input to ask
    // about.
    if (QMsgEdit->isEditing()) QMsgEdit->cancel();
    reject();
}

// Returns 1 when the dialog was accepted, otherwise 0. A user without the right gets 0 at once,
// with no dialog and no message. The result is set after the dialog has ended, so it is still 0 if
// building the form or running it throws.
int ShowDealerMessageEditor(int messageId)
{
    if (!DealerMessageWriteAllowed(CurrentUser)) return 0;
    int result = 0;
    RunGuarded([&] {
        TFormMsgCreate form(messageId);
        result = Ui().execDialog(&form) == QDialog::Accepted ? 1 : 0;
    });
    return result;
}
