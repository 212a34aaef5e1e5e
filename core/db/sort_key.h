#pragma once
// The sort key of one cell as the grids order rows: kind 0 a null, 1 a number (`num`; dates
// and time stamps as milliseconds of their Julian day count), 2 a text (`num` its rank among
// the column's texts). kNoSortKey marks a cell whose key must be read from its value.
#include <QtGlobal>

struct CellSortKey {
    quint8 kind = 0;
    double num = 0;
};
inline constexpr quint8 kNoSortKey = 0xFF;
