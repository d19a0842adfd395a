#pragma once
// The main window's size where the program places it on the screen, and its documents'
// places when the window manager first sizes it.
#include "platform/Canvas.h"

namespace app {

struct TFrameSize {
    int Width = 0;
    int Height = 0;
    bool operator==(const TFrameSize&) const = default;
};

// The designed size where the screen's available area holds it with the decorations the
// window system puts round the frame (title bar, borders); else, in each direction that
// does not fit, what the area leaves beside the decorations. Never below 1 by 1.
TFrameSize FirstFrameSize(TFrameSize designed, TFrameSize available, TFrameSize decorations);

// A window brought inside the area: moved up and left as far as it has to, and cut to
// the area where it is larger. An empty area leaves it where it was.
platform::TRect FitInside(const platform::TRect& window, const platform::TRect& area);

// The frame, decorations and all, as the window manager restored it from the maximised
// state the program gave it: where it lies inside the available area, as it is; else at
// the first size (with the decorations round it), brought inside.
platform::TRect RestoredFrame(const platform::TRect& frame, TFrameSize decorations, TFrameSize designed,
                              const platform::TRect& available);

}  // namespace app
