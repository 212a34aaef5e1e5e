/*
 * Lets users create, edit, print and delete the campaign statements of dealers, and browse
 * maintenance-campaign vehicles in a separate read-only window. The list window hands a statement
 * number to the modal editor and queries again when it returns; a negative number makes the editor
 * start a new statement from the dealer's unpaid vehicles. The editor keeps its lines as cached
 * changes beside a header row, and a recalculation derives the header's count and total from those
 * lines. Saving settles the number, then writes lines, header and vehicle marks in one
 * transaction, so a database error undoes them together.
 */
#include "claims/technical_campaign_statement.h"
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
#include "core/grid/dataset_model.h"
#include "core/grid/grid_cursor.h"
#include "core/grid/grid_view.h"
#include "core/print/report_print.h"
#include "core/runtime/runtime_state.h"
#include "core/runtime/user_rights.h"
#include "core/ui/data_editors.h"
#include "core/ui/lookup_helpers.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// Both statement windows call this before they name these lists on their fields, and the check for
// an existing entry makes the second call harmless. The codes are the stored column values, and
// other code tests them directly: type 3 is free of charge, status 10 is new, status 40 has gone
// to SAP. Changing a code here means changing those tests and the stored rows too.
void registerTcsLists()
{
    ValueLists &v = ValueLists::instance();
    if (!v.find(QStringLiteral("cxKampExtreOrg")))
        v.put(QStringLiteral("cxKampExtreOrg"), ValueLists::pairs({{1, QStringLiteral("Otomotiv")}, {2, QStringLiteral("Otobüs")}}));
    if (!v.find(QStringLiteral("cxKampExtreTip")))
        v.put(QStringLiteral("cxKampExtreTip"), ValueLists::pairs({{1, QStringLiteral("Normal")}, {3, QStringLiteral("Bedelsiz")}}));
    if (!v.find(QStringLiteral("cxKampExtreDurum")))
        v.put(QStringLiteral("cxKampExtreDurum"),
              ValueLists::pairs({{10, QStringLiteral("Yeni")}, {20, QStringLiteral("Bayide")}, {30, QStringLiteral("Faturalandi")},
                                 {40, QStringLiteral("SAP ye Aktarildi")}}));
}

bool tcsMayWrite() { return Rights::CanWrite(CurrentUser.dispoz); }

// Shows the refusal and then throws, so nothing after the call runs. That makes it usable both at
// the top of a button handler and as the header's beforeEdit hook, where returning normally would
// let the edit go on.
void tcsRequireWrite()
{
    if (tcsMayWrite()) return;
    ShowError(QStringLiteral("Yetkiniz yok!"));
    throw SilentAbort();
}

QString tcsMoney(double v) { return FormatDisplayValue(v, QStringLiteral("#,##0.00")); }

// Campaign numbers of a "1,2,3" text as an array literal for a bound integer[] parameter;
// anything that is not a whole number is left out.
QString tcsCampaignArray(const QString &campaigns)
{
    // For "12, x,,7" the empty part is skipped, "x" fails the conversion and the result is
    // "{12,7}". Text without a single usable number gives "{}", which matches no campaign; the
    // constructor therefore tells "none named" apart by testing the text itself and not this
    // array.
    QStringList items;
    for (const QString &t : campaigns.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int n = t.trimmed().toInt(&ok);
        if (ok) items << QString::number(n);
    }
    return QStringLiteral("{") + items.join(u',') + QStringLiteral("}");
}

// A single organisation bit (1, 2, 4 ... 128) is an organisation; anything else is none.
bool tcsSingleOrganisation(int org) { return org > 0 && org <= 128 && (org & (org - 1)) == 0; }

// Single windows: an open one is brought to the front (restored when minimised).
bool tcsRaiseOpen(const QString &name)
{
    // The search goes by object name, so the name passed in must equal the one the window's
    // constructor sets. A dialog that has a parent is still a top-level widget and is found as
    // well.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == name) {
            // show() alone would leave a minimised window minimised, so it is restored first.
            if (w->isMinimized()) w->showNormal();
            w->show();
            w->raise();
            w->activateWindow();
            return true;
        }
    }
    return false;
}

// Takes a dialog created with new: WA_DeleteOnClose makes Qt delete it when it closes, so the
// caller must not keep the pointer. The window flag is set before show() because changing window
// flags hides a widget that is already visible.
void tcsShowWindow(QDialog *f)
{
    f->setWindowFlag(Qt::Window);
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->show();
    f->raise();
    f->activateWindow();
}

}   // namespace

// --- statement editor ---

