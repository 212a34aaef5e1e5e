/*
 * Runs the updater's HTTP requests so that callers see plain blocking calls. Each request passes
 * ready(), which checks the address and fills m_tls, then send(), which uses m_tls, then wait(),
 * which spins a nested event loop under two timers. Short answers are gathered in memory; archives
 * go to a file and are hashed on the way. The outcome of the last wait stays in m_timedOut and
 * m_deadlineMs, so timeoutText() must be read before the next request.
 */
#include "updater/update_http.h"

#include "core/ui/clock.h"
#include "updater/profile.h"

#include <QCryptographicHash>
#include <QEventLoop>
#include <QFile>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcessEnvironment>
#include <QSslCertificate>
#include <QSslError>
#include <algorithm>
#include <memory>

namespace {

QNetworkProxy proxyFromText(QString text)
{
    text = text.trimmed();
    if (text.isEmpty()) return QNetworkProxy(QNetworkProxy::NoProxy);
    if (!text.contains(QStringLiteral("://"))) text.prepend(QStringLiteral("http://"));
    const QUrl u(text);
    if (u.host().isEmpty()) return QNetworkProxy(QNetworkProxy::NoProxy);
    return QNetworkProxy(QNetworkProxy::HttpProxy, u.host(), quint16(u.port(80)), u.userName(), u.password());
}

// The name as given wins; its upper-case form is used when the first is missing or empty.
QString envValue(const QProcessEnvironment &env, const QString &name)
{
    const QString v = env.value(name);
    return v.isEmpty() ? env.value(name.toUpper()) : v;
}

// Matches whole domain labels, ignoring case: "example.org" and ".example.org" both cover
// example.org and a.example.org, but not myexample.org, because the suffix is compared with its
// dot. "*" covers every host.
bool bypassed(const QString &host, const QString &noProxy)
{
    for (QString entry : noProxy.split(u',', Qt::SkipEmptyParts)) {
        entry = entry.trimmed().toLower();
        if (entry == u"*") return true;
        if (entry.startsWith(u'.')) entry.remove(0, 1);
        const QString h = host.toLower();
        if (!entry.isEmpty() && (h == entry || h.endsWith(u'.' + entry))) return true;
    }
    return false;
}

} // namespace

// A configured proxy wins outright, and no_proxy is not consulted for it. Otherwise no_proxy comes
// first, then the variable of the URL's scheme, then all_proxy.
QNetworkProxy UpdateProxyFor(const QUrl &url)
{
    const QString configured = UpdaterSettings::proxy();
    if (!configured.isEmpty()) return proxyFromText(configured);
    const auto env = QProcessEnvironment::systemEnvironment();
    if (bypassed(url.host(), envValue(env, QStringLiteral("no_proxy")))) return QNetworkProxy(QNetworkProxy::NoProxy);
    QString p = envValue(env, url.scheme() == u"https" ? QStringLiteral("https_proxy") : QStringLiteral("http_proxy"));
    if (p.isEmpty()) p = envValue(env, QStringLiteral("all_proxy"));
    return proxyFromText(p);
}

