# numpy reference of the billboard particle vertex stream, written from the definition of the four
# billboard modes, independently of the C++ generators. Standard input, whitespace-separated:
#   case MODE ORTHO W FAR CVX CVY CVZ MAXSIZE CAMVELSCALE VELSCALE LENSCALE NORMALDIR TILESX TILESY USESHEET N
#   view M0..M15        the view matrix V, column-major
#   local M0..M15       the particles' local-to-world matrix L, column-major
#   N lines: PX PY PZ VX VY VZ AX AY AZ ROT SIZE R G B A SHEET
#     (velocity V, animated velocity A, per-frame size and colour, texture-sheet position)
# For every particle, four lines of 16 numbers, one per vertex: position (camera space), normal,
# colour R G B A, u v, tangent x y z w. Other scripts import case_vertices.
import sys

import numpy as np


def mat(values):
    return np.array(values, dtype=np.float64).reshape(4, 4).T  # column-major to row-major


def point(m, v):
    return (m @ np.append(v, 1.0))[:3]


def direction(m, v):
    return m[:3, :3] @ v


def normalise_or_zero(v):
    n = np.linalg.norm(v)
    return v / n if n > 1e-5 else np.zeros(3)


def sheet_uv(use_sheet, sheet, tx, ty):
    if not use_sheet:
        corners = [(0, 1), (1, 1), (1, 0), (0, 0)]
        return [(c[0], c[1], c[0], c[1], 0.0) for c in corners]
    total = tx * ty
    x = np.float32(np.float32(sheet) * np.float32(total))
    f = int(x)
    blend = float(x) - f

    def tile(frame):
        col, row = frame % tx, frame // tx
        ul = col / tx
        vb = (1.0 - 1.0 / ty) - row / ty
        return ul, ul + 1.0 / tx, vb, vb + 1.0 / ty

    ul, ur, vb, vt = tile(f)
    ul2, ur2, vb2, vt2 = tile(f + 1)
    return [(ul, vt, ul2, vt2, blend), (ur, vt, ur2, vt2, blend), (ur, vb, ur2, vb2, blend), (ul, vb, ul2, vb2, blend)]


def case_vertices(words):
    """The vertices of every case in the words of the input, each a list of 16 numbers."""
    pos = 0
    out = []
    while pos < len(words):
        assert words[pos] == 'case'
        head = [float(w) for w in words[pos + 1:pos + 17]]
        pos += 17
        mode, ortho, w, far = int(head[0]), int(head[1]), head[2], head[3]
        cam_vel = np.array(head[4:7])
        max_size, cam_vel_scale, vel_scale, len_scale, normal_dir = head[7:12]
        tx, ty, use_sheet, n = int(head[12]), int(head[13]), int(head[14]), int(head[15])
        assert words[pos] == 'view'
        view = mat(words[pos + 1:pos + 17])
        assert words[pos + 17] == 'local'
        local = mat(words[pos + 18:pos + 34])
        pos += 34
        model_view = view @ local
        inv = np.linalg.inv(view)
        # Size limit: the view's width at the particle's depth times the largest size.
        plane_scale = 0.0 if ortho else max_size * -w / far
        ortho_size = w * max_size if ortho else 0.0
        # Quad axes of horizontal (world -x and z) and vertical (world up and the side) billboards.
        if mode == 3:
            a = normalise_or_zero(np.cross([0.0, 1.0, 0.0], direction(view, np.array([0.0, 0.0, 1.0]))))
            b = np.array([0.0, 1.0, 0.0])
        else:
            a, b = np.array([-1.0, 0.0, 0.0]), np.array([0.0, 0.0, 1.0])
        x_span, y_span = direction(view, a), direction(view, b)
        phi = np.radians(normal_dir * 90.0)
        nrm = direction(view, normalise_or_zero(np.cross(x_span, y_span))) if mode in (2, 3) else np.array([0.0, 0.0, 1.0])
        bent = direction(inv, nrm * np.sin(phi))
        factor = (np.sqrt(0.5) if mode == 0 else 1.0) * np.cos(phi)
        cam_vel_view = direction(view, cam_vel)
        for _ in range(n):
            v = [float(x) for x in words[pos:pos + 16]]
            pos += 16
            p = point(model_view, np.array(v[0:3]))
            vel, anim = np.array(v[3:6]), np.array(v[6:9])
            rot, size = v[9], v[10]
            colour = v[11:15]
            h = 0.5 * min(p[2] * plane_scale + ortho_size, size)
            if mode == 0:
                c, s = np.cos(rot), np.sin(rot)
                da, db = np.array([s - c, s + c, 0.0]), np.array([s + c, c - s, 0.0])
                corners = [p + da * h, p + db * h, p - da * h, p - db * h]
                dirs = [da, db, -da, -db]
            elif mode == 1:
                vv = direction(model_view, vel + anim) - cam_vel_view * cam_vel_scale
                if vv @ vv > 1e-5:
                    k = size * len_scale / np.linalg.norm(vv) + vel_scale
                    t = p - vv * k
                    d = np.cross(t, p)[:2]
                    dl = np.linalg.norm(d)
                    d = d / dl if dl != 0 else d
                else:
                    t, d = p, np.array([1.0, 0.0])
                d3 = np.array([d[0], d[1], 0.0])
                corners = [p + d3 * h, t + d3 * h, t - d3 * h, p - d3 * h]
                dirs = [d3, d3, -d3, -d3]
            else:
                # The quarter turn is added to the stored single-precision angle in single precision.
                th = float(np.float32(rot) + np.float32(np.pi / 4))
                c, s = np.cos(th), np.sin(th)
                aa, bb = c * x_span + s * y_span, c * y_span - s * x_span
                corners = [p + aa * h, p + bb * h, p - aa * h, p - bb * h]
                dirs = [aa, bb, -aa, -bb]
            uvs = sheet_uv(use_sheet, v[15], tx, ty)
            for k in range(4):
                normal = bent + factor * direction(inv, dirs[k])
                u = uvs[k]
                out.append(list(corners[k]) + list(normal) + colour + [u[0], u[1], u[2], u[3], u[4], 0.0])
    return out


if __name__ == '__main__':
    vertices = case_vertices(sys.stdin.read().split())
    sys.stdout.write('\n'.join(' '.join('%.9g' % x for x in v) for v in vertices) + '\n')
