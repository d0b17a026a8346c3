/*
 * Turns tag fields into an output file name and a WAV file's name into tag fields. buildFileName
 * joins the track prefix, artist, genre letter and title, cuts the raw text to 255 characters and
 * passes it to translateFileName, which maps each character through translate, looking at the code
 * point that follows it. titleFromWavName takes the track number from the first digits of the name
 * and splits the rest at its first dash.
 */
#include "tagsmith/title_text.h"

#include <vector>

#include "platform/core/text.h"

namespace qb::tagsmith {

namespace {

// The longest raw text the name is built from, in characters.
constexpr std::size_t kMaxRawChars = 255;

// The code point of one character as text::chars() splits it; an invalid
// byte gives U+FFFD.
char32_t codePoint(std::string_view ch) {
    // A lead byte below 0x80 is the whole character; otherwise the lead byte's length bits must
    // match the piece's size, and each following byte adds 6 bits: "ß" as C3 9F gives (0x03 << 6)
    // | 0x1F = 0xDF.
    const auto b0 = static_cast<unsigned char>(ch[0]);
    if (b0 < 0x80) return b0;
    if (ch.size() == 2 && (b0 & 0xE0) == 0xC0)
        return (char32_t(b0 & 0x1F) << 6) | (static_cast<unsigned char>(ch[1]) & 0x3F);
    if (ch.size() == 3 && (b0 & 0xF0) == 0xE0)
        return (char32_t(b0 & 0x0F) << 12) | (char32_t(static_cast<unsigned char>(ch[1]) & 0x3F) << 6) |
               (static_cast<unsigned char>(ch[2]) & 0x3F);
    if (ch.size() == 4 && (b0 & 0xF8) == 0xF0)
        return (char32_t(b0 & 0x07) << 18) | (char32_t(static_cast<unsigned char>(ch[1]) & 0x3F) << 12) |
               (char32_t(static_cast<unsigned char>(ch[2]) & 0x3F) << 6) | (static_cast<unsigned char>(ch[3]) & 0x3F);
    return 0xFFFD;
}

bool isDigit(std::string_view ch) { return ch.size() == 1 && ch[0] >= '0' && ch[0] <= '9'; }

// The translation of one character; next is the code point after it (0x20
// at the end of the text, which counts like a blank).
std::string_view translate(char32_t c, char32_t next) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-') {
        static const std::string ascii = [] {
            std::string s(128, '\0');
            for (int i = 0; i < 128; ++i) s[static_cast<std::size_t>(i)] = static_cast<char>(i);
            return s;
        }();
        // Letters, digits and "-" pass unchanged, as a one-character view into a static table
        // whose entry i is the character i, so the view outlives the call.
        return std::string_view(ascii).substr(c, 1);
    }
    switch (c) {
        case U'Ä': return "Ae";
        case U'Ö': return "Oe";
        case U'Ü': return "Ue";
        case U'ä': return "ae";
        case U'ö': return "oe";
        case U'ü': return "ue";
        case U'ß': return "ss";
        case U'$': return "s";
        // An "!" before a blank, a control character or the end of the text becomes "_", otherwise
        // "i": "W!ld" gives "Wild", and "Hey!" gives "Hey_", later cut to "Hey".
        case U'!': return next <= 0x20 ? "_" : "i";
        case U'ÿ': return "";
        default: break;
    }
    if (c < 0x20) return "";
    if (c >= 0xE0 && c <= 0xE3) return "a";
    if (c >= 0xE8 && c <= 0xEB) return "e";
    if (c >= 0xEC && c <= 0xEF) return "i";
    if (c >= 0xF2 && c <= 0xF5) return "o";
    if (c >= 0xF9 && c <= 0xFB) return "u";
    // Any other character, a blank included, becomes "_", and translateFileName then joins the
    // runs.
    return "_";
}

}  // namespace

std::string zweistellig(long long n) {
    std::string s = std::to_string(n);
    return s.size() < 2 ? "0" + s : s;
}

std::string vierstellig(long long n) {
    std::string s = std::to_string(n);
    while (s.size() < 4) s.insert(s.begin(), '0');
    return s;
}

std::optional<long long> leadingNumber(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    long long n = 0;
    bool any = false;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        // Digits stop counting once n reaches 100000000000, so long runs cannot overflow, but they
        // are still read past: "  07 Intro" gives 7, "x3" gives nullopt.
        if (n < 100000000000LL) n = n * 10 + (s[i] - '0');
        any = true;
    }
    if (!any) return std::nullopt;
    return n;
}

