/*
 * Runs two windows over the fleet sales documents: a list that can hand a chosen document number
 * back to its caller, and a query over the vehicle lines. Both constructors register the offer
 * value lists first, because column definitions and the state box refer to them by name. Each
 * window keeps its statement as text and changes it only while the dataset is closed: the list
 * swaps a single line, the query appends conditions to a fixed base. ShowSalesOffers opens the
 * list and ShowSalesOfferQuery the query, which the list's buttons also reach. Documents are
 * edited through ShowSalesOffer.
 */
#include "sales/fleet_offer_list.h"

#include "core/app/application.h"
#include "core/data/value_lists.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/db/sql_search.h"
#include "core/dm/data_module.h"
#include "core/export/grid_export.h"
#include "core/forms/editor_form.h"
#include "core/forms/form_building.h"
#include "core/grid/grid_cells.h"
#include "core/grid/grid_view.h"
#include "core/masterdata/admin_common.h"
#include "core/runtime/runtime_state.h"
#include "core/runtime/user_rights.h"
#include "core/ui/data_editors.h"
#include "core/ui/ui_service.h"
#include "sales/fleet_offers.h"
#include "sales/sales_services.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Position of the state condition in the result of statementLines, counted from 0: SELECT, FROM,
// WHERE, an empty line, then this one. If a line is added or removed before it, this number must
// follow, or toggleOpen overwrites another part of the statement.
constexpr int kOfferStateLine = 4;
// Begins with AND, so it can only stand after the WHERE 1=1 line. State 2, the one btnEditClick
// asks about before opening, is among the states left out.
const QString kOfferOpenOnly = QStringLiteral("AND M.TEK_STATU IN (1, 3, 4)");

// Fills the value list that both loss reason columns name. It runs for each list window that is
// built, so a newly opened list reads the reasons afresh; when the table has no matching rows, an
// empty list is put in place.
void registerOfferLossReasons()
{
    QVector<ValueListItem> items;
    // Numbers of 0 and below stay out, so a document whose loss code is 0 finds no caption in this
    // list.
    const PgResult r = MainConnection().exec(QStringLiteral("SELECT T_NO, T_ACIKLAMA FROM TERCIHLR WHERE T_TUR = 26 AND T_NO > 0 ORDER BY T_NO"));
    for (int i = 0; i < r.rowCount(); ++i) items.append({r.value(i, 0), r.value(i, 1).toString().trimmed(), {}, -1, 0});
    ValueLists::instance().put(QStringLiteral("cxFiloKayipNeden"), items);
}

// Comes last in the text, after the conditions. It keeps the lines of one offer together, highest
// offer number first, and in line order within the offer.
const QString kOfferQueryOrder = QStringLiteral("ORDER BY M.TEK_ID DESC, D.SIRA_NO");

} // namespace

// --- the list ------------------------------------------------------------------------------

