/*
 * Decrypts the stored FTP password, scales pictures into stamped JPEG files, checks stored
 * document names and downloads documents over FTP with TLS. ReadFtpAccount joins the settings row
 * and hands it to ParseFtpSettings, which decrypts the password part through DecryptAes128Text.
 * The resulting FtpAccount goes to FtpGetDocument, which checks the path parts, builds the URL and
 * lets curl pass the data to writeToSaveFile. The data lands in a QSaveFile, so the destination
 * changes only at its commit. Refusals and failures found here are thrown as DocError with a
 * message for the user.
 */
#include "admin/documents/doc_files.h"

#include "core/db/pg_connection.h"
#include "core/runtime/private_temp.h"
#include "core/startup/installation_settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>

#include <curl/curl.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A value of the installation: the environment variable first, then the installation INI.
QString installationValue(const char *env, const QString &iniKey, const QString &def = {})
{
    // A variable that is set but empty counts as not set, so the INI value applies.
    const QString v = qEnvironmentVariable(env);
    if (!v.isEmpty()) return v;
    return Installation::iniValue(iniKey, def);
}

int installationSeconds(const char *env, const QString &iniKey, int def)
{
    // Only a whole number above zero is taken: "0", "-5", "15s" or a missing value gives def. The
    // time-outs therefore cannot be switched off with a zero, which curl would read as no limit or
    // as its own default.
    bool ok = false;
    const int v = installationValue(env, iniKey).toInt(&ok);
    return ok && v > 0 ? v : def;
}

bool hasControlCharacters(const QString &s)
{
    // Covers the codes below 0x20 and DEL. CR and LF matter most, because FTP commands are lines
    // and a break inside a name would end one early.
    for (QChar c : s)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) return true;
    return false;
}

} // namespace

// --- decryption ---

QByteArray Base64DecodeBytes(const QString &text)
{
    // The default mode of the decoder skips characters outside the alphabet; this one reports
    // them, so a damaged setting fails here and not later as a wrong password.
    const auto r = QByteArray::fromBase64Encoding(text.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!r) throw DocError(QStringLiteral("Şifreli metin Base64 biçiminde değil."));
    return *r;
}

QByteArray DeriveAes128Key(const QString &passPhrase)
{
    QByteArray utf16;
    utf16.reserve(passPhrase.size() * 2);
    // Low byte first, whatever the byte order of the machine: "A" gives 41 00. A character outside
    // the basic plane goes in as its two surrogates.
    for (QChar c : passPhrase) {
        utf16.append(char(c.unicode() & 0xff));
        utf16.append(char(c.unicode() >> 8));
    }
    unsigned char hash[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char *>(utf16.constData()), size_t(utf16.size()), hash);
    return QByteArray(reinterpret_cast<const char *>(hash), 16);
}

QString DecryptAes128Text(const QString &cipherText, const QString &passPhrase)
{
    // This test stands before the one for the pass phrase, so an account without a password needs
    // no pass phrase.
    if (cipherText.isEmpty()) return QString();
    if (passPhrase.isEmpty()) throw DocError(QStringLiteral("Şifre çözme anahtarı boş olamaz."));
    const QByteArray data = Base64DecodeBytes(cipherText);
    const QByteArray key = DeriveAes128Key(passPhrase);
    const unsigned char iv[16] = {0};
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    // EVP_DecryptUpdate may write up to one block more than it was given, hence the 16 spare
    // bytes.
    QByteArray out(data.size() + 16, '\0');
    int n1 = 0, n2 = 0;
    // The chain stops at the first failing step. The final call writes behind the n1 bytes already
    // there and checks the padding, which is where a wrong key usually shows.
    const bool ok = ctx
        && EVP_DecryptInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr,
                              reinterpret_cast<const unsigned char *>(key.constData()), iv) == 1
        && EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char *>(out.data()), &n1,
                             reinterpret_cast<const unsigned char *>(data.constData()), int(data.size())) == 1
        && EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char *>(out.data()) + n1, &n2) == 1;
    // Blank text is not empty for the test at the top but decodes to no bytes; it is refused here.
    if (!ok || data.isEmpty()) throw DocError(QStringLiteral("FTP şifresi çözülemedi."));
    // Eight characters are 16 bytes, padded to 32 bytes of cipher text: n1 is 16, n2 is 0, and the
    // 48-byte buffer is cut to 16.
    out.truncate(n1 + n2);
    // UTF-16 text has an even number of bytes. An odd count means a wrong key whose padding
    // happened to look right.
    if (out.size() % 2) throw DocError(QStringLiteral("FTP şifresi çözülemedi."));
    QString text;
    for (int i = 0; i + 1 < out.size(); i += 2)
        text.append(QChar(ushort(uchar(out[i]) | (uchar(out[i + 1]) << 8))));
    return text;
}

