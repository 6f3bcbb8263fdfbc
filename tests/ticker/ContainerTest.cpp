// The control in our own test container, in each of the three ways a host
// sites a control: active in place with its own window, active in place
// without a window, and not in place. The tick's repaint request goes
// through the channel of each; activation, focus and deactivation make the
// calls a container expects; the interfaces answer as a standard control's.
#include "kit/Bstr.h"
#include "options/TavrinoGadgetPropPage.h"
#include "resources/ResourceIds.h"
#include "tests/support/DrawingTarget.h"
#include "tests/support/HostStream.h"
#include "tests/support/TestContainer.h"
#include "tests/support/TimeBudget.h"
#include "tests/ticker/ApplyFromPage.h"
#include "tests/ticker/GadgetFixture.h"
#include <olectl.h>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using Mode = TestContainer::Mode;
using Calls = std::vector<std::string>;

// The result becomes the last part of the parameterised test's name, where googletest accepts only
// letters, digits and underscores and wants each name in a suite to differ. NotInPlace falls to
// the default branch, so an added mode needs its own case or it would share that name.
const char* ModeName(Mode mode) {
    switch (mode) {
    case Mode::Windowed:
        return "windowed";
    case Mode::Windowless:
        return "windowless";
    default:
        return "not_in_place";
    }
}

// Both helpers below run the container's message loop. The control advances on messages, so a test
// that merely slept would see no progress.
class Container : public GadgetFixture {
protected:
    // The fastest tick, without starting the feed worker.
    void Tick() { gadget->put_SpeechSpeed(10); }
    // Used for things that must happen. The tests wrap it in ASSERT_TRUE, so a condition not met
    // within the arrival budget fails there instead of hanging the run.
    bool PumpUntil(TestContainer& container, const std::function<bool()>& condition) {
        return container.PumpUntil(condition, TimeBudget::Arrival());
    }
    // The condition is constantly false, so the pump can end only when the quiet budget runs out,
    // and its result says nothing. Tests use it to let work already under way settle, and then
    // again to show that nothing more happens.
    void PumpQuietly(TestContainer& container) {
        container.PumpUntil([] { return false; }, TimeBudget::Quiet());
    }
};

class RepaintRequest : public Container, public testing::WithParamInterface<Mode> {};

// Each tick asks for a repaint through the channel of the activation state,
// and the repaint it leads to moves the text; paused or waiting, ticks ask
// for nothing.
TEST_P(RepaintRequest, GoesThroughTheChannelOfTheActivationState) {
    TestContainer container(GetParam());
    ASSERT_EQ(container.Site(gadget.Get()), S_OK);
    // The windowed control has no site call to expect: its repaints go to its own window, so a
    // null request selects the branch that wants zero calls. The 300 by 16 in the windowless text
    // is the size of the container's default position, and must change along with it.
    const char* request = GetParam() == Mode::Windowless ? "InvalidateRect 0 0 300 16 erase"
                          : GetParam() == Mode::NotInPlace ? "OnViewChange 1 -1"
                                                            : nullptr;
    Tick();
    // The offset moves in the repaint and not in the tick, so reaching 5 shows the whole round of
    // tick, request and paint several times over. The count of 4 below is one less, which leaves
    // room for one step from a paint that no request caused.
    ASSERT_TRUE(PumpUntil(container, [&] { return control->ScrollOffset() >= 5; }));
    if (request != nullptr) {
        EXPECT_GE(container.Count(request), 4);
        // Nothing but the repaint requests reaches the site while the text moves.
        for (const std::string& call : container.Calls())
            if (call.rfind("InvalidateRect", 0) == 0 || call.rfind("OnViewChange", 0) == 0) {
                // The full text is compared, so a request for another rectangle, without erasing
                // or with another aspect fails, even when enough correct ones were counted.
                EXPECT_EQ(call, request);
            }
    } else {
        // Count is given the bare name here and also matches calls that carry arguments, so this
        // rules out every form of InvalidateRect.
        EXPECT_EQ(container.Count("InvalidateRect"), 0);
        EXPECT_EQ(container.Count("OnViewChange"), 0);
    }

    auto menu = As<IContextMenu>(IID_IContextMenu);
    // The zeroed record leaves the verb at command offset 0, the menu's pause entry. The same
    // record is invoked again further down to resume, because the command toggles.
    CMINVOKECOMMANDINFO pause{};
    pause.cbSize = sizeof(pause);
    ASSERT_EQ(menu->InvokeCommand(&pause), S_OK);
    // A repaint requested just before the pause may still be queued. It has to land before the log
    // is cleared and the offset read, or it would look like movement during the pause.
    PumpQuietly(container);
    container.ClearCalls();
    const int32_t stopped = control->ScrollOffset();
    PumpQuietly(container);
    EXPECT_EQ(control->ScrollOffset(), stopped);
    EXPECT_TRUE(container.Calls().empty());

    ASSERT_EQ(menu->InvokeCommand(&pause), S_OK);
    // Waiting for three steps beyond the stopped offset proves that the second invocation resumed
    // the text, so the quiet that follows is due to the wait and not to a pause still in force.
    ASSERT_TRUE(PumpUntil(container, [&] { return control->ScrollOffset() >= stopped + 3; }));
    // The wait is started directly, which spares the test from scrolling a whole message through.
    // The settling pump, the clearing and the second pump follow the same pattern as for the
    // pause.
    control->StartWaitBetweenMessages();
    PumpQuietly(container);
    container.ClearCalls();
    const int32_t waiting = control->ScrollOffset();
    PumpQuietly(container);
    EXPECT_TRUE(container.Calls().empty());
    EXPECT_EQ(control->ScrollOffset(), waiting);
}

