#include "config/preferences_commands.h"

#include <cstdlib>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

#include "core/file_ptr.h"
#include "workbench/workbench.h"

bool load_preferences_command(Workbench& wb, Host& host) {
    char path[TEXT_SIZE];
    FilePtr f(preferences_file_path(path) ? fopen(path, "r") : nullptr);
    if (!f) {
        host.dialogs.alert("Very Strange: I can't load your .zorvatrc file!", "", "");
        return false;
    }
    read_preferences(f.get(), wb.prefs, wb.out);
    return true;
}

namespace {

// The file a link points to is the one replaced, so the link stays a link.
void replaced_file(const char* path, char (&target)[2 * TEXT_SIZE]) {
    char* real = realpath(path, nullptr);
    snprintf(target, sizeof target, "%s", real ? real : path);
    free(real);
}

bool write_beside(const char* target, const Preferences& p) {
    char temp[2 * TEXT_SIZE + 8];
    snprintf(temp, sizeof temp, "%s.XXXXXX", target);
    int fd = mkstemp(temp);
    if (fd < 0) return false;
    FILE* f = fdopen(fd, "w");
    if (!f) {
        close(fd);
        unlink(temp);
        return false;
    }
    bool written = write_preferences(f, p) == 0;
    written = fsync(fileno(f)) == 0 && written;
    written = fclose(f) == 0 && written;
    // mkstemp leaves the file readable by its owner only; the old one may have been
    // readable by others and stays so.
    struct stat st;
    if (written && stat(target, &st) == 0) chmod(temp, st.st_mode & 07777);
    if (written && rename(temp, target) == 0) return true;
    unlink(temp);
    return false;
}

}  // namespace

bool save_preferences_command(const Workbench& wb, Host& host) {
    char path[TEXT_SIZE];
    char target[2 * TEXT_SIZE];
    bool saved = false;
    if (preferences_file_path(path)) {
        replaced_file(path, target);
        saved = write_beside(target, wb.prefs);
    }
    if (!saved) host.dialogs.alert("Very Strange: I can't overwrite your .zorvatrc file!", "", "");
    return saved;
}
