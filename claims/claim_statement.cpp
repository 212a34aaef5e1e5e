/*
 * Creates, edits, lists, prints and deletes claim statements, each a header row in CLAIMEXM, link
 * rows in CLAIMEXD and a back reference on its claims in CLAIMM. Claims picked elsewhere pass
 * through PrepareClaimStatement, which stops at the first failed check and otherwise opens
 * TFormExtreCreate by way of ShowClaimStatement. That form holds header and lines in memory until
 * btnSaklaClick writes them and the claims' state in one transaction. TFormEkstre lists the stored
 * statements, opens the same form for a chosen one and, on deletion, releases the claims again.
 */
#include "claims/claim_statement.h"

#include "claims/claims_services.h"
#include "core/app/application.h"
#include "core/data/value_lists.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/db/query_helpers.h"
#include "core/dm/data_module.h"
#include "core/export/grid_export.h"
#include "core/forms/form_building.h"
#include "core/forms/message_board.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_cursor.h"
#include "core/grid/grid_view.h"
#include "core/print/report_print.h"
#include "core/runtime/runtime_state.h"
#include "core/runtime/user_rights.h"
#include "core/ui/data_editors.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// Both forms call this first, because their fields and combos refer to the lists by name. A list
// already registered under a name is left as it is. Two of the codes carry behaviour in this code:
// a new statement starts with status 10, and status 40 blocks deletion.
void registerStatementLists()
{
    ValueLists &v = ValueLists::instance();
    if (!v.find(QStringLiteral("cxExtreOrg")))
        v.put(QStringLiteral("cxExtreOrg"), ValueLists::pairs({{1, QStringLiteral("Otomotiv")}, {2, QStringLiteral("Otobüs")},
                                                               {4, QStringLiteral("İş Makinesi")}}));
    if (!v.find(QStringLiteral("cxExtreTip")))
        v.put(QStringLiteral("cxExtreTip"), ValueLists::pairs({{1, QStringLiteral("Normal")}, {2, QStringLiteral("Uzatılmış Garanti")},
                                                               {3, QStringLiteral("Bedelsiz")}}));
    if (!v.find(QStringLiteral("cxExtreTipKisa")))
        v.put(QStringLiteral("cxExtreTipKisa"), ValueLists::pairs({{1, QStringLiteral("Normal")}, {2, QStringLiteral("Uzat.Grn")},
                                                                   {3, QStringLiteral("Bedelsiz")}}));
    if (!v.find(QStringLiteral("cxExtreStatu")))
        v.put(QStringLiteral("cxExtreStatu"), ValueLists::pairs({{10, QStringLiteral("Yeni")}, {20, QStringLiteral("Bayide")},
                                                                 {30, QStringLiteral("Faturalandı")}, {40, QStringLiteral("SAP ye Aktarıldı")}}));
    if (!v.find(QStringLiteral("cxExtreBode")))
        v.put(QStringLiteral("cxExtreBode"), ValueLists::pairs({{1, QStringLiteral("X")}, {0, QStringLiteral("-")}}));
}

// Claim numbers as an array literal for a bound ::float8[] parameter (numbers only).
QString stmtNumberArray(const QList<double> &numbers)
{
    // Builds PostgreSQL array text: 1001 and 1002 give "{1001,1002}". An empty list gives "{}",
    // which matches no row with ANY.
    QStringList items;
    for (double n : numbers) items << QString::number(n, 'f', 0);
    return QStringLiteral("{") + items.join(u',') + QStringLiteral("}");
}

// The default number format keeps six significant digits and would print 1234567890 as
// 1.23457e+09, so claim numbers go through here before they reach text or SQL.
QString stmtClaimNo(double n) { return QString::number(n, 'f', 0); }

// Shows the refusal itself, so the callers only have to return when it is false.
bool stmtWriteRight()
{
    if (Rights::CanWrite(CurrentUser.claim)) return true;
    ShowError(QStringLiteral("Yetkiniz yok!"));
    return false;
}

QString stmtMoney(double v) { return FormatDisplayValue(v, QStringLiteral("#,##0.00")); }

}   // namespace

// --- the claim list's checks ---

double ComputeStatementTotal(const QString &dealer, const QList<double> &claimNos)
{
    // Adds up the net value of the lines marked CI_BODE = 1 over the given claims. Numbers are
    // matched together with the dealer, and COALESCE turns a sum over no rows, which SQL returns
    // as NULL, into 0.
    if (claimNos.isEmpty()) return 0;
    return SelectValue(QStringLiteral("SELECT COALESCE(sum(CI_GUNTUTAR), 0) FROM CLAIMI WHERE CI_BAYI = :BAYI "
                                      "AND CI_CLAIMNO = ANY(CAST(:NOS AS float8[])) AND CI_BODE = 1"),
                       {{"BAYI", dealer}, {"NOS", stmtNumberArray(claimNos)}}, 0)
        .toDouble();
}

// Returns true when the checks passed and the statement form was called, whether or not the user
// then saved. The result of ShowClaimStatement is not looked at, so a caller cannot take true for
// a stored statement.
bool PrepareClaimStatement(const QList<StatementClaim> &claims)
{
    if (!Rights::CanWrite(CurrentUser.claim)) {
        ShowWarning(QStringLiteral("Yetkiniz yok!"));
        return false;
    }
    if (claims.isEmpty()) return false;
    // 1. The purchase check: any part row of a claim that warns stops the statement.
    QStringList shortClaims;
    // The loop runs through all claims instead of stopping at the first short one, so the message
    // board can name every claim with too few purchased parts at once.
    for (const StatementClaim &c : claims) {
        const QVariant warns =
            SelectValue(QStringLiteral("SELECT 1 FROM SP_GET_CLAIMYP_HAREKET(:B, :N, :O) WHERE UYARI = 1 LIMIT 1"),
                        {{"B", c.dealer}, {"N", c.claimNo}, {"O", c.orgTip}}, 0);
        if (warns.toInt() == 1) shortClaims << stmtClaimNo(c.claimNo);
        // Each claim costs a query, so the window is given a chance to repaint. User input is held
        // back, because a second click could start this routine again inside itself.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    if (!shortClaims.isEmpty()) {
        ShowMessageBoard(QStringLiteral("Alım adedi yetersiz talepler mevcut!\r\n") + shortClaims.join(QStringLiteral("\r\n")));
        return false;
    }
    // The chosen claims by dealer and number, as the statement will hold them.
    QStringList dealers;
    QList<double> numbers;
    for (const StatementClaim &c : claims) {
        // Dealers are collected once each, numbers once per chosen claim. The length of numbers is
        // later compared with a row count, so it must not be reduced here.
        if (!dealers.contains(c.dealer)) dealers << c.dealer;
        numbers << c.claimNo;
    }
    // 2. One dealer, one organisation, extended warranty alone.
    if (dealers.size() >= 2) {
        ShowWarning(QStringLiteral("Birden fazla bayi seçemezsiniz!"));
        return false;
    }
    // These two parameters and the fragment below serve all three following queries, so each check
    // looks at the same set of claims.
    const QVariantMap keys{{"B", dealers.value(0)}, {"N", stmtNumberArray(numbers)}};
    const QString chosen = QStringLiteral("FROM CLAIMM C LEFT JOIN MODEL M ON M.ARC_MODEL_KODU = C.CL_ARACTIP "
                                          "WHERE C.CL_BAYI = :B AND C.CL_CLAIMNO = ANY(CAST(:N AS float8[]))");
    // COALESCE in the organisation count matters because count(DISTINCT) skips NULL. One claim of
    // organisation 1 and one without a known model count as two organisations and are refused;
    // without it they would count as one.
    const QVariantList r = SelectRow(QStringLiteral("SELECT 1, max(C.CL_BAYI), count(*), "
                                                    "count(DISTINCT COALESCE(M.ORG_TIP, 0)), count(DISTINCT C.CL_GARTIP), "
                                                    "count(*) FILTER (WHERE C.CL_GARTIP = 'U') ")
                                         + chosen,
                                     keys);
    const int claimCount = r.value(2).toInt(), orgCount = r.value(3).toInt(), typeCount = r.value(4).toInt(),
              extended = r.value(5).toInt();
    const QString dealer = dealers.value(0);
    if (orgCount >= 2) {
        ShowWarning(QStringLiteral("Birden fazla organizasyon seçemezsiniz!"));
        return false;
    }
    // Extended warranty is type 'U'. Three claims all of type 'U' give one type and pass; 'U'
    // beside 'P' gives two types and is refused. Without any 'U', other types may be mixed.
    if (extended > 0 && typeCount >= 2) {
        ShowWarning(QStringLiteral("Uzatılmış garanti içermeyen talep mevcut!"));
        return false;
    }
    // 3. Concluded by the ERP and approved.
    const int ready = SelectValue(QStringLiteral("SELECT count(*) ") + chosen + QStringLiteral(" AND C.CL_STATU = 4 AND C.CL_DURUM = 'O'"),
                                  keys, 0)
                          .toInt();
    // The test compares counts and not single claims: with three chosen and one in another state,
    // ready is 2 and the statement is refused. A number that has no row in CLAIMM lowers the count
    // in the same way.
    if (ready != int(numbers.size())) {
        ShowWarning(QStringLiteral("Uygun olmayan statüye sahip claim mevcut, ekstre hazırlanamaz!"));
        return false;
    }
    // 4. No dealer-paid line without a net value.
    std::unique_ptr<Dataset> zero = OpenQuery(QStringLiteral("SELECT DISTINCT C.CL_CLAIMNO ") + chosen
                                                  + QStringLiteral(" AND EXISTS (SELECT 1 FROM CLAIMI I WHERE I.CI_BAYI = C.CL_BAYI "
                                                                   "AND I.CI_CLAIMNO = C.CL_CLAIMNO AND I.CI_BODE = 1 "
                                                                   "AND COALESCE(I.CI_GUNTUTAR, 0) <= 0) ORDER BY 1"),
                                              keys);
    // A missing net value is treated as zero by the COALESCE in this query, and a negative value
    // blocks the statement as well. DISTINCT makes a claim with several such lines appear once in
    // the message.
    zero->open();
    if (!zero->isEmpty()) {
        QStringList nos;
        for (int i = 0; i < zero->recordCount(); ++i) nos << stmtClaimNo(zero->rowValue(i, 0).toDouble());
        ShowMessageBoard(QStringLiteral("Net değeri sıfır olan kaleme sahip claim mevcut, ekstre hazırlanamaz!\r\n")
                         + nos.join(QStringLiteral("\r\n")));
        return false;
    }
    QStringList list;
    for (double n : numbers) list << stmtClaimNo(n);
    // The form takes the claims as comma-separated text and splits them again. The -1 tells it to
    // start a new statement instead of loading one.
    ShowClaimStatement(dealer, list.join(u','), claimCount, extended, -1);
    return true;
}

