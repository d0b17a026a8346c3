#pragma once
// The windows of Tonello_Preview, made in their order at start-up: the main
// window "Preview", then "Hilfe" and "Achtung". The program's main and the
// tests both run the preview through this class.

#include <memory>

#include "platform/services.h"
#include "preview/tpreview_form.h"
#include "shared/forms/help_form.h"
#include "shared/forms/jn_form.h"

namespace qb::preview {

class PreviewProgram {
public:
    explicit PreviewProgram(Services& services);
    ~PreviewProgram();

    // Make every window and show the main one.
    void start();

    Services& services;
    std::unique_ptr<TPreviewForm> PreviewForm;
    std::unique_ptr<THelpForm> HelpForm;
    std::unique_ptr<TJNForm> JNForm;
};

}  // namespace qb::preview
