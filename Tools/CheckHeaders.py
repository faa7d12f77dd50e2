#!/usr/bin/python3
"""Compiles every header of the engine on its own, as the batch build never does.

Each header under the checked folders (Runtime/, PlatformDependent/, External/, Tests/Support/ and the
data-folder writer's rooms, Tools/SerializedFileWriter/) is
compiled in a translation unit of its own that includes only it, twice (a header without a guard fails
the second time), with -fsyntax-only and the include folders, definitions and flags of the library that
owns it, without the precompiled header. The owner is the library of the header's folder in the layer map
(<build>/NerinLayers.json); for a folder no library of the map owns (test support), the target that
compiles the header's namesake source, else one whose sources in that folder include it. Flags come from
<build>/compile_commands.json: the command most of the owner's sources share.

A header whose check passed is not compiled again while it, the files it read (by time and size, else by
content) and its command stay the same (<build>/HeaderCheck/passed.json).

With clang most of a header's time goes to the standard library's heavier headers (containers, strings,
threads, <functional>, <cmath>...), so those are precompiled, in the sets that several headers include
alike: a header takes the largest such set that holds only standard headers it includes itself or through
the engine's headers it includes, which changes nothing of what it sees but the order, and is compiled
again without it when it fails with it.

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

CHECKED_FOLDERS = ("Runtime", "PlatformDependent", "External", "Tests/Support", "Tools/SerializedFileWriter")
HEADER_SUFFIXES = (".h", ".hpp")
TARGET_OF_OUTPUT = re.compile(r"(?:^|/)CMakeFiles/([^/]+)\.dir/")
BATCH_MEMBER = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]')
QUOTED_INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
STANDARD_INCLUDE = re.compile(r'^\s*#\s*include\s*<([a-z_]+)>')
# The standard headers worth precompiling (each takes a good part of a second to read), and how many
# headers must include a set of them alike for it to be precompiled.
HEAVY_STANDARD_HEADERS = frozenset((
    "algorithm", "any", "array", "atomic", "bitset", "chrono", "cmath", "complex", "condition_variable",
    "deque", "filesystem", "fstream", "functional", "future", "iomanip", "iostream", "istream", "list",
    "locale", "map", "memory", "mutex", "numeric", "optional", "ostream", "queue", "random", "regex",
    "semaphore", "set", "shared_mutex", "span", "sstream", "stack", "string", "string_view", "thread",
    "tuple", "unordered_map", "unordered_set", "valarray", "variant", "vector"))
STANDARD_SET_SHARERS = 4
# Flags that do not change what a standard header declares, left out of a precompiled set's command
# (with their value when it is the next argument).
PER_TARGET_FLAG = re.compile(r"^-(I|isystem|iquote|idirafter|D|U|W)")
PER_TARGET_FLAG_WITH_VALUE = frozenset(("-I", "-isystem", "-iquote", "-idirafter", "-D", "-U"))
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


class StandardReach:
    """The standard library headers a file includes, itself or through the engine's headers it includes
    (by path from the source root), read from the files' include lines."""

    def __init__(self, root):
        self.root = root
        self.known = {}

    def of(self, path, active=None):
        if path in self.known:
            return self.known[path]
        active = active if active is not None else set()
        if path in active:
            return frozenset()
        active.add(path)
        reach = set()
        try:
            with open(os.path.join(self.root, path), encoding="utf-8", errors="replace") as f:
                lines = f.readlines()
        except OSError:
            lines = []
        for line in lines:
            m = STANDARD_INCLUDE.match(line)
            if m:
                reach.add(m.group(1))
                continue
            m = QUOTED_INCLUDE.match(line)
            if m and os.path.isfile(os.path.join(self.root, m.group(1))):
                reach |= self.of(os.path.normpath(m.group(1)), active)
        active.discard(path)
        self.known[path] = frozenset(reach)
        return self.known[path]


def standard_sets(reaches):
    """The sets of heavy standard headers that at least STANDARD_SET_SHARERS headers include alike."""
    counts = collections.Counter(frozenset(reach & HEAVY_STANDARD_HEADERS) for reach in reaches)
    return sorted((tuple(sorted(names)) for names, n in counts.items() if names and n >= STANDARD_SET_SHARERS),
                  key=lambda names: (-len(names), names))


def largest_set_within(sets, reach):
    for names in sets:
        if all(name in reach for name in names):
            return names
    return None


def is_clang(compiler):
    return "clang" in os.path.basename(os.path.realpath(compiler))


class PrecompiledSets:
    """The precompiled standard sets, made once per set and kind of command when first asked for."""

    def __init__(self, scratch):
        self.scratch = scratch
        self.lock = threading.Lock()
        self.made = {}

    def get(self, names, command):
        language, directory, compiler, flags = command
        kept, skip = [], False
        for flag in flags:
            if not skip and not PER_TARGET_FLAG.match(flag):
                kept.append(flag)
            skip = not skip and flag in PER_TARGET_FLAG_WITH_VALUE
        kept = tuple(kept)
        key = hashlib.sha1(json.dumps([compiler, kept, names]).encode()).hexdigest()
        with self.lock:
            future = self.made.get(key)
            owner = future is None
            if owner:
                future = self.made[key] = concurrent.futures.Future()
        if owner:
            header = os.path.join(self.scratch, key + ".hxx")
            with open(header, "w", encoding="utf-8") as f:
                f.write("".join("#include <%s>\n" % name for name in names))
            result = subprocess.run([compiler, *kept, "-x", "c++-header", header, "-o", header + ".pch"],
                                    capture_output=True, text=True)
            future.set_result(header + ".pch" if result.returncode == 0 else None)
        return future.result()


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

    def compile(self, header, command, scratch, standard=None, precompiled=None):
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
        pch = None
        if standard and precompiled is not None and language == "c++" and is_clang(compiler):
            pch = precompiled.get(standard, command)
        try:
            result = None
            if pch:
                result = subprocess.run(arguments[:1] + ["-include-pch", pch] + arguments[1:], input=text,
                                        cwd=directory, capture_output=True, text=True)
            if result is None or result.returncode != 0:
                result = subprocess.run(arguments, input=text, cwd=directory, capture_output=True, text=True)
        except OSError as e:
            return "%s: cannot run %s: %s" % (header, compiler, e)
        if result.returncode != 0:
            return "%s: %s" % (header, first_error(result.stderr))
        files = {}
        for dep in read_depfile(depfile):
            if dep != "-" and not dep.startswith(scratch):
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
    reach = StandardReach(root)
    sets = standard_sets([reach.of(header) for header, _ in work])
    with tempfile.TemporaryDirectory(prefix="nerin-header-check-") as scratch:
        precompiled = PrecompiledSets(scratch)
        # The headers that use the largest sets first, so that those sets are made while the rest compile.
        work.sort(key=lambda w: -len(largest_set_within(sets, reach.of(w[0])) or ()))
        with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
            compile_one = lambda w: check.compile(w[0], w[1], scratch, largest_set_within(sets, reach.of(w[0])), precompiled)
            for fault in pool.map(compile_one, work):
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
