#include "platform/qt/qt_view.h"

#include "platform/controls/busy_cursor.h"
#include "platform/controls/form.h"
#include "platform/qt/form_view.h"
#include "platform/qt/qt_german.h"

#include <QCursor>
#include <QGuiApplication>

namespace qb {

// Every program with windows makes one view: Qt's own dialogs speak German,
// and the busy cursor of long work is the application's override cursor.
QtView::QtView() {
    useGermanQtTexts();
    BusyCursor::setListener([](bool busy) {
        if (busy) QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        else QGuiApplication::restoreOverrideCursor();
    });
}

QtView::~QtView() { BusyCursor::setListener({}); }

FormView& QtView::viewOf(Form& form) {
    auto& v = views_[&form];
    if (!v) v = std::make_unique<FormView>(form);
    return *v;
}

void QtView::show(Form& form) {
    FormView& v = viewOf(form);
    form.show();
    v.flush();
}

int QtView::showModal(Form& form) { return viewOf(form).runModal(); }

void QtView::sync() {
    for (auto& [f, v] : views_) v->flush();
}

void QtView::release(Form& form) { views_.erase(&form); }

}  // namespace qb
