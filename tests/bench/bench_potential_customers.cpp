// Times the potential customer list (1000 rows at most) with each filter group over 300 000
// prospects, 900 000 follow-up files and 2 000 000 calls, and the service customer pool over
// 200 000 rows, each against a bare libpq fetch of the same statement with the same values, to
// the list's first screen (the median of five rounds or more), and states the heap held per row. The
// first argument scales the row counts (1.0 = the sizes above).
#include "tests/support/test_registry.h"
#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "sales/customer_pool.h"
#include "sales/potential_customer_list.h"
#include "tests/bench/bench_support.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_db.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLineEdit>
#include <cstdio>
#include <functional>
#include <unistd.h>

namespace {

// The values of the list's statement in the order the bare fetch binds them.
QList<QByteArray> boundValues(const QString &sql, const QVariantMap &params)
{
    QList<QByteArray> out;
    // The values follow the order of the names in the parsed statement, not the alphabetical order
    // of the map, since the bare fetch takes them by position. A name missing from the map gives
    // an invalid QVariant and so an empty text.
    for (const QString &name : parseStatement(sql).names) {
        const QVariant v = params.value(name);
        // A QDateTime is written out with a space between date and time and without milliseconds,
        // so 14:07:09.250 is passed as 14:07:09. Other types, a plain QDate among them, go through
        // QVariant's own text form.
        out << (v.typeId() == QMetaType::QDateTime ? v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8()
                                                    : v.toString().toUtf8());
    }
    return out;
}

// The dataset's own record count is printed beside r.rows, so a difference between the two shows
// in the output.
void report(const char *what, const ListTiming &r, int listed)
{
    // A bare time of zero prints a ratio of 0.00 instead of dividing by it, and no rows print 0
    // bytes. A list time of 12.0 ms against 8.0 ms bare gives 1.50.
    std::printf("%-44s rows %5d (list %5d)  bare libpq %7.1f ms  list %7.1f ms  ratio %.2f  heap %.0f bytes/row\n", what,
                r.rows, listed, r.bareMs, r.listMs, r.bareMs > 0 ? r.listMs / r.bareMs : 0.0,
                r.rows > 0 ? double(r.heap) / r.rows : 0.0);
}

// The list opened once, then timed against the bare fetch of the statement it then runs.
ListTiming measure(const std::function<void()> &open, const std::function<QString()> &sql,
                   const std::function<QList<QByteArray>()> &values, Dataset *d, GridView *g, PgConnection &db)
{
    // This open is not timed. It applies the current filter first, so that the statement and
    // values read on the next line belong to this filter and not to an earlier one.
    open();
    // The statement and its values are read once and stay fixed for the timing, while the close
    // and open callbacks are handed over to be run again. C++ does not fix the order in which
    // arguments are evaluated, so sql() and values() must not depend on each other.
    return timeListOpen(db, sql(), values(), [d] { d->close(); }, open, g->sourceModel());
}

} // namespace