QStringList TFormSatisTeklifBr::statementLines(bool openOnly)
{
    // The closed form keeps an empty string in the state position instead of dropping it, so that
    // kOfferStateLine is right in both cases. The subquery counts and adds up the lines of a
    // document before the join; joining SATISTEKD directly would give one row per vehicle line. A
    // document with two lines of 3 and 5 vehicles gets MAK_KALEM 2 and MAK_ADET 8. The left joins
    // keep documents that have no lines or an unknown dealer code, with those columns null.
    return {QStringLiteral("SELECT M.TEK_ID, M.TEK_BAYI, S.SER_ADI, M.TEK_MUS_AD1, M.TEK_MUS_VNO, M.TEK_STATU, M.TEK_EXTRA_ISK,"
                           " M.TEK_GECER_TRH, M.TEK_INS_DATE, M.TEK_INS_USER, M.TEK_UPD_DATE, M.TEK_UPD_USER, M.TEK_ODEMETIP,"
                           " M.TEK_KAPATMA_KOD, M.TEK_KAYIP_KOD, M.TEK_KAYIP_KOD2, M.TEK_KAYIP_MARKA, M.TEK_KAYIP_SATTRH,"
                           " M.TEK_FATURA_TRH, M.TEK_MUS_ID, M.TEK_ARATOPLAM, D.MAK_ADET, M.TEK_REF_TEK, M.TEK_TIP, D.MAK_KALEM,"
                           " M.TEK_KOMISYON, M.TEK_KAMP_KOD"),
            QStringLiteral("FROM SATISTEKM M LEFT JOIN (SELECT TEK_NO, count(*) AS MAK_KALEM, sum(MIKTAR) AS MAK_ADET FROM SATISTEKD"
                           " GROUP BY TEK_NO) D ON D.TEK_NO = M.TEK_ID LEFT JOIN SERVISLR S ON S.SER_KOD = M.TEK_BAYI"),
            QStringLiteral("WHERE 1=1"),
            QString(),
            openOnly ? kOfferOpenOnly : QString(),
            QStringLiteral("ORDER BY M.TEK_ID DESC")};
}

