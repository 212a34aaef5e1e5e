// The update program's rules without a database: versions, the version list, archives, and
// ending the programs of a module.
#include "core/startup/program_registry.h"
#include "tests/support/test_main.h"
#include "tests/updater/updater_fixture.h"
#include "updater/module_archive.h"
#include "updater/program_close.h"
#include "updater/profile.h"
#include "updater/version_list.h"

#include <QElapsedTimer>
#include <QScopeGuard>

using namespace updater_test;

// Checks the update program's decision rules by calling its functions directly and comparing
// results with fixed expectations. Qt Test runs initTestCase first, then each private slot in
// order; a slot with a _data partner runs once per row, fetching the row's columns by name.
// Version, splitting and list checks work on plain text, while the signature, archive and process
// checks use real files, openssl and child processes. The slots share the temporary folder m_tmp,
// where each file-based group keeps its own names, and the process environment, through which
// settings reach the code under test.
class TstUpdaterLogic : public QObject {
    Q_OBJECT
    QTemporaryDir m_tmp;

private slots:
    // The signal folder is set before any other slot runs, so that it lies inside the temporary
    // folder; endingPrograms later switches to a folder of its own.
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        qputenv("VELMORA_SIGNAL_DIR", (m_tmp.path() + QStringLiteral("/signal")).toUtf8());
    }

    void versions_data()
    {
        QTest::addColumn<QString>("installed");
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("newer");
        QTest::newRow("a fourth part counts") << "6.0.2" << "6.0.2.9" << 1;
        QTest::newRow("a fourth part is newer") << "6.0.2.9" << "6.0.2" << 0;
        QTest::newRow("fourth parts differ") << "6.0.0.2" << "6.0.0.9" << 1;
        QTest::newRow("a missing part is zero") << "6.0.2" << "6.0.2.0" << 0;
        QTest::newRow("a letter after the number is newer") << "6.0.3" << "6.0.3a" << 1;
        QTest::newRow("a letter is no zero") << "6.0.0" << "6.0.3a" << 1;
        QTest::newRow("lettered against plain") << "6.0.3a" << "6.0.3" << 0;
        // Letters compare without regard to case: by character code 'B' (66) comes before 'a'
        // (97), which would make the table's version look older.
        QTest::newRow("letters in order") << "6.0.3a" << "6.0.3B" << 1;
        // The number decides before the letter does: 3a is above 3 but still below 4.
        QTest::newRow("lettered below the next number") << "6.0.3a" << "6.0.4" << 1;
        QTest::newRow("leading zeros") << "6.0.02" << "6.0.2" << 0;
        // Both last parts exceed 32 bits, and as text "9..." sorts after "1...". The row therefore
        // fails for a comparison that overflows as well as for one that goes by characters.
        QTest::newRow("longer than an integer") << "6.0.99999999999" << "6.0.100000000000" << 1;
        // Compared as text, "10" would come before "9" and the update would be missed.
        QTest::newRow("numeric parts") << "6.0.9" << "6.0.10" << 1;
        QTest::newRow("minor beats patch") << "6.1" << "6.0.99" << 0;
        QTest::newRow("older major") << "5.9.9" << "6.0" << 1;
        QTest::newRow("equal") << "6.0.2" << "6.0.2" << 0;
        // A part with no leading number counts as 0, so "abc" is below 0.0.1 and, in the next row,
        // equal to 0.0.0. That differs from 3a, where the letter follows a number and raises it.
        QTest::newRow("letters read as zero") << "abc" << "0.0.1" << 1;
        QTest::newRow("letters against zero") << "abc" << "0.0.0" << 0;
        // An empty installed version ranks below 6.0, so a module that has no version yet gets the
        // update; an empty table version never counts as newer.
        QTest::newRow("nothing installed") << "" << "6.0" << 1;
        QTest::newRow("empty table version") << "6.0" << "" << 0;
        QTest::newRow("both empty") << "" << "" << 0;
        QTest::newRow("blanks in parts") << " 6. 1" << "6.2" << 1;
    }
    void versions()
    {
        QFETCH(QString, installed);
        QFETCH(QString, table);
        QFETCH(int, newer);
        QCOMPARE(VersiyonKarsilastir(installed, table), newer);
    }

    // The rules differ from QString::split in one point: a single empty part at the end is
    // dropped. "6.0." gives two parts rather than three, and "." gives one empty part rather than
    // two. Empty parts inside are kept, so later parts hold their position, and empty text still
    // gives one part.
    void split_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("parts");
        QTest::newRow("plain") << "6.0.1" << QStringList{"6", "0", "1"};
        QTest::newRow("trailing delimiter") << "6.0." << QStringList{"6", "0"};
        QTest::newRow("empty") << "" << QStringList{""};
        QTest::newRow("inner empty part") << "6..1" << QStringList{"6", "", "1"};
        QTest::newRow("only a delimiter") << "." << QStringList{""};
    }
    void split()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, parts);
        QCOMPARE(Split(text, u'.'), parts);
    }

    // A key's line is the one that begins with KEY=; a longer key containing it is no match.
    void versionList()
    {
        // The near misses XTORVELA and TORVELA_OLD stand before the real TORVELA line, so a search
        // that merely looks for the key inside a line would return 9.9.9 or 8.0. The text also
        // mixes CRLF with LF and pads one line with blanks, neither of which may end up in a
        // value.
        const QStringList lines = ListLines(
            "XTORVELA=9.9.9\r\nTORVELA_OLD=8.0\r\n  TORVELA=6.0.4  \r\nTORVELA_TARIH=15.12.2026\r\n"
            "BAKIM=6.1\nBAKIM_TARIH=2026-12-01T10:30:00\nBAKIM_SHA256=" +
            QByteArray(64, 'a') + "\nLISTE=6.2\nLISTE_TARIH=yarın\nLISTE_SHA256=xyz\n");
        const WebModuleEntry t = WebModuleFromList(lines, QStringLiteral("TORVELA"));
        QCOMPARE(t.version, QStringLiteral("6.0.4"));
        // A date written day.month.year has no time and is read as midnight; the BAKIM entry below
        // shows the ISO form with a time.
        QCOMPARE(t.date, QDateTime(QDate(2026, 12, 15), QTime(0, 0)));
        // A missing digest is not a bad one: the digest stays empty and badDigest stays false.
        // Only a digest that is present but unreadable, like LISTE's "xyz", sets the flag.
        QVERIFY(t.sha256.isEmpty() && !t.badDigest);
        const WebModuleEntry b = WebModuleFromList(lines, QStringLiteral("BAKIM"));
        QCOMPARE(b.date, QDateTime(QDate(2026, 12, 1), QTime(10, 30)));
        // The 64 hex characters are stored decoded, as 32 raw bytes, the form in which
        // QCryptographicHash returns a SHA-256.
        QCOMPARE(b.sha256, QByteArray::fromHex(QByteArray(64, 'a')));
        const WebModuleEntry l = WebModuleFromList(lines, QStringLiteral("LISTE"));
        // An unreadable date leaves the date invalid.
        QVERIFY(!l.date.isValid());
        QVERIFY(l.badDigest);
        // A key that is not in the list gives an entry with an empty version.
        QVERIFY(WebModuleFromList(lines, QStringLiteral("ZIDAR")).version.isEmpty());
        // DegerBul takes the key with its equals sign, which keeps BAKIM_TARIH= and BAKIM_SHA256=
        // from matching.
        QCOMPARE(DegerBul(lines, QStringLiteral("BAKIM=")), QStringLiteral("6.1"));
    }

    // A signature holds for exactly the edition, module, version and archive it was made for, and only
    // with the publisher's public key; a new key pair never replaces existing key files.
    void moduleSignature_data()
    {
        // The publicKey and signature columns mostly hold short words, which moduleSignature turns
        // into a file path or a real signature; other signature texts, such as "a*b", are passed
        // on as they are.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QByteArray>("archive");
        QTest::addColumn<QString>("publicKey");   // "run": the run's; "other": another pair's
        QTest::addColumn<QString>("signature");   // "good": the publisher's for BAKIM 6.0.2 "arşiv"
        QTest::addColumn<QString>("reason");      // empty: accepted
        const QString wrong = QStringLiteral("imza yayıncının anahtarıyla doğrulanamadı");
        QTest::newRow("the publisher's") << "BAKIM" << "6.0.2" << QByteArray("arşiv") << "run" << "good" << "";
        // Blanks around the version are not part of what was signed, so the signature made for
        // "6.0.2" still holds.
        QTest::newRow("version in spaces") << "BAKIM" << " 6.0.2 " << QByteArray("arşiv") << "run" << "good" << "";
        QTest::newRow("another module") << "LISTE" << "6.0.2" << QByteArray("arşiv") << "run" << "good" << wrong;
        QTest::newRow("a newer version") << "BAKIM" << "6.0.3" << QByteArray("arşiv") << "run" << "good" << wrong;
        QTest::newRow("other bytes") << "BAKIM" << "6.0.2" << QByteArray("arşiv2") << "run" << "good" << wrong;
        QTest::newRow("another public key") << "BAKIM" << "6.0.2" << QByteArray("arşiv") << "other" << "good" << wrong;
        // The signature is one blank instead of empty text because moduleSignature insists on a
        // non-empty one; the verifier must still treat it as no signature.
        QTest::newRow("none") << "BAKIM" << "6.0.2" << QByteArray("arşiv") << "run" << " " << "yayıncının imzası yok";
        QTest::newRow("not base64") << "BAKIM" << "6.0.2" << QByteArray("arşiv") << "run" << "a*b" << wrong;
        // This is valid base64 but decodes to only three bytes, so it must fail on its length or
        // content and not on its encoding.
        QTest::newRow("cut short") << "BAKIM" << "6.0.2" << QByteArray("arşiv") << "run" << "AAAA" << wrong;
        // The expected reason ends with the path of the key file, which moduleSignature appends
        // once it knows the path.
        QTest::newRow("no public key file") << "BAKIM" << "6.0.2" << QByteArray("arşiv") << "missing" << "good"
                                            << "yayıncının açık anahtarı okunamadı: ";
        QTest::newRow("signed for the other edition") << "BAKIM" << "6.0.2" << QByteArray("arşiv") << "run" << "test"
                                                      << "imza Test baskısı için, bu baskı Merkez";
        QTest::newRow("first form, without the edition")
            << "BAKIM" << "6.0.2" << QByteArray("arşiv") << "run" << "first"
            << "imza baskıyı adlandırmayan eski biçimde; modül bu baskı için yeniden imzalanmalı";
    }
    // Builds the row's key file and signature, then asks the verifier for the edition Merkez. The
    // verifier gets the SHA-256 of the archive and not its bytes, so a changed archive shows up
    // only as a different digest.
    void moduleSignature()
    {
        QFETCH(QString, key);
        QFETCH(QString, version);
        QFETCH(QByteArray, archive);
        QFETCH(QString, publicKey);
        QFETCH(QString, signature);
        QFETCH(QString, reason);
        const QString other = m_tmp.path() + QStringLiteral("/other.pub");
        // The second key pair is made in the first row and reused by the later ones, since m_tmp
        // lasts for the whole run; the checks on making keys therefore run once.
        if (!QFileInfo::exists(other)) {
            QString error;
            QVERIFY2(MakeModuleKeyPair(m_tmp.path() + QStringLiteral("/other.key"), other, &error), qPrintable(error));
            // Neither the group nor others may read or write the private key file.
            const QFileDevice::Permissions perms = QFileInfo(m_tmp.path() + QStringLiteral("/other.key")).permissions();
            QVERIFY(!(perms & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                               QFileDevice::WriteOther)));
            const QByteArray before = readAll(other);
            // Only the public key file exists at this point, and that alone must stop the call.
            // The private file must not be left behind either: half a new pair beside an old
            // public key would produce signatures that never verify.
            QVERIFY(!MakeModuleKeyPair(m_tmp.path() + QStringLiteral("/new.key"), other, &error));
            QCOMPARE(error, QStringLiteral("anahtar dosyası zaten var, üzerine yazılmaz"));
            QCOMPARE(readAll(other), before);
            QVERIFY(!QFileInfo::exists(m_tmp.path() + QStringLiteral("/new.key")));
        }
        const QString file = publicKey == u"run"     ? qEnvironmentVariable("VELMORA_UPDATE_PUBLIC_KEY_FILE")
                             : publicKey == u"other" ? other
                                                     : m_tmp.path() + QStringLiteral("/missing.pub");
        // The signature is made for BAKIM, 6.0.2 and "arşiv" whatever the row says, so a row that
        // differs in one of these sees a valid signature applied to the wrong thing.
        if (signature == u"good") signature = signatureOf(QStringLiteral("BAKIM"), QStringLiteral("6.0.2"), QByteArray("arşiv"));
        if (signature == u"test")
            signature = signatureOf(QStringLiteral("BAKIM"), QStringLiteral("6.0.2"), QByteArray("arşiv"), signingKey(), QStringLiteral("Test"));
        if (signature == u"first") {
            // The statement of the first form, signed with the publisher's key by openssl.
            const QString stmt = m_tmp.path() + QStringLiteral("/first.txt"), sig = m_tmp.path() + QStringLiteral("/first.sig");
            // This form has four lines, each ended by a line feed: the heading, the module, the
            // version and the archive's digest in hex. No line names the edition, which is why it
            // must be refused although the publisher's own key signed it.
            writeFile(stmt, "VELMORA-MODUL\nBAKIM\n6.0.2\n" + QCryptographicHash::hash(QByteArray("arşiv"), QCryptographicHash::Sha256).toHex()
                                + '\n');
            QVERIFY(runOpenssl({"pkeyutl", "-sign", "-rawin", "-inkey", signingKey(), "-in", stmt, "-out", sig}));
            signature = QString::fromLatin1(readAll(sig).toBase64());
        }
        // Stops the row if signing produced nothing, so that a failed setup is not taken for the
        // verifier's verdict.
        QVERIFY(!signature.isEmpty());
        QString error;
        const bool ok = VerifyModuleSignature(file, QStringLiteral("Merkez"), key, version,
                                              QCryptographicHash::hash(archive, QCryptographicHash::Sha256),
                                              signature, &error);
        // The row's reason decides both results: an empty one means accepted with no error text,
        // any other means refused with exactly that text.
        QCOMPARE(ok, reason.isEmpty());
        if (publicKey == u"missing") reason += file;
        QCOMPARE(error, reason);
    }

    void profileAndTestFolder()
    {
        // The host ends in a slash on purpose; the addresses expected below still have a single
        // slash after it.
        qputenv("VELMORA_UPDATE_HOST", "https://guncel.example.org/");
        EditionProfile p;
        // The "-t" in the third place selects the test edition: it adds Test/ to BaseUrl and
        // changes Edition, while DetailUrl stays outside the test folder.
        QVERIFY(ProfilAyarla(p, QStringLiteral("NORVAM"), {QStringLiteral("1"), QStringLiteral("x"), QStringLiteral("-t")}));
        QCOMPARE(p.BaseUrl, QStringLiteral("https://guncel.example.org/Velmora/Norva/Merkez/Test/"));
        QCOMPARE(p.Edition, QStringLiteral("Test"));
        QCOMPARE(p.DetailUrl, QStringLiteral("https://guncel.example.org/Velmora/Norva/Merkez/versiondetay_check.asp?"));
        QCOMPARE(p.ModuleKeys(), (QStringList{"OSTREVAN", "TORVELA", "VELMORA", "BAKIM", "LISTE", "ZIDAR", "DIGER"}));
        // The expected user is read from the same variable with the same fallback, so the check
        // holds whether or not the environment sets it.
        QCOMPARE(p.LocalUser, qEnvironmentVariable("VELMORA_UPDATE_DB_USER", QStringLiteral("rqinyqueby")));
        // The same profile object is filled again without "-t"; nothing of the test edition may
        // remain from the first call.
        QVERIFY(ProfilAyarla(p, QStringLiteral("NORVAM"), {QStringLiteral("1")}));
        QVERIFY(!p.BaseUrl.endsWith(QStringLiteral("Test/")));
        QCOMPARE(p.Edition, QStringLiteral("Merkez"));
        // A program name without a profile is refused through the return value.
        QVERIFY(!ProfilAyarla(p, QStringLiteral("BAYI"), {}));
        qunsetenv("VELMORA_UPDATE_HOST");
    }

    // Each format's own checks: what a damaged archive of that kind shows when read to its end.
    void archiveTest_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("good");
        QTest::newRow("zip") << "zip" << true;
        QTest::newRow("tar") << "tar" << true;
        QTest::newRow("tar.gz") << "tgz" << true;
        QTest::newRow("zip with a bad CRC") << "corrupt-zip" << false;
        QTest::newRow("tar.gz with a damaged stream") << "corrupt-tgz" << false;
        QTest::newRow("truncated zip") << "truncated-zip" << false;
        QTest::newRow("truncated tar") << "truncated-tar" << false;
        QTest::newRow("entry ../x") << "dotdot" << false;
        QTest::newRow("absolute entry") << "absolute" << false;
        QTest::newRow("symbolic link") << "symlink" << false;
        QTest::newRow("device") << "device" << false;
        QTest::newRow("plain text") << "text" << false;
        QTest::newRow("empty file") << "empty" << false;
    }
    // Each kind gets its own program folder with an old program in place, then goes through
    // testing and installing. A good archive must replace the program, and a bad one must leave
    // the folder exactly as it was.
    void archiveTest()
    {
        QFETCH(QString, kind);
        QFETCH(bool, good);
        const QString dir = m_tmp.path() + QStringLiteral("/a_") + kind;
        const QString folder = dir + QStringLiteral("/program");
        QDir().mkpath(folder + QStringLiteral("/TEMP"));
        writeFile(folder + QStringLiteral("/BAKIM"), "old program", true);
        writeFile(folder + QStringLiteral("/Velmora.INI"), "[SERVER]\nBAKIM=6.0.1\n");
        const QString archive = folder + QStringLiteral("/TEMP/BAKIM.tmp");
        // The process id in the name keeps files left in /tmp by another run from being mistaken
        // for this run's.
        const QString probe = QStringLiteral("ostrevan_probe_%1").arg(QCoreApplication::applicationPid());
        const QByteArray content = QByteArray("new program ").repeated(40);
        writeFile(dir + QStringLiteral("/content"), content);
        // A member is written as name=path for a file's content or name=text:... for literal
        // content.
        const QStringList members{QStringLiteral("BAKIM=") + dir + QStringLiteral("/content"),
                                  probe + QStringLiteral("=text:outside")};
        if (kind == u"text")
            writeFile(archive, "BAKIM=6.0.2\nbu bir arşiv değil\n");
        else if (kind == u"empty")
            writeFile(archive, "");
        else
            QVERIFY(makeArchive(kind, archive, members));
        // Taken after the archive is written, because the archive lies in TEMP inside the same
        // folder and would otherwise count as a change.
        const QStringList before = fingerprint(folder);

        QString error;
        QCOMPARE(TestModuleArchive(archive, nullptr, &error), good);
        // Installing is tried even when the test has just refused the archive, so
        // InstallModuleArchive must refuse it without relying on an earlier TestModuleArchive
        // call.
        const bool installed = InstallModuleArchive(archive, folder, folder + QStringLiteral("/TEMP/BAKIM.stage"),
                                                    QStringLiteral("BAKIM"), &error);
        QCOMPARE(installed, good);
        // The staging folder must be gone after a failure as well as after a success.
        QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/TEMP/BAKIM.stage")));
        if (good) {
            QCOMPARE(readAll(folder + QStringLiteral("/BAKIM")), content);
            QVERIFY(QFileInfo(folder + QStringLiteral("/BAKIM")).isExecutable());
            QCOMPARE(readAll(folder + u'/' + probe), QByteArray("outside"));
        } else {
            QVERIFY2(!error.isEmpty(), qPrintable(kind));
            QCOMPARE(fingerprint(folder), before);
            // The folder is dir/program, so an entry ../name that was followed would land in dir;
            // the next check looks for an absolute entry in /tmp.
            QVERIFY(!QFileInfo::exists(dir + u'/' + probe));
            QVERIFY(!QFileInfo::exists(QStringLiteral("/tmp/") + probe));
        }
    }

    // A small archive that unpacks to more than the bound, or holds more entries than
    // allowed, is refused while testing; within the bounds it passes.
    void archiveBounds_data()
    {
        // Each row sets one bound through its environment variable. Both bounds are tried on
        // either side of the limit, and the entry bound is inclusive: 4 entries pass a bound of 4,
        // 5 do not.
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("files");
        QTest::addColumn<bool>("good");
        QTest::newRow("3 MB unpacked, bound 2 MB") << "VELMORA_UPDATE_MAX_UNPACKED_MB" << "2" << 1 << false;
        QTest::newRow("3 MB unpacked, bound 4 MB") << "VELMORA_UPDATE_MAX_UNPACKED_MB" << "4" << 1 << true;
        QTest::newRow("5 entries, bound 4") << "VELMORA_UPDATE_MAX_ENTRIES" << "4" << 5 << false;
        QTest::newRow("4 entries, bound 4") << "VELMORA_UPDATE_MAX_ENTRIES" << "4" << 4 << true;
    }
    void archiveBounds()
    {
        QFETCH(QString, setting);
        QFETCH(QString, value);
        QFETCH(int, files);
        QFETCH(bool, good);
        const QString dir = m_tmp.path() + QStringLiteral("/bounds");
        QDir().mkpath(dir);
        // Zeros compress extremely well: even five members of 3 MB stay under the 100 KB checked
        // below. The size of the archive file therefore says nothing about what it unpacks to.
        writeFile(dir + QStringLiteral("/zeros"), QByteArray(3 * 1024 * 1024, '\0'));
        QStringList members;
        for (int i = 0; i < files; ++i)
            members << QStringLiteral("F%1=").arg(i) + dir + QStringLiteral("/zeros");
        const QString archive = dir + QStringLiteral("/bomb.zip");
        // All rows use the same path, so the archive of the row before is removed first.
        QFile::remove(archive);
        QVERIFY(makeArchive(QStringLiteral("zip"), archive, members));
        QVERIFY(QFileInfo(archive).size() < 100 * 1024);
        qputenv(setting.toLatin1(), value.toLatin1());
        // A failing QCOMPARE or QVERIFY returns from the slot at once; the guard still unsets the
        // variable, so one row's bound cannot leak into the next.
        const auto unset = qScopeGuard([&] { qunsetenv(setting.toLatin1()); });
        QString error;
        QCOMPARE(TestModuleArchive(archive, nullptr, &error), good);
        // The wording shows that a bound caused the refusal and not some other fault in the
        // archive.
        if (!good) QVERIFY2(error.contains(QStringLiteral("en çok")), qPrintable(error));
    }

    // A folder of the program folder that links elsewhere must not carry a file out of it.
    void linkedFolderRefused()
    {
        const QString dir = m_tmp.path() + QStringLiteral("/linked");
        const QString folder = dir + QStringLiteral("/program");
        QDir().mkpath(folder + QStringLiteral("/TEMP"));
        QDir().mkpath(dir + QStringLiteral("/elsewhere"));
        // The entry name lib/evil has neither ".." nor a leading slash, so its text gives nothing
        // away. Only the link on disk leads out of the program folder, and that shows only when
        // installing looks at the target.
        QVERIFY(QFile::link(dir + QStringLiteral("/elsewhere"), folder + QStringLiteral("/lib")));
        QVERIFY(makeArchive(QStringLiteral("zip"), folder + QStringLiteral("/TEMP/X.tmp"),
                            {QStringLiteral("lib/evil=text:x")}));
        QString error;
        QVERIFY(!InstallModuleArchive(folder + QStringLiteral("/TEMP/X.tmp"), folder, folder + QStringLiteral("/TEMP/X.stage"),
                                      QStringLiteral("X"), &error));
        QVERIFY(QDir(dir + QStringLiteral("/elsewhere")).isEmpty());
    }

    // The running program's file is replaced by rename: the old process runs on, the next
    // start runs the new file.
    void runningProgramReplaced()
    {
        const QString folder = m_tmp.path() + QStringLiteral("/running");
        QDir().mkpath(folder + QStringLiteral("/TEMP"));
        // A real executable is needed here, since the kernel guards the file of a running binary;
        // QFile::copy also carries over the execute permission.
        QVERIFY(QFile::copy(QStringLiteral(UPDATER_FAKE_MODULE), folder + QStringLiteral("/Ostrevan")));
        FakeModule old(folder + QStringLiteral("/Ostrevan"), {});
        QVERIFY(old.ready());
        writeFile(m_tmp.path() + QStringLiteral("/new.sh"), "#!/bin/sh\necho yeni surum\n");
        QVERIFY(makeArchive(QStringLiteral("zip"), folder + QStringLiteral("/TEMP/OSTREVAN.tmp"),
                            {QStringLiteral("Ostrevan=") + m_tmp.path() + QStringLiteral("/new.sh")}));
        // Written over in place the running file would refuse (text file busy); renamed it does not.
        QString error;
        QVERIFY2(InstallModuleArchive(folder + QStringLiteral("/TEMP/OSTREVAN.tmp"), folder,
                                      folder + QStringLiteral("/TEMP/OSTREVAN.stage"), QStringLiteral("Ostrevan"), &error),
                 qPrintable(error));
        // The old process keeps the old file open through its inode, so giving the name to a new
        // file does not disturb it.
        QVERIFY(old.running());
        QProcess next;
        // The same path is started again, and the script's output proves that the name now leads
        // to the new file.
        next.start(folder + QStringLiteral("/Ostrevan"), {});
        QVERIFY(next.waitForFinished(10000));
        QCOMPARE(next.readAllStandardOutput().trimmed(), QByteArray("yeni surum"));
    }

    // A program that closes when asked ends by itself; one that ignores the request is ended
    // by its recorded process id after the wait; a program of the same name from another
    // folder is not touched.
    void endingPrograms()
    {
        // A fresh signal folder keeps records of programs started by other slots out of the counts
        // below.
        qputenv("VELMORA_SIGNAL_DIR", (m_tmp.path() + QStringLiteral("/signal-end")).toUtf8());
        const QString folder = m_tmp.path() + QStringLiteral("/end/program");
        const QString other = m_tmp.path() + QStringLiteral("/end/other");
        QDir().mkpath(folder);
        QDir().mkpath(other);
        for (const QString &f : {folder, other}) {
            QVERIFY(QFile::copy(QStringLiteral(UPDATER_FAKE_MODULE), f + QStringLiteral("/BAKIM")));
            QVERIFY(QFile::copy(QStringLiteral(UPDATER_FAKE_MODULE), f + QStringLiteral("/LISTE")));
        }
        FakeModule polite(folder + QStringLiteral("/LISTE"), {QStringLiteral("--key"), QStringLiteral("LISTE")});
        FakeModule stubborn(folder + QStringLiteral("/BAKIM"), {QStringLiteral("--key"), QStringLiteral("BAKIM"), QStringLiteral("--ignore")});
        FakeModule bystander(other + QStringLiteral("/BAKIM"), {QStringLiteral("--key"), QStringLiteral("BAKIM"), QStringLiteral("--ignore")});
        QVERIFY(polite.ready() && stubborn.ready() && bystander.ready());
        // Records are found by module key alone, so both BAKIM programs are listed whatever their
        // folder; the path given to EndModulePrograms is what later tells them apart.
        QCOMPARE(RecordedPrograms(QStringLiteral("BAKIM")).size(), 2);

        // The result is 0 here, where the program closed on request, and 1 below, where one had to
        // be ended by force.
        QCOMPARE(EndModulePrograms(QStringLiteral("LISTE"), folder + QStringLiteral("/LISTE"), 5000), 0);
        QVERIFY(polite.waitEnded(5000));
        QCOMPARE(polite.process().exitCode(), 3);   // closed on the request

        QElapsedTimer t;
        t.start();
        QCOMPARE(EndModulePrograms(QStringLiteral("BAKIM"), folder + QStringLiteral("/BAKIM"), 400), 1);
        // The stubborn program must be given the full 400 ms before it is ended.
        QVERIFY(t.elapsed() >= 400);
        QVERIFY(stubborn.waitEnded(5000));
        QCOMPARE(stubborn.process().exitStatus(), QProcess::CrashExit);   // ended by signal
        // A signal sent to the bystander by mistake would need a moment to take effect, so the
        // test waits before checking that it still runs.
        QTest::qWait(200);
        QVERIFY(bystander.running());
        // The ended program's record is gone and the bystander's remains, taking the count from 2
        // to 1.
        QCOMPARE(RecordedPrograms(QStringLiteral("BAKIM")).size(), 1);
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its moc output has to be included here,
// after the class; without it the meta-object code would be missing at link time.
VELMORA_TEST_MAIN(TstUpdaterLogic)
#include "tst_updater_logic.moc"
