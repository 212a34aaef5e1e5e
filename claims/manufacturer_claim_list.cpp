/*
 * Searches, edits and mass-updates manufacturer claims (CCLAIMM headers with their CCLAIMI lines)
 * in a list window that can also serve as a picker. The constructor prepares a query that returns
 * no rows; filter() turns the controls into conditions and bound parameters, rewrites that query
 * and opens it. The mass actions take their rows from chosenRows(), change them in transactions
 * and then run filter() again, because the row numbers they worked with refer to the old result.
 * m_running keeps those actions from starting inside one another, and tag() equal to 1 means the
 * window was opened to pick a claim.
 */
#include "claims/manufacturer_claim_list.h"

#include "core/db/row_guard.h"

#include "claims/claims_services.h"
#include "claims/manufacturer_claim_editor.h"
#include "core/app/application.h"
#include "core/data/value_lists.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/db/query_helpers.h"
#include "core/db/row_guard.h"
#include "core/dm/data_module.h"
#include "core/grid/grid_layout.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "core/runtime/user_rights.h"
#include "core/services/neighbours.h"
#include "core/ui/check_combo.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The ready filters: value, caption and condition on the claim C (lines: its CCLAIMI rows of
// the same dealer; X: its work list).
struct ReadyFilter {
    // Stored as the item data of cbHazir and compared in filter(), so it must be unique in the
    // table. It need not follow the display order: 101 stands between 1 and 2.
    int value;
    const char *caption;
    // Added to the WHERE clause as it stands, without bound parameters. Null adds no condition,
    // which is how the blank first entry means "no ready filter".
    const char *condition;
};

// Left open after its WHERE conditions, so that an entry can append its own "AND I...." test
// before closing the parenthesis of EXISTS or NOT EXISTS. It relies on the alias C of the list
// query.
#define MCL_LINES "SELECT 1 FROM CCLAIMI I WHERE I.CI_BAYI = C.CL_BAYI AND I.CI_CLAIMNO = C.CL_CLAIMNO"

// The NOT EXISTS entries also match a claim that has no lines at all. In 1 and 101 a recipient
// other than 1 or 2, or a claim without a work list, makes the comparison null and drops the
// claim. Entry 3 compares the first six characters, so ABC12301 and ABC12302 count as one code. In
// 9 a date missing on one side counts as different, but a chassis absent from ARAC does not match.
// Entry 11 starts at 1095 days: delivered 2021-01-01 and repaired 2024-01-01 matches, repaired one
// day earlier does not.
const ReadyFilter kReadyFilters[] = {
    {0, "", nullptr},
    {1, "Judgement Tarihine Uymayanlar (Arıza Trh ne Göre)",
     "C.CL_ARIZATRH < X.EX_TARIH2 - CASE C.CL_CL_ALICI WHEN 1 THEN 55 WHEN 2 THEN 89 END"},
    {101, "Judgement Tarihine Uymayanlar (Tamir Trh ne Göre)",
     "C.CL_TAMIRTRH < X.EX_TARIH2 - CASE C.CL_CL_ALICI WHEN 1 THEN 55 WHEN 2 THEN 89 END"},
    {2, "Parçasız İşçilikler", "NOT EXISTS (" MCL_LINES " AND I.CI_TIP IN (2, 4))"},
    {3, "Çift işçililkler", "(SELECT count(DISTINCT left(I.CI_KOD, 6)) FROM CCLAIMI I WHERE I.CI_BAYI = C.CL_BAYI "
                            "AND I.CI_CLAIMNO = C.CL_CLAIMNO AND I.CI_TIP = 1) > 1"},
    {4, "Adedi 2 den fazla olan işçilikler", "EXISTS (" MCL_LINES " AND I.CI_TIP IN (1, 3, 5) AND I.CI_MIKTAR > 1)"},
    {5, "İçinde DISSTN olan işçilkler", "EXISTS (" MCL_LINES " AND I.CI_KOD LIKE 'DISSTN%')"},
    {6, "İçinde DISISC olan işçilikler", "EXISTS (" MCL_LINES " AND I.CI_KOD LIKE 'DISISC%')"},
    {7, "İçinde HRCISC olan işçilikler", "EXISTS (" MCL_LINES " AND I.CI_KOD LIKE 'HRCISC%')"},
    {14, "İçinde Dış Satınalma parça olan", "EXISTS (" MCL_LINES " AND I.CI_TIP = 4)"},
    {15, "Ana parça seçilmemişler", "NOT EXISTS (" MCL_LINES " AND I.CI_TIP IN (2, 6) AND I.CI_ANA = 'X')"},
    // The same vehicle on the same start date at another dealer.
    {8, "Aynı tarhite Aynı araca Farklı serviste claim",
     "EXISTS (SELECT 1 FROM CCLAIMM O WHERE O.CL_SASE = C.CL_SASE AND CAST(O.CL_BASTRH AS date) = CAST(C.CL_BASTRH AS date) "
     "AND O.CL_BAYI <> C.CL_BAYI)"},
    {9, "Claim historisinden Trafiğe çıkış kontrolü",
     "EXISTS (SELECT 1 FROM ARAC A WHERE A.SASE_NO = C.CL_SASE "
     "AND CAST(A.CL_SOLDDATE AS date) IS DISTINCT FROM CAST(C.CL_TESLIMTRH AS date))"},
    {10, "İşçiliksiz Claimler", "NOT EXISTS (" MCL_LINES " AND I.CI_TIP = 1)"},
    {11, "Garanti Süresi Dolanlar", "CAST(C.CL_TAMIRTRH AS date) - CAST(C.CL_TESLIMTRH AS date) > 1094"},
    {12, "A,B Kodu olmayanlar", "(COALESCE(C.CL_AKOD, '') = '' OR COALESCE(C.CL_BKOD, '') = '')"},
    {13, "C Kodu olmayanlar", "COALESCE(C.CL_CKOD, '') = ''"},
};

// Registers the three value lists that belong to this window's columns. Each is put only if its
// name is still free, so opening the window again leaves an existing list in place. The keys have
// the type of their column: letters for CL_DURUM and CL_MER_ONAY, integers for CL_STATU.
void mclRegisterLists()
{
    ValueLists &v = ValueLists::instance();
    if (!v.find(QStringLiteral("cxMclDurum")))
        v.put(QStringLiteral("cxMclDurum"),
              ValueLists::pairs({{QStringLiteral("B"), QStringLiteral("Kontrol Edildi")}, {QStringLiteral("D"), QStringLiteral("Düzeltme Yapılacak")},
                                 {QStringLiteral("E"), QStringLiteral("Ekstre")}, {QStringLiteral("O"), QStringLiteral("Onaylandı")},
                                 {QStringLiteral("R"), QStringLiteral("Red")}, {QStringLiteral("U"), QStringLiteral("Düzeltildi")}}));
    if (!v.find(QStringLiteral("cxMclTalepTipi")))
        v.put(QStringLiteral("cxMclTalepTipi"),
              ValueLists::pairs({{QStringLiteral("O"), QStringLiteral("Onay")}, {QStringLiteral("T"), QStringLiteral("Rapor")}}));
    if (!v.find(QStringLiteral("cxMclStatu")))
        v.put(QStringLiteral("cxMclStatu"),
              ValueLists::pairs({{0, QStringLiteral("Yeni")}, {4, QStringLiteral("Sonuçlandı")}, {11, QStringLiteral("Gönderildi")},
                                 {12, QStringLiteral("Bekliyor")}, {80, QStringLiteral("Manuel Faturalandı")},
                                 {90, QStringLiteral("Ekipman Gönderilemedi")}, {91, QStringLiteral("İşemri Gönderilemedi")},
                                 {92, QStringLiteral("Bayi Ödeme Gönderilemedi")}, {98, QStringLiteral("Sap den iade (silinecek)")},
                                 {99, QStringLiteral("Sap den iade (silindi)")}}));
}

