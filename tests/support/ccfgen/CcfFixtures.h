// The CCF pictures of the fixture corpus: frames of every kind at both versions, tone parameters,
// colour modes and layer types over sizes whose edges fall on and off byte and block bounds, each
// with the images a decoder must give back; and pictures a decoder must refuse.
#pragma once

#include "writers/ccf/CcfImageBuilder.h"

#include <string>
#include <vector>

namespace ccfgen {

struct CcfFixture {
    std::string name; // below the corpus folder, without extension
    BuiltImage image;
    bool refused = false; // lies in ccf-refused/, without an expected image
};

std::vector<CcfFixture> ccfFixtures();

// The 640 × 480 colour picture the decoding benchmark times: kind 3, version 101, layer types 2
// and 3, colour mode 1.
CcfImagePlan benchmarkImagePlan();

// A 2480 × 3508 one-bit grey page (kind 1: a full-page bilevel mask over a region layer of one
// level bit, version 1.00): the size of a scanned A4 sheet at 300 dpi, where the time goes into
// the bilevel pages and the planes around them.
CcfImagePlan onebitPagePlan();

} // namespace ccfgen
