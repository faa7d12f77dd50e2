# numpy reference of the older particle renderer's quads, written from the definition of its six shapes,
# independently of the C++ renderer. Words of the input, whitespace-separated:
#   case MODE W FAR MAXSIZE LENSCALE VELSCALE CAMVELSCALE WORLD CVX CVY CVZ FX FY FZ N
#       (perspective camera: the view's width W at the far distance FAR; the camera's velocity and its
#       forward axis in world space; WORLD 1 when the emitter simulates in world space)
#   view M0..M15        the device's view matrix, column-major
#   local M0..M15       the transform's local-to-world matrix without scale, column-major
#   N lines: PX PY PZ VX VY VZ SIZE ROT R G B A   (modes 4 and 5 take rotation 0)
# case_vertices gives for every particle four vertices of 12 numbers: camera-space position, normal,
# colour R G B A, u v (the whole texture).
import numpy as np


def mat(values):
    return np.array([float(v) for v in values], dtype=np.float64).reshape(4, 4).T


def point(m, v):
    return (m @ np.append(v, 1.0))[:3]


def case_vertices(words):
    pos = 0
    out = []
    while pos < len(words):
        assert words[pos] == 'case'
        head = [float(w) for w in words[pos + 1:pos + 16]]
        pos += 16
        mode, w, far, max_size, len_scale, vel_scale, cam_vel_scale = int(head[0]), *head[1:7]
        world = int(head[7]) == 1
        cam_vel, forward, n = np.array(head[8:11]), np.array(head[11:14]), int(head[14])
        assert words[pos] == 'view' and words[pos + 17] == 'local'
        view, local = mat(words[pos + 1:pos + 17]), mat(words[pos + 18:pos + 34])
        pos += 34
        V = view if world else view @ local
        C = cam_vel if world else local[:3, :3].T @ cam_vel
        a = -w * max_size / far

        def limit(z, s):
            return min(z * a, s) * 0.5

        if mode == 5:
            r = np.array([forward[2], 0.0, -forward[0]])
            length = np.linalg.norm(r)
            right = r / length if length > 0.00001 else np.zeros(3)
            up = np.array([0.0, 1.0, 0.0])
        else:
            right, up = np.array([1.0, 0.0, 0.0]), np.array([0.0, 0.0, 1.0])
        for _ in range(n):
            v = [float(x) for x in words[pos:pos + 12]]
            pos += 12
            p, vel, s, rot, colour = np.array(v[0:3]), np.array(v[3:6]), v[6], v[7], v[8:12]
            P = point(V, p)
            if mode in (0, 2):
                h = limit(P[2], s)
                corners = []
                for ox, oy in ((-h, h), (h, h), (h, -h), (-h, -h)):
                    c, si = np.cos(rot), np.sin(rot)
                    corners.append(P + np.array([ox * c + oy * si, -ox * si + oy * c, 0.0]))
            elif mode in (4, 5):
                h = limit(P[2] - s * 0.70710677, s)
                quad = [p - right * h + up * h, p + right * h + up * h, p + right * h - up * h, p - right * h - up * h]
                corners = [point(V, q) for q in quad]
            elif mode in (1, 3):
                vv = vel - C * cam_vel_scale
                speed = np.linalg.norm(vv)
                k = vel_scale + len_scale * s / speed if vv @ vv > 0.00001 else 0.0
                if mode == 3:
                    T = point(V, p - vv * k)
                    nn = np.cross(P, P - T)[:2]
                    nl = np.linalg.norm(nn)
                    nn = nn / nl if nl != 0 else nn
                    wd = limit(T[2], s)
                    side = np.array([nn[0] * wd, nn[1] * wd, 0.0])
                    corners = [P + side, T + side, T - side, P - side]
                else:
                    Q = point(V, p + vv * k)
                    d = Q[:2] - P[:2]
                    side = np.array([0.0, 1.0]) if d @ d < 0.00001 else np.array([-d[1], d[0]]) / np.linalg.norm(d)
                    wd = limit(Q[2], s)
                    off = np.array([side[0] * wd, side[1] * wd, 0.0])
                    corners = [P + off, Q + off, Q - off, P - off]
            else:
                corners = [np.zeros(3)] * 4
            for corner, uv in zip(corners, ((0.0, 1.0), (1.0, 1.0), (1.0, 0.0), (0.0, 0.0))):
                out.append(list(corner) + [0.0, 0.0, 1.0] + colour + list(uv))
    return out
