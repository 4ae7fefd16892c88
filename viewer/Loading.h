// Reading a file the user picked into the block the viewer draws from.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace viewer {

// The block is never smaller than this, whatever the file's size.
inline constexpr std::uint32_t kMinimumBlockSize = 0x40000;

// Nor larger than the 32-bit offsets reach: a file of 4 GiB or more is
// loaded as its first 0xFFFFFFFF bytes.
inline constexpr std::uint32_t kMaximumBlockSize = 0xFFFFFFFF;

// The file's length, at most the maximum and at least the minimum.
constexpr std::uint32_t BlockSizeFor(std::uint64_t fileLength) {
  if (fileLength > kMaximumBlockSize) return kMaximumBlockSize;
  const auto size = static_cast<std::uint32_t>(fileLength);
  return size < kMinimumBlockSize ? kMinimumBlockSize : size;
}

// One step of the coarse scroll bar is 256 bytes of the block.
constexpr std::int32_t CoarseMaximumFor(std::uint32_t blockSize) {
  return static_cast<std::int32_t>(blockSize >> 8);
}

struct FreeBlock {
  void operator()(std::uint8_t* block) const noexcept { std::free(block); }
};
using DataBlock = std::unique_ptr<std::uint8_t[], FreeBlock>;

// Obtains size bytes that std::free releases, or null when they cannot be
// had. Their content does not matter: the loader writes every byte.
using BlockAllocator = std::uint8_t* (*)(std::uint32_t size);
std::uint8_t* AllocateBlock(std::uint32_t size) noexcept;

// A file that cannot be loaded; what() is the text to show the user.
class LoadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr const char* kOutOfMemory = "Out of memory";

struct LoadedBlock {
  DataBlock data;
  std::uint32_t size = 0;
};

// Opens path read-only (regular files only; a FIFO or device never blocks
// it), calls blockSizeKnown with the block size before any memory is taken,
// then reads the file's start into a new block of that size and zeroes what
// the file did not fill. The file is closed on every way out. Throws
// LoadError naming the file and the reason, or saying kOutOfMemory.
LoadedBlock LoadFile(const std::string& path,
                     const std::function<void(std::uint32_t)>& blockSizeKnown,
                     BlockAllocator allocate = AllocateBlock);

}  // namespace viewer
