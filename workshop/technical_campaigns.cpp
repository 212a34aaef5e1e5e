/*
 * Keeps technical campaigns and the vehicles recalled under them: one form edits the campaign
 * documents and their vehicle rows, and a dialog opened from it follows up the vehicles'
 * customers. Campaigns are read in one go and filtered in memory, while the vehicles are read
 * again by campaign number when another campaign becomes current. Both windows work on the same
 * two datasets, so a filter or an open edit made in the dialog also exists in the form. The free
 * functions at the top either compute plain values or write to the database past the datasets, so
 * their callers refresh the vehicle rows afterwards. Statements are only prepared here: the
 * dealer, organisation and ticked campaigns are handed to a neighbour module.
 */
#include "workshop/technical_campaigns.h"

#include "core/app/application.h"
#include "core/data/value_lists.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/db/query_helpers.h"
#include "core/dm/data_module.h"
#include "core/excel/excel_reader.h"
#include "core/export/grid_export.h"
#include "core/forms/form_building.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_cells.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "core/runtime/user_rights.h"
#include "core/services/neighbours.h"
#include "core/services/numbering.h"
#include "core/ui/data_editors.h"
#include "core/ui/ui_service.h"
#include "workshop/work_order.h"
#include "workshop/workshop_services.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QString tcS(const char *s) { return QString::fromUtf8(s); }

// Registers the two value lists that turn stored codes into grid texts. The constructor calls it
// before build(), because build() ties fields to these lists by name.
void tcRegisterLists()
{
    ValueLists &v = ValueLists::instance();
    // A list already registered under the name is kept, so opening the form a second time does not
    // replace it.
    if (!v.find(QStringLiteral("cxKampYapildi")))
        v.put(QStringLiteral("cxKampYapildi"), ValueLists::pairs({{0, tcS("Yapılmadı")}, {1, tcS("Yapıldı")},
                                                                   {2, tcS("Kontrol Edildi")}, {3, tcS("İptal Edildi")}}));
    if (!v.find(QStringLiteral("cxKampAktif")))
        v.put(QStringLiteral("cxKampAktif"), ValueLists::pairs({{QStringLiteral("E"), QStringLiteral("E")},
                                                                 {QStringLiteral("H"), QStringLiteral("H")}}));
}

// Select list shared with the vehicle query, which must supply the aliases: k is the vehicle row,
// s the dealer that did the work (YAP_BAYI) and b the dealer of the customer (MUS_BAYI). BAYI_ADI
// and MUS_BAYI_ADI come from the joins, so they can be shown but are not in the update statement.
const char *const tcVehicleColumns =
    "k.KAMP_ID, k.DOC_NO, k.SASE_NO, k.YAPILDI, k.YAP_BAYI, s.SER_ADI AS BAYI_ADI, k.YAP_IENO, k.YAP_TRH, k.YAP_KM, "
    "k.MUS_KOD, k.TRF_CIK, k.EX_NO, k.CRM_STATU, k.CRM_TARIH, k.CRM_TAKIP, k.PLAKA_NO, k.MUS_ADI1, k.MUS_ADRES1, "
    "k.MUS_SEMT, k.MUS_IL, k.MUS_TEL1, k.MUS_TEL2, k.MUS_GSM1, k.MUS_GSM2, k.MUS_BAYI, b.SER_ADI AS MUS_BAYI_ADI, "
    "k.MUS_GIRIS_TRH";

// The customer columns a vehicle row takes from a work order (o) and its customer (c).
const char *const tcCustomerSet =
    "PLAKA_NO = o.PLAKA_NO, MUS_BAYI = o.SERVIS_KOD, MUS_GIRIS_TRH = o.ARAC_GIRIS_TRH, MUS_ADI1 = c.FIRMA_ADI, "
    "MUS_ADRES1 = c.ADRES_1, MUS_SEMT = c.SEMT, MUS_IL = c.ILI, MUS_TEL1 = c.TEL1, MUS_TEL2 = c.TEL2, "
    "MUS_GSM1 = c.TEL3, MUS_GSM2 = c.TEL4";

// Scope guard for a transaction: it begins on construction and rolls back on destruction unless
// commit() went through. A database error thrown between the two therefore leaves none of the work
// behind.
struct TcTransaction {
    PgConnection &c;
    bool done = false;
    explicit TcTransaction(PgConnection &conn) : c(conn) { c.begin(); }
    void commit()
    {
        c.commit();
        // Set only after the commit has returned, so a commit that throws still ends in the
        // rollback of the destructor.
        done = true;
    }
    ~TcTransaction()
    {
        if (!done) {
            // The destructor may run while another exception is unwinding the stack, and a second
            // one leaving it would end the program. A failed rollback is therefore swallowed and
            // the first error reaches the caller.
            try {
                c.rollback();
            } catch (...) {
            }
        }
    }
};

} // namespace

// ================================================================= rules

CampaignStatistics TechnicalCampaignStatistics(int total, int done)
{
    // With total 8 and done 2 this gives remaining 6, 25.0 percent done and 75.0 percent
    // remaining. A campaign without vehicles gives 0.0 for both percentages, since the tests on
    // total keep the division from running with zero.
    CampaignStatistics s;
    s.total = total;
    s.done = done;
    s.remaining = total - done;
    s.donePercent = done > 0 && total > 0 ? double(done) / total * 100.0 : 0.0;
    s.remainingPercent = total > 0 ? double(s.remaining) / total * 100.0 : 0.0;
    return s;
}

// Only state 1 goes back to 0. The states 0, 2 (checked) and 3 (cancelled) all become 1, so two
// presses on a cancelled vehicle end at 0 and not at 3 again.
int NextDoneState(int yapildi) { return yapildi == 1 ? 0 : 1; }

// Takes the chassis numbers from the first column of a sheet, trimmed, in sheet order and without
// repeats. The rows "A1 ", "", "A1", "B2" give A1 and B2. The caller must look at error and not
// only at the result, because an empty list is also the answer for a sheet without numbers.
QStringList SheetChassisList(const QVector<QStringList> &rows, int maxLength, QString &error)
{
    QStringList out;
    QSet<QString> seen;
    error.clear();
    for (int r = 0; r < rows.size(); ++r) {
        // value(0) gives an empty string for a row without cells, where an index would be out of
        // range; such rows are then skipped like blank ones.
        const QString chassis = rows[r].value(0).trimmed();
        if (chassis.isEmpty()) continue;
        // The length is measured after trimming, so spaces around a number do not count. A
        // maxLength of zero or less switches the test off.
        if (maxLength > 0 && chassis.size() > maxLength) {
            // The row number is counted from 1, as a spreadsheet shows it. The chassis is appended
            // after the arg() calls, so a percent sign inside it cannot be taken for a
            // placeholder.
            error = tcS("Satır %1: şase numarası %2 karakterden uzun: ").arg(r + 1).arg(maxLength) + chassis;
            // One number that is too long refuses the whole sheet, including the good numbers
            // gathered so far, so the user corrects the file and imports it again as a whole.
            return {};
        }
        if (seen.contains(chassis)) continue;
        seen.insert(chassis);
        out << chassis;
    }
    return out;
}

// Adds the numbers to the campaign as not done (YAPILDI 0) and returns how many rows were really
// inserted. The list travels as one text parameter joined by line feeds and is split again in the
// statement by chr(10), so a number must not contain a line feed itself.
int AddCampaignChassis(PgConnection &connection, int docNo, const QStringList &chassis)
{
    if (chassis.isEmpty()) return 0;
    TcTransaction t(connection);
    // Numbers the campaign already has are passed over by ON CONFLICT and keep their state, which
    // makes importing the same sheet twice harmless. The clause needs a unique index on DOC_NO and
    // SASE_NO. Three numbers of which one is already present insert two rows.
    const PgResult r = connection.exec(
        QStringLiteral("INSERT INTO KAMPANYA (DOC_NO, SASE_NO, YAPILDI) "
                       "SELECT :DOC_NO, s, 0 FROM unnest(string_to_array(:LIST, chr(10))) AS s "
                       "ON CONFLICT (DOC_NO, SASE_NO) DO NOTHING"),
        {{QStringLiteral("DOC_NO"), docNo}, {QStringLiteral("LIST"), chassis.join(QLatin1Char('\n'))}});
    const int added = r.affectedRows();
    t.commit();
    return added;
}

