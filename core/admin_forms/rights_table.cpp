/*
 * Supplies the fixed table that tells the rights entry which module rights exist and which letters
 * each may take. It is built once, on the first call, from shared letter sets and special sets
 * written out for single rights; later calls return the same list. Rows are added form column by
 * form column, and within a column in the order of the calls.
 */
#include "core/admin_forms/rights_table.h"

namespace {
using Letters = QList<QPair<QString, QString>>;

// The default set for a right. "H" is the letter for no access, which the maintenance menu also
// reads as not granted.
Letters readWrite()
{
    return {{QStringLiteral("O"), QStringLiteral("Oku")}, {QStringLiteral("Y"), QStringLiteral("Yaz")},
            {QStringLiteral("H"), QStringLiteral("Hiçbiri")}};
}
// Works on its own copy, so the set passed in stays unchanged. The new letter goes last: adding
// "N" to readWrite() gives O, Y, H, N.
Letters plus(Letters l, const QString &v, const QString &c)
{
    l.append({v, c});
    return l;
}
// "H" stands for "Hayır" here and still means refusal, so a test for "H" works for both kinds of
// set.
Letters yesNo() { return {{QStringLiteral("E"), QStringLiteral("Evet")}, {QStringLiteral("H"), QStringLiteral("Hayır")}}; }
} // namespace

