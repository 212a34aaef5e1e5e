/*
 * Edits one offer as a header row in TEKLIFM with its part and labour lines in TEKLIFD, both
 * cached in memory until they are saved together. Lines come from the stock and labour searches, a
 * service package or another offer. Those actions first call prepareLineChange, look for the code
 * among the existing lines and hand new ones to appendLine. Posting a line computes its amounts
 * with CalcOfferLine, and runTotals posts all lines again and sums them into the header before a
 * save. Printing works on a saved offer only and takes its captions and columns from a text
 * template that the design dialog edits.
 */
#include "sales/after_sales_offer.h"

#include "core/app/application.h"
#include "core/data/value_lists.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/db/sql_search.h"
#include "core/dm/data_module.h"
#include "core/export/grid_export.h"
#include "core/forms/form_building.h"
#include "core/grid/grid_cells.h"
#include "core/grid/grid_view.h"
#include "core/print/report_print.h"
#include "core/print/stored_template.h"
#include "core/runtime/personnel_code.h"
#include "core/runtime/runtime_state.h"
#include "core/ui/data_editors.h"
#include "core/ui/lookup_helpers.h"
#include "core/ui/save_datasets.h"
#include "core/ui/ui_service.h"
#include "parts/parts_services.h"
#include "sales/sales_services.h"
#include "workshop/workshop_services.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeView>

// First line of a template in this format. OfferTemplateText writes it, and the calls that read or
// store a template pass it along, so a changed mark would no longer fit the templates already
// stored.
const QString kOfferTemplateMark = QStringLiteral("#TEKLIF");

namespace {

// Code and type together are the key of the stored template. Printing and the design dialog must
// use the same pair, otherwise a saved design would not reach the printout.
const QString kTemplateCode = QStringLiteral("TEKLIF");
const QString kTemplateType = QStringLiteral("T");
const QString kUnsavedPrint = QStringLiteral("Yaptığınız Değişikliği Saklayın yada İptal Ediniz!");

// Columns written by the header's INSERT and UPDATE. TEK_NO must stay first: the UPDATE is built
// from mid(1), which drops the key from its SET list. The header is read with SELECT *, so a table
// column absent from this list is loaded but not written back.
const QStringList &headerColumns()
{
    static const QStringList c{
        QStringLiteral("TEK_NO"),       QStringLiteral("TEK_TRH"),        QStringLiteral("TEK_PERS_ID"),   QStringLiteral("ORG_TIP"),
        QStringLiteral("MUS_ID"),       QStringLiteral("MUS_ADI1"),       QStringLiteral("MUS_ADI2"),      QStringLiteral("MODEL"),
        QStringLiteral("KM"),           QStringLiteral("ISK_YP"),         QStringLiteral("ISK_ISC"),       QStringLiteral("ISK_DGR1"),
        QStringLiteral("ISK_DGR2"),     QStringLiteral("TEK_ISKYUZ"),     QStringLiteral("TEK_BRUT"),      QStringLiteral("TEK_KALEMISKTUT"),
        QStringLiteral("TEK_ISKYUZDTUT"), QStringLiteral("TEK_ISKTUT"),   QStringLiteral("TEK_ARATOP"),    QStringLiteral("TEK_KDVTUT"),
        QStringLiteral("TEK_NETTUT"),   QStringLiteral("TEK_STATU"),      QStringLiteral("UPD_USER"),      QStringLiteral("UPD_DATE"),
        QStringLiteral("TEK_ACIK"),     QStringLiteral("TEK_NOT"),        QStringLiteral("TEK_TIP"),       QStringLiteral("MUS_VNO"),
        QStringLiteral("MODEL_YILI"),   QStringLiteral("MER_FAT_ISC"),    QStringLiteral("MER_FAT_YP"),    QStringLiteral("MER_FAT_DGR1"),
        QStringLiteral("MER_FAT_DGR2")};
    return c;
}

// Columns written for a line. Unlike the header, the whole list goes into the UPDATE, key columns
// included, while the WHERE part finds the row by the OLD_ values of TEKD_TEKNO and TEKD_SIRA.
const QStringList &lineColumns()
{
    static const QStringList c{QStringLiteral("TEKD_TEKNO"),  QStringLiteral("TEKD_SIRA"),    QStringLiteral("TEKD_PI"),
                               QStringLiteral("TEKD_PINO"),   QStringLiteral("TEKD_PIKOD"),   QStringLiteral("TEKD_PIAD"),
                               QStringLiteral("TEKD_MIKTAR"), QStringLiteral("TEKD_BRFIYAT"), QStringLiteral("TEKD_ISK"),
                               QStringLiteral("TEKD_KDV"),    QStringLiteral("TEKD_GARANTI"), QStringLiteral("TEKD_TUTAR"),
                               QStringLiteral("TEKD_ISKTUT"), QStringLiteral("TEKD_GERTUT"),  QStringLiteral("TEKD_KDVTUT")};
    return c;
}

// Builds the statement with parameters named like their columns, for example table T with A and B
// gives INSERT INTO T (A, B) VALUES (:A, :B). The dataset can then fill them by field name.
QString insertSql(const QString &table, const QStringList &cols)
{
    QStringList params;
    for (const QString &c : cols) params << QLatin1Char(':') + c;
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, cols.join(u", "), params.join(u", "));
}

// For table T, columns B and C and key A this gives UPDATE T SET B = :B, C = :C WHERE A = :OLD_A.
// The OLD_ prefix keeps the key value used for finding the row apart from a new value of the same
// column in SET.
QString modifySql(const QString &table, const QStringList &cols, const QStringList &keys)
{
    QStringList sets, where;
    for (const QString &c : cols) sets << c + QStringLiteral(" = :") + c;
    for (const QString &k : keys) where << k + QStringLiteral(" = :OLD_") + k;
    return QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(table, sets.join(u", "), where.join(u" AND "));
}

double num(const QVariant &v)
{
    return v.isNull() ? 0.0 : v.toDouble();
}

// A null becomes an empty string, so callers can test isEmpty() alone. Trimming also lets codes
// padded with blanks compare equal.
QString text(const QVariant &v)
{
    return v.toString().trimmed();
}

QString lowerTr(const QString &s)
{
    static const QLocale tr(QLocale::Turkish, QLocale::Turkey);
    return tr.toLower(s);
}

QString money(double v)
{
    return FormatDisplayValue(v, QStringLiteral("#,##0.00"));
}

// Registers the value lists that the lines grid refers to by name. The static flag makes each
// later editor return at once, since the lists are shared through the ValueLists instance.
void registerOfferLists()
{
    static bool done = false;
    if (done) return;
    done = true;
    auto &v = ValueLists::instance();
    v.put(QStringLiteral("cxTeklifPI"),
          ValueLists::pairs({{QStringLiteral("P"), QStringLiteral("Parça")}, {QStringLiteral("I"), QStringLiteral("İşçilik")}}));
    // Only "M" is charged to the customer; the other codes make a line free of charge.
    v.put(QStringLiteral("cxTeklifGaranti"),
          ValueLists::pairs({{QStringLiteral("M"), QStringLiteral("M")}, {QStringLiteral("A"), QStringLiteral("A")},
                             {QStringLiteral("B"), QStringLiteral("B")}, {QStringLiteral("W"), QStringLiteral("W")},
                             {QStringLiteral("S"), QStringLiteral("S")}, {QStringLiteral("D"), QStringLiteral("D")}}));
}

} // namespace

// ---------------------------------------------------------------- amounts

OfferLineFigures CalcOfferLine(double quantity, double unitPrice, double discountPct, double vatPct, const QString &chargeCode,
                               double headerPct)
{
    // Worked example: 3 pieces at 19.99, line discount 10, VAT 20, header discount 5. The amount
    // is 59.97, the line discount 5.997 rounds to 6.00, and the header discount is 5 % of 53.97,
    // rounded to 2.70. That makes 8.70 discount, 51.27 net and 10.25 VAT.
    OfferLineFigures f;
    // An empty code also gives 0, not just the other letters. Every later figure derives from this
    // amount, so discounts, net and VAT of such a line become 0 as well.
    f.amount = chargeCode.trimmed() == QLatin1String("M") ? quantity * unitPrice : 0.0;
    f.lineDiscount = RoundTo2(discountPct / 100.0 * f.amount);
    // The header percentage applies to what the line discount leaves, not to the gross amount.
    // With 100.00, 10 % and 5 % the discounts are 10.00 and 4.50, together 14.50 and not 15.00.
    f.headerDiscount = RoundTo2((f.amount - f.lineDiscount) * headerPct / 100.0);
    f.discount = f.lineDiscount + f.headerDiscount;
    f.net = f.amount - f.discount;
    // VAT is taken after both discounts and rounded for each line, so the offer's VAT is a sum of
    // rounded values.
    f.vat = RoundTo2(f.net / 100.0 * vatPct);
    return f;
}

// Adds up figures that CalcOfferLine has already rounded and applies no percentage to a sum, so
// the header agrees with its lines to the cent. Three lines of 0.33 net at 20 % give 0.07 VAT
// each, 0.21 together, while 20 % of 0.99 would round to 0.20.
OfferTotals SumOfferLines(const QList<OfferLineFigures> &lines)
{
    OfferTotals t;
    for (const OfferLineFigures &l : lines) {
        t.brut += l.amount;
        t.lineDiscounts += l.lineDiscount;
        t.headerDiscounts += l.headerDiscount;
        t.vat += l.vat;
    }
    t.discounts = t.lineDiscounts + t.headerDiscounts;
    // Subtotal means after both discounts and before VAT. For a single line of 59.97 with 8.70
    // discount and 10.25 VAT it is 51.27, and the total is 61.52.
    t.subtotal = t.brut - t.lineDiscounts - t.headerDiscounts;
    t.total = t.subtotal + t.vat;
    return t;
}

// ---------------------------------------------------------------- print template

const QList<std::pair<QString, QString>> &OfferPrintFields()
{
    // Decides which line fields a template may print: the parser drops a column whose field is not
    // listed here. It also sets the row order of the design table. The list is static, so
    // references to its entries stay valid after the call.
    static const QList<std::pair<QString, QString>> f{
        {QStringLiteral("TEKD_SIRA"), QStringLiteral("Sn.")},
        {QStringLiteral("TEKD_PI"), QStringLiteral("P/İ")},
        {QStringLiteral("TEKD_PIKOD"), QStringLiteral("Parça/İşçilik Kodu")},
        {QStringLiteral("TEKD_PIAD"), QStringLiteral("Açıklama")},
        {QStringLiteral("TEKD_MIKTAR"), QStringLiteral("Miktar")},
        {QStringLiteral("TEKD_BRFIYAT"), QStringLiteral("Birim Fiyat")},
        {QStringLiteral("TEKD_ISK"), QStringLiteral("İskonto")},
        {QStringLiteral("TEKD_KDV"), QStringLiteral("KDV %")},
        {QStringLiteral("TEKD_TUTAR"), QStringLiteral("Tutar")},
        {QStringLiteral("TEKD_ISKTUT"), QStringLiteral("İskonto Tutar")},
        {QStringLiteral("TEKD_GERTUT"), QStringLiteral("Net Tutar")}};
    return f;
}

