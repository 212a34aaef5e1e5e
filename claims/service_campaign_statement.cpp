/*
 * Builds and edits a campaign statement for one dealer: a header row and its lines, with a dialog
 * on top. Candidate rows are fetched into a shared in-memory listing, rated by the acceptance
 * rules, then transferred into the lines, where the accepted rate and quantity can still be
 * corrected. Header and lines are held as cached updates and reach the database only in the save,
 * inside one transaction. The listing, its copy in m_rows and its kind must stay in step, so each
 * listing run replaces all three before a transfer may use them. The dialog follows header changes
 * to swap tabs, captions and choice lists, and can also run list, transfer and save by itself for
 * a bulk caller.
 */
#include "claims/service_campaign_statement.h"

#include "claims/campaign_acceptance.h"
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
#include "core/services/neighbours.h"
#include "core/ui/check_combo.h"
#include "core/ui/clock.h"
#include "core/ui/data_editors.h"
#include "core/ui/lookup_helpers.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"
#include "workshop/workshop_services.h"

#include <QAction>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>

namespace {

using ScT = QMetaType::Type;

// One entry describes a column three ways: the name used for fields and SQL, the type used when a
// memory dataset is built, and the caption shown to the user. The type is ignored for QLines,
// whose fields come from the query itself.
struct ScColumn {
    const char *name;
    ScT type;
    const char *caption;
};

// The listing row of the work-order, counter-sale and damage-discount listings.
const ScColumn scKListing[] = {
    {"SERVIS_KOD", ScT::QString, "Bayi Kod"},
    {"ISEMRI_NO", ScT::QString, "İş Emri No"},
    {"ARAC_GIRIS_TRH", ScT::QDateTime, "Araç Giriş Trh"},
    {"IE_TIP", ScT::QString, "İETip"},
    {"ARAC_TIP", ScT::QString, "Araç Model"},
    {"KM", ScT::Double, "KM"},
    {"PARCA_ISCILIK", ScT::QString, "P/I"},
    {"SIRANO", ScT::Int, "SıraNo"},
    {"YP", ScT::Int, "YP"},
    {"STOK_KOD_NO", ScT::QString, "Kodu"},
    {"STOK_ADI", ScT::QString, "Adı"},
    {"MIKTAR", ScT::Double, "Miktar"},
    {"BIRIM_FIYAT", ScT::Double, "Fiyat"},
    {"KDV", ScT::Double, "KDV"},
    {"IE_ISK", ScT::Double, "İE.İsk"},
    {"SATIS_NO", ScT::QString, "Satış No"},
    {"ISK_ORAN", ScT::Double, "Müş.İsk."},
    {"GARANTI_TIPI", ScT::QString, "GrnTip"},
    {"PAKETTIP", ScT::QString, "Paket Tip"},
    {"PAKETNO", ScT::Double, "Paket No"},
    {"FATURANO", ScT::QString, "Fatura No"},
    {"CLAIMNO", ScT::Double, "Claim No"},
    {"ISK_MUS", ScT::Double, "Kamp.Müş.İsk."},
    {"MER_FAT", ScT::Double, "Mer.Fat.Oran"},
    {"KAMPNO", ScT::Double, "Kamp.No"},
    {"ORG_TIP", ScT::Int, "YP.Org."},
    {"ALIS_ADET", ScT::Double, "Alış Adet"},
    {"SERVIS_ADET", ScT::Double, "Servis Çıkış Adet"},
    {"OZEL_ALIS_ADET", ScT::Double, "Özel Alış Adet"},
    {"MER_KBL", ScT::Double, "Kabul Oran"},
    {"MER_KBL_ADET", ScT::Double, "Kabul Adet"},
    {"DOC_VAR", ScT::Int, "Döküman Var"},
    {"SASE_NO", ScT::QString, "Şase No"},
    {"ALT_TIP", ScT::QString, "Kamp.Grup"},
    {"PAY", ScT::QString, "Pay"},
    {"FIRMA_ADI", ScT::QString, "Müşteri Adı"},
    {"UA_VAR", ScT::QString, "Ürün Ağacında Var"},
    {"FAT_NO", ScT::QString, "Fatura No"},
    {"SAT_FYT", ScT::Double, "PSF"},
    {"ALIS_FYT", ScT::Double, "BAF"},
};

// The line columns with their captions.
const ScColumn scKLines[] = {
    {"EX_NO", ScT::Double, "Ekstre No"},
    {"ISEMRI", ScT::QString, "İş Emri No"},
    {"TIP", ScT::QString, "P/İ"},
    {"SIRANO", ScT::Int, "SıraNo"},
    {"KAMPNO", ScT::Double, "KampNo"},
    {"PI_KOD", ScT::QString, "Kodu"},
    {"PI_AD", ScT::QString, "Adı"},
    {"MIKTAR", ScT::Double, "Miktar"},
    {"MUS_FYT", ScT::Double, "Müş.Fiyat"},
    {"MUS_ISK", ScT::Double, "Müş.İsk."},
    {"MER_ISK", ScT::Double, "Merkez İsk."},
    {"MER_KBL", ScT::Double, "Kabul %"},
    {"MER_KBL_ADET", ScT::Double, "Kabul Adet"},
    {"MER_FYT", ScT::Double, "Merkez Fiyat"},
    {"MER_KBL_BAK", ScT::Double, "Kabul% Orj."},
    {"MER_KBL_ADET_BAK", ScT::Double, "Kabul Adet Orj."},
    {"TARIH", ScT::QDateTime, "Arc.Gir.Tarih"},
    {"SATIS_NO", ScT::QString, "Satış No"},
    {"FAT_NO", ScT::QString, "Fatura No"},
    {"IE_TIP", ScT::QString, "İETip"},
    {"PAKETNO", ScT::Double, "Paket No"},
    {"SASE_NO", ScT::QString, "Şase No"},
    {"ALIS_ADET", ScT::Double, "Alış Adet"},
    {"OZEL_ALIS_ADET", ScT::Double, "Özel Alış Adet"},
    {"SATIS_ADET", ScT::Double, "Satış Adet"},
    {"UA_VAR", ScT::QString, "Ürün Ağacında Var"},
    {"SAT_FYT", ScT::Double, "PSF"},
    {"ALIS_FYT", ScT::Double, "BAF"},
    {"STATU", ScT::Int, "Silindi"},
};

// The control tab: the saved part lines with the recomputed acceptance.
const ScColumn scKControl[] = {
    {"ISEMRI", ScT::QString, "İş Emri No"},
    {"TARIH", ScT::QDateTime, "Arc.Gir.Tarih"},
    {"SIRANO", ScT::Int, "SıraNo"},
    {"PI_KOD", ScT::QString, "Kodu"},
    {"PI_AD", ScT::QString, "Adı"},
    {"MIKTAR", ScT::Double, "Miktar"},
    {"MUS_FYT", ScT::Double, "Müş.Fiyat"},
    {"MUS_ISK", ScT::Double, "Müş.İsk."},
    {"MER_ISK", ScT::Double, "Merkez İsk."},
    {"MER_KBL", ScT::Double, "Kabul %"},
    {"ALIS_ADET", ScT::Double, "Alış Adet"},
    {"OZEL_ALIS_ADET", ScT::Double, "Özel Alış Adet"},
    {"SERVIS_ADET", ScT::Double, "Servis Çıkış Adet"},
    {"HESAP_KBL", ScT::Double, "Kabul Oran(Hesaplanan)"},
};

// The captions are UTF-8 literals, so they must be decoded as such; QLatin1String would garble
// letters like ş and İ. Plain column names are ASCII and go through QLatin1String instead.
QString scS(const char *utf8) { return QString::fromUtf8(utf8); }

// The table's order becomes the SQL order. With the prefix ":" the entries EX_NO and ISEMRI give
// ":EX_NO, :ISEMRI", so calling it twice on the same table yields a column list and a parameter
// list that line up one to one.
QString scColumnList(const ScColumn *cols, size_t n, const QString &prefix = {})
{
    QStringList names;
    for (size_t i = 0; i < n; ++i) names << prefix + QLatin1String(cols[i].name);
    return names.join(QStringLiteral(", "));
}

// The fields have to exist before open(), because no query supplies them here. The dataset is left
// open and empty, ready for appended rows.
void scDefineMemory(Dataset *d, const ScColumn *cols, size_t n)
{
    for (size_t i = 0; i < n; ++i) d->addField(QLatin1String(cols[i].name), cols[i].type).setDisplayLabel(scS(cols[i].caption));
    d->open();
}

// Only captions are set, on fields the query has already described. A table entry with no matching
// field is passed over without an error.
void scCaptionFields(Dataset *d, const ScColumn *cols, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (Field *f = d->findField(QLatin1String(cols[i].name))) f->setDisplayLabel(scS(cols[i].caption));
}

// The editor's status box names 40 as the statement's own list does, not as the lists do.
void scRegisterEditorLists()
{
    // The lists are shared through one instance, so each is added only when no list of that name
    // exists yet; the first one registered stays in force. The status list must be there before
    // the dialog builds its status box, which is why the statement's constructor registers it.
    ValueLists &v = ValueLists::instance();
    if (!v.find(QStringLiteral("cxMKampExtreDurum")))
        v.put(QStringLiteral("cxMKampExtreDurum"),
              ValueLists::pairs({{10, scS("Bayiye Gönder")}, {20, scS("Bayide")}, {30, scS("Faturalandı")}, {40, scS("SAP ye Aktarıldı")},
                                 {50, scS("Taslak")}, {60, scS("Onaya Gönder")}, {61, scS("Onaya Gönderildi")}}));
    if (!v.find(QStringLiteral("cxMKampOrg")))
        v.put(QStringLiteral("cxMKampOrg"), ValueLists::pairs({{1, scS("Otomotiv")}, {2, scS("Otobüs")}}));
}

// Statement numbers are held as doubles. The default conversion keeps six significant digits and
// would turn 1234567 into 1.23457e+06; format 'f' with no decimals gives 1234567.
QString scNumberText(double n) { return QString::number(n, 'f', 0); }

}   // namespace

// ============================================================== the statement object

