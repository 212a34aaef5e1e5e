/*
 * Shows the dealers' part return requests in a list and lets headquarters answer, approve, reject
 * or delete them. The list joins each request with its part lines and opens the card for one
 * request number. In the card the status buttons only change the record in memory; "Sakla" writes
 * it in a transaction and reads it back. The virtual purchase buttons write at once through server
 * functions and are therefore open only while no edit is pending. Status values steer which
 * actions are allowed, and both the delete and the save test the status again on the server, as it
 * can change while a form is open.
 */
#include "parts/return_request.h"

#include "core/app/application.h"
#include "core/data/value_lists.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/db/pg_connection.h"
#include "core/dm/data_module.h"
#include "core/export/grid_export.h"
#include "core/export/grid_viewer.h"
#include "core/forms/form_building.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_cursor.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "core/services/neighbours.h"
#include "core/services/numbering.h"
#include "core/ui/data_editors.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"
#include "parts/parts_services.h"
#include "parts/parts_text.h"

#include <algorithm>

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The columns headquarters writes on a save; the dealer's and the ERP's columns stay as they are.
const char *const kWritten[] = {"TALEP_CEVAP",     "TALEP_CEVAP_PER", "TALEP_CEVAP_TRH", "FIRMA_ADI",      "ADRES_1",
                                "ADRES_2",         "PK",              "TEL1",            "TEL2",           "TEL3",            "SEMT",
                                "ILI",             "TALEP_SASE_NO",   "TALEP_KM",        "ORG_TIP",        "TALEP_BELGE",
                                "TALEP_BELGE_TRH", "TALEP_STATU",     "TALEP_STATU_TRH", "TALEP_STATU_USR", "IADE_STATU_PER",
                                "IADE_STATU_TRH"};
// A new request made at headquarters.
const char *const kInserted[] = {"TALEP_NO", "TALEP_BAYI", "TALEP_TIP", "TALEP_TRH", "TALEP_PERKOD", "IADE_VAR"};

// The customer's telephones (area code in brackets, then seven digits) and postcode (five
// digits) are typed through input masks; the literals are stored with the number.
const QString kTelMask = QStringLiteral("(999) 9999999;_");
const QString kPkMask = QStringLiteral("99999;_");
const char *const kMaskedFields[] = {"PK", "TEL1", "TEL2", "TEL3"};

// The user's personnel code as a number, null when the user has none; a code that is not a
// whole number stops the status change.
QVariant personnelNumber()
{
    // A code of " 42 " gives 42 and an empty one gives null, while "A12" raises the error. Callers
    // ask for the number before they change any field, so the error leaves the record as it was.
    const QString code = CurrentUser.per_kod.trimmed();
    if (code.isEmpty()) return QVariant();
    bool ok = false;
    const int n = code.toInt(&ok);
    if (!ok) throw DbError(QStringLiteral("'%1' geçerli bir tamsayı değil.").arg(code));
    return n;
}

void statusRefused() { ShowWarning(QStringLiteral("Statü uygun değil!")); }

}   // namespace

// Both forms call this in their constructors, so it may run many times; each put simply sets the
// same entries again.
void RegisterReturnRequestLists()
{
    ValueLists &v = ValueLists::instance();
    // The card uses this list and the request grid uses the next one; the two differ only in the
    // caption of status 10.
    v.put(QStringLiteral("cxIadeStatu"),
          ValueLists::pairs({{5, QStringLiteral("Müşteri İade Onayı")}, {10, QStringLiteral("Yeni(Sap ye Gönder)")},
                             {11, QStringLiteral("Onaya Gönderildi")}, {20, QStringLiteral("Onaylandı")},
                             {30, QStringLiteral("Ret")}, {40, QStringLiteral("Faturalandı")}, {50, QStringLiteral("İptal")}}));
    v.put(QStringLiteral("cxIadeStatuBr"),
          ValueLists::pairs({{5, QStringLiteral("Müşteri İade Onayı")}, {10, QStringLiteral("Yeni")},
                             {11, QStringLiteral("Onaya Gönderildi")}, {20, QStringLiteral("Onaylandı")},
                             {30, QStringLiteral("Ret")}, {40, QStringLiteral("Faturalandı")}, {50, QStringLiteral("İptal")}}));
    v.put(QStringLiteral("cxIadeTalepTip"), ValueLists::pairs({{10, QStringLiteral("Parça İade")}}));
    v.put(QStringLiteral("cxIadeBelgeTip"),
          ValueLists::pairs({{QStringLiteral("F"), QStringLiteral("Fatura")}, {QStringLiteral("I"), QStringLiteral("İrsaliye")},
                             {QStringLiteral("S"), QStringLiteral("İş Emri")}}));
    v.put(QStringLiteral("cxEvetHayir"),
          ValueLists::pairs({{QStringLiteral("E"), QStringLiteral("Evet")}, {QStringLiteral("H"), QStringLiteral("Hayır")}}));
    // The reasons are added only when no list of that name is registered, so one that is already
    // there is kept.
    if (!v.find(QStringLiteral("RepTalepNeden")))
        v.put(QStringLiteral("RepTalepNeden"),
              ValueLists::pairs({{QStringLiteral("025"), QStringLiteral("İADE=Katalog hatası")},
                                 {QStringLiteral("026"), QStringLiteral("İADE=Hatalı sipariş karşılama")},
                                 {QStringLiteral("027"), QStringLiteral("İADE=Hatalı sipariş")},
                                 {QStringLiteral("028"), QStringLiteral("İADE=Hatalı parça (miktar/parça no)")},
                                 {QStringLiteral("02A"), QStringLiteral("İADE=Yanlış bildirilen parça")},
                                 {QStringLiteral("02C"), QStringLiteral("İADE=Stok gençleştirme")},
                                 {QStringLiteral("02H"), QStringLiteral("İADE=Transit parça")},
                                 {QStringLiteral("02K"), QStringLiteral("İADE=Mücbir sebep ile iade alım")},
                                 {QStringLiteral("101"), QStringLiteral("İADE=Parça uyumsuzluğu ve fonksiyonel hatalar")},
                                 {QStringLiteral("102"), QStringLiteral("İADE=Parçanın hasarlı teslimatı")}}));
}

