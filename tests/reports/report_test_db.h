#pragma once
// How the report tests begin: the data module's connections on this run's database (its firm
// schema), the first of them as the main connection, and the test's own rows.
#include "core/db/main_connection.h"
#include "core/dm/data_module.h"
#include "tests/support/test_db.h"

// Opens Database1 (and UniConnection1 when `withUni`) of the data module, makes Database1 the
// main connection and runs `fixture` on it; what RunFixture says, empty when every statement ran.
template <size_t N>
QString OpenReportDatabase(const char *const (&fixture)[N], int shown, bool withUni)
{
    const TestDatabase &t = TestDatabase::instance();
    DM1().Database1().open(t.adminSettings(t.firmSchema()));
    if (withUni) DM1().UniConnection1().open(t.adminSettings(t.firmSchema()));
    SetMainConnection(&DM1().Database1());
    return RunFixture(DM1().Database1(), fixture, shown);
}
