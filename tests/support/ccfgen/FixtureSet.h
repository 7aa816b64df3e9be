// The fixture corpus: every JBIG2 file and plane stream the generator writes for the tests and
// the fuzz seeds, each with the image the viewer's decoder must give back.
#pragma once

#include "writers/ccf/Images.h"
#include "writers/ccf/Jbig2Writer.h"

#include <string>
#include <vector>

namespace ccfgen {

struct Jbig2Fixture {
    std::string name; // path below the corpus folder, without extension
    Bitmap source; // the page as coded
    Jbig2FileOptions options;
    // What the viewer's decoder gives: the source, unless `expectedKnown` is false.
    Bitmap expected;
    // False for a file whose page only a decoder can tell (one that misstates its coding): it has
    // no expected page, and the viewer's decoder must give what the system's jbig2dec gives.
    bool expectedKnown = true;
    // Whether a conforming decoder gives the source (false for a file that misstates its coding).
    bool conformingDecodesSource = true;
    // A file the viewer's decoder must refuse: it goes to jbig2-refused/, without an expected page.
    bool viewerRefuses = false;
};

struct PlaneFixture {
    std::string name;
    GreyImage image; // values below 2^bits, or made of the bits in `positions`
    int bits = 8;
    bool packed = false;
    // Packed only: the bit position each page row of a pixel row carries; empty for bits - 1
    // down to 0.
    std::vector<int> positions;
    Jbig2FileOptions options;
};

std::vector<Jbig2Fixture> jbig2Fixtures();
std::vector<PlaneFixture> planeFixtures();

// The plane stream of a fixture.
std::vector<uint8_t> writePlaneFixture(const PlaneFixture& fixture);

struct FixtureFile {
    std::string path; // below the corpus folder
    std::vector<uint8_t> bytes;
};

// Every fixture as files: NAME.jb2 with NAME.pbm (the expected page, when known) and, where a
// conforming decoder's page differs from it, NAME.source.pbm; NAME.bin with NAME.pgm for plane
// streams.
// Files the viewer must refuse lie in jbig2-refused/, with NAME.source.pbm only. CCF pictures:
// NAME.ccf with NAME.pgm for grey ones; colour ones with NAME.ppm (a full decode, when both
// layers write their planes) and NAME.grey.pgm (the base frame alone); ccf-refused/NAME.ccf alone.
// JPEG streams: jpeg/NAME.jpg with NAME.pgm or NAME.ppm (a direct libjpeg decode) and NAME.res
// (the X and Y resolution words its density gives, as text).
std::vector<FixtureFile> fixtureFiles();

} // namespace ccfgen