TFormKampExtreCreate::TFormKampExtreCreate(const QString &dealer, int vehicleCount, const QString &campaigns, int organisation,
                                           double exNo, QWidget *parent)
    : EditorDialog(parent), m_dealer(dealer), m_exNo(exNo)
{
    // The constructor serves two cases, told apart by exNo: zero or more loads that statement, a
    // negative number builds a new one. The datasets, editors and layout are set up the same way
    // for both, and the split comes after the two open() calls.
    registerTcsLists();
    setObjectName(QStringLiteral("FormKampExtreCreate"));
    setWindowTitle(QStringLiteral("Kampanya Ekstresi"));
    resize(1000, 640);

    QExtre = new Dataset(this);
    QExtre->setObjectName(QStringLiteral("QExtre"));
    QExtre->setSql(QStringLiteral("SELECT EX_NO, EX_ID, EX_BAYI, EX_TARIH, EX_TARIH2, EX_DONEM, EX_ADET, EX_TUTAR, EX_STATU, EX_FATNO, "
                                  "EX_FATRH, EX_ALTRH, EX_VERTRH, EX_KAMPNO, EX_ORGTIP, EX_TIP FROM KAMPEXM WHERE EX_NO = :EX_NO"));
    // EX_ID is not among the inserted columns although it is selected; after a save reopen() reads
    // the stored row back, and the restore after a failed save leaves that column alone.
    QExtre->setInsertSql(QStringLiteral(
        "INSERT INTO KAMPEXM (EX_NO, EX_BAYI, EX_TARIH, EX_TARIH2, EX_DONEM, EX_ADET, EX_TUTAR, EX_STATU, EX_FATNO, EX_FATRH, "
        "EX_ALTRH, EX_VERTRH, EX_KAMPNO, EX_ORGTIP, EX_TIP) VALUES (:EX_NO, :EX_BAYI, :EX_TARIH, :EX_TARIH2, :EX_DONEM, :EX_ADET, "
        ":EX_TUTAR, :EX_STATU, :EX_FATNO, :EX_FATRH, :EX_ALTRH, :EX_VERTRH, :EX_KAMPNO, :EX_ORGTIP, :EX_TIP)"));
    // EX_BAYI and EX_KAMPNO are missing here on purpose of the key data: an update cannot move a
    // statement to another dealer. The OLD_ parameter finds the row by the number it had when it
    // was read.
    QExtre->setModifySql(QStringLiteral(
        "UPDATE KAMPEXM SET EX_TARIH = :EX_TARIH, EX_TARIH2 = :EX_TARIH2, EX_DONEM = :EX_DONEM, EX_ADET = :EX_ADET, "
        "EX_TUTAR = :EX_TUTAR, EX_STATU = :EX_STATU, EX_FATNO = :EX_FATNO, EX_FATRH = :EX_FATRH, EX_ALTRH = :EX_ALTRH, "
        "EX_VERTRH = :EX_VERTRH, EX_ORGTIP = :EX_ORGTIP, EX_TIP = :EX_TIP WHERE EX_NO = :OLD_EX_NO"));
    QExtre->setParam(QStringLiteral("EX_NO"), exNo);
    QExtre->describeFields();
    const auto head = [this](const char *field, const char *caption) -> Field & {
        return QExtre->field(QLatin1String(field)).setDisplayLabel(QString::fromUtf8(caption));
    };
    head("EX_NO", "Ekstre No").setReadOnly(true).setDisplayFormat(QStringLiteral("000000000"));
    head("EX_BAYI", "Bayi").setReadOnly(true);
    head("EX_TARIH", "Dn.Baş.Tarih");
    head("EX_TARIH2", "Ekstre Tarihi");
    head("EX_DONEM", "Dönem");
    // Count and total are closed to typing because recompute() derives them from the lines; a
    // typed value would be overwritten by the next calculation.
    head("EX_ADET", "Kampanya Adet").setReadOnly(true);
    head("EX_TUTAR", "Tutar").setReadOnly(true).setDisplayFormat(QStringLiteral("#,##0.00"));
    head("EX_STATU", "Statü").setValueList(QStringLiteral("cxKampExtreDurum"));
    head("EX_FATNO", "Bayi Fat.No");
    head("EX_FATRH", "Bayi Fat.Tarihi");
    head("EX_ALTRH", "Bayi Alis Tarihi");
    head("EX_VERTRH", "Bayi Gönderme Trh.");
    head("EX_ORGTIP", "Organizasyon").setRequired(true).setReadOnly(true).setValueList(QStringLiteral("cxKampExtreOrg"));
    head("EX_TIP", "Ekstre Tipi").setValueList(QStringLiteral("cxKampExtreTip"));
    // Covers each way into editing an existing header, including typing into a bound editor.
    // Starting a new statement is checked separately in ShowTechnicalCampaignStatement, before the
    // window is built.
    QExtre->beforeEdit = [](Dataset &) { tcsRequireWrite(); };

    QLines = new Dataset(this);
    QLines->setObjectName(QStringLiteral("QLines"));
    // KAMPKOD and SASE_NO come from the joined tables and are for display; neither the insert nor
    // the update writes them. The constructor still fills them by hand for new lines, since those
    // have not been read through this query yet.
    QLines->setSql(QStringLiteral("SELECT D.EX_NO, D.BAK_ID, D.ISEMRI, D.KAMPNO, C.KAMPKOD, D.PAKETNO, K.SASE_NO, D.TUTAR "
                                  "FROM KAMPEXD D LEFT JOIN KAMPANYA K ON K.KAMP_ID = D.BAK_ID "
                                  "LEFT JOIN KAMPDOC C ON C.DOC_NO = D.KAMPNO WHERE D.EX_NO = :EX_NO ORDER BY D.KAMPNO, D.BAK_ID"));
    QLines->setInsertSql(QStringLiteral("INSERT INTO KAMPEXD (EX_NO, BAK_ID, ISEMRI, KAMPNO, PAKETNO, TUTAR) "
                                        "VALUES (:EX_NO, :BAK_ID, :ISEMRI, :KAMPNO, :PAKETNO, :TUTAR)"));
    // EX_NO is both a written column and part of the key, so the old number has to find the row
    // while the new one is stored.
    QLines->setModifySql(QStringLiteral("UPDATE KAMPEXD SET EX_NO = :EX_NO, TUTAR = :TUTAR WHERE EX_NO = :OLD_EX_NO AND BAK_ID = :OLD_BAK_ID"));
    QLines->setDeleteSql(QStringLiteral("DELETE FROM KAMPEXD WHERE EX_NO = :OLD_EX_NO AND BAK_ID = :OLD_BAK_ID"));
    // Appends, price changes and deletions of lines stay in memory until btnSaklaClick applies
    // them, and btnIptalClick can drop them in one step. The header has no such cache: its post()
    // writes at once, which is why the save has to restore it by hand after a rollback.
    QLines->setCachedUpdates(true);
    QLines->setParam(QStringLiteral("EX_NO"), exNo);
    QLines->describeFields();
    QLines->field(QStringLiteral("EX_NO")).setVisible(false);
    QLines->field(QStringLiteral("BAK_ID")).setDisplayLabel(QStringLiteral("Kamp Id"));
    QLines->field(QStringLiteral("ISEMRI")).setDisplayLabel(QStringLiteral("İş Emri"));
    QLines->field(QStringLiteral("KAMPNO")).setDisplayLabel(QStringLiteral("Kamp.No"));
    QLines->field(QStringLiteral("KAMPKOD")).setDisplayLabel(QStringLiteral("Kamp. Kod"));
    QLines->field(QStringLiteral("PAKETNO")).setDisplayLabel(QStringLiteral("Paket No"));
    QLines->field(QStringLiteral("SASE_NO")).setDisplayLabel(QStringLiteral("Şase No"));
    QLines->field(QStringLiteral("TUTAR")).setDisplayLabel(QStringLiteral("Tutar")).setDisplayFormat(QStringLiteral("#,##0.00"));

    gridLines = new GridView(this, QStringLiteral("gridLines"));
    gridLines->setModel(new DatasetModel(QLines, this));
    gridLines->setEditable(false);
    gridLines->setFooterVisible(true);
    gridLines->setFooterSummary(QStringLiteral("BAK_ID"), SummaryKind::Count, QStringLiteral("0"));
    gridLines->setFooterSummary(QStringLiteral("TUTAR"), SummaryKind::Sum, QStringLiteral("#,##0.00"));
    MoveDatasetWithGrid(gridLines, [this] { return QLines; });
    MoveGridWithDataset(QLines, gridLines);
    actSatirSil = new QAction(QStringLiteral("Satırı Sil"), gridLines);
    actSatirSil->setObjectName(QStringLiteral("actSatirSil"));
    actSatirSil->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    // Limits Ctrl+Delete to the grid and its children, so the same keys pressed in one of the
    // header's text editors do not remove a statement line.
    actSatirSil->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    gridLines->addAction(actSatirSil);
    gridLines->setContextMenuPolicy(Qt::ActionsContextMenu);

    const auto edit = [this](const char *name, const char *field) { return BoundEditor<DBEdit>(this, name, QExtre, field); };
    const auto date = [this](const char *name, const char *field) { return BoundEditor<DBDateEdit>(this, name, QExtre, field); };
    const auto combo = [this](const char *name, const char *field, const char *list) {
        return BoundCombo(this, name, QExtre, field, QLatin1String(list));
    };
    const auto spin = [this](const char *name, const char *field, int decimals) {
        auto *s = new DBSpinEdit(this);
        s->setObjectName(QLatin1String(name));
        s->setDecimals(decimals);
        // The wide upper limit leaves room for large totals in the amount editor.
        s->setMaximum(1e12);
        s->setDataBinding(QExtre, QLatin1String(field));
        return s;
    };
    edExNo = new QLineEdit(this);
    edExNo->setObjectName(QStringLiteral("edExNo"));
    edExNo->setReadOnly(true);
    // The number is shown in a plain line edit without a data binding, so it has to be refreshed
    // by hand. The three signals cover a reopened dataset, a change of editing state and a number
    // replaced during the save.
    const auto showNo = [this] { edExNo->setText(QExtre->field(QStringLiteral("EX_NO")).displayText()); };
    connect(QExtre, &Dataset::resetDone, this, showNo);
    connect(QExtre, &Dataset::stateChanged, this, showNo);
    connect(QExtre, &Dataset::fieldValueChanged, this, showNo);
    edDonem = edit("edDonem", "EX_DONEM");
    edFatNo = edit("edFatNo", "EX_FATNO");
    cbStatu = combo("cbStatu", "EX_STATU", "cxKampExtreDurum");
    cbOrg = combo("cbOrg", "EX_ORGTIP", "cxKampExtreOrg");
    cbTip = combo("cbTip", "EX_TIP", "cxKampExtreTip");
    edTarih = date("edTarih", "EX_TARIH");
    edTarih2 = date("edTarih2", "EX_TARIH2");
    edFatTrh = date("edFatTrh", "EX_FATRH");
    edAlTrh = date("edAlTrh", "EX_ALTRH");
    edVerTrh = date("edVerTrh", "EX_VERTRH");
    edAdet = spin("edAdet", "EX_ADET", 0);
    edTutar = spin("edTutar", "EX_TUTAR", 2);
    lblBayi = new QLabel(this);
    lblBayi->setObjectName(QStringLiteral("lblBayi"));

    btnTutar = addLeftButton("btnTutar", QStringLiteral("Tutar Hesapla"), [this] { btnTutarClick(); });
    btnYazdir = addLeftButton("btnYazdir", QStringLiteral("Yazdır"), [this] { btnYazdirClick(); });
    btnSakla = addButton("btnSakla", QStringLiteral("Sakla"), [this] { btnSaklaClick(); });
    btnIptal = addButton("btnIptal", QStringLiteral("İptal"), [this] { btnIptalClick(); });
    btnKapat = addCloseButton();

    auto *form = new QGridLayout;
    const auto row = [&](int r, int c, const QString &label, QWidget *w) {
        auto *l = new QLabel(label, this);
        l->setBuddy(w);
        form->addWidget(l, r, c * 2);
        form->addWidget(w, r, c * 2 + 1);
    };
    row(0, 0, QStringLiteral("Ekstre No"), edExNo);
    form->addWidget(lblBayi, 0, 2, 1, 4);
    row(1, 0, QStringLiteral("Dn.Baş.Tarih"), edTarih);
    row(1, 1, QStringLiteral("Ekstre Tarihi"), edTarih2);
    row(1, 2, QStringLiteral("Dönem"), edDonem);
    row(2, 0, QStringLiteral("Organizasyon"), cbOrg);
    row(2, 1, QStringLiteral("Ekstre Tipi"), cbTip);
    row(2, 2, QStringLiteral("Statü"), cbStatu);
    row(3, 0, QStringLiteral("Kampanya Adet"), edAdet);
    row(3, 1, QStringLiteral("Tutar"), edTutar);
    row(3, 2, QStringLiteral("Bayi Fat.No"), edFatNo);
    row(4, 0, QStringLiteral("Bayi Fat.Tarihi"), edFatTrh);
    row(4, 1, QStringLiteral("Bayi Alis Tarihi"), edAlTrh);
    row(4, 2, QStringLiteral("Bayi Gönderme Trh."), edVerTrh);
    contentLayout()->addLayout(form);
    contentLayout()->addWidget(gridLines, 1);

    connect(actSatirSil, &QAction::triggered, this, Guarded([this] { removeLine(); }));

    QExtre->open();
    QLines->open();
    // For an existing statement the dealer, count, campaign and organisation arguments are not
    // used: the dealer comes from the stored row and the lines from QLines. That is why the list
    // can pass blanks for them. Nothing is recalculated on loading, so the stored amounts are
    // shown as they are.
    if (exNo >= 0) {
        m_valid = !QExtre->isEmpty();   // a statement deleted meanwhile opens empty and saves nothing
        m_dealer = QExtre->value(QStringLiteral("EX_BAYI")).toString();
        lblBayi->setText(
            m_dealer + QStringLiteral(" ")
            + SelectValue(QStringLiteral("SELECT SER_ADI FROM SERVISLR WHERE SER_KOD = :B"), {{"B", m_dealer}}, QString())
                  .toString());
        QLines->first();
        return;
    }

    // A new statement: the dealer's warranty code makes the number.
    const QVariantList s =
        SelectRow(QStringLiteral("SELECT CLAIM_KOD, SER_ADI FROM SERVISLR WHERE SER_KOD = :B"), {{"B", dealer}});
    lblBayi->setText(dealer + QStringLiteral(" ") + s.value(1).toString());
    // An unknown dealer ends up here as well, because value(0) of an empty row gives an empty
    // text. The window still opens but no row is appended, and m_valid makes calculation, line
    // removal and saving return without doing anything.
    if (s.value(0).toString().trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("Bayinin garanti kodu mevcut değil"));
        m_valid = false;
        return;
    }
    // The number shown now; the save keeps it unless another user took it meanwhile.
    const double shown = SelectValue(QStringLiteral("SELECT EX_NO FROM SP_NEW_STATEMENT_NO('KAMPEXM', :B, :Y)"),
                                     {{"B", dealer}, {"Y", FirmYearText}}, -1)
                             .toDouble();
    QExtre->append();
    QExtre->setValue(QStringLiteral("EX_NO"), shown);
    QExtre->setValue(QStringLiteral("EX_KAMPNO"), 0);
    QExtre->setValue(QStringLiteral("EX_TIP"), 1);
    QExtre->setValue(QStringLiteral("EX_BAYI"), dealer);
    QExtre->setValue(QStringLiteral("EX_TARIH"), ServerToday());
    // A provisional count: recompute() at the end of the constructor replaces it with the number
    // of lines really found.
    QExtre->setValue(QStringLiteral("EX_ADET"), vehicleCount);
    QExtre->setValue(QStringLiteral("EX_STATU"), 10);
    // The organisation is stored when exactly one bit is set. For 2, 2 & 1 is 0 and the value is
    // kept; for 3, 3 & 2 is 2, so a combination of organisations leaves the field unset.
    if (tcsSingleOrganisation(organisation)) QExtre->setValue(QStringLiteral("EX_ORGTIP"), organisation);
    // Period and period start of the organisation's newest statement.
    const QVariantList last = SelectRow(QStringLiteral("SELECT EX_DONEM, EX_TARIH FROM KAMPEXM WHERE EX_ORGTIP = :O "
                                                       "ORDER BY EX_ID DESC LIMIT 1"),
                                        {{"O", organisation}});
    // The query looks at the organisation's statements of all dealers, not just this one. Without
    // an earlier statement both values are null, so the period stays empty and the start date
    // remains today's date as set above.
    if (!last.value(0).isNull()) QExtre->setValue(QStringLiteral("EX_DONEM"), last.value(0));
    if (!last.value(1).isNull()) QExtre->setValue(QStringLiteral("EX_TARIH"), last.value(1));
    QExtre->setValue(QStringLiteral("EX_TARIH2"), ServerToday());

    // The dealer's done, unpaid vehicles of the campaigns (all of the organisation when none
    // were named), active or passive.
    const QString list = tcsCampaignArray(campaigns);
    // A vehicle that already carries a statement number is excluded by EX_NO IS NULL, which keeps
    // it from being listed for payment twice; a vehicle without a work order number is left out
    // too. For the campaigns "5,9" HEPSI is 0 and L is "{5,9}"; for blank text HEPSI is 1 and the
    // array no longer matters.
    std::unique_ptr<Dataset> q = OpenQuery(
        QStringLiteral("SELECT K.KAMP_ID, K.YAP_IENO, K.DOC_NO, C.KAMPKOD, C.PAKETKOD, K.SASE_NO FROM KAMPANYA K "
                       "JOIN KAMPDOC C ON C.DOC_NO = K.DOC_NO WHERE K.YAP_BAYI = :B AND K.YAPILDI = 1 AND K.EX_NO IS NULL "
                       "AND COALESCE(K.YAP_IENO, '') <> '' AND C.ORG_TIP = :O "
                       "AND (:HEPSI = 1 OR K.DOC_NO = ANY(CAST(:L AS integer[]))) ORDER BY K.DOC_NO, K.KAMP_ID"),
        {{"B", dealer}, {"O", organisation}, {"HEPSI", campaigns.trimmed().isEmpty() ? 1 : 0}, {"L", list}});
    q->open();
    for (int r = 0; r < q->recordCount(); ++r) {
        QLines->append();
        QLines->setValue(QStringLiteral("EX_NO"), shown);
        // The values are taken by position, so the indexes 0 to 5 must follow the column order of
        // the query above.
        QLines->setValue(QStringLiteral("BAK_ID"), q->rowValue(r, 0));
        QLines->setValue(QStringLiteral("ISEMRI"), q->rowValue(r, 1));
        QLines->setValue(QStringLiteral("KAMPNO"), q->rowValue(r, 2));
        QLines->setValue(QStringLiteral("KAMPKOD"), q->rowValue(r, 3));
        QLines->setValue(QStringLiteral("PAKETNO"), q->rowValue(r, 4));
        QLines->setValue(QStringLiteral("SASE_NO"), q->rowValue(r, 5));
        QLines->post();
    }
    QLines->first();
    // Runs last because it needs the finished lines: it prices them and then sets the header's
    // total and count.
    recompute();
}