// The generator gives names such as
// Modes/RepaintRequest.GoesThroughTheChannelOfTheActivationState/windowed, so a failure names the
// mode instead of an index.
INSTANTIATE_TEST_SUITE_P(Modes, RepaintRequest, testing::Values(Mode::Windowed, Mode::Windowless, Mode::NotInPlace),
                         [](const testing::TestParamInfo<Mode>& info) { return std::string(ModeName(info.param)); });

TEST_F(Container, ActivatesWithAWindowOfItsOwn) {
    TestContainer container(Mode::Windowed, {5, 2, 305, 18});
    ASSERT_EQ(container.Site(gadget.Get()), S_OK);
    EXPECT_EQ(container.Calls(), (Calls{"OnInPlaceActivate", "ShowObject"}));
    HWND window = container.ControlWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(GetParent(window), container.Window());
    RECT where{};
    GetWindowRect(window, &where);
    MapWindowPoints(nullptr, container.Window(), reinterpret_cast<POINT*>(&where), 2);
    EXPECT_TRUE(EqualRect(&where, &container.Position()));
    EXPECT_TRUE(IsWindowVisible(window));
    // The class: redraw on resize, double clicks, the arrow, the window
    // colour, and a context of its own, which each tick's frame goes into.
    const auto style = static_cast<UINT>(GetClassLongPtrW(window, GCL_STYLE));
    EXPECT_EQ(style & (CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS | CS_OWNDC),
              UINT(CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS | CS_OWNDC));
    EXPECT_EQ(reinterpret_cast<HCURSOR>(GetClassLongPtrW(window, GCLP_HCURSOR)), LoadCursorW(nullptr, IDC_ARROW));
    EXPECT_EQ(GetClassLongPtrW(window, GCLP_HBRBACKGROUND), LONG_PTR(COLOR_WINDOW + 1));

    // A click activates it in place for the user: the site hears of it and it takes the focus.
    container.ClearCalls();
    container.Send(WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(container.Window()), MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN));
    EXPECT_EQ(container.Calls(), (Calls{"OnUIActivate", "OnFocus 1", "SetActiveObject"}));
    EXPECT_EQ(GetFocus(), window);

    // The site moves and clips it.
    const RECT moved{20, 1, 120, 17}, clip{0, 0, 100, 20};
    auto inPlace = As<IOleInPlaceObject>(IID_IOleInPlaceObject);
    ASSERT_EQ(inPlace->SetObjectRects(&moved, &clip), S_OK);
    GetWindowRect(window, &where);
    MapWindowPoints(nullptr, container.Window(), reinterpret_cast<POINT*>(&where), 2);
    EXPECT_TRUE(EqualRect(&where, &moved));
    RECT visible{};
    EXPECT_EQ(GetWindowRgnBox(window, &visible), SIMPLEREGION);
    EXPECT_EQ(visible.right, 80);
    EXPECT_EQ(inPlace->SetObjectRects(nullptr, &clip), E_POINTER);

    container.ClearCalls();
    ASSERT_EQ(inPlace->UIDeactivate(), S_OK);
    EXPECT_EQ(container.Calls(), (Calls{"SetActiveObject none", "OnUIDeactivate"}));
    container.ClearCalls();
    ASSERT_EQ(inPlace->InPlaceDeactivate(), S_OK);
    EXPECT_EQ(container.Calls(), (Calls{"OnInPlaceDeactivate"}));
    EXPECT_FALSE(IsWindow(window));
    HWND none = reinterpret_cast<HWND>(1);
    EXPECT_EQ(inPlace->GetWindow(&none), E_FAIL);
    EXPECT_EQ(none, nullptr);
}

