// A file that closes itself on every way out of the function that opened it.
// Where a write must be known to have reached the disk, release() it and check
// fclose's result by hand.
#pragma once

#include <cstdio>
#include <memory>

struct FileCloser {
    void operator()(FILE* f) const {
        if (f) fclose(f);
    }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;