std::string trackPrefix(const FileNameFields& f) {
    if (!f.withTrack) return {};
    long long n = leadingNumber(f.track).value_or(0);
    if (f.oneChar) {
        // One-character form: backwards maps n to 10 - n, so track "03" gives "_7_"; 1 to 9 show
        // as a digit, 10 to 20 as a letter from the table (12 gives "C"), anything else as "X".
        if (f.backwards) n = 10 - n;
        char c = 'X';
        if (n >= 1 && n <= 9) c = static_cast<char>('0' + n);
        else if (n >= 10 && n <= 20) c = "ABCDEFGHIKL"[n - 10];
        return std::string{'_', c, '_'};
    }
    // Two-character form: "07" gives "07_", backwards 100 - 7 = 93 gives "93_"; a number outside 1
    // to 99, such as the 0 of an empty track, gives "00_".
    if (f.backwards) n = 100 - n;
    if (n < 1 || n > 99) return "00_";
    return zweistellig(n) + "_";
}

std::string translateFileName(std::string_view raw) {
    const auto cs = text::chars(raw);
    std::string out;
    out.reserve(raw.size());
    for (std::size_t k = 0; k < cs.size(); ++k) {
        const char32_t next = k + 1 < cs.size() ? codePoint(cs[k + 1]) : 0x20;
        const std::string_view t = translate(codePoint(cs[k]), next);
        for (const char ch : t)
            if (ch != '_' || out.empty() || out.back() != '_') out += ch;
    }
    if (!out.empty() && out.back() == '_') out.pop_back();
    return out;
}

std::optional<std::string> buildFileName(const FileNameFields& f) {
    if (f.artist.empty() || f.title.empty()) return std::nullopt;
    // Track "07" with withTrack set, artist "Abba", title "Waterloo" and no genre give "07_Abba -
    // Waterloo", then "07_Abba_-_Waterloo.mp3"; a placeholder ends in ".mp0" instead.
    std::string raw = trackPrefix(f) + f.artist + " - ";
    if (f.genreLetter) raw += std::string{f.genreLetter, ' '};
    raw += f.title;
    const std::string name = translateFileName(text::leftChars(raw, kMaxRawChars));
    return name + (f.placeholder ? ".mp0" : ".mp3");
}

WavNameData titleFromWavName(std::string_view fileName) {
    const auto slash = fileName.rfind('/');
    if (slash != std::string_view::npos) fileName.remove_prefix(slash + 1);
    std::vector<std::string_view> cs = text::chars(fileName);
    if (cs.size() > kMaxRawChars) cs.resize(kMaxRawChars);
    // The last four characters are cut off; a name of four characters or fewer leaves nothing.
    cs.resize(cs.size() >= 4 ? cs.size() - 4 : 0);

    WavNameData d;
    // The first digit, the last character not examined.
    for (std::size_t i = 0; i + 1 < cs.size(); ++i) {
        if (!isDigit(cs[i])) continue;
        d.track = cs[i][0] - '0';
        std::size_t digits = 1;
        // Only two digits are read: "123 Song" gives track 12, the erase below removes "123", and
        // the name text becomes "Song".
        if (isDigit(cs[i + 1])) d.track = d.track * 10 + (cs[i + 1][0] - '0'), digits = 2;
        // Everything up to the number, the number and one separator go (a
        // one-digit number keeps the character behind its separator).
        cs.erase(cs.begin(), cs.begin() + static_cast<std::ptrdiff_t>(std::min(cs.size(), i + digits + 1)));
        break;
    }
    std::string rest;
    for (const auto c : cs) rest += c;
    // What still separates the number from the names ("Track 3 - Intro",
    // "03 - Band - Song") belongs to neither.
    rest.erase(0, rest.find_first_not_of(" -_."));
    const auto dash = rest.find('-');
    // "03 - Band - Song.wav" leaves "Band - Song" here: artist "Band " and title " Song", blanks
    // kept, the title cut to 30 characters; with no dash, as in "Track 3 - Intro.wav", the artist
    // is "Unknown" and the title "Intro".
    if (dash == std::string::npos) {
        d.artist = "Unknown";
        d.title = std::string(text::leftChars(rest, 30));
    } else {
        d.artist = rest.substr(0, dash);
        d.title = std::string(text::leftChars(std::string_view(rest).substr(dash + 1), 30));
    }
    // Every WAV name gives an artist, so that it builds its own output name.
    if (d.artist.find_first_not_of(' ') == std::string::npos) d.artist = "Unknown";
    return d;
}

bool saveNameAllowed(std::string_view name) {
    if (name.empty()) return false;
    for (const char c : name) {
        const auto b = static_cast<unsigned char>(c);
        // Bytes of 0x80 and above are allowed, so UTF-8 names pass; "." and ".." are refused
        // below.
        if (b < 0x20 || std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos) return false;
    }
    return name != "." && name != "..";
}

}  // namespace qb::tagsmith
