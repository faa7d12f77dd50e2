# The reverb preset table against the environment presets of OpenAL's efx-presets.h (libopenal-dev). Input
# on standard input: one line per preset 1 to 26, "preset environment environmentDiffusion room roomHF
# roomLF decayTime decayHFRatio decayLFRatio reflections reflectionsDelay reverb reverbDelay
# modulationTime modulationDepth hfReference lfReference", levels in millibels. The header's gains are
# 10^(mB / 2000); its density is derived otherwise and is not compared. The header's drugged, dizzy and
# psychotic rooms modulate where our rows keep the plain modulation (0.25 s, depth 0): those four values
# are the listed exceptions. Prints "ok" or exits with 1.
import re
import sys

NAMES = ["GENERIC", "PADDEDCELL", "ROOM", "BATHROOM", "LIVINGROOM", "STONEROOM", "AUDITORIUM", "CONCERTHALL",
         "CAVE", "ARENA", "HANGAR", "CARPETEDHALLWAY", "HALLWAY", "STONECORRIDOR", "ALLEY", "FOREST", "CITY",
         "MOUNTAINS", "QUARRY", "PLAIN", "PARKINGLOT", "SEWERPIPE", "UNDERWATER", "DRUGGED", "DIZZY", "PSYCHOTIC"]
header = open(sys.argv[1] if len(sys.argv) > 1 else "/usr/include/AL/efx-presets.h").read()
presets = {}
for name, body in re.findall(r"#define EFX_REVERB_PRESET_(\w+) \\\s*\{(.*?)\}\s*\n", header, re.S):
    numbers = [float(v.rstrip("f")) if "x" not in v else int(v, 16) for v in re.findall(r"0x[0-9a-fA-F]+|-?\d+\.?\d*f?", body)]
    presets[name] = numbers
# The header's property record: density diffusion gain gainHF gainLF decayTime decayHFRatio decayLFRatio
# reflectionsGain reflectionsDelay pan[3] lateGain lateDelay pan[3] echoTime echoDepth modulationTime
# modulationDepth airAbsorptionGainHF hfReference lfReference roomRolloff decayHFLimit
EXCEPTIONS = {(24, "modulationDepth"), (25, "modulationTime"), (26, "modulationTime"), (26, "modulationDepth")}
errors = []
rows = [line.split() for line in sys.stdin.read().strip().split("\n")]
if len(rows) != 26:
    errors.append("%d rows" % len(rows))
for row in rows:
    p = int(row[0])
    env, envdiff, room, roomhf, roomlf, decay, dhf, dlf, refl, rdelay, rev, revd, modt, modd, hfref, lfref = (float(v) for v in row[1:17])
    e = presets[NAMES[int(env)]]
    gain = lambda mb: 10 ** (mb / 2000.0)
    checks = [("diffusion", envdiff, e[1], 1e-3), ("gain", gain(room), e[2], 2e-3), ("gainHF", gain(roomhf), e[3], 2e-3),
              ("gainLF", gain(roomlf), e[4], 2e-3), ("decayTime", decay, e[5], 1e-3), ("decayHFRatio", dhf, e[6], 1e-3),
              ("decayLFRatio", dlf, e[7], 1e-3), ("reflectionsGain", gain(refl), e[8], 2e-3), ("reflectionsDelay", rdelay, e[9], 1e-4),
              ("lateGain", gain(rev), e[13], 2e-3), ("lateDelay", revd, e[14], 1e-4), ("modulationTime", modt, e[20], 1e-3),
              ("modulationDepth", modd, e[21], 1e-3), ("hfReference", hfref, e[23], 1e-3), ("lfReference", lfref, e[24], 1e-3)]
    if int(env) != p - 1:
        errors.append("preset %d: environment %d" % (p, int(env)))
    for name, got, want, tolerance in checks:
        if (p, name) in EXCEPTIONS:
            continue
        if abs(got - want) > tolerance * max(1.0, abs(want)):
            errors.append("preset %d (%s) %s: %g, header %g" % (p, NAMES[int(env)], name, got, want))
if errors:
    sys.stderr.write("\n".join(errors) + "\n")
    sys.exit(1)
print("ok")
