#pragma once
// The claim code tables (CLKODTIP by code type 1 to 20): the list of one type with its code
// and name searches, and the single-code editor. Captions, labels and code lengths follow
// the type.

#include "core/forms/editor_form.h"
#include "core/runtime/records.h"

#include <QString>

class Dataset;
class DatasetModel;
class DBComboBox;
class DBEdit;
class GridView;
class QLabel;
class QLineEdit;
class QPushButton;

// What a code type shows: list caption and code label, editor caption, code and name
// labels, maximum code length, and the heading of the English column in the list.
struct ClaimCodeType {
    int type = 0;
    QString listCaption, listCodeLabel, englishHeading;
    QString editorCaption, editorCodeLabel, editorNameLabel;
    int maxLength = 5;
    bool digitsOnly = false;
};
ClaimCodeType ClaimCodeTypeInfo(int codeType);
// A new code of the digits-only types: an integer written without sign or leading zeros.
bool IsPlainInteger(const QString &text);

class TFormFctBr : public EditorDialog {
    Q_OBJECT
public:
    TFormFctBr(int codeType, int mode, QWidget *parent = nullptr);
    ~TFormFctBr() override;

    // The list of the type that is open now (the editor works on its current row).
    static TFormFctBr *openList();

    int codeType() const { return m_type; }
    Dataset *table() const { return Table; }
    TDonPara result;   // filled by "&Seç"

    Dataset *Table = nullptr;
    DatasetModel *DS = nullptr;
    GridView *dbgrid = nullptr;
    QLabel *lblKod = nullptr;
    QLineEdit *edtKod = nullptr, *edtAd = nullptr;
    QPushButton *btnSelect = nullptr, *btnNew = nullptr, *btnEdit = nullptr, *btnDelete = nullptr,
                *btnClose = nullptr;

public Q_SLOTS:
    void btnNewClick();
    void btnEditClick();
    void btnDeleteClick();
    void btnSelectClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void searchCode(const QString &text);
    void searchName(const QString &text);
    void searchEnter(const QString &text);
    void openCurrent();
    void afterChange();

    int m_type;
    int m_mode;
    TFormFctBr *m_previous = nullptr;
};

class TFormFCTSakla : public EditorDialog {
    Q_OBJECT
public:
    TFormFCTSakla(int codeType, bool isNew, Dataset *table, QWidget *parent = nullptr);

    QString savedCode;

    DBEdit *edtKod = nullptr, *edtAd = nullptr, *edtEng = nullptr;
    DBComboBox *cmbOrg = nullptr;
    QLabel *lblKod = nullptr, *lblAd = nullptr, *lblEng = nullptr, *lblOrg = nullptr;
    QPushButton *btnSakla = nullptr, *btnVazgec = nullptr;

public Q_SLOTS:
    void btnSaklaClick();
    // "&Vazgeç" and closing the window: the row's changes are dropped.
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool codeRuleHolds();

    ClaimCodeType m_info;
    bool m_new;
    Dataset *m_table;
};

// Opens the editor modally on the open list's current row (change) or on a new row of it
// (new). `result` is the saved code, empty when cancelled.
void EditClaimCode(int codeType, bool isNew, QString &result);
