#pragma once
// The technical bulletin query "Teknik Bülten Sorgulama" (TFormRaporTeknikKampanya): the
// technical campaigns that apply to one chassis, whether and where each was carried out.

#include "core/forms/report_standart.h"

class QLineEdit;
class QPushButton;

class TFormRaporTeknikKampanya : public TFormRaporStandart {
    Q_OBJECT
public:
    explicit TFormRaporTeknikKampanya(QWidget *parent = nullptr);
    // Runs the query for the chassis in the box; "Kayıt bulunamadı!" when nothing applies.
    void query();
    void describeColumns();
    // The package editor for the row's package (type "T"), when it has one.
    void openPackage(int sourceRow);

    QLineEdit *edSaseNo;
    QPushButton *btnSorgula, *btnSec;
};
