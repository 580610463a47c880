#!/usr/bin/env python3
"""Writes the state fuzzer's seed corpus into fuzz/state_corpus.

Each seed is a saved state in the blob format of effect/EffectState.h:
good ones, ones whose values the loader holds to 0 to 1, and one of each
kind of damage the loader must refuse (values not finite among them).
"""
import os
import struct

FACTORY_NAMES = ("Subtle", "Max", "Medium", "Default")


def blob(values=(0.5, 0.0, 0.0, 0.5, 0.5, 0.5), program=0, names=FACTORY_NAMES,
         magic=b"OSTR", version=1):
    data = magic + struct.pack("<I", version)
    data += b"".join(struct.pack("<f", v) for v in values)
    data += struct.pack("<i", program)
    for name in names:
        encoded = name.encode()
        assert len(encoded) <= 24
        data += encoded + b"\0" * (24 - len(encoded))
    return data


def main():
    good = blob()
    seeds = {
        "factory": good,
        "custom": blob((0.8125, 0.1, 1.5, -0.25, 0.0, 0.333), 2,
                       ("Subtle", "Crunch", "Init", "A name of exactly 23 ch")),
        "wrong-magic": blob(magic=b"OSTX"),
        "newer-version": blob(version=3) + struct.pack("<I", 0),
        "version-2-bypassed": blob(version=2) + struct.pack("<I", 1),
        "version-2-unknown-flag": blob(version=2) + struct.pack("<I", 2),
        "version-2-without-flags": blob(version=2),
        "truncated": good[:77],
        "nan-value": good[:8] + struct.pack("<I", 0x7FC00000) + good[12:],
        "infinite-value": good[:28] + struct.pack("<I", 0x7F800000) + good[32:],
        "minus-infinite-value": good[:12] + struct.pack("<I", 0xFF800000) + good[16:],
        "values-out-of-range": blob((-1.0, 2.0, 1e30, -1e30, 1.0000001, -0.0)),
        "subnormal-values": good[:8] + struct.pack("<II", 0x00000001, 0x80000001) + good[16:],
        "name-without-end": blob(names=("Subtle", "x" * 24, "Medium", "Default")),
        "program-out-of-range": blob(program=4),
    }
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "state_corpus")
    os.makedirs(folder, exist_ok=True)
    for name, data in seeds.items():
        with open(os.path.join(folder, name), "wb") as seed:
            seed.write(data)


if __name__ == "__main__":
    main()
