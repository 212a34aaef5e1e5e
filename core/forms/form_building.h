#pragma once
// Building blocks of the forms: a named push button added to a layout, a grid over a dataset
// with its cursor linked, field captions that a grid takes over, the fields of a dataset
// declared as a table, and rows of labelled editors.

#include <QList>
#include <QMetaType>
#include <QString>
#include <functional>

class Dataset;
class GridView;
class PgConnection;
class QBoxLayout;
class QHBoxLayout;
class QGridLayout;
class QLabel;
class QObject;
class QPushButton;
class QWidget;

// A push button with an object name (the scripted tests find it by name), never the default
// button of its dialog, added to the layout.
QPushButton *AddFormButton(QWidget *owner, QBoxLayout *lay, const char *name, const QString &caption);
// A named button whose click runs the action behind the error barrier; with a layout, added
// to it.
QPushButton *ActionButton(QWidget *owner, const char *name, const QString &caption, std::function<void()> action);
QPushButton *AddFormButton(QWidget *owner, QBoxLayout *lay, const char *name, const QString &caption,
                           std::function<void()> action);
// A grid over the dataset whose current row follows the dataset's cursor and back.
GridView *DatasetGrid(QWidget *owner, const char *name, Dataset *d, bool editable);
// A double click on a row of the grid, or Enter in it, runs the action behind the error
// barrier.
void OnRowChosen(GridView *g, QObject *context, std::function<void()> action);
// The caption (UTF-8) and, when given, the display format of a field, if the dataset has it.
void SetFieldCaption(Dataset *d, const char *field, const char *caption, const char *format = nullptr);
// Takes the captions, formats and value lists of the dataset's fields into the grid's columns;
// a hidden field hides its column. It never shows a column the grid's showOnly left out, so a
// list shows the same columns whichever of the two ran first.
void ApplyFieldCaptions(GridView *g, Dataset *d);

// The navigator of a grid that edits its dataset directly: add, delete (after "Kayıt
// Silinsin mi?"), post, cancel and refresh, as tool buttons named <prefix>Ekle, <prefix>Sil,
// <prefix>Kaydet, <prefix>Iptal and <prefix>Yenile, each behind the error barrier.
// `beforeAdd` (optional) runs first when a row is added.
QHBoxLayout *DatasetNavigator(QWidget *owner, const QString &prefix, Dataset *d, GridView *g,
                              std::function<void()> beforeAdd = {});
// The move buttons of a list: first, prior, next and last (tool buttons navFirst, navPrior,
// navNext, navLast; each does nothing while the dataset is closed) and, when `refresh` is
// given, navRefresh running it; behind the error barrier, added to the layout.
void AddMoveButtons(QWidget *owner, QBoxLayout *lay, Dataset *d, std::function<void()> refresh = {});

// The statements of a dataset that writes its rows: the UPDATE and DELETE find the row by
// its :OLD_ values.
struct DatasetStatements {
    QString select, insert, modify, remove;
};
// A named dataset on the connection whose changes stay in its cache until the form saves
// them (SaveCachedDatasets); with a master it follows the master's current row.
Dataset *CachedDataset(QObject *owner, PgConnection *c, const char *name, const DatasetStatements &sql,
                       Dataset *master = nullptr);

// One field of a dataset as a row of a table (texts UTF-8; empty members leave the field as
// it is). Written with designated initialisers:
//   {.name = "FRT_KODU", .caption = "İşçilik Kod", .width = 14, .readOnly = true}
struct FieldColumn {
    const char *name;
    QMetaType::Type type = QMetaType::UnknownType;   // adds the field when it is not there yet
    const char *caption = nullptr;
    int width = 0;                    // characters
    const char *format = nullptr;     // display format
    const char *valueList = nullptr;
    int maxLength = 0;
    bool readOnly = false;
    bool hidden = false;
    bool required = false;
};
// Adds (with a type) or configures the fields, in the table's order. A field without a type
// that the dataset lacks is skipped, so a table can describe the columns of a statement that
// may leave some out.
void DefineFields(Dataset *d, std::initializer_list<FieldColumn> columns);

// One labelled row of a form: the caption (its "&" letter moves the focus to the editor) and
// the editor, which may be a layout's widget holding several.
struct LabelledRow {
    QString caption;
    QWidget *editor;
};
// The rows in a two-column grid: captions on the left, editors on the right, stretching.
QGridLayout *LabelledRows(const QList<LabelledRow> &rows);
// Appends one more row to such a grid.
void AddLabelledRow(QGridLayout *grid, const QString &caption, QWidget *editor);

// Captions and editors flowing across a grid, `pairs` of them a row: each caption on the left
// of its editor, the next pair to the right, a new row when the row is full. An editor may
// take the room of several pairs.
//   FlowingRows put(this, head, 4);
//   put(QStringLiteral("Bayi"), edBayi);
class FlowingRows {
public:
    FlowingRows(QWidget *owner, QGridLayout *grid, int pairs) : m_owner(owner), m_grid(grid), m_pairs(pairs) {}
    // Adds the pair; returns the caption's label.
    QLabel *add(const QString &caption, QWidget *editor, int span = 1);
    QLabel *operator()(const QString &caption, QWidget *editor, int span = 1) { return add(caption, editor, span); }
    QGridLayout *grid() const { return m_grid; }
    // Where the next pair goes.
    int row() const { return m_row; }
    int column() const { return m_column; }

private:
    QWidget *m_owner;
    QGridLayout *m_grid;
    int m_pairs;
    int m_row = 0, m_column = 0;
};
