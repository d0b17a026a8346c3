// The desktop clipboard through Qt (offscreen platform): text in and out as UTF-8.
#include <gtest/gtest.h>

#include "platform/qt/qt_clipboard.h"

namespace qb {
namespace {

TEST(QtClipboard, TextGoesInAndComesBackAsUtf8) {
    QtClipboard c;
    for (const char* text : {"Müller Westernhagen", "", "Zeile 1\nZeile 2"}) {
        c.setText(text);
        EXPECT_EQ(c.text(), text);
    }
}

}  // namespace
}  // namespace qb
