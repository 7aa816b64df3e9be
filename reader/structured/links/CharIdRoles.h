// What a char_id element makes of its text on a page: a link the reader can tap (drawn in the
// link colour, with a link line), masked (solid cells in the mask colour), or plain. The page's
// regions ask it once for each span they meet. UI thread.
#pragma once

#include <cstdint>

struct DocNode;

struct CharIdRole {
    bool link = false;
    bool webAddress = false; // a link that opens the browser, so never the page's current link
    bool masked = false;
    std::uint32_t maskColour = 0; // 0xRRGGBB of the masked cells
};

class CharIdRoles {
public:
    virtual ~CharIdRoles() = default;
    virtual CharIdRole roleOf(const DocNode* node) const = 0;
};

// The open book's answer on the current entry: a value is a link when an object's link area
// carries it; a mask it names hides the text while the mask's variable is non-zero, in the
// mask's colour or else in `pageTextColour`.
class BookCharIdRoles : public CharIdRoles {
public:
    explicit BookCharIdRoles(std::uint32_t pageTextColour)
        : pageTextColour_(pageTextColour)
    {
    }
    CharIdRole roleOf(const DocNode* node) const override;

private:
    std::uint32_t pageTextColour_;
};
