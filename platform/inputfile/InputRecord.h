// The files a command-line tool reads, kept by identity (device and inode, so a link or a second
// name of a file is the same file) so that no output of the tool replaces one of them:
// platform/outputfile refuses such an output before it writes anything. Every file opened through
// openRegularInput (and so every InputFile) is recorded once recording is on; a file read by other
// means (a font FreeType opens, an entry file a manifest names) is recorded by its path.
//
// Off until startRecordingInputs(), which a tool turns on through platform::guardToolOutputs()
// (platform/outputfile/ToolOutputs.h). The programs never turn it on: they write back the settings
// files they read. A recorded input holds a descriptor of its file until the process ends. Any
// thread.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

void startRecordingInputs();

// Records the regular file open at `fd`, named `name` in messages (a path, or "standard input").
// Nothing while recording is off, or when `fd` is no regular file.
void recordInput(int fd, const char* name);
// Records the regular file at `path` (symbolic links followed); nothing when there is none.
void recordInputPath(const char* path);

// The name under which the file with this identity was recorded, or empty when it is no input.
std::string recordedInputName(std::uint64_t device, std::uint64_t inode);

} // namespace platform
