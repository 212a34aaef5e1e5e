/*
 * Edits part notifications kept in STOKONER: a card for one row, a list that can change a row's
 * status in the grid, and a report joining rows with their forwards in MESSAGES.
 * ShowPartNotifications and EditPartNotification test the al_sip right first and then run the list
 * or the card. The card collects edits in QStokOner until Sakla posts them, while forwards and
 * answers go to MESSAGES at once by their own statements. The three forms share the value lists,
 * which each constructor registers before binding fields to them. List and report rewrite one
 * reserved line of their SQL to apply filters.
 */
#include "parts/part_notification.h"

#include "core/app/application.h"
#include "core/data/value_lists.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/db/pg_connection.h"
#include "core/dm/data_module.h"
#include "core/forms/form_building.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_cursor.h"
#include "core/grid/grid_layout.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "core/runtime/user_rights.h"
#include "core/ui/data_editors.h"
#include "core/ui/lookup_helpers.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"
#include "parts/parts_services.h"
#include "parts/parts_text.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// One explanation: the TALEP_STATU it belongs to, the value stored in TALEP_STATU2 and its UTF-8
// caption.
struct Statu2 {
    int status, value;
    const char *caption;
};
// The one source of the explanations: the value list cxOnerStatu2, StatusExplanationsFor and the
// memStatu2 lookup are all filled from it, so a new entry here reaches all three. The status can't
// be computed from the value: the twenties belong to status 3 and the thirties to status 2. Values
// must stay unique, because TALEP_STATU2 is turned back into a caption by the value alone.
const Statu2 kStatu2[] = {{1, 10, "Yeni açılan form"},
                          {3, 20, "Fiyat revize edildi."},
                          {3, 21, "Alternatif çalışma yapıldı"},
                          {3, 22, "Dış alım adedi düşük - çalışma yapılmadı"},
                          {3, 23, "Yeni parça sahaya sunuldu."},
                          {3, 24, "Parça kalitesi uygun bulunmadı"},
                          {2, 30, "Fiyat Analizi Yapılıyor"},
                          {2, 31, "Maliyet Çalışması Yapılacak"},
                          {2, 32, "Altarnatif Çalışma Yapılacak"},
                          {2, 33, "Test için Sahaya Gönderildi"},
                          {2, 34, "Stok Planlama Kontrol"},
                          {9, 90, "Eksik Form"},
                          {9, 91, "Hatalı Fiyat"}};

// The columns the card writes (every column but the key and the creation time).
const char *const kCardColumns[] = {
    "INS_USER",    "UPD_DATE",     "UPD_USER",        "BAYI_KOD",       "ORG_TIP",         "TALEP_TIP",
    "ONER_TIP",    "STOK_KOD",     "STOK_ADI",        "FIYAT_LISTE",    "FIYAT_NET",       "DOVIZ_KOD",
    "ONER_KAYNAK", "ONER_KOD",     "ONER_ADI",        "RAKIP_FIYAT",    "RAKIP_FIYAT_NET", "RAKIP_KALITE",
    "ARAC_GRUP",   "MODEL_YIL1",   "MODEL_YIL2",      "MOTOR_KOD",      "ONER_MARKA",      "OEM_KOD",
    "ONER_ACIKLA", "CEVAP_ACIKLAMA", "TALEP_STATU",   "TALEP_STATU2",   "TALEP_STATU_TRH", "TALEP_STATU_PER",
    "TAKIP_NOT",   "TAKIP_EMAIL",  "TAKIP_STATU"};

// The limit of 30 includes the six characters of the prefix, which leaves 24 for the user name.
// Both the card and pickPart stamp changes with this text.
QString userStamp() { return CutText(QStringLiteral("NORVA/") + CurrentUser.name, 30); }

// The user's personnel code as a number; 0 when it is none.
int personnelId()
{
    // A code such as "12a" or an empty one fails the conversion and gives 0, which btnCevaplaClick
    // treats as "may answer nothing".
    bool ok = false;
    const int id = CurrentUser.per_kod.trimmed().toInt(&ok);
    return ok ? id : 0;
}

}   // namespace

// Called by the constructors of the card, the list and the report, so whichever form opens first
// finds its lists. Repeated calls put the same content under the same names.
void RegisterPartNotificationLists()
{
    ValueLists &v = ValueLists::instance();
    // The full set of request types, for the card and the report, which may show any of them. The
    // next two lists split it the way the list form does: type 2 alone for card requests, and 1, 3
    // and 4 for the rest.
    v.put(QStringLiteral("cxOnerTalepTip"),
          ValueLists::pairs({{1, QStringLiteral("Öneri")}, {2, QStringLiteral("Kart Açma")}, {3, QStringLiteral("Fiyat")},
                             {4, QStringLiteral("Kalite")}}));
    v.put(QStringLiteral("cxOnerTalepTipKart"), ValueLists::pairs({{2, QStringLiteral("Kart Açma")}}));
    v.put(QStringLiteral("cxOnerTalepTipBildirim"),
          ValueLists::pairs({{1, QStringLiteral("Öneri")}, {3, QStringLiteral("Fiyat")}, {4, QStringLiteral("Kalite")}}));
    v.put(QStringLiteral("cxOnerStatu"),
          ValueLists::pairs({{1, QStringLiteral("Yeni")}, {2, QStringLiteral("Görev Ataması Yapıldı")},
                             {3, QStringLiteral("Kapalı")}, {9, QStringLiteral("Reddedildi")}}));
    // Same codes as cxOnerStatu with a shorter caption for 2, used by the list's status column. A
    // status added to one of these lists has to be added to the other.
    v.put(QStringLiteral("cxOnerStatuBr"),
          ValueLists::pairs({{1, QStringLiteral("Yeni")}, {2, QStringLiteral("Görev Atama")}, {3, QStringLiteral("Kapalı")},
                             {9, QStringLiteral("Reddedildi")}}));
    v.put(QStringLiteral("cxOnerAracGrup"),
          ValueLists::pairs({{QStringLiteral("OM"), QStringLiteral("Binek")}, {QStringLiteral("HT"), QStringLiteral("Hafif Ticari")},
                             {QStringLiteral("OB"), QStringLiteral("Otobüs")}}));
    // Built by hand instead of with pairs, because the captions in kStatu2 are UTF-8 char pointers
    // that must be converted to QString.
    QVector<ValueListItem> s2;
    for (const Statu2 &s : kStatu2) {
        ValueListItem it;
        it.value = s.value;
        it.caption = QString::fromUtf8(s.caption);
        s2.push_back(it);
    }
    v.put(QStringLiteral("cxOnerStatu2"), s2);
    v.put(QStringLiteral("cxOneriTip"),
          ValueLists::pairs({{1, QStringLiteral("Diğer öneri tiplerine girmeyen öneri")},
                             {5, QStringLiteral("Parça fiyatı pahalı")},
                             {6, QStringLiteral("Parça fiyatı ucuz")},
                             {3, QStringLiteral("Parçanın muadili çalışılmalı")},
                             {4, QStringLiteral("Parçanın yerlisi çalışılmalı")},
                             {9, QStringLiteral("Parçanın orijinal alternatifi çalışılmalı")},
                             {2, QStringLiteral("Öneri ( Marka )")},
                             {7, QStringLiteral("Parça kalitesi iyi ")},
                             {8, QStringLiteral("Parça kalitesi kötü")}}));
}

// Returns the TALEP_STATU2 values allowed for a status, in table order: 3 gives 20, 21, 22, 23,
// 24. A status without explanations gives an empty list.
QList<int> StatusExplanationsFor(int status)
{
    QList<int> out;
    for (const Statu2 &s : kStatu2)
        if (s.status == status) out << s.value;
    return out;
}

// ---------------------------------------------------------------- card

