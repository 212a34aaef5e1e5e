#include "core/forms/editor_form.h"

#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/db/row_guard.h"
#include "core/forms/form_building.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

QString SaveOrCancelText() { return QStringLiteral("Kaydı saklayın yada iptal edin!"); }
QString SaveChangesQuestion() { return QStringLiteral("Yeni/Değiştirilen kaydı saklamak istiyor musunuz?"); }
QString DropUnsavedQuestion() { return QStringLiteral("Çalıştığınız Kaydı Saklamadınız. İptal Edilsin mi?"); }

bool AnyUnsavedChanges(const QList<Dataset *> &datasets)
{
    bool unsaved = false;
    for (Dataset *d : datasets) {
        if (!d) continue;
        if (d->isEditing()) d->writePendingEdits();
        // An edit or a new row that nothing was typed into has nothing to keep.
        if (d->isEditing() && !d->isModified()) d->cancel();
        unsaved = unsaved || d->hasUnsavedChanges();
    }
    return unsaved;
}

void DropUnsavedChanges(const QList<Dataset *> &datasets)
{
    for (Dataset *d : datasets) {
        if (!d) continue;
        if (d->isEditing()) d->cancel();
        if (d->updatesPending()) d->cancelUpdates();
    }
}

CloseRule RefuseUnsaved(QList<Dataset *> datasets, QString text)
{
    return [datasets = std::move(datasets), text = std::move(text)] {
        if (!AnyUnsavedChanges(datasets)) return true;
        ShowWarning(text);
        return false;
    };
}

CloseRule AskToSaveUnsaved(QList<Dataset *> datasets, std::function<void()> save, QString question)
{
    return [datasets = std::move(datasets), save = std::move(save), question = std::move(question)] {
        if (!AnyUnsavedChanges(datasets)) return true;
        const Answer a = Ui().ask(MsgKind::Warning, question, BtnYesNoCancel);
        if (a == Answer::Yes) {
            // A failed save shows its error and keeps the form open with what was typed.
            const bool saved = RunGuarded([&] {
                if (save) {
                    save();
                    return;
                }
                for (Dataset *d : datasets)
                    if (d && d->isEditing()) d->post();
            });
            if (!saved) return false;
            for (Dataset *d : datasets)
                if (d && d->hasUnsavedChanges()) return false;
            return true;
        }
        if (a != Answer::No) return false;
        DropUnsavedChanges(datasets);
        return true;
    };
}

CloseRule AskToDropUnsaved(QList<Dataset *> datasets, QString question, bool withCancel)
{
    return [datasets = std::move(datasets), question = std::move(question), withCancel] {
        if (!AnyUnsavedChanges(datasets)) return true;
        if (Ui().ask(MsgKind::Confirmation, question, withCancel ? BtnYesNoCancel : BtnYesNo) != Answer::Yes) return false;
        DropUnsavedChanges(datasets);
        return true;
    };
}

namespace {
// What a box shows, as the user reads it.
QString boxValue(QWidget *w)
{
    if (auto *e = qobject_cast<QLineEdit *>(w)) return e->text();
    if (auto *m = qobject_cast<QPlainTextEdit *>(w)) return m->toPlainText();
    if (auto *s = qobject_cast<QAbstractSpinBox *>(w)) return s->text();
    if (auto *b = qobject_cast<QAbstractButton *>(w)) return b->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    if (auto *c = qobject_cast<QComboBox *>(w)) return QString::number(c->currentIndex()) + QLatin1Char(' ') + c->currentText();
    return {};
}
} // namespace

ShownBoxes::ShownBoxes(QWidget *form) : QObject(form), m_form(form) { form->installEventFilter(this); }

