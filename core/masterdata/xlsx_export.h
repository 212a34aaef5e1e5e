#pragma once
// Writes the rows of a table model (header captions, display texts; numbers as numbers) to
// an xlsx file.
#include <QString>
class QAbstractItemModel;
bool ExportModelXlsx(const QAbstractItemModel &model, const QString &fileName, const QString &sheetName);
