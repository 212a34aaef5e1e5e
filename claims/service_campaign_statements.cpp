/*
 * Lists campaign statements from MKAMPEXM in a grid and runs the commands on them. Two datasets
 * carry the data: QEkstre, which listele reloads from the filter boxes, and QToplu, which has no
 * query and is filled row by row in listToBeStated. After a command has changed something, listele
 * runs again so that the grid shows what the database holds. The bulk path goes from
 * listToBeStated over the ticks in SEC to stateTicked, which opens the statement form for one pair
 * after another. ShowServiceCampaignStatements checks the right and reuses a visible window or
 * builds and loads a new one.
 */
#include "claims/service_campaign_statements.h"
#include "claims/claim_statement.h"

#include "claims/claims_services.h"
#include "claims/service_campaign_statement.h"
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
#include "core/runtime/runtime_state.h"
#include "core/runtime/user_rights.h"
#include "core/ui/lookup_helpers.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString slS(const char *utf8) { return QString::fromUtf8(utf8); }

// A combo of a registered value list with an empty first item.
QComboBox *slListBox(QWidget *parent, const char *name, const QString &list)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    // The empty item sits at index 0, which is why listele and listToBeStated read currentIndex()
    // > 0 as "a value is chosen".
    CopyImageComboItems(c, list, true);
    return c;
}

bool slWriteRight() { return Rights::CanWrite(CurrentUser.diger18) || Rights::Is(CurrentUser.diger18, "E"); }

}   // namespace

