#pragma once
// The warranty reports' sub-menu "Garanti Listeleri" (TFormGarantiGenel): one window, found
// by its component name, whose buttons open the claim list, the claim item reports, the
// claim status and dealer performance reports and the technical-campaign reports.

#include <QDialog>
#include <QString>
#include <QVector>
#include <functional>

class QPushButton;

class TFormGarantiGenel : public QDialog {
    Q_OBJECT
public:
    explicit TFormGarantiGenel(QWidget *parent = nullptr);
    QPushButton *button(const QString &component) const;
};

// One button of the sub-menu: a button without a run is a report not built yet (disabled).
struct WarrantyMenuButton {
    QString caption;
    QString component;
    std::function<void(QPushButton *button)> run;
};
QVector<WarrantyMenuButton> &WarrantyMenuButtons();

// The sub-menu window, found by its component name or created (not shown).
QWidget *WarrantyReportsMenu();
