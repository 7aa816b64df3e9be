// The ruby font of a plain-text page, taken and given back.
#include "reader/engine/layout/AnnotationFont.h"

#include "reader/engine/draw/DrawContext.h"
#include "reader/engine/fonts/FontSizes.h"
#include "reader/engine/state/EngineState.h"

AnnotationFont::AnnotationFont(DrawContext& context, int rubySize)
    : context_(context)
{
    context_.fontInfo(&family_, nullptr, &size_, &bold_, &callerValue_);
    cellWidth_ = fontCellWidth;
    cellHeight_ = fontCellHeight;
    if (theSettings) {
        fontChoice_ = theSettings->fontChoice;
        fontOption_ = theSettings->fontOption;
        settingsFontSize_ = theSettings->fontSize;
        settingsBold_ = theSettings->bold;
        theSettings->fontChoice = 0;
        theSettings->fontOption = 0;
    }
    // Without the settings record the context changes its font only, with no relayout.
    ViewerSettings* settings = theSettings;
    theSettings = nullptr;
    context_.applyFont(kDefaultFontFamily, rubySize, rubySize < 12 ? 0 : bold_, callerValue_, false);
    theSettings = settings;
    fontCellWidth = fontCellHeight = rubySize;
}

AnnotationFont::~AnnotationFont()
{
    ViewerSettings* settings = theSettings;
    theSettings = nullptr;
    context_.applyFont(family_, size_, bold_, callerValue_, false);
    theSettings = settings;
    if (theSettings) {
        theSettings->fontChoice = fontChoice_;
        theSettings->fontOption = fontOption_;
        theSettings->fontSize = settingsFontSize_;
        theSettings->bold = settingsBold_;
    }
    // The registered font is chosen again by its size among the family's sizes.
    context_.selectFont();
    if (theSettings)
        theSettings->fontChoice = fontChoice_;
    fontCellWidth = cellWidth_;
    fontCellHeight = cellHeight_;
}
