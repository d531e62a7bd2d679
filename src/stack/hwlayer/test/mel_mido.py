#!/usr/bin/env python3
"""Reads MIDI files with mido and prints, one line a file:
length in ms (rounded down) | tempi | note:delta of every note-on with a velocity."""
import sys

import mido

for path in sys.argv[1:]:
    f = mido.MidiFile(path)
    tempi, notes = [], []
    for track in f.tracks:
        for m in track:
            if m.type == 'set_tempo':
                tempi.append(str(m.tempo))
            elif m.type == 'note_on' and m.velocity > 0:
                notes.append('%d:%d' % (m.note, m.time))
    print('%d | %s | %s' % (int(f.length * 1000), ','.join(tempi), ' '.join(notes)))
