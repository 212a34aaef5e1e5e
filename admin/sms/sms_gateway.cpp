/*
 * Builds the XML requests for the SMS gateway and turns its replies into messages to show.
 * Settings come from the environment or the INI file, phone values are reduced to digits, and a
 * request is put together as UTF-16 text whose values are escaped. That text still has to pass
 * through EncodeTurkish, because its XML declaration promises ISO-8859-9 bytes. Reply text goes to
 * the decoder matching the request kind; both decoders draw on one code table. Apart from tables
 * built once and then only read, the functions here keep no state between calls.
 */
#include "admin/sms/sms_gateway.h"

#include "core/startup/installation_settings.h"

#include <QHash>
#include <QRegularExpression>

namespace Sms {

namespace {

// The emptiness test runs before trimming, so a variable holding only spaces still overrides the
// INI value and yields an empty setting.
QString smsSetting(const char *env, const QString &key)
{
    const QString e = qEnvironmentVariable(env);
    if (!e.isEmpty()) return e.trimmed();
    return Installation::iniValue(QStringLiteral("Sms/") + key).trimmed();
}

// The characters where ISO-8859-9 differs from ISO-8859-1.
constexpr struct {
    quint8 byte;
    char16_t ch;
} kTurkishBytes[] = {{0xD0, u'Ğ'}, {0xDD, u'İ'}, {0xDE, u'Ş'}, {0xF0, u'ğ'}, {0xFD, u'ı'}, {0xFE, u'ş'}};

struct CodeText {
    QString text;
    bool withCode;   // error dialogs show the two characters after the text
    MsgKind kind;
};

const QHash<int, CodeText> &replyCodes()
{
    // Built on the first call and kept for the life of the program, so the returned reference and
    // iterators into it stay valid.
    static const QHash<int, CodeText> codes{
        {1, {QStringLiteral("Hatalı kullanıcı adı – şifre – bayi kodu"), true, MsgKind::Error}},
        {2, {QStringLiteral("Yetersiz kredi."), true, MsgKind::Error}},
        {3, {QStringLiteral("Tanımsız Aksiyon Parametresi."), false, MsgKind::Warning}},
        {4, {QStringLiteral("Gelen XML Yok."), false, MsgKind::Warning}},
        {5, {QStringLiteral("XML düğümü eksik ya da hatalı."), true, MsgKind::Error}},
        {6, {QStringLiteral("Tanımsız Originator Bilgisi."), false, MsgKind::Warning}},
        {7, {QStringLiteral("Mesaj Kodu (ID) Yok."), false, MsgKind::Warning}},
        {8, {QStringLiteral("Verilen Tarihler Arasında SMS Gönderimi Yok."), false, MsgKind::Warning}},
        {9, {QStringLiteral("Tarhi Alanları Boş-Hatalı."), false, MsgKind::Warning}},
        {10, {QStringLiteral("SMS gönderilemedi."), true, MsgKind::Error}},
        {11, {QStringLiteral("Tanımlanamayan hata."), true, MsgKind::Error}},
        {12, {QStringLiteral("Admin yetkisiyle ulaşılabilecek bir alana Admin yetkisi olmayan biri ulaşmaya çalıştı."),
              false, MsgKind::Warning}},
        {13, {QStringLiteral("Rapor istenen kullanıcı yok."), false, MsgKind::Warning}},
    };
    return codes;
}

// A whole number written with digits only (an optional sign), as the gateway's codes are.
bool readCode(const QString &s, int &value)
{
    // toInt alone would accept surrounding white space, so the pattern rules that out first. toInt
    // still has to catch overflow: "99999999999" matches the pattern but does not fit an int.
    static const QRegularExpression re(QStringLiteral("^[+-]?[0-9]+$"));
    if (!re.match(s).hasMatch()) return false;
    bool ok = false;
    value = s.toInt(&ok);
    return ok;
}

// Only ASCII digits count; QChar::isDigit would also let through the digits of other scripts.
QString digitsOf(const QString &s)
{
    QString d;
    for (QChar c : s)
        if (c >= u'0' && c <= u'9') d += c;
    return d;
}

} // namespace

QString gatewayUrl() { return smsSetting("VELMORA_SMS_GATEWAY_URL", QStringLiteral("GatewayUrl")); }
QString reportUrl() { return smsSetting("VELMORA_SMS_REPORT_URL", QStringLiteral("ReportUrl")); }

int replyTimeoutMs()
{
    bool ok = false;
    const int v = smsSetting("VELMORA_SMS_REPLY_TIMEOUT_MS", QStringLiteral("ReplyTimeoutMs")).toInt(&ok);
    // Text that is no number, an overflowing value, zero and negatives all fall back to one
    // minute.
    return ok && v > 0 ? v : 60000;
}

quint16 passwordStartKey()
{
    bool ok = false;
    const uint v = smsSetting("VELMORA_SMS_START_KEY", QStringLiteral("StartKey")).toUInt(&ok);
    // Zero is accepted here, unlike in the time-out. 65536 no longer fits 16 bits and gives the
    // default instead of being cut down to 0.
    return ok && v <= 0xFFFF ? quint16(v) : DefaultStartKey;
}

QString Transliterate(const QString &text)
{
    static const QHash<QChar, QChar> map{{u'Ç', u'C'}, {u'Ö', u'O'}, {u'Ü', u'U'}, {u'ç', u'c'},
                                         {u'ö', u'o'}, {u'ü', u'u'}, {u'Ğ', u'G'}, {u'ğ', u'g'},
                                         {u'İ', u'I'}, {u'ı', u'i'}, {u'Ş', u'S'}, {u'ş', u's'}};
    QString r = text;
    // Each letter is replaced by exactly one other, so the length, and with it the count against
    // MaxTextLength, does not change.
    for (QChar &c : r) {
        const auto it = map.constFind(c);
        if (it != map.constEnd()) c = *it;
    }
    return r;
}

QString ContactNumber(const QString &value)
{
    const QString d = digitsOf(value.left(16));
    if (d.size() < 10) return {};
    // "0555 000 00 00" has the digits 05550000000 and becomes 5550000000. Ten digits that begin
    // with 0 leave only nine here, which is why the size is tested again below. Digits beyond the
    // tenth are dropped.
    const QString n = d.startsWith(u'0') ? d.mid(1, 10) : d.left(10);
    return n.size() == 10 && n.startsWith(u'5') ? n : QString();
}

QString GatewayNumber(const QString &number)
{
    const QString d = digitsOf(number);
    // Both national forms meet in one result: 5550000000 gains "90" and 05550000000 gains "9",
    // each giving 905550000000.
    if (d.size() == 10) return QStringLiteral("90") + d;
    if (d.size() == 11 && d.startsWith(u'0')) return QStringLiteral("9") + d;
    return d;
}

QString NumberList(const QStringList &numbers)
{
    QStringList out;
    // Order and duplicates are kept, so a number listed twice is sent twice in the list.
    for (const QString &n : numbers) {
        if (n.trimmed().isEmpty()) continue;
        const QString g = GatewayNumber(n);
        if (!g.isEmpty()) out << g;
    }
    return out.join(u',');
}

QString DateText(const QDate &date)
{
    // 5 March 2024 gives "050320240000".
    return date.isValid() ? date.toString(QStringLiteral("ddMMyyyy")) + QStringLiteral("0000") : QString();
}

QString XmlEscape(const QString &text)
{
    QString r;
    r.reserve(text.size());
    for (QChar c : text) {
        // The source is read once and the output is never rescanned, so the "&" of an entity just
        // written is not escaped again.
        switch (c.unicode()) {
        case '&': r += QStringLiteral("&amp;"); break;
        case '<': r += QStringLiteral("&lt;"); break;
        case '>': r += QStringLiteral("&gt;"); break;
        case '"': r += QStringLiteral("&quot;"); break;
        case '\'': r += QStringLiteral("&apos;"); break;
        default: r += c;
        }
    }
    return r;
}

// An empty result means failure or an empty text; only `bad` tells them apart. It is left
// untouched on success, so the caller should pass in a known value.
QByteArray EncodeTurkish(const QString &text, QChar *bad)
{
    QByteArray out;
    out.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        int byte = -1;
        for (const auto &t : kTurkishBytes)
            if (t.ch == u) byte = t.byte;
        // Below 0x100 the Unicode value equals the Latin-1 byte. Ğ (U+011E) was already mapped to
        // 0xD0 above, while Ð (U+00D0) would land on that same byte and is refused.
        if (byte < 0 && u < 0x100) {
            byte = int(u);
            // Latin-1's own letters at the six Turkish places are not in the encoding.
            for (const auto &t : kTurkishBytes)
                if (t.byte == u) byte = -1;
        }
        if (byte < 0) {
            if (bad) *bad = c;
            return {};
        }
        out.append(char(byte));
    }
    return out;
}

