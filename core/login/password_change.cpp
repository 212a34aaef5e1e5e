#include "core/login/password_change.h"

#include "core/db/main_connection.h"
#include "core/db/pg_connection.h"
#include "core/text/text_helpers.h"
#include "core/ui/ui_service.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>

bool ShowPasswordChange(const QString &login, int, const QString &)
{
    QDialog dlg;
    dlg.setObjectName(QStringLiteral("FormZidarDegis"));
    auto *l = new QHBoxLayout(&dlg);
    auto *pw = new QLineEdit(GeneratePassword(8), &dlg);
    pw->setObjectName(QStringLiteral("edtYeni"));
    auto *ok = new QPushButton(QStringLiteral("&Tamam"), &dlg);
    ok->setObjectName(QStringLiteral("btnTamam"));
    l->addWidget(pw);
    l->addWidget(ok);
    QObject::connect(ok, &QPushButton::clicked, &dlg, [&] {
        const PgResult r = MainConnection().exec(QStringLiteral("SELECT * FROM SP_PW_CONTROL(:L, '', :N, 0)"),
                                                 {{QStringLiteral("L"), login}, {QStringLiteral("N"), pw->text()}});
        if (r.value(0, 0).toInt() == 1) {
            ShowInfo(QStringLiteral("Şifreniz değiştirildi."));
            dlg.accept();
        } else {
            ShowError(QStringLiteral("Hata:") + r.value(0, 1).toString());
        }
    });
    return Ui().execDialog(&dlg) == QDialog::Accepted;
}

void ShowPasswordPolicy() {}
