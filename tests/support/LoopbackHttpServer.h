#pragma once
// winsock2.h must come before windows.h.
#include <winsock2.h>
#include <windows.h>
#include "platform/UniqueHandle.h"
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// An HTTP server on 127.0.0.1 (a free port chosen by the system) for tests:
// every connection reads one request and hands it to the test's handler, which
// writes the answer in whatever pieces and at whatever pace it likes. Stopping
// (the destructor) cuts every connection, so no handler outlives the server.
class LoopbackHttpServer {
public:
    class Exchange {
    public:
        const std::string& Path() const { return path_; }
        // The request line and headers as received.
        const std::string& Head() const { return head_; }
        // False once the peer has gone or the server is stopping.
        bool Send(std::string_view bytes);
        // Waits; false when the server began to stop meanwhile.
        bool Pause(DWORD milliseconds);

    private:
        friend class LoopbackHttpServer;
        Exchange(LoopbackHttpServer& server, SOCKET socket, std::string path, std::string head)
            : server_(server), socket_(socket), path_(std::move(path)), head_(std::move(head)) {}
        LoopbackHttpServer& server_;
        SOCKET socket_;
        std::string path_;
        std::string head_;
    };
    using Handler = std::function<void(Exchange&)>;

    explicit LoopbackHttpServer(Handler handler);
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    unsigned short Port() const { return port_; }
    // http://127.0.0.1:PORT followed by the path (which starts with a slash).
    std::u16string Url(std::string_view path) const;
    std::string UrlNarrow(std::string_view path) const;
    // Paths of the requests received so far, in arrival order.
    std::vector<std::string> Requests();
    // Bytes written to peers so far.
    size_t BytesSent() const { return bytesSent_.load(); }

    // A whole response with a length header, no caching and no keep-alive.
    static std::string Response(int status, std::string_view body, std::string_view extraHeaders = {});
    // The header block alone (for bodies that the handler sends piecewise);
    // without a length the body ends when the connection closes.
    static std::string Headers(int status, std::string_view extraHeaders = {});

    // A port on 127.0.0.1 on which nobody listens (bound once, then released).
    static unsigned short UnusedPort();

private:
    void Accept();
    void Serve(SOCKET socket);

    Handler handler_;
    SOCKET listener_ = INVALID_SOCKET;
    unsigned short port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<size_t> bytesSent_{0};
    UniqueHandle stopEvent_;
    std::mutex mutex_;
    std::vector<std::string> requests_;
    std::vector<SOCKET> open_;
    std::vector<std::thread> connections_;
    std::thread acceptor_;
};
