/*
 * Lists, edits, deletes and reports on service campaigns: a header in MKAMPIE with vehicles
 * (MKAMPIEAY), a part list (PARAMLIST) and planned packages (MKAMPIEBAKIM). The list window joins
 * fixed SQL slots with bound parameters and opens the editor, whose header and three lists are
 * cached datasets tied together by one campaign number. Header changes pass through
 * onHeaderChanged(), which enforces group rights and approval rules, may put a value back, and
 * refreshes the screen. Edits stay in the caches until save() writes them in one transaction: list
 * deletes first, then the header, then the other list changes. A separate window compares fleet
 * turnover over two periods.
 */
#include "workshop/campaigns.h"

#include "core/app/application.h"
#include "core/data/value_lists.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/db/query_helpers.h"
#include "core/db/sql_search.h"
#include "core/dm/data_module.h"
#include "core/excel/excel_reader.h"
#include "core/export/grid_export.h"
#include "core/forms/editor_form.h"
#include "core/forms/form_building.h"
#include "core/forms/message_board.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_view.h"
#include "core/pivot/pivot_view.h"
#include "core/runtime/personnel_code.h"
#include "core/runtime/runtime_state.h"
#include "core/runtime/user_rights.h"
#include "core/services/neighbours.h"
#include "core/ui/check_combo.h"
#include "core/ui/data_editors.h"
#include "core/ui/lookup_helpers.h"
#include "core/ui/ui_service.h"
#include "workshop/packages.h"
#include "workshop/work_order.h"
#include "workshop/workshop_services.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {
QString kmS(const char *s) { return QString::fromUtf8(s); }
}   // namespace