TFormMKampEkstre::TFormMKampEkstre(QWidget *parent) : EditorDialog(parent)
{
    setObjectName(QStringLiteral("FormMKampEkstre"));
    setWindowTitle(slS("Servis Kampanyası Ekstreleri"));
    resize(1280, 720);
    m_write = slWriteRight();

    QEkstre = new Dataset(this);
    QEkstre->setObjectName(QStringLiteral("QEkstre"));
    QEkstre->setSql(QStringLiteral(
        "SELECT M.EX_NO, M.EX_ORGTIP, M.EX_TIP, M.EX_BAYI, S.SER_ADI, M.EX_TARIH, M.EX_TARIH2, M.EX_DONEM, M.EX_STATU, "
        "M.EX_KAMPNO, K.ADI, M.EX_ADET, M.EX_TUTAR, M.EX_FATRH, M.EX_FATNO, M.EX_ALTRH, M.EX_VERTRH, M.EX_ONAY1, M.EX_ONAY2 "
        "FROM MKAMPEXM M LEFT JOIN SERVISLR S ON S.SER_KOD = M.EX_BAYI LEFT JOIN MKAMPIE K ON K.SNO = M.EX_KAMPNO\n"
        "WHERE 1=0\nORDER BY EX_NO DESC"));
    QEkstre->setReadOnly(true);
    // The fields must exist before the labels, lists and widths below can be set on them.
    QEkstre->describeFields();
    const auto lab = [this](const char *field, const char *caption, const char *list = nullptr, const char *format = nullptr) {
        Field &f = QEkstre->field(QLatin1String(field));
        f.setDisplayLabel(slS(caption));
        if (list) f.setValueList(QLatin1String(list));
        if (format) f.setDisplayFormat(QLatin1String(format));
    };
    lab("EX_NO", "Ekstre No", nullptr, "000000000");
    lab("EX_ORGTIP", "Organizasyon", "cxOrg");
    lab("EX_TIP", "Ekstre Tip", "cxRepSerKampGrup");
    lab("EX_BAYI", "Bayi");
    lab("SER_ADI", "Bayi Adı");
    lab("EX_TARIH", "Başlangıç");
    lab("EX_TARIH2", "Bitiş");
    lab("EX_DONEM", "Ekstre Kodu");
    lab("EX_STATU", "Durum", "cxMKampExtreStatu");
    lab("EX_KAMPNO", "Kamp No", nullptr, "0");
    lab("ADI", "Kampanya Adı");
    lab("EX_ADET", "Kampanya Adet");
    lab("EX_TUTAR", "Tutar", nullptr, ",0.00");
    lab("EX_FATRH", "Bayi Fatura Trh");
    lab("EX_FATNO", "Bayi Fat.No");
    lab("EX_ALTRH", "Bayi Alış Tarihi");
    lab("EX_VERTRH", "Bayi Gönderme Trh.");
    lab("EX_ONAY1", "Yedek Parça Onay");
    lab("EX_ONAY2", "Servis Onay");
    QEkstre->field(QStringLiteral("EX_BAYI")).setDisplayWidth(11);
    QEkstre->field(QStringLiteral("SER_ADI")).setDisplayWidth(30);
    QEkstre->field(QStringLiteral("ADI")).setDisplayWidth(30);
    for (const char *f : {"EX_TARIH", "EX_TARIH2"}) QEkstre->field(QLatin1String(f)).setDisplayWidth(10);

    grid = new GridView(this, QStringLiteral("grid"));
    grid->setModel(new DatasetModel(QEkstre, grid));
    grid->setEditable(false);
    grid->setMultiSelect(true);
    grid->setFooterVisible(true);
    grid->setFooterSummary(QStringLiteral("EX_NO"), SummaryKind::Count, QStringLiteral("0"));
    grid->setFooterSummary(QStringLiteral("EX_ADET"), SummaryKind::Sum, QStringLiteral("0"));
    grid->setFooterSummary(QStringLiteral("EX_TUTAR"), SummaryKind::Sum, QStringLiteral(",0.00"));
    LinkGridCursor(grid, QEkstre);

    // --- filter ---
    cbOrg = slListBox(this, "cbOrg", QStringLiteral("cxOrg"));
    cbBayi = new QComboBox(this);
    cbBayi->setObjectName(QStringLiteral("cbBayi"));
    cbBayi->setMinimumWidth(260);
    cbStatu = slListBox(this, "cbStatu", QStringLiteral("cxMKampExtreStatu"));
    cbTip = slListBox(this, "cbTip", QStringLiteral("cxRepSerKampGrup"));
    deTarih1 = OptionalDateBox(this, "deTarih1");
    deTarih2 = OptionalDateBox(this, "deTarih2");
    btnListele = ActionButton(this, "btnListele", slS("Listele"), [this] { listele(); });
    auto *filter = new QHBoxLayout;
    const auto add = [&](const char *caption, QWidget *w) {
        filter->addWidget(new QLabel(slS(caption), this));
        filter->addWidget(w);
    };
    add("Bayi Org.", cbOrg);
    add("Bayi", cbBayi);
    add("Bitiş Trh.", deTarih1);
    add("-", deTarih2);
    add("Durum", cbStatu);
    add("Ekstre Tip", cbTip);
    filter->addWidget(btnListele);
    filter->addStretch();

    // --- commands ---
    btnDetay = addLeftButton("btnDetay", slS("Detay"), [this] { btnDetayClick(); });
    btnYeni = addLeftButton("btnYeni", slS("Yeni"), [this] { btnYeniClick(); });
    btnSil = addLeftButton("btnSil", slS("Sil"), [this] { deleteCurrent(); });
    // The click handler is empty because the button's menu carries the action.
    btnStatu = addLeftButton("btnStatu", slS("Seçilenlere Statü Ata"), [] {});
    auto *statuMenu = new QMenu(btnStatu);
    QAction *toDealer = statuMenu->addAction(slS("Taslakları->Bayiye Gönder Yap"));
    toDealer->setObjectName(QStringLiteral("TaslaklariBayiyeGonder"));
    btnStatu->setMenu(statuMenu);
    btnExcel = addLeftButton("btnExcel", slS("Excel Aktar"), [this] { ExportGrid(QStringLiteral("E"), grid, true); });
    // The dealers are filled again at each opening of the panel, with organisation 0 and not with
    // the choice in cbOrg.
    btnToplu = addLeftButton("btnToplu", slS("Toplu Ekstre Hazırla"), [this] {
        fillDealers(cbTopluBayi, 0);
        pnlToplu->show();
    });
    btnKapat = addCloseButton();
    // Without the write right Detay is disabled too, and the double click on the grid tests that
    // same button state.
    for (QPushButton *b : {btnDetay, btnSil, btnYeni, btnExcel, btnToplu}) b->setEnabled(m_write);

    // --- bulk preparation panel ---
    pnlToplu = new QFrame(this);
    pnlToplu->setObjectName(QStringLiteral("pnlToplu"));
    pnlToplu->setFrameShape(QFrame::StyledPanel);
    cbTopluTip = slListBox(pnlToplu, "cbTopluTip", QStringLiteral("cxRepSerKampGrup"));
    cbTopluBayi = new QComboBox(pnlToplu);
    cbTopluBayi->setObjectName(QStringLiteral("cbTopluBayi"));
    cbTopluBayi->setMinimumWidth(260);
    deTopluT1 = OptionalDateBox(pnlToplu, "deTopluT1");
    deTopluT2 = OptionalDateBox(pnlToplu, "deTopluT2");
    btnTopluListele = ActionButton(pnlToplu, "btnTopluListele", slS("Ekstrelenecekleri Listele"), [this] { listToBeStated(); });
    btnTopluSec = ActionButton(pnlToplu, "btnTopluSec", slS("Tümünü Seç/Seçimi Kaldır"), [this] { toggleAll(); });
    btnTopluEkstrele = ActionButton(pnlToplu, "btnTopluEkstrele", slS("Seçilenleri Ekstrele"), [this] { stateTicked(); });
    btnTopluKapat = NamedButton(pnlToplu, "btnTopluKapat", slS("X"));
    // A dataset without SQL: its columns are declared here by hand. listToBeStated copies values
    // by field name, so a name in this table has to match the column of the server function, or
    // the field stays empty.
    QToplu = new Dataset(this);
    QToplu->setObjectName(QStringLiteral("QToplu"));
    const struct {
        const char *name;
        QMetaType::Type type;
        const char *caption;
    } cols[] = {{"SEC", QMetaType::Bool, "Seç"},          {"SERVIS_KOD", QMetaType::QString, "Bayi Kod"},
                {"SER_ADI", QMetaType::QString, "Bayi Adı"}, {"SNO", QMetaType::Int, "Kamp No"},
                {"ADI", QMetaType::QString, "Kampanya Adı"}, {"KAMP_ADET", QMetaType::Int, "Kampanya Adet"},
                {"ORG_TIP", QMetaType::Int, "Organizasyon"}, {"ALT_TIP", QMetaType::QString, "EkstreTip"}};
    // Every column starts read-only and SEC alone is released afterwards, so the tick is the one
    // value the user can change in the editable grid.
    for (const auto &c : cols) QToplu->addField(QLatin1String(c.name), c.type).setDisplayLabel(slS(c.caption)).setReadOnly(true);
    QToplu->field(QStringLiteral("SEC")).setReadOnly(false);
    QToplu->field(QStringLiteral("ORG_TIP")).setValueList(QStringLiteral("cxOrg"));
    gridToplu = new GridView(pnlToplu, QStringLiteral("gridToplu"));
    auto *topluModel = new DatasetModel(QToplu, gridToplu);
    topluModel->setEditable(true);
    gridToplu->setModel(topluModel);
    gridToplu->setEditable(true);
    LinkGridCursor(gridToplu, QToplu);
    auto *pl = new QVBoxLayout(pnlToplu);
    auto *pTop = new QHBoxLayout;
    pTop->addWidget(new QLabel(slS("Ekstre Tip"), pnlToplu));
    pTop->addWidget(cbTopluTip);
    pTop->addWidget(new QLabel(slS("Bayi"), pnlToplu));
    pTop->addWidget(cbTopluBayi);
    pTop->addWidget(new QLabel(slS("Tarih"), pnlToplu));
    pTop->addWidget(deTopluT1);
    pTop->addWidget(deTopluT2);
    pTop->addStretch();
    pTop->addWidget(btnTopluKapat);
    pl->addLayout(pTop);
    auto *pMid = new QHBoxLayout;
    for (QPushButton *b : {btnTopluListele, btnTopluSec, btnTopluEkstrele}) pMid->addWidget(b);
    pMid->addStretch();
    pl->addLayout(pMid);
    pl->addWidget(gridToplu, 1);
    pnlToplu->hide();

    QVBoxLayout *all = contentLayout();
    all->addLayout(filter);
    all->addWidget(grid, 2);
    all->addWidget(pnlToplu, 1);

    // Connected only after cbOrg has its items, so filling that box does not start a dealer query
    // for each change of index.
    connect(cbOrg, &QComboBox::currentIndexChanged, this, Guarded([this] { fillDealers(cbBayi, cbOrg->currentData().toInt()); }));
    connect(grid, &GridView::rowDoubleClicked, this, Guarded([this] {
                if (btnDetay->isEnabled()) btnDetayClick();
            }));
    connect(toDealer, &QAction::triggered, this, Guarded([this] { sendDraftsToDealers(); }));
    // Closing the panel only hides it; the pairs and their ticks stay in QToplu.
    connect(btnTopluKapat, &QPushButton::clicked, pnlToplu, &QWidget::hide);

    ApplyUserOrgType(cbOrg);
    // Called directly as well, because currentIndexChanged is not emitted when ApplyUserOrgType
    // leaves the index as it was.
    fillDealers(cbBayi, cbOrg->currentData().toInt());
    // Bounds the first load to recent statements, counted from the server's date and not the PC's:
    // on 30 June 2023 the box starts at 1 January 2023.
    deTarih1->setDate(ServerToday().addDays(-180));
}

