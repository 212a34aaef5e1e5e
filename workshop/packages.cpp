/*
 * Lets the workshop list, create, edit, copy, delete and pick service packages, whose header row
 * in IPAKET owns part lines in IPARCAYR and labour lines in IPAKFRT. The list window shows the
 * lines of its current row and hands that row's number to the editor, which answers with the saved
 * number or -1 so the list can requery and stand on it. The editor works on three cached datasets:
 * a posted or removed line recalculates the totals on the header, and save applies the three
 * caches in one transaction. A third window swaps one part code for another directly in the line
 * table, without touching header totals.
 */
#include "workshop/packages.h"

#include "core/app/application.h"
#include "core/data/value_lists.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/db/query_helpers.h"
#include "core/db/sql_search.h"
#include "core/dm/data_module.h"
#include "core/export/grid_export.h"
#include "core/forms/editor_form.h"
#include "core/forms/form_building.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "core/runtime/user_rights.h"
#include "core/services/neighbours.h"
#include "core/ui/data_editors.h"
#include "core/ui/lookup_helpers.h"
#include "core/ui/ui_service.h"
#include "workshop/work_order.h"
#include "workshop/workshop_services.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace {
// Decodes a narrow literal as UTF-8, so letters such as ş and ı survive whatever the local 8-bit
// encoding is.
QString pkS(const char *s) { return QString::fromUtf8(s); }
}   // namespace

namespace {

// The order matters: the list window uses a letter's index here both to select the combo item at
// index + 1 and to pick its window title, so a new type must be added at the same position in all
// three places.
const QStringList kTypeLetters{QStringLiteral("T"), QStringLiteral("B"), QStringLiteral("F")};

// Puts the grid's cursor on a cell of a row without opening its editor.
void focusCell(GridView *grid, int row, const QString &field)
{
    // The row has to be set first, because the column step below builds its index from the current
    // one.
    grid->setCurrentSourceRow(row);
    QTreeView *t = grid->treeView();
    const int col = grid->columnIndex(field);
    // An unknown field gives a negative column and an empty grid has no valid current index; in
    // both cases the column stays as it is and the grid still gets the focus.
    if (col >= 0 && t->currentIndex().isValid()) t->setCurrentIndex(t->currentIndex().siblingAtColumn(col));
    t->setFocus();
}

// The package types as the editor and as the list name them.
void ensurePackageLists()
{
    ValueLists &v = ValueLists::instance();
    // Both windows call this before they bind the lists, so an existing list is left in place and
    // repeated calls do nothing.
    if (!v.find(QStringLiteral("cxPaketTip")))
        v.put(QStringLiteral("cxPaketTip"), ValueLists::pairs({{QStringLiteral("T"), QStringLiteral("Teknik Kampanya")},
                                                               {QStringLiteral("B"), pkS("Bakım Paketi")},
                                                               {QStringLiteral("F"), QStringLiteral("Filo Paketi")}}));
    if (!v.find(QStringLiteral("cxPaketTipKisa")))
        v.put(QStringLiteral("cxPaketTipKisa"), ValueLists::pairs({{QStringLiteral("T"), QStringLiteral("Teknik")},
                                                                   {QStringLiteral("B"), pkS("Bakım")},
                                                                   {QStringLiteral("F"), QStringLiteral("Filo")}}));
}

} // namespace

// Technical-campaign packages have their own right, `dispoz`. Any other letter falls to `diger22`,
// which includes "B", "F", the copy request "Y" and an empty type.
bool PackageRightOk(const QString &packageType)
{
    if (packageType == QLatin1String("T")) return Rights::CanWrite(CurrentUser.dispoz);
    return Rights::CanWrite(CurrentUser.diger22);
}

// Answers with a readable list of the places that still refer to the package, or an empty string
// when the three reference tables hold none. DeletePackage takes an empty answer as leave to
// delete, so a new table that refers to packages needs its own query here.
QString PackageUsage(double packageNo)
{
    QStringList uses;
    // An aggregate without GROUP BY returns one row even when nothing matches, and min() is then
    // NULL. The null test therefore tells "not used" from "used", and the lowest number serves as
    // the example shown to the user.
    const QVariant camp =
        SelectValue(QStringLiteral("SELECT min(SNO) FROM MKAMPIE WHERE PAKET_NO = :IPNO"), {{"IPNO", packageNo}}, {});
    // Numbers are held as double, so the fixed format with no decimals is needed: the default
    // format would show 1234567 as 1.23457e+06.
    if (!camp.isNull()) uses << QStringLiteral("Servis kampanyası ") + QString::number(camp.toDouble(), 'f', 0);
    const QVariant plan =
        SelectValue(QStringLiteral("SELECT min(SNO) FROM MKAMPIEBAKIM WHERE PAKET_NO = :IPNO"), {{"IPNO", packageNo}}, {});
    if (!plan.isNull()) uses << QStringLiteral("Kampanya bakım paketleri ") + QString::number(plan.toDouble(), 'f', 0);
    const QVariant tech =
        SelectValue(QStringLiteral("SELECT min(DOC_NO) FROM KAMPDOC WHERE PAKETKOD = :IPNO"), {{"IPNO", packageNo}}, {});
    if (!tech.isNull()) uses << QStringLiteral("Teknik kampanya ") + tech.toString();
    return uses.join(QStringLiteral(", "));
}

// Returns false only when the package is still referred to, after telling the user where. A
// database error leaves as an exception before the commit is reached.
bool DeletePackage(double packageNo, const QString &packageType)
{
    const QString used = PackageUsage(packageNo);
    if (!used.isEmpty()) {
        ShowError(QStringLiteral("Paket kullanılıyor, silinemez! (") + used + QLatin1Char(')'));
        return false;
    }
    // Lines go before their header so that no line is left without a package at any point, and one
    // transaction keeps a failure halfway from leaving a header with half its lines.
    Transaction t(MainConnection());
    const QVariantMap key{{"IPNO", packageNo}, {"MERBAY", packageType}};
    ExecSql(QStringLiteral("DELETE FROM IPARCAYR WHERE IPNO = :IPNO AND MERBAY = :MERBAY"), key);
    ExecSql(QStringLiteral("DELETE FROM IPAKFRT WHERE IPNO = :IPNO AND MERBAY = :MERBAY"), key);
    ExecSql(QStringLiteral("DELETE FROM IPAKET WHERE IPNO = :IPNO AND MERBAY = :MERBAY"), key);
    t.commit();
    return true;
}

// ================================================================= editor