namespace {

// Builds insert and update statements of a table keyed by `keys` over `columns`.
void setWriteSql(Dataset *d, const QString &table, const QStringList &columns, const QStringList &keys, bool withDelete)
{
    // The three texts are built in one pass over the names. For table T with columns SNO, ADI and
    // key SNO the results are "INSERT INTO T (SNO, ADI) VALUES (:SNO, :ADI)" and "UPDATE T SET SNO
    // = :SNO, ADI = :ADI WHERE SNO = :OLD_SNO". Names are joined into the SQL as they stand, so
    // callers pass constants; values travel only as parameters.
    QString vals, sets, where;
    for (const QString &c : columns) {
        vals += (vals.isEmpty() ? QString() : QStringLiteral(", ")) + QLatin1Char(':') + c;
        sets += (sets.isEmpty() ? QString() : QStringLiteral(", ")) + c + QStringLiteral(" = :") + c;
    }
    // The key is matched by its OLD_ parameter, the value the row had when it was read. Because
    // key columns also stand in the SET part, a row whose key was edited is still found under its
    // former key.
    for (const QString &k : keys) where += (where.isEmpty() ? QString() : QStringLiteral(" AND ")) + k + QStringLiteral(" = :OLD_") + k;
    d->setInsertSql(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + columns.join(QStringLiteral(", "))
                    + QStringLiteral(") VALUES (") + vals + QLatin1Char(')'));
    d->setModifySql(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + sets + QStringLiteral(" WHERE ") + where);
    // Without a delete statement the dataset has no way to remove rows. The campaign header is set
    // up so, because DeleteCampaign() must clear its dependent rows along with it.
    if (withDelete) d->setDeleteSql(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE ") + where);
}

// Combines two rights: diger18 says what the user may do and diger19 for which kinds. Listing
// accepts more letters than writing: with diger18 "E" and diger19 "S", kind 0 may be listed but
// not opened in the editor. Kind -1 passes only with the "T" scope, since the "S" and "F" branches
// test for particular kinds.
bool campaignRightFor(int kind, bool listRights)
{
    const QString r18 = CurrentUser.diger18, r19 = CurrentUser.diger19;
    const QString writers = listRights ? QStringLiteral("YEOBA") : QStringLiteral("YBA");
    // The emptiness test has to come first, because contains() is true for an empty string and a
    // user without the right would otherwise pass.
    if (r18.isEmpty() || !writers.contains(r18)) return false;
    if (r19 == QLatin1String("T")) return true;
    if (r19 == QLatin1String("S")) return kind == 0;
    // "F" gives kind 1 in both cases and kind 2 for listing only.
    if (r19 == QLatin1String("F")) return listRights ? (kind == 1 || kind == 2) : kind == 1;
    return false;
}

// The null test stands before the conversion, so a field without a value counts as no date
// whatever IsRealDate() makes of an invalid QDateTime.
bool isRealDate(const QVariant &v) { return !v.isNull() && IsRealDate(v.toDateTime()); }

// A cell of an imported sheet as a number: empty is `empty`, anything else must parse.
bool sheetNumber(const QString &cell, double &out, double empty)
{
    // The result tells whether the cell was usable, and the number goes out through `out`. An
    // empty cell is a success with the caller's default; text that is not a number returns false,
    // which the callers treat in their own way: the vehicle import leaves the field alone, the
    // part import rejects the row.
    const QString t = cell.trimmed();
    if (t.isEmpty()) {
        out = empty;
        return true;
    }
    bool ok = false;
    // A decimal comma is accepted by turning it into a point, so "12,5" gives 12.5. Thousands
    // separators are not: "1.234,50" becomes "1.234.50", which does not parse.
    out = QString(t).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok;
}

// Opens the sheet the user picks; empty rows when cancelled. Read errors go to the caller.
bool readSheet(QVector<QStringList> &rows)
{
    const QString file = Ui().openFileName(kmS("Excel Dosyası Seçiniz"), QString(), QStringLiteral("Excel|*.xls"));
    if (file.isEmpty()) return false;
    // A file that cannot be read is reported here and ends in false just like a cancelled choice,
    // so the importers only need to stop. `rows` is assigned only after a complete read.
    try {
        rows = ExcelReader::readFirstSheet(file);
    } catch (const ExcelError &e) {
        ShowFailure(e.message());
        return false;
    }
    return true;
}

// QStringList::value() gives an empty string for an index past the end, so a sheet row with fewer
// columns than expected reads as having empty cells there.
QString cell(const QStringList &row, int i) { return row.value(i).trimmed(); }

} // namespace

// ================================================================= rules

CampaignScreen CampaignScreenRules(const QString &group, int type, int detayli)
{
    // A pure function of three header fields, so the display rules can be read without the form;
    // applyScreenRules() carries them over to the widgets. Example: group "Y", type 2, detayli 1
    // gives the part list tab, the vehicles tab, read-only support rates and the ERP approval
    // panel, while the model list is disabled and the package code hidden.
    CampaignScreen s;
    s.packageCode = type == 1;
    s.partListTab = type == 2 || type == 3;
    // The tab control as a whole is shown when at least one list is of use: the vehicles for a
    // vehicle-based campaign, the part list for types 2 and 3. A type 2 campaign with detayli 0
    // therefore shows the tabs but not the vehicles tab.
    s.detailGrids = detayli == 1 || type == 2 || type == 3;
    s.vehiclesTab = detayli == 1;
    s.modelListEnabled = detayli == 0;
    s.taxNoVisible = group == QLatin1String("B");
    s.typeVisible = group != QLatin1String("B");
    s.supportReadOnly = group == QLatin1String("Y") && detayli == 1;
    s.preApproval = group == QLatin1String("H");
    // Group "Y" needs this approval only when the campaign is vehicle-based, while "B" and "H"
    // need it in either case. The STATU branch of onHeaderChanged() uses the same condition before
    // it lets a campaign become active, so the two have to be changed together.
    s.erpApproval = group == QLatin1String("B") || group == QLatin1String("H") || (group == QLatin1String("Y") && detayli == 1);
    return s;
}

// Turns the two criteria texts into query numbers and band captions. Year 2024 with month 3 gives
// "2024/3" and "2024/2"; month 1 gives "2024/1" and "2023/12"; no month gives "2024" and "2023". A
// year that is not an integer throws DbError, so the caller stops before it has changed its grids
// or queries.
FleetPeriods FleetPeriodNames(const QString &yearText, const QString &monthText)
{
    FleetPeriods p;
    bool ok = false;
    p.year = yearText.trimmed().toInt(&ok);
    if (!ok) throw DbError(QStringLiteral("'") + yearText + kmS("' geçerli bir tamsayı değil"));
    int month = 0;
    bool mok = false;
    const int m = monthText.trimmed().toInt(&mok);
    // Only a plain 1 to 12 is a month. Any other text, such as the yearly entry, "13" or "03"
    // (which does not equal "3"), leaves 0, and 0 means the whole year.
    if (mok && m >= 1 && m <= 12 && monthText.trimmed() == QString::number(m)) month = m;
    p.month = month;
    if (month == 0) {
        p.period1 = QString::number(p.year);
        p.period2 = QString::number(p.year - 1);
    } else {
        p.period1 = QString::number(p.year) + QLatin1Char('/') + QString::number(month);
        p.period2 = month == 1 ? QString(QString::number(p.year - 1) + QStringLiteral("/12"))
                               : QString(QString::number(p.year) + QLatin1Char('/') + QString::number(month - 1));
    }
    return p;
}

// Returns the reason why the campaign has to stay, or an empty string when it may be deleted. The
// tests go from the campaign's own approval status to its use elsewhere, and the first hit decides
// the message.
QString CampaignDeleteRefusal(double campaignNo)
{
    const int onay =
        SelectValue(QStringLiteral("SELECT COALESCE(ONAY_STATU, 0) FROM MKAMPIE WHERE SNO = :SNO"), {{"SNO", campaignNo}}, 0)
            .toInt();
    // Status 10 is the one requestErpApproval() sets, so a campaign is kept from the moment its
    // approval is requested, and also after a rejection (40).
    if (onay >= 10) return kmS("Kampanya sap onayına gönderilmiş, silinemez!");
    if (SelectValue(QStringLiteral("SELECT count(*) FROM ISEMRI WHERE KAMPIE_NO = :SNO"), {{"SNO", campaignNo}}, 0).toInt() > 0)
        return kmS("Kampanya iş emirlerinde kullanılmış, silinemez!");
    // MKAMPEXM need not exist in every database. to_regclass() gives NULL for an unknown table
    // instead of an error, and the && then keeps the count, which would fail, from running.
    if (!SelectValue(QStringLiteral("SELECT to_regclass('MKAMPEXM')::text"), {}, {}).isNull()
        && SelectValue(QStringLiteral("SELECT count(*) FROM MKAMPEXM WHERE EX_KAMPNO = :SNO"), {{"SNO", campaignNo}}, 0).toInt()
               > 0)
        return kmS("Kampanya ekstrelerinde kullanılmış, silinemez!");
    return {};
}

// Shows the refusal itself, so a caller only needs the result to know whether to reload its list.
// The caller asks the user for confirmation; nothing is asked here.
bool DeleteCampaign(double campaignNo)
{
    const QString why = CampaignDeleteRefusal(campaignNo);
    if (!why.isEmpty()) {
        ShowError(why);
        return false;
    }
    // The dependent rows go before the header, and commit() comes last, so the campaign disappears
    // with its lists or not at all. A new table that hangs on the campaign number needs its own
    // delete here.
    Transaction t(MainConnection());
    ExecSql(QStringLiteral("DELETE FROM MKAMPIEBAKIM WHERE SNO = :SNO"), {{"SNO", campaignNo}});
    // PARAMLIST is a shared table: the part rows of a campaign are the ones with BAYI 'ZZ' and
    // KEY3 '_SRV_KAMP', and KEY2 holds the campaign number as an int. Dropping one of the three
    // conditions would delete rows that belong to something else.
    ExecSql(QStringLiteral("DELETE FROM PARAMLIST WHERE BAYI = 'ZZ' AND KEY3 = '_SRV_KAMP' AND KEY2 = :SNO"),
            {{"SNO", int(campaignNo)}});
    ExecSql(QStringLiteral("DELETE FROM MKAMPIEAY WHERE SNO = :SNO"), {{"SNO", campaignNo}});
    ExecSql(QStringLiteral("DELETE FROM MKAMPIE WHERE SNO = :SNO"), {{"SNO", campaignNo}});
    t.commit();
    return true;
}

// ================================================================= editor

namespace {
// These are the header columns that save() writes. The query reads every column of the table, so a
// column missing here is shown but not stored: ONAY_DATE, ONAY_CEVAP_PER and ONAY_CEVAP_NOT, for
// instance, are displayed in the approval panel and keep their database values on saving.
const QStringList kHeaderColumns{
    QStringLiteral("SNO"), QStringLiteral("ADI"), QStringLiteral("ACIKLAMA"), QStringLiteral("ORG_TIP"), QStringLiteral("ALT_TIP"),
    QStringLiteral("KAMP_TIP"), QStringLiteral("OZEL_KOD"), QStringLiteral("STATU"), QStringLiteral("DETAYLI"), QStringLiteral("KOSUL"),
    QStringLiteral("SIPARIS"), QStringLiteral("IE_GRUP"), QStringLiteral("MODEL"), QStringLiteral("MODEL_YILI"),
    QStringLiteral("KAMPBASTRH"), QStringLiteral("KAMPSONTRH"), QStringLiteral("TES_TRH1"), QStringLiteral("TES_TRH2"),
    QStringLiteral("SERVIS_KOD"), QStringLiteral("GRUP"), QStringLiteral("SONKM"), QStringLiteral("MASRAF_YERI"),
    QStringLiteral("PROSEDUR_TRH"), QStringLiteral("FILO_SOR_ADI"), QStringLiteral("FILO_SOR_TEL"), QStringLiteral("PAKET_KOD"),
    QStringLiteral("PAKET_NO"), QStringLiteral("ISK_ISC"), QStringLiteral("ISK_YP"), QStringLiteral("ISK_DGR1"),
    QStringLiteral("MER_FAT_ISC"), QStringLiteral("MER_FAT_YP"), QStringLiteral("MER_FAT_DGR1"), QStringLiteral("ISK_YOL"),
    QStringLiteral("MER_FAT_YOL"), QStringLiteral("ISK_DGR2"), QStringLiteral("MER_FAT_DGR2"), QStringLiteral("ONAY_STATU"),
    QStringLiteral("ONAY_MALIYET"), QStringLiteral("ONAY_TALEP_PER"), QStringLiteral("ON_ONAY_STATU"),
    QStringLiteral("ON_ONAY_PER"), QStringLiteral("ON_ONAY_TRH"), QStringLiteral("ON_ONAY_NOT"), QStringLiteral("UPD_USER"),
    QStringLiteral("UPD_DATE")};

// The same rule for vehicles: the YAP_ columns, which tell where and when the campaign was carried
// out, are read and shown but left out here, so saving the editor does not overwrite them.
const QStringList kVehicleColumns{
    QStringLiteral("SNO"), QStringLiteral("SASE_NO"), QStringLiteral("PLAKA"), QStringLiteral("MODEL"), QStringLiteral("ARC_MODEL_KODU"),
    QStringLiteral("ARC_MODEL_ADI"), QStringLiteral("ARC_MODEL_TRH"), QStringLiteral("MARKA"), QStringLiteral("CARI_KOD"),
    QStringLiteral("BAYI_KOD"), QStringLiteral("HEDEF_BAYI"), QStringLiteral("FIRMA_ADI"), QStringLiteral("KART_ID"),
    QStringLiteral("ISEMRINO"), QStringLiteral("BASTRH"), QStringLiteral("BITTRH"), QStringLiteral("ALISTRH"), QStringLiteral("BASKM"),
    QStringLiteral("BITKM"), QStringLiteral("ONAY"), QStringLiteral("ONAY_STATU"), QStringLiteral("ONAY_PER"), QStringLiteral("ONAY_TRH"),
    QStringLiteral("ONAY_ACIKLAMA"), QStringLiteral("UPD_USER"), QStringLiteral("UPD_DATE")};
} // namespace

// The order of the steps matters. Datasets and their event handlers come first, then the widgets
// bound to them, then the header row, whose number feeds the three lists; the list grids are built
// after their queries are open, as they need the fields. The change handlers are connected last,
// so loading a campaign or filling a new one does not count as user input.
TFormKampIEYaz::TFormKampIEYaz(int kind, double number, QWidget *parent) : EditorDialog(parent), m_kind(kind)
{
    setObjectName(QStringLiteral("FormKampIEYaz"));
    setWindowTitle(kind == 1   ? kmS("Servis Filo Kampanyası")
                   : kind == 2 ? kmS("Banko Satış Kampanyası")
                               : kmS("Servis Kampanyası"));

    QKamp = new Dataset(this);
    QKamp->setObjectName(QStringLiteral("QKamp"));
    QKamp->setSql(QStringLiteral("SELECT * FROM MKAMPIE WHERE SNO = :SNO"));
    // No delete statement is set for the header: a campaign is removed only through
    // DeleteCampaign().
    setWriteSql(QKamp, QStringLiteral("MKAMPIE"), kHeaderColumns, {QStringLiteral("SNO")}, false);
    QKamp->setCachedUpdates(true);
    QKamp->setParam(QStringLiteral("SNO"), number);
    // The fields are described before the query is opened, because the settings below, and the
    // editors that build() binds, need them while there is no row yet.
    QKamp->describeFields();
    QKamp->field(QStringLiteral("ORG_TIP")).setRequired(true).setDisplayLabel(QStringLiteral("Organizasyon"));
    QKamp->field(QStringLiteral("ALT_TIP")).setRequired(true).setDisplayLabel(QStringLiteral("Kampanya Grubu"));
    // Read-only stops the editors bound to the field, not this class: SNO and DETAYLI are filled
    // in by onNewRecord, and the approval methods set the status fields with setValue().
    QKamp->field(QStringLiteral("SNO")).setReadOnly(true);
    QKamp->field(QStringLiteral("DETAYLI")).setReadOnly(true);
    for (const char *f : {"ONAY_STATU", "ONAY_MALIYET", "ONAY_DATE", "ONAY_CEVAP_PER", "ONAY_CEVAP_NOT", "ON_ONAY_STATU", "ON_ONAY_TRH"})
        QKamp->field(QLatin1String(f)).setReadOnly(true);
    QKamp->field(QStringLiteral("ALT_TIP")).setDefaultValue(QVariant());

    QArac = new Dataset(this);
    QArac->setObjectName(QStringLiteral("QArac"));
    QArac->setSql(QStringLiteral("SELECT * FROM MKAMPIEAY WHERE SNO = :SNO ORDER BY SASE_NO"));
    setWriteSql(QArac, QStringLiteral("MKAMPIEAY"), kVehicleColumns, {QStringLiteral("SNO"), QStringLiteral("SASE_NO")}, true);
    QParca = new Dataset(this);
    QParca->setObjectName(QStringLiteral("QParcaListe"));
    QParca->setSql(QStringLiteral("SELECT * FROM PARAMLIST WHERE BAYI = 'ZZ' AND KEY3 = '_SRV_KAMP' AND KEY2 = :KEY2 ORDER BY KEY1"));
    QParca->setInsertSql(QStringLiteral("INSERT INTO PARAMLIST (BAYI, KEY1, KEY2, KEY3, TEXT1, TEXT2, NUM1, NUM2, NUM3) "
                                        "VALUES (:BAYI, :KEY1, :KEY2, :KEY3, :TEXT1, :TEXT2, :NUM1, :NUM2, :NUM3)"));
    // Part rows are found by PRM_ID, which the insert leaves out. KEY1 to KEY3 are missing from
    // the update, so a stored part row keeps its place and its campaign.
    QParca->setModifySql(QStringLiteral("UPDATE PARAMLIST SET TEXT1 = :TEXT1, TEXT2 = :TEXT2, NUM1 = :NUM1, NUM2 = :NUM2, "
                                        "NUM3 = :NUM3 WHERE PRM_ID = :OLD_PRM_ID"));
    QParca->setDeleteSql(QStringLiteral("DELETE FROM PARAMLIST WHERE PRM_ID = :OLD_PRM_ID"));
    QBakim = new Dataset(this);
    QBakim->setObjectName(QStringLiteral("QBakim"));
    QBakim->setSql(QStringLiteral("SELECT * FROM MKAMPIEBAKIM WHERE SNO = :SNO ORDER BY SASE_NO, BAKIM_KM"));
    // The chassis number and the kilometres are part of the key, so a vehicle can have several
    // planned packages but only one for a given BAKIM_KM.
    setWriteSql(QBakim, QStringLiteral("MKAMPIEBAKIM"),
                {QStringLiteral("SNO"), QStringLiteral("SASE_NO"), QStringLiteral("BAKIM_KM"), QStringLiteral("PAKET_NO"),
                 QStringLiteral("ODE_TUTAR")},
                {QStringLiteral("SNO"), QStringLiteral("SASE_NO"), QStringLiteral("BAKIM_KM")}, true);
    for (Dataset *d : {QArac, QParca, QBakim}) d->setCachedUpdates(true);

    QPaketler = new Dataset(this);
    QPaketler->setObjectName(QStringLiteral("QPaketler"));
    // The first condition leaves the result empty for a campaign without a package code, since a
    // starts-with pattern made from an empty text would match the packages of other campaigns.
    QPaketler->setSql(QStringLiteral("SELECT IPNO, ADI, KM, TUTAR, MODEL, KAMP_KOD FROM IPAKET "
                                     "WHERE :PAKET_KOD <> '' AND KAMP_KOD LIKE :PATTERN ORDER BY IPNO"));
    QPaketler->setReadOnly(true);
    QPersonel = new Dataset(this);
    QPersonel->setSql(QStringLiteral("SELECT PERS_ID, PERS_NAME FROM PERSONEL ORDER BY PERS_NAME"));
    QPersonel->setReadOnly(true);
    QPersonel->open();

    // Numbering and the kind's default for a new campaign.
    QKamp->onNewRecord = [this](Dataset &d) {
        // The number is drawn when the new record is created, not on saving, because the list rows
        // need it as their key while they are still cached. A counter value of 25 gives campaign
        // 1025. A new campaign that is cancelled leaves its number unused.
        d.setValue(QStringLiteral("SNO"), NextCounter(QStringLiteral("NEWMKAMP"), QStringLiteral("YENINO")) + 1000);
        // Only kind 0 starts as a campaign without a vehicle list; kinds 1 and 2 start
        // vehicle-based. The field is read-only in the editor, so this choice stays with the
        // campaign.
        d.setValue(QStringLiteral("DETAYLI"), m_kind == 0 ? 0 : 1);
        d.setValue(QStringLiteral("STATU"), 0);
        d.setValue(QStringLiteral("KAMP_TIP"), 0);
        d.setValue(QStringLiteral("ONAY_STATU"), 0);
        if (m_kind == 2) d.setValue(QStringLiteral("ALT_TIP"), QStringLiteral("B"));
    };
    QKamp->beforePost = [](Dataset &d) {
        d.setValue(QStringLiteral("UPD_USER"), CurrentUser.login);
        d.setValue(QStringLiteral("UPD_DATE"), ServerNow());
    };
    QArac->onNewRecord = [this](Dataset &d) { d.setValue(QStringLiteral("SNO"), campaignNo()); };
    QArac->beforePost = [](Dataset &d) {
        // The number may be left out, but when given it must have 10 or 11 characters. The check
        // throws, so the row stays unposted; the vehicle import runs the same test over its sheet
        // beforehand so as not to fail halfway.
        const QString kart = d.field(QStringLiteral("KART_ID")).asString().trimmed();
        if (!kart.isEmpty() && kart.size() != 10 && kart.size() != 11)
            throw DbError(kmS("Vergi/Kimlik No 10/11 hane olmalıdır!"));
        // Only a changed row is stamped here; for an appended one these two columns are left
        // unset.
        if (d.state() == Dataset::Edit) {
            d.setValue(QStringLiteral("UPD_USER"), CurrentUser.login);
            d.setValue(QStringLiteral("UPD_DATE"), ServerNow());
        }
        // The approver and the time are stamped only when the status turns to 1. Comparing with
        // the old value keeps a later edit of another column from replacing the person who
        // approved. A user without a personnel number leaves ONAY_PER as it is but still sets the
        // time.
        if (d.field(QStringLiteral("ONAY_STATU")).asInteger() == 1 && d.field(QStringLiteral("ONAY_STATU")).oldValue().toInt() != 1) {
            int per = 0;
            if (UserPersonnelNumber(per)) d.setValue(QStringLiteral("ONAY_PER"), per);
            d.setValue(QStringLiteral("ONAY_TRH"), ServerNow());
        }
    };
    QParca->onNewRecord = [this](Dataset &d) {
        d.setValue(QStringLiteral("BAYI"), QStringLiteral("ZZ"));
        d.setValue(QStringLiteral("KEY3"), QStringLiteral("_SRV_KAMP"));
        d.setValue(QStringLiteral("KEY2"), int(campaignNo()));
        // Part rows get running numbers. maxPartKey() looks at the cached rows too, so several
        // rows added before one save receive different numbers.
        d.setValue(QStringLiteral("KEY1"), maxPartKey() + 1);
    };
    QBakim->onNewRecord = [this](Dataset &d) {
        d.setValue(QStringLiteral("SNO"), campaignNo());
        // A planned package takes the chassis of the vehicle that is current in the other list,
        // which is why newPackageRow() wants a current vehicle. The field is read-only in the grid
        // and cannot be corrected there.
        if (QArac->hasCurrentRow()) d.setValue(QStringLiteral("SASE_NO"), QArac->value(QStringLiteral("SASE_NO")));
    };

    build();
    QKamp->open();
    // A number that is zero, negative or no longer in the table leads to a new campaign. Reopening
    // with -1 gives an empty result set to append to, and append() runs onNewRecord, which draws
    // the real number.
    if (QKamp->isEmpty() || number <= 0) {
        QKamp->close();
        QKamp->setParam(QStringLiteral("SNO"), -1.0);
        QKamp->open();
        QKamp->append();
    }
    // Read back from the row rather than taken from the argument, because a new campaign has only
    // just received its number. The lists must not be opened before this point.
    const double no = QKamp->value(QStringLiteral("SNO")).toDouble();
    for (Dataset *d : {QArac, QBakim}) d->setParam(QStringLiteral("SNO"), no);
    QParca->setParam(QStringLiteral("KEY2"), int(no));
    for (Dataset *d : {QArac, QParca, QBakim}) d->open();
    buildLists();
    // The accepted values of the two guarded fields. onHeaderChanged() puts them back when it
    // refuses a change, so they have to be loaded before the handler is connected.
    m_lastGroup = QKamp->value(QStringLiteral("ALT_TIP")).toString();
    m_lastStatu = QKamp->value(QStringLiteral("STATU")).toInt();
    syncModelList();
    refreshPackages();
    ApplyUserOrgType(cbOrg);
    applyScreenRules();
    tabs->setCurrentWidget(tabArac);
    connect(QKamp, &Dataset::fieldValueChanged, this, [this](Field *f) {
        // While revert() puts a value back, its own change signal arrives here and is ignored;
        // otherwise the restored value would be checked and processed as if the user had entered
        // it.
        if (f && !m_reverting) {
            const QString name = f->name();
            RunGuarded([this, name] { onHeaderChanged(name); });
        }
    });
    // Posting, editing or cancelling in one of the four datasets can alter what the approval
    // buttons may do, so they are recomputed on each change of state.
    for (Dataset *d : {QKamp, QArac, QParca, QBakim})
        connect(d, &Dataset::stateChanged, this, [this] { updateApprovalButtons(); });
}

// Zero when the header is closed, so callers need no check of their own.
double TFormKampIEYaz::campaignNo() const { return QKamp->isActive() ? QKamp->value(QStringLiteral("SNO")).toDouble() : 0; }

int TFormKampIEYaz::maxPartKey() const
{
    // The larger of two maxima plus one becomes the next number. With cached rows 1 to 4 and a
    // stored maximum of 6 the method returns 6 and the new row gets 7; with nothing in either
    // place it returns 0 and the first row gets 1.
    int m = 0;
    for (int r = 0; r < QParca->recordCount(); ++r) m = qMax(m, QParca->rowValue(r, QStringLiteral("KEY1")).toInt());
    // Rows stored by others since the list was read count too.
    m = qMax(m,
             SelectValue(QStringLiteral("SELECT COALESCE(max(KEY1), 0) FROM PARAMLIST WHERE BAYI = 'ZZ' AND KEY3 = '_SRV_KAMP' "
                                        "AND KEY2 = :KEY2"),
                         {{"KEY2", int(campaignNo())}}, 0)
                 .toInt());
    return m;
}

// Creates the header form, the rates, the two approval panels and the buttons, all bound to QKamp.
// It runs before the header row is loaded, so nothing in it may depend on field values. The tab
// control stays empty until buildLists(), which needs the opened list queries.
void TFormKampIEYaz::build()
{
    QVBoxLayout *lay = contentLayout();
    auto *head = new QWidget(this);
    auto *g = new QGridLayout(head);
    g->setContentsMargins(0, 0, 0, 0);
    int row = 0, col = 0;
    // Lays caption and editor side by side, four pairs to a grid row. PAKET_KOD, the 19th pair,
    // lands in row 4, columns 4 and 5, and leaves `col` at 6, which is where its button goes.
    // Inserting or removing a field shifts everything after it.
    auto place = [&](const QString &caption, QWidget *w, QLabel **lbl = nullptr) {
        if (col >= 8) {
            ++row;
            col = 0;
        }
        auto *l = new QLabel(caption, head);
        g->addWidget(l, row, col);
        g->addWidget(w, row, col + 1);
        col += 2;
        if (lbl) *lbl = l;
        return l;
    };
    auto edit = [&](const char *field, const QString &caption, QLabel **lbl = nullptr) {
        auto *e = new DBEdit(head);
        e->setObjectName(QStringLiteral("ed") + QLatin1String(field));
        e->setDataBinding(QKamp, QLatin1String(field));
        place(caption, e, lbl);
        return e;
    };
    auto date = [&](const char *field, const QString &caption) {
        auto *e = new DBDateEdit(head);
        e->setObjectName(QStringLiteral("ed") + QLatin1String(field));
        e->setDataBinding(QKamp, QLatin1String(field));
        place(caption, e);
        return e;
    };
    auto check = [&](const char *field, const QString &caption) {
        auto *c = new DBCheckBox(head);
        // The object name is more than a label: revert() finds the box of a refused field by "cb"
        // plus the field name. combo() follows the same rule, so a renamed box would go on showing
        // the refused value.
        c->setObjectName(QStringLiteral("cb") + QLatin1String(field));
        c->setText(caption);
        c->setValues(1, 0);
        c->setDataBinding(QKamp, QLatin1String(field));
        if (col >= 8) {
            ++row;
            col = 0;
        }
        // A check box carries its own text, so it takes the editor column and leaves the caption
        // column empty, which keeps it in line with the editors above.
        g->addWidget(c, row, col + 1);
        col += 2;
        return c;
    };
    auto combo = [&](const char *field, const QString &caption, const QString &list, QLabel **lbl = nullptr) {
        auto *c = new DBComboBox(head);
        c->setObjectName(QStringLiteral("cb") + QLatin1String(field));
        c->setValueList(list);
        c->setDataBinding(QKamp, QLatin1String(field));
        place(caption, c, lbl);
        return c;
    };
    ValueLists &v = ValueLists::instance();
    // The value lists belong to the whole application. Each is put in only when it is missing, so
    // a list that is already registered under the name is used as it stands.
    if (!v.find(QStringLiteral("cxKampTip")))
        v.put(QStringLiteral("cxKampTip"), ValueLists::pairs({{0, QStringLiteral("Genel")},
                                                              {1, kmS("Bakım Paketine Kampanya")},
                                                              {2, kmS("Parça Listesine Kampanya")},
                                                              {3, kmS("Parça Listesi Harici Kampanya")},
                                                              {4, kmS("Bakım Anlaşması")}}));
    // The status codes of the ERP approval: 10 is set by the request button and 30 is the one that
    // allows activation. The pre-approval list further down has the same five codes, but its field
    // and its course are separate.
    if (!v.find(QStringLiteral("cxKampOnay")))
        v.put(QStringLiteral("cxKampOnay"), ValueLists::pairs({{0, QStringLiteral("-")},
                                                               {10, kmS("Onaya Gönder")},
                                                               {20, kmS("Onaya Gönderildi")},
                                                               {30, kmS("Onaylandı")},
                                                               {40, QStringLiteral("Red")}}));
    if (!v.find(QStringLiteral("cxKampOnOnay")))
        v.put(QStringLiteral("cxKampOnOnay"), ValueLists::pairs({{0, QStringLiteral("Taslak")},
                                                                 {10, kmS("Onaya Gönder")},
                                                                 {20, kmS("Onay Bekliyor")},
                                                                 {30, kmS("Onaylandı")},
                                                                 {40, QStringLiteral("Red")}}));
    if (!v.find(QStringLiteral("cxKampOzelKod")))
        v.put(QStringLiteral("cxKampOzelKod"),
              ValueLists::pairs({{QString(), QString()}, {QStringLiteral("EDK2020"), kmS("Eve Dönüş 2020")}}));

    edit("SNO", kmS("Kamp.Sıra No"));
    edit("ADI", kmS("Kampanya Adı"));
    cbOrg = combo("ORG_TIP", QStringLiteral("Organizasyon"), QStringLiteral("cxOrg"));
    cbGrup = combo("ALT_TIP", QStringLiteral("Kampanya Grup"), QStringLiteral("cxRepSerKampGrup"));
    cbTip = combo("KAMP_TIP", QStringLiteral("Kamp. Tip"), QStringLiteral("cxKampTip"), &lblTip);
    edTaxNo = edit("GRUP", kmS("Müşteri Vergi No"), &lblTaxNo);
    combo("OZEL_KOD", kmS("Özel Kod"), QStringLiteral("cxKampOzelKod"));
    edit("ACIKLAMA", kmS("Açıklama"));
    date("KAMPBASTRH", QStringLiteral("Kampanya Tarihi"));
    date("KAMPSONTRH", QString());
    date("TES_TRH1", kmS("Araç Teslim Tarihi"));
    date("TES_TRH2", QString());
    edit("SERVIS_KOD", QStringLiteral("Uygulayacak Bayi"));
    edit("SONKM", QStringLiteral("Maksimum KM"));
    edit("MASRAF_YERI", QStringLiteral("Masraf Yeri"));
    date("PROSEDUR_TRH", kmS("Güncel Prosedür Trh"));
    edit("FILO_SOR_ADI", QStringLiteral("Filo Sorumlusu/Tel"));
    auto *tel = edit("FILO_SOR_TEL", QString());
    tel->setInputMask(QStringLiteral("(999)999 9999;_"));
    edPaketKod = edit("PAKET_KOD", kmS("Bakım Paketi Kodu"), &lblPaketKod);
    btnPaketSec = ActionButton(head, "btnPaketSec", kmS("Seç"), [this] { pickCampaignPackages(); });
    g->addWidget(btnPaketSec, row, col);
    col += 1;
    ++row;
    col = 0;
    check("STATU", QStringLiteral("Aktif"));
    check("DETAYLI", kmS("Filo/Şase Bazlı"));
    check("KOSUL", kmS("Tek Sefer Katılım Hakkı"));
    check("SIPARIS", kmS("Sipariş Zorunlu"));
    auto *hasar = new DBCheckBox(head);
    hasar->setObjectName(QStringLiteral("cbIE_GRUP"));
    hasar->setText(kmS("Hasar/Kaza Hariç"));
    // Ticked stores "H" and unticked stores NULL, unlike the other boxes with their 1 and 0; this
    // is why the box is set up by hand and not through check().
    hasar->setValues(QStringLiteral("H"), QVariant());
    hasar->setDataBinding(QKamp, QStringLiteral("IE_GRUP"));
    if (col >= 8) {
        ++row;
        col = 0;
    }
    g->addWidget(hasar, row, col + 1);
    ++row;
    col = 0;
    clModel = new CheckCombo(head);
    clModel->setObjectName(QStringLiteral("clModel"));
    auto models = OpenQuery(QStringLiteral("SELECT DISTINCT MODEL_KOD, MODEL_AD, MARKA FROM MODELKOD ORDER BY MODEL_KOD"));
    models->open();
    // Code and caption of an item are the same text. syncModelList() ticks items by value and
    // writeModelList() stores captions, so the stored text finds its items again only as long as
    // both stay equal.
    for (models->first(); !models->eof(); models->next())
        clModel->addCheckItem(models->value(QStringLiteral("MODEL_KOD")), models->value(QStringLiteral("MODEL_KOD")).toString());
    place(QStringLiteral("Model"), clModel);
    connect(clModel, &CheckCombo::checkedChanged, this, [this] { RunGuarded([this] { writeModelList(); }); });
    lay->addWidget(head);

    // Discounts and support rates.
    auto *rates = new QGroupBox(kmS("İskonto / Destek Oranları"), this);
    auto *rg = new QGridLayout(rates);
    const QList<std::pair<const char *, const char *>> rateFields{
        {"ISK_ISC", "Müşteri İşçilik İskontosu"}, {"ISK_YP", "Müşteri Yedek Parça İskontosu"}, {"ISK_DGR1", "Müşteri Yağ İskontosu"},
        {"MER_FAT_ISC", "Merkeze Fatura İşçilik Destek %"}, {"MER_FAT_YP", "Merkeze Fatura Y.P. Destek %"},
        {"MER_FAT_DGR1", "Merkeze Fatura Yağ Destek %"}};
    int i = 0;
    for (const auto &[f, c] : rateFields) {
        auto *e = new DBEdit(rates);
        e->setObjectName(QStringLiteral("ed") + QLatin1String(f));
        e->setDataBinding(QKamp, QLatin1String(f));
        // The six rates fill two columns of three. Index 4 goes to row 1, with its label in column
        // 2 and its editor in column 3.
        rg->addWidget(new QLabel(kmS(c), rates), i % 3, (i / 3) * 2);
        rg->addWidget(e, i % 3, (i / 3) * 2 + 1);
        // The support rates are collected so that applyScreenRules() can lock them as a group,
        // while the customer discounts in the first column stay editable.
        if (QByteArray(f).startsWith("MER_")) supportEditors << e;
        ++i;
    }
    btnDestekHesapla = ActionButton(rates, "btnDestekHesapla", kmS("İsk./Destek Hesapla"), [this] { calculateSupport(false); });
    rg->addWidget(btnDestekHesapla, 0, 4);
    auto *approvals = new QHBoxLayout;
    approvals->addWidget(rates, 2);

    pnlOnOnay = new QGroupBox(kmS("Ön Onay"), this);
    pnlOnOnay->setObjectName(QStringLiteral("pnlOnOnay"));
    auto *og = new QGridLayout(pnlOnOnay);
    auto *onDrm = new DBComboBox(pnlOnOnay);
    onDrm->setObjectName(QStringLiteral("cbON_ONAY_STATU"));
    onDrm->setValueList(QStringLiteral("cxKampOnOnay"));
    onDrm->setDataBinding(QKamp, QStringLiteral("ON_ONAY_STATU"));
    og->addWidget(new QLabel(kmS("Ön Onay Drm"), pnlOnOnay), 0, 0);
    og->addWidget(onDrm, 0, 1);
    auto *onPer = new DBLookupCombo(pnlOnOnay);
    onPer->setObjectName(QStringLiteral("cbON_ONAY_PER"));
    onPer->setListSource(QPersonel, QStringLiteral("PERS_ID"), QStringLiteral("PERS_NAME"));
    onPer->setDataBinding(QKamp, QStringLiteral("ON_ONAY_PER"));
    og->addWidget(new QLabel(kmS("Onay Kişi"), pnlOnOnay), 1, 0);
    og->addWidget(onPer, 1, 1);
    auto *onTrh = new DBEdit(pnlOnOnay);
    onTrh->setObjectName(QStringLiteral("edON_ONAY_TRH"));
    onTrh->setDataBinding(QKamp, QStringLiteral("ON_ONAY_TRH"));
    og->addWidget(new QLabel(QStringLiteral("Durum Tarih"), pnlOnOnay), 2, 0);
    og->addWidget(onTrh, 2, 1);
    auto *ob = new QHBoxLayout;
    btnOnOnayIste = AddFormButton(pnlOnOnay, ob, "btnOnOnayIste", kmS("Onay İste"), [this] { preApprovalRequest(); });
    btnOnOnayla = AddFormButton(pnlOnOnay, ob, "btnOnOnayla", QStringLiteral("Onayla"), [this] { preApprovalApprove(); });
    btnOnRet = AddFormButton(pnlOnOnay, ob, "btnOnRet", QStringLiteral("Ret"), [this] { preApprovalReject(); });
    og->addLayout(ob, 3, 0, 1, 2);
    approvals->addWidget(pnlOnOnay, 1);

    pnlSapOnay = new QGroupBox(kmS("Sap Onay Drm"), this);
    pnlSapOnay->setObjectName(QStringLiteral("pnlSapOnay"));
    auto *sg = new QGridLayout(pnlSapOnay);
    auto *sapDrm = new DBComboBox(pnlSapOnay);
    sapDrm->setObjectName(QStringLiteral("cbONAY_STATU"));
    sapDrm->setValueList(QStringLiteral("cxKampOnay"));
    sapDrm->setDataBinding(QKamp, QStringLiteral("ONAY_STATU"));
    sg->addWidget(new QLabel(kmS("Sap Onay Drm"), pnlSapOnay), 0, 0);
    sg->addWidget(sapDrm, 0, 1);
    int sr = 1;
    for (auto [f, c] : {std::pair{"ONAY_MALIYET", "Talep Tutar (TL / Kdv Dahil)"}, std::pair{"ONAY_DATE", "Son Durum Tarih"},
                        std::pair{"ONAY_CEVAP_PER", "Son Durum Kişi"}, std::pair{"ONAY_CEVAP_NOT", "Son Durum Not"}}) {
        auto *e = new DBEdit(pnlSapOnay);
        e->setObjectName(QStringLiteral("ed") + QLatin1String(f));
        e->setDataBinding(QKamp, QLatin1String(f));
        // The answers of the approval are for display only. The editor's own link is locked in
        // addition to the field settings made in the constructor.
        e->link().setReadOnly(true);
        sg->addWidget(new QLabel(kmS(c), pnlSapOnay), sr, 0);
        sg->addWidget(e, sr, 1);
        ++sr;
    }
    btnSapOnayIste = ActionButton(pnlSapOnay, "btnSapOnayIste", kmS("Onay İste"), [this] { requestErpApproval(); });
    sg->addWidget(btnSapOnayIste, sr, 1);
    approvals->addWidget(pnlSapOnay, 1);
    lay->addLayout(approvals);

    // Lists.
    tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("tabs"));
    lay->addWidget(tabs, 1);