TFormSatisTeklifBr::TFormSatisTeklifBr(QWidget *parent) : TFormListeBr(parent)
{
    RegisterFleetOfferLists();
    registerOfferLossReasons();
    setObjectName(QStringLiteral("FormSatisTeklifBr"));
    setWindowTitle(QStringLiteral("Satış Teklifleri"));
    resize(1200, 640);
    TableBr->setConnection(&MainConnection());
    // Must agree with the initial state of chkAcik below. toggleOpen runs only when the box
    // changes, so a mismatch would stay on screen until the first click.
    setSqlLines(statementLines(true));
    // Needs the connection and the statement set above. The captions and formats of DefineFields
    // are laid over the described fields afterwards.
    TableBr->describeFields();
    DefineFields(TableBr, {{.name = "TEK_ID", .caption = "Kayıt No", .width = 8},
                           {.name = "TEK_BAYI", .caption = "Bayi Kod", .width = 10},
                           {.name = "SER_ADI", .caption = "Bayi Adı", .width = 24},
                           {.name = "TEK_MUS_AD1", .caption = "Müşteri Adı", .width = 28},
                           {.name = "TEK_MUS_VNO", .caption = "Vergi/V.Kimlik No", .width = 12},
                           {.name = "TEK_STATU", .caption = "Durum", .width = 8, .valueList = "cxFiloStatu"},
                           {.name = "TEK_EXTRA_ISK", .caption = "Ek İsk.Talep", .width = 6},
                           {.name = "TEK_GECER_TRH", .caption = "Geçerlilik Tarihi", .width = 10, .format = "dd.MM.yyyy"},
                           {.name = "TEK_INS_DATE", .caption = "Kayıt Tarihi", .width = 10, .format = "dd.MM.yyyy"},
                           {.name = "TEK_INS_USER", .caption = "Kayıt Per.", .width = 8},
                           {.name = "TEK_UPD_DATE", .caption = "Değiş Tarihi", .width = 10, .format = "dd.MM.yyyy"},
                           {.name = "TEK_UPD_USER", .caption = "Değiş Per.", .width = 8},
                           {.name = "TEK_ODEMETIP", .caption = "Ödeme", .width = 6},
                           {.name = "TEK_KAPATMA_KOD", .caption = "Kapatma Nedeni", .width = 10, .valueList = "cxFiloKapamaNeden"},
                           {.name = "TEK_KAYIP_KOD", .caption = "Kayıp Neden 1", .width = 12, .valueList = "cxFiloKayipNeden"},
                           {.name = "TEK_KAYIP_KOD2", .caption = "Kayıp Neden 2", .width = 12, .valueList = "cxFiloKayipNeden"},
                           {.name = "TEK_KAYIP_MARKA", .caption = "Rakip Marka", .width = 10},
                           {.name = "TEK_KAYIP_SATTRH", .caption = "Kayıp Satış Tarihi", .width = 10, .format = "dd.MM.yyyy"},
                           {.name = "TEK_FATURA_TRH", .caption = "Fatura Tarihi", .width = 10, .format = "dd.MM.yyyy"},
                           {.name = "TEK_MUS_ID", .caption = "Müşteri No", .width = 8},
                           {.name = "TEK_ARATOPLAM", .caption = "Ara Toplam", .width = 12, .format = "#,##0.00"},
                           {.name = "MAK_ADET", .caption = "Araç Adet", .width = 6},
                           {.name = "TEK_REF_TEK", .caption = "Teklif Ref No", .hidden = true},
                           {.name = "TEK_TIP", .caption = "Belge Tipi", .valueList = "cxFiloTekTip", .hidden = true},
                           {.name = "MAK_KALEM", .caption = "Kalem", .hidden = true},
                           {.name = "TEK_KOMISYON", .caption = "Komisyon", .hidden = true},
                           {.name = "TEK_KAMP_KOD", .caption = "Kampanya", .hidden = true}});
    key_field = QStringLiteral("TEK_ID");
    setCountField(QStringLiteral("TEK_ID"));
    // The request is stored as a number; 1 and 0 are the two values the check box stands for.
    GridCells::of(dbgridbr).setCheckBox(QStringLiteral("TEK_EXTRA_ISK"), 1, 0);

    btnNew->setText(QStringLiteral("Yeni Teklif"));
    btnEdit->setText(QStringLiteral("Değiştir"));
    btnSelect->setText(QStringLiteral("Seç"));
    btnDelete->hide();
    btnSave->hide();
    chkAcik = new QCheckBox(QStringLiteral("Açık Belgeler"), this);
    chkAcik->setObjectName(QStringLiteral("chkAcik"));
    // Set before the signal is connected, so the initial state does not run toggleOpen during
    // construction.
    chkAcik->setChecked(true);
    insertListButton(chkAcik, btnEdit);
    connect(chkAcik, &QCheckBox::toggled, this, Guarded([this] { toggleOpen(); }));
    // Other offers are found by the tax number and not by the customer number, so a row without
    // one ends in a warning. The name goes along because the query applies the tax number only
    // when its customer box holds text.
    btnDigerTeklif = addListButton("btnDigerTeklif", QStringLiteral("Müşterinin Diğer Teklifleri"), [this] {
        if (!TableBr->hasCurrentRow()) return;
        const QString vno = TableBr->value(QStringLiteral("TEK_MUS_VNO")).toString().trimmed();
        if (vno.isEmpty()) {
            ShowWarning(QStringLiteral("Müşteri Vergi/V.Kimlik No Mevcut Değil!"));
            return;
        }
        ShowSalesOfferQuery(vno, TableBr->value(QStringLiteral("TEK_MUS_AD1")).toString());
    }, chkAcik);
    btnTeklifRapor = addListButton("btnTeklifRapor", QStringLiteral("Teklif Raporu"), [] { ShowSalesOfferQuery(QString(), QString()); },
                                   btnDigerTeklif);
    // Enter chooses the current document, also in a browsing list.
    disconnect(dbgridbr, &GridView::enterPressed, this, nullptr);
    // The connections this window had on the signal are gone at this point, so Enter runs
    // gridEnter alone. Leaving an earlier one in place would run two handlers for one key press.
    connect(dbgridbr, &GridView::enterPressed, this, Guarded([this] { gridEnter(); }));
}

// Switches between the open documents and all of them by replacing one line of the statement, and
// tries to stay on the same document. If a closed document is current when the box is checked
// again, it is no longer in the result and locate has nothing to find.
void TFormSatisTeklifBr::toggleOpen()
{
    // Read before the close, because the current row is lost with it. An invalid value records
    // that there was no current row and skips the locate.
    const QVariant key = TableBr->hasCurrentRow() ? TableBr->value(QStringLiteral("TEK_ID")) : QVariant();
    TableBr->close();
    // An unchecked box puts an empty line here, which leaves WHERE 1=1 on its own and the
    // statement valid.
    setSqlLine(kOfferStateLine, chkAcik->isChecked() ? kOfferOpenOnly : QString());
    TableBr->open();
    if (key.isValid()) TableBr->locate(QStringLiteral("TEK_ID"), key);
}

