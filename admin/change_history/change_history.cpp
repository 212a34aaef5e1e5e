/*
 * Shows the logged changes of one record, or of a whole table kind, in a read-only window with a
 * master grid and, for some kinds, a detail grid and a labour grid. A static table of KindRow
 * entries is turned once into SQL statements and captions, and ShowChangeHistory picks an entry by
 * its kind name after checking the user's rights and the log table. The form's constructor then
 * builds the grids and datasets, openFor labels the fields and sets the key, and createform comes
 * next. The datasets form a chain, TableBr to QDetay to QIscilik, so they have to be opened in
 * that order.
 */
#include "admin/change_history/change_history.h"

#include "admin/admin_services.h"
#include "core/app/application.h"
#include "core/data/value_lists.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/export/grid_export.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_view.h"
#include "core/print/report_print.h"
#include "core/runtime/runtime_state.h"
#include "core/runtime/user_rights.h"
#include "core/ui/ui_service.h"

#include <QAction>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// Captions of the logged columns, shared by the kinds (a kind may override one).
const QHash<QString, QString> &columnCaptions()
{
    // Built on the first call and shared afterwards. The column names are plain ASCII while the
    // captions hold Turkish letters, which is why the two halves of a pair are converted
    // differently.
    static const QHash<QString, QString> c = [] {
        QHash<QString, QString> h;
        const char *const pairs[][2] = {
            {"LOG_STATE", "İşlem Tipi"}, {"LOG_DATE", "İşlem Trh."}, {"LOG_USER", "Kullanıcı"},
            {"LOG_SQL_USER", "Veritabanı Kullanıcısı"},
            {"ALIS_NO", "Alış No"}, {"SATIS_NO", "Satış No"}, {"FATARIH", "Fatura Tarihi"}, {"SAAT", "Saat"},
            {"FATIRSNO", "Fatura/İrsaliye No"}, {"CARIKOD", "Cari Kod"}, {"CARI_KOD", "Cari Kod"},
            {"CARI_KODU", "Cari Kod"}, {"FIS_NO", "Fiş No"}, {"BRUTTUT", "Brüt Tutar"}, {"KDVTUT", "Kdv Tutar"},
            {"YUZDE", "İskonto %"}, {"INR_YUZD", "İndirim %"}, {"NETTUT", "Net Tutar"}, {"SIRANO", "Sıra No"},
            {"SIRA_NO", "Sıra No"}, {"SIRA", "Sıra"}, {"STOK_KODU", "Stok Kodu"}, {"STOK_ADI", "Stok Adı"},
            {"KDV", "Kdv"}, {"FIYAT_DOVIZ", "Döviz Fiyat"}, {"DOVIZ_KODU", "Döviz Kodu"}, {"DOVIZ_KOD", "Döviz Kodu"},
            {"FIYAT_TL", "TL Fiyat"}, {"MIKTAR", "Miktar"}, {"ISK_ORAN", "İsk.%"}, {"FIYAT", "Fiyat"},
            {"TUTAR", "Tutar"}, {"IS_EMRI_NO", "İşemri No"}, {"ISEMRI_NO", "İşemri No"}, {"IS_ENO", "Bayi İşemri No"},
            {"ARAC_GIRIS_TRH", "Araç Giriş Trh."}, {"TAHMINI_TES_TRH", "Tahmini Teslim Trh."}, {"KAPANDI", "Kapandı"},
            {"PLAKA_NO", "Plaka No"}, {"PLAKA", "Plaka"}, {"SASI_NO", "Şasi No"}, {"SASE_NO", "Şasi No"},
            {"DEPO_YAP", "Depo"}, {"STOK_KOD_NO", "Parça Kodu"}, {"YEDEK_P_ADI", "Parça Adı"},
            {"TESLIM_MIKTAR", "Teslim Miktar"}, {"STOK_FIYATI", "Fiyat"}, {"FAT_NO", "Fatura No"},
            {"FAT_TUR", "Fatura Türü"}, {"TARIH", "Tarih"}, {"CARI_AD", "Cari Adı"}, {"TOPLAM_TUTAR", "Toplam Tutar"},
            {"GARANTI_TUTAR", "Garanti Tutar"}, {"KDV_TUTARI", "Kdv Tutar"}, {"KDV_TUTAR", "Kdv Tutar"},
            {"INDIRIM", "İndirim"}, {"NET_TUTAR", "Net Tutar"}, {"PARCA_ISCILIK", "Parça/İşçilik"},
            {"PI_KOD", "Kod"}, {"PI_AD", "Adı"}, {"BIRIM_FIYAT", "Birim Fiyat"}, {"TEK_NO", "Teklif No"},
            {"TEK_TRH", "Teklif Trh."}, {"TEK_IE_NO", "İşemri No"}, {"TEK_CARIKOD", "Cari Kod"},
            {"FIRMA_ADI", "Firma Adı"}, {"TEK_SASI", "Şasi No"}, {"TEK_PLAKA", "Plaka"}, {"TEK_NETTUT", "Net Tutar"},
            {"TEK_ONAY", "Onay"}, {"TEKD_TEKNO", "Teklif No"}, {"TEKD_SIRA", "Sıra"}, {"TEKD_PI", "Parça/İşçilik"},
            {"TEKD_PIKOD", "Kod"}, {"TEKD_PIAD", "Adı"}, {"TEKD_MIKTAR", "Miktar"}, {"TEKD_BRFIYAT", "Birim Fiyat"},
            {"TEKD_KDV", "Kdv"}, {"TEKD_ISK", "İskonto"}, {"TEKD_TUTAR", "Tutar"}, {"TEKD_NETTUT", "Net Tutar"},
            {"TEKD_GERTUT", "Gerçek Tutar"}, {"SIP_NO_MAL", "Sipariş Mal No"}, {"SIPARIS_NO", "Sipariş No"},
            {"SIPARIS_TRH", "Sipariş Trh."}, {"SIPARIS_TURU", "Sipariş Türü"}, {"GENEL_TOPLAM", "Genel Toplam"},
            {"SIP_NO", "Sipariş No"}, {"SIP_MIK", "Sipariş Miktar"}, {"GELEN_MIK", "Gelen Miktar"},
            {"BACK_ORDER", "Back Order"}, {"BRM_FYT", "Birim Fiyat"}, {"SIP_TUTAR", "Sipariş Tutar"},
            {"ACIKLAMA", "Açıklama"}, {"SIP_KOD", "Sipariş Kod"}, {"KISMI_SEVK", "Kısmi Sevk"},
            {"MEVCUT_GONDER", "Mevcudu Gönder"}, {"BACKORDER_OK", "Back Order"}, {"NAKIL_SEKLI", "Nakil Şekli"},
            {"TESLIM_MIK", "Teslim Miktar"}, {"REZERV_MIK", "Rezerv Miktar"}, {"BO_IPTAL", "BO İptal"},
            {"STOK_NO", "Stok No"}, {"STOK_ADI_TR", "Stok Adı"}, {"STOK_ADI_ING", "İngilizce Adı"},
            {"BIRIMI", "Birimi"}, {"BARKOD", "Barkod"}, {"FYT_TRH", "Fiyat Trh."}, {"SAT_FYT_TL", "Satış Fiyat TL"},
            {"ALIS_FYT_TL", "Alış Fiyat TL"}, {"SAT_FYT_USD", "Satış Fiyat USD"}, {"ALIS_FYT_USD", "Alış Fiyat USD"},
            {"SAT_FYT_DOVIZ", "Satış Fiyat Döviz"}, {"ALIS_FYT_DOVIZ", "Alış Fiyat Döviz"}, {"FYT_KUR", "Kur"},
            {"KAR_ORAN", "Kar %"}, {"ESKI_PART_NO", "Eski Parça No"}, {"YENI_KOD", "Yeni Kod"},
            {"YENI_KOD_SON", "Son Yeni Kod"}, {"PAY", "Pay"}, {"ORJ", "Orijinal"}, {"RAF_YERI", "Raf Yeri"},
            {"GRUP_NO", "Grup No"}, {"YETKILI_ADI", "Yetkili"}, {"TEL1", "Telefon 1"}, {"TEL2", "Telefon 2"},
            {"TEL3", "Telefon 3"}, {"FAKS", "Faks"}, {"CARI_GRP_KOD", "Cari Grup"}, {"CARI_NO", "Hareket No"},
            {"ALACAK", "Alacak"}, {"ALACAK_USD", "Alacak USD"}, {"ALACAK_DVZ", "Alacak Döviz"}, {"BORC", "Borç"},
            {"BORC_USD", "Borç USD"}, {"BORC_DVZ", "Borç Döviz"}, {"TIP", "Tip"}, {"REF_NO", "Referans No"},
            {"CRHRK_TUR", "Hareket Türü"}, {"VADE_TRH", "Vade Trh."}, {"TL_KURDEGER", "TL Kur Değeri"},
            {"TL_USDEGER", "USD Kur Değeri"}, {"BANKA_KOD", "Banka Kod"}, {"BANKA_ADI", "Banka Adı"},
            {"BANKA_SUBE", "Şube"}, {"HESAP_ADI", "Hesap Adı"}, {"HESAP_NO", "Hesap No"}, {"HESAR_TURU", "Hesap Türü"},
            {"HRK_NO", "Hareket No"}, {"HRKNO", "Hareket No"}, {"PARA_BAZ", "Para Bazı"}, {"KASAKOD", "Kasa Kod"},
            {"ADI", "Adı"}, {"BELGE_NO", "Belge No"}, {"KARSIKOD", "Karşı Kod"}, {"HRK_TURU", "Hareket Türü"},
            {"TUTAR_DVZ", "Döviz Tutar"}, {"REF_TIP", "Referans Tipi"}, {"REFAYRTIP", "Referans Ayrıntı Tipi"},
            {"ACIKLAMA1", "Açıklama 1"}, {"ACIKLAMA2", "Açıklama 2"}, {"CIKDEPO", "Çıkış Depo"},
            {"GIRDEPO", "Giriş Depo"}, {"KULLANICI", "Kullanıcı"}, {"PERSON_KOD", "Personel Kod"},
            {"BORDRONO", "Bordro No"}, {"B_TUR", "Bordro Türü"}, {"B_CARIKOD", "Cari Kod"},
            {"BORDROTRH", "Bordro Trh."}, {"ORTVADE", "Ortalama Vade"}, {"TUTAR_T", "Toplam Tutar"},
            {"PORTFOYNO", "Portföy No"}, {"VADETARIH", "Vade Tarihi"}, {"KESIDEYER", "Keşide Yeri"},
            {"TUTAR_USD", "Tutar USD"}, {"TUTAR_DOVIZ", "Tutar Döviz"}, {"MASRAF", "Masraf"}, {"MUH_KOD", "Muhasebe Kod"},
            {"BANK_KOD", "Banka Kod"}, {"CIRO_CKOD", "Ciro Cari Kod"}, {"VADETRH", "Vade Trh."},
            {"SEVK_TRH", "Sevk Trh."}, {"OTPA", "ÖTV Matrahı"}, {"DOVIZ_KUR", "Döviz Kur"}, {"KOD", "Kod"},
            {"KDV_TUT", "Kdv Tutar"}, {"DOVIZ_CINS", "Döviz Cinsi"}, {"KUR_DVZ", "Döviz Kuru"},
            {"MOTOR_NO", "Motor No"}, {"ARC_MODEL_KODU", "Model Kodu"}, {"ARC_MODEL_TRH", "Model Yılı"},
            {"ARC_RENK_KODU", "Renk Kodu"}, {"GARANTI_BAS", "Garanti Başlangıç"}, {"GARANTI_BIT", "Garanti Bitiş"},
            {"AL_FAT_TRH", "Alış Fatura Trh."}, {"ALIS_FAT_NO", "Alış Fatura No"}, {"ANAHTAR_NO", "Anahtar No"},
            {"FAT_TRH", "Fatura Trh."}, {"FATURA_NO", "Fatura No"}, {"NOTLAR", "Notlar"}, {"BAYI_KOD", "Bayi Kod"},
            {"OTV", "ÖTV %"}, {"OTV_TUT", "ÖTV Tutar"}, {"ARAC_BEDEL", "Araç Bedeli"}, {"SGBASTRH", "Sigorta Başlangıç"},
            {"SGBITRH", "Sigorta Bitiş"}, {"MARKALAR", "Marka"}, {"FRT_KODU", "İşçilik Kodu"}, {"FRT_ADI", "İşçilik Adı"},
            {"FRT_ING_ADI", "İngilizce Adı"}, {"MODEL_KODU", "Model Kodu"}, {"FRT_GRP_KODU", "Grup Kodu"},
            {"FRT_GRP_ADI", "Grup Adı"}, {"FRT_ZAMAN", "Süre"}, {"BIRIM_FIYAT_TL", "Birim Fiyat TL"},
            {"BIRIM_FIYAT_DVZ", "Birim Fiyat Döviz"}, {"KBMY", "KBMY"}, {"ISCI_KOD", "Personel Kod"},
            {"ISCI_ADI", "Adı Soyadı"}, {"ISCI_TIP", "Personel Tipi"}, {"IS_BAS_TRH", "İşe Başlama"},
            {"IS_TEC_YIL", "Tecrübe (Yıl)"}, {"AYRILIS_TRH", "Ayrılış Trh."}, {"REFERANSI", "Referansı"},
            {"CALISTIGI_YERLER", "Çalıştığı Yerler"}, {"BOLUMU", "Bölümü"}, {"MEZUNIYET", "Mezuniyet"},
            {"MEDENI_DURUM", "Medeni Durum"}, {"ESKI_KURSLAR", "Eski Kurslar"}, {"COCUK", "Çocuk"},
            {"GOREVI", "Görevi"}, {"DYER", "Doğum Yeri"}, {"DTAR", "Doğum Tarihi"}, {"ADRES1", "Adres"},
            {"SEMT", "Semt"}, {"IL", "İl"}, {"GRUBU", "Grubu"}, {"CIHAZ_ID", "Cihaz Id"}, {"CINSIYET", "Cinsiyet"},
            {"BEDEN_NO", "Beden No"}, {"AYAKKABI_NO", "Ayakkabı No"}, {"TCKIMLIK_NO", "TC Kimlik No"},
            {"VKIMLIK_NO", "Vergi Kimlik No"}, {"KANGRUBU", "Kan Grubu"}, {"EMAIL", "E-Mail"}, {"TEKNO", "Teklif No"},
            {"TEKLIFTRH", "Teklif Trh."}, {"STOK_TIP", "Tip"}, {"STOK_ADI_TR_D", "Adı"}, {"BRFYT", "Birim Fiyat"},
            {"ISKONTO", "İskonto"},
            {"IPNO", "Paket No"}, {"MODEL", "Model"}, {"MODEL_VARYANT", "Varyant"}, {"KM", "KM"},
            {"KAMP_KOD", "Kampanya Kod"}, {"AKTIF", "Aktif"}, {"PARTUT", "Parça Tutar"}, {"ISCTUT", "İşç.Tutar"},
            {"KDV_ORAN", "Kdv%"}, {"KAMP_FYT", "Kamp.Tutar"},
        };
        for (const auto &p : pairs) h.insert(QLatin1String(p[0]), QString::fromUtf8(p[1]));
        return h;
    }();
    return c;
}

