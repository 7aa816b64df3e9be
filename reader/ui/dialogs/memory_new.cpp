// The memory dialog.
#include "reader/ui/dialogs/memory_new.h"

#include "reader/engine/EngineView.h"
#include "reader/ui/dialogs/DialogFont.h"

#include "reader/ui/library/BookLibrary.h"

#include <QLabel>

namespace {

// Serves as both the limit between the two units and the divisor for the larger one, so sizeText()
// changes unit exactly where the value reaches 1.00MB.
constexpr std::uint64_t kMegabyte = 1048576;

QLabel* makeLabel(QWidget* parent, int y, int width)
{
    auto* label = new QLabel(parent);
    label->setGeometry(34, y, width, 20);
    return label;
}

} // namespace

// The unit is chosen before rounding: 1536 bytes give "1.50KB", 1048575 bytes still give
// "1024.00KB", and 1048576 give "1.00MB".
QString sizeText(std::uint64_t bytes)
{
    if (bytes < kMegabyte)
        return QString::asprintf("%.2lfKB", static_cast<double>(bytes) / 1024.0);
    return QString::asprintf("%.2lfMB", static_cast<double>(bytes) / static_cast<double>(kMegabyte));
}

memory_new::memory_new(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setObjectName(QString::fromUtf8(name ? name : "memoryBase"));
    setModal(modal);
    setFont(japaneseFont(font()));
    setFixedSize(391, 289);
    captionLabel = makeLabel(this, 34, 323);
    captionLabel->setText(QString::fromUtf8("メモリー情報"));
    emptyLabel = makeLabel(this, 71, 323);
    countLabel = makeLabel(this, 119, 323);
    totalLabel = makeLabel(this, 153, 350);
    selectedLabel = makeLabel(this, 185, 350);
}

memory_new::~memory_new() = default;

// Works from the rows passed in and keeps no reference to them, so it must be called again when
// the listing or its current row changes.
void memory_new::showListing(const std::vector<BookListEntry>& rows, int currentRow)
{
    long count = 0;
    std::uint64_t total = 0;
    for (const BookListEntry& row : rows) {
        // Folders are listed among the books but add to neither the count nor the size.
        if (row.isFolder())
            continue;
        ++count;
        total += row.sizeBytes;
    }
    countLabel->setText(QString::fromUtf8("タイトル数は %1 個です。").arg(count));
    totalLabel->setText(QString::fromUtf8("タイトル合計容量は %1です。").arg(sizeText(total)));
    // The range is tested before the row is read, so -1 or a row past the end is harmless. Row 0
    // and folders do not count as a selected book; the line is then emptied, which also clears an
    // earlier selection's size.
    const bool selectedBook = currentRow > 0 && currentRow < static_cast<int>(rows.size())
        && !rows[static_cast<std::size_t>(currentRow)].isFolder();
    selectedLabel->setText(selectedBook
            ? QString::fromUtf8("選択タイトルは %1です。")
                  .arg(sizeText(rows[static_cast<std::size_t>(currentRow)].sizeBytes))
            : QString());
}