    btnServisGiris = addLeftButton("btnServisGiris", kmS("Servis Giriş Geçmişi"), [this] { runReport(0); });
    btnFaturaKalem = addLeftButton("btnFaturaKalem", kmS("Servis Fatura Kalem Raporu"), [this] { runReport(1); });
    btnFaturaPivot = addLeftButton("btnFaturaPivot", kmS("Servis Fatura Pivot Raporu"), [this] { runReport(2); });
    btnFaturaGrafik = addLeftButton("btnFaturaGrafik", kmS("Servis Fatura Grafik"), [this] { runReport(3); });
    btnGelmeyen = addLeftButton("btnGelmeyen", kmS("Servise Gelmeyen Araçlar"), [this] { runReport(4); });
    btnGirisFrekans = addLeftButton("btnGirisFrekans", kmS("Servis Giriş Frekansı"), [this] { runReport(5); });
    btnEkstre = addLeftButton("btnEkstre", kmS("Ekstre Raporu"), [this] { runReport(6); });
    btnGarantiTarihi = addLeftButton("btnGarantiTarihi", kmS("Garanti Tarihi Raporu"), [this] { runReport(7); });
    btnDokuman = addLeftButton("btnDokuman", kmS("Döküman"), [this] { runReport(8); });
    btnSakla = addButton("btnSakla", QStringLiteral("Sakla"), [this] {
        // A failed save leaves the window open with its caches intact, so the user can correct the
        // input and try again. m_done is set only after success; the close rule would otherwise
        // question the closing.
        if (!save()) return;
        m_done = true;
        accept();
    });
    btnVazgec = addButton("btnVazgec", kmS("Vazgeç"), [this] {
        // Unsaved changes are dropped before the window closes, and m_done lets the close rule
        // pass without looking for them again.
        cancelAll();
        m_done = true;
        reject();
    });
    // Every other way out refuses while something is not saved.
    setCloseRule([this] {
        if (m_done || !hasPendingChanges()) return true;
        ShowInfo(kmS("Saklayın yada iptal edin!"));
        return false;
    });
    const NeighbourServices &n = Neighbours();
    // The reports belong to other modules and are reached through optional callbacks. A button
    // whose callback is not set is disabled, and runReport() tests again before it calls.
    btnServisGiris->setEnabled(bool(n.showWorkOrderListReport));
    for (QPushButton *b : {btnFaturaKalem, btnFaturaPivot, btnFaturaGrafik}) b->setEnabled(bool(n.showServiceInvoiceStatistics));
    btnGelmeyen->setEnabled(bool(n.showVehiclesNotInService));
    btnGirisFrekans->setEnabled(bool(n.showServiceCustomers));
    btnEkstre->setEnabled(bool(n.showServiceCampaignStatementReport));
    btnGarantiTarihi->setEnabled(bool(n.pickVehicle));
    btnDokuman->setEnabled(bool(n.showDocuments));
    btnPaketSec->setEnabled(true);
    resize(1280, 900);
}