TFormStokOner::TFormStokOner(QWidget *parent) : EditorDialog(parent)
{
    // The rule is a lambda that reads QStokOner at closing time. The dataset is created only
    // further down, so passing the pointer directly here would hand over one that isn't set yet.
    setCloseRule([this] { return AskToDropUnsaved({QStokOner})(); });
    setObjectName(QStringLiteral("FormStokOner"));
    setWindowTitle(QStringLiteral("Parça Bildirim Formu (Fiyat-Kalite-Yeni Ürün)"));
    RegisterPartNotificationLists();

    QStokOner = new Dataset(this);
    QStokOner->setObjectName(QStringLiteral("QStokOner"));
    QStokOner->setSql(QStringLiteral("SELECT * FROM STOKONER WHERE ROW_ID = :ROW_ID"));
    // The three lists grow in step from kCardColumns, so column, parameter and assignment can't
    // drift apart. STOK_KOD, for example, becomes "STOK_KOD", ":STOK_KOD" and "STOK_KOD =
    // :STOK_KOD". A new card column needs its name in kCardColumns, or its edits are never
    // written.
    QStringList cols, values, sets;
    for (const char *c : kCardColumns) {
        const QString n = QString::fromLatin1(c);
        cols << n;
        values << QLatin1Char(':') + n;
        sets << n + QStringLiteral(" = :") + n;
    }
    // The key and the creation time come from the database and are read back.
    QStokOner->setInsertSql(QStringLiteral("INSERT INTO STOKONER (%1) VALUES (%2) RETURNING ROW_ID, INS_DATE")
                                .arg(cols.join(QStringLiteral(", ")), values.join(QStringLiteral(", "))));
    QStokOner->setModifySql(
        QStringLiteral("UPDATE STOKONER SET %1 WHERE ROW_ID = :OLD_ROW_ID").arg(sets.join(QStringLiteral(", "))));
    // Stamps the row just before it is written. A new row gets only its creator, since INS_DATE is
    // not among the inserted columns and comes back through RETURNING; a changed row gets the
    // server's time and the user, and keeps its INS_USER.
    QStokOner->beforePost = [](Dataset &d) {
        if (d.state() == Dataset::Insert) {
            d.setValue(QStringLiteral("INS_USER"), userStamp());
        } else {
            d.setValue(QStringLiteral("UPD_DATE"), ServerNow());
            d.setValue(QStringLiteral("UPD_USER"), userStamp());
        }
    };

    // The forwards of the current card, newest first. MODUL_ID 1 marks the messages that belong to
    // STOKONER; the insert in btnPanelOkClick and the join of the report use the same number and
    // must change together with this one.
    QMessages = new Dataset(this);
    QMessages->setObjectName(QStringLiteral("QMessages"));
    QMessages->setSql(QStringLiteral("SELECT LOG_ID, LOG_DATE, SENTTO, MESSAGE, PERS_ID, RESPONSE_DATE, RESPONSE_MSG"
                                     " FROM MESSAGES WHERE MODUL_ID = 1 AND REF_ID = :REF_ID ORDER BY LOG_ID DESC"));
    // Forwards and answers are written by statements in btnPanelOkClick, not through this dataset,
    // so it is only read and has to be reopened after each write.
    QMessages->setReadOnly(true);
    // LOG_ID and PERS_ID are hidden but must stay in the query: btnCevaplaClick takes from them
    // which forward is answered and whether it is addressed to this user.
    QMessages->addField(QStringLiteral("LOG_ID"), QMetaType::Int).setVisible(false);
    QMessages->addField(QStringLiteral("LOG_DATE"), QMetaType::QDateTime).setDisplayLabel(QStringLiteral("Yönlendirme Tarih"))
        .setDisplayFormat(QStringLiteral("dd.MM.yyyy HH:mm"));
    QMessages->addField(QStringLiteral("SENTTO"), QMetaType::QString).setDisplayLabel(QStringLiteral("Yönlendirilen E-posta")).setDisplayWidth(26);
    QMessages->addField(QStringLiteral("MESSAGE"), QMetaType::QString).setDisplayLabel(QStringLiteral("Mesaj")).setDisplayWidth(30);
    QMessages->addField(QStringLiteral("PERS_ID"), QMetaType::Int).setVisible(false);
    QMessages->addField(QStringLiteral("RESPONSE_DATE"), QMetaType::QDateTime).setDisplayLabel(QStringLiteral("Cevaplama Tarihi"))
        .setDisplayFormat(QStringLiteral("dd.MM.yyyy HH:mm"));
    QMessages->addField(QStringLiteral("RESPONSE_MSG"), QMetaType::QString).setDisplayLabel(QStringLiteral("Cevap Mesaj")).setDisplayWidth(30);
    DSMessages = new DatasetModel(QMessages, this);

    // The shared personnel list, limited to the active headquarters staff.
    QPers = new Dataset(this);
    QPers->setObjectName(QStringLiteral("QPers"));
    // COALESCE with trim drops people whose address is NULL as well as those with only blanks. A
    // forward needs an address for SENTTO, so they can't be offered as addressees.
    QPers->setSql(QStringLiteral("SELECT PERS_ID, PERS_NAME, PERS_EMAIL FROM PERSONEL WHERE AKTIF = 1 AND PERS_ORG = 2"
                                 " AND COALESCE(trim(PERS_EMAIL), '') <> '' ORDER BY PERS_NAME"));
    QPers->setReadOnly(true);

    // A dataset without a statement, so its fields are declared before it is opened and its rows
    // are added by hand. It carries the status next to each explanation, which lets refreshStatu2
    // narrow the lookup to the card's current status.
    memStatu2 = new Dataset(this);
    memStatu2->setObjectName(QStringLiteral("memStatu2"));
    memStatu2->addField(QStringLiteral("STATU"), QMetaType::Int);
    memStatu2->addField(QStringLiteral("STATU2"), QMetaType::Int);
    memStatu2->addField(QStringLiteral("CAPTION"), QMetaType::QString);
    memStatu2->open();
    for (const Statu2 &s : kStatu2) {
        memStatu2->append();
        memStatu2->setValue(QStringLiteral("STATU"), s.status);
        memStatu2->setValue(QStringLiteral("STATU2"), s.value);
        memStatu2->setValue(QStringLiteral("CAPTION"), QString::fromUtf8(s.caption));
        memStatu2->post();
    }
    // Comes after the datasets, because the editors, the grid and the signal connections made in
    // build need them to exist.
    build();
    resize(1000, 720);
}

// The datasets and the grid's model are also children of this form and were added before the
// grid's group box, so Qt would destroy them first. Deleting the grid here lets it go while its
// model and data are still alive; as a deleted child it leaves its parent and is not freed twice.
TFormStokOner::~TFormStokOner() { delete gridMessages; }

