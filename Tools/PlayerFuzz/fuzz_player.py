#!/usr/bin/env python3
"""Player-level fuzzing: damaged data folders, bundles, web streams, downloads and datagrams against the
release player.

Kinds of case (--kinds, all by default):

  stored     copies a data folder into a fresh folder of its own, damages one to three of its files
             (truncation, bit flips, byte replacements, header fields, structural attacks on the serialized
             files' metadata and object data, broken assemblies) and plays it in batch mode
  bundle     the fuzz game (Game/FuzzGame.cs, written with the data-folder writer and compiled with mcs into
             <out>/game) mounts a damaged bundle with AssetBundle.CreateFromFile or CreateFromMemory:
             stored or LZMA-compressed containers damaged in their header, directory, stream or the
             serialized file inside, and decompression bombs (a stream that inflates to 1 or 3.5 GB, or one
             that declares gigabytes in its LZMA header or level table)
  web        the fuzz game fetches with WWW from the tool's bad HTTP server on 127.0.0.1 (damaged bundles,
  download   images and random bodies; wrong, missing and huge Content-Length, cut short, stalled then
             closed, endless slow or fast bodies ended at the run's time limit, redirects, bad status lines,
             chunks, gzip) and reads bytes, text, texture and bundle; download fetches the same way with
             WWW.LoadFromCacheOrDownload
  datagram   the fuzz game runs a server (Network.InitializeServer on a 127.0.0.1 port) while the tool sends
             it random datagrams, floods, unconnected-traffic look-alikes and damaged copies of a real
             client's datagrams (captured once per output folder by relaying a client player's traffic to a
             server player, kept in <out>/captured.json)

Every player runs niced, with its working directory, HOME and the XDG folders inside its run folder and an
address space of 4 GB. Each run is classified:

  crash           ended by a signal, or left a runtime crash dump (mono_crash*) or a native crash report
  crash in damaged assembly code
                  (stored cases) a crash of a run that damaged an assembly: the runtime runs game code
                  unverified, so damaged instructions may hand it anything; kept, but not counted as a crash
  hang            stuck at the time limit: samples of its main thread (taken with gdb) find it in the
                  same place every time (stopped)
  still playing at the limit
                  still playing frames at the time limit: a game whose damaged script never quits
  not sampled at the limit
                  running at the time limit, but gdb could take no sample of its main thread (a machine too
                  busy for it): kept, not counted as a hang
  fetch not done at the limit
                  the fuzz game's fetch or mount was not done at the game's own time limit although the
                  server had sent the whole answer (an endless or stalled answer is counted apart)
  exit 0 after error
                  (stored cases) exited with 0 although the log holds an entry the undamaged game does not
                  write (other than the scripts' own)
  exit N          any other exit status (1 is the usual refusal of a damaged data folder)

and, beside that, a process whose peak resident size passed 1.5 GB and a log that grew past 10 MB are
findings of their own. The summary at the end (also in <out>/summary.txt) gives the runs per kind, the
outcomes per class, the largest peak resident size and log, the wall time and the first seed;
<out>/runs.jsonl has a line per run.

The seeds of stored cases are data folders (--data, repeatable; each run damages one of them) and the
player's built-in resources ("Contents" beside the player program, copied into each run, where the
primitive meshes, the default shaders and the font live). --write-seed makes a seed of the drawing classes
with the data-folder writer: a level of cameras, lights, meshes under uniform and non-uniform scales,
materials, textures, shaders and GUI text, and meshes stored whole and packed. Structural damage to object
data goes to the objects of these classes more often than to the others. With --windowed every other
stored run plays in a window under SDL's offscreen video driver instead of in batch mode.

Findings are kept under <out>/findings/<run>/ with the damaged files (or the bundle or the body served),
the log and a description.json naming the kind, the seed and the damage, so that a finding can be replayed
(--replay, with the same --data and --out) and cut down to a small fixture. Not part of CI; the machine is
shared, so runs are niced and two run at a time by default.

  python3 Tools/PlayerFuzz/fuzz_player.py --player build/release/Player/NerinPlayer \\
      --writer build/release/Tools/SerializedFileWriter/SerializedFileWriter --write-seed /tmp/drawing-seed
  python3 Tools/PlayerFuzz/fuzz_player.py --player build/release/Player/NerinPlayer \\
      --writer build/release/Tools/SerializedFileWriter/SerializedFileWriter \\
      --data build/release/Player/Data --data /tmp/drawing-seed --runs 2000 --seed 1 --jobs 6 --out /tmp/player-fuzz

  --self-check              ten quick cases of each kind
  --replay <findings/NNN>   runs the player once on a kept finding and prints its classification.
"""

# Sections:
#   Serialized files
#   Runs
#   Kinds of case
#   The fuzz game
#   The drawing level
#   The world level

import argparse
import collections
import concurrent.futures
import copy
import json
import os
import random
import re
import resource
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time

import bundle_cases
import loopback

INTERESTING_32 = [0, 1, 2, 3, 4, 7, 8, 16, 255, 256, 1000, 65535, 65536, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0xFFFFFFFE,
                  0x7FFFFFFE, 0x40000000, 0x10000000, 1000000]
INTERESTING_16 = [0, 1, 2, 4, 0x7FFF, 0x8000, 0xFFFF, 114, 1, 4, 999, 1011, 1012]
INTERESTING_8 = [0x00, 0x01, 0x02, 0x7F, 0x80, 0xFF]
CLASS_IDS = [0, 1, 2, 3, 4, 5, 6, 8, 9, 13, 18, 20, 21, 28, 30, 33, 43, 47, 48, 49, 78, 114, 115, 116, 129, 130, 141,
             7, 10, 220, 221, 999, 1011, 1012, 4095, 32767, -1, -32768]
BASIC_TYPES = ["bool", "char", "SInt8", "UInt8", "SInt16", "UInt16", "SInt32", "UInt32", "int", "float", "SInt64",
               "UInt64", "double", "string", "vector", "Array", "PPtr<Object>", "PPtr<Transform>", "PPtr<GameObject>",
               "PPtr<Component>", "pair", "map", "TypelessData", "GameObject", "Transform", ""]
EXTERNAL_PATHS = ["/etc/passwd", "/tmp/../etc/hosts", "../mainData", "../../../../etc/passwd", "", "mainData",
                  "sharedassets0.assets", "Resources/../../outside", "library/nerin default resources",
                  "Library/Nerin Default Resources", "./././mainData", "a/" * 300 + "x", "level0", "/dev/zero",
                  "/proc/self/mem"]
CRASH_MARKERS = ["Native Crash Reporting", "Got a SIGSEGV", "Got a SIGABRT", "Got a SIGBUS", "Got a SIGILL",
                 "Got a SIGFPE", "AddressSanitizer", "runtime error:", "terminate called", "Segmentation fault",
                 "Stacktrace:\n\n  at <unknown>"]


class Damage(Exception):
    """The chosen damage does not apply to this file (too short, unparsable); another one is picked."""


# ---------------------------------------------------------------------------------------------------
# Serialized files: a parser and writer of the metadata, so that structural damage stays well-formed
# everywhere except where it is meant to be wrong.

class SerializedFileModel:
    def __init__(self, data):
        if len(data) < 20:
            raise Damage("too short")
        self.metadata_size, self.file_size, self.version, self.data_offset = struct.unpack(">IIII", data[:16])
        if self.version != 9 or self.data_offset > len(data) or 20 + self.metadata_size > len(data):
            raise Damage("only version 9 files are parsed")
        self.big = data[16] == 1
        self.e = ">" if self.big else "<"
        self.data = data
        self.pos = 20
        self.end = 20 + self.metadata_size
        self.engine_version = self._str()
        self.platform = self._u("i")
        self.types = []
        for _ in range(self._u("i")):
            class_id = self._u("i")
            self.types.append([class_id, self._node()])
        self.long_ids = self._u("i")
        self.objects = []
        for _ in range(self._u("i")):
            local_id = self._u("q" if self.long_ids else "i")
            start, size, type_id = self._u("i"), self._u("i"), self._u("i")
            class_id, destroyed = self._u("h"), self._u("H")
            self.objects.append([local_id, start, size, type_id, class_id, destroyed])
        self.externals = []
        for _ in range(self._u("i")):
            skipped = self._str()
            guid = self.data[self.pos:self.pos + 16]
            self.pos += 16
            kind = self._u("i")
            self.externals.append([skipped, guid, kind, self._str()])
        self.trailing = self._str()
        self.object_data = data[self.data_offset:]

    def _u(self, code):
        size = struct.calcsize(code)
        if self.pos + size > self.end:
            raise Damage("metadata ends early")
        value = struct.unpack(self.e + code, self.data[self.pos:self.pos + size])[0]
        self.pos += size
        return value

    def _str(self):
        zero = self.data.find(b"\0", self.pos, self.end)
        if zero < 0:
            raise Damage("unterminated string")
        text = self.data[self.pos:zero]
        self.pos = zero + 1
        return text

    def _node(self, depth=0):
        if depth > 60:
            raise Damage("deep tree")
        node = {"type": self._str(), "name": self._str()}
        for key in ("size", "index", "array", "version", "meta"):
            node[key] = self._u("i")
        node["children"] = [self._node(depth + 1) for _ in range(self._u("i"))]
        return node

    def nodes(self):
        out = []

        def walk(node):
            out.append(node)
            for child in node["children"]:
                walk(child)
        for _, tree in self.types:
            walk(tree)
        return out

    def build(self):
        e = self.e
        meta = bytearray()

        def s(text):
            meta.extend(text + b"\0")

        def node(n):
            s(n["type"])
            s(n["name"])
            meta.extend(struct.pack(e + "iiiiii", n["size"], n["index"], n["array"], n["version"], n["meta"], len(n["children"])))
            for child in n["children"]:
                node(child)
        s(self.engine_version)
        meta.extend(struct.pack(e + "i", self.platform))
        meta.extend(struct.pack(e + "i", len(self.types)))
        for class_id, tree in self.types:
            meta.extend(struct.pack(e + "i", class_id))
            node(tree)
        meta.extend(struct.pack(e + "ii", self.long_ids, len(self.objects)))
        for local_id, start, size, type_id, class_id, destroyed in self.objects:
            meta.extend(struct.pack(e + ("q" if self.long_ids else "i"), local_id))
            meta.extend(struct.pack(e + "iiihH", start, size, type_id, class_id, destroyed))
        meta.extend(struct.pack(e + "i", len(self.externals)))
        for skipped, guid, kind, path in self.externals:
            s(skipped)
            meta.extend(guid)
            meta.extend(struct.pack(e + "i", kind))
            s(path)
        s(self.trailing)
        data_offset = (20 + len(meta) + 15) & ~15
        file_size = data_offset + len(self.object_data)
        header = struct.pack(">IIII", len(meta), file_size, 9, data_offset) + bytes([1 if self.big else 0, 0, 0, 0])
        return header + bytes(meta) + b"\0" * (data_offset - 20 - len(meta)) + self.object_data