// Fills the tabs and the package grid. Captions and read-only flags are set on the fields first
// and only then handed to the grid, and showOnly() comes after that; a caption set later on the
// field alone would not reach the grid.
void TFormKampIEYaz::buildLists()
{
    // Vehicles.
    tabArac = new QWidget(tabs);
    auto *al = new QVBoxLayout(tabArac);
    auto *ab = new QHBoxLayout;
    btnAracEkle = AddFormButton(tabArac, ab, "btnAracEkle", kmS("Araç Ekle"), [this] { addVehicle(); });
    btnAracEkle->setEnabled(bool(Neighbours().pickVehicle));
    btnAracSil = AddFormButton(tabArac, ab, "btnAracSil", kmS("Araç Sil"), [this] { deleteVehicle(); });
    btnAracExcel = AddFormButton(tabArac, ab, "btnAracExcel", kmS("Araçları Excelden Al"), [this] { importVehicles(); });
    btnAracExcel->setToolTip(kmS("Model Kodu, Şase, Plaka, Müşteri Adı, Kart Id"));
    btnAracExport = AddFormButton(tabArac, ab, "btnAracExport", kmS("Araçları Excele Aktar"),
                                  [this] { ExportGrid(QStringLiteral("E"), gridArac, true); });
    ab->addStretch(1);
    ab->addWidget(new QLabel(QStringLiteral("Vergi/Kimlik No"), tabArac));
    edTumKartId = new QLineEdit(tabArac);
    edTumKartId->setObjectName(QStringLiteral("edTumKartId"));
    edTumKartId->setMaxLength(11);
    ab->addWidget(edTumKartId);
    btnTumAraclara = AddFormButton(tabArac, ab, "btnTumAraclara", kmS("Tüm Araçlara Ata"), [this] { assignTaxNumber(); });
    al->addLayout(ab);
    gridArac = DatasetGrid(tabArac, "gridArac", QArac, true);
    al->addWidget(gridArac, 1);
    tabs->addTab(tabArac, kmS("Araçlar"));
    SetFieldCaption(QArac, "SASE_NO", "Şase No");
    SetFieldCaption(QArac, "PLAKA", "Plaka");
    SetFieldCaption(QArac, "MODEL", "Ana Model");
    SetFieldCaption(QArac, "ARC_MODEL_KODU", "Model Kodu");
    SetFieldCaption(QArac, "ARC_MODEL_TRH", "Model Yılı");
    SetFieldCaption(QArac, "CARI_KOD", "Cari Kod");
    SetFieldCaption(QArac, "BAYI_KOD", "Kayıt Bayi");
    SetFieldCaption(QArac, "HEDEF_BAYI", "Kampanya Bayisi");
    SetFieldCaption(QArac, "FIRMA_ADI", "Müşteri Adı");
    SetFieldCaption(QArac, "KART_ID", "Vergi/Kimlik No");
    SetFieldCaption(QArac, "BASTRH", "Filo Giriş tarihi");
    SetFieldCaption(QArac, "BITTRH", "Filo Çıkış Tarihi");
    SetFieldCaption(QArac, "ALISTRH", "Araç Alış Tarihi");
    SetFieldCaption(QArac, "BASKM", "Başlangıç Km");
    SetFieldCaption(QArac, "BITKM", "Bitiş Km");
    SetFieldCaption(QArac, "ONAY", "Onay");
    SetFieldCaption(QArac, "ONAY_STATU", "Ekstre Onayı");
    SetFieldCaption(QArac, "YAP_STATU", "Kampanya Yapıldı");
    SetFieldCaption(QArac, "YAP_BAYI", "Kamp.Yapan Bayi");
    SetFieldCaption(QArac, "YAP_IENO", "Kamp Yap.İş Emri");
    SetFieldCaption(QArac, "YAP_TRH", "Kamp Yap.Tarihi");
    // Chassis, plate and model come from the vehicle records through addVehicle() or the import,
    // and the YAP_ and approval stamps are not typed in either; what stays open is the customer,
    // target dealer, kilometre and date columns.
    for (const char *f : {"SNO", "SASE_NO", "PLAKA", "MODEL", "ARC_MODEL_KODU", "YAP_STATU", "YAP_BAYI", "YAP_IENO", "YAP_TRH", "UPD_USER",
                          "UPD_DATE", "ONAY_PER", "ONAY_TRH"})
        QArac->field(QLatin1String(f)).setReadOnly(true);
    ApplyFieldCaptions(gridArac, QArac);
    gridArac->showOnly({QStringLiteral("SASE_NO"), QStringLiteral("PLAKA"), QStringLiteral("MODEL"), QStringLiteral("ARC_MODEL_KODU"),
                        QStringLiteral("FIRMA_ADI"), QStringLiteral("KART_ID"), QStringLiteral("HEDEF_BAYI"), QStringLiteral("BASKM"),
                        QStringLiteral("BITKM"), QStringLiteral("BASTRH"), QStringLiteral("BITTRH"), QStringLiteral("ONAY"),
                        QStringLiteral("ONAY_STATU"), QStringLiteral("YAP_STATU"), QStringLiteral("YAP_BAYI"),
                        QStringLiteral("YAP_IENO"), QStringLiteral("YAP_TRH")});
    gridArac->setFooterVisible(true);
    // The count of vehicles is the sum of the ONAY column. Vehicles added or imported get ONAY 1,
    // so clearing the flag takes a vehicle out of the footer, just as requestErpApproval() leaves
    // it out of the cost.
    gridArac->setFooterSummary(QStringLiteral("ONAY"), SummaryKind::Sum, kmS("Araç Adet: 0"));
    gridArac->setColumnWidth(QStringLiteral("ONAY"), 110);

    // Part list.
    tabParca = new QWidget(tabs);
    auto *pl = new QVBoxLayout(tabParca);
    auto *pb = new QHBoxLayout;
    btnParcaExcel = AddFormButton(tabParca, pb, "btnParcaExcel", kmS("Parçaları Excelden Al"), [this] { importParts(); });
    btnParcaExcel->setToolTip(kmS("Parça Kodu, Parça Adı, Fiyat"));
    btnParcaYeni = AddFormButton(tabParca, pb, "btnParcaYeni", kmS("Satır Ekle"), [this] { newPartRow(); });
    btnParcaSil = AddFormButton(tabParca, pb, "btnParcaSil", kmS("Satır Sil"), [this] { deletePartRow(); });
    pb->addStretch(1);
    pl->addLayout(pb);
    gridParca = DatasetGrid(tabParca, "gridParcaListe", QParca, true);
    pl->addWidget(gridParca, 1);
    tabs->addTab(tabParca, kmS("Parça Listesi"));
    SetFieldCaption(QParca, "KEY1", "SıraNo");
    SetFieldCaption(QParca, "TEXT1", "Parça Kodu");
    SetFieldCaption(QParca, "TEXT2", "Parça Adı");
    SetFieldCaption(QParca, "NUM1", "Fiyat", "#,##0.00");
    SetFieldCaption(QParca, "NUM2", "İskonto %");
    SetFieldCaption(QParca, "NUM3", "Destek %");
    QParca->field(QStringLiteral("KEY1")).setReadOnly(true);
    ApplyFieldCaptions(gridParca, QParca);
    gridParca->showOnly({QStringLiteral("KEY1"), QStringLiteral("TEXT1"), QStringLiteral("TEXT2"), QStringLiteral("NUM1"),
                         QStringLiteral("NUM2"), QStringLiteral("NUM3")});

    // Planned packages.
    tabBakim = new QWidget(tabs);
    auto *bl = new QVBoxLayout(tabBakim);
    auto *bb = new QHBoxLayout;
    btnBakimYeni = AddFormButton(tabBakim, bb, "btnBakimYeni", kmS("Satır Ekle"), [this] { newPackageRow(); });
    btnBakimPaketNo = AddFormButton(tabBakim, bb, "btnBakimPaketNo", QStringLiteral("Paket No"), [this] { pickPackageForRow(); });
    btnBakimSil = AddFormButton(tabBakim, bb, "btnBakimSil", kmS("Satır Sil"), [this] { deletePackageRow(); });
    bb->addStretch(1);
    bl->addLayout(bb);
    gridBakim = DatasetGrid(tabBakim, "gridBakim", QBakim, true);
    bl->addWidget(gridBakim, 1);
    tabs->addTab(tabBakim, kmS("Bakım Paketleri"));
    SetFieldCaption(QBakim, "SASE_NO", "Şase No");
    SetFieldCaption(QBakim, "BAKIM_KM", "Bakım Km");
    SetFieldCaption(QBakim, "PAKET_NO", "Paket No", "0");
    SetFieldCaption(QBakim, "ODE_TUTAR", "Bayiye Ödenecek Tutar", "#,##0.00");
    SetFieldCaption(QBakim, "YAP_STATU", "Kampanya Yapıldı");
    SetFieldCaption(QBakim, "YAP_BAYI", "Kamp.Yapan Bayi");
    SetFieldCaption(QBakim, "YAP_IENO", "Kamp Yap.İş Emri");
    SetFieldCaption(QBakim, "YAP_TRH", "Kamp Yap.Tarihi");
    QBakim->field(QStringLiteral("BAKIM_KM")).setRequired(true);
    // The package number can only be set through the button, because pickPackageForRow() fills the
    // amount, and a missing km value, along with it.
    for (const char *f : {"SNO", "SASE_NO", "PAKET_NO", "YAP_STATU", "YAP_BAYI", "YAP_IENO", "YAP_TRH"})
        QBakim->field(QLatin1String(f)).setReadOnly(true);
    ApplyFieldCaptions(gridBakim, QBakim);
    gridBakim->showOnly({QStringLiteral("SASE_NO"), QStringLiteral("BAKIM_KM"), QStringLiteral("PAKET_NO"), QStringLiteral("ODE_TUTAR"),
                         QStringLiteral("YAP_STATU"), QStringLiteral("YAP_BAYI"), QStringLiteral("YAP_IENO"), QStringLiteral("YAP_TRH")});

    // Packages of a type-1 campaign, under the header.
    gridPaketler = DatasetGrid(this, "gridPaketler", QPaketler, false);
    gridPaketler->setMaximumHeight(140);
    contentLayout()->insertWidget(2, gridPaketler);
    // The package editor needs the package's own type, which the grid's query does not read, so it
    // is fetched here. The grid is reloaded afterwards because a changed amount goes into the
    // approval cost.
    connect(gridPaketler, &GridView::rowDoubleClicked, this, [this](int) {
        RunGuarded([this] {
            if (!QPaketler->hasCurrentRow()) return;
            const double no = QPaketler->value(QStringLiteral("IPNO")).toDouble();
            if (no <= 0) return;
            const QString type =
                SelectValue(QStringLiteral("SELECT MERBAY FROM IPAKET WHERE IPNO = :IPNO"), {{"IPNO", no}}, {}).toString();
            ShowServicePackage(type, no);
            refreshPackages();
        });
    });
}

// Shows the stored text, codes separated by semicolons, as ticks: "AB; CD;" ticks AB and CD, since
// empty parts are skipped and blanks trimmed.
void TFormKampIEYaz::syncModelList()
{
    const QStringList models = QKamp->value(QStringLiteral("MODEL")).toString().split(QLatin1Char(';'), Qt::SkipEmptyParts);
    QVariantList vals;
    for (const QString &m : models) vals << m.trimmed();
    // Setting the ticks must not signal a change, or writeModelList() would write the field again
    // and put a campaign that was merely opened into edit state.
    const QSignalBlocker b(clModel);
    clModel->setCheckedValues(vals);
}

// The way back from the ticks to the field. Setting the value raises the field's change signal,
// which calls syncModelList(), and its signal blocker ends the circle there.
void TFormKampIEYaz::writeModelList()
{
    const QString text = clModel->checkedShortCaptions().join(QLatin1Char(';'));
    // An unchanged selection returns before edit(), so the header does not become pending without
    // a real change.
    if (text == QKamp->value(QStringLiteral("MODEL")).toString()) return;
    if (!QKamp->isEditing()) QKamp->edit();
    QKamp->setValue(QStringLiteral("MODEL"), text.left(255));
}

// Carries the CampaignScreenRules() result over to the widgets. It reads the current field values
// and touches no data, so it can be called as often as needed. The list tabs must exist by then,
// which is why the constructor calls it after buildLists().
void TFormKampIEYaz::applyScreenRules()
{
    const QString group = QKamp->value(QStringLiteral("ALT_TIP")).toString();
    const int type = QKamp->value(QStringLiteral("KAMP_TIP")).toInt();
    const int detayli = QKamp->value(QStringLiteral("DETAYLI")).toInt();
    const CampaignScreen s = CampaignScreenRules(group, type, detayli);
    edPaketKod->setVisible(s.packageCode);
    lblPaketKod->setVisible(s.packageCode);
    btnPaketSec->setVisible(s.packageCode);
    gridPaketler->setVisible(s.packageCode);
    const int partIdx = tabs->indexOf(tabParca), vehIdx = tabs->indexOf(tabArac);
    tabs->setTabVisible(partIdx, s.partListTab);
    btnParcaExcel->setVisible(s.partListTab);
    // Switching the whole tab control off hides the planned packages too; they have no rule of
    // their own and show whenever the tabs do.
    tabs->setVisible(s.detailGrids);
    tabs->setTabVisible(vehIdx, s.vehiclesTab);
    for (QPushButton *b : {btnAracExcel, btnAracEkle, btnAracExport}) b->setVisible(s.vehiclesTab);
    clModel->setEnabled(s.modelListEnabled);
    lblTaxNo->setVisible(s.taxNoVisible);
    edTaxNo->setVisible(s.taxNoVisible);
    lblTip->setVisible(s.typeVisible);
    cbTip->setVisible(s.typeVisible);
    for (QWidget *w : supportEditors)
        if (auto *e = qobject_cast<DBEdit *>(w)) e->link().setReadOnly(s.supportReadOnly);
    pnlOnOnay->setVisible(s.preApproval);
    pnlSapOnay->setVisible(s.erpApproval);
    updateApprovalButtons();
}

// Status 30, approved, closes all three pre-approval buttons. Approving and rejecting also take
// the "A" right, which the two methods check again for themselves.
void TFormKampIEYaz::updateApprovalButtons()
{
    if (!QKamp->isActive()) return;
    const int on = QKamp->value(QStringLiteral("ON_ONAY_STATU")).toInt();
    btnOnOnayIste->setEnabled(on != 30);
    const bool approver = Rights::Is(CurrentUser.diger18, "A");
    btnOnOnayla->setEnabled(approver && on != 30);
    btnOnRet->setEnabled(approver && on != 30);
}

// Reacts to a header field that has just changed. The new value is already in the dataset, so a
// refusal means writing the last accepted one back. The two guarded fields, ALT_TIP and STATU,
// return from their own branches; the others only refresh what depends on them.
void TFormKampIEYaz::onHeaderChanged(const QString &field)
{
    auto revert = [this](const QString &f, const QVariant &v) {
        // The flag is cleared on both ways out. If it stayed set after an exception, later header
        // changes would be ignored for as long as the window is open.
        m_reverting = true;
        try {
            QKamp->setValue(f, v);
        } catch (...) {
            m_reverting = false;
            throw;
        }
        m_reverting = false;
        // The box that wrote the refused value does not read its field while it writes: it is
        // shown the value put back once its write is over.
        QTimer::singleShot(0, this, [this, f] {
            if (auto *c = findChild<DBComboBox *>(QStringLiteral("cb") + f)) c->link().refresh();
            if (auto *c = findChild<DBCheckBox *>(QStringLiteral("cb") + f)) c->link().refresh();
        });
    };
    if (field == QLatin1String("ALT_TIP")) {
        const QString g = QKamp->value(QStringLiteral("ALT_TIP")).toString();
        const QString allowed = CurrentUser.kamp_grp;
        // kamp_grp lists the permitted group letters, and "*" stands for every group. With "AY"
        // the groups A and Y are accepted and "H" is put back. An empty group is let through, as
        // there is nothing to compare.
        if (!g.isEmpty() && allowed != QLatin1String("*") && !allowed.contains(g)) {
            ShowError(kmS("İlgili kampanya grubu yetkiniz yok!, Lütfen sistem yöneticinize başvurunuz!"));
            // Before a first accepted choice there is no group to return to, so the field goes
            // back to NULL and not to an empty text.
            revert(field, m_lastGroup.isEmpty() ? QVariant() : QVariant(m_lastGroup));
            return;
        }
        // The counterpart of the check on STATU below. Without it a campaign could be activated
        // under a group that needs no approval and then moved to one that does.
        if (QKamp->value(QStringLiteral("STATU")).toInt() == 1 && (g == QLatin1String("B") || g == QLatin1String("H"))
            && QKamp->value(QStringLiteral("ONAY_STATU")).toInt() != 30) {
            ShowWarning(
                kmS("Sap onayı verilmediğinden dolayı, aktif kampanyayı hediye/kamu bakıma çeviremezsiniz önce kampanyayı "
                    "\"Pasif\" yapıp \"Hediye bakım\"a çeviriniz!"));
            revert(field, m_lastGroup.isEmpty() ? QVariant() : QVariant(m_lastGroup));
            return;
        }
        m_lastGroup = g;
        // Setting KOSUL calls this method again for that field, which only refreshes the screen.
        // m_lastGroup is already updated at this point, so the nested call works with the accepted
        // group.
        if (g == QLatin1String("A") || g == QLatin1String("H") || g == QLatin1String("I")) QKamp->setValue(QStringLiteral("KOSUL"), 1);
        // The pre-approval defaults apply to new "H" campaigns, and each only when its field is
        // still NULL, so switching the group back and forth does not overwrite an approver the
        // user has chosen.
        if (QKamp->state() == Dataset::Insert && g == QLatin1String("H")) {
            if (QKamp->field(QStringLiteral("ON_ONAY_STATU")).isNull()) QKamp->setValue(QStringLiteral("ON_ONAY_STATU"), 0);
            if (QKamp->field(QStringLiteral("ON_ONAY_PER")).isNull()) {
                // the approver's code from the server: a user reads no other user's rights
                const QVariant per = SelectValue(QStringLiteral("SELECT FN_KAMP_ON_ONAY_PER(:GRUP)"), {{"GRUP", g}}, 0);
                QKamp->setValue(QStringLiteral("ON_ONAY_PER"), per.toInt());
            }
        }
        applyScreenRules();
        // Called quietly: for most groups the rates do not apply, and choosing a group should not
        // bring up an error about them.
        calculateSupport(true);
        return;
    }
    if (field == QLatin1String("STATU")) {
        const int st = QKamp->value(QStringLiteral("STATU")).toInt();
        const QString g = QKamp->value(QStringLiteral("ALT_TIP")).toString();
        const bool guarded = g == QLatin1String("B") || g == QLatin1String("H")
                             || (g == QLatin1String("Y") && QKamp->value(QStringLiteral("DETAYLI")).toInt() == 1);
        // Activation needs the final approval (30) for the guarded groups. Only the change to 1 is
        // held back; a campaign can be made passive at any time.
        if (st == 1 && guarded && QKamp->value(QStringLiteral("ONAY_STATU")).toInt() != 30) {
            ShowWarning(kmS("Sap onayı verilmediğinden dolayı, kampanyayı aktive edemezsiniz!"));
            revert(field, m_lastStatu);
            return;
        }
        m_lastStatu = st;
        return;
    }
    // No return here: a field may need its own refresh as well as the screen rules, so the
    // remaining tests run one after the other.
    if (field == QLatin1String("PAKET_KOD")) refreshPackages();
    if (field == QLatin1String("MODEL")) syncModelList();
    static const QStringList screen{QStringLiteral("DETAYLI"), QStringLiteral("KAMP_TIP"), QStringLiteral("KOSUL"),
                                    QStringLiteral("SIPARIS"), QStringLiteral("IE_GRUP"), QStringLiteral("OZEL_KOD"),
                                    QStringLiteral("ON_ONAY_STATU")};
    if (screen.contains(field)) applyScreenRules();
}

