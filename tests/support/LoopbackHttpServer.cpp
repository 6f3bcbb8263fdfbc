/*
 * Serves each connection on its own thread: the accept loop starts it, Serve reads the request
 * head, notes the path, runs the handler and closes the socket. One mutex guards the request list,
 * the open sockets and the connection threads. The stop flag and the stop event reach handlers
 * through Send and Pause, so a handler has to return when either gives false, or the destructor
 * waits for it.
 */
#include "tests/support/LoopbackHttpServer.h"
#include <ws2tcpip.h>
#include <algorithm>

namespace {

struct WinsockLibrary {
    WinsockLibrary() {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
    }
};

// The static local starts Winsock once, on first use, even when several threads arrive together.
void StartWinsock() { static WinsockLibrary library; }

sockaddr_in Loopback(unsigned short port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

const char* Reason(int status) {
    switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 307: return "Temporary Redirect";
    case 404: return "Not Found";
    default: return "Status";
    }
}

}  // namespace

LoopbackHttpServer::LoopbackHttpServer(Handler handler)
    : handler_(std::move(handler)), stopEvent_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    StartWinsock();
    listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    // Port 0 lets the system choose, and getsockname below finds out which port it became.
    sockaddr_in address = Loopback(0);
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener_, SOMAXCONN);
    int length = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // Started last, when the listener and the port are ready.
    acceptor_ = std::thread([this] { Accept(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
    // The order matters. The flag makes the accept loop drop a late connection, the event wakes
    // pausing handlers, and closing the listener ends accept. Once the acceptor is joined, no
    // connection can be added.
    stopping_ = true;
    SetEvent(stopEvent_.Get());
    closesocket(listener_);
    acceptor_.join();
    std::vector<std::thread> connections;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        // Only shut down here, which ends blocked calls; Serve closes the socket itself.
        for (SOCKET socket : open_) shutdown(socket, SD_BOTH);
        connections.swap(connections_);
    }
    // Joined outside the lock, because Serve takes the mutex before it ends and would otherwise
    // wait forever.
    for (std::thread& connection : connections) connection.join();
}

std::u16string LoopbackHttpServer::Url(std::string_view path) const {
    const std::string narrow = UrlNarrow(path);
    // Widens byte by byte, which is right for ASCII paths only.
    return std::u16string(narrow.begin(), narrow.end());
}

std::string LoopbackHttpServer::UrlNarrow(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

std::vector<std::string> LoopbackHttpServer::Requests() {
    std::lock_guard<std::mutex> guard(mutex_);
    return requests_;
}

// Each extra header must bring its own line end; the last line break here closes the block.
std::string LoopbackHttpServer::Headers(int status, std::string_view extraHeaders) {
    return "HTTP/1.1 " + std::to_string(status) + " " + Reason(status) +
           "\r\nCache-Control: no-store\r\nConnection: close\r\n" + std::string(extraHeaders) + "\r\n";
}

std::string LoopbackHttpServer::Response(int status, std::string_view body, std::string_view extraHeaders) {
    return Headers(status, "Content-Length: " + std::to_string(body.size()) + "\r\n" + std::string(extraHeaders)) +
           std::string(body);
}

unsigned short LoopbackHttpServer::UnusedPort() {
    StartWinsock();
    SOCKET probe = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = Loopback(0);
    bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    int length = sizeof address;
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    closesocket(probe);
    return ntohs(address.sin_port);
}

void LoopbackHttpServer::Accept() {
    for (;;) {
        SOCKET socket = accept(listener_, nullptr, nullptr);
        if (socket == INVALID_SOCKET) return;  // closed by the destructor
        // Held over both additions, so the destructor finds a socket and its thread together or
        // neither.
        std::lock_guard<std::mutex> guard(mutex_);
        if (stopping_) {
            closesocket(socket);
            return;
        }
        open_.push_back(socket);
        connections_.emplace_back([this, socket] { Serve(socket); });
    }
}

void LoopbackHttpServer::Serve(SOCKET socket) {
    BOOL noDelay = TRUE;  // pieces leave as the handler writes them
    setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof noDelay);
    std::string request;
    char buffer[4096];
    // Reads up to the blank line after the headers, which may take several pieces. A request body
    // is not waited for.
    while (request.find("\r\n\r\n") == std::string::npos) {
        const int count = recv(socket, buffer, sizeof buffer, 0);
        if (count <= 0) break;
        request.append(buffer, count);
    }
    std::string path;
    const size_t start = request.find(' ');
    // Takes the text between the first two spaces: "GET /feed HTTP/1.1" has them at 3 and 9, which
    // gives "/feed".
    if (start != std::string::npos) path = request.substr(start + 1, request.find(' ', start + 1) - start - 1);
    // A peer that leaves without sending a path is neither recorded nor handed to the handler.
    if (!path.empty()) {
        {
            std::lock_guard<std::mutex> guard(mutex_);
            requests_.push_back(path);
        }
        Exchange exchange(*this, socket, path, request.substr(0, request.find("\r\n\r\n")));
        handler_(exchange);
    }
    // Closing and removing under one lock keeps the destructor from shutting down a socket number
    // that is closed or already reused.
    std::lock_guard<std::mutex> guard(mutex_);
    shutdown(socket, SD_SEND);
    closesocket(socket);
    open_.erase(std::find(open_.begin(), open_.end(), socket));
}

bool LoopbackHttpServer::Exchange::Send(std::string_view bytes) {
    while (!bytes.empty()) {
        if (server_.stopping_) return false;
        // send may take less than offered, so the loop goes on with the rest. The limit of 65536
        // bytes also brings the stop flag into view between pieces.
        const int count = send(socket_, bytes.data(), static_cast<int>(std::min<size_t>(bytes.size(), 65536)), 0);
        if (count <= 0) return false;
        server_.bytesSent_ += static_cast<size_t>(count);
        bytes.remove_prefix(static_cast<size_t>(count));
    }
    return true;
}

bool LoopbackHttpServer::Exchange::Pause(DWORD milliseconds) {
    // A timeout means the full pause went by; the stop event ends the wait at once and gives
    // false.
    return WaitForSingleObject(server_.stopEvent_.Get(), milliseconds) == WAIT_TIMEOUT;
}
