#pragma once
// The parts tests' common ground: the firm schema on the main connection, a user with the
// rights the case needs, the manual clock, and a small set of parts.
#include "core/db/main_connection.h"
#include "core/db/pg_connection.h"
#include "core/runtime/runtime_state.h"
#include "core/ui/clock.h"
#include "tests/support/manual_clock_scope.h"
#include "tests/support/test_db.h"

#include <QTest>

inline t_user PartsUser(const QString &stok = QStringLiteral("Y"), int org = 3)
{
    t_user u;
    u.login = QStringLiteral("parca");
    u.name = QStringLiteral("Parça Sorumlusu");
    u.u_type = QStringLiteral("A");
    u.stok = stok;
    u.stok_fiyat = QStringLiteral("Y");
    u.dov_kur = QStringLiteral("Y");
    u.org_tip = qint16(org);
    return u;
}

inline ConnectionSettings PartsDbSettings()
{
    return TestDatabase::instance().adminSettings(TestDatabase::instance().firmSchema());
}

// A few parts with Turkish letters, a quote, wildcards, an old code, two rows of one code
// and rebate rows (the "ZZ" row and a dealer's row of the same group).
inline void LoadPartsFixture(PgConnection &db)
{
    db.execScript(QStringLiteral(
        "DELETE FROM DEPOHRK; DELETE FROM STOKHRK; DELETE FROM STOKMIK; DELETE FROM ERPDAMGA; DELETE FROM STOKMREQ;"
        "DELETE FROM ERPREQ; DELETE FROM BAYIYPBO; DELETE FROM BAYIYPSP; DELETE FROM SERSTK; DELETE FROM STOKONER;"
        "DELETE FROM STOKFYTLIST; DELETE FROM STOKFRT; DELETE FROM RABAT; DELETE FROM STOK; DELETE FROM KURDEGER;"
        "INSERT INTO RABAT (ORG_TIP, RABAT, SIP_TIP, ISK_ORAN, BAYI_KOD) VALUES (2, 'R1', 'S', 25, 'ZZ'),"
        " (2, 'R1', 'S', 30, '0000600301'), (2, 'R1', 'A', 10, 'ZZ'), (1, 'R1', 'S', 5, 'ZZ');"
        "INSERT INTO STOK (STOK_NO, STOK_KOD_NO, STOK_ADI_TR, ESKI_PART_NO, ORG_KOD, RABAT, SAT_FYT_DOVIZ2, FYT_KUR2,"
        " SAT_FYT_TL, KDV, BARKOD, YENI_KOD) VALUES"
        " (1, 'ABC-001', 'IŞIK ÜNİTESİ', 'ESK-1', 2, 'R1', 200, 'EUR', 5000, 20, 'BRK-1', 'ABC-002'),"
        " (2, 'abc-002', 'ışık anahtarı', NULL, 1, NULL, 80, 'EUR', 1500, 20, NULL, NULL),"
        " (3, 'İÇ-100', 'ÇAMURLUK', 'ESK-10', 3, 'R9', 50, 'EUR', 900, 20, 'brk-1', NULL),"
        " (4, 'O''N-7', 'O''NEAL CONTA', NULL, 2, NULL, NULL, NULL, 120, 18, NULL, NULL),"
        " (5, 'X%_9', 'YÜZDE PARÇA', NULL, 2, NULL, 10, 'EUR', 100, 20, NULL, NULL),"
        " (6, 'TB-500', 'OTOBÜS FİLTRE', NULL, 2, 'R1', 40, 'EUR', 700, 20, NULL, NULL),"
        " (7, 'TB-500', 'OTOBÜS FİLTRE (ESKİ KAYIT)', NULL, 2, NULL, 40, 'EUR', 700, 20, NULL, NULL);"
        "UPDATE NEWSTOK SET YENINO = 8 WHERE ID = 1;"));
}
