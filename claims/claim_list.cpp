/*
 * Lists warranty claims by a set of filter boxes and starts the work on them: editing, rejecting
 * overdue claims, preparing statements and showing the history. ShowWarrantyClaimList() checks the
 * user's right, sets mode and warranty type, calls setsomethings() and only then opens the form,
 * whose FormShow() runs the first query. filter() is the centre: it turns the boxes and the user's
 * claim group into SQL conditions with bound values and reopens TableBr, and the actions that
 * change claims come back to it or refresh the table. rejectSelected() and printSelected() share
 * the m_running flag, so neither can start while the other is still going through its rows.
 */
#include "claims/claim_list.h"

#include "claims/claim_editor.h"
#include "claims/claim_statement.h"
#include "claims/claims_services.h"
#include "core/app/application.h"
#include "core/data/value_lists.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/db/query_helpers.h"
#include "core/grid/grid_cells.h"
#include "core/grid/grid_layout.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "core/services/neighbours.h"
#include "core/ui/lookup_helpers.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

// The overdue rule: approved approval requests older than 15 days, corrections older than 7.
const char *const kOverdue =
    "((C.CL_MER_ONAY = 'O' AND C.CL_DURUM = 'O' AND C.CL_DONUSTRH < CAST(clock_timestamp() AS timestamp) - interval '15 days') "
    "OR (C.CL_DURUM = 'D' AND C.CL_DONUSTRH < CAST(clock_timestamp() AS timestamp) - interval '7 days'))";

// kNoDate stands for an empty box, so that date and anything before it count as not set.
bool dateSet(const QDateEdit *d) { return d->date() > kNoDate; }

// The captions given here are also the keys that filter() compares with, so a changed caption
// needs the same change there; otherwise its choice silently adds no condition.
QComboBox *combo(QWidget *parent, const char *name, const QStringList &items, const QString &current)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->addItems(items);
    c->setCurrentText(current);
    return c;
}

// A list is registered only if its name is still free, so captions already put there by other code
// win. The constructor calls this before its columns refer to the lists by name.
void ensureListCaptions()
{
    auto &lists = ValueLists::instance();
    if (!lists.find(QStringLiteral("cxClListeDurum")))
        lists.put(QStringLiteral("cxClListeDurum"),
                  ValueLists::pairs({{QStringLiteral("B"), QStringLiteral("Kontrol Edildi")},
                                     {QStringLiteral("D"), QStringLiteral("Düzeltme Yapılacak")},
                                     {QStringLiteral("E"), QStringLiteral("Ekstre")},
                                     {QStringLiteral("O"), QStringLiteral("Onaylandı")},
                                     {QStringLiteral("R"), QStringLiteral("Red")},
                                     {QStringLiteral("U"), QStringLiteral("Düzeltildi")}}));
    if (!lists.find(QStringLiteral("cxClTalepTipi")))
        lists.put(QStringLiteral("cxClTalepTipi"), ValueLists::pairs({{QStringLiteral("O"), QStringLiteral("Onay")},
                                                                      {QStringLiteral("T"), QStringLiteral("Rapor")}}));
    if (!lists.find(QStringLiteral("cxClYonOnay")))
        lists.put(QStringLiteral("cxClYonOnay"),
                  ValueLists::pairs({{0, QStringLiteral("-")}, {10, QStringLiteral("O.Gönder")}, {20, QStringLiteral("Gönderildi")},
                                     {30, QStringLiteral("Onaylandı")}, {40, QStringLiteral("Red")}}));
}

// The ERP state by the list's captions; a state outside the list shows its number. The
// captions are the list's own constants, quoted as SQL literals.
QString statuCaptionSql()
{
    // The list is read once, while the constructor puts the SELECT together, so it has to be
    // registered by then and later changes to it do not reach the statement. An item with value 4
    // and caption X adds WHEN 4 THEN 'X'; a quote inside a caption is doubled so that it does not
    // end the literal.
    QString sql = QStringLiteral("CASE C.CL_STATU");
    if (const ValueList *l = ValueLists::instance().find(QStringLiteral("cxClStatuListe")))
        for (const ValueListItem &it : l->items())
            sql += QStringLiteral(" WHEN %1 THEN '%2'").arg(it.value.toInt()).arg(QString(it.caption).replace(u'\'', QStringLiteral("''")));
    return sql + QStringLiteral(" ELSE CAST(C.CL_STATU AS varchar) END");
}

// The user's claim group as a LIKE character set ("WE" -> "[WE]" semantics through SIMILAR TO);
// only letters pass, so the group cannot change the statement.
QString groupPattern(const QString &group)
{
    // Digits pass as well as letters. The group "W-E" becomes "[WE]%", which matches warranty
    // types that begin with W or E. When nothing is left the result is empty, and filter() takes
    // that as no access to any claim rather than as no restriction.
    QString letters;
    for (QChar c : group)
        if (c.isLetterOrNumber()) letters += c;
    return letters.isEmpty() ? QString() : QStringLiteral("[") + letters + QStringLiteral("]%");
}

} // namespace