// --- statement form ---

TFormExtreCreate::TFormExtreCreate(const QString &dealer, const QString &claimList, int claimCount, int extendedCount,
                                   double exNo, QWidget *parent)
    : EditorDialog(parent), m_dealer(dealer), m_exNo(exNo)
{
    // Must come before the fields and bound combos below are created, since those name the lists
    // registered here.
    registerStatementLists();
    setObjectName(QStringLiteral("FormExtreCreate"));
    setWindowTitle(QStringLiteral("Garanti Talep Ekstresi"));
    resize(1000, 640);

    QExtre = new Dataset(this);
    QExtre->setObjectName(QStringLiteral("QExtre"));
    QExtre->setSql(QStringLiteral("SELECT EX_NO, EX_ID, EX_BAYI, EX_TARIH, EX_TARIH2, EX_DONEM, EX_CLADET, EX_TUTAR, EX_STATU, "
                                  "EX_FATNO, EX_FATRH, EX_ALTRH, EX_VERTRH, EX_ORGTIP, EX_TIP FROM CLAIMEXM WHERE EX_NO = :EX_NO"));
    // EX_ID is left out of the insert, and the recovery after a failed save skips it too. A field
    // added to the select above has to be added to both the insert and the update to be stored.
    QExtre->setInsertSql(QStringLiteral(
        "INSERT INTO CLAIMEXM (EX_NO, EX_BAYI, EX_TARIH, EX_TARIH2, EX_DONEM, EX_CLADET, EX_TUTAR, EX_STATU, EX_FATNO, "
        "EX_FATRH, EX_ALTRH, EX_VERTRH, EX_ORGTIP, EX_TIP) VALUES (:EX_NO, :EX_BAYI, :EX_TARIH, :EX_TARIH2, :EX_DONEM, "
        ":EX_CLADET, :EX_TUTAR, :EX_STATU, :EX_FATNO, :EX_FATRH, :EX_ALTRH, :EX_VERTRH, :EX_ORGTIP, :EX_TIP)"));
    // The number and the dealer are not updated; the row is found by its number before the edit,
    // OLD_EX_NO.
    QExtre->setModifySql(QStringLiteral(
        "UPDATE CLAIMEXM SET EX_TARIH = :EX_TARIH, EX_TARIH2 = :EX_TARIH2, EX_DONEM = :EX_DONEM, EX_CLADET = :EX_CLADET, "
        "EX_TUTAR = :EX_TUTAR, EX_STATU = :EX_STATU, EX_FATNO = :EX_FATNO, EX_FATRH = :EX_FATRH, EX_ALTRH = :EX_ALTRH, "
        "EX_VERTRH = :EX_VERTRH, EX_ORGTIP = :EX_ORGTIP, EX_TIP = :EX_TIP WHERE EX_NO = :OLD_EX_NO"));
    QExtre->setParam(QStringLiteral("EX_NO"), exNo);
    QExtre->describeFields();
    QExtre->field(QStringLiteral("EX_NO")).setReadOnly(true).setDisplayFormat(QStringLiteral("000000000"));
    QExtre->field(QStringLiteral("EX_BAYI")).setReadOnly(true);
    // The check sits on the dataset, so an edit that does not start from a button of this form
    // meets it as well. SilentAbort stops the edit after the message has already been shown.
    QExtre->beforeEdit = [](Dataset &) {
        if (!Rights::CanWrite(CurrentUser.claim)) {
            ShowError(QStringLiteral("Yetkiniz yok!"));
            throw SilentAbort();
        }
    };

    QLines = new Dataset(this);
    QLines->setObjectName(QStringLiteral("QLines"));
    QLines->setSql(QStringLiteral("SELECT D.EX_NO, D.CLAIM_NO, C.CL_TAMIRTRH, C.CL_MER_ONAY, C.CL_DURUM, C.CL_STATU, "
                                  "C.CL_TRIENO, C.CL_TRSPNO, C.CL_TRBLNO, C.CL_GARTIP FROM CLAIMEXD D "
                                  "LEFT JOIN CLAIMM C ON C.CL_BAYI = :BAYI AND C.CL_CLAIMNO = D.CLAIM_NO "
                                  "WHERE D.EX_NO = :EX_NO ORDER BY D.CLAIM_NO"));
    // Only the pair of statement and claim number is stored. The CL_ columns come from the join in
    // the select and are there for display, so changes to them in this dataset are never written.
    QLines->setInsertSql(QStringLiteral("INSERT INTO CLAIMEXD (EX_NO, CLAIM_NO) VALUES (:EX_NO, :CLAIM_NO)"));
    QLines->setDeleteSql(QStringLiteral("DELETE FROM CLAIMEXD WHERE EX_NO = :OLD_EX_NO AND CLAIM_NO = :OLD_CLAIM_NO"));
    // Added and removed lines stay in memory until applyUpdates() runs inside the save's
    // transaction. This is what lets a cancel, or a failed save, leave the stored lines as they
    // were.
    QLines->setCachedUpdates(true);
    QLines->setParam(QStringLiteral("BAYI"), dealer);
    QLines->setParam(QStringLiteral("EX_NO"), exNo);
    QLines->describeFields();
    QLines->field(QStringLiteral("EX_NO")).setVisible(false);
    QLines->field(QStringLiteral("CLAIM_NO")).setDisplayLabel(QStringLiteral("Talep No")).setDisplayFormat(QStringLiteral("0000000000"));
    QLines->field(QStringLiteral("CL_TAMIRTRH")).setDisplayLabel(QStringLiteral("Tamir Trh"));
    QLines->field(QStringLiteral("CL_MER_ONAY")).setDisplayLabel(QStringLiteral("Talep Tipi")).setValueList(QStringLiteral("cxClOnayRapor"));
    QLines->field(QStringLiteral("CL_DURUM")).setDisplayLabel(QStringLiteral("Durum")).setValueList(QStringLiteral("cxClDurum"));
    QLines->field(QStringLiteral("CL_STATU")).setDisplayLabel(QStringLiteral("Statü")).setValueList(QStringLiteral("cxClStatu"));
    QLines->field(QStringLiteral("CL_TRIENO")).setDisplayLabel(QStringLiteral("SAP İ.E.No"));
    QLines->field(QStringLiteral("CL_TRSPNO")).setDisplayLabel(QStringLiteral("SAP Cl.No"));
    QLines->field(QStringLiteral("CL_TRBLNO")).setDisplayLabel(QStringLiteral("SAP B.Ö.No"));
    QLines->field(QStringLiteral("CL_GARTIP")).setDisplayLabel(QStringLiteral("Grn.Tip"));
    QLines->setReadOnly(false);

    QClaimI = new Dataset(this);
    QClaimI->setObjectName(QStringLiteral("QClaimI"));
    QClaimI->setSql(QStringLiteral("SELECT CI_TIP, CI_SIRANO, CI_KOD, CI_AD, CI_MIKTAR, CI_SURE, CI_GUNTUTAR, CI_BODE FROM CLAIMI "
                                   "WHERE CI_BAYI = :BAYI AND CI_CLAIMNO = :CLAIM_NO ORDER BY CI_TIP, CI_SIRANO"));
    QClaimI->setParam(QStringLiteral("BAYI"), dealer);
    // The value -1 stands for "no current claim"; the scroll handler below uses it too when there
    // are no lines.
    QClaimI->setParam(QStringLiteral("CLAIM_NO"), -1.0);
    QClaimI->setReadOnly(true);
    QClaimI->describeFields();
    QClaimI->field(QStringLiteral("CI_TIP")).setDisplayLabel(QStringLiteral("Tip")).setValueList(QStringLiteral("cxKalem"));
    QClaimI->field(QStringLiteral("CI_SIRANO")).setDisplayLabel(QStringLiteral("SıraNo"));
    QClaimI->field(QStringLiteral("CI_KOD")).setDisplayLabel(QStringLiteral("Kod"));
    QClaimI->field(QStringLiteral("CI_AD")).setDisplayLabel(QStringLiteral("Ad"));
    QClaimI->field(QStringLiteral("CI_MIKTAR")).setDisplayLabel(QStringLiteral("Miktar"));
    QClaimI->field(QStringLiteral("CI_SURE")).setDisplayLabel(QStringLiteral("Süre"));
    QClaimI->field(QStringLiteral("CI_GUNTUTAR")).setDisplayLabel(QStringLiteral("Net Değer")).setDisplayFormat(QStringLiteral(",0.00"));
    QClaimI->field(QStringLiteral("CI_BODE")).setDisplayLabel(QStringLiteral("Bayi Öder")).setValueList(QStringLiteral("cxExtreBode"));

    gridLines = DatasetGrid(this, "gridLines", QLines, false);
    gridLines->setFooterVisible(true);
    gridLines->setFooterSummary(QStringLiteral("CLAIM_NO"), SummaryKind::Count, QStringLiteral("0"));
    gridClaimI = new GridView(this, QStringLiteral("gridClaimI"));
    gridClaimI->setModel(new DatasetModel(QClaimI, this));
    gridClaimI->setEditable(false);
    // The detail query depends on the current claim through its parameter, so it has to be closed,
    // given the new number and opened again on each move.
    QLines->afterScroll = [this](Dataset &d) {
        QClaimI->close();
        QClaimI->setParam(QStringLiteral("CLAIM_NO"), d.isEmpty() ? -1.0 : d.value(QStringLiteral("CLAIM_NO")).toDouble());
        QClaimI->open();
    };

    const auto edit = [this](const char *name, const char *field) { return BoundEditor<DBEdit>(this, name, QExtre, field); };
    const auto date = [this](const char *name, const char *field) { return BoundEditor<DBDateEdit>(this, name, QExtre, field); };
    const auto combo = [this](const char *name, const char *field, const char *list) {
        return BoundCombo(this, name, QExtre, field, QLatin1String(list));
    };
    edExNo = edit("edExNo", "EX_NO");
    edDonem = edit("edDonem", "EX_DONEM");
    edFatNo = edit("edFatNo", "EX_FATNO");
    cbOrg = combo("cbOrg", "EX_ORGTIP", "cxExtreOrg");
    cbStatu = combo("cbStatu", "EX_STATU", "cxExtreStatu");
    cbTip = combo("cbTip", "EX_TIP", "cxExtreTip");
    edTarih = date("edTarih", "EX_TARIH");
    edTarih2 = date("edTarih2", "EX_TARIH2");
    edFatTrh = date("edFatTrh", "EX_FATRH");
    edAlTrh = date("edAlTrh", "EX_ALTRH");
    edVerTrh = date("edVerTrh", "EX_VERTRH");
    edAdet = new DBSpinEdit(this);
    edAdet->setObjectName(QStringLiteral("edAdet"));
    edAdet->setDecimals(0);
    edAdet->setDataBinding(QExtre, QStringLiteral("EX_CLADET"));
    edTutar = new DBSpinEdit(this);
    edTutar->setObjectName(QStringLiteral("edTutar"));
    // The upper bound is set before the field is bound, so a large stored total is already in
    // range when its value arrives.
    edTutar->setMaximum(1e12);
    edTutar->setDataBinding(QExtre, QStringLiteral("EX_TUTAR"));
    lblBayi = new QLabel(this);
    lblBayi->setObjectName(QStringLiteral("lblBayi"));

    btnEkle = ActionButton(this, "btnEkle", QStringLiteral("Claim Ekle"), [this] { btnEkleClick(); });
    btnCikar = ActionButton(this, "btnCikar", QStringLiteral("Claim Çıkar"), [this] { btnCikarClick(); });

    auto *form = new QGridLayout;
    // Each label and editor pair takes two grid columns, so pair c starts at column c * 2. For c =
    // 2 the label lies in column 4 and its editor in column 5.
    const auto row = [&](int r, int c, const QString &label, QWidget *w) {
        auto *l = new QLabel(label, this);
        l->setBuddy(w);
        form->addWidget(l, r, c * 2);
        form->addWidget(w, r, c * 2 + 1);
    };
    row(0, 0, QStringLiteral("Ekstre No"), edExNo);
    // The dealer label has no editor and spans columns 2 to 5, the place of the second and third
    // pair.
    form->addWidget(lblBayi, 0, 2, 1, 4);
    row(1, 0, QStringLiteral("Tarih"), edTarih);
    row(1, 1, QStringLiteral("Tarih 2"), edTarih2);
    row(1, 2, QStringLiteral("Dönem"), edDonem);
    row(2, 0, QStringLiteral("Org.Tipi"), cbOrg);
    row(2, 1, QStringLiteral("Ekstre Tip"), cbTip);
    row(2, 2, QStringLiteral("Durum"), cbStatu);
    row(3, 0, QStringLiteral("Claim Adet"), edAdet);
    row(3, 1, QStringLiteral("Tutar"), edTutar);
    row(3, 2, QStringLiteral("Bayi Fat.No"), edFatNo);
    row(4, 0, QStringLiteral("Bayi Fatura Trh"), edFatTrh);
    row(4, 1, QStringLiteral("Bayi Alış Tarihi"), edAlTrh);
    row(4, 2, QStringLiteral("Bayi Gönderme Trh."), edVerTrh);
    auto *lineButtons = new QHBoxLayout;
    lineButtons->addWidget(btnEkle);
    lineButtons->addWidget(btnCikar);
    lineButtons->addStretch();
    auto *split = new QSplitter(Qt::Vertical, this);
    split->addWidget(gridLines);
    split->addWidget(gridClaimI);
    contentLayout()->addLayout(form);
    contentLayout()->addLayout(lineButtons);
    contentLayout()->addWidget(split, 1);
    btnYazdir = addLeftButton("btnYazdir", QStringLiteral("Yazdır"), [this] { btnYazdirClick(); });
    btnSakla = addButton("btnSakla", QStringLiteral("Sakla"), [this] { btnSaklaClick(); });
    btnIptal = addButton("btnIptal", QStringLiteral("İptal"), [this] { btnIptalClick(); });
    btnKapat = addCloseButton();

    const QVariantList s =
        SelectRow(QStringLiteral("SELECT CLAIM_KOD, SER_ADI FROM SERVISLR WHERE SER_KOD = :B"), {{"B", dealer}});
    lblBayi->setText(QStringLiteral("Bayi: ") + dealer + QStringLiteral(" ") + s.value(1).toString());
    // For a new statement the negative number should find no header, and the header and lines are
    // then built in memory below. For an existing one these two calls load everything, and the
    // claim list and counts passed in are not used.
    QExtre->open();
    QLines->open();
    if (exNo < 0) {
        // A constructor cannot return a refusal, so it is left in m_valid. ShowClaimStatement
        // tests that flag before it shows the form, and btnSaklaClick tests it before it saves.
        if (s.value(0).toString().trimmed().isEmpty()) {
            ShowWarning(QStringLiteral("Bayinin garanti kodu mevcut değil"));
            m_valid = false;
            return;
        }
        // The number shown now; the save keeps it unless another user took it meanwhile.
        const double shown = SelectValue(QStringLiteral("SELECT EX_NO FROM SP_NEW_STATEMENT_NO('CLAIMEXM', :B, :Y)"),
                                         {{"B", dealer}, {"Y", FirmYearText}}, -1)
                                 .toDouble();
        // The header stays in insert state until the save, and btnSaklaClick recognises a new
        // statement by exactly that state. Posting it earlier would turn the first save into an
        // update.
        QExtre->append();
        QExtre->setValue(QStringLiteral("EX_NO"), shown);
        QExtre->setValue(QStringLiteral("EX_BAYI"), dealer);
        QExtre->setValue(QStringLiteral("EX_TARIH"), ServerToday());
        QExtre->setValue(QStringLiteral("EX_CLADET"), claimCount);
        QExtre->setValue(QStringLiteral("EX_STATU"), 10);
        // A single extended claim is enough to set type 2, because PrepareClaimStatement has
        // already refused extended claims mixed with other types.
        QExtre->setValue(QStringLiteral("EX_TIP"), extendedCount > 0 ? 2 : 1);
        QList<double> nos;
        // "1001,1002" gives the two numbers 1001 and 1002; empty parts are skipped, so a trailing
        // comma adds no claim 0.
        for (const QString &t : claimList.split(u',', Qt::SkipEmptyParts)) nos << t.trimmed().toDouble();
        // The first claim's organisation; the period and dates of the organisation's latest statement.
        const QVariant org =
            SelectValue(QStringLiteral("SELECT COALESCE(M.ORG_TIP, 0) FROM CLAIMM C LEFT JOIN MODEL M "
                                       "ON M.ARC_MODEL_KODU = C.CL_ARACTIP WHERE C.CL_BAYI = :B AND C.CL_CLAIMNO = :N"),
                        {{"B", dealer}, {"N", nos.value(0)}}, 0);
        // With no claims in the list the lookup asks for number 0; if nothing is found the
        // organisation becomes 0, and the combo at the end of the constructor stays open for a
        // manual choice.
        QExtre->setValue(QStringLiteral("EX_ORGTIP"), org.toInt());
        const QVariantList last =
            SelectRow(QStringLiteral("SELECT EX_DONEM, EX_TARIH, EX_TARIH2 FROM CLAIMEXM WHERE EX_ORGTIP = :O "
                                     "ORDER BY EX_ID DESC LIMIT 1"),
                      {{"O", org.toInt()}});
        // Each value is copied only when present. For the first statement of an organisation the
        // date therefore stays at the server's today and the period is left empty for the user.
        if (!last.value(0).isNull()) QExtre->setValue(QStringLiteral("EX_DONEM"), last.value(0));
        if (!last.value(1).isNull()) QExtre->setValue(QStringLiteral("EX_TARIH"), last.value(1));
        if (!last.value(2).isNull()) QExtre->setValue(QStringLiteral("EX_TARIH2"), last.value(2));
        // The rows are added by hand and have not been through the join, so the display columns
        // are read from the claim here and copied in.
        for (double n : nos) {
            const QVariantList c =
                SelectRow(QStringLiteral("SELECT CL_TAMIRTRH, CL_MER_ONAY, CL_DURUM, CL_STATU, CL_TRIENO, CL_TRSPNO, "
                                         "CL_TRBLNO, CL_GARTIP FROM CLAIMM WHERE CL_BAYI = :B AND CL_CLAIMNO = :N"),
                          {{"B", dealer}, {"N", n}});
            QLines->append();
            QLines->setValue(QStringLiteral("EX_NO"), shown);
            QLines->setValue(QStringLiteral("CLAIM_NO"), n);
            const char *cols[] = {"CL_TAMIRTRH", "CL_MER_ONAY", "CL_DURUM", "CL_STATU", "CL_TRIENO", "CL_TRSPNO", "CL_TRBLNO", "CL_GARTIP"};
            // The values are taken by position, so this list of names must keep the order of the
            // columns in the select above. A claim that is not found leaves its display columns
            // without a value.
            for (int i = 0; i < 8; ++i) QLines->setValue(QLatin1String(cols[i]), c.value(i));
            QLines->post();
        }
        QLines->first();
        // The total is computed after the lines are in place, since claimNumbers() reads them from
        // the dataset.
        QExtre->setValue(QStringLiteral("EX_TUTAR"), ComputeStatementTotal(dealer, claimNumbers()));
    } else {
        QLines->first();
    }
    // The organisation follows from the claims and can be changed only while none is known, that
    // is, while the value is 0 or empty.
    cbOrg->setEnabled(QExtre->value(QStringLiteral("EX_ORGTIP")).toInt() <= 0);
}

