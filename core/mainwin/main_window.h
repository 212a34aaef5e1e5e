#pragma once
// The main window "VELMORA Merkez" (component "AnaForm"): three tile groups (business
// modules, tools, large information tiles) above the main menu. The user's rights decide which
// tiles are shown and which menu items are enabled; every tile and item opens a module
// through a command that the program's command table installs by component name. An item
// without a command stays disabled.

#include <QHash>
#include <QMainWindow>
#include <functional>

class QAction;
class QMenu;
class QStackedWidget;
class TTile;
class TTileGroup;
class TDashboardChart;
struct t_user;

class TAnaForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TAnaForm(QWidget *parent = nullptr);
    ~TAnaForm() override;

    // --- components by name (tiles and menu items, menus included) ---
    QObject *component(const QString &name) const;
    QAction *menuItem(const QString &name) const;   // menu items and the actions of menus
    TTile *tile(const QString &name) const;
    QStringList tileNames() const;       // in group order
    QStringList menuItemNames() const;   // in menu order, menus before their items

    // Sets what a click on the tile or item does; an item with a command is available.
    // `handler` may be empty to remove the command (the item is then disabled).
    void setCommand(const QString &name, std::function<void()> handler);
    bool hasCommand(const QString &name) const;
    // Availability apart from the rights (for instance a module that is switched off);
    // the item is enabled when the rights allow it, it has a command and it is available.
    void setAvailable(const QString &name, bool available);

    // The rights' verdict on an item, before the command and availability are applied.
    bool rightsVisible(const QString &name) const;
    bool rightsEnabled(const QString &name) const;
    // True when the component is shown / can be clicked now.
    bool isComponentVisible(const QString &name) const;
    bool isComponentEnabled(const QString &name) const;
    // Runs a click on the component as the user's click would (no-op when disabled).
    void click(const QString &name);

    // Applies the rights of `user` to tiles and menu items (the rules of user_view_rules).
    void user_view();
    void user_view(const t_user &user);
    // Fills the service-entry counts of the service tile.
    void updatedashboard();
    // Styles the tiles and loads their glyphs.
    void GetMenuImages();

    // The detail views of the two chart tiles.
    void showServiceChart();
    void showSalesChart();
    void closeDetail();
    bool detailOpen() const;
    TDashboardChart *serviceChart() const { return m_serviceChart; }
    TDashboardChart *salesChart() const { return m_salesChart; }

    // The text of the information tile.
    QString infoText() const;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    struct Entry {
        QObject *object = nullptr;   // TTile or QAction
        std::function<void()> handler;
        bool rightsVisible = true;
        bool rightsEnabled = true;
        bool available = true;
        bool builtIn = false;        // a command of the window itself
        bool informational = false;  // a tile that only shows text: enabled, though it runs nothing
    };
    void buildTiles();
    void buildMenus();
    void setRightsState(const QString &name, bool visible, bool enabled);
    void refreshState(const QString &name);
    void activate(const QString &name);
    void fillInfoTile();
    void setBuiltIn(const QString &name, std::function<void()> handler);

    QHash<QString, Entry> m_entries;
    QStringList m_tileOrder, m_menuOrder;
    QStackedWidget *m_pages = nullptr;
    QList<TTileGroup *> m_groups;
    TDashboardChart *m_serviceChart = nullptr;
    TDashboardChart *m_salesChart = nullptr;
    bool m_shownOnce = false;
    bool m_endLogged = false;
};

// The program's command table installs its handlers through this hook: the start-up calls it
// once the main window exists, before it is shown.
void SetMainWindowSetup(std::function<void(TAnaForm &)> setup);
void RunMainWindowSetup(TAnaForm &form);
