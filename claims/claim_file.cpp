#include "claims/claim_file.h"

#include "core/db/pg_connection.h"

#include <QHash>
#include <cstring>
#include <libpq-fe.h>
#include <vector>

QString NextClaimSequence(const QString &seq)
{
    if (seq.isEmpty()) return QStringLiteral("A001");
    const QChar letter = seq.at(0);
    bool ok = false;
    int n = seq.mid(1, 3).toInt(&ok);
    if (!ok) n = 0;
    if (n >= 999) return QString(QChar(letter.unicode() + 1)) + QStringLiteral("001");
    return QString(letter) + QString::number(n + 1).rightJustified(3, QLatin1Char('0'));
}

QString NextLineId(const QString &id)
{
    if (id.isEmpty()) return QStringLiteral("AA");
    const QChar first = id.at(0);
    QChar second = id.size() > 1 ? QChar(id.at(1).unicode() + 1) : QChar(u'A');
    QString next = QString(first) + second;
    if (next == QLatin1String("PI")) next = QStringLiteral("PJ");
    return next;
}

namespace {

// One fetched value of a text-format result.
struct Cell {
    const pg_result *res;
    int row;
    bool null(int c) const { return PQgetisnull(res, row, c); }
    QString text(int c) const { return QString::fromUtf8(PQgetvalue(res, row, c), PQgetlength(res, row, c)); }
    QByteArray raw(int c) const { return QByteArray(PQgetvalue(res, row, c), PQgetlength(res, row, c)); }
    double number(int c) const { return null(c) ? 0.0 : std::strtod(PQgetvalue(res, row, c), nullptr); }
    int integer(int c) const { return null(c) ? 0 : std::atoi(PQgetvalue(res, row, c)); }
    // A timestamp or date as the date it names; null stays an invalid date.
    QVariant date(int c) const
    {
        if (null(c) || PQgetlength(res, row, c) < 10) return QVariant(QMetaType(QMetaType::QDate));
        const char *v = PQgetvalue(res, row, c);
        const auto num = [v](int at, int len) {
            int n = 0;
            for (int i = 0; i < len; ++i) n = n * 10 + (v[at + i] - '0');
            return n;
        };
        return QDate(num(0, 4), num(5, 2), num(8, 2));
    }
};

void fetch(PgConnection &db, const QString &sql, const QVariantMap &params, const std::function<void(const Cell &)> &row)
{
    db.fetchRows(sql, params, 0, [](const QVector<ColumnInfo> &, bool) { return false; },
                 [&row](const pg_result *res, int r) { row(Cell{res, r}); });
}

// Elements of a text array literal for a bound parameter.
void appendArrayText(QString &out, const QString &value)
{
    if (out.size() > 1) out += QLatin1Char(',');
    out += QLatin1Char('"');
    for (const QChar c : value) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\')) out += QLatin1Char('\\');
        out += c;
    }
    out += QLatin1Char('"');
}
void appendArrayRaw(QString &out, const QString &value)
{
    if (out.size() > 1) out += QLatin1Char(',');
    out += value;
}

QByteArray ymdOrZero(const QVariant &d) { return YyMmDd(d); }

// Array literals for bound parameters, one per column, built as bytes.
struct Arrays {
    explicit Arrays(int n) : cols(n, QByteArray("{")) {}
    std::vector<QByteArray> cols;
    void sep(int c)
    {
        if (cols[size_t(c)].size() > 1) cols[size_t(c)] += ',';
    }
    void raw(int c, const QByteArray &v)
    {
        sep(c);
        cols[size_t(c)] += v;
    }
    void text(int c, const QByteArray &v)
    {
        sep(c);
        QByteArray &o = cols[size_t(c)];
        o += '"';
        for (const char ch : v) {
            if (ch == '"' || ch == '\\') o += '\\';
            o += ch;
        }
        o += '"';
    }
    QString take(int c) { return QString::fromUtf8(cols[size_t(c)] + '}'); }
};

// The first or last n characters of a UTF-8 text.
QByteArray leftChars(const QByteArray &utf8, int n)
{
    bool ascii = true;
    for (const char c : utf8)
        if (uchar(c) >= 0x80) { ascii = false; break; }
    return ascii ? utf8.left(n) : QString::fromUtf8(utf8).left(n).toUtf8();
}
QByteArray rightChars(const QByteArray &utf8, int n)
{
    bool ascii = true;
    for (const char c : utf8)
        if (uchar(c) >= 0x80) { ascii = false; break; }
    return ascii ? utf8.right(n) : QString::fromUtf8(utf8).right(n).toUtf8();
}

}   // namespace