// Lays out the card from top to bottom: the bound fields, the status buttons, the forwards with
// their hidden entry panel, and the save and cancel buttons. The local helpers create an editor,
// bind it to a field of QStokOner and place it, so the order of their calls is the order on
// screen.
void TFormStokOner::build()
{
    auto *lay = new QVBoxLayout(this);
    auto *fields = new QGridLayout;
    int row = 0, col = 0;
    // Places a caption and its editor in the next of three slots per row. A slot takes two grid
    // columns, the caption in col * 2 and the editor in the one after. An editor with span 3
    // starts in slot 0, has its caption in column 0 and covers columns 1 to 5 (3 * 2 - 1 = 5). If
    // the span doesn't fit in the rest of the row, a new row is started first.
    auto place = [&](const QString &caption, QWidget *w, int span = 1) {
        auto *l = new QLabel(caption, this);
        l->setBuddy(w);
        if (col + span > 3) { ++row; col = 0; }
        fields->addWidget(l, row, col * 2);
        fields->addWidget(w, row, col * 2 + 1, 1, span * 2 - 1);
        if (span == 1) w->setMinimumWidth(170);
        col += span;
        if (col >= 3) { ++row; col = 0; }
    };
    // Creates a text editor named after its field, for example edSTOK_KOD, and binds it to that
    // field.
    auto edit = [&](const char *field, const QString &caption, bool readOnly = false) {
        auto *e = new DBEdit(this);
        e->setObjectName(QStringLiteral("ed") + QString::fromLatin1(field));
        e->setDataBinding(QStokOner, QString::fromLatin1(field));
        if (readOnly) e->link().setReadOnly(true);
        place(caption, e);
        return e;
    };
    // Like edit, but the stored code is shown through a value list. The list is set before the
    // binding, so the editor knows its captions when the field value arrives.
    auto combo = [&](const char *field, const QString &caption, const QString &list, bool readOnly) {
        auto *c = new DBComboBox(this);
        c->setObjectName(QStringLiteral("cb") + QString::fromLatin1(field));
        c->setValueList(list);
        c->setDataBinding(QStokOner, QString::fromLatin1(field));
        if (readOnly) c->link().setReadOnly(true);
        place(caption, c);
        return c;
    };
    // A multi-line editor over a whole row of three slots, with its height limited so that the
    // forwards below keep room.
    auto memo = [&](const char *field, const QString &caption) {
        auto *m = new DBMemo(this);
        m->setObjectName(QStringLiteral("ed") + QString::fromLatin1(field));
        m->setDataBinding(QStokOner, QString::fromLatin1(field));
        m->setMaximumHeight(56);
        place(caption, m, 3);
        return m;
    };
    edit("ROW_ID", QStringLiteral("Kayıt No"), true);
    edit("INS_DATE", QStringLiteral("Talep Tarihi"), true);
    edit("INS_USER", QStringLiteral("Talep Eden"), true);
    combo("TALEP_TIP", QStringLiteral("Talep Tip"), QStringLiteral("cxOnerTalepTip"), true);
    // Read only because the status must change together with its date and person. That is done by
    // setStatus, which the three buttons below call.
    combo("TALEP_STATU", QStringLiteral("Durum"), QStringLiteral("cxOnerStatu"), true);
    combo("ORG_TIP", QStringLiteral("Orgnz."), QStringLiteral("cxRepOrg"), true);
    edit("BAYI_KOD", QStringLiteral("Servis"), true);
    combo("ONER_TIP", QStringLiteral("Öneri Tipi"), QStringLiteral("cxOneriTip"), true);
    // Bound to the memStatu2 dataset and not to the value list cxOnerStatu2, because its choices
    // depend on the status and have to be filtered.
    cbStatu2 = new DBLookupCombo(this);
    cbStatu2->setObjectName(QStringLiteral("cbTALEP_STATU2"));
    cbStatu2->setListSource(memStatu2, QStringLiteral("STATU2"), QStringLiteral("CAPTION"));
    cbStatu2->setDataBinding(QStokOner, QStringLiteral("TALEP_STATU2"));
    place(QStringLiteral("Durum Açıklama"), cbStatu2);
    memo("ONER_ACIKLA", QStringLiteral("Servis Talep Açıklama"));
    memo("CEVAP_ACIKLAMA", QStringLiteral("Servise Cevap"));
    edit("TALEP_STATU_TRH", QStringLiteral("Cevap Tarihi"));
    edit("TALEP_STATU_PER", QStringLiteral("Cevaplayan"));
    edit("DOVIZ_KOD", QStringLiteral("Döviz Cinsi"));
    edit("STOK_KOD", QStringLiteral("Norva Parça Kodu"));
    edit("STOK_ADI", QStringLiteral("Norva Parça Adı"));
    edit("FIYAT_LISTE", QStringLiteral("Norva Liste Fiyatı"));
    edit("FIYAT_NET", QStringLiteral("Norva Bayi Alış"));
    edit("ONER_KAYNAK", QStringLiteral("Dış Kaynak (DK) Adı"));
    edit("ONER_KOD", QStringLiteral("DK YP Parça Kodu"));
    edit("ONER_ADI", QStringLiteral("DK YP Parça Adı"));
    edit("RAKIP_FIYAT", QStringLiteral("DK Tavsiye Edilen Liste Fiyatı"));
    edit("RAKIP_FIYAT_NET", QStringLiteral("DK Bayi Alış Fiyatı"));
    edit("RAKIP_KALITE", QStringLiteral("DK Ürün Kalitesi"));
    combo("ARAC_GRUP", QStringLiteral("Araç Grubu"), QStringLiteral("cxOnerAracGrup"), false);
    edit("MODEL_YIL1", QStringLiteral("Model İlk"));
    edit("MODEL_YIL2", QStringLiteral("Model Son"));
    edit("ONER_MARKA", QStringLiteral("Öneri Marka"));
    edit("OEM_KOD", QStringLiteral("OEM Kodu"));
    edit("TAKIP_EMAIL", QStringLiteral("Yönlendirilen Email"));
    memo("TAKIP_NOT", QStringLiteral("Yönlendirme Notu"));
    // Columns 1, 3 and 5 hold the editors, so they share the extra width while the captions in 0,
    // 2 and 4 don't stretch.
    for (int c : {1, 3, 5}) fields->setColumnStretch(c, 1);
    lay->addLayout(fields);

    auto *status = new QHBoxLayout;
    // The numbers are codes of cxOnerStatu: 2 assigned, 3 closed, 9 rejected.
    btnGorevAtama = ActionButton(this, "btnGorevAtama", QStringLiteral("Görev Atama"), [this] { setStatus(2); });
    btnKapandi = ActionButton(this, "btnKapandi", QStringLiteral("Kapandı"), [this] { setStatus(3); });
    btnRet = ActionButton(this, "btnRet", QStringLiteral("Ret"), [this] { setStatus(9); });
    for (QPushButton *b : {btnGorevAtama, btnKapandi, btnRet}) status->addWidget(b);
    status->addStretch(1);
    lay->addLayout(status);

    auto *box = new QGroupBox(QStringLiteral("Yönlendirmeler"), this);
    auto *boxLay = new QVBoxLayout(box);
    gridMessages = new GridView(box, QStringLiteral("gridMessages"));
    gridMessages->setModel(DSMessages);
    // btnCevaplaClick answers the current row of QMessages, so that row has to follow the one
    // selected in the grid.
    LinkGridCursor(gridMessages, QMessages);
    boxLay->addWidget(gridMessages, 1);
    auto *fwd = new QHBoxLayout;
    btnYonlendirmeEkle = ActionButton(box, "btnYonlendirmeEkle", QStringLiteral("Yönlendirme Ekle"), [this] { btnYonlendirmeEkleClick(); });
    btnCevapla = ActionButton(box, "btnCevapla", QStringLiteral("Cevapla"), [this] { btnCevaplaClick(); });
    fwd->addWidget(btnYonlendirmeEkle);
    fwd->addWidget(btnCevapla);
    fwd->addStretch(1);
    boxLay->addLayout(fwd);

    // One panel serves two jobs, a new forward and an answer to an existing one. m_answerMode
    // tells them apart; btnYonlendirmeEkleClick and btnCevaplaClick prepare the panel, and
    // btnPanelOkClick acts on the mode.
    pnlYonlendir = new QWidget(box);
    pnlYonlendir->setObjectName(QStringLiteral("pnlYonlendir"));
    auto *pl = new QGridLayout(pnlYonlendir);
    pl->setContentsMargins(0, 0, 0, 0);
    cbYonlendir = new QComboBox(pnlYonlendir);
    cbYonlendir->setObjectName(QStringLiteral("cbYonlendir"));
    edYonNot = new QPlainTextEdit(pnlYonlendir);
    edYonNot->setObjectName(QStringLiteral("edYonNot"));
    edYonNot->setMaximumHeight(52);
    edCevapNot = new QPlainTextEdit(pnlYonlendir);
    edCevapNot->setObjectName(QStringLiteral("edCevapNot"));
    edCevapNot->setMaximumHeight(52);
    lblCevapNot = new QLabel(QStringLiteral("Cevap Notu"), pnlYonlendir);
    btnPanelOk = ActionButton(pnlYonlendir, "btnPanelOk", QStringLiteral("Ekle"), [this] { btnPanelOkClick(); });
    btnPanelVazgec = ActionButton(pnlYonlendir, "btnPanelVazgec", QStringLiteral("Vazgeç"), [this] { hidePanel(); });
    pl->addWidget(new QLabel(QStringLiteral("Yönlendir"), pnlYonlendir), 0, 0);
    pl->addWidget(cbYonlendir, 0, 1);
    pl->addWidget(new QLabel(QStringLiteral("Yönlendirme Notu"), pnlYonlendir), 1, 0);
    pl->addWidget(edYonNot, 1, 1);
    pl->addWidget(lblCevapNot, 2, 0);
    pl->addWidget(edCevapNot, 2, 1);
    auto *pb = new QVBoxLayout;
    pb->addWidget(btnPanelOk);
    pb->addWidget(btnPanelVazgec);
    pb->addStretch(1);
    pl->addLayout(pb, 0, 2, 3, 1);
    pnlYonlendir->hide();
    boxLay->addWidget(pnlYonlendir);
    lay->addWidget(box, 1);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    btnSakla = ActionButton(this, "btnSakla", QStringLiteral("Sakla"), [this] { btnSaklaClick(); });
    btnIptal = ActionButton(this, "btnIptal", QStringLiteral("İptal"), [this] { btnIptalClick(); });
    bottom->addWidget(btnSakla);
    bottom->addWidget(btnIptal);
    lay->addLayout(bottom);

    // Connected last, because updateButtons uses buttons created throughout this method and would
    // meet missing ones if the dataset changed state earlier.
    connect(QStokOner, &Dataset::stateChanged, this, [this](Dataset::State) { updateButtons(); });
    // Keeps the explanations in line with the status whenever the field changes, for instance when
    // a button sets it.
    connect(QStokOner, &Dataset::fieldValueChanged, this, [this](Field *f) {
        if (f && f->name() == QLatin1String("TALEP_STATU")) refreshStatu2();
    });
}

