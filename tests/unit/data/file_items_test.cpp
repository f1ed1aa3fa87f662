// The fast readers of data files against the C library's own reading, which is
// the rule they follow: strtof for .zvd values, (float)strtod for imports, isspace
// in the C locale for white space.
#include "data/file_items.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

bool same(float a, float b) { return (std::isnan(a) && std::isnan(b)) || !memcmp(&a, &b, 4); }

// strtof on the item cut as the field of TEXT_SIZE holds it; unreadable for none.
float strtof_rule(const std::string& item, float unreadable) {
    std::string cut = item.substr(0, TEXT_SIZE - 1);
    char* end;
    float v = strtof(cut.c_str(), &end);
    return end == cut.c_str() ? unreadable : v;
}
float atof_rule(const std::string& item) {
    return (float)strtod(item.substr(0, TEXT_SIZE - 1).c_str(), nullptr);
}

TEST(FileItems, SpaceBytesAreTheCLocalesWhiteSpace) {
    std::mt19937 random(3);
    for (int c = 0; c < 256; c++)
        for (int at = 0; at < 8; at++)
            for (int round = 0; round < 4; round++) {
                unsigned char bytes[8];
                for (unsigned char& b : bytes) b = (unsigned char)random();
                bytes[at] = (unsigned char)c;
                uint64_t w;
                memcpy(&w, bytes, 8);
                uint64_t mask = space_bytes(w);
                for (int i = 0; i < 8; i++)
                    ASSERT_EQ(isspace(bytes[i]) != 0, ((mask >> (8 * i + 7)) & 1) != 0)
                        << "byte " << (int)bytes[i] << " at " << i;
            }
}

// Against a reader that walks byte by byte with isspace.
TEST(FileItems, SkippingItemsByWordsMatchesByteByByte) {
    const std::string alphabet = std::string(" \t\n\v\f\ra1.-_\x85\xa0\xff") + '\0';
    std::mt19937 random(17);
    for (int round = 0; round < 3000; round++) {
        std::string text;
        int length = random() % 60;
        for (int i = 0; i < length; i++) text += alphabet[random() % alphabet.size()];
        long n = random() % 12;
        const char* p = text.data();
        const char* end = p + text.size();
        long want_items = 0;
        const char *want_first = nullptr, *want_next = end;
        bool after_space = true;
        for (const char* q = p; q < end; q++) {
            bool space = isspace((unsigned char)*q) != 0;
            if (!space && after_space) {
                if (want_items == n) {
                    want_next = q;
                    break;
                }
                if (!want_first) want_first = q;
                want_items++;
            }
            after_space = space;
        }
        long items;
        const char* first;
        const char* next = skip_items(p, end, n, &items, &first);
        ASSERT_EQ(want_items, items) << round;
        ASSERT_EQ(want_first, first) << round;
        ASSERT_EQ(want_next, next) << round;
    }
}

// Texts of every length around the 64-byte blocks, at every alignment, from an
// alphabet with each kind of space and bytes that only look like one: items
// counted, and the start after the first k found, as byte by byte.
TEST(FileItems, CountingItemStartsMatchesByteByByte) {
    const std::string alphabet = std::string(" \t\n\v\f\ra1.-_\x85\xa0\xff\x08\x0e\x1f!") + '\0';
    std::mt19937 random(29);
    for (int round = 0; round < 4000; round++) {
        std::string text(200, 'x');
        for (char& c : text) c = alphabet[random() % alphabet.size()];
        if (round % 4 == 0) text.assign(200, round % 8 ? 'a' : ' ');  // one long item, or none
        size_t from = random() % 8, length = random() % 192;
        const char* p = text.data() + from;
        bool before_space = random() % 2;
        long want = 0;
        bool after_space = before_space;
        for (size_t k = 0; k < length; k++) {
            bool space = isspace((unsigned char)p[k]) != 0;
            want += !space && after_space;
            after_space = space;
        }
        ASSERT_EQ(want, count_item_starts(p, p + length, before_space))
            << "round " << round << ", " << length << " bytes";
        // The start of the item after the first k, found byte by byte.
        long k = random() % (want + 2);
        const char* want_at = p + length;
        long seen = 0;
        after_space = before_space;
        for (size_t i = 0; i < length; i++) {
            bool space = isspace((unsigned char)p[i]) != 0;
            if (!space && after_space && seen++ == k) {
                want_at = p + i;
                break;
            }
            after_space = space;
        }
        ASSERT_EQ(want_at - p, item_start_after(p, p + length, before_space, k) - p)
            << "round " << round << ", item " << k;
    }
}

