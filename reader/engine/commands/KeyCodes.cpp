// Qt 6 key -> engine key code, with the desktop bindings of the device keys.
#include "reader/engine/commands/KeyCodes.h"

int engineKeyFromQt(int qtKey, Qt::KeyboardModifiers modifiers)
{
    // Shift and the keypad flag do not change what a key means to the reader.
    const bool control = modifiers.testFlag(Qt::ControlModifier);
    if (control && !modifiers.testFlag(Qt::AltModifier)) {
        switch (qtKey) {
        case Qt::Key_S:
            return kKeySaveSettings;
        case Qt::Key_Minus:
            return kKeyFontSmaller;
        case Qt::Key_Plus:
        case Qt::Key_Equal:
            return kKeyFontLarger;
        default:
            return 0;
        }
    }
    if (control || modifiers.testFlag(Qt::AltModifier) || modifiers.testFlag(Qt::MetaModifier))
        return 0;

    switch (qtKey) {
    case Qt::Key_Select:
        return kKeyDeviceAction;
    case Qt::Key_Menu:
    case Qt::Key_F10:
        return kKeyMenu;
    default:
        break;
    }
    // Printable Latin-1 keys keep their code (Qt reports letters upper case, as the engine wants).
    if (qtKey >= 0x20 && qtKey <= 0xFF)
        return qtKey;
    // Qt's special keys 0x01000000 | n were 0x1000 | n on the handheld (n below 0x100).
    if ((qtKey & ~0xFF) == 0x01000000)
        return 0x1000 | (qtKey & 0xFF);
    return 0;
}
