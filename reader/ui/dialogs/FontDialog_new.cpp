// The font dialog.
#include "reader/ui/dialogs/FontDialog_new.h"

#include "reader/engine/EngineView.h"
#include "reader/ui/dialogs/DialogFont.h"

#include "reader/engine/draw/DrawContext.h"
#include "reader/engine/fonts/FontSizes.h"
#include "reader/engine/navigation/Navigation.h"
#include "reader/engine/state/EngineState.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QListWidget>

#include <algorithm>

// Lets the reader choose a display font and shows a sample of it. fillFamilies() builds the family
// list, and View() takes the selected family, rebuilds its size list and refreshes the sample.
// Most controls lead straight to View(), but the Japanese-only box goes through FontListChange(),
// which refills the list first. accept() hands family, size and bold to the current drawing
// context and redraws the page. It also writes these three variables, which outlive the dialog, so
// Cancel leaves them as they were.
bool fontBoldChosen = false;
bool fontAntiAliasChosen = false;
bool fontJapaneseOnly = false;

namespace {

const char kJapaneseSample[] = "ABCあいうアイウ";
const char kLatinSample[] = "ABCDEFG abcdefg";

QStringList bitmapFamilies()
{
    QStringList families;
    fontFamilyCatalog(families);
    return families;
}

} // namespace

bool familyHasJapaneseGlyphs(const QString& family)
{
    // Measuring a kanji against a half-width kana tells nothing here: font fallback draws both for
    // a family that has neither. The family's own writing systems do tell.
    return QFontDatabase::writingSystems(family).contains(QFontDatabase::Japanese);
}

FontDialog_new::FontDialog_new(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setObjectName(QString::fromUtf8(name && *name ? name : "FontDlgBase"));
    setModal(modal);
    setFont(japaneseFont(font()));
    setFixedSize(420, 320);
    familyList = new QListWidget(this);
    familyList->setGeometry(10, 10, 240, 200);
    auto* sizeLabel = new QLabel(QString::fromUtf8("サイズ"), this);
    sizeLabel->setGeometry(265, 10, 60, 28);
    sizeBox = new QComboBox(this);
    sizeBox->setGeometry(325, 10, 85, 28);
    antiAliasBox = new QCheckBox(QString::fromUtf8("アンチエイリアス"), this);
    antiAliasBox->setGeometry(265, 60, 150, 28);
    boldBox = new QCheckBox(QString::fromUtf8("太文字"), this);
    boldBox->setGeometry(265, 100, 150, 28);
    japaneseBox = new QCheckBox(QString::fromUtf8("日本語フォント"), this);
    japaneseBox->setGeometry(265, 140, 150, 28);
    preview = new QLabel(this);
    preview->setObjectName(QStringLiteral("Preview"));
    preview->setFrameStyle(QFrame::Box | QFrame::Plain);
    preview->setGeometry(10, 220, 400, 90);
    buttons = addOkCancel(this, QPoint(265, 180), QSize(67, 30));
    antiAliasBox->setChecked(fontAntiAliasChosen);
    // The setting wins over the remembered state, so bold changed elsewhere shows correctly here.
    boldBox->setChecked(viewerSettings() ? viewerSettings()->bold != 0 : fontBoldChosen);
    japaneseBox->setChecked(fontJapaneseOnly);
    // Needs the list and the Japanese box to exist already. The signals are connected only
    // afterwards, and the closing View() call does the first complete refresh.
    fillFamilies();
    connect(familyList, &QListWidget::currentRowChanged, this, &FontDialog_new::View);
    connect(sizeBox, &QComboBox::activated, this, &FontDialog_new::View);
    connect(boldBox, &QCheckBox::clicked, this, &FontDialog_new::View);
    connect(japaneseBox, &QCheckBox::clicked, this, &FontDialog_new::FontListChange);
    View();
}

FontDialog_new::~FontDialog_new() = default;

void FontDialog_new::fillFamilies()
{
    // Clearing and refilling would emit currentRowChanged and run View() on a half-built list.
    // With the signals blocked, each caller has to call View() itself afterwards.
    const QSignalBlocker blocker(familyList);
    const QStringList bitmap = bitmapFamilies();
    QStringList families = QFontDatabase::families();
    families.sort();
    // The filter covers only the families Qt reports; the bitmap families are listed whether or
    // not the box is ticked.
    if (japaneseBox->isChecked())
        families.erase(std::remove_if(families.begin(), families.end(),
                           [](const QString& family) { return !familyHasJapaneseGlyphs(family); }),
            families.end());
    // The registered bitmap fonts are Japanese fonts and come first.
    familyList->clear();
    familyList->addItems(bitmap);
    familyList->addItems(families);
    const QList<QListWidgetItem*> found
        = familyList->findItems(engineView().fontFamilyName, Qt::MatchExactly);
    // Selects the font in use, or the first row when it is not listed. A name present in both
    // groups resolves to the bitmap entry, which comes first. For an empty list item(0) is null,
    // which View() checks for.
    familyList->setCurrentItem(found.isEmpty() ? familyList->item(0) : found.first());
}

void FontDialog_new::View()
{
    const int shownSize = chosenSize > 0 ? chosenSize : (viewerSettings() ? viewerSettings()->fontSize : 0);
    if (QListWidgetItem* item = familyList->currentItem())
        chosenFamily = item->text();
    QList<int> sizes;
    // Registered sizes come first, then the sizes Qt knows for the family, then Qt's standard
    // sizes, so a family without sizes of its own still gets a filled box.
    if (registeredFontSizes(chosenFamily, sizes) <= 0 || sizes.isEmpty())
        sizes = QFontDatabase::pointSizes(chosenFamily);
    if (sizes.isEmpty())
        sizes = QFontDatabase::standardSizes();
    sizeBox->clear();
    for (const int size : sizes)
        sizeBox->addItem(QString::asprintf("%d", size));
    const int at = sizeBox->findText(QString::number(shownSize));
    sizeBox->setCurrentIndex(at >= 0 ? at : 0);
    chosenSize = sizeBox->currentText().toInt();
    QFont sample(chosenFamily);
    // Qt refuses a pixel size of 0 or less, and chosenSize is 0 when the box has no number to
    // read.
    sample.setPixelSize(std::max(chosenSize, 1));
    sample.setWeight(boldBox->isChecked() ? QFont::Bold : QFont::Normal);
    preview->setFont(sample);
    preview->setText(QString::fromUtf8(japaneseBox->isChecked() ? kJapaneseSample : kLatinSample));
    // The box shows from size 11 up and is hidden at 10. Hiding it does not change its tick.
    boldBox->setVisible(chosenSize >= 11);
}

void FontDialog_new::FontListChange()
{
    // Refilling puts the selection back on the font in use, or on the first row, and not on the
    // row highlighted before.
    fillFamilies();
    View();
}

void FontDialog_new::accept()
{
    fontBoldChosen = boldBox->isChecked();
    fontAntiAliasChosen = antiAliasBox->isChecked();
    fontJapaneseOnly = japaneseBox->isChecked();
    const int size = sizeBox->currentText().toInt();
    QString family;
    int actual = 0;
    int requested = 0;
    int bold = 0;
    int callerValue = 0;
    // Only callerValue is needed from this call: it goes back unchanged into applyFont(), while
    // the other outputs are replaced by the dialog's choices.
    currentDrawContext()->fontInfo(&family, &actual, &requested, &bold, &callerValue);
    currentDrawContext()->applyFont(chosenFamily, size, fontBoldChosen ? 1 : 0, callerValue, true);
    redrawPage(0);
    QDialog::accept();
}
