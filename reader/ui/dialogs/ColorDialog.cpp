// The colour dialog.
#include "reader/ui/dialogs/ColorDialog.h"

#include "reader/engine/EngineView.h"
#include "reader/ui/dialogs/DialogFont.h"

#include "reader/engine/navigation/Navigation.h"
#include "reader/engine/state/EngineState.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>

namespace {

// Offers four drop-downs for text, background and link colours and for link underlining. The
// constructor selects the rows held in the settings; accept() passes the chosen rows to
// setColours(), together with the text and background RGB values from colourLookup(), and then
// redraws the page. A row number is also the colour's index in the RGB table, so each name list
// must keep the order and length of its table.
const char* const textColourNames[kTextColourCount]
    = { "ブラック", "ダークブルー", "ダークレッド", "ダークグリーン", "ホワイト", "ライトグレー", "クリーム",
          "ライトブルー", "ライトグリーン", "ピンク", "ブルー", "レッド", "グリーン", "イエロー" };
const char* const backgroundColourNames[kBackgroundColourCount]
    = { "ホワイト", "ライトグレー", "クリーム", "ライトブルー", "ライトグリーン", "ピンク", "ブラック",
          "ダークブルー", "ダークレッド", "ダークグリーン" };

QComboBox* addChoice(QWidget* parent, const char* label, int x, int y, const char* const* names, int count)
{
    auto* caption = new QLabel(QString::fromUtf8(label), parent);
    caption->setGeometry(x, y, 70, 30);
    auto* box = new QComboBox(parent);
    for (int i = 0; i < count; ++i)
        box->addItem(QString::fromUtf8(names[i]));
    box->setGeometry(x + 70, y, 90, 30);
    return box;
}

int indexIn(int value, int count)
{
    // A stored index outside the list falls back to row 0, so the box always shows a choice. With
    // 14 text colours, 13 stays 13, while 14 and -1 become 0.
    return value >= 0 && value < count ? value : 0;
}

} // namespace

std::uint32_t colourLookup(std::uint32_t value, bool isText, int reverse)
{
    const std::uint32_t* table = isText ? textColourTable : backgroundColourTable;
    const int count = isText ? kTextColourCount : kBackgroundColourCount;
    // The index is unsigned, so one comparison catches both ends: a box with no selection gives
    // -1, which arrives as 4294967295 and takes entry 0.
    if (reverse == 0)
        return table[value < static_cast<std::uint32_t>(count) ? value : 0];
    for (int i = 0; i < count; ++i)
        if (table[i] == value)
            return static_cast<std::uint32_t>(i);
    return 0;
}

ColorDialog::ColorDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setObjectName(QString::fromUtf8(name && *name ? name : "ColorDialog"));
    setModal(modal);
    setFont(japaneseFont(font()));
    setFixedSize(350, 204);
    static const char* const underline[] = { "引く", "引かない" };
    textBox = addChoice(this, "文字色", 10, 30, textColourNames, kTextColourCount);
    backgroundBox = addChoice(this, "背景色", 10, 110, backgroundColourNames, kBackgroundColourCount);
    // Links choose from the text colours, so the link index is checked against the text count as
    // well.
    linkBox = addChoice(this, "LINK色", 180, 30, textColourNames, kTextColourCount);
    underlineBox = addChoice(this, "LINK線", 180, 110, underline, 2);
    buttons = addOkCancel(this, QPoint(150, 162), QSize(90, 30));
    if (viewerSettings()) {
        textBox->setCurrentIndex(indexIn(viewerSettings()->textColour, kTextColourCount));
        backgroundBox->setCurrentIndex(indexIn(viewerSettings()->backgroundColour, kBackgroundColourCount));
        linkBox->setCurrentIndex(indexIn(viewerSettings()->linkColour, kTextColourCount));
        // Row 1 means no underline; accept() turns it back into the flag by comparing with 1.
        underlineBox->setCurrentIndex(viewerSettings()->linkUnderlineOff != 0 ? 1 : 0);
    }
}

ColorDialog::~ColorDialog() = default;

void ColorDialog::accept()
{
    if (viewerSettings()) {
        const int text = textBox->currentIndex();
        const int background = backgroundBox->currentIndex();
        setColours(text, background, linkBox->currentIndex(), underlineBox->currentIndex() == 1,
            colourLookup(static_cast<std::uint32_t>(text), true, 0),
            colourLookup(static_cast<std::uint32_t>(background), false, 0));
        // The page is drawn again in the new colours.
        redrawPage(0);
    }
    QDialog::accept();
}

void ColorDialog::keyPressEvent(QKeyEvent* event)
{
    // Other keys keep QDialog's handling, such as Escape rejecting the dialog.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
