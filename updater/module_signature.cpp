/*
 * Signs and checks short text statements about a module with Ed25519 keys through OpenSSL.
 * SignModule and VerifyModuleSignature both build the signed bytes with ModuleStatement, so a
 * change to its layout makes earlier signatures fail. The digest in the statement is passed in by
 * the caller, and FileSha256 gives it in the right form. Keys are kept as PEM files:
 * MakeModuleKeyPair writes the pair, and the signing and checking sides each read their half back.
 * A failure comes back as false or an empty value, with a reason where the function takes an error
 * argument.
 */
#include "updater/module_signature.h"

#include <QCryptographicHash>
#include <QFile>
#include <memory>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

namespace {
struct PkeyFree {
    void operator()(EVP_PKEY *k) const { EVP_PKEY_free(k); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX *c) const { EVP_MD_CTX_free(c); }
};
struct BioFree {
    void operator()(BIO *b) const { BIO_free(b); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;
using MdCtx = std::unique_ptr<EVP_MD_CTX, MdCtxFree>;
using Bio = std::unique_ptr<BIO, BioFree>;

constexpr int kSignatureSize = 64;

void setError(QString *error, const QString &text)
{
    if (error) *error = text;
}

// An Ed25519 key from a PEM file: the public one, or the private one.
Pkey readKey(const QString &file, bool privateKey)
{
    // A null key stands for every failure alike: an empty path, an unreadable file, text that is
    // not PEM or a key of another type.
    QFile f(file);
    if (file.isEmpty() || !f.open(QIODevice::ReadOnly)) return {};
    const QByteArray pem = f.read(64 * 1024);
    // The memory BIO reads `pem` in place, so the array must outlive it; the order of declaration
    // sees to that.
    Bio bio(BIO_new_mem_buf(pem.constData(), int(pem.size())));
    if (!bio) return {};
    Pkey key(privateKey ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr)
                        : PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
    if (!key || EVP_PKEY_id(key.get()) != EVP_PKEY_ED25519) return {};
    return key;
}

bool writeText(const QString &path, const QByteArray &text, bool ownerOnly)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return false;
    // Rights are narrowed while the file is still empty, so the private key is not in it with
    // wider ones.
    if (ownerOnly && !f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        f.remove();
        return false;
    }
    // A half-written key is removed, or the next attempt would stop at a file that already exists.
    if (f.write(text) != text.size() || !f.flush()) {
        f.remove();
        return false;
    }
    return true;
}

QByteArray pemOf(EVP_PKEY *key, bool privateKey)
{
    Bio bio(BIO_new(BIO_s_mem()));
    if (!bio) return {};
    // No cipher is given, so the private key is written unencrypted and the file's rights are what
    // guards it.
    const int ok = privateKey ? PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr)
                              : PEM_write_bio_PUBKEY(bio.get(), key);
    if (ok != 1) return {};
    char *data = nullptr;
    // `data` points into the BIO's own memory; the QByteArray copies it before the BIO is freed.
    const long size = BIO_get_mem_data(bio.get(), &data);
    return QByteArray(data, qsizetype(size));
}
} // namespace

QByteArray ModuleStatement(const QString &edition, const QString &key, const QString &version, const QByteArray &sha256)
{
    // Outer spaces are dropped but case counts. ` Test `, `LISTE` and `1.4` give the lines
    // `VELMORA-MODUL-2`, `Test`, `LISTE`, `1.4` and 64 lowercase hex digits, each ended by a
    // newline, the last too.
    return QByteArrayLiteral("VELMORA-MODUL-2\n") + edition.trimmed().toUtf8() + '\n' + key.trimmed().toUtf8() + '\n' +
           version.trimmed().toUtf8() + '\n' + sha256.toHex() + '\n';
}

namespace {
// The statement of the first form, which named no edition: only to tell such a signature apart.
QByteArray firstFormStatement(const QString &key, const QString &version, const QByteArray &sha256)
{
    return QByteArrayLiteral("VELMORA-MODUL\n") + key.trimmed().toUtf8() + '\n' + version.trimmed().toUtf8() + '\n' +
           sha256.toHex() + '\n';
}

bool verifies(EVP_PKEY *pub, const QByteArray &sig, const QByteArray &statement)
{
    // Ed25519 does its own hashing and works on the whole message, hence no digest name and the
    // one-call verify. OpenSSL answers 1 only for a match; 0 and negative errors both count as no.
    MdCtx ctx(EVP_MD_CTX_new());
    return sig.size() == kSignatureSize && ctx && EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pub) == 1 &&
           EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char *>(sig.constData()), size_t(sig.size()),
                            reinterpret_cast<const unsigned char *>(statement.constData()), size_t(statement.size())) == 1;
}
} // namespace

