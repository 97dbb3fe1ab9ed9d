// The printer application is secure by default: a private server runs as root, and its
// clients run as root or as nobody, over the domain socket (where the kernel says who is
// asking) or over loopback TCP (where no login is configured). Skipped unless run as root.
#include <cups/cups.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/app_server.hpp"
#include "tests/app/raster_files.hpp"

namespace testing_support {
namespace {

// Serves as user id and as group id alike. The setpriv commands in the tests spell the same 65534
// out as text, so a change here has to be made there too.
constexpr uid_t kNobody = 65534;

// A macro and not a function, because GTEST_SKIP returns from the function it stands in: it has to
// expand in the test body, ahead of the first step that needs root.
#define SKIP_UNLESS_ROOT()                                                               \
    if (::geteuid() != 0) {                                                              \
        GTEST_SKIP() << "needs root: the server runs as root and its clients as nobody"; \
    }

std::string touch(const std::string& path) {
    writeFile(path, "");
    return "file://" + path;
}

// Sends `request` (consumed) as the user `uid`, from a child process, over the server's
// domain socket or its loopback TCP port; the IPP status, or -1 when nothing came back.
int statusAs(uid_t uid, const AppServer& server, bool domainSocket, ipp_t* request,
             const std::string& resource, gid_t gid = kNobody,
             const std::vector<gid_t>& groups = {}) {
    // The answer comes back through a pipe because an exit code carries only 8 bits:
    // IPP_STATUS_ERROR_FORBIDDEN is 0x0401 and would arrive as 1.
    int status[2];
    if (::pipe(status) != 0) return -1;
    // Giving up root cannot be undone in a process, so a child does it and the test itself stays
    // root for the next request.
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(status[0]);
        // The order matters: once setuid has given up root, the process may no longer change its
        // groups. For uid 0 the step is passed over, so gid and groups have no effect then. A
        // failure leaves without writing, which the parent sees as -1.
        if (uid != 0 && (::setgroups(groups.size(), groups.data()) != 0 || ::setgid(gid) != 0 ||
                         ::setuid(uid) != 0)) {
            ::_exit(1);
        }
        // CUPS takes a host that starts with a slash as the path of a domain socket; the port
        // counts only for the TCP address.
        const std::string host =
            domainSocket ? server.folder() + "/pinprint-app.sock" : std::string("127.0.0.1");
        // Never ask for a password on a terminal.
        cupsSetPasswordCB2([](const char*, http_t*, const char*, const char*,
                              void*) -> const char* { return nullptr; },
                           nullptr);
        // Connects in blocking mode and gives up after 30000 ms, so a server that does not answer
        // makes the test fail and not hang here.
        http_t* http = httpConnect2(host.c_str(), server.port(), nullptr, AF_UNSPEC,
                                    HTTP_ENCRYPTION_IF_REQUESTED, 1, 30000, nullptr);
        // Stays -1 when there is no connection, which keeps that case apart from any status of a
        // request that was made.
        int answer = -1;
        if (http) {
            // cupsDoRequest frees the child's copy of the request. The response is dropped at
            // once, as the status is kept by CUPS and read with cupsLastError.
            ippDelete(cupsDoRequest(http, request, resource.c_str()));
            answer = cupsLastError();
        }
        // One int is far below the size a pipe writes in one piece, so the parent gets it whole or
        // not at all. The child then leaves with _exit, which neither runs the exit handlers it
        // inherited nor flushes its copy of the test's buffered output.
        [[maybe_unused]] const ssize_t written = ::write(status[1], &answer, sizeof answer);
        ::_exit(0);
    }
    // The fork gave each process its own copy of the request, so the parent frees its copy as
    // well. Its write end of the pipe must be closed before the read: while it is open, a child
    // that died without writing would leave the read waiting for ever.
    ippDelete(request);
    ::close(status[1]);
    int answer = -1;
    // A child that wrote nothing gives end of file, a read of 0 bytes, and so -1.
    if (child < 0 || ::read(status[0], &answer, sizeof answer) != sizeof answer) answer = -1;
    ::close(status[0]);
    // The guard matters: after a failed fork child is -1, and waitpid(-1) would wait for any child
    // of the test process.
    if (child > 0) ::waitpid(child, nullptr, 0);
    return answer;
}

// The caller owns the request until it hands it to statusAs, which consumes it. The URI inside
// says localhost even when the request travels over the domain socket; the way it travels is
// chosen in statusAs.
ipp_t* systemRequest(ipp_op_t operation, const AppServer& server) {
    ipp_t* request = ippNewRequest(operation);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "system-uri", nullptr,
                 ("ipp://localhost:" + std::to_string(server.port()) + "/ipp/system").c_str());
    // Claimed, never believed over the domain socket.
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, "root");
    return request;
}