ServiceCampaignStatement::ServiceCampaignStatement(QObject *parent) : QObject(parent)
{
    scRegisterEditorLists();

    QExtre = new Dataset(this);
    QExtre->setObjectName(QStringLiteral("QExtre"));
    QExtre->setSql(QStringLiteral(
        "SELECT EX_NO, EX_BAYI, EX_ORGTIP, EX_TIP, EX_KAMPNO, EX_TARIH, EX_TARIH2, EX_DONEM, EX_STATU, EX_TUTAR, EX_ADET, "
        "EX_FATNO, EX_FATRH, EX_ALTRH, EX_VERTRH, EX_ONAY1, EX_ONAY2, EX_ONAY3, EX_ONAY3_TALEP_PER, MER_YP_ORAN "
        "FROM MKAMPEXM WHERE EX_NO = :EX_NO"));
    // The insert also writes EX_TUTAR and EX_ADET, which the update below leaves out. Once a
    // statement is stored, those two columns are not changed by saving the header here.
    QExtre->setInsertSql(QStringLiteral(
        "INSERT INTO MKAMPEXM (EX_NO, EX_BAYI, EX_ORGTIP, EX_TIP, EX_KAMPNO, EX_TARIH, EX_TARIH2, EX_DONEM, EX_STATU, EX_TUTAR, "
        "EX_ADET, EX_FATNO, EX_FATRH, EX_ALTRH, EX_VERTRH, EX_ONAY1, EX_ONAY2) VALUES (:EX_NO, :EX_BAYI, :EX_ORGTIP, :EX_TIP, "
        ":EX_KAMPNO, :EX_TARIH, :EX_TARIH2, :EX_DONEM, :EX_STATU, :EX_TUTAR, :EX_ADET, :EX_FATNO, :EX_FATRH, :EX_ALTRH, "
        ":EX_VERTRH, :EX_ONAY1, :EX_ONAY2)"));
    // The row is found by the number it had before the edit. A header column added to the editor
    // must be added here as well, or its changes are not written for an existing statement.
    QExtre->setModifySql(QStringLiteral(
        "UPDATE MKAMPEXM SET EX_BAYI = :EX_BAYI, EX_ORGTIP = :EX_ORGTIP, EX_TIP = :EX_TIP, EX_KAMPNO = :EX_KAMPNO, "
        "EX_TARIH = :EX_TARIH, EX_TARIH2 = :EX_TARIH2, EX_DONEM = :EX_DONEM, EX_STATU = :EX_STATU, EX_FATNO = :EX_FATNO, "
        "EX_FATRH = :EX_FATRH, EX_ALTRH = :EX_ALTRH, EX_VERTRH = :EX_VERTRH, EX_ONAY1 = :EX_ONAY1, EX_ONAY2 = :EX_ONAY2 "
        "WHERE EX_NO = :OLD_EX_NO"));
    // Posted header rows stay in memory until save() applies them, so that header and lines can go
    // to the database together or not at all.
    QExtre->setCachedUpdates(true);
    // A negative number stands for a statement that does not exist yet; open() tests for the same
    // sign. The parameter needs a value before describeFields().
    QExtre->setParam(QStringLiteral("EX_NO"), -1.0);
    QExtre->describeFields();
    QExtre->field(QStringLiteral("EX_NO")).setReadOnly(true).setDisplayFormat(QStringLiteral("000000000"));
    QExtre->field(QStringLiteral("EX_TUTAR")).setReadOnly(true).setDisplayFormat(QStringLiteral(",0.00"));
    QExtre->field(QStringLiteral("EX_ADET")).setReadOnly(true);
    QExtre->field(QStringLiteral("EX_ORGTIP")).setRequired(true).setDisplayLabel(QStringLiteral("Organizasyon"));
    // Stops a header without an organisation from being posted. The user has already seen the
    // warning, so SilentAbort only ends the running action. It leaves save() before the
    // transaction is started.
    QExtre->beforePost = [](Dataset &d) {
        if (d.value(QStringLiteral("EX_ORGTIP")).toInt() <= 0) {
            ShowWarning(QStringLiteral("Lütfen Organizasyon Seçiniz!"));
            throw SilentAbort();
        }
    };

    defineLines();
    defineListing();
    defineControl();

    QBayi = new Dataset(this);
    QBayi->setObjectName(QStringLiteral("QBayi"));
    // ORG_TIP is a bit mask: a dealer with 3 gives ORG_OM 1 and ORG_OB 2, one with 2 gives 0 and
    // 2. KAMP_ADET counts the dealer's campaign uses that are not yet on any statement, that is,
    // whose EX_NO is still null.
    QBayi->setSql(QStringLiteral(
        "SELECT S.SER_KOD, S.SER_ADI, S.ORG_TIP, (COALESCE(S.ORG_TIP, 0) & 1) AS ORG_OM, (COALESCE(S.ORG_TIP, 0) & 2) AS ORG_OB, "
        "(SELECT count(*) FROM KAMPBAK K WHERE K.YAP_BAYI = S.SER_KOD AND K.EX_NO IS NULL AND K.KAMP_NO > 0) AS KAMP_ADET "
        "FROM SERVISLR S ORDER BY S.SER_ADI"));
    QBayi->setReadOnly(true);

    QKamp = new Dataset(this);
    QKamp->setObjectName(QStringLiteral("QKamp"));
    // A campaign qualifies when it shares a bit with :ORG and has the statement's kind; :CUR adds
    // the header's present campaign even when it no longer qualifies, so the box can still show
    // its name. The extra row -1 stands for several campaigns and is kept last by SON, which sorts
    // before the usage count.
    QKamp->setSql(QStringLiteral(
        "SELECT SNO, ADI, KAMP_ADET FROM ("
        "SELECT K.SNO, K.ADI, (SELECT count(*) FROM KAMPBAK B WHERE B.KAMP_NO = K.SNO AND B.YAP_BAYI = :BAYI "
        "AND B.EX_NO IS NULL) AS KAMP_ADET, 0 AS SON FROM MKAMPIE K "
        "WHERE ((COALESCE(K.ORG_TIP, 0) & :ORG) > 0 AND K.ALT_TIP = :TIP) OR K.SNO = :CUR "
        "UNION ALL SELECT -1, 'Birden Fazla Kampanya', NULL, 1) C ORDER BY SON, KAMP_ADET DESC, SNO DESC"));
    QKamp->setReadOnly(true);
}

// Sets up the statement's lines: which columns are stored, which may be typed into, and the hooks
// that check typed values. The select, insert and parameter lists all come from scKLines, so a new
// entry there needs a matching column in MKAMPEXD.
void ServiceCampaignStatement::defineLines()
{
    QLines = new Dataset(this);
    QLines->setObjectName(QStringLiteral("QLines"));
    const QString cols = scColumnList(scKLines, std::size(scKLines));
    QLines->setSql(QStringLiteral("SELECT ROW_ID, ") + cols
                   + QStringLiteral(" FROM MKAMPEXD WHERE EX_NO = :EX_NO ORDER BY EX_NO, ISEMRI, TIP, SIRANO"));
    // ROW_ID is not part of the insert, so a newly transferred line has no key in memory until
    // reread() loads it after the save. The update and the delete below find their row by that
    // key.
    QLines->setInsertSql(QStringLiteral("INSERT INTO MKAMPEXD (") + cols + QStringLiteral(") VALUES (")
                         + scColumnList(scKLines, std::size(scKLines), QStringLiteral(":")) + QStringLiteral(")"));
    // Only these columns are written back for a stored line. A change to another column, such as
    // MIKTAR, would show in the grid but be gone after the next reread().
    QLines->setModifySql(QStringLiteral(
        "UPDATE MKAMPEXD SET EX_NO = :EX_NO, MUS_FYT = :MUS_FYT, MER_KBL = :MER_KBL, MER_KBL_ADET = :MER_KBL_ADET, "
        "MER_FYT = :MER_FYT, STATU = :STATU WHERE ROW_ID = :OLD_ROW_ID"));
    QLines->setDeleteSql(QStringLiteral("DELETE FROM MKAMPEXD WHERE ROW_ID = :OLD_ROW_ID"));
    QLines->setCachedUpdates(true);
    QLines->setParam(QStringLiteral("EX_NO"), -1.0);
    QLines->describeFields();
    scCaptionFields(QLines, scKLines, std::size(scKLines));
    QLines->addCalculatedField(QStringLiteral("MUS_TUTAR"), ScT::Double).setDisplayLabel(scS("Müş.Tutar")).setDisplayFormat(QStringLiteral(",0.00"));
    QLines->addCalculatedField(QStringLiteral("MER_TUTAR"), ScT::Double).setDisplayLabel(scS("Mer.Tutar")).setDisplayFormat(QStringLiteral(",0.00"));
    // MUS_TUTAR is what the customer pays, MER_TUTAR what the centre accepts. With price 200,
    // quantity 4, customer discount 10, accepted rate 50 and accepted quantity 3, a part line
    // gives 90% of 800 = 720 and 50% of 200 times 3 = 300. Other lines have no accepted quantity
    // and use MIKTAR, giving 400. acceptedTotal() repeats the second formula, so change both
    // together.
    QLines->onCalcFields = [](Dataset &d) {
        const double fyt = d.value(QStringLiteral("MUS_FYT")).toDouble(), miktar = d.value(QStringLiteral("MIKTAR")).toDouble();
        const bool part = d.value(QStringLiteral("TIP")).toString() == QLatin1String("P");
        d.setValue(QStringLiteral("MUS_TUTAR"), (100.0 - d.value(QStringLiteral("MUS_ISK")).toDouble()) / 100.0 * fyt * miktar);
        d.setValue(QStringLiteral("MER_TUTAR"), d.value(QStringLiteral("MER_KBL")).toDouble() / 100.0 * fyt
                                                    * (part ? d.value(QStringLiteral("MER_KBL_ADET")).toDouble() : miktar));
    };
    // Everything is locked first and the editable columns are then opened one by one, so a column
    // added later starts out locked. Code such as transfer() and removeLine() still writes the
    // locked columns.
    for (int i = 0; i < QLines->fieldCount(); ++i) QLines->fieldAt(i).setReadOnly(true);
    QLines->field(QStringLiteral("MER_KBL")).setReadOnly(false);
    QLines->field(QStringLiteral("MER_KBL_ADET")).setReadOnly(false);
    // The customer price is corrected by administrators only; they alone see the originals.
    const bool admin = Rights::IsAdministrator();
    QLines->field(QStringLiteral("MUS_FYT")).setReadOnly(!admin);
    QLines->field(QStringLiteral("MER_KBL_BAK")).setVisible(admin);
    QLines->field(QStringLiteral("MER_KBL_ADET_BAK")).setVisible(admin);
    QLines->field(QStringLiteral("EX_NO")).setVisible(false);
    QLines->field(QStringLiteral("PI_AD")).setDisplayWidth(28);
    QLines->field(QStringLiteral("ROW_ID")).setVisible(false).setHiddenFromChooser(true);
    for (const char *f : {"MUS_FYT", "MER_FYT", "SAT_FYT", "ALIS_FYT"}) QLines->field(QLatin1String(f)).setDisplayFormat(QStringLiteral(",0.00"));
    QLines->field(QStringLiteral("KAMPNO")).setDisplayFormat(QStringLiteral("0"));
    QLines->field(QStringLiteral("PAKETNO")).setDisplayFormat(QStringLiteral("0"));

    // The snapshot is refreshed on arriving at a row and after each post, so a refused entry has a
    // value to go back to.
    QLines->afterScroll = [this](Dataset &) { rememberRow(); };
    QLines->afterPost = [this](Dataset &) { rememberRow(); };
    // m_checking is set while code writes to the lines, which keeps the check off values the
    // program sets itself. Changes outside an edit are ignored too.
    connect(QLines, &Dataset::fieldValueChanged, this, [this](Field *f) {
        if (m_checking || !QLines->isEditing()) return;
        lineValueChanged(f->name());
    });
}