void TFormKampExtreCreate::checkRight() const { tcsRequireWrite(); }

// Each line at its campaign's package price (0 without a package, or on a free statement);
// the header's count and total follow the lines.
void TFormKampExtreCreate::recompute()
{
    // Works on the rows in memory and writes nothing to the database itself. An open line edit is
    // posted first so that its values are included, and the header must be in edit state before
    // its totals can be set; for an existing statement that step passes through beforeEdit and
    // throws without the write right.
    if (QLines->isEditing()) QLines->post();
    if (!QExtre->isEditing()) QExtre->edit();
    const bool free = QExtre->value(QStringLiteral("EX_TIP")).toInt() == 3;
    QHash<int, double> price;
    if (!free && !QLines->isEmpty()) {
        QStringList nos;
        // Campaign numbers may repeat in the array without changing the result, because the query
        // gives rows per campaign document and not per line. With lines of campaigns 5, 5 and 9, a
        // price of 100 for 5 and no package for 9, the amounts become 100, 100 and 0 and the total
        // 200.
        for (int r = 0; r < QLines->recordCount(); ++r) nos << QString::number(QLines->rowValue(r, QStringLiteral("KAMPNO")).toInt());
        // The price comes from the package the campaign document names now, not from the PAKETNO
        // kept on the line. The outer join with COALESCE turns a missing package or an empty price
        // into 0.
        std::unique_ptr<Dataset> q = OpenQuery(QStringLiteral("SELECT D.DOC_NO, COALESCE(P.KAMP_FYT, 0) FROM KAMPDOC D "
                                                              "LEFT JOIN IPAKET P ON P.IPNO = D.PAKETKOD "
                                                              "WHERE D.DOC_NO = ANY(CAST(:L AS integer[]))"),
                                               {{"L", QString(QStringLiteral("{") + nos.join(u',') + QStringLiteral("}"))}});
        q->open();
        for (int r = 0; r < q->recordCount(); ++r) price.insert(q->rowValue(r, 0).toInt(), q->rowValue(r, 1).toDouble());
    }
    const int keep = QLines->recNo();
    double total = 0;
    for (int r = 0; r < QLines->recordCount(); ++r) {
        const double amount = free ? 0.0 : price.value(QLines->rowValue(r, QStringLiteral("KAMPNO")).toInt(), 0.0);
        const QVariant now = QLines->rowValue(r, QStringLiteral("TUTAR"));
        // Lines whose amount is already right are not touched, so they do not become pending
        // updates. A new line has a null amount and counts as different even when the price is 0,
        // so 0 is stored in place of null.
        if (now.isNull() || now.toDouble() != amount) {
            QLines->setRecNo(r);
            QLines->edit();
            QLines->setValue(QStringLiteral("TUTAR"), amount);
            QLines->post();
        }
        total += amount;
    }
    // The loop moves the current row, so the user's position is put back; a remembered position
    // that is not a row of the list is ignored.
    if (keep >= 0 && keep < QLines->recordCount()) QLines->setRecNo(keep);
    QExtre->setValue(QStringLiteral("EX_TUTAR"), free ? 0.0 : total);
    QExtre->setValue(QStringLiteral("EX_ADET"), QLines->recordCount());
}

