#pragma once
// The four decks of the player and the arithmetic of their clocks, without
// any control: deck rotation, the cross-fade time of the scroll bar, the
// count-down text and the take-over volume.

#include "platform/audio/audio_engine.h"
#include "shared/id3/title_info.h"
#include "tonello/library/title_record.h"

#include <array>
#include <cstdint>
#include <string>

namespace qb::tonello {

inline constexpr int kDeckCount = 4;

struct Deck {
    StreamHandle stream = 0;     // 0: the deck is empty
    std::int32_t EndPoint = 0;   // ms from the start of the file
    std::int32_t Remaining = 0;  // EndPoint minus the play position, 0 when empty
};

// The title loaded ahead of time into the next deck.
struct PreparedTitle {
    StreamHandle stream = 0;
    std::int32_t lengthMs = 0;
    std::string item;  // the playlist line it came from
    TitleRecord record;
    TitleInfo info;
    bool VideoSent = false;
    std::int32_t videoOffset = 0;
};

// Deck numbers 1..4; 0 is "none". After 4 and after none comes 1.
constexpr int deckAfter(int deck) { return deck == 0 || deck == kDeckCount ? 1 : deck + 1; }
constexpr int deckBefore(int deck) { return deck <= 1 ? kDeckCount : deck - 1; }

// The decks' monitor (CheckTimer) runs every this many milliseconds.
inline constexpr std::int32_t kCheckTickMs = 200;

// The cross-fade time of a scroll-bar position: position × 500 ms, 60 is 90 s.
constexpr std::int32_t crossFadeMs(int position) { return position == 60 ? 90000 : position * 500; }

// "mm:ss.d" of ms rounded to tenths; negative values carry the minus in the
// seconds part ("00:-5.0").
std::string formatMs(std::int32_t ms);

// The volume-bar position while the operator speaks: 127 − (127 − v) ×
// (100 − share) / 100, rounded (share: the take-over bar, 10..90).
int takeoverPosition(int volumePosition, int takeoverShare);

// Milliseconds of a stream's byte count, rounded.
std::int32_t streamMs(const AudioEngine& audio, StreamHandle h, std::int64_t bytes);

}  // namespace qb::tonello
