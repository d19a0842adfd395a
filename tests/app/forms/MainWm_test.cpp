// The main window under a window manager: openbox on an Xvfb screen of the case's own,
// which puts its title bar and borders round the frame only after the frame is shown.
// Where the designed size does not fit with them, the frame with them lies inside the
// screen's work area, its status bar and documents inside it, also when restored from
// maximised; where it fits, it stays. What the user does to the frame afterwards leaves
// the documents as the user arranged them.
// Each case makes the one application object of its process for its screen: ctest runs
// each case in a process of its own.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QMdiSubWindow>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/forms/MainFixture.h"
#include "tests/support/PeerProcess.h"
#include "tests/support/QtTestApp.h"

namespace app::test {
namespace {

// A rectangle in the X server's own pixels.
struct TXRect {
    int X = 0, Y = 0, Width = 0, Height = 0;
    bool Contains(const TXRect& r) const {
        return r.X >= X && r.Y >= Y && r.X + r.Width <= X + Width && r.Y + r.Height <= Y + Height;
    }
};

std::ostream& operator<<(std::ostream& out, const TXRect& r) {
    return out << r.Width << "x" << r.Height << "+" << r.X << "+" << r.Y;
}

// One screen of an X server with openbox managing it, and a connection of the test's own
// that sees what the server sees: the work area, and the frame round a window.
class TManagedScreen {
public:
    // Without a manager where managed is false: a window manager that draws no decorations
    // frames nothing either.
    TManagedScreen(int width, int height, bool managed = true)
        : FServer({"Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-screen", "0",
                   std::to_string(width) + "x" + std::to_string(height) + "x24"}) {
        const std::string number = FServer.FirstLine();
        if (number.empty()) {
            FError = "Xvfb gave no display number";
            return;
        }
        FDisplay = ":" + number;
        FConnection = xcb_connect(FDisplay.c_str(), nullptr);
        if (xcb_connection_has_error(FConnection)) {
            FError = "no connection to the X server on " + FDisplay;
            return;
        }
        FRoot = xcb_setup_roots_iterator(xcb_get_setup(FConnection)).data->root;
        // The pointer in the top left corner, where the frame's own window never lies: Qt
        // answers the pointer leaving it with a widget of its own, which goes only after the
        // test's application object, and fails then.
        xcb_warp_pointer(FConnection, XCB_NONE, FRoot, 0, 0, 0, 0, 0, 0);
        xcb_flush(FConnection);
        ::setenv("DISPLAY", FDisplay.c_str(), 1);
        if (!managed) return;
        // The packaged configuration, not one of the user's.
        FManager = std::make_unique<peers::TPeerProcess>(
            std::vector<std::string>{"openbox", "--sm-disable", "--config-file", "/etc/xdg/openbox/rc.xml"});
        // Qt reads what the manager supports once, when the application object is made.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!Property(FRoot, "_NET_SUPPORTING_WM_CHECK")) {
            if (std::chrono::steady_clock::now() > deadline || !FManager->Running()) {
                FError = "openbox did not take over the screen " + FDisplay;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    ~TManagedScreen() {
        FManager.reset();
        if (FConnection) xcb_disconnect(FConnection);
    }
    TManagedScreen(const TManagedScreen&) = delete;
    TManagedScreen& operator=(const TManagedScreen&) = delete;

    // Empty when the screen is up and managed.
    const std::string& Error() const { return FError; }

    // The manager's work area (_NET_WORKAREA), else the whole screen.
    TXRect WorkArea() {
        if (const auto area = Property(FRoot, "_NET_WORKAREA"); area && area->size() >= 4)
            return {int((*area)[0]), int((*area)[1]), int((*area)[2]), int((*area)[3])};
        return Geometry(FRoot);
    }

    // The manager's frame round the window, decorations and all; nothing while the window
    // is not framed yet.
    std::optional<TXRect> Frame(xcb_window_t window) {
        xcb_window_t top = window;
        for (;;) {
            xcb_query_tree_reply_t* tree =
                xcb_query_tree_reply(FConnection, xcb_query_tree(FConnection, top), nullptr);
            if (!tree) return std::nullopt;
            const xcb_window_t parent = tree->parent;
            std::free(tree);
            if (parent == FRoot || parent == XCB_WINDOW_NONE) break;
            top = parent;
        }
        if (top == window) return std::nullopt;
        return Geometry(top);
    }

    // Asks the manager to maximise the window or to restore it, as its title bar does.
    void Maximise(xcb_window_t window, bool on) {
        SendToManager(window, "_NET_WM_STATE",
                      {on ? 1u : 0u, Atom("_NET_WM_STATE_MAXIMIZED_VERT"),
                       Atom("_NET_WM_STATE_MAXIMIZED_HORZ"), kFromTheUser});
    }

    // Sizes the window itself, as a manager that draws no decorations does.
    void Configure(xcb_window_t window, int width, int height) {
        const uint32_t size[] = {uint32_t(width), uint32_t(height)};
        xcb_configure_window(FConnection, window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
        xcb_flush(FConnection);
    }

    // Asks the manager to size the window (without its decorations, in the server's pixels)
    // as a user's drag of its border does.
    void Resize(xcb_window_t window, int width, int height) {
        constexpr uint32_t kWidthAndHeight = (1u << 10) | (1u << 11);
        SendToManager(window, "_NET_MOVERESIZE_WINDOW",
                      {kWidthAndHeight | (kFromTheUser << 12), 0, 0, uint32_t(width), uint32_t(height)});
    }

    // The window's own size, as the server has it.
    TXRect Client(xcb_window_t window) { return Geometry(window); }

private:
    TXRect Geometry(xcb_window_t window) {
        xcb_get_geometry_reply_t* g =
            xcb_get_geometry_reply(FConnection, xcb_get_geometry(FConnection, window), nullptr);
        if (!g) return {};
        const int border = 2 * g->border_width;
        const TXRect r{g->x, g->y, g->width + border, g->height + border};
        std::free(g);
        return r;
    }

    // A request on the user's behalf, as from a pager or a task bar.
    static constexpr uint32_t kFromTheUser = 2;

    void SendToManager(xcb_window_t window, const char* type, std::initializer_list<uint32_t> data) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = Atom(type);
        std::copy(data.begin(), data.end(), message.data.data32);
        xcb_send_event(FConnection, 0, FRoot,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
        xcb_flush(FConnection);
    }

    xcb_atom_t Atom(const char* name) {
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
            FConnection, xcb_intern_atom(FConnection, 0, uint16_t(std::strlen(name)), name), nullptr);
        if (!atom) return XCB_ATOM_NONE;
        const xcb_atom_t id = atom->atom;
        std::free(atom);
        return id;
    }

    // A 32-bit property's values; nothing when the window does not have it.
    std::optional<std::vector<uint32_t>> Property(xcb_window_t window, const char* name) {
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
            FConnection, xcb_intern_atom(FConnection, 1, uint16_t(std::strlen(name)), name), nullptr);
        if (!atom) return std::nullopt;
        const xcb_atom_t id = atom->atom;
        std::free(atom);
        if (id == XCB_ATOM_NONE) return std::nullopt;
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            FConnection, xcb_get_property(FConnection, 0, window, id, XCB_ATOM_ANY, 0, 64), nullptr);
        if (!reply) return std::nullopt;
        std::optional<std::vector<uint32_t>> values;
        if (reply->format == 32 && reply->value_len > 0) {
            const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
            values.emplace(data, data + reply->value_len);
        }
        std::free(reply);
        return values;
    }