// Splits a column list at blanks. Long lists in the table are written as adjacent string literals,
// so each piece that is continued has to end with a blank, or two column names would run together.
// An entry cannot contain a blank itself, which is why the computed column is written as
// TUTAR=MIKTAR*FIYAT.
QStringList words(const char *list) { return QString::fromLatin1(list).split(u' ', Qt::SkipEmptyParts); }

// The select list of a log: the three log columns, then the record's columns; FIRMA_ADI and
// BANKA_ADI come from the joined account and bank tables.
QString selectList(const QString &alias, const QStringList &cols)
{
    // The three log columns come first here and in captionsOf, because captions are later assigned
    // by position. With alias L and the columns ALIS_NO and FATARIH the result is "SELECT
    // L.LOG_STATE, L.LOG_DATE, L.LOG_USER, L.ALIS_NO, L.FATARIH".
    QStringList out{alias + QStringLiteral(".LOG_STATE"), alias + QStringLiteral(".LOG_DATE"), alias + QStringLiteral(".LOG_USER")};
    for (const QString &c : cols) {
        // A kind that lists FIRMA_ADI or BANKA_ADI must also name the matching join column in its
        // row, since alias C or B exists in the statement just through that join. The computed
        // entry becomes, for alias D, "D.MIKTAR * D.FIYAT AS TUTAR". Other names are taken from
        // the log table itself.
        if (c == QLatin1String("FIRMA_ADI")) out << QStringLiteral("C.FIRMA_ADI");
        else if (c == QLatin1String("BANKA_ADI")) out << QStringLiteral("B.BANKA_ADI");
        else if (c == QLatin1String("TUTAR=MIKTAR*FIYAT")) out << alias + QStringLiteral(".MIKTAR * ") + alias + QStringLiteral(".FIYAT AS TUTAR");
        else out << alias + u'.' + c;
    }
    return QStringLiteral("SELECT ") + out.join(QStringLiteral(", "));
}