// ---------------------------------------------------------------- list

TFormIadeTalepBr::TFormIadeTalepBr(QWidget *parent) : TFormListeBr(parent)
{
    setObjectName(QStringLiteral("FormIadeTalepBr"));
    setWindowTitle(QStringLiteral("Yedek Parça İade Talepleri"));
    // The lists must be registered before the status box is filled, which reads its entries from
    // cxIadeStatuBr a few lines further on.
    RegisterReturnRequestLists();
    resize(1100, 620);

    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("pnlStatu"));
    auto *bl = new QHBoxLayout(bar);
    bl->setContentsMargins(6, 0, 6, 0);
    bl->addWidget(new QLabel(QStringLiteral("Statü"), bar));
    cbStatu = new QComboBox(bar);
    cbStatu->setObjectName(QStringLiteral("cbStatu"));
    cbStatu->addItem(QStringLiteral("Tümü"), 0);
    for (const ValueListItem &it : ValueLists::instance().find(QStringLiteral("cxIadeStatuBr"))->items())
        cbStatu->addItem(it.caption, it.value);
    cbStatu->setCurrentIndex(-1);   // the opening filter: 5, 10 and 11
    bl->addWidget(cbStatu);
    bl->addStretch(1);
    // Position 1 puts the status bar straight under the first item of the inherited layout.
    if (auto *v = qobject_cast<QVBoxLayout *>(layout())) v->insertWidget(1, bar);
    // Connected only after the box is filled and set to -1. Adding the first item already changes
    // the index, and with the signal connected that would replace the opening filter before the
    // user chose anything.
    connect(cbStatu, &QComboBox::currentIndexChanged, this,
            [this] { RunGuarded([this] { setStatusChoice(cbStatu->currentData().toInt()); }); });

    btnEdit->setText(QStringLiteral("&Düzenle"));
    btnDelete->setText(QStringLiteral("Sil"));
    btnExport->setText(QStringLiteral("Excel"));
    btnSave->setHidden(true);

    // The left join gives one row for each part line, so a request with three lines appears three
    // times with the same TALEP_NO, and one without lines still appears once. The fifth line,
    // index 4, holds the status condition, and setStatusChoice replaces just that line; its place
    // in this list must not move.
    setSqlLines({QStringLiteral("SELECT T.*, S.SER_ADI2, P.PERS_NAME, D.TALEP_SIRA, D.KALEM_KOD, D.KALEM_AD,"
                                " D.KALEM_MIKTAR, D.KALEM_FIYAT"),
                 QStringLiteral("FROM IADETALEP T LEFT JOIN IADETALEPD D ON D.TALEP_NO = T.TALEP_NO"
                                " LEFT JOIN SERVISLR S ON S.SER_KOD = T.TALEP_BAYI"
                                " LEFT JOIN PERSONEL P ON P.PERS_ID = T.TALEP_CEVAP_PER"),
                 QStringLiteral("WHERE 1=1"), QString(), QStringLiteral(" AND T.TALEP_STATU IN (5,10,11)"),
                 QStringLiteral("ORDER BY T.TALEP_NO DESC, D.TALEP_SIRA")});
    TableBr->describeFields();
    Dataset &t = *TableBr;
    for (int i = 0; i < t.fieldCount(); ++i) {
        Field &f = t.fieldAt(i);
        const QString n = f.name();
        // Each field gets its table alias, since TALEP_NO exists in both the header and the lines
        // and would be ambiguous alone. KALEM_KOD becomes D.KALEM_KOD and TALEP_STATU becomes
        // T.TALEP_STATU. TALEP_SIRA is tested by its full name because it belongs to the lines
        // although it starts like a header column.
        const QString alias = n == QLatin1String("SER_ADI2") ? QStringLiteral("S")
                              : n == QLatin1String("PERS_NAME") ? QStringLiteral("P")
                              : n.startsWith(QLatin1String("KALEM_")) || n == QLatin1String("TALEP_SIRA") ? QStringLiteral("D")
                                                                                                          : QStringLiteral("T");
        f.setOrigin(alias + QLatin1Char('.') + n);
        // T.* brings in the whole header table, so every field starts hidden and only those named
        // in `shown` appear; a column added to the table later stays out of the grid.
        f.setVisible(false);
    }
    const std::pair<const char *, const char *> shown[] = {
        {"TALEP_NO", "Talep No"},      {"TALEP_BAYI", "Servis"},         {"SER_ADI2", "Servis Adı"},
        {"TALEP_TIP", "Talep Tipi"},   {"TALEP_TRH", "Talep Tarihi"},    {"TALEP_PERKOD", "Talep Eden"},
        {"TALEP_NEDEN", "İade Nedeni"}, {"TALEP_STATU", "Talep Statü"},  {"PERS_NAME", "Cevaplayan"},
        {"TALEP_CEVAP_TRH", "Cevap Tarihi"}, {"TALEP_BELGE", "Belge No"}, {"SIP_NO", "Sap Sip.No"},
        {"FIRMA_ADI", "Müşteri Adı"},  {"TALEP_SIRA", "Sıra No"},        {"KALEM_KOD", "YP. Kodu"},
        {"KALEM_AD", "YP. Adı"},       {"KALEM_MIKTAR", "Miktar"},       {"KALEM_FIYAT", "Fiyat"}};
    for (const auto &[f, l] : shown) t.field(QString::fromLatin1(f)).setDisplayLabel(QString::fromUtf8(l)).setVisible(true);
    t.field(QStringLiteral("TALEP_STATU")).setValueList(QStringLiteral("cxIadeStatuBr"));
    t.field(QStringLiteral("TALEP_TIP")).setValueList(QStringLiteral("cxIadeTalepTip"));
    t.field(QStringLiteral("TALEP_NEDEN")).setValueList(QStringLiteral("RepTalepNeden"));
    t.field(QStringLiteral("KALEM_FIYAT")).setDisplayFormat(QStringLiteral("#,##0.00"));
    key_field = QStringLiteral("TALEP_NO");
}