void TFormSatisTeklifBr::btnSelectClick()
{
    // The slot can be called while the button is hidden, and then it must not choose anything.
    // Enter does not pass through this check; it goes straight to gridEnter.
    if (!isShown(btnSelect)) return;
    gridEnter();
}

// Ends the list with the current document as its result. secim is set before done, because done
// finishes the dialog and the value has to be in place by then. Without a current row the list
// simply stays open.
void TFormSatisTeklifBr::gridEnter()
{
    if (!TableBr->hasCurrentRow()) return;
    secim = TableBr->value(QStringLiteral("TEK_ID"));
    done(QDialog::Accepted);
}

void TFormSatisTeklifBr::btnNewClick()
{
    // Repeats the button's own limit, so that a call that does not come from a click obeys it too.
    if (!btnNew->isEnabled()) return;
    ShowSalesOffer(0);
}

// Opens the current document for editing. State 2 means closed, and such a document opens only
// after a Yes; any other answer leaves the list as it is. The state comes from the loaded row, so
// it is as old as the last opening of the list.
void TFormSatisTeklifBr::btnEditClick()
{
    if (!btnEdit->isEnabled() || !TableBr->hasCurrentRow()) return;
    if (TableBr->value(QStringLiteral("TEK_STATU")).toInt() == 2
        && Ui().ask(MsgKind::Confirmation, QStringLiteral("Kapanmış işlemi açmak istiyor musunuz?"), BtnYesNo) != Answer::Yes)
        return;
    ShowSalesOffer(TableBr->value(QStringLiteral("TEK_ID")).toInt());
}

// Returns the number of the chosen document, or -1. The -1 stands both for a user without the read
// right and for a list left without a choice, so a caller cannot tell the two apart. The mode is
// kept as the window's tag, and the value 1 also switches on the second argument of createform.
int ShowSalesOffers(int mode)
{
    // Checked before the window is built, since the constructor already queries the database.
    if (!Rights::CanRead(CurrentUser.diger14)) return -1;
    auto *f = new TFormSatisTeklifBr;
    f->setTag(mode);
    f->setkeyfield(QStringLiteral("TEK_ID"));
    f->SetTanimForField(QStringLiteral("TEK_MUS_AD1"));
    f->setsomethings();
    const QVariant chosen = f->createform(true, mode == 1, true, true, false, false);
    // Without this test toInt would turn a missing choice into 0, the number with which
    // btnNewClick asks for a new document.
    return chosen.isValid() && !chosen.isNull() ? chosen.toInt() : -1;
}

// --- the query -----------------------------------------------------------------------------

