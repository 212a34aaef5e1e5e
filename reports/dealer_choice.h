#pragma once
// The dealer choice of the report windows' headers: "Bayi Orgnz" (the organisation list),
// optionally "Bölge", and "Bayi" (short name, code, organisation, city and region), whose list
// follows the organisation and the region before each drop-down. Users bound to one
// organisation get it preset and locked.

#include <QObject>
#include <QString>
#include <memory>

class Dataset;
class QComboBox;
class QHBoxLayout;
class QWidget;

class DealerChoice : public QObject {
    Q_OBJECT
public:
    // The controls are made as children of `owner` and laid out in `into` with their labels;
    // `withRegion` adds the region box.
    DealerChoice(QWidget *owner, QHBoxLayout *into, bool withRegion, const QString &orgCaption = QStringLiteral("Bayi Orgnz"));
    ~DealerChoice() override;

    int organisation() const;       // 0 when none is chosen
    QString region() const;         // empty when none is chosen
    QString dealerCode() const;     // empty when none is chosen
    QString dealerText() const;     // the dealer box's text
    void setDealer(const QString &code);

    QComboBox *organisationBox() const { return m_org; }
    QComboBox *regionBox() const { return m_region; }
    QComboBox *dealerBox() const { return m_dealer; }

    // Refills the dealer list for the current organisation and region (kept when still listed).
    void refilter();

private:
    QComboBox *m_org = nullptr;
    QComboBox *m_region = nullptr;
    QComboBox *m_dealer = nullptr;
    std::unique_ptr<Dataset> m_dealers;
};

// Years from `first` to the current year of the clock service, as texts, newest last.
QStringList YearsUpToNow(int first);