// Loads the card for one row; rowId 0 starts a new one. Must run before the dialog is shown, since
// the constructor opens neither the row nor the personnel list. The forwards, explanations and
// buttons are refreshed at the end because they depend on the row loaded before them.
void TFormStokOner::openRow(int rowId)
{
    // A right beginning with "O" allows looking only. The flag is set first because the steps
    // below and the button handlers all ask it.
    m_readOnly = CurrentUser.al_sip.left(1) == QLatin1String("O");
    QPers->close();
    QPers->open();
    cbYonlendir->clear();
    // Entry 0 is an empty choice without data. btnPanelOkClick recognises it by the missing data
    // and asks for an addressee, so nobody is chosen by accident.
    cbYonlendir->addItem(QString(), QVariant());
    for (int r = 0; r < QPers->recordCount(); ++r) {
        const QString email = QPers->rowValue(r, QStringLiteral("PERS_EMAIL")).toString().trimmed();
        // Each entry carries the pair of personnel number and address. btnPanelOkClick and
        // btnCevaplaClick read them by position, 0 and 1, so the order must stay.
        cbYonlendir->addItem(QPers->rowValue(r, QStringLiteral("PERS_NAME")).toString() + QStringLiteral(" - ") + email,
                             QVariantList{QPers->rowValue(r, QStringLiteral("PERS_ID")), email});
    }
    QStokOner->close();
    QStokOner->setParam(QStringLiteral("ROW_ID"), rowId);
    QStokOner->open();
    QStokOner->setReadOnly(m_readOnly);
    // A new row is appended only for rowId 0 and a user who may write. An id that finds no row
    // leaves the card empty instead of starting a new record.
    if (rowId == 0 && !m_readOnly) QStokOner->append();
    reopenMessages();
    refreshStatu2();
    updateButtons();
}

// Reads the forwards of the card's row again. A new card has no ROW_ID yet, so its NULL becomes 0
// and the query asks for REF_ID 0.
void TFormStokOner::reopenMessages()
{
    QMessages->close();
    QMessages->setParam(QStringLiteral("REF_ID"), QStokOner->value(QStringLiteral("ROW_ID")).toInt());
    QMessages->open();
}

// Limits the explanations to those of the current status: after a change to 2 the lookup works on
// the values 30 to 34. The combo is reloaded after the filter is set, so that its items follow it.
// A closed dataset counts as status 0, which has no entry in kStatu2.
void TFormStokOner::refreshStatu2()
{
    const int status = QStokOner->isActive() ? QStokOner->value(QStringLiteral("TALEP_STATU")).toInt() : 0;
    FilterLookupByField(*memStatu2, QStringLiteral("STATU"), status);
    cbStatu2->reloadItems();
}

// Enables the buttons from the right and the state of the row. It runs at each state change of
// QStokOner and once at the end of openRow.
void TFormStokOner::updateButtons()
{
    const bool editing = QStokOner->isEditing();
    // True only for a row that is already in the database. A forward stores the card's ROW_ID as
    // REF_ID, so a card still being inserted can't be forwarded. An existing row under edit still
    // counts as saved.
    const bool saved = QStokOner->hasCurrentRow()
                       && !(QStokOner->state() == Dataset::Insert) && QStokOner->value(QStringLiteral("ROW_ID")).toInt() > 0;
    for (QPushButton *b : {btnGorevAtama, btnKapandi, btnRet}) b->setEnabled(!m_readOnly && QStokOner->isActive());
    btnSakla->setEnabled(!m_readOnly && editing);
    btnYonlendirmeEkle->setEnabled(!m_readOnly && saved);
    btnCevapla->setEnabled(!m_readOnly && saved);
}

// Sets the status with its date and person in the card only; nothing reaches the database until
// Sakla, and İptal drops it.
void TFormStokOner::setStatus(int status)
{
    if (m_readOnly) return;
    // A row already being edited or inserted must stay in that state, so edit is called only from
    // browsing.
    if (!QStokOner->isEditing()) QStokOner->edit();
    QStokOner->setValue(QStringLiteral("TALEP_STATU"), status);
    // The server's clock is used so that dates from different workstations can be compared.
    QStokOner->setValue(QStringLiteral("TALEP_STATU_TRH"), ServerNow());
    QStokOner->setValue(QStringLiteral("TALEP_STATU_PER"), CutText(CurrentUser.name, 32));
    refreshStatu2();
}

// Stores the card and closes it. Returns true only when the row was committed. With nothing to
// save or after a failure it returns false, and the dialog stays open with the user's input.
bool TFormStokOner::btnSaklaClick()
{
    if (m_readOnly || !QStokOner->isEditing()) return false;
    try {
        PgConnection &db = MainConnection();
        Transaction t(db);
        QStokOner->post();
        t.commit();
    } catch (const SilentAbort &) {
        // No message here: SilentAbort is the quiet way to stop, as in the list's beforeEdit,
        // which shows its warning before throwing.
        return false;
    } catch (const DbError &e) {
        ShowFailure(e.message());
        return false;
    }
    // Only after the commit, so a failed save can't close the dialog as accepted.
    accept();
    return true;
}

void TFormStokOner::btnIptalClick()
{
    // The edit is cancelled before the dialog closes, so the close rule finds no unsaved changes
    // to ask about.
    if (QStokOner->isEditing()) QStokOner->cancel();
    reject();
}

// Opens the panel for a new forward. It undoes whatever an earlier answer left behind: the
// addressee and the note are unlocked, the answer field is hidden and the OK button gets its
// "Ekle" caption back.
void TFormStokOner::btnYonlendirmeEkleClick()
{
    if (m_readOnly) return;
    m_answerMode = false;
    cbYonlendir->setEnabled(true);
    edYonNot->setReadOnly(false);
    cbYonlendir->setCurrentIndex(0);
    edYonNot->clear();
    edCevapNot->clear();
    edCevapNot->hide();
    lblCevapNot->hide();
    btnPanelOk->setText(QStringLiteral("Ekle"));
    pnlYonlendir->show();
}

