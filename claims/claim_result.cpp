/*
 * Reads the manufacturer's result (GMD101), error (GMD104) and claim (GDM001) files and passes
 * their records to stored functions of the database. runBoth has run walk the lines twice: first
 * only to decode, so that an unreadable field refuses the file before anything is written, then to
 * log and, unless simulating, to store in one transaction. By its file id run hands a line to
 * errorFile, resultFile or historyLine. Lines lean on earlier ones through state in Impl, such as
 * the current claim or the last repair date, so they must be read in file order.
 */
#include "claims/claim_result.h"

#include "core/db/pg_connection.h"
#include "core/runtime/runtime_state.h"

#include <QDate>
#include <QHash>
#include <QRegularExpression>
#include <algorithm>

ErrorPairs ReadErrorPairs(const ClaimRecord &record, int start)
{
    ErrorPairs pairs;
    // Each pair takes 22 bytes, 2 of code and 20 of message: from start 75 the first is at 75-76
    // and 77-96, and the second begins at 97. Six pairs come back even when the line ends early
    // (the rest are then empty), and LogErrors counts on all six being there.
    for (int k = 0; k < 6; ++k) {
        const int at = start + 22 * k;
        pairs.push_back({RecordField(record, at, 2), RecordField(record, at + 2, 20)});
    }
    return pairs;
}

QString JoinErrorPairs(const ErrorPairs &pairs)
{
    QStringList parts;
    // A pair with only a code or only a message is kept.
    for (const ErrorPair &p : pairs)
        if (!p.code.trimmed().isEmpty() || !p.message.trimmed().isEmpty()) parts << p.code + QLatin1Char(':') + p.message;
    return parts.join(QStringLiteral("; "));
}

double ClaimNumberOf(int year, const QString &dealerClaimCode, int recipient, const QString &seq, bool *ok)
{
    const QString ws = dealerClaimCode.trimmed();
    bool good = false;
    double dealer = 0;
    // The one code accepted that is not all digits. Anything else, a blank code included, sets ok
    // to false and returns 0.
    if (ws == QLatin1String("KP")) {
        dealer = 9999;
        good = true;
    } else {
        static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
        good = digits.match(ws).hasMatch();
        if (good) dealer = ws.toDouble();
    }
    if (ok) *ok = good;
    if (!good) return 0;
    // The first character counts from A = 1, so "B012" gives 2 and 12. An empty sequence gives 0
    // and 0, and a rest that is no number counts as 0.
    const int letter = seq.isEmpty() ? 0 : seq.at(0).unicode() - 64;
    const int number = seq.mid(1, 3).toInt();
    // The parts sit side by side in decimal places: year 2024, recipient 1, dealer "1234" and
    // sequence "A001" give 24 * 1e9 + 1234 * 1e5 + 1 * 1000 + 1 = 24123401001, and recipient 2
    // puts 124 in front instead of 24. They stay apart while the dealer code has at most four
    // digits and the sequence starts with a capital letter. Such numbers are far below 2^53, so
    // the double holds them exactly.
    return double(year + recipient * 100 - 2100) * 1e9 + dealer * 1e5 + letter * 1000.0 + number;
}

namespace {

// A field that cannot be read: the whole file is refused.
struct FormatError {
    // Counted from 1, as the messages show it.
    int line;
    QString field, text;
    bool cut = false;   // the line ends before the field does
};

const QRegularExpression &signedDigits()
{
    // Digits with an optional minus in front, or after the zeros that pad a negative number
    // as the claim file writes it ("000-1000"); a minus anywhere else is no number.
    static const QRegularExpression re(QStringLiteral("^(?:(-?)([0-9]+)|0*(-)([1-9][0-9]*))$"));
    return re;
}

double signedValue(const QRegularExpressionMatch &m)
{
    // Group 4 is filled only by the padded form: "000-1000" leaves "1000" there and returns -1000,
    // while "-1000" and "0012" go through groups 1 and 2.
    const bool padded = !m.captured(4).isEmpty();
    const double v = (padded ? m.captured(4) : m.captured(2)).toDouble();
    return (padded || !m.captured(1).isEmpty()) ? -v : v;
}

}   // namespace

struct ClaimResultReader::Impl {
    explicit Impl(ClaimResultReader &reader) : q(reader) {}
    ClaimResultReader &q;
    bool check = true;   // the first pass only decodes
    int lineNo = 0;
    // Answers of dealerOf by trimmed dealer code. run does not clear them, so they last as long as
    // the reader.
    QHash<QString, QString> dealers;

    // --- fields ---
    QString text(const ClaimRecord &r, int pos, int len) const { return RecordField(r, pos, len); }
    // Ends the reading of the whole file. runBoth catches this around the first pass only, so a
    // field that can be refused must be read in both passes, that is before a test of writing().
    // Read only while storing, it would throw past runBoth in the middle of the load.
    [[noreturn]] void bad(const QString &field, const QString &value, bool cut = false) const
    {
        throw FormatError{lineNo, field, value, cut};
    }
    // A line that ends inside a field was cut there (a short line that ends before the field
    // leaves it blank).
    void whole(const ClaimRecord &r, int pos, int len, const QString &field) const
    {
        // With position 52 and length 6 the field is bytes 52-57: a line of 52 to 56 bytes is
        // refused, one of 51 or fewer passes and the field reads as blank.
        if (r.size() >= pos && r.size() < pos + len - 1) bad(field, text(r, pos, len).trimmed(), true);
    }