// Makes a combo box whose first item carries a null value. filter() and btnAtaClick() test for
// that null to recognise "nothing chosen", so the item has to stay and real choices must not carry
// null.
QComboBox *mclCombo(QWidget *parent, const char *name)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->addItem(QString(), QVariant());
    return c;
}

// Items of a registered value list after an empty first item.
void mclFill(QComboBox *c, const QString &list)
{
    // An unregistered list is no error here: the combo box simply keeps the items it already had.
    if (const ValueList *l = ValueLists::instance().find(list))
        for (const ValueListItem &it : l->items()) c->addItem(it.caption, it.value);
}

// Column 0 of the query becomes the item's value and column 1 its caption, so a statement passed
// here has to select them in that order, even when both are the same column.
void mclFillSql(QComboBox *c, const QString &sql)
{
    std::unique_ptr<Dataset> q = OpenQuery(sql);
    q->open();
    for (int r = 0; r < q->recordCount(); ++r) c->addItem(q->rowValue(r, 1).toString(), q->rowValue(r, 0));
}

// Shows the refusal itself, so a caller only has to return when it gets false.
bool mclWriteRight()
{
    if (Rights::CanWrite(CurrentUser.claim)) return true;
    ShowWarning(QStringLiteral("Yetkiniz yok!"));
    return false;
}

// Claim keys of rows as array literals for bound parameters (codes quoted, numbers plain).
QVariantList mclKeys(const Dataset *t, const QVector<int> &rows)
{
    // Both lists are filled in the same pass, so position i in each belongs to the same claim. The
    // SQL that unpacks them depends on this pairing.
    QStringList b, n;
    for (int r : rows) {
        QString d = t->rowValue(r, QStringLiteral("CL_BAYI")).toString();
        // Backslashes are doubled before quotes are escaped; the other way round, the backslash
        // added for a quote would be doubled too and the quote would end the element early. A code
        // A"1 becomes "A\"1" inside the braces.
        b << u'"' + d.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\"")) + u'"';
        // Format 'f' with no decimals writes all digits. The default format keeps six significant
        // digits and would turn 2499990017 into 2.49999e+09, which is another claim.
        n << QString::number(t->rowValue(r, QStringLiteral("CL_CLAIMNO")).toDouble(), 'f', 0);
    }
    // Codes first, numbers second: the callers bind value(0) to :B and value(1) to :N.
    return {QString(u'{' + b.join(u',') + u'}'), QString(u'{' + n.join(u',') + u'}')};
}

// Follows the SET part of an UPDATE on CCLAIMM C. unnest with two arrays walks them side by side,
// so {"A","B"} and {1,2} give the pairs A/1 and B/2, not four combinations. It ends inside the
// WHERE clause, so further conditions can be appended with AND.
const char *const kMclChosen = "FROM unnest(CAST(:B AS text[]), CAST(:N AS float8[])) AS k(b, n) "
                               "WHERE C.CL_BAYI = k.b AND C.CL_CLAIMNO = k.n";

}   // namespace

