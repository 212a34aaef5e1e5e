/*
 * Keeps quality reports (UKRM), the vehicles on each one (UKRD) and the statements that gather
 * several reports (UKREXM). The report list opens the report editor or hands its selected free
 * reports to the statement editor, and it also leads to the list of statements. A report belongs
 * to a statement through UKR_EXNO: saving a new statement stamps number, code and date into its
 * reports, and deleting the statement clears them again. New numbers are drawn inside the
 * transaction that saves the record, so the vehicles of a report can only follow once the report
 * itself is saved. The free functions build the forms, report a DbError from building them and
 * turn the outcome into a number where one is returned.
 */
#include "claims/quality_report.h"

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
#include "core/grid/grid_cursor.h"
#include "core/grid/grid_view.h"
#include "core/print/report_print.h"
#include "core/runtime/personnel_code.h"
#include "core/runtime/runtime_state.h"
#include "core/runtime/user_rights.h"
#include "core/services/neighbours.h"
#include "core/ui/clock.h"
#include "core/ui/data_editors.h"
#include "core/ui/lookup_helpers.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCompleter>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Every new report is filed under this dealer code, whichever code the editor was opened with.
const QString ukrHqDealer = QStringLiteral("NORVA");

// Turns plain texts into list items whose parts all hold the text itself, so a field using the
// list stores readable words and no codes. Only the second part differs for the empty text:
// "Bazen" gives {"Bazen", "Bazen", "Bazen"}, while "" gives {"", " ", ""}.
QVector<ValueListItem> ukrTextItems(const QStringList &texts)
{
    QVector<ValueListItem> items;
    for (const QString &t : texts) items.push_back({t, t.isEmpty() ? QStringLiteral(" ") : t, t});
    return items;
}

// Called by both the list and the editor, since either may be the first to open. The presence of
// cxUkrStatu stands for the whole set, so the lists are filled once and later calls return at
// once; a further list has to be added below that test.
void registerReportLists()
{
    ValueLists &v = ValueLists::instance();
    if (v.find(QStringLiteral("cxUkrStatu"))) return;
    // The order here is the order of the choices, not of the numbers. Status 0 is the plainly
    // closed one; the report list's "all open" filter takes everything above 0 and therefore
    // includes 3, "Takip-Kapalı".
    v.put(QStringLiteral("cxUkrStatu"),
          ValueLists::pairs({{1, QStringLiteral("Açık")}, {0, QStringLiteral("Kapalı")}, {2, QStringLiteral("Bilgi İsteniyor")},
                             {4, QStringLiteral("Bilgi Verildi")}, {3, QStringLiteral("Takip-Kapalı")}}));
    v.put(QStringLiteral("cxUkrTekrar"), ukrTextItems({QString(), QStringLiteral("Çok sık"), QStringLiteral("Bazen"),
                                                    QStringLiteral("İlk"), QStringLiteral("Aylık"), QStringLiteral("Yıllık")}));
    v.put(QStringLiteral("cxUkrYol"), ukrTextItems({QString(), QStringLiteral("Bozuk"), QStringLiteral("Şehir içi"),
                                                 QStringLiteral("Şehir dışı"), QStringLiteral("Toprak/Tozlu")}));
    v.put(QStringLiteral("cxUkrBakim"), ukrTextItems({QString(), QStringLiteral("Orta"), QStringLiteral("İyi"), QStringLiteral("Kötü"),
                                                   QStringLiteral("Yapılmadı")}));
    v.put(QStringLiteral("cxUkrKullanim"), ukrTextItems({QString(), QStringLiteral("Şehirlerarası"), QStringLiteral("Şehiriçi"),
                                                      QStringLiteral("Turizm"), QStringLiteral("Personel")}));
}

bool ukrWriter() { return Rights::CanWrite(CurrentUser.diger06); }