// Builds the widgets, the statement and the column set, but loads no rows; that waits for
// FormShow(). The value lists come first because the organisation box, the state captions in the
// SELECT and the columns all draw on them.
TFormClaimPalxBr::TFormClaimPalxBr(QWidget *parent) : TFormListeBr(parent)
{
    ensureListCaptions();
    EnsureClaimValueLists();
    setObjectName(QStringLiteral("FormClaimPalxBr"));
    setWindowTitle(QStringLiteral("GARANTİ TALEP LİSTESİ"));
    resize(1280, 720);
    m_topPanel->hide();

    auto *filterBox = new QGroupBox(QStringLiteral("Filtre"), this);
    filterBox->setObjectName(QStringLiteral("gbFiltre"));
    auto *fl = new QGridLayout(filterBox);
    deGelis1 = OptionalDateBox(filterBox, "deGelis1");
    deGelis2 = OptionalDateBox(filterBox, "deGelis2");
    deDonus1 = OptionalDateBox(filterBox, "deDonus1");
    deDonus2 = OptionalDateBox(filterBox, "deDonus2");
    fl->addWidget(new QLabel(QStringLiteral("Geliş Tarih Aralığı"), filterBox), 0, 0);
    fl->addWidget(deGelis1, 0, 1);
    fl->addWidget(deGelis2, 0, 2);
    fl->addWidget(new QLabel(QStringLiteral("Dönüş Tarih Aralığı"), filterBox), 1, 0);
    fl->addWidget(deDonus1, 1, 1);
    fl->addWidget(deDonus2, 1, 2);
    edServis = new QLineEdit(filterBox);
    edServis->setObjectName(QStringLiteral("edServis"));
    edServis->setMaxLength(11);
    btnServisSec = new QPushButton(QStringLiteral("Seç"), filterBox);
    btnServisSec->setObjectName(QStringLiteral("btnServisSec"));
    btnServisSec->setAutoDefault(false);
    fl->addWidget(new QLabel(QStringLiteral("Servis"), filterBox), 2, 0);
    fl->addWidget(edServis, 2, 1);
    fl->addWidget(btnServisSec, 2, 2);
    cbOrg = new QComboBox(filterBox);
    cbOrg->setObjectName(QStringLiteral("cbOrg"));
    // Code 0 is left out because it is no organisation to choose; claims without one are reached
    // through the check box below. The code is kept as item data, which setsomethings() searches
    // and filter() binds.
    if (const ValueList *l = ValueLists::instance().find(QStringLiteral("cxOrg")))
        for (const ValueListItem &it : l->items())
            if (it.value.toInt() != 0) cbOrg->addItem(it.caption, it.value);
    chOrgBelirsiz = new QCheckBox(QStringLiteral("Org. Belirsiz"), filterBox);
    chOrgBelirsiz->setObjectName(QStringLiteral("chOrgBelirsiz"));
    fl->addWidget(new QLabel(QStringLiteral("Organizasyon"), filterBox), 3, 0);
    fl->addWidget(cbOrg, 3, 1);
    fl->addWidget(chOrgBelirsiz, 3, 2);
    cbAlan = combo(filterBox, "cbAlan",
                   {QStringLiteral("Talep No"), QStringLiteral("Plaka"), QStringLiteral("Şase No"), QStringLiteral("Motor No"),
                    QStringLiteral("Ekstre No"), QStringLiteral("Servis Bülteni"), QStringLiteral("Kalem Kodu"),
                    QStringLiteral("İş Emri No")},
                   QStringLiteral("Talep No"));
    edAranan = new QLineEdit(filterBox);
    edAranan->setObjectName(QStringLiteral("edAranan"));
    edAranan->setPlaceholderText(QStringLiteral("İçeren değer aramak için % veya _ kullanınız!"));
    edAranan->setToolTip(edAranan->placeholderText());
    fl->addWidget(new QLabel(QStringLiteral("Aranan Alan Adı"), filterBox), 4, 0);
    fl->addWidget(cbAlan, 4, 1, 1, 2);
    fl->addWidget(new QLabel(QStringLiteral("Aranan Değer"), filterBox), 5, 0);
    fl->addWidget(edAranan, 5, 1, 1, 2);

    // Together with the request type "Onay" below, this default makes the first list show approval
    // requests that have no decision yet, unless FormShow() switches to the overdue claims.
    cbBayiDurum = combo(filterBox, "cbBayiDurum",
                        {QStringLiteral("Tümü"), QStringLiteral("Onaylandı"), QStringLiteral("Red"), QStringLiteral("Düzeltme Yap."),
                         QStringLiteral("Düzeltildi"), QStringLiteral("Sonuç Bekliyor"), QStringLiteral("Kontrol Edilmedi"),
                         QStringLiteral("Ekstre"), QStringLiteral("Süreyi Aşanlar")},
                        QStringLiteral("Kontrol Edilmedi"));
    cbSapDurum = combo(filterBox, "cbSapDurum",
                       {QStringLiteral("Tümü"), QStringLiteral("Yeni"), QStringLiteral("Gönderildi"), QStringLiteral("Sonuçlandı"),
                        QStringLiteral("Bekliyor"), QStringLiteral("Hata")},
                       QStringLiteral("Tümü"));
    cbTalepTipi = combo(filterBox, "cbTalepTipi", {QStringLiteral("Tümü"), QStringLiteral("Onay"), QStringLiteral("Rapor")},
                        QStringLiteral("Onay"));
    cbEkstre = combo(filterBox, "cbEkstre", {QStringLiteral("Tümü"), QStringLiteral("Var"), QStringLiteral("Yok")},
                     QStringLiteral("Tümü"));
    cbUzatGr = combo(filterBox, "cbUzatGr", {QStringLiteral("Tümü"), QStringLiteral("Evet"), QStringLiteral("Hayır")},
                     QStringLiteral("Tümü"));
    // The label's "&" marks its shortcut (Alt+R) to the box, not a letter to show.
    auto *lblBayiDurum = new QLabel(QStringLiteral("Bayi Du&rum "), filterBox);
    lblBayiDurum->setBuddy(cbBayiDurum);
    fl->addWidget(lblBayiDurum, 0, 3);
    fl->addWidget(cbBayiDurum, 0, 4);
    fl->addWidget(new QLabel(QStringLiteral(" SAP İşemri Durumu "), filterBox), 1, 3);
    fl->addWidget(cbSapDurum, 1, 4);
    fl->addWidget(new QLabel(QStringLiteral("Talep Tipi"), filterBox), 2, 3);
    fl->addWidget(cbTalepTipi, 2, 4);
    fl->addWidget(new QLabel(QStringLiteral("  Ekstre  "), filterBox), 3, 3);
    fl->addWidget(cbEkstre, 3, 4);
    fl->addWidget(new QLabel(QStringLiteral("  UzatGr  "), filterBox), 4, 3);
    fl->addWidget(cbUzatGr, 4, 4);
    chNetSifir = new QCheckBox(QStringLiteral("Net Değer '0'"), filterBox);
    chNetSifir->setObjectName(QStringLiteral("chNetSifir"));
    chOnaydanRap = new QCheckBox(QStringLiteral("Onaydan Rap."), filterBox);
    chOnaydanRap->setObjectName(QStringLiteral("chOnaydanRap"));
    chTeknikBulten = new QCheckBox(QStringLiteral("Teknik Bülten Parça Kullanan"), filterBox);
    chTeknikBulten->setObjectName(QStringLiteral("chTeknikBulten"));
    fl->addWidget(chNetSifir, 0, 5);
    fl->addWidget(chOnaydanRap, 1, 5);
    fl->addWidget(chTeknikBulten, 2, 5);
    edClaimGrp = new QLineEdit(filterBox);
    edClaimGrp->setObjectName(QStringLiteral("edClaimGrp"));
    edClaimGrp->setReadOnly(true);
    fl->addWidget(new QLabel(QStringLiteral("Claim Tipi Yetkileri"), filterBox), 3, 5);
    fl->addWidget(edClaimGrp, 4, 5);
    btnFiltrele = new QPushButton(QStringLiteral("Filtrele F6"), filterBox);
    btnFiltrele->setObjectName(QStringLiteral("btnFiltrele"));
    btnFiltrele->setAutoDefault(false);
    btnFiltrele->setShortcut(QKeySequence(Qt::Key_F6));
    btnFiltreSil = new QPushButton(QStringLiteral("Filtre Sil F5"), filterBox);
    btnFiltreSil->setObjectName(QStringLiteral("btnFiltreSil"));
    btnFiltreSil->setAutoDefault(false);
    btnFiltreSil->setShortcut(QKeySequence(Qt::Key_F5));
    fl->addWidget(btnFiltrele, 0, 6);
    fl->addWidget(btnFiltreSil, 1, 6);
    // The cast relies on the base list using a QVBoxLayout as its main layout. Index 0 puts the
    // filter above everything that the base has already placed there.
    static_cast<QVBoxLayout *>(layout())->insertWidget(0, filterBox);

    btnYaz = addListButton("btnYaz", QStringLiteral("Secilenleri Yaz"), [this] { btnYazClick(); });
    btnReddet = addListButton(
        "btnReddet", QStringLiteral("Secilenleri Reddet"), [this] { btnReddetClick(); }, btnYaz);
    btnEkstreHazirla = addListButton(
        "btnEkstreHazirla", QStringLiteral("Ekstre Hazırla"), [this] { btnEkstreHazirlaClick(); }, btnReddet);
    btnEkstreListesi = addListButton(
        "btnEkstreListesi", QStringLiteral("Ekstre Listesi"), [] { ShowClaimStatementList(); }, btnEkstreHazirla);
    btnGecmis = addListButton(
        "btnGecmis", QStringLiteral("Claim Geçmişi"), [this] { btnGecmisClick(); }, btnEkstreListesi);
    // The layout is stored under the form's object name, the same key with which FormShow() loads
    // it, so renaming the form loses sight of saved layouts.
    btnGorunum = addListButton(
        "btnGorunum", QStringLiteral("Görünümü Sakla"), [this] { SaveGridLayout(objectName(), dbgridbr); }, btnGecmis);
    btnEdit->setText(QStringLiteral("Değiştir"));
    btnDelete->setText(QStringLiteral("Kayıt Sil"));
    btnExport->setText(QStringLiteral("Excele Aktar"));
    btnClose->setText(QStringLiteral("Kapat"));
    // Stays off until filter() has run with the overdue choice.
    btnReddet->setEnabled(false);
    // The account picker is an optional hook set by another part of the program; without it the
    // dealer code can still be typed.
    btnServisSec->setEnabled(bool(Neighbours().pickAccountRecord));

    connect(btnFiltrele, &QPushButton::clicked, this, [this] { RunGuarded([this] { filter(); }); });
    connect(btnFiltreSil, &QPushButton::clicked, this, [this] { clearFilter(); });
    connect(btnServisSec, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnServisSecClick(); }); });

    // The statement is set as four lines: SELECT, FROM, WHERE and ORDER BY. filter() keeps the
    // first three by position, so they must stay in this order, one entry each. The LEFT JOINs
    // keep claims whose dealer, model or approval row is missing. The statement period comes from
    // a subquery with LIMIT 1, so that several CLAIMEXM rows with the same number do not repeat
    // the claim. WHERE 1=1 lets each condition be appended with AND.
    setSqlLines({QStringLiteral(
                     "SELECT M.ORG_TIP, C.CL_BAYI, S.SER_ADI, C.CL_MER_ONAY, C.CL_DURUM, C.CL_SONDURUM, "
                     "CASE WHEN C.CL_ONAYRAP = 2 THEN 1 ELSE 0 END AS ONAYDAN_RAP, C.CL_CLAIMNO, C.CL_ISEMRI, C.CL_TAMIRTRH, "
                     "C.CL_TESLIMTRH, C.CL_SASE, C.CL_CARI, C.CL_PLAKA, C.CL_KM, C.CL_ARACTIP, C.CL_GARTIP, C.CL_GONTRH, "
                     "C.CL_KONTTRH, C.CL_DONUSTRH, C.CL_ACIKLA, COALESCE(C.CL_ILETDRM, '') AS CL_ILETDRM, C.CL_ILETTRH, C.CL_STATU, ")
                     + statuCaptionSql() + QStringLiteral(" AS STATU_AD, C.CL_EXNO, "
                     "C.CL_TRIENO, C.CL_TRSPNO, C.CL_TRBLNO, C.CL_TTT, C.CL_KTT, K.CC_AD AS CLAIM_YERI, "
                     "(SELECT X.EX_DONEM FROM CLAIMEXM X WHERE X.EX_NO = C.CL_EXNO ORDER BY X.EX_ID LIMIT 1) AS EX_DONEM, "
                     "M.MODEL, O.CO_STATU, O.CO_STATU_DATE, O.CO_ONAY_PER, C.CL_BULTENNO"),
                 QStringLiteral("FROM CLAIMM C LEFT JOIN SERVISLR S ON S.SER_KOD = C.CL_BAYI "
                                "LEFT JOIN MODEL M ON M.ARC_MODEL_KODU = C.CL_ARACTIP "
                                "LEFT JOIN CLAIMONAY O ON O.CO_BAYI = C.CL_BAYI AND O.CO_CLAIMNO = C.CL_CLAIMNO "
                                "LEFT JOIN CLKODTIP K ON K.CC_TIP = 12 AND K.CC_KOD = CAST(C.CL_CL_ALICI AS varchar)"),
                 QStringLiteral("WHERE 1=1"), QStringLiteral("ORDER BY C.CL_CLAIMNO, C.CL_TAMIRTRH DESC")});
    TableBr->describeFields();
    struct Col {
        const char *name, *caption, *list;
    };
    static const Col cols[] = {
        {"ORG_TIP", "Org.Tipi", "cxOrg"},          {"CL_BAYI", "Bayi", nullptr},
        {"SER_ADI", "Bayi Adı", nullptr},          {"CL_MER_ONAY", "Talep Tipi", "cxClTalepTipi"},
        {"CL_DURUM", "Durum", "cxClListeDurum"},   {"CL_SONDURUM", "SonDurum", "cxClSonDurum"},
        {"ONAYDAN_RAP", "OnaydanRapor", nullptr},  {"CL_CLAIMNO", "Talep No", nullptr},
        {"CL_ISEMRI", "İşemri", nullptr},          {"CL_TAMIRTRH", "TamirTrh", nullptr},
        {"CL_TESLIMTRH", "TeslimTrh", nullptr},    {"CL_SASE", "Şase", nullptr},
        {"CL_CARI", "CariKod", nullptr},           {"CL_PLAKA", "Plaka", nullptr},
        {"CL_KM", "Km", nullptr},                  {"CL_ARACTIP", "AraçTip", nullptr},
        {"CL_GARTIP", "GrnTip", nullptr},          {"CL_GONTRH", "GelişTrh", nullptr},
        {"CL_KONTTRH", "KontrolTrh", nullptr},     {"CL_DONUSTRH", "DönüşTrh", nullptr},
        {"CL_ACIKLA", "ClaimAçıklama", nullptr},   {"CL_ILETDRM", "İletimDrm", "cxClIletDrm"},
        {"CL_ILETTRH", "İletimTrh", nullptr},      {"STATU_AD", "Statü", nullptr},
        {"CL_EXNO", "Ekstre No", nullptr},         {"CL_TRIENO", "İşemriNo", nullptr},
        {"CL_TRSPNO", "ClaimNo", nullptr},         {"CL_TRBLNO", "BayiÖdeme ", nullptr},
        {"CL_TTT", "Talep Tutar", nullptr},        {"CL_KTT", "Sap Tutar", nullptr},
        {"CLAIM_YERI", "Claim Yeri", nullptr},     {"EX_DONEM", "Ex.Dönem", nullptr},
        {"MODEL", "Ana Model", nullptr},           {"CO_STATU", "Yön.Onay", "cxClYonOnay"},
        {"CO_STATU_DATE", "Yön.Onay Tarih", nullptr}, {"CO_ONAY_PER", "Yön.Kod", nullptr},
        {"CL_BULTENNO", "Ser.Bülten No", nullptr},
    };
    // Each name in the table must be a column or alias of the SELECT above.
    for (const Col &c : cols) {
        Field &f = TableBr->field(QLatin1String(c.name));
        f.setVisible(true).setDisplayLabel(QString::fromUtf8(c.caption));
        if (c.list) f.setValueList(QLatin1String(c.list));
    }
    // Has to come after the loop, which has just made the dealer and account codes visible. The
    // columns stay in the query because the row actions read CL_BAYI, and the state is shown by
    // its caption in STATU_AD instead of its number.
    for (const char *hidden : {"CL_BAYI", "CL_CARI", "CL_STATU"}) TableBr->field(QLatin1String(hidden)).setVisible(false);
    // Ticked for a claim that came from an approval request.
    GridCells::of(dbgridbr).setCheckBox(QStringLiteral("ONAYDAN_RAP"), 1, 0);
    // Ten digits for the claim and nine for the statement, with leading zeros: claim 4711 shows as
    // 0000004711.
    TableBr->field(QStringLiteral("CL_CLAIMNO")).setDisplayFormat(QStringLiteral("0000000000"));
    TableBr->field(QStringLiteral("CL_EXNO")).setDisplayFormat(QStringLiteral("000000000"));
    for (const char *money : {"CL_TTT", "CL_KTT"}) TableBr->field(QLatin1String(money)).setDisplayFormat(QStringLiteral(",0.00"));
    key_field = QStringLiteral("CL_CLAIMNO");
    setCountField(QStringLiteral("CL_CLAIMNO"));
    // Approval requests are drawn highlighted.
    dbgridbr->setRowStyleFunction([this](int row) {
        return TableBr->rowValue(row, QStringLiteral("CL_MER_ONAY")).toString() == QStringLiteral("O") ? QStringLiteral("highlight")
                                                                                                   : QString();
    });
}