// The user is only a claim written into the request, root unless a test says otherwise, so a
// refusal also shows that the claim did not help. Ownership is as for systemRequest.
ipp_t* printerRequest(ipp_op_t operation, const AppServer& server, const std::string& printer,
                      const char* user = "root") {
    ipp_t* request = ippNewRequest(operation);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 server.printerUri(printer).c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, user);
    return request;
}

// The printer is fixed to "lq", so a test that uses this has to add a printer of that name first.
ipp_t* jobRequest(ipp_op_t operation, const AppServer& server, int job, const char* user) {
    ipp_t* request = printerRequest(operation, server, "lq", user);
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", job);
    return request;
}

// One administrative operation that the tests can send many times, as different users and over
// different connections.
struct AdminRequest {
    const char* name;
    // A maker and not a finished request, because statusAs consumes what it is given: each sending
    // needs a new one.
    std::function<ipp_t*(const AppServer&)> make;
    // The HTTP path the request is posted to: /ipp/system for operations on the server,
    // /ipp/print/lq for those on the printer. It has to agree with the URI inside the request.
    std::string resource;
};

// The order of the list is part of its meaning for the pass as root, where the requests may take
// effect: those that name lq come before Delete-Printer. The device is captured by value, so the
// makers do not depend on the caller's string.
std::vector<AdminRequest> administrativeRequests(const std::string& evilDevice) {
    return {
        {"Create-Printer",
         [evilDevice](const AppServer& server) {
             ipp_t* request = systemRequest(IPP_OP_CREATE_PRINTER, server);
             ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "printer-service-type",
                          nullptr, "print");
             ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "smi55357-driver", nullptr,
                          "lq-180");
             ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "smi55357-device-uri", nullptr,
                          evilDevice.c_str());
             // The name is an attribute of the new printer and goes in the printer group, while
             // the driver and the device go in the operation group.
             ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_NAME, "printer-name", nullptr, "evil");
             return request;
         },
         "/ipp/system"},
        {"Set-Printer-Attributes",
         [](const AppServer& server) {
             ipp_t* request = printerRequest(IPP_OP_SET_PRINTER_ATTRIBUTES, server, "lq");
             // "Attic" is the mark the test searches for in the printer's attributes to see
             // whether a refused change was made after all.
             ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_TEXT, "printer-location", nullptr,
                          "Attic");
             return request;
         },
         "/ipp/print/lq"},
        {"Set-System-Attributes",
         [](const AppServer& server) {
             ipp_t* request = systemRequest(IPP_OP_SET_SYSTEM_ATTRIBUTES, server);
             ippAddString(request, IPP_TAG_SYSTEM, IPP_TAG_TEXT, "system-location", nullptr,
                          "Attic");
             return request;
         },
         "/ipp/system"},
        {"Pause-Printer",
         [](const AppServer& server) { return printerRequest(IPP_OP_PAUSE_PRINTER, server, "lq"); },
         "/ipp/print/lq"},
        {"Resume-Printer",
         [](const AppServer& server) {
             return printerRequest(IPP_OP_RESUME_PRINTER, server, "lq");
         },
         "/ipp/print/lq"},
        {"Cancel-Jobs",
         [](const AppServer& server) { return printerRequest(IPP_OP_CANCEL_JOBS, server, "lq"); },
         "/ipp/print/lq"},
        {"Delete-Printer",
         [](const AppServer& server) {
             ipp_t* request = systemRequest(IPP_OP_DELETE_PRINTER, server);
             // The printer is named by number here: 1 is the first one added to a fresh server,
             // which is lq in the test that sends this.
             ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "printer-id", 1);
             return request;
         },
         "/ipp/system"},
        // Last: as root it stops the server.
        {"Shutdown-All-Printers",
         [](const AppServer& server) {
             return systemRequest(IPP_OP_SHUTDOWN_ALL_PRINTERS, server);
         },
         "/ipp/system"},
    };
}

