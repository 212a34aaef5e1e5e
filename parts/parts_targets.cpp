/*
 * Edits the dealers' monthly purchase targets in BAYIYPHEDEF and imports them from an Excel sheet.
 * One form class serves both organisations: a month is stored as (organisation - 1) * 12 + month,
 * and the month list, the table's filter and the import must all use this same formula.
 * btnExcelClick posts pending edits, closes the table, lets importSheet write row by row, then
 * reopens the table and lists rejected rows in a memo below the grid. A double click on the memo
 * copies the list and hides it.
 */
#include "parts/parts_targets.h"

#include "core/app/application.h"
#include "core/data/value_lists.h"
#include "core/db/dataset.h"
#include "core/db/db_errors.h"
#include "core/db/main_connection.h"
#include "core/excel/excel_reader.h"
#include "core/grid/grid_cells.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "core/runtime/user_rights.h"
#include "core/text/text_helpers.h"
#include "core/ui/clock.h"
#include "core/ui/ui_service.h"
#include "parts/grid_editing.h"
#include "parts/parts_quotas.h"
#include "parts/parts_services.h"
#include "parts/parts_text.h"

#include <QBoxLayout>
#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QHash>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>

#include <cmath>

namespace {

// Thrown by beforeDelete when the user answers No and caught in btnSilClick, so a refused delete
// ends without an error message.
struct TargetDeleteCancelled {};

// One list per organisation, such as cxYPHedefAy2, because the same month name stands for
// different numbers in each.
QString monthListName(int org) { return QStringLiteral("cxYPHedefAy%1").arg(org); }

// The twelve month names carry the organisation's period numbers.
void registerMonthList(int org)
{
    static const char *const names[] = {"Ocak", "Şubat", "Mart", "Nisan", "Mayıs", "Haziran",
                                        "Temmuz", "Ağustos", "Eylül", "Ekim", "Kasım", "Aralık"};
    QVector<ValueListItem> items;
    for (int m = 0; m < 12; ++m) {
        ValueListItem it;
        // March has m = 2: organisation 1 gives 0 + 2 + 1 = 3, organisation 2 gives 12 + 2 + 1 =
        // 15.
        it.value = (org - 1) * 12 + m + 1;
        it.caption = QString::fromUtf8(names[m]);
        items << it;
    }
    ValueLists::instance().put(monthListName(org), items);
}

// A whole number from a cell: a number without fraction, or a text of digits.
bool wholeNumber(const ExcelCell &cell, qint64 &out)
{
    if (cell.type == ExcelCell::Number) {
        const double d = cell.value.toDouble();
        // 2024.0 passes and 2024.5 is refused. The bound of 1e15 keeps the cast within qint64 and
        // within the range where a double holds whole numbers exactly.
        if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 1e15) return false;
        out = qint64(d);
        return true;
    }
    if (cell.type != ExcelCell::Text) return false;
    bool ok = false;
    // Text is stricter than a number cell: "2024" parses, "2024.0" does not. A sign is accepted,
    // so the caller has to check the range.
    out = cell.value.toString().trimmed().toLongLong(&ok);
    return ok;
}

// A target amount: a number, a text in digits ("1250.5", "1250,5"), or 0 for an empty cell.
bool targetAmount(const ExcelCell &cell, double &out)
{
    if (cell.type == ExcelCell::Empty) {
        out = 0;
        return true;
    }
    if (cell.type == ExcelCell::Number) {
        out = cell.value.toDouble();
        return std::isfinite(out);
    }
    if (cell.type != ExcelCell::Text) return false;
    QString t = cell.value.toString().trimmed();
    // The comma becomes the decimal point only when the text has no dot: "1250,5" turns into
    // 1250.5. "1.250,50" keeps both signs, fails to parse and is rejected instead of being guessed
    // at. A dot is read as the decimal point, so "1.250" is 1.25.
    if (!t.contains(QLatin1Char('.'))) t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    out = t.toDouble(&ok);
    return ok && std::isfinite(out);
}

}   // namespace

// Turns a dealer cell into a zero-padded code of ten digits: "123" and "123.0" both become
// "0000000123". The optional part after the digits admits a dot and zeros only, so "12.5" and
// "A12" give an empty string, which importSheet treats as a rejected row.
QString ImportDealerCode(const QString &cellText)
{
    static const QRegularExpression number(QStringLiteral("^([0-9]+)(\\.0*)?$"));
    const QRegularExpressionMatch m = number.match(cellText.trimmed());
    if (!m.hasMatch()) return QString();
    return QString(QStringLiteral("0000000000") + m.captured(1)).right(10);
}