// Joins the numbers of the ticked campaigns with commas, in the order given: (12, ticked), (15,
// not ticked), (18, ticked) gives "12,18". Without a tick the text is empty.
QString StatementCampaignList(const QList<QPair<int, bool>> &campaignTicks)
{
    QStringList l;
    for (const auto &[no, ticked] : campaignTicks)
        if (ticked) l << QString::number(no);
    return l.join(QLatin1Char(','));
}

// Copies plate, dealer, entry date and customer address of the newest work order with the same
// chassis into each of the given vehicle rows. The rows share one transaction, so an error in one
// of them undoes the others too. The result counts the rows changed, which can be fewer than the
// ids passed in.
int CopyCustomersFromLatestOrder(PgConnection &connection, const QList<int> &kampIds)
{
    if (kampIds.isEmpty()) return 0;
    TcTransaction t(connection);
    int n = 0;
    // The rows go from the last selected to the first, as the user picked them.
    for (int i = kampIds.size() - 1; i >= 0; --i) {
        // NULLS LAST is needed because PostgreSQL puts nulls first in a descending sort, and an
        // order without an entry date would otherwise win. Equal dates are settled by the higher
        // order number. LIMIT 1 works before the customer is joined, so when the newest order has
        // no customer record, or one with a blank name, the vehicle keeps its old data and no
        // older order is tried.
        const PgResult r = connection.exec(
            QStringLiteral("UPDATE KAMPANYA k SET ") + QLatin1String(tcCustomerSet) +
                QStringLiteral(" FROM (SELECT e.SASI_NO, e.SERVIS_KOD, e.PLAKA_NO, e.ARAC_GIRIS_TRH, e.CARI_KOD "
                               "      FROM ISEMRI e, KAMPANYA kk WHERE kk.KAMP_ID = :ID AND e.SASI_NO = kk.SASE_NO "
                               "      ORDER BY e.ARAC_GIRIS_TRH DESC NULLS LAST, e.IS_EMRI_NO DESC LIMIT 1) o "
                               "JOIN BAYICARI c ON c.BAYI_KOD = o.SERVIS_KOD AND c.CARI_KOD = o.CARI_KOD "
                               "WHERE k.KAMP_ID = :ID AND COALESCE(c.FIRMA_ADI, '') <> ''"),
            {{QStringLiteral("ID"), kampIds[i]}});
        n += r.affectedRows();
    }
    t.commit();
    return n;
}

// Does the same copy for a whole campaign in one UPDATE, taking the order of each chassis from the
// view VW_SON_ISEMRI2. A single statement takes effect wholly or not at all, so no transaction
// guard is used. Vehicles without a matching order or customer stay as they are.
int CopyAllCustomersFromLatestOrders(PgConnection &connection, int docNo)
{
    const PgResult r = connection.exec(
        QStringLiteral("UPDATE KAMPANYA k SET ") + QLatin1String(tcCustomerSet) +
            QStringLiteral(" FROM VW_SON_ISEMRI2 o JOIN BAYICARI c ON c.BAYI_KOD = o.SERVIS_KOD AND c.CARI_KOD = o.CARI_KOD "
                           "WHERE k.DOC_NO = :DOC_NO AND o.SASI_NO = k.SASE_NO"),
        {{QStringLiteral("DOC_NO"), docNo}});
    return r.affectedRows();
}

// ================================================================= campaign form

TFormKampanya2::TFormKampanya2(const QString &group, QWidget *parent) : EditorDialog(parent), m_group(group)
{
    setObjectName(QStringLiteral("FormKampanya2"));
    setWindowTitle(QStringLiteral("Kampanya"));
    m_write = Rights::CanWrite(CurrentUser.dispoz);
    // A user of organisation 1 or 2 is held to the campaigns of that organisation, both in the
    // list filter and as the preset of a new campaign. Any other value becomes 0, which means no
    // restriction.
    m_baseOrg = CurrentUser.org_tip == 1 || CurrentUser.org_tip == 2 ? CurrentUser.org_tip : 0;
    tcRegisterLists();
    build();
}

TFormKampanya2::~TFormKampanya2() = default;

