// What the player core asks of the playing view. The view (player windows) implements it and
// registers itself in GlobalObj::audioWidget. Qt thread only.
#pragma once

class AudioWidgetInterface {
public:
    // Nothing while no skin is current; else resets the scrolling title when both flags are set
    // and redraws the playing view shortly after.
    virtual void updateDisplay(bool resetScroll, bool flag) = 0;

protected:
    ~AudioWidgetInterface() = default;
};
