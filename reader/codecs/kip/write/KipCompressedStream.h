// Compression inside the process: a write stream whose bytes reach another stream as a gzip file
// (deflate, through zlib) or as a ".Z" file (LZW), so that the image writers, which write to a
// stream, write compressed files without an outside program or a second file.
#pragma once

#include <cstdio>

// A stream that compresses what is written to it into `destination` (kKipCompressGzip or
// kKipCompressZ, KipWrite.h), or null when it cannot be made. Closing it writes the end of the
// compressed data; its fclose fails when any write to the destination failed. The destination
// stays open and is not flushed.
std::FILE* kp_openCompressedStream(std::FILE* destination, int compression) noexcept;
