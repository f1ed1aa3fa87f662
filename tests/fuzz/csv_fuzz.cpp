// The CSV import: the input read with its settings found, and with semicolons,
// decimal commas and a line of names told, onto a dataset that already holds a
// variable named as the first column would be.
#include <memory>

#include "data/csv_import.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string path = write_scratch("in.csv", data, size);
    CsvOptions told{';', true, CSV_HEADER_YES, {"-99"}};
    for (const CsvOptions& options : {CsvOptions{}, told}) {
        auto fresh = std::make_unique<FreshWorkbench>();
        Workbench& wb = fresh->wb;
        add_variable(wb.data, "V1", "");
        import_csv_file(wb, fresh->host, path.c_str(), options);
        check_dataset(wb);
        for (int v = 0; v < wb.data.variable_count; v++) {
            for (const char* p = wb.data.variables[v].label; *p; p++)
                require((unsigned char)*p >= 0x20 && *p != 0x7f, "description printable");
            for (int w = v + 1; w < wb.data.variable_count; w++)
                require(strcmp(wb.data.variables[v].name, wb.data.variables[w].name) != 0,
                        "imported names unique");
        }
    }
    return 0;
}