// Sends each operation in the three ways that must be refused, checks that the server is as it
// was, and only then sends them all as root over the socket. The passes cannot change places,
// since the last one may delete the printer and stops the server.
TEST(AppSecurity, AdministrationIsRootsOverTheSocketAndNoOnesOverTcpWithoutALogin) {
    SKIP_UNLESS_ROOT();
    AppServer server("admin");
    ASSERT_TRUE(server.started()) << server.log();
    const std::string device = server.folder() + "/lq.prn";
    ASSERT_TRUE(server.addPrinter("lq", "lq-180", touch(device)));
    // The file exists before it is asked for, so a refused Create-Printer cannot be put down to a
    // missing device.
    const std::string evil = touch(server.folder() + "/evil.prn");

    for (const AdminRequest& r : administrativeRequests(evil)) {
        SCOPED_TRACE(r.name);
        // Over the socket the server knows who asks, so the answer is "forbidden" although the
        // request claims to come from root. Over TCP it cannot know, so the answer is "not
        // authorized".
        EXPECT_EQ(statusAs(kNobody, server, true, r.make(server), r.resource),
                  IPP_STATUS_ERROR_FORBIDDEN);
        EXPECT_EQ(statusAs(kNobody, server, false, r.make(server), r.resource),
                  IPP_STATUS_ERROR_NOT_AUTHORIZED);
        // Being root on the same machine does not help over TCP, as the connection does not carry
        // the uid.
        EXPECT_EQ(statusAs(0, server, false, r.make(server), r.resource),
                  IPP_STATUS_ERROR_NOT_AUTHORIZED);
    }
    // Nothing changed: one printer, where it was, running; printing and status stay open.
    const CommandResult attributes =
        server.ipptool("-tv '" + server.printerUri("lq") + "' get-printer-attributes.test");
    EXPECT_EQ(attributes.out.find("Attic"), std::string::npos);
    EXPECT_EQ(server.app("printers").out, "lq\n");
    const std::string text = server.folder() + "/note.txt";
    writeFile(text, "open to all\n");
    ::chmod(text.c_str(), 0644);
    // Prints as nobody with ipptool, which has to read the file itself; hence the mode 0644 set
    // just before.
    const CommandResult printed =
        server.shell("setpriv --reuid=65534 --regid=65534 --clear-groups ipptool -tf '" + text +
                     "' -d filetype=text/plain '" + server.printerUri("lq") + "' print-job.test");
    EXPECT_EQ(printed.exitCode, 0) << printed.out;
    // Job 1, because nothing was printed before: the refused requests left no job behind.
    EXPECT_TRUE(server.waitForJob("lq", 1, "completed")) << server.log();
    EXPECT_NE(readFile(device).find("open to all"), std::string::npos);

    // Root over the socket is refused none of them.
    for (const AdminRequest& r : administrativeRequests(evil)) {
        SCOPED_TRACE(r.name);
        // Only refusals and a missing answer count as failures here. Another IPP error passes,
        // since the question is who may ask and not whether the operation succeeds in this state.
        const int status = statusAs(0, server, true, r.make(server), r.resource);
        EXPECT_NE(status, IPP_STATUS_ERROR_FORBIDDEN);
        EXPECT_NE(status, IPP_STATUS_ERROR_NOT_AUTHORIZED);
        EXPECT_NE(status, -1);
    }
}