bool TFormIadeTalepBr::canWrite() const { return CurrentUser.maliyet.left(1) == QLatin1String("Y"); }

// Status 0 stands for all statuses and adds no test of its own. Status 20 gives " AND
// T.TALEP_STATU=20" for a user type starting with "A"; other types also get " AND
// T.TALEP_STATU>1", so with 0 they still do not see statuses 0 and 1.
QString TFormIadeTalepBr::statusCondition(int status, const QString &userType)
{
    QString c = status != 0 ? QStringLiteral(" AND T.TALEP_STATU=%1").arg(status) : QString();
    if (userType.left(1) != QLatin1String("A")) c += QStringLiteral(" AND T.TALEP_STATU>1");
    return c;
}

// Replaces the opening filter of 5, 10 and 11 for good: choosing "Tümü" lists all the statuses the
// user may see, not those three again.
void TFormIadeTalepBr::setStatusChoice(int status)
{
    // Setting the statement closes the list; it is read again when it was open.
    const bool wasOpen = TableBr->isActive();
    setSqlLine(4, statusCondition(status, CurrentUser.u_type));
    if (wasOpen) {
        TableBr->close();
        TableBr->open();
    }
}

// Sets the buttons from the user's right. The click handlers test the right again, so they hold
// even when they are called without a button.
void TFormIadeTalepBr::setsomethings()
{
    const bool w = canWrite();
    for (QPushButton *b : {btnNew, btnEdit, btnDelete}) b->setEnabled(w);
}

void TFormIadeTalepBr::btnSelectClick()
{
    // Enter in the grid chooses the current request in any mode.
    const Field *f = TableBr->findField(key_field);
    // Without a current row the choice is an invalid value, which keeps it apart from a real
    // request number.
    secim = f && TableBr->hasCurrentRow() ? f->value() : QVariant();
    done(QDialog::Accepted);
}

void TFormIadeTalepBr::btnNewClick()
{
    if (!canWrite()) return;
    // The number 0 asks the card for a new request.
    EditReturnRequest(0);
    locatekeyvalue(QVariant());
}

void TFormIadeTalepBr::btnEditClick()
{
    if (!canWrite() || !TableBr->hasCurrentRow()) return;
    setkeyvalue(QVariant());
    EditReturnRequest(TableBr->value(QStringLiteral("TALEP_NO")).toInt());
    locatekeyvalue(QVariant());
}

void TFormIadeTalepBr::btnDeleteClick()
{
    if (!canWrite() || !TableBr->hasCurrentRow()) return;
    // This status is the one the list was read with and may be out of date. It gives a quick
    // answer before the question; the conditions in the two statements decide.
    const int st = TableBr->value(QStringLiteral("TALEP_STATU")).toInt();
    if (st != 10 && st != 30 && st != 50) {
        statusRefused();
        return;
    }
    if (!deleteok(false)) return;
    // The lines go with their header, and only while the header is in 10, 30 or 50.
    PgConnection &db = *listConnection();
    const QVariantMap p{{QStringLiteral("TALEP_NO"), TableBr->value(QStringLiteral("TALEP_NO"))}};
    int n = 0;
    {
        Transaction tx(db);
        // The lines must go first: their condition looks for the header, and once that is deleted
        // it would match nothing and leave the lines behind.
        db.exec(QStringLiteral("DELETE FROM IADETALEPD WHERE TALEP_NO = :TALEP_NO AND EXISTS (SELECT 1 FROM IADETALEP T"
                               " WHERE T.TALEP_NO = :TALEP_NO AND T.TALEP_STATU IN (10,30,50))"),
                p);
        n = db.exec(QStringLiteral("DELETE FROM IADETALEP WHERE TALEP_NO=:TALEP_NO AND TALEP_STATU IN (10,30,50)"), p)
                .affectedRows();
        // Only a deleted header makes the delete final. If the status moved to 11 in the meantime,
        // the count is 0, the transaction ends without a commit and the lines stay with their
        // request.
        if (n == 1) tx.commit();
    }
    if (n != 1) statusRefused();
    // Read again after a refusal too, so that the list shows the status that stopped the delete.
    tablerefresh();
}

// Returns the chosen request number, or -1 when the user has no right, chooses nothing or an error
// ends the form. A right starting with "H" or an empty one keeps the user out; other values let
// the user look, while changes need "Y".
int ShowReturnRequests(int mode)
{
    if (CurrentUser.maliyet.left(1) == QLatin1String("H") || CurrentUser.maliyet.isEmpty()) {
        ShowWarning(QStringLiteral("Yetkiniz yok!"));
        return -1;
    }
    int chosen = -1;
    RunGuarded([&] {
        auto *f = new TFormIadeTalepBr;
        f->setrights(0);
        f->setkeyfield(QStringLiteral("TALEP_NO"));
        f->setTag(mode);
        f->setsomethings();
        const QVariant key = f->createform(true, mode == 1, true, true, false, false);
        if (key.isValid() && !key.isNull()) chosen = key.toInt();
    });
    return chosen;
}

// ---------------------------------------------------------------- card

