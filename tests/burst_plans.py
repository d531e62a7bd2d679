#!/usr/bin/env python3
"""Expected radio programming of a table of burst plans, computed on its own.

Usage: burst_plans.py CALIBRATION PLANS EXPECTED

CALIBRATION is the base-band calibration block (4,308 bytes, as the handset's default);
PLANS the plans, one frame each (format below); EXPECTED receives, per plan, what the
handset must produce: the event-list descriptors and their valid mask, the register areas,
the gain references, the burst enables, the lengths of the three following frames, the
companion chip's transmit power and ramp registers and its ramp memory.

This model is written from the radio's formulas, not from the handset's code: it keeps
its own tables and state and reads the calibration's fields by their byte offsets.

Plan format:
  plan NAME
  res KIND RXSTART RXARFCN RXAGC RXBAND TXSTART TXARFCN TXBAND WIN TA FIXED DTX RP
      RX0..3 GMSK0..3 AB0..3 PSK0..3 PCL0..3
  frame ACTION ARFCN BAND TA MULTI TYPE0..3 PCL0..3     (the next frame's transmission)
  end
"""
import struct
import sys

# ---- calibration layout (byte offsets) -----------------------------------------------
BIEN1_NB, BIEN1_AB, RX_MARGIN = 18, 20, 22
GMSK_BBT, PSK_BBT = 28, 32
TX_TRU, TX_TRD_NB, TX_TRD_AB, TX_TRM = 64, 66, 68, 70
COEF_GMSK_8PSK, COEF_8PSK_GMSK = 72, 73
BANDS, BAND_BYTES = 256, 1000
PANT1, RX_BOUND, FINE, FINE_LOW = 0, 4, 12, 27
GMSK_GAIN, TX_BOUND, TXAGC_MAX, TX_PCL_OFFSET, RADIO_DELAY, PSK_GAIN = 42, 44, 52, 54, 56, 58
TUNE_TXAGC, TUNE_BBT, TUNE_VREF = 60, 124, 188
RAMP = 256
QC_THRESH, R_PCL_OFFSET, R_PCL_BOUND, REF_VALUES, TEMP, FREQ_BOUND, SQUARE, SQUARE_THRESH, DAC3 = (
    192, 193, 195, 196, 388, 410, 434, 658, 660)

cal = b""


def u8(at):
    return cal[at]


def s8(at):
    return struct.unpack_from("<b", cal, at)[0]


def u16(at):
    return struct.unpack_from("<H", cal, at)[0]


def s16v(at):
    return struct.unpack_from("<h", cal, at)[0]


def u32(at):
    return struct.unpack_from("<I", cal, at)[0]


def band_block(band):
    index = {1: 0, 2: 0, 16: 1, 4: 2, 8: 3}[band]
    return BANDS + index * BAND_BYTES


def chan_index(band, n):
    if band in (1, 2):
        return n + 49 if n < 125 else n - 975
    return n & 0x7FFF


def wrap16(v):
    v &= 0xFFFF
    return v - 0x10000 if v & 0x8000 else v


def trunc_div(a, b):
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b > 0) else -q


def freq_range(bounds_at, a):
    for i in range(4):
        if u16(bounds_at + 2 * i) >= a:
            return i
    return 4


TEMP_RANGE = 1  # the radio's temperature is not read: the middle range