// Builds the filter box, the hidden assignment panel and the buttons, then gives the list its
// query and column captions. No claims are read here, but several combo boxes are filled from the
// database, so constructing the window needs a working connection.
TFormClaimClaimBr::TFormClaimClaimBr(QWidget *parent) : TFormListeBr(parent)
{
    // Has to run before the columns further down are tied to these lists by name.
    mclRegisterLists();
    // Also the name under which the grid layout is saved and loaded; changing it would separate
    // users from their stored layouts.
    setObjectName(QStringLiteral("FormClaimClaimBr"));
    setWindowTitle(QStringLiteral("GARANTİ CLAIM LİSTESİ"));
    resize(1320, 760);
    m_topPanel->hide();

    auto *box = new QGroupBox(QStringLiteral("Filtre"), this);
    box->setObjectName(QStringLiteral("gbFiltre"));
    auto *fl = new QGridLayout(box);
    const auto label = [&](const QString &t, int r, int c) { fl->addWidget(new QLabel(t, box), r, c); };
    deGelis1 = OptionalDateBox(box, "deGelis1");
    deGelis2 = OptionalDateBox(box, "deGelis2");
    label(QStringLiteral("Geliş Tarih Aralığı"), 0, 0);
    fl->addWidget(deGelis1, 0, 1);
    fl->addWidget(deGelis2, 0, 2);
    edServis = new QLineEdit(box);
    edServis->setObjectName(QStringLiteral("edServis"));
    edServis->setMaxLength(11);
    btnServisSec = new QPushButton(QStringLiteral("Seç"), box);
    btnServisSec->setObjectName(QStringLiteral("btnServisSec"));
    btnServisSec->setAutoDefault(false);
    // The account picker is supplied from elsewhere and may be absent; the button is then disabled
    // and the code can still be typed.
    btnServisSec->setEnabled(bool(Neighbours().pickAccountRecord));
    label(QStringLiteral("Srv.Koda Göre Filtre"), 1, 0);
    fl->addWidget(edServis, 1, 1);
    fl->addWidget(btnServisSec, 1, 2);
    cbAlan = new QComboBox(box);
    cbAlan->setObjectName(QStringLiteral("cbAlan"));
    // The item values run from 1 to 10 and serve as the index into the condition table in
    // filter(). Adding or moving a field here means changing that table in the same way.
    int i = 1;
    for (const char *f : {"Plaka", "Şase No", "Motor No", "Talep No", "Ekstre No", "Kalem Kodu", "Seq.No", "A Kodu", "B Kodu", "C Kodu"})
        cbAlan->addItem(QString::fromUtf8(f), i++);
    // Position 3 is "Talep No", whose item value is 4, so a search starts out on the claim number.
    cbAlan->setCurrentIndex(3);
    edAranan = new QLineEdit(box);
    edAranan->setObjectName(QStringLiteral("edAranan"));
    edAranan->setToolTip(QStringLiteral("İçeren değer aramak için % veya _ kullanınız!"));
    edAranan->setPlaceholderText(edAranan->toolTip());
    label(QStringLiteral("Aranan Alan Adı"), 2, 0);
    fl->addWidget(cbAlan, 2, 1, 1, 2);
    label(QStringLiteral("Aranan Değer"), 3, 0);
    fl->addWidget(edAranan, 3, 1, 1, 2);
    cbHazir = new QComboBox(box);
    cbHazir->setObjectName(QStringLiteral("cbHazir"));
    for (const ReadyFilter &r : kReadyFilters) cbHazir->addItem(QString::fromUtf8(r.caption), r.value);
    label(QStringLiteral("Hazır Filtreler"), 4, 0);
    fl->addWidget(cbHazir, 4, 1, 1, 2);

    cbUretici = mclCombo(box, "cbUretici");
    mclFill(cbUretici, QStringLiteral("cxClUreticiList"));
    cbStatu = mclCombo(box, "cbStatu");
    mclFill(cbStatu, QStringLiteral("cxClUreticiStatu"));
    cbGarTip = mclCombo(box, "cbGarTip");
    mclFillSql(cbGarTip, QStringLiteral("SELECT CC_KOD, CC_KOD || ' ' || COALESCE(CC_AD, '') FROM CLKODTIP WHERE CC_TIP = 9 ORDER BY CC_KOD"));
    cbAnaModel = mclCombo(box, "cbAnaModel");
    mclFillSql(cbAnaModel, QStringLiteral("SELECT DISTINCT MODEL, MODEL FROM MODEL WHERE MODEL IS NOT NULL ORDER BY 1"));
    cbUrtEkstre = mclCombo(box, "cbUrtEkstre");
    mclFillSql(cbUrtEkstre, QStringLiteral("SELECT EX_NO, CAST(EX_NO AS bigint) || ' ' || COALESCE(btrim(EX_DONEM), '') FROM CCLAIMEXM "
                                           "ORDER BY EX_NO DESC"));
    cbBayiEkstre = mclCombo(box, "cbBayiEkstre");
    mclFillSql(cbBayiEkstre, QStringLiteral("SELECT DISTINCT EX_DONEM, EX_DONEM FROM CLAIMEXM WHERE EX_DONEM IS NOT NULL ORDER BY 1 DESC"));
    ccJudge = new CheckCombo(box);
    ccJudge->setObjectName(QStringLiteral("ccJudge"));
    {
        // The code is passed a second time as the short caption, because filter() collects the
        // ticked codes through checkedShortCaptions().
        std::unique_ptr<Dataset> q = OpenQuery(QStringLiteral("SELECT CC_KOD, CC_AD FROM CLKODTIP WHERE CC_TIP = 16 ORDER BY CC_KOD"));
        q->open();
        for (int r = 0; r < q->recordCount(); ++r)
            ccJudge->addCheckItem(q->rowValue(r, 0), q->rowValue(r, 0).toString() + u' ' + q->rowValue(r, 1).toString(),
                                  q->rowValue(r, 0).toString());
    }
    cbOrg = new QComboBox(box);
    cbOrg->setObjectName(QStringLiteral("cbOrg"));
    cbOrg->addItem(QString(), QVariant());
    // The entry with value 0 is left out; claims without an organisation are found through the
    // check box "Org. Belirsiz" instead.
    if (const ValueList *l = ValueLists::instance().find(QStringLiteral("cxOrg")))
        for (const ValueListItem &it : l->items())
            if (it.value.toInt() != 0) cbOrg->addItem(it.caption, it.value);
    chOrgBelirsiz = new QCheckBox(QStringLiteral("Org. Belirsiz"), box);
    chOrgBelirsiz->setObjectName(QStringLiteral("chOrgBelirsiz"));
    label(QStringLiteral("Üretici"), 0, 3);
    fl->addWidget(cbUretici, 0, 4);
    label(QStringLiteral("Statü"), 1, 3);
    fl->addWidget(cbStatu, 1, 4);
    label(QStringLiteral("Garanti Tip"), 2, 3);
    fl->addWidget(cbGarTip, 2, 4);
    label(QStringLiteral("Ana Model"), 3, 3);
    fl->addWidget(cbAnaModel, 3, 4);
    label(QStringLiteral("Üretici Ekstre"), 4, 3);
    fl->addWidget(cbUrtEkstre, 4, 4);
    label(QStringLiteral("Bayi Ekstre"), 0, 5);
    fl->addWidget(cbBayiEkstre, 0, 6);
    label(QStringLiteral("Judge.Kodları"), 1, 5);
    fl->addWidget(ccJudge, 1, 6);
    label(QStringLiteral("Organizasyon"), 2, 5);
    fl->addWidget(cbOrg, 2, 6);
    fl->addWidget(chOrgBelirsiz, 3, 6);
    btnFiltrele = new QPushButton(QStringLiteral("Filtrele F6"), box);
    btnFiltrele->setObjectName(QStringLiteral("btnFiltrele"));
    btnFiltrele->setAutoDefault(false);
    btnFiltrele->setShortcut(QKeySequence(Qt::Key_F6));
    btnFiltreSil = new QPushButton(QStringLiteral("Filtre Sil F5"), box);
    btnFiltreSil->setObjectName(QStringLiteral("btnFiltreSil"));
    btnFiltreSil->setAutoDefault(false);
    btnFiltreSil->setShortcut(QKeySequence(Qt::Key_F5));
    fl->addWidget(btnFiltrele, 0, 7);
    fl->addWidget(btnFiltreSil, 1, 7);
    // Goes above what the base class has already laid out. The cast requires the base window's
    // layout to be a QVBoxLayout.
    static_cast<QVBoxLayout *>(layout())->insertWidget(0, box);

    // The assignment panel of "Toplu Atama", shown on demand.
    panelAtama = new QGroupBox(QStringLiteral("Toplu Atama"), this);
    panelAtama->setObjectName(QStringLiteral("panelAtama"));
    auto *al = new QHBoxLayout(panelAtama);
    cbAtaUretici = mclCombo(panelAtama, "cbAtaUretici");
    mclFill(cbAtaUretici, QStringLiteral("cxClUreticiList"));
    cbAtaStatu = mclCombo(panelAtama, "cbAtaStatu");
    mclFill(cbAtaStatu, QStringLiteral("cxClUreticiStatu"));
    chBosYeni = new QCheckBox(QStringLiteral("Boş/Yeni Olanlara"), panelAtama);
    chBosYeni->setObjectName(QStringLiteral("chBosYeni"));
    chBos = new QCheckBox(QStringLiteral("Boş Olanlara"), panelAtama);
    chBos->setObjectName(QStringLiteral("chBos"));
    btnAta = new QPushButton(QStringLiteral("Seçilenlere Ata"), panelAtama);
    btnAta->setObjectName(QStringLiteral("btnAta"));
    btnVazgec = new QPushButton(QStringLiteral("Vazgeç"), panelAtama);
    btnVazgec->setObjectName(QStringLiteral("btnVazgec"));
    al->addWidget(new QLabel(QStringLiteral("Üretici"), panelAtama));
    al->addWidget(cbAtaUretici);
    al->addWidget(chBosYeni);
    al->addWidget(new QLabel(QStringLiteral("Statü"), panelAtama));
    al->addWidget(cbAtaStatu);
    al->addWidget(chBos);
    al->addStretch();
    al->addWidget(btnAta);
    al->addWidget(btnVazgec);
    panelAtama->hide();
    // Position 1 is directly below the filter box, so this must come after the filter box has been
    // inserted at 0.
    static_cast<QVBoxLayout *>(layout())->insertWidget(1, panelAtama);

    btnGecmis = new QPushButton(QStringLiteral("Claim Geçmişi"), this);
    btnGecmis->setObjectName(QStringLiteral("btnGecmis"));
    btnGecmis->hide();
    btnSecilenler = new QToolButton(this);
    btnSecilenler->setObjectName(QStringLiteral("btnSecilenler"));
    btnSecilenler->setText(QStringLiteral("Secilenler "));
    // With this mode a click on the button body fires clicked(), which opens the chosen claims,
    // while only the arrow part drops the menu down.
    btnSecilenler->setPopupMode(QToolButton::MenuButtonPopup);
    auto *menu = new QMenu(btnSecilenler);
    menu->setObjectName(QStringLiteral("menuSecilenler"));
    QAction *aYaz = menu->addAction(QStringLiteral("Yazdır"));
    QAction *aAtama = menu->addAction(QStringLiteral("Toplu Atama"));
    QAction *aTeslim = menu->addAction(QStringLiteral("Teslim Tarihleri Güncelle"));
    QAction *aSablon = menu->addAction(QStringLiteral("Şablon Ata"));
    btnSecilenler->setMenu(menu);
    insertListButton(btnSecilenler);
    btnGorunum = addListButton(
        "btnGorunum", QStringLiteral("Görünümü Sakla"), [this] { SaveGridLayout(objectName(), dbgridbr); }, btnSecilenler);
    btnEdit->setText(QStringLiteral("Değiştir"));
    btnNew->setText(QStringLiteral("Yeni"));
    btnDelete->setText(QStringLiteral("Kayıt Sil"));
    btnExport->setText(QStringLiteral("Excele Aktar"));
    btnClose->setText(QStringLiteral("Kapat"));
    btnSelect->setText(QStringLiteral("Seç"));

    connect(btnFiltrele, &QPushButton::clicked, this, [this] { RunGuarded([this] { filter(); }); });
    connect(btnFiltreSil, &QPushButton::clicked, this, [this] { clearFilter(); });
    connect(btnServisSec, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnServisSecClick(); }); });
    connect(btnSecilenler, &QToolButton::clicked, this, [this] { RunGuarded([this] { openSelected(); }); });
    connect(aYaz, &QAction::triggered, this, [this] { RunGuarded([this] { openSelected(); }); });
    connect(aAtama, &QAction::triggered, this, [this] {
        // The panel stays closed while a mass action runs, since that action may be letting events
        // through between its rows.
        if (mclWriteRight() && !m_running) panelAtama->show();
    });
    connect(aTeslim, &QAction::triggered, this, [this] { RunGuarded([this] { teslimClick(); }); });
    connect(aSablon, &QAction::triggered, this, [this] { RunGuarded([this] { sablonClick(); }); });
    connect(btnAta, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnAtaClick(); }); });
    connect(btnVazgec, &QPushButton::clicked, panelAtama, &QWidget::hide);
    auto *altD = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_D), this);
    connect(altD, &QShortcut::activated, this, [this] { RunGuarded([this] { btnEditClick(); }); });
    auto *altS = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_S), this);
    connect(altS, &QShortcut::activated, this, [this] {
        // The shortcut exists in either mode, so the mode is tested when the key is pressed;
        // outside picking it does nothing.
        if (tag() == 1) RunGuarded([this] { btnSelectClick(); });
    });

    // The lines are SELECT, FROM, WHERE, two empty slots and ORDER BY. filter() keeps the first
    // two and replaces the rest, and its conditions use the aliases C, M and X defined here. The
    // left joins keep a claim whose dealer, model or work list is missing. BAYI_EX_DONEM and
    // BODE_TUT come from the dealer's own claim tables, CLAIMM and CLAIMI, under the same dealer
    // and claim number; LIMIT 1 is needed because a subquery used as a column may return only one
    // row.
    setSqlLines({QStringLiteral(
                     "SELECT C.CL_BAYI, S.SER_ADI, C.CL_TAMIRTRH, C.CL_TESLIMTRH, C.CL_ARIZATRH, C.CL_SASE, C.CL_PLAKA, C.CL_KM, "
                     "C.CL_ARACTIP, C.CL_GARTIP, C.CL_MER_ONAY, C.CL_DURUM, C.CL_STATU, C.CL_CL_JUD_CODE, C.CL_OPERKOD, "
                     "C.CL_CLAIMNO, C.CL_CL_EXNO, C.CL_EXNO, M.ORG_TIP, C.CL_CL_ALICI, C.CL_CL_SEQNO, C.CL_CL_STATU, "
                     "C.CL_CL_DATE_SEND, X.EX_DONEM, M.MODEL, X.EX_TARIH2, "
                     "(SELECT E.EX_DONEM FROM CLAIMM D JOIN CLAIMEXM E ON E.EX_NO = D.CL_EXNO "
                     " WHERE D.CL_BAYI = C.CL_BAYI AND D.CL_CLAIMNO = C.CL_CLAIMNO LIMIT 1) AS BAYI_EX_DONEM, "
                     "(SELECT sum(L.CI_GUNTUTAR) FROM CLAIMI L WHERE L.CI_BAYI = C.CL_BAYI AND L.CI_CLAIMNO = C.CL_CLAIMNO) AS BODE_TUT"),
                 QStringLiteral("FROM CCLAIMM C LEFT JOIN SERVISLR S ON S.SER_KOD = C.CL_BAYI "
                                "LEFT JOIN MODEL M ON M.ARC_MODEL_KODU = C.CL_ARACTIP "
                                "LEFT JOIN CCLAIMEXM X ON X.EX_NO = C.CL_CL_EXNO"),
                 QStringLiteral("WHERE 1=0"), QString(), QString(), QStringLiteral("ORDER BY C.CL_CLAIMNO, C.CL_TAMIRTRH DESC")});
    TableBr->describeFields();
    struct Col {
        const char *name, *caption, *list;
    };
    // A name in the third column ties the field to a registered value list, so that codes can be
    // shown as captions; null leaves the field as it is. The field names have to match the columns
    // of the SELECT above.
    static const Col cols[] = {
        {"CL_BAYI", "Bayi", nullptr}, {"SER_ADI", "Bayi Adı", nullptr}, {"CL_TAMIRTRH", "Tamir Trh", nullptr},
        {"CL_TESLIMTRH", "Teslim Trh", nullptr}, {"CL_ARIZATRH", "Arıza Trh", nullptr}, {"CL_SASE", "Şase", nullptr},
        {"CL_PLAKA", "Plaka", nullptr}, {"CL_KM", "Km", nullptr}, {"CL_ARACTIP", "Araç Tip", nullptr},
        {"CL_GARTIP", "Grn.Tip", nullptr}, {"CL_MER_ONAY", "Talep Tipi", "cxMclTalepTipi"}, {"CL_DURUM", "Durum", "cxMclDurum"},
        {"CL_STATU", "Statü", "cxMclStatu"}, {"CL_CL_JUD_CODE", "Judgement", "cxClJudgement"}, {"CL_OPERKOD", "Operasyon", nullptr},
        {"CL_CLAIMNO", "Talep No", nullptr}, {"CL_CL_EXNO", "Üretici Ekstre No", nullptr}, {"CL_EXNO", "Bayi Ekstre No", nullptr},
        {"ORG_TIP", "Org", "cxRepOrg"}, {"CL_CL_ALICI", "Üretici", "cxClUreticiList"}, {"CL_CL_SEQNO", "Seq.No", nullptr},
        {"CL_CL_STATU", "Cl.Durum", "cxClUreticiStatu"}, {"CL_CL_DATE_SEND", "Dosya Trh", nullptr},
        {"EX_DONEM", "Üretici Ekstre", nullptr}, {"MODEL", "Ana Model", nullptr}, {"EX_TARIH2", "Judgement Trh", nullptr},
        {"BAYI_EX_DONEM", "Bayi Ekstre", nullptr}, {"BODE_TUT", "Bayi Ödeme Tutar", nullptr},
    };
    for (const Col &c : cols) {
        Field &f = TableBr->field(QLatin1String(c.name));
        f.setDisplayLabel(QString::fromUtf8(c.caption));
        if (c.list) f.setValueList(QLatin1String(c.list));
    }
    // Ten digits, the width of a hand-entered claim number such as 2499990017.
    TableBr->field(QStringLiteral("CL_CLAIMNO")).setDisplayFormat(QStringLiteral("0000000000"));
    TableBr->field(QStringLiteral("BODE_TUT")).setDisplayFormat(QStringLiteral(",0.00"));
    key_field = QStringLiteral("CL_CLAIMNO");
    setCountField(QStringLiteral("CL_CLAIMNO"));
}