TEST_F(Container, ActivatesWithoutAWindowWhenTheSiteOffersIt) {
    TestContainer container(Mode::Windowless);
    ASSERT_EQ(container.Site(gadget.Get()), S_OK);
    // The invalidation between activation and ShowObject is more than a first paint: its result
    // decides whether the control stays windowless, as the test with the refusing site shows.
    EXPECT_EQ(container.Calls(), (Calls{"OnInPlaceActivateEx windowless", "InvalidateRect 0 0 300 16 erase", "ShowObject"}));
    EXPECT_EQ(container.ControlWindow(), nullptr);
    auto object = As<IOleObject>(IID_IOleObject);
    container.ClearCalls();
    ASSERT_EQ(object->DoVerb(OLEIVERB_UIACTIVATE, nullptr, nullptr, 0, container.Window(), &container.Position()), S_OK);
    // With no window to give the focus to, the control asks the site for it with SetFocus, where
    // the windowed control took it itself and reported OnFocus.
    EXPECT_EQ(container.Calls(), (Calls{"OnUIActivate", "SetFocus 1", "SetActiveObject"}));
    // Drawn where it stands when the site gives no bounds.
    auto view = As<IViewObject>(IID_IViewObject);
    DrawingTarget target(300, 16);
    EXPECT_EQ(view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, target.Dc(), nullptr, nullptr, nullptr, 0), S_OK);
    // The top left pixel has the colour of the strip's first row, so the drawing began at the
    // origin of the position the site had given.
    EXPECT_EQ(target.Capture().At(0, 0), StripRowColours[0]);
    container.ClearCalls();
    container.Unsite();
    // Removing the site runs the full teardown in one go: active object, focus, user interface and
    // then in-place state. Each step calls the site, so they must all come before the control lets
    // go of it.
    EXPECT_EQ(container.Calls(), (Calls{"SetActiveObject none", "SetFocus 0", "OnUIDeactivate", "OnInPlaceDeactivateEx"}));
}

// Wine's ATL host offers windowless activation but cannot invalidate: the
// control then activates again with a window, and its ticks repaint that.
TEST_F(Container, TakesAWindowWhenTheWindowlessSiteCannotInvalidate) {
    ContainerOptions refusing;
    refusing.refuseInvalidate = true;
    TestContainer container(Mode::Windowless, {0, 0, 300, 16}, refusing);
    ASSERT_EQ(container.Site(gadget.Get()), S_OK);
    // The refused InvalidateRect makes the control leave the windowless state completely before it
    // activates a second time, now without the windowless flag. ShowObject comes once, after the
    // final state is settled.
    EXPECT_EQ(container.Calls(), (Calls{"OnInPlaceActivateEx windowless", "InvalidateRect 0 0 300 16 erase",
                                        "OnInPlaceDeactivateEx", "OnInPlaceActivateEx", "ShowObject"}));
    ASSERT_NE(container.ControlWindow(), nullptr);
    Tick();
    ASSERT_TRUE(PumpUntil(container, [&] { return control->ScrollOffset() >= 5; }));
    // The log has not been cleared since siting, so the single call is the refused one from
    // activation. Five further steps without another prove that the ticks now repaint the window.
    EXPECT_EQ(container.Count("InvalidateRect"), 1);
    container.Unsite();
    EXPECT_EQ(container.ControlWindow(), nullptr);
}

TEST_F(Container, QuickActivationSitesTheControlAndItsViewSink) {
    ContainerOptions quick;
    quick.quickActivate = true;
    TestContainer container(Mode::NotInPlace, {0, 0, 300, 16}, quick);
    ASSERT_EQ(container.Site(gadget.Get()), S_OK);
    // One entry in the log means that the whole setup went through the quick activation call,
    // without the separate calls of ordinary siting.
    ASSERT_EQ(container.Calls().size(), 1u);
    // The status flags come from the registry; the view is opaque with a solid background.
    EXPECT_EQ(container.Calls()[0].substr(container.Calls()[0].size() - 6), "view 3");
    auto object = As<IOleObject>(IID_IOleObject);
    ComPtr<IOleClientSite> site;
    // The client site was handed over inside the quick activation record, so getting it back here
    // shows that the control kept it.
    ASSERT_EQ(object->GetClientSite(site.Put()), S_OK);
    EXPECT_TRUE(site);
    Tick();
    // These calls arrive at the view sink from the same record, which shows that it was connected
    // as well.
    ASSERT_TRUE(PumpUntil(container, [&] { return container.Count("OnViewChange 1 -1") >= 3; }));

    auto quickActivate = As<IQuickActivate>(IID_IQuickActivate);
    // The record is zeroed and its cbSize left at 0, while the answer has its proper size, so the
    // container's record alone can be the cause of E_INVALIDARG.
    QACONTAINER shortRecord{};
    QACONTROL answer{};
    answer.cbSize = sizeof(answer);
    EXPECT_EQ(quickActivate->QuickActivate(&shortRecord, &answer), E_INVALIDARG);
    EXPECT_EQ(quickActivate->QuickActivate(nullptr, &answer), E_POINTER);
    SIZEL size{1000, 500}, read{};
    EXPECT_EQ(quickActivate->SetContentExtent(&size), S_OK);
    EXPECT_EQ(quickActivate->GetContentExtent(&read), S_OK);
    EXPECT_EQ(read.cx, 1000);
    EXPECT_EQ(read.cy, 500);
}