// Changes the title and the stored kind without touching the rows. The kind is also handed to the
// statement form by btnDetayClick and btnYeniClick.
void TFormMKampEkstre::setKind(const QString &kind)
{
    m_kind = kind;
    setWindowTitle(kind == QLatin1String("B") ? slS("Banko Satış Kampanya Ekstreleri") : slS("Servis/Filo Kampanyası Ekstreleri"));
}

void TFormMKampEkstre::fillDealers(QComboBox *combo, int org)
{
    FillStatementDealers(combo, org);
}

// Collects each condition together with its parameter, puts the conditions in place of the second
// line of the SQL and reopens the list. A box without a choice adds no condition.
void TFormMKampEkstre::listele()
{
    StatementListFilter f;
    // Organisation types are bit masks, so a dealer with 3 is found under 1 and under 2: 3 & 2 is
    // 2 and passes, 1 & 2 is 0 and does not. A null type counts as 0 and matches no choice.
    if (const int org = cbOrg->currentData().toInt(); org > 0)
        f.add(QStringLiteral("AND (COALESCE(S.ORG_TIP, 0) & :ORG) > 0"), QStringLiteral("ORG"), org);
    // Holds a user of organisation 1 or 2 to statements of that type, whatever cbOrg says. This
    // tests the type on the statement itself, while the condition above tests the dealer's.
    if (CurrentUser.org_tip == 1 || CurrentUser.org_tip == 2)
        f.add(QStringLiteral("AND (COALESCE(M.EX_ORGTIP, 0) & :UORG) > 0"), QStringLiteral("UORG"), int(CurrentUser.org_tip));
    // Less than the day after T2 keeps the whole last day: with 31 March, a value of 31 March
    // 18:00 is still listed.
    f.addDealerAndDates(cbBayi, deTarih1, deTarih2, QStringLiteral("AND M.EX_TARIH2 < CAST(:T2 AS date) + 1"));
    if (cbStatu->currentIndex() > 0) f.add(QStringLiteral("AND M.EX_STATU = :STATU"), QStringLiteral("STATU"), cbStatu->currentData().toInt());
    if (cbTip->currentIndex() > 0) f.add(QStringLiteral("AND M.EX_TIP = :TIP"), QStringLiteral("TIP"), cbTip->currentData().toString());
    // COALESCE keeps statements without a type in the non-counter list; a bare <> 'B' is null for
    // them and would drop them from both lists.
    f.where << (m_kind == QLatin1String("B") ? QStringLiteral("AND M.EX_TIP = 'B'") : QStringLiteral("AND COALESCE(M.EX_TIP, '') <> 'B'"));
    QStringList lines = QEkstre->sql().split(u'\n');
    // The conditions are joined with blanks and not line breaks, so the text keeps its three lines
    // and the next call finds the WHERE at index 1 again.
    lines[1] = f.where.join(u' ');
    ReopenStatementList(QEkstre, lines.join(u'\n'), f.params);
}