# Mesh, Texture2D, Material, Shader, Camera, Light, Font, MeshRenderer, MeshFilter, RenderSettings,
# TextMesh, GUITexture, GUIText.
DRAWING_CLASS_IDS = {43, 28, 21, 48, 20, 108, 128, 23, 33, 104, 102, 131, 132}


def pick_object(model, rng):
    if not model.objects:
        raise Damage("no objects")
    drawing = [o for o in model.objects if o[4] in DRAWING_CLASS_IDS]
    if drawing and rng.random() < 0.6:
        return rng.choice(drawing)
    return rng.choice(model.objects)


# Stored fields by their type tree: the leaf values of an object (numbers and flags, and array sizes), so
# that damage can set one field to a value hostile for its type, as a writer's own fields would hold it.
BASIC_SIZES = {"bool": 1, "char": 1, "SInt8": 1, "UInt8": 1, "SInt16": 2, "UInt16": 2, "short": 2, "unsigned short": 2,
               "SInt32": 4, "UInt32": 4, "int": 4, "unsigned int": 4, "float": 4, "FileSize": 4, "SInt64": 8, "UInt64": 8,
               "double": 8}
HOSTILE_FLOATS = [float("nan"), float("inf"), float("-inf"), 1e10, -1e10, 1e17, 1e30, -1e30, 3.4e38, 1e-30, 1e-45, 0.0, -0.0,
                  -1.0, 1.0, 0.5, 100000.0, -100000.0, 65536.0]
HOSTILE_INTS = [0, 1, 2, 3, 4, 5, 6, 7, 8, 255, 256, 65535, 65536, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0xFFFFFFFE,
                0x7FFFFFFE, 1000000, 0x10000000, 100000]
ALIGN_FLAG = 0x4000