// Needs the filled organisation box, so it runs after the constructor, and it must run before the
// form is shown because the first filter() reads the box.
void TFormClaimPalxBr::setsomethings()
{
    // Type 3 users start on the automotive organisation and may change it; the others are held
    // to their own.
    if (CurrentUser.org_tip == 1 || CurrentUser.org_tip == 2) {
        cbOrg->setCurrentIndex(cbOrg->findData(int(CurrentUser.org_tip)));
        cbOrg->setEnabled(false);
    } else {
        cbOrg->setCurrentIndex(cbOrg->findData(1));
    }
    // For display only; filter() takes the group from CurrentUser and not from this box.
    edClaimGrp->setText(CurrentUser.claim_grp);
}

// Counts by the user's organisation and the overdue rule alone; the claim group and the filter
// boxes play no part. The inner join drops claims whose vehicle type has no model row, since these
// have no organisation to compare.
int TFormClaimPalxBr::overdueCount() const
{
    return SelectValue(QStringLiteral("SELECT COUNT(*) FROM CLAIMM C JOIN MODEL M ON M.ARC_MODEL_KODU = C.CL_ARACTIP "
                                      "WHERE M.ORG_TIP = :ORG AND ")
                           + QLatin1String(kOverdue),
                       {{"ORG", int(CurrentUser.org_tip)}}, 0)
        .toInt();
}