QString TFormSatTekSor::baseStatement()
{
    // Accepted discounts and contributions are multiplied by MIKTAR here, while the requested ones
    // come as stored. With quantity 4, an accepted ISK of 500 and a null KATKI, KATKI_TOPLAM is 4
    // * (0 + 500) = 2000; without COALESCE it would be null. GECERLI adds a day, so an offer dated
    // 10 March at midnight counts as valid through that whole day, and one without a date gives 0.
    // DISTINCT ON leaves one MODELFYT row per model code, since several would repeat the vehicle
    // line.
    return QStringLiteral(
        "SELECT M.TEK_ID, M.TEK_BAYI, S.SER_ADI, M.TEK_MUS_AD1, M.TEK_MUS_KISI, M.TEK_GECER_TRH, M.TEK_STATU, D.SIRA_NO, D.MODEL_KOD,"
        " F.MODEL_ADI AS ARC_MODEL_ADI, D.MIKTAR, D.ISKB_ORANKABUL, D.ISK_ORANKABUL, D.MIKTAR * D.ISKB_TUTARKABUL AS ISKB_TUTARKABUL,"
        " D.MIKTAR * D.ISK_TUTARKABUL AS ISK_TUTARKABUL, D.MIKTAR * D.KATKI_TUTARKABUL AS KATKI_TUTARKABUL, D.TOPLAM_NETKABUL,"
        " D.ISKB_ORAN, D.ISKB_TUTAR, D.ISK_ORAN, D.ISK_TUTAR, D.KATKI_TUTAR, D.TOPLAM_NET,"
        " D.MIKTAR * (COALESCE(D.KATKI_TUTARKABUL, 0) + COALESCE(D.ISK_TUTARKABUL, 0)) AS KATKI_TOPLAM,"
        " CASE WHEN M.TEK_GECER_TRH IS NULL THEN 0 WHEN M.TEK_GECER_TRH + interval '1 day' > clock_timestamp() THEN 1 ELSE 0 END"
        " AS GECERLI, M.TEK_KAPATMA_KOD, D.TOPLAM_TUT, D.KDV_ORAN, D.KDV_TUTAR, D.OTV_ORAN, D.OTV_TUTAR, D.ATM_TUTAR,"
        " D.KDV_TUTARKABUL, D.OTV_TUTARKABUL, M.TEK_PRO_ID, P.PRO_TANIM, M.TEK_PRO_ISK, M.TEK_EXTRA_ISK\n"
        "FROM SATISTEKM M JOIN SATISTEKD D ON D.TEK_NO = M.TEK_ID LEFT JOIN SERVISLR S ON S.SER_KOD = M.TEK_BAYI"
        " LEFT JOIN (SELECT DISTINCT ON (MODEL_KOD) MODEL_KOD, MODEL_ADI FROM MODELFYT ORDER BY MODEL_KOD, AKTIF DESC) F"
        " ON F.MODEL_KOD = D.MODEL_KOD LEFT JOIN SATISPRO P ON P.PRO_ID = M.TEK_PRO_ID\n"
        "WHERE 1=1\n");
}