    // An amount is digits in every place of its field: a blank or missing one is no amount
    // (it would overwrite the stored one with 0).
    double amount(const ClaimRecord &r, int pos, int len, const QString &field) const
    {
        whole(r, pos, len, field);
        // whole lets a line pass that ends before the field begins; for an amount that is refused
        // too.
        if (r.size() < pos + len - 1) bad(field, QString(), true);
        const QString t = text(r, pos, len).trimmed();
        const auto m = signedDigits().match(t);
        if (!m.hasMatch()) bad(field, t);
        // The last two digits are decimals: "0000012345" is 123.45 and "000000-500" is -5.
        return signedValue(m) / 100.0;
    }
    double number(const ClaimRecord &r, int pos, int len, const QString &field) const
    {
        whole(r, pos, len, field);
        const QString t = text(r, pos, len).trimmed();
        // Unlike an amount, a blank number is allowed and counts as 0, and the value is not
        // divided by 100.
        if (t.isEmpty()) return 0;
        const auto m = signedDigits().match(t);
        if (!m.hasMatch()) bad(field, t);
        return signedValue(m);
    }
    // yymmdd; "000000" and blanks are no date.
    QDate date(const ClaimRecord &r, int pos, int len, const QString &field) const
    {
        whole(r, pos, len, field);
        const QString t = text(r, pos, len).trimmed();
        if (t.isEmpty() || t == QLatin1String("000000")) return {};
        static const QRegularExpression six(QStringLiteral("^[0-9]{6}$"));
        QDate d;
        // Two-digit years are 2000 to 2099: "240315" is 15 March 2024. Six digits that make no
        // day, such as "241301", leave d invalid and are refused below like any other text.
        if (six.match(t).hasMatch()) d = QDate(2000 + t.left(2).toInt(), t.mid(2, 2).toInt(), t.mid(4, 2).toInt());
        if (!d.isValid()) bad(field, t);
        return d;
    }
    // A sold date: "STOCK", "STOCK " and "000000" (and blanks) are empty.
    QDate soldDate(const ClaimRecord &r, int pos, int len, const QString &field) const
    {
        // Tested before date(), which would refuse the letters, and would also refuse a line that
        // ends right after the fifth letter of the six-byte field.
        if (text(r, pos, len).trimmed() == QLatin1String("STOCK")) return {};
        return date(r, pos, len, field);
    }
    double claimNo(int year, const QString &ws, int recipient, const QString &seq) const
    {
        bool ok = false;
        const double n = ClaimNumberOf(year, ws, recipient, seq, &ok);
        // A dealer code that gives no number refuses the whole file, not just this line.
        if (!ok) bad(QStringLiteral("Bayi Kod"), ws);
        return n;
    }

    // --- writes ---
    // Runs one server call under a savepoint; a failure is rolled back to it and logged.
    bool call(const QString &sql, const QVariantMap &params, PgResult *out, const QString &errorPrefix)
    {
        // After an error PostgreSQL accepts nothing more in a transaction until it is rolled back,
        // so without the savepoint one refused record would lose the whole load. A savepoint needs
        // an open transaction, and runBoth opens one only when it is not simulating, so callers
        // test writing() first.
        q.m_db.exec(QStringLiteral("SAVEPOINT claim_record"));
        try {
            PgResult r = q.m_db.exec(sql, params);
            q.m_db.exec(QStringLiteral("RELEASE SAVEPOINT claim_record"));
            // Filled only on success; callers look at the result only after call has returned
            // true.
            if (out) *out = std::move(r);
            return true;
        } catch (const DbError &e) {
            q.m_db.exec(QStringLiteral("ROLLBACK TO SAVEPOINT claim_record"));
            notStored(errorPrefix + QStringLiteral("/Hata:") + e.message());
            return false;
        }
    }
    // False in the first pass and throughout a simulation. The record methods go to the server
    // only behind this test, while decoding and logging stay outside it.
    bool writing() const { return !check && !q.m_opt.simulate; }
    void log(const QString &s)
    {
        // The first pass goes through the same lines, so without this test each message would
        // appear twice.
        if (!check) q.m_log << s;
    }
    void logError(const QString &s)
    {
        if (!check) q.m_errors << s;
    }
    // A line passed over: named in the error memo with its line number.
    void skipped(const QString &s)
    {
        if (!check) q.m_errors << QStringLiteral("Satır %1: ").arg(lineNo) + s;
    }
    // A record of a claim that was not stored: named, and the load does not report success.
    void notStored(const QString &s)
    {
        if (check) return;
        skipped(s);
        // One line can fail twice, as when an error record's claim is not found and its messages
        // are then refused by the server; it is listed once.
        if (!lostLines.contains(lineNo)) lostLines << lineNo;
    }
    QList<int> lostLines;   // lines whose claim record was not stored
    // The claims a record named that were not found once: "dealer/sequence/sub-sequence"
    // (with the repair date for a result header) and how many were found.
    QList<QPair<QString, int>> missingClaims;
    void claimNotFound(const QString &key, int count)
    {
        if (check) return;
        // The header and the item lines of one claim name it by the same key, so it is listed
        // once, with the count noted first.
        for (const auto &m : std::as_const(missingClaims))
            if (m.first == key) return;
        missingClaims.push_back({key, count});
    }

    void errorFile(const ClaimRecord &r, const QString &type);
    // Stores the record's messages (not when simulating, not when the first pair is empty);
    // a server error is logged as "Error Msg:".
    void LogErrors(int recipient, const QString &ws, const QString &seq, int page, const QString &pageText,
                   const QString &lineId, const ErrorPairs &pairs, const QVariant &claim);
    void resultFile(const ClaimRecord &r, const QString &type);
    void historyLine(const ClaimRecord &r, const QString &type);
    void run(const ClaimRecords &lines, bool history);

    // History state.
    int year = 0;
    // Set by EA or EB, as the chassis, dates and km are by HA, and used when HB stores the claim.
    // A record that does not come leaves the previous value standing.
    QString claimType;
    int expCount = 0;
    QString sase, repairText, kmText, soldText;
    QDate repair, sold;
    double km = 0;
    QString dealer;
    double currentClaim = -1;   // the claim the lines of the file go to; -1 none
    // The last labour code written out in full, at most 8 characters; cleared when a new claim
    // begins.
    QString prevLabour8;
    // Result state: the repair date of the last header record.
    QDate lastRepair;
};

