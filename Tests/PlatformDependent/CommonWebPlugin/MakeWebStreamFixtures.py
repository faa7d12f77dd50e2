#!/usr/bin/python3
"""Makes the web stream tests' files, written here byte by byte and independently of the engine's readers:

- headers/<case>.bin: container headers for the header table (valid, cut short, invalid);
- directory/<case>.bin: decompressed-payload directories, valid and refused;
- containers/<name>.<kind>: whole containers, "NerinWeb" payloads compressed by the command-line LZMA
  encoder (lzma_alone, size in its header) and by Python's lzma module (FORMAT_ALONE writes the size as
  -1 and an end marker; the size is patched in), "NerinRaw" payloads stored; containers.txt lists each
  good container with zlib's CRC-32 over its files in directory order, and <name>.files/ holds the files
  it must yield;
- containers/<name>.<kind> for the damaged ones, one per error of the reader and the file streams.

usage: MakeWebStreamFixtures.py <output folder>
"""
import lzma
import os
import random
import struct
import subprocess
import sys
import tempfile
import zlib


def u32(value):
    return struct.pack(">I", value)


def cstr(text):
    return text.encode() + b"\0"


def header(signature="NerinWeb", version=3, levels_before=1, levels=((0, 0),), complete=0, trailing=0,
           reserved=0, first="2", second="fixture", header_size=None, level_count=None, cut=0):
    """The header's bytes; header_size None writes the real size, cut drops that many trailing bytes
    (the size field then tells the shortened length)."""
    def build(size):
        body = cstr(signature) + u32(version) + cstr(first) + cstr(second) + u32(reserved) + u32(size)
        body += u32(levels_before) + u32(len(levels) if level_count is None else level_count)
        for compressed, uncompressed in levels:
            body += u32(compressed) + u32(uncompressed)
        if version >= 2:
            body += u32(complete)
        if version >= 3:
            body += u32(trailing)
        return body[:len(body) - cut] if cut else body
    length = len(build(0))
    return build(length if header_size is None else header_size)


def directory(entries, count=None):
    body = u32(len(entries) if count is None else count)
    for name, offset, size in entries:
        body += (name if isinstance(name, bytes) else name.encode()) + b"\0" + u32(offset) + u32(size)
    return body


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def make_headers(out):
    two_levels = ((100, 400), (300, 900))
    cases = {
        "v1": header(version=1, levels=((100, 200),)),
        "v2": header(version=2, levels=((100, 200),), complete=5000),
        "v3": header(version=3, levels=two_levels, complete=5000, trailing=77, reserved=9),
        "v3_without_trailing_word": header(version=3, levels=two_levels, complete=5000, cut=4),
        "header_size_beyond_bytes": header(version=3, levels=two_levels, complete=5000, header_size=10000),
        "levels_before_equal_count": header(levels_before=2, levels=two_levels, complete=5000),
        "levels_before_above_count": header(levels_before=3, levels=two_levels, complete=5000),
        "no_levels": header(levels_before=0, levels=(), complete=5000),
        "raw": header(signature="NerinRaw", levels=two_levels, complete=5000),
        "bad_signature": header(signature="NerinZip"),
        "unterminated_signature": b"NerinWe",
        "unterminated_version": b"NerinWeb\0" + u32(3) + b"2",
        "huge_level_count": header(levels_before=0, levels=(), level_count=0xFFFFFFFF, version=1),
        "short_level_table": header(levels=two_levels, level_count=3, version=1),
    }
    for name, data in cases.items():
        write(os.path.join(out, "headers", name + ".bin"), data)


def make_directories(out):
    two = [("CAB-a", 40, 100), ("CAB-b", 140, 60)]
    cases = {
        "two_files": directory(two),
        "one_byte_short": directory(two)[:-1],
        "touching_payload_end": directory([("CAB-a", 900, 100)]),
        "adjacent_and_empty": directory([("a", 40, 100), ("b", 140, 0), ("c", 140, 10)]),
        "empty_name": directory([("", 40, 10)]),
        "dot": directory([(".", 40, 10)]),
        "dot_dot": directory([("..", 40, 10)]),
        "slash": directory([("a/b", 40, 10)]),
        "backslash": directory([("a\\b", 40, 10)]),
        "info_file": directory([("__info", 40, 10)]),
        "lock_file": directory([("__lock", 40, 10)]),
        "line_break": directory([("a\nb", 40, 10)]),
        "repeated_name": directory([("CAB-a", 40, 10), ("CAB-a", 60, 10)]),
        "overlapping": directory([("CAB-a", 40, 100), ("CAB-b", 139, 10)]),
        "wrapping": directory([("CAB-a", 0xFFFFFFF0, 0x20)]),
        "outside_payload": directory([("CAB-a", 900, 101)]),
        "huge_count": directory([("CAB-a", 40, 10)], count=0xFFFFFFFF),
    }
    for name, data in cases.items():
        write(os.path.join(out, "directory", name + ".bin"), data)


