#pragma once
// The deck audio engine of Tonello and Tonello_Preview: streams opened from
// files, played, paused, stopped and positioned byte-exactly, each with its
// own volume and peaking equalizer bands, mixed as floating point and played
// on one of the machine's output devices.
//
// All calls come from the user-interface thread; the output's audio thread
// only mixes (see mixer.h).
//
// Units: "bytes" are bytes of the decoded 16-bit stereo form at 44,100 Hz
// (4 per frame), so byte and second conversions are exact. Handles are 32-bit,
// 0 means none; stream and band handles are never equal, and a handle is not
// given out again while the engine lives (until the counter wraps).

#include "platform/audio/eq_band.h"
#include "platform/audio/voice.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qb {

class AudioOutput;
class DecodeWorker;
class Mixer;

using StreamHandle = std::uint32_t;
using FxHandle = std::uint32_t;

// Flags of DeviceInfo: the values the programs test for.
inline constexpr std::uint32_t kDeviceEnabled = 0x1;
inline constexpr std::uint32_t kDeviceDefault = 0x2;
inline constexpr std::uint32_t kDeviceInitialised = 0x4;
inline constexpr std::uint32_t kDeviceTypeSpeakers = 0x02000000;  // type bits: an output for listening

struct DeviceInfo {
    std::string name;
    std::uint32_t flags = 0;
};

// Gain of a 16-bit channel volume of the wave-output kind (0 silent ..
// 65535 full, linear), for setOutputGain.
inline float waveVolumeGain(std::uint32_t channelVolume) {
    return static_cast<float>(channelVolume > 65535 ? 65535 : channelVolume) / 65535.0f;
}

class AudioEngine {
public:
    static constexpr int kSampleRate = 44100;

    explicit AudioEngine(std::unique_ptr<AudioOutput> output);
    ~AudioEngine();  // releases every device and stream
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    // --- devices ---
    // Open device (-1 = default output, 1.. = outputDeviceCount()
    // devices) at freq (only 44,100 is offered). It becomes the current device,
    // on which new streams play. False when it cannot be opened, is open
    // already, or freq is another rate.
    bool init(int device, int freq = kSampleRate);
    // The name and flags of device 1..outputDeviceCount();
    // false for any other number.
    bool deviceInfo(int device, DeviceInfo& info) const;
    // Number of output devices (the highest valid device number).
    int outputDeviceCount() const;
    // Release the device initialised last (that is still open) and
    // every stream on it; the device opened before it becomes current again.
    // False when no device is open.
    bool free();

    // --- streams ---
    // Open the file (MP3 or WAV by content; other rates converted to
    // 44,100 Hz). 0 when no device is open or the file cannot be opened or
    // holds nothing playable. Returns at once with the exact length: the
    // file is opened and indexed here, once, and the decoding worker
    // (decode_worker.h) decodes (and resamples) it while it waits and plays,
    // from the position it is set to first.
    StreamHandle createStream(const std::string& path);
    // Streams whose decoding is not finished yet (benchmarks, tests).
    std::size_t decodingStreams() const;
    // Freed streams still kept in the mix for their fade-out (tests).
    std::size_t fadingStreams() const;
    // Release the stream and its bands. The handle is invalid at once; a
    // stream that is heard fades out over Voice::kRampFrames (no click) and
    // the decoding worker lets its sound go once the fade is rendered.
    bool freeStream(StreamHandle h);
    // Play from the current position.
    bool play(StreamHandle h);
    // Silent at once; the position stays.
    bool stop(StreamHandle h);
    // Pause; false when the stream is not playing.
    bool pause(StreamHandle h);
    // Playing, paused or stopped; a stream that reached its end is Stopped,
    // also where its file ended early (it got shorter after it was opened:
    // the length stays, the position stops there).
    StreamState state(StreamHandle h) const;

    // The length in bytes; -1 for an unknown handle.
    std::int64_t lengthBytes(StreamHandle h) const;
    // The position in bytes; -1 for an unknown handle.
    std::int64_t positionBytes(StreamHandle h) const;
    // Continue from pos (rounded down to a
    // whole frame). False when pos is outside 0..length.
    bool setPositionBytes(StreamHandle h, std::int64_t pos);
    // Bytes of the stream as seconds; -1 for an unknown handle.
    double bytesToSeconds(StreamHandle h, std::int64_t bytes) const;
    // Seconds as bytes of the stream, whole frames (a value a hair below a frame
    // boundary, as a round trip through seconds gives, counts as on it);
    // negative or not-a-number seconds give 0; -1 for an unknown handle.
    std::int64_t secondsToBytes(StreamHandle h, double seconds) const;
    // The stream's volume: 0.0 silent .. 1.0 full, clamped;
    // heard within 5 ms, ramped so that it does not click.
    bool setVolume(StreamHandle h, float volume);
    // The stream's volume; -1 for an unknown handle.
    float volume(StreamHandle h) const;
    // The title's own gain on top of the volume, linear 0..16 (clamped),
    // ramped like the volume; false for an unknown handle or not a number.
    bool setLevelGain(StreamHandle h, float gain);
    // The title's own gain; -1 for an unknown handle.
    float levelGain(StreamHandle h) const;

    // --- equalizer ---
    // Add a peaking equalizer band to the stream. 0 when the
    // stream is unknown, the band is out of range (see peaking_filter.h) or
    // the stream has Voice::kMaxBands bands already.
    FxHandle addEqBand(StreamHandle h, const EqBandParams& params = {});
    // The parameters of a band; false for an unknown handle.
    bool eqBand(FxHandle fx, EqBandParams& params) const;
    // Change a band, heard from the next mixed block on. False (and
    // nothing changes) for an unknown handle or a band out of range.
    bool setEqBand(FxHandle fx, const EqBandParams& params);

    // --- program output ---
    // The program's own output gain on top of the mix, per channel, linear
    // 0..1 (the wave output volume of the program), for every device.
    void setOutputGain(float left, float right);
    float outputGainLeft() const { return gainL_; }
    float outputGainRight() const { return gainR_; }

private:
    struct Device {
        int requested;  // as passed to init (-1 or a number)
        int number;     // resolved device number, 0 when the default is unknown
        std::unique_ptr<Mixer> mixer;
    };
    struct Stream {
        Voice* voice;
        Mixer* mixer;
        std::vector<FxHandle> bands;
    };
    struct Band {
        StreamHandle stream;
        int index;
    };
    std::uint32_t newHandle();
    Voice* voiceOf(StreamHandle h) const;
    void dropStream(std::map<StreamHandle, Stream>::iterator it);

    std::unique_ptr<AudioOutput> output_;
    std::unique_ptr<DecodeWorker> worker_;  // made with the first stream it decodes
    std::vector<Device> devices_;
    std::map<StreamHandle, Stream> streams_;
    std::map<FxHandle, Band> bands_;
    std::uint32_t next_ = 1;
    float gainL_ = 1.0f, gainR_ = 1.0f;
};

}  // namespace qb
