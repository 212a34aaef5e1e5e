#pragma once
// TFormDoviz "Kur Değerleri": the currencies on the left, the dated rates of the current
// currency on the right; a browser for entering rates and a picker of one selling rate.

#include "core/forms/editor_form.h"

#include <QDateTime>
#include <QVector>

class Dataset;
class DatasetModel;
class GridView;
class QDateEdit;
class QLabel;
class QPushButton;
class QTimeEdit;
class TypeAheadSearch;

class TFormDoviz : public EditorDialog {
public:
    explicit TFormDoviz(QWidget *parent = nullptr);
    ~TFormDoviz() override;

    QString ARAMA;            // the currency a picker caller wants positioned
    double DovizKuruTL = 0;   // the selling rate chosen with "Seç"

    Dataset *QDoviz = nullptr, *QKur = nullptr;
    DatasetModel *DSDoviz = nullptr, *DSKur = nullptr;
    GridView *gridDoviz = nullptr, *gridKur = nullptr;
    QLabel *lblAranan = nullptr, *lblDovizKodu = nullptr;
    QDateEdit *edVarsayilanTarih = nullptr;
    QTimeEdit *edVarsayilanSaat = nullptr;
    QPushButton *btnSec = nullptr, *btnKapat = nullptr;
    TypeAheadSearch *search = nullptr;

    void setPicker(bool on);
    void btnSecClick();
    // The row of the rate nearest to `now` among rates in ascending time: the first at or
    // after now, else the last; -1 when there are none.
    static int nearestRateRow(const QVector<QDateTime> &times, const QDateTime &now);

protected:
    void showEvent(QShowEvent *e) override;
    void done(int r) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_opened = false;
};