TFormIPaketYaz::TFormIPaketYaz(const QString &packageType, double packageNo, QWidget *parent)
    : EditorDialog(parent), m_type(packageType)
{
    setObjectName(QStringLiteral("FormIPaketYaz"));
    setWindowTitle(pkS("Periyodik Bakım ve İşçilik Paketleri"));

    QPaket = new Dataset(this);
    QPaket->setObjectName(QStringLiteral("QPaket"));
    // KDVSIZTUT is calculated by the query so the editor can bind to it like a real column. It is
    // missing from the column list below because IPAKET is never sent a value for it.
    QPaket->setSql(QStringLiteral("SELECT P.*, COALESCE(P.ISCTUT, 0) + COALESCE(P.PARTUT, 0) AS KDVSIZTUT FROM IPAKET P "
                                  "WHERE P.IPNO = :IPNO AND P.MERBAY = :MERBAY"));
    // One list feeds both statements, so a new stored column is added here once. After two names
    // `vals` is ":IPNO, :MERBAY", while `sets` is "MERBAY = :MERBAY", since the key is left out of
    // the SET part.
    const QString cols = QStringLiteral("IPNO, MERBAY, TARIH, ADI, ORG_TIP, MODEL, MODEL_VARYANT, YILI, KM, KAMP_KOD, GAR_TIP, "
                                        "ISC_MODEL, CGRUP, PARTUT, ISCTUT, KDV_ORAN, KDV_TUTAR, TUTAR, KAMP_FYT, UPDATE_TRH");
    QString vals, sets;
    for (const QString &c : cols.split(QStringLiteral(", "))) {
        vals += (vals.isEmpty() ? QString() : QStringLiteral(", ")) + QLatin1Char(':') + c;
        if (c != QLatin1String("IPNO")) sets += (sets.isEmpty() ? QString() : QStringLiteral(", ")) + c + QStringLiteral(" = :") + c;
    }
    QPaket->setInsertSql(QStringLiteral("INSERT INTO IPAKET (") + cols + QStringLiteral(") VALUES (") + vals + QLatin1Char(')'));
    QPaket->setModifySql(QStringLiteral("UPDATE IPAKET SET ") + sets + QStringLiteral(" WHERE IPNO = :OLD_IPNO"));
    // Posting changes only the cache; the INSERT and UPDATE built above run when save applies it.
    QPaket->setCachedUpdates(true);
    QPaket->setParam(QStringLiteral("IPNO"), packageNo);
    QPaket->setParam(QStringLiteral("MERBAY"), packageType);
    QPaket->describeFields();
    QPaket->field(QStringLiteral("ORG_TIP")).setRequired(true).setDisplayLabel(QStringLiteral("Organizasyon"));
    QPaket->field(QStringLiteral("IPNO")).setReadOnly(true);
    // The user cannot type into these totals: recomputeTotals derives them from the lines and the
    // VAT rate. KAMP_FYT stays editable because it is entered by hand.
    for (const char *f : {"PARTUT", "ISCTUT", "KDV_TUTAR", "TUTAR", "KDVSIZTUT"})
        QPaket->field(QLatin1String(f)).setReadOnly(true).setDisplayFormat(QStringLiteral("#,##0.00"));
    QPaket->field(QStringLiteral("KAMP_FYT")).setDisplayFormat(QStringLiteral("#,##0.00"));

    QParca = new Dataset(this);
    QParca->setObjectName(QStringLiteral("QParca"));
    QParca->setSql(QStringLiteral("SELECT * FROM IPARCAYR WHERE IPNO = :IPNO ORDER BY STOK_KOD_NO"));
    QParca->setInsertSql(QStringLiteral("INSERT INTO IPARCAYR (IPNO, MERBAY, STOK_KOD_NO, STOK_ADI_TR, MIKTAR, BRFYT, ACIKLAMA) "
                                        "VALUES (:IPNO, :MERBAY, :STOK_KOD_NO, :STOK_ADI_TR, :MIKTAR, :BRFYT, :ACIKLAMA)"));
    // The WHERE part uses the :OLD_ values, so the row is found under the key it had when it was
    // read even if the code was changed since.
    QParca->setModifySql(QStringLiteral("UPDATE IPARCAYR SET STOK_KOD_NO = :STOK_KOD_NO, STOK_ADI_TR = :STOK_ADI_TR, "
                                        "MIKTAR = :MIKTAR, BRFYT = :BRFYT, ACIKLAMA = :ACIKLAMA "
                                        "WHERE IPNO = :OLD_IPNO AND STOK_KOD_NO = :OLD_STOK_KOD_NO"));
    QParca->setDeleteSql(QStringLiteral("DELETE FROM IPARCAYR WHERE IPNO = :OLD_IPNO AND STOK_KOD_NO = :OLD_STOK_KOD_NO"));
    QParca->setCachedUpdates(true);
    QParca->describeFields();
    SetFieldCaption(QParca, "STOK_KOD_NO", "Stok Kodu");
    SetFieldCaption(QParca, "STOK_ADI_TR", "Stok Adı");
    SetFieldCaption(QParca, "MIKTAR", "Miktarı", "#,##0.##");
    SetFieldCaption(QParca, "BRFYT", "Birim Fiyatı", "#,##0.00");
    SetFieldCaption(QParca, "ACIKLAMA", "Açıklama");
    for (const char *f : {"IPNO", "MERBAY"}) QParca->field(QLatin1String(f)).setVisible(false);
    // Code and name come from the stock search, so the user can alter quantity, price and note but
    // cannot turn a line into another part.
    QParca->field(QStringLiteral("STOK_KOD_NO")).setReadOnly(true);
    QParca->field(QStringLiteral("STOK_ADI_TR")).setReadOnly(true);

    QFrt = new Dataset(this);
    QFrt->setObjectName(QStringLiteral("QFrt"));
    QFrt->setSql(QStringLiteral("SELECT * FROM IPAKFRT WHERE IPNO = :IPNO ORDER BY FRT_KODU"));
    QFrt->setInsertSql(QStringLiteral("INSERT INTO IPAKFRT (IPNO, MERBAY, FRT_KODU, FRT_ADI, FRT_ZAMAN, TUTAR, ACIKLAMA) "
                                      "VALUES (:IPNO, :MERBAY, :FRT_KODU, :FRT_ADI, :FRT_ZAMAN, :TUTAR, :ACIKLAMA)"));
    QFrt->setModifySql(QStringLiteral("UPDATE IPAKFRT SET FRT_KODU = :FRT_KODU, FRT_ADI = :FRT_ADI, FRT_ZAMAN = :FRT_ZAMAN, "
                                      "TUTAR = :TUTAR, ACIKLAMA = :ACIKLAMA WHERE IPNO = :OLD_IPNO AND FRT_KODU = :OLD_FRT_KODU"));
    QFrt->setDeleteSql(QStringLiteral("DELETE FROM IPAKFRT WHERE IPNO = :OLD_IPNO AND FRT_KODU = :OLD_FRT_KODU"));
    QFrt->setCachedUpdates(true);
    QFrt->describeFields();
    SetFieldCaption(QFrt, "FRT_KODU", "Kodu");
    SetFieldCaption(QFrt, "FRT_ADI", "Adı");
    SetFieldCaption(QFrt, "FRT_ZAMAN", "Süre", "#,##0.##");
    SetFieldCaption(QFrt, "TUTAR", "Br. Fiyatı", "#,##0.00");
    SetFieldCaption(QFrt, "ACIKLAMA", "Açıklama");
    for (const char *f : {"IPNO", "MERBAY"}) QFrt->field(QLatin1String(f)).setVisible(false);
    QFrt->field(QStringLiteral("FRT_KODU")).setReadOnly(true);

    // The field names passed here are the two factors of each line's amount. They must match the
    // ones recomputeTotals multiplies.
    QParca->beforePost = [this](Dataset &d) { lineBeforePost(d, {QStringLiteral("MIKTAR"), QStringLiteral("BRFYT")}); };
    QFrt->beforePost = [this](Dataset &d) { lineBeforePost(d, {QStringLiteral("FRT_ZAMAN"), QStringLiteral("TUTAR")}); };
    // Totals follow a posted line through afterPost and a removed one through rowRemoved, so code
    // that adds or deletes lines does not have to remember the header.
    for (Dataset *d : {QParca, QFrt}) {
        d->afterPost = [this](Dataset &) { recomputeTotals(); };
        connect(d, &Dataset::rowRemoved, this, [this] { RunGuarded([this] { recomputeTotals(); }); });
    }

    QStokAra = new Dataset(this);
    QStokAra->setObjectName(QStringLiteral("QStokAra"));
    QStokAra->setSql(QStringLiteral("SELECT STOK_NO, STOK_KOD_NO, STOK_ADI_TR, BIRIMI, SAT_FYT_TL1, SAT_FYT_TL2 FROM STOK "
                                    "WHERE STOK_KOD_NO LIKE :KOD ORDER BY STOK_KOD_NO"));
    QStokAra->setReadOnly(true);
    // This one gets no SQL here, because searchLabour writes its query anew for each search.
    QFrtAra = new Dataset(this);
    QFrtAra->setObjectName(QStringLiteral("QFrtAra"));
    QFrtAra->setReadOnly(true);

    QModel = new Dataset(this);
    QModel->setSql(QStringLiteral("SELECT MODEL_KOD, MODEL_AD, ISCILIK_KOD FROM MODELKOD WHERE ORG_TIP = :ORG_TIP ORDER BY MODEL_KOD"));
    QModel->setReadOnly(true);
    QIscModel = new Dataset(this);
    // The added 'ZZ' row offers a general labour group for any model, including one with no groups
    // of its own. searchLabour accepts the same 'ZZ' code next to the chosen group.
    QIscModel->setSql(QStringLiteral("SELECT DISTINCT OZEL1, ARC_MODEL_KODU, ARC_MODEL_ADI FROM MODEL "
                                     "WHERE MODEL = :MODEL AND COALESCE(OZEL1, '') <> '' "
                                     "UNION ALL SELECT 'ZZ', 'GENEL', 'GENEL' ORDER BY 1, 2"));
    QIscModel->setReadOnly(true);

    build();
    // With the type "Y" the number names the source to copy, not the package to open. copyFrom
    // then replaces "Y" by the source's own type before the header is opened.
    if (packageType == QLatin1String("Y")) copyFrom(packageNo);
    else openPackage(packageNo);
    // Both calls read the header row, so they have to follow the opening or copying above.
    reloadModelLists();
    showTypeFields();
    QPaket->afterScroll = nullptr;
    // Connected after loading, so filling in a new or copied header does not set off the model
    // lookups and recalculations meant for the user's own changes.
    connect(QPaket, &Dataset::fieldValueChanged, this, [this](Field *f) {
        if (!f) return;
        RunGuarded([this, f] {
            if (f->name() == QLatin1String("ORG_TIP")) reloadModelLists();
            if (f->name() == QLatin1String("MODEL")) {
                // The labour group has to be looked up before reloadModelLists, which closes
                // QModel. Setting ISC_MODEL can raise this signal again, but no branch here reacts
                // to that field, so it ends there.
                const QVariant isc = QModel->lookup(QStringLiteral("MODEL_KOD"), f->value(), QStringLiteral("ISCILIK_KOD"));
                QPaket->setValue(QStringLiteral("ISC_MODEL"), isc);
                reloadModelLists();
            }
            if (f->name() == QLatin1String("KDV_ORAN")) recomputeTotals();
        });
    });
}

TFormIPaketYaz::~TFormIPaketYaz() = default;

// Runs before each line is posted. Blank factors become 0 so the amounts can be multiplied, and
// the header's current number and type are stamped on the line, which is how appended and copied
// lines get their owner.
void TFormIPaketYaz::lineBeforePost(Dataset &d, const QStringList &zeroFields)
{
    for (const QString &f : zeroFields)
        if (d.field(f).isNull()) d.setValue(f, 0.0);
    d.setValue(QStringLiteral("IPNO"), QPaket->value(QStringLiteral("IPNO")));
    d.setValue(QStringLiteral("MERBAY"), QPaket->value(QStringLiteral("MERBAY")));
}

// Opens the header with the parameters already set on QPaket, then its lines. If no row matches,
// as with -1, it starts a new package instead, so callers must set IPNO and MERBAY on QPaket
// first.
void TFormIPaketYaz::openPackage(double packageNo)
{
    QPaket->open();
    if (!QPaket->isEmpty()) {
        QPaket->edit();
    } else {
        QPaket->append();
        // The number is drawn on opening, not on saving, because lines are stamped with it as soon
        // as they are posted.
        QPaket->setValue(QStringLiteral("IPNO"), NextCounter(QStringLiteral("NEWIPAK"), QStringLiteral("YENINO")));
        QPaket->setValue(QStringLiteral("MERBAY"), m_type);
        // New packages start with today's date by the server's calendar and 20 percent VAT;
        // copyFrom overwrites the rate when the source has one.
        QPaket->setValue(QStringLiteral("TARIH"), QDateTime(ServerToday(), QTime(0, 0)));
        QPaket->setValue(QStringLiteral("KDV_ORAN"), 20.0);
    }
    // Read back from the row instead of taken from the argument, since a new package has just
    // received its own number. The line queries then find nothing for it and start empty.
    const QVariant no = QPaket->value(QStringLiteral("IPNO"));
    for (Dataset *d : {QParca, QFrt}) {
        d->setParam(QStringLiteral("IPNO"), no);
        d->open();
    }
    Q_UNUSED(packageNo);
}

