#!/usr/bin/python3
"""Stored bytes of test avatars and animator controllers, written with struct (not by the engine's
writer): <what> <little|big> on the command line, the bytes on standard output.

Avatars (the whole object: name, size, constant, table of strings): "avatar" (a humanoid: a 3-node
skeleton Root, Hips, LeftUpperLeg whose human skeleton maps Hips and LeftUpperLeg, a left hand, one
handle), "generic" (the same skeleton without a human), "empty" (no constant stored: a default one),
"short_index" (a one-entry human skeleton index array, its entry out of range), "dup_tos" (two table entries under one key) and
the damaged "bad_parent", "bad_axes", "bad_bone", "bad_hand", "bad_index", "bad_root", "id_count",
"pose_count", "huge_count", "huge_size".

Controllers (the object as an AnimatorController, padded, unless the name ends in "_runtime"):
"controller" (one layer, a state machine of two states with a transition each way, a 1D blend tree of
two leaves in the first state, three parameters and their defaults), "empty_controller"(_runtime) and
the damaged "bad_layer_machine", "bad_motion_set", "bad_default", "bad_destination", "motion_counts",
"bad_tree_index", "child_before", "child_outside", "bad_leaf_offset", "bad_value_index",
"bad_default_slot", "many_motion_sets" (a state machine without states but with more motion sets than
layers), "nan_duration", "inf_duration" (a blend-tree leaf lasting NaN or infinite seconds), "nan_speed"
(a state's speed), "huge_layers", "huge_csize".

"controller_stripped" is "controller" without the conditions' m_ConditionMode, the transitions'
m_Atomic, the states' m_Speed and m_IKOnFeet and the nodes' m_BlendEventID, m_BlendEventYID and m_ClipID.

Records alone: "rec_empty_controller", "rec_layer", "rec_transition", "rec_bools3", "rec_leaf",
"rec_one" (the float 1.0)."""
import struct
import sys
import zlib

ORDER = "<"
# Leaves out the fields that the safe reader's defaults stand in for (the "stripped" controller).
STRIPPED = False


def i32(*v):
    return b"".join(struct.pack(ORDER + "i", x) for x in v)


def u32(*v):
    return b"".join(struct.pack(ORDER + "I", x & 0xFFFFFFFF) for x in v)


def f32(*v):
    return b"".join(struct.pack(ORDER + "f", x) for x in v)


def boolean(*v):
    return bytes(1 if x else 0 for x in v)


def pad(data):
    return data + b"\0" * (-len(data) % 4)


def string(text):
    raw = text.encode()
    return pad(i32(len(raw)) + raw)


def crc(text):
    return zlib.crc32(text.encode()) & 0xFFFFFFFF


def xform(t=(0, 0, 0, 0), q=(0, 0, 0, 1), s=(1, 1, 1, 1)):
    return f32(*t) + f32(*q) + f32(*s)


def axes(limit_min=(1, 1, 1, 1), limit_max=(-1, -1, -1, -1), length=1.0, kind=3):
    return f32(0, 0, 0, 1) + f32(0, 0, 0, 1) + f32(1, 1, 1, 1) + f32(*limit_min) + f32(*limit_max) + f32(length) + u32(kind)


def skeleton(nodes, ids, axes_list, id_count=None):
    out = i32(len(nodes)) + b"".join(i32(p, a) for p, a in nodes)
    out += i32(len(ids) if id_count is None else id_count) + u32(*ids)
    out += i32(len(axes_list)) + b"".join(axes_list)
    return out


def pose(xforms):
    return i32(len(xforms)) + b"".join(xforms)


def hand(entries):
    return i32(15) + i32(*entries)


MASSES = [12, 10, 10, 4, 4, 0.8, 0.8, 2.5, 24, 1, 4, 0.5, 0.5, 2, 2, 1.5, 1.5, 0.5, 0.5, 0.2, 0.2, 0, 0, 0]


