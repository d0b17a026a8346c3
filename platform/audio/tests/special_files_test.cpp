// The decoders and the engine meet every file of a music folder, FIFOs named
// like titles too.
#include "platform/audio/decode_file.h"
#include "platform/audio/decode_mp3.h"
#include "platform/audio/decode_wav.h"
#include "platform/audio/tests/engine_rig.h"
#include "platform/testing/fifo_probe.h"
#include "platform/testing/temp_home.h"

#include <gtest/gtest.h>

using namespace qb;

TEST(SpecialFiles, AFifoNamedLikeATitleIsRefusedAtOnce) {
    const std::string dir = qb::testing::makeTempDir("fifo");
    // Each case pairs a file name with one decoder: decodeFile under an .mp3 name, and decodeWav
    // and decodeMp3 under names of their own formats.
    struct Case {
        const char* name;
        bool (*decode)(const std::string&, Pcm&);
    };
    for (const Case& c : {Case{"any.mp3", decodeFile}, Case{"wav.wav", decodeWav}, Case{"mp3.mp3", decodeMp3}}) {
        Pcm pcm;
        // ok starts true, so only a decode call that really returns false passes the check below.
        bool ok = true;
        const std::string path = dir + "/" + c.name;
        EXPECT_TRUE(qb::testing::returnsBesideFifo(path, [&] { ok = c.decode(path, pcm); })) << c.name;
        EXPECT_FALSE(ok) << c.name;
    }
    Pcm pcm;
    // A character device is refused like a FIFO.
    EXPECT_FALSE(decodeFile("/dev/zero", pcm)) << "a device is no title";
}

TEST(SpecialFiles, AStreamOfAFifoIsRefusedAtOnce) {
    qb::audiotest::EngineRig rig;
    ASSERT_TRUE(rig.engine->init(-1));
    for (const char* name : {"title.mp3", "title.wav"}) {
        // h starts at 1, so only a createStream that really returns 0 passes the check below.
        StreamHandle h = 1;
        const std::string path = rig.path(name);
        EXPECT_TRUE(qb::testing::returnsBesideFifo(path, [&] { h = rig.engine->createStream(path); })) << name;
        EXPECT_EQ(h, 0u) << name;
    }
    EXPECT_EQ(rig.engine->createStream("/dev/zero"), 0u) << "a device is no title";
}