// Builds a new, unsaved package from a stored one: it reads the source header, opens an empty
// header under a fresh number, fills it in, and then appends the lines through the normal posting
// path. The source rows are only read.
void TFormIPaketYaz::copyFrom(double sourceNo)
{
    const QVariantList src =
        SelectRow(QStringLiteral("SELECT MODEL, YILI, KM, PARTUT, ISCTUT, TUTAR, ADI, CGRUP, MERBAY, KDV_ORAN, "
                                 "KDV_TUTAR, KAMP_FYT, KAMP_KOD, GAR_TIP, ORG_TIP FROM IPAKET WHERE IPNO = :IPNO"),
                  {{"IPNO", sourceNo}});
    // Position 8 is MERBAY in the SELECT above. If the source is not found or has no type, the
    // copy becomes a maintenance package, "B".
    m_type = src.value(8).toString();
    if (m_type.isEmpty()) m_type = QStringLiteral("B");
    QPaket->setParam(QStringLiteral("MERBAY"), m_type);
    // No stored package should match -1, so openPackage takes its new-row branch and draws a
    // number for the copy.
    QPaket->setParam(QStringLiteral("IPNO"), -1.0);
    openPackage(-1);
    // These names run parallel to the columns of the SELECT, so both must change together. Null
    // source values are skipped and leave the new row's defaults standing, for example the VAT
    // rate; index 8 is the exception and is written from m_type.
    const QStringList names{QStringLiteral("MODEL"), QStringLiteral("YILI"), QStringLiteral("KM"), QStringLiteral("PARTUT"),
                            QStringLiteral("ISCTUT"), QStringLiteral("TUTAR"), QStringLiteral("ADI"), QStringLiteral("CGRUP"),
                            QStringLiteral("MERBAY"), QStringLiteral("KDV_ORAN"), QStringLiteral("KDV_TUTAR"),
                            QStringLiteral("KAMP_FYT"), QStringLiteral("KAMP_KOD"), QStringLiteral("GAR_TIP"),
                            QStringLiteral("ORG_TIP")};
    // The organisation comes along so that the copy's part prices keep their meaning.
    for (int i = 0; i < names.size(); ++i)
        if (!src.value(i).isNull() || i == 8) QPaket->setValue(names[i], i == 8 ? QVariant(m_type) : src.value(i));
    // The header is filled before the lines because each posted line recalculates the totals with
    // the header's VAT rate. The copied totals are thus replaced by sums over the copied lines,
    // and stay as copied when the source has no lines.
    auto lines = OpenQuery(QStringLiteral("SELECT STOK_KOD_NO, STOK_ADI_TR, MIKTAR, BRFYT FROM IPARCAYR WHERE IPNO = :IPNO "
                                          "ORDER BY STOK_KOD_NO"),
                           {{"IPNO", sourceNo}});
    lines->open();
    for (lines->first(); !lines->eof(); lines->next()) {
        QParca->append();
        for (const char *f : {"STOK_KOD_NO", "STOK_ADI_TR", "MIKTAR", "BRFYT"})
            QParca->setValue(QLatin1String(f), lines->value(QLatin1String(f)));
        // Posting stamps the new package number on the line through lineBeforePost, so the
        // source's number never has to be copied.
        QParca->post();
    }
    auto labour = OpenQuery(QStringLiteral("SELECT TUTAR, FRT_KODU, FRT_ADI, FRT_ZAMAN FROM IPAKFRT WHERE IPNO = :IPNO "
                                           "ORDER BY FRT_KODU"),
                            {{"IPNO", sourceNo}});
    labour->open();
    for (labour->first(); !labour->eof(); labour->next()) {
        QFrt->append();
        for (const char *f : {"TUTAR", "FRT_KODU", "FRT_ADI", "FRT_ZAMAN"}) QFrt->setValue(QLatin1String(f), labour->value(QLatin1String(f)));
        QFrt->post();
    }
}

// The model list depends on the organisation and the labour groups depend on the model, so both
// are closed, given new parameters and opened again. A null organisation is passed as 0 and a null
// model as an empty string.
void TFormIPaketYaz::reloadModelLists()
{
    QModel->close();
    QModel->setParam(QStringLiteral("ORG_TIP"), QPaket->value(QStringLiteral("ORG_TIP")).toInt());
    QModel->open();
    QIscModel->close();
    QIscModel->setParam(QStringLiteral("MODEL"), QPaket->value(QStringLiteral("MODEL")).toString());
    QIscModel->open();
}

// Needs the datasets to exist, since the editors and grids bind to them here, but not to be open:
// the constructor calls it before the package is loaded.
void TFormIPaketYaz::build()
{
    QVBoxLayout *lay = contentLayout();
    auto *notice = new QLabel(pkS("Dikkat: Hediye bakım setlerinde değişiklik yaparken servisle irtibata geçiniz, tamamlanmamış "
                                  "işlemlerden dolayı paket uyumsuzluğu oluşabilir."),
                              this);
    notice->setObjectName(QStringLiteral("lblDikkat"));
    notice->setWordWrap(true);
    notice->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold;"));
    lay->addWidget(notice);

    auto *head = new QGroupBox(this);
    auto *g = new QGridLayout(head);
    int row = 0, col = 0;
    // Lays out caption and editor pairs, four to a row, in eight grid columns. A group receives
    // the caption first and the editor right after it; showTypeFields relies on that order to find
    // the caption of an editor.
    auto place = [&](const QString &caption, QWidget *w, QList<QWidget *> *group = nullptr) {
        if (col >= 8) {
            ++row;
            col = 0;
        }
        auto *l = new QLabel(caption, head);
        g->addWidget(l, row, col);
        g->addWidget(w, row, col + 1);
        col += 2;
        if (group) *group << l << w;
    };
    // The object name is "ed" plus the field name, for example "edKAMP_KOD", and showTypeFields
    // looks the editor up by it.
    auto edit = [&](const char *field, const QString &caption, QList<QWidget *> *group = nullptr) {
        auto *e = new DBEdit(head);
        e->setObjectName(QStringLiteral("ed") + QLatin1String(field));
        e->setDataBinding(QPaket, QLatin1String(field));
        place(caption, e, group);
        return e;
    };
    edit("IPNO", QStringLiteral("Paket No"));
    cbTip = new DBComboBox(head);
    cbTip->setObjectName(QStringLiteral("cbMERBAY"));
    ensurePackageLists();
    cbTip->setValueList(QStringLiteral("cxPaketTip"));
    cbTip->setDataBinding(QPaket, QStringLiteral("MERBAY"));
    // The type is fixed when the package is opened or copied. The lines carry it too, and the
    // visible fields depend on it.
    cbTip->setEnabled(false);
    place(QStringLiteral("Paket Tipi"), cbTip);
    auto *trh = new DBDateEdit(head);
    trh->setObjectName(QStringLiteral("edTARIH"));
    trh->setDataBinding(QPaket, QStringLiteral("TARIH"));
    place(QStringLiteral("Tarihi"), trh);
    cbOrg = new DBComboBox(head);
    cbOrg->setObjectName(QStringLiteral("cbORG_TIP"));
    cbOrg->setValueList(QStringLiteral("cxOrg"));
    cbOrg->setDataBinding(QPaket, QStringLiteral("ORG_TIP"));
    place(QStringLiteral("Organizasyon"), cbOrg);
    ++row;
    col = 0;
    auto *adi = edit("ADI", pkS("Paket Adı"));
    // The name was just placed in column 1 like any other editor; adding it again stretches it
    // over columns 1 to 3, so the next pair has to start at column 4.
    g->addWidget(adi, row, 1, 1, 3);
    col = 4;
    edit("KAMP_KOD", QStringLiteral("PaketKod"), &m_typeOther);
    edit("GAR_TIP", QStringLiteral("Garanti Tipi"), &m_typeT);
    ++row;
    col = 0;
    cbModel = new DBLookupCombo(head);
    cbModel->setObjectName(QStringLiteral("cbMODEL"));
    cbModel->setListSource(QModel, QStringLiteral("MODEL_KOD"), QStringLiteral("MODEL_KOD;MODEL_AD"));
    cbModel->setDataBinding(QPaket, QStringLiteral("MODEL"));
    place(QStringLiteral("Modeli"), cbModel, &m_typeOther);
    edit("MODEL_VARYANT", QStringLiteral("Varyant Kod"), &m_typeOther);
    edit("YILI", pkS("Model Yılı"), &m_typeOther);
    edit("KM", QStringLiteral("KM"), &m_typeOther);
    ++row;
    col = 0;
    cbIscModel = new DBLookupCombo(head);
    cbIscModel->setObjectName(QStringLiteral("cbISC_MODEL"));
    cbIscModel->setListSource(QIscModel, QStringLiteral("OZEL1"), QStringLiteral("OZEL1;ARC_MODEL_KODU;ARC_MODEL_ADI"));
    cbIscModel->setDataBinding(QPaket, QStringLiteral("ISC_MODEL"));
    place(pkS("İşçilik Grubu"), cbIscModel, &m_typeOther);
    edit("PARTUT", pkS("Parça Tutar"));
    edit("ISCTUT", pkS("İşçilik Tutar"));
    edit("KDVSIZTUT", QStringLiteral("Kdv Hariç Toplam"));
    ++row;
    col = 0;
    edit("KDV_ORAN", QStringLiteral("KDV Oran/Tutar"));
    edit("KDV_TUTAR", QString());
    edit("TUTAR", pkS("Tutarı"));
    edit("KAMP_FYT", pkS("Kampanya Tutarı (KDV Dahil)"));
    lay->addWidget(head);

    // Lines and searches.
    auto *split = new QSplitter(Qt::Horizontal, this);
    auto *left = new QWidget(split);
    auto *ll = new QVBoxLayout(left);
    ll->setContentsMargins(0, 0, 0, 0);
    ll->addWidget(new QLabel(QStringLiteral("Parçalar"), left));
    gridParca = DatasetGrid(left, "gridParca", QParca, true);
    ApplyFieldCaptions(gridParca, QParca);
    gridParca->showOnly({QStringLiteral("STOK_KOD_NO"), QStringLiteral("STOK_ADI_TR"), QStringLiteral("MIKTAR"),
                         QStringLiteral("BRFYT"), QStringLiteral("ACIKLAMA")});
    ll->addWidget(gridParca, 1);
    ll->addWidget(new QLabel(pkS("İşçilikler"), left));
    gridFrt = DatasetGrid(left, "gridFrt", QFrt, true);
    ApplyFieldCaptions(gridFrt, QFrt);
    gridFrt->showOnly({QStringLiteral("FRT_KODU"), QStringLiteral("FRT_ADI"), QStringLiteral("FRT_ZAMAN"), QStringLiteral("TUTAR"),
                       QStringLiteral("ACIKLAMA")});
    ll->addWidget(gridFrt, 1);
    for (auto [grid, ds] : {std::pair{gridParca, QParca}, std::pair{gridFrt, QFrt}}) {
        auto *del = new QAction(pkS("Satırı Sil"), grid);
        del->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
        // Both grids own the same Ctrl+Delete, so the shortcut is limited to the grid that has the
        // focus. With a window-wide context Qt would find it ambiguous and run neither action.
        del->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        grid->addAction(del);
        grid->setContextMenuPolicy(Qt::ActionsContextMenu);
        // Before C++20 a lambda cannot capture a structured binding, hence the plain pointer.
        Dataset *d = ds;
        connect(del, &QAction::triggered, this, [this, d] { RunGuarded([this, d] { deleteLine(d); }); });
    }

    auto *right = new QWidget(split);
    auto *rl = new QVBoxLayout(right);
    rl->setContentsMargins(0, 0, 0, 0);
    auto *ps = new QHBoxLayout;
    auto *lAra = new QLabel(QStringLiteral("Parça Kod A&ra"), right);
    ps->addWidget(lAra);
    edParcaAra = new QLineEdit(right);
    lAra->setBuddy(edParcaAra);
    edParcaAra->setObjectName(QStringLiteral("edParcaAra"));
    ps->addWidget(edParcaAra);
    rl->addLayout(ps);
    gridStokAra = DatasetGrid(right, "gridStokAra", QStokAra, false);
    rl->addWidget(gridStokAra, 1);
    auto *ls = new QHBoxLayout;
    ls->addWidget(new QLabel(pkS("İşçilik Kod Ara"), right));
    edIscKodAra = new QLineEdit(right);
    edIscKodAra->setObjectName(QStringLiteral("edIscKodAra"));
    ls->addWidget(edIscKodAra);
    ls->addWidget(new QLabel(pkS("İşçilik Ad Ara"), right));
    edIscAdAra = new QLineEdit(right);
    edIscAdAra->setObjectName(QStringLiteral("edIscAdAra"));
    ls->addWidget(edIscAdAra);
    rl->addLayout(ls);
    gridFrtAra = DatasetGrid(right, "gridFrtAra", QFrtAra, false);
    rl->addWidget(gridFrtAra, 1);
    split->addWidget(left);
    split->addWidget(right);
    lay->addWidget(split, 1);
    // The event filter gives these boxes their Enter and arrow keys. It also swallows Enter, which
    // would otherwise reach the dialog and could press a default button.
    for (QLineEdit *e : {edParcaAra, edIscKodAra, edIscAdAra}) e->installEventFilter(this);
    connect(gridStokAra, &GridView::rowDoubleClicked, this, [this](int) { RunGuarded([this] { addPartFromSearch(); }); });
    connect(gridFrtAra, &GridView::rowDoubleClicked, this, [this](int) { RunGuarded([this] { addLabourFromSearch(); }); });

    // When save fails the window stays open with the entries intact, so the user can correct them
    // and try again. m_saved is set before accept so that the close rule does not ask about
    // changes already written.
    btnSakla = addButton("btnSakla", QStringLiteral("&Sakla"), [this] {
        if (save()) {
            m_saved = true;
            accept();
        }
    });
    btnVazgec = addButton("btnVazgec", pkS("&Vazgeç"), [this] {
        cancelAll();
        m_saved = true;   // nothing left to ask about
        reject();
    });
    // Every other way out asks before it drops what was not saved.
    setCloseRule([this, drop = AskToDropUnsaved({QParca, QFrt, QPaket})] { return m_saved || drop(); });
    resize(1200, 760);
}

