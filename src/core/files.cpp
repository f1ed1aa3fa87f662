#include "core/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

const char* file_error_text(int error) {
    switch (error) {
        case FILE_NOT_REGULAR: return "not a regular file";
        case FILE_TOO_LARGE: return "file too large";
        default: return strerror(error);
    }
}

void file_error_line(const char* path, int error, TextBuffer<TEXT_SIZE> out) {
    if (!*path)
        snprintf(out.data(), out.size(), "(no file name was given)");
    else
        snprintf(out.data(), out.size(), "(%s: %s)", path, file_error_text(error));
}

namespace {

// What a name that exists stands for, following links; 0 when it may be opened
// as a regular file, else the reason. A missing file gives ENOENT.
int regular_or_missing(const char* path, struct stat* st) {
    if (stat(path, st) != 0) return errno;
    if (S_ISDIR(st->st_mode)) return EISDIR;
    return S_ISREG(st->st_mode) ? 0 : FILE_NOT_REGULAR;
}

// The open descriptor is what counts: the name may have been swapped since the
// stat that let it be opened.
int check_opened(int fd, long long max_size) {
    struct stat st;
    if (fstat(fd, &st) != 0) return errno;
    if (S_ISDIR(st.st_mode)) return EISDIR;
    if (!S_ISREG(st.st_mode)) return FILE_NOT_REGULAR;
    if (max_size >= 0 && st.st_size > max_size) return FILE_TOO_LARGE;
    return 0;
}

mode_t created_file_mode() {
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

}  // namespace

FilePtr open_regular_file(const char* path, int* error, long long max_size) {
    struct stat st;
    // A device or a FIFO is not even opened: opening one can wait, or act.
    int e = regular_or_missing(path, &st);
    if (e != 0) {
        *error = e;
        return nullptr;
    }
    // Without O_NONBLOCK a FIFO put in its place since would block the open.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        *error = errno;
        return nullptr;
    }
    if ((e = check_opened(fd, max_size)) != 0) {
        close(fd);
        *error = e;
        return nullptr;
    }
    // Reads of a regular file never block; the flag only mattered for the open.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FilePtr f(fdopen(fd, "r"));
    if (!f) {
        *error = errno;
        close(fd);
    }
    return f;
}

FilePtr open_append_file(const char* path, int* error) {
    struct stat st;
    int e = regular_or_missing(path, &st);
    if (e != 0 && e != ENOENT) {
        *error = e;
        return nullptr;
    }
    int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        *error = errno;
        return nullptr;
    }
    if ((e = check_opened(fd, -1)) != 0) {
        close(fd);
        *error = e;
        return nullptr;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FilePtr f(fdopen(fd, "a"));
    if (!f) {
        *error = errno;
        close(fd);
    }
    return f;
}