// Reads the lines held in memory, so a claim added but not yet saved counts in the total and
// appears on the print.
QList<double> TFormExtreCreate::claimNumbers() const
{
    QList<double> nos;
    for (int r = 0; r < QLines->recordCount(); ++r) nos << QLines->rowValue(r, QStringLiteral("CLAIM_NO")).toDouble();
    return nos;
}

// Raises SilentAbort without the right, so code after the call runs only for users who may write.
void TFormExtreCreate::checkRight()
{
    if (!Rights::CanWrite(CurrentUser.claim)) {
        ShowError(QStringLiteral("Yetkiniz yok!"));
        throw SilentAbort();
    }
    // Changing a line also has to put the header into edit state, because the save recomputes the
    // total in it and posts it.
    if (!QExtre->isEditing()) QExtre->edit();
}

// Free statements, type 3, keep the amount that was typed and only get 0 when it is missing. For
// the other types the sum over the claims replaces whatever stands in the field, at each save.
void TFormExtreCreate::recompute()
{
    if (QExtre->value(QStringLiteral("EX_TIP")).toInt() == 3) {
        if (QExtre->value(QStringLiteral("EX_TUTAR")).isNull()) QExtre->setValue(QStringLiteral("EX_TUTAR"), 0.0);
    } else {
        QExtre->setValue(QStringLiteral("EX_TUTAR"), ComputeStatementTotal(m_dealer, claimNumbers()));
    }
}