// With no current row the old snapshot stays as it is; there is nothing to edit then, so it is not
// used.
void ServiceCampaignStatement::rememberRow()
{
    if (!QLines->hasCurrentRow()) return;
    m_rowKbl = QLines->value(QStringLiteral("MER_KBL"));
    m_rowKblAdet = QLines->value(QStringLiteral("MER_KBL_ADET"));
    m_rowFyt = QLines->value(QStringLiteral("MUS_FYT"));
}

// A typed accepted rate above the campaign's support, or an accepted quantity above the
// quantity, is refused and the value before the edit comes back.
bool ServiceCampaignStatement::lineValueChanged(const QString &field)
{
    // Just these three columns affect the centre's price; a change to another one is accepted
    // without more work.
    const bool rate = field == QLatin1String("MER_KBL"), qty = field == QLatin1String("MER_KBL_ADET"),
               price = field == QLatin1String("MUS_FYT");
    if (!rate && !qty && !price) return true;
    // The writes below change the very fields this method is called for. The flag keeps them from
    // starting the check again, and the guard clears it on every way out, including an exception.
    m_checking = true;
    const auto done = qScopeGuard([this] { m_checking = false; });
    // The margin of 1e-9 absorbs floating-point noise: with a support rate of 30 an entry of 30
    // passes even if it is stored a hair higher, while 30.01 is refused.
    if (rate && QLines->value(QStringLiteral("MER_KBL")).toDouble() > QLines->value(QStringLiteral("MER_ISK")).toDouble() + 1e-9) {
        QLines->setValue(QStringLiteral("MER_KBL"), m_rowKbl);
        ShowWarning(scS("Merkez Kabul % si Merkez İskontosundan büyük olamaz!"));
        return false;
    }
    if (qty && QLines->value(QStringLiteral("MER_KBL_ADET")).toDouble() > QLines->value(QStringLiteral("MIKTAR")).toDouble() + 1e-9) {
        QLines->setValue(QStringLiteral("MER_KBL_ADET"), m_rowKblAdet);
        ShowWarning(scS("Kabul Adet, Miktardan büyük olamaz!"));
        return false;
    }
    // MER_FYT is the centre's price for one unit, so the quantity plays no part: rate 50 on a
    // price of 200 gives 100. It is stored with the line and therefore has to follow each change
    // of rate or price.
    QLines->setValue(QStringLiteral("MER_FYT"),
                     QLines->value(QStringLiteral("MER_KBL")).toDouble() * QLines->value(QStringLiteral("MUS_FYT")).toDouble() / 100.0);
    return true;
}

// This dataset has no query. The three kinds of listing fill it through appendListingRows(), and
// it is read-only except while rows are being written by code.
void ServiceCampaignStatement::defineListing()
{
    QListe = new Dataset(this);
    QListe->setObjectName(QStringLiteral("QListe"));
    scDefineMemory(QListe, scKListing, std::size(scKListing));
    QListe->setReadOnly(true);
    QListe->field(QStringLiteral("STOK_ADI")).setDisplayWidth(28);
    for (const char *f : {"BIRIM_FIYAT", "SAT_FYT", "ALIS_FYT"}) QListe->field(QLatin1String(f)).setDisplayFormat(QStringLiteral(",0.00"));
    for (const char *f : {"PAKETNO", "CLAIMNO", "KAMPNO"}) QListe->field(QLatin1String(f)).setDisplayFormat(QStringLiteral("0"));
}

void ServiceCampaignStatement::defineControl()
{
    QKontrol = new Dataset(this);
    QKontrol->setObjectName(QStringLiteral("QKontrol"));
    scDefineMemory(QKontrol, scKControl, std::size(scKControl));
    QKontrol->setReadOnly(true);
    QKontrol->field(QStringLiteral("MUS_FYT")).setDisplayFormat(QStringLiteral(",0.00"));
}

// While the header is open its own field decides; m_exNo serves only when it is closed.
double ServiceCampaignStatement::exNo() const { return QExtre->isActive() ? QExtre->value(QStringLiteral("EX_NO")).toDouble() : m_exNo; }
QString ServiceCampaignStatement::dealer() const { return QExtre->value(QStringLiteral("EX_BAYI")).toString(); }
QString ServiceCampaignStatement::kind() const { return QExtre->value(QStringLiteral("EX_TIP")).toString(); }
int ServiceCampaignStatement::organisation() const { return QExtre->value(QStringLiteral("EX_ORGTIP")).toInt(); }
// The column is a double and is rounded to the nearest whole number. -1 means several campaigns,
// taken from tickedCampaigns, and 0 means none chosen.
int ServiceCampaignStatement::campaignNo() const { return qRound(QExtre->value(QStringLiteral("EX_KAMPNO")).toDouble()); }

// A header counts as new while it is being inserted and also after it was posted but not yet
// applied. The second case matters after a failed first save, when the row is no longer in insert
// state but still is not in the database.
bool ServiceCampaignStatement::isNew() const
{
    if (!QExtre->hasCurrentRow()) return false;
    return QExtre->state() == Dataset::Insert || QExtre->rowStatus(QExtre->recNo()) == Dataset::RowStatus::Inserted;
}

// A header without a status is treated as a draft, the same as status 50.
bool ServiceCampaignStatement::isDraft() const
{
    const QVariant s = QExtre->value(QStringLiteral("EX_STATU"));
    return s.isNull() || s.toInt() == 50;
}

// Loads the statement exNo, or starts a new one when exNo is negative. The order matters: the
// header must have its number before the lines are opened with it, and its dealer, organisation
// and kind before the campaign list is read with them. A number that finds no header raises
// DbError, which ShowServiceCampaignStatement reports.
void ServiceCampaignStatement::open(const QString &dealer, int usageCount, double exNo, const QString &callerKind)
{
    m_callerKind = callerKind;
    QBayi->open();
    m_exNo = exNo;
    QExtre->close();
    QExtre->setParam(QStringLiteral("EX_NO"), exNo);
    QExtre->open();
    if (exNo < 0) {
        // The number is drawn as the header row is made; a cancelled statement leaves a gap.
        m_exNo = SelectValue(QStringLiteral("SELECT YENINO FROM SP_NEW_MKAMPEX()"), {}, -1).toDouble();
        QExtre->append();
        QExtre->setValue(QStringLiteral("EX_NO"), m_exNo);
        QExtre->setValue(QStringLiteral("EX_KAMPNO"), 0.0);
        // Only a user tied to a single organisation gets it filled in. For other users the field
        // stays empty, and the header cannot be posted until one is chosen.
        const int userOrg = CurrentUser.org_tip;
        if (userOrg == 1 || userOrg == 2) QExtre->setValue(QStringLiteral("EX_ORGTIP"), userOrg);
        // Defaults come from the highest-numbered statement with the user's own organisation
        // value. When there is none the row is empty, and value(i) then returns an invalid variant
        // that the tests below skip.
        const QVariantList last =
            SelectRow(QStringLiteral("SELECT EX_DONEM, EX_TARIH, EX_TARIH2 FROM MKAMPEXM WHERE EX_ORGTIP = :O "
                                     "ORDER BY EX_NO DESC LIMIT 1"),
                      {{"O", userOrg}});
        if (!last.value(0).toString().isEmpty()) QExtre->setValue(QStringLiteral("EX_DONEM"), last.value(0));
        if (!last.value(1).isNull()) QExtre->setValue(QStringLiteral("EX_TARIH"), last.value(1));
        if (!last.value(2).isNull()) QExtre->setValue(QStringLiteral("EX_TARIH2"), last.value(2));
        QExtre->setValue(QStringLiteral("EX_BAYI"), dealer.isEmpty() ? QVariant() : QVariant(dealer));
        QExtre->setValue(QStringLiteral("EX_TARIH"), QDateTime(ServerToday(), QTime(0, 0)));
        QExtre->setValue(QStringLiteral("EX_ADET"), usageCount);
        QExtre->setValue(QStringLiteral("EX_STATU"), 50);
        if (callerKind == QLatin1String("B")) QExtre->setValue(QStringLiteral("EX_TIP"), QStringLiteral("B"));
    } else if (QExtre->isEmpty()) {
        throw DbError(QStringLiteral("Ekstre bulunamadı: ") + scNumberText(exNo));
    }
    QLines->close();
    // m_exNo is used rather than the argument, because for a new statement the argument is still
    // negative while the lines must already belong to the number just drawn.
    QLines->setParam(QStringLiteral("EX_NO"), m_exNo);
    QLines->open();
    reloadCampaigns();
}

// Puts a bulk caller's choices into the header. The constructor calls this before it connects its
// header handler, so the organisation and the campaign list have to be brought up to date here. An
// invalid date clears the field.
void ServiceCampaignStatement::presetBulk(const QString &kind, int campaignNo, const QDate &start, const QDate &end)
{
    if (!QExtre->isEditing()) QExtre->edit();
    QExtre->setValue(QStringLiteral("EX_TIP"), kind);
    QExtre->setValue(QStringLiteral("EX_KAMPNO"), double(campaignNo));
    QExtre->setValue(QStringLiteral("EX_TARIH"), start.isValid() ? QVariant(QDateTime(start, QTime(0, 0))) : QVariant());
    QExtre->setValue(QStringLiteral("EX_TARIH2"), end.isValid() ? QVariant(QDateTime(end, QTime(0, 0))) : QVariant());
    campaignChosen();
    reloadCampaigns();
}

void ServiceCampaignStatement::reloadCampaigns()
{
    int org = organisation();
    // Without an organisation on the header the user's own one applies, and failing that 3, whose
    // two bits match campaigns of either organisation. Campaign ORG_TIP 2 gives 2 & 3 = 2 and is
    // listed, whereas with :ORG 1 it gives 0 and is left out.
    if (org <= 0) org = CurrentUser.org_tip > 0 ? CurrentUser.org_tip : 3;
    QKamp->close();
    QKamp->setParam(QStringLiteral("BAYI"), dealer());
    QKamp->setParam(QStringLiteral("ORG"), org);
    QKamp->setParam(QStringLiteral("TIP"), kind());
    QKamp->setParam(QStringLiteral("CUR"), campaignNo());
    QKamp->open();
}

