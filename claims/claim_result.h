#pragma once
// Reading the manufacturer's answers: the result file ("GMD101"), the error file ("GMD104")
// and an earlier claim data file loaded back as claim history. A file is decoded whole first;
// a field that cannot be read stops everything with one message naming the line, the field
// and its text, and nothing is written: an amount that is not digits in full (blank, missing,
// a minus inside), a field the line ends inside of (a cut line); so is a result file without
// its trailer, and a file that holds no record of the kind read (another file, an empty one,
// random bytes). The writes then run in one transaction, each
// record under a savepoint, so a record that fails at the server is logged and the others
// stay. Every line passed over is named in the error log with its line number. A result or
// error file is read through past records of claims that are not found; a history load in
// which a record of a claim was not stored returns false.

#include "claims/claim_records.h"

#include <QString>
#include <QStringList>
#include <QVector>

class PgConnection;

struct ErrorPair {
    QString code, message;
};
using ErrorPairs = QVector<ErrorPair>;

// Six pairs: code = 2 characters at start + 22 k, message = the 20 characters after it.
ErrorPairs ReadErrorPairs(const ClaimRecord &record, int start);
// "code:message" of every pair whose code or message is not empty, joined with "; ".
QString JoinErrorPairs(const ErrorPairs &pairs);
// The claim number of a file's claim: (year + recipient 100 - 2100) 10^9 + dealer code 10^5 +
// (letter - 64) 1000 + number. The dealer claim code must be digits or "KP" (9999); ok is
// false otherwise.
double ClaimNumberOf(int year, const QString &dealerClaimCode, int recipient, const QString &seq, bool *ok);

struct ClaimImportOptions {
    int recipient = 0;        // 0: none chosen
    int year = 0;             // "Dosya Yılı"; 0: none chosen
    bool correction = false;  // "Düzeltme Dosyası"
    bool simulate = false;    // "Simule"
};

class ClaimResultReader {
public:
    ClaimResultReader(PgConnection &connection, const ClaimImportOptions &options);
    ~ClaimResultReader();

    // "Dosyayı İncele": a result or an error file. False when the file was refused
    // (failure() says why); log() and errorLog() hold what was decoded. A record that matches
    // no claim, or several, does not stop the file: the rest is stored, and endMessage()
    // (also the last line of errorLog()) names the lines not stored and the claims not found.
    bool readResultOrError(const ClaimRecords &lines);
    // "Claim History Olarak Yükle".
    bool loadHistory(const ClaimRecords &lines);

    const QStringList &log() const { return m_log; }
    const QStringList &errorLog() const { return m_errors; }
    const QString &failure() const { return m_failure; }
    // Empty when every record of a file read through was stored.
    const QString &endMessage() const { return m_endMessage; }
    // Called every 10th line with the line number and the last line number.
    std::function<void(int, int)> progress;

    // The dealer of a manufacturer claim code: the first dealer with it, else the code itself
    // (always the code when simulating).
    QString dealerOf(const QString &dealerClaimCode);

    struct Impl;   // the decoding state, private to the reader's unit

private:
    Impl *d;
    PgConnection &m_db;
    ClaimImportOptions m_opt;
    QStringList m_log, m_errors;
    QString m_failure, m_endMessage;
};
