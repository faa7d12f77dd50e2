#!/usr/bin/env python3
"""Makes a binding file's entry list from its manifest.

A manifest ("<File>.bindings") names the binding file and lists its managed members in registration order:

    file NerinEngineTime
    class NerinEngine.Time anythread
    get_time raw
    set_timeScale

"class" starts the members of a managed class (full name with namespace); a member line is the managed
member name, optionally followed by "raw" for a leaf call and "anythread" for a call that any thread may
make. "anythread" after a class name applies to all of its members. "#" starts a comment. The output
header defines NERIN_BINDING_ENTRIES_<File>(X) with one X("Namespace.Class::member", NativeFunction,
isRaw, isAnyThread) per member, the native function named after the class (without namespace) and the
member. An optional "order N" line places the file's registrar in the registrars' table (see below).

Every other member touches engine state that belongs to the main thread: it is registered through a
wrapper that refuses a call from another thread (BindingThreadCheck.h). "anythread" is for members that
touch no engine object: pure value functions, the log, and records that the managed object owns alone
(curves, gradients, styles), which script constructors and field initializers make on the loading thread.

    GenerateBindingTable.py <manifest> <output header> [<binding source>...]
    GenerateBindingTable.py --list-raw <manifest>...
    GenerateBindingTable.py --registrars <output header> <manifest>...

The second form prints the raw table: the full managed name of every raw member of the manifests, one a
line, in manifest order. The third writes the registrars' table of every manifest given:
NERIN_BINDING_REGISTRARS(X) with one X(File) per binding file, whose registrar is Export<File>, and
kBindingRegistrarCount. The files with an order come first, by order (no two alike), then the others by
file name; a file named by two manifests is refused.

A raw call runs without the runtime's transition out of managed code, so its native side must not log
(a log callback runs managed code), raise a managed exception or call into the runtime. With the binding
file's sources given (its own .cpp first, then the files that define part of its members), each raw
member's function is read in the first source that defines it, together with every function of that
source it calls, and the manifest is refused when any of them calls a logging, raising or runtime entry
point. Functions of other files are not followed: raw members call only such leaf services, or run a
rare path that may log inside a LeafCallSlowPath (MonoUtility.h), which leaves the managed state first.
"""
import re
import sys


def native_name(class_name, member):
    short = class_name.rsplit(".", 1)[-1]
    if member == ".ctor":
        return "%s_CUSTOM_%s" % (short, short)
    for prefix, kind in (("get_", "Get"), ("set_", "Set")):
        if member.startswith(prefix) and len(member) > len(prefix):
            prop = member[len(prefix):]
            return "%s_%s_Custom_Prop%s%s" % (short, kind, prop[0].upper(), prop[1:])
    return "%s_CUSTOM_%s" % (short, member)


def parse(path):
    """The manifest's file name, its entries (full name, native name, isRaw, isAnyThread) and its order (None without)."""
    file_name = None
    order = None
    class_name = None
    class_any_thread = False
    entries = []
    seen = set()
    with open(path, encoding="utf-8") as f:
        for number, raw_line in enumerate(f, 1):
            line = raw_line.split("#", 1)[0].split()
            if not line:
                continue
            where = "%s:%d" % (path, number)
            if line[0] == "file" and len(line) == 2:
                file_name = line[1]
            elif line[0] == "order" and len(line) == 2 and line[1].isdigit():
                order = int(line[1])
            elif line[0] == "class" and len(line) in (2, 3) and (len(line) == 2 or line[2] == "anythread"):
                class_name = line[1]
                class_any_thread = len(line) == 3
            elif line[0] not in ("file", "class") and len(set(line[1:])) == len(line) - 1 and \
                    all(flag in ("raw", "anythread") for flag in line[1:]):
                if class_name is None:
                    raise SystemExit("%s: member before any class" % where)
                full = "%s::%s" % (class_name, line[0])
                if full in seen:
                    raise SystemExit("%s: %s listed twice" % (where, full))
                seen.add(full)
                entries.append((full, native_name(class_name, line[0]), "raw" in line[1:],
                                class_any_thread or "anythread" in line[1:]))
            else:
                raise SystemExit("%s: cannot read '%s'" % (where, raw_line.strip()))
    if file_name is None:
        raise SystemExit("%s: no 'file' line" % path)
    return file_name, entries, order


def registrar_order(manifests):
    """The binding files of the manifests in registration order."""
    ordered, unordered, seen = [], [], {}
    for path in manifests:
        file_name, _, order = parse(path)
        if file_name in seen:
            raise SystemExit("%s: the file %s is also named by %s" % (path, file_name, seen[file_name]))
        seen[file_name] = path
        if order is None:
            unordered.append(file_name)
        else:
            ordered.append((order, file_name, path))
    ordered.sort()
    for (a, file_a, path_a), (b, file_b, path_b) in zip(ordered, ordered[1:]):
        if a == b:
            raise SystemExit("%s: order %d is also %s's (%s)" % (path_b, b, file_a, path_a))
    return [f for _, f, _ in ordered] + sorted(unordered)


