/*
 * Shows one vehicle row of ARAC in a modal card, with its invoices, work orders, claims, notes and
 * warranty costs around it. ShowVehicleCard checks the user's right and runs the dialog; the
 * constructor prepares the datasets, and the first show event loads the row. The other tabs load
 * when they are first opened, using the chassis number in QArac. Edits stay cached in QArac until
 * btnSaklaClick writes them, with a pending note, in one transaction and leaves the chassis in
 * saved for the caller. A timer started by the warranty request can re-read the row while the card
 * is open.
 */
#include "workshop/vehicle_card.h"

#include "core/app/application.h"
#include "core/data/value_lists.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/db/query_helpers.h"
#include "core/dm/data_module.h"
#include "core/export/export_table.h"
#include "core/forms/form_building.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_view.h"
#include "core/runtime/personnel_code.h"
#include "core/runtime/runtime_state.h"
#include "core/runtime/user_rights.h"
#include "core/services/neighbours.h"
#include "core/text/text_helpers.h"
#include "core/ui/clock.h"
#include "core/ui/data_editors.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"
#include "workshop/vehicle_frames.h"
#include "workshop/work_order.h"
#include "workshop/workshop_services.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>
#include <cmath>

namespace {

// The values are the tab positions in Tabs, so they must follow the order of the addTab calls in
// buildLayout. TabWorkOrders to TabCosts is also the range that tabShown loads on demand and
// closeDetails resets, so a new tab with its own query belongs between those two. TabCount sizes
// m_tabOpened.
enum CardTab { TabDocuments, TabWorkOrders, TabClaims, TabNotes, TabPrivateNotes, TabCosts, TabLog, TabCount };

// Fields the query does not return are skipped without an error, and a null caption keeps the
// field's own label. With an empty amountFormat the three amount fields keep their format as well,
// so a dataset without amounts can use the same helper.
void cardColumns(Dataset *d, const QList<QPair<const char *, const char *>> &cols, const QString &amountFormat = {})
{
    for (const auto &c : cols)
        if (Field *f = d->findField(QLatin1String(c.first))) {
            if (c.second) f->setDisplayLabel(QString::fromUtf8(c.second));
        }
    // Amounts take the money format; numbers of documents are shown whole.
    for (const char *amount : {"BRUTTUT", "KDVTUT", "NETTUT"})
        if (Field *f = d->findField(QLatin1String(amount)); f && !amountFormat.isEmpty()) f->setDisplayFormat(amountFormat);
    if (Field *f = d->findField(QStringLiteral("SATIS_NO"))) f->setDisplayFormat(QStringLiteral("0"));
}

// An empty ARAC row for a chassis that has none: the card's statement with no match.
const char *const kCardRow =
    "SELECT A.*, CAST(NULL AS timestamp(3)) AS GARANTI_BIT_REEL FROM ARAC A WHERE A.SASE_NO = :SASE_NO";

} // namespace