// INSERT and UPDATE statements over every field of a dataset read from one table.
void ukrWriteEveryColumn(Dataset *d, const QString &table, const QStringList &keys)
{
    // The statements are built from the dataset's own field names, so the callers run
    // describeFields() first. For table UKREXM with key EX_NO this gives "UPDATE UKREXM SET EX_KOD
    // = :EX_KOD, ... WHERE EX_NO = :OLD_EX_NO".
    const QStringList cols = d->fieldNames();
    QStringList params, sets, where;
    for (const QString &c : cols) {
        params << QLatin1Char(':') + c;
        // Key columns are left out of SET, so an update cannot move a row to another key.
        if (!keys.contains(c)) sets << c + QStringLiteral(" = :") + c;
    }
    // Rows are found through separate :OLD_ parameters, one for each key column; with a key of
    // several columns all of them must match, otherwise a save would reach the rows of other
    // reports.
    for (const QString &k : keys) where << k + QStringLiteral(" = :OLD_") + k;
    d->setInsertSql(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + cols.join(QStringLiteral(", "))
                    + QStringLiteral(") VALUES (") + params.join(QStringLiteral(", ")) + QLatin1Char(')'));
    d->setModifySql(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + sets.join(QStringLiteral(", "))
                    + QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND ")));
    QStringList delWhere;
    for (const QString &k : keys) delWhere << k + QStringLiteral(" = :OLD_") + k;
    d->setDeleteSql(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE ") + delWhere.join(QStringLiteral(" AND ")));
}

// Gives a null value when the user has no personnel number, so the user column stays NULL and does
// not receive a misleading 0.
QVariant ukrUserNumber()
{
    int n = 0;
    return UserPersonnelNumber(n) ? QVariant(n) : QVariant();
}

}   // namespace

// ------------------------------------------------------------------------------ report list

TFormbrUKR::TFormbrUKR(QWidget *parent) : TFormListeBr(parent)
{
    registerReportLists();
    setObjectName(QStringLiteral("FormbrUKR"));
    setWindowTitle(QStringLiteral("ÜKR Listesi"));
    resize(1100, 620);
    // STATU = 99 is a marker and not a status: it selects every report with a status above 0,
    // while any other value selects exactly that status. The left join keeps reports whose dealer
    // code has no row in SERVISLR; their dealer name is then empty.
    setSqlLines({QStringLiteral("SELECT U.UKR_BAYI, S.SER_ADI2, U.UKR_ID, U.UKR_STATU, U.UKR_TRH, U.UKR_ARAC, U.UKR_KONU, "
                                "U.UKR_MERKOD, U.UKR_MERTRH, U.UKR_PER, U.UKR_CEVTRH, U.UKR_PUAN, U.UKR_EXNO"),
                 QStringLiteral("FROM UKRM U LEFT JOIN SERVISLR S ON S.SER_KOD = U.UKR_BAYI"),
                 QStringLiteral("WHERE ((:STATU = 99 AND U.UKR_STATU > 0) OR (:STATU <> 99 AND U.UKR_STATU = :STATU))"),
                 QString(), QString(), QStringLiteral("ORDER BY U.UKR_TRH DESC, U.UKR_ID DESC")});
    // Agrees with the first entry of the status box, so the first opening shows what the box says.
    TableBr->setParam(QStringLiteral("STATU"), 99);
    TableBr->describeFields();
    // The third part is the table alias used in the SQL above, which turns into a qualified origin
    // such as S.SER_ADI2 or U.UKR_ID. It has to follow any change of the aliases.
    const QList<std::tuple<const char *, const char *, const char *>> cols{
        {"UKR_BAYI", "Bayi", "U"}, {"SER_ADI2", "Bayi Adı", "S"}, {"UKR_ID", "ÜKR No", "U"}, {"UKR_STATU", "Statü", "U"},
        {"UKR_TRH", "Tarih", "U"}, {"UKR_ARAC", "Araç", "U"}, {"UKR_KONU", "Konu", "U"}, {"UKR_MERKOD", "Ekstre Kod", "U"},
        {"UKR_MERTRH", "Ekstre Trh", "U"}, {"UKR_PER", "Personel", "U"}, {"UKR_CEVTRH", "Cevap Trh", "U"},
        {"UKR_PUAN", "Puan", "U"}};
    for (const auto &[f, caption, table] : cols)
        TableBr->field(QLatin1String(f)).setDisplayLabel(QString::fromUtf8(caption))
            .setOrigin(QLatin1String(table) + QLatin1Char('.') + QLatin1String(f));
    TableBr->field(QStringLiteral("UKR_STATU")).setValueList(QStringLiteral("cxUkrStatu"));
    for (const auto &[f, chars] : std::initializer_list<std::pair<const char *, int>>{
             {"UKR_BAYI", 11}, {"SER_ADI2", 16}, {"UKR_STATU", 14}, {"UKR_TRH", 10}, {"UKR_KONU", 36}, {"UKR_CEVTRH", 16}})
        TableBr->field(QLatin1String(f)).setDisplayWidth(chars);
    // Hidden from the user but still needed in the SELECT: freeSelectedReports() reads it to leave
    // out reports that are on a statement.
    TableBr->field(QStringLiteral("UKR_EXNO")).setVisible(false);
    setCountField(QStringLiteral("UKR_ID"));

    btnEdit->setText(QStringLiteral("Gör / Değiştir"));
    btnExport->setText(QStringLiteral("&Excele Aktar"));
    btnSave->hide();
    btnPrint->hide();
    btnDelete->hide();
    btnEkstre = addListButton(
        "btnEkstre", QStringLiteral("Ekstre Hazırla"), [this] { btnEkstreClick(); }, btnPrint);
    btnEkstreler = addListButton(
        "btnEkstreler", QStringLiteral("Ekstreler"), [this] { btnEkstrelerClick(); }, btnEkstre);

    auto *filters = new QWidget(this);
    auto *fl = new QHBoxLayout(filters);
    fl->setContentsMargins(6, 0, 6, 0);
    cbStatu = new QComboBox(filters);
    cbStatu->setObjectName(QStringLiteral("cbStatu"));
    // The item data is the number that goes into the STATU parameter. Apart from 99 the numbers
    // are those of cxUkrStatu, so a new status has to be entered in both places.
    for (const auto &[value, caption] : std::initializer_list<std::pair<int, QString>>{
             {99, QStringLiteral("Tüm Açıklar")}, {1, QStringLiteral("Açık")}, {2, QStringLiteral("Bilgi İsteniyor")},
             {4, QStringLiteral("Bilgi Verildi")}, {3, QStringLiteral("Takip-Kapalı")}, {0, QStringLiteral("Kapalı")}})
        cbStatu->addItem(caption, value);
    fl->addWidget(new QLabel(QStringLiteral("Statü"), filters));
    fl->addWidget(cbStatu);
    fl->addStretch(1);
    // The cast relies on the base form using a QVBoxLayout. Index 1 places the filter row directly
    // below the layout's first item.
    static_cast<QVBoxLayout *>(layout())->insertWidget(1, filters);
    // Connected after the box is filled, because adding the first item already changes the current
    // index and would reopen the query during construction. The dataset is closed before the
    // parameter changes, and the new status takes effect with the open.
    connect(cbStatu, &QComboBox::currentIndexChanged, this, [this] {
        RunGuarded([this] {
            TableBr->close();
            TableBr->setParam(QStringLiteral("STATU"), cbStatu->currentData().toInt());
            TableBr->open();
        });
    });
}

// Creating, changing and putting reports on a statement need the write right. The list of
// statements also opens with the right "O"; such a user can look and export there, because that
// window keeps its detail and delete buttons for writers.
void TFormbrUKR::setsomethings()
{
    const bool writer = ukrWriter();
    btnEdit->setEnabled(writer);
    btnNew->setEnabled(writer);
    btnEkstre->setEnabled(writer);
    btnEkstreler->setEnabled(writer || Rights::Is(CurrentUser.diger06, "O"));
}

// The enabled state set by setsomethings() doubles as the rights check, so a call that does not
// come from the button is stopped as well. Number -1 makes the editor start a new report. The list
// is refreshed whether or not anything was saved.
void TFormbrUKR::btnNewClick()
{
    if (!btnNew->isEnabled()) return;
    ShowQualityReportEditor(ukrHqDealer, -1);
    tablerefresh();
}

void TFormbrUKR::btnEditClick()
{
    if (!btnEdit->isEnabled() || !TableBr->hasCurrentRow()) return;
    // Dealer and number are both taken, since together they are the key of a report. They are read
    // before the dialog opens, and the number then serves to find the row again.
    const QString dealer = TableBr->value(QStringLiteral("UKR_BAYI")).toString();
    const int no = TableBr->value(QStringLiteral("UKR_ID")).toInt();
    ShowQualityReportEditor(dealer, no);
    locatekeyvalue(no);
}

// Collects the key pairs of the selected rows that can still go on a statement, falling back to
// the current row when nothing is selected. A NULL in UKR_EXNO reads as 0, so both count as free:
// of three rows with NULL, 0 and 7 the first two are returned.
QList<QPair<QString, int>> TFormbrUKR::freeSelectedReports() const
{
    QList<QPair<QString, int>> pairs;
    QVector<int> rows = dbgridbr->selectedSourceRows();
    if (rows.isEmpty() && TableBr->recNo() >= 0) rows << TableBr->recNo();
    for (int r : rows) {
        if (TableBr->rowValue(r, QStringLiteral("UKR_EXNO")).toInt() != 0) continue;   // on a statement already
        pairs.append({TableBr->rowValue(r, QStringLiteral("UKR_BAYI")).toString(), TableBr->rowValue(r, QStringLiteral("UKR_ID")).toInt()});
    }
    return pairs;
}

// Does nothing when all the selected reports are on a statement already. The -1 asks for a new
// statement, which takes these pairs as its reports.
void TFormbrUKR::btnEkstreClick()
{
    if (!btnEkstre->isEnabled() || !TableBr->isActive()) return;
    const auto pairs = freeSelectedReports();
    if (pairs.isEmpty()) return;
    CreateQualityReportStatement(pairs, -1);
    tablerefresh();
}

void TFormbrUKR::btnEkstrelerClick()
{
    if (btnEkstreler->isEnabled()) ShowQualityReportStatements();
}

void TFormbrUKR::btnExportClick() { ExportGrid(QStringLiteral("E"), dbgridbr, true); }

// Returns the UKR_ID of the chosen report. Closing without a choice and a database error both give
// 0, so a caller cannot tell the two apart.
int ShowQualityReportList(int mode)
{
    try {
        auto *f = new TFormbrUKR;
        f->setrights(0);
        f->setkeyfield(QStringLiteral("UKR_ID"));
        f->setTag(mode);
        f->setsomethings();
        const QVariant chosen = f->createform(true, false, true, true, false, true);
        return chosen.isValid() && !chosen.isNull() ? chosen.toInt() : 0;
    } catch (const DbError &e) {
        ShowFailure(e.message());
        return 0;
    }
}

// ------------------------------------------------------------------------------ report editor

TFormUKR::TFormUKR(const QString &dealerCode, int reportNo, QWidget *parent) : EditorDialog(parent)
{
    // The rule is set before the datasets exist. That works because the lambda captures the form
    // and reads QUkr and QUkrD only when it is called at closing time. It covers both, so an
    // unsaved vehicle holds the form open just as an unsaved report does.
    setCloseRule([this] { return RefuseUnsaved({QUkr, QUkrD}, QStringLiteral("Lütfen kayıt işlemi sakla/vazgeç yaptıktan sonra çıkış yapınız!"))(); });
    registerReportLists();
    setObjectName(QStringLiteral("FormUKR"));
    setWindowTitle(QStringLiteral("ÜKR Formu"));
    resize(1000, 720);

    QUkr = new Dataset(this);
    QUkr->setObjectName(QStringLiteral("QUkr"));
    QUkr->setSql(QStringLiteral("SELECT * FROM UKRM WHERE UKR_BAYI = :BAYI AND UKR_ID = :ID"));
    QUkr->setParam(QStringLiteral("BAYI"), dealerCode);
    QUkr->setParam(QStringLiteral("ID"), reportNo);
    QUkr->describeFields();
    ukrWriteEveryColumn(QUkr, QStringLiteral("UKRM"), {QStringLiteral("UKR_BAYI"), QStringLiteral("UKR_ID")});
    // These fields are filled by code and not by typing: dealer and personnel by the new record,
    // number and change date by the save, the answer date by stampAnswer(), and the three
    // statement fields by the statement editor.
    for (const char *f : {"UKR_BAYI", "UKR_ID", "UKR_PER", "UKR_MERKOD", "UKR_MERTRH", "UKR_EXNO", "UKR_UPD_DATE", "UKR_CEVTRH"})
        QUkr->field(QLatin1String(f)).setReadOnly(true);
    QUkr->onNewRecord = [](Dataset &d) {
        d.setValue(QStringLiteral("UKR_BAYI"), ukrHqDealer);
        d.setValue(QStringLiteral("UKR_PER"), CurrentUser.per_kod);
        d.setValue(QStringLiteral("UKR_TRH"), AppClock().today());
        d.setValue(QStringLiteral("UKR_STATU"), 1);
    };
    QUkr->beforePost = [](Dataset &d) {
        // A new report's number is drawn here, inside the save's transaction and under its lock.
        if (d.state() == Dataset::Insert)
            d.setValue(QStringLiteral("UKR_ID"), SelectValue(QStringLiteral("SELECT YENINO FROM SP_NEW_UKR_ID()"), {}, 1));
        // Set on each post, for new and changed reports alike, and taken from the server so that
        // it does not depend on the clock of the workstation.
        d.setValue(QStringLiteral("UKR_UPD_DATE"), ServerNow());
    };
    connect(QUkr, &Dataset::fieldValueChanged, this, [this](Field *f) {
        if (f->name() == QLatin1String("UKR_STATU")) stampAnswer();
    });

    QUkrD = new Dataset(this);
    QUkrD->setObjectName(QStringLiteral("QUkrD"));
    // The two parameters stay unset here, as they depend on the report. openVehicles() fills them
    // and opens the dataset.
    QUkrD->setSql(QStringLiteral("SELECT * FROM UKRD WHERE UKR_BAYI = :BAYI AND UKR_ID = :ID ORDER BY UKR_SIRA"));
    QUkrD->describeFields();
    ukrWriteEveryColumn(QUkrD, QStringLiteral("UKRD"), {QStringLiteral("UKR_BAYI"), QStringLiteral("UKR_ID"), QStringLiteral("UKR_SIRA")});
    const QList<QPair<const char *, const char *>> vehicleLabels{
        {"UKR_SIRA", "Sıra No"}, {"UKR_TRH", "Tarih"}, {"UKR_SASE", "Şase No"}, {"UKR_ARACTIP", "Araç Tipi"},
        {"UKR_MODEL", "Model Kod"}, {"UKR_MOTOR", "Motor No"}, {"UKR_SANZIMAN", "Şanzıman"}, {"UKR_OTPA", "Otpa"},
        {"UKR_MUSKOD", "Müşteri Kod"}, {"UKR_MUSAD", "Müşteri Adı"}, {"UKR_MUSTEL1", "Telefon 1"}, {"UKR_MUSTEL2", "Telefon 2"},
        {"UKR_SATTRH", "Satış tarihi"}, {"UKR_KULSEKLI", "Kullanım Şekli"}, {"UKR_PROBKM", "Problem KM"},
        {"UKR_PROBTRH", "Problem Tarihi"}, {"UKR_IENO", "İş Emri No"}, {"UKR_CLAIMNO", "Claim No"},
        {"UKR_PER", "Personel Kod"}, {"UKR_EKBILGI", "Ek Bilgi"}};
    // Everything is hidden first and only labelled columns are shown again, so a column added to
    // UKRD stays out of the grid until it gets a label here.
    for (int i = 0; i < QUkrD->fieldCount(); ++i) QUkrD->fieldAt(i).setVisible(false);
    for (const auto &l : vehicleLabels) QUkrD->field(QLatin1String(l.first)).setDisplayLabel(QString::fromUtf8(l.second)).setVisible(true);
    QUkrD->field(QStringLiteral("UKR_CLAIMNO")).setDisplayFormat(QStringLiteral("0"));
    QUkrD->field(QStringLiteral("UKR_TRH")).setRequired(true);
    QUkrD->field(QStringLiteral("UKR_SASE")).setRequired(true);
    // The line number is part of the key and is given by btnAracEkleClick().
    QUkrD->field(QStringLiteral("UKR_SIRA")).setReadOnly(true);

    QAracTip = new Dataset(this);
    QAracTip->setObjectName(QStringLiteral("QAracTip"));
    QAracTip->setSql(QStringLiteral("SELECT MODEL_KOD, MODEL_AD, ORG_TIP FROM MODELKOD ORDER BY MODEL_AD"));
    QAracTip->setReadOnly(true);
    QAracTip->open();
    // Only users of organisation type 1 or 2 get a narrowed model list; for other values the list
    // stays complete.
    if (CurrentUser.org_tip == 1 || CurrentUser.org_tip == 2)
        FilterLookupByOrgType(*QAracTip, QString::number(CurrentUser.org_tip));

    // The helpers name each widget by a prefix and its field, for example edUKR_SASE, cbUKR_STATU
    // or dtUKR_TRH. The three lambdas without a popup capture nothing, so parent and dataset are
    // passed in each time and the same helpers serve report and vehicle.
    const auto edit = [](QWidget *parent, Dataset *d, const char *field) {
        auto *e = new DBEdit(parent);
        e->setObjectName(QStringLiteral("ed") + QLatin1String(field));
        e->setDataBinding(d, QLatin1String(field));
        return e;
    };
    const auto combo = [](QWidget *parent, Dataset *d, const char *field, const char *list) {
        auto *c = new DBComboBox(parent);
        c->setObjectName(QStringLiteral("cb") + QLatin1String(field));
        c->setValueList(QLatin1String(list));
        c->setDataBinding(d, QLatin1String(field));
        return c;
    };
    // Free text with the usual choices offered while typing.
    const auto suggest = [&edit](QWidget *parent, Dataset *d, const char *field, const QStringList &choices) {
        DBEdit *e = edit(parent, d, field);
        auto *c = new QCompleter(choices, e);
        c->setCaseSensitivity(Qt::CaseInsensitive);
        // This mode offers the full list whatever has been typed, so the choices are hints only
        // and the field takes other text too.
        c->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
        e->setCompleter(c);
        return e;
    };
    const auto date = [](QWidget *parent, Dataset *d, const char *field) {
        auto *e = new DBDateEdit(parent);
        e->setObjectName(QStringLiteral("dt") + QLatin1String(field));
        e->setDataBinding(d, QLatin1String(field));
        return e;
    };

    auto *head = new QGridLayout;
    FlowingRows put(this, head, 4);
    auto *bayi = edit(this, QUkr, "UKR_BAYI");
    put(QStringLiteral("Bayi"), bayi);
    put(QStringLiteral("Ükr Sıra No"), edit(this, QUkr, "UKR_ID"));
    put(QStringLiteral("Tarih"), date(this, QUkr, "UKR_TRH"));
    auto *arac = new DBLookupCombo(this);
    arac->setObjectName(QStringLiteral("cbUKR_ARAC"));
    arac->setListSource(QAracTip, QStringLiteral("MODEL_KOD"), QStringLiteral("MODEL_AD"));
    arac->setDataBinding(QUkr, QStringLiteral("UKR_ARAC"));
    put(QStringLiteral("Araç"), arac);
    put(QStringLiteral("Konu"), edit(this, QUkr, "UKR_KONU"), 3);
    lblKayitEden = new QLabel(this);
    lblKayitEden->setObjectName(QStringLiteral("lblKayitEden"));
    put(QStringLiteral("Kayıt Eden"), lblKayitEden);
    put(QStringLiteral("  Statü  "), combo(this, QUkr, "UKR_STATU", "cxUkrStatu"));
    auto *cevper = new DBLookupCombo(this);
    cevper->setObjectName(QStringLiteral("cbUKR_CEVPER"));
    Dataset *persons = DM1().dataset(QStringLiteral("QPerson"));
    // The personnel dataset belongs to the shared data module, so it is opened only when it is not
    // active yet, and the form does not close it.
    if (persons && !persons->isActive()) persons->open();
    cevper->setListSource(persons, QStringLiteral("PERS_ID"), QStringLiteral("PERS_NAME"));
    cevper->setDataBinding(QUkr, QStringLiteral("UKR_CEVPER"));
    put(QStringLiteral("Cevaplayan"), cevper);
    put(QStringLiteral("Cevap Tarihi"), edit(this, QUkr, "UKR_CEVTRH"));
    put(QStringLiteral("Puan"), edit(this, QUkr, "UKR_PUAN"));
    put(QStringLiteral("Tekrar Tipi"), combo(this, QUkr, "UKR_TEKRARTIP", "cxUkrTekrar"));
    put(QStringLiteral("Tekrar Adet"), edit(this, QUkr, "UKR_TEKRARADT"));
    put(QStringLiteral("Yol Durumu"), combo(this, QUkr, "UKR_YOLDRM", "cxUkrYol"));
    put(QStringLiteral("Motor Hızı"), edit(this, QUkr, "UKR_MOTHIZ"));
    put(QStringLiteral("Hava Durumu"), suggest(this, QUkr, "UKR_HAVADRM",
                                               {QStringLiteral("Yağışlı"), QStringLiteral("Güneşli"), QStringLiteral("Karlı"),
                                                QStringLiteral("Nemli")}));
    QStringList temperatures{QStringLiteral("Soğuk"), QStringLiteral("Sıcak"), QStringLiteral("Normal")};
    // Adds the steps -30, -25 and so on up to 45, which are 16 values after the three words.
    for (int t = -30; t <= 45; t += 5) temperatures << QString::number(t);
    put(QStringLiteral("Sıcaklık"), suggest(this, QUkr, "UKR_SICAKLIK", temperatures));
    put(QStringLiteral("Parça Kod"), edit(this, QUkr, "UKR_PARCA"));
    put(QStringLiteral("Bakım Durumu"), combo(this, QUkr, "UKR_BAKIM", "cxUkrBakim"));
    put(QStringLiteral("Bakım Tarihleri"), edit(this, QUkr, "UKR_BAKIMLAR"), 2);
    put(QStringLiteral("Merkez Kod"), edit(this, QUkr, "UKR_MERKOD"));

    tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("tabs"));
    auto *notes = new QWidget(this);
    auto *nl = new QGridLayout(notes);
    const QList<QPair<const char *, const char *>> memos{
        {"UKR_PROB", "Problem"}, {"UKR_NEDEN", "Neden"}, {"UKR_ISLEM", "İşlem"}, {"UKR_EK", "Ek Açıklama"}, {"UKR_CEVAP", "Cevap"}};
    int mi = 0;
    for (const auto &m : memos) {
        auto *box = new QGroupBox(QString::fromUtf8(m.second), notes);
        auto *memo = new DBMemo(box);
        memo->setObjectName(QStringLiteral("memo") + QLatin1String(m.first));
        memo->setDataBinding(QUkr, QLatin1String(m.first));
        (new QVBoxLayout(box))->addWidget(memo);
        // Two memos go side by side, and the fifth fills a row of its own: index 3 lands in row 1,
        // column 1, while index 4 lands in row 2, column 0 and spans both columns.
        nl->addWidget(box, mi / 2, mi % 2, 1, mi == 4 ? 2 : 1);
        ++mi;
    }
    tabs->addTab(notes, QStringLiteral("Açıklamalar"));

    auto *listTab = new QWidget(this);
    auto *ll = new QVBoxLayout(listTab);
    auto *nav = new QHBoxLayout;
    btnAracEkle = ActionButton(listTab, "btnAracEkle", QStringLiteral("+"), [this] { btnAracEkleClick(); });
    btnAracEkle->setToolTip(QStringLiteral("Araç Ekle"));
    btnAracSil = ActionButton(listTab, "btnAracSil", QStringLiteral("-"), [this] { btnAracSilClick(); });
    btnAracSil->setToolTip(QStringLiteral("Araç Sil"));
    nav->addWidget(btnAracEkle);
    nav->addWidget(btnAracSil);
    nav->addStretch(1);
    ll->addLayout(nav);
    gridAraclar = new GridView(listTab, QStringLiteral("gridAraclar"));
    gridAraclar->setModel(new DatasetModel(QUkrD, this));
    gridAraclar->setFooterVisible(true);
    gridAraclar->setFooterSummary(QStringLiteral("UKR_SASE"), SummaryKind::Count, QStringLiteral("0"));
    // Keeps the current row of grid and dataset together, so the vehicle page and the delete
    // button work on the row picked in the grid.
    LinkGridCursor(gridAraclar, QUkrD);
    ll->addWidget(gridAraclar, 1);
    // The order of the pages matters: notes are 0, this list is 1 and the vehicle page is 2.
    // Adding and saving a vehicle switch pages by these numbers.
    tabs->addTab(listTab, QStringLiteral("İKR Listesi"));

    auto *vehicle = new QWidget(this);
    auto *vl = new QGridLayout(vehicle);
    FlowingRows putV(vehicle, vl, 3);
    putV(QStringLiteral("Sıra No"), edit(vehicle, QUkrD, "UKR_SIRA"));
    putV(QStringLiteral("Tarih"), date(vehicle, QUkrD, "UKR_TRH"));
    edSase = edit(vehicle, QUkrD, "UKR_SASE");
    putV(QStringLiteral("Şase No"), edSase);
    putV(QStringLiteral("Araç Tipi"), edit(vehicle, QUkrD, "UKR_ARACTIP"));
    putV(QStringLiteral("Model Kod"), edit(vehicle, QUkrD, "UKR_MODEL"));
    putV(QStringLiteral("Motor No"), edit(vehicle, QUkrD, "UKR_MOTOR"));
    putV(QStringLiteral("Şanzıman"), edit(vehicle, QUkrD, "UKR_SANZIMAN"));
    putV(QStringLiteral("Otpa"), edit(vehicle, QUkrD, "UKR_OTPA"));
    putV(QStringLiteral("Müşteri Kod"), edit(vehicle, QUkrD, "UKR_MUSKOD"));
    putV(QStringLiteral("Müşteri Adı"), edit(vehicle, QUkrD, "UKR_MUSAD"));
    putV(QStringLiteral("Telefon 1"), edit(vehicle, QUkrD, "UKR_MUSTEL1"));
    putV(QStringLiteral("Telefon 2"), edit(vehicle, QUkrD, "UKR_MUSTEL2"));
    putV(QStringLiteral("Satış tarihi"), date(vehicle, QUkrD, "UKR_SATTRH"));
    putV(QStringLiteral("Kullanım Şekli"), combo(vehicle, QUkrD, "UKR_KULSEKLI", "cxUkrKullanim"));
    putV(QStringLiteral("Problem KM"), edit(vehicle, QUkrD, "UKR_PROBKM"));
    putV(QStringLiteral("Problem Tarihi"), date(vehicle, QUkrD, "UKR_PROBTRH"));
    putV(QStringLiteral("İş Emri No"), edit(vehicle, QUkrD, "UKR_IENO"));
    putV(QStringLiteral("Claim No"), edit(vehicle, QUkrD, "UKR_CLAIMNO"));
    putV(QStringLiteral("Personel Kod"), edit(vehicle, QUkrD, "UKR_PER"));
    putV(QStringLiteral("Ek Bilgi"), edit(vehicle, QUkrD, "UKR_EKBILGI"));
    auto *vb = new QHBoxLayout;
    btnAracSakla = ActionButton(vehicle, "btnAracSakla", QStringLiteral("Sakla"), [this] { btnAracSaklaClick(); });
    btnAracVazgec = ActionButton(vehicle, "btnAracVazgec", QStringLiteral("Vazgeç"), [this] { btnAracVazgecClick(); });
    vb->addStretch(1);
    vb->addWidget(btnAracSakla);
    vb->addWidget(btnAracVazgec);
    vl->addLayout(vb, putV.row() + 1, 0, 1, 6);
    vl->setRowStretch(putV.row() + 2, 1);
    tabs->addTab(vehicle, QStringLiteral("Araç Bilgileri"));

    contentLayout()->addLayout(head);
    contentLayout()->addWidget(tabs, 1);
    btnDokuman = addLeftButton("btnDokuman", QStringLiteral("Resim/Döküman"), [this] { btnDokumanClick(); });
    // The document window is an optional hook; without it the button is disabled, and
    // btnDokumanClick() tests the hook again.
    btnDokuman->setEnabled(bool(Neighbours().showDocuments));
    btnSakla = addButton("btnSakla", QStringLiteral("Sakla"), [this] { btnSaklaClick(); });
    btnVazgec = addButton("btnVazgec", QStringLiteral("Vazgeç"), [this] { btnVazgecClick(); });
    btnKapat = addCloseButton();

    QUkr->open();
    // A number that finds no row leads to a new report, just as -1 does. The append has to come
    // before openVehicles(), which reads dealer and number from the current record.
    if (reportNo <= 0 || QUkr->isEmpty()) QUkr->append();
    openVehicles();
}