def stored_fields(node, data, pos, end, e, path, out, depth=0):
    """Walks one stored object by its type tree from pos; appends (path, type, position) of its leaf values
    to out and returns the position after it. Raises Damage when the bytes do not follow the tree."""
    if depth > 40 or pos > end:
        raise Damage("the object does not follow its tree")
    name = node["name"].decode("latin-1")
    here = path + "." + name if path else name
    kind = node["type"].decode("latin-1")
    if node["array"] and len(node["children"]) == 2:
        if pos + 4 > end:
            raise Damage("array past the object")
        count = struct.unpack(e + "i", data[pos:pos + 4])[0]
        out.append((here + ".size", "size", pos))
        pos += 4
        element = node["children"][1]
        element_type = element["type"].decode("latin-1")
        if count < 0 or count > end - pos:
            raise Damage("array larger than the object")
        if element_type in BASIC_SIZES and not element["children"]:
            size = BASIC_SIZES[element_type]
            # Long arrays of numbers: a few of their elements (the first, the last and one between).
            for i in sorted({0, count // 2, count - 1} if count else set()):
                out.append(("%s[%d]" % (here, i), element_type, pos + i * size))
            pos += count * size
        else:
            for i in range(count):
                pos = stored_fields(element, data, pos, end, e, "%s[%d]" % (here, i) if i < 4 else here + "[]", out, depth + 1)
    elif kind in BASIC_SIZES and not node["children"]:
        out.append((here, kind, pos))
        pos += BASIC_SIZES[kind]
    else:
        for child in node["children"]:
            pos = stored_fields(child, data, pos, end, e, here, out, depth + 1)
    if node["meta"] & ALIGN_FLAG:
        pos = (pos + 3) & ~3
    if pos > end:
        raise Damage("the object does not follow its tree")
    return pos


def hostile_value(kind, e, rng):
    """The bytes of a value hostile for a stored field of that type, and its description."""
    if kind == "float":
        value = rng.choice(HOSTILE_FLOATS)
        return struct.pack(e + "f", value), repr(value)
    if kind == "double":
        value = rng.choice(HOSTILE_FLOATS)
        return struct.pack(e + "d", value), repr(value)
    size = 4 if kind in ("size", "FileSize") else BASIC_SIZES[kind]
    value = rng.choice(HOSTILE_INTS + [rng.randrange(1 << 32)]) & ((1 << (8 * size)) - 1)
    if kind == "bool" and rng.random() < 0.5:
        value = rng.choice([2, 0x80, 0xFF])
    return value.to_bytes(size, "big" if e == ">" else "little"), str(value)


def field_damage(model, rng):
    """One field of one object (of the classes the fuzz is after, mostly) set to a hostile value by its type."""
    trees = {class_id: tree for class_id, tree in model.types}
    objects = [o for o in model.objects if o[3] in trees and 0 <= o[1] and o[1] + o[2] <= len(model.object_data)]
    if not objects:
        raise Damage("no object with a type tree")
    # A class first, then one of its objects: the many game objects and transforms do not crowd out the
    # classes that have one object each.
    classes = sorted({o[4] for o in objects})
    chosen = rng.choice(classes)
    o = rng.choice([x for x in objects if x[4] == chosen])
    fields = []
    stored_fields(trees[o[3]], model.object_data, o[1], o[1] + o[2], model.e, "", fields)
    # The characters of names matter less than numbers, flags and sizes.
    numbers = [f for f in fields if f[1] != "char"]
    if numbers and rng.random() < 0.9:
        fields = numbers
    if not fields:
        raise Damage("no fields")
    path, kind, at = rng.choice(fields)
    value, text = hostile_value(kind, model.e, rng)
    body = bytearray(model.object_data)
    body[at:at + len(value)] = value
    model.object_data = bytes(body)
    return "local ID %d (class %d) %s = %s" % (o[0], o[4], path, text)


def structural_damage(data, rng):
    model = SerializedFileModel(bytes(data))
    if rng.random() < 0.35:
        return bytearray(model.build()), "structure: field value: %s" % field_damage(model, rng)
    kind = rng.choice(["object class", "object type", "object range", "object destroyed", "repeated local ID",
                       "local ID", "node byte size", "node type", "node name", "node children", "node array flag",
                       "node align flags", "node version", "external path", "added external", "object data int",
                       "object data pointer", "swapped object data", "type class", "object count"])
    if kind == "object class":
        o = pick_object(model, rng)
        o[4] = rng.choice(CLASS_IDS)
        detail = "local ID %d class %d" % (o[0], o[4])
    elif kind == "object type":
        o = pick_object(model, rng)
        o[3] = rng.choice([t[0] for t in model.types] + CLASS_IDS)
        detail = "local ID %d type %d" % (o[0], o[3])
    elif kind == "object range":
        o = pick_object(model, rng)
        field = rng.choice([1, 2])
        o[field] = rng.choice([0, -1, -4, 0x7FFFFFFF, len(model.object_data), len(model.object_data) + 1,
                               o[field] + rng.choice([-8, -4, -1, 1, 4, 8])])
        detail = "local ID %d %s %d" % (o[0], "start" if field == 1 else "size", o[field])
    elif kind == "object destroyed":
        o = pick_object(model, rng)
        o[5] = rng.choice([0, 1, 0xFFFF])
        detail = "local ID %d destroyed %d" % (o[0], o[5])
    elif kind == "repeated local ID":
        o = pick_object(model, rng)
        i = model.objects.index(o)
        model.objects.insert(i + 1, list(o))
        detail = "local ID %d twice" % o[0]
    elif kind == "local ID":
        o = pick_object(model, rng)
        o[0] = rng.choice([0, -1, 1, 2, o[0] + 1, 0x7FFFFFFF, -0x80000000])
        detail = "local ID now %d" % o[0]
    elif kind.startswith("node"):
        nodes = model.nodes()
        if not nodes:
            raise Damage("no type trees")
        n = rng.choice(nodes)
        label = "%s %s" % (n["name"].decode("latin-1"), n["type"].decode("latin-1"))
        if kind == "node byte size":
            n["size"] = rng.choice([-1, 0, 1, 2, 3, 4, 5, 8, 12, 16, 0x7FFFFFFF, n["size"] + 1, n["size"] - 1])
            detail = "%s byte size %d" % (label, n["size"])
        elif kind == "node type":
            n["type"] = rng.choice(BASIC_TYPES).encode()
            detail = "%s now of type %s" % (label, n["type"].decode())
        elif kind == "node name":
            n["name"] = rng.choice([b"", b"Base", b"m_Component", b"m_Father", b"m_Children", b"data", b"size", b"first",
                                    b"second", b"m_GameObject", b"x", n["name"] + b"_"])
            detail = "%s renamed %s" % (label, n["name"].decode())
        elif kind == "node children":
            if n["children"] and rng.random() < 0.5:
                removed = n["children"].pop(rng.randrange(len(n["children"])))
                detail = "%s lost child %s" % (label, removed["name"].decode("latin-1"))
            elif n["children"]:
                extra = rng.choice(n["children"])
                n["children"].insert(rng.randrange(len(n["children"]) + 1), copy.deepcopy(extra))
                detail = "%s child %s twice" % (label, extra["name"].decode("latin-1"))
            else:
                raise Damage("leaf")
        elif kind == "node array flag":
            n["array"] = 0 if n["array"] else 1
            detail = "%s array flag %d" % (label, n["array"])
        elif kind == "node align flags":
            n["meta"] ^= rng.choice([0x4000, 0x8000, 0xC000])
            detail = "%s meta flags 0x%x" % (label, n["meta"])
        else:
            n["version"] = rng.choice([0, 1, 2, 3, 4, 5, -1, 0x7FFFFFFF])
            detail = "%s version %d" % (label, n["version"])
    elif kind == "type class":
        if not model.types:
            raise Damage("no type trees")
        t = rng.choice(model.types)
        t[0] = rng.choice(CLASS_IDS)
        detail = "a type tree now for class %d" % t[0]
    elif kind == "external path":
        if not model.externals:
            raise Damage("no externals")
        x = rng.choice(model.externals)
        x[3] = rng.choice(EXTERNAL_PATHS).encode()
        detail = "external path %r" % x[3].decode()
    elif kind == "added external":
        path = rng.choice(EXTERNAL_PATHS).encode()
        model.externals.append([b"", b"\0" * 16, 0, path])
        detail = "external %r added" % path.decode()
    elif kind in ("object data int", "object data pointer"):
        o = pick_object(model, rng)
        start, size = o[1], o[2]
        if size < 4 or start < 0 or start + size > len(model.object_data):
            raise Damage("object outside the data")
        at = start + rng.randrange(size // 4) * 4
        if kind == "object data int":
            value = rng.choice(INTERESTING_32)
        else:
            # A reference's path ID: another object of the file, or one that does not exist.
            value = rng.choice([x[0] for x in model.objects] + [0, 999999]) & 0xFFFFFFFF
        body = bytearray(model.object_data)
        body[at:at + 4] = struct.pack(model.e + "I", value)
        model.object_data = bytes(body)
        detail = "local ID %d word at +%d = 0x%x" % (o[0], at - start, value)
    elif kind == "swapped object data":
        if len(model.objects) < 2:
            raise Damage("one object")
        a, b = rng.sample(model.objects, 2)
        a[1], b[1] = b[1], a[1]
        a[2], b[2] = b[2], a[2]
        detail = "local IDs %d and %d swap their data" % (a[0], b[0])
    else:
        if not model.objects:
            raise Damage("no objects")
        del model.objects[rng.randrange(len(model.objects))]
        detail = "one object entry removed"
    return bytearray(model.build()), "structure: %s: %s" % (kind, detail)


def byte_damage(data, rng):
    kind = rng.choice(["truncation", "bit flips", "byte replacement", "word replacement", "header field"])
    if kind == "truncation":
        if not data:
            raise Damage("empty")
        cut = rng.choice([0, 1, 19, 20, 21, rng.randrange(len(data)), rng.randrange(len(data)), len(data) - 1])
        cut = max(0, min(cut, len(data) - 1))
        return data[:cut], "truncated to %d of %d bytes" % (cut, len(data))
    if kind == "bit flips":
        if not data:
            raise Damage("empty")
        positions = [rng.randrange(len(data)) for _ in range(rng.randint(1, 8))]
        for p in positions:
            data[p] ^= 1 << rng.randrange(8)
        return data, "bits flipped at %s" % positions
    if kind == "byte replacement":
        if not data:
            raise Damage("empty")
        changes = []
        for _ in range(rng.randint(1, 4)):
            p = rng.randrange(len(data))
            data[p] = rng.choice(INTERESTING_8)
            changes.append((p, data[p]))
        return data, "bytes replaced %s" % changes
    if kind == "word replacement":
        if len(data) < 4:
            raise Damage("short")
        p = rng.randrange(len(data) - 3)
        value = rng.choice(INTERESTING_32)
        data[p:p + 4] = struct.pack(rng.choice("<>") + "I", value)
        return data, "word at %d = 0x%x" % (p, value)
    if len(data) < 20:
        raise Damage("no header")
    field = rng.choice(["metadata size", "file size", "version", "data offset", "byte order"])
    if field == "byte order":
        data[16] = rng.choice([0, 1, 2, 0xFF])
        return data, "header byte order %d" % data[16]
    offset = {"metadata size": 0, "file size": 4, "version": 8, "data offset": 12}[field]
    old = struct.unpack(">I", data[offset:offset + 4])[0]
    value = rng.choice([0, 1, 2, 8, 9, 10, 0xFFFFFFFF, old + 1, old - 1 if old else 0, old + 16, len(data), len(data) + 1])
    data[offset:offset + 4] = struct.pack(">I", value & 0xFFFFFFFF)
    return data, "header %s %d (was %d)" % (field, value & 0xFFFFFFFF, old)


def assembly_damage(data, rng):
    if not data:
        raise Damage("empty")
    kind = rng.choice(["truncation", "bit flips", "word replacement"])
    if kind == "truncation":
        cut = rng.randrange(len(data))
        return data[:cut], "assembly truncated to %d of %d bytes" % (cut, len(data))
    if kind == "bit flips":
        positions = [rng.randrange(len(data)) for _ in range(rng.randint(1, 16))]
        for p in positions:
            data[p] ^= 1 << rng.randrange(8)
        return data, "assembly bits flipped at %d places" % len(positions)
    p = rng.randrange(max(1, len(data) - 3))
    value = rng.choice(INTERESTING_32)
    data[p:p + 4] = struct.pack("<I", value)
    return data, "assembly word at %d = 0x%x" % (p, value)


BUILTIN_RESOURCES = os.path.join("..", "Contents", "Resources", "nerin default resources")


def damage_folder(folder, rng):
    """Damages one to three files of the data folder (or the built-in resources beside it); returns the
    descriptions."""
    serialized = [name for name in sorted(os.listdir(folder)) if os.path.isfile(os.path.join(folder, name))]
    if os.path.isfile(os.path.join(folder, BUILTIN_RESOURCES)) and rng.random() < 0.25:
        serialized = [BUILTIN_RESOURCES]
    managed = os.path.join(folder, "Managed")
    assemblies = [os.path.join("Managed", n) for n in sorted(os.listdir(managed))] if os.path.isdir(managed) else []
    done = []
    for _ in range(rng.choice([1, 1, 1, 2, 3])):
        for _attempt in range(20):
            if assemblies and rng.random() < 0.08:
                name = rng.choice(assemblies)
                mutate = assembly_damage
            else:
                # The global managers and the first level live in "mainData": most damage goes there.
                name = "mainData" if "mainData" in serialized and rng.random() < 0.8 else rng.choice(serialized)
                mutate = structural_damage if rng.random() < 0.55 else byte_damage
            path = os.path.join(folder, name)
            with open(path, "rb") as f:
                data = bytearray(f.read())
            try:
                damaged, what = mutate(data, rng)
            except Damage:
                continue
            with open(path, "wb") as f:
                f.write(damaged)
            done.append({"file": name, "damage": what})
            break
    return done


# ---------------------------------------------------------------------------------------------------
# Runs

def link_or_copy(source, target):
    try:
        os.link(source, target)
    except OSError:
        shutil.copy2(source, target)


FRAME = re.compile(r"^#\d+\s+(?:0x[0-9a-f]+ in )?([^ (]+)")
THREAD = re.compile(r"^Thread (\d+) ")


def thread_stacks(pid):
    """The function names of every thread's stack, innermost first, by gdb's thread number (1 is the main
    thread); None without gdb."""
    try:
        out = subprocess.run(["gdb", "-p", str(pid), "-batch", "-ex", "thread apply all bt 40"], capture_output=True,
                             text=True, timeout=60).stdout
    except (OSError, subprocess.TimeoutExpired):
        return None
    stacks, current = {}, None
    for line in out.splitlines():
        thread = THREAD.match(line)
        if thread:
            current = stacks.setdefault(int(thread.group(1)), [])
            continue
        frame = FRAME.match(line)
        if frame and current is not None:
            current.append(frame.group(1))
    return stacks or None


# Two players are sampled at a time at most: gdb is slow on a busy machine.
SAMPLING = threading.Semaphore(2)


def is_playing_frames(pid):
    """A game whose damaged script never asks to quit plays frames for ever; a stuck player stays in
    one step of one frame. Samples of the main thread's stack tell the two apart: a player that plays
    on is seen between frames or in different steps of the frame."""
    with SAMPLING:
        return sample_frames(pid)


def sample_frames(pid):
    """Up to twelve samples, half a second apart; a player seen in two steps plays on. A busy machine
    (or a frame whose time goes to one step, such as the animators' jobs) may show one step several
    times in a row, hence the many samples before the player counts as stuck. None when gdb could take
    no sample at all."""
    steps = set()
    sampled = False
    for _ in range(12):
        stacks = thread_stacks(pid) or thread_stacks(pid)
        stack = stacks.get(1) if stacks else None
        if not stack:
            return False if sampled else None
        sampled = True
        # Between frames, or in the pacing sleep that starts the next one (at most a second long: the
        # quality settings keep the vertical-sync count at 2 or less, the target frame rate is whole).
        if "TimeManager::Sync" in stack or ("PlayerLoop" not in stack and "PlayerMain" in stack):
            return True
        # The frame loop's own clock reading between its steps.
        if "PlayerLoop" in stack and stack.index("PlayerLoop") > 0 and stack[stack.index("PlayerLoop") - 1] == "GetTimestamp":
            return True
        if "PlayerLoop" not in stack:
            steps.add("outside the frame loop: " + " < ".join(stack[:6]))
        else:
            at = stack.index("PlayerLoop")
            step = " < ".join(stack[max(0, at - 3):at])
            # A main thread that waits for the threaded device's worker (a frame the software renderer
            # takes long to draw) is seen in the same step every time; the worker's own steps tell
            # whether the frames still move.
            if any(f.startswith("GfxDeviceClient::") for f in stack[:at]):
                worker = next((s for s in stacks.values() if "GfxDeviceWorker::RunLoop" in s), [])
                if worker:
                    loop = worker.index("GfxDeviceWorker::RunLoop")
                    step += " | device worker: " + " < ".join(worker[max(0, loop - 3):loop])
            steps.add(step)
        if len(steps) > 1:
            return True
        time.sleep(0.5)
    print("player %d seen in one step only: %s" % (pid, "; ".join(sorted(steps))), flush=True)
    return False


def copy_contents(player, app, link=False):
    """The built-in resources beside the player, copied (they may be damaged) into the run's program folder;
    linked for the cases that leave them whole."""
    contents = os.path.join(os.path.dirname(player), "Contents")
    if os.path.isdir(contents) and not os.path.exists(os.path.join(app, "Contents")):
        shutil.copytree(contents, os.path.join(app, "Contents"), copy_function=os.link if link else shutil.copy2)


# Findings beside the classification: a process that held more than this, a log that grew past that.
RSS_LIMIT = 1536 << 20
LOG_LIMIT = 10 << 20
# Each player's address space; a log this large stops the run (it is a finding already).
ADDRESS_SPACE = 4 << 30
LOG_STOP = 256 << 20
READ_HEAD, READ_TAIL = 16 << 20, 1 << 20


def player_environment(run_folder, windowed=False, extra=None):
    home = os.path.join(run_folder, "home")
    os.makedirs(home, exist_ok=True)
    # The bad server is on 127.0.0.1: no proxy may stand between.
    env = {k: v for k, v in os.environ.items() if not k.startswith("XDG_") and "proxy" not in k.lower()}
    env["HOME"] = home
    for name, sub in (("XDG_STATE_HOME", "state"), ("XDG_CONFIG_HOME", "config"), ("XDG_CACHE_HOME", "cache"),
                      ("XDG_DATA_HOME", "share")):
        env[name] = os.path.join(home, sub)
    env["TMPDIR"] = os.path.join(run_folder, "tmp")
    os.makedirs(env["TMPDIR"], exist_ok=True)
    if windowed:
        env["SDL_VIDEODRIVER"] = "offscreen"
    env.update(extra or {})
    return env


def limit_child():
    os.nice(10)
    if ADDRESS_SPACE:
        resource.setrlimit(resource.RLIMIT_AS, (ADDRESS_SPACE, ADDRESS_SPACE))


def start_player(player, run_folder, windowed=False, extra_env=None, link_contents=False):
    """Starts the player on run_folder/app/Data; returns the process and its log's path."""
    app = os.path.join(run_folder, "app")
    program = os.path.join(app, "NerinPlayer")
    if not os.path.exists(program):
        link_or_copy(player, program)
    copy_contents(player, app, link_contents)
    log_path = os.path.join(run_folder, "player.log")
    env = player_environment(run_folder, windowed, extra_env)
    mode = [] if windowed else ["-batchmode"]
    with open(os.path.join(run_folder, "output.txt"), "wb") as output:
        process = subprocess.Popen([program] + mode + ["-logfile", log_path], cwd=run_folder, env=env, stdout=output,
                                   stderr=subprocess.STDOUT, preexec_fn=limit_child, start_new_session=True)
    return process, log_path


def file_size(path):
    try:
        return os.path.getsize(path)
    except OSError:
        return 0


def read_log(path):
    """The log's text; of a huge log its head and its tail."""
    try:
        with open(path, "rb") as f:
            head = f.read(READ_HEAD)
            tail = b""
            if len(head) == READ_HEAD:
                f.seek(max(READ_HEAD, file_size(path) - READ_TAIL))
                tail = b"\n[...]\n" + f.read(READ_TAIL)
        return (head + tail).decode("utf-8", "replace")
    except OSError:
        return ""


class RunResult:
    def __init__(self, classification, status, text, peak_rss, log_bytes):
        self.classification = classification
        self.status = status
        self.text = text
        self.peak_rss = peak_rss
        self.log_bytes = log_bytes

    def findings(self):
        out = []
        if self.peak_rss > RSS_LIMIT:
            out.append("above 1.5 GB")
        if self.log_bytes > LOG_LIMIT:
            out.append("log above 10 MB")
        return out


def run_player(player, run_folder, timeout, windowed=False, extra_env=None, during=None, scripted=False, link_contents=False,
               complete_body=True):
    """Plays the data folder in run_folder/app/Data; during(process, log path) runs beside it on a thread of
    its own. A scripted game (the fuzz game) logs its own errors, so exiting 0 after an error is no finding
    there, and a fetch still going at the game's time limit is a finding only when the server sent the
    whole body (complete_body). Returns a RunResult with the peak resident size (bytes) and the log's size."""
    process, log_path = start_player(player, run_folder, windowed, extra_env, link_contents)
    helper = None
    if during:
        helper = threading.Thread(target=during, args=(process, log_path), daemon=True)
        helper.start()
    deadline = time.monotonic() + timeout
    still_playing = hung = False
    status, usage = None, None
    while True:
        try:
            pid, raw, usage = os.wait4(process.pid, os.WNOHANG)
        except ChildProcessError:
            status = process.returncode if process.returncode is not None else -1
            break
        if pid:
            status = os.waitstatus_to_exitcode(raw)
            break
        if time.monotonic() > deadline or file_size(log_path) > LOG_STOP:
            hung = time.monotonic() > deadline
            if hung:
                still_playing = is_playing_frames(process.pid)
            try:
                os.killpg(process.pid, 9)
            except OSError:
                pass
            _, raw, usage = os.wait4(process.pid, 0)
            status = os.waitstatus_to_exitcode(raw)
            break
        time.sleep(0.05)
    process.returncode = status
    if helper:
        helper.join(timeout=30)
    text = read_log(log_path) + read_log(os.path.join(run_folder, "output.txt"))
    log_bytes = max(file_size(log_path), file_size(os.path.join(run_folder, "output.txt")))
    peak = usage.ru_maxrss * 1024 if usage else 0
    dumps = [n for root, _, files in os.walk(run_folder) for n in files if n.startswith("mono_crash")]
    if hung:
        classification = ("not sampled at the limit" if still_playing is None else
                          "still playing at the limit" if still_playing else "hang")
    elif status < 0 or dumps or any(marker in text for marker in CRASH_MARKERS):
        classification = "crash"
    elif scripted and "FuzzGame: not done after" in text:
        classification = "fetch not done at the limit" if complete_body else "fetch of an endless body cut at the limit"
    elif status == 0 and not scripted and has_error(text):
        classification = "exit 0 after error"
    else:
        classification = "exit %d" % status
    return RunResult(classification, status, text, peak, log_bytes)


LOG_ENTRY = re.compile(r"\((?:Error: -?\d+ )?Filename: (.*?) Line: (-?\d+)\)")
# The log gives every entry the place it was written from; what the undamaged game writes is not an
# error, nor is what scripts log through the debug binding.
BASELINE_PLACES = set()
SCRIPT_LOG_PLACE = "NerinEngineDebug.cpp"


def log_places(text):
    return {(m.group(1), m.group(2)) for m in LOG_ENTRY.finditer(text)}


def has_error(text):
    for place in log_places(text) - BASELINE_PLACES:
        if not place[0].endswith(SCRIPT_LOG_PLACE):
            return True
    return False


# ---------------------------------------------------------------------------------------------------
# Kinds of case. "stored" damages a data folder's files; the others play the fuzz game (Game/FuzzGame.cs)
# with an undamaged data folder: "bundle" mounts a damaged bundle file, "web" and "download" fetch from
# the bad loopback server with WWW and WWW.LoadFromCacheOrDownload, "datagram" runs a server player that
# the tool sends damaged and random datagrams.

KINDS = ["stored", "bundle", "web", "download", "datagram"]
WEIGHTS = {"stored": 35, "bundle": 25, "web": 15, "download": 10, "datagram": 15}
CLASSES_KEPT = ("crash", "hang", "still playing at the limit", "not sampled at the limit", "fetch not done at the limit", "crash in damaged assembly code")


def pick_kind(args, index, seed):
    if args.self_check:
        return args.kinds[index % len(args.kinds)]
    chooser = random.Random("kind %d" % seed)
    return chooser.choices(args.kinds, weights=[WEIGHTS[k] for k in args.kinds])[0]


class Case:
    """What one run plays: its kind, the environment the fuzz game reads, what runs beside the player,
    the files a finding keeps and the description."""
    def __init__(self, kind):
        self.kind = kind
        self.env = {}
        self.during = None
        self.windowed = False
        self.keep = []
        self.description = {}
        self.cleanup = None
        self.timeout = None
        self.complete_body = True


def link_game(args, run_folder):
    shutil.copytree(args.game, os.path.join(run_folder, "app", "Data"), copy_function=os.link)


def png_bytes(rng):
    """A small PNG (written here with zlib), whole or damaged."""
    import zlib
    width, height = rng.choice([(1, 1), (2, 2), (16, 8), (64, 64)])
    raw = b"".join(b"\0" + rng.randbytes(width * 4) for _ in range(height))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    ihdr = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    if rng.random() < 0.3:
        ihdr = struct.pack(">IIBBBBB", rng.choice([0, 1, 0x7FFFFFFF, 0xFFFFFFFF, 100000]),
                           rng.choice([0, 1, 0x7FFFFFFF, 100000]), rng.choice([1, 8, 16, 3]), rng.choice([0, 2, 6, 7]), 0, 0, 0)
    data = bytearray(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))
    what = "png %dx%d" % (width, height)
    if rng.random() < 0.6:
        for _ in range(rng.randint(1, 6)):
            data[rng.randrange(8, len(data))] ^= 1 << rng.randrange(8)
        what += " bits flipped"
    if rng.random() < 0.2:
        data = data[:rng.randrange(len(data))]
        what += " cut to %d" % len(data)
    return bytes(data), what


def web_body(args, rng, kind):
    choice = rng.random()
    if kind == "download" or choice < 0.55:
        return bundle_cases.make_bundle(rng, args.seed_bundle, args.cache) + ("case.nerinbundle",)
    if choice < 0.8:
        return png_bytes(rng) + ("image.png",)
    if choice < 0.93:
        return rng.randbytes(rng.choice([1, 10, 1000, 100000])), "random bytes", "random.bin"
    return b"", "empty", "empty.bin"


def prepare(args, kind, rng, index, seed, run_folder):
    case = Case(kind)
    if kind == "stored":
        data = os.path.join(run_folder, "app", "Data")
        seed_folder, case.windowed = pick_seed(args, rng)
        shutil.copytree(seed_folder, data)
        copy_contents(args.player, os.path.join(run_folder, "app"))
        damage = damage_folder(data, rng)
        case.keep = [(os.path.join(data, d["file"]), d["file"].replace("/", "_")) for d in damage]
        case.description = {"damage": damage, "data": seed_folder, "windowed": case.windowed}
        return case
    link_game(args, run_folder)
    case.env["NERIN_FUZZ_SECONDS"] = str(args.game_seconds)
    # A case given whole (--case) names its body file, its mode, its server behaviour or datagram plan.
    forced = args.case or {}
    if "file" in forced:
        with open(forced["file"], "rb") as f:
            forced_body = (f.read(), "the file %s" % forced["file"])
    if kind == "bundle":
        body, what = forced_body if "file" in forced else bundle_cases.make_bundle(rng, args.seed_bundle, args.cache)
        path = os.path.join(run_folder, "case.nerinbundle")
        with open(path, "wb") as f:
            f.write(body)
        # A compressed container is mounted from memory (from a file only stored ones are).
        compressed = not what.startswith("stored")
        mode = "bundle-memory" if rng.random() < (0.8 if compressed else 0.4) else "bundle-file"
        mode = forced.get("mode", mode)
        case.env.update({"NERIN_FUZZ_MODE": mode, "NERIN_FUZZ_TARGET": path})
        case.keep = [(path, "case.nerinbundle")]
        case.description = {"mode": mode, "bundle": what, "bytes": len(body)}
    elif kind in ("web", "download"):
        body, what, name = forced_body + (forced.get("name", "case.nerinbundle"),) if "file" in forced else web_body(args, rng, kind)
        behaviour = forced.get("behaviour", rng.choice(loopback.BEHAVIOURS))
        variant = forced.get("variant", rng.randrange(64))
        token = "r%d" % seed
        plan = {"body": body, "behaviour": behaviour, "variant": variant, "token": token,
                "deadline": time.monotonic() + args.game_seconds + 15}
        args.server.plans.add(token, plan)
        path = os.path.join(run_folder, "body.bin")
        with open(path, "wb") as f:
            f.write(body)
        mode = "www" if kind == "web" else "cache"
        case.env.update({"NERIN_FUZZ_MODE": mode, "NERIN_FUZZ_TARGET": args.server.url(token, name)})
        case.keep = [(path, "body.bin")]
        case.complete_body = behaviour not in loopback.UNENDING
        case.description = {"mode": mode, "body": what, "bytes": len(body), "behaviour": behaviour, "variant": variant}

        def cleanup():
            case.description["requests"] = args.server.plans.remove(token)[:10]
        case.cleanup = cleanup
    else:
        port = loopback.free_udp_port()
        plan = forced.get("plan", rng.choice(loopback.DATAGRAM_PLANS))
        sender_seed = rng.randrange(1 << 30)
        case.env.update({"NERIN_FUZZ_MODE": "server", "NERIN_FUZZ_PORT": str(port)})
        case.description = {"plan": plan, "port": port}

        def during(process, log_path):
            started = time.monotonic()
            # The server listens once its log says so (or a few seconds have passed).
            while time.monotonic() < started + 4:
                if "FuzzGame: server running" in read_log(log_path)[-200000:]:
                    break
                time.sleep(0.1)
            until = started + args.game_seconds - 1.5
            case.description["sent"] = loopback.send_datagrams(random.Random(sender_seed), plan, port, args.captured,
                                                               args.replies, until)
        case.during = during
    return case


def keep_finding(args, index, seed, kind, case, result, text):
    kept = os.path.join(args.out, "findings", "%05d" % index)
    os.makedirs(kept, exist_ok=True)
    for source, name in case.keep:
        try:
            shutil.copy2(source, os.path.join(kept, name))
        except OSError:
            pass
    with open(os.path.join(kept, "player.log"), "w") as f:
        f.write(text[:1 << 20] + ("\n[...]\n" + text[-(256 << 10):] if len(text) > 1 << 20 else ""))
    description = {"seed": seed, "kind": kind, "classification": result.classification, "status": result.status,
                   "findings": result.findings(), "peak_rss": result.peak_rss, "log_bytes": result.log_bytes}
    description.update(case.description)
    with open(os.path.join(kept, "description.json"), "w") as f:
        json.dump(description, f, indent=1, default=str)


def outcome_of(kind, text):
    """What the fuzz game saw, in a word: the bundle mounted, a null bundle, a script exception."""
    if kind == "stored":
        return None
    if "FuzzGame: bundle main asset" in text:
        return "bundle mounted"
    if kind == "datagram":
        return "server ran" if "FuzzGame: server running" in text else "server did not start"
    if "FuzzGame: bundle null bundle" in text:
        return "null bundle"
    if "FuzzGame: bundle exception" in text:
        return "bundle exception"
    return "no bundle line"


def one_run(args, index, seed, stats, lock):
    kind = pick_kind(args, index, seed)
    rng = random.Random(seed)
    run_folder = tempfile.mkdtemp(prefix="run%05d-" % index, dir=args.work)
    try:
        try:
            case = prepare(args, kind, rng, index, seed, run_folder)
        except Exception:
            import traceback
            print("run %d: %s (seed %d): the case could not be made:\n%s" % (index, kind, seed, traceback.format_exc()), flush=True)
            with lock:
                stats["runs"][kind] += 1
                stats["classes"][(kind, "not made (tool error)")] += 1
            return None
        result = run_player(args.player, run_folder, case.timeout or args.timeout, case.windowed, case.env, case.during,
                            scripted=kind != "stored", link_contents=kind != "stored",
                            complete_body=case.complete_body)
        if case.cleanup:
            case.cleanup()
        text = result.text
        findings = result.findings()
        # The runtime runs a game assembly's code unverified: damaged instructions can hand it anything, and a
        # crash there says little about the engine. Such runs are kept apart (and kept), not counted as crashes.
        if kind == "stored" and result.classification == "crash" and \
                any(d["damage"].startswith("assembly") for d in case.description.get("damage", [])):
            result.classification = "crash in damaged assembly code"
        with lock:
            stats["runs"][kind] += 1
            stats["classes"][(kind, result.classification)] += 1
            for finding in findings:
                stats["findings"][(kind, finding)] += 1
            outcome = outcome_of(kind, text)
            if outcome:
                stats["outcomes"][(kind, outcome)] += 1
            if result.peak_rss > stats["peak"][0]:
                stats["peak"] = (result.peak_rss, index, kind)
            if result.log_bytes > stats["log"][0]:
                stats["log"] = (result.log_bytes, index, kind)
            with open(os.path.join(args.out, "runs.jsonl"), "a") as f:
                f.write(json.dumps({"run": index, "seed": seed, "kind": kind, "class": result.classification,
                                    "findings": findings, "peak_rss": result.peak_rss, "log_bytes": result.log_bytes,
                                    "outcome": outcome, "case": case.description}, default=str)[:2000] + "\n")
            if kind == "stored":
                for d in case.description["damage"]:
                    damage_kind = d["damage"].split(":")[0] if d["damage"].startswith("structure") else d["damage"].split(" ")[0]
                    stats["damage"][damage_kind] += 1
        kept = (result.classification in CLASSES_KEPT and not (kind == "stored" and result.classification.startswith("still"))) or \
            findings or \
            (result.classification == "exit 0 after error" and args.keep_exit0)
        if kept:
            keep_finding(args, index, seed, kind, case, result, text)
            print("run %d: %s %s%s (seed %d): %s" % (index, kind, result.classification,
                                                    "".join(", " + f for f in findings), seed,
                                                    json.dumps(case.description, default=str)[:400]), flush=True)
        return result.classification
    finally:
        shutil.rmtree(run_folder, ignore_errors=True)


def pick_seed(args, rng):
    """The seed folder of a run and whether it plays in a window; drawn first from the run's generator, so
    that a replay with the same seeds damages the same files."""
    seed_folder = args.data[rng.randrange(len(args.data))] if len(args.data) > 1 else args.data[0]
    windowed = args.windowed and rng.random() < 0.5
    return seed_folder, windowed


def replay(args):
    """Plays a kept finding again from its seed (with the same --data, --out and game) and prints the result."""
    with open(os.path.join(args.replay, "description.json")) as f:
        description = json.load(f)
    kind = description.get("kind", "stored")
    seed = description["seed"]
    rng = random.Random(seed)
    run_folder = tempfile.mkdtemp(prefix="replay-", dir=os.path.abspath(args.out))
    if kind == "stored":
        args.windowed = description.get("windowed", False)
        baseline = tempfile.mkdtemp(prefix="baseline-", dir=args.work)
        shutil.copytree(pick_seed(args, random.Random(seed))[0], os.path.join(baseline, "app", "Data"))
        BASELINE_PLACES.update(log_places(run_player(args.player, baseline, args.timeout, args.windowed).text))
    case = prepare(args, kind, rng, 0, seed, run_folder)
    result = run_player(args.player, run_folder, args.timeout, case.windowed, case.env, case.during,
                        scripted=kind != "stored", link_contents=kind != "stored",
                            complete_body=case.complete_body)
    if case.cleanup:
        case.cleanup()
    print(result.text[-20000:])
    print("replay: %s %s (status %d), peak %.0f MB, log %d bytes, %s; run folder kept in %s" % (
        kind, result.classification, result.status, result.peak_rss / 1048576.0, result.log_bytes,
        json.dumps(case.description, default=str)[:400], run_folder))
    if case.env:
        print("environment: %s" % " ".join("%s=%s" % kv for kv in sorted(case.env.items())))


# ---------------------------------------------------------------------------------------------------
# The fuzz game: its data folder (a level of one game object running FuzzGame with a network view, and a
# bundle of a textured sphere and a cube as the bundles' seed) and the client traffic the datagrams copy.

# The writer's standard managers.
GAME_MANAGERS = "standard"
GAME_SCENE = """gameobject Game
  script FuzzGame.dll FuzzGame
  networkview 1 sync reliable observe script
"""
GAME_BUNDLE = """texture Checks
  size 4 4
  color 200 60 40 255
  checker 40 60 200 255
material Painted
  shader Shaders/Diffuse.shader
  texture _MainTex Checks
gameobject Sphere
  meshfilter sphere
  meshrenderer Painted
  spherecollider radius 0.5
gameobject Cube
  position 2 0 0
  meshfilter cube
  meshrenderer Painted
  boxcollider size 1 1 1
"""


def write_game(args):
    """Writes the fuzz game into <out>/game (the data folder) once; returns an error text or None."""
    here = os.path.dirname(os.path.abspath(__file__))
    target = os.path.join(args.out, "game")
    if os.path.isfile(os.path.join(target, "Managed", "FuzzGame.dll")):
        return None
    if not args.writer:
        return "the fuzz game needs --writer (the data-folder writer)"
    engine = args.engine_dll or os.path.join(os.path.dirname(os.path.dirname(args.player)), "Managed", "NerinEngine.dll")
    work = tempfile.mkdtemp(prefix="game-", dir=args.work)
    for name, text in (("game.scene", GAME_SCENE), ("bundle.scene", GAME_BUNDLE)):
        with open(os.path.join(work, name), "w") as f:
            f.write(text)
    # The bundle's shader path is relative to the sample game's folder.
    shutil.copytree(os.path.join(here, "..", "..", "SampleGame", "Shaders"), os.path.join(work, "Shaders"))
    if os.path.exists(target):
        shutil.rmtree(target)
    command = [os.path.abspath(args.writer), target, "mainData=" + GAME_MANAGERS, "--player-names", "Nerin", "Fuzz Game",
               "--scene", "mainData=" + os.path.join(work, "game.scene"), "sharedassets0.assets=",
               "--bundle", "StreamingAssets/seed.nerinbundle=" + os.path.join(work, "bundle.scene")]
    result = subprocess.run(command, cwd=work, capture_output=True, text=True)
    if result.returncode != 0:
        return "the writer failed: %s\n%s%s" % (" ".join(command), result.stdout, result.stderr)
    managed = os.path.join(target, "Managed")
    os.makedirs(managed, exist_ok=True)
    shutil.copy2(engine, os.path.join(managed, "NerinEngine.dll"))
    compile_command = ["mcs", "-nologo", "-target:library", "-r:" + engine, "-out:" + os.path.join(managed, "FuzzGame.dll"),
                       os.path.join(here, "Game", "FuzzGame.cs")]
    result = subprocess.run(compile_command, capture_output=True, text=True)
    if result.returncode != 0:
        return "the fuzz game does not compile: %s\n%s%s" % (" ".join(compile_command), result.stdout, result.stderr)
    return None


def capture(args):
    """The datagrams of a real client (a client player connecting to a server player through the tool's
    relay), kept in <out>/captured.json; read back from there on later runs."""
    path = os.path.join(args.out, "captured.json")
    if os.path.exists(path):
        with open(path) as f:
            saved = json.load(f)
        return [(t, bytes.fromhex(d)) for t, d in saved["to_server"]], [(t, bytes.fromhex(d)) for t, d in saved["to_client"]]
    folders = []

    def start(mode, env):
        folder = tempfile.mkdtemp(prefix="capture-%s-" % mode, dir=args.work)
        folders.append(folder)
        link_game(args, folder)
        env = dict(env, NERIN_FUZZ_MODE=mode)
        return start_player(args.player, folder, False, env, link_contents=True)
    to_server, to_client, server_log, client_log = loopback.capture_client_traffic(start)
    logs = read_log(server_log) + read_log(client_log)
    print("captured %d datagrams from the client and %d from the server%s" % (
        len(to_server), len(to_client), "" if "FuzzGame: connected as" in logs else " (the client did not connect)"), flush=True)
    if not to_server:
        print(logs[-4000:])
    with open(path, "w") as f:
        json.dump({"to_server": [(t, d.hex()) for t, d in to_server], "to_client": [(t, d.hex()) for t, d in to_client]}, f)
    return to_server, to_client


def check_game(args):
    """The undamaged bundle must mount in the fuzz game, from file and from memory."""
    for mode in ("bundle-file", "bundle-memory"):
        folder = tempfile.mkdtemp(prefix="baseline-game-", dir=args.work)
        link_game(args, folder)
        env = {"NERIN_FUZZ_MODE": mode, "NERIN_FUZZ_TARGET": os.path.join(args.game, "StreamingAssets", "seed.nerinbundle"),
               "NERIN_FUZZ_SECONDS": str(args.game_seconds)}
        result = run_player(args.player, folder, args.timeout, extra_env=env, scripted=True, link_contents=True)
        if result.status != 0 or "FuzzGame: bundle main asset Sphere" not in result.text:
            return "the fuzz game does not mount its undamaged bundle (%s, %s):\n%s" % (mode, result.classification, result.text[-6000:])
    return None


def print_summary(args, stats, wall, first_seed, out):
    runs = sum(stats["runs"].values())
    lines = ["runs: %d in %.0f s (%.2f runs/s), first seed %d, %d jobs, time limit %g s" % (
        runs, wall, runs / wall if wall else 0, first_seed, args.jobs, args.timeout)]
    lines.append("runs per kind: " + ", ".join("%s %d" % (k, stats["runs"][k]) for k in args.kinds))
    classes = sorted({c for _, c in stats["classes"]})
    lines.append("outcomes per class:")
    for c in classes:
        lines.append("  %-42s %5d   (%s)" % (c, sum(v for (k, cc), v in stats["classes"].items() if cc == c),
                                             ", ".join("%s %d" % (k, stats["classes"][(k, c)]) for k in args.kinds
                                                       if stats["classes"][(k, c)])))
    lines.append("crashes: %d, hangs: %d" % (sum(v for (k, c), v in stats["classes"].items() if c == "crash"),
                                             sum(v for (k, c), v in stats["classes"].items() if c == "hang")))
    for name in ("above 1.5 GB", "log above 10 MB"):
        lines.append("%s: %d (%s)" % (name, sum(v for (k, f), v in stats["findings"].items() if f == name),
                                      ", ".join("%s %d" % (k, stats["findings"][(k, name)]) for k in args.kinds
                                                if stats["findings"][(k, name)]) or "none"))
    lines.append("peak RSS max: %.1f MB (run %s, %s)" % (stats["peak"][0] / 1048576.0, stats["peak"][1], stats["peak"][2]))
    lines.append("largest log: %d bytes (run %s, %s)" % stats["log"])
    if stats["outcomes"]:
        lines.append("what the fuzz game saw: " + ", ".join("%s %s %d" % (k, o, v) for (k, o), v in sorted(stats["outcomes"].items())))
    if stats["damage"]:
        lines.append("damage applied: " + ", ".join("%s %d" % kv for kv in sorted(stats["damage"].items())))
    text = "\n".join(lines)
    print(text, flush=True)
    with open(os.path.join(out, "summary.txt"), "w") as f:
        f.write(text + "\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--player", required=True, help="the release player program")
    parser.add_argument("--data", action="append", help="a built data folder (for example build/release/Player/Data); "
                        "repeated, each stored case damages one of them")
    parser.add_argument("--kinds", default=",".join(KINDS), help="the kinds of case, comma-separated (default: %(default)s)")
    parser.add_argument("--windowed", action="store_true", help="play every other stored case in a window (offscreen driver)")
    parser.add_argument("--writer", help="the data-folder writer, for --write-seed and the fuzz game")
    parser.add_argument("--engine-dll", help="NerinEngine.dll the fuzz game compiles against (default: beside the player's folder)")
    parser.add_argument("--write-seed", help="writes a seed (--seed-kind) into this folder and stops")
    parser.add_argument("--seed-kind", choices=["drawing", "world"], default="drawing",
                        help="the seed --write-seed writes: the drawing classes, or one of every class the writer makes")
    parser.add_argument("--seeds-into", help="writes the drawing and the world seeds into this folder (again when the tool, "
                        "the fuzz game, the writer or the engine assembly is newer) and damages them beside the --data folders")
    parser.add_argument("--minutes", type=float, default=None, help="how long to fuzz at most (default: 10 without --runs, "
                        "no limit with it)")
    parser.add_argument("--runs", type=int, default=0, help="stop after this many runs (0: no limit)")
    parser.add_argument("--address-space", type=float, default=4.0, help="each player's address space in GB (0: no limit, "
                        "for a player built with the address sanitizer, whose shadow memory needs more)")
    parser.add_argument("--jobs", type=int, default=2, help="players running at the same time")
    parser.add_argument("--timeout", type=float, default=60.0, help="seconds before a run counts as hung")
    parser.add_argument("--game-seconds", type=float, default=8.0, help="how long the fuzz game plays at most")
    parser.add_argument("--seed", type=int, default=None, help="seed of the first run (runs use seed, seed+1, ...)")
    parser.add_argument("--out", default="player-fuzz", help="where findings, the fuzz game and the bombs are kept")
    parser.add_argument("--keep-exit0", action="store_true", help="also keep runs that exit 0 after an error")
    parser.add_argument("--self-check", action="store_true", help="ten quick cases of each kind")
    parser.add_argument("--replay", help="a findings folder to play again")
    parser.add_argument("--case", help="plays one case given whole, as JSON: kind (bundle, web, download, datagram) and "
                        "file (the bundle or body), mode (bundle-file or bundle-memory), behaviour and variant (of the "
                        "server), name (the URL's last part), plan (of the datagrams)")
    args = parser.parse_args()
    args.player = os.path.abspath(args.player)
    global ADDRESS_SPACE
    ADDRESS_SPACE = int(args.address_space * (1 << 30))
    if args.write_seed:
        if args.seed_kind == "world":
            if not args.writer:
                parser.error("--write-seed needs --writer")
            error = write_world_seed(args, os.path.abspath(args.write_seed))
            print(error or "world seed written to %s" % os.path.abspath(args.write_seed))
            return 2 if error else 0
        return write_drawing_seed(args)
    if args.seeds_into:
        if not args.writer:
            parser.error("--seeds-into needs --writer")
        args.data = list(args.data or [])
        here = os.path.dirname(os.path.abspath(__file__))
        makers = [args.writer, os.path.abspath(__file__), os.path.join(here, "Game", "FuzzGame.cs"),
                  args.engine_dll or os.path.join(os.path.dirname(os.path.dirname(args.player)), "Managed", "NerinEngine.dll")]
        newest_maker = max(os.path.getmtime(m) for m in makers if os.path.exists(m))
        for kind in ("drawing", "world"):
            folder = os.path.join(os.path.abspath(args.seeds_into), kind)
            main_data = os.path.join(folder, "mainData")
            # A seed older than what makes it is made again.
            if not os.path.isfile(main_data) or os.path.getmtime(main_data) < newest_maker:
                os.makedirs(os.path.dirname(folder), exist_ok=True)
                if kind == "world":
                    error = write_world_seed(args, folder)
                else:
                    args.write_seed = folder
                    error = None if write_drawing_seed(args) == 0 else "the drawing seed could not be written"
                    args.write_seed = None
                if error:
                    print(error)
                    return 2
            args.data.append(folder)
    args.kinds = [k.strip() for k in args.kinds.split(",") if k.strip()]
    if any(k not in KINDS for k in args.kinds):
        parser.error("--kinds takes %s" % ", ".join(KINDS))
    if "stored" in args.kinds and not args.data:
        parser.error("stored cases need --data")
    if args.self_check:
        args.runs = 10 * len(args.kinds)
        args.timeout = min(args.timeout, 30.0)
        args.game_seconds = min(args.game_seconds, 5.0)
    args.data = [os.path.abspath(d) for d in args.data or []]
    args.out = os.path.abspath(args.out)
    os.makedirs(args.out, exist_ok=True)
    args.work = tempfile.mkdtemp(prefix="work-", dir=args.out)
    args.cache = os.path.join(args.out, "cache")
    args.game = os.path.join(args.out, "game")
    bundle_cases.MUTATORS = (structural_damage, byte_damage, Damage)
    args.server = None
    args.captured, args.replies = [], []
    try:
        if set(args.kinds) - {"stored"}:
            error = write_game(args)
            if error:
                print(error)
                return 2
            with open(os.path.join(args.game, "StreamingAssets", "seed.nerinbundle"), "rb") as f:
                args.seed_bundle = f.read()
            for gigabytes in bundle_cases.BOMB_SIZES:
                bundle_cases.bomb_path(args.cache, gigabytes)
            args.server = loopback.BadServer()
        if args.case:
            args.case = json.loads(args.case)
            args.replay = tempfile.mkdtemp(prefix="case-", dir=args.work)
            with open(os.path.join(args.replay, "description.json"), "w") as f:
                json.dump({"seed": args.seed or 0, "kind": args.case["kind"]}, f)
        if args.replay:
            if "datagram" in args.kinds:
                args.captured, args.replies = capture(args)
            replay(args)
            return 0
        # The undamaged games first: each must play and exit 0, and their log entries are not errors.
        if "stored" in args.kinds:
            for seed_folder in args.data:
                for windowed in ([False, True] if args.windowed else [False]):
                    baseline = tempfile.mkdtemp(prefix="baseline-", dir=args.work)
                    shutil.copytree(seed_folder, os.path.join(baseline, "app", "Data"))
                    result = run_player(args.player, baseline, args.timeout, windowed)
                    if result.status != 0:
                        print("the undamaged data folder %s does not play (%s):\n%s" % (seed_folder, result.classification, result.text))
                        return 2
                    BASELINE_PLACES.update(log_places(result.text))
        if set(args.kinds) - {"stored"}:
            error = check_game(args)
            if error:
                print(error)
                return 2
        if "datagram" in args.kinds:
            args.captured, args.replies = capture(args)
        first_seed = args.seed if args.seed is not None else random.randrange(1 << 30)
        print("player %s, kinds %s, data %s, first seed %d, %d jobs" % (args.player, ",".join(args.kinds), args.data,
                                                                       first_seed, args.jobs), flush=True)
        stats = {"runs": collections.Counter(), "classes": collections.Counter(), "findings": collections.Counter(),
                 "outcomes": collections.Counter(), "damage": collections.Counter(), "peak": (0, None, None),
                 "log": (0, None, None)}
        lock = threading.Lock()
        began = time.monotonic()
        minutes = args.minutes if args.minutes is not None else (10.0 if not args.runs else 1e9)
        deadline = began + minutes * 60
        started = 0
        with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
            pending = set()
            while True:
                while len(pending) < args.jobs and time.monotonic() < deadline and \
                        (args.runs == 0 or started < args.runs):
                    pending.add(pool.submit(one_run, args, started, first_seed + started, stats, lock))
                    started += 1
                if not pending:
                    break
                done, pending = concurrent.futures.wait(pending, return_when=concurrent.futures.FIRST_COMPLETED)
                for future in done:
                    future.result()
                if started % 50 == 0 and done:
                    with lock:
                        print("%d runs (%.0f s): %s" % (sum(stats["runs"].values()), time.monotonic() - began,
                                                        ", ".join("%s/%s %d" % (k, c, v) for (k, c), v in sorted(stats["classes"].items()))),
                              flush=True)
        print_summary(args, stats, time.monotonic() - began, first_seed, args.out)
        bad = sum(v for (k, c), v in stats["classes"].items() if c in ("crash", "hang")) + sum(stats["findings"].values())
        return 1 if bad else 0
    finally:
        if args.server:
            args.server.shutdown()
        shutil.rmtree(args.work, ignore_errors=True)


# ---- The drawing level

# A level of every drawing class the player has, played by the fuzz game's FuzzWorld, which quits after a
# few frames: the sample game's managers, with much to draw.
DRAWING_SCENE = """texture Badge
  size 2 2
  color 220 180 40 255
texture CrateWood
  size 2 2
  color 150 100 50 255
  checker 90 60 30 255
texture Grass
  size 4 4
  color 60 140 60 255
material Crate
  shader Shaders/Diffuse.shader
  color _Color 1 1 1 1
  texture _MainTex CrateWood
material Ground
  shader Shaders/Diffuse.shader
  color _Color 0.8 0.9 0.8 1
  texture _MainTex Grass 20 20 0 0
gameobject Main Camera
  position 0 3 -10
  rotation 10 0 0
  camera fov 60 near 0.3 far 500
  guilayer
gameobject Side Camera
  position 8 2 0
  rotation 0 -90 0
  camera fov 40 near 1 far 50 depth 1 viewport 0 0 0.3 0.3
gameobject Sun
  rotation 50 0 0
  light directional color 1 0.95 0.85 1 intensity 0.5 shadows 2 strength 0.8
gameobject Lamp
  position 2 2 2
  light point color 1 0.5 0.2 1 intensity 1 range 6
gameobject Spot
  position -2 4 0
  rotation 90 0 0
  light spot color 0.2 0.5 1 1 intensity 2 range 10 angle 40
gameobject Player
  position 0 0.5 0
  script FuzzGame.dll FuzzWorld
gameobject Ground
  scale 2 1 3
  meshfilter plane
  meshrenderer Ground
gameobject Crate
  position 3 0.5 2
  scale 1 2 0.5
  meshfilter cube
  meshrenderer Crate
gameobject Ball
  position -3 1 1
  meshfilter sphere
  meshrenderer Crate
gameobject Pillar
  position 0 1 4
  scale 0.5 2 0.5
  meshfilter cylinder
  meshrenderer Ground
gameobject Pill
  position -1 1 -2
  meshfilter capsule
  meshrenderer Crate
gameobject Sign
  position 1 1 -3
  scale 3 1 1
  meshfilter quad
  meshrenderer Crate
gameobject Title
  position 0.02 0.98 0
  guitext anchor 0 fontsize 24 color 255 255 255 255 text Fuzz
gameobject Badge
  position 1 1 0
  scale 0 0 0
  guitexture Badge inset -72 -72 64 64
rendersettings
  ambient 0.2 0.2 0.2 1
"""
# The global managers of the sample game's "mainData" (cmake/targets/player_program.cmake).
SAMPLE_MANAGERS = "129@1,13@2,78@3,11@4,116@6,30@7,5@8,55@11,141@12,47@13"
DRAWING_MESHES = """mesh Whole cube
mesh Coloured quad
mesh Packed cube compression 1
mesh Small quad compression 3
"""


def write_drawing_seed(args):
    """Writes the drawing seed with the data-folder writer: the sample game's managers, and the fuzz game's
    assembly (its FuzzWorld plays the level and quits)."""
    if not args.writer:
        print("--write-seed needs --writer")
        return 2
    here = os.path.dirname(os.path.abspath(__file__))
    source = os.path.normpath(os.path.join(here, "..", "..", "SampleGame"))
    target = os.path.abspath(args.write_seed)
    work = tempfile.mkdtemp(prefix="seed-")
    try:
        error = compile_fuzz_game(args, os.path.join(work, "Managed"))
        if error:
            print(error)
            return 2
        scene = os.path.join(work, "drawing.scene")
        meshes = os.path.join(work, "meshes.txt")
        with open(scene, "w") as f:
            f.write(DRAWING_SCENE)
        with open(meshes, "w") as f:
            f.write(DRAWING_MESHES)
        # The scene's shader paths are relative to the sample game's folder.
        shutil.copytree(os.path.join(source, "Shaders"), os.path.join(work, "Shaders"))
        if os.path.exists(target):
            shutil.rmtree(target)
        command = [os.path.abspath(args.writer), target, "mainData=" + SAMPLE_MANAGERS, "--player-names", "Nerin", "Fuzz Seed",
                   "--scene", "mainData=" + scene, "--meshes", "sharedassets0.assets=" + meshes,
                   "--managed", os.path.join(work, "Managed")]
        result = subprocess.run(command, cwd=work, capture_output=True, text=True)
        if result.returncode != 0:
            print("the writer failed: %s\n%s%s" % (" ".join(command), result.stdout, result.stderr))
            return 2
        shutil.copytree(os.path.join(work, "Managed"), os.path.join(target, "Managed"))
        print("drawing seed written to %s" % target)
        return 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


# ---- The world level

# A level of one of every class the data-folder writer makes, played for a few frames by the fuzz game's
# FuzzWorld behaviour: drawing (cameras, lights, meshes, materials, textures, skybox, GUI, line and trail
# renderers, LOD group, light probes), physics (bodies, every collider, joints, constant force, cloth,
# character controller, wheel), animation (legacy, animator with a generic avatar, controller and blend
# tree), audio (source, listener, reverb zone), particles (a system with modules and bursts, a legacy
# emitter), terrain (data with splats, details and trees, collider, wind), navigation (an obstacle), a
# network view and a text asset.
WORLD_SCENE = """texture Checks
  size 4 4
  color 200 60 40 255
  checker 40 60 200 255
texture Grass
  size 2 2
  color 60 140 60 255
material Painted
  shader Shaders/Diffuse.shader
  texture _MainTex Checks
material Smoke
  shader Shaders/SmokeParticle.shader
material Sky
  shader Shaders/Diffuse.shader
physicmaterial Rubber
  bounciness 0.8
  dynamicfriction 0.2
textasset Notes
  file notes.txt
lightprobes Probes
  probe -4 0 -4 0.2 0.2 0.2
  probe 4 0 -4 0.4 0.2 0.2
  probe -4 4 -4 0.2 0.4 0.2
  probe -4 0 4 0.2 0.2 0.4
  probe 4 4 4 0.5 0.5 0.5
object LightmapSettings
  set m_LightProbes Probes
avatar Rig
  skeleton Arm Hand
animatorclip Wave
  length 1
  rotation Hand 0 0 0 0
  rotation Hand 0.5 0 0 60
  loop
animatorclip Still
  rotation Hand 0 0 0 0
blendtree Blend
  node Root 1d Speed
  motion Root Still 0
  motion Root Wave 1
animatorcontroller Waving
  parameter float Speed 1
  state Wave tree Blend
gameobject Main Camera
  position 0 3 -12
  rotation 10 0 0
  camera fov 60 near 0.3 far 200 clear 2 background 0.3 0.4 0.6 1
  guilayer
  audiolistener
  object Skybox
  set m_CustomSkybox Sky
gameobject Side Camera
  position 8 2 0
  rotation 0 -90 0
  camera fov 40 near 1 far 50 depth 1 viewport 0 0 0.3 0.3
gameobject Sun
  rotation 50 30 0
  light directional color 1 0.95 0.85 1 intensity 0.5 shadows 2 strength 0.8
gameobject Lamp
  position 2 2 2
  light point color 1 0.5 0.2 1 intensity 1 range 6
gameobject Spot
  position -2 4 0
  rotation 90 0 0
  light spot color 0.2 0.5 1 1 intensity 2 range 10 angle 40
gameobject World
  script FuzzGame.dll FuzzWorld
  networkview 1 sync reliable observe transform
gameobject Floor
  scale 4 1 4
  meshfilter plane
  meshrenderer Painted
  meshcollider
gameobject Crate
  position 0 4 2
  scale 1 2 0.5
  meshfilter cube
  meshrenderer Painted
  boxcollider material Rubber
  rigidbody mass 2 drag 0.1
gameobject Lid
  position 0 5.2 2
  meshfilter cube
  meshrenderer Painted
  boxcollider
  rigidbody
  hingejoint anchor 0 -0.5 0 axis 1 0 0 connected Crate
gameobject Ball
  position -3 3 1
  meshfilter sphere
  meshrenderer Painted
  spherecollider radius 0.5
  rigidbody
  object ConstantForce
  set m_Force 0 2 0
gameobject Weight
  position -6 6 0
  meshfilter sphere
  meshrenderer Painted
  rigidbody
  spherecollider
  object SpringJoint
  set m_ConnectedBody Ball
  set m_Spring 50
gameobject Pill
  position 3 2 -2
  meshfilter capsule
  meshrenderer Painted
  capsulecollider radius 0.5 height 2
  rigidbody
  object FixedJoint
  set m_ConnectedBody Lid
gameobject Cart
  position 6 2 6
  rigidbody mass 5
  boxcollider size 1 0.5 2
  wheelcollider radius 0.4 suspension 0.2 spring 30 5 center 0 -0.3 0.8
gameobject Walker
  position -6 1 -6
  charactercontroller radius 0.4 height 1.8
  navmeshobstacle radius 0.5 height 2
gameobject Flag
  position 2 4 -4
  meshfilter plane
  scale 0.2 1 0.1
  interactivecloth thickness 0.02 bending 0.3 damping 0.1
  clothrenderer Painted
gameobject Arm
  position -2 1 -3
  animator Rig Waving culling 0
gameobject Hand
  parent Arm
  position 0 1 0
  meshfilter cube
  meshrenderer Painted
gameobject Swing
  position 4 1 -3
  meshfilter cylinder
  meshrenderer Painted
  animation Sway wrap 2
  rotationkey 0 0 0 0
  rotationkey 0.5 0 90 0
  animationevent 0.2 OnSway
gameobject Bone0
  position -4 0 3
gameobject Bone1
  parent Bone0
  position 0 1 0
gameobject Bar
  skinnedmeshrenderer bones Bone0 Bone1 materials Painted
gameobject Sparks
  position 0 2 0
  particlesystem duration 2 speed 1 maxparticles 200 startspeed 2 startsize 0.2 rate 30 shape cone radius 0.5 angle 20
  particleburst 0.1 10
  particlemodule velocity 0 1 0
  particlemodule force 0 -1 0
  particlemodule color 1,1,1:1,0.5,0
  particlemodule size 1:0
  particlecollision planes plane Floor bounce 0.5
  particlerenderer material Smoke mode stretched
gameobject Wire
  position 0 1 -6
  linerenderer Painted
  line points 0 0 0 1 1 0 2 0 0
gameobject Comet
  position 2 1 -6
  trailrenderer Painted
  trail time 1
gameobject Group
  position 6 0 -6
  lodgroup 2 0.5 0.1
gameobject Radio
  position 1 1 1
  audiosource tone.wav loop volume 0.1
  object AudioReverbZone
gameobject Title
  position 0.02 0.98 0
  guitext anchor 0 fontsize 24 color 255 255 255 255 text Fuzz
gameobject Badge
  position 0.9 0.9 0
  scale 0 0 0
  guitexture Checks inset -32 -32 32 32
rendersettings
  ambient 0.2 0.2 0.2 1
  fog linear
  fogrange 10 80
"""


# The world's second level, which its behaviour loads: a terrain (kept apart from the first level: the
# terrain component is a script behaviour of a layout of its own, and one file's type trees describe one
# layout per class) with its collider, wind and a camera.
WORLD_TERRAIN_SCENE = """texture Grass
  size 2 2
  color 60 140 60 255
material Bark
  shader Shaders/Tree.shader
  texture _MainTex Grass
terraindata Hills
  resolution 33
  size 40 6 40
  heights wave 0.3 0.2 1 0.5
  alphamapresolution 32
  basemapresolution 32
  splat Grass 4 4
  detailresolution 32 8
  detailprototype 0.3 0.5 0.3 0.6 0 texture Grass
  details 0 1 rect 0 0 0.5 0.5
  treeprototype 0.5 prefab Tree
  trees 20 3
gameobject Tree
  position 0 -500 0
  meshfilter capsule
  meshrenderer Bark
gameobject Ground
  position -20 -1 -20
  terrain Hills
  terraincollider Hills
gameobject Wind
  windzone mode 1 radius 20 main 1 pulsefrequency 0.5
gameobject Terrain Camera
  position 0 6 -25
  rotation 15 0 0
  camera fov 60 near 0.3 far 200
gameobject Sun
  rotation 50 30 0
  light directional
"""


def write_tone(path, seconds=0.5, rate=22050):
    """A quiet sine tone as a 16-bit mono WAV (written with the standard library)."""
    import math
    import wave
    with wave.open(path, "wb") as f:
        f.setnchannels(1)
        f.setsampwidth(2)
        f.setframerate(rate)
        f.writeframes(b"".join(struct.pack("<h", int(3000 * math.sin(2 * math.pi * 440 * i / rate))) for i in range(int(seconds * rate))))


def compile_fuzz_game(args, managed):
    """The engine assembly and the fuzz game's (compiled with mcs against it) into the folder; an error
    text or None."""
    here = os.path.dirname(os.path.abspath(__file__))
    engine = args.engine_dll or os.path.join(os.path.dirname(os.path.dirname(args.player)), "Managed", "NerinEngine.dll")
    os.makedirs(managed, exist_ok=True)
    shutil.copy2(engine, os.path.join(managed, "NerinEngine.dll"))
    compile_command = ["mcs", "-nologo", "-target:library", "-r:" + engine, "-out:" + os.path.join(managed, "FuzzGame.dll"),
                       os.path.join(here, "Game", "FuzzGame.cs")]
    result = subprocess.run(compile_command, capture_output=True, text=True)
    if result.returncode != 0:
        return "the fuzz game does not compile: %s\n%s%s" % (" ".join(compile_command), result.stdout, result.stderr)
    return None


def write_world_seed(args, target):
    """Writes the world seed with the data-folder writer; its scripts (the fuzz game's assembly) are
    compiled with mcs against the engine assembly. Returns an error text or None."""
    here = os.path.dirname(os.path.abspath(__file__))
    work = tempfile.mkdtemp(prefix="world-seed-")
    try:
        managed = os.path.join(target + ".managed")
        error = compile_fuzz_game(args, managed)
        if error:
            return error
        with open(os.path.join(work, "world.scene"), "w") as f:
            f.write(WORLD_SCENE)
        with open(os.path.join(work, "terrain.scene"), "w") as f:
            f.write(WORLD_TERRAIN_SCENE)
        with open(os.path.join(work, "notes.txt"), "wb") as f:
            f.write(b"a text asset\0with a zero byte\n")
        write_tone(os.path.join(work, "tone.wav"))
        shutil.copytree(os.path.join(here, "..", "..", "SampleGame", "Shaders"), os.path.join(work, "Shaders"))
        if os.path.exists(target):
            shutil.rmtree(target)
        command = [os.path.abspath(args.writer), target, "mainData=" + GAME_MANAGERS, "--player-names", "Nerin", "Fuzz World",
                   "--levels", "Assets/World.scene,Assets/Terrain.scene",
                   "--scene", "mainData=" + os.path.join(work, "world.scene"), "level0=",
                   "--scene", "level0=" + os.path.join(work, "terrain.scene"), "sharedassets1.assets=",
                   "--meshes", "sharedassets0.assets=" + os.path.join(work, "meshes.txt"), "--managed", managed]
        with open(os.path.join(work, "meshes.txt"), "w") as f:
            f.write(DRAWING_MESHES)
        result = subprocess.run(command, cwd=work, capture_output=True, text=True)
        if result.returncode != 0:
            return "the writer failed: %s\n%s%s" % (" ".join(command), result.stdout, result.stderr)
        shutil.copytree(managed, os.path.join(target, "Managed"))
        return None
    finally:
        shutil.rmtree(work, ignore_errors=True)
        shutil.rmtree(target + ".managed", ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