ClaimResultReader::ClaimResultReader(PgConnection &connection, const ClaimImportOptions &options)
    : d(new Impl(*this)), m_db(connection), m_opt(options)
{
}

ClaimResultReader::~ClaimResultReader() { delete d; }

QString ClaimResultReader::dealerOf(const QString &dealerClaimCode)
{
    const QString ws = dealerClaimCode.trimmed();
    // A simulation asks the server nothing, so the code itself stands for the dealer.
    if (m_opt.simulate) return ws;
    const auto it = d->dealers.constFind(ws);
    if (it != d->dealers.constEnd()) return *it;
    const PgResult r = m_db.exec(QStringLiteral("SELECT CL_DEALER_OF_CODE(:W)"), {{QStringLiteral("W"), ws}});
    // A code for which the server gives no dealer stands for itself, and that answer is kept too.
    // This query runs outside call, without a savepoint, so a DbError from it ends the load
    // instead of costing one line.
    const QString code = r.rowCount() && !r.isNull(0, 0) ? r.value(0, 0).toString() : ws;
    d->dealers.insert(ws, code);
    return code;
}

// Handles one line of an error file. Header and trailer are only logged; a D1 line is matched to
// its claim, its messages are stored under that claim, and the same content is logged. In a
// simulation the log is written but no claim is looked for.
void ClaimResultReader::Impl::errorFile(const ClaimRecord &r, const QString &type)
{
    if (type == QLatin1String("H1")) {
        log(QStringLiteral("Begin:") + text(r, 13, 30));
        log(QStringLiteral("Record Count:") + text(r, 44, 7));
        return;
    }
    if (type == QLatin1String("E1")) {
        log(QStringLiteral("End:") + text(r, 13, 30));
        return;
    }
    if (type != QLatin1String("D1")) {
        skipped(QStringLiteral("kayıt tipi \"%1\" tanınmadı, satır atlandı").arg(type));
        return;
    }
    const QString ws = text(r, 18, 4).trimmed(), seq = text(r, 22, 4), sub = text(r, 26, 1);
    const QString lineId = text(r, 29, 2);
    const int recipient = q.m_opt.recipient;

    // A null that keeps its type for the server call. It also stays null when the search itself
    // fails, and the messages are then still sent, without a claim.
    QVariant claim = QVariant(QMetaType(QMetaType::Double));
    if (writing()) {
        PgResult res;
        if (call(QStringLiteral("SELECT * FROM SP_UPD_CCLAIM_ERROR(:W, :S, :U, :Y)"),
                 {{QStringLiteral("W"), ws}, {QStringLiteral("S"), seq}, {QStringLiteral("U"), sub},
                  {QStringLiteral("Y"), recipient}},
                 &res, QStringLiteral("Error:") + ws + u'/' + seq + u'/' + sub)) {
            // The first column tells how many claims matched. Exactly one passes without a
            // message; another count is reported in one of the two ways below.
            const int count = res.value(0, 0).toInt();
            // Campaign records name no manufacturer claim: their count is told, not held
            // against the load.
            static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
            const bool campaign = lineId == QLatin1String("EB") || digits.match(lineId).hasMatch();
            const QString what = QStringLiteral(" Error:") + QStringList{ws, seq, sub, QString::number(count)}.join(u'/')
                                 + QStringLiteral(" record found");
            if (count != 1 && campaign) skipped(what);
            else if (count != 1) {
                notStored(what);
                claimNotFound(QStringList{ws, seq, sub}.join(u'/'), count);
            }
            // One claim: the messages are its own. None or several: they go to the first claim
            // of that sequence number and recipient, or to no claim.
            claim = res.value(0, 2);
        }
    }

    // Where the error pairs begin depends on the line id: for a comment line (X) the text takes
    // 31-72 and the pairs start at 73. Commas join each branch into one statement; a semicolon in
    // their place would break the else chain. A line id that is not listed reads its pairs from
    // 75, gets no label in the log and is given page "00".
    int start = 75;
    QString pageText = text(r, 27, 2);
    QString label, value;
    if (lineId == QLatin1String("EA")) start = 38, label = QStringLiteral(" Claim Type  :"), value = text(r, 31, 1);
    else if (lineId == QLatin1String("HA")) start = 74, label = QStringLiteral(" Chasis      :"), value = text(r, 31, 17);
    else if (lineId == QLatin1String("HB")) start = 54, label = QStringLiteral(" Pos. Code   :"), value = text(r, 31, 6);
    else if (lineId.startsWith(u'L')) start = 52, label = QStringLiteral(" Labor Code   :"), value = text(r, 31, 6);
    else if (lineId.startsWith(u'P')) start = 55, label = QStringLiteral(" Parts Number:"), value = text(r, 31, 6);
    else if (lineId.startsWith(u'X')) start = 73, label = QStringLiteral(" Comment     :"), value = text(r, 31, 42);
    else if (lineId == QLatin1String("EB")) start = 32, label = QStringLiteral(" Claim Type  :"), value = text(r, 31, 1);
    else pageText = QStringLiteral("00");
    // Read in both passes, so a page that is no number refuses the file. For an unlisted line id
    // the page passed on below is 0, whatever this field holds.
    const int page = int(number(r, 27, 2, QStringLiteral("Page")));
    const ErrorPairs pairs = ReadErrorPairs(r, start);

    // The messages go to the one claim of that dealer, sequence, sub-sequence and recipient.
    LogErrors(recipient, ws, seq, pageText == QLatin1String("00") ? 0 : page, pageText, lineId, pairs, claim);

    log(QStringLiteral("Error"));
    log(QStringLiteral(" Bayi Kod    :") + ws);
    log((lineId == QLatin1String("EB") ? QStringLiteral(" Campanign No:") : QStringLiteral(" Sequence No :")) + seq + u'/' + sub);
    if (!label.isEmpty()) {
        log(label + value);
        log(QStringLiteral(" Line Id/Page:") + lineId + u'/' + pageText);
    }
    log(QStringLiteral(" Hatalar     :") + JoinErrorPairs(pairs));
}

