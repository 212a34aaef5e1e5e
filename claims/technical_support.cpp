/*
 * Edits and lists technical support requests, the rows of TDTFORM. ShowTechnicalSupportRequests
 * runs the list, whose query is assembled from numbered lines that the filters rewrite before
 * reopening it. From there, or directly through ShowTechnicalSupportForm, one request opens in a
 * dialog bound to a single-row dataset. Buttons and pickers there change the row in its edit
 * buffer, and hooks on the dataset check rights, stamp dates and draw the numbers when it is
 * posted. The dialog hands back the request's number, or -1, and the list then narrows itself to
 * that request. Rights come from the letters in CurrentUser.diger17, checked separately at the
 * entry points and before changes.
 */
#include "claims/technical_support.h"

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
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "core/runtime/user_rights.h"
#include "core/services/neighbours.h"
#include "core/ui/data_editors.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"
#include "workshop/vehicle_frame_services.h"
#include "workshop/workshop_services.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Value of TDT_BAYI that sets a request entered through this form apart from a dealer's. It
// decides whether the vehicle may be picked, where the creator's name is looked up and whether a
// change is stamped with user and time.
const QString tdtHq = QStringLiteral("DMS");

// Puts the two value lists under their names if nothing is registered there yet, so an existing
// list wins and repeated calls change nothing. Both the dialog and the list call it, because
// either can be the first to need them.
void registerRequestLists()
{
    ValueLists &v = ValueLists::instance();
    if (!v.find(QStringLiteral("cxTDTOrg")))
        v.put(QStringLiteral("cxTDTOrg"),
              ValueLists::pairs({{0, QStringLiteral("-")}, {1, QStringLiteral("Otomotiv")}, {2, QStringLiteral("Otobüs")}}));
    if (!v.find(QStringLiteral("cxTDTAktar")))
        v.put(QStringLiteral("cxTDTAktar"), ValueLists::pairs({{1, QStringLiteral("Aktar")}, {0, QStringLiteral("Aktarma")}}));
}

// Connects a button so that no SilentAbort or DbError leaves the slot, since Qt does not support
// exceptions passing through its event dispatch. SilentAbort is swallowed because its thrower has
// already shown the message; a DbError is shown here. The connection ends with `ctx`.
template <class F> void tdtConnectClick(QPushButton *b, QObject *ctx, F f)
{
    QObject::connect(b, &QPushButton::clicked, ctx, [f] {
        try {
            f();
        } catch (const SilentAbort &) {
        } catch (const DbError &e) {
            ShowFailure(e.message());
        }
    });
}

// Gives 1 or 2 for a user tied to that organisation and 0 for any other value. In the queries
// below 0 switches the organisation condition off, and in a new request it leaves TDT_ORG unset.
int tdtUserOrg() { return CurrentUser.org_tip == 1 || CurrentUser.org_tip == 2 ? CurrentUser.org_tip : 0; }

// The personnel id of the user as the request's person columns store it; null when the
// user's personnel code is no number.
QVariant tdtPersonId()
{
    // toInt yields 0 for text that is no number, so the flag is what tells a failure from a real
    // 0: " 57 " gives 57, while "A12" and an empty code give null.
    bool ok = false;
    const int id = CurrentUser.per_kod.trimmed().toInt(&ok);
    return ok ? QVariant(id) : QVariant();
}

// Problem areas (claim code list type 11) of the data module.
Dataset *tdtProblemAreas()
{
    // Opened on first use and then shared. The result is null when the data module has no dataset
    // of this name.
    Dataset *d = DM1().dataset(QStringLiteral("QBolum"));
    if (d && !d->isActive()) d->open();
    return d;
}

}   // namespace

// ------------------------------------------------------------------------------ the form