// Aligns the header's organisation with that of the chosen campaign. Nothing happens for 0 or -1,
// since neither points at one campaign, nor when the campaign has no organisation of its own.
void ServiceCampaignStatement::campaignChosen()
{
    const int no = campaignNo();
    if (no <= 0) return;
    const int org = SelectValue(QStringLiteral("SELECT ORG_TIP FROM MKAMPIE WHERE SNO=:SNO"), {{"SNO", no}}, 0).toInt();
    if (org > 0 && organisation() != org) {
        if (!QExtre->isEditing()) QExtre->edit();
        QExtre->setValue(QStringLiteral("EX_ORGTIP"), org);
    }
}

// Turns the header's choice into the campaigns to list: -1 gives the ticked ones, a positive
// number gives just itself. An empty result means the user has been warned already, so callers
// only need to stop.
QList<int> ServiceCampaignStatement::campaignSet() const
{
    QList<int> set;
    const int no = campaignNo();
    if (no == -1) set = tickedCampaigns;
    else if (no > 0) set << no;
    if (set.isEmpty()) ShowWarning(scS("Lütfen Aktarılacak Kampanyayı Seçiniz!"));
    return set;
}

// Copies by column name, as the source queries need not return the same columns in the same order.
// Listing columns the source lacks stay empty and extra source columns are ignored. Rows are added
// to those already there, so the caller clears the listing first.
void ServiceCampaignStatement::appendListingRows(Dataset &source)
{
    // The name lookup is done once per column here rather than once per cell in the loop below.
    QVector<QPair<int, int>> map;   // listing field -> source field
    for (int i = 0; i < QListe->fieldCount(); ++i)
        if (const Field *s = source.findField(QListe->fieldAt(i).name())) map.append({i, s->index()});
    QListe->setReadOnly(false);
    // The guard restores the lock even when a row fails to post, so the listing grids cannot be
    // left editable.
    const auto ro = qScopeGuard([this] { QListe->setReadOnly(true); });
    for (int r = 0; r < source.recordCount(); ++r) {
        QListe->append();
        for (const auto &m : map) QListe->fieldAt(m.first).setValue(source.rowValue(r, m.second));
        QListe->post();
    }
}

// The listing's rows as read, accepted in their order; the results go back into the grid's rows.
void ServiceCampaignStatement::applyAcceptance(CampaignListingKind kind)
{
    m_listingKind = kind;
    m_rows.clear();
    for (int r = 0; r < QListe->recordCount(); ++r)
        m_rows << ReadCampaignListingRow([this, r](const QString &f) {
            const Field *fl = QListe->findField(f);
            return fl ? QListe->rowValue(r, fl->index()) : QVariant();
        });
    AcceptCampaignListing(m_rows, kind, organisation() == 2);
    QListe->setReadOnly(false);
    const auto ro = qScopeGuard([this] { QListe->setReadOnly(true); });
    for (int r = 0; r < m_rows.size(); ++r) {
        QListe->setRecNo(r);
        QListe->edit();
        WriteCampaignAcceptance(m_rows[r], [this](const QString &f, const QVariant &v) { QListe->setValue(f, v); });
        QListe->post();
    }
    QListe->first();
}

// Closing and reopening empties the listing. m_rows is cleared with it, so a transfer does nothing
// until applyAcceptance() has run for the new rows.
void ServiceCampaignStatement::startListing()
{
    QListe->close();
    QListe->open();
    m_rows.clear();
}

// Returns false when the header lacks something the query needs, after telling the user; the
// earlier listing is then left untouched. True means the query ran, even if it found no rows.
bool ServiceCampaignStatement::listWorkOrders()
{
    if (organisation() <= 0) {
        ShowWarning(scS("Lütfen Organizasyon Seçiniz!"));
        return false;
    }
    if (QExtre->value(QStringLiteral("EX_TARIH2")).isNull()) {
        ShowWarning(scS("Lütfen Bitiş Tarihini giriniz!"));
        return false;
    }
    // Asked for last, since it may show a warning of its own and the user should see one message
    // at a time.
    const QList<int> set = campaignSet();
    if (set.isEmpty()) return false;
    // With several campaigns :KAMPNO is 0 and the ticked numbers travel in :KAMPLAR; with one
    // campaign both carry it. The query is opened before startListing(), so if it fails the
    // previous listing is still there.
    std::unique_ptr<Dataset> q = OpenQuery(
        QStringLiteral("SELECT * FROM SP_GET_MKAMPEX_ISEMRI(:BAYI, :KAMPNO, CAST(:KAMPLAR AS integer[]), :EX_NO, :ORGTIP, "
                       ":TARIH1, :TARIH2, :EXTIP)"),
        {{"BAYI", dealer()},
         {"KAMPNO", campaignNo() == -1 ? 0.0 : double(campaignNo())},
         {"KAMPLAR", CampaignSetLiteral(set)},
         {"EX_NO", exNo()},
         {"ORGTIP", organisation()},
         {"TARIH1", QExtre->value(QStringLiteral("EX_TARIH"))},
         {"TARIH2", QExtre->value(QStringLiteral("EX_TARIH2"))},
         {"EXTIP", kind()}});
    q->open();
    startListing();
    appendListingRows(*q);
    applyAcceptance(CampaignListingKind::WorkOrder);
    return true;
}

// Unlike the work orders, counter sales need a start date too, because the search period is worked
// out from it. The query takes one campaign at a time, so it runs once for each and the rows pile
// up in a single listing.
bool ServiceCampaignStatement::listCounterSales()
{
    if (organisation() <= 0) {
        ShowWarning(scS("Lütfen Organizasyon Seçiniz!"));
        return false;
    }
    if (QExtre->value(QStringLiteral("EX_TARIH")).isNull() || QExtre->value(QStringLiteral("EX_TARIH2")).isNull()) {
        ShowWarning(scS("Lütfen Başlangıç ve Bitiş Tarihini giriniz!"));
        return false;
    }
    const QList<int> set = campaignSet();
    if (set.isEmpty()) return false;
    startListing();
    // The sales of the month before the period count too.
    const QDateTime from = QExtre->value(QStringLiteral("EX_TARIH")).toDateTime().addMonths(-1);
    for (int campaign : set) {
        // Each campaign brings its own rate, which is handed to the query; a campaign that is not
        // found counts as 0.
        const QVariant rate =
            SelectValue(QStringLiteral("SELECT MER_FAT_YP FROM MKAMPIE WHERE SNO=:SNO"), {{"SNO", campaign}}, 0);
        std::unique_ptr<Dataset> q = OpenQuery(
            QStringLiteral(
                "SELECT * FROM SP_GET_BANKOKAMPANYADESTEK(:BAYI, :ORGTIP, :TARIH1, :TARIH2, :ORAN, :EX_NO, :EXTIP, :KAMPNO)"),
            {{"BAYI", dealer()},
             {"ORGTIP", organisation()},
             {"TARIH1", from},
             {"TARIH2", QExtre->value(QStringLiteral("EX_TARIH2"))},
             {"ORAN", rate.toDouble()},
             {"EX_NO", exNo()},
             {"EXTIP", kind()},
             {"KAMPNO", double(campaign)}});
        q->open();
        appendListingRows(*q);
    }
    // Acceptance runs once, after the loop, so that it sees the rows of all the campaigns together
    // in the order they were added.
    applyAcceptance(CampaignListingKind::CounterSale);
    return true;
}

// Checked before the form list is shown, so the user does not pick a form only to be turned away
// for a gap in the header.
bool ServiceCampaignStatement::canAddDamageDiscount() const
{
    if (organisation() <= 0) {
        ShowWarning(scS("Lütfen Organizasyon Seçiniz!"));
        return false;
    }
    if (dealer().isEmpty()) {
        ShowWarning(scS("Lütfen Bayi Seçiniz!"));
        return false;
    }
    if (QExtre->value(QStringLiteral("EX_TARIH2")).isNull()) {
        ShowWarning(scS("Lütfen Bitiş Tarihini giriniz!"));
        return false;
    }
    return true;
}

// Lists the rows of one approved request form. The form must belong to the statement's dealer,
// carry status 60, and concern a work order that has no line on any stored statement of that
// dealer.
bool ServiceCampaignStatement::listDamageDiscount(int formId)
{
    if (formId < 1) return false;
    const QVariantList form = SelectRow(
        QStringLiteral("SELECT BEL_BAYI, BEL_ISEMRI, BEL_STATU FROM BELGEFORM WHERE BEL_ID=:BEL_ID"), {{"BEL_ID", formId}});
    // An unknown form id gives an empty row, whose dealer reads as an empty text. It is refused
    // here with the same message as a form from another dealer.
    if (form.value(0).toString() != dealer()) {
        ShowWarning(scS("Farklı bayi seçilemez !"));
        return false;
    }
    if (form.value(2).toString().trimmed() != QLatin1String("60")) {
        ShowWarning(scS("PAK formu onaylanmamış !"));
        return false;
    }
    // This looks at stored lines only; lines transferred but not yet saved are not found by it.
    const double earlier = SelectValue(QStringLiteral("SELECT M.EX_NO FROM MKAMPEXM M INNER JOIN MKAMPEXD D ON (M.EX_NO=D.EX_NO) "
                                                      "WHERE M.EX_BAYI=:BAYI AND D.ISEMRI=:ISEMRI"),
                                       {{"BAYI", dealer()}, {"ISEMRI", form.value(1)}}, 0)
                               .toDouble();
    if (earlier > 0) {
        ShowWarning(scS("Bu iş emrine daha önce destek verilmiş !.( Ektre No:") + scNumberText(earlier) + QStringLiteral(")"));
        return false;
    }
    std::unique_ptr<Dataset> q = OpenQuery(QStringLiteral("SELECT * FROM SP_GET_MKAMPEX_PAK(:BAYI, :BEL_ID, :EX_NO, :EXTIP)"),
                                           {{"BAYI", dealer()}, {"BEL_ID", formId}, {"EX_NO", exNo()}, {"EXTIP", kind()}});
    q->open();
    startListing();
    appendListingRows(*q);
    applyAcceptance(CampaignListingKind::DamageDiscount);
    return true;
}