    peers::TPeerProcess FServer;
    std::unique_ptr<peers::TPeerProcess> FManager;
    std::string FDisplay;
    xcb_connection_t* FConnection = nullptr;
    xcb_window_t FRoot = 0;
    std::string FError;
};

struct TScreenCase {
    int Width, Height;
    const char* Scale;
    bool Managed = true;
};

class ManagedFrameTest : public MainFormTest {
protected:
    // Before the fixture's members make the application object.
    static void OpenScreen(const TScreenCase& screen) {
        static std::optional<TScreenCase> opened;
        if (opened) {
            if (opened->Width != screen.Width || opened->Height != screen.Height ||
                opened->Scale != screen.Scale || opened->Managed != screen.Managed)
                SkipWhy() = "this process has its screen already: run one case a process, as ctest does";
            return;
        }
        opened = screen;
        // Made before the application object, so that it goes after it.
        static TManagedScreen managed(screen.Width, screen.Height, screen.Managed);
        Screen() = &managed;
        if (!managed.Error().empty()) return;
        // No session bus to look for, which libdbus would try to start on this display.
        ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        ::setenv("QT_SCALE_FACTOR", screen.Scale, 1);
        platform_test::QtTestApp<QApplication>();
    }
    void SetUp() override {
        if (!SkipWhy().empty()) GTEST_SKIP() << SkipWhy();
        ASSERT_TRUE(Screen()->Error().empty()) << Screen()->Error();
        MainFormTest::SetUp();
    }

