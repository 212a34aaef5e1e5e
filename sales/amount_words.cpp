#include "sales/sales_services.h"

#include <cmath>

namespace {

const char *const kUnits[] = {"", "BİR", "İKİ", "ÜÇ", "DÖRT", "BEŞ", "ALTI", "YEDİ", "SEKİZ", "DOKUZ"};
const char *const kTens[] = {"", "ON", "YİRMİ", "OTUZ", "KIRK", "ELLİ", "ALTMIŞ", "YETMİŞ", "SEKSEN", "DOKSAN"};
// The scale word of each group of three digits, counted from the right.
const char *const kScales[] = {"", "BİN", "MİLYON", "MİLYAR", "TRİLYON", "KATRİLYON"};
constexpr qint64 kLimit = 1000000000000000000LL;   // 19 digits and more are out of range

} // namespace

QString AmountToWords(qint64 amount)
{
    if (amount <= 0 || amount >= kLimit) return {};
    int groups[6] = {};
    for (int i = 0; amount > 0; ++i, amount /= 1000) groups[i] = int(amount % 1000);
    QString words;
    for (int i = 5; i >= 0; --i) {
        const int g = groups[i];
        if (g == 0) continue;
        // A thousands group of one reads "BİN", never "BİRBİN".
        if (!(i == 1 && g == 1)) {
            const int h = g / 100, t = g / 10 % 10, u = g % 10;
            if (h > 1) words += QString::fromUtf8(kUnits[h]);
            if (h > 0) words += QStringLiteral("YÜZ");
            words += QString::fromUtf8(kTens[t]) + QString::fromUtf8(kUnits[u]);
        }
        words += QString::fromUtf8(kScales[i]);
    }
    return words;
}

QString AmountToWords(double amount)
{
    if (!std::isfinite(amount)) return {};
    const double whole = std::round(amount);   // halves away from zero
    if (whole <= 0 || whole >= double(kLimit)) return {};
    return AmountToWords(qint64(whole));
}
