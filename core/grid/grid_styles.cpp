/*
 * Keeps row styles in one process-wide table keyed by the lower-cased name, so a lookup ignores
 * case and a later put() under the same name replaces the style before it.
 */
#include "core/grid/grid_styles.h"

GridStyles &GridStyles::instance()
{
    static GridStyles s;
    return s;
}

GridStyles::GridStyles()
{
    put(QStringLiteral("cxStyleCream"), {QColor(240, 202, 166), {}, false});
    put(QStringLiteral("cxStyleRed"), {QColor(255, 128, 128), {}, false});
}

void GridStyles::put(const QString &name, const GridStyle &style) { m_styles.insert(name.toLower(), style); }

const GridStyle *GridStyles::find(const QString &name) const
{
    if (name.isEmpty()) return nullptr;
    auto it = m_styles.constFind(name.toLower());
    return it == m_styles.cend() ? nullptr : &it.value();
}
