/*
 * Works out where the main window and its frame go on the screen. FirstFrameSize caps a designed
 * client size to what the available area leaves once the decorations are taken off. FitInside
 * moves and trims a rectangle into an area. RestoredFrame uses both: a frame that spills out of
 * the area is rebuilt at the first size, with its decorations added, and then brought inside.
 */
#include "app/forms/FrameSize.h"

#include <algorithm>

namespace app {

namespace {

bool Contains(const platform::TRect& outer, const platform::TRect& inner) {
    return inner.Left >= outer.Left && inner.Top >= outer.Top && inner.Right <= outer.Right &&
           inner.Bottom <= outer.Bottom;
}

// The start of a span of length within [low, high), as near to at as the span allows.
int32_t PlaceSpan(int32_t at, int32_t length, int32_t low, int32_t high) {
    // For example, at 900, length 300, range [0, 1000) gives min(900, 700) = 700, so the span ends
    // at the range's end. The outer max puts a span longer than the range at low.
    return std::max(low, std::min(at, high - length));
}

}  // namespace

TFrameSize FirstFrameSize(TFrameSize designed, TFrameSize available, TFrameSize decorations) {
    // std::clamp needs its low bound not above its high one, so a designed size of zero or less is
    // raised to 1 first. For example, designed 800, available 700 and decorations 40 give 660.
    return {std::clamp(available.Width - decorations.Width, 1, std::max(designed.Width, 1)),
            std::clamp(available.Height - decorations.Height, 1, std::max(designed.Height, 1))};
}

platform::TRect FitInside(const platform::TRect& window, const platform::TRect& area) {
    // Cutting to the smaller of the two sizes means PlaceSpan always finds a start at which the
    // span ends inside the area.
    if (area.IsEmpty() || Contains(area, window)) return window;
    const int32_t width = std::min(window.Width(), area.Width());
    const int32_t height = std::min(window.Height(), area.Height());
    const int32_t left = PlaceSpan(window.Left, width, area.Left, area.Right);
    const int32_t top = PlaceSpan(window.Top, height, area.Top, area.Bottom);
    return {left, top, left + width, top + height};
}

platform::TRect RestoredFrame(const platform::TRect& frame, TFrameSize decorations, TFrameSize designed,
                              const platform::TRect& available) {
    if (available.IsEmpty() || Contains(available, frame)) return frame;
    // The inner size is checked against the whole available area, and the decorations are added
    // back round it. The frame's left and top are kept before FitInside moves it.
    const TFrameSize inner = FirstFrameSize(designed, {available.Width(), available.Height()}, decorations);
    return FitInside({frame.Left, frame.Top, frame.Left + inner.Width + decorations.Width,
                      frame.Top + inner.Height + decorations.Height},
                     available);
}

}  // namespace app