// Recalculates at any status when the user asks for it, whereas the save does so by itself just at
// status 10.
void TFormKampExtreCreate::btnTutarClick()
{
    if (!m_valid) return;
    checkRight();
    recompute();
}

// Removes the line from the cached rows; the database row goes when the statement is saved. The
// header's count and total do not change here but at the next recompute().
void TFormKampExtreCreate::removeLine()
{
    if (!m_valid || !QLines->hasCurrentRow()) return;
    checkRight();
    QLines->deleteRecord();
}

// Returns true when the statement was committed, and false when the window holds no usable
// statement or the database refused. A missing write right leaves through the exception from
// checkRight() instead. On failure the user can correct the data and press save again, because
// header and lines are still there.
bool TFormKampExtreCreate::btnSaklaClick()
{
    if (!m_valid) return false;
    checkRight();
    if (QLines->isEditing()) QLines->post();
    if (!QExtre->isEditing()) QExtre->edit();
    // Prices are refreshed while the statement is still new. From status 20 on, a later change of
    // a package price must not alter the amounts by merely saving, for example when the invoice
    // number is entered.
    if (QExtre->value(QStringLiteral("EX_STATU")).toInt() == 10) recompute();
    // Must be read before post(), which ends the Insert state; the catch block needs it to know
    // which kind of row to rebuild.
    const bool isNew = QExtre->state() == Dataset::Insert;
    // A copy of the header as typed, taken before the number can change. It is the source for
    // restoring the screen if the header was posted and then rolled back.
    QVariantMap typed;
    for (const QString &f : QExtre->fieldNames()) typed.insert(f, QExtre->value(f));
    PgConnection &db = MainConnection();
    double no = QExtre->value(QStringLiteral("EX_NO")).toDouble();
    try {
        Transaction tx(db);
        if (isNew) {
            // The dealer's and year's range stays locked until the commit.
            no = db.exec(QStringLiteral("SELECT EX_NO FROM SP_NEW_STATEMENT_NO('KAMPEXM', :B, :Y, :W)"),
                         {{QStringLiteral("B"), m_dealer}, {QStringLiteral("Y"), FirmYearText}, {QStringLiteral("W"), no}})
                     .value(0, 0)
                     .toDouble();
            QExtre->setValue(QStringLiteral("EX_NO"), no);
            for (int r = 0; r < QLines->recordCount(); ++r) {
                // Lines that already have the final number are skipped. The comparison also brings
                // lines back into step after a failed attempt that had given them a different
                // number.
                if (QLines->rowValue(r, QStringLiteral("EX_NO")).toDouble() == no) continue;
                QLines->setRecNo(r);
                QLines->edit();
                QLines->setValue(QStringLiteral("EX_NO"), no);
                QLines->post();
            }
        }
        // The lines go first, and their changes stay pending until commitUpdates() below. An error
        // here, or in the header's own post(), is thrown before the header has been posted.
        QLines->applyUpdates();
        QExtre->post();
        // Runs after both writes and inside the same transaction, so an error while marking also
        // takes back the lines and the header.
        db.exec(QStringLiteral("SELECT * FROM SP_KAMPEX_MARK(:EX_NO)"), {{QStringLiteral("EX_NO"), no}});
        tx.commit();
    } catch (const DbError &e) {
        // Rolled back: the typed header and the pending lines stay on screen.
        if (!QExtre->isEditing()) {
            // The header was posted before the error, so the dataset regards it as stored although
            // the database rolled it back. Reopening and starting a fresh insert or edit makes it
            // unsaved again, and the copied values then refill it. If post() itself failed, the
            // header is still being edited and this block is skipped.
            QExtre->close();
            // A new statement has no stored row to return to, so the dataset is opened with -1 and
            // an empty row is appended; an existing one is read again by its own number.
            QExtre->setParam(QStringLiteral("EX_NO"), isNew ? -1.0 : m_exNo);
            QExtre->open();
            if (isNew)
                QExtre->append();
            else
                QExtre->edit();
            for (auto it = typed.cbegin(); it != typed.cend(); ++it)
                if (it.key() != QLatin1String("EX_ID")) QExtre->setValue(it.key(), it.value());
        }
        ShowFailure(e.message());
        return false;
    }
    // Clears the pending line changes only once the commit has succeeded; doing it earlier would
    // lose them on a rollback.
    QLines->commitUpdates();
    m_exNo = no;
    reopen();
    return true;
}