TFormIadeTalep::TFormIadeTalep(QWidget *parent) : EditorDialog(parent)
{
    // The lambda reads QTalep when the form closes, not here, where the dataset has not been
    // created yet.
    setCloseRule([this] { return AskToDropUnsaved({QTalep})(); });
    setObjectName(QStringLiteral("FormIadeTalep"));
    setWindowTitle(QStringLiteral("İade Talep Formu"));
    RegisterReturnRequestLists();

    QTalep = new Dataset(this);
    QTalep->setObjectName(QStringLiteral("QTalep"));
    QTalep->setSql(QStringLiteral("SELECT * FROM IADETALEP WHERE TALEP_NO = :TALEP_NO"));
    QStringList cols, values, sets;
    // Each column in kWritten goes into both statements: TEL1 gives the column TEL1, the value
    // :TEL1 and the assignment "TEL1 = :TEL1". The names must match both the table and the
    // dataset's fields.
    for (const char *c : kWritten) {
        const QString n = QString::fromLatin1(c);
        cols << n;
        values << QLatin1Char(':') + n;
        sets << n + QStringLiteral(" = :") + n;
    }
    // These columns join the insert only. Once a request exists, a save from this form leaves its
    // number, dealer, type, date and requester unchanged, even if the dataset holds other values.
    for (const char *c : kInserted) {
        cols << QString::fromLatin1(c);
        values << QLatin1Char(':') + QString::fromLatin1(c);
    }
    QTalep->setInsertSql(QStringLiteral("INSERT INTO IADETALEP (%1) VALUES (%2)")
                             .arg(cols.join(QStringLiteral(", ")), values.join(QStringLiteral(", "))));
    // Stored only while the request still has the status it was read with: the ERP moves it
    // to 11, 40 or 50 on its own.
    QTalep->setModifySql(QStringLiteral("UPDATE IADETALEP SET %1 WHERE TALEP_NO = :OLD_TALEP_NO"
                                        " AND TALEP_STATU IS NOT DISTINCT FROM :OLD_TALEP_STATU")
                             .arg(sets.join(QStringLiteral(", "))));

    QTalepD = new Dataset(this);
    QTalepD->setObjectName(QStringLiteral("QTalepD"));
    QTalepD->setSql(QStringLiteral("SELECT TALEP_SIRA, KALEM_KOD, KALEM_AD, KALEM_MIKTAR, KALEM_FIYAT, REF_BELGE_TIP,"
                                   " REF_BELGE_NO, REF_BELGE_TRH FROM IADETALEPD WHERE TALEP_NO = :TALEP_NO ORDER BY TALEP_SIRA"));
    QTalepD->setReadOnly(true);
    QTalepD->addField(QStringLiteral("TALEP_SIRA"), QMetaType::Int).setDisplayLabel(QStringLiteral("Sıra No"));
    QTalepD->addField(QStringLiteral("KALEM_KOD"), QMetaType::QString).setDisplayLabel(QStringLiteral("YP. Kodu")).setDisplayWidth(18);
    QTalepD->addField(QStringLiteral("KALEM_AD"), QMetaType::QString).setDisplayLabel(QStringLiteral("YP. Adı")).setDisplayWidth(30);
    QTalepD->addField(QStringLiteral("KALEM_MIKTAR"), QMetaType::Double).setDisplayLabel(QStringLiteral("Miktar"));
    QTalepD->addField(QStringLiteral("KALEM_FIYAT"), QMetaType::Double).setDisplayLabel(QStringLiteral("Fiyat"))
        .setDisplayFormat(QStringLiteral("#,##0.00"));
    QTalepD->addField(QStringLiteral("REF_BELGE_TIP"), QMetaType::QString).setDisplayLabel(QStringLiteral("Ref. Belge Tipi"))
        .setValueList(QStringLiteral("cxIadeBelgeTip"));
    QTalepD->addField(QStringLiteral("REF_BELGE_NO"), QMetaType::QString).setDisplayLabel(QStringLiteral("Ref. Belge No"));
    QTalepD->addField(QStringLiteral("REF_BELGE_TRH"), QMetaType::QDateTime).setDisplayLabel(QStringLiteral("Ref. Belge Tarihi"));
    DSTalepD = new DatasetModel(QTalepD, this);

    QPers = new Dataset(this);
    QPers->setObjectName(QStringLiteral("QPers"));
    QPers->setSql(QStringLiteral("SELECT PERS_ID, PERS_NAME FROM PERSONEL ORDER BY PERS_NAME"));
    QPers->setReadOnly(true);
    // Runs after the datasets and the grid model exist, because the editors and the grid are bound
    // to them there.
    build();
    resize(1050, 760);
}

// The grid goes first, while its model and dataset still exist; the later clean-up of child
// objects should not be relied on for that order.
TFormIadeTalep::~TFormIadeTalep() { delete gridLines; }

