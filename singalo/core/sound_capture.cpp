/*
 * Implements WaveInput over SDL2's queued capture. open() initialises SDL's audio subsystem and
 * opens the default capture device paused, start() clears its queue and unpauses it, and
 * available() and take() read that queue in 16-bit samples. initialised_ tracks the subsystem
 * apart from device_, so each SDL_InitSubSystem is matched by one SDL_QuitSubSystem, even when
 * opening the device fails. close() undoes each step only when it was done, so it may be repeated.
 */
#include "singalo/core/sound_capture.h"

#include <SDL.h>

#include <algorithm>
#include <array>

namespace qb::singalo {

namespace {

class SdlWaveInput final : public WaveInput {
public:
    ~SdlWaveInput() override { close(); }

    bool open() override {
        // Reopening first releases any earlier device and subsystem reference.
        close();
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        initialised_ = true;
        SDL_AudioSpec want{};
        want.freq = kCaptureRate;
        want.format = AUDIO_S16SYS;
        want.channels = 1;
        want.samples = 512;
        want.callback = nullptr;  // queued: SDL_DequeueAudio
        SDL_AudioSpec have{};
        // No changes allowed: SDL converts from whatever the server gives.
        device_ = SDL_OpenAudioDevice(nullptr, 1, &want, &have, 0);
        if (device_ == 0) {
            // The subsystem reference from above is returned before reporting failure.
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            initialised_ = false;
            return false;
        }
        return true;
    }

    bool start() override {
        if (device_ == 0) return false;
        // Dropping whatever is queued means the first samples taken are recorded after this start.
        SDL_ClearQueuedAudio(device_);
        SDL_PauseAudioDevice(device_, 0);
        return SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_PLAYING;
    }

    int available() override {
        if (device_ == 0) return 0;
        // SDL reports bytes; dividing by two bytes per sample gives samples.
        return static_cast<int>(SDL_GetQueuedAudioSize(device_) / sizeof(std::int16_t));
    }

    int take(std::int16_t* out, int n) override {
        if (device_ == 0 || n <= 0) return 0;
        if (out != nullptr)
            return static_cast<int>(SDL_DequeueAudio(device_, out, static_cast<Uint32>(n) * sizeof(std::int16_t)) /
                                    sizeof(std::int16_t));
        // With no destination, samples are dequeued into a scratch buffer, at most 4096 at a time,
        // and discarded. The loop stops early once SDL returns fewer than asked, because the queue
        // is then empty.
        std::array<std::int16_t, 4096> scratch{};
        int taken = 0;
        while (taken < n) {
            const int chunk = std::min(n - taken, static_cast<int>(scratch.size()));
            const int got = static_cast<int>(
                SDL_DequeueAudio(device_, scratch.data(), static_cast<Uint32>(chunk) * sizeof(std::int16_t)) /
                sizeof(std::int16_t));
            taken += got;
            if (got < chunk) break;
        }
        return taken;
    }

    void close() override {
        if (device_ != 0) {
            // The device is paused before closing, so capture has stopped when it is closed.
            SDL_PauseAudioDevice(device_, 1);
            SDL_CloseAudioDevice(device_);
            device_ = 0;
        }
        if (initialised_) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            initialised_ = false;
        }
    }

    bool isOpen() const override { return device_ != 0; }

private:
    SDL_AudioDeviceID device_ = 0;
    bool initialised_ = false;
};

}  // namespace

std::unique_ptr<WaveInput> makeSdlWaveInput() { return std::make_unique<SdlWaveInput>(); }

}  // namespace qb::singalo
