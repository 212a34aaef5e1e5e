#include "claims/claim_file.h"

#include "core/db/pg_connection.h"

#include <QHash>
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

}   // namespace

struct ClaimFileBuilder::Claim {
    QString bayi, claimNoText, dealerCode, sase, garTip, operKod, aKod, bKod, rfcSeq, seqNo, subSeq;
    QByteArray repairRaw;   // the stored repair date, compared as stored
    QVariant repair, delivery, partDate;
    double km = 0, parKm = 0;
    QString exp[3];
};

struct ClaimFileBuilder::Line {
    QString hataNo, tip, siraNo, kod, ad, ana;
    int type = 0;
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
    // file from any server.
    std::vector<Claim> claims;
    fetch(m_db,
          QStringLiteral("SELECT M.CL_BAYI, M.CL_CLAIMNO, S.CLAIM_KOD, M.CL_SASE, M.CL_TAMIRTRH, M.CL_KM, M.CL_PARKM, "
                         "M.CL_PARTRH, M.CL_TESLIMTRH, M.CL_GARTIP, M.CL_OPERKOD, M.CL_AKOD, M.CL_BKOD, M.CL_CL_RFC_SEQ, "
                         "M.CL_CL_SEQNO, M.CL_CL_SUBSEQNO, M.CL_CL_EXP1, M.CL_CL_EXP2, M.CL_CL_EXP3 "
                         "FROM CCLAIMM M LEFT JOIN SERVISLR S ON S.SER_KOD = M.CL_BAYI WHERE ")
              + where
              + QStringLiteral(" ORDER BY M.CL_TAMIRTRH NULLS FIRST, M.CL_SASE COLLATE \"C\" NULLS FIRST, "
                               "M.CL_BAYI COLLATE \"C\" NULLS FIRST, M.CL_CLAIMNO"),
          params, [&claims](const Cell &c) {
              Claim m;
              m.bayi = c.text(0);
              m.claimNoText = c.text(1);
              m.dealerCode = c.text(2);
              m.sase = c.text(3);
              m.repairRaw = c.null(4) ? QByteArray() : c.raw(4);
              m.repair = c.date(4);
              m.km = c.number(5);
              m.parKm = c.number(6);
              m.partDate = c.date(7);
              m.delivery = c.date(8);
              m.garTip = c.text(9);
              m.operKod = c.text(10);
              m.aKod = c.text(11);
              m.bKod = c.text(12);
              m.rfcSeq = c.text(13);
              m.seqNo = c.text(14);
              m.subSeq = c.text(15);
              for (int i = 0; i < 3; ++i) m.exp[i] = c.text(16 + i);
              claims.push_back(std::move(m));
          });

    // Every line of the selected claims in one pass, grouped by claim.
    QHash<QString, std::vector<Line>> lines;
    lines.reserve(qsizetype(claims.size()));
    fetch(m_db,
          QStringLiteral("SELECT I.CI_BAYI, I.CI_CLAIMNO, I.CI_HATANO, I.CI_TIP, I.CI_SIRANO, I.CI_KOD, I.CI_AD, "
                         "I.CI_MIKTAR, I.CI_ANA, I.CI_CL_COST FROM CCLAIMI I JOIN CCLAIMM M ON M.CL_BAYI = I.CI_BAYI "
                         "AND M.CL_CLAIMNO = I.CI_CLAIMNO WHERE I.CI_TIP IN (1, 2, 6) AND ")
              + where
              + QStringLiteral(" ORDER BY I.CI_BAYI, I.CI_CLAIMNO, CASE WHEN I.CI_TIP IN (1, 3, 5) THEN 0 ELSE 1 END, "
                               "I.CI_ANA COLLATE \"C\" DESC NULLS LAST, I.CI_KOD COLLATE \"C\" NULLS FIRST, "
                               "I.CI_HATANO, I.CI_TIP, I.CI_SIRANO"),
          params, [&lines](const Cell &c) {
              Line l;
              l.hataNo = c.text(2);
              l.tip = c.text(3);
              l.type = c.integer(3);
              l.siraNo = c.text(4);
              l.kod = c.text(5);
              l.ad = c.text(6);
              l.quantity = c.number(7);
              l.ana = c.text(8);
              l.cost = c.number(9);
              lines[c.text(0) + QLatin1Char('\x1f') + c.text(1)].push_back(std::move(l));
          });

