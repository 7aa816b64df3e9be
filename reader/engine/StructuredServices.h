// The services of the structured-book engine that the reading engine calls. The structured-book
// engine installs its implementation; until then the stand-in (this base class) answers that no
// file is a structured book, opens nothing, and makes every other call a no-op.
#pragma once

#include <cstdint>

class StructuredServices {
public:
    virtual ~StructuredServices() = default;

    virtual bool isStructuredBookFile(const char* /*path*/) { return false; }
    virtual bool openStructuredBook(const char* /*path*/) { return false; }
    virtual void closeStructuredBook() { }
    virtual bool documentHasError() { return false; }

    // Non-zero when available memory exceeds `requestBytes` plus 4 MB after freeing cached page
    // images (and, when still short, unloading fonts).
    virtual int ensureFreeMemory(std::int64_t requestBytes, int flag);

    virtual void applyAllDisplayAttributes() { }
    virtual void applyEffectiveDisplayAttributes(int /*redraw*/) { }
    virtual void applyFontAttributes(int /*redraw*/) { }
    virtual void applyLineSpacing(int /*redraw*/) { }
    virtual void applyCharSpacing(int /*redraw*/) { }
    virtual void applyBoldAttribute(int /*redraw*/) { }
    virtual void applyMarginAttribute(int /*redraw*/) { }
    virtual void applyWritingDirection(int /*redraw*/) { }
    virtual void exitBookInfoView(int /*flag*/) { }
    virtual void restoreUserDisplayAttributes(int /*flag*/) { }
    virtual bool writeBookFiles() { return true; } // user data, then options when that succeeded

    // Fields of the open book's state read by the engine.
    virtual bool structuredWritingFixed() const { return false; }
    virtual bool structuredHoldingFixed() const { return false; }
    virtual bool drawingSuppressed() const { return false; }
    virtual int halfObjectCharSize() const { return 0; } // half the character size of book objects
};

StructuredServices& structured();
void setStructuredServices(StructuredServices* services);