// Gives 0 as long as the report has no number, since a null value converts to 0.
int TFormUKR::reportNo() const { return QUkr->value(QStringLiteral("UKR_ID")).toInt(); }

// Each assignment of the status records who answered and when.
void TFormUKR::stampAnswer()
{
    // Values can only be set on a record being edited. The two assignments below raise the same
    // change signal, but it reacts to UKR_STATU alone, so they do not call this method again.
    if (!QUkr->isEditing()) return;
    QUkr->setValue(QStringLiteral("UKR_CEVPER"), CurrentUser.per_kod);
    QUkr->setValue(QStringLiteral("UKR_CEVTRH"), AppClock().now());
}

// Reloads the vehicles for the current report and looks up the name of the person who entered it.
// Without a number the query runs with ID -1 and so comes back empty, which still leaves QUkrD
// open for use. It runs at construction and after each save, when a new report has received its
// number.
void TFormUKR::openVehicles()
{
    QUkrD->close();
    QUkrD->setParam(QStringLiteral("BAYI"), QUkr->value(QStringLiteral("UKR_BAYI")));
    QUkrD->setParam(QStringLiteral("ID"), QUkr->value(QStringLiteral("UKR_ID")).isNull() ? -1 : reportNo());
    QUkrD->open();
    lblKayitEden->setText(
        SelectValue(QStringLiteral("SELECT ISCI_ADI FROM ISCIUSTA WHERE SERVIS_KOD = :B AND ISCI_KOD = :K"),
                    {{"B", QUkr->value(QStringLiteral("UKR_BAYI"))}, {"K", QUkr->value(QStringLiteral("UKR_PER"))}}, QString())
            .toString());
}

