#pragma once
// The two single-row editors of the firm: general parameters (PARAMET) and company
// information (FIRKIM). Both edit the first row of their table.

#include "core/db/dataset.h"

#include <QDialog>

class DbBinder;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;

// The common part of both: the first row opened on show (in edit state when the user holds
// the parameter write right, read-only otherwise), "Sakla" posts and accepts, "Vazgeç" and
// closing cancel.
class TFirmRowForm : public QDialog {
    Q_OBJECT
public:
    void onSakla();
    void onVazgec();

protected:
    TFirmRowForm(const QString &objectName, const QString &title, QWidget *parent);
    // After the row was opened on show (`opened` false when opening failed).
    virtual void afterOpen(bool opened) {}
    void showEvent(QShowEvent *e) override;
    void done(int r) override;

    Dataset m_ds;
    DbBinder *m_binder = nullptr;
    bool m_canEdit = false;
};

class TFormParam : public TFirmRowForm {
    Q_OBJECT
public:
    explicit TFormParam(QWidget *parent = nullptr);
    Dataset &params() { return m_ds; }

protected:
    void afterOpen(bool opened) override;

private:
    void methodChanged();
    QDoubleSpinBox *m_carpan = nullptr;
    QLabel *m_carpanLabel = nullptr;
};

class TEczBilgiForm : public TFirmRowForm {
    Q_OBJECT
public:
    explicit TEczBilgiForm(QWidget *parent = nullptr);
    Dataset &company() { return m_ds; }

protected:
    void afterOpen(bool opened) override;

private:
    QLineEdit *m_shortcut = nullptr;
};