void TFormExtreCreate::btnEkleClick()
{
    checkRight();
    QString text;
    if (!Ui().input(QStringLiteral("Claim Ekle"), QStringLiteral("Talep No"), text)) return;
    bool ok = false;
    const double no = text.trimmed().toDouble(&ok);
    // Claim numbers are whole: "12.5" converts to 12.5, which differs from its integer part 12,
    // and is refused. Text that is no number at all fails already on ok.
    if (!ok || no != qint64(no)) {
        ShowWarning(QStringLiteral("'") + text + QStringLiteral("' geçerli bir talep numarası değil!"));
        return;
    }
    // A claim already on the statement is not added a second time; the step ends here without a
    // message.
    if (QLines->locate(QStringLiteral("CLAIM_NO"), no)) return;
    const QVariantList c =
        SelectRow(QStringLiteral("SELECT CL_TAMIRTRH, CL_MER_ONAY, CL_DURUM, CL_STATU, CL_TRIENO, CL_TRSPNO, "
                                 "CL_TRBLNO, CL_GARTIP, CL_CLAIMNO FROM CLAIMM WHERE CL_BAYI = :B AND CL_CLAIMNO = :N"),
                  {{"B", m_dealer}, {"N", no}});
    // The claim number is selected as the ninth column only to tell whether a row was found. The
    // other columns may be empty in a claim that exists, so they cannot answer that.
    if (c.value(8).isNull()) {
        ShowWarning(QStringLiteral("Bu bayinin ") + stmtClaimNo(no) + QStringLiteral(" numaralı talebi yok!"));
        return;
    }
    QLines->append();
    // The line takes the header's current number, which for a new statement is provisional; the
    // save renumbers the lines if the final number differs.
    QLines->setValue(QStringLiteral("EX_NO"), QExtre->value(QStringLiteral("EX_NO")));
    QLines->setValue(QStringLiteral("CLAIM_NO"), no);
    const char *cols[] = {"CL_TAMIRTRH", "CL_MER_ONAY", "CL_DURUM", "CL_STATU", "CL_TRIENO", "CL_TRSPNO", "CL_TRBLNO", "CL_GARTIP"};
    // Positions 0 to 7 must match the column order of the select; position 8 is the existence test
    // and is not copied.
    for (int i = 0; i < 8; ++i) QLines->setValue(QLatin1String(cols[i]), c.value(i));
    QLines->post();
}

void TFormExtreCreate::btnCikarClick()
{
    if (!QLines->hasCurrentRow()) return;
    checkRight();
    // This removes the line from the cached set only. The claim itself is released by the second
    // update in btnSaklaClick, so a cancelled form leaves it on the statement.
    QLines->deleteRecord();
}

