/*
 * Keeps one fault note per thread and turns notes and statuses into Japanese text for the user. A
 * failing read passes its status through noteContainerFault, which hands it back unchanged; a
 * caller can then fetch the note and render it. The note stays until it is cleared, so a read
 * started without clearing would leave an older fault in place of its own.
 */
#include "reader/structured/container/ContainerFault.h"

#include "reader/structured/container/BvfStatus.h"

namespace {

thread_local ContainerFault threadFault;

// Names read from a damaged file may hold any byte: shown as printable ASCII, not too long.
std::string printable(const std::string& text)
{
    constexpr std::size_t kLongest = 64;
    std::string shown;
    for (char c : text.substr(0, kLongest))
        shown += (c >= 0x20 && c < 0x7F) ? c : '?';
    return shown;
}

std::string partName(const ContainerFault& fault)
{
    switch (fault.part) {
    case ContainerPart::Header:
        return "ヘッダー";
    case ContainerPart::Directory:
        return "エントリー一覧";
    case ContainerPart::VolumeList:
        return "ボリューム一覧";
    case ContainerPart::Information:
        return "書籍情報ブロック";
    case ContainerPart::Entry:
        return "エントリー「" + fault.detail + "」";
    }
    // Reached only for a value that is none of the enumerators.
    return {};
}

} // namespace

void clearContainerFault()
{
    threadFault = ContainerFault {};
}

int noteContainerFault(int status, ContainerFaultKind kind, ContainerPart part, const std::string& detail)
{
    if (threadFault.kind == ContainerFaultKind::None)
        threadFault = ContainerFault { kind, part, printable(detail) };
    return status;
}

const ContainerFault& lastContainerFault()
{
    // The reference is to the live note of the calling thread: a later clear or note changes what
    // it shows, so copy it to keep it.
    return threadFault;
}

std::string containerFaultText(const ContainerFault& fault)
{
    switch (fault.kind) {
    case ContainerFaultKind::None:
        return {};
    case ContainerFaultKind::Empty:
        return "ファイルが空です。";
    case ContainerFaultKind::NoMagic:
        return "書籍データの識別子がありません。";
    case ContainerFaultKind::EndsEarly:
        return "ファイルが" + partName(fault) + "の途中で終わっています（切れています）。";
    case ContainerFaultKind::Damaged:
        return partName(fault) + "が壊れています。";
    case ContainerFaultKind::DigestMismatch:
        return partName(fault) + "の検査値が合いません（壊れています）。";
    case ContainerFaultKind::VersionUnsupported:
        return "版 " + fault.detail + " の書籍データには対応していません。";
    case ContainerFaultKind::MagicUnsupported:
        return "識別子 " + fault.detail + " の書籍データには対応していません。";
    case ContainerFaultKind::FormatUnsupported:
        return "形式 " + fault.detail + " の書籍データには対応していません。";
    }
    return {};
}

std::string containerStatusMessage(int status)
{
    // A book whose main document cannot be read: damaged, or of a kind this reader does not read.
    constexpr int kDamagedBook = -19;
    // Looks at the status alone, so it also serves failures that leave no note, such as
    // kBvfNoMemory from a failed allocation.
    switch (status) {
    case kDamagedBook:
        return "この書籍データは、\n本ビューアで対応していない形式\nもしくは、\n"
               "壊れているため読み込むことができません。";
    case kBvfUnsupported:
        return "この書籍データは、\n本ビューアで対応していない形式のため\n読み込むことができません。";
    case kBvfInconsistent:
    case kBvfBadArgument:
    case kBvfNoMemory:
    case kBvfReadError:
    case kBvfCloseFailed:
    case kBvfNotOpen:
    case kBvfOpenFailed:
        return "この書籍データの\n読み込みに失敗しました。";
    default:
        return "この書籍データの読み込みに失敗しました。";
    }
}
