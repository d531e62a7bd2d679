#!/usr/bin/python3
"""python-gammu as the outside reference of the editor's GSM text sizes and mapping.

  gammu_gsm.py FILE   one request per line, the text in UTF-8 hex:
                      "P|hex": the 7-bit user data gammu packs for the text in an SMS
                               SUBMIT: "septets|user data hex"
                      "C|hex": how gammu cuts the text into concatenated messages (the
                               coding chosen by gammu): "parts|units of the last part"
                               (septets, an extension character counting two, or UCS-2
                               characters)
"""
import binascii
import sys

import gammu

EXTENSION = set('^{}\\[~]|\u20ac')


def user_data(text):
    msg = {'Text': text, 'SMSC': {'Location': 0, 'Number': '+123'}, 'Number': '123', 'Type': 'Submit',
           'Coding': 'Default_No_Compression', 'Class': -1, 'Folder': 0, 'Location': 0, 'State': 'UnSent',
           'MessageReference': 0}
    pdu = gammu.EncodePDU(msg)
    i = 1 + pdu[0]                      # the service centre's address
    first = pdu[i]
    i += 2                              # first octet, message reference
    i += 2 + (pdu[i] + 1) // 2          # destination: digit count, type, digits
    i += 2                              # protocol identifier, coding scheme
    vpf = (first >> 3) & 3
    i += {0: 0, 2: 1, 1: 7, 3: 7}[vpf]
    return pdu[i], pdu[i + 1:]


def parts(text):
    smsinfo = {'Class': -1, 'Unicode': False, 'Entries': [{'ID': 'ConcatenatedAutoTextLong', 'Buffer': text}]}
    msgs = gammu.EncodeSMS(smsinfo)
    last = msgs[-1]
    if last['Coding'].startswith('Unicode'):
        units = len(last['Text'])
    else:
        units = len(last['Text']) + sum(1 for c in last['Text'] if c in EXTENSION)
    return len(msgs), units


def main():
    with open(sys.argv[1], encoding='ascii') as f:
        for line in f:
            kind, hexed = line.strip().split('|')
            text = binascii.unhexlify(hexed).decode('utf-8')
            if kind == 'P':
                septets, ud = user_data(text)
                print('%d|%s' % (septets, ud.hex()))
            else:
                n, units = parts(text)
                print('%d|%d' % (n, units))


if __name__ == '__main__':
    main()
