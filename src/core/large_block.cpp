#include "core/large_block.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#define LARGE_BLOCK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LARGE_BLOCK_ASAN 1
#endif
#endif
#ifdef LARGE_BLOCK_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace {

size_t page_size() {
    static const size_t size = [] {
        long n = sysconf(_SC_PAGESIZE);
        return n > 0 ? (size_t)n : 4096;
    }();
    return size;
}

size_t round_up(size_t n, size_t to) { return (n + to - 1) / to * to; }

bool huge_pages_wanted() {
    static const bool wanted = [] {
        const char* text = getenv("ZORVAT_HUGE_PAGES");
        return text && strcmp(text, "1") == 0;
    }();
    return wanted;
}

// The mapping's length for bytes: with huge pages, the last one whole when little
// of it is wasted, for the kernel backs only whole aligned 2 MiB with one.
size_t length_for(size_t bytes) {
    size_t pages = round_up(bytes, page_size());
    if (!huge_pages_wanted()) return pages;
    size_t huge = round_up(bytes, HUGE_PAGE_SIZE);
    return huge - bytes <= bytes / 8 ? huge : pages;
}

// The sanitizer sees no allocation here: it is told that the bytes past the
// block's end, up to the mapping's, are not the block's, and that a mapping given
// back is nobody's (a later mapping at the same address starts clean).
void mark_block(void* p, size_t bytes, size_t length) {
#ifdef LARGE_BLOCK_ASAN
    ASAN_UNPOISON_MEMORY_REGION(p, bytes);
    ASAN_POISON_MEMORY_REGION((char*)p + bytes, length - bytes);
#else
    (void)p, (void)bytes, (void)length;
#endif
}

void unmark_block(void* p, size_t length) {
#ifdef LARGE_BLOCK_ASAN
    ASAN_UNPOISON_MEMORY_REGION(p, length);
#else
    (void)p, (void)length;
#endif
}

// Fresh address space of length, with huge pages at a 2 MiB boundary unless there
// is no room for the slack that alignment needs. Null when there is none.
void* reserve(size_t length) {
    const int prot = PROT_READ | PROT_WRITE, flags = MAP_PRIVATE | MAP_ANONYMOUS;
    if (huge_pages_wanted() && length <= SIZE_MAX - HUGE_PAGE_SIZE) {
        size_t wide = length + HUGE_PAGE_SIZE - page_size();
        void* q = mmap(nullptr, wide, prot, flags, -1, 0);
        if (q != MAP_FAILED) {
            uintptr_t at = (uintptr_t)q, aligned = round_up(at, HUGE_PAGE_SIZE);
            if (aligned > at) munmap(q, aligned - at);
            size_t after = (at + wide) - (aligned + length);
            if (after) munmap((void*)(aligned + length), after);
            return (void*)aligned;
        }
    }
    void* q = mmap(nullptr, length, prot, flags, -1, 0);
    return q == MAP_FAILED ? nullptr : q;
}

void want_huge_pages(void* p, size_t length) {
    // Only a hint: a kernel without transparent huge pages, or with them off,
    // refuses it and the block is backed by ordinary pages.
    if (huge_pages_wanted() && length >= HUGE_PAGE_SIZE) (void)madvise(p, length, MADV_HUGEPAGE);
}

}  // namespace

void* map_large_block(size_t bytes, size_t* length) {
    if (bytes == 0 || bytes > SIZE_MAX / 2) return nullptr;
    size_t want = length_for(bytes);
    void* p = reserve(want);
    if (!p) return nullptr;
    want_huge_pages(p, want);
    mark_block(p, bytes, want);
    *length = want;
    return p;
}

void* resize_large_block(void* p, size_t length, size_t bytes, size_t* new_length) {
    if (bytes == 0 || bytes > SIZE_MAX / 2) return nullptr;
    size_t want = length_for(bytes);
    if (want == length) {
        mark_block(p, bytes, want);
        *new_length = want;
        return p;
    }
    if (want < length) {
        // Shrinking in place gives the tail back. Should the kernel refuse (a
        // split mapping may need memory too), the block simply keeps its tail.
        if (mremap(p, length, want, 0) == MAP_FAILED)
            want = length;
        else
            unmark_block((char*)p + want, length - want);
        mark_block(p, bytes, want);
        *new_length = want;
        return p;
    }
    // Growing: in place when the address space after the block is free, else its
    // pages moved, with huge pages to a fresh 2 MiB boundary (a move to any other
    // address would split them).
    void* q = mremap(p, length, want, huge_pages_wanted() ? 0 : MREMAP_MAYMOVE);
    if (q == MAP_FAILED && huge_pages_wanted()) {
        void* to = reserve(want);
        if (!to) return nullptr;
        q = mremap(p, length, want, MREMAP_MAYMOVE | MREMAP_FIXED, to);
        if (q == MAP_FAILED) {
            munmap(to, want);
            return nullptr;
        }
    }
    if (q == MAP_FAILED) return nullptr;
    if (q != p) unmark_block(p, length);
    want_huge_pages(q, want);
    mark_block(q, bytes, want);
    *new_length = want;
    return q;
}

void free_large_block(void* p, size_t length) {
    if (!p) return;
    unmark_block(p, length);
    munmap(p, length);
}

void Block::drop_pages() {
    if (mapped_) (void)madvise(p_, mapped_, MADV_DONTNEED);
}

bool Block::resize(size_t bytes, size_t keep) {
    size_t length = 0;
    if (bytes >= LARGE_BYTES) {
        void* p = mapped_ ? resize_large_block(p_, mapped_, bytes, &length)
                          : map_large_block(bytes, &length);
        if (!p) return false;
        if (!mapped_) {
            if (keep) memcpy(p, p_, keep);
            std::free(p_);
        }
        p_ = p;
        mapped_ = length;
        return true;
    }
    if (mapped_) {
        void* p = std::malloc(bytes);
        if (!p) {
            p = resize_large_block(p_, mapped_, bytes, &length);
            if (!p) return false;
            p_ = p;
            mapped_ = length;
            return true;
        }
        if (keep) memcpy(p, p_, keep);
        free_large_block(p_, mapped_);
        p_ = p;
        mapped_ = 0;
        return true;
    }
    void* p = std::realloc(p_, bytes);
    if (!p) return false;
    p_ = p;
    return true;
}
