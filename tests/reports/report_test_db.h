#pragma once
// How the report tests and benchmarks begin: the data module's connections on this run's
// database (its firm schema), the first of them as the main connection, and the test's own rows.
#include "core/db/main_connection.h"
#include "core/dm/data_module.h"
#include "core/runtime/runtime_state.h"
#include "tests/support/test_db.h"

// Opens Database1 (and UniConnection1 when `withUni`) of the data module and makes Database1
// the main connection.
inline PgConnection &OpenReportConnections(bool withUni)
{
    const TestDatabase &t = TestDatabase::instance();
    DM1().Database1().open(t.adminSettings(t.firmSchema()));
    if (withUni) DM1().UniConnection1().open(t.adminSettings(t.firmSchema()));
    SetMainConnection(&DM1().Database1());
    return DM1().Database1();
}

// The connections as above, then `fixture` run on Database1; what RunFixture says, empty when
// every statement ran.
template <size_t N>
QString OpenReportDatabase(const char *const (&fixture)[N], int shown, bool withUni)
{
    return RunFixture(OpenReportConnections(withUni), fixture, shown);
}

// The user the report tests run as: the administrator "admin", of both organisations.
inline void SignInAsReportAdministrator()
{
    CurrentUser = t_user();
    CurrentUser.login = QStringLiteral("admin");
    CurrentUser.u_type = QStringLiteral("A");
    CurrentUser.org_tip = 3;
}
