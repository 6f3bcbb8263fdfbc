// What the control tells the sidebar host and answers it: the title, the
// two extents and the picture when it gets a client site, the about box on
// the about command, and the plug-in commands by their positions.
#include "tests/support/SidebarHostSite.h"
#include "tests/ticker/GadgetFixture.h"
#include <sstream>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

const Calls SetupSequence = {"13 Tavrino", "23 80 16", "22 5000 16", "14 bitmap 34x33"};

class SidebarHost : public GadgetFixture {
protected:
    static ComPtr<SidebarHostSite> NewSite(bool settings = true, bool uiServices = true) {
        ComPtr<SidebarHostSite> site;
        EXPECT_EQ(SidebarHostSite::CreateInstance(nullptr, IID_IOleClientSite, site.PutVoid()), S_OK);
        site->offerSettings = settings;
        site->offerUiServices = uiServices;
        return site;
    }
    // Calls a method of the plug-in command interface by its position in the method table.
    HRESULT CallSink(int slot, LONG argument) {
        auto sink = As<IUnknown>(__uuidof(IPluginCommandSink));
        void* const* table = *reinterpret_cast<void* const* const*>(sink.Get());
        using Method = HRESULT(STDMETHODCALLTYPE*)(IUnknown*, LONG);
        return reinterpret_cast<Method>(table[slot])(sink.Get(), argument);
    }
    // The references that others than the test hold on the site.
    static ULONG OthersReferences(SidebarHostSite* site) {
        site->AddRef();
        return site->Release() - 1;
    }

    ComPtr<IOleObject> object = As<IOleObject>(IID_IOleObject);
};

TEST_F(SidebarHost, ASiteHearsTitleExtentsAndPictureAndKeepsNothingOfTheControls) {
    ComPtr<SidebarHostSite> site = NewSite();
    ASSERT_EQ(object->SetClientSite(site.Get()), S_OK);
    EXPECT_EQ(site->calls, SetupSequence);
    // The control let go of the picture at once: the site's reference is the last.
    ASSERT_EQ(site->pictures.size(), 1u);
    EXPECT_EQ(site->pictures[0]->Release(), 0u);
    site->pictures.clear();
}

TEST_F(SidebarHost, ASiteWithoutTheHostsInterfacesOrNoSiteHearsNothing) {
    ComPtr<SidebarHostSite> plain = NewSite(false, false);
    EXPECT_EQ(object->SetClientSite(plain.Get()), S_OK);
    EXPECT_TRUE(plain->calls.empty());
    EXPECT_EQ(object->SetClientSite(nullptr), S_OK);
    EXPECT_EQ(OthersReferences(plain.Get()), 0u);
    EXPECT_EQ(CallSink(3, 1), E_NOINTERFACE);  // no about box without the host's services
    EXPECT_TRUE(plain->calls.empty());
}

TEST_F(SidebarHost, AReplacedSiteIsLetGoAndTheNewOneHearsItAll) {
    ComPtr<SidebarHostSite> first = NewSite(), second = NewSite();
    ASSERT_EQ(object->SetClientSite(first.Get()), S_OK);
    EXPECT_GT(OthersReferences(first.Get()), 0u);
    ASSERT_EQ(object->SetClientSite(second.Get()), S_OK);
    EXPECT_EQ(OthersReferences(first.Get()), 0u);
    EXPECT_EQ(first->calls, SetupSequence);
    EXPECT_EQ(second->calls, SetupSequence);
    ComPtr<IOleClientSite> current;
    ASSERT_EQ(object->GetClientSite(current.Put()), S_OK);
    EXPECT_EQ(current.Get(), static_cast<IOleClientSite*>(second.Get()));
}

TEST_F(SidebarHost, TheAboutCommandShowsThePictureAndThreeLines) {
    ComPtr<SidebarHostSite> site = NewSite();
    ASSERT_EQ(object->SetClientSite(site.Get()), S_OK);
    site->calls.clear();
    for (LONG code : {0, 2, -1, INT32_MIN}) EXPECT_EQ(CallSink(3, code), S_OK);
    EXPECT_TRUE(site->calls.empty());
    EXPECT_EQ(CallSink(3, 1), S_OK);
    EXPECT_EQ(site->calls, Calls{"26 bitmap 34x33"});
    std::vector<std::wstring> lines;
    std::wstringstream text(site->aboutText);
    for (std::wstring line; std::getline(text, line, L'\n');) lines.push_back(line);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], L"Tavrino 1.0 Gadget");
    EXPECT_FALSE(lines[1].empty());
    EXPECT_EQ(lines[2], L"This gadget downloads RSS feeds from any Web sites and then scrolls them as a creeping line.");
    EXPECT_EQ(site->aboutText.find(L'\r'), std::wstring::npos);
    // The text outlives the call: it is the module's constant.
    EXPECT_EQ(site->pictures.back()->Release(), 0u);
    site->pictures.pop_back();
}

TEST_F(SidebarHost, MethodsFourAndFiveAnswerWithoutDoingAnything) {
    ComPtr<SidebarHostSite> site = NewSite();
    ASSERT_EQ(object->SetClientSite(site.Get()), S_OK);
    site->calls.clear();
    EXPECT_EQ(CallSink(4, 0), S_OK);
    EXPECT_EQ(CallSink(4, 7), S_OK);
    EXPECT_EQ(CallSink(5, 0), E_NOTIMPL);
    EXPECT_EQ(CallSink(5, 1), E_NOTIMPL);
    EXPECT_TRUE(site->calls.empty());
}

// A site given through IObjectWithSite is kept but hears nothing.
TEST_F(SidebarHost, AnObjectWithSiteSiteHearsNothing) {
    ComPtr<SidebarHostSite> site = NewSite();
    auto withSite = As<IObjectWithSite>(IID_IObjectWithSite);
    ASSERT_EQ(withSite->SetSite(site.Get()), S_OK);
    EXPECT_TRUE(site->calls.empty());
    EXPECT_EQ(CallSink(3, 1), E_NOINTERFACE);
    withSite->SetSite(nullptr);
}

}  // namespace
