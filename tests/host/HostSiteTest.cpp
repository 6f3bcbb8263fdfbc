/*
 * Exercises a host window that holds no gadget, from two sides: COM calls through its site, and
 * the window messages the system would send. The fixture creates the window and keeps one IUnknown
 * pointer to the site, from which the tests query the interface they need. They call that
 * interface, then read the effect back through Win32, as a caption, size limits, icons, a menu or
 * an update region. Window and site are built anew for each test, so no title, limit or placement
 * carries over.
 */
#include "kit/Bstr.h"
#include "tests/host/HostTestSupport.h"
#include "tests/options/DialogWatcher.h"
#include "tests/support/ComApartment.h"
#include "tools/tavrino-host/AboutBox.h"
#include "tools/tavrino-host/HostResources.h"
#include "tools/tavrino-host/HostWindow.h"
#include <gtest/gtest.h>

namespace {

// Member order matters: members are destroyed in reverse, so the site reference goes first, then
// the window, and the COM apartment that both depend on goes last.
class HostSiteTest : public testing::Test {
protected:
    HostSiteTest() {
        ForgetQuitNotice();
        // Not ASSERT_TRUE, because googletest's fatal assertions return from the function and
        // cannot be used in a constructor.
        EXPECT_TRUE(window.Create());
        // A class with several COM interfaces has several IUnknown bases, so the cast names the
        // one to go through. The identity test compares this raw pointer with the answer to a
        // query for IID_IUnknown, so both must take the same base.
        site = ComPtr<IUnknown>(static_cast<IOleClientSite*>(window.Site()));
    }
    // T and iid have to match, since the compiler cannot check the pair. IUnknown fits every iid,
    // because all COM interfaces begin with its methods. A refused interface fails the test
    // without ending it.
    template <class T>
    ComPtr<T> Site(const IID& iid) {
        ComPtr<T> result;
        EXPECT_EQ(site.As(iid, result), S_OK);
        return result;
    }

    std::wstring Caption() {
        wchar_t text[256] = {};
        GetWindowTextW(window.Window(), text, 256);
        return text;
    }

