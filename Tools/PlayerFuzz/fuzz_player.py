#!/usr/bin/env python3
"""Player-level fuzzing: damages a built data folder and runs the release player on it.

Every run copies the data folder into a fresh folder of its own, damages one to three of its files
(truncation, bit flips, byte replacements, header fields, structural attacks on the serialized files'
metadata and object data, broken assemblies), links the player program beside it and plays it in batch
mode with a time limit, with the working directory, HOME and the XDG folders inside the run folder.
Each run is classified:

  crash           ended by a signal, or left a runtime crash dump (mono_crash*) or a native crash report
  hang            stuck at the time limit: samples of its main thread (taken with gdb) find it in the
                  same place every time (stopped)
  still playing at the limit
                  still playing frames at the time limit: a game whose damaged script never quits
  exit 0 after error
                  exited with 0 although the log holds an entry the undamaged game does not write
                  (other than the scripts' own)
  exit N          any other exit status (1 is the usual refusal of a damaged data folder)

The seeds are data folders (--data, repeatable; each run damages one of them) and the player's built-in
resources ("Contents" beside the player program, copied into each run, where the primitive meshes, the
default shaders and the font live). --write-seed makes a seed of the drawing classes with the data-folder
writer: a level of cameras, lights, meshes under uniform and non-uniform scales, materials, textures,
shaders and GUI text, and meshes stored whole and packed. Structural damage to object data goes to the
objects of these classes (meshes, textures, materials, shaders, cameras, lights, fonts, renderers, GUI
elements) more often than to the others. With --windowed every other run plays in a window under SDL's
offscreen video driver instead of in batch mode.

Crashes and hangs are kept under <out>/findings/<run>/ with the damaged files, the log and a
description.json naming the seed and the damage, so that a finding can be replayed and cut down to a
small fixture. Not part of CI; the machine is shared, so runs are niced and two run at a time by default.

  python3 Tools/PlayerFuzz/fuzz_player.py --player build/release/Player/NerinPlayer \\
      --data build/release/Player/Data --minutes 60 --out /tmp/player-fuzz

  python3 Tools/PlayerFuzz/fuzz_player.py --player build/release/Player/NerinPlayer \\
      --writer build/release/Tools/SerializedFileWriter/SerializedFileWriter --write-seed /tmp/drawing-seed
  python3 Tools/PlayerFuzz/fuzz_player.py --player build/release/Player/NerinPlayer \\
      --data build/release/Player/Data --data /tmp/drawing-seed --runs 1000 --out /tmp/player-fuzz

  --replay <findings/NNN>   runs the player once on a kept finding and prints its classification.
"""

import argparse
import concurrent.futures
import copy
import json
import os
import random
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time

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


def structural_damage(data, rng):
    model = SerializedFileModel(bytes(data))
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
                             text=True, timeout=120).stdout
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


SAMPLING = threading.Lock()


def is_playing_frames(pid):
    """A game whose damaged script never asks to quit plays frames for ever; a stuck player stays in
    one step of one frame. Samples of the main thread's stack tell the two apart: a player that plays
    on is seen between frames or in different steps of the frame."""
    with SAMPLING:
        return sample_frames(pid)


def sample_frames(pid):
    steps = set()
    for _ in range(8):
        stacks = thread_stacks(pid) or thread_stacks(pid)
        stack = stacks.get(1) if stacks else None
        if not stack:
            return False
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
        time.sleep(0.25)
    return len(steps) > 1


def copy_contents(player, app):
    """The built-in resources beside the player, copied (they may be damaged) into the run's program folder."""
    contents = os.path.join(os.path.dirname(player), "Contents")
    if os.path.isdir(contents) and not os.path.exists(os.path.join(app, "Contents")):
        shutil.copytree(contents, os.path.join(app, "Contents"))


