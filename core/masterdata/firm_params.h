#pragma once
// The two single-row editors of the firm: general parameters (PARAMET) and company
// information (FIRKIM). Both edit the first row of their table.

#include "core/db/dataset.h"

#include <QDialog>

class DbBinder;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;

class TFormParam : public QDialog {
    Q_OBJECT
public:
    explicit TFormParam(QWidget *parent = nullptr);
    Dataset &params() { return m_ds; }
    void onSakla();
    void onVazgec();

protected:
    void showEvent(QShowEvent *e) override;
    void done(int r) override;

private:
    void methodChanged();
    Dataset m_ds;
    DbBinder *m_binder = nullptr;
    QDoubleSpinBox *m_carpan = nullptr;
    QLabel *m_carpanLabel = nullptr;
    bool m_canEdit = false;
};

class TEczBilgiForm : public QDialog {
    Q_OBJECT
public:
    explicit TEczBilgiForm(QWidget *parent = nullptr);
    Dataset &company() { return m_ds; }
    void onSakla();
    void onVazgec();

protected:
    void showEvent(QShowEvent *e) override;
    void done(int r) override;

private:
    Dataset m_ds;
    DbBinder *m_binder = nullptr;
    QLineEdit *m_shortcut = nullptr;
    bool m_canEdit = false;
};
