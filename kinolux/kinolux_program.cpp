/*
 * Builds the one video form from services, player and screens; start passes the arguments on to
 * its FormCreate.
 */
#include "kinolux/kinolux_program.h"

#include "platform/core/event_loop.h"

namespace qb::kinolux {

KinoluxProgram::KinoluxProgram(Services& s, MediaPlayer& player, ScreenList screens)
    : services(s), VideoForm(std::make_unique<TVideoForm>(s, player, std::move(screens))) {
    // Closing the window quits the loop with code 0.
    VideoForm->afterClose = [this](Form&) { services.loop->quit(0); };
}

KinoluxProgram::~KinoluxProgram() = default;

void KinoluxProgram::start(const std::vector<std::string>& args) { VideoForm->FormCreate(args); }

}  // namespace qb::kinolux