def run_player(player, run_folder, timeout, windowed=False):
    """Plays the data folder in run_folder/app/Data; returns (classification, exit status, log text)."""
    app = os.path.join(run_folder, "app")
    home = os.path.join(run_folder, "home")
    os.makedirs(home, exist_ok=True)
    program = os.path.join(app, "NerinPlayer")
    if not os.path.exists(program):
        link_or_copy(player, program)
    copy_contents(player, app)
    log_path = os.path.join(run_folder, "player.log")
    env = {k: v for k, v in os.environ.items() if not k.startswith("XDG_")}
    env["HOME"] = home
    for name, sub in (("XDG_STATE_HOME", "state"), ("XDG_CONFIG_HOME", "config"), ("XDG_CACHE_HOME", "cache"),
                      ("XDG_DATA_HOME", "share")):
        env[name] = os.path.join(home, sub)
    env["TMPDIR"] = os.path.join(run_folder, "tmp")
    os.makedirs(env["TMPDIR"], exist_ok=True)
    with open(os.path.join(run_folder, "output.txt"), "wb") as output:
        if windowed:
            env["SDL_VIDEODRIVER"] = "offscreen"
        mode = [] if windowed else ["-batchmode"]
        process = subprocess.Popen([program] + mode + ["-logfile", log_path], cwd=run_folder, env=env, stdout=output,
                                   stderr=subprocess.STDOUT, preexec_fn=lambda: os.nice(10), start_new_session=True)
        still_playing = False
        try:
            status = process.wait(timeout=timeout)
            hung = False
        except subprocess.TimeoutExpired:
            still_playing = is_playing_frames(process.pid)
            os.killpg(process.pid, 9)
            status = process.wait()
            hung = True
    text = ""
    for name in ("player.log", "output.txt"):
        try:
            with open(os.path.join(run_folder, name), "rb") as f:
                text += f.read().decode("utf-8", "replace")
        except OSError:
            pass
    dumps = [n for root, _, files in os.walk(run_folder) for n in files if n.startswith("mono_crash")]
    if hung:
        return ("still playing at the limit" if still_playing else "hang"), status, text
    if status < 0 or dumps or any(marker in text for marker in CRASH_MARKERS):
        return "crash", status, text
    if status == 0 and has_error(text):
        return "exit 0 after error", status, text
    return "exit %d" % status, status, text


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


def one_run(args, index, seed, counts, lock):
    rng = random.Random(seed)
    run_folder = tempfile.mkdtemp(prefix="run%05d-" % index, dir=args.work)
    try:
        data = os.path.join(run_folder, "app", "Data")
        seed_folder, windowed = pick_seed(args, rng)
        shutil.copytree(seed_folder, data)
        copy_contents(args.player, os.path.join(run_folder, "app"))
        damage = damage_folder(data, rng)
        classification, status, text = run_player(args.player, run_folder, args.timeout, windowed)
        with lock:
            counts[classification] = counts.get(classification, 0) + 1
            for d in damage:
                kind = d["damage"].split(":")[0] if d["damage"].startswith("structure") else d["damage"].split(" ")[0]
                counts.setdefault("damage", {})
                counts["damage"][kind] = counts["damage"].get(kind, 0) + 1
        if classification in ("crash", "hang") or (classification == "exit 0 after error" and args.keep_exit0):
            kept = os.path.join(args.out, "findings", "%05d" % index)
            os.makedirs(kept, exist_ok=True)
            for d in damage:
                target = os.path.join(kept, d["file"].replace("/", "_"))
                shutil.copy2(os.path.join(data, d["file"]), target)
            with open(os.path.join(kept, "player.log"), "w") as f:
                f.write(text)
            with open(os.path.join(kept, "description.json"), "w") as f:
                json.dump({"seed": seed, "classification": classification, "status": status, "damage": damage,
                           "data": seed_folder, "windowed": windowed}, f, indent=1)
            print("run %d: %s (seed %d): %s" % (index, classification, seed, "; ".join(d["file"] + ": " + d["damage"] for d in damage)),
                  flush=True)
        return classification
    finally:
        shutil.rmtree(run_folder, ignore_errors=True)


def pick_seed(args, rng):
    """The seed folder of a run and whether it plays in a window; drawn first from the run's generator, so
    that a replay with the same seeds damages the same files."""
    seed_folder = args.data[rng.randrange(len(args.data))] if len(args.data) > 1 else args.data[0]
    windowed = args.windowed and rng.random() < 0.5
    return seed_folder, windowed


