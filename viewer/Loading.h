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

struct FreeBlock {
  void operator()(std::uint8_t* block) const noexcept { std::free(block); }
};
using DataBlock = std::unique_ptr<std::uint8_t[], FreeBlock>;

// Obtains size bytes that std::free releases, or null when they cannot be
// had. Their content does not matter: the loader writes every byte.
using BlockAllocator = std::uint8_t* (*)(std::uint32_t size);
// Plain heap memory, on the system's small pages. Huge pages made the
// faults cheaper but could stall a load for seconds while the system
// compacted memory to find them; the readers' threads map their parts of
// the block in parallel instead, each step just before reading into it.
std::uint8_t* AllocateBlock(std::uint32_t size) noexcept;

// A file that cannot be loaded; what() is the text to show the user.
class LoadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr const char* kOutOfMemory = "Out of memory";

// Throw the LoadError "Cannot open "<path>": <reason>", for a file that
// cannot be opened or is no regular file, and "Cannot read "<path>":
// <reason>", for a read that fails.
[[noreturn]] void FailToOpen(const std::string& path, const std::string& reason);
[[noreturn]] void FailToRead(const std::string& path, const std::string& reason);

struct LoadedBlock {
  DataBlock data;
  std::uint32_t size = 0;
};

// The block is read in pieces of this size, each by whichever thread takes
// it next, and the progress is told after each: it moves several times a
// second even from a slow disk, and the reports cost nothing beside the
// copying.
inline constexpr std::uint32_t kReadPiece = 4u << 20;

// Told after each piece how many bytes of the file are read so far, from its
// start, and how many the block holds; returns false to stop the load.
using ReadProgress = std::function<bool(std::uint32_t read, std::uint32_t total)>;

// What a load reads: a file's bytes at any position, asked for by several
// threads at once.
class FileReader {
 public:
  virtual ~FileReader() = default;
  // Reads up to size bytes at position into target and returns how many it
  // got: fewer than asked is no failure, and 0 means the file ends at
  // position. A read that fails throws the LoadError of FailToRead.
  virtual std::size_t ReadAt(std::uint64_t position, std::uint8_t* target,
                             std::size_t size) const = 0;
};

// Opens path read-only (regular files only; a FIFO or device never blocks
// it) and loads it with LoadFrom. The file is closed on every way out.
// Throws LoadError naming the file and the reason, or saying kOutOfMemory.
LoadedBlock LoadFile(const std::string& path,
                     const std::function<void(std::uint32_t)>& blockSizeKnown,
                     BlockAllocator allocate = AllocateBlock,
                     const ReadProgress& progress = {});

// Calls blockSizeKnown with the block size for a file of length bytes
// before any memory is taken, then reads the file's start into a new block
// of that size, on as many threads as the processor runs and the pieces
// allow, and zeroes what the file did not fill: a file that ends early (it
// shrank since its length was taken) leaves zeros after its last byte. The
// threads are gone before it returns. When progress asks to stop, the
// block goes and the result holds no data and size 0; a read that fails
// throws its LoadError and leaves no block either.
LoadedBlock LoadFrom(const FileReader& file, std::uint64_t length,
                     const std::function<void(std::uint32_t)>& blockSizeKnown,
                     BlockAllocator allocate = AllocateBlock,
                     const ReadProgress& progress = {});

// What a long read shows: "Reading 312 of 1,024 MiB", both counts rounded up
// to whole MiB.
std::string ReadingText(std::uint32_t read, std::uint32_t total);

}  // namespace viewer
