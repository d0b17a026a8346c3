// Lyrics files of any content: the reader and the display text never fail,
// and what they give keeps its limits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/core/text.h"
#include "singalo/core/lyrics_file.h"

namespace {
void require(bool ok) {
    if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qb::singalo;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const LyricsText l = readLyrics(bytes);
    require(l.lines.size() == l.times.size());
    require(l.timedCount <= kMaxTimedLines);
    require(l.lastTimed < static_cast<int>(l.lines.size()));
    std::int32_t last = -1;
    for (std::size_t i = 0; i < l.lines.size(); ++i) {
        require(qb::text::validUtf8(l.lines[i]));
        require(qb::text::charCount(l.lines[i]) <= kMaxLineChars);
        const std::string shown = displayText(l.lines[i]);
        require(qb::text::charCount(shown) <= kMaxDisplayChars);
        require(l.times[i] >= 0);
        // Timed lines stand in time order.
        if (l.times[i] > 0 || (i == 0 && l.timedCount > 0)) {
            require(l.times[i] >= last);
            last = l.times[i];
        }
        (void)wholeNumber(shown);
    }
    // What the editor saves never has fewer lines than the file.
    const std::vector<std::string> saved = lrcFileLines(l.titleTag.value_or("T"), l.lines, l.source);
    require(saved.size() >= l.source.fileLines.size());
    std::string bytes2;
    for (const std::string& s : saved) bytes2.append(s).append("\r\n");
    (void)readLyrics(bytes2);
    return 0;
}
