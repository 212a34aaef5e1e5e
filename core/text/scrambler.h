#pragma once
// A small symmetric byte scrambler shared by all programs of the suite. Each byte is XORed
// with the high byte of a 16-bit key; the key then moves on with the scrambled byte:
// k := (c + k) * M + A (mod 2^16). The same start key undoes it. Byte strings hold at most
// 255 bytes; longer input is cut to 255. Texts go through the Turkish Windows code page.
//
// M, A and the start key of the database password are installation settings (file
// "KURULUM", section "SCRAMBLER", values "Multiplier", "Addend", "StartKey", store 1);
// their defaults are the values below. Every program of an installation must use the same
// values as the ones its stored scrambled values were made with.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

struct ScramblerKeys {
    static constexpr quint16 DefaultStartKey = 18537;
    static constexpr quint16 DefaultMultiplier = 52845;
    static constexpr quint16 DefaultAddend = 22719;

    quint16 startKey = DefaultStartKey;       // start key of the database password
    quint16 multiplier = DefaultMultiplier;   // M
    quint16 addend = DefaultAddend;           // A
};

constexpr int MaxScrambleLength = 255;

// The installation's keys, read from the settings once (defaults where a value is absent or
// not a number from 0 to 65535).
const ScramblerKeys &InstallationScramblerKeys();
// Reads the settings again (after a settings change, in tests).
void ReloadScramblerKeys();

// With the installation's M and A.
QByteArray ScrambleText(const QByteArray &plain, quint16 startKey);
QByteArray UnscrambleText(const QByteArray &scrambled, quint16 startKey);
// With explicit M and A.
QByteArray ScrambleText(const QByteArray &plain, quint16 startKey, quint16 multiplier, quint16 addend);
QByteArray UnscrambleText(const QByteArray &scrambled, quint16 startKey, quint16 multiplier, quint16 addend);

// Text forms: the text in the Turkish Windows code page, scrambled; and back.
QByteArray ScrambleString(const QString &plain, quint16 startKey);
QString UnscrambleString(const QByteArray &scrambled, quint16 startKey);
// Scrambled bytes as hexadecimal text, for settings and other text stores; throws DbError for
// a text with characters the code page has not (they could not be restored).
QString ScrambleToHex(const QString &plain, quint16 startKey);
QString UnscrambleFromHex(const QString &hex, quint16 startKey);