OfferPrintTemplate DefaultOfferTemplate()
{
    // These values are the starting point of ParseOfferTemplate, so they also fill in for captions
    // that a stored template leaves out.
    OfferPrintTemplate t;
    t.title = QStringLiteral("FİLO BAKIM TEKLİFİ");
    // The placeholder stays in the template text and is replaced with the firm name only while
    // printing.
    t.distributor = QStringLiteral("{FIRMA}");
    t.capNo = QStringLiteral("Teklif No");
    t.capDate = QStringLiteral("Tarih");
    t.capCustomerId = QStringLiteral("Müşteri Id");
    t.capCustomer = QStringLiteral("Müşteri Adı");
    t.capModel = QStringLiteral("Araç Model");
    t.capKm = QStringLiteral("Bakım Km");
    t.capBrut = QStringLiteral("Toplam");
    t.capDiscount = QStringLiteral("İskonto");
    t.capSubtotal = QStringLiteral("Ara Toplam");
    t.capVat = QStringLiteral("KDV Tutar");
    t.capTotal = QStringLiteral("Genel Toplam");
    // The widths add up to 180 mm, the same as the 150 and 30 mm of the totals block in
    // btnYazdirClick, so amounts and totals end at the same right edge. Keep the two in step when
    // changing a width.
    t.columns = {{QStringLiteral("TEKD_PIKOD"), QStringLiteral("Parça/İşçilik Kodu"), 34},
                 {QStringLiteral("TEKD_PIAD"), QStringLiteral("Açıklama"), 62},
                 {QStringLiteral("TEKD_MIKTAR"), QStringLiteral("Miktar"), 18},
                 {QStringLiteral("TEKD_BRFIYAT"), QStringLiteral("Birim Fiyat"), 24},
                 {QStringLiteral("TEKD_ISK"), QStringLiteral("İskonto"), 16},
                 {QStringLiteral("TEKD_TUTAR"), QStringLiteral("Tutar"), 26}};
    return t;
}

namespace {

// The header and total captions by their template keys.
QList<std::pair<QString, QString OfferPrintTemplate::*>> captionKeys()
{
    // Pairing each key with a pointer to its member lets the parser, the text writer and the
    // design dialog loop over one table, so a new caption is picked up by all three. Keys must be
    // upper case here, because the parser converts what it reads to upper case before comparing.
    return {{QStringLiteral("BASLIK"), &OfferPrintTemplate::title},
            {QStringLiteral("DAGITICI"), &OfferPrintTemplate::distributor},
            {QStringLiteral("TEKLIF_NO"), &OfferPrintTemplate::capNo},
            {QStringLiteral("TARIH"), &OfferPrintTemplate::capDate},
            {QStringLiteral("MUSTERI_ID"), &OfferPrintTemplate::capCustomerId},
            {QStringLiteral("MUSTERI_ADI"), &OfferPrintTemplate::capCustomer},
            {QStringLiteral("ARAC_MODEL"), &OfferPrintTemplate::capModel},
            {QStringLiteral("BAKIM_KM"), &OfferPrintTemplate::capKm},
            {QStringLiteral("TOPLAM"), &OfferPrintTemplate::capBrut},
            {QStringLiteral("ISKONTO"), &OfferPrintTemplate::capDiscount},
            {QStringLiteral("ARA_TOPLAM"), &OfferPrintTemplate::capSubtotal},
            {QStringLiteral("KDV_TUTAR"), &OfferPrintTemplate::capVat},
            {QStringLiteral("GENEL_TOPLAM"), &OfferPrintTemplate::capTotal}};
}

// Compares exactly, so the caller has to pass the field name in upper case.
bool knownPrintField(const QString &field)
{
    for (const auto &[f, c] : OfferPrintFields())
        if (f == field) return true;
    return false;
}

} // namespace

// Reads KEY=value lines over the built-in template, so a key missing from the text keeps its
// default. A line such as "KOLON=tekd_miktar;Adet;12,5" becomes a column for TEKD_MIKTAR with the
// caption Adet, 12.5 mm wide.
OfferPrintTemplate ParseOfferTemplate(const QString &templ)
{
    OfferPrintTemplate t = DefaultOfferTemplate();
    bool columnsGiven = false;
    QList<OfferPrintColumn> columns;
    const auto keys = captionKeys();
    for (const QString &raw : TemplateBody(templ, kOfferTemplateMark).split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        // Only the first equals sign splits the line, so a value may contain more of them:
        // "BASLIK=A=B" sets the title to "A=B".
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // The test eq <= 0 covers both a line without an equals sign, where indexOf gives -1, and
        // one that starts with it and so has no key.
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || eq <= 0) continue;
        // QString::toUpper does not follow the system language. A key typed as "baslik" becomes
        // BASLIK even on a Turkish system, where language rules would give a dotted İ that matches
        // no key.
        const QString key = line.left(eq).trimmed().toUpper();
        const QString value = line.mid(eq + 1).trimmed();
        if (key == QLatin1String("KOLON")) {
            // Set before the field name is checked: a single KOLON line is enough to replace the
            // built-in columns as a whole, even if its own field turns out to be unknown.
            columnsGiven = true;
            const QStringList parts = value.split(QLatin1Char(';'));
            const QString field = parts.value(0).trimmed().toUpper();
            if (!knownPrintField(field)) continue;
            // value() returns an empty string for a part that is not there, so "KOLON=TEKD_PI"
            // gives an empty caption and keeps the width of 20 set here.
            OfferPrintColumn c{field, parts.value(1).trimmed(), 20};
            bool ok = false;
            const double w = parts.value(2).trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
            // A width that is no number, zero or negative leaves the 20 mm in place, and anything
            // above 250 is cut to 250, the upper limit of the design dialog too.
            if (ok && w > 0) c.widthMm = std::min(w, 250.0);
            columns << c;
            continue;
        }
        // A key that is not in the table has no effect. A known key with nothing after the equals
        // sign sets an empty caption, and if a key is repeated the last one wins.
        for (const auto &[k, member] : keys)
            if (k == key) t.*member = value;
    }
    // The columns are collected apart and swapped in at the end. Adding them to t.columns during
    // the loop would leave the built-in ones in front.
    if (columnsGiven) t.columns = columns;
    return t;
}