// Builds the datasets, the widgets and the connections, and opens the data last. The order
// matters: the handlers of the datasets write to labels and grids, so nothing may be opened before
// those exist.
void TFormKampanya2::build()
{
    // Campaign documents: loaded once over the third connection, filtered in memory.
    // The third connection when the data module opened it (the program always does).
    PgConnection *docs = DM1().ADOConnection1().isOpen() ? &DM1().ADOConnection1() : &MainConnection();
    QKampDoc = new Dataset(docs, this);
    QKampDoc->setObjectName(QStringLiteral("QKampDoc"));
    QKampDoc->setSql(QStringLiteral("SELECT DOC_NO, KAMPKOD, ORG_TIP, TARIH, BITTRH, TIP, AKTIF, PAKETKOD, CL_CL_ALICI, "
                                    "CL_CL_ORDERNO, CL_CL_ADT_ORD, CL_CL_ADT_AMT, MASRAF_YERI, YAZI FROM KAMPDOC ORDER BY DOC_NO"));
    QKampDoc->setInsertSql(QStringLiteral(
        "INSERT INTO KAMPDOC (DOC_NO, KAMPKOD, ORG_TIP, TARIH, BITTRH, TIP, AKTIF, PAKETKOD, CL_CL_ALICI, CL_CL_ORDERNO, "
        "CL_CL_ADT_ORD, CL_CL_ADT_AMT, MASRAF_YERI, YAZI) VALUES (:DOC_NO, :KAMPKOD, :ORG_TIP, :TARIH, :BITTRH, :TIP, "
        ":AKTIF, :PAKETKOD, :CL_CL_ALICI, :CL_CL_ORDERNO, :CL_CL_ADT_ORD, :CL_CL_ADT_AMT, :MASRAF_YERI, :YAZI)"));
    // The key in the WHERE clause is the old value of DOC_NO, so the row is found by the number it
    // was read with.
    QKampDoc->setModifySql(QStringLiteral(
        "UPDATE KAMPDOC SET KAMPKOD = :KAMPKOD, ORG_TIP = :ORG_TIP, TARIH = :TARIH, BITTRH = :BITTRH, TIP = :TIP, "
        "AKTIF = :AKTIF, PAKETKOD = :PAKETKOD, CL_CL_ALICI = :CL_CL_ALICI, CL_CL_ORDERNO = :CL_CL_ORDERNO, "
        "CL_CL_ADT_ORD = :CL_CL_ADT_ORD, CL_CL_ADT_AMT = :CL_CL_ADT_AMT, MASRAF_YERI = :MASRAF_YERI, YAZI = :YAZI "
        "WHERE DOC_NO = :OLD_DOC_NO"));
    QKampDoc->setDeleteSql(QStringLiteral("DELETE FROM KAMPDOC WHERE DOC_NO = :OLD_DOC_NO"));
    QKampDoc->describeFields();
    SetFieldCaption(QKampDoc, "DOC_NO", "Kamp.No");
    SetFieldCaption(QKampDoc, "KAMPKOD", "Kamp. Kod");
    SetFieldCaption(QKampDoc, "ORG_TIP", "Organizasyon");
    SetFieldCaption(QKampDoc, "TARIH", "Tarih");
    SetFieldCaption(QKampDoc, "BITTRH", "Bitiş Tarihi");
    SetFieldCaption(QKampDoc, "TIP", "Grup");
    SetFieldCaption(QKampDoc, "AKTIF", "Aktif");
    SetFieldCaption(QKampDoc, "PAKETKOD", "Paket No");
    SetFieldCaption(QKampDoc, "CL_CL_ALICI", "Claim Alıcı");
    SetFieldCaption(QKampDoc, "CL_CL_ORDERNO", "Cl.Order No");
    SetFieldCaption(QKampDoc, "CL_CL_ADT_ORD", "Add.Order No");
    SetFieldCaption(QKampDoc, "CL_CL_ADT_AMT", "Additional Amt.");
    SetFieldCaption(QKampDoc, "MASRAF_YERI", "Masraf Yeri");
    QKampDoc->field(QStringLiteral("ORG_TIP")).setValueList(QStringLiteral("cxOrg"));
    QKampDoc->field(QStringLiteral("TIP")).setValueList(QStringLiteral("cxRepTekKampGrup"));
    QKampDoc->field(QStringLiteral("AKTIF")).setValueList(QStringLiteral("cxKampAktif"));
    QKampDoc->field(QStringLiteral("CL_CL_ALICI")).setValueList(QStringLiteral("cxClUreticiList"));
    QKampDoc->field(QStringLiteral("DOC_NO")).setReadOnly(true);
    QKampDoc->field(QStringLiteral("YAZI")).setVisible(false);
    QKampDoc->field(QStringLiteral("TARIH")).setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    QKampDoc->field(QStringLiteral("BITTRH")).setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    QKampDoc->setReadOnly(!m_write);
    // A new campaign gets its number at once, over the same connection that will later insert it.
    // It starts inactive ("H"), and its group is the one the form was opened with, or "K" when the
    // form was opened without a group.
    QKampDoc->onNewRecord = [this, docs](Dataset &d) {
        d.setValue(QStringLiteral("DOC_NO"), NewNumber(*docs, QStringLiteral("KAMPDOC")));
        d.setValue(QStringLiteral("TARIH"), QDateTime(QDate::currentDate(), QTime()));
        if (m_baseOrg > 0) d.setValue(QStringLiteral("ORG_TIP"), m_baseOrg);
        d.setValue(QStringLiteral("AKTIF"), QStringLiteral("H"));
        d.setValue(QStringLiteral("TIP"), m_group.isEmpty() ? QStringLiteral("K") : m_group);
    };
    // Checks a campaign before it is written. The message is shown first and SilentAbort then
    // stops the post without a second one, leaving the row in edit so the user can complete it.
    QKampDoc->beforePost = [](Dataset &d) {
        if (d.field(QStringLiteral("ORG_TIP")).asInteger() <= 0) {
            ShowError(tcS("Lütfen geçerli bir organizasyon seçiniz!"));
            throw SilentAbort();
        }
        if (d.field(QStringLiteral("KAMPKOD")).asString().trimmed().isEmpty()) {
            ShowError(tcS("Kamp. Kod alanı boş olamaz!"));
            throw SilentAbort();
        }
        // A start date that was cleared is replaced by today instead of being refused, so TARIH is
        // not posted empty.
        if (d.field(QStringLiteral("TARIH")).isNull()) d.setValue(QStringLiteral("TARIH"), QDateTime(QDate::currentDate(), QTime()));
    };
    // A campaign that still has vehicle rows cannot be deleted. The rows are counted in the
    // database and not in the vehicle grid, so rows added from another workstation count as well.
    QKampDoc->beforeDelete = [](Dataset &d) {
        const int n = SelectValue(QStringLiteral("SELECT COUNT(*) FROM KAMPANYA WHERE DOC_NO = :D"),
                                  {{"D", d.value(QStringLiteral("DOC_NO"))}}, 0)
                          .toInt();
        if (n > 0) throw SilentAbort();
    };

    // Vehicles of the current campaign, on the main connection.
    QKampanya = new Dataset(this);
    QKampanya->setObjectName(QStringLiteral("QKampanya"));
    QKampanya->setSql(QStringLiteral("SELECT ") + QLatin1String(tcVehicleColumns) +
                      QStringLiteral(" FROM KAMPANYA k LEFT JOIN SERVISLR s ON s.SER_KOD = k.YAP_BAYI "
                                     "LEFT JOIN SERVISLR b ON b.SER_KOD = k.MUS_BAYI WHERE k.DOC_NO = :DOC_NO ORDER BY k.SASE_NO"));
    // Only the work and follow-up columns are written back. The customer columns are left out
    // because they are filled by the copy statements above, and EX_NO is left out too, so posting
    // a row from the grid does not overwrite either of them.
    QKampanya->setModifySql(QStringLiteral(
        "UPDATE KAMPANYA SET YAPILDI = :YAPILDI, YAP_BAYI = :YAP_BAYI, YAP_IENO = :YAP_IENO, YAP_TRH = :YAP_TRH, "
        "YAP_KM = :YAP_KM, MUS_KOD = :MUS_KOD, TRF_CIK = :TRF_CIK, CRM_STATU = :CRM_STATU, CRM_TARIH = :CRM_TARIH, "
        "CRM_TAKIP = :CRM_TAKIP WHERE KAMP_ID = :OLD_KAMP_ID"));
    QKampanya->setDeleteSql(QStringLiteral("DELETE FROM KAMPANYA WHERE KAMP_ID = :OLD_KAMP_ID"));
    // A vehicle row done or taken by a statement is not deleted; its state is read as it is
    // now, inside the delete's transaction (a statement may have taken it meanwhile).
    QKampanya->checkRowNow = [](Dataset &, const QVariantMap &now, bool deleting) {
        if (deleting && (now.value(QStringLiteral("YAPILDI")).toInt() > 0 || now.value(QStringLiteral("EX_NO")).toDouble() > 0)) {
            ShowWarning(tcS("İşlem görmüş kalem silinemez!"));
            throw SilentAbort();
        }
    };
    // Gives the statement a value before its fields are described. The same -1 stands for "no
    // campaign" in syncVehicles().
    QKampanya->setParam(QStringLiteral("DOC_NO"), -1);
    QKampanya->describeFields();
    SetFieldCaption(QKampanya, "SASE_NO", "Saseler");
    SetFieldCaption(QKampanya, "YAPILDI", "Yapıldı");
    SetFieldCaption(QKampanya, "YAP_BAYI", "Bayi");
    SetFieldCaption(QKampanya, "BAYI_ADI", "Bayi Adı");
    SetFieldCaption(QKampanya, "YAP_IENO", "İş Emri No");
    SetFieldCaption(QKampanya, "YAP_TRH", "Tarih", "dd.MM.yyyy");
    SetFieldCaption(QKampanya, "YAP_KM", "Km");
    SetFieldCaption(QKampanya, "MUS_KOD", "Müşteri");
    SetFieldCaption(QKampanya, "TRF_CIK", "Trf.Çik.Trh", "dd.MM.yyyy");
    SetFieldCaption(QKampanya, "EX_NO", "Ekstre No");
    SetFieldCaption(QKampanya, "KAMP_ID", "Kayıt No");
    SetFieldCaption(QKampanya, "CRM_STATU", "Statü");
    SetFieldCaption(QKampanya, "CRM_TARIH", "Statü Tarihi", "dd.MM.yyyy HH:mm");
    SetFieldCaption(QKampanya, "CRM_TAKIP", "Bildirilen");
    SetFieldCaption(QKampanya, "PLAKA_NO", "Plaka");
    SetFieldCaption(QKampanya, "MUS_ADI1", "Müşteri Adı");
    SetFieldCaption(QKampanya, "MUS_ADRES1", "Adres");
    SetFieldCaption(QKampanya, "MUS_SEMT", "Semt");
    SetFieldCaption(QKampanya, "MUS_IL", "İl");
    SetFieldCaption(QKampanya, "MUS_TEL1", "Tel 1");
    SetFieldCaption(QKampanya, "MUS_TEL2", "Tel 2");
    SetFieldCaption(QKampanya, "MUS_GSM1", "Gsm 1");
    SetFieldCaption(QKampanya, "MUS_GSM2", "Gsm 2");
    SetFieldCaption(QKampanya, "MUS_BAYI", "Son Bayi");
    SetFieldCaption(QKampanya, "MUS_BAYI_ADI", "Son Bayi Adı");
    SetFieldCaption(QKampanya, "MUS_GIRIS_TRH", "Son Giriş Tarihi", "dd.MM.yyyy");
    QKampanya->field(QStringLiteral("YAPILDI")).setValueList(QStringLiteral("cxKampYapildi"));
    QKampanya->field(QStringLiteral("CRM_STATU")).setValueList(QStringLiteral("cxKampMusStatu"));
    QKampanya->field(QStringLiteral("CRM_TAKIP")).setValueList(QStringLiteral("cxX"));
    // Everything is locked first and a short list is opened again for users with write rights, so
    // a column added to the query later starts out locked. YAPILDI stays locked for typing,
    // because toggleDone() is what changes it.
    for (int i = 0; i < QKampanya->fieldCount(); ++i) QKampanya->fieldAt(i).setReadOnly(true);
    if (m_write)
        for (const char *f : {"YAP_BAYI", "YAP_IENO", "YAP_TRH", "YAP_KM", "MUS_KOD", "TRF_CIK", "CRM_STATU"})
            QKampanya->field(QLatin1String(f)).setReadOnly(false);
    QKampanya->setReadOnly(!m_write);
    QKampanya->setMaster(QKampDoc);
    QKampanya->beforePost = [](Dataset &d) {
        // The time of the status is stamped only when the status itself changed. Correcting the
        // kilometres, for instance, leaves CRM_TARIH alone. The time comes from ServerNow(), not
        // from the clock of the workstation.
        const Field &st = d.field(QStringLiteral("CRM_STATU"));
        if (st.value() != st.oldValue()) d.setValue(QStringLiteral("CRM_TARIH"), ServerNow());
    };
    // Both handlers write to the statistics labels made further down, so QKampanya must not be
    // opened before those labels exist.
    QKampanya->afterOpen = [this](Dataset &) { updateStatistics(); };
    QKampanya->afterPost = [this](Dataset &) { updateStatistics(); };

    QVBoxLayout *lay = contentLayout();

    // Filter line.
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(tcS("Kampanya &Grubu"), this));
    cbGrup = new QComboBox(this);
    cbGrup->setObjectName(QStringLiteral("cbGrup"));
    // The blank entry carries an empty text as its data, which applyListFilter() reads as all
    // groups.
    cbGrup->addItem(QString(), QString());
    for (const auto &[v, c] : QList<QPair<QString, QString>>{{QStringLiteral("K"), QStringLiteral("Modifikasyon")},
                                                             {QStringLiteral("I"), tcS("İhale")},
                                                             {QStringLiteral("H"), QStringLiteral("Hediye")},
                                                             {QStringLiteral("B"), tcS("İlk Bakım")}})
        cbGrup->addItem(c, v);
    top->addWidget(cbGrup);
    chkAktif = new QCheckBox(tcS("Yalnız Aktif Kampanyalar"), this);
    chkAktif->setObjectName(QStringLiteral("chkAktif"));
    // Set before the signal is connected, so it only decides the filter of the first call to
    // applyListFilter().
    chkAktif->setChecked(true);
    top->addWidget(chkAktif);
    top->addStretch();
    lay->addLayout(top);

    // Campaign navigator and grid.
    auto *nav = new QHBoxLayout;
    btnYeni = AddFormButton(this, nav, "btnYeni", QStringLiteral("Yeni"), [this] { newCampaign(); });
    btnDegistir = AddFormButton(this, nav, "btnDegistir", tcS("Değiştir"), [this] { editCampaign(); });
    btnKaydet = AddFormButton(this, nav, "btnKaydet", QStringLiteral("Kaydet"), [this] { postCampaign(); });
    btnIptal = AddFormButton(this, nav, "btnIptal", tcS("İptal"), [this] { cancelCampaign(); });
    btnKampSil = AddFormButton(this, nav, "btnKampSil", tcS("Kampanya Sil"), [this] { deleteCampaign(); });
    nav->addStretch();
    lay->addLayout(nav);
    // The grid starts locked; stateChanged() opens it while a campaign is being edited.
    gridKamp = DatasetGrid(this, "gridKamp", QKampDoc, false);
    // A new campaign is posted by "Kaydet" (or by leaving its row), not by each cell typed
    // into it: a refused campaign shows its message once per save.
    if (auto *m = qobject_cast<DatasetModel *>(gridKamp->sourceModel())) m->setPostNewRowWhenLeft(true);
    // The package number cell's button picks the campaign's maintenance package.
    GridCells::of(gridKamp).setButton(
        QStringLiteral("PAKETKOD"), QStringLiteral("..."), [this](int row) { pickPackage(row); },
        [this](int) { return m_write; });
    lay->addWidget(gridKamp, 2);

    tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("tabs"));
    auto *tabYazi = new QWidget(tabs);
    auto *ly = new QVBoxLayout(tabYazi);
    memYazi = new DBMemo(tabYazi);
    memYazi->setObjectName(QStringLiteral("memYazi"));
    // The description is a field of the current campaign and is saved with it. Its column is
    // hidden in the grid because the text is edited here.
    memYazi->setDataBinding(QKampDoc, QStringLiteral("YAZI"));
    ly->addWidget(memYazi);
    tabs->addTab(tabYazi, tcS("Kampanya Açıklaması"));
    auto *tabIst = new QWidget(tabs);
    auto *gi = new QGridLayout(tabIst);
    auto *grpIst = new QGroupBox(tcS("Kampanya İstatistiği"), tabIst);
    auto *gl = new QGridLayout(grpIst);
    // Adds a caption with a value label beside it to the statistics box and returns the value
    // label, which updateStatistics() fills later.
    auto stat = [&](const char *name, const QString &caption, int row) {
        auto *l = new QLabel(QStringLiteral("0"), grpIst);
        l->setObjectName(QLatin1String(name));
        gl->addWidget(new QLabel(caption, grpIst), row, 0);
        gl->addWidget(l, row, 1);
        return l;
    };
    lblToplam = stat("lblToplam", tcS("Toplam Araç"), 0);
    lblGelen = stat("lblGelen", tcS("Gelen Araç"), 1);
    lblKalan = stat("lblKalan", tcS("Kalan Araç"), 2);
    lblGelenYuzde = new QLabel(QStringLiteral("0,00"), grpIst);
    lblGelenYuzde->setObjectName(QStringLiteral("lblGelenYuzde"));
    lblKalanYuzde = new QLabel(QStringLiteral("0,00"), grpIst);
    lblKalanYuzde->setObjectName(QStringLiteral("lblKalanYuzde"));
    gl->addWidget(new QLabel(QStringLiteral("%"), grpIst), 1, 2);
    gl->addWidget(lblGelenYuzde, 1, 3);
    gl->addWidget(new QLabel(QStringLiteral("%"), grpIst), 2, 2);
    gl->addWidget(lblKalanYuzde, 2, 3);
    gi->addWidget(grpIst, 0, 0);
    auto *bl = new QHBoxLayout;
    btnMusteriTakip = AddFormButton(tabIst, bl, "btnMusteriTakip", tcS("Müşteri Takibi"), [this] { openCustomerFollowUp(); });
    bl->addStretch();
    gi->addLayout(bl, 1, 0);
    tabs->addTab(tabIst, tcS("İstatistik"));
    lay->addWidget(tabs, 1);

    // Vehicles.
    auto *vb = new QHBoxLayout;
    vb->addWidget(new QLabel(tcS("Kampanya Araçlari"), this));
    btnExcelSase = AddFormButton(this, vb, "btnExcelSase", tcS("&Excelden Sase Al"), [this] { importChassis(); });
    btnYapildi = AddFormButton(this, vb, "btnYapildi", tcS("Kampanya Yapıldı"), [this] { toggleDone(); });
    btnSil = AddFormButton(this, vb, "btnSil", QStringLiteral("Sil"), [this] { deleteVehicle(); });
    btnExtreHazirla = AddFormButton(this, vb, "btnExtreHazirla", tcS("E&xtre Hazırla"), [this] { showStatementPanel(); });
    btnExtreler = AddFormButton(this, vb, "btnExtreler", QStringLiteral("Ex&treler"), [this] { openStatements(); });
    btnExcel = AddFormButton(this, vb, "btnExcel", QStringLiteral("Excele Aktar"),
                             [this] { ExportGrid(QStringLiteral("E"), gridArac, true); });
    vb->addStretch();
    edSaseAra = new QLineEdit(this);
    edSaseAra->setObjectName(QStringLiteral("edSaseAra"));
    vb->addWidget(edSaseAra);
    btnSaseAra = AddFormButton(this, vb, "btnSaseAra", QStringLiteral("Sase &Ara"), [this] { searchChassis(); });
    lay->addLayout(vb);
    // Creates pnlExtre, so it has to run before the next line puts that panel into the layout.
    buildStatementPanel();
    lay->addWidget(pnlExtre);
    gridArac = DatasetGrid(this, "gridArac", QKampanya, m_write);
    gridArac->setMultiSelect(true);
    lay->addWidget(gridArac, 3);
    btnKapat = addCloseButton();
    // Every way out (Escape, the close box, "Kapat") asks about an unsaved campaign or vehicle
    // row: Yes posts it (a refused post keeps the form open with what was typed), No drops it.
    setCloseRule(AskToSaveUnsaved({QKampDoc, QKampanya}));

    // Rights and neighbours decide what can be pressed.
    for (QPushButton *b :
         {btnYeni, btnDegistir, btnKaydet, btnIptal, btnKampSil, btnExcelSase, btnYapildi, btnSil, btnExtreHazirla})
        b->setEnabled(m_write);
    // These two lines come after the loop because they narrow what it set: a statement button also
    // needs the neighbour function behind it to be registered, otherwise pressing it would do
    // nothing.
    btnExtreHazirla->setEnabled(m_write && bool(Neighbours().showTechnicalCampaignStatement));
    btnExtreler->setEnabled(m_write && bool(Neighbours().showTechnicalCampaignStatements));

    connect(cbGrup, &QComboBox::currentIndexChanged, this, [this] { RunGuarded([this] { applyListFilter(); }); });
    connect(chkAktif, &QCheckBox::toggled, this, [this] { RunGuarded([this] { applyListFilter(); }); });
    connect(edSaseAra, &QLineEdit::returnPressed, this, [this] { RunGuarded([this] { searchChassis(); }); });
    connect(QKampDoc, &Dataset::stateChanged, this, [this] { stateChanged(); });

    // Opening: first tab, the group passed in, the lists and the statistics.
    tabs->setCurrentIndex(0);
    QKampDoc->open();
    {
        // Choosing the group must not run the filter through the signal, since applyListFilter()
        // is called just below. The explicit call is needed anyway, because the combo sends no
        // signal when its index stays at 0. A group it does not know falls back to the blank
        // entry.
        const QSignalBlocker b(cbGrup);
        const int i = cbGrup->findData(m_group);
        cbGrup->setCurrentIndex(i < 0 ? 0 : i);
    }
    applyListFilter();
    ApplyFieldCaptions(gridKamp, QKampDoc);
    ApplyFieldCaptions(gridArac, QKampanya);
    // These columns are hidden in this grid only. The fields remain in the dataset, and the
    // customer follow-up dialog shows most of them from there.
    for (const char *f : {"DOC_NO", "CRM_TARIH", "CRM_TAKIP", "PLAKA_NO", "MUS_ADI1", "MUS_ADRES1", "MUS_SEMT", "MUS_IL",
                          "MUS_TEL1", "MUS_TEL2", "MUS_GSM1", "MUS_GSM2", "MUS_BAYI", "MUS_BAYI_ADI", "MUS_GIRIS_TRH"})
        gridArac->setColumnVisible(QLatin1String(f), false);
    // Puts the grid and the description into their locked state once by hand, whatever signals the
    // opening has sent.
    stateChanged();
    resize(1200, 760);
}