// Fills in the customer discounts and support rates from the SERVISDESTEK band that fits the fleet
// size. It applies to passive, vehicle-based "Y" campaigns with an approval status below 20. The
// button calls it with messages, the group change without.
void TFormKampIEYaz::calculateSupport(bool quiet)
{
    const bool allowed = QKamp->value(QStringLiteral("STATU")).toInt() == 0
                         && QKamp->value(QStringLiteral("ALT_TIP")).toString() == QLatin1String("Y")
                         && QKamp->value(QStringLiteral("DETAYLI")).toInt() == 1
                         && QKamp->value(QStringLiteral("ONAY_STATU")).toInt() < 20;
    if (!allowed) {
        if (!quiet) ShowError(kmS("Sap onaya gönderilmemiş Filo destek için iskonto belirleyebilirsiniz!"));
        return;
    }
    // An open vehicle row is posted first so that it counts. The size is the number of rows in the
    // list, saved or not, whatever their ONAY flag says.
    if (QArac->isEditing()) QArac->post();
    const int count = QArac->recordCount();
    // Both ends of a band are included. With bands 1 to 10 and 11 to 50, a fleet of 11 gets the
    // second. Should bands overlap, the one with the lowest lower end wins, then the lowest
    // DES_ID.
    const QVariantList band =
        SelectRow(QStringLiteral("SELECT SER_ISK_YP, SER_ISK_YAG, SER_ISK_ISC, DES_ISK_YP, DES_ISK_YAG, DES_ISK_ISC "
                                 "FROM SERVISDESTEK WHERE ARAC_PARK_ALT <= :N AND ARAC_PARK_UST >= :N "
                                 "ORDER BY ARAC_PARK_ALT, DES_ID LIMIT 1"),
                  {{"N", count}});
    if (!QKamp->isEditing()) QKamp->edit();
    // The order has to match the columns of the query above: parts, oil, labour, first the
    // discounts and then the support rates.
    const QStringList targets{QStringLiteral("ISK_YP"), QStringLiteral("ISK_DGR1"), QStringLiteral("ISK_ISC"),
                              QStringLiteral("MER_FAT_YP"), QStringLiteral("MER_FAT_DGR1"), QStringLiteral("MER_FAT_ISC")};
    // When no band fits, value(i) yields an invalid variant and all six rates become 0.
    // requestErpApproval() then refuses the campaign because its parts support rate is zero.
    for (int i = 0; i < targets.size(); ++i) QKamp->setValue(targets[i], band.value(i).toDouble());
}

// Checks the conditions, works out the cost and marks the header as requested. It only changes the
// cached record: the request is stored when the user saves. The refusals come before edit(), so a
// refused request leaves the header as it was.
void TFormKampIEYaz::requestErpApproval()
{
    const QString g = QKamp->value(QStringLiteral("ALT_TIP")).toString();
    const int onay = QKamp->value(QStringLiteral("ONAY_STATU")).toInt();
    if (g == QLatin1String("H") && QKamp->value(QStringLiteral("ON_ONAY_STATU")).toInt() != 30) {
        ShowInfo(kmS("Hediye bakım için ön onay istenmektedir!"));
        return;
    }
    if (g != QLatin1String("B") && g != QLatin1String("H") && g != QLatin1String("Y")) {
        ShowInfo(kmS("Yalnız Hediye bakım/Filo/Kamu destek için sap onay istenmektedir!"));
        return;
    }
    // The parts support rate stands for the whole set here: zero means that no rates have been
    // determined yet.
    if (g == QLatin1String("Y") && QKamp->value(QStringLiteral("MER_FAT_YP")).toDouble() == 0) {
        ShowInfo(kmS("Destek oranı belirlenmemiş, sap onaya gönderemezsiniz!"));
        return;
    }
    // Asking again for something already requested or decided takes a confirmation, because the
    // new request overwrites the status, and with it an approval that was given.
    if (onay == 10
        && Ui().ask(MsgKind::Warning, kmS("Talep, Yönetici Onaya gönderilmiş!, Tekrar göndermek istiyor musunuz?"),
                    BtnYesNoCancel)
               != Answer::Yes)
        return;
    if ((onay == 30 || onay == 40)
        && Ui().ask(MsgKind::Warning, kmS("Yönetici Onaya Sonuçlanmış!, Tekrar Onaya göndermek istiyor musunuz?"), BtnYesNoCancel)
               != Answer::Yes)
        return;
    if (QArac->isEditing()) QArac->post();
    // The cost is the sum of the package amounts times the number of vehicles with ONAY 1.
    // Packages of 1000 and 1500 with 3 such vehicles give 7500. Without a package or a flagged
    // vehicle it is 0, which only group "H" treats as a reason to stop.
    double packages = 0;
    for (int r = 0; r < QPaketler->recordCount(); ++r) packages += QPaketler->rowValue(r, QStringLiteral("TUTAR")).toDouble();
    int vehicles = 0;
    for (int r = 0; r < QArac->recordCount(); ++r)
        if (QArac->rowValue(r, QStringLiteral("ONAY")).toInt() == 1) ++vehicles;
    const double cost = RoundTo2(packages * vehicles);
    if (g == QLatin1String("H") && cost == 0) {
        ShowInfo(kmS("Hediye bakım için maliyet olmadan onay isteyemezsiniz!"));
        return;
    }
    // The request carries the requester as a number: a login without one cannot send it.
    int per = 0;
    if (!UserPersonnelNumber(per)) {
        ShowError(kmS("Kullanıcının personel kodu tanımlı değil, sap onaya gönderemezsiniz!"));
        return;
    }
    if (!QKamp->isEditing()) QKamp->edit();
    QKamp->setValue(QStringLiteral("ONAY_MALIYET"), cost);
    QKamp->setValue(QStringLiteral("ONAY_STATU"), 10);
    QKamp->setValue(QStringLiteral("ONAY_TALEP_PER"), per);
}

// Moves the pre-approval from draft (0) or rejected (40) to 10. Other states return without a
// message, as the request is then under way or granted.
void TFormKampIEYaz::preApprovalRequest()
{
    // A new campaign has to be stored once before it can be submitted. After save() the header is
    // no longer in insert state and the request can go on.
    if (QKamp->state() == Dataset::Insert) {
        ShowWarning(kmS("Lütfen taslak olarak kaydettikten sonra onaya gönderiniz!"));
        return;
    }
    const int on = QKamp->value(QStringLiteral("ON_ONAY_STATU")).toInt();
    if (on != 0 && on != 40) return;
    if (QKamp->value(QStringLiteral("ON_ONAY_PER")).toInt() <= 0) {
        ShowWarning(kmS("Onay verecek personeli seçiniz!"));
        return;
    }
    if (!AskYesNo(kmS("Ön Onaya gönderilsin mi?"))) return;
    if (!QKamp->isEditing()) QKamp->edit();
    QKamp->setValue(QStringLiteral("ON_ONAY_STATU"), 10);
    QKamp->setValue(QStringLiteral("ON_ONAY_TRH"), ServerNow());
}

// Sets the pre-approval to 30 from any of the other listed states, a rejected one included. The
// right is tested here as well as on the button, so the method holds when called in another way.
void TFormKampIEYaz::preApprovalApprove()
{
    if (!Rights::Is(CurrentUser.diger18, "A")) return;
    const int on = QKamp->value(QStringLiteral("ON_ONAY_STATU")).toInt();
    if (on != 0 && on != 10 && on != 20 && on != 40) return;
    if (!AskYesNo(kmS("Ön Onaya Onay verilsin mi?"))) return;
    if (!QKamp->isEditing()) QKamp->edit();
    QKamp->setValue(QStringLiteral("ON_ONAY_STATU"), 30);
    int per = 0;
    // The person named for the approval is replaced by the one who gave it. Without a personnel
    // number the earlier name stays.
    if (UserPersonnelNumber(per)) QKamp->setValue(QStringLiteral("ON_ONAY_PER"), per);
    QKamp->setValue(QStringLiteral("ON_ONAY_TRH"), ServerNow());
}

// Works like the approval but leads to 40, and it does not start from 40 itself, so a second
// rejection does not renew the date or the person. preApprovalRequest() can submit the campaign
// again from there.
void TFormKampIEYaz::preApprovalReject()
{
    if (!Rights::Is(CurrentUser.diger18, "A")) return;
    const int on = QKamp->value(QStringLiteral("ON_ONAY_STATU")).toInt();
    if (on != 0 && on != 10 && on != 20) return;
    if (!AskYesNo(kmS("Ön Onaya Reddedilsin mi?"))) return;
    if (!QKamp->isEditing()) QKamp->edit();
    QKamp->setValue(QStringLiteral("ON_ONAY_STATU"), 40);
    int per = 0;
    if (UserPersonnelNumber(per)) QKamp->setValue(QStringLiteral("ON_ONAY_PER"), per);
    QKamp->setValue(QStringLiteral("ON_ONAY_TRH"), ServerNow());
}

// Two kinds of unsaved work count: a row still open for editing, and rows posted to a cache but
// not yet written. The close rule relies on both, since a posted row no longer shows as being
// edited.
bool TFormKampIEYaz::hasPendingChanges() const
{
    if (QKamp->isEditing() || QKamp->updatesPending()) return true;
    for (const Dataset *d : {QArac, QParca, QBakim})
        if (d->isActive() && (d->isEditing() || d->updatesPending())) return true;
    return false;
}

// Returns true only when everything is stored. The stages are: grid input into the datasets,
// header checks, posting, one transaction, and then clearing the caches.
bool TFormKampIEYaz::save()
{
    // A cell editor may still hold typed text that its dataset has not seen; without this step the
    // last entry would be missing from the save.
    for (GridView *g : {gridArac, gridParca, gridBakim}) g->commitEdits();
    if (QKamp->isEditing()) {
        const QVariant proc = QKamp->value(QStringLiteral("PROSEDUR_TRH"));
        const QVariant start = QKamp->value(QStringLiteral("KAMPBASTRH"));
        // A reminder only: the user is told that a newer procedure applies when its date lies
        // before the campaign start, and saving goes on.
        if (isRealDate(proc) && !start.isNull() && proc.toDateTime() < start.toDateTime())
            ShowInfo(QStringLiteral("Dikkat! ") + proc.toDateTime().toString(QStringLiteral("dd.MM.yyyy"))
                     + kmS(" den itibaren geçerli olan prosedür ile ilerlemelisiniz!"));
        const QString g = QKamp->value(QStringLiteral("ALT_TIP")).toString();
        // These are the same three groups for which onHeaderChanged() sets KOSUL.
        if ((g == QLatin1String("A") || g == QLatin1String("H") || g == QLatin1String("I"))
            && QKamp->value(QStringLiteral("MASRAF_YERI")).toString().trimmed().isEmpty()) {
            ShowError(kmS("Masraf yeri girmelisiniz!"));
            return false;
        }
        if (QKamp->value(QStringLiteral("KAMP_TIP")).toInt() == 1 && QKamp->value(QStringLiteral("PAKET_KOD")).toString().trimmed().isEmpty()) {
            ShowError(kmS("Bakım paketi seçmelisiniz!"));
            return false;
        }
    }
    try {
        // Posting runs the beforePost handlers, which can throw, for instance on a tax number of
        // the wrong length. This happens before the transaction begins, so such an error never
        // reaches the database.
        if (QKamp->isEditing()) QKamp->post();
        for (Dataset *d : {QArac, QParca, QBakim})
            if (d->isEditing()) d->post();
        // The header and the three lists together, or nothing: a failure keeps every cache.
        Transaction t(MainConnection());
        // Deletes come first so that a key can be used again: a vehicle removed and added anew in
        // one session would otherwise meet its own old row. The packages go before the vehicles
        // they belong to.
        for (Dataset *d : {QBakim, QParca, QArac}) d->applyUpdates(Dataset::ApplyDeletes);
        // The header is written between the deletes and the other list changes, so a new campaign
        // exists before rows carrying its number are inserted.
        QKamp->applyUpdates();
        for (Dataset *d : {QArac, QParca, QBakim}) d->applyUpdates(Dataset::ApplyChanges);
        t.commit();
    } catch (const DbError &e) {
        ShowFailure(e.message());
        return false;
    }
    // The caches are declared written only after the commit. Doing it inside the transaction would
    // lose the user's changes if a later statement failed.
    for (Dataset *d : {QKamp, QArac, QParca, QBakim}) d->commitUpdates();
    return true;
}

// The three lists are given before the header, whose number they carry.
void TFormKampIEYaz::cancelAll() { DropUnsavedChanges({QBakim, QParca, QArac, QKamp}); }

// ---- vehicle list

void TFormKampIEYaz::addVehicle()
{
    if (!Neighbours().pickVehicle) return;
    // The picker returns a chassis number, empty when the user cancels.
    const QString chassis = Neighbours().pickVehicle(1, 1, 0);
    if (chassis.isEmpty()) return;
    const QVariantList v =
        SelectRow(QStringLiteral("SELECT A.SASE_NO, A.ARC_MODEL_KODU, A.PLAKA, A.ARC_MODEL_TRH, M.MODEL, "
                                 "M.ARC_MODEL_ADI FROM ARAC A LEFT JOIN MODEL M ON M.ARC_MODEL_KODU = A.ARC_MODEL_KODU "
                                 "WHERE A.SASE_NO = :SASE_NO"),
                  {{"SASE_NO", chassis}});
    // Tests the first selected column: an empty result also reads as null here, so an unknown
    // chassis ends with the message.
    if (v.value(0).isNull()) {
        ShowError(kmS("Araç bulunamadı!"));
        return;
    }
    if (QArac->isEditing()) QArac->post();
    // Campaign and chassis form the key. A vehicle already in the list is therefore only made the
    // current row and not added twice.
    if (QArac->locate(QStringLiteral("SASE_NO"), chassis)) return;
    QArac->append();
    QArac->setValue(QStringLiteral("SASE_NO"), chassis);
    QArac->setValue(QStringLiteral("PLAKA"), v.value(2));
    QArac->setValue(QStringLiteral("ARC_MODEL_KODU"), v.value(1));
    QArac->setValue(QStringLiteral("MODEL"), v.value(4));
    QArac->setValue(QStringLiteral("ONAY"), 1);
    // Posted straight away into the cache, so the footer count and a following rate calculation
    // include the new vehicle.
    QArac->post();
}

// Removes the current vehicle and its planned packages from the caches; the database follows on
// save. It refuses once the approval status is above 10 or when one of the vehicle's packages has
// been carried out.
void TFormKampIEYaz::deleteVehicle()
{
    if (!QArac->hasCurrentRow()) return;
    if (QKamp->value(QStringLiteral("ONAY_STATU")).toInt() > 10) {
        ShowError(kmS("Sap onaya gönderilmiş!, değişiklik yapılamaz."));
        return;
    }
    if (QArac->isEditing()) QArac->post();
    const QString chassis = QArac->value(QStringLiteral("SASE_NO")).toString();
    // The whole package list is searched before the user is asked and before the first row is
    // removed, so a refusal does not leave part of the packages deleted.
    for (int r = 0; r < QBakim->recordCount(); ++r)
        if (QBakim->rowValue(r, QStringLiteral("SASE_NO")).toString() == chassis
            && QBakim->rowValue(r, QStringLiteral("YAP_STATU")).toInt() > 0) {
            ShowError(kmS("Bakım paket uygulaması yapılmış, silinemez!"));
            return;
        }
    if (!AskYesNo(kmS("Kayıt Silinsin mi?"))) return;
    if (QBakim->isEditing()) QBakim->post();
    // The vehicle's planned packages go with it.
    for (int r = QBakim->recordCount() - 1; r >= 0; --r)
        if (QBakim->rowValue(r, QStringLiteral("SASE_NO")).toString() == chassis) {
            // The loop runs from the end because deleting a row moves the later ones up. Going
            // forward, the second of two neighbouring packages would be skipped.
            QBakim->setRecNo(r);
            QBakim->deleteRecord();
        }
    QArac->deleteRecord();
}

