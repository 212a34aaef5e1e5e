#pragma once
// The claim data file for the manufacturer: the claims of a work list (Judgement), the
// corrected claims (Düzeltme) or the campaign rows of a work list (Kampanya), built as
// fixed-width records from the manufacturer copies. The sequence numbers, pages and line ids
// the file gives are stored back in one transaction after the whole file is built, so that
// the result and error files find the claims again; a simulation stores nothing.

#include "claims/claim_records.h"

#include <QString>
#include <QVariant>

class PgConnection;

// The sequence number after `seq`: "" gives "A001", A007 gives A008, A999 gives B001.
QString NextClaimSequence(const QString &seq);
// The line id after `id`: "" gives "AA"; the second letter advances, "PI" is skipped.
QString NextLineId(const QString &id);

struct ClaimFileSettings {
    QString fileId = QStringLiteral("GDM001");
    QString distributorId = QStringLiteral("KP");
    QString detailId = QStringLiteral("D1");
    QString headerId = QStringLiteral("H1");
    QString fileLabel = QStringLiteral("CLAIMDATA");
    QString trailerId = QStringLiteral("E1");
    QString trailerLabel = QStringLiteral("END");
};

enum class ClaimFileType { None, Judgement, Correction, Campaign };

struct ClaimFileRequest {
    ClaimFileType type = ClaimFileType::None;
    int recipient = 0;              // CLKODTIP code of type 12; 0 when none is chosen
    QVariant workList;              // CCLAIMEXM.EX_NO; null when none is chosen
    QString startSequence;          // the first sequence number to give
    bool simulate = false;
    bool shortLayout = false;       // the recipient's short records (no prefix, header, trailer)
};

// Builds a file. Records built so far stay readable after a failure (records()); the ids
// are stored only when the whole file was built.
class ClaimFileBuilder {
public:
    ClaimFileBuilder(PgConnection &connection, ClaimFileSettings settings);

    // Throws DbError; the records built up to the failure stay in records().
    void build(const ClaimFileRequest &request);
    const ClaimRecords &records() const { return m_records; }
    int claimCount() const { return m_claims; }
    // The sequence number that the next claim would have taken.
    const QString &nextSequence() const { return m_current; }

    // True when the recipient gets the short layout (its name is "QUVAR").
    static bool isShortLayoutRecipient(PgConnection &connection, int recipient);

private:
    struct Claim;
    struct Line;
    void buildClaims(const ClaimFileRequest &r);
    void buildCampaign(const ClaimFileRequest &r);
    QByteArray prefix(const QByteArray &detailId, const QString &dealerCode, const QString &seq, const QString &sub,
                      int page, const QByteArray &lineId) const;
    void add(QByteArray record);

    PgConnection &m_db;
    ClaimFileSettings m_set;
    ClaimRecords m_records;
    bool m_short = false;
    int m_claims = 0;
    QString m_current;
};
