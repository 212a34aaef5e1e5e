#pragma once
// TFormSyncLog: the dealer synchronisation log, the dealers' module and login log, and the
// dealer databases with their synchronisation and VPN permissions.

#include "core/db/dataset.h"

#include <QWidget>

class DatasetModel;
class QComboBox;
class QSpinBox;
class QTabWidget;
class QTableView;

class TFormSyncLog : public QWidget {
    Q_OBJECT
public:
    explicit TFormSyncLog(QWidget *parent = nullptr);

    Dataset &syncLog() { return m_log; }
    Dataset &moduleLog() { return m_mod; }
    Dataset &dealerDbs() { return m_db; }
    QTabWidget *pages() const { return m_pages; }

    void listele();
    void exportGrid();
    // Actions on the dealer databases; each re-reads the list and returns to the same row.
    void toggleVpn();
    void toggleVpnLine();
    void invertPermission();
    void setVpnToLines();
    void removeVpnLocks();
    void save();

private:
    void rereadDbs(const QVariantList &key);
    QVariantList currentDbKey() const;
    bool canEdit() const;
    void updateCurrent(const QString &setClause);

    Dataset m_log, m_mod, m_db, m_dealers, m_ops;
    DatasetModel *m_logModel = nullptr, *m_modModel = nullptr, *m_dbModel = nullptr;
    QTabWidget *m_pages = nullptr;
    QComboBox *m_dealer = nullptr, *m_op = nullptr, *m_filter = nullptr;
    QSpinBox *m_count = nullptr;
};
