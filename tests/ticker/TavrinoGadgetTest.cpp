// Winsock must come before windows.h.
#include "tests/support/LoopbackHttpServer.h"
#include "kit/Bstr.h"
#include "platform/UniqueHandle.h"
#include "platform/WideText.h"
#include "settings/DefaultFeedUrl.h"
#include "settings/FeedList.h"
#include "ticker/TavrinoGadget.h"
#include "tests/support/ComApartment.h"
#include "tests/support/HostStream.h"
#include "tests/support/MessagePump.h"
#include "tests/support/ProcessCounts.h"
#include "tests/support/TimeBudget.h"
#include "tests/ticker/ApplyFromPage.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <functional>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// The stream of a control whose list is "a" and whose other settings are the defaults. One test
// compares what Save writes with it byte for byte and then loads it into a second control; the
// load cases reuse it, so a change to the stream layout has to be made here too.
const Bytes Example = {0x10, 0x07, 0, 0, 0x04, 0, 0, 0, 0x61, 0, 0, 0, 0x40, 0x77, 0x1B, 0, 0, 0, 0, 0, 0, 0, 0, 0};



// A host's stream that fails every read and write from a given byte on.
class FailingStream final : public implements<FailingStream, IStream> {
public:
    ComPtr<IStream> inner;
    // At the initial 0 every transfer of at least one byte is refused, so a test sets the limit
    // before it hands the stream out.
    ULONG failAt = 0;
    // Counts the bytes that reads and writes have moved together. Seek leaves it alone, so it is
    // not the offset in the inner stream.
    ULONG position = 0;

