"""Damaged asset bundle containers for the player fuzz tool.

A container is its header (signature, format version, two version strings, a reserved word, the header's
size, the levels before the first one that can be read, the level table of compressed and decompressed
ends, the complete size and the directory's size) and its payload: a directory of named files followed
by their bytes. "NerinRaw" stores the payload as it is, "NerinWeb" as one LZMA stream in the alone format
(properties, dictionary size, 64-bit decompressed size). The model below reads a container the data-folder
writer made and writes it back, stored or compressed here with Python's lzma, with the damage put in
anywhere: the header's fields, the directory, the serialized files inside, the LZMA stream, or a stream
that declares or inflates to gigabytes.
"""

import lzma
import os
import struct

# The data folder's damage (structural, bytes) and its exception, set by the fuzz tool.
MUTATORS = None


def u32(value):
    return struct.pack(">I", value & 0xFFFFFFFF)


class Container:
    def __init__(self, data):
        pos = 0

        def cstr():
            nonlocal pos
            zero = data.index(b"\0", pos)
            text = data[pos:zero]
            pos = zero + 1
            return text

        def word():
            nonlocal pos
            value = struct.unpack(">I", data[pos:pos + 4])[0]
            pos += 4
            return value
        self.signature = cstr()
        self.version = word()
        self.first = cstr()
        self.second = cstr()
        self.reserved = word()
        header_size = word()
        self.levels_before = word()
        self.levels = [(word(), word()) for _ in range(word())]
        self.complete = word()
        self.trailing = word() if self.version >= 3 else 0
        if self.signature != b"NerinRaw":
            raise ValueError("only stored containers are read")
        payload = data[header_size:]
        count = struct.unpack(">I", payload[:4])[0]
        at = 4
        self.files = []
        for _ in range(count):
            zero = payload.index(b"\0", at)
            name = payload[at:zero]
            offset, size = struct.unpack(">II", payload[zero + 1:zero + 9])
            at = zero + 9
            self.files.append([name, payload[offset:offset + size]])

    def payload(self):
        """The directory and the files, and the directory's size."""
        directory_size = 4 + sum(len(name) + 1 + 8 for name, _ in self.files)
        directory = u32(len(self.files))
        offset = directory_size
        for name, data in self.files:
            directory += name + b"\0" + u32(offset) + u32(len(data))
            offset += len(data)
        return directory + b"".join(data for _, data in self.files), directory_size


def header(signature, levels, complete, trailing, version=3, first=b"3.x.x", second=b"4.2.0f4", reserved=1,
           levels_before=1, header_size=None, level_count=None):
    def build(size):
        body = signature + b"\0" + u32(version) + first + b"\0" + second + b"\0" + u32(reserved) + u32(size)
        body += u32(levels_before) + u32(len(levels) if level_count is None else level_count)
        for compressed, uncompressed in levels:
            body += u32(compressed) + u32(uncompressed)
        if version >= 2:
            body += u32(complete)
        if version >= 3:
            body += u32(trailing)
        return body
    return build(len(build(0)) if header_size is None else header_size)


def lzma_stream(payload, declared=None):
    """The payload as an LZMA alone stream with its decompressed size (or the one declared) in the header."""
    data = bytearray(lzma.compress(payload, format=lzma.FORMAT_ALONE, preset=1))
    data[5:13] = struct.pack("<Q", (len(payload) if declared is None else declared) & 0xFFFFFFFFFFFFFFFF)
    return bytes(data)


def assemble(signature, stored, payload_length, directory_size, fields):
    """Header and stored payload; the one level ends where the payload does unless fields say otherwise."""
    fields = dict(fields)
    signature = fields.pop("signature", signature)
    levels = fields.pop("levels", [(len(stored), payload_length)])
    trailing = fields.pop("trailing", directory_size)
    complete = fields.pop("complete", None)
    if complete is None:
        complete = len(header(signature, levels, 0, trailing, **fields)) + len(stored)
    return header(signature, levels, complete, trailing, **fields) + stored


HEADER_FIELDS = ["version", "reserved", "header size", "levels before", "level count", "level ends", "complete",
                 "trailing", "signature", "version strings", "two levels"]