// Posts the report within a transaction, because beforePost draws the new number there. No error
// is caught here: a DbError leaves the method before the parameters change or the message appears.
void TFormUKR::btnSaklaClick()
{
    if (!QUkr->isEditing()) return;
    PgConnection &db = MainConnection();
    {
        Transaction tx(db);
        QUkr->post();
        tx.commit();
    }
    // A new report was opened with a number that found nothing, such as -1. Once saved as, say,
    // 412, the query has to point at 412 so that reopening it finds this report.
    QUkr->setParam(QStringLiteral("BAYI"), QUkr->value(QStringLiteral("UKR_BAYI")));
    QUkr->setParam(QStringLiteral("ID"), reportNo());
    openVehicles();
    ShowInfo(QStringLiteral("Kayıt saklanmıştır"));
}

// Drops the changes but leaves the form open. For a new report this can leave no record at all,
// which is why btnAracEkleClick() also handles an empty QUkr.
void TFormUKR::btnVazgecClick()
{
    if (QUkr->isEditing()) QUkr->cancel();
}

// Makes sure the report is saved before it appends a vehicle, because the vehicle's key contains
// the report's number. The save also reloads the vehicle list, so the line numbers examined
// further down belong to this report.
void TFormUKR::btnAracEkleClick()
{
    if (QUkr->state() == Dataset::Insert || QUkr->isEmpty()) {
        // A vehicle needs its report: a report that is not saved yet is saved first.
        if (!QUkr->isEditing()) QUkr->append();
        btnSaklaClick();
        // Still editing means the save did not go through, and there is no number to attach a
        // vehicle to.
        if (QUkr->isEditing()) return;
    } else if (QUkr->isEditing()) {
        btnSaklaClick();
    }
    // A vehicle still being entered is stored first, so that its line number counts in the search
    // for the highest one.
    if (QUkrD->isEditing()) QUkrD->post();
    int last = 0;
    for (int r = 0; r < QUkrD->recordCount(); ++r) last = qMax(last, QUkrD->rowValue(r, QStringLiteral("UKR_SIRA")).toInt());
    QUkrD->append();
    QUkrD->setValue(QStringLiteral("UKR_BAYI"), QUkr->value(QStringLiteral("UKR_BAYI")));
    QUkrD->setValue(QStringLiteral("UKR_ID"), reportNo());
    QUkrD->setValue(QStringLiteral("UKR_SIRA"), last + 1);
    QUkrD->setValue(QStringLiteral("UKR_STATU"), 1);
    QUkrD->setValue(QStringLiteral("UKR_TRH"), AppClock().today());
    QUkrD->setValue(QStringLiteral("UKR_PER"), CurrentUser.per_kod);
    // The page is switched first, so that the cursor lands in a visible chassis number field.
    tabs->setCurrentIndex(2);
    edSase->setFocus();
}