// Sets the organisation filter from the user's own organisation. Users of 1 or 2 get it
// preselected with the combo box locked, users of 3 start on 1 but may change it, and others start
// without a choice. It has to run after the constructor has filled cbOrg.
void TFormClaimClaimBr::setsomethings()
{
    if (CurrentUser.org_tip == 1 || CurrentUser.org_tip == 2) {
        cbOrg->setCurrentIndex(cbOrg->findData(int(CurrentUser.org_tip)));
        cbOrg->setEnabled(false);
    } else if (CurrentUser.org_tip == 3) {
        cbOrg->setCurrentIndex(cbOrg->findData(1));
    }
}

void TFormClaimClaimBr::FormShow()
{
    // The mode is read here, so setTag() must have been called before the window is shown.
    btnSelect->setVisible(tag() == 1);
    for (QPushButton *b : {btnSave, btnPrint}) b->hide();
    LoadGridLayout(objectName(), dbgridbr);
    // The list stays empty until "Filtrele F6".
}

// Asks the visible claim editors that are direct children of this window to close first. The first
// one that refuses keeps the list open too; editors closed before it stay closed.
bool TFormClaimClaimBr::FormClose()
{
    for (TFormClaimUreticiEdit *e : findChildren<TFormClaimUreticiEdit *>(QString(), Qt::FindDirectChildrenOnly))
        if (e->isVisible() && !e->close()) return false;
    return TFormListeBr::FormClose();
}

