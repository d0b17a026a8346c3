// The title analysis on the main window: started with the program and after
// every scan, its progress in the status bar ("Analyse: 1.234 von 54.500").
// The measuring itself runs in the analyser's own thread; these handlers only
// hand over the list files and read its counters.
#include <string>
#include <vector>

#include "tonello/analysis/background_analyser.h"
#include "tonello/player/tmplay_form.h"

namespace qb::tonello {

namespace {
constexpr int kAnalysisPanelWidth = 190;
constexpr const char* kAnalysisLog = "/Analyse.txt";
}  // namespace

void TMPlayForm::startAnalysis() {
    if (!Analyser) {
        Analyser = std::make_unique<analysis::BackgroundAnalyser>(DataFolder + kAnalysisLog);
        if (StatusBar1.panelCount() == 2) StatusBar1.addPanel(kAnalysisPanelWidth);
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
}

}  // namespace qb::tonello
