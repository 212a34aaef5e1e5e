#include "velmora/startup.h"

#include "core/app/application.h"
#include "core/db/main_connection.h"
#include "core/db/pg_connection.h"
#include "core/dm/data_module.h"
#include "core/login/password_dlg.h"
#include "core/mainwin/main_window.h"
#include "core/runtime/runtime_state.h"
#include "core/startup/client_aliases.h"
#include "core/startup/firm_select.h"
#include "core/startup/program_registry.h"
#include "core/ui/ui_service.h"
#include "velmora/commands.h"
#include "velmora/neighbours.h"

#include <QApplication>

namespace {
// Host, port and database of the firm's server; login and schema come from the run-time state.
ConnectionSettings firmServer()
{
    return ServerConnectionSettings(ServerName, FirmDatabaseName, DbUserName, DbPassword);
}

// One pass of the data module; false (module freed) when the program has to end.
bool createDataModule(bool light)
{
    StartupMode = light ? 1 : 0;
    DmResult r = DmResult::Failed;
    try {
        r = DM1Create(firmServer());
    } catch (const DbError &e) {
        ShowFailure(e.message());
        r = DmResult::Failed;
    }
    StartupMode = 0;
    if (r == DmResult::Accepted) return true;
    DM1Destroy();
    return false;
}
} // namespace

std::unique_ptr<TAnaForm> StartVelmora()
{
    ModuleNumber = 1;
    // The start signs in once per login: the pre-login steps share one session, and the user's
    // sign-in session becomes the main connection.
    ConnectionReuseScope reuse;
    sqlserverayarla();
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Velmora"));
    qApp->setProperty("helpFile", QStringLiteral("Velmora.hlp"));

    if (!SelectFirm()) return nullptr;
    if (!createDataModule(true)) return nullptr;
    if (!ShowLoginDialog()) {
        DM1Destroy();
        return nullptr;
    }
    if (!createDataModule(false)) return nullptr;
    // Both connections that write act for the accepted login on the server: the procedures
    // that record a user take it from there.
    // The second connection, opened when first needed, does the same then.
    const auto resume = [](PgConnection &c) {
        try {
            if (c.isOpen()) ResumeLoginSession(c);
        } catch (const DbError &) {
            // Without it the server records the database login and refuses an
            // administrator's own actions.
        }
    };
    resume(MainConnection());
    DM1().setSecondConnectionSetup(resume);

    // The program is the one place that knows every subsystem: its command table wires the
    // main window's tiles and items to their entry routines before the window opens.
    // The window applies the user's rights itself when it is shown; the table hands it the
    // command of every connected item, which enables the item where the rights allow it.
    ConnectNeighbours();
    SetMainWindowSetup(ApplyMainWindowCommands);
    auto form = std::make_unique<TAnaForm>();
    RunMainWindowSetup(*form);
    return form;
}

int RunVelmora(QApplication &app)
{
    std::unique_ptr<TAnaForm> form;
    RunGuarded([&form] { form = StartVelmora(); });
    if (!form) {
        app.quit();
        return 1;
    }
    form->showMaximized();
    RegisterProgramWindow(QStringLiteral("VELMORA"), form.get());   // the update program may ask it to close
    const int rc = app.exec();
    form.reset();
    DM1Destroy();
    return rc;
}