// Shows the field group that suits the package type and hides the other. It reads the type from
// the header row, not from the constructor's argument, so a copy is shown by the type it took from
// its source.
void TFormIPaketYaz::showTypeFields()
{
    const bool t = QPaket->value(QStringLiteral("MERBAY")).toString() == QLatin1String("T");
    setWindowTitle(t ? QStringLiteral("Teknik Kampanya Paketi") : pkS("Bakım Paketi"));
    for (QWidget *w : m_typeT) w->setVisible(t);
    for (QWidget *w : m_typeOther) w->setVisible(!t);
    // For technical-campaign packages the package code is the campaign code.
    if (t)
        if (auto *e = findChild<DBEdit *>(QStringLiteral("edKAMP_KOD"))) {
            e->setVisible(true);
            // The caption stands directly before its editor in the group. The package code was the
            // first pair added, so the editor is at index 1 and its caption at index 0.
            if (auto *l = qobject_cast<QLabel *>(m_typeOther.value(m_typeOther.indexOf(e) - 1))) {
                l->setText(QStringLiteral("Kampanya Kodu"));
                l->setVisible(true);
            }
        }
}

// Gives the search boxes a two-step Enter: the first runs the search, the second moves the focus
// to the results. Another key takes the step back, so an edited text is searched again before the
// focus moves.
bool TFormIPaketYaz::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        if (o == edParcaAra) {
            if (enter) {
                if (m_partEnterArmed) {
                    m_partEnterArmed = false;
                    gridStokAra->treeView()->setFocus();
                } else {
                    RunGuarded([this] { searchParts(edParcaAra->text()); });
                    m_partEnterArmed = true;
                }
                return true;
            }
            m_partEnterArmed = false;
        } else if (o == edIscKodAra || o == edIscAdAra) {
            if (enter) {
                if (m_labourEnterArmed) {
                    m_labourEnterArmed = false;
                    gridFrtAra->treeView()->setFocus();
                } else {
                    // Only the box in which Enter was pressed counts. The other is passed as
                    // empty, so code and name are never combined in a search started from here.
                    RunGuarded([this, o] {
                        searchLabour(o == edIscKodAra ? edIscKodAra->text() : QString(),
                                     o == edIscAdAra ? edIscAdAra->text() : QString());
                    });
                    m_labourEnterArmed = true;
                }
                return true;
            }
            // Up and Down walk through the results while the cursor stays in the box. They return
            // before the flag is cleared, so Enter after browsing still goes to the grid.
            if ((k->key() == Qt::Key_Down || k->key() == Qt::Key_Up) && QFrtAra->isActive()) {
                k->key() == Qt::Key_Down ? QFrtAra->next() : QFrtAra->prior();
                return true;
            }
            m_labourEnterArmed = false;
        }
    }
    return QDialog::eventFilter(o, e);
}

// Finds stock items whose code starts with the text. An empty text would list the whole stock, so
// it needs a clear yes; any other answer leaves the former results on screen.
void TFormIPaketYaz::searchParts(const QString &text)
{
    if (text.isEmpty()
        && Ui().ask(MsgKind::Confirmation,
                    pkS("Tüm Stok Kayıtlarının Listelenmesi Uzun Sürebilir!, Devam Etmek İstiyor Musunuz!"), BtnYesNoCancel)
               != Answer::Yes)
        return;
    QStokAra->close();
    QStokAra->setParam(QStringLiteral("KOD"), SearchPattern(text, SearchKind::StartsWith));
    // The fields are described once, before the first opening, and later searches reuse their
    // captions. That works because this query's columns do not change and only its parameter does.
    if (QStokAra->fieldCount() == 0) {
        QStokAra->describeFields();
        SetFieldCaption(QStokAra, "STOK_NO", "Stok No");
        SetFieldCaption(QStokAra, "STOK_KOD_NO", "Stok Kodu");
        SetFieldCaption(QStokAra, "STOK_ADI_TR", "Stok Adı");
        SetFieldCaption(QStokAra, "BIRIMI", "Birim");
        SetFieldCaption(QStokAra, "SAT_FYT_TL1", "Satış Fiyat-OM", "#,##0.00");
        SetFieldCaption(QStokAra, "SAT_FYT_TL2", "Satış Fiyat-OB", "#,##0.00");
    }
    QStokAra->open();
    ApplyFieldCaptions(gridStokAra, QStokAra);
}

// Finds labour operations by the start of the code, of the name, or both, with the name compared
// without regard to case. As with parts, two empty texts need the user's confirmation first.
void TFormIPaketYaz::searchLabour(const QString &code, const QString &name)
{
    if (code.isEmpty() && name.isEmpty()
        && Ui().ask(MsgKind::Confirmation, pkS("Tüm İşçilik Kayıtlarını Görmek İstiyor musunuz?"), BtnYesNoCancel) != Answer::Yes)
        return;
    QString sql = QStringLiteral("SELECT FRT_KODU, MODEL_KODU, FRT_ADI, FRT_ZAMAN, BIRIM_FIYAT_TL FROM FRT WHERE 1=1");
    // Values are bound by position further down, so each condition must append its value in the
    // same order in which its parameter appears in the SQL.
    QVariantList values;
    if (!code.isEmpty()) {
        sql += QStringLiteral(" AND FRT_KODU LIKE :KOD");
        values << SearchPattern(code, SearchKind::StartsWith);
    }
    if (!name.isEmpty()) {
        sql += QStringLiteral(" AND lower(FRT_ADI) LIKE lower(:AD)");
        values << SearchPattern(name, SearchKind::StartsWith);
    }
    const QString isc = QPaket->value(QStringLiteral("ISC_MODEL")).toString();
    // A maintenance package with a labour group sees that group's operations plus the general 'ZZ'
    // ones. Other types, and a package without a group, search the operations of every model.
    if (QPaket->value(QStringLiteral("MERBAY")).toString() == QLatin1String("B") && !isc.isEmpty()) {
        sql += QStringLiteral(" AND MODEL_KODU IN ('ZZ', :ISC_MODEL)");
        values << isc;
    }
    sql += QStringLiteral(" ORDER BY FRT_KODU, MODEL_KODU");
    QFrtAra->close();
    QFrtAra->setSql(sql);
    // The former search may have had other parameters, so they are cleared before binding. With a
    // name and a group but no code, for example, the names AD and ISC_MODEL take values 0 and 1.
    ClearQueryParams(*QFrtAra);
    const QStringList names = QFrtAra->paramNames();
    for (int i = 0; i < names.size(); ++i) QFrtAra->setParam(names[i], values.value(i));
    QFrtAra->open();
    SetFieldCaption(QFrtAra, "FRT_KODU", "Kodu");
    SetFieldCaption(QFrtAra, "MODEL_KODU", "Model");
    SetFieldCaption(QFrtAra, "FRT_ADI", "Adı");
    SetFieldCaption(QFrtAra, "FRT_ZAMAN", "Süre");
    SetFieldCaption(QFrtAra, "BIRIM_FIYAT_TL", "Birim Fiyat", "#,##0.00");
    ApplyFieldCaptions(gridFrtAra, QFrtAra);
}

