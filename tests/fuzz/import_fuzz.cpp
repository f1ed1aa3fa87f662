// The ASCII import: the input imported by columns, and by rows onto a dataset that
// already holds a variable of each layout's first name.
#include <memory>

#include "data/ascii_import.h"
#include "data/data_file.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string path = write_scratch("in.txt", data, size);
    for (bool columns : {true, false}) {
        auto fresh = std::make_unique<FreshWorkbench>();
        Workbench& wb = fresh->wb;
        add_variable(wb.data, columns ? "col0" : "row0", "");
        FILE* f = open_data_file(path.c_str()).release();
        require(f != nullptr, "open");
        if (columns)
            ascii_import_columns(wb, fresh->host, f, path.c_str());
        else
            ascii_import_rows(wb, fresh->host, f, path.c_str());
        check_dataset(wb);
        for (int v = 0; v < wb.data.variable_count; v++)
            for (int w = v + 1; w < wb.data.variable_count; w++)
                require(strcmp(wb.data.variables[v].name, wb.data.variables[w].name) != 0,
                        "imported names unique");
    }
    return 0;
}
