#pragma once
// A combo box of ticked items (the check combos of criteria forms). Items come from its own
// list or from a registered value list; an item's short caption is the value it stands for.

#include <QComboBox>
#include <QVariant>

class QStandardItemModel;

class CheckCombo : public QComboBox {
    Q_OBJECT
public:
    explicit CheckCombo(QWidget *parent = nullptr);

    // Own items; the short caption defaults to the value as text.
    void addCheckItem(const QVariant &value, const QString &caption, const QString &shortCaption = {});
    void clearItems();
    // Items from a registered value list (replaces the own items; ticks kept by value).
    void setValueList(const QString &name);
    const QString &valueList() const { return m_valueList; }

    int itemCount() const;
    QVariant itemValue(int i) const;
    QString itemCaption(int i) const;
    QString itemShortCaption(int i) const;
    bool isChecked(int i) const;
    void setChecked(int i, bool checked);
    void setAllChecked(bool checked);
    QVariantList checkedValues() const;
    QStringList checkedShortCaptions() const;
    void setCheckedValues(const QVariantList &values);
    QString summaryText() const;   // the ticked captions joined with ";"

Q_SIGNALS:
    void checkedChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QStandardItemModel *m_model;
    QString m_valueList;
};

// " [AND] COLUMN IN (a, b)" from the ticked short captions; "" when nothing is ticked.
QString CheckComboToInList(const CheckCombo &combo, const QString &column, bool andPrefix, bool quoted);
// " COLUMN in (a,b)"; nothing ticked and `all`: every item; "" when the list stays empty.
QString CheckComboToInListOrAll(const CheckCombo &combo, const QString &column, bool quoted, bool all);
