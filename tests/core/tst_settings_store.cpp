// The settings stores and the saved grid layouts.
#include "core/runtime/runtime_state.h"
#include "core/settings/grid_layout.h"
#include "core/settings/settings_store.h"
#include "tests/support/test_main.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

// Tests that settings written with SetRegistryValue come back through GetRegistryValue from the
// numbered stores, and that grid column layouts survive being turned into text, saved and loaded.
// The tests run in the order they are declared and share two temporary folders and global state
// such as the program folder and DefaultSettingsStore. initTestCase redirects QSettings and the
// program folder before a test reads anything. iniStore has to stay ahead of fullLayoutRoundTrip,
// because it expects the AYARLAR file not to exist yet and the layout test writes to it.
class TstSettingsStore : public QObject {
    Q_OBJECT
    QTemporaryDir m_program, m_user;

    static QList<GridColumnState> designColumns()
    {
        // The third value is the position and the last one the width. groupIndex and sortIndex
        // start at -1, so a 0 set by a test is a real change.
        return {{QStringLiteral("CL_CLAIMNO"), true, 0, -1, -1, 0, 80},
                {QStringLiteral("BAYI_KOD"), true, 1, -1, -1, 0, 60},
                {QStringLiteral("CL_ACIKLAMA"), true, 2, -1, -1, 0, 200}};
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_program.isValid() && m_user.isValid());
        // setPath affects only QSettings objects created afterwards, so it has to run before the
        // first store is opened.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_user.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_user.path());
        InitProgramFolders(m_program.path());
    }
    void cleanupTestCase() { ResetRuntimeState(); }

    void iniStore()
    {
        // A file, section and key that do not exist give an empty string, not an error.
        QCOMPARE(GetRegistryValue(QStringLiteral("AYARLAR"), QStringLiteral("GRIDS"), QStringLiteral("X"), 1), QString());
        // The user's settings file lives in the user's settings folder, never beside the program.
        const QString ayarlar = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/velmora/AYARLAR.INI");
        QCOMPARE(IniFilePath(QStringLiteral("AYARLAR")), ayarlar);
        QVERIFY(!QFile::exists(ayarlar));   // reading creates nothing
        // The comma, the quotes and the Turkish letters have to be escaped or encoded in an INI
        // file; the value must still come back as one unchanged string.
        SetRegistryValue(QStringLiteral("AYARLAR"), QStringLiteral("GRIDS"), QStringLiteral("Form.View"), 1,
                         QStringLiteral("değer, \"tırnak\""));
        QVERIFY(QFile::exists(ayarlar));
        QVERIFY(!QFile::exists(ProgramFolder + QStringLiteral("AYARLAR.INI")));
        QCOMPARE(GetRegistryValue(QStringLiteral("AYARLAR"), QStringLiteral("GRIDS"), QStringLiteral("Form.View"), 1),
                 QStringLiteral("değer, \"tırnak\""));
        // Without a file name: the program's own INI.
        SetRegistryValue(QString(), QStringLiteral("S"), QStringLiteral("K"), 1, QStringLiteral("v"));
        const QString program = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
        QVERIFY(IniFilePath(QString()).endsWith(QLatin1Char('/') + program + QStringLiteral(".INI")));
        QVERIFY(QFile::exists(IniFilePath(QString())));
        QCOMPARE(GetRegistryValue(QString(), QStringLiteral("S"), QStringLiteral("K"), 1), QStringLiteral("v"));
        // QCOMPARE treats a null and an empty QString as equal, so this does not tell a missing
        // key from one stored empty.
        QCOMPARE(GetRegistryValue(QString(), QStringLiteral("S"), QStringLiteral("missing"), 1), QString());
    }

    void registryStores()
    {
        SetRegistryValue(QString(), QStringLiteral("SERVER"), QStringLiteral("ServerAdi"), 2, QStringLiteral("NORVA2"));
        SetRegistryValue(QString(), QStringLiteral("Login"), QStringLiteral("User Name"), 2, QStringLiteral("ayşe"));
        QCOMPARE(GetRegistryValue(QString(), QStringLiteral("SERVER"), QStringLiteral("ServerAdi"), 2), QStringLiteral("NORVA2"));
        QCOMPARE(GetRegistryValue(QString(), QStringLiteral("Login"), QStringLiteral("User Name"), 2), QStringLiteral("ayşe"));
        // The store of the organisation and application key, as other programs of the suite read it.
        QSettings direct(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Dorvanta"),
                         QStringLiteral("Velmora Norva DMS"));
        QCOMPARE(direct.value(QStringLiteral("SERVER/ServerAdi")).toString(), QStringLiteral("NORVA2"));
        // With a file name the value sits one level deeper.
        SetRegistryValue(QStringLiteral("F"), QStringLiteral("S"), QStringLiteral("K"), 2, QStringLiteral("x"));
        // direct was created before this write, so sync() makes it take in what has changed in the
        // storage since.
        direct.sync();
        QCOMPARE(direct.value(QStringLiteral("F/S/K")).toString(), QStringLiteral("x"));

        // Store 3 is read only, named after the program.
        SetRegistryValue(QString(), QStringLiteral("TFormFirmaSec"), QStringLiteral("Label3_Caption"), 3, QStringLiteral("no"));
        // The write to store 3 is dropped silently: it raises nothing, and the read still finds no
        // value.
        QCOMPARE(GetRegistryValue(QString(), QStringLiteral("TFormFirmaSec"), QStringLiteral("Label3_Caption"), 3), QString());
        {
            // The program's base name is passed as the organisation, with no application. The
            // inner block matters: the destructor of own writes the pending value out before
            // GetRegistryValue looks for it.
            QSettings own(QSettings::NativeFormat, QSettings::UserScope,
                          QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
            own.setValue(QStringLiteral("TFormFirmaSec/Label3_Caption"), QStringLiteral("Deneme"));
        }
        QCOMPARE(GetRegistryValue(QString(), QStringLiteral("TFormFirmaSec"), QStringLiteral("Label3_Caption"), 3),
                 QStringLiteral("Deneme"));
    }

    void defaultStoreFollowsSetting()
    {
        DefaultSettingsStore = 2;
        // Store -1 stands for whatever DefaultSettingsStore holds, here 2. The value must
        // therefore turn up in store 2 and be absent from store 1.
        SetRegistryValue(QStringLiteral("AYARLAR"), QStringLiteral("GRIDS"), QStringLiteral("D"), -1, QStringLiteral("r"));
        QCOMPARE(GetRegistryValue(QStringLiteral("AYARLAR"), QStringLiteral("GRIDS"), QStringLiteral("D"), 2), QStringLiteral("r"));
        QCOMPARE(GetRegistryValue(QStringLiteral("AYARLAR"), QStringLiteral("GRIDS"), QStringLiteral("D"), 1), QString());
        // The setting is global, so it goes back to 1 for the tests that follow.
        DefaultSettingsStore = 1;
    }

    void writeFailureRaises()
    {
        QTemporaryDir ro;
        InitProgramFolders(ro.path());
        // Without the write right the folder can still be entered, but no file can be created in
        // it, so saving the INI has to fail.
        QFile::setPermissions(ro.path(), QFile::ReadOwner | QFile::ExeOwner);
        if (QFileInfo(ro.path()).isWritable()) QSKIP("running with rights that ignore folder permissions");
        QVERIFY_THROWS_EXCEPTION(SettingsError, SetRegistryValue(QStringLiteral("KURULUM"), QStringLiteral("G"),
                                                                 QStringLiteral("K"), 1, QStringLiteral("v")));
        // The write right returns before the destructor of ro deletes the folder, and the program
        // folder is moved back so that later tests do not point at a deleted one.
        QFile::setPermissions(ro.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        InitProgramFolders(m_program.path());
    }

    void commaText_data()
    {
        QTest::addColumn<QStringList>("items");
        QTest::newRow("plain") << QStringList{QStringLiteral("a;1"), QStringLiteral("b;0")};
        // Each of the first four items holds something that plain joining with commas would lose
        // or split: a blank, a comma, a quote and an empty string.
        QTest::newRow("blanks quotes commas")
            << QStringList{QStringLiteral("a b"), QStringLiteral("x,y"), QStringLiteral("q\"q"), QString(), QStringLiteral("z")};
        // A list with one empty item must not collapse into a list with no items, although both
        // would join to nothing without quoting.
        QTest::newRow("single empty") << QStringList{QString()};
    }
    void commaText()
    {
        QFETCH(QStringList, items);
        // Only the round trip is checked, not the joined text, so the two functions have to change
        // together.
        QCOMPARE(SplitCommaText(JoinCommaText(items)), items);
    }

    void fullLayoutRoundTrip()
    {
        QList<GridColumnState> saved = designColumns();
        saved[0].width = 120;
        saved[1].visible = false;
        // Positions 0 and 2 are swapped while BAYI_KOD keeps 1, so every position is still used
        // exactly once.
        saved[2].position = 0;
        saved[0].position = 2;
        saved[2].sortIndex = 0;
        saved[2].sortOrder = 2;
        saved[1].groupIndex = 0;
        const QString text = GridLayoutText(saved, GridLayoutFull);
        // Items keep the order of the list, not of the positions: CL_CLAIMNO comes first although
        // its position is 2. The parts are field name, visible flag, position, groupIndex,
        // sortIndex, sortOrder and width.
        QCOMPARE(text, QStringLiteral("CL_CLAIMNO;1;2;-1;-1;0;120,BAYI_KOD;0;1;0;-1;0;60,CL_ACIKLAMA;1;0;-1;0;2;200"));
        SaveGridLayout(QStringLiteral("FormClaimList"), QStringLiteral("TableBr"), saved, GridLayoutFull);
        // The key is the form name and the grid name joined by a dot.
        QCOMPARE(GetRegistryValue(QStringLiteral("AYARLAR"), QStringLiteral("GRIDS"),
                                  QStringLiteral("FormClaimList.TableBr"), 1),
                 text);
        // Loading starts from the designed columns, so the changed values can only come from the
        // stored text.
        QList<GridColumnState> cols = designColumns();
        QVERIFY(LoadGridLayout(QStringLiteral("FormClaimList"), QStringLiteral("TableBr"), cols, GridLayoutFull));
        for (int i = 0; i < cols.size(); ++i) {
            QCOMPARE(cols[i].visible, saved[i].visible);
            QCOMPARE(cols[i].position, saved[i].position);
            QCOMPARE(cols[i].groupIndex, saved[i].groupIndex);
            QCOMPARE(cols[i].sortIndex, saved[i].sortIndex);
            QCOMPARE(cols[i].sortOrder, saved[i].sortOrder);
            QCOMPARE(cols[i].width, saved[i].width);
        }
        QList<GridColumnState> untouched = designColumns();
        // With no saved layout the call returns false and the columns keep their designed values.
        QVERIFY(!LoadGridLayout(QStringLiteral("FormClaimList"), QStringLiteral("Other"), untouched, GridLayoutFull));
        QCOMPARE(untouched[0].width, 80);
    }

    void shortLayoutRestoresVisibilityAndOrderOnly()
    {
        QList<GridColumnState> cols = designColumns();
        // Short mode takes the position from the place in the text: CL_ACIKLAMA gets 0, CL_CLAIMNO
        // 1 and BAYI_KOD 2. The hidden column still takes a place, and field names match
        // regardless of case.
        ApplyGridLayoutText(QStringLiteral("CL_ACIKLAMA;1,cl_claimno;0,BAYI_KOD;1"), cols, GridLayoutShort);
        QCOMPARE(cols[2].position, 0);
        QCOMPARE(cols[0].position, 1);
        QCOMPARE(cols[1].position, 2);
        QVERIFY(!cols[0].visible);
        QCOMPARE(cols[0].width, 80);   // widths stay as designed
        // A full-mode text read in short mode ignores everything after the visible flag.
        cols = designColumns();
        ApplyGridLayoutText(QStringLiteral("BAYI_KOD;1;9;9;9;9;999"), cols, GridLayoutShort);
        QCOMPARE(cols[1].position, 0);
        QCOMPARE(cols[1].width, 60);
        QCOMPARE(GridLayoutText(designColumns(), GridLayoutShort), QStringLiteral("CL_CLAIMNO;1,BAYI_KOD;1,CL_ACIKLAMA;1"));
    }

    void unreadablePartsAndUnknownFieldsAreSkipped()
    {
        QList<GridColumnState> cols = designColumns();
        // NOPE matches no column and is skipped whole. For BAYI_KOD each part stands alone: the
        // unreadable position and the empty sortIndex keep their old values, while the parts after
        // them are still applied.
        ApplyGridLayoutText(QStringLiteral("NOPE;0;5,BAYI_KOD;0;x;2;;1;1234567,CL_CLAIMNO"), cols, GridLayoutFull);
        QVERIFY(!cols[1].visible);
        QCOMPARE(cols[1].position, 1);     // "x" leaves the position
        QCOMPARE(cols[1].groupIndex, 2);
        QCOMPARE(cols[1].sortIndex, -1);   // empty part
        QCOMPARE(cols[1].sortOrder, 1);
        QCOMPARE(cols[1].width, 12345);    // the width part is read up to 5 characters
        QVERIFY(cols[0].visible);          // an item with the field name only keeps it visible
        QCOMPARE(cols[2].width, 200);
    }
};

// The class has Q_OBJECT in a .cpp file, so the .moc include below is needed to supply its
// meta-object code.
VELMORA_TEST_MAIN(TstSettingsStore)
#include "tst_settings_store.moc"
