/*
 * Builds the sender blocks and the logo text by asking the installation settings for each piece,
 * with a built-in default handed in beside the key. Nothing is kept between calls, so each call
 * asks the settings again.
 */
#include "core/print/letterhead.h"

#include "core/startup/installation_settings.h"

using namespace Qt::StringLiterals;

namespace {

// The key is put together from the prefix, the number and the field name: n = 2 with "City" asks
// for "WarrantyStore/Sender2City". The numbers start at 1 while the default lists start at 0,
// hence the i + 1 at the calls.
QString warrantySenderSetting(int n, const char *key, const QString &def)
{
    return Installation::iniValue(u"WarrantyStore/Sender"_s + QString::number(n) + QLatin1String(key), def);
}

}   // namespace

QVector<WarrantySender> WarrantySenders()
{
    // Demo values; an installation names its own locations in its settings.
    const QStringList captions{u"Genel Müdürlük"_s, u"Fabrika 1"_s, u"Fabrika 2"_s};
    const QStringList names{u"NORVA OTOMOTİV A.Ş. GENEL MÜDÜRLÜK"_s, u"NORVA OTOMOTİV FABRİKA 1"_s,
                            u"NORVA OTOBÜS FABRİKA 2"_s};
    const QStringList streets{u"Barbaros Bulvarı No: 12"_s, u"Organize Sanayi Bölgesi 3. Cadde No: 5"_s,
                              u"Otobüs Fabrikası Yolu No: 1"_s};
    const QStringList cities{u"34353 Beşiktaş / İSTANBUL"_s, u"16140 Nilüfer / BURSA"_s, u"06935 Sincan / ANKARA"_s};
    const QStringList phones{u"Tel: 0212 555 10 00"_s, u"Tel: 0224 555 20 00"_s, u"Tel: 0312 555 30 00"_s};
    QVector<WarrantySender> out;
    for (int i = 0; i < 3; ++i)
        out.append({warrantySenderSetting(i + 1, "Caption", captions[i]),
                    {warrantySenderSetting(i + 1, "Name", names[i]), warrantySenderSetting(i + 1, "Street", streets[i]),
                     warrantySenderSetting(i + 1, "City", cities[i]), warrantySenderSetting(i + 1, "Phone", phones[i])}});
    return out;
}

QString WarrantyLogo(int organisation)
{
    return organisation == 2 ? Installation::iniValue(u"WarrantyStore/LogoBus"_s, u"NORVA OTOBÜS"_s)
                             : Installation::iniValue(u"WarrantyStore/LogoAutomotive"_s, u"NORVA OTOMOTİV"_s);
}