// Writes header, lines and claim states together and returns true only after the commit. On a
// database error it keeps the form editable with what was typed and returns false.
bool TFormExtreCreate::btnSaklaClick()
{
    if (!m_valid) return false;
    checkRight();
    recompute();
    PgConnection &db = MainConnection();
    // The state has to be read now, because post() ends the insert state and the error path still
    // needs to know that the statement was new.
    const bool isNew = QExtre->state() == Dataset::Insert;
    double no = QExtre->value(QStringLiteral("EX_NO")).toDouble();
    try {
        Transaction tx(db);
        if (isNew) {
            // The range is locked from here to the commit.
            no = db.exec(QStringLiteral("SELECT EX_NO FROM SP_NEW_STATEMENT_NO('CLAIMEXM', :B, :Y, :W)"),
                         {{QStringLiteral("B"), m_dealer}, {QStringLiteral("Y"), FirmYearText}, {QStringLiteral("W"), no}})
                     .value(0, 0)
                     .toDouble();
            // From here the header carries the final number. If 120 was shown and 121 is given,
            // the lines still hold 120 and the loop below moves each of them to 121; if the number
            // was kept, the loop skips them all.
            QExtre->setValue(QStringLiteral("EX_NO"), no);
            for (int r = 0; r < QLines->recordCount(); ++r) {
                if (QLines->rowValue(r, QStringLiteral("EX_NO")).toDouble() == no) continue;
                // The edit works on the current row, so the cursor is moved there first. The lines
                // are still cached, so nothing is written to the database by this post.
                QLines->setRecNo(r);
                QLines->edit();
                QLines->setValue(QStringLiteral("EX_NO"), no);
                QLines->post();
            }
        }
        QExtre->post();
        // The lines must be in CLAIMEXD before the two updates below, which read that table to
        // find out which claims belong to the statement.
        QLines->applyUpdates();
        const QVariantMap p{{QStringLiteral("EX_NO"), no}, {QStringLiteral("BAYI"), m_dealer}};
        // Marks the claims now on the statement with state 'E' and its number. It covers those
        // that were there before as well, so saving the same statement again gives the same
        // result.
        db.exec(QStringLiteral("UPDATE CLAIMM SET CL_DURUM = 'E', CL_EXNO = :EX_NO WHERE CL_BAYI = :BAYI "
                               "AND CL_CLAIMNO IN (SELECT CLAIM_NO FROM CLAIMEXD WHERE EX_NO = :EX_NO)"),
                p);
        // Releases claims that still point to this statement but are no longer among its lines. If
        // it held 1, 2 and 3 and claim 2 was removed, the update above marks 1 and 3 and this one
        // frees 2. Only state 'E' goes back to 'O'; a claim that has moved on to another state
        // keeps it.
        db.exec(QStringLiteral("UPDATE CLAIMM SET CL_EXNO = NULL, CL_DURUM = CASE WHEN CL_DURUM = 'E' THEN 'O' ELSE CL_DURUM END "
                               "WHERE CL_BAYI = :BAYI AND CL_EXNO = :EX_NO "
                               "AND CL_CLAIMNO NOT IN (SELECT CLAIM_NO FROM CLAIMEXD WHERE EX_NO = :EX_NO)"),
                p);
        tx.commit();
    } catch (const DbError &e) {
        // The typed header and the cached lines stay as they were.
        if (isNew && !QExtre->isEditing()) {
            // Reached when the header insert went through and a later step failed. The dataset
            // then regards the row as stored although the transaction was not committed, so the
            // typed values are put into a fresh insert row. Otherwise the next save would try to
            // update a row that does not exist.
            QVariantMap typed;
            for (const QString &f : QExtre->fieldNames()) typed.insert(f, QExtre->value(f));
            QExtre->close();
            QExtre->open();
            QExtre->append();
            // EX_ID is left out because it belongs to the insert that was not committed. When the
            // header's own insert failed, the dataset is still editing and none of this is needed.
            for (auto it = typed.cbegin(); it != typed.cend(); ++it)
                if (it.key() != QLatin1String("EX_ID")) QExtre->setValue(it.key(), it.value());
        }
        ShowFailure(e.message());
        return false;
    }
    // The cached changes are dropped only after the database has committed. Doing it earlier would
    // leave a failed save without the lines to try again.
    QLines->commitUpdates();
    // The number is kept for ShowClaimStatement to return and for reopen(), which would otherwise
    // still query with the value the form was opened with.
    m_exNo = no;
    reopen();
    return true;
}

// Both datasets get the saved number again, because a new statement was opened with a negative
// one. Reading back also fills in what the insert did not supply.
void TFormExtreCreate::reopen()
{
    QExtre->close();
    QExtre->setParam(QStringLiteral("EX_NO"), m_exNo);
    QExtre->open();
    QLines->close();
    QLines->setParam(QStringLiteral("EX_NO"), m_exNo);
    QLines->open();
    cbOrg->setEnabled(QExtre->value(QStringLiteral("EX_ORGTIP")).toInt() <= 0);
}

void TFormExtreCreate::btnIptalClick()
{
    // The question has three buttons, but anything other than Yes keeps the form open with its
    // changes.
    if (Ui().ask(MsgKind::Confirmation, QStringLiteral("İptal etmek istidiğinizden emin misiniz?"), BtnYesNoCancel) != Answer::Yes)
        return;
    // The line being edited is cancelled first, then the cached line changes, and last the header.
    if (QLines->isEditing()) QLines->cancel();
    QLines->cancelUpdates();
    if (QExtre->isEditing()) QExtre->cancel();
    // With the flag cleared btnSaklaClick returns at once, so no save can happen while the window
    // closes.
    m_valid = false;
    close();
}

// Builds the print from the header and claim numbers on the screen, saved or not, while the claim
// lines come from the database. Lines not paid by the dealer are printed too, with "-" as their
// mark, so the printed values can add up to more than the total, which counts only the marked
// ones.
PrintDocument TFormExtreCreate::statementDocument() const
{
    PrintDocument doc;
    doc.page.orientation = QPageLayout::Portrait;
    doc.title = QStringLiteral("GARANTİ TALEP EKSTRESİ");
    // The display text carries the field's format: statement 123 is printed as 000000123.
    auto f = [this](const char *n) { return QExtre->field(QLatin1String(n)).displayText(); };
    doc.columns = {{QStringLiteral("Tip"), 10}, {QStringLiteral("Kod"), 18}, {QStringLiteral("Adı"), 40},
                   {QStringLiteral("Miktar"), 10, Qt::AlignRight}, {QStringLiteral("Bayi Öder"), 8},
                   {QStringLiteral("Net Değer"), 14, Qt::AlignRight}};
    doc.bands << PrintBand(PrintBand::Title, 0, doc.title);
    doc.bands << PrintBand(PrintBand::Criteria, 0, QStringLiteral("Ekstre No: ") + f("EX_NO") + QStringLiteral("   ") + lblBayi->text());
    doc.bands << PrintBand(PrintBand::Criteria, 0,
                           QStringLiteral("Tarih: ") + f("EX_TARIH") + QStringLiteral("   Dönem: ") + f("EX_DONEM")
                               + QStringLiteral("   Claim Adet: ") + f("EX_CLADET") + QStringLiteral("   Tutar: ")
                               + stmtMoney(QExtre->value(QStringLiteral("EX_TUTAR")).toDouble()));
    doc.bands << PrintBand(PrintBand::ColumnHeader);
    std::unique_ptr<Dataset> lines =
        OpenQuery(QStringLiteral("SELECT CI_CLAIMNO, CI_TIP, CI_KOD, CI_AD, CI_MIKTAR, CI_BODE, CI_GUNTUTAR "
                                 "FROM CLAIMI WHERE CI_BAYI = :B AND CI_CLAIMNO = ANY(CAST(:N AS float8[])) "
                                 "ORDER BY CI_CLAIMNO, CI_TIP, CI_SIRANO"),
                  {{"B", m_dealer}, {"N", stmtNumberArray(claimNumbers())}});
    lines->open();
    const ValueList *kinds = ValueLists::instance().find(QStringLiteral("cxKalem"));
    // Works as a group break, which relies on the query being ordered by claim number. For rows of
    // claims 5, 5 and 7 a heading is printed before the first 5 and before the 7. A claim without
    // lines gets no heading.
    double last = -1;
    for (int r = 0; r < lines->recordCount(); ++r) {
        const double claim = lines->rowValue(r, 0).toDouble();
        if (claim != last) doc.bands << PrintBand(PrintBand::GroupHeader, 0, QStringLiteral("Talep No: ") + stmtClaimNo(claim));
        last = claim;
        // The raw code is kept as text so that it can be printed unchanged when the value list is
        // not registered.
        const QString kind = lines->rowValue(r, 1).toString();
        doc.bands << PrintBand(PrintBand::Detail, 0, {},
                               {kinds ? kinds->captionOf(kind) : kind, lines->rowValue(r, 2).toString(), lines->rowValue(r, 3).toString(),
                                FormatDisplayValue(lines->rowValue(r, 4)),
                                lines->rowValue(r, 5).toInt() == 1 ? QStringLiteral("X") : QStringLiteral("-"),
                                stmtMoney(lines->rowValue(r, 6).toDouble())});
    }
    return doc;
}

