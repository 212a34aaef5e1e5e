/*
 * Plays the remote ERP for the tests by writing its replies straight into the database tables. A
 * reply replaces the stored rows for a key, records a time stamp and marks the open requests as
 * answered. Tests can drive it in two ways: schedule stores a plan and a callback, and
 * beforeCheck, called with the number of each check, fires that callback at most once; or
 * FakeErpWorker polls the request tables in its own thread and answers what it finds. An offset in
 * milliseconds shifts the stamps, so a reply can look older than its request.
 */
#include "tests/support/fake_erp.h"

FakeErp::FakeErp(const ConnectionSettings &settings)
{
    m_db.open(settings);
}

// The old rows, the new rows, the stamp and the answered request are committed together, so
// another connection never sees a half-written reply. An empty list still writes the stamp, which
// tells "answered, nothing found" from "not answered yet".
void FakeErp::answerStock(const QString &code, const QString &org, const QList<StockRow> &rows, qint64 offsetMs)
{
    Transaction t(m_db);
    // clock_timestamp gives the real time of each statement, whereas now() would stay at the start
    // of the transaction. The offset is cast to double before the division, so -1500 ms becomes
    // -1.5 s and is not cut to whole seconds.
    const QString stamp = QStringLiteral("(clock_timestamp() + make_interval(secs => CAST(:OFS AS double precision) / 1000))");
    m_db.exec(QStringLiteral("DELETE FROM STOKMIK WHERE ARANAN_KOD = :KOD AND ORG_TIP = :ORG"), {{"KOD", code}, {"ORG", org}});
    for (const StockRow &r : rows)
        m_db.exec(QStringLiteral("INSERT INTO STOKMIK (ARANAN_KOD, ORG_TIP, STOK_KOD, MIKTAR, ACIKLAMA, TIP, SEVIYE, GUN_TRH)"
                                 " VALUES (:KOD, :ORG, :STOK, :MIK, :ACK, :TIP, :SVY, ") + stamp + u')',
                  {{"KOD", code}, {"ORG", org}, {"STOK", r.code}, {"MIK", r.quantity}, {"ACK", r.remark},
                   {"TIP", r.relation}, {"SVY", r.level}, {"OFS", double(offsetMs)}});
    // The stamp table holds one row per kind, key and organisation; a repeated answer moves its
    // date instead of failing on the duplicate.
    m_db.exec(QStringLiteral("INSERT INTO ERPDAMGA (KIND, ANAHTAR, ORG_TIP, UPD_DATE) VALUES ('STOKMIK', :KOD, :ORG, ") + stamp
                  + QStringLiteral(") ON CONFLICT (KIND, ANAHTAR, ORG_TIP) DO UPDATE SET UPD_DATE = EXCLUDED.UPD_DATE"),
              {{"KOD", code}, {"ORG", org}, {"OFS", double(offsetMs)}});
    // Requests already answered keep their first answer date, because only those with an empty
    // date are touched.
    m_db.exec(QStringLiteral("UPDATE STOKMREQ SET CEVAP_DATE = clock_timestamp() WHERE STOK_TIP = 'M' AND STOK_KOD = :KOD"
                             " AND CEVAP_DATE IS NULL"),
              {{"KOD", code}});
    t.commit();
}