// Reads header and lines again under m_exNo, so the screen shows what the database holds after the
// save, including columns the insert did not supply. The save must set m_exNo first, or a new
// statement would be looked up under its old negative number.
void TFormKampExtreCreate::reopen()
{
    QExtre->close();
    QExtre->setParam(QStringLiteral("EX_NO"), m_exNo);
    QExtre->open();
    QLines->close();
    QLines->setParam(QStringLiteral("EX_NO"), m_exNo);
    QLines->open();
}

// Any answer but Yes keeps the window open with its changes. After Yes the open line edit is
// cancelled before the cached changes are dropped, then the header's edit is cancelled, so nothing
// is left half edited when the window closes.
void TFormKampExtreCreate::btnIptalClick()
{
    if (Ui().ask(MsgKind::Confirmation, QStringLiteral("İptal etmek istediğinizden emin misiniz?"), BtnYesNoCancel) != Answer::Yes)
        return;
    if (QLines->isEditing()) QLines->cancel();
    QLines->cancelUpdates();
    if (QExtre->isEditing()) QExtre->cancel();
    close();
}

// Prints what the datasets hold at the moment, so unsaved header values and pending line changes
// appear too. The order of the bands is the order on paper: title, header data, column captions,
// then for each vehicle a group line followed by its package items, and the total at the end.
PrintDocument TFormKampExtreCreate::statementDocument() const
{
    PrintDocument doc;
    doc.page.orientation = QPageLayout::Portrait;
    doc.title = QStringLiteral("TEKNİK KAMPANYA EKSTRESI");
    const auto f = [this](const char *n) { return QExtre->field(QLatin1String(n)).displayText(); };
    doc.columns = {{QStringLiteral("Tip"), 10}, {QStringLiteral("Kod"), 18}, {QStringLiteral("Adı"), 36},
                   {QStringLiteral("Fiyat"), 13, Qt::AlignRight}, {QStringLiteral("Miktar/Süre"), 15, Qt::AlignRight},
                   {QStringLiteral("Tutar"), 14, Qt::AlignRight}};
    doc.bands << PrintBand(PrintBand::Title, 0, doc.title);
    const QString sp = QStringLiteral("   ");
    doc.bands << PrintBand(PrintBand::Criteria, 0, QStringLiteral("Ekstre No: ") + f("EX_NO") + sp + QStringLiteral("Bayi: ") + lblBayi->text());
    doc.bands << PrintBand(PrintBand::Criteria, 0,
                           QStringLiteral("Dn.Baş.Tarih: ") + f("EX_TARIH") + sp + QStringLiteral("Ekstre Tarihi: ") + f("EX_TARIH2") + sp
                               + QStringLiteral("Dönem: ") + f("EX_DONEM") + sp + QStringLiteral("Statü: ") + f("EX_STATU"));
    doc.bands << PrintBand(PrintBand::Criteria, 0,
                           QStringLiteral("Kampanya Adet: ") + f("EX_ADET") + sp + QStringLiteral("Tutar: ")
                               + tcsMoney(QExtre->value(QStringLiteral("EX_TUTAR")).toDouble()));
    doc.bands << PrintBand(PrintBand::Criteria, 0,
                           QStringLiteral("Bayi Fat.No: ") + f("EX_FATNO") + sp + QStringLiteral("Bayi Fat.Tarihi: ") + f("EX_FATRH") + sp
                               + QStringLiteral("Bayi Gönderme Trh.: ") + f("EX_VERTRH") + sp + QStringLiteral("Bayi Alis Tarihi: ")
                               + f("EX_ALTRH"));
    doc.bands << PrintBand(PrintBand::ColumnHeader);
    // Parts and labour share one column layout: for labour TUTAR is the unit price and FRT_ZAMAN
    // the quantity, so 40 with 1.5 gives 60. SIRA puts parts before labour and the third column
    // sorts each block by code; SIRA itself is not printed, which is why the detail cells start at
    // index 1.
    const QString itemsSql = QStringLiteral(
        "SELECT 1 AS SIRA, 'Parça' AS TIP, STOK_KOD_NO AS KOD, STOK_ADI_TR AS ADI, BRFYT AS FIYAT, MIKTAR, "
        "COALESCE(BRFYT, 0) * COALESCE(MIKTAR, 0) AS TUTAR FROM IPARCAYR WHERE IPNO = :P "
        "UNION ALL SELECT 2, 'İşçilik', FRT_KODU, FRT_ADI, TUTAR, FRT_ZAMAN, COALESCE(TUTAR, 0) * COALESCE(FRT_ZAMAN, 0) "
        "FROM IPAKFRT WHERE IPNO = :P ORDER BY 1, 3");
    for (int r = 0; r < QLines->recordCount(); ++r) {
        const auto v = [&](const char *n) { return QLines->rowValue(r, QLatin1String(n)); };
        // Stays null when no work order is found, and the date in brackets is then left out of the
        // group line.
        const QVariant orderDate =
            SelectValue(QStringLiteral("SELECT ARAC_GIRIS_TRH FROM ISEMRI WHERE SERVIS_KOD = :B AND IS_EMRI_NO = :N"),
                        {{"B", m_dealer}, {"N", v("ISEMRI")}}, QVariant());
        // One line per paid vehicle: work order and its date, package, campaign, chassis, amount.
        doc.bands << PrintBand(PrintBand::GroupHeader, 0,
                               QStringLiteral("İş Emri: ") + v("ISEMRI").toString()
                                   + (orderDate.isNull() ? QString() : QString(QStringLiteral(" (") + FormatDisplayValue(orderDate.toDate()) + QStringLiteral(")")))
                                   + sp + QStringLiteral("Paket: ")
                                   + FormatDisplayValue(v("PAKETNO")) + sp + QStringLiteral("Kampanya: ") + v("KAMPKOD").toString()
                                   + QStringLiteral(" / ") + v("KAMPNO").toString() + sp + QStringLiteral("Şase: ")
                                   + v("SASE_NO").toString() + sp + QStringLiteral("Tutar: ") + tcsMoney(v("TUTAR").toDouble()));
        // Without a package there are no items to look up, so the vehicle is printed with its
        // group line alone.
        if (v("PAKETNO").isNull()) continue;
        std::unique_ptr<Dataset> items = OpenQuery(itemsSql, {{"P", v("PAKETNO")}});
        items->open();
        for (int i = 0; i < items->recordCount(); ++i)
            doc.bands << PrintBand(PrintBand::Detail, 0, {},
                                   {items->rowValue(i, 1).toString(), items->rowValue(i, 2).toString(), items->rowValue(i, 3).toString(),
                                    tcsMoney(items->rowValue(i, 4).toDouble()), FormatDisplayValue(items->rowValue(i, 5)),
                                    tcsMoney(items->rowValue(i, 6).toDouble())});
    }
    // The total is the header's EX_TUTAR, made of the campaign package prices, and not the sum of
    // the item amounts printed above it.
    doc.bands << PrintBand(PrintBand::Summary, 0, {},
                           {QStringLiteral("Toplam"), QString(), f("EX_ADET") + QStringLiteral(" araç"), QString(), QString(),
                            tcsMoney(QExtre->value(QStringLiteral("EX_TUTAR")).toDouble())});
    return doc;
}

void TFormKampExtreCreate::btnYazdirClick() { PreviewDocument(statementDocument(), this); }