// The admin group's members administer over the socket, by their group or one of their
// supplementary groups; here the group is nobody's own ("nogroup"), named as the admin group.
TEST(AppSecurity, TheAdminGroupsMembersAdministerOverTheSocket) {
    SKIP_UNLESS_ROOT();
    AppServer server("admin-group", {"admin-group=nogroup"});
    ASSERT_TRUE(server.started()) << server.log();
    ASSERT_TRUE(server.addPrinter("lq", "lq-180", touch(server.folder() + "/lq.prn")));
    // The user is nobody in each call and only the groups differ, so a difference in the answers
    // can come from the groups alone.
    const auto pause = [&](gid_t gid, const std::vector<gid_t>& groups) {
        return statusAs(kNobody, server, true, printerRequest(IPP_OP_PAUSE_PRINTER, server, "lq"),
                        "/ipp/print/lq", gid, groups);
    };
    // In turn: the group itself is 65534, allowed; the group is 1 with 65534 among the
    // supplementary ones, allowed; the group is 1 and there are no others, forbidden. The last
    // shows that the uid of nobody gives no rights by itself. The second pause meets a printer
    // already paused and is still answered with OK.
    EXPECT_EQ(pause(kNobody, {}), IPP_STATUS_OK);
    EXPECT_EQ(pause(1, {kNobody}), IPP_STATUS_OK);
    EXPECT_EQ(pause(1, {}), IPP_STATUS_ERROR_FORBIDDEN);
}

// The report's own steps: nobody adds a printer aimed at a root-owned file over loopback TCP
// with pinprint-app, and over the socket; both are refused and the file is untouched.
TEST(AppSecurity, NobodyCannotAimAPrinterAtRootsFile) {
    SKIP_UNLESS_ROOT();
    AppServer server("exploit");
    ASSERT_TRUE(server.started()) << server.log();
    // A copy of the client that nobody may run, wherever the build tree is.
    const std::string bin = scratchDirectory("app-client");
    ::chmod(bin.c_str(), 0755);
    const std::string client = bin + "/pinprint-app";
    std::filesystem::copy_file(PINPRINT_APP_PATH, client);
    ::chmod(client.c_str(), 0755);
    // Owned by root with mode 0600, and with known contents, so that a single byte printed into it
    // would show at the end.
    const std::string secret = server.folder() + "/root-only";
    writeFile(secret, "secret\n");
    ::chmod(secret.c_str(), 0600);

    // As it stands the command reaches the server over its domain socket; with -u and a URI added,
    // the same command goes over loopback TCP.
    const std::string nobody = "setpriv --reuid=65534 --regid=65534 --clear-groups '" + client +
                               "' add evil --profile lq-180 --device-uri 'file://" + secret + "'";
    const CommandResult overTcp = server.shell(
        nobody + " -u ipp://127.0.0.1:" + std::to_string(server.port()) + "/ipp/system");
    EXPECT_NE(overTcp.exitCode, 0);
    // The message is checked besides the exit code, because a client that could not even be
    // started as nobody would fail too.
    EXPECT_NE(overTcp.err.find("over TCP that needs a login"), std::string::npos) << overTcp.err;
    const CommandResult overSocket = server.shell(nobody);
    EXPECT_NE(overSocket.exitCode, 0);
    EXPECT_NE(overSocket.err.find("Create-Printer is for root and the admin group, not nobody"),
              std::string::npos)
        << overSocket.err;
    EXPECT_EQ(server.app("printers").out, "");
    EXPECT_EQ(readFile(secret), "secret\n");
}

TEST(AppSecurity, WebSettingsPagesAreRefusedOverTcpWithoutALogin) {
    SKIP_UNLESS_ROOT();
    AppServer server("web");
    ASSERT_TRUE(server.started()) << server.log();
    ASSERT_TRUE(server.addPrinter("lq", "lq-180", touch(server.folder() + "/lq.prn")));
    // The printer's status page is open to all. It also shows that the web server answers and
    // knows lq, so the refusals below are about the pages asked for.
    EXPECT_NE(server.httpGet("/lq").find("200 OK"), std::string::npos);
    for (const char* page : {"/lq/delete", "/lq/config", "/lq/media", "/addprinter", "/config"}) {
        SCOPED_TRACE(page);
        EXPECT_NE(server.httpGet(page).find("403 Forbidden"), std::string::npos);
    }
}

