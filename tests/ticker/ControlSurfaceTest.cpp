// The control's whole automation surface, as Tavrino.dll serves it: every
// member of both interfaces through the later one's method table, by name
// through the control's one IDispatch, and from VBScript and JScript.
#include "kit/Bstr.h"
#include "kit/ComPtr.h"
#include "kit/Variant.h"
#include "resources/TavrinoLib.h"
#include "tests/support/ComApartment.h"
#include "tests/support/ScriptRun.h"
#include "tests/support/ServerModule.h"
#include "tests/support/TimeBudget.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Checks that a control made by the DLL gives back its settings and feed facts by three roads:
// direct calls on its two interfaces, IDispatch calls by name, and scripts in two languages. The
// server object is a static made at the first call and shared by the tests, and each suite
// registers it before its first test and takes it out after its last. The two direct tests create
// a control, put values and read them back through another road or a later call. The script test
// runs a script file and compares the lines it prints with a fixed list.
ServerModule& Tavrino() {
    static ServerModule server(L"Tavrino.dll");
    return server;
}

// A list of one feed that nothing answers quickly enough to matter: the
// members read its status whatever the pass has come to.
constexpr wchar_t FeedList[] = L"http://127.0.0.1:9/ URL ";

class ControlSurfaceTest : public testing::Test {
protected:
    // Runs once for each suite, not for each test; the script suite derives from this class and so
    // registers and unregisters for itself.
    static void SetUpTestSuite() { Tavrino().Register(); }
    static void TearDownTestSuite() { Tavrino().Unregister(); }

    // A member, so it outlives the interface pointers local to a test body: those are released
    // while COM is still initialised on this thread.
    ComApartment apartment;
};

// A VT_I4 owns no memory, so the result can be copied freely and needs no VariantClear.
VARIANT Int(LONG value) {
    VARIANT v;
    v.vt = VT_I4;
    v.lVal = value;
    return v;
}

// A property get through IDispatch, with at most one index argument.
HRESULT Get(IDispatch& dispatch, DISPID id, Variant& result, const VARIANT* index = nullptr) {
    // DISPPARAMS takes a pointer to a non-const VARIANT, hence the copy. It is a plain copy of the
    // structure, so anything the index pointed to would still belong to the caller.
    VARIANT argument = index ? *index : VARIANT{};
    DISPPARAMS parameters{index ? &argument : nullptr, nullptr, index ? 1u : 0u, 0};
    return dispatch.Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &parameters, result.Put(), nullptr,
                           nullptr);
}

// The value is borrowed: for a BSTR just the pointer is copied, and the caller still frees the
// string.
HRESULT Put(IDispatch& dispatch, DISPID id, VARIANT value) {
    // IDispatch wants the new value of a property put as a named argument with this id. The
    // argument count includes the named ones, so a single value is described by 1 and 1.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS parameters{&value, &named, 1, 1};
    return dispatch.Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, &parameters, nullptr, nullptr,
                           nullptr);
}

}  // namespace

