#!/usr/bin/env python3
"""Writes the VST 3 fuzzer's seeds into fuzz/vst3_corpus: inputs in the byte
format vst3_fuzzer.cpp decodes, at least one per kind of step and argument
the fuzzer has (process calls with sorted, unsorted and far-off changes,
edge values, unknown IDs, program changes, more queues than the plug-in
keeps, counts that lie, buffers it cannot shape; processor and controller
states, valid, damaged, with values out of range or not finite, through
streams that fail or report more than they move; controller texts and
parameter infos; the lifecycle calls; connections; unit info; the reference
check), so that every run starts from each of them."""
import os
import struct

here = os.path.dirname(os.path.abspath(__file__))
out = os.path.join(here, "vst3_corpus")
os.makedirs(out, exist_ok=True)

PROCESS, STATE, CONTROLLER, REFERENCE, LIFECYCLE, CONNECTION, UNITS = 0, 2, 3, 4, 5, 6, 7
PROCESSOR_STATE = 8

# Value bytes: below 160 the step value / 159; 160 + i the fuzzer's edge i.
ONE, HALF = 159, 80
PLUS_INFINITY, MINUS_INFINITY, NAN, MINUS_ZERO, MINUS_ONE, TWO = 160, 161, 162, 163, 164, 165
HUGE, MINUS_HUGE = 169, 170
# Count bytes: below 252 the truth; else a lie (INT32_MAX for a queue count,
# a few thousand more for a point count; INT32_MIN; a few more).
HONEST, INT32_MAX, INT32_MIN, MORE = 0, 252, 253, 254


def offset(value):
    if 0 <= value < 160:
        return bytes([value])
    if -32768 <= value < 32768:
        return bytes([160]) + struct.pack("<h", value)
    return bytes([224]) + struct.pack("<i", value)


def queue(qid, points, failing=0xFF, count=HONEST, point_kind=None):
    """qid below 224 is qid % 8; anything else is written as a word."""
    b = bytes([qid]) if qid < 224 else bytes([224]) + struct.pack("<I", qid)
    b += bytes([failing, len(points) if point_kind is None else point_kind])
    for at, value in points:
        b += offset(at) + bytes([value])
    extra = {MORE: bytes([5]), INT32_MAX: struct.pack("<H", 3000)}.get(count, b"")
    return b + bytes([count]) + extra


def samples(frames, sample=None):
    if sample is not None:
        return (bytes([200]) + struct.pack("<I", sample)) * (2 * frames)
    return bytes((i * 37) % 200 for i in range(2 * frames))