// Only the two lookup datasets are opened here; the vehicle row waits for showEvent. The signal
// handlers connected below use widgets that buildLayout creates, such as lblGarantiReel, so QArac
// must not be opened before the constructor has finished.
TFormAracSakla::TFormAracSakla(const QString &chassis, bool newRecord, QWidget *parent)
    : EditorDialog(parent), m_chassis(chassis), m_new(newRecord)
{
    setObjectName(QStringLiteral("FormAracSakla"));
    setWindowTitle(QStringLiteral("Araç Kayıt"));
    resize(1180, 780);
    // The right decides what the card allows: "N" and "Y" may save, only "Y" opens the identity
    // and model panels, and only "N" may approve a request. Other values leave the card for
    // reading. resendInvoice does not use this copy but checks CurrentUser.diger04 itself, so
    // raising m_right for a new vehicle does not open that action.
    m_right = CurrentUser.diger04;
    // A user who may add vehicles saves the new vehicle opened for him, with the full panels.
    if (m_new && Rights::CanWrite(CurrentUser.arac_al) && m_right != QLatin1String("N")) m_right = QStringLiteral("Y");

    // The lists are registered by name, and the fields and combo boxes below refer to these names.
    // In the request list, 1 and 2 are the states that can still be approved, while btnOnaylaClick
    // treats 5, 7 and 9 as approved already.
    ValueLists::instance().put(QStringLiteral("cxAracKartTalep"),
                               ValueLists::pairs({{1, QStringLiteral("Yeni Araç Talebi")},
                                                  {2, QStringLiteral("İlk Tescil Talebi")},
                                                  {5, QStringLiteral("Onay Verildi")},
                                                  {7, QStringLiteral("SAP e Gönderildi")},
                                                  {9, QStringLiteral("Garanti Şartı Güncellendi")}}));
    ValueLists::instance().put(QStringLiteral("cxAracKaynak"),
                               ValueLists::pairs({{QStringLiteral("0"), QStringLiteral("Fatura")},
                                                  {QStringLiteral("1"), QStringLiteral("Manuel")},
                                                  {QStringLiteral("2"), QStringLiteral("Bayi")},
                                                  {QStringLiteral("3"), QStringLiteral("Bayi Değiş.")}}));
    ValueLists::instance().put(QStringLiteral("cxVites"),
                               ValueLists::pairs({{QStringLiteral("O"), QStringLiteral("Otomatik")},
                                                  {QStringLiteral("V"), QStringLiteral("Düz")}}));
    ValueLists::instance().put(QStringLiteral("cxYakitTipi"),
                               ValueLists::pairs({{QStringLiteral("B"), QStringLiteral("Benzinli")},
                                                  {QStringLiteral("D"), QStringLiteral("Dizel")},
                                                  {QStringLiteral("L"), QStringLiteral("LPG")},
                                                  {QStringLiteral("E"), QStringLiteral("Elektrikli")},
                                                  {QStringLiteral("C"), QStringLiteral("CNG")}}));

    // The card's row, written on "&Sakla" together with a pending note.
    QArac = new Dataset(this);
    QArac->setObjectName(QStringLiteral("QArac"));
    QArac->setSql(QString::fromLatin1(kCardRow));
    QArac->setParam(QStringLiteral("SASE_NO"), chassis);
    // The fields must be known before the row is opened, because the INSERT and UPDATE texts are
    // built from this list. A column added to ARAC is therefore saved without a change here.
    QArac->describeFields();
    QStringList cols;
    // GARANTI_BIT_REEL is made by the SELECT and is not written back, so it is left out of the
    // column list.
    for (int i = 0; i < QArac->fieldCount(); ++i)
        if (QArac->fieldAt(i).name() != QLatin1String("GARANTI_BIT_REEL")) cols << QArac->fieldAt(i).name();
    // For the columns SASE_NO and PLAKA, params becomes ":SASE_NO, :PLAKA" and sets becomes
    // "SASE_NO = :SASE_NO, PLAKA = :PLAKA". Each parameter has the name of its field.
    QStringList params, sets;
    for (const QString &c : cols) {
        params << QLatin1Char(':') + c;
        sets << c + QStringLiteral(" = :") + c;
    }
    QArac->setInsertSql(QStringLiteral("INSERT INTO ARAC (%1) VALUES (%2)").arg(cols.join(QStringLiteral(", ")), params.join(QStringLiteral(", "))));
    // SASE_NO is itself among the columns being set, so the row is looked up by the OLD_ value and
    // not by the new one.
    QArac->setModifySql(QStringLiteral("UPDATE ARAC SET %1 WHERE SASE_NO = :OLD_SASE_NO").arg(sets.join(QStringLiteral(", "))));
    // With cached updates a post only records the change in the dataset. That lets btnSaklaClick
    // send the vehicle and the note inside one transaction, and lets btnVazgecClick drop the
    // change without touching the database.
    QArac->setCachedUpdates(true);
    QArac->field(QStringLiteral("GARANTI_BIT_REEL")).setReadOnly(true).setDisplayLabel(QStringLiteral("Garanti Bitiş (Reel)"));
    QArac->field(QStringLiteral("TALEP_STATU")).setValueList(QStringLiteral("cxAracKartTalep"));
    QArac->field(QStringLiteral("FIKTIF")).setValueList(QStringLiteral("cxAracKaynak"));
    QArac->field(QStringLiteral("GARANTI_KM")).setDisplayFormat(QStringLiteral("#,##0"));
    // What the dealers' requests, the ERP and the record log write is shown, not typed.
    for (const char *f : {"TALEP_STATU", "TALEP_TRH", "TALEP_BAYI", "TALEP_PER", "ONAY_TRH", "ONAY_PER", "GRN_UPD_DATE",
                          "INS_BAYI", "INS_DATE", "INS_USER", "UPD_DATE", "UPD_USER"})
        QArac->field(QLatin1String(f)).setReadOnly(true);
    // The real warranty end: the end plus the extra days, only when the end is a real date.
    auto realEnd = [](Dataset &d) {
        // An end of 31.12. with 10 extra days gives 10.01. of the next year. Empty extra days
        // count as 0, so the end itself is returned. An empty end, or one up to and including
        // 09.04.1900, gives a null date, and the callers then show an empty label.
        const QDateTime end = d.value(QStringLiteral("GARANTI_BIT")).toDateTime();
        QVariant v = QVariant(QMetaType(QMetaType::QDateTime));
        if (end.isValid() && end.date() > QDate(1900, 4, 9)) v = end.addDays(d.value(QStringLiteral("EK_GARANTIGUN")).toInt());
        return v;
    };
    // Runs on each post of the vehicle row, before the change is cached. When a box is not ticked,
    // its date and km are cleared, so values typed earlier do not stay behind in fields that
    // showPertFields has hidden. An empty box value counts as 0 here.
    QArac->beforePost = [](Dataset &d) {
        if (d.value(QStringLiteral("PERT")).toInt() == 0) {
            d.field(QStringLiteral("PERT_TRH")).clear();
            d.field(QStringLiteral("PERT_KM")).clear();
        }
        if (d.value(QStringLiteral("GOSTERGE_DEG")).toInt() == 0) {
            d.field(QStringLiteral("GOSTERGE_DEG_TRH")).clear();
            d.field(QStringLiteral("GOSTERGE_DEG_KM")).clear();
        }
        // A missing warranty start is taken from the sales invoice date. If that is empty too, the
        // start stays empty; a start that was typed is never replaced.
        if (d.field(QStringLiteral("GARANTI_BAS")).isNull()) d.setValue(QStringLiteral("GARANTI_BAS"), d.value(QStringLiteral("FAT_TRH")));
        const QString login = CurrentUser.login.left(20);
        // A new row gets only the INS_ stamps and a changed row only the UPD_ stamps, so the
        // record of who created the vehicle survives later edits. The time comes from ServerNow
        // and not from the workstation's clock.
        if (d.state() == Dataset::Insert) {
            d.setValue(QStringLiteral("INS_DATE"), ServerNow());
            d.setValue(QStringLiteral("INS_USER"), login);
        } else {
            d.setValue(QStringLiteral("UPD_DATE"), ServerNow());
            d.setValue(QStringLiteral("UPD_USER"), login);
        }
    };
    // Keeps what is derived from the row in step while the user types: the real warranty end, the
    // model details with the colour list, and the fields that belong to the two check boxes. Only
    // the part that depends on the changed field is worked out again.
    connect(QArac, &Dataset::fieldValueChanged, this, [this, realEnd](Field *f) {
        const QString n = f->name();
        if (n == QLatin1String("GARANTI_BIT") || n == QLatin1String("EK_GARANTIGUN")) {
            const QVariant v = realEnd(*QArac);
            lblGarantiReel->setText(v.isNull() ? QString() : v.toDateTime().date().toString(QStringLiteral("dd.MM.yyyy")));
        } else if (n == QLatin1String("ARC_MODEL_KODU")) {
            reopenModel();
        } else if (n == QLatin1String("PERT") || n == QLatin1String("GOSTERGE_DEG")) {
            showPertFields();
        }
    });
    // Opening or re-reading the row brings values in without any typing, so the label and the
    // dependent fields are refreshed here as well.
    connect(QArac, &Dataset::currentRowChanged, this, [this, realEnd] {
        const QVariant v = realEnd(*QArac);
        lblGarantiReel->setText(v.isNull() ? QString() : v.toDateTime().date().toString(QStringLiteral("dd.MM.yyyy")));
        showPertFields();
    });
    // Edit guard: a reading user is told at once; his changes cannot be saved.
    connect(QArac, &Dataset::stateChanged, this, [this](Dataset::State s) {
        if (s == Dataset::Edit && m_right != QLatin1String("N") && m_right != QLatin1String("Y")) ShowInfo(QStringLiteral("Yetkiniz yok"));
        // After a post or a cancel the request status may differ from what the buttons show, so
        // they are set again from the row.
        if (s == Dataset::Browse) updateButtons();
    });

    // Names of the request's dealers and of the approver.
    QBayi = new Dataset(this);
    QBayi->setObjectName(QStringLiteral("QBayi"));
    QBayi->setSql(QStringLiteral("SELECT SER_KOD, SER_ADI2 FROM SERVISLR ORDER BY SER_KOD"));
    QBayi->setReadOnly(true);
    QPerson = new Dataset(this);
    QPerson->setObjectName(QStringLiteral("QPerson"));
    QPerson->setSql(QStringLiteral("SELECT PERS_ID, PERS_NAME FROM PERSONEL ORDER BY PERS_ID"));
    QPerson->setReadOnly(true);
    QBayi->open();
    QPerson->open();
    // The lookup fields are added after the column list was gathered above, so they take no part
    // in the INSERT and UPDATE texts. Moving these calls ahead of that loop could put names that
    // ARAC does not have into the SQL.
    QArac->addLookupField(QStringLiteral("TALEP_BAYI_ADI"), QStringLiteral("TALEP_BAYI"), QBayi, QStringLiteral("SER_KOD"),
                          QStringLiteral("SER_ADI2"));
    QArac->addLookupField(QStringLiteral("TESCIL_BAYI_ADI"), QStringLiteral("TESCIL_BAYI"), QBayi, QStringLiteral("SER_KOD"),
                          QStringLiteral("SER_ADI2"));
    QArac->addLookupField(QStringLiteral("ONAY_PER_ADI"), QStringLiteral("ONAY_PER"), QPerson, QStringLiteral("PERS_ID"),
                          QStringLiteral("PERS_NAME"));

    QModel = new Dataset(this);
    QModel->setObjectName(QStringLiteral("QModel"));
    QModel->setSql(QStringLiteral("SELECT ARC_MODEL_KODU, ARC_MODEL_ADI, MOTOR_HACIM, MARKA, MODEL, CINS, OTURMA_YERI, VITES, "
                                  "YAKIT_TIPI FROM MODEL WHERE ARC_MODEL_KODU = :MODEL"));
    QModel->setReadOnly(true);
    QRenk = new Dataset(this);
    QRenk->setObjectName(QStringLiteral("QRenk"));
    // Colours come from the rows of the vehicle's model and from those stored under 'ZZ'. The 'ZZ'
    // rows match whatever the model is, so they are offered before a model is chosen too. DISTINCT
    // merges a colour that is found under both, and colours without a name are left out.
    QRenk->setSql(QStringLiteral("SELECT DISTINCT ARC_RENK_KODU, ARC_RENK_ADI FROM RENK WHERE RENK_TIP = 'D' "
                                 "AND (MODEL_KOD = 'ZZ' OR MODEL_KOD = :MODEL) AND COALESCE(ARC_RENK_ADI, '') <> '' "
                                 "ORDER BY ARC_RENK_KODU"));
    QRenk->setReadOnly(true);
    QDepo = new Dataset(this);
    QDepo->setObjectName(QStringLiteral("QDepo"));
    QDepo->setSql(QStringLiteral("SELECT DEPO_KODU, DEPO_ADI FROM DEPO ORDER BY DEPO_KODU"));
    QDepo->setReadOnly(true);

    QBSatis = new Dataset(this);
    QBSatis->setObjectName(QStringLiteral("QBSatis"));
    // The outer joins keep an invoice in the list even when its dealer or customer has no row in
    // the joined table; only the name is then empty.
    QBSatis->setSql(QStringLiteral(
        "SELECT B.BAYI, S.SER_ADI, B.SATIS_NO, B.TERSKAYIT, B.TX_STATU, B.BBS, B.TIP, B.CARIKOD, C.FIRMA_ADI, B.BRUTTUT, "
        "B.KDVTUT, B.NETTUT, B.FATARIH, B.FATIRSNO, B.SIP_NO, B.IRS_NO, B.AL_FAT_NO, B.SASE_NO, B.MOTOR_NO, B.MODEL_KOD, "
        "B.OTPA, B.EK2, B.PLAKA_NO, B.TESLIM_TRH, B.SATICI_KOD, B.YIL FROM BASATIS B "
        "LEFT JOIN SERVISLR S ON S.SER_KOD = B.BAYI "
        "LEFT JOIN BAYICARI C ON C.BAYI_KOD = B.BAYI AND C.CARI_KOD = B.CARIKOD "
        "WHERE B.SASE_NO = :SASE_NO ORDER BY B.FATARIH"));
    QBSatis->setReadOnly(true);
    QBSatis->describeFields();
    cardColumns(QBSatis, {{"BAYI", "Sat.Bayi"}, {"TERSKAYIT", "TersKayıt"}, {"TX_STATU", "SapAktarıldı"}, {"TIP", "BTip"},
                          {"EK2", "EkBilgi"}, {"SATICI_KOD", "Per.Kod"}},
                QStringLiteral("#,##0.00"));
    // The year is hidden but must stay in the SELECT, because resendInvoice needs dealer, year and
    // sale number together to identify the invoice.
    QBSatis->field(QStringLiteral("YIL")).setVisible(false);
    QASatis = new Dataset(this);
    QASatis->setObjectName(QStringLiteral("QASatis"));
    QASatis->setSql(QStringLiteral(
        "SELECT A.SATIS_NO, A.CARIKOD, C.FIRMA_ADI AS SER_ADI, A.BRUTTUT, A.KDVTUT, A.NETTUT, A.FATARIH, A.FATIRSNO, A.SIP_NO, "
        "A.IRS_NO, A.SASE_NO, A.MOTOR_NO, A.MODEL_KOD, A.MODEL_YIL, A.OTPA, A.CARISIP, A.RENKKOD FROM ASATIS A "
        "LEFT JOIN CARI C ON C.CARI_KOD = A.CARIKOD WHERE A.SASE_NO = :SASE_NO ORDER BY A.FATARIH"));
    QASatis->setReadOnly(true);
    QASatis->describeFields();
    cardColumns(QASatis, {{"CARISIP", "Sip.Veren"}}, QStringLiteral("#,##0.00"));

    // Private notes: a note is written when the user leaves its row; a note still being
    // typed when the card is saved goes with the card's row.
    QNot = new Dataset(this);
    QNot->setObjectName(QStringLiteral("QNot"));
    QNot->setSql(QStringLiteral("SELECT SASE_NO, INS_DATE, INS_USER, UPD_DATE, UPD_USER, NOTLAR FROM ARACNOT "
                                "WHERE SASE_NO = :SASE_NO ORDER BY INS_DATE"));
    QNot->setInsertSql(QStringLiteral("INSERT INTO ARACNOT (SASE_NO, INS_DATE, INS_USER, UPD_DATE, UPD_USER, NOTLAR) "
                                      "VALUES (:SASE_NO, :INS_DATE, :INS_USER, :UPD_DATE, :UPD_USER, :NOTLAR)"));
    // A note is identified by its chassis and its creation time. The creation fields are left out
    // of the SET part, so editing a note changes neither its key nor its author.
    QNot->setModifySql(QStringLiteral("UPDATE ARACNOT SET UPD_DATE = :UPD_DATE, UPD_USER = :UPD_USER, NOTLAR = :NOTLAR "
                                      "WHERE SASE_NO = :OLD_SASE_NO AND INS_DATE = :OLD_INS_DATE"));
    QNot->setDeleteSql(QStringLiteral("DELETE FROM ARACNOT WHERE SASE_NO = :OLD_SASE_NO AND INS_DATE = :OLD_INS_DATE"));
    QNot->setCachedUpdates(true);
    QNot->describeFields();
    cardColumns(QNot, {{"INS_DATE", "Kayıt Tarihi"}, {"INS_USER", "Kayıt Kul."}, {"UPD_DATE", "DeğişTarih"},
                       {"UPD_USER", "Değiş.Kul"}, {"NOTLAR", "Notlar"}});
    QNot->field(QStringLiteral("SASE_NO")).setVisible(false);
    for (const char *f : {"INS_DATE", "INS_USER", "UPD_DATE", "UPD_USER"}) QNot->field(QLatin1String(f)).setReadOnly(true);
    QNot->field(QStringLiteral("INS_DATE")).setDisplayFormat(QStringLiteral("dd.MM.yyyy HH:mm"));
    QNot->field(QStringLiteral("UPD_DATE")).setDisplayFormat(QStringLiteral("dd.MM.yyyy HH:mm"));
    // The chassis is taken from the card's row at the moment the note is posted, so a note on a
    // new vehicle gets the number typed so far. INS_DATE is set only for a new note, since it is
    // part of the key used to update and delete it.
    QNot->beforePost = [this](Dataset &d) {
        const QString login = CurrentUser.login.left(15);
        if (d.state() == Dataset::Insert) {
            d.setValue(QStringLiteral("SASE_NO"), QArac->value(QStringLiteral("SASE_NO")));
            d.setValue(QStringLiteral("INS_DATE"), ServerNow());
            d.setValue(QStringLiteral("INS_USER"), login);
        } else {
            d.setValue(QStringLiteral("UPD_DATE"), ServerNow());
            d.setValue(QStringLiteral("UPD_USER"), login);
        }
    };
    QNot->afterPost = [this](Dataset &d) {
        // During a save the post comes from btnSaklaClick, which writes the note itself together
        // with the vehicle. Writing it here as well would commit the note even if the vehicle then
        // failed.
        if (m_saving) return;
        // Leaving a note's row writes it at once, in a transaction of its own.
        try {
            // commitUpdates comes after the commit, so when the database refuses the note it is
            // still marked as pending and goes with the next applyUpdates. The error is shown here
            // and does not travel on into the code that posted the row.
            Transaction t(MainConnection());
            d.applyUpdates();
            t.commit();
            d.commitUpdates();
        } catch (const DbError &e) {
            ShowFailure(e.message());
        }
    };

    QMaliyet = new Dataset(this);
    QMaliyet->setObjectName(QStringLiteral("QMaliyet"));
    QMaliyet->setSql(QStringLiteral("SELECT EX_NO, EX_BAYI, EX_TARIH, EX_DONEM, CL_ODEME, EX_MODUL, KAMPKOD, CLAIM_NO "
                                    "FROM VW_SASEMALIYET WHERE CL_SASE = :SASE_NO ORDER BY EX_MODUL, EX_TARIH, EX_NO"));
    QMaliyet->setReadOnly(true);
    QMaliyet->describeFields();
    cardColumns(QMaliyet, {{"EX_NO", "Ekstre No"}, {"EX_BAYI", "Bayi Kodu"}, {"EX_TARIH", "Ekstre Tarih"},
                           {"EX_DONEM", "Eks.Dönem"}, {"CL_ODEME", "Tutar"}, {"EX_MODUL", "Hesap"},
                           {"KAMPKOD", "Kamp.Kod"}, {"CLAIM_NO", "Claim No"}});
    QMaliyet->field(QStringLiteral("CL_ODEME")).setDisplayFormat(QStringLiteral("#,##0.00"));
    QMaliyet->field(QStringLiteral("EX_NO")).setDisplayFormat(QStringLiteral("0"));
    QMaliyet->field(QStringLiteral("CLAIM_NO")).setDisplayFormat(QStringLiteral("0"));

    // The layout comes last because its editors, grids and combo boxes are bound to the datasets
    // and fields set up above.
    buildLayout();
}