UpdateHttp::UpdateHttp(QObject *parent) : QObject(parent)
{
    // Redirects are followed, but not from https down to http.
    m_nam.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

bool UpdateHttp::ready(const QUrl &url, QString *error)
{
    if (!allowed(url, error)) return false;
    // Starts from the defaults on each request, so the installation's CAs do not pile up and a
    // changed setting takes effect.
    m_tls = QSslConfiguration::defaultConfiguration();
    const QString caFile = UpdaterSettings::caFile();
    if (caFile.isEmpty()) return true;
    // The installation's CA is trusted beside the system's; a file that cannot be read
    // stops the request rather than falling back silently.
    QFile f(caFile);
    const QList<QSslCertificate> own =
        f.open(QIODevice::ReadOnly) ? QSslCertificate::fromData(f.readAll(), QSsl::Pem) : QList<QSslCertificate>{};
    // An unreadable file and one without a PEM certificate both give an empty list and end here.
    if (own.isEmpty()) {
        if (error) *error = QStringLiteral("CA dosyası okunamadı: ") + caFile;
        return false;
    }
    // setCaCertificates() replaces the whole list, so the existing CAs are fetched first and
    // extended.
    QList<QSslCertificate> cas = m_tls.caCertificates();
    cas += own;
    m_tls.setCaCertificates(cas);
    return true;
}

bool UpdateHttp::allowed(const QUrl &url, QString *error)
{
    const QString scheme = url.scheme().toLower();
    if (url.isValid() && (scheme == u"https" || (scheme == u"http" && UpdaterSettings::allowPlainHttp()))) return true;
    if (error) *error = QStringLiteral("Güvenli olmayan adres: ") + url.toDisplayString();
    return false;
}

QNetworkReply *UpdateHttp::send(const QByteArray &verb, const QUrl &url, bool noCache, const QByteArray &userAgent)
{
    // The proxy depends on the host and scheme, so it is set on the shared manager anew before
    // each request.
    m_nam.setProxy(UpdateProxyFor(url));
    QNetworkRequest req(url);
    // These two attributes keep Qt's own cache out, for reading and for storing; the noCache
    // headers address caches on the way.
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    req.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    if (noCache) {
        req.setRawHeader("Cache-Control", "no-cache");
        req.setRawHeader("Pragma", "no-cache");
    }
    req.setRawHeader("Accept", "text/html, */*");
    if (!userAgent.isEmpty()) req.setHeader(QNetworkRequest::UserAgentHeader, userAgent);
    if (url.scheme() == u"https") req.setSslConfiguration(m_tls);
    if (verb == "HEAD") return m_nam.head(req);
    return m_nam.get(req);
}

// Returns false only when a timer ran out and the reply was aborted. True means just that the
// reply finished, perhaps with an error or through a caller's own abort(), so callers must still
// check it.
bool UpdateHttp::wait(QNetworkReply *reply, int deadlineMs, bool userInput)
{
    m_timedOut = TimedOut::No;
    m_deadlineMs = deadlineMs;
    // A reply that has already finished will not emit the signal again, and the loop would run
    // until a timer fired.
    if (reply->isFinished()) return true;
    QEventLoop loop;
    auto idle = AppClock().createTimer([&] {
        m_timedOut = TimedOut::NoData;
        loop.quit();
    }, true);
    auto deadline = AppClock().createTimer([&] {
        m_timedOut = TimedOut::Deadline;
        loop.quit();
    }, true);
    const int limit = UpdaterSettings::requestTimeoutMs();
    idle->start(limit);
    deadline->start(deadlineMs);
    // Data restarts the no-data wait, never the deadline.
    connect(reply, &QNetworkReply::downloadProgress, &loop, [&] { idle->start(limit); });
    // The loop is the receiver of both connections, so they end with it and cannot touch the local
    // timers after the return.
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec(userInput ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    idle->stop();
    deadline->stop();
    if (!reply->isFinished()) {
        reply->abort();
        return false;
    }
    // The reply may finish just as a timer fires; it then counts as finished and the timer's mark
    // is taken back.
    m_timedOut = TimedOut::No;
    return true;
}

QString UpdateHttp::timeoutText() const
{
    // Dividing by 1000.0 keeps fractions: 1500 ms is shown as 1.5.
    if (m_timedOut == TimedOut::Deadline)
        return QStringLiteral("zaman aşımı (%1 sn içinde tamamlanmadı)").arg(m_deadlineMs / 1000.0);
    return QStringLiteral("zaman aşımı (%1 sn veri gelmedi)").arg(UpdaterSettings::requestTimeoutMs() / 1000.0);
}

// Gives 0 when no HTTP answer arrived, which download() relies on to tell a connection failure
// from a server's refusal.
static int statusOf(QNetworkReply *r) { return r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(); }

// A negative maxBytes stands for the configured list limit.
HttpResult UpdateHttp::get(const QUrl &url, bool noCache, qint64 maxBytes)
{
    HttpResult res;
    if (!ready(url, &res.error)) return res;
    if (maxBytes < 0) maxBytes = UpdaterSettings::maxListBytes();
    std::unique_ptr<QNetworkReply> reply(send("GET", url, noCache));
    // The body is taken as it comes and never beyond the bound: an endless answer is cut off.
    bool tooLarge = false;
    auto take = [&] {
        // Asks for one byte more than allowed, which is enough to notice an excess. With a bound
        // of 1048576 and 1048000 bytes held, it reads at most 577.
        const QByteArray chunk = reply->read(std::max<qint64>(0, maxBytes + 1 - res.body.size()));
        res.body += chunk;
        if (res.body.size() > maxBytes || reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > maxBytes) {
            tooLarge = true;
            reply->abort();
        }
    };
    connect(reply.get(), &QNetworkReply::metaDataChanged, this, [&] {
        // Refuses on the announced length before the body is taken. A missing header reads as 0
        // and passes, leaving the decision to the count in take().
        if (reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > maxBytes) {
            tooLarge = true;
            reply->abort();
        }
    });
    connect(reply.get(), &QNetworkReply::readyRead, this, take);
    const bool finished = wait(reply.get(), UpdaterSettings::requestTimeoutMs());
    // Picks up bytes still buffered when the reply finished. An aborted reply is not read again.
    if (finished && !tooLarge) take();
    // The reply is declared before the flag and lambda its signals use, so it is destroyed after
    // them; the connections must be cut first.
    QObject::disconnect(reply.get(), nullptr, this, nullptr);
    // Tested before the timeout and the reply's error, since abort() also finishes the reply and
    // would otherwise hide the real reason.
    if (tooLarge) {
        res.body.clear();
        res.error = QStringLiteral("Yanıt izin verilen boyutu (%1 KB) aşıyor: ").arg(maxBytes / 1024) + url.toDisplayString();
        return res;
    }
    if (!finished) {
        res.body.clear();
        res.error = QStringLiteral("Zaman aşımı: ") + url.toDisplayString() + QStringLiteral(" (") + timeoutText() + u')';
        return res;
    }
    res.status = statusOf(reply.get());
    res.contentLength = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    if (reply->error() != QNetworkReply::NoError) {
        res.error = reply->errorString();
        return res;
    }
    res.ok = res.status >= 200 && res.status < 300;
    if (!res.ok) res.error = QStringLiteral("HTTP %1").arg(res.status);
    return res;
}

// The value -1 has two meanings, told apart by `failed`: true when the question got no usable
// answer, such as a timeout, and false when the server answered 404 or gave no length. A
// Content-Length of 2048 returns 2048 with false.
qint64 UpdateHttp::GetFileSize(const QUrl &url, bool *failed)
{
    if (failed) *failed = true;
    QString err;
    if (!ready(url, &err)) return -1;
    std::unique_ptr<QNetworkReply> reply(send("HEAD", url, true));
    if (!wait(reply.get(), UpdaterSettings::requestTimeoutMs())) return -1;
    const int status = statusOf(reply.get());
    // Must come before the error check, because Qt reports a 404 as a network error too.
    if (status == 404) {
        if (failed) *failed = false;
        return -1;
    }
    if (reply->error() != QNetworkReply::NoError || status < 200 || status >= 300) return -1;
    if (failed) *failed = false;
    const QVariant len = reply->header(QNetworkRequest::ContentLengthHeader);
    return len.isValid() ? len.toLongLong() : -1;
}

// Streams an archive to fileName and returns true only for a complete one; each failure goes
// through failWith, which removes the file. An empty sha256 leaves out the hash comparison.
bool UpdateHttp::download(const QUrl &url, const QString &fileName, qint64 limit, const QByteArray &sha256,
                          const std::function<void(qint64, qint64)> &progress, QString *error)
{
    auto failWith = [&](const QString &why) {
        QFile::remove(fileName);
        if (error) *error = why;
        return false;
    };
    QString err;
    if (!ready(url, &err)) return failWith(err);
    QFile out(fileName);
    // Removes a leftover first, so that a new file is created instead of an old one, or the target
    // of a link, being overwritten.
    QFile::remove(fileName);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return failWith(out.errorString());
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    std::unique_ptr<QNetworkReply> reply(send("GET", url, true, QByteArrayLiteral("WebCopy")));
    // Bounds what Qt holds in memory when the disk is slower than the network.
    reply->setReadBufferSize(1024 * 1024);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    qint64 received = 0;
    bool tooLarge = false, writeFailed = false;
    auto drain = [&] {
        while (reply->bytesAvailable() > 0) {
            const QByteArray chunk = reply->read(256 * 1024);
            received += chunk.size();
            // Counted before writing, so the file never grows past the limit: with a limit of
            // 1000000 and 900000 received, a chunk of 262144 makes 1162144 and is dropped.
            if (received > limit) {
                tooLarge = true;
                reply->abort();
                return;
            }
            hash.addData(chunk);
            if (out.write(chunk) != chunk.size()) {
                writeFailed = true;
                reply->abort();
                return;
            }
        }
    };
    connect(reply.get(), &QNetworkReply::metaDataChanged, this, [&] {
        const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (announced > limit) {
            tooLarge = true;
            reply->abort();
        }
    });
    connect(reply.get(), &QNetworkReply::readyRead, this, drain);
    // The errors are only collected for the message. They are not ignored, so the connection still
    // fails.
    QStringList tlsErrors;
    connect(reply.get(), &QNetworkReply::sslErrors, this, [&](const QList<QSslError> &errors) {
        for (const QSslError &e : errors) tlsErrors << e.errorString();
    });
    connect(reply.get(), &QNetworkReply::downloadProgress, this, [&](qint64 done, qint64 total) {
        if (progress) progress(done, total);
    });
    // Input stays enabled here, unlike in the short requests, so the window can be used during a
    // long download.
    const bool finished = wait(reply.get(), UpdaterSettings::downloadDeadlineS() * 1000, true);
    if (finished && !tooLarge && !writeFailed) drain();
    QObject::disconnect(reply.get(), nullptr, this, nullptr);
    out.close();
    // Own causes come first: an abort() leaves a cancelled error on the reply that says nothing
    // about size, disk or time.
    if (!finished && !tooLarge && !writeFailed) return failWith(timeoutText());
    if (tooLarge) return failWith(QStringLiteral("Arşiv izin verilen boyutu aşıyor: ") + url.toDisplayString());
    if (writeFailed) return failWith(out.errorString());
    const int status = statusOf(reply.get());
    if (status == 404) return failWith(QStringLiteral("sunucuda bulunamadı (HTTP 404)"));
    if (!tlsErrors.isEmpty() || reply->error() == QNetworkReply::SslHandshakeFailedError)
        return failWith(QStringLiteral("sertifika doğrulanamadı: ")
                        + (tlsErrors.isEmpty() ? reply->errorString() : tlsErrors.join(QStringLiteral("; "))));
    // Without a status only Qt's text explains the failure. With one, the HTTP number is reported,
    // and the later error check catches a transfer that broke off after a 200.
    if (reply->error() != QNetworkReply::NoError && status == 0) return failWith(reply->errorString());
    if (status < 200 || status >= 300) return failWith(QStringLiteral("HTTP %1").arg(status));
    if (reply->error() != QNetworkReply::NoError) return failWith(reply->errorString());
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    // If 5000 bytes were announced and 4096 arrived, the file is rejected; without the header this
    // check is skipped.
    if (announced.isValid() && announced.toLongLong() != received)
        return failWith(QStringLiteral("Eksik ya da fazla veri: %1 / %2").arg(received).arg(announced.toLongLong()));
    if (!sha256.isEmpty() && hash.result() != sha256) return failWith(QStringLiteral("sağlama değeri (SHA-256) tutmuyor"));
    return true;
}
