#pragma once
// The order tests' common ground: a few parts of both organisations with their rebates, two
// accounts, the order types and payment terms; and the outside parties on a connection of
// their own: the dealers' transfer (interface rows, TED_AKTAR 10 and 12) and the ERP (answers
// in the interface rows, its number, messages, documents, multi-part stock answers).
#include "tests/parts/parts_fixture.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

inline t_user OrderUser(const QString &alSip = QStringLiteral("Y"), int org = 3)
{
    t_user u = PartsUser(QStringLiteral("Y"), org);
    u.al_sip = alSip;
    u.per_kod = QStringLiteral("P07");
    return u;
}

// Parts: OB-100 bus filter (group R1, pack 12), OB-200 bus pad (group R2 without a row of its
// own), OM-300 automotive mirror (group A1), OB-400 both organisations (new code OB-100),
// 12345678 a bus part whose code is a barcode's first eight characters.
inline void LoadOrderFixture(PgConnection &db)
{
    LoadPartsFixture(db);
    db.execScript(QStringLiteral(
        "DELETE FROM VERSIPDE; DELETE FROM VERSIPMA; DELETE FROM LOG_BAYIYPSP; DELETE FROM BAYIYPSS; DELETE FROM YPBLOKAJ;"
        "DELETE FROM YPKAMPDET; DELETE FROM YPKAMP; DELETE FROM STOKMREQMULTI; DELETE FROM BAYIYPSDRM; DELETE FROM STOK;"
        "DELETE FROM RABAT; DELETE FROM SIPTIP; DELETE FROM SIPODE;"
        "DELETE FROM CARI WHERE CARI_KOD LIKE '120.02.3%';"
        "INSERT INTO CARI (CARI_KOD, FIRMA_ADI) VALUES ('120.02.301', 'ŞAHİN OTOBÜS SERVİS A.Ş.'), ('120.02.302', 'ÖZ İÇEL TAŞIT');"
        "INSERT INTO SIPTIP (SIPTIP_KOD, SIPTIP_AD) VALUES ('S', 'Stok'), ('A', 'Acil'), ('K', 'Kampanya'), ('T', 'Tavsiye'),"
        " ('C', 'Kritik'), ('I', 'İhale'), ('P', 'İskontosuz');"
        "INSERT INTO SIPODE (SIPODE_KOD, SIPODE_AD) VALUES ('0030', '30 Gün'), ('0090', '90 Gün');"
        "INSERT INTO RABAT (ORG_TIP, RABAT, SIP_TIP, ISK_ORAN, BAYI_KOD) VALUES (2, 'R1', 'S', 25, 'ZZ'), (2, 'ZZ', 'S', 10, 'ZZ'),"
        " (2, 'R1', 'A', 15, 'ZZ'), (2, 'ZZ', 'A', 5, 'ZZ'), (1, 'A1', 'S', 12, 'ZZ'), (1, 'ZZ', 'S', 3, 'ZZ');"
        "INSERT INTO STOK (STOK_NO, STOK_KOD_NO, STOK_ADI_TR, ORG_KOD, RABAT, RABAT1, SAT_FYT_TL, SAT_FYT_TL2, KDV, QTY, QTY2,"
        " BARKOD, YENI_KOD, MUADIL_KOD, MIKTAR) VALUES"
        " (11, 'OB-100', 'FİLTRE OTOBÜS', 2, 'R1', NULL, 90, 100, 20, 1, 12, NULL, NULL, NULL, 4),"
        " (12, 'OB-200', 'BALATA OTOBÜS', 2, 'R2', NULL, 240, 250, 20, 1, 1, NULL, NULL, NULL, 0),"
        " (13, 'OM-300', 'AYNA OTOMOBİL', 1, NULL, 'A1', 400, NULL, 18, 0, NULL, NULL, NULL, NULL, 2),"
        " (14, 'OB-400', 'CONTA', 3, 'R1', 'A1', 50, 60, 18, 2, 1, NULL, 'OB-100', 'OB-200', 9),"
        " (15, '12345678', 'BARKODLU PARÇA', 2, NULL, NULL, 10, 12, 20, 1, 1, NULL, NULL, NULL, 1);"
        "UPDATE NEWSPVER SET YENINO = 500 WHERE ID = 1;"));
}

// The outside parties, on their own connection.
class OrderParties {
public:
    explicit OrderParties(const ConnectionSettings &s) { m_db.open(s); }
    PgConnection &db() { return m_db; }

