/*
 * Lists offer headers from TEKLIFM above the lines of the current one, and either opens, copies
 * and deletes offers or hands a chosen number back to a caller. The constructor opens both
 * datasets and makes QTeklif the master of QDetay, so the current header decides which lines show.
 * After that first opening, listele rebuilds the statement through listSql and reopens the
 * headers. The handlers test rights and the current row themselves before they act on TEK_NO. In
 * pick mode btnSecClick stores the number before it closes the dialog, and PickAfterSalesOffer
 * reads it afterwards.
 */
#include "sales/after_sales_offer_list.h"

#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/db/sql_search.h"
#include "core/dm/data_module.h"
#include "core/forms/form_building.h"
#include "core/grid/grid_cells.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "core/ui/ui_service.h"
#include "sales/sales_services.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// A text that matches neither comparison falls through to date order. TEK_NO settles ties there:
// of offers 12 and 15 with the same date, 15 comes first.
QString orderClause(const QString &order)
{
    if (order == QLatin1String("No")) return QStringLiteral("ORDER BY TEK_NO DESC");
    if (order == QLatin1String("Müşteri")) return QStringLiteral("ORDER BY MUS_ADI1, TEK_NO DESC");
    return QStringLiteral("ORDER BY TEK_TRH DESC, TEK_NO DESC");
}

// Only an exact "Y" gives the right; an empty or different value refuses it. The handlers ask
// again on each click, so they do not depend on the buttons being disabled.
bool mayWrite()
{
    return CurrentUser.diger09 == QLatin1String("Y");
}

} // namespace

// WHERE 1=1 lets the name condition be appended with AND. With nameCondition set, the caller must
// bind AD before opening, as listele does; without it the statement is complete as it stands.
QString TFormBakTeklif::listSql(bool nameCondition, const QString &order)
{
    QString sql = QStringLiteral("SELECT TEK_NO, TEK_TRH, TEK_PERS_ID, ORG_TIP, MUS_ADI1, MUS_ADI2, MODEL, KM, TEK_BRUT, TEK_KALEMISKTUT,"
                                 " TEK_NETTUT, TEK_STATU, MUS_ID FROM TEKLIFM WHERE 1=1");
    // Begins with the typed text, regardless of case and accents.
    if (nameCondition)
        sql += QStringLiteral(" AND ")
               + SearchCondition(QStringLiteral("MUS_ADI1"), SearchKind::StartsWith, QStringLiteral("AD"), {QStringLiteral("MUS_ADI1")}, true);
    return sql + QLatin1Char(' ') + orderClause(order);
}

