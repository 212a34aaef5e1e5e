#!/usr/bin/env python3
"""Reads a written claim data file as the manufacturer's side would and checks its form:
no byte-order mark, every line (the last one too) ended by CR LF and no bare CR or LF,
every byte a character of Windows-1254, and each record's length by its kind.

usage: check_claim_file.py FILE full|short|campaign|campaign-short
Prints "OK <lines>" or one line per fault and exits 1.
"""
import sys

# Lengths of the records by line id (positions 29-30 of the full layout).
FULL = {"H1": 49, "EA": 80, "HA": 80, "HB": 80, "EB": 80}


def expected(layout, record):
    short = layout.endswith("short")
    cut = 12 if short else 0
    if not short and record[10:12] == b"H1":
        return 49
    if not short and record[10:12] == b"E1":
        return None  # the trailer label is not filled: 12 to 42
    line_id = record[28 - cut:30 - cut].decode("cp1254")
    if layout.startswith("campaign"):
        if line_id == "EB":
            return 80 - cut
        return (79 - cut, 74 - cut)
    if line_id[:1] in ("L", "P", "X") or line_id in FULL:
        return 80 - cut
    return -1


def main():
    path, layout = sys.argv[1], sys.argv[2]
    data = open(path, "rb").read()
    faults = []
    if data.startswith(b"\xef\xbb\xbf") or data.startswith(b"\xff\xfe") or data.startswith(b"\xfe\xff"):
        faults.append("byte-order mark")
    if data and not data.endswith(b"\r\n"):
        faults.append("last line without CR LF")
    body = data[:-2] if data.endswith(b"\r\n") else data
    records = body.split(b"\r\n") if data else []
    for n, r in enumerate(records, 1):
        if b"\r" in r or b"\n" in r:
            faults.append("line %d: bare CR or LF" % n)
        try:
            r.decode("cp1254")
        except UnicodeDecodeError as e:
            faults.append("line %d: byte outside Windows-1254 at %d" % (n, e.start + 1))
        want = expected(layout, r)
        if want is None:
            if not 12 <= len(r) <= 42:
                faults.append("line %d: trailer of %d characters" % (n, len(r)))
        elif isinstance(want, tuple):
            if len(r) not in want:
                faults.append("line %d: %d characters, expected one of %s" % (n, len(r), want))
        elif len(r) != want:
            faults.append("line %d: %d characters, expected %d" % (n, len(r), want))
    if faults:
        print("\n".join(faults))
        return 1
    print("OK %d" % len(records))
    return 0


if __name__ == "__main__":
    sys.exit(main())
