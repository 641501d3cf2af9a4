// liravactl: sends one command to a running Lirava over its control channel
// and prints the reply. "liravactl info" sends "liravaApp info"; a command
// that already begins with "liravaApp", "rezeviRid" or "cascade" is sent as
// it stands. Arguments are joined by single spaces; a file name with spaces
// may be given in double quotes: liravactl append "/music/a b.mp3".
// Exit code: 0 with the reply on standard output; 1 when the reply is an
// error ("error: ...", printed on standard error), when none comes or the
// channel cannot be reached; 2 for a wrong use.

#include <arpa/inet.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/core/decimal.h"

namespace {

constexpr int DEFAULT_PORT = 7320;
constexpr int REPLY_TIMEOUT_MS = 30000;
// How a reply that refuses the command begins.
const std::string ERROR_PREFIX = "error:";

int usage() {
    fprintf(stderr,
            "usage: liravactl COMMAND [ARGUMENT...]\n"
            "  sends COMMAND to Lirava's control channel and prints the reply\n"
            "  (an error reply on standard error, with exit code 1).\n"
            "  CASCADE_ECP_PORT and CASCADE_ECP_BIND choose the port and address\n"
            "  (default %d on 127.0.0.1).\n",
            DEFAULT_PORT);
    return 2;
}

bool starts_with_word(const std::string& text, const char* word) {
    size_t length = strlen(word);
    return text.compare(0, length, word) == 0 && (text.size() == length || text[length] == ' ');
}

// True for a decimal number from 1 to 65535 (port 0 cannot be connected to).
bool is_port_number(const char* text) {
    uint64_t value = 0;
    return parse_decimal(text, 65535, &value) && value > 0;
}

int connect_to(const char* host, const char* port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    int error = getaddrinfo(host, port, &hints, &found);
    if (error != 0) {
        fprintf(stderr, "liravactl: %s:%s: %s\n", host, port, gai_strerror(error));
        return -1;
    }
    int fd = -1;
    for (addrinfo* a = found; a; a = a->ai_next) {
        fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        if (connect(fd, a->ai_addr, a->ai_addrlen) == 0) break;
        close(fd);
        fd = -1;
    }
    freeaddrinfo(found);
    if (fd < 0)
        fprintf(stderr, "liravactl: cannot connect to %s port %s: %s\n", host, port,
                strerror(errno));
    return fd;
}

bool send_all(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Writes `text` as it is: any byte may be in a reply.
void write_out(const std::string& text, FILE* to) {
    fwrite(text.data(), 1, text.size(), to);
    fflush(to);
}

// Reads reply lines until the lone "." that ends a reply, with the leading
// dot of a dot-stuffed line removed. A reply that begins with "error:" (the
// channel refused the command, or the client) goes to standard error and
// gives 1; any other to standard output and gives 0. 1 as well, with what
// came printed, when the reply does not come or ends early.
int print_reply(int fd) {
    std::string reply;
    std::string line;
    char buffer[4096];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        int ready = poll(&p, 1, REPLY_TIMEOUT_MS);
        if (ready == 0) {
            write_out(reply, stdout);
            fprintf(stderr, "liravactl: no reply within %d seconds\n", REPLY_TIMEOUT_MS / 1000);
            return 1;
        }
        if (ready < 0 && errno == EINTR) continue;
        ssize_t n = recv(fd, buffer, sizeof(buffer), 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            write_out(reply, stdout);
            fprintf(stderr, "liravactl: connection closed before the reply ended\n");
            return 1;
        }
        for (ssize_t i = 0; i < n; ++i) {
            if (buffer[i] != '\n') {
                line += buffer[i];
                continue;
            }
            if (line == ".") {
                bool refused = reply.compare(0, ERROR_PREFIX.size(), ERROR_PREFIX) == 0;
                write_out(reply, refused ? stderr : stdout);
                return refused ? 1 : 0;
            }
            size_t skip = !line.empty() && line[0] == '.' ? 1 : 0;
            reply.append(line, skip).push_back('\n');
            line.clear();
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || strcmp(argv[1], "-h") == 0 || strcmp(argv[1], "--help") == 0) return usage();
    std::string command;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) command += ' ';
        command += argv[i];
    }
    if (command.find('\n') != std::string::npos || command.find('\r') != std::string::npos) {
        fprintf(stderr, "liravactl: a command cannot contain a line break\n");
        return 2;
    }
    if (!starts_with_word(command, "liravaApp") && !starts_with_word(command, "rezeviRid") &&
        !starts_with_word(command, "cascade")) {
        command = "liravaApp " + command;
    }
    const char* host = getenv("CASCADE_ECP_BIND");
    // A server listening on every address is reached on the loopback one.
    if (!host || !*host || strcmp(host, "0.0.0.0") == 0) host = "127.0.0.1";
    if (strcmp(host, "::") == 0) host = "::1";
    std::string port = std::to_string(DEFAULT_PORT);
    if (const char* env = getenv("CASCADE_ECP_PORT"); env && *env) {
        // Falling back to the default here could reach another player than meant.
        if (!is_port_number(env)) {
            fprintf(stderr,
                    "liravactl: CASCADE_ECP_PORT=\"%.64s\" is not a port number (1 to 65535)\n",
                    env);
            return 2;
        }
        port = env;
    }

    int fd = connect_to(host, port.c_str());
    if (fd < 0) return 1;
    int result = send_all(fd, command + "\n") ? print_reply(fd) : 1;
    close(fd);
    return result;
}