// Moves the listing into the statement's lines. The row chosen in the grid serves only for the
// check of dealer and kind; the whole listing is then handed over, not just that row. The new
// lines live in the cache until save().
bool ServiceCampaignStatement::transfer(int row, bool counterSales)
{
    // Empty when nothing was listed yet, or when the last listing found no rows.
    if (m_rows.isEmpty()) return false;
    // The counter-sale tab transfers only what it listed, and the work-order tab likewise.
    const CampaignListingKind kind = counterSales ? CampaignListingKind::CounterSale
                                     : m_listingKind == CampaignListingKind::CounterSale ? CampaignListingKind::WorkOrder
                                                                                         : m_listingKind;
    // A grid without a current row passes a number outside the listing; the first row is then used
    // for the check.
    if (row < 0 || row >= m_rows.size()) row = 0;
    const QString refusal = CheckCampaignTransfer(m_rows[row], dealer(), this->kind(), kind);
    if (!refusal.isEmpty()) {
        ShowWarning(refusal);
        return false;
    }
    const bool counter = kind == CampaignListingKind::CounterSale;
    // The keys of the lines already on the statement are built from document number, line type and
    // sequence number. Counter sales are identified by SATIS_NO and the other kinds by ISEMRI, so
    // the column has to follow the kind.
    QSet<QString> present;
    for (int r = 0; r < QLines->recordCount(); ++r)
        present.insert(CampaignLineKey(QLines->rowValue(r, counter ? QStringLiteral("SATIS_NO") : QStringLiteral("ISEMRI")).toString(),
                                       QLines->rowValue(r, QStringLiteral("TIP")).toString(),
                                       QLines->rowValue(r, QStringLiteral("SIRANO")).toInt()));
    const QVector<CampaignStatementLine> lines = CampaignTransferLines(m_rows, kind, present);
    const double no = exNo();
    // A typed null, so that a rate which was not accepted is stored as missing instead of as 0.
    const QVariant none(QMetaType(QMetaType::Double));
    // The values come from the acceptance rules, some columns are set before those they depend on,
    // and MER_FYT is supplied ready. The check for typed values must therefore stay out of the
    // way.
    m_checking = true;
    const auto done = qScopeGuard([this] { m_checking = false; });
    for (const CampaignStatementLine &l : lines) {
        const auto set = [this](const char *f, const QVariant &v) { QLines->setValue(QLatin1String(f), v); };
        const auto text = [](const QString &t) { return t.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(t); };
        QLines->append();
        set("EX_NO", no);
        set("ISEMRI", text(l.ISEMRI));
        set("KAMPNO", l.KAMPNO);
        set("PAKETNO", l.PAKETNO);
        set("SATIS_NO", text(l.SATIS_NO));
        set("TARIH", l.TARIH);
        set("SIRANO", l.SIRANO);
        set("TIP", l.TIP);
        set("PI_KOD", l.PI_KOD);
        set("PI_AD", text(l.PI_AD));
        set("MIKTAR", l.MIKTAR);
        set("MUS_FYT", l.MUS_FYT);
        set("MUS_ISK", l.MUS_ISK);
        set("MER_ISK", l.MER_ISK);
        set("MER_KBL", l.accepted ? QVariant(l.MER_KBL) : none);
        set("MER_KBL_ADET", l.accepted && l.TIP == QLatin1String("P") ? QVariant(l.MER_KBL_ADET) : none);
        set("MER_FYT", l.accepted ? QVariant(l.MER_FYT) : none);
        set("SASE_NO", text(l.SASE_NO));
        set("FAT_NO", text(l.FAT_NO));
        set("UA_VAR", text(l.UA_VAR));
        set("IE_TIP", text(l.IE_TIP));
        set("ALIS_ADET", l.ALIS_ADET);
        set("SATIS_ADET", l.SATIS_ADET);
        set("OZEL_ALIS_ADET", l.OZEL_ALIS_ADET);
        // The two list prices and the original acceptance values are kept for counter sales only;
        // on other lines these columns stay empty.
        if (l.counterSale) {
            set("SAT_FYT", l.SAT_FYT);
            set("ALIS_FYT", l.ALIS_FYT);
            set("MER_KBL_BAK", l.accepted ? QVariant(l.MER_KBL_BAK) : none);
            set("MER_KBL_ADET_BAK", l.accepted && l.TIP == QLatin1String("P") ? QVariant(l.MER_KBL_ADET_BAK) : none);
        }
        QLines->post();
    }
    QLines->first();
    // Sent even when no line was added. The dialog answers it by showing the lines and locking the
    // dealer, the campaign and the kind.
    Q_EMIT transferred();
    return true;
}

bool ServiceCampaignStatement::transferWorkOrders(int row) { return transfer(row, false); }

bool ServiceCampaignStatement::transferCounterSales(int row) { return transfer(row, true); }

// Recalculates the acceptance to compare it with the stored figures. Only the statement number
// goes to the query, so transfers and edits that are not saved yet do not appear in the result.
void ServiceCampaignStatement::control()
{
    std::unique_ptr<Dataset> q = OpenQuery(QStringLiteral("SELECT * FROM SP_GET_MKAMPEX_KONTROL(:EX_NO)"), {{"EX_NO", exNo()}});
    q->open();
    QVector<CampaignControlRow> rows;
    for (int r = 0; r < q->recordCount(); ++r)
        rows << ReadCampaignControlRow([&q, r](const QString &f) {
            const Field *fl = q->findField(f);
            return fl ? q->rowValue(r, fl->index()) : QVariant();
        });
    // The loop below pairs rows[r] with row r of the query, so this calculation must keep both the
    // order and the number of rows.
    ComputeCampaignControl(rows, organisation() == 2);
    QKontrol->close();
    QKontrol->open();
    QKontrol->setReadOnly(false);
    const auto ro = qScopeGuard([this] { QKontrol->setReadOnly(true); });
    for (int r = 0; r < rows.size(); ++r) {
        const CampaignControlRow &c = rows[r];
        QKontrol->append();
        for (int i = 0; i < QKontrol->fieldCount(); ++i)
            if (const Field *s = q->findField(QKontrol->fieldAt(i).name())) QKontrol->fieldAt(i).setValue(q->rowValue(r, s->index()));
        // Written after the copy by name on purpose: the query may return columns with these
        // names, and the calculated figures have to win.
        QKontrol->setValue(QStringLiteral("ALIS_ADET"), c.ALIS_ADET);
        QKontrol->setValue(QStringLiteral("SERVIS_ADET"), c.SERVIS_ADET);
        // Left empty when the row has no fitting result, which keeps it apart from a calculated
        // rate of 0.
        QKontrol->setValue(QStringLiteral("HESAP_KBL"), c.fits ? QVariant(c.KABUL_ORAN) : QVariant(QMetaType(QMetaType::Double)));
        QKontrol->post();
    }
    QKontrol->first();
}

// The line is not taken out: its rate and price become 0 and STATU marks it as deleted. It stays
// visible and stored, but adds nothing to acceptedTotal().
bool ServiceCampaignStatement::removeLine(bool byButton)
{
    if (!QLines->hasCurrentRow()) return false;
    if (byButton) {
        if (!isDraft()) {
            ShowWarning(scS("Statu uygun değil yalnız taslak durumunda işlem yapabilirsiniz!"));
            return false;
        }
        if (Ui().ask(MsgKind::Confirmation, scS("Kalem silinsin mi? (Kabul tutarı sıfırlanacaktır)"), BtnYesNoCancel) != Answer::Yes)
            return false;
    }
    // All the fields are set to matching values here, so the check for typed values is switched
    // off for these writes and the post.
    m_checking = true;
    const auto done = qScopeGuard([this] { m_checking = false; });
    if (!QLines->isEditing()) QLines->edit();
    QLines->setValue(QStringLiteral("MER_KBL"), 0.0);
    QLines->setValue(QStringLiteral("MER_FYT"), 0.0);
    QLines->setValue(QStringLiteral("STATU"), 1);
    QLines->post();
    ShowWarning(scS("Kabul oranı sıfırlanmıştır!"));
    return true;
}

// Adds up price times rate times quantity over the lines in memory, saved or not. Price 200 at
// rate 50 gives 300 for a part with accepted quantity 3, and 400 for a labour line with MIKTAR 4.
// Lines without an accepted rate count as 0.
double ServiceCampaignStatement::acceptedTotal() const
{
    double total = 0;
    for (int r = 0; r < QLines->recordCount(); ++r) {
        const bool part = QLines->rowValue(r, QStringLiteral("TIP")).toString() == QLatin1String("P");
        total += QLines->rowValue(r, QStringLiteral("MUS_FYT")).toDouble() * QLines->rowValue(r, QStringLiteral("MER_KBL")).toDouble() / 100.0
                 * QLines->rowValue(r, part ? QStringLiteral("MER_KBL_ADET") : QStringLiteral("MIKTAR")).toDouble();
    }
    return total;
}

// Counts different work-order numbers, not lines: A, A and B give 2. Lines that have no work order
// share the empty text and together count as one.
int ServiceCampaignStatement::workOrderCount() const
{
    QSet<QString> orders;
    for (int r = 0; r < QLines->recordCount(); ++r) orders.insert(QLines->rowValue(r, QStringLiteral("ISEMRI")).toString());
    return int(orders.size());
}

// Writes header and lines in one transaction. Returns false when the total is too low or the
// database refuses; in both cases the user has been told and the changes remain in memory for
// another try.
bool ServiceCampaignStatement::save()
{
    // A line still being edited has to be posted first, or its new figures would be missing from
    // the stored values.
    if (QLines->isEditing()) QLines->post();
    if (!QExtre->isEditing()) QExtre->edit();
    // Taken before the updates are applied, because after a successful save the header no longer
    // counts as new.
    const bool fresh = isNew();
    // The minimum holds for a new statement only: an existing one may fall below it.
    if (fresh && !ReachesCampaignStatementMinimum(acceptedTotal())) {
        ShowWarning(scS("50 TL altına ekstre düzenlenmemektedir!"));
        return false;
    }
    QExtre->post();
    const double no = exNo();
    PgConnection &db = MainConnection();
    try {
        Transaction tx(db);
        // The header goes first so that the lines have a statement to belong to. The database
        // function comes last because it works by statement number and needs both in place.
        QExtre->applyUpdates();
        QLines->applyUpdates();
        db.exec(QStringLiteral("SELECT * FROM SP_UPD_MKAMPEX_KAMPBAK(:EX_NO)"), {{QStringLiteral("EX_NO"), no}});
        tx.commit();
    } catch (const DbError &e) {
        // The cached header and lines stay as they were typed.
        ShowFailure(e.message());
        return false;
    }
    // The pending changes are marked as done only after the database has committed. Doing it
    // earlier would lose them if the transaction failed.
    QExtre->commitUpdates();
    QLines->commitUpdates();
    m_exNo = no;
    // Loading again brings in the ROW_ID of new lines, without which a later edit could not be
    // stored, and any header figures set on the server. For a new statement it also replaces the
    // negative query parameter with the real number.
    reread();
    return true;
}

// The open edit is ended before the cached rows are undone, for the lines as well as for the
// header, so that no half-typed row survives.
void ServiceCampaignStatement::dropChanges()
{
    if (QLines->isEditing()) QLines->cancel();
    QLines->cancelUpdates();
    if (QExtre->isEditing()) QExtre->cancel();
    QExtre->cancelUpdates();
}