// The question about overdue claims comes before the first filter(), so that a Yes only has to set
// two boxes and the list is queried once. No and Cancel both go on with the default filter.
void TFormClaimPalxBr::FormShow()
{
    // Tag 1 is the selection mode that ShowWarrantyClaimList() sets from its mode argument.
    btnSelect->setVisible(tag() == 1);
    for (QPushButton *b : {btnNew, btnSave, btnPrint}) b->hide();
    btnSelect->setText(QStringLiteral("&Seç"));
    // Asks only users who have the right that btnReddetClick() demands; for the others the count
    // query is not even run.
    if (CurrentUser.claim == QStringLiteral("Y") && overdueCount() > 0) {
        const Answer a = Ui().ask(MsgKind::Confirmation,
                                  QStringLiteral("SÜRESİ İÇİNDE DÜZELME YAPILMAMIŞ / RAPORA DÖNÜŞTÜRÜLMEMİŞ TALEPLER MEVCUT!\r\n"
                                                 "REDDETMEK İÇİN LİSTELENSİN Mİ?"),
                                  BtnYesNoCancel);
        if (a == Answer::Yes) {
            // The overdue rule covers corrections of either request type, so the default "Onay"
            // would hide overdue corrections of reports.
            cbTalepTipi->setCurrentText(QStringLiteral("Tümü"));
            cbBayiDurum->setCurrentText(QStringLiteral("Süreyi Aşanlar"));
        }
    }
    RunGuarded([this] { filter(); });
    // The saved layout is loaded on the first show only, so that showing the form again does not
    // undo column changes made in the meantime.
    if (!m_layoutLoaded) {
        m_layoutLoaded = true;
        LoadGridLayout(objectName(), dbgridbr);
    }
}