QString DocumentPassPhrase()
{
    return installationValue("VELMORA_DOC_FTP_PASSPHRASE", QStringLiteral("Documents/FtpPassPhrase"),
                             QStringLiteral("Tb8Kvq3Ym5Hw"));
}

// --- pictures ---

QSize ResizedImageSize(int width, int height, int maxWidth, int maxHeight)
{
    // The side that has to shrink more sets the scale and the other follows. 4000x3000 into
    // 800x800 gives rw 5 and rh 3.75, so the height becomes 3000 / 5 = 600. Without bounds both
    // ratios stay 1 and the size is unchanged.
    int tw = width, th = height;
    double rw = 1, rh = 1;
    if (maxWidth != 0) {
        tw = std::min(maxWidth, width);
        rw = double(width) / tw;
    }
    if (maxHeight != 0) {
        th = std::min(maxHeight, height);
        rh = double(height) / th;
    }
    // std::nearbyint follows the default rounding mode: halves go to the even neighbour.
    if (rw > rh)
        th = int(std::nearbyint(height / rw));
    else
        tw = int(std::nearbyint(width / rh));
    // A very flat picture may round to nothing: 4000x2 into 800x800 gives a height of 0.4, rounded
    // to 0. A QImage needs at least one pixel on both sides.
    return QSize(std::max(tw, 1), std::max(th, 1));
}

QString ResizeImageToJpeg(const QString &fileName, const QString &stampText, int maxWidth, int maxHeight, int quality)
{
    QImage src(fileName);
    if (src.isNull()) throw DocError(QStringLiteral("Resim dosyası okunamadı: %1").arg(QFileInfo(fileName).fileName()));
    const QSize size = ResizedImageSize(src.width(), src.height(), maxWidth, maxHeight);
    QImage target(size, QImage::Format_RGB888);
    // JPEG has no transparency and a new QImage is not initialised, so see-through parts of a PNG
    // come out white.
    target.fill(Qt::white);
    {
        // The painter lives only in this block, so it has finished with the image before save
        // reads it.
        QPainter p(&target);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRect(QPoint(0, 0), size), src);
        if (!stampText.isEmpty()) {
            // A QRect made from two points includes both corners, so the grey strip is 111 by 16
            // pixels. A longer text runs on over the picture to its right edge.
            p.fillRect(QRect(QPoint(0, 0), QPoint(110, 15)), QColor(238, 238, 238));
            p.setPen(Qt::black);
            p.drawText(QRect(5, 0, std::max(size.width() - 5, 1), 16), Qt::AlignLeft | Qt::AlignTop, stampText);
        }
    }
    // The folder text is joined directly and so has to end with a separator. The old suffix stays
    // in the name: "plan.png" becomes "plan.png_resized.jpg".
    const QString out = NewPrivateTempFolder() + QFileInfo(fileName).fileName() + QStringLiteral("_resized.jpg");
    if (!target.save(out, "JPEG", quality))
        throw DocError(QStringLiteral("Küçültülen resim yazılamadı: %1").arg(QFileInfo(out).fileName()));
    return out;
}

// --- local files ---

void CheckRemotePath(const QString &path)
{
    // Control characters are shown as "?" so that a refused name cannot break up the message.
    const auto refuse = [&] {
        throw DocError(QStringLiteral("Geçersiz döküman adı: %1").arg(QString(path).replace(QRegularExpression(QStringLiteral("[\\x00-\\x1f\\x7f]")), QStringLiteral("?"))));
    };
    // Stored names may use either slash, so both count as a leading separator here and as a
    // divider below.
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')) || path.startsWith(QLatin1Char('\\'))
        || hasControlCharacters(path))
        refuse();
    // Whole components are compared: "a/../b" is refused while "a..b.pdf" passes. Empty
    // components, as in "a//b", pass too.
    for (const QString &part : path.split(QRegularExpression(QStringLiteral("[/\\\\]"))))
        if (part == QLatin1String("..") || part == QLatin1String(".")) refuse();
}

QString SafeDocumentFileName(const QString &storedName)
{
    CheckRemotePath(storedName);
    const QString last = storedName.split(QRegularExpression(QStringLiteral("[/\\\\]"))).last();
    // "folder/" passes the path check but has nothing after the last separator. "2024/scan.pdf"
    // gives "scan.pdf".
    if (last.isEmpty()) throw DocError(QStringLiteral("Geçersiz döküman adı: %1").arg(storedName));
    return last;
}