// Gives one caption per selected column, in the order of selectList. Adding, removing or moving a
// column in one of the two functions without the other would shift the captions of the columns
// after it.
QStringList captionsOf(const QStringList &cols, const QHash<QString, QString> &overrides = {})
{
    QStringList out{QStringLiteral("İşlem Tipi"), QStringLiteral("İşlem Trh."), QStringLiteral("Kullanıcı")};
    for (QString c : cols) {
        // A computed entry is looked up by the name before the equals sign: TUTAR=MIKTAR*FIYAT
        // becomes TUTAR and gets the caption "Tutar".
        if (c.contains(u'=')) c = c.section(u'=', 0, 0);
        // The kind's own override wins, then the shared caption, and a column known to neither
        // shows its raw name. buildKinds relies on that last case to find the names ending in _L.
        out << overrides.value(c, columnCaptions().value(c, c));
    }
    return out;
}

// One row of the kind table, as plain literals. A null detail means the kind has a master grid
// alone, and link and detailCols are then not read. The last two members default to null so that
// rows without a join in the detail can leave them out.
struct KindRow {
    // key is the column of the master log that identifies the record; it also names the SQL
    // parameter in both the master and the detail statement. cols is a blank-separated list for
    // words().
    const char *kind, *caption, *master, *key, *cols;
    const char *cariJoin;   // master column joined to CARI.CARI_KOD, or nullptr
    // link is the detail column compared with the master's key. The two names may differ, as with
    // ISEMRI_NO in the detail and IS_EMRI_NO in the master.
    const char *detail, *link, *detailCols;
    const char *detailCariJoin = nullptr, *detailBankJoin = nullptr;
};

// Turns a row into the statements and captions the form uses. The master table gets the alias L
// and the detail table D, and buildKinds and applyCaptions depend on the L. The joins are outer
// joins, so a log row whose account or bank no longer exists still appears, with an empty name.
ChangeLogKind makeKind(const KindRow &s)
{
    ChangeLogKind k;
    k.kind = QLatin1String(s.kind);
    k.caption = QString::fromUtf8(s.caption);
    k.masterTable = QLatin1String(s.master);
    k.keyField = QLatin1String(s.key);
    const QStringList cols = words(s.cols);
    QString from = QStringLiteral("FROM ") + k.masterTable + QStringLiteral(" L");
    if (s.cariJoin) from += QStringLiteral(" LEFT OUTER JOIN CARI C ON C.CARI_KOD = L.") + QLatin1String(s.cariJoin);
    k.masterSql = QStringList{selectList(QStringLiteral("L"), cols), from,
                              QStringLiteral("WHERE L.") + k.keyField + QStringLiteral(" = :") + k.keyField, QString(),
                              QStringLiteral("ORDER BY L.LOG_DATE DESC")}
                      .join(u'\n');
    k.masterCaptions = captionsOf(cols);
    if (s.detail) {
        k.detailTable = QLatin1String(s.detail);
        const QStringList dcols = words(s.detailCols);
        QString dfrom = QStringLiteral("FROM ") + k.detailTable + QStringLiteral(" D");
        if (s.detailCariJoin)
            dfrom += QStringLiteral(" LEFT OUTER JOIN CARI C ON C.CARI_KOD = D.") + QLatin1String(s.detailCariJoin);
        if (s.detailBankJoin)
            dfrom += QStringLiteral(" LEFT OUTER JOIN BANKA B ON B.BANKA_KOD = D.") + QLatin1String(s.detailBankJoin);
        // The parameter carries the name of the master's key field and not of the link column,
        // because the detail takes its value from that field of the master. For work orders this
        // reads "WHERE D.ISEMRI_NO = :IS_EMRI_NO".
        k.detailSql = QStringList{selectList(QStringLiteral("D"), dcols), dfrom,
                                  QStringLiteral("WHERE D.") + QLatin1String(s.link) + QStringLiteral(" = :") + k.keyField,
                                  QStringLiteral("ORDER BY D.LOG_DATE DESC")}
                          .join(u'\n');
        k.detailCaptions = captionsOf(dcols);
    }
    return k;
}