def header_damage(rng, stored_length, payload_length):
    field = rng.choice(HEADER_FIELDS)
    big = [0, 1, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0xFFFFFFF0]
    if field == "version":
        return {"version": rng.choice([0, 1, 2, 4, 0xFFFFFFFF])}, "version"
    if field == "reserved":
        return {"reserved": rng.choice(big)}, "reserved word"
    if field == "header size":
        return {"header_size": rng.choice([0, 1, 10, 42, 58, 60, 1000] + big)}, "header size"
    if field == "levels before":
        return {"levels_before": rng.choice([0, 2, 3] + big)}, "levels before"
    if field == "level count":
        return {"level_count": rng.choice([0, 2, 1000] + big)}, "level count"
    if field == "level ends":
        c = rng.choice([0, stored_length - 1, stored_length + 1, stored_length ^ (1 << rng.randrange(20))] + big)
        u = rng.choice([0, payload_length - 1, payload_length + 1, payload_length ^ (1 << rng.randrange(24))] + big)
        return {"levels": [(c & 0xFFFFFFFF, u & 0xFFFFFFFF)]}, "level ends %d %d" % (c & 0xFFFFFFFF, u & 0xFFFFFFFF)
    if field == "two levels":
        half = payload_length // 2
        return {"levels": [(stored_length // 2, half), (stored_length, payload_length)][::rng.choice([1, -1])]}, "two levels"
    if field == "complete":
        return {"complete": rng.choice([0, 1, stored_length, stored_length + 100] + big)}, "complete size"
    if field == "trailing":
        return {"trailing": rng.choice([0, 3, 4, 8, payload_length, payload_length + 1] + big)}, "directory size"
    if field == "version strings":
        return {"first": rng.choice([b"", b"9.9.9", b"x" * 300]), "second": rng.choice([b"", b"0.0.0a0", b"4.2.0f4"])}, "version strings"
    return {"signature": rng.choice([b"", b"NerinRaw", b"NerinWeb", b"NerinZip", b"Nerin"])}, "signature"


def directory_damage(rng, container):
    kind = rng.choice(["name", "drop file", "repeat file", "swap files", "empty file", "grow file", "extra junk file"])
    files = container.files
    i = rng.randrange(len(files))
    if kind == "name":
        files[i][0] = rng.choice([b"", b".", b"..", b"../CAB-outside", b"/etc/passwd", b"a/b", b"CAB-" + b"x" * 500,
                                  b"__info", b"CAB-\nline", files[i][0] + b"_"])
        return "file %d renamed %r" % (i, files[i][0][:40])
    if kind == "drop file":
        del files[i]
        files.append([b"CAB-stand-in", b""]) if not files else None
        return "file %d dropped" % i
    if kind == "repeat file":
        files.insert(i, list(files[i]))
        return "file %d twice" % i
    if kind == "swap files" and len(files) > 1:
        j = (i + 1) % len(files)
        files[i][1], files[j][1] = files[j][1], files[i][1]
        return "files %d and %d swap bytes" % (i, j)
    if kind == "empty file":
        files[i][1] = b""
        return "file %d empty" % i
    if kind == "grow file":
        files[i][1] = files[i][1] + bytes(rng.choice([1, 16, 4096]))
        return "file %d grown" % i
    files.append([b"CAB-junk", rng.randbytes(rng.randrange(1, 2000))])
    return "junk file added"


def stream_damage(rng, stream):
    """Damage to the compressed bytes: the properties, the dictionary size, the declared size, the body."""
    data = bytearray(stream)
    kind = rng.choice(["properties", "dictionary", "declared size", "body bits", "body cut", "body zeros"])
    if kind == "properties":
        data[0] = rng.choice([0, 0x5D, 0xE0, 0xE1, 0xFF])
    elif kind == "dictionary":
        data[1:5] = struct.pack("<I", rng.choice([0, 1, 4096, 0x7FFFFFFF, 0xFFFFFFFF]))
    elif kind == "declared size":
        data[5:13] = struct.pack("<Q", rng.choice([0, 1, len(stream) // 2, 1 << 31, 1 << 32, 3 << 30, (1 << 64) - 1,
                                                   (1 << 63)]))
    elif kind == "body bits":
        for _ in range(rng.randint(1, 8)):
            p = rng.randrange(13, len(data))
            data[p] ^= 1 << rng.randrange(8)
    elif kind == "body cut":
        data = data[:rng.randrange(13, len(data))]
    else:
        p = rng.randrange(13, len(data))
        data[p:p + rng.randint(1, 64)] = bytes(min(64, len(data) - p))
    return bytes(data), "stream " + kind


def inner_damage(rng, container):
    """Damage to a serialized file inside the bundle, as the data folder's files are damaged."""
    i = rng.randrange(len(container.files))
    data = bytearray(container.files[i][1])
    structural, byte, refused = MUTATORS
    for _ in range(10):
        try:
            damaged, what = (structural if rng.random() < 0.6 else byte)(bytearray(data), rng)
            container.files[i][1] = bytes(damaged)
            return "file %d: %s" % (i, what)
        except refused:
            continue
    return "file %d undamaged" % i


def bomb_path(cache, gigabytes):
    """An LZMA container of one file of zeros that inflates to the gigabytes given, made once into the cache."""
    path = os.path.join(cache, "bomb-%g.nerinbundle" % gigabytes)
    if os.path.exists(path):
        return path
    size = int(gigabytes * (1 << 30))
    name = b"CAB-bomb"
    directory_size = 4 + len(name) + 1 + 8
    directory = u32(1) + name + b"\0" + u32(directory_size) + u32(size - directory_size)
    compressor = lzma.LZMACompressor(format=lzma.FORMAT_ALONE, preset=0)
    parts = [compressor.compress(directory)]
    zeros = bytes(64 << 20)
    left = size - directory_size
    while left > 0:
        parts.append(compressor.compress(zeros[:min(left, len(zeros))]))
        left -= len(zeros)
    parts.append(compressor.flush())
    stream = bytearray(b"".join(parts))
    stream[5:13] = struct.pack("<Q", size)
    data = assemble(b"NerinWeb", bytes(stream), size & 0xFFFFFFFF, directory_size, {})
    os.makedirs(cache, exist_ok=True)
    with open(path + ".part", "wb") as f:
        f.write(data)
    os.replace(path + ".part", path)
    return path


BOMB_SIZES = [1, 3.5]


def make_bundle(rng, seed_bundle, cache):
    """The bytes of a damaged bundle drawn from the seed (the writer's stored container) and their description."""
    form = rng.choice(["stored", "compressed", "compressed", "bomb"])
    if form == "bomb":
        kind = rng.choice(["inflating", "declared", "declared level"])
        if kind == "inflating":
            gigabytes = rng.choice(BOMB_SIZES)
            with open(bomb_path(cache, gigabytes), "rb") as f:
                return f.read(), "bomb inflating to %g GB" % gigabytes
        container = Container(seed_bundle)
        payload, directory_size = container.payload()
        declared = rng.choice([1 << 30, 3 << 30, (1 << 32) - 1, 1 << 40])
        if kind == "declared":
            stream = lzma_stream(payload, declared)
            return assemble(b"NerinWeb", stream, len(payload), directory_size, {}), "bomb declaring %d bytes" % declared
        stream = lzma_stream(payload)
        fields = {"levels": [(len(stream), declared & 0xFFFFFFFF)]}
        return assemble(b"NerinWeb", stream, len(payload), directory_size, fields), "level declaring %d bytes" % (declared & 0xFFFFFFFF)
    container = Container(seed_bundle)
    done = []
    fields = {}
    for _ in range(rng.choice([1, 1, 2])):
        where = rng.choice(["header", "directory", "inner", "inner", "stream" if form == "compressed" else "bytes"])
        if where == "directory":
            done.append(directory_damage(rng, container))
        elif where == "inner":
            done.append(inner_damage(rng, container))
        else:
            done.append(where)
    payload, directory_size = container.payload()
    if form == "stored":
        stored = payload
        signature = b"NerinRaw"
    else:
        stored = lzma_stream(payload)
        signature = b"NerinWeb"
    described = []
    for what in done:
        if what == "header":
            more, label = header_damage(rng, len(stored), len(payload))
            fields.update(more)
            described.append("header " + label)
        elif what == "stream":
            stored, label = stream_damage(rng, stored)
            described.append(label)
        elif what != "bytes":
            described.append(what)
    data = assemble(signature, stored, len(payload), directory_size, dict(fields))
    if "bytes" in done:
        data = bytearray(data)
        cut = rng.random() < 0.5
        if cut:
            data = data[:rng.randrange(len(data))]
            described.append("cut to %d bytes" % len(data))
        else:
            for _ in range(rng.randint(1, 8)):
                data[rng.randrange(len(data))] ^= 1 << rng.randrange(8)
            described.append("bits flipped")
        data = bytes(data)
    return data, "%s: %s" % (form, "; ".join(described))