TFormAracSakla::~TFormAracSakla() = default;

// Places the editors through three helpers and fills the tabs in the order of CardTab. No vehicle
// data is loaded here; the widgets fill when showEvent opens the row. The handler for tab changes
// is connected only after the tabs are in place, so building them does not start a load.
void TFormAracSakla::buildLayout()
{
    QVBoxLayout *lay = contentLayout();
    auto *top = new QHBoxLayout;
    lay->addLayout(top);

    // Editors over the card's row, placed on a grid of label / editor pairs.
    auto place = [](QGridLayout *g, int row, int col, const QString &caption, QWidget *w) {
        // A logical column takes two grid columns: col 0 uses 0 and 1, col 1 uses 2 and 3. The
        // label must be added directly before its editor, because showPertFields finds the label
        // as the item one position ahead of the editor.
        auto *l = new QLabel(caption, w->parentWidget());
        l->setBuddy(w);
        g->addWidget(l, row, col * 2);
        g->addWidget(w, row, col * 2 + 1);
    };
    auto text = [this, place](QGroupBox *box, QGridLayout *g, int row, int col, const char *name, const char *field,
                              const QString &caption) {
        auto *e = new DBEdit(box);
        e->setObjectName(QLatin1String(name));
        e->setDataBinding(QArac, QLatin1String(field));
        place(g, row, col, caption, e);
        return e;
    };
    auto date = [this, place](QGroupBox *box, QGridLayout *g, int row, int col, const char *name, const char *field,
                              const QString &caption) {
        auto *e = new DBDateEdit(box);
        e->setObjectName(QLatin1String(name));
        e->setDataBinding(QArac, QLatin1String(field));
        place(g, row, col, caption, e);
        return e;
    };

    // Identity panel.
    PanelKimlik = new QGroupBox(QStringLiteral("Araç Bilgileri"), this);
    PanelKimlik->setObjectName(QStringLiteral("PanelKimlik"));
    auto *gk = new QGridLayout(PanelKimlik);
    gk->setColumnStretch(1, 1);
    gk->setColumnStretch(3, 1);
    edSase = new DBEdit(this);
    edSase->setObjectName(QStringLiteral("edSase"));
    edSase->setDataBinding(QArac, QStringLiteral("SASE_NO"));
    // Only capital letters without accents and digits can be typed; an empty field is accepted
    // too. The length is not checked here: chassisLeft fills up a short number, and btnSaklaClick
    // refuses a new vehicle whose number is not 17 characters long.
    edSase->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Z0-9]*")), edSase));
    // The filter tells the card when the chassis field gains or loses the focus; leaving the field
    // is what starts chassisLeft.
    edSase->installEventFilter(this);
    lblSaseSayac = new QLabel(this);
    lblSaseSayac->setObjectName(QStringLiteral("lblSaseSayac"));
    connect(edSase, &QLineEdit::textChanged, this, [this](const QString &t) { lblSaseSayac->setText(QString::number(t.size())); });
    auto *saseBox = new QHBoxLayout;
    saseBox->addWidget(edSase, 1);
    saseBox->addWidget(lblSaseSayac);
    auto *lblSase = new QLabel(QStringLiteral("Şase No"), this);
    lblSase->setBuddy(edSase);
    top->addWidget(lblSase);
    top->addLayout(saseBox, 1);
    edMotor = text(PanelKimlik, gk, 0, 0, "edMotor", "MOTOR_NO", QStringLiteral("Motor No"));
    edOtpa = text(PanelKimlik, gk, 0, 1, "edOtpa", "SERI_NO", QStringLiteral("Otpa No"));
    cbRenk = new DBLookupCombo(PanelKimlik);
    cbRenk->setObjectName(QStringLiteral("cbRenk"));
    cbRenk->setDataBinding(QArac, QStringLiteral("ARC_RENK_KODU"));
    cbRenk->setListSource(QRenk, QStringLiteral("ARC_RENK_KODU"), QStringLiteral("ARC_RENK_KODU;ARC_RENK_ADI"));
    place(gk, 1, 0, QStringLiteral("Renk Kodu"), cbRenk);
    btnRenk = ActionButton(PanelKimlik, "btnRenk", QStringLiteral("Renk Listesi"), [this] { btnRenkClick(); });
    gk->addWidget(btnRenk, 1, 2);
    edPlaka = text(PanelKimlik, gk, 2, 0, "edPlaka", "PLAKA", QStringLiteral("Plaka No"));
    text(PanelKimlik, gk, 2, 1, "edAnahtar", "ANAHTAR_NO", QStringLiteral("Anahtar No"));
    text(PanelKimlik, gk, 3, 0, "edBarkod", "BARKODU", QStringLiteral("Barkod No"));
    auto *cbDepo = new DBLookupCombo(PanelKimlik);
    cbDepo->setObjectName(QStringLiteral("cbDepo"));
    cbDepo->setDataBinding(QArac, QStringLiteral("DEPO_KODU"));
    cbDepo->setListSource(QDepo, QStringLiteral("DEPO_KODU"), QStringLiteral("DEPO_KODU;DEPO_ADI"));
    place(gk, 3, 1, QStringLiteral("Depo Kodu"), cbDepo);
    text(PanelKimlik, gk, 4, 0, "edSipNo", "SIP_NO", QStringLiteral("Sipariş No"));
    date(PanelKimlik, gk, 4, 1, "edSipTrh", "SIP_TRH", QStringLiteral("Sipariş Trh."));
    text(PanelKimlik, gk, 5, 0, "edAlisFatNo", "ALIS_FAT_NO", QStringLiteral("Alış Fat.No."));
    date(PanelKimlik, gk, 5, 1, "edAlisFatTrh", "AL_FAT_TRH", QStringLiteral("Alış Fat.Trh."));
    text(PanelKimlik, gk, 6, 0, "edSatFatNo", "FATURA_NO", QStringLiteral("Sat Fat.No."));
    date(PanelKimlik, gk, 6, 1, "edSatFatTrh", "FAT_TRH", QStringLiteral("Sat Fat.Trh."));
    auto *pert = new DBCheckBox(PanelKimlik);
    pert->setObjectName(QStringLiteral("cbPert"));
    pert->setText(QStringLiteral("Pert Araç"));
    // The box stores 1 or 0, the values that beforePost and showPertFields test for.
    pert->setValues(1, 0);
    pert->setDataBinding(QArac, QStringLiteral("PERT"));
    cbPert = pert;
    gk->addWidget(pert, 7, 0);
    // The editors are collected so that showPertFields can hide and show them together with their
    // labels.
    m_pertFields << date(PanelKimlik, gk, 7, 1, "edPertTrh", "PERT_TRH", QStringLiteral("Pert Tarihi"));
    m_pertFields << text(PanelKimlik, gk, 8, 1, "edPertKm", "PERT_KM", QStringLiteral("Pert Km"));
    auto *gost = new DBCheckBox(PanelKimlik);
    gost->setObjectName(QStringLiteral("cbGosterge"));
    gost->setText(QStringLiteral("Gösterge Değişti"));
    gost->setValues(1, 0);
    gost->setDataBinding(QArac, QStringLiteral("GOSTERGE_DEG"));
    cbGosterge = gost;
    gk->addWidget(gost, 9, 0);
    m_gostergeFields << date(PanelKimlik, gk, 9, 1, "edGostergeTrh", "GOSTERGE_DEG_TRH", QStringLiteral("Değişim Tarihi"));
    m_gostergeFields << text(PanelKimlik, gk, 10, 1, "edGostergeKm", "GOSTERGE_DEG_KM", QStringLiteral("Değişim Km"));

    // Model panel with the model's details.
    PanelModel = new QGroupBox(QStringLiteral("Model"), this);
    PanelModel->setObjectName(QStringLiteral("PanelModel"));
    auto *gm = new QGridLayout(PanelModel);
    edModelKod = text(PanelModel, gm, 0, 0, "edModelKod", "ARC_MODEL_KODU", QStringLiteral("Araç Model Kod"));
    btnModelSec = ActionButton(PanelModel, "btnModelSec", QStringLiteral("&Araç Modeli Seç"), [this] { btnModelSecClick(); });
    gm->addWidget(btnModelSec, 0, 2);
    edModelYil = text(PanelModel, gm, 1, 0, "edModelYil", "ARC_MODEL_TRH", QStringLiteral("Araç Model Yılı"));
    auto *details = new QGroupBox(this);
    details->setObjectName(QStringLiteral("PanelModelDetay"));
    auto *gd = new QGridLayout(details);
    const QList<QPair<const char *, const char *>> modelCols{
        {"ARC_MODEL_ADI", "Araç Model Adı"}, {"MOTOR_HACIM", "Motor Hacmi"}, {"MARKA", "Marka"},
        {"MODEL", "Kasa Modeli"},            {"CINS", "Araç Cinsi"},         {"OTURMA_YERI", "Oturma Yeri"},
        {"VITES", "Vites Tipi"},             {"YAKIT_TIPI", "Yakıt Tipi"}};
    // Two pairs go on each row: for i = 5 the row is 5 / 2 = 2 and the column 5 % 2 = 1, so
    // OTURMA_YERI stands on the right of the third row.
    for (int i = 0; i < modelCols.size(); ++i) {
        auto *e = new DBEdit(details);
        e->setObjectName(QStringLiteral("edModel_") + QLatin1String(modelCols[i].first));
        e->setDataBinding(QModel, QLatin1String(modelCols[i].first));
        place(gd, i / 2, i % 2, QString::fromUtf8(modelCols[i].second), e);
    }

    // Warranty panel.
    auto *gar = new QGroupBox(QStringLiteral("Garanti"), this);
    gar->setObjectName(QStringLiteral("PanelGaranti"));
    auto *gg = new QGridLayout(gar);
    date(gar, gg, 0, 0, "edGarantiBas", "GARANTI_BAS", QStringLiteral("Garanti Başlangıcı"));
    date(gar, gg, 1, 0, "edGarantiBit", "GARANTI_BIT", QStringLiteral("Garanti Bitiş (Std)"));
    edEkGun = text(gar, gg, 2, 0, "edEkGun", "EK_GARANTIGUN", QStringLiteral("Garanti Ek Süre(Gün)"));
    // A plain label and not a bound editor, because the date is worked out in the card from the
    // end date and the extra days. The two QArac handlers in the constructor keep its text up to
    // date.
    lblGarantiReel = new QLabel(gar);
    lblGarantiReel->setObjectName(QStringLiteral("lblGarantiReel"));
    lblGarantiReel->setFrameShape(QFrame::StyledPanel);
    place(gg, 3, 0, QStringLiteral("Garanti Bitiş (Reel)"), lblGarantiReel);
    date(gar, gg, 4, 0, "edGarantiBit2", "GARANTI_BIT2", QStringLiteral("Garanti Bitiş (2)"));
    text(gar, gg, 5, 0, "edGarantiKm", "GARANTI_KM", QStringLiteral("Garanti KM"));
    date(gar, gg, 0, 1, "edUzGrnBas", "UZ_GRN_BAS", QStringLiteral("Uzatılmış Garanti Başlangıcı"));
    date(gar, gg, 1, 1, "edUzGrnBit", "UZ_GRN_BIT", QStringLiteral("Uzatılmış Garanti Bitişi"));
    text(gar, gg, 2, 1, "edUzGrnKm", "UZ_GRN_BIT_KM", QStringLiteral("Uzatılmış Garanti Bitiş Km"));
    date(gar, gg, 3, 1, "edSoldDate", "CL_SOLDDATE", QStringLiteral("Üreticiye Bildirilen Satış Tarihi"));
    text(gar, gg, 4, 1, "edGrnStatu", "GRN_STATU", QStringLiteral("Garanti Koşul Kodu"));
    text(gar, gg, 5, 1, "edGrnUpd", "GRN_UPD_DATE", QStringLiteral("Garanti Şartı Güncelleme Tarih"));
    btnGarantiSart =
        ActionButton(gar, "btnGarantiSart", QStringLiteral("Sap den Garanti Şartı Güncelle"), [this] { btnGarantiSartClick(); });
    btnUzatGrn = ActionButton(gar, "btnUzatGrn", QStringLiteral("Uzat.Grn.Formu"), [this] { btnUzatGrnClick(); });
    gg->addWidget(btnGarantiSart, 6, 1);
    gg->addWidget(btnUzatGrn, 6, 3);

    // Request panel.
    auto *req = new QGroupBox(QStringLiteral("Talep"), this);
    req->setObjectName(QStringLiteral("PanelTalep"));
    auto *gr = new QGridLayout(req);
    auto *talep = new DBComboBox(req);
    talep->setObjectName(QStringLiteral("cbTalepStatu"));
    talep->setValueList(QStringLiteral("cxAracKartTalep"));
    talep->setDataBinding(QArac, QStringLiteral("TALEP_STATU"));
    place(gr, 0, 0, QStringLiteral("Talep Durumu"), talep);
    date(req, gr, 1, 0, "edTalepTrh", "TALEP_TRH", QStringLiteral("Talep Tarihi"));
    text(req, gr, 2, 0, "edTalepBayi", "TALEP_BAYI", QStringLiteral("Talep Eden Bayi"));
    text(req, gr, 3, 0, "edTalepPer", "TALEP_PER", QStringLiteral("Talep Eden"));
    date(req, gr, 4, 0, "edOnayTrh", "ONAY_TRH", QStringLiteral("Onay Tarihi"));
    text(req, gr, 5, 0, "edOnayPer", "ONAY_PER", QStringLiteral("Onaylayan"));
    edTescilTrh = date(req, gr, 6, 0, "edTescilTrh", "TESCIL_TRH", QStringLiteral("İlk Tescil Tarihi"));
    text(req, gr, 7, 0, "edTescilBayi", "TESCIL_BAYI", QStringLiteral("Satış Yapan Bayi"));
    // The number in each pair is the grid row of the matching code editor: 2 for the requesting
    // dealer, 5 for the approver and 7 for the selling dealer. If those editors move, these
    // numbers must move with them. The names come from lookups, so they are read only.
    for (const auto &n : {std::pair{2, "TALEP_BAYI_ADI"}, std::pair{5, "ONAY_PER_ADI"}, std::pair{7, "TESCIL_BAYI_ADI"}}) {
        auto *e = new DBEdit(req);
        e->setObjectName(QStringLiteral("ed") + QLatin1String(n.second));
        e->setDataBinding(QArac, QLatin1String(n.second));
        e->link().setReadOnly(true);
        gr->addWidget(e, n.first, 2);
    }
    text(req, gr, 8, 0, "edBayiKod", "BAYI_KOD", QStringLiteral("Bayi Kodu"));
    auto *kaynak = new DBComboBox(req);
    kaynak->setObjectName(QStringLiteral("cbKaynak"));
    kaynak->setValueList(QStringLiteral("cxAracKaynak"));
    kaynak->setDataBinding(QArac, QStringLiteral("FIKTIF"));
    place(gr, 9, 0, QStringLiteral("Kaynak"), kaynak);
    btnOnayla = ActionButton(req, "btnOnayla", QStringLiteral("Onayla"), [this] { btnOnaylaClick(); });
    btnDokuman = ActionButton(req, "btnDokuman", QStringLiteral("Talep Döküman Eki"), [this] { btnDokumanClick(); });
    gr->addWidget(btnOnayla, 10, 0);
    gr->addWidget(btnDokuman, 10, 1);

    auto *upper = new QHBoxLayout;
    upper->addWidget(PanelKimlik, 3);
    auto *mid = new QVBoxLayout;
    mid->addWidget(PanelModel);
    mid->addWidget(details);
    mid->addWidget(gar);
    upper->addLayout(mid, 4);
    upper->addWidget(req, 2);
    lay->addLayout(upper);

    // Tabs.
    Tabs = new QTabWidget(this);
    Tabs->setObjectName(QStringLiteral("Tabs"));
    auto *docs = new QWidget(Tabs);
    auto *dl = new QVBoxLayout(docs);
    dl->addWidget(new QLabel(QStringLiteral("Bayi Satış Fat."), docs));
    gridBSatis = new GridView(docs, QStringLiteral("gridBSatis"));
    gridBSatis->setModel(new DatasetModel(QBSatis, this));
    // resendInvoice works on the current row of QBSatis, so the dataset has to follow the row
    // picked in the grid.
    LinkGridCursor(gridBSatis, QBSatis);
    dl->addWidget(gridBSatis, 1);
    dl->addWidget(new QLabel(QStringLiteral("Bayi Alış Fat."), docs));
    gridASatis = new GridView(docs, QStringLiteral("gridASatis"));
    gridASatis->setModel(new DatasetModel(QASatis, this));
    LinkGridCursor(gridASatis, QASatis);
    dl->addWidget(gridASatis, 1);
    PopupBSatis = new QMenu(this);
    PopupBSatis->setObjectName(QStringLiteral("PopupBSatis"));
    QAction *resend = PopupBSatis->addAction(QStringLiteral("Sap ye Tekrar Aktar"));
    resend->setObjectName(QStringLiteral("SapyeTekrarAktar1"));
    // Re-sending an invoice changes the dealer's sale: only the card's full right may.
    resend->setEnabled(Rights::CanWrite(CurrentUser.diger04));
    connect(resend, &QAction::triggered, this, [this] { RunGuarded([this] { resendInvoice(); }); });
    gridBSatis->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(gridBSatis, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupBSatis->popup(gridBSatis->mapToGlobal(p)); });
    Tabs->addTab(docs, QStringLiteral("Alış Satış Fat."));

    auto *wo = new QWidget(Tabs);
    auto *wl = new QVBoxLayout(wo);
    FrameIsemri = new TFrameAracIsemri(VehicleFrameHost::VehicleCard, wo);
    wl->addWidget(FrameIsemri, 1);
    auto *copyPanel = new QHBoxLayout;
    copyPanel->addWidget(new QLabel(QStringLiteral("Seçili İş Emrinden "), wo));
    const QList<QPair<const char *, const char *>> copies{{"btnRenginiAl", "Rengini Al"},
                                                          {"btnPlakasiniAl", "Plakasını Al"},
                                                          {"btnModelYilAl", "Model Kodu ve Yılını Al"},
                                                          {"btnMotorAl", "Motor Nosunu Al"},
                                                          {"btnHepsiniAl", "Yukarıdakilerin Hepsini Al"}};
    for (int i = 0; i < copies.size(); ++i) {
        // The first four buttons pass 1 to 4 and the last passes 0, which copyFromWorkOrder reads
        // as "copy everything". The order of the list above therefore fixes the meaning: 1 colour,
        // 2 plate, 3 model code and year, 4 engine number.
        const int what = i == 4 ? 0 : i + 1;
        auto *b =
            ActionButton(wo, copies[i].first, QString::fromUtf8(copies[i].second), [this, what] { copyFromWorkOrder(what); });
        copyPanel->addWidget(b);
        copyButtons << b;
    }
    copyPanel->addWidget(new QLabel(QStringLiteral("Bilgi Güncelle"), wo));
    copyPanel->addStretch(1);
    wl->addLayout(copyPanel);
    Tabs->addTab(wo, QStringLiteral("İş Emirleri"));

    FrameClaim = new TFrameAracClaimler(VehicleFrameHost::VehicleCard, Tabs);
    Tabs->addTab(FrameClaim, QStringLiteral("Claimler"));
    FrameNotlar = new TFrameAracNotlari(VehicleFrameHost::VehicleCard, Tabs);
    Tabs->addTab(FrameNotlar, QStringLiteral("Teknik Uyarılar"));

    gridNot = new GridView(Tabs, QStringLiteral("gridNot"));
    auto *notModel = new DatasetModel(QNot, this);
    notModel->setEditable(true);
    gridNot->setModel(notModel);
    gridNot->setEditable(true);
    LinkGridCursor(gridNot, QNot);
    Tabs->addTab(gridNot, QStringLiteral("Araç Özel Notları"));

    auto *costs = new QWidget(Tabs);
    auto *cl = new QVBoxLayout(costs);
    gridMaliyet = new GridView(costs, QStringLiteral("gridMaliyet"));
    gridMaliyet->setModel(new DatasetModel(QMaliyet, this));
    gridMaliyet->setFooterVisible(true);
    cl->addWidget(gridMaliyet, 1);
    btnExcel = ActionButton(costs, "btnExcel", QStringLiteral("Excel"), [this] { btnExcelClick(); });
    cl->addWidget(btnExcel, 0, Qt::AlignLeft);
    Tabs->addTab(costs, QStringLiteral(" Garanti/Kampanya Giderleri "));

    auto *log = new QGroupBox(Tabs);
    log->setObjectName(QStringLiteral("PanelLog"));
    auto *gl = new QGridLayout(log);
    const QList<QPair<const char *, const char *>> logCols{{"INS_BAYI", "Kayıt.Bayi"}, {"INS_USER", "Kayıt Kul."},
                                                           {"INS_DATE", "Kayıt Tarihi"}, {"UPD_USER", "Değiş.Kul"},
                                                           {"UPD_DATE", "DeğişTarih"}};
    for (int i = 0; i < logCols.size(); ++i) {
        // The helper gives each of these editors the same object name, so it is replaced at once
        // with one that contains the field, such as edLog_INS_USER.
        auto *e = text(log, gl, i, 0, "edLog", logCols[i].first, QString::fromUtf8(logCols[i].second));
        e->setObjectName(QStringLiteral("edLog_") + QLatin1String(logCols[i].first));
    }
    auto *logKaynak = new DBComboBox(log);
    logKaynak->setObjectName(QStringLiteral("cbLogKaynak"));
    logKaynak->setValueList(QStringLiteral("cxAracKaynak"));
    logKaynak->setDataBinding(QArac, QStringLiteral("FIKTIF"));
    logKaynak->link().setReadOnly(true);
    place(gl, int(logCols.size()), 0, QStringLiteral("Kaynak"), logKaynak);
    gl->setRowStretch(int(logCols.size()) + 1, 1);
    Tabs->addTab(log, QStringLiteral("Kayıt Logu"));
    // There must be one flag per tab before the signal is connected, because tabShown reads
    // m_tabOpened by tab index.
    for (int i = 0; i < TabCount; ++i) m_tabOpened << false;
    connect(Tabs, &QTabWidget::currentChanged, this, [this](int i) { RunGuarded([this, i] { tabShown(i); }); });
    lay->addWidget(Tabs, 1);

    // Bottom buttons.
    btnSorgula = addLeftButton("btnSorgula", QStringLiteral("Sorgula"), [this] { btnSorgulaClick(); });
    btnSakla = addButton("btnSakla", QStringLiteral("&Sakla"), [this] { btnSaklaClick(); });
    btnVazgec = addButton("btnVazgec", QStringLiteral("&Vazgeç"), [this] { btnVazgecClick(); });
}

