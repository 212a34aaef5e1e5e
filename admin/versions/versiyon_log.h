#pragma once
// The version log: the list TFormVersiyonLogBr "Versiyon Geçmişi" on the browse list base and
// the editor TFormVersiyonLogCreate on cached updates. Entry routines ShowVersionLog
// (admin/admin_services.h) and ShowVersionLogEditor.

#include "core/forms/editor_form.h"
#include "core/lists/liste_br.h"

#include <QDialog>

class Dataset;

// The editor for one entry (0: a new one), modal; 1 when closed with "Kaydet".
int ShowVersionLogEditor(int rowId);

class TFormVersiyonLogBr : public TFormListeBr {
    Q_OBJECT
public:
    explicit TFormVersiyonLogBr(QWidget *parent = nullptr);
    void setsomethings() override;
    void btnNewClick() override;
    void btnEditClick() override;
    void btnDeleteClick() override;
};

// Escape and the close box ask whether to store a change ("Evet" stores it, "Hayır" drops it).
class TFormVersiyonLogCreate : public EditorDialog {
    Q_OBJECT
public:
    explicit TFormVersiyonLogCreate(int rowId, QWidget *parent = nullptr);
    // "Kaydet": posts and applies a pending change, then closes; false (stays open) when there
    // was nothing to store or the store failed.
    bool btnKaydetClick();
    void btnIptalClick();
    // True once a change was stored (by "Kaydet" or the question on the way out).
    bool stored() const { return m_stored; }

    Dataset *QVer = nullptr;

private:
    bool store();
    bool m_new = false;
    bool m_stored = false;
};