// The counterpart of ParseOfferTemplate: the mark, then one line per caption, then one KOLON line
// per column in print order, such as "KOLON=TEKD_MIKTAR;Miktar;18". QString::number writes a
// decimal point on every system.
QString OfferTemplateText(const OfferPrintTemplate &t)
{
    QStringList lines{kOfferTemplateMark};
    for (const auto &[k, member] : captionKeys()) lines << k + QLatin1Char('=') + t.*member;
    for (const OfferPrintColumn &c : t.columns)
        lines << QStringLiteral("KOLON=%1;%2;%3").arg(c.field, c.caption, QString::number(c.widthMm));
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// ---------------------------------------------------------------- the editor

TFormTeklif::TFormTeklif(int mode, int customerId, double offerNo, QWidget *parent) : EditorDialog(parent)
{
    RegisterOrganisationLists();
    // Must come before buildLayout, whose grid columns name cxTeklifPI and cxTeklifGaranti.
    registerOfferLists();
    setObjectName(QStringLiteral("FormTeklif"));
    setWindowTitle(QStringLiteral("Filo Bakım Teklifi"));
    resize(1250, 860);
    // The write permission for the whole editor. The dataset hooks, the button states and the
    // actions that change data all test this flag, so a new action that changes data has to test
    // it too.
    m_write = CurrentUser.diger09 == QLatin1String("Y");
    PgConnection *c = &MainConnection();

    // Persons and models are loaded in full once. filterLookups later narrows them for the chosen
    // organisation without running these queries again.
    QPerson = new Dataset(c, this);
    QPerson->setObjectName(QStringLiteral("QPerson"));
    QPerson->setSql(QStringLiteral("SELECT PERS_ID, PERS_NAME, PERS_ORG, AKTIF FROM PERSONEL ORDER BY PERS_NAME"));
    QPerson->open();
    QModelKod = new Dataset(c, this);
    QModelKod->setObjectName(QStringLiteral("QModelKod"));
    QModelKod->setSql(QStringLiteral("SELECT MODEL_KOD, MODEL_AD, ORG_TIP FROM MODELKOD ORDER BY MODEL_KOD"));
    QModelKod->open();

    // The header: written with the lines by "Sakla".
    QTeklifM = new Dataset(c, this);
    QTeklifM->setObjectName(QStringLiteral("QTeklifM"));
    QTeklifM->setSql(QStringLiteral("SELECT * FROM TEKLIFM WHERE TEK_NO = :TEK_NO"));
    QTeklifM->setInsertSql(insertSql(QStringLiteral("TEKLIFM"), headerColumns()));
    QTeklifM->setModifySql(modifySql(QStringLiteral("TEKLIFM"), headerColumns().mid(1), {QStringLiteral("TEK_NO")}));
    QTeklifM->setCachedUpdates(true);
    QTeklifM->setParam(QStringLiteral("TEK_NO"), -1);
    // The exception is what stops the edit; the message alone would not. It covers callers that go
    // straight to edit() on the header.
    QTeklifM->beforeEdit = [this](Dataset &) {
        if (!m_write) {
            ShowError(QStringLiteral("Değiştirme yetkiniz yok!"));
            throw SilentAbort();
        }
    };
    QTeklifM->beforePost = [](Dataset &d) {
        // Stamps user and time only on a row that already exists in the database. A new row that
        // is posted and then edited again before the save is in state Edit too, but its row status
        // is still Inserted, so it gets no change stamp.
        if (d.state() == Dataset::Edit && d.rowStatus(d.recNo()) != Dataset::RowStatus::Inserted) {
            d.setValue(QStringLiteral("UPD_USER"), CurrentUser.login.left(32));
            d.setValue(QStringLiteral("UPD_DATE"), ServerNow());
        }
    };
    connect(QTeklifM, &Dataset::stateChanged, this, [this](Dataset::State) { updateState(); });
    // The person and model lists depend on the organisation, so they are filtered again as soon as
    // ORG_TIP changes. No other header field affects them.
    connect(QTeklifM, &Dataset::fieldValueChanged, this, [this](Field *f) {
        if (f->name() == QLatin1String("ORG_TIP")) RunGuarded([this] { filterLookups(); });
    });

    // The lines: kept in memory until "Sakla".
    QTeklifD = new Dataset(c, this);
    QTeklifD->setObjectName(QStringLiteral("QTeklifD"));
    QTeklifD->setSql(QStringLiteral("SELECT * FROM TEKLIFD WHERE TEKD_TEKNO = :TEK_NO ORDER BY TEKD_SIRA"));
    QTeklifD->setInsertSql(insertSql(QStringLiteral("TEKLIFD"), lineColumns()));
    QTeklifD->setModifySql(
        modifySql(QStringLiteral("TEKLIFD"), lineColumns(), {QStringLiteral("TEKD_TEKNO"), QStringLiteral("TEKD_SIRA")}));
    QTeklifD->setDeleteSql(
        QStringLiteral("DELETE FROM TEKLIFD WHERE TEKD_TEKNO = :OLD_TEKD_TEKNO AND TEKD_SIRA = :OLD_TEKD_SIRA"));
    QTeklifD->setCachedUpdates(true);
    // buildLayout opens the lines before an offer is chosen, so the parameter needs a value by
    // then. The value -1 is also what offerNo() returns when there is no offer.
    QTeklifD->setParam(QStringLiteral("TEK_NO"), -1);
    // Both fields live in memory only: lineColumns leaves them out, so the INSERT and UPDATE do
    // not mention them.
    QTeklifD->addCalculatedField(QStringLiteral("ISK_BRFIYAT"), QMetaType::Double);
    QTeklifD->addCalculatedField(QStringLiteral("ISK_TUTAR"), QMetaType::Double);
    // Example: 3 pieces at 200 with 15 % discount show 170 per unit and 510 in all. Only the
    // line's own discount counts here, not the header percentage or the charge code, so these
    // values can differ from the stored net amount.
    QTeklifD->onCalcFields = [](Dataset &d) {
        // Display only: the discounted unit price and amount, unrounded.
        const double unit = (100.0 - num(d.value(QStringLiteral("TEKD_ISK")))) * num(d.value(QStringLiteral("TEKD_BRFIYAT"))) / 100.0;
        d.setValue(QStringLiteral("ISK_BRFIYAT"), unit);
        d.setValue(QStringLiteral("ISK_TUTAR"), num(d.value(QStringLiteral("TEKD_MIKTAR"))) * unit);
    };
    QTeklifD->onNewRecord = [this](Dataset &d) {
        int next = 1;
        for (int i = 0; i < d.recordCount(); ++i) next = std::max(next, d.rowValue(i, QStringLiteral("TEKD_SIRA")).toInt() + 1);
        // The prefix this-> is needed because the constructor has a parameter called offerNo that
        // would hide the method.
        d.setValue(QStringLiteral("TEKD_TEKNO"), this->offerNo());
        d.setValue(QStringLiteral("TEKD_SIRA"), next);
        // appendLine sets no charge code and relies on this default, which lets a new line count
        // with its full amount.
        d.setValue(QStringLiteral("TEKD_GARANTI"), QStringLiteral("M"));
    };
    // Changing or deleting a line also puts the header into edit, because the header holds the
    // totals and has to be saved with the lines. Appending has no such hook, so the actions that
    // add lines get the same effect from prepareLineChange, and startNew has a header open
    // already.
    const auto lineChange = [this](Dataset &) {
        if (!m_write) throw SilentAbort();
        if (!QTeklifM->isEditing()) QTeklifM->edit();
    };
    QTeklifD->beforeEdit = lineChange;
    QTeklifD->beforeDelete = lineChange;
    // Runs on every post, whether a cell was typed or code set the values, so a line cannot be
    // posted with amounts from an earlier quantity or price.
    QTeklifD->beforePost = [this](Dataset &d) { computeLine(d); };
    connect(QTeklifD, &Dataset::currentRowChanged, this, [this](int) { updateState(); });
    connect(QTeklifD, &Dataset::stateChanged, this, [this](Dataset::State) { updateState(); });

    // These two get their SQL from stockSearch and labourSearch. Until the first search they have
    // no current row, which addStockLine and addLabourLine check.
    QStok = new Dataset(c, this);
    QStok->setObjectName(QStringLiteral("QStok"));
    QFrt = new Dataset(c, this);
    QFrt->setObjectName(QStringLiteral("QFrt"));

    // Has to come after the datasets exist, since editors and grids are bound to them, and before
    // an offer is opened, since filterLookups reloads the two combos created here.
    buildLayout();
    if (!m_write) {
        QTeklifM->setReadOnly(true);
        QTeklifD->setReadOnly(true);
    }

    // Mode 0 opens an existing offer and falls back to an empty new one if the number is not
    // found. Any other mode starts a new offer for the customer, and offerNo is then the offer to
    // copy from, with zero or less meaning no copy. If startNew refuses for lack of permission,
    // m_ready is not set and the editor is not shown.
    if (mode == 0) {
        openOffer(offerNo);
        if (QTeklifM->hasCurrentRow()) m_ready = true;
        else startNew(0, -1);
    } else {
        startNew(customerId, offerNo);
    }
    setCloseRule([this] { return closeRule(); });
    updateState();
}

// Returns -1 when the header is closed or has no row. isEditing() is tested as well so that a row
// just being appended counts. Numbers are doubles here, which hold whole numbers exactly up to
// 2^53.
double TFormTeklif::offerNo() const
{
    return QTeklifM->isActive() && (QTeklifM->hasCurrentRow() || QTeklifM->isEditing()) ? num(QTeklifM->value(QStringLiteral("TEK_NO")))
                                                                                       : -1;
}

// Gives 0 when the header is closed or ORG_TIP is empty. Callers read 0 as "not chosen": the lists
// then show both organisations and partPrice returns no price.
int TFormTeklif::organisation() const
{
    return QTeklifM->isActive() ? QTeklifM->value(QStringLiteral("ORG_TIP")).toInt() : 0;
}

void TFormTeklif::buildLayout()
{
    QVBoxLayout *lay = contentLayout();
    auto *head = new QGridLayout;
    lay->addLayout(head);
    // readOnly locks only the editor, not the field, so code such as runTotals can still write the
    // amounts that the user sees but may not type.
    const auto edit = [this](const char *field, bool readOnly = false) {
        auto *e = BoundEditor<DBEdit>(this, QByteArray(QByteArray("ed") + field).constData(), QTeklifM, field);
        if (readOnly) e->link().setReadOnly(true);
        return e;
    };
    // A logical column takes two grid columns, the label at col * 2 and the field after it, so
    // column 3 uses 6 and 7. The customer name in column 1 spans three, grid columns 3 to 5, and
    // ends just before the label in 6.
    const auto put = [head](int r, int col, const QString &caption, QWidget *w, int span = 1) {
        head->addWidget(new QLabel(caption), r, col * 2);
        head->addWidget(w, r, col * 2 + 1, 1, span);
    };
    put(0, 0, QStringLiteral("Teklif No"), edit("TEK_NO", true));
    auto *edTrh = BoundEditor<DBDateEdit>(this, "edTEK_TRH", QTeklifM, "TEK_TRH");
    put(0, 1, QStringLiteral("Tarih"), edTrh);
    cbOrg = BoundCombo(this, "cbORG_TIP", QTeklifM, "ORG_TIP", QStringLiteral("cxOrg"));
    put(0, 2, QStringLiteral("Organizasyon"), cbOrg);
    cbPersonel = BoundEditor<DBLookupCombo>(this, "cbTEK_PERS_ID", QTeklifM, "TEK_PERS_ID");
    cbPersonel->setListSource(QPerson, QStringLiteral("PERS_ID"), QStringLiteral("PERS_NAME"));
    put(0, 3, QStringLiteral("Hazırlayan"), cbPersonel);

    auto *cust = new QHBoxLayout;
    cust->addWidget(edit("MUS_ID", true), 1);
    btnMusteriSec = ActionButton(this, "btnMusteriSec", QStringLiteral("Müşteri Seç"), [this] { btnMusteriSecClick(); });
    cust->addWidget(btnMusteriSec);
    auto *custW = new QWidget(this);
    custW->setLayout(cust);
    cust->setContentsMargins(0, 0, 0, 0);
    put(1, 0, QStringLiteral("Müşteri Id"), custW);
    put(1, 1, QStringLiteral("Müşteri Adı"), edit("MUS_ADI1", true), 3);
    put(1, 3, QStringLiteral("Ünvan Devamı"), edit("MUS_ADI2", true));
    cbModel = BoundEditor<DBLookupCombo>(this, "cbMODEL", QTeklifM, "MODEL");
    cbModel->setListSource(QModelKod, QStringLiteral("MODEL_KOD"), QStringLiteral("MODEL_KOD;MODEL_AD"));
    put(2, 0, QStringLiteral("Araç Model"), cbModel);
    put(2, 1, QStringLiteral("KM"), edit("KM"));
    auto *cbOnay = BoundEditor<DBCheckBox>(this, "cbTEK_STATU", QTeklifM, "TEK_STATU");
    cbOnay->setText(QStringLiteral("Teklif Onay"));
    cbOnay->setValues(1, 0);
    head->addWidget(cbOnay, 2, 5);
    put(3, 0, QStringLiteral("YP İsk"), edit("ISK_YP"));
    put(3, 1, QStringLiteral("İşçilik İsk"), edit("ISK_ISC"));
    put(3, 2, QStringLiteral("Yağ İsk"), edit("ISK_DGR1"));
    btnIsontoUygula = ActionButton(this, "btnIsontoUygula", QStringLiteral("İsonto Uygula"), [this] { btnIsontoUygulaClick(); });
    head->addWidget(btnIsontoUygula, 3, 6);
    put(4, 0, QStringLiteral("Brüt Tutar"), edit("TEK_BRUT", true));
    put(4, 1, QStringLiteral("İskonto Tutar"), edit("TEK_ISKTUT", true));
    put(4, 2, QStringLiteral("Net Tutar"), edit("TEK_ARATOP", true));
    put(5, 0, QStringLiteral("KDV Tutar"), edit("TEK_KDVTUT", true));
    put(5, 1, QStringLiteral("Genel Toplam"), edit("TEK_NETTUT", true));
    btnNetHesap = ActionButton(this, "btnNetHesap", QStringLiteral("Net Hesap Güncelle"), [this] { btnNetHesapClick(); });
    head->addWidget(btnNetHesap, 5, 6);
    // The odd grid columns hold the fields, so they take the extra width while the labels keep
    // theirs.
    for (int col : {1, 3, 5, 7}) head->setColumnStretch(col, 1);

    // Lines panel.
    auto *bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("Aranan Kod")));
    edArananKod = new QLineEdit(this);
    edArananKod->setObjectName(QStringLiteral("edArananKod"));
    bar->addWidget(edArananKod);
    bar->addWidget(new QLabel(QStringLiteral("Aranan Ad")));
    edArananAd = new QLineEdit(this);
    edArananAd->setObjectName(QStringLiteral("edArananAd"));
    bar->addWidget(edArananAd);
    connect(edArananKod, &QLineEdit::returnPressed, this, Guarded([this] { findLine(false, edArananKod->text()); }));
    connect(edArananAd, &QLineEdit::returnPressed, this, Guarded([this] { findLine(true, edArananAd->text()); }));
    bar->addStretch(1);
    btnKart = AddFormButton(this, bar, "btnKart", QStringLiteral("İşç./YP.Kartı"), [this] { btnKartClick(); });
    btnStokListesi = AddFormButton(this, bar, "btnStokListesi", QStringLiteral("Stok Listesi"), [] { ShowStockList(0); });
    // Opens the list for looking things up only: the operation returned in r is dropped and no
    // line is added.
    btnIscilikListesi = AddFormButton(this, bar, "btnIscilikListesi", QStringLiteral("İşçilik Listesi"), [] {
        TDonPara r;
        PickLabourOperation(0, r);
    });
    btnParcaFyt = AddFormButton(this, bar, "btnParcaFyt", QStringLiteral("Parça Fyt Güncelle"), [this] { btnParcaFytClick(); });
    lay->addLayout(bar);

    // Opened with the -1 from the constructor so that the dataset has its columns, though no rows,
    // when the captions and the grid are set up below.
    QTeklifD->open();
    // The code, kind and amount columns are read-only because the add actions and computeLine fill
    // them. Only name, quantity, price, discount, VAT rate and charge code are typed in the grid.
    DefineFields(QTeklifD, {{.name = "TEKD_TEKNO", .hidden = true},
                            {.name = "TEKD_SIRA", .caption = "Sn.", .width = 4, .readOnly = true},
                            {.name = "TEKD_PI", .caption = "P/İ", .width = 4, .valueList = "cxTeklifPI", .readOnly = true},
                            {.name = "TEKD_PINO", .hidden = true},
                            {.name = "TEKD_PIKOD", .caption = "P/İ Kod", .width = 14, .readOnly = true},
                            {.name = "TEKD_PIAD", .caption = "Parça/İşçilik Adı", .width = 30, .maxLength = 45},
                            {.name = "TEKD_MIKTAR", .caption = "Miktar", .width = 7, .format = "#,##0.00"},
                            {.name = "TEKD_BRFIYAT", .caption = "Birim Fiyat", .width = 10, .format = "#,##0.00"},
                            {.name = "TEKD_ISK", .caption = "İsk.%", .width = 6, .format = "#,##0.00"},
                            {.name = "ISK_BRFIYAT", .caption = "İsk.Birim Fiyat", .width = 10, .format = "#,##0.00", .readOnly = true},
                            {.name = "TEKD_KDV", .caption = "KDV %", .width = 6},
                            {.name = "TEKD_GARANTI", .caption = "G", .width = 3, .required = true},
                            {.name = "TEKD_TUTAR", .caption = "Tutar", .width = 10, .format = "#,##0.00", .readOnly = true},
                            {.name = "TEKD_ISKTUT", .caption = "İskonto Tutar", .width = 10, .format = "#,##0.00", .readOnly = true},
                            {.name = "TEKD_GERTUT", .caption = "Net Tutar", .width = 10, .format = "#,##0.00", .readOnly = true},
                            {.name = "ISK_TUTAR", .caption = "İsk.Tutar", .width = 10, .format = "#,##0.00", .readOnly = true},
                            {.name = "TEKD_KDVTUT", .hidden = true}});
    gridLines = DatasetGrid(this, "gridLines", QTeklifD, m_write);
    ApplyFieldCaptions(gridLines, QTeklifD);
    GridCells::of(gridLines).setValueListDropDown(QStringLiteral("TEKD_GARANTI"), QStringLiteral("cxTeklifGaranti"));
    lay->addWidget(gridLines, 3);
    gridLines->treeView()->installEventFilter(this);
    // Leaving the lines grid (for a widget outside it) posts a pending line.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *from, QWidget *to) {
        // The signal arrives for the whole application, so unrelated moves are filtered out. A
        // null widget means the focus left for or came from outside the application, and that does
        // not post the line. Moving between the grid and one of its own cell editors does not
        // either.
        if (!from || !to || !gridLines->isAncestorOf(from) || gridLines->isAncestorOf(to)) return;
        RunGuarded([this] {
            // The typed cell has to reach the row before the row is posted. In the reverse order
            // the line would be posted and calculated without the last value.
            gridLines->commitEdits();
            if (QTeklifD->isEditing()) QTeklifD->post();
        });
    });

    // The search pages.
    pcAlt = new QTabWidget(this);
    pcAlt->setObjectName(QStringLiteral("pcAlt"));
    const auto page = [this](const QString &caption, QLineEdit *&box, QLabel *&label, Dataset *d, GridView *&grid,
                             const char *boxName, const char *gridName) {
        auto *w = new QWidget(pcAlt);
        auto *v = new QVBoxLayout(w);
        auto *h = new QHBoxLayout;
        label = new QLabel(QStringLiteral("Kod'a Göre Arama"), w);
        // Derives the label's object name from the box: "edStokAra" loses its first two characters
        // and becomes "lblStokAra".
        label->setObjectName(QString::fromLatin1(boxName).replace(0, 2, QStringLiteral("lbl")));
        box = new QLineEdit(w);
        box->setObjectName(QLatin1String(boxName));
        box->installEventFilter(this);
        h->addWidget(label);
        h->addWidget(box, 1);
        v->addLayout(h);
        grid = DatasetGrid(w, gridName, d, false);
        grid->treeView()->installEventFilter(this);
        v->addWidget(grid, 1);
        pcAlt->addTab(w, caption);
    };
    page(QStringLiteral("STOK LİSTESİ"), edStokAra, lblStokAra, QStok, gridStok, "edStokAra", "gridStok");
    page(QStringLiteral("İŞÇİLİK LİSTESİ"), edFrtAra, lblFrtAra, QFrt, gridFrt, "edFrtAra", "gridFrt");
    lay->addWidget(pcAlt, 2);
    connect(edStokAra, &QLineEdit::returnPressed, this, Guarded([this] { stockSearch(); }));
    connect(edFrtAra, &QLineEdit::returnPressed, this, Guarded([this] { labourSearch(); }));
    // Editing the text makes the next Enter search again instead of jumping to the old results.
    // textEdited reports typing only, not text set by code.
    connect(edStokAra, &QLineEdit::textEdited, this, [this] { m_stokSearched = false; });
    connect(edFrtAra, &QLineEdit::textEdited, this, [this] { m_frtSearched = false; });
    connect(gridStok, &GridView::enterPressed, this, Guarded([this] { addStockLine(); }));
    connect(gridStok, &GridView::rowDoubleClicked, this, [this](int) { RunGuarded([this] { addStockLine(); }); });
    connect(gridFrt, &GridView::enterPressed, this, Guarded([this] { addLabourLine(); }));
    connect(gridFrt, &GridView::rowDoubleClicked, this, [this](int) { RunGuarded([this] { addLabourLine(); }); });

    // Button bar.
    btnTeklifEkle = addLeftButton("btnTeklifEkle", QStringLiteral("Teklif Ekle"), [this] { btnTeklifEkleClick(); });
    btnPaketEkle = addLeftButton("btnPaketEkle", QStringLiteral("Paket Ekle"), [this] { btnPaketEkleClick(); });
    btnExcel = addLeftButton("btnExcel", QStringLiteral("Excele Aktar"), [this] { ExportGrid(QStringLiteral("L"), gridLines, true); });
    btnYazdir = addLeftButton("btnYazdir", QStringLiteral("Yazdır"), [this] { btnYazdirClick(); });
    btnDizayn = addLeftButton("btnDizayn", QStringLiteral("Dizayn"), [this] { btnDizaynClick(); });
    btnDegistir = addButton("btnDegistir", QStringLiteral("Değiştir"), [this] { btnDegistirClick(); });
    btnSakla = addButton("btnSakla", QStringLiteral("Sakla"), [this] { btnSaklaClick(); });
    btnIptal = addButton("btnIptal", QStringLiteral("İptal"), [this] { btnIptalClick(); });
    btnKapat = addCloseButton(QStringLiteral("Kapat"));
}