# ---- RF sequencer tables ----------------------------------------------------------------
# kind: (fill, first list, lists, end delay)
RESOURCES = [
    ("txnormal", 0, 2, -6), ("txnormal", 0, 2, -6), ("rxnormal", 2, 2, 8), ("rxnormal", 2, 2, 8),
    ("rxnormal", 2, 2, 8), ("rxnormal", 2, 1, -66), (None, 3, 1, 8), ("multitx", 4, 8, -6),
    ("multirx", 12, 2, 8), ("multirx", 12, 2, 8), ("txsynth", 14, 1, 8), ("rxsynth", 14, 1, 8),
    ("txcont", 0, 1, 30), ("rxnormal", 2, 1, -66), (None, 1, 1, -6), ("rxfixed", 2, 2, 8),
    ("rxfixed", 2, 2, 8), ("multirxfixed", 12, 2, 8), ("multirx", 12, 2, 8), (None, 0, 0, 0),
    (None, 0, 0, 0), ("rxnormal", 2, 2, 8),
]
# list: (reference delay, offset, length, transitions, type)
LISTS = [
    (-304, 18, 5, [], 0), (-18, 28, 3, [], 1), (-340, 0, 5, [], 0), (-1, 10, 3, [], 1),
    (-304, 18, 5, [("Free", "GMSK"), ("Free", "AB")], 0),
    (-18, 28, 3, [("GMSK", "Free"), ("AB", "Free")], 1),
    (-304, 36, 6, [("Free", "8PSK")], 0),
    (-18, 48, 2, [("8PSK", "Free")], 1),
    (-23, 54, 4, [("Dummy", "8PSK"), ("GMSK", "8PSK")], 2),
    (-23, 54, 4, [("AB", "8PSK")], 2),
    (3, 62, 3, [("8PSK", "Dummy"), ("8PSK", "AB"), ("8PSK", "GMSK")], 2),
    (-17, 68, 1, [("8PSK", "8PSK")], 2),
    (-340, 0, 5, [("Free", "Rx")], 0),
    (-1, 10, 3, [("Rx", "Free")], 1),
    (0, 70, 1, [], 1),
]
TIME_REF = [
    (-36, 624, 0), (-36, 384, 0), (-12, 608, 0), (0, 160, 0), (-34, 630, 0), (-34, 0, 0), (0, 0, 0),
    (-36, 0, 0), (-12, -16, 0), (-12, -16, 0), (0, 0, 0), (0, 0, 0), (0, 0, 0), (0, 0, 0), (0, 0, 0),
    (0, 160, 0), (-12, 608, 0), (-12, -16, 0), (-12, -16, 0), (0, 0, 0), (0, 4000, 0), (-34, 630, 0),
]
TASK = [(0, 0), (0, 0), (533, 191), (73, 40), (430, 234), (0, 0), (300, 143), (0, 0), (533, 191), (940, 513),
        (0, 0), (0, 0), (0, 0), (0, 0), (0, 0), (73, 40), (533, 191), (533, 191), (188, 102), (0, 0), (0, 0),
        (0, 0)]
FINT1_WORK = (160, 146)
CLOCK = 1  # high DSP clock

TRANSMIT = {0, 1, 7, 10, 12}
WINDOWED = {2, 3, 4, 5, 6, 8, 9, 11, 13, 15, 16, 17, 18, 21}
MULTISLOT = {7, 8, 9, 17, 18}

BEST_GAIN = ([0x0600] * 18 + [0x0601 + i for i in range(11)] + [0x0D00 + i for i in range(12)] +
             [0x0E02 + i for i in range(39)] + [0x0E65 + i for i in range(4)] + [0x0EA5 + i for i in range(4)] +
             [0x0EA8] * 4 + [0x0FDA] * 4)
assert len(BEST_GAIN) == 96


class State:
    def __init__(self):
        self.shift = -377
        self.last = None  # (kind, ref date, end delay)
        self.count = 0
        self.mask = 0
        self.bien = [0, 0, 0, 0]
        self.afc = 0
        self.dac_reset_done = 1  # frames without transmission ran since the start
        self.ramp_memory = [0] * 80
        self.ramp_address = 0


st = State()

# ---- register words ---------------------------------------------------------------------


def reg_words(reg, value):
    w = (reg & 0xFF) << 16 | (value & 0xFFFF)
    return [(w << 8) & 0xFFFF, (w >> 8) & 0xFFFF]


def mode_words(mode):
    return [(mode << 8) & 0xFFFF, mode >> 8]


def uplink(band, n):
    if band in (1, 2):
        return 890.0 + 0.2 * (n - 1024 if n >= 125 else n)
    if band == 4:
        return 1710.2 + 0.2 * (n - 512.0)
    if band == 8:
        return 1850.2 + 0.2 * (n - 512.0)
    if band == 16:
        return 824.2 + 0.2 * (n - 128.0)
    raise ValueError(band)