void ClaimResultReader::Impl::LogErrors(int recipient, const QString &ws, const QString &seq, int page,
                                        const QString &pageText, const QString &lineId, const ErrorPairs &pairs,
                                        const QVariant &claim)
{
    // The first pair decides: when it is blank nothing is stored, even if a later pair is filled.
    // The test comes before dealerOf, so the server is not asked for a dealer that is not needed.
    if (!writing() || (pairs[0].code.trimmed().isEmpty() && pairs[0].message.trimmed().isEmpty())) return;
    QVariantMap p{{QStringLiteral("B"), q.dealerOf(ws)}, {QStringLiteral("N"), claim}, {QStringLiteral("W"), ws},
                  {QStringLiteral("Y"), recipient}, {QStringLiteral("S"), seq}, {QStringLiteral("P"), page},
                  {QStringLiteral("L"), lineId}};
    // Fills C1, M1 to C6, M6; these names must match the placeholders in the SQL below.
    for (int k = 0; k < 6; ++k) {
        p.insert(QStringLiteral("C%1").arg(k + 1), pairs[k].code);
        p.insert(QStringLiteral("M%1").arg(k + 1), pairs[k].message);
    }
    call(QStringLiteral("SELECT * FROM SP_INS_CCLAIMMSG(:B, :N, :W, :Y, :S, :P, :L, :C1, :M1, :C2, :M2, :C3, :M3, "
                        ":C4, :M4, :C5, :M5, :C6, :M6)"),
         p, nullptr,
         QStringLiteral("Error Msg:") + QStringList{ws, seq, pageText, lineId, pairs[0].code + u':' + pairs[0].message}.join(u'/'));
}

