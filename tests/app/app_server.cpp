/*
 * Runs the server program as a child process in a scratch folder of its own and drives it through
 * shell commands, ipptool and plain HTTP. Construction picks a free loopback port and starts the
 * server. The command helpers funnel into one shell call that points the tool at the same folder,
 * which is how they reach this server and no other. Jobs are submitted and queried by writing
 * small ipptool test files into that folder and matching the printed output with regular
 * expressions. Destruction ends the process first and deletes the folder last.
 */
#include "tests/app/app_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <thread>
#include <vector>

#include "tests/support/loopback_server.hpp"
#include "tests/support/shell_command.hpp"

extern char** environ;

namespace testing_support {

namespace {

// The start limit bounds each wait for the port to open. The stop limit serves the destructor
// alone, since stop() takes its limit from the caller. The command limit covers both shell
// commands and each wait for HTTP data.
constexpr auto kStartLimit = std::chrono::seconds(20);
constexpr auto kStopLimit = std::chrono::seconds(10);
constexpr int kCommandSeconds = 60;

}  // namespace

// Single quotes keep spaces and characters such as $ literal for the shell. Nothing inside is
// escaped, so the text must not contain a single quote itself.
std::string quoted(const std::string& text) {
    return "'" + text + "'";
}

// The folder's name is kept short: the server's socket, FOLDER/pinprint-app.sock, must fit
// the 108 bytes of a socket address, or it is made at the name cut short, outside it.
AppServer::AppServer(const std::string& name, const std::vector<std::string>& options,
                     bool namedPaths)
    : folder_(scratchDirectory("app-" + name.substr(0, 32))),
      options_(options),
      namedPaths_(namedPaths) {
    // The port has to be known before start(), which puts it on the command line. It is kept for
    // the object's life, so a later start() listens at the same address. A failed start does not
    // throw here; started_ stays false.
    port_ = freeLoopbackPort();
    start();
}

// Can be called again after stop(): port, folder and options are unchanged, so the new process
// finds the files the previous one left. It overwrites pid_, so a running server must be stopped
// first or it can no longer be reaped.
bool AppServer::start() {
    started_ = false;
    // SNAP_COMMON gives the server and every sub-command a socket and configuration of
    // this folder's own, so that servers of tests running at once never meet.
    const std::vector<std::string> environment = {
        "SNAP_COMMON=" + folder_, "HOME=" + folder_, "TMPDIR=" + folder_,
        std::string("PINPRINT_MODULE=") + PINPRINT_MODULE_PATH};
    // The order matters: the erase below removes entries by position, so new options belong after
    // the state file pair.
    std::vector<std::string> arguments = {PINPRINT_APP_PATH,
                                          "server",
                                          "-o",
                                          "server-port=" + std::to_string(port_),
                                          "-o",
                                          "spool-directory=" + folder_ + "/spool",
                                          "-o",
                                          "state-file=" + folder_ + "/state",
                                          "-o",
                                          "log-file=" + folder_ + "/log",
                                          "-o",
                                          "log-level=info",
                                          "-o",
                                          "file-device-folder=" + folder_};
    // Indexes 4 to 7 are the "-o" and value pairs of the spool directory and the state file.
    // Without them the server chooses those places itself; the port at 2 and 3 and the log file
    // from 8 on remain.
    if (!namedPaths_) arguments.erase(arguments.begin() + 4, arguments.begin() + 8);
    for (const std::string& option : options_) arguments.insert(arguments.end(), {"-o", option});
    std::vector<std::string> variables(environment);
    for (char** entry = environ; *entry; ++entry) {
        const std::string variable = *entry;
        // rfind(prefix, 0) gives 0 only when the entry begins with the prefix, so a nonzero result
        // means "does not". Entries that pass all three tests are inherited; the others would
        // compete with the folder's own values.
        if (variable.rfind("SNAP_COMMON=", 0) && variable.rfind("HOME=", 0) &&
            variable.rfind("TMPDIR=", 0)) {
            variables.push_back(variable);
        }
    }
    // These arrays hold pointers into the strings above, so neither vector of strings may change
    // until the spawn has returned. Both lists must end in a null pointer.
    std::vector<char*> argv, envp;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);
    if (::posix_spawn(&pid_, PINPRINT_APP_PATH, nullptr, nullptr, argv.data(), envp.data()) != 0) {
        // A failed spawn leaves the pid unspecified, and -1 keeps stop() and the destructor from
        // acting on it.
        pid_ = -1;
        return false;
    }
    switch (waitUntilListening(pid_, port_, kStartLimit)) {
        case ServerStart::listening:
            started_ = true;
            break;
        case ServerStart::ended:
            pid_ = -1;
            break;
        // The process may still be running, so pid_ is kept for stop() or the destructor to end
        // it.
        case ServerStart::timedOut:
            break;
    }
    return started_;
}

