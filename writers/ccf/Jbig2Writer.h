// Writes a JBIG2 file (ITU-T T.88 clause 7) that holds one page coded as one immediate generic
// region: the file header in random-access organisation (every segment header first, then the
// data parts in the same order) unless asked otherwise, page information, the region, and end of
// page and end of file.
// The options choose the header forms a reader must take in its stride.
#pragma once

#include "writers/ccf/GenericRegionEncoder.h"
#include "writers/ccf/Images.h"

#include <cstdint>
#include <vector>

namespace ccfgen {

// Segment types written.
enum Jbig2SegmentType : uint8_t {
    kSegmentImmediateGenericRegion = 38,
    kSegmentPageInformation = 48,
    kSegmentEndOfPage = 49,
    kSegmentEndOfFile = 51,
    kSegmentExtension = 62,
};

struct Jbig2FileOptions {
    GenericRegionCoding coding;
    // File header flags 0x00 with a page count of 1 behind them; false: flags 0x02, no count.
    bool pageCountGiven = true;
    // Page associations in 4 bytes (segment flags bit 6) instead of 1.
    bool longPageAssociation = false;
    // The number of the first segment; the others follow it. Its size decides how wide a
    // referred-to segment number is: 1 byte up to 256, 2 bytes up to 65536, else 4.
    uint32_t firstSegmentNumber = 0;
    // An extension segment (an ASCII comment) between the page information and the region, which
    // a reader passes over by its data length. The viewer reads four segment headers at most:
    // with a comment, leave out the end of page unless the file is meant to be refused.
    bool commentSegment = false;
    // The comment refers to the page information segment once in the short form of the
    // referred-to count; true: seven times, in the long form (29 bits and retention bytes).
    bool longReferredCount = false;
    bool endOfPage = true;
    // The code without its closing 0xFF 0xAC: a reader that takes 0xFF bytes past the end of the
    // data decodes the same pixels.
    bool dropEndMarker = false;
    // Forms the viewer refuses: the sequential organisation, two page information segments.
    bool sequential = false;
    bool pageInformationTwice = false;
    // The adaptive-pixel bytes written into the region header; empty: those the pixels were coded
    // with. Other bytes make a file whose header misstates the coding on purpose.
    std::vector<int8_t> writtenAtBytes;
    // The region's size; 0: the page's. A region of another size codes the page's top-left
    // part, placed at (0, 0): a region a reader that fills only whole pages passes over.
    int regionWidth = 0;
    int regionHeight = 0;
};

std::vector<uint8_t> writeJbig2File(const Bitmap& page, const Jbig2FileOptions& options);

} // namespace ccfgen