// Records one condition together with its parameter. Parameter names have to differ between
// conditions that can be active together, since a second value under the same name replaces the
// first; that is why the two warranty type conditions use GARTIP and GARTIP2. A condition without
// a parameter passes an empty name.
void TFormClaimClaimBr::add(const QString &condition, const QString &param, const QVariant &value)
{
    m_lines << QStringLiteral("AND ") + condition;
    if (!param.isEmpty()) m_params.insert(param, value);
}

// Rebuilds the list from the controls. For a dealer and a claim status the result reads "WHERE 1=1
// AND C.CL_BAYI = :BAYI AND C.CL_CL_STATU = :CLSTATU", with both values bound. Returns false only
// when a number was expected and the text is not one; the check stands before anything is cleared,
// so the rows on screen and the previous conditions then remain.
bool TFormClaimClaimBr::filter()
{
    const int field = cbAlan->currentData().toInt();
    const QString text = edAranan->text().trimmed();
    double number = 0;
    // Fields 4 and 5, the claim and work list numbers, are compared as numbers. Text such as "12a"
    // is refused here instead of being sent to the database; an empty search text means no search
    // condition and needs no check.
    if ((field == 4 || field == 5) && !text.isEmpty()) {
        bool ok = false;
        number = text.toDouble(&ok);
        if (!ok) {
            ShowWarning(QStringLiteral("'") + text + QStringLiteral("' geçerli bir sayı değil! ") + cbAlan->currentText()
                        + QStringLiteral(" için sayı giriniz."));
            return false;
        }
    }
    m_lines.clear();
    m_params.clear();
    // Set by the opener of the list and not by a control, so the user cannot lift it; a choice in
    // cbGarTip only narrows the list further.
    if (!warrantyType.isEmpty()) add(QStringLiteral("C.CL_GARTIP = :GARTIP"), QStringLiteral("GARTIP"), warrantyType);
    // The check box takes precedence over the combo box. COALESCE also catches claims whose model
    // is unknown, because the left join gives them a null ORG_TIP.
    if (chOrgBelirsiz->isChecked())
        add(QStringLiteral("COALESCE(M.ORG_TIP, 0) = 0"));
    else if (!cbOrg->currentData().isNull())
        add(QStringLiteral("M.ORG_TIP = :ORG"), QStringLiteral("ORG"), cbOrg->currentData().toInt());
    if (!edServis->text().trimmed().isEmpty())
        add(QStringLiteral("C.CL_BAYI = :BAYI"), QStringLiteral("BAYI"), edServis->text().trimmed());
    // The arrival date is the dealer claim's (a manufacturer copy has none of its own).
    if (deGelis1->date() > kNoDate)
        add(QStringLiteral("EXISTS (SELECT 1 FROM CLAIMM G WHERE G.CL_BAYI = C.CL_BAYI AND G.CL_CLAIMNO = C.CL_CLAIMNO "
                           "AND G.CL_GONTRH >= :G1)"),
            QStringLiteral("G1"), QDateTime(deGelis1->date(), QTime(0, 0)));
    // The upper limit is the last millisecond of the day, so that the whole day counts: with the
    // same day in both boxes, a claim that arrived at 15:30 is still found.
    if (deGelis2->date() > kNoDate)
        add(QStringLiteral("EXISTS (SELECT 1 FROM CLAIMM G WHERE G.CL_BAYI = C.CL_BAYI AND G.CL_CLAIMNO = C.CL_CLAIMNO "
                           "AND G.CL_GONTRH <= :G2)"),
            QStringLiteral("G2"), QDateTime(deGelis2->date(), QTime(23, 59, 59, 999)));
    // The table is indexed by the value of the chosen cbAlan item; slot 0 is unused. The LIKE
    // conditions get the text unchanged, so without % or _ they find exact matches only, while
    // "%123%" finds 123 anywhere. The fault codes and the two numbers are compared with "=", where
    // wildcards have no effect.
    if (!text.isEmpty()) {
        static const char *const like[] = {nullptr, "C.CL_PLAKA LIKE :ARANAN", "(C.CL_SASE LIKE :ARANAN OR C.CL_SASE_ORJ LIKE :ARANAN)",
                                           "C.CL_MOTOR LIKE :ARANAN", "C.CL_CLAIMNO = :ARANAN", "C.CL_EXNO = :ARANAN",
                                           "EXISTS (SELECT 1 FROM CCLAIMI I WHERE I.CI_BAYI = C.CL_BAYI AND I.CI_CLAIMNO = C.CL_CLAIMNO "
                                           "AND (I.CI_KOD LIKE :ARANAN OR I.CI_KOD_ORJ LIKE :ARANAN))",
                                           "C.CL_CL_SEQNO LIKE :ARANAN", "C.CL_AKOD = :ARANAN", "C.CL_BKOD = :ARANAN",
                                           "C.CL_CKOD = :ARANAN"};
        // Guards the array index and binds the type the condition needs: the parsed number for
        // fields 4 and 5, the text for the others.
        if (field >= 1 && field <= 10)
            add(QLatin1String(like[field]), QStringLiteral("ARANAN"), field == 4 || field == 5 ? QVariant(number) : QVariant(text));
    }
    const int ready = cbHazir->currentData().toInt();
    for (const ReadyFilter &r : kReadyFilters)
        if (r.value == ready && r.condition) add(QString::fromUtf8(r.condition));
    if (!cbUretici->currentData().isNull())
        add(QStringLiteral("C.CL_CL_ALICI = :ALICI"), QStringLiteral("ALICI"), cbUretici->currentData().toInt());
    if (!cbStatu->currentData().isNull())
        add(QStringLiteral("C.CL_CL_STATU = :CLSTATU"), QStringLiteral("CLSTATU"), cbStatu->currentData().toInt());
    if (!cbGarTip->currentData().isNull())
        add(QStringLiteral("C.CL_GARTIP = :GARTIP2"), QStringLiteral("GARTIP2"), cbGarTip->currentData().toString());
    // Filters through the model table because the claim holds only the model code, and one main
    // model can cover several codes.
    if (!cbAnaModel->currentData().isNull())
        add(QStringLiteral("C.CL_ARACTIP IN (SELECT ARC_MODEL_KODU FROM MODEL WHERE MODEL = :ANAMODEL)"), QStringLiteral("ANAMODEL"),
            cbAnaModel->currentData().toString());
    if (!cbUrtEkstre->currentData().isNull())
        add(QStringLiteral("C.CL_CL_EXNO = :URTEX"), QStringLiteral("URTEX"), cbUrtEkstre->currentData().toDouble());
    // The combo box lists distinct periods, and several work lists may share one, so the claim's
    // number is looked up in the set of all lists of that period.
    if (!cbBayiEkstre->currentData().isNull())
        add(QStringLiteral("C.CL_EXNO IN (SELECT EX_NO FROM CLAIMEXM WHERE EX_DONEM = :BAYIEX)"), QStringLiteral("BAYIEX"),
            cbBayiEkstre->currentData().toString());
    // The ticked codes travel as one array parameter, whatever their number, escaped in the same
    // way as in mclKeys(). With nothing ticked no condition is added; an empty array would match
    // no claim.
    const QStringList judges = ccJudge->checkedShortCaptions();
    if (!judges.isEmpty()) {
        QStringList q;
        for (QString j : judges) q << u'"' + j.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\"")) + u'"';
        add(QStringLiteral("C.CL_CL_JUD_CODE = ANY(CAST(:JUDGE AS text[]))"), QStringLiteral("JUDGE"), QString(u'{' + q.join(u',') + u'}'));
    }

    // The old result is closed before its statement and parameters are exchanged.
    TableBr->close();
    QStringList lines = sqlLines().mid(0, 2);
    // "WHERE 1=1" lets each collected condition begin with AND, and keeps the statement valid when
    // there are none.
    lines << QStringLiteral("WHERE 1=1") << QString() << m_lines.join(u' ') << QStringLiteral("ORDER BY C.CL_CLAIMNO, C.CL_TAMIRTRH DESC");
    setSqlLines(lines);
    // Parameters of the previous search are dropped, as the new statement may no longer contain
    // them.
    TableBr->clearParams();
    for (auto it = m_params.cbegin(); it != m_params.cend(); ++it) TableBr->setParam(it.key(), it.value());
    TableBr->open();
    TableBr->first();
    return true;
}