// Adds or updates vehicles from a sheet with fixed column positions. Row 0 holds the headings and
// is skipped. A first pass checks the tax numbers, a second one fills the list; chassis numbers
// without a vehicle record are collected and shown at the end.
void TFormKampIEYaz::importVehicles()
{
    const QString q =
        kmS("Excel sütunları Model, Şase, Plaka, Müşteri Adı, Vergi/KimlikNo, Kampanya BayiKodu, Başlangıç Km, Bitiş Km "
            "şeklinde olmalıdır. Olmayan sütunları boş sütun olarak geçmelisiniz!\r\nDevam etmek istiyor musunuz?");
    if (Ui().ask(MsgKind::Confirmation, q, BtnYesNoCancel) != Answer::Yes) return;
    QVector<QStringList> rows;
    if (!readSheet(rows)) return;
    // The whole sheet is checked before anything changes.
    for (int i = 1; i < rows.size(); ++i) {
        const QString kart = cell(rows[i], 4);
        if (!cell(rows[i], 1).isEmpty() && !kart.isEmpty() && kart.size() != 10 && kart.size() != 11) {
            // Index 1 is the second row of the sheet, so i + 1 gives the row number the user sees
            // in Excel.
            ShowError(QStringLiteral("Satır ") + QString::number(i + 1) + QStringLiteral(": ")
                      + kmS("Vergi/Kimlik No 10/11 hane olmalıdır!"));
            return;
        }
    }
    if (QArac->isEditing()) QArac->post();
    QString undefined;
    for (int i = 1; i < rows.size(); ++i) {
        const QStringList &r = rows[i];
        const QString chassis = cell(r, 1);
        if (chassis.isEmpty()) continue;
        const QVariantList v =
            SelectRow(QStringLiteral("SELECT A.SASE_NO, A.ARC_MODEL_KODU, A.PLAKA, M.MODEL FROM ARAC A "
                                     "LEFT JOIN MODEL M ON M.ARC_MODEL_KODU = A.ARC_MODEL_KODU WHERE A.SASE_NO = :S"),
                      {{"S", chassis}});
        if (v.value(0).isNull()) {
            undefined += chassis + QStringLiteral("\r\n");
            continue;
        }
        // An existing vehicle is updated instead of added, so a sheet can be imported again. When
        // a chassis occurs twice in the sheet, the later row wins for the cells it fills.
        if (QArac->locate(QStringLiteral("SASE_NO"), chassis)) QArac->edit();
        else {
            QArac->append();
            QArac->setValue(QStringLiteral("SASE_NO"), chassis);
        }
        // The plate from the sheet takes precedence and the vehicle record serves as fallback,
        // while the model always comes from the record. The sheet's model column is not read.
        QArac->setValue(QStringLiteral("PLAKA"), cell(r, 2).isEmpty() ? v.value(2) : QVariant(cell(r, 2).left(15)));
        QArac->setValue(QStringLiteral("ARC_MODEL_KODU"), v.value(1));
        QArac->setValue(QStringLiteral("MODEL"), v.value(3));
        // From here on an empty cell means "leave as it is", so a sheet with only some columns
        // filled does not wipe out values entered earlier.
        if (!cell(r, 3).isEmpty()) QArac->setValue(QStringLiteral("FIRMA_ADI"), cell(r, 3).left(45));
        if (!cell(r, 4).isEmpty()) QArac->setValue(QStringLiteral("KART_ID"), cell(r, 4));
        if (!cell(r, 5).isEmpty()) QArac->setValue(QStringLiteral("HEDEF_BAYI"), cell(r, 5).left(11));
        double km = 0;
        // The kilometres are optional details: text that is not a number is passed over and the
        // vehicle is still imported.
        if (!cell(r, 6).isEmpty() && sheetNumber(cell(r, 6), km, 0)) QArac->setValue(QStringLiteral("BASKM"), km);
        if (!cell(r, 7).isEmpty() && sheetNumber(cell(r, 7), km, 0)) QArac->setValue(QStringLiteral("BITKM"), km);
        QArac->setValue(QStringLiteral("ONAY"), 1);
        QArac->post();
    }
    ShowInfo(kmS("Aktarım tamamlandı"));
    if (!undefined.isEmpty()) ShowMessageBoard(kmS("Tanımlı olmayanlar") + QStringLiteral("\r\n") + undefined);
}

// Adds parts from a sheet: code, name, price, discount and support in columns 0 to 4, the first
// row being headings. Unlike the vehicle import it only adds; parts already listed keep their
// values. Both campaign types share the reading, and only the prompt differs.
void TFormKampIEYaz::importParts()
{
    const int type = QKamp->value(QStringLiteral("KAMP_TIP")).toInt();
    const QString q =
        type == 2 ? kmS(
            "Excel sütunları Parça Kodu, Parça Adı, Fiyatı, İskonto Oranı, Destek Oranı şeklinde olmalıdır. Olmayan sütunları boş "
            "sütun olarak geçmelisiniz!\r\nDevam etmek istiyor musunuz?\r\n(Sabit fiyat uygulanmayacaksa fiyatı \"0\" parçaya özel "
            "iskonto uygulanmayacaksa iskontoyu \"0\" giriniz)")
                  : kmS("Excel sütunları Parça Kodu, Parça Adı şeklinde olmalıdır!\r\nDevam etmek istiyor musunuz?");
    if (Ui().ask(MsgKind::Confirmation, q, BtnYesNoCancel) != Answer::Yes) return;
    QVector<QStringList> rows;
    if (!readSheet(rows)) return;
    if (QParca->isEditing()) QParca->post();
    // Holds the codes in the list and those added during the import, so a code repeated in the
    // sheet is taken once, from its first valid row.
    QSet<QString> present;
    for (int r = 0; r < QParca->recordCount(); ++r) present.insert(QParca->rowValue(r, QStringLiteral("TEXT1")).toString());
    QString undefined;
    for (int i = 1; i < rows.size(); ++i) {
        const QStringList &r = rows[i];
        const QString code = cell(r, 0);
        if (code.isEmpty() || present.contains(code)) continue;
        double price = 0, disc = 0, support = 0;
        // Empty cells count as 0, so a sheet with only codes and names passes.
        const bool numbers = sheetNumber(cell(r, 2), price, 0) && sheetNumber(cell(r, 3), disc, 0) && sheetNumber(cell(r, 4), support, 0);
        const bool known =
            SelectValue(QStringLiteral("SELECT count(*) FROM STOK WHERE STOK_KOD_NO = :K"), {{"K", code}}, 0).toInt() > 0;
        // A part with an unreadable number is reported together with the unknown ones and left
        // out, since a wrong price is worse than a missing row.
        if (!numbers || !known) {
            undefined += code + QStringLiteral(" \r\n");
            continue;
        }
        QParca->append();
        QParca->setValue(QStringLiteral("TEXT1"), code.left(50));
        QParca->setValue(QStringLiteral("TEXT2"), cell(r, 1).left(50));
        QParca->setValue(QStringLiteral("NUM1"), price);
        QParca->setValue(QStringLiteral("NUM2"), disc);
        QParca->setValue(QStringLiteral("NUM3"), support);
        QParca->post();
        present.insert(code);
    }
    ShowInfo(kmS("Aktarım tamamlandı"));
    if (!undefined.isEmpty()) ShowMessageBoard(kmS("Tanımlı olmayanlar") + QStringLiteral("\r\n") + undefined);
}

// Writes one number into every vehicle of the list, replacing those already there. The length is
// checked once up front, before the user is asked, although each post() checks it again.
void TFormKampIEYaz::assignTaxNumber()
{
    const QString kart = edTumKartId->text().trimmed();
    if (kart.size() != 10 && kart.size() != 11) {
        ShowError(kmS("Vergi/Kimlik No 10/11 hane olmalıdır!"));
        return;
    }
    if (Ui().ask(MsgKind::Warning, kmS("Vergi Nosunu Tüm Araçlara atamak istiyor musunuz?"), BtnYesNoCancel) != Answer::Yes)
        return;
    if (QArac->isEditing()) QArac->post();
    for (int r = 0; r < QArac->recordCount(); ++r) {
        // Each row is made current, edited and posted on its own, because values can only be set
        // on the current row.
        QArac->setRecNo(r);
        QArac->edit();
        QArac->setValue(QStringLiteral("KART_ID"), kart);
        QArac->post();
    }
    ShowInfo(kmS("Vergi no atama tamamlandı!"));
}

// ---- part list

void TFormKampIEYaz::newPartRow()
{
    // An open row is posted before the next one is appended. The keys come from onNewRecord, so
    // the user starts directly in the part code cell.
    if (QParca->isEditing()) QParca->post();
    QParca->append();
    gridParca->editCell(QParca->recNo(), QStringLiteral("TEXT1"));
}

void TFormKampIEYaz::deletePartRow()
{
    if (!QParca->hasCurrentRow()) return;
    if (!AskYesNo(kmS("Kayıt Silinsin mi?"))) return;
    // Only the cache changes here. A stored row is deleted from the table when save() applies the
    // deletes.
    QParca->deleteRecord();
}

// ---- planned packages

void TFormKampIEYaz::newPackageRow()
{
    // A planned package belongs to the vehicle chosen in the vehicle list.
    if (!QArac->hasCurrentRow()) return;
    // The appended row is left open, with the campaign and chassis already set: its kilometres are
    // required and are either typed in or taken from the chosen package.
    if (QBakim->isEditing()) QBakim->post();
    QBakim->append();
}

// Puts a chosen package into the current planned row. A new row that has not been posted yet also
// counts, which is why an empty list is acceptable while it is being edited.
void TFormKampIEYaz::pickPackageForRow()
{
    if (!QBakim->isActive() || (QBakim->isEmpty() && !QBakim->isEditing())) return;
    const double no = PickServicePackage(QString());
    if (no <= 0) return;
    const QVariantList p =
        SelectRow(QStringLiteral("SELECT IPNO, KM, COALESCE(ISCTUT, 0) + COALESCE(PARTUT, 0) AS TUTAR FROM IPAKET "
                                 "WHERE IPNO = :IPNO"),
                  {{"IPNO", no}});
    if (p.value(0).isNull()) return;
    if (!QBakim->isEditing()) QBakim->edit();
    // Kilometres typed by the user are kept; the package's own value only fills a gap.
    if (QBakim->field(QStringLiteral("BAKIM_KM")).isNull() && !p.value(1).isNull()) QBakim->setValue(QStringLiteral("BAKIM_KM"), p.value(1));
    QBakim->setValue(QStringLiteral("PAKET_NO"), p.value(0));
    // The amount to pay is the sum of two package columns, a missing one counting as 0. It stays
    // editable in the grid, so it can be adjusted for the vehicle.
    QBakim->setValue(QStringLiteral("ODE_TUTAR"), RoundTo2(p.value(2).toDouble()));
    // A package without km leaves the row open for the user to type the km (it is a key).
    try {
        QBakim->post();
    } catch (const DbError &e) {
        ShowFailure(e.message());
    }
}

// A planned package that has been carried out stays, by the same test deleteVehicle() makes for
// the packages of a vehicle.
void TFormKampIEYaz::deletePackageRow()
{
    if (!QBakim->hasCurrentRow()) return;
    if (QBakim->field(QStringLiteral("YAP_STATU")).asInteger() > 0) {
        ShowError(kmS("Bakım paket uygulaması yapılmış, silinemez!"));
        return;
    }
    if (!AskYesNo(kmS("Kayıt Silinsin mi?"))) return;
    QBakim->deleteRecord();
}

// The user picks one package, but the campaign stores its KAMP_KOD, which may cover several
// packages. A package without such a code changes nothing.
void TFormKampIEYaz::pickCampaignPackages()
{
    const double no = PickServicePackage(QString());
    if (no <= 0) return;
    const QString code =
        SelectValue(QStringLiteral("SELECT KAMP_KOD FROM IPAKET WHERE IPNO = :IPNO"), {{"IPNO", no}}, {}).toString();
    if (code.isEmpty()) return;
    if (!QKamp->isEditing()) QKamp->edit();
    QKamp->setValue(QStringLiteral("PAKET_KOD"), code);
    // Called in addition to the field's change handler, so the list is read anew even when the
    // same code was chosen again.
    refreshPackages();
}

// Reads the packages whose code starts with the campaign's code: "K1" finds "K1" and "K12". The
// result serves the display and also the cost in requestErpApproval(), so it has to be renewed
// whenever the code or a package changes.
void TFormKampIEYaz::refreshPackages()
{
    const QString code = QKamp->isActive() ? QKamp->value(QStringLiteral("PAKET_KOD")).toString() : QString();
    // The query is closed before its parameters change. Captions and footer are applied again
    // after each opening.
    QPaketler->close();
    QPaketler->setParam(QStringLiteral("PAKET_KOD"), code);
    QPaketler->setParam(QStringLiteral("PATTERN"), SearchPattern(code, SearchKind::StartsWith));
    QPaketler->open();
    SetFieldCaption(QPaketler, "IPNO", "Paket No", "0");
    SetFieldCaption(QPaketler, "ADI", "Paket Adı");
    SetFieldCaption(QPaketler, "KM", "KM");
    SetFieldCaption(QPaketler, "TUTAR", "Tutar", "#,##0.00");
    SetFieldCaption(QPaketler, "MODEL", "Model");
    SetFieldCaption(QPaketler, "KAMP_KOD", "PaketKod");
    ApplyFieldCaptions(gridPaketler, QPaketler);
    gridPaketler->setFooterVisible(true);
    gridPaketler->setFooterSummary(QStringLiteral("TUTAR"), SummaryKind::Sum, QStringLiteral("#,##0.00"));
}

// Opens one of the reports for this campaign; the index is the one given to each button in
// build(). The campaign number and dates come from the form, so values not yet saved are used too.
void TFormKampIEYaz::runReport(int which)
{
    const NeighbourServices &n = Neighbours();
    const double no = campaignNo();
    const int org = QKamp->value(QStringLiteral("ORG_TIP")).toInt();
    const QString noText = QString::number(no, 'f', 0);
    const QDateTime from = QKamp->value(QStringLiteral("KAMPBASTRH")).toDateTime(),
                    to = QKamp->value(QStringLiteral("KAMPSONTRH")).toDateTime();
    TSorgu s;
    ClearSorgu(s);
    s.GeriDon = QStringLiteral("T");
    s.BayiOrg = org;
    s.AracOrg = org;
    s.YPOrg = -1;
    switch (which) {
    case 0:
        if (!n.showWorkOrderListReport) return;
        s.str4 = noText;
        s.sec4 = 0;
        n.showWorkOrderListReport(s);
        break;
    case 1:
    // Three buttons share one report and differ only in the view they ask for: the pivot sets sec4
    // to 6, the chart sets sec5 to 1, and the item list leaves both at 0.
    case 2:
    case 3:
        if (!n.showServiceInvoiceStatistics) return;
        s.SorguStrX = noText;
        s.sec4 = which == 2 ? 6 : 0;
        s.sec5 = which == 3 ? 1 : 0;
        n.showServiceInvoiceStatistics(s);
        break;
    case 4: {
        if (!n.showVehiclesNotInService) return;
        // Vehicles of the campaign without a record in ARAC would make the report incomplete. They
        // are listed first as a warning, and the report opens all the same. The query reads the
        // stored vehicles, not the cached ones.
        auto q = OpenQuery(QStringLiteral("SELECT Y.SASE_NO FROM MKAMPIEAY Y WHERE Y.SNO = :SNO AND NOT EXISTS "
                                          "(SELECT 1 FROM ARAC A WHERE A.SASE_NO = Y.SASE_NO) ORDER BY Y.SASE_NO"),
                           {{"SNO", no}});
        q->open();
        if (!q->isEmpty()) {
            ShowError(kmS("Şasesi tanımsız araçlar mevcut. Rapor hatalı çıkmaması için Araç kartlarını tanımlayınız!"));
            ShowQueryResult(*q);
        }
        n.showVehiclesNotInService(from, to, no);
        break;
    }
    case 5:
        if (n.showServiceCustomers) n.showServiceCustomers(0, from, to, no);
        break;
    case 6:
        if (n.showServiceCampaignStatementReport) n.showServiceCampaignStatementReport(QString(), QString(), 0, no);
        break;
    case 7:
        if (n.pickVehicle) n.pickVehicle(0, 0, no);
        break;
    case 8:
        if (n.showDocuments) n.showDocuments(110, no, 0, 0);
        break;
    }
}