// Runs the table through makeKind and then adjusts the kinds that do not fit the common pattern:
// the two whose own log holds a name column, the package kind with its own captions, and TEKLIF
// with a detail read from two tables.
QVector<ChangeLogKind> buildKinds()
{
    // Each row gives the kind, window caption, master log table, key column, master columns,
    // account join column, detail log table, link column and detail columns, and optionally the
    // detail's account and bank join columns. STOK, for example, has null from the account join
    // onwards and so shows one grid without joins. A new kind needs a row here, and a caption in
    // columnCaptions for each column that should not appear under its raw name.
    const KindRow table[] = {
        {"ALIS", "Alışların Geçmiş Listesi", "CLOG_ALIS", "ALIS_NO",
         "ALIS_NO FATARIH SAAT FATIRSNO CARIKOD FIS_NO BRUTTUT KDVTUT YUZDE INR_YUZD NETTUT", nullptr, "CLOG_ALISAYR",
         "ALIS_NO", "ALIS_NO SIRANO STOK_KODU STOK_ADI KDV FIYAT_DOVIZ DOVIZ_KODU FIYAT_TL MIKTAR ISK_ORAN"},
        {"SATIS", "Satışların Geçmiş Listesi", "CLOG_SATIS", "SATIS_NO",
         "SATIS_NO FATARIH SAAT FATIRSNO CARIKOD FIS_NO BRUTTUT KDVTUT YUZDE INR_YUZD NETTUT", nullptr, "CLOG_SATISAYR",
         "SATIS_NO", "SATIS_NO SIRANO STOK_KODU STOK_ADI KDV MIKTAR FIYAT TUTAR=MIKTAR*FIYAT"},
        {"ISEMRI", "İşemri Geçmiş Listesi", "CLOG_ISEMRI", "IS_EMRI_NO",
         "IS_EMRI_NO IS_ENO ARAC_GIRIS_TRH TAHMINI_TES_TRH KAPANDI CARI_KOD PLAKA_NO SASI_NO DEPO_YAP", nullptr,
         "CLOG_ISEAYRIN", "ISEMRI_NO", "ISEMRI_NO STOK_KOD_NO YEDEK_P_ADI KDV TESLIM_MIKTAR STOK_FIYATI"},
        {"SERFAT", "İşemri Fatura Geçmiş Listesi", "CLOG_SERFAT", "SATIS_NO",
         "SATIS_NO FAT_NO FAT_TUR IS_EMRI_NO TARIH SAAT CARI_KOD CARI_AD TOPLAM_TUTAR GARANTI_TUTAR KDV_TUTARI FIS_NO "
         "INDIRIM NET_TUTAR",
         nullptr, "CLOG_SERFATDT", "SATIS_NO", "SATIS_NO SIRA PARCA_ISCILIK PI_KOD PI_AD MIKTAR BIRIM_FIYAT KDV"},
        {"TEKLIFM", "Teklif Geçmiş Listesi", "CLOG_TEKLIFM", "TEK_NO",
         "TEK_NO TEK_TRH TEK_IE_NO TEK_CARIKOD FIRMA_ADI TEK_SASI TEK_PLAKA TEK_NETTUT TEK_ONAY", "TEK_CARIKOD",
         "CLOG_TEKLIFD", "TEKD_TEKNO",
         "TEKD_TEKNO TEKD_SIRA TEKD_PI TEKD_PIKOD TEKD_PIAD TEKD_MIKTAR TEKD_BRFIYAT TEKD_KDV TEKD_ISK TEKD_TUTAR "
         "TEKD_NETTUT TEKD_GERTUT"},
        {"VERSIPMA", "Verilen Sipariş Geçmiş Listesi", "CLOG_VERSIPMA", "SIPARIS_NO",
         "SIP_NO_MAL SIPARIS_NO SIPARIS_TRH SIPARIS_TURU CARI_KODU FIRMA_ADI TOPLAM_TUTAR NET_TUTAR KDV_TUTAR "
         "GENEL_TOPLAM",
         "CARI_KODU", "CLOG_VERSIPDE", "SIP_NO",
         "SIP_NO SIRA_NO STOK_KODU STOK_ADI SIP_MIK GELEN_MIK BACK_ORDER BRM_FYT SIP_TUTAR IS_EMRI_NO ACIKLAMA"},
        {"ALSIPMAS", "Alınan Sipariş Geçmiş Listesi", "CLOG_ALSIPMAS", "SIPARIS_NO",
         "SIP_KOD SIPARIS_NO SIPARIS_TRH SIPARIS_TURU CARI_KODU FIRMA_ADI KISMI_SEVK MEVCUT_GONDER BACKORDER_OK "
         "TOPLAM_TUTAR GENEL_TOPLAM NAKIL_SEKLI",
         "CARI_KODU", "CLOG_ALSIPDET", "SIP_NO",
         "SIP_NO SIRA_NO STOK_KODU STOK_ADI SIP_MIK TESLIM_MIK REZERV_MIK BRM_FYT SIP_TUTAR BO_IPTAL"},
        {"STOK", "Stok Geçmiş Listesi", "CLOG_STOK", "STOK_NO",
         "STOK_NO STOK_KOD_NO STOK_ADI_TR STOK_ADI_ING BIRIMI BARKOD FYT_TRH KDV SAT_FYT_TL ALIS_FYT_TL SAT_FYT_USD "
         "ALIS_FYT_USD SAT_FYT_DOVIZ ALIS_FYT_DOVIZ FYT_KUR KAR_ORAN ESKI_PART_NO YENI_KOD YENI_KOD_SON PAY ORJ RAF_YERI "
         "GRUP_NO",
         nullptr, nullptr, nullptr, nullptr},
        {"CARI", "Cari Geçmiş Listesi", "CLOG_CARI", "CARI_KOD",
         "CARI_KOD FIRMA_ADI_L YETKILI_ADI TEL1 FAKS TEL3 CARI_GRP_KOD", nullptr, nullptr, nullptr, nullptr},
        {"CARIHRK", "Cari Hareketi Geçmiş Listesi", "CLOG_CARIHRKM", "CARI_NO",
         "LOG_SQL_USER CARI_NO TARIH ALACAK ALACAK_USD BORC BORC_USD DOVIZ_KODU TIP FIS_NO", nullptr, "CLOG_CARIHRK",
         "CARI_NO",
         "CARI_KOD FIRMA_ADI TARIH REF_NO CRHRK_TUR VADE_TRH ALACAK_DVZ ALACAK BORC_DVZ BORC DOVIZ_KODU TL_KURDEGER "
         "ACIKLAMA",
         "CARI_KOD"},
        {"BANKA", "Banka Geçmiş Listesi", "CLOG_BANKA", "BANKA_KOD", "BANKA_KOD BANKA_ADI_L BANKA_SUBE", nullptr,
         "CLOG_BANKAYR", "BANKA_KOD", "HESAP_ADI HESAP_NO HESAR_TURU DOVIZ_KODU"},
        {"BANKHRK", "Banka Hareketi Geçmiş Listesi", "CLOG_BANKHRK", "HRK_NO", "HRK_NO TARIH BORC ALACAK TIP FIS_NO",
         nullptr, "CLOG_BANKHRKA", "HRK_NO",
         "SIRANO BANKA_KOD BANKA_ADI HESAP_NO CARI_KOD ALACAK BORC BORC_USD BORC_DVZ ALACAK_USD ALACAK_DVZ DOVIZ_KODU "
         "PARA_BAZ TL_KURDEGER TL_USDEGER ACIKLAMA KASAKOD",
         nullptr, "BANKA_KOD"},
        {"KASA", "Kasa Geçmiş Listesi", "CLOG_KASA", "KASAKOD", "KASAKOD ADI DOVIZ_KOD", nullptr, nullptr, nullptr,
         nullptr},
        {"KASAHRKT", "Kasa Hareketi Geçmiş Listesi", "CLOG_KASAHRKT", "HRKNO",
         "TARIH HRKNO BELGE_NO KASAKOD KARSIKOD HRK_TURU TUTAR TIP TUTAR_DVZ DOVIZ_KOD FIS_NO REF_TIP SIRANO REFAYRTIP "
         "ACIKLAMA ACIKLAMA1 TL_KURDEGER",
         nullptr, nullptr, nullptr, nullptr},
        {"STKFIS", "Stok Fişleri Geçmiş Listesi", "CLOG_FISTK", "HRKNO",
         "HRKNO TIP TARIH BRUTTUT ACIKLAMA1 CIKDEPO GIRDEPO KULLANICI PERSON_KOD FIS_NO", nullptr, "CLOG_FISTKAYR",
         "HRKNO", "HRKNO SIRANO STOK_KOD_NO STOK_ADI MIKTAR FIYAT KDV"},
        {"CSBORDRO", "Çek/Senet Bordroları Geçmiş Listesi", "CLOG_CSBORDRO", "BORDRONO",
         "BORDRONO B_TUR B_CARIKOD BORDROTRH ORTVADE TUTAR_T ACIKLAMA FIS_NO", nullptr, "CLOG_CSBORAYR", "PORTFOYNO",
         "PORTFOYNO VADETARIH KESIDEYER TUTAR TUTAR_USD TUTAR_DOVIZ DOVIZ_KOD MASRAF KASAKOD MUH_KOD CARIKOD BANK_KOD "
         "HESAP_NO CIRO_CKOD"},
        {"AALIS", "Araç Alış Geçmiş Listesi", "CLOG_AALIS", "ALIS_NO",
         "ALIS_NO CARIKOD FIRMA_ADI TIP FATIRSNO FATARIH SAAT VADETRH SASE_NO BRUTTUT YUZDE INR_YUZD KDVTUT NETTUT "
         "SEVK_TRH FIS_NO OTPA",
         "CARIKOD", nullptr, nullptr, nullptr},
        {"ASATIS", "Araç Satış Geçmiş Listesi", "CLOG_ASATIS", "SATIS_NO",
         "SATIS_NO CARIKOD FIRMA_ADI FATARIH SAAT VADETRH TIP FATIRSNO SASE_NO BRUTTUT YUZDE INR_YUZD KDVTUT NETTUT "
         "FIS_NO",
         "CARIKOD", nullptr, nullptr, nullptr},
        {"FISG", "Kasa Fişleri Geçmiş Listesi", "CLOG_FISG", "HRK_NO",
         "HRK_NO TIP TARIH ALACAK ALACAK_USD ALACAK_DVZ BORC BORC_USD BORC_DVZ DOVIZ_KODU DOVIZ_KUR FIS_NO ACIKLAMA",
         nullptr, "CLOG_FISGA", "HRK_NO",
         "HRK_NO SIRA_NO TIP KOD MIKTAR KDV KDV_TUT ACIKLAMA1 ACIKLAMA2 ALACAK ALACAK_USD ALACAK_DVZ BORC BORC_USD "
         "BORC_DVZ DOVIZ_CINS KUR_DVZ FIS_NO"},
        {"ARAC", "Araçların Geçmiş Listesi", "CLOG_ARAC", "SASE_NO",
         "SASE_NO MOTOR_NO PLAKA CARI_KOD FIRMA_ADI ARC_MODEL_KODU ARC_MODEL_TRH ARC_RENK_KODU KDV GARANTI_BAS "
         "GARANTI_BIT AL_FAT_TRH ALIS_FAT_NO ANAHTAR_NO FAT_TRH FATURA_NO NOTLAR BAYI_KOD OTV OTV_TUT ARAC_BEDEL KDV_TUT "
         "SGBASTRH SGBITRH MARKALAR",
         "CARI_KOD", nullptr, nullptr, nullptr},
        {"FRT", "İşçiliklerin Geçmiş Listesi", "CLOG_FRT", "FRT_KODU",
         "FRT_KODU FRT_ADI FRT_ING_ADI MODEL_KODU FRT_GRP_KODU FRT_GRP_ADI FRT_ZAMAN BIRIM_FIYAT_TL BIRIM_FIYAT_DVZ "
         "DOVIZ_KODU KDV KBMY",
         nullptr, nullptr, nullptr, nullptr},
        {"ISCIUSTA", "Personel Kartları Geçmiş Listesi", "CLOG_ISCIUSTA", "ISCI_KOD",
         "ISCI_KOD ISCI_ADI ISCI_TIP IS_BAS_TRH IS_TEC_YIL AYRILIS_TRH REFERANSI CALISTIGI_YERLER BOLUMU MEZUNIYET "
         "MEDENI_DURUM ESKI_KURSLAR COCUK GOREVI DYER DTAR TEL1 TEL2 ADRES1 SEMT IL GRUBU CIHAZ_ID CINSIYET BEDEN_NO "
         "AYAKKABI_NO TCKIMLIK_NO VKIMLIK_NO KANGRUBU EMAIL",
         nullptr, nullptr, nullptr, nullptr},
        {"TEKLIF", "Teklif Geçmiş Listesi", "CLOG_TEKLIF", "TEKNO",
         "TEKNO TEKLIFTRH CARI_KODU FIRMA_ADI SASE_NO PLAKA_NO NETTUT", "CARI_KODU", nullptr, nullptr, nullptr},
        {"IPAKET", "Bakım Paket Kayıt Geçmişi", "CLOG_IPAKET", "IPNO",
         "IPNO ADI MODEL MODEL_VARYANT KM KAMP_KOD AKTIF PARTUT ISCTUT KDV_ORAN KDV_TUTAR TUTAR KAMP_FYT", nullptr,
         nullptr, nullptr, nullptr},
    };
    QVector<ChangeLogKind> kinds;
    for (const KindRow &s : table) {
        ChangeLogKind k = makeKind(s);
        // The account and bank tables log their own name columns (not joined).
        k.masterSql.replace(QStringLiteral("L.FIRMA_ADI_L"), QStringLiteral("L.FIRMA_ADI"));
        // The suffix _L kept selectList from taking the name from a joined table that this kind
        // does not have. It is removed now that the column is bound to alias L.
        k.masterSql.replace(QStringLiteral("L.BANKA_ADI_L"), QStringLiteral("L.BANKA_ADI"));
        // columnCaptions has no entry for the names ending in _L, so captionsOf left them as they
        // were. They are replaced here by the caption of the real column, for example FIRMA_ADI_L
        // by "Firma Adı".
        for (QString &c : k.masterCaptions) {
            if (c == QLatin1String("FIRMA_ADI_L")) c = columnCaptions().value(QStringLiteral("FIRMA_ADI"));
            if (c == QLatin1String("BANKA_ADI_L")) c = columnCaptions().value(QStringLiteral("BANKA_ADI"));
        }
        // The shared captions are too general for a package, so the whole list is built again with
        // overrides: ADI reads "Paket Adı" instead of "Adı", and TUTAR reads "Toplam" instead of
        // "Tutar".
        if (k.kind == QLatin1String("IPAKET"))
            k.masterCaptions = captionsOf(words(s.cols),
                                          {{QStringLiteral("ADI"), QStringLiteral("Paket Adı")},
                                           {QStringLiteral("KDV_TUTAR"), QStringLiteral("Kdv Tut.")},
                                           {QStringLiteral("TUTAR"), QStringLiteral("Toplam")}});
        // The row of this kind has no detail, so makeKind left the detail members empty. Setting
        // detailTable is what makes the form build a detail grid; the labour table is named in the
        // statement alone.
        if (k.kind == QLatin1String("TEKLIF")) {
            // Parts lines (type "P") followed by labour lines (type "I"), the labour name
            // standing in both the code and the name column.
            k.detailTable = QStringLiteral("CLOG_TEKPARCA");
            // The casts give both halves of the union the same column types. SIRA is 1 for parts
            // and 2 for labour, which keeps the two groups apart while each is sorted by its
            // newest change. TEKNO occurs twice as a parameter and has to match the master's key
            // field, from which the detail takes its value.
            k.detailSql = QStringLiteral(
                "SELECT * FROM (\n"
                "SELECT P.LOG_STATE, P.LOG_DATE, P.LOG_USER, P.TEKNO, CAST('P' AS varchar(1)) AS STOK_TIP,\n"
                "  CAST(P.STOK_KOD_NO AS varchar) AS STOK_KOD_NO, CAST(P.STOK_ADI_TR AS varchar) AS STOK_ADI_TR,\n"
                "  CAST(P.MIKTAR AS double precision) AS MIKTAR, CAST(P.BRFYT AS double precision) AS BRFYT,\n"
                "  CAST(P.KDV AS double precision) AS KDV, CAST(P.ISKONTO AS double precision) AS ISKONTO, 1 AS SIRA\n"
                "FROM CLOG_TEKPARCA P WHERE P.TEKNO = :TEKNO\n"
                "UNION ALL\n"
                "SELECT I.LOG_STATE, I.LOG_DATE, I.LOG_USER, I.TEKNO, CAST('I' AS varchar(1)),\n"
                "  CAST(I.FRT_ADI AS varchar), CAST(I.FRT_ADI AS varchar), CAST(I.FRT_ZAMAN AS double precision),\n"
                "  CAST(I.BRMFYT AS double precision), CAST(I.KDV AS double precision),\n"
                "  CAST(I.ISKONTO AS double precision), 2\n"
                "FROM CLOG_TEKISCI I WHERE I.TEKNO = :TEKNO) X\n"
                "ORDER BY X.SIRA, X.LOG_DATE DESC");
            // Eleven captions, three for the log columns and eight for the rest, meet twelve
            // result columns. The last one, SIRA, therefore keeps its own label. MIKTAR holds a
            // quantity for parts and a duration for labour, hence the combined caption.
            k.detailCaptions = captionsOf(words("TEKNO STOK_TIP STOK_KOD_NO STOK_ADI_TR MIKTAR BRFYT KDV ISKONTO"),
                                          {{QStringLiteral("STOK_KOD_NO"), QStringLiteral("Kod")},
                                           {QStringLiteral("STOK_ADI_TR"), QStringLiteral("Adı")},
                                           {QStringLiteral("MIKTAR"), QStringLiteral("Miktar/Süre")}});
        }
        kinds << k;
    }
    return kinds;
}

