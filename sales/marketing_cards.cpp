/*
 * Keeps the MUSKART register on screen in an editable grid, narrows it by card number and adds
 * cards from an Excel sheet. One dataset, QKart, feeds the grid, the navigator and the close
 * question. The search swaps its statement and reopens it, while the import writes straight to the
 * table over the main connection, so QKart has to be refreshed afterwards to show the new cards.
 * Both paths first store the row being edited, because they reload the dataset under the grid.
 */
#include "sales/marketing_cards.h"

#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/db/db_errors.h"
#include "core/db/main_connection.h"
#include "core/db/sql_search.h"
#include "core/excel/excel_reader.h"
#include "core/forms/form_building.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_view.h"
#include "core/ui/ui_service.h"
#include "sales/sales_services.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Shared by the full list and the search, which append their own WHERE and ORDER BY. The columns
// must stay the same in both, as the field definitions are made once in the constructor.
const QString kCardSelect = QStringLiteral("SELECT ROW_ID, MUS_ADI, KART_ID, BAS_TRH, BIT_TRH, STATU FROM MUSKART");

} // namespace

QDate CardSheetDate(const ExcelCell &cell)
{
    switch (cell.type) {
    case ExcelCell::Empty: return {};
    case ExcelCell::Date: return cell.value.toDate();
    case ExcelCell::DateTime: return cell.value.toDateTime().date();
    default: {
        // Day, month and year from the characters 1-2, 4-5 and 7-10, whatever separates them.
        const QString t = cell.text().trimmed();
        bool okDay = false, okMonth = false, okYear = false;
        // For "05.03.2024" the pieces are "05", "03" and "2024". A one-digit day such as
        // "5.3.2024" gives "5." as its first piece, which is no number, and the date stays empty.
        const int day = t.mid(0, 2).toInt(&okDay), month = t.mid(3, 2).toInt(&okMonth), year = t.mid(6, 4).toInt(&okYear);
        // The length test keeps two-digit years out: "05.03.24" would otherwise convert without
        // error and be stored as the year 24.
        if (!okDay || !okMonth || !okYear || t.mid(6, 4).size() != 4) return {};
        const QDate d(year, month, day);
        return d.isValid() ? d : QDate();
    }
    }
}

TFormMusteriKartBr::TFormMusteriKartBr(QWidget *parent) : EditorDialog(parent)
{
    setObjectName(QStringLiteral("FormMusteriKartBr"));
    setWindowTitle(QStringLiteral("Pazarlama Müşteri Kartı Bilgileri"));
    resize(860, 600);

    QKart = new Dataset(&MainConnection(), this);
    QKart->setObjectName(QStringLiteral("QKart"));
    QKart->setSql(kCardSelect + QStringLiteral(" ORDER BY ROW_ID"));
    // ROW_ID is assigned by the database and handed back by RETURNING. The update and delete
    // statements below find their row by that key.
    QKart->setInsertSql(QStringLiteral("INSERT INTO MUSKART (MUS_ADI, KART_ID, BAS_TRH, BIT_TRH, STATU)"
                                       " VALUES (:MUS_ADI, :KART_ID, :BAS_TRH, :BIT_TRH, :STATU) RETURNING ROW_ID"));
    QKart->setModifySql(QStringLiteral("UPDATE MUSKART SET MUS_ADI = :MUS_ADI, KART_ID = :KART_ID, BAS_TRH = :BAS_TRH,"
                                       " BIT_TRH = :BIT_TRH, STATU = :STATU WHERE ROW_ID = :OLD_ROW_ID"));
    QKart->setDeleteSql(QStringLiteral("DELETE FROM MUSKART WHERE ROW_ID = :OLD_ROW_ID"));
    QKart->open();
    // The limits of 50 and 30 characters are repeated in importSheet, which bypasses these fields;
    // change both together.
    DefineFields(QKart, {{.name = "ROW_ID", .caption = "Kaıyıt No", .width = 8, .readOnly = true},
                         {.name = "MUS_ADI", .caption = "Müşteri Adı", .width = 30, .maxLength = 50},
                         {.name = "KART_ID", .caption = "Kart No", .width = 20, .maxLength = 30},
                         {.name = "BAS_TRH", .caption = "Baş.Tarih", .width = 12, .format = "dd.MM.yyyy"},
                         {.name = "BIT_TRH", .caption = "Bit.Tarih", .width = 12, .format = "dd.MM.yyyy"},
                         {.name = "STATU", .caption = "Durum", .hidden = true}});

    QVBoxLayout *lay = contentLayout();
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Kart No Ara"), this));
    edKartAra = new QLineEdit(this);
    edKartAra->setObjectName(QStringLiteral("edKartAra"));
    top->addWidget(edKartAra);
    top->addStretch(1);
    lay->addLayout(top);
    grid = DatasetGrid(this, "gridKart", QKart, true);
    // A new card is stored when its row is left (or by the navigator, or by the close rule's
    // question), not cell by cell: a way out with it still pending asks first.
    if (auto *m = qobject_cast<DatasetModel *>(grid->sourceModel())) m->setPostNewRowWhenLeft(true);
    ApplyFieldCaptions(grid, QKart);
    grid->setFooterVisible(true);
    grid->setFooterSummary(QStringLiteral("KART_ID"), SummaryKind::Count);
    lay->addLayout(DatasetNavigator(this, QStringLiteral("nav"), QKart, grid));
    lay->addWidget(grid, 1);
    mmSonuc = new QPlainTextEdit(this);
    mmSonuc->setObjectName(QStringLiteral("mmSonuc"));
    mmSonuc->setReadOnly(true);
    mmSonuc->setMaximumHeight(140);
    // Shown again by btnExcelClick when an import has lines to report.
    mmSonuc->hide();
    lay->addWidget(mmSonuc);

    btnExcel = addButton("btnExcel", QStringLiteral("&Excelden Aktar"), [this] { btnExcelClick(); });
    addCloseButton(QStringLiteral("&Çıkış"), "btnCikis");
    setCloseRule(AskToSaveUnsaved({QKart}));
    connect(edKartAra, &QLineEdit::returnPressed, this, Guarded([this] { searchCard(edKartAra->text()); }));
}