// The status flags ask for the site first; hosts also initialise first
// (Wine's ATL host does). Either way the ticker starts and repaints.
TEST_F(Container, StartsWhicheverComesFirstInitialisationOrTheSite) {
    for (bool initialiseFirst : {true, false}) {
        SCOPED_TRACE(initialiseFirst ? "InitNew first" : "site first");
        ComPtr<ITavrinoGadget> another;
        // Each round needs a control that has been neither initialised nor sited, so it makes its
        // own instead of using the fixture's.
        ASSERT_EQ(TavrinoGadget::CreateInstance(nullptr, __uuidof(ITavrinoGadget), another.PutVoid()), S_OK);
        auto* fresh = static_cast<TavrinoGadget*>(another.Get());
        ComPtr<IPersistStreamInit> persist;
        ASSERT_EQ(another.As(IID_IPersistStreamInit, persist), S_OK);
        // A feed list that reaches no server, so nothing but the placeholder
        // shows, and once the first pass has ended, why the feed gave nothing.
        const Bstr nowhere(L"http://127.0.0.1:1/ URL ");
        // Both steps belong to initialisation: InitNew sets the defaults, so the feed list has to
        // be put after it. A failed ASSERT leaves just this lambda, though the test is still
        // marked as failed.
        auto initialise = [&] {
            ASSERT_EQ(persist->InitNew(), S_OK);
            another->put_FeedURLs(nowhere.Get());
        };
        TestContainer container(Mode::Windowed);
        if (initialiseFirst) initialise();
        ASSERT_EQ(container.Site(another.Get()), S_OK);
        if (!initialiseFirst) initialise();
        EXPECT_TRUE(PumpUntil(container, [&] { return fresh->ScrollOffset() >= 3; }));
        const SharedText& shown = fresh->CurrentMessage().Text;
        // Either text is right, depending on whether the first feed pass has ended by the time the
        // offset reaches 3.
        EXPECT_TRUE(shown == std::u16string_view(PlaceholderText) ||
                    shown == std::u16string_view(u"Cannot read http://127.0.0.1:1/: cannot connect"))
            << std::string(shown.View().begin(), shown.View().end());
    }
}

TEST_F(Container, CloseDeactivatesAndTellsTheAdviseSinks) {
    TestContainer container(Mode::Windowed);
    ASSERT_EQ(container.Site(gadget.Get()), S_OK);
    auto object = As<IOleObject>(IID_IOleObject);
    ComPtr<IAdviseSink> sink;
    ComPtr<IOleClientSite> site;
    ASSERT_EQ(object->GetClientSite(site.Put()), S_OK);
    // The sink is asked for from the container's own site object, so its notifications land in the
    // same log as the site calls and their order can be compared.
    ASSERT_EQ(site.As(IID_IAdviseSink, sink), S_OK);
    DWORD connection = 0;
    ASSERT_EQ(object->Advise(sink.Get(), &connection), S_OK);
    EXPECT_NE(connection, 0u);
    ComPtr<IEnumSTATDATA> advises;
    EXPECT_EQ(object->EnumAdvise(advises.Put()), S_OK);
    HWND window = container.ControlWindow();
    container.ClearCalls();
    // A dirty control is saved when the host asks for it.
    ASSERT_EQ(As<IPersistStreamInit>(IID_IPersistStreamInit)->InitNew(), S_OK);
    EXPECT_EQ(object->Close(OLECLOSE_SAVEIFDIRTY), S_OK);
    // The control leaves the in-place state before it asks to be saved, and OnClose comes last,
    // once the saving has been reported.
    EXPECT_EQ(container.Calls(), (Calls{"OnInPlaceDeactivate", "SaveObject", "OnSave", "OnClose"}));
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(object->Unadvise(connection), S_OK);
    // The connection number is good for one removal; a second one finds nothing under it. The
    // first also shows that Close left the connection in place.
    EXPECT_EQ(object->Unadvise(connection), OLE_E_NOCONNECTION);
}