// Handles the search mode keys in the two search pages and Ctrl+Delete in the lines grid. What it
// handles is consumed by returning true, and the rest goes on to EditorDialog.
bool TFormTeklif::eventFilter(QObject *watched, QEvent *event)
{
    const auto isSearchKey = [](const QKeyEvent *k) {
        return (k->modifiers() & Qt::ControlModifier) && (k->key() == Qt::Key_A || k->key() == Qt::Key_K);
    };
    // The search boxes get this filter before their grids are created, so events can arrive while
    // gridStok or gridFrt is still null.
    const bool searchWidget = watched == edStokAra || watched == edFrtAra || (gridStok && watched == gridStok->treeView())
                              || (gridFrt && watched == gridFrt->treeView());
    if (searchWidget && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (isSearchKey(k)) {
            // Ctrl+A "Ada Göre Ara", Ctrl+K "Koda Göre Ara" (not select-all here).
            if (event->type() == QEvent::ShortcutOverride) {
                // Accepting the override asks Qt to deliver the key as a normal key press instead
                // of triggering a shortcut. The key press that follows then switches the mode, so
                // the switch happens once.
                event->accept();
                return true;
            }
            RunGuarded([this, k] { setSearchByName(k->key() == Qt::Key_A); });
            return true;
        }
    }
    if (gridLines && watched == gridLines->treeView() && event->type() == QEvent::KeyPress) {
        const auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Delete && (k->modifiers() & Qt::ControlModifier)) {
            // The key is consumed whether or not a line is deleted. On Yes, beforeDelete puts the
            // header into edit, and the deletion stays in the cache until the offer is saved.
            RunGuarded([this] {
                if (!m_write || !QTeklifD->hasCurrentRow()) return;
                if (Ui().ask(MsgKind::Confirmation, QStringLiteral("Kayıt Silinsin mi?"), BtnYesNoCancel) != Answer::Yes) return;
                QTeklifD->deleteRecord();
            });
            return true;
        }
    }
    return EditorDialog::eventFilter(watched, event);
}

// Depends on the header's current organisation, so it runs after opening, after copying a header
// and whenever ORG_TIP changes. The combos are reloaded last, once both filters are set.
void TFormTeklif::filterLookups()
{
    const int org = organisation();
    // Active persons of the offer's organisation (a person of both organisations serves
    // either); the model codes of that organisation.
    const int bits = org > 0 ? org : 3;
    // PERS_ORG is a bit mask. For organisation 1, a person with 3 passes because 3 & 1 is 1, and
    // one with 2 is dropped because 2 & 1 is 0. With no organisation the mask 3 lets 1, 2 and 3
    // through.
    QPerson->setFilter([bits](const Dataset &d) {
        return d.value(QStringLiteral("AKTIF")).toInt() == 1 && (d.value(QStringLiteral("PERS_ORG")).toInt() & bits) != 0;
    });
    FilterLookupByOrgType(*QModelKod, org > 0 ? QString::number(org) : QString());
    cbPersonel->reloadItems();
    cbModel->reloadItems();
}

// Points header and lines at the same number and opens both again. A save uses it to reload what
// was stored, and startNew passes a freshly drawn number to get two empty datasets ready for
// appending.
void TFormTeklif::openOffer(double no)
{
    QTeklifM->close();
    QTeklifM->setParam(QStringLiteral("TEK_NO"), no);
    QTeklifM->open();
    for (const char *f : {"TEK_BRUT", "TEK_ISKTUT", "TEK_ARATOP", "TEK_KDVTUT", "TEK_NETTUT"})
        QTeklifM->field(QLatin1String(f)).setDisplayFormat(QStringLiteral("#,##0.00"));
    QTeklifM->field(QStringLiteral("KM")).setDisplayFormat(QStringLiteral("#,##0"));
    QTeklifD->close();
    QTeklifD->setParam(QStringLiteral("TEK_NO"), no);
    QTeklifD->open();
    filterLookups();
    updateState();
}

// Builds the new offer in a fixed order: number, empty datasets, header row, defaults, customer,
// then the copied offer. The copy comes last and carries its own customer fields, so these replace
// the ones set from customerId. Nothing is written to the offer tables until the save.
void TFormTeklif::startNew(int customerId, double sourceNo)
{
    if (!m_write) {
        ShowError(QStringLiteral("Yeni Kayıt yetkiniz yok!"));
        return;
    }
    // The number is drawn now: an offer that is never saved leaves a gap.
    const double no = NextCounterOn(MainConnection(), QStringLiteral("NEWTEKLF"), QStringLiteral("YENINO"));
    openOffer(no);
    QTeklifM->append();
    QTeklifM->setValue(QStringLiteral("TEK_NO"), no);
    QTeklifM->setValue(QStringLiteral("TEK_TRH"), QDateTime(ServerToday(), QTime(0, 0)));
    if (int pers = 0; UserPersonnelNumber(pers)) QTeklifM->setValue(QStringLiteral("TEK_PERS_ID"), pers);
    // Only a user of organisation 1 or 2 gets it filled in. For any other value the field stays
    // empty, and parts get no price until an organisation is chosen.
    if (CurrentUser.org_tip == 1 || CurrentUser.org_tip == 2) QTeklifM->setValue(QStringLiteral("ORG_TIP"), int(CurrentUser.org_tip));
    QTeklifM->setValue(QStringLiteral("TEK_STATU"), 0);
    if (customerId > 0) {
        const PgResult r = MainConnection().exec(QStringLiteral("SELECT MUS_ADI1, MUS_ADI2 FROM MUSTERI WHERE MUS_ID = :ID"),
                                                 {{QStringLiteral("ID"), customerId}});
        QTeklifM->setValue(QStringLiteral("MUS_ID"), customerId);
        // The customer number is set even when no such row is found; only the two name fields then
        // stay empty.
        if (r.rowCount()) {
            QTeklifM->setValue(QStringLiteral("MUS_ADI1"), text(r.value(0, 0)).left(45));
            QTeklifM->setValue(QStringLiteral("MUS_ADI2"), text(r.value(0, 1)).left(45));
        }
    }
    ApplyUserOrgType(cbOrg);
    if (sourceNo > 0) copyFrom(sourceNo);
    // Reached only when the user may create offers. ShowAfterSalesOffer looks at this flag before
    // it shows the editor.
    m_ready = true;
    updateState();
}

