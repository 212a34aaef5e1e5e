#pragma once
// TFormListeBrW, the twin of the browse list base for lists whose query runs on the data
// module's third connection. Same protocol, fields, components, statement lines, search,
// filter shortcut, debug switch, print and export as TFormListeBr, with these differences:
// no Save button; setrights also disables New, Change and Delete (a child enables again what
// it offers, so newok / editok / deleteok answer false until then); disablebuttons hides New,
// Change, Delete, Excel and Print; in-grid editing writes back with an optimistic check
// (the row must still hold the values it was read with).

#include "core/lists/liste_br.h"

class TFormListeBrW : public TFormListeBr {
    Q_OBJECT
public:
    explicit TFormListeBrW(QWidget *parent = nullptr);
    ~TFormListeBrW() override;

    void setrights(int xhak_id, const QString &right = QString()) override;
    void disablebuttons() override;
    QVariant createform(bool modal, bool secaktif, bool tableopen, bool btnvisible, bool tabledit,
                        bool multiselect) override;
    PgConnection *listConnection() const override;
    bool optimisticUpdates() const override { return true; }

public Q_SLOTS:
    void btnSaveClick() override {}
};
