/*
 * Scrambles and unscrambles short byte strings with a moving 16-bit key. One loop does both
 * directions, and the other functions wrap it: some supply the installation's multiplier and
 * addend, others convert text through the code page or to hexadecimal. The installation's values
 * are read from the settings on first use and kept until a reload is asked for.
 */
#include "core/text/scrambler.h"

#include "core/settings/settings_store.h"
#include "core/text/cp1254.h"
#include "core/db/pg_connection.h"

#include <optional>

namespace {

std::optional<ScramblerKeys> &cachedKeys()
{
    static std::optional<ScramblerKeys> keys;
    return keys;
}

quint16 keySetting(const char *name, quint16 fallback)
{
    bool ok = false;
    const uint v = GetRegistryValue(QStringLiteral("KURULUM"), QStringLiteral("SCRAMBLER"), QString::fromLatin1(name), 1)
                       .trimmed()
                       .toUInt(&ok);
    return ok && v <= 0xFFFF ? quint16(v) : fallback;
}

// Both directions feed the scrambled byte into the next key, which keeps them in step. With key
// 0x1234, M 3 and A 5, 0x41 becomes 0x41 ^ 0x12 = 0x53 and the next key is (0x53 + 0x1234) * 3 + 5
// = 0x379A; unscrambling 0x53 gives 0x41 and the same next key.
QByteArray run(const QByteArray &input, quint16 startKey, quint16 m, quint16 a, bool scramble)
{
    const QByteArray in = input.left(MaxScrambleLength);
    QByteArray out(in.size(), Qt::Uninitialized);
    quint16 k = startKey;
    for (qsizetype i = 0; i < in.size(); ++i) {
        const auto b = static_cast<unsigned char>(in[i]);
        const auto o = static_cast<unsigned char>(b ^ (k >> 8));
        out[i] = static_cast<char>(o);
        const unsigned c = scramble ? o : b;
        // The sum is unsigned, so a product past 32 bits wraps without changing the low 16 bits,
        // which are all that is kept.
        k = static_cast<quint16>((c + k) * m + a);
    }
    return out;
}

} // namespace

const ScramblerKeys &InstallationScramblerKeys()
{
    auto &keys = cachedKeys();
    if (!keys) {
        ScramblerKeys k;
        k.startKey = keySetting("StartKey", ScramblerKeys::DefaultStartKey);
        k.multiplier = keySetting("Multiplier", ScramblerKeys::DefaultMultiplier);
        k.addend = keySetting("Addend", ScramblerKeys::DefaultAddend);
        keys = k;
    }
    // The reference points into the cache; do not hold it across a reload.
    return *keys;
}

void ReloadScramblerKeys() { cachedKeys().reset(); }

QByteArray ScrambleText(const QByteArray &plain, quint16 startKey, quint16 multiplier, quint16 addend)
{
    return run(plain, startKey, multiplier, addend, true);
}

QByteArray UnscrambleText(const QByteArray &scrambled, quint16 startKey, quint16 multiplier, quint16 addend)
{
    return run(scrambled, startKey, multiplier, addend, false);
}

QByteArray ScrambleText(const QByteArray &plain, quint16 startKey)
{
    const ScramblerKeys &k = InstallationScramblerKeys();
    return ScrambleText(plain, startKey, k.multiplier, k.addend);
}

QByteArray UnscrambleText(const QByteArray &scrambled, quint16 startKey)
{
    const ScramblerKeys &k = InstallationScramblerKeys();
    return UnscrambleText(scrambled, startKey, k.multiplier, k.addend);
}

QByteArray ScrambleString(const QString &plain, quint16 startKey) { return ScrambleText(ToCp1254(plain), startKey); }

QString UnscrambleString(const QByteArray &scrambled, quint16 startKey)
{
    return FromCp1254(UnscrambleText(scrambled, startKey));
}

QString ScrambleToHex(const QString &plain, quint16 startKey)
{
    // A character the code page cannot hold would come back as "?": the stored secret would
    // no longer be the one typed.
    if (!IsCp1254Encodable(plain))
        throw DbError(QStringLiteral("Metin Türkçe Windows kod sayfasında olmayan karakterler içeriyor; "
                                     "bu karakterler saklanamaz."));
    return QString::fromLatin1(ScrambleString(plain, startKey).toHex().toUpper());
}

QString UnscrambleFromHex(const QString &hex, quint16 startKey)
{
    // Qt takes hex digits in either case and skips other characters.
    return UnscrambleString(QByteArray::fromHex(hex.trimmed().toLatin1()), startKey);
}
