/*
 * Builds the headless harness and the file helpers the tests share. The constructor fills one
 * Services record with every fake service before the program starts, so the program uses the
 * recording process runner until runPrograms switches to real processes. The free helpers write or
 * read raw bytes, gather the texts of message boxes, and make the WAV, MP3 and JPEG content that
 * tests load.
 */
#include "tagsmith/tests/tagsmith_harness.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

#include "platform/audio/testing/lame.h"
#include "platform/audio/testing/wav_writer.h"
#include "platform/media/testing/jpeg_writer.h"
#include "platform/testing/temp_home.h"

namespace qb::tagsmith::testing {

namespace {
std::string freshHome() { return qb::testing::makeTempDir("tagsmith"); }
}  // namespace

// Members are initialised in declaration order, not in the order of this list. bin is declared
// before system, so system gets the finished path. program only receives a reference to services
// here; the pointers in services are filled in the body below.
Tagsmith::Tagsmith(std::vector<std::string> args)
    : home(freshHome()), music(home + "/Musik"), bin(home + "/bin"), system(bin), services(), program(services) {
    std::filesystem::create_directories(bin);
    std::filesystem::create_directories(music);
    folders.setLocalAppData(home + "/data");
    folders.setMusic(music);
    folders.setCurrentDirectory(home);
    services.loop = &loop;
    services.settings = &settings;
    services.dialogs = &dialogs;
    services.processes = &processes;
    services.folders = &folders;
    // Started last, once every service pointer is set, so a file named in args is loaded with the
    // fake services already in place.
    program.start(args);
}

Tagsmith::~Tagsmith() = default;

void Tagsmith::standIn(const std::string& name, const std::string& script) {
    const std::string path = bin + "/" + name;
    {
        std::ofstream out(path);
        out << "#!/bin/sh\n" << script;
    }
    // owner_all replaces the file's permissions with read, write and execute for the owner only.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

const Bytes& lameSound(int kbit) {
    // Keyed by bitrate and kept for the whole process. std::map never moves its nodes, so
    // references returned earlier stay valid as entries are added.
    static std::map<int, Bytes> cache;
    auto it = cache.find(kbit);
    if (it != cache.end()) return it->second;
    const std::string dir = qb::testing::makeTempDir("lame");
    const std::string wav = dir + "/tone.wav", mp3 = dir + "/tone.mp3";
    audiotest::writeWav(wav, audiotest::sine(440, 0.3, 1.0));
    // When lame fails, an empty entry is created and returned. It stays in the cache, so later
    // calls with that bitrate also get empty bytes and do not run lame again.
    if (!audiotest::runLame({"--cbr", "-b", std::to_string(kbit)}, wav, mp3)) return cache[kbit];
    const auto raw = audiotest::readBytes(mp3);
    return cache[kbit] = Bytes(raw.begin(), raw.end());
}

std::string writeFile(const std::string& path, const Bytes& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

Bytes fileBytes(const std::string& path) {
    const auto raw = audiotest::readBytes(path);
    return Bytes(raw.begin(), raw.end());
}

std::string messages(const Tagsmith& t) {
    std::string all;
    for (const DialogCall& c : t.dialogs.calls())
        if (c.kind == DialogKind::Message) all += c.text + "\n";
    return all;
}

std::string quietWav(const std::string& path, double seconds, int rate) {
    // Example: rate 44100 and 2 seconds give lead 22050 and body 88200, so 132300 frames per
    // channel. Samples before lead, or from lead + body on, are zero.
    const std::int64_t lead = rate / 2, body = static_cast<std::int64_t>(seconds * rate);
    audiotest::writeWav(path, audiotest::makeSignal(rate, 2, lead + body + lead, [&](std::int64_t i, int) {
                            if (i < lead || i >= lead + body) return 0.0f;
                            return static_cast<float>(0.3 * std::sin(2 * 3.14159265358979 * 440.0 * double(i) / rate));
                        }));
    return path;
}

Bytes jpegPicture(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    const auto jpeg = mediatest::encodeJpeg(
        w, h,
        [&](int, int) {
            return std::array<unsigned char, 3>{r, g, b};
        },
        95);
    return Bytes(jpeg.begin(), jpeg.end());
}

}  // namespace qb::tagsmith::testing
