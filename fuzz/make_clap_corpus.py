#!/usr/bin/env python3
"""Writes the CLAP fuzzer's seed corpus into fuzz/clap-corpus.

Each seed is a short host session in the byte format that clap_fuzzer.cpp
decodes: a step kind, then the step's arguments. The seeds only make sure
that every step, event kind and size, value edge, audio layout and
interesting frame count is met at once.
"""
import os
import struct

PROCESS, FLUSH, STATE, TEXTS, PRESET, STATES, QUERIES = 0, 2, 3, 4, 5, 6, 7

# Value bytes: below 160 the step value / 159; 160 + i the fuzzer's edge i.
ONE = 159
PLUS_INFINITY, MINUS_INFINITY, NAN, MINUS_ZERO, MINUS_ONE, TWO = 160, 161, 162, 163, 164, 165
HUGE, MINUS_HUGE, DOUBLE_MAX, BEYOND_FLOAT = 169, 170, 171, 173
# A last byte of 200 or more gives an event a size its type does not have.
TRUE_SIZE = 0


def too_small(size):
    return bytes([200 + size]) if size < 16 else bytes([216, size - 16])


def param_value(time, param, value_byte, size=b"\0"):
    # kind 0: a parameter value; a time byte below 200 is the time itself
    pid = bytes([param]) if param < 224 else bytes([224]) + struct.pack("<I", param)
    return bytes([0, time]) + pid + bytes([value_byte]) + size


def events(items, lying=False):
    assert len(items) < 24 or (len(items) - 24) % 4 == 0
    count = len(items) if len(items) < 24 else 240 + (len(items) - 24) // 4
    return bytes([count] + ([255, 200] if lying else [0])) + b"".join(items)


def samples(frames, sample=None):
    if sample is not None:
        return (bytes([200]) + struct.pack("<I", sample)) * (2 * frames)
    return bytes((i * 37) % 200 for i in range(2 * frames))


def process(frames, in_place, event_bytes, layout=0, sample=None):
    body = bytes([frames, 1 if in_place else 0, layout]) + event_bytes
    return bytes([PROCESS]) + body + samples(frames, sample)


def write(name, data):
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "clap-corpus")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as out:
        out.write(data)


others = [
    bytes([3, 0, 1, 0]),           # a note on
    bytes([4, 5, 0]),              # a modulation
    bytes([5, 6, 0, 0]),           # a gesture begin
    bytes([6, 7, 1, 0, 200, 0, 0, 0, 0, 0, 40] + [9] * 40 + [0]),  # any header
    bytes([6, 8, 0, 0, 5, 0, 0, 0, 0, 0, 40] + [1] * 40 + [0]),  # a core value, as any header
    bytes([7, 0]),                 # a null entry
]
times = [0, 1, 7, 8, 9, 16, 17, 40, 79, 150]
for frames in (0, 1, 7, 8, 9, 16, 17, 33, 64, 79):
    items = [param_value(t, p % 8, (p * 37) % 160) for p, t in enumerate(times)]
    write("process-%02d" % frames, process(frames, frames % 2 == 1, events(items)))
write("unsorted", process(40, False, events([param_value(30, 0, 10), param_value(5, 1, 150),
                                             param_value(35, 2, 80), param_value(0, 3, 20)])))
write("foreign-events", process(24, True, events(others + [param_value(12, 4, 100)])))
write("edge-values", process(20, False, events([
    param_value(0, 0, PLUS_INFINITY), param_value(1, 1, MINUS_INFINITY), param_value(2, 2, NAN),
    param_value(3, 3, MINUS_ZERO), param_value(4, 4, MINUS_ONE), param_value(5, 5, TWO),
    param_value(6, 0, HUGE), param_value(7, 1, MINUS_HUGE), param_value(8, 2, DOUBLE_MAX),
    param_value(9, 3, BEYOND_FLOAT)])))
write("event-sizes", process(16, False, events([
    param_value(0, 0, 50, too_small(55)), param_value(1, 1, 60, too_small(16)),
    param_value(2, 2, 70, too_small(3)), param_value(3, 3, 80, too_small(57)),
    param_value(4, 4, 90, too_small(79))])))
write("unknown-ids", process(16, False, events([param_value(0, 6, 50), param_value(1, 7, 50),
                                                param_value(2, 0xFFFFFFFF, 50)])))
write("many-events", process(64, False, events([param_value(i, i % 6, i) for i in range(60)])))
write("bypass", process(24, False, events([param_value(0, 6, ONE), param_value(9, 0, 150),
                                            param_value(16, 6, 100), param_value(20, 6, TWO)])))
write("lying-size", process(8, False, events([param_value(0, 1, 30)], lying=True)))
for layout in range(6):
    write("no-audio-%d" % layout,
          process(12, layout % 2 == 1, events([param_value(0, layout, 40)]), layout=224 + layout))
write("no-audio-flush", process(0, False, events([param_value(0, 2, 40)]), layout=229))
# Every value at 1.0, then one frame, the scalar path's, of the largest
# finite input.
write("largest-input", process(1, False, events([param_value(0, p, ONE) for p in range(6)]),
                               sample=0x7F7FFFFF))
write("flush", bytes([FLUSH]) + events([param_value(0, 0, 99), param_value(200, 5, 1)]))
# Saved in chunks of 7, loaded in chunks of 3; then saved through a stream
# that fails, loaded one byte at a time with a byte changed and failing.
write("state", bytes([STATE, 7, 1, 1, 0, 3, 1]) + bytes([STATE, 140, 0, 2, 1, 1, 0, 77, 5, 0, 0, 4]))
# A value set to any bits before the load: out of range, not finite.
write("state-values", bytes([STATE, 140, 1, 0, TWO, 3, 0, 140, 1]) +
      bytes([STATE, 140, 1, 0, PLUS_INFINITY, 5, 0, 140, 1]) +
      bytes([STATE, 140, 1, 0, MINUS_ZERO, 0, 0, 140, 1]))
write("texts", bytes([TEXTS, 0, 80, 16, 5]) + b"-6.02" + bytes([TEXTS, 3, 159, 3, 3]) + b"50." +
      bytes([TEXTS, 1, TWO, 20, 4]) + b"1e30" + bytes([TEXTS, 5, 80, 20, 8]) + b"-6.02 dB" +
      bytes([TEXTS, 4, 80, 20, 4]) + b"50 %")
write("presets", bytes([PRESET, 1, 0, 1, PRESET, 1, 3, 1, PRESET, 0, 2, 1, PRESET, 1, 5, 0]))
write("states", bytes([PROCESS, 8, 0, 0, 0, 0]) + samples(8) +
      bytes([STATES, 0, STATES, 1, PROCESS, 8, 1, 0, 0, 0]) + samples(8) +
      bytes([STATES, 2, FLUSH, 0, 0, STATES, 4, 100, 0, 32]) + struct.pack("<I", 4096))
write("queries", b"".join(bytes([QUERIES, which, which & 1, index, 80])
                          for which, index in zip(range(11), (0, 1, 2, 5, 6, 7, 0, 1, 3, 0, 2))) +
      bytes([QUERIES, 0, 0, 224]) + struct.pack("<I", 2**32 - 1) + bytes([TWO]))
