#!/usr/bin/env python3
"""The Arabic lunar (Umm al-Qura) and Persian solar calendars as two independent libraries
give them: ICU through python3-icu (calendars "islamic-umalqura" and "persian") and
python3-convertdate (its "islamic" and "persian" modules).

Usage: calendar_reference.py arabic|persian FIRST_YEAR LAST_YEAR
Prints one line per month of the calendar's years FIRST_YEAR..LAST_YEAR and per peer:
    PEER YEAR MONTH LENGTH GREGORIAN_YEAR GREGORIAN_MONTH GREGORIAN_DAY
the last three being the Gregorian date of the month's first day.
"""
import sys
from datetime import date, datetime, timedelta, timezone

import icu
from convertdate import islamic, persian


def icu_months(calendar_name, first, last):
    cal = icu.Calendar.createInstance(icu.TimeZone.getGMT(), icu.Locale("@calendar=" + calendar_name))
    greg = icu.Calendar.createInstance(icu.TimeZone.getGMT(), icu.Locale("@calendar=gregorian"))
    rows = []
    for y in range(first, last + 1):
        for m in range(1, 13):
            cal.clear()
            # Both calendars number their months from 0 and have one era.
            cal.set(icu.UCalendarDateFields.EXTENDED_YEAR, y)
            cal.set(icu.UCalendarDateFields.MONTH, m - 1)
            cal.set(icu.UCalendarDateFields.DATE, 1)
            length = cal.getActualMaximum(icu.UCalendarDateFields.DATE)
            greg.setTime(cal.getTime())
            rows.append((y, m, length, greg.get(icu.UCalendarDateFields.EXTENDED_YEAR),
                         greg.get(icu.UCalendarDateFields.MONTH) + 1,
                         greg.get(icu.UCalendarDateFields.DATE)))
    return rows


def convertdate_months(module, first, last):
    rows = []
    for y in range(first, last + 1):
        for m in range(1, 13):
            g = module.to_gregorian(y, m, 1)
            rows.append((y, m, module.month_length(y, m)) + tuple(g))
    return rows


def convertdate_persian_months(first, last):
    """The library's Persian calendar is astronomical and slow to ask date by date: each
    year's first day is found with one question (what 21 March is), and the months follow,
    months 1..6 having 31 days, 7..11 30 and month 12 running to the next year's first day."""
    def year_start(y):
        gy = y + 621
        py, pm, pd = persian.from_gregorian(gy, 3, 21)
        if (py, pm) == (y, 1):
            return date(gy, 3, 21) - timedelta(days=pd - 1)
        return date(gy, 3, 21) + timedelta(days=1)  # 21 March is the last day of the year before
    rows = []
    start = year_start(first)
    for y in range(first, last + 1):
        following = year_start(y + 1)
        d = start
        for m in range(1, 13):
            length = 31 if m <= 6 else 30 if m <= 11 else (following - d).days
            rows.append((y, m, length, d.year, d.month, d.day))
            d += timedelta(days=length)
        start = following
    return rows


def main():
    which, first, last = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    if which == "arabic":
        peers = [("icu-umalqura", icu_months("islamic-umalqura", first, last)),
                 ("convertdate-islamic", convertdate_months(islamic, first, last))]
    else:
        peers = [("icu-persian", icu_months("persian", first, last)),
                 ("convertdate-persian", convertdate_persian_months(first, last))]
    for name, rows in peers:
        for r in rows:
            print(name, *r)


if __name__ == "__main__":
    main()
