// The preferences reader: the input as ~/.zorvatrc, then the record written out.
#include <memory>

#include "config/preferences.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    text += '\0';  // fmemopen needs a buffer of at least one byte
    FILE* in = fmemopen(text.data(), size ? size : 1, "r");
    require(in != nullptr, "fmemopen");
    auto fresh = std::make_unique<FreshWorkbench>();
    Preferences& p = fresh->wb.prefs;
    read_preferences(in, p, fresh->wb.out);
    fclose(in);
    for (const char* s : {p.graph_output_format, p.graph_output_options, p.gnuplot_geometry,
                          p.print_command, p.tex_command, p.dviview_command, p.dviprint_command,
                          p.tex_preamble, p.tex_graphmacrol, p.tex_graphmacror})
        require(memchr(s, 0, TEXT_SIZE) != nullptr, "string terminated");
    char* written = nullptr;
    size_t written_size = 0;
    FILE* out = open_memstream(&written, &written_size);
    require(write_preferences(out, p) == 0, "write");
    fclose(out);
    free(written);
    return 0;
}
