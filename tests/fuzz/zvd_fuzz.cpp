// The .zvd reader: the input loaded as a command-line file, then appended onto
// itself; whatever was read must save and load back as the same variables.
#include <memory>

#include "data/zvd_file.h"
#include "fuzz_support.h"

namespace {

void same_variables(const Dataset& a, const Dataset& b) {
    require(a.variable_count == b.variable_count, "round trip: variable count");
    for (int v = 0; v < a.variable_count; v++) {
        require(strcmp(a.variables[v].name, b.variables[v].name) == 0, "round trip: name");
        require(a.variables[v].count == b.variables[v].count, "round trip: count");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string path = write_scratch("in.zvd", data, size);
    auto loaded = std::make_unique<FreshWorkbench>();
    Workbench& wb = loaded->wb;
    if (load_from_argument(wb, loaded->host, path.c_str())) {
        check_dataset(wb);
        std::string saved = scratch_path("out.zvd");
        char line1[TEXT_SIZE], line2[TEXT_SIZE];
        require(write_dataset_file(wb, saved.c_str(), line1, line2) == 0, "save");
        auto again = std::make_unique<FreshWorkbench>();
        require(load_from_argument(again->wb, again->host, saved.c_str()), "reload");
        same_variables(wb.data, again->wb.data);
    }
    loaded->dialogs.file = path;
    append_command(wb, loaded->host);
    check_dataset(wb);
    return 0;
}