double ShowTechnicalCampaignStatement(const QString &dealerCode, const QString &dealerClaimCode, int vehicleCount,
                                      const QString &campaigns, int organisation, double statementNo)
{
    Q_UNUSED(dealerClaimCode)   // the editor reads the dealer's code itself
    // A new statement writes; only the write right may start one.
    if (statementNo < 0 && !tcsMayWrite()) {
        ShowError(QStringLiteral("Yetkiniz yok!"));
        return -1;
    }
    // The queries run in the constructor, so a database error there arrives here before any window
    // is shown, and the result is -1.
    std::unique_ptr<TFormKampExtreCreate> f;
    try {
        f = std::make_unique<TFormKampExtreCreate>(dealerCode, vehicleCount, campaigns, organisation, statementNo,
                                                   QApplication::activeModalWidget());
    } catch (const DbError &e) {
        ShowFailure(e.message());
        return -1;
    }
    const int r = Ui().execDialog(f.get());
    // The number is returned when the dialog was accepted and held a usable statement; any other
    // way of closing gives -1, even if the statement exists.
    return r == QDialog::Accepted && f->valid() ? f->exNo() : -1;
}

// --- statement list ---

TFormKampEkstre::TFormKampEkstre(QWidget *parent) : EditorDialog(parent)
{
    registerTcsLists();
    setObjectName(QStringLiteral("FormKampEkstre"));
    setWindowTitle(QStringLiteral("Kampanya Ekstreleri"));
    resize(1200, 680);

    QEkstre = new Dataset(this);
    QEkstre->setObjectName(QStringLiteral("QEkstre"));
    // The condition 1=0 lets describeFields() learn the columns without reading a statement.
    // EKSTRE_NO is a text for display, so 1234 becomes 000001234; the numeric EX_NO stays in the
    // query as a hidden column because the detail, delete and line lookups need the real number.
    QEkstre->setSql(QStringLiteral("SELECT lpad(CAST(CAST(M.EX_NO AS bigint) AS text), 9, '0') AS EKSTRE_NO, M.EX_NO, M.EX_ID, M.EX_BAYI, S.SER_ADI, M.EX_TARIH, M.EX_TARIH2, M.EX_DONEM, M.EX_ADET, "
                                   "M.EX_TUTAR, M.EX_STATU, M.EX_FATNO, M.EX_FATRH, M.EX_ALTRH, M.EX_VERTRH, M.EX_ORGTIP, M.EX_TIP "
                                   "FROM KAMPEXM M LEFT JOIN SERVISLR S ON S.SER_KOD = M.EX_BAYI WHERE 1=0"));
    QEkstre->setReadOnly(true);
    QEkstre->describeFields();
    const auto lab = [this](const char *field, const char *caption, const char *list = nullptr) -> Field & {
        Field &f = QEkstre->field(QLatin1String(field));
        f.setDisplayLabel(QString::fromUtf8(caption));
        if (list) f.setValueList(QLatin1String(list));
        return f;
    };
    // The number in nine digits; the grids' number formats do not pad.
    lab("EKSTRE_NO", "Ekstre No");
    QEkstre->field(QStringLiteral("EX_NO")).setVisible(false);
    QEkstre->field(QStringLiteral("EX_ID")).setVisible(false);
    lab("EX_BAYI", "Bayi");
    lab("SER_ADI", "Bayi Adı");
    lab("EX_TARIH", "Dn.Baş.Tarih");
    lab("EX_TARIH2", "Ekstre Tarihi");
    lab("EX_DONEM", "Dönem");
    lab("EX_ADET", "Kampanya Adet");
    lab("EX_TUTAR", "Tutar").setDisplayFormat(QStringLiteral("#,##0.00"));
    lab("EX_STATU", "Statü", "cxKampExtreDurum");
    lab("EX_FATNO", "Bayi Fat.No");
    lab("EX_FATRH", "Bayi Fat.Tarihi");
    lab("EX_ALTRH", "Bayi Alis Tarihi");
    lab("EX_VERTRH", "Bayi Gönderme Trh.");
    lab("EX_ORGTIP", "Organizasyon", "cxKampExtreOrg");
    lab("EX_TIP", "Ekstre Tipi", "cxKampExtreTip");

    QLines = new Dataset(this);
    QLines->setObjectName(QStringLiteral("QLines"));
    QLines->setSql(QStringLiteral("SELECT BAK_ID, ISEMRI, PAKETNO, KAMPNO FROM KAMPEXD WHERE EX_NO = :EX_NO ORDER BY KAMPNO, BAK_ID"));
    QLines->setParam(QStringLiteral("EX_NO"), -1.0);
    QLines->setReadOnly(true);
    QLines->describeFields();
    QLines->field(QStringLiteral("BAK_ID")).setDisplayLabel(QStringLiteral("Kamp Id"));
    QLines->field(QStringLiteral("ISEMRI")).setDisplayLabel(QStringLiteral("İş Emri"));
    QLines->field(QStringLiteral("PAKETNO")).setDisplayLabel(QStringLiteral("Paket No"));
    QLines->field(QStringLiteral("KAMPNO")).setDisplayLabel(QStringLiteral("Kamp.No"));

    grid = DatasetGrid(this, "grid", QEkstre, false);
    grid->setFooterVisible(true);
    grid->setFooterSummary(QStringLiteral("EKSTRE_NO"), SummaryKind::Count, QStringLiteral("0"));
    grid->setFooterSummary(QStringLiteral("EX_ADET"), SummaryKind::Sum, QStringLiteral("0"));
    grid->setFooterSummary(QStringLiteral("EX_TUTAR"), SummaryKind::Sum, QStringLiteral("#,##0.00"));
    gridLines = new GridView(this, QStringLiteral("gridLines"));
    gridLines->setModel(new DatasetModel(QLines, this));
    gridLines->setEditable(false);
    // Keeps the right-hand grid on the lines of the current statement by reading them again at
    // each move. An empty list looks up -1, so the lines of a previously selected statement do not
    // stay visible.
    QEkstre->afterScroll = [this](Dataset &d) {
        QLines->close();
        QLines->setParam(QStringLiteral("EX_NO"), d.isEmpty() ? -1.0 : d.value(QStringLiteral("EX_NO")).toDouble());
        QLines->open();
    };

    cbOrg = new QComboBox(this);
    cbOrg->setObjectName(QStringLiteral("cbOrg"));
    // The data value 0 of the blank entry means no organisation filter, which listele() tests for.
    cbOrg->addItem(QString(), 0);
    cbOrg->addItem(QStringLiteral("Otomotiv"), 1);
    cbOrg->addItem(QStringLiteral("Otobüs"), 2);
    cbBayi = new QComboBox(this);
    cbBayi->setObjectName(QStringLiteral("cbBayi"));
    deTarih1 = OptionalDateBox(this, "deTarih1");
    deTarih2 = OptionalDateBox(this, "deTarih2");
    btnListele = ActionButton(this, "btnListele", QStringLiteral("Listele"), [this] { listele(); });
    btnDetay = addLeftButton("btnDetay", QStringLiteral("Detay"), [this] { btnDetayClick(); });
    btnSil = addLeftButton("btnSil", QStringLiteral("Sil"), [this] { deleteCurrent(); });
    btnExcel =
        addLeftButton("btnExcel", QStringLiteral("&Excele Aktar"), [this] { ExportGrid(QStringLiteral("E"), grid, false); });
    btnKapat = addCloseButton();

    auto *filter = new QHBoxLayout;
    filter->addWidget(new QLabel(QStringLiteral("Organizasyon"), this));
    filter->addWidget(cbOrg);
    filter->addWidget(new QLabel(QStringLiteral("Bayi"), this));
    filter->addWidget(cbBayi, 1);
    filter->addWidget(new QLabel(QStringLiteral("Ekstre Tarihi"), this));
    filter->addWidget(deTarih1);
    filter->addWidget(deTarih2);
    filter->addWidget(btnListele);
    auto *split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(grid);
    split->addWidget(gridLines);
    split->setStretchFactor(0, 4);
    split->setStretchFactor(1, 1);
    contentLayout()->addLayout(filter);
    contentLayout()->addWidget(split, 1);

    connect(cbOrg, &QComboBox::currentIndexChanged, this, Guarded([this] { fillDealers(); }));
    connect(grid, &GridView::rowDoubleClicked, this, Guarded([this] { btnDetayClick(); }));

    // Preselecting the organisation may or may not change the index, and the signal connected
    // above fires only on a change; the direct call to fillDealers() fills the dealers in either
    // case. The list is read last, once the filters and the start date 180 days back are in place.
    ApplyUserOrgType(cbOrg);
    fillDealers();
    deTarih1->setDate(ServerToday().addDays(-180));
    listele();
}

