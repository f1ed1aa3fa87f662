// A script run through batch mode in-process, its standard output and standard
// error caught.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "script/batch.h"

struct BatchRun {
    int status;
    std::string out, err;
};

// Runs the script read from in under the given name; closes in.
inline BatchRun run_batch_stream(const char* name, FILE* in) {
    char *out_buf = nullptr, *err_buf = nullptr;
    size_t out_size = 0, err_size = 0;
    FILE* out = open_memstream(&out_buf, &out_size);
    FILE* err = open_memstream(&err_buf, &err_size);
    int status = run_batch(name, in, out, err);
    fclose(in);
    fclose(out);
    fclose(err);
    BatchRun r{status, std::string(out_buf, out_size), std::string(err_buf, err_size)};
    free(out_buf);
    free(err_buf);
    return r;
}

inline BatchRun run_batch_text(const std::string& script, const char* name = "s.zb") {
    std::string text = script;
    return run_batch_stream(name, fmemopen(text.data(), text.size(), "r"));
}