def synth(band, n, receive, multislot):
    t = int(10.0 * uplink(band, n) - 2.0)
    if receive:
        t += {4: 951, 8: 801}.get(band, 451)
        if multislot:
            t -= 1
    return t


def synth_words(t):
    return [(t & 0xFF) << 8, 0x100 | ((t >> 8) & 0xFF)]


BAND_BITS = {1: 0x4000, 2: 0x4000, 4: 0x8000, 8: 0xC000, 16: 0}


def by_band(band, words):
    return {1: words[0], 2: words[0], 4: words[1], 8: words[2], 16: words[3]}.get(band, 0)


def rx_agc(rx, packet):
    blk = band_block(rx["band"])
    a = chan_index(rx["band"], rx["arfcn"])
    p = s16v(blk + PANT1 + (2 if packet else 0))
    b = max(rx["agc"], p)
    top = p + 190
    f = (top - min(top, b)) // 2
    word = BEST_GAIN[min(f, 95)]
    q = freq_range(blk + RX_BOUND, a)
    fine = s8(blk + (FINE if f > 28 else FINE_LOW) + 5 * TEMP_RANGE + q)
    f = min(max(f, 17), 87)
    margin = u8(RX_MARGIN + (1 if packet else 0))
    return trunc_div(fine, 4) + p + 190 + margin - 2 * f + 12, word


def fill_rx(rx, gain_word, multislot):
    w = [0] * 20
    w[0:2] = reg_words(0x10, (gain_word & 0xFFF) | BAND_BITS[rx["band"]])
    w[2:4] = synth_words(synth(rx["band"], rx["arfcn"], True, multislot))
    w[4:6] = reg_words(0x39, st.afc & 0x3FFF)
    return w


def fill_tx(tx):
    w = [0] * 20
    band = tx["band"]
    w[2:4] = synth_words(synth(band, tx["arfcn"], False, False))
    high = band in (4, 8)
    w[18] = 0x2000 | (0x200 if high else 0x100)
    w[19] = 0x2000 | (6 if high else 4)
    return w


def compensate(value, tuning, blk, level):
    offset = u8(blk + TX_PCL_OFFSET)
    k = min(max(level, offset) - offset, 13)
    value += u16(tuning + 2 * k)
    high = level > u8(tuning + 58)
    adj = s8(tuning + (28 if high else 43) + 5 * TEMP_RANGE + compensate.q)
    if value + adj >= 0:
        value += adj
    return value


def fill(name, res, pos):
    """The words (per area) and the gain reference of one resource."""
    rx, tx = res["rx"], res["tx"]
    if name == "rxnormal":
        ref, word = rx_agc(rx, False)
        return [fill_rx(rx, word, False)], ref
    if name == "multirx":
        ref, word = rx_agc(rx, True)
        return [fill_rx(rx, word, True)], ref
    if name == "rxfixed":
        return [fill_rx(rx, BEST_GAIN[res["fixed"] % 96], False)], 0
    if name == "multirxfixed":
        return [fill_rx(rx, BEST_GAIN[res["fixed"] % 96], True)], 0
    if name == "rxsynth":
        w = [0] * 20
        w[0:2] = reg_words(0x10, BAND_BITS[rx["band"]])
        w[2:4] = synth_words(synth(rx["band"], rx["arfcn"], True, False))
        return [w], None
    if name == "txnormal":
        w = fill_tx(tx)
        w[0:2] = mode_words(by_band(tx["band"], (0x70EB, 0xB0EB, 0xF0EB, 0x30EB)))
        return [w], None
    if name == "txcont":
        w = fill_tx(tx)
        w[0:2] = mode_words(by_band(tx["band"], (0x70EE, 0xB0EE, 0xF0EE, 0x30EE)))
        w[12:14] = mode_words(by_band(tx["band"], (0x78FE, 0xB8FE, 0xF8FE, 0x38FE)))
        return [w], None
    if name == "txsynth":
        w = [0] * 20
        w[2:4] = synth_words(synth(tx["band"], tx["arfcn"], False, False))
        return [w], None
    if name == "multitx":
        blk = band_block(tx["band"])
        compensate.q = freq_range(blk + TX_BOUND, chan_index(tx["band"], tx["arfcn"]))
        out = []
        for slot in range(4):
            before, me = pos[slot], pos[slot + 1]
            w = [0] * 20
            if me["Free"] == 0xFF:
                if before["GMSK"] | before["8PSK"]:
                    w[8:10] = [0, 0x1D00]
                out.append(w)
                continue
            w = fill_tx(tx)
            mode = by_band(tx["band"], (0x70EB, 0xB0EB, 0xF0EB, 0x30EB))
            if before["8PSK"] and me["GMSK"]:
                mode += 0x200
            w[0:2] = mode_words(mode)
            gain = by_band(tx["band"], (0x7800, 0xB800, 0xF800, 0x3800))
            if me["8PSK"]:
                g = compensate(u16(blk + TXAGC_MAX), blk + TUNE_TXAGC, blk, res["pcl"][slot])
                gain |= (255 - g) & 0xFF
            w[12:14] = mode_words(gain)
            out.append(w)
        return out, None
    raise ValueError(name)