// Opens the panel to answer the selected forward. It is refused when the forward already has an
// answer or is addressed to someone else. btnPanelOkClick repeats both conditions in its UPDATE,
// because another user may act while the panel is open.
void TFormStokOner::btnCevaplaClick()
{
    if (m_readOnly || !QMessages->hasCurrentRow()) return;
    if (!QMessages->value(QStringLiteral("RESPONSE_DATE")).isNull()) {
        ShowWarning(QStringLiteral("Mesaj zaten cevaplanmış!"));
        return;
    }
    const int addressee = QMessages->value(QStringLiteral("PERS_ID")).toInt();
    // The test for 0 is needed on its own: a forward without PERS_ID also reads as 0 and would
    // otherwise match a user who has no personnel number.
    if (personnelId() == 0 || addressee != personnelId()) {
        ShowWarning(QStringLiteral("Size yönlendilmemiş mesajı cevaplayamazsınız!"));
        return;
    }
    m_answerMode = true;
    // The number is kept now, so the answer goes to this forward even if another row is selected
    // before OK is pressed.
    m_answerLogId = QMessages->value(QStringLiteral("LOG_ID")).toInt();
    const QString to = QMessages->value(QStringLiteral("SENTTO")).toString();
    // Index 0 is the empty entry, so the search starts at 1 and an idx still 0 afterwards means
    // that the address was not found.
    int idx = 0;
    for (int i = 1; i < cbYonlendir->count(); ++i)
        if (cbYonlendir->itemData(i).toList().value(1).toString() == to) idx = i;
    // The addressee may no longer be among the people QPers offers, for example when they are not
    // active any more. The stored address is then added, so the panel still shows who the forward
    // went to.
    if (idx == 0) {
        cbYonlendir->addItem(to, QVariantList{addressee, to});
        idx = cbYonlendir->count() - 1;
    }
    cbYonlendir->setCurrentIndex(idx);
    // In answer mode the addressee and the original note are shown for reading only; just the
    // answer can be typed.
    cbYonlendir->setEnabled(false);
    edYonNot->setPlainText(QMessages->value(QStringLiteral("MESSAGE")).toString());
    edYonNot->setReadOnly(true);
    edCevapNot->clear();
    edCevapNot->show();
    lblCevapNot->show();
    btnPanelOk->setText(QStringLiteral("Cevapla"));
    pnlYonlendir->show();
}

// Carries out the panel's job according to m_answerMode: inserts a forward, or writes an answer to
// the one remembered in m_answerLogId. Missing input leaves the panel open with the text kept;
// after success it is hidden and the forwards are read again.
void TFormStokOner::btnPanelOkClick()
{
    if (m_readOnly) return;
    PgConnection &db = MainConnection();
    if (!m_answerMode) {
        const QVariantList who = cbYonlendir->currentData().toList();
        // Trimmed only to detect an empty note. The statement stores the text as typed.
        const QString note = edYonNot->toPlainText().trimmed();
        // The empty entry has no data and so gives a list shorter than 2. It is caught here,
        // before its missing number and address could be stored.
        if (who.size() < 2 || who.value(1).toString().isEmpty() || note.isEmpty()) {
            ShowWarning(QStringLiteral("Lütfen yönlendirilecek e-posta adresi ve mesajınızı giriniz!"));
            return;
        }
        // The forward and its mail request are written together, or neither.
        Transaction t(db);
        const PgResult r = db.exec(QStringLiteral("INSERT INTO MESSAGES (MODUL_ID, REF_ID, SENTTO, MESSAGE, PERS_ID)"
                                                  " VALUES (1, :REF, :SENTTO, :MSG, :PERS) RETURNING LOG_ID"),
                                   {{QStringLiteral("REF"), QStokOner->value(QStringLiteral("ROW_ID")).toInt()},
                                    {QStringLiteral("SENTTO"), who.value(1).toString()},
                                    {QStringLiteral("MSG"), edYonNot->toPlainText()},
                                    {QStringLiteral("PERS"), who.value(0).toInt()}});
        // SP_SEND_MESSAGE needs the new row's key, which is why the insert returns LOG_ID.
        const int id = r.value(0, 0).toInt();
        db.exec(QStringLiteral("SELECT SP_SEND_MESSAGE(:ID)"), {{QStringLiteral("ID"), id}});
        t.commit();
    } else {
        const QString answer = edCevapNot->toPlainText();
        if (answer.trimmed().isEmpty()) {
            ShowWarning(QStringLiteral("Lütfen cevap mesajınızı giriniz!"));
            return;
        }
        // Written only while the forward is unanswered and addressed to this user: of two
        // answers at once the second finds the row answered.
        Transaction t(db);
        const PgResult r = db.exec(QStringLiteral("UPDATE MESSAGES SET RESPONSE_MSG = :MSG, RESPONSE_DATE = clock_timestamp()"
                                                  " WHERE LOG_ID = :ID AND RESPONSE_DATE IS NULL AND PERS_ID = :PERS"),
                                   {{QStringLiteral("MSG"), answer},
                                    {QStringLiteral("ID"), m_answerLogId},
                                    {QStringLiteral("PERS"), personnelId()}});
        // No row changed means that one of the conditions in the WHERE clause no longer holds. The
        // method then leaves without commit and sends no mail.
        if (r.affectedRows() != 1) {
            // Finds out which refusal applies: a filled RESPONSE_DATE means that somebody answered
            // first, anything else is reported as not addressed to this user. It has to run before
            // hidePanel, which resets m_answerLogId to 0.
            const PgResult now = db.exec(QStringLiteral("SELECT RESPONSE_DATE FROM MESSAGES WHERE LOG_ID = :ID"),
                                         {{QStringLiteral("ID"), m_answerLogId}});
            hidePanel();
            reopenMessages();
            if (now.rowCount() > 0 && !now.isNull(0, 0))
                ShowWarning(QStringLiteral("Mesaj zaten cevaplanmış!"));
            else
                ShowWarning(QStringLiteral("Size yönlendilmemiş mesajı cevaplayamazsınız!"));
            return;
        }
        db.exec(QStringLiteral("SELECT SP_SEND_MESSAGE(:ID, 2)"), {{QStringLiteral("ID"), m_answerLogId}});
        t.commit();
    }
    hidePanel();
    reopenMessages();
}

// Also called by Vazgeç. Clearing the mode and the number with the panel makes sure that a later
// OK can't refer to a forward chosen earlier.
void TFormStokOner::hidePanel()
{
    pnlYonlendir->hide();
    m_answerMode = false;
    m_answerLogId = 0;
}

// Opens the card on a row, or on a new one for rowId 0. The check lets Y, O and N in; openRow then
// makes the card read only for O.
void EditPartNotification(int rowId)
{
    if (!Rights::Is(CurrentUser.al_sip, "YON")) {
        ShowWarning(QStringLiteral("Yetkiniz yok!"));
        return;
    }
    RunGuarded([rowId] {
        // The form lives on the stack for the length of the dialog and is destroyed when this
        // function object returns, so nothing may keep a pointer to it.
        TFormStokOner f;
        f.openRow(rowId);
        Ui().execDialog(&f);
    });
}

// ---------------------------------------------------------------- list

