// The batch parser: the input as a script, parsed and checked against the command
// table. Nothing is run: a fuzzed script could name any file.
#include <vector>

#include "fuzz_support.h"
#include "script/script_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    text += '\0';
    FILE* script = fmemopen(text.data(), size ? size : 1, "r");
    FILE* err = fopen("/dev/null", "w");
    require(script && err, "streams");
    ParsedScript parsed;
    parse_script("fuzz.zb", script, err, parsed);
    fclose(script);
    fclose(err);
    return 0;
}
