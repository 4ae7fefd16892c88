#include "Loading.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "BlockPages.h"
#include "ReadOnlyFile.h"

namespace viewer {

namespace {

// One call of the reader asks for at most this much, and a stop is seen
// between two calls: at 10 MB/s, the slowest of disks, within 100 ms.
constexpr std::size_t kReadStep = 1u << 20;

// Whole MiB, rounded up, with a comma between each three digits.
std::string MiB(std::uint32_t bytes) {
  std::string digits = std::to_string((std::uint64_t{bytes} + (1u << 20) - 1) >> 20);
  for (auto at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, 1, ',');
  return digits;
}

// The block, read piece by piece: each thread takes the next piece not yet
// taken and reads it straight into its place, so the pieces go in the
// file's order and the threads share the work however fast each one runs.
// Nothing here throws to its caller: a failed read is kept, stops the
// reading, and is thrown by the thread that made the block.
class PieceReading {
 public:
  PieceReading(const FileReader& file, std::uint8_t* block, std::uint32_t size)
      : file_(file),
        block_(block),
        size_(size),
        pieces_(static_cast<std::uint32_t>((std::uint64_t{size} + kReadPiece - 1) / kReadPiece)),
        got_(pieces_, 0),
        done_(pieces_, false) {}

  std::uint32_t Pieces() const { return pieces_; }
  std::uint32_t Length(std::uint32_t piece) const {
    return std::min(kReadPiece, size_ - piece * kReadPiece);
  }

  // A helper thread's work: pieces until none is left or the reading stops.
  void ReadPieces() noexcept {
    while (!stopped_.load(std::memory_order_relaxed) && ReadNextPiece()) {
    }
  }

  // Until piece is read, this thread reads pieces too. Returns the bytes of
  // the file in it, or nothing once the reading has stopped.
  std::optional<std::uint32_t> WaitFor(std::uint32_t piece) {
    while (!stopped_.load(std::memory_order_relaxed)) {
      {
        const std::lock_guard lock(mutex_);
        if (done_[piece]) return got_[piece];
      }
      if (ReadNextPiece()) continue;
      // Every piece is taken; the one wanted is on another thread.
      std::unique_lock lock(mutex_);
      pieceRead_.wait(lock, [&] { return done_[piece] || stopped_.load(); });
      if (done_[piece]) return got_[piece];
    }
    return std::nullopt;
  }

  void Stop() {
    const std::lock_guard lock(mutex_);
    stopped_ = true;
    pieceRead_.notify_all();
  }

  void ThrowAnyFailure() const {
    if (failure_) std::rethrow_exception(failure_);
  }

 private:
  bool ReadNextPiece() noexcept {
    const std::uint32_t piece = next_.fetch_add(1, std::memory_order_relaxed);
    if (piece >= pieces_) return false;
    try {
      ReadPiece(piece);
    } catch (...) {
      const std::lock_guard lock(mutex_);
      if (!failure_) failure_ = std::current_exception();
      stopped_ = true;
      pieceRead_.notify_all();
    }
    return true;
  }

  // The file's bytes of the piece, then zeros where the file ended before
  // the piece did.
  void ReadPiece(std::uint32_t piece) {
    const std::uint64_t start = std::uint64_t{piece} * kReadPiece;
    const std::uint64_t end = start + Length(piece);
    std::uint64_t at = start;
    while (at < end) {
      if (stopped_.load(std::memory_order_relaxed)) return;
      const std::size_t asked = static_cast<std::size_t>(std::min<std::uint64_t>(kReadStep, end - at));
      MapPagesForWriting(block_ + at, asked);
      const std::size_t got = file_.ReadAt(at, block_ + at, asked);
      if (got == 0) break;  // the file ends here
      at += std::min(got, asked);
    }
    std::memset(block_ + at, 0, static_cast<std::size_t>(end - at));
    const std::lock_guard lock(mutex_);
    got_[piece] = static_cast<std::uint32_t>(at - start);
    done_[piece] = true;
    pieceRead_.notify_all();
  }

  const FileReader& file_;
  std::uint8_t* const block_;
  const std::uint32_t size_;
  const std::uint32_t pieces_;
  std::atomic<std::uint32_t> next_{0};
  std::atomic<bool> stopped_{false};
  std::mutex mutex_;
  std::condition_variable pieceRead_;
  std::vector<std::uint32_t> got_;  // under mutex_, as the rest below
  std::vector<bool> done_;
  std::exception_ptr failure_;
};

// The threads that help the calling thread read: one fewer than the pieces,
// and than the processor runs at once, so a block of one piece is read on
// the calling thread alone. They are stopped and joined on every way out.
class HelperThreads {
 public:
  explicit HelperThreads(PieceReading& reading) : reading_(reading) {
    const unsigned processors = std::max(1u, std::thread::hardware_concurrency());
    const std::uint32_t helpers = std::min<std::uint32_t>(processors, reading.Pieces()) - 1;
    try {
      threads_.reserve(helpers);
      for (std::uint32_t i = 0; i < helpers; ++i) {
        threads_.emplace_back([&reading] { reading.ReadPieces(); });
      }
    } catch (const std::exception&) {
      // Fewer threads than hoped: those there are, and this one, do it all.
    }
  }
  HelperThreads(const HelperThreads&) = delete;
  HelperThreads& operator=(const HelperThreads&) = delete;
  ~HelperThreads() {
    reading_.Stop();
    for (auto& thread : threads_) thread.join();
  }

 private:
  PieceReading& reading_;
  std::vector<std::thread> threads_;
};

}  // namespace

std::uint8_t* AllocateBlock(std::uint32_t size) noexcept {
  return static_cast<std::uint8_t*>(std::malloc(size));
}

void FailToOpen(const std::string& path, const std::string& reason) {
  throw LoadError("Cannot open \"" + path + "\": " + reason);
}

void FailToRead(const std::string& path, const std::string& reason) {
  throw LoadError("Cannot read \"" + path + "\": " + reason);
}

LoadedBlock LoadFile(const std::string& path,
                     const std::function<void(std::uint32_t)>& blockSizeKnown,
                     BlockAllocator allocate, const ReadProgress& progress) {
  const ReadOnlyFile file(path);
  return LoadFrom(file, file.RegularFileLength(), blockSizeKnown, allocate, progress);
}

LoadedBlock LoadFrom(const FileReader& file, std::uint64_t length,
                     const std::function<void(std::uint32_t)>& blockSizeKnown,
                     BlockAllocator allocate, const ReadProgress& progress) {
  const std::uint32_t size = BlockSizeFor(length);
  blockSizeKnown(size);

  DataBlock block(allocate(size));
  if (!block) throw LoadError(kOutOfMemory);
  PieceReading reading(file, block.get(), size);
  {
    const HelperThreads helpers(reading);
    // The progress hears of the pieces in order, up to the first one the
    // file ends in: the bytes read from the file's start.
    std::uint32_t read = 0;
    bool telling = static_cast<bool>(progress);
    for (std::uint32_t piece = 0; piece < reading.Pieces(); ++piece) {
      const std::optional<std::uint32_t> got = reading.WaitFor(piece);
      if (!got) break;
      if (!telling) continue;
      read += *got;
      if (!progress(read, size)) return {};
      telling = *got == reading.Length(piece);
    }
  }
  reading.ThrowAnyFailure();
  return {std::move(block), size};
}

std::string ReadingText(std::uint32_t read, std::uint32_t total) {
  return "Reading " + MiB(read) + " of " + MiB(total) + " MiB";
}

}  // namespace viewer
