#pragma once
// Small test videos and sounds made with ffmpeg's test sources into a
// folder, for tests that play through the real player.

#include <string>

namespace qb::testing {

// A test picture with a tone: seconds long, width × height at 25 frames per
// second, in the container of the file name's extension (".mp4", ".mkv",
// ".mpg"; ".mp3" makes sound only; ".h264" a raw H.264 stream of pictures
// only, which tells no length). Returns the path; empty when ffmpeg failed.
std::string makeTestMedia(const std::string& folder, const std::string& name, int seconds, int width = 320,
                          int height = 180);

}  // namespace qb::testing
