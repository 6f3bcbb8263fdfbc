// The options page in property frames, for a live ticker control: the kit's
// frame, driven as a person would from a second thread, and Wine's standard
// frame, which we did not write.
#include "tests/support/LoopbackHttpServer.h"
#include "kit/Bstr.h"
#include "kit/ClassObject.h"
#include "kit/Module.h"
#include "kit/PropertyFrame.h"
#include "platform/WideText.h"
#include "tests/options/DialogWatcher.h"
#include "tests/options/FrameDriver.h"
#include "platform/DeviceContextHandle.h"
#include "platform/GdiObjectHandle.h"
#include "tests/options/RecordingPage.h"
#include "tests/support/ComApartment.h"
#include "tests/support/TimeBudget.h"
#include "ticker/TavrinoGadget.h"
#include <gtest/gtest.h>
#include <olectl.h>
#include <fstream>

namespace {

std::string Rss(const std::string& text) {
    return "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><item><link>http://x/</link><description>" + text +
           "</description></item></channel></rss>";
}

// Makes the pages of one class through a class object of the test's while it exists.
class ClassRegistration {
public:
    ClassRegistration(REFCLSID classId, ClassObject::Creator creator) : object_(creator) {
        EXPECT_EQ(CoRegisterClassObject(classId, &object_, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie_), S_OK);
    }
    ~ClassRegistration() { CoRevokeClassObject(cookie_); }
    ClassRegistration(const ClassRegistration&) = delete;
    ClassRegistration& operator=(const ClassRegistration&) = delete;

private:
    ClassObject object_;
    DWORD cookie_ = 0;
};

class PropertyFrameTest : public testing::Test {
protected:
    explicit PropertyFrameTest(ClassObject::Creator pageMaker = &TavrinoGadgetPropPage::CreateInstance)
        : pages(__uuidof(TavrinoGadgetPropPage), pageMaker),
          server([](LoopbackHttpServer::Exchange& exchange) {
              exchange.Send(LoopbackHttpServer::Response(200, Rss(exchange.Path()), "Content-Type: text/xml\r\n"));
          }) {
        EXPECT_EQ(TavrinoGadget::CreateInstance(nullptr, __uuidof(ITavrinoGadget), gadget.PutVoid()), S_OK);
        gadget->put_DelayBetweenFeeds(4);
        Bstr list(AsWide(server.Url("/a")));
        gadget->put_FeedURLs(list.Get());
        // The worker's first pass, before anyone opens the frame: over once the
        // feed's message is shown, and with it the transfer's thread, which
        // holds a module lock of its own while it runs.
        auto* control = static_cast<TavrinoGadget*>(gadget.Get());
        EXPECT_TRUE(notices.PumpUntil([&] { return control->CurrentMessage().Text.View() == u"/a"; }, TimeBudget::Arrival()));
        EXPECT_EQ(server.Requests().size(), 1u);
    }

    // What the control's properties verb and a host do: the control's pages in the kit's frame.
    HRESULT ShowControlsPages() {
        ComPtr<ISpecifyPropertyPages> specify;
        EXPECT_EQ(gadget.As(IID_ISpecifyPropertyPages, specify), S_OK);
        CAUUID pages{};
        EXPECT_EQ(specify->GetPages(&pages), S_OK);
        IUnknown* objects[] = {gadget.Get()};
        const HRESULT shown = ShowPropertyFrame(nullptr, 0, 0, L"Tavrino", 1, objects, pages.cElems, pages.pElems, 0, 0,
                                                nullptr);
        CoTaskMemFree(pages.pElems);
        return shown;
    }

    std::wstring Feeds() {
        Bstr feeds;
        gadget->get_FeedURLs(feeds.Put());
        return std::wstring(feeds.View());
    }
    std::vector<INT> Numbers() {
        INT refresh = 0, delay = 0, speed = 0;
        gadget->get_FeedRefreshRate(&refresh);
        gadget->get_DelayBetweenFeeds(&delay);
        gadget->get_SpeechSpeed(&speed);
        return {refresh, delay, speed};
    }
    // The requests the control's worker made once things have settled.
    std::vector<std::string> RequestsAfter(size_t count) {
        notices.PumpUntil([&] { return server.Requests().size() >= count; }, TimeBudget::Arrival());
        notices.PumpFor(TimeBudget::Quiet());
        return server.Requests();
    }
    ULONG References() {
        gadget->AddRef();
        return gadget->Release();
    }

