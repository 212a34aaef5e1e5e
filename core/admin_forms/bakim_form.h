#pragma once
// TBakimForm: the maintenance and support menu "BakimForm" (single instance, hides on close).

#include "core/forms/editor_form.h"
#include <QHash>
#include <QWidget>
#include <functional>

class QLabel;

class TBakimForm : public EditorWindow {
    Q_OBJECT
public:
    explicit TBakimForm(QWidget *parent = nullptr);

    // Applies the rights of the current user to every item (disabled, never hidden). An item
    // whose command comes from a subsystem that has not set it stays disabled too.
    void applyRights();
    // "Uzak Yardım İste": starts or activates the configured remote-support tool, offering a
    // verified download when it is missing.
    void requestRemoteSupport();
    void newServerConnection();

    // Commands of other subsystems that this menu opens (core stock entry, labour pricing,
    // order parameter matrix, vehicle-status import), set by the program by component name.
    static void setCommand(const QString &component, std::function<void()> command);

protected:
    void showEvent(QShowEvent *e) override;

private:
    void run(const QString &component, bool logged, const std::function<void()> &command);
    bool downloadTool(const QString &file, const QString &target);
    void showHelp();
    QLabel *m_status = nullptr;
    bool m_downloading = false;
    static QHash<QString, std::function<void()>> &commands();
};

// Settings of the remote-support request (section "DESTEK" of the settings file): the
// tool's file name in the program folder, the download folder address, the SHA-256 of the
// only file a download may install, the title prefix of the tool's window and the longest
// time a download may take, in seconds.
namespace RemoteSupportSettings {
QString programFile();
QString downloadFolder();
QString checksum();
QString titlePrefix();
int downloadTimeoutSeconds();
}