// Handles one line of a result file. A header record (H) updates the claim, labour (L) and part
// (P) records update its lines, and an explanation is only logged. Only the kind "Claim" is
// stored: the campaign records HS, LS and PS go through the same decoding and logging, so an
// unreadable amount in one of them refuses the file as well.
void ClaimResultReader::Impl::resultFile(const ClaimRecord &r, const QString &type)
{
    if (type == QLatin1String("H1")) {
        log(QStringLiteral("Distributor:") + text(r, 7, 4));
        log(QStringLiteral("Record Count:") + text(r, 58, 7));
        return;
    }
    if (type == QLatin1String("E1")) {
        log(QStringLiteral("End:") + text(r, 13, 3));
        return;
    }
    if (type != QLatin1String("D1")) {
        skipped(QStringLiteral("kayıt tipi \"%1\" tanınmadı, satır atlandı").arg(type));
        return;
    }
    const QString rt = text(r, 13, 2).trimmed();
    QString kind;
    if (rt == QLatin1String("HS") || rt == QLatin1String("LS") || rt == QLatin1String("PS")) kind = QStringLiteral("Campaign");
    else if (rt == QLatin1String("H") || rt == QLatin1String("L") || rt == QLatin1String("P")) kind = QStringLiteral("Claim");
    else if (rt.size() == 2 && rt.at(0) == u'X' && rt.at(1) >= u'A' && rt.at(1) <= u'G') kind = QStringLiteral("Explanation");
    else kind = QStringLiteral("Uknown");
    // The spelling "Uknown" is compared in the branches below, so it must be changed in all places
    // or in none. Those tests keep a type such as "HZ" out of the header branch although it starts
    // with H.
    log(kind);
    if (kind == QLatin1String("Uknown")) skipped(QStringLiteral("kayıt türü \"%1\" tanınmadı, satır atlandı").arg(rt));
    const QString ws = text(r, 19, 4).trimmed(), seq = text(r, 23, 4), sub = text(r, 27, 1);
    const QString pageText = text(r, 28, 2), lineId = text(r, 30, 2);
    const int recipient = q.m_opt.recipient;
    const bool isClaim = kind == QLatin1String("Claim");

    if (rt.startsWith(u'H') && kind != QLatin1String("Uknown")) {
        const QString chassis = text(r, 34, 17);
        const QDate repair = date(r, 52, 6, QStringLiteral("Tamir Tarihi"));
        const QString kmText = text(r, 58, 6), soldText = text(r, 65, 6);
        const QString rfc = text(r, 88, 5);
        static const char *const names[] = {"lcb", "pcb", "lap", "pap", "tap", "lda", "pda", "tda"};
        double a[8];
        // Eight amounts of 10 bytes in a row: lcb at 103-112, pcb at 113-122 and so on to tda at
        // 173-182. Each must be there in full, so a header line that ends earlier refuses the
        // file. Their order is also that of A0 to A7 in the server call.
        for (int i = 0; i < 8; ++i)
            a[i] = amount(r, 103 + 10 * i, 10, QStringLiteral("Tutar %1 (%2-%3)").arg(QLatin1String(names[i])).arg(103 + 10 * i).arg(112 + 10 * i));
        const QString reason = text(r, 183, 2), jud = text(r, 187, 2), reasons = text(r, 189, 16), deadline = text(r, 205, 4);
        const int lRatio = int(number(r, 185, 1, QStringLiteral("İşçilik Oranı")));
        const int pRatio = int(number(r, 186, 1, QStringLiteral("Parça Oranı")));
        // Kept for the L and P records that follow: no date is read from them, and they are stored
        // under this one. A header must therefore come before its lines.
        lastRepair = repair;
        log(QStringLiteral("Bayi Kod    :") + ws);
        log(QStringLiteral("Sequence No :") + seq + u'/' + sub);
        log(QStringLiteral("  Chasis No/Fd/Km/Sold:") + QStringList{chassis, text(r, 52, 6), kmText, soldText}.join(u'/'));
        log(QStringLiteral("  Page/Line Id:") + pageText + u'/' + lineId);
        log(QStringLiteral("  lcb:%1 lap:%2 lda:%3 pcb:%4 pap:%5 pda:%6")
                .arg(a[0]).arg(a[2]).arg(a[5]).arg(a[1]).arg(a[3]).arg(a[6]));
        // This number is only logged; the server call gets dealer code, sequence, sub-sequence,
        // recipient and repair date instead. When a year is chosen, a dealer code that is neither
        // digits nor "KP" refuses the file here.
        if (q.m_opt.year > 0)
            log(QStringLiteral("  Claim No:") + QString::number(claimNo(q.m_opt.year, ws, recipient, seq), 'f', 0));
        if (isClaim && writing()) {
            PgResult res;
            QVariantMap p{{QStringLiteral("W"), ws}, {QStringLiteral("S"), seq}, {QStringLiteral("U"), sub},
                          {QStringLiteral("Y"), recipient}, {QStringLiteral("D"), repair.isValid() ? QVariant(repair) : QVariant(QMetaType(QMetaType::QDate))},
                          {QStringLiteral("RC"), reason}, {QStringLiteral("LR"), lRatio}, {QStringLiteral("PR"), pRatio},
                          {QStringLiteral("J"), jud}, {QStringLiteral("RS"), reasons}, {QStringLiteral("DL"), deadline},
                          {QStringLiteral("RF"), rfc}};
            // tap and tda go to the server as A4 and A7, though the log line above leaves them
            // out.
            for (int i = 0; i < 8; ++i) p.insert(QStringLiteral("A%1").arg(i), a[i]);
            // The count is looked at only when the call succeeded, since a failed call has already
            // been noted and leaves res empty. A count of 0 means that the claim was not found.
            if (call(QStringLiteral("SELECT * FROM SP_UPD_CCLAIM_RESULT(:W, :S, :U, :Y, :D, :A0, :A1, :A2, :A3, :A4, :A5, "
                                    ":A6, :A7, :RC, :LR, :PR, :J, :RS, :DL, :RF)"),
                     p, &res, QStringLiteral("Error:") + QStringList{ws, seq, text(r, 52, 6), pageText, rt}.join(u'/'))
                && res.value(0, 0).toInt() == 0) {
                const QString key = QStringList{ws, seq, sub, text(r, 52, 6)}.join(u'/');
                notStored(QStringLiteral("Error:") + key + QStringLiteral(" claim not found"));
                claimNotFound(key, 0);
            }
        }
        return;
    }
    if ((rt.startsWith(u'L') || rt.startsWith(u'P')) && kind != QLatin1String("Uknown")) {
        const bool labour = rt.startsWith(u'L');
        // Only logged: the server is given the page and the line id of the item, not its code.
        const QString code = labour ? text(r, 32, 8) : text(r, 32, 10);
        const double cb = amount(r, 52, 10, QStringLiteral("Charge Back (52-61)"));
        const double ap = amount(r, 62, 10, QStringLiteral("Approved (62-71)"));
        const double da = amount(r, 72, 10, QStringLiteral("Disapproved (72-81)"));
        const int page = int(number(r, 28, 2, QStringLiteral("Page")));
        log((labour ? QStringLiteral("İşçilik  :") : QStringLiteral("Parça    :")) + rt + u' ' + lineId + u' ' + code
            + QStringLiteral(" cb:%1 ap:%2 da:%3").arg(cb).arg(ap).arg(da));
        if (isClaim && writing()) {
            PgResult res;
            if (call(QStringLiteral("SELECT * FROM SP_UPD_CCLAIMI_RESULT(:W, :S, :U, :Y, :D, :PG, :L, :CB, :AP, :DA)"),
                     {{QStringLiteral("W"), ws}, {QStringLiteral("S"), seq}, {QStringLiteral("U"), sub},
                      {QStringLiteral("Y"), recipient},
                      {QStringLiteral("D"), lastRepair.isValid() ? QVariant(lastRepair) : QVariant(QMetaType(QMetaType::QDate))},
                      {QStringLiteral("PG"), page}, {QStringLiteral("L"), lineId}, {QStringLiteral("CB"), cb},
                      {QStringLiteral("AP"), ap}, {QStringLiteral("DA"), da}},
                     &res,
                     QStringLiteral("Error:") + QStringList{ws, seq, lastRepair.toString(QStringLiteral("yyMMdd")), pageText, lineId}.join(u'/'))) {
                // No claim, or a claim without a line of that page and line id: the amounts
                // of the record are not stored.
                const int changed = res.value(0, 0).toInt();
                // A negative result stands for a claim that was not found, 0 for a claim without
                // such a line. The file's line counts as lost in both cases, but only the first
                // adds the claim to the list of those not found.
                if (changed < 0) {
                    notStored(QStringLiteral("Error:") + QStringList{ws, seq, sub, pageText, lineId}.join(u'/')
                              + QStringLiteral(" claim not found"));
                    claimNotFound(QStringList{ws, seq, sub, lastRepair.toString(QStringLiteral("yyMMdd"))}.join(u'/'), 0);
                }
                else if (changed == 0)
                    notStored(QStringLiteral("Error:") + QStringList{ws, seq, sub, pageText, lineId}.join(u'/')
                              + QStringLiteral(" line not found"));
            }
        }
        return;
    }
    if (kind == QLatin1String("Explanation")) log(QStringLiteral("Açıklama :") + rt + u' ' + text(r, 15, 42));
}

