#!/usr/bin/env python3
"""Composes the fixture of the claim file tests and the files the writer must produce for it.

Written from the record tables of the claim data file alone (positions, widths, paddings and
the page / line-id rules), sharing nothing with the program's writer. Run it by hand after a
change of the fixture and check the differences of the golden files before committing them:

    python3 tests/claims/golden/compose_golden.py

It writes fixture.sql and the golden *.txt files next to itself (Windows-1254, CR LF).
"""
import datetime
import os
from decimal import Decimal, ROUND_HALF_EVEN

HERE = os.path.dirname(os.path.abspath(__file__))

D1, D2 = "TSTF000001", "TSTF000002"
DEALER_CODE = {D1: "0123", D2: "0456"}
FULL, SHORT = 81, 82          # recipients: a full-layout one and the short-layout one
WL_JUDGEMENT, WL_SHORT, WL_CAMPAIGN, WL_CORRECTED, WL_EMPTY = 9101, 9102, 9103, 9104, 9199


def ts(text):
    return None if text is None else datetime.datetime.fromisoformat(text)


def claim(bayi, no, sase, repair, **kw):
    c = dict(bayi=bayi, no=no, sase=sase, repair=ts(repair), km=0, parkm=None, partrh=None, delivery=None,
             gartip=None, operkod=None, akod=None, bkod=None, rfc=None, seqno=None, subseq=None,
             exp=[None, None, None], alici=FULL, statu=1, exno=WL_JUDGEMENT, lines=[])
    for k, v in kw.items():
        c[k] = ts(v) if k in ("partrh", "delivery") else v
    return c


def line(tip, sira, kod, qty=1, ana=None, cost=None, ad=None, hata=1):
    return dict(hata=hata, tip=tip, sira=sira, kod=kod, qty=qty, ana=ana, cost=cost, ad=ad)


CLAIMS = [
    # No repair date, delivery or warranty type, no lines: sorts first.
    claim(D2, 7100000006, "TSTCH000000000006", None, km=500),
    # Three claims of one dealer, chassis and repair date: one sequence, sub-sequences A, B, C.
    claim(D1, 7100000001, "TSTCH000000000001", "2026-03-02 09:15:00", km=12345, delivery="2025-01-15", gartip="W",
          akod="A1", bkod="B2", exp=["Müşteri şikayeti: ön fren sesi", None, None],
          lines=[line(1, 1, "LAB1234501", 1, cost=250), line(1, 2, "LAB1234502", 2, cost=12.5),
                 line(1, 3, "ZZ000010", 1), line(2, 1, "PRT0000001", 1, ana="X", cost=1200.5),
                 line(2, 2, "NPN", 1, ana="-", cost=13.5, ad="Yerel alım: ÇĞİÖŞÜ çğıöşü"),
                 line(3, 1, "DIS-ISCILIK", 1), line(6, 1, "PRT6", 3)]),
    claim(D1, 7100000002, "TSTCH000000000001", "2026-03-02 09:15:00", km=12345, delivery="2025-01-15", gartip="W",
          exp=["Beş işçilik", None, None],
          lines=[line(1, i, "L000000%d" % i) for i in range(1, 6)]),
    claim(D1, 7100000003, "TSTCH000000000001", "2026-03-02 09:15:00", km=12345, delivery="2025-01-15", gartip="E",
          lines=[line(1, i, "L100000%d" % i) for i in range(1, 7)] + [line(2, 1, "P1"), line(2, 2, "P2")]),
    # Warranty type P: kilometres less the earlier replacement's (negative), its date; 11 parts.
    claim(D2, 7100000004, "TSTCH000000000004", "2026-03-05 00:00:00", km=1000, parkm=5000, partrh="2025-06-30",
          delivery="2025-01-01", gartip="P", akod="A9", bkod="B9",
          lines=[line(2, i, "P%02d" % i, 123 if i == 5 else 2.5, cost=-5 if i == 1 else None) for i in range(1, 12)]),
    # Warranty type X: the operation code; over-long texts; a character outside the code page.
    claim(D2, 7100000005, "TSTCH000000000005XYZ", "2026-03-06 10:00:00", km=99999999, gartip="X",
          operkod="OPX123456", exp=["Uzun açıklama " + "x" * 46, "Kontrol ✓ tamam", None],
          lines=[line(1, 1, "FRT-LONG-CODE-1", 1, cost=99.5)]),
    # Not taken: status 0 in the work list, and a claim of the list with another recipient.
    claim(D1, 7100000010, "TSTCH000000000010", "2026-03-01 00:00:00", statu=0),
    claim(D1, 7100000011, "TSTCH000000000011", "2026-03-01 00:00:00", alici=SHORT, exno=WL_CORRECTED),
    # Corrected claims, sent again with their stored numbers.
    claim(D1, 7100000007, "TSTCH000000000007", "2026-02-01 00:00:00", km=7000, delivery="2024-12-01", gartip="W",
          statu=5, exno=WL_CORRECTED, seqno="A123", rfc="12", lines=[line(1, 1, "L7")]),
    claim(D1, 7100000008, "TSTCH000000000008", "2026-02-02 00:00:00", km=8000, delivery="2024-12-02", gartip="W",
          statu=5, exno=WL_CORRECTED, seqno="A124", subseq="B", rfc=" 7 ", lines=[line(2, 1, "P8", ana="X")]),
    # The short-layout recipient.
    claim(D1, 7100000009, "TSTCH000000000009", "2026-03-10 00:00:00", km=100, delivery="2025-03-01", gartip="W",
          alici=SHORT, exno=WL_SHORT, lines=[line(2, 1, "PQ1", 1, ana="X", cost=10)]),
]