void ServiceCampaignStatement::reread()
{
    QExtre->close();
    QExtre->setParam(QStringLiteral("EX_NO"), m_exNo);
    QExtre->open();
    QLines->close();
    QLines->setParam(QStringLiteral("EX_NO"), m_exNo);
    QLines->open();
}

// ============================================================== the editor

namespace {

// Editing must be allowed in both the model and the view; the fields' own read-only flags then
// decide which columns can be typed into. The cursor link ties the grid's current row to the
// dataset's, which removeLine() and currentPartCode() depend on.
GridView *scStatementGrid(QWidget *owner, const char *name, Dataset *d, bool editable)
{
    auto *g = new GridView(owner, QLatin1String(name));
    auto *model = new DatasetModel(d, g);
    model->setEditable(editable);
    g->setModel(model);
    g->setEditable(editable);
    LinkGridCursor(g, d);
    return g;
}

}   // namespace

TFormMKampExtreCreate::TFormMKampExtreCreate(const QString &dealer, int usageCount, double exNo, const QString &kind,
                                             int campaignNo, const QDate &start, const QDate &end, QWidget *parent)
    : EditorDialog(parent)
{
    // Unsaved lines count as a change too: closing would lose them without a word.
    setCloseRule([this] {
        if (m_dropped) return true;
        // A value still open in a cell editor is not in the dataset yet, so it is committed first
        // to be seen as a change.
        gridLines->commitEdits();
        return RefuseUnsaved({Stmt->QExtre, Stmt->QLines}, scS("Değişiklik mevcut. Devam etmek için saklayın yada iptal edin!"))();
    });
    setObjectName(QStringLiteral("FormMKampExtreCreate"));
    setWindowTitle(scS("Servis Kampanyası Ekstresi"));
    resize(1280, 760);
    Stmt = new ServiceCampaignStatement(this);
    Dataset *h = Stmt->QExtre;

    // --- header ---
    const auto edit = [&](const char *name, const char *field) { return BoundEditor<DBEdit>(this, name, h, field); };
    const auto date = [&](const char *name, const char *field) { return BoundEditor<DBDateEdit>(this, name, h, field); };
    const auto combo = [&](const char *name, const char *field, const QString &list) {
        return BoundCombo(this, name, h, field, list);
    };
    edExNo = edit("edExNo", "EX_NO");
    edDonem = edit("edDonem", "EX_DONEM");
    edFatNo = edit("edFatNo", "EX_FATNO");
    cbOrg = combo("cbOrg", "EX_ORGTIP", QStringLiteral("cxMKampOrg"));
    cbStatu = combo("cbStatu", "EX_STATU", QStringLiteral("cxMKampExtreDurum"));
    // The kind box holds its own copy of the group list.
    cbTip = combo("cbTip", "EX_TIP", QString());
    CopyImageComboItems(cbTip, QStringLiteral("cxRepSerKampGrup"), false);
    // The counter-sale kind can be chosen only when the caller asked for it; a dialog opened for
    // another kind does not offer it.
    if (kind != QLatin1String("B")) RemoveComboItemByValue(cbTip, QStringLiteral("B"));
    edTarih = date("edTarih", "EX_TARIH");
    edTarih2 = date("edTarih2", "EX_TARIH2");
    edFatTrh = date("edFatTrh", "EX_FATRH");
    edAlTrh = date("edAlTrh", "EX_ALTRH");
    edVerTrh = date("edVerTrh", "EX_VERTRH");
    edTutar = new DBSpinEdit(this);
    edTutar->setObjectName(QStringLiteral("edTutar"));
    edTutar->setMaximum(1e12);
    edTutar->setDataBinding(h, QStringLiteral("EX_TUTAR"));
    edAdet = new DBSpinEdit(this);
    edAdet->setObjectName(QStringLiteral("edAdet"));
    edAdet->setDecimals(0);
    edAdet->setMaximum(32767);
    edAdet->setDataBinding(h, QStringLiteral("EX_ADET"));
    chkOnay1 = new DBCheckBox(this);
    chkOnay1->setObjectName(QStringLiteral("chkOnay1"));
    chkOnay1->setText(scS("Yedek Parça Onay"));
    chkOnay1->setDataBinding(h, QStringLiteral("EX_ONAY1"));
    chkOnay2 = new DBCheckBox(this);
    chkOnay2->setObjectName(QStringLiteral("chkOnay2"));
    chkOnay2->setText(scS("Servis Onay"));
    chkOnay2->setDataBinding(h, QStringLiteral("EX_ONAY2"));
    cbBayi = new DBLookupCombo(this);
    cbBayi->setObjectName(QStringLiteral("cbBayi"));
    cbBayi->setMinimumWidth(320);
    cbBayi->setListSource(Stmt->QBayi, QStringLiteral("SER_KOD"), QStringLiteral("SER_KOD;SER_ADI;KAMP_ADET"));
    cbBayi->setDataBinding(h, QStringLiteral("EX_BAYI"));
    cbKamp = new DBLookupCombo(this);
    cbKamp->setObjectName(QStringLiteral("cbKamp"));
    cbKamp->setMinimumWidth(320);
    cbKamp->setListSource(Stmt->QKamp, QStringLiteral("SNO"), QStringLiteral("SNO;ADI;KAMP_ADET"));
    cbKamp->setDataBinding(h, QStringLiteral("EX_KAMPNO"));
    ccKampanyalar = new CheckCombo(this);
    ccKampanyalar->setObjectName(QStringLiteral("ccKampanyalar"));
    ccKampanyalar->setMinimumWidth(320);
    lblKampanyalar = new QLabel(scS("Aktarılacak Birden Fazla Kampanya Seç"), this);
    lblTarih = new QLabel(scS("Gir.Tarih Başla."), this);
    lblTarih2 = new QLabel(scS("Gir.Tarih Bitiş"), this);

    auto *form = new QGridLayout;
    const auto put = [&](int r, int c, QWidget *label, QWidget *w, int span = 1) {
        form->addWidget(label, r, c * 2);
        form->addWidget(w, r, c * 2 + 1, 1, span);
    };
    const auto lab = [this](const char *t) { return new QLabel(scS(t), this); };
    put(0, 0, lab("Ekstre No"), edExNo);
    put(0, 1, lab("Bayi"), cbBayi, 3);
    put(0, 3, lab("Durum"), cbStatu);
    put(1, 0, lab("Organizasyon"), cbOrg);
    put(1, 1, lab("Kamp No"), cbKamp, 3);
    put(1, 3, lab("Ekstre Tip"), cbTip);
    put(2, 0, lblTarih, edTarih);
    put(2, 1, lblTarih2, edTarih2);
    put(2, 2, lab("Ekstre Kodu"), edDonem);
    put(2, 3, lab("Tutar"), edTutar);
    put(3, 0, lab("Kampanya Adet"), edAdet);
    put(3, 1, lab("Bayi Fat.No"), edFatNo);
    put(3, 2, lab("Bayi Fatura Trh"), edFatTrh);
    put(3, 3, lab("Bayi Alış Tarihi"), edAlTrh);
    put(4, 0, lab("Bayi Gönderme Trh."), edVerTrh);
    form->addWidget(chkOnay1, 4, 2);
    form->addWidget(chkOnay2, 4, 3);
    auto *ticks = new QHBoxLayout;
    ticks->addWidget(lblKampanyalar);
    ticks->addWidget(ccKampanyalar);
    ticks->addStretch();

    // --- commands ---
    btnEkle = ActionButton(this, "btnEkle", scS("İş Emri Ekle"), [this] { btnEkleClick(); });
    btnPakTalep = ActionButton(this, "btnPakTalep", scS("PAK Talep Ekle"), [this] { btnPakTalepClick(); });
    btnKontrol = ActionButton(this, "btnKontrol", scS("Ekstre Kontrol"), [this] { btnKontrolClick(); });
    btnExcel = ActionButton(this, "btnExcel", scS("Excel Aktar"), [this] { btnExcelClick(); });
    btnBayiAlis = ActionButton(this, "btnBayiAlis", scS("Bayi Alış Raporu"), [this] { btnBayiAlisClick(); });
    btnParcaEkstre = ActionButton(this, "btnParcaEkstre", scS("Parça Ekstre Raporu"), [this] { btnParcaEkstreClick(); });
    btnYPCikis = ActionButton(this, "btnYPCikis", scS("Servis YP.Çıkış Raporu"), [this] { btnYPCikisClick(); });
    btnYazdir = ActionButton(this, "btnYazdir", scS("Yazdır"), [this] { btnYazdirClick(); });
    btnSakla = ActionButton(this, "btnSakla", scS("Sakla"), [this] { btnSaklaClick(); });
    btnIptal = ActionButton(this, "btnIptal", scS("İptal"), [this] { btnIptalClick(); });
    btnKapat = ActionButton(this, "btnKapat", scS("Kapat"), [this] { close(); });
    btnKalemSil = ActionButton(this, "btnKalemSil", scS("Seçilen Kalemi Sil"), [this] { btnKalemSilClick(); });
    btnListeleIE = ActionButton(this, "btnListeleIE", scS("Listele"), [this] { btnListeleIEClick(); });
    btnAktarIE = ActionButton(this, "btnAktarIE", scS("Ekstreye Aktar"), [this] { btnAktarIEClick(); });
    btnDokuman = ActionButton(this, "btnDokuman", scS("Dökümanlar"), [this] { btnDokumanClick(); });
    btnListeleBanko = ActionButton(this, "btnListeleBanko", scS("Listele"), [this] { btnListeleBankoClick(); });
    btnAktarBanko = ActionButton(this, "btnAktarBanko", scS("Ekstreye Aktar"), [this] { btnAktarBankoClick(); });
    // The reports and the documents belong to subsystems that connect them later.
    btnBayiAlis->setEnabled(bool(Neighbours().showHqPartsSales));
    btnParcaEkstre->setEnabled(bool(Neighbours().showServiceCampaignStatementReport));
    btnYPCikis->setEnabled(bool(Neighbours().showVehiclePartReport));
    btnDokuman->setEnabled(bool(Neighbours().showDocuments));

    // --- tabs ---
    tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("PageControl1"));
    tsDetay = new QWidget(tabs);
    tsDetay->setObjectName(QStringLiteral("tsDetay"));
    gridLines = scStatementGrid(tsDetay, "gridLines", Stmt->QLines, true);
    gridLines->setFooterVisible(true);
    for (const char *f : {"MUS_TUTAR", "MER_TUTAR"}) {
        gridLines->setFooterSummary(QLatin1String(f), SummaryKind::Sum, QStringLiteral(",0.00"));
        gridLines->setGroupSummary(QLatin1String(f), SummaryKind::Sum, QStringLiteral(",0.00"));
    }
    gridLines->setFooterSummary(QStringLiteral("PI_KOD"), SummaryKind::Count, QStringLiteral("0"));
    // Parts outside the vehicle's product tree stand out, except in gift-maintenance statements.
    gridLines->setRowStyleFunction([this](int row) {
        Dataset *l = Stmt->QLines;
        if (row < 0 || row >= l->recordCount() || Stmt->kind() == QLatin1String("H")) return QString();
        if (l->rowValue(row, QStringLiteral("TIP")).toString() != QLatin1String("P")) return QString();
        // A UA_VAR made up of blanks counts as empty. Only part lines get this far, so labour
        // lines are never coloured.
        return l->rowValue(row, QStringLiteral("UA_VAR")).toString().trimmed().isEmpty() ? QStringLiteral("cxStyleRed") : QString();
    });
    auto *del = new QAction(scS("Kalemi Sil"), gridLines);
    del->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    // The shortcut works while the focus is in the grid or in one of its cell editors, and not
    // elsewhere in the dialog.
    del->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    gridLines->addAction(del);
    gridLines->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(del, &QAction::triggered, this, Guarded([this] { gridDeleteLine(); }));
    lblNot = new QLabel(scS("NOT: Alış/Satış adetleri ektre (Gir.Trh) bitiş tarihi baz alınarak hesaplanmaktadır. Filo kampanyada "
                          "ÜRÜN AĞACINDA olmayan parçalar kırmızı renklidir."),
                        tsDetay);
    lblNot->setObjectName(QStringLiteral("lblNot"));
    lblNot->setWordWrap(true);
    auto *detay = new QVBoxLayout(tsDetay);
    detay->addWidget(gridLines, 1);
    auto *detayAlt = new QHBoxLayout;
    detayAlt->addWidget(lblNot, 1);
    detayAlt->addWidget(btnKalemSil);
    detay->addLayout(detayAlt);

    tsIsEmri = new QWidget(tabs);
    tsIsEmri->setObjectName(QStringLiteral("tsIsEmri"));
    gridIsEmri = scStatementGrid(tsIsEmri, "gridIsEmri", Stmt->QListe, false);
    gridIsEmri->setFooterVisible(true);
    gridIsEmri->setFooterSummary(QStringLiteral("STOK_KOD_NO"), SummaryKind::Count, QStringLiteral("0"));
    for (const char *f : {"FAT_NO", "SAT_FYT", "ALIS_FYT"}) gridIsEmri->setColumnVisible(QLatin1String(f), false);
    auto *ie = new QVBoxLayout(tsIsEmri);
    auto *ieTop = new QHBoxLayout;
    for (QPushButton *b : {btnListeleIE, btnAktarIE, btnDokuman}) ieTop->addWidget(b);
    ieTop->addStretch();
    ie->addLayout(ieTop);
    ie->addWidget(gridIsEmri, 1);

    tsBanko = new QWidget(tabs);
    tsBanko->setObjectName(QStringLiteral("tsBanko"));
    // Both query tabs show the same QListe, so a listing run on one replaces the rows of the
    // other. They differ only in the columns shown and in one caption.
    gridBanko = scStatementGrid(tsBanko, "gridBanko", Stmt->QListe, false);
    gridBanko->setFooterVisible(true);
    gridBanko->setFooterSummary(QStringLiteral("STOK_KOD_NO"), SummaryKind::Count, QStringLiteral("0"));
    for (const char *f : {"FATURANO", "PAKETTIP", "PAKETNO", "CLAIMNO", "KM", "ARAC_TIP", "SASE_NO", "UA_VAR", "DOC_VAR"})
        gridBanko->setColumnVisible(QLatin1String(f), false);
    gridBanko->setColumnCaption(QStringLiteral("ARAC_GIRIS_TRH"), scS("Fatura Tarih"));
    auto *bs = new QVBoxLayout(tsBanko);
    auto *bsTop = new QHBoxLayout;
    for (QPushButton *b : {btnListeleBanko, btnAktarBanko}) bsTop->addWidget(b);
    bsTop->addStretch();
    bs->addLayout(bsTop);
    bs->addWidget(gridBanko, 1);

    tsKontrol = new QWidget(tabs);
    tsKontrol->setObjectName(QStringLiteral("tsKontrol"));
    gridKontrol = scStatementGrid(tsKontrol, "gridKontrol", Stmt->QKontrol, false);
    (new QVBoxLayout(tsKontrol))->addWidget(gridKontrol);

    tabs->addTab(tsDetay, scS("Ekstre Detayı"));
    tabs->addTab(tsIsEmri, scS("İş Emri Sorgusu"));
    tabs->addTab(tsBanko, scS("Banko Satış Sorgu"));
    tabs->addTab(tsKontrol, scS("Ekstre Kontrol"));

    auto *commands = new QHBoxLayout;
    for (QPushButton *b : {btnEkle, btnPakTalep, btnKontrol, btnExcel, btnBayiAlis, btnParcaEkstre, btnYPCikis, btnYazdir})
        commands->addWidget(b);
    commands->addStretch();
    for (QPushButton *b : {btnSakla, btnIptal, btnKapat}) commands->addWidget(b);
    auto *all = new QVBoxLayout(this);
    all->addLayout(form);
    all->addLayout(ticks);
    all->addLayout(commands);
    all->addWidget(tabs, 1);

    connect(ccKampanyalar, &CheckCombo::checkedChanged, this, [this] {
        Stmt->tickedCampaigns.clear();
        for (const QVariant &v : ccKampanyalar->checkedValues()) Stmt->tickedCampaigns << v.toInt();
    });
    connect(Stmt, &ServiceCampaignStatement::transferred, this, [this] { afterTransfer(); });

    // --- the statement ---
    Stmt->open(dealer, usageCount, exNo, kind);
    const bool fresh = Stmt->isNew();
    // Dealer, campaign and kind are fixed once a statement is stored, since its lines were chosen
    // by them. The lock is on the editors only; presetBulk() writes to the dataset and is not held
    // up by it.
    cbBayi->link().setReadOnly(!fresh);
    cbKamp->link().setReadOnly(!fresh);
    cbTip->link().setReadOnly(!fresh);
    if (fresh && (CurrentUser.org_tip == 1 || CurrentUser.org_tip == 2)) cbOrg->link().setReadOnly(true);
    // Has to come before applyKind() and fillCampaignTicks(), which read the kind and the campaign
    // list that it sets.
    if (fresh && campaignNo > 0) Stmt->presetBulk(kind, campaignNo, start, end);
    applyKind();
    fillCampaignTicks();
    if (!fresh) tabs->setCurrentWidget(tsDetay);
    else tabs->setCurrentWidget(Stmt->kind() == QLatin1String("B") ? tsBanko : tsIsEmri);

    // Choices on the header set the screen and the choice lists.
    connect(h, &Dataset::fieldValueChanged, this, [this](Field *f) {
        RunGuarded([this, f] {
            const QString n = f->name();
            if (n == QLatin1String("EX_TIP")) {
                applyKind();
                Stmt->reloadCampaigns();
                fillCampaignTicks();
            } else if (n == QLatin1String("EX_ORGTIP") || n == QLatin1String("EX_BAYI")) {
                if (n == QLatin1String("EX_ORGTIP")) FilterLookupByOrg(*Stmt->QBayi, QString::number(Stmt->organisation()));
                Stmt->reloadCampaigns();
                fillCampaignTicks();
            } else if (n == QLatin1String("EX_KAMPNO")) {
                // This may write EX_ORGTIP, which is itself a header change and is then answered
                // by the branch above.
                Stmt->campaignChosen();
                const bool many = Stmt->campaignNo() == -1;
                lblKampanyalar->setVisible(many);
                ccKampanyalar->setVisible(many);
            }
        });
    });
    FilterLookupByOrg(*Stmt->QBayi, QString::number(Stmt->organisation()));
}

