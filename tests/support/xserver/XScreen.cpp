/*
 * Talks to the X server over one xcb connection to list the root's viewable children, read a
 * window's place, copy screen pixels and set the key repeat. `open` connects, picks the screen and
 * interns the atoms before it hands the object out, and the other methods rely on that state. The
 * readers send a request, wait for its reply and take a null reply as "nothing there", so a window
 * that has gone is no special case. `shownWindows` ties the private helpers together: under a Hold
 * it finds the client inside each child, then reads process id and name from that client.
 */
#include "XScreen.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// xcb hands out replies allocated with malloc, which the caller must free; the default `delete` of
// unique_ptr would not match that.
struct FreeDeleter {
    void operator()(void* reply) const { std::free(reply); }
};
template <class T> using Reply = std::unique_ptr<T, FreeDeleter>;

// How deep below a child of the root its client may lie: a window manager's frame holds the client
// itself, or one window of its own around it.
constexpr int kClientDepth = 3;
// Longer names are cut; a caption is far shorter.
constexpr std::uint32_t kNameWords = 1024;

// Put together byte by byte, so neither alignment nor the host's byte order matters: 33 22 11 00
// (hex) gives 0x00112233.
std::uint32_t readLe32(const std::uint8_t* bytes)
{
    return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16
        | std::uint32_t(bytes[3]) << 24;
}

// Latin-1 to UTF-8: every code point below 256 is one or two bytes.
std::string fromLatin1(const char* text, std::size_t length)
{
    std::string utf8;
    for (std::size_t n = 0; n < length; ++n) {
        // Where plain char is signed, bytes from 0x80 up would be negative and pass the ASCII test
        // below.
        const auto byte = static_cast<unsigned char>(text[n]);
        if (byte < 0x80) {
            utf8 += char(byte);
        } else {
            // The top two bits go into the lead byte, the low six into the second: 0xe9 becomes
            // 0xc3 0xa9.
            utf8 += char(0xc0 | byte >> 6);
            utf8 += char(0x80 | (byte & 0x3f));
        }
    }
    return utf8;
}

} // namespace

// Works on edges, right and bottom being one past the last pixel: x 90, width 20 against a screen
// 100 wide gives x 90, width 10. Rectangles that only touch or lie apart give the all-zero one,
// which `isEmpty` reports.
ScreenRect ScreenRect::intersected(const ScreenRect& other) const
{
    const int left = std::max(x, other.x);
    const int top = std::max(y, other.y);
    const int right = std::min(x + width, other.x + other.width);
    const int bottom = std::min(y + height, other.y + other.height);
    if (right <= left || bottom <= top)
        return {};
    return { left, top, right - left, bottom - top };
}

// No reply is awaited: the server handles a connection's requests in order, so whatever is asked
// afterwards is read under the grab. The server does not count grabs, so Holds must not be nested;
// the end of the inner one would release the outer one too. A Hold must also end before its
// XScreen, whose connection it borrows.
XScreen::Hold::Hold(XScreen& screen)
    : connection_(screen.connection_)
{
    xcb_grab_server(connection_);
}

XScreen::Hold::~Hold()
{
    xcb_ungrab_server(connection_);
    // Without the flush the release could stay in xcb's output buffer, and the other clients would
    // stay frozen until something else sent it.
    xcb_flush(connection_);
}