// Works like answerStock, but the stored rows are replaced by dealer alone. The organisation
// passed in goes into the stamp's key, while the rows themselves carry the fixed value 2.
void FakeErp::answerBackOrders(const QString &dealer, const QString &org, const QList<BackOrderRow> &rows, qint64 offsetMs)
{
    Transaction t(m_db);
    const QString stamp = QStringLiteral("(clock_timestamp() + make_interval(secs => CAST(:OFS AS double precision) / 1000))");
    m_db.exec(QStringLiteral("DELETE FROM BAYIYPBO WHERE KUNNR = :BAYI"), {{"BAYI", dealer}});
    for (const BackOrderRow &r : rows)
        m_db.exec(QStringLiteral("INSERT INTO BAYIYPBO (KUNNR, ZACLYT, BODAT, MATNR, ERFMG, ERFME, KDAUF, ORG_TIP, UPD_DATE)"
                                 " VALUES (:BAYI, :ACIL, CAST(clock_timestamp() AS date), :PARCA, :MIK, 'ADET', :SIP, 2, ")
                      + stamp + u')',
                  {{"BAYI", dealer}, {"ACIL", r.urgency}, {"PARCA", r.part}, {"MIK", r.quantity}, {"SIP", r.orderNo},
                   {"OFS", double(offsetMs)}});
    m_db.exec(QStringLiteral("INSERT INTO ERPDAMGA (KIND, ANAHTAR, ORG_TIP, UPD_DATE) VALUES ('BAYIYPBO', :BAYI, :ORG, ") + stamp
                  + QStringLiteral(") ON CONFLICT (KIND, ANAHTAR, ORG_TIP) DO UPDATE SET UPD_DATE = EXCLUDED.UPD_DATE"),
              {{"BAYI", dealer}, {"ORG", org}, {"OFS", double(offsetMs)}});
    m_db.exec(QStringLiteral("UPDATE ERPREQ SET CEVAP_DATE = clock_timestamp() WHERE REQ_TUR = 'BAYIYPBO' AND ANAHTAR = :BAYI"
                             " AND CEVAP_DATE IS NULL"),
              {{"BAYI", dealer}});
    t.commit();
}

// This reply takes no organisation, so its stamp is filed under the constant 'ZZ'; a reader must
// look it up with the same three key values.
void FakeErp::answerVehicleStatus(const QString &dealer, const QList<VehicleStatusRow> &rows, qint64 offsetMs)
{
    Transaction t(m_db);
    const QString stamp = QStringLiteral("(clock_timestamp() + make_interval(secs => CAST(:OFS AS double precision) / 1000))");
    m_db.exec(QStringLiteral("DELETE FROM ARACDURUMRAP WHERE BAYI_KOD = :BAYI"), {{"BAYI", dealer}});
    for (const VehicleStatusRow &r : rows)
        m_db.exec(QStringLiteral("INSERT INTO ARACDURUMRAP (BAYI_KOD, EQUNR, SASINO, MAKTX, WADAT_IST, ARAC_DURUM, ARAC_DTEXT, UPD_DATE)"
                                 " VALUES (:BAYI, :OTPA, :SASE, 'CITY 1.5', CAST(clock_timestamp() AS date), :DRM, :METIN, ")
                      + stamp + u')',
                  {{"BAYI", dealer}, {"OTPA", r.otpa}, {"SASE", r.chassis}, {"DRM", r.state}, {"METIN", r.stateText},
                   {"OFS", double(offsetMs)}});
    m_db.exec(QStringLiteral("INSERT INTO ERPDAMGA (KIND, ANAHTAR, ORG_TIP, UPD_DATE) VALUES ('ARACDURUM', :BAYI, 'ZZ', ") + stamp
                  + QStringLiteral(") ON CONFLICT (KIND, ANAHTAR, ORG_TIP) DO UPDATE SET UPD_DATE = EXCLUDED.UPD_DATE"),
              {{"BAYI", dealer}, {"OFS", double(offsetMs)}});
    m_db.exec(QStringLiteral("UPDATE ERPREQ SET CEVAP_DATE = clock_timestamp() WHERE REQ_TUR = 'ARACDURUM' AND ANAHTAR = :BAYI"
                             " AND CEVAP_DATE IS NULL"),
              {{"BAYI", dealer}});
    t.commit();
}

// Updates the part's own row and writes no ERPDAMGA stamp, so the date to look at is UPDATE_TRH. A
// price of 0 or less keeps the stored one. A code that is not in STOK changes nothing there, yet
// its open requests are still marked as answered.
void FakeErp::answerDefinition(const QString &code, double busPrice, qint64 offsetMs)
{
    m_db.exec(QStringLiteral("UPDATE STOK SET SAT_FYT_DOVIZ2 = CASE WHEN :FYT > 0 THEN :FYT ELSE SAT_FYT_DOVIZ2 END,"
                             " UPDATE_TRH = clock_timestamp() + make_interval(secs => CAST(:OFS AS double precision) / 1000)"
                             " WHERE STOK_KOD_NO = :KOD"),
              {{"KOD", code}, {"FYT", busPrice}, {"OFS", double(offsetMs)}});
    m_db.exec(QStringLiteral("UPDATE STOKMREQ SET CEVAP_DATE = clock_timestamp() WHERE STOK_TIP = 'P' AND STOK_KOD = :KOD"
                             " AND CEVAP_DATE IS NULL"),
              {{"KOD", code}});
}