def human(skel, skel_pose, left, right, bone_index, handles=(), collider_index=None, has_left=False, has_right=False,
          scale=1.0, tuning=(0.5, 0.5, 0.5, 0.5, 0.05, 0.05, 0.0), root_t=(0, 0, 0, 0)):
    out = xform(t=root_t) + skel + skel_pose + hand(left) + hand(right)
    out += i32(len(handles)) + b"".join(xform(t=h[0]) + u32(h[1], h[2]) for h in handles)
    out += i32(0)
    out += i32(24) + i32(*bone_index)
    out += i32(24) + f32(*[m / 82.5 for m in MASSES])
    out += i32(24) + i32(*(collider_index or [-1] * 24))
    out += f32(scale, *tuning) + boolean(has_left, has_right)
    return pad(out)


def avatar_constant(kind="avatar", **faults):
    nodes = faults.get("nodes", [(-1, -1), (0, -1), (1, -1)])
    ids = [crc("Root"), crc("Hips"), crc("LeftUpperLeg")]
    av_skel = skeleton(nodes, ids, [], faults.get("id_count"))
    av_pose = pose([xform(), xform(t=(0, 1, 0, 0)), xform(t=(0.1, -0.1, 0, 0))][: faults.get("pose_count", 3)])
    if kind == "generic":
        h = human(skeleton([], [], []), pose([]), [-1] * 15, [-1] * 15, [-1] * 24)
        index = []
    else:
        human_axes_id = faults.get("human_axes", 0)
        h_skel = skeleton([(-1, -1), (0, human_axes_id)], [crc("Hips"), crc("LeftUpperLeg")],
                          [axes((-0.5, -0.6, -0.7, 0), (0.5, 0.6, 0.7, 0), 0.4, 1)])
        h_pose = pose([xform(t=(0, 1, 0, 0)), xform(t=(0.1, -0.1, 0, 0))])
        bones = [-1] * 24
        bones[0] = 0
        bones[1] = faults.get("bone1", 1)
        left = [-1] * 15
        left[0] = faults.get("hand0", 1)
        h = human(h_skel, h_pose, left, [-1] * 15, bones, handles=[((0.5, 0, 0, 0), 0, crc("Grip"))], has_left=True,
                  scale=1.5, tuning=(0.5, 0.6, 0.7, 0.8, 0.1, 0.2, 0.3), root_t=(0, 1, 0, 0))
        index = faults.get("index", [1, 2])
    out = av_skel + av_pose + h + i32(len(index)) + i32(*index)
    out += i32(faults.get("root", 0)) + xform(t=(0, 1, 0, 0))
    return out


def tos(entries):
    return i32(len(entries)) + b"".join(u32(k) + string(s) for k, s in entries)


def avatar_object(kind, size=1024, constant=None, table=None):
    names = ["Root", "Hips", "LeftUpperLeg", "Grip"]
    entries = table if table is not None else sorted((crc(n), n) for n in names)
    return string("Hero") + u32(size) + (constant if constant is not None else avatar_constant(kind)) + tos(entries)


def empty_avatar():
    h = human(skeleton([], [], []), pose([]), [-1] * 15, [-1] * 15, [-1] * 24)
    constant = skeleton([], [], []) + pose([]) + h + i32(0) + i32(-1) + xform()
    return string("Nobody") + u32(0) + constant + tos([])


# Controllers.
def value_array_constant(values):
    return i32(len(values)) + b"".join(u32(a, b, c, d) for a, b, c, d in values)


def value_array(bools=(), ints=(), floats=(), vectors=()):
    out = pad(i32(len(bools)) + boolean(*bools))
    out += i32(len(ints)) + i32(*ints) + i32(len(floats)) + f32(*floats)
    return out + i32(len(vectors)) + b"".join(f32(*v) for v in vectors)


def layer(machine=0, motion_set=0, words=(0xFFFFFFFF, 0x07FFFFFF), mask=(), binding=0, mode=0, weight=0.0, ik=True, synced=False):
    out = u32(machine, motion_set, *words) + i32(len(mask)) + b"".join(u32(i) + f32(w) for i, w in mask)
    return pad(out + u32(binding) + i32(mode) + f32(weight) + boolean(ik, synced))


