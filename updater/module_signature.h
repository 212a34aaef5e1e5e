#pragma once
// Signatures of update modules. The publisher signs, with an Ed25519 key that stays with him,
// a short statement naming the edition (the update folder "Merkez" or "Test"), the module, its
// version and the SHA-256 of its archive; every workstation checks it with the publisher's
// public key when a module is downloaded, when it is stored in the module tables and again
// before it is installed from them. Binding the edition, the module and the version keeps a
// signed archive from being passed off in the other edition, as another module or as a newer
// version. Signatures travel as base64 text: the `<KEY>_IMZA=` line of the version
// list and the IMZA column of the module tables.

#include <QByteArray>
#include <QString>

// The signed statement: "VELMORA-MODUL-2", the edition, key, version and digest (hex), one a
// line. (Signatures of the first form, without the edition, are refused: sign again.)
QByteArray ModuleStatement(const QString &edition, const QString &key, const QString &version, const QByteArray &sha256);

// The SHA-256 of a file, read in slices; empty when it cannot be read.
QByteArray FileSha256(const QString &path);

// Checks the base64 signature of (edition, key, version, sha256) with the public key (PEM) in
// `publicKeyFile`. False with the reason (Turkish) when there is no signature, it is not the
// publisher's for exactly this edition, module, version and archive (the reason names a
// signature made for the other edition, or one of the first form), or the key cannot be read.
bool VerifyModuleSignature(const QString &publicKeyFile, const QString &edition, const QString &key, const QString &version,
                           const QByteArray &sha256, const QString &signature, QString *error);

// The publisher's side. A new key pair: the private key (PEM, owner-only, never overwritten)
// and its public key (PEM).
bool MakeModuleKeyPair(const QString &privateKeyFile, const QString &publicKeyFile, QString *error);
// The base64 signature of (edition, key, version, sha256) with the private key in
// `privateKeyFile`; empty with the reason on failure.
QString SignModule(const QString &privateKeyFile, const QString &edition, const QString &key, const QString &version,
                   const QByteArray &sha256, QString *error);
