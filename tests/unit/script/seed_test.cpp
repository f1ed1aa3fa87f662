// seed N: the calculator's rand draws the same numbers after the same seed.
#include <gtest/gtest.h>

#include <cstdlib>

#include "script/batch.h"
#include "testutil.h"

namespace {

// Feeds the script to run_batch through an in-memory stream and returns its status. Output and
// messages go to /dev/null, so a test sees just the status and the files a script saves. text is a
// writable copy that has to outlive in.
int run_script(const std::string& script) {
    std::string text = script;
    FILE* in = fmemopen(text.data(), text.size(), "r");
    FILE* out = fopen("/dev/null", "w");
    FILE* err = fopen("/dev/null", "w");
    int status = run_batch("s.zb", in, out, err);
    fclose(in);
    fclose(out);
    fclose(err);
    return status;
}

TEST(SeedCommand, RandDrawsFromTheSeed) {
    std::string dir = make_temp_dir();
    write_file(dir + "/d.zvd", "seed_test\n-999999\nx\n_\n3\n1\n2\n3\n");
    ASSERT_EQ(0, run_script("load " + dir + "/d.zvd\nseed 4000000000\ngenerate r rand\nsave " +
                            dir + "/o.zvd\n"));
    // The transform's own rule: each value is rand() % 1000 / 1000.
    srand(4000000000u);
    std::string want = "r\n_\n3\n";
    for (int k = 0; k < 3; k++) {
        char line[32];
        snprintf(line, sizeof line, "%f\n", (double)((float)(rand() % 1000) / 1000.0f));
        want += line;
    }
    std::string saved = read_file(dir + "/o.zvd");
    EXPECT_NE(std::string::npos, saved.find(want)) << saved;

    // 4294967296 is 2^32, one more than a 32-bit unsigned seed can hold, while the 4000000000
    // above fits although it exceeds a signed int.
    for (const char* bad : {"seed -1\n", "seed 4294967296\n", "seed x\n"})
        EXPECT_EQ(2, run_script(bad)) << bad;
    remove_tree(dir);
}

}  // namespace