void TFormMKampEkstre::btnDetayClick()
{
    if (!QEkstre->hasCurrentRow()) return;
    const double no = QEkstre->value(QStringLiteral("EX_NO")).toDouble();
    // A null number converts to 0 as well, so a row without a key opens nothing.
    if (no == 0) return;
    ShowServiceCampaignStatement(QString(), QString(), 0, no, m_kind, 0, {}, {});
    listele();
}

void TFormMKampEkstre::btnYeniClick()
{
    // The number -1 stands for a statement that does not exist yet; stateTicked passes the same
    // value.
    ShowServiceCampaignStatement(QString(), QString(), 0, -1, m_kind, 0, {}, {});
    listele();
}

// Checks the right, the loaded status and the user's answer, in that order, before it goes to the
// server. Returns true only after the commit and the reload; a refusal, a missing row or a
// database error gives false.
bool TFormMKampEkstre::deleteCurrent()
{
    if (!slWriteRight()) {
        ShowInfo(QStringLiteral("Yetkiniz yok!"));
        return false;
    }
    if (!QEkstre->hasCurrentRow()) return false;
    // Status 11 to 49 blocks deletion. A draft (50), a statement at 10 and one without a status
    // pass, while 20 is refused.
    const auto deletable = [](const QVariant &status) {
        const int s = status.toInt();
        return status.isNull() || !(s > 10 && s < 50);
    };
    if (!deletable(QEkstre->value(QStringLiteral("EX_STATU")))) {
        ShowWarning(slS("Ekstre statüsü silmeye uygun değil!"));
        return false;
    }
    if (Ui().ask(MsgKind::Confirmation, QStringLiteral("Ekstreyi silmek istiyormusunuz?"), BtnYesNoCancel) != Answer::Yes) return false;
    const QVariantMap p{{QStringLiteral("EX_NO"), QEkstre->value(QStringLiteral("EX_NO"))}};
    PgConnection &db = MainConnection();
    try {
        Transaction tx(db);
        // The server reads the status again under a lock: a statement the dealer took meanwhile stays.
        if (db.exec(QStringLiteral("SELECT SP_DEL_MKAMPEX(:EX_NO)"), p).value(0, 0).toInt() < 0) {
            ShowWarning(slS("Ekstre statüsü silmeye uygun değil!"));
            return false;
        }
        tx.commit();
    } catch (const DbError &e) {
        ShowFailure(e.message());
        return false;
    }
    listele();
    return true;
}