// Builds the window without running the query. The first run belongs to start, after
// ShowSalesOfferQuery has filled taxNumber and the customer box.
TFormSatTekSor::TFormSatTekSor(QWidget *parent) : EditorWindow(parent)
{
    RegisterFleetOfferLists();
    // ShowSalesOfferQuery finds an open window by this name; with another name here, each call
    // would create a further window.
    setObjectName(QStringLiteral("FormSatTekSor"));
    setWindowTitle(QStringLiteral("FormSatTekSor"));
    // Closing destroys the window, which is why it is searched for among the live windows and no
    // pointer to it is kept.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1200, 640);
    QSor = new Dataset(&MainConnection(), this);
    QSor->setObjectName(QStringLiteral("QSor"));
    // Gives describeFields the columns to work from. btnFiltreleClick later sets a text with the
    // same select list, so the field definitions below stay valid for every filter.
    QSor->setSql(baseStatement() + kOfferQueryOrder);
    QSor->setReadOnly(true);
    QSor->describeFields();
    DefineFields(QSor, {{.name = "TEK_ID", .caption = "Teklif No", .width = 7},
                        {.name = "TEK_BAYI", .caption = "Bayi Kod", .width = 10},
                        {.name = "SER_ADI", .caption = "Bayi Adı", .width = 20},
                        {.name = "TEK_MUS_AD1", .caption = "Müşteri Adı", .width = 24},
                        {.name = "TEK_MUS_KISI", .caption = "Müşteri Yetkili", .width = 16},
                        {.name = "TEK_GECER_TRH", .caption = "Geçerlilik Tarihi", .width = 10, .format = "dd.MM.yyyy"},
                        {.name = "TEK_STATU", .caption = "Durum", .width = 8, .valueList = "cxFiloStatu"},
                        {.name = "SIRA_NO", .hidden = true},
                        {.name = "MODEL_KOD", .caption = "Model Kod", .width = 10},
                        {.name = "ARC_MODEL_ADI", .caption = "Model Adı", .width = 20},
                        {.name = "MIKTAR", .caption = "Miktar", .width = 5},
                        {.name = "ISKB_ORANKABUL", .caption = "Bayi İsk %", .width = 6, .format = "#,##0.00"},
                        {.name = "ISK_ORANKABUL", .caption = "Norva İsk %", .width = 6, .format = "#,##0.00"},
                        {.name = "ISKB_TUTARKABUL", .caption = "Bayi İsk Tutar", .width = 10, .format = "#,##0.00"},
                        {.name = "ISK_TUTARKABUL", .caption = "Norva İsk Tutar", .width = 10, .format = "#,##0.00"},
                        {.name = "KATKI_TUTARKABUL", .caption = "Katkı Tutar", .width = 10, .format = "#,##0.00"},
                        {.name = "TOPLAM_NETKABUL", .caption = "Net Tutar", .width = 12, .format = "#,##0.00"},
                        {.name = "ISKB_ORAN", .caption = "Talep Bayi İsk %", .width = 6, .format = "#,##0.00"},
                        {.name = "ISKB_TUTAR", .caption = "Talep Bayi İsk Tutar", .width = 10, .format = "#,##0.00"},
                        {.name = "ISK_ORAN", .caption = "Talep Norva İsk %", .width = 6, .format = "#,##0.00"},
                        {.name = "ISK_TUTAR", .caption = "Talep Norva İsk Tutar", .width = 10, .format = "#,##0.00"},
                        {.name = "KATKI_TUTAR", .caption = "Talep Katkı Tutar", .width = 10, .format = "#,##0.00"},
                        {.name = "TOPLAM_NET", .caption = "Talep Net Tutar", .width = 12, .format = "#,##0.00"},
                        {.name = "KATKI_TOPLAM", .caption = "Toplam Katkı Tutar", .width = 12, .format = "#,##0.00"},
                        {.name = "GECERLI", .caption = "Geçerli", .width = 5},
                        {.name = "TEK_KAPATMA_KOD", .caption = "Kapatma Nedeni", .width = 10, .valueList = "cxFiloKapamaNeden"},
                        {.name = "TOPLAM_TUT", .caption = "Perakende Tutar", .width = 12, .format = "#,##0.00"},
                        {.name = "KDV_ORAN", .caption = "KDV %", .width = 5, .format = "#,##0.00"},
                        {.name = "KDV_TUTAR", .caption = "KDV Tutar", .width = 10, .format = "#,##0.00"},
                        {.name = "OTV_ORAN", .caption = "ÖTV %", .width = 5, .format = "#,##0.00"},
                        {.name = "OTV_TUTAR", .caption = "ÖTV Tutar", .width = 10, .format = "#,##0.00"},
                        {.name = "ATM_TUTAR", .caption = "Masraf Tutar", .width = 10, .format = "#,##0.00"},
                        {.name = "KDV_TUTARKABUL", .caption = "Kabul KDV Tutar", .width = 10, .format = "#,##0.00"},
                        {.name = "OTV_TUTARKABUL", .caption = "Kabul ÖTV Tutar", .width = 10, .format = "#,##0.00"},
                        {.name = "TEK_PRO_ID", .hidden = true},
                        {.name = "PRO_TANIM", .caption = "Prosedür", .width = 16},
                        {.name = "TEK_PRO_ISK", .caption = "Prosedür İsk", .width = 6, .format = "#,##0.00"},
                        {.name = "TEK_EXTRA_ISK", .caption = "Ek İsk.Talep", .width = 5}});

    QVBoxLayout *lay = contentLayout();
    auto *filters = new QHBoxLayout;
    lay->addLayout(filters);
    edMusteri = new QLineEdit(this);
    edMusteri->setObjectName(QStringLiteral("edMusteri"));
    edBasTarih = new OptionalDateEdit(this);
    edBasTarih->setObjectName(QStringLiteral("edBasTarih"));
    edBitTarih = new OptionalDateEdit(this);
    edBitTarih->setObjectName(QStringLiteral("edBitTarih"));
    cbStatu = new QComboBox(this);
    cbStatu->setObjectName(QStringLiteral("cbStatu"));
    // The first entry carries an invalid value, which btnFiltreleClick takes to mean that no state
    // condition is wanted.
    cbStatu->addItem(QString(), QVariant());
    // The result of find is used without a test, so the state list has to be registered by now, as
    // the start of the constructor sees to. Each entry keeps its state number as data, and start
    // and btnFiltreleClick rely on that.
    for (const ValueListItem &i : ValueLists::instance().find(QStringLiteral("cxFiloStatu"))->items()) cbStatu->addItem(i.caption, i.value);
    filters->addWidget(new QLabel(QStringLiteral("Müşteri"), this));
    filters->addWidget(edMusteri, 2);
    filters->addWidget(new QLabel(QStringLiteral("Durum Tarihi"), this));
    filters->addWidget(edBasTarih);
    filters->addWidget(new QLabel(QStringLiteral("-"), this));
    filters->addWidget(edBitTarih);
    filters->addWidget(new QLabel(QStringLiteral("Durum"), this));
    filters->addWidget(cbStatu);
    btnFiltrele = AddFormButton(this, filters, "btnFiltrele", QStringLiteral("Filtrele"), [this] { btnFiltreleClick(); });
    filters->addStretch(1);
    connect(edMusteri, &QLineEdit::returnPressed, this, Guarded([this] { btnFiltreleClick(); }));

    gridSor = DatasetGrid(this, "gridSor", QSor, false);
    GridCells::of(gridSor).setCheckBox(QStringLiteral("TEK_EXTRA_ISK"), 1, 0);
    lay->addWidget(gridSor, 1);
    btnDetay = addButton("btnDetay", QStringLiteral("Teklif &Detay"), [this] { btnDetayClick(); });
    btnExcel = addButton("btnExcel", QStringLiteral("Excele Aktar"), [this] { ExportGrid(QStringLiteral("E"), gridSor, true); });
    addCloseButton();
}

