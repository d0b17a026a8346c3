#pragma once
// The demo library a newcomer starts with: when the music folder holds no
// MP3 or WAV file at all, "Quillbrook Demo" is made in it with a dozen
// generated titles in genre folders, encoded with their tags by `lame`.
//
// Layout (below <music>/Quillbrook Demo):
//   Pop/01_Anna_Berg_-_Sommerwind.mp3, ... Pop/_Charts/..., Elektro/...,
//   Lounge/... (one title with a companion ".ini" naming a video beside it),
//   Ambient/..., and "Liesmich.txt".
// The titles are made in a hidden folder beside it and moved into place in
// one rename at the end, so an interrupted run leaves no half library that
// would count as music the next time.

#include <functional>
#include <string>

namespace qb::demo {

inline constexpr const char* kDemoFolderName = "Quillbrook Demo";

// True when a regular file whose name ends in ".mp3" or ".wav" (any case)
// lies in folder or below it. Folders starting with "." are not entered
// (the library scan does not enter them either); links are followed, each
// folder is walked once.
bool holdsMusic(const std::string& folder);

struct DemoResult {
    enum class Outcome { Created, HadMusic, Failed } outcome = Outcome::Failed;
    std::string folder;  // the demo folder (when created)
    int titles = 0;
    std::string error;  // what failed (Failed)
};

// Makes the demo library in musicFolder (created if missing) unless that
// holds music already; "lame" and "ffmpeg" are taken from PATH. jobs:
// encoder runs at the same time (the titles are synthesised meanwhile).
// progress, when given, is called after each encoded title with the number
// done and the number there will be (the dozen and the karaoke songs).
using DemoProgress = std::function<void(int done, int total)>;
DemoResult makeDemoLibrary(const std::string& musicFolder, int jobs, const DemoProgress& progress = {});

}  // namespace qb::demo