def put_resource(res, out):
    kind = res["kind"]
    fill_name, first_list, nb, end_delay = RESOURCES[kind]
    rx, tx = res["rx"], res["tx"]
    pos = [dict(Rx=0, GMSK=0, AB=0, Dummy=0, Free=0, **{"8PSK": 0}) for _ in range(6)]
    area = res["win"] & 7 if kind in WINDOWED else 2
    band = 1
    if kind in WINDOWED:
        band = rx["band"]
    if kind in TRANSMIT:
        band = tx["band"]
    if band not in (1, 2, 4, 8, 16):
        band = 1
    delay = s16v(band_block(band) + RADIO_DELAY)
    s = -st.shift
    if kind == 7:
        active = [res["gmsk"][i] | res["ab"][i] | res["psk"][i] for i in range(4)]
        highest = max([i for i in range(4) if active[i]], default=0)
        s = wrap16(delay - st.shift - 4 * res["ta"] + 1875) + highest
    elif kind in (8, 9, 17):
        if res["rxm"][2] == 1 or res["rxm"][3] == 1:
            s += 2
    elif kind in WINDOWED:
        s = rx["start"] - st.shift
    elif kind in TRANSMIT:
        s = tx["start"] + delay - st.shift
    if kind in MULTISLOT:
        act = [0] * 6
        for p in range(1, 5):
            if kind == 7:
                pos[p]["GMSK"], pos[p]["AB"], pos[p]["8PSK"] = res["gmsk"][p - 1], res["ab"][p - 1], res["psk"][p - 1]
                act[p] = pos[p]["GMSK"] | pos[p]["AB"] | pos[p]["8PSK"]
            else:
                pos[p]["Rx"] = res["rxm"][p - 1]
                act[p] = pos[p]["Rx"]
        pos[0]["Free"] = pos[5]["Free"] = 0xFF
        pos[2]["Dummy"] = act[1] & (act[3] | act[4]) & ~act[2] & 0xFFFF
        pos[3]["Dummy"] = act[4] & (act[1] | act[2]) & ~act[3] & 0xFFFF
        for p in range(1, 5):
            pos[p]["Free"] = ~(act[p] | pos[p]["Dummy"]) & 0xFF
    if rx:
        rx["arfcn"] &= 0x7FFF
    if tx:
        tx["arfcn"] &= 0x7FFF
    gain = 12345
    if fill_name:
        areas, ref = fill(fill_name, res, pos)
        if ref is not None:
            gain = ref
        if kind == 7:
            for slot in range(4):
                if pos[slot + 1]["Free"] != 0xFF or (pos[slot]["GMSK"] | pos[slot]["8PSK"]):
                    out["areas"][2 + slot] = areas[slot]
        else:
            out["areas"][area] = areas[0]
    out["gains"].append(gain)
    if kind == 0:
        st.bien[0] = u16(BIEN1_NB)
    if kind == 1:
        st.bien[0] = u16(BIEN1_AB)
    if kind == 7:
        st.bien = [(u16(BIEN1_NB) + 624 * i) & 0xFFFF for i in range(4)]
    prev_end = 3
    if st.last is not None:
        lk, lref, lend = st.last
        prev_end = 0 if (lk == 8 or (lk == 9 and kind == 7)) else lref + lend
    dtx = 0x8000 if kind == 0 and res["dtx"] else 0
    usf = 2 if kind == 2 and res["rp"] else 0
    for li in range(first_list, first_list + nb):
        refdelay, offset, length, trans, ltype = LISTS[li]
        if not trans:
            date = TIME_REF[kind][ltype] + s
            descriptor(out, li, area, date, dtx, usf, prev_end)
            st.last = (kind, date, end_delay)
            continue
        for i in range(5):
            bits = 0
            for x, y in trans:
                bits |= pos[i][x] & pos[i + 1][y]
            if bits == 0:
                continue
            date = TIME_REF[kind][ltype] + s + 624 * i
            descriptor(out, li, 2 + i if kind == 7 else area, date, dtx, ~bits & 0xFFFF, prev_end)
            last_ref = st.last[1] if st.last is not None else 0
            if date > last_ref:
                st.last = (kind, date, end_delay)


