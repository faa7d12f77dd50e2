#!/usr/bin/python3
"""Compiles every header of the engine on its own, as the batch build never does.

Each header under the checked folders (Runtime/, PlatformDependent/, External/, Tests/Support/) is
compiled in a translation unit of its own that includes only it, twice (a header without a guard fails
the second time), with -fsyntax-only and the include folders, definitions and flags of the library that
owns it, without the precompiled header. The owner is the library of the header's folder in the layer map
(<build>/NerinLayers.json); for a folder no library of the map owns (test support), the target that
compiles the header's namesake source, else one whose sources in that folder include it. Flags come from
<build>/compile_commands.json: the command most of the owner's sources share.

A header whose check passed is not compiled again while it, the files it read (by time and size, else by
content) and its command stay the same (<build>/HeaderCheck/passed.json).

Usage: CheckHeaders.py <build folder> [--root <source root>] [-j <jobs>] [--no-cache] [header...]
Exit status 0 when every header compiles alone, 1 with one line per failing header (the header and the
compiler's first error) otherwise, 2 when the build folder is unusable.
"""
import argparse
import collections
import concurrent.futures
import hashlib
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile
import threading

CHECKED_FOLDERS = ("Runtime", "PlatformDependent", "External", "Tests/Support")
HEADER_SUFFIXES = (".h", ".hpp")
TARGET_OF_OUTPUT = re.compile(r"(?:^|/)CMakeFiles/([^/]+)\.dir/")
BATCH_MEMBER = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]')
ERROR_LINE = re.compile(r"(?:^|: )(?:fatal )?error: ")


class Unusable(Exception):
    pass


def load_json(path):
    try:
        with open(path, encoding="utf-8") as f:
            return json.load(f)
    except (OSError, ValueError) as e:
        raise Unusable("%s: %s" % (path, e))


def split_command(entry):
    if "arguments" in entry:
        return list(entry["arguments"])
    return shlex.split(entry["command"])


def header_flags(arguments):
    """The compiler and the flags of a compile command without its input, output, dependency file and
    precompiled header."""
    compiler, rest = arguments[0], arguments[1:]
    flags, i = [], 0
    while i < len(rest):
        a = rest[i]
        following = rest[i + 1] if i + 1 < len(rest) else ""
        if a in ("-o", "-MF", "-MT", "-MQ"):
            i += 2
            continue
        if a == "-c" or a in ("-MD", "-MMD", "-Winvalid-pch"):
            i += 1
            continue
        if a == "-include" and re.search(r"cmake_pch\.hxx$|\.(gch|pch)$", following):
            i += 2
            continue
        if a == "-Xclang" and following in ("-include-pch", "-include"):
            i += 4
            continue
        if not a.startswith("-") and (i == len(rest) - 1 or (i > 0 and rest[i - 1] == "-c")):
            i += 1
            continue
        flags.append(a)
        i += 1
    return compiler, flags


def read_compile_commands(build, root):
    """target -> [(language, directory, compiler, flags)], source (repository-relative) -> {targets}."""
    commands = load_json(os.path.join(build, "compile_commands.json"))
    if not isinstance(commands, list):
        raise Unusable("compile_commands.json is not a list")
    by_target = collections.defaultdict(list)
    sources = collections.defaultdict(set)
    for entry in commands:
        arguments = split_command(entry)
        output = entry.get("output")
        if output is None and "-o" in arguments:
            output = arguments[arguments.index("-o") + 1]
        m = TARGET_OF_OUTPUT.search(output or "")
        if m is None:
            continue
        target = m.group(1)
        path = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
        language = "c" if path.endswith(".c") else "c++"
        compiler, flags = header_flags(arguments)
        by_target[target].append((language, entry["directory"], compiler, tuple(flags)))
        members = [path]
        if os.sep + "Batches" + os.sep in path:
            try:
                with open(path, encoding="utf-8") as f:
                    members = [mm.group(1) for mm in map(BATCH_MEMBER.match, f) if mm]
            except OSError:
                members = []
        for member in members:
            rel = os.path.relpath(os.path.normpath(member), root)
            if not rel.startswith(".."):
                sources[rel].add(target)
    return by_target, sources


def usual_command(commands):
    """The C++ command most of a target's sources share (a C target's when it has no C++ source)."""
    cxx = [c for c in commands if c[0] == "c++"] or commands
    return collections.Counter(cxx).most_common(1)[0][0]


def folder_owners(layer_map):
    owners = {}
    for name, entry in sorted(layer_map.get("entries", {}).items()):
        if entry.get("kind") == "library":
            for d in entry.get("dirs", []):
                owners.setdefault(os.path.normpath(d), name)
    return owners


def includes_of(root, path):
    try:
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            return [m.group(1) for m in map(INCLUDE.match, f) if m]
    except OSError:
        return []


def owner_of(header, root, owners, sources, by_target):
    folder = os.path.dirname(header)
    owner = owners.get(folder)
    if owner is not None:
        return owner if owner in by_target else None
    stem = os.path.splitext(header)[0]
    for suffix in (".cpp", ".c"):
        for target in sorted(sources.get(stem + suffix, ())):
            return target
    name = os.path.basename(header)
    beside = sorted(s for s in sources if os.path.dirname(s) == folder)
    for source in beside:
        included = includes_of(root, source)
        if header in included or name in included:
            return sorted(sources[source])[0]
    for source in beside:
        return sorted(sources[source])[0]
    return None


def find_headers(root):
    headers = []
    for top in CHECKED_FOLDERS:
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs.sort()
            for f in sorted(files):
                if f.endswith(HEADER_SUFFIXES):
                    headers.append(os.path.relpath(os.path.join(folder, f), root))
    return headers


