#include "core/forms/form_building.h"

#include "core/db/dataset.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_cursor.h"
#include "core/grid/grid_view.h"
#include "core/ui/ui_helpers.h"

#include <QBoxLayout>
#include <QPushButton>

QPushButton *AddFormButton(QWidget *owner, QBoxLayout *lay, const char *name, const QString &caption)
{
    QPushButton *b = NamedButton(owner, name, caption);
    lay->addWidget(b);
    return b;
}

GridView *DatasetGrid(QWidget *owner, const char *name, Dataset *d, bool editable)
{
    auto *m = new DatasetModel(d, owner);
    m->setEditable(editable);
    auto *g = new GridView(owner, QLatin1String(name));
    g->setModel(m);
    g->setEditable(editable);
    MoveDatasetWithGrid(g, [d] { return d; });
    MoveGridWithDataset(d, g);
    return g;
}

void SetFieldCaption(Dataset *d, const char *field, const char *caption, const char *format)
{
    if (Field *f = d->findField(QLatin1String(field))) {
        f->setDisplayLabel(QString::fromUtf8(caption));
        if (format) f->setDisplayFormat(QLatin1String(format));
    }
}

void ApplyFieldCaptions(GridView *g, Dataset *d)
{
    for (int i = 0; i < d->fieldCount(); ++i) {
        const Field &f = d->fieldAt(i);
        if (g->columnIndex(f.name()) < 0) continue;
        g->setColumnCaption(f.name(), f.displayLabel());
        if (!f.displayFormat().isEmpty()) g->setColumnFormat(f.name(), f.displayFormat());
        if (!f.valueList().isEmpty()) g->setColumnValueList(f.name(), f.valueList());
        g->setColumnVisible(f.name(), f.isVisible());
    }
}