// Opens the editor modally, with a number of zero or below for a new campaign. The write right is
// tested here for every caller, so a user who may only list campaigns gets no further than the
// message.
void ShowServiceCampaign(int kind, double campaignNo)
{
    if (!campaignRightFor(kind, false)) {
        ShowInfo(QStringLiteral("Yetkiniz yok!"));
        return;
    }
    // The constructor runs queries and can throw. A failure is shown here, and the caller simply
    // finds that nothing was edited.
    std::unique_ptr<TFormKampIEYaz> f;
    try {
        f = std::make_unique<TFormKampIEYaz>(kind, campaignNo, WorkshopWindowOwner());
    } catch (const DbError &e) {
        ShowFailure(e.message());
        return;
    }
    Ui().execDialog(f.get());
}

// ================================================================= list

TFormKampIEBak::TFormKampIEBak(int mode, int kind, QWidget *parent) : EditorDialog(parent), m_mode(mode), m_kind(kind)
{
    setObjectName(QStringLiteral("FormKampIEBak"));
    setWindowTitle(kind == 1   ? kmS("Servis Filo Kampanyası")
                   : kind == 2 ? kmS("Banko Satış Kampanyası")
                               : kmS("Servis Kampanyası"));
    // New, change and delete: a write right and the scope of the kind ("F" covers kinds 1 and 2).
    if ((kind == 0 || kind == 1 || kind == 2) && QStringLiteral("YBA").contains(CurrentUser.diger18) && !CurrentUser.diger18.isEmpty()) {
        const QString r19 = CurrentUser.diger19;
        m_editAllowed = r19 == QLatin1String("T") || (r19 == QLatin1String("S") && kind == 0)
                        || (r19 == QLatin1String("F") && (kind == 1 || kind == 2));
    } else {
        m_editAllowed = false;
    }
    QKampanya = new Dataset(this);
    QKampanya->setObjectName(QStringLiteral("QKampanya"));
    QKampanya->setReadOnly(true);
    // The statement is kept as eight slots, one per line: select, from, where, user restrictions,
    // a spare one, the filter from the controls, the kind, and the order. "WHERE 1=1" lets each
    // later slot begin with AND or stay empty. Changing a filter replaces one slot, so the user
    // restrictions in slot 3 stay in force.
    m_lines = {QStringLiteral("SELECT K.*, (SELECT count(*) FROM MKAMPIEAY Y WHERE Y.SNO = K.SNO AND Y.ONAY = 1) AS ARAC_ADET, "
                              "S.SER_ADI AS BAYI_ADI"),
               QStringLiteral("FROM MKAMPIE K LEFT JOIN SERVISLR S ON S.SER_KOD = K.SERVIS_KOD"), QStringLiteral("WHERE 1=1"),
               QString(), QString(), QStringLiteral("AND STATU=1"), QString(), QStringLiteral("ORDER BY SNO DESC")};
    // User restrictions: the organisation bits and the campaign groups, both bound.
    QString restrict;
    if (CurrentUser.org_tip > 0) {
        // Organisations are bits. A user with 3 sees campaigns with ORG_TIP 1, 2 or 3, but not 4,
        // since 4 & 3 is 0. The condition is left out when org_tip is not positive.
        restrict += QStringLiteral(" AND (K.ORG_TIP & :USER_ORG) > 0");
        m_params.insert(QStringLiteral("USER_ORG"), int(CurrentUser.org_tip));
    }
    if (CurrentUser.kamp_grp != QLatin1String("*")) {
        // The same letter list that the editor checks, here the other way round: the campaign's
        // group is searched in the user's string. Campaigns without a group are excluded first,
        // because strpos() finds an empty text at position 1.
        restrict += QStringLiteral(" AND COALESCE(K.ALT_TIP, '') <> '' AND strpos(:KAMP_GRP, K.ALT_TIP) > 0");
        m_params.insert(QStringLiteral("KAMP_GRP"), CurrentUser.kamp_grp);
    }
    m_lines[3] = restrict;
    // Kind 2 takes the "B" group, and kinds 0 and 1 share the rest by DETAYLI. The comparison with
    // :FILO is true for the kind it was built with and uses the parameter set below. Kind -1 adds
    // neither, so it lists all kinds.
    if (kind == 2) m_lines[6] = QStringLiteral("AND K.ALT_TIP = 'B' AND :FILO = 2");
    else if (kind == 1) m_lines[6] = QStringLiteral("AND K.ALT_TIP <> 'B' AND COALESCE(K.DETAYLI, 0) = 1 AND :FILO = 1");
    else if (kind == 0) m_lines[6] = QStringLiteral("AND K.ALT_TIP <> 'B' AND COALESCE(K.DETAYLI, 0) = 0 AND :FILO = 0");
    if (kind >= 0) m_params.insert(QStringLiteral("FILO"), kind);
    build();
    reopen();
}

// The slots are joined with line breaks, so a slot needs no blank at its ends to stay apart from
// the next.
QString TFormKampIEBak::statement() const { return m_lines.join(QLatin1Char('\n')); }

// Sets up the filters, the grid and the buttons. The starting states match the slots set in the
// constructor: only active campaigns, newest number first. The signals are connected after those
// states are set, so building the window does not run the query.
void TFormKampIEBak::build()
{
    QVBoxLayout *lay = contentLayout();
    auto *filters = new QGroupBox(this);
    auto *fl = new QHBoxLayout(filters);
    fl->addWidget(new QLabel(QStringLiteral("Kampanya Grubu"), filters));
    cbGrup = new QComboBox(filters);
    cbGrup->setObjectName(QStringLiteral("cbGrup"));
    CopyImageComboItems(cbGrup, QStringLiteral("cxRepSerKampGrup"), true);
    fl->addWidget(cbGrup);
    chkAktif = new QCheckBox(kmS("Yalnız Aktif Kampanyalar"), filters);
    chkAktif->setObjectName(QStringLiteral("chkAktif"));
    chkAktif->setChecked(true);
    fl->addWidget(chkAktif);
    chkOnOnay = new QCheckBox(kmS("Ön Onay Bekleyenler"), filters);
    chkOnOnay->setObjectName(QStringLiteral("chkOnOnay"));
    fl->addWidget(chkOnOnay);
    auto *ledSase = new QLabel(kmS("Şa&se No"), filters);
    fl->addWidget(ledSase);
    edSase = new QLineEdit(filters);
    ledSase->setBuddy(edSase);
    edSase->setObjectName(QStringLiteral("edSase"));
    fl->addWidget(edSase);
    auto *ledKampNo = new QLabel(QStringLiteral("&Kamp.No"), filters);
    fl->addWidget(ledKampNo);
    edKampNo = new QLineEdit(filters);
    ledKampNo->setBuddy(edKampNo);
    edKampNo->setObjectName(QStringLiteral("edKampNo"));
    fl->addWidget(edKampNo);
    auto *ledKampAdi = new QLabel(kmS("Kampanya &Adı"), filters);
    fl->addWidget(ledKampAdi);
    edKampAdi = new QLineEdit(filters);
    ledKampAdi->setBuddy(edKampAdi);
    edKampAdi->setObjectName(QStringLiteral("edKampAdi"));
    fl->addWidget(edKampAdi);
    fl->addWidget(new QLabel(kmS("Sıralama Değiş"), filters));
    cbSira = new QComboBox(filters);
    cbSira->setObjectName(QStringLiteral("cbSira"));
    cbSira->addItem(kmS("Kamp.Adı"), QStringLiteral("ORDER BY ADI"));
    cbSira->addItem(QStringLiteral("Kamp.No"), QStringLiteral("ORDER BY SNO DESC"));
    cbSira->addItem(kmS("Baş.Tarih"), QStringLiteral("ORDER BY KAMPBASTRH DESC"));
    cbSira->setCurrentIndex(1);
    fl->addWidget(cbSira);
    lay->addWidget(filters);
    gridKamp = DatasetGrid(this, "gridKamp", QKampanya, false);
    lay->addWidget(gridKamp, 1);
    btnNew = addLeftButton("btnNew", QStringLiteral("Yeni"), [this] { btnNewClick(); });
    btnEdit = addLeftButton("btnEdit", kmS("Gör/Değiştir"), [this] { btnEditClick(); });
    btnDelete = addLeftButton("btnDelete", QStringLiteral("Sil"), [this] { btnDeleteClick(); });
    btnExport =
        addLeftButton("btnExport", QStringLiteral("Excele Aktar"), [this] { ExportGrid(QStringLiteral("E"), gridKamp, true); });
    // The button does nothing itself; its menu opens on the click.
    btnRaporlar = addLeftButton("btnRaporlar", QStringLiteral("Raporlar"), [] {});
    auto *menu = new QMenu(btnRaporlar);
    QAction *filoArac = menu->addAction(kmS("Filo Araç Raporu"));
    filoArac->setObjectName(QStringLiteral("actFiloArac"));
    filoArac->setEnabled(bool(Neighbours().showMaintenanceContractReport));
    QAction *filoCiro = menu->addAction(QStringLiteral("Filo Ciro Raporu"));
    filoCiro->setObjectName(QStringLiteral("actFiloCiro"));
    btnRaporlar->setMenu(menu);
    btnRaporlar->setVisible(m_kind == 1);
    btnSelect = addButton("btnSelect", kmS("Seç"), [this] { btnSelectClick(); });
    btnSelect->setVisible(m_mode == 1);
    btnClose = addCloseButton(QStringLiteral("Kapat"), "btnClose");
    // The buttons show the right, and the click methods test it again, since a double-click on the
    // grid reaches btnEditClick() without them.
    for (QPushButton *b : {btnNew, btnEdit, btnDelete}) b->setEnabled(m_editAllowed);

    connect(filoArac, &QAction::triggered, this, [] {
        if (Neighbours().showMaintenanceContractReport) Neighbours().showMaintenanceContractReport(QStringLiteral("FILO"), QString(), 0, 0);
    });
    connect(filoCiro, &QAction::triggered, this, [] { RunGuarded([] { ShowFleetTurnoverReport(); }); });
    connect(gridKamp, &GridView::rowDoubleClicked, this, [this](int) {
        // With mode 1 the window serves as a picker, so a double-click chooses the campaign
        // instead of opening it.
        RunGuarded([this] { m_mode == 1 ? btnSelectClick() : btnEditClick(); });
    });
    auto refilter = [this] { RunGuarded([this] { rebuildFilter(); }); };
    connect(cbGrup, &QComboBox::currentIndexChanged, this, refilter);
    connect(chkAktif, &QCheckBox::toggled, this, refilter);
    connect(chkOnOnay, &QCheckBox::toggled, this, refilter);
    connect(edSase, &QLineEdit::returnPressed, this, refilter);
    connect(cbSira, &QComboBox::currentIndexChanged, this, [this] {
        // Sorting replaces only the last slot; filters and parameters stay as they are. The SQL
        // text comes from the item data set above, not from user input.
        m_lines[7] = cbSira->currentData().toString();
        RunGuarded([this] { reopen(); });
    });
    connect(edKampNo, &QLineEdit::returnPressed, this, [this] {
        RunGuarded([this] {
            // Searches the loaded rows and not the database: the first row from the top whose
            // number contains the typed digits becomes current, so "12" also stops at 1012. An
            // empty text leaves the cursor where it is.
            const QString t = edKampNo->text().trimmed();
            for (int r = 0; r < QKampanya->recordCount() && !t.isEmpty(); ++r)
                if (QString::number(QKampanya->rowValue(r, QStringLiteral("SNO")).toDouble(), 'f', 0).contains(t)) {
                    QKampanya->setRecNo(r);
                    return;
                }
        });
    });
    connect(edKampAdi, &QLineEdit::returnPressed, this, [this] {
        RunGuarded([this] {
            const QString t = edKampAdi->text().trimmed();
            for (int r = 0; r < QKampanya->recordCount(); ++r)
                if (QKampanya->rowValue(r, QStringLiteral("ADI")).toString().contains(t, Qt::CaseInsensitive)) {
                    QKampanya->setRecNo(r);
                    return;
                }
        });
    });
    resize(1250, 700);
}

// Builds slot 5 anew from the controls, together with the parameters it uses. Values are bound and
// not written into the text, so a quote in the chassis box does no harm.
void TFormKampIEBak::rebuildFilter()
{
    QString f;
    // Parameters of the former filter are removed first. reopen() sets whatever m_params holds,
    // and an entry without its placeholder in the new text would be left over.
    m_params.remove(QStringLiteral("GRUP"));
    m_params.remove(QStringLiteral("SASE"));
    const QString g = cbGrup->currentData().toString();
    if (!g.isEmpty()) {
        f += QStringLiteral(" AND K.ALT_TIP = :GRUP");
        m_params.insert(QStringLiteral("GRUP"), g);
    }
    if (chkAktif->isChecked()) f += QStringLiteral(" AND STATU=1");
    if (chkOnOnay->isChecked()) f += QStringLiteral(" AND K.ON_ONAY_STATU IN (10, 20)");
    if (!edSase->text().trimmed().isEmpty()) {
        // EXISTS keeps one line per campaign and matches the full chassis number, while a join
        // with the vehicles could multiply the rows.
        f += QStringLiteral(" AND EXISTS (SELECT 1 FROM MKAMPIEAY Y WHERE Y.SNO = K.SNO AND Y.SASE_NO = :SASE)");
        m_params.insert(QStringLiteral("SASE"), edSase->text().trimmed());
    }
    m_lines[5] = f;
    reopen();
}

