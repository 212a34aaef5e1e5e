#pragma once
// The reports launcher "Velmora DMS Liste ve Raporlar" (TFormListe): one window whose report
// buttons, in five groups, are enabled by the report rights of RAPPER at every show; each
// button runs its report through the report flow of report_framework.h.

#include "core/forms/editor_form.h"

#include <QDialog>
#include <QPushButton>
#include <QString>
#include <QVector>
#include <functional>

class Dataset;
class QStatusBar;
class QLabel;
class TFormListe;

// The launcher's button class: its report number is the "Tag" property (0: not governed by
// rights).
class TReportButton : public QPushButton {
    Q_OBJECT
public:
    TReportButton(const QString &caption, int tag, QWidget *parent);
    int tag() const { return m_tag; }

private:
    int m_tag;
};

// One button of the launcher. `run` is what a click does; a button without one belongs to a
// report that is not built yet and stays disabled whatever the rights say.
struct LauncherButton {
    QString group;
    QString caption;
    QString component;
    int tag = 0;
    std::function<void(TFormListe &form, QPushButton *button)> run;
};
// The launcher's table of buttons, in group order; later reports fill in their `run`.
QVector<LauncherButton> &LauncherButtons();

class TFormListe : public EditorWindow {
    Q_OBJECT
public:
    explicit TFormListe(QWidget *parent = nullptr);
    QPushButton *button(const QString &component) const;
    QLabel *statusPanel(int index) const;   // 0..2
    // Rights and availability, then Caps Lock: what every show does.
    void applyRights();

protected:
    void changeEvent(QEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    QWidget *m_focusPanel;
    QVector<QLabel *> m_panels;
};

// Gives the form the name, then enables each button of the class whose tag is above 0 when
// the current user's RAPPER row of that number has YETKI 1, and disables it otherwise.
void ApplyReportRights(QWidget *form, const QString &formName, const QMetaObject &buttonClass);

// Writes every field of the open dataset (visible or not, headed by its display label) into
// a new workbook in the user's private folder and opens it; texts stay texts. The cursor ends
// after the last row.
void ExportDatasetToExcel(Dataset &dataset);
// The workbook path the last ExportDatasetToExcel wrote (for tests).
QString LastDatasetExportFile();
