/*
 * Joins the file dialog to the workbook reader, turning a thrown ExcelError into a message and a
 * false return.
 */
#include "core/app/application.h"
#include "core/excel/excel_reader.h"

#include "core/ui/ui_service.h"

#include <QFileInfo>

bool OpenExcelSheet(ExcelSheet &table)
{
    // Cleared before the dialog, so a cancelled choice does not leave the rows of an earlier
    // workbook.
    table.clear();
    QString file = Ui().openFileName(QStringLiteral("Excel Dosyası Seçiniz"), QString(),
                                     QStringLiteral("Excel (*.xls *.xlsx);;Tüm dosyalar (*)"));
    if (file.isEmpty()) return false;
    // A name typed without an extension means an .xls workbook.
    if (QFileInfo(file).suffix().isEmpty() && !QFileInfo::exists(file)) file += QStringLiteral(".xls");
    try {
        table = ExcelReader::readSheet(file, 0);
        return true;
    } catch (const ExcelError &e) {
        table.clear();
        ShowFailure(e.message());
        return false;
    }
}