TFormTDT::TFormTDT(int requestNo, QWidget *parent) : EditorDialog(parent), tdtno(requestNo)
{
    // The rule is wrapped in a lambda so that QTDT is read when the dialog closes. It does not
    // exist yet at this point, so calling RefuseUnsaved right here would hand over a pointer that
    // is not set.
    setCloseRule([this] { return RefuseUnsaved({QTDT})(); });
    registerRequestLists();
    setObjectName(QStringLiteral("FormTDT"));
    setWindowTitle(QStringLiteral("TDT Formu"));
    resize(1150, 780);

    QTDT = new Dataset(this);
    QTDT->setObjectName(QStringLiteral("QTDT"));
    QTDT->setSql(QStringLiteral("SELECT * FROM TDTFORM WHERE TDT_NO = :TDT_NO"));
    QTDT->setParam(QStringLiteral("TDT_NO"), requestNo);
    // Reads the column names before the dataset is opened, because the insert and update
    // statements below are built from them.
    QTDT->describeFields();
    // Every column of the table is written; the statements follow the columns read.
    const QStringList cols = QTDT->fieldNames();
    // Columns TDT_NO and TDT_KM, for example, give "INSERT INTO TDTFORM (TDT_NO, TDT_KM) VALUES
    // (:TDT_NO, :TDT_KM)" and "UPDATE TDTFORM SET TDT_KM = :TDT_KM WHERE TDT_NO = :OLD_TDT_NO".
    // The key is left out of SET, so an update cannot renumber a request.
    QStringList params, sets;
    for (const QString &c : cols) {
        params << QLatin1Char(':') + c;
        if (c != QLatin1String("TDT_NO")) sets << c + QStringLiteral(" = :") + c;
    }
    QTDT->setInsertSql(QStringLiteral("INSERT INTO TDTFORM (") + cols.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (")
                       + params.join(QStringLiteral(", ")) + QLatin1Char(')'));
    QTDT->setModifySql(QStringLiteral("UPDATE TDTFORM SET ") + sets.join(QStringLiteral(", "))
                       + QStringLiteral(" WHERE TDT_NO = :OLD_TDT_NO"));
    // Closed to typing at field level, whichever editor shows them. Several are filled by code
    // through setValue instead: the numbers in beforeRequestPost, the status date in setStatus,
    // the vehicle data in takeVehicle.
    for (const char *f : {"TDT_NO", "TDT_FORM_NO", "TDT_BAYI", "TDT_INS_TRH", "TDT_GON_TRH", "TDT_STATU", "TDT_STATU_TRH",
                          "TDT_ILK_KONT_TRH", "TDT_SASE", "TDT_MOTOR", "TDT_PLAKA", "TDT_TRAF_CIK", "TDT_MODEL_YIL",
                          "TDT_OPER_KOD", "TDT_PARCA_KOD", "TDT_YENI_ISC_KOD", "TDT_YENI_ISC_AD"})
        QTDT->field(QLatin1String(f)).setReadOnly(true);
    QTDT->beforeEdit = [this](Dataset &) { beforeRequestEdit(); };
    QTDT->beforePost = [this](Dataset &) { beforeRequestPost(); };
    // Starting values of a new request. tdtHq as dealer makes afterOpen offer the vehicle picker,
    // and status 10 lies below 60, so the saved request falls under the list's open filter. The
    // numbers are left empty until the row is posted.
    QTDT->onNewRecord = [](Dataset &d) {
        const QDateTime now = ServerNow();
        d.setValue(QStringLiteral("TDT_INS_TRH"), now);
        d.setValue(QStringLiteral("TDT_GON_TRH"), now);
        d.setValue(QStringLiteral("TDT_INS_PER"), CurrentUser.per_kod);
        d.setValue(QStringLiteral("TDT_BAYI"), tdtHq);
        d.setValue(QStringLiteral("TDT_KAYNAK"), 3);
        d.setValue(QStringLiteral("TDT_STATU"), 10);
        d.setValue(QStringLiteral("TDT_AKTAR"), 0);
        if (tdtUserOrg() > 0) d.setValue(QStringLiteral("TDT_ORG"), tdtUserOrg());
    };

    // Source of the two person combos that can be edited. The second half of the WHERE keeps the
    // persons already stored in the request in the list even if they are inactive or belong to
    // another organisation or department; without it their names could not be shown.
    QPersonel = new Dataset(this);
    QPersonel->setObjectName(QStringLiteral("QPersonel"));
    QPersonel->setSql(QStringLiteral(
        "SELECT PERS_ID, PERS_NAME FROM PERSONEL WHERE (AKTIF = 1 AND PERS_ORG = :ORG AND PERS_DEPT IN (2, 3, 4, 8, 9, 10, 11)) "
        "OR PERS_ID IN (:IRT, :SOR) ORDER BY PERS_NAME"));
    QPersonel->setReadOnly(true);

    // These small builders name each editor after its column, so TDT_KM becomes "edTDT_KM", and
    // bind it to QTDT. `readOnly` locks this one editor in addition to whatever the field itself
    // allows.
    const auto edit = [this](QWidget *parent, const char *field, bool readOnly = false) {
        auto *e = new DBEdit(parent);
        e->setObjectName(QStringLiteral("ed") + QLatin1String(field));
        e->setDataBinding(QTDT, QLatin1String(field));
        if (readOnly) e->link().setReadOnly(true);
        return e;
    };
    const auto combo = [this](QWidget *parent, const char *field, const char *list) {
        auto *c = new DBComboBox(parent);
        c->setObjectName(QStringLiteral("cb") + QLatin1String(field));
        c->setValueList(QLatin1String(list));
        c->setDataBinding(QTDT, QLatin1String(field));
        return c;
    };
    const auto date = [this](QWidget *parent, const char *field) {
        auto *d = new DBDateEdit(parent);
        d->setObjectName(QStringLiteral("dt") + QLatin1String(field));
        d->setDataBinding(QTDT, QLatin1String(field));
        return d;
    };
    const auto memo = [this](QWidget *parent, const char *field) {
        auto *m = new DBMemo(parent);
        m->setObjectName(QStringLiteral("memo") + QLatin1String(field));
        m->setDataBinding(QTDT, QLatin1String(field));
        return m;
    };
    // The combos made here share QPersonel, so one reopening in openPersons renews the choices of
    // both TDT_IRT_KISI and TDT_SORUMLU.
    const auto person = [this](QWidget *parent, const char *field) {
        auto *c = new DBLookupCombo(parent);
        c->setObjectName(QStringLiteral("cb") + QLatin1String(field));
        c->setListSource(QPersonel, QStringLiteral("PERS_ID"), QStringLiteral("PERS_NAME"));
        c->setDataBinding(QTDT, QLatin1String(field));
        return c;
    };

    // --- header ---
    auto *head = new QGridLayout;
    FlowingRows put(this, head, 4);
    put(QStringLiteral("Form No"), edit(this, "TDT_NO", true));
    put(QStringLiteral("TDT Form No"), edit(this, "TDT_FORM_NO", true));
    put(QStringLiteral("Bayi"), edit(this, "TDT_BAYI", true));
    put(QStringLiteral("Organizasyon Tipi"), combo(this, "TDT_ORG", "cxTDTOrg"));
    put(QStringLiteral("Başvuru Kanalı"), combo(this, "TDT_KAYNAK", "cxTDTKaynak"));
    put(QStringLiteral("Tarih"), edit(this, "TDT_GON_TRH", true));
    lblPersonel = new QLabel(this);
    lblPersonel->setObjectName(QStringLiteral("lblPersonel"));
    put(QStringLiteral("Personel"), lblPersonel);
    auto *statu = combo(this, "TDT_STATU", "cxTDTStatu");
    // The status is shown but not chosen here. It changes through setStatus, which writes the
    // person and the time along with it; a free choice in the combo would leave those two behind.
    statu->link().setReadOnly(true);
    put(QStringLiteral("Statü"), statu);
    put(QStringLiteral("Statü Tarihi"), edit(this, "TDT_STATU_TRH", true));
    auto *statusPerson = new DBLookupCombo(this);
    statusPerson->setObjectName(QStringLiteral("cbTDT_STATU_KISI"));
    // Uses the data module's general person list instead of QPersonel, which is limited by
    // organisation and department and makes no exception for the status person.
    Dataset *persons = DM1().dataset(QStringLiteral("QPerson"));
    if (persons && !persons->isActive()) persons->open();
    statusPerson->setListSource(persons, QStringLiteral("PERS_ID"), QStringLiteral("PERS_NAME"));
    statusPerson->setDataBinding(QTDT, QStringLiteral("TDT_STATU_KISI"));
    statusPerson->link().setReadOnly(true);
    put(QStringLiteral("Statü Kişi"), statusPerson);
    put(QStringLiteral("İlk Kontrol Tarihi"), edit(this, "TDT_ILK_KONT_TRH", true));
    auto *chassisBox = new QWidget(this);
    auto *chassisLay = new QHBoxLayout(chassisBox);
    chassisLay->setContentsMargins(0, 0, 0, 0);
    chassisLay->addWidget(edit(chassisBox, "TDT_SASE", true), 1);
    btnAracSec = NamedButton(chassisBox, "btnAracSec", QStringLiteral("Araç Seç"));
    chassisLay->addWidget(btnAracSec);
    put(QStringLiteral("Şase No"), chassisBox);
    put(QStringLiteral("Motor No"), edit(this, "TDT_MOTOR", true));
    put(QStringLiteral("Plaka No"), edit(this, "TDT_PLAKA", true));
    edModelKod = edit(this, "TDT_MODEL_KOD");
    put(QStringLiteral("Model Kodu"), edModelKod);
    put(QStringLiteral("Model Yılı"), edit(this, "TDT_MODEL_YIL", true));
    put(QStringLiteral("Trafiğe Çıkış Tarihi"), edit(this, "TDT_TRAF_CIK", true));
    put(QStringLiteral("KM"), edit(this, "TDT_KM"));
    put(QStringLiteral("İlgili İş Emri"), edit(this, "TDT_ISEMRI"));
    put(QStringLiteral("Şanzıman"), combo(this, "TDT_SANZIMAN", "cxTDTVites"));
    put(QStringLiteral("Kasa Tipi"), edit(this, "TDT_KASA"));
    put(QStringLiteral("Kullanım Amacı"), edit(this, "TDT_KULLANIM"));
    put(QStringLiteral("Garanti Durumu"), combo(this, "TDT_GARANTI", "cxTDTGaranti"));
    cbTalepTip = combo(this, "TDT_TALEP_TIP", "cxTDTTip");
    put(QStringLiteral("Talep Tipi"), cbTalepTip);
    put(QStringLiteral("Talep Aciliyeti"), combo(this, "TDT_ONEM", "cxTDTAciliyet"));
    put(QStringLiteral("Görüşülecek Kişi"), person(this, "TDT_IRT_KISI"));
    auto *bolum = new DBLookupCombo(this);
    bolum->setObjectName(QStringLiteral("cbTDT_PROB_BOLUM"));
    bolum->setListSource(tdtProblemAreas(), QStringLiteral("CC_KOD"), QStringLiteral("CC_KOD;CC_AD"));
    bolum->setDataBinding(QTDT, QStringLiteral("TDT_PROB_BOLUM"));
    put(QStringLiteral("Bölüm"), bolum);
    cbSiklik = combo(this, "TDT_PROB_SIKLIK", "cxTDTFrekans");
    // The label is kept together with its editor because typeChanged has to hide and show both.
    lblSiklik = put(QStringLiteral("Problem Sıklığı"), cbSiklik);
    edSure = edit(this, "TDT_OPER_SURE");
    lblSure = put(QStringLiteral("Harcanan İşçilik Süre"), edSure);
    put(QStringLiteral("İşçilik Kodu"), edit(this, "TDT_OPER_KOD", true));
    put(QStringLiteral("Parça Kodu"), edit(this, "TDT_PARCA_KOD", true));
    put(QStringLiteral("Arıza Kodu"), edit(this, "TDT_ARIZAKOD"));
    put(QStringLiteral("Tespit Yapan Teknisyen"), edit(this, "TDT_YAPAN_KISI"));
    put(QStringLiteral("Müşteri Adı"), edit(this, "TDT_FIRMA_ADI1"));
    put(QStringLiteral("Tel 1"), edit(this, "TDT_TEL_1"));
    put(QStringLiteral("Havuza"), combo(this, "TDT_AKTAR", "cxTDTAktar"));

    // --- tabs ---
    tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("tabs"));
    auto *problem = new QWidget(this);
    auto *pl = new QHBoxLayout(problem);
    for (const auto &m : {std::pair{"TDT_NEDEN", "Başvuru Sebebi"}, std::pair{"TDT_YAPILAN", "Yapılan İşler / Talep Yapanın Görüşü"}}) {
        auto *box = new QGroupBox(QString::fromUtf8(m.second), problem);
        (new QVBoxLayout(box))->addWidget(memo(box, m.first));
        pl->addWidget(box);
    }
    tabs->addTab(problem, QStringLiteral("  Problem/Yapılanlar  "));

    auto *oneri = new QWidget(this);
    auto *ol = new QVBoxLayout(oneri);
    auto *statusRow = new QHBoxLayout;
    btnKontrol = NamedButton(oneri, "btnKontrol", QStringLiteral("Kontrol Edildi"));
    btnIncele = NamedButton(oneri, "btnIncele", QStringLiteral("Araç İncelenecek"));
    btnEkBilgi = NamedButton(oneri, "btnEkBilgi", QStringLiteral("Ek Bilgi İste"));
    btnOnaya = NamedButton(oneri, "btnOnaya", QStringLiteral("Onaya Gönder"));
    btnSonuc = NamedButton(oneri, "btnSonuc", QStringLiteral("Sonuçlandı"));
    for (QPushButton *b : {btnKontrol, btnIncele, btnEkBilgi, btnOnaya, btnSonuc}) statusRow->addWidget(b);
    statusRow->addSpacing(20);
    statusRow->addWidget(new QLabel(QStringLiteral("Sorumlu Kişi"), oneri));
    statusRow->addWidget(person(oneri, "TDT_SORUMLU"));
    statusRow->addWidget(new QLabel(QStringLiteral("Sonuçlandırma Şekli"), oneri));
    statusRow->addWidget(combo(oneri, "TDT_SONUC_SEKLI", "cxTDTSonucSekli"));
    statusRow->addStretch(1);
    ol->addLayout(statusRow);
    tabOneri = new QTabWidget(oneri);
    tabOneri->setObjectName(QStringLiteral("tabOneri"));
    tabNorvaOneri = new QWidget(tabOneri);
    (new QVBoxLayout(tabNorvaOneri))->addWidget(memo(tabNorvaOneri, "TDT_ONERI"));
    tabOneri->addTab(tabNorvaOneri, QStringLiteral(" Norva Önerisi "));
    tabYeniIscilik = new QWidget(tabOneri);
    auto *yl = new QGridLayout(tabYeniIscilik);
    yl->addWidget(new QLabel(QStringLiteral("Yeni İşçilik Yayın Tarihi "), tabYeniIscilik), 0, 0);
    yl->addWidget(date(tabYeniIscilik, "TDT_YENI_ISC_TRH"), 0, 1);
    yl->addWidget(new QLabel(QStringLiteral("Belirlenen Yeni İşçilik Kodu"), tabYeniIscilik), 1, 0);
    yl->addWidget(edit(tabYeniIscilik, "TDT_YENI_ISC_KOD", true), 1, 1);
    btnIscSec = NamedButton(tabYeniIscilik, "btnIscSec", QStringLiteral("Sec"));
    yl->addWidget(btnIscSec, 1, 2);
    yl->addWidget(edit(tabYeniIscilik, "TDT_YENI_ISC_AD", true), 2, 1, 1, 2);
    yl->addWidget(new QLabel(QStringLiteral("Belirlenen İşçilik Süresi"), tabYeniIscilik), 3, 0);
    yl->addWidget(edit(tabYeniIscilik, "TDT_YENI_ISC_SURE"), 3, 1);
    yl->addWidget(new QLabel(QStringLiteral("(Adam*Saat)"), tabYeniIscilik), 3, 2);
    yl->setRowStretch(4, 1);
    tabOneri->addTab(tabYeniIscilik, QStringLiteral(" Yeni İşçilik / Değiştirilen İşçilik "));
    ol->addWidget(tabOneri, 2);
    auto *sonuc = new QGroupBox(QStringLiteral("Açıklama Sonuç"), oneri);
    (new QVBoxLayout(sonuc))->addWidget(memo(sonuc, "TDT_SONUC"));
    ol->addWidget(sonuc, 1);
    tabs->addTab(oneri, QStringLiteral("  Öneri/Sonuç "));
    auto *rapor = new QWidget(this);
    (new QVBoxLayout(rapor))->addWidget(memo(rapor, "TDT_TEKNIKRAPOR"));
    tabs->addTab(rapor, QStringLiteral("Teknik Rapor"));
    FrameIsemri = CreateVehicleFrame(VehicleFrameKind::WorkOrders, VehicleFrameHost::SupportRequest, this);
    tabs->addTab(FrameIsemri, QStringLiteral("İş Emirleri"));
    FrameClaim = CreateVehicleFrame(VehicleFrameKind::Claims, VehicleFrameHost::SupportRequest, this);
    tabs->addTab(FrameClaim, QStringLiteral("Garantileri"));
    FrameNotlar = CreateVehicleFrame(VehicleFrameKind::Notes, VehicleFrameHost::SupportRequest, this);
    tabs->addTab(FrameNotlar, QStringLiteral("Araç Notları"));
    // Connected after the pages are added, because QTabWidget reports a current page as soon as
    // the first one goes in. An earlier connection would run tabShown before the vehicle frames
    // are created and the request is open.
    connect(tabs, &QTabWidget::currentChanged, this, [this](int index) { RunGuarded([this, index] { tabShown(index); }); });

    btnKaydet = NamedButton(this, "btnKaydet", QStringLiteral("&Kaydet"));
    btnVazgec = NamedButton(this, "btnVazgec", QStringLiteral("&Vazgeç"));
    btnKapat = NamedButton(this, "btnKapat", QStringLiteral("Kapa&t"));
    btnDokuman = NamedButton(this, "btnDokuman", QStringLiteral("Resim/Döküman Ekle"));
    // Without a registered document handler the button stays disabled; btnDokumanClick tests for
    // the handler again before calling it.
    btnDokuman->setEnabled(bool(Neighbours().showDocuments));
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(btnDokuman);
    bottom->addStretch(1);
    for (QPushButton *b : {btnKaydet, btnVazgec, btnKapat}) bottom->addWidget(b);

    auto *all = new QVBoxLayout(this);
    all->addLayout(head);
    all->addWidget(tabs, 1);
    all->addLayout(bottom);

    // The code each button writes. The list counts a request as open while its status is below 60,
    // so 20, 30, 40 and 55 keep it there and 60 takes it out.
    tdtConnectClick(btnKontrol, this, [this] { setStatus(20); });
    tdtConnectClick(btnIncele, this, [this] { setStatus(30); });
    tdtConnectClick(btnEkBilgi, this, [this] { setStatus(40); });
    tdtConnectClick(btnOnaya, this, [this] { setStatus(55); });
    tdtConnectClick(btnSonuc, this, [this] { setStatus(60); });
    tdtConnectClick(btnAracSec, this, [this] { btnAracSecClick(); });
    tdtConnectClick(btnIscSec, this, [this] { btnIscSecClick(); });
    tdtConnectClick(btnKaydet, this, [this] { btnKaydetClick(); });
    tdtConnectClick(btnVazgec, this, [this] { btnVazgecClick(); });
    tdtConnectClick(btnKapat, this, [this] { btnKapatClick(); });
    tdtConnectClick(btnDokuman, this, [this] { btnDokumanClick(); });
    // Keeps the form in step with the row whoever changes it. When takeVehicle fills in the
    // organisation, for example, the person lists are reopened just as if the user had chosen it
    // in the combo.
    connect(QTDT, &Dataset::fieldValueChanged, this, [this](Field *f) {
        if (f->name() == QLatin1String("TDT_TALEP_TIP")) typeChanged();
        if (f->name() == QLatin1String("TDT_ORG")) RunGuarded([this] { openPersons(); });
    });

    // Showing: open the request; a new one starts a row, which needs the right to insert.
    QTDT->open();
    // Number 0 asks for a new request, and a number that finds no row is treated the same way.
    // Throwing from the constructor means that no dialog comes into being: the base class destroys
    // the children made so far and ShowTechnicalSupportForm turns the SilentAbort into -1.
    if (requestNo == 0 || QTDT->isEmpty()) {
        if (!Rights::Is(CurrentUser.diger17, "NYT")) {
            ShowError(QStringLiteral("Yetkiniz yok!"));
            throw SilentAbort();
        }
        QTDT->append();
        m_newFlag = true;
    } else if (SelectValue(QStringLiteral("SELECT ROW_ID FROM BINDOC WHERE DOC_GRP = 102 AND DOC_REF_ID = :REF LIMIT 1"),
                           {{"REF", requestNo}}, QVariant())
                   .isValid()) {
        // Red marks that documents are already filed for this request. The query looks in group
        // 102 under the request's number, the same pair that btnDokumanClick hands to the document
        // handler.
        btnDokuman->setStyleSheet(QStringLiteral("color: red;"));
    }
    // Must follow open or append, since it reads the dealer, the creator and the request type from
    // the current row.
    afterOpen();
    tabs->setCurrentIndex(0);
}