// Copies header and lines into the header row that startNew has just appended, matching columns by
// name. Unlike takeOverOffer it keeps the source's line discounts. If the source number does not
// exist, the new offer simply stays empty.
void TFormTeklif::copyFrom(double sourceNo)
{
    PgConnection &c = MainConnection();
    const PgResult h = c.exec(QStringLiteral("SELECT * FROM TEKLIFM WHERE TEK_NO = :N"), {{QStringLiteral("N"), sourceNo}});
    if (!h.rowCount()) return;
    for (int col = 0; col < h.columnCount(); ++col) {
        // PostgreSQL returns unquoted column names in lower case, while the names compared below
        // are in upper case.
        const QString name = h.columns().at(col).name.toUpper();
        // Number, date and author belong to the new offer and were set by startNew, so the source
        // must not overwrite them.
        if (name == QLatin1String("TEK_NO") || name == QLatin1String("TEK_TRH") || name == QLatin1String("TEK_PERS_ID")) continue;
        if (QTeklifM->findField(name)) QTeklifM->setValue(name, h.value(0, col));
    }
    filterLookups();
    const PgResult l = c.exec(QStringLiteral("SELECT * FROM TEKLIFD WHERE TEKD_TEKNO = :N ORDER BY TEKD_SIRA"),
                              {{QStringLiteral("N"), sourceNo}});
    for (int r = 0; r < l.rowCount(); ++r) {
        QTeklifD->append();
        for (int col = 0; col < l.columnCount(); ++col) {
            const QString name = l.columns().at(col).name.toUpper();
            if (name == QLatin1String("TEKD_TEKNO") || name == QLatin1String("TEKD_SIRA")) continue;
            if (QTeklifD->findField(name)) QTeklifD->setValue(name, l.value(r, col));
        }
        QTeklifD->post();
    }
    QTeklifD->first();
    // Replaces the totals that came along with the copied header by ones calculated from the lines
    // now in the editor.
    runTotals();
}

// A header that is merely in edit counts as unsaved even if nothing was changed, so printing and
// design are refused in that state. closeRule is more lenient.
bool TFormTeklif::hasUnsaved() const
{
    return AnyUnsavedChanges({QTeklifM, QTeklifD}) || QTeklifM->isEditing();
}

// A header that was opened for editing but not changed is cancelled without a question. Only real
// changes lead to the prompt.
bool TFormTeklif::closeRule()
{
    if (!AnyUnsavedChanges({QTeklifM, QTeklifD})) {
        if (QTeklifM->isEditing()) QTeklifM->cancel();
        return true;
    }
    // AskToDropUnsaved returns a function, and the second pair of parentheses calls it at once.
    return AskToDropUnsaved({QTeklifM, QTeklifD})();
}

// Connected to the state signals of both datasets and to row changes in the lines, and also called
// after opening or a failed save.
void TFormTeklif::updateState()
{
    // buildLayout opens the lines before the buttons exist, and that already sends signals here.
    if (!btnSakla) return;
    const bool editing = QTeklifM->isEditing();
    // Being in edit is not enough as a test: a posted header or line has left the edit state but
    // still waits in the cache to be saved.
    const bool pending = editing || QTeklifM->updatesPending() || QTeklifD->updatesPending();
    btnSakla->setEnabled(m_write && pending);
    btnIptal->setEnabled(m_write);
    btnDegistir->setEnabled(m_write && !editing && QTeklifM->hasCurrentRow());
    for (QPushButton *b : {btnTeklifEkle, btnPaketEkle, btnDizayn, btnNetHesap, btnMusteriSec, btnIsontoUygula, btnParcaFyt})
        b->setEnabled(m_write);
    // The card opens by kind, part or labour, so a line without a kind has none to show.
    btnKart->setEnabled(QTeklifD->hasCurrentRow() && !text(QTeklifD->value(QStringLiteral("TEKD_PI"))).isEmpty());
}

// To be called before code changes, adds or walks through lines. Afterwards no line is in edit, so
// the current row can be moved freely, and the header is in edit, ready for new totals. False
// means no permission or no open offer, and the caller must then stop.
bool TFormTeklif::prepareLineChange()
{
    if (!m_write || !QTeklifM->isActive()) return false;
    gridLines->commitEdits();
    if (QTeklifD->isEditing()) QTeklifD->post();
    if (!QTeklifM->isEditing()) QTeklifM->edit();
    return true;
}

// Returns the first row with this code, or -1. It reads through rowValue and so does not move the
// current row. The actions that add lines use it to avoid a second line for the same code.
int TFormTeklif::lineOfCode(const QString &code) const
{
    const QString key = code.trimmed();
    for (int r = 0; r < QTeklifD->recordCount(); ++r)
        if (text(QTeklifD->rowValue(r, QStringLiteral("TEKD_PIKOD"))) == key) return r;
    return -1;
}

void TFormTeklif::appendLine(const QString &kind, const QVariant &stokNo, const QString &code, const QString &name,
                             const QVariant &price, const QVariant &vat, double quantity, const QVariant &discount)
{
    // Posts a line that is still open before starting the next one. The new line gets its number
    // and charge code from onNewRecord and its amounts from computeLine in the final post, so all
    // inputs must be set before that.
    if (QTeklifD->isEditing()) QTeklifD->post();
    QTeklifD->append();
    QTeklifD->setValue(QStringLiteral("TEKD_PI"), kind);
    QTeklifD->setValue(QStringLiteral("TEKD_PINO"), stokNo);
    // Code and name are cut to 20 and 45 characters; the grid limits a typed name to 45 as well.
    QTeklifD->setValue(QStringLiteral("TEKD_PIKOD"), code.trimmed().left(20));
    QTeklifD->setValue(QStringLiteral("TEKD_PIAD"), name.trimmed().left(45));
    QTeklifD->setValue(QStringLiteral("TEKD_BRFIYAT"), price);
    QTeklifD->setValue(QStringLiteral("TEKD_KDV"), vat);
    QTeklifD->setValue(QStringLiteral("TEKD_MIKTAR"), quantity);
    QTeklifD->setValue(QStringLiteral("TEKD_ISK"), discount);
    QTeklifD->post();
}

// Without organisation 1 or 2 the result is null, which computeLine counts as 0. The line is still
// added and can get its price from btnParcaFytClick once the organisation is set.
QVariant TFormTeklif::partPrice(const QVariant &sat1, const QVariant &sat2) const
{
    // The sale price of the offer's organisation; none for any other value.
    switch (organisation()) {
    case 1: return sat1;
    case 2: return sat2;
    default: return {};
    }
}

// Works on the row being posted. It reads the header percentage at that moment, so after a change
// of TEK_ISKYUZ the other lines stay as they were until runTotals posts them again.
void TFormTeklif::computeLine(Dataset &d)
{
    // An empty discount is stored as 0. That happens, for example, when btnIsontoUygulaClick
    // applies a header rate that was left empty.
    if (d.value(QStringLiteral("TEKD_ISK")).isNull()) d.setValue(QStringLiteral("TEKD_ISK"), 0.0);
    const OfferLineFigures f =
        CalcOfferLine(num(d.value(QStringLiteral("TEKD_MIKTAR"))), num(d.value(QStringLiteral("TEKD_BRFIYAT"))),
                      num(d.value(QStringLiteral("TEKD_ISK"))), num(d.value(QStringLiteral("TEKD_KDV"))),
                      d.value(QStringLiteral("TEKD_GARANTI")).toString(), num(QTeklifM->value(QStringLiteral("TEK_ISKYUZ"))));
    d.setValue(QStringLiteral("TEKD_TUTAR"), f.amount);
    // Holds the line's own discount and its share of the header discount in one sum, 8.70 for 6.00
    // and 2.70.
    d.setValue(QStringLiteral("TEKD_ISKTUT"), f.discount);
    d.setValue(QStringLiteral("TEKD_GERTUT"), f.net);
}

// Brings lines and header totals into step. Posting a single line does not touch the header, so
// the totals on screen can lag behind until this runs, at the latest when saving. Does nothing
// without write permission.
void TFormTeklif::runTotals()
{
    if (!prepareLineChange()) return;
    // Takes over header edits still pending before the percentage is read, so the lines are
    // calculated with the current value.
    QTeklifM->writePendingEdits();
    const double headerPct = num(QTeklifM->value(QStringLiteral("TEK_ISKYUZ")));
    QList<OfferLineFigures> figures;
    // The loop moves the current row, so the position is remembered and set again afterwards. The
    // range check covers an offer without lines.
    const int current = QTeklifD->recNo();
    // Keeps the grid from repainting for each row that the loop visits.
    gridLines->setUpdatesEnabled(false);
    for (int r = 0; r < QTeklifD->recordCount(); ++r) {
        QTeklifD->setRecNo(r);
        QTeklifD->edit();
        QTeklifD->post();   // the line rules, with the header percentage as it is now
        // Calculated a second time because a line stores both discounts only as one sum, while the
        // header needs them apart.
        figures << CalcOfferLine(num(QTeklifD->value(QStringLiteral("TEKD_MIKTAR"))), num(QTeklifD->value(QStringLiteral("TEKD_BRFIYAT"))),
                                 num(QTeklifD->value(QStringLiteral("TEKD_ISK"))), num(QTeklifD->value(QStringLiteral("TEKD_KDV"))),
                                 QTeklifD->value(QStringLiteral("TEKD_GARANTI")).toString(), headerPct);
    }
    if (current >= 0 && current < QTeklifD->recordCount()) QTeklifD->setRecNo(current);
    gridLines->setUpdatesEnabled(true);
    const OfferTotals t = SumOfferLines(figures);
    // The split is kept in the header: TEK_KALEMISKTUT holds the line discounts, TEK_ISKYUZDTUT
    // the header discount and TEK_ISKTUT both together.
    QTeklifM->setValue(QStringLiteral("TEK_BRUT"), t.brut);
    QTeklifM->setValue(QStringLiteral("TEK_KALEMISKTUT"), t.lineDiscounts);
    QTeklifM->setValue(QStringLiteral("TEK_ISKYUZDTUT"), t.headerDiscounts);
    QTeklifM->setValue(QStringLiteral("TEK_ISKTUT"), t.discounts);
    QTeklifM->setValue(QStringLiteral("TEK_ARATOP"), t.subtotal);
    QTeklifM->setValue(QStringLiteral("TEK_KDVTUT"), t.vat);
    QTeklifM->setValue(QStringLiteral("TEK_NETTUT"), t.total);
}

// ---------------------------------------------------------------- header actions

bool TFormTeklif::btnSaklaClick()
{
    if (!m_write || !QTeklifM->isActive()) return false;
    // Before saving, this takes over the open cell, posts the line, puts the header into edit and
    // recalculates, so the stored totals belong to the stored lines.
    runTotals();
    if (!QTeklifM->isEditing()) return false;
    // Taken before the save because openOffer needs it afterwards to load the offer again.
    const double no = offerNo();
    // Header and lines go into one call so that they are saved together. If it fails, the offer is
    // not loaded again and the editor stays open.
    if (!SaveCachedDatasets(MainConnection(), {QTeklifM, QTeklifD})) {
        updateState();
        return false;
    }
    openOffer(no);
    return true;
}