# Campaign rows: 27 of one dealer (the 25th with an additional amount), one of another.
CAMPAIGN_DOC = dict(doc=9201, kod="TSTKAMP", order="ORD9201")
CAMPAIGN_ROWS = []
for i in range(1, 28):
    CAMPAIGN_ROWS.append(dict(id=920100 + i, bayi=D1, sase="TSTKA%012d" % i,
                              date=None if i == 3 else ts("2026-01-%02d 08:00:00" % i),
                              order="KORD0002" if i == 2 else None,
                              add_ord="ADD25" if i == 25 else None, add_amt=150.5 if i == 25 else None, done=1))
CAMPAIGN_ROWS.append(dict(id=920199, bayi=D2, sase="TSTKB000000000001", date=ts("2026-01-20 00:00:00"), order=None,
                          add_ord=None, add_amt=None, done=1))
CAMPAIGN_ROWS.append(dict(id=920198, bayi=D2, sase="TSTKB000000000002", date=ts("2026-01-21 00:00:00"), order=None,
                          add_ord=None, add_amt=None, done=0))


# --- the layout, from the record tables ---

def enc(text):
    return (text or "").encode("cp1254", errors="replace")


def alpha(text, width):
    b = enc(text)[:width]
    return b + b" " * (width - len(b))


def num(value, width):
    n = int(Decimal(str(value or 0)).quantize(Decimal(1), rounding=ROUND_HALF_EVEN))
    s = str(abs(n))
    s = ("-" + s) if n < 0 else s
    s = s.rjust(width, "0") if len(s) < width else s
    return s[:width].encode("ascii")


def yymmdd(value):
    if value is None:
        value = datetime.datetime(1899, 12, 30)
    return value.strftime("%y%m%d").encode("ascii")


def empty_date(value):
    return value is None or value < datetime.datetime(1899, 12, 30) + datetime.timedelta(days=100)


class Settings:
    file_id, dist, detail, header, label, trailer, trailer_label = "GDM001", "KP01", "D1", "H1", "CLAIMDATA", "E1", "END"


def prefix(s, detail, dealer, seq, sub, page, line_id):
    return (alpha(s.file_id, 6) + alpha(s.dist, 4) + alpha(detail, 2) + b"E" + alpha(s.dist, 4)
            + alpha(dealer, 4) + alpha(seq, 4) + alpha(sub, 1) + num(page, 2) + line_id.encode("ascii"))


def next_seq(seq):
    if not seq:
        return "A001"
    try:
        n = int(seq[1:4])
    except ValueError:
        n = 0
    return chr(ord(seq[0]) + 1) + "001" if n >= 999 else seq[0] + "%03d" % (n + 1)


def next_id(i):
    if not i:
        return "AA"
    n = i[0] + chr(ord(i[1]) + 1)
    return "PJ" if n == "PI" else n


def line_order(ls):
    def key(l):
        labour = 0 if l["tip"] in (1, 3, 5) else 1
        ana = l["ana"]
        # The causal flag descending with no flag last, codes in byte order.
        return (labour, 0 if ana is not None else 1, tuple(-b for b in ana.encode()) if ana else (), l["kod"].encode(),
                l["hata"], l["tip"], l["sira"])
    return sorted([l for l in ls if l["tip"] in (1, 2, 6)], key=key)