// Takes the current search row into the part list. A part already on the list gains one piece and
// keeps its price; a new one starts with quantity 1, the stock name and the organisation's sale
// price.
void TFormIPaketYaz::addPartFromSearch()
{
    if (!QStokAra->hasCurrentRow()) return;
    // The organisation decides which sale price applies, so no part can be added before it is
    // chosen; an empty field reads as 0 and is refused.
    const int org = QPaket->value(QStringLiteral("ORG_TIP")).toInt();
    if (org <= 0) {
        ShowWarning(pkS("Lütfen organizasyon seçiniz!"));
        return;
    }
    if (!QPaket->isEditing()) QPaket->edit();
    const QString code = QStokAra->value(QStringLiteral("STOK_KOD_NO")).toString();
    // An unfinished edit is posted first, because locate is about to move the cursor away from
    // that line.
    if (QParca->isEditing()) QParca->post();
    // Within a package the part code identifies the line in the UPDATE and DELETE statements, so a
    // second line with the same code must not arise. A line with quantity 2 becomes 3 instead.
    if (QParca->locate(QStringLiteral("STOK_KOD_NO"), code)) {
        QParca->edit();
        QParca->setValue(QStringLiteral("MIKTAR"), QParca->field(QStringLiteral("MIKTAR")).asFloat() + 1);
    } else {
        QParca->append();
        QParca->setValue(QStringLiteral("STOK_KOD_NO"), code);
        // Cut to 45 characters, the same length the bulk replacement uses for this column.
        QParca->setValue(QStringLiteral("STOK_ADI_TR"), QStokAra->value(QStringLiteral("STOK_ADI_TR")).toString().left(45));
        QParca->setValue(QStringLiteral("MIKTAR"), 1.0);
        QParca->setValue(QStringLiteral("BRFYT"),
                         QStokAra->field(org == 2 ? QStringLiteral("SAT_FYT_TL2") : QStringLiteral("SAT_FYT_TL1")).asFloat());
    }
    QParca->post();
    focusCell(gridParca, QParca->recNo(), QStringLiteral("MIKTAR"));
}

// Takes the current search row into the labour list. Unlike a part, an operation already listed is
// not counted up: its name, time and price are refreshed from the catalogue, which overwrites
// values changed by hand.
void TFormIPaketYaz::addLabourFromSearch()
{
    if (!QFrtAra->hasCurrentRow()) return;
    if (!QPaket->isEditing()) QPaket->edit();
    edIscKodAra->clear();
    edIscAdAra->clear();
    const QString code = QFrtAra->value(QStringLiteral("FRT_KODU")).toString();
    if (QFrt->isEditing()) QFrt->post();
    // FRT_KODU plays the same role here as the part code among the parts. The search can show one
    // code for several models, and picking a second of them updates the existing line.
    if (QFrt->locate(QStringLiteral("FRT_KODU"), code)) QFrt->edit();
    else {
        QFrt->append();
        QFrt->setValue(QStringLiteral("FRT_KODU"), code);
    }
    QFrt->setValue(QStringLiteral("FRT_ADI"), QFrtAra->value(QStringLiteral("FRT_ADI")));
    QFrt->setValue(QStringLiteral("FRT_ZAMAN"), QFrtAra->field(QStringLiteral("FRT_ZAMAN")).asFloat());
    QFrt->setValue(QStringLiteral("TUTAR"), QFrtAra->field(QStringLiteral("BIRIM_FIYAT_TL")).asFloat());
    QFrt->post();
    focusCell(gridFrt, QFrt->recNo(), QStringLiteral("TUTAR"));
}

// Removes the current line from the cache after a confirmation; the stored row goes when the
// package is saved. Closing without saving brings it back.
void TFormIPaketYaz::deleteLine(Dataset *d)
{
    if (!d->hasCurrentRow()) return;
    if (!AskYesNo(pkS("Kayıt Silinsin mi?"))) return;
    if (!QPaket->isEditing()) QPaket->edit();
    d->deleteRecord();
    recomputeTotals();
}

// Sums quantity times price over the parts and time times price over the labour, then derives VAT
// and total. Two parts at 100 and 1.5 hours at 200 give 200 + 300 = 500 net; at 20 percent that is
// 100 VAT and a total of 600. The campaign price KAMP_FYT is left alone.
void TFormIPaketYaz::recomputeTotals()
{
    if (!QPaket->isActive()) return;
    double par = 0, isc = 0;
    // Rows are read by index, so the cursor of either grid does not jump while the user works in
    // it.
    for (int r = 0; r < QParca->recordCount(); ++r)
        par += QParca->rowValue(r, QStringLiteral("MIKTAR")).toDouble() * QParca->rowValue(r, QStringLiteral("BRFYT")).toDouble();
    for (int r = 0; r < QFrt->recordCount(); ++r)
        isc += QFrt->rowValue(r, QStringLiteral("FRT_ZAMAN")).toDouble() * QFrt->rowValue(r, QStringLiteral("TUTAR")).toDouble();
    // A line can change while the header is only being browsed, for example after it was posted,
    // so the header is put in edit before its totals are written.
    if (!QPaket->isEditing()) QPaket->edit();
    const double kdv = QPaket->field(QStringLiteral("KDV_ORAN")).asFloat();
    const double net = par + isc;
    QPaket->setValue(QStringLiteral("PARTUT"), par);
    QPaket->setValue(QStringLiteral("ISCTUT"), isc);
    // Set for display, since the query calculated it when the row was read and would not follow
    // the lines by itself.
    QPaket->setValue(QStringLiteral("KDVSIZTUT"), net);
    QPaket->setValue(QStringLiteral("KDV_TUTAR"), kdv * net / 100.0);
    QPaket->setValue(QStringLiteral("TUTAR"), net * (1 + kdv / 100.0));
}

// An existing header is put in edit as soon as it is opened, so being in edit proves nothing; it
// must also be modified, or hold posted updates that are not yet applied. A new package counts as
// changed even when nothing was typed.
bool TFormIPaketYaz::hasChanges() const
{
    for (const Dataset *d : {QPaket, QParca, QFrt})
        if (d->isActive() && ((d->isEditing() && d->isModified()) || d->updatesPending())) return true;
    return QPaket->state() == Dataset::Insert;
}

// Posts what is still being edited, applies the caches in one transaction and returns whether that
// worked. After a failure the posted rows are still cached, so a second try applies the same
// changes.
bool TFormIPaketYaz::save()
{
    // A value still in an open cell editor has not reached its dataset yet and would be missing
    // from the save.
    gridParca->commitEdits();
    gridFrt->commitEdits();
    try {
        // Lines are posted before the header because posting a line recalculates the totals and
        // may put the header back in edit.
        for (Dataset *d : {QParca, QFrt})
            if (d->isEditing()) d->post();
        if (QPaket->isEditing()) {
            QPaket->setValue(QStringLiteral("UPDATE_TRH"), ServerNow());
            QPaket->post();
        }
        {
            // The package and both line lists together, or nothing: a failure keeps every cache.
            Transaction t(MainConnection());
            // Line deletions come first so that their keys are free again: a part deleted and then
            // added anew in the same session would otherwise clash with its old row. The header
            // follows, and new or changed lines go last, when their package exists.
            QParca->applyUpdates(Dataset::ApplyDeletes);
            QFrt->applyUpdates(Dataset::ApplyDeletes);
            QPaket->applyUpdates();
            QParca->applyUpdates(Dataset::ApplyChanges);
            QFrt->applyUpdates(Dataset::ApplyChanges);
            t.commit();
        }
    } catch (const DbError &e) {
        ShowFailure(e.message());
        return false;
    }
    // The caches are emptied only after the commit. Doing it earlier would lose the user's entries
    // if a later statement failed.
    for (Dataset *d : {QPaket, QParca, QFrt}) d->commitUpdates();
    m_savedNo = QPaket->value(QStringLiteral("IPNO")).toDouble();
    return true;
}

void TFormIPaketYaz::cancelAll() { DropUnsavedChanges({QParca, QFrt, QPaket}); }

// Opens the editor and returns the number of the saved package. Missing rights, a failed load and
// a cancelled window all give -1, so callers need just one test.
double ShowServicePackage(const QString &packageType, double packageNo)
{
    if (!PackageRightOk(packageType)) {
        ShowInfo(QStringLiteral("Yetkiniz yok!"));
        return -1;
    }
    std::unique_ptr<TFormIPaketYaz> f;
    try {
        // The constructor already opens the package and draws numbers, so database errors can
        // appear before there is a window to show.
        f = std::make_unique<TFormIPaketYaz>(packageType, packageNo, WorkshopWindowOwner());
    } catch (const DbError &e) {
        ShowFailure(e.message());
        return -1;
    }
    if (Ui().execDialog(f.get()) == QDialog::Accepted && f->savedNo() > 0) return f->savedNo();
    return -1;
}

// ================================================================= list

