/*
 * Takes the modules flagged in TfAna from the list to the installed files. TfModuller shows the
 * flags, has TfAna load each flagged archive into the temp folder and then opens TfSonuc, which
 * closes the running programs and installs module by module. The two dialogs share their state
 * through TfAna: UpdateFlags says what to install, VerifiedVersions what may be installed, and
 * SourceMark that the work is over. The archives must be loaded before installModule runs, because
 * it relies on the version recorded then.
 */
#include "updater/updater_forms.h"

#include "core/settings/settings_store.h"
#include "core/ui/ui_service.h"
#include "updater/module_archive.h"
#include "updater/program_close.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryFile>
#include <QVBoxLayout>

namespace {
const QString kVazgecSoru = QStringLiteral("Güncelleme İşleminden Vazgeçmek İstediğinizden Emin misiniz?");

void removeTmp(const QString &folder, const QString &key)
{
    const QString path = folder + key + QStringLiteral(".tmp");
    if (!QFileInfo::exists(path)) return;
    // Windows refuses to delete a read-only file, so write permission is given first.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QFile::remove(path);
}

// The program folder takes new files: a probe file can be made there and renamed.
bool folderWritable(const QString &folder)
{
    // Really creating a file tells more than reading permission flags. Qt replaces the X's with a
    // unique ending and deletes the probe when the object goes out of scope.
    QTemporaryFile probe(folder + QStringLiteral(".ostrevan-probe-XXXXXX"));
    return probe.open();
}
} // namespace

// --- module list ---

TfModuller::TfModuller(TfAna *ana, QWidget *parent) : EditorDialog(parent), m_ana(ana)
{
    setObjectName(QStringLiteral("fModuller"));
    setWindowTitle(QStringLiteral("  Güncellenen Modüller"));
    QVBoxLayout *v = contentLayout();
    auto *title = new QLabel(QStringLiteral("Güncellenen Modüller :"), this);
    title->setObjectName(QStringLiteral("lblTitle"));
    v->addWidget(title);
    CheckListBox1 = new QListWidget(this);
    CheckListBox1->setObjectName(QStringLiteral("CheckListBox1"));
    CheckListBox1->setSelectionMode(QAbstractItemView::NoSelection);
    v->addWidget(CheckListBox1);
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->hide();
    v->addWidget(lblStatus);
    btnIleri = addButton("btnIleri", QStringLiteral("İleri"), [this] { Ileri(); });
    btnVazgec = addButton("btnVazgec", QStringLiteral("Vazgeç"), [this] { Vazgec(); });
    // Closing needs no question once the result window has been passed or the program has ended.
    // Otherwise a Yes ends the whole program with code 0, which BayiSQLToTerminal notices through
    // m_ended, and any other answer keeps the list open.
    setCloseRule([this] {
        if (m_installed || m_ana->ended()) return true;
        if (Ui().ask(MsgKind::Warning, kVazgecSoru, BtnYesNo) != Answer::Yes) return false;
        m_ana->Sonlandir(0);
        return true;
    });
    resize(360, 0);
}

void TfModuller::fill()
{
    CheckListBox1->clear();
    for (int i = 0; i < m_ana->profile.ModuleCount; ++i) {
        auto *item = new QListWidgetItem(m_ana->profile.Modules[i].description, CheckListBox1);
        item->setFlags(Qt::ItemIsEnabled);   // read-only: the check shows what will be installed
        item->setCheckState(m_ana->UpdateFlags.value(i) ? Qt::Checked : Qt::Unchecked);
    }
    // sizeHintForRow gives -1 for a list without rows, so 18 stands in. Five rows of 18 with a
    // frame of 1 make a height of 5 * 18 + 2 = 92, just enough to need no scrolling.
    const int rowHeight = CheckListBox1->sizeHintForRow(0) > 0 ? CheckListBox1->sizeHintForRow(0) : 18;
    CheckListBox1->setFixedHeight(rowHeight * CheckListBox1->count() + 2 * CheckListBox1->frameWidth());
}