def text_bytes(rng, size):
    words = [b"mesh", b"texture", b"shader", b"level", b"asset", b"transform", b"0.5", b"42", b"\n", b" "]
    data = bytearray()
    while len(data) < size:
        data += rng.choice(words) + b" "
    return bytes(data[:size])


def random_bytes(rng, size):
    return rng.randbytes(size)


def layout(files):
    """(directory bytes, payload) with the files placed one after another after the directory;
    each file is (name, bytes) or (name, bytes, required offset)."""
    names = [f[0] for f in files]
    directory_size = 4 + sum(len(n.encode()) + 1 + 8 for n in names)
    offset = directory_size
    entries, body = [], b""
    for f in files:
        name, data = f[0], f[1]
        entries.append((name, offset, len(data)))
        body += data
        offset += len(data)
    return directory(entries) + body, directory_size


def lzma_alone(payload):
    with tempfile.TemporaryDirectory() as tmp:
        source, target = os.path.join(tmp, "in"), os.path.join(tmp, "out")
        with open(source, "wb") as f:
            f.write(payload)
        subprocess.run(["lzma_alone", "e", source, target], check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        with open(target, "rb") as f:
            return f.read()


def python_lzma(payload):
    data = bytearray(lzma.compress(payload, format=lzma.FORMAT_ALONE))
    data[5:13] = struct.pack("<Q", len(payload))
    return bytes(data)


def container(signature, payload, stored_length, level_ends, directory_size, levels_before=1):
    """Header and payload; level_ends are decompressed ends, their compressed ends scaled to the payload."""
    levels = [(len(payload) * end // stored_length, end) for end in level_ends]
    probe = header(signature=signature, levels_before=levels_before, levels=levels, trailing=directory_size)
    complete = len(probe) + len(payload)
    return header(signature=signature, levels_before=levels_before, levels=levels, complete=complete,
                  trailing=directory_size) + payload


def make_containers(out):
    rng = random.Random(20240611)
    folder = os.path.join(out, "containers")
    manifest = []

    def add(name, files, level_ends, kinds):
        payload, directory_size = layout(files)
        for kind, encode in kinds:
            if kind == "nerinraw":
                data = container("NerinRaw", payload, len(payload), level_ends(len(payload)), directory_size)
            else:
                data = container("NerinWeb", encode(payload), len(payload), level_ends(len(payload)), directory_size)
            write(os.path.join(folder, "%s.%s" % (name, kind)), data)
        crc = 0
        for f in files:
            crc = zlib.crc32(f[1], crc)
            write(os.path.join(folder, name + ".files", f[0]), f[1])
        manifest.append("%s %08x %s" % (name, crc, " ".join(f[0] for f in files)))
        return payload

    all_kinds = [("lzma_alone.nerinweb", lzma_alone), ("python.nerinweb", python_lzma), ("nerinraw", None)]

    # "CAB-level0" ends exactly on the second 102,400-byte block boundary; "CAB-shared" spans three
    # 256 KiB output chunks; two files start inside the first chunk; one is empty.
    names = ["CAB-level0", "CAB-shared", "empty.resource", "CAB-random"]
    directory_size = 4 + sum(len(n) + 1 + 8 for n in names)
    mixed = [("CAB-level0", text_bytes(rng, 204800 - directory_size)),
             ("CAB-shared", text_bytes(rng, 400000)),
             ("empty.resource", b""),
             ("CAB-random", random_bytes(rng, 170000))]
    mixed_payload = add("mixed", mixed, lambda total: [204800, total], all_kinds)

    # A payload of exactly 262,144 bytes: one output chunk, decoded to its end.
    exact_names = ["CAB-a", "CAB-b"]
    exact_directory = 4 + sum(len(n) + 1 + 8 for n in exact_names)
    exact = [("CAB-a", text_bytes(rng, 131072 - exact_directory)), ("CAB-b", random_bytes(rng, 131072))]
    add("exact262144", exact, lambda total: [total], [all_kinds[0], all_kinds[2]])

    # Smaller than one download buffer.
    add("small", [("CAB-small", text_bytes(rng, 1000))], lambda total: [total], [all_kinds[0], all_kinds[2]])

    with open(os.path.join(folder, "containers.txt"), "w") as f:
        f.write("\n".join(manifest) + "\n")

    # Damaged containers, one per error text.
    def web(payload, levels=None):
        return container("NerinWeb", payload, len(mixed_payload), levels or [len(mixed_payload)], 0)

    write(os.path.join(folder, "bad_header.nerinweb"),
          header(levels_before=3, levels=((10, 10), (20, 20)), complete=100) + b"\0" * 20)
    short = web(b"\x5d\x00\x00\x80\x00")
    write(os.path.join(folder, "lzma_short.nerinweb"), short)
    props = bytearray(lzma_alone(mixed_payload))
    props[0] = 0xE1
    write(os.path.join(folder, "lzma_props.nerinweb"), web(bytes(props)))
    corrupt = bytearray(lzma_alone(mixed_payload))
    corrupt[13] = 0x01
    write(os.path.join(folder, "lzma_corrupt.nerinweb"), web(bytes(corrupt)))
    bad_directory, _ = layout([("__info", b"x" * 100)])
    write(os.path.join(folder, "bad_directory.nerinweb"),
          container("NerinWeb", lzma_alone(bad_directory), len(bad_directory), [len(bad_directory)], 0))
    write(os.path.join(folder, "bad_directory.nerinraw"),
          container("NerinRaw", bad_directory, len(bad_directory), [len(bad_directory)], 0))
    empty = lzma_alone(b"")
    probe = header(levels=((len(empty), 0),))
    write(os.path.join(folder, "empty_payload.nerinweb"),
          header(levels=((len(empty), 0),), complete=len(probe) + len(empty)) + empty)
    # Below format version 2 the header has no complete size, so a stored payload has no length.
    small, _ = layout([("CAB-small", b"y" * 100)])
    write(os.path.join(folder, "raw_version1.nerinraw"),
          header(signature="NerinRaw", version=1, levels=((len(small), len(small)),)) + small)
    with open(os.path.join(folder, "mixed.nerinraw"), "rb") as f:
        raw = f.read()
    write(os.path.join(folder, "raw_long.nerinraw"), raw + b"\0" * 10)
    write(os.path.join(folder, "raw_short.nerinraw"), raw[:-1])
    with open(os.path.join(folder, "mixed.lzma_alone.nerinweb"), "rb") as f:
        compressed = f.read()
    write(os.path.join(folder, "web_truncated.nerinweb"), compressed[:-100])

    # A level table whose only level ends past the payload (one flipped bit of its uncompressed end):
    # every byte arrives, yet the level can never become loadable.
    small, small_directory = layout([("CAB-small", b"z" * 1000)])
    flipped = len(small) | 0x100000
    for kind, signature, data in (("nerinweb", "NerinWeb", python_lzma(small)), ("nerinraw", "NerinRaw", small)):
        probe = header(signature=signature, levels=((len(data), flipped),), trailing=small_directory)
        write(os.path.join(folder, "level_past_payload." + kind),
              header(signature=signature, levels=((len(data), flipped),), complete=len(probe) + len(data),
                     trailing=small_directory) + data)

    # Bombs. "bomb_declared": a small bundle whose LZMA header declares 3.5 GiB (the decoder stops at
    # the declared size, so this is what would be held); "bomb_zeros": 64 MiB of real zeros behind a
    # directory, compressed to a few KB; "bomb_raw": a stored container whose complete size claims 3.5 GiB.
    declared = bytearray(python_lzma(small))
    declared[5:13] = struct.pack("<Q", 0xE0000000)
    write(os.path.join(folder, "bomb_declared.nerinweb"),
          container("NerinWeb", bytes(declared), len(small), [len(small)], small_directory))
    zeros_size = 64 << 20
    zeros_directory = directory([("CAB-zeros", 4 + len("CAB-zeros") + 1 + 8, zeros_size - 22)])
    zeros = zeros_directory + b"\0" * (zeros_size - len(zeros_directory))
    write(os.path.join(folder, "bomb_zeros.nerinweb"),
          container("NerinWeb", python_lzma(zeros), len(zeros), [len(zeros)], len(zeros_directory)))
    raw_header = header(signature="NerinRaw", levels=((len(small), len(small)),), complete=0xE0000000,
                        trailing=small_directory)
    write(os.path.join(folder, "bomb_raw.nerinraw"), raw_header + small)


def main(argv):
    if len(argv) != 2:
        print(__doc__)
        return 1
    out = argv[1]
    make_headers(out)
    make_directories(out)
    make_containers(out)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
