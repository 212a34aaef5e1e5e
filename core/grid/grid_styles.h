#pragma once
// Named row styles that forms ask for by name (FieldRole::RowStyle or a row-style callback
// of a grid). The data module's two styles are registered from the start.

#include <QColor>
#include <QHash>
#include <QString>

struct GridStyle {
    QColor background;   // invalid: the view's own
    QColor text;         // invalid: the view's own
    bool bold = false;
};

class GridStyles {
public:
    static GridStyles &instance();
    void put(const QString &name, const GridStyle &style);
    const GridStyle *find(const QString &name) const;   // case-insensitive; nullptr when unknown

private:
    GridStyles();
    QHash<QString, GridStyle> m_styles;
};
