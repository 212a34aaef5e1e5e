#pragma once
// Headquarters duties (GOREV), departments (DEPARTMAN) and staff (PERSONEL): the three browse
// lists that double as pickers, and their modal editors. New keys come from the locked
// next-key routine inside the insert's transaction; a used duty or department is never
// deleted and a person a login refers to is never deactivated (one statement each).

#include "core/db/dataset.h"
#include "core/forms/editor_form.h"
#include "core/runtime/records.h"

#include <QDialog>
#include <QVariantMap>

class DatasetModel;
class GridView;
class QCheckBox;
class QPlainTextEdit;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TOrgChart;

enum class HqKind { Duty, Department, Person };

class THqListBr : public EditorDialog {
    Q_OBJECT
public:
    // `selectMode` shows "Seç". `personId` > 0 restricts the personnel list to that person.
    // `idReplacesActive` (the administration program's variant) lets the id restriction
    // replace the active-only filter.
    THqListBr(HqKind kind, bool selectMode, int personId = 0, bool idReplacesActive = false,
              QWidget *parent = nullptr);
    ~THqListBr() override;

    HqKind kind() const { return m_kind; }
    Dataset &table() { return m_ds; }
    GridView *grid() const { return m_grid; }
    TOrgChart *orgChart() const { return m_chart; }
    // The chosen key after "Seç" (0 on an empty list); -1 otherwise.
    int selected() const { return m_selected; }

    void openTable();
    void onSelect();
    void onNew();
    void onEdit();
    void onDelete();
    // Runs the editor over the current row (or a new one); true when it closed with OK.
    bool runEditor(bool isNew);
    // The chart's edits (administrators): a new name, or a new superior (refused with a
    // message when the person would come under himself or one of his subordinates).
    bool renamePerson(int id, const QString &name);
    bool movePerson(int id, int superior);

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void buildChart();
    void refreshCache();
    HqKind m_kind;
    bool m_selectMode;
    int m_personId;
    bool m_idReplacesActive;
    bool m_admin;
    int m_selected = -1;
    Dataset m_ds;
    DatasetModel *m_model = nullptr;
    GridView *m_grid = nullptr;
    QLineEdit *m_search = nullptr;
    QCheckBox *m_active = nullptr;
    QTabWidget *m_tabs = nullptr;
    TOrgChart *m_chart = nullptr;
    QPushButton *m_btnSelect = nullptr, *m_btnNew = nullptr, *m_btnEdit = nullptr, *m_btnDelete = nullptr;
};

// The modal editor of one row: "Görev Kayıt", "Departman Kayıt" or "Personel Kayıt".
class THqEditor : public EditorDialog {
    Q_OBJECT
public:
    // `values` holds the row's columns (empty for a new row).
    THqEditor(HqKind kind, bool isNew, const QVariantMap &values, QWidget *parent = nullptr);
    ~THqEditor() override;

    const QVariantMap &values() const { return m_values; }
    // Checks the name, writes the row in one transaction; false keeps the editor open.
    bool save();
    void onSakla();

private:
    void pick(const QString &field);
    void showRefs();
    HqKind m_kind;
    bool m_new;
    QVariantMap m_values;
    QLineEdit *m_id = nullptr, *m_name = nullptr;
    QMap<QString, QLineEdit *> m_edits;
    QMap<QString, QLineEdit *> m_refNames;
    QComboBox *m_org = nullptr;
    QCheckBox *m_aktif = nullptr;
    QPlainTextEdit *m_memo = nullptr;   // the duty's description, a memo of several lines
};
