#pragma once
// Small helpers shared by the master-data and administration forms.

#include <QApplication>
#include <QString>
#include <QWidget>
#include <functional>

class Dataset;
class QComboBox;

// Registers the value lists these forms show when the data module has not registered them.
void EnsureAdminValueLists();
// A module right that allows changes: "Y" only ("O" reads, "H" and empty give nothing).
inline bool HasWriteRight(const QString &letter) { return letter == QLatin1String("Y"); }
// The computed columns of a dealer row before it is saved: total bays and the overall factor.
void ComputeDealerTotals(Dataset &dealer);
// Fills a combo with (caption, value) items from two columns of an open dataset, plus an
// empty first item.
void FillComboFromDataset(QComboBox *combo, const Dataset &ds, const QString &keyField, const QString &captionField);

// The single window of a form: found among the top-level widgets by its objectName,
// created without a parent (owned by the application) when missing, then shown, restored
// when minimised and brought to the front.
QWidget *FindTopLevel(const QString &objectName);
void BringToFront(QWidget *w);
template <class Form> Form *ShowSingleInstance(const QString &objectName)
{
    auto *w = qobject_cast<Form *>(FindTopLevel(objectName));
    if (!w)
        w = new Form;
    BringToFront(w);
    return w;
}