// Campaign cells and the description accept typing only between Yeni or Değiştir and Kaydet or
// İptal. The grid and its model each hold their own editable flag, so both are set.
void TFormKampanya2::stateChanged()
{
    const bool editing = QKampDoc->isEditing();
    gridKamp->setEditable(editing);
    if (auto *m = qobject_cast<DatasetModel *>(gridKamp->sourceModel())) m->setEditable(editing);
    memYazi->setReadOnly(!editing);
}

// Combines the organisation of the user, the chosen group and the active tick into one filter in
// which all parts must hold. For organisation 1, group K and the tick set, a campaign needs
// ORG_TIP 1, TIP "K" and AKTIF "E". When no part applies, an empty predicate removes the filter.
void TFormKampanya2::applyListFilter()
{
    QList<Dataset::Predicate> parts;
    if (m_baseOrg > 0) parts << Dataset::fieldEquals(QStringLiteral("ORG_TIP"), m_baseOrg);
    const QString group = cbGrup->currentData().toString();
    if (!group.isEmpty()) parts << Dataset::fieldEquals(QStringLiteral("TIP"), group);
    if (chkAktif->isChecked()) parts << Dataset::fieldEquals(QStringLiteral("AKTIF"), QStringLiteral("E"));
    // An open edit is posted before the filter changes, because its row may drop out of the list.
    // If the post is refused, the exception leaves here and the old filter stays.
    if (QKampDoc->isEditing()) QKampDoc->post();
    QKampDoc->setFilter(parts.isEmpty() ? Dataset::Predicate() : Dataset::allOf(parts));
    QKampDoc->first();
    syncVehicles();
}

