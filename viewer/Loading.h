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

// With someone to tell, the file is read this much at a time: the progress
// moves several times a second even from a slow disk, and the reports cost
// nothing beside the copying.
inline constexpr std::uint32_t kReadPiece = 4u << 20;

// Told after each piece how many bytes of the block are read so far and how
// many it holds; returns false to stop the load.
using ReadProgress = std::function<bool(std::uint32_t read, std::uint32_t total)>;

// Opens path read-only (regular files only; a FIFO or device never blocks
// it), calls blockSizeKnown with the block size before any memory is taken,
// then reads the file's start into a new block of that size and zeroes what
// the file did not fill. Without progress the file is read in one go; with
// it, in pieces of kReadPiece, and when progress asks to stop, the block
// goes and the result holds no data and size 0. The file is closed on every
// way out. Throws LoadError naming the file and the reason, or saying
// kOutOfMemory.
LoadedBlock LoadFile(const std::string& path,
                     const std::function<void(std::uint32_t)>& blockSizeKnown,
                     BlockAllocator allocate = AllocateBlock,
                     const ReadProgress& progress = {});

// What a long read shows: "Reading 312 of 1,024 MiB", both counts rounded up
// to whole MiB.
std::string ReadingText(std::uint32_t read, std::uint32_t total);

}  // namespace viewer