namespace {

// One step after a load, and whether the control is dirty after it: a
// container that saves only dirty objects saves it on its close.
struct DirtyStep {
    // The name is the test's suffix and also selects the expected feed list: the row called
    // new_list should reload "b", every other row "a". Renaming that row breaks the comparison.
    const char* name;
    std::function<void(ITavrinoGadget&, IPersistStreamInit&)> step;
    bool dirty;
    // Only the first two are times. The page and the setter take the refresh in minutes, so 30
    // becomes 30 * 60000 = 1800000, and the delay setter takes seconds, so 4 becomes 4000. The
    // speed is kept as given.
    int32_t refresh, delay, speed;  // what a reload of the saved control reads, ms
};

// Every row starts from the loaded state: list "a", 30 minutes, no delay, speed 0. The pairs of
// new and same rows show that putting a value dirties the control when it differs from the current
// one, and that putting an equal one does not.
const DirtyStep DirtySteps[] = {
    {"loaded", [](ITavrinoGadget&, IPersistStreamInit&) {}, false, 1800000, 0, 0},
    {"new_list", [](ITavrinoGadget& g, IPersistStreamInit&) { g.put_FeedURLs(Bstr(L"b").Get()); }, true, 1800000, 0, 0},
    {"same_list", [](ITavrinoGadget& g, IPersistStreamInit&) { g.put_FeedURLs(Bstr(L"a").Get()); }, false, 1800000, 0, 0},
    {"new_refresh", [](ITavrinoGadget& g, IPersistStreamInit&) { g.put_FeedRefreshRate(5); }, true, 300000, 0, 0},
    {"same_refresh", [](ITavrinoGadget& g, IPersistStreamInit&) { g.put_FeedRefreshRate(30); }, false, 1800000, 0, 0},
    {"new_delay", [](ITavrinoGadget& g, IPersistStreamInit&) { g.put_DelayBetweenFeeds(4); }, true, 1800000, 4000, 0},
    {"same_delay", [](ITavrinoGadget& g, IPersistStreamInit&) { g.put_DelayBetweenFeeds(0); }, false, 1800000, 0, 0},
    {"new_speed", [](ITavrinoGadget& g, IPersistStreamInit&) { g.put_SpeechSpeed(-3); }, true, 1800000, 0, -3},
    {"same_speed", [](ITavrinoGadget& g, IPersistStreamInit&) { g.put_SpeechSpeed(0); }, false, 1800000, 0, 0},
    {"page_apply_changing", [](ITavrinoGadget& g, IPersistStreamInit&) { ApplyFromPage(g, L"7"); }, true, 420000, 0, 0},
    {"page_apply_same", [](ITavrinoGadget& g, IPersistStreamInit&) { ApplyFromPage(g, L"30"); }, false, 1800000, 0, 0},
    {"saved_clearing",
     [](ITavrinoGadget& g, IPersistStreamInit& p) {
         g.put_SpeechSpeed(2);
         // TRUE asks Save to clear the dirty state. The stream is thrown away, yet the reload
         // still reads speed 2, because the test saves the control once more itself.
         EXPECT_EQ(p.Save(StreamOf({}).Get(), TRUE), S_OK);
     },
     false, 1800000, 0, 2},
    {"saved_keeping",
     [](ITavrinoGadget& g, IPersistStreamInit& p) {
         // With FALSE the save counts as a copy: the bytes are written but the control stays
         // dirty.
         g.put_SpeechSpeed(2);
         EXPECT_EQ(p.Save(StreamOf({}).Get(), FALSE), S_OK);
     },
     true, 1800000, 0, 2},
    {"saved_clearing_then_changed",
     [](ITavrinoGadget& g, IPersistStreamInit& p) {
         // Clearing first shows that the flag can be set again: the delay changed after the save
         // must make the control dirty anew.
         EXPECT_EQ(p.Save(StreamOf({}).Get(), TRUE), S_OK);
         g.put_DelayBetweenFeeds(1);
     },
     true, 1800000, 1000, 0},
};

class DirtyFlag : public Container, public testing::WithParamInterface<DirtyStep> {};

}  // namespace

