#!/usr/bin/env python3
"""Generates the packed Unicode case table compiled into vesk.

Reads UnicodeData.txt and DerivedAge.txt and writes a C++ source with the
run-length packed delta blocks and the lower/upper block indexes. The table
keeps the mappings of Unicode 4.0: a mapping c -> m is taken only when both c
and m were assigned by that version, so newer databases give the same table.
"""

import argparse
import sys

TABLE_SIZE = 0x2FA1E
BLOCK_SIZE = 512
INDEX_COUNT = (TABLE_SIZE + BLOCK_SIZE - 1) // BLOCK_SIZE
# The Unicode 4.0 mappings fill 8 lower and 8 upper blocks; with the block of
# zeros that makes 17 distinct blocks.
EXPECTED_BLOCKS = 17
MAX_VERSION = (4, 0)
DELTA_MIN, DELTA_MAX = -16384, 16383


def fail(message):
    sys.stderr.write("gen_case_table.py: error: %s\n" % message)
    sys.exit(1)


def parse_version(text):
    parts = text.split(".")
    return int(parts[0]), int(parts[1])


def read_assigned(path, max_version):
    """Code points assigned at or before max_version."""
    assigned = set()
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            fields = [x.strip() for x in line.split(";")]
            if len(fields) < 2:
                fail("bad line in %s: %r" % (path, line))
            if parse_version(fields[1]) > max_version:
                continue
            first, _, last = fields[0].partition("..")
            lo = int(first, 16)
            hi = int(last, 16) if last else lo
            assigned.update(range(lo, hi + 1))
    if not assigned:
        fail("no assigned code points read from %s" % path)
    return assigned


def read_mappings(path):
    """(code point, simple upper, simple lower) for each entry with a mapping."""
    mappings = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            fields = line.rstrip("\n").split(";")
            if len(fields) < 15:
                continue
            cp = int(fields[0], 16)
            upper = int(fields[12], 16) if fields[12] else None
            lower = int(fields[13], 16) if fields[13] else None
            if upper is not None or lower is not None:
                mappings.append((cp, upper, lower))
    if not mappings:
        fail("no case mappings read from %s" % path)
    return mappings


def pack_runs(values, width):
    """The run-length packing that vesk::unpackRuns reads."""
    out = bytearray()
    i = 0
    n = len(values)
    while i < n:
        value = values[i]
        j = i
        while j < n and values[j] == value:
            j += 1
        run = j - i
        vbytes = value.to_bytes(width, "big")
        while run > 0:
            if run == 1 and vbytes[0] < 0x80:
                out += vbytes
                take = 1
            elif run <= 64:
                take = run
                out.append(0xC0 | (take - 1))
                out += vbytes
            else:
                take = min(run, 16448)
                extra = take - 65
                out.append(0x80 | (extra >> 8))
                out.append(extra & 0xFF)
                out += vbytes
            run -= take
        i = j
    return bytes(out)


def c_array(name, data):
    lines = ["extern const uint8_t %s[] = {" % name]
    for k in range(0, len(data), 16):
        lines.append("    " + ", ".join("0x%02X" % b for b in data[k:k + 16]) + ",")
    lines.append("};")
    lines.append("extern const int %sLength = %d;" % (name, len(data)))
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--unicode-data", required=True)
    parser.add_argument("--derived-age", required=True)
    parser.add_argument("--output", required=True)
    args = parser.parse_args()

    assigned = read_assigned(args.derived_age, MAX_VERSION)
    lower = [0] * (INDEX_COUNT * BLOCK_SIZE)
    upper = [0] * (INDEX_COUNT * BLOCK_SIZE)
    for cp, up, low in read_mappings(args.unicode_data):
        if cp >= TABLE_SIZE or cp not in assigned:
            continue
        for target, table in ((low, lower), (up, upper)):
            if target is None or target not in assigned:
                continue
            delta = target - cp
            if not DELTA_MIN <= delta <= DELTA_MAX:
                fail("delta %d of U+%04X does not fit 15 bits" % (delta, cp))
            table[cp] = delta

    blocks = []
    block_numbers = {}

    def index_of(table):
        index = []
        for b in range(INDEX_COUNT):
            content = tuple(table[b * BLOCK_SIZE:(b + 1) * BLOCK_SIZE])
            if content not in block_numbers:
                block_numbers[content] = len(blocks)
                blocks.append(content)
            index.append(block_numbers[content])
        return index

    lower_index = index_of(lower)
    upper_index = index_of(upper)
    if len(blocks) != EXPECTED_BLOCKS:
        fail("%d distinct blocks, expected %d" % (len(blocks), EXPECTED_BLOCKS))

    packed_blocks = pack_runs([d & 0x7FFF for blk in blocks for d in blk], 2)
    packed_lower = pack_runs(lower_index, 1)
    packed_upper = pack_runs(upper_index, 1)

    text = "\n".join([
        "// Generated by vesk/tools/gen_case_table.py; do not edit.",
        "#include <cstdint>",
        "",
        "namespace vesk::casedata {",
        "",
        "extern const int kBlockCount = %d;" % len(blocks),
        c_array("kBlocks", packed_blocks),
        c_array("kLowerIndex", packed_lower),
        c_array("kUpperIndex", packed_upper),
        "",
        "}  // namespace vesk::casedata",
        "",
    ])
    with open(args.output, "w", encoding="ascii") as f:
        f.write(text)
    total = len(packed_blocks) + len(packed_lower) + len(packed_upper)
    print("case table: %d blocks, %d packed bytes" % (len(blocks), total))


if __name__ == "__main__":
    main()