// ------------------------------------------------------------------------ opening, closing

void TFormAracSakla::openRow()
{
    // The model details and the invoice lists depend on values of the vehicle row, so the row is
    // opened, or appended, before them.
    if (!QArac->isActive()) QArac->open();
    // A row is appended only for a new vehicle, and only when the query found none and no edit is
    // running. For an existing vehicle an unknown chassis leaves the card without a row.
    if (m_new && QArac->isEmpty() && !QArac->isEditing()) {
        QArac->append();
    }
    reopenModel();
    QDepo->open();
    openDocuments();
}

// Reads the model code from the vehicle row and runs the two queries that depend on it again.
// While QArac is closed the code is empty and both datasets are still opened, so the bound editors
// and the colour box have something to work on.
void TFormAracSakla::reopenModel()
{
    const QString model = QArac->isActive() ? QArac->value(QStringLiteral("ARC_MODEL_KODU")).toString() : QString();
    QModel->close();
    QModel->setParam(QStringLiteral("MODEL"), model);
    QModel->open();
    // The colours offered follow the vehicle's model.
    QRenk->close();
    QRenk->setParam(QStringLiteral("MODEL"), model);
    QRenk->open();
    // The combo box has to take its entries again after QRenk was reopened, otherwise it would go
    // on offering the colours of the previous model.
    cbRenk->reloadItems();
}