    ComApartment apartment;
    // The pages the control names come from the test's class object.
    ClassRegistration pages;
    NoticeWindow notices;
    LoopbackHttpServer server;
    ComPtr<ITavrinoGadget> gadget;
};

// What the driver saw on the way.
struct Seen {
    std::wstring caption, tab;
    LRESULT items = 0;
    bool applyAtStart = true, applyAfterEdits = false, applyAfterApply = true;
    RECT page{}, display{}, ok{}, client{};
};

TEST_F(PropertyFrameTest, AppliesWhatAPersonEditedAndOkCloses) {
    const std::wstring added = std::wstring(AsWide(server.Url("/b")));
    Seen seen;
    {
        FrameDriver person([&](FrameDriver& d) {
            const HWND frame = d.Frame();
            seen.caption = DialogWatcher::Text(frame);
            wchar_t tab[64] = L"";
            TCITEMW item{TCIF_TEXT, 0, 0, tab, 64, 0, 0};
            SendMessageW(d.Control(PropertyFrame::PageTabs), TCM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
            seen.tab = tab;
            const HWND page = GetParent(d.Control(IDC_FEED_URL));
            GetWindowRect(page, &seen.page);
            GetWindowRect(d.Control(PropertyFrame::PageTabs), &seen.display);
            SendMessageW(d.Control(PropertyFrame::PageTabs), TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&seen.display));
            GetWindowRect(d.Control(IDOK), &seen.ok);
            GetClientRect(frame, &seen.client);
            MapWindowPoints(frame, nullptr, reinterpret_cast<POINT*>(&seen.client), 2);
            const HWND apply = d.Control(PropertyFrame::ApplyButton);
            seen.applyAtStart = IsWindowEnabled(apply);

            // Types a URL and presses Enter, which the page takes as Add.
            d.Type(d.Control(IDC_FEED_URL), added);
            d.Key(d.Control(IDC_FEED_URL), VK_RETURN);
            PostMessageW(d.Control(IDC_RELOAD_MINUTES), EM_SETSEL, 0, -1);
            d.Type(d.Control(IDC_RELOAD_MINUTES), L"45");
            d.Key(d.Control(IDC_SPEED), VK_RIGHT);
            d.Key(d.Control(IDC_SPEED), VK_RIGHT);
            d.Sync();
            seen.items = SendMessageW(d.Control(IDC_FEED_LIST), LB_GETCOUNT, 0, 0);
            seen.applyAfterEdits = IsWindowEnabled(apply);
            d.Click(apply);
            d.Sync();
            seen.applyAfterApply = IsWindowEnabled(apply);
            d.Click(d.Control(IDOK));
        });
        EXPECT_EQ(ShowControlsPages(), S_OK);
        EXPECT_TRUE(person.Succeeded());
    }
    EXPECT_EQ(seen.caption, L"Tavrino Properties");
    EXPECT_EQ(seen.tab, L"Tavrino Settings");
    // The page fills the tabs' display area; OK is under it, inside the frame.
    EXPECT_TRUE(EqualRect(&seen.page, &seen.display));
    EXPECT_GE(seen.ok.top, seen.display.bottom);
    EXPECT_LE(seen.ok.bottom, seen.client.bottom);
    EXPECT_LE(seen.ok.right, seen.client.right);
    EXPECT_FALSE(seen.applyAtStart);
    EXPECT_EQ(seen.items, 2);
    EXPECT_TRUE(seen.applyAfterEdits);
    EXPECT_FALSE(seen.applyAfterApply);

    const std::wstring first = std::wstring(AsWide(server.Url("/a")));
    EXPECT_EQ(Feeds(), first + L" URL " + added + L" URL ");
    EXPECT_EQ(Numbers(), (std::vector<INT>{45, 4, 2}));
    // Apply restarted the worker, which fetched both feeds at once; OK, with
    // nothing changed since, restarted nothing.
    EXPECT_EQ(RequestsAfter(3), (std::vector<std::string>{"/a", "/a", "/b"}));
}

TEST_F(PropertyFrameTest, CancelAfterAnEditChangesNothing) {
    {
        FrameDriver person([&](FrameDriver& d) {
            d.Type(d.Control(IDC_FEED_URL), L"c.example");
            d.Key(d.Control(IDC_FEED_URL), VK_RETURN);
            d.Type(d.Control(IDC_RELOAD_MINUTES), L"7");
            d.Click(d.Control(IDCANCEL));
        });
        EXPECT_EQ(ShowControlsPages(), S_OK);
        EXPECT_TRUE(person.Succeeded());
    }
    EXPECT_EQ(Feeds(), std::wstring(AsWide(server.Url("/a"))));
    EXPECT_EQ(Numbers(), (std::vector<INT>{30, 4, 0}));
    EXPECT_EQ(RequestsAfter(1), std::vector<std::string>{"/a"});
}

// Tab goes through the page's controls to the frame's buttons; Escape cancels.
TEST_F(PropertyFrameTest, TheKeyboardMovesThroughPageAndFrame) {
    std::vector<int> focus;
    {
        FrameDriver person([&](FrameDriver& d) {
            for (int step = 0; step < 14; ++step) {
                focus.push_back(GetDlgCtrlID(d.Focus()));
                d.Key(d.Focus(), VK_TAB);
                d.Sync();
            }
            d.Key(d.Control(IDC_SPEED), VK_LEFT);
            d.Key(d.Focus(), VK_ESCAPE);
        });
        EXPECT_EQ(ShowControlsPages(), S_OK);
        EXPECT_TRUE(person.Succeeded());
    }
    // Apply is disabled, so Tab passes it by, and so it does the boxes whose checks are off.
    EXPECT_EQ(focus, (std::vector<int>{IDC_RELOAD_MINUTES, IDC_FEED_URL, IDC_ADD, IDC_FEED_LIST, IDC_REMOVE, IDC_SPEED,
                                       IDC_WAIT_SECONDS, IDC_SHOWS, IDC_SOURCE_AND_AGE, IDC_NEWEST_FIRST, IDC_HIDE_OLDER,
                                       IDC_CONTINUOUS, IDOK, IDCANCEL}));
    EXPECT_EQ(Numbers(), (std::vector<INT>{30, 4, 0}));
}

// A move of the slider alone is a change that OK applies.
TEST_F(PropertyFrameTest, OkAppliesASpeedChangeAlone) {
    bool applyEnabled = false;
    {
        FrameDriver person([&](FrameDriver& d) {
            d.Key(d.Control(IDC_SPEED), VK_LEFT);
            d.Sync();
            applyEnabled = IsWindowEnabled(d.Control(PropertyFrame::ApplyButton));
            d.Key(d.Control(IDOK), VK_RETURN);
        });
        EXPECT_EQ(ShowControlsPages(), S_OK);
        EXPECT_TRUE(person.Succeeded());
    }
    EXPECT_TRUE(applyEnabled);
    EXPECT_EQ(Numbers(), (std::vector<INT>{30, 4, -1}));
    // The list was not changed: the worker was not restarted.
    EXPECT_EQ(RequestsAfter(1), std::vector<std::string>{"/a"});
}

// The ticker's options as a person sets them: the page shows the control's,
// the checks enable their boxes, and OK applies them all.
TEST_F(PropertyFrameTest, OkAppliesTheMessageOptions) {
    ComPtr<ITavrinoGadget2> options;
    ASSERT_EQ(gadget.As(__uuidof(ITavrinoGadget2), options), S_OK);
    ASSERT_EQ(options->put_MaxAgeDays(30), S_OK);
    bool runBoxAtFirst = true, runBoxChecked = false;
    std::wstring days;
    {
        FrameDriver person([&](FrameDriver& d) {
            runBoxAtFirst = IsWindowEnabled(d.Control(IDC_RUN_PER_FEED));
            days = DialogWatcher::Text(d.Control(IDC_MAX_AGE_DAYS));
            d.Key(d.Control(IDC_SHOWS), VK_DOWN);
            d.Click(d.Control(IDC_SOURCE_AND_AGE));
            d.Click(d.Control(IDC_NEWEST_FIRST));
            d.Sync();
            runBoxChecked = IsWindowEnabled(d.Control(IDC_RUN_PER_FEED));
            PostMessageW(d.Control(IDC_RUN_PER_FEED), EM_SETSEL, 0, -1);
            d.Type(d.Control(IDC_RUN_PER_FEED), L"5");
            d.Click(d.Control(IDC_CONTINUOUS));
            d.Sync();
            d.Key(d.Control(IDOK), VK_RETURN);
        });
        EXPECT_EQ(ShowControlsPages(), S_OK);
        EXPECT_TRUE(person.Succeeded());
    }
    EXPECT_FALSE(runBoxAtFirst);
    EXPECT_TRUE(runBoxChecked);
    EXPECT_EQ(days, L"30");
    LONG shows = 0, run = 0, age = 0;
    VARIANT_BOOL sourceAndAge = VARIANT_FALSE, newestFirst = VARIANT_FALSE, continuous = VARIANT_FALSE;
    options->get_Shows(&shows);
    options->get_SourceAndAge(&sourceAndAge);
    options->get_NewestFirst(&newestFirst);
    options->get_RunPerFeed(&run);
    options->get_MaxAgeDays(&age);
    options->get_Continuous(&continuous);
    EXPECT_EQ(shows, 1);
    EXPECT_EQ(sourceAndAge, VARIANT_TRUE);
    EXPECT_EQ(newestFirst, VARIANT_TRUE);
    EXPECT_EQ(run, 5);
    EXPECT_EQ(age, 30);
    EXPECT_EQ(continuous, VARIANT_TRUE);
}

// Both frames with a page that records what they call; after each, the page
// has gone and holds nothing: no site, no object, no lock on the module.
class FramesAndThePage : public PropertyFrameTest {
protected:
    FramesAndThePage() : PropertyFrameTest(&RecordingPage::CreateInstance) { RecordingPage::Calls.clear(); }