void TFormExtreCreate::btnYazdirClick() { PreviewDocument(statementDocument(), this); }

// Opens the form for a new statement when exNo is negative, else for the stored one. Returns the
// statement number if the dialog was accepted; a missing right, an error, a refusal by the
// constructor and any other way out all give -1.
double ShowClaimStatement(const QString &dealer, const QString &claimList, int claimCount, int extendedCount, double exNo)
{
    if (!Rights::CanWrite(CurrentUser.claim)) {
        ShowError(QStringLiteral("Yetkiniz yok!"));
        return -1;
    }
    std::unique_ptr<TFormExtreCreate> f;
    try {
        // The constructor runs several queries. If one fails, the pointer stays empty and there is
        // nothing to clean up after the message.
        f = std::make_unique<TFormExtreCreate>(dealer, claimList, claimCount, extendedCount, exNo);
    } catch (const DbError &e) {
        ShowFailure(e.message());
        return -1;
    }
    // The constructor has already told the user why it refused, so the form is dropped here unseen
    // and without a second message.
    if (!f->valid()) return -1;
    const int r = Ui().execDialog(f.get());
    return r == QDialog::Accepted ? f->exNo() : -1;
}

// --- statement list ---

TFormEkstre::TFormEkstre(QWidget *parent) : EditorDialog(parent)
{
    // The list can be opened before any statement form, so it registers the value lists itself.
    registerStatementLists();
    setObjectName(QStringLiteral("FormEkstre"));
    setWindowTitle(QStringLiteral("Garanti Talep Ekstreleri"));
    resize(1200, 680);

    QEkstre = new Dataset(this);
    QEkstre->setObjectName(QStringLiteral("QEkstre"));
    // The condition 1=0 yields the columns without any rows, enough to describe the fields.
    // ReopenStatementList later cuts this text at the first " WHERE " and puts the filter there,
    // so that word must stay in the text, in capitals with a space on each side, and must not
    // appear earlier, as in a subquery among the columns.
    QEkstre->setSql(QStringLiteral("SELECT M.EX_NO, M.EX_ID, M.EX_BAYI, S.SER_ADI, M.EX_TARIH, M.EX_TARIH2, M.EX_DONEM, M.EX_CLADET, "
                                   "M.EX_TUTAR, M.EX_STATU, M.EX_FATNO, M.EX_FATRH, M.EX_ALTRH, M.EX_VERTRH, M.EX_ORGTIP, M.EX_TIP "
                                   "FROM CLAIMEXM M LEFT JOIN SERVISLR S ON S.SER_KOD = M.EX_BAYI WHERE 1=0"));
    QEkstre->setReadOnly(true);
    QEkstre->describeFields();
    // The captions hold Turkish letters in plain char literals, so they are read as UTF-8; the
    // field and list names are plain ASCII.
    const auto lab = [this](const char *field, const char *caption, const char *list = nullptr) {
        Field &f = QEkstre->field(QLatin1String(field));
        f.setDisplayLabel(QString::fromUtf8(caption));
        if (list) f.setValueList(QLatin1String(list));
    };
    lab("EX_NO", "Ekstre No");
    QEkstre->field(QStringLiteral("EX_NO")).setDisplayFormat(QStringLiteral("000000000"));
    QEkstre->field(QStringLiteral("EX_ID")).setVisible(false);
    lab("EX_BAYI", "Bayi");
    lab("SER_ADI", "Bayi Adı");
    lab("EX_TARIH", "Tarih");
    lab("EX_TARIH2", "Tarih 2");
    lab("EX_DONEM", "Dönem");
    lab("EX_CLADET", "Claim Adet");
    lab("EX_TUTAR", "Tutar");
    QEkstre->field(QStringLiteral("EX_TUTAR")).setDisplayFormat(QStringLiteral(",0.00"));
    lab("EX_STATU", "Durum", "cxExtreStatu");
    lab("EX_FATNO", "Bayi Fat.No");
    lab("EX_FATRH", "Bayi Fatura Trh");
    lab("EX_ALTRH", "Bayi Alış Tarihi");
    lab("EX_VERTRH", "Bayi Gönderme Trh.");
    lab("EX_ORGTIP", "Org.Tipi", "cxExtreOrg");
    lab("EX_TIP", "Ekstre Tip", "cxExtreTipKisa");

    QClaims = new Dataset(this);
    QClaims->setObjectName(QStringLiteral("QClaims"));
    QClaims->setSql(QStringLiteral("SELECT CLAIM_NO FROM CLAIMEXD WHERE EX_NO = :EX_NO ORDER BY CLAIM_NO"));
    // Here -1 means that no statement is current, as in the scroll handler below.
    QClaims->setParam(QStringLiteral("EX_NO"), -1.0);
    QClaims->setReadOnly(true);
    QClaims->describeFields();
    QClaims->field(QStringLiteral("CLAIM_NO")).setDisplayLabel(QStringLiteral("Talep No")).setDisplayFormat(QStringLiteral("0000000000"));

    grid = DatasetGrid(this, "grid", QEkstre, false);
    grid->setMultiSelect(true);
    grid->setFooterVisible(true);
    grid->setFooterSummary(QStringLiteral("EX_NO"), SummaryKind::Count, QStringLiteral("0"));
    grid->setFooterSummary(QStringLiteral("EX_CLADET"), SummaryKind::Sum, QStringLiteral("0"));
    grid->setFooterSummary(QStringLiteral("EX_TUTAR"), SummaryKind::Sum, QStringLiteral(",0.00"));
    gridClaims = new GridView(this, QStringLiteral("gridClaims"));
    gridClaims->setModel(new DatasetModel(QClaims, this));
    gridClaims->setEditable(false);
    // Loads the claim numbers of the statement under the cursor. Listing, deleting and copying all
    // move that cursor, so the second grid follows them as well.
    QEkstre->afterScroll = [this](Dataset &d) {
        QClaims->close();
        QClaims->setParam(QStringLiteral("EX_NO"), d.isEmpty() ? -1.0 : d.value(QStringLiteral("EX_NO")).toDouble());
        QClaims->open();
    };

    cbOrg = new QComboBox(this);
    cbOrg->setObjectName(QStringLiteral("cbOrg"));
    // The blank entry carries 0, which both listele() and FillStatementDealers() take as "do not
    // filter by organisation".
    cbOrg->addItem(QString(), 0);
    if (const ValueList *l = ValueLists::instance().find(QStringLiteral("cxExtreOrg")))
        for (const ValueListItem &it : l->items()) cbOrg->addItem(it.caption, it.value);
    cbBayi = new QComboBox(this);
    cbBayi->setObjectName(QStringLiteral("cbBayi"));
    deTarih1 = OptionalDateBox(this, "deTarih1");
    deTarih2 = OptionalDateBox(this, "deTarih2");
    btnListele = ActionButton(this, "btnListele", QStringLiteral("Listele"), [this] { listele(); });

    auto *filter = new QHBoxLayout;
    filter->addWidget(new QLabel(QStringLiteral("Organizasyon"), this));
    filter->addWidget(cbOrg);
    filter->addWidget(new QLabel(QStringLiteral("Bayi"), this));
    filter->addWidget(cbBayi, 1);
    filter->addWidget(new QLabel(QStringLiteral("Tarih Aralığı"), this));
    filter->addWidget(deTarih1);
    filter->addWidget(deTarih2);
    filter->addWidget(btnListele);
    auto *split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(grid);
    split->addWidget(gridClaims);
    split->setStretchFactor(0, 4);
    split->setStretchFactor(1, 1);
    contentLayout()->addLayout(filter);
    contentLayout()->addWidget(split, 1);
    btnDetay = addLeftButton("btnDetay", QStringLiteral("Detay"), [this] { btnDetayClick(); });
    btnSil = addLeftButton("btnSil", QStringLiteral("Sil"), [this] { deleteCurrent(); });
    btnExcel = addLeftButton("btnExcel", QStringLiteral("Excel"), [this] { ExportGrid(QStringLiteral("E"), grid, true); });
    btnYazdir = addLeftButton("btnYazdir", QStringLiteral("Ekstre Yazdır"), [this] { btnYazdirClick(); });
    btnKopyala = addLeftButton("btnKopyala", QStringLiteral("Seçili Claimleri Kopyala"), [this] { copySelected(); });
    btnKopyala->setToolTip(QStringLiteral("Claim İçin Ara Tabloya Kopyalanır"));
    btnKapat = addCloseButton();

    // Both signals are connected before the preset below, so setting the organisation there
    // already refills the dealers. The later call to fillDealers() covers users without a preset,
    // for whom no index changes.
    connect(cbOrg, &QComboBox::currentIndexChanged, this, Guarded([this] { fillDealers(); }));
    connect(grid, &GridView::rowDoubleClicked, this, Guarded([this] { btnDetayClick(); }));

    // The user's organisation preset; users of one organisation keep it.
    if (CurrentUser.org_tip == 1 || CurrentUser.org_tip == 2) {
        cbOrg->setCurrentIndex(cbOrg->findData(int(CurrentUser.org_tip)));
        // Locking the combo fixes only the visible filter; listele() adds the user's own
        // organisation to the query separately, also for users whose combo is not locked.
        cbOrg->setEnabled(false);
    }
    fillDealers();
    // Starting 180 days back keeps the first listing from reading all statements ever made. It
    // must be set before listele(), which reads the filter boxes.
    deTarih1->setDate(ServerToday().addDays(-180));
    listele();
}