    // Asks the window afresh on each call, so a changed extent shows at once. The structure starts
    // as zeros, not the system's defaults, so the expected limits have to come from the window.
    MINMAXINFO Limits() {
        MINMAXINFO info{};
        SendMessageW(window.Window(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
        return info;
    }

    ComApartment apartment;
    HostWindow window;
    ComPtr<IUnknown> site;
};

TEST_F(HostSiteTest, OffersAContainersSiteAndTheSidebarsInterfacesAsOneObject) {
    const IID offered[] = {IID_IOleClientSite, IID_IOleInPlaceSite, IID_IOleInPlaceSiteEx, IID_IOleWindow,
                           IID_IOleControlSite, IID_IDispatch, IID_IAdviseSink, __uuidof(IHostPluginSettings),
                           __uuidof(IHostUiServices)};
    ComPtr<IUnknown> identity = Site<IUnknown>(IID_IUnknown);
    for (const IID& iid : offered) {
        ComPtr<IUnknown> answer = Site<IUnknown>(iid);
        ASSERT_TRUE(answer);
        // COM's identity rule: whichever interface is asked, a query for IUnknown must give the
        // same address. The answer overwrites identity on each turn, and the next line compares it
        // with the fixture's pointer.
        EXPECT_EQ(answer.As(IID_IUnknown, identity), S_OK);
        EXPECT_EQ(static_cast<void*>(identity.Get()), static_cast<void*>(site.Get()));
    }
    // Windowed in place only: a control that wants to go without a window is told no.
    ComPtr<IUnknown> windowless;
    EXPECT_EQ(site.As(IID_IOleInPlaceSiteWindowless, windowless), E_NOINTERFACE);
}

TEST_F(HostSiteTest, TheGadgetsTitleAndExtentsBecomeTheWindowsCaptionAndWidths) {
    auto settings = Site<IHostPluginSettings>(__uuidof(IHostPluginSettings));
    Bstr title(L"Tavrino");
    EXPECT_EQ(settings->SetTitle(title.Get()), S_OK);
    EXPECT_EQ(Caption(), L"Tavrino");
    // Extents are given for the gadget alone, while the window's limits also take in the grip and
    // the edge: a smallest width of 80 becomes 80 + host.
    const int host = HostWindow::GripWidth + HostWindow::EdgeWidth;
    EXPECT_EQ(settings->SetSmallestSize(80, 16), S_OK);
    EXPECT_EQ(settings->SetLargestSize(5000, 16), S_OK);
    EXPECT_EQ(Limits().ptMinTrackSize.x, 80 + host);
    EXPECT_EQ(Limits().ptMaxTrackSize.x, 5000 + host);
    // Smallest and largest height are equal, so the strip can only be resized in width.
    EXPECT_EQ(Limits().ptMinTrackSize.y, StripHeight);
    EXPECT_EQ(Limits().ptMaxTrackSize.y, StripHeight);

    // A shown strip keeps within new extents at once.
    window.Show(StripPlacement{StripDock::Top, 0, 0, 900});
    // The strip was shown 900 wide under a limit of 5000 + host. Lowering the limit must shrink it
    // to exactly 300 + host without another call to Show.
    settings->SetLargestSize(300, 16);
    RECT rect{};
    GetWindowRect(window.Window(), &rect);
    EXPECT_EQ(rect.right - rect.left, 300 + host);

    // Values no strip can have change nothing; a title is one printable line.
    settings->SetSmallestSize(-5, 16);
    settings->SetLargestSize(0, 0);
    EXPECT_EQ(Limits().ptMinTrackSize.x, 80 + host);
    EXPECT_EQ(Limits().ptMaxTrackSize.x, 300 + host);
    Bstr lines(L"Tav\nrino");
    settings->SetTitle(lines.Get());
    EXPECT_EQ(Caption(), L"Tav rino");
    // The caption is "Tav rino" at this point, so the check shows that a null title brings back
    // the default and does not merely leave the old text.
    settings->SetTitle(nullptr);
    EXPECT_EQ(Caption(), L"Tavrino");
}

TEST_F(HostSiteTest, ThePictureBecomesTheWindowsIconsAndOutlivesTheGadgetsReference) {
    auto settings = Site<IHostPluginSettings>(__uuidof(IHostPluginSettings));
    {
        // The block drops the test's reference before the icons are read, so they must not depend
        // on the picture staying alive here.
        ComPtr<IPicture> picture = SolidPicture(34, 33, RGB(255, 128, 0));
        ASSERT_TRUE(picture);
        EXPECT_EQ(settings->SetPicture(picture.Get()), S_OK);
    }
    for (WPARAM kind : {ICON_BIG, ICON_SMALL}) {
        // The window keeps ownership of the icon it returns, so the test does not destroy it.
        auto icon = reinterpret_cast<HICON>(SendMessageW(window.Window(), WM_GETICON, kind, 0));
        ASSERT_NE(icon, nullptr);
        ICONINFO info{};
        // GetIconInfo hands out new copies of the colour and mask bitmaps, which the caller must
        // delete at the end of each turn.
        ASSERT_TRUE(GetIconInfo(icon, &info));
        BITMAP bitmap{};
        GetObjectW(info.hbmColor, sizeof(bitmap), &bitmap);
        EXPECT_EQ(bitmap.bmWidth, GetSystemMetrics(kind == ICON_BIG ? SM_CXICON : SM_CXSMICON));
        // The middle of the icon has the picture's colour.
        MemoryDcHandle dc(CreateCompatibleDC(nullptr));
        {
            // GetPixel reads from a device context, so the bitmap has to be selected into one. The
            // inner block ends before DeleteObject, as GDI does not delete a bitmap that is still
            // selected.
            SelectedObject selected(dc.Get(), info.hbmColor);
            EXPECT_EQ(GetPixel(dc.Get(), bitmap.bmWidth / 2, bitmap.bmHeight / 2), RGB(255, 128, 0));
        }
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
    }
    EXPECT_EQ(settings->SetPicture(nullptr), E_POINTER);
}

TEST_F(HostSiteTest, TheAboutRequestShowsThePictureAndTheLines) {
    auto services = Site<IHostUiServices>(__uuidof(IHostUiServices));
    ComPtr<IPicture> picture = SolidPicture(34, 33, RGB(0, 0, 255));
    std::wstring shown;
    bool hasPicture = false;
    HWND owner = nullptr;
    bool seen = false;
    // Must be in place before ShowAboutBox is called, because the box is inspected while that call
    // is running. Everything checked later is copied out here, and windows with another caption
    // are passed over.
    DialogWatcher watch([&](HWND box) {
        if (DialogWatcher::Text(box) != AboutBox::Caption) return;
        seen = true;
        wchar_t text[512] = {};
        GetDlgItemTextW(box, IDC_ABOUT_TEXT, text, 512);
        shown = text;
        hasPicture = SendDlgItemMessageW(box, IDC_ABOUT_PICTURE, STM_GETIMAGE, IMAGE_BITMAP, 0) != 0;
        owner = GetWindow(box, GW_OWNER);
        // Posted, not sent, so that the callback finishes before the box handles OK and closes.
        PostMessageW(box, WM_COMMAND, IDOK, 0);
    });
    static const wchar_t about[] = L"Tavrino 1.0 Gadget\nSecond line\nThis gadget downloads RSS feeds.";
    EXPECT_EQ(services->ShowAboutBox(picture.Get(), about), S_OK);
    EXPECT_TRUE(seen);
    // The gadget separates lines with \n alone; the dialog's text has \r\n in each of those
    // places.
    EXPECT_EQ(shown, L"Tavrino 1.0 Gadget\r\nSecond line\r\nThis gadget downloads RSS feeds.");
    EXPECT_TRUE(hasPicture);
    EXPECT_EQ(owner, window.Window());
}

TEST_F(HostSiteTest, SlotsNoGadgetCallsAnswerNotImplemented) {
    auto settings = Site<IHostPluginSettings>(__uuidof(IHostPluginSettings));
    auto services = Site<IHostUiServices>(__uuidof(IHostUiServices));
    // COM callers find methods by their position in the vtable, so even unused slots must exist
    // and answer. These are samples from both interfaces.
    EXPECT_EQ(settings->Unused3(), E_NOTIMPL);
    EXPECT_EQ(settings->Unused21(), E_NOTIMPL);
    EXPECT_EQ(services->Unused25(), E_NOTIMPL);
}

TEST_F(HostSiteTest, AmbientPropertiesSayUserModeAndNothingUnknown) {
    auto ambient = Site<IDispatch>(IID_IDispatch);
    // VariantInit overwrites the value without freeing it, so a result that owns memory, such as
    // the display name's BSTR, must be cleared before the next call.
    const auto get = [&](DISPID id, VARIANT& value) {
        DISPPARAMS none{};
        VariantInit(&value);
        return ambient->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &value, nullptr, nullptr);
    };
    VARIANT value;
    ASSERT_EQ(get(DISPID_AMBIENT_USERMODE, value), S_OK);
    EXPECT_EQ(value.vt, VT_BOOL);
    // VARIANT_TRUE is -1, not 1, so a plain C++ true stored in boolVal would fail here.
    EXPECT_EQ(value.boolVal, VARIANT_TRUE);
    ASSERT_EQ(get(DISPID_AMBIENT_SHOWHATCHING, value), S_OK);
    EXPECT_EQ(value.boolVal, VARIANT_FALSE);
    ASSERT_EQ(get(DISPID_AMBIENT_DISPLAYNAME, value), S_OK);
    EXPECT_STREQ(value.bstrVal, L"Tavrino");
    VariantClear(&value);
    // A standard ambient property the host does not supply gets the same answer as a made-up id.
    EXPECT_EQ(get(DISPID_AMBIENT_FONT, value), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(get(12345, value), DISP_E_MEMBERNOTFOUND);

    // A writable array, since GetIDsOfNames takes non-const strings. The lower-case spelling must
    // still find the property.
    wchar_t name[] = L"usermode";
    LPOLESTR names[] = {name};
    DISPID id = 0;
    EXPECT_EQ(ambient->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
    EXPECT_EQ(id, DISPID_AMBIENT_USERMODE);
}

TEST_F(HostSiteTest, TheWindowContextIsTheStripBetweenGripAndEdge) {
    window.Show(StripPlacement{StripDock::Top, 0, 0, 400});
    auto inPlace = Site<IOleInPlaceSite>(IID_IOleInPlaceSite);
    EXPECT_EQ(inPlace->CanInPlaceActivate(), S_OK);
    ComPtr<IOleInPlaceFrame> frame;
    ComPtr<IOleInPlaceUIWindow> document;
    RECT position{}, clip{};
    OLEINPLACEFRAMEINFO info{};
    info.cb = sizeof(info);
    ASSERT_EQ(inPlace->GetWindowContext(frame.Put(), document.Put(), &position, &clip, &info), S_OK);
    // By OLE convention, no document window means that the frame itself is the document window.
    EXPECT_FALSE(document);
    EXPECT_EQ(info.hwndFrame, window.Window());
    // The rectangle is relative to the window, not the screen: for a strip 400 wide it runs from
    // GripWidth to 400 - EdgeWidth.
    EXPECT_EQ(position.left, HostWindow::GripWidth);
    EXPECT_EQ(position.right, 400 - HostWindow::EdgeWidth);
    EXPECT_EQ(position.bottom, StripHeight);
    EXPECT_TRUE(EqualRect(&position, &clip));

    HWND frameWindow = nullptr;
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->GetWindow(&frameWindow), S_OK);
    EXPECT_EQ(frameWindow, window.Window());
    EXPECT_EQ(frame->SetBorderSpace(nullptr), S_OK);
    // The fields are left, top, right and bottom, so this asks for 20 pixels along the top, which
    // the strip refuses.
    BORDERWIDTHS toolbar{0, 20, 0, 0};
    EXPECT_EQ(frame->RequestBorderSpace(&toolbar), INPLACE_E_NOTOOLSPACE);
    // Starting from ones proves that InsertMenus writes the zeros. Groups 0, 2 and 4 are the
    // container's share of a merged menu; the others belong to the object.
    OLEMENUGROUPWIDTHS widths{{1, 1, 1, 1, 1, 1}};
    EXPECT_EQ(frame->InsertMenus(nullptr, &widths), S_OK);
    EXPECT_EQ(widths.width[0] + widths.width[2] + widths.width[4], 0);
}

TEST_F(HostSiteTest, CoordinatesConvertAtTheScreensResolution) {
    auto control = Site<IOleControlSite>(IID_IOleControlSite);
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    // HIMETRIC units are hundredths of a millimetre, so 2540 make one inch. At 96 dpi this
    // converts to 96 pixels, and the 48 pixels sent back below give 1270.
    POINTL himetric{2540, 2540};
    POINTF container{};
    ASSERT_EQ(control->TransformCoords(&himetric, &container, XFORMCOORDS_HIMETRICTOCONTAINER | XFORMCOORDS_SIZE), S_OK);
    EXPECT_FLOAT_EQ(container.x, static_cast<float>(dpi));
    container = POINTF{static_cast<float>(dpi) / 2, 0};
    ASSERT_EQ(control->TransformCoords(&himetric, &container, XFORMCOORDS_CONTAINERTOHIMETRIC | XFORMCOORDS_POSITION),
              S_OK);
    EXPECT_EQ(himetric.x, 1270);
    // Without flags there is neither a direction nor a kind of value to convert.
    EXPECT_EQ(control->TransformCoords(&himetric, &container, 0), E_INVALIDARG);
}

TEST_F(HostSiteTest, AViewChangeRepaintsTheControlsPart) {
    window.Show(StripPlacement{StripDock::Top, 0, 0, 300});
    // Paints whatever Show left pending. Otherwise the old update region would merge with the new
    // one and hide which part OnViewChange marked.
    UpdateWindow(window.Window());
    RECT dirty{};
    EXPECT_FALSE(GetUpdateRect(window.Window(), &dirty, FALSE));
    Site<IAdviseSink>(IID_IAdviseSink)->OnViewChange(DVASPECT_CONTENT, -1);
    ASSERT_TRUE(GetUpdateRect(window.Window(), &dirty, FALSE));
    const RECT control = window.ControlRect();
    EXPECT_TRUE(EqualRect(&dirty, &control));
}

TEST_F(HostSiteTest, AWindowWithoutAGadgetOffersOnlyTheHostsCommands) {
    // Starts at a value other than zero, so the check proves that BuildMenu sets the count itself.
    UINT controlCommands = 99;
    MenuHandle menu = window.BuildMenu(controlCommands);
    EXPECT_EQ(controlCommands, 0u);
    std::vector<std::wstring> items;
    for (int i = 0; i < GetMenuItemCount(menu.Get()); ++i) {
        wchar_t text[64] = {};
        // Read by position because separators have no text to look up; they appear as the empty
        // strings in the expected list.
        GetMenuStringW(menu.Get(), i, text, 64, MF_BYPOSITION);
        items.push_back(text);
    }
    EXPECT_EQ(items, (std::vector<std::wstring>{L"Options...", L"Feed status...", L"Import feeds...", L"Export feeds...",
                                                L"Refresh now", L"", L"Always on top", L"Start with Windows", L"Hide", L"",
                                                L"About Tavrino", L"", L"Exit"}));
    // Nothing to show them with: greyed.
    EXPECT_TRUE(GetMenuState(menu.Get(), HostWindow::OptionsCommand, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_TRUE(GetMenuState(menu.Get(), HostWindow::FeedStatusCommand, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_TRUE(GetMenuState(menu.Get(), HostWindow::ImportCommand, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_TRUE(GetMenuState(menu.Get(), HostWindow::ExportCommand, MF_BYCOMMAND) & MF_GRAYED);
    // GetMenuState returns -1, with every bit set, for a command the menu lacks, so this also
    // proves that Exit is present.
    EXPECT_FALSE(GetMenuState(menu.Get(), HostWindow::ExitCommand, MF_BYCOMMAND) & MF_GRAYED);
}

TEST_F(HostSiteTest, AStripDraggedNearAnEdgeDocksThereAndAltF4ClosesIt) {
    window.Show(StripPlacement{StripDock::Floating, 100, 200, 300});
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // A proposed position 5 pixels below the top of the work area. The WM_MOVING handler edits
    // this rectangle in place, which is how the strip snaps while being dragged.
    RECT dragged{150, work.top + 5, 450, work.top + 21};
    SendMessageW(window.Window(), WM_MOVING, WMSZ_TOPLEFT, reinterpret_cast<LPARAM>(&dragged));
    EXPECT_EQ(dragged.top, work.top);
    // No real drag is running, so the test moves the window itself, again 5 pixels off the edge.
    // The end of the move must then both record the dock and pull the window up to work.top.
    SetWindowPos(window.Window(), nullptr, dragged.left, dragged.top + 5, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    SendMessageW(window.Window(), WM_EXITSIZEMOVE, 0, 0);
    EXPECT_EQ(window.Placement().Dock, StripDock::Top);
    EXPECT_EQ(window.Placement().X, 150);
    RECT rect{};
    GetWindowRect(window.Window(), &rect);
    EXPECT_EQ(rect.top, work.top);

    bool closing = false;
    window.OnClosing = [&] { closing = true; };
    // Alt+F4 as the keyboard sends it: a system key with the Alt bit.
    SendMessageW(window.Window(), WM_SYSKEYDOWN, VK_F4, 1 | (1 << 29));
    // Closing may go through posted messages, so the queue is run until it is empty or a quit
    // message turns up.
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) && message.message != WM_QUIT) DispatchMessageW(&message);
    EXPECT_TRUE(closing);
    EXPECT_EQ(window.Window(), nullptr);
}

}  // namespace
