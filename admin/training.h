#pragma once
// Trainings: the catalogue (EGITIM), trainers (EGITMEN) and training locations (EGITIMYER)
// as lists that double as pickers with their editors, and the training programmes
// (EGITIMPR) with their participants (EGITIMPER), clash check, year calendar and invitation.
// Every form follows the training right: 'Y' writes, 'O' reads.

#include "core/db/dataset.h"
#include "core/forms/editor_form.h"
#include "core/runtime/records.h"

#include <QDialog>
#include <QMap>
#include <QVariantMap>
#include <QWidget>

class DatasetModel;
class GridView;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

enum class TrainingKind { Catalogue, Trainer, Location };

// The participant status a grade gives: above 70 (rounded, halves to even) "Geçti" (9),
// 1 to 70 "Kaldı" (4); 0 or less leaves `current`.
int GradeStatus(double grade, int current);
// The end of a programme from its start and length in days: start + days - 1, same time of
// day; a null start or no days give `currentEnd`.
QDateTime ProgrammeEnd(const QDateTime &start, int days, const QDateTime &currentEnd);

class TTrainingListBr : public EditorDialog {
    Q_OBJECT
public:
    TTrainingListBr(TrainingKind kind, bool selectMode, int id = 0, QWidget *parent = nullptr);
    ~TTrainingListBr() override;

    TrainingKind kind() const { return m_kind; }
    Dataset &table() { return m_ds; }
    GridView *grid() const { return m_grid; }
    int selected() const { return m_selected; }
    void openTable();
    void onSelect();
    void onNew();
    void onEdit();
    void onDelete();
    bool runEditor(bool isNew);

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    TrainingKind m_kind;
    bool m_selectMode;
    int m_id;
    int m_selected = -1;
    QString m_right;
    Dataset m_ds;
    DatasetModel *m_model = nullptr;
    GridView *m_grid = nullptr;
    QLineEdit *m_search = nullptr;
    QCheckBox *m_active = nullptr;
    QPushButton *m_btnSelect = nullptr, *m_btnNew = nullptr, *m_btnEdit = nullptr, *m_btnDelete = nullptr;
};

// The editor of one catalogue training, trainer or location.
class TTrainingEditor : public EditorDialog {
    Q_OBJECT
public:
    TTrainingEditor(TrainingKind kind, bool isNew, int id, QWidget *parent = nullptr);
    ~TTrainingEditor() override;
    bool readOnly() const { return m_readOnly; }
    int id() const { return m_id; }
    // Checks the name and writes the row; false keeps the editor open.
    bool save();
    void onSakla();

private:
    TrainingKind m_kind;
    bool m_new;
    int m_id;
    bool m_readOnly;
    QVariantMap m_values;
    QMap<QString, QWidget *> m_fields;
    QLineEdit *m_persName = nullptr;
};

// The participants' grid columns.
enum ParticipantColumn { PcSira, PcBayi, PcPerKod, PcPasaportId, PcPasaport, PcAdi, PcStatu, PcPuan, PcCount };

class TFormEditEgitimProgram : public EditorDialog {
    Q_OBJECT
public:
    TFormEditEgitimProgram(int programmeId, bool isNew, QWidget *parent = nullptr);
    ~TFormEditEgitimProgram() override;

    int programmeId() const { return m_id; }
    bool canWrite() const { return m_write; }
    // "Sakla": training required; participants and programme in one transaction, then the
    // clash check. False when nothing was saved.
    bool save();
    // Adds a participant through the dealer staff picker (the programme is saved first when new).
    bool addParticipant();
    void deleteParticipant(int row);
    void chooseTraining(const QVariant &trainingId);
    void setStatus(const QVariant &status);
    void setGrade(int row, double grade);
    // The clash rows of the saved programme (also shown on the tab "Çakışma").
    int runClashCheck();
    QTableWidget *participants() const { return m_parts; }
    QTableWidget *clashes() const { return m_clash; }
    QTabWidget *tabs() const { return m_tabs; }
    QVariantMap values() const;
    void printInvitation(const QString &pdfFile = QString());
    void designInvitation();
    // Reads one row per participant into the tab "Davetiye Veri"; false when the programme is unsaved.
    bool loadInvitationData();
    void exportInvitationData();
    Dataset &invitationData() { return m_invDs; }
    // The invitation template stored as "EGITIMMAIL", or the built-in one.
    QString invitationTemplate();

private:
    void load();
    void loadParticipants();
    void showTrainingDetail();
    void showLocation();
    int m_id;
    bool m_new;
    bool m_write;
    bool m_loading = false;
    QVariant m_statuKisi, m_statuTrh;
    QMap<QString, QWidget *> m_f;
    QTabWidget *m_tabs = nullptr;
    QTableWidget *m_parts = nullptr, *m_clash = nullptr;
    Dataset m_invDs;
    DatasetModel *m_invModel = nullptr;
    GridView *m_invGrid = nullptr;
    QLabel *m_address = nullptr;
    QPlainTextEdit *m_kapsam = nullptr, *m_aciklama = nullptr;
    QLabel *m_detailDuration = nullptr;
};

// A year at a glance: twelve months of days; the days of each programme are marked and the
// programmes of a day are its tool tip.
class TYearCalendar : public QWidget {
    Q_OBJECT
public:
    struct Event {
        QString caption, location;
        QDateTime start, end;
    };
    explicit TYearCalendar(QWidget *parent = nullptr);
    void setYear(int year);
    int year() const { return m_year; }
    void setEvents(const QList<Event> &events);
    // The events on a day.
    QList<Event> eventsOn(const QDate &day) const;
    QSize sizeHint() const override { return {900, 560}; }

protected:
    void paintEvent(QPaintEvent *) override;
    bool event(QEvent *e) override;

private:
    QRect dayRect(const QDate &d) const;
    QDate dayAt(const QPoint &p) const;
    int m_year;
    QList<Event> m_events;
};

class TFormEgitimProgramBr : public EditorDialog {
    Q_OBJECT
public:
    TFormEgitimProgramBr(bool selectMode, int id = 0, QWidget *parent = nullptr);
    ~TFormEgitimProgramBr() override;
    Dataset &table() { return m_ds; }
    GridView *grid() const { return m_grid; }
    TYearCalendar *calendar() const { return m_calendar; }
    int selected() const { return m_selected; }
    void listele();
    void onSelect();
    void onNew();
    void onEdit();
    void onDelete();

protected:
    void showEvent(QShowEvent *e) override;

private:
    bool m_selectMode;
    int m_id;
    int m_selected = -1;
    QString m_right;
    Dataset m_ds;
    DatasetModel *m_model = nullptr;
    GridView *m_grid = nullptr;
    TYearCalendar *m_calendar = nullptr;
    QDateTimeEdit *m_from = nullptr, *m_to = nullptr;
    QComboBox *m_training = nullptr, *m_status = nullptr, *m_org = nullptr;
    QPushButton *m_btnSelect = nullptr, *m_btnNew = nullptr, *m_btnEdit = nullptr, *m_btnDelete = nullptr;
};

// The invitation template: text with fields "{Set.FIELD}" of the data sets EgitimProgrami,
// Egitim, Egitmen and EgitimYeri, and a block between "[EgitimKatilim]" and
// "[/EgitimKatilim]" repeated for every participant with fields "{EgitimKatilim.FIELD}".
QString RenderInvitation(const QString &templ, const QMap<QString, QVariantMap> &sets,
                         const QList<QVariantMap> &participants);
QString DefaultInvitationTemplate();
