"""Outside references for the text utilities' tests.

  utf8 FILE         each line: hex of UTF-16-BE text -> "utf8hex utf16lehex" from Python's codecs
  gsm-decode        for each GSM code 0..127 (0x1B skipped): "code unicodehex" as gammu decodes a
                    submitted SMS whose user data is that one septet
  gsm-ext           for each extension code 0..127: "code unicodehex" of the septets 1B code
  gsm-latin1        for each Latin-1 character 0x20..0xFF, LF and CR: "char septetshex exact"
                    from gammu.EncodePDU; exact is 1 when DecodePDU gives the character back
"""
import sys

import gammu

HEADER = bytes.fromhex("039144211100038121f3000000")   # SMSC, submit with relative validity, DA 123, PID, DCS 0, VP


def pack(septets):
    out, acc, bits = bytearray(), 0, 0
    for s in septets:
        acc |= s << bits
        bits += 7
        while bits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            bits -= 8
    if bits:
        out.append(acc & 0xFF)
    return bytes(out)


def unpack(data, count):
    acc, bits, out, i = 0, 0, [], 0
    while len(out) < count:
        if bits < 7:
            acc |= data[i] << bits
            i += 1
            bits += 8
        out.append(acc & 0x7F)
        acc >>= 7
        bits -= 7
    return out


def decode(septets):
    pdu = HEADER + bytes([len(septets)]) + pack(septets)
    # gammu pads the text of an extension character with U+0000; "@" decodes as itself.
    return gammu.DecodePDU(pdu)["Text"].rstrip("\x00")


def encode(text):
    sms = {"Number": "123", "SMSC": {"Number": "+4412", "Location": 0}, "Text": text,
           "Coding": "Default_No_Compression", "Type": "Submit", "Class": -1, "Folder": 0, "Location": 0,
           "InboxFolder": 0, "State": "UnSent", "MessageReference": 0, "ReplyViaSameSMSC": 0,
           "RejectDuplicates": 0, "DeliveryReport": 0}
    pdu = gammu.EncodePDU(sms)
    i = pdu[0] + 1                     # SMSC
    fo = pdu[i]
    i += 2                             # first octet, message reference
    i += 2 + (pdu[i] + 1) // 2         # destination
    i += 2                             # PID, DCS
    if fo & 0x18:
        i += 1 if (fo & 0x18) == 0x10 else 7
    udl = pdu[i]
    return unpack(pdu[i + 1:], udl)


def main():
    mode = sys.argv[1]
    if mode == "utf8":
        for line in open(sys.argv[2]):
            text = bytes.fromhex(line.strip()).decode("utf-16-be")
            print(text.encode("utf-8").hex(), text.encode("utf-16-le").hex())
    elif mode == "gsm-decode":
        for code in range(128):
            if code != 0x1B:
                print(code, "".join("%04x" % ord(c) for c in decode([code])))
    elif mode == "gsm-ext":
        for code in range(128):
            print(code, "".join("%04x" % ord(c) for c in decode([0x1B, code])))
    elif mode == "gsm-latin1":
        for c in [0x0A, 0x0D] + list(range(0x20, 0x100)):
            septets = encode(chr(c))
            exact = decode(septets) == chr(c)
            print(c, bytes(septets).hex(), int(exact))


main()