// Texts stay as the server sent them (UTF-8) until they are written.
struct ClaimFileBuilder::Claim {
    QByteArray bayi, claimNo, dealerCode, sase, garTip, operKod, aKod, bKod, rfcSeq, seqNo, subSeq;
    QByteArray repairRaw;   // the stored repair date, compared as stored
    QVariant repair, delivery, partDate;
    double km = 0, parKm = 0;
    QByteArray exp[3];
};

struct ClaimFileBuilder::Line {
    QByteArray bayi, claimNo, kod, ad, ana;
    int hataNo = 0, type = 0, siraNo = 0;
    double quantity = 0, cost = 0;
};

ClaimFileBuilder::ClaimFileBuilder(PgConnection &connection, ClaimFileSettings settings)
    : m_db(connection), m_set(std::move(settings))
{
}

bool ClaimFileBuilder::isShortLayoutRecipient(PgConnection &connection, int recipient)
{
    const PgResult r = connection.exec(
        QStringLiteral("SELECT CC_AD FROM CLKODTIP WHERE CC_TIP = 12 AND CC_KOD = :K"), {{QStringLiteral("K"), QString::number(recipient)}});
    return r.rowCount() > 0 && r.value(0, 0).toString().trimmed() == QLatin1String("QUVAR");
}

void ClaimFileBuilder::build(const ClaimFileRequest &request)
{
    m_records.clear();
    m_claims = 0;
    m_short = request.shortLayout;
    m_current = request.startSequence.trimmed().isEmpty() ? NextClaimSequence(QString()) : request.startSequence.trimmed();
    if (request.type == ClaimFileType::Campaign) buildCampaign(request);
    else buildClaims(request);
}

QByteArray ClaimFileBuilder::prefix(const QByteArray &detailId, const QString &dealerCode, const QString &seq,
                                    const QString &sub, int page, const QByteArray &lineId) const
{
    QByteArray p;
    p.reserve(80);
    p += FixedText(m_set.fileId, 6);
    p += FixedText(m_set.distributorId, 4);
    p += detailId;
    p += 'E';
    p += FixedText(m_set.distributorId, 4);
    p += FixedText(dealerCode, 4);
    p += FixedText(seq, 4);
    p += FixedText(sub, 1);
    p += FixedNumber(page, 2);
    p += lineId;
    return p;
}

void ClaimFileBuilder::add(QByteArray record)
{
    if (m_short) record.remove(0, 12);
    m_records << record;
}