QString DecodeTurkish(const QByteArray &bytes)
{
    QString r;
    r.reserve(bytes.size());
    for (char b : bytes) {
        // char may be signed, so the byte is made unsigned before it is used as a character value
        // or compared with the table.
        const quint8 v = quint8(b);
        QChar c(v);
        for (const auto &t : kTurkishBytes)
            if (t.byte == v) c = QChar(t.ch);
        r += c;
    }
    return r;
}

namespace {
QString xmlDeclaration() { return QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-9\"?>"); }
QString accountLines(const Account &a)
{
    // User and dealer share one element, joined by a hyphen: user "ali" with dealer "12" gives
    // "ali-12".
    return QStringLiteral("<UserName>") + XmlEscape(a.user.trimmed()) + u'-' + XmlEscape(a.dealer.trimmed())
           + QStringLiteral("</UserName>\r\n<PassWord>") + XmlEscape(a.password.trimmed()) + QStringLiteral("</PassWord>\r\n");
}
} // namespace

QString SendRequest(const Account &a, const QString &text, const QString &numbers, const QString &originator,
                    const QDate &start, const QDate &end)
{
    QString r = xmlDeclaration() + QStringLiteral("\r\n");
    r += QStringLiteral("<MainmsgBody xmlns:sql=\"urn:schemas-microsoft-com:xml-sql\" "
                        "xmlns:updg=\"urn:schemas-microsoft-com:xml-updategram\">\r\n");
    r += accountLines(a);
    r += QStringLiteral("<Action>0</Action>\r\n");
    // The cut comes before escaping, so the limit counts characters of the message and cannot
    // split an entity: 160 "&" signs stay 160 characters of text.
    r += QStringLiteral("<Mesgbody>") + XmlEscape(text.trimmed().left(MaxTextLength)) + QStringLiteral("</Mesgbody>\r\n");
    r += QStringLiteral("<Numbers>") + XmlEscape(numbers) + QStringLiteral("</Numbers>\r\n");
    r += QStringLiteral("<Originator>") + XmlEscape(originator) + QStringLiteral("</Originator>\r\n");
    // An invalid date leaves the element in place but empty.
    r += QStringLiteral("<SDate>") + DateText(start) + QStringLiteral("</SDate>\r\n");
    r += QStringLiteral("<EDate>") + DateText(end) + QStringLiteral("</EDate>\r\n");
    r += QStringLiteral("</MainmsgBody>\r\n");
    return r;
}