// Adjusts the form to the row just loaded or started. With tdtHq as dealer the vehicle button is
// visible and the model code can be typed; for a dealer's request both are closed.
void TFormTDT::afterOpen()
{
    const bool hq = QTDT->value(QStringLiteral("TDT_BAYI")).toString().trimmed() == tdtHq;
    btnAracSec->setVisible(hq);
    edModelKod->link().setReadOnly(!hq);
    const QVariant creator = QTDT->value(QStringLiteral("TDT_INS_PER"));
    QString name;
    // The creator's code has two meanings. In a request with tdtHq as dealer it is a personnel id;
    // otherwise it is a worker's code that is looked up together with the dealer's code. A code
    // that is no number is not looked up in PERSONEL, and the name stays empty.
    if (hq) {
        bool ok = false;
        const int id = creator.toString().trimmed().toInt(&ok);
        if (ok)
            name = SelectValue(QStringLiteral("SELECT PERS_NAME FROM PERSONEL WHERE PERS_ID = :ID"), {{"ID", id}}, QString())
                       .toString();
    } else {
        name = SelectValue(QStringLiteral("SELECT ISCI_ADI FROM ISCIUSTA WHERE SERVIS_KOD = :B AND ISCI_KOD = :K"),
                           {{"B", QTDT->value(QStringLiteral("TDT_BAYI"))}, {"K", creator}}, QString())
                   .toString();
    }
    lblPersonel->setText(name);
    openPersons();
    typeChanged();
}

