#pragma once
// Vehicle features: the feature register TFormAracKarsilastirma (brand-models with their
// feature values, the feature catalogue, the competitor pairs) and the brand comparison
// TFormAracKarsilastirma2 "Marka Karşılaştırması" (one model beside up to three competitors,
// one row per feature).

#include "core/forms/editor_form.h"

#include <QWidget>

class Dataset;
class GridView;
class QComboBox;
class QPushButton;
class QTabWidget;

// Adds every catalogue feature (both groups) that the brand-model lacks, with an empty text.
// Returns the number of rows added.
int CopyAllFeatures(int brandModelId);

// The comparison statement: the value rows of four brand-models (:MD1 to :MD4, -1 for an
// empty box) of one group (:GRUP) joined on the feature number, one row per feature that
// any of them has.
QString ComparisonSql();

class TFormAracKarsilastirma : public EditorWindow {
    Q_OBJECT
public:
    explicit TFormAracKarsilastirma(QWidget *parent = nullptr);

    QComboBox *cxGrup = nullptr;
    QTabWidget *PageControl = nullptr;
    Dataset *QMarkaModel = nullptr, *QModelOz = nullptr, *QOzellik = nullptr, *QRakip = nullptr;
    GridView *gridMarkaModel = nullptr, *gridModelOz = nullptr, *gridOzellik = nullptr, *gridRakip = nullptr;
    QPushButton *btnAktar = nullptr, *btnKapat = nullptr;

    QString group() const;
    void setGroup(const QString &group);
    void btnAktarClick();
    // Reads the feature values of the current brand-model again.
    void openValues();

private:
    bool m_askCopy = false;   // a new brand-model was just saved
};

class TFormAracKarsilastirma2 : public EditorWindow {
    Q_OBJECT
public:
    explicit TFormAracKarsilastirma2(QWidget *parent = nullptr);

    QComboBox *cbModel[4] = {};
    QComboBox *cxGrup = nullptr;
    Dataset *QKarsilastir = nullptr;
    GridView *gridKarsilastir = nullptr;
    QPushButton *btnKapat = nullptr;

    // A box got a value (box 0 also reloads the competitors of the other three).
    void modelChosen(int box);
    void runComparison();

private:
    void fillCompetitors();
};
