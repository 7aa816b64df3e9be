// The test's X server read as a client of its own: the windows shown on the root window and the
// pixels of the screen, each read in one connection, so that a shell test's poll costs one process
// where the X tools cost one or more per window.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A rectangle on the screen, in pixels.
struct ScreenRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool isEmpty() const { return width <= 0 || height <= 0; }
    ScreenRect intersected(const ScreenRect& other) const;
    bool operator==(const ScreenRect& other) const
    {
        return x == other.x && y == other.y && width == other.width && height == other.height;
    }
};

// Pixels of the screen, row by row from the top left, each 0xRRGGBB.
struct ScreenImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    std::uint32_t at(int x, int y) const
    {
        return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)];
    }
    bool operator==(const ScreenImage& other) const
    {
        return width == other.width && height == other.height && pixels == other.pixels;
    }
    bool operator!=(const ScreenImage& other) const { return !(*this == other); }
};

// A viewable child of the root window, with what the tests ask of it.
struct ShownWindow {
    enum class Kind {
        Managed, // a client the window manager took (it carries WM_STATE), in its frame or not
        Popup, // override-redirect: a menu, a tooltip, a combo's list, of a program or of the
               // window manager itself
        Other, // neither: a window of the window manager's own, say
    };
    std::uint32_t id = 0; // the child of the root (a frame, or the popup itself)
    ScreenRect area; // on the screen, inside the X border, as xwininfo reports it
    std::uint32_t pid = 0; // the client's _NET_WM_PID; 0 when it has none
    std::uint32_t client = 0; // the window carrying WM_STATE in it, else the child itself
    Kind kind = Kind::Other;
    std::string name; // the client's _NET_WM_NAME, else its WM_NAME (UTF-8)
};

class XScreen {
public:
    // While one lives, the server serves this connection only: what is read under it is one state
    // of the screen.
    class Hold {
    public:
        explicit Hold(XScreen& screen);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        xcb_connection_t* connection_;
    };

    // The display of $DISPLAY; null with the reason in `error` when there is none.
    static std::unique_ptr<XScreen> open(std::string& error);
    ~XScreen();
    XScreen(const XScreen&) = delete;
    XScreen& operator=(const XScreen&) = delete;

    ScreenRect whole() const; // the screen, from 0,0

    // Top to bottom, read under a Hold: one state of the screen, never half of a window being
    // mapped or moved.
    std::vector<ShownWindow> shownWindows();

    // The window's inside on the screen; nothing when there is no such window.
    std::optional<ScreenRect> windowArea(std::uint32_t window);

    // The screen's pixels in `area` (clipped to the screen; `area` is set to what was read);
    // nothing when the server refuses or the screen's pixel format is one this reader does not
    // know (error says which).
    std::optional<ScreenImage> grab(ScreenRect& area, std::string& error);

    // Switches the server's repeat of held keys on or off for every key, and reads the mode back;
    // false, with the reason in `error`, when the server refused or kept the other mode. The
    // repeat's delay and rate stay as they were.
    bool setKeyRepeat(bool on, std::string& error);

private:
    explicit XScreen(xcb_connection_t* connection);

    std::uint32_t clientOf(std::uint32_t window, int depth);
    bool hasProperty(std::uint32_t window, xcb_atom_t property);
    std::string nameOf(std::uint32_t window);
    std::uint32_t pidOf(std::uint32_t window);
    xcb_atom_t atom(const char* name);

    xcb_connection_t* connection_;
    xcb_screen_t* screen_;
    xcb_atom_t wmState_;
    xcb_atom_t netWmName_;
    xcb_atom_t netWmPid_;
    xcb_atom_t utf8String_;
};
