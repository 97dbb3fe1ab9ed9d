#include "tests/cups/private_cupsd.hpp"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include "tests/support/cli_runner.hpp"
#include "tests/support/loopback_server.hpp"
#include "tests/support/shell_command.hpp"

namespace testing_support {

namespace {

namespace fs = std::filesystem;

constexpr const char* kSystemServerBin = "/usr/lib/cups";
constexpr const char* kCupsd = "/usr/sbin/cupsd";
constexpr int kCommandSeconds = 60;
constexpr auto kStartLimit = std::chrono::seconds(20);
constexpr auto kStopLimit = std::chrono::seconds(10);

constexpr fs::perms kEveryoneReads = fs::perms::owner_all | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read |
                                     fs::perms::others_exec;

// This build's filters, staged with the module and the bundled profiles as an installed
// pinprint lays them out (lib/pinprint/, share/pinprint/profiles/), since cupsd runs the
// filters as lp, who may not enter the build tree (a clone in a folder only its owner may
// enter). The copies find the module and the profiles beside them, as installed filters do.
void stageFilters(const fs::path& stage) {
    const fs::path lib = stage / "lib/pinprint";
    const fs::path profiles = stage / "share/pinprint/profiles";
    fs::create_directories(lib);
    fs::create_directories(profiles);
    const fs::path built = fs::path(PINPRINT_BINARY_DIR) / "bin";
    for (const char* file :
         {"rastertopinprint", "texttopinprint", "pdftopinprint", "libpinprint_driver.so"}) {
        if (fs::exists(built / file)) fs::copy_file(built / file, lib / file);
    }
    fs::copy(fs::path(PINPRINT_BINARY_DIR) / "share/pinprint/profiles", profiles,
             fs::copy_options::recursive);
    for (const fs::path& folder :
         {stage, stage / "lib", lib, stage / "share", stage / "share/pinprint", profiles}) {
        fs::permissions(folder, kEveryoneReads);
    }
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(stage)) {
        if (entry.is_regular_file()) {
            fs::permissions(entry.path(), fs::perms::others_read | fs::perms::group_read,
                            fs::perm_options::add);
        }
    }
}

// ServerBin: the system's folders linked whole, and filter/ a folder of links to the
// system's filters and to this build's staged ones.
void layOutServerBin(const fs::path& bin, const fs::path& stage) {
    fs::create_directories(bin / "filter");
    for (const fs::directory_entry& entry : fs::directory_iterator(kSystemServerBin)) {
        const std::string name = entry.path().filename();
        if (name == "filter") continue;
        fs::create_directory_symlink(entry.path(), bin / name);
    }
    // This build's filters, also where an installed pinprint put its own among the system's.
    for (const char* ours : {"rastertopinprint", "texttopinprint", "pdftopinprint"}) {
        const fs::path staged = stage / "lib/pinprint" / ours;
        if (fs::exists(staged)) fs::create_symlink(staged, bin / "filter" / ours);
    }
    for (const fs::directory_entry& entry :
         fs::directory_iterator(fs::path(kSystemServerBin) / "filter")) {
        const fs::path link = bin / "filter" / entry.path().filename();
        if (!fs::is_symlink(link)) fs::create_symlink(entry.path(), link);
    }
}

void writeConfiguration(const fs::path& folder, int port) {
    std::ofstream(folder / "cupsd.conf")
        << "LogLevel debug\n"
        << "MaxLogSize 0\n"
        << "Listen 127.0.0.1:" << port << "\n"
        << "Browsing Off\n"
        << "WebInterface No\n"
        << "DefaultAuthType None\n"
        << "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
        << "<Policy default>\n  <Limit All>\n    Order deny,allow\n    Allow all\n"
        << "  </Limit>\n</Policy>\n";
    std::ofstream files(folder / "cups-files.conf");
    files << "FileDevice Yes\n"
          << "Sandboxing Relaxed\n"
          << "ServerRoot " << folder.string() << "\n"
          << "StateDir " << (folder / "state").string() << "\n"
          << "CacheDir " << (folder / "cache").string() << "\n"
          << "DataDir /usr/share/cups\n"
          << "ServerBin " << (folder / "bin").string() << "\n"
          << "RequestRoot " << (folder / "spool").string() << "\n"
          << "TempDir " << (folder / "spool/temp").string() << "\n"
          << "AccessLog " << (folder / "log/access_log").string() << "\n"
          << "ErrorLog " << (folder / "log/error_log").string() << "\n"
          << "PageLog " << (folder / "log/page_log").string() << "\n"
          << "Printcap " << (folder / "printcap").string() << "\n";
    // As root the server runs filters as lp; as anyone else, as that user, whom it has to
    // be told of.
    if (::geteuid() != 0) {
        const passwd* user = ::getpwuid(::geteuid());
        const group* primary = ::getgrgid(::getegid());
        if (user != nullptr) files << "User " << user->pw_name << "\n";
        if (primary != nullptr) {
            files << "Group " << primary->gr_name << "\n";
            files << "SystemGroup " << primary->gr_name << "\n";
        }
    }
}

}  // namespace

