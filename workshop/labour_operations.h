#pragma once
// The labour-operation catalogue: the list TFormFRTBr ("RTT"), which is also the picker of
// labour operations, and the card TFormFRTSakla ("RTT TANIM KARTI") of one operation of FRT
// with the parts usable with it (TARIZPAR). Rights follow `frtfct`: "Y" full, "O" read and
// export, other letters read only.

#include "core/forms/editor_form.h"
#include "core/lists/liste_br.h"
#include "core/runtime/records.h"

class DBEdit;
class DBLookupCombo;
class Dataset;
class DatasetModel;
class GridView;
class QButtonGroup;
class QComboBox;
class QRadioButton;

// The last pick of the program run, as the callers read it.
const TDonPara &LastLabourPick();
const TSorgu &LastLabourPickQuery();

// The proposed code of a copy: the code followed by "_KOPYA", cut to the column's 15 characters.
QString LabourCopyCode(const QString &code);

class TFormFRTSakla : public EditorDialog {
    Q_OBJECT
public:
    // mode: 0 change, 1 new, 2 copy.
    explicit TFormFRTSakla(int mode, QWidget *parent = nullptr);

    // Opens the card for the operation (mode 0) or a new row (modes 1 and 2; mode 2 copies
    // the operation into it).
    void openFor(const QString &code, const QString &model);

    Dataset *QFrt = nullptr;       // the FRT row, written on "&Sakla"
    Dataset *QParca = nullptr;     // its TARIZPAR rows, cached until "&Sakla"
    Dataset *QModeller = nullptr;  // labour models
    Dataset *QDoviz = nullptr;     // currencies
    GridView *gridParca = nullptr;
    DBEdit *edKod = nullptr, *edAd = nullptr, *edIngAd = nullptr, *edGrup = nullptr, *edSure = nullptr,
           *edFiyatTL = nullptr, *edFiyatDvz = nullptr, *edKdv = nullptr, *edAltGrup = nullptr,
           *edAlterKod = nullptr, *edPrew1 = nullptr, *edAciklama1 = nullptr, *edAciklama2 = nullptr,
           *edAciklama3 = nullptr;
    DBLookupCombo *cbModel = nullptr, *cbDoviz = nullptr;
    QButtonGroup *rgTur = nullptr;
    QPushButton *btnSakla = nullptr, *btnVazgec = nullptr, *btnParcaEkle = nullptr;
    TDonPara saved;   // code and model after "&Sakla"

public Q_SLOTS:
    void btnSaklaClick();
    void btnVazgecClick();
    void btnParcaEkleClick();
    // Deletes the parts list's current row after the grid's confirmation.
    void deletePartRow();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool mayEdit();
    void putRowInEdit();
    void showKind();
    int m_mode = 0;
    QList<QWidget *> m_editors;
    QList<QRadioButton *> m_kinds;
};

class TFormFRTBr : public TFormListeBr {
    Q_OBJECT
public:
    explicit TFormFRTBr(QWidget *parent = nullptr);

    // The search; `field` is the text field whose Enter started it, or null (a click in
    // "Atölye" or a chosen "&Ana Model").
    void search(QWidget *field);
    // Sets "&Ana Model" to a labour model, which runs the search.
    void setLabourModel(const QString &model);
    void setButtonRights();
    void setsomethings() override { fillModels(); }

    QLineEdit *edKod = nullptr, *edAd = nullptr, *edParca = nullptr;
    QComboBox *cbAnaModel = nullptr;
    QButtonGroup *rgAtolye = nullptr;
    QPushButton *btnCopy = nullptr, *btnParcaIsc = nullptr;

public Q_SLOTS:
    void btnSelectClick() override;
    void btnEditClick() override;
    void btnNewClick() override;
    void btnDeleteClick() override;
    void btnExportClick() override;
    void btnCopyClick();
    void btnParcaIscClick();

protected:
    void FormShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillModels();
    void takeCardResult(const TDonPara &r);
    QString m_enterField;   // the text field whose Enter ran the last search
};