void TFormMusteriKartBr::searchCard(const QString &pattern)
{
    // The row in hand is stored before the dataset is closed, so a search does not drop a
    // half-entered card.
    grid->commitEdits();
    if (QKart->isEditing()) QKart->post();
    QKart->close();
    if (pattern.trimmed().isEmpty()) {
        QKart->setSql(kCardSelect + QStringLiteral(" ORDER BY ROW_ID"));
    } else {
        // A LIKE condition whose pattern is the typed text itself: "%" and "_" are its wildcards.
        QKart->setSql(kCardSelect + QStringLiteral(" WHERE ")
                      + SearchCondition(QStringLiteral("KART_ID"), SearchKind::StartsWith, QStringLiteral("KART"), {QStringLiteral("KART_ID")})
                      + QStringLiteral(" ORDER BY ROW_ID"));
        // The backslash is the default escape character of LIKE in PostgreSQL. Doubling it makes a
        // typed "A\1" look for a real backslash, while "%" and "_" keep their wildcard meaning.
        QKart->setParam(QStringLiteral("KART"), QString(pattern.trimmed()).replace(u'\\', QStringLiteral("\\\\")));
    }
    QKart->open();
}

void TFormMusteriKartBr::btnExcelClick()
{
    if (Ui().ask(MsgKind::Confirmation, QStringLiteral("Excel formatı Müşteri Adı, Kart No, Başlangıç Tarih,Bitiş Trh şeklinde olmalı"),
                 BtnYesNo)
        != Answer::Yes)
        return;
    // The last import's lines are cleared before a file is chosen, so the memo stays empty and
    // hidden when no sheet gets opened.
    mmSonuc->clear();
    mmSonuc->hide();
    grid->commitEdits();
    if (QKart->isEditing()) QKart->post();
    ExcelSheet sheet;
    if (!OpenExcelSheet(sheet)) return;
    QKart->refresh();
    const QStringList lines = importSheet(sheet);
    // The import inserted its rows past QKart, so they appear in the grid after this second read.
    QKart->refresh();
    if (!lines.isEmpty()) {
        mmSonuc->setPlainText(lines.join(QLatin1Char('\n')));
        mmSonuc->show();
    }
    ShowInfo(QStringLiteral("Aktarım tamamlandı"));
}

QStringList TFormMusteriKartBr::importSheet(const ExcelSheet &sheet)
{
    QStringList lines;
    PgConnection &c = MainConnection();
    // Row 0 is the heading. Each card is stored on its own; a refused one is listed with its
    // reason and the import goes on with the next row.
    for (int r = 1; r < sheet.rowCount(); ++r) {
        const QString name = sheet.text(r, 0).trimmed();
        const QString card = sheet.text(r, 1).trimmed();
        const QString startText = sheet.text(r, 2).trimmed();
        const QString endText = sheet.text(r, 3).trimmed();
        // A row without a card number is passed over without a line in the memo, which also covers
        // blank rows inside the sheet.
        if (card.isEmpty()) continue;
        // The dates are quoted as the sheet's text and not as parsed values, so the user sees what
        // was typed, for example "X/77 btrh:01.02.2024 etrh: hata:" and the reason.
        const auto refused = [&](const QString &error) {
            lines << name + QLatin1Char('/') + card + QStringLiteral(" btrh:") + startText + QStringLiteral(" etrh:") + endText
                         + QStringLiteral(" hata:") + error;
        };
        try {
            // This also finds cards inserted earlier in the same run: a number that stands twice
            // in the sheet is stored from its first row and listed as known for the second.
            if (c.exec(QStringLiteral("SELECT 1 FROM MUSKART WHERE KART_ID = :K LIMIT 1"), {{QStringLiteral("K"), card}}).rowCount() > 0) {
                lines << name + QLatin1Char('/') + card + QStringLiteral(" kart id mevcut");
                continue;
            }
            if (name.size() > 50) {
                refused(QStringLiteral("Müşteri adı 50 karakterden uzun"));
                continue;
            }
            if (card.size() > 30) {
                refused(QStringLiteral("Kart no 30 karakterden uzun"));
                continue;
            }
            // An empty or unreadable date does not refuse the card; it is stored with NULL in that
            // column.
            const QDate start = CardSheetDate(sheet.cell(r, 2)), end = CardSheetDate(sheet.cell(r, 3));
            c.exec(QStringLiteral("INSERT INTO MUSKART (MUS_ADI, KART_ID, BAS_TRH, BIT_TRH, STATU) VALUES (:A, :K, :B, :E, 1)"),
                   {{QStringLiteral("A"), name},
                    {QStringLiteral("K"), card},
                    {QStringLiteral("B"), start.isValid() ? QVariant(start.startOfDay()) : QVariant()},
                    {QStringLiteral("E"), end.isValid() ? QVariant(end.startOfDay()) : QVariant()}});
        } catch (const DbError &e) {
            refused(e.message());
        }
    }
    return lines;
}

void ShowMarketingCustomerCards()
{
    // The dialog lives on the stack, so it and its dataset are gone when execDialog returns.
    TFormMusteriKartBr f;
    Ui().execDialog(&f);
}
