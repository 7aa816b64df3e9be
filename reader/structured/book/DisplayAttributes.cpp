// The display-value layers: filling the user's layer, the merge and writing a layer into the
// settings.
#include "reader/structured/book/DisplayAttributes.h"

#include "reader/engine/PageGeometry.h"
#include "reader/engine/draw/PortLayer.h"
#include "reader/engine/layout/CharClasses.h"
#include "reader/engine/state/EngineState.h"

#include <cstdint>
#include <cstring>

namespace {

std::uint8_t given(std::int32_t value)
{
    return static_cast<std::uint8_t>(value + 1);
}

void copyIfGiven(std::uint8_t& to, std::uint8_t from)
{
    if (from != 0)
        to = from;
}

} // namespace

int layoutModeFor(bool portrait, bool vertical)
{
    // Indexed by vertical + 2 x portrait.
    static constexpr int kModes[4] = { 1, 2, 3, 0 };
    return kModes[(vertical ? 1 : 0) + (portrait ? 2 : 0)];
}

bool layerMeansSecondChoice(std::uint8_t byte)
{
    return (byte & 0x7E) != 0;
}

void initDisplayAttributes(DisplayAttributeLayers& layers)
{
    BookDisplayLayer& layer = layers.settingsLayer;
    layer = BookDisplayLayer {};
    if (!theSettings)
        return;
    const ViewerSettings& s = *theSettings;
    layer.portraitHolding = isPortraitHold() ? 2 : 1;
    layer.verticalWriting = isVerticalWriting() ? 2 : 1;
    layer.margin = given(s.margin);
    layer.lineSpacing = given(s.lineSpacing);
    layer.charSpacing = given(s.charSpacing);
    layer.bold = given(s.bold);
    layer.fontSize = given(s.fontSize);
    layer.fontFlag = static_cast<std::uint8_t>(s.fontOption);
    layer.fontName.assign(s.fontFamily, strnlen(s.fontFamily, sizeof s.fontFamily));
    layers.userLayerTaken = true;
}

void restoreUserDisplayAttributes(const DisplayAttributeLayers& layers, bool skipRecompute)
{
    if (layers.userLayerTaken)
        applyDisplayAttributes(layers.settingsLayer, skipRecompute);
}

void applyDisplayAttributes(const BookDisplayLayer& layer, bool skipRecompute)
{
    if (!theSettings)
        return;
    ViewerSettings& s = *theSettings;
    bool portrait = isPortraitHold();
    bool vertical = isVerticalWriting();
    if (layer.portraitHolding != 0)
        portrait = layerMeansSecondChoice(layer.portraitHolding);
    if (layer.verticalWriting != 0)
        vertical = layerMeansSecondChoice(layer.verticalWriting);
    s.layoutMode = layoutModeFor(portrait, vertical);
    if (layer.margin != 0)
        s.margin = layer.margin - 1;
    if (layer.lineSpacing != 0)
        s.lineSpacing = layer.lineSpacing - 1;
    if (layer.charSpacing != 0)
        s.charSpacing = layer.charSpacing - 1;
    if (layer.bold != 0)
        s.bold = layer.bold - 1;
    s.fontOption = layer.fontFlag;
    if (layer.fontSize != 0)
        s.fontSize = layer.fontSize - 1;
    if (!skipRecompute)
        recomputeLayoutMetrics();
}

void applyEffectiveDisplayAttributes(DisplayAttributeLayers& layers, bool skipRecompute)
{
    BookDisplayLayer& out = layers.effective;
    out = BookDisplayLayer {};
    for (const BookDisplayLayer* layer : { &layers.settingsLayer, &layers.bookLayer }) {
        copyIfGiven(out.verticalWriting, layer->verticalWriting);
        copyIfGiven(out.portraitHolding, layer->portraitHolding);
        copyIfGiven(out.margin, layer->margin);
        copyIfGiven(out.lineSpacing, layer->lineSpacing);
        copyIfGiven(out.charSpacing, layer->charSpacing);
        copyIfGiven(out.bold, layer->bold);
        out.fontFlag = layer->fontFlag;
        copyIfGiven(out.fontSize, layer->fontSize);
        if (!layer->fontName.empty())
            out.fontName = layer->fontName;
    }
    applyDisplayAttributes(out, skipRecompute);
}