def replay(args):
    with open(os.path.join(args.replay, "description.json")) as f:
        description = json.load(f)
    run_folder = tempfile.mkdtemp(prefix="replay-", dir=args.work)
    data = os.path.join(run_folder, "app", "Data")
    rng = random.Random(description["seed"])
    args.windowed = description.get("windowed", False)
    seed_folder, windowed = pick_seed(args, rng)
    shutil.copytree(seed_folder, data)
    copy_contents(args.player, os.path.join(run_folder, "app"))
    damage_folder(data, rng)
    baseline = tempfile.mkdtemp(prefix="baseline-", dir=args.work)
    shutil.copytree(seed_folder, os.path.join(baseline, "app", "Data"))
    BASELINE_PLACES.update(log_places(run_player(args.player, baseline, args.timeout, windowed)[2]))
    classification, status, text = run_player(args.player, run_folder, args.timeout, windowed)
    print(text)
    print("replay: %s (status %d), data folder kept in %s" % (classification, status, data))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--player", required=True, help="the release player program")
    parser.add_argument("--data", action="append", help="a built data folder (for example build/release/Player/Data); "
                        "repeated, each run damages one of them")
    parser.add_argument("--windowed", action="store_true", help="play every other run in a window (offscreen driver)")
    parser.add_argument("--writer", help="the data-folder writer, for --write-seed")
    parser.add_argument("--write-seed", help="writes the seed of the drawing classes into this folder and stops")
    parser.add_argument("--minutes", type=float, default=10.0, help="how long to fuzz")
    parser.add_argument("--runs", type=int, default=0, help="stop after this many runs (0: no limit)")
    parser.add_argument("--jobs", type=int, default=2, help="players running at the same time")
    parser.add_argument("--timeout", type=float, default=60.0, help="seconds before a run counts as hung")
    parser.add_argument("--seed", type=int, default=None, help="seed of the first run (runs use seed, seed+1, ...)")
    parser.add_argument("--out", default="player-fuzz", help="where findings are kept")
    parser.add_argument("--keep-exit0", action="store_true", help="also keep runs that exit 0 after an error")
    parser.add_argument("--replay", help="a findings folder to play again")
    args = parser.parse_args()
    args.player = os.path.abspath(args.player)
    if args.write_seed:
        return write_drawing_seed(args)
    if not args.data:
        parser.error("--data is needed")
    args.data = [os.path.abspath(d) for d in args.data]
    os.makedirs(args.out, exist_ok=True)
    args.work = tempfile.mkdtemp(prefix="work-", dir=os.path.abspath(args.out))
    try:
        if args.replay:
            replay(args)
            return 0
        # The undamaged games first: each must play and exit 0, and their log entries are not errors.
        for seed_folder in args.data:
            for windowed in ([False, True] if args.windowed else [False]):
                baseline = tempfile.mkdtemp(prefix="baseline-", dir=args.work)
                shutil.copytree(seed_folder, os.path.join(baseline, "app", "Data"))
                classification, status, text = run_player(args.player, baseline, args.timeout, windowed)
                if status != 0:
                    print("the undamaged data folder %s does not play (%s):\n%s" % (seed_folder, classification, text))
                    return 2
                BASELINE_PLACES.update(log_places(text))
        first_seed = args.seed if args.seed is not None else random.randrange(1 << 30)
        print("player %s, data %s, first seed %d, %d jobs" % (args.player, args.data, first_seed, args.jobs), flush=True)
        counts = {}
        lock = threading.Lock()
        deadline = time.monotonic() + args.minutes * 60
        started = 0
        with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
            pending = set()
            while True:
                while len(pending) < args.jobs and time.monotonic() < deadline and (args.runs == 0 or started < args.runs):
                    pending.add(pool.submit(one_run, args, started, first_seed + started, counts, lock))
                    started += 1
                if not pending:
                    break
                done, pending = concurrent.futures.wait(pending, return_when=concurrent.futures.FIRST_COMPLETED)
                for future in done:
                    future.result()
                if started % 50 == 0 and done:
                    with lock:
                        print("%d runs: %s" % (sum(v for k, v in counts.items() if k != "damage"),
                                               ", ".join("%s %d" % (k, v) for k, v in sorted(counts.items()) if k != "damage")), flush=True)
        runs = sum(v for k, v in counts.items() if k != "damage")
        print("runs: %d" % runs)
        print("crashes: %d" % counts.get("crash", 0))
        print("hangs: %d" % counts.get("hang", 0))
        print("exit 0 after an error: %d" % counts.get("exit 0 after error", 0))
        for k, v in sorted(counts.items()):
            if k not in ("damage", "crash", "hang", "exit 0 after error"):
                print("%s: %d" % (k, v))
        print("damage applied: %s" % ", ".join("%s %d" % kv for kv in sorted(counts.get("damage", {}).items())))
        return 1 if counts.get("crash", 0) or counts.get("hang", 0) else 0
    finally:
        shutil.rmtree(args.work, ignore_errors=True)


# A level of every drawing class the player has, for a game that quits by itself after a few frames:
# the sample game's managers, assemblies and player script, with more to draw.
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
  script SampleGame.dll PlayerController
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
    """Writes the drawing seed with the data-folder writer: the sample game's managers, and the assemblies
    of the data folder beside the player."""
    if not args.writer:
        print("--write-seed needs --writer")
        return 2
    here = os.path.dirname(os.path.abspath(__file__))
    source = os.path.normpath(os.path.join(here, "..", "..", "SampleGame"))
    sample = os.path.join(os.path.dirname(args.player), "Data")
    target = os.path.abspath(args.write_seed)
    work = tempfile.mkdtemp(prefix="seed-")
    try:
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
                   "--scene", "mainData=" + scene, "--meshes", "sharedassets0.assets=" + meshes]
        result = subprocess.run(command, cwd=work, capture_output=True, text=True)
        if result.returncode != 0:
            print("the writer failed: %s\n%s%s" % (" ".join(command), result.stdout, result.stderr))
            return 2
        if os.path.isdir(os.path.join(sample, "Managed")):
            shutil.copytree(os.path.join(sample, "Managed"), os.path.join(target, "Managed"))
        print("drawing seed written to %s" % target)
        return 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