void TFormIadeTalep::build()
{
    auto *lay = new QVBoxLayout(this);
    auto *fields = new QGridLayout;
    // `row` and `col` mark the next free place and are shared by the helpers below, so the order
    // of the calls sets the layout. A row has three places, each made of a label column and a
    // field column.
    int row = 0, col = 0;
    auto place = [&](const QString &caption, QWidget *w, int span = 1) {
        auto *l = new QLabel(caption, this);
        l->setBuddy(w);
        // A field that does not fit starts a new row: with col at 1 and a span of 3, 4 is more
        // than 3. A span of 3 puts the label in column 0 and the field over 3 * 2 - 1 = 5 columns,
        // 1 to 5.
        if (col + span > 3) { ++row; col = 0; }
        fields->addWidget(l, row, col * 2);
        fields->addWidget(w, row, col * 2 + 1, 1, span * 2 - 1);
        if (span == 1) w->setMinimumWidth(170);
        col += span;
        if (col >= 3) { ++row; col = 0; }
    };
    // Makes a bound box, places it and returns it, so that the telephone and postcode boxes can
    // set their input mask in the same line.
    auto edit = [&](const char *field, const QString &caption, bool readOnly) {
        auto *e = new DBEdit(this);
        e->setObjectName(QStringLiteral("ed") + QString::fromLatin1(field));
        e->setDataBinding(QTalep, QString::fromLatin1(field));
        // Read-only here stops the user's typing only; the form's own code still sets such fields
        // through the dataset, as the status change does.
        e->link().setReadOnly(readOnly);
        place(caption, e);
        return e;
    };
    auto combo = [&](const char *field, const QString &caption, const QString &list, bool readOnly) {
        auto *c = new DBComboBox(this);
        c->setObjectName(QStringLiteral("cb") + QString::fromLatin1(field));
        c->setValueList(list);
        c->setDataBinding(QTalep, QString::fromLatin1(field));
        c->link().setReadOnly(readOnly);
        place(caption, c);
        return c;
    };
    auto memo = [&](const char *field, const QString &caption, bool readOnly) {
        auto *m = new DBMemo(this);
        m->setObjectName(QStringLiteral("ed") + QString::fromLatin1(field));
        m->setDataBinding(QTalep, QString::fromLatin1(field));
        m->link().setReadOnly(readOnly);
        m->setMaximumHeight(56);
        place(caption, m, 3);
        return m;
    };
    edit("TALEP_NO", QStringLiteral("Talep No"), true);
    edit("TALEP_TRH", QStringLiteral("Talep Tarihi"), true);
    // The status cannot be chosen by hand; it changes through the three status buttons, which
    // check the steps allowed.
    combo("TALEP_STATU", QStringLiteral("Talep Statü"), QStringLiteral("cxIadeStatu"), true);
    edit("TALEP_BAYI", QStringLiteral("Servis"), true);
    edit("TALEP_PERKOD", QStringLiteral("Talep Eden"), true);
    combo("TALEP_TIP", QStringLiteral("Talep Tipi"), QStringLiteral("cxIadeTalepTip"), true);
    combo("TALEP_NEDEN", QStringLiteral("İade Nedeni"), QStringLiteral("RepTalepNeden"), true);
    combo("TUTANAK_VARMI", QStringLiteral("Tutanak var mı? (Araç sıfır Km ise)"), QStringLiteral("cxEvetHayir"), true);
    edit("SIP_NO", QStringLiteral("Sap Sip.No"), true);
    memo("TALEP_ACIKLAMA", QStringLiteral("Açıklama"), true);
    memo("TALEP_CEVAP", QStringLiteral("Cevap"), false);
    auto *per = new DBLookupCombo(this);
    per->setObjectName(QStringLiteral("cbTALEP_CEVAP_PER"));
    // Stores PERS_ID and shows PERS_NAME. The list comes from QPers, which openRequest reads
    // before the request itself.
    per->setListSource(QPers, QStringLiteral("PERS_ID"), QStringLiteral("PERS_NAME"));
    per->setDataBinding(QTalep, QStringLiteral("TALEP_CEVAP_PER"));
    place(QStringLiteral("Cevaplayan"), per);
    edit("TALEP_CEVAP_TRH", QStringLiteral("Cevap Tarihi"), true);
    combo("ORG_TIP", QStringLiteral("Organizasyon"), QStringLiteral("cxOrg"), false);
    edit("FIRMA_ADI", QStringLiteral("Müşteri Adı"), false);
    edit("ADRES_1", QStringLiteral("Adres"), false);
    edit("ADRES_2", QString(), false);
    edit("TEL1", QStringLiteral("Tel - Gsm"), false)->setInputMask(kTelMask);
    edit("TEL2", QString(), false)->setInputMask(kTelMask);
    edit("TEL3", QString(), false)->setInputMask(kTelMask);
    // An emptied masked box still gives the mask's literals ("( ) "): a value without a
    // digit leaves the field empty, as before the box was touched.
    connect(QTalep, &Dataset::fieldValueChanged, this, [](Field *f) {
        bool masked = false;
        for (const char *m : kMaskedFields) masked = masked || f->name().compare(QLatin1String(m), Qt::CaseInsensitive) == 0;
        // Setting the field to null below raises this signal again; the null test ends that second
        // round.
        if (!masked || f->isNull()) return;
        const QString text = f->value().toString();
        // A half-typed number such as "(212) " contains digits and is kept as it is; only a text
        // without a digit is emptied.
        if (std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); })) f->setValue(QVariant());
    });
    edit("SEMT", QStringLiteral("Semt/İlçe - İl"), false);
    edit("ILI", QString(), false);
    edit("PK", QStringLiteral("Posta Kodu"), false)->setInputMask(kPkMask);
    edit("TALEP_SASE_NO", QStringLiteral("Şase No"), false);
    edit("TALEP_KM", QStringLiteral("Araç Km"), false);
    edit("TALEP_BELGE", QStringLiteral("Belge No"), false);
    edit("TALEP_BELGE_TRH", QStringLiteral("Belge Tarihi"), false);
    auto *iade = new DBCheckBox(this);
    iade->setObjectName(QStringLiteral("chkIADE_VAR"));
    iade->setValues(1, 0);
    iade->setDataBinding(QTalep, QStringLiteral("IADE_VAR"));
    iade->link().setReadOnly(true);
    place(QStringLiteral("Müşteri İade Kesti mi?"), iade);
    edit("IADE_BELGE_NO", QStringLiteral("Satış İade Belge No"), true);
    edit("IADE_TRH", QStringLiteral("Satış İade Tarihi"), true);
    // Columns 1, 3 and 5 hold the fields and take the spare width, while the label columns keep
    // their size.
    for (int c : {1, 3, 5}) fields->setColumnStretch(c, 1);
    lay->addLayout(fields);

    auto *status = new QHBoxLayout;
    btnOnayla = NamedButton(this, "btnOnayla", QStringLiteral("Onayla"));
    btnRet = NamedButton(this, "btnRet", QStringLiteral("Ret"));
    btnMusteriIade = NamedButton(this, "btnMusteriIade", QStringLiteral("Müşteri İadeyi Onayla"));
    for (QPushButton *b : {btnOnayla, btnRet, btnMusteriIade}) status->addWidget(b);
    status->addSpacing(20);
    btnSanalAlisKaydet = NamedButton(this, "btnSanalAlisKaydet", QStringLiteral("Sanal Alış Kaydet"));
    btnSanalAlisIptal = NamedButton(this, "btnSanalAlisIptal", QStringLiteral("Sanal Alış İptal"));
    status->addWidget(btnSanalAlisKaydet);
    status->addWidget(btnSanalAlisIptal);
    lblSanalAlis = new QLabel(this);
    lblSanalAlis->setObjectName(QStringLiteral("lblSanalAlis"));
    lblSanalAlis->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold;"));
    status->addStretch(1);
    lay->addLayout(status);
    lay->addWidget(lblSanalAlis);

    auto *box = new QGroupBox(QStringLiteral("İade Edilen Parçalar"), this);
    auto *bl = new QVBoxLayout(box);
    auto *search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("Ara"), box));
    edAraKod = new QLineEdit(box);
    edAraKod->setObjectName(QStringLiteral("edAraKod"));
    edAraKod->setPlaceholderText(QStringLiteral("YP. Kodu"));
    edAraAd = new QLineEdit(box);
    edAraAd->setObjectName(QStringLiteral("edAraAd"));
    edAraAd->setPlaceholderText(QStringLiteral("YP. Adı"));
    edAraKod->installEventFilter(this);
    edAraAd->installEventFilter(this);
    search->addWidget(edAraKod);
    search->addWidget(edAraAd);
    search->addStretch(1);
    // `gridLines` is created further down; the lambda reads the member at the click, when it is
    // set.
    btnExcel = ActionButton(box, "btnExcel", QStringLiteral("Excele Aktar"), [this] { ExportGrid(QStringLiteral("E"), gridLines, true); });
    search->addWidget(btnExcel);
    bl->addLayout(search);
    gridLines = new GridView(box, QStringLiteral("gridLines"));
    gridLines->setModel(DSTalepD);
    gridLines->setFooterVisible(true);
    LinkGridCursor(gridLines, QTalepD);
    bl->addWidget(gridLines, 1);
    lay->addWidget(box, 1);

    auto *bottom = new QHBoxLayout;
    btnSapLog = NamedButton(this, "btnSapLog", QStringLiteral("Sap Aktarım Logu"));
    btnDokuman = NamedButton(this, "btnDokuman", QStringLiteral("Döküman"));
    bottom->addWidget(btnSapLog);
    bottom->addWidget(btnDokuman);
    bottom->addStretch(1);
    btnSakla = NamedButton(this, "btnSakla", QStringLiteral("Sakla"));
    btnIptal = ActionButton(this, "btnIptal", QStringLiteral("İptal"), [this] { btnIptalClick(); });
    bottom->addWidget(btnSakla);
    bottom->addWidget(btnIptal);
    lay->addLayout(bottom);

    // Wraps a click handler in two separate guards, so the buttons and the notice are brought up
    // to date even when the handler ended with an error. Without the refresh, the virtual purchase
    // buttons would keep the state from before the server call.
    auto g = [this](void (TFormIadeTalep::*m)()) {
        return [this, m] {
            RunGuarded([this, m] { (this->*m)(); });
            RunGuarded([this] { updateVirtualPurchase(); });
        };
    };
    connect(btnOnayla, &QPushButton::clicked, this, g(&TFormIadeTalep::btnOnaylaClick));
    connect(btnRet, &QPushButton::clicked, this, g(&TFormIadeTalep::btnRetClick));
    connect(btnMusteriIade, &QPushButton::clicked, this, g(&TFormIadeTalep::btnMusteriIadeClick));
    connect(btnSanalAlisKaydet, &QPushButton::clicked, this, g(&TFormIadeTalep::btnSanalAlisKaydetClick));
    connect(btnSanalAlisIptal, &QPushButton::clicked, this, g(&TFormIadeTalep::btnSanalAlisIptalClick));
    connect(btnSapLog, &QPushButton::clicked, this, g(&TFormIadeTalep::btnSapLogClick));
    connect(btnDokuman, &QPushButton::clicked, this, g(&TFormIadeTalep::btnDokumanClick));
    // Connected by hand because btnSaklaClick returns a bool and so does not fit the wrapper. It
    // reports its own database errors.
    connect(btnSakla, &QPushButton::clicked, this, [this] {
        btnSaklaClick();
        RunGuarded([this] { updateVirtualPurchase(); });
    });
    // Starting or ending an edit decides which buttons are open: "Sakla" needs an edit and the
    // virtual purchase buttons need none. This keeps them right after any change of state, not
    // only after a click.
    connect(QTalep, &Dataset::stateChanged, this, [this](Dataset::State) { RunGuarded([this] { updateVirtualPurchase(); }); });
    btnDokuman->setEnabled(bool(Neighbours().showDocuments));
}

