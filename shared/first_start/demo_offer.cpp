/*
 * Runs the first-start demo offer as a chain of callbacks on the user-interface thread. begin()
 * checks the stored answer and whether a maker and lame can be started, then looks at the folder
 * in the background; looked() asks, stores the answer and starts the maker; a timer drives poll()
 * until the maker ends; finish() clears busy_ and hands the result to the finished hook. Every
 * path out of begin() ends in exactly one finish().
 */
#include "shared/first_start/demo_offer.h"

#include <cassert>
#include <utility>
#include <vector>

#include "platform/controls/dialogs.h"
#include "platform/controls/form.h"
#include "platform/services.h"
#include "platform/settings/settings_key.h"
#include "platform/system/processes.h"
#include "tools/demo_library/demo_library.h"

namespace qb {

namespace {

// The maker as a build folder has it beside the programs, then as installed.
constexpr const char* kMakerNames[] = {"qb_demo_library", "quillbrook-demo-library"};

// The last "progress done/total" line of the maker's output, as status text.
std::string progressText(const std::string& output) {
    // Uses the last "progress " mark, so with output "progress 3/12\nprogress 4/12\n" the text
    // gets "(4 von 12)"; a last mark whose line has no newline yet adds no count.
    const std::string mark = "progress ";
    const std::size_t at = output.rfind(mark);
    std::string text = "Demo-Bibliothek wird erzeugt";
    if (at != std::string::npos) {
        const std::size_t end = output.find('\n', at);
        if (end != std::string::npos) {
            std::string count = output.substr(at + mark.size(), end - at - mark.size());
            const std::size_t slash = count.find('/');
            if (slash != std::string::npos) count.replace(slash, 1, " von ");
            text += " (";
            text += count;
            text += ")";
        }
    }
    text += " ...";
    return text;
}

// The maker's last line (what failed), for the message.
std::string lastLine(const std::string& output) {
    // Trailing line ends are skipped first: "a\nerror x\n\n" gives "error x"; output that is empty
    // or only line ends gives "".
    const std::size_t end = output.find_last_not_of("\r\n");
    if (end == std::string::npos) return {};
    const std::size_t newline = output.rfind('\n', end);
    const std::size_t begin = newline == std::string::npos ? 0 : newline + 1;
    return output.substr(begin, end + 1 - begin);
}

}  // namespace

DemoOffer::DemoOffer(Services& services, std::string settingsKey, std::string caption)
    : svc_(services), key_(std::move(settingsKey)), caption_(std::move(caption)), look_(*services.loop) {}

DemoOffer::~DemoOffer() {
    // Stopping the timer keeps poll() from running on a destroyed object.
    if (timer_) svc_.loop->stopTimer(timer_);
    if (maker_) maker_->kill();
}

std::string DemoOffer::question(const std::string& musicFolder) {
    std::string q = "Im Musikordner ";
    q += musicFolder;
    q += " ist noch keine Musik.\n\nEine Demo-Bibliothek mit einem Dutzend erzeugter Titel zum Ausprobieren "
         "anlegen?\n(Das dauert einige Sekunden; das Programm kann währenddessen benutzt werden.)";
    return q;
}

void DemoOffer::begin(const std::string& musicFolder, Hooks hooks) {
    // A second begin() while busy keeps the first call's hooks and folder.
    if (busy_) return;
    busy_ = true;
    hooks_ = std::move(hooks);
    folder_ = musicFolder;
    std::string answer;
    SettingsKey(*svc_.settings, key_).readString(kAnswerValue, answer);
    bool maker = false;
    // The offer needs only one of the maker names to be startable.
    for (const char* name : kMakerNames) maker = maker || svc_.processes->canStart(name);
    // Without lame the maker could only fail.
    if (!answer.empty() || folder_.empty() || !maker || !svc_.processes->canStart("lame")) {
        finish(false);
        return;
    }
    // A local folder is looked at before the handler returns; a slow one
    // answers later.
    look_.start([folder = folder_] { return demo::holdsMusic(folder); }, [this](bool music) { looked(music); });
    look_.waitFor(20);
}

void DemoOffer::looked(bool holdsMusic) {
    if (holdsMusic) {
        finish(false);
        return;
    }
    const bool yes = svc_.dialogs->messageBox(question(folder_), caption_, MsgButtons::YesNo, MsgIcon::Question,
                                              mrYes) == mrYes;
    SettingsKey key(*svc_.settings, key_);
    // The answer is written before the maker starts, so a failing maker still never brings the
    // question back.
    key.setString(kAnswerValue, yes ? "Ja" : "Nein");
    key.write();
    if (!yes) {
        finish(false);
        return;
    }
    // Picks the first startable name again, falling back to the installed name if neither can be
    // started now.
    std::string maker = kMakerNames[1];
    for (const char* name : kMakerNames)
        if (svc_.processes->canStart(name)) {
            maker = name;
            break;
        }
    maker_ = svc_.processes->run(maker, {"--progress", folder_});
    if (!maker_->started()) {
        maker_.reset();
        std::string text = "Die Demo-Bibliothek konnte nicht erzeugt werden: ";
        text += maker;
        text += " ließ sich nicht starten.";
        svc_.dialogs->messageBox(text, caption_, MsgButtons::Ok, MsgIcon::Warning);
        finish(false);
        return;
    }
    // Empty output gives the status text without a count.
    if (hooks_.status) hooks_.status(progressText({}));
    timer_ = svc_.loop->startTimer(kPollMs, [this] { poll(); });
}

void DemoOffer::poll() {
    assert(maker_);
    // A zero wait only checks; a running maker just refreshes the status line.
    if (!maker_->waitFinished(0)) {
        if (hooks_.status) hooks_.status(progressText(maker_->output()));
        return;
    }
    // The output is copied before maker_ is reset, because the message needs the maker's last
    // line.
    svc_.loop->stopTimer(timer_);
    timer_ = 0;
    const bool made = maker_->succeeded();
    const std::string output = maker_->output();
    maker_.reset();
    if (hooks_.status) hooks_.status({});
    if (!made) {
        std::string text = "Die Demo-Bibliothek konnte nicht erzeugt werden.";
        const std::string why = lastLine(output);
        if (!why.empty()) {
            text += '\n';
            text += why;
        }
        svc_.dialogs->messageBox(text, caption_, MsgButtons::Ok, MsgIcon::Warning);
    }
    finish(made);
}

void DemoOffer::finish(bool made) {
    assert(busy_);
    busy_ = false;
    // The hook may begin again or end the program's first start; it goes first.
    Hooks hooks = std::move(hooks_);
    hooks_ = {};
    if (hooks.finished) hooks.finished(made);
}

}  // namespace qb
