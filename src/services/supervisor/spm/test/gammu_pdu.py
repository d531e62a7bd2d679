#!/usr/bin/python3
"""python-gammu as the outside reference of the SMS supervisor's TPDU coding.

  gammu_pdu.py decode FILE        one PDU per line (hex, service-centre address first):
                                  prints its fields as gammu decodes them
  gammu_pdu.py random SEED COUNT  random SUBMIT and DELIVER PDUs that gammu encodes, and
                                  STATUS-REPORTs built here: "hex|fields"

Fields, '|' separated: type, number, service centre, class (-1 none), coding (G, 8, U),
header (hex, its length byte first), text (UTF-8 in hex, or the octets for 8-bit), time
stamp (yymmddHHMMSS), discharge time, validity (minutes, or NA), message reference,
status (TP-ST).
"""
import binascii
import datetime
import random
import sys

import gammu

CODING = {'Default_No_Compression': 'G', '8bit': '8', 'Unicode_No_Compression': 'U'}


def minutes(validity):
    if validity in ('NA', None, ''):
        return 'NA'
    if validity == 'Max':
        return str(63 * 7 * 1440)
    unit = validity[-1]
    n = int(validity[:-1])
    return str(n * {'M': 1, 'H': 60, 'D': 1440, 'W': 7 * 1440}[unit])


def stamp(t):
    return t.strftime('%y%m%d%H%M%S') if t else '-'


def fields(d):
    kind = d['Type']
    udh = d['UDH']['Text'] if d['UDH']['Type'] != 'NoUDH' else b''
    coding = CODING.get(d['Coding'], '?')
    if kind == 'Status_Report':
        text, coding, udh, cls = '-', '-', b'', -1
    elif coding == '8':
        text = binascii.hexlify(d['Text']).decode()
        cls = d['Class']
    else:
        # gammu pads a 7-bit text with a NUL per escape it met (and, after a header, with
        # bytes past the message): the text ends at the first NUL ('@' is U+0040).
        t = d['Text'].split('\x00')[0] if coding == 'G' else d['Text']
        text = binascii.hexlify(t.encode('utf-8')).decode()
        cls = d['Class']
    out = [kind, d['Number'], d['SMSC']['Number'], str(cls), coding, binascii.hexlify(udh).decode(), text]
    if kind == 'Deliver':
        out += [stamp(d['DateTime']), '-', 'NA', '-', '-']
    elif kind == 'Submit':
        out += ['-', '-', minutes(d['SMSC']['Validity']), str(d['MessageReference']), '-']
    else:
        out += [stamp(d['DateTime']), stamp(d['SMSCDateTime']), 'NA', str(d['MessageReference']),
                str(d['DeliveryStatus'])]
    return '|'.join(out)


def decode(path):
    for line in open(path):
        line = line.strip()
        if not line:
            continue
        try:
            print(fields(gammu.DecodePDU(binascii.unhexlify(line), SMSC=True)))
        except gammu.GSMError:
            print('ERR')


GSM_TEXT = ("@$\n\rABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 !\"#%&'()*+,-./:;<=>?"
            "£¥èéùìòÇØøÅåΔ_ΦΓΛΩΠΨΣΘΞÆæßÉ¤¡ÄÖÑÜ§¿äöñüà")
GSM_EXT = "^{}\\[~]|€"
UCS_TEXT = "aZ09 Ωπжщ€漢字ÄöÜ€✓"


def number(r):
    digits = ''.join(r.choice('0123456789') for _ in range(r.randint(1, 20)))
    return r.choice(['+', '']) + digits


def sender(r):
    if r.random() < 0.3:
        return ''.join(r.choice('ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 ') for _ in range(r.randint(1, 11))).strip() or 'Op'
    return number(r)


def header(r):
    kind = r.randint(0, 4)
    if kind == 0:
        return b''
    if kind == 1:
        body = bytes([0, 3, r.randint(0, 255), 2 + r.randint(0, 3), 1 + r.randint(0, 1)])
    elif kind == 2:
        body = bytes([8, 4, r.randint(0, 255), r.randint(0, 255), 3, 2])
    elif kind == 3:
        p = r.randint(0, 65535)
        body = bytes([5, 4, p >> 8, p & 255, 0x23, 0xF0])
    else:
        body = bytes([4, 2, r.randint(0, 255), r.randint(0, 255)])
    return bytes([len(body)]) + body