// --- FTP ---

FtpAccount ParseFtpSettings(const QString &settings, const QString &passPhrase)
{
    FtpAccount a;
    // Blank settings give an empty account and no error; ReadFtpAccount then refuses it for its
    // missing server.
    if (settings.trimmed().isEmpty()) return a;
    const QStringList parts = settings.split(QLatin1Char(';'));
    // Parts missing at the end read as empty text, so a setting of "host;user" is accepted with no
    // password, root or sub folder.
    const auto part = [&](int i) { return i < parts.size() ? parts[i].trimmed() : QString(); };
    a.server = part(0);
    a.user = part(1);
    if (parts.size() > 2) a.password = DecryptAes128Text(part(2), passPhrase);
    a.root = part(3);
    a.sub = part(4);
    return a;
}

FtpAccount ReadFtpAccount(PgConnection &connection)
{
    // The columns are joined before the split at ";", so a part may run over from one column into
    // the next. Without COALESCE a single NULL column would make the whole text NULL. The lowest
    // PRM_ID wins among several rows.
    const PgResult r = connection.exec(QStringLiteral(
        "SELECT COALESCE(TEXT1, '') || COALESCE(TEXT2, '') || COALESCE(TEXT3, '') FROM PARAMLIST "
        "WHERE KEY3 = '_DOC_FTP' ORDER BY PRM_ID LIMIT 1"));
    if (r.rowCount() == 0) throw DocError(QStringLiteral("FTP ayarları (_DOC_FTP) bulunamadı."));
    FtpAccount a = ParseFtpSettings(r.value(0, 0).toString(), DocumentPassPhrase());
    if (a.server.isEmpty()) throw DocError(QStringLiteral("FTP ayarlarında sunucu adı yok."));
    return a;
}

namespace {

// The document being received: what came so far, and the installation's bound on it.
struct Incoming {
    // Not owned: it points to the local file of FtpGetDocument, which outlives the transfer.
    QSaveFile *file;
    qint64 received = 0, limit = 0;
    // Tells a stop at the bound from a failed disk write, since curl sees both as a short write.
    bool tooLarge = false;
};

size_t writeToSaveFile(char *data, size_t size, size_t n, void *user)
{
    auto *in = static_cast<Incoming *>(user);
    const qint64 bytes = qint64(size * n);
    // Past the bound the transfer stops (a short write ends it) and nothing is kept.
    if (in->received + bytes > in->limit) {
        in->tooLarge = true;
        return 0;
    }
    in->received += bytes;
    // A failed write returns -1, which does not match the number of bytes handed over, so curl
    // ends the transfer with a write error.
    return size_t(in->file->write(data, bytes));
}

QString urlPath(const QStringList &components)
{
    QStringList enc;
    // Encoding the components one by one keeps the dividing slashes and protects characters with a
    // meaning in a URL: "a b#1.pdf" becomes "a%20b%231.pdf".
    for (const QString &c : components)
        if (!c.isEmpty()) enc << QString::fromLatin1(QUrl::toPercentEncoding(c));
    return enc.join(QLatin1Char('/'));
}

} // namespace

