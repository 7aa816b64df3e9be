// screen-probe COMMAND ...: what the shell tests of the programs ask of their X screen, each in one
// process (x_windows.sh calls it at every poll of a wait):
//   windows              one line per viewable child of the root window, top to bottom:
//                        "ID X Y W H PID CLIENT KIND NAME" (KIND: managed, popup or other; see
//                        ShownWindow)
//   size                 "W H" of the screen
//   box COLOUR           "X Y W H" of the smallest rectangle around the pixels of COLOUR (#RRGGBB,
//                        or one of the basic colour names below); nothing when the screen shows none
//   area WINDOW          "X Y W H" of the window's inside on the screen
//   titles WINDOW        the window's area as `area` gives it, then the x (in the window) of the
//                        middle of each title of its menu bar, left to right, one a line: the
//                        places and the area they were measured in come from one look
//   shot FILE            the screen as a PNG file
//   settled-shot FILE [SECONDS [WINDOW]]
//                        the screen as a PNG file once it has not changed for a while; exit 3
//                        (the last screen saved all the same) when it still changes after
//                        SECONDS (30). With WINDOW only that window's place and inside are
//                        watched: a window drawn over a view that never stands still (a tune's
//                        clock, a scrolling title) has been drawn once it stands still itself
//   digest X Y W H       a digest of the pixels in the rectangle (clipped to the screen) and the
//                        rectangle read, "DIGEST X Y W H": two looks with the same line showed
//                        the same pixels there (a page seen before, or one left as it was)
//   repeat on|off        switches the server's repeat of held keys on or off (its delay and rate
//                        stay); exit 1 when the server keeps the other mode
//   wait-digest X Y W H SECONDS STILL_MS is DIGEST | new DIGEST | still
//                        looks at the rectangle until its digest is DIGEST, or until it shows
//                        another one and has not changed for STILL_MS milliseconds, or until it has
//                        not changed for STILL_MS; prints the last digest as digest does; exit 3
//                        (the last digest printed all the same) when that has not come within
//                        SECONDS
//   box-in COLOUR X Y W H [TOLERANCE]
//                        as box, over the rectangle only (a list's highlight inside a dialog, where
//                        the window below may show the same colour); the place is on the screen.
//                        With TOLERANCE, a pixel counts when each of its channels lies within that
//                        much of the colour's (a highlight drawn as a gradient)
// Exit status 1 when the display cannot be read, 2 for a wrong call. No toolkit: a look costs a
// process start, which a loaded machine makes dear.
#include "PngFile.h"
#include "XScreen.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

// A screen unchanged this long has been drawn: a program that paints in steps, or a window manager
// placing a window, shows a change well within it.
constexpr int kSettledMs = 300;
constexpr int kLookPauseMs = 50;
constexpr int kDefaultSettleSeconds = 30;

// The menu bar's row of text: the rows from 4 to 17 of the window. A column holds ink when a pixel
// of it is darker than 80 % of white; titles are told apart by gaps wider than those between
// letters.
constexpr int kTitleRowTop = 4;
constexpr int kTitleRowHeight = 14;
constexpr int kInkBelowLuma = 204;
constexpr int kTitleGapPx = 8;

struct NamedColour {
    const char* name;
    std::uint32_t rgb;
};
// The basic colours, as ImageMagick and style sheets name them.
constexpr NamedColour kColourNames[] = { { "black", 0x000000 }, { "white", 0xffffff }, { "red", 0xff0000 },
    { "lime", 0x00ff00 }, { "green", 0x008000 }, { "blue", 0x0000ff }, { "yellow", 0xffff00 },
    { "cyan", 0x00ffff }, { "aqua", 0x00ffff }, { "magenta", 0xff00ff }, { "fuchsia", 0xff00ff },
    { "silver", 0xc0c0c0 }, { "gray", 0x808080 }, { "grey", 0x808080 }, { "maroon", 0x800000 },
    { "olive", 0x808000 }, { "navy", 0x000080 }, { "purple", 0x800080 }, { "teal", 0x008080 } };

std::optional<std::uint32_t> parseColour(const char* text)
{
    if (text[0] == '#' && std::strlen(text) == 7) {
        char* end = nullptr;
        const unsigned long rgb = std::strtoul(text + 1, &end, 16);
        if (*end == '\0')
            return std::uint32_t(rgb);
    }
    for (const NamedColour& colour : kColourNames)
        if (std::strcmp(text, colour.name) == 0)
            return colour.rgb;
    return std::nullopt;
}

