// The memory of a block about to be read into.
#pragma once

#include <cstddef>
#include <cstdint>

namespace viewer {

// Asks the system to map the pages that lie wholly within [start, start +
// size) at once, ready to be written, before a read fills them. A fresh
// block's pages are otherwise mapped one by one, each at the fault that the
// read's copy takes on it, and those faults, not the copy, cost most of a
// load from memory. Pages it does not map, or a system that cannot do it,
// are faulted in by the read as before: nothing fails here, and the
// content is unchanged.
void MapPagesForWriting(std::uint8_t* start, std::size_t size) noexcept;

}  // namespace viewer
