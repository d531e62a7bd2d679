#!/usr/bin/env python3
"""Expected date and time texts of the handset's layouts in English and the Gregorian
calendar, made with Python's datetime formatting (strftime in the C locale), independently
of the handset's code.

Usage: date_format_reference.py SEED ROWS
Prints ROWS date cases and ROWS time cases, one a line, fields separated by "|":
    D|year|month|day|order|layout|written|text     (order 0 day first, 1 year first)
    T|hours|minutes|seconds|format|layout|written|text   (format 0 24-hour, 1 12-hour)
"written" is 0 where the layout writes nothing. The same seed prints the same table.
"""
import locale
import random
import sys
from datetime import datetime, timedelta

# Each date layout: (day first, year first); None writes nothing.
DATE_LAYOUTS = [
    ("%d/%m/%Y", "%Y/%m/%d"), ("%d.%m.%Y", "%Y.%m.%d"), ("%a %d %b %y", "%y %b %d %a"),
    ("%a %d %b %Y", "%Y %b %d %a"), ("%a %d %b", "%a %b %d"), ("%d %b %Y", "%Y %b %d"),
    ("%d %b %y", "%y %b %d"), ("%a %d", "%a %d"), ("%b", "%b"), ("%d %b", "%b %d"), ("%a", "%a"),
    ("%b %Y", "%Y %b"), ("%d %b %a", " %b %d %a"), (None, "%Y%m%dT"), ("%B %Y", "%Y %B"),
    ("%d %b. %y", "%y %b. %d"), ("%d %b", "%b %d"), ("%d/%m", "%m/%d"), ("%d/%m/%Y", "%Y/%m/%d"),
    ("%b %Y", "%Y %b"),
]


def time_24(t, layout):
    return t.strftime({5: "%H:%M:%S", 11: "%H%M%S"}.get(layout, "%H:%M"))


def time_12(t, layout):
    p = t.strftime("%p")
    hm = t.strftime("%-I:%M")
    hms = t.strftime("%-I:%M%S")
    forms = {
        0: hm + p, 1: hm + p[0], 2: hm + p.lower(), 3: hm + p[0].lower(),
        4: p[0] + t.strftime("%I:%M"), 5: hms + p, 6: hms + p, 7: hms + p[0], 8: hms + p.lower(),
        9: hms + p[0].lower(), 10: t.strftime("%I%p"), 11: t.strftime("%I%M%S"), 14: hm + p,
    }
    return forms.get(layout, t.strftime("%I:%M"))


def main():
    locale.setlocale(locale.LC_TIME, "C")
    r = random.Random(int(sys.argv[1]))
    rows = int(sys.argv[2])
    first = datetime(1900, 1, 1)
    span = (datetime(2099, 12, 31) - first).days
    for _ in range(rows):
        d = first + timedelta(days=r.randrange(span + 1))
        order = r.randrange(2)
        layout = r.randrange(len(DATE_LAYOUTS))
        fmt = DATE_LAYOUTS[layout][order]
        text = d.strftime(fmt) if fmt else ""
        print(f"D|{d.year}|{d.month}|{d.day}|{order}|{layout}|{0 if fmt is None else 1}|{text}")
    for _ in range(rows):
        t = datetime(2008, 3, 5, r.randrange(24), r.randrange(60), r.randrange(60))
        fmt = r.randrange(2)
        layout = r.randrange(16)
        text = time_12(t, layout) if fmt else time_24(t, layout)
        print(f"T|{t.hour}|{t.minute}|{t.second}|{fmt}|{layout}|1|{text}")


if __name__ == "__main__":
    main()