// kNoDate is the value filter() treats as "no limit". The list is not read again here; the rows
// shown stay until the next filter().
void TFormClaimClaimBr::clearFilter()
{
    edServis->clear();
    deGelis1->setDate(kNoDate);
    deGelis2->setDate(kNoDate);
    edAranan->clear();
}

void TFormClaimClaimBr::btnServisSecClick()
{
    if (!Neighbours().pickAccountRecord) return;
    const TypeCari c = Neighbours().pickAccountRecord(1, QStringLiteral("S"));
    // An empty code means nothing was picked, and the code typed before is kept.
    if (!c.CariKod.isEmpty()) edServis->setText(c.CariKod);
}

// Returns the selected rows or, without a selection, the current row; the result is empty when
// there is neither. These are positions in the present result, so they must be used before the
// list is filtered or refreshed.
QVector<int> TFormClaimClaimBr::chosenRows() const
{
    QVector<int> rows = dbgridbr->selectedSourceRows();
    if (rows.isEmpty() && TableBr->isActive() && TableBr->recNo() >= 0) rows << TableBr->recNo();
    return rows;
}

void TFormClaimClaimBr::btnSelectClick()
{
    // Reached by more than the button itself: Alt+S and btnEditClick() call it too, so it has to
    // check that picking is possible at all.
    if (!isShown(btnSelect) || !TableBr->hasCurrentRow()) return;
    TFormListeBr::btnSelectClick();
}

// In picking mode an edit request, including Alt+D, selects the claim instead of opening it.
// Otherwise the editor gets dealer code and claim number together, as neither alone identifies a
// claim.
void TFormClaimClaimBr::btnEditClick()
{
    if (tag() == 1) {
        btnSelectClick();
        return;
    }
    if (!TableBr->hasCurrentRow()) return;
    TBayiRec rec;
    rec.BayiKod = TableBr->value(QStringLiteral("CL_BAYI")).toString();
    rec.KayitNo = TableBr->value(QStringLiteral("CL_CLAIMNO")).toDouble();
    rec.OrgTip = TableBr->value(QStringLiteral("ORG_TIP")).toInt();
    ShowManufacturerClaimEditor(rec);
}