// Any organisation other than 2 is taken as 1, so m_org is 1 or 2 and the period formula stays
// within 1 to 24.
TFormHedefBr::TFormHedefBr(int organisation, QWidget *parent)
    : TFormOrderTableBr(QStringLiteral("FormHedefBr"), QStringLiteral("Yedek Parça Hedefleri"), Rights::CanWrite(CurrentUser.satis),
                        parent),
      m_org(organisation == 2 ? 2 : 1)
{
    // The organisation names the list.
    const QString caption = m_org == 2 ? QStringLiteral("Otobüs Alım Hedefleri") : QStringLiteral("Otomotiv Alım Hedefleri");
    setWindowTitle(caption);
    if (auto *title = findChild<QLabel *>(QStringLiteral("lblBaslik"))) title->setText(caption);
    registerMonthList(m_org);
    QBayi = new Dataset(this);
    QBayi->setObjectName(QStringLiteral("QBayi"));
    QBayi->setSql(QStringLiteral("SELECT SER_KOD, SER_ADI2 FROM SERVISLR ORDER BY SER_KOD"));

    QTable->setSql(QStringLiteral("SELECT BAYI_KOD, YIL, DONEM, HEDEF_SI FROM BAYIYPHEDEF"
                                  " WHERE DONEM >= :DONEM1 AND DONEM <= :DONEM2 ORDER BY BAYI_KOD, YIL, DONEM"));
    // Organisation 1 reads periods 1 to 12, organisation 2 reads 13 to 24. The bounds are set
    // once, since a form keeps its organisation for life.
    QTable->setParam(QStringLiteral("DONEM1"), (m_org - 1) * 12 + 1);
    QTable->setParam(QStringLiteral("DONEM2"), (m_org - 1) * 12 + 12);
    QTable->addField(QStringLiteral("BAYI_KOD"), QMetaType::QString).setRequired(true).setMaxLength(11).setDisplayWidth(11);
    SetupDealerColumns(QTable, QBayi, QStringLiteral("cxYPHedefBayi"));
    QTable->addField(QStringLiteral("YIL"), QMetaType::Int).setDisplayLabel(QStringLiteral("Yıl")).setRequired(true).setDisplayWidth(6);
    QTable->addField(QStringLiteral("DONEM"), QMetaType::Int).setDisplayLabel(QStringLiteral("Ay")).setRequired(true)
        .setValueList(monthListName(m_org)).setDisplayWidth(9);
    QTable->addField(QStringLiteral("HEDEF_SI"), QMetaType::Double).setDisplayLabel(QStringLiteral("Hedef"))
        .setDisplayFormat(QStringLiteral("#,##0.00")).setDisplayWidth(14);
    QTable->onNewRecord = [](Dataset &ds) { ds.setValue(QStringLiteral("YIL"), AppClock().today().year()); };
    QTable->setInsertSql(QStringLiteral("INSERT INTO BAYIYPHEDEF (BAYI_KOD, YIL, DONEM, HEDEF_SI)"
                                        " VALUES (:BAYI_KOD, :YIL, :DONEM, :HEDEF_SI)"));
    // The WHERE clause uses the OLD_ values because dealer, year and month can themselves be
    // edited; the new values would not find the stored row.
    QTable->setModifySql(QStringLiteral("UPDATE BAYIYPHEDEF SET BAYI_KOD = :BAYI_KOD, YIL = :YIL, DONEM = :DONEM,"
                                        " HEDEF_SI = :HEDEF_SI WHERE BAYI_KOD = :OLD_BAYI_KOD AND YIL = :OLD_YIL"
                                        " AND DONEM = :OLD_DONEM"));
    QTable->setDeleteSql(QStringLiteral("DELETE FROM BAYIYPHEDEF WHERE BAYI_KOD = :OLD_BAYI_KOD AND YIL = :OLD_YIL"
                                        " AND DONEM = :OLD_DONEM"));
    QTable->beforeDelete = [](Dataset &) {
        if (Ui().ask(MsgKind::Confirmation, QStringLiteral("Kayıt Silinsin mi?"), BtnYesNo) != Answer::Yes) throw TargetDeleteCancelled{};
    };

    btnExcel = new QPushButton(QStringLiteral("Excelden Aktar"), this);
    btnExcel->setObjectName(QStringLiteral("btnExcel"));
    btnExcel->setAutoDefault(false);
    btnExcel->setEnabled(canWrite());
    InsertListButton(this, btnSil, btnExcel);
    connect(btnExcel, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnExcelClick(); }); });

    // Stays hidden until an import rejects something, and is read-only because its text is a
    // report for copying.
    mmHata = new QPlainTextEdit(this);
    mmHata->setObjectName(QStringLiteral("mmHata"));
    mmHata->setReadOnly(true);
    mmHata->setMaximumHeight(120);
    mmHata->setToolTip(QStringLiteral("Çift tıklayınca metin panoya kopyalanır"));
    mmHata->hide();
    // Mouse events of a scrolling text widget arrive at its viewport, so a filter on mmHata itself
    // would miss the double click.
    mmHata->viewport()->installEventFilter(this);
    if (auto *main = qobject_cast<QBoxLayout *>(layout())) main->insertWidget(main->indexOf(grid) + 1, mmHata);
}

