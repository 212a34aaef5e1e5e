#pragma once
// The choice lists of TERCIHLR ("SEÇENEK KAYITLARI"): one kind at a time, new entries only.
// Saved entries are never changed or deleted here, as dealers may already use them.

#include "core/forms/editor_form.h"
#include "core/runtime/records.h"

class Dataset;
class GridView;
class QLineEdit;
class QPushButton;

class TFormSecenekBr : public EditorDialog {
    Q_OBJECT
public:
    TFormSecenekBr(int listKind, int mode, QWidget *parent = nullptr);

    // The caption of a kind; "SEÇENEK KAYITLARI" for a kind without its own.
    static QString kindCaption(int listKind);

    Dataset *QTercih = nullptr;
    GridView *grid = nullptr;
    QLineEdit *edAra = nullptr;
    QPushButton *btnNew = nullptr, *btnEdit = nullptr, *btnDelete = nullptr, *btnSave = nullptr,
                *btnSelect = nullptr;
    TSorgu result;   // SorguInt -1 until an entry is picked

    void btnNewClick();
    void btnEditClick();
    void btnDeleteClick();
    void btnSaveClick();
    void btnSelectClick();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void searchTyped(const QString &text);
    int m_kind;
};