// Uses the chassis in the row, not the one the card was opened with, because a new vehicle gets
// its number only when the user types it. Both lists are closed first so that the new parameter
// takes effect.
void TFormAracSakla::openDocuments()
{
    const QVariant chassis = QArac->value(QStringLiteral("SASE_NO"));
    for (Dataset *d : {QBSatis, QASatis}) {
        d->close();
        d->setParam(QStringLiteral("SASE_NO"), chassis);
        d->open();
    }
    gridBSatis->applyColumns();
    gridASatis->applyColumns();
}

// Returns the tabs that load on demand to their unloaded state, so that tabShown queries again for
// the present chassis. A note still being typed or waiting to be written is dropped: the edit is
// cancelled first, then the cached changes, and only then is the dataset closed. The invoice lists
// are not touched here, since openDocuments closes and reopens them itself.
void TFormAracSakla::closeDetails()
{
    for (VehicleFrame *f : std::initializer_list<VehicleFrame *>{FrameIsemri, FrameClaim, FrameNotlar}) f->close();
    if (QNot->isEditing()) QNot->cancel();
    QNot->cancelUpdates();
    for (Dataset *d : {QNot, QMaliyet}) d->close();
    for (int i = TabWorkOrders; i <= TabCosts; ++i) m_tabOpened[i] = false;
}

