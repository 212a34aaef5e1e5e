#pragma once
// Three grid reports on the dealers' staff and the trainings, each on the standard report
// form: training status (working staff x passed trainings), staff turnover per dealer and the
// training programmes with their participants. Each statement keeps marker comment lines;
// "Listele" replaces them with the conditions of the criteria that are set, values bound.

#include "core/forms/report_standart.h"

class OrgDealerBoxes;
class QComboBox;
class QDateEdit;

// The statement with its marker lines: each marker line's index and the query builder's
// conditions put in its place.
class MarkerStatement {
public:
    // Finds the lines of `sql` that are exactly the markers, in the order given.
    void set(Dataset *query, const QString &sql, const QStringList &markers);
    // Empties every marker line (before the conditions of a new run).
    void reset();
    // Appends a condition to marker line `marker` and binds its parameters from `value`.
    void add(int marker, const QString &condition, const QVariant &value);

private:
    Dataset *m_query = nullptr;
    QList<int> m_lines;
};

class TFormRaporPersonelEgitimDurum : public TFormRaporStandart {
    Q_OBJECT
public:
    explicit TFormRaporPersonelEgitimDurum(QWidget *parent = nullptr);
    QComboBox *cbEgitim, *cbPersonelOrg, *cbGorev;
    OrgDealerBoxes *bayi;
    void btnListClick();

private:
    MarkerStatement m_stmt;
};

class TFormRaporPersonelSirkulasyon2 : public TFormRaporStandart {
    Q_OBJECT
public:
    explicit TFormRaporPersonelSirkulasyon2(QWidget *parent = nullptr);
    QDateEdit *deBas, *deBit;
    OrgDealerBoxes *bayi;
    void btnListClick();

private:
    MarkerStatement m_stmt;
};

class TFormRaporEgitimProgrami : public TFormRaporStandart {
    Q_OBJECT
public:
    explicit TFormRaporEgitimProgrami(QWidget *parent = nullptr);
    QDateEdit *deBas, *deBit;
    QComboBox *cbOrg, *cbEgitim, *cbDurum;
    void btnListClick();

private:
    void refillTrainings();
    MarkerStatement m_stmt;
};