    std::vector<std::string> Calls() const {
        std::vector<std::string> calls;
        for (const std::string& call : RecordingPage::Calls)
            if (call != "TranslateAccelerator" && call != "IsPageDirty") calls.push_back(call);
        return calls;
    }
};

TEST_F(FramesAndThePage, OurFrameReleasesThePageInOrder) {
    const LONG locks = Module::LockCount();
    const ULONG references = References();
    {
        FrameDriver person([&](FrameDriver& d) {
            PostMessageW(d.Control(IDC_RELOAD_MINUTES), EM_SETSEL, 0, -1);
            d.Type(d.Control(IDC_RELOAD_MINUTES), L"1");
            d.Click(d.Control(IDOK));
        });
        EXPECT_EQ(ShowControlsPages(), S_OK);
    }
    EXPECT_EQ(Calls(), (std::vector<std::string>{"SetPageSite site", "SetObjects 1", "GetPageInfo", "Activate", "Show",
                                                 "Apply", "Show hide", "Deactivate", "SetObjects 0", "SetPageSite none",
                                                 "last Release"}));
    EXPECT_EQ(SiteProxy::Alive, 0);
    EXPECT_EQ(References(), references);
    EXPECT_EQ(Module::LockCount(), locks);
    EXPECT_EQ(Numbers()[0], 1);
}

// A page that makes a button of its own beside its dialog: the frame takes
// neither for the other; Tab goes through both, and Apply applies.
TEST_F(FramesAndThePage, APageWithAButtonOfItsOwnKeepsItsTabOrderAndApplies) {
    RecordingPage::AddsButton = true;
    std::vector<int> focus;
    bool applyEnabled = false;
    {
        FrameDriver person([&](FrameDriver& d) {
            for (int step = 0; step < 15; ++step) {
                focus.push_back(GetDlgCtrlID(d.Focus()));
                d.Key(d.Focus(), VK_TAB);
                d.Sync();
            }
            PostMessageW(d.Control(IDC_RELOAD_MINUTES), EM_SETSEL, 0, -1);
            d.Type(d.Control(IDC_RELOAD_MINUTES), L"12");
            d.Sync();
            applyEnabled = IsWindowEnabled(d.Control(PropertyFrame::ApplyButton));
            d.Click(d.Control(PropertyFrame::ApplyButton));
            d.Sync();
            d.Click(d.Control(IDCANCEL));
        });
        EXPECT_EQ(ShowControlsPages(), S_OK);
        EXPECT_TRUE(person.Succeeded());
    }
    RecordingPage::AddsButton = false;
    EXPECT_EQ(focus, (std::vector<int>{RecordingPage::ButtonId, IDC_RELOAD_MINUTES, IDC_FEED_URL, IDC_ADD, IDC_FEED_LIST,
                                       IDC_REMOVE, IDC_SPEED, IDC_WAIT_SECONDS, IDC_SHOWS, IDC_SOURCE_AND_AGE,
                                       IDC_NEWEST_FIRST, IDC_HIDE_OLDER, IDC_CONTINUOUS, IDOK, IDCANCEL}));
    EXPECT_TRUE(applyEnabled);
    EXPECT_EQ(Numbers(), (std::vector<INT>{12, 4, 0}));
}

TEST_F(FramesAndThePage, WinesFrameShowsThePageAndAppliesNothing) {
    const LONG locks = Module::LockCount();
    const ULONG references = References();
    std::wstring caption, shown;
    {
        FrameDriver person([&](FrameDriver& d) {
            caption = DialogWatcher::Text(d.Frame());
            shown = DialogWatcher::Text(d.Control(IDC_RELOAD_MINUTES));
            d.Type(d.Control(IDC_RELOAD_MINUTES), L"1");
            d.Sync();
            PostMessageW(d.Frame(), WM_COMMAND, IDOK, 0);
        });
        IUnknown* objects[] = {gadget.Get()};
        CLSID page = __uuidof(TavrinoGadgetPropPage);
        EXPECT_EQ(OleCreatePropertyFrame(nullptr, 0, 0, L"Tavrino", 1, objects, 1, &page, 0, 0, nullptr), S_OK);
        EXPECT_TRUE(person.Succeeded());
    }
    EXPECT_NE(caption.find(L"Tavrino"), std::wstring::npos);
    EXPECT_EQ(shown, L"30");
    // Wine's frame never applies and never lets go of the page's site or
    // objects: the page's last Release does.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"SetPageSite site", "SetObjects 1", "GetPageInfo", "Activate", "Show",
                                                 "Show hide", "Deactivate", "last Release"}));
    EXPECT_EQ(SiteProxy::Alive, 0);
    EXPECT_EQ(References(), references);
    EXPECT_EQ(Module::LockCount(), locks);
    EXPECT_EQ(Numbers()[0], 30);
}