// Adds a condition for each filter that is in use and none for the others. The upper date
// condition comes from the caller and has to use the parameter name T2; the lower one always tests
// EX_TARIH2.
void StatementListFilter::addDealerAndDates(const QComboBox *dealer, const QDateEdit *from, const QDateEdit *to,
                                            const QString &toCondition)
{
    if (!dealer->currentData().toString().isEmpty())
        add(QStringLiteral("AND M.EX_BAYI = :BAYI"), QStringLiteral("BAYI"), dealer->currentData().toString());
    // A date not later than kNoDate means the box is empty, so it must not reach the query as a
    // real limit.
    if (from->date() > kNoDate) add(QStringLiteral("AND M.EX_TARIH2 >= :T1"), QStringLiteral("T1"), from->date());
    if (to->date() > kNoDate) add(toCondition, QStringLiteral("T2"), to->date());
}

// Runs the list with new text and parameters and puts the cursor back on the statement it stood
// on. If that statement is no longer in the result, nothing is restored.
void ReopenStatementList(Dataset *list, const QString &sql, const QVariantMap &params)
{
    // The number has to be read before close(), which takes the rows away.
    const QVariant keep = list->hasCurrentRow() ? list->value(QStringLiteral("EX_NO")) : QVariant();
    list->close();
    list->setSql(sql);
    // The set of conditions differs from call to call, so parameters of the last run, such as a
    // dealer that is no longer chosen, must be removed first.
    list->clearParams();
    for (auto it = params.cbegin(); it != params.cend(); ++it) list->setParam(it.key(), it.value());
    list->open();
    if (keep.isValid()) list->locate(QStringLiteral("EX_NO"), keep);
}

void ReopenStatementList(Dataset *list, const StatementListFilter &filter, const QString &orderBy)
{
    const QString sql = list->sql();
    // Only the text before the first " WHERE " is reused, so conditions do not pile up when the
    // list is run again. Everything after it is replaced, which means that filter.where has to
    // bring the word WHERE itself.
    ReopenStatementList(list, sql.left(sql.indexOf(QStringLiteral(" WHERE "))) + u' ' + filter.where.join(u' ') + u' ' + orderBy,
                        filter.params);
}

// Refills the combo with the dealers of an organisation, or all of them for 0. ORG_TIP is tested
// as a bit mask: a dealer with 3 appears under organisations 1 and 2, but not under 4, since 3 & 4
// is 0.
void FillStatementDealers(QComboBox *combo, int organisation)
{
    // The choice is remembered before clear() removes it.
    const QString current = combo->currentData().toString();
    combo->clear();
    combo->addItem(QString(), QString());
    std::unique_ptr<Dataset> q =
        OpenQuery(QStringLiteral("SELECT SER_KOD, SER_ADI FROM SERVISLR WHERE (:O = 0 OR (ORG_TIP & :O) > 0) "
                                 "ORDER BY SER_ADI"),
                  {{"O", organisation}});
    q->open();
    for (int r = 0; r < q->recordCount(); ++r)
        combo->addItem(q->rowValue(r, 0).toString() + QStringLiteral(" ") + q->rowValue(r, 1).toString(), q->rowValue(r, 0));
    // If the earlier dealer is not in the new list, findData() gives -1 and max() turns that into
    // 0, the blank entry. The combo thus never ends up without a current item.
    combo->setCurrentIndex(std::max(0, combo->findData(current)));
}

void TFormEkstre::fillDealers()
{
    FillStatementDealers(cbBayi, cbOrg->currentData().toInt());
}

// Collects the conditions from the filter boxes and reruns the list. It is also called after a
// detail form closes and after a deletion, so the rows show the stored state.
void TFormEkstre::listele()
{
    StatementListFilter f;
    // This tests the dealer's organisations and comes from the combo, whereas the next condition
    // tests the statement's own organisation against the user's.
    if (const int org = cbOrg->currentData().toInt(); org > 0) f.add(QStringLiteral("AND (S.ORG_TIP & :ORG) > 0"), QStringLiteral("ORG"), org);
    // A bit test again: a user with 3 sees statements of organisation 1 and 2, while 4 & 3 is 0
    // and hides those of organisation 4. Users with 0 have no such limit.
    if (CurrentUser.org_tip > 0)
        f.add(QStringLiteral("AND (M.EX_ORGTIP & :UORG) > 0"), QStringLiteral("UORG"), int(CurrentUser.org_tip));
    f.addDealerAndDates(cbBayi, deTarih1, deTarih2, QStringLiteral("AND M.EX_TARIH2 <= :T2"));
    ReopenStatementList(QEkstre, f, QStringLiteral("ORDER BY M.EX_TARIH DESC, M.EX_ORGTIP, M.EX_BAYI"));
}

void TFormEkstre::btnDetayClick()
{
    if (!QEkstre->hasCurrentRow()) return;
    const double no = QEkstre->value(QStringLiteral("EX_NO")).toDouble();
    if (no == 0) return;
    // A stored statement is loaded by its number, so the claim list and both counts can stay
    // empty. The list is rerun whatever the form returns, because a save may have happened before
    // it was closed.
    ShowClaimStatement(QEkstre->value(QStringLiteral("EX_BAYI")).toString(), QString(), 0, 0, no);
    listele();
}

// Removes the current statement and gives its claims back, all in one transaction. Returns true
// only when that was committed.
bool TFormEkstre::deleteCurrent()
{
    if (!stmtWriteRight()) return false;
    if (!QEkstre->hasCurrentRow()) return false;
    // This check uses the row as last listed and merely spares the user two questions. The binding
    // check is made again inside the transaction.
    if (QEkstre->value(QStringLiteral("EX_STATU")).toInt() == 40) {
        ShowWarning(QStringLiteral("Statüsü silmeye uygun değil!"));
        return false;
    }
    if (Ui().ask(MsgKind::Confirmation, QStringLiteral("Ekstreyi silmek istiyormusunuz?"), BtnYesNoCancel) != Answer::Yes) return false;
    if (Ui().ask(MsgKind::Confirmation, QStringLiteral("Ekstreyi silmek bilgi kaybıdır, devam etmek istiyormusunuz?"), BtnYesNoCancel)
        != Answer::Yes)
        return false;
    // Number and dealer are taken before the transaction starts, so all four statements below work
    // on the same statement.
    const QVariantMap p{{QStringLiteral("EX_NO"), QEkstre->value(QStringLiteral("EX_NO"))},
                        {QStringLiteral("BAYI"), QEkstre->value(QStringLiteral("EX_BAYI"))}};
    PgConnection &db = MainConnection();
    try {
        Transaction tx(db);
        // The state is read again under a lock: a statement moved to 40 meanwhile stays whole.
        const PgResult st = db.exec(QStringLiteral("SELECT EX_STATU FROM CLAIMEXM WHERE EX_NO = :EX_NO FOR UPDATE"), p);
        if (st.rowCount() && st.value(0, 0).toInt() == 40) {
            ShowWarning(QStringLiteral("Statüsü silmeye uygun değil!"));
            // Returning here leaves the transaction without a commit; up to this point it has only
            // read and locked the row.
            return false;
        }
        // The claims are found by the number they carry, not through CLAIMEXD. State 'E' returns
        // to 'O', so they pass the state test for a new statement again; other states are kept.
        db.exec(QStringLiteral("UPDATE CLAIMM SET CL_EXNO = NULL, CL_DURUM = CASE WHEN CL_DURUM = 'E' THEN 'O' ELSE CL_DURUM END "
                               "WHERE CL_BAYI = :BAYI AND CL_EXNO = :EX_NO"),
                p);
        // The lines go before their header, so at no step is a line left without one.
        db.exec(QStringLiteral("DELETE FROM CLAIMEXD WHERE EX_NO = :EX_NO"), p);
        db.exec(QStringLiteral("DELETE FROM CLAIMEXM WHERE EX_NO = :EX_NO"), p);
        tx.commit();
    } catch (const DbError &e) {
        ShowFailure(e.message());
        return false;
    }
    listele();
    return true;
}