def condition(mode, event, threshold=0.0, exit_time=0.0):
    return (b"" if STRIPPED else u32(mode)) + u32(event) + f32(threshold, exit_time)


def transition(conditions, destination, tid=0, user=0, duration=0.0, offset=0.0, atomic=True):
    out = i32(len(conditions)) + b"".join(conditions)
    return pad(out + u32(destination, tid, user) + f32(duration, offset) + (b"" if STRIPPED else boolean(atomic)))


def node(blend_type=0, event=0xFFFFFFFF, event_y=0xFFFFFFFF, children=(), thresholds=(), clip=0xFFFFFFFF, duration=0.0,
         cycle=0.0, mirror=False):
    out = u32(blend_type) + (b"" if STRIPPED else u32(event, event_y)) + i32(len(children)) + u32(*children)
    out += i32(len(thresholds)) + f32(*thresholds)
    out += i32(0) * 5
    return pad(out + (b"" if STRIPPED else u32(clip)) + f32(duration, cycle) + boolean(mirror))


def blend_tree(nodes, params):
    return i32(len(nodes)) + b"".join(nodes) + value_array_constant(params)


def state(transitions, tree_index, leaves, trees, sid, speed=1.0, ik=True, loop=False, mirror=False, leaf_count=None):
    out = i32(len(transitions)) + b"".join(transitions)
    out += i32(len(tree_index)) + i32(*tree_index)
    out += i32(len(leaves) if leaf_count is None else leaf_count)
    out += b"".join(i32(len(ids)) + u32(*ids) + u32(offset) for ids, offset in leaves)
    out += i32(len(trees)) + b"".join(trees)
    if STRIPPED:
        return pad(out + u32(sid, 0) + f32(0.0) + boolean(loop, mirror))
    return pad(out + u32(sid, 0) + f32(speed, 0.0) + boolean(ik, loop, mirror))


def state_machine(states, any_state, default, motion_sets):
    return i32(len(states)) + b"".join(states) + i32(len(any_state)) + b"".join(any_state) + u32(default, motion_sets)


def controller_constant(**f):
    speed = crc("Speed")
    walk, run = crc("Walk"), crc("Run")
    tree = blend_tree([node(0, speed, children=f.get("children", [1, 2]), thresholds=[0.0, 1.0]),
                       node(clip=walk, duration=1.0), node(clip=run, duration=f.get("run_duration", 0.5))],
                      [(speed, 0, 1, f.get("tree_slot", 0))])
    to_b = transition([condition(3, speed, 0.5)], f.get("destination", 1), crc("Move"), 7, 0.25)
    to_a = transition([condition(4, speed, 0.5), condition(1, crc("Jump"))], 0, crc("Stop"), 8, 0.25)
    s_a = state([to_b], [f.get("tree_index", 0)], [([walk, run], 0)], [tree], crc("Locomotion"), loop=True,
                leaf_count=f.get("leaf_count"))
    s_b = state([to_a], [-1], [([], f.get("leaf_offset", 2))], [], crc("Idle"), speed=f.get("idle_speed", -1.0))
    machine = state_machine([s_a, s_b], [], f.get("default", 0), 1)
    if "motion_sets" in f:
        machine = state_machine([], [], 0, f["motion_sets"])
    values = value_array_constant([(speed, 0, 1, 0), (crc("Count"), 0, 3, f.get("int_slot", 0)), (crc("Jump"), 0, 4, 0)])
    defaults = value_array(bools=[False], ints=f.get("default_ints", [3]), floats=[0.5])
    layers = i32(f.get("layer_count", 1)) + layer(f.get("machine", 0), f.get("motion_set", 0), binding=crc("Base Layer"),
                                                  mask=[(crc("Hips"), 1.0)], weight=1.0)
    return layers + i32(1) + machine + values + defaults


def controller_object(constant, size=2048, runtime=False, clips=((1234, 0),),
                      names=("Base Layer", "Locomotion", "Idle", "Move", "Stop")):
    out = string("Brain") + u32(size) + constant + tos(sorted((crc(n), n) for n in names))
    out += i32(len(clips)) + b"".join(i32(a, b) for a, b in clips)
    return out if runtime else pad(out)