TFormStokOnerBr::TFormStokOnerBr(int requestType, QWidget *parent) : TFormListeBr(parent), m_type(requestType == 2 ? 2 : 0)
{
    // m_type has just two values, 2 for card opening requests and 0 for whatever else was passed.
    // The title, the WHERE clause, the value lists and the visible columns below depend on it.
    setObjectName(QStringLiteral("FormStokOnerBr"));
    setWindowTitle(m_type == 2 ? QStringLiteral("Yedek Parça Kart Açma Talebi")
                               : QStringLiteral("Parça Bildirim Formu (Fiyat-Kalite-Yeni Ürün)"));
    RegisterPartNotificationLists();
    resize(1100, 620);

    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("pnlDurum"));
    auto *bl = new QHBoxLayout(bar);
    bl->setContentsMargins(6, 0, 6, 0);
    bl->addWidget(new QLabel(QStringLiteral("Durum"), bar));
    cbDurum = new QComboBox(bar);
    cbDurum->setObjectName(QStringLiteral("cbDurum"));
    // The number behind each caption is the choice that statusCondition understands. 0 means no
    // filter and 10 is a group of statuses, not a status that is stored.
    for (const auto &[v, c] : std::initializer_list<std::pair<int, const char *>>{
             {0, "Tümü"}, {1, "Açık"}, {2, "Onaylandı"}, {3, "Tanımlandı"}, {9, "Red"}, {10, "Kapalı"}})
        cbDurum->addItem(QString::fromUtf8(c), v);
    bl->addWidget(cbDurum);
    btnParcaSec = ActionButton(bar, "btnParcaSec", QStringLiteral("Parça Kod ..."), [this] { pickPart(); });
    bl->addWidget(btnParcaSec);
    bl->addStretch(1);
    btnRapor = NamedButton(bar, "btnRapor", QStringLiteral("Rapor"));
    btnDurumGuncelle = NamedButton(bar, "btnDurumGuncelle", QStringLiteral("Durum Güncelle"));
    btnDurumGuncelle->setEnabled(false);
    bl->addWidget(btnRapor);
    bl->addWidget(btnDurumGuncelle);
    // Puts the bar right below the first item of the inherited layout. With another kind of layout
    // it would not be inserted.
    if (auto *v = qobject_cast<QVBoxLayout *>(layout())) v->insertWidget(1, bar);

    GorunumuSakla1 = PopupMenuListeBr->addAction(QStringLiteral("Görünümü Sakla"));
    GorunumuSakla1->setObjectName(QStringLiteral("GorunumuSakla1"));
    connect(GorunumuSakla1, &QAction::triggered, this, [this] { saveLayout(); });
    // Connected after the combo is filled. Qt selects the first item added to an empty combo and
    // signals it, which would run setStatusChoice before the list has its statement.
    connect(cbDurum, &QComboBox::currentIndexChanged, this,
            [this] { RunGuarded([this] { setStatusChoice(cbDurum->currentData().toInt()); }); });
    connect(btnRapor, &QPushButton::clicked, this, [this] {
        if (canWrite()) ShowPartNotificationReport();
    });

    // Users of organisation type 1 see the rows of types 1 and 3; all others see every type.
    const bool orgOne = CurrentUser.org_tip == 1;
    setSqlLines({QStringLiteral("SELECT STOKONER.*"), QStringLiteral("FROM STOKONER"),
                 orgOne ? QStringLiteral("WHERE ORG_TIP IN (1,3)") : QStringLiteral("WHERE 1=1"), QString(),
                 QString(), m_type == 2 ? QStringLiteral(" AND TALEP_TIP=2") : QStringLiteral(" AND TALEP_TIP<>2"),
                 QStringLiteral("ORDER BY ROW_ID DESC")});
    // The fields come from the statement, so this has to follow setSqlLines and precede every
    // access to a field below.
    TableBr->describeFields();
    Dataset &t = *TableBr;
    const std::pair<const char *, const char *> labels[] = {
        {"ROW_ID", "Kayıt No"},           {"INS_DATE", "Kayıt Tarihi"},        {"INS_USER", "Kayıt Kişi"},
        {"BAYI_KOD", "Bayi Kod"},         {"ORG_TIP", "Orgnz."},               {"TALEP_TIP", "Talep Tip"},
        {"ONER_TIP", "Öneri Tipi"},       {"STOK_KOD", "Norva Parça Kodu"},    {"STOK_ADI", "Norva Parça Adı"},
        {"FIYAT_LISTE", "Norva Liste Fiyatı"}, {"FIYAT_NET", "Norva Bayi Alış"}, {"DOVIZ_KOD", "Döviz Cinsi"},
        {"ONER_KAYNAK", "Rakip Firma"},   {"ONER_KOD", "Rakip YP Kod"},        {"ONER_ADI", "Rakip YP Adı"},
        {"RAKIP_FIYAT", "Rakip Liste Fiyat"}, {"RAKIP_FIYAT_NET", "Rakip Bayi Alış"},
        {"RAKIP_KALITE", "Rakip Ürün Kalitesi"}, {"ARAC_GRUP", "Araç Grubu"}, {"MODEL_YIL1", "Model İlk"},
        {"MODEL_YIL2", "Model Son"},      {"MOTOR_KOD", "Motor Kod"},          {"ONER_MARKA", "Öneri Marka"},
        {"OEM_KOD", "OEM Kodu"},          {"ONER_ACIKLA", "Açıklama"},         {"CEVAP_ACIKLAMA", "Merkez Açıklama"},
        {"TALEP_STATU", "Durum"},         {"TALEP_STATU2", "Durum Açıklama"},  {"TALEP_STATU_TRH", "Durum Tarihi"},
        {"TALEP_STATU_PER", "Durum Kişi"}, {"TAKIP_NOT", "Yönlendirme Notu"}, {"TAKIP_EMAIL", "Yönlendirilen Email"}};
    for (const auto &[f, l] : labels)
        if (Field *fd = t.findField(QString::fromLatin1(f))) fd->setDisplayLabel(QString::fromUtf8(l));
    // Locks every column first; the next line frees TALEP_STATU, the only one that may be edited
    // in the grid. In the opposite order the status would be locked too.
    for (int i = 0; i < t.fieldCount(); ++i) t.fieldAt(i).setReadOnly(true);
    t.field(QStringLiteral("TALEP_STATU")).setReadOnly(false).setValueList(QStringLiteral("cxOnerStatuBr"));
    t.field(QStringLiteral("TALEP_TIP"))
        .setValueList(m_type == 2 ? QStringLiteral("cxOnerTalepTipKart") : QStringLiteral("cxOnerTalepTipBildirim"));
    t.field(QStringLiteral("ONER_TIP")).setValueList(QStringLiteral("cxOneriTip"));
    t.field(QStringLiteral("TALEP_STATU2")).setValueList(QStringLiteral("cxOnerStatu2"));
    t.field(QStringLiteral("ORG_TIP")).setValueList(QStringLiteral("cxRepOrg"));
    t.field(QStringLiteral("ARAC_GRUP")).setValueList(QStringLiteral("cxOnerAracGrup"));
    for (const char *f : {"UPD_DATE", "UPD_USER", "TAKIP_STATU"}) t.field(QString::fromLatin1(f)).setVisible(false);
    // Comes after the general labels because it replaces three of them. For card requests the
    // competitor columns make no sense and are hidden, while MOTOR_KOD is shown only there.
    if (m_type == 2) {
        t.field(QStringLiteral("ONER_KOD")).setDisplayLabel(QStringLiteral("Yeni Parça Kodu"));
        t.field(QStringLiteral("ONER_ADI")).setDisplayLabel(QStringLiteral("Yeni Parça Adı"));
        t.field(QStringLiteral("ONER_KAYNAK")).setDisplayLabel(QStringLiteral("Tedarik Yeri"));
        for (const char *f : {"ONER_MARKA", "RAKIP_KALITE", "RAKIP_FIYAT", "RAKIP_FIYAT_NET"})
            t.field(QString::fromLatin1(f)).setVisible(false);
    } else {
        t.field(QStringLiteral("MOTOR_KOD")).setVisible(false);
    }
    // A grid edit stores the status alone, stamped with the server's time and the user.
    TableBr->setModifySql(QStringLiteral("UPDATE STOKONER SET TALEP_STATU = :TALEP_STATU, TALEP_STATU_TRH = clock_timestamp(),"
                                         " TALEP_STATU_PER = :TALEP_STATU_PER WHERE ROW_ID = :OLD_ROW_ID"
                                         " RETURNING TALEP_STATU_TRH"));
    // COALESCE keeps rows without a status deletable: NULL NOT IN (2, 3) is not true in SQL, and
    // such a row would never match.
    TableBr->setDeleteSql(QStringLiteral("DELETE FROM STOKONER WHERE ROW_ID = :OLD_ROW_ID"
                                         " AND COALESCE(TALEP_STATU, 0) NOT IN (2, 3)"));
    // Stops an edit before it begins. The warning is shown first, because SilentAbort itself
    // brings no message.
    TableBr->beforeEdit = [this](Dataset &) {
        if (!canWrite()) {
            ShowWarning(QStringLiteral("Yetkiniz yok! (Alınan sipariş)"));
            throw SilentAbort();
        }
    };
    key_field = QStringLiteral("ROW_ID");
}

