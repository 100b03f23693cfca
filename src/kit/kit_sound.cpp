// Sounds: WAV files decoded once into 16-bit stereo at 44100 Hz and played
// through the platform half; a normal play blocks for the sound's length.
#include <SDL.h>

#include <cstring>

#include "kit/kit.h"
#include "kit/kit_state.h"

using kit::state;

namespace kit {

void ReleaseSounds() { state.sounds.clear(); }

int SoundLengthMs(int handle) {
    auto found = state.sounds.find(handle);
    if (found == state.sounds.end()) return -1;
    long long frames = found->second.frames;
    return static_cast<int>((frames * 1000 + SoundRate - 1) / SoundRate);
}

}  // namespace kit

// The buffer count and union handle are accepted as given: one decoded copy
// serves every play.
int LoadSoundMem(const char* file, int /*bufferNum*/, int /*unionHandle*/) {
    if (!file) return -1;
    SDL_AudioSpec source;
    Uint8* data = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(file, &source, &data, &length)) return -1;
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, source.format, source.channels, source.freq, AUDIO_S16SYS, 2, kit::SoundRate) < 0) {
        SDL_FreeWAV(data);
        return -1;
    }
    // A file with no samples is a sound of no length, not a failure.
    kit::Sound sound;
    if (length > 0) {
        std::vector<Uint8> buffer(static_cast<size_t>(length) * (cvt.len_mult > 0 ? cvt.len_mult : 1));
        std::memcpy(buffer.data(), data, length);
        SDL_FreeWAV(data);
        data = nullptr;
        cvt.buf = buffer.data();
        cvt.len = static_cast<int>(length);
        if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) return -1;
        int bytes = cvt.needed ? cvt.len_cvt : cvt.len;
        sound.frames = bytes / 4;
        sound.samples.resize(static_cast<size_t>(sound.frames) * 2);
        if (sound.frames > 0) std::memcpy(sound.samples.data(), buffer.data(), static_cast<size_t>(sound.frames) * 4);
    }
    SDL_FreeWAV(data);
    int handle = state.nextSound++;
    state.sounds[handle] = std::move(sound);
    return handle;
}

int CheckSoundDevice() { return kit::PlatformSoundDevice() ? 1 : 0; }

int DeleteSoundMem(int sound, int /*logOutFlag*/) { return state.sounds.erase(sound) ? 0 : -1; }

// A normal play returns when the sound has played, pumping messages; it
// stops early only when the window is gone. Without an audio device the
// wait still lasts the sound's length.
int PlaySoundMem(int sound, int playType, int /*topPositionFlag*/) {
    auto found = state.sounds.find(sound);
    if (found == state.sounds.end()) return -1;
    const int start = kit::PlatformNow();
    const int length = kit::SoundLengthMs(sound);
    if (!state.soundMute) kit::PlatformStartSound(sound, playType, found->second.samples.data(), found->second.frames);
    if (playType != DX_PLAYTYPE_NORMAL) return 0;
    for (int left = length; left > 0; left = length - (kit::PlatformNow() - start)) {
        if (ProcessMessage() != 0) break;
        kit::PlatformWait(left);
    }
    return 0;
}