void ShownBoxes::take()
{
    m_taken = true;
    m_shown.clear();
    for (QWidget *w : m_form->findChildren<QWidget *>()) {
        // A spin box's or combo's own line edit is the box itself; a list's cell editors come and go.
        if (qobject_cast<QAbstractSpinBox *>(w->parentWidget()) || qobject_cast<QComboBox *>(w->parentWidget())) continue;
        if (qobject_cast<QLineEdit *>(w) || qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QAbstractSpinBox *>(w)
            || qobject_cast<QCheckBox *>(w) || qobject_cast<QComboBox *>(w))
            m_shown.push_back({w, boxValue(w)});
    }
}

bool ShownBoxes::changed() const
{
    for (const auto &[w, was] : m_shown)
        if (w && boxValue(w) != was) return true;
    return false;
}

CloseRule ShownBoxes::askToDrop(QString question)
{
    return [this, question = std::move(question)] {
        if (!changed()) return true;
        return Ui().ask(MsgKind::Confirmation, question, BtnYesNo) == Answer::Yes;
    };
}

void TakeShownBoxes(QWidget *form)
{
    if (auto *b = form->findChild<ShownBoxes *>(QString(), Qt::FindDirectChildrenOnly)) b->take();
}

bool ShownBoxes::eventFilter(QObject *o, QEvent *e)
{
    if (o == m_form && e->type() == QEvent::Show && !m_taken) take();
    return QObject::eventFilter(o, e);
}

void CommitOpenCellEditors(QWidget *form)
{
    // The cell editor the user is typing in holds the focus; one that lost it has written
    // already. Cell editors are the viewport's own child widgets.
    QWidget *focus = QApplication::focusWidget();
    if (!form || !focus || !form->isAncestorOf(focus)) return;
    for (QAbstractItemView *v : form->findChildren<QAbstractItemView *>()) {
        if (!v->viewport()->isAncestorOf(focus)) continue;
        QWidget *editor = focus;
        while (editor->parentWidget() != v->viewport()) editor = editor->parentWidget();
        // The view's own slots, not the delegate's signals: a delegate may serve more views
        // (a grid's fixed part), and only the editor's view may close it.
        QMetaObject::invokeMethod(v, "commitData", Q_ARG(QWidget *, editor));
        QMetaObject::invokeMethod(v, "closeEditor", Q_ARG(QWidget *, editor),
                                  Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
        return;
    }
}

bool ClosePath::allows()
{
    if (m_asking) return false;
    RunGuarded([&] { CommitOpenCellEditors(m_form); });
    if (!m_rule) return true;
    m_asking = true;
    bool ok = false;
    RunGuarded([&] { ok = m_rule(); });
    m_asking = false;
    return ok;
}

void FormFrame::build()
{
    if (m_content) return;
    auto *outer = new QVBoxLayout(m_form);
    m_content = new QVBoxLayout;
    outer->addLayout(m_content, 1);
    m_buttons = new QHBoxLayout;
    m_buttons->addStretch(1);
    outer->addLayout(m_buttons);
}

QVBoxLayout *FormFrame::content()
{
    build();
    return m_content;
}

QHBoxLayout *FormFrame::buttonBar()
{
    build();
    return m_buttons;
}

QPushButton *FormFrame::add(const char *name, const QString &caption, std::function<void()> action, bool left)
{
    QPushButton *b = ActionButton(m_form, name, caption, std::move(action));
    if (left) buttonBar()->insertWidget(m_left++, b);
    else buttonBar()->addWidget(b);
    return b;
}

// ------------------------------------------------------------------------------ the dialog

namespace {
QWidget *ownerOfNewWindow(QWidget *parent) { return parent ? parent : OwnerOfNewWindow(); }
} // namespace

QWidget *OwnerOfNewWindow()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal) return nullptr;
    // The window the user works in, when it is one of the modal form's own: a picker opened
    // from it gives the focus back to it as it closes, instead of raising the list behind.
    QWidget *active = QApplication::activeWindow();
    for (QWidget *w = active ? active->parentWidget() : nullptr; w; w = w->parentWidget())
        if (w == modal) return active;
    return modal;
}

EditorDialog::EditorDialog(QWidget *parent) : QDialog(ownerOfNewWindow(parent)) {}