TFormHedefBr::~TFormHedefBr() = default;

void TFormHedefBr::openTables()
{
    // The dealers must be open first: opening them fills the code drop-down, and the name column
    // looks its values up in them.
    QBayi->open();
    TFormOrderTableBr::openTables();
}

void TFormHedefBr::closeTables()
{
    TFormOrderTableBr::closeTables();
    QBayi->close();
}

void TFormHedefBr::showEvent(QShowEvent *e)
{
    TFormOrderTableBr::showEvent(e);
    // The setup runs once, at the first show that finds the grid's columns; until then the flag
    // stays false and a later show tries again.
    if (m_editorsSet || grid->columnIndex(QStringLiteral("BAYI_KOD")) < 0) return;
    m_editorsSet = true;
    GridCells::of(grid).setValueListDropDown(QStringLiteral("BAYI_KOD"), QStringLiteral("cxYPHedefBayi"));
    grid->setColumnPosition(QStringLiteral("BAYI_ADI"), 1);
}

bool TFormHedefBr::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == mmHata->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        copyMemo();
        // The double click is consumed, so the memo does not also select the word under the mouse.
        return true;
    }
    return TFormOrderTableBr::eventFilter(watched, event);
}

void TFormHedefBr::copyMemo()
{
    QGuiApplication::clipboard()->setText(mmHata->toPlainText());
    // Only hidden: the text stays in the memo until the next import clears it.
    mmHata->hide();
    ShowInfo(QStringLiteral("Hatalı kayıtlar clipboard a aktarıldı"));
}

void TFormHedefBr::btnDegistirClick()
{
    if (!canWrite() || !QTable->hasCurrentRow()) return;
    QTable->edit();
    grid->treeView()->setFocus();
}

// The question here comes before the one in beforeDelete; a No to either keeps the row and skips
// the refresh.
void TFormHedefBr::btnSilClick()
{
    if (!canWrite() || !QTable->hasCurrentRow()) return;
    if (Ui().ask(MsgKind::Confirmation, QStringLiteral("Silmek istiyor musunuz?"), BtnYesNo) != Answer::Yes) return;
    try {
        QTable->deleteRecord();
    } catch (const TargetDeleteCancelled &) {
        return;
    }
    QTable->refresh();
}

void TFormHedefBr::btnExcelClick()
{
    // A half-edited row is stored before the table closes below; if that fails, the import does
    // not start.
    if (!canWrite() || !postPending()) return;
    ExcelSheet sheet;
    if (!OpenExcelSheet(sheet)) return;
    if (Ui().ask(MsgKind::Confirmation, QStringLiteral("Dosya aktarılsınmı?"), BtnYesNoCancel) != Answer::Yes) return;
    mmHata->clear();
    mmHata->hide();
    // The import writes past QTable through the main connection, so the table is closed for it and
    // opened afterwards to read the new rows. The dealers stay open.
    QTable->close();
    bool finished = false;
    const QStringList rejected = importSheet(sheet, &finished);
    QTable->open();
    // A run to the end can still have rejected rows, and then both messages appear. After a
    // database error `finished` is false, but the list holds the error line, so the warning alone
    // is shown.
    if (finished) ShowInfo(QStringLiteral("İşlem tamamlandı!"));
    if (rejected.isEmpty()) return;
    mmHata->setPlainText(rejected.join(QLatin1Char('\n')));
    mmHata->show();
    ShowWarning(QStringLiteral("Hatalı kayıtlar mevcut!"));
}

