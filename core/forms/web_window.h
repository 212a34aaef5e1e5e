#pragma once
// The web page window. There is no embedded browser here: the window names the address and
// hands it to the system's browser (Ui().openUrl); "Yeniden Aç" opens it again.

#include <QWidget>

class QLabel;

class TFormWebBrowser : public QWidget {
    Q_OBJECT
public:
    explicit TFormWebBrowser(QWidget *parent = nullptr);
    // Opens the address in the system browser; an empty address opens nothing.
    void navigate(const QString &url);
    QString url() const { return m_url; }

private:
    QString m_url;
    QLabel *m_address;
    QLabel *m_state;
};

// A new window for each call, shown non-modally; it frees itself when closed.
TFormWebBrowser *ShowWebBrowser(const QString &url);
