// The Turkish Windows code page and the byte scrambler.
#include "core/runtime/db_login.h"
#include "core/runtime/runtime_state.h"
#include "core/settings/settings_store.h"
#include "core/text/cp1254.h"
#include "core/db/pg_connection.h"
#include "core/text/scrambler.h"
#include "tests/support/test_main.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTemporaryFile>

// Checks the conversion between text and Windows-1254 bytes, the scrambler that works on those
// bytes, and the settings that supply its keys and the database login. Text is encoded to one byte
// per character, each byte is scrambled with a key that moves on with the output, and the hex form
// is what gets stored. The keys, the login and the program folders are process-wide, so the first
// step points them at a temporary folder, and a test that changes them puts them back.
class TstScrambler : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The folders come first: the keys are read from a settings file in them, and loading
        // earlier would take the values from elsewhere.
        InitProgramFolders(m_dir.path());
        ReloadScramblerKeys();
    }

    void everyByteRoundTrips()
    {
        QByteArray all;
        // The counter is an int because a byte-sized one would wrap round before reaching 256.
        for (int b = 0; b < 256; ++b) all.append(char(b));
        const QString text = FromCp1254(all);
        QCOMPARE(text.size(), 256);
        QCOMPARE(ToCp1254(text), all);
        // Distinct bytes give distinct characters.
        QCOMPARE(QSet<QChar>(text.begin(), text.end()).size(), 256);
    }

    void turkishLettersAndSpecials_data()
    {
        QTest::addColumn<QString>("ch");
        QTest::addColumn<int>("byte");
        QTest::newRow("Ğ") << QStringLiteral("Ğ") << 0xD0;
        QTest::newRow("İ") << QStringLiteral("İ") << 0xDD;
        QTest::newRow("Ş") << QStringLiteral("Ş") << 0xDE;
        QTest::newRow("ğ") << QStringLiteral("ğ") << 0xF0;
        QTest::newRow("ı") << QStringLiteral("ı") << 0xFD;
        QTest::newRow("ş") << QStringLiteral("ş") << 0xFE;
        QTest::newRow("Ç") << QStringLiteral("Ç") << 0xC7;
        QTest::newRow("ü") << QStringLiteral("ü") << 0xFC;
        QTest::newRow("euro") << QStringLiteral("€") << 0x80;
        // Windows-1254 assigns no character to 0x81; it is passed through as U+0081, so every byte
        // can be turned into text and back.
        QTest::newRow("undefined 0x81") << QString(QChar(0x81)) << 0x81;
        QTest::newRow("Ÿ") << QStringLiteral("Ÿ") << 0x9F;
    }
    void turkishLettersAndSpecials()
    {
        QFETCH(QString, ch);
        QFETCH(int, byte);
        QCOMPARE(ToCp1254(ch), QByteArray(1, char(byte)));
        QCOMPARE(FromCp1254(QByteArray(1, char(byte))), ch);
    }

    void unencodableCharacters()
    {
        QCOMPARE(ToCp1254(QStringLiteral("aЖb")), QByteArray("a?b"));
        // The emoji takes two QChar units, a surrogate pair, and still yields a single question
        // mark.
        QCOMPARE(ToCp1254(QStringLiteral("x\U0001F600y")), QByteArray("x?y"));   // one per character
        QVERIFY(!IsCp1254Encodable(QStringLiteral("Ж")));
        QVERIFY(IsCp1254Encodable(QStringLiteral("Ağır şoför")));
        // A secret is stored as typed or not at all: no character silently becomes "?".
        QVERIFY_THROWS_EXCEPTION(DbError, ScrambleToHex(QStringLiteral("parolaЖ1"), 4242));
        QVERIFY_THROWS_EXCEPTION(DbError, ScrambleToHex(QStringLiteral("x\U0001F600y"), 4242));
        // Turkish letters and the euro sign lie within the code page, so the strict check lets
        // them through.
        QCOMPARE(UnscrambleFromHex(ScrambleToHex(QStringLiteral("Ağır€"), 4242), 4242), QStringLiteral("Ağır€"));
    }

    void knownVector()
    {
        // k0 = 0x1234: first byte 'A' ^ 0x12; the key then moves on with that scrambled byte.
        const QByteArray s = ScrambleText(QByteArray("AB"), 0x1234, 3, 7);
        // The high byte of the key is used: 0x41 ^ 0x12 = 0x53.
        QCOMPARE(quint8(s[0]), quint8('A' ^ 0x12));
        // With 0x53 as the scrambled byte, (0x53 + 0x1234) * 3 + 7 = 0x379C, cut to 16 bits. The
        // next byte is therefore 0x42 ^ 0x37 = 0x75.
        const quint16 k1 = quint16((quint8(s[0]) + 0x1234) * 3 + 7);
        QCOMPARE(quint8(s[1]), quint8('B' ^ (k1 >> 8)));
    }

    void roundTripRandom()
    {
        auto *rng = QRandomGenerator::global();
        for (int i = 0; i < 300; ++i) {
            // Lengths run from 0 to 255, so the empty input is among the possible ones.
            QByteArray x(int(rng->bounded(256)), Qt::Uninitialized);
            for (char &c : x) c = char(rng->bounded(256));
            const quint16 k = quint16(rng->bounded(65536));
            const QByteArray s = ScrambleText(x, k);
            QCOMPARE(s.size(), x.size());
            QCOMPARE(UnscrambleText(s, k), x);
        }
        QCOMPARE(ScrambleText(QByteArray(), 5), QByteArray());
        // Longer input is cut to the limit without an error.
        QCOMPARE(ScrambleText(QByteArray(300, 'a'), 5).size(), MaxScrambleLength);
    }

    void startKeyMatters()
    {
        // 1000 and 1001 have the same high byte, 3, so the first scrambled byte is equal for both.
        // The text must be longer for the keys to drift apart.
        const QByteArray x("velmoraqwe");
        QVERIFY(ScrambleText(x, 1000) != ScrambleText(x, 1001));
        QVERIFY(UnscrambleText(ScrambleText(x, 1000), 1001) != x);
    }

    void turkishTextRoundTrip()
    {
        const QString t = QStringLiteral("Şifre: Ğüçlü İşçi ıöç");
        QCOMPARE(UnscrambleString(ScrambleString(t, 4242), 4242), t);
        const QString hex = ScrambleToHex(t, 4242);
        // One byte per character and two hex digits per byte: these 21 characters give 42 digits.
        // In UTF-8 the Turkish letters would take more.
        QVERIFY(hex.size() == 2 * t.size());
        QCOMPARE(UnscrambleFromHex(hex, 4242), t);
    }

    void keysComeFromInstallationSettings()
    {
        // The defaults apply because the temporary folder holds no scrambler settings yet.
        QCOMPARE(InstallationScramblerKeys().multiplier, ScramblerKeys::DefaultMultiplier);
        QCOMPARE(InstallationScramblerKeys().addend, ScramblerKeys::DefaultAddend);
        QCOMPARE(InstallationScramblerKeys().startKey, ScramblerKeys::DefaultStartKey);
        SetRegistryValue(QStringLiteral("KURULUM"), QStringLiteral("SCRAMBLER"), QStringLiteral("Multiplier"), 1,
                         QStringLiteral("3"));
        SetRegistryValue(QStringLiteral("KURULUM"), QStringLiteral("SCRAMBLER"), QStringLiteral("Addend"), 1,
                         QStringLiteral("70000"));   // out of range: default
        // Changed settings have no effect until the keys are loaded again.
        ReloadScramblerKeys();
        QCOMPARE(InstallationScramblerKeys().multiplier, quint16(3));
        // Keys fall back one by one: 70000 does not fit in 16 bits and gives the default, while
        // the multiplier 3 beside it is kept.
        QCOMPARE(InstallationScramblerKeys().addend, ScramblerKeys::DefaultAddend);
        QCOMPARE(ScrambleText(QByteArray("abc"), 9), ScrambleText(QByteArray("abc"), 9, 3, ScramblerKeys::DefaultAddend));
        // The file is removed before reloading, so later tests work with the default keys again.
        QFile::remove(IniFilePath(QStringLiteral("KURULUM")));
        ReloadScramblerKeys();
    }

    void databaseLoginFromSettings()
    {
        // Values from the environment take precedence over stored ones, so they are cleared before
        // the stored login is tested.
        qunsetenv("VELMORA_APP_DB_USER");
        qunsetenv("VELMORA_APP_DB_PASSWORD");
        qunsetenv("VELMORA_APP_DB_PASSWORD_FILE");
        LoadInstallationDbLogin();
        QCOMPARE(DbUserName, QStringLiteral("velmoraqwe"));
        QVERIFY(DbPassword.isEmpty());

        StoreInstallationDbLogin(QStringLiteral("velmoraqwe"), QStringLiteral("Gizli Şifre 1"));
        const QString stored = GetRegistryValue(QStringLiteral("KURULUM"), QStringLiteral("DATABASE"),
                                                QStringLiteral("Password"), 1);
        QVERIFY(!stored.contains(QStringLiteral("Gizli")));   // not in clear
        LoadInstallationDbLogin();
        QCOMPARE(DbPassword, QStringLiteral("Gizli Şifre 1"));

        QTemporaryFile pw;
        QVERIFY(pw.open());
        pw.write("ortamdan\n");
        // The loader opens the file by name, so the buffered text has to be written out first. The
        // line break at its end must not become part of the password.
        pw.flush();
        qputenv("VELMORA_APP_DB_USER", "baska");
        qputenv("VELMORA_APP_DB_PASSWORD_FILE", pw.fileName().toLocal8Bit());
        LoadInstallationDbLogin();
        QCOMPARE(DbUserName, QStringLiteral("baska"));
        QCOMPARE(DbPassword, QStringLiteral("ortamdan"));
        // Clears the process-wide login, then sets the program folders again for whatever runs
        // next.
        ResetRuntimeState();
        InitProgramFolders(m_dir.path());
    }
};

VELMORA_TEST_MAIN(TstScrambler)
#include "tst_scrambler.moc"