int FakeErp::requestCount(const QString &table, const QString &kind)
{
    // A table name cannot be bound as a parameter, so it is checked against the two allowed names
    // before it is joined into the SQL.
    const QString t = checkedIdentifier(table, {QStringLiteral("STOKMREQ"), QStringLiteral("ERPREQ")});
    const QString col = t == QLatin1String("STOKMREQ") ? QStringLiteral("STOK_TIP") : QStringLiteral("REQ_TUR");
    // An empty kind counts the requests of every kind; answered and open ones both count.
    return m_db.exec(QStringLiteral("SELECT count(*) FROM ") + t + QStringLiteral(" WHERE (:K = '' OR ") + col + QStringLiteral(" = :K)"),
                     {{"K", kind}})
        .value(0, 0)
        .toInt();
}

// Clears the answered flag, so the same object can serve one plan after another.
void FakeErp::schedule(Plan plan, Answer answer)
{
    m_plan = plan;
    m_answer = std::move(answer);
    m_answered = false;
}

// Does nothing once the plan has fired or when no callback is set. Checks are counted from 0, so
// an AtAttempt plan with attempt 3 answers before the fourth check.
void FakeErp::beforeCheck(int k)
{
    if (m_answered || !m_answer) return;
    bool due = false, other = false;
    qint64 offset = 0;
    switch (m_plan.when) {
    case When::AtOnce: due = k == 0; break;
    case When::AtAttempt: due = k == m_plan.attempt; break;
    case When::TooLate: due = k == 13; break;
    case When::Never: break;
    // The reply comes at the first check but is stamped 60 seconds in the past, so it looks older
    // than a request made just now.
    case When::TooEarly: due = k == 0; offset = -60000; break;
    case When::OtherKey: due = k == 0; other = true; break;
    }
    if (!due) return;
    // Set before the callback runs, so a check made from inside it cannot answer a second time.
    m_answered = true;
    m_answer(other, offset);
}

void FakeErpWorker::run()
{
    try {
        // The connection is opened inside run, so it belongs to the worker's thread and is not
        // shared with the test's.
        FakeErp erp(m_settings);
        PgConnection &db = erp.db();
        while (!m_stop) {
            // DISTINCT makes repeated requests for one key a single piece of work, so
            // answeredRequests counts keys and not request rows.
            const PgResult bo = db.exec(QStringLiteral("SELECT DISTINCT ANAHTAR, ORG_TIP FROM ERPREQ WHERE CEVAP_DATE IS NULL"));
            for (int r = 0; r < bo.rowCount(); ++r) {
                erp.answerBackOrders(bo.value(r, 0).toString(), bo.value(r, 1).toString(), {{QStringLiteral("BO-1"), 2}});
                ++answeredRequests;
            }
            const PgResult st = db.exec(QStringLiteral("SELECT DISTINCT STOK_KOD, ORG_TIP, STOK_TIP FROM STOKMREQ WHERE CEVAP_DATE IS NULL"));
            for (int r = 0; r < st.rowCount(); ++r) {
                const QString code = st.value(r, 0).toString();
                // A request of type M gets a stock reply of one row, 7 pieces of the code asked
                // for; other types get the definition reply.
                if (st.value(r, 2).toString() == QLatin1String("M")) erp.answerStock(code, st.value(r, 1).toString(), {{code, 7}});
                else erp.answerDefinition(code);
                // Closes whatever is still open for the code, of any type. Types already read into
                // the result are still answered in this round, because the loop goes through the
                // fetched rows.
                db.exec(QStringLiteral("UPDATE STOKMREQ SET CEVAP_DATE = clock_timestamp() WHERE STOK_KOD = :K AND CEVAP_DATE IS NULL"),
                        {{"K", code}});
                ++answeredRequests;
            }
            QThread::msleep(5);
        }
    } catch (const DbError &) {
        // An exception that left run would end the whole process, so a database error stops the
        // loop and is left in this flag for the test to see.
        failed = true;
    }
}
