// The chart's panel under the mouse and the keyboard: selection, cursor drags, the copy
// key and the clipboard image, scroll bars that redraw when a scroll ends.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>

#include "chart/qt/GraphWidget.h"
#include "platform/Prompts.h"
#include "tests/chart/HeadlessHost.h"
#include "tests/chart/qt/QtTestApp.h"

namespace chart {
namespace {

using test::Styled;
using test::TCountingWidget;

// Each test starts with four rows, each a red line from 0 to 20 s with pen 0 and thickness 15,
// added in one update with autoscale off so the scale stays fixed. The widget is shown, made
// active and given processEvents so it has laid out and drawn before any test measures it.
class GraphInteractionWidgetTest : public testing::Test {
protected:
    GraphInteractionWidgetTest() {
        Widget.resize(400, 300);
        Graph.SetAutoscale(false);
        Graph.BeginUpdate();
        for (uint16_t row = 1; row <= 4; ++row) {
            Graph.AddSample(Styled(0, platform::clRed, 0, 15), row);
            Graph.AddSample(Styled(20, platform::clRed, 0, 15), row);
        }
        Graph.EndUpdate();
        Widget.show();
        QApplication::setActiveWindow(&Widget);
        QApplication::processEvents();
    }

    // Takes each band as 26 px high from PlotArea.Top and aims 10 px inside it: row 3 gives Top +
    // 2 * 26 + 10 = Top + 62.
    QPoint Band(int row) const { return {100, Graph.PlotArea.Top + (row - 1) * 26 + 10}; }

    // `button` is the button that changed and `held` the buttons down after the event. sendEvent
    // delivers it synchronously, so its effects are visible when Send returns.
    void Send(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held,
              Qt::KeyboardModifiers mods = {}) {
        QMouseEvent e(type, at, w->mapToGlobal(at), button, held, mods);
        QApplication::sendEvent(w, &e);
    }

    // The release carries no held button, as a real release does, and keeps the press's modifiers.
    void Click(QPoint at, Qt::KeyboardModifiers mods) {
        Send(&Widget, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, mods);
        Send(&Widget, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, mods);
    }

    // Sends a press only; autoRepeat marks it as the repeat of a held key.
    void Key(int key, Qt::KeyboardModifiers mods, bool autoRepeat = false) {
        QKeyEvent e(QEvent::KeyPress, key, mods, QString(), autoRepeat);
        QApplication::sendEvent(&Widget, &e);
    }