// Copies each chosen statement through a database procedure and returns how many succeeded. A
// failure is shown with its number and the loop goes on.
int TFormEkstre::copySelected(QVector<int> rows)
{
    if (!stmtWriteRight()) return 0;
    if (!QEkstre->hasCurrentRow()) return 0;
    // The rows passed in come first, then the grid's selection, and last the current row, so the
    // button also works with nothing selected.
    if (rows.isEmpty()) rows = grid->selectedSourceRows();
    if (rows.isEmpty()) rows << QEkstre->recNo();
    PgConnection &db = MainConnection();
    int done = 0;
    for (int row : rows) {
        // The cursor really moves, because the number is read from the current row. After the run
        // it stands on the last copied row and not where the user left it.
        QEkstre->setRecNo(row);
        const double no = QEkstre->value(QStringLiteral("EX_NO")).toDouble();
        try {
            // One transaction for each statement keeps those already copied when a later one
            // fails: with three chosen and the second failing, the result is 2.
            Transaction tx(db);
            // The select is run for what the procedure does; the rows it returns are not read.
            db.exec(QStringLiteral("SELECT * FROM SP_COPY_CLAIM(:EX_NO)"), {{QStringLiteral("EX_NO"), no}});
            tx.commit();
            ++done;
        } catch (const DbError &e) {
            ShowError(QStringLiteral("Extre kopyalanamadı (") + stmtClaimNo(no) + QStringLiteral("):") + e.message());
        }
        // Lets the window repaint between the copies without accepting clicks, which could change
        // the list while the loop still uses its row numbers.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    return done;
}

// Builds the print of the current stored statement, claim by claim. Unlike the print in the
// statement form it contains only lines with CI_BODE = 1, the ones the total is made of.
PrintDocument TFormEkstre::printDocument() const
{
    PrintDocument doc;
    doc.page.orientation = QPageLayout::Portrait;
    doc.title = QStringLiteral("GARANTİ TALEP EKSTRESİ");
    // Without a current row the document has a title but no bands; btnYazdirClick() returns before
    // it comes to that.
    if (!QEkstre->hasCurrentRow()) return doc;
    const QString dealer = QEkstre->value(QStringLiteral("EX_BAYI")).toString();
    const double no = QEkstre->value(QStringLiteral("EX_NO")).toDouble();
    doc.columns = {{QStringLiteral("Sıra"), 6}, {QStringLiteral("Tip"), 12}, {QStringLiteral("Kod"), 18}, {QStringLiteral("Adı"), 40},
                   {QStringLiteral("Miktar"), 10, Qt::AlignRight}, {QStringLiteral("Net Değer"), 14, Qt::AlignRight}};
    doc.bands << PrintBand(PrintBand::Title, 0, doc.title);
    doc.bands << PrintBand(PrintBand::Criteria, 0,
                           QStringLiteral("Ekstre No: ") + QEkstre->field(QStringLiteral("EX_NO")).displayText() + QStringLiteral("   Bayi: ")
                               + dealer + QStringLiteral(" ") + QEkstre->value(QStringLiteral("SER_ADI")).toString());
    doc.bands << PrintBand(PrintBand::Criteria, 0,
                           QStringLiteral("Dönem: ") + QEkstre->value(QStringLiteral("EX_DONEM")).toString() + QStringLiteral("   Tarih: ")
                               + QEkstre->field(QStringLiteral("EX_TARIH")).displayText() + QStringLiteral("   Tutar: ")
                               + stmtMoney(QEkstre->value(QStringLiteral("EX_TUTAR")).toDouble()));
    doc.bands << PrintBand(PrintBand::ColumnHeader);
    std::unique_ptr<Dataset> claims = OpenQuery(
        QStringLiteral(
            "SELECT C.CL_CLAIMNO, C.CL_GARTIP, C.CL_RAPKOD, C.CL_RAPTRH, C.CL_TRBLNO, C.CL_TRIENO, C.CL_TRSPNO, C.CL_SASE, "
            "(C.CL_GARTIP = 'P' OR EXISTS (SELECT 1 FROM CLAIMI I WHERE I.CI_BAYI = C.CL_BAYI AND I.CI_CLAIMNO = C.CL_CLAIMNO "
            "AND I.CI_BODE = 1 AND I.CI_TIP IN (3, 4, 5))) AS VURGU "
            "FROM CLAIMEXD D JOIN CLAIMM C ON C.CL_BAYI = :B AND C.CL_CLAIMNO = D.CLAIM_NO WHERE D.EX_NO = :N "
            "ORDER BY C.CL_CLAIMNO"),
        {{"B", dealer}, {"N", no}});
    claims->open();
    // These captions are fixed here and do not come from the value list the other print uses. A
    // line type outside 1 to 5 prints an empty caption.
    static const QHash<int, QString> kinds{{1, QStringLiteral("İşçilik")}, {2, QStringLiteral("Malzeme")}, {3, QStringLiteral("Dış.İşç.")},
                                           {4, QStringLiteral("Dış.Sat.")}, {5, QStringLiteral("Yol Yrd.")}};
    for (int c = 0; c < claims->recordCount(); ++c) {
        // Captures the loop index by reference and is made anew in each pass, so v(0) is the
        // number of the claim being printed.
        auto v = [&](int i) { return claims->rowValue(c, i); };
        const QString head = QStringLiteral("Talep No: ") + stmtClaimNo(v(0).toDouble()) + QStringLiteral("   Grn.Tip: ") + v(1).toString()
                             + QStringLiteral("   Garanti Rapor No: ") + v(2).toString() + QStringLiteral("   Rapor Trh: ")
                             + FormatDisplayValue(v(3)) + QStringLiteral("   SAP B.Ö.No: ") + v(4).toString()
                             + QStringLiteral("   SAP İ.E.No: ") + v(5).toString() + QStringLiteral("   SAP Cl.No: ") + v(6).toString()
                             + QStringLiteral("   Şase No: ") + v(7).toString();
        // Part claims and claims with outside labour, purchases or road help print in bold.
        doc.bands << PrintBand(v(8).toBool() ? PrintBand::GroupHeader : PrintBand::Criteria, 0, head);
        // One query per claim keeps its lines directly below its heading. A claim without a
        // matching line still prints its heading.
        std::unique_ptr<Dataset> lines =
            OpenQuery(QStringLiteral("SELECT CI_SIRANO, CI_TIP, CI_KOD, CI_AD, CI_MIKTAR, CI_GUNTUTAR FROM CLAIMI "
                                     "WHERE CI_BAYI = :B AND CI_CLAIMNO = :N AND CI_BODE = 1 "
                                     "ORDER BY CI_SIRANO, CI_TIP"),
                      {{"B", dealer}, {"N", v(0)}});
        lines->open();
        for (int r = 0; r < lines->recordCount(); ++r)
            doc.bands << PrintBand(PrintBand::Detail, 0, {},
                                   {lines->rowValue(r, 0).toString(), kinds.value(lines->rowValue(r, 1).toInt()),
                                    lines->rowValue(r, 2).toString(), lines->rowValue(r, 3).toString(),
                                    FormatDisplayValue(lines->rowValue(r, 4)), stmtMoney(lines->rowValue(r, 5).toDouble())});
    }
    return doc;
}

void TFormEkstre::btnYazdirClick()
{
    if (!QEkstre->hasCurrentRow()) return;
    PreviewDocument(printDocument(), this);
}

// Shows the list as an independent window and makes sure that there is only one: an open one is
// brought to the front instead.
void ShowClaimStatementList()
{
    // Right "O" is enough to see the list, but the detail form, deletion and copying each ask for
    // the write right themselves.
    if (!Rights::CanWrite(CurrentUser.claim) && !Rights::Is(CurrentUser.claim, "O")) {
        ShowError(QStringLiteral("Yetkiniz yok!"));
        return;
    }
    for (QWidget *w : QApplication::topLevelWidgets()) {
        // The search goes by object name, so this text has to match the one set in the constructor
        // of TFormEkstre.
        if (w->objectName() == QLatin1String("FormEkstre")) {
            if (w->isMinimized()) w->showNormal();
            w->show();
            w->raise();
            w->activateWindow();
            return;
        }
    }
    TFormEkstre *f = nullptr;
    try {
        // Opened from a modal window (the claim list) the list is its child window, so that
        // the modal window does not block it.
        f = new TFormEkstre(QApplication::activeModalWidget());
        // With this flag the form is a window of its own although it may have a parent. Changing
        // the flag hides a widget in Qt, so it has to come before show().
        f->setWindowFlag(Qt::Window);
    } catch (const DbError &e) {
        ShowFailure(e.message());
        return;
    }
    // Nothing holds a pointer to the form after this function, so it deletes itself on closing.
    // The search above then no longer finds it, and the next call creates a new one.
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->show();
    f->raise();
    f->activateWindow();
}