QString CreditRequest(const Account &a)
{
    QString r = xmlDeclaration() + QStringLiteral("\r\n<MainReportRoot>\r\n");
    r += accountLines(a);
    r += QStringLiteral("<Action>4</Action>\r\n</MainReportRoot>\r\n");
    return r;
}

ReplyMessage DecodeSendReply(const QString &reply)
{
    // Only the first two characters decide. "10" is looked up as a code and yields "SMS
    // gönderilemedi.10", "ID..." reports success, and an empty reply ends in the unknown-error
    // text.
    const QString two = reply.trimmed().left(2);
    ReplyMessage m;
    int code = 0;
    if (readCode(two, code)) {
        const auto it = replyCodes().constFind(code);
        if (it == replyCodes().constEnd()) return m;   // other numbers: nothing
        m.shown = true;
        m.kind = it->kind;
        m.text = it->withCode ? it->text + two : it->text;
        return m;
    }
    m.shown = true;
    if (two.contains(QStringLiteral("ID"))) {
        m.kind = MsgKind::Information;
        m.text = QStringLiteral("Mesajınız sunucuya iletildi.");
    } else {
        m.kind = MsgKind::Error;
        m.text = QStringLiteral("Bilinmeyen bir hata oluştu. Hata Kodu: #") + two;
    }
    return m;
}

ReplyMessage DecodeCreditReply(const QString &reply)
{
    const QStringList lines = reply.trimmed().split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    ReplyMessage m;
    // Two or more lines mean an answer with the credit in the first; a single line is read as an
    // error code.
    if (lines.size() >= 2) {
        m.shown = true;
        m.kind = MsgKind::Information;
        m.text = QStringLiteral("Kalan Kontörünüz: ") + lines.first().trimmed();
        return m;
    }
    const QString first = lines.isEmpty() ? QString() : lines.first();
    int code = 0;
    // Splitting an empty text gives one empty line, so an empty reply ends here too.
    if (!readCode(first.trimmed(), code)) {
        m.shown = true;
        m.kind = MsgKind::Error;
        m.text = QStringLiteral("Hata:") + QStringLiteral("'%1' geçerli bir tamsayı değil.").arg(first);
        return m;
    }
    // Other codes stay silent. The five listed must exist in the table, since a missing key would
    // give a blank entry with an unset kind.
    if (code == 1 || code == 2 || code == 5 || code == 10 || code == 11) {
        // operator[] on a const QHash returns a copy, which this reference keeps alive to the end
        // of the block. Unlike for a send reply, the code is not appended to the text.
        const CodeText &c = replyCodes()[code];
        m.shown = true;
        m.kind = c.kind;
        m.text = c.text;
    }
    return m;
}

} // namespace Sms