TEST_P(DirtyFlag, TellsAContainerThatSavesOnlyDirtyObjectsWhatToSave) {
    const DirtyStep& c = GetParam();
    // The stream of a control whose list is "a", with the defaults otherwise.
    const std::vector<unsigned char> saved = {0x10, 0x07, 0, 0, 0x04, 0, 0, 0, 0x61, 0,    0, 0,
                                              0x40, 0x77, 0x1B, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    auto persist = As<IPersistStreamInit>(IID_IPersistStreamInit);
    // Load gives a clean starting point. After InitNew the control would be dirty and the rows
    // that expect no change could not pass.
    ASSERT_EQ(persist->Load(StreamOf(saved).Get()), S_OK);
    TestContainer container(Mode::Windowed);
    // Siting comes between the load and the step, so the loaded row also shows that activation by
    // itself does not dirty the control.
    ASSERT_EQ(container.Site(gadget.Get()), S_OK);
    c.step(*gadget.Get(), *persist.Get());
    EXPECT_EQ(persist->IsDirty(), c.dirty ? S_OK : S_FALSE);
    // The container's close saves the control only when it is dirty; what
    // it saves loads back with the changed settings.
    container.ClearCalls();
    EXPECT_EQ(As<IOleObject>(IID_IOleObject)->Close(OLECLOSE_SAVEIFDIRTY), S_OK);
    EXPECT_EQ(container.Count("SaveObject"), c.dirty ? 1 : 0);
    ComPtr<IStream> stream = StreamOf({});
    // This save runs for clean rows too, whose close saved nothing, so that each row has bytes to
    // reload. Its TRUE clears whatever dirtiness is left, which the next line checks.
    ASSERT_EQ(persist->Save(stream.Get(), TRUE), S_OK);
    EXPECT_EQ(persist->IsDirty(), S_FALSE);
    ComPtr<ITavrinoGadget> reloaded;
    ASSERT_EQ(TavrinoGadget::CreateInstance(nullptr, __uuidof(ITavrinoGadget), reloaded.PutVoid()), S_OK);
    ComPtr<IPersistStreamInit> reloadedPersist;
    ASSERT_EQ(reloaded.As(IID_IPersistStreamInit, reloadedPersist), S_OK);
    // A second control reads the bytes, so the settings compared below come from the stream and
    // not from values still held by the first.
    ASSERT_EQ(reloadedPersist->Load(StreamOf(BytesOf(stream.Get())).Get()), S_OK);
    const FeedSettings& settings = static_cast<TavrinoGadget*>(reloaded.Get())->Settings();
    EXPECT_EQ(settings.FeedList, std::string_view(c.name) == "new_list" ? u"b" : u"a");
    EXPECT_EQ(settings.RefreshPeriod, c.refresh);
    EXPECT_EQ(settings.Delay, c.delay);
    EXPECT_EQ(settings.Speed, c.speed);
}

INSTANTIATE_TEST_SUITE_P(Steps, DirtyFlag, testing::ValuesIn(DirtySteps),
                         [](const testing::TestParamInfo<DirtyStep>& info) { return std::string(info.param.name); });

TEST_F(Container, HideHidesTheWindowAndVerbsAnswerAsAStandardControl) {
    TestContainer container(Mode::Windowed);
    ASSERT_EQ(container.Site(gadget.Get()), S_OK);
    auto object = As<IOleObject>(IID_IOleObject);
    HWND window = container.ControlWindow();
    ASSERT_EQ(object->DoVerb(OLEIVERB_HIDE, nullptr, nullptr, 0, container.Window(), nullptr), S_OK);
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_EQ(object->DoVerb(OLEIVERB_OPEN, nullptr, nullptr, 0, container.Window(), nullptr), E_NOTIMPL);
    // Verb 7 is none the control knows. OLEOBJ_S_INVALIDVERB is a success code, so a caller that
    // merely tests for failure sees the call succeed.
    EXPECT_EQ(object->DoVerb(7, nullptr, nullptr, 0, container.Window(), nullptr), OLEOBJ_S_INVALIDVERB);
    // Without a client site there is nothing to activate in.
    ComPtr<ITavrinoGadget> unsited;
    ASSERT_EQ(TavrinoGadget::CreateInstance(nullptr, __uuidof(ITavrinoGadget), unsited.PutVoid()), S_OK);
    ComPtr<IOleObject> alone;
    ASSERT_EQ(unsited.As(IID_IOleObject, alone), S_OK);
    EXPECT_EQ(alone->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, nullptr, 0, nullptr, nullptr), E_UNEXPECTED);
    // A site that offers no activation in place.
    TestContainer flat(Mode::NotInPlace);
    // The same object now has a site, so the verb gets past the check for one and fails later,
    // when the site does not offer the in-place interface.
    ASSERT_EQ(flat.Site(unsited.Get()), S_OK);
    EXPECT_EQ(alone->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, nullptr, 0, flat.Window(), nullptr), E_NOINTERFACE);
}

TEST_F(Container, MessagesOfAWindowlessSiteReachTheSameHandlers) {
    TestContainer container(Mode::Windowless);
    ASSERT_EQ(container.Site(gadget.Get()), S_OK);
    bool handled = false;
    EXPECT_EQ(container.Send(WM_LBUTTONUP, 0, 0, &handled), 0);
    EXPECT_TRUE(handled);
    // The flag is still true from the button message, so finding it false afterwards shows that
    // this call wrote it.
    container.Send(WM_MOUSEMOVE, 0, 0, &handled);
    EXPECT_FALSE(handled);  // left to the site's default handling
    auto windowless = As<IOleInPlaceObjectWindowless>(IID_IOleInPlaceObjectWindowless);
    // The message is one the control handles, so the null result pointer is what gets refused.
    EXPECT_EQ(windowless->OnWindowMessage(WM_LBUTTONUP, 0, 0, nullptr), E_POINTER);
    ComPtr<IDropTarget> drop;
    EXPECT_EQ(windowless->GetDropTarget(drop.Put()), E_NOTIMPL);
}

// The interfaces of the control, in the order of its table.
const IID* const Answered[] = {
    &__uuidof(ITavrinoGadget), &IID_IDispatch, &IID_IObjectWithSite, &IID_IPersistStreamInit,
    &IID_ISpecifyPropertyPages, &IID_IPersist, &__uuidof(IPluginCommandSink), &IID_IViewObjectEx,
    &IID_IViewObject2, &IID_IViewObject, &IID_IOleInPlaceObjectWindowless, &IID_IOleInPlaceObject,
    &IID_IOleWindow, &IID_IOleInPlaceActiveObject, &IID_IOleControl, &IID_IOleObject,
    &IID_ISupportErrorInfo, &IID_IQuickActivate, &IID_IDataObject, &IID_IProvideClassInfo,
    &IID_IProvideClassInfo2, &IID_IContextMenu,
};