// With no process it returns true at once and leaves status untouched. When the limit passes it
// returns false and keeps pid_, so the caller can try again and the destructor can still kill the
// process.
bool AppServer::stop(std::chrono::milliseconds limit, int* status) {
    if (pid_ <= 0) return true;
    app("shutdown");
    if (!reapWithin(pid_, limit, status)) return false;
    pid_ = -1;
    return true;
}

AppServer::~AppServer() {
    if (pid_ > 0) {
        app("shutdown");
        // The server notices the request when something next wakes its loop.
        acceptsOnLoopback(port_);
        // Killing is the fallback once the limit has passed, so that no server outlives its test
        // or writes to the folder while it is being removed.
        if (!reapWithin(pid_, kStopLimit)) killAndReap(pid_);
        pid_ = -1;
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

std::string AppServer::printerUri(const std::string& printer) const {
    return "ipp://localhost:" + std::to_string(port_) + "/ipp/print/" + printer;
}

// Takes over fd and closes it on every path. The result is empty if connecting fails or the
// request is not sent whole. Otherwise reading goes on until the peer closes, an error occurs or a
// receive timeout set by the caller expires, so a response may be partial.
std::string exchangeWhole(int fd, const sockaddr* address, socklen_t length,
                          const std::string& request) {
    std::string response;
    // MSG_NOSIGNAL turns a connection closed by the peer into a failed send; the default SIGPIPE
    // would end the test process.
    if (::connect(fd, address, length) == 0 &&
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
            static_cast<ssize_t>(request.size())) {
        char buffer[4096];
        for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) {
            response.append(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    return response;
}

std::string AppServer::httpGet(const std::string& path) const {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port_));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Limits each single recv, not the whole exchange.
    timeval timeout{kCommandSeconds, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    // HTTP/1.0 without keep-alive has the server close the connection after its response, which is
    // what ends the read loop. The status line and headers are part of the returned text.
    const std::string request =
        "GET " + path + " HTTP/1.0\r\nHost: localhost:" + std::to_string(port_) + "\r\n\r\n";
    return exchangeWhole(fd, reinterpret_cast<sockaddr*>(&address), sizeof address, request);
}

// Still readable after stop(), because the folder lasts as long as the object.
std::string AppServer::log() const {
    return readFile(folder_ + "/log");
}

CommandResult AppServer::shell(const std::string& command) const {
    const std::string errPath = folder_ + "/command-stderr";
    // The command goes in unquoted so that the shell splits it into words; callers quote whatever
    // needs it. It should be one simple command, since the variables and the timeout apply only to
    // the first of several. Standard input is empty, so a command that reads it sees the end at
    // once.
    const std::string line = "SNAP_COMMON=" + quoted(folder_) + " HOME=" + quoted(folder_) +
                             " TMPDIR=" + quoted(folder_) + " timeout " +
                             std::to_string(kCommandSeconds) + " " + command + " 2>" +
                             quoted(errPath) + " </dev/null";
    CommandResult result{-1, {}, {}};
    result.exitCode = runCapturingOutput(line, &result.out);
    // Every call reuses this one file, so it is read before another command can overwrite it.
    // Calls on the same object must not overlap.
    result.err = readFile(errPath);
    return result;
}

CommandResult AppServer::app(const std::string& arguments) const {
    return shell(std::string(PINPRINT_APP_PATH) + " " + arguments);
}

CommandResult AppServer::ipptool(const std::string& arguments) const {
    return shell("ipptool " + arguments);
}

// Only the URI is quoted; name and profile must be single shell words.
bool AppServer::addPrinter(const std::string& name, const std::string& profile,
                           const std::string& deviceUri) const {
    return app("add " + name + " --profile " + profile + " --device-uri " + quoted(deviceUri))
               .exitCode == 0;
}

// Returns the new job's id, or 0 if ipptool fails or prints no id. The attributes are pasted
// unchanged into the job group, so they must be ATTR lines in ipptool's syntax. An empty format
// leaves the choice to ipptool's $filetype, which goes by the file's name.
int AppServer::submit(const std::string& printer, const std::string& file,
                      const std::string& jobAttributes, const std::string& format) const {
    // Print-Job as ipptool's own print-job.test sends it, with the job attributes added.
    static int tests = 0;
    // The counter is shared by all servers in the process and gives each submission its own file.
    const std::string test = folder_ + "/print-job-" + std::to_string(++tests) + ".test";
    writeFile(test,
              "{\n NAME \"Print-Job\"\n OPERATION Print-Job\n"
              " GROUP operation-attributes-tag\n"
              " ATTR charset attributes-charset utf-8\n"
              " ATTR naturalLanguage attributes-natural-language en\n"
              " ATTR uri printer-uri $uri\n"
              " ATTR name requesting-user-name $user\n"
              " ATTR mimeMediaType document-format " +
                  (format.empty() ? std::string("$filetype") : format) +
                  "\n"
                  " GROUP job-attributes-tag\n" +
                  jobAttributes +
                  "\n FILE $filename\n STATUS successful-ok\n EXPECT job-id OF-TYPE integer\n}\n");
    const CommandResult result =
        ipptool("-tv -f " + quoted(file) + " " + quoted(printerUri(printer)) + " " + quoted(test));
    std::smatch match;
    // From "job-id (integer) = 12" this captures 12.
    static const std::regex kJobId(R"(job-id \(integer\) = (\d+))");
    if (result.exitCode != 0 || !std::regex_search(result.out, match, kJobId)) return 0;
    return std::stoi(match[1]);
}

std::string AppServer::jobAttribute(const std::string& printer, int id,
                                    const std::string& name) const {
    const std::string test = folder_ + "/get-job-" + std::to_string(id) + ".test";
    writeFile(test,
              "{\n OPERATION Get-Job-Attributes\n GROUP operation-attributes-tag\n"
              " ATTR charset attributes-charset utf-8\n"
              " ATTR naturalLanguage attributes-natural-language en\n"
              " ATTR uri printer-uri $uri\n ATTR integer job-id " +
                  std::to_string(id) +
                  "\n ATTR name requesting-user-name $user\n"
                  " ATTR keyword requested-attributes " +
                  name +
                  "\n"
                  " STATUS successful-ok\n}\n");
    const CommandResult result = ipptool("-tv " + quoted(printerUri(printer)) + " " + quoted(test));
    std::smatch match;
    // The name is followed by its type in parentheses, so "job-state (enum) = completed" yields
    // "completed". The name is used as a pattern, and without a match the result is empty.
    const std::regex value(name + R"( \([^)]*\) = ([^\n]*))");
    return std::regex_search(result.out, match, value) ? match[1].str() : std::string();
}

// Polls the job list until the job shows the state. The deadline is checked only between polls, so
// a slow command can overrun it, and zero seconds returns false without asking.
bool AppServer::waitForJob(const std::string& printer, int id, const std::string& state,
                           int seconds) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    // Anchoring at a line start keeps job 1 from matching the line of job 11, and the closing
    // space keeps a state from matching the beginning of a longer word.
    const std::regex line("(^|\n)" + std::to_string(id) + " +" + state + " ");
    while (std::chrono::steady_clock::now() < deadline) {
        if (std::regex_search(app("jobs -d " + printer).out, line)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

}  // namespace testing_support
