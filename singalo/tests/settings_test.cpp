// Singalo's stored settings and the option boxes: values of the wrong type
// or out of range keep the default, every close request writes them, the
// own volume comes back, and the "Beamer" box's choices.
#include <gtest/gtest.h>

#include "platform/controls/keys.h"
#include "shared/forms/jn_form.h"
#include "singalo/tests/singalo_rig.h"

namespace qb::singalo::testing {
namespace {

// Each case stores one value under its name, as a string or an integer, starts a fresh rig and
// reads the setting back through the member pointer. For example, "Bildbreite" stored as the
// string "1280" gives 1024, not 1280: the wrong type keeps the default, just as 4000 and 0 do.
TEST(SingaloSettings, WrongTypesAndValuesOutOfRangeKeepTheDefault) {
    struct Case {
        const char* name;
        bool asString;
        int value;
        const char* text;
        // A pointer to an int member of SingaloSettings, so that one loop can check any field with
        // `.*`.
        int SingaloSettings::*field;
        int expected;
    } cases[] = {
        {"Bildbreite", false, 1280, "", &SingaloSettings::bildbreite, 1280},
        {"Bildbreite", true, 0, "1280", &SingaloSettings::bildbreite, 1024},
        {"Bildbreite", false, 4000, "", &SingaloSettings::bildbreite, 1024},
        {"Bildbreite", false, 0, "", &SingaloSettings::bildbreite, 1024},
        {"Bildhoehe", false, 1080, "", &SingaloSettings::bildhoehe, 1080},
        {"Bildhoehe", false, 1081, "", &SingaloSettings::bildhoehe, 768},
        {"Bildhoehe", false, -5, "", &SingaloSettings::bildhoehe, 768},
        {"Schrittweite", false, 0, "", &SingaloSettings::schrittweite, 20},
        {"Schrittweite", false, 25, "", &SingaloSettings::schrittweite, 25},
        {"Blendmodus", false, 2, "", &SingaloSettings::blendmodus, 2},
        {"Top", true, 0, "50", &SingaloSettings::top, 10},
        {"Top", false, -300, "", &SingaloSettings::top, -300},  // left of the primary screen
        {"Lautstaerke", false, 200, "", &SingaloSettings::lautstaerke, 127},
    };
    for (const Case& c : cases) {
        // A new rig for each case, so that no stored value carries over into the next case.
        SingaloRig rig;
        if (c.asString) rig.storeString(c.name, c.text);
        else rig.storeInteger(c.name, c.value);
        rig.start();
        EXPECT_EQ(rig.form().Settings.*c.field, c.expected) << c.name << " " << c.value << c.text;
    }
    // Each pair is the stored pause text and what the combo box shows; " 0 s" and "x" both fall
    // back to " 5 s", with its leading space.
    const std::pair<const char*, const char*> pauses[] = {
        {"10 s", "10 s"}, {" 0 s", " 5 s"}, {"x", " 5 s"}, {"30 s", "30 s"}};
    for (const auto& [stored, expected] : pauses) {
        SingaloRig rig;
        rig.storeString("Pause", stored);
        rig.start();
        EXPECT_EQ(rig.form().PauseComboBox.text(), expected) << stored;
        // Whatever the text, the picture pause stays positive and the picture timer runs at
        // exactly that interval.
        EXPECT_GT(rig.form().PicturePause, 0);
        EXPECT_EQ(rig.form().BilderTimer.interval(), rig.form().PicturePause);
    }
}

// The first close, answered with Nein, still writes every setting but neither closes nor quits;
// the second, answered with Ja, closes, quits and stops the player.
TEST(SingaloSettings, EveryCloseRequestWritesAndOnlyJaCloses) {
    SingaloRig rig;
    rig.file("A.mp3");
    // A key Singalo does not know must survive the rewrite of the settings.
    rig.storeString("Fremd", "bleibt");  // a value Singalo does not know
    rig.useFolder(1);
    rig.storeInteger("Lautstaerke", 100);
    rig.start();
    TWplForm& f = rig.form();
    // The stored volume is shown inverted on the bar: 127 - 100 = 27, while the player gets 100 *
    // 512 / 65535.
    EXPECT_EQ(f.LsTrackBar.position(), 27);  // the volume of the last run
    EXPECT_DOUBLE_EQ(rig.player.volume(), 100 * 512 / 65535.0);
    f.LsTrackBar.setPosition(40);
    f.Bildbreite = 1920;

    // The answer is queued before close() opens the modal question, so it runs inside that dialog.
    rig.dialogs.answerModal([](Form& jn) { static_cast<TJNForm&>(jn).NeinBitBtn.click(); });
    EXPECT_FALSE(f.close());
    EXPECT_FALSE(rig.loop.quitRequested());
    std::string text = rig.settingsText();
    // Bar position 40 is stored as 87, which is 0x57; 1920 is 0x780 in the next check.
    EXPECT_NE(text.find("\"Lautstaerke\"=dword:00000057"), std::string::npos) << text;  // 127 - 40
    EXPECT_NE(text.find("\"Bildbreite\"=dword:00000780"), std::string::npos);
    EXPECT_NE(text.find("\"Datum\"="), std::string::npos);
    EXPECT_NE(text.find("\"Fremd\"=\"bleibt\""), std::string::npos);
    EXPECT_NE(text.find("\"Ordner1\"=\"" + rig.media + "/\""), std::string::npos);

    // Playing before the Ja answer, so the test can see that closing stops the player.
    f.PlayBitBtn.click();
    rig.dialogs.answerModal([](Form& jn) { static_cast<TJNForm&>(jn).JaBitBtn.click(); });
    EXPECT_TRUE(f.close());
    EXPECT_TRUE(rig.loop.quitRequested());
    EXPECT_EQ(rig.player.mode(), MediaMode::NotReady);  // stopped on the way out
}

// The listener is registered before start so that it also hears the start message; sessionEnd must
// quit with no modal dialog and still write "Datum".
TEST(SingaloSettings, TheSessionEndClosesWithoutAsking) {
    SingaloRig rig;
    Listener padlink(rig.bus, "Padlink");
    rig.start();
    rig.form().sessionEnd();
    rig.loop.runUntilIdle();
    EXPECT_TRUE(rig.loop.quitRequested());
    EXPECT_EQ(rig.dialogs.count(DialogKind::Modal), 0);
    EXPECT_NE(rig.settingsText().find("\"Datum\"="), std::string::npos);
    // Padlink heard of the start (info window made) and of the end.
    EXPECT_EQ(padlink.got, (std::vector<std::pair<std::uint32_t, std::int32_t>>{{5, 0}, {3, 3}}));
}

TEST(SingaloSettings, ActivationTellsPadlink) {
    SingaloRig rig;
    rig.start();
    // The first activation happens before any Padlink window exists, so only the two that follow
    // are heard, each as (8, 3).
    rig.form().onActivate();  // no Padlink: nothing to tell
    Listener padlink(rig.bus, "Padlink");
    rig.form().onActivate();
    rig.form().onActivate();
    rig.loop.runUntilIdle();
    EXPECT_EQ(padlink.got, (std::vector<std::pair<std::uint32_t, std::int32_t>>{{8, 3}, {8, 3}}));
}

TEST(SingaloSettings, BeamerPreselectionAndChoice) {
    const struct {
        int w, h;
        int choice;
    } cases[] = {{1024, 576, 2},  {800, 600, 0},   {1280, 720, 3},   {1024, 768, 1},  {1280, 768, 4},
                 {1368, 768, 6},  {1150, 768, -1}, {1280, 800, 5},   {1440, 900, 7},  {1920, 1080, 8},
                 {1099, 799, 1},  {1300, 760, 6},  {9999, 1000, 8}};
    // beamerPreselection gives the radio index for a size, or -1 when none fits, as with 1150x768;
    // sizes that match no entry exactly, such as 1099x799 or 9999x1000, still get an index.
    for (const auto& c : cases) EXPECT_EQ(beamerPreselection(c.w, c.h), c.choice) << c.w << "x" << c.h;

    SingaloRig rig;
    rig.storeInteger("Bildbreite", 1150);
    rig.storeInteger("Bildhoehe", 768);
    rig.start();
    TWplForm& f = rig.form();
    // With 1150x768 stored there is no preselection, so opening the box leaves the index set just
    // before (3) as it is.
    f.AufloesungRadioGroup.setItemIndex(3);
    f.BeamerItem.click();
    EXPECT_TRUE(f.BeamerGroupBox.visible());
    EXPECT_EQ(f.AufloesungRadioGroup.itemIndex(), 3);  // unchanged
    f.AufloesungRadioGroup.setItemIndex(6);
    // OK applies entry 6 and resizes the projector windows; the cancel below leaves the size at
    // 1368.
    f.BeamerOKButton.click();
    EXPECT_FALSE(f.BeamerGroupBox.visible());
    EXPECT_EQ(f.Bildbreite, 1368);  // the entry reads 1366
    EXPECT_EQ(f.Bildhoehe, 768);
    EXPECT_EQ(rig.program->TextForm->width(), 1368);
    EXPECT_EQ(rig.program->BildForm->height(), 768);
    f.BeamerItem.click();
    f.AufloesungRadioGroup.setItemIndex(0);
    f.BeamerAbbrButton.click();
    EXPECT_EQ(f.Bildbreite, 1368);
}

// Each case checks the size Singalo takes from the stored width and height for a given screen
// list. The 4K projector's 3840x2160 is taken, while 3841x2161 falls back to 1024x768. A width of
// 2560 on twoScreens falls back to 1024 but keeps the height of 1080, so the two dimensions are
// checked one by one. With a single laptop screen, or with no screens, the stored Full HD size is
// kept.
TEST(SingaloSettings, AProjectorSizeIsTakenUpToTheLargestScreen) {
    const ScreenList fourK = {ScreenInfo{Rect{0, 0, 1920, 1080}, true}, ScreenInfo{Rect{1920, 0, 5760, 2160}, false}};
    const ScreenList laptop = {ScreenInfo{Rect{0, 0, 1366, 768}, true}};
    struct Case {
        const char* name;
        ScreenList screens;
        int storedWidth, storedHeight;
        int width, height;  // what Singalo uses
    } cases[] = {
        {"4K projector", fourK, 3840, 2160, 3840, 2160},
        {"beyond the 4K projector", fourK, 3841, 2161, 1024, 768},
        {"wider than any screen", twoScreens(), 2560, 1080, 1024, 1080},
        {"Full HD on Full HD", twoScreens(), 1920, 1080, 1920, 1080},
        {"Full HD stored, projector unplugged", laptop, 1920, 1080, 1920, 1080},
        {"no screens known", {}, 1920, 1080, 1920, 1080},
    };
    for (const Case& c : cases) {
        // The rig reports the case's screen list, which start() measures the stored size against.
        SingaloRig rig(c.screens);
        rig.storeInteger("Bildbreite", c.storedWidth);
        rig.storeInteger("Bildhoehe", c.storedHeight);
        rig.start();
        EXPECT_EQ(rig.form().Bildbreite, c.width) << c.name;
        EXPECT_EQ(rig.form().Bildhoehe, c.height) << c.name;
        // The projector windows and their buffers have that size.
        SingaloProgram& p = *rig.program;
        // All four projector forms must have the chosen size, and so must the buffers checked
        // after this loop.
        for (const Form* f : {static_cast<const Form*>(p.BildForm.get()), static_cast<const Form*>(p.TextForm.get()),
                              static_cast<const Form*>(p.KameraForm.get()), static_cast<const Form*>(p.WellenForm.get())}) {
            EXPECT_EQ(f->width(), c.width) << c.name << " " << f->name();
            EXPECT_EQ(f->height(), c.height) << c.name << " " << f->name();
        }
        EXPECT_EQ(p.BildForm->Previous.width(), c.width) << c.name;
        EXPECT_EQ(p.BildForm->Next.height(), c.height) << c.name;
        EXPECT_EQ(p.WellenForm->picture().width(), c.width) << c.name;
        EXPECT_EQ(p.WellenForm->picture().height(), c.height) << c.name;
    }
}

TEST(SingaloSettings, ProjectorWindowsGoToTheSecondScreen) {
    ScreenList left = {ScreenInfo{Rect{0, 0, 1920, 1080}, true}, ScreenInfo{Rect{-1280, 0, 0, 720}, false}};
    struct Case {
        ScreenList screens;
        int x, y;
    } cases[] = {{oneScreen(), 0, 0}, {twoScreens(), 1920, 0}, {left, -1280, 0}};
    // The projector windows go to the top left of the second screen, or to 0, 0 when there is only
    // one screen; the "Mausfest" item is enabled only when more than one screen exists.
    for (const Case& c : cases) {
        SingaloRig rig(c.screens);
        rig.start();
        EXPECT_EQ(rig.program->BildForm->left(), c.x);
        EXPECT_EQ(rig.program->TextForm->top(), c.y);
        EXPECT_EQ(rig.form().MausfestItem.enabled(), c.screens.size() > 1);
    }
}

}  // namespace
}  // namespace qb::singalo::testing