// Reopens the person list for the organisation and the persons now in the row. Called after
// loading and whenever TDT_ORG changes.
void TFormTDT::openPersons()
{
    QPersonel->close();
    const QVariant org = QTDT->value(QStringLiteral("TDT_ORG"));
    // Null becomes -1, so the query receives a plain number in each parameter. With organisation
    // 2, contact 15 and no responsible person, it returns the active staff of organisation 2 in
    // the listed departments, plus person 15.
    QPersonel->setParam(QStringLiteral("ORG"), org.isNull() ? QVariant(-1) : QVariant(org.toInt()));
    const QVariant irt = QTDT->value(QStringLiteral("TDT_IRT_KISI")), sor = QTDT->value(QStringLiteral("TDT_SORUMLU"));
    QPersonel->setParam(QStringLiteral("IRT"), irt.isNull() ? QVariant(-1) : QVariant(irt.toInt()));
    QPersonel->setParam(QStringLiteral("SOR"), sor.isNull() ? QVariant(-1) : QVariant(sor.toInt()));
    QPersonel->open();
}

// Switches the form between the two kinds of request. Type 3 shows the new-labour page and the
// labour time; other types, and an empty one, which reads as 0, show the suggestion page and the
// problem frequency.
void TFormTDT::typeChanged()
{
    const bool labour = QTDT->value(QStringLiteral("TDT_TALEP_TIP")).toInt() == 3;
    tabOneri->setTabVisible(tabOneri->indexOf(tabYeniIscilik), labour);
    tabOneri->setTabVisible(tabOneri->indexOf(tabNorvaOneri), !labour);
    // The page just hidden may have been the current one, so the visible page is selected
    // explicitly.
    tabOneri->setCurrentWidget(labour ? tabYeniIscilik : tabNorvaOneri);
    edSure->setVisible(labour);
    lblSure->setVisible(labour);
    cbSiklik->setVisible(!labour);
    lblSiklik->setVisible(!labour);
}

// Loads vehicle data on demand: the frame on the page now shown is opened for the request's
// chassis and the other frames are closed. The chassis is read at each switch, so a vehicle picked
// in the meantime is used the next time the page is entered.
void TFormTDT::tabShown(int index)
{
    const QString chassis = QTDT->value(QStringLiteral("TDT_SASE")).toString();
    for (VehicleFrame *f : std::initializer_list<VehicleFrame *>{FrameIsemri, FrameClaim, FrameNotlar}) {
        if (tabs->widget(index) != f) {
            if (f->isOpen()) f->close();
            continue;
        }
        // The frames name their chassis parameter differently: SASE_NO for the notes, TDT_SASE for
        // work orders and claims.
        f->setParam(f == FrameNotlar ? QStringLiteral("SASE_NO") : QStringLiteral("TDT_SASE"), chassis);
        f->open();
    }
}