// Drops all pending changes and closes the editor, not just the edit mode. Once both caches are
// empty, closeRule finds nothing unsaved and does not ask.
void TFormTeklif::btnIptalClick()
{
    gridLines->commitEdits();
    for (Dataset *d : {QTeklifD, QTeklifM}) {
        if (d->isEditing()) d->cancel();
        d->cancelUpdates();
    }
    closeForm();
}

void TFormTeklif::btnDegistirClick()
{
    if (!m_write || !QTeklifM->hasCurrentRow() || QTeklifM->isEditing()) return;
    QTeklifM->edit();
}

void TFormTeklif::btnNetHesapClick()
{
    runTotals();
}

void TFormTeklif::btnMusteriSecClick()
{
    if (!m_write) return;
    const int id = PickFleetCustomer(1);
    // Returns before the header is put into edit, so a cancelled choice leaves the offer
    // untouched.
    if (id <= 0) return;
    if (!QTeklifM->isEditing()) QTeklifM->edit();
    const PgResult r = MainConnection().exec(QStringLiteral("SELECT MUS_ADI1, MUS_ADI2 FROM MUSTERI WHERE MUS_ID = :ID"),
                                             {{QStringLiteral("ID"), id}});
    QTeklifM->setValue(QStringLiteral("MUS_ID"), id);
    // If the customer row is not found, both names are cleared, so the previous customer's name
    // does not remain beside the new number.
    QTeklifM->setValue(QStringLiteral("MUS_ADI1"), r.rowCount() ? QVariant(text(r.value(0, 0)).left(45)) : QVariant());
    QTeklifM->setValue(QStringLiteral("MUS_ADI2"), r.rowCount() ? QVariant(text(r.value(0, 1)).left(45)) : QVariant());
}

// Writes the header's rates into the lines and replaces discounts typed by hand. Labour gets
// ISK_ISC, parts get ISK_YP, and parts whose stock card has PAY "Y" get ISK_DGR1. With ISK_YP 10
// and ISK_DGR1 5, such a part gets 5 and any other part 10.
void TFormTeklif::btnIsontoUygulaClick()
{
    if (!prepareLineChange()) return;
    const QVariant yp = QTeklifM->value(QStringLiteral("ISK_YP")), isc = QTeklifM->value(QStringLiteral("ISK_ISC")),
                   oil = QTeklifM->value(QStringLiteral("ISK_DGR1"));
    for (int r = 0; r < QTeklifD->recordCount(); ++r) {
        QTeklifD->setRecNo(r);
        const QString kind = text(QTeklifD->value(QStringLiteral("TEKD_PI")));
        QVariant rate;
        if (kind == QLatin1String("I")) {
            rate = isc;
        } else if (kind == QLatin1String("P")) {
            const PgResult s = MainConnection().exec(QStringLiteral("SELECT PAY FROM STOK WHERE STOK_NO = :N"),
                                                     {{QStringLiteral("N"), QTeklifD->value(QStringLiteral("TEKD_PINO"))}});
            // The conditional operator binds last, so the whole test before it decides. A part
            // that is no longer in STOK fails that test and gets the normal parts rate.
            rate = s.rowCount() && text(s.value(0, 0)) == QLatin1String("Y") ? oil : yp;
        } else {
            // A line of neither kind keeps its discount.
            continue;
        }
        QTeklifD->edit();
        QTeklifD->setValue(QStringLiteral("TEKD_ISK"), rate);
        QTeklifD->post();
    }
    runTotals();
}

// Replaces the price of each part line with the current one from its stock card. Labour lines and
// quantities stay as they are.
void TFormTeklif::btnParcaFytClick()
{
    if (!prepareLineChange()) return;
    const int org = organisation();
    // partPrice has no price for other values, so running the loop anyway would clear the prices
    // already in the lines.
    if (org == 1 || org == 2) {
        for (int r = 0; r < QTeklifD->recordCount(); ++r) {
            QTeklifD->setRecNo(r);
            if (text(QTeklifD->value(QStringLiteral("TEKD_PI"))) != QLatin1String("P")) continue;
            const PgResult s = MainConnection().exec(QStringLiteral("SELECT SAT_FYT_TL1, SAT_FYT_TL2 FROM STOK WHERE STOK_NO = :N"),
                                                     {{QStringLiteral("N"), QTeklifD->value(QStringLiteral("TEKD_PINO"))}});
            // A part without a stock card keeps its price.
            if (!s.rowCount()) continue;
            QTeklifD->edit();
            QTeklifD->setValue(QStringLiteral("TEKD_BRFIYAT"), partPrice(s.value(0, 0), s.value(0, 1)));
            QTeklifD->post();
        }
    }
    runTotals();
}

void TFormTeklif::btnTeklifEkleClick()
{
    if (!m_write) return;
    const double source = PickAfterSalesOffer(QStringLiteral("TEKLIF"));
    if (source > 0) takeOverOffer(source);
}