namespace {

// Where a replace really goes: through a symbolic link to the file it names.
std::string replace_target(const char* path) {
    struct stat st;
    if (lstat(path, &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* real = realpath(path, nullptr)) {
            std::string target = real;
            free(real);
            return target;
        }
    }
    return path;
}

// Writes the contents through fd from its present offset, leaving the offset at
// their end. False with *err set when they did not all reach the file.
bool write_contents(int fd, const FileContents& contents, int* err) {
    int copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    FILE* f = copy >= 0 ? fdopen(copy, "w") : nullptr;
    if (!f) {
        *err = errno;
        if (copy >= 0) close(copy);
        return false;
    }
    errno = 0;
    bool ok = contents(f);
    int error = errno;
    if (ok && (fflush(f) != 0 || ferror(f))) {
        ok = false;
        error = errno;
    }
    if (fclose(f) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (!ok) *err = error ? error : EIO;
    return ok;
}

// False with errno set when not all of text reached the file.
bool write_all_at(int fd, const std::string& text, off_t offset) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = pwrite(fd, text.data() + done, text.size() - done, offset + (off_t)done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        done += (size_t)n;
    }
    return true;
}

bool read_all(int fd, std::string& out) {
    char chunk[65536];
    for (;;) {
        ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        out.append(chunk, (size_t)n);
    }
}

std::string directory_of(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// So that the new name survives a crash as well as the new data. Best effort: a
// directory that cannot be synced has still been renamed in.
void sync_directory(const std::string& dir) {
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)fsync(fd);
    close(fd);
}

// The new file cannot be made beside the target, or not as the old one.
const ReplaceStatus NO_TEMPORARY = REPLACE_NO_TEMPORARY;

// Links an anonymous file under a fresh temporary name in dir.
bool link_under_temporary_name(const char* proc_path, const std::string& dir, std::string* temp) {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    for (int attempt = 0; attempt < 100; attempt++) {
        char name[64];
        snprintf(name, sizeof name, "/.zorvat-save-%d-%ld-%d", (int)getpid(), (long)now.tv_nsec,
                 attempt);
        *temp = dir + name;
        if (linkat(AT_FDCWD, proc_path, AT_FDCWD, temp->c_str(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno != EEXIST) return false;
    }
    return false;
}

// Writes the new file beside the target and renames it over it, so the target is
// whole at every moment. With anonymous, the new file is made with O_TMPFILE and
// has no name until it is complete, so a process killed while writing leaves
// nothing behind; without (or where the filesystem or /proc cannot do it), it is
// a named temporary from the start. old is the target's state, null for a new file.
ReplaceResult write_replacing(const std::string& target, const FileContents& contents,
                              const struct stat* old, bool anonymous) {
    std::string dir = directory_of(target);
    std::string temp;
    int fd = anonymous ? open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600) : -1;
    if (fd < 0) {
        anonymous = false;
        temp = dir + "/.zorvat-save-XXXXXX";
        fd = mkostemp(temp.data(), O_CLOEXEC);
        if (fd < 0) return {NO_TEMPORARY, errno};
    }
    auto discard = [&] {
        close(fd);
        if (!temp.empty()) unlink(temp.c_str());
    };

    // The old file's owner and group, then its permissions (a change of owner clears
    // the set-id bits); a file we cannot give them to would change hands, so only a
    // write in place will do.
    struct stat made;
    if (old && fstat(fd, &made) == 0 &&
        (made.st_uid != old->st_uid || made.st_gid != old->st_gid) &&
        fchown(fd, old->st_uid, old->st_gid) != 0) {
        int error = errno;
        discard();
        return {NO_TEMPORARY, error};
    }
    (void)fchmod(fd, old ? old->st_mode & 07777 : created_file_mode());

    int err = 0;
    if (!write_contents(fd, contents, &err) || fsync(fd) != 0) {
        if (!err) err = errno;
        discard();
        return {REPLACE_FAILED, err};
    }
    if (anonymous) {
        char proc_path[64];
        snprintf(proc_path, sizeof proc_path, "/proc/self/fd/%d", fd);
        // A new file takes its name at once; an existing one is replaced by a rename,
        // which needs a name for the moment between.
        if (!old && linkat(AT_FDCWD, proc_path, AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            close(fd);
            sync_directory(dir);
            return {};
        }
        if (!link_under_temporary_name(proc_path, dir, &temp)) {
            close(fd);
            return write_replacing(target, contents, old, false);
        }
    }
    if (close(fd) != 0) {
        int error = errno;
        unlink(temp.c_str());
        return {REPLACE_FAILED, error};
    }
    if (rename(temp.c_str(), target.c_str()) != 0) {
        int error = errno;
        unlink(temp.c_str());
        return {REPLACE_FAILED, error};
    }
    sync_directory(dir);
    return {};
}

// Rewrites the target through its own inode, so its other links, its owner and
// its group stay. The old contents are held in memory first and written back if
// any write fails.
ReplaceResult write_in_place(const std::string& target, const FileContents& contents) {
    int fd = open(target.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return {REPLACE_REFUSED, errno};
    std::string old;
    // Without a copy of the old contents a failed write could not be undone.
    int e = check_opened(fd, -1);
    if (e == 0 && !read_all(fd, old)) e = errno;
    if (e == 0 && lseek(fd, 0, SEEK_SET) != 0) e = errno;
    if (e != 0) {
        close(fd);
        return {REPLACE_REFUSED, e};
    }
    int err = 0;
    if (write_contents(fd, contents, &err)) {
        off_t length = lseek(fd, 0, SEEK_CUR);
        if (length >= 0 && ftruncate(fd, length) == 0 && fsync(fd) == 0) {
            if (close(fd) == 0) return {};
            return {REPLACE_FAILED, errno};
        }
        err = errno;
    }
    // The old contents fit where they stood before.
    bool restored =
        write_all_at(fd, old, 0) && ftruncate(fd, (off_t)old.size()) == 0 && fsync(fd) == 0;
    close(fd);
    return {restored ? REPLACE_FAILED : REPLACE_DAMAGED, err};
}

}  // namespace

int replace_refusal(const char* path) {
    std::string target = replace_target(path);
    struct stat st;
    int e = regular_or_missing(target.c_str(), &st);
    if (e == ENOENT) return 0;
    if (e == 0 && access(target.c_str(), W_OK) != 0) return errno;
    return e;
}

ReplaceResult replace_file(const char* path, const FileContents& contents) {
    std::string target = replace_target(path);
    struct stat st;
    int e = regular_or_missing(target.c_str(), &st);
    bool exists = e == 0;
    // A rename would replace a device or a FIFO, and writing one may block or act.
    if (e != 0 && e != ENOENT) return {REPLACE_REFUSED, e};
    // A file the user may not write is not replaced either.
    if (exists && access(target.c_str(), W_OK) != 0) return {REPLACE_REFUSED, errno};

    // A new name would leave the file's other links with the old data.
    ReplaceResult r = exists && st.st_nlink > 1
                          ? ReplaceResult{NO_TEMPORARY, 0}
                          : write_replacing(target, contents, exists ? &st : nullptr, true);
    if (r.status == NO_TEMPORARY)
        r = exists ? write_in_place(target, contents) : ReplaceResult{REPLACE_REFUSED, r.error};
    return r;
}

ReplaceResult replace_file(const char* path, std::string_view contents) {
    return replace_file(path, [contents](FILE* f) {
        return fwrite(contents.data(), 1, contents.size(), f) == contents.size();
    });
}

void replace_error_line(const char* path, const ReplaceResult& r, TextBuffer<TEXT_SIZE> out) {
    const char* why = file_error_text(r.error);
    switch (r.status) {
        case REPLACE_DONE: out[0] = '\0'; break;
        case REPLACE_REFUSED:
        case REPLACE_NO_TEMPORARY: snprintf(out.data(), out.size(), "(%s: %s)", path, why); break;
        case REPLACE_FAILED:
            snprintf(out.data(), out.size(), "(%s: writing failed: %s)", path, why);
            break;
        case REPLACE_DAMAGED:
            snprintf(out.data(), out.size(),
                     "(%s: writing failed: %s; its old contents could not be put back)", path, why);
            break;
    }
}
