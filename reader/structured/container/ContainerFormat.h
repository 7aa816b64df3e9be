// Reading the on-disk structure of a book container: the header, the framed blocks (directory,
// volume list, information) with their digests, and the format-kind test. Every length read from
// the file is bounded by the file's size before anything is allocated for it.
#pragma once

#include "reader/structured/container/ContainerContext.h"

#include <cstddef>
#include <cstdint>

// Reads the header, the directory or volume list and the information block of ctx.file.
int readContainerHeader(BvfContext& ctx);

// Reads the directory block at the file's position: for the whole container (volume < 0) or for
// one volume of a version-2.20 container.
int readDirectoryBlock(BvfContext& ctx, int volume);

// The reads of a container's information and format that need no open handle.
int readBookInfoByPath(const char* path, BvfBookInfo& info, char magic[5]);

// 0 for a format this reader reads, -20 for another, -127 for a missing name or magic.
int testFormatKind(int version, const std::string& formatName, const char* magic);

// The version text's value times 100 ("2.20" is 220); -1 unless it is a digit, '.' and two
// digits.
int containerVersionValue(const char text[4]);

// Reads exactly size bytes at the file's position.
bool readExactly(std::FILE* file, std::uint8_t* out, std::size_t size);
bool seekTo(std::FILE* file, std::int64_t offset);
