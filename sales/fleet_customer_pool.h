#pragma once
// The customer pool "Müşteri Havuzu": the after-sales fleet customers of MUSTERI with their
// dealer and first contact person, newest first, the first 1000 rows unless "Tümünü Göster"
// is on. Browses, opens, adds and deletes records, and picks a customer.

#include "core/lists/liste_br.h"

class TFormMusteriBr : public TFormListeBr {
    Q_OBJECT
public:
    explicit TFormMusteriBr(QWidget *parent = nullptr);

    // Enables the buttons by the user's `diger09` letter.
    void setsomethings() override;
    // Switches between the first 1000 rows and all rows and re-runs the list.
    void toggleAll();
    bool showsAll() const { return m_all; }
    // Deletes the customer with its contacts, tax numbers and park in one transaction;
    // refused while an offer names it.
    static void deleteCustomer(int id);

    QPushButton *btnTumu = nullptr;

public Q_SLOTS:
    void btnSelectClick() override;
    void btnNewClick() override;
    void btnEditClick() override;
    void btnDeleteClick() override;

protected:
    void gridEnter();

private:
    bool m_all = false;
};

// The pool's statement, with or without the 1000-row limit.
QString FleetCustomerPoolSql(bool all);