def claim_order(cs):
    def key(c):
        r = c["repair"]
        return (0 if r is None else 1, r or datetime.datetime.min, c["sase"].encode(), c["bayi"].encode(), c["no"])
    return sorted(cs, key=key)


def claims_file(s, kind, recipient, exno, start, short):
    """Returns (records, stored claim ids, stored line ids)."""
    out, seq_store, line_store = [], {}, {}
    if kind == "J":
        chosen = [c for c in CLAIMS if c["alici"] == recipient and c["statu"] == 1 and c["exno"] == exno]
    else:
        chosen = [c for c in CLAIMS if c["alici"] == recipient and c["statu"] == 5]
    cur = start
    prev = None
    prev_seq = cur
    prev_sub = None
    cut = (lambda r: r[12:]) if short else (lambda r: r)
    for c in claim_order(chosen):
        if kind == "J":
            if prev and prev["bayi"] == c["bayi"] and prev["sase"] == c["sase"] and prev["repair"] == c["repair"]:
                seq, sub = prev_seq, chr(ord(prev_sub) + 1)
            else:
                seq, sub, prev_seq, cur = cur, "A", cur, next_seq(cur)
            seq_store[(c["bayi"], c["no"])] = (seq, sub)
        else:
            seq, sub = c["seqno"][:4], c["subseq"] or "A"
        prev, prev_sub = c, sub
        dealer = DEALER_CODE[c["bayi"]]
        ls = line_order(c["lines"])
        gt = c["gartip"] or ""
        page = 1
        rfc = (c["rfc"] or "").strip()
        ea_body = (gt[:1] or " ").encode() + b" " + (("00000" + rfc)[-5:].encode() if kind == "C" and rfc else b" " * 5) + b" " * 43
        P = lambda pg, lid: prefix(s, s.detail, dealer, seq, sub, pg, lid)
        out.append(cut(P(page, "EA") + ea_body))
        ha = alpha(c["sase"], 17) + (b"X" if short else b" ")
        ha += b"000000" if empty_date(c["repair"]) else yymmdd(c["repair"])
        ha += num(c["km"] - (c["parkm"] or 0) if gt == "P" else c["km"], 6) + b" "
        if gt == "P":
            ha += yymmdd(c["partrh"])
        else:
            ha += b"STOCK " if empty_date(c["delivery"]) else yymmdd(c["delivery"])
        out.append(cut(P(page, "HA") + ha + b" " * 13))
        op = c["operkod"] if gt == "X" else (ls[0]["kod"] if ls else "")
        out.append(cut(P(page, "HB") + alpha(op, 6) + alpha(c["akod"], 2) + alpha(c["bkod"], 2) + b" " + b" " * 39))
        lab_id, part_id, prev_lab, flag = "LA", "PA", "", False
        for l in ls:
            if flag:
                out.append(cut(P(page, "EA") + ea_body))
            cost = num(l["cost"], 7) if (l["cost"] or 0) > 0 else b" " * 7
            if l["tip"] in (1, 3, 5):
                lid, lab_id = lab_id, next_id(lab_id)
                first8 = l["kod"][:8]
                code = (b" " * 6 + alpha(l["kod"][-2:], 2)) if prev_lab and first8.strip() == prev_lab else alpha(first8, 8)
                out.append(cut(P(page, lid) + code + num(l["qty"], 2) + cost + b" " * 33))
                prev_lab = first8.strip()
                written = page
                if lab_id == "LF":
                    lab_id, page, flag = "LA", page + 1, True
                else:
                    flag = False
            else:
                lid, part_id = part_id, next_id(part_id)
                out.append(cut(P(page, lid) + alpha(l["kod"][:10], 10) + num(l["qty"], 2)
                               + (b"X" if l["ana"] == "X" else b" ") + cost + b" " * 30))
                written = page
                if part_id == "PL":
                    part_id, page, flag = "PA", page + 1, True
                else:
                    flag = False
            line_store[(c["bayi"], c["no"], l["hata"], l["tip"], l["sira"])] = (written, lid)
        xid = "XA"
        texts = [l["ad"] for l in ls if l["kod"] == "NPN"] + [e for e in c["exp"] if e and e.strip()]
        for t in texts:
            out.append(cut(P(page, xid) + alpha(t, 42) + b" " * 8))
            xid = next_id(xid)
    if not short:
        out.append(alpha(s.file_id, 6) + alpha(s.dist, 4) + alpha(s.trailer, 2) + enc(s.trailer_label)[:30])
        out.insert(0, alpha(s.file_id, 6) + alpha(s.dist, 4) + alpha(s.header, 2) + alpha(s.label, 30)
                   + num(len(out) + 1, 7))
    return out, seq_store, line_store


