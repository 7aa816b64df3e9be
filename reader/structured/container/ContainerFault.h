// What a container read found wrong, kept beside its status so that the reader's callers can name
// the fault to the user: which part of the file, and what is wrong with it. One note per thread,
// cleared when an open, probe or by-path read starts; the first fault found is kept, as the
// failures above it only pass its status on.
#pragma once

#include <string>

enum class ContainerPart { Header, Directory, VolumeList, Information, Entry };

enum class ContainerFaultKind {
    None,
    Empty, // the file holds no byte
    NoMagic, // the first four bytes are no container magic
    EndsEarly, // the file ends inside the part (cut short, or a length that runs past its end)
    Damaged, // a tag, length or count that cannot be
    DigestMismatch, // the part's stored digest differs from its bytes
    VersionUnsupported, // `detail`: the version text
    MagicUnsupported, // `detail`: the magic
    FormatUnsupported, // `detail`: the format name
};

struct ContainerFault {
    ContainerFaultKind kind = ContainerFaultKind::None;
    ContainerPart part = ContainerPart::Header;
    std::string detail; // the entry name, version, magic or format name the text shows
};

void clearContainerFault();
// Records the fault unless one is recorded already; returns status, so that a failing return
// reads `return noteContainerFault(kBvfReadError, ...)`.
int noteContainerFault(
    int status, ContainerFaultKind kind, ContainerPart part, const std::string& detail = {});
const ContainerFault& lastContainerFault();
// The fault as one sentence (UTF-8) for the reader; empty when none was recorded.
std::string containerFaultText(const ContainerFault& fault);

// The message of a failed open for the reader (UTF-8): what the status means to the user.
std::string containerStatusMessage(int status);
