#pragma once
// The text side of the SMS gateway: message and number rules, the XML requests in the
// gateway's one-byte Turkish encoding, the decoding of its replies, and the installation
// settings of the gateway (addresses, reply time-out, the start key of the stored password).

#include "core/ui/ui_service.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace Sms {

// --- installation settings (environment variable first, then the installation INI) ---
// The gateway's XML address ([Sms] GatewayUrl, $VELMORA_SMS_GATEWAY_URL); empty: none set.
QString gatewayUrl();
// The provider's web report page ([Sms] ReportUrl, $VELMORA_SMS_REPORT_URL); empty: none set.
QString reportUrl();
// How long a request waits for the gateway's reply ([Sms] ReplyTimeoutMs,
// $VELMORA_SMS_REPLY_TIMEOUT_MS; default 60000).
int replyTimeoutMs();
// Start key of the scrambled gateway password in FIRKIM.SMSSIFRE ([Sms] StartKey,
// $VELMORA_SMS_START_KEY; default DefaultStartKey).
constexpr quint16 DefaultStartKey = 31407;
quint16 passwordStartKey();

// --- texts and numbers ---
constexpr int MaxTextLength = 160;
// Turkish letters replaced by their plain Latin letters (Ç->C, ğ->g, İ->I, ı->i ...).
QString Transliterate(const QString &text);
// A contact's phone value as a recipient: ten digits beginning with 5, or empty when the
// value holds no such number (first 16 characters, digits only, a leading 0 dropped).
QString ContactNumber(const QString &value);
// A recipient's number as the gateway wants it: digits only, "90" before ten digits, "9"
// before eleven digits that begin with 0, other lengths unchanged; empty when no digit.
QString GatewayNumber(const QString &number);
// The comma-separated list of the gateway numbers of the recipients (empty ones left out).
QString NumberList(const QStringList &numbers);
// A sending-window date: ddMMyyyy followed by "0000"; an invalid date gives an empty text.
QString DateText(const QDate &date);

// --- encoding ---
// Escapes & < > " ' for a value between tags or in an attribute.
QString XmlEscape(const QString &text);
// The text in ISO-8859-9, one byte per character. `bad` receives the first character that
// the encoding lacks; the result is then empty.
QByteArray EncodeTurkish(const QString &text, QChar *bad = nullptr);
QString DecodeTurkish(const QByteArray &bytes);

// --- requests (lines joined and ended by CR LF) ---
struct Account {
    QString user, password, dealer;
};
QString SendRequest(const Account &a, const QString &text, const QString &numbers, const QString &originator,
                    const QDate &start, const QDate &end);
QString CreditRequest(const Account &a);

// --- replies ---
struct ReplyMessage {
    bool shown = false;   // false: the reply is answered by silence
    MsgKind kind = MsgKind::Information;
    QString text;
};
// The reply to a send request.
ReplyMessage DecodeSendReply(const QString &reply);
// The reply to a credit query.
ReplyMessage DecodeCreditReply(const QString &reply);

} // namespace Sms
