#include "Loading.h"

#include <cstring>

#include "ReadOnlyFile.h"

namespace viewer {

namespace {

// Reads from the start until size bytes are in or the file ends; one read
// may return less than asked. A failing read ends it early, unreported.
std::size_t ReadStart(const ReadOnlyFile& file, std::uint8_t* block, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const std::size_t got = file.ReadAt(done, block + done, size - done);
    if (got == 0) break;
    done += got;
  }
  return done;
}

}  // namespace

void FailToOpen(const std::string& path, const std::string& reason) {
  throw LoadError("Cannot open \"" + path + "\": " + reason);
}

LoadedBlock LoadFile(const std::string& path,
                     const std::function<void(std::uint32_t)>& blockSizeKnown,
                     BlockAllocator allocate) {
  const ReadOnlyFile file(path);
  const std::uint32_t size = BlockSizeFor(file.RegularFileLength());
  blockSizeKnown(size);

  DataBlock block(allocate(size));
  if (!block) throw LoadError(kOutOfMemory);
  // The block is written once: the file's bytes, then zeros after them.
  const std::size_t read = ReadStart(file, block.get(), size);
  std::memset(block.get() + read, 0, size - read);
  return {std::move(block), size};
}

}  // namespace viewer
