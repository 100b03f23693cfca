#!/usr/bin/env python3
"""The page's copy of a sound: a 16-bit PCM WAV file written again as IMA
ADPCM, four bits a sample instead of sixteen, which the kit's WAV reader
(SDL_LoadWAV) decodes as it loads it. A quarter of the bytes on the wire; the
notice sound, short and loud, sounds the same.

    tools/web_sound.py IN.wav OUT.wav"""

import struct
import sys
import wave

STEPS = [7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 19, 21, 23, 25, 28, 31, 34, 37, 41, 45, 50, 55, 60, 66, 73, 80, 88,
         97, 107, 118, 130, 143, 157, 173, 190, 209, 230, 253, 279, 307, 337, 371, 408, 449, 494, 544, 598, 658,
         724, 796, 876, 963, 1060, 1166, 1282, 1411, 1552, 1707, 1878, 2066, 2272, 2499, 2749, 3024, 3327, 3660,
         4026, 4428, 4871, 5358, 5894, 6484, 7132, 7845, 8630, 9493, 10442, 11487, 12635, 13899, 15289, 16818,
         18500, 20350, 22385, 24623, 27086, 29794, 32767]
INDEX_CHANGE = [-1, -1, -1, -1, 2, 4, 6, 8] * 2
LONGEST_BLOCK = 2048


class Channel:
    def __init__(self):
        self.predicted, self.index = 0, 0

    def encode(self, sample):
        """The 4-bit code of `sample`; the state moves as the decoder's will."""
        step = STEPS[self.index]
        difference = sample - self.predicted
        code = 8 if difference < 0 else 0
        difference = abs(difference)
        part = step
        for bit in (4, 2, 1):
            if difference >= part:
                code |= bit
                difference -= part
            part >>= 1
        change = step >> 3
        if code & 4:
            change += step
        if code & 2:
            change += step >> 1
        if code & 1:
            change += step >> 2
        self.predicted += -change if code & 8 else change
        self.predicted = max(-32768, min(32767, self.predicted))
        self.index = max(0, min(88, self.index + INDEX_CHANGE[code]))
        return code


def block_frames(frames):
    """Frames per block: a block of 4 bytes per channel of header and whole
    groups of 8 samples; where one divides the sound exactly, the last block
    is whole too and the sound keeps its length to the frame."""
    fitting = [n for n in range(9, LONGEST_BLOCK, 8) if frames % n == 0]
    return max(fitting) if fitting else 1017


def encode(samples, channels, frames):
    per_block = block_frames(frames)
    state = [Channel() for _ in range(channels)]
    out = bytearray()
    blocks = -(-frames // per_block)
    for block in range(blocks):
        first = block * per_block
        frame_of = lambda i: min(first + i, frames - 1)  # a short last block repeats the last frame
        for c in range(channels):
            state[c].predicted = samples[frame_of(0) * channels + c]
            out += struct.pack("<hBB", state[c].predicted, state[c].index, 0)
        for group in range(1, per_block, 8):
            for c in range(channels):
                codes = [state[c].encode(samples[frame_of(group + k) * channels + c]) for k in range(8)]
                out += bytes(codes[k] | codes[k + 1] << 4 for k in range(0, 8, 2))
    return out, per_block, blocks


def main():
    source, target = sys.argv[1], sys.argv[2]
    with wave.open(source) as w:
        channels, rate, width, frames = w.getnchannels(), w.getframerate(), w.getsampwidth(), w.getnframes()
        data = w.readframes(frames)
    if width != 2:
        sys.exit("%s: not 16-bit PCM" % source)
    samples = struct.unpack("<%dh" % (frames * channels), data)
    body, per_block, blocks = encode(samples, channels, frames)
    align = 4 * channels + (per_block - 1) // 2 * channels
    fmt = struct.pack("<HHIIHHHH", 0x11, channels, rate, rate * align // per_block, align, 4, 2, per_block)
    fact = struct.pack("<I", min(frames, blocks * per_block))
    chunks = b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"fact" + struct.pack("<I", 4) + fact
    chunks += b"data" + struct.pack("<I", len(body)) + bytes(body)
    with open(target, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 4 + len(chunks)) + b"WAVE" + chunks)


if __name__ == "__main__":
    main()
