// The boundary check of the product folders: run on a small tree, it refuses an include of
// another subsystem's internal header, of any subsystem header from the core and of the core's
// user-interface layer from its data layer, lets the public *_services.h headers through, and
// passes on this checkout.
#include "tests/support/test_main.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Each data row builds a throwaway tree with one planted include, runs the boundary script on it
// and reads the verdict from the exit code: 1 for refused, 0 for passed. The last test gives the
// same script the real source tree, so the rules are proved on small cases and then applied.
class TstBoundaries : public QObject {
    Q_OBJECT

    static QString script() { return QStringLiteral(VELMORA_SOURCE_ROOT "/scripts/check-boundaries.sh"); }
    struct Run {
        // Stays -1 when the script does not finish in time, which matches neither expected code
        // and so fails the test.
        int code = -1;
        QString out;
    };
    static Run check(const QString &root)
    {
        QProcess p;
        // Both output streams go into one text, so a refusal is found whichever stream the script
        // writes it to.
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("bash"), {script(), root});
        Run r;
        if (!p.waitForFinished(60000)) return r;
        r.code = p.exitCode();
        r.out = QString::fromUtf8(p.readAll());
        return r;
    }
    // Creates the missing parent folders first. A failed QVERIFY leaves only this helper, but the
    // test is still marked as failed.
    static void write(const QString &root, const QString &path, const QByteArray &text)
    {
        QDir().mkpath(QFileInfo(root + u'/' + path).path());
        QFile f(root + u'/' + path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

private Q_SLOTS:
    void plantedIncludes_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("include");
        QTest::addColumn<bool>("refused");
        QTest::newRow("internal header of another subsystem")
            << "claims/x.cpp" << QByteArray("workshop/vehicle_frames.h") << true;
        QTest::newRow("internal header in a header") << "companions/y.h" << QByteArray("admin/params/params_br.h") << true;
        // The core may not even use a public services header, unlike the subsystem in the rows
        // that pass.
        QTest::newRow("services header of the core") << "core/grid/z.cpp" << QByteArray("claims/claims_services.h") << true;
        QTest::newRow("program folder into an internal header") << "velmora/w.cpp" << QByteArray("parts/order_tables.h") << true;
        QTest::newRow("public services header") << "claims/x.cpp" << QByteArray("workshop/workshop_services.h") << false;
        // The ending _services.h decides, not the folder's name, so one folder can offer several
        // public headers.
        QTest::newRow("second public header") << "claims/x.cpp" << QByteArray("workshop/vehicle_frame_services.h") << false;
        QTest::newRow("own header") << "claims/x.cpp" << QByteArray("claims/claim_editor.h") << false;
        QTest::newRow("core header") << "parts/x.cpp" << QByteArray("core/grid/grid_view.h") << false;
        // The core's data layer stands below its user interface.
        QTest::newRow("core/db into core/ui") << "core/db/x.cpp" << QByteArray("core/ui/clock.h") << true;
        QTest::newRow("core/db header into core/ui") << "core/db/x.h" << QByteArray("core/ui/ui_service.h") << true;
        QTest::newRow("core/db into core/base") << "core/db/x.cpp" << QByteArray("core/base/clock.h") << false;
        QTest::newRow("core/ui into core/db") << "core/ui/x.cpp" << QByteArray("core/db/dataset.h") << false;
    }
    void plantedIncludes()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, include);
        QFETCH(bool, refused);
        QTemporaryDir dir;
        write(dir.path(), QStringLiteral("workshop/workshop_services.h"), "#pragma once\n");
        write(dir.path(), file, "#include \"core/db/dataset.h\"\n  #include \"" + include + "\"\n#include <QString>\n");
        const Run r = check(dir.path());
        QCOMPARE(r.code, refused ? 1 : 0);
        if (refused)
            QVERIFY2(r.out.contains(file + QStringLiteral(":2:")) && r.out.contains(QString::fromLatin1(include)),
                     qPrintable(r.out));
    }

    void passesOnThisCheckout()
    {
        const Run r = check(QStringLiteral(VELMORA_SOURCE_ROOT));
        // The script's output is the failure message, so it names the offending includes.
        QVERIFY2(r.code == 0, qPrintable(r.out));
    }
};

VELMORA_TEST_MAIN(TstBoundaries)
#include "tst_boundaries.moc"