// Runs before an existing row goes into edit state and refuses by throwing, so the caller's
// following setValue calls are not reached. A personnel code is required because the change is
// stamped with it. A new row gets its rights check in the constructor instead.
void TFormTDT::beforeRequestEdit()
{
    if (CurrentUser.per_kod.trimmed().isEmpty()) {
        ShowError(QStringLiteral("Lütfen Kullanıcı haklarından personel kodu ataması yaptırınız!"));
        throw SilentAbort();
    }
    if (!Rights::Is(CurrentUser.diger17, "YT")) {
        ShowError(QStringLiteral("Yetkiniz yok!"));
        throw SilentAbort();
    }
    // A row that can be edited is already stored, so btnVazgecClick then just drops the changes
    // and leaves the dialog open.
    m_newFlag = false;
}

// Last step before the row is written. A new request gets its numbers here and not when the form
// opens, so a form closed without saving uses up none.
void TFormTDT::beforeRequestPost()
{
    const QDateTime now = ServerNow();
    if (QTDT->state() == Dataset::Insert) {
        // Replaces the time set when the form was opened with the time of saving; TDT_INS_TRH
        // keeps the earlier one.
        QTDT->setValue(QStringLiteral("TDT_GON_TRH"), now);
        // Numbers of the working year: two year digits and "0000", then the sequence.
        const QString prefix = FirmYearText.mid(2, 2) + QStringLiteral("0000");
        const QVariantList n = SelectRow(QStringLiteral("SELECT TDT_NO, TDT_FORM_NO FROM SP_NEW_TDTFORM(:P)"), {{"P", prefix}});
        QTDT->setValue(QStringLiteral("TDT_NO"), n.value(0));
        QTDT->setValue(QStringLiteral("TDT_FORM_NO"), n.value(1));
        // The SELECT was opened with the number the form was called with. With the new number as
        // parameter, a later reopening finds the saved row.
        QTDT->setParam(QStringLiteral("TDT_NO"), n.value(0));
    } else if (QTDT->value(QStringLiteral("TDT_BAYI")).toString().trimmed() == tdtHq) {
        QTDT->setValue(QStringLiteral("TDT_UPD_TRH"), now);
        QTDT->setValue(QStringLiteral("TDT_UPD_PER"), CurrentUser.per_kod);
    }
}

// Moves the request to another status in the edit buffer; nothing reaches the database until
// btnKaydetClick. Status 60 needs the right "T" in addition to the right to edit.
void TFormTDT::setStatus(int status)
{
    if (status == 60 && !Rights::Is(CurrentUser.diger17, "T")) {
        ShowError(QStringLiteral("Onay yetkiniz yok"));
        return;
    }
    // The status person is the user's personnel id: a code that is no number cannot be it.
    // Without any code the edit below refuses with its own message.
    const QVariant person = tdtPersonId();
    // A row already being edited does not pass through edit() below, so beforeRequestEdit would
    // not catch an empty code there and it must be refused here. For a row not in edit, an empty
    // code passes this test and edit() refuses it, while "A12" is stopped here in both cases.
    if (person.isNull() && (!CurrentUser.per_kod.trimmed().isEmpty() || QTDT->isEditing())) {
        ShowError(CurrentUser.per_kod.trimmed().isEmpty()
                      ? QStringLiteral("Lütfen Kullanıcı haklarından personel kodu ataması yaptırınız!")
                      : QStringLiteral("Personel kodunuz (%1) sayı değil; statü kişisi yazılamaz. Lütfen Kullanıcı "
                                       "haklarından personel kodu ataması yaptırınız!")
                            .arg(CurrentUser.per_kod.trimmed()));
        return;
    }
    if (!QTDT->isEditing()) QTDT->edit();
    const QDateTime now = ServerNow();
    // The first status change also records who looked at the request first and when. Later changes
    // find the date filled and leave both columns alone.
    if (QTDT->value(QStringLiteral("TDT_ILK_KONT_TRH")).isNull()) {
        QTDT->setValue(QStringLiteral("TDT_ILK_KONT_TRH"), now);
        QTDT->setValue(QStringLiteral("TDT_ILK_KONT_KISI"), person);
    }
    QTDT->setValue(QStringLiteral("TDT_STATU_KISI"), person);
    QTDT->setValue(QStringLiteral("TDT_STATU_TRH"), now);
    QTDT->setValue(QStringLiteral("TDT_STATU"), status);
}

void TFormTDT::btnAracSecClick()
{
    const QString chassis = PickVehicle(1, 1);
    if (chassis.trimmed().isEmpty()) return;
    takeVehicle(chassis);
}

// Copies the vehicle's master data into the request, starting an edit if none is running. An
// unknown chassis gives a warning and leaves the row as it was.
void TFormTDT::takeVehicle(const QString &chassis)
{
    // The values are taken by position below, so the order of the columns here must match
    // v.value(0) to v.value(6). The LEFT JOIN keeps a vehicle whose model is not in MODEL; its
    // ORG_TIP is then null.
    const QVariantList v = SelectRow(
        QStringLiteral("SELECT A.SASE_NO, A.MOTOR_NO, A.PLAKA, A.ARC_MODEL_KODU, A.GARANTI_BAS, A.ARC_MODEL_TRH, M.ORG_TIP "
                       "FROM ARAC A LEFT JOIN MODEL M ON M.ARC_MODEL_KODU = A.ARC_MODEL_KODU WHERE A.SASE_NO = :S"),
        {{"S", chassis.trimmed()}});
    // SASE_NO is the value searched for, so it can be null only when no row was found.
    if (v.value(0).isNull()) {
        ShowWarning(QStringLiteral("Araç Bulunamadı!"));
        return;
    }
    if (!QTDT->isEditing()) QTDT->edit();
    // Cleared because a work order entered earlier may belong to the previous vehicle and must not
    // stay next to the new chassis.
    QTDT->setValue(QStringLiteral("TDT_ISEMRI"), QVariant());
    QTDT->setValue(QStringLiteral("TDT_SASE"), v.value(0));
    QTDT->setValue(QStringLiteral("TDT_MOTOR"), v.value(1));
    QTDT->setValue(QStringLiteral("TDT_PLAKA"), v.value(2));
    QTDT->setValue(QStringLiteral("TDT_MODEL_KOD"), v.value(3));
    QTDT->setValue(QStringLiteral("TDT_TRAF_CIK"), v.value(4));
    QTDT->setValue(QStringLiteral("TDT_MODEL_YIL"), v.value(5));
    const QVariant org = QTDT->value(QStringLiteral("TDT_ORG"));
    // The model's organisation fills a gap and does not overrule a choice: a request with 2 keeps
    // 2 even if the model says 1, while null or 0 takes the model's value.
    if ((org.isNull() || org.toInt() == 0) && !v.value(6).isNull()) QTDT->setValue(QStringLiteral("TDT_ORG"), v.value(6));
}

// Takes the picked labour operation over as code, name and time. An empty code means that nothing
// was picked, and the check comes before edit() so that this does not put the row into edit state.
void TFormTDT::btnIscSecClick()
{
    TDonPara result;
    PickLabourOperation(1, result);
    if (result.KodStr.isEmpty()) return;
    if (!QTDT->isEditing()) QTDT->edit();
    QTDT->setValue(QStringLiteral("TDT_YENI_ISC_KOD"), result.KodStr);
    QTDT->setValue(QStringLiteral("TDT_YENI_ISC_AD"), result.SonStr);
    QTDT->setValue(QStringLiteral("TDT_YENI_ISC_SURE"), result.Sure);
}