TEST_F(Container, AnswersItsInterfaceTable) {
    ComPtr<IUnknown> identity;
    ASSERT_EQ(gadget->QueryInterface(IID_IUnknown, identity.PutVoid()), S_OK);
    for (const IID* iid : Answered) {
        ComPtr<IUnknown> answer, back;
        ASSERT_EQ(gadget->QueryInterface(*iid, answer.PutVoid()), S_OK);
        // COM identity requires that asking any interface for IUnknown gives the same pointer.
        // Hosts compare these pointers to tell whether two interfaces belong to one object.
        ASSERT_EQ(answer->QueryInterface(IID_IUnknown, back.PutVoid()), S_OK);
        EXPECT_EQ(back.Get(), identity.Get());
    }
    // The rows that are the same object as another give the same pointer.
    struct Same {
        // References suffice here, because the identifiers they bind to have static storage and
        // outlive the temporary list.
        const IID& asked;
        const IID& as;
    };
    for (const Same& same : {Same{IID_IViewObject2, IID_IViewObjectEx}, Same{IID_IViewObject, IID_IViewObjectEx},
                             Same{IID_IOleInPlaceObject, IID_IOleInPlaceObjectWindowless},
                             Same{IID_IOleWindow, IID_IOleInPlaceObjectWindowless},
                             Same{IID_IPersist, IID_IPersistStreamInit}, Same{IID_IDispatch, __uuidof(ITavrinoGadget)}}) {
        ComPtr<IUnknown> a, b;
        ASSERT_EQ(gadget->QueryInterface(same.asked, a.PutVoid()), S_OK);
        ASSERT_EQ(gadget->QueryInterface(same.as, b.PutVoid()), S_OK);
        // The pointers are compared as handed out, without asking for IUnknown, so this is
        // stricter than identity: both identifiers must lead to the very same interface pointer.
        EXPECT_EQ(a.Get(), b.Get());
    }
    for (const IID* absent : {&IID_IConnectionPointContainer, &IID_IPersistStorage, &IID_IPersistPropertyBag,
                              &IID_IRunnableObject, &IID_IOleCache, &IID_IPointerInactive}) {
        // The non-null start proves that a refused QueryInterface sets the pointer to null, as COM
        // requires, so a caller cannot go on to use a stale one.
        void* answer = reinterpret_cast<void*>(1);
        EXPECT_EQ(gadget->QueryInterface(*absent, &answer), E_NOINTERFACE);
        EXPECT_EQ(answer, nullptr);
    }
}