QStringList TFormHedefBr::importSheet(const ExcelSheet &sheet, bool *finished)
{
    QStringList rejected;
    if (finished) *finished = false;
    PgConnection &c = MainConnection();
    try {
        // Remembers per dealer code whether SERVISLR has it, including the misses, so a sheet with
        // twelve months per dealer asks the server once for each code.
        QHash<QString, bool> known;
        // Row 0 holds the column names; data rows count from 1. Each accepted row is written as
        // it is read; a rejected one goes to the memo and the import goes on.
        for (int r = 1; r < sheet.rowCount(); ++r) {
            const QString dealerText = sheet.text(r, 0).trimmed();
            if (dealerText.isEmpty()) continue;   // rows without a dealer are passed over
            const QString yearText = sheet.text(r, 1).trimmed();
            const QString monthText = sheet.text(r, 2).trimmed();
            const QString targetText = sheet.text(r, 3).trimmed();

            const QString dealer = ImportDealerCode(dealerText);
            if (!dealer.isEmpty() && !known.contains(dealer))
                known.insert(dealer, c.exec(QStringLiteral("SELECT SER_KOD FROM SERVISLR WHERE SER_KOD=:SER_KOD"),
                                            {{QStringLiteral("SER_KOD"), dealer}})
                                             .rowCount() > 0);
            qint64 year = 0;
            // Year 0, negative years and years above 9999 are rejected, which also makes the later
            // cast to int lossless.
            const bool yearOk = wholeNumber(sheet.cell(r, 1), year) && year > 0 && year <= 9999;
            const int month = MonthNumber(monthText);
            double target = 0;
            const bool targetOk = targetAmount(sheet.cell(r, 3), target);
            // The empty code is tested first because it was never looked up. For all other codes
            // `known` has an entry by now.
            if (dealer.isEmpty() || !known.value(dealer) || !yearOk || month <= 0 || !targetOk) {
                // The line repeats the cell texts as they were read, not the converted values, so
                // the user can find and correct them. The number is r, which leaves out the
                // heading: Satır(1) is the sheet's second row.
                rejected << QStringLiteral("Satır(") + QString::number(r) + QStringLiteral("): ") + dealerText + QLatin1Char(';')
                                + yearText + QLatin1Char(';') + monthText + QLatin1Char(';') + targetText;
                continue;
            }
            // An existing target for the same dealer, year and period is overwritten, so a sheet
            // can be imported again, and of two rows with the same key the later one wins. March
            // for organisation 2 is written as period 3 + 12 = 15. An empty target cell arrives as
            // 0 and replaces the stored amount.
            c.exec(QStringLiteral("INSERT INTO BAYIYPHEDEF (BAYI_KOD, YIL, DONEM, HEDEF_SI) VALUES (:P1, :P2, :P3, :P4)"
                                  " ON CONFLICT (BAYI_KOD, YIL, DONEM) DO UPDATE SET HEDEF_SI = EXCLUDED.HEDEF_SI"),
                   {{QStringLiteral("P1"), dealer}, {QStringLiteral("P2"), int(year)}, {QStringLiteral("P3"), month + (m_org - 1) * 12},
                    {QStringLiteral("P4"), target}});
        }
        // Reached only when the loop ran through, so an exception leaves it false.
        if (finished) *finished = true;
    } catch (const DbError &e) {
        // A write the server refuses ends the import; the rows written before it stay.
        rejected << QStringLiteral("İşlem tamamlanamadı Hata:") + e.message();
    }
    return rejected;
}

TSorgu ShowPartsPurchaseTargets(int mode, int organisation)
{
    TSorgu out;
    // Stays -1 unless the dialog ends with Accepted, which is how callers tell that nothing was
    // chosen.
    out.SorguInt = -1;
    TFormHedefBr f(organisation);
    f.setMode(mode);
    if (Ui().execDialog(&f) == QDialog::Accepted) out = f.result;
    return out;
}
