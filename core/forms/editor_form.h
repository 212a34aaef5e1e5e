#pragma once
// The base of the editor forms, as a dialog (EditorDialog) or a window (EditorWindow): a button
// bar at the bottom, the form's own content above it, and one close path. The close box,
// Escape, the close button ("Kapat" / "Kapa&t"), close() and the window manager all ask the
// form's close rule, and the form closes only when the rule lets it. A form without a rule, or
// whose datasets hold no unsaved change, just closes.
//
//   auto *f = new TFormX;                       // : EditorDialog
//   f->setCloseRule(RefuseUnsaved({f->QX}));    // or AskToSaveUnsaved, or a rule of its own
//   f->addButton("btnKaydet", "&Kaydet", [f] { f->save(); });
//   f->addCloseButton(QStringLiteral("Kapa&t"));

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class Dataset;
class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

// The close rule of a form: true lets it close. It may ask (a question of the UI service) or
// refuse with a message.
using CloseRule = std::function<bool()>;

// The refusal of the editors while a record is being edited.
QString SaveOrCancelText();   // "Kaydı saklayın yada iptal edin!"
// The question of the editors and lists while a record is being edited.
QString SaveChangesQuestion();   // "Yeni/Değiştirilen kaydı saklamak istiyor musunuz?"
// The question of the editors that drop what was not saved when the user agrees.
QString DropUnsavedQuestion();   // "Çalıştığınız Kaydı Saklamadınız. İptal Edilsin mi?"

// True when one of the datasets holds an unsaved change (see Dataset::hasUnsavedChanges); the
// editors bound to them write what they hold first, and an edit nothing was typed into is
// cancelled on the way.
bool AnyUnsavedChanges(const QList<Dataset *> &datasets);
// Drops what the datasets hold unsaved: the edit of each, and the changes kept in its cache.
void DropUnsavedChanges(const QList<Dataset *> &datasets);

// Refuses with the text while one of the datasets holds an unsaved change.
CloseRule RefuseUnsaved(QList<Dataset *> datasets, QString text = SaveOrCancelText());
// Asks the question (Yes / No / Cancel) while one of the datasets holds an unsaved change. Yes
// runs `save` (by default each dataset in edit posts); when it throws, the error is shown and
// the form stays open with what was typed. No cancels the edits and closes; Cancel stays.
CloseRule AskToSaveUnsaved(QList<Dataset *> datasets, std::function<void()> save = {},
                           QString question = SaveChangesQuestion());
// Asks the question (Yes / No, with `withCancel` Yes / No / Cancel) while one of the datasets
// holds an unsaved change: Yes cancels the edits and the cached changes and closes, any other
// answer stays.
CloseRule AskToDropUnsaved(QList<Dataset *> datasets, QString question = DropUnsavedQuestion(), bool withCancel = false);

// The boxes of a form that binds by hand (it fills plain boxes from its row and its save writes
// them): what they show when the form is first shown (or at take(), after a save), to tell
// whether the user changed one since. Text and memo boxes, spin boxes, ticks and combos count.
//
//   m_boxes = new ShownBoxes(this);
//   setCloseRule(m_boxes->askToDrop());
//   ... after a save that went through: m_boxes->take(); accept();
// TakeShownBoxes(form) does that take() for a form that keeps no pointer to its boxes.
class ShownBoxes : public QObject {
    Q_OBJECT
public:
    explicit ShownBoxes(QWidget *form);
    void take();
    bool changed() const;
    // Asks the question (Yes / No) while a box shows another value: Yes closes, No stays.
    CloseRule askToDrop(QString question = DropUnsavedQuestion());

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    QWidget *m_form;
    bool m_taken = false;
    QList<std::pair<QPointer<QWidget>, QString>> m_shown;
};
void TakeShownBoxes(QWidget *form);

// The owner of a window opened now without a parent: none while no modal form is up;
// otherwise the modal form, or the window of that form the user works in. A window of its
// own would be blocked by the modal form, taking neither keys nor clicks until it closes.
QWidget *OwnerOfNewWindow();

// Writes what the form's open cell editors hold into their rows and closes them, as leaving
// the cell would: a value typed into a grid is part of the form on every way out.
void CommitOpenCellEditors(QWidget *form);

// The close path the bases share: writes the open cell editors, then asks the rule behind the
// error barrier (a rule that throws keeps the form open), once at a time: while the rule's own
// question is shown, another way out is refused quietly.
class ClosePath {
public:
    explicit ClosePath(QWidget *form) : m_form(form) {}
    void setRule(CloseRule rule) { m_rule = std::move(rule); }
    bool hasRule() const { return bool(m_rule); }
    bool allows();

private:
    QWidget *m_form;
    CloseRule m_rule;
    bool m_asking = false;
};

