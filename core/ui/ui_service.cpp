/*
 * Holds the one service through which the program speaks to its user, and implements it with Qt's
 * standard dialogs. Callers reach it through Ui(), which starts out with the widget version and
 * follows whatever setUiService() installs. The dialogs take the active window as their parent, so
 * they stay in front of the form that asked. Captions are set in Turkish here and do not depend on
 * Qt's translations.
 */
#include "core/ui/ui_service.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QProcess>
#include <QUrl>

namespace {
// A function-local static is built at the first call, so the service exists even when another
// file's static initialisation asks for it. Returning the pointer itself by reference lets
// setUiService() exchange it.
std::unique_ptr<UiService> &currentService()
{
    static std::unique_ptr<UiService> s = std::make_unique<WidgetUiService>();
    return s;
}

QMessageBox::Icon iconFor(MsgKind k)
{
    switch (k) {
    case MsgKind::Information: return QMessageBox::Information;
    case MsgKind::Warning: return QMessageBox::Warning;
    case MsgKind::Error: return QMessageBox::Critical;
    case MsgKind::Confirmation: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

QString defaultTitle(MsgKind k)
{
    switch (k) {
    case MsgKind::Information: return QStringLiteral("Bilgi");
    case MsgKind::Warning: return QStringLiteral("Uyarı");
    case MsgKind::Error: return QStringLiteral("Hata");
    case MsgKind::Confirmation: return QStringLiteral("Onay");
    }
    return {};
}
} // namespace

UiService &Ui() { return *currentService(); }

std::unique_ptr<UiService> setUiService(std::unique_ptr<UiService> service)
{
    // The previous service is moved out before the new one moves in, so the caller owns it and can
    // put it back later. References obtained from Ui() earlier still point to the old object, and
    // Ui() needs a non-null service installed.
    std::unique_ptr<UiService> old = std::move(currentService());
    currentService() = std::move(service);
    return old;
}

void WidgetUiService::message(MsgKind kind, const QString &text, const QString &title)
{
    QMessageBox box(iconFor(kind), title.isEmpty() ? defaultTitle(kind) : title, text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setButtonText(QMessageBox::Ok, QStringLiteral("Tamam"));
    box.exec();
}

Answer WidgetUiService::ask(MsgKind kind, const QString &text, unsigned buttons, const QString &title)
{
    QMessageBox box(iconFor(kind), title.isEmpty() ? defaultTitle(kind) : title, text, QMessageBox::NoButton,
                    QApplication::activeWindow());
    struct B { unsigned flag; QMessageBox::StandardButton sb; const char *caption; Answer a; };
    const B all[] = {{BtnYes, QMessageBox::Yes, "Evet", Answer::Yes},
                     {BtnNo, QMessageBox::No, "Hayır", Answer::No},
                     {BtnOk, QMessageBox::Ok, "Tamam", Answer::Ok},
                     {BtnCancel, QMessageBox::Cancel, "İptal", Answer::Cancel}};
    // The table fixes which captions and answers belong together; its order does not decide the
    // layout, since QMessageBox places buttons by their role and the platform's style.
    for (const B &b : all)
        if (buttons & b.flag) box.addButton(b.sb)->setText(QString::fromUtf8(b.caption));
    const int r = box.exec();
    for (const B &b : all)
        if (r == b.sb) return b.a;
    // Reached when the result matches none of the table's buttons. The answer is then the one that
    // declines: Cancel if it was offered, otherwise No.
    return (buttons & BtnCancel) ? Answer::Cancel : Answer::No;
}

bool WidgetUiService::input(const QString &title, const QString &prompt, QString &value, bool password)
{
    bool ok = false;
    const QString v = QInputDialog::getText(QApplication::activeWindow(), title, prompt,
                                            password ? QLineEdit::Password : QLineEdit::Normal, value, &ok);
    // A cancelled box leaves the caller's value untouched.
    if (ok) value = v;
    return ok;
}

QString WidgetUiService::saveFileName(const QString &title, const QString &suggested, const QString &filter)
{
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), title, suggested, filter);
}

QString WidgetUiService::openFileName(const QString &title, const QString &dir, const QString &filter)
{
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), title, dir, filter);
}

QString WidgetUiService::directory(const QString &title, const QString &dir)
{
    return QFileDialog::getExistingDirectory(QApplication::activeWindow(), title, dir);
}

int WidgetUiService::execDialog(QDialog *dialog) { return dialog->exec(); }

bool WidgetUiService::startProgram(const QString &program, const QStringList &args)
{
    return QProcess::startDetached(program, args);
}

bool WidgetUiService::openUrl(const QString &url) { return QDesktopServices::openUrl(QUrl::fromUserInput(url)); }

bool OpenLocalFile(const QString &path)
{
    const QFileInfo fi(path);
    // A file URL needs an absolute path, so a relative one is resolved against the current folder
    // first.
    if (Ui().openUrl(QUrl::fromLocalFile(fi.absoluteFilePath()).toString())) return true;
    // Both values are filled in by a single arg() call, so a file name that itself contains %2 is
    // not replaced again.
    ShowError(QStringLiteral("Dosya açılamadı: %1\nBu dosya türünü açacak bir uygulama bulunamadı. Dosya şurada duruyor: %2")
                  .arg(fi.fileName(), QDir::toNativeSeparators(fi.absolutePath())));
    return false;
}