bool EditorDialog::closeForm(int result)
{
    done(result);
    return !isVisible();
}

void EditorDialog::done(int r)
{
    // QDialog::done hides the dialog and may send it a close event; the rule was asked already.
    if (m_passed) return;
    if (!canClose()) return;
    m_passed = true;
    QDialog::done(r);
    m_passed = false;
}

QPushButton *EditorDialog::addButton(const char *name, const QString &caption, std::function<void()> action)
{
    return m_frame.add(name, caption, std::move(action), false);
}

QPushButton *EditorDialog::addLeftButton(const char *name, const QString &caption, std::function<void()> action)
{
    return m_frame.add(name, caption, std::move(action), true);
}

QPushButton *EditorDialog::addCloseButton(const QString &caption, const char *name)
{
    return addButton(name, caption, [this] { closeForm(QDialog::Rejected); });
}

// ------------------------------------------------------------------------------ the card

bool SaveCardRow(Dataset *d, const QString &codeField, const QString &emptyCodeMessage,
                 const std::function<void(const QString &code)> &alsoWrite)
{
    d->writePendingEdits();
    const QString code = d->value(codeField).toString().trimmed();
    if (code.isEmpty()) {
        ShowInfo(emptyCodeMessage);
        return false;
    }
    // A row in edit or insert is posted, also when nothing was typed into it: the card then
    // closes with its code. With nothing being edited "Sakla" does nothing.
    if (!d->isEditing()) return false;
    d->setValue(codeField, code);
    PgConnection &c = d->connection() ? *d->connection() : MainConnection();
    Transaction tx(c);
    try {
        d->post();
    } catch (const DbError &e) {
        // The row stays in edit with what was typed; a row another user changed meanwhile
        // says so.
        if (IsRowChangedError(e)) ShowFailure(e.message());
        else Ui().ask(MsgKind::Warning, QStringLiteral("Aynı Kodlu Kayıt Var."), BtnCancel);
        return false;
    }
    if (alsoWrite) alsoWrite(code);
    tx.commit();
    return true;
}

void CardDialog::addCardButtons(Dataset *row, const QString &saveCaption, const QString &discardCaption)
{
    btnSakla = addButton("btnSakla", saveCaption, [this] { btnSaklaClick(); });
    btnVazgec = addButton("btnVazgec", discardCaption, [this] { btnVazgecClick(); });
    setCloseRule([this, row, ask = AskToSaveUnsaved({row}, [this] { saveCard(); })] {
        if (!m_discard) return ask();
        if (row->isEditing()) row->cancel();
        return true;
    });
}

void CardDialog::btnSaklaClick()
{
    if (saveCard()) closeForm(QDialog::Accepted);
}

void CardDialog::btnVazgecClick()
{
    // Only this way out drops the row; a card shown again asks once more.
    m_discard = true;
    closeForm(QDialog::Rejected);
    m_discard = false;
}

// ------------------------------------------------------------------------------ the window

EditorWindow::EditorWindow(QWidget *parent, Qt::WindowFlags flags)
    : QWidget(ownerOfNewWindow(parent), parent ? flags : flags | Qt::Window)
{
}

void EditorWindow::closeEvent(QCloseEvent *e)
{
    if (!canClose()) {
        e->ignore();
        return;
    }
    QWidget::closeEvent(e);
}

void EditorWindow::keyPressEvent(QKeyEvent *e)
{
    if (m_escapeCloses && e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}

QPushButton *EditorWindow::addButton(const char *name, const QString &caption, std::function<void()> action)
{
    return m_frame.add(name, caption, std::move(action), false);
}

QPushButton *EditorWindow::addLeftButton(const char *name, const QString &caption, std::function<void()> action)
{
    return m_frame.add(name, caption, std::move(action), true);
}

QPushButton *EditorWindow::addCloseButton(const QString &caption, const char *name)
{
    return addButton(name, caption, [this] { close(); });
}
