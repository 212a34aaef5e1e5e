#pragma once
// TFormKartListeBr, the generic definition list: any table, view or table function shown
// with columns configured by a column layout text (core/pickers/column_layout.h),
// editable in the grid (mode 1) or used as a picker; and its entry routines.

#include "core/lists/liste_br.h"

#include <QVariantMap>

class TFormKartListeBr : public TFormListeBr {
    Q_OBJECT
public:
    explicit TFormKartListeBr(QWidget *parent = nullptr);
    ~TFormKartListeBr() override;

    // The key field's grid column does not exist yet when the opener sets it, so the
    // search starts on the key field as a text search.
    void setkeyfield(const QString &xkf) override;

    // The table (or view, or table-function call) named by the opener.
    QString xQryFrom;

protected:
    void TableBrAfterInsert() override;
    void TableBrBeforePost() override;
};

// Tables, views and table functions a definition list may show; the opener's name is
// checked against them before it is written into a statement.
QStringList DefinitionListTables();

// Shows a definition list modally and returns the chosen key, or an empty text when it was
// closed without Select. `table` is a table or view name, or a table function call whose
// arguments are whole numbers or :NAME parameters bound from `params` ("dbo." is dropped);
// without a table `fields` is the whole statement. Mode 1 makes the list editable. `right`
// is the module's right letter for the table ("O": read-only, "H": refused).
QVariant ShowDefinitionList(const QString &caption, const QString &fields, const QString &table,
                            const QString &where, const QString &order, const QString &columnLayout,
                            const QString &keyField, bool unusedFlag, int autoWidth, int mode,
                            const QVariantMap &params = {}, const QString &right = QString());

// One of the fixed definition tables by kind ("TEDARIKCI", "CLAIMIX", ...). With a filter
// field and value, keeps the rows whose filter field equals the value (bound). An unknown
// kind, or a filter field that is not a field of the kind, shows nothing and returns an
// empty text. The kind's module right applies to editing.
QVariant ShowDefinitionListByKind(int kindNumber, const QString &kind, bool unusedFlag, int autoWidth, int mode,
                                  const QString &filterField = QString(), const QString &filterValue = QString());