// The result is the value in memory, including a change not yet saved: after "Onayla" it is 20 at
// once. Without a row it is 0, which none of the status checks accept.
int TFormIadeTalep::status() const
{
    return QTalep->hasCurrentRow() ? QTalep->value(QStringLiteral("TALEP_STATU")).toInt() : 0;
}

// Reads the header and its lines again for the same number. Each query is closed before its
// parameter changes, so rows of the former request do not remain.
void TFormIadeTalep::reopen(int talepNo)
{
    QTalep->close();
    QTalep->setParam(QStringLiteral("TALEP_NO"), talepNo);
    QTalep->open();
    QTalepD->close();
    QTalepD->setParam(QStringLiteral("TALEP_NO"), talepNo);
    QTalepD->open();
}

// Must run before the card is shown, as the constructor opens no data. The personnel list is read
// first so that the name of the person who answered can be shown.
void TFormIadeTalep::openRequest(int talepNo)
{
    QPers->close();
    QPers->open();
    reopen(talepNo);
    if (talepNo == 0) {
        // The number is taken before the row is filled, and nothing here gives it back, so a new
        // request that is cancelled leaves a gap in the numbers.
        const int no = NewNumber(QStringLiteral("NEWIADETALEP"));
        QTalep->append();
        QTalep->setValue(QStringLiteral("TALEP_NO"), no);
        QTalep->setValue(QStringLiteral("TALEP_BAYI"), OwnDealerCode);
        QTalep->setValue(QStringLiteral("TALEP_TIP"), 1);
        QTalep->setValue(QStringLiteral("TALEP_STATU"), 10);
        // The date is the server's day at midnight, so the clock of the workstation has no part in
        // it.
        QTalep->setValue(QStringLiteral("TALEP_TRH"), QDateTime(ServerToday(), QTime(0, 0)));
        // The code is cut to 11 characters before it goes into the field.
        QTalep->setValue(QStringLiteral("TALEP_PERKOD"), CutText(CurrentUser.per_kod, 11));
        QTalep->setValue(QStringLiteral("ORG_TIP"), 1);
        QTalep->setValue(QStringLiteral("IADE_VAR"), 0);
        QTalepD->setParam(QStringLiteral("TALEP_NO"), no);
    }
    updateVirtualPurchase();
}

