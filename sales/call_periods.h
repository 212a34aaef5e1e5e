#pragma once
// The customer call periods "Müşteri Arama Periyotları Tanımlama" (PERIYOT): after how many
// days a customer is called or written to again, for sales and service, per vehicle group,
// with the survey of the call. One grid, read-only unless `parametre` is "Y".

#include "core/forms/editor_form.h"

class Dataset;
class GridView;

// The call periods a user of the organisation type sees: those of every vehicle group (0)
// and of the groups that share a bit with the type.
QString CallPeriodCondition();
// The vehicle group a new period of a user of the organisation type gets: the type for a
// user of one organisation, 0 (all groups) for a user of both.
int CallPeriodGroupFor(int orgType);

class TFormAraPeriyotTanim : public EditorDialog {
    Q_OBJECT
public:
    explicit TFormAraPeriyotTanim(QWidget *parent = nullptr);

    Dataset *QPeriyot = nullptr;
    GridView *grid = nullptr;

    // The survey cell's button: the survey list in select mode; a chosen survey is stored in
    // the row at once.
    void pickSurvey(int row);
};
