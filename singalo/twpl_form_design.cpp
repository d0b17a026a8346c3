// The designed look of Singalo's main window: controls, captions, hints,
// ranges, the boxes and the main menu with its tool buttons.
#include <tuple>

#include "singalo/twpl_form.h"

namespace qb::singalo {

// Sets the menu hints and the tool bar. Each hint holds two texts split by '|', and the tool bar
// loop below reads these hints, so they must be set first.
void TWplForm::designMenus() {
    FileOpenItem.setHint("Öffnen|Musikordner auswählen");
    FileDelItem.setHint("Entfernen|Musikordner entfernen");
    FileWerbungItem.setHint("Werbung|Werbetexte laden");
    FileExitItem.setHint("Beenden|Programm beenden");
    OrdnerZurueckItem.setHint("Zurück|Vorheriger Ordner");
    OrdnerVorItem.setHint("Vor|Nächster Ordner");
    OrdnerAuswahlItem.setHint("Auswahl|Ordner auswählen");
    PlayItem.setHint("Play|Ausgewählten Titel starten");
    PauseItem.setHint("Pause|Wiedergabe anhalten");
    StopItem.setHint("Stop|Wiedergabe stoppen");
    NextItem.setHint("Next|Nächstes Bild oder nächste Textzeile");
    KameraItem.setHint("Kamera ein|Kamerabild auf dem Beamer zeigen");
    PegelItem.setHint("Pegel|Aufnahmepegel einstellen");
    FontplusItem.setHint("Schrift Vergrössern|Schrift des Fensters vergrößern");
    MausfestItem.setHint("Mausfestlegen|Maus auf dem Hauptbildschirm halten");
    TextItem.setHint("Text|Liedtext anzeigen");
    UDPItem.setHint("UDP|Timecode per UDP versenden");
    KaufenItem.setHint("Verkaufen anzeigen|Hinweis auf den Bilderverkauf anzeigen");
    FontItem.setHint("Schrift|Schrift des Fensters wählen");
    KaraokeschriftItem.setHint("Karaoke-Schrift|Schriftgröße der Karaoke-Texte wählen");
    LsItem.setHint("Lautstärke|Lautstärkeabsenkung einstellen");
    BeamerItem.setHint("Beamer|Auflösung des Beamers einstellen");
    BilderItem.setHint("Bilder|Timing zum Bilderüberblenden einstellen");
    TestbildItem.setHint("Testbild|Testbild auf dem Beamer zeigen");
    ToneinItem.setHint("Alarm ein|Alarm (im Eingangsbereich) ein");
    TonausItem.setHint("Alarm aus|Alarm (im Eingangsbereich) aus");
    HelpAboutItem.setHint("Info|Programminformationen anzeigen");
    // The two alarm items and the mouse lock item are not available when the window opens.
    ToneinItem.setEnabled(false);
    TonausItem.setEnabled(false);
    MausfestItem.setEnabled(false);

    // The tool bar repeats menu items: a click chooses the item. Its buttons
    // show the desktop theme's icons of these names.
    const std::tuple<ToolButton*, MenuItem*, const char*> tools[] = {
        {&OpenToolButton, &FileOpenItem, "document-open"},
        {&OrdnerZurueckToolButton, &OrdnerZurueckItem, "go-previous"},
        {&OrdnerVorToolButton, &OrdnerVorItem, "go-next"},
        {&OrdnerToolButton, &OrdnerAuswahlItem, "folder"},
        {&PlayToolButton, &PlayItem, "media-playback-start"},
        {&PauseToolButton, &PauseItem, "media-playback-pause"},
        {&StopToolButton, &StopItem, "media-playback-stop"},
        {&KameraToolButton, &KameraItem, "camera-web"},
        {&FontToolButton, &FontplusItem, "zoom-in"}};
    // Each button takes its item's hint as it stands at this point, which is why the loop runs
    // after all the setHint calls above.
    for (const auto& [button, item, icon] : tools) {
        button->menuItem = item;
        button->setHint(item->hint());
        button->setIconName(icon);
    }
    // Captions are hidden and the button size is set before arrange, so the layout is computed for
    // 26 by 26 icon buttons.
    ToolBar1.setShowCaptions(false);
    ToolBar1.setButtonSize(26, 26);
    ToolBar1.arrange();
}

// Lays out the window with a 584 by 551 client area. Docking splits the space: the tool bar at the
// top, the status bar at the bottom, the player panel on the right, and the title list in the
// rest.
void TWplForm::designControls() {
    setFont(Font::fromPixels("Arial", 13, true));
    setClientSize(584, 551);
    setLeft(10);
    setTop(10);

    ToolBar1.setAlign(Align::Top);
    ToolBar1.setHeight(30);
    // The label starts at x 248 and is 584 - 248 = 336 wide, so its right edge meets the 584
    // client width. From y 7 with height 18 it ends at 25, inside the 30 pixel tool bar.
    TitelLabel.setBounds(248, 7, 584 - 248, 18);
    TitelLabel.setHint("Ordner oder laufender Titel");
    StatusBar1.setAlign(Align::Bottom);
    StatusBar1.setHeight(20);
    // Panel 0 is 464 wide and panel 1 is 120, which adds up to the 584 client width. Panel 0 is
    // where playback errors are written.
    StatusBar1.addPanel(584 - 120);
    StatusBar1.addPanel(120, "QUILLBROOK");
    StatusBar1.setPanelAlignment(1, Alignment::Center);

    // The player on the right.
    RechtsPanel.setAlign(Align::Right);
    // The panel is 168 wide, and every control in it ends by x 164 (the track bar at 4 + 160).
    RechtsPanel.setWidth(168);
    RechtsPanel.setBevelOuter(Bevel::None);
    PlayTrackBar.setBounds(4, 4, 160, 28);
    // Positions are tenths of a second: a seek sends position * 100 as milliseconds, and a start
    // sets the maximum to length / 100. musikstop sets it back to 2000. With a frequency of 100, a
    // tick is drawn every 10 s.
    PlayTrackBar.setRange(0, 2000);
    PlayTrackBar.frequency = 100;
    PlayTrackBar.setHint("Position");
    DauerLabel.setBounds(8, 40, 70, 16);
    DauerxLabel.setBounds(84, 40, 70, 16);
    PositionLabel.setBounds(8, 60, 70, 16);
    PositionxLabel.setBounds(84, 60, 70, 16);
    CountdownLabel.setBounds(8, 80, 70, 16);
    CountdownxLabel.setBounds(84, 80, 80, 16);
    LsTrackBar.setOrientation(Orientation::Vertical);
    LsTrackBar.setBounds(8, 104, 36, 220);
    // The volume is 127 - position. Position 0 gives the full 127, and 127 gives silence. The MIDI
    // controller sets 127 - value, so its top value maps to position 0.
    LsTrackBar.setRange(0, 127);
    LsTrackBar.pageSize = 26;
    LsTrackBar.frequency = 16;
    LsTrackBar.setHint("Lautstärke");
    LsCheckBox.setBounds(52, 104, 60, 20);
    // Checked means sound on. bedienlautstaerke multiplies by SoundOn, so an unchecked box gives
    // volume 0.
    LsCheckBox.setChecked(true);
    LsCheckBox.setHint("Ton ein");
    PauseComboBox.setBounds(52, 132, 64, 24);
    PauseComboBox.setStyle(ComboStyle::DropDownList);
    // Every item is four characters wide. Index 1 selects " 5 s".
    PauseComboBox.items().assign({" 3 s", " 5 s", " 7 s", "10 s", "15 s", "20 s", "30 s", "60 s"});
    PauseComboBox.setItemIndex(1);
    PauseComboBox.setHint("Pause zwischen den Bildern");
    // The picture show draws its sale notice only while KaufenLabel is visible, so hiding it here
    // turns the notice off at start.
    MausfestLabel.setBounds(52, 168, 100, 16);
    MausfestLabel.setVisible(false);
    KaufenLabel.setBounds(52, 188, 100, 16);
    KaufenLabel.setVisible(false);
    UDPLabel.setBounds(52, 208, 100, 16);
    UDPLabel.setHint("Timecode wird per UDP versendet");
    UDPLabel.setVisible(false);
    PlayBitBtn.setBounds(8, 336, 72, 28);
    PauseBitBtn.setBounds(88, 336, 72, 28);
    StopBitBtn.setBounds(8, 372, 72, 28);
    NextBitBtn.setBounds(88, 372, 72, 28);
    // Only Play is usable at start. musikstart enables Next and Stop, the audio and video starts
    // enable Pause, and musikstop disables all three again.
    for (Button* b : {&PauseBitBtn, &StopBitBtn, &NextBitBtn}) b->setEnabled(false);

    // The lists fill the rest; the folder list lies over the title list.
    TitelListBox.setAlign(Align::Client);
    // Client alignment gives this list whatever the tool bar, status bar and right panel leave
    // over.
    TitelListBox.setHint("Titel");
    TitelListBox.setFont(Font::fromPixels("Arial", 15, true));
    OrdnerListBox.setSorted(true);
    OrdnerListBox.setVisible(false);
    OrdnerListBox.setHint("Ordner");
    // The three picture lists are sorted, so the show steps through pictures in the lists' text
    // order.
    for (ListBox* l : {&Bilder1ListBox, &Bilder2ListBox, &Bilder3ListBox}) {
        l->setSorted(true);
        l->setVisible(false);
    }

    // EntfGroupBox and LsGroupBox share the same bounds. Child bounds are relative to their box,
    // and the buttons end at y 136, inside the 150 high box.
    EntfGroupBox.setBounds(120, 120, 200, 150);
    EntfGroupBox.setVisible(false);
    Ordner2CheckBox.setBounds(16, 24, 160, 20);
    Ordner3CheckBox.setBounds(16, 48, 160, 20);
    Ordner4CheckBox.setBounds(16, 72, 160, 20);
    EntfOKButton.setBounds(16, 108, 72, 28);
    EntfAbbrButton.setBounds(104, 108, 72, 28);

    LsGroupBox.setBounds(120, 120, 200, 150);
    LsGroupBox.setVisible(false);
    Ls6RadioButton.setBounds(16, 24, 160, 20);
    Ls12RadioButton.setBounds(16, 48, 160, 20);
    Ls20RadioButton.setBounds(16, 72, 160, 20);
    // Of the three choices, the middle one is checked by default.
    Ls12RadioButton.setChecked(true);
    LsOKButton.setBounds(16, 108, 72, 28);
    LsAbbrButton.setBounds(104, 108, 72, 28);

    VerzGroupBox.setBounds(100, 120, 260, 150);
    VerzGroupBox.setVisible(false);
    VerzTrackBar.setBounds(12, 24, 236, 32);
    // The range -500 to 500 with ticks every 100 draws eleven ticks. Arrow keys move 10 and page
    // keys move 50.
    VerzTrackBar.setRange(-500, 500);
    VerzTrackBar.pageSize = 50;
    VerzTrackBar.lineSize = 10;
    VerzTrackBar.frequency = 100;
    VerzxLabel.setBounds(12, 60, 236, 20);
    VerzxLabel.setAlignment(Alignment::Center);
    VerzHinweisLabel.setBounds(12, 80, 236, 20);
    VerzOKButton.setBounds(12, 108, 96, 28);
    VerzAbbrButton.setBounds(152, 108, 96, 28);

    BeamerGroupBox.setBounds(100, 60, 240, 320);
    BeamerGroupBox.setVisible(false);
    AufloesungRadioGroup.setBounds(12, 20, 216, 250);
    // The captions are added in kBeamerChoices order. Selecting index 1 needs at least two entries
    // in kBeamerChoices.
    for (const BeamerChoice& c : kBeamerChoices) AufloesungRadioGroup.items().add(c.caption);
    AufloesungRadioGroup.setItemIndex(1);
    BeamerOKButton.setBounds(12, 280, 96, 28);
    BeamerAbbrButton.setBounds(132, 280, 96, 28);
}

}  // namespace qb::singalo