void TFormSatTekSor::start()
{
    if (taxNumber.trimmed().isEmpty()) {
        // Counted from the server's day, so the workstation's clock plays no part. On 31 March the
        // box shows 1 March.
        edBasTarih->setDate(ServerToday().addDays(-30));
        // Looked up by state number, because the empty first entry shifts the positions. If state
        // 3 were not in the list, findData would give -1, nothing would be selected, and the query
        // would run without a state condition.
        cbStatu->setCurrentIndex(cbStatu->findData(3));
    }
    btnFiltreleClick();
}

// Collects conditions and parameters side by side, so that a parameter is set only when its
// condition is in the text. The conditions are joined by AND, and with no box filled the query
// returns every line. Both dates are compared with the date of the state, not with the entry or
// validity date.
void TFormSatTekSor::btnFiltreleClick()
{
    QStringList conditions;
    QVariantMap params;
    const QString name = edMusteri->text().trimmed();
    if (!name.isEmpty()) {
        // The stored tax number, or the name ignoring case and accents.
        conditions << QStringLiteral("AND ((:VNO <> '' AND M.TEK_MUS_VNO = :VNO) OR ")
                          + SearchCondition(QStringLiteral("M.TEK_MUS_AD1"), SearchKind::Contains, QStringLiteral("AD"),
                                            {QStringLiteral("M.TEK_MUS_AD1")}, true)
                          + u')';
        // Bound even when empty, because the condition names it in any case. The test on the empty
        // string then switches that half off, so documents stored with an empty tax number do not
        // all match.
        params.insert(QStringLiteral("VNO"), taxNumber.trimmed());
        // Parameter name and search kind have to be the same as in the condition built above.
        params.insert(QStringLiteral("AD"), SearchPattern(name, SearchKind::Contains));
    }
    if (!edBasTarih->isNull()) {
        conditions << QStringLiteral("AND M.TEK_STATU_DATE >= :BAS");
        params.insert(QStringLiteral("BAS"), QDateTime(edBasTarih->date(), QTime(0, 0)));
    }
    if (!edBitTarih->isNull()) {
        conditions << QStringLiteral("AND M.TEK_STATU_DATE < :BIT");
        // The end day counts in full, because the bound is the following midnight and is itself
        // excluded. With 31.03 in the box, a change at 17:45 that day is found and one at 00:00 on
        // 01.04 is not.
        params.insert(QStringLiteral("BIT"), QDateTime(edBitTarih->date().addDays(1), QTime(0, 0)));
    }
    if (cbStatu->currentData().isValid()) {
        conditions << QStringLiteral("AND M.TEK_STATU = :STATU");
        params.insert(QStringLiteral("STATU"), cbStatu->currentData().toInt());
    }
    QSor->close();
    // The set of parameters differs from run to run; a STATU left from the last run would have no
    // place in a statement without that condition.
    QSor->clearParams();
    QSor->setSql(baseStatement() + conditions.join(u'\n') + u'\n' + kOfferQueryOrder);
    for (auto it = params.cbegin(); it != params.cend(); ++it) QSor->setParam(it.key(), it.value());
    QSor->open();
    ApplyFieldCaptions(gridSor, QSor);
    gridSor->setFooterVisible(true);
    // These three columns are already multiplied by the quantity in baseStatement, so adding them
    // over the lines gives true totals. The requested amounts are not multiplied there and could
    // not be summed in the same way.
    for (const char *f : {"ISK_TUTARKABUL", "KATKI_TUTARKABUL", "KATKI_TOPLAM"}) {
        gridSor->setFooterSummary(QLatin1String(f), SummaryKind::Sum, QStringLiteral("#,##0.00"));
        gridSor->setGroupSummary(QLatin1String(f), SummaryKind::Sum, QStringLiteral("#,##0.00"));
    }
}