// As the toolkits weigh it: (11 red + 16 green + 5 blue) / 32.
int luma(std::uint32_t rgb)
{
    return (int(rgb >> 16 & 0xff) * 11 + int(rgb >> 8 & 0xff) * 16 + int(rgb & 0xff) * 5) / 32;
}

std::optional<ScreenImage> grabOrSay(XScreen& screen, ScreenRect& area)
{
    std::string error;
    std::optional<ScreenImage> pixels = screen.grab(area, error);
    if (!pixels)
        std::fprintf(stderr, "screen-probe: %s\n", error.c_str());
    return pixels;
}

int usage()
{
    std::fprintf(stderr,
        "usage: screen-probe windows | size | box COLOUR | area WINDOW | titles WINDOW | shot FILE"
        " | settled-shot FILE [SECONDS [WINDOW]] | digest X Y W H"
        " | wait-digest X Y W H SECONDS STILL_MS is|new DIGEST | wait-digest X Y W H SECONDS STILL_MS still"
        " | box-in COLOUR X Y W H [TOLERANCE] | repeat on|off\n");
    return 2;
}

const char* kindName(ShownWindow::Kind kind)
{
    switch (kind) {
    case ShownWindow::Kind::Managed:
        return "managed";
    case ShownWindow::Kind::Popup:
        return "popup";
    case ShownWindow::Kind::Other:
        break;
    }
    return "other";
}

bool save(const ScreenImage& image, const char* path)
{
    std::string error;
    if (!writePngFile(image, path, error)) {
        std::fprintf(stderr, "screen-probe: %s\n", error.c_str());
        return false;
    }
    return true;
}

int listWindows(XScreen& screen)
{
    for (const ShownWindow& window : screen.shownWindows())
        std::printf("0x%x %d %d %d %d %u 0x%x %s %s\n", window.id, window.area.x, window.area.y,
            window.area.width, window.area.height, window.pid, window.client, kindName(window.kind),
            window.name.c_str());
    return 0;
}

std::optional<ScreenRect> areaOf(XScreen& screen, const char* window)
{
    char* end = nullptr;
    const unsigned long id = std::strtoul(window, &end, 0);
    const std::optional<ScreenRect> area
        = end != window && *end == '\0' ? screen.windowArea(std::uint32_t(id)) : std::nullopt;
    if (!area)
        std::fprintf(stderr, "screen-probe: no window %s\n", window);
    else
        std::printf("%d %d %d %d\n", area->x, area->y, area->width, area->height);
    return area;
}

int menuTitles(XScreen& screen, const char* window)
{
    const XScreen::Hold hold(screen);
    const std::optional<ScreenRect> area = areaOf(screen, window);
    if (!area)
        return 1;
    const ScreenRect row { area->x, area->y + kTitleRowTop, area->width, kTitleRowHeight };
    ScreenRect shown = row;
    const std::optional<ScreenImage> pixels = grabOrSay(screen, shown);
    if (!pixels)
        return 1;
    // The grab is clipped to the screen: its columns count from where the window shows.
    const int shift = shown.x - row.x;
    std::vector<int> ink;
    for (int x = 0; x < pixels->width; ++x)
        for (int y = 0; y < pixels->height; ++y)
            if (luma(pixels->at(x, y)) < kInkBelowLuma) {
                ink.push_back(x + shift);
                break;
            }
    for (std::size_t n = 0, start = 0; n < ink.size(); ++n)
        if (n + 1 == ink.size() || ink[n + 1] - ink[n] > kTitleGapPx) {
            std::printf("%d\n", (ink[start] + ink[n]) / 2);
            start = n + 1;
        }
    return 0;
}

std::optional<ScreenRect> parseRect(char** argv)
{
    int values[4];
    for (int n = 0; n < 4; ++n) {
        char* end = nullptr;
        const long value = std::strtol(argv[n], &end, 10);
        if (end == argv[n] || *end != '\0' || value < -100000 || value > 100000)
            return std::nullopt;
        values[n] = int(value);
    }
    return ScreenRect { values[0], values[1], values[2], values[3] };
}