void TfModuller::Vazgec() { closeForm(QDialog::Rejected); }

void TfModuller::Ileri()
{
    const EditionProfile &p = m_ana->profile;
    const QString temp = m_ana->tempFolder();
    for (int i = 0; i < p.ModuleCount; ++i) {
        // Old archives are removed for unflagged modules too, so nothing from an earlier run is
        // left under these names.
        removeTmp(temp, p.Modules[i].key);
        if (m_ana->UpdateFlags.value(i)) {
            lblStatus->setText(p.Modules[i].key + QStringLiteral(" Modülü Yükleniyor..."));
            lblStatus->show();
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            // The result is not needed here: a failed load leaves the verified version empty, so
            // installModule refuses the module and it appears in the list of failures at the end.
            m_ana->TempeYukle(i);
            lblStatus->hide();
        }
    }
    TfSonuc result(m_ana, this);
    const QString dashes(70, u'-');
    result.lstSonuc->addItem(QStringLiteral("Güncellenecek Modüller : "));
    result.lstSonuc->addItem(dashes);
    for (int i = 0; i < p.ModuleCount; ++i)
        if (m_ana->UpdateFlags.value(i)) result.lstSonuc->addItem(p.Modules[i].description);
    result.lstSonuc->addItem(dashes);
    result.lstSonuc->addItem(QStringLiteral("Lütfen Son Düğmesine Tıklamadan Önce Güncellenecek Programlarınız Kapatınız..."));
    hide();
    Ui().execDialog(&result);
    // If the program was ended meanwhile, the list must not report an accepted result.
    if (m_ana->ended()) return;
    // Set before done() so that the close rule asks nothing. It is set whichever way the result
    // window was closed.
    m_installed = true;
    done(QDialog::Accepted);
}

// --- result window ---

TfSonuc::TfSonuc(TfAna *ana, QWidget *parent) : EditorDialog(parent), m_ana(ana)
{
    setObjectName(QStringLiteral("fSonuc"));
    setWindowTitle(QStringLiteral("  Sonuç"));
    QVBoxLayout *v = contentLayout();
    lstSonuc = new QListWidget(this);
    lstSonuc->setObjectName(QStringLiteral("lstSonuc"));
    lstSonuc->setSelectionMode(QAbstractItemView::NoSelection);
    v->addWidget(lstSonuc);
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setStyleSheet(QStringLiteral("color: blue"));
    lblStatus->hide();
    v->addWidget(lblStatus);
    lblStep = new QLabel(QStringLiteral("."), this);
    lblStep->setObjectName(QStringLiteral("lblStep"));
    QFont f = lblStep->font();
    f.setPointSizeF(f.pointSizeF() * 0.75);
    lblStep->setFont(f);
    buttonBar()->insertWidget(0, lblStep);
    btnGuncelle = addButton("btnGuncelle", QStringLiteral("Güncelle"), [this] { Guncelle(); });
    btnVazgec = addCloseButton(QStringLiteral("Vazgeç"), "btnVazgec");
    resize(560, 320);
}