// Runs the current statement and brings the user back to the campaign that was selected. Captions
// and value lists are set on the first run only, when the dataset has no fields before opening;
// the selected columns are the same for every filter.
void TFormKampIEBak::reopen()
{
    const double keep = currentNo();
    const bool first = QKampanya->fieldCount() == 0;
    QKampanya->close();
    QKampanya->setSql(statement());
    // The new text may have other placeholders than the last one, so old parameters are cleared
    // before the current set is given.
    ClearQueryParams(*QKampanya);
    for (auto it = m_params.begin(); it != m_params.end(); ++it) QKampanya->setParam(it.key(), it.value());
    QKampanya->open();
    if (first) {
        ValueLists &v = ValueLists::instance();
        if (!v.find(QStringLiteral("cxKampTipKisa")))
            v.put(QStringLiteral("cxKampTipKisa"), ValueLists::pairs({{0, QStringLiteral("Genel")},
                                                                      {1, kmS("Bakım Paketi")},
                                                                      {2, kmS("Parça Listesi")},
                                                                      {3, kmS("Parça Liste Harici")},
                                                                      {4, kmS("Bakım Anlaşması")}}));
        if (!v.find(QStringLiteral("cxKampOnOnayListe")))
            v.put(QStringLiteral("cxKampOnOnayListe"), ValueLists::pairs({{0, QStringLiteral("Taslak")},
                                                                          {10, kmS("Onaya Gönderilecek")},
                                                                          {20, kmS("Onay Bekliyor")},
                                                                          {30, kmS("Onaylandı")},
                                                                          {40, QStringLiteral("Ret")}}));
        SetFieldCaption(QKampanya, "SNO", "SNo", "0");
        SetFieldCaption(QKampanya, "ORG_TIP", "Org.");
        QKampanya->field(QStringLiteral("ORG_TIP")).setValueList(QStringLiteral("cxOrg"));
        SetFieldCaption(QKampanya, "ADI", "Kampanya Adı");
        SetFieldCaption(QKampanya, "MODEL", "Model");
        // The vehicle-based flag shows as a tick (and its export as the same text), not as 1/0.
        if (!v.find(QStringLiteral("cxKampDetayli")))
            v.put(QStringLiteral("cxKampDetayli"), ValueLists::pairs({{1, QStringLiteral("✔")}, {0, QString()}}));
        SetFieldCaption(QKampanya, "DETAYLI", "Filo/Şase Bazlı");
        QKampanya->field(QStringLiteral("DETAYLI")).setValueList(QStringLiteral("cxKampDetayli"));
        SetFieldCaption(QKampanya, "ARAC_ADET", "Araç Adet");
        SetFieldCaption(QKampanya, "KAMP_TIP", "Tip");
        QKampanya->field(QStringLiteral("KAMP_TIP")).setValueList(QStringLiteral("cxKampTipKisa"));
        SetFieldCaption(QKampanya, "ALT_TIP", "Grup");
        QKampanya->field(QStringLiteral("ALT_TIP")).setValueList(QStringLiteral("cxRepSerKampGrup"));
        SetFieldCaption(QKampanya, "ON_ONAY_STATU", "Ön Onay");
        QKampanya->field(QStringLiteral("ON_ONAY_STATU")).setValueList(QStringLiteral("cxKampOnOnayListe"));
        SetFieldCaption(QKampanya, "KAMPBASTRH", "Baş.Tarih");
        SetFieldCaption(QKampanya, "KAMPSONTRH", "Bit.Tarih");
        SetFieldCaption(QKampanya, "ISK_ISC", "Müş.İsk.İşç.");
        SetFieldCaption(QKampanya, "ISK_YP", "Müş.İsk.YP");
        SetFieldCaption(QKampanya, "MER_FAT_ISC", "Destek İşç.");
        SetFieldCaption(QKampanya, "MER_FAT_YP", "Destek YP");
        SetFieldCaption(QKampanya, "STATU", "Aktif");
        SetFieldCaption(QKampanya, "ACIKLAMA", "Açıklama");
        SetFieldCaption(QKampanya, "SERVIS_KOD", "Bayi Kodu");
        SetFieldCaption(QKampanya, "BAYI_ADI", "Bayi Adı");
        SetFieldCaption(QKampanya, "INS_USER", "Kayıt Eden");
        SetFieldCaption(QKampanya, "INS_DATE", "Kayıt Tarihi");
        ApplyFieldCaptions(gridKamp, QKampanya);
        gridKamp->showOnly({QStringLiteral("SNO"), QStringLiteral("ORG_TIP"), QStringLiteral("ADI"), QStringLiteral("MODEL"),
                            QStringLiteral("DETAYLI"), QStringLiteral("ARAC_ADET"), QStringLiteral("KAMP_TIP"),
                            QStringLiteral("ALT_TIP"), QStringLiteral("ON_ONAY_STATU"), QStringLiteral("KAMPBASTRH"),
                            QStringLiteral("KAMPSONTRH"), QStringLiteral("ISK_ISC"), QStringLiteral("ISK_YP"),
                            QStringLiteral("MER_FAT_ISC"), QStringLiteral("MER_FAT_YP"), QStringLiteral("STATU"),
                            QStringLiteral("ACIKLAMA"), QStringLiteral("SERVIS_KOD"), QStringLiteral("BAYI_ADI"),
                            QStringLiteral("INS_USER"), QStringLiteral("INS_DATE")});
        gridKamp->setColumnWidth(QStringLiteral("ADI"), 240);
    }
    // If the campaign no longer matches the filter or has been deleted, locate() finds nothing and
    // the list stays where opening left it.
    if (keep > 0) QKampanya->locate(QStringLiteral("SNO"), keep);
}

// -1 means that no row is selected. The callers test for a value above 0, which rules out this
// case as well as an unset number.
double TFormKampIEBak::currentNo() const
{
    if (!QKampanya->hasCurrentRow()) return -1;
    return QKampanya->value(QStringLiteral("SNO")).toDouble();
}

void TFormKampIEBak::btnNewClick()
{
    if (!m_editAllowed) return;
    ShowServiceCampaign(m_kind, -1);
    // Reloaded even if the user cancelled, since the editor does not report whether it saved.
    reopen();
}

void TFormKampIEBak::btnEditClick()
{
    if (!m_editAllowed || currentNo() <= 0) return;
    ShowServiceCampaign(m_kind, currentNo());
    reopen();
}

void TFormKampIEBak::btnDeleteClick()
{
    if (!m_editAllowed || currentNo() <= 0) return;
    if (!AskYesNo(kmS("Kayıt Silinsin mi?"))) return;
    // The refusal is shown by DeleteCampaign(), and the list is read again only when something was
    // deleted.
    if (DeleteCampaign(currentNo())) reopen();
}

// Keeps the number before closing, so that ShowServiceCampaignList() can return it after the
// dialog has ended.
void TFormKampIEBak::btnSelectClick()
{
    if (currentNo() <= 0) return;
    m_chosen = currentNo();
    accept();
}

// Opens the list modally and returns the campaign chosen, or -1 when the right is missing, the
// window cannot be opened, or it was closed without a choice. Callers need only that one test.
double ShowServiceCampaignList(int mode, int kind)
{
    // Kind -1 (every kind, the pickers) falls to the "T" scope only: "S" and "F" cover single kinds.
    if (!campaignRightFor(kind, true)) {
        ShowInfo(QStringLiteral("Yetkiniz yok!"));
        return -1;
    }
    std::unique_ptr<TFormKampIEBak> f;
    try {
        f = std::make_unique<TFormKampIEBak>(mode, kind, WorkshopWindowOwner());
    } catch (const DbError &e) {
        ShowFailure(e.message());
        return -1;
    }
    if (Ui().execDialog(f.get()) == QDialog::Accepted) return f->chosen();
    return -1;
}

// ================================================================= fleet turnover report

TFormFiloRapor::TFormFiloRapor(QWidget *parent) : TFormPivotStandart(parent)
{
    // Two queries take the same year and month: Query1 gives one line per customer, Query2 splits
    // the figures by chassis. The base form supplies the criteria panel, the first grid and the
    // buttons; this constructor adds the second grid and replaces the handlers of the list and
    // export buttons.
    setObjectName(QStringLiteral("FormFiloRapor"));
    setWindowTitle(kmS("Bakım Anlaşması Raporu"));
    cxYil = new QComboBox(pnlCriteria);
    cxYil->setObjectName(QStringLiteral("cxYil"));
    // Both boxes can be typed into, so years outside the offered range are possible. periods()
    // decides later what the text means.
    cxYil->setEditable(true);
    for (int y = 2020; y <= 2030; ++y) cxYil->addItem(QString::number(y));
    cxYil->setCurrentText(FirmYearText);
    cxAy = new QComboBox(pnlCriteria);
    cxAy->setObjectName(QStringLiteral("cxAy"));
    cxAy->setEditable(true);
    cxAy->addItem(kmS("Yıllık"));
    for (int m = 1; m <= 12; ++m) cxAy->addItem(QString::number(m));
    criteriaLayout()->addWidget(new QLabel(kmS("Rapor Dönemi - Yıl"), pnlCriteria));
    criteriaLayout()->addWidget(cxYil);
    criteriaLayout()->addWidget(new QLabel(kmS("Rapor Dönemi-Ay"), pnlCriteria));
    criteriaLayout()->addWidget(cxAy);
    criteriaLayout()->addStretch(1);

    Query1->setSql(QStringLiteral("SELECT * FROM SP_GET_FILOCIRORAPOR(:YIL, :AY)"));
    // The zeros only give the parameters a value, so the fields can be described and the grids
    // laid out before the user asks for data. btnListClick() puts in the real period.
    Query1->setParam(QStringLiteral("YIL"), 0);
    Query1->setParam(QStringLiteral("AY"), 0);
    Query2 = new Dataset(this);
    Query2->setObjectName(QStringLiteral("Query2"));
    Query2->setReadOnly(true);
    Query2->setSql(QStringLiteral("SELECT * FROM SP_GET_FILOCIRORAPOR_SASEBAZLI(:YIL, :AY)"));
    Query2->setParam(QStringLiteral("YIL"), 0);
    Query2->setParam(QStringLiteral("AY"), 0);
    for (Dataset *d : {Query1, Query2}) {
        d->describeFields();
        for (int i = 0; i < d->fieldCount(); ++i) {
            Field &f = d->fieldAt(i);
            if (f.type() != QMetaType::QString) f.setDisplayFormat(QStringLiteral("#,##0"));
        }
        SetFieldCaption(d, "MUSTERI_ADI", "Müşteri Adı");
        // The suffix tells the period: 1 is the chosen one and 2 the one before it. Names with an
        // H before the digit hold the figures labelled as external vehicles. Both queries are
        // given the full set of captions.
        for (const char *s : {"1", "2"}) {
            const QByteArray n(s);
            SetFieldCaption(d, QByteArray(QByteArray("ARAC_ADET_") + n).constData(), "Araç Adet");
            SetFieldCaption(d, QByteArray(QByteArray("ISEMRI_ADET_") + n).constData(), "İş Emri Adet");
            SetFieldCaption(d, QByteArray(QByteArray("TOPLAM_TUTAR_") + n).constData(), "Toplam Ciro");
            SetFieldCaption(d, QByteArray(QByteArray("YP_TOPLAM_") + n).constData(), n == "1" ? "Yp Ciro" : "Yp. Ciro");
            SetFieldCaption(d, QByteArray(QByteArray("YP_ORJ_TOPLAM_") + n).constData(), "Orj.Yp.Ciro");
            SetFieldCaption(d, QByteArray(QByteArray("ISC_TOPLAM_") + n).constData(), "İşçilik Ciro");
            SetFieldCaption(d, QByteArray(QByteArray("ARAC_ADET_H") + n).constData(), "Harici Araç Adet");
            SetFieldCaption(d, QByteArray(QByteArray("TOPLAM_TUTAR_H") + n).constData(), "Harici Araç Cirosu");
            SetFieldCaption(d, QByteArray(QByteArray("YP_ORJ_TOPLAM_H") + n).constData(), "Harici Araç Orj.Ciro");
        }
        SetFieldCaption(d, "YENI_GIREN", "Yeni Giren Araç");
        SetFieldCaption(d, "SASE_NO", "Şase No");
    }
    // The customer list replaces the base's list tab; the pivot tab is hidden.
    tabMusteri = cxGrid1DBTableView1;
    cxPageControl1->setTabText(cxPageControl1->indexOf(cxGrid1DBTableView1), kmS("Müşteri Bazlı Liste"));
    cxPageControl1->setTabVisible(cxPageControl1->indexOf(cxPivot1), false);
    auto *m2 = new DatasetModel(Query2, this);
    // Query2's grid is laid out once here, like the first one; listing only changes band captions
    // and data.
    m2->setShowHiddenFields(true);
    gridSase = new GridView(cxPageControl1, QStringLiteral("gridSase"));
    gridSase->setModel(m2);
    tabSase = gridSase;
    cxPageControl1->addTab(gridSase, kmS("Müşteri/Şase Bazlı Liste"));
    ApplyFieldCaptions(cxGrid1DBTableView1, Query1);
    ApplyFieldCaptions(gridSase, Query2);
    setupGrid(cxGrid1DBTableView1, false);
    setupGrid(gridSase, true);
    cxPageControl1->setCurrentWidget(cxGrid1DBTableView1);
    // "Excel Aktar": the base's export, then on the chassis tab also the chassis list.
    disconnect(btnExport, &QPushButton::clicked, this, nullptr);
    connect(btnExport, &QPushButton::clicked, this, [this] { RunGuarded([this] { exportClick(); }); });
    // The base form's own handler is removed first, as otherwise one click would run both. The new
    // one sets two parameters on two queries.
    disconnect(btnList, &QPushButton::clicked, this, nullptr);
    connect(btnList, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnListClick(); }); });
}

// Arranges a grid in bands: the identifying columns, period 1, period 2, and one for the columns
// not shown. With perChassis the vehicle counts and external figures are left out and the chassis
// number joins the customer name.
void TFormFiloRapor::setupGrid(GridView *grid, bool perChassis)
{
    const auto figures = [](const char *suffix, bool perChassis) {
        QStringList l;
        const QString s = QLatin1String(suffix);
        if (!perChassis) l << QStringLiteral("ARAC_ADET_") + s;
        l << QStringLiteral("ISEMRI_ADET_") + s << QStringLiteral("TOPLAM_TUTAR_") + s << QStringLiteral("YP_TOPLAM_") + s
          << QStringLiteral("YP_ORJ_TOPLAM_") + s << QStringLiteral("ISC_TOPLAM_") + s;
        // Newly joined vehicles exist for the chosen period only, so the two period bands are not
        // of equal length.
        if (s == QLatin1String("1")) l << QStringLiteral("YENI_GIREN");
        if (!perChassis) l << QStringLiteral("ARAC_ADET_H") + s << QStringLiteral("TOPLAM_TUTAR_H") + s;
        return l;
    };
    QStringList left{QStringLiteral("MUSTERI_ADI")};
    if (perChassis) left << QStringLiteral("SASE_NO");
    const QStringList hidden{QStringLiteral("ISEMRI_ADET_H1"), QStringLiteral("YP_TOPLAM_H1"), QStringLiteral("YP_ORJ_TOPLAM_H1"),
                             QStringLiteral("ISC_TOPLAM_H1"), QStringLiteral("MUSTERI_ADI_2"), QStringLiteral("ISEMRI_ADET_H2"),
                             QStringLiteral("YP_TOPLAM_H2"), QStringLiteral("YP_ORJ_TOPLAM_H2"), QStringLiteral("ISC_TOPLAM_H2")};
    const QStringList b1 = figures("1", perChassis), b2 = figures("2", perChassis);
    grid->showOnly(left + b1 + b2);
    grid->setViewKind(GridViewKind::Banded);
    // The positions matter: btnListClick() writes the period names into bands 1 and 2. The
    // captions given here are placeholders until the first listing.
    grid->setBands({GridBand{QString(), left, true, true}, GridBand{QStringLiteral("Dönem1"), b1, false, true},
                    GridBand{QStringLiteral("Dönem2"), b2, false, true}, GridBand{QString(), hidden, false, false}});
    grid->setFooterVisible(true);
    // Each figure gets a total in the footer; the name columns do not.
    for (const QString &f : b1 + b2) grid->setFooterSummary(f, SummaryKind::Sum, QStringLiteral("#,##0"));
}

// Throws DbError when the year text is not an integer; a month that is not recognised means the
// whole year.
FleetPeriods TFormFiloRapor::periods() const { return FleetPeriodNames(cxYil->currentText(), cxAy->currentText()); }

// Reads the criteria once and uses them for captions and queries alike, so the headings match the
// data. For 2024 and month 3 the bands read "2024/3" and "2024/2" while both queries get 2024 and
// 3; the earlier period is left to the database functions.
void TFormFiloRapor::btnListClick()
{
    // Evaluated before anything is touched: with an invalid year the exception leaves captions and
    // data from the last listing in place.
    const FleetPeriods p = periods();
    for (GridView *g : {cxGrid1DBTableView1, gridSase}) {
        // The bands are taken as a copy, changed and set again. The size test covers a grid whose
        // bands are not laid out as setupGrid() leaves them.
        QVector<GridBand> bands = g->bands();
        if (bands.size() >= 3) {
            bands[1].caption = p.period1;
            bands[2].caption = p.period2;
            g->setBands(bands);
        }
    }
    cxPageControl1->setCurrentWidget(cxGrid1DBTableView1);
    for (Dataset *d : {Query1, Query2}) {
        d->close();
        d->setParam(QStringLiteral("YIL"), p.year);
        d->setParam(QStringLiteral("AY"), p.month);
        d->open();
    }
}

void TFormFiloRapor::exportClick()
{
    // The customer list is exported whichever tab is open, and the chassis list only when its tab
    // is the current one.
    ExportGrid(QStringLiteral("E"), cxGrid1DBTableView1, true);
    if (cxPageControl1->currentWidget() == gridSase) ExportGrid(QStringLiteral("L"), gridSase, true);
}

// Has no error handling of its own: the constructor queries the database, and the menu action that
// calls this wraps it in RunGuarded().
void ShowFleetTurnoverReport()
{
    TFormFiloRapor f(WorkshopWindowOwner());
    Ui().execDialog(&f);
}
