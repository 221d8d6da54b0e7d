#!/usr/bin/env python3
"""Writes the chunk container fuzz target's seeds into corpus/: a steering prefix, then a container."""
import os
import struct
import sys


def chunk(ident, data, claimed=None):
    return ident + struct.pack("<q", len(data) if claimed is None else claimed) + data


def container(body, file_id=b"URESFILE", claimed=None):
    return file_id[:8].ljust(8, b"\0") + struct.pack("<q", len(body) if claimed is None else claimed) + body


def seed(steering, file_bytes):
    return bytes([len(steering)]) + bytes(steering) + file_bytes


nested = chunk(b"LIST", chunk(b"TEXT", b"hello") + chunk(b"LIST", chunk(b"KEYS", b"\x01\x02\x03\x04")))
seeds = {
    "flat": seed([0, 2, 0x30], container(chunk(b"HEAD", b"\0" * 12) + chunk(b"TEXT", b"Frameloom"))),
    "nested": seed([1, 0, 1, 2, 0x52, 3], container(chunk(b"HEAD", b"abc") + nested)),
    "deep": seed([1] * 20, container(chunk(b"LIST", chunk(b"LIST", chunk(b"LIST", chunk(b"DATA", b"x")))))),
    "claims_past_body": seed([0, 1], container(chunk(b"TEXT", b"abc", claimed=1 << 40))),
    "body_claims_past_file": seed([0, 0], container(chunk(b"TEXT", b"abc"), claimed=1 << 50)),
    "negative_size": seed([1, 0], container(chunk(b"LIST", b"", claimed=-12))),
    "cut_header": seed([], container(b"TEX")),
    "empty_body": seed([], container(b"")),
}
folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")
os.makedirs(folder, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(folder, name), "wb") as out:
        out.write(data)