QByteArray FileSha256(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // An empty file still has a 32-byte digest, so an empty result means a read failure and
    // nothing else.
    return hash.addData(&f) ? hash.result() : QByteArray();
}

bool VerifyModuleSignature(const QString &publicKeyFile, const QString &edition, const QString &key, const QString &version,
                           const QByteArray &sha256, const QString &signature, QString *error)
{
    if (signature.trimmed().isEmpty()) {
        setError(error, QStringLiteral("yayıncının imzası yok"));
        return false;
    }
    const Pkey pub = readKey(publicKeyFile, false);
    if (!pub) {
        setError(error, QStringLiteral("yayıncının açık anahtarı okunamadı: ") + publicKeyFile);
        return false;
    }
    // Decoding is strict: damaged base64 becomes an empty signature, which then fails the length
    // check in `verifies`.
    const auto decoded = QByteArray::fromBase64Encoding(signature.trimmed().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    const QByteArray sig = decoded ? *decoded : QByteArray();
    // An unreadable archive gives an empty digest, which must not reach the check; hence the
    // 32-byte condition.
    const bool ok = sha256.size() == 32 && !edition.trimmed().isEmpty() &&
                    verifies(pub.get(), sig, ModuleStatement(edition, key, version, sha256));
    if (ok) return true;
    // Why not, for the log: the publisher's signature of the same archive for the other
    // edition, or of the first form that named no edition, install nowhere else.
    for (const QString other : {QStringLiteral("Merkez"), QStringLiteral("Test")})
        if (other != edition.trimmed() && sha256.size() == 32 && verifies(pub.get(), sig, ModuleStatement(other, key, version, sha256))) {
            setError(error, QStringLiteral("imza %1 baskısı için, bu baskı %2").arg(other, edition.trimmed()));
            return false;
        }
    if (sha256.size() == 32 && verifies(pub.get(), sig, firstFormStatement(key, version, sha256))) {
        setError(error, QStringLiteral("imza baskıyı adlandırmayan eski biçimde; modül bu baskı için yeniden imzalanmalı"));
        return false;
    }
    setError(error, QStringLiteral("imza yayıncının anahtarıyla doğrulanamadı"));
    return false;
}

bool MakeModuleKeyPair(const QString &privateKeyFile, const QString &publicKeyFile, QString *error)
{
    if (QFile::exists(privateKeyFile) || QFile::exists(publicKeyFile)) {
        setError(error, QStringLiteral("anahtar dosyası zaten var, üzerine yazılmaz"));
        return false;
    }
    Pkey key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"));
    if (!key) {
        setError(error, QStringLiteral("anahtar üretilemedi"));
        return false;
    }
    const QByteArray priv = pemOf(key.get(), true), pub = pemOf(key.get(), false);
    if (priv.isEmpty() || pub.isEmpty() || !writeText(privateKeyFile, priv, true)) {
        setError(error, QStringLiteral("özel anahtar yazılamadı: ") + privateKeyFile);
        return false;
    }
    if (!writeText(publicKeyFile, pub, false)) {
        // Half a pair is not left behind: a lone private key would make the next run stop at the
        // check for existing files.
        QFile::remove(privateKeyFile);
        setError(error, QStringLiteral("açık anahtar yazılamadı: ") + publicKeyFile);
        return false;
    }
    return true;
}

QString SignModule(const QString &privateKeyFile, const QString &edition, const QString &key, const QString &version,
                   const QByteArray &sha256, QString *error)
{
    // VerifyModuleSignature refuses a blank edition, so a signature made for one could not pass
    // there.
    if (edition.trimmed().isEmpty()) {
        setError(error, QStringLiteral("baskı adı boş"));
        return {};
    }
    const Pkey priv = readKey(privateKeyFile, true);
    if (!priv) {
        setError(error, QStringLiteral("özel anahtar okunamadı: ") + privateKeyFile);
        return {};
    }
    // The digest's length is not checked here, and verification accepts only 32 bytes, so the
    // caller must test FileSha256's result first.
    const QByteArray statement = ModuleStatement(edition, key, version, sha256);
    QByteArray sig(kSignatureSize, Qt::Uninitialized);
    // Goes in as the room in `sig` and comes out as the length written.
    size_t size = size_t(sig.size());
    MdCtx ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, priv.get()) != 1 ||
        EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char *>(sig.data()), &size,
                       reinterpret_cast<const unsigned char *>(statement.constData()), size_t(statement.size())) != 1 ||
        size != size_t(kSignatureSize)) {
        setError(error, QStringLiteral("imzalanamadı"));
        return {};
    }
    return QString::fromLatin1(sig.toBase64());
}