// Y and N may write. O is admitted to the list by ShowPartNotifications but fails here, in line
// with the card, which is read only for O.
bool TFormStokOnerBr::canWrite() const { return Rights::Is(CurrentUser.al_sip, "YN"); }

QString TFormStokOnerBr::statusCondition(int choice)
{
    switch (choice) {
    case 1: case 2: case 3: case 9: return QStringLiteral(" AND TALEP_STATU=%1").arg(choice);
    case 10: return QStringLiteral(" AND TALEP_STATU IN (2,3,9)");
    default: return QString();
    }
}

// Applies a status filter, whether it comes from the combo or from code. If the combo shows
// something else, it is moved first and its signal calls this method again; the second call finds
// the index matching and changes the statement. A choice that isn't in the combo leaves it as it
// is and removes the filter.
void TFormStokOnerBr::setStatusChoice(int choice)
{
    const int idx = cbDurum->findData(choice);
    if (idx >= 0 && cbDurum->currentIndex() != idx) {
        cbDurum->setCurrentIndex(idx);   // comes back here through the signal
        return;
    }
    // Setting the statement closes the list; it is read again when it was open.
    const bool wasOpen = TableBr->isActive();
    setSqlLine(4, statusCondition(choice));
    if (wasOpen) {
        TableBr->close();
        TableBr->open();
    }
}

// Brings the statement and the buttons in line with the combo and the user's right.
// ShowPartNotifications calls it before createform, so the first reading of the list is already
// filtered.
void TFormStokOnerBr::setsomethings()
{
    setSqlLine(4, statusCondition(cbDurum->currentData().toInt()));
    const bool w = canWrite();
    btnEdit->setEnabled(w);
    btnDelete->setEnabled(w);
    btnRapor->setEnabled(w);
    btnParcaSec->setEnabled(w);
}

void TFormStokOnerBr::showEvent(QShowEvent *e)
{
    TFormListeBr::showEvent(e);
    // The saved layout is loaded at the first showing only. Loading it again when the form
    // reappears would discard the column changes made since.
    if (!m_layoutLoaded) {
        m_layoutLoaded = true;
        LoadGridLayout(QStringLiteral("StokOner"), dbgridbr);
    }
}

// The name must match the one in showEvent. It doesn't contain the request type, so card requests
// and notifications share one layout.
void TFormStokOnerBr::saveLayout() { SaveGridLayout(QStringLiteral("StokOner"), dbgridbr); }

// The list creates no rows; this only returns the focus to the grid.
void TFormStokOnerBr::btnNewClick() { dbgridbr->setFocus(); }

void TFormStokOnerBr::btnEditClick()
{
    // The button's state is tested as well, so a call that doesn't come from the button can't get
    // round the right set in setsomethings.
    if (!btnEdit->isEnabled() || !TableBr->hasCurrentRow()) return;
    // A cell editor may still hold a status that the dataset hasn't received. It is committed and
    // posted first, because the card reads the row from the database and would otherwise show the
    // old status.
    dbgridbr->commitEdits();
    if (TableBr->isEditing()) TableBr->post();
    setkeyvalue(QVariant());
    EditPartNotification(TableBr->value(QStringLiteral("ROW_ID")).toInt());
    locatekeyvalue(QVariant());
}

// Lets the user choose a stock item and writes its code and name into the current row. A pending
// status change is posted first, so that it isn't left open under the selection dialog.
void TFormStokOnerBr::pickPart()
{
    if (!TableBr->hasCurrentRow()) return;
    if (!canWrite()) {
        ShowWarning(QStringLiteral("Yetkiniz yok! (Alınan sipariş)"));
        return;
    }
    dbgridbr->commitEdits();
    if (TableBr->isEditing()) TableBr->post();
    // Taken before the selection opens, so the update and the return to the row use the same key
    // whatever happens to the cursor meanwhile.
    const QVariant key = TableBr->value(QStringLiteral("ROW_ID"));
    const TypeStok s = PickStockItem(1);
    // A negative number or an empty code means that no item was chosen, and the row stays as it
    // is.
    if (s.StokNo < 0 || s.StokKod.isEmpty()) return;
    // Stored at once with the change stamps, as the card stores a change; the grid's own save
    // keeps writing the status alone.
    listConnection()->exec(QStringLiteral("UPDATE STOKONER SET STOK_KOD = :STOK_KOD, STOK_ADI = :STOK_ADI,"
                                          " UPD_DATE = clock_timestamp(), UPD_USER = :UPD_USER WHERE ROW_ID = :ROW_ID"),
                           {{QStringLiteral("STOK_KOD"), CutText(s.StokKod, 18)},
                            {QStringLiteral("STOK_ADI"), CutText(s.StokAd, 50)},
                            {QStringLiteral("UPD_USER"), userStamp()},
                            {QStringLiteral("ROW_ID"), key}});
    locatekeyvalue(key);
}

// Deletes the current row unless its status is 2 or 3. The first test uses the status as loaded
// and spares the user the confirmation; the condition in deleteSql decides on the status stored at
// that moment.
void TFormStokOnerBr::btnDeleteClick()
{
    if (!btnDelete->isEnabled() || !TableBr->hasCurrentRow()) return;
    const int status = TableBr->value(QStringLiteral("TALEP_STATU")).toInt();
    if (status == 2 || status == 3) {
        ShowWarning(QStringLiteral("Onaylanan kayıt silinemez!"));
        return;
    }
    if (!deleteok(false)) return;
    // The refusal holds in the statement too: a row approved meanwhile stays.
    const PgResult r = listConnection()->exec(TableBr->deleteSql(),
                                              {{QStringLiteral("OLD_ROW_ID"), TableBr->value(QStringLiteral("ROW_ID"))}});
    if (r.affectedRows() != 1) ShowWarning(QStringLiteral("Onaylanan kayıt silinemez!"));
    // Also done after a refusal, so the grid shows the row's present status and not the one loaded
    // earlier.
    tablerefresh();
}

// Supplies the person for the :TALEP_STATU_PER parameter of the grid's UPDATE, cut to the same 32
// characters as in the card's setStatus.
void TFormStokOnerBr::TableBrBeforePost()
{
    TFormListeBr::TableBrBeforePost();
    TableBr->setValue(QStringLiteral("TALEP_STATU_PER"), CutText(CurrentUser.name, 32));
}

void TFormStokOnerBr::TableBrAfterPost() { TFormListeBr::TableBrAfterPost(); }

