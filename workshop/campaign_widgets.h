#pragma once
// Small layout helpers that the package and campaign forms share.

#include "core/db/dataset.h"
#include "core/grid/dataset_model.h"
#include "core/db/sql_search.h"
#include "core/grid/grid_view.h"
#include "workshop/work_order.h"

#include <QBoxLayout>
#include <QPushButton>

namespace CampaignUi {

inline QString S(const char *s) { return QString::fromUtf8(s); }

inline QPushButton *addButton(QWidget *owner, QBoxLayout *lay, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, owner);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    lay->addWidget(b);
    return b;
}

// A grid over a dataset, its cursor kept in step with the dataset's.
inline GridView *makeGrid(QWidget *owner, const char *name, Dataset *d, bool editable = false)
{
    auto *m = new DatasetModel(d, owner);
    m->setEditable(editable);
    auto *g = new GridView(owner, QLatin1String(name));
    g->setModel(m);
    g->setEditable(editable);
    LinkGridCursor(g, d);
    return g;
}

inline void label(Dataset *d, const char *field, const char *caption, const char *format = nullptr)
{
    if (Field *f = d->findField(QLatin1String(field))) {
        f->setDisplayLabel(S(caption));
        if (format) f->setDisplayFormat(QLatin1String(format));
    }
}

// The grid keeps the captions it read when it first saw a set of fields; captions and formats
// given to the fields afterwards are passed on here.
inline void takeCaptions(GridView *g, Dataset *d)
{
    for (int i = 0; i < d->fieldCount(); ++i) {
        const Field &f = d->fieldAt(i);
        if (g->columnIndex(f.name()) < 0) continue;
        g->setColumnCaption(f.name(), f.displayLabel());
        if (!f.displayFormat().isEmpty()) g->setColumnFormat(f.name(), f.displayFormat());
        if (!f.valueList().isEmpty()) g->setColumnValueList(f.name(), f.valueList());
    }
}

// A LIKE pattern for texts starting with `text`, its wildcards taken literally.
inline QString startsWithPattern(const QString &text) { return SearchPattern(text, SearchKind::StartsWith); }

} // namespace CampaignUi