// Loads a tab the first time it is shown and does nothing on later visits until closeDetails
// clears its flag. The first and the last tab are excluded: openDocuments fills the invoices, and
// the log shows fields of the vehicle row.
void TFormAracSakla::tabShown(int index)
{
    if (index < TabWorkOrders || index > TabCosts || m_tabOpened[index]) return;
    m_tabOpened[index] = true;
    const QVariant chassis = QArac->value(QStringLiteral("SASE_NO"));
    switch (index) {
    case TabWorkOrders:
        FrameIsemri->setParam(QStringLiteral("SASE_NO"), chassis);
        FrameIsemri->open();
        break;
    case TabClaims:
        FrameClaim->setParam(QStringLiteral("SASE_NO"), chassis);
        FrameClaim->open();
        break;
    case TabNotes:
        FrameNotlar->setParam(QStringLiteral("SASE_NO"), chassis);
        FrameNotlar->open();
        break;
    case TabPrivateNotes:
        QNot->setParam(QStringLiteral("SASE_NO"), chassis);
        QNot->open();
        gridNot->applyColumns();
        break;
    case TabCosts:
        QMaliyet->setParam(QStringLiteral("SASE_NO"), chassis);
        QMaliyet->open();
        gridMaliyet->applyColumns();
        // The costs are grouped by module with a sum for each group, and the footer adds up all of
        // them. The query sorts by EX_MODUL first, so the rows of a group arrive together.
        gridMaliyet->groupBy({QStringLiteral("EX_MODUL")});
        gridMaliyet->setGroupSummary(QStringLiteral("CL_ODEME"), SummaryKind::Sum, QStringLiteral("#,##0.00"));
        gridMaliyet->setFooterSummary(QStringLiteral("CL_ODEME"), SummaryKind::Sum, QStringLiteral("#,##0.00"));
        gridMaliyet->expandAll();
        break;
    default: break;
    }
}

// The data is loaded on the first show only. A card that is hidden and shown again keeps its row
// and any unsaved edits, where a second load would start over.
void TFormAracSakla::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (m_shown) return;
    m_shown = true;
    RunGuarded([this] {
        openRow();
        Tabs->setCurrentIndex(TabDocuments);
        updateButtons();
        // The chassis is typed only for a new vehicle.
        edSase->link().setReadOnly(!m_new);
        edSase->setStyleSheet(m_new ? QStringLiteral("background: palette(base);") : QStringLiteral("background: palette(window);"));
        lblSaseSayac->setText(QString::number(edSase->text().size()));
        if (m_new) edSase->setFocus();
    });
}

// Combines the user's right, the request status and the functions other modules have registered.
// It has to run again whenever the status or the row changes, as the state handler, btnSaklaClick
// and pollTick do.
void TFormAracSakla::updateButtons()
{
    const bool saver = m_right == QLatin1String("N") || m_right == QLatin1String("Y");
    const bool full = m_right == QLatin1String("Y");
    btnSakla->setEnabled(saver);
    PanelModel->setEnabled(full);
    PanelKimlik->setEnabled(full);
    // For a new vehicle the chassis field stays enabled without the full right, since the record
    // could not be identified otherwise.
    edSase->setEnabled(full || m_new);
    const int status = QArac->isActive() ? QArac->value(QStringLiteral("TALEP_STATU")).toInt() : 0;
    // Approval and the first registration date are open only while the request has status 1 or 2,
    // and only for the right "N". Once the status is 5 both close again.
    const bool open = status == 1 || status == 2;
    btnOnayla->setEnabled(open && m_right == QLatin1String("N"));
    edTescilTrh->link().setReadOnly(!(open && m_right == QLatin1String("N")));
    btnDokuman->setEnabled(QArac->isActive() && !QArac->value(QStringLiteral("TALEP_BAYI")).toString().trimmed().isEmpty()
                           && bool(Neighbours().showDocuments));
    // These functions are supplied by other modules and can be empty; the button is then disabled,
    // and the click handler tests again before it calls.
    btnModelSec->setEnabled(bool(Neighbours().pickVehicleModel));
    btnRenk->setEnabled(bool(Neighbours().pickColor));
    btnUzatGrn->setEnabled(bool(Neighbours().showControlForm));
    showPertFields();
}

// The dependent fields are visible only while their box holds 1. With no open row both groups are
// hidden.
void TFormAracSakla::showPertFields()
{
    const bool pert = QArac->isActive() && QArac->value(QStringLiteral("PERT")).toInt() == 1;
    const bool gost = QArac->isActive() && QArac->value(QStringLiteral("GOSTERGE_DEG")).toInt() == 1;
    auto show = [](const QList<QWidget *> &ws, bool on) {
        for (QWidget *w : ws) {
            w->setVisible(on);
            if (auto *g = qobject_cast<QGridLayout *>(w->parentWidget()->layout())) {
                // place adds a label immediately before its editor, so an editor at index 15 has
                // its label at index 14. The test for i > 0 covers a widget that is not in the
                // grid, where indexOf returns -1, and one that has nothing before it.
                const int i = g->indexOf(w);
                if (i > 0)
                    if (QWidget *l = g->itemAt(i - 1)->widget()) l->setVisible(on);
            }
        }
    };
    show(m_pertFields, pert);
    show(m_gostergeFields, gost);
}

// True while the row is being edited and also after a post whose change is still cached.
// btnSaklaClick uses it to tell a change of the vehicle from a save that concerns only a note.
bool TFormAracSakla::cardPending() const
{
    return QArac->isEditing() || QArac->updatesPending();
}

void TFormAracSakla::hideEvent(QHideEvent *e)
{
    // A refresh still waiting ends with the card.
    if (m_poll) m_poll->stop();
    m_pollCount = 0;
    QDialog::hideEvent(e);
}

