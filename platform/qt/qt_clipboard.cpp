/*
 * Reads and writes the desktop clipboard's text through Qt; with no clipboard, reading gives an
 * empty string and writing does nothing.
 */
#include "platform/qt/qt_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QString>

namespace qb {

std::string QtClipboard::text() {
    const QClipboard* c = QGuiApplication::clipboard();
    return c ? c->text().toStdString() : std::string();
}

void QtClipboard::setText(const std::string& text) {
    if (QClipboard* c = QGuiApplication::clipboard()) c->setText(QString::fromStdString(text));
}

}  // namespace qb
