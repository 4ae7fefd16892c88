// Files of any size and content, loaded as the viewer loads them: the block
// has the size rule's size, holds the file's bytes and zeros after them, and
// a refused block gives "Out of memory" with nothing left open.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "FuzzInput.h"
#include "Loading.h"
#include "TempDir.h"

namespace {

std::uint8_t* Refuse(std::uint32_t) noexcept { return nullptr; }

std::size_t OpenDescriptors() {
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                                std::filesystem::directory_iterator()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t length) {
  static testing_support::TempDir dir;
  FuzzInput in(bytes, length);
  const auto refuse = in.Take<std::uint8_t>() == 0xA5;
  // Sizes up to 1 MiB, the input's bytes repeated to fill them.
  const std::size_t size = in.Take<std::uint32_t>() % (1u << 20);
  std::vector<std::uint8_t> content(size);
  for (std::size_t i = 0; i < size; ++i) {
    content[i] = in.restSize() ? in.rest()[i % in.restSize()] : static_cast<std::uint8_t>(i);
  }
  const std::string path = dir.Write("fuzz.bin", content);
  const std::size_t openBefore = OpenDescriptors();

  std::uint32_t reported = 0;
  const auto sizeKnown = [&](std::uint32_t n) { reported = n; };
  if (refuse) {
    try {
      viewer::LoadFile(path, sizeKnown, Refuse);
      std::abort();
    } catch (const viewer::LoadError& e) {
      if (std::strcmp(e.what(), viewer::kOutOfMemory) != 0) std::abort();
    }
  } else {
    const viewer::LoadedBlock loaded = viewer::LoadFile(path, sizeKnown);
    if (loaded.size != viewer::BlockSizeFor(size) || reported != loaded.size) std::abort();
    if (!std::equal(content.begin(), content.end(), loaded.data.get())) std::abort();
    if (!std::all_of(loaded.data.get() + size, loaded.data.get() + loaded.size,
                     [](std::uint8_t b) { return b == 0; })) {
      std::abort();
    }
  }
  if (reported != viewer::BlockSizeFor(size) || OpenDescriptors() != openBefore) std::abort();
  return 0;
}
