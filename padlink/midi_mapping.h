#pragma once
// The optional mapping file of Padlink ("Padlink.txt" in the settings folder):
// a controller that sends other notes or channels than the suite's tables
// expect is mapped, message by message, before routing.
//
// One mapping per line:
//
//     <status> <data 1>  [=]  <new status> <new data 1> [<new data 2>]
//
// Numbers are decimal or hexadecimal with "0x". A status is a channel status
// 128..239 (144 = note on channel 1, 176 = controller channel 1, ...), a
// data byte 0..127. "*" as data 1 on the left matches every number; "*" as
// new data 1 keeps the incoming number. Without a new data 2 the incoming
// data 2 (velocity, controller value) passes unchanged. "#" starts a comment;
// blank lines are skipped. The first line that matches a message wins; a
// message that no line matches passes unchanged. A line that does not read
// is skipped and reported; the other lines still apply.
//
// Plain data, copied freely; used on Padlink's one thread.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qb::padlink {

struct MidiMapRule {
    std::uint8_t status = 0;
    int data1 = -1;  // -1: any
    std::uint8_t newStatus = 0;
    int newData1 = -1;  // -1: keep
    int newData2 = -1;  // -1: keep
    bool operator==(const MidiMapRule&) const = default;
};

class MidiMapping {
public:
    // Read the text of a mapping file; each line that does not read adds
    // "line N: <reason>" to problems (when given).
    static MidiMapping parse(std::string_view text, std::vector<std::string>* problems = nullptr);
    // Read the file at path; a file that does not exist is an empty mapping
    // without a problem, one that cannot be read is an empty mapping with one.
    static MidiMapping load(const std::string& path, std::vector<std::string>* problems = nullptr);

    // The message after mapping (a packed short message, midi.h).
    std::uint32_t apply(std::uint32_t packed) const;

    const std::vector<MidiMapRule>& rules() const { return rules_; }
    bool empty() const { return rules_.empty(); }

private:
    std::vector<MidiMapRule> rules_;
};

}  // namespace qb::padlink
