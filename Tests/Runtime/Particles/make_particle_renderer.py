# Writes the stored bytes of a particle system renderer (class 199) with Python's struct module: the
# renderer's fields from Tests/Runtime/Filters/renderer_layout.py, then the particle renderer's own.
# Arguments: byte order (le or be), the game object's instance ID, then the mesh instance IDs of the four
# slots. References are written as a transfer without a file writes them: the ID, then 0.
import os
import struct
import subprocess
import sys

order = '<' if sys.argv[1] == 'le' else '>'
go = sys.argv[2]
meshes = [int(v) for v in sys.argv[3:7]]
here = os.path.dirname(os.path.abspath(__file__))
base = subprocess.run([sys.executable, os.path.join(here, '..', 'Filters', 'renderer_layout.py'), sys.argv[1], go,
                       '1', '0', '1', '255', '1', '1', '0', '0', '-', '-', '0', '1', '0'], check=True, capture_output=True).stdout
out = bytearray(base)
out += struct.pack(order + 'i', 1)                                   # m_RenderMode
out += struct.pack(order + '6f', 0.25, 0.5, 0.75, 3.0, 0.125, 0.5)   # max size .. normal direction
out += struct.pack(order + 'i', 2)                                   # m_SortMode
for m in meshes:
    out += struct.pack(order + 'ii', m, 0)
sys.stdout.buffer.write(bytes(out))
