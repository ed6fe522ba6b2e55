#!/usr/bin/env python3
"""Writes the small seed corpus of every fuzz target into corpus/<target>/.

The seeds are committed; run this again only to change them. Each seed is
laid out the way its target takes the fuzzer's bytes apart."""
import os
import random
import shutil
import struct
import subprocess
import tempfile
import wave

HERE = os.path.dirname(os.path.abspath(__file__))


def put(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def blob(rate, amount):
    return struct.pack("<ff", rate, amount)


NAN = float("nan")
INF = float("inf")

# A stream's fault byte: 1 failing calls (u32 bit mask follows), 2 lying
# length (index follows), 4 count limit (0..8 follows), 8 count added (int8
# follows), 0x10 count unwritten, 0x20 start in the middle.
STREAMS = {
    "clean": b"\x00",
    "short_reads": b"\x04\x03",
    "first_seek_fails": b"\x01\x01\x00\x00\x00",
    "tell_fails": b"\x01\x02\x00\x00\x00",
    "length_lies_plus8": b"\x02\x02",
    "length_lies_huge": b"\x02\x04",
    "count_unwritten": b"\x10",
    "count_overstated": b"\x08\x04",
    "starts_in_middle": b"\x20",
}
BLOBS = {
    "default": blob(3.0, 0.0),
    "set": blob(7.25, 1.5),
    "clamped": blob(0.5, 5.0),
    "infinite": blob(INF, -INF),
    "nan": blob(NAN, 1.0),
    "short": b"\x00\x00\x40\x40",
    "long": blob(3.0, 0.0) * 2,
    "empty": b"",
}


def state_seeds():
    for stream_name, stream in STREAMS.items():
        for blob_name in ("default", "set") if stream_name != "clean" else BLOBS:
            content = stream + BLOBS[blob_name]
            # processor: prepared?, faulty save?, then the stream
            put("processor_state", f"{stream_name}_{blob_name}", b"\x01\x00" + content)
            put("controller_state", f"{stream_name}_{blob_name}", content)
    put("processor_state", "faulty_save_short_write", b"\x00\x01\x04\x04" + BLOBS["set"])


def value_text_seeds():
    texts = ["3.16", "-0.5", "10", "0", "1.99", "12345678901234567890.123", "abc", "", "2.5x", "-", ".5",
             "9" * 400, "1.000000000000000000001"]
    for i, t in enumerate(texts):
        put("value_text", f"text_{i:02d}", b"\x00" + t.encode("utf-16-le"))
    values = [0.0, 1.0, 0.5, 0.4771212547196623, -0.0, -1.0, 2.0, NAN, INF, -INF, 1e300, 5e-324, 1e22 / 2]
    for i, v in enumerate(values):
        put("value_text", f"value_{i:02d}", b"\x01" + struct.pack("<d", v))


def automation_seeds():
    files = {
        "samples": "0 Rate 5\n48000 Amount 1.5\n",
        "seconds": "# a comment\n0.5s rate 2\n1s AMOUNT 0.25\t# trailing\n",
        "ids": "100 0x6840F1E0 7\n200 1749086688 3\n300 0x38F50098 2\n",
        "unordered": "9600 Rate 4\n0 Rate 1\n9600 Rate 6\n",
        "bad_time": "1.5 Rate 3\n",
        "bad_value": "0 Rate fast\n",
        "out_of_range": "0 Amount 3\n",
        "blank_and_tabs": "\n\t\n  0\tRate\t10  \n",
    }
    for name, text in files.items():
        put("automation_file", name, text.encode())


def audio_seeds():
    with tempfile.TemporaryDirectory() as tmp:
        mono = os.path.join(tmp, "mono16.wav")
        with wave.open(mono, "wb") as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(48000)
            w.writeframes(b"".join(struct.pack("<h", (i * 2311) % 65536 - 32768) for i in range(32)))
        stereo = os.path.join(tmp, "stereo8.wav")
        with wave.open(stereo, "wb") as w:
            w.setnchannels(2)
            w.setsampwidth(1)
            w.setframerate(44100)
            w.writeframes(bytes((i * 37) % 256 for i in range(64)))
        for path in (mono, stereo):
            with open(path, "rb") as f:
                put("audio_file", os.path.basename(path), f.read())
        # Other containers and encodings, if ffmpeg is there to make them.
        if shutil.which("ffmpeg"):
            for name, args in {"mono.aiff": [], "mono.flac": [], "float.wav": ["-c:a", "pcm_f32le"],
                               "mono24.wav": ["-c:a", "pcm_s24le"]}.items():
                out = os.path.join(tmp, name)
                subprocess.run(["ffmpeg", "-v", "quiet", "-y", "-i", mono, *args, out], check=True)
                with open(out, "rb") as f:
                    put("audio_file", name, f.read())
        # A header that claims more frames than the file holds.
        with open(mono, "rb") as f:
            data = bytearray(f.read())
        struct.pack_into("<I", data, 40, 0x7FFFFFF0)
        put("audio_file", "claims_more_frames.wav", bytes(data))
        put("audio_file", "truncated_header.wav", bytes(data[:30]))


def process_seeds():
    rng = random.Random(7)
    # rate pick, escape byte, input bus on, output bus on, then blocks
    put("process", "plain_blocks", bytes([0, 0, 1, 1]) + bytes([0, 1, 1, 1, 1, 0, 15]) * 4)
    put("process", "silent_inactive", bytes([0, 0, 0, 1]) + bytes([0, 1, 1, 1, 1, 0, 15]) * 2)
    put("process", "refused_rate", bytes([11, 0, 1, 1]) + bytes([0, 1, 1, 1, 1, 0]))
    for i in range(6):
        put("process", f"random_{i}", bytes(rng.randrange(256) for _ in range(96)))


def preset_seeds():
    # A preset whose 'Info' chunk is a quarter megabyte of the markup's pieces,
    # in two long stretches that never close: element openings without their
    # '>', then references without their ';'. Mutations of it stay large,
    # where a parser that looks at bytes more than once is slow. The other
    # seeds of this target are files as hosts wrote them, kept as they are.
    rng = random.Random(23)
    openings = ["<Attribute ", " id", '="', "'", " value", "&amp", "&"]
    references = ["&", "&&", "&#x41", "&amp", "&lt", " "]
    info = "".join(rng.choice(openings) for _ in range(90000))[: 384 * 1024] + ">"
    info += "".join(rng.choice(references) for _ in range(150000))[: 128 * 1024] + ";"
    comp = blob(3.0, 1.0)
    header = b"VST3" + struct.pack("<i", 1) + b"DBB69834070348D28F1698C599CCBB0D"
    info_at = 48 + len(comp)
    list_at = info_at + len(info)
    entries = b"Comp" + struct.pack("<qq", 48, len(comp)) + b"Info" + struct.pack("<qq", info_at, len(info))
    data = header + struct.pack("<q", list_at) + comp + info.encode() + b"List" + struct.pack("<i", 2) + entries
    put("vstpreset", "large_info", data)


if __name__ == "__main__":
    for target in ("processor_state", "controller_state", "value_text", "automation_file", "audio_file", "process"):
        shutil.rmtree(os.path.join(HERE, "corpus", target), ignore_errors=True)
    preset_seeds()
    state_seeds()
    value_text_seeds()
    automation_seeds()
    audio_seeds()
    process_seeds()