TFormIPaketBak::TFormIPaketBak(const QString &packageType, bool selectMode, QWidget *parent)
    : EditorDialog(parent), m_type(packageType), m_select(selectMode)
{
    setObjectName(QStringLiteral("FormIPaketBak"));
    setWindowTitle(pkS("Teknik Kampanya/Bakım Paketleri"));
    QPaketler = new Dataset(this);
    QPaketler->setObjectName(QStringLiteral("QPaketler"));
    QPaketler->setReadOnly(true);
    QDetay = new Dataset(this);
    QDetay->setObjectName(QStringLiteral("QDetay"));
    // Parts and labour are brought to the same columns, so quantity and time share one column and
    // so do the two prices. Sorting the first column downwards puts the parts, 'P', above the
    // labour, 'I'.
    QDetay->setSql(QStringLiteral("SELECT 'P' AS PI, STOK_KOD_NO AS KODU, STOK_ADI_TR AS ADI, MIKTAR, BRFYT AS FIYAT, ACIKLAMA "
                                  "FROM IPARCAYR WHERE IPNO = :IPNO UNION ALL "
                                  "SELECT 'I', FRT_KODU, FRT_ADI, FRT_ZAMAN, TUTAR, ACIKLAMA FROM IPAKFRT WHERE IPNO = :IPNO "
                                  "ORDER BY 1 DESC, 2"));
    QDetay->setReadOnly(true);
    QModel = new Dataset(this);
    QModel->setReadOnly(true);
    build();
    // Filling the combos raises their change signals. The flag holds those back, so the list is
    // queried once, by the call at the end.
    m_loading = true;
    // A known type fixes the list: "B" is index 1 here, selects combo item 2, since item 0 is
    // blank, and locks the combo. An empty or unknown type gives -1, which selects the blank item
    // and leaves the choice open.
    const int idx = kTypeLetters.indexOf(packageType);
    cbTip->setCurrentIndex(idx >= 0 ? idx + 1 : 0);
    cbTip->setEnabled(idx < 0);
    if (idx >= 0)
        setWindowTitle(QStringList{QStringLiteral("Teknik Kampanya Paketleri"), pkS("Servis Bakım Paketleri"),
                                   pkS("Filo Bakım Paketleri")}[idx]);
    ApplyUserOrgType(cbOrg);
    reloadModels();
    m_loading = false;
    runFilter();
}

void TFormIPaketBak::build()
{
    QVBoxLayout *lay = contentLayout();
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Paket Tipi"), this));
    cbTip = new QComboBox(this);
    cbTip->setObjectName(QStringLiteral("cbTip"));
    cbTip->addItem(QString(), QString());
    cbTip->addItem(QStringLiteral("Teknik Kampanya Paketi"), QStringLiteral("T"));
    cbTip->addItem(pkS("Bakım Paketi"), QStringLiteral("B"));
    cbTip->addItem(QStringLiteral("Filo Paketi"), QStringLiteral("F"));
    top->addWidget(cbTip);
    top->addWidget(new QLabel(QStringLiteral("Organizasyon"), this));
    cbOrg = new QComboBox(this);
    cbOrg->setObjectName(QStringLiteral("cbOrg"));
    CopyImageComboItems(cbOrg, QStringLiteral("cxOrg"), false);
    top->addWidget(cbOrg);
    top->addWidget(new QLabel(QStringLiteral("Ana Model"), this));
    cbModel = new QComboBox(this);
    cbModel->setObjectName(QStringLiteral("cbModel"));
    top->addWidget(cbModel);
    auto *ledAdi = new QLabel(pkS("Paket &Adı"), this);
    top->addWidget(ledAdi);
    edAdi = new QLineEdit(this);
    ledAdi->setBuddy(edAdi);
    edAdi->setObjectName(QStringLiteral("edAdi"));
    top->addWidget(edAdi);
    auto *ledKampKod = new QLabel(QStringLiteral("&Kampanya Kodu"), this);
    top->addWidget(ledKampKod);
    edKampKod = new QLineEdit(this);
    ledKampKod->setBuddy(edKampKod);
    edKampKod->setObjectName(QStringLiteral("edKampKod"));
    top->addWidget(edKampKod);
    auto *ledNo = new QLabel(QStringLiteral("&No"), this);
    top->addWidget(ledNo);
    edNo = new QLineEdit(this);
    ledNo->setBuddy(edNo);
    edNo->setObjectName(QStringLiteral("edNo"));
    top->addWidget(edNo);
    lay->addLayout(top);

    gridPaket = DatasetGrid(this, "gridPaket", QPaketler, false);
    auto *split = new QSplitter(Qt::Vertical, this);
    split->addWidget(gridPaket);
    gridDetay = DatasetGrid(this, "gridDetay", QDetay, false);
    split->addWidget(gridDetay);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    lay->addWidget(split, 1);

    // The button's own handler is empty because its menu does the work: each entry starts a new
    // package of one type.
    btnNew = addLeftButton("btnNew", QStringLiteral("Yeni"), [] {});
    auto *menu = new QMenu(btnNew);
    for (auto [caption, letter] : {std::pair{"Teknik", "T"}, std::pair{"Bakım", "B"}, std::pair{"Filo", "F"}}) {
        QAction *a = menu->addAction(pkS(caption));
        a->setObjectName(QStringLiteral("actYeni") + QLatin1String(letter));
        const QString l = QLatin1String(letter);
        connect(a, &QAction::triggered, this, [this, l] { RunGuarded([this, l] { btnNewClick(l); }); });
    }
    btnNew->setMenu(menu);
    btnEdit = addLeftButton("btnEdit", pkS("Gör/Düzelt"), [this] { btnEditClick(); });
    btnCopy = addLeftButton("btnCopy", QStringLiteral("Kopyala"), [this] { btnCopyClick(); });
    btnDelete = addLeftButton("btnDelete", QStringLiteral("Sil"), [this] { btnDeleteClick(); });
    btnPriceUpdate = addLeftButton("btnPriceUpdate", pkS("Tüm Paket Fiyatlarını Güncelle"), [this] { btnPriceUpdateClick(); });
    btnReplacePart = addLeftButton("btnReplacePart", pkS("Toplu Parça Kodu Değiştir"), [this] { btnReplacePartClick(); });
    btnLog = addLeftButton("btnLog", QStringLiteral("Kayıt Logu"), [this] { btnLogClick(); });
    // The history window belongs to another module that may not be connected, in which case the
    // button is disabled.
    btnLog->setEnabled(bool(Neighbours().showChangeHistory));
    btnExcel = addLeftButton("btnExcel", QStringLiteral("Excel"), [this] { ExportGrid(QStringLiteral("E"), gridPaket, true); });
    btnDetailExcel =
        addLeftButton("btnDetailExcel", pkS("Detayı Excele At"), [this] { ExportGrid(QStringLiteral("E"), gridDetay, true); });
    btnSelect = addButton("btnSelect", pkS("&Seç"), [this] { btnSelectClick(); });
    btnSelect->setVisible(m_select);
    btnClose = addCloseButton(pkS("Kapat"), "btnClose");
    // A double click means "choose" when the list was opened as a picker and "open" otherwise.
    connect(gridPaket, &GridView::rowDoubleClicked, this, [this](int) {
        RunGuarded([this] { m_select ? btnSelectClick() : btnEditClick(); });
    });
    auto filter = [this] {
        if (!m_loading) RunGuarded([this] { runFilter(); });
    };
    connect(cbTip, &QComboBox::currentIndexChanged, this, filter);
    // Reloading the models changes that combo as well. The flag suppresses the search this would
    // start, and it has to be down again before `filter` runs, or the search for the new
    // organisation would be skipped.
    connect(cbOrg, &QComboBox::currentIndexChanged, this, [this, filter] {
        if (m_loading) return;
        m_loading = true;
        RunGuarded([this] { reloadModels(); });
        m_loading = false;
        filter();
    });
    connect(cbModel, &QComboBox::currentIndexChanged, this, filter);
    connect(edAdi, &QLineEdit::returnPressed, this, filter);
    connect(edKampKod, &QLineEdit::returnPressed, this, filter);
    // The number is looked for in the rows already listed; it runs no query and does not loosen
    // the filters.
    connect(edNo, &QLineEdit::returnPressed, this, [this] {
        RunGuarded([this] { QPaketler->locate(QStringLiteral("IPNO"), edNo->text().trimmed().toDouble()); });
    });
    // Keeps the line grid in step with the package under the cursor. Without a current row the
    // number is -1, which gives an empty grid.
    connect(QPaketler, &Dataset::currentRowChanged, this, [this] {
        RunGuarded([this] {
            QDetay->close();
            QDetay->setParam(QStringLiteral("IPNO"), currentNo());
            QDetay->open();
        });
    });
    resize(1250, 720);
}

// Rebuilds the main-model combo for the chosen organisation, where 0 means every organisation. The
// former model is selected again if it is still offered; otherwise the blank item is, which
// removes the model filter.
void TFormIPaketBak::reloadModels()
{
    const QVariant keep = cbModel->currentData();
    cbModel->clear();
    cbModel->addItem(QString(), QString());
    const int org = cbOrg->currentData().toInt();
    auto q = OpenQuery(QStringLiteral("SELECT DISTINCT MODEL FROM MODEL WHERE COALESCE(MODEL, '') <> '' "
                                      "AND (:ORG_TIP = 0 OR ORG_TIP = :ORG_TIP) ORDER BY MODEL"),
                       {{"ORG_TIP", org}});
    q->open();
    for (q->first(); !q->eof(); q->next()) cbModel->addItem(q->value(QStringLiteral("MODEL")).toString(), q->value(QStringLiteral("MODEL")));
    const int i = cbModel->findData(keep);
    cbModel->setCurrentIndex(i >= 0 ? i : 0);
}