// Generated keys start above fixed bases, and the deletes at the end go by the same bases, so a
// base must be changed in both places. File g belongs to prospect g / 3: g = 7 gives file 1000007
// of prospect 100002, with the dealer at position 1 + 2 % 5 = 3, the one that prospect was given.
// Calls wrap over the files through 3 + g % F, which stays within the files' range of 3 to F + 2.
VELMORA_TEST_ENTRY_POINT
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    VelmoraApplication app(argc, argv);
    const double scale = argc > 1 ? atof(argv[1]) : 1.0;
    const int prospects = int(300000 * scale), files = int(900000 * scale), calls = int(2000000 * scale),
              pool = int(200000 * scale);
    PgConnection db;
    db.open(TestDatabase::instance().adminSettings(TestDatabase::instance().firmSchema()));
    SetMainConnection(&db);
    CurrentUser.login = QStringLiteral("bench");
    CurrentUser.u_type = QStringLiteral("A");
    CurrentUser.arac_sat = QStringLiteral("Y");
    ScriptedUiScope ui;

    QElapsedTimer load;
    load.start();
    // Prospects spread over the five demo dealers, three files each, calls on the files (a
    // third of them not held).
    db.exec(QStringLiteral(
                "INSERT INTO POTANMUS (PM_BAYI, PM_NO, PM_TRH, PM_PER, PM_CINSIYET, PM_AD, PM_YETAD, PM_YETSOY, PM_IL, PM_SEMT,"
                " PM_TEL1, PM_ORG_TIP, PM_MUS_TIP, MEVCUTPARK)"
                " SELECT (ARRAY['0000600210','0000600225','0000600301','0000600318','0000600400'])[1 + g % 5], 100000 + g,"
                " now() - (g % 900) * interval '1 day', 'S1', (ARRAY['E','K','F'])[1 + g % 3],"
                " (ARRAY['Ayşe','Mehmet','Çağla','İsmail','Şükrü','Gönül','José','Işıl'])[1 + g % 8] || ' '"
                " || (ARRAY['Yılmaz','Öztürk','Çelik','Şahin','Doğan','Kılıç','Aydın','Erdoğan'])[1 + (g / 8) % 8] || ' ' || g,"
                " 'Yetkili' || (g % 97), 'Soyad' || (g % 89),"
                " (ARRAY['İZMİR','ANKARA','BURSA','KONYA','İSTANBUL'])[1 + (g / 5) % 5],"
                " (ARRAY['Bornova','Çankaya','Nilüfer','Selçuklu','Kadıköy'])[1 + (g / 5) % 5], '(232) 455-' || (1000 + g % 9000),"
                " 1 + g % 2, g % 3, g % 40 FROM generate_series(1, :N) g ON CONFLICT DO NOTHING"),
            {{QStringLiteral("N"), prospects}});
    db.exec(QStringLiteral("INSERT INTO POTANDOSYA (PD_BAYI, PD_NO, PM_NO, SIRA_NO, PD_TIP, PD_ORG_TIP, PD_TARIH, PD_ANAMODEL1)"
                           " SELECT (ARRAY['0000600210','0000600225','0000600301','0000600318','0000600400'])[1 + (g / 3) % 5],"
                           " 1000000 + g, 100000 + g / 3, g % 3, 1 + g % 5, 1 + (g / 3) % 2, now() - (g % 1200) * interval '1 day',"
                           " (ARRAY['CITY','CARGO','TOURLINE'])[1 + g % 3] FROM generate_series(3, :N + 2) g ON CONFLICT DO NOTHING"),
            {{QStringLiteral("N"), files}});
    db.exec(QStringLiteral("INSERT INTO POTANARA (BAYI, PM_NO, PD_NO, TARIH, ARANDI, ARA_TRH, ARA_NEDEN)"
                           " SELECT (ARRAY['0000600210','0000600225','0000600301','0000600318','0000600400'])[1 + (f / 3) % 5],"
                           " 100000 + f / 3, 1000000 + f, now() - (g % 700) * interval '1 day', CASE WHEN g % 3 = 0 THEN 'H' ELSE 'E' END,"
                           " now() - (g % 700) * interval '1 day', 1 FROM (SELECT g, 3 + (g % :F) AS f FROM generate_series(1, :N) g) s"),
            {{QStringLiteral("N"), calls}, {QStringLiteral("F"), files}});
    db.exec(QStringLiteral("INSERT INTO PMSERVIS (PM_ID, PM_TIP, BAYI_KOD, SASE_NO, PLAKA_NO, MODEL_KOD, PM_AD, PM_IL, PM_TEL1,"
                           " SON_GELIS_TRH, SON_GELIS_KM) SELECT 1000000 + g, 0, '0000600210', 'BNCH' || g, '35 B ' || g,"
                           " (ARRAY['CITY15','CARGO20','TOUR13'])[1 + g % 3], 'Müşteri ' || g,"
                           " (ARRAY['İZMİR','ANKARA','BURSA'])[1 + g % 3], '(232) 455-1010', now() - (g % 500) * interval '1 day',"
                           " g * 3 FROM generate_series(1, :N) g"),
            {{QStringLiteral("N"), pool}});
    db.exec(QStringLiteral("INSERT INTO PMSERVISARA (PM_ID, ARAMA_ID, INS_BAYI, INS_DATE, ARAMA_SEKLI, ARAMA_STATU)"
                           " SELECT 1000000 + g, 1, '0000600210', now(), 'T', 1 FROM generate_series(1, :N, 2) g"),
            {{QStringLiteral("N"), pool}});
    db.execScript(QStringLiteral("ANALYZE POTANMUS; ANALYZE POTANDOSYA; ANALYZE POTANARA; ANALYZE PMSERVIS; ANALYZE PMSERVISARA;"));
    std::printf("loaded %d prospects, %d files, %d calls, %d pool rows in %.0f s\n", prospects, files, calls, pool,
                load.elapsed() / 1000.0);

    TFormPotMusBr list;
    list.show();
    list.openList();
    const auto sql = [&] { return list.statement(); };
    const auto values = [&] { return boundValues(list.statement(), list.parameters()); };
    struct Group {
        const char *name;
        // Only fills in the controls; the list is opened later, through measure().
        std::function<void()> set;
    };
    auto clear = [&] {
        list.edMusteriAdi->clear();
        list.edYetkiliAdi->clear();
        list.edBayiKod->clear();
        list.cxIl->setCurrentIndex(0);
        list.edIlce->clear();
        list.cxTakipModel->setCurrentIndex(0);
        // A QDateEdit always holds a date, so these go back to their minimum instead of being
        // emptied.
        for (QDateEdit *d : {list.dtTakipBas, list.dtTakipBit, list.dtGorusmeBas, list.dtGorusmeBit}) d->setDate(d->minimumDate());
        // Comes last, so the handler finds the controls already reset.
        list.btnFiltreKaldirClick();
    };
    const QDate today = QDate::currentDate();
    const Group groups[] = {
        {"no condition", [&] {}},
        {"name contains (accents ignored)", [&] { list.edMusteriAdi->setText(QStringLiteral("sahin")); }},
        {"authorised person contains", [&] { list.edYetkiliAdi->setText(QStringLiteral("soyad1")); }},
        {"dealer", [&] { list.edBayiKod->setText(QStringLiteral("0000600301")); }},
        {"city and district", [&] {
             // City and district are generated from the same index, (g / 5) % 5, so BURSA goes
             // with Nilüfer: g = 10 gives index 2, the third entry of both arrays. A pair from
             // different positions would match none of the generated prospects.
             list.cxIl->setCurrentText(QStringLiteral("BURSA"));
             list.edIlce->setText(QStringLiteral("Nilüfer"));
         }},
        {"follow-up model and file dates", [&] {
             // Looked up by item data, not by the text shown; findData gives -1 if there is no
             // such entry, which would leave the box without a selection.
             list.cxTakipModel->setCurrentIndex(list.cxTakipModel->findData(QStringLiteral("CARGO")));
             // File dates spread over 1200 days, so this window of 301 days takes about a quarter
             // of them, and with one model in three about a twelfth of the files remain.
             list.dtTakipBas->setDate(today.addDays(-400));
             list.dtTakipBit->setDate(today.addDays(-100));
         }},
        {"held call up to a date", [&] { list.dtGorusmeBit->setDate(today.addDays(-600)); }},
    };
    for (const Group &g : groups) {
        // Without this, conditions would pile up: the district of one group would still narrow the
        // next.
        clear();
        g.set();
        // Must be read after set(). It chooses the route: the two name groups go through
        // nameSearch(), the others through the filter button's handler.
        const bool name = !list.edMusteriAdi->text().isEmpty() || !list.edYetkiliAdi->text().isEmpty();
        // For groups without a name this points to the authorised-person box, but it is then not
        // used.
        QLineEdit *box = list.edMusteriAdi->text().isEmpty() ? list.edYetkiliAdi : list.edMusteriAdi;
        // The lambda holds name and box by reference and runs more than once, all of it before
        // measure() returns, while both still exist.
        const ListTiming r = measure([&] { name ? list.nameSearch(box) : list.btnFiltreleClick(); }, sql, values, list.QPotMus,
                                 list.grid, db);
        report(g.name, r, list.QPotMus->recordCount());
    }

    for (int filter : {0, 2, 1}) {
        auto *f = new TFormSerMusHavuzBr(0);
        f->setkeyfield(QStringLiteral("PM_ID"));
        f->createform(false, false, false, true, false, false);
        // Calls were generated for every second pool row, so with 200 000 rows the called and
        // not-called filters each have 100 000 to find.
        f->cxFiltre->setCurrentIndex(filter);
        const auto poolSql = [&] { return f->TableBr->sql(); };
        // These values are written by hand and must match what the form binds: type 0 is both the
        // constructor argument and the PM_TIP of the generated rows. A parameter added to the
        // form's statement needs an entry here, or the bare fetch gets an empty text for it.
        const auto poolValues = [&] { return boundValues(f->TableBr->sql(), {{QStringLiteral("PM_TIP"), 0}, {QStringLiteral("PM_IL"), QString()}}); };
        const ListTiming r = measure([&] { f->applyFilter(); }, poolSql, poolValues, f->TableBr, f->dbgridbr, db);
        // Indexed by the filter number, not by the loop's position: the loop runs 0, 2, 1, so the
        // called rows are reported before the not-called ones.
        const char *names[] = {"pool, all rows", "pool, not called", "pool, called"};
        // The count is taken before close(), while the form and its dataset are still in use.
        report(names[filter], r, f->TableBr->recordCount());
        f->close();
    }
    std::printf("cores: %ld\n", sysconf(_SC_NPROCESSORS_ONLN));
    db.execScript(QStringLiteral("DELETE FROM POTANARA WHERE PD_NO >= 1000000; DELETE FROM POTANDOSYA WHERE PD_NO >= 1000000;"
                                 " DELETE FROM POTANMUS WHERE PM_NO >= 100000; DELETE FROM PMSERVISARA WHERE PM_ID >= 1000000;"
                                 " DELETE FROM PMSERVIS WHERE PM_ID >= 1000000;"));
    SetMainConnection(nullptr);
    return 0;
}