TEST_F(ControlSurfaceTest, OneObjectAnswersBothInterfacesWithOneMethodTable) {
    ASSERT_TRUE(Tavrino().Loaded());
    ComPtr<IUnknown> object = Tavrino().Create(__uuidof(TavrinoGadget));
    ASSERT_TRUE(object);
    ComPtr<ITavrinoGadget> first;
    ComPtr<ITavrinoGadget2> later;
    ComPtr<IDispatch> dispatch;
    ComPtr<IUnknown> identity;
    ASSERT_EQ(object.As(__uuidof(ITavrinoGadget), first), S_OK);
    ASSERT_EQ(object.As(__uuidof(ITavrinoGadget2), later), S_OK);
    ASSERT_EQ(object.As(IID_IDispatch, dispatch), S_OK);
    ASSERT_EQ(object.As(IID_IUnknown, identity), S_OK);
    // The three interfaces form one chain of single inheritance, so the casts move no pointer, and
    // equal addresses mean that one method table answers for the three of them.
    EXPECT_EQ(static_cast<IUnknown*>(first.Get()), static_cast<IUnknown*>(later.Get()));
    EXPECT_EQ(static_cast<IUnknown*>(dispatch.Get()), static_cast<IUnknown*>(later.Get()));
    // COM's identity rule: asking one object for IUnknown gives the same pointer each time, which
    // is how clients tell whether two interfaces belong to one object.
    EXPECT_EQ(identity.Get(), static_cast<IUnknown*>(later.Get()));

    // The earlier members through the later interface's table reach the same settings.
    const Bstr list(FeedList);
    // Values go in through the later interface and are mostly read through the first. They differ
    // from one another, so a method table with two members swapped would show.
    ASSERT_EQ(later->put_FeedURLs(list.Get()), S_OK);
    ASSERT_EQ(later->put_FeedRefreshRate(7), S_OK);
    ASSERT_EQ(later->put_DelayBetweenFeeds(3), S_OK);
    ASSERT_EQ(later->put_SpeechSpeed(-2), S_OK);
    ASSERT_EQ(later->put_PauseWhilePointing(VARIANT_TRUE), S_OK);
    Bstr urls;
    INT value = 0;
    ASSERT_EQ(first->get_FeedURLs(urls.Put()), S_OK);
    EXPECT_EQ(urls.View(), FeedList);
    // The result code of these three gets is not checked, but a failed one would still be noticed:
    // value goes from 0 to 7 to 3 to -2, so a stale number never equals the next one expected.
    first->get_FeedRefreshRate(&value);
    EXPECT_EQ(value, 7);
    first->get_DelayBetweenFeeds(&value);
    EXPECT_EQ(value, 3);
    first->get_SpeechSpeed(&value);
    EXPECT_EQ(value, -2);
    LONG count = 0;
    ASSERT_EQ(later->get_FeedCount(&count), S_OK);
    // The separator after the last address does not start a second, empty feed.
    EXPECT_EQ(count, 1);
    VARIANT_BOOL pause = VARIANT_FALSE;
    ASSERT_EQ(later->get_PauseWhilePointing(&pause), S_OK);
    EXPECT_EQ(pause, VARIANT_TRUE);

    ComPtr<ISupportErrorInfo> errorInfo;
    ASSERT_EQ(object.As(IID_ISupportErrorInfo, errorInfo), S_OK);
    // S_FALSE, the answer for an interface without error information, is also a success code, so
    // the comparison is with S_OK itself.
    EXPECT_EQ(errorInfo->InterfaceSupportsErrorInfo(__uuidof(ITavrinoGadget)), S_OK);
    EXPECT_EQ(errorInfo->InterfaceSupportsErrorInfo(__uuidof(ITavrinoGadget2)), S_OK);
}

