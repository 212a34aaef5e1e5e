/*
 * Builds named line edits, combos and date boxes, and converts between their contents and QVariant
 * values in which null means empty. A combo item carries the database value as its data and the
 * caption as its text, so the combo functions work on the data. The date functions share one
 * sentinel date that stands for an empty box. ensureValueLists fills the shared ValueLists
 * registry and has to run before valueListCombo is asked for one of its lists, because the combo
 * copies the items when it is built.
 */
#include "admin/admin_widgets.h"

#include "core/data/value_lists.h"
#include "core/db/main_connection.h"
#include "core/db/pg_connection.h"
#include "core/db/db_errors.h"
#include "core/masterdata/admin_common.h"
#include "core/runtime/runtime_state.h"
#include "core/ui/ui_helpers.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPushButton>

namespace adminui {

namespace {
// The sentinel for an empty date box. A date at or before 1 January 1900 00:00 cannot be told
// apart from empty: setDateValue and dateValue both treat it as no date.
const QDateTime kEmptyDate(QDate(1900, 1, 1), QTime(0, 0));
}

QLineEdit *lineEdit(QWidget *parent, const QString &name, int maxLength, bool readOnly)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    e->setReadOnly(readOnly);
    return e;
}

// An unregistered list name raises no error: the combo then holds just the empty item, or nothing
// at all without withEmpty.
QComboBox *valueListCombo(QWidget *parent, const QString &name, const QString &listName, bool withEmpty)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(name);
    if (withEmpty)
        c->addItem(QString(), QVariant());
    if (const ValueList *l = ValueLists::instance().find(listName))
        for (const ValueListItem &it : l->items())
            c->addItem(it.caption, it.value);
    return c;
}

void fillCombo(QComboBox *combo, const QString &sql, const QVariantMap &params, bool withEmpty)
{
    // The chosen value has to be read before clear() drops the items. It is chosen again after the
    // refill if the new rows still contain it.
    const QVariant keep = comboValue(combo);
    combo->clear();
    if (withEmpty)
        combo->addItem(QString(), QVariant());
    const PgResult r = MainConnection().exec(sql, params);
    for (int i = 0; i < r.rowCount(); ++i)
        combo->addItem(r.value(i, 1).toString(), r.value(i, 0));
    setComboValue(combo, keep);
}

void setComboValue(QComboBox *combo, const QVariant &value)
{
    int idx = -1;
    // Values are compared as text, so the number 3 finds an item whose data is "3". Items with
    // null data are skipped here and can be reached just through the fallback below.
    if (!value.isNull() && value.isValid())
        for (int i = 0; i < combo->count(); ++i)
            if (!combo->itemData(i).isNull() && combo->itemData(i).toString() == value.toString()) {
                idx = i;
                break;
            }
    if (idx < 0 && combo->count() && combo->itemData(0).isNull())
        idx = 0;
    combo->setCurrentIndex(idx);
}

QVariant comboValue(const QComboBox *combo)
{
    return combo->currentIndex() < 0 ? QVariant() : combo->currentData();
}

QDateTimeEdit *dateEdit(QWidget *parent, const QString &name, bool withTime)
{
    auto *e = new QDateTimeEdit(parent);
    e->setObjectName(name);
    e->setDisplayFormat(withTime ? QStringLiteral("dd.MM.yyyy HH:mm") : QStringLiteral("dd.MM.yyyy"));
    e->setMinimumDateTime(kEmptyDate);
    // Qt shows the special text while the box is at its minimum, which is the sentinel. It has to
    // be a blank, since an empty string switches this feature off.
    e->setSpecialValueText(QStringLiteral(" "));
    e->setCalendarPopup(true);
    e->setDateTime(kEmptyDate);
    return e;
}

void setDateValue(QDateTimeEdit *e, const QVariant &v)
{
    const QDateTime d = v.toDateTime();
    e->setDateTime(v.isNull() || !d.isValid() || d <= kEmptyDate ? kEmptyDate : d);
}

