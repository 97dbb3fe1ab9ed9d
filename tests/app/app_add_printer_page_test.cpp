// The add-printer web page on a machine where avahi-daemon cannot be reached (the server's
// D-Bus is one that does not exist, whatever runs on this machine): the page lists no
// network printers found by browsing, offers a network printer by its address, and adds
// one; the server goes on serving. Over the domain socket, which every local user may
// connect to, the settings pages are an administrator's.
#include <gtest/gtest.h>

#include <grp.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>

#include "tests/app/app_server.hpp"

namespace testing_support {
namespace {

// Sets an environment variable for the servers a test starts, and restores it.
class ScopedVariable {
  public:
    ScopedVariable(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old, had_ = true;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable() {
        if (had_) {
            ::setenv(name_, old_.c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

  private:
    const char* name_;
    std::string old_;
    bool had_ = false;
};

// The whole response to an HTTP request sent over the server's domain socket, where PAPPL
// lets local users see the administration pages.
std::string overSocket(const AppServer& server, const std::string& request) {
    const std::string path = server.folder() + "/pinprint-app.sock";
    const int fd = ::socket(AF_LOCAL, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_LOCAL;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    timeval timeout{60, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    return exchangeWhole(fd, reinterpret_cast<sockaddr*>(&address), sizeof address, request);
}

// The status line of the response to `request`, sent over the server's domain socket by
// the user `uid` from a child process.
std::string statusLineAs(uid_t uid, const AppServer& server, const std::string& request) {
    int line[2];
    if (::pipe(line) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(line[0]);
        if (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0) ::_exit(1);
        const std::string response = overSocket(server, request);
        const std::string first = response.substr(0, response.find('\r'));
        [[maybe_unused]] const ssize_t written = ::write(line[1], first.data(), first.size());
        ::_exit(0);
    }
    ::close(line[1]);
    std::string first;
    char buffer[256];
    for (ssize_t n; child > 0 && (n = ::read(line[0], buffer, sizeof buffer)) > 0;) {
        first.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(line[0]);
    if (child > 0) ::waitpid(child, nullptr, 0);
    return first;
}

TEST(AppAddPrinterPage, OverTheDomainSocketTheSettingsPagesAreAnAdministrators) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root: its client runs as nobody";
    constexpr uid_t kNobody = 65534;
    AppServer server("pages-socket");
    ASSERT_TRUE(server.started()) << server.log();
    const std::string device = server.folder() + "/lq.prn";
    writeFile(device, "");
    ASSERT_TRUE(server.addPrinter("lq", "lq-180", "file://" + device));
    for (const char* page : {"/addprinter", "/config", "/lq/delete", "/lq/config"}) {
        SCOPED_TRACE(page);
        const std::string get = std::string("GET ") + page + " HTTP/1.0\r\nHost: localhost\r\n\r\n";
        EXPECT_EQ(statusLineAs(kNobody, server, get), "HTTP/1.0 403 Forbidden");
        EXPECT_EQ(statusLineAs(0, server, get), "HTTP/1.0 200 OK");
    }
    // The status pages stay open to everyone.
    EXPECT_EQ(statusLineAs(kNobody, server, "GET /lq HTTP/1.0\r\nHost: localhost\r\n\r\n"),
              "HTTP/1.0 200 OK");
    EXPECT_EQ(server.app("printers").out, "lq\n");
}

TEST(AppAddPrinterPage, WithoutAvahiThePageAddsANetworkPrinterByItsAddress) {
    const ScopedVariable noBus("DBUS_SYSTEM_BUS_ADDRESS",
                               "unix:path=" + scratchDirectory("no-bus") + "/none");
    AppServer server("add-page");
    ASSERT_TRUE(server.started()) << server.log();

    const std::string page =
        overSocket(server, "GET /addprinter HTTP/1.0\r\nHost: localhost\r\n\r\n");
    ASSERT_NE(page.find("200 OK"), std::string::npos) << page << server.log();
    EXPECT_NE(page.find("<option value=\"socket\">"), std::string::npos) << page;
    EXPECT_NE(page.find("<option value=\"lq-180\">"), std::string::npos) << page;
    EXPECT_EQ(::kill(server.pid(), 0), 0) << "the server is running";

    std::smatch session;
    ASSERT_TRUE(
        std::regex_search(page, session, std::regex(R"re(name="session" value="([^"]+)")re")))
        << page;
    const std::string form = "session=" + session[1].str() +
                             "&printer_name=web&device_uri=socket&hostname=127.0.0.1%3A9100"
                             "&driver_name=lq-180";
    const std::string added =
        overSocket(server,
                   "POST /addprinter HTTP/1.0\r\nHost: localhost\r\n"
                   "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                       std::to_string(form.size()) + "\r\n\r\n" + form);
    EXPECT_NE(added.find("302 Found"), std::string::npos) << added << server.log();
    EXPECT_EQ(server.app("printers").out, "web\n") << server.log();
}

}  // namespace
}  // namespace testing_support
