// The memory dialog: how many books the listed folder holds, their total size and the size of the
// selected book.
#pragma once

#include <QDialog>

#include <cstdint>
#include <vector>

class QLabel;
struct BookListEntry;

// "%.2lfKB" below 1048576 bytes, else "%.2lfMB".
QString sizeText(std::uint64_t bytes);

class memory_new : public QDialog {
    Q_OBJECT
public:
    memory_new(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
        Qt::WindowFlags flags = {});
    ~memory_new() override;

    // Fills the lines from the listing's rows and its current row.
    void showListing(const std::vector<BookListEntry>& rows, int currentRow);

    QLabel* captionLabel = nullptr;
    QLabel* emptyLabel = nullptr;
    QLabel* countLabel = nullptr;
    QLabel* totalLabel = nullptr;
    QLabel* selectedLabel = nullptr;
};