// With a login service configured, administration over TCP asks for credentials; a
// request without them is not authorized (no PAM login is needed to see that).
TEST(AppSecurity, WithALoginServiceTcpAdministrationAsksForCredentials) {
    SKIP_UNLESS_ROOT();
    // No such service needs to exist: that one is configured is enough to turn the refusal over
    // TCP into a request for credentials.
    AppServer server("login", {"auth-service=pinprint-test-no-such-service"});
    ASSERT_TRUE(server.started()) << server.log();
    ASSERT_TRUE(server.addPrinter("lq", "lq-180", touch(server.folder() + "/lq.prn")));
    // The server asks for credentials (HTTP 401), and the client has none to give.
    EXPECT_EQ(statusAs(kNobody, server, false, printerRequest(IPP_OP_PAUSE_PRINTER, server, "lq"),
                       "/ipp/print/lq"),
              IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED);
    EXPECT_NE(server.httpGet("/lq/config").find("401 Unauthorized"), std::string::npos);
    // So does another user's job.
    const std::string text = server.folder() + "/held.txt";
    writeFile(text, "held\n");
    // Held for good, the job cannot finish and stays a live target for each of the operations
    // below.
    const int job = server.submit("lq", text, "ATTR keyword job-hold-until indefinite");
    ASSERT_GT(job, 0) << server.log();
    for (ipp_op_t operation :
         {IPP_OP_RELEASE_JOB, IPP_OP_CANCEL_JOB, IPP_OP_HOLD_JOB, IPP_OP_CLOSE_JOB}) {
        SCOPED_TRACE(ippOpString(operation));
        EXPECT_EQ(statusAs(kNobody, server, false, jobRequest(operation, server, job, "nobody"),
                           "/ipp/print/lq"),
                  IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED);
    }
    // Neither the release nor the cancel took effect, as either would have moved the job out of
    // this state.
    EXPECT_TRUE(server.waitForJob("lq", job, "pending-held")) << server.log();
    // The socket still honours the peer: nobody is refused there, root is not.
    EXPECT_EQ(statusAs(kNobody, server, true, printerRequest(IPP_OP_PAUSE_PRINTER, server, "lq"),
                       "/ipp/print/lq"),
              IPP_STATUS_ERROR_FORBIDDEN);
    EXPECT_EQ(statusAs(0, server, true, printerRequest(IPP_OP_PAUSE_PRINTER, server, "lq"),
                       "/ipp/print/lq"),
              IPP_STATUS_OK);
}

// Sets up one file or link for each way a path can lead elsewhere, checks that each is refused for
// its own reason, and ends with devices that must still be allowed.
TEST(AppSecurity, FileDevicesOnlyUnderTheFolderAndNeverThroughALinkOrIntoAnothersFile) {
    SKIP_UNLESS_ROOT();
    AppServer server("file-devices");
    ASSERT_TRUE(server.started()) << server.log();
    const std::string folder = server.folder();
    const std::string outside = scratchDirectory("app-outside") + "/target";
    writeFile(outside, "keep\n");
    // A link as the last part of a path; the link "out" below leads through a folder, so that it
    // stands in the middle of one.
    std::filesystem::create_symlink(outside, folder + "/link");
    std::filesystem::create_directory(folder + "/sub");
    std::filesystem::create_symlink(std::filesystem::path(outside).parent_path(), folder + "/out");
    writeFile(folder + "/nobodys", "");
    ::chown((folder + "/nobodys").c_str(), kNobody, kNobody);
    writeFile(folder + "/linked", "");
    // A second name for the same file: "linked" is then an ordinary file by its type, and only its
    // link count of 2 tells it apart.
    std::filesystem::create_hard_link(folder + "/linked", folder + "/linked-too");

    struct Case {
        std::string uri;
        const char* why;
    };
    // Some of these would do no harm if resolved: sub/../lq.prn ends inside the folder and is
    // refused for its form alone. The one with the X guards against comparing mere text: for a
    // folder /t/a, the path /t/aX/lq.prn begins with the same letters but is not below it.
    const Case refused[] = {
        {"file://" + outside, "is not under the file-device-folder"},
        {"file://" + folder + "/../" + std::filesystem::path(outside).filename().string(),
         "not a plain path"},
        {"file://" + folder + "/sub/../lq.prn", "not a plain path"},
        {"file://" + folder + "//lq.prn", "not a plain path"},
        {"file://" + folder + "X/lq.prn", "is not under"},
        {"file://" + folder + "/link", "is a symbolic link"},
        {"file://" + folder + "/out/target", "is a symbolic link"},
        {"file://" + folder + "/nobodys", "a file of another owner"},
        {"file://" + folder + "/linked", "has other names"},
        {"file://" + folder + "/linked/x", "is not a folder"},
        {"file://" + folder + "/missing/x", "No such file"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.uri);
        const CommandResult added =
            server.app("add p --profile lq-180 --device-uri '" + c.uri + "'");
        EXPECT_NE(added.exitCode, 0);
        // The reason has to match as well, or a path refused by the wrong check would hide that
        // its own check no longer works.
        EXPECT_NE(added.err.find(c.why), std::string::npos) << added.err;
    }
    EXPECT_EQ(server.app("printers").out, "");
    EXPECT_EQ(readFile(outside), "keep\n");

    // The folder itself (a file per job), a file below it and the folder's own files are
    // devices.
    EXPECT_TRUE(server.addPrinter("in-sub", "lq-180", touch(folder + "/sub/lq.prn")));
    EXPECT_TRUE(server.addPrinter("whole", "lq-180", "file://" + folder + "/sub"));
    // A job's file that PAPPL makes in a device folder is the server's alone.
    const std::string text = folder + "/note.txt";
    writeFile(text, "new\n");
    ASSERT_GT(server.submit("whole", text), 0);
    ASSERT_TRUE(server.waitForJob("whole", 1, "completed")) << server.log();
    int made = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder + "/sub")) {
        // This is the device file of the printer in-sub, made by the test and not by a job.
        if (entry.path().filename() == "lq.prn") continue;
        struct stat file {};
        ASSERT_EQ(::stat(entry.path().c_str(), &file), 0);
        // No bit for group or others may be set: 0600 & 077 is 0, while 0644 & 077 is 044.
        EXPECT_EQ(file.st_mode & 077, 0u) << entry.path();
        ++made;
    }
    EXPECT_EQ(made, 1);
}

