// A picture written as a PNG file in one replacement (replaceFileContents): coded in memory
// first, so that a failure leaves an older file as it was, and a folder, a FIFO or a device is
// refused as an output.
#pragma once

#include <QString>

class QImage;

namespace platform {

// False with `*errorText` (may be null) set to "<path>: <reason>" (the picture could not be coded,
// or replaceFileContents' reason), and cleared on success.
bool replaceFileWithPng(const QString& path, const QImage& image, QString* errorText = nullptr);

} // namespace platform
