#include "app/worker/privileges.hpp"

#include <dlfcn.h>
#include <grp.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "host/runtime/module_loader.hpp"

namespace app {

namespace {

std::string failure(const char* step) {
    return std::string("cannot give up root: ") + step + ": " + std::strerror(errno);
}

host::JobReport gaveUp(const std::string& message) {
    host::JobReport report;
    report.outcome.kind = host::JobOutcome::Kind::gaveUp;
    report.outcome.message = message;
    return report;
}

}  // namespace

std::optional<WorkerUser> unprivilegedWorkerUser() {
    for (const char* name : {"lp", "nobody"}) {
        if (const passwd* entry = ::getpwnam(name); entry && entry->pw_uid != 0) {
            return WorkerUser{name, entry->pw_uid, entry->pw_gid};
        }
    }
    return std::nullopt;
}

bool becomeUser(const WorkerUser& user, std::string* error) {
    if (::setgroups(0, nullptr) != 0) return *error = failure("setgroups"), false;
    if (::setgid(user.gid) != 0) return *error = failure("setgid"), false;
    if (::setuid(user.uid) != 0) return *error = failure("setuid"), false;
    // setuid as root sets all three user ids; make sure none of root is left.
    uid_t real, effective, saved;
    gid_t realGroup, effectiveGroup, savedGroup;
    if (::getresuid(&real, &effective, &saved) != 0 ||
        ::getresgid(&realGroup, &effectiveGroup, &savedGroup) != 0 || real != user.uid ||
        effective != user.uid || saved != user.uid || realGroup != user.gid ||
        effectiveGroup != user.gid || savedGroup != user.gid || ::getgroups(0, nullptr) != 0 ||
        ::setuid(0) == 0) {
        *error = "cannot give up root: the process still holds root's ids";
        return false;
    }
    ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0);
    return true;
}

std::optional<host::JobReport> prepareWorker(host::JobRunner& runner) {
    host::JobReport report;
    if (!runner.prepare(&report)) return report;
    if (::geteuid() != 0) return std::nullopt;

    // The module is loaded now, from where root can read it; the runner's own dlopen later
    // finds it already loaded under the same name, which PINPRINT_MODULE pins.
    std::string module = host::defaultModulePath();
    if (module.find('/') == std::string::npos) module = "./" + module;
    if (!::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL)) {
        return gaveUp(std::string("cannot load the driver module: ") + ::dlerror());
    }
    ::setenv("PINPRINT_MODULE", module.c_str(), 1);

    const auto user = unprivilegedWorkerUser();
    if (!user) return gaveUp("cannot give up root: there is no user lp or nobody");
    // The job's document, when the server hands it over as its spooled file, becomes the
    // worker's, so that a reader that opens it again by /proc/self/fd (poppler) may; the
    // spool folder itself stays closed to the worker.
    struct stat document {};
    if (::fstat(STDIN_FILENO, &document) == 0 && S_ISREG(document.st_mode) &&
        document.st_uid == 0 && ::fchown(STDIN_FILENO, user->uid, user->gid) != 0) {
        return gaveUp(failure("the job's document"));
    }
    std::string error;
    if (!becomeUser(*user, &error)) return gaveUp(error);
    return std::nullopt;
}

}  // namespace app
