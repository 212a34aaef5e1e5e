/*
 * Builds a workbook through libxlsxwriter with the captions in row 0 and model row r in sheet row
 * r + 1, choosing each cell's type from the model's raw value, and learns whether the file could
 * be written only when it closes the workbook.
 */
#include "core/masterdata/xlsx_export.h"

#include "core/data/field_roles.h"

#include <QAbstractItemModel>
#include <xlsxwriter.h>

bool ExportModelXlsx(const QAbstractItemModel &model, const QString &fileName, const QString &sheetName)
{
    lxw_workbook *wb = workbook_new(fileName.toUtf8().constData());
    if (!wb)
        return false;
    // Excel allows at most 31 characters in a sheet name, so a longer one is cut.
    lxw_worksheet *ws = workbook_add_worksheet(wb, sheetName.left(31).toUtf8().constData());
    lxw_format *bold = workbook_add_format(wb);
    format_set_bold(bold);
    for (int c = 0; c < model.columnCount(); ++c)
        worksheet_write_string(ws, 0, lxw_col_t(c), model.headerData(c, Qt::Horizontal).toString().toUtf8().constData(),
                               bold);
    for (int r = 0; r < model.rowCount(); ++r)
        for (int c = 0; c < model.columnCount(); ++c) {
            const QModelIndex ix = model.index(r, c);
            const QVariant raw = model.data(ix, FieldRole::Value);
            const auto t = raw.typeId();
            // A null number or bool falls through to the text branch, so it isn't exported as 0 or
            // FALSE; other types also go out as their display text.
            if (!raw.isNull() && (t == QMetaType::Int || t == QMetaType::Short || t == QMetaType::Double ||
                                  t == QMetaType::LongLong))
                worksheet_write_number(ws, lxw_row_t(r + 1), lxw_col_t(c), raw.toDouble(), nullptr);
            else if (!raw.isNull() && t == QMetaType::Bool)
                worksheet_write_boolean(ws, lxw_row_t(r + 1), lxw_col_t(c), raw.toBool(), nullptr);
            else
                worksheet_write_string(ws, lxw_row_t(r + 1), lxw_col_t(c),
                                       model.data(ix).toString().toUtf8().constData(), nullptr);
        }
    // Closing assembles and saves the file and frees the workbook, so a bad path or full disk
    // shows up here as false.
    return workbook_close(wb) == LXW_NO_ERROR;
}