bool TFormAracSakla::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edSase) {
        // QLineEdit can select its whole text while it handles the focus event, which happens
        // after this filter has run. The call is therefore queued, so that it comes later and its
        // caret position stays.
        if (event->type() == QEvent::FocusIn) {
            // The caret goes to the end, nothing selected.
            QMetaObject::invokeMethod(edSase, [this] { edSase->deselect(); edSase->end(false); }, Qt::QueuedConnection);
        } else if (event->type() == QEvent::FocusOut) {
            RunGuarded([this] { chassisLeft(); });
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Applies only while a new row is being entered, so the chassis of a stored vehicle is never
// rewritten when the field loses the focus.
void TFormAracSakla::chassisLeft()
{
    if (!m_new || QArac->state() != Dataset::Insert) return;
    QString c = edSase->text().trimmed();
    if (c.isEmpty()) return;
    // A short number is filled with zeros on the left: ten typed characters get seven zeros in
    // front. A number longer than 17 is not cut; btnSaklaClick refuses it.
    if (c.size() < 17) c = c.rightJustified(17, QLatin1Char('0'));
    if (c != QArac->value(QStringLiteral("SASE_NO")).toString()) QArac->setValue(QStringLiteral("SASE_NO"), c);
    edSase->setText(c);
    // The documents, frames and notes follow the typed chassis.
    closeDetails();
    openDocuments();
    // closeDetails has cleared the flags, so the tab the user is looking at must be loaded again
    // here; the others wait until they are opened.
    tabShown(Tabs->currentIndex());
}

// ------------------------------------------------------------------------ save and cancel

void TFormAracSakla::btnSaklaClick()
{
    // The enabled state of the button carries the right to save, so a call that does not come from
    // a click is held to the same rule.
    if (!btnSakla->isEnabled()) return;
    // This signal and commitEdits below come before the checks, so that a value still held in an
    // editor can reach the datasets before the row is read and posted.
    if (QArac->isEditing()) Q_EMIT QArac->aboutToPost();
    gridNot->commitEdits();
    const QString chassis = QArac->value(QStringLiteral("SASE_NO")).toString().trimmed();
    // The length is checked only for a new vehicle. A stored row with a shorter or longer chassis
    // can still be changed and saved.
    if (QArac->state() == Dataset::Insert && chassis.size() != 17) {
        ShowWarning(QStringLiteral("Şase 17 hane olmalı!"));
        return;
    }
    // One of the two numbers is enough. A new row has already passed the length check, so this
    // refusal concerns stored rows.
    if (chassis.isEmpty() && QArac->value(QStringLiteral("MOTOR_NO")).toString().trimmed().isEmpty()) {
        ShowInfo(QStringLiteral("Motor ve Şasi No Bilgisini Vermeden Kayıt Saklanamaz."));
        return;
    }
    // While this is set, the afterPost handler of QNot leaves the writing to this method.
    m_saving = true;
    // The destructor clears the flag on every way out, including the early return and an
    // exception. If it stayed set, notes would no longer be written when the user leaves their
    // row.
    struct Reset {
        bool &b;
        ~Reset() { b = false; }
    } reset{m_saving};
    try {
        // The pending note goes with the card's row; without a change of the row it goes alone.
        if (QNot->isActive() && QNot->isEditing()) QNot->post();
        // The vehicle itself has not changed: a waiting note is written in a transaction of its
        // own, and the card stays open with saved unchanged.
        if (!cardPending()) {
            if (QNot->isActive() && QNot->updatesPending()) {
                Transaction t(MainConnection());
                QNot->applyUpdates();
                t.commit();
                QNot->commitUpdates();
            }
            return;
        }
        // Posting runs beforePost, which clears the unused fields and sets the stamps, so it must
        // come before applyUpdates sends the row.
        if (QArac->isEditing()) QArac->post();
        {
            Transaction t(MainConnection());
            QArac->applyUpdates();
            if (QNot->isActive()) QNot->applyUpdates();
            t.commit();
        }
        // The cached changes are marked as done only after the commit has succeeded. If a
        // statement fails, both datasets still hold their changes, the card stays open, and the
        // user can correct the data and save again.
        QArac->commitUpdates();
        if (QNot->isActive()) QNot->commitUpdates();
    } catch (const DbError &e) {
        Ui().ask(MsgKind::Error, QStringLiteral("Hata:") + e.message(), BtnCancel);
        updateButtons();
        return;
    }
    // ShowVehicleCard hands this value to its caller once the dialog is accepted, so it must be
    // set before accept. It is the trimmed chassis read at the start of the save.
    saved = chassis;
    updateButtons();
    accept();
}

// The running edit is cancelled first and then the changes already posted to the cache. Notes that
// were written when the user left their row are in the database by now and are not undone.
void TFormAracSakla::btnVazgecClick()
{
    if (QArac->isEditing()) QArac->cancel();
    QArac->cancelUpdates();
    reject();
}

// ------------------------------------------------------------------------ actions

void TFormAracSakla::btnOnaylaClick()
{
    // A request approved earlier gets a message, while any other status than 1 or 2 ends without
    // one, since there is nothing to approve.
    const int status = QArac->value(QStringLiteral("TALEP_STATU")).toInt();
    if (status == 5 || status == 7 || status == 9) {
        ShowInfo(QStringLiteral("Talep daha önce onaylanmış!"));
        return;
    }
    if (status != 1 && status != 2) return;
    if (Ui().ask(MsgKind::Confirmation, QStringLiteral("Onaylansın mı?"), BtnYesNoCancel) != Answer::Yes) return;
    // The approver is a headquarters person by number: a login without one approves nothing.
    int person = 0;
    if (!UserPersonnelNumber(person)) {
        ShowError(QStringLiteral("Kullanıcının personel kodu sayı değil; talep onaylanamaz."));
        return;
    }
    if (!QArac->isEditing()) QArac->edit();
    // The approval is only entered in the row here; it reaches the database with the next save and
    // is lost if the card is cancelled. The three fields are read only for typing and are filled
    // together, so an approved request carries its time and its approver.
    QArac->setValue(QStringLiteral("TALEP_STATU"), 5);
    QArac->setValue(QStringLiteral("ONAY_TRH"), ServerNow());
    QArac->setValue(QStringLiteral("ONAY_PER"), person);
}

void TFormAracSakla::btnModelSecClick()
{
    if (!Neighbours().pickVehicleModel) return;
    const QString code = Neighbours().pickVehicleModel(1);
    // An empty code means that no model was picked, and the row is then not put into edit, so the
    // card does not count as changed.
    if (!code.isEmpty()) {
        if (!QArac->isEditing()) QArac->edit();
        QArac->setValue(QStringLiteral("ARC_MODEL_KODU"), code);
    }
    reopenModel();
}

void TFormAracSakla::btnRenkClick()
{
    if (!Neighbours().pickColor) return;
    const QString code = Neighbours().pickColor(1);
    // The picked colour goes into the row only when an edit is already running; this method does
    // not start one.
    if (!code.isEmpty() && QArac->isEditing()) QArac->setValue(QStringLiteral("ARC_RENK_KODU"), code);
    reopenModel();
}

void TFormAracSakla::btnSorgulaClick()
{
    ShowWorkOrderList(0);
}

void TFormAracSakla::btnDokumanClick()
{
    if (!Neighbours().showDocuments) return;
    // The documents are filed under chassis and dealer joined by a slash, so chassis X and dealer
    // 120 give "X/120". updateButtons enables the button only when the request has a dealer, so
    // the second part is normally filled.
    const QString reference = QArac->value(QStringLiteral("SASE_NO")).toString() + QLatin1Char('/')
                              + QArac->value(QStringLiteral("TALEP_BAYI")).toString();
    Neighbours().showDocuments(112, reference, 0, 0);
}

void TFormAracSakla::btnUzatGrnClick()
{
    // Takes the highest form number for this chassis with status 80. Without such a form MAX
    // yields no number, the result is 0, and the user gets a message in place of the form.
    const int id = SelectValue(QStringLiteral("SELECT MAX(KF_ID) FROM KONTFORMM WHERE KF_SASE = :SASE AND KF_STATU = 80"),
                               {{"SASE", QArac->value(QStringLiteral("SASE_NO"))}}, 0)
                       .toInt();
    if (id == 0) {
        ShowInfo(QStringLiteral("Araca ait onaylı bir uzatılmış garanti bulunamadı!"));
        return;
    }
    if (Neighbours().showControlForm) Neighbours().showControlForm(id);
}

// Copies values of the selected work order into the row being edited: what is 1 for the colour, 2
// for the plate, 3 for the model code and year, 4 for the engine number and 0 for all of them.
// Nothing is saved until the user saves the card.
void TFormAracSakla::copyFromWorkOrder(int what)
{
    Dataset *wo = FrameIsemri->QIsemri;
    if (!wo || !wo->hasCurrentRow()) return;
    // The work order list may have been loaded for another chassis than the one now in the card,
    // so both are compared, without surrounding blanks, before anything is copied.
    if (wo->value(QStringLiteral("SASI_NO")).toString().trimmed() != QArac->value(QStringLiteral("SASE_NO")).toString().trimmed()) {
        ShowInfo(QStringLiteral("Araç Saşesi Uyumsuz!"));
        return;
    }
    if (!QArac->isEditing()) QArac->edit();
    if (what == 4 || what == 0) QArac->setValue(QStringLiteral("MOTOR_NO"), wo->value(QStringLiteral("MOTOR_NO")));
    if (what == 3 || what == 0) {
        QArac->setValue(QStringLiteral("ARC_MODEL_KODU"), wo->value(QStringLiteral("ARAC_TIP")));
        // A model year that is not a number is refused; the row stays in edit.
        bool ok = false;
        const QString year = wo->value(QStringLiteral("ARAC_MODEL")).toString().trimmed();
        // "2019" becomes 2019, while "2019/2" and an empty text are refused. The exception ends
        // the method, so when everything is copied, the engine number and model code are already
        // in the row and the plate and colour are not.
        const int y = year.toInt(&ok);
        if (!ok) throw DbError(QStringLiteral("'%1' geçerli bir tam sayı değil.").arg(year));
        QArac->setValue(QStringLiteral("ARC_MODEL_TRH"), y);
    }
    if (what == 2 || what == 0) QArac->setValue(QStringLiteral("PLAKA"), wo->value(QStringLiteral("PLAKA_NO")));
    if (what == 1 || what == 0) QArac->setValue(QStringLiteral("ARC_RENK_KODU"), wo->value(QStringLiteral("RENK_KOD")));
}

void TFormAracSakla::resendInvoice()
{
    // The menu entry is disabled without this right, but the method checks it again because it can
    // be called without the menu.
    if (!Rights::CanWrite(CurrentUser.diger04)) {
        ShowInfo(QStringLiteral("Yetkiniz yok"));
        return;
    }
    if (!QBSatis->hasCurrentRow() || QBSatis->value(QStringLiteral("SATIS_NO")).isNull()) return;
    // 0 means the invoice is already waiting for the transfer. An empty status also converts to 0,
    // so it is tested separately: such an invoice may be queued.
    if (QBSatis->value(QStringLiteral("TX_STATU")).toInt() == 0 && !QBSatis->value(QStringLiteral("TX_STATU")).isNull()) {
        ShowInfo(QStringLiteral("Fatura Aktarılır durumda!"));
        return;
    }
    // Anything other than exactly one changed row is an error. The list on screen may be older
    // than the database, where the sale can have been removed or queued in the meantime.
    if (RequeueDealerSaleInvoice(QBSatis->value(QStringLiteral("BAYI")), QBSatis->value(QStringLiteral("YIL")),
                                 QBSatis->value(QStringLiteral("SATIS_NO")))
        != 1)
        throw DbError(QStringLiteral("Fatura bulunamadı ya da değişti; aktarım isteği yazılmadı."));
    // The row number is kept across the refresh so that the user stays on the invoice just queued.
    const int row = QBSatis->recNo();
    QBSatis->refresh();
    QBSatis->setRecNo(row);
}

int RequeueDealerSaleInvoice(const QVariant &dealer, const QVariant &year, const QVariant &saleNo)
{
    // Exactly the dealer's sale of that year and number, and only while the server-side transfer
    // is not already waiting for it: what the database holds decides, not a row read earlier.
    Transaction t(MainConnection());
    // COALESCE turns an empty status into -1, so that row is updated, whereas a status of 0 fails
    // the condition and is left alone. RETURNING inside the WITH part lets the outer SELECT count
    // the changed rows, and that count is the result: 1 when queued, 0 when not found or already
    // waiting.
    const int n = SelectValue(QStringLiteral("WITH u AS (UPDATE BASATIS SET TX_STATU = 0 WHERE BAYI = :BAYI AND YIL = :YIL "
                                             "AND SATIS_NO = :SATIS_NO AND COALESCE(TX_STATU, -1) <> 0 RETURNING 1) "
                                             "SELECT COUNT(*) FROM u"),
                              {{"BAYI", dealer}, {"YIL", year}, {"SATIS_NO", saleNo}}, 0)
                      .toInt();
    t.commit();
    return n;
}

// ------------------------------------------------------------------------ warranty terms

void TFormAracSakla::btnGarantiSartClick()
{
    const QString otpa = QArac->value(QStringLiteral("SERI_NO")).toString().trimmed();
    if (otpa.isEmpty()) {
        ShowInfo(QStringLiteral("Otpa Tanımsız!"));
        return;
    }
    // The result of the call is not used. Whether the new terms have arrived is seen from
    // GRN_UPD_DATE, which pollTick watches.
    SelectValue(QStringLiteral("SELECT * FROM SP_STOKMIK_REQ(:OTPA, 'ZZ', 'G', 'OB')"), {{"OTPA", otpa}}, QVariant());
    // The chassis is kept apart from the row, so each tick asks about the vehicle the request was
    // made for, whatever the row holds by then.
    m_pollChassis = QArac->value(QStringLiteral("SASE_NO")).toString();
    m_pollCount = 0;
    // A second click stops the timer of the first one; otherwise two timers would share the same
    // counter.
    if (m_poll) m_poll->stop();
    m_poll = AppClock().createTimer([this] { RunGuarded([this] { pollTick(); }); });
    m_poll->start(2000);
}

void TFormAracSakla::pollTick()
{
    // With a tick every two seconds, ticks one to six query the database and the seventh finds the
    // counter at 6 and gives up, about 14 seconds after the request.
    if (m_pollCount >= 6) {
        m_poll->stop();
        m_pollCount = 0;
        ShowInfo(QStringLiteral("Garanti şartları güncelleme işlemi zaman aşımına uğradı!"));
        return;
    }
    ++m_pollCount;
    // The age of the last update in seconds, measured by the database clock so that the
    // workstation's time does not matter. An update 5 seconds ago gives 5 and ends the wait, while
    // one from an hour ago gives 3600 and the timer goes on. The fallback of 999 is above the
    // limit and also keeps waiting.
    const int age =
        SelectValue(QStringLiteral("SELECT CAST(EXTRACT(EPOCH FROM CAST(clock_timestamp() AS timestamp(3)) - GRN_UPD_DATE) "
                                   "AS integer) FROM ARAC WHERE SASE_NO = :SASE"),
                    {{"SASE", m_pollChassis}}, 999)
            .toInt();
    if (age >= 60) return;
    m_poll->stop();
    m_pollCount = 0;
    // The row is read again with the new terms.
    if (QArac->isEditing()) QArac->cancel();
    // Together with the cancel above, this drops what was typed in the vehicle row but not saved.
    // Notes in QNot are not affected.
    QArac->cancelUpdates();
    QArac->close();
    QArac->open();
    reopenModel();
    updateButtons();
    ShowInfo(QStringLiteral("Garanti şartları güncellendi."));
}

// ------------------------------------------------------------------------ cost sheet

namespace {
// Supplies the export with exactly two rows, the captions and one line of figures for the vehicle.
// m_pos is the number of the next row, so rewind must set it back to 0 before the rows can be read
// a second time.
class CostSheetSource : public ExportSource {
public:
    // Must hold one value per caption, in the order of columns(): chassis, warranty start,
    // warranty end, warranty cost, bulletin cost and total.
    QVector<QVariant> values;
    QVector<ExportColumn> columns() const override
    {
        QVector<ExportColumn> c;
        for (const char *cap : {"Şase No", "Garanti Başlangıcı", "Garanti Bitişi", "Garanti Masrafı", "Bülten Masrafı", "Toplam"}) {
            ExportColumn col;
            col.caption = QString::fromUtf8(cap);
            col.widthPx = 140;
            c << col;
        }
        // The last three columns are marked as numbers, since they hold amounts.
        c[3].fieldType = c[4].fieldType = c[5].fieldType = QMetaType::Double;
        return c;
    }
    void rewind() override { m_pos = 0; }
    bool next(ExportRow &row) override
    {
        if (m_pos == 0) {
            row = ExportRow();
            row.kind = ExportRow::Header;
            for (const ExportColumn &c : columns()) row.texts << c.caption;
        } else if (m_pos == 1) {
            row = ExportRow();
            row.kind = ExportRow::Data;
            row.values = values;
            for (const QVariant &v : values) row.texts << v.toString();
        } else {
            return false;
        }
        ++m_pos;
        return true;
    }
    QString sheetName() const override { return QStringLiteral("Sayfa1"); }

private:
    int m_pos = 0;
};
} // namespace

// Returns an empty string on success and the error text otherwise, and leaves showing it to the
// caller.
QString TFormAracSakla::writeCostSheet(const QString &fileName)
{
    // The user may not have opened the cost tab yet. tabShown then loads it and marks it as
    // loaded, so opening the tab later does not query again.
    if (!QMaliyet->isActive()) tabShown(TabCosts);
    double warranty = 0, bulletin = 0;
    const int amount = QMaliyet->field(QStringLiteral("CL_ODEME")).index();
    const int module = QMaliyet->field(QStringLiteral("EX_MODUL")).index();
    for (int r = 0; r < QMaliyet->recordCount(); ++r) {
        // Rows of the module CLAIM count as warranty cost and rows of any other module as bulletin
        // cost. With 100 and 50 under CLAIM and 30 elsewhere, the sums are 150 and 30 and the
        // total is 180. An empty amount adds 0.
        const double v = QMaliyet->rowValue(r, amount).toDouble();
        (QMaliyet->rowValue(r, module).toString() == QLatin1String("CLAIM") ? warranty : bulletin) += v;
    }
    CostSheetSource src;
    // The total is rounded from the exact sums and not added up from the two rounded figures, so
    // it can differ slightly from what the two cells beside it give together.
    src.values = {QArac->value(QStringLiteral("SASE_NO")).toString(), QArac->field(QStringLiteral("GARANTI_BAS")).asString(),
                  QArac->field(QStringLiteral("GARANTI_BIT")).asString(), RoundHalfEven(warranty), RoundHalfEven(bulletin),
                  RoundHalfEven(warranty + bulletin)};
    const ExportWriteResult r = WriteXlsx(src, fileName);
    return r.ok ? QString() : r.error;
}

void TFormAracSakla::btnExcelClick()
{
    const QString chassis = QArac->value(QStringLiteral("SASE_NO")).toString().trimmed();
    // In a private folder: the system temporary folder is shared with every user.
    const QString folder = NewPrivateTempFolder();
    if (folder.isEmpty()) {
        ShowError(QStringLiteral("Hata:Geçici klasör oluşturulamadı."));
        return;
    }
    // The name carries the chassis and the time to the second, which tells several exports of the
    // same vehicle apart once they are open.
    const QString file = QDir(folder).filePath(
        QStringLiteral("AracMaliyet_%1_%2.xlsx").arg(chassis, AppClock().now().toString(QStringLiteral("yyyyMMddHHmmss"))));
    const QString error = writeCostSheet(file);
    if (!error.isEmpty()) {
        ShowFailure(error);
        return;
    }
    OpenLocalFile(file);
}

// ------------------------------------------------------------------------ entry routine

QString ShowVehicleCard(const QString &chassis, bool newRecord)
{
    // Users with the right "H" do not get the card at all, so the constructor never deals with
    // that value.
    if (Rights::Is(CurrentUser.diger04, "H")) {
        ShowInfo(QStringLiteral("Yetkiniz yok"));
        return {};
    }
    // For a new vehicle the passed chassis is ignored and the field starts empty. The caller gets
    // the saved chassis back, and an empty string when access was refused or the card was closed
    // without saving the vehicle.
    TFormAracSakla f(newRecord ? QString() : chassis, newRecord);
    const int rc = Ui().execDialog(&f);
    return rc == QDialog::Accepted ? f.saved : QString();
}
