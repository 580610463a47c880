#!/usr/bin/env python3
"""Writes the CLAP fuzzer's seed corpus into fuzz/clap-corpus.

Each seed is a short host session in the byte format that clap_fuzzer.cpp
decodes: a step kind, then the step's arguments. The seeds only make sure
that every step, event kind and interesting frame count is met at once.
"""
import os
import struct

PROCESS, FLUSH, STATE, TEXTS, PRESET, STATES = 0, 2, 3, 4, 5, 6


def param_value(time, param, value_byte, aligned=True):
    # kind 0: a parameter value; time byte below 200 is the time itself
    return bytes([0, time, param, value_byte])


def events(items, packed=False):
    return bytes([1 if packed else 0, len(items)]) + b"".join(items)


def process(frames, in_place, event_bytes, samples=b""):
    body = bytes([frames, 1 if in_place else 0]) + event_bytes
    return bytes([PROCESS]) + body + samples


def write(name, data):
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "clap-corpus")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as out:
        out.write(data)


others = [
    bytes([3, 0, 1]),              # a note on
    bytes([4, 5]),                 # a modulation
    bytes([5, 6, 0]),              # a gesture begin
    bytes([6, 7, 1, 0, 200, 0, 0, 0, 0, 0, 0] + [9] * 40 + [17]),  # any header
    bytes([7, 0]),                 # a null entry
]
times = [0, 1, 7, 8, 9, 16, 17, 40, 79, 150]
for frames in (0, 1, 7, 8, 9, 16, 17, 33, 64, 79):
    items = [param_value(t, p % 8, (p * 37) % 160) for p, t in enumerate(times)]
    write("process-%02d" % frames,
          process(frames, frames % 2 == 1, events(items, packed=frames % 3 == 0)))
write("unsorted", process(40, False, events([param_value(30, 0, 10), param_value(5, 1, 150),
                                             param_value(35, 2, 80), param_value(0, 3, 20)])))
write("foreign-events", process(24, True, events(others + [param_value(12, 4, 100)], True)))
write("flush", bytes([FLUSH, 0]) + events([param_value(0, 0, 99), param_value(200, 5, 1)]))
write("state", bytes([STATE, 7, 1, 0, 0, 3, 0]) + bytes([STATE, 140, 1, 2, 1, 0, 77, 5, 1]))
write("texts", bytes([TEXTS, 0, 80, 16, 5]) + b"-6.02" + bytes([TEXTS, 3, 159, 3, 3]) + b"50.")
write("presets", bytes([PRESET, 1, 0, 1, PRESET, 1, 3, 1, PRESET, 0, 2, 1, PRESET, 1, 5, 0]))
write("states", bytes([PROCESS, 8, 0, 0, 0, STATES, 0, STATES, 1, PROCESS, 8, 1, 0, 0,
                       STATES, 2, FLUSH, 0, 0, 0]))