def write_if_changed(path, text):
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    except OSError:
        pass
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


# Calls a raw member may not make, directly or through a function of its own source.
FORBIDDEN_CALLS = re.compile(
    r"^(Raise\w*|\w*OrRaise\w*|\w*Throwing|DebugStringToFile\w*|printf_console\w*|LogException|LogThreadNotAttached"
    r"|LogString|ErrorString\w*|WarningString\w*|AssertString|FatalErrorString|Assert|AssertIf|AssertMsg|ErrorIf"
    r"|NERIN_LOG\w*|mono_\w*|scripting_\w*|ScriptingInvocation\w*|CallStaticMonoMethod|Invoke\w*)$")

# A name called, with or without template arguments.
CALL = re.compile(r"\b([A-Za-z_]\w*)\s*(?:<[^<>;(){}]*>\s*)?\(")


def strip_comments_and_strings(text):
    pattern = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\])*"|\'(?:\\.|[^\'\\])*\'', re.S)
    return pattern.sub(lambda m: " " if m.group(0).startswith("/") else '""', text)


def function_body(source, name):
    """The body of the first definition of `name` in the source (a call is followed by ";" or an
    operator, a definition by its parameter list and "{"), or None."""
    for match in re.finditer(r"\b%s\s*\(" % re.escape(name), source):
        depth, i = 1, match.end()
        while i < len(source) and depth:
            depth += {"(": 1, ")": -1}.get(source[i], 0)
            i += 1
        tail = re.match(r"\s*(?:const\s*)?(?:noexcept\s*)?\{", source[i:])
        if not tail:
            continue
        start = i + tail.end()
        depth, j = 1, start
        while j < len(source) and depth:
            depth += {"{": 1, "}": -1}.get(source[j], 0)
            j += 1
        return source[start:j - 1]
    return None


def forbidden_call(source, name):
    """The first forbidden call reachable from the function `name` within the source, as a call chain
    ("A -> B -> DebugStringToFile"), or None."""
    seen = set()
    stack = [(name, [name])]
    while stack:
        current, chain = stack.pop()
        if current in seen:
            continue
        seen.add(current)
        body = function_body(source, current)
        if body is None:
            continue
        for call in CALL.findall(body):
            if FORBIDDEN_CALLS.match(call):
                return " -> ".join(chain + [call])
            if call not in seen:
                stack.append((call, chain + [call]))
    return None


def check_raw_entries(source_paths, entries):
    sources = []
    for path in source_paths:
        with open(path, encoding="utf-8") as f:
            sources.append((path, strip_comments_and_strings(f.read())))
    for full, native, raw, _ in entries:
        if not raw:
            continue
        found = [(path, source) for path, source in sources if function_body(source, native) is not None]
        if not found:
            raise SystemExit("%s: no definition of %s for the raw member %s" % (", ".join(source_paths), native, full))
        source_path, source = found[0]
        chain = forbidden_call(source, native)
        if chain:
            raise SystemExit("%s: the raw member %s may log, raise or call the runtime (%s); register it as an "
                             "ordinary call" % (source_path, full, chain))


def main():
    if len(sys.argv) >= 2 and sys.argv[1] == "--list-raw":
        for manifest in sys.argv[2:]:
            for full, _, raw, _ in parse(manifest)[1]:
                if raw:
                    print(full)
        return
    if len(sys.argv) >= 3 and sys.argv[1] == "--registrars":
        files = registrar_order(sys.argv[3:])
        lines = ["// Made by GenerateBindingTable.py from the binding manifests; do not edit.", "#pragma once", "",
                 "#define NERIN_BINDING_REGISTRARS(X) \\"]
        lines += ["    X(%s) \\" % f for f in files]
        lines += ["", "enum { kBindingRegistrarCount = %d };" % len(files)]
        write_if_changed(sys.argv[2], "\n".join(lines) + "\n")
        return
    if len(sys.argv) < 3:
        raise SystemExit("usage: GenerateBindingTable.py <manifest> <output header> [<binding source>...]")
    file_name, entries, _ = parse(sys.argv[1])
    if len(sys.argv) > 3:
        check_raw_entries(sys.argv[3:], entries)
    lines = ["// Made by GenerateBindingTable.py from %s; do not edit." % sys.argv[1].rsplit("/", 1)[-1],
             "#pragma once", "", "#define NERIN_BINDING_ENTRIES_%s(X) \\" % file_name]
    for full, native, raw, any_thread in entries:
        lines.append('    X("%s", %s, %s, %s) \\' % (full, native, "true" if raw else "false", "true" if any_thread else "false"))
    lines.append("")
    lines.append("enum { k%sBindingCount = %d };" % (file_name, len(entries)))
    write_if_changed(sys.argv[2], "\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
