#!/usr/bin/env python3
"""A model of the animator recorder's frame store, written from its description alone.

Reads commands from stdin, one a line, and prints one line per command:
    init N          -> "init N: <state>"  (N above 10000 also prints "warn frames" first)
    record STEP TAG -> "record TAG: <state>"  (before init, or after clear: "warn record" and the state)
    play T          -> "play T: got TAG at TIME; <state>" or "play T: none; <state>"
    clear           -> "clear: <state>"
<state> is "start S stop P cursor C frames F" with the start, stop and cursor times (-1 when nothing is
recorded) and the number of frames held (the tags from start to stop, comma separated, "-" for none).
Times are kept as float32, as the recorder keeps them.
"""
import struct
import sys


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


class Recorder:
    def __init__(self):
        self.frames = []  # [tag, time] or None
        self.count = -1
        self.start = self.stop = self.cursor = -1

    def next(self, i):
        return (i + 1) % self.count if self.count > 0 else i + 1

    def init(self, n, out):
        self.frames = []
        if n <= 0:
            self.count = 0
        else:
            if n > 10000:
                out.append("warn frames")
                n = 10000
            self.frames = [None] * n
            self.count = n
        self.start = self.stop = self.cursor = -1

    def clear(self):
        self.frames = []
        self.count = -1
        self.start = self.stop = self.cursor = -1

    def record(self, step, tag, out):
        if self.count == -1:
            out.append("warn record")
            return
        t = 0.0 if self.start == -1 else f32(self.frames[self.cursor][1] + step)
        self.cursor = self.next(self.cursor)
        if self.cursor == self.start:
            self.start = self.next(self.start)
        if self.start == -1:
            self.start = 0
        self.stop = self.cursor
        if self.count == 0 and self.cursor == len(self.frames):
            self.frames.append(None)
        self.frames[self.cursor] = [tag, t]

    def play(self, t):
        if self.start == -1:
            return None
        found, previous, i = self.stop, -1, self.start
        while True:
            if self.frames[i][1] > t:
                found = i if previous == -1 else previous
                break
            if i == self.stop:
                break
            previous, i = i, self.next(i)
        self.cursor = found
        return self.frames[found]

    def time(self, i):
        return -1.0 if self.cursor == -1 else self.frames[i][1]

    def state(self):
        tags = []
        if self.start != -1:
            i = self.start
            while True:
                tags.append(self.frames[i][0])
                if i == self.stop:
                    break
                i = self.next(i)
        return "start %.6g stop %.6g cursor %.6g frames %s" % (self.time(self.start), self.time(self.stop), self.time(self.cursor),
                                                                ",".join(tags) if tags else "-")


def main():
    r = Recorder()
    for line in sys.stdin:
        words = line.split()
        if not words:
            continue
        out = []
        if words[0] == "init":
            r.init(int(words[1]), out)
            head = "init %s" % words[1]
        elif words[0] == "record":
            r.record(f32(float(words[1])), words[2], out)
            head = "record %s" % words[2]
        elif words[0] == "play":
            got = r.play(f32(float(words[1])))
            head = "play %s: %s" % (words[1], "none" if got is None else "got %s at %.6g" % (got[0], got[1]))
        elif words[0] == "clear":
            r.clear()
            head = "clear"
        else:
            raise SystemExit("unknown command " + words[0])
        for o in out:
            print(o)
        print("%s: %s" % (head, r.state()))


main()