void TFormClaimClaimBr::btnNewClick()
{
    TBayiRec rec;
    // -1 asks the editor for a new claim; the dealer is left for the user to choose there.
    rec.KayitNo = -1;
    ShowManufacturerClaimEditor(rec);
}

// Deletes the current claim with its lines. The status is tested twice: on the listed row, to
// refuse before asking, and again on the locked row, because the claim may have moved on while the
// question was open. A missing status reads as 0 and allows deletion.
void TFormClaimClaimBr::btnDeleteClick()
{
    if (!TableBr->hasCurrentRow()) return;
    if (TableBr->value(QStringLiteral("CL_CL_STATU")).toInt() > 0) {
        ShowWarning(QStringLiteral("İşlem görmüş claim silinemez!. Silmek için \"Yeni\" statüsüne alınız."));
        return;
    }
    if (!mclWriteRight()) return;
    if (Ui().ask(MsgKind::Confirmation, QStringLiteral("Kayıt Silinsin mi?"), BtnYesNoCancel) != Answer::Yes) return;
    const QVariantMap p{{QStringLiteral("BAYI"), TableBr->value(QStringLiteral("CL_BAYI"))},
                        {QStringLiteral("NO"), TableBr->value(QStringLiteral("CL_CLAIMNO"))}};
    PgConnection &db = MainConnection();
    try {
        Transaction tx(db);
        // The claim as it is now, locked: one taken on meanwhile stays, with its lines, and so
        // does one another user changed since the list read it.
        LockRowAsRead(*TableBr, QStringLiteral("CCLAIMM"), QStringLiteral("CL_BAYI = :OLD_CL_BAYI AND CL_CLAIMNO = :OLD_CL_CLAIMNO"),
                      [](const QVariantMap &now) {
                          // Works on the values just read under the lock. SilentAbort leaves the
                          // block before either DELETE, and since the warning has already been
                          // shown, its handler only returns.
                          if (now.value(QStringLiteral("CL_CL_STATU")).toInt() > 0) {
                              ShowWarning(QStringLiteral("İşlem görmüş claim silinemez!. Silmek için \"Yeni\" statüsüne alınız."));
                              throw SilentAbort();
                          }
                      });
        // The lines go first and the header second, both in the transaction that holds the lock,
        // so a failure between them does not leave a claim without its lines.
        db.exec(QStringLiteral("DELETE FROM CCLAIMI WHERE CI_BAYI = :BAYI AND CI_CLAIMNO = :NO"), p);
        db.exec(QStringLiteral("DELETE FROM CCLAIMM WHERE CL_BAYI = :BAYI AND CL_CLAIMNO = :NO"), p);
        tx.commit();
    } catch (const SilentAbort &) {
        return;
    } catch (const DbError &e) {
        ShowFailure(e.message());
        return;
    }
    // Reached only after a successful commit; a refusal or an error leaves the list as it was.
    TableBr->refresh();
}