def campaign_file(s, start):
    rows = [r for r in CAMPAIGN_ROWS if r["done"] == 1]
    rows.sort(key=lambda r: (r["bayi"].encode(), CAMPAIGN_DOC["doc"], r["sase"].encode(), r["id"]))
    out, store = [], {}
    cur = start
    first = [True]

    def det():
        d = s.detail if first[0] else "D1"
        first[0] = False
        return d

    group = {"seq": None, "dealer": None, "n": 0}

    def new_group(dealer):
        group.update(seq=cur_box[0], dealer=dealer, n=1)
        cur_box[0] = next_seq(cur_box[0])
        out.append(prefix(s, det(), DEALER_CODE[dealer], group["seq"], "A", 1, "EB") + b"S" + b" " * 49)

    cur_box = [cur]
    for r in rows:
        if group["seq"] is None or r["bayi"] != group["dealer"] or group["n"] > 25:
            new_group(r["bayi"])
        lid = "%02d" % group["n"]
        body = alpha(r["sase"], 17) + b" " + yymmdd(r["date"])
        out.append(prefix(s, det(), DEALER_CODE[r["bayi"]], group["seq"], "A", 1, lid) + body
                   + alpha(r["order"] or CAMPAIGN_DOC["order"], 8) + b" " * 17)
        store[r["id"]] = (group["seq"], lid)
        group["n"] += 1
        if (r["add_amt"] or 0) > 0:
            if group["n"] > 25:
                new_group(r["bayi"])
            lid = "%02d" % group["n"]
            out.append(prefix(s, det(), DEALER_CODE[r["bayi"]], group["seq"], "A", 1, lid) + body
                       + alpha(r["add_ord"], 8) + num(r["add_amt"], 7) + b" " * 5)
            group["n"] += 1
    return out, store


# --- output ---

def sql_value(v):
    if v is None:
        return "NULL"
    if isinstance(v, datetime.datetime):
        return "TIMESTAMP '%s'" % v.isoformat(sep=" ")
    if isinstance(v, (int, float)):
        return repr(v)
    return "'" + v.replace("'", "''") + "'"