// A vehicle that was never saved is dropped without a question, as no stored row is lost. A stored
// one is deleted only after a yes.
void TFormUKR::btnAracSilClick()
{
    if (QUkrD->isEmpty()) return;
    if (QUkrD->state() == Dataset::Insert) {
        QUkrD->cancel();
        return;
    }
    if (!AskYesNo(QStringLiteral("Kayıt Silinsin mi?"))) return;
    QUkrD->deleteRecord();
}

// Returns to the vehicle list even when there was nothing to save. If the post throws, the page is
// not switched and the input stays in view.
void TFormUKR::btnAracSaklaClick()
{
    if (QUkrD->isEditing()) QUkrD->post();
    tabs->setCurrentIndex(1);
}

void TFormUKR::btnAracVazgecClick()
{
    if (QUkrD->isEditing()) QUkrD->cancel();
}

// Documents are filed under dealer and number joined by a slash, for example "NORVA/412". A new
// report has no number yet, so nothing is opened for it.
void TFormUKR::btnDokumanClick()
{
    if (!Neighbours().showDocuments) return;
    if (QUkr->state() == Dataset::Insert) return;
    const QString reference = QUkr->value(QStringLiteral("UKR_BAYI")).toString() + QLatin1Char('/') + QString::number(reportNo());
    Neighbours().showDocuments(108, reference, 0, 0);
}

