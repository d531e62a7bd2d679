#!/usr/bin/env python3
"""The month an idle calendar shows for a Gregorian date, in the Gregorian, Arabic (Islamic)
and Persian calendars, as python3-convertdate gives them, independently of the handset.

Usage: idle_calendar_reference.py SEED ROWS
Prints ROWS lines "SYSTEM GY GM GD Y M D DAYS FIRST_WEEKDAY" for random Gregorian dates of
1990..2030 and each of the systems 0 (Gregorian), 1 (Arabic), 2 (Persian): the date in the
system, the length of its month and the weekday of the month's first day (0 Monday ..
6 Sunday). The same seed prints the same table.
"""
import random
import sys
from datetime import date, timedelta

from convertdate import gregorian, islamic, persian


def month_facts(module, gy, gm, gd):
    if module is gregorian:
        y, m, d = gy, gm, gd
        first = date(y, m, 1)
        days = gregorian.month_length(y, m)
    else:
        y, m, d = module.from_gregorian(gy, gm, gd)
        first = date(*module.to_gregorian(y, m, 1))
        days = module.month_length(y, m)
    return y, m, d, days, first.weekday()


def main():
    seed, rows = int(sys.argv[1]), int(sys.argv[2])
    rng = random.Random(seed)
    start = date(1990, 1, 1)
    for _ in range(rows):
        g = start + timedelta(days=rng.randrange(0, 41 * 365))
        for system, module in ((0, gregorian), (1, islamic), (2, persian)):
            y, m, d, days, weekday = month_facts(module, g.year, g.month, g.day)
            print(system, g.year, g.month, g.day, y, m, d, days, weekday)


if __name__ == "__main__":
    main()
