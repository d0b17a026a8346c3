#include "platform/qt/qt_german.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

namespace qb {

bool useGermanQtTexts() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return false;
    // Owned by the application, so it goes with it; a later application
    // loads it again.
    static QPointer<QTranslator> installed;
    if (installed && installed->parent() == app) return true;
    auto* translator = new QTranslator(app);
    if (!translator->load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
    return true;
}

}  // namespace qb
