#pragma once
// TFormSyncLog: the dealer synchronisation log, the dealers' module and login log, and the
// dealer databases with their synchronisation and VPN permissions.

#include "core/db/dataset.h"

#include <QWidget>

class DatasetModel;
class GridView;
class QComboBox;
class QSpinBox;
class QTabWidget;

// One list of the form. It holds two datasets over the same statement: a list is read into
// the idle one and shown only when the read succeeds, so a failed read keeps the rows shown.
class SyncLogList {
public:
    Dataset &current() { return m_sets[m_cur]; }
    const Dataset &current() const { return m_sets[m_cur]; }
    bool isCurrent(const Dataset *ds) const { return ds == &m_sets[m_cur]; }
    Dataset &set(int i) { return m_sets[i]; }
    // Reads the list with these parameters; throws DbError and changes nothing on failure.
    void read(const QVariantMap &params);

    DatasetModel *model = nullptr;
    GridView *grid = nullptr;

private:
    Dataset m_sets[2];
    int m_cur = 0;
};

class TFormSyncLog : public QWidget {
    Q_OBJECT
public:
    explicit TFormSyncLog(QWidget *parent = nullptr);
    ~TFormSyncLog() override;

    Dataset &syncLog() { return m_log.current(); }
    Dataset &moduleLog() { return m_mod.current(); }
    Dataset &dealerDbs() { return m_db.current(); }
    GridView *syncLogGrid() const { return m_log.grid; }
    GridView *moduleLogGrid() const { return m_mod.grid; }
    GridView *dealerDbGrid() const { return m_db.grid; }
    QTabWidget *pages() const { return m_pages; }

    void listele();
    // "Excele Aktar": the grid of the first or second tab through the shared grid export.
    void exportGrid();
    // Actions on the dealer databases; each re-reads the list and returns to the same row.
    void toggleVpn();
    void toggleVpnLine();
    void invertPermission();
    void setVpnToLines();
    void removeVpnLocks();
    // "Sakla": writes the dealer-database row being edited.
    void save();

private:
    void buildList(SyncLogList &list, const char *gridName);
    void followCursor(SyncLogList &list);
    void readDbs(const QVariantList &key);
    QVariantList currentDbKey();
    bool canEdit() const { return m_canEdit; }
    bool postPending();
    void updateCurrent(const QString &setClause);
    void updateAll(const QString &question, const QString &setClause);

    SyncLogList m_log, m_mod, m_db;
    Dataset m_dealers, m_ops;
    QTabWidget *m_pages = nullptr;
    QComboBox *m_dealer = nullptr, *m_op = nullptr, *m_filter = nullptr;
    QSpinBox *m_count = nullptr;
    bool m_canEdit = false;
};