// The pixels of a window, frame and caption included, top row first, as 0xRRGGBB.
struct Capture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;

    static Capture Of(HWND window) {
        Capture capture;
        RECT rect{};
        GetWindowRect(window, &rect);
        capture.width = rect.right - rect.left;
        capture.height = rect.bottom - rect.top;
        BITMAPINFO info{};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), capture.width, -capture.height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        MemoryDcHandle memory(CreateCompatibleDC(nullptr));
        BitmapHandle bitmap(CreateDIBSection(memory.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
        const HGDIOBJ old = SelectObject(memory.Get(), bitmap.Get());
        const HDC source = GetWindowDC(window);
        BitBlt(memory.Get(), 0, 0, capture.width, capture.height, source, 0, 0, SRCCOPY);
        ReleaseDC(window, source);
        GdiFlush();
        const auto* words = static_cast<const uint32_t*>(bits);
        capture.pixels.assign(words, words + size_t(capture.width) * capture.height);
        for (uint32_t& pixel : capture.pixels) pixel &= 0xFFFFFF;
        SelectObject(memory.Get(), old);
        return capture;
    }

    // How many pixels of the window's rectangle, in the window's own coordinates, have the colour.
    int Count(const RECT& area, COLORREF colour) const {
        const uint32_t wanted = (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
        int count = 0;
        for (int y = std::max<LONG>(area.top, 0); y < std::min<LONG>(area.bottom, height); ++y)
            for (int x = std::max<LONG>(area.left, 0); x < std::min<LONG>(area.right, width); ++x)
                count += pixels[size_t(y) * width + x] == wanted;
        return count;
    }

    void SaveBitmap(const char* path) const {
        BITMAPINFOHEADER header{sizeof(header), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        const DWORD bytes = DWORD(pixels.size() * 4);
        BITMAPFILEHEADER file{0x4D42, DWORD(sizeof(file) + sizeof(header) + bytes), 0, 0, DWORD(sizeof(file) + sizeof(header))};
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(&file), sizeof(file));
        out.write(reinterpret_cast<const char*>(&header), sizeof(header));
        out.write(reinterpret_cast<const char*>(pixels.data()), bytes);
    }
};

// The page is drawn over the tabs, and its list shows the ticker's feeds.
// The picture is left in the build folder as options-frame.bmp.
TEST_F(PropertyFrameTest, ThePageIsDrawnInsideTheFrame) {
    Bstr feeds(AsWide(server.Url("/news?output=rss") + u" URL " + server.Url("/world?output=rss") + u" URL "));
    gadget->put_FeedURLs(feeds.Get());
    Capture capture;
    RECT list{}, url{};
    LRESULT row = 0;
    {
        FrameDriver person([&](FrameDriver& d) {
            RedrawWindow(d.Frame(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
            d.Sync();
            capture = Capture::Of(d.Frame());
            RECT frame{};
            GetWindowRect(d.Frame(), &frame);
            GetClientRect(d.Control(IDC_FEED_LIST), &list);
            MapWindowPoints(d.Control(IDC_FEED_LIST), nullptr, reinterpret_cast<POINT*>(&list), 2);
            OffsetRect(&list, -frame.left, -frame.top);
            GetWindowRect(d.Control(IDC_FEED_URL), &url);
            OffsetRect(&url, -frame.left, -frame.top);
            row = SendMessageW(d.Control(IDC_FEED_LIST), LB_GETITEMHEIGHT, 0, 0);
            d.Click(d.Control(IDCANCEL));
        });
        EXPECT_EQ(ShowControlsPages(), S_OK);
        EXPECT_TRUE(person.Succeeded());
    }
    capture.SaveBitmap("options-frame.bmp");
    // The list's first two rows hold the URLs in the window text colour, on
    // the window colour; the rows under them are empty.
    const COLORREF text = GetSysColor(COLOR_WINDOWTEXT), window = GetSysColor(COLOR_WINDOW);
    for (LONG top : {list.top, list.top + LONG(row)}) {
        const RECT line{list.left, top, list.right, top + LONG(row)};
        EXPECT_GT(capture.Count(line, text), 20) << top;
    }
    const RECT rest{list.left, list.top + 2 * LONG(row), list.right, list.bottom};
    EXPECT_EQ(capture.Count(rest, text), 0);
    EXPECT_EQ(capture.Count(rest, window), (rest.right - rest.left) * (rest.bottom - rest.top));
    // The empty URL box is all window colour inside its edge.
    InflateRect(&url, -3, -3);
    EXPECT_EQ(capture.Count(url, window), (url.right - url.left) * (url.bottom - url.top));
}

TEST_F(PropertyFrameTest, RefusesWhatItCannotShow) {
    IUnknown* objects[] = {gadget.Get()};
    CLSID page = __uuidof(TavrinoGadgetPropPage);
    EXPECT_EQ(ShowPropertyFrame(nullptr, 0, 0, nullptr, 1, objects, 1, &page, 0, 0, nullptr), E_POINTER);
    EXPECT_EQ(ShowPropertyFrame(nullptr, 0, 0, L"x", 1, nullptr, 1, &page, 0, 0, nullptr), E_POINTER);
    EXPECT_EQ(ShowPropertyFrame(nullptr, 0, 0, L"x", 1, objects, 1, nullptr, 0, 0, nullptr), E_POINTER);
    EXPECT_EQ(ShowPropertyFrame(nullptr, 0, 0, L"x", 1, objects, 0, &page, 0, 0, nullptr), E_INVALIDARG);
    // A class that makes no page: the frame does not open.
    CLSID none = __uuidof(TavrinoGadget);
    EXPECT_EQ(ShowPropertyFrame(nullptr, 0, 0, L"x", 1, objects, 1, &none, 0, 0, nullptr), REGDB_E_CLASSNOTREG);
}

}  // namespace
