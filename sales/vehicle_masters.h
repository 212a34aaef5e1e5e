#pragma once
// The small vehicle master tables (colours, vehicle types, registration cost tariffs and
// accessories) as one pattern: a list on the list base that browses or picks, and a card that
// edits one row. Each table is described once (MasterTable) and the list and card read the
// description: their captions, columns, editors, key, empty-code message, usage check and
// write right.

#include "core/forms/editor_form.h"
#include "core/lists/liste_br.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>

class Dataset;
class QLabel;
class QPushButton;

// One column of a master table: on the list, on the card, or both.
struct MasterField {
    enum Kind { Text, Number, Choice, Lookup };
    QString field;
    QString listCaption;   // empty: not on the list
    QString cardCaption;   // empty: not on the card
    Kind kind = Text;
    int length = 0;        // text width
    QString source;        // Choice: value list name; Lookup: "SELECT key, shown" statement
    QString format;        // display format of numbers
};

struct MasterTable {
    QString name;          // "Renk": FormRenkBr and FormRenkSakla
    QString listCaption, cardCaption, cardTitle;
    QString table;
    QStringList keyFields;   // the row's key; the last one is the code the card returns
    QString order;
    QString emptyCodeMessage;
    // Counts the uses of a row (parameter :KOD, the code); above zero the delete is refused
    // with `usedMessage` shown as `usedKind`.
    QString usageSql;
    QString usedMessage;
    int usedKind = 0;        // MsgKind
    QString searchField;     // the list's search column; empty: no search box
    std::function<bool()> mayWrite;   // New, Change and Delete
    bool navigator = false;  // the list has first / previous / next / last / refresh buttons
    bool unchangedStaysOpen = false;   // "Sakla" on a row nobody changed keeps the card open
    QList<MasterField> fields;
    // Values a new row starts with, and values every save writes.
    QVariantMap newValues, savedValues;

    QString codeField() const { return keyFields.last(); }
};

// The four tables.
const MasterTable &ColourTable();
const MasterTable &VehicleTypeTable();
const MasterTable &TariffTable();
const MasterTable &AccessoryTable();

// The card of one row of a master table: "&Sakla" posts it ("Aynı Kodlu Kayıt Var." on a
// refused post, the card staying open with what was typed), "&Vazgeç" drops it. Every other
// way out asks whether to save a changed row.
class TFormMasterSakla : public CardDialog {
    Q_OBJECT
public:
    // `key`: the key values of the row to edit, empty for a new row.
    TFormMasterSakla(const MasterTable &table, const QVariantMap &key, QWidget *parent = nullptr);

    Dataset *QKayit = nullptr;
    QVariantMap savedKey;   // the key of the saved row; empty when nothing was saved

    // The editor of a field (objectName "ed" + field).
    QWidget *editor(const QString &field) const;

protected:
    bool saveCard() override;

private:
    const MasterTable &m_table;
};

// Opens the card modally; the saved row's key, empty when nothing was saved.
QVariantMap EditMasterRow(const MasterTable &table, const QVariantMap &key);

// The list of a master table on the list base: picker in mode 1, browser otherwise.
class TFormMasterBr : public TFormListeBr {
    Q_OBJECT
public:
    TFormMasterBr(const MasterTable &table, int mode, QWidget *parent = nullptr);

    // Runs the list modally; the chosen row's code, empty when closed otherwise.
    QString run();
    // The key values of the current row.
    QVariantMap currentKey() const;
    // Reopens and goes to the row of the key.
    void locateKey(const QVariantMap &key);

public Q_SLOTS:
    void btnNewClick() override;
    void btnEditClick() override;
    void btnDeleteClick() override;

protected:
    // Insert on the focused "Yeni Kayıt" acts as the button.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    const MasterTable &m_table;
    int m_mode;
};
