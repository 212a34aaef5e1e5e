#pragma once
// Advisory screen locks: a user who opens a record of a locking screen records it on the
// server, and others are warned that he holds it. Lock types: "V" viewing, "E" editing,
// "X" release. Holders renew their lock (the claim editor every 600000 ms); the server
// ignores locks not renewed for 20 minutes. Screen 1 is the claim editor.

#include "core/runtime/records.h"

#include <QString>

class PgConnection;

constexpr int ScreenClaimEditor = 1;

// Asks who else holds the lock of the record. `value` true means the caller must not go on;
// `description` is the holder's text. With `ask`, the text and "Yine de devam etmek istiyor
// musunuz?" are asked (Yes/No/Cancel); Yes lets the caller go on. Server errors reach the
// caller (DbError).
// `keyText` is the third key part (sent as null when empty): records that share a number,
// such as two dealers' claims, are told apart by it.
typeTrueFalse GetScreenLock(int screen, bool ask, qint64 recordKey, const QString &keyText = {});
typeTrueFalse GetScreenLock(PgConnection &connection, int screen, bool ask, qint64 recordKey,
                            const QString &keyText = {});

// Takes, changes or releases CurrentUser's lock of the record; a record key of 0 sends
// nothing. Errors are swallowed.
void SetScreenLock(int screen, const QString &lockType, qint64 recordKey, const QString &keyText = {});
void SetScreenLock(PgConnection &connection, int screen, const QString &lockType, qint64 recordKey,
                   const QString &keyText = {});