// Handles one line of a claim file. A claim is spread over several lines: EA or EB opens it, HA
// brings the vehicle and the dates, HB stores it with what was gathered, and the L, P and X lines
// then go to the claim number that HB left in currentClaim. A line out of that order is reported
// as not stored or takes the values of an earlier record.
void ClaimResultReader::Impl::historyLine(const ClaimRecord &r, const QString &type)
{
    const int recipient = q.m_opt.recipient;
    if (type == QLatin1String("H1")) {
        log(QStringLiteral("Distributor:") + text(r, 7, 4));
        log(QStringLiteral("Record Count:") + text(r, 43, 7));
        return;
    }
    // For recipient 2 the record type is not looked at beyond H1, and the other lines are read by
    // their line id alone. For every recipient, a line id that fits none of the branches below
    // passes without a message.
    if (recipient != 2) {
        if (type == QLatin1String("E1")) {
            log(QStringLiteral("End:") + text(r, 13, 3));
            return;
        }
        if (type != QLatin1String("D1")) {
            skipped(QStringLiteral("kayıt tipi \"%1\" tanınmadı, satır atlandı").arg(type));
            return;
        }
    }
    const QString lineId = text(r, 29, 2).trimmed();
    const QString ws = text(r, 18, 4).trimmed(), seq = text(r, 22, 4), sub = text(r, 26, 1);
    const int page = int(number(r, 27, 2, QStringLiteral("Page")));
    if (lineId == QLatin1String("EA") || lineId == QLatin1String("EB")) {
        // A page's repeated "EA" does not start a new claim.
        if (page > 1 && lineId == QLatin1String("EA")) return;
        claimType = text(r, 31, 1);
        log(lineId == QLatin1String("EA") ? QStringLiteral("Warranty Claim") : QStringLiteral("Service Campaign"));
        log(QStringLiteral("Claim Type  :") + claimType);
        // Without these resets, the lines of a claim whose HB does not come would be added to the
        // claim before it, explanations would be numbered on from that claim, and a shortened
        // labour code would be compared with another claim's.
        expCount = 0;
        currentClaim = -1;
        prevLabour8.clear();
        return;
    }
    if (lineId == QLatin1String("HA")) {
        sase = text(r, 31, 17).trimmed();
        repairText = text(r, 49, 6);
        repair = date(r, 49, 6, QStringLiteral("Tamir Tarihi"));
        kmText = text(r, 55, 6);
        km = number(r, 55, 6, QStringLiteral("Km"));
        soldText = text(r, 62, 6);
        sold = soldDate(r, 62, 6, QStringLiteral("Satış Tarihi"));
        // The year of the file's claims: 2000 + yy of the repair date, also of "000000".
        if (recipient == 2) {
            // date() above accepts blanks and "000000" as no date, but the year needs two digits:
            // "240315" gives 2024, "000000" gives 2000, and blanks refuse the file. For other
            // recipients the chosen year stays in use.
            static const QRegularExpression yy(QStringLiteral("^[0-9]{2}"));
            if (!yy.match(repairText).hasMatch()) bad(QStringLiteral("Tamir Tarihi"), repairText.trimmed());
            year = 2000 + repairText.left(2).toInt();
        }
        log(QStringLiteral("  Chasis No/Fd/Km/Sold:") + QStringList{sase, repairText, kmText, soldText}.join(u'/'));
        return;
    }
    if (lineId == QLatin1String("HB")) {
        const QString pos = text(r, 31, 6), a = text(r, 37, 2).trimmed(), b = text(r, 39, 2).trimmed(),
                      c = text(r, 41, 1).trimmed();
        log(QStringLiteral("  Pos.Code/A/B/C:") + QStringList{pos, a, b, c}.join(u'/'));
        currentClaim = -1;   // the lines that follow go to this claim or to none
        // year starts at 0 only for recipient 2; for the others loadHistory has already insisted
        // on a chosen year.
        if (year < 1) {
            // Only before the first vehicle record of a file without a chosen year.
            notStored(QStringLiteral("Error:") + QStringList{ws, seq, sub}.join(u'/')
                      + QStringLiteral(" yıl yok (önce HA kaydı gelmeli), claim yazılmadı"));
            return;
        }
        const double no = claimNo(year, ws, recipient, seq);
        log(QStringLiteral("  Claim No:") + QString::number(no, 'f', 0));
        if (!writing()) return;
        // Kept in Impl because the L, P and X lines of this claim are stored under the same
        // dealer.
        dealer = q.dealerOf(ws);
        // With "2024" in FirmYearText this is (24 * 10000 + 9999) * 10000 = 2499990000.
        const double handBase = (FirmYearText.mid(2, 2).toDouble() * 10000 + 9999) * 10000;
        const auto nullDate = [](const QDate &dt) { return dt.isValid() ? QVariant(dt) : QVariant(QMetaType(QMetaType::QDate)); };
        PgResult res;
        // The lines that follow go to the number the server returns, which need not be the one
        // worked out above. When the call fails currentClaim stays -1, and each item and
        // explanation line of the claim is then reported as not stored.
        if (call(QStringLiteral("SELECT * FROM SP_INS_CCLAIM_HISTORY(:B, :N, :H, :Y, :YIL, :S, :U, :SASE, :TR, :SOLD, "
                                ":KM, :G, :A, :BK, :C, :R)"),
                 {{QStringLiteral("B"), dealer}, {QStringLiteral("N"), no}, {QStringLiteral("H"), handBase},
                  {QStringLiteral("Y"), recipient}, {QStringLiteral("YIL"), year}, {QStringLiteral("S"), seq},
                  {QStringLiteral("U"), sub}, {QStringLiteral("SASE"), sase}, {QStringLiteral("TR"), nullDate(repair)},
                  {QStringLiteral("SOLD"), nullDate(sold)}, {QStringLiteral("KM"), km}, {QStringLiteral("G"), claimType.trimmed()},
                  {QStringLiteral("A"), a}, {QStringLiteral("BK"), b}, {QStringLiteral("C"), c},
                  {QStringLiteral("R"), q.m_opt.correction}},
                 &res, QStringLiteral("Error:") + QStringList{ws, seq, sub}.join(u'/')))
            currentClaim = res.value(0, 0).toDouble();
        return;
    }
    if (lineId.startsWith(u'L') || lineId.startsWith(u'P')) {
        const bool labour = lineId.startsWith(u'L');
        QString code = labour ? text(r, 31, 8) : text(r, 31, 10);
        // A labour code takes 8 bytes (31-38) and a part code 10 (31-40), so the quantity stands
        // at 39 or at 41.
        const double qty = number(r, labour ? 39 : 41, 2, QStringLiteral("Miktar"));
        const QString main = labour ? QString() : text(r, 43, 1);
        if (labour) {
            // Six blanks and two characters: a code whose first 8 characters repeat the
            // previous labour line's, followed by its last two. Only a previous code shorter
            // than 8 characters tells what the code was (that same code); a longer one may
            // have had 8, 9, 10 or more characters, so the field is kept as it stands.
            const bool shortened = code.startsWith(QStringLiteral("      ")) && !code.trimmed().isEmpty();
            // After "AB123" the field "      23" is read as "AB123" again. After "ABCDEFGH" the
            // field "      GH" is kept with its six leading blanks, and only blanks at its end are
            // cut. A shortened line leaves prevLabour8 alone, so several in a row are compared
            // with the same full code.
            if (!shortened) {
                prevLabour8 = code.trimmed();
                code = code.trimmed();
            } else if (!prevLabour8.isEmpty() && prevLabour8.size() < 8 && prevLabour8.endsWith(code.trimmed())) {
                code = prevLabour8;
            } else {
                while (code.endsWith(u' ')) code.chop(1);
            }
        } else {
            code = code.trimmed();
        }
        log((labour ? QStringLiteral("  İşçilik  :") : QStringLiteral("  Parça    :")) + lineId + u' ' + code + u' '
            + QString::number(qty) + (labour ? QString() : u' ' + main));
        // The fields that can refuse the file have been read by this point, so the first pass has
        // checked them.
        if (!writing()) return;
        if (currentClaim < 0) {
            notStored(QStringLiteral("Error:") + QStringList{ws, seq, sub, QString::number(page), lineId}.join(u'/')
                      + QStringLiteral(" claim yazılmadı, kalem de yazılmadı"));
            return;
        }
        // Type 1 is a labour line and 2 a part. The mark "X" is passed on for a part only; in
        // other cases "-" is sent.
        call(QStringLiteral("SELECT * FROM SP_INS_CCLAIMI_HISTORY(:B, :N, :T, :K, :Q, :PG, :L, :ANA)"),
             {{QStringLiteral("B"), dealer}, {QStringLiteral("N"), currentClaim}, {QStringLiteral("T"), labour ? 1 : 2},
              {QStringLiteral("K"), code}, {QStringLiteral("Q"), qty}, {QStringLiteral("PG"), page},
              {QStringLiteral("L"), lineId},
              {QStringLiteral("ANA"), !labour && main == QLatin1String("X") ? QStringLiteral("X") : QStringLiteral("-")}},
             nullptr, QStringLiteral("Error:") + QStringList{ws, seq, sub, QString::number(page), lineId}.join(u'/'));
        return;
    }
    if (lineId.startsWith(u'X')) {
        const QString t = text(r, 31, 42).trimmed();
        log(QStringLiteral("  Açıklama :") + t);
        ++expCount;
        if (!writing()) return;
        if (currentClaim < 0) {
            notStored(QStringLiteral("Error:") + QStringList{ws, seq, sub, lineId}.join(u'/')
                      + QStringLiteral(" claim yazılmadı, açıklama da yazılmadı"));
            return;
        }
        // The first three explanations of a claim are sent as numbers 1, 2 and 3; a fourth or
        // later one is sent as number 3 again.
        call(QStringLiteral("SELECT * FROM SP_UPD_CCLAIM_HISTORY_EXP(:B, :N, :E, :T)"),
             {{QStringLiteral("B"), dealer}, {QStringLiteral("N"), currentClaim}, {QStringLiteral("E"), std::min(expCount, 3)},
              {QStringLiteral("T"), t}},
             nullptr, QStringLiteral("Error:") + QStringList{ws, seq, sub, lineId}.join(u'/'));
    }
}