std::unique_ptr<XScreen> XScreen::open(std::string& error)
{
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    // xcb_connect returns an object even when it fails; it has to be tested this way and still be
    // disconnected.
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        const char* display = std::getenv("DISPLAY");
        error = std::string("cannot open the display ") + (display ? display : "(DISPLAY unset)");
        return nullptr;
    }
    // From here on the XScreen owns the connection, so the early return below closes it too. The
    // constructor is private, which rules out make_unique.
    auto screen = std::unique_ptr<XScreen>(new XScreen(connection));
    // The screen number comes from the display's name (1 for ":0.1"); the walk stops early, with
    // `rem` at 0, when the server has fewer screens.
    xcb_screen_iterator_t roots = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int n = 0; n < screenNumber && roots.rem > 0; ++n)
        xcb_screen_next(&roots);
    if (roots.rem == 0) {
        error = "the display has no screen " + std::to_string(screenNumber);
        return nullptr;
    }
    // Points into the setup data that belongs to the connection, so it is valid only as long as
    // that is open.
    screen->screen_ = roots.data;
    // Interned once here, since each atom costs a round trip and the readers need them for every
    // window.
    screen->wmState_ = screen->atom("WM_STATE");
    screen->netWmName_ = screen->atom("_NET_WM_NAME");
    screen->netWmPid_ = screen->atom("_NET_WM_PID");
    screen->utf8String_ = screen->atom("UTF8_STRING");
    return screen;
}

XScreen::XScreen(xcb_connection_t* connection)
    : connection_(connection)
    , screen_(nullptr)
    , wmState_(XCB_NONE)
    , netWmName_(XCB_NONE)
    , netWmPid_(XCB_NONE)
    , utf8String_(XCB_NONE)
{
}

XScreen::~XScreen()
{
    xcb_disconnect(connection_);
}

bool XScreen::setKeyRepeat(bool on, std::string& error)
{
    // One value for the one bit in the mask; as no key is named in the request, the mode applies
    // to the whole keyboard.
    const std::uint32_t mode = on ? XCB_AUTO_REPEAT_MODE_ON : XCB_AUTO_REPEAT_MODE_OFF;
    // The checked request waits for the server's verdict: null means accepted, anything else is an
    // error that must be freed here.
    if (xcb_generic_error_t* refused = xcb_request_check(
            connection_, xcb_change_keyboard_control_checked(connection_, XCB_KB_AUTO_REPEAT_MODE, &mode))) {
        error = "the server refused to change the key repeat (X error " + std::to_string(refused->error_code)
            + ")";
        std::free(refused);
        return false;
    }
    Reply<xcb_get_keyboard_control_reply_t> control(
        xcb_get_keyboard_control_reply(connection_, xcb_get_keyboard_control(connection_), nullptr));
    if (!control) {
        error = "the server did not report its key repeat";
        return false;
    }
    // Compares what was read back with what was asked: asked on but read off, the message says it
    // stayed off.
    if ((control->global_auto_repeat == XCB_AUTO_REPEAT_MODE_ON) != on) {
        error = std::string("the key repeat stayed ") + (on ? "off" : "on");
        return false;
    }
    return true;
}

// The size is the one the server gave when the connection was opened; a later resize of the screen
// does not show here.
ScreenRect XScreen::whole() const
{
    return { 0, 0, screen_->width_in_pixels, screen_->height_in_pixels };
}

xcb_atom_t XScreen::atom(const char* name)
{
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection_,
        xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : XCB_NONE;
}

// Asks for zero bytes of the value, as the type alone tells: it is None when the window lacks the
// property.
bool XScreen::hasProperty(std::uint32_t window, xcb_atom_t property)
{
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection_,
        xcb_get_property(connection_, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0), nullptr));
    return reply && reply->type != XCB_NONE;
}

// Searches depth first and tests a window before its children, so the outermost one with WM_STATE
// wins. `depth` is the number of levels still allowed below: with 3, the window itself and three
// levels under it are looked at. 0, which is no window's id, means none was found.
std::uint32_t XScreen::clientOf(std::uint32_t window, int depth)
{
    if (hasProperty(window, wmState_))
        return window;
    if (depth == 0)
        return 0;
    Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr));
    if (!tree)
        return 0;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    for (int n = 0; n < count; ++n)
        if (const std::uint32_t client = clientOf(children[n], depth - 1))
            return client;
    return 0;
}

