/*
 * Builds one table that pairs each receiver caption and short name with a WM_PLAYERCMD code and a
 * description, and looks codes up in it in both directions. The table is built on the first call
 * and then kept. It starts with the hand-written entries. Then the three Kinolux report codes are
 * appended for Valdoro, Marquesta and Lumbrato, which take the same reports as Singalo. Both
 * lookups scan the table from the start and return the first entry that matches.
 */
#include "shared/protocol/code_names.h"

#include "shared/protocol/captions.h"
#include "shared/protocol/commands.h"

namespace qb::protocol {

const std::vector<CodeName>& codeNames() {
    using namespace qb::protocol::caption;
    // A function-local static, so the list is built once, on the first call, and every later call
    // returns the same vector.
    static const std::vector<CodeName> names = {
        {Preview, "play", preview_cmd::PlayTitle, "play a title, lParam = record + 65536 * page"},
        {Preview, "stop", preview_cmd::Stop, "stop playing"},
        {Preview, "end", preview_cmd::End, "end the program"},
        {Preview, "reload", preview_cmd::ReloadLists, "read the list files again"},

        {Orvelia, "previewstopped", orvelia_cmd::PreviewStopped, "the preview stopped"},
        {Orvelia, "front", orvelia_cmd::ToFront, "bring the window to the front"},
        {Orvelia, "takeover", orvelia_cmd::TakeOverOn, "take-over on"},
        {Orvelia, "takeoveroff", orvelia_cmd::TakeOverOff, "take-over off"},
        {Orvelia, "play", orvelia_cmd::PlayItem, "play"},
        {Orvelia, "stopall", orvelia_cmd::StopAll, "stop all decks"},
        {Orvelia, "dlstart", orvelia_cmd::DlStart, "start point (ms) of the title passed by path"},
        {Orvelia, "remaining1", orvelia_cmd::Remaining1, "deck 1 position (ms)"},
        {Orvelia, "remaining2", orvelia_cmd::Remaining2, "deck 2 position (ms)"},
        {Orvelia, "endpoint1", orvelia_cmd::EndPoint1, "deck 1 end point (ms)"},
        {Orvelia, "endpoint2", orvelia_cmd::EndPoint2, "deck 2 end point (ms)"},
        {Orvelia, "paste", orvelia_cmd::PasteSearch, "paste the clipboard into the search field"},

        {InfoOrvelia, "front", info_cmd::ToFront, "bring the running Tonello to the front (send)"},

        {InfoSingalo, "front", info_cmd::ToFront, "bring the running Singalo to the front (send)"},

        {Singalo, "front", singalo_cmd::ToFront, "bring the window to the front"},
        {Singalo, "video", singalo_cmd::StartAnnouncedVideo, "start the announced video, lParam = offset (ms)"},
        {Singalo, "closed", singalo_cmd::VideoClosed, "the video window closed, lParam = reason"},
        {Singalo, "position", singalo_cmd::VideoPosition, "video position (ms)"},
        {Singalo, "length", singalo_cmd::VideoLength, "video length (ms)"},
        {Singalo, "reread", singalo_cmd::RereadFolder, "read the selected folder again"},

        {Kinolux, "close", kinolux_cmd::Close, "close the window"},
        {Kinolux, "seekplay", kinolux_cmd::SeekAndPlay, "play from lParam (ms)"},
        {Kinolux, "pause", kinolux_cmd::Pause, "0 toggle, 1 resume, 2 pause, 3 stop"},
        {Kinolux, "stop", kinolux_cmd::Stop, "stop"},
        {Kinolux, "seek", kinolux_cmd::Seek, "go to lParam (ms)"},
        {Kinolux, "volume", kinolux_cmd::Volume, "volume 0..127"},

        {Padlink, "end", padlink_cmd::End, "the sender ends"},
        {Padlink, "started", padlink_cmd::Started, "the sender started"},
        {Padlink, "active", padlink_cmd::Active, "the sender came to the front"},

        {Scintara, "number", scintara_cmd::Number, "show lParam (send)"},
    };
    // Copies the hand-written list and appends, in the order Valdoro, Marquesta, Lumbrato, a
    // "closed", "position" and "length" entry each. The report rows then follow every hand-written
    // row in the table.
    static const std::vector<CodeName> all = [] {
        std::vector<CodeName> v = names;
        for (const char* player : {Valdoro, Marquesta, Lumbrato}) {
            v.push_back({player, "closed", report_cmd::Closed, "the video window closed, lParam = reason"});
            v.push_back({player, "position", report_cmd::Position, "video position (ms)"});
            v.push_back({player, "length", report_cmd::Length, "video length (ms)"});
        }
        return v;
    }();
    return all;
}

// Both the caption and the name must match exactly, case included. The same name can mean
// different codes under different captions: "play" is preview_cmd::PlayTitle for Preview but
// orvelia_cmd::PlayItem for Orvelia. Returns nullopt when no pair matches.
std::optional<std::uint32_t> codeByName(std::string_view caption, std::string_view name) {
    for (const auto& c : codeNames())
        if (caption == c.caption && name == c.name) return c.code;
    return std::nullopt;
}

// The caption is required because codes repeat across receivers: 8 is ToFront for both Orvelia and
// Singalo, and 2 is Stop for Preview but PreviewStopped for Orvelia. The returned pointer is one
// of the table's string literals, and nullptr means no match.
const char* nameOfCode(std::string_view caption, std::uint32_t code) {
    for (const auto& c : codeNames())
        if (caption == c.caption && code == c.code) return c.name;
    return nullptr;
}

}  // namespace qb::protocol
