#pragma once
// The letterhead of the part request forms: the sender locations of the organisation (their
// caption in "Sevk Adresi" and their address block) and the organisations' logo texts, from
// the installation settings ([WarrantyStore] Sender1..3 Caption, Name, Street, City, Phone;
// LogoAutomotive, LogoBus), demo values when not set.
#include <QString>
#include <QStringList>
#include <QVector>

struct WarrantySender {
    QString caption;
    QStringList lines;   // name, street, city, telephone
};
QVector<WarrantySender> WarrantySenders();
// The logo text of an organisation: 2 the bus organisation, anything else the automotive one.
QString WarrantyLogo(int organisation);