// Items written with blanks between them.
std::vector<std::string> words(const char* text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

std::vector<std::string> items_to_read() {
    std::vector<std::string> items = words(
        "0 -0 1 -1 .5 -.5 5. 0.1 -999999.000000 0.000000 3.4028235e38 3.4028236e38 1e39 -1e39 "
        "1e-39 1e-46 1.17549435e-38 16777216 16777217 16777218 16777219 16777217.0000000001 "
        "16777216.9999999999 33554435 9007199254740993 9999999999999999999 "
        "12345678901234567890 0.30000001192092895508 +1 +.5 0x10 0x1p-2 1,5 1e 1e+ 1.5e3 "
        "-2.5E-3 inf -inf infinity nan -nan nan(12) . - --1 1- 1..2 abc _");
    // a NUL inside, and items longer than the field
    items.push_back(std::string("1") + '\0' + "2");
    items.push_back("5" + std::string(2000, '0'));
    items.push_back("0." + std::string(1500, '0') + "1");
    items.push_back(std::string(1022, '0') + "17");
    items.push_back("1" + std::string(30, '0') + ".5");
    std::mt19937 random(5);
    for (int i = 0; i < 20000; i++) {
        std::string s = random() % 2 ? "-" : "";
        int digits = 1 + random() % 21, point = random() % (digits + 1);
        for (int k = 0; k < digits; k++) {
            if (k == point && random() % 4) s += '.';
            s += (char)('0' + (k == 0 && random() % 3 ? 1 + random() % 9 : random() % 10));
        }
        items.push_back(s);
    }
    // decimals of random floats and of their midpoints, at several lengths
    for (int i = 0; i < 5000; i++) {
        uint32_t bits = random() & 0x7fffffff;
        float f;
        memcpy(&f, &bits, 4);
        if (!std::isfinite(f)) continue;
        double mid = ((double)f + (double)std::nextafter(f, INFINITY)) / 2;
        char text[64];
        snprintf(text, sizeof text, "%.*g", 6 + (int)(random() % 14), random() % 2 ? mid : f);
        items.push_back(text);
        snprintf(text, sizeof text, "%.6f", (double)f);
        items.push_back(text);
    }
    return items;
}

TEST(FileItems, ValuesAreReadAsStrtofReadsThem) {
    for (const std::string& item : items_to_read()) {
        float want = strtof_rule(item, -999999);
        float got = read_f_item(item.data(), item.size(), -999999);
        ASSERT_TRUE(same(want, got)) << '"' << item.substr(0, 40) << "\" " << want << " " << got;
    }
}

TEST(FileItems, ImportItemsAreReadAsAtofReadsThem) {
    for (const std::string& item : items_to_read()) {
        float want = atof_rule(item);
        float got = read_atof_item(item.data(), item.size());
        ASSERT_TRUE(same(want, got)) << '"' << item.substr(0, 40) << "\" " << want << " " << got;
    }
}

// The items of a text, each after a random run of white space, read in pieces cut
// at random (inside items too) as the load cuts its window: every value is
// strtof's, whether read on the fast path or passed to the caller's reader, and
// nothing is read past the text (it ends its own allocation). A count short of
// the items stops the reading there.
TEST(FileItems, ItemsInPiecesAreReadAsStrtofReadsThem) {
    std::vector<std::string> items = items_to_read();
    std::mt19937 random(41);
    std::string joined;
    std::vector<float> want;
    for (const std::string& item : items) {
        if (item.find('\0') != std::string::npos) continue;  // a NUL is an item's byte, not its end
        joined += std::string(1 + random() % 3, " \n\t\r\v\f"[random() % 6]) + item;
        want.push_back(strtof_rule(item, -999999));
    }
    std::vector<char> text(joined.begin(), joined.end());
    const char* begin = text.data();
    const char* end = begin + text.size();
    auto other = [&](const char* item) {
        const char* stop = item;
        while (stop < end && !isspace((unsigned char)*stop)) stop++;
        return read_f_item(item, stop - item, -999999);
    };
    auto starts_before = [&](const char* at) { return count_item_starts(begin, at, true); };
    std::vector<float> got(want.size() + 1, 12345.0f);
    for (const char* p = begin; p < end;) {
        const char* to = std::min(end, p + 1 + random() % 3000);
        bool before_space = p == begin || isspace((unsigned char)p[-1]);
        long first = starts_before(p), items_here = starts_before(to) - first;
        ASSERT_EQ(items_here, read_float_items(p, to, before_space, end, got.data() + first,
                                               items_here + 5, other));
        p = to;
    }
    EXPECT_EQ(12345.0f, got.back());  // nothing past the last item
    got.pop_back();
    for (size_t k = 0; k < want.size(); k++)
        ASSERT_TRUE(same(want[k], got[k])) << k << ": " << want[k] << " " << got[k];

    std::fill(got.begin(), got.end(), 12345.0f);
    long short_count = (long)want.size() - 3;
    EXPECT_EQ(short_count, read_float_items(begin, end, true, end, got.data(), short_count, other));
    EXPECT_TRUE(same(want[short_count - 1], got[short_count - 1]));
    EXPECT_EQ(12345.0f, got[short_count]);
}

// The three rounding paths of a plain decimal, and a double on a float midpoint
// that must not decide by itself.
TEST(FileItems, PlainDecimalsRoundOnce) {
    EXPECT_EQ(16777218.0f, read_f_item("16777217.0000000001", 19, 0));
    EXPECT_EQ(16777216.0f, read_f_item("16777216.9999999999", 19, 0));
    EXPECT_EQ(16777216.0f, read_f_item("16777217", 8, 0));              // ties to even
    EXPECT_EQ(16777216.0f, read_atof_item("16777217.0000000001", 19));  // via double: the rule
}

}  // namespace