// applyCaptions refers to this list by its name, so the constructor registers it before openFor
// runs. LOG_STATE holds 0 for a new record, 1 for a changed one and 2 for a deleted one.
void registerLogStates()
{
    ValueLists::instance().put(QStringLiteral("cxLogState"),
                               ValueLists::pairs({{0, QStringLiteral("Yeni")},
                                                  {1, QStringLiteral("Değiştirildi")},
                                                  {2, QStringLiteral("Silindi")}}));
}

// The labour log of the work order of the current detail line.
const char *const kLabourSql =
    "SELECT LOG_STATE, LOG_DATE, LOG_USER, ISEMRI_NO, ARIZA_KODU, ARIZA_ADI, A_T, QTY, SURE, KDV, ISCILIK_B_FIYATI,\n"
    "  TOPLAM, FIILISURE, EXP, ONARAN_KISI, BOLUM_KODU, ARIZA\n"
    "FROM CLOG_ISCILIK WHERE ISEMRI_NO = :ISEMRI_NO\n"
    "ORDER BY LOG_DATE DESC";

// A key as the key column's type takes it; DbError when it cannot be one.
QVariant typedKey(const QVariant &key, QMetaType::Type type)
{
    // The trimmed text is used for parsing numbers and for the error message. Text keys take
    // another path below.
    const QString text = key.toString().trimmed();
    bool ok = true;
    QVariant v;
    switch (type) {
    case QMetaType::Short: case QMetaType::Int: case QMetaType::LongLong: {
        // The text is tried as an integer first, so long keys do not pass through a double and
        // lose digits. "1001" gives 1001 directly.
        const qlonglong n = text.toLongLong(&ok);
        if (!ok) {
            // A whole number written with a fraction of zero ("1001.0") still names the record.
            const double d = text.toDouble(&ok);
            // The number must survive the conversion to an integer and back: "1001.0" gives 1001,
            // while "1001.5" fails and ends in the error below. Text that is no number has already
            // cleared ok.
            ok = ok && d == double(qlonglong(d));
            v = qlonglong(d);
        } else {
            v = n;
        }
        break;
    }
    case QMetaType::Double: case QMetaType::Float:
        // A string is parsed from its trimmed text; a value of another type is converted directly.
        v = key.typeId() == QMetaType::QString ? QVariant(text.toDouble(&ok)) : QVariant(key.toDouble(&ok));
        break;
    // Text keys are passed on as they came, including blanks at the ends, since these may belong
    // to the stored key.
    default:
        v = key.toString();
    }
    // Thrown before the statement is run, so the user sees the faulty key instead of a type error
    // from the database. ShowChangeHistory disposes of the half-built form when this happens.
    if (!ok) throw DbError(QStringLiteral("Kayıt anahtarı geçersiz: ") + text);
    return v;
}

} // namespace