// Collects one condition for filter(), which joins them behind WHERE 1=1. User input belongs in
// `value`, which is bound, and not in the condition text. An empty `param` means that the
// condition needs no value. Conditions used together need different parameter names, because a
// second insert under the same name replaces the first value.
void TFormClaimPalxBr::add(const QString &condition, const QString &param, const QVariant &value)
{
    m_lines << QStringLiteral("AND ") + condition;
    if (!param.isEmpty()) m_params.insert(param, value);
}

// Returns false only when a number was expected and something else was typed; the shown list and
// the collected conditions are then untouched. Otherwise it rebuilds the conditions from nothing,
// reopens the table on its first row and returns true.
bool TFormClaimPalxBr::filter()
{
    // Numbers are checked before anything changes, so a typing slip keeps the list.
    const QString field = cbAlan->currentText();
    const QString text = edAranan->text().trimmed();
    // These three fields are compared with = against numbers. Leading zeros do no harm:
    // 0000004711, as the grid shows it, is read as 4711, while "47%" is turned away because
    // wildcards have no meaning here.
    const bool numeric = field == QStringLiteral("Talep No") || field == QStringLiteral("Ekstre No")
                         || field == QStringLiteral("Servis Bülteni");
    double number = 0;
    if (numeric && !text.isEmpty()) {
        bool ok = false;
        number = text.toDouble(&ok);
        if (!ok) {
            ShowWarning(QStringLiteral("'") + text + QStringLiteral("' geçerli bir sayı değil! ") + field
                        + QStringLiteral(" için sayı giriniz."));
            return false;
        }
    }

    m_lines.clear();
    m_params.clear();
    const QString group = CurrentUser.claim_grp.trimmed();
    // "*" lifts the restriction by warranty type. A group without any usable character adds 1=0,
    // so that user gets an empty list instead of all claims.
    if (group != QStringLiteral("*")) {
        const QString p = groupPattern(group);
        if (p.isEmpty())
            add(QStringLiteral("1=0"));
        else
            add(QStringLiteral("C.CL_GARTIP SIMILAR TO :GRUP"), QStringLiteral("GRUP"), p);
    }
    // Set by the caller of the form; it narrows the list further and does not replace the group
    // condition.
    if (!warrantyType.isEmpty()) add(QStringLiteral("C.CL_GARTIP = :GARTIP"), QStringLiteral("GARTIP"), warrantyType);
    // The check box overrides the organisation box. COALESCE catches a model with a null or zero
    // organisation and also a claim without any model row, which the LEFT JOIN delivers as null. A
    // box with no current entry adds no condition.
    if (chOrgBelirsiz->isChecked())
        add(QStringLiteral("COALESCE(M.ORG_TIP, 0) = 0"));
    else if (cbOrg->currentIndex() >= 0)
        add(QStringLiteral("M.ORG_TIP = :ORG"), QStringLiteral("ORG"), cbOrg->currentData().toInt());
    if (!edServis->text().trimmed().isEmpty())
        add(QStringLiteral("C.CL_BAYI = :BAYI"), QStringLiteral("BAYI"), edServis->text().trimmed());
    if (dateSet(deGelis1))
        add(QStringLiteral("C.CL_GONTRH >= :GELIS1"), QStringLiteral("GELIS1"), QDateTime(deGelis1->date(), QTime(0, 0)));
    // The upper bound is the last millisecond of the chosen day, so a claim that came in at 16:30
    // on that day still counts. A bound that is not set leaves its side of the range open.
    if (dateSet(deGelis2))
        add(QStringLiteral("C.CL_GONTRH <= :GELIS2"), QStringLiteral("GELIS2"), QDateTime(deGelis2->date(), QTime(23, 59, 59, 999)));
    if (dateSet(deDonus1))
        add(QStringLiteral("C.CL_DONUSTRH >= :DONUS1"), QStringLiteral("DONUS1"), QDateTime(deDonus1->date(), QTime(0, 0)));
    if (dateSet(deDonus2))
        add(QStringLiteral("C.CL_DONUSTRH <= :DONUS2"), QStringLiteral("DONUS2"), QDateTime(deDonus2->date(), QTime(23, 59, 59, 999)));
    // For plate, chassis, engine and item code the text goes to LIKE as typed: "34AB" finds only
    // exactly that, "34AB%" finds all that begin with it. The work order number is compared with
    // =, so % and _ are ordinary characters there. The item code is looked up with EXISTS, so that
    // a claim with several matching items is listed once. The branches exclude one another, which
    // is why they can share the name ARANAN.
    if (!text.isEmpty()) {
        if (field == QStringLiteral("Plaka"))
            add(QStringLiteral("C.CL_PLAKA LIKE :ARANAN"), QStringLiteral("ARANAN"), text);
        else if (field == QStringLiteral("Şase No"))
            add(QStringLiteral("C.CL_SASE LIKE :ARANAN"), QStringLiteral("ARANAN"), text);
        else if (field == QStringLiteral("Motor No"))
            add(QStringLiteral("C.CL_MOTOR LIKE :ARANAN"), QStringLiteral("ARANAN"), text);
        else if (field == QStringLiteral("Talep No"))
            add(QStringLiteral("C.CL_CLAIMNO = :ARANAN"), QStringLiteral("ARANAN"), number);
        else if (field == QStringLiteral("Ekstre No"))
            add(QStringLiteral("C.CL_EXNO = :ARANAN"), QStringLiteral("ARANAN"), number);
        else if (field == QStringLiteral("Servis Bülteni"))
            add(QStringLiteral("C.CL_BULTENNO = :ARANAN"), QStringLiteral("ARANAN"), number);
        else if (field == QStringLiteral("Kalem Kodu"))
            add(QStringLiteral("EXISTS (SELECT 1 FROM CLAIMI I WHERE I.CI_BAYI = C.CL_BAYI AND I.CI_CLAIMNO = C.CL_CLAIMNO "
                               "AND I.CI_KOD LIKE :ARANAN)"),
                QStringLiteral("ARANAN"), text);
        else if (field == QStringLiteral("İş Emri No"))
            add(QStringLiteral("C.CL_ISEMRI = :ARANAN"), QStringLiteral("ARANAN"), text);
    }
    const QString kind = cbTalepTipi->currentText();
    if (kind == QStringLiteral("Onay")) add(QStringLiteral("C.CL_MER_ONAY = 'O'"));
    if (kind == QStringLiteral("Rapor")) add(QStringLiteral("C.CL_MER_ONAY = 'T'"));
    // Captions that stand for one stored code. The undecided and overdue choices are not in this
    // table because they need conditions of their own: a null state is never found with =. "Tümü"
    // matches no branch and leaves the state open.
    static const QHash<QString, QString> decisions{
        {QStringLiteral("Onaylandı"), QStringLiteral("O")}, {QStringLiteral("Red"), QStringLiteral("R")},
        {QStringLiteral("Düzeltme Yap."), QStringLiteral("D")}, {QStringLiteral("Düzeltildi"), QStringLiteral("U")},
        {QStringLiteral("Sonuç Bekliyor"), QStringLiteral("B")}, {QStringLiteral("Ekstre"), QStringLiteral("E")}};
    const QString decision = cbBayiDurum->currentText();
    if (decisions.contains(decision))
        add(QStringLiteral("C.CL_DURUM = :DURUM"), QStringLiteral("DURUM"), decisions.value(decision));
    else if (decision == QStringLiteral("Kontrol Edilmedi"))
        add(QStringLiteral("C.CL_DURUM IS NULL"));
    else if (decision == QStringLiteral("Süreyi Aşanlar"))
        add(QLatin1String(kOverdue));
    // "Hata" is missing here since it stands for a range of states, 90 to 99, and not for a single
    // one.
    static const QHash<QString, int> states{{QStringLiteral("Yeni"), 0},
                                            {QStringLiteral("Gönderildi"), 11},
                                            {QStringLiteral("Sonuçlandı"), 4},
                                            {QStringLiteral("Bekliyor"), 12}};
    const QString state = cbSapDurum->currentText();
    if (states.contains(state))
        add(QStringLiteral("C.CL_STATU = :STATU"), QStringLiteral("STATU"), states.value(state));
    else if (state == QStringLiteral("Hata"))
        add(QStringLiteral("C.CL_STATU BETWEEN 90 AND 99"));
    if (cbEkstre->currentText() == QStringLiteral("Var")) add(QStringLiteral("C.CL_EXNO IS NOT NULL"));
    if (cbEkstre->currentText() == QStringLiteral("Yok")) add(QStringLiteral("C.CL_EXNO IS NULL"));
    // Finds claims with at least one item whose CI_BODE is 1 and whose amount is missing, zero or
    // negative; other items of the same claim may have an amount.
    if (chNetSifir->isChecked())
        add(QStringLiteral("EXISTS (SELECT 1 FROM CLAIMI I WHERE I.CI_BAYI = C.CL_BAYI AND I.CI_CLAIMNO = C.CL_CLAIMNO "
                           "AND COALESCE(I.CI_GUNTUTAR, 0) <= 0 AND I.CI_BODE = 1)"));
    if (chOnaydanRap->isChecked()) add(QStringLiteral("C.CL_ONAYRAP = 2"));
    if (chTeknikBulten->isChecked())
        add(QStringLiteral("EXISTS (SELECT 1 FROM CLAIMI I WHERE I.CI_BAYI = C.CL_BAYI AND I.CI_CLAIMNO = C.CL_CLAIMNO "
                           "AND I.CI_TIP IN (2, 4) AND I.CI_KOD IN (SELECT P.STOK_KOD_NO FROM IPARCAYR P WHERE P.MERBAY = 'T'))"));
    if (cbUzatGr->currentText() == QStringLiteral("Evet")) add(QStringLiteral("C.CL_GARTIP = 'U'"));
    // Without COALESCE a null warranty type would drop out, because comparing null with 'U' yields
    // neither true nor false.
    if (cbUzatGr->currentText() == QStringLiteral("Hayır")) add(QStringLiteral("COALESCE(C.CL_GARTIP, '') <> 'U'"));

    TableBr->close();
    // Only SELECT, FROM and WHERE are taken over; conditions and ORDER BY are written anew.
    // Conditions of an earlier run therefore do not pile up, however often the filter is applied.
    QStringList lines = sqlLines().mid(0, 3);
    lines << QString() << m_lines.join(u' ') << QStringLiteral("ORDER BY C.CL_CLAIMNO, C.CL_TAMIRTRH DESC");
    setSqlLines(lines);
    // Values left from the previous filter have to go, since the new statement may no longer name
    // their parameters.
    TableBr->clearParams();
    for (auto it = m_params.cbegin(); it != m_params.cend(); ++it) TableBr->setParam(it.key(), it.value());
    TableBr->open();
    TableBr->first();
    // Follows the choice that was actually queried. Switching the box without filtering changes
    // neither the list nor the button.
    btnReddet->setEnabled(decision == QStringLiteral("Süreyi Aşanlar"));
    return true;
}

