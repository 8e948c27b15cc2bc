#!/usr/bin/env python3
"""Copies a datafile with one top-level entry replaced, for tests that damage or vary real files.

    replace_entry.py IN OUT INDEX KIND PAYLOAD

KIND is the four-letter object kind ("MIDI", "FONT", "FILE", ...), PAYLOAD a file of the object's
bytes as the loader reads them. The entry keeps its properties (its name); the new object is stored
uncompressed. Every other entry is copied byte for byte, packed or not.
"""
import struct
import sys


def read_u32(data, at):
    return struct.unpack(">I", data[at:at + 4])[0]


def read_i32(data, at):
    return struct.unpack(">i", data[at:at + 4])[0]


def main():
    source, target, index, kind, payload_file = sys.argv[1:6]
    index = int(index)
    data = open(source, "rb").read()
    if data[:8] != b"slh.ALL.":
        sys.exit("replace_entry.py: %s is not an unpacked datafile" % source)
    count = read_u32(data, 8)
    if index >= count:
        sys.exit("replace_entry.py: %s has %d entries" % (source, count))
    payload = open(payload_file, "rb").read()
    out = bytearray(data[:12])
    at = 12
    for entry in range(count):
        # Properties: "prop", their own kind, a size, the bytes.
        while data[at:at + 4] == b"prop":
            size = read_u32(data, at + 8)
            out += data[at:at + 12 + size]
            at += 12 + size
        # The object: its kind, then a chunk of two sizes and the stored bytes.
        stored = read_i32(data, at + 4)
        end = at + 12 + stored
        if entry == index:
            out += kind.ljust(4).encode("ascii")
            out += struct.pack(">II", len(payload), len(payload)) + payload
        else:
            out += data[at:end]
        at = end
    out += data[at:]
    open(target, "wb").write(out)


if __name__ == "__main__":
    main()
