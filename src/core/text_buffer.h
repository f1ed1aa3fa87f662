// A caller's buffer of exactly N bytes, for the functions that write text into
// one. The size is part of the type, so an array of another size or a bare
// pointer does not convert; the function cuts its text at out.size() - 1
// characters (1023 for a TEXT_SIZE line).
#pragma once

#include <cstddef>
#include <span>

#include "zorvat.h"

template <std::size_t N>
using TextBuffer = std::span<char, N>;