TFormMKampExtreCreate::~TFormMKampExtreCreate() = default;

// Rebuilds the tick list from QKamp and tries to keep the user's ticks. The placeholder row -1 is
// left out, as it is not a campaign. tickedCampaigns is read back from the box instead of from the
// saved ticks, so the listing uses what the box really shows as ticked.
void TFormMKampExtreCreate::fillCampaignTicks()
{
    const QVariantList keep = ccKampanyalar->checkedValues();
    ccKampanyalar->clearItems();
    Dataset *k = Stmt->QKamp;
    for (int r = 0; r < k->recordCount(); ++r) {
        const int no = k->rowValue(r, QStringLiteral("SNO")).toInt();
        if (no <= 0) continue;
        ccKampanyalar->addCheckItem(no, QString::number(no) + QStringLiteral(" - ") + k->rowValue(r, QStringLiteral("ADI")).toString());
    }
    ccKampanyalar->setCheckedValues(keep);
    Stmt->tickedCampaigns.clear();
    for (const QVariant &v : ccKampanyalar->checkedValues()) Stmt->tickedCampaigns << v.toInt();
    const bool many = Stmt->campaignNo() == -1;
    lblKampanyalar->setVisible(many);
    ccKampanyalar->setVisible(many);
}

// Adapts the whole window to the statement's kind. Only one of the two query tabs is visible at a
// time, and the lines are grouped by work order except for counter sales, where no grouping is
// used.
void TFormMKampExtreCreate::applyKind()
{
    const QString k = Stmt->kind();
    // Here "P" is a kind of statement, the damage discount. In the TIP column of a line the same
    // letter marks a part.
    const bool banko = k == QLatin1String("B"), pak = k == QLatin1String("P");
    tabs->setTabVisible(tabs->indexOf(tsBanko), banko);
    tabs->setTabVisible(tabs->indexOf(tsIsEmri), !banko);
    btnEkle->setText(banko ? scS("Banko Satış Ekle") : scS("İş Emri Ekle"));
    lblTarih->setText(banko ? scS("Satış Trh Başla.") : scS("Gir.Tarih Başla."));
    lblTarih2->setText(banko ? scS("Satış Trh Bitiş") : scS("Gir.Tarih Bitiş"));
    gridLines->setColumnCaption(QStringLiteral("TARIH"), banko ? scS("Fatura Tarih") : scS("Arç.Gir.Tarih"));
    for (const char *f : {"SAT_FYT", "ALIS_FYT"}) gridLines->setColumnVisible(QLatin1String(f), banko);
    for (const char *f : {"KAMPNO", "SASE_NO", "PAKETNO", "UA_VAR"}) gridLines->setColumnVisible(QLatin1String(f), !banko);
    gridLines->groupBy(banko ? QStringList() : QStringList{QStringLiteral("ISEMRI")});
    if (!banko) gridLines->expandAll();
    setWindowTitle(banko ? scS("Banko Satış Kampanya Ekstresi") : scS("Servis/Filo Kampanyası Ekstresi"));
    // A damage-discount statement takes its lines from the request forms only.
    btnPakTalep->setEnabled(pak);
    btnEkle->setEnabled(!pak);
    btnListeleIE->setEnabled(!pak);
    btnListeleBanko->setEnabled(!pak);
    // Both kinds lock the box as soon as they apply, and this method does not unlock it again.
    if (banko || pak) cbTip->link().setReadOnly(true);
}