void ClaimFileBuilder::buildClaims(const ClaimFileRequest &r)
{
    const bool judgement = r.type == ClaimFileType::Judgement;
    const QString where = judgement ? QStringLiteral("M.CL_CL_ALICI = :ALICI AND M.CL_CL_STATU = 1 AND M.CL_CL_EXNO = :EXNO")
                                    : QStringLiteral("M.CL_CL_ALICI = :ALICI AND M.CL_CL_STATU = 5");
    QVariantMap params{{QStringLiteral("ALICI"), r.recipient}};
    if (judgement) params.insert(QStringLiteral("EXNO"), r.workList.toDouble());
    // Ordinal sort keys, nulls first ascending and last descending, ties by key: the same
    // file from any server. The lines come in the claims' order, each claim's lines together.
    const QString claimOrder = QStringLiteral("M.CL_TAMIRTRH NULLS FIRST, M.CL_SASE COLLATE ucs_basic NULLS FIRST, "
                                              "M.CL_BAYI COLLATE ucs_basic NULLS FIRST, M.CL_CLAIMNO");

    std::vector<Claim> claims;
    fetch(m_db,
          QStringLiteral("SELECT M.CL_BAYI, M.CL_CLAIMNO, S.CLAIM_KOD, M.CL_SASE, M.CL_TAMIRTRH, M.CL_KM, M.CL_PARKM, "
                         "M.CL_PARTRH, M.CL_TESLIMTRH, M.CL_GARTIP, M.CL_OPERKOD, M.CL_AKOD, M.CL_BKOD, M.CL_CL_RFC_SEQ, "
                         "M.CL_CL_SEQNO, M.CL_CL_SUBSEQNO, M.CL_CL_EXP1, M.CL_CL_EXP2, M.CL_CL_EXP3 "
                         "FROM CCLAIMM M LEFT JOIN SERVISLR S ON S.SER_KOD = M.CL_BAYI WHERE ")
              + where + QStringLiteral(" ORDER BY ") + claimOrder,
          params, [&claims](const Cell &c) {
              Claim m;
              m.bayi = c.raw(0);
              m.claimNo = c.raw(1);
              m.dealerCode = c.raw(2);
              m.sase = c.raw(3);
              m.repairRaw = c.null(4) ? QByteArray() : c.raw(4);
              m.repair = c.date(4);
              m.km = c.number(5);
              m.parKm = c.number(6);
              m.partDate = c.date(7);
              m.delivery = c.date(8);
              m.garTip = c.raw(9).trimmed();
              m.operKod = c.raw(10);
              m.aKod = c.raw(11);
              m.bKod = c.raw(12);
              m.rfcSeq = c.raw(13).trimmed();
              m.seqNo = c.raw(14);
              m.subSeq = c.raw(15);
              for (int i = 0; i < 3; ++i) m.exp[i] = c.raw(16 + i);
              claims.push_back(std::move(m));
          });

    std::vector<Line> lines;
    lines.reserve(claims.size() * 8);
    fetch(m_db,
          QStringLiteral("SELECT I.CI_BAYI, I.CI_CLAIMNO, I.CI_HATANO, I.CI_TIP, I.CI_SIRANO, I.CI_KOD, I.CI_AD, "
                         "I.CI_MIKTAR, I.CI_ANA, I.CI_CL_COST FROM CCLAIMI I JOIN CCLAIMM M ON M.CL_BAYI = I.CI_BAYI "
                         "AND M.CL_CLAIMNO = I.CI_CLAIMNO WHERE I.CI_TIP IN (1, 2, 6) AND ")
              + where + QStringLiteral(" ORDER BY ") + claimOrder
              + QStringLiteral(", CASE WHEN I.CI_TIP IN (1, 3, 5) THEN 0 ELSE 1 END, "
                               "I.CI_ANA COLLATE ucs_basic DESC NULLS LAST, I.CI_KOD COLLATE ucs_basic NULLS FIRST, "
                               "I.CI_HATANO, I.CI_TIP, I.CI_SIRANO"),
          params, [&lines](const Cell &c) {
              Line l;
              l.bayi = c.raw(0);
              l.claimNo = c.raw(1);
              l.hataNo = c.integer(2);
              l.type = c.integer(3);
              l.siraNo = c.integer(4);
              l.kod = c.raw(5);
              l.ad = c.raw(6);
              l.quantity = c.number(7);
              l.ana = c.raw(8).trimmed();
              l.cost = c.number(9);
              lines.push_back(std::move(l));
          });

    // Stores, gathered as array texts and written once the file is whole. A Judgement file
    // gives the claims their sequence numbers; both kinds give the lines their pages and ids,
    // by which the result file finds them again.
    Arrays claimStore(4), lineStore(7);
    const bool storingSequence = judgement && !r.simulate;
    const bool storingLines = !r.simulate;

    // The part of the prefix that every record shares.
    const QByteArray head = FixedText(m_set.fileId, 6) + FixedText(m_set.distributorId, 4) + FixedText(m_set.detailId, 2)
                            + 'E' + FixedText(m_set.distributorId, 4);
    if (!m_short) m_records << QByteArray();   // the header's place
    m_records.reserve(qsizetype(claims.size() + lines.size() + claims.size() * 4 + 2));

    const Claim *prev = nullptr;
    QString prevSeq = m_current;
    size_t li = 0;
    for (Claim &m : claims) {
        QString seq, sub;
        if (judgement) {
            if (prev && prev->bayi == m.bayi && prev->sase == m.sase && prev->repairRaw == m.repairRaw) {
                seq = prevSeq;
                const QString ps = prev->subSeq.isEmpty() ? QStringLiteral("A") : QString::fromUtf8(prev->subSeq);
                sub = QString(QChar(ps.at(0).unicode() + 1));
            } else {
                seq = m_current;
                sub = QStringLiteral("A");
                prevSeq = m_current;
                m_current = NextClaimSequence(m_current);
            }
            m.subSeq = sub.toUtf8();   // the next claim continues from this one
            if (storingSequence) {
                claimStore.text(0, m.bayi);
                claimStore.raw(1, m.claimNo);
                claimStore.text(2, seq.toUtf8());
                claimStore.text(3, m.subSeq);
            }
        } else {
            seq = QString::fromUtf8(m.seqNo).left(4);
            sub = m.subSeq.isEmpty() ? QStringLiteral("A") : QString::fromUtf8(m.subSeq);
        }
        ++m_claims;
        const size_t first = li;
        while (li < lines.size() && lines[li].bayi == m.bayi && lines[li].claimNo == m.claimNo) ++li;
        const size_t last = li;
        const QByteArray claimHead = head + FixedBytes(m.dealerCode, 4) + FixedText(seq, 4) + FixedText(sub, 1);
        const auto prefixOf = [&](int page, const char *lineId) {
            QByteArray p;
            p.reserve(80);
            p += claimHead;
            p += FixedNumber(page, 2);
            p += lineId;
            return p;
        };
        const bool typeP = m.garTip == "P";

        int page = 1;
        QByteArray ea = QByteArray(1, m.garTip.isEmpty() ? ' ' : m.garTip.at(0)) + ' ';
        if (r.type == ClaimFileType::Correction && !m.rfcSeq.isEmpty())
            ea += FixedBytes(QByteArray("00000" + m.rfcSeq).right(5), 5);
        else
            ea += RecBlanks(5);
        ea += RecBlanks(43);
        const auto eaRecord = [&](int pg) { add(prefixOf(pg, "EA") + ea); };
        eaRecord(page);

        QByteArray ha = FixedBytes(m.sase, 17);
        ha += m_short ? 'X' : ' ';
        ha += IsEmptyClaimDate(m.repair) ? QByteArray("000000") : YyMmDd(m.repair);
        ha += FixedNumber(typeP ? m.km - m.parKm : m.km, 6);
        ha += ' ';
        if (typeP) ha += ymdOrZero(m.partDate);
        else ha += IsEmptyClaimDate(m.delivery) ? QByteArray("STOCK ") : YyMmDd(m.delivery);
        ha += RecBlanks(13);
        add(prefixOf(page, "HA") + ha);

        QByteArray hb = FixedBytes(m.garTip == "X" ? m.operKod : (first < last ? lines[first].kod : QByteArray()), 6);
        hb += FixedBytes(m.aKod, 2);
        hb += FixedBytes(m.bKod, 2);
        hb += RecBlanks(40);
        add(prefixOf(page, "HB") + hb);

        char labourId[3] = "LA", partId[3] = "PA";
        QByteArray prevLabour;
        bool newPage = false;
        bool anyNpn = false;
        for (size_t k = first; k < last; ++k) {
            const Line &l = lines[k];
            if (newPage) eaRecord(page);
            char id[3];
            QByteArray body;
            body.reserve(50);
            const int writtenPage = page;
            if (l.type == 1 || l.type == 3 || l.type == 5) {
                std::memcpy(id, labourId, 3);
                ++labourId[1];
                const QByteArray first8 = leftChars(l.kod, 8), first8Trimmed = first8.trimmed();
                if (!prevLabour.isEmpty() && first8Trimmed == prevLabour)
                    body = RecBlanks(6) + FixedBytes(rightChars(l.kod, 2), 2);
                else
                    body = FixedBytes(first8, 8);
                body += FixedNumber(l.quantity, 2);
                body += l.cost > 0 ? FixedNumber(l.cost, 7) : RecBlanks(7);
                body += RecBlanks(33);
                prevLabour = first8Trimmed;
                add(prefixOf(page, id) + body);
                if (labourId[1] == 'F') {
                    labourId[1] = 'A';
                    ++page;
                    newPage = true;
                } else {
                    newPage = false;
                }
            } else {
                std::memcpy(id, partId, 3);
                ++partId[1];
                if (partId[1] == 'I') ++partId[1];   // "PI" is not used
                body = FixedBytes(leftChars(l.kod, 10), 10);
                body += FixedNumber(l.quantity, 2);
                body += l.ana == "X" ? 'X' : ' ';
                body += l.cost > 0 ? FixedNumber(l.cost, 7) : RecBlanks(7);
                body += RecBlanks(30);
                add(prefixOf(page, id) + body);
                if (partId[1] == 'L') {
                    partId[1] = 'A';
                    ++page;
                    newPage = true;
                } else {
                    newPage = false;
                }
            }
            if (l.kod.trimmed() == "NPN") anyNpn = true;
            if (storingLines) {
                lineStore.text(0, l.bayi);
                lineStore.raw(1, l.claimNo);
                lineStore.raw(2, QByteArray::number(l.hataNo));
                lineStore.raw(3, QByteArray::number(l.type));
                lineStore.raw(4, QByteArray::number(l.siraNo));
                lineStore.raw(5, QByteArray::number(writtenPage));
                lineStore.text(6, QByteArray(id, 2));
            }
        }

        QString xid = QStringLiteral("XA");
        const auto explanation = [&](const QByteArray &text) {
            add(prefixOf(page, xid.toLatin1().constData()) + FixedBytes(text, 42) + RecBlanks(8));
            xid = NextLineId(xid);
        };
        if (anyNpn)
            for (size_t k = first; k < last; ++k)
                if (lines[k].kod.trimmed() == "NPN") explanation(lines[k].ad);
        for (const QByteArray &e : m.exp)
            if (!e.trimmed().isEmpty()) explanation(e);
        prev = &m;
    }

    if (!m_short) {
        QByteArray trailer = FixedText(m_set.fileId, 6) + FixedText(m_set.distributorId, 4)
                             + FixedText(m_set.trailerId, 2) + CutRecordText(m_set.trailerLabel, 30);
        m_records << trailer;
        m_records[0] = FixedText(m_set.fileId, 6) + FixedText(m_set.distributorId, 4) + FixedText(m_set.headerId, 2)
                       + FixedText(m_set.fileLabel, 30) + FixedNumber(m_records.size(), 7);
    }

    if (!storingLines) return;
    Transaction tx(m_db);
    // The id arrays of a large work list (8 lines a claim) and the join over them stay in
    // memory instead of spilling to temporary files; a row that already holds its ids is
    // not written again.
    m_db.exec(QStringLiteral("SET LOCAL work_mem = '64MB'"));
    if (storingSequence)
        m_db.exec(QStringLiteral("UPDATE CCLAIMM M SET CL_CL_SEQNO = x.s, CL_CL_SUBSEQNO = x.u "
                             "FROM unnest(:B::text[], :N::float8[], :S::text[], :U::text[]) AS x(b, n, s, u) "
                             "WHERE M.CL_BAYI = x.b AND M.CL_CLAIMNO = x.n "
                             "AND (M.CL_CL_SEQNO IS DISTINCT FROM x.s OR M.CL_CL_SUBSEQNO IS DISTINCT FROM x.u)"),
              {{QStringLiteral("B"), claimStore.take(0)}, {QStringLiteral("N"), claimStore.take(1)},
               {QStringLiteral("S"), claimStore.take(2)}, {QStringLiteral("U"), claimStore.take(3)}});
    m_db.exec(QStringLiteral("UPDATE CCLAIMI I SET CI_CL_PAGE_ID = x.p, CI_CL_LINE_ID = x.l "
                             "FROM unnest(:B::text[], :N::float8[], :H::int[], :T::int[], :R::int[], :P::int[], :L::text[]) "
                             "AS x(b, n, h, t, r, p, l) WHERE I.CI_BAYI = x.b AND I.CI_CLAIMNO = x.n "
                             "AND I.CI_HATANO = x.h AND I.CI_TIP = x.t AND I.CI_SIRANO = x.r "
                             "AND (I.CI_CL_PAGE_ID IS DISTINCT FROM x.p OR I.CI_CL_LINE_ID IS DISTINCT FROM x.l)"),
              {{QStringLiteral("B"), lineStore.take(0)}, {QStringLiteral("N"), lineStore.take(1)},
               {QStringLiteral("H"), lineStore.take(2)}, {QStringLiteral("T"), lineStore.take(3)},
               {QStringLiteral("R"), lineStore.take(4)}, {QStringLiteral("P"), lineStore.take(5)},
               {QStringLiteral("L"), lineStore.take(6)}});
    tx.commit();
}