// Takes the rows from the argument, else from the selection, else the current row. The updates
// share one transaction, so they are committed together.
void TFormMKampEkstre::sendDraftsToDealers(QVector<int> rows)
{
    if (!QEkstre->hasCurrentRow()) return;
    if (rows.isEmpty()) rows = grid->selectedSourceRows();
    if (rows.isEmpty()) rows << QEkstre->recNo();
    if (Ui().ask(MsgKind::Confirmation, slS("Seçilen taslaklar bayiye gönderilecektir. Devam etmek istiyor musunuz?"), BtnYesNoCancel)
        != Answer::Yes)
        return;
    PgConnection &db = MainConnection();
    Transaction tx(db);
    // The row numbers refer to the list as loaded, so the reload has to wait until the loop is
    // done. EX_STATU=50 in the WHERE passes over selected rows that are not drafts, including
    // those whose status changed on the server since the load.
    for (int r : rows)
        db.exec(QStringLiteral("UPDATE MKAMPEXM SET EX_STATU=10 WHERE EX_NO=:EX_NO AND EX_STATU=50"),
                {{QStringLiteral("EX_NO"), QEkstre->rowValue(r, QStringLiteral("EX_NO"))}});
    tx.commit();
    listele();
}

// Fills QToplu with the dealer and campaign pairs for the date range, and returns false without
// touching it when either date is missing. Dealer and type are optional.
bool TFormMKampEkstre::listToBeStated()
{
    if (deTopluT1->date() <= kNoDate || deTopluT2->date() <= kNoDate) {
        ShowWarning(slS("Lütfen tarih aralığını giriniz!"));
        return false;
    }
    const QString dealer = cbTopluBayi->currentData().toString();
    const QString group = cbTopluTip->currentIndex() > 0 ? cbTopluTip->currentData().toString() : QString();
    // The pairs of the bus organisation; no campaign type narrows them.
    std::unique_ptr<Dataset> q =
        OpenQuery(QStringLiteral("SELECT * FROM SP_GET_SERVISKAMPANYA_EKSTRELENECEK(:BAYI, :ORG, :KAMP_TIP, :ALT_TIP, :T1, :T2)"),
                  {{"BAYI", dealer.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(dealer)},
                   {"ORG", 2},
                   {"KAMP_TIP", QVariant(QMetaType(QMetaType::Int))},
                   {"ALT_TIP", group.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(group)},
                   {"T1", deTopluT1->date()},
                   {"T2", deTopluT2->date()}});
    // Opened before QToplu is emptied, so a failing query leaves the earlier pairs in the grid.
    q->open();
    QToplu->close();
    QToplu->open();
    for (int r = 0; r < q->recordCount(); ++r) {
        QToplu->append();
        for (int i = 0; i < QToplu->fieldCount(); ++i) {
            const Field &f = QToplu->fieldAt(i);
            // Matched by name, so the column order of the function does not matter and a field it
            // does not return is skipped.
            if (const Field *s = q->findField(f.name())) QToplu->fieldAt(i).setValue(q->rowValue(r, s->index()));
        }
        // Gives a row without a tick value a definite false, so that it starts unticked.
        if (QToplu->value(QStringLiteral("SEC")).isNull()) QToplu->setValue(QStringLiteral("SEC"), false);
        QToplu->post();
    }
    QToplu->first();
    return true;
}

