/*
 * Runs the preferences' commands on log files: one prints a file as it is, the other typesets a
 * TeX log and shows or prints the result. Typesetting makes a private directory, puts a finished
 * copy of the log in it, runs one command line there and clears the directory again. Whatever else
 * the commands leave behind is moved to the current directory before the private one goes.
 */
#include "output/typeset.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/file_ptr.h"
#include "core/files.h"
#include "workbench/workbench.h"
#include "output/shell.h"

namespace {

const char* const TEMPORARIES[] = {"zorvat_temp.tex", "zorvat_temp.log", "zorvat_temp.dvi"};

bool is_temporary(const char* name) {
    for (const char* t : TEMPORARIES)
        if (strcmp(name, t) == 0) return true;
    return false;
}

// Copies the TeX log and the ending that makes it a whole document. Returns 0 when
// the log cannot be read; 1 when the copy cannot be written; 2 on success.
int copy_with_bye(const char* from, const std::string& to) {
    int error = 0;
    FilePtr in = open_regular_file(from, &error);
    if (!in) return 0;
    FilePtr out(fopen(to.c_str(), "wb"));
    if (!out) return 1;
    char buffer[8192];
    size_t n;
    bool ok = true;
    while ((n = fread(buffer, 1, sizeof buffer, in.get())) > 0)
        if (fwrite(buffer, 1, n, out.get()) != n) ok = false;
    // The stream's error state has to be read before in.reset() closes the file.
    bool read_ok = !ferror(in.get());
    in.reset();
    if (fputs("\n\n\\bye", out.get()) == EOF) ok = false;
    // fclose writes out what is still buffered, so a full disk may show only here. release() gives
    // up the pointer first, which keeps FilePtr from closing the file a second time.
    if (fclose(out.release()) != 0) ok = false;
    // A failed read is reported ahead of a failed write, so the result is 0 even when ok is false
    // as well.
    if (!read_ok) return 0;
    return ok ? 2 : 1;
}

bool copy_file(const std::string& from, const std::string& to) {
    FilePtr in(fopen(from.c_str(), "rb"));
    if (!in) return false;
    FilePtr out(fopen(to.c_str(), "wb"));
    if (!out) return false;
    char buffer[8192];
    size_t n;
    bool ok = true;
    while ((n = fread(buffer, 1, sizeof buffer, in.get())) > 0)
        if (fwrite(buffer, 1, n, out.get()) != n) ok = false;
    if (ferror(in.get())) ok = false;
    in.reset();
    if (fclose(out.release()) != 0) ok = false;
    return ok;
}

// Empties and removes the private directory. What the commands made there besides
// the three temporaries (dvips, unless set up to print, writes zorvat_temp.ps)
// goes to the current directory, where a user expects it.
void clear_directory(Host& host, const std::string& dir) {
    if (DIR* d = opendir(dir.c_str())) {
        while (struct dirent* entry = readdir(d)) {
            const char* name = entry->d_name;
            if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0) continue;
            std::string path = dir + "/" + name;
            struct stat st;
            if (lstat(path.c_str(), &st) != 0) continue;
            if (S_ISREG(st.st_mode) && !is_temporary(name)) {
                // A rename would replace a FIFO or a device of that name.
                struct stat there;
                bool blocked = stat(name, &there) == 0 && !S_ISREG(there.st_mode);
                // rename cannot move a file between file systems and fails with EXDEV, which is
                // common when the temporary directory has its own. The contents are then copied,
                // and the unlink below removes the original.
                bool kept = !blocked && (rename(path.c_str(), name) == 0 ||
                                         (errno == EXDEV && copy_file(path, name)));
                if (!kept)
                    host.dialogs.warn("Sorry, could not move a file made by the TeX commands", name,
                                      "into the current directory");
            }
            // After a successful rename there is nothing left at this path and the call just
            // fails; a temporary or a copied file is removed here.
            unlink(path.c_str());
        }
        closedir(d);
    }
    rmdir(dir.c_str());
}

std::string make_private_directory() {
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zorvat-tex-XXXXXX";
    // mkdtemp replaces the six X characters in place and creates the directory for its owner
    // alone, so pattern then holds the real name. The empty string returned on failure is what
    // typeset_tex_log tests.
    if (!mkdtemp(pattern.data())) return "";
    return pattern;
}

// TeX, the viewer and dvips look for graph files named in the log relative to the
// current directory, as if they ran there.
std::string tex_inputs() {
    char cwd[TEXT_SIZE];
    const char* old = getenv("TEXINPUTS");
    std::string value = "TEXINPUTS=.:";
    // A colon separates the entries of TEXINPUTS, so a directory with one in its name would be
    // split in two and is left out. From /home/u, with the variable unset, the value is
    // "TEXINPUTS=.:/home/u:".
    if (getcwd(cwd, sizeof cwd) && !strchr(cwd, ':')) value += std::string(cwd) + ":";
    if (old) value += old;  // unset: the trailing colon keeps the default path
    return value;
}

}  // namespace

void print_text_file(Workbench& wb, Host& host, const char* file_name) {
    host.state.show_status("Printing File");
    char quoted[TEXT_SIZE], line[TEXT_SIZE];
    // snprintf returns the length it needed, so a result of at least the buffer's size means the
    // line was cut. A cut command is reported, not run.
    if (!shell_quote(file_name, quoted, sizeof quoted) ||
        snprintf(line, sizeof line, "%s %s", wb.prefs.print_command, quoted) >= (int)sizeof line)
        host.dialogs.alert("The following system call failed:", "(the command line is too long)",
                           "");
    else
        run_shell_command(host, line);
    host.state.show_status("Ready");
}

int typeset_tex_log(Workbench& wb, Host& host, const char* file_name, const char* second_command) {
    host.state.show_status("Preview a TeXLog file ...");
    int ran = 0;
    char line[TEXT_SIZE];
    std::string dir = make_private_directory();
    if (snprintf(line, sizeof line,
                 "%s zorvat_temp.tex ; %s zorvat_temp.dvi ; rm zorvat_temp.tex ; rm "
                 "zorvat_temp.log ; rm zorvat_temp.dvi ",
                 wb.prefs.tex_command, second_command) >= (int)sizeof line) {
        host.dialogs.alert("The following system call failed:", "(the command line is too long)",
                           "");
    } else if (dir.empty()) {
        host.dialogs.alert("Sorry, could not create a temporary directory for TeX", "", "");
    } else {
        switch (copy_with_bye(file_name, dir + "/zorvat_temp.tex")) {
            case 0:
                host.dialogs.alert("Sorry, could not read the TeX log file", file_name, "");
                break;
            case 1:
                host.dialogs.alert("Sorry, could not write the temporary TeX file",
                                   (dir + "/zorvat_temp.tex").c_str(), "");
                break;
            default: {
                std::string inputs = tex_inputs();
                // The array holds only a pointer into inputs, so the string has to live until the
                // command has returned.
                const char* env[] = {inputs.c_str(), nullptr};
                run_shell_command_in(host, line, dir.c_str(), env);
                ran = 1;
                break;
            }
        }
    }
    // The directory exists even when the command line was too long or the copy failed, so it is
    // cleared on every path.
    if (!dir.empty()) clear_directory(host, dir);
    host.state.show_status("Configuring TeXLog");
    return ran;
}