void TFormKampanya2::syncVehicles()
{
    // The vehicles follow the campaign list; after a filter the current row may not have
    // moved, so the detail is opened here when it shows another campaign.
    const QVariant doc = QKampDoc->isEmpty() ? QVariant(-1) : QKampDoc->value(QStringLiteral("DOC_NO"));
    // Nothing is read again when the vehicles already belong to this campaign, which keeps the
    // current vehicle row where it is. An empty campaign list asks for -1.
    if (QKampanya->isActive() && QKampanya->param(QStringLiteral("DOC_NO")).toInt() == doc.toInt()) return;
    QKampanya->close();
    QKampanya->setParam(QStringLiteral("DOC_NO"), doc.toInt());
    QKampanya->open();
}

void TFormKampanya2::newCampaign()
{
    if (!m_write) return;
    QKampDoc->append();
    // The grid has a current row of its own, so it is moved to the appended record by hand.
    gridKamp->setCurrentSourceRow(QKampDoc->recNo());
}

void TFormKampanya2::editCampaign()
{
    if (!m_write || QKampDoc->isEmpty()) return;
    QKampDoc->edit();
}

void TFormKampanya2::postCampaign()
{
    if (!QKampDoc->isEditing()) return;
    // Brings the text of a cell still open for typing into the dataset first; otherwise the post
    // would save the campaign without it.
    gridKamp->commitEdits();
    QKampDoc->post();
}

void TFormKampanya2::cancelCampaign()
{
    if (QKampDoc->isEditing()) QKampDoc->cancel();
}

void TFormKampanya2::deleteCampaign()
{
    if (!m_write || QKampDoc->isEmpty()) return;
    if (QKampDoc->isEditing()) QKampDoc->cancel();
    QKampDoc->deleteRecord();
}

// Runs from the button in the PAKETKOD cell. The row of the button need not be the current one, so
// the dataset is moved there first. The picked number stays an open edit until the campaign is
// saved.
void TFormKampanya2::pickPackage(int row)
{
    if (!m_write || QKampDoc->isEmpty() || row < 0 || row >= QKampDoc->recordCount()) return;
    if (QKampDoc->recNo() != row) QKampDoc->setRecNo(row);
    const double ipno = PickServicePackage(QStringLiteral("T"));
    // Zero or less means that no package was chosen, and the campaign is then not even put into
    // edit.
    if (ipno <= 0) return;
    if (!QKampDoc->isEditing()) QKampDoc->edit();
    QKampDoc->setValue(QStringLiteral("PAKETKOD"), ipno);
}

void TFormKampanya2::importChassis()
{
    if (!m_write || QKampDoc->isEmpty()) return;
    const QString file = Ui().openFileName(tcS("Excel Dosyası Seçiniz"), QString(), QStringLiteral("Excel|*.xls"));
    if (file.isEmpty()) return;
    importChassisFile(file);
}

// Imports a sheet into the current campaign and returns false when nothing was imported. The file
// dialog is kept in importChassis(), so this part can be called with a known file name. The sheet
// is checked as a whole before the first row is written.
bool TFormKampanya2::importChassisFile(const QString &fileName)
{
    if (!m_write || QKampDoc->isEmpty()) return false;
    // A campaign just being entered must be in the database before vehicles are attached to its
    // number; a refused post ends the import here.
    if (QKampDoc->isEditing()) QKampDoc->post();
    const int docNo = QKampDoc->field(QStringLiteral("DOC_NO")).asInteger();
    const QVector<QStringList> rows = ExcelReader::readFirstSheet(fileName);
    QString error;
    // The width of the column is the limit for the check, so a number that is too long is reported
    // with its sheet row instead of failing inside the insert.
    const int width = QKampanya->field(QStringLiteral("SASE_NO")).maxLength();
    const QStringList chassis = SheetChassisList(rows, width, error);
    if (!error.isEmpty()) {
        ShowError(error);
        return false;
    }
    AddCampaignChassis(MainConnection(), docNo, chassis);
    QKampanya->refresh();
    ShowInfo(tcS("Aktarım tamamlandı"));
    return true;
}

void TFormKampanya2::toggleDone()
{
    if (!m_write || QKampanya->isEmpty()) return;
    // Other changes typed into the row are saved first, so the edit below carries only the new
    // state.
    if (QKampanya->isEditing()) QKampanya->post();
    const int row = QKampanya->recNo();
    QKampanya->edit();
    QKampanya->setValue(QStringLiteral("YAPILDI"), NextDoneState(QKampanya->field(QStringLiteral("YAPILDI")).asInteger()));
    QKampanya->post();
    // Goes back to the row remembered above, in case posting has moved the current record.
    QKampanya->setRecNo(row);
}