// Builds the query from the filled-in filters and reloads both grids. Each condition is added
// together with its parameter, so the two stay matched, and user input goes in as a bound value,
// not as SQL text.
void TFormIPaketBak::runFilter()
{
    QString where;
    QVariantMap p;
    const QString type = cbTip->currentData().toString();
    if (!type.isEmpty()) {
        where += QStringLiteral(" AND P.MERBAY = :MERBAY");
        p.insert(QStringLiteral("MERBAY"), type);
    }
    const int org = cbOrg->currentData().toInt();
    if (org > 0) {
        where += QStringLiteral(" AND P.ORG_TIP = :ORG_TIP");
        p.insert(QStringLiteral("ORG_TIP"), org);
    }
    const QString model = cbModel->currentData().toString();
    // A package may name either a variant's code or the main model itself, so the condition
    // accepts each code belonging to the chosen main model and, through the UNION, that model's
    // own name.
    if (!model.isEmpty()) {
        where += QStringLiteral(" AND P.MODEL IN (SELECT ARC_MODEL_KODU FROM MODEL WHERE MODEL = :ANA_MODEL UNION SELECT :ANA_MODEL)");
        p.insert(QStringLiteral("ANA_MODEL"), model);
    }
    if (!edAdi->text().trimmed().isEmpty()) {
        where += QStringLiteral(" AND ") + SearchCondition(QStringLiteral("P.ADI"), SearchKind::Contains,
                                                           QStringLiteral("ADI"), {QStringLiteral("P.ADI")});
        p.insert(QStringLiteral("ADI"), SearchPattern(edAdi->text().trimmed(), SearchKind::Contains));
    }
    if (!edKampKod->text().trimmed().isEmpty()) {
        where += QStringLiteral(" AND ") + SearchCondition(QStringLiteral("P.KAMP_KOD"), SearchKind::Contains,
                                                           QStringLiteral("KAMP_KOD"), {QStringLiteral("P.KAMP_KOD")});
        p.insert(QStringLiteral("KAMP_KOD"), SearchPattern(edKampKod->text().trimmed(), SearchKind::Contains));
    }
    // Must be worked out before the dataset is closed and given new SQL. It is true for the first
    // query, when no fields are known yet and the captions still have to be set.
    const bool first = !QPaketler->isActive() && QPaketler->fieldCount() == 0;
    QPaketler->close();
    QPaketler->setSql(QStringLiteral("SELECT P.IPNO, P.MERBAY, P.ORG_TIP, P.TARIH, P.ADI, P.MODEL, P.MODEL_VARYANT, P.YILI, P.KM, "
                                     "P.ISCTUT, P.PARTUT, COALESCE(P.ISCTUT, 0) + COALESCE(P.PARTUT, 0) AS KDVSIZTUT, "
                                     "P.KDV_TUTAR, P.TUTAR, P.KAMP_KOD FROM IPAKET P WHERE 1=1")
                      + where + QStringLiteral(" ORDER BY P.IPNO DESC"));
    // Filters emptied since the last search no longer have a parameter in the SQL, so their old
    // values are dropped.
    ClearQueryParams(*QPaketler);
    for (auto it = p.begin(); it != p.end(); ++it) QPaketler->setParam(it.key(), it.value());
    QPaketler->open();
    if (first) {
        SetFieldCaption(QPaketler, "IPNO", "Paket No", "0");
        SetFieldCaption(QPaketler, "MERBAY", "Tipi");
        SetFieldCaption(QPaketler, "ORG_TIP", "Org.");
        QPaketler->field(QStringLiteral("ORG_TIP")).setValueList(QStringLiteral("cxOrg"));
        ensurePackageLists();
        QPaketler->field(QStringLiteral("MERBAY")).setValueList(QStringLiteral("cxPaketTipKisa"));
        SetFieldCaption(QPaketler, "TARIH", "Tarihi");
        SetFieldCaption(QPaketler, "ADI", "Paket Adı");
        SetFieldCaption(QPaketler, "MODEL", "Model");
        SetFieldCaption(QPaketler, "MODEL_VARYANT", "Varyant");
        SetFieldCaption(QPaketler, "YILI", "Yılı");
        SetFieldCaption(QPaketler, "KM", "KM");
        SetFieldCaption(QPaketler, "ISCTUT", "İşçilik", "#,##0.00");
        SetFieldCaption(QPaketler, "PARTUT", "Parça", "#,##0.00");
        SetFieldCaption(QPaketler, "KDVSIZTUT", "Kdv Hariç Toplam", "#,##0.00");
        SetFieldCaption(QPaketler, "KDV_TUTAR", "KDV", "#,##0.00");
        SetFieldCaption(QPaketler, "TUTAR", "Toplam", "#,##0.00");
        SetFieldCaption(QPaketler, "KAMP_KOD", "PaketKod");
        gridPaket->setColumnWidth(QStringLiteral("ADI"), 240);
        gridPaket->setColumnWidth(QStringLiteral("TARIH"), 80);
        gridPaket->setFooterVisible(true);
        for (const char *f : {"ISCTUT", "PARTUT", "KDV_TUTAR", "TUTAR"})
            gridPaket->setFooterSummary(QLatin1String(f), SummaryKind::Sum, QStringLiteral("#,##0.00"));
        // Opened once with a number that matches nothing, so that the line query's fields exist
        // and can be given captions.
        QDetay->setParam(QStringLiteral("IPNO"), -1.0);
        QDetay->open();
        SetFieldCaption(QDetay, "PI", "P/I");
        SetFieldCaption(QDetay, "KODU", "Kodu");
        SetFieldCaption(QDetay, "ADI", "Adı");
        SetFieldCaption(QDetay, "MIKTAR", "Miktar/Süre", "#,##0.##");
        SetFieldCaption(QDetay, "FIYAT", "Birim Fiyat", "#,##0.00");
        SetFieldCaption(QDetay, "ACIKLAMA", "Açıklama");
        ApplyFieldCaptions(gridPaket, QPaketler);
        ApplyFieldCaptions(gridDetay, QDetay);
    }
    // Reloaded here explicitly as well, so an empty result also clears the lines of the package
    // shown before.
    QDetay->close();
    QDetay->setParam(QStringLiteral("IPNO"), currentNo());
    QDetay->open();
}

// Returns -1 when there is no current row. Callers treat anything up to 0 as "nothing selected",
// and the line query finds nothing under it.
double TFormIPaketBak::currentNo() const
{
    if (!QPaketler->hasCurrentRow()) return -1;
    return QPaketler->value(QStringLiteral("IPNO")).toDouble();
}

QString TFormIPaketBak::currentType() const
{
    if (!QPaketler->hasCurrentRow()) return {};
    return QPaketler->value(QStringLiteral("MERBAY")).toString();
}

// Runs the search again and goes back to the given package. The filters still apply, so a package
// that does not match them is not found; a number of 0 or less only refreshes the list.
void TFormIPaketBak::reopenOn(double packageNo)
{
    runFilter();
    if (packageNo > 0) QPaketler->locate(QStringLiteral("IPNO"), packageNo);
}

// After a cancelled editor the number is -1, and the list is simply read again.
void TFormIPaketBak::btnNewClick(const QString &type)
{
    if (!PackageRightOk(type)) {
        ShowInfo(QStringLiteral("Yetkiniz yok!"));
        return;
    }
    const double no = ShowServicePackage(type, -1);
    reopenOn(no);
}

void TFormIPaketBak::btnEditClick()
{
    const double no = currentNo();
    if (no <= 0) return;
    const QString type = currentType();
    if (!PackageRightOk(type)) {
        ShowInfo(QStringLiteral("Yetkiniz yok!"));
        return;
    }
    // The result is not needed: saved or not, the list returns to the same package.
    ShowServicePackage(type, no);
    reopenOn(no);
}

void TFormIPaketBak::btnCopyClick()
{
    const double no = currentNo();
    if (no <= 0) return;
    // The row's own type decides first, the copy entry then checks the package right.
    if (!PackageRightOk(currentType())) {
        ShowInfo(QStringLiteral("Yetkiniz yok!"));
        return;
    }
    // "Y" makes the editor copy the numbered package. Its right check then uses the general
    // package right, so copying a technical-campaign package takes both rights.
    const double copy = ShowServicePackage(QStringLiteral("Y"), no);
    // A saved copy becomes the current row; after a cancel the list goes back to the source.
    reopenOn(copy > 0 ? copy : no);
}

void TFormIPaketBak::btnDeleteClick()
{
    const double no = currentNo();
    if (no <= 0) return;
    const QString type = currentType();
    if (!PackageRightOk(type)) {
        ShowInfo(QStringLiteral("Yetkiniz yok!"));
        return;
    }
    if (!AskYesNo(pkS("Kayıt Silinsin mi?"))) return;
    // A refusal has already been explained by DeletePackage, so the list is read again only when
    // something was deleted.
    if (DeletePackage(no, type)) runFilter();
}

void TFormIPaketBak::btnSelectClick()
{
    const double no = currentNo();
    if (no <= 0) return;
    m_chosen = no;
    accept();
}

// Has the database recalculate package prices through a stored function, after a clear yes from
// the user.
void TFormIPaketBak::btnPriceUpdateClick()
{
    // A list fixed to one type is judged by that type. An open list uses the type of its current
    // row, which is empty when there is none and then asks for the general package right.
    const QString type = m_type.isEmpty() ? currentType() : m_type;
    if (!PackageRightOk(type)) {
        ShowInfo(QStringLiteral("Yetkiniz yok!"));
        return;
    }
    if (Ui().ask(MsgKind::Confirmation,
                 pkS("Tüm Paket Fiyatlarını Güncellemek İstiyor musunuz ?\r\n***** Yalnız Organizasyonu tanımlı olanlar "
                     "güncellenecektir ! *****"),
                 BtnYesNoCancel)
        != Answer::Yes)
        return;
    // Has to be read before the datasets are closed, since currentNo needs an open row.
    const double keep = currentNo();
    QDetay->close();
    QPaketler->close();
    ExecSql(QStringLiteral("SELECT * FROM SP_UPDATE_BAKIMPAKET()"));
    ShowInfo(pkS("Bakım paketleri fiyatları güncellenmiştir (Teknik Kampanya Paketleri Hariç)"));
    reopenOn(keep);
}

