#pragma once
// The settings key the tag editor shares with the other programs of the suite.

namespace qb::tagsmith {

inline constexpr const char* kSettingsKey = "Software\\Quillbrook\\Orvelia";

}  // namespace qb::tagsmith
