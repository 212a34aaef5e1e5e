/*
 * Resets the prospect tables and fills them with a small fixed data set in a single script, so
 * tests can assert exact rows and counts. The rows build on each other: staff codes are used by
 * prospects, files and calls, files point to a prospect through PM_NO, and calls name both the
 * prospect and the file. A prospect number is unique only within its dealer, so lookups need both
 * values.
 */
#pragma once
// Prospects for the card, list and test drive tests: what a dealer's upload would write. The
// demo's prospects are removed first, so each test knows every row there is.
#include "core/db/pg_connection.h"

#include <QString>

// Dealer 0000600210 (automotive): 900 Ayşe Çınar, a sales prospect in İzmir/Bornova with two
// files (911 sales, 912 service) and three calls; 901 a firm. Dealer 0000600301 (bus): 900
// too, so that the same number at two dealers is told apart.
inline void LoadProspects(PgConnection &db)
{
    // Calls and files are deleted before the prospects they refer to, and TESTSRS is left empty.
    // Staff are replaced for dealer 0000600210 only, and ILCE rows that already exist are kept, so
    // the load can be repeated. The adjacent literals join without line breaks, so each statement
    // needs its own semicolon and continuation pieces their leading space. Prospect 900 has
    // vehicle counts that add up: 2 + 1 in PM_PARKOZ and 1 + 3 in PM_PARKIRA make the 7 in
    // MEVCUTPARK; the two firms have only the total. X1 is the one employee with a leaving date,
    // and the December call is the one without ARA_TRH.
    db.execScript(QStringLiteral(
        "DELETE FROM POTANARA; DELETE FROM POTANDOSYA; DELETE FROM TESTSRS; DELETE FROM POTANMUS;"
        "DELETE FROM ISCIUSTA WHERE SERVIS_KOD = '0000600210';"
        "INSERT INTO ISCIUSTA (SERVIS_KOD, ISCI_KOD, ISCI_ADI, ORG_TIP, GRUBU, BOLUMU, ISCI_TIP, AYRILIS_TRH) VALUES"
        " ('0000600210', 'S1', 'Satış Bir', 1, 'A', 'S', 'N', NULL),"
        " ('0000600210', 'S2', 'Satış İki', 1, 'A', 'H', 'N', NULL),"
        " ('0000600210', 'V1', 'Servis Bir', 1, 'S', 'M', 'M', NULL),"
        " ('0000600210', 'V2', 'Servis İki', 1, 'S', 'Y', 'Y', NULL),"
        " ('0000600210', 'X1', 'Ayrılan Satış', 1, 'A', 'S', 'N', '2025-06-30');"
        "INSERT INTO ILCE (ILCE_KOD, ILCE_ADI) VALUES ('35', 'Karşıyaka'), ('16', 'Osmangazi') ON CONFLICT DO NOTHING;"
        "INSERT INTO POTANMUS (PM_BAYI, PM_NO, PM_TRH, PM_PER, PM_PER_SRV, PM_CINSIYET, PM_AD, PM_YETAD, PM_YETSOY, PM_SEMT, PM_IL,"
        " PM_TEL1, PM_KIMLIKNO, PM_ORG_TIP, PM_MUS_TIP, PM_MEDDUR, PM_SONDURUM, PM_TAVMUS, PM_TESTSURUS, PM_KAYIP1, PM_KAYIP2,"
        " PM_PARKOZ1, PM_PARKOZ2, PM_PARKOZ3, PM_PARKOZ4, PM_PARKOZ5, PM_PARKIRA1, PM_PARKIRA2, PM_PARKIRA3, PM_PARKIRA4, PM_PARKIRA5,"
        " MEVCUTPARK) VALUES"
        " ('0000600210', 900, '2026-11-02', 'S1', 'V1', 'K', 'Ayşe Çınar', NULL, NULL, 'Bornova', 'İZMİR', '(232) 455-1010',"
        "  '00012345678', 1, 1, 'B', 'H', '-', '-', 1, 0, 2, 0, 1, 0, 0, 1, 0, 0, 0, 3, 7),"
        " ('0000600210', 901, '2026-10-15', 'S2', NULL, 'F', 'Güneş Işık Lojistik A.Ş.', 'Oğuz', 'Çınar', 'Karşıyaka', 'İZMİR',"
        "  NULL, '4560012345', 1, 0, NULL, 'R', 'X', 'X', 0, 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 12),"
        " ('0000600301', 900, '2026-11-10', NULL, NULL, 'F', 'José Ulaşım Turizm', 'İlker', 'Şen', 'Nilüfer', 'BURSA',"
        "  NULL, NULL, 2, 2, NULL, 'H', '-', '-', 0, 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 30);"
        "INSERT INTO POTANDOSYA (PD_BAYI, PD_NO, PM_NO, SIRA_NO, PD_TIP, PD_ORG_TIP, PD_PER, PD_TARIH, PD_SONDURUM, PD_ANAMODEL1,"
        " PD_ANAMODEL2, PD_ANAMODEL3) VALUES"
        " ('0000600210', 911, 900, 1, 1, 1, 'S1', '2026-11-02 10:00', '2', 'CITY', NULL, 'CARGO'),"
        " ('0000600210', 912, 900, 2, 2, 1, 'V1', '2026-11-20 09:00', '1', 'CARGO', NULL, NULL),"
        " ('0000600210', 913, 901, 1, 9, 1, 'S2', '2026-10-15 11:00', '3', 'CARGO', NULL, NULL),"
        " ('0000600301', 931, 900, 1, 1, 2, NULL, '2026-11-10 12:00', '2', 'TOURLINE', NULL, NULL);"
        "INSERT INTO POTANARA (BAYI, PM_NO, PD_NO, TARIH, ARANDI, ACIKLAMA, PER_KOD, ARA_TIP, ARA_TRH, ARA_NEDEN) VALUES"
        " ('0000600210', 900, 911, '2026-11-05 10:00', 'E', 'Teklif hatırlatıldı', 'S1', 'T', '2026-11-05 10:20', 1),"
        " ('0000600210', 900, 911, '2026-12-22 14:00', 'H', 'Test sonrası arama', 'S1', 'Q', NULL, 1),"
        " ('0000600210', 900, 912, '2026-11-25 09:30', 'E', 'Bakım sözleşmesi', 'V1', 'Z', '2026-11-25 09:45', 2),"
        " ('0000600301', 900, 931, '2026-11-15 10:00', 'E', 'Teklif sunuldu', NULL, 'Z', '2026-11-15 11:00', 1);"));
}