// Saves the row if it is being edited and otherwise does nothing. post() calls beforeRequestPost,
// so the transaction has to be started before it for the drawn numbers and the insert to share it.
void TFormTDT::btnKaydetClick()
{
    if (!QTDT->isEditing()) return;
    // The numbers are drawn under a lock that the insert's transaction holds until it commits.
    PgConnection &db = MainConnection();
    Transaction tx(db);
    QTDT->post();
    tx.commit();
    // Set after the commit, so a failed save does not give the caller a number that was not
    // stored.
    tdtno = QTDT->value(QStringLiteral("TDT_NO")).toInt();
}

void TFormTDT::btnVazgecClick()
{
    if (QTDT->isEditing()) QTDT->cancel();
    if (m_newFlag) {
        tdtno = -1;
        done(QDialog::Rejected);
    }
}

// An existing request closes as Accepted even without a change, and the list then narrows to it. A
// new one that was not saved still has 0 and closes as Rejected.
void TFormTDT::btnKapatClick() { closeForm(tdtno > 0 ? QDialog::Accepted : QDialog::Rejected); }

void TFormTDT::btnDokumanClick()
{
    if (!Neighbours().showDocuments) return;
    const QVariant no = QTDT->value(QStringLiteral("TDT_NO"));
    // Documents are filed under the request's number, which a row still being inserted does not
    // have.
    if (no.isNull() || no.toInt() <= 0 || QTDT->state() == Dataset::Insert) {
        ShowWarning(QStringLiteral("Öncelikle kaydı saklayınız!"));
        return;
    }
    Neighbours().showDocuments(102, QString::number(no.toInt()), 0, 0);
}

// Shows one request, or a new one for 0, and returns its number when the dialog is accepted. A
// missing right, a failure while opening and a rejected dialog all give -1.
int ShowTechnicalSupportForm(int requestNo)
{
    if (!Rights::Is(CurrentUser.diger17, "ONYT")) {
        ShowError(QStringLiteral("Yetkiniz yok!"));
        return -1;
    }
    // Declared outside the try so that it can be used after it. If the constructor throws, the
    // language frees the memory itself and there is nothing to delete.
    TFormTDT *f = nullptr;
    try {
        OpenClaimCodeLists();
        f = new TFormTDT(requestNo);
    } catch (const SilentAbort &) {
        return -1;
    } catch (const DbError &e) {
        ShowFailure(e.message());
        return -1;
    }
    const int r = Ui().execDialog(f);
    // Read before the delete; the number lives in the dialog.
    const int no = f->tdtno;
    delete f;
    return r == QDialog::Accepted ? no : -1;
}

// ------------------------------------------------------------------------------ the list

namespace {
// Gives a request column its caption, its origin and, if named, its value list. The origin is
// qualified because the query joins three tables: TDT_KM becomes "T.TDT_KM". Columns of the joined
// tables are set up separately.
void tdtLabel(Dataset *t, const char *field, const char *caption, const QString &list = {})
{
    Field &f = t->field(QLatin1String(field));
    f.setDisplayLabel(QString::fromUtf8(caption)).setOrigin(QStringLiteral("T.") + QLatin1String(field));
    if (!list.isEmpty()) f.setValueList(list);
}
}   // namespace