def descriptor(out, li, area, date, dtx, usf, prev_end):
    refdelay, offset, length, _, _ = LISTS[li]
    start = date + refdelay
    assert start >= prev_end, "a list before the previous end"
    assert st.count < 16, "a seventeenth descriptor"
    out["desc"].append(((area << 13) | (length << 8) | offset, (dtx | (start & 0xFFFF)) & 0xFFFF, usf & 0xFF))
    st.count += 1
    st.mask = (st.mask * 2 + 1) & 0xFFFFFFFF


def timing():
    e = 0
    work = 0
    if st.last is not None:
        kind, ref, end = st.last
        work = TASK[kind][CLOCK]
        e = max(work, end) + ref
    e += st.shift
    if work:
        e += FINT1_WORK[CLOCK]
    shift = -377 if e < 4622 else e - 4998
    d = shift - st.shift
    st.shift = shift
    st.last = None
    st.count = 0
    return (5000 + d) & 0xFFFF


# ---- companion chip: power registers and ramps ---------------------------------------------
def word(reg, value):
    return ((value & 0xFFF) << 6) | reg


def power_registers(frame, sent):
    types = frame["types"]
    tx = [i for i in range(4) if types[i]]
    if not tx:
        if not st.dac_reset_done:
            st.dac_reset_done = 1
            sent.append(word(32, 0))
        return
    first, last = tx[0], tx[-1]
    any_psk = 2 in types
    blk = band_block(frame["band"])
    compensate.q = freq_range(blk + TX_BOUND, chan_index(frame["band"], frame["arfcn"]))
    gmsk = (u16(blk + GMSK_GAIN) & 0x1F) | ((u32(GMSK_BBT) >> 31) << 5)

    def psk(slot):
        v = compensate(u16(blk + PSK_GAIN), blk + TUNE_BBT, blk, frame["pcl"][slot])
        return (v & 0x1F) | ((u32(PSK_BBT) >> 31) << 5)

    l, fields, n = 0, 0, types[last]
    for s in range(last, first - 1, -1):
        t = types[s]
        before = types[s - 1] if s > 0 else 0
        field = None
        if t in (1, 3):
            if s == first or before == 2:
                field = 0 if (t == 1 and n == 2) else gmsk
        elif t == 2:
            if s == first or before != 0:
                field = psk(s)
        elif n in (1, 3):
            field = gmsk
        elif n == 2:
            field = psk(s)
        if field is not None:
            l = (l << 6) | (field & 0x3F)
            fields += 1
        if t:
            n = t
    sent.append(word(23, st.bien[(last - first) & 3]))
    sent.append(word(12, l & 0xFFF))
    sent.append(word(13, (l >> 12) & 0xFFF))
    if any_psk:
        q = compensate.q
        vref = u16(blk + TUNE_VREF) + s8(blk + TUNE_VREF + 43 + 5 * TEMP_RANGE + q)
        sent.append(word(32, vref))
        st.dac_reset_done = 0
    else:
        sent.append(word(32, 0))
        st.dac_reset_done = 1
    sent.append(word(15, 0))
    sent.extend([word(14, 0)] * (2 * fields))