    STDMETHODIMP Read(void* buffer, ULONG size, ULONG* read) override {
        // The check comes before the inner call, so a request that crosses the limit is refused
        // whole and moves nothing. With failAt 10 and position 8, four bytes fail because 12 > 10,
        // while two bytes end exactly at 10 and pass.
        if (position + size > failAt) return STG_E_READFAULT;
        HRESULT result = inner->Read(buffer, size, read);
        // Adds what the inner stream really gave, which near its end may be less than was asked
        // for. The caller must pass a count pointer, as it is read here.
        position += *read;
        return result;
    }
    STDMETHODIMP Write(const void* data, ULONG size, ULONG* written) override {
        if (position + size > failAt) return STG_E_MEDIUMFULL;
        HRESULT result = inner->Write(data, size, written);
        position += size;
        return result;
    }
    STDMETHODIMP Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* now) override {
        return inner->Seek(move, origin, now);
    }
    STDMETHODIMP SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
    STDMETHODIMP CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override { return E_NOTIMPL; }
    STDMETHODIMP Commit(DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP Revert() override { return E_NOTIMPL; }
    STDMETHODIMP LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP Stat(STATSTG*, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP Clone(IStream**) override { return E_NOTIMPL; }
};
// Gives each test one new control, created on the test's own thread. No message loop runs by
// itself: the control's notices and timer ticks wait in the queue until a test dispatches them, so
// a test decides when each one takes effect and can look at the state in between.
class TavrinoGadgetTest : public testing::Test {
protected:
    // The checks are EXPECTs because GoogleTest's ASSERT macros return from the function, which a
    // constructor does not allow.
    TavrinoGadgetTest() {
        EXPECT_EQ(TavrinoGadget::CreateInstance(nullptr, __uuidof(ITavrinoGadget), gadget.PutVoid()), S_OK);
        // The cast holds because the object was made by TavrinoGadget itself. It gives the tests
        // the class's own methods beside the COM interface.
        control = static_cast<TavrinoGadget*>(gadget.Get());
        gadget.As(IID_IPersistStreamInit, persist);
    }

    // Takes one notice of the control's window off the queue and hands it to the control.
    bool Dispatch(UINT notice) {
        MSG message;
        // The window and the equal lower and upper bounds restrict the search to this one notice,
        // so others stay queued in their order for later calls. False means that no such notice
        // was waiting.
        if (!PeekMessageW(&message, control->NotifyWindow(), notice, notice, PM_REMOVE)) return false;
        DispatchMessageW(&message);
        return true;
    }

    bool TimerTicks(DWORD timeout = TimeBudget::Arrival()) {
        // The tick is also dispatched, so the control has handled it when this returns true. False
        // means that none came in time, which some tests expect.
        return WaitForQueuedMessage(control->NotifyWindow(), WM_TIMER, timeout) && Dispatch(WM_TIMER);
    }

    // Declared before the interface pointers, hence built before them and destroyed after them:
    // the last Release of the control still happens inside the apartment.
    ComApartment apartment;
    ComPtr<ITavrinoGadget> gadget;
    ComPtr<IPersistStreamInit> persist;
    // Borrowed: the references in gadget and persist keep the object alive, and this pointer
    // dangles once both are reset.
    TavrinoGadget* control = nullptr;
};

TEST_F(TavrinoGadgetTest, StartsWithTheDefaultsAndThePlaceholder) {
    EXPECT_EQ(control->CurrentMessage().Text, std::u16string_view(PlaceholderText));
    EXPECT_TRUE(control->ReadyForNext());
    EXPECT_FALSE(control->WaitingBetweenMessages());
    EXPECT_FALSE(control->Paused());
    EXPECT_EQ(control->Settings().FeedList, DefaultFeedUrl());
    // The default period is 30 minutes: 30 × 60 × 1000 milliseconds.
    EXPECT_EQ(control->Reader()->RefreshPeriod(), 1800000);
    // Nothing moves before InitNew or Load.
    EXPECT_FALSE(TimerTicks(TimeBudget::Quiet()));
    CLSID classId{};
    EXPECT_EQ(persist->GetClassID(&classId), S_OK);
    EXPECT_EQ(classId, __uuidof(TavrinoGadget));
    EXPECT_EQ(persist->GetClassID(nullptr), E_POINTER);
}

TEST_F(TavrinoGadgetTest, PropertiesConvertUnitsAndWrap) {
    EXPECT_EQ(gadget->put_FeedRefreshRate(45), S_OK);
    // Minutes outside, milliseconds inside: 45 × 60,000 = 2,700,000. The reader gets the new
    // period from the put itself, without an apply notice being dispatched.
    EXPECT_EQ(control->Settings().RefreshPeriod, 2700000);
    EXPECT_EQ(control->Reader()->RefreshPeriod(), 2700000);
    INT value = 0;
    gadget->get_FeedRefreshRate(&value);
    EXPECT_EQ(value, 45);
    gadget->put_FeedRefreshRate(35792);  // no longer fits 32 bits as milliseconds
    // 35,792 × 60,000 = 2,147,520,000, which is 36,352 more than the largest 32-bit value plus
    // one. The product wraps round, so it lands that far above INT32_MIN.
    EXPECT_EQ(control->Settings().RefreshPeriod, INT32_MIN + 36352);
    gadget->put_DelayBetweenFeeds(7);
    EXPECT_EQ(control->Settings().Delay, 7000);
    gadget->get_DelayBetweenFeeds(&value);
    EXPECT_EQ(value, 7);
    gadget->put_SpeechSpeed(-10);
    gadget->get_SpeechSpeed(&value);
    EXPECT_EQ(value, -10);
    // Gets with no out pointer write nothing and succeed.
    EXPECT_EQ(gadget->get_FeedURLs(nullptr), S_OK);
    EXPECT_EQ(gadget->get_FeedRefreshRate(nullptr), S_OK);
    EXPECT_EQ(gadget->get_DelayBetweenFeeds(nullptr), S_OK);
    EXPECT_EQ(gadget->get_SpeechSpeed(nullptr), S_OK);
}

TEST_F(TavrinoGadgetTest, AnEmptyOrAbsentFeedListBecomesTheDefault) {
    Bstr list(L"http://127.0.0.1:1/a URL ");
    ASSERT_EQ(gadget->put_FeedURLs(list.Get()), S_OK);
    Bstr read;
    gadget->get_FeedURLs(read.Put());
    EXPECT_EQ(read.View(), L"http://127.0.0.1:1/a URL ");
    // Both forms of "nothing" are tried, a null BSTR and an allocated one of length zero. Detach
    // passes the second to the loop, which frees it at the end of its pass; SysFreeString accepts
    // the null as well.
    for (BSTR empty : {static_cast<BSTR>(nullptr), Bstr(L"").Detach()}) {
        EXPECT_EQ(gadget->put_FeedURLs(empty), S_OK);
        gadget->get_FeedURLs(read.Put());
        EXPECT_EQ(std::u16string_view(AsUtf16(read.Get()), read.View().size()), DefaultFeedUrl());
        EXPECT_TRUE(control->ReadyForNext());
        SysFreeString(empty);
    }
}

// The control takes no list that its settings stream could not give back,
// so nothing it saves is refused when read.
TEST_F(TavrinoGadgetTest, TakesNoFeedListItsSettingsCouldNotHold) {
    // Builds a list of exactly the given number of units by padding a loopback address with the
    // letter a, so the cases differ in length alone.
    const auto list = [](size_t units) {
        std::wstring text = L"http://127.0.0.1:1/";
        text.resize(units, L'a');
        return text;
    };
    struct Case {
        const char* name;
        size_t units;
        HRESULT put;
    };
    const Bstr kept(L"http://127.0.0.1:1/kept URL ");
    for (const Case c : {Case{"just under", MaxFeedListUnits - 1, S_OK}, Case{"at the limit", MaxFeedListUnits, S_OK},
                         Case{"just over", MaxFeedListUnits + 1, E_INVALIDARG}, Case{"740,005 units", 740005, E_INVALIDARG}}) {
        SCOPED_TRACE(c.name);
        // Each case starts from a known list. After a refused put the getter must still return
        // this one, which shows that the refusal left the old list in place.
        ASSERT_EQ(gadget->put_FeedURLs(kept.Get()), S_OK);
        const Bstr given(list(c.units));
        EXPECT_EQ(gadget->put_FeedURLs(given.Get()), c.put);
        const std::wstring_view expected = c.put == S_OK ? given.View() : kept.View();
        Bstr read;
        gadget->get_FeedURLs(read.Put());
        // Compared inside EXPECT_TRUE, so a failure does not print two texts of such length.
        EXPECT_TRUE(read.View() == expected);
        ComPtr<IStream> stream = StreamOf({});
        // FALSE asks Save to leave the dirty flag as it is. The clean flag checked after the Load
        // therefore speaks for the Load, which returns S_OK for a broken stream too but then
        // leaves the control dirty.
        ASSERT_EQ(persist->Save(stream.Get(), FALSE), S_OK);
        ASSERT_EQ(persist->Load(StreamOf(BytesOf(stream.Get())).Get()), S_OK);
        EXPECT_EQ(persist->IsDirty(), S_FALSE);
        gadget->get_FeedURLs(read.Put());
        EXPECT_TRUE(read.View() == expected);
    }
}

TEST_F(TavrinoGadgetTest, SpeedSetsTheTickPeriod) {
    // The three speeds lie on 50 - 4 × speed milliseconds: 90 at -10, 50 at 0 and 10 at 10.
    EXPECT_EQ(TavrinoGadget::TickPeriod(-10), 90u);
    EXPECT_EQ(TavrinoGadget::TickPeriod(0), 50u);
    EXPECT_EQ(TavrinoGadget::TickPeriod(10), 10u);
    EXPECT_EQ(TavrinoGadget::TickPeriod(13), 10u);  // the formula gives nothing a timer takes
    // At the other end the same line would give more than 32 bits hold, and the result stops at
    // the longest period a Windows timer takes.
    EXPECT_EQ(TavrinoGadget::TickPeriod(INT32_MIN), UINT(USER_TIMER_MAXIMUM));
    gadget->put_SpeechSpeed(10);
    // Neither InitNew nor Load has run here: the put of the speed is enough to start the timer.
    EXPECT_TRUE(TimerTicks());
}

TEST_F(TavrinoGadgetTest, SavesAndLoadsTheDocumentedBytes) {
    Bstr a(L"a");
    gadget->put_FeedURLs(a.Get());
    ULARGE_INTEGER size{};
    EXPECT_EQ(persist->GetSizeMax(&size), S_OK);
    EXPECT_EQ(size.QuadPart, 24u);
    EXPECT_EQ(persist->GetSizeMax(nullptr), E_POINTER);
    ComPtr<IStream> stream = StreamOf({});
    EXPECT_EQ(persist->Save(stream.Get(), TRUE), S_OK);
    EXPECT_EQ(BytesOf(stream.Get()), Example);
    EXPECT_EQ(persist->Save(nullptr, TRUE), E_INVALIDARG);

    ComPtr<ITavrinoGadget> other;
    ASSERT_EQ(TavrinoGadget::CreateInstance(nullptr, __uuidof(ITavrinoGadget), other.PutVoid()), S_OK);
    auto* loaded = static_cast<TavrinoGadget*>(other.Get());
    ComPtr<IPersistStreamInit> otherPersist;
    other.As(IID_IPersistStreamInit, otherPersist);
    otherPersist->InitNew();
    // Makes the second control differ from the stream and marks it dirty, so the Load has to bring
    // the speed back to 0 and clear the flag for the checks below to hold.
    other->put_SpeechSpeed(4);
    EXPECT_EQ(otherPersist->IsDirty(), S_OK);
    EXPECT_EQ(otherPersist->Load(StreamOf(Example).Get()), S_OK);
    EXPECT_EQ(loaded->Settings().FeedList, u"a");
    EXPECT_EQ(loaded->Settings().RefreshPeriod, 1800000);
    EXPECT_EQ(loaded->Settings().Speed, 0);
    EXPECT_EQ(otherPersist->IsDirty(), S_FALSE);
    // A put that changes nothing must not mark the control dirty, or a host would be told to save
    // again without cause.
    other->put_SpeechSpeed(0);  // the value it holds
    EXPECT_EQ(otherPersist->IsDirty(), S_FALSE);
    MSG message;
    EXPECT_TRUE(PeekMessageW(&message, loaded->NotifyWindow(), WM_TICKER_APPLY, WM_TICKER_APPLY, PM_REMOVE));
}

TEST_F(TavrinoGadgetTest, TheApplyNoticeRestartsTheReaderOnlyWhenItsListChanged) {
    // Every request after the first waits for the test to look at the store.
    const UniqueHandle looked{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    std::atomic<int> requests{0};
    LoopbackHttpServer server([&](LoopbackHttpServer::Exchange& exchange) {
        // A restarted reader would empty the store and soon fill it again with the same single
        // message. Holding back its second request keeps the store empty for long enough that the
        // size checks below would notice.
        if (++requests > 1) WaitForSingleObject(looked.Get(), TimeBudget::Arrival());
        exchange.Send(LoopbackHttpServer::Response(
            200, "<rss version=\"2.0\"><channel><item><link>http://x/</link><description>fetched</description></item></channel></rss>",
            "Content-Type: application/rss+xml\r\n"));
    });
    FeedReader& reader = *control->Reader();
    // InitNew's notice is still queued when a put of the list starts the reader.
    persist->InitNew();
    const std::string list = server.UrlNarrow("/feed") + " URL ";
    gadget->put_FeedURLs(Bstr(std::wstring(list.begin(), list.end())).Get());
    // The next-message notice tells that the first pass has stored its message. Taking that
    // message for display does not remove it, so the size stays 1.
    ASSERT_TRUE(WaitForQueuedMessage(control->NotifyWindow(), WM_TICKER_NEXT, TimeBudget::Arrival()));
    ASSERT_TRUE(Dispatch(WM_TICKER_NEXT));
    ASSERT_EQ(reader.Store().Size(), 1u);
    // The notice finds the reader running on the same list: the worker and
    // the messages of its pass stay.
    ASSERT_TRUE(Dispatch(WM_TICKER_APPLY));
    EXPECT_EQ(reader.Store().Size(), 1u);
    // A load of the same list with another period gives the worker the
    // period: its messages stay, and nothing is fetched again.
    gadget->put_FeedRefreshRate(2);
    ComPtr<IStream> stream = StreamOf({});
    ASSERT_EQ(persist->Save(stream.Get(), FALSE), S_OK);
    // Moves the period away from the saved one, so the 120,000 milliseconds (2 minutes) seen after
    // the Load can have come from the stream alone.
    gadget->put_FeedRefreshRate(30);
    ASSERT_EQ(persist->Load(StreamOf(BytesOf(stream.Get())).Get()), S_OK);
    EXPECT_EQ(reader.RefreshPeriod(), 120000);
    ASSERT_TRUE(Dispatch(WM_TICKER_APPLY));
    EXPECT_EQ(reader.Store().Size(), 1u);
    EXPECT_EQ(server.Requests(), std::vector<std::string>{"/feed"});
    // Lets go of a request that might still be held, so the server need not wait out the time
    // limit when it is destroyed.
    SetEvent(looked.Get());
}

// Whatever period a caller stores, the reader asks a server at most once a
// minute; what was stored reads back unchanged.
TEST(GadgetRefreshBounds, NoStoredPeriodFloodsTheServer) {
    ComApartment apartment;
    LoopbackHttpServer server([](LoopbackHttpServer::Exchange& exchange) {
        exchange.Send(LoopbackHttpServer::Response(
            200, "<rss version=\"2.0\"><channel><item><description>x</description></item></channel></rss>"));
    });
    struct Case {
        const char* path;
        INT minutes;  // as put; the page puts 0 for an empty box and for 2^31 or more
        INT readBack;
    };
    // The read-back values follow from 32-bit wrapping and division that drops the fraction.
    // 35,792 minutes wrap to -2,147,447,296 ms, which gives -35,790; 71,583 wrap to 12,704 ms,
    // less than a minute, so 0; INT_MIN wraps to exactly 0; INT_MAX wraps to -60,000 ms, so -1.
    const Case cases[] = {
        {"/zero", 0, 0},          {"/negative", -5, -5},        {"/35792", 35792, -35790},
        {"/71583", 71583, 0},     {"/min", INT_MIN, 0},         {"/max", INT_MAX, -1},
    };
    // Keeps all controls, and with them their readers, alive through the watching time below.
    // Declared after the server, so the readers end while it still answers.
    std::vector<ComPtr<ITavrinoGadget>> gadgets;
    for (const Case& c : cases) {
        ComPtr<ITavrinoGadget> gadget;
        ASSERT_EQ(TavrinoGadget::CreateInstance(nullptr, __uuidof(ITavrinoGadget), gadget.PutVoid()), S_OK);
        TavrinoGadget* control = static_cast<TavrinoGadget*>(gadget.Get());
        // The period goes in before the list, because the put of the list starts the reader and
        // its first wait must already use the bounded period.
        EXPECT_EQ(gadget->put_FeedRefreshRate(c.minutes), S_OK);
        // A value that no case expects, so a getter that wrote nothing would be noticed even where
        // 0 is right.
        INT minutes = 12345;
        gadget->get_FeedRefreshRate(&minutes);
        EXPECT_EQ(minutes, c.readBack) << c.path;
        EXPECT_EQ(control->Reader()->RefreshPeriod(), 60000) << c.path;
        const std::string list = server.UrlNarrow(c.path);
        EXPECT_EQ(gadget->put_FeedURLs(Bstr(std::wstring(list.begin(), list.end())).Get()), S_OK);
        gadgets.push_back(gadget);
    }
    // Each reader's first pass, then a stretch in which none may come back.
    ASSERT_TRUE(PumpMessagesUntil([&] { return server.Requests().size() >= std::size(cases); }, TimeBudget::Arrival()));
    EXPECT_FALSE(PumpMessagesUntil([&] { return server.Requests().size() > std::size(cases); }, TimeBudget::Watching()));
    std::vector<std::string> requests = server.Requests();
    std::vector<std::string> expected;
    for (const Case& c : cases) expected.push_back(c.path);
    std::sort(requests.begin(), requests.end());
    std::sort(expected.begin(), expected.end());
    // Each control has a path of its own, so equal sorted lists mean that each reader asked
    // exactly once, whatever order the requests came in.
    EXPECT_EQ(requests, expected);
}

// A period changed from 30 minutes to 1 while the reader waits, through a
// put, the page's Apply or a load of the same list: the next pass comes
// within a minute of the last, and the messages stay meanwhile.
TEST(GadgetRefreshPeriod, AShorterPeriodEndsTheWaitThatHasBegunAndKeepsTheMessages) {
    ComApartment apartment;
    LoopbackHttpServer server([](LoopbackHttpServer::Exchange& exchange) {
        exchange.Send(LoopbackHttpServer::Response(
            200, "<rss version=\"2.0\"><channel><item><link>http://x/</link><description>kept</description></item></channel></rss>",
            "Content-Type: application/rss+xml\r\n"));
    });
    struct Way {
        const char* path;
        std::function<void(ITavrinoGadget&, IPersistStreamInit&, const Bstr&)> change;
    };
    const Way ways[] = {
        {"/put", [](ITavrinoGadget& g, IPersistStreamInit&, const Bstr&) { g.put_FeedRefreshRate(1); }},
        {"/apply", [](ITavrinoGadget& g, IPersistStreamInit&, const Bstr&) { ApplyFromPage(g, L"1"); }},
        {"/load",
         [](ITavrinoGadget& g, IPersistStreamInit& persist, const Bstr& list) {
             // What a control of the same list and a one-minute period saved.
             ComPtr<ITavrinoGadget> saved;
             // A failed ASSERT leaves just this lambda. The failure is recorded, but the test body
             // goes on with the next control.
             ASSERT_EQ(TavrinoGadget::CreateInstance(nullptr, __uuidof(ITavrinoGadget), saved.PutVoid()), S_OK);
             saved->put_FeedURLs(list.Get());
             saved->put_FeedRefreshRate(1);
             ComPtr<IPersistStreamInit> savedPersist;
             ASSERT_EQ(saved.As(IID_IPersistStreamInit, savedPersist), S_OK);
             ComPtr<IStream> stream = StreamOf({});
             ASSERT_EQ(savedPersist->Save(stream.Get(), TRUE), S_OK);
             ASSERT_EQ(persist.Load(StreamOf(BytesOf(stream.Get())).Get()), S_OK);
             (void)g;
         }},
    };
    // What must stay alive for each control while the test waits. The reader belongs to the gadget
    // and is valid as long as that is held; moving the struct into the vector does not move the
    // control.
    struct Running {
        ComPtr<ITavrinoGadget> gadget;
        ComPtr<IPersistStreamInit> persist;
        Bstr list;
        FeedReader* reader;
    };
    std::vector<Running> controls;
    for (const Way& way : ways) {
        Running running;
        ASSERT_EQ(TavrinoGadget::CreateInstance(nullptr, __uuidof(ITavrinoGadget), running.gadget.PutVoid()), S_OK);
        ASSERT_EQ(running.gadget.As(IID_IPersistStreamInit, running.persist), S_OK);
        running.persist->InitNew();
        const std::string list = server.UrlNarrow(way.path) + " URL ";
        running.list = Bstr(std::wstring(list.begin(), list.end()));
        ASSERT_EQ(running.gadget->put_FeedURLs(running.list.Get()), S_OK);
        running.reader = static_cast<TavrinoGadget*>(running.gadget.Get())->Reader();
        controls.push_back(std::move(running));
    }
    // A request reaches the server before its answer reaches the store, so the first wait needs
    // this condition as well as the request count.
    const auto stored = [&] {
        return std::all_of(controls.begin(), controls.end(), [](const Running& r) { return r.reader->Store().Size() == 1; });
    };
    // Every first pass has landed; the readers wait half an hour.
    ASSERT_TRUE(PumpMessagesUntil([&] { return server.Requests().size() == std::size(ways) && stored(); },
                                  TimeBudget::Arrival()));
    const ULONGLONG firstPasses = GetTickCount64();
    for (size_t i = 0; i < std::size(ways); ++i)
        ways[i].change(*controls[i].gadget.Get(), *controls[i].persist.Get(), controls[i].list);
    // Checked before any message is pumped: all three ways hand the reader its new period
    // directly, 1 × 60,000 milliseconds.
    for (const Running& running : controls) EXPECT_EQ(running.reader->RefreshPeriod(), 60000);
    // No restart: nothing is asked again at once, and the messages stay.
    EXPECT_FALSE(PumpMessagesUntil([&] { return server.Requests().size() > std::size(ways); }, TimeBudget::Quiet()));
    EXPECT_TRUE(stored());
    ASSERT_TRUE(PumpMessagesUntil([&] { return server.Requests().size() == 2 * std::size(ways); },
                                  TimeBudget::AfterAMinute()));
    // The clock was read after the last of the first passes had landed, while the other readers
    // may have begun their wait earlier. The arrival budget is taken off the minute to allow for
    // that head start.
    EXPECT_GE(GetTickCount64() - firstPasses, 60000u - TimeBudget::Arrival());
    EXPECT_TRUE(stored());
    std::vector<std::string> requests = server.Requests();
    std::sort(requests.begin(), requests.end());
    EXPECT_EQ(requests, (std::vector<std::string>{"/apply", "/apply", "/load", "/load", "/put", "/put"}));
}

TEST_F(TavrinoGadgetTest, SaveReturnsTheFirstWriteError) {
    ComPtr<FailingStream> failing;
    ASSERT_EQ(FailingStream::CreateInstance(nullptr, IID_IStream, failing.PutVoid()), S_OK);
    failing->inner = StreamOf({});
    // Writes that end by byte 10 go through and the first one to cross it is refused. Save must
    // return that very code.
    failing->failAt = 10;
    EXPECT_EQ(persist->Save(failing.Get(), FALSE), STG_E_MEDIUMFULL);
}

struct BrokenLoad {
    const char* name;
    Bytes bytes;
    ULONG failReadAt;  // 0: the stream never fails
    // Whether the stream counted as read. Load's result does not tell, being S_OK in all cases;
    // the dirty flag does, as the control stays dirty when its settings are not those of the
    // stream.
    bool loaded;
    // The period expected afterwards, in milliseconds: 1,800,000 when it came from the stream,
    // 120,000 when the two minutes put before the Load remained.
    int32_t refresh;
};

class TavrinoGadgetLoad : public TavrinoGadgetTest, public testing::WithParamInterface<BrokenLoad> {};

// Whatever the stream, Load succeeds, the control keeps working with the
// default list, and the settings take effect through WM_TICKER_APPLY.
TEST_P(TavrinoGadgetLoad, EndsInAWorkingControl) {
    const BrokenLoad& c = GetParam();
    persist->InitNew();
    // Removes the notice that InitNew queued, so the one dispatched after the Load must be the
    // Load's own.
    Dispatch(WM_TICKER_APPLY);
    // Two minutes differ from the default 30, which shows whether a stream replaced the period or
    // left it.
    gadget->put_FeedRefreshRate(2);
    ComPtr<IStream> stream = StreamOf(c.bytes);
    ComPtr<FailingStream> failing;
    if (c.failReadAt != 0) {
        ASSERT_EQ(FailingStream::CreateInstance(nullptr, IID_IStream, failing.PutVoid()), S_OK);
        failing->inner = stream;
        failing->failAt = c.failReadAt;
        stream = ComPtr<IStream>(failing.Get());
    }
    EXPECT_EQ(persist->Load(stream.Get()), S_OK);
    EXPECT_EQ(persist->IsDirty(), c.loaded ? S_FALSE : S_OK);
    // The size is tested before byte 4 is looked at, since the empty case has no such byte. The
    // list "a" is expected for the full example and for the stream that ends after the list; the
    // rest fall back to the default.
    EXPECT_EQ(control->Settings().FeedList, c.loaded && c.bytes.size() > 10 && c.bytes[4] == 4 ? u"a" : DefaultFeedUrl());
    EXPECT_EQ(control->Settings().RefreshPeriod, c.refresh);
    EXPECT_EQ(control->Reader()->RefreshPeriod(), c.refresh);
    EXPECT_TRUE(Dispatch(WM_TICKER_APPLY));
    EXPECT_TRUE(TimerTicks());
}

// A stream that simply ends after the list counts as loaded, and the period it lacks keeps its
// present value. A read error counts as not loaded, yet what was read before it stays: with the
// limit at byte 17 the period is already the stream's 1,800,000 while the list returns to the
// default.
INSTANTIATE_TEST_SUITE_P(
    Streams, TavrinoGadgetLoad,
    testing::Values(BrokenLoad{"example", Example, 0, true, 1800000},
                    BrokenLoad{"newer_version", {0x11, 0x07, 0, 0, 4, 0, 0, 0, 0x61, 0, 0, 0}, 0, false, 120000},
                    BrokenLoad{"empty", {}, 0, false, 120000},
                    BrokenLoad{"huge_length", {0x10, 0x07, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x61, 0}, 0, false, 120000},
                    BrokenLoad{"ends_after_list", {0x10, 0x07, 0, 0, 4, 0, 0, 0, 0x61, 0, 0, 0}, 0, true, 120000},
                    BrokenLoad{"read_fails_in_delay", Example, 17, false, 1800000}),
    [](const testing::TestParamInfo<BrokenLoad>& info) { return std::string(info.param.name); });

TEST_F(TavrinoGadgetTest, LoadWithoutAStreamStillStartsTheTicker) {
    EXPECT_EQ(persist->Load(nullptr), S_OK);
    EXPECT_EQ(control->Settings().FeedList, DefaultFeedUrl());
    EXPECT_TRUE(Dispatch(WM_TICKER_APPLY));
}

TEST_F(TavrinoGadgetTest, TakesTheNextMessageOnlyWhenReady) {
    std::vector<FeedStatus> statuses;
    // Fills the store directly, so the order of messages is known and no server is needed. The
    // test then posts the notices itself.
    control->Reader()->Store().ReplaceMessages({{SharedText(u"l1"), SharedText(u"first")},
                                                {SharedText(u"l2"), SharedText(NoSubscriptionsText)},
                                                {SharedText(u"l3"), SharedText(u"third")}},
                                               statuses);
    PostMessageW(control->NotifyWindow(), WM_TICKER_NEXT, 0, 0);
    ASSERT_TRUE(Dispatch(WM_TICKER_NEXT));
    EXPECT_EQ(control->CurrentMessage().Text, std::u16string_view(u"first"));
    EXPECT_FALSE(control->ReadyForNext());
    // A notice while a real message scrolls is dropped.
    PostMessageW(control->NotifyWindow(), WM_TICKER_NEXT, 0, 0);
    // Dispatch returning true says that the notice was taken off the queue, not that it had an
    // effect; the text below shows that it had none.
    ASSERT_TRUE(Dispatch(WM_TICKER_NEXT));
    EXPECT_EQ(control->CurrentMessage().Text, std::u16string_view(u"first"));

    // The wait (delay 0) asks for the next message at once; the second placeholder text stays ready.
    control->StartWaitBetweenMessages();
    EXPECT_TRUE(control->WaitingBetweenMessages());
    ASSERT_TRUE(WaitForQueuedMessage(control->NotifyWindow(), WM_TICKER_NEXT, TimeBudget::Arrival()));
    ASSERT_TRUE(Dispatch(WM_TICKER_NEXT));
    EXPECT_EQ(control->CurrentMessage().Text, std::u16string_view(NoSubscriptionsText));
    EXPECT_FALSE(control->WaitingBetweenMessages());
    // This text counts as a placeholder even when it comes from the store, so the next notice
    // replaces it without a wait being started first.
    EXPECT_TRUE(control->ReadyForNext());
    PostMessageW(control->NotifyWindow(), WM_TICKER_NEXT, 0, 0);
    ASSERT_TRUE(Dispatch(WM_TICKER_NEXT));
    EXPECT_EQ(control->CurrentMessage().Text, std::u16string_view(u"third"));
}

TEST_F(TavrinoGadgetTest, ReleaseDuringLongWaitsEndsThemAtOnce) {
    // Counted before the waits begin, so the equal count at the end shows that whatever threads
    // they used have finished by the time the last Release returns.
    const DWORD threads = ProcessThreadCount();
    // An hour, 3,600 seconds: a release that sat out the delay could not pass the time check
    // below.
    gadget->put_DelayBetweenFeeds(3600);
    // Two message changes within one delay: two waits run at once.
    control->StartWaitBetweenMessages();
    control->StartWaitBetweenMessages();
    // Fetched now, because the control may not be touched after its last reference is gone.
    const HWND window = control->NotifyWindow();
    // This pointer holds a reference to the same object. It has to go first, so that the timed
    // reset of gadget is the one that destroys the control.
    persist.Reset();
    const auto start = std::chrono::steady_clock::now();
    gadget.Reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(TimeBudget::Stop()));
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(ProcessThreadCount(), threads);
    MSG message;
    // The null window makes the search cover all windows of this thread: an ended wait must not
    // have asked for a next message on its way out.
    EXPECT_FALSE(PeekMessageW(&message, nullptr, WM_TICKER_NEXT, WM_TICKER_NEXT, PM_NOREMOVE));
}

TEST_F(TavrinoGadgetTest, KeepsItsSiteAndNamesItsPage) {
    ComPtr<IObjectWithSite> withSite;
    ASSERT_EQ(gadget.As(IID_IObjectWithSite, withSite), S_OK);
    ComPtr<IUnknown> site;
    EXPECT_EQ(withSite->GetSite(IID_IUnknown, site.PutVoid()), E_FAIL);
    // Any COM object serves as a site here. A stream has an interface beyond IUnknown, so GetSite
    // can be seen to ask the site for the interface named by the caller.
    ComPtr<IStream> anything = StreamOf({});
    EXPECT_EQ(withSite->SetSite(anything.Get()), S_OK);
    EXPECT_EQ(withSite->GetSite(IID_IStream, site.PutVoid()), S_OK);
    EXPECT_EQ(site.Get(), static_cast<IUnknown*>(anything.Get()));
    EXPECT_EQ(withSite->GetSite(IID_IUnknown, nullptr), E_POINTER);
    // A null site clears the stored one, after which GetSite fails just as it did before a site
    // was set.
    withSite->SetSite(nullptr);
    EXPECT_EQ(withSite->GetSite(IID_IUnknown, site.PutVoid()), E_FAIL);
}

}  // namespace
