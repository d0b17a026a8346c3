#pragma once
// The desktop's clipboard, as far as the programs use it: its text.
// QtClipboard (platform/qt/qt_clipboard.h) is the desktop's; MemoryClipboard
// below holds the text of a test.

#include <string>
#include <utility>

namespace qb {

class Clipboard {
public:
    virtual ~Clipboard() = default;
    // The text on the clipboard (UTF-8); empty when it holds none.
    virtual std::string text() = 0;
    virtual void setText(const std::string& text) = 0;
};

class MemoryClipboard : public Clipboard {
public:
    std::string text() override { return text_; }
    void setText(const std::string& text) override { text_ = text; }

private:
    std::string text_;
};

}  // namespace qb