def scale(x, c):
    return (x * c * 4096) >> 22


def ref_values(rb, frame, slot, t):
    pcl = frame["pcl"][slot]
    k = min(max(pcl - u8(rb + R_PCL_OFFSET), 0), 15)
    ref = rb + REF_VALUES + 12 * k
    tt = rb + TEMP

    def temp_adj(threshold, table):
        high = pcl > u8(tt + threshold)
        return s8(tt + 3 + 3 * (table + (0 if high else 1)) + TEMP_RANGE)

    ta = 4 * frame["ta"]
    access = t == 3
    multi = frame["multi"] != 0
    trd = s8(ref + 9) + (u16(TX_TRD_AB) + (ta if multi else 0) if access else u16(TX_TRD_NB))
    return dict(
        peak=(u16(ref) + temp_adj(1, 2)) & 0xFFFF,
        ramp1=(u16(ref + 2) + temp_adj(0, 0)) & 0xFFFF,
        ramp30=u16(ref + 4),
        tru=(u16(TX_TRU) + s8(ref + 8) + temp_adj(2, 4) + (ta if access and multi else 0)) & 0xFFFF,
        trm=(u16(TX_TRM) + s8(ref + 10)) & 0xFFFF,
        trd=trd & 0xFFFF,
        pcl=pcl,
    )


def ramps(frame, sent):
    types = [0] + list(frame["types"]) + [0]
    tx = [i for i in range(1, 5) if types[i]]
    if not tx:
        return
    first = tx[0]
    rb = band_block(frame["band"]) + RAMP
    coef = lambda table_at, i: u16(table_at + 2 * i)
    qc = lambda table: rb + 32 * table
    sq = lambda table: rb + SQUARE + 32 * table
    dac3 = lambda i: u16(rb + DAC3 + 2 * i)
    ctrl, buf = [], []
    used = 0

    def timed(time, offset):
        nonlocal used
        ctrl.append(word(16 + used, time + 624 * offset))
        used += 1

    action = frame["action"]
    if action == 0:
        ctrl.append(word(34, 0))
    kept = None
    for i in range(1, 6):
        c, n = types[i - 1], types[i]
        pcl = frame["pcl"][i - 1] if i <= 4 else 0
        ending, leading = max(i - 1 - first, 0), max(i - first, 0)
        nxt = ref_values(rb, frame, i - 1, n) if n in (1, 3) else kept
        if action != 0:
            if n in (1, 3):
                ctrl.append(word(34, used * 16 + 15))
                ctrl.append(word(35, nxt["peak"]))
            if n or c:
                used += 1
        elif n == 0:
            if c in (1, 3):
                high = kept["pcl"] < u8(rb + QC_THRESH)
                table = qc(2 if high else 3)
                r = [((scale(kept["peak"] - kept["ramp30"], coef(table, 15 - j)) + kept["ramp30"]) & 0x3FF)
                     for j in range(14)]
                buf += r + [kept["ramp30"] & 0x3FF, 0]
                timed(kept["trd"], ending)
            elif c == 2:
                buf += [coef(sq(1), j) & 0x3FF for j in range(16)]
                timed(dac3(2), ending)
        elif n == 2:
            if c == 0:
                buf += [coef(sq(0), j) & 0x3FF for j in range(16)]
                timed(dac3(0), leading)
            elif c in (1, 3):
                table = sq(4 if kept["pcl"] > u8(rb + SQUARE_THRESH) else 5)
                m = u8(COEF_GMSK_8PSK)
                buf += [scale(kept["peak"], coef(table, j)) if j < m else coef(table, j) for j in range(16)]
                timed(kept["trm"] - 624, leading)
            else:
                buf += [coef(sq(6), j) & 0x3FF for j in range(16)]
                timed(dac3(1) - 624, leading)
        else:
            if c == 0:
                table = qc(0 if pcl < u8(rb + QC_THRESH) else 1)
                r = [30] + [max(nxt["ramp1"] & 0x3FF, scale(nxt["peak"], coef(table, j))) for j in range(1, 15)]
                buf += r + [nxt["peak"] & 0x3FF]
                timed(nxt["tru"], leading)
            elif c in (1, 3):
                p, a = kept["peak"], nxt["peak"]
                table = qc(4 if a > p else 5)
                buf += [((scale(a - p, coef(table, j)) + p) & 0x3FF) for j in range(16)]
                timed(kept["trm"] - 624, leading)
            else:
                table = sq(2 if pcl > u8(rb + SQUARE_THRESH) else 3)
                m = u8(COEF_8PSK_GMSK)
                buf += [coef(table, j) if j < m else scale(nxt["peak"], coef(table, j)) for j in range(16)]
                timed(dac3(1) - 624, leading)
        if n in (1, 3):
            kept = nxt
    if action == 0 and used < 5:
        ctrl.append(word(16 + used, 0))
    sent.extend(ctrl)
    # The companion's ramp memory: the control words first, then the ramp values.
    for w in ctrl:
        reg, value = w & 0x3F, w >> 6
        if reg == 34:
            st.ramp_address = value % 80
        if reg == 35:
            st.ramp_memory[st.ramp_address] = value & 0x3FF
    for v in buf:
        st.ramp_memory[st.ramp_address] = v & 0x3FF
        st.ramp_address = (st.ramp_address + 1) % 80


