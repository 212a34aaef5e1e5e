// FTP documents: the password decryption against answers made with the openssl command, and
// fetches from a loopback FTP server with explicit TLS: exact bytes from the root and from a
// folder, and the failures (wrong password, missing file, untrusted certificate, a server
// without TLS, a silent server) that end with an error and leave no file.
#include "admin/admin_services.h"
#include "admin/documents/doc_files.h"
#include "core/db/main_connection.h"
#include "core/runtime/private_temp.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_db.h"
#include "tests/support/test_main.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QUrl>

namespace {

// The literal "sh" fills $0, so the first entry of args is $1 in the script. Only standard output
// comes back, trimmed; the exit code is not passed on, so a script that fails or runs past 30
// seconds shows up as empty or incomplete text and the caller has to check the result.
QString sh(const QString &script, const QStringList &args = {})
{
    QProcess p;
    p.start(QStringLiteral("/bin/bash"), QStringList{QStringLiteral("-c"), script, QStringLiteral("sh")} + args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// The cipher text as the settings row holds it, made by the openssl command line tool.
QString opensslEncrypt(const QString &plain, const QString &phrase)
{
    // The key is the first 16 bytes of the SHA-256 of the pass phrase in UTF-16LE, written as hex
    // because -K expects that. printf '%s' adds no newline, which would otherwise become part of
    // the hash and of the plain text. Both strings arrive as arguments and are not spliced into
    // the script, so quotes and Turkish letters need no escaping. Padding gives even an empty text
    // one 16-byte block, so a successful run yields at least 24 base64 characters.
    return sh(QStringLiteral(
                  "key=$(printf '%s' \"$2\" | iconv -f UTF-8 -t UTF-16LE | openssl dgst -sha256 -binary | head -c 16 | xxd -p);"
                  "printf '%s' \"$1\" | iconv -f UTF-8 -t UTF-16LE | openssl enc -aes-128-cbc -K \"$key\" "
                  "-iv 00000000000000000000000000000000 -base64 -A"),
              {plain, phrase});
}

// Gives 512 bytes, every byte value twice. Zero, CR and LF are among them, so a transfer that
// translates line ends or stops at a zero byte would not compare equal.
QByteArray allBytes()
{
    QByteArray b;
    for (int i = 0; i < 256; ++i) b.append(char(i));
    return b + b;
}

// The name is a wildcard pattern, so "big.bin*" also counts partial files that add a suffix.
// Callers compare the count before and after an action, because copies from earlier openings may
// still lie in the folder.
int filesNamed(const QString &name)
{
    int n = 0;
    QDirIterator it(PrivateTempFolder(), {name}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++n;
    }
    return n;
}

} // namespace

// The tests take two routes to the same servers. Some call FtpGetDocument directly with an
// account() built in memory; others write the PARAMLIST row with storeSettings(), add a BINDOC row
// and go through ShowDocuments. initTestCase must have started the servers first, as both routes
// need their ports.
class TstDocFtps : public QObject {
    Q_OBJECT
    PgConnection db;
    // Holds the served tree, the certificates, the connection log and the fetched files, and
    // deletes them when the test object goes away.
    QTemporaryDir tmp;
    QList<QProcess *> servers;
    // Zero means that the server did not start; initTestCase refuses to go on with such a port.
    int tlsPort = 0, plainPort = 0, silentPort = 0, otherTlsPort = 0;
    // Contains a letter outside ASCII, so a wrong text encoding on the way through encryption,
    // settings and login would make the login fail.
    const QString password = QStringLiteral("Gizli_Şifre1");

    // The server reports its port as the first line of its output, so no port number is fixed
    // here. Waiting for that line also ensures that the process is up before a test uses it.
    // Silence for 20 seconds or a line that is not a number gives 0. Every server gets the same
    // root and the same log file.
    int startServer(const QStringList &args)
    {
        auto *p = new QProcess(this);
        p->start(QStringLiteral("/usr/bin/python3"),
                 QStringList{QStringLiteral(VELMORA_SOURCE_ROOT "/tests/admin/ftps_server.py"), QStringLiteral("--root"),
                             tmp.filePath(QStringLiteral("root")), QStringLiteral("--log"), tmp.filePath(QStringLiteral("connections.log"))}
                     + args);
        servers << p;
        if (!p->waitForReadyRead(20000)) return 0;
        return p->readLine().trimmed().toInt();
    }
    // Counts the lines of the log shared by all servers, so a connection logged by any of them
    // changes the number. A log that cannot be opened counts as zero.
    int connections()
    {
        QFile f(tmp.filePath(QStringLiteral("connections.log")));
        if (!f.open(QIODevice::ReadOnly)) return 0;
        return f.readAll().count('\n');
    }
    // The settings text is server, user, encrypted password and two further parts, which stay
    // empty here. The blanks around the user name are deliberate: the login works only if the
    // parser trims them.
    FtpAccount account(int port, const QString &pw)
    {
        return ParseFtpSettings(QStringLiteral("127.0.0.1:%1; belge ;%2;;").arg(port).arg(opensslEncrypt(pw, DocumentPassPhrase())),
                                DocumentPassPhrase());
    }
    // The old row goes first, so exactly one row carries this key. The text is cut into pieces of
    // 50, 50 and the rest. With a five-digit port it has 69 characters: 22 before the cipher, 44
    // of cipher and 3 after it. TEXT1 therefore ends inside the cipher and TEXT2 takes the last 19
    // characters, so a reader must join the columns without adding anything between them.
    void storeSettings(int port)
    {
        const QString text = QStringLiteral("127.0.0.1:%1;belge;%2;/;").arg(port).arg(opensslEncrypt(password, DocumentPassPhrase()));
        db.exec(QStringLiteral("DELETE FROM PARAMLIST WHERE KEY3 = '_DOC_FTP'"));
        db.exec(QStringLiteral("INSERT INTO PARAMLIST (BAYI, KEY1, KEY2, KEY3, TEXT1, TEXT2, TEXT3, NUM1) "
                               "VALUES ('ZZ', -1, -1, '_DOC_FTP', :A, :B, :C, 0)"),
                {{QStringLiteral("A"), text.left(50)}, {QStringLiteral("B"), text.mid(50, 50)}, {QStringLiteral("C"), text.mid(100)}});
    }

private Q_SLOTS:
    void initTestCase()
    {
        db.open(TestDatabase::instance().adminSettings(TestDatabase::instance().firmSchema()));
        // ShowDocuments takes no connection argument, so the test's own connection has to be the
        // main one before any form test runs.
        SetMainConnection(&db);
        QDir().mkpath(tmp.filePath(QStringLiteral("root/2024")));
        for (const QString &f : {QStringLiteral("root/bytes.bin"), QStringLiteral("root/2024/bytes.bin")}) {
            QFile out(tmp.filePath(f));
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(allBytes());
        }
        // The server's certificate, and another one that the installation does not trust.
        for (const char *n : {"server", "other"})
            sh(QStringLiteral("cd \"$1\" && openssl req -x509 -newkey rsa:2048 -nodes -keyout %1.key -out %1.pem -days 2 "
                              "-subj /CN=localhost -addext subjectAltName=IP:127.0.0.1,DNS:localhost 2>/dev/null")
                   .arg(QLatin1String(n)),
               {tmp.path()});
        // sh() reports no failure, so the certificate file itself is the proof that openssl ran.
        QVERIFY(QFile::exists(tmp.filePath(QStringLiteral("server.pem"))));
        // Only server.pem is made trusted. The other certificate is self-signed with the same
        // subject and the same alternative names, so the "untrusted" row differs by trust alone
        // and not by a host name that fails to match.
        qputenv("VELMORA_DOC_FTP_CAFILE", tmp.filePath(QStringLiteral("server.pem")).toUtf8());
        // Short limits let the silent server row end well inside the 20000 ms that
        // failuresLeaveNoFile allows.
        qputenv("VELMORA_DOC_FTP_CONNECT_TIMEOUT", "3");
        qputenv("VELMORA_DOC_FTP_IDLE_TIMEOUT", "3");
        const QStringList tls{QStringLiteral("--mode"), QStringLiteral("tls"), QStringLiteral("--password"), password};
        tlsPort = startServer(tls + QStringList{QStringLiteral("--cert"), tmp.filePath(QStringLiteral("server.pem")),
                                                QStringLiteral("--key"), tmp.filePath(QStringLiteral("server.key"))});
        otherTlsPort = startServer(tls + QStringList{QStringLiteral("--cert"), tmp.filePath(QStringLiteral("other.pem")),
                                                     QStringLiteral("--key"), tmp.filePath(QStringLiteral("other.key"))});
        plainPort = startServer({QStringLiteral("--mode"), QStringLiteral("plain"), QStringLiteral("--password"), password});
        silentPort = startServer({QStringLiteral("--mode"), QStringLiteral("silent")});
        QVERIFY(tlsPort > 0 && otherTlsPort > 0 && plainPort > 0 && silentPort > 0);
    }
    void cleanupTestCase()
    {
        // The servers do not end by themselves during the run. Each is killed and waited for here,
        // before its QProcess and the folder it serves are destroyed.
        for (QProcess *p : servers) {
            p->kill();
            p->waitForFinished(5000);
        }
        // db is a member of this object, so the global pointer is cleared before the object is
        // destroyed.
        SetMainConnection(nullptr);
    }

    void decryptionKnownAnswers_data()
    {
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("phrase");
        QTest::newRow("empty text") << "" << "Tb8Kvq3Ym5Hw";
        // 11 characters are 22 bytes in UTF-16, which padding fills up to 32, so this row covers a
        // text longer than one cipher block.
        QTest::newRow("ascii") << "ftpsifre123" << "Tb8Kvq3Ym5Hw";
        QTest::newRow("Turkish letters") << "ŞİĞÜÖÇ şığüöç" << "Tb8Kvq3Ym5Hw";
        QTest::newRow("Turkish pass phrase, two blocks") << "uzun bir parola 0123456789" << "Gizli Anahtar İş";
    }
    void decryptionKnownAnswers()
    {
        QFETCH(QString, plain);
        QFETCH(QString, phrase);
        const QString cipher = opensslEncrypt(plain, phrase);
        // Without this check a failed openssl call would pass the "empty text" row, because
        // decrypting an empty cipher also gives an empty text.
        QVERIFY(!cipher.isEmpty());
        QCOMPARE(DecryptAes128Text(cipher, phrase), plain);
        bool refused = false;
        // Both outcomes count as a refusal. Now and then, roughly once in 256 keys, the last
        // decrypted byte happens to look like valid padding; no exception comes then, and the
        // garbled text has to differ from the plain one instead.
        try {
            const QString wrong = DecryptAes128Text(cipher, phrase + QLatin1Char('x'));
            refused = wrong != plain;   // a wrong key almost always breaks the padding
        } catch (const DocError &) {
            refused = true;
        }
        QVERIFY(refused);
    }
    void decryptionEdges()
    {
        // An empty cipher stands for "no password" and is not an error, which fits the empty
        // password expected below when the settings text ends before its third part.
        QCOMPARE(DecryptAes128Text(QString(), QStringLiteral("x")), QString());
        QVERIFY_THROWS_EXCEPTION(DocError, DecryptAes128Text(QStringLiteral("AAAA"), QString()));
        // Blanks, "ğ" and "!" lie outside the base64 alphabet. A lenient decoder would skip them
        // and carry on with the remaining letters, so the refusal has to be explicit.
        QVERIFY_THROWS_EXCEPTION(DocError, DecryptAes128Text(QStringLiteral("bu base64 değil!"), QStringLiteral("x")));
        // Missing trailing parts leave their settings empty; blanks around parts are trimmed.
        const FtpAccount a = ParseFtpSettings(QStringLiteral(" sunucu ; kullanici "), QStringLiteral("x"));
        QCOMPARE(a.server, QStringLiteral("sunucu"));
        QCOMPARE(a.user, QStringLiteral("kullanici"));
        QVERIFY(a.password.isEmpty() && a.root.isEmpty() && a.sub.isEmpty());
    }

    void fetchesExactBytes_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::newRow("root folder") << "";
        QTest::newRow("sub folder") << "2024";
    }
    void fetchesExactBytes()
    {
        QFETCH(QString, folder);
        // The folder is part of the name, so the rows write out_.bin and out_2024.bin and neither
        // can pass on the file of the other.
        const QString dest = tmp.filePath(QStringLiteral("out_%1.bin").arg(folder));
        QCOMPARE(FtpGetDocument(account(tlsPort, password), folder, QStringLiteral("bytes.bin"), dest), dest);
        QFile f(dest);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), allBytes());
    }

    void opensFtpDocumentFromTheForm()
    {
        storeSettings(tlsPort);
        // The row has no DOC_BIN. The "doc:" prefix marks a document on the FTP server, and the
        // rest is split into the folder "2024" and the file "bytes.bin".
        const int id = db.exec(QStringLiteral("INSERT INTO BINDOC (DOC_DESC, DOC_NAME, DOC_GRP, DOC_REF_ID) "
                                              "VALUES ('eski', 'doc:2024/bytes.bin', 0, 0) RETURNING ROW_ID"))
                           .value(0, 0)
                           .toInt();
        ScriptedUiScope s;
        // Zero is returned for an opened document and for a failed one alike, so the recorded URLs
        // and messages decide which of the two happened.
        QCOMPARE(ShowDocuments(0, 0, id, 0), 0);
        QVERIFY2(s->openedUrls.size() == 1, qPrintable(s->texts().join(QLatin1Char('|'))));
        QFile f(QUrl(s->openedUrls.first()).toLocalFile());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), allBytes());
        // The local copy keeps only the last part of the stored path, without prefix and folder.
        QCOMPARE(QFileInfo(f).fileName(), QStringLiteral("bytes.bin"));
        // The settings row and the statement dump never carry the clear password.
        QVERIFY(!db.exec(QStringLiteral("SELECT TEXT1 || COALESCE(TEXT2, '') || COALESCE(TEXT3, '') FROM PARAMLIST WHERE KEY3 = '_DOC_FTP'"))
                     .value(0, 0).toString().contains(password));
        // This class has no init() that empties the table, so each test that adds a document
        // removes it at the end.
        db.exec(QStringLiteral("DELETE FROM BINDOC"));
    }

    void failuresLeaveNoFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("wrong password") << "password";
        QTest::newRow("missing file") << "missing";
        QTest::newRow("untrusted certificate") << "untrusted";
        QTest::newRow("server without TLS") << "plain";
        QTest::newRow("silent server") << "silent";
    }
    void failuresLeaveNoFile()
    {
        QFETCH(QString, kind);
        // Each row changes one thing only. Three kinds pick another server; the wrong password and
        // the missing file use the good TLS server, so their failure cannot come from the
        // connection.
        const int port = kind == QLatin1String("untrusted") ? otherTlsPort
                         : kind == QLatin1String("plain")   ? plainPort
                         : kind == QLatin1String("silent")  ? silentPort
                                                            : tlsPort;
        const QString pw = kind == QLatin1String("password") ? QStringLiteral("yanlis") : password;
        const QString file = kind == QLatin1String("missing") ? QStringLiteral("yok.bin") : QStringLiteral("bytes.bin");
        const QString dest = tmp.filePath(QStringLiteral("fail_%1.bin").arg(kind));
        QElapsedTimer t;
        t.start();
        QVERIFY_THROWS_EXCEPTION(DocError, FtpGetDocument(account(port, pw), QString(), file, dest));
        QVERIFY(!QFile::exists(dest));
        // The destination's absence is not enough for the silent server; the call must also come
        // back in bounded time instead of waiting for a reply forever.
        QVERIFY(t.elapsed() < 20000);

        // Through the form: "Hata:" and no file in the private folder.
        storeSettings(port);
        // On the form route the password row stores a text that stops after the user name, so the
        // login is tried with an empty password here, while the direct call above used a wrong
        // one.
        if (kind == QLatin1String("password"))
            db.exec(QStringLiteral("UPDATE PARAMLIST SET TEXT1 = :T, TEXT2 = NULL, TEXT3 = NULL WHERE KEY3 = '_DOC_FTP'"),
                    {{QStringLiteral("T"), QStringLiteral("127.0.0.1:%1;belge;").arg(port)}});
        const int id = db.exec(QStringLiteral("INSERT INTO BINDOC (DOC_DESC, DOC_NAME, DOC_GRP, DOC_REF_ID) "
                                              "VALUES ('eski', :N, 0, 0) RETURNING ROW_ID"),
                               {{QStringLiteral("N"), QString(QStringLiteral("doc:") + file)}})
                           .value(0, 0)
                           .toInt();
        // An earlier test has already opened a bytes.bin through the form, so only a change in the
        // count shows a leftover from this failure.
        const int before = filesNamed(file);
        ScriptedUiScope s;
        QCOMPARE(ShowDocuments(0, 0, id, 0), 0);
        QVERIFY(s->openedUrls.isEmpty());
        QVERIFY2(s->lastText().startsWith(QStringLiteral("Hata:")), qPrintable(s->lastText()));
        QVERIFY(!s->lastText().contains(password));
        QCOMPARE(filesNamed(file), before);
        db.exec(QStringLiteral("DELETE FROM BINDOC"));
    }

    // A document above the installation's bound ([Documents] FtpMaxMB) is refused with a
    // message; no file is left, neither the destination nor a partial one beside it, and the
    // form shows "Hata:" and opens nothing. One at the bound is fetched whole.
    void oversizedDocumentRefused()
    {
        qputenv("VELMORA_DOC_FTP_MAX_MB", "2");
        // The check macros leave the function with a plain return when they fail, so the guard,
        // not a last statement, keeps the small bound from reaching later tests.
        const auto restore = qScopeGuard([] { qunsetenv("VELMORA_DOC_FTP_MAX_MB"); });
        // The bound of 2 MB is 2097152 bytes. edge.bin has exactly that size and big.bin has
        // 3145729, so the pair shows that the bound itself is still allowed.
        for (const auto &[name, size] : {std::pair{"big.bin", 3 * 1024 * 1024 + 1}, std::pair{"edge.bin", 2 * 1024 * 1024}}) {
            QFile out(tmp.filePath(QStringLiteral("root/") + QLatin1String(name)));
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(QByteArray(size, 'x'));
        }
        // A folder of its own lets the check below list everything in it, whatever name a partial
        // file might have.
        QDir outDir(tmp.filePath(QStringLiteral("big_out")));
        QVERIFY(outDir.mkpath(QStringLiteral(".")));
        const QString dest = outDir.filePath(QStringLiteral("big.bin"));
        // Written out instead of using the exception macro because the message text is compared as
        // well; it must name the bound and the file.
        try {
            FtpGetDocument(account(tlsPort, password), QString(), QStringLiteral("big.bin"), dest);
            QFAIL("a document over the bound was fetched");
        } catch (const DocError &e) {
            QCOMPARE(e.message(), QStringLiteral("Döküman izin verilen boyutu (2 MB) aşıyor: big.bin"));
        }
        // Hidden files are included so that a partial file with a leading dot is seen too. This
        // has to run before edge.bin is fetched into the same folder.
        QCOMPARE(outDir.entryList(QDir::Files | QDir::Hidden), QStringList());
        const QString edge = outDir.filePath(QStringLiteral("edge.bin"));
        QCOMPARE(FtpGetDocument(account(tlsPort, password), QString(), QStringLiteral("edge.bin"), edge), edge);
        QCOMPARE(QFileInfo(edge).size(), qint64(2 * 1024 * 1024));

        storeSettings(tlsPort);
        const int id = db.exec(QStringLiteral("INSERT INTO BINDOC (DOC_DESC, DOC_NAME, DOC_GRP, DOC_REF_ID) "
                                              "VALUES ('büyük', 'doc:big.bin', 0, 0) RETURNING ROW_ID"))
                           .value(0, 0)
                           .toInt();
        const int before = filesNamed(QStringLiteral("big.bin*"));
        ScriptedUiScope s;
        QCOMPARE(ShowDocuments(0, 0, id, 0), 0);
        QVERIFY(s->openedUrls.isEmpty());
        QVERIFY2(s->lastText() == QStringLiteral("Hata:Döküman izin verilen boyutu (2 MB) aşıyor: big.bin"), qPrintable(s->lastText()));
        QCOMPARE(filesNamed(QStringLiteral("big.bin*")), before);
        db.exec(QStringLiteral("DELETE FROM BINDOC"));
    }

    void refusedNamesOpenNoConnection_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("parent folder") << "doc:../etc/passwd";
        // Goes down one level and up two, so it ends above the root although it does not start
        // with "..".
        QTest::newRow("parent inside") << "doc:2024/../../x.bin";
        QTest::newRow("leading slash") << "doc:/etc/passwd";
        QTest::newRow("leading backslash") << "doc:\\windows\\x.bin";
        // FTP commands end with CR LF. Sent as it stands, this name would finish its own command
        // and start a DELE command on the same connection.
        QTest::newRow("control character") << QStringLiteral("doc:2024/a\r\nDELE b.bin");
    }
    void refusedNamesOpenNoConnection()
    {
        QFETCH(QString, name);
        // The settings point to the working server, so the "Hata:" expected below cannot come from
        // a failed connection.
        storeSettings(tlsPort);
        const int id = db.exec(QStringLiteral("INSERT INTO BINDOC (DOC_DESC, DOC_NAME, DOC_GRP, DOC_REF_ID) "
                                              "VALUES ('eski', :N, 0, 0) RETURNING ROW_ID"),
                               {{QStringLiteral("N"), name}})
                           .value(0, 0)
                           .toInt();
        const int before = connections();
        ScriptedUiScope s;
        QCOMPARE(ShowDocuments(0, 0, id, 0), 0);
        QVERIFY(s->lastText().startsWith(QStringLiteral("Hata:")));
        QVERIFY(s->openedUrls.isEmpty());
        // A connection could be logged by the server process a moment after the call returns; the
        // pause keeps such a late line from being missed by the count.
        QTest::qWait(200);
        QCOMPARE(connections(), before);
        db.exec(QStringLiteral("DELETE FROM BINDOC"));
    }
};

VELMORA_TEST_MAIN(TstDocFtps)
#include "tst_doc_ftps.moc"
