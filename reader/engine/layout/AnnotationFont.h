// The ruby font of a plain-text page: while one lives, the drawing context draws and measures in
// the default family at the ruby size, with the registered font and the font option of the
// settings off; the context's font, the settings and the glyph cell come back when it goes.
// GUI thread only.
#pragma once

#include <QString>

class DrawContext;

class AnnotationFont {
public:
    AnnotationFont(DrawContext& context, int rubySize);
    ~AnnotationFont();
    AnnotationFont(const AnnotationFont&) = delete;
    AnnotationFont& operator=(const AnnotationFont&) = delete;

private:
    DrawContext& context_;
    QString family_;
    int size_ = 0;
    int bold_ = 0;
    int callerValue_ = 0;
    int cellWidth_ = 0;
    int cellHeight_ = 0;
    int fontChoice_ = 0;
    int fontOption_ = 0;
    int settingsFontSize_ = 0;
    int settingsBold_ = 0;
};
