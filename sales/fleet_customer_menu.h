#pragma once
// The after-sales fleet customer menu: six buttons to the pool, the fleet customer report,
// the fleet campaigns and packages and the after-sales offers.

#include "core/forms/editor_form.h"

class QPushButton;

// The fleet customer menu "Satış Sonrası Filo Müşteri Yönetimi".
class TFormFiloMusteriMenu : public EditorWindow {
    Q_OBJECT
public:
    explicit TFormFiloMusteriMenu(QWidget *parent = nullptr);
    QPushButton *btnFiloRapor = nullptr, *btnFiloHavuz = nullptr, *btnFiloKampanya = nullptr, *btnFiloPaket = nullptr,
                *btnFiloTeklif = nullptr, *btnKapat = nullptr;
    void btnFiloRaporClick();
};
