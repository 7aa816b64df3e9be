// The telop painter of the structured page: measures a telop's text in the laid-out entry and
// redraws its band through the engine's drawing context. UI thread.
#pragma once

#include "reader/structured/telop/OverlaySlots.h"

class StructuredTelopPainter final : public TelopPainter {
public:
    int measureTelop(const DocNode* telop) override;
    int drawTelopLine(const DocNode* telop, const OverlayBand& band, int lineStart) override;
};

StructuredTelopPainter& structuredTelopPainter();