// A saved printer whose device the server no longer allows is not made again.
TEST(AppSecurity, ASavedPrinterOfADeviceNoLongerAllowedIsNotRestored) {
    SKIP_UNLESS_ROOT();
    // The state lies outside both servers' folders, so that the second server can load what the
    // first one saved.
    const std::string state = scratchDirectory("app-saved") + "/state";
    {
        // The inner scope ends the first server before the second starts, so the two never use the
        // state file at the same time.
        AppServer first("saved-first", {"state-file=" + state});
        ASSERT_TRUE(first.started()) << first.log();
        ASSERT_TRUE(first.addPrinter("lq", "lq-180", touch(first.folder() + "/lq.prn")));
        ASSERT_EQ(first.app("printers").out, "lq\n");
    }
    // Without this check the test would also pass if the printer had never been saved.
    ASSERT_NE(readFile(state).find("lq.prn"), std::string::npos);
    AppServer second("saved-second", {"state-file=" + state});
    ASSERT_TRUE(second.started()) << second.log();
    // The second server has a folder of its own, and the saved device lies in the first one's, so
    // it is now outside the allowed folder.
    EXPECT_EQ(second.app("printers").out, "");
    EXPECT_NE(second.log().find("is not under the file-device-folder"), std::string::npos)
        << second.log();
}

TEST(AppSecurity, FileDevicesAreOffWithoutAFolderAndTheServerStartsOnlyWithSafeSettings) {
    SKIP_UNLESS_ROOT();
    {
        AppServer server("no-folder", {"file-device-folder="});
        ASSERT_TRUE(server.started()) << server.log();
        const CommandResult added = server.app("add p --profile lq-180 --device-uri '" +
                                               touch(server.folder() + "/lq.prn") + "'");
        EXPECT_NE(added.exitCode, 0);
        EXPECT_NE(added.err.find("file devices are off"), std::string::npos) << added.err;
    }
    // Folders that others may change are refused, and the server does not start.
    const std::string shared = scratchDirectory("app-shared");
    ::chmod(shared.c_str(), 01777);
    const std::string nobodys = scratchDirectory("app-nobodys");
    ::chown(nobodys.c_str(), kNobody, kNobody);
    const std::string open = scratchDirectory("app-open");
    ::chmod(open.c_str(), 0777);
    // The folder itself is root's, but its parent has mode 0777, so others could move it away and
    // put their own in its place. The folders above count too.
    std::filesystem::create_directory(open + "/mine");
    for (const std::string& folder :
         {shared, nobodys, open + "/mine", std::string("relative"), std::string("/")}) {
        SCOPED_TRACE(folder);
        AppServer refused("refused-folder", {"file-device-folder=" + folder});
        EXPECT_FALSE(refused.started());
    }
    // Nor does a server without an admin group's name.
    AppServer noGroup("no-admin-group", {"admin-group="});
    EXPECT_FALSE(noGroup.started());
}