QString FtpGetDocument(const FtpAccount &account, const QString &folder, const QString &fileName,
                       const QString &destination)
{
    if (fileName.isEmpty()) return QString();
    if (!folder.isEmpty()) CheckRemotePath(folder);
    CheckRemotePath(fileName);
    // The root folder is the installation's own setting; "/" and surrounding slashes name
    // the same folder.
    QString root = account.root;
    while (root.startsWith(QLatin1Char('/'))) root.remove(0, 1);
    while (root.endsWith(QLatin1Char('/'))) root.chop(1);
    // The slashes had to go first, because CheckRemotePath refuses a leading one: "/docs/" is
    // checked as "docs", and "/" leaves nothing to check.
    if (!root.isEmpty()) CheckRemotePath(root);
    // The server goes into the URL unencoded, where "/" would end the host and "@" would turn the
    // text before it into a user name.
    if (account.server.isEmpty() || hasControlCharacters(account.server) || account.server.contains(QLatin1Char('/'))
        || account.server.contains(QLatin1Char('@')))
        throw DocError(QStringLiteral("FTP ayarlarında geçerli bir sunucu adı yok."));

    // Root "docs", folder "2024/01" and file "a.pdf" give docs/2024/01/a.pdf, which curl takes
    // relative to the login folder.
    QStringList comps;
    for (const QString &p : {root, folder, fileName})
        comps << p.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QByteArray url = (QStringLiteral("ftp://") + account.server + QLatin1Char('/') + urlPath(comps)).toUtf8();

    // Data goes to a temporary file that replaces the destination only at commit. An exception on
    // the way leaves an existing destination as it was.
    QSaveFile out(destination);
    if (!out.open(QIODevice::WriteOnly))
        throw DocError(QStringLiteral("Dosya yazılamadı: %1").arg(QFileInfo(destination).fileName()));

    static const bool inited = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    Q_UNUSED(inited);
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> c(curl_easy_init(), curl_easy_cleanup);
    if (!c) throw DocError(QStringLiteral("FTP istemcisi başlatılamadı."));
    char err[CURL_ERROR_SIZE] = {0};
    const QByteArray user = account.user.toUtf8();
    QByteArray password = account.password.toUtf8();
    const QByteArray caFile = QFile::encodeName(
        installationValue("VELMORA_DOC_FTP_CAFILE", QStringLiteral("Documents/FtpCaFile")));
    const long connectTimeout = installationSeconds("VELMORA_DOC_FTP_CONNECT_TIMEOUT",
                                                    QStringLiteral("Documents/FtpConnectTimeout"), 15);
    const long idleTimeout = installationSeconds("VELMORA_DOC_FTP_IDLE_TIMEOUT",
                                                 QStringLiteral("Documents/FtpIdleTimeout"), 30);
    const long totalTimeout = installationSeconds("VELMORA_DOC_FTP_TIMEOUT", QStringLiteral("Documents/FtpTimeout"),
                                                  600);
    const qint64 maxMb = installationSeconds("VELMORA_DOC_FTP_MAX_MB", QStringLiteral("Documents/FtpMaxMB"), 256);
    // The product is computed in 64 bits: 256 MB is 268435456 bytes, and from 2048 MB on it would
    // no longer fit an int.
    Incoming in{&out, 0, maxMb * 1024 * 1024};
    CURL *h = c.get();
    curl_easy_setopt(h, CURLOPT_URL, url.constData());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "ftp");
    // With this level the transfer fails when the server offers no TLS; it does not fall back to
    // plain text, which would show the password on the wire.
    curl_easy_setopt(h, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));   // control and data channel
    curl_easy_setopt(h, CURLOPT_FTPSSLAUTH, long(CURLFTPAUTH_TLS));
    curl_easy_setopt(h, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    // This replaces the default CA file of curl; without a setting that default stays in force.
    if (!caFile.isEmpty()) curl_easy_setopt(h, CURLOPT_CAINFO, caFile.constData());
    curl_easy_setopt(h, CURLOPT_FTPPORT, nullptr);   // passive
    curl_easy_setopt(h, CURLOPT_TRANSFERTEXT, 0L);   // binary
    curl_easy_setopt(h, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(h, CURLOPT_PASSWORD, password.constData());
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, connectTimeout);
    curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, idleTimeout);
    // Less than one byte per second over idleTimeout seconds ends the transfer, so a stalled data
    // connection does not have to wait for the total time-out.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, idleTimeout);
    curl_easy_setopt(h, CURLOPT_TIMEOUT, totalTimeout);
    // Keeps curl from using signals for its time-outs, which does not go together with threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, err);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, writeToSaveFile);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &in);
    // A size the server announces above the bound is refused before any byte is written.
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(in.limit));
    const CURLcode rc = curl_easy_perform(h);
    // Clears the local UTF-8 copy here, before the branches below can throw.
    password.fill('\0');
    // This test comes first because a stop in writeToSaveFile reaches here as a plain write error,
    // which the next branch would report as a failed transfer.
    if (in.tooLarge || rc == CURLE_FILESIZE_EXCEEDED) {
        out.cancelWriting();
        throw DocError(QStringLiteral("Döküman izin verilen boyutu (%1 MB) aşıyor: %2").arg(maxMb).arg(fileName));
    }
    if (rc != CURLE_OK) {
        out.cancelWriting();
        // The buffer starts out zeroed, so a first byte of zero means curl left no detail and the
        // general text of the code is shown.
        const QString detail = QString::fromUtf8(err[0] ? err : curl_easy_strerror(rc)).trimmed();
        throw DocError(QStringLiteral("FTP dosyası alınamadı (%1): %2").arg(fileName, detail));
    }
    if (!out.commit()) throw DocError(QStringLiteral("Dosya yazılamadı: %1").arg(QFileInfo(destination).fileName()));
    return destination;
}