TFormTDTBr::TFormTDTBr(QWidget *parent) : TFormListeBr(parent)
{
    registerRequestLists();
    setObjectName(QStringLiteral("FormTDTBr"));
    setWindowTitle(QStringLiteral("TDT Formu"));
    resize(1250, 680);
    // The columns in the grid's order; creation and change, dealer code, sequence number,
    // engine number and bulletin number are read for the hidden columns.
    setSqlLines({QStringLiteral(
                     "SELECT T.TDT_NO, T.TDT_AKTAR, S.SER_ADI2, T.TDT_ORG, T.TDT_FORM_NO, T.TDT_GON_TRH, T.TDT_TALEP_TIP, "
                     "T.TDT_ONEM, T.TDT_IRT_KISI, T.TDT_SASE, T.TDT_STATU, T.TDT_STATU_TRH, T.TDT_PLAKA, T.TDT_MODEL_KOD, "
                     "M.MODEL, T.TDT_TRAF_CIK, T.TDT_KM, T.TDT_ISEMRI, T.TDT_SANZIMAN, T.TDT_KASA, T.TDT_KULLANIM, "
                     "M.ARC_MODEL_ADI, T.TDT_GARANTI, T.TDT_FIRMA_ADI1, T.TDT_ARIZAKOD, T.TDT_PROB_BOLUM, T.TDT_PROB_SIKLIK, "
                     "T.TDT_OPER_KOD, T.TDT_PARCA_KOD, T.TDT_SORUMLU, T.TDT_KAYNAK, T.TDT_SONUC_SEKLI, T.TDT_INS_TRH, "
                     "T.TDT_INS_PER, T.TDT_UPD_PER, T.TDT_UPD_TRH, T.TDT_BAYI, T.TDT_SIRA_NO, T.TDT_MOTOR, T.TDT_BULTENNO"),
                 QStringLiteral("FROM TDTFORM T LEFT JOIN MODEL M ON M.ARC_MODEL_KODU = T.TDT_MODEL_KOD "
                                "LEFT JOIN SERVISLR S ON S.SER_KOD = T.TDT_BAYI"),
                 // Organisation 1 also sees the requests without one; the type parameter follows
                 // the user's request types (99 matches nothing).
                 QStringLiteral("WHERE 1=1 AND (COALESCE(NULLIF(T.TDT_ORG, 0), 1) = :ORG OR :ORG = 0) "
                                "AND (COALESCE(T.TDT_TALEP_TIP, 1) = :TIP OR :TIP = 0 "
                                "OR (:TIP = 1 AND COALESCE(T.TDT_TALEP_TIP, 1) <> 3))"),
                 QString(), QStringLiteral("AND T.TDT_STATU < 60"), QStringLiteral("ORDER BY T.TDT_NO")});
    // Provisional values for describing the columns. Type 99 lets no ordinary request through, so
    // the list shows nothing by mistake until setsomethings puts in the user's own values.
    TableBr->setParam(QStringLiteral("ORG"), 0);
    TableBr->setParam(QStringLiteral("TIP"), 99);
    TableBr->describeFields();
    tdtLabel(TableBr, "TDT_NO", "Form Id");
    tdtLabel(TableBr, "TDT_AKTAR", "Havuza", QStringLiteral("cxTDTAktar"));
    TableBr->field(QStringLiteral("SER_ADI2")).setDisplayLabel(QStringLiteral("Bayi Adı")).setOrigin(QStringLiteral("S.SER_ADI2"));
    tdtLabel(TableBr, "TDT_ORG", "Org", QStringLiteral("cxTDTOrg"));
    tdtLabel(TableBr, "TDT_FORM_NO", "TDT Form No");
    tdtLabel(TableBr, "TDT_GON_TRH", "Gönderme Tarih");
    tdtLabel(TableBr, "TDT_TALEP_TIP", "Talep Tipi", QStringLiteral("cxTDTTip"));
    tdtLabel(TableBr, "TDT_ONEM", "Talep Aciliyeti", QStringLiteral("cxTDTAciliyet"));
    tdtLabel(TableBr, "TDT_IRT_KISI", "Görüşülecek Kişi", QStringLiteral("cxPerson"));
    tdtLabel(TableBr, "TDT_SASE", "Şase No");
    tdtLabel(TableBr, "TDT_STATU", "Statü", QStringLiteral("cxTDTStatu"));
    tdtLabel(TableBr, "TDT_STATU_TRH", "Statü Tarihi");
    tdtLabel(TableBr, "TDT_PLAKA", "Plaka No");
    tdtLabel(TableBr, "TDT_MODEL_KOD", "Model Kodu");
    TableBr->field(QStringLiteral("MODEL")).setDisplayLabel(QStringLiteral("Ana Model")).setOrigin(QStringLiteral("M.MODEL"))
        .setValueList(QStringLiteral("ccAnaModel"));
    tdtLabel(TableBr, "TDT_TRAF_CIK", "Trafğe Çıkış Tarihi");
    tdtLabel(TableBr, "TDT_KM", "KM");
    tdtLabel(TableBr, "TDT_ISEMRI", "İlgili İş Emri");
    tdtLabel(TableBr, "TDT_SANZIMAN", "Şanzıman", QStringLiteral("cxTDTVites"));
    tdtLabel(TableBr, "TDT_KASA", "Kasa Tipi");
    tdtLabel(TableBr, "TDT_KULLANIM", "Kullanım Amacı");
    TableBr->field(QStringLiteral("ARC_MODEL_ADI")).setDisplayLabel(QStringLiteral("Model Adı"))
        .setOrigin(QStringLiteral("M.ARC_MODEL_ADI"));
    tdtLabel(TableBr, "TDT_GARANTI", "Garanti Durumu", QStringLiteral("cxTDTGaranti"));
    tdtLabel(TableBr, "TDT_FIRMA_ADI1", "Müşteri Adı");
    tdtLabel(TableBr, "TDT_ARIZAKOD", "Arıza Kodu");
    // setsomethings registers the list of this name from the problem areas.
    tdtLabel(TableBr, "TDT_PROB_BOLUM", "Bölüm", QStringLiteral("cxTDTBolum"));
    tdtLabel(TableBr, "TDT_PROB_SIKLIK", "Problem Sıklığı", QStringLiteral("cxTDTFrekans"));
    tdtLabel(TableBr, "TDT_OPER_KOD", "Operasyon Kodu");
    tdtLabel(TableBr, "TDT_PARCA_KOD", "Parça Kod");
    tdtLabel(TableBr, "TDT_SORUMLU", "Sorumşlu Kişi", QStringLiteral("cxPerson"));
    tdtLabel(TableBr, "TDT_KAYNAK", "Başvurunun Geliş Şekli", QStringLiteral("cxTDTKaynak"));
    tdtLabel(TableBr, "TDT_SONUC_SEKLI", "Sonuçlandırma Şekli", QStringLiteral("cxTDTSonucSekli"));
    for (const char *hidden : {"TDT_INS_TRH", "TDT_INS_PER", "TDT_UPD_PER", "TDT_UPD_TRH", "TDT_BAYI", "TDT_SIRA_NO", "TDT_MOTOR",
                               "TDT_BULTENNO"})
        TableBr->field(QLatin1String(hidden)).setVisible(false);

    btnNew->setText(QStringLiteral("&Yeni"));
    btnEdit->setText(QStringLiteral("&Düzenle"));
    btnDelete->setText(QStringLiteral("S&il"));
    btnExport->setText(QStringLiteral("&Excele Aktar"));
    btnClose->setText(QStringLiteral("&Çıkış"));
    btnSave->hide();
    btnPrint->hide();
    btnHavuz = addListButton(
        "btnHavuz", QStringLiteral("&Kopya Havuza Aktar"), [this] { btnHavuzClick(); }, btnExport);

    auto *filters = new QWidget(this);
    filters->setObjectName(QStringLiteral("PanelFiltre"));
    auto *fl = new QHBoxLayout(filters);
    fl->setContentsMargins(6, 0, 6, 0);
    const auto box = [filters](const char *name) {
        auto *c = new QComboBox(filters);
        c->setObjectName(QLatin1String(name));
        c->setMinimumWidth(140);
        return c;
    };
    cbStatu = box("cbStatu");
    // The empty first entry carries no value, which statusFilter takes as "no status condition".
    // The items are added before the signal is connected, so filling the combo does not run the
    // filter.
    cbStatu->addItem(QString(), QVariant());
    if (const ValueList *l = ValueLists::instance().find(QStringLiteral("cxTDTStatu")))
        for (const ValueListItem &i : l->items()) cbStatu->addItem(i.caption, i.value);
    btnAcik = ActionButton(filters, "btnAcik", QStringLiteral("Açık Statülü"), [this] { statusFilter(0); });
    btnTumu = ActionButton(filters, "btnTumu", QStringLiteral("Tümü"), [this] { statusFilter(2); });
    cbBolum = box("cbBolum");
    cbAnaModel = box("cbAnaModel");
    cbModel = box("cbModel");
    fl->addWidget(new QLabel(QStringLiteral("Statü"), filters));
    fl->addWidget(cbStatu);
    fl->addWidget(btnAcik);
    fl->addWidget(btnTumu);
    fl->addSpacing(16);
    fl->addWidget(new QLabel(QStringLiteral("Bölüm"), filters));
    fl->addWidget(cbBolum);
    fl->addWidget(new QLabel(QStringLiteral("Ana Model"), filters));
    fl->addWidget(cbAnaModel);
    fl->addWidget(new QLabel(QStringLiteral("Model"), filters));
    fl->addWidget(cbModel);
    fl->addStretch(1);
    // The cast is unchecked and relies on the base form's layout being a QVBoxLayout. Index 1 puts
    // the filter bar below the first item of that layout.
    static_cast<QVBoxLayout *>(layout())->insertWidget(1, filters);

    connect(cbStatu, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling) RunGuarded([this] { statusFilter(1); });
    });
    for (QComboBox *c : {cbBolum, cbAnaModel, cbModel})
        connect(c, &QComboBox::currentIndexChanged, this, [this, c] {
            if (m_filling) return;
            // The models are refilled first, which clears the model chosen before. Filtering first
            // would combine the new main model with a model of the old one.
            if (c == cbAnaModel) fillModels();
            RunGuarded([this] { areaModelFilter(); });
        });
}

// Turns the user's request-type letter into the :TIP parameter. "T" gives 0 and shows every type;
// "I" gives 3 and shows type 3; "A" gives 1 and shows everything but type 3, so types 1, 2 and
// empty pass. Anything else gives 99.
int TFormTDTBr::typeParam(const QString &right)
{
    if (right == QLatin1String("A")) return 1;
    if (right == QLatin1String("I")) return 3;
    if (right == QLatin1String("T")) return 0;
    return 99;
}