    // Stores, gathered as array texts and written once the file is whole.
    QString sB = QStringLiteral("{"), sN = sB, sSeq = sB, sSub = sB;
    QString lB = sB, lN = sB, lH = sB, lT = sB, lR = sB, lP = sB, lL = sB;

    const QByteArray detailId = FixedText(m_set.detailId, 2);
    if (!m_short) m_records << QByteArray();   // the header's place

    const Claim *prev = nullptr;
    QString prevSeq = m_current;
    static const std::vector<Line> kNoLines;
    for (Claim &m : claims) {
        QString seq, sub;
        if (judgement) {
            if (prev && prev->bayi == m.bayi && prev->sase == m.sase && prev->repairRaw == m.repairRaw) {
                seq = prevSeq;
                const QString ps = prev->subSeq.isEmpty() ? QStringLiteral("A") : prev->subSeq;
                sub = QString(QChar(ps.at(0).unicode() + 1));
            } else {
                seq = m_current;
                sub = QStringLiteral("A");
                prevSeq = m_current;
                m_current = NextClaimSequence(m_current);
            }
            m.subSeq = sub;   // the next claim continues from this one
            if (!r.simulate) {
                appendArrayText(sB, m.bayi);
                appendArrayRaw(sN, m.claimNoText);
                appendArrayText(sSeq, seq);
                appendArrayText(sSub, sub);
            }
        } else {
            seq = m.seqNo.left(4);
            sub = m.subSeq.isEmpty() ? QStringLiteral("A") : m.subSeq;
        }
        ++m_claims;
        const auto it = lines.constFind(m.bayi + QLatin1Char('\x1f') + m.claimNoText);
        const std::vector<Line> &ls = it == lines.constEnd() ? kNoLines : *it;
        const QString gar = m.garTip.trimmed();
        const bool typeP = gar == QLatin1String("P");

        int page = 1;
        QByteArray ea = QByteArray(1, gar.isEmpty() ? ' ' : gar.at(0).toLatin1()) + ' ';
        if (r.type == ClaimFileType::Correction && !m.rfcSeq.trimmed().isEmpty())
            ea += FixedText(QString(QStringLiteral("00000") + m.rfcSeq.trimmed()).right(5), 5);
        else
            ea += RecBlanks(5);
        ea += RecBlanks(43);
        const auto eaRecord = [&](int pg) { add(prefix(detailId, m.dealerCode, seq, sub, pg, "EA") + ea); };
        eaRecord(page);

        QByteArray ha = FixedText(m.sase, 17);
        ha += m_short ? 'X' : ' ';
        ha += IsEmptyClaimDate(m.repair) ? QByteArray("000000") : YyMmDd(m.repair);
        ha += FixedNumber(typeP ? m.km - m.parKm : m.km, 6);
        ha += ' ';
        if (typeP) ha += ymdOrZero(m.partDate);
        else ha += IsEmptyClaimDate(m.delivery) ? QByteArray("STOCK ") : YyMmDd(m.delivery);
        ha += RecBlanks(13);
        add(prefix(detailId, m.dealerCode, seq, sub, page, "HA") + ha);

        QByteArray hb = FixedText(gar == QLatin1String("X") ? m.operKod : (ls.empty() ? QString() : ls.front().kod), 6);
        hb += FixedText(m.aKod, 2);
        hb += FixedText(m.bKod, 2);
        hb += RecBlanks(40);
        add(prefix(detailId, m.dealerCode, seq, sub, page, "HB") + hb);

        QString labourId = QStringLiteral("LA"), partId = QStringLiteral("PA"), prevLabour;
        bool newPage = false;
        bool anyNpn = false;
        for (const Line &l : ls) {
            if (newPage) eaRecord(page);
            QString id;
            QByteArray body;
            if (l.type == 1 || l.type == 3 || l.type == 5) {
                id = labourId;
                labourId = NextLineId(labourId);
                const QString first8 = l.kod.left(8);
                if (!prevLabour.isEmpty() && first8.trimmed() == prevLabour)
                    body = RecBlanks(6) + FixedText(l.kod.right(2), 2);
                else
                    body = FixedText(first8, 8);
                body += FixedNumber(l.quantity, 2);
                body += l.cost > 0 ? FixedNumber(l.cost, 7) : RecBlanks(7);
                body += RecBlanks(33);
                prevLabour = first8.trimmed();
                add(prefix(detailId, m.dealerCode, seq, sub, page, id.toLatin1()) + body);
                if (labourId == QLatin1String("LF")) {
                    labourId = QStringLiteral("LA");
                    ++page;
                    newPage = true;
                } else {
                    newPage = false;
                }
            } else {
                id = partId;
                partId = NextLineId(partId);
                body = FixedText(l.kod.left(10), 10);
                body += FixedNumber(l.quantity, 2);
                body += l.ana.trimmed() == QLatin1String("X") ? 'X' : ' ';
                body += l.cost > 0 ? FixedNumber(l.cost, 7) : RecBlanks(7);
                body += RecBlanks(30);
                add(prefix(detailId, m.dealerCode, seq, sub, page, id.toLatin1()) + body);
                if (partId == QLatin1String("PL")) {
                    partId = QStringLiteral("PA");
                    ++page;
                    newPage = true;
                } else {
                    newPage = false;
                }
            }
            if (l.kod.trimmed() == QLatin1String("NPN")) anyNpn = true;
            if (judgement && !r.simulate) {
                // The page the line was written on (the page counter may have moved on).
                const int written = newPage ? page - 1 : page;
                appendArrayText(lB, m.bayi);
                appendArrayRaw(lN, m.claimNoText);
                appendArrayRaw(lH, l.hataNo);
                appendArrayRaw(lT, l.tip);
                appendArrayRaw(lR, l.siraNo);
                appendArrayRaw(lP, QString::number(written));
                appendArrayText(lL, id);
            }
        }

        QString xid = QStringLiteral("XA");
        const auto explanation = [&](const QString &text) {
            add(prefix(detailId, m.dealerCode, seq, sub, page, xid.toLatin1()) + FixedText(text, 42) + RecBlanks(8));
            xid = NextLineId(xid);
        };
        if (anyNpn)
            for (const Line &l : ls)
                if (l.kod.trimmed() == QLatin1String("NPN")) explanation(l.ad);
        for (const QString &e : m.exp)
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

    if (!judgement || r.simulate) return;
    const auto closed = [](QString &s) { s += QLatin1Char('}'); };
    for (QString *s : {&sB, &sN, &sSeq, &sSub, &lB, &lN, &lH, &lT, &lR, &lP, &lL}) closed(*s);
    Transaction tx(m_db);
    m_db.exec(QStringLiteral("UPDATE CCLAIMM M SET CL_CL_SEQNO = x.s, CL_CL_SUBSEQNO = x.u "
                             "FROM unnest(:B::text[], :N::float8[], :S::text[], :U::text[]) AS x(b, n, s, u) "
                             "WHERE M.CL_BAYI = x.b AND M.CL_CLAIMNO = x.n"),
              {{QStringLiteral("B"), sB}, {QStringLiteral("N"), sN}, {QStringLiteral("S"), sSeq}, {QStringLiteral("U"), sSub}});
    m_db.exec(QStringLiteral("UPDATE CCLAIMI I SET CI_CL_PAGE_ID = x.p, CI_CL_LINE_ID = x.l "
                             "FROM unnest(:B::text[], :N::float8[], :H::int[], :T::int[], :R::int[], :P::int[], :L::text[]) "
                             "AS x(b, n, h, t, r, p, l) WHERE I.CI_BAYI = x.b AND I.CI_CLAIMNO = x.n "
                             "AND I.CI_HATANO = x.h AND I.CI_TIP = x.t AND I.CI_SIRANO = x.r"),
              {{QStringLiteral("B"), lB}, {QStringLiteral("N"), lN}, {QStringLiteral("H"), lH}, {QStringLiteral("T"), lT},
               {QStringLiteral("R"), lR}, {QStringLiteral("P"), lP}, {QStringLiteral("L"), lL}});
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
                         "ORDER BY K.YAP_BAYI COLLATE \"C\" NULLS FIRST, D.DOC_NO, K.SASE_NO COLLATE \"C\" NULLS FIRST, "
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
