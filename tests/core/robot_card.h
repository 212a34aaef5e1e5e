/*
 * Loads one card row and its lines from the server into two datasets, which the editors and the
 * grid then show and change. CreateRobotTables() has to run before a RobotCard is built, because
 * the constructor queries the tables at once and the Org. combo takes its choices from the value
 * list put there. Edits wait in the datasets until the Kaydet button posts them, and the close
 * rule covers both datasets.
 */
#pragma once
// A small form over a real table for the robot's tests: a row of TRB_KART with every kind of
// bound editor, and its TRB_SATIR lines in an editable grid. CreateRobotTables() makes the
// tables with row 1 and its two lines.
#include "core/data/value_lists.h"
#include "core/db/dataset.h"
#include "core/db/pg_connection.h"
#include "core/forms/editor_form.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_cursor.h"
#include "core/grid/grid_view.h"
#include "core/ui/data_editors.h"

#include <QFormLayout>

// Drops both tables first, so each call starts from the same data whatever an earlier test saved.
// The serial starts anew with its table, giving the two lines S_ID 1 and 2.
inline void CreateRobotTables(PgConnection &db)
{
    ValueLists::instance().put(QStringLiteral("cxTstRobotOrg"),
                               ValueLists::pairs({{1, QStringLiteral("Otomotiv")}, {2, QStringLiteral("Otobüs")}, {3, QStringLiteral("Kamyon")}}));
    db.execScript(QStringLiteral(
        "DROP TABLE IF EXISTS TRB_SATIR; DROP TABLE IF EXISTS TRB_KART;"
        "CREATE TABLE TRB_KART (K_NO integer PRIMARY KEY, K_ADI varchar(30), K_TEL varchar(20), K_ADET integer,"
        "  K_TARIH date, K_ORG smallint, K_AKTIF varchar(1));"
        "CREATE TABLE TRB_SATIR (S_ID serial PRIMARY KEY, K_NO integer, S_TEXT varchar(20), S_MIKTAR double precision);"
        "INSERT INTO TRB_KART VALUES (1, 'NORVA MERKEZ', NULL, 4, NULL, 1, 'H');"
        "INSERT INTO TRB_SATIR (K_NO, S_TEXT, S_MIKTAR) VALUES (1, 'FİLTRE', 2), (1, 'YAĞ', 5);"));
}

// A card of one row with its lines: every kind of bound editor and an editable grid.
class RobotCard : public EditorDialog {
public:
    Dataset head, lines;
    GridView *grid = nullptr;

    explicit RobotCard(int no)
    {
        setObjectName(QStringLiteral("RobotCard"));
        head.setSql(QStringLiteral("SELECT K_NO, K_ADI, K_TEL, K_ADET, K_TARIH, K_ORG, K_AKTIF FROM TRB_KART WHERE K_NO = :K_NO"));
        // K_NO is missing from the SET list, so saving cannot renumber the card; the row is found
        // by its old key.
        head.setModifySql(QStringLiteral("UPDATE TRB_KART SET K_ADI = :K_ADI, K_TEL = :K_TEL, K_ADET = :K_ADET, K_TARIH = :K_TARIH,"
                          " K_ORG = :K_ORG, K_AKTIF = :K_AKTIF WHERE K_NO = :OLD_K_NO"));
        head.setParam(QStringLiteral("K_NO"), no);
        lines.setSql(QStringLiteral("SELECT S_ID, K_NO, S_TEXT, S_MIKTAR FROM TRB_SATIR WHERE K_NO = :K_NO ORDER BY S_ID"));
        lines.setModifySql(QStringLiteral("UPDATE TRB_SATIR SET S_TEXT = :S_TEXT, S_MIKTAR = :S_MIKTAR WHERE S_ID = :OLD_S_ID"));
        lines.setParam(QStringLiteral("K_NO"), no);
        // Both selects filter on K_NO, so the parameter is set before opening. The fields and
        // editors below work on the opened datasets.
        head.open();
        lines.open();
        lines.field(QStringLiteral("S_ID")).setVisible(false);
        lines.field(QStringLiteral("K_NO")).setVisible(false);

        auto *form = new QFormLayout;
        form->addRow(QStringLiteral("Adı"), BoundEditor<DBEdit>(this, "edAdi", &head, "K_ADI"));
        auto *tel = new DBEdit(this);
        tel->setObjectName(QStringLiteral("edTel"));
        // Each 9 demands a digit and the underscore marks an open place. Row 1 has a null K_TEL,
        // so the field starts with no digits.
        tel->setInputMask(QStringLiteral("(999)999 9999;_"));
        tel->setDataBinding(&head, QStringLiteral("K_TEL"));
        form->addRow(QStringLiteral("Telefon"), tel);
        form->addRow(QStringLiteral("Adet"), BoundEditor<DBSpinEdit>(this, "edAdet", &head, "K_ADET"));
        form->addRow(QStringLiteral("Tarih"), BoundEditor<DBDateEdit>(this, "edTarih", &head, "K_TARIH"));
        form->addRow(QStringLiteral("Org."), BoundCombo(this, "cbOrg", &head, "K_ORG", QStringLiteral("cxTstRobotOrg")));
        auto *active = BoundEditor<DBCheckBox>(this, "chAktif", &head, "K_AKTIF");
        active->setText(QStringLiteral("Aktif"));
        // The column holds a letter, not a boolean: row 1 starts with 'H', the second of the two
        // values.
        active->setValues(QStringLiteral("E"), QStringLiteral("H"));
        form->addRow(QString(), active);
        contentLayout()->addLayout(form);

        grid = new GridView(this, QStringLiteral("GridSatir"));
        auto *model = new DatasetModel(&lines, grid);
        model->setEditable(true);
        grid->setModel(model);
        grid->setEditable(true);
        LinkGridCursor(grid, &lines);
        contentLayout()->addWidget(grid);

        addButton("btnKaydet", QStringLiteral("&Kaydet"), [this] {
            // A dataset without an edit in progress is skipped, so pressing Kaydet on an unchanged
            // card posts nothing. The lines go before the head.
            for (Dataset *d : {&lines, &head})
                if (d->isEditing()) d->post();
        });
        addCloseButton();
        setCloseRule(AskToSaveUnsaved({&head, &lines}));
        resize(520, 420);
    }
};
