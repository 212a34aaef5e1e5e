#pragma once
// Building blocks of the forms: a named push button added to a layout, a grid over a dataset
// with its cursor linked, and field captions that a grid takes over.

#include <QString>
#include <functional>

class Dataset;
class GridView;
class QBoxLayout;
class QHBoxLayout;
class QPushButton;
class QWidget;

// A push button with an object name (the scripted tests find it by name), never the default
// button of its dialog, added to the layout.
QPushButton *AddFormButton(QWidget *owner, QBoxLayout *lay, const char *name, const QString &caption);
// A grid over the dataset whose current row follows the dataset's cursor and back.
GridView *DatasetGrid(QWidget *owner, const char *name, Dataset *d, bool editable);
// The caption (UTF-8) and, when given, the display format of a field, if the dataset has it.
void SetFieldCaption(Dataset *d, const char *field, const char *caption, const char *format = nullptr);
// Takes the captions, formats, value lists and visibility of the dataset's fields into the
// grid's columns.
void ApplyFieldCaptions(GridView *g, Dataset *d);

// The navigator of a grid that edits its dataset directly: add, delete (after "Kayıt
// Silinsin mi?"), post, cancel and refresh, as tool buttons named <prefix>Ekle, <prefix>Sil,
// <prefix>Kaydet, <prefix>Iptal and <prefix>Yenile, each behind the error barrier.
// `beforeAdd` (optional) runs first when a row is added.
QHBoxLayout *DatasetNavigator(QWidget *owner, const QString &prefix, Dataset *d, GridView *g,
                              std::function<void()> beforeAdd = {});