const QList<RightDefinition> &RightDefinitions()
{
    // The lambda runs once, on the first call, and the language makes that initialisation
    // thread-safe. The returned reference stays valid until the program ends.
    static const QList<RightDefinition> defs = [] {
        QList<RightDefinition> d;
        // Rights added without letters get readWrite(). The form column comes first in the call
        // but is stored last, in the member order of RightDefinition.
        auto add = [&d](int col, const char *column, const QString &caption, Letters letters = readWrite()) {
            d.append({QString::fromLatin1(column), caption, std::move(letters), col});
        };
        add(1, "BEYAN", QStringLiteral("Araç Ruhsat"));
        add(1, "ALIS", QStringLiteral("Alış (YP)"));
        add(1, "SATIS", QStringLiteral("Satış (YP)"));
        add(1, "AL_SIP", QStringLiteral("Alınan Sip.(YP)"),
            {{QStringLiteral("O"), QStringLiteral("Oku")}, {QStringLiteral("Y"), QStringLiteral("Yaz/İptal")},
             {QStringLiteral("N"), QStringLiteral("Onay(Tek.Kam.Sip)")}, {QStringLiteral("H"), QStringLiteral("Hiçbiri")}});
        add(1, "VER_SIP", QStringLiteral("Verilen Sip.(YP)"));
        add(1, "ARAC_AL", QStringLiteral("Alış Ft.(ARAÇ)"));
        add(1, "ARAC_SAT", QStringLiteral("Satış Ft.(ARAÇ)"));
        add(1, "STOK", QStringLiteral("Yedek Parça"));
        add(1, "CARI", QStringLiteral("Cari Hesap"));
        add(1, "MALIYET", QStringLiteral("İade Talep"));
        add(1, "PERSONEL", QStringLiteral("Personel"));
        add(1, "FRTFCT", QStringLiteral("İşçilik"));
        add(1, "EXPER", QStringLiteral("Ekspertiz"));

        add(2, "IS_EMRI", QStringLiteral("İş Emri"));
        add(2, "DISPOZ", QStringLiteral("Teknik Kamp."));
        // Besides the full write "Y" there are two narrower ones, "B" and "E", and a separate
        // approval letter "A".
        add(2, "DIGER18", QStringLiteral("Servis/Filo Kamp"),
            {{QStringLiteral("O"), QStringLiteral("Oku")}, {QStringLiteral("Y"), QStringLiteral("Yaz (Tümü)")},
             {QStringLiteral("B"), QStringLiteral("Yaz (Bülten)")}, {QStringLiteral("E"), QStringLiteral("Yaz (Ekstre)")},
             {QStringLiteral("A"), QStringLiteral("Onayla")}, {QStringLiteral("H"), QStringLiteral("Hiçbiri")}});
        // These letters choose a campaign type, not a level of access, and "T" covers the four
        // types together.
        add(2, "DIGER19", QStringLiteral("Servis Kamp. Tipi"),
            {{QStringLiteral("H"), QStringLiteral("Hiçbiri")}, {QStringLiteral("S"), QStringLiteral("Servis")},
             {QStringLiteral("F"), QStringLiteral("Filo")}, {QStringLiteral("B"), QStringLiteral("Kamu")},
             {QStringLiteral("K"), QStringLiteral("B.Anlaşma")},
             {QStringLiteral("T"), QStringLiteral("Servis+Filo+Kamu+B.Anlaşma")}});
        // No group is stored as an empty string, because "H" is itself one of the group codes
        // below and cannot also mean none.
        Letters groups{{QString(), QStringLiteral("Hiçbiri")}};
        // Value and caption are the same text. A code such as "KBY" is one choice stored whole,
        // not three separate ticks.
        for (const char *g : {"S", "Y", "I", "H", "D", "SY", "IHD", "A", "AH", "AI", "AIH", "B", "BY", "K", "KBY", "KBYH"})
            groups.append({QString::fromLatin1(g), QString::fromLatin1(g)});
        groups.append({QStringLiteral("*"), QStringLiteral("Tümü")});
        add(2, "KAMP_GRP", QStringLiteral("Servis Kamp.Grubu"), groups);
        add(2, "DIGER22", QStringLiteral("Servis Paket"));
        add(2, "PDI", QStringLiteral("PDI"));
        add(2, "SER_STOK", QStringLiteral("Servis Stok"));
        add(2, "SEPO_STOK", QStringLiteral("Cihaz-Aparat"));
        // "Y" means answering here, not general writing, so code testing this right cannot treat
        // it like the default set.
        add(2, "DIGER17", QStringLiteral("TDT"),
            {{QStringLiteral("H"), QStringLiteral("Hiçbiri")}, {QStringLiteral("O"), QStringLiteral("Oku")},
             {QStringLiteral("N"), QStringLiteral("Yeni Kayıt")}, {QStringLiteral("Y"), QStringLiteral("Cevapla")},
             {QStringLiteral("T"), QStringLiteral("Kapat")}});
        add(2, "DIGER15", QStringLiteral("TDT Tipleri"),
            {{QStringLiteral("H"), QStringLiteral("Hiçbiri")}, {QStringLiteral("A"), QStringLiteral("Araç+Bilgi+Diğer")},
             {QStringLiteral("I"), QStringLiteral("İşçilik")}, {QStringLiteral("T"), QStringLiteral("Tümü")}});
        add(2, "CLAIM", QStringLiteral("Garanti Claim"));
        // The whole string is the stored value: the first choice writes "WPESUDMT". This list has
        // no entry for none.
        add(2, "CLAIM_GRP", QStringLiteral("Claim Tipi"),
            {{QStringLiteral("WPESUDMT"), QStringLiteral("Standart Garanti")},
             {QStringLiteral("XY"), QStringLiteral("Yedek Parça Garanti")}, {QStringLiteral("*"), QStringLiteral("Tümü")}});

        // Captions do not always follow the column names: "PARAM" is shown as "Anket" and
        // "FAT_TANIM" as "Parametre". Go by the column name when looking up a right.
        add(3, "DIAL_UP", QStringLiteral("Bağlantı"));
        add(3, "PARAM", QStringLiteral("Anket"));
        add(3, "FAT_TANIM", QStringLiteral("Parametre"));
        add(3, "FRT_FIYAT", QStringLiteral("İşçilik Fiyat"));
        add(3, "STOK_FIYAT", QStringLiteral("Stok Fiyat"));
        add(3, "DOVIZ_KUR", QStringLiteral("Döviz Kuru"));
        add(3, "IE_AKTAR", QStringLiteral("Senkronizasyon"));
        add(3, "DIGER01", QStringLiteral("Alınan Sip.(ARAÇ)"));
        add(3, "DIGER02", QStringLiteral("Verilen Sip.(ARAÇ)"));
        add(3, "DIGER03", QStringLiteral("Araç Opsiyonlama"));
        add(3, "DIGER14", QStringLiteral("Satış Teklif"));

        add(4, "DIGER04", QStringLiteral("Araç Kartı"), plus(readWrite(), QStringLiteral("N"), QStringLiteral("Tescil Onay")));
        add(4, "DIGER05", QStringLiteral("Model Kartı"));
        add(4, "DIGER06", QStringLiteral("ÜKR"));
        // Shared by the two report rights, which offer no write letter.
        const Letters readOnly{{QStringLiteral("O"), QStringLiteral("Oku")}, {QStringLiteral("H"), QStringLiteral("Hiçbiri")}};
        add(4, "DIGER07", QStringLiteral("Servis Rap."), readOnly);
        add(4, "DIGER08", QStringLiteral("Satış Rap."), readOnly);
        add(4, "DIGER10", QStringLiteral("Muhasebe"));
        add(4, "DIGER11", QStringLiteral("Bayi Araç Ft."), yesNo());
        add(4, "DIGER12", QStringLiteral("Risk Teminat"), yesNo());
        add(4, "DIGER13", QStringLiteral("Cari Ekstre"), yesNo());
        add(4, "DIGER09", QStringLiteral("Müşteri Havuzu"));
        add(4, "DIGER16", QStringLiteral("Bayi Mesajları"));
        add(4, "DIGER20", QStringLiteral("Eğitim Modülü"));
        // A further right needs one more add call above, with an existing column of RIGHTS and a
        // form column from 1 to 4.
        return d;
    }();
    return defs;
}
