#pragma once
// TFormListeBr, the browse list base: one grid over one query (`TableBr`), a search box that
// rewrites the reserved line 3 of the query's statement, the Select / New / Change / Save /
// Delete / Print / Excel / Close buttons with their enabling rules, key remembering and
// re-locating after saves, and the unsaved-changes question on close. A list runs either as
// a browser (non-modal, frees itself on close) or as a picker (modal, returns the chosen key).
//
// Opening protocol of every entry routine of a child:
//   auto *f = new TFormXxx;            // owned by nobody; showandfree releases it
//   f->setrights(0, CurrentUser.xxx);  // right number, and the module's right letter
//   f->setkeyfield("KEY");
//   f->setProperty("tag", mode);       // 0 browse, 1 pick
//   f->setsomethings();
//   QVariant key = f->createform(mode > 0, mode > 0, true, true, false, false);
//
// Statement lines of `TableBr` (zero-based): 0 select list, 1 FROM with joins, 2 "WHERE 1=1"
// plus fixed conditions, 3 reserved for the search, 4 optionally the child's own filter,
// then ORDER BY. A search replaces line 3 only.
//
// Children override the virtual protocol operations and handlers and call the base
// implementation where they need the base behaviour.

#include "core/forms/editor_form.h"
#include "core/lists/list_search.h"
#include "core/runtime/records.h"

#include <QDialog>
#include <QPointer>
#include <QVariant>
#include <functional>

class Dataset;
class DatasetModel;
class GridView;
class PgConnection;
class QAction;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class QWidget;

class QComboBox;

// True when a search over a column of this value list picks an item (image combos and
// lookups); check combos and check boxes search with a text box.
bool comboListKind(const QString &listName);
// Fills a search combo with the captions and values of a registered value list.
void fillComboFromList(QComboBox *combo, const QString &listName);

class TFormListeBr : public EditorDialog {
    Q_OBJECT
public:
    explicit TFormListeBr(QWidget *parent = nullptr);
    ~TFormListeBr() override;

    // --- protocol ---
    // Stores the list's right number. `right` is the module's right letter for this list:
    // "H" refuses the list ("Yetkiniz yok!"), "O" makes it read-only (New, Change, Save and
    // Delete disabled, no in-grid editing); any other letter, or none, leaves it as built.
    virtual void setrights(int xhak_id, const QString &right = QString());
    // The child's set-up hook (parameters, filter line 4, captions, lookups); empty here.
    virtual void setsomethings();
    // The key field: its origin (or name) becomes the searched field, its label is shown in
    // `Alan` and `SortField`, and the search editor is built for its grid column.
    virtual void setkeyfield(const QString &xkf);
    // The labelling part of setkeyfield, without building the search editor.
    void showKeyField(const QString &xkf);
    // Remembers `xval` as the key to re-locate, or the current row's key when `xval` is empty.
    virtual void setkeyvalue(const QVariant &xval);
    // Reopens `TableBr` and goes to `xval`, else to the remembered key, else to the last row.
    virtual void locatekeyvalue(const QVariant &xval);
    virtual void tablerefresh();
    // Hides New, Change, Delete, Excel, Print and Save.
    virtual void disablebuttons();
    // Rebuilds the search editor for a grid column (a column of `TableBr`'s fields).
    virtual void SetTanim(int col);
    void SetTanimForField(const QString &field);
    virtual bool newok();
    virtual bool editok();
    // Delete allowed and confirmed with "Kayıt Silinsin mi?"; with `xdel` also deletes.
    virtual bool deleteok(bool xdel);
    // Runs `QSil` for each selected row (or the current one), then reopens `TableBr`.
    virtual void deleteselected();
    virtual TypeModal showandfree(bool modal);
    // Configures and shows the list. Modal: the chosen key when closed with Select, else null.
    // Non-modal: an empty value at once.
    virtual QVariant createform(bool modal, bool secaktif, bool tableopen, bool btnvisible, bool tabledit,
                                bool multiselect);

