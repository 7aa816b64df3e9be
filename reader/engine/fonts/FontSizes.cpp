// The display-font family and its pixel size table.
#include "reader/engine/fonts/FontSizes.h"

#include "reader/engine/state/EngineState.h"
#include "reader/engine/state/ReaderEngine.h"
#include "reader/engine/text/TextConversion.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>

#include <algorithm>
#include <cstring>

namespace {

std::uint16_t currentSizeTable[kFontSizeTableEntries] = {};

// The registered family most recently made current, so that falling back from it (its font was
// deselected or unloaded) is told apart from an outline family the user chose.
QString lastRegisteredFamily;

// Family name of catalogue entry `index` (0-based); the 36-byte field need not end in NUL.
QString catalogueFamily(int index)
{
    const TecCatalogEntry& entry = engine().theViewState->fontCatalogue[index];
    return sjisToStringN(entry.name, static_cast<int>(strnlen(entry.name, sizeof entry.name)));
}

int displayFontCount()
{
    return engine().theViewState
        ? std::clamp<int>(engine().theViewState->displayFontCount, 0, kDisplayFontLimit)
        : 0;
}

int registeredFontCount()
{
    return engine().theViewState
        ? std::clamp<int>(engine().theViewState->fontCount, 0, kRegisteredFontCapacity)
        : 0;
}

int tableLength(const std::uint16_t* table)
{
    int length = 0;
    while (length < kFontSizeTableEntries - 1 && table[length] != 0)
        ++length;
    return length;
}

} // namespace

int fontFamilyCatalog(QStringList& list)
{
    if (displayFontCount() < 1)
        return 0;
    list.append(catalogueFamily(0));
    return 1;
}

bool isRegisteredFontFamily(const QString& family)
{
    return registeredFontCount() >= 1 && family == catalogueFamily(0);
}

int registeredFontSizes(const QString& family, QList<int>& sizes)
{
    int appended = 0;
    for (int i = 0; i < displayFontCount(); ++i) {
        if (catalogueFamily(i) == family) {
            sizes.append(engine().theViewState->fontNativeSizes[i + 1]);
            ++appended;
        }
    }
    return appended;
}

int registeredFontIndexOfSize(int size)
{
    for (int n = 1; n <= registeredFontCount(); ++n)
        if (engine().theViewState->fontNativeSizes[n] == size)
            return n;
    return 0;
}

int collectFontSizes(const QString& family, std::uint16_t* table)
{
    QList<int> sizes;
    if (isRegisteredFontFamily(family)) {
        registeredFontSizes(family, sizes);
    } else if (QGuiApplication::instance() != nullptr) {
        // Qt reports the point sizes themselves (no tenths); the engine uses them as pixel sizes.
        // A family known only by substitution ("lcfont") takes its substitute's sizes; one the
        // database does not know at all is drawn scaled, so it offers the standard sizes.
        sizes = QFontDatabase::pointSizes(family);
        const QStringList substitutes = QFont::substitutes(family);
        for (int i = 0; sizes.isEmpty() && i < substitutes.size(); ++i)
            sizes = QFontDatabase::pointSizes(substitutes[i]);
        if (sizes.isEmpty())
            sizes = QFontDatabase::standardSizes();
    }
    int count = 0;
    for (int size : sizes) {
        if (count >= kFontSizeTableEntries - 1)
            break;
        if (size > 0 && size <= 0xFFFF)
            table[count++] = static_cast<std::uint16_t>(size);
    }
    table[count] = 0;
    return count;
}

const std::uint16_t* fontSizeTable(bool refresh)
{
    if (refresh || currentSizeTable[0] == 0)
        collectFontSizes(engine().fontFamilyName, currentSizeTable);
    return currentSizeTable;
}

int selectFamilyWithSize(const QString& family, int size)
{
    std::uint16_t table[kFontSizeTableEntries] = {};
    const int count = collectFontSizes(family, table);
    if (size <= 0 || std::find(table, table + count, size) == table + count)
        return 0;
    engine().fontFamilyName = family;
    std::copy(std::begin(table), std::end(table), currentSizeTable);
    return 1;
}

void stepFontSize(int direction)
{
    if (!engine().theSettings)
        return;
    const std::uint16_t* table = fontSizeTable();
    const int length = tableLength(table);
    if (length == 0 || direction < 0 || direction > 2)
        return;
    const int size = engine().theSettings->fontSize;
    const int at = static_cast<int>(std::find(table, table + length, size) - table);
    int next = size;
    if (direction == 0) {
        next = table[0];
        for (int i = 0; i < length; ++i)
            if (table[i] > size) {
                next = table[i];
                break;
            }
    } else if (at == length) {
        next = table[0];
    } else if (direction == 1) {
        next = at > 0 ? table[at - 1] : size;
    } else {
        next = at + 1 < length ? table[at + 1] : size;
    }
    engine().theSettings->fontSize = next;
}

int fontSizeAtMost(int size)
{
    const std::uint16_t* table = fontSizeTable();
    const int length = tableLength(table);
    if (length == 0)
        return 0;
    int best = table[0];
    for (int i = 0; i < length; ++i)
        if (table[i] <= size)
            best = table[i];
    return best;
}

void applyFontFamily()
{
    const QString before = engine().fontFamilyName;
    const int choice = engine().theSettings ? engine().theSettings->fontChoice : 0;
    if (choice >= 1 && choice <= registeredFontCount()) {
        engine().fontFamilyName = catalogueFamily(choice - 1);
        lastRegisteredFamily = engine().fontFamilyName;
    } else {
        if (engine().theSettings)
            engine().theSettings->fontChoice = 0;
        // The family the settings name stays (an outline family, or the registered family, whose
        // size then picks the font); a registered family whose fonts are gone, or no family at
        // all, falls back to the device family.
        QString family = engine().theSettings ? QString::fromLocal8Bit(engine().theSettings->fontFamily,
                             static_cast<int>(strnlen(
                                 engine().theSettings->fontFamily, sizeof engine().theSettings->fontFamily)))
                                              : engine().fontFamilyName;
        const bool registeredButGone = !lastRegisteredFamily.isEmpty() && family == lastRegisteredFamily
            && !isRegisteredFontFamily(family);
        if (family.isEmpty() || registeredButGone)
            family = QString::fromLatin1(kDefaultFontFamily);
        engine().fontFamilyName = family;
    }
    if (engine().fontFamilyName != before)
        fontSizeTable(true);
    if (engine().theSettings)
        fontFamilyLocal(engine().theSettings->fontFamily, sizeof engine().theSettings->fontFamily);
}

void setFontFamily(const QString& name)
{
    engine().fontFamilyName = name;
    if (engine().theSettings)
        fontFamilyLocal(engine().theSettings->fontFamily, sizeof engine().theSettings->fontFamily);
    applyFontFamily();
    fontSizeTable(true);
}

void fontFamilyLocal(char* buffer, std::size_t capacity)
{
    if (buffer == nullptr || capacity == 0)
        return;
    const QByteArray local = engine().fontFamilyName.toLocal8Bit();
    // Cut on a UTF-8 character boundary so that no partial character is left at the end.
    std::size_t length = std::min<std::size_t>(static_cast<std::size_t>(local.size()), capacity - 1);
    if (length < static_cast<std::size_t>(local.size()))
        while (length > 0 && (static_cast<unsigned char>(local[static_cast<int>(length)]) & 0xC0) == 0x80)
            --length;
    std::memcpy(buffer, local.constData(), length);
    buffer[length] = '\0';
}

char* fontFamilySjis()
{
    return stringToSjis(engine().fontFamilyName);
}
