/*
 * Implements the scripted server. Start binds a loopback listener on an ephemeral port, opens a
 * stop pipe and starts a thread running Run, which accepts one connection at a time, reads and
 * records its request under the mutex, then plays the chosen script's steps. The waits poll the
 * stop pipe alongside the socket, so the destructor's single write to it ends a wait, a stall or
 * an endless send and lets the thread be joined. Scripts are picked by connection index, or made
 * per request when a responder was given.
 */
#include "testsupport/scripted_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

namespace testsupport {

namespace {

// How long the server waits for a client's request to arrive.
constexpr int kRequestWaitMs = 3000;

// Binding port 0 lets the kernel pick a free port, and getsockname reads back which one into port.
// Throws on any failure, closing the socket first once it exists.
int ListenOnLoopback(int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("socket failed");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t size = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 8) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        ::close(fd);
        throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    port = ntohs(address.sin_port);
    return fd;
}

// The Content-Length of a request header, 0 when it has none.
std::size_t ContentLength(const std::string& header) {
    // The name is searched with its leading CRLF, so it matches only at the start of a header
    // line, case-sensitively; strtoul skips the blank after the colon, so "\r\nContent-Length:
    // 12\r\n" gives 12.
    static const std::string kName = "\r\nContent-Length:";
    const std::size_t at = header.find(kName);
    if (at == std::string::npos) return 0;
    return std::strtoul(header.c_str() + at + kName.size(), nullptr, 10);
}

// Loops because send may take only part of the bytes. MSG_NOSIGNAL turns a closed peer into an
// error return instead of SIGPIPE. False on an error or a zero send.
bool SendAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t sent = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        done += static_cast<std::size_t>(sent);
    }
    return true;
}

}  // namespace

// Example: text "abcdefg", sizes {2,3} gives Send "ab", Wait, Send "cde", Wait, Send "fg", Close.
// A pause follows every sized piece sent, even the last, and sizes past the text's end are
// dropped.
ServerScript SendInPieces(const std::string& text, const std::vector<std::size_t>& sizes, int pauseMs) {
    ServerScript script;
    std::size_t at = 0;
    for (const std::size_t size : sizes) {
        if (at >= text.size()) break;
        script.push_back(ServerStep::Send(text.substr(at, size)));
        script.push_back(ServerStep::Wait(pauseMs));
        at += size;
    }
    if (at < text.size()) script.push_back(ServerStep::Send(text.substr(at)));
    script.push_back(ServerStep::Close());
    return script;
}

ScriptedServer::ScriptedServer(std::vector<ServerScript> scripts) : scripts_(std::move(scripts)) { Start(); }

ScriptedServer::ScriptedServer(Responder responder) : responder_(std::move(responder)) { Start(); }

// The listener is closed here if the pipe fails, since no destructor runs after a constructor
// throws. The thread starts only once every descriptor it uses exists.
void ScriptedServer::Start() {
    listener_ = ListenOnLoopback(port_);
    if (::pipe2(stopPipe_, O_CLOEXEC) != 0) {
        ::close(listener_);
        throw std::runtime_error("pipe failed");
    }
    thread_ = std::thread([this] { Run(); });
}

// The stop byte is never read, so the pipe stays readable for every later poll and the thread
// leaves Run before the descriptors close.
ScriptedServer::~ScriptedServer() {
    const char stop = 's';
    [[maybe_unused]] const ssize_t written = ::write(stopPipe_[1], &stop, 1);
    thread_.join();
    ::close(listener_);
    ::close(stopPipe_[0]);
    ::close(stopPipe_[1]);
}

std::vector<std::string> ScriptedServer::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

// A readable stop pipe wins over fd being ready. POLLHUP and POLLERR count as readable so the
// caller's recv sees the end or the error.
bool ScriptedServer::WaitReadable(int fd, int ms) {
    pollfd entries[2] = {{fd, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
    for (;;) {
        const int ready = ::poll(entries, 2, ms);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0 || (entries[1].revents & POLLIN) != 0) return false;
        return (entries[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
    }
}

// at wraps modulo the size, so a partial send resumes mid-copy: with 10 bytes, at 8 and 5 sent, at
// becomes 3. Empty bytes return at once, as the modulo would divide by zero.
void ScriptedServer::SendEndlessly(int client, const std::string& bytes) {
    if (bytes.empty()) return;
    pollfd entries[2] = {{client, POLLOUT, 0}, {stopPipe_[0], POLLIN, 0}};
    for (std::size_t at = 0;;) {
        const int ready = ::poll(entries, 2, -1);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0 || (entries[1].revents & POLLIN) != 0) return;
        if ((entries[0].revents & (POLLERR | POLLHUP)) != 0) return;
        const ssize_t sent = ::send(client, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        if (sent <= 0) return;
        at = (at + static_cast<std::size_t>(sent)) % bytes.size();
    }
}

void ScriptedServer::Run() {
    for (std::size_t next = 0;; ++next) {
        if (!WaitReadable(listener_, -1)) return;
        const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        Serve(client, next);
        ::close(client);
    }
}

// Reads until the blank line and then the body: a header ending at 100 with Content-Length 20
// wants 100 + 4 + 20 = 124 bytes. Returns what it has on timeout, close or stop.
std::string ScriptedServer::ReadRequest(int client) {
    std::string request;
    std::size_t wanted = 0;
    char chunk[4096];
    for (;;) {
        const std::size_t headerEnd = request.find("\r\n\r\n");
        if (headerEnd != std::string::npos) {
            wanted = headerEnd + 4 + ContentLength(request.substr(0, headerEnd + 2));
            if (request.size() >= wanted) return request;
        }
        if (!WaitReadable(client, kRequestWaitMs)) return request;
        const ssize_t count = ::recv(client, chunk, sizeof chunk, 0);
        if (count <= 0) return request;
        request.append(chunk, static_cast<std::size_t>(count));
    }
}

void ScriptedServer::Serve(int client, std::size_t index) {
    const std::string request = ReadRequest(client);
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
    }
    ServerScript made;
    if (responder_) made = responder_(request);
    // With a responder, scripts_ is never used. Without one, an index beyond the scripts answers
    // nothing and Run closes the connection.
    const ServerScript* script = responder_ ? &made : index < scripts_.size() ? &scripts_[index] : nullptr;
    if (script == nullptr) return;
    for (const ServerStep& step : *script) {
        switch (step.kind) {
            case ServerStep::Kind::Send:
                if (!SendAll(client, step.bytes)) return;
                break;
            case ServerStep::Kind::Wait:
                // Ends early when the client goes or the server stops.
                WaitReadable(client, step.ms);
                break;
            // Reads and drops whatever the client sends, until it closes, fails or the server
            // stops.
            case ServerStep::Kind::Stall: {
                char byte;
                while (WaitReadable(client, -1)) {
                    if (::recv(client, &byte, 1, 0) <= 0) return;
                }
                return;
            }
            case ServerStep::Kind::Endless:
                SendEndlessly(client, step.bytes);
                return;
            case ServerStep::Kind::Close:
                return;
        }
    }
}

// The port is free only when the socket closes; something else may take it afterwards.
int UnusedLoopbackPort() {
    int port = 0;
    const int fd = ListenOnLoopback(port);
    ::close(fd);
    return port;
}

}  // namespace testsupport