// Merges another offer's lines into this one. For a code already present only the quantity grows,
// 2 plus 3 giving 5, and price and discount stay. A new code comes with the source's price and VAT
// rate but discount 0. A code that occurs twice in the source also ends up as one line, because
// the second one finds the first.
void TFormTeklif::takeOverOffer(double sourceNo)
{
    if (!prepareLineChange()) return;
    const PgResult l = MainConnection().exec(QStringLiteral("SELECT * FROM TEKLIFD WHERE TEKD_TEKNO = :N ORDER BY TEKD_SIRA"),
                                             {{QStringLiteral("N"), sourceNo}});
    // Finds a column by name regardless of case, since PostgreSQL reports unquoted names in lower
    // case.
    const auto col = [&l](const char *name) {
        for (int c = 0; c < l.columnCount(); ++c)
            if (l.columns().at(c).name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return c;
        return -1;
    };
    const int cPi = col("TEKD_PI"), cPino = col("TEKD_PINO"), cKod = col("TEKD_PIKOD"), cAd = col("TEKD_PIAD"),
              cMiktar = col("TEKD_MIKTAR"), cFiyat = col("TEKD_BRFIYAT"), cKdv = col("TEKD_KDV"), cGaranti = col("TEKD_GARANTI");
    gridLines->setUpdatesEnabled(false);
    for (int r = 0; r < l.rowCount(); ++r) {
        const QString code = text(l.value(r, cKod));
        const int line = lineOfCode(code);
        if (line >= 0) {
            QTeklifD->setRecNo(line);
            QTeklifD->edit();
            QTeklifD->setValue(QStringLiteral("TEKD_MIKTAR"), num(QTeklifD->value(QStringLiteral("TEKD_MIKTAR"))) + num(l.value(r, cMiktar)));
            QTeklifD->post();
            continue;
        }
        appendLine(text(l.value(r, cPi)), l.value(r, cPino), code, l.value(r, cAd).toString(), l.value(r, cFiyat), l.value(r, cKdv),
                   num(l.value(r, cMiktar)), 0.0);
        const QString charge = text(l.value(r, cGaranti));
        // appendLine leaves the default "M", so another code needs a second edit of the line just
        // added, which is still the current row. Posting it again sets its amounts to 0.
        if (!charge.isEmpty() && charge != QLatin1String("M")) {
            QTeklifD->edit();
            QTeklifD->setValue(QStringLiteral("TEKD_GARANTI"), charge);
            QTeklifD->post();
        }
    }
    gridLines->setUpdatesEnabled(true);
    runTotals();
}

void TFormTeklif::btnPaketEkleClick()
{
    if (!m_write) return;
    const double no = PickServicePackage(QString());
    if (no > 0) addPackage(no);
}

// Adds the parts of a package first and its labour after that. For a part already in the offer the
// quantity is raised, while labour already present is left as it is.
void TFormTeklif::addPackage(double packageNo)
{
    if (!prepareLineChange()) return;
    PgConnection &c = MainConnection();
    const QVariantMap p{{QStringLiteral("IPNO"), packageNo}};
    // Name and quantity come from the package, price and VAT rate from the stock card. Because of
    // the inner join, a package part without a stock card yields no line.
    const PgResult parts = c.exec(QStringLiteral("SELECT P.STOK_KOD_NO, P.STOK_ADI_TR, P.MIKTAR, S.STOK_NO, S.SAT_FYT_TL1, S.SAT_FYT_TL2, S.KDV"
                                                 " FROM IPARCAYR P JOIN STOK S ON S.STOK_KOD_NO = P.STOK_KOD_NO"
                                                 " WHERE P.IPNO = :IPNO ORDER BY P.STOK_KOD_NO"),
                                  p);
    for (int r = 0; r < parts.rowCount(); ++r) {
        const QString code = text(parts.value(r, 0));
        if (const int line = lineOfCode(code); line >= 0) {
            QTeklifD->setRecNo(line);
            QTeklifD->edit();
            QTeklifD->setValue(QStringLiteral("TEKD_MIKTAR"), num(QTeklifD->value(QStringLiteral("TEKD_MIKTAR"))) + num(parts.value(r, 2)));
            QTeklifD->post();
            continue;
        }
        // The stock card's price of the offer's organisation, as for a searched part.
        appendLine(QStringLiteral("P"), parts.value(r, 3), code, parts.value(r, 1).toString(), partPrice(parts.value(r, 4), parts.value(r, 5)),
                   parts.value(r, 6), num(parts.value(r, 2)), 0.0);
    }
    // One catalogue row per labour code: the package's labour model first.
    const PgResult labour = c.exec(
        QStringLiteral("SELECT DISTINCT ON (F.FRT_KODU) F.FRT_KODU, F.FRT_ADI, F.FRT_ZAMAN, R.BIRIM_FIYAT_TL, R.KDV"
                       " FROM IPAKFRT F JOIN IPAKET K ON K.IPNO = F.IPNO AND K.MERBAY IS NOT DISTINCT FROM F.MERBAY"
                       " JOIN FRT R ON R.FRT_KODU = F.FRT_KODU WHERE F.IPNO = :IPNO"
                       " ORDER BY F.FRT_KODU, (R.MODEL_KODU = K.ISC_MODEL) DESC, R.MODEL_KODU"),
        p);
    // DISTINCT ON keeps the first row of each code in the ORDER BY, and true sorts first when
    // descending. If a code exists for models A and B and the package's labour model is B, the
    // price of B is used; if it is neither, A comes first. IS NOT DISTINCT FROM also lets two
    // empty MERBAY values match.
    for (int r = 0; r < labour.rowCount(); ++r) {
        const QString code = text(labour.value(r, 0));
        if (lineOfCode(code) >= 0) continue;
        // The operation's time serves as the quantity: 1.5 at a unit price of 400 makes 600.
        appendLine(QStringLiteral("I"), QVariant(), code, labour.value(r, 1).toString(), labour.value(r, 3), labour.value(r, 4),
                   num(labour.value(r, 2)), 0.0);
    }
}

// A part is opened by its stock number and labour by its code, because labour lines are added
// without a number.
void TFormTeklif::btnKartClick()
{
    if (!QTeklifD->hasCurrentRow()) return;
    const QString kind = text(QTeklifD->value(QStringLiteral("TEKD_PI")));
    if (kind == QLatin1String("P")) {
        EditStockCard(false, num(QTeklifD->value(QStringLiteral("TEKD_PINO"))));
    } else if (kind == QLatin1String("I")) {
        TDonPara r;
        ShowLabourOperationCard(text(QTeklifD->value(QStringLiteral("TEKD_PIKOD"))), QString(), 0, r);
    }
}

// Goes to the first line whose code or name starts with the typed text, ignoring case by Turkish
// rules, so "yağ" finds "YAĞ FİLTRESİ". The search starts at the first line each time. With no
// text or no match it returns false and the current row stays.
bool TFormTeklif::findLine(bool byName, const QString &typed)
{
    const QString key = lowerTr(typed.trimmed());
    if (key.isEmpty()) return false;
    const QString field = byName ? QStringLiteral("TEKD_PIAD") : QStringLiteral("TEKD_PIKOD");
    for (int r = 0; r < QTeklifD->recordCount(); ++r)
        if (lowerTr(text(QTeklifD->rowValue(r, field))).startsWith(key)) {
            QTeklifD->setRecNo(r);
            return true;
        }
    return false;
}

// ---------------------------------------------------------------- searches

void TFormTeklif::setSearchByName(bool byName)
{
    // The visible page decides which search is switched, and this relies on the labour page having
    // been added second. Clearing the searched flag makes the next Enter search again, because the
    // same text now applies to another column.
    const bool labour = pcAlt->currentIndex() == 1;
    (labour ? m_frtByName : m_stokByName) = byName;
    (labour ? lblFrtAra : lblStokAra)->setText(byName ? QStringLiteral("Ada Göre Arama") : QStringLiteral("Kod'a Göre Arama"));
    (labour ? m_frtSearched : m_stokSearched) = false;
}

// Runs on Enter in the stock search box. Rows are limited to the offer's organisation, if one is
// set, and to codes or names that start with the typed text.
void TFormTeklif::stockSearch()
{
    // A second Enter on the same text moves to the results.
    if (m_stokSearched && edStokAra->text() == m_stokSearchedText) {
        // Cleared so that a further Enter, after coming back to the box, searches again.
        m_stokSearched = false;
        gridStok->setFocus();
        return;
    }
    const QString typed = edStokAra->text().trimmed();
    if (typed.isEmpty()
        && Ui().ask(MsgKind::Confirmation,
                    QStringLiteral("Tüm Stok Kayıtlarının Listelenmesi Uzun Sürebilir!, Devam Etmek İstiyor Musunuz!"), BtnYesNoCancel)
               != Answer::Yes)
        return;
    // Used for both the condition and the sort order, so the list is sorted by the column that was
    // searched.
    const QString field = m_stokByName ? QStringLiteral("STOK_ADI_TR") : QStringLiteral("STOK_KOD_NO");
    QString sql = QStringLiteral("SELECT STOK_KOD_NO, STOK_ADI_TR, ORG_KOD, KAYNAK, GRUP_NO, KDV, PAY, SAT_FYT_TL1, SAT_FYT_DOVIZ1,"
                                 " FYT_KUR1, SAT_FYT_TL2, SAT_FYT_DOVIZ2, FYT_KUR2, STOK_NO, STOK_ADI_ING, BIRIMI FROM STOK WHERE 1=1");
    QStok->close();
    // The parameters ORG and ARA are added only when their condition is in the SQL. Without
    // clearing, one from the previous search could remain with nothing to bind to.
    QStok->clearParams();
    // ORG_KOD is a bit mask like PERS_ORG: a part with 3 shows for organisations 1 and 2. COALESCE
    // turns an empty value into 0, which leaves that part out once an organisation is set.
    if (organisation() > 0) {
        sql += QStringLiteral(" AND (COALESCE(ORG_KOD, 0) & :ORG) <> 0");
        QStok->setParam(QStringLiteral("ORG"), organisation());
    }
    if (!typed.isEmpty()) {
        sql += QStringLiteral(" AND ")
               + SearchCondition(field, SearchKind::StartsWith, QStringLiteral("ARA"), {QStringLiteral("STOK_KOD_NO"), QStringLiteral("STOK_ADI_TR")});
        QStok->setParam(QStringLiteral("ARA"), SearchPattern(typed, SearchKind::StartsWith));
    }
    QStok->setSql(sql + QStringLiteral(" ORDER BY ") + field);
    QStok->open();
    DefineFields(QStok, {{.name = "STOK_KOD_NO", .caption = "Stok Kodu", .width = 14},
                         {.name = "STOK_ADI_TR", .caption = "Stok Adı", .width = 30},
                         {.name = "ORG_KOD", .caption = "Organizasyon", .width = 8, .valueList = "cxRepOrg"},
                         {.name = "KAYNAK", .caption = "Kaynak", .width = 8},
                         {.name = "GRUP_NO", .caption = "Grup", .width = 8},
                         {.name = "KDV", .caption = "KDV", .width = 4},
                         {.name = "PAY", .caption = "PAY", .width = 3},
                         {.name = "SAT_FYT_TL1", .caption = "(OM) Satış TL", .width = 10, .format = "#,##0.00"},
                         {.name = "SAT_FYT_DOVIZ1", .caption = "(OM) Satış Dvz", .width = 10, .format = "#,##0.00"},
                         {.name = "FYT_KUR1", .caption = "(OM) Döviz", .width = 5},
                         {.name = "SAT_FYT_TL2", .caption = "(OB) Satış TL", .width = 10, .format = "#,##0.00"},
                         {.name = "SAT_FYT_DOVIZ2", .caption = "(OB) Satış Döviz", .width = 10, .format = "#,##0.00"},
                         {.name = "FYT_KUR2", .caption = "(OB) Döviz", .width = 5},
                         {.name = "STOK_NO", .caption = "StokNo", .width = 7},
                         {.name = "STOK_ADI_ING", .hidden = true},
                         {.name = "BIRIMI", .hidden = true}});
    ApplyFieldCaptions(gridStok, QStok);
    // Set only after the query has run, so a declined prompt or an error leaves Enter ready for
    // another try. The text is kept untrimmed because the check at the top compares it untrimmed.
    m_stokSearched = true;
    m_stokSearchedText = edStokAra->text();
}

// Works like stockSearch but narrows by the offer's vehicle model instead of its organisation.
// Without a model, the labour of all models is listed.
void TFormTeklif::labourSearch()
{
    // A second Enter on the same text moves to the results.
    if (m_frtSearched && edFrtAra->text() == m_frtSearchedText) {
        m_frtSearched = false;
        gridFrt->setFocus();
        return;
    }
    const QString typed = edFrtAra->text().trimmed();
    if (typed.isEmpty()
        && Ui().ask(MsgKind::Confirmation,
                    QStringLiteral("Tüm İşçilik Kayıtlarının Listelenmesi Uzun Sürebilir!, Devam Etmek İstiyor Musunuz!"), BtnYesNoCancel)
               != Answer::Yes)
        return;
    const QString field = m_frtByName ? QStringLiteral("FRT_ADI") : QStringLiteral("FRT_KODU");
    QString sql = QStringLiteral("SELECT FRT_KODU, MODEL_KODU, FRT_ADI, FRT_ZAMAN, BIRIM_FIYAT_TL, KDV, KBMY, FRT_ING_ADI, FRT_GRP_KODU"
                                 " FROM FRT WHERE 1=1");
    QFrt->close();
    QFrt->clearParams();
    const QString model = QTeklifM->isActive() ? text(QTeklifM->value(QStringLiteral("MODEL"))) : QString();
    if (!model.isEmpty()) {
        // Only the labour models mapped to the offer's main model.
        sql += QStringLiteral(" AND MODEL_KODU IN (SELECT ISCILIK_KOD FROM MODELKOD WHERE MODEL_KOD = :MODEL)");
        QFrt->setParam(QStringLiteral("MODEL"), model);
    }
    if (!typed.isEmpty()) {
        sql += QStringLiteral(" AND ")
               + SearchCondition(field, SearchKind::StartsWith, QStringLiteral("ARA"), {QStringLiteral("FRT_KODU"), QStringLiteral("FRT_ADI")});
        QFrt->setParam(QStringLiteral("ARA"), SearchPattern(typed, SearchKind::StartsWith));
    }
    // The same labour code can exist for several models, so the model code makes a fixed second
    // sort key.
    QFrt->setSql(sql + QStringLiteral(" ORDER BY ") + field + QStringLiteral(", MODEL_KODU"));
    QFrt->open();
    DefineFields(QFrt, {{.name = "FRT_KODU", .caption = "RTT Kodu", .width = 12},
                        {.name = "MODEL_KODU", .caption = "Model Kodu", .width = 8},
                        {.name = "FRT_ADI", .caption = "RTT Adı", .width = 30},
                        {.name = "FRT_ZAMAN", .caption = "Süre", .width = 6, .format = "#,##0.00"},
                        {.name = "BIRIM_FIYAT_TL", .caption = "Birim Fiyat", .width = 10, .format = "#,##0.00"},
                        {.name = "KDV", .caption = "KDV", .width = 4},
                        {.name = "KBMY", .caption = "Atelye", .width = 5},
                        {.name = "FRT_ING_ADI", .hidden = true},
                        {.name = "FRT_GRP_KODU", .hidden = true}});
    ApplyFieldCaptions(gridFrt, QFrt);
    m_frtSearched = true;
    m_frtSearchedText = edFrtAra->text();
}

// Takes the selected search result into the offer. A part already there gets no second line and no
// higher quantity; its line is selected instead. In both cases the quantity cell then opens for
// typing.
void TFormTeklif::addStockLine()
{
    if (!QStok->hasCurrentRow() || !prepareLineChange()) return;
    const QString code = text(QStok->value(QStringLiteral("STOK_KOD_NO")));
    if (const int line = lineOfCode(code); line >= 0) {
        QTeklifD->setRecNo(line);
    } else {
        // The same split as in btnIsontoUygulaClick: PAY "Y" takes the discount from ISK_DGR1, any
        // other part from ISK_YP.
        const bool oil = text(QStok->value(QStringLiteral("PAY"))) == QLatin1String("Y");
        appendLine(QStringLiteral("P"), QStok->value(QStringLiteral("STOK_NO")), code, QStok->value(QStringLiteral("STOK_ADI_TR")).toString(),
                   partPrice(QStok->value(QStringLiteral("SAT_FYT_TL1")), QStok->value(QStringLiteral("SAT_FYT_TL2"))),
                   QStok->value(QStringLiteral("KDV")), 1,
                   QTeklifM->value(oil ? QStringLiteral("ISK_DGR1") : QStringLiteral("ISK_YP")));
    }
    gridLines->setFocus();
    gridLines->editCell(QTeklifD->recNo(), QStringLiteral("TEKD_MIKTAR"));
}

// The labour counterpart of addStockLine, with the discount from ISK_ISC and no stock number.
void TFormTeklif::addLabourLine()
{
    if (!QFrt->hasCurrentRow() || !prepareLineChange()) return;
    const QString code = text(QFrt->value(QStringLiteral("FRT_KODU")));
    if (const int line = lineOfCode(code); line >= 0) {
        QTeklifD->setRecNo(line);
    } else {
        QString name = text(QFrt->value(QStringLiteral("FRT_ADI")));
        // The second name column steps in when the first is empty, so that the line does not end
        // up without a description.
        if (name.isEmpty()) name = text(QFrt->value(QStringLiteral("FRT_ING_ADI")));
        // The time becomes the quantity, so an operation of 0.8 is charged as 0.8 times the unit
        // price. A missing or zero time counts as 1, because a quantity of 0 would make the line
        // cost nothing.
        const double time = num(QFrt->value(QStringLiteral("FRT_ZAMAN")));
        appendLine(QStringLiteral("I"), QVariant(), code, name, QFrt->value(QStringLiteral("BIRIM_FIYAT_TL")), QFrt->value(QStringLiteral("KDV")),
                   time > 0 ? time : 1.0, QTeklifM->value(QStringLiteral("ISK_ISC")));
    }
    gridLines->setFocus();
    gridLines->editCell(QTeklifD->recNo(), QStringLiteral("TEKD_MIKTAR"));
}

// ---------------------------------------------------------------- print and design

void TFormTeklif::btnYazdirClick(const QString &pdfFile)
{
    // Has to come before the check below, so that a value still open in a cell counts as an
    // unsaved change.
    gridLines->commitEdits();
    if (hasUnsaved()) {
        ShowWarning(kUnsavedPrint);
        return;
    }
    if (!QTeklifM->hasCurrentRow()) return;
    // A template in another format is not read: the built-in layout prints.
    const OfferPrintTemplate t = ParseOfferTemplate(StoredTemplateOrDefault(MainConnection(), kTemplateCode, kTemplateType,
                                                                            kOfferTemplateMark, OfferTemplateText(DefaultOfferTemplate())));
    const auto h = [this](const char *f) { return QTeklifM->value(QLatin1String(f)); };
    PrintDocument doc;
    doc.title = t.title;
    doc.page.fitToWidth = true;
    doc.page.fontPt = 9;
    QString distributor = t.distributor;
    distributor.replace(QStringLiteral("{FIRMA}"), FirmName);
    doc.bands << PrintBand(PrintBand::Title, 0, t.title);
    if (!distributor.trimmed().isEmpty()) doc.bands << PrintBand(PrintBand::Criteria, 0, distributor);
    // Trimming after joining removes the blank that remains when one of the two names is empty.
    const QString customer = QString(text(h("MUS_ADI1")) + QLatin1Char(' ') + text(h("MUS_ADI2"))).trimmed();
    PrintBand head(PrintBand::Blocks);
    // arg() with several arguments fills all places in one pass, so a customer name that contains
    // "%1" is printed as it is.
    head.cells << QStringLiteral("%1: %2\n%3: %4\n%5: %6")
                      .arg(t.capCustomerId, text(h("MUS_ID")), t.capCustomer, customer, t.capModel, text(h("MODEL")))
               << QStringLiteral("%1: %2\n%3: %4\n%5: %6")
                      .arg(t.capNo, QString::number(qint64(num(h("TEK_NO")))), t.capDate, h("TEK_TRH").toDate().toString(QStringLiteral("dd.MM.yyyy")),
                           t.capKm, h("KM").isNull() ? QString() : FormatDisplayValue(h("KM"), QStringLiteral("#,##0")));
    doc.bands << head;
    for (const OfferPrintColumn &c : t.columns) {
        // Kind, code and description are text and go to the left; the other printable fields are
        // numbers and go to the right.
        const bool numeric = c.field != QLatin1String("TEKD_PI") && c.field != QLatin1String("TEKD_PIKOD") && c.field != QLatin1String("TEKD_PIAD");
        doc.columns << PrintColumn{c.caption, c.widthMm, numeric ? Qt::AlignRight : Qt::AlignLeft};
    }
    QStringList captions;
    for (const OfferPrintColumn &c : t.columns) captions << c.caption;
    doc.bands << PrintBand(PrintBand::ColumnHeader, 0, QString(), captions);
    for (int r = 0; r < QTeklifD->recordCount(); ++r) {
        QStringList cells;
        for (const OfferPrintColumn &c : t.columns) {
            // The sequence number and VAT rate are printed without forced decimals, so a rate of
            // 20 does not turn into an amount. Other doubles get two decimals, and an empty one
            // leaves the cell blank instead of showing zero.
            const QVariant v = QTeklifD->rowValue(r, c.field);
            if (c.field == QLatin1String("TEKD_SIRA") || c.field == QLatin1String("TEKD_KDV")) cells << text(v);
            else if (v.typeId() == QMetaType::Double) cells << (v.isNull() ? QString() : money(v.toDouble()));
            else cells << text(v);
        }
        doc.bands << PrintBand(PrintBand::Detail, 0, QString(), cells);
    }
    // The totals under the lines, caption and amount at the right.
    doc.columnSets << QVector<PrintColumn>{PrintColumn{QString(), 150, Qt::AlignRight}, PrintColumn{QString(), 30, Qt::AlignRight, true}};
    // Takes the totals stored in the header and does not add up the lines again. That fits because
    // an offer with unsaved changes was turned away above.
    const QList<std::pair<QString, QVariant>> totals{{t.capBrut, h("TEK_BRUT")},     {t.capDiscount, h("TEK_ISKTUT")},
                                                     {t.capSubtotal, h("TEK_ARATOP")}, {t.capVat, h("TEK_KDVTUT")},
                                                     {t.capTotal, h("TEK_NETTUT")}};
    for (const auto &[caption, value] : totals) {
        PrintBand b(PrintBand::Summary, 0, QString(), {caption, money(num(value))});
        // Selects the first entry of columnSets, the two totals columns, instead of the line
        // columns.
        b.columnSet = 0;
        doc.bands << b;
    }
    // With a file name the document goes straight to a PDF and no preview opens.
    if (!pdfFile.isEmpty()) {
        const QString err = WritePdf(doc, pdfFile);
        if (!err.isEmpty()) ShowError(err);
        return;
    }
    PreviewDocument(doc, this);
}

void TFormTeklif::btnDizaynClick()
{
    if (!m_write) return;
    if (hasUnsaved()) {
        ShowWarning(kUnsavedPrint);
        return;
    }
    PgConnection &c = MainConnection();
    const StoredTemplate stored = ReadStoredTemplate(c, kTemplateCode, kTemplateType, kOfferTemplateMark);
    // If no readable template is stored, the dialog starts from the built-in one, and saving then
    // stores that with the user's changes.
    const OfferPrintTemplate t =
        stored.state == StoredTemplate::State::Readable ? ParseOfferTemplate(stored.text) : DefaultOfferTemplate();

    EditorDialog dlg(this);
    dlg.setObjectName(QStringLiteral("FormTeklifDizayn"));
    dlg.setWindowTitle(QStringLiteral("Teklif Dizayn"));
    auto *grid = new QGridLayout;
    dlg.contentLayout()->addLayout(grid);
    QMap<QString, QLineEdit *> edits;
    int row = 0;
    const QMap<QString, QString> labels{{QStringLiteral("BASLIK"), QStringLiteral("Başlık")},
                                        {QStringLiteral("DAGITICI"), QStringLiteral("Distribütör Satırı ({FIRMA}: firma adı)")},
                                        {QStringLiteral("TEKLIF_NO"), QStringLiteral("Teklif No")},
                                        {QStringLiteral("TARIH"), QStringLiteral("Tarih")},
                                        {QStringLiteral("MUSTERI_ID"), QStringLiteral("Müşteri Id")},
                                        {QStringLiteral("MUSTERI_ADI"), QStringLiteral("Müşteri Adı")},
                                        {QStringLiteral("ARAC_MODEL"), QStringLiteral("Araç Model")},
                                        {QStringLiteral("BAKIM_KM"), QStringLiteral("Bakım Km")},
                                        {QStringLiteral("TOPLAM"), QStringLiteral("Toplam")},
                                        {QStringLiteral("ISKONTO"), QStringLiteral("İskonto")},
                                        {QStringLiteral("ARA_TOPLAM"), QStringLiteral("Ara Toplam")},
                                        {QStringLiteral("KDV_TUTAR"), QStringLiteral("KDV Tutar")},
                                        {QStringLiteral("GENEL_TOPLAM"), QStringLiteral("Genel Toplam")}};
    for (const auto &[key, member] : captionKeys()) {
        auto *e = new QLineEdit(t.*member, &dlg);
        e->setObjectName(QStringLiteral("ed") + key);
        edits.insert(key, e);
        // Two captions share a grid row: number 5 lands in grid row 2, with its label in column 2
        // and its editor in column 3. A key without an entry in labels shows the key itself.
        grid->addWidget(new QLabel(labels.value(key, key), &dlg), row / 2, (row % 2) * 2);
        grid->addWidget(e, row / 2, (row % 2) * 2 + 1);
        ++row;
    }
    // The line columns: ticked ones print, in this order, with their captions and widths.
    auto *table = new QTableWidget(int(OfferPrintFields().size()), 3, &dlg);
    table->setObjectName(QStringLiteral("tblKolonlar"));
    table->setHorizontalHeaderLabels({QStringLiteral("Sütun"), QStringLiteral("Başlık"), QStringLiteral("Genişlik (mm)")});
    table->horizontalHeader()->setStretchLastSection(true);
    for (int r = 0; r < OfferPrintFields().size(); ++r) {
        const auto &[field, builtIn] = OfferPrintFields().at(r);
        // Points into t.columns, which does not change while the dialog is open. Null means the
        // field is not printed, and caption and width then come from the built-in caption and 20
        // mm.
        const OfferPrintColumn *used = nullptr;
        for (const OfferPrintColumn &pc : t.columns)
            if (pc.field == field) used = &pc;
        auto *item = new QTableWidgetItem(builtIn);
        item->setData(Qt::UserRole, field);
        item->setToolTip(field);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(used ? Qt::Checked : Qt::Unchecked);
        table->setItem(r, 0, item);
        table->setItem(r, 1, new QTableWidgetItem(used ? used->caption : builtIn));
        auto *w = new QDoubleSpinBox(table);
        // Only whole millimetres from 5 to 250 can be set, so a stored width of 3 appears as 5 and
        // is saved that way.
        w->setRange(5, 250);
        w->setDecimals(0);
        w->setValue(used ? used->widthMm : 20);
        table->setCellWidget(r, 2, w);
    }
    table->resizeColumnsToContents();
    table->setColumnWidth(1, 260);
    dlg.contentLayout()->addWidget(table, 1);
    dlg.addButton("btnSakla", QStringLiteral("Sakla"), [&dlg] { dlg.accept(); });
    dlg.addButton("btnVazgec", QStringLiteral("Vazgeç"), [&dlg] { dlg.reject(); });
    dlg.resize(760, 620);
    if (Ui().execDialog(&dlg) != QDialog::Accepted) return;

    OfferPrintTemplate out = t;
    for (const auto &[key, member] : captionKeys()) out.*member = edits.value(key)->text().trimmed();
    out.columns.clear();
    // Ticked columns keep the order they had in the template; newly ticked ones follow.
    QList<OfferPrintColumn> ticked;
    for (int r = 0; r < table->rowCount(); ++r) {
        if (table->item(r, 0)->checkState() != Qt::Checked) continue;
        ticked << OfferPrintColumn{OfferPrintFields().at(r).first, table->item(r, 1)->text().trimmed(),
                                   static_cast<QDoubleSpinBox *>(table->cellWidget(r, 2))->value()};
    }
    // Example: the template has B then A, and A, B and C are ticked. This loop gives B, A and the
    // next one adds C. Captions and widths come from the dialog; the old template supplies only
    // the order.
    for (const OfferPrintColumn &old : t.columns)
        for (const OfferPrintColumn &n : ticked)
            if (n.field == old.field) out.columns << n;
    for (const OfferPrintColumn &n : ticked) {
        bool known = false;
        for (const OfferPrintColumn &o : out.columns) known = known || o.field == n.field;
        if (!known) out.columns << n;
    }
    // Nothing is stored without a column. A text with no KOLON line would bring back the built-in
    // columns when read, not an empty list.
    if (out.columns.isEmpty()) {
        ShowWarning(QStringLiteral("En az bir satır sütunu seçiniz!"));
        return;
    }
    WriteStoredTemplate(c, kTemplateCode, kTemplateType, kOfferTemplateMark, OfferTemplateText(out));
}

// ---------------------------------------------------------------- entry routine

void ShowAfterSalesOffer(int mode, int customerId, double offerNo)
{
    auto f = std::make_unique<TFormTeklif>(mode, customerId, offerNo);
    // The constructor cannot return a result, so it reports through this flag. When a new offer
    // was refused, the form is destroyed here without being shown.
    if (!f->isReady()) return;
    Ui().execDialog(f.get());
}