// The rows run in order on one control, and the order matters: the first puts the feed list,
// without which the count would not be 1 and index 0 would name no feed.
TEST_F(ControlSurfaceTest, TheDispatchAnswersEveryNameOfBothInterfaces) {
    ASSERT_TRUE(Tavrino().Loaded());
    ComPtr<IUnknown> object = Tavrino().Create(__uuidof(TavrinoGadget));
    ComPtr<IDispatch> dispatch;
    ASSERT_EQ(object.As(IID_IDispatch, dispatch), S_OK);
    Bstr list(FeedList);
    VARIANT listValue;
    listValue.vt = VT_BSTR;
    // Borrowed from list, which must outlive the calls; clearing this VARIANT as well would free
    // the string twice.
    listValue.bstrVal = list.Get();
    VARIANT on;
    on.vt = VT_BOOL;
    on.boolVal = VARIANT_TRUE;
    const VARIANT first = Int(0);

    // The number is compared for VT_I4 and VT_BOOL alone, so the 0 beside a string or a date is
    // just filler. The outcome and the time are checked by type, since the pass may or may not
    // have ended.
    struct Member {
        const wchar_t* name;
        DISPID id;
        const VARIANT* put;    // the value put first, if it can be put
        const VARIANT* index;  // the index a get takes, if any
        VARTYPE type;          // of what the get gives
        LONG number;           // what it gives, for a number or a flag
    };
    // Named variables because the table keeps their addresses; they have to live as long as the
    // loop over it.
    const VARIANT seven = Int(7), three = Int(3), minusTwo = Int(-2), two = Int(2), five = Int(5), fourteen = Int(14);
    const Member members[] = {
        {L"FeedURLs", 1, &listValue, nullptr, VT_BSTR, 0},
        {L"FeedRefreshRate", 2, &seven, nullptr, VT_I4, 7},
        {L"DelayBetweenFeeds", 3, &three, nullptr, VT_I4, 3},
        {L"SpeechSpeed", 4, &minusTwo, nullptr, VT_I4, -2},
        {L"FeedCount", 5, nullptr, nullptr, VT_I4, 1},
        {L"FeedAddress", 6, nullptr, &first, VT_BSTR, 0},
        {L"FeedOutcome", 7, nullptr, &first, VT_BSTR, 0},
        {L"FeedTime", 8, nullptr, &first, VT_DATE, 0},
        {L"FeedMessageCount", 9, nullptr, &first, VT_I4, 0},
        {L"PauseWhilePointing", 10, &on, nullptr, VT_BOOL, VARIANT_TRUE},
        {L"Shows", 13, &two, nullptr, VT_I4, 2},
        {L"SourceAndAge", 14, &on, nullptr, VT_BOOL, VARIANT_TRUE},
        {L"NewestFirst", 15, &on, nullptr, VT_BOOL, VARIANT_TRUE},
        {L"RunPerFeed", 16, &five, nullptr, VT_I4, 5},
        {L"MaxAgeDays", 17, &fourteen, nullptr, VT_I4, 14},
        {L"Continuous", 18, &on, nullptr, VT_BOOL, VARIANT_TRUE},
    };
    for (const Member& member : members) {
        LPOLESTR name = const_cast<LPOLESTR>(member.name);
        DISPID id = DISPID_UNKNOWN;
        ASSERT_EQ(dispatch->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id), S_OK) << name;
        EXPECT_EQ(id, member.id) << name;
        // Put before get, so that the value read below is the one just set and not a default.
        if (member.put) EXPECT_EQ(Put(*dispatch.Get(), id, *member.put), S_OK) << name;
        Variant result;
        ASSERT_EQ(Get(*dispatch.Get(), id, result, member.index), S_OK) << name;
        // An INT comes back as VT_INT or VT_I4, as the platform chooses.
        const VARTYPE type = result.Get().vt == VT_INT ? VT_I4 : result.Get().vt;
        EXPECT_EQ(type, member.type) << name;
        // For a VT_INT the number is read through lVal too: both are 32-bit members of the same
        // union.
        if (type == VT_I4) EXPECT_EQ(result.Get().lVal, member.number) << name;
        // VARIANT_TRUE is -1, and it stays -1 when widened to the LONG in the table, so a flag
        // given as 1 would fail.
        if (type == VT_BOOL) EXPECT_EQ(result.Get().boolVal, member.number) << name;
    }
    // The one method: a pass at once.
    LPOLESTR refresh = const_cast<LPOLESTR>(L"RefreshNow");
    DISPID refreshId = DISPID_UNKNOWN;
    ASSERT_EQ(dispatch->GetIDsOfNames(IID_NULL, &refresh, 1, LOCALE_USER_DEFAULT, &refreshId), S_OK);
    EXPECT_EQ(refreshId, 12);
    // Invoke wants a DISPPARAMS even for a call without arguments; zeroed, it says there are none.
    DISPPARAMS none{};
    EXPECT_EQ(dispatch->Invoke(refreshId, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr),
              S_OK);
    Variant urls;
    ASSERT_EQ(Get(*dispatch.Get(), 1, urls), S_OK);
    EXPECT_EQ(std::wstring(urls.Get().bstrVal), FeedList);
    Variant address;
    ASSERT_EQ(Get(*dispatch.Get(), 6, address, &first), S_OK);
    EXPECT_EQ(std::wstring(address.Get().bstrVal), L"http://127.0.0.1:9/");

    LPOLESTR unknown = const_cast<LPOLESTR>(L"NoSuchMember");
    DISPID id = 0;
    EXPECT_EQ(dispatch->GetIDsOfNames(IID_NULL, &unknown, 1, LOCALE_USER_DEFAULT, &id), DISP_E_UNKNOWNNAME);
    ComPtr<ITypeInfo> info;
    ASSERT_EQ(dispatch->GetTypeInfo(0, LOCALE_USER_DEFAULT, info.Put()), S_OK);
    TYPEATTR* attributes = nullptr;
    ASSERT_EQ(info->GetTypeAttr(&attributes), S_OK);
    // The type information behind the dispatch is the later interface's, which also carries the
    // earlier members.
    EXPECT_EQ(attributes->guid, __uuidof(ITavrinoGadget2));
    // The attributes belong to the type info and go back through it, not through a general free.
    info->ReleaseTypeAttr(attributes);
}