// The vector is built on first use and not changed afterwards, so the pointers handed out by
// FindChangeLogKind stay valid until the program ends.
const QVector<ChangeLogKind> &ChangeLogKinds()
{
    static const QVector<ChangeLogKind> kinds = buildKinds();
    return kinds;
}

// Blanks around the name and its letter case do not matter: " alis " finds ALIS. The result is
// null for an unknown kind, which the caller has to check.
const ChangeLogKind *FindChangeLogKind(const QString &kind)
{
    for (const ChangeLogKind &k : ChangeLogKinds())
        if (k.kind.compare(kind.trimmed(), Qt::CaseInsensitive) == 0) return &k;
    return nullptr;
}

// Builds the widgets and datasets for the kind but opens none of the datasets; openFor must follow
// before the form is used. QDetay and the objects around it exist just for kinds with a detail
// table, and QIscilik just for work orders, so the other methods test these pointers first.
TFormChLogBr::TFormChLogBr(const ChangeLogKind &kind, QWidget *parent) : TFormListeBr(parent), m_kind(kind)
{
    setObjectName(QStringLiteral("FormChLogBr"));
    setWindowTitle(kind.caption);
    registerLogStates();
    TableBr->setSql(kind.masterSql);
    // The log is for reading, so the list form's buttons for changing records are hidden.
    btnNew->hide();
    btnEdit->hide();
    btnDelete->hide();
    btnSave->hide();
    // The cast is unchecked and relies on the base form having a vertical box layout. Another
    // layout class there would make the insertions below invalid.
    auto *lay = static_cast<QVBoxLayout *>(layout());
    QSplitter *split = nullptr;
    if (!kind.detailTable.isEmpty()) {
        split = new QSplitter(Qt::Vertical, this);
        QDetay = new Dataset(this);
        QDetay->setObjectName(QStringLiteral("QDetay"));
        QDetay->setReadOnly(true);
        QDetay->setSql(kind.detailSql);
        // Makes the detail follow the current record of the master list. The key reaches it
        // through the parameter named after the key field.
        QDetay->setMaster(TableBr);
        DSDetay = new DatasetModel(QDetay, this);
        cxGridDetay = new GridView(split, QStringLiteral("cxGridDetay"));
        cxGridDetay->setModel(DSDetay);
        DSDetay->bindView(cxGridDetay->treeView());
        cxGridDetay->setEditable(false);
        split->addWidget(cxGridDetay);
        // Moves the dataset to the row chosen in the grid, so that a dataset depending on QDetay
        // follows the selection. Row numbers of the view and record numbers of the dataset are
        // used as the same index. The tests skip an empty selection and a closed dataset, and also
        // a move to the record that is already current, which would be needless work.
        connect(cxGridDetay, &GridView::currentRowChanged, this, [this](int row) {
            RunGuarded([this, row] {
                if (row >= 0 && QDetay->isActive() && QDetay->recNo() != row) QDetay->setRecNo(row);
            });
        });
        // The print and export buttons offer the detail grid too.
        auto *printMenu = new QMenu(btnPrint);
        // Once a button has a menu, pressing it opens the menu. The button's former action
        // therefore has to be offered as the first item, or the master list could no longer be
        // printed from here. The menu is a child of the button because setMenu does not take
        // ownership.
        printMenu->addAction(QStringLiteral("Yazdır"), this, [this] { RunGuarded([this] { btnPrintClick(); }); });
        actDetayYazdir = printMenu->addAction(QStringLiteral("Detay Yazdır"), this, [this] {
            RunGuarded([this] {
                GridPrintOptions o;
                o.title = windowTitle();
                o.page = listPageSetup();
                PreviewGrid(cxGridDetay, o);
            });
        });
        btnPrint->setMenu(printMenu);
        // Same arrangement as for printing: the first item exports the master list and the second
        // the detail grid.
        auto *exportMenu = new QMenu(btnExport);
        exportMenu->addAction(QStringLiteral("Excele Aktar"), this, [this] { RunGuarded([this] { btnExportClick(); }); });
        actDetayAktar = exportMenu->addAction(QStringLiteral("Detay Aktar"), this, [this] {
            RunGuarded([this] { ExportGrid(QStringLiteral("E"), cxGridDetay, true); });
        });
        btnExport->setMenu(exportMenu);
        // The key column IS_EMRI_NO belongs to the ISEMRI kind alone, so it serves as the sign of
        // a work order. SERFAT also lists that column, but its key is SATIS_NO and it gets no
        // labour grid.
        if (kind.keyField == QLatin1String("IS_EMRI_NO")) {
            QIscilik = new Dataset(this);
            QIscilik->setObjectName(QStringLiteral("QIscilik"));
            QIscilik->setReadOnly(true);
            QIscilik->setSql(QString::fromLatin1(kLabourSql));
            // The labour log depends on the detail and not on the master list, because its
            // statement needs ISEMRI_NO, the name that the detail rows use for the work order
            // number.
            QIscilik->setMaster(QDetay);
            DSIscilik = new DatasetModel(QIscilik, this);
            cxGridIscilik = new GridView(split, QStringLiteral("cxGridIscilik"));
            cxGridIscilik->setModel(DSIscilik);
            DSIscilik->bindView(cxGridIscilik->treeView());
            cxGridIscilik->setEditable(false);
            split->addWidget(cxGridIscilik);
        }
        // The splitter goes in as item 2 of the base form's layout, and item 1 gets the same
        // stretch factor, so the two share the spare height equally.
        lay->insertWidget(2, split, 1);
        lay->setStretch(1, 1);
    }
    resize(1000, split ? 680 : 520);
}

