// The three printouts of a fleet sales document: the offer letter (type 1), the order form
// (type 2) and the proforma invoice (type 3). Printed line amounts are the quantity times the
// row's per-vehicle values and printed totals are the sums of the printed lines; the header
// totals the dealers' side stored are not printed. The memos print as their plain text.
#include "sales/fleet_offers.h"

#include "core/db/main_connection.h"
#include "core/print/report_print.h"
#include "core/startup/installation_settings.h"
#include "core/text/rtf_text.h"

#include <QLocale>

namespace fleet_offer_print {

// Uses Turkish separators whatever the system locale is: 1234567.5 becomes 1.234.567,50. Rounding
// happens only in this text; the layouts add up the unrounded values.
QString money(double v) { return QLocale(QLocale::Turkish).toString(v, 'f', 2); }

// A null or unreadable date gives an empty string, and the caller decides whether a dash should
// stand in its place.
QString dateText(const QVariant &v)
{
    return v.isNull() || !v.toDateTime().isValid() ? QString() : v.toDateTime().toString(QStringLiteral("dd.MM.yyyy"));
}

// A value made only of blanks counts as empty, so a caption is followed by a dash and not by a
// gap.
QString orDash(const QString &s) { return s.trimmed().isEmpty() ? QStringLiteral("-") : s.trimmed(); }

// What readOffer has read for one document, for the three layouts to work from. A key that is not
// present reads as an empty value, which is how a missing dealer or personnel record shows up in
// print.
struct OfferData {
    // The keys are column names in upper case, as rowMap writes them. Despite its name, model
    // holds the representative's REP_TEL and REP_EMAIL.
    QVariantMap head, dealer, model;
    // One map per vehicle line in SIRA_NO order, with the technical data of its model already
    // joined in.
    QList<QVariantMap> rows;
    QHash<QString, QVariantMap> models;   // technical data by model code
    QString representative;               // the creating dealer personnel's name
};

// PostgreSQL folds unquoted names to lower case while the lookups here use upper case, hence the
// conversion. When two columns share a name the later one wins, so in the line query a column
// taken from MODEL would replace one of the same name from SATISTEKD.
QVariantMap rowMap(const PgResult &r, int row)
{
    QVariantMap m;
    for (int c = 0; c < r.columnCount(); ++c) m.insert(r.columns()[c].name.toUpper(), r.value(row, c));
    return m;
}

// Returns false only when the document itself does not exist. A missing dealer, personnel record
// or vehicle line leaves its part empty and the document still prints. The lines are appended, so
// d has to be a fresh object.
bool readOffer(int id, OfferData &d)
{
    PgConnection &c = MainConnection();
    const QVariantMap p{{QStringLiteral("ID"), id}};
    const PgResult h = c.exec(QStringLiteral("SELECT * FROM SATISTEKM WHERE TEK_ID = :ID"), p);
    if (h.rowCount() == 0) return false;
    d.head = rowMap(h, 0);
    const QVariantMap dp{{QStringLiteral("B"), d.head.value(QStringLiteral("TEK_BAYI")).toString()}};
    const PgResult s = c.exec(QStringLiteral("SELECT SER_KOD, SER_ADI, SEHIR, BOLGE FROM SERVISLR WHERE SER_KOD = :B"), dp);
    if (s.rowCount() > 0) d.dealer = rowMap(s, 0);
    // The creator is identified by dealer code and personnel code together. When no such person
    // exists at that dealer, the name, telephone and e-mail stay empty on the printout.
    const PgResult pers = c.exec(QStringLiteral("SELECT ISCI_ADI, GOREVI, TEL1, EMAIL FROM ISCIUSTA WHERE SERVIS_KOD = :B AND ISCI_KOD = :K"),
                                 {{QStringLiteral("B"), dp.value(QStringLiteral("B"))},
                                  {QStringLiteral("K"), d.head.value(QStringLiteral("TEK_INS_USER")).toString().trimmed()}});
    if (pers.rowCount() > 0) {
        d.representative = pers.value(0, 0).toString().trimmed();
        // Values are taken by position in the SELECT above, 2 being TEL1 and 3 EMAIL, so a
        // reordered select list would change what is printed.
        d.model.insert(QStringLiteral("REP_TEL"), pers.value(0, 2));
        d.model.insert(QStringLiteral("REP_EMAIL"), pers.value(0, 3));
    }
    // The left joins keep a vehicle line whose model code is not in MODEL; it prints without
    // technical data. The type name hangs on the MODEL row and is then missing as well.
    const PgResult rows = c.exec(QStringLiteral("SELECT D.*, M.MARKA, M.ARC_MODEL_ADI, M.MOTOR_HACIM, M.MOTOR_GUC, M.VITES,"
                                                " M.SANZIMAN_TIPI, M.YAKIT_TIPI, M.OTURMA_YERI, M.BOY, M.EN, M.YUKSEKLIK, M.AGIRLIK,"
                                                " T.MODEL_AD AS TIP_ADI FROM SATISTEKD D LEFT JOIN MODEL M ON M.ARC_MODEL_KODU = D.MODEL_KOD"
                                                " LEFT JOIN MODELKOD T ON T.MODEL_KOD = M.MODEL WHERE D.TEK_NO = :ID ORDER BY D.SIRA_NO"),
                                 p);
    for (int i = 0; i < rows.rowCount(); ++i) d.rows << rowMap(rows, i);
    return true;
}

// An unknown column gives an empty string and no error, so a misspelt name shows only as a blank
// in the printout. The same holds for rowText.
QString headText(const OfferData &d, const char *col) { return d.head.value(QLatin1String(col)).toString().trimmed(); }
// Null, missing and unreadable values count as 0, so a line without a price adds nothing to a
// total.
double rowNum(const QVariantMap &r, const char *col) { return r.value(QLatin1String(col)).toDouble(); }
QString rowText(const QVariantMap &r, const char *col) { return r.value(QLatin1String(col)).toString().trimmed(); }

// The model's technical data as "name: value" lines, the empty ones left out.
QStringList features(const QVariantMap &r)
{
    // Pairs of column and caption, printed in this order. Only empty text is left out later; a
    // stored 0 still prints.
    const std::pair<const char *, const char *> items[] = {
        {"MOTOR_HACIM", "Motor Hacmi"}, {"MOTOR_GUC", "Motor Gücü"},     {"VITES", "Vites"},
        {"SANZIMAN_TIPI", "Şanzıman"},  {"YAKIT_TIPI", "Yakıt Tipi"},     {"OTURMA_YERI", "Oturma Yeri"},
        {"BOY", "Boy"},                 {"EN", "En"},                     {"YUKSEKLIK", "Yükseklik"},
        {"AGIRLIK", "Ağırlık"}};
    QStringList out;
    for (const auto &[col, caption] : items) {
        const QString v = rowText(r, col);
        if (!v.isEmpty()) out << QString::fromUtf8(caption) + QStringLiteral(": ") + v;
    }
    return out;
}

QString customerBlock(const OfferData &d)
{
    // District and city share a line, and the trimming there matters: with both empty a single
    // blank would remain, which the removal below does not catch.
    QStringList l{headText(d, "TEK_MUS_AD1"), headText(d, "TEK_MUS_AD2"), headText(d, "TEK_MUS_ADRES1"), headText(d, "TEK_MUS_ADRES2"),
                  QString(headText(d, "TEK_MUS_SEMT") + u' ' + headText(d, "TEK_MUS_IL")).trimmed(),
                  QStringLiteral("Yetkili: ") + headText(d, "TEK_MUS_KISI"),
                  QStringLiteral("Tel: ") + headText(d, "TEK_MUS_TEL1") + u' ' + headText(d, "TEK_MUS_TEL3"),
                  QStringLiteral("e-mail: ") + headText(d, "TEK_MUS_EMAIL"),
                  QStringLiteral("V.D.: ") + headText(d, "TEK_MUS_VD") + QStringLiteral("  V.N.: ") + headText(d, "TEK_MUS_VNO")};
    // Only the name, address and place lines can be empty here. Those with a fixed caption, such
    // as "Yetkili: ", stay even without a value.
    l.removeAll(QString());
    return l.join(u'\n');
}

QString dealerName(const OfferData &d) { return d.dealer.value(QStringLiteral("SER_ADI")).toString().trimmed(); }

QString sellerName(const OfferData &d)
{
    // With the commission field at 1 the distributor is named as the seller, in all other cases
    // the dealer. representativeName tests the same field, so the two must change together.
    return headText(d, "TEK_KOMISYON") == QLatin1String("1") ? Installation::distributorLegalName() : dealerName(d);
}

QString representativeName(const OfferData &d)
{
    // When the distributor takes the seller's place in the order form, the dealer is named after
    // the representative, separated by a slash.
    return headText(d, "TEK_KOMISYON") == QLatin1String("1") ? d.representative + u'/' + dealerName(d) : d.representative;
}

// The additional text with every "<TEK_GECER_TRH>" replaced in its visible text.
QString extraText(const OfferData &d)
{
    // The marker is replaced after the conversion, because formatting codes in the RTF source may
    // split it. Without a validity date it is replaced by nothing.
    return RtfToPlainText(d.head.value(QStringLiteral("TEK_EK")).toString())
        .replace(QStringLiteral("<TEK_GECER_TRH>"), dateText(d.head.value(QStringLiteral("TEK_GECER_TRH"))));
}

// A text line by line, long lines broken at blanks so that they fit the page.
void textLines(PrintDocument &doc, const QString &text, int width = 105)
{
    // The width is a number of characters, not a measured length, so it has to suit the font size
    // of the calling layout.
    for (const QString &line : text.split(u'\n')) {
        QString rest = line;
        // The test stands at the end so that an empty line still produces a band, holding one
        // blank, and the paragraphs of a memo keep their distance.
        do {
            qsizetype cut = rest.size();
            if (cut > width) {
                // The search runs backwards from position width, so a part has at most width
                // characters. With width 105 and the last blank at 98, the first 98 characters are
                // printed and the rest is handled in the next round.
                cut = rest.lastIndexOf(u' ', width);
                // A word longer than the line is cut hard at the width. Without this, a result of
                // -1 would make left and mid both return the whole text and the loop would not
                // end.
                if (cut <= 0) cut = width;
            }
            const QString part = rest.left(cut);
            doc.bands << PrintBand(PrintBand::Criteria, 0, part.isEmpty() ? QStringLiteral(" ") : part);
            rest = rest.mid(cut).trimmed();
        } while (!rest.isEmpty());
    }
}

// Lays out the letter in the order in which bands are added: title, the two address blocks, the
// subject text, then features and a small price table for each vehicle, and the grand total with
// the closing text at the end.
PrintDocument offerLetter(const OfferData &d)
{
    PrintDocument doc;
    doc.page.fontPt = 9;
    doc.title = QStringLiteral("FİLO SATIŞ TEKLİFİ");
    doc.bands << PrintBand(PrintBand::Title, 0, doc.title);
    // Blank entries are not removed here as they are in customerBlock, so this block has seven
    // lines whatever is missing.
    const QString dealer = QStringList{dealerName(d), d.dealer.value(QStringLiteral("SEHIR")).toString().trimmed(),
                                       QStringLiteral("Satış Temsilcisi: ") + representativeName(d),
                                       QStringLiteral("Tel: ") + d.model.value(QStringLiteral("REP_TEL")).toString().trimmed(),
                                       QStringLiteral("e-mail: ") + d.model.value(QStringLiteral("REP_EMAIL")).toString().trimmed(),
                                       QStringLiteral("Teklif No: ") + headText(d, "TEK_ID"),
                                       QStringLiteral("Tarih: ") + dateText(d.head.value(QStringLiteral("TEK_INS_DATE")))}
                               .join(u'\n');
    doc.bands << PrintBand(PrintBand::Blocks, 0, {}, {QStringLiteral("Sayın\n") + customerBlock(d), dealer});
    textLines(doc, RtfToPlainText(d.head.value(QStringLiteral("TEK_KONU")).toString()));
    doc.bands << PrintBand(PrintBand::GroupHeader, 0, QStringLiteral("EK-1"));
    doc.bands << PrintBand(PrintBand::GroupHeader, 0, QStringLiteral("A- ÜRÜN ÖZELLİKLERİ"));
    // The price table is a column set of its own: a page that begins with a product's
    // features or the closing text carries no column header over them; one that begins
    // inside the table repeats its captions.
    doc.columnSets = {{{QStringLiteral("Makina Toplam Fiyatı"), 3, Qt::AlignRight},
                       {QStringLiteral("Miktar"), 1, Qt::AlignRight},
                       {QStringLiteral("Toplam Tutar"), 3, Qt::AlignRight}}};
    // Each header, detail and total band of the price table has to go through this, since the
    // index 0 ties it to the one column set above. Their cells must match its three columns in
    // number and order.
    const auto priced = [](PrintBand b) {
        b.columnSet = 0;
        return b;
    };
    double total = 0;
    for (const QVariantMap &r : d.rows) {
        doc.bands << PrintBand(PrintBand::GroupHeader, 1,
                               QStringLiteral("ÜRÜN NO: ") + rowText(r, "SIRA_NO") + QStringLiteral("   ") + rowText(r, "MODEL_KOD")
                                   + QStringLiteral(" ") + rowText(r, "ARC_MODEL_ADI"));
        for (const QString &f : features(r)) doc.bands << PrintBand(PrintBand::Criteria, 0, QStringLiteral("   ") + f);
        doc.bands << priced(PrintBand(PrintBand::ColumnHeader));
        // BIRIM_FYT is the price of one vehicle: 3 vehicles at 1250000 print a line amount of
        // 3.750.000,00, and that product is what goes into the grand total.
        const double qty = rowNum(r, "MIKTAR"), line = qty * rowNum(r, "BIRIM_FYT");
        total += line;
        doc.bands << priced(PrintBand(PrintBand::Detail, 0, {}, {money(rowNum(r, "BIRIM_FYT")), QString::number(qty, 'f', 0), money(line)}));
        textLines(doc, QStringLiteral("Opsiyonel Ekipmanlar: ") + orDash(rowText(r, "EKIPMAN")));
        doc.bands << PrintBand(PrintBand::Criteria, 0, QStringLiteral("Garanti Süresi: -"));
        doc.bands << PrintBand(PrintBand::Criteria, 0, QStringLiteral("Teslim Süresi: -"));
    }
    // The two empty cells move the total into the third column, under the line amounts.
    doc.bands << priced(PrintBand(PrintBand::Summary, 0, QStringLiteral("Genel Toplam"), {QString(), QString(), money(total)}));
    textLines(doc, extraText(d));
    doc.bands << PrintBand(PrintBand::Blocks, 0, {}, {QStringLiteral("Onaylayan\n\n"), QStringLiteral("Müşteri Onayı\n\n")});
    return doc;
}

// Prints seller and buyer, one table of all vehicle lines with wrapped notes under each row, and
// then the payment terms. The prices start from MAL_BEDELI and include VAT, whereas the letter
// uses BIRIM_FYT, so the totals of the two printouts need not be equal.
PrintDocument orderForm(const OfferData &d)
{
    PrintDocument doc;
    doc.page.fontPt = 8;
    doc.title = QStringLiteral("SİPARİŞ FORMU");
    doc.bands << PrintBand(PrintBand::Title, 0, doc.title);
    const QString seller = QStringLiteral("SATICI\n") + sellerName(d) + u'\n' + d.dealer.value(QStringLiteral("SEHIR")).toString().trimmed()
                           + QStringLiteral("\nSATIŞ TEMSİLCİSİ: ") + representativeName(d);
    doc.bands << PrintBand(PrintBand::Blocks, 0, {}, {seller, QStringLiteral("ALICI\n") + customerBlock(d)});
    doc.bands << PrintBand(PrintBand::GroupHeader, 0, QStringLiteral("SİPARİŞ EDİLEN ÜRÜNLER"));
    doc.columns = {{QStringLiteral("Ürün No"), 1.4},
                   {QStringLiteral("Marka ve Model"), 5},
                   {QStringLiteral("Miktar"), 1, Qt::AlignRight},
                   {QStringLiteral("Birim Fiyat (KDV hariç)"), 3, Qt::AlignRight},
                   {QStringLiteral("KDV %"), 1, Qt::AlignRight},
                   {QStringLiteral("Toplam Fiyat (KDV.li)"), 3, Qt::AlignRight}};
    doc.bands << PrintBand(PrintBand::ColumnHeader);
    double total = 0;
    for (const QVariantMap &r : d.rows) {
        const double qty = rowNum(r, "MIKTAR");
        // MAL_BEDELI includes the VAT of one vehicle, and taking KDV_TUTAR off gives the net unit
        // price. With 1200 including 200 of VAT and a quantity of 3, the row shows 1.000,00 as
        // unit price and 3.600,00 as line total.
        const double unit = rowNum(r, "MAL_BEDELI") - rowNum(r, "KDV_TUTAR");
        const double line = qty * rowNum(r, "MAL_BEDELI");
        total += line;
        // The cell holds the make and model; the line joining them with the equipment, which
        // may be long, wraps under the row, as does the line of the model code and type.
        QStringList name{rowText(r, "MARKA"), rowText(r, "ARC_MODEL_ADI")};
        // Keeps a missing make or model from leaving a stray blank in the cell.
        name.removeAll(QString());
        doc.bands << PrintBand(PrintBand::Detail, 0, {},
                               {rowText(r, "SIRA_NO"), name.join(u' '), QString::number(qty, 'f', 0), money(unit),
                                QString::number(rowNum(r, "KDV_ORAN"), 'f', 0), money(line)});
        // Added only after the row has taken its text, so that the equipment stays out of the
        // narrow cell. It may be empty, hence the second removal, which avoids a trailing comma.
        name << rowText(r, "EKIPMAN");
        name.removeAll(QString());
        textLines(doc, QStringLiteral("   ") + name.join(QStringLiteral(", ")), 105);
        textLines(doc,
                  QStringLiteral("   ") + rowText(r, "MODEL_KOD") + QStringLiteral(" - ") + rowText(r, "TIP_ADI")
                      + QStringLiteral("   Opsiyonel Parçalar: ") + orDash(rowText(r, "EKIPMAN")),
                  105);
        const QStringList f = features(r);
        // A model without technical data gets no such line at all, unlike the equipment, for which
        // a dash is printed.
        if (!f.isEmpty()) textLines(doc, QStringLiteral("   Standart Donanım: ") + f.join(QStringLiteral(", ")), 120);
    }
    // Six cells to match the six columns; only the last is filled, so the total stands under the
    // prices including VAT.
    doc.bands << PrintBand(PrintBand::Summary, 0, QStringLiteral("Toplam"), {QString(), QString(), QString(), QString(), QString(), money(total)});
    // Prints one term as a single band without wrapping. Text that may run long goes through
    // textLines instead.
    const auto line = [&doc](const QString &caption, const QString &value) {
        doc.bands << PrintBand(PrintBand::Criteria, 0, caption + QStringLiteral(": ") + value);
    };
    line(QStringLiteral("Teslim Tarihi"), QStringLiteral("-"));
    // orDash also trims, so when neither dealer name nor city is known the blank between them
    // disappears and a dash is printed.
    line(QStringLiteral("Teslim Yeri"), orDash(dealerName(d) + u' ' + d.dealer.value(QStringLiteral("SEHIR")).toString().trimmed()));
    line(QStringLiteral("Nakliye ve Sigorta"), QStringLiteral("-"));
    // The amount beside the payment method is TEK_TUTAR from the header, not the total added up
    // from the lines above.
    line(QStringLiteral("Satış ve Ödeme Şekli"), OfferPaymentText(d.head.value(QStringLiteral("TEK_ODEMETIP"))) + QStringLiteral("  ")
                                                   + money(d.head.value(QStringLiteral("TEK_TUTAR")).toDouble()) + u' ' + headText(d, "TEK_DOVIZ"));
    // An amount that was not entered prints as 0,00 and a missing date as nothing. The same goes
    // for the down payment and the balance below.
    line(QStringLiteral("Kapora ve Tarihi"), money(d.head.value(QStringLiteral("TEK_KAP_TUT")).toDouble()) + QStringLiteral("  ")
                                               + dateText(d.head.value(QStringLiteral("TEK_KAP_TRH"))));
    line(QStringLiteral("Peşinat ve Tarihi"), money(d.head.value(QStringLiteral("TEK_PES_TUT")).toDouble()) + QStringLiteral("  ")
                                                + dateText(d.head.value(QStringLiteral("TEK_PES_TRH"))));
    line(QStringLiteral("Bakiye Borç"), money(d.head.value(QStringLiteral("TEK_BAKIYE")).toDouble()) + QStringLiteral("  ")
                                          + dateText(d.head.value(QStringLiteral("TEK_BAK_TRH"))));
    line(QStringLiteral("Ödeme Planı"), headText(d, "TEK_TAKSIT_ADET").isEmpty() ? QStringLiteral("-")
                                                                                  : headText(d, "TEK_TAKSIT_ADET") + QStringLiteral(" taksit"));
    // The leasing firm only when one was chosen: 0 names none.
    if (d.head.value(QStringLiteral("TEK_ODEMETIP")).toInt() == 2 && d.head.value(QStringLiteral("TEK_LEASING_ID")).toInt() > 0)
        doc.bands << PrintBand(PrintBand::Criteria, 0, QStringLiteral("Leasing Firması : ") + headText(d, "TEK_LEASING_ID"));
    line(QStringLiteral("Verilecek Teminatlar"), OfferSecuritiesText(headText(d, "TEK_TEMINATLAR")));
    textLines(doc, extraText(d));
    return doc;
}

// Prints the lines at prices converted with the document's own rate, followed by the fixed
// conditions and the additional text.
PrintDocument proforma(const OfferData &d)
{
    PrintDocument doc;
    doc.page.fontPt = 9;
    doc.title = QStringLiteral("PROFORMA FATURA");
    doc.bands << PrintBand(PrintBand::Title, 0, doc.title);
    doc.bands << PrintBand(PrintBand::Blocks, 0, {},
                           {customerBlock(d), QStringLiteral("Proforma No: ") + headText(d, "TEK_ID") + QStringLiteral("\nTarih: ")
                                                  + dateText(d.head.value(QStringLiteral("TEK_INS_DATE")))});
    // One rate serves the whole document. It has to be filled even when nothing is converted, with
    // 1 in that case, because a null reads as 0 and would make every amount 0,00.
    const double rate = d.head.value(QStringLiteral("TEK_CAPRAZKUR")).toDouble();
    const QString currency = headText(d, "TEK_DOVIZ");
    doc.columns = {{QStringLiteral("Ürün"), 5},
                   {QStringLiteral("Birim Fiyat"), 3, Qt::AlignRight},
                   {QStringLiteral("Miktar"), 1, Qt::AlignRight},
                   {QStringLiteral("Tutar"), 3, Qt::AlignRight}};
    doc.bands << PrintBand(PrintBand::ColumnHeader);
    double total = 0;
    for (const QVariantMap &r : d.rows) {
        const double qty = rowNum(r, "MIKTAR");
        const double unit = rate * rowNum(r, "TOPLAM_ARA");
        total += qty * unit;
        doc.bands << PrintBand(PrintBand::Detail, 0, {},
                               {rowText(r, "MODEL_KOD") + u' ' + rowText(r, "ARC_MODEL_ADI"), money(unit), QString::number(qty, 'f', 0),
                                money(qty * unit)});
    }
    // The currency stands only beside the total; the unit prices and line amounts above carry
    // none.
    doc.bands << PrintBand(PrintBand::Summary, 0, QStringLiteral("Toplam"), {QString(), QString(), QString(), money(total) + u' ' + currency});
    // A document without a validity date names none in the sentence rather than leaving a gap.
    const QString valid = orDash(dateText(d.head.value(QStringLiteral("TEK_GECER_TRH"))));
    doc.bands << PrintBand(PrintBand::Criteria, 0,
                           QStringLiteral("A. TESLİMAT        : ") + QStringLiteral("-") + QStringLiteral(" dedir ,Teslim yeri ")
                               + orDash(dealerName(d)) + QStringLiteral(", ") + QStringLiteral("-"));
    doc.bands << PrintBand(PrintBand::Criteria, 0, QStringLiteral("B. ÖDEME            : ") + orDash(OfferPaymentText(d.head.value(QStringLiteral("TEK_ODEMETIP")))));
    textLines(doc, QStringLiteral("C. OPSİYON         : ") + QStringLiteral("Fiyat teklifimiz ") + valid
                       + QStringLiteral(" tarihine kadar geçerlidir. ")
                       + QStringLiteral("Teslimat, siparişin verildiği tarihteki stok durumuna göre sınırlı sayıda yapılır."));
    textLines(doc, QStringLiteral("Belirtilen fiyatlar KDV Hariç birim peşin satış fiyatlarımızdır. Fatura, T.C.Merkez Bankası "
                                  "Döviz satış kuru üzerinden  düzenlenir."));
    textLines(doc, extraText(d));
    return doc;
}

} // namespace fleet_offer_print

// Reads the document and chooses the layout by its type. An unknown number or type gives an empty
// PrintDocument without title or bands, which is all a caller has to recognise the failure by.
PrintDocument FleetOfferPrint(int offerId)
{
    using namespace fleet_offer_print;
    OfferData d;
    if (!readOffer(offerId, d)) return {};
    // A null type converts to 0 and so ends in the default branch.
    switch (d.head.value(QStringLiteral("TEK_TIP")).toInt()) {
    case 1: return offerLetter(d);
    case 2: return orderForm(d);
    case 3: return proforma(d);
    default: return {};
    }
}