std::string XScreen::nameOf(std::uint32_t window)
{
    std::string name;
    // The length counts 32-bit units, so up to 4096 bytes are read. A property of another type
    // than UTF8_STRING comes back without its value, and the length test then leads to WM_NAME.
    Reply<xcb_get_property_reply_t> wide(xcb_get_property_reply(connection_,
        xcb_get_property(connection_, 0, window, netWmName_, utf8String_, 0, kNameWords), nullptr));
    if (wide && wide->format == 8 && xcb_get_property_value_length(wide.get()) > 0) {
        name.assign(static_cast<const char*>(xcb_get_property_value(wide.get())),
            static_cast<std::size_t>(xcb_get_property_value_length(wide.get())));
    } else {
        // WM_NAME in STRING is Latin-1; a compound text reads the same as far as its ASCII goes.
        Reply<xcb_get_property_reply_t> plain(xcb_get_property_reply(connection_,
            xcb_get_property(
                connection_, 0, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, kNameWords),
            nullptr));
        if (plain && plain->format == 8 && xcb_get_property_value_length(plain.get()) > 0)
            name = fromLatin1(static_cast<const char*>(xcb_get_property_value(plain.get())),
                static_cast<std::size_t>(xcb_get_property_value_length(plain.get())));
    }
    // One window a line: a caption never breaks one.
    std::replace(name.begin(), name.end(), '\n', ' ');
    return name;
}

std::uint32_t XScreen::pidOf(std::uint32_t window)
{
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, netWmPid_, XCB_ATOM_CARDINAL, 0, 1), nullptr));
    // A property that is absent, of another type or empty fails this test, so the four bytes read
    // below are there.
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
        return 0;
    return readLe32(static_cast<const std::uint8_t*>(xcb_get_property_value(reply.get())));
}

std::vector<ShownWindow> XScreen::shownWindows()
{
    std::vector<ShownWindow> shown;
    // Taken before the tree is asked for, so that no listed window can vanish or move before its
    // attributes, place and client are read.
    const Hold hold(*this);
    Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(connection_, xcb_query_tree(connection_, screen_->root), nullptr));
    if (!tree)
        return shown;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    // Asked all at once: one round trip for the whole screen.
    std::vector<xcb_get_window_attributes_cookie_t> attributeCookies;
    std::vector<xcb_get_geometry_cookie_t> geometryCookies;
    for (int n = 0; n < count; ++n) {
        // Only sends the requests; the cookies keep the index of their window, by which the second
        // loop fetches the replies in reverse order.
        attributeCookies.push_back(xcb_get_window_attributes(connection_, children[n]));
        geometryCookies.push_back(xcb_get_geometry(connection_, children[n]));
    }
    // The tree lists them bottom to top; the topmost comes first, as a user sees the screen.
    for (int n = count - 1; n >= 0; --n) {
        Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(connection_, attributeCookies[n], nullptr));
        Reply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(connection_, geometryCookies[n], nullptr));
        // Tested after both replies are fetched, so a skipped window leaves none of its own
        // waiting in the connection.
        if (!attributes || !geometry || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
            continue;
        ShownWindow window;
        window.id = children[n];
        // X places a window by the outer corner of its border, while width and height leave the
        // border out: x 10 with a border of 2 gives 12.
        window.area = { geometry->x + geometry->border_width, geometry->y + geometry->border_width,
            geometry->width, geometry->height };
        const std::uint32_t client = clientOf(children[n], kClientDepth);
        // A child without a client stands for itself, so a popup still gets its own process id and
        // name.
        window.client = client ? client : children[n];
        // Override-redirect is asked first, so such a window counts as a popup even when a client
        // was found in it.
        window.kind = attributes->override_redirect ? ShownWindow::Kind::Popup
            : client                                ? ShownWindow::Kind::Managed
                                                    : ShownWindow::Kind::Other;
        window.pid = pidOf(window.client);
        window.name = nameOf(window.client);
        shown.push_back(std::move(window));
    }
    return shown;
}

