#pragma once
// Entry routines of the maintenance menu and the administration forms it opens.

// Opens (or brings to the front) the single maintenance and support window "BakimForm".
void ShowMaintenanceMenu();
// Opens (or brings to the front) the single dealer master-data window "FormServisler".
void ShowDealerMasterData();
// The general parameters (PARAMET), modal.
void ShowGeneralParameters();
// The company information (FIRKIM), modal.
void ShowCompanyInfo();
// A new dealer synchronisation log window; it frees itself when closed.
void ShowDealerSyncLog();
// The users list with the rights entry, modal; returns the list's result code.
int ShowUsersAndRights();