    // Declaration order matters: the application must exist before the widget, and Graph refers
    // into the widget. PromptsScope sends prompts to Prompts for the test's lifetime.
    QApplication& Application = test::TestApp();
    TCountingWidget Widget;
    TGraph& Graph = Widget.Graph();
    platform::TRecordingPrompts Prompts;
    platform::TPromptsScope PromptsScope{Prompts};
};

TEST_F(GraphInteractionWidgetTest, ClicksAndDragsSelectTraces) {
    // A plain click selects row 2 alone and takes focus. Shift-click then extends it to rows 2 to
    // 4, and ctrl-click toggles row 3 off, leaving rows 2 and 4.
    Click(Band(2), {});
    EXPECT_TRUE(Graph.IsSelected(2));
    EXPECT_EQ(Graph.SelectedCount(), 1);
    EXPECT_EQ(QApplication::focusWidget(), &Widget);
    Click(Band(4), Qt::ShiftModifier);
    EXPECT_EQ(Graph.SelectedCount(), 3);
    Click(Band(3), Qt::ControlModifier);
    EXPECT_FALSE(Graph.IsSelected(3));
    // Taken before the drag, so the last check proves that neither the drag nor the bare move
    // bumps Draws.
    const int draws = Widget.Draws;
    Send(&Widget, QEvent::MouseButtonPress, Band(1), Qt::LeftButton, Qt::LeftButton);
    Send(&Widget, QEvent::MouseMove, Band(3), Qt::NoButton, Qt::LeftButton);
    Send(&Widget, QEvent::MouseButtonRelease, Band(3), Qt::LeftButton, Qt::NoButton);
    // The drag from row 1 to row 3 replaces the earlier selection, so row 4 drops out.
    EXPECT_EQ(Graph.SelectedCount(), 3);
    EXPECT_FALSE(Graph.IsSelected(4));
    // A move without the button selects nothing.
    Send(&Widget, QEvent::MouseMove, Band(4), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(Graph.SelectedCount(), 3);
    EXPECT_EQ(Widget.Draws, draws);
}

TEST_F(GraphInteractionWidgetTest, DraggingACursorShowsItsReading) {
    QWidget* two = Widget.CursorTwo();
    EXPECT_EQ(two->pos(), QPoint(Graph.PlotArea.Left - 5, Graph.PlotArea.Bottom + 1));
    // Points are local to the cursor widget, so the drag is measured from the grab point at 5,5.
    Send(two, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton, Qt::LeftButton);
    // 5 + 38 pixels: one division of 10 mm to the right.
    Send(two, QEvent::MouseMove, {5 + 38, 5}, Qt::NoButton, Qt::LeftButton);
    Send(two, QEvent::MouseButtonRelease, {5 + 38, 5}, Qt::LeftButton, Qt::NoButton);
    // The cursor moves by the same 38 px as the mouse, keeping its 5 px offset from the plot's
    // left edge.
    EXPECT_EQ(two->x(), Graph.PlotArea.Left + 38 - 5);
    EXPECT_EQ(Widget.findChild<QLabel*>("CursorTwoValue")->text(), "1,005");
    EXPECT_EQ(Widget.findChild<QLabel*>("SpanLabel")->text(), "dt=1,005");
    EXPECT_EQ(Widget.findChild<QLabel*>("CursorTwoCaption")->text(), "x2= ");
    EXPECT_EQ(Widget.findChild<QLabel*>("CursorOneCaption")->x(), 30);
    EXPECT_EQ(Widget.findChild<QLabel*>("CursorTwoCaption")->x(), 150);
}

TEST_F(GraphInteractionWidgetTest, CtrlCCopiesOnceAndOtherKeysDoNothing) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    Graph.SetSelected(1, 1);
    struct Case {
        const char* What;
        int Key;
        Qt::KeyboardModifiers Mods;
        bool AutoRepeat, Copies;
    };
    const Case cases[] = {
        {"auto-repeat", Qt::Key_C, Qt::ControlModifier, true, false},
        {"arrow", Qt::Key_Right, {}, false, false},
        {"plain c", Qt::Key_C, {}, false, false},
        {"ctrl+alt+c", Qt::Key_C, Qt::ControlModifier | Qt::AltModifier, false, false},
        {"ctrl+c", Qt::Key_C, Qt::ControlModifier, false, true},
        {"ctrl+shift+c", Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier, false, true},
    };
    const int draws = Widget.Draws;
    const int timeValue = Widget.TimeScrollBar()->value();
    // The clipboard is cleared before each case, so a non-null image means that very key press
    // copied. Only the two ctrl+c cases without Alt and without auto-repeat copy.
    for (const Case& c : cases) {
        clipboard->clear();
        Key(c.Key, c.Mods, c.AutoRepeat);
        EXPECT_EQ(!clipboard->image().isNull(), c.Copies) << c.What;
    }
    // No key in the table redraws the widget or moves the time scroll bar.
    EXPECT_EQ(Widget.Draws, draws);
    EXPECT_EQ(Widget.TimeScrollBar()->value(), timeValue);
    // 10 + 26 + 38 high; 10 + 20 s of 10 mm (756 px) wide; a black frame round white.
    Key(Qt::Key_C, Qt::ControlModifier);
    // Converting to RGB32 makes pixel() comparable with qRgb values.
    const QImage image = clipboard->image().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(image.size(), QSize(10 + 756, 74));
    EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(5, 5), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(50, 35), qRgb(255, 0, 0));  // the ON line on the band's bottom
    // A copy that fits says nothing to the user.
    EXPECT_TRUE(Prompts.Log.empty());
}

// 1000 s at 10 mm a second would be 37805 pixels: the clipboard gets the first 32767,
// and the user is told which part of the range they hold.
TEST_F(GraphInteractionWidgetTest, ACopyWiderThanAnImageSaysWhatItHolds) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    Graph.BeginUpdate();
    Graph.Clear();
    Graph.AddSample(Styled(0, platform::clRed, 0, 15), 1);
    Graph.AddSample(Styled(1000, platform::clRed, 0, 15), 1);
    Graph.EndUpdate();
    Graph.SetSelected(1, 1);
    Key(Qt::Key_C, Qt::ControlModifier);
    const QImage image = clipboard->image().convertToFormat(QImage::Format_RGB32);
    // ASSERT, so the pixel read at x 32766 below stays inside the image.
    ASSERT_EQ(image.size(), QSize(32767, 74));
    EXPECT_EQ(image.pixel(32766, 35), qRgb(255, 0, 0));  // the trace runs to the image's edge
    ASSERT_EQ(Prompts.Log.size(), 1u);
    EXPECT_EQ(Prompts.Log[0].Text,
              "The chart was copied in part: an image of the whole selection would be wider than the 32767 "
              "pixels an image may be. The copy holds 0,000 to 866,696 [s] of 0,000 to 1000,000 [s].");
    // Exactly one prompt, captioned Copy, carries the held range.
    EXPECT_EQ(Prompts.Log[0].Caption, "Copy");
}

TEST_F(GraphInteractionWidgetTest, AReleasedThumbRedrawsOnce) {
    QScrollBar* bar = Widget.TimeScrollBar();
    int draws = Widget.Draws;
    // While the slider is held down, moving through positions 5 and 9 draws nothing.
    bar->setSliderDown(true);
    bar->setSliderPosition(5);
    bar->setSliderPosition(9);
    EXPECT_EQ(Widget.Draws, draws);
    // Releasing redraws once and leaves the graph at the last position, 9.
    bar->setSliderDown(false);
    EXPECT_EQ(Widget.Draws, draws + 1);
    EXPECT_EQ(Graph.TimeScrollBar.Position, 9);
    draws = Widget.Draws;
    // A page step from 9 lands on 14 and a single trace step lands on 1, each with exactly one
    // redraw.
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(Widget.Draws, draws + 1);
    EXPECT_EQ(Graph.TimeScrollBar.Position, 14);
    draws = Widget.Draws;
    Widget.TraceScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(Widget.Draws, draws + 1);
    EXPECT_EQ(Graph.TraceScrollBar.Position, 1);
}

}  // namespace
}  // namespace chart