// The result is a full date and time even for a box that displays the date alone.
QVariant dateValue(const QDateTimeEdit *e)
{
    return e->dateTime() <= kEmptyDate ? QVariant() : QVariant(e->dateTime());
}

void ensureValueLists()
{
    EnsureAdminValueLists();
    ValueLists &lists = ValueLists::instance();
    // A list that is already registered under the name is kept, so repeated calls change nothing.
    auto put = [&](const char *name, std::initializer_list<std::pair<QVariant, QString>> items) {
        if (!lists.find(QString::fromLatin1(name)))
            lists.put(QString::fromLatin1(name), ValueLists::pairs(items));
    };
    put("cxRepEgitimTip", {{1, QStringLiteral("Eğitim/Kurs")}, {2, QStringLiteral("Sertifika")}, {3, QStringLiteral("Seminer")}});
    put("cxRepEgitimStatu", {{1, QStringLiteral("Taslak")},
                             {2, QStringLiteral("Plan")},
                             {3, QStringLiteral("Davet")},
                             {4, QStringLiteral("Eğitim Veriliyor")},
                             {7, QStringLiteral("Ertelendi")},
                             {8, QStringLiteral("İptal Edildi")},
                             {9, QStringLiteral("Eğitim Verildi")}});
    put("cxRepEgitimPersonelDurum", {{0, QString()},
                                     {1, QStringLiteral("Davet Edildi")},
                                     {2, QStringLiteral("Katılacak")},
                                     {3, QStringLiteral("Katılmadı")},
                                     {8, QStringLiteral("Katıldı")},
                                     {4, QStringLiteral("Kaldı")},
                                     {9, QStringLiteral("Geçti")}});
    put("cxRepMezuniyet", {{QStringLiteral("YOK"), QStringLiteral("(boş)")},
                           {QStringLiteral("ILK"), QStringLiteral("İlkokul")},
                           {QStringLiteral("ORTA"), QStringLiteral("Ortaokul")},
                           {QStringLiteral("LISE"), QStringLiteral("Lise")},
                           {QStringLiteral("MESLEK"), QStringLiteral("Endüstri Meslek Lisesi")},
                           {QStringLiteral("MYO"), QStringLiteral("Meslek Yüksek Okulu (2) yıl")},
                           {QStringLiteral("UNIV"), QStringLiteral("Üniversite (4) yıl")},
                           {QStringLiteral("LUSTU"), QStringLiteral("Yüksek Lisans")}});
    put("cxStaffGrup", {{QStringLiteral("G"), QStringLiteral("Genel")},
                        {QStringLiteral("A"), QStringLiteral("Satış")},
                        {QStringLiteral("S"), QStringLiteral("Servis")}});
    put("cxYesNoCheck", {{1, QStringLiteral("✔")}, {0, QString()}});
    // The dealers' duty list comes from the parameter list "_GOREV"; read it when missing.
    if (!lists.find(QStringLiteral("cxRepGorev"))) {
        // KEY1 is cast to text, so these values are strings, unlike the numeric training lists
        // above. Once registered, the list is not read again here, even if it came back empty.
        QVector<ValueListItem> items;
        const PgResult r = MainConnection().exec(
            QStringLiteral("SELECT KEY1::text, TEXT1 FROM PARAMLIST WHERE KEY3 = '_GOREV' ORDER BY KEY1"));
        for (int i = 0; i < r.rowCount(); ++i) {
            ValueListItem it;
            it.value = r.value(i, 0);
            it.caption = r.value(i, 1).toString();
            items << it;
        }
        lists.put(QStringLiteral("cxRepGorev"), items);
    }
}

// Both rights are trimmed and upper-cased, so " e " compares equal to "E".
QString trainingRight() { return CurrentUser.diger20.trimmed().toUpper(); }
QString personnelRight() { return CurrentUser.personel.trimmed().toUpper(); }

} // namespace adminui