// Returns the report's number if the dialog was accepted, otherwise 0, which also covers a failure
// while building the form. The number is read before the form is deleted, since it comes from the
// form's dataset.
int ShowQualityReportEditor(const QString &dealerCode, int reportNo)
{
    TFormUKR *f = nullptr;
    try {
        f = new TFormUKR(dealerCode, reportNo);
    } catch (const DbError &e) {
        ShowFailure(e.message());
        return 0;
    }
    const int r = Ui().execDialog(f);
    const int no = f->reportNo();
    delete f;
    return r == QDialog::Accepted ? no : 0;
}

// ------------------------------------------------------------------------------ statement editor

TFormUkrExtreCreate::TFormUkrExtreCreate(const QList<QPair<QString, int>> &reports, int statementNo, QWidget *parent)
    : EditorDialog(parent), m_reports(reports), m_no(statementNo)
{
    setObjectName(QStringLiteral("FormUkrExtreCreate"));
    setWindowTitle(QStringLiteral("FormUkrExtreCreate"));
    resize(900, 640);

    QEx = new Dataset(this);
    QEx->setObjectName(QStringLiteral("QEx"));
    QEx->setSql(QStringLiteral("SELECT * FROM UKREXM WHERE EX_NO = :EX_NO"));
    QEx->setParam(QStringLiteral("EX_NO"), statementNo);
    QEx->describeFields();
    ukrWriteEveryColumn(QEx, QStringLiteral("UKREXM"), {QStringLiteral("EX_NO")});
    QEx->field(QStringLiteral("EX_NO")).setReadOnly(true);
    for (const char *f : {"EX_INS_USER", "EX_UPD_USER", "EX_INS_DATE", "EX_UPD_DATE"}) QEx->field(QLatin1String(f)).setVisible(false);
    QEx->onNewRecord = [](Dataset &d) { d.setValue(QStringLiteral("EX_TRH"), AppClock().today()); };

    QReports = new Dataset(this);
    QReports->setObjectName(QStringLiteral("QReports"));
    // Gets its SQL in openReports(), because the condition depends on whether the statement is
    // new.
    QReports->setReadOnly(true);

    auto *head = new QGridLayout;
    int r = 0;
    const auto put = [&](const QString &caption, QWidget *w) {
        head->addWidget(new QLabel(caption, this), r, 0);
        head->addWidget(w, r++, 1);
    };
    const auto edit = [this](const char *field) {
        auto *e = new DBEdit(this);
        e->setObjectName(QStringLiteral("ed") + QLatin1String(field));
        e->setDataBinding(QEx, QLatin1String(field));
        return e;
    };
    put(QStringLiteral("Ekstre No"), edit("EX_NO"));
    put(QStringLiteral("Ekstre Id"), edit("EX_KOD"));
    auto *trh = new DBDateEdit(this);
    trh->setObjectName(QStringLiteral("dtEX_TRH"));
    trh->setDataBinding(QEx, QStringLiteral("EX_TRH"));
    put(QStringLiteral("Tarih"), trh);
    auto *arac = new DBLookupCombo(this);
    arac->setObjectName(QStringLiteral("cbEX_ARAC"));
    arac->setListSource(DM1().dataset(QStringLiteral("QModelKod")), QStringLiteral("MODEL_KOD"), QStringLiteral("MODEL_AD"));
    arac->setDataBinding(QEx, QStringLiteral("EX_ARAC"));
    put(QStringLiteral("Araç"), arac);
    put(QStringLiteral("Konu"), edit("EX_KONU"));
    auto *memos = new QGridLayout;
    int mi = 0;
    for (const auto &m : {std::pair{"EX_PROB", "Problem"}, std::pair{"EX_NEDEN", "Neden"}, std::pair{"EX_ISLEM", "İşlem"},
                          std::pair{"EX_EK", "Ek Açıklama"}, std::pair{"EX_CEVAP", "Cevap"}}) {
        auto *box = new QGroupBox(QString::fromUtf8(m.second), this);
        auto *memo = new DBMemo(box);
        memo->setObjectName(QStringLiteral("memo") + QLatin1String(m.first));
        memo->setDataBinding(QEx, QLatin1String(m.first));
        (new QVBoxLayout(box))->addWidget(memo);
        // Three memos to a row: index 4 lands in row 1, column 1.
        memos->addWidget(box, mi / 3, mi % 3);
        ++mi;
    }
    gridReports = new GridView(this, QStringLiteral("gridReports"));
    gridReports->setModel(new DatasetModel(QReports, this));
    QVBoxLayout *all = contentLayout();
    all->addLayout(head);
    all->addLayout(memos, 1);
    all->addWidget(gridReports, 1);
    btnYazdir = addLeftButton("btnYazdir", QStringLiteral("Yazdır"), [this] { btnYazdirClick(); });
    btnSakla = addButton("btnSakla", QStringLiteral("Sakla"), [this] { btnSaklaClick(); });
    btnIptal = addButton("btnIptal", QStringLiteral("İptal"), [this] { btnIptalClick(); });
    btnKapat = addCloseButton();

    QEx->open();
    // A number that is not found starts a new statement too. This has to be settled before
    // openReports(), which chooses its condition by the Insert state.
    if (statementNo == -1 || QEx->isEmpty()) QEx->append();
    openReports();
}

