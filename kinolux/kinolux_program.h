#pragma once
// Kinolux's one window and its start. The program's main and the tests both
// run Kinolux through this class; it ends when the window has closed.

#include <memory>
#include <string>
#include <vector>

#include "kinolux/video_form.h"

namespace qb::kinolux {

class KinoluxProgram {
public:
    KinoluxProgram(Services& services, MediaPlayer& player, ScreenList screens);
    ~KinoluxProgram();

    // Make the window and start it with the program's arguments (without the
    // program's own name).
    void start(const std::vector<std::string>& args);

    Services& services;
    std::unique_ptr<TVideoForm> VideoForm;
};

}  // namespace qb::kinolux