// Changes the record in memory only, and the user still has to save. It also sets who answered and
// when, so each status step replaces the former answer's person and time.
void TFormIadeTalep::changeStatus(int newStatus)
{
    // Read before the edit begins: a personnel code that is not a number stops the change here,
    // with the record untouched and not in edit.
    const QVariant per = personnelNumber();
    if (!QTalep->isEditing()) QTalep->edit();
    QTalep->setValue(QStringLiteral("TALEP_STATU"), newStatus);
    QTalep->setValue(QStringLiteral("TALEP_CEVAP_PER"), per);
    QTalep->setValue(QStringLiteral("TALEP_CEVAP_TRH"), ServerNow());
}

void TFormIadeTalep::btnOnaylaClick()
{
    const int st = status();
    // Approval is open to new requests (10) and to rejected ones (30), so a rejection can be taken
    // back. The test comes before the question, which is not asked for a step that is refused.
    if (st != 10 && st != 30) return statusRefused();
    if (!AskYesNo(QStringLiteral("Parça iadesi onaylansın mı?"))) return;
    changeStatus(20);
}

void TFormIadeTalep::btnRetClick()
{
    const int st = status();
    // An approved request (20) can still be rejected, as can one waiting for the customer's return
    // (5) or a new one (10). Statuses 11, 40 and 50 are refused.
    if (st != 5 && st != 10 && st != 20) return statusRefused();
    if (!AskYesNo(QStringLiteral("İade işlemi reddedilecek!. Devam etmek istiyormusunuz?"))) return;
    changeStatus(30);
}

void TFormIadeTalep::btnMusteriIadeClick()
{
    // The customer's return can be approved only at status 5 and when IADE_VAR is 1. The step
    // leads to 10, from which "Onayla" can go on.
    if (status() != 5 || QTalep->value(QStringLiteral("IADE_VAR")).toInt() != 1) return statusRefused();
    if (!AskYesNo(QStringLiteral("Müşteriden iade onaylansın mı?"))) return;
    const QVariant per = personnelNumber();
    changeStatus(10);
    // This step keeps its own person and time besides the answer fields set by changeStatus. Those
    // are overwritten by a later approval, while these two stay.
    QTalep->setValue(QStringLiteral("IADE_STATU_PER"), per);
    QTalep->setValue(QStringLiteral("IADE_STATU_TRH"), ServerNow());
}

// Returns true only when the request was written. It gives false without an open request, without
// part lines, without a pending edit and after a failed write, so a second press after a save does
// nothing.
bool TFormIadeTalep::btnSaklaClick()
{
    if (!QTalep->isActive()) return false;
    if (QTalepD->isEmpty()) {
        ShowWarning(QStringLiteral("Boş Fiş Saklanmaz."));
        return false;
    }
    if (!QTalep->isEditing()) return false;
    // The number is kept now because the record is read again by it after the post.
    const int no = QTalep->value(QStringLiteral("TALEP_NO")).toInt();
    try {
        // Time and user are set on each save, even when only an address or the answer text was
        // changed.
        QTalep->setValue(QStringLiteral("TALEP_STATU_TRH"), ServerNow());
        QTalep->setValue(QStringLiteral("TALEP_STATU_USR"), CutText(CurrentUser.name, 32));
        PgConnection &db = MainConnection();
        // Lives inside the try block: if the post throws, the transaction ends without its commit
        // before the error is shown.
        Transaction t(db);
        QTalep->post();
        t.commit();
    } catch (const SilentAbort &) {
        return false;
    } catch (const DbError &e) {
        ShowFailure(e.message());
        return false;
    }
    // Stands outside the try block because the data is already stored. An error while reading it
    // back is reported on its own, and the method still returns true.
    RunGuarded([this, no] { reopen(no); });
    return true;
}