std::unique_ptr<PrivateCupsd> PrivateCupsd::start(const std::string& folderName,
                                                  std::string* error) {
    std::unique_ptr<PrivateCupsd> server(new PrivateCupsd);
    const fs::path folder = folderName;
    fs::remove_all(folder);
    for (const char* sub : {"state", "cache", "spool/temp", "log", "ppd"}) {
        fs::create_directories(folder / sub);
    }
    // The filters run as lp when the server runs as root: they read the PPD and the job
    // files from here.
    fs::permissions(folder, kEveryoneReads);
    // The device files lie beside the server's folder; lp must pass through to both.
    fs::permissions(folder.parent_path(), fs::perms::others_exec | fs::perms::group_exec,
                    fs::perm_options::add);
    stageFilters(folder / "stage");
    layOutServerBin(folder / "bin", folder / "stage");
    const int port = freeLoopbackPort();
    if (port == 0) {
        *error = "no free loopback port";
        return nullptr;
    }
    writeConfiguration(folder, port);
    server->folder_ = folder.string();
    server->server_ = "127.0.0.1:" + std::to_string(port);

    const std::string log = (folder / "log/cupsd.out").string();
    const std::string conf = (folder / "cupsd.conf").string();
    const std::string files = (folder / "cups-files.conf").string();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(out, STDERR_FILENO);
        ::setpgid(0, 0);
        ::execl(kCupsd, "cupsd", "-f", "-c", conf.c_str(), "-s", files.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    server->pid_ = pid;
    switch (waitUntilListening(pid, port, kStartLimit)) {
        case ServerStart::listening:
            return server;
        case ServerStart::ended:
            server->pid_ = -1;
            *error = "cupsd ended at start: " + readFile(log) + server->errorLog();
            return nullptr;
        case ServerStart::timedOut:
            *error = "cupsd did not listen on " + server->server_ + " within 20 s";
            return nullptr;
    }
    return nullptr;
}

PrivateCupsd::~PrivateCupsd() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    if (!reapWithin(pid_, kStopLimit)) killAndReap(pid_);
}

int PrivateCupsd::run(const std::string& command, std::string* output) const {
    const std::string line = "CUPS_SERVER=" + server_ + " timeout " +
                             std::to_string(kCommandSeconds) + " " + command + " 2>&1";
    output->clear();
    return runCapturingOutput(line, output);
}

bool PrivateCupsd::addQueue(const std::string& name, const std::string& ppd,
                            const std::string& device, std::string* output) const {
    // A failing job is aborted rather than stopping the queue, so that the test sees it end.
    return run("lpadmin -p " + name + " -E -v file://" + device + " -P " + ppd +
                   " -o printer-error-policy=abort-job",
               output) == 0 &&
           run("cupsenable " + name, output) == 0 && run("cupsaccept " + name, output) == 0;
}

int PrivateCupsd::print(const std::string& queue, const std::string& file,
                        const std::string& options, std::string* output) const {
    if (run("lp -d " + queue + " " + options + " " + file, output) != 0) return 0;
    std::smatch match;
    const std::regex id(queue + "-([0-9]+)");
    if (!std::regex_search(*output, match, id)) return 0;
    return std::stoi(match[1]);
}

bool PrivateCupsd::waitForJob(int job, std::chrono::seconds limit) const {
    const std::string tag = "[Job " + std::to_string(job) + "] ";
    const std::string completed = tag + "Job completed.";
    // A job that a filter failed is stopped and stays queued: it will not complete.
    const std::string stopped = tag + "Job stopped";
    const std::string name = "-" + std::to_string(job) + " ";
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        const std::string log = errorLog();
        if (log.find(completed) != std::string::npos) return true;
        if (log.find(stopped) != std::string::npos) return false;
        std::string pending;
        run("lpstat -W not-completed -o", &pending);
        if (pending.find(name) == std::string::npos) {
            return errorLog().find(completed) != std::string::npos;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

std::string PrivateCupsd::errorLog() const {
    return readFile(folder_ + "/log/error_log");
}

}  // namespace testing_support
