/*
 * Runs a ser2net child process against a serial device, listening on a loopback port picked by
 * FreeTcpPort. The constructor writes ser2net.yaml into a fresh temporary folder and calls Start,
 * which spawns ser2net with its output logged in that folder and polls the kernel's TCP tables
 * through ListeningOn until the port is in the listen state. Stop terminates the child and waits
 * for the port to close, so Start can run again on the same port; the destructor stops and removes
 * the folder.
 */
#include "sim/ser2net_server.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

extern char** environ;

namespace rcterm::sim {

namespace {

using namespace std::chrono_literals;

// The first of these that is executable is used; none means ser2net counts as not installed.
const char* const kSer2netPaths[] = {"/usr/sbin/ser2net", "/usr/bin/ser2net"};

std::string Ser2netPath() {
    for (const char* path : kSer2netPaths) {
        if (access(path, X_OK) == 0) {
            return path;
        }
    }
    return {};
}

std::filesystem::path MakeFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "rcterm-ser2net-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, which is why the writable pattern buffer is passed.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary folder " + pattern);
    }
    return pattern;
}

// The child's wait status once it has ended within timeout.
bool Ended(pid_t pid, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        // WNOHANG makes each check return at once; a match also reaps the child.
        if (waitpid(pid, &status, WNOHANG) == pid) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(10ms);
    }
}

}  // namespace

bool Ser2netServer::Installed() {
    return !Ser2netPath().empty();
}

bool ListeningOn(int port) {
    char local[16];
    // The tables list the local address as hex address and port, so port 8080 is looked for as the
    // suffix :1F90; state 0A is the kernel's listen state. Any local address with that port
    // counts.
    std::snprintf(local, sizeof local, ":%04X", port);
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream file(table);
        std::string line;
        std::getline(file, line);  // the heading
        while (std::getline(file, line)) {
            std::istringstream fields(line);
            std::string slot, localAddress, remoteAddress, state;
            fields >> slot >> localAddress >> remoteAddress >> state;
            if (localAddress.ends_with(local) && state == "0A") {
                return true;
            }
        }
    }
    return false;
}

int FreeTcpPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // sin_port stays 0 from the zero initialisation, so bind lets the kernel choose a port, which
    // getsockname then reads back; closing the socket frees it again.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("no free TCP port");
    }
    ::close(fd);
    return ntohs(address.sin_port);
}

Ser2netServer::Ser2netServer(const std::string& device, Mode mode)
    : folder_(MakeFolder()), device_(device), mode_(mode), port_(FreeTcpPort()) {
    std::ofstream config(folder_ / "ser2net.yaml");
    config << "connection: &amplifier\n"
           << "  accepter: " << (mode_ == Mode::Rfc2217 ? "telnet(rfc2217),tcp" : "tcp")
           << ",127.0.0.1," << port_ << "\n"
           << "  connector: serialdev," << device_ << ",115200n81,local\n"
           << "  options:\n"
           << "    kickolduser: true\n"
           // ser2net holds bytes from the line until the line pauses, by default up to 20 ms:
           // a reply would reach the terminal that much later.
           << "    chardelay: false\n";
    config.close();
    Start();
}

Ser2netServer::~Ser2netServer() {
    Stop();
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

std::string Ser2netServer::Address() const {
    return std::string(mode_ == Mode::Rfc2217 ? "rfc2217" : "tcp") +
           "://127.0.0.1:" + std::to_string(port_);
}

void Ser2netServer::Start() {
    if (pid_ > 0) {
        return;
    }
    const std::string program = Ser2netPath();
    if (program.empty()) {
        throw std::runtime_error("ser2net is not installed");
    }
    const std::string configPath = folder_ / "ser2net.yaml";
    const std::string pidPath = folder_ / "ser2net.pid";
    const std::string logPath = folder_ / "ser2net.log";
    // -n: stay in the foreground, -u: no UUCP lock files, -P: a pid file of its own.
    std::vector<std::string> args{program, "-n", "-u", "-c", configPath, "-P", pidPath};
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0600);
    // stderr is duplicated from the log descriptor so both streams land in ser2net.log.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const int status = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (status != 0) {
        // So that Stop and a later Start treat the server as not running.
        pid_ = -1;
        throw std::runtime_error("cannot start ser2net");
    }
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!ListeningOn(port_)) {
        // A child that exited before listening, or 10 s without a listener, counts as failure.
        if (std::chrono::steady_clock::now() > deadline || Ended(pid_, 0ms)) {
            Stop();
            throw std::runtime_error("ser2net did not come up on port " + std::to_string(port_));
        }
        std::this_thread::sleep_for(10ms);
    }
}

void Ser2netServer::Stop() {
    if (pid_ <= 0) {
        return;
    }
    ::kill(pid_, SIGTERM);
    // SIGTERM gets 5 s to end the child; SIGKILL follows only if it has not.
    if (!Ended(pid_, 5s)) {
        ::kill(pid_, SIGKILL);
        Ended(pid_, 5s);
    }
    pid_ = -1;
    // The port is free again once nothing listens; the next Start() takes it.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (ListeningOn(port_) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(10ms);
    }
}

}  // namespace rcterm::sim