// Walks the lines once, in the mode that check sets. runBoth calls it twice on the same object, so
// state that decides where a line goes must be reset here; otherwise the second pass would begin
// with what the end of the first one left behind.
void ClaimResultReader::Impl::run(const ClaimRecords &lines, bool history)
{
    // A claim file of recipient 2 takes its year from its own HA records, so a year chosen in the
    // options is not used for it.
    year = history && q.m_opt.recipient == 2 ? 0 : q.m_opt.year;
    currentClaim = -1;
    lostLines.clear();
    missingClaims.clear();
    lastRepair = {};
    const int last = int(lines.size()) - 1;
    for (int i = 0; i < lines.size(); ++i) {
        lineNo = i + 1;
        // Told in the second pass only, at every tenth line. Both numbers are indexes from 0, so
        // the last line itself is told only when its index is a multiple of 10.
        if (!check && q.progress && i % 10 == 0) q.progress(i, last);
        const ClaimRecord &r = lines[i];
        // A line whose file id does not fit the kind of load is named in the error log and passed
        // over; a blank line is passed over without a message.
        const QString fileId = text(r, 1, 6), type = text(r, 11, 2);
        if (history) {
            if (fileId == QLatin1String("GDM001")) historyLine(r, type);
            else if (!r.trimmed().isEmpty()) skipped(QStringLiteral("GDM001 satırı değil, atlandı"));
        } else if (fileId == QLatin1String("GMD104")) {
            errorFile(r, type);
        } else if (fileId == QLatin1String("GMD101")) {
            resultFile(r, type);
        } else if (!r.trimmed().isEmpty()) {
            skipped(QStringLiteral("GMD101 ya da GMD104 satırı değil, atlandı"));
        }
    }
}

