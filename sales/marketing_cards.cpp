#include "sales/marketing_cards.h"

#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/db/sql_search.h"
#include "core/excel/excel_reader.h"
#include "core/forms/form_building.h"
#include "core/grid/grid_view.h"
#include "core/ui/ui_service.h"
#include "sales/sales_services.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>

namespace {

const QString kCardSelect = QStringLiteral("SELECT ROW_ID, MUS_ADI, KART_ID, BAS_TRH, BIT_TRH, STATU FROM MUSKART");

} // namespace

QDate CardSheetDate(const ExcelCell &cell, bool *ok)
{
    *ok = true;
    switch (cell.type) {
    case ExcelCell::Empty: return {};
    case ExcelCell::Date: return cell.value.toDate();
    case ExcelCell::DateTime: return cell.value.toDateTime().date();
    case ExcelCell::Text: {
        const QString t = cell.value.toString().trimmed();
        static const QRegularExpression layout(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4}"));
        if (!layout.match(t).hasMatch()) return {};   // another layout: no date
        const QDate d(t.mid(6, 4).toInt(), t.mid(3, 2).toInt(), t.mid(0, 2).toInt());
        *ok = d.isValid();
        return d;
    }
    default: *ok = false; return {};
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
    QKart->setInsertSql(QStringLiteral("INSERT INTO MUSKART (MUS_ADI, KART_ID, BAS_TRH, BIT_TRH, STATU)"
                                       " VALUES (:MUS_ADI, :KART_ID, :BAS_TRH, :BIT_TRH, :STATU) RETURNING ROW_ID"));
    QKart->setModifySql(QStringLiteral("UPDATE MUSKART SET MUS_ADI = :MUS_ADI, KART_ID = :KART_ID, BAS_TRH = :BAS_TRH,"
                                       " BIT_TRH = :BIT_TRH, STATU = :STATU WHERE ROW_ID = :OLD_ROW_ID"));
    QKart->setDeleteSql(QStringLiteral("DELETE FROM MUSKART WHERE ROW_ID = :OLD_ROW_ID"));
    QKart->open();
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
    ApplyFieldCaptions(grid, QKart);
    grid->setFooterVisible(true);
    grid->setFooterSummary(QStringLiteral("KART_ID"), SummaryKind::Count);
    lay->addLayout(DatasetNavigator(this, QStringLiteral("nav"), QKart, grid));
    lay->addWidget(grid, 1);
    mmSonuc = new QPlainTextEdit(this);
    mmSonuc->setObjectName(QStringLiteral("mmSonuc"));
    mmSonuc->setReadOnly(true);
    mmSonuc->setMaximumHeight(140);
    mmSonuc->hide();
    lay->addWidget(mmSonuc);

    btnExcel = addButton("btnExcel", QStringLiteral("&Excelden Aktar"), [this] { btnExcelClick(); });
    addCloseButton(QStringLiteral("&Çıkış"), "btnCikis");
    setCloseRule(AskToSaveUnsaved({QKart}));
    connect(edKartAra, &QLineEdit::returnPressed, this, Guarded([this] { searchCard(edKartAra->text()); }));
}

void TFormMusteriKartBr::searchCard(const QString &pattern)
{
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
    mmSonuc->clear();
    mmSonuc->hide();
    grid->commitEdits();
    if (QKart->isEditing()) QKart->post();
    ExcelSheet sheet;
    if (!OpenExcelSheet(sheet)) return;
    bool written = false;
    const QStringList lines = importSheet(sheet, &written);
    QKart->refresh();
    if (!lines.isEmpty()) {
        mmSonuc->setPlainText(lines.join(QLatin1Char('\n')));
        mmSonuc->show();
    }
    if (written)
        ShowInfo(QStringLiteral("Aktarım tamamlandı"));
    else
        ShowWarning(QStringLiteral("Hatalı kayıtlar mevcut!") + QStringLiteral("\nHiçbir kayıt aktarılmadı."));
}

QStringList TFormMusteriKartBr::importSheet(const ExcelSheet &sheet, bool *written)
{
    struct Card {
        QString name, card;
        QDate start, end;
    };
    QList<Card> cards;
    QStringList lines;
    bool failed = false;
    PgConnection &c = MainConnection();
    QSet<QString> seen;
    // Row 0 is the heading.
    for (int r = 1; r < sheet.rowCount(); ++r) {
        const QString name = sheet.text(r, 0).trimmed();
        const QString card = sheet.text(r, 1).trimmed();
        const QString startText = sheet.text(r, 2).trimmed();
        const QString endText = sheet.text(r, 3).trimmed();
        if (card.isEmpty()) continue;
        const bool known = seen.contains(card)
                           || c.exec(QStringLiteral("SELECT 1 FROM MUSKART WHERE KART_ID = :K LIMIT 1"), {{QStringLiteral("K"), card}})
                                      .rowCount()
                                  > 0;
        if (known) {
            lines << name + QLatin1Char('/') + card + QStringLiteral(" kart id mevcut");
            continue;
        }
        bool okStart = true, okEnd = true;
        Card k{name, card, CardSheetDate(sheet.cell(r, 2), &okStart), CardSheetDate(sheet.cell(r, 3), &okEnd)};
        QString error;
        if (!okStart || !okEnd) error = QStringLiteral("Tarih okunamadı");
        else if (name.size() > 50) error = QStringLiteral("Müşteri adı 50 karakterden uzun");
        else if (card.size() > 30) error = QStringLiteral("Kart no 30 karakterden uzun");
        if (!error.isEmpty()) {
            lines << name + QLatin1Char('/') + card + QStringLiteral(" btrh:") + startText + QStringLiteral(" etrh:") + endText
                         + QStringLiteral(" hata:") + error;
            failed = true;
            continue;
        }
        seen.insert(card);
        cards << k;
    }
    if (written) *written = false;
    if (failed) return lines;   // nothing is written while a row has an error
    Transaction tx(c);
    for (const Card &k : cards)
        c.exec(QStringLiteral("INSERT INTO MUSKART (MUS_ADI, KART_ID, BAS_TRH, BIT_TRH, STATU) VALUES (:A, :K, :B, :E, 1)"),
               {{QStringLiteral("A"), k.name},
                {QStringLiteral("K"), k.card},
                {QStringLiteral("B"), k.start.isValid() ? QVariant(k.start.startOfDay()) : QVariant()},
                {QStringLiteral("E"), k.end.isValid() ? QVariant(k.end.startOfDay()) : QVariant()}});
    tx.commit();
    if (written) *written = true;
    return lines;
}

void ShowMarketingCustomerCards()
{
    TFormMusteriKartBr f;
    Ui().execDialog(&f);
}
