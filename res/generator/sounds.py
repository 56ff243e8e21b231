"""The theme's sounds, synthesised: a short key click and a quiet looping
background pad (encoded to MP3 with lame, or ffmpeg when lame is missing)."""
import math
import os
import shutil
import struct
import subprocess
import tempfile
import wave

RATE = 44100


def write_wav(path, samples, channels=1):
    with wave.open(path, "wb") as w:
        w.setnchannels(channels)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", max(-32767, min(32767, int(s)))) for s in samples))


def click():
    # A soft "tick": a 2.4 kHz tone with a fast exponential decay, 40 ms.
    n = int(RATE * 0.04)
    return [9000 * math.exp(-i / (RATE * 0.006)) * math.sin(2 * math.pi * 2400 * i / RATE) for i in range(n)]


def pad():
    # Eight seconds of a slow chord (A minor add9) with a gentle swell, so
    # the loop point is silent-to-silent and never clicks.
    seconds = 8
    n = RATE * seconds
    notes = [220.0, 261.63, 329.63, 493.88]
    out = []
    for i in range(n):
        t = i / RATE
        env = math.sin(math.pi * t / seconds) ** 2
        s = sum(math.sin(2 * math.pi * f * t + k) * (0.6 if k else 1.0) for k, f in enumerate(notes))
        out.append(1800 * env * s)
    return out


def encode_mp3(wav, mp3):
    if shutil.which("lame"):
        cmd = ["lame", "--quiet", "-b", "96", wav, mp3]
    elif shutil.which("ffmpeg"):
        cmd = ["ffmpeg", "-loglevel", "error", "-y", "-i", wav, "-b:a", "96k", mp3]
    else:
        print("no MP3 encoder (lame): the built-in theme has no background music")
        return
    subprocess.run(cmd, check=True)


def make_all(out):
    write_wav(os.path.join(out, "click.wav"), click())
    mp3 = os.path.join(out, "bgm.mp3")
    if not os.path.exists(mp3):
        with tempfile.TemporaryDirectory() as tmp:
            wav = os.path.join(tmp, "bgm.wav")
            write_wav(wav, pad())
            encode_mp3(wav, mp3)
