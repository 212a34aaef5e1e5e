// Small user-interface utilities: text log, window finding and program start, download, waits.
#include "core/runtime/runtime_state.h"
#include "core/ui/clock.h"
#include "core/ui/ui_helpers.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_main.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

// Runs the logging, window, program start, download and wait helpers inside a temporary folder.
// The folder is set as the program folder before the first slot and the runtime state is reset
// after the last. Slots that start programs or show messages hold a ScriptedUiScope, which records
// those calls for the checks. The log slot swaps in a fixed clock and hands the former one back at
// its end.
class TstUiHelpers : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase() { InitProgramFolders(m_dir.path()); }
    void cleanupTestCase() { ResetRuntimeState(); }

    void textLog()
    {
        // With the time fixed, whole log lines can be compared, stamp included.
        auto previous = setClock(std::make_unique<ManualClock>(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5))));
        // 1 starts the file afresh and 0 appends, so the later write with 1 leaves only its own
        // line.
        AppendTextLog(QStringLiteral("bir"), 1, QStringLiteral("islem.log"));
        AppendTextLog(QStringLiteral("iki"), 0, QStringLiteral("islem.log"));
        QFile f(ProgramFolder + QStringLiteral("islem.log"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(f.readAll()), QStringLiteral("02.01.2026 03:04:05:bir\n02.01.2026 03:04:05:iki\n"));
        // Closed so that the next open reads the rewritten file from its start.
        f.close();
        AppendTextLog(QStringLiteral("üç"), 1, QStringLiteral("islem.log"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(f.readAll()), QStringLiteral("02.01.2026 03:04:05:üç\n"));
        setClock(std::move(previous));
    }

    void runOrActivate()
    {
        ScriptedUiScope ui;
        QWidget w;
        w.setWindowTitle(QStringLiteral("Kullanıcı Hakları - Zidar"));
        w.show();
        // Minimised first, so that the call below has a state to undo.
        w.showMinimized();
        QCOMPARE(FindWindowByTitle(QStringLiteral("Kullanıcı")), &w);
        QCOMPARE(FindWindowByTitle(QStringLiteral("kullanıcı")), nullptr);   // case-sensitive
        // A window with this title exists, so it is restored and no program is started.
        QVERIFY(RunOrActivateProgram(QStringLiteral("Zidar"), QStringLiteral("Kullanıcı Hakları")));
        QVERIFY(!(w.windowState() & Qt::WindowMinimized));
        QVERIFY(ui->startedPrograms.isEmpty());

        // Without a title there is no window to look for. A bare name is taken from the program
        // folder, and the arguments follow in order.
        QVERIFY(RunOrActivateProgram(QStringLiteral("Ostrevan"), QString(), QStringLiteral("1"), QStringLiteral("-OUT")));
        QCOMPARE(ui->startedPrograms.last(),
                 (QStringList{ProgramFolder + QStringLiteral("Ostrevan"), QStringLiteral("1"), QStringLiteral("-OUT")}));
        // No window matches "Yok", so the program starts; an absolute path is used as given.
        QVERIFY(RunOrActivateProgram(QStringLiteral("/opt/x/srvsetup"), QStringLiteral("Yok"), QStringLiteral("1")));
        QCOMPARE(ui->startedPrograms.last(), (QStringList{QStringLiteral("/opt/x/srvsetup"), QStringLiteral("1")}));
        ui->setProgramsStart(false);
        QVERIFY(!RunOrActivateProgram(QStringLiteral("Ostrevan"), QString()));
    }

    void download()
    {
        ScriptedUiScope ui;
        const QString source = m_dir.filePath(QStringLiteral("kaynak.bin"));
        QFile s(source);
        QVERIFY(s.open(QIODevice::WriteOnly));
        // More than 64 KiB, so a single block of that size would not carry the whole file.
        s.write(QByteArray(70000, 'v'));
        s.close();
        // Nothing here creates the folder "indir"; the download has to make it.
        const QString target = m_dir.filePath(QStringLiteral("indir/Velmora.zip"));
        QVERIFY(DownloadModule(QUrl::fromLocalFile(source).toString(), target));
        QCOMPARE(QFileInfo(target).size(), 70000);
        QVERIFY(ui->messages.isEmpty());
        // A missing source must return false, name the target file in a message and leave no file
        // behind.
        QVERIFY(!DownloadModule(QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("yok.bin"))).toString(),
                                m_dir.filePath(QStringLiteral("Ostrevan.zip"))));
        QVERIFY(ui->shown(QStringLiteral("Ostrevan.zip modülü indirilemedi")));
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("Ostrevan.zip"))));
    }

    void waitsKeepEventsRunning()
    {
        int fired = 0;
        // Fires only if the wait processes events; a plain sleep would leave the count at 0.
        QTimer::singleShot(10, [&] { ++fired; });
        QElapsedTimer t;
        t.start();
        WaitMilliseconds(120);
        QVERIFY(t.elapsed() >= 120);
        QCOMPARE(fired, 1);
        t.restart();
        WaitMilliseconds(0);
        QVERIFY(t.elapsed() < 50);
        t.restart();
        // Asks for 20 ms but takes at least 100, the length of one round.
        DelayMilliseconds(20);   // one round at least
        QVERIFY(t.elapsed() >= 100);
    }

    void platformAnswers()
    {
        QVERIFY(IsWow64());
        QVERIFY(GetTempFolder().endsWith(QLatin1Char('/')));
        // The test creates neither file, so the answer has to come from the name's extension.
        QVERIFY(HasFileAssociation(QStringLiteral("rapor.pdf")));
        QVERIFY(!HasFileAssociation(QStringLiteral("rapor")));
        QVERIFY(!IsCapsLockOn());   // offscreen: no keyboard state
    }
};

VELMORA_TEST_MAIN(TstUiHelpers)
#include "tst_ui_helpers.moc"
