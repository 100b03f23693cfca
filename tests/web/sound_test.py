"""The page's copy of the sound (tools/web_sound.py): SDL_LoadWAV, as the kit
reads it, decodes it to as many frames as the original's, close to them."""

import ctypes
import math
import os
import struct
import subprocess
import sys
import tempfile
import wave

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")


class AudioSpec(ctypes.Structure):
    _fields_ = [("freq", ctypes.c_int), ("format", ctypes.c_uint16), ("channels", ctypes.c_uint8),
                ("silence", ctypes.c_uint8), ("samples", ctypes.c_uint16), ("padding", ctypes.c_uint16),
                ("size", ctypes.c_uint32), ("callback", ctypes.c_void_p), ("userdata", ctypes.c_void_p)]


def load_with_sdl(path):
    sdl = ctypes.CDLL("libSDL2-2.0.so.0")
    sdl.SDL_RWFromFile.restype = ctypes.c_void_p
    sdl.SDL_RWFromFile.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
    sdl.SDL_LoadWAV_RW.restype = ctypes.c_void_p
    sdl.SDL_LoadWAV_RW.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.POINTER(AudioSpec),
                                   ctypes.POINTER(ctypes.POINTER(ctypes.c_uint8)), ctypes.POINTER(ctypes.c_uint32)]
    sdl.SDL_GetError.restype = ctypes.c_char_p
    audio, data, length = AudioSpec(), ctypes.POINTER(ctypes.c_uint8)(), ctypes.c_uint32()
    loaded = sdl.SDL_LoadWAV_RW(sdl.SDL_RWFromFile(path.encode(), b"rb"), 1, ctypes.byref(audio), ctypes.byref(data),
                                ctypes.byref(length))
    assert loaded, sdl.SDL_GetError()
    samples = struct.unpack("<%dh" % (length.value // 2), ctypes.string_at(data, length.value))
    sdl.SDL_FreeWAV(data)
    return audio, samples


def main():
    original = os.path.join(ROOT, "data", "oto.wav")
    with wave.open(original) as w:
        channels, rate, frames = w.getnchannels(), w.getframerate(), w.getnframes()
        expected = struct.unpack("<%dh" % (frames * channels), w.readframes(frames))
    with tempfile.TemporaryDirectory() as work:
        copy = os.path.join(work, "oto.wav")
        subprocess.run([sys.executable, os.path.join(ROOT, "tools", "web_sound.py"), original, copy], check=True)
        assert os.path.getsize(copy) < os.path.getsize(original) / 3.5, os.path.getsize(copy)
        audio, samples = load_with_sdl(copy)
    assert (audio.freq, audio.channels, audio.format) == (rate, channels, 0x8010), (audio.freq, audio.channels, audio.format)
    assert len(samples) == len(expected), (len(samples), len(expected))
    signal = sum(s * s for s in expected)
    noise = sum((a - b) ** 2 for a, b in zip(expected, samples))
    ratio = 10 * math.log10(signal / max(noise, 1))
    print("signal to noise: %.1f dB" % ratio)
    assert ratio > 30, ratio
    print("ok")


if __name__ == "__main__":
    main()
