// The worker reads strangers' documents, so it does not do so as root: a worker started by
// root loads what it needs from the program's own tree first (the profile, the module,
// possibly in folders only root may enter), then becomes an unprivileged user with no
// supplementary groups and no way back, before it reads a byte of the job.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

#include "host/job/job_runner.hpp"

namespace app {

// The user a worker started by root runs as: lp, or nobody where there is no lp.
struct WorkerUser {
    std::string name;
    uid_t uid;
    gid_t gid;
};
std::optional<WorkerUser> unprivilegedWorkerUser();

// Gives up root for `user`: supplementary groups, group, then user, each checked, and
// checked again afterwards (root cannot be regained). False with `error` set otherwise.
bool becomeUser(const WorkerUser& user, std::string* error);

// Prepares `runner` (its profile) and loads the module, then, when running as root, gives
// the job's document on standard input (a spooled file) to the unprivileged worker user and
// becomes that user. The job's report when any of that fails.
std::optional<host::JobReport> prepareWorker(host::JobRunner& runner);

}  // namespace app
