// The one object through which the engine draws: it keeps the display font, a painter on the
// page image, and character, rectangle, line, copy and image operations with 0xRRGGBB colours.
// GUI thread only.
//
// The device is the viewer frame's persistent page image (a QImage, Format_RGB32): engine
// drawing, XOR fills and copies all work on that image at any time, and the frame's paintEvent
// only blits it (and turns it upright for a landscape holding). Headless renderers and tests hand
// in an image of their own. The off-screen mode diverts drawing into a second image of the view
// size, copied onto the device in one step by flushOffscreen.
//
// Damage: whoever shows the device learns through one hook that it changed. The first operation
// that may change the device after acknowledgeDamage() calls the hook once; drawing into the
// off-screen image counts only when it is flushed onto the device.
#pragma once

#include "reader/engine/draw/GlyphDraw.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>

#include <cstdint>
#include <memory>

class QPaintDevice;
class QPainter;

// 0xRRGGBB -> colour (red bits 16-23, green 8-15, blue 0-7).
QColor rgbToColor(std::uint32_t rgb);

// Layout mode -> glyph rotation of drawString: 0 -> 1, 1 -> 3, 2 and 3 -> 0; -1 draws nothing.
int rotationForLayoutMode(int layoutMode);

class DrawContext {
public:
    DrawContext();
    virtual ~DrawContext();
    DrawContext(const DrawContext&) = delete;
    DrawContext& operator=(const DrawContext&) = delete;

    // Painter lifecycle. begin/end bracket engine drawing; attachPainter/detachPainter bracket a
    // painter lent by the caller, which must be painting on the image given.
    void begin();
    void end(bool releasePainter);
    // The image is not owned: its owner hands in null (which ends a painter on it) before
    // destroying it.
    void setDevice(QImage* image);
    QImage* device() const { return device_; }
    void attachPainter(QPainter* lent, QImage* image);
    void detachPainter();
    bool isPainterAttached() const { return painterAttached_; }

    // Fonts. `family` empty keeps the current family.
    void applyFont(const QString& family, int size, int bold, int callerValue, bool relayout);
    void selectFont();
    int fontIndex() const { return fontIndex_; }
    const QFont& font() const { return font_; }
    void fontInfo(QString* family, int* actualSize, int* requestedSize, int* bold, int* callerValue) const;
    void setFontFlag(int value);
    // Width in pixels of a Shift-JIS byte string (0-terminated, or `length` bytes when >= 0).
    int charWidth(const char* bytes, int length = -1) const;

    // Characters. `unit` is a 16-bit character in the stored form of the engine's unit arrays
    // (high byte at the lower address), used when `text` is null.
    void drawChar(int x, int y, std::uint16_t unit, const QString* text, int rotation);
    void setTextOrigin(int x, int y);
    void drawTextRun(bool vertical, int x, int y, int count, const char* bytes);
    void drawCharAt(int layoutMode, int x, int y, QChar character);
    void drawString(int layoutMode, int x, int y, const QString& text);

    // Shapes, copies and images; rectangles are x, y, width, height.
    void eraseAll();
    void fillRect(int x, int y, int w, int h, std::uint32_t colour);
    void xorFillRect(int x, int y, int w, int h, std::uint32_t colour);
    QPainter* painter();
    void drawRect(int x, int y, int w, int h, std::uint32_t colour);
    void drawLine(int x1, int y1, int x2, int y2, std::uint32_t colour);
    void bitBlt(int x, int y, int w, int h, int dx, int dy, std::uint32_t colour, bool fill);
    void drawImage(int x, int y, const QImage& image);

    // Off-screen mode.
    bool setOffscreen(bool on);
    void flushOffscreen();
    void releaseOffscreen();
    bool isOffscreen() const { return offscreenActive_; }
    void redrawPageOffscreen();

    GlyphDrawState& glyphState() { return glyph_; }

    // Damage reporting. The hook (null for none) runs on the first change of the device after the
    // last acknowledgeDamage(); the viewer frame answers it with a repaint and acknowledges when
    // it paints.
    using DamageHook = void (*)();
    void setDamageHook(DamageHook hook) { damageHook_ = hook; }
    void acknowledgeDamage() { damagePending_ = false; }
    bool isDamagePending() const { return damagePending_; }

private:
    // The image drawing lands on: the off-screen image while that mode is active, else the device.
    QImage* targetImage() const;
    // Makes sure a painter exists on the target; selects the font on a new one when asked.
    QPainter* ensurePainter(bool withFont);
    void deletePainter();
    int glyphRegisteredFont() const;
    // Records that `target` is about to be drawn on: damage when it is the device.
    void noteDrawingOn(const QPaintDevice* target);

    QImage* device_ = nullptr;
    GlyphDrawState glyph_;
    QPainter* painter_ = nullptr; // owned unless painterAttached_
    bool painterAttached_ = false;
    QFont font_;
    int fontIndex_ = 0; // 0: a system family; else the 1-based registered outline font
    std::unique_ptr<QImage> offscreen_;
    bool offscreenActive_ = false;
    DamageHook damageHook_ = nullptr;
    bool damagePending_ = false;
};

// The engine's one drawing object.
DrawContext* currentDrawContext();

// Applies theSettings->fontSize and bold to the context's font and sets fontCellWidth and
// fontCellHeight; the engine's geometry recomputation calls it first.
void applyCurrentFontSize();