// Ticks everything unless everything is ticked already. With two of three rows ticked, the first
// call ticks the third and the second call clears all three.
void TFormMKampEkstre::toggleAll()
{
    if (!QToplu->hasCurrentRow()) return;
    bool all = true;
    // Decided in a pass of its own, since the loop below changes the values it depends on.
    for (int r = 0; r < QToplu->recordCount(); ++r) all = all && QToplu->rowValue(r, QStringLiteral("SEC")).toBool();
    for (int r = 0; r < QToplu->recordCount(); ++r) {
        QToplu->setRecNo(r);
        QToplu->edit();
        QToplu->setValue(QStringLiteral("SEC"), !all);
        QToplu->post();
    }
    QToplu->first();
}

// Opens a new statement for each ticked pair, one after the other, then empties and hides the
// panel and reloads the list.
void TFormMKampEkstre::stateTicked()
{
    if (!QToplu->hasCurrentRow()) return;
    // A tick still being edited is posted first, so that the loop below reads it.
    if (QToplu->isEditing()) QToplu->post();
    if (Ui().ask(MsgKind::Confirmation, slS("Toplu ektreleme işlemine başlansın mı?"), BtnYesNoCancel) != Answer::Yes) return;
    // Read once before the loop, so every statement of the run gets the same range.
    const QDate t1 = deTopluT1->date(), t2 = deTopluT2->date();
    for (int r = 0; r < QToplu->recordCount(); ++r) {
        if (!QToplu->rowValue(r, QStringLiteral("SEC")).toBool()) continue;
        auto v = [&](const char *f) { return QToplu->rowValue(r, QLatin1String(f)); };
        // The pair's own ALT_TIP goes where the other commands pass the kind of the window.
        ShowServiceCampaignStatement(v("SERVIS_KOD").toString(), QString(), v("KAMP_ADET").toInt(), -1, v("ALT_TIP").toString(),
                                     v("SNO").toInt(), t1, t2);
        // The tick is cleared as soon as the form returns, so the grid shows how far the run has
        // come. If a later pair fails with an exception, the finished ones are no longer ticked
        // for the next run.
        QToplu->setRecNo(r);
        QToplu->edit();
        QToplu->setValue(QStringLiteral("SEC"), false);
        QToplu->post();
        // Lets the grid repaint between two statements; user input is held back, so no click can
        // change QToplu during the loop.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    // With QToplu closed there is no current row, so toggleAll and stateTicked do nothing until
    // the pairs are listed again.
    QToplu->close();
    pnlToplu->hide();
    listele();
}

// Only the four rights tested here open the list; any other value, an empty one included, gets the
// message.
void ShowServiceCampaignStatements(const QString &statementKind)
{
    const QString r = CurrentUser.diger18;
    if (r != QLatin1String("Y") && r != QLatin1String("E") && r != QLatin1String("O") && r != QLatin1String("B")) {
        ShowInfo(QStringLiteral("Yetkiniz yok!"));
        return;
    }
    // One window serves both kinds, so a visible one is switched to the requested kind and brought
    // to the front. A hidden one does not count.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *f = qobject_cast<TFormMKampEkstre *>(w); f && f->isVisible() && f->objectName() == QLatin1String("FormMKampEkstre")) {
            f->setKind(statementKind);
            if (f->isMinimized()) f->showNormal();
            f->show();
            f->raise();
            f->activateWindow();
            return;
        }
    }
    TFormMKampEkstre *f = nullptr;
    try {
        // Parented to the active modal dialog if there is one, since a window outside it would be
        // blocked by that dialog. The constructor stays inside the try because it already reads
        // from the database.
        f = new TFormMKampEkstre(QApplication::activeModalWidget());
        f->setWindowFlag(Qt::Window);
        f->setKind(statementKind);
        f->listele();
    } catch (const DbError &e) {
        // If the constructor itself threw, f is still null and the delete does nothing.
        delete f;
        ShowFailure(e.message());
        return;
    }
    // Set after the load has succeeded; until then the catch above owns the window and deletes it.
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->show();
    f->raise();
    f->activateWindow();
}
