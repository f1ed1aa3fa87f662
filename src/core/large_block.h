// Blocks of memory of megabytes straight from the kernel, aligned to 2 MiB: grown
// by moving their pages rather than copying them, given back whole when freed.
// With ZORVAT_HUGE_PAGES=1 they are also marked for transparent huge pages, so
// that one page fault maps 2 MiB instead of 4 KiB. That is not the default: where
// the kernel must first clear or reclaim free 2 MiB blocks for them (a virtual
// machine that hands free memory back to its host, say) a huge page costs more
// to fault than the small pages it replaces. Where huge pages are off or unknown
// the hint is refused and the block works the same.
#pragma once

#include <cstddef>
#include <cstdlib>

inline constexpr size_t HUGE_PAGE_SIZE = size_t(2) << 20;

// A block of at least bytes (more than zero), or null when memory ran out. The
// mapping's length, which free_large_block and resize_large_block need, goes
// into *length: bytes rounded up to the page, or, with huge pages, to the huge
// page when that wastes at most an eighth of the block. Its pages read as zeros until written.
void* map_large_block(size_t bytes, size_t* length);

// The block p of length grown or shrunk to hold bytes, its first min(bytes, old
// bytes) kept; it may move (its pages are moved, not copied). The new length goes
// into *length. Null when memory ran out: p is then as it was.
void* resize_large_block(void* p, size_t length, size_t bytes, size_t* new_length);

void free_large_block(void* p, size_t length);

// Bytes that are heap memory while small and a large block from LARGE_BYTES on,
// moved between the two as they are resized: a variable's values, a file's
// window.
class Block {
public:
    // The size from which a block is mapped: it holds at least one huge page.
    static constexpr size_t LARGE_BYTES = HUGE_PAGE_SIZE;

    Block() = default;
    Block(Block&& other) noexcept : p_(other.p_), mapped_(other.mapped_) {
        other.p_ = nullptr;
        other.mapped_ = 0;
    }
    Block& operator=(Block&& other) noexcept {
        if (this != &other) {
            release();
            p_ = other.p_;
            mapped_ = other.mapped_;
            other.p_ = nullptr;
            other.mapped_ = 0;
        }
        return *this;
    }
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;
    ~Block() { release(); }

    void* get() const { return p_; }
    // True when the block is a mapping of its own rather than heap memory.
    bool mapped() const { return mapped_ != 0; }
    // Room for exactly bytes (more than zero), the first keep of the present ones
    // kept (keep no more than either size). False when memory ran out: nothing
    // changed. A mapping shrunk below LARGE_BYTES goes back to the heap, or, with
    // no heap memory to spare, is cut down in place, so a shrink never fails.
    bool resize(size_t bytes, size_t keep);
    // A mapping's pages given back now, its bytes read as zeros after: many
    // blocks may drop theirs at once on several threads, which a release, one
    // thread at a time in the kernel, could not. Heap memory is left as it is.
    void drop_pages();
    void reset() {
        release();
        p_ = nullptr;
        mapped_ = 0;
    }

private:
    void* p_ = nullptr;
    size_t mapped_ = 0;  // the mapping's length in bytes; 0 for heap memory

    void release() {
        if (mapped_)
            free_large_block(p_, mapped_);
        else
            std::free(p_);
    }
};
