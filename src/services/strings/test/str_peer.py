#!/usr/bin/python3
# Outside reference for the string library's peer test: Python's strict codecs and
# python3-vobject. Each input line is hex; each output line is hex or ERR.
import sys

mode, path = sys.argv[1], sys.argv[2]
for line in open(path):
    data = bytes.fromhex(line.strip())
    try:
        if mode == "utf8":      # UTF-8 to UCS-2 (UTF-16 big-endian)
            out = data.decode("utf-8", "strict").encode("utf-16-be", "strict")
        elif mode == "utf16":   # UTF-16 big-endian to UTF-8
            out = data.decode("utf-16-be", "strict").encode("utf-8", "strict")
        elif mode == "latin1":  # UTF-16 big-endian to ISO 8859-1
            out = data.decode("utf-16-be", "strict").encode("latin-1", "strict")
        elif mode == "vobject": # an escaped UTF-8 NOTE value read back
            import vobject
            card = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:x\r\nNOTE:" + data.decode("utf-8") + "\r\nEND:VCARD\r\n"
            out = vobject.readOne(card).note.value.encode("utf-8")
        else:
            raise SystemExit("unknown mode " + mode)
        print(out.hex())
    except UnicodeError:
        print("ERR")
