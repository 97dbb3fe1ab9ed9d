// A private pinprint-app server for one test: a free loopback port, its spool, state, log
// and socket in a fresh folder, which is also the one folder its file devices may be in,
// stopped (and killed if it lingers) when the test ends.
#pragma once

#include <sys/socket.h>
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/cli_runner.hpp"

namespace testing_support {

// Connects `fd` to `address`, sends `request` and reads the whole response (bounded by the
// socket's receive time-out); closes `fd`. Empty if the connection or the send failed.
std::string exchangeWhole(int fd, const sockaddr* address, socklen_t length,
                          const std::string& request);

class AppServer {
  public:
    // Starts the server, with `options` as more "-o" options of `pinprint-app server`, and
    // waits until it answers; check started() before use. Without `namedPaths` the server is
    // not told its spool folder and state file, and finds them itself.
    explicit AppServer(const std::string& name, const std::vector<std::string>& options = {},
                       bool namedPaths = true);
    ~AppServer();
    AppServer(const AppServer&) = delete;
    AppServer& operator=(const AppServer&) = delete;

    bool started() const { return started_; }
    // Asks the server to shut down and waits up to `limit` for it to end, its wait status in
    // `status` if given; false when it is still running then.
    bool stop(std::chrono::milliseconds limit, int* status = nullptr);
    // Starts the server again on the same port, folder, spool and state.
    bool start();
    int port() const { return port_; }
    pid_t pid() const { return pid_; }
    const std::string& folder() const { return folder_; }
    std::string printerUri(const std::string& printer) const;
    std::string log() const;

    // The whole HTTP response to GET `path` on the server's port.
    std::string httpGet(const std::string& path) const;
    // `pinprint-app ARGUMENTS` against this server, bounded in time.
    CommandResult app(const std::string& arguments) const;
    // A shell command line with the server's environment (its socket), bounded in time.
    CommandResult shell(const std::string& command) const;
    // `ipptool ARGUMENTS`, bounded in time.
    CommandResult ipptool(const std::string& arguments) const;
    // Adds a printer: `add NAME --profile PROFILE --device-uri URI`.
    bool addPrinter(const std::string& name, const std::string& profile,
                    const std::string& deviceUri) const;
    // Submits `file` to `printer` with ipptool's Print-Job, its format known by its
    // extension (.pwg, .png, .jpg, .txt, .pdf) unless `format` names it, with ipptool ATTR
    // lines of job attributes (such as "ATTR keyword print-color-mode bi-level"); the job's
    // id, or 0.
    int submit(const std::string& printer, const std::string& file,
               const std::string& jobAttributes = "", const std::string& format = "") const;
    // A job attribute's value (such as job-state-message), as ipptool prints it.
    std::string jobAttribute(const std::string& printer, int id, const std::string& name) const;
    // Waits (bounded) until job `id` of `printer` has reached `state` ("completed",
    // "canceled", "aborted", "processing"); false on timeout.
    bool waitForJob(const std::string& printer, int id, const std::string& state,
                    int seconds = 60) const;

  private:
    std::string folder_;
    std::vector<std::string> options_;
    bool namedPaths_ = true;
    int port_ = 0;
    pid_t pid_ = -1;
    bool started_ = false;
};

// `text` in single quotes, for the shell commands the tests run (paths without quotes).
std::string quoted(const std::string& text);

}  // namespace testing_support
