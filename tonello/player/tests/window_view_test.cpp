// The main window as Qt shows it at its default size: texts that must be read
// whole are not cut by the widgets they sit in.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLabel>
#include <QWidget>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/qt/form_view.h"
#include "platform/qt/qt_view.h"
#include "tonello/player/tests/tonello_harness.h"

namespace qb::tonello::testing {
namespace {

// The labels of the status bar's panels, left to right.
std::vector<QLabel*> panelLabels(QtView& view, TMPlayForm& f) {
    QWidget* bar = view.viewOf(f).widgetOf(f.StatusBar1);
    std::vector<QLabel*> labels;
    if (!bar) return labels;
    for (QLabel* l : bar->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) labels.push_back(l);
    std::sort(labels.begin(), labels.end(), [](QLabel* a, QLabel* b) { return a->x() < b->x(); });
    return labels;
}

bool showsWhole(const QLabel& l) {
    return l.contentsRect().width() >= QFontMetrics(l.font()).horizontalAdvance(l.text());
}

// "QUILLBROOK" and the analysis' progress at its widest each fit their
// panel; the first panel keeps the rest for paths and hints.
TEST(TonelloWindow, EveryStatusPanelShowsItsTextWholeAtTheDefaultSize) {
    Machine m;
    Tonello t(m);
    ASSERT_TRUE(t.program.start());
    TMPlayForm& f = t.form();
    QtView view;
    view.show(f);
    ASSERT_EQ(f.StatusBar1.panelCount(), 3);
    f.StatusBar1.setPanelText(0, "Suchen");
    f.StatusBar1.setPanelText(2, "Analyse: 54.500 von 54.500");
    view.sync();
    const std::vector<QLabel*> labels = panelLabels(view, f);
    ASSERT_EQ(labels.size(), 3u);
    for (QLabel* l : labels)
        EXPECT_TRUE(showsWhole(*l)) << l->text().toStdString() << ": " << l->contentsRect().width() << " px for "
                                    << QFontMetrics(l->font()).horizontalAdvance(l->text()) << " px of text";
    EXPECT_EQ(labels[1]->text().toStdString(), "QUILLBROOK");
    EXPECT_GE(labels[0]->width(), 400) << "the first panel keeps room for a path";
    view.release(f);
}

}  // namespace
}  // namespace qb::tonello::testing