// Fits the list to the current user: buttons, query parameters and filter combos. It sets the
// parameters without opening the table, so it belongs before the list is shown.
void TFormTDTBr::setsomethings()
{
    // While this is set, the combos' change signals are ignored; otherwise clearing and filling
    // them would reopen the table again and again. The guard resets it even when a query throws.
    m_filling = true;
    const auto done = qScopeGuard([this] { m_filling = false; });
    const bool manager = Rights::Is(CurrentUser.diger17, "YT");
    btnExport->setEnabled(manager);
    btnHavuz->setEnabled(manager);
    TableBr->setParam(QStringLiteral("ORG"), tdtUserOrg());
    TableBr->setParam(QStringLiteral("TIP"), typeParam(CurrentUser.diger15));
    // Areas and main models (those of the user's organisation when he has one).
    cbBolum->clear();
    cbBolum->addItem(QString(), QVariant());
    QVector<ValueListItem> areas;
    const auto bolum = OpenQuery(QStringLiteral("SELECT CC_KOD, CC_AD FROM CLKODTIP WHERE CC_TIP = 11 ORDER BY CC_KOD"));
    bolum->open();
    for (int r = 0; r < bolum->recordCount(); ++r) {
        const QVariant code = bolum->rowValue(r, 0);
        const QString name = bolum->rowValue(r, 1).toString();
        // Code 3 with the name "Motor" is shown as "3 - Motor", while the item's data stays the
        // bare code that areaModelFilter compares with TDT_PROB_BOLUM.
        cbBolum->addItem(code.toString() + QStringLiteral(" - ") + name, code);
        areas.push_back({code, name, code.toString()});
    }
    ValueLists::instance().put(QStringLiteral("cxTDTBolum"), areas);
    cbAnaModel->clear();
    cbAnaModel->addItem(QString(), QVariant());
    const auto main = OpenQuery(QStringLiteral("SELECT MODEL_KOD, MODEL_AD FROM MODELKOD WHERE :ORG = 0 OR ORG_TIP = :ORG "
                                               "ORDER BY MODEL_KOD"),
                                {{"ORG", tdtUserOrg()}});
    main->open();
    for (int r = 0; r < main->recordCount(); ++r)
        cbAnaModel->addItem(main->rowValue(r, 0).toString(), main->rowValue(r, 0));
    m_filling = false;
    fillModels();
}

// The models of the chosen main model, or of the user's organisation when none is chosen.
void TFormTDTBr::fillModels()
{
    // The previous state is put back at the end, so the method can also run inside a longer
    // filling without ending that one's protection.
    const bool was = m_filling;
    m_filling = true;
    const QVariant main = cbAnaModel->currentData();
    cbModel->clear();
    cbModel->addItem(QString(), QVariant());
    // With main model "X" the first branch returns the models of X and ignores the organisation.
    // Without one, :MAIN is '' and the organisation decides, 0 letting all through. YEDEK6 serves
    // as caption and value because areaModelFilter compares that column.
    const auto q =
        OpenQuery(QStringLiteral("SELECT DISTINCT MODEL, YEDEK6 FROM MODEL WHERE COALESCE(YEDEK6, '') <> '' "
                                 "AND ((:MAIN <> '' AND MODEL = :MAIN) OR (:MAIN = '' AND (:ORG = 0 OR ORG_TIP = :ORG))) "
                                 "ORDER BY YEDEK6"),
                  {{"MAIN", main.isNull() ? QString() : main.toString()}, {"ORG", tdtUserOrg()}});
    q->open();
    for (int r = 0; r < q->recordCount(); ++r) cbModel->addItem(q->rowValue(r, 1).toString(), q->rowValue(r, 1));
    m_filling = was;
}

// Sets the status condition and reopens the list: 0 takes the open requests, 1 the status chosen
// in the combo, 2 no condition. Kind 1 with the empty entry chosen also ends without a condition.
void TFormTDTBr::statusFilter(int kind)
{
    TableBr->close();
    setSqlLine(3, QString());
    QString line;
    if (kind == 0) {
        // Resetting the combo would otherwise fire its signal and run this method again as kind 1,
        // reopening the table without a condition in between.
        m_filling = true;
        cbStatu->setCurrentIndex(0);
        m_filling = false;
        line = QStringLiteral("AND T.TDT_STATU < 60");
    } else if (kind == 1 && !cbStatu->currentData().isNull() && cbStatu->currentData().isValid()) {
        line = QStringLiteral("AND T.TDT_STATU = :FSTATU");
        TableBr->setParam(QStringLiteral("FSTATU"), cbStatu->currentData().toInt());
    }
    setSqlLine(4, line);
    TableBr->open();
}

void TFormTDTBr::areaModelFilter()
{
    TableBr->close();
    setSqlLine(3, QString());
    const auto add = [this](QComboBox *c, const QString &condition, const QString &param) {
        const QVariant v = c->currentData();
        if (v.isValid() && !v.isNull() && !v.toString().isEmpty()) AddSqlCondition(*TableBr, 3, condition, false, {{param, v}});
    };
    add(cbBolum, QStringLiteral("AND T.TDT_PROB_BOLUM = :FBOLUM"), QStringLiteral("FBOLUM"));
    add(cbAnaModel, QStringLiteral("AND M.MODEL = :FANAMODEL"), QStringLiteral("FANAMODEL"));
    add(cbModel, QStringLiteral("AND M.YEDEK6 = :FMODEL"), QStringLiteral("FMODEL"));
    TableBr->open();
}

void TFormTDTBr::showOnly(int requestNo)
{
    TableBr->close();
    setSqlLine(3, QStringLiteral("AND T.TDT_NO = :FTDTNO"));
    TableBr->setParam(QStringLiteral("FTDTNO"), requestNo);
    TableBr->open();
}

void TFormTDTBr::btnNewClick()
{
    // 0 starts a new request. After -1 the list keeps its present filter and rows.
    const int no = ShowTechnicalSupportForm(0);
    if (no > 0) showOnly(no);
}

void TFormTDTBr::btnEditClick()
{
    if (!btnEdit->isEnabled() || !TableBr->hasCurrentRow()) return;
    const int no = ShowTechnicalSupportForm(TableBr->value(QStringLiteral("TDT_NO")).toInt());
    if (no > 0) showOnly(no);
}

// Deletes the current request after the right and the question have been checked; No and Cancel
// both leave it. The statement goes straight to the database and not through the list's dataset,
// so the table is reopened to drop the row.
void TFormTDTBr::btnDeleteClick()
{
    if (!btnDelete->isEnabled() || !TableBr->hasCurrentRow()) return;
    if (!Rights::Is(CurrentUser.diger17, "YT")) {
        ShowError(QStringLiteral("Yetkiniz yok!"));
        return;
    }
    if (Ui().ask(MsgKind::Confirmation, QStringLiteral("Kayıt Silinsin mi?"), BtnYesNoCancel) != Answer::Yes) return;
    ExecSql(QStringLiteral("DELETE FROM TDTFORM WHERE TDT_NO = :TDT_NO"), {{"TDT_NO", TableBr->value(QStringLiteral("TDT_NO"))}});
    TableBr->close();
    TableBr->open();
}

void TFormTDTBr::btnExportClick() { ExportGrid(QStringLiteral("E"), dbgridbr, true); }

void TFormTDTBr::btnHavuzClick()
{
    // The function is called for its effect and its result is ignored. The list is not reopened
    // afterwards.
    SelectValue(QStringLiteral("SELECT SP_COPY_TDTFORM()"), {}, 0);
    ShowInfo(QStringLiteral("Aktarım tamamlandı!"));
}

// Runs the list and returns 0 when it ends with a chosen request, or -1 when nothing was chosen,
// the right is missing or the database failed.
int ShowTechnicalSupportRequests()
{
    if (!Rights::Is(CurrentUser.diger17, "ONYT")) {
        ShowError(QStringLiteral("Yetkiniz yok!"));
        return -1;
    }
    QVariant chosen;
    try {
        OpenClaimCodeLists();
        auto *f = new TFormTDTBr;
        f->setrights(0);
        f->setkeyfield(QStringLiteral("TDT_NO"));
        f->SetTanimForField(QStringLiteral("TDT_FORM_NO"));
        f->setTag(0);
        // Called before the list is shown, because the constructor left the type parameter at 99.
        f->setsomethings();
        chosen = f->createform(true, true, true, true, false, false);
    } catch (const DbError &e) {
        ShowFailure(e.message());
        return -1;
    }
    return chosen.isValid() && !chosen.isNull() ? 0 : -1;
}