    // The frame, shown with the sample document from the command line, once the manager
    // has framed it and the server's size of it has reached Qt; ready decides further
    // what to wait for. False when that did not come within the time.
    bool ShowAndSettle(const std::function<bool(const TXRect& frame)>& ready) {
        ShowForm({Sample("sample.halvo")});
        return Settle(ready);
    }

    // The frame framed, the server's size of it in Qt, and ready; false when that did not
    // come within the time.
    bool Settle(const std::function<bool(const TXRect& frame)>& ready) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (std::chrono::steady_clock::now() < deadline) {
            QApplication::processEvents();
            const std::optional<TXRect> frame = Screen()->Frame(Window());
            const TXRect client = Screen()->Client(Window());
            const QSize qt = Form->size() * Form->devicePixelRatio();
            if (frame && Form->frameGeometry() != Form->geometry() &&
                std::abs(client.Width - qt.width()) <= 1 && std::abs(client.Height - qt.height()) <= 1 &&
                ready(*frame)) {
                QApplication::processEvents();
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    xcb_window_t Window() const { return static_cast<xcb_window_t>(Form->winId()); }

    // Maximised by the manager, the frame covering the work area.
    bool SettleMaximised() {
        const TXRect area = Screen()->WorkArea();
        return Settle([&](const TXRect& frame) {
            return Form->isMaximized() && frame.Width >= area.Width && frame.Height >= area.Height;
        });
    }

    std::string FrameText() {
        const std::optional<TXRect> frame = Screen()->Frame(Window());
        std::ostringstream out;
        out << "frame ";
        if (frame)
            out << *frame;
        else
            out << "not framed";
        out << ", work area " << Screen()->WorkArea();
        return out.str();
    }

    // The whole screen in $HALVO_SCREENSHOT_DIR, when set, to look at.
    static void KeepForLooking(const std::string& what = "") {
        const char* keep = std::getenv("HALVO_SCREENSHOT_DIR");
        if (!keep) return;
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name();
        if (!what.empty()) name += "-" + what;
        QGuiApplication::primaryScreen()->grabWindow(0).save(
            QString::fromStdString((std::filesystem::path(keep) / (name + ".png")).string()));
    }

    void ExpectStatusBarShown() {
        QStatusBar* status = Form->statusBar();
        EXPECT_TRUE(status->isVisible());
        EXPECT_TRUE(Form->rect().contains(status->geometry()))
            << status->geometry().bottom() << " below " << Form->height();
    }

    void ExpectFrameAndDocumentsInside() {
        const TXRect area = Screen()->WorkArea();
        ASSERT_TRUE(ShowAndSettle([&](const TXRect& frame) { return area.Contains(frame); }))
            << "the frame did not come inside the work area: " << FrameText();
        KeepForLooking();
        EXPECT_TRUE(Form->isMaximized());
        ExpectStatusBarShown();
        const QList<QMdiSubWindow*> documents = Form->Client().subWindowList();
        ASSERT_EQ(documents.size(), 1);
        const QRect room = Form->Client().viewport()->rect();
        for (QMdiSubWindow* sub : documents)
            EXPECT_TRUE(room.contains(sub->geometry()))
                << sub->geometry().bottom() << " in " << room.height() << ", " << sub->geometry().right()
                << " in " << room.width();
    }

    // Opened maximised, restored by the window manager: the frame with its decorations lies
    // inside the work area, the documents where they were; maximised and restored again,
    // it comes back where it was.
    void ExpectRestoredInside() {
        const TXRect area = Screen()->WorkArea();
        ASSERT_TRUE(ShowAndSettle([&](const TXRect& frame) { return area.Contains(frame); })) << FrameText();
        ASSERT_TRUE(SettleMaximised()) << FrameText();
        // The command line's document, and one the user left partly outside the area.
        Form->MF_NewClick();
        QApplication::processEvents();
        const QList<QMdiSubWindow*> documents = Form->Client().subWindowList(QMdiArea::CreationOrder);
        ASSERT_EQ(documents.size(), 2);
        const QRect partlyOut(Form->Client().viewport()->width() - 100, 40, 300, 200);
        documents[1]->setGeometry(partlyOut);
        QApplication::processEvents();
        std::optional<QRect> restored;
        std::optional<TXRect> first;
        for (int round = 1; round <= 2; ++round) {
            Screen()->Maximise(Window(), false);
            ASSERT_TRUE(Settle([&](const TXRect& frame) {
                return !Form->isMaximized() && area.Contains(frame);
            })) << "restore "
                << round << ": " << FrameText();
            const std::optional<TXRect> frame = Screen()->Frame(Window());
            ASSERT_TRUE(frame);
            if (round == 1) {
                KeepForLooking("restored");
                first = frame;
            } else {
                EXPECT_EQ(frame->X, first->X);
                EXPECT_EQ(frame->Y, first->Y);
                EXPECT_EQ(frame->Width, first->Width);
                EXPECT_EQ(frame->Height, first->Height);
            }
            ExpectStatusBarShown();
            // What the program fitted to the maximised area it keeps inside the restored one.
            if (round == 1) restored = documents[0]->geometry();
            EXPECT_TRUE(Form->Client().viewport()->rect().contains(documents[0]->geometry()))
                << round << ": " << documents[0]->geometry().height() << " in "
                << Form->Client().viewport()->height();
            EXPECT_EQ(documents[0]->geometry(), *restored) << round;
            EXPECT_EQ(documents[1]->geometry(), partlyOut) << round;
            Screen()->Maximise(Window(), true);
            ASSERT_TRUE(SettleMaximised()) << "maximise " << round << ": " << FrameText();
        }
    }

    void ExpectDesignedSize() {
        const TXRect area = Screen()->WorkArea();
        ASSERT_TRUE(ShowAndSettle([](const TXRect&) { return true; }))
            << "the frame was not framed: " << FrameText();
        KeepForLooking();
        EXPECT_EQ(Form->size(), QSize(1000, 660));
        EXPECT_FALSE(Form->isMaximized());
        const std::optional<TXRect> frame = Screen()->Frame(Window());
        ASSERT_TRUE(frame);
        EXPECT_TRUE(area.Contains(*frame)) << FrameText();
        EXPECT_GT(frame->Height, 660 * Form->devicePixelRatio()) << "no title bar";
    }

    // Maximised and restored by the window manager: the designed size again.
    void ExpectDesignedSizeRestored() {
        const TXRect area = Screen()->WorkArea();
        ASSERT_TRUE(ShowAndSettle([](const TXRect&) { return true; })) << FrameText();
        ASSERT_EQ(Form->size(), QSize(1000, 660));
        Screen()->Maximise(Window(), true);
        ASSERT_TRUE(SettleMaximised()) << FrameText();
        Screen()->Maximise(Window(), false);
        ASSERT_TRUE(Settle([&](const TXRect&) {
            return !Form->isMaximized() && Form->size() == QSize(1000, 660);
        })) << FrameText()
            << ", " << Form->width() << "x" << Form->height();
        KeepForLooking("restored");
        const std::optional<TXRect> frame = Screen()->Frame(Window());
        ASSERT_TRUE(frame);
        EXPECT_TRUE(area.Contains(*frame)) << FrameText();
    }

    static TManagedScreen*& Screen() {
        static TManagedScreen* screen = nullptr;
        return screen;
    }
    static std::string& SkipWhy() {
        static std::string why;
        return why;
    }
};

template <int Width, int Height, const char* Scale, bool Managed = true>
class OnScreen : public ManagedFrameTest {
protected:
    static void SetUpTestSuite() { OpenScreen({Width, Height, Scale, Managed}); }
};

constexpr char kOneAndAHalf[] = "1.5";
constexpr char kTwo[] = "2";
constexpr char kOne[] = "1";
constexpr char kOneAndAQuarter[] = "1.25";
// A common field laptop, at one and a half times the scale: 910 by 512 for the windows.
using Laptop1366At150 = OnScreen<1366, 768, kOneAndAHalf>;
using Screen1920At200 = OnScreen<1920, 1080, kTwo>;
// The designed size fits only without the decorations: known after the show, they do not.
using Screen1024x680 = OnScreen<1024, 680, kOne>;
using Screen1280x1024 = OnScreen<1280, 1024, kOne>;
// 1280 by 720 for the windows: the designed size fits with the decorations.
using Screen1600x900At125 = OnScreen<1600, 900, kOneAndAQuarter>;
// No window manager: nothing ever frames the frame.
using BareScreen1280x1024 = OnScreen<1280, 1024, kOne, false>;

TEST_F(Laptop1366At150, TheFrameWithItsDecorationsAndItsDocumentLieInsideTheWorkArea) {
    ExpectFrameAndDocumentsInside();
}

TEST_F(Screen1920At200, TheFrameWithItsDecorationsAndItsDocumentLieInsideTheWorkArea) {
    ExpectFrameAndDocumentsInside();
}

TEST_F(Screen1024x680, TheFrameWithItsDecorationsAndItsDocumentLieInsideTheWorkArea) {
    ExpectFrameAndDocumentsInside();
}

TEST_F(Laptop1366At150, RestoredFromMaximisedTheFrameLiesInsideTheWorkArea) {
    ExpectRestoredInside();
}

TEST_F(Screen1920At200, RestoredFromMaximisedTheFrameLiesInsideTheWorkArea) {
    ExpectRestoredInside();
}

TEST_F(Screen1024x680, RestoredFromMaximisedTheFrameLiesInsideTheWorkArea) {
    ExpectRestoredInside();
}

TEST_F(Screen1280x1024, TheFrameKeepsItsDesignedSize) {
    ExpectDesignedSize();
}

TEST_F(Screen1600x900At125, TheFrameKeepsItsDesignedSize) {
    ExpectDesignedSize();
}

TEST_F(Screen1280x1024, MaximisedAndRestoredTheFrameHasItsDesignedSize) {
    ExpectDesignedSizeRestored();
}

TEST_F(Screen1600x900At125, MaximisedAndRestoredTheFrameHasItsDesignedSize) {
    ExpectDesignedSizeRestored();
}

// The user narrows the frame for a moment and widens it again: the documents keep their
// places and sizes, the one that no longer fits reached with the scroll bars meanwhile.
TEST_F(Screen1280x1024, TheDocumentsKeepTheirPlacesWhenTheUserNarrowsAndWidensTheFrame) {
    ASSERT_TRUE(ShowAndSettle([](const TXRect&) { return true; })) << FrameText();
    Form->MF_NewClick();
    QApplication::processEvents();
    const QList<QMdiSubWindow*> documents = Form->Client().subWindowList(QMdiArea::CreationOrder);
    ASSERT_EQ(documents.size(), 2);
    const int height = Form->Client().viewport()->height();
    const std::vector<QRect> arranged{{10, 10, 600, 350}, {300, 0, 500, height}};
    for (int i = 0; i < 2; ++i) documents[i]->setGeometry(arranged[i]);
    QApplication::processEvents();
    const QSize designed = Form->size();

    Screen()->Resize(Window(), 500, 400);
    ASSERT_TRUE(Settle([&](const TXRect&) { return Form->size() == QSize(500, 400); })) << FrameText();
    KeepForLooking("narrowed");
    EXPECT_TRUE(Form->Client().horizontalScrollBar()->isVisible());
    Screen()->Resize(Window(), designed.width(), designed.height());
    ASSERT_TRUE(Settle([&](const TXRect&) { return Form->size() == designed; })) << FrameText();

    for (int i = 0; i < 2; ++i) EXPECT_EQ(documents[i]->geometry(), arranged[i]) << i;
}

// Nothing frames the frame, as under a window manager that draws no decorations: once
// the frame is placed, a size the user gives it later leaves the documents as they were.
TEST_F(BareScreen1280x1024, TheDocumentsKeepTheirPlacesWhenNothingFramesTheFrame) {
    ShowForm({Sample("sample.halvo")});
    const auto sized = [&](QSize size) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (std::chrono::steady_clock::now() < deadline) {
            QApplication::processEvents();
            const TXRect client = Screen()->Client(Window());
            if (Form->size() == size && client.Width == size.width() && client.Height == size.height())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    };
    const QSize designed = Form->size();
    ASSERT_TRUE(sized(designed)) << FrameText();
    QMdiSubWindow* document = Form->Client().subWindowList().front();
    document->setGeometry(10, 10, 600, 350);
    // Longer than a window manager takes to size the frame it shows.
    QTest::qWait(2500);

    Screen()->Configure(Window(), 500, 400);
    ASSERT_TRUE(sized({500, 400})) << FrameText();
    Screen()->Configure(Window(), designed.width(), designed.height());
    ASSERT_TRUE(sized(designed)) << FrameText();
    EXPECT_EQ(document->geometry(), QRect(10, 10, 600, 350));
}

}  // namespace
}  // namespace app::test
