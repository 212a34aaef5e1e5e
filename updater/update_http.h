#pragma once
// HTTP of the update program on Qt Network: the version list, the detail query, archive sizes
// and archive downloads. https is required unless the installation allows plain http; the
// certificate is checked against the system's CAs and the installation's own CA file. Every request takes the proxy from the installation settings, else
// from the environment (http_proxy, https_proxy, no_proxy). A request that gets no data for
// the set time, or is not done by its deadline, is abandoned; the wait runs on the clock service.

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QSslConfiguration>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>

struct HttpResult {
    bool ok = false;         // a 2xx answer with its whole body
    int status = 0;          // HTTP status, 0 when none came
    QByteArray body;
    QString error;           // for the log and messages
    qint64 contentLength = -1;
};

// The proxy for an address: the installation's "host:port", else the environment's; none for
// addresses that no_proxy names.
QNetworkProxy UpdateProxyFor(const QUrl &url);

class UpdateHttp : public QObject {
    Q_OBJECT
public:
    explicit UpdateHttp(QObject *parent = nullptr);

    // False with a message for an address that is neither https nor allowed plain http.
    static bool allowed(const QUrl &url, QString *error);

    // The whole answer, at most `maxBytes` of it (the installation's MaxListKB unless given):
    // a longer one is refused, and so is one not whole within the time-out.
    HttpResult get(const QUrl &url, bool noCache, qint64 maxBytes = -1);
    // The size announced by a HEAD request: -1 for 404, for no size and for a failed request
    // (`failed` tells the last two apart).
    qint64 GetFileSize(const QUrl &url, bool *failed = nullptr);
    // Streams the body to `fileName` (owner-only), checking the announced length, the size
    // limit and, when given, the SHA-256 digest; on failure no file is left and `error` says
    // why: not found, checksum, certificate, time-out, or the transfer's own error.
    bool download(const QUrl &url, const QString &fileName, qint64 limit, const QByteArray &sha256,
                  const std::function<void(qint64 done, qint64 total)> &progress, QString *error);

private:
    // The address is allowed and the TLS settings are ready (the CA file read).
    bool ready(const QUrl &url, QString *error);
    QNetworkReply *send(const QByteArray &verb, const QUrl &url, bool noCache, const QByteArray &userAgent = {});
    // Waits for the reply; false when it timed out or the program is ending (the reply is then
    // aborted). A wait ends after the installation's time without data, and in any case after
    // `deadlineMs` (a server that sends a byte now and then times out too); `m_timedOut` then
    // tells which. `userInput`: the window's buttons stay usable meanwhile ("Vazgeç" of a download).
    bool wait(QNetworkReply *reply, int deadlineMs, bool userInput = false);
    // The time-out text of the last wait that timed out.
    QString timeoutText() const;

    enum class TimedOut { No, NoData, Deadline };
    TimedOut m_timedOut = TimedOut::No;
    int m_deadlineMs = 0;

    QNetworkAccessManager m_nam;
    QSslConfiguration m_tls;
};
