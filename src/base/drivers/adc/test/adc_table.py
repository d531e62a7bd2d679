#!/usr/bin/env python3
"""Expected ADC conversions, computed independently of the handset's code.

The temperature follows the piecewise-linear curve through the 17 calibration points
(-20 C to 60 C every 5 C) and continues the first and last segments beyond the ends;
the result is rounded toward zero to a thousandth of a degree and given in millionths.
Voltages, currents and the accessory value are coefficient * raw + offset, with raw the
12-bit two's-complement value. Run it to print the table kept in adc_test.cpp.
"""
from fractions import Fraction

ADC = [1398, 1353, 1302, 1247, 1182, 1107, 1029, 943, 860, 771, 682, 602, 528, 462, 401, 345, 296]
DEG = list(range(-20, 61, 5))


def signed12(raw):
    raw &= 0xFFF
    return raw - 4096 if raw & 0x800 else raw


def temperature(raw):
    r = signed12(raw)
    # the segment: the first point not above r, clamped to the table's ends
    seg = next((i for i, a in enumerate(ADC) if a <= r), len(ADC))
    seg = min(max(seg, 1), len(ADC) - 1)
    x0, x1, y0, y1 = ADC[seg - 1], ADC[seg], DEG[seg - 1], DEG[seg]
    t = Fraction(y0) + Fraction(y1 - y0) * Fraction(r - x0, x1 - x0)
    thousandths = int(t * 1000)  # toward zero
    return thousandths * 1000


CAL = dict(aux=(1200, 50000), gp=(1190, -20000), cur=(-250, 3000), audio=(2, 7))

if __name__ == "__main__":
    for raw in (1182, 1398, 296, 1000, 1400, 200, 0xF00, 0x800, 771):
        print(f"temperature {raw:#05x} -> {temperature(raw)}")
    for raw in (1500, 0x900):
        for name, (c, o) in CAL.items():
            print(f"{name} {raw:#05x} -> {c * signed12(raw) + o}")