void ClaimFileBuilder::buildCampaign(const ClaimFileRequest &r)
{
    struct Row {
        QString id, sase, dealerCode, order, addOrder;
        QVariant date;
        double addAmount = 0;
    };
    std::vector<Row> rows;
    fetch(m_db,
          QStringLiteral("SELECT K.KAMP_ID, K.SASE_NO, K.YAP_TRH, COALESCE(K.CL_CL_ORDERNO, D.CL_CL_ORDERNO), "
                         "COALESCE(K.CL_CL_ADT_ORD, D.CL_CL_ADT_ORD), COALESCE(K.CL_CL_ADT_AMT, D.CL_CL_ADT_AMT), S.CLAIM_KOD "
                         "FROM KAMPDOC D JOIN KAMPANYA K ON K.DOC_NO = D.DOC_NO "
                         "LEFT JOIN SERVISLR S ON S.SER_KOD = K.YAP_BAYI "
                         "WHERE K.YAPILDI = 1 AND K.CL_CL_EXNO = :EXNO AND K.CL_CL_STATU = 1 AND K.CL_CL_ALICI = :ALICI "
                         "ORDER BY K.YAP_BAYI COLLATE ucs_basic NULLS FIRST, D.DOC_NO, K.SASE_NO COLLATE ucs_basic NULLS FIRST, "
                         "K.KAMP_ID"),
          {{QStringLiteral("EXNO"), r.workList.toDouble()}, {QStringLiteral("ALICI"), r.recipient}},
          [&rows](const Cell &c) {
              Row w;
              w.id = c.text(0);
              w.sase = c.text(1);
              w.date = c.date(2);
              w.order = c.text(3);
              w.addOrder = c.text(4);
              w.addAmount = c.number(5);
              w.dealerCode = c.text(6);
              rows.push_back(std::move(w));
          });

    QString sId = QStringLiteral("{"), sSeq = sId, sLine = sId;
    bool firstRecord = true;
    const auto detail = [&]() {
        const QByteArray d = firstRecord ? FixedText(m_set.detailId, 2) : QByteArray("D1");
        firstRecord = false;
        return d;
    };
    QString groupSeq, groupDealer;
    int counter = 0;
    bool inGroup = false;
    const auto newGroup = [&](const QString &dealerCode) {
        groupSeq = m_current;
        m_current = NextClaimSequence(m_current);
        groupDealer = dealerCode;
        counter = 1;
        inGroup = true;
        ++m_claims;
        add(prefix(detail(), dealerCode, groupSeq, QStringLiteral("A"), 1, "EB") + 'S' + RecBlanks(49));
    };
    for (const Row &w : rows) {
        if (!inGroup || w.dealerCode != groupDealer || counter > 25) newGroup(w.dealerCode);
        const QByteArray lineId = FixedNumber(counter, 2);
        QByteArray body = FixedText(w.sase, 17);
        body += m_short ? 'X' : ' ';
        body += YyMmDd(w.date);
        const QByteArray head = prefix(detail(), w.dealerCode, groupSeq, QStringLiteral("A"), 1, lineId) + body;
        add(head + FixedText(w.order, 8) + RecBlanks(17));
        if (!r.simulate) {
            appendArrayRaw(sId, w.id);
            appendArrayText(sSeq, groupSeq);
            appendArrayText(sLine, QString::fromLatin1(lineId));
        }
        ++counter;
        if (w.addAmount > 0) {
            if (counter > 25) newGroup(w.dealerCode);
            QByteArray addHead = prefix(detail(), w.dealerCode, groupSeq, QStringLiteral("A"), 1, FixedNumber(counter, 2)) + body;
            add(addHead + FixedText(w.addOrder, 8) + FixedNumber(w.addAmount, 7) + RecBlanks(5));
            ++counter;
        }
    }
    if (r.simulate) return;
    for (QString *s : {&sId, &sSeq, &sLine}) *s += QLatin1Char('}');
    Transaction tx(m_db);
    m_db.exec(QStringLiteral("UPDATE KAMPANYA K SET CL_CL_SEQ_NO = x.s, CL_CL_PAGE_ID = 1, CL_CL_LINE_ID = x.l "
                             "FROM unnest(:I::int[], :S::text[], :L::text[]) AS x(i, s, l) WHERE K.KAMP_ID = x.i"),
              {{QStringLiteral("I"), sId}, {QStringLiteral("S"), sSeq}, {QStringLiteral("L"), sLine}});
    tx.commit();
}
