#include "Loading.h"

#include <algorithm>
#include <cstring>

#include "ReadOnlyFile.h"

namespace viewer {

namespace {

// Reads size bytes at position, or fewer where the file ends; one read may
// return less than asked. A failing read ends it early, unreported.
std::size_t ReadFully(const ReadOnlyFile& file, std::uint64_t position, std::uint8_t* target,
                      std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const std::size_t got = file.ReadAt(position + done, target + done, size - done);
    if (got == 0) break;
    done += got;
  }
  return done;
}

// Whole MiB, rounded up, with a comma between each three digits.
std::string MiB(std::uint32_t bytes) {
  std::string digits = std::to_string((std::uint64_t{bytes} + (1u << 20) - 1) >> 20);
  for (auto at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, 1, ',');
  return digits;
}

}  // namespace

void FailToOpen(const std::string& path, const std::string& reason) {
  throw LoadError("Cannot open \"" + path + "\": " + reason);
}

LoadedBlock LoadFile(const std::string& path,
                     const std::function<void(std::uint32_t)>& blockSizeKnown,
                     BlockAllocator allocate, const ReadProgress& progress) {
  const ReadOnlyFile file(path);
  const std::uint32_t size = BlockSizeFor(file.RegularFileLength());
  blockSizeKnown(size);

  DataBlock block(allocate(size));
  if (!block) throw LoadError(kOutOfMemory);
  // The block is written once: the file's bytes, then zeros after them.
  const std::uint32_t piece = progress ? kReadPiece : size;
  std::uint32_t read = 0;
  while (read < size) {
    const std::uint32_t asked = std::min(piece, size - read);
    const auto got = static_cast<std::uint32_t>(ReadFully(file, read, block.get() + read, asked));
    read += got;
    if (progress && !progress(read, size)) return {};
    if (got < asked) break;  // the file ends here
  }
  std::memset(block.get() + read, 0, size - read);
  return {std::move(block), size};
}

std::string ReadingText(std::uint32_t read, std::uint32_t total) {
  return "Reading " + MiB(read) + " of " + MiB(total) + " MiB";
}

}  // namespace viewer
