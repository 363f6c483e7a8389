#!/usr/bin/env python3
"""Writes the malformed and borderline WAVE files that the reader must refuse or read safely.

Each file goes next to this script; expected.txt lists, per file, "accept FRAMES" (frames of the
first channel that reading to the end yields) or "refuse". Run it again after changing a case.
"""
import os
import random
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
PCM_GUID = bytes.fromhex("0100000000001000800000aa00389b71")
FLOAT_GUID = bytes.fromhex("0300000000001000800000aa00389b71")


def chunk(cid, body, size=None, pad=True):
    size = len(body) if size is None else size
    data = cid + struct.pack("<I", size) + body
    if pad and len(body) % 2:
        data += b"\0"
    return data


def fmt(fmt_code=1, channels=1, rate=8000, bits=16, size=None, extra=b""):
    align = channels * bits // 8
    body = struct.pack("<HHIIHH", fmt_code, channels, rate, (rate * align) & 0xFFFFFFFF, align & 0xFFFF, bits) + extra
    return chunk(b"fmt ", body, size)


def extensible(guid, channels=1, bits=16):
    extra = struct.pack("<HHI", 22, bits, 4) + guid
    return fmt(0xFFFE, channels, 8000, bits, extra=extra)


def riff(*chunks, form=b"WAVE", tag=b"RIFF"):
    body = form + b"".join(chunks)
    return tag + struct.pack("<I", len(body)) + body


def samples16(n):
    return b"".join(struct.pack("<h", (i * 977) % 65536 - 32768) for i in range(n))


def main():
    rng = random.Random(20261214)
    good = riff(fmt(), chunk(b"data", samples16(10)))
    cases = [
        ("empty", b"", None),
        ("riff_only", riff(), None),
        ("truncated_at_4", good[:4], None),
        ("truncated_at_20", good[:20], None),
        ("truncated_in_fmt", good[:30], None),
        ("truncated_chunk_header", riff(fmt(), b"LIS"), None),
        ("random_bytes", bytes(rng.randrange(256) for _ in range(512)), None),
        ("random_after_riff", riff(bytes(rng.randrange(256) for _ in range(512))), None),
        ("rifx_big_endian", riff(fmt(), chunk(b"data", samples16(4)), tag=b"RIFX"), None),
        ("not_wave_form", riff(fmt(), chunk(b"data", samples16(4)), form=b"AVI "), None),
        ("no_fmt", riff(chunk(b"data", samples16(4))), None),
        ("no_data", riff(fmt()), None),
        ("data_before_fmt", riff(chunk(b"data", samples16(4)), fmt()), None),
        ("fmt_too_short", riff(fmt(size=14), chunk(b"data", samples16(4))), None),
        ("fmt_size_huge", riff(fmt(size=0xFFFFFFF0), chunk(b"data", samples16(4))), None),
        ("list_size_huge", riff(fmt(), chunk(b"LIST", b"INFO", size=0xFFFFFFFF),
                                chunk(b"data", samples16(4))), None),
        ("list_size_past_end", riff(fmt(), chunk(b"LIST", b"INFO", size=1000),
                                    chunk(b"data", samples16(4))), None),
        ("zero_channels", riff(fmt(channels=0), chunk(b"data", samples16(4))), None),
        ("three_channels", riff(fmt(channels=3), chunk(b"data", samples16(6))), None),
        ("channels_65535", riff(fmt(channels=65535, bits=8), chunk(b"data", samples16(6))), None),
        ("bits_24", riff(fmt(bits=24), chunk(b"data", samples16(6))), None),
        ("bits_0", riff(fmt(bits=0), chunk(b"data", samples16(6))), None),
        ("bits_12", riff(fmt(bits=12), chunk(b"data", samples16(6))), None),
        ("rate_0", riff(fmt(rate=0), chunk(b"data", samples16(4))), None),
        ("rate_too_large", riff(fmt(rate=0x80000000), chunk(b"data", samples16(4))), None),
        ("format_alaw", riff(fmt(6, bits=8), chunk(b"data", bytes(8))), None),
        ("format_float", riff(fmt(3, bits=32), chunk(b"data", bytes(16))), None),
        ("extensible_short", riff(fmt(0xFFFE, size=18, extra=b"\0\0"), chunk(b"data", samples16(4))), None),
        ("extensible_float", riff(extensible(FLOAT_GUID, bits=32), chunk(b"data", bytes(16))), None),
        # Accepted, read only as far as the data is valid.
        ("header_only", riff(fmt(), chunk(b"data", b"")), 0),
        ("data_size_huge", riff(fmt(), chunk(b"data", samples16(10), size=0xFFFFFFFF)), 10),
        ("data_size_zero", riff(fmt(), chunk(b"data", samples16(10), size=0)), 10),
        ("data_odd_bytes_16bit", riff(fmt(), chunk(b"data", samples16(4)[:7])), 3),
        ("stereo_partial_frame", riff(fmt(channels=2), chunk(b"data", samples16(5))), 2),
        ("riff_size_zero", good[:4] + b"\0\0\0\0" + good[8:], 10),
        ("many_empty_chunks", riff(fmt(), b"".join(chunk(b"JUNK", b"") for _ in range(2000)),
                                   chunk(b"data", samples16(3))), 3),
        ("extensible_pcm_stereo", riff(extensible(PCM_GUID, channels=2), chunk(b"data", samples16(8))), 4),
        ("eight_bit_odd", riff(fmt(bits=8), chunk(b"data", bytes(range(120, 129))),
                               chunk(b"LIST", b"INFO")), 9),
    ]
    names = set()
    with open(os.path.join(HERE, "expected.txt"), "w") as manifest:
        for name, data, frames in cases:
            assert name not in names
            names.add(name)
            with open(os.path.join(HERE, name + ".wav"), "wb") as f:
                f.write(data)
            manifest.write(f"{name}.wav {'refuse' if frames is None else f'accept {frames}'}\n")


if __name__ == "__main__":
    main()
