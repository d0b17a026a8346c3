// The title analysis on the main window: started with the program and after
// every scan, its progress in the status bar ("Analyse: 1.234 von 54.500"),
// the decks' tempo and loudness, and equal loudness ("Optionen" > "Lautheit
// angleichen", "Ziellautheit"). The measuring itself runs in the analyser's
// own thread; these handlers only hand over the list files, read its counters
// and look up one title at a time. Everything here runs on the window's thread.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tonello/analysis/background_analyser.h"
#include "tonello/analysis/level_gain.h"
#include "tonello/player/tmplay_form.h"

namespace qb::tonello {

namespace {
constexpr int kAnalysisPanelWidth = 190;
// "QUILLBROOK" as the last panel took what the first left it (110 at any
// width); in the middle it keeps about that share instead of its designed 50.
constexpr int kLogoPanelWidth = 104;
constexpr const char* kAnalysisLog = "/Analyse.txt";
}  // namespace

void TMPlayForm::connectAnalysis() {
    AnalyseTimer.onTimer = [this] { AnalyseTimerTimer(); };
    LautheitItem.autoCheck = true;
    LautheitItem.setHint("Jeden Titel auf die Ziellautheit bringen (nach seiner Analyse)");
    LautheitItem.onClick = [this] { LautheitItemClick(); };
    for (int lufs = analysis::kTargetMinLufs; lufs <= analysis::kTargetMaxLufs; ++lufs) {
        auto item = std::make_unique<MenuItem>(&ZiellautheitItem, "Ziel" + std::to_string(-lufs) + "Item",
                                               std::to_string(lufs) + " LUFS");
        item->setRadioItem(true);
        item->setGroupIndex(1);
        item->onClick = [this, lufs] { ZielItemClick(lufs); };
        ZielItems.push_back(std::move(item));
    }
    DeckAnalyseLabel.setBounds(8, 108, 344, 16);
    DeckAnalyseLabel.setHint("Tempo und Lautheit der Titel auf den Decks");
}

void TMPlayForm::startAnalysis() {
    if (!Analyser) {
        Analyser = std::make_unique<analysis::BackgroundAnalyser>(DataFolder + kAnalysisLog);
        if (StatusBar1.panelCount() == 2) {
            StatusBar1.setPanelWidth(1, kLogoPanelWidth);
            StatusBar1.addPanel(kAnalysisPanelWidth);
        }
        FormResize();
        AnalyseTimer.setEnabled(true);
    }
    analyseAfterScan();
}

void TMPlayForm::analyseAfterScan() {
    if (!Analyser) return;
    std::vector<std::string> lists;
    lists.reserve(PageTable.size());
    for (const std::string& file : PageTable) lists.push_back(DataFolder + "/" + file);
    Analyser->analyseLists(std::move(lists));
}

void TMPlayForm::AnalyseTimerTimer() {
    if (!Analyser) return;
    const analysis::BackgroundAnalyser::Progress p = Analyser->progress();
    const std::string text = p.total == 0 ? std::string() : analysis::progressText(p.done, p.total);
    if (StatusBar1.panelText(2) != text) StatusBar1.setPanelText(2, text);
    refreshLevelGains();
}

}  // namespace qb::tonello

namespace qb::tonello {

std::string TMPlayForm::analysisText(const std::optional<analysis::AnalysisRecord>& r) {
    if (!r) return {};
    if (!r->readable) return "(nicht lesbar)";
    std::string out;
    char buf[48];
    if (r->values.bpm > 0) {
        std::snprintf(buf, sizeof buf, "%.1f BPM", r->values.bpm);
        out += buf;
    }
    if (std::isfinite(r->values.lufs)) {
        std::snprintf(buf, sizeof buf, "%.1f LUFS", r->values.lufs);
        if (!out.empty()) out += "  ";
        out += buf;
    }
    return out;
}

void TMPlayForm::LautheitItemClick() {
    Lautheit = LautheitItem.checked();
    refreshLevelGains();
}

void TMPlayForm::ZielItemClick(int lufs) {
    Ziellautheit = analysis::clampTarget(lufs);
    refreshLevelGains();
}

void TMPlayForm::applyLevelGain(StreamHandle h, const std::string& path) {
    // Streams freed since go (an unknown handle has no volume).
    for (auto it = StreamTitles.begin(); it != StreamTitles.end();)
        it = svc_.audio->volume(it->first) < 0 ? StreamTitles.erase(it) : std::next(it);
    StreamTitles[h] = Analyser ? Analyser->store().findCurrent(path) : std::nullopt;
    refreshLevelGains();
}

void TMPlayForm::refreshLevelGains() {
    LautheitItem.setChecked(Lautheit);
    MenuItem& ziel = *ZielItems[static_cast<std::size_t>(Ziellautheit - analysis::kTargetMinLufs)];
    if (!ziel.checked()) ziel.setChecked(true);
    for (const auto& [h, rec] : StreamTitles) {
        const std::optional<double> db = Lautheit ? analysis::levelGainDb(rec, Ziellautheit) : std::nullopt;
        svc_.audio->setLevelGain(h, db ? analysis::linearGain(*db) : 1.0f);
    }
    std::string text;
    for (int n = 1; n <= kDeckCount; ++n) {
        const auto it = StreamTitles.find(deck(n).stream);
        if (deck(n).stream == 0 || it == StreamTitles.end() || !it->second) continue;
        if (!text.empty()) text += "   ";
        text += 'D';
        text += std::to_string(n);
        text += ": ";
        text += analysisText(it->second);
    }
    if (DeckAnalyseLabel.caption() != text) DeckAnalyseLabel.setCaption(text);
}

}  // namespace qb::tonello