// FNV-1a over the pixels, row by row: equal pixels give equal digests, and a page that differs in
// one pixel gives another one. Nothing when the rectangle cannot be read (said on standard error).
std::optional<std::uint64_t> digestOf(XScreen& screen, ScreenRect& area)
{
    area = area.intersected(screen.whole());
    if (area.isEmpty()) {
        std::fprintf(stderr, "screen-probe: the rectangle lies off the screen\n");
        return std::nullopt;
    }
    const std::optional<ScreenImage> pixels = grabOrSay(screen, area);
    if (!pixels)
        return std::nullopt;
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const std::uint32_t pixel : pixels->pixels)
        for (int shift = 0; shift < 24; shift += 8) {
            hash ^= (pixel >> shift) & 0xff;
            hash *= 0x100000001b3ULL;
        }
    return hash;
}

void printDigest(std::uint64_t hash, const ScreenRect& area)
{
    std::printf("%016llx %d %d %d %d\n", static_cast<unsigned long long>(hash), area.x, area.y, area.width,
        area.height);
}

int digest(XScreen& screen, ScreenRect area)
{
    const std::optional<std::uint64_t> hash = digestOf(screen, area);
    if (!hash)
        return 1;
    printDigest(*hash, area);
    return 0;
}

// wait-digest: looks at the rectangle until it shows what is asked, for at most `seconds`: `is`
// the digest given; `new` another digest than the one given, standing still; `still` standing
// still (unchanged for `stillMs`). Prints the digest of the last look either way;
// exit 3 when the deadline passed first.
enum class DigestWait { Is, New, Still };

int waitDigest(
    XScreen& screen, ScreenRect area, int seconds, int stillMs, DigestWait what, std::uint64_t given)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(seconds);
    std::optional<std::uint64_t> last;
    Clock::time_point changed = Clock::now();
    for (;;) {
        ScreenRect looked = area;
        const std::optional<std::uint64_t> hash = digestOf(screen, looked);
        if (!hash)
            return 1;
        const Clock::time_point now = Clock::now();
        if (!last || *hash != *last) {
            last = hash;
            changed = now;
        }
        const bool still = now - changed >= std::chrono::milliseconds(stillMs);
        const bool shown = what == DigestWait::Is ? *hash == given
            : what == DigestWait::New             ? *hash != given && still
                                                  : still;
        if (shown) {
            printDigest(*hash, looked);
            return 0;
        }
        if (now >= deadline) {
            printDigest(*hash, looked);
            return 3;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kLookPauseMs));
    }
}

bool closeTo(std::uint32_t pixel, std::uint32_t colour, int tolerance)
{
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(int(pixel >> shift & 0xff) - int(colour >> shift & 0xff)) > tolerance)
            return false;
    return true;
}

int colourBoxIn(XScreen& screen, const char* name, ScreenRect area, int tolerance = 0)
{
    const std::optional<std::uint32_t> colour = parseColour(name);
    if (!colour) {
        std::fprintf(stderr, "screen-probe: %s is not a colour (#RRGGBB or a basic name)\n", name);
        return 2;
    }
    area = area.intersected(screen.whole());
    if (area.isEmpty())
        return 0;
    const std::optional<ScreenImage> pixels = grabOrSay(screen, area);
    if (!pixels)
        return 1;
    int left = pixels->width, top = pixels->height, right = -1, bottom = -1;
    for (int y = 0; y < pixels->height; ++y)
        for (int x = 0; x < pixels->width; ++x)
            if (closeTo(pixels->at(x, y), *colour, tolerance)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right >= 0)
        std::printf("%d %d %d %d\n", area.x + left, area.y + top, right - left + 1, bottom - top + 1);
    return 0;
}

int colourBox(XScreen& screen, const char* name)
{
    return colourBoxIn(screen, name, screen.whole());
}

int shot(XScreen& screen, const char* path)
{
    ScreenRect area = screen.whole();
    const std::optional<ScreenImage> pixels = grabOrSay(screen, area);
    return pixels && save(*pixels, path) ? 0 : 1;
}

// What settled-shot watches: the whole screen, or one window's place and pixels.
struct Watched {
    ScreenRect area;
    ScreenImage pixels;
    bool operator==(const Watched& other) const { return area == other.area && pixels == other.pixels; }
};

std::optional<Watched> watch(XScreen& screen, std::optional<std::uint32_t> window)
{
    std::optional<ScreenRect> area = window ? screen.windowArea(*window) : screen.whole();
    if (!area) {
        std::fprintf(stderr, "screen-probe: no window 0x%x\n", *window);
        return std::nullopt;
    }
    std::optional<ScreenImage> pixels = grabOrSay(screen, *area);
    if (!pixels)
        return std::nullopt;
    return Watched { *area, std::move(*pixels) };
}

