#!/usr/bin/env python3
"""Writes the descriptor fuzzer's seed corpus into fuzz/corpus.

Each seed is a short host session in the byte format that
descriptor_fuzzer.cpp decodes: a step kind, then the step's arguments. The
fuzzer takes it from there; the seeds only make sure that every opcode, every
parameter, every program and the interesting frame counts are met at once.
"""
import os
import struct

DISPATCH, SET, GET, PROCESS, UNSUPPORTED = 0, 3, 4, 5, 7
SPECIAL_SAMPLES = 2  # fill mode: one special-value index per sample
BUFFER, NULL = 1, 0   # pointer choices


def opcode(number):
    assert -1 <= number <= 80
    return bytes([number + 1])


def index(number):
    if -1 <= number <= 7:
        return bytes([number + 1])
    return bytes([200]) + struct.pack("<i", number)


def value(number):
    if -2 <= number <= 5:
        return bytes([number + 2])
    return bytes([200]) + struct.pack("<q", number)


def real(x):
    return bytes([200]) + struct.pack("<f", x)


def dispatch(op, idx=0, val=0, opt=0.0, pointer=BUFFER, text=None):
    step = bytes([DISPATCH]) + opcode(op) + index(idx) + value(val) + real(opt) + bytes([pointer])
    if text is not None:
        step += bytes([len(text)]) + text
    return step


def set_parameter(idx, x):
    return bytes([SET]) + index(idx) + real(x)


def get_parameter(idx):
    return bytes([GET]) + index(idx)


def process(capacity, frames, layout=0, specials=(0, 12, 13, 25, 26, 2, 6)):
    step = bytes([PROCESS, capacity])
    if frames >= 0:
        step += bytes([0, frames])
    else:
        step += bytes([255]) + struct.pack("<I", -1 - frames)
    step += bytes([layout])
    for _channel in range(1 if layout & 4 and not layout & 3 else 2):
        step += bytes([SPECIAL_SAMPLES])
        step += bytes(specials[i % len(specials)] for i in range(capacity))
    return step


def seeds():
    yield "every-opcode", b"".join(
        dispatch(op, text=b"receiveVstMidiEvent" if op in (4, 27, 51) else None)
        for op in range(-1, 81) if op != 1)
    yield "every-opcode-null", b"".join(
        dispatch(op, pointer=NULL, text=b"" if op in (4, 27, 51) else None)
        for op in range(-1, 81) if op != 1)
    yield "parameters", b"".join(
        set_parameter(i, x) + get_parameter(i)
        for i in range(-1, 8) for x in (0.0, 1.0, 0.25, -0.5, 1.5, float("nan"), float("inf")))
    yield "displays", b"".join(
        set_parameter(i, x) + dispatch(7, idx=i)
        for i in range(6) for x in (0.0, 0.7, 1.0, -1.0, 1e8, -1e7, float("-inf")))
    yield "programs", b"".join(
        dispatch(2, val=p) + dispatch(3) + dispatch(5) + get_parameter(0)
        for p in (2, 4, -1, 2**32 + 1, -(2**32) + 2, 3, 0))
    yield "program-names", (dispatch(4, text=b"Init") + dispatch(5) + dispatch(2, val=2)
                            + dispatch(4, text=b"x" * 30) + dispatch(29, idx=2)
                            + dispatch(29, idx=4) + dispatch(29, idx=-1))
    yield "speaker-arrangement", b"".join(dispatch(69, pointer=p) for p in (0, 1, 2, 3, 4))
    yield "frame-counts", b"".join(
        process(17, n, layout) for n in (0, 1, 5, 7, 8, 9, 13, 16, 17, -1)
        for layout in (0, 3, 4 | 8))
    yield "negative-frames", process(9, -(2**31)) + process(0, -7)
    yield "out-of-range-gain", (set_parameter(0, -0.5) + process(13, 13)
                                + set_parameter(0, float("nan")) + process(13, 13, 1)
                                + set_parameter(0, float("inf")) + process(13, 13, 2))
    yield "unsupported-process", bytes([UNSUPPORTED, 16, 0, 16, 0, UNSUPPORTED, 16, 0, 16, 1])


def main():
    directory = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")
    os.makedirs(directory, exist_ok=True)
    for name, data in seeds():
        with open(os.path.join(directory, name), "wb") as seed:
            seed.write(data)


if __name__ == "__main__":
    main()
