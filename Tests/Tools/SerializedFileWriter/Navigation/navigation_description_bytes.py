#!/usr/bin/python3
"""The stored bytes of the navigation objects the writer makes for NavigationDescriptionTests' scene, from
the stored layouts alone (little-endian, short identifiers; references within the file as file ID 0 and
the local ID, the asset in the level's shared-assets file as the level's first external file, ID 1).
The tile set is read with struct to find the off-mesh connections' polygon references.

usage: navigation_description_bytes.py TILES.bin < ids.json
ids.json: {"navmesh": local ID of the asset in its file, "walker", "post", "door", "plain": local IDs of
those game objects, "doorA", "doorB": local IDs of those game objects' transforms}
Prints one line per object: "<name> <hex bytes>".
"""
import json
import struct
import sys


def pptr(local_id, file_id=0):
    return struct.pack("<ii", file_id, local_id)


def align4(data):
    return data + b"\0" * (-len(data) % 4)


def connections(tile_set):
    """(polygon reference, both ways, layer) of every off-mesh connection, tiles in stored order."""
    magic, version, count = struct.unpack_from("<3i", tile_set, 0)
    assert (magic, version) == (0x4D534554, 1)
    at = 40
    found = []
    for _ in range(count):
        ref, size = struct.unpack_from("<Ii", tile_set, at)
        tile = at + 8
        at = tile + size
        if ref == 0 or size == 0:
            continue
        counts = struct.unpack_from("<16i", tile_set, tile)
        polys, verts, links, details, dverts, dtris, nodes, cons, base = counts[6:15]
        poly_at = tile + 104 + 12 * verts
        con_at = poly_at + 36 * polys + 12 * links + 12 * details + 12 * dverts + 8 * dtris + 16 * nodes
        for k in range(cons):
            poly, flags = struct.unpack_from("<HB", tile_set, con_at + 40 * k + 32)
            area = tile_set[poly_at + 36 * poly + 33] & 0x3F
            found.append((ref | poly, flags & 1, area))
    return found


def main():
    tile_set = open(sys.argv[1], "rb").read()
    ids = json.load(sys.stdin)
    cons = connections(tile_set)
    name = b"Floor"
    navmesh = align4(struct.pack("<i", len(name)) + name) + align4(struct.pack("<i", len(tile_set)) + tile_set) + struct.pack("<i", 0)
    settings = pptr(ids["navmesh"], 1)

    def behaviour(go):
        return pptr(go) + bytes([1, 0, 0, 0])

    # Radius, speed, acceleration, priority, angular speed, stopping distance, three flags, aligned, then
    # height, base offset, walkable mask and avoidance type.
    walker = behaviour(ids["walker"]) + struct.pack("<3fi2f3B", 0.4, 4.0, 10.0, 30, 200.0, 0.25, 0, 0, 0)
    walker = align4(walker) + struct.pack("<2fIi", 1.8, 0.1, 0xF, 2)
    post = behaviour(ids["post"]) + struct.pack("<2f", 0.75, 3.0)

    def link(go, connection, start, end, cost, both, active, layer=None):
        ref, baked_both, baked_layer = cons[connection]
        both = baked_both if both is None else both
        layer = baked_layer if layer is None else layer
        return pptr(go) + struct.pack("<I", layer) + pptr(start) + pptr(end) + struct.pack("<If2B", ref, cost, both, active)

    door = link(ids["door"], 1, ids["doorA"], ids["doorB"], 2.5, 0, 0, 5)
    plain = link(ids["plain"], 0, 0, 0, -1.0, None, 1)
    for label, data in (("navmesh", navmesh), ("settings", settings), ("walker", walker), ("post", post), ("door", door),
                        ("plain", plain)):
        print(label, data.hex())


if __name__ == "__main__":
    main()
