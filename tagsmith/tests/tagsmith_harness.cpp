#include "tagsmith/tests/tagsmith_harness.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

#include <jpeglib.h>

#include "platform/audio/testing/lame.h"
#include "platform/audio/testing/wav_writer.h"
#include "platform/testing/temp_home.h"

namespace qb::tagsmith::testing {

namespace {
std::string freshHome() { return qb::testing::makeTempDir("tagsmith"); }
}  // namespace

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
    program.start(args);
}

Tagsmith::~Tagsmith() = default;

void Tagsmith::standIn(const std::string& name, const std::string& script) {
    const std::string path = bin + "/" + name;
    {
        std::ofstream out(path);
        out << "#!/bin/sh\n" << script;
    }
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

const Bytes& lameSound(int kbit) {
    static std::map<int, Bytes> cache;
    auto it = cache.find(kbit);
    if (it != cache.end()) return it->second;
    const std::string dir = qb::testing::makeTempDir("lame");
    const std::string wav = dir + "/tone.wav", mp3 = dir + "/tone.mp3";
    audiotest::writeWav(wav, audiotest::sine(440, 0.3, 1.0));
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
    const std::int64_t lead = rate / 2, body = static_cast<std::int64_t>(seconds * rate);
    audiotest::writeWav(path, audiotest::makeSignal(rate, 2, lead + body + lead, [&](std::int64_t i, int) {
                            if (i < lead || i >= lead + body) return 0.0f;
                            return static_cast<float>(0.3 * std::sin(2 * 3.14159265358979 * 440.0 * double(i) / rate));
                        }));
    return path;
}

Bytes jpegPicture(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = static_cast<JDIMENSION>(w);
    c.image_height = static_cast<JDIMENSION>(h);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 95, TRUE);
    jpeg_start_compress(&c, TRUE);
    std::vector<unsigned char> row(static_cast<std::size_t>(w) * 3);
    for (int x = 0; x < w; ++x) row[3 * x] = r, row[3 * x + 1] = g, row[3 * x + 2] = b;
    while (c.next_scanline < c.image_height) {
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&c, &p, 1);
    }
    jpeg_finish_compress(&c);
    Bytes result(out, out + size);
    jpeg_destroy_compress(&c);
    std::free(out);
    return result;
}

}  // namespace qb::tagsmith::testing
