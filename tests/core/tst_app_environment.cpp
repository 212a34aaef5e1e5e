// What every program sets up around its application object: Qt's own dialogs in Turkish
// (a file chooser, standard buttons) and a private runtime folder when the session has none.
#include "core/startup/app_environment.h"
#include "tests/support/screenshot.h"
#include "tests/support/test_main.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

// The slots check process-wide settings, the installed translators and an environment variable, so
// what one slot changes stays in force for the next unless it is put back.
class TstAppEnvironment : public QObject {
    Q_OBJECT

    static QStringList buttonTexts(QWidget *w)
    {
        QStringList t;
        // Collects from all descendants, at any depth. Buttons that carry just an icon have an
        // empty text and are skipped, which keeps the failure message readable.
        for (QAbstractButton *b : w->findChildren<QAbstractButton *>())
            if (!b->text().isEmpty()) t << b->text();
        return t;
    }
    static QStringList labelTexts(QWidget *w)
    {
        QStringList t;
        for (QLabel *l : w->findChildren<QLabel *>())
            if (!l->text().isEmpty()) t << l->text();
        return t;
    }

private Q_SLOTS:
    void fileChooserSpeaksTurkish()
    {
        // Has to come before the dialogs are built, since they take their texts from the
        // translators installed by then.
        QVERIFY2(InstallQtTranslations(*qApp), "Qt's Turkish translations are not installed");
        QFileDialog d(nullptr, u"Excel Dosyası Seç"_s, QDir::tempPath(), u"Excel (*.xlsx)"_s);
        // A native chooser has no Qt child widgets, so its buttons and labels could not be read.
        d.setOption(QFileDialog::DontUseNativeDialog);
        d.setAcceptMode(QFileDialog::AcceptSave);
        d.resize(760, 460);
        d.show();
        const QStringList buttons = buttonTexts(&d), labels = labelTexts(&d);
        SaveScreenshot(&d, u"file_chooser_tr.png"_s);
        QVERIFY2(buttons.contains(u"İptal"_s), qPrintable(buttons.join(u'|')));
        // The style or translation may add a mnemonic, so both spellings pass.
        QVERIFY2(buttons.contains(u"Kaydet"_s) || buttons.contains(u"&Kaydet"_s), qPrintable(buttons.join(u'|')));
        QVERIFY2(!buttons.contains(u"Cancel"_s) && !buttons.contains(u"&Save"_s), qPrintable(buttons.join(u'|')));
        QVERIFY2(!labels.contains(u"File &name:"_s) && !labels.contains(u"Look in:"_s), qPrintable(labels.join(u'|')));

        QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Yes | QDialogButtonBox::No);
        QCOMPARE(box.button(QDialogButtonBox::Cancel)->text(), u"İptal"_s);
        QCOMPARE(box.button(QDialogButtonBox::Yes)->text().remove(u'&'), u"Evet"_s);
        QCOMPARE(box.button(QDialogButtonBox::No)->text().remove(u'&'), u"Hayır"_s);
    }

    void runtimeFolderWhenTheSessionHasNone()
    {
        // Kept because the slot overwrites a variable that the whole process shares.
        const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
        qunsetenv("XDG_RUNTIME_DIR");
        PrepareRuntimeDir();
        const QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
        QVERIFY(!dir.isEmpty());
        const QFileInfo fi(dir);
        QVERIFY(fi.isDir());
        // Masks out three permission bits and expects none of them: 0700 passes, while 0755 fails
        // on group and other read.
        QCOMPARE(fi.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
                 QFileDevice::Permissions());
        // A session's own folder is kept.
        qputenv("XDG_RUNTIME_DIR", "/tmp/kendi-klasoru");
        // The folder named here is not created by the test; what counts is that a value already
        // set comes back unchanged.
        PrepareRuntimeDir();
        QCOMPARE(qgetenv("XDG_RUNTIME_DIR"), QByteArray("/tmp/kendi-klasoru"));
        // An unset variable reads as empty, so it is removed again instead of being set to an
        // empty text.
        if (saved.isEmpty()) qunsetenv("XDG_RUNTIME_DIR"); else qputenv("XDG_RUNTIME_DIR", saved);
    }
};

// Has its own entry point, where the platform is set before QApplication is constructed, because
// that is when Qt picks it; no display is needed then.
VELMORA_TEST_ENTRY_POINT
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TstAppEnvironment tc;
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_app_environment.moc"
