#include "data/csv_export.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

#include "core/busy_scope.h"
#include "data/dataset.h"
#include "workbench/workbench.h"

namespace {

// RFC 4180: a field with a comma, a quote, a line break or blanks at its ends is
// quoted, its quotes doubled.
void add_field(std::string& out, const char* text) {
    size_t n = strlen(text);
    bool quote = n == 0 || strpbrk(text, ",\"\r\n") || text[0] == ' ' || text[n - 1] == ' ';
    if (!quote) {
        out += text;
        return;
    }
    out += '"';
    for (const char* p = text; *p; p++) {
        if (*p == '"') out += '"';
        out += *p;
    }
    out += '"';
}

std::vector<int> chosen(const Workbench& wb, const std::vector<int>& slots) {
    if (!slots.empty()) return slots;
    std::vector<int> all;
    for (int v = 0; v < wb.data.variable_count; v++) all.push_back(v);
    return all;
}

// Written beside the target and renamed over it, so the old file stays whole
// until the new one is; a link or a file that is not regular is refused.
int replace_with(const char* path, const std::string& text) {
    struct stat st;
    if (lstat(path, &st) == 0 && !S_ISREG(st.st_mode)) return EINVAL;
    std::string temp = path;
    size_t slash = temp.rfind('/');
    temp = (slash == std::string::npos ? std::string(".") : temp.substr(0, slash)) +
           "/.zorvat-export-XXXXXX";
    int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return errno;
    bool had = lstat(path, &st) == 0;
    mode_t mask = umask(0);
    umask(mask);
    (void)fchmod(fd, had ? st.st_mode & 07777 : 0666 & ~mask);
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += (size_t)n;
    }
    int error = done == text.size() && fsync(fd) == 0 ? 0 : (errno ? errno : EIO);
    if (close(fd) != 0 && !error) error = errno;
    if (!error && rename(temp.c_str(), path) != 0) error = errno;
    if (error) unlink(temp.c_str());
    return error;
}

}  // namespace

std::string csv_text(const Workbench& wb, const std::vector<int>& slots) {
    const Dataset& d = wb.data;
    std::vector<int> vars = chosen(wb, slots);
    std::string out;
    int rows = 0;
    for (size_t i = 0; i < vars.size(); i++) {
        if (i) out += ',';
        add_field(out, d.variables[vars[i]].name);
        rows = std::max(rows, d.variables[vars[i]].count);
    }
    out += "\n";
    for (int k = 0; k < rows; k++) {
        for (size_t i = 0; i < vars.size(); i++) {
            if (i) out += ',';
            const Variable& var = d.variables[vars[i]];
            if (k >= var.count || is_missing(wb, var.values[k])) continue;
            char number[64];
            // The shortest text that reads back as this float.
            auto end = std::to_chars(number, number + sizeof number, var.values[k]).ptr;
            out.append(number, end);
        }
        out += "\n";
    }
    return out;
}

bool export_csv_file(Workbench& wb, Host& host, const char* path, const std::vector<int>& slots) {
    BusyScope busy(host.state, "Exporting Dataset");
    std::string text = csv_text(wb, slots);
    int error = replace_with(path, text);
    if (error) {
        char reason[TEXT_SIZE];
        snprintf(reason, sizeof reason, "(%s: %s)", path, strerror(error));
        host.dialogs.alert("Could not open requested file for writing", reason, "");
        return false;
    }
    std::vector<int> vars = chosen(wb, slots);
    int rows = 0;
    for (int v : vars) rows = std::max(rows, wb.data.variables[v].count);
    wb.out.print_linef("exprt", "Exported %d variable(s) of %d observation(s) to %s",
                       (int)vars.size(), rows, path);
    return true;
}
