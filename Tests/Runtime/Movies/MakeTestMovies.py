#!/usr/bin/python3
"""Makes the movie tests' files: small Ogg movies encoded by ffmpeg from its lavfi test sources, the
frames and samples they must decode to, and damaged copies.

The expected frames are ffmpeg's own yuv420p decode of each movie put through the integer colour tables
of the video textures with numpy, as the textures store them: bottom row first, bytes A R G B, A = 255.
The expected samples are ffmpeg's libvorbis decode as interleaved 16-bit PCM.

usage: MakeTestMovies.py <output folder>
"""
import os
import struct
import subprocess
import sys

import numpy as np

FFMPEG = ["ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-threads", "1"]


def ffmpeg(args):
    subprocess.run(FFMPEG + args, check=True)


def video_source(size, rate, duration):
    return ["-f", "lavfi", "-i", "testsrc=size=%s:rate=%d:duration=%s" % (size, rate, duration)]


THEORA = ["-c:v", "libtheora", "-pix_fmt", "yuv420p", "-q:v", "7"]
VORBIS = ["-c:a", "libvorbis"]

# Tables of the video textures' converter: (a * i - b) >> 8, arithmetic shift.
I = np.arange(256, dtype=np.int64)
ADJ_Y = (298 * I - 4768) >> 8
ADJ_CRR = (409 * I - 52224) >> 8
ADJ_CRG = (208 * I - 26496) >> 8
ADJ_CBG = (100 * I - 12672) >> 8
ADJ_CBB = (516 * I - 65920) >> 8


