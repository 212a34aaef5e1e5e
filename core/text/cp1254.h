#pragma once
// The Turkish Windows code page (1254), mapped for all 256 bytes. The five byte values that
// the code page leaves undefined (0x81, 0x8D-0x90, 0x9D, 0x9E) map to the C1 control
// characters of the same number, as the Windows conversion does, so that every byte string
// survives a round trip through text. Used for files in the workstation's ANSI code page and
// for the scrambler's byte strings.

#include <QByteArray>
#include <QString>

// The character of one byte.
char16_t Cp1254ToUnicode(unsigned char byte);
// The byte of one character, or -1 when the code page has none.
int UnicodeToCp1254(char16_t ch);

QString FromCp1254(const QByteArray &bytes);
// Characters the code page cannot hold become `replacement` (one per character, surrogate
// pairs included).
QByteArray ToCp1254(const QString &text, char replacement = '?');
// True when every character of the text has a byte in the code page.
bool IsCp1254Encodable(const QString &text);
