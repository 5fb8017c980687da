#pragma once
// A scripted peer on the loopback address for fuzz targets whose readers
// talk to a server over a socket: one listening socket for the whole run and
// a thread that answers each connection in turn. It reads the client's
// request up to its blank line, sends the pieces the target set, one send
// each, then closes. No test framework: it builds in the fuzz tree.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fuzzsupport {

class CScriptedPeer {
public:
    CScriptedPeer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (listener_ < 0 || ::pipe2(stop_, O_CLOEXEC) != 0 ||
            ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 16) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            std::abort();
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Run(); });
    }
    ~CScriptedPeer() {
        const char byte = 0;
        [[maybe_unused]] const ssize_t written = ::write(stop_[1], &byte, 1);
        thread_.join();
        ::close(listener_);
        ::close(stop_[0]);
        ::close(stop_[1]);
    }
    CScriptedPeer(const CScriptedPeer&) = delete;
    CScriptedPeer& operator=(const CScriptedPeer&) = delete;

    int Port() const { return port_; }
    // What every following connection is answered with.
    void Answer(std::vector<std::string> pieces) {
        std::lock_guard<std::mutex> hold(lock_);
        pieces_ = std::move(pieces);
    }

private:
    // How long the peer waits for a request's next bytes.
    static constexpr int kRequestWaitMs = 2000;

    // Waits for fd to become readable; false when the peer is stopping or
    // the time passed.
    bool WaitReadable(int fd, int ms) const {
        pollfd entries[2] = {{fd, POLLIN, 0}, {stop_[0], POLLIN, 0}};
        for (;;) {
            const int ready = ::poll(entries, 2, ms);
            if (ready < 0 && errno == EINTR) continue;
            return ready > 0 && (entries[1].revents & POLLIN) == 0;
        }
    }
    void Run() {
        while (WaitReadable(listener_, -1)) {
            const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            Serve(client);
            ::close(client);
        }
    }
    void Serve(int client) {
        std::string request;
        char chunk[4096];
        while (request.find("\r\n\r\n") == std::string::npos && WaitReadable(client, kRequestWaitMs)) {
            const ssize_t count = ::recv(client, chunk, sizeof chunk, 0);
            if (count <= 0) return;
            request.append(chunk, static_cast<std::size_t>(count));
        }
        std::vector<std::string> pieces;
        {
            std::lock_guard<std::mutex> hold(lock_);
            pieces = pieces_;
        }
        const int on = 1;
        ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        for (const std::string& piece : pieces) {
            for (std::size_t done = 0; done < piece.size();) {
                const ssize_t sent = ::send(client, piece.data() + done, piece.size() - done, MSG_NOSIGNAL);
                if (sent < 0 && errno == EINTR) continue;
                if (sent <= 0) return;
                done += static_cast<std::size_t>(sent);
            }
        }
    }

    int listener_ = -1;
    int stop_[2] = {-1, -1};
    int port_ = 0;
    std::mutex lock_;
    std::vector<std::string> pieces_;
    std::thread thread_;
};

// The input cut into pieces whose sizes the pattern byte gives (1 to 256
// bytes, changing from piece to piece), the last one the rest.
inline std::vector<std::string> PiecesOf(const std::uint8_t* data, std::size_t size, std::uint8_t pattern) {
    std::vector<std::string> pieces;
    const char* bytes = reinterpret_cast<const char*>(data);
    for (std::size_t at = 0, n = 0; at < size; ++n) {
        const std::size_t piece = std::min<std::size_t>(size - at, 1 + ((pattern * (n + 1) * 37) & 0xFF));
        pieces.emplace_back(bytes + at, piece);
        at += piece;
    }
    return pieces;
}

}  // namespace fuzzsupport