    // The dealers' transfer hands an order over: one interface row per line (state `statu`),
    // and the order's TED_AKTAR.
    void handOver(double orderNo, int tedAktar, int statu = 10)
    {
        m_db.exec(u"INSERT INTO BAYIYPSP (BAYI_KOD, SIP_KOD, SIP_NO, SIP_TIP, TARIH, SIRA_NO, STOK_KOD, MIKTAR, STATU, FIYAT, ORG_TIP)"
                  " SELECT m.CARI_KODU, m.SIP_NO_MAL, m.SIPARIS_NO, left(m.SIPARIS_TURU, 1), clock_timestamp(), d.SIRA_NO,"
                  " d.STOK_KODU, d.SIP_MIK, :ST, d.BRM_FYT, m.ORG_TIP FROM VERSIPMA m JOIN VERSIPDE d ON d.SIP_NO = m.SIPARIS_NO"
                  " WHERE m.SIPARIS_NO = :N"_s, {{u"N"_s, orderNo}, {u"ST"_s, statu}});
        setTransfer(orderNo, tedAktar);
    }
    void setTransfer(double orderNo, int tedAktar)
    {
        m_db.exec(u"UPDATE VERSIPMA SET TED_AKTAR = :T, TED_AKTRH = clock_timestamp(), TED_AKUSR = 'AKTARIM' WHERE SIPARIS_NO = :N"_s,
                  {{u"N"_s, orderNo}, {u"T"_s, tedAktar}});
    }
    // The ERP answers one line of the order.
    void answerLine(double orderNo, int sira, int statu, const QVariant &qty = {}, const QVariant &price = {},
                    const QString &bo = {}, const QString &newCode = {})
    {
        m_db.exec(u"UPDATE BAYIYPSP p SET STATU = :ST, MIKTAR = COALESCE(:Q, p.MIKTAR), FIYAT = COALESCE(:F, p.FIYAT),"
                  " BO_DURUM = NULLIF(:BO, ''), ORJ_KOD = CASE WHEN :NK <> '' THEN p.STOK_KOD END,"
                  " DEGIS_TIP = CASE WHEN :NK2 <> '' THEN 'R' END, STOK_KOD = COALESCE(NULLIF(:NK3, ''), p.STOK_KOD)"
                  " FROM VERSIPMA m WHERE m.SIPARIS_NO = :N AND p.BAYI_KOD = m.CARI_KODU AND p.SIP_KOD = m.SIP_NO_MAL"
                  " AND p.SIRA_NO = :S"_s,
                  {{u"N"_s, orderNo}, {u"S"_s, sira}, {u"ST"_s, statu},
                   {u"Q"_s, qty.isValid() ? qty : QVariant(QMetaType(QMetaType::Double))},
                   {u"F"_s, price.isValid() ? price : QVariant(QMetaType(QMetaType::Double))},
                   {u"BO"_s, bo}, {u"NK"_s, newCode}, {u"NK2"_s, newCode}, {u"NK3"_s, newCode}});
    }
    // The ERP answers every line with one state (and its number on the rows).
    void answerAll(double orderNo, int statu, const QString &sapNo = {})
    {
        m_db.exec(u"UPDATE BAYIYPSP p SET STATU = :ST, SAP_SIPNO = NULLIF(:SAP, '') FROM VERSIPMA m WHERE m.SIPARIS_NO = :N"
                  " AND p.BAYI_KOD = m.CARI_KODU AND p.SIP_KOD = m.SIP_NO_MAL"_s,
                  {{u"N"_s, orderNo}, {u"ST"_s, statu}, {u"SAP"_s, sapNo}});
    }
    void message(const QString &dealer, const QString &key, const QString &text)
    {
        m_db.exec(u"INSERT INTO LOG_BAYIYPSP (BAYI_KOD, SIP_KOD, TARIH, MES_NO, MES_ID, MES_0) VALUES (:B, :S, clock_timestamp(), 1, 1, :M)"_s,
                  {{u"B"_s, dealer}, {u"S"_s, key}, {u"M"_s, text}});
    }
    // Answers every open multi-part stock request.
    int answerMultiStock(const QString &text)
    {
        return m_db.exec(u"UPDATE STOKMREQMULTI SET ACIKLAMA = :A, CEVAP_DATE = clock_timestamp() WHERE CEVAP_DATE IS NULL"_s,
                         {{u"A"_s, text}}).affectedRows();
    }
    int count(const QString &sql, const QVariantMap &p = {}) { return m_db.exec(sql, p).value(0, 0).toInt(); }

private:
    PgConnection m_db;
};
