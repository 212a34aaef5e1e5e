#pragma once
// Report rights by report number (table RAPPER: LOGIN_NAME, RAPOR_NO, YETKI > 0 allows).

class PgConnection;

// True when CurrentUser may run the report; no row or a null counts as no right. With
// warn = 1 a refusal shows "Yetkiniz yok!". Server errors reach the caller (DbError).
bool CheckReportRight(int reportNo, int warn = 0);
bool CheckReportRight(PgConnection &connection, int reportNo, int warn = 0);