// A new statement shows the reports it was made for, an existing one the reports it holds.
void TFormUkrExtreCreate::openReports()
{
    QReports->close();
    QString where;
    if (QEx->state() == Dataset::Insert) {
        QStringList terms;
        // Each report adds one term with its own numbered parameters. Two reports give "(UKR_BAYI
        // = :B0 AND UKR_ID = :I0) OR (UKR_BAYI = :B1 AND UKR_ID = :I1)". Only the index enters the
        // text, the values are bound. Without reports the condition becomes "1 = 0", which keeps
        // the SQL valid and the grid empty.
        for (int i = 0; i < m_reports.size(); ++i) {
            terms << QStringLiteral("(UKR_BAYI = :B%1 AND UKR_ID = :I%1)").arg(i);
            QReports->setParam(QStringLiteral("B%1").arg(i), m_reports[i].first);
            QReports->setParam(QStringLiteral("I%1").arg(i), m_reports[i].second);
        }
        where = terms.isEmpty() ? QStringLiteral("1 = 0") : terms.join(QStringLiteral(" OR "));
    } else {
        where = QStringLiteral("UKR_EXNO = :EXNO");
        QReports->setParam(QStringLiteral("EXNO"), m_no);
    }
    QReports->setSql(QStringLiteral("SELECT UKR_BAYI, UKR_ID, UKR_TRH, UKR_KONU, UKR_CEVAP FROM UKRM WHERE ") + where
                     + QStringLiteral(" ORDER BY UKR_BAYI, UKR_ID"));
    // The SQL was just replaced, so the fields are described again and the captions are set anew
    // each time.
    QReports->describeFields();
    const QList<QPair<const char *, const char *>> labels{
        {"UKR_BAYI", "Bayi"}, {"UKR_ID", "ÜKR No"}, {"UKR_TRH", "Tarih"}, {"UKR_KONU", "Konu"}, {"UKR_CEVAP", "Cevap"}};
    for (const auto &l : labels) QReports->field(QLatin1String(l.first)).setDisplayLabel(QString::fromUtf8(l.second));
    QReports->open();
}

// Saves the header and, for a new statement, stamps its reports in the same transaction, so that
// neither can exist without the other. The statement code is required because it is copied into
// each report. Afterwards the form goes on as the editor of the stored statement.
void TFormUkrExtreCreate::btnSaklaClick()
{
    if (QEx->value(QStringLiteral("EX_KOD")).toString().trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("Ekstre Kodu vermeden saklanamaz"));
        return;
    }
    // A stored statement may not be in edit mode yet, and the stamps below need it. Saving without
    // a change therefore still renews the user and date of the last update.
    if (!QEx->isEditing()) QEx->edit();
    const bool isNew = QEx->state() == Dataset::Insert;
    PgConnection &db = MainConnection();
    try {
        Transaction tx(db);
        if (isNew) {
            // The number is drawn now, under a lock held until the commit.
            const int no = db.exec(QStringLiteral("SELECT YENINO FROM SP_NEW_UKREX_NO()")).value(0, 0).toInt();
            QEx->setValue(QStringLiteral("EX_NO"), no);
            QEx->setValue(QStringLiteral("EX_INS_USER"), ukrUserNumber());
            QEx->setValue(QStringLiteral("EX_INS_DATE"), ServerNow());
            // Runs for a new statement only; later saves write the header alone. A report that
            // already has an answer keeps it, while a NULL or empty one takes the statement's
            // answer.
            for (const auto &[dealer, report] : m_reports)
                db.exec(QStringLiteral("UPDATE UKRM SET UKR_EXNO = :EX_NO, UKR_MERKOD = :EX_KOD, UKR_MERTRH = :EX_TRH, "
                                       "UKR_CEVAP = CASE WHEN COALESCE(UKR_CEVAP, '') = '' THEN :EX_CEVAP ELSE UKR_CEVAP END "
                                       "WHERE UKR_BAYI = :B AND UKR_ID = :I"),
                        {{QStringLiteral("EX_NO"), no},
                         {QStringLiteral("EX_KOD"), QEx->value(QStringLiteral("EX_KOD"))},
                         {QStringLiteral("EX_TRH"), QEx->value(QStringLiteral("EX_TRH"))},
                         {QStringLiteral("EX_CEVAP"), QEx->value(QStringLiteral("EX_CEVAP"))},
                         {QStringLiteral("B"), dealer},
                         {QStringLiteral("I"), report}});
        } else {
            QEx->setValue(QStringLiteral("EX_UPD_USER"), ukrUserNumber());
            QEx->setValue(QStringLiteral("EX_UPD_DATE"), ServerNow());
        }
        QEx->post();
        tx.commit();
    } catch (const DbError &e) {
        // Everything was rolled back; the header stays as typed for another try.
        if (isNew && !QEx->isEditing()) {
            // When the post succeeded but the commit failed, the dataset has left edit mode and
            // shows a row the database does not hold. The input is copied out, the dataset is
            // reopened on -1, which finds no row, and the values go into a fresh Insert. The next
            // try is then treated as a new statement again.
            QVariantMap typed;
            for (const QString &f : QEx->fieldNames()) typed.insert(f, QEx->value(f));
            QEx->close();
            QEx->setParam(QStringLiteral("EX_NO"), -1);
            QEx->open();
            QEx->append();
            // The number is left out because its drawing was rolled back; the next save draws one
            // again. The copied values also replace the defaults of the new record, such as
            // today's date.
            for (auto it = typed.cbegin(); it != typed.cend(); ++it)
                if (it.key() != QLatin1String("EX_NO")) QEx->setValue(it.key(), it.value());
        }
        ShowFailure(e.message());
        return;
    }
    // Reopening by the stored number ends the Insert state. openReports() then reads the reports
    // through UKR_EXNO, and another save updates this statement and does not draw a second number.
    m_no = QEx->value(QStringLiteral("EX_NO")).toInt();
    QEx->close();
    QEx->setParam(QStringLiteral("EX_NO"), m_no);
    QEx->open();
    openReports();
}

// Only Yes discards; No and Cancel both return to the form. The edit is cancelled before the
// rejection, and CreateQualityReportStatement() then returns -1.
void TFormUkrExtreCreate::btnIptalClick()
{
    if (Ui().ask(MsgKind::Confirmation, QStringLiteral("İptal etmek istidiğinizden emin misiniz?"), BtnYesNoCancel) != Answer::Yes)
        return;
    if (QEx->isEditing()) QEx->cancel();
    reject();
}

// Lays the statement out as one "caption: value" line for each header field, then the column
// headings, then one line for each report shown in the grid. The values come from the datasets of
// the form, so nothing is read from the database again.
PrintDocument TFormUkrExtreCreate::statementReport() const
{
    PrintDocument doc;
    doc.title = QStringLiteral("ÜKR Ekstresi");
    const auto text = [this](const char *f) { return QEx->field(QLatin1String(f)).displayText(); };
    doc.columns = {{QStringLiteral("Bayi"), 2}, {QStringLiteral("ÜKR No"), 1}, {QStringLiteral("Tarih"), 1.5},
                   {QStringLiteral("Konu"), 5}};
    for (const auto &[caption, field] : std::initializer_list<std::pair<QString, const char *>>{
             {QStringLiteral("Ekstre No"), "EX_NO"}, {QStringLiteral("Ekstre Id"), "EX_KOD"}, {QStringLiteral("Tarih"), "EX_TRH"},
             {QStringLiteral("Araç"), "EX_ARAC"}, {QStringLiteral("Konu"), "EX_KONU"}, {QStringLiteral("Problem"), "EX_PROB"},
             {QStringLiteral("Neden"), "EX_NEDEN"}, {QStringLiteral("İşlem"), "EX_ISLEM"}, {QStringLiteral("Ek Açıklama"), "EX_EK"},
             {QStringLiteral("Cevap"), "EX_CEVAP"}})
        doc.bands.push_back(PrintBand(PrintBand::Criteria, 0, caption + QStringLiteral(": ") + text(field)));
    doc.bands.push_back(PrintBand(PrintBand::ColumnHeader));
    // The columns are read by position: 0 to 3 are dealer, number, date and subject as ordered in
    // the SELECT of openReports(). Changing that order would put values under the wrong headings.
    // The fifth column, the answer, is not printed.
    for (int r = 0; r < QReports->recordCount(); ++r)
        doc.bands.push_back(PrintBand(PrintBand::Detail, 0, {},
                                      {QReports->rowValue(r, 0).toString(), QReports->rowValue(r, 1).toString(),
                                       FormatDisplayValue(QReports->rowValue(r, 2)), QReports->rowValue(r, 3).toString()}));
    return doc;
}