// Shows the list and returns the ROW_ID chosen in it. With mode above 0 the list is opened for
// choosing; mode 0 is for browsing. The result is -1 when the right is missing, nothing was chosen
// or the mode is not above 0, so callers must test for it before using the value.
int ShowPartNotifications(int mode, int statusFilter, int requestType)
{
    if (!Rights::Is(CurrentUser.al_sip, "YON")) {
        ShowWarning(QStringLiteral("Yetkiniz yok!"));
        return -1;
    }
    int chosen = -1;
    RunGuarded([&] {
        auto *f = new TFormStokOnerBr(requestType);
        f->setrights(0);
        f->setkeyfield(QStringLiteral("ROW_ID"));
        f->setTag(mode);
        if (statusFilter == 1) {
            // Without the blocker, moving the combo would run setStatusChoice at once. The
            // condition is instead put into the statement by setsomethings just below.
            const QSignalBlocker block(f->cbDurum);
            f->cbDurum->setCurrentIndex(f->cbDurum->findData(1));
        }
        f->setsomethings();
        const QVariant key = f->createform(mode > 0, mode > 0, true, true, true, false);
        if (mode > 0 && key.isValid() && !key.isNull()) chosen = key.toInt();
    });
    return chosen;
}

// ---------------------------------------------------------------- report

TFormRaporStokOner::TFormRaporStokOner(QWidget *parent) : TFormRaporStandart(parent)
{
    setObjectName(QStringLiteral("FormRaporStokOner"));
    setWindowTitle(QStringLiteral("Rapor"));
    RegisterPartNotificationLists();
    // Both dates may be left empty. btnListClick takes a box standing at its minimum date as not
    // filled in.
    edBasTrh = OptionalDateBox(pnlCriteria, "edBasTrh");
    edBitTrh = OptionalDateBox(pnlCriteria, "edBitTrh");
    chkCevaplanmamis = new QCheckBox(QStringLiteral("Cevaplanmamış Yönlendirmeler"), pnlCriteria);
    chkCevaplanmamis->setObjectName(QStringLiteral("chkCevaplanmamis"));
    chkTamamlanmamis = new QCheckBox(QStringLiteral("Tamamlanmamış İşlemler"), pnlCriteria);
    chkTamamlanmamis->setObjectName(QStringLiteral("chkTamamlanmamis"));
    criteriaLayout()->addWidget(new QLabel(QStringLiteral("Kayıt Tarihi"), pnlCriteria));
    criteriaLayout()->addWidget(edBasTrh);
    criteriaLayout()->addWidget(new QLabel(QStringLiteral("-"), pnlCriteria));
    criteriaLayout()->addWidget(edBitTrh);
    criteriaLayout()->addWidget(chkCevaplanmamis);
    criteriaLayout()->addWidget(chkTamamlanmamis);
    criteriaLayout()->addStretch(1);
    connect(btnList, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnListClick(); }); });

    Query1->setSql(QStringLiteral(
        "SELECT STOKONER.*, MS.LOG_DATE, MS.SENTTO, MS.MESSAGE, MS.RESPONSE_DATE, MS.RESPONSE_MSG,"
        " (CAST(MS.RESPONSE_DATE AS date) - CAST(MS.LOG_DATE AS date)) AS CEVAPLAMA_GUN"
        " FROM STOKONER LEFT JOIN MESSAGES MS ON MS.MODUL_ID = 1 AND MS.REF_ID = STOKONER.ROW_ID"
        " WHERE COALESCE(STOKONER.TALEP_TIP, 0) <> 2\n\nORDER BY STOKONER.ROW_ID DESC, MS.LOG_ID"));
    // Reads the columns of the statement, so labels, value lists and formats can be set before the
    // report is first run.
    Query1->describeFields();
    const std::pair<const char *, const char *> labels[] = {
        {"ROW_ID", "Kayıt No"},       {"INS_DATE", "Kayıt Tarihi"},      {"INS_USER", "Kayıt Kişi"},
        {"BAYI_KOD", "Bayi Kod"},     {"ORG_TIP", "Orgnz."},             {"TALEP_TIP", "Talep Tip"},
        {"ONER_TIP", "Öneri Tipi"},   {"STOK_KOD", "Norva Parça Kodu"},  {"STOK_ADI", "Norva Parça Adı"},
        {"ONER_KAYNAK", "Rakip Firma"}, {"ONER_KOD", "Rakip YP Kod"},    {"ONER_ADI", "Rakip YP Adı"},
        {"ONER_ACIKLA", "Açıklama"},  {"CEVAP_ACIKLAMA", "Merkez Açıklama"}, {"TALEP_STATU", "Durum"},
        {"TALEP_STATU2", "Durum Açıklama"}, {"TALEP_STATU_TRH", "Durum Tarihi"}, {"TALEP_STATU_PER", "Durum Kişi"},
        {"LOG_DATE", "Yönlendirme Tarih"}, {"SENTTO", "Yönlendirilen E-posta"}, {"MESSAGE", "Mesaj"},
        {"RESPONSE_DATE", "Cevaplama Tarihi"}, {"RESPONSE_MSG", "Cevap Mesaj"}, {"CEVAPLAMA_GUN", "Cevaplama Gün"}};
    for (const auto &[f, l] : labels)
        if (Field *fd = Query1->findField(QString::fromLatin1(f))) fd->setDisplayLabel(QString::fromUtf8(l));
    Query1->field(QStringLiteral("TALEP_TIP")).setValueList(QStringLiteral("cxOnerTalepTip"));
    Query1->field(QStringLiteral("TALEP_STATU")).setValueList(QStringLiteral("cxOnerStatu"));
    Query1->field(QStringLiteral("TALEP_STATU2")).setValueList(QStringLiteral("cxOnerStatu2"));
    Query1->field(QStringLiteral("ONER_TIP")).setValueList(QStringLiteral("cxOneriTip"));
    Query1->field(QStringLiteral("ORG_TIP")).setValueList(QStringLiteral("cxRepOrg"));
    Query1->field(QStringLiteral("LOG_DATE")).setDisplayFormat(QStringLiteral("dd.MM.yyyy HH:mm"));
    Query1->field(QStringLiteral("RESPONSE_DATE")).setDisplayFormat(QStringLiteral("dd.MM.yyyy HH:mm"));
    FormCreate();
}

void TFormRaporStokOner::btnListClick()
{
    QStringList lines = Query1->sql().split(QLatin1Char('\n'));
    QString cond;
    QVariantMap params;
    // The minimum date stands for "no limit", so only a later date adds a condition and its
    // parameter.
    const bool from = edBasTrh->date() > edBasTrh->minimumDate();
    const bool to = edBitTrh->date() > edBitTrh->minimumDate();
    if (from) cond += QStringLiteral(" AND STOKONER.INS_DATE >=:BASTRH");
    if (to) cond += QStringLiteral(" AND STOKONER.INS_DATE <=:BITTRH");
    if (chkCevaplanmamis->isChecked()) cond += QStringLiteral(" AND MS.RESPONSE_DATE IS NULL");
    // A row without a status counts as 0 and therefore as not completed; only 3 and 9 are left
    // out.
    if (chkTamamlanmamis->isChecked()) cond += QStringLiteral(" AND COALESCE(STOKONER.TALEP_STATU,0) NOT IN (3,9)");
    lines[1] = cond;
    Query1->close();
    // Drops the dates of the previous run. A limit that has been emptied since has no place in the
    // new statement and must not keep its parameter.
    Query1->clearParams();
    Query1->setSql(lines.join(QLatin1Char('\n')));
    if (from) Query1->setParam(QStringLiteral("BASTRH"), QDateTime(edBasTrh->date(), QTime(0, 0)));
    // The end date covers the whole day up to the last millisecond. The same date in both boxes,
    // for example, lists everything recorded on that day, where midnight as the end would give
    // almost nothing.
    if (to) Query1->setParam(QStringLiteral("BITTRH"), QDateTime(edBitTrh->date(), QTime(23, 59, 59, 999)));
    Query1->open();
}

void ShowPartNotificationReport()
{
    RunGuarded([] {
        auto *f = new TFormRaporStokOner;
        // show returns at once and the window stays open beside the others, so the form is created
        // on the heap and Qt frees it when it is closed.
        f->setAttribute(Qt::WA_DeleteOnClose);
        f->show();
    });
}
