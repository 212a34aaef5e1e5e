#pragma once
// Shared set-up of the workshop tests: the data module on the programs' own login (value
// lists and the main connection), an administrator connection that plays the dealers' upload,
// a small set of work orders of two test dealers, and users with chosen right letters.

#include "core/db/main_connection.h"
#include "core/dm/data_module.h"
#include "core/runtime/runtime_state.h"
#include "tests/support/robot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_db.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

namespace WorkshopFixture {

// The document and appraisal forms show their number and dealer, never take them: keys typed
// into those boxes and left with Tab change nothing and do not put the form into edit.
template <class Form>
void expectNumberAndDealerNotTyped(Form &f)
{
    Robot r(&f);
    for (const char *box : {"edBEL_ID", "edBEL_BAYI"}) {
        const QString before = r.shown(QLatin1String(box));
        QVERIFY(!before.isEmpty());
        r.clickInto(QLatin1String(box));
        r.type(QStringLiteral("99"));
        r.tab();
        QCOMPARE(r.shown(QLatin1String(box)), before);
    }
    QVERIFY(!f.QForm->isEditing());
}

inline PgConnection &upload()
{
    static PgConnection c;
    if (!c.isOpen()) c.open(TestDatabase::instance().adminSettings(TestDatabase::instance().firmSchema()));
    return c;
}

// The data module's full pass, so that forms find the shared value lists and connections.
inline void startDataModule()
{
    ResetRuntimeState();
    ModuleNumber = 1;
    FirmDatabaseName = QStringLiteral("NORVA2026");
    DbUserName = TestDatabase::instance().appUser();
    DbPassword = TestDatabase::instance().appPassword();
    CurrentUser.login = QStringLiteral("merkez.kullanici");
    ScriptedUiScope ui;
    StartupMode = 0;
    const DmResult r = DM1Create(TestDatabase::instance().appSettings());
    QVERIFY(r == DmResult::Accepted);
    // as after a login: the server's procedures record this user
    BindTestSession(MainConnection(), CurrentUser.login);
    if (DM1().UniConnection1().isOpen()) BindTestSession(DM1().UniConnection1(), CurrentUser.login);
}

inline void setUser(const QString &isemri, const QString &type, int org = 3)
{
    CurrentUser.login = QStringLiteral("merkez.kullanici");
    CurrentUser.isemri = isemri;
    CurrentUser.u_type = type;
    CurrentUser.org_tip = qint16(org);
}

// Test dealers T1 (automotive) and T2 (bus) with their customers, models and orders:
//   T1/IE1 open (H), chassis TSTCHASSIS0000001, plate "34 TST 11", type A, two part and two labour lines
//   T1/IE2 closed (E), same chassis, plate "34 TST 11", type B, exit date set
//   T1/IE3 cancelled (IPTAL E, closed), same chassis, type Z (a type the form does not know)
//   T2/IE1 open, chassis TSTCHASSIS0000002, plate "16 TST 22", type H, bus model
// Dates are relative to the server's clock so that days-open figures are exact.
inline void loadOrders()
{
    upload().execScript(QStringLiteral(R"SQL(
DELETE FROM ISEAYRIN WHERE SERVIS_KOD IN ('TST0000001', 'TST0000002');
DELETE FROM ISCILIK WHERE SERVIS_KOD IN ('TST0000001', 'TST0000002');
DELETE FROM ISEMRI WHERE SERVIS_KOD IN ('TST0000001', 'TST0000002');
DELETE FROM LOG_ISEMRIDRM WHERE BAYI IN ('TST0000001', 'TST0000002');
DELETE FROM SASEDEGIS WHERE BAYI_KOD IN ('TST0000001', 'TST0000002');
INSERT INTO SERVISLR (SER_KOD, SER_ADI, SER_ADI2, SEHIR, ORG_TIP) VALUES
    ('TST0000001', 'TEST OTOMOTİV SERVİS', 'TEST OTO', 'İSTANBUL', 1),
    ('TST0000002', 'TEST OTOBÜS SERVİS', 'TEST OTOBÜS', 'BURSA', 2)
ON CONFLICT (SER_KOD) DO UPDATE SET ORG_TIP = EXCLUDED.ORG_TIP;
INSERT INTO BAYICARI (BAYI_KOD, CARI_KOD, FIRMA_ADI, TEL1, ILI) VALUES
    ('TST0000001', 'C1', 'Şükrü Çağlar', '0212 111 11 11', 'İSTANBUL'),
    ('TST0000002', 'C2', 'Otobüs İşletmesi A.Ş.', '0224 222 22 22', 'BURSA')
ON CONFLICT DO NOTHING;
INSERT INTO ISEMRI (SERVIS_KOD, IS_EMRI_NO, IE_TIP, CARI_KOD, SASI_NO, MOTOR_NO, ARAC_TIP, ARAC_MODEL, PLAKA_NO, KM,
                    ARAC_GIRIS_TRH, TAHMINI_TES_TRH, CIKIS_TRH, KAPANDI, IPTAL, TEKRAR, DURUM1, DURUM2, GENEL_DUR)
VALUES
    ('TST0000001', 'IE1', 'A', 'C1', 'TSTCHASSIS0000001', 'MOTOR1', 'CITY15', '2024', '34 TST 11', 15000,
     date_trunc('second', clock_timestamp()) - interval '5 days 2 hours', NULL, NULL, 'H', 'H', 'F', 70, 1, 'ilk'),
    ('TST0000001', 'IE2', 'B', 'C1', 'TSTCHASSIS0000001', 'MOTOR1', 'CITY15', '2024', '34 TST 11', 10000,
     TIMESTAMP '2026-03-01 10:00', TIMESTAMP '2026-03-09 10:00', TIMESTAMP '2026-03-04 16:00', 'E', 'H', 'F', 120, 0, 'kapalı'),
    ('TST0000001', 'IE3', 'Z', 'C1', 'TSTCHASSIS0000001', 'MOTOR1', 'CITY15', '2024', '34 TST 11', 9000,
     TIMESTAMP '2026-02-01 10:00', TIMESTAMP '2026-02-08 22:00', NULL, 'E', 'E', 'F', 0, 0, 'iptal'),
    ('TST0000002', 'IE1', 'H', 'C2', 'TSTCHASSIS0000002', 'MOTOR2', 'TOUR13', '2023', '16 TST 22', 80000,
     TIMESTAMP '2026-04-01 08:00', NULL, NULL, 'H', 'H', 'F', 41, 0, 'otobüs');
INSERT INTO ISEAYRIN (SERVIS_KOD, ISEMRI_NO, SIRANO, STOK_KOD_NO, YEDEK_P_ADI, STOK_MIKTAR, VERILEN_MIKTAR, STOK_FIYATI, ISK_ORAN, KDV) VALUES
    ('TST0000001', 'IE1', 1, 'P-100', 'Filtre', 2, 2, 100, 10, 20),
    ('TST0000001', 'IE1', 2, 'P-200', 'Balata', 0.125, 0, 50, 0, 20),
    ('TST0000001', 'IE2', 1, 'P-300', 'Silecek', 1, 1, 40, 0, 20),
    ('TST0000002', 'IE1', 1, 'P-900', 'Ayna', 1, 1, 700, 0, 20);
INSERT INTO ISCILIK (SERVIS_KOD, ISEMRI_NO, SIRANO, ARIZA_KODU, ARIZA_ADI, QTY, SURE, ISCILIK_B_FIYATI, TOPLAM, ISK_ORAN, KDV) VALUES
    ('TST0000001', 'IE1', 1, 'L-1', 'Bakım', 1, 1, 200, 200, 0, 20),
    ('TST0000001', 'IE1', 2, 'L-2', 'Fren', 1, 0.5, 100, 50, 20, 20),
    ('TST0000001', 'IE2', 1, 'L-3', 'Silecek', 1, 0.2, 100, 20, 0, 20),
    ('TST0000002', 'IE1', 1, 'L-9', 'Ayna', 1, 1, 300, 300, 0, 20);
UPDATE ISEMRI SET PAR_TOP_TUTAR = 1, IS_TOP_TUTAR = 2, TOP_TUTAR = 3 WHERE SERVIS_KOD IN ('TST0000001', 'TST0000002');
)SQL"));
}

// A minimal claim table when the claims subsystem's own is not installed, so the live-claim
// rules can be checked either way; the programs' login may use it.
inline void ensureClaims()
{
    upload().execScript(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS CLAIMM (CL_BAYI varchar(11), CL_CLAIMNO double precision, CL_ISEMRI varchar(11), "
        "CL_SASE varchar(20), CL_DURUM varchar(1), CL_ARACTIP varchar(15), CL_GARTIP varchar(5));"));
    upload().execScript(QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON CLAIMM TO ") + TestDatabase::instance().appUser());
}

inline int count(const QString &sql, const QVariantMap &p = {}) { return upload().exec(sql, p).value(0, 0).toInt(); }
inline QVariant value(const QString &sql, const QVariantMap &p = {}) { return upload().exec(sql, p).value(0, 0); }

template <class T>
T *topLevel(const QString &name)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible())
            if (auto *t = qobject_cast<T *>(w)) return t;
    return nullptr;
}

inline void closeAll(const QString &name)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible()) w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace WorkshopFixture