    // --- helpers for children ---
    // The form's tag: the opener's mode (0 browse, 1 pick; children may give other values).
    int tag() const { return property("tag").toInt(); }
    void setTag(int mode) { setProperty("tag", mode); }
    // The statement of `TableBr` as lines; setting a line adds empty lines up to it.
    QStringList sqlLines() const;
    void setSqlLines(const QStringList &lines);
    void setSqlLine(int index, const QString &text);
    // Runs `QSil` once with the current row's fields as parameters.
    void runQSil();
    // Opens `QKontrol` with the current row's fields as parameters and returns KAYIT_ADET.
    int kontrolCount();
    // Writes through in-grid edits: builds the insert, update and delete statements of
    // `TableBr` for `table` (checked against `allowedTables`) keyed by `key_field`, over the
    // statement's fields that `table` owns (`columns`; empty = every field of `TableBr`).
    void setUpdateTable(const QString &table, const QStringList &allowedTables, const QStringList &columns = {});
    // New rows of `TableBr` take the constant defaults that `table` declares for `columns`.
    void takeColumnDefaults(const QString &table, const QStringList &columns);
    // The debug flag (Ctrl+Alt+D) and the last search statement it showed.
    bool debugOn() const;
    const QString &lastSearchStatement() const { return m_lastSearchStatement; }
    // The search kind (tag of `Alan`) and the searched field expression (hint of `Alan`).
    int searchKind() const;
    QString searchField() const;
    // The right letter given to setrights ("" when none).
    const QString &rightLetter() const { return m_right; }
    // The field whose rows the footer counts (default: the key field).
    void setCountField(const QString &field);
    // The grid takes the columns as `TableBr`'s fields define them (labels, widths, value
    // lists, visibility); done once when the list is first shown, after the child and the
    // opener have configured the fields.
    void takeFieldColumns();
    // True when in-grid updates also check that the row still holds what was read.
    virtual bool optimisticUpdates() const { return false; }
    // The connection of `TableBr`, `QSil` and `QKontrol`.
    virtual PgConnection *listConnection() const;

    // --- components (names are part of the protocol) ---
    Dataset *TableBr = nullptr;
    DatasetModel *DS_BR = nullptr;
    Dataset *QSil = nullptr;
    Dataset *QKontrol = nullptr;
    GridView *dbgridbr = nullptr;
    QLineEdit *Tanim = nullptr;   // the design-time search box (freed by the first SetTanim)
    QLineEdit *Alan = nullptr;
    QLabel *SortField = nullptr;
    QToolButton *Filtre = nullptr;
    QPushButton *btnSelect = nullptr, *btnNew = nullptr, *btnEdit = nullptr, *btnSave = nullptr,
                *btnDelete = nullptr, *btnPrint = nullptr, *btnExport = nullptr, *btnClose = nullptr;
    QMenu *PopupMenuListeBr = nullptr;
    QAction *debug1 = nullptr;

    // --- form fields ---
    bool doubleenter = false;
    QPointer<QWidget> cxTanim;   // the current search editor
    QVariant secim;              // the chosen key, set by Select
    int hak_id = 0;
    QString key_field;
    QVariant key_value;
    int last_col = -1;           // column the search editor was last built for
    bool editable = false;

public Q_SLOTS:
    virtual void btnSelectClick();
    virtual void btnNewClick();
    virtual void btnEditClick();
    virtual void btnSaveClick();
    // An editable list with a delete statement deletes the current row after "Kayıt Silinsin
    // mi?"; otherwise no action in the base (children attach their own).
    virtual void btnDeleteClick();
    virtual void btnPrintClick();
    virtual void btnExportClick();
    virtual void btnCloseClick();
    virtual void FiltreClick();
    void debug1Click();

protected:
    virtual void FormShow();
    // The list's close rule, asked by every way out: the unsaved-changes question; false keeps
    // the form open.
    virtual bool FormClose();
    // Hooks of `TableBr`: before a post remembers the key; after a post reopens and
    // re-locates. Children call the base handler first.
    virtual void TableBrBeforePost();
    virtual void TableBrAfterPost();
    virtual void TableBrAfterInsert();
    // A key released in the search editor (the search on Enter).
    void edMADKeyUp(int key);
    void TanimEnter();
    // Runs the search with the current editor's value (Enter after the checks).
    void runSearch();

    void showEvent(QShowEvent *e) override;
    void done(int r) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *e) override;

    // A button of the list's own in the bottom row, right after `after` (at the row's start
    // when null), its action behind the error barrier; or a widget of its own placed so.
    QPushButton *addListButton(const char *name, const QString &caption, std::function<void()> action, QWidget *after = nullptr);
    void insertListButton(QWidget *button, QWidget *after = nullptr);

    // Which search editor a field gets.
    ListSearch::Editor editorKindFor(int col) const;
    void installSearchEditor(QWidget *editor);
    void gridDoubleClicked();
    void sortingChanged();
    bool isShown(const QWidget *w) const;   // visible within the form (shown or not yet)
    void applyRight();

    bool m_modal = false;
    bool m_columnsTaken = false;
    QString m_countField;
    bool m_refused = false;
    QString m_right;
    QString m_lastSearchStatement;
    QHBoxLayout *m_editorSlot = nullptr;
    QHBoxLayout *m_bottom = nullptr;
    QWidget *m_topPanel = nullptr;
};
