// The font dialog: display family and size, anti-aliasing, bold, and whether only families with
// Japanese glyphs of their own are listed, with a sample. OK hands the choice to the drawing
// context, which stores it in the settings and lays the page out again.
#pragma once

#include "reader/ui/dialogs/DialogButtons.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;

// Kept between openings: the three boxes' last accepted states.
extern bool fontBoldChosen;
extern bool fontAntiAliasChosen;
extern bool fontJapaneseOnly;

// Whether a family has Japanese glyphs of its own (not only through font fallback).
bool familyHasJapaneseGlyphs(const QString& family);

class FontDialog_new : public QDialog {
    Q_OBJECT
public:
    FontDialog_new(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
        Qt::WindowFlags flags = {});
    ~FontDialog_new() override;

    QListWidget* familyList = nullptr;
    QComboBox* sizeBox = nullptr;
    QCheckBox* antiAliasBox = nullptr;
    QCheckBox* boldBox = nullptr;
    QCheckBox* japaneseBox = nullptr;
    QLabel* preview = nullptr;
    DialogButtons buttons;
    QString chosenFamily;
    int chosenSize = 0;

public slots:
    void View();
    void FontListChange();
    void accept() override;

private:
    void fillFamilies();
};