def first_error(text):
    lines = text.splitlines()
    for line in lines:
        if ERROR_LINE.search(line):
            return line.strip()
    for line in lines:
        if line.strip() and not line.startswith("In file included from") and not line.startswith(" "):
            return line.strip()
    return "the compiler failed without a message"


class Stamps:
    """Each file's time, size and content hash, each file read once per run: a file whose time changed
    but not its content (a checkout, a switch of branches) still counts as the same."""

    def __init__(self):
        self.known = {}
        self.lock = threading.Lock()

    def stat(self, path):
        try:
            s = os.stat(path)
            return [s.st_mtime_ns, s.st_size]
        except OSError:
            return None

    def digest(self, path):
        with self.lock:
            if path in self.known:
                return self.known[path]
        try:
            with open(path, "rb") as f:
                value = hashlib.sha1(f.read()).hexdigest()
        except OSError:
            value = None
        with self.lock:
            self.known[path] = value
        return value

    def stamp(self, path):
        return self.stat(path), self.digest(path)

    def unchanged(self, path, recorded):
        if not isinstance(recorded, list) or len(recorded) != 2:
            return False
        if recorded[0] is not None and self.stat(path) == recorded[0]:
            return True
        return recorded[1] is not None and self.digest(path) == recorded[1]


def read_depfile(path):
    try:
        with open(path, encoding="utf-8") as f:
            text = f.read().replace("\\\n", " ")
    except OSError:
        return []
    _, _, deps = text.partition(": ")
    return [d.replace("\\ ", " ") for d in re.split(r"(?<!\\)\s+", deps.strip()) if d]


class Check:
    def __init__(self, root, build, use_cache):
        self.root = os.path.abspath(root)
        self.build = build
        self.cache_path = os.path.join(build, "HeaderCheck", "passed.json")
        self.cache = {}
        if use_cache:
            try:
                with open(self.cache_path, encoding="utf-8") as f:
                    self.cache = json.load(f)
            except (OSError, ValueError):
                self.cache = {}
        self.passed = {}
        self.stamps = Stamps()

    def is_known_good(self, header, key):
        known = self.cache.get(header)
        if not known or known.get("key") != key:
            return False
        return all(self.stamps.unchanged(p, s) for p, s in known.get("files", {}).items())

    def compile(self, header, command, scratch):
        language, directory, compiler, flags = command
        key = hashlib.sha1(json.dumps([compiler, flags, language]).encode()).hexdigest()
        if self.is_known_good(header, key):
            # Files whose content stayed while their time moved keep their new time.
            files = self.cache[header]["files"]
            self.passed[header] = {"key": key, "files": {p: [self.stamps.stat(p), s[1]] for p, s in files.items()}}
            return None
        depfile = os.path.join(scratch, hashlib.sha1(header.encode()).hexdigest() + ".d")
        text = '#include "%s"\n#include "%s"\n' % (header, header)
        arguments = [compiler, *flags, "-fsyntax-only", "-MD", "-MF", depfile, "-x", language, "-"]
        try:
            result = subprocess.run(arguments, input=text, cwd=directory, capture_output=True, text=True)
        except OSError as e:
            return "%s: cannot run %s: %s" % (header, compiler, e)
        if result.returncode != 0:
            return "%s: %s" % (header, first_error(result.stderr))
        files = {}
        for dep in read_depfile(depfile):
            if dep != "-":
                full = os.path.normpath(os.path.join(directory, dep))
                files[full] = list(self.stamps.stamp(full))
        self.passed[header] = {"key": key, "files": files}
        return None

    def save(self):
        os.makedirs(os.path.dirname(self.cache_path), exist_ok=True)
        temporary = self.cache_path + ".tmp"
        with open(temporary, "w", encoding="utf-8") as f:
            json.dump(self.passed, f)
        os.replace(temporary, self.cache_path)


def main(argv):
    parser = argparse.ArgumentParser(description="Compiles every header of the engine on its own.")
    parser.add_argument("build", help="the build folder (compile_commands.json, NerinLayers.json)")
    parser.add_argument("headers", nargs="*", help="only these headers (repository-relative)")
    parser.add_argument("--root", help="the source root (default: the layer map's)")
    parser.add_argument("-j", "--jobs", type=int, help="compilers at once (default: up to 4)")
    parser.add_argument("--no-cache", action="store_true", help="compile every header, passed before or not")
    options = parser.parse_args(argv[1:])
    build, only = os.path.abspath(options.build), options.headers
    try:
        layer_map = load_json(os.path.join(build, "NerinLayers.json"))
        root = os.path.abspath(options.root or layer_map.get("root") or os.getcwd())
        by_target, sources = read_compile_commands(build, root)
    except Unusable as e:
        sys.stderr.write("CheckHeaders: %s\n" % e)
        return 2
    jobs = options.jobs or min(4, len(os.sched_getaffinity(0)))
    headers = [os.path.normpath(h) for h in only] if only else find_headers(root)
    owners = folder_owners(layer_map)

    check = Check(root, build, not options.no_cache and not only)
    faults, work = [], []
    for header in headers:
        owner = owner_of(header, root, owners, sources, by_target)
        if owner is None:
            faults.append("%s: no library of the build compiles a source of its folder" % header)
        else:
            work.append((header, usual_command(by_target[owner])))
    with tempfile.TemporaryDirectory(prefix="nerin-header-check-") as scratch:
        with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
            for fault in pool.map(lambda w: check.compile(w[0], w[1], scratch), work):
                if fault:
                    faults.append(fault)
    if not only:
        check.save()
    for fault in sorted(faults):
        print(fault)
    if faults:
        print("CheckHeaders: %d of %d headers do not compile alone" % (len(faults), len(headers)))
        return 1
    print("CheckHeaders: %d headers compile alone" % len(headers))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