void TFormKampanya2::deleteVehicle()
{
    if (!m_write || QKampanya->isEmpty()) return;
    if (Ui().ask(MsgKind::Confirmation, tcS("Silmek istediğinizden Emin misiniz?"), BtnYesNo) != Answer::Yes) return;
    // A quick answer from the values already loaded. checkRowNow repeats the test on the stored
    // row during the delete, because a statement may have taken the vehicle since the list was
    // read.
    if (QKampanya->field(QStringLiteral("YAPILDI")).asInteger() > 0 || QKampanya->field(QStringLiteral("EX_NO")).asFloat() > 0) {
        ShowWarning(tcS("İşlem görmüş kalem silinemez!"));
        return;
    }
    QKampanya->deleteRecord();
    // The statistics are tied to opening and posting, not to deleting, so they are counted again
    // here.
    updateStatistics();
}

void TFormKampanya2::searchChassis()
{
    // A chassis that is not found, or any error of the search, is passed over silently.
    try {
        const QString t = edSaseAra->text();
        if (!t.isEmpty() && QKampanya->locate(QStringLiteral("SASE_NO"), t)) gridArac->setCurrentSourceRow(QKampanya->recNo());
    } catch (const DbError &) {
    }
}

// Counts the loaded vehicle rows and shows the result. Only state 1 is done, so vehicles marked as
// checked (2) or cancelled (3) are counted among the remaining ones.
void TFormKampanya2::updateStatistics()
{
    int done = 0;
    const int total = QKampanya->isActive() ? QKampanya->recordCount() : 0;
    // The column is looked up by name once, so the loop does not search for it again in every row.
    const int col = QKampanya->field(QStringLiteral("YAPILDI")).index();
    for (int r = 0; r < total; ++r)
        if (QKampanya->rowValue(r, col).toInt() == 1) ++done;
    m_stats = TechnicalCampaignStatistics(total, done);
    // The Turkish locale writes the decimal comma whatever the settings of the workstation, so
    // 25.0 is shown as 25,00.
    const QLocale tr(QLocale::Turkish, QLocale::Turkey);
    lblToplam->setText(QString::number(m_stats.total));
    lblGelen->setText(QString::number(m_stats.done));
    lblKalan->setText(QString::number(m_stats.remaining));
    lblGelenYuzde->setText(tr.toString(m_stats.donePercent, 'f', 2));
    lblKalanYuzde->setText(tr.toString(m_stats.remainingPercent, 'f', 2));
}

// ----------------------------------------------------------------- statement panel

