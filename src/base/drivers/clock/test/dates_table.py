#!/usr/bin/env python3
"""Expected results of the handset's date routines, computed with Python's datetime and
dateutil, independently of the handset's code.

Usage: dates_table.py SEED [ROWS]. Prints one case a line: an operation name, its
arguments and the expected result, all as integers or words without spaces. The same
seed always prints the same table. The clock's counter conversion is here too.

The rows keep to what both sides define: dates of the years 1900..2099 and zones within
+14:00 and -12:00; what the handset answers outside them is tested beside the code.
"""
import random
import sys
from datetime import datetime, timedelta, timezone

from dateutil import parser as duparser
from dateutil import tz
from dateutil.relativedelta import relativedelta
from dateutil.rrule import DAILY, WEEKLY, rrule

FIRST = datetime(1900, 1, 1)
LAST = datetime(2099, 12, 31, 23, 59)


def rand_dt(r, lo=FIRST, hi=LAST):
    span = int((hi - lo).total_seconds() // 60)
    return lo + timedelta(minutes=r.randrange(span + 1))


def f(dt):
    return f"{dt.year} {dt.month} {dt.day} {dt.hour} {dt.minute}"


def sunday_weekday(d):
    return (d.weekday() + 1) % 7  # 0 = Sunday


def main():
    seed = int(sys.argv[1]) if len(sys.argv) > 1 else 1
    rows = int(sys.argv[2]) if len(sys.argv) > 2 else 300
    r = random.Random(seed)
    out = []

    for _ in range(rows):
        y = r.randrange(1890, 2110)
        m = r.randrange(0, 14)
        d = r.randrange(0, 33)
        h = r.randrange(0, 26)
        mi = r.randrange(0, 62)
        try:
            datetime(y, m, d, h, mi)
            ok = 1 if 1900 <= y <= 2099 else 0
        except ValueError:
            ok = 0
        out.append(f"valid {y} {m} {d} {h} {mi} {ok}")

    for _ in range(rows):
        a = rand_dt(r)
        b = a + timedelta(minutes=r.choice([0, 1, -1, 59, -60, 1440, -1440, r.randrange(-10**6, 10**6)]))
        if not (FIRST <= b <= LAST):
            b = a
        c = 1 if a > b else 255 if a < b else 0
        dc = 1 if a.date() > b.date() else 255 if a.date() < b.date() else 0
        out.append(f"cmp {f(a)} {f(b)} {c} {dc}")

    for _ in range(rows // 3):
        y, m = r.randrange(1900, 2100), r.randrange(1, 13)
        n = ((datetime(y, m % 12 + 1, 1) if m < 12 else datetime(y + 1, 1, 1)) - datetime(y, m, 1)).days
        out.append(f"mdays {y} {m} {n}")

    for _ in range(rows):
        a = rand_dt(r)
        b = a + timedelta(days=r.randrange(0, 3000))
        if b > LAST:
            b = LAST
        out.append(f"between {f(a)} {f(b)} {(b.date() - a.date()).days}")

    for _ in range(rows):
        # A period: days, hours and minutes carry first, then months and years (the day
        # clipped to the month's length).
        while True:
            a = rand_dt(r)
            py, pm, pd, ph, pmi = r.randrange(0, 20), r.randrange(0, 12), r.randrange(0, 256), r.randrange(0, 24), r.randrange(0, 60)
            e = a + timedelta(days=pd, hours=ph, minutes=pmi) + relativedelta(years=py, months=pm)
            if e <= LAST:
                break
        out.append(f"addp {f(a)} {py} {pm} {pd} {ph} {pmi} {f(e)}")

    for op, unit, cap in (("addd", "days", 30), ("subd", "days", 30), ("subh", "hours", 23), ("submin", "minutes", 59)):
        for _ in range(rows):
            n = r.randrange(0, cap + 1)
            a = rand_dt(r, FIRST + timedelta(days=40), LAST - timedelta(days=40))
            if r.random() < 0.3:  # month and year ends, February
                a = a.replace(month=r.choice([1, 2, 3, 12]), day=1 if op != "addd" else 28)
            e = a + timedelta(**{unit: n}) if op == "addd" else a - timedelta(**{unit: n})
            out.append(f"{op} {f(a)} {n} {f(e)}")

    for _ in range(rows):
        a = rand_dt(r, FIRST + timedelta(days=1), LAST - timedelta(days=1))
        sign = r.randrange(2)
        value = r.randrange(0, (48 if sign else 56) + 1)
        offset = tz.tzoffset(None, (-1 if sign else 1) * value * 15 * 60)
        local = a.replace(tzinfo=tz.UTC).astimezone(offset).replace(tzinfo=None)
        utc = a.replace(tzinfo=offset).astimezone(tz.UTC).replace(tzinfo=None)
        out.append(f"utc2local {f(a)} {sign} {value} {f(local)}")
        out.append(f"local2utc {f(a)} {sign} {value} {f(utc)}")

    for _ in range(rows // 2):
        s1, s2 = r.randrange(2), r.randrange(2)
        v1 = r.randrange(0, (48 if s1 else 56) + 1)
        v2 = r.randrange(0, (48 if s2 else 56) + 1)
        q = (-v2 if s2 else v2) - (-v1 if s1 else v1)
        out.append(f"zdelta {s1} {v1} {s2} {v2} {1 if q < 0 else 0} {abs(q)}")

    for _ in range(rows):
        # A difference: the end moved back by the begin's time; whole years of 365 days, and
        # a remainder below 60 days (days, 30 for 30..59).
        while True:
            a = rand_dt(r)
            b = a + timedelta(days=r.randrange(0, 365 * 3 + 60), minutes=r.randrange(0, 1440))
            if b > LAST:
                continue
            moved = b - timedelta(hours=a.hour, minutes=a.minute)
            days = (moved.date() - a.date()).days
            rem = days % 365
            if rem < 60:
                break
        out.append(f"delta {f(a)} {f(b)} {days // 365} 0 {rem if rem < 30 else 30} {moved.hour} {moved.minute}")

    for _ in range(rows):
        a = rand_dt(r)
        typ = r.randrange(2)
        text = a.strftime("%Y%m%dT%H%M00") + ("Z" if typ == 0 else "")
        out.append(f"isoout {f(a)} {typ} {text}")

    forms = [
        ("%Y%m%dT%H%M", True), ("%Y%m%dT%H%M%S", True), ("%Y%m%dT%H", True),
        ("%Y-%m-%dT%H:%M", True), ("%Y-%m-%dT%H:%M:%S", True), ("%Y-%m-%dT%H", True),
        ("%m%dT%H%M", False), ("%m-%dT%H:%M", False), ("%dT%H%M", False), ("%y%m%dT%H%M", False),
        ("%y-%m-%dT%H:%M:%S", False),
    ]
    for _ in range(rows):
        a = rand_dt(r).replace(second=r.randrange(60))
        fmt, full = r.choice(forms)
        zulu = r.randrange(2) == 0
        text = a.strftime(fmt) + ("Z" if zulu else "")
        if full:
            p = duparser.isoparse(text).replace(tzinfo=None, second=0)
            cur = rand_dt(r)  # not used: the text is complete
        else:
            p = a.replace(second=0)
            # the current date gives what the text lacks (year, month or century)
            cur = a.replace(day=1 if a.day != 1 else 2)
        if "%M" not in fmt:
            p = p.replace(minute=0)
        out.append(f"isoin {text} {cur.year} {cur.month} {cur.day} {f(p)} {0 if zulu else 1}")

    bad = []
    for _ in range(rows // 2):
        a = rand_dt(r)
        kind = r.randrange(7)
        if kind == 0:
            text = f"{a.year:04d}13{a.day:02d}T1200"
        elif kind == 1:
            text = f"{a.year:04d}{a.month:02d}32T1200"
        elif kind == 2:
            y = r.choice([1901, 1999, 2001, 2013, 2099])
            text = f"{y:04d}0229T0000"
        elif kind == 3:
            text = a.strftime("%Y%m%dT") + f"{r.randrange(25, 99):02d}00"
        elif kind == 4:
            text = a.strftime("%Y%m%dT%H") + f"{r.randrange(60, 99):02d}"
        elif kind == 5:
            s = list(a.strftime("%Y%m%dT%H%M"))
            s[r.choice([0, 2, 5, 7, 10, 12])] = r.choice("x/.")
            text = "".join(s)
        else:
            text = a.strftime("%Y%m%d%H%M")  # no T
        try:
            duparser.isoparse(text)
            continue  # both sides must refuse it
        except ValueError:
            pass
        bad.append(text)
    for text in bad:
        out.append(f"isobad {text}")

    for _ in range(rows // 2):
        sign = r.randrange(2)
        hh = r.randrange(0, 15 if not sign else 13)
        mm = r.choice([0, 15, 30, 45, r.randrange(60)])
        if (hh * 60 + mm) // 15 > (48 if sign else 56):
            mm = 0
        shape = r.randrange(3)
        text = ("-" if sign else "+") + f"{hh:02d}" + ("" if shape == 0 else f"{mm:02d}" if shape == 1 else f":{mm:02d}")
        if shape == 0:
            mm = 0
        off = duparser.isoparse("2000-01-01T00:00" + text).utcoffset()
        minutes = int(off.total_seconds() // 60)
        q = abs(minutes) // 15
        out.append(f"zonein {text} {0 if mm % 15 == 0 else 1} {1 if minutes < 0 and q else 0} {q}")

    # Repeating alarms: every day, or on the weekdays of a mask (bit n the day n of a week
    # from Sunday), at a time, over a year from a start date (the first occurrence after
    # the start day's 00:00).
    for _ in range(max(rows, 12)):
        every_day = r.randrange(4) == 0
        mask = 0x80 if every_day else r.randrange(1, 128)
        hh, mm = r.randrange(24), r.randrange(60)
        start = datetime(r.randrange(1990, 2090), r.randrange(1, 13), r.randrange(1, 29))
        days = [(n + 6) % 7 for n in range(7) if mask & (1 << n)]
        rule = rrule(DAILY if every_day else WEEKLY, byweekday=None if every_day else days, byhour=hh, byminute=mm,
                     bysecond=0, dtstart=start + timedelta(minutes=1), until=start + relativedelta(years=1))
        occ = list(rule)
        out.append(f"rrule {mask} {hh} {mm} {start.year} {start.month} {start.day} {len(occ)} "
                   + " ".join(f"{o.year} {o.month} {o.day}" for o in occ))

    epoch = datetime(1970, 1, 1, tzinfo=timezone.utc)
    top = 4102444800  # 2100-01-01 00:00:00
    counters = [0, top - 1, top, top + 1, 0xFFFFFFFF, 951782400, 4089398400 + 59 * 86400]
    counters += [r.randrange(top) for _ in range(rows)]
    for c in counters:
        if c >= top:
            out.append(f"counter {c} 2099 12 31 23 59 59 4")
            continue
        d = epoch + timedelta(seconds=c)
        out.append(f"counter {c} {d.year} {d.month} {d.day} {d.hour} {d.minute} {d.second} {sunday_weekday(d)}")

    print("\n".join(out))


if __name__ == "__main__":
    main()