def process(frames, in_place=False, queues=(), layout=0, count=HONEST, sample=None, tail=b""):
    b = bytes([PROCESS, frames // 3, frames % 3, 1 if in_place else 0, layout])
    b += bytes([len(queues) if len(queues) < 12 else 240 + len(queues) - 60])
    b += b"".join(queues) + bytes([count]) + (bytes([5]) if count == MORE else b"")
    b += samples(frames, sample)
    if not queues:
        b += bytes([0])  # a list of changes, though empty
    return b + tail


def stream(chunk=0, kind=0):
    """kind 224 to 239 reports more than it moved; 240 and up fails."""
    return bytes([chunk, kind])


def state(controller, body, streams=stream() + stream()):
    head = bytes([STATE, 1 if controller else 0])
    return head + body + streams


def edited(value_byte=None, index=0, xors=()):
    """A valid blob, a few bytes changed, one value set when value_byte is given."""
    kind = 40 if value_byte is not None else 100
    b = bytes([kind, len(xors)]) + b"".join(bytes([at, x]) for at, x in xors)
    if value_byte is not None:
        b += bytes([value_byte, index])
    return b


seeds = {
    "process-plain": process(40),
    "process-in-place": process(67, True, [queue(0, [(0, 100)])]),
    "changes-sorted": process(64, queues=[queue(0, [(8, 50), (16, 150)]), queue(5, [(3, ONE)])]),
    "changes-unsorted": process(64, queues=[queue(2, [(30, 10), (10, 150)])]),
    "changes-far-off": process(30, queues=[queue(1, [(-5, 20), (900, 80), (-2**31, 9),
                                                     (2**31 - 1, 99)])]),
    "changes-failing-point": process(30, queues=[queue(3, [(1, 20), (5, 80)], failing=1)]),
    "edge-values": process(20, queues=[queue(0, [(0, PLUS_INFINITY)]), queue(1, [(2, MINUS_INFINITY)]),
                                       queue(2, [(4, NAN)]), queue(3, [(6, TWO)]),
                                       queue(4, [(8, MINUS_ONE)]), queue(5, [(9, HUGE)]),
                                       queue(0, [(11, MINUS_ZERO)])]),
    "unknown-ids": process(30, queues=[queue(7, [(3, 50)]), queue(0xFFFFFFFF, [(4, 50)])]),
    "program-change": process(48, queues=[queue(6, [(12, 66)]), queue(6, [(20, ONE)])]),
    "many-queues": process(9, queues=[queue(i % 8, [(i, i)]) for i in range(70)]),
    "lying-queue-count": process(9, queues=[queue(0, [(1, 30)])], count=INT32_MAX),
    "lying-negative-count": process(9, queues=[queue(0, [(1, 30)])], count=INT32_MIN),
    "lying-point-count": process(9, queues=[queue(0, [(1, 30)], count=INT32_MAX),
                                            queue(1, [(2, 40)], count=MORE)]),
    "flush": process(20, queues=[queue(3, [(0, 120)])], layout=192),
    "negative-frames": process(20, queues=[queue(3, [(0, 120)])], layout=193,
                               tail=struct.pack("<I", 77)),
    "sample-64": process(20, layout=194),
    "no-input-bus": process(20, queues=[queue(1, [(0, 10)])], layout=195),
    "mono-output": process(20, layout=196),
    "channel-missing": process(20, layout=197),
    "no-outputs": process(20, layout=198),
    "no-channel-array": process(20, layout=199),
    # Every value at 1.0, then one frame, the scalar path's, of the largest
    # finite input.
    "largest-input": process(1, queues=[queue(i, [(0, ONE)]) for i in range(6)],
                             sample=0x7F7FFFFF),
    "state-valid": state(False, edited()),
    "state-damaged": state(False, edited(xors=((0, 0x41), (40, 0x7F)))),
    "state-out-of-range": state(False, edited(TWO, 2)),
    "state-infinite": state(False, edited(PLUS_INFINITY, 5)),
    "state-short": state(False, bytes([5, 0, HALF, 0, 60])),
    "state-long": state(False, bytes([20, 0, HALF, 1, 3, 0x55])),
    "state-raw": state(False, bytes([200, 20]) + b"OSTR" + bytes(16)),
    "state-over-reporting": state(False, edited(), stream(7, 225) + stream()),
    "state-failing": state(False, edited(), stream(3, 241) + stream(5, 240)),
    "state-save-over-reporting": state(False, edited(), stream() + stream(0, 224)),
    "controller-state": state(True, edited(MINUS_HUGE, 1)),
    "controller-state-failing": state(True, edited(), stream(0, 240) + stream()),
    "processor-state": bytes([PROCESSOR_STATE]) + edited(MINUS_ONE, 0) + stream(1, 0) + stream(),
    "controller-texts": bytes([CONTROLLER, 0, 120, 4]) + "0.25".encode("utf-16-le") +
                        bytes([HALF, 1, CONTROLLER, 6, 50, 6]) + "Medium".encode("utf-16-le") +
                        bytes([ONE, 7]),
    "labelled-texts": bytes([CONTROLLER, 0, 120, 10]) + " -6.02 dB ".encode("utf-16-le") +
                      bytes([HALF, 1, CONTROLLER, 4, 50, 4]) + "50 %".encode("utf-16-le") +
                      bytes([ONE, 5]),
    "parameter-infos": b"".join(bytes([CONTROLLER, i, i * 20, 0, 0, i]) for i in range(9)),
    "reference": bytes([REFERENCE, 10, 20, 30, 40, 50, 60, 33]) + bytes(range(0, 140, 2)),
    "lifecycle": b"".join(bytes([LIFECYCLE, 0, 1, 0, case]) + bytes([1, 0]) +
                          struct.pack("<I", 512) + bytes([HALF]) for case in range(8)),
    "bus-arrangements": bytes([LIFECYCLE, 0, 0, 0, 4]) + bytes([0, 0, 0] * 3) + bytes([1, 1, 1]) +
                        bytes([LIFECYCLE, 0, 0, 0, 4]) + bytes([1, 0, 1] * 3) + bytes([1, 1, 0]),
    "buses": b"".join(bytes([LIFECYCLE, t, d, i, 3, 1]) for t in range(3) for d in range(2)
                      for i in (0, 1, 255)),
    "connection": b"".join(bytes([CONNECTION, kind]) for kind in
                           (4, 5, 4 | 8, 2, 0, 8, 16, 1 | 4 | 8)) +
                  bytes([CONNECTION, 24 | 64 | 128, 3, 1, 2, 3, 0, 0, 0, 0]),
    "units": bytes([UNITS, 0]) + struct.pack("<I", 1) + bytes([1, 2, 0]) + struct.pack("<h", 60) +
             bytes([0, 0, 0, 0, 0, 3, 1, 2, 3]) + struct.pack("<I", 1) + bytes([1]) +
             bytes([UNITS, 1]) + struct.pack("<I", 7) + bytes([0, 224]) +
             struct.pack("<I", 2**31) + bytes([3]),
}
for name, content in seeds.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(content)