// Rows are vehicle lines, so the rows of one offer all open the same document.
void TFormSatTekSor::btnDetayClick()
{
    if (!QSor->hasCurrentRow()) return;
    ShowSalesOffer(QSor->value(QStringLiteral("TEK_ID")).toInt());
}

// Reuses an open query window or creates one, then hands over the customer and runs the query. The
// tax number and the customer box must be filled before start, which reads the first to decide on
// its defaults and filters by both.
void ShowSalesOfferQuery(const QString &taxNumber, const QString &customerName)
{
    TFormSatTekSor *f = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("FormSatTekSor")) f = qobject_cast<TFormSatTekSor *>(w);
    // Over a modal list the window is one of the list's own, or the list would block it.
    QWidget *owner = OwnerOfNewWindow();
    if (!f) f = new TFormSatTekSor;
    else if (owner && owner != f && f->parentWidget() != owner) f->setParent(owner, Qt::Window);
    // Replaced on each call, also by an empty text, so that a general report does not keep the
    // customer of an earlier call.
    f->taxNumber = taxNumber;
    const QString name = customerName.trimmed();
    const qsizetype blank = name.indexOf(u' ');
    // Only the first word goes into the box: "Örnek Filo Kiralama" has its first blank at 5 and
    // gives "Örnek". The shorter text finds differently written names of the customer, along with
    // other customers whose name contains that word.
    f->edMusteri->setText(blank < 0 ? name : name.left(blank));
    // Nothing else here shows the window, and QWidget::setParent hides a window that it moves, so
    // this has to follow both branches above.
    BringToFront(f);
    f->start();
}