void TFormClaimClaimBr::openSelected()
{
    if (m_running || !TableBr->hasCurrentRow()) return;
    // processEvents() below can run other handlers before the loop ends; the flag stops them from
    // starting a second run over the same rows.
    m_running = true;
    const QVector<int> rows = chosenRows();
    for (int row : rows) {
        TBayiRec rec;
        rec.BayiKod = TableBr->rowValue(row, QStringLiteral("CL_BAYI")).toString();
        rec.KayitNo = TableBr->rowValue(row, QStringLiteral("CL_CLAIMNO")).toDouble();
        rec.OrgTip = TableBr->rowValue(row, QStringLiteral("ORG_TIP")).toInt();
        ShowManufacturerClaimEditor(rec);
        // Lets each editor paint before the next one opens. User input is held back, so the user
        // cannot change the list while its row numbers are in use.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    m_running = false;
}

// Sets recipient and status of the given claims in one transaction; a null value skips that part.
// Returns the number of updates and not of claims: three claims given both values return 6. No
// rows give 0, and a database error gives -1 after the message, with neither part stored.
int TFormClaimClaimBr::assign(const QVector<int> &rows, const QVariant &recipient, bool onlyEmptyRecipient, const QVariant &status,
                              bool onlyEmptyStatus)
{
    if (rows.isEmpty()) return 0;
    QVariantList keys = mclKeys(TableBr, rows);
    QVariantMap p{{QStringLiteral("B"), keys.value(0)}, {QStringLiteral("N"), keys.value(1)}};
    int changed = 0;
    PgConnection &db = MainConnection();
    try {
        Transaction tx(db);
        if (!recipient.isNull()) {
            p.insert(QStringLiteral("YER"), recipient.toInt());
            // RETURNING 1 yields one row for each claim updated, which rowCount() then counts. The
            // optional condition leaves claims alone that already have a recipient.
            changed += db.exec(QStringLiteral("UPDATE CCLAIMM C SET CL_CL_ALICI = :YER ") + QLatin1String(kMclChosen)
                                   + (onlyEmptyRecipient ? QStringLiteral(" AND C.CL_CL_ALICI IS NULL") : QString())
                                   + QStringLiteral(" RETURNING 1"),
                               p)
                           .rowCount();
        }
        if (!status.isNull()) {
            p.insert(QStringLiteral("ST"), status.toInt());
            // Status 1 also empties the sequence number, while any other status keeps it. With
            // onlyEmptyStatus, a status of 0 counts as empty just like null.
            changed += db.exec(QStringLiteral("UPDATE CCLAIMM C SET CL_CL_STATU = :ST, "
                                              "CL_CL_SEQNO = CASE WHEN :ST = 1 THEN NULL ELSE C.CL_CL_SEQNO END ")
                                   + QLatin1String(kMclChosen)
                                   + (onlyEmptyStatus ? QStringLiteral(" AND COALESCE(C.CL_CL_STATU, 0) = 0") : QString())
                                   + QStringLiteral(" RETURNING 1"),
                               p)
                           .rowCount();
        }
        tx.commit();
    } catch (const DbError &e) {
        ShowFailure(e.message());
        return -1;
    }
    return changed;
}

void TFormClaimClaimBr::btnAtaClick()
{
    if (!mclWriteRight() || m_running) return;
    const QVariant yer = cbAtaUretici->currentData(), st = cbAtaStatu->currentData();
    // One of the two values is enough, as assign() leaves out the one that is null; with neither
    // there would be nothing to do.
    if (yer.isNull() && st.isNull()) {
        ShowWarning(QStringLiteral("Herhangi bir değer seçmediniz!"));
        return;
    }
    if (Ui().ask(MsgKind::Confirmation, QStringLiteral("Seçilenlerin tümüne belirtilen değerlerin atanmasını istiyor musunuz?"),
                 BtnYesNoCancel)
        != Answer::Yes)
        return;
    m_running = true;
    const int done = assign(chosenRows(), yer, chBosYeni->isChecked(), st, chBos->isChecked());
    m_running = false;
    // assign() has already shown the error. The panel and the list stay as they are, so the user
    // can try again with the same choices.
    if (done < 0) return;
    panelAtama->hide();
    filter();
}

// Copies the sale date of the vehicle, found by chassis number, into the delivery date of the
// given claims. A claim keeps its date when the chassis is not in ARAC, or when the sale date is
// null or not later than the limit in the statement. Returns the number of claims updated, 0
// without rows and -1 after a reported error.
int TFormClaimClaimBr::updateDeliveryDates(const QVector<int> &rows)
{
    if (rows.isEmpty()) return 0;
    const QVariantList keys = mclKeys(TableBr, rows);
    PgConnection &db = MainConnection();
    int changed = 0;
    try {
        Transaction tx(db);
        // Writes out its own FROM part instead of using kMclChosen, since the vehicle table has to
        // be joined as well.
        changed = db.exec(QStringLiteral("UPDATE CCLAIMM C SET CL_TESLIMTRH = A.CL_SOLDDATE FROM ARAC A, "
                                         "unnest(CAST(:B AS text[]), CAST(:N AS float8[])) AS k(b, n) "
                                         "WHERE C.CL_BAYI = k.b AND C.CL_CLAIMNO = k.n AND A.SASE_NO = C.CL_SASE "
                                         "AND A.CL_SOLDDATE > TIMESTAMP '1900-04-09' RETURNING 1"),
                          {{QStringLiteral("B"), keys.value(0)}, {QStringLiteral("N"), keys.value(1)}})
                      .rowCount();
        tx.commit();
    } catch (const DbError &e) {
        ShowFailure(e.message());
        return -1;
    }
    return changed;
}

void TFormClaimClaimBr::teslimClick()
{
    if (!mclWriteRight() || m_running) return;
    if (Ui().ask(MsgKind::Confirmation, QStringLiteral("Teslim Tarihleri güncellensin mi?"), BtnYesNoCancel) != Answer::Yes) return;
    m_running = true;
    // The result is not needed: a failure has already been reported, and the list is read again
    // either way.
    updateDeliveryDates(chosenRows());
    m_running = false;
    filter();
}

// Adds the template's lines to each claim and returns how many claims were completed. Each claim
// has its own transaction, and the first error ends the loop: if the third of five fails, two stay
// changed, the third is untouched and the last two are not tried.
int TFormClaimClaimBr::applyTemplate(const QVector<int> &rows, int templateId)
{
    // Read once for all claims. The values are used by position below: 0 and 1 are the switches
    // for header and lines, 2 to 4 the fault codes.
    const QVariantList t =
        SelectRow(QStringLiteral("SELECT CT_UPD_HEADER, CT_CLR_DETAIL, CT_AKOD, CT_BKOD, CT_CKOD FROM CLAIMT WHERE CT_ID = :ID"),
                  {{"ID", templateId}});
    PgConnection &db = MainConnection();
    int done = 0;
    for (int row : rows) {
        const QVariantMap p{{QStringLiteral("BAYI"), TableBr->rowValue(row, QStringLiteral("CL_BAYI"))},
                            {QStringLiteral("NO"), TableBr->rowValue(row, QStringLiteral("CL_CLAIMNO"))},
                            {QStringLiteral("ID"), templateId}, {QStringLiteral("A"), t.value(2)},
                            {QStringLiteral("BK"), t.value(3)}, {QStringLiteral("C"), t.value(4)}};
        try {
            Transaction tx(db);
            // With this switch on, the three fault codes are overwritten even where the template's
            // own code is empty.
            if (t.value(0).toInt() == 1)
                db.exec(QStringLiteral("UPDATE CCLAIMM SET CL_AKOD = :A, CL_BKOD = :BK, CL_CKOD = :C WHERE CL_BAYI = :BAYI "
                                       "AND CL_CLAIMNO = :NO"),
                        p);
            // Must come before the INSERT, which continues from the highest line number still
            // present.
            if (t.value(1).toInt() == 1)
                db.exec(QStringLiteral("DELETE FROM CCLAIMI WHERE CI_BAYI = :BAYI AND CI_CLAIMNO = :NO"), p);
            db.exec(QStringLiteral("INSERT INTO CCLAIMI (CI_BAYI, CI_CLAIMNO, CI_HATANO, CI_TIP, CI_SIRANO, CI_KOD, CI_AD, CI_SURE, "
                                   "CI_MIKTAR, CI_ANA, CI_DRMKOD, CI_CL_COST) "
                                   "SELECT :BAYI, :NO, 1, T.CTI_TIP, T.CTI_SIRA + (SELECT COALESCE(max(CI_SIRANO), 0) FROM CCLAIMI "
                                   "WHERE CI_BAYI = :BAYI AND CI_CLAIMNO = :NO), T.CTI_KOD, T.CTI_AD, T.CTI_SURE, T.CTI_MIKTAR, "
                                   "T.CTI_ANA, 1, T.CTI_COST FROM CLAIMTI T WHERE T.CTI_CT_ID = :ID"),
                    p);
            tx.commit();
            ++done;
        } catch (const DbError &e) {
            ShowError(QStringLiteral("Hata (") + QString::number(p.value(QStringLiteral("NO")).toDouble(), 'f', 0)
                      + QStringLiteral("):") + e.message());
            break;
        }
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    return done;
}

void TFormClaimClaimBr::sablonClick()
{
    if (!mclWriteRight() || m_running) return;
    if (Ui().ask(MsgKind::Confirmation,
                 QStringLiteral("Şablon Claim Kalemleri Seçilen Tüm CLAIMLERİN KALEMLERİ SİLİNİP aktarılacaktır. Devam etmek istiyor musunuz?"),
                 BtnYesNoCancel)
        != Answer::Yes)
        return;
    const int id = PickClaimTemplate(1);
    // Without a chosen template nothing has been changed yet, so the list need not be read again.
    if (id <= 0) return;
    m_running = true;
    applyTemplate(chosenRows(), id);
    m_running = false;
    filter();
}

// Opens the list for users with write right or right "O". Mode 1 opens it for picking and returns
// the chosen claim number; -1 stands for a missing right, a database error or no choice. The
// number comes without its dealer code, and claims are keyed by both.
double ShowManufacturerClaimList(int mode, const QString &warrantyType)
{
    if (!Rights::CanWrite(CurrentUser.claim) && !Rights::Is(CurrentUser.claim, "O")) {
        ShowWarning(QStringLiteral("Yetkiniz yok!"));
        return -1;
    }
    QVariant key;
    try {
        // Comes before the window is created, because the constructor looks up value lists by name
        // and a list not found leaves its combo box with just the empty item.
        OpenClaimCodeLists();
        auto *f = new TFormClaimClaimBr;
        f->setrights(0, CurrentUser.claim);
        f->setkeyfield(QStringLiteral("CL_CLAIMNO"));
        // Mode, warranty type and organisation are set before createform(), since showing the
        // window and filtering depend on them.
        f->setTag(mode);
        f->warrantyType = warrantyType;
        f->setsomethings();
        key = f->createform(true, mode == 1, false, true, false, true);
    } catch (const DbError &e) {
        ShowFailure(e.message());
        return -1;
    }
    return key.isNull() || !key.isValid() ? -1 : key.toDouble();
}