// Labels and formats the fields of a dataset that has not been opened yet. The captions are
// matched by position, so they must be in the order of the statement's columns. An alias is passed
// for the master list; the detail and labour datasets pass an empty one and get no origins.
void TFormChLogBr::applyCaptions(Dataset &ds, const QStringList &captions, const QString &alias)
{
    // The fields have to be known before they can be labelled. openFor also relies on this when it
    // asks for the type of the key field.
    ds.describeFields();
    for (int i = 0; i < ds.fieldCount(); ++i) {
        Field &f = ds.fieldAt(i);
        // Fields beyond the end of the caption list keep the label they have, as SIRA does in the
        // detail of TEKLIF.
        if (i < captions.size()) f.setDisplayLabel(captions[i]);
        // General format for fractional numbers, with thousands separators and at most two
        // decimals. The key field is handled after this on purpose, so that its plain format
        // replaces this one.
        if (f.type() == QMetaType::Double || f.type() == QMetaType::Float) f.setDisplayFormat(QStringLiteral(",0.##"));
        // The record's key is a number that names it ("Paket No" 1001): shown without separators.
        if (f.name().compare(m_kind.keyField, Qt::CaseInsensitive) == 0 && f.type() != QMetaType::QString)
            f.setDisplayFormat(QStringLiteral("0.##"));
        if (f.name() == QLatin1String("LOG_STATE")) f.setValueList(QStringLiteral("cxLogState"));
        // The width of 19 is the length of the format: ten characters for the date, one blank and
        // eight for the time.
        if (f.name() == QLatin1String("LOG_DATE")) f.setDisplayFormat(QStringLiteral("dd.MM.yyyy HH:mm:ss")).setDisplayWidth(19);
        if (!alias.isEmpty()) {
            // FIRMA_ADI comes from the joined account table in some kinds and from the log itself
            // in the CARI kind. The statement text decides between them, giving the origin
            // C.FIRMA_ADI or L.FIRMA_ADI.
            const bool joined = f.name() == QLatin1String("FIRMA_ADI") && ds.sql().contains(QStringLiteral("C.FIRMA_ADI"));
            f.setOrigin((joined ? QStringLiteral("C") : alias) + u'.' + f.name());
        }
    }
}

