// Shared pieces of the fuzz targets: a file in memory-backed storage that each input is
// written to before a reader opens it by path, and a message handler that answers every box
// at once so that no input can wait for a person.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz_support {

// Answers every message box with Ok (No for a question). The line each box writes to
// standard error stays; run the targets with -close_fd_mask=2 to drop it.
void SilenceMessages();

// A private folder under $VARONEL_FUZZ_SCRATCH, else /dev/shm (or /tmp when there is none),
// removed at a normal exit. One per process.
const std::string& ScratchFolder();

// Writes the bytes to folder/relative, replacing what was there; relative may name one
// subfolder, which is created. Returns the full path.
std::string WriteInput(const std::string& relative, const std::uint8_t* data, std::size_t size);

// Reads the first and the last byte of a block, so that AddressSanitizer reports a block
// shorter than size; the returned value only keeps the reads from being optimised away.
std::uint32_t TouchEnds(const std::uint8_t* bytes, std::size_t size);

}  // namespace fuzz_support
