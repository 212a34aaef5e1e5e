#pragma once
// The administrator of the main window's tests: every module right that the command table
// asks for, both organisations.
#include "core/runtime/runtime_state.h"

inline t_user CommandTestAdministrator()
{
    using namespace Qt::StringLiterals;
    t_user u;
    u.login = u"admin"_s;
    u.name = u"Sistem Yöneticisi"_s;
    u.u_type = u"A"_s;
    for (QString *letter : {&u.satis, &u.al_sip, &u.stok, &u.maliyet, &u.arac_al, &u.arac_sat, &u.isemri,
                            &u.dispoz, &u.claim, &u.depo_stok, &u.personel, &u.exper, &u.frtfct, &u.parametre,
                            &u.dov_kur, &u.diger03, &u.diger04, &u.diger05, &u.diger06, &u.diger07, &u.diger09,
                            &u.diger14, &u.diger16, &u.diger18, &u.diger20, &u.diger22, &u.frt_fiyat, &u.ser_stok})
        *letter = u"Y"_s;
    u.diger12 = u.diger13 = u"E"_s;
    u.diger17 = u.diger19 = u"T"_s;
    u.diger21 = u"H"_s;
    u.org_tip = 3;
    return u;
}
