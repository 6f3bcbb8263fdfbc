// HTTPS feeds on loopback, run by tls-feed-test, which serves them with
// certificates of its own making: a test CA that this suite adds to its
// prefix's local-machine root store, and certificates that must be refused.
#include "feeds/worker/FeedReader.h"
#include "platform/WideText.h"
#include "tests/support/ComApartment.h"
#include "tests/support/DebugCapture.h"
#include "tests/support/NoticeWindow.h"
#include "tests/support/TimeBudget.h"
#include <gtest/gtest.h>
#include <windows.h>
#include <wincrypt.h>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

constexpr UINT PassNotice = WM_APP + 12;

// The test CA in the local machine's root store for as long as the suite runs:
// in its registry store, where the machine's own additions live (and where
// every chain the platform builds looks, also in another process).
class TrustedRoot {
public:
    explicit TrustedRoot(const std::string& derFile) {
        std::ifstream file(derFile, std::ios::binary);
        const std::string der((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        store_ = CertOpenStore(CERT_STORE_PROV_SYSTEM_REGISTRY_W, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, L"Root");
        if (!store_ || der.empty()) return;
        CertAddEncodedCertificateToStore(store_, X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(der.data()),
                                         static_cast<DWORD>(der.size()), CERT_STORE_ADD_REPLACE_EXISTING, &added_);
        // Written out now, so that the chains the platform builds from its own stores find it.
        if (added_) CertControlStore(store_, 0, CERT_STORE_CTRL_COMMIT, nullptr);
    }
    ~TrustedRoot() {
        if (added_) {
            CertDeleteCertificateFromStore(added_);  // frees the context too
            CertControlStore(store_, 0, CERT_STORE_CTRL_COMMIT, nullptr);
        }
        if (store_) CertCloseStore(store_, 0);
    }
    TrustedRoot(const TrustedRoot&) = delete;
    TrustedRoot& operator=(const TrustedRoot&) = delete;
    bool Added() const { return added_ != nullptr; }

private:
    HCERTSTORE store_ = nullptr;
    PCCERT_CONTEXT added_ = nullptr;
};

struct Ports {
    unsigned good = 0, untrusted = 0, wrongHost = 0, expired = 0, http = 0;
};

Ports PortsGiven() {
    Ports ports;
    if (const char* text = std::getenv("TAVRINO_TLS_PORTS"))
        std::istringstream(text) >> ports.good >> ports.untrusted >> ports.wrongHost >> ports.expired >> ports.http;
    return ports;
}

std::u16string Url(const char* scheme, unsigned port, const char* path) {
    const std::string text = std::string(scheme) + "://127.0.0.1:" + std::to_string(port) + path;
    return std::u16string(text.begin(), text.end());
}

class TlsFeedTest : public testing::Test {
protected:
    void SetUp() override {
        if (!ports.http) GTEST_SKIP() << "run by tls-feed-test, which serves the feeds";
        ASSERT_TRUE(root.Added());
    }

    // One pass over the one address: the texts of its messages.
    std::vector<std::string> Pass(const std::u16string& url) {
        debug.Clear();
        reader = std::make_unique<FeedReader>(window.Handle(), PassNotice);
        const int before = window.Count(PassNotice);
        reader->Restart(url + u" URL ");
        EXPECT_TRUE(window.PumpUntil([&] { return window.Count(PassNotice) > before; }, TimeBudget::Arrival()));
        std::vector<std::string> texts;
        for (size_t i = reader->Store().Size(); i > 0; --i) {
            const FeedMessage message = reader->NextMessage();
            texts.emplace_back(message.Text.View().begin(), message.Text.View().end());
        }
        return texts;
    }

    const Ports ports = PortsGiven();
    TrustedRoot root{std::getenv("TAVRINO_TLS_CA") ? std::getenv("TAVRINO_TLS_CA") : ""};
    ComApartment apartment;
    NoticeWindow window;
    DebugCapture debug;
    std::unique_ptr<FeedReader> reader;
};

using Texts = std::vector<std::string>;

}  // namespace

TEST_F(TlsFeedTest, ACertificateOfTheTrustedRootGivesTheItems) {
    EXPECT_EQ(Pass(Url("https", ports.good, "/feed")), Texts{"Delivered securely"});
    EXPECT_EQ(reader->FeedStatuses().at(0).OutcomeText(), u"read: 1 message (RSS)");
    EXPECT_EQ(debug.Lines(), Texts{});
}

// No news, only why: a certificate that cannot be trusted gives the strip the
// feed's outcome alone. (Wine tells an untrusted root as a revocation that
// cannot be checked; Windows as an unknown authority. Both read "certificate
// not trusted".)
TEST_F(TlsFeedTest, ACertificateThatCannotBeTrustedGivesNothingButWhy) {
    const struct {
        const char* name;
        unsigned port;
        const char* outcome;
    } cases[] = {{"UntrustedRoot", ports.untrusted, "certificate not trusted"},
                 {"WrongHostName", ports.wrongHost, "certificate for another host name"},
                 {"Expired", ports.expired, "certificate expired or not yet valid"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::u16string url = Url("https", c.port, "/feed");
        const std::string cannotRead = "Cannot read " + std::string(url.begin(), url.end()) + ": " + c.outcome;
        const Texts texts = Pass(url);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].substr(0, cannotRead.size()), cannotRead);
        EXPECT_EQ(reader->FeedStatuses().at(0).messageCount, 0u);
        EXPECT_TRUE(debug.OneLineStartingWith("Tavrino: feed not opened: InternetOpenUrlW failed (error ")) << debug.Lines().size();
    }
}

TEST_F(TlsFeedTest, HttpsIsNeverLeftForHttpButHttpMayMoveToHttps) {
    const std::u16string down = Url("https", ports.good, "/to-http");
    EXPECT_EQ(Pass(down), Texts{"Cannot read " + std::string(down.begin(), down.end()) + ": redirected to a refused address"});
    EXPECT_EQ(debug.Lines(), Texts{"Tavrino: feed not opened: redirected to a refused address\n"});
    EXPECT_EQ(Pass(Url("http", ports.http, "/to-https")), Texts{"Delivered securely"});
    EXPECT_EQ(debug.Lines(), Texts{});
}