TEST_F(Container, ViewAndObjectAnswerAsAStandardControl) {
    auto object = As<IOleObject>(IID_IOleObject);
    auto view = As<IViewObjectEx>(IID_IViewObjectEx);
    SIZEL extent{};
    ASSERT_EQ(object->GetExtent(DVASPECT_CONTENT, &extent), S_OK);
    // Extents are in hundredths of a millimetre, 2540 to the inch, so the extent before any
    // SetExtent is two inches each way.
    EXPECT_EQ(extent.cx, 5080);
    EXPECT_EQ(extent.cy, 5080);
    EXPECT_EQ(object->GetExtent(DVASPECT_ICON, &extent), DV_E_DVASPECT);
    SIZEL wanted{2117, 423};
    ASSERT_EQ(object->SetExtent(DVASPECT_CONTENT, &wanted), S_OK);
    SIZEL seen{};
    // The extent is set through IOleObject and read through the view, which shows that both
    // interfaces work on the same value.
    ASSERT_EQ(view->GetExtent(DVASPECT_CONTENT, -1, nullptr, &seen), S_OK);
    EXPECT_EQ(seen.cx, 2117);
    EXPECT_EQ(seen.cy, 423);
    EXPECT_EQ(object->SetExtent(DVASPECT_THUMBNAIL, &wanted), DV_E_DVASPECT);
    CLSID classId{};
    ASSERT_EQ(object->GetUserClassID(&classId), S_OK);
    EXPECT_EQ(classId, __uuidof(TavrinoGadget));
    EXPECT_EQ(object->SetHostNames(L"host", L"document"), S_OK);
    ComPtr<IMoniker> moniker;
    EXPECT_EQ(object->GetMoniker(OLEGETMONIKER_ONLYIFTHERE, OLEWHICHMK_OBJFULL, moniker.Put()), E_NOTIMPL);

    DWORD status = 0;
    ASSERT_EQ(view->GetViewStatus(&status), S_OK);
    // The 3 is VIEWSTATUS_OPAQUE, 1, together with VIEWSTATUS_SOLIDBKGND, 2.
    EXPECT_EQ(status, 3u);
    const RECT bounds{0, 0, 300, 16};
    DWORD hit = 0;
    ASSERT_EQ(view->QueryHitPoint(DVASPECT_CONTENT, &bounds, POINT{10, 5}, 0, &hit), S_OK);
    EXPECT_EQ(hit, DWORD(HITRESULT_HIT));
    ASSERT_EQ(view->QueryHitPoint(DVASPECT_CONTENT, &bounds, POINT{310, 5}, 0, &hit), S_OK);
    EXPECT_EQ(hit, DWORD(HITRESULT_OUTSIDE));
    // The first rectangle overlaps the bounds from x 290 to 300 and y 10 to 16, which is enough
    // for a hit. The second starts at x 300, where the bounds end; the right edge is exclusive, so
    // touching it counts as outside.
    const RECT part{290, 10, 320, 30}, beside{300, 0, 320, 16};
    ASSERT_EQ(view->QueryHitRect(DVASPECT_CONTENT, &bounds, &part, 0, &hit), S_OK);
    EXPECT_EQ(hit, DWORD(HITRESULT_HIT));
    ASSERT_EQ(view->QueryHitRect(DVASPECT_CONTENT, &bounds, &beside, 0, &hit), S_OK);
    EXPECT_EQ(hit, DWORD(HITRESULT_OUTSIDE));

    // The view advise sink is kept and given back.
    TestContainer container(Mode::NotInPlace);
    ASSERT_EQ(container.Site(gadget.Get()), S_OK);
    // The flags start at 7 so that the zero read back below must have been written by GetAdvise.
    DWORD aspects = 0, flags = 7;
    ComPtr<IAdviseSink> sink;
    ASSERT_EQ(view->GetAdvise(&aspects, &flags, sink.Put()), S_OK);
    EXPECT_EQ(aspects, DWORD(DVASPECT_CONTENT));
    EXPECT_EQ(flags, 0u);
    EXPECT_TRUE(sink);
    // A sink asked for once hears one change only.
    ASSERT_EQ(view->SetAdvise(DVASPECT_CONTENT, ADVF_ONLYONCE, sink.Get()), S_OK);
    container.ClearCalls();
    Tick();
    ASSERT_TRUE(PumpUntil(container, [&] { return container.Count("OnViewChange") >= 1; }));
    // The ticks go on after the first notification, so the extra pumping gives a second one the
    // time to arrive if the advise were still in place.
    PumpQuietly(container);
    EXPECT_EQ(container.Count("OnViewChange"), 1);

    // Data advise: a new extent is a new rendering.
    auto data = As<IDataObject>(IID_IDataObject);
    FORMATETC format{CF_METAFILEPICT, nullptr, DVASPECT_CONTENT, -1, TYMED_MFPICT};
    DWORD connection = 0;
    // ADVF_NODATA asks for notice of a change without the rendering itself, so the sink is told
    // and no metafile is passed to it.
    ASSERT_EQ(data->DAdvise(&format, ADVF_NODATA, sink.Get(), &connection), S_OK);
    container.ClearCalls();
    // The width differs from the 2117 set earlier, so this is a real change of extent and calls
    // for one notification.
    SIZEL other{3000, 423};
    ASSERT_EQ(object->SetExtent(DVASPECT_CONTENT, &other), S_OK);
    EXPECT_EQ(container.Count("OnDataChange"), 1);
    EXPECT_EQ(data->DUnadvise(connection), S_OK);
    container.Unsite();
}

TEST_F(Container, ControlAndActiveObjectAnswerAsAControlWithoutKeys) {
    auto oleControl = As<IOleControl>(IID_IOleControl);
    CONTROLINFO info{};
    info.cb = sizeof(info);
    EXPECT_EQ(oleControl->GetControlInfo(&info), E_NOTIMPL);
    // DISPID_UNKNOWN is how a host says that several ambient properties may have changed at once,
    // so it must be accepted without naming one.
    EXPECT_EQ(oleControl->OnAmbientPropertyChange(DISPID_UNKNOWN), S_OK);
    EXPECT_EQ(oleControl->FreezeEvents(TRUE), S_OK);
    auto active = As<IOleInPlaceActiveObject>(IID_IOleInPlaceActiveObject);
    MSG message{};
    // S_FALSE tells the host that the key was not used, so the host goes on to translate and
    // dispatch the message itself.
    EXPECT_EQ(active->TranslateAccelerator(&message), S_FALSE);
    EXPECT_EQ(active->OnFrameWindowActivate(TRUE), S_OK);
    EXPECT_EQ(active->ResizeBorder(nullptr, nullptr, TRUE), S_OK);
    HWND window = nullptr;
    // The control has not been sited in this test, so it has no window to report.
    EXPECT_EQ(active->GetWindow(&window), E_FAIL);
    EXPECT_EQ(active->GetWindow(nullptr), E_POINTER);
}

}  // namespace