EMPTY_CONTROLLER = i32(0) + i32(0) + value_array_constant([]) + value_array()


def main():
    global ORDER, STRIPPED
    what = sys.argv[1]
    STRIPPED = what == "controller_stripped"
    ORDER = ">" if sys.argv[2] == "big" else "<"
    avatar_faults = {
        "bad_parent": {"nodes": [(-1, -1), (2, -1), (1, -1)]},
        "bad_axes": {"human_axes": 4},
        "bad_bone": {"bone1": 9},
        "bad_hand": {"hand0": 2},
        "bad_index": {"index": [1, 3]},
        "bad_root": {"root": 3},
        "id_count": {"id_count": 2},
        "pose_count": {"pose_count": 2},
    }
    controller_faults = {
        "bad_layer_machine": {"machine": 1},
        "bad_motion_set": {"motion_set": 1},
        "bad_default": {"default": 2},
        "bad_destination": {"destination": 2},
        "motion_counts": {"leaf_count": 2},
        "bad_tree_index": {"tree_index": 1},
        "child_before": {"children": [1, 0]},
        "child_outside": {"children": [1, 3]},
        "bad_leaf_offset": {"leaf_offset": 3},
        "bad_value_index": {"int_slot": 1},
        "bad_default_slot": {"default_ints": []},
        "many_motion_sets": {"motion_sets": 0x7B000000},
        "nan_duration": {"run_duration": float("nan")},
        "inf_duration": {"run_duration": float("inf")},
        "nan_speed": {"idle_speed": float("nan")},
    }
    if what in ("avatar", "generic"):
        out = avatar_object(what)
    elif what == "empty":
        out = empty_avatar()
    elif what == "short_index":
        out = avatar_object("avatar", constant=avatar_constant(index=[7]))
    elif what == "dup_tos":
        out = avatar_object("avatar", table=[(crc("Hips"), "First"), (crc("Hips"), "Second")])
    elif what in avatar_faults:
        out = avatar_object("avatar", constant=avatar_constant(**avatar_faults[what]))
    elif what == "huge_count":
        out = string("Hero") + u32(1024) + i32(0x7FFFFFF0)
    elif what == "huge_size":
        out = avatar_object("avatar", size=0xFFFFFFF0)
    elif what == "controller":
        out = controller_object(controller_constant())
    elif what == "controller_idle_default":
        out = controller_object(controller_constant(default=1))
    elif what == "controller_stripped":
        out = controller_object(controller_constant())
    elif what == "controller_runtime":
        out = controller_object(controller_constant(), runtime=True)
    elif what == "empty_controller":
        out = controller_object(EMPTY_CONTROLLER, size=0, clips=(), names=())
    elif what == "empty_controller_runtime":
        out = controller_object(EMPTY_CONTROLLER, size=0, clips=(), names=(), runtime=True)
    elif what in controller_faults:
        out = controller_object(controller_constant(**controller_faults[what]))
    elif what == "huge_layers":
        out = string("Brain") + u32(2048) + i32(0x7FFFFFF0)
    elif what == "huge_csize":
        out = controller_object(controller_constant(), size=0xFFFFFFF0)
    elif what == "rec_empty_controller":
        out = EMPTY_CONTROLLER
    elif what == "rec_layer":
        out = layer(2, 1, words=(0x12345678, 0x00ABCDEF), binding=0xB1, mode=1, weight=0.75, ik=False, synced=True)
    elif what == "rec_transition":
        out = transition([], 3, 0x11, 0x22, 0.5, 0.25, False)
    elif what == "rec_bools3":
        out = value_array(bools=[True, False, True])
    elif what == "rec_leaf":
        out = node(clip=0xC1, duration=-2.0, cycle=0.5, mirror=True)
    elif what == "rec_one":
        out = f32(1.0)
    else:
        sys.exit("unknown: " + what)
    sys.stdout.buffer.write(out)


if __name__ == "__main__":
    main()
