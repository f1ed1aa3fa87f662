/*
 * Quotes text as one shell word and runs command lines through /bin/sh. A run builds the child's
 * environment, changes the parent's signal handling, spawns and waits, then puts the signal state
 * back before the status goes up. A failed start and exit status 127 also raise an alert through
 * the host; the caller gets the status either way.
 */
#include "output/shell.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

int shell_quote(const char* text, char* out, size_t size) {
    size_t n = 0;
    auto put = [&](const char* s) {
        size_t len = strlen(s);
        // The >= keeps a byte free for the closing NUL: a'b becomes the eight characters 'a'\''b'
        // and needs a size of 9.
        if (n + len >= size) return false;
        memcpy(out + n, s, len);
        n += len;
        return true;
    };
    bool fits = size > 0 && put("'");
    for (const char* p = text; fits && *p; p++) {
        char one[2] = {*p, '\0'};
        fits = put(*p == '\'' ? "'\\''" : one);
    }
    fits = fits && put("'");
    if (size > 0) out[fits ? n : 0] = '\0';
    return fits ? 1 : 0;
}

namespace {

// The environment of the child: ours, with the entries of env replacing those of
// the same name.
std::vector<std::string> child_environment(const char* const* env) {
    std::vector<std::string> result;
    for (char** e = environ; *e; e++) {
        bool replaced = false;
        for (const char* const* x = env; x && *x; x++) {
            const char* eq = strchr(*x, '=');
            // The name is compared together with its "=", so "A=1" replaces "A=0" but leaves
            // "AB=0" alone.
            size_t name = eq ? (size_t)(eq - *x) + 1 : strlen(*x);
            if (strncmp(*e, *x, name) == 0) replaced = true;
        }
        if (!replaced) result.push_back(*e);
    }
    for (const char* const* x = env; x && *x; x++) result.push_back(*x);
    return result;
}

// Spawns sh -c as system() does: the program ignores the terminal's interrupt
// and quit while it waits, the child gets them back, and SIGCHLD stays blocked so
// that no handler elsewhere reaps the child before we do.
int spawn_and_wait(const char* command_line, const char* directory, const char* const* env) {
    std::vector<std::string> environment = child_environment(env);
    std::vector<char*> envp;
    // These pointers reach into the strings of environment, which must stay alive and unchanged
    // until the spawn.
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);

    struct sigaction ignore = {}, old_int, old_quit;
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &old_int);
    sigaction(SIGQUIT, &ignore, &old_quit);
    sigset_t block, old_mask;
    sigemptyset(&block);
    sigaddset(&block, SIGCHLD);
    sigprocmask(SIG_BLOCK, &block, &old_mask);

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Ignored signals stay ignored across exec and the mask is inherited, so the child is given
    // default SIGINT and SIGQUIT and the mask from before SIGCHLD was blocked.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGQUIT);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setsigmask(&attr, &old_mask);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (directory) posix_spawn_file_actions_addchdir_np(&actions, directory);

    char sh[] = "sh", dash_c[] = "-c";
    std::string line = command_line;
    char* argv[] = {sh, dash_c, line.data(), nullptr};
    pid_t pid;
    int result = -1;
    if (posix_spawn(&pid, "/bin/sh", &actions, &attr, argv, envp.data()) == 0) {
        int status;
        pid_t got;
        // A handler for another signal can interrupt the wait; giving up on EINTR would leave the
        // child unreaped.
        while ((got = waitpid(pid, &status, 0)) == -1 && errno == EINTR) {
        }
        // A command killed by signal 9 yields 137; result keeps its -1 when the spawn or the wait
        // fails.
        if (got == pid) result = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);

    sigaction(SIGINT, &old_int, nullptr);
    sigaction(SIGQUIT, &old_quit, nullptr);
    sigprocmask(SIG_SETMASK, &old_mask, nullptr);
    return result;
}

}  // namespace

int run_shell_command_in(Host& host, const char* command_line, const char* directory,
                         const char* const* env) {
    int status = spawn_and_wait(command_line, directory, env);
    // A command that itself exits with 127 raises the alert too, as the status alone cannot tell
    // the cases apart.
    if (status == -1 || status == 127)
        host.dialogs.alert("The following system call failed:", command_line, "");
    return status;
}

int run_shell_command(Host& host, const char* command_line) {
    return run_shell_command_in(host, command_line, nullptr, nullptr);
}
