#pragma once
// The grid viewer "Liste Görünümü": any open dataset (or table model) in a modal window,
// with an optional red message under the grid, "Excel " and "&Çıkış".

#include <QDialog>

class Dataset;
class DatasetModel;
class GridView;
class QAbstractItemModel;
class QPlainTextEdit;

class TFormGridGoster : public QDialog {
    Q_OBJECT
public:
    explicit TFormGridGoster(QWidget *parent = nullptr);
    void setModel(QAbstractItemModel *model);
    void setMessage(const QString &text);   // empty: the memo stays hidden
    GridView *grid() const { return m_grid; }
    QPlainTextEdit *memo() const { return m_memo; }

private:
    GridView *m_grid;
    QPlainTextEdit *m_memo;
};

// Shows the rows modally; the caller keeps the dataset (opened when it is not).
void ShowQueryInGrid(Dataset &query, const QString &text = {});
void ShowQueryInGrid(QAbstractItemModel *model, const QString &text = {});
// The log of a dealer's parts order (LOG_BAYIYPSP) in the viewer.
void ShowDealerOrderLog(const QString &dealerCode, const QString &orderPrefix, int orderNumber);
// Makes ShowQueryResult of the query helpers open this viewer.
void InstallQueryResultViewer();