// Prepares the datasets for a key and opens none of them itself. It throws DbError when the key
// does not fit the type of the key column. The captions must be applied first, since that step
// makes the field types known.
void TFormChLogBr::openFor(const QVariant &key)
{
    const QString text = key.isNull() ? QString() : key.toString().trimmed();
    // A null key, blanks and "0" all ask for the whole log of the kind. "0" can therefore not be
    // used to look up a record with that number.
    const bool all = text.isEmpty() || text == QLatin1String("0");
    applyCaptions(*TableBr, m_kind.masterCaptions, QStringLiteral("L"));
    if (all) {
        // Replaces the where line of the five-line statement from makeKind. The key parameter
        // disappears with it, so none is set in this branch.
        setSqlLine(2, QStringLiteral("WHERE 1=1"));
    } else {
        // The type of the column decides how the key is passed: the text "1001" becomes a number
        // for an integer column and remains text for a character column.
        const Field &k = TableBr->field(m_kind.keyField);
        TableBr->setParam(m_kind.keyField, typedKey(key, k.type()));
    }
    setkeyfield(m_kind.keyField);
    // The key parameter is set to null before applyCaptions describes the statement. The real
    // value comes later from the current master record.
    if (QDetay) {
        // The detail follows the master's key field.
        QDetay->setParam(m_kind.keyField, QVariant());
        applyCaptions(*QDetay, m_kind.detailCaptions, QString());
    }
    if (QIscilik) {
        // These seventeen captions stand in the order of the columns in kLabourSql. That statement
        // is not built from a column list, so captionsOf is not used and the two have to be
        // changed together.
        applyCaptions(*QIscilik, {QStringLiteral("İşlem Tipi"), QStringLiteral("İşlem Tarihi"), QStringLiteral("Kullanıcı"),
                                  QStringLiteral("İşemri No"), QStringLiteral("İşçilik Kodu"), QStringLiteral("İşçilik Adı"),
                                  QStringLiteral("A_T"), QStringLiteral("Adet"), QStringLiteral("Süre"), QStringLiteral("Kdv"),
                                  QStringLiteral("Brm. Fiyat"), QStringLiteral("Toplam"), QStringLiteral("Fiilisüre"),
                                  QStringLiteral("EXP"), QStringLiteral("Personel"), QStringLiteral("Bölüm Kodu"),
                                  QStringLiteral("Açıklama")},
                       QString());
    }
}

void ShowChangeHistory(const QString &tableKind, const QVariant &key)
{
    // The rights are tested before anything else, so another user gets the warning without a query
    // being run.
    if (!Rights::IsAdministrator() && !Rights::IsSupervisor()) {
        ShowWarning(QStringLiteral("Yetkiniz yok!"));
        return;
    }
    RunGuarded([&] {
        // An unknown kind does not end the call yet. It still gets a table name, "CLOG_" plus the
        // kind, so that a missing log table is reported in the same way for known and unknown
        // kinds.
        const ChangeLogKind *kind = FindChangeLogKind(tableKind);
        // The kind's own master log table must be there (work orders: CLOG_ISEMRI, stock
        // vouchers: CLOG_FISTK ...); the database-update module creates them. The catalogue
        // holds the name folded to plain lower case, not the database's Turkish lower case.
        const QString table = kind ? kind->masterTable : QStringLiteral("CLOG_") + tableKind.trimmed();
        // Looks for the name in the current schema of the PostgreSQL catalogue. The relkind
        // letters admit ordinary tables, views, partitioned tables, materialized views and foreign
        // tables, so an index or sequence of that name does not count.
        const bool present =
            MainConnection()
                .exec(QStringLiteral("SELECT count(*) FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n "
                                     "ON n.oid = c.relnamespace WHERE n.nspname = current_schema() "
                                     "AND c.relname = CAST(:T AS name) AND c.relkind IN ('r', 'v', 'p', 'm', 'f')"),
                      {{QStringLiteral("T"), table.toLower()}})
                .value(0, 0)
                .toInt() > 0;
        // Without this check the user would get a database error about a missing relation. The
        // message asks for the database update to be run instead.
        if (!present) {
            ShowWarning(QStringLiteral("Kayıt geçmişini aktif etmek için. Veri tabanı güncelleme modülünu çalıştırınız!"));
            return;
        }
        if (!kind) return;   // a kind without a viewer opens nothing
        // The form is created without a parent, so nothing else would delete it if the preparation
        // failed.
        auto *f = new TFormChLogBr(*kind);
        // Covers the key conversion and the set-up of the list. On an error the form is given up
        // for deletion and the exception goes on to RunGuarded, which surrounds the whole block.
        try {
            f->openFor(key);
            f->createform(false, false, true, true, false, false);
        } catch (...) {
            f->deleteLater();
            throw;
        }
        // The detail is opened after the master list because it takes its key from the master's
        // current record. The labour log comes last for the same reason: it reads the work order
        // number from the current detail row.
        if (f->QDetay) f->QDetay->open();
        if (f->QIscilik) f->QIscilik->open();
        if (f->cxGridIscilik) f->cxGridIscilik->show();
    });
}