TFormBakTeklif::TFormBakTeklif(const QString &mode, QWidget *parent) : EditorDialog(parent), m_pick(!mode.isEmpty())
{
    RegisterOrganisationLists();
    setObjectName(QStringLiteral("FormBakTeklif"));
    setWindowTitle(QStringLiteral("Teklifler"));
    resize(1150, 720);
    PgConnection *c = &MainConnection();

    QVBoxLayout *lay = contentLayout();
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Müşteri Adı"), this));
    edMusteriAdi = new QLineEdit(this);
    edMusteriAdi->setObjectName(QStringLiteral("edMusteriAdi"));
    top->addWidget(edMusteriAdi, 1);
    top->addWidget(new QLabel(QStringLiteral("Sıralama"), this));
    cbSiralama = new QComboBox(this);
    cbSiralama->setObjectName(QStringLiteral("cbSiralama"));
    cbSiralama->addItems({QStringLiteral("No"), QStringLiteral("Müşteri"), QStringLiteral("Tarih")});
    // Index 2 is "Tarih", the same order the first statement below is built with. The two must
    // agree, or the box would show an order the list does not have.
    cbSiralama->setCurrentIndex(2);
    top->addWidget(cbSiralama);
    top->addStretch(1);
    lay->addLayout(top);

    QTeklif = new Dataset(c, this);
    QTeklif->setObjectName(QStringLiteral("QTeklif"));
    QTeklif->setSql(listSql(false, QStringLiteral("Tarih")));
    QTeklif->setReadOnly(true);   // offers change in their editor only
    QTeklif->open();
    DefineFields(QTeklif, {{.name = "TEK_NO", .caption = "Teklif No", .width = 8, .format = "0"},
                           {.name = "TEK_TRH", .caption = "Tarih", .width = 10, .format = "dd.MM.yyyy"},
                           {.name = "TEK_PERS_ID", .caption = "Personel", .width = 7},
                           {.name = "ORG_TIP", .caption = "Organizasyon", .width = 10, .valueList = "cxOrg"},
                           {.name = "MUS_ADI1", .caption = "Müşteri Adı", .width = 30},
                           {.name = "MUS_ADI2", .hidden = true},
                           {.name = "MODEL", .caption = "Model", .width = 10},
                           {.name = "KM", .caption = "Km", .width = 8, .format = "#,##0"},
                           {.name = "TEK_BRUT", .caption = "Brüt Tutar", .width = 12, .format = "#,##0.00"},
                           {.name = "TEK_KALEMISKTUT", .caption = "İskonto Tutar", .width = 12, .format = "#,##0.00"},
                           {.name = "TEK_NETTUT", .caption = "Toplam Tut.", .width = 12, .format = "#,##0.00"},
                           {.name = "TEK_STATU", .caption = "Onay", .width = 5},
                           {.name = "MUS_ID", .hidden = true}});
    gridTeklif = DatasetGrid(this, "gridTeklif", QTeklif, false);
    ApplyFieldCaptions(gridTeklif, QTeklif);
    // 1 shows as ticked, and it is also the value on which deleteOffer refuses to delete.
    GridCells::of(gridTeklif).setCheckBox(QStringLiteral("TEK_STATU"), 1, 0);
    lay->addWidget(gridTeklif, 3);

    lay->addWidget(new QLabel(QStringLiteral("Teklif Ayrıntıları"), this));
    QDetay = new Dataset(c, this);
    QDetay->setObjectName(QStringLiteral("QDetay"));
    QDetay->setSql(QStringLiteral("SELECT TEKD_SIRA, TEKD_PI, TEKD_PIKOD, TEKD_PIAD, TEKD_MIKTAR, TEKD_KDV, TEKD_ISK, TEKD_BRFIYAT,"
                                  " TEKD_TUTAR, TEKD_GERTUT FROM TEKLIFD WHERE TEKD_TEKNO = :TEK_NO ORDER BY TEKD_SIRA"));
    // The parameter bears the name of the master's key column. -1 is its starting value, set
    // before the master is attached.
    QDetay->setParam(QStringLiteral("TEK_NO"), -1);
    QDetay->setMaster(QTeklif);
    QDetay->setReadOnly(true);
    QDetay->open();
    DefineFields(QDetay, {{.name = "TEKD_SIRA", .caption = "Sn.", .width = 4},
                          {.name = "TEKD_PI", .caption = "P/İ", .width = 3},
                          {.name = "TEKD_PIKOD", .caption = "P/İ Kod", .width = 14},
                          {.name = "TEKD_PIAD", .caption = "Parça/İşçilik Adı", .width = 30},
                          {.name = "TEKD_MIKTAR", .caption = "Miktar", .width = 7, .format = "#,##0.00"},
                          {.name = "TEKD_KDV", .caption = "KDV", .width = 5},
                          {.name = "TEKD_ISK", .caption = "İsk.%", .width = 6, .format = "#,##0.00"},
                          {.name = "TEKD_BRFIYAT", .caption = "Birim Fiyat", .width = 10, .format = "#,##0.00"},
                          {.name = "TEKD_TUTAR", .caption = "Tutar", .width = 10, .format = "#,##0.00"},
                          {.name = "TEKD_GERTUT", .caption = "Net Tutar", .width = 10, .format = "#,##0.00"}});
    gridDetay = DatasetGrid(this, "gridDetay", QDetay, false);
    ApplyFieldCaptions(gridDetay, QDetay);
    lay->addWidget(gridDetay, 2);

    btnYeni = addLeftButton("btnYeni", QStringLiteral("Yeni"), [this] { btnYeniClick(); });
    btnGorDuzenle = addLeftButton("btnGorDuzenle", QStringLiteral("Gör/Düzenle"), [this] { btnGorDuzenleClick(); });
    btnKopyala = addLeftButton("btnKopyala", QStringLiteral("Kopyala"), [this] { btnKopyalaClick(); });
    btnSil = addLeftButton("btnSil", QStringLiteral("Sil"), [this] { btnSilClick(); });
    btnSec = addButton("btnSec", QStringLiteral("Seç"), [this] { btnSecClick(); });
    btnKapat = addCloseButton(QStringLiteral("&Kapat"));
    btnSec->setVisible(m_pick);
    // btnGorDuzenle is left out on purpose of the rule: an offer may be opened without the write
    // right.
    for (QPushButton *b : {btnYeni, btnKopyala, btnSil}) b->setEnabled(mayWrite());

    // The name is searched on Enter, so typing does not run a query for each letter.
    connect(edMusteriAdi, &QLineEdit::returnPressed, this, Guarded([this] { listele(); }));
    // activated fires when the user picks an entry, even the same one again, but not when code
    // sets the index.
    connect(cbSiralama, qOverload<int>(&QComboBox::activated), this, [this](int) { RunGuarded([this] { listele(); }); });
    connect(gridTeklif, &GridView::rowDoubleClicked, this, [this](int) { RunGuarded([this] { doubleClicked(); }); });
}

