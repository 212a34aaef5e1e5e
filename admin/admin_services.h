#pragma once
// Entry routines of the administration and communication subsystem that the main window and
// the other subsystems call. Modes: 0 browse (no "Seç"), 1 select ("Seç" shown, modal).
//
// The generic parameter table PARAMLIST of this subsystem also carries the part list of a
// service campaign: BAYI "ZZ", KEY3 "_SRV_KAMP", KEY2 the campaign number, KEY1 a running
// number, TEXT1 part code, TEXT2 part name, NUM1 price, NUM2 discount %, NUM3 support %.

#include "core/runtime/records.h"

#include <QString>
#include <QVariant>

class QWidget;


// Dealer staff list "BAYİ PERSONELİ KAYITLARI" (ISCIUSTA), modal. Nothing chosen: empty
// BayiKod, KodStr, IlkStr, SonStr and Kod2Str.
TDonPara PickDealerPersonnel(int mode);

// Headquarters departments DEPARTMAN, modal. SorguInt holds the chosen DEPT_ID; -1 when
// nothing chosen.
TSorgu PickDepartment(int mode);

// Headquarters duties GOREV, modal. SorguInt holds the chosen TASK_ID; -1 when nothing chosen.
TSorgu PickHqDuty(int mode);

// Headquarters personnel "PERSONEL KAYITLARI" (PERSONEL). A person id above 0 opens that
// person's edit form directly and returns nothing chosen. Otherwise modal; a pick gives
// SorguInt = PERS_ID, Ad = PERS_NAME, sec1 = PERS_ORG. SorguInt -1 when nothing chosen.
TSorgu PickHqPersonnel(int mode, int personId);
// The administration program's form of PickHqPersonnel: a person id opens that person's card
// whether the person is active or not.
TSorgu PickHqPersonnelAnyState(int mode, int personId);

// Trainers EGITMEN (id 0 = the list), modal. SorguInt -1 when nothing chosen.
TSorgu PickTrainer(int mode, int trainerId);

// Training catalogue EGITIM (id 0 = the list), modal. SorguInt -1 when nothing chosen.
TSorgu PickTraining(int mode, int trainingId);

// Training locations EGITIMYER (id 0 = the list), modal. SorguInt -1 when nothing chosen.
TSorgu PickTrainingLocation(int mode, int locationId);

// Training programmes EGITIMPR (id 0 = the list), modal. SorguInt -1 when nothing chosen.
TSorgu PickTrainingProgramme(int mode, int programmeId);

// The change history of one record of a table kind, non-modal; needs u_type "A" or "S".
// A null, empty or "0" key shows every record of the kind.
void ShowChangeHistory(const QString &tableKind, const QVariant &key);

// Single window "FormBayiMsgList": dealer messages.
void ShowDealerMessages();

// The dealer organisation chart, modal.
void ShowDealerOrgChart();

// Documents form "Dökümanlar" for the attachments of one record (BINDOC rows of DOC_GRP
// `module` and DOC_REF_ID `reference`), modal. Returns the ROW_ID of the chosen or added
// document when closed with OK, else 0. Module 113 shows no form (see the subsystem).
int ShowDocuments(int module, const QVariant &reference, int documentId, int subType);

// The generic Excel import, modal; a non-empty table name fixes the target table.
void ShowExcelImport(const QString &tableName);

// Single window "FormMesajBr": online calls. Returns -1.
int ShowOnlineCalls(int mode);

// Parameter list editor PARAMLIST of one kind, modal; kinds 5 and 7 are checked against the
// user's rights ("Yetkiniz Yok!"). Returns the chosen row's id on OK, else -1.
int ShowParameterList(int listKind, int mode);

// The criteria dialog "PDKS Rapor" of the two attendance reports; GeriDon '0' when cancelled.
TSorgu GetPdksReportCriteria();
// The attendance efficiency report "AYLIK PDKS PERSONEL VERİMLİLİK RAPORU" for the criteria,
// modal; "Hareket Bilgisi Yok" when there are no rows.
void ShowPdksEfficiencyReport(const TSorgu &criteria);
// The workshop capacity report "AYLIK KAPASİTE RAPORU", the same way.
void PdksKapasite(const TSorgu &criteria);

// Single window "FormPersonelListeler": the dealers' staff list and personnel efficiency reports.
void ShowPersonnelLists();
// The same window, found or created, not yet shown.
QWidget *PersonnelListsWindow();

// A new personnel turnover report window "Personel Sirkülasyon Raporu", non-modal.
void ShowPersonnelTurnoverReport();

// SMS form "Kısa Mesaj Yollama" for one contact, modal; needs `diger12` "E". The message is
// cut to 160 characters. Reports nothing back.
void ShowSmsForContact(const QString &name, const QString &phone1, const QString &phone2, const QString &phone3,
                       const QString &phone4, const QString &message);

// A new training programme report window, non-modal.
void ShowTrainingProgrammeReport();

// A new personnel training status report window "Personel Eğitim Durum Raporu", non-modal.
void ShowTrainingStatusReport();

// Single window "FormMMAktar": vehicle allocation and status import.
void ShowVehicleStatusImport();

// The version log VERSIONLOG; does nothing unless u_type is "A".
void ShowVersionLog();