def hexs(values):
    return " ".join("%04X" % (v & 0xFFFF) for v in values)


def run_plan(name, resources, frame, lines):
    out = {"desc": [], "areas": {}, "gains": []}
    st.mask = 0
    for res in resources:
        put_resource(res, out)
    lines.append("plan %s" % name)
    for i, d in enumerate(out["desc"]):
        lines.append("desc %d %s" % (i, hexs(d)))
    lines.append("mask %08X" % st.mask)
    for a in sorted(out["areas"]):
        if any(out["areas"][a]):
            lines.append("area %d %s" % (a, hexs(out["areas"][a])))
    lines.append("gain %s" % " ".join(str(g) for g in out["gains"]))
    lines.append("bien %s" % hexs(st.bien))
    flr = [timing(), timing(), timing()]
    lines.append("flr %s" % " ".join(str(f) for f in flr))
    # The frames after the plan: its transmission, then three without.
    sent = []
    power_registers(frame, sent)
    ramps(frame, sent)
    none = dict(frame, types=[0, 0, 0, 0])
    for _ in range(3):
        power_registers(none, sent)
    lines.append("csl" + "".join(" %05X" % w for w in sent))
    lines.append("ramp %s" % hexs(st.ramp_memory))


def main():
    global cal
    cal = open(sys.argv[1], "rb").read()
    assert len(cal) == 4308
    st.afc = u16(12) & 0x3FFF
    lines = []
    name, resources, frame = None, [], None
    for raw in open(sys.argv[2]):
        f = raw.split()
        if not f:
            continue
        if f[0] == "plan":
            name, resources, frame = f[1], [], None
        elif f[0] == "res":
            v = [int(x, 0) for x in f[1:]]
            kind = v[0]
            res = dict(kind=kind, rx=None, tx=None, win=v[8], ta=v[9], fixed=v[10], dtx=v[11], rp=v[12],
                       rxm=v[13:17], gmsk=v[17:21], ab=v[21:25], psk=v[25:29], pcl=v[29:33])
            if kind in WINDOWED:
                res["rx"] = dict(start=v[1], arfcn=v[2], agc=wrap16(v[3]), band=v[4])
            if kind in TRANSMIT:
                res["tx"] = dict(start=v[5], arfcn=v[6], band=v[7])
            resources.append(res)
        elif f[0] == "frame":
            v = [int(x, 0) for x in f[1:]]
            frame = dict(action=v[0], arfcn=v[1], band=v[2], ta=v[3], multi=v[4], types=v[5:9], pcl=v[9:13])
        elif f[0] == "end":
            run_plan(name, resources, frame, lines)
    with open(sys.argv[3], "w") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