def fixture_sql():
    q = ["-- Composed by compose_golden.py; do not edit by hand.",
         "DELETE FROM CCLAIMI WHERE CI_BAYI IN ('%s', '%s');" % (D1, D2),
         "DELETE FROM CCLAIMM WHERE CL_BAYI IN ('%s', '%s');" % (D1, D2),
         "DELETE FROM KAMPANYA WHERE DOC_NO = %d;" % CAMPAIGN_DOC["doc"],
         "DELETE FROM KAMPDOC WHERE DOC_NO = %d;" % CAMPAIGN_DOC["doc"],
         "DELETE FROM CCLAIMEXM WHERE EX_NO BETWEEN 9100 AND 9199;",
         "DELETE FROM CLKODTIP WHERE CC_TIP = 12 AND CC_KOD IN ('81', '82');",
         "INSERT INTO SERVISLR (SER_KOD, SER_ADI, ORG_TIP, CLAIM_KOD) VALUES ('%s', 'TEST ÜRETİCİ SERVİS 1', 1, '0123'), "
         "('%s', 'TEST ÜRETİCİ SERVİS 2', 1, '0456') ON CONFLICT (SER_KOD) DO UPDATE SET CLAIM_KOD = EXCLUDED.CLAIM_KOD;" % (D1, D2),
         "INSERT INTO CLKODTIP (CC_TIP, CC_KOD, CC_AD, CC_ENG, ORG_TIP) VALUES (12, '81', 'TEST ALICI', 'KP01', 1), "
         "(12, '82', 'QUVAR', NULL, 1);",
         "INSERT INTO CCLAIMEXM (EX_NO, EX_YER, EX_TIP, EX_STATU, EX_DONEM) VALUES (9101, 81, 1, 10, 'TST-J'), "
         "(9102, 82, 1, 10, 'TST-Q'), (9103, 81, 2, 10, 'TST-K'), (9104, 81, 1, 40, 'TST-D'), (9199, 81, 1, 10, 'TST-E');"]
    for c in CLAIMS:
        q.append("INSERT INTO CCLAIMM (CL_BAYI, CL_CLAIMNO, CL_SASE, CL_TAMIRTRH, CL_KM, CL_PARKM, CL_PARTRH, CL_TESLIMTRH, "
                 "CL_GARTIP, CL_OPERKOD, CL_AKOD, CL_BKOD, CL_CL_RFC_SEQ, CL_CL_SEQNO, CL_CL_SUBSEQNO, CL_CL_EXP1, "
                 "CL_CL_EXP2, CL_CL_EXP3, CL_CL_ALICI, CL_CL_STATU, CL_CL_EXNO) VALUES (%s);" % ", ".join(
                     sql_value(v) for v in [c["bayi"], c["no"], c["sase"], c["repair"], c["km"], c["parkm"], c["partrh"],
                                            c["delivery"], c["gartip"], c["operkod"], c["akod"], c["bkod"], c["rfc"],
                                            c["seqno"], c["subseq"]] + c["exp"] + [c["alici"], c["statu"], c["exno"]]))
        for l in c["lines"]:
            q.append("INSERT INTO CCLAIMI (CI_BAYI, CI_CLAIMNO, CI_HATANO, CI_TIP, CI_SIRANO, CI_KOD, CI_AD, CI_MIKTAR, "
                     "CI_ANA, CI_CL_COST) VALUES (%s);" % ", ".join(
                         sql_value(v) for v in [c["bayi"], c["no"], l["hata"], l["tip"], l["sira"], l["kod"], l["ad"],
                                                l["qty"], l["ana"], l["cost"]]))
    q.append("INSERT INTO KAMPDOC (DOC_NO, KAMPKOD, CL_CL_ORDERNO) VALUES (%d, '%s', '%s');"
             % (CAMPAIGN_DOC["doc"], CAMPAIGN_DOC["kod"], CAMPAIGN_DOC["order"]))
    for r in CAMPAIGN_ROWS:
        q.append("INSERT INTO KAMPANYA (KAMP_ID, DOC_NO, SASE_NO, YAPILDI, YAP_BAYI, YAP_TRH, CL_CL_STATU, CL_CL_ALICI, "
                 "CL_CL_EXNO, CL_CL_ORDERNO, CL_CL_ADT_ORD, CL_CL_ADT_AMT) VALUES (%s);" % ", ".join(
                     sql_value(v) for v in [r["id"], CAMPAIGN_DOC["doc"], r["sase"], r["done"], r["bayi"], r["date"], 1,
                                            FULL, WL_CAMPAIGN, r["order"], r["add_ord"], r["add_amt"]]))
    return "\n".join(q) + "\n"


def write(name, records):
    with open(os.path.join(HERE, name), "wb") as f:
        for r in records:
            f.write(r + b"\r\n")


def stored_text(seq_store, line_store):
    rows = ["%s %d %s %s" % (b, n, s, u) for (b, n), (s, u) in sorted(seq_store.items())]
    rows += ["%s %d %d %d %d %d %s" % (k + v) for k, v in sorted(line_store.items())]
    return "\n".join(rows) + "\n"


if __name__ == "__main__":
    s = Settings()
    with open(os.path.join(HERE, "fixture.sql"), "w", encoding="utf-8") as f:
        f.write("-- schema: firm\n" + fixture_sql())
    recs, seqs, lines = claims_file(s, "J", FULL, WL_JUDGEMENT, "A999", False)
    write("judgement.txt", recs)
    with open(os.path.join(HERE, "judgement_stored.txt"), "w", encoding="utf-8") as f:
        f.write(stored_text(seqs, lines))
    write("correction.txt", claims_file(s, "C", FULL, None, "A001", False)[0])
    write("empty.txt", claims_file(s, "J", FULL, WL_EMPTY, "A001", False)[0])
    q = Settings()
    q.dist = ""
    write("short.txt", claims_file(q, "J", SHORT, WL_SHORT, "B500", True)[0])
    k = Settings()
    k.detail = "D7"
    recs, store = campaign_file(k, "C010")
    write("campaign.txt", recs)
    with open(os.path.join(HERE, "campaign_stored.txt"), "w", encoding="utf-8") as f:
        f.write("".join("%d %s %s\n" % (i, sq, lid) for i, (sq, lid) in sorted(store.items())))