// Empties the dealer, the dates and the search text only; the combo boxes and check boxes keep
// their state. The list itself stays as it is until the filter is applied again.
void TFormClaimPalxBr::clearFilter()
{
    edServis->clear();
    for (QDateEdit *d : {deGelis1, deGelis2, deDonus1, deDonus2}) d->setDate(kNoDate);
    edAranan->clear();
}

// Rejects the selected claims in one transaction and returns how many rows were really changed,
// which can be fewer than were selected. The user's right and the confirmation are checked in
// btnReddetClick(), so any other caller has to see to them itself.
int TFormClaimPalxBr::rejectSelected()
{
    if (m_running || !TableBr->hasCurrentRow()) return 0;
    m_running = true;
    int done = 0;
    QVector<int> rows = dbgridbr->selectedSourceRows();
    // With nothing selected, the current row is taken.
    if (rows.isEmpty() && TableBr->recNo() >= 0) rows << TableBr->recNo();
    try {
        Transaction t(MainConnection());
        for (int row : rows) {
            TableBr->setRecNo(row);
            const QString decision = TableBr->value(QStringLiteral("CL_DURUM")).toString();
            QString sql = QStringLiteral("UPDATE CLAIMM SET CL_DURUM = 'R', CL_DONUSTRH = CAST(clock_timestamp() AS timestamp), "
                                         "CL_DONUSNOT2 = :CEVAP WHERE CL_BAYI = :BAYI AND CL_CLAIMNO = :CLNO AND CL_DURUM = :DURUM");
            QString note;
            // The decision picks the reason stored with the claim: "D" is a correction that was
            // not made in time, otherwise an approval request that was not turned into a report.
            // Any other row is skipped without an update.
            if (decision == QStringLiteral("D")) {
                note = QStringLiteral("SÜRESİ İÇİNDE DÜZELTİLMEDİĞİNDEN SİSTEM TARAFINDAN REDDEDİLDİ");
            } else if (TableBr->value(QStringLiteral("CL_MER_ONAY")).toString() == QStringLiteral("O")) {
                sql += QStringLiteral(" AND CL_MER_ONAY = 'O'");
                note = QStringLiteral("SÜRESİ İÇİNDE RAPORA DÖNÜŞTÜRÜLMEDİĞİNDEN SİSTEM TARAFINDAN REDDEDİLDİ");
            } else {
                continue;
            }
            // The expected state goes into the WHERE clause, so a claim that has moved to another
            // state since it was listed is left alone. RETURNING 1 gives one row per changed
            // claim, which makes rowCount() the number to add: 1 for a hit, 0 for such a claim.
            const QString used = decision == QStringLiteral("D") ? QStringLiteral("D") : QStringLiteral("O");
            done += MainConnection()
                        .exec(sql + QStringLiteral(" RETURNING 1"),
                              {{QStringLiteral("CEVAP"), note},
                               {QStringLiteral("BAYI"), TableBr->value(QStringLiteral("CL_BAYI"))},
                               {QStringLiteral("CLNO"), TableBr->value(QStringLiteral("CL_CLAIMNO"))},
                               {QStringLiteral("DURUM"), used}})
                        .rowCount();
            // Lets the window repaint during a long run while clicks and keys wait. Other events
            // are still delivered, so m_running has to stay set.
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
        // Reached only when every row went through; an exception leaves the block before it.
        t.commit();
    } catch (...) {
        // Without this reset, each later call would return 0 at once.
        m_running = false;
        throw;
    }
    m_running = false;
    // The rejected claims no longer meet the overdue rule, so the list is queried again.
    filter();
    return done;
}

void TFormClaimPalxBr::btnReddetClick()
{
    if (CurrentUser.claim != QStringLiteral("Y")) {
        ShowWarning(QStringLiteral("Yekiniz Yok!"));
        return;
    }
    if (m_running) return;
    if (Ui().ask(MsgKind::Confirmation, QStringLiteral("Seçilen talepler reddedilsin mi?"), BtnYesNoCancel) != Answer::Yes) return;
    rejectSelected();
}

void TFormClaimPalxBr::btnGecmisClick()
{
    if (!TableBr->hasCurrentRow()) return;
    const QVariant no = TableBr->value(QStringLiteral("CL_CLAIMNO"));
    if (no.isNull()) return;
    ShowClaimHistory(TableBr->value(QStringLiteral("CL_BAYI")).toString(), no.toDouble());
}

// An empty account code from the picker leaves the typed dealer as it was.
void TFormClaimPalxBr::btnServisSecClick()
{
    if (!Neighbours().pickAccountRecord) return;
    const TypeCari c = Neighbours().pickAccountRecord(1, QStringLiteral("S"));
    if (!c.CariKod.isEmpty()) edServis->setText(c.CariKod);
}

// btnEditClick() calls this as well, so the button's visibility is tested here and not left to the
// button being out of reach.
void TFormClaimPalxBr::btnSelectClick()
{
    if (!isShown(btnSelect) || !TableBr->hasCurrentRow()) return;
    TFormListeBr::btnSelectClick();
}

// Opens the editor on the current claim, then refreshes and finds the claim again by dealer and
// number. If the edit took it out of the filtered list, the cursor stays near its old place: from
// row 9 with 9 records left it goes to qMin(9, 8) = 8. An emptied list is left without
// positioning.
void TFormClaimPalxBr::btnEditClick()
{
    // In select mode a double click selects.
    if (tag() == 1) {
        btnSelectClick();
        return;
    }
    if (!TableBr->hasCurrentRow()) return;
    TBayiRec rec;
    rec.BayiKod = TableBr->value(QStringLiteral("CL_BAYI")).toString();
    rec.KayitNo = TableBr->value(QStringLiteral("CL_CLAIMNO")).toDouble();
    rec.OrgTip = TableBr->value(QStringLiteral("ORG_TIP")).toInt();
    const int row = TableBr->recNo();
    ShowClaimEditor(rec);
    TableBr->refresh();
    if (!TableBr->locate(QStringLiteral("CL_BAYI;CL_CLAIMNO"), QVariantList{rec.BayiKod, rec.KayitNo}) && !TableBr->isEmpty())
        TableBr->setRecNo(qMin(row, TableBr->recordCount() - 1));
}

// Opens the editor once for each selected claim, or for the current row if none is selected, and
// returns how many calls came back. All keys are copied before the first call, so the records
// passed on do not depend on what happens to the table in between. KayitKod "P" sets these calls
// apart from the plain edit in btnEditClick(). `claims` and `rows` run in step, so one index
// serves both.
int TFormClaimPalxBr::printSelected()
{
    if (m_running || !TableBr->hasCurrentRow()) return 0;
    m_running = true;
    QVector<int> rows = dbgridbr->selectedSourceRows();
    if (rows.isEmpty() && TableBr->recNo() >= 0) rows << TableBr->recNo();
    QList<TBayiRec> claims;
    for (int row : rows) {
        TBayiRec rec;
        rec.BayiKod = TableBr->rowValue(row, QStringLiteral("CL_BAYI")).toString();
        rec.KayitNo = TableBr->rowValue(row, QStringLiteral("CL_CLAIMNO")).toDouble();
        rec.KayitKod = QStringLiteral("P");
        rec.OrgTip = TableBr->rowValue(row, QStringLiteral("ORG_TIP")).toInt();
        claims << rec;
    }
    int done = 0;
    try {
        for (int i = 0; i < claims.size(); ++i) {
            TableBr->setRecNo(rows[i]);
            ShowClaimEditor(claims[i]);
            ++done;
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    } catch (...) {
        m_running = false;
        throw;
    }
    m_running = false;
    return done;
}

void TFormClaimPalxBr::btnYazClick()
{
    if (CurrentUser.claim != QStringLiteral("Y")) {
        ShowWarning(QStringLiteral("Yekiniz Yok!"));
        return;
    }
    printSelected();
}

// Deleting is refused for every user, whatever their rights; the handler touches no data.
void TFormClaimPalxBr::btnDeleteClick() { ShowWarning(QStringLiteral("Yetkiniz yok!")); }

// Works on selected rows only and does not fall back to the current one. With an empty selection a
// user with the right "Y" gets no further, while for others the empty list is passed on to
// PrepareClaimStatement(). The list is queried again only when that call reports true.
void TFormClaimPalxBr::btnEkstreHazirlaClick()
{
    if (!TableBr->hasCurrentRow()) return;
    QList<StatementClaim> claims;
    for (int row : dbgridbr->selectedSourceRows())
        claims << StatementClaim{TableBr->rowValue(row, QStringLiteral("CL_BAYI")).toString(),
                                 TableBr->rowValue(row, QStringLiteral("CL_CLAIMNO")).toDouble(),
                                 TableBr->rowValue(row, QStringLiteral("ORG_TIP")).toInt()};
    if (claims.isEmpty() && CurrentUser.claim == QStringLiteral("Y")) return;
    if (PrepareClaimStatement(claims)) filter();
}

// Returns the chosen claim number, or -1 when the user lacks the right or the form gives back no
// key. The right may be "Y" or "O" here, although rejecting and printing inside the form ask for
// "Y".
double ShowWarrantyClaimList(int mode, const QString &warrantyType)
{
    if (CurrentUser.claim != QStringLiteral("Y") && CurrentUser.claim != QStringLiteral("O")) {
        ShowWarning(QStringLiteral("Yetkiniz yok!"));
        return -1;
    }
    auto *f = new TFormClaimPalxBr;
    f->setrights(0);
    f->setkeyfield(QStringLiteral("CL_CLAIMNO"));
    // Mode, warranty type and user settings must be in place before createform(), because
    // FormShow() and its first filter() read them.
    f->setTag(mode);
    f->warrantyType = warrantyType;
    f->setsomethings();
    const QVariant key = f->createform(true, mode == 1, false, true, false, true);
    return key.isNull() ? -1 : key.toDouble();
}
