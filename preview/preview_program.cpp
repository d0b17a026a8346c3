#include "preview/preview_program.h"

#include "platform/core/event_loop.h"

namespace qb::preview {

PreviewProgram::PreviewProgram(Services& s) : services(s) {}

PreviewProgram::~PreviewProgram() {
    // The other windows go before the main window that owns them.
    JNForm.reset();
    HelpForm.reset();
    PreviewForm.reset();
}

void PreviewProgram::start() {
    PreviewForm = std::make_unique<TPreviewForm>(services);
    HelpForm = std::make_unique<THelpForm>();
    JNForm = std::make_unique<TJNForm>();
    PreviewForm->setCompanions(JNForm.get(), HelpForm.get());
    PreviewForm->FormCreate();
    PreviewForm->afterClose = [this](Form&) { services.loop->quit(0); };
    PreviewForm->show();
}

}  // namespace qb::preview