void TfSonuc::step(const QString &s)
{
    // The install work blocks the event loop, so the label is painted here by hand. User input
    // stays queued, and no click can interrupt a step.
    lblStep->setText(s);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool TfSonuc::installModule(int i)
{
    const EditionProfile &p = m_ana->profile;
    const ModuleInfo &m = p.Modules[i];
    const QString folder = m_ana->programFolder();
    const QString temp = m_ana->tempFolder();
    lblStatus->setText(m.key + QStringLiteral(" Modülü Güncelleniyor..."));
    lblStatus->show();
    // The version recorded is the one whose signature TempeYukle checked, not whatever the
    // table says by now.
    const QString version = m_ana->VerifiedVersions.value(i);
    step(QStringLiteral("Rar test"));
    QString error;
    const QString archive = temp + m.key + QStringLiteral(".tmp");
    // An empty version stops the module before its archive is even opened. The test runs before
    // the install call, so a damaged archive is found while the old program files are still
    // untouched.
    bool ok = !version.isEmpty() && TestModuleArchive(archive, nullptr, &error);
    if (ok) {
        step(QStringLiteral("Rar Aç"));
        ok = InstallModuleArchive(archive, folder, temp + m.key + QStringLiteral(".stage"), m.programFile, &error);
    }
    if (!ok) {
        LogEkle(m.key + QStringLiteral(" modülü tempden çıkartılamadı"));
        return false;
    }
    // The version is recorded only once the new files are in place.
    step(QStringLiteral("Iniye yaz"));
    try {
        IniVersiyonYaz(p, m.key, version);
    } catch (const SettingsError &) {
        // The new files are already in place at this point, but their version is not recorded, so
        // the module is reported as failed.
        LogEkle(m.key + QStringLiteral(" modülü versiyonu yazılamadı"));
        return false;
    }
    return true;
}

void TfSonuc::Guncelle()
{
    const EditionProfile &p = m_ana->profile;
    const QString folder = m_ana->programFolder();
    btnGuncelle->setEnabled(false);
    btnVazgec->setEnabled(false);
    // Starts empty on each run, because the closing message depends on whether this list has
    // entries.
    failedModules.clear();

    step(QStringLiteral("Hedef dizin belirle"));
    if (!folderWritable(folder)) {
        ShowWarning(QStringLiteral("Program klasörüne yazılamıyor: ") + QDir::toNativeSeparators(folder) +
                    QStringLiteral("\nHiçbir modül güncellenmedi."));
        // Only the cancel button comes back. SourceMark keeps its value, so the main window will
        // still ask before it closes.
        btnVazgec->setEnabled(true);
        return;
    }

    step(QStringLiteral("Formları kapat"));
    // Programs of unflagged modules are ended as well. The loop starts at 1 because module 0 is
    // this update program, which has to keep running.
    for (int i = 1; i < p.ModuleCount; ++i)
        EndModulePrograms(p.Modules[i].key, folder + p.Modules[i].programFile, UpdaterSettings::closeWaitMs());

    step(QStringLiteral("Modül döngü"));
    // Kept by module index; a skipped module stays false, so the start of module 1 below depends
    // on a real installation in this run.
    QVector<bool> installed(p.ModuleCount, false);
    for (int i = 1; i < p.ModuleCount; ++i) {
        if (!m_ana->UpdateFlags.value(i)) continue;
        // A failure does not stop the loop: the other modules are still installed, and the failed
        // ones are named together at the end.
        installed[i] = installModule(i);
        if (!installed[i]) failedModules << p.Modules[i].description;
    }
    lblStatus->hide();

    // The update program itself: its successor is renamed over the running file; the next
    // start runs the new one.
    if (m_ana->UpdateFlags.value(0)) {
        installed[0] = installModule(0);
        if (installed[0]) {
            QFile::remove(m_ana->tempFolder() + p.Modules[0].key + QStringLiteral(".tmp"));
        } else {
            LogEkle(QStringLiteral("Aktif Güncelleme Modülü Yükelenemedi!"));
            // Module 0 is installed last but comes first in the profile, so putting it in front
            // keeps the message in profile order.
            failedModules.prepend(p.Modules[0].description);
        }
        lblStatus->hide();
    }
    step(QStringLiteral("Modüller bitti"));

    // The database-update module runs after a web update that installed it.
    if (p.ModuleCount > 1 && installed[1] && m_ana->WebUpdate)
        Ui().startProgram(folder + p.Modules[1].programFile, {QStringLiteral("1")});

    if (failedModules.isEmpty())
        Ui().message(MsgKind::Information, QStringLiteral("Güncelleme İşlemi Tamamlandı!"));
    else
        Ui().message(MsgKind::Warning,
                     QStringLiteral("Şu modüller güncellenemedi: ") + failedModules.join(QStringLiteral(", ")));
    // Tells closeEvent that the work is over, also when some modules failed, so the main window
    // closes without asking.
    m_ana->SourceMark = -1;
    done(QDialog::Accepted);
}
