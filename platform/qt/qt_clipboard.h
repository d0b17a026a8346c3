#pragma once
// The desktop's clipboard through Qt (needs the QGuiApplication).
#include "platform/system/clipboard.h"

namespace qb {

class QtClipboard : public Clipboard {
public:
    std::string text() override;
    void setText(const std::string& text) override;
};

}  // namespace qb
