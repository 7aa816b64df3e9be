// The ruby font of a plain-text page, taken and given back.
#include "reader/engine/layout/AnnotationFont.h"

#include "reader/engine/draw/DrawContext.h"
#include "reader/engine/fonts/FontSizes.h"
#include "reader/engine/state/EngineState.h"
#include "reader/engine/state/ReaderEngine.h"

AnnotationFont::AnnotationFont(DrawContext& context, int rubySize)
    : context_(context)
{
    context_.fontInfo(&family_, nullptr, &size_, &bold_, &callerValue_);
    cellWidth_ = engine().fontCellWidth;
    cellHeight_ = engine().fontCellHeight;
    if (engine().theSettings) {
        fontChoice_ = engine().theSettings->fontChoice;
        fontOption_ = engine().theSettings->fontOption;
        settingsFontSize_ = engine().theSettings->fontSize;
        settingsBold_ = engine().theSettings->bold;
        engine().theSettings->fontChoice = 0;
        engine().theSettings->fontOption = 0;
    }
    // Without the settings record the context changes its font only, with no relayout.
    ViewerSettings* settings = engine().theSettings;
    engine().theSettings = nullptr;
    context_.applyFont(kDefaultFontFamily, rubySize, rubySize < 12 ? 0 : bold_, callerValue_, false);
    engine().theSettings = settings;
    engine().fontCellWidth = engine().fontCellHeight = rubySize;
}

AnnotationFont::~AnnotationFont()
{
    ViewerSettings* settings = engine().theSettings;
    engine().theSettings = nullptr;
    context_.applyFont(family_, size_, bold_, callerValue_, false);
    engine().theSettings = settings;
    if (engine().theSettings) {
        engine().theSettings->fontChoice = fontChoice_;
        engine().theSettings->fontOption = fontOption_;
        engine().theSettings->fontSize = settingsFontSize_;
        engine().theSettings->bold = settingsBold_;
    }
    // The registered font is chosen again by its size among the family's sizes.
    context_.selectFont();
    if (engine().theSettings)
        engine().theSettings->fontChoice = fontChoice_;
    engine().fontCellWidth = cellWidth_;
    engine().fontCellHeight = cellHeight_;
}
