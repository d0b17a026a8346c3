#pragma once
// The windows of the tag editor, made in their order at start-up: the main
// window "Tagsmith", the info window, the help window, the track list window
// and the wave window. The program's main and the tests run it through this class.

#include <memory>
#include <string>
#include <vector>

#include "platform/services.h"
#include "tagsmith/help_about.h"
#include "tagsmith/text_form.h"
#include "tagsmith/tmp3_form.h"
#include "tagsmith/wave_form.h"

namespace qb::tagsmith {

class TagsmithProgram {
public:
    explicit TagsmithProgram(Services& services);
    ~TagsmithProgram();

    // Make every window, show the main one, then load the file of the
    // command line when exactly one argument names an existing file.
    void start(const std::vector<std::string>& args = {});

    // Every window, the main one last.
    std::vector<Form*> allForms() const;

    Services& services;
    std::unique_ptr<TMp3Form> Mp3Form;
    std::unique_ptr<TAboutBox> AboutBox;
    std::unique_ptr<THelpForm> HelpForm;
    std::unique_ptr<TTextForm> TextForm;
    std::unique_ptr<TWaveForm> WaveForm;
};

}  // namespace qb::tagsmith
