#pragma once
#include "core/forms/editor_form.h"

// The claim history view: the recorded states of one claim (CLAIMHIST), newest last. One
// window at a time; a call for another claim shows that claim in the same window.

class Dataset;
class DatasetModel;
class GridView;
class QPushButton;

class TFormClaimGecmis : public EditorDialog {
    Q_OBJECT
public:
    explicit TFormClaimGecmis(QWidget *parent = nullptr);

    // Closes the query, sets dealer and claim number and opens it again.
    void showClaim(const QString &dealerCode, double claimNo);

    Dataset *QClaimGecmis = nullptr;
    DatasetModel *DSClaimGecmis = nullptr;
    GridView *dbgrid = nullptr;
    QPushButton *btnKapat = nullptr;

protected:
};
