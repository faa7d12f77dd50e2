# The particle counts of the sample game's smoke and sparks, frame by frame, in single precision (numpy
# float32), independent of the engine. Arguments: the level's scene description and the player's log.
# The level's "Smoke" block is a looping system emitting at a constant rate whose death sub-emitter is
# "Sparks", a system that emits only when told (rate and bursts, no emission of its own). The log's
# "SmokeCounts: fixed step S" line gives the fixed step and each "SmokeCounts: frame N dt D smoke A
# sparks B" line a frame's time step. Output: "N A' B'" per logged frame, the counts the model expects.
#
# Each frame (dt of at least 0.0001) every playing system takes steps of h = dt, or of dt / ceil(dt / 0.03)
# when dt is over 0.03, while its accumulated time holds a step. A step advances the system's time (the
# looping smoke wraps at its duration), takes h from every particle's lifetime and kills those below 0;
# then the smoke emits by its accumulator for the step's stretch of time: the n new particles start with
# their lifetime less f * h, f = clamp((carry + j) * interval, 0, 1) for the j-th, carry being the
# accumulator's remainder after the step and interval 1 / (rate * h). A dying puff records one command of
# the sparks' emission over [0, 0.0001) of a one-second timeline (bursts at time 0 count), aged by the
# steps left in the frame. After every system's steps the commands are played back: the sparks get the
# command's particles at their full lifetime (up to their limit), then one fixed step for each whole fixed
# step of the command's age; they take their own steps from the next frame on.
import re
import sys

import numpy as np

F = np.float32


def read_block(text, name):
    settings, bursts, subs = {}, [], []
    inside = False
    for line in text.splitlines():
        if not line.strip() or line.startswith("#"):
            continue
        if not line.startswith(" "):
            inside = line.strip() == "gameobject " + name
            continue
        if not inside:
            continue
        words = line.split()
        if words[0] == "particlesystem":
            i = 1
            while i < len(words):
                n = 4 if words[i] == "startcolor" else 1
                settings[words[i]] = words[i + 1:i + 1 + n]
                i += 1 + n
        elif words[0] == "particleburst":
            bursts.append((F(words[1]), int(words[2])))
        elif words[0] == "subemitter":
            subs.append((words[1], words[2]))
    return settings, bursts, subs


def number(settings, key, default):
    return F(settings[key][0]) if key in settings else F(default)


def emit(state, rate, bursts, frm, to, dt, length):
    frm = max(frm, F(0))
    to = max(to, F(0))
    rate = max(rate, F(0))
    wrapped = frm > to
    amount = F(F(rate * to) + F(rate * F(length - frm))) if wrapped else F(rate * F(to - frm))
    count = 0
    upper = to
    if wrapped:
        count += sum(c for t, c in bursts if F(0) <= t < to)
        upper = F(length + F(0.0001))
    count += sum(c for t, c in bursts if frm <= t < upper)
    state["interval"] = F(F(1) / amount) if amount >= F(0.0001) else F(1)
    state["carry"] = F(state["carry"] + amount)
    n = np.trunc(state["carry"])
    state["carry"] = F(state["carry"] - n)
    return int(n) + count, int(n)


def step_size(dt):
    return F(dt / F(np.ceil(F(dt / F(0.03))))) if dt > F(0.03) else dt


def main():
    level = open(sys.argv[1]).read()
    log = open(sys.argv[2]).read()
    smoke, smoke_bursts, subs = read_block(level, "Smoke")
    sparks, spark_bursts, _ = read_block(level, "Sparks")
    for key in ("delay", "prewarm", "speed"):
        if key in smoke or key in sparks:
            sys.exit("the model has no " + key)
    if smoke_bursts or number(smoke, "loop", 1) != 1 or subs != [("death", "Sparks")] or number(sparks, "rate", 1) != 0:
        sys.exit("the model expects a looping smoke without bursts whose death sub-emitter is the sparks")
    rate, life, length = number(smoke, "rate", 1), number(smoke, "lifetime", 1), number(smoke, "duration", 5)
    limit = int(number(smoke, "maxparticles", 1000))
    spark_life, spark_limit = number(sparks, "lifetime", 1), int(number(sparks, "maxparticles", 1000))
    fixed = F(re.search(r"SmokeCounts: fixed step ([0-9.eE+-]+)", log).group(1))

    puffs = np.zeros(0, dtype=F)
    embers = np.zeros(0, dtype=F)
    state = {"t": F(0), "acc": F(0), "carry": F(0), "interval": F(0)}
    spark_acc = F(0)
    spark_playing = False
    for match in re.finditer(r"SmokeCounts: frame (\d+) dt ([0-9.eE+-]+) smoke \d+ sparks \d+", log):
        frame, dt = int(match.group(1)), F(match.group(2))
        if dt >= F(0.0001):
            h = step_size(dt)
            commands = []  # ages
            state["acc"] = F(state["acc"] + dt)
            while state["acc"] >= h:
                previous = state["t"]
                state["t"] = F(state["t"] + h)
                commands = [F(a + h) for a in commands]
                if state["t"] > length:
                    state["t"] = F(state["t"] - length)
                puffs = (puffs - h).astype(F)
                dead = int(np.count_nonzero(puffs < F(0)))
                puffs = puffs[puffs >= F(0)]
                commands += [F(0)] * dead
                amount, continuous = emit(state, rate, [], previous, state["t"], h, length)
                made = min(limit, len(puffs) + amount) - len(puffs)
                born = []
                for j in range(made):
                    f = F(np.clip(F(F(state["carry"] + F(j)) * state["interval"]), F(0), F(1))) if j < continuous else F(0)
                    born.append(F(life - F(f * h)))
                born = np.array(born, dtype=F)
                commands += [F(0)] * int(np.count_nonzero(born < F(0)))
                puffs = np.concatenate([puffs, born[born >= F(0)]])
                state["acc"] = F(state["acc"] - h)
            if spark_playing:
                spark_acc = F(spark_acc + dt)
                while spark_acc >= h:
                    embers = (embers - h).astype(F)
                    embers = embers[embers >= F(0)]
                    spark_acc = F(spark_acc - h)
            for age in commands:
                count, _ = emit({"carry": F(0), "interval": F(0)}, F(0), spark_bursts, F(0), F(min(F(1), F(0.0001))), F(0.0001), F(1))
                if count == 0:
                    continue
                made = min(spark_limit, len(embers) + count) - len(embers)
                fresh = np.full(made, spark_life, dtype=F)
                if len(embers) == 0:
                    spark_playing = True
                while age >= fixed:
                    fresh = (fresh - fixed).astype(F)
                    fresh = fresh[fresh >= F(0)]
                    age = F(age - fixed)
                embers = np.concatenate([embers, fresh])
            if spark_playing and len(embers) == 0:
                spark_playing = False
        print(frame, len(puffs), len(embers))


main()
