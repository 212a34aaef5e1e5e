/*
 * Shows a web address and passes it to the system browser through Ui().openUrl(), then reports the
 * outcome in a label. ShowWebBrowser() creates and shows the window, then calls navigate(), which
 * remembers the address so that the button can open it again.
 */
#include "core/forms/web_window.h"

#include "core/ui/ui_service.h"

#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

TFormWebBrowser::TFormWebBrowser(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FormWebBrowser"));
    setWindowTitle(QStringLiteral("Web Browser"));
    // The window deletes itself on close, so a pointer from ShowWebBrowser() is valid only until
    // then, and nobody else may delete it.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *l = new QVBoxLayout(this);
    m_address = new QLabel(this);
    m_address->setObjectName(QStringLiteral("lblAddress"));
    m_address->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_state = new QLabel(this);
    m_state->setObjectName(QStringLiteral("lblState"));
    auto *again = new QPushButton(QStringLiteral("Yeniden Aç"), this);
    again->setObjectName(QStringLiteral("btnOpen"));
    connect(again, &QPushButton::clicked, this, [this] { navigate(m_url); });
    l->addWidget(m_address);
    l->addWidget(m_state);
    l->addWidget(again, 0, Qt::AlignLeft);
    l->addStretch();
    resize(807, 662);
}

void TFormWebBrowser::navigate(const QString &url)
{
    m_url = url.trimmed();
    m_address->setText(m_url);
    if (m_url.isEmpty()) {
        // Clears the message left by an earlier address.
        m_state->setText(QString());
        return;
    }
    const bool ok = Ui().openUrl(QUrl::fromUserInput(m_url).toString());
    m_state->setText(ok ? QStringLiteral("Sayfa tarayıcıda açıldı.") : QStringLiteral("Sayfa açılamadı."));
}

TFormWebBrowser *ShowWebBrowser(const QString &url)
{
    auto *w = new TFormWebBrowser(nullptr);
    w->show();
    if (!url.trimmed().isEmpty()) w->navigate(url);
    if (w->isMinimized()) w->showNormal();
    w->raise();
    w->activateWindow();
    return w;
}
