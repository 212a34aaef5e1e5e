#pragma once
// The file side of the document attachments: the pass-phrase decryption of the FTP password,
// the picture scaling of new attachments, the checks on stored names, and the fetch of FTP
// documents over explicit TLS. Opened and scaled files go to the core's private temporary
// folder (core/runtime/private_temp.h).

#include <QByteArray>
#include <QSize>
#include <QString>
#include <stdexcept>

class PgConnection;

// An error of a document step (file, decryption, FTP); shown as "Hata:" and the message.
class DocError : public std::runtime_error {
public:
    explicit DocError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// --- decryption of the stored FTP password ---
// Base64 text to bytes; throws DocError on text that is not Base64.
QByteArray Base64DecodeBytes(const QString &text);
// The AES-128 key of a pass phrase: the first 16 bytes of SHA-256 over its UTF-16LE bytes.
QByteArray DeriveAes128Key(const QString &passPhrase);
// Decrypts Base64 text (AES-128-CBC, zero IV, PKCS#7) to UTF-16LE text. An empty cipher text
// gives an empty text; an empty pass phrase or a wrong key throws DocError.
QString DecryptAes128Text(const QString &cipherText, const QString &passPhrase);
// The installation's pass phrase ([Documents] FtpPassPhrase, $VELMORA_DOC_FTP_PASSPHRASE).
QString DocumentPassPhrase();

// --- pictures ---
// Scales a JPEG, BMP or PNG file into the box (0 = no bound on that side; never enlarges),
// stamps the text in the top left corner when given, and writes it as JPEG of the quality
// into the private folder as <file name>_resized.jpg. Returns the new file's path.
QString ResizeImageToJpeg(const QString &fileName, const QString &stampText, int maxWidth, int maxHeight,
                          int quality);
// The target size of the scaling (exposed for the size rules).
QSize ResizedImageSize(int width, int height, int maxWidth, int maxHeight);

// --- local files ---
// The last component of a stored name, checked: throws DocError for an empty name, a ".."
// or "." component, a leading "/" or "\", or control characters.
QString SafeDocumentFileName(const QString &storedName);
// Checks a whole remote path ("folder/name") the same way and throws DocError when refused.
void CheckRemotePath(const QString &path);

// --- FTP documents ---
struct FtpAccount {
    QString server, user, password, root, sub;   // the password only in memory
};
// The account of the PARAMLIST row "_DOC_FTP": TEXT1, TEXT2 and TEXT3 joined, split at ";"
// into server, user, encrypted password, root and sub folder. Throws DocError without a row.
FtpAccount ReadFtpAccount(PgConnection &connection);
// Splits a settings text into the account (the password decrypted with the pass phrase).
FtpAccount ParseFtpSettings(const QString &settings, const QString &passPhrase);
// Fetches folder/fileName (under the root folder) byte for byte into `destination` over
// explicit TLS on control and data connection (TLS 1.2 or later, the server certificate
// checked against the system's CAs or the installation's CA file), passive, binary, with
// connect and transfer time-outs, at most [Documents] FtpMaxMB ($VELMORA_DOC_FTP_MAX_MB,
// default 256) MB. Nothing is left at `destination` when it fails (DocError), a document over
// the bound included.
// Returns the destination; an empty file name fetches nothing and returns an empty text.
QString FtpGetDocument(const FtpAccount &account, const QString &folder, const QString &fileName,
                       const QString &destination);
