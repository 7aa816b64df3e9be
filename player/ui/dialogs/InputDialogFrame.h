// The frame the player's one-line input dialogs share: modal, captioned, sized by the resolution
// scale, a plain-text prompt over the field the dialog adds, and OK/Cancel at the foot. The
// handheld's dialogs had OK in their title bar; a desktop window needs the buttons.
#pragma once

class QDialog;
class QString;
class QVBoxLayout;

// Lays out the caption and prompt, sized by the screen's resolution scale (values below 1 read
// as 1); the dialog adds its fields to the layout returned.
QVBoxLayout* beginInputDialog(
    QDialog& dialog, const QString& caption, const QString& label, int resolutionScale);
// Adds OK (the dialog's accept) and Cancel (reject) under the fields.
void endInputDialog(QDialog& dialog, QVBoxLayout& layout);