namespace {
// True when the file holds at least one record of the kind the reader reads: a file of
// another kind, an empty one or random bytes is refused before anything is read.
bool holdsRecords(const ClaimRecords &lines, bool history)
{
    for (const ClaimRecord &r : lines) {
        const QByteArray id = r.left(6), type = r.mid(10, 2);
        // In a claim file the id is enough, since historyLine reads lines of recipient 2 without
        // regard to their type. A result or error file must show an H1, D1 or E1 record as well.
        if (history ? id == "GDM001" : (id == "GMD101" || id == "GMD104"))
            if (history || type == "H1" || type == "D1" || type == "E1") return true;
    }
    return false;
}

// Checks the file and then loads it, for both public methods. False means the file was refused,
// with the reason in failure, before anything was sent to the server. True means it was read
// through, though single lines may still have been lost; those are in lostLines.
bool runBoth(ClaimResultReader::Impl *d, PgConnection &db, bool simulate, const ClaimRecords &lines, bool history,
             QString &failure)
{
    if (!holdsRecords(lines, history)) {
        failure = lines.isEmpty() || std::all_of(lines.begin(), lines.end(), [](const ClaimRecord &r) { return r.trimmed().isEmpty(); })
                      ? QStringLiteral("Dosya boş. Dosyadan hiçbir kayıt yazılmadı.")
                  : history ? QStringLiteral("Dosya bir claim dosyası (GDM001) değil. Dosyadan hiçbir kayıt yazılmadı.")
                            : QStringLiteral("Dosya bir sonuç (GMD101) ya da hata (GMD104) dosyası değil. Dosyadan hiçbir kayıt yazılmadı.");
        return false;
    }
    d->check = true;
    try {
        d->run(lines, history);
    } catch (const FormatError &e) {
        failure = QStringLiteral("Satır %1: %2 okunamadı%3: \"%4\". Dosyadan hiçbir kayıt yazılmadı.")
                      .arg(e.line)
                      .arg(e.field, e.cut ? QStringLiteral(" (satır bu alandan önce bitiyor)") : QString(), e.text);
        return false;
    }
    // A result file ends with its trailer: without it the file was cut short.
    if (!history) {
        // Only GMD101 lines are looked at, so blank lines after the trailer do not matter, and a
        // file that holds only GMD104 lines is not held to this rule. The index counts from 0,
        // hence the + 1 in the message.
        int lastResult = -1;
        for (int i = 0; i < lines.size(); ++i)
            if (lines[i].startsWith("GMD101")) lastResult = i;
        if (lastResult >= 0 && lines[lastResult].mid(10, 2) != "E1") {
            failure = QStringLiteral("Satır %1: dosyanın son kaydı (E1) yok, dosya eksik. Dosyadan hiçbir kayıt yazılmadı.")
                          .arg(lastResult + 1);
            return false;
        }
    }
    d->check = false;
    // A simulation needs the second pass too, because the first one logs nothing.
    if (simulate) {
        d->run(lines, history);
    } else {
        // Server errors on single records are handled inside call, so the commit also follows a
        // load that lost some lines. An exception that leaves run skips the commit.
        Transaction tx(db);
        d->run(lines, history);
        tx.commit();
    }
    return true;
}

// "Dosyanın N satırı yazılamadı (satır a, b, ...)": every line when limit is 0, else the
// first limit lines and "...".
QString lostLinesText(const QList<int> &lost, int limit)
{
    QStringList numbers;
    // With 12 lost lines and a limit of 10, the text gives the count 12, lists ten numbers and
    // ends the list with "...".
    for (int i = 0; i < lost.size() && (limit == 0 || i < limit); ++i) numbers << QString::number(lost[i]);
    if (limit > 0 && lost.size() > limit) numbers << QStringLiteral("...");
    return QStringLiteral("Dosyanın %1 satırı yazılamadı (satır %2).").arg(lost.size()).arg(numbers.join(QStringLiteral(", ")));
}
}   // namespace

// Reads a result or error file. It returns false only when the file or the options were refused;
// when lines were lost it still returns true, and m_endMessage tells which lines and claims were
// left out.
bool ClaimResultReader::readResultOrError(const ClaimRecords &lines)
{
    m_log.clear();
    m_errors.clear();
    m_failure.clear();
    m_endMessage.clear();
    if (m_opt.recipient <= 0) {
        m_failure = QStringLiteral("Lütfen Claim yerini doğru seçiniz!");
        return false;
    }
    if (!runBoth(d, m_db, m_opt.simulate, lines, false, m_failure)) return false;
    // The file is read through: what matched is stored. The lines that were not, and the
    // claims they named, end the error log and the message.
    if (d->lostLines.isEmpty()) return true;
    QString claims;
    if (!d->missingClaims.isEmpty()) {
        QStringList names;
        for (const auto &m : std::as_const(d->missingClaims)) names << QStringLiteral("%1 (%2 kayıt)").arg(m.first).arg(m.second);
        claims = QStringLiteral(" Bulunamayan claimler: ") + names.join(QStringLiteral(", ")) + u'.';
    }
    const QString rest = QStringLiteral(" Dosyanın diğer kayıtları yazıldı.");
    // The error log gets the number of every lost line, the end message only the first ten.
    m_errors << lostLinesText(d->lostLines, 0) + claims + rest;
    m_endMessage = lostLinesText(d->lostLines, 10) + claims + rest + QStringLiteral(" Ayrıntılar hata listesinde.");
    return true;
}

// Reads a claim file. Unlike readResultOrError it also returns false when only some lines were
// lost. Outside a simulation the other records are committed by then, so false alone does not mean
// that nothing was stored; m_failure tells the cases apart.
bool ClaimResultReader::loadHistory(const ClaimRecords &lines)
{
    m_log.clear();
    m_errors.clear();
    m_failure.clear();
    m_endMessage.clear();
    if (m_opt.recipient <= 0) {
        m_failure = QStringLiteral("Lütfen Claim yerini doğru seçiniz!");
        return false;
    }
    // Recipient 2 is let through without a chosen year, since historyLine takes it from the repair
    // date.
    if (m_opt.recipient != 2 && m_opt.year <= 0) {
        m_failure = QStringLiteral("Lütfen dosya yılını seçiniz!");
        return false;
    }
    if (!runBoth(d, m_db, m_opt.simulate, lines, true, m_failure)) return false;
    if (d->lostLines.isEmpty()) return true;
    m_failure = lostLinesText(d->lostLines, 10) + QStringLiteral(" Ayrıntılar hata listesinde.");
    return false;
}