// The button bar and content frame of the bases, laid out on first use: the content above, the
// buttons at the bottom right. A form that lays itself out never calls them.
class FormFrame {
public:
    explicit FormFrame(QWidget *form) : m_form(form) {}
    QVBoxLayout *content();
    QHBoxLayout *buttonBar();
    // A named button whose action runs behind the error barrier, at the bar's right end, or
    // after the buttons already on its left.
    QPushButton *add(const char *name, const QString &caption, std::function<void()> action, bool left);

private:
    void build();
    QWidget *m_form;
    QVBoxLayout *m_content = nullptr;
    QHBoxLayout *m_buttons = nullptr;
    int m_left = 0;
};

class EditorDialog : public QDialog {
    Q_OBJECT
public:
    explicit EditorDialog(QWidget *parent = nullptr);

    void setCloseRule(CloseRule rule) { m_close.setRule(std::move(rule)); }
    // The form's close rule; the rule set, or "may close" without one.
    virtual bool canClose() { return m_close.allows(); }
    // Closes with the result through the close rule; false when the form stayed open.
    bool closeForm(int result = QDialog::Rejected);

    // The layout for the form's content, above the button bar.
    QVBoxLayout *contentLayout() { return m_frame.content(); }
    QHBoxLayout *buttonBar() { return m_frame.buttonBar(); }
    // A named button in the bar whose action runs behind the error barrier; on the right, or
    // with addLeftButton on the bar's left.
    QPushButton *addButton(const char *name, const QString &caption, std::function<void()> action);
    QPushButton *addLeftButton(const char *name, const QString &caption, std::function<void()> action);
    // The close button: closes through the close rule.
    QPushButton *addCloseButton(const QString &caption = QStringLiteral("Kapat"), const char *name = "btnKapat");

protected:
    // Every end of the dialog (accept, reject, Escape, the close box) comes here.
    void done(int r) override;

private:
    ClosePath m_close{this};
    FormFrame m_frame{this};
    bool m_passed = false;
};

// The "Sakla" of a card over one row: an empty code shows `emptyCodeMessage`; a row in edit or
// insert is posted (also when nothing was typed into it), one not being edited is not; the post and then `alsoWrite` (with the
// saved code) run in one transaction; a refused post shows "Aynı Kodlu Kayıt Var." and keeps
// the row in edit with what was typed. True when the row was saved.
bool SaveCardRow(Dataset *d, const QString &codeField, const QString &emptyCodeMessage,
                 const std::function<void(const QString &code)> &alsoWrite = {});

// A card over one row: "Sakla" saves it (the card's saveCard) and closes, "Vazgeç" drops the
// row and closes; every other way out asks whether to save a changed row.
//
//   class TFormXSakla : public CardDialog { bool saveCard() override; ... };
//   addCardButtons(QX);    // after the form's own buttons
class CardDialog : public EditorDialog {
    Q_OBJECT
public:
    explicit CardDialog(QWidget *parent = nullptr) : EditorDialog(parent) {}

    QPushButton *btnSakla = nullptr, *btnVazgec = nullptr;
    void btnSaklaClick();
    void btnVazgecClick();

protected:
    // Saves the row; false (after its message) when the card stays open.
    virtual bool saveCard() = 0;
    // Adds "Sakla" and "Vazgeç" to the button bar and the close rule over the row.
    void addCardButtons(Dataset *row, const QString &saveCaption = QStringLiteral("&Sakla"),
                        const QString &discardCaption = QStringLiteral("&Vazgeç"));

private:
    bool m_discard = false;
};

class EditorWindow : public QWidget {
    Q_OBJECT
public:
    explicit EditorWindow(QWidget *parent = nullptr, Qt::WindowFlags flags = {});

    void setCloseRule(CloseRule rule) { m_close.setRule(std::move(rule)); }
    virtual bool canClose() { return m_close.allows(); }
    // Escape closes the window (through the rule); on by default.
    void setEscapeCloses(bool on) { m_escapeCloses = on; }

    QVBoxLayout *contentLayout() { return m_frame.content(); }
    QHBoxLayout *buttonBar() { return m_frame.buttonBar(); }
    QPushButton *addButton(const char *name, const QString &caption, std::function<void()> action);
    QPushButton *addLeftButton(const char *name, const QString &caption, std::function<void()> action);
    QPushButton *addCloseButton(const QString &caption = QStringLiteral("Kapat"), const char *name = "btnKapat");

protected:
    void closeEvent(QCloseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    ClosePath m_close{this};
    FormFrame m_frame{this};
    bool m_escapeCloses = true;
};