TEST(AppSecurity, AUsersJobIsTheirsAndTheSpoolIsTheServersAlone) {
    SKIP_UNLESS_ROOT();
    // A spool folder that others could read is made the server's own.
    const std::string spoolFolder = scratchDirectory("app-spool") + "/spool";
    // Made beforehand with mode 0755, so that the 0700 found later is the server's doing.
    std::filesystem::create_directory(spoolFolder);
    ::chmod(spoolFolder.c_str(), 0755);
    AppServer server("jobs", {"spool-directory=" + spoolFolder});
    ASSERT_TRUE(server.started()) << server.log();
    ASSERT_TRUE(server.addPrinter("lq", "lq-180", touch(server.folder() + "/lq.prn")));
    const std::string text = server.folder() + "/held.txt";
    writeFile(text, "a held job\n");
    const int rootsJob = server.submit("lq", text, "ATTR keyword job-hold-until indefinite");
    ASSERT_GT(rootsJob, 0) << server.log();
    ASSERT_TRUE(server.waitForJob("lq", rootsJob, "pending-held")) << server.log();

    // Another user's job: refused to nobody over the socket and over TCP, whatever nobody
    // claims to be over the socket.
    for (ipp_op_t operation : {IPP_OP_CANCEL_JOB, IPP_OP_RELEASE_JOB, IPP_OP_HOLD_JOB}) {
        SCOPED_TRACE(ippOpString(operation));
        // The request claims to be root, the owner of the job, but the peer is nobody. Over TCP
        // the claim is the true name and is refused all the same.
        EXPECT_EQ(statusAs(kNobody, server, true, jobRequest(operation, server, rootsJob, "root"),
                           "/ipp/print/lq"),
                  IPP_STATUS_ERROR_FORBIDDEN);
        EXPECT_EQ(statusAs(kNobody, server, false,
                           jobRequest(operation, server, rootsJob, "nobody"), "/ipp/print/lq"),
                  IPP_STATUS_ERROR_NOT_AUTHORIZED);
    }
    EXPECT_TRUE(server.waitForJob("lq", rootsJob, "pending-held")) << "still held";

    // The spool holds the held job's file, the server's alone.
    struct stat spool {};
    ASSERT_EQ(::stat(spoolFolder.c_str(), &spool), 0);
    // The mask 07777 takes in the setuid, setgid and sticky bits, so the mode has to be exactly
    // 0700.
    EXPECT_EQ(spool.st_mode & 07777, 0700u);
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(spoolFolder)) {
        struct stat file {};
        ASSERT_EQ(::stat(entry.path().c_str(), &file), 0);
        EXPECT_EQ(file.st_mode & 077, 0u) << entry.path();
        ++files;
    }
    // An empty spool would pass the loop above without a check being made.
    EXPECT_GT(files, 0);

    // nobody's own job over the socket is nobody's, though the request claims root's name,
    // and nobody may cancel it; root may cancel anyone's.
    ipp_t* create = printerRequest(IPP_OP_CREATE_JOB, server, "lq", "root");
    EXPECT_EQ(statusAs(kNobody, server, true, create, "/ipp/print/lq"), IPP_STATUS_OK);
    const std::string jobs = server.app("jobs -d lq").out;
    // The new job takes the next number: when root's job is 1, the line looked for is "2
    // pending-held nobody". The job got no document, and it is listed under the peer's name, not
    // the claimed one.
    EXPECT_NE(jobs.find(std::to_string(rootsJob + 1) + " pending-held nobody"), std::string::npos)
        << jobs;
    EXPECT_EQ(
        statusAs(kNobody, server, true, jobRequest(IPP_OP_CANCEL_JOB, server, rootsJob + 1, "root"),
                 "/ipp/print/lq"),
        IPP_STATUS_OK);
    // The claimed name is neither root nor the job's owner, so the cancel is allowed on the
    // strength of the peer's uid.
    EXPECT_EQ(statusAs(0, server, true, jobRequest(IPP_OP_CANCEL_JOB, server, rootsJob, "x"),
                       "/ipp/print/lq"),
              IPP_STATUS_OK);
    EXPECT_TRUE(server.waitForJob("lq", rootsJob, "canceled")) << server.log();
}

