// The designed controls of the main window: captions, hints, limits, help
// contexts, the menus and the tool bar, and which handler each one runs.
#include "tagsmith/genres.h"
#include "tagsmith/tmp3_form.h"

namespace qb::tagsmith {

// Lays out every control of the main window and wires the handlers of the menus, tool bar, tag
// fields and check boxes.
void TMp3Form::design() {
    setBorderStyle(BorderStyle::Single);
    setFont(Font::fromPixels("Arial", 13));
    setClientSize(560, 384);
    setVisible(false);

    // One menu item with its hint, its click handler and the tool button that mirrors it; a null
    // button means the item is in the menu only.
    struct ItemRow {
        MenuItem& item;
        const char* hint;
        void (TMp3Form::*handler)();
        ToolButton* button;
    };
    const ItemRow rows[] = {
        {FileNewItem, "Neu|Neue Datei erstellen", &TMp3Form::FileNewItemClick, &NewToolButton},
        {FileOpenItem, "Öffnen|Eine Datei öffnen", &TMp3Form::FileOpenItemClick, &OpenToolButton},
        {FileSaveItem, "Speichern|Aktuelle Datei speichern", &TMp3Form::FileSaveItemClick, &SaveToolButton},
        {FileSaveAsItem, "Speichern unter|Eine Datei unter einem anderen Namen speichern",
         &TMp3Form::FileSaveAsItemClick, nullptr},
        {FileExitItem, "Beenden|Das Programm beenden", &TMp3Form::FileExitItemClick, nullptr},
        {WaveItem, "Wave|Wave anzeigen", &TMp3Form::WaveItemClick, nullptr},
        {ZurueckItem, "Zurück|Vorherige Datei", &TMp3Form::ZurueckItemClick, &ZurueckToolButton},
        {VorItem, "Vor|Nächste Datei", &TMp3Form::VorItemClick, &VorToolButton},
        {NormalItem, "Normal|Normalisieren und Start/Stop setzen", &TMp3Form::NormalItemClick, &NormalToolButton},
        {TextItem, "Text|Text übernehmen", &TMp3Form::TextItemClick, &TextToolButton},
        {TauschItem, "Tauschen|Interpret und Titel vertauschen", &TMp3Form::TauschItemClick, &TauschToolButton},
        {HelpItem, "Hilfe Inhalt|Hilfe aufrufen", &TMp3Form::HelpItemClick, nullptr},
        {HelpAboutItem, "", &TMp3Form::HelpAboutItemClick, nullptr},
    };
    for (const ItemRow& r : rows) {
        r.item.setHint(r.hint);
        // The member pointer is copied into the lambda because the row array ends with this
        // function, long before any click arrives.
        r.item.onClick = [this, h = r.handler] { (this->*h)(); };
        if (r.button) {
            r.button->setHint(r.hint);
            // The button gets the same hint but no handler of its own here; it refers to its menu
            // item instead.
            r.button->menuItem = &r.item;
        }
    }
    for (MenuItem* menu : {&FileMenu, &EditMenu, &HelpMenu}) {
        // Each menu and every item under it share one help context (File 1000, Edit 2000, Help
        // 3000), which the F1 handler below reads through effectiveHelpContext.
        const int context = menu == &FileMenu ? 1000 : menu == &EditMenu ? 2000 : 3000;
        menu->helpContext = context;
        for (MenuItem* item : menu->items()) item->helpContext = context;
    }

    ToolBar1.setAlign(Align::Top);
    ToolBar1.setHeight(30);
    ToolBar1.setButtonSize(64, 24);
    Sep1ToolButton.setStyle(ToolButtonStyle::Separator);
    // Arranged only after the button size and the separator style are set, so the layout uses
    // them.
    ToolBar1.arrange();
    WaitLabel.setBounds(540, 6, 12, 16);

    Id3GroupBox.setBounds(8, 34, 544, 196);
    struct FieldRow {
        Label& label;
        Control& field;
        int top;
        int width;
        const char* hint;
    };
    // Each field starts at x 92 and is 22 high; its label sits 3 pixels lower at x 10, so a field
    // at top 20 gets its label at y 23.
    const FieldRow fields[] = {
        {KuenstlerLabel, KuenstlerEdit, 20, 250, "Künstler oder Gruppe"},
        {TitelLabel, TitelEdit, 46, 250, "Titel"},
        {AlbumLabel, AlbumEdit, 72, 250, "Album"},
        {KommentarLabel, KommentarEdit, 98, 250, "Kommentar"},
        {JahrLabel, JahrMaskEdit, 124, 50, "Jahr"},
        {GenreLabel, GenreComboBox, 156, 250, "Genre"},
    };
    for (const FieldRow& f : fields) {
        f.label.setBounds(10, f.top + 3, 76, 16);
        f.field.setBounds(92, f.top, f.width, 22);
        f.field.setHint(f.hint);
    }
    // The track number shares the year's row (top 124), so it is placed by hand rather than
    // through the rows above.
    TitelnrLabel.setBounds(170, 127, 80, 16);
    TitelnrMaskEdit.setBounds(254, 124, 32, 22);
    TitelnrMaskEdit.setHint("Titelnummer");
    KuenstlerEdit.setMaxLength(30);
    TitelEdit.setMaxLength(30);
    AlbumEdit.setMaxLength(30);
    KommentarEdit.setMaxLength(28);
    // The year starts as "0000" and the track number as "01", so both fields hold a value before
    // anything is loaded.
    JahrMaskEdit.setEditMask("0000;1;_");
    JahrMaskEdit.setText("0000");
    TitelnrMaskEdit.setEditMask("99;1;_");
    TitelnrMaskEdit.setText("01");
    GenreComboBox.setStyle(ComboStyle::DropDownList);
    GenreComboBox.setDropDownCount(14);
    CoverImage.setBounds(368, 18, 164, 164);
    CoverImage.setStretch(true);
    CoverImage.setVisible(false);

    SpeichernGroupBox.setBounds(8, 236, 544, 124);
    OrdnerLabel.setBounds(10, 22, 76, 16);
    OrdnerxLabel.setBounds(92, 22, 340, 16);
    OrdnerCheckBox.setBounds(450, 20, 86, 20);
    OrdnerCheckBox.setHint("Speichern im Standardordner (Eigene Musik\\Neu)");
    DateinameLabel.setBounds(10, 51, 76, 16);
    DateinameEdit.setBounds(92, 48, 444, 22);
    DateinameEdit.setHint("Dateiname");
    DateinameEdit.setMaxLength(250);
    DateinameEdit.setText("*.mp3");
    const struct {
        CheckBox& box;
        int left;
        const char* hint;
    } checks[] = {
        {TitelnrUCheckBox, 10, "Titelnummer in den Dateinamen übernehmen"},
        {TitelnrRCheckBox, 76, "Titelnummer in den Dateinamen rückwärz übernehmen"},
        {Titelnr1stCheckBox, 146, "Titelnummer in den Dateinamen einstellig übernehmen"},
        {GenreCheckBox, 230, "Genre(Kürzel) in den Dateinamen übernehmen"},
    };
    for (const auto& c : checks) {
        // The box at left 146 ("einstellig") is the only one 80 wide, the others 66; moving it
        // means changing this test too.
        c.box.setBounds(c.left, 84, c.left == 146 ? 80 : 66, 20);
        c.box.setHint(c.hint);
    }
    BitrateLabel.setBounds(300, 87, 48, 16);
    BitratexLabel.setBounds(350, 87, 30, 16);
    BitratexLabel.setHint("Bitrate (Quelle)");
    BitrateComboBox.setBounds(384, 84, 60, 22);
    BitrateComboBox.setHint("Bitrate (Neu)");
    // DropDown, unlike the genre's DropDownList, also lets a bitrate be typed that is not in the
    // list; 192 is the starting value.
    BitrateComboBox.setStyle(ComboStyle::DropDown);
    BitrateComboBox.items().assign({"96", "112", "128", "160", "192", "224", "256", "320"});
    BitrateComboBox.setText("192");
    SaveBitBtn.setBounds(452, 80, 84, 28);
    SaveBitBtn.setHint("Änderungen speichern");
    // The save button runs the same handler as "Speichern" in the menu.
    SaveBitBtn.onClick = [this] { FileSaveItemClick(); };

    StatusBar1.setAlign(Align::Bottom);
    StatusBar1.setHeight(20);
    StatusBar1.setSimplePanel(true);
    StatusBar1.autoHint = true;
    DateiListBox.setVisible(false);
    // Sorted so that the paths stay in order however they are added.
    DateiListBox.setSorted(true);

    // Runs after every control above exists, so each one shows its hint.
    for (Control* c : allControls()) c->setShowHint(true);

    // Only artist, title and track number share these handlers; album, comment and year have none
    // here.
    KuenstlerEdit.onChange = TitelEdit.onChange = TitelnrMaskEdit.onChange = [this] { EditChange(); };
    KuenstlerEdit.onExit = TitelEdit.onExit = TitelnrMaskEdit.onExit = [this] { EditExit(); };
    TitelnrUCheckBox.onClick = [this] { TitelnrUCheckBoxClick(); };
    // The "Rückw." and "einstellig" boxes share one handler, while "Übern." has its own.
    TitelnrRCheckBox.onClick = Titelnr1stCheckBox.onClick = [this] { TitelnrCheckBoxClick(); };
    GenreCheckBox.onClick = [this] { GenreClick(); };
    // Ticking the genre box and choosing a genre both run GenreClick.
    GenreComboBox.onChange = [this] { GenreClick(); };
    OrdnerCheckBox.onClick = [this] { OrdnerCheckBoxClick(); };

    // The first filter also matches *.mp0 placeholders, though its caption names only mp3 and wav.
    OpenDialog1.filter = "Musik-Dateien(*.mp3;*.wav)|*.mp3;*.wav;*.mp0|Text-Dateien(*.txt)|*.txt|Alle Dateien(*.*)|*.*";
    // keyPreview lets the form see F1 before the focused control; setting k to 0 keeps the control
    // from handling it too, and with no active control the help opens with context 0.
    keyPreview = true;
    onKeyDown = [this](int& k, ShiftState) {
        if (k != key::F1) return;
        Control* c = activeControl();
        helpRequest(c ? c->effectiveHelpContext() : 0);
        k = 0;
    };
    // FormClose runs on every close, whatever close action is passed.
    onClose = [this](CloseAction&) { FormClose(); };
}

}  // namespace qb::tagsmith