def expected_frames(movie, width, height):
    raw = subprocess.run(FFMPEG + ["-i", movie, "-f", "rawvideo", "-pix_fmt", "yuv420p", "-"],
                         check=True, stdout=subprocess.PIPE).stdout
    cw, ch = (width + 1) // 2, (height + 1) // 2
    frame_bytes = width * height + 2 * cw * ch
    assert len(raw) % frame_bytes == 0, "unexpected decoded size"
    out = bytearray()
    for k in range(len(raw) // frame_bytes):
        base = k * frame_bytes
        y = np.frombuffer(raw, np.uint8, width * height, base).reshape(height, width)
        u = np.frombuffer(raw, np.uint8, cw * ch, base + width * height).reshape(ch, cw)
        v = np.frombuffer(raw, np.uint8, cw * ch, base + width * height + cw * ch).reshape(ch, cw)
        u = u.repeat(2, 0).repeat(2, 1)[:height, :width]
        v = v.repeat(2, 0).repeat(2, 1)[:height, :width]
        luma = ADJ_Y[y]
        r = np.clip(luma + ADJ_CRR[v], 0, 255)
        g = np.clip(luma - (ADJ_CBG[u] + ADJ_CRG[v]), 0, 255)
        b = np.clip(luma + ADJ_CBB[u], 0, 255)
        argb = np.stack([np.full_like(r, 255), r, g, b], axis=-1).astype(np.uint8)
        out += argb[::-1].tobytes()
    return bytes(out)


def expected_samples(movie):
    return subprocess.run(FFMPEG + ["-c:a", "libvorbis", "-i", movie, "-f", "s16le", "-"],
                          check=True, stdout=subprocess.PIPE).stdout


# Ogg pages: the checksum is CRC-32 with polynomial 0x04c11db7, not reflected, over the page with its
# checksum field zeroed.
CRC_TABLE = []
for n in range(256):
    c = n << 24
    for _ in range(8):
        c = ((c << 1) ^ 0x04C11DB7) if c & 0x80000000 else (c << 1)
    CRC_TABLE.append(c & 0xFFFFFFFF)


def ogg_crc(data):
    crc = 0
    for byte in data:
        crc = ((crc << 8) & 0xFFFFFFFF) ^ CRC_TABLE[((crc >> 24) & 0xFF) ^ byte]
    return crc


def pages(data):
    pos = 0
    while pos < len(data):
        assert data[pos:pos + 4] == b"OggS"
        segments = data[pos + 26]
        body = sum(data[pos + 27:pos + 27 + segments])
        end = pos + 27 + segments + body
        yield pos, end
        pos = end


def patch(data, marker, offset, replacement):
    """Replaces bytes at marker + offset and fixes the checksum of the page holding them."""
    data = bytearray(data)
    at = data.index(marker) + offset
    data[at:at + len(replacement)] = replacement
    for start, end in pages(data):
        if start <= at < end:
            data[start + 22:start + 26] = b"\0\0\0\0"
            data[start + 22:start + 26] = struct.pack("<I", ogg_crc(data[start:end]))
    return bytes(data)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)

    def path(name):
        return os.path.join(out, name)

    videos = [("video_64x48", "64x48", 8, 0.75), ("video_33x17", "33x17", 8, 0.75), ("video_31x9", "31x9", 8, 0.5),
              ("video_320x240", "320x240", 8, 0.375)]
    for name, size, rate, duration in videos:
        ffmpeg(video_source(size, rate, duration) + THEORA + [path(name + ".ogg")])
        width, height = (int(v) for v in size.split("x"))
        with open(path(name + ".argb"), "wb") as f:
            f.write(expected_frames(path(name + ".ogg"), width, height))

    # Audio only: a left channel beyond full scale (the conversion limits it) and a quieter right one.
    ffmpeg(["-f", "lavfi", "-i", "aevalsrc=1.3*sin(2*PI*440*t)|0.5*sin(2*PI*660*t):s=44100:d=1"] + VORBIS +
           [path("audio_stereo.ogg")])
    # Three channels: a 16384-byte buffer does not hold a whole number of sample frames.
    ffmpeg(["-f", "lavfi", "-i", "aevalsrc=0.6*sin(2*PI*300*t)|0.4*sin(2*PI*500*t)|0.2*sin(2*PI*700*t):s=22050:d=1"] +
           VORBIS + [path("audio_3ch.ogg")])
    for name in ("audio_stereo", "audio_3ch"):
        with open(path(name + ".pcm"), "wb") as f:
            f.write(expected_samples(path(name + ".ogg")))

    # Video and audio, a "DURATION" comment in the video stream only.
    av = video_source("64x48", 8, 1) + ["-f", "lavfi", "-i", "sine=frequency=440:sample_rate=22050:duration=1"]
    ffmpeg(av + THEORA + VORBIS + ["-metadata:s:v:0", "DURATION=12.5", path("av_duration.ogg")])
    with open(path("av_duration.argb"), "wb") as f:
        f.write(expected_frames(path("av_duration.ogg"), 64, 48))
    with open(path("av_duration.pcm"), "wb") as f:
        f.write(expected_samples(path("av_duration.ogg")))
    # The streaming movie: stated bit rates (800000 video, 64000 audio), no duration, and a comment large
    # enough that the headers do not fit in the first 16384 bytes.
    ffmpeg(video_source("64x48", 8, 2) + ["-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=2"] +
           ["-c:v", "libtheora", "-pix_fmt", "yuv420p", "-b:v", "800k", "-c:a", "libvorbis", "-b:a", "64k",
            "-ac", "2", "-metadata:s:v:0", "NOTES=" + "n" * 20000, path("stream.ogg")])

    # Damaged copies of the video movie (checksums fixed, so the pages still reach the decoder).
    with open(path("video_64x48.ogg"), "rb") as f:
        video = f.read()
    with open(path("audio_stereo.ogg"), "rb") as f:
        audio = f.read()
    with open(path("av_duration.ogg"), "rb") as f:
        av = f.read()
    damaged = {
        # The comment header's signature.
        "bad_theora_comment.ogg": patch(video, b"\x81theora", 6, b"X"),
        "bad_vorbis_setup.ogg": patch(audio, b"\x05vorbis", 6, b"X"),
        # Identification header: 1024 × 1024 macroblocks and a picture of 16384 × 16384.
        "huge_picture.ogg": patch(video, b"\x80theora", 10, struct.pack(">HH", 1024, 1024) +
                                  (16384).to_bytes(3, "big") + (16384).to_bytes(3, "big")),
        # Every stream has begun and the video's headers are complete, the audio's setup is cut off.
        "truncated_headers.ogg": av[:av.index(b"\x05vorbis") + 64],
        "not_ogg.ogg": bytes(range(256)) * 40,
    }
    for name, data in damaged.items():
        with open(path(name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