// Reloads the headers and returns to the offer that was current. Its number has to be read before
// close, while there is still a current row.
void TFormBakTeklif::listele()
{
    const QVariant key = QTeklif->hasCurrentRow() ? QTeklif->value(QStringLiteral("TEK_NO")) : QVariant();
    const QString typed = edMusteriAdi->text().trimmed();
    QTeklif->close();
    // AD may be left from an earlier search, and the statement without the name condition has no
    // such parameter.
    QTeklif->clearParams();
    QTeklif->setSql(listSql(!typed.isEmpty(), cbSiralama->currentText()));
    // The text was trimmed above, so "  ali " searches for "ali" and a box with only blanks lists
    // all offers.
    if (!typed.isEmpty()) QTeklif->setParam(QStringLiteral("AD"), SearchPattern(typed, SearchKind::StartsWith));
    QTeklif->open();
    if (key.isValid()) QTeklif->locate(QStringLiteral("TEK_NO"), key);
}

// A double click does the main action of the mode: it picks in pick mode and opens the offer
// otherwise.
void TFormBakTeklif::doubleClicked()
{
    if (m_pick) btnSecClick();
    else btnGorDuzenleClick();
}

void TFormBakTeklif::btnYeniClick()
{
    if (!mayWrite()) return;
    // The last argument is -1 because there is no offer to start from; btnKopyalaClick passes the
    // current number in the same place.
    ShowAfterSalesOffer(1, 0, -1);
    listele();
}

void TFormBakTeklif::btnGorDuzenleClick()
{
    if (!QTeklif->hasCurrentRow()) return;
    ShowAfterSalesOffer(0, 0, QTeklif->value(QStringLiteral("TEK_NO")).toDouble());
    // The editor may have changed the offer, so the list is read again; listele keeps the same
    // offer current.
    listele();
}

void TFormBakTeklif::btnKopyalaClick()
{
    // Copying needs the write right as well as a current row, because the row's number is handed
    // on as the source.
    if (!mayWrite() || !QTeklif->hasCurrentRow()) return;
    ShowAfterSalesOffer(1, 0, QTeklif->value(QStringLiteral("TEK_NO")).toDouble());
}

// A number without a header deletes nothing there and still returns true. A null TEK_STATU
// converts to 0 and so counts as not approved. The approved case returns before any delete has run
// and without a commit.
bool TFormBakTeklif::deleteOffer(double no)
{
    PgConnection &c = MainConnection();
    Transaction tx(c);
    // The approval is read under the row lock, so that an offer approved meanwhile stays.
    const PgResult r = c.exec(QStringLiteral("SELECT TEK_STATU FROM TEKLIFM WHERE TEK_NO = :N FOR UPDATE"), {{QStringLiteral("N"), no}});
    if (r.rowCount() && r.value(0, 0).toInt() == 1) {
        ShowWarning(QStringLiteral("Teklif Onaylanmış Silinemez!"));
        return false;
    }
    // The lines go before their header, so no line is left pointing at a removed offer at any
    // step.
    c.exec(QStringLiteral("DELETE FROM TEKLIFD WHERE TEKD_TEKNO = :N"), {{QStringLiteral("N"), no}});
    c.exec(QStringLiteral("DELETE FROM TEKLIFM WHERE TEK_NO = :N"), {{QStringLiteral("N"), no}});
    tx.commit();
    return true;
}

void TFormBakTeklif::btnSilClick()
{
    if (!mayWrite() || !QTeklif->hasCurrentRow()) return;
    if (Ui().ask(MsgKind::Confirmation, QStringLiteral("Kayıt Silinsin mi?"), BtnYesNo) != Answer::Yes) return;
    // After a refusal nothing has changed, so the list is not read again.
    if (deleteOffer(QTeklif->value(QStringLiteral("TEK_NO")).toDouble())) listele();
}

// Without a current row the dialog simply stays open. m_chosen must be set before done, as the
// caller reads it once the dialog has ended.
void TFormBakTeklif::btnSecClick()
{
    if (!m_pick || !QTeklif->hasCurrentRow()) return;
    m_chosen = QTeklif->value(QStringLiteral("TEK_NO")).toDouble();
    done(QDialog::Accepted);
}

// The dialog's result need not be looked at: m_chosen changes only in btnSecClick, so closing in
// another way returns its initial -1.
double PickAfterSalesOffer(const QString &mode)
{
    TFormBakTeklif f(mode);
    Ui().execDialog(&f);
    return f.chosen();
}
