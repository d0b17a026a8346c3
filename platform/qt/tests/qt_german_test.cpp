// Qt's own dialog texts are German once a program has made its view.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QPushButton>

#include "platform/qt/qt_german.h"
#include "platform/qt/qt_view.h"

using namespace qb;

TEST(QtGerman, TheViewMakesQtsOwnDialogTextsGerman) {
    const QString file = QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_de.qm");
    if (!QFile::exists(file)) GTEST_SKIP() << file.toStdString() << " is not installed (package qt6-translations-l10n)";
    QtView view;  // what every program makes after its QApplication

    struct Case {
        const char* context;
        const char* english;
        const char* german;
    };
    const Case cases[] = {{"QFileDialog", "&Choose", "&Auswählen"},
                          {"QFileDialog", "Look in:", "Suchen in:"},
                          {"QPlatformTheme", "Cancel", "Abbrechen"},
                          {"QPlatformTheme", "&Yes", "&Ja"}};
    for (const Case& c : cases)
        EXPECT_EQ(QCoreApplication::translate(c.context, c.english).toStdString(), c.german) << c.english;

    // The widgets take them: a standard button, and the folder chooser's labels.
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text().toStdString(), "Abbrechen");
    QFileDialog chooser;
    chooser.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    chooser.setFileMode(QFileDialog::Directory);
    const auto* lookIn = chooser.findChild<QLabel*>(QStringLiteral("lookInLabel"));
    ASSERT_NE(lookIn, nullptr);
    EXPECT_EQ(lookIn->text().toStdString(), "Suchen in:");

    // Asked again, it stays loaded.
    EXPECT_TRUE(useGermanQtTexts());
}
