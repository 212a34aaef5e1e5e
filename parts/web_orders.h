#pragma once
// TFormAksesuarSipList "Aksesuar Siparişleri": the accessory orders that end customers placed on
// the distributor's website (AKSESUARSIP), on the third connection. Headquarters records how
// far each order got: the grid writes back only the status and the notes, so whatever the
// website writes into the other columns is never overwritten.

#include "core/lists/liste_br_w.h"

class QCheckBox;

class TFormAksesuarSipList : public TFormListeBrW {
    Q_OBJECT
public:
    explicit TFormAksesuarSipList(QWidget *parent = nullptr);
    void setsomethings() override;
    // "Tümü" ticked shows every order, otherwise only the open ones (status below 90).
    void setShowAll(bool all);

    QCheckBox *cbTumu = nullptr;

protected:
    void TableBrBeforePost() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};
