#!/usr/bin/env python3
"""Writes the VST 3 fuzzer's seeds into fuzz/vst3_corpus: one input per kind
of step the fuzzer takes (process calls with sorted, unsorted and
out-of-range changes, program changes, flushes, state streams, controller
texts, the reference check), so every run starts from each of them."""
import os
import struct

here = os.path.dirname(os.path.abspath(__file__))
out = os.path.join(here, "vst3_corpus")
os.makedirs(out, exist_ok=True)


def process(frames, in_place, queues, flush=False):
    """queues: list of (id byte, [(offset, value byte)])"""
    b = bytes([0, frames // 3, frames % 3, 1 if in_place else 0, len(queues)])
    for qid, points in queues:
        b += bytes([qid, 0x0F, len(points)])
        for offset, value in points:
            b += struct.pack("<h", offset) + bytes([value])
    b += bytes((i * 37) & 0xFF for i in range(2 * (frames + 1)))
    b += bytes([0 if flush else 1, 1])
    return b


seeds = {
    "process-plain": process(40, False, []),
    "process-in-place": process(67, True, [(0, [(0, 100)])]),
    "changes-sorted": process(64, False, [(0, [(8, 50), (16, 150)]), (5, [(3, 199)])]),
    "changes-unsorted": process(64, False, [(2, [(30, 10), (10, 190)])]),
    "changes-out-of-range": process(30, False, [(1, [(-5, 20), (900, 80)]), (4, [(12, 255)])]),
    "unknown-ids": process(30, False, [(7, [(3, 50)]), (240, [(4, 50)])]),
    "program-change": process(48, False, [(6, [(12, 66)]), (6, [(20, 199)])]),
    "flush": process(20, False, [(3, [(0, 120)])], flush=True),
    "state-damaged": bytes([2, 0, 10, 3, 8, 0x41, 40, 0x7F, 100, 2, 5, 0]),
    "state-short": bytes([2, 1, 5, 0, 0, 60, 3, 0]),
    "state-raw": bytes([2, 0, 200, 20]) + b"OSTR" + bytes(16) + bytes([4, 0]),
    "state-valid": bytes([2, 0, 100, 0, 7, 0]),
    "controller-texts": bytes([3, 0, 120, 4]) + b"0.25" + bytes([90, 3, 50, 0, 6]) + b"Medium",
    "reference": bytes([4, 10, 20, 30, 40, 50, 60, 33]) + bytes(range(0, 140, 2)),
}
for name, content in seeds.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(content)