void TFormIPaketBak::btnReplacePartClick()
{
    QString code;
    // The line grid mixes parts and labour, so its code is offered as the old part code only when
    // the current line is a part.
    if (QDetay->hasCurrentRow() && QDetay->value(QStringLiteral("PI")).toString() == QLatin1String("P"))
        code = QDetay->value(QStringLiteral("KODU")).toString();
    if (ReplacePackagePart(code) == 1) reopenOn(currentNo());
}

void TFormIPaketBak::btnLogClick()
{
    if (!Neighbours().showChangeHistory || currentNo() <= 0) return;
    Neighbours().showChangeHistory(QStringLiteral("IPAKET"), currentNo());
}

// Opens the list as a picker and returns the chosen package number, or -1 when the load fails or
// the window is closed without a choice.
double PickServicePackage(const QString &packageType)
{
    std::unique_ptr<TFormIPaketBak> f;
    try {
        f = std::make_unique<TFormIPaketBak>(packageType, true, WorkshopWindowOwner());
    } catch (const DbError &e) {
        ShowFailure(e.message());
        return -1;
    }
    if (Ui().execDialog(f.get()) == QDialog::Accepted) return f->chosen();
    return -1;
}

// ================================================================= part replacement

TFormPaketParcaDegistir::TFormPaketParcaDegistir(const QString &oldCode, QWidget *parent) : EditorDialog(parent)
{
    setObjectName(QStringLiteral("FormPaketParcaDegistir"));
    setWindowTitle(pkS("Toplu Parça Kodu Değiştir"));
    QVBoxLayout *lay = contentLayout();
    auto *g = new QGridLayout;
    edEski = new QLineEdit(oldCode, this);
    edEski->setObjectName(QStringLiteral("edEski"));
    // Both codes are read only, so they can come only from the caller or from the stock picker.
    edEski->setReadOnly(true);
    edYeni = new QLineEdit(this);
    edYeni->setObjectName(QStringLiteral("edYeni"));
    edYeni->setReadOnly(true);
    btnEskiSec = ActionButton(this, "btnEskiSec", pkS("Seç"), [this] { pickOld(); });
    btnYeniSec = ActionButton(this, "btnYeniSec", pkS("Seç"), [this] { pickNew(); });
    // Without the stock picker there is no way to choose a code, so the buttons are disabled.
    for (QPushButton *b : {btnEskiSec, btnYeniSec}) b->setEnabled(bool(Neighbours().pickStockItem));
    g->addWidget(new QLabel(pkS("Eski Parça Kodu"), this), 0, 0);
    g->addWidget(edEski, 0, 1);
    g->addWidget(btnEskiSec, 0, 2);
    g->addWidget(new QLabel(pkS("Yeni Parça Kodu"), this), 1, 0);
    g->addWidget(edYeni, 1, 1);
    g->addWidget(btnYeniSec, 1, 2);
    lay->addLayout(g);
    QListe = new Dataset(this);
    QListe->setObjectName(QStringLiteral("QListe"));
    // Each row comes with its tick already set, so the user unticks the packages that should keep
    // the old part.
    QListe->setSql(QStringLiteral("SELECT P.IPNO, P.TARIH, P.ADI, P.MODEL, P.KAMP_KOD, L.STOK_KOD_NO, L.STOK_ADI_TR, L.MIKTAR, "
                                  "L.BRFYT, true AS SEC FROM IPARCAYR L JOIN IPAKET P ON P.IPNO = L.IPNO "
                                  "WHERE L.STOK_KOD_NO = :ESKI ORDER BY P.IPNO"));
    // The ticks live only on the form: they stay in the cache, which is never applied.
    QListe->setCachedUpdates(true);
    QListe->setModifySql(QStringLiteral("SELECT 1"));
    gridListe = DatasetGrid(this, "gridListe", QListe, false);
    lay->addWidget(gridListe, 1);
    connect(gridListe, &GridView::cellClicked, this, [this](int, const QString &field) {
        // PostgreSQL folds unquoted column names to lower case, so the name is compared without
        // regard to case.
        if (field.compare(QLatin1String("SEC"), Qt::CaseInsensitive) != 0) return;
        RunGuarded([this] {
            QListe->edit();
            QListe->setValue(QStringLiteral("SEC"), !QListe->field(QStringLiteral("SEC")).asBoolean());
            QListe->post();
        });
    });
    btnListele = addLeftButton("btnListele", pkS("Kullanıldığı Paketleri Listele"), [this] { list(); });
    btnDegistir = addLeftButton("btnDegistir", pkS("Seçili Paketleri Değiştir"), [this] { replaceSelected(); });
    btnKapat = addCloseButton();
    resize(1000, 560);
}

void TFormPaketParcaDegistir::pickOld()
{
    if (!Neighbours().pickStockItem) return;
    const TypeStok s = Neighbours().pickStockItem(1);
    if (!s.StokKod.isEmpty()) edEski->setText(s.StokKod);
}

void TFormPaketParcaDegistir::pickNew()
{
    if (!Neighbours().pickStockItem) return;
    const TypeStok s = Neighbours().pickStockItem(1);
    if (!s.StokKod.isEmpty()) edYeni->setText(s.StokKod);
}

// Lists the packages holding the old code and discards earlier ticks, so each row is ticked again.
// It runs on the button and again after a replacement, when the packages left unchanged remain in
// view.
void TFormPaketParcaDegistir::list()
{
    QListe->close();
    QListe->cancelUpdates();
    QListe->setParam(QStringLiteral("ESKI"), edEski->text());
    QListe->open();
    SetFieldCaption(QListe, "IPNO", "P.No", "0");
    SetFieldCaption(QListe, "TARIH", "Tarih");
    SetFieldCaption(QListe, "ADI", "Paket Adı");
    SetFieldCaption(QListe, "MODEL", "Model");
    SetFieldCaption(QListe, "KAMP_KOD", "Kamp.Kod");
    SetFieldCaption(QListe, "STOK_KOD_NO", "Stok Kodu");
    SetFieldCaption(QListe, "STOK_ADI_TR", "Stok Adı");
    SetFieldCaption(QListe, "MIKTAR", "Miktar");
    SetFieldCaption(QListe, "BRFYT", "BirimFyt", "#,##0.00");
    SetFieldCaption(QListe, "SEC", "Seç");
    ApplyFieldCaptions(gridListe, QListe);
}

// Replaces the old part by the new one in the ticked packages. Code, name and price come from the
// stock record and the quantity stays; the closing message asks for the price update because
// header totals are not recalculated here.
void TFormPaketParcaDegistir::replaceSelected()
{
    const QString oldCode = edEski->text(), newCode = edYeni->text();
    if (oldCode.isEmpty() || newCode.isEmpty() || oldCode == newCode) {
        ShowError(pkS("Eski ve Yeni Parça Kodunu Seçiniz ve Sorgulayınız!"));
        return;
    }
    // The old code can be picked anew after the list was read. The ticks would then belong to
    // another part, so the list has to be read again first.
    if (!QListe->hasCurrentRow() || QListe->value(QStringLiteral("STOK_KOD_NO")).toString() != oldCode) {
        ShowError(pkS("Yeniden Sorgulama yapınız!"));
        return;
    }
    if (!AskYesNo(oldCode + pkS(" parça kodunu ") + newCode + pkS(" ile değiştirmek istiyor musunuz?"))) return;
    // A tick still being edited would not be seen by the loop below, which reads posted values.
    if (QListe->isEditing()) QListe->post();
    QList<double> ticked;
    for (int r = 0; r < QListe->recordCount(); ++r)
        if (QListe->rowValue(r, QStringLiteral("SEC")).toBool()
            && QListe->rowValue(r, QStringLiteral("STOK_KOD_NO")).toString() == oldCode)
            ticked << QListe->rowValue(r, QStringLiteral("IPNO")).toDouble();
    int updated = 0;
    QStringList skipped;
    {
        // All ticked packages in one transaction. A package that already holds the new code keeps
        // its lines as they are (its key would be violated) and is named afterwards.
        Transaction t(MainConnection());
        // With packages 5, 8 and 9 ticked and the new code already in 8, packages 5 and 9 are
        // changed and 8 is skipped and reported.
        for (double no : ticked) {
            if (SelectValue(QStringLiteral("SELECT count(*) FROM IPARCAYR WHERE IPNO = :IPNO AND STOK_KOD_NO = :YENI"),
                            {{"IPNO", no}, {"YENI", newCode}}, 0)
                    .toInt()
                > 0) {
                skipped << QString::number(no, 'f', 0);
                continue;
            }
            // The subquery takes a single stock row, the one with the lowest STOK_NO, so a code
            // stored twice in STOK still gives one defined name and price. If the new code is not
            // in STOK it yields no row and nothing is updated.
            const PgResult r = MainConnection().exec(
                QStringLiteral("UPDATE IPARCAYR L SET STOK_KOD_NO = S.STOK_KOD_NO, STOK_ADI_TR = left(S.STOK_ADI_TR, 45), "
                               "BRFYT = S.SAT_FYT_TL FROM (SELECT STOK_KOD_NO, STOK_ADI_TR, SAT_FYT_TL FROM STOK "
                               "WHERE STOK_KOD_NO = :YENI ORDER BY STOK_NO LIMIT 1) S "
                               "WHERE L.IPNO = :IPNO AND L.STOK_KOD_NO = :ESKI"),
                {{QStringLiteral("YENI"), newCode}, {QStringLiteral("IPNO"), no}, {QStringLiteral("ESKI"), oldCode}});
            // Counts the lines really changed, not the packages ticked, and decides which message
            // is shown.
            updated += r.affectedRows();
        }
        t.commit();
    }
    if (updated > 0) ShowInfo(pkS("Güncelleme tamamlandı. Paket fiyat güncelleme yapınız!"));
    else ShowInfo(pkS("Seçili satır yok!"));
    if (!skipped.isEmpty())
        ShowWarning(pkS("Yeni parça kodu zaten bulunan paketler değiştirilmedi: ") + skipped.join(QStringLiteral(", ")));
    list();
}

int ReplacePackagePart(const QString &oldPartCode)
{
    TFormPaketParcaDegistir f(oldPartCode, WorkshopWindowOwner());
    return Ui().execDialog(&f) == QDialog::Accepted ? 1 : 0;
}