void TFormIadeTalep::btnIptalClick()
{
    // The edit is dropped before the dialog closes, so the close rule finds nothing unsaved and
    // does not ask.
    if (QTalep->isEditing()) QTalep->cancel();
    reject();
}

// Asks the server for the virtual purchase and sets the notice and the buttons from the answer. It
// runs after the wrapped clicks, after a save and on each state change of the header, so it only
// reads and must not start an edit.
void TFormIadeTalep::updateVirtualPurchase()
{
    if (!QTalep->hasCurrentRow()) return;
    const QString dealer = QTalep->value(QStringLiteral("TALEP_BAYI")).toString();
    const int no = QTalep->value(QStringLiteral("TALEP_NO")).toInt();
    // A new request does not exist on the server yet, so its value is 0 without a query.
    m_virtual = QTalep->state() == Dataset::Insert
                    ? 0
                    : SelectValue(QStringLiteral("SELECT SANAL_ALIS FROM SP_CHK_IADESANALALIS(:BAYI, :TALEP_NO)"),
                                  {{"BAYI", dealer}, {"TALEP_NO", no}}, 0)
                          .toDouble();
    lblSanalAlis->setText(m_virtual > 0 ? QStringLiteral("Müşteri iadeye istinaden Sanal Alış  yapılmıştır") : QString());
    const bool editing = QTalep->isEditing();
    const int st = status();
    const bool allowed = st == 10 || st == 11 || st == 20 || st == 40;
    // At status 20 with IADE_VAR 1, no pending edit and a value of 0, this button is open and the
    // cancel button is closed; a value of 2 turns the two round. While an edit is pending both are
    // closed, since the server functions would not know the unsaved values.
    btnSanalAlisKaydet->setEnabled(!editing && m_virtual <= 0 && QTalep->value(QStringLiteral("IADE_VAR")).toInt() == 1
                                   && allowed);
    // Cancelling depends on the existing purchase alone, not on the status or IADE_VAR.
    btnSanalAlisIptal->setEnabled(!editing && m_virtual > 0);
    btnMusteriIade->setEnabled(QTalep->value(QStringLiteral("IADE_VAR")).toInt() == 1 && st == 5);
    btnSakla->setEnabled(editing);
}

void TFormIadeTalep::btnSanalAlisKaydetClick()
{
    // Relies on the conditions that updateVirtualPurchase put into the button's state, so they are
    // not repeated here and the state must be current.
    if (!btnSanalAlisKaydet->isEnabled()) return;
    if (!AskYesNo(QStringLiteral("Sanal alış kaydı yapılsın mı?"))) return;
    PgConnection &db = MainConnection();
    Transaction t(db);
    // The function is called for its effect on the server and the rows it returns are not used.
    // The commit makes it final; the wrapper then reads the new state.
    db.exec(QStringLiteral("SELECT * FROM SP_SET_IADESANALALIS(:BAYI, :TALEP_NO)"),
            {{QStringLiteral("BAYI"), QTalep->value(QStringLiteral("TALEP_BAYI"))},
             {QStringLiteral("TALEP_NO"), QTalep->value(QStringLiteral("TALEP_NO"))}});
    t.commit();
}

// The counterpart of btnSanalAlisKaydetClick, with the same dealer and request number as its key.
// The header row is not changed by this form, so no save is needed afterwards.
void TFormIadeTalep::btnSanalAlisIptalClick()
{
    if (!btnSanalAlisIptal->isEnabled()) return;
    if (!AskYesNo(QStringLiteral("Sanal alış kaydı silinsin mi?"))) return;
    PgConnection &db = MainConnection();
    Transaction t(db);
    db.exec(QStringLiteral("SELECT * FROM SP_DEL_IADESANALALIS(:BAYI, :TALEP_NO)"),
            {{QStringLiteral("BAYI"), QTalep->value(QStringLiteral("TALEP_BAYI"))},
             {QStringLiteral("TALEP_NO"), QTalep->value(QStringLiteral("TALEP_NO"))}});
    t.commit();
}

void TFormIadeTalep::btnSapLogClick()
{
    ShowDealerOrderLog(QTalep->value(QStringLiteral("TALEP_BAYI")).toString(), QStringLiteral("IA"),
                       QTalep->value(QStringLiteral("TALEP_NO")).toInt());
}

void TFormIadeTalep::btnDokumanClick()
{
    // Tested again here because the document function is optional; the button was set from it
    // once, when the form was built.
    if (Neighbours().showDocuments)
        Neighbours().showDocuments(109, QTalep->value(QStringLiteral("TALEP_NO")), 0, 0);
}

// Enter in one of the two search boxes moves to a line whose code or name matches the typed part,
// in upper or lower case.
bool TFormIadeTalep::eventFilter(QObject *o, QEvent *e)
{
    if ((o == edAraKod || o == edAraAd) && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            auto *ed = static_cast<QLineEdit *>(o);
            if (QTalepD->isActive() && !ed->text().isEmpty())
                QTalepD->locate(o == edAraKod ? QStringLiteral("KALEM_KOD") : QStringLiteral("KALEM_AD"), ed->text(),
                                Dataset::CaseInsensitive | Dataset::PartialKey);
            // Enter is taken here even with an empty box, because the dialog would otherwise pass
            // it to its default button.
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

// Tests the right itself, so it holds for each caller and not just for the list. The number 0
// makes a new request.
void EditReturnRequest(int talepNo)
{
    if (CurrentUser.maliyet.left(1) != QLatin1String("Y")) {
        ShowWarning(QStringLiteral("Yetkiniz yok!"));
        return;
    }
    // Reading the request lies inside the guard with the dialog: if it fails, the error is
    // reported and no empty card is shown.
    RunGuarded([talepNo] {
        TFormIadeTalep f;
        f.openRequest(talepNo);
        Ui().execDialog(&f);
    });
}