void TFormKampanya2::buildStatementPanel()
{
    pnlExtre = new QGroupBox(tcS("Extre Hazırla"), this);
    pnlExtre->setObjectName(QStringLiteral("pnlExtre"));
    auto *g = new QGridLayout(pnlExtre);
    cbExtreOrg = new QComboBox(pnlExtre);
    cbExtreOrg->setObjectName(QStringLiteral("cbExtreOrg"));
    // The blank entry holds an invalid QVariant, meaning nothing chosen yet. It must stay distinct
    // from "-", which is a real choice with the value 0; the code below tells them apart by
    // isValid().
    cbExtreOrg->addItem(QString(), QVariant());
    cbExtreOrg->addItem(QStringLiteral("-"), 0);
    cbExtreOrg->addItem(QStringLiteral("OM"), 1);
    cbExtreOrg->addItem(QStringLiteral("OB"), 2);
    cbExtreOrg->addItem(QStringLiteral("OM+OB"), 3);
    cbExtreBayi = new QComboBox(pnlExtre);
    cbExtreBayi->setObjectName(QStringLiteral("cbExtreBayi"));
    chkPasifDahil = new QCheckBox(tcS("Pasif Kampanyayı Dahil et"), pnlExtre);
    chkPasifDahil->setObjectName(QStringLiteral("chkPasifDahil"));
    chkPasifDahil->setChecked(true);
    g->addWidget(new QLabel(QStringLiteral("Organizasyon"), pnlExtre), 0, 0);
    g->addWidget(cbExtreOrg, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Bayi"), pnlExtre), 1, 0);
    g->addWidget(cbExtreBayi, 1, 1);
    g->addWidget(chkPasifDahil, 2, 1);

    QExtreBayi = new Dataset(this);
    // Lists the dealers that have vehicles ready for a statement: done, with a work order number
    // and not yet on a statement (EX_NO is null). Rows without a dealer are gathered under an
    // empty code. ADET is the number of such vehicles.
    QExtreBayi->setSql(QStringLiteral(
        "SELECT COALESCE(k.YAP_BAYI, '') AS YAP_BAYI, MAX(s.SER_ADI) AS SER_ADI, COUNT(*) AS ADET "
        "FROM KAMPANYA k JOIN KAMPDOC d ON d.DOC_NO = k.DOC_NO LEFT JOIN SERVISLR s ON s.SER_KOD = k.YAP_BAYI "
        "WHERE k.YAPILDI = 1 AND k.EX_NO IS NULL AND COALESCE(k.YAP_IENO, '') <> '' AND d.ORG_TIP = :ORG "
        "AND (d.AKTIF = 'E' OR :PASIF = 1) GROUP BY COALESCE(k.YAP_BAYI, '') ORDER BY 1"));
    // This dataset has no SQL. Its fields are declared by hand, fillStatementCampaigns() appends
    // the rows, and closing and reopening is how the other methods empty it.
    QExtreKamp = new Dataset(this);
    QExtreKamp->setObjectName(QStringLiteral("QExtreKamp"));
    QExtreKamp->addField(QStringLiteral("SEC"), QMetaType::Int).setDisplayLabel(tcS("Seç"));
    QExtreKamp->addField(QStringLiteral("DOC_NO"), QMetaType::Int).setDisplayLabel(QStringLiteral("Kamp.No"));
    QExtreKamp->addField(QStringLiteral("KAMPKOD"), QMetaType::QString).setDisplayLabel(QStringLiteral("Kamp. Kod"));
    QExtreKamp->addField(QStringLiteral("ADET"), QMetaType::Int).setDisplayLabel(QStringLiteral("Ekstrelenecek Adet"));
    QExtreKamp->addField(QStringLiteral("AKTIF"), QMetaType::QString).setDisplayLabel(QStringLiteral("Aktif"));
    QExtreKamp->field(QStringLiteral("SEC")).setValueList(QStringLiteral("cxRepCheckBox"));
    QExtreKamp->open();
    gridExtreKamp = DatasetGrid(pnlExtre, "gridExtreKamp", QExtreKamp, true);
    // Only the tick in SEC can be changed; the other columns describe the campaign.
    for (const char *f : {"DOC_NO", "KAMPKOD", "ADET", "AKTIF"}) gridExtreKamp->setColumnReadOnly(QLatin1String(f), true);
    g->addWidget(gridExtreKamp, 0, 2, 4, 1);
    auto *bl = new QVBoxLayout;
    btnExtreYap = AddFormButton(pnlExtre, bl, "btnExtreYap", tcS("Extre Hazırla"), [this] { prepareStatement(); });
    btnExtreVazgec = AddFormButton(pnlExtre, bl, "btnExtreVazgec", tcS("Vazgeç"), [this] { pnlExtre->hide(); });
    bl->addStretch();
    g->addLayout(bl, 0, 3, 4, 1);
    pnlExtre->hide();

    // activated is sent only for a choice made by the user. Clearing and refilling the combos from
    // code therefore does not set off these handlers.
    connect(cbExtreOrg, &QComboBox::activated, this, [this] { RunGuarded([this] { statementOrganisationChanged(); }); });
    connect(cbExtreBayi, &QComboBox::activated, this, [this] { RunGuarded([this] { statementDealerChanged(); }); });
    connect(chkPasifDahil, &QCheckBox::toggled, this, [this] {
        RunGuarded([this] {
            // The dealer is read before the refill, which clears the combo and would lose it.
            const QVariant dealer = cbExtreBayi->currentData();
            if (cbExtreOrg->currentData().isValid()) fillStatementDealers();
            if (dealer.isValid()) {
                // When the dealer has no vehicles left under the new setting, findData() gives -1.
                // The combo then shows no dealer, and the call below leaves the campaign list
                // empty.
                const int i = cbExtreBayi->findData(dealer);
                cbExtreBayi->setCurrentIndex(i);
                fillStatementCampaigns();
            }
        });
    });
}

void TFormKampanya2::showStatementPanel()
{
    if (!m_write) return;
    pnlExtre->show();
}

// Refills the dealer combo for the chosen organisation and leaves it without a choice. Without an
// organisation it stays empty. An entry reads like "D1 - Name (3)", where 3 is the number of
// vehicles ready for a statement.
void TFormKampanya2::fillStatementDealers()
{
    cbExtreBayi->clear();
    const QVariant org = cbExtreOrg->currentData();
    if (!org.isValid()) return;
    QExtreBayi->close();
    QExtreBayi->setParam(QStringLiteral("ORG"), org.toInt());
    QExtreBayi->setParam(QStringLiteral("PASIF"), chkPasifDahil->isChecked() ? 1 : 0);
    QExtreBayi->open();
    for (QExtreBayi->first(); !QExtreBayi->eof(); QExtreBayi->next()) {
        const QString code = QExtreBayi->value(QStringLiteral("YAP_BAYI")).toString();
        cbExtreBayi->addItem(code + QStringLiteral(" - ") + QExtreBayi->value(QStringLiteral("SER_ADI")).toString() +
                                 QStringLiteral(" (") + QExtreBayi->value(QStringLiteral("ADET")).toString() + QLatin1Char(')'),
                             code);
    }
    // A combo selects its first item by itself when it is filled, so the choice is taken back here
    // and the user has to name the dealer.
    cbExtreBayi->setCurrentIndex(-1);
}

void TFormKampanya2::statementOrganisationChanged()
{
    fillStatementDealers();
    // The campaigns listed belong to the dealer chosen before, which the refill has just dropped,
    // so they are emptied too.
    QExtreKamp->close();
    QExtreKamp->open();
}

// Lists the campaigns of the chosen dealer that have vehicles ready for a statement, emptying the
// old list first so that it is also right when no dealer is chosen.
void TFormKampanya2::fillStatementCampaigns()
{
    QExtreKamp->close();
    QExtreKamp->open();
    const QVariant dealer = cbExtreBayi->currentData();
    if (!dealer.isValid()) return;
    // The conditions must stay the same as in the dealer query, so that the counts agree: two
    // vehicles in campaign 12 and one in campaign 18 add up to the 3 shown beside the dealer.
    const auto q = OpenQuery(
        QStringLiteral(
            "SELECT d.DOC_NO, MAX(d.KAMPKOD) AS KAMPKOD, COUNT(*) AS ADET, MAX(d.AKTIF) AS AKTIF "
            "FROM KAMPANYA k JOIN KAMPDOC d ON d.DOC_NO = k.DOC_NO "
            "WHERE k.YAPILDI = 1 AND k.EX_NO IS NULL AND COALESCE(k.YAP_IENO, '') <> '' AND d.ORG_TIP = :ORG "
            "AND (d.AKTIF = 'E' OR :PASIF = 1) AND COALESCE(k.YAP_BAYI, '') = :BAYI GROUP BY d.DOC_NO ORDER BY d.DOC_NO"),
        {{"ORG", cbExtreOrg->currentData().toInt()}, {"PASIF", chkPasifDahil->isChecked() ? 1 : 0}, {"BAYI", dealer.toString()}});
    q->open();
    for (q->first(); !q->eof(); q->next()) {
        QExtreKamp->append();
        // Each campaign starts ticked, so the user only takes out those that should not go on the
        // statement.
        QExtreKamp->setValue(QStringLiteral("SEC"), 1);
        for (const char *f : {"DOC_NO", "KAMPKOD", "ADET", "AKTIF"}) QExtreKamp->setValue(QLatin1String(f), q->value(QLatin1String(f)));
        QExtreKamp->post();
    }
    QExtreKamp->first();
}

void TFormKampanya2::statementDealerChanged() { fillStatementCampaigns(); }

void TFormKampanya2::prepareStatement()
{
    // A tick just changed may still be an open edit; posting it makes the loop read the new value.
    if (QExtreKamp->isEditing()) QExtreKamp->post();
    QList<QPair<int, bool>> ticks;
    for (int r = 0; r < QExtreKamp->recordCount(); ++r)
        ticks << qMakePair(QExtreKamp->rowValue(r, QStringLiteral("DOC_NO")).toInt(),
                           QExtreKamp->rowValue(r, QStringLiteral("SEC")).toInt() == 1);
    const QString list = StatementCampaignList(ticks);
    const QString dealer = cbExtreBayi->currentData().toString();
    const QVariant org = cbExtreOrg->currentData();
    if (dealer.isEmpty() && !org.isValid() && list.isEmpty()) {
        ShowWarning(tcS("Organizasyon, Bayi ve Kampanya seçiniz!"));
        return;
    }
    if (Neighbours().showTechnicalCampaignStatement)
        Neighbours().showTechnicalCampaignStatement(dealer, QString(), 0, list, org.toInt(), -1);
    pnlExtre->hide();
    gridArac->setFocus();
}

void TFormKampanya2::openStatements()
{
    if (Neighbours().showTechnicalCampaignStatements) Neighbours().showTechnicalCampaignStatements();
}

// Opens the follow-up dialog on the same two datasets. The statistics are counted again
// afterwards, because the dialog filters and refreshes the vehicles while it is open.
void TFormKampanya2::openCustomerFollowUp()
{
    if (QKampDoc->isEmpty()) return;
    ShowCampaignCustomerFollowUp(QKampDoc, QKampanya);
    updateStatistics();
}

// ================================================================= customer follow-up

TFormKampanyaMusteriTakip::TFormKampanyaMusteriTakip(Dataset *campaigns, Dataset *vehicles, bool write, QWidget *parent)
    : EditorDialog(parent), QKampDoc(campaigns), QKampanya(vehicles), m_write(write)
{
    // The dialog borrows both datasets from the campaign form and does not own them, so they must
    // outlive it. What it creates itself is the history query.
    setObjectName(QStringLiteral("FormKampanyaMusteriTakip"));
    setWindowTitle(tcS("Kampanya Müşteri Takip"));
    QVBoxLayout *lay = contentLayout();
    lblKampKod = new QLabel(QKampDoc->field(QStringLiteral("KAMPKOD")).asString(), this);
    lblKampKod->setObjectName(QStringLiteral("lblKampKod"));
    QFont f = lblKampKod->font();
    f.setBold(true);
    lblKampKod->setFont(f);
    lblYazi = new QLabel(QKampDoc->field(QStringLiteral("YAZI")).asString(), this);
    lblYazi->setObjectName(QStringLiteral("lblYazi"));
    lblYazi->setWordWrap(true);
    lay->addWidget(lblKampKod);
    lay->addWidget(lblYazi);
    chkBildirilen = new QCheckBox(tcS("Yalnız Bildirilen Araçlar"), this);
    chkBildirilen->setObjectName(QStringLiteral("chkBildirilen"));
    chkBildirilen->setChecked(true);
    lay->addWidget(chkBildirilen);

    gridArac = DatasetGrid(this, "gridArac", QKampanya, m_write);
    gridArac->setMultiSelect(true);
    ApplyFieldCaptions(gridArac, QKampanya);
    gridArac->setColumnCaption(QStringLiteral("BAYI_ADI"), tcS("İşlem Yapan Bayi Adı"));
    // Locks the columns in this grid only and then opens CRM_STATU for users with write rights.
    // The read-only flags of the fields are left alone, since the campaign form uses the same
    // fields for its own editing.
    for (int i = 0; i < QKampanya->fieldCount(); ++i) gridArac->setColumnReadOnly(QKampanya->fieldAt(i).name(), true);
    if (m_write)
        for (const char *fld : {"CRM_STATU"}) gridArac->setColumnReadOnly(QLatin1String(fld), false);
    gridArac->setBands({{tcS("Araç"), {QStringLiteral("SASE_NO"), QStringLiteral("PLAKA_NO"), QStringLiteral("YAPILDI"),
                                      QStringLiteral("CRM_TAKIP"), QStringLiteral("CRM_STATU")}},
                        {tcS("Müşteri"), {QStringLiteral("MUS_BAYI_ADI"), QStringLiteral("MUS_GIRIS_TRH"), QStringLiteral("MUS_ADI1"),
                                        QStringLiteral("MUS_ADRES1"), QStringLiteral("MUS_SEMT"), QStringLiteral("MUS_IL"),
                                        QStringLiteral("MUS_TEL1"), QStringLiteral("MUS_TEL2"), QStringLiteral("MUS_GSM1"),
                                        QStringLiteral("MUS_GSM2"), QStringLiteral("CRM_TARIH")}},
                        {tcS("Yapılan İşlem"), {QStringLiteral("YAP_BAYI"), QStringLiteral("BAYI_ADI"), QStringLiteral("YAP_IENO"),
                                               QStringLiteral("YAP_TRH"), QStringLiteral("YAP_KM")}}});
    gridArac->setFooterVisible(true);
    gridArac->setFooterSummary(QStringLiteral("SASE_NO"), SummaryKind::Count);
    lay->addWidget(gridArac, 3);

    btnGecmis = addLeftButton("btnGecmis", tcS("Servis Geçmişini Göster"), [this] { toggleHistory(); });
    btnSecilenKaydet =
        addLeftButton("btnSecilenKaydet", tcS("Seçilen Müşteri Bilgisini Kaydet"), [this] { saveSelectedCustomers(); });
    btnTumunuGuncelle = addLeftButton("btnTumunuGuncelle", tcS("Tüm Müşteri Bilgilerini Son Servis Girişne Göre Güncelle"),
                                      [this] { updateAllCustomers(); });
    btnExcel = addLeftButton("btnExcel", QStringLiteral("Excele Aktar"), [this] { exportGrid(); });
    btnKapat = addCloseButton();
    // Leaving posts the open edits and shows the whole vehicle list again.
    setCloseRule([this] {
        RunGuarded([this] {
            if (QKampanya->isEditing()) QKampanya->post();
            if (QKampDoc->isEditing()) QKampDoc->post();
        });
        QKampanya->clearFilter();
        return true;
    });

    QGecmis = new Dataset(this);
    QGecmis->setObjectName(QStringLiteral("QGecmis"));
    // The last five work orders of a chassis, sorted like the query in
    // CopyCustomersFromLatestOrder(). The top row is therefore the order whose customer that
    // function looks at.
    QGecmis->setSql(QStringLiteral(
        "SELECT e.SERVIS_KOD, s.SER_ADI, e.IS_EMRI_NO, e.ARAC_GIRIS_TRH, e.PLAKA_NO, e.CARI_KOD, c.FIRMA_ADI, c.ADRES_1, "
        "c.SEMT, c.ILI, c.TEL1, c.TEL2, c.TEL3, c.TEL4 FROM ISEMRI e LEFT JOIN SERVISLR s ON s.SER_KOD = e.SERVIS_KOD "
        "LEFT JOIN BAYICARI c ON c.BAYI_KOD = e.SERVIS_KOD AND c.CARI_KOD = e.CARI_KOD WHERE e.SASI_NO = :SASE "
        "ORDER BY e.ARAC_GIRIS_TRH DESC NULLS LAST, e.IS_EMRI_NO DESC LIMIT 5"));
    QGecmis->setParam(QStringLiteral("SASE"), QString());
    gridGecmis = DatasetGrid(this, "gridGecmis", QGecmis, false);
    gridGecmis->hide();
    lay->addWidget(gridGecmis, 1);
    // The two update buttons stay off until toggleHistory() shows the history.
    btnSecilenKaydet->setEnabled(false);
    btnTumunuGuncelle->setEnabled(false);

    connect(chkBildirilen, &QCheckBox::toggled, this, [this](bool on) { RunGuarded([this, on] { setFollowUpOnly(on); }); });
    // The history follows the current vehicle, but only while it is visible, so moving through the
    // list costs no query when it is hidden. Showing it loads it afresh.
    connect(QKampanya, &Dataset::currentRowChanged, this, [this] {
        if (gridGecmis->isVisible()) RunGuarded([this] { reloadHistory(); });
    });
    // The box was ticked before its signal was connected, so the filter it stands for is applied
    // here.
    setFollowUpOnly(true);
    resize(1200, 680);
}

void TFormKampanyaMusteriTakip::setFollowUpOnly(bool on)
{
    // The open row is posted first, since it may not pass the new filter.
    if (QKampanya->isEditing()) QKampanya->post();
    QKampanya->setFilter(on ? Dataset::fieldEquals(QStringLiteral("CRM_TAKIP"), 1) : Dataset::Predicate());
    if (!QKampanya->isEmpty()) QKampanya->first();
}

void TFormKampanyaMusteriTakip::reloadHistory()
{
    QGecmis->close();
    QGecmis->setParam(QStringLiteral("SASE"), QKampanya->isEmpty() ? QString() : QKampanya->field(QStringLiteral("SASE_NO")).asString());
    QGecmis->open();
}

// Shows or hides the history and switches the update buttons with it. They need the history to be
// visible as well as write rights.
void TFormKampanyaMusteriTakip::toggleHistory()
{
    const bool show = !gridGecmis->isVisible();
    gridGecmis->setVisible(show);
    btnSecilenKaydet->setEnabled(show && m_write);
    btnTumunuGuncelle->setEnabled(show && m_write);
    if (show) reloadHistory();
}

// Reads the vehicles again after a statement has changed them behind the dataset. The current
// vehicle is remembered by its key and not by its row number, because rows may have come or gone
// meanwhile.
void TFormKampanyaMusteriTakip::reopenVehicles()
{
    const QVariant id = QKampanya->isEmpty() ? QVariant() : QKampanya->value(QStringLiteral("KAMP_ID"));
    QKampanya->refresh();
    if (id.isValid()) QKampanya->locate(QStringLiteral("KAMP_ID"), id);
}

void TFormKampanyaMusteriTakip::saveSelectedCustomers()
{
    if (!m_write || QKampanya->isEmpty()) return;
    // Saves the open edit before the rows are read again at the end, so that it is not lost.
    if (QKampanya->isEditing()) QKampanya->post();
    QList<int> ids;
    QVector<int> rows = gridArac->selectedSourceRows();
    // Without a selection the current vehicle is taken, so the button also works on a single row.
    if (rows.isEmpty() && QKampanya->recNo() >= 0) rows << QKampanya->recNo();
    // The keys are gathered before the update, because row numbers mean nothing once the list has
    // been read again.
    for (int r : rows) ids << QKampanya->rowValue(r, QStringLiteral("KAMP_ID")).toInt();
    CopyCustomersFromLatestOrder(MainConnection(), ids);
    reopenVehicles();
}

void TFormKampanyaMusteriTakip::updateAllCustomers()
{
    if (!m_write || QKampanya->isEmpty()) return;
    // Answering No, Cancel or closing the question leaves the customers unchanged.
    if (Ui().ask(MsgKind::Confirmation,
                 tcS("Tüm müşteri bilgileri son servis girişine göre güncellenecektir!. Devam etmek istiyor musunuz?"),
                 BtnYesNoCancel) != Answer::Yes)
        return;
    if (QKampanya->isEditing()) QKampanya->post();
    QGecmis->close();
    // Works by campaign number, so vehicles hidden by the follow-up filter are updated as well.
    CopyAllCustomersFromLatestOrders(MainConnection(), QKampDoc->field(QStringLiteral("DOC_NO")).asInteger());
    reopenVehicles();
    reloadHistory();
    ShowInfo(tcS("Aktarım tamamlandı!"));
}

void TFormKampanyaMusteriTakip::exportGrid() { ExportGrid(QStringLiteral("E"), gridArac, true); }

// ================================================================= entry routines

void ShowTechnicalCampaigns(const QString &campaignGroup)
{
    RunGuarded([&] {
        // The form lives on the stack for the length of the dialog, and its datasets go with it
        // when the dialog ends.
        TFormKampanya2 f(campaignGroup, WorkshopWindowOwner());
        Ui().execDialog(&f);
    });
}

void ShowCampaignCustomerFollowUp(Dataset *campaigns, Dataset *vehicles)
{
    RunGuarded([&] {
        // The active modal window becomes the parent, which keeps the dialog above the campaign
        // form that opened it. The write right is read again here instead of being passed in.
        TFormKampanyaMusteriTakip f(campaigns, vehicles, Rights::CanWrite(CurrentUser.dispoz),
                                    QApplication::activeModalWidget());
        Ui().execDialog(&f);
        // The campaign form shows every vehicle again.
        vehicles->clearFilter();
    });
}