// The uids of the server's worker processes, from /proc.
std::vector<std::string> workerUidLines(pid_t server) {
    // Returns the Uid, Gid and Groups lines of each worker whose parent is the given server, in
    // the order in which /proc lists them, which the caller's indexes rely on.
    std::vector<std::string> lines;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string stat = readFile(entry.path().string() + "/stat");
        // The command name stands in parentheses and may itself hold spaces or parentheses, so the
        // fields are counted from the last closing one.
        const std::size_t close = stat.rfind(')');
        // The kernel keeps 15 characters of a command name, and "pinprint-app-wo" is exactly that
        // many; a longer text would never match.
        if (stat.find("(pinprint-app-wo") == std::string::npos || close == std::string::npos) {
            continue;
        }
        // Skips the parenthesis and the space after it. From "123 (pinprint-app-wo) S 100" this
        // reads the state S and then the parent 100.
        std::istringstream fields(stat.substr(close + 2));
        std::string state;
        pid_t parent = 0;
        fields >> state >> parent;
        if (parent != server) continue;
        std::istringstream status(readFile(entry.path().string() + "/status"));
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("Uid:", 0) == 0 || line.rfind("Gid:", 0) == 0 ||
                line.rfind("Groups:", 0) == 0) {
                lines.push_back(line);
            }
        }
    }
    return lines;
}

TEST(AppSecurity, TheWorkerDecodesAsAnUnprivilegedUser) {
    SKIP_UNLESS_ROOT();
    // The server holds a supplementary group, which its workers must not keep.
    const gid_t extra = kNobody;
    // Set before the server starts, as a process inherits its groups at the fork. The test drops
    // the group again right after, and the server keeps it.
    ASSERT_EQ(::setgroups(1, &extra), 0);
    AppServer server("worker-user");
    ::setgroups(0, nullptr);
    ASSERT_TRUE(server.started()) << server.log();
    // Takes 3000 bytes and then nothing for 3 seconds: the time in which the worker is alive and
    // can be looked up in /proc.
    SocketPrinter printer(3000, std::chrono::milliseconds(3000));
    ASSERT_TRUE(server.addPrinter("lq", "lq-180", printer.uri()));
    const std::string text = server.folder() + "/long.txt";
    // Comes to about 3.5 MB of text, so the worker cannot finish and leave before it is examined.
    std::string many;
    // More stream than every buffer between the worker and the printer holds.
    for (int line = 0; line < 300000; ++line) many += "line " + std::to_string(line) + "\n";
    writeFile(text, many);
    // Submitted from another thread, so that the test can look at the worker while the submission
    // may still be waiting for the job.
    auto submitted = std::async(std::launch::async, [&] { return server.submit("lq", text); });
    ASSERT_TRUE(printer.waitUntilHolding()) << server.log();
    const std::vector<std::string> lines = workerUidLines(server.pid());
    ASSERT_EQ(lines.size(), 3u) << "one worker, its Uid, Gid and Groups lines";
    // The line holds four ids, real, effective, saved and file system, each after a tab. Searching
    // for a tab and a 0 finds root in any of them, as no other id is written with a leading 0.
    EXPECT_EQ(lines[0].find("\t0"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1].find("\t0"), std::string::npos) << lines[1];
    // "Groups:" is 7 characters long, so the search starts behind it: anything but blanks there is
    // a group the worker kept.
    EXPECT_EQ(lines[2].find_first_not_of(" \t", 7), std::string::npos)
        << "no supplementary groups: " << lines[2];
    // The job is cancelled so that the submission ends without the rest of the long text being
    // printed; then the thread and the printer are waited for.
    server.app("cancel -d lq -j 1");
    submitted.get();
    printer.finish();
}

}  // namespace
}  // namespace testing_support