// After a transfer the lines depend on the dealer, campaign and kind they were listed with, so
// those three may no longer be changed.
void TFormMKampExtreCreate::afterTransfer()
{
    tabs->setCurrentWidget(tsDetay);
    cbBayi->link().setReadOnly(true);
    cbKamp->link().setReadOnly(true);
    cbTip->link().setReadOnly(true);
    if (Stmt->kind() != QLatin1String("B")) gridLines->expandAll();
}

void TFormMKampExtreCreate::btnEkleClick() { tabs->setCurrentWidget(Stmt->kind() == QLatin1String("B") ? tsBanko : tsIsEmri); }

void TFormMKampExtreCreate::btnListeleIEClick() { Stmt->listWorkOrders(); }

void TFormMKampExtreCreate::btnAktarIEClick() { Stmt->transferWorkOrders(gridIsEmri->currentSourceRow()); }

void TFormMKampExtreCreate::btnListeleBankoClick() { Stmt->listCounterSales(); }

void TFormMKampExtreCreate::btnAktarBankoClick() { Stmt->transferCounterSales(gridBanko->currentSourceRow()); }

// The work-order tab is brought up first because the form's rows are listed there. A form id below
// 1 means that nothing was chosen.
void TFormMKampExtreCreate::btnPakTalepClick()
{
    tabs->setCurrentWidget(tsIsEmri);
    if (!Stmt->canAddDamageDiscount()) return;
    const int formId = ShowDocumentFormList(5, 1);
    if (formId < 1) return;
    Stmt->listDamageDiscount(formId);
}

void TFormMKampExtreCreate::btnKontrolClick()
{
    tabs->setCurrentWidget(tsKontrol);
    Stmt->control();
}

void TFormMKampExtreCreate::btnKalemSilClick() { Stmt->removeLine(true); }

void TFormMKampExtreCreate::gridDeleteLine() { Stmt->removeLine(false); }

bool TFormMKampExtreCreate::btnSaklaClick()
{
    // Moves a value still being typed from the cell editor into the dataset, so that it is part of
    // the save.
    gridLines->commitEdits();
    return Stmt->save();
}

void TFormMKampExtreCreate::btnIptalClick()
{
    if (Ui().ask(MsgKind::Confirmation, scS("İptal etmek istidiğinizden emin misiniz?"), BtnYesNoCancel) != Answer::Yes) return;
    Stmt->dropChanges();
    // Tells the close rule that the changes were given up on purpose. It must be set before
    // close(), which asks that rule.
    m_dropped = true;
    close();
}

GridView *TFormMKampExtreCreate::activeGrid() const
{
    QWidget *t = tabs->currentWidget();
    if (t == tsIsEmri) return gridIsEmri;
    if (t == tsBanko) return gridBanko;
    if (t == tsKontrol) return gridKontrol;
    return gridLines;
}

// Gives the part code of the current row on the visible tab, or an empty text if there is none.
// The listing calls the column STOK_KOD_NO, the lines and the control call it PI_KOD.
QString TFormMKampExtreCreate::currentPartCode() const
{
    QWidget *t = tabs->currentWidget();
    Dataset *d = t == tsKontrol ? Stmt->QKontrol : (t == tsIsEmri || t == tsBanko) ? Stmt->QListe : Stmt->QLines;
    if (!d->hasCurrentRow()) return {};
    const bool listing = d == Stmt->QListe;
    return d->value(listing ? QStringLiteral("STOK_KOD_NO") : QStringLiteral("PI_KOD")).toString();
}

void TFormMKampExtreCreate::btnExcelClick() { ExportGrid(QStringLiteral("E"), activeGrid(), true); }

void TFormMKampExtreCreate::btnBayiAlisClick()
{
    const QString part = currentPartCode();
    if (part.isEmpty() || !Neighbours().showHqPartsSales) return;
    Neighbours().showHqPartsSales(Stmt->dealer(), part, Stmt->organisation());
}

void TFormMKampExtreCreate::btnParcaEkstreClick()
{
    const QString part = currentPartCode();
    if (part.isEmpty() || !Neighbours().showServiceCampaignStatementReport) return;
    Neighbours().showServiceCampaignStatementReport(Stmt->dealer(), part, Stmt->organisation(), 0);
}

// Unlike the two reports above, this one is also opened when no part is selected; the part code is
// then empty.
void TFormMKampExtreCreate::btnYPCikisClick()
{
    if (!Neighbours().showVehiclePartReport) return;
    Neighbours().showVehiclePartReport(Stmt->dealer(), currentPartCode(), Stmt->organisation());
}

void TFormMKampExtreCreate::btnDokumanClick()
{
    Dataset *l = Stmt->QListe;
    if (!Neighbours().showDocuments || !l->hasCurrentRow()) return;
    const QString reference = l->value(QStringLiteral("SERVIS_KOD")).toString() + u'/' + l->value(QStringLiteral("FATURANO")).toString();
    Neighbours().showDocuments(104, reference, 0, 0);
}

// Builds the printout from what is in memory: the header details, then a list of work orders with
// their package numbers.
PrintDocument TFormMKampExtreCreate::statementDocument() const
{
    PrintDocument doc;
    doc.page.orientation = QPageLayout::Portrait;
    doc.title = scS("KAMPANYA EKSTRESİ");
    Dataset *h = Stmt->QExtre;
    auto f = [h](const char *n) { return h->field(QLatin1String(n)).displayText(); };
    const QString dealerName = Stmt->QBayi->lookup(QStringLiteral("SER_KOD"), Stmt->dealer(), QStringLiteral("SER_ADI")).toString();
    const ValueList *states = ValueLists::instance().find(QStringLiteral("cxMKampExtreDurum"));
    // Prints the caption of the status; the field's own text is used only when the list is not
    // registered.
    const QString state = states ? states->captionOf(h->value(QStringLiteral("EX_STATU"))) : f("EX_STATU");
    doc.columns = {{scS("İş Emri No"), 30}, {scS("Paket No"), 20}};
    doc.bands << PrintBand(PrintBand::Title, 0, doc.title);
    doc.bands << PrintBand(PrintBand::Criteria, 0, scS("Ekstre No: ") + f("EX_NO") + scS("   Bayi: ") + Stmt->dealer() + u' ' + dealerName);
    doc.bands << PrintBand(PrintBand::Criteria, 0,
                           scS("Tarih 1: ") + f("EX_TARIH") + scS("   Tarih 2: ") + f("EX_TARIH2") + scS("   Dönem: ") + f("EX_DONEM"));
    doc.bands << PrintBand(PrintBand::Criteria, 0,
                           scS("Toplam Tutar: ") + FormatDisplayValue(h->value(QStringLiteral("EX_TUTAR")).toDouble(), QStringLiteral("#,##0.00"))
                               + scS("   Durum: ") + state + scS("   Kamp. Adet: ") + f("EX_ADET"));
    doc.bands << PrintBand(PrintBand::Criteria, 0,
                           scS("Bayi Fatura Trh: ") + f("EX_FATRH") + scS("   Bayi Gönderme Trh.: ") + f("EX_VERTRH") + scS("   Bayi Fat.No: ")
                               + f("EX_FATNO") + scS("   Bayi Alış Tarihi: ") + f("EX_ALTRH"));
    doc.bands << PrintBand(PrintBand::GroupHeader, 0, scS("Kampanya İş Emrileri"));
    doc.bands << PrintBand(PrintBand::ColumnHeader);
    QSet<QString> seen;
    Dataset *l = Stmt->QLines;
    for (int r = 0; r < l->recordCount(); ++r) {
        const QString order = l->rowValue(r, QStringLiteral("ISEMRI")).toString();
        const QString package = FormatDisplayValue(l->rowValue(r, QStringLiteral("PAKETNO")), QStringLiteral("0"));
        // Each pair of work order and package is printed once. Three lines of order A with package
        // 5 and one with package 7 give two rows. The separator keeps order and package apart in
        // the key, so "1" with "23" differs from "12" with "3".
        if (seen.contains(order + u'|' + package)) continue;
        seen.insert(order + u'|' + package);
        doc.bands << PrintBand(PrintBand::Detail, 0, {}, {order, package});
    }
    return doc;
}

void TFormMKampExtreCreate::btnYazdirClick() { PreviewDocument(statementDocument(), this); }

// Called before the dialog is executed, so the work is done by the time the window appears. The
// listing button's state is respected, which leaves listing and transfer out for a damage-discount
// statement.
void TFormMKampExtreCreate::runBulk()
{
    // The steps a user would click: the work-order tab, its listing and transfer, the save.
    RunGuarded([this] {
        btnEkleClick();
        tabs->setCurrentWidget(tsIsEmri);
        if (btnListeleIE->isEnabled() && Stmt->listWorkOrders()) Stmt->transferWorkOrders(gridIsEmri->currentSourceRow());
        btnSaklaClick();
    });
    // The close goes through the normal close rule. If the save was refused, the unsaved changes
    // are still there for that rule to find.
    m_closeTimer = AppClock().createTimer([this] { close(); }, true);
    m_closeTimer->start(1000);
}

bool TFormMKampExtreCreate::bulkClosePending() const { return m_closeTimer && m_closeTimer->isActive(); }

// Opens the editor and returns the statement number if the dialog was accepted, otherwise -1. A
// user without the needed right, or a statement that cannot be loaded, also gives -1 after a
// message.
double ShowServiceCampaignStatement(const QString &dealer, const QString &usageText, int usageCount, double exNo,
                                    const QString &kind, int campaignNo, const QDate &start, const QDate &end)
{
    Q_UNUSED(usageText);
    if (!Rights::CanWrite(CurrentUser.diger18) && !Rights::Is(CurrentUser.diger18, "E")) {
        ShowInfo(QStringLiteral("Yetkiniz yok!"));
        return -1;
    }
    std::unique_ptr<TFormMKampExtreCreate> f;
    try {
        f = std::make_unique<TFormMKampExtreCreate>(dealer, usageCount, exNo, kind, campaignNo, start, end);
    } catch (const DbError &e) {
        ShowFailure(e.message());
        return -1;
    }
    // The automatic run is meant for new statements that come with a campaign; an existing
    // statement is just opened for editing.
    if (exNo < 0 && campaignNo > 0) f->runBulk();
    const int r = Ui().execDialog(f.get());
    return r == QDialog::Accepted ? f->Stmt->exNo() : -1;
}