def random_pdus(seed, count):
    r = random.Random(seed)
    for i in range(count):
        kind = i % 5
        if kind == 4:
            print(status_report(r))
            continue
        layout = 'Deliver' if kind % 2 else 'Submit'
        coding = r.choice(['Default_No_Compression', '8bit', 'Unicode_No_Compression'])
        udh = header(r)
        if coding == '8bit':
            text = bytes(r.randint(0, 255) for _ in range(r.randint(0, 100)))
        elif coding == 'Unicode_No_Compression':
            text = ''.join(r.choice(UCS_TEXT) for _ in range(r.randint(0, 50)))
        else:
            text = ''.join(r.choice(GSM_TEXT + (GSM_EXT if r.random() < 0.3 else '')) for _ in range(r.randint(0, 100)))
        validity = r.choice(['NA', 'Max'] + ['%dM' % ((v + 1) * 5) for v in range(0, 144, 13)] +
                            ['%dM' % (720 + (v - 143) * 30) for v in range(144, 168, 5)] +
                            ['%dD' % (v - 166) for v in range(168, 197, 4)] + ['%dW' % (v - 192) for v in range(197, 255, 9)])
        # gammu reads the years 90 to 99 ten years early: they are left out.
        when = datetime.datetime(2000 + r.randint(0, 89), r.randint(1, 12), r.randint(1, 28), r.randint(0, 23),
                                 r.randint(0, 59), r.randint(0, 59))
        sms = {
            'Folder': 1, 'Location': 0, 'State': 'UnSent', 'InboxFolder': 0, 'Memory': 'SM',
            'Type': layout, 'MessageReference': r.randint(0, 255), 'ReplyViaSameSMSC': 0, 'Name': '',
            'DateTime': when, 'SMSCDateTime': when,
            'SMSC': {'Location': 0, 'Number': number(r), 'Validity': validity, 'Format': 'Text', 'DefaultNumber': '', 'Name': ''},
            # A class-0 SUBMIT is kept decoded, without its header: none is given to one.
            'Class': r.choice([-1, 1, 2, 3] if udh and layout == 'Submit' else [-1, 0, 1, 2, 3]), 'Coding': coding,
            'UDH': {'Type': 'UserUDH' if udh else 'NoUDH', 'Text': udh, 'ID8bit': -1, 'ID16bit': -1, 'PartNumber': -1, 'AllParts': -1},
            'Number': sender(r) if layout == 'Deliver' else number(r), 'Text': text,
        }
        try:
            pdu = gammu.EncodePDU(sms, Layout=layout)
        except gammu.GSMError:
            continue
        print(binascii.hexlify(pdu).decode() + '|' + fields(gammu.DecodePDU(pdu, SMSC=True)))


def bcd_time(r):
    v = [r.randint(0, 89), r.randint(1, 12), r.randint(1, 28), r.randint(0, 23), r.randint(0, 59), r.randint(0, 59), r.randint(0, 47)]
    return bytes(((x % 10) << 4) | (x // 10) for x in v)


def status_report(r):
    sca = bytes([7, 0x91, 0x94, 0x71, 0x01, 0x67, 0x00, 0x00])
    digits = ''.join(r.choice('0123456789') for _ in range(r.randint(1, 20)))
    padded = digits + ('F' if len(digits) % 2 else '')
    bcd = bytes(int(padded[i + 1] + padded[i], 16) for i in range(0, len(padded), 2))
    pdu = sca + bytes([0x06 | (0x20 if r.random() < 0.5 else 0), r.randint(0, 255), len(digits), 0x91]) + bcd
    pdu += bcd_time(r) + bcd_time(r) + bytes([r.choice([0, 1, 2, 0x20, 0x40, 0x41, 0x60])])
    return binascii.hexlify(pdu).decode() + '|' + fields(gammu.DecodePDU(pdu, SMSC=True))


if __name__ == '__main__':
    if sys.argv[1] == 'decode':
        decode(sys.argv[2])
    else:
        random_pdus(int(sys.argv[2]), int(sys.argv[3]))