// The dealers of the organisation chosen (all without one).
void TFormKampEkstre::fillDealers()
{
    FillStatementDealers(cbBayi, cbOrg->currentData().toInt());
}

// Two separate organisation tests apply. The chosen organisation is compared with the dealer's
// bits, so a dealer with 3 appears for both 1 and 2. The user's own bits are compared with the
// statement: a user with 2 does not see a statement with 1, since 1 & 2 is 0. A user value of 0
// adds no restriction.
void TFormKampEkstre::listele()
{
    StatementListFilter f;
    if (const int org = cbOrg->currentData().toInt(); org != 0)
        f.add(QStringLiteral("AND (S.ORG_TIP & :ORG) <> 0"), QStringLiteral("ORG"), org);
    if (CurrentUser.org_tip > 0)
        f.add(QStringLiteral("AND (M.EX_ORGTIP & :UORG) <> 0"), QStringLiteral("UORG"), int(CurrentUser.org_tip));
    f.addDealerAndDates(cbBayi, deTarih1, deTarih2, QStringLiteral("AND M.EX_TARIH2 <= :T2"));
    ReopenStatementList(QEkstre, f, QStringLiteral("ORDER BY M.EX_NO DESC"));
}

// The blank arguments are fine because the editor reads an existing statement by its number. The
// list is read again whether or not something was saved, so changes to status or totals show at
// once.
void TFormKampEkstre::btnDetayClick()
{
    if (!QEkstre->hasCurrentRow()) return;
    const double no = QEkstre->value(QStringLiteral("EX_NO")).toDouble();
    if (no == 0) return;
    ShowTechnicalCampaignStatement(QString(), QString(), 0, QString(), 0, no);
    listele();
}

// The refusals come before the question, so the user is not asked about a deletion that cannot
// happen: no row, no number, no write right, or status 40. True means the deletion was committed
// and the list has been read again; each refusal, a declined question or a database error gives
// false.
bool TFormKampEkstre::deleteCurrent()
{
    if (!QEkstre->hasCurrentRow()) return false;
    const double no = QEkstre->value(QStringLiteral("EX_NO")).toDouble();
    if (no == 0) return false;
    if (!tcsMayWrite()) {
        ShowError(QStringLiteral("Yetkiniz yok!"));
        return false;
    }
    // A statement passed to the ERP system has been paid; deleting it would free its
    // vehicles for a second payment.
    if (QEkstre->value(QStringLiteral("EX_STATU")).toInt() == 40) {
        ShowWarning(QStringLiteral("Statüsü silmeye uygun değil!"));
        return false;
    }
    if (Ui().ask(MsgKind::Confirmation, QStringLiteral("Ekstreyi silmek istiyormusunuz?"), BtnYesNoCancel) != Answer::Yes) return false;
    PgConnection &db = MainConnection();
    try {
        Transaction tx(db);
        db.exec(QStringLiteral("SELECT * FROM SP_KAMPEX_DELETE(:EX_NO)"), {{QStringLiteral("EX_NO"), no}});
        tx.commit();
    } catch (const DbError &e) {
        ShowFailure(e.message());
        return false;
    }
    listele();
    return true;
}

void ShowTechnicalCampaignStatements()
{
    // Must use the same name the constructor sets, or a second window would open beside the first.
    if (tcsRaiseOpen(QStringLiteral("FormKampEkstre"))) return;
    TFormKampEkstre *f = nullptr;
    try {
        // Opened from a modal window (the campaign form) the list is its child window, so that
        // the modal window does not block it.
        f = new TFormKampEkstre(QApplication::activeModalWidget());
    } catch (const DbError &e) {
        ShowFailure(e.message());
        return;
    }
    // From here on the window deletes itself when closed, so f is not kept.
    tcsShowWindow(f);
}

// --- maintenance-campaign vehicles ---