// A run of bytes that the window must hold whole widens it from heap memory past
// the size where it becomes a mapping of its own, and on as a mapping, with every
// byte kept where the kept pointer says.
TEST(FileItems, AWindowWidenedPastTheMappedSizeKeepsItsBytes) {
    std::string text(5u << 20, ' ');
    for (size_t k = 0; k < text.size(); k++) text[k] = (char)('a' + (k * 7919) % 26);
    FILE* f = tmpfile();
    ASSERT_NE(nullptr, f);
    ASSERT_EQ(text.size(), fwrite(text.data(), 1, text.size(), f));
    rewind(f);
    ChunkedFile window(f, 64u << 10);
    const char* keep = window.begin();
    int refills = 0;
    while (window.refill(keep)) refills++;
    // The first fills the 64 KiB; then the window doubles, 128 KiB .. 8 MiB, seven
    // times before the 5 MiB are all in.
    EXPECT_EQ(8, refills);
    EXPECT_TRUE(window.at_eof());
    EXPECT_FALSE(window.failed());
    EXPECT_EQ(window.begin(), keep);
    ASSERT_EQ(text.size(), (size_t)(window.end() - window.begin()));
    EXPECT_EQ(0, memcmp(text.data(), window.begin(), text.size()));
    fclose(f);
}