int settledShot(XScreen& screen, const char* path, int seconds, std::optional<std::uint32_t> window)
{
    using Clock = std::chrono::steady_clock;
    std::optional<Watched> last = watch(screen, window);
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(seconds);
    Clock::time_point changed = Clock::now();
    bool settled = true;
    while (last && Clock::now() - changed < std::chrono::milliseconds(kSettledMs)) {
        if (Clock::now() >= deadline) {
            std::fprintf(
                stderr, "screen-probe: the screen still changed after %d s; saved as it was last\n", seconds);
            settled = false;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kLookPauseMs));
        std::optional<Watched> now = watch(screen, window);
        if (!now)
            return 1;
        if (!(*now == *last)) {
            changed = Clock::now();
            last = std::move(now);
        }
    }
    if (!last)
        return 1;
    // Watching one window, the file still shows the whole screen.
    const bool saved = window ? shot(screen, path) == 0 : save(last->pixels, path);
    if (!saved)
        return 1;
    return settled ? 0 : 3;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return usage();
    const std::string command = argv[1];
    std::string error;
    const std::unique_ptr<XScreen> screen = XScreen::open(error);
    if (!screen) {
        std::fprintf(stderr, "screen-probe: %s\n", error.c_str());
        return 1;
    }
    if (command == "windows" && argc == 2)
        return listWindows(*screen);
    if (command == "size" && argc == 2) {
        std::printf("%d %d\n", screen->whole().width, screen->whole().height);
        return 0;
    }
    if (command == "box" && argc == 3)
        return colourBox(*screen, argv[2]);
    if (command == "area" && argc == 3)
        return areaOf(*screen, argv[2]) ? 0 : 1;
    if (command == "titles" && argc == 3)
        return menuTitles(*screen, argv[2]);
    if (command == "shot" && argc == 3)
        return shot(*screen, argv[2]);
    if (command == "digest" && argc == 6) {
        const std::optional<ScreenRect> area = parseRect(argv + 2);
        return area ? digest(*screen, *area) : usage();
    }
    if (command == "wait-digest" && (argc == 9 || argc == 10)) {
        const std::optional<ScreenRect> area = parseRect(argv + 2);
        const int seconds = std::atoi(argv[6]);
        const int stillMs = std::atoi(argv[7]);
        const std::string what = argv[8];
        if (!area || seconds <= 0 || stillMs <= 0)
            return usage();
        if (what == "still" && argc == 9)
            return waitDigest(*screen, *area, seconds, stillMs, DigestWait::Still, 0);
        if ((what == "is" || what == "new") && argc == 10) {
            char* end = nullptr;
            const unsigned long long given = std::strtoull(argv[9], &end, 16);
            if (end == argv[9] || *end != '\0')
                return usage();
            return waitDigest(
                *screen, *area, seconds, stillMs, what == "is" ? DigestWait::Is : DigestWait::New, given);
        }
        return usage();
    }
    if (command == "box-in" && (argc == 7 || argc == 8)) {
        const std::optional<ScreenRect> area = parseRect(argv + 3);
        const int tolerance = argc == 8 ? std::atoi(argv[7]) : 0;
        return area && tolerance >= 0 && tolerance < 256 ? colourBoxIn(*screen, argv[2], *area, tolerance)
                                                         : usage();
    }
    if (command == "repeat" && argc == 3) {
        const std::string mode = argv[2];
        if (mode != "on" && mode != "off")
            return usage();
        if (!screen->setKeyRepeat(mode == "on", error)) {
            std::fprintf(stderr, "screen-probe: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    if (command == "settled-shot" && argc >= 3 && argc <= 5) {
        const int seconds = argc >= 4 ? std::atoi(argv[3]) : kDefaultSettleSeconds;
        std::optional<std::uint32_t> window;
        if (argc == 5) {
            char* end = nullptr;
            const unsigned long id = std::strtoul(argv[4], &end, 0);
            if (end == argv[4] || *end != '\0')
                return usage();
            window = std::uint32_t(id);
        }
        return seconds > 0 ? settledShot(*screen, argv[2], seconds, window) : usage();
    }
    return usage();
}