TFormBakimKampanya::TFormBakimKampanya(QWidget *parent) : EditorDialog(parent)
{
    setObjectName(QStringLiteral("FormBakimKampanya"));
    setWindowTitle(QStringLiteral("Bakım Kampanyası"));
    resize(1200, 680);

    // Vehicle and customer columns come from the row itself for source 'W', else from the
    // work order and the dealer's customer.
    QBakim = new Dataset(this);
    QBakim->setObjectName(QStringLiteral("QBakim"));
    // The outer joins keep a vehicle in the list even when its work order, customer or model is
    // not found; those columns are then empty. MUS_ADI2 has no counterpart in the customer table
    // and is filled for source 'W' alone. The code filter is a prefix test, so "AB" finds "AB12".
    // The end date is compared with the following day: 5 March includes entries with a time on 5
    // March. The casts give the server a type for parameters that may be null.
    QBakim->setSql(QStringLiteral(
        "SELECT P.KAMP_KOD, B.YAP_BAYI, S.SER_ADI, B.SASE_NO, "
        "CASE WHEN B.KAYNAK = 'W' THEN B.MOTOR_NO ELSE I.MOTOR_NO END AS MOTOR_NO, "
        "CASE WHEN B.KAYNAK = 'W' THEN B.PLAKA_NO ELSE I.PLAKA_NO END AS PLAKA_NO, "
        "M.MODEL, A.ARC_MODEL_KODU, K.PAKET_KOD, B.YAP_IENO, B.YAP_TRH, B.YAP_KM, B.TRF_CIK, B.MUS_KOD, "
        "CASE WHEN B.KAYNAK = 'W' THEN B.MUS_ADI1 ELSE C.FIRMA_ADI END AS MUS_ADI1, "
        "CASE WHEN B.KAYNAK = 'W' THEN B.MUS_ADI2 END AS MUS_ADI2, "
        "CASE WHEN B.KAYNAK = 'W' THEN B.MUS_ADRES1 ELSE C.ADRES_1 END AS MUS_ADRES1, "
        "CASE WHEN B.KAYNAK = 'W' THEN B.MUS_ADRES2 ELSE C.ADRES_2 END AS MUS_ADRES2, "
        "CASE WHEN B.KAYNAK = 'W' THEN B.MUS_SEMT ELSE C.SEMT END AS MUS_SEMT, "
        "CASE WHEN B.KAYNAK = 'W' THEN B.MUS_IL ELSE C.ILI END AS MUS_IL, "
        "CASE WHEN B.KAYNAK = 'W' THEN B.MUS_TEL1 ELSE C.TEL1 END AS MUS_TEL1, "
        "CASE WHEN B.KAYNAK = 'W' THEN B.MUS_TEL2 ELSE C.TEL2 END AS MUS_TEL2, "
        "CASE WHEN B.KAYNAK = 'W' THEN B.MUS_GSM1 ELSE C.TEL3 END AS MUS_GSM1, "
        "CASE WHEN B.KAYNAK = 'W' THEN B.MUS_GSM2 ELSE C.TEL4 END AS MUS_GSM2, "
        "B.EX_NO, B.BAK_ID "
        "FROM KAMPBAK B LEFT JOIN SERVISLR S ON S.SER_KOD = B.YAP_BAYI "
        "LEFT JOIN BAYICARI C ON C.BAYI_KOD = B.YAP_BAYI AND C.CARI_KOD = B.MUS_KOD "
        "LEFT JOIN ISEMRI I ON I.SERVIS_KOD = B.YAP_BAYI AND I.IS_EMRI_NO = B.YAP_IENO "
        "LEFT JOIN IPAKET P ON P.IPNO = B.PAKET_NO LEFT JOIN ARAC A ON A.SASE_NO = B.SASE_NO "
        "LEFT JOIN MODEL M ON M.ARC_MODEL_KODU = A.ARC_MODEL_KODU LEFT JOIN MKAMPIE K ON K.SNO = B.KAMP_NO "
        "WHERE (CAST(:KOD AS varchar) = '' OR left(K.PAKET_KOD, length(:KOD)) = :KOD) "
        "AND (CAST(:MODEL AS varchar) = '' OR M.MODEL = :MODEL) "
        "AND (CAST(:T1 AS date) IS NULL OR B.YAP_TRH >= :T1) AND (CAST(:T2 AS date) IS NULL OR B.YAP_TRH < CAST(:T2 AS date) + 1) "
        "ORDER BY S.SER_ADI, B.SASE_NO"));
    QBakim->setReadOnly(true);
    QBakim->setParam(QStringLiteral("KOD"), QString());
    QBakim->setParam(QStringLiteral("MODEL"), QString());
    // A null that still carries the date type means no limit on that side of the range.
    QBakim->setParam(QStringLiteral("T1"), QVariant(QMetaType::fromType<QDate>()));
    QBakim->setParam(QStringLiteral("T2"), QVariant(QMetaType::fromType<QDate>()));
    QBakim->describeFields();
    // The field names must match the column names of the query above, as each one is looked up by
    // name to get its caption.
    const struct {
        const char *field, *caption;
    } captions[] = {{"KAMP_KOD", "Kampanya Kodu"}, {"YAP_BAYI", "Bayi"},          {"SER_ADI", "Bayi Adı"},
                    {"SASE_NO", "Şase No"},        {"MOTOR_NO", "Motor No"},      {"PLAKA_NO", "Plaka"},
                    {"MODEL", "Ana Model"},        {"ARC_MODEL_KODU", "Model"},   {"PAKET_KOD", "Paket Kodu"},
                    {"YAP_IENO", "İş Emri"},       {"YAP_TRH", "Yapılış Tarihi"}, {"YAP_KM", "Km"},
                    {"TRF_CIK", "Trf.Çik.Trh"},    {"MUS_KOD", "Müşteri Kodu"},   {"MUS_ADI1", "Müşteri Adı"},
                    {"MUS_ADI2", "Müşteri Adı 2"}, {"MUS_ADRES1", "Adres"},       {"MUS_ADRES2", "Adres 2"},
                    {"MUS_SEMT", "Semt"},          {"MUS_IL", "İl"},              {"MUS_TEL1", "Tel 1"},
                    {"MUS_TEL2", "Tel 2"},         {"MUS_GSM1", "Gsm 1"},         {"MUS_GSM2", "Gsm 2"},
                    {"EX_NO", "Ekstre No"},        {"BAK_ID", "Bak Id"}};
    for (const auto &c : captions) QBakim->field(QLatin1String(c.field)).setDisplayLabel(QString::fromUtf8(c.caption));
    QBakim->field(QStringLiteral("EX_NO")).setDisplayFormat(QStringLiteral("0"));

    grid = new GridView(this, QStringLiteral("grid"));
    grid->setModel(new DatasetModel(QBakim, this));
    grid->setEditable(false);
    grid->setFooterVisible(true);
    grid->setFooterSummary(QStringLiteral("SASE_NO"), SummaryKind::Count, QStringLiteral("0"));
    grid->setGroupSummary(QStringLiteral("SASE_NO"), SummaryKind::Count, QStringLiteral("0"));
    // Groups by campaign code and, within it, by dealer name; the chassis count is shown for each
    // group as well as in the footer.
    grid->groupBy({QStringLiteral("KAMP_KOD"), QStringLiteral("SER_ADI")});

    edKampKod = new QLineEdit(this);
    edKampKod->setObjectName(QStringLiteral("edKampKod"));
    cbModel = new QComboBox(this);
    cbModel->setObjectName(QStringLiteral("cbModel"));
    FillComboFromSql(cbModel, QStringLiteral("SELECT DISTINCT MODEL, MODEL AS ADI FROM MODEL WHERE COALESCE(MODEL, '') <> '' ORDER BY 1"));
    // The blank first entry stands for all models. Qt keeps the current item when one is inserted
    // before it, so the selection has to be set to the blank entry explicitly.
    cbModel->insertItem(0, QString(), QString());
    cbModel->setCurrentIndex(0);
    deTarih1 = OptionalDateBox(this, "deTarih1");
    deTarih2 = OptionalDateBox(this, "deTarih2");
    chkGenislet = new QCheckBox(QStringLiteral("Genişlet"), this);
    chkGenislet->setObjectName(QStringLiteral("chkGenislet"));
    btnListele = ActionButton(this, "btnListele", QStringLiteral("Listele"), [this] { listele(); });

    auto *filter = new QHBoxLayout;
    filter->addWidget(new QLabel(QStringLiteral("Kampanya Kodu"), this));
    filter->addWidget(edKampKod);
    filter->addWidget(new QLabel(QStringLiteral("Ana Model"), this));
    filter->addWidget(cbModel);
    filter->addWidget(new QLabel(QStringLiteral("Tarih Aralığı"), this));
    filter->addWidget(deTarih1);
    filter->addWidget(deTarih2);
    filter->addWidget(btnListele);
    filter->addStretch();
    contentLayout()->addLayout(filter);
    contentLayout()->addWidget(grid, 1);
    // The check box is read when the button is pressed, so its state at that moment decides how
    // the grid is exported.
    btnExcel = addLeftButton("btnExcel", QStringLiteral("&Excele Aktar"),
                             [this] { ExportGrid(QStringLiteral("E"), grid, chkGenislet->isChecked()); });
    buttonBar()->insertWidget(0, chkGenislet);
    btnKapat = addCloseButton();

    connect(edKampKod, &QLineEdit::returnPressed, this, Guarded([this] { listele(); }));
}

// The dataset is first opened here: the constructor just describes the fields, so the grid stays
// empty until the button or the Enter key in the code field starts a search. Closing before
// setting the parameters makes the following open() run the query with the new values.
void TFormBakimKampanya::listele()
{
    QBakim->close();
    QBakim->setParam(QStringLiteral("KOD"), edKampKod->text().trimmed());
    QBakim->setParam(QStringLiteral("MODEL"), cbModel->currentData().toString());
    // A date box holding kNoDate or earlier counts as not filled in and becomes a null date, which
    // switches that limit off in the query.
    const auto day = [](QDateEdit *d) { return d->date() > kNoDate ? QVariant(d->date()) : QVariant(QMetaType::fromType<QDate>()); };
    QBakim->setParam(QStringLiteral("T1"), day(deTarih1));
    QBakim->setParam(QStringLiteral("T2"), day(deTarih2));
    QBakim->open();
}

// Works like ShowTechnicalCampaignStatements: an open window is brought forward, otherwise a new
// one is created as a child of the active modal window, if there is one. A database error while it
// is being built is reported and no window appears.
void ShowMaintenanceCampaignVehicles()
{
    if (tcsRaiseOpen(QStringLiteral("FormBakimKampanya"))) return;
    TFormBakimKampanya *f = nullptr;
    try {
        f = new TFormBakimKampanya(QApplication::activeModalWidget());
    } catch (const DbError &e) {
        ShowFailure(e.message());
        return;
    }
    tcsShowWindow(f);
}