void TFormUkrExtreCreate::btnYazdirClick() { PreviewDocument(statementReport(), this); }

// With -1 it makes a new statement for the given reports; with an existing number the reports are
// ignored and may be empty. It returns the statement's number when the dialog is accepted and -1
// otherwise, unlike the report editor, which uses 0.
int CreateQualityReportStatement(const QList<QPair<QString, int>> &reports, int statementNo)
{
    TFormUkrExtreCreate *f = nullptr;
    try {
        f = new TFormUkrExtreCreate(reports, statementNo);
    } catch (const DbError &e) {
        ShowFailure(e.message());
        return -1;
    }
    const int r = Ui().execDialog(f);
    const int no = f->statementNo();
    delete f;
    return r == QDialog::Accepted ? no : -1;
}

// ------------------------------------------------------------------------------ statement list

TFormUkrEkstreList::TFormUkrEkstreList(QWidget *parent) : EditorDialog(parent)
{
    // ShowQualityReportStatements() finds an open window by this name, so the two have to stay the
    // same.
    setObjectName(QStringLiteral("FormUkrEkstreList"));
    setWindowTitle(QStringLiteral("FormUkrEkstreList"));
    // The window is shown without waiting for it and no pointer to it is kept, so it has to delete
    // itself when closed.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1000, 560);
    QList_ = new Dataset(this);
    QList_->setObjectName(QStringLiteral("QList"));
    QList_->setSql(QStringLiteral("SELECT EX_NO, EX_KOD, EX_TRH, EX_ARAC, EX_KONU, EX_PROB, EX_NEDEN, EX_ISLEM, EX_EK, EX_CEVAP, "
                                  "EX_INS_USER, EX_INS_DATE, EX_UPD_USER, EX_UPD_DATE FROM UKREXM ORDER BY EX_NO"));
    QList_->setReadOnly(true);
    QList_->describeFields();
    const QList<QPair<const char *, const char *>> labels{
        {"EX_NO", "No"}, {"EX_KOD", "Kod"}, {"EX_TRH", "Tarih"}, {"EX_ARAC", "Araç"}, {"EX_KONU", "Konu"}, {"EX_PROB", "Problem"},
        {"EX_NEDEN", "Neden"}, {"EX_ISLEM", "İşlem"}, {"EX_EK", "Ek Bilgi"}, {"EX_CEVAP", "Cevap"}};
    for (const auto &l : labels) QList_->field(QLatin1String(l.first)).setDisplayLabel(QString::fromUtf8(l.second));
    for (const char *f : {"EX_INS_USER", "EX_INS_DATE", "EX_UPD_USER", "EX_UPD_DATE"}) QList_->field(QLatin1String(f)).setVisible(false);
    grid = DatasetGrid(this, "gridEkstre", QList_, false);
    grid->setBands({{QStringLiteral("Ekstre"), {QStringLiteral("EX_NO"), QStringLiteral("EX_KOD"), QStringLiteral("EX_TRH"),
                                               QStringLiteral("EX_ARAC"), QStringLiteral("EX_KONU")}},
                    {QStringLiteral("Açıklamalar"), {QStringLiteral("EX_PROB"), QStringLiteral("EX_NEDEN"), QStringLiteral("EX_ISLEM"),
                                                    QStringLiteral("EX_EK"), QStringLiteral("EX_CEVAP")}}});
    grid->setViewKind(GridViewKind::Banded);
    contentLayout()->addWidget(grid, 1);
    btnDetay = addLeftButton("btnDetay", QStringLiteral("Detay"), [this] { btnDetayClick(); });
    btnSil = addLeftButton("btnSil", QStringLiteral("Sil"), [this] { btnSilClick(); });
    btnExcel = addLeftButton("btnExcel", QStringLiteral("Excel"), [this] { ExportGrid(QStringLiteral("E"), grid, true); });
    btnKapat = addCloseButton();
    // Opening a statement for change and deleting one (which clears its reports' stamps) need
    // the write right of the quality reports.
    btnDetay->setEnabled(ukrWriter());
    btnSil->setEnabled(ukrWriter());
    // Goes through the button and not straight to the handler: click() has no effect on a disabled
    // button, so a double click obeys the same right.
    connect(grid, &GridView::rowDoubleClicked, this, [this](int) { btnDetay->click(); });
    reread();
}

// Notes the current statement before closing and returns to it after reading again. On the first
// call the dataset is not active, so the value is null and the search is skipped.
void TFormUkrEkstreList::reread()
{
    const QVariant at = QList_->isActive() ? QList_->value(QStringLiteral("EX_NO")) : QVariant();
    QList_->close();
    QList_->open();
    if (!at.isNull()) QList_->locate(QStringLiteral("EX_NO"), at);
}

void TFormUkrEkstreList::btnDetayClick()
{
    if (!ukrWriter() || QList_->isEmpty()) return;
    const int no = QList_->value(QStringLiteral("EX_NO")).toInt();
    if (no == 0) return;
    // No reports are passed, since an existing statement finds its own by number. The list is read
    // again whatever the outcome, because the editor may have saved before it was closed.
    CreateQualityReportStatement({}, no);
    reread();
}

// Asks twice, and anything but Yes stops it. The three changes share one transaction; after an
// error none of them is kept and the list is not read again.
void TFormUkrEkstreList::btnSilClick()
{
    if (!ukrWriter() || QList_->isEmpty()) return;
    const int no = QList_->value(QStringLiteral("EX_NO")).toInt();
    if (no == 0) return;
    if (Ui().ask(MsgKind::Confirmation, QStringLiteral("Ekstreyi silmek istiyormusunuz?"), BtnYesNoCancel) != Answer::Yes) return;
    if (Ui().ask(MsgKind::Confirmation, QStringLiteral("Ekstreyi silmek bilgi kaybıdır, devam etmek istiyormusunuz?"),
                 BtnYesNoCancel)
        != Answer::Yes)
        return;
    PgConnection &db = MainConnection();
    try {
        Transaction tx(db);
        const QVariantMap p{{QStringLiteral("EX_NO"), no}};
        // Frees the reports before the statement goes, so that none is left pointing at a missing
        // number, and they can be put on another statement. UKR_CEVAP is not cleared: an answer
        // taken over from the statement stays with the report.
        db.exec(QStringLiteral("UPDATE UKRM SET UKR_EXNO = NULL, UKR_MERKOD = NULL, UKR_MERTRH = NULL WHERE UKR_EXNO = :EX_NO"), p);
        db.exec(QStringLiteral("DELETE FROM UKREXD WHERE EX_NO = :EX_NO"), p);
        db.exec(QStringLiteral("DELETE FROM UKREXM WHERE EX_NO = :EX_NO"), p);
        tx.commit();
    } catch (const DbError &e) {
        ShowFailure(e.message());
        return;
    }
    // Opened again without a search for the old row, as reread() would do, because that row has
    // just been deleted.
    QList_->close();
    QList_->open();
}

// Keeps to a single window: if one is open, it is restored from a minimised state and brought to
// the front, with its contents left as they are. Otherwise a new one is built, whose constructor
// already reads the list and may therefore throw a DbError.
void ShowQualityReportStatements()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("FormUkrEkstreList")) {
            w->showNormal();
            w->raise();
            w->activateWindow();
            return;
        }
    try {
        auto *f = new TFormUkrEkstreList;
        f->show();
        f->raise();
    } catch (const DbError &e) {
        ShowFailure(e.message());
    }
}