std::optional<ScreenRect> XScreen::windowArea(std::uint32_t window)
{
    Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr));
    // The geometry's own x and y are relative to the parent, which is the frame for a framed
    // window; translating the inside's 0,0 to the root gives the place on the screen at any depth.
    Reply<xcb_translate_coordinates_reply_t> place(xcb_translate_coordinates_reply(
        connection_, xcb_translate_coordinates(connection_, window, screen_->root, 0, 0), nullptr));
    if (!geometry || !place)
        return std::nullopt;
    return ScreenRect { place->dst_x, place->dst_y, geometry->width, geometry->height };
}

std::optional<ScreenImage> XScreen::grab(ScreenRect& area, std::string& error)
{
    // The server refuses an image of the root that reaches beyond the screen, so the clip comes
    // first: x -10, width 50 becomes x 0, width 40. The caller needs the changed `area` to turn
    // pixel positions back into screen positions.
    area = area.intersected(whole());
    if (area.isEmpty()) {
        error = "the area lies off the screen";
        return std::nullopt;
    }
    // The one layout this reader knows, Xvfb's at depth 24: 32 bits a pixel, the low byte first,
    // red, green, blue from the high byte down.
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    // Stays 0 when no format has the root's depth, which the test below then turns down, as it
    // does a visual that was not found.
    int bitsPerPixel = 0;
    for (xcb_format_iterator_t format = xcb_setup_pixmap_formats_iterator(setup); format.rem;
         xcb_format_next(&format))
        if (format.data->depth == screen_->root_depth)
            bitsPerPixel = format.data->bits_per_pixel;
    const xcb_visualtype_t* visual = nullptr;
    for (xcb_depth_iterator_t depth = xcb_screen_allowed_depths_iterator(screen_); depth.rem && !visual;
         xcb_depth_next(&depth))
        for (xcb_visualtype_iterator_t type = xcb_depth_visuals_iterator(depth.data); type.rem;
             xcb_visualtype_next(&type))
            if (type.data->visual_id == screen_->root_visual)
                visual = type.data;
    if (bitsPerPixel != 32 || setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST || !visual
        || visual->red_mask != 0xff0000u || visual->green_mask != 0xff00u || visual->blue_mask != 0xffu) {
        error = "the screen's pixels are not 32-bit RGB (depth " + std::to_string(screen_->root_depth) + ")";
        return std::nullopt;
    }
    Reply<xcb_get_image_reply_t> image(xcb_get_image_reply(connection_,
        xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, screen_->root,
            static_cast<std::int16_t>(area.x), static_cast<std::int16_t>(area.y),
            static_cast<std::uint16_t>(area.width), static_cast<std::uint16_t>(area.height), ~0u),
        nullptr));
    // At 32 bits a pixel the lines need no padding, so a line of 100 pixels is exactly 400 bytes.
    const std::size_t lineBytes = std::size_t(area.width) * 4;
    // A shorter answer is turned down here, because the loops below read every line in full
    // without further checks.
    if (!image
        || std::size_t(xcb_get_image_data_length(image.get())) < lineBytes * std::size_t(area.height)) {
        error = "the server did not give the screen's pixels";
        return std::nullopt;
    }
    const std::uint8_t* data = xcb_get_image_data(image.get());
    ScreenImage pixels;
    pixels.width = area.width;
    pixels.height = area.height;
    pixels.pixels.reserve(std::size_t(area.width) * std::size_t(area.height));
    for (int y = 0; y < area.height; ++y) {
        // The mask applied to each pixel drops the unused high byte, whose content must not count
        // when images or colours are compared.
        const std::uint8_t* line = data + std::size_t(y) * lineBytes;
        for (int x = 0; x < area.width; ++x)
            pixels.pixels.push_back(readLe32(line + std::size_t(x) * 4) & 0xffffffu);
    }
    return pixels;
}