// The language also becomes the test's name suffix, so it must consist of characters GoogleTest
// accepts there.
struct Script {
    const char* language;
    const wchar_t* path;
    std::vector<std::string> lines;
};

class ControlScriptTest : public ControlSurfaceTest, public testing::WithParamInterface<Script> {};

TEST_P(ControlScriptTest, ReachesEveryMemberLateBound) {
    ASSERT_TRUE(Tavrino().Loaded());
    const Script& script = GetParam();
    // A copy, because the parameter is const and one line may have to change below.
    std::vector<std::string> expected = script.lines;
    // Wine's JScript takes no date from an object (it answers E_NOTIMPL for
    // VT_DATE); Windows' gives a date.
    const bool wine = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
    // Index 7 is the eighth line, FeedTime, counted from 0; adding or moving a line before it
    // means changing this index.
    if (wine && std::string(script.language) == "JScript") expected[7] = "FeedTime error 80004001";
    // The list contains spaces, so it is quoted to reach the script as one argument.
    const std::vector<std::string> lines =
        RunScript(script.path, L"\"" + std::wstring(FeedList) + L"\"", 3 * TimeBudget::Arrival());
    EXPECT_EQ(lines, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Languages, ControlScriptTest,
    testing::Values(Script{"VBScript", TAVRINO_SURFACE_SCRIPT_VBS,
                           {"FeedURLs http://127.0.0.1:9/ URL ", "FeedRefreshRate 7", "DelayBetweenFeeds 3",
                            "SpeechSpeed -2", "FeedCount 1", "FeedAddress http://127.0.0.1:9/", "FeedOutcome String",
                            "FeedTime Date", "FeedMessageCount Long", "PauseWhilePointing True", "Shows 1",
                            "SourceAndAge True", "NewestFirst True", "RunPerFeed 5", "MaxAgeDays 14", "Continuous True"}},
                    Script{"JScript", TAVRINO_SURFACE_SCRIPT_JS,
                           {"FeedURLs http://127.0.0.1:9/ URL ", "FeedRefreshRate 7", "DelayBetweenFeeds 3",
                            "SpeechSpeed -2", "FeedCount 1", "FeedAddress http://127.0.0.1:9/", "FeedOutcome string",
                            "FeedTime date", "FeedMessageCount number", "PauseWhilePointing true", "Shows 1",
                            "SourceAndAge true", "NewestFirst true", "RunPerFeed 5", "MaxAgeDays 14", "Continuous true"}}),
    [](const testing::TestParamInfo<Script>& info) { return std::string(info.param.language); });
