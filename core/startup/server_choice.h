#pragma once
// The two small forms of the connection phase: the splash shown while the firm selection
// connects, and the server-choice dialog that opens when that connection fails.

#include <QDialog>
#include <QWidget>

class QComboBox;
class QPlainTextEdit;
class QPushButton;

// Borderless orange panel "Sunucuya bağlanılıyor. Lütfen bekleyiniz ..." in the screen centre.
class TFormSplash : public QWidget {
    Q_OBJECT
public:
    explicit TFormSplash(QWidget *parent = nullptr);
};

// Creates and shows the splash without waiting; the caller deletes it.
TFormSplash *ShowSplash();

// "Sunucu Ayarla": shows why the connection failed, offers the known server names and
// addresses, tests the chosen one with a real connection to the headquarters schema and
// stores it as the workstation's server name ("SERVER"/"ServerAdi").
class TFormSunucuSecDialog : public QDialog {
    Q_OBJECT
public:
    explicit TFormSunucuSecDialog(const QString &errorText, QWidget *parent = nullptr);
    QString chosenServer() const { return m_chosen; }
    // The value of the server list ("" when nothing is chosen).
    QString currentValue() const;
    // Selects the list entry with this value (added with the value as caption when absent).
    void setCurrentValue(const QString &value);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void validateValue();
    void onTamam();
    void onEminDegilim();

    QPlainTextEdit *m_error = nullptr;
    QComboBox *m_list = nullptr;
    QString m_chosen;
};

// Opens the dialog modally with the error text; the server that passed the test, or empty.
QString ChooseServer(const QString &errorText);
