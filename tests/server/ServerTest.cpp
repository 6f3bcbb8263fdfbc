// The server as hosts and registration tools see it: Tavrino.dll loaded by
// path, its exports, class objects, registration in the tests' own Wine
// prefix, and the conversation with a stand-in of the sidebar's registrar.
#include "kit/Bstr.h"
#include "kit/ComPtr.h"
#include "kit/Variant.h"
#include "resources/TavrinoLib.h"
#include "tests/support/ComApartment.h"
#include "tests/support/NoticeWindow.h"
#include "platform/RegistryKeyHandle.h"
#include "tests/support/MessagePump.h"
#include "tests/support/ProcessCounts.h"
#include "tests/support/TimeBudget.h"
#include <gtest/gtest.h>
#include <ocidl.h>
#include <olectl.h>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

const std::wstring ControlClsid = L"{C843E942-C907-476F-A82F-CA27C6451BCB}";
const std::wstring PageClsid = L"{FD16025B-B627-4466-A623-455DA0972941}";
const std::wstring GadgetIid = L"{F8D0AEBB-34A3-4229-81BF-D8C43CCE2130}";
const std::wstring LibId = L"{420BFBF2-458D-48DA-B74C-554ABAFA1863}";
const std::wstring AppId = L"{EDD3905E-A25F-40F6-922E-57E83095E07F}";
const std::string ControlClsidText = "{C843E942-C907-476F-A82F-CA27C6451BCB}";
constexpr HRESULT HostRefusal = static_cast<HRESULT>(0x80040208);
constexpr UINT WM_TICKER_APPLY = 32769;

using Entry = HRESULT(STDAPICALLTYPE*)();
using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);

// Returns the folder of the running program with its trailing backslash: for C:\b\t.exe the last
// backslash is at index 4, so the first five characters, C:\b\, are kept. A full path matters
// twice, since it decides which copy of the DLL is loaded and is later compared with the paths in
// the registry.
std::wstring BinFolder() {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, length);
    return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

// One DLL with the four exports, loaded once for the whole program.
struct Server {
    // The load reads path, which works because path is declared before module and members are
    // initialised in declaration order. A failed load leaves module null, which SetUp checks
    // before a test goes on.
    explicit Server(const wchar_t* name) : path(BinFolder() + name), module(LoadLibraryW(path.c_str())) {
        getClassObject = Export<GetClassObject>("DllGetClassObject");
        canUnloadNow = Export<Entry>("DllCanUnloadNow");
        registerServer = Export<Entry>("DllRegisterServer");
        unregisterServer = Export<Entry>("DllUnregisterServer");
    }
    template <class Function>
    Function Export(const char* name) {
        // The step through void* avoids a compiler warning about casting between unrelated
        // function types. A wrong signature in Function would go unnoticed here and break the call
        // instead.
        return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    }
    std::wstring path;
    HMODULE module;
    GetClassObject getClassObject;
    Entry canUnloadNow, registerServer, unregisterServer;
};

// The local static is built on the first call. Server has no destructor that frees the module, so
// the DLL and its global state stay for the rest of the process.
Server& Tavrino() {
    static Server server(L"Tavrino.dll");
    return server;
}

Server& StandIn() {
    static Server server(L"HostRegistrarStandIn.dll");
    return server;
}

// Registry reading, from HKEY_CLASSES_ROOT of the tests' prefix.
bool KeyExists(const std::wstring& path) {
    RegistryKeyHandle key;
    // A key that exists but can't be opened for reading also counts as absent.
    return RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, key.Put()) == ERROR_SUCCESS;
}

// An empty map means either a missing key or a key without values, so callers that need the
// difference ask KeyExists first.
std::map<std::wstring, std::wstring> Values(const std::wstring& path) {
    std::map<std::wstring, std::wstring> values;
    RegistryKeyHandle key;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, key.Put()) != ERROR_SUCCESS) return values;
    for (DWORD index = 0;; ++index) {
        wchar_t name[256];
        DWORD nameLength = 256, type = 0;
        BYTE data[2048];
        // Two bytes are held back, leaving 2046 for data, because registry strings need not end in
        // a null. The pair of zero bytes written after the data ends the wide string in any case.
        DWORD size = sizeof(data) - 2;
        // Both lengths are in-out parameters, which is why they are set afresh on each round. The
        // loop ends on the first result other than success, normally the one for no more values.
        if (RegEnumValueW(key.Get(), index, name, &nameLength, nullptr, &type, data, &size) != ERROR_SUCCESS) break;
        data[size] = data[size + 1] = 0;
        // Other types become a marker, such as (type 4) for a REG_DWORD, so a value of the right
        // name but wrong type fails the comparison with the expected text.
        values[name] = type == REG_SZ ? std::wstring(reinterpret_cast<wchar_t*>(data)) : L"(type " + std::to_wstring(type) + L")";
    }
    return values;
}

// Collects direct children by name only; grandchildren need a call with the child's own path.
std::set<std::wstring> Subkeys(const std::wstring& path) {
    std::set<std::wstring> names;
    RegistryKeyHandle key;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, key.Put()) != ERROR_SUCCESS) return names;
    for (DWORD index = 0;; ++index) {
        wchar_t name[256];
        DWORD length = 256;
        if (RegEnumKeyExW(key.Get(), index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        names.insert(name);
    }
    return names;
}

struct ExpectedKey {
    std::wstring path;
    std::map<std::wstring, std::wstring> values;  // L"" is the default value
};

// Every key the server's scripts write, with every value, as a registry
// reader sees them.
std::vector<ExpectedKey> ExpectedEntries() {
    // InprocServer32, ToolboxBitmap32 and the type library entry must name the very path the DLL
    // was loaded by, so the table is built at run time and not kept as a constant.
    const std::wstring module = Tavrino().path;
    const std::wstring control = L"CLSID\\" + ControlClsid;
    const std::wstring page = L"CLSID\\" + PageClsid;
    return {
        {L"AppID\\" + AppId, {{L"", L"Tavrino"}}},
        {L"AppID\\Tavrino.DLL", {{L"AppID", AppId}}},
        {L"Tavrino.TavrinoGadget.1", {{L"", L"Tavrino Gadget"}}},
        {L"Tavrino.TavrinoGadget.1\\CLSID", {{L"", ControlClsid}}},
        {L"Tavrino.TavrinoGadget", {{L"", L"Tavrino Gadget"}}},
        {L"Tavrino.TavrinoGadget\\CLSID", {{L"", ControlClsid}}},
        {L"Tavrino.TavrinoGadget\\CurVer", {{L"", L"Tavrino.TavrinoGadget.1"}}},
        {control, {{L"", L"Tavrino Gadget"}, {L"AppID", AppId}}},
        {control + L"\\ProgID", {{L"", L"Tavrino.TavrinoGadget.1"}}},
        {control + L"\\VersionIndependentProgID", {{L"", L"Tavrino.TavrinoGadget"}}},
        {control + L"\\Programmable", {}},
        {control + L"\\InprocServer32", {{L"", module}, {L"ThreadingModel", L"Apartment"}}},
        {control + L"\\Control", {}},
        {control + L"\\ToolboxBitmap32", {{L"", module + L", 102"}}},
        {control + L"\\MiscStatus", {{L"", L"0"}}},
        {control + L"\\MiscStatus\\1", {{L"", L"131473"}}},
        {control + L"\\TypeLib", {{L"", LibId}}},
        {control + L"\\Version", {{L"", L"1.0"}}},
        {L"Tavrino.TavrinoGadgetPropPage.1", {{L"", L"TavrinoGadgetPropPage Class"}}},
        {L"Tavrino.TavrinoGadgetPropPage.1\\CLSID", {{L"", PageClsid}}},
        {L"Tavrino.TavrinoGadgetPropPage", {{L"", L"TavrinoGadgetPropPage Class"}}},
        {L"Tavrino.TavrinoGadgetPropPage\\CLSID", {{L"", PageClsid}}},
        {L"Tavrino.TavrinoGadgetPropPage\\CurVer", {{L"", L"Tavrino.TavrinoGadgetPropPage.1"}}},
        {page, {{L"", L"TavrinoGadgetPropPage Class"}, {L"AppID", AppId}}},
        {page + L"\\ProgID", {{L"", L"Tavrino.TavrinoGadgetPropPage.1"}}},
        {page + L"\\VersionIndependentProgID", {{L"", L"Tavrino.TavrinoGadgetPropPage"}}},
        {page + L"\\InprocServer32", {{L"", module}, {L"ThreadingModel", L"Apartment"}}},
        {page + L"\\TypeLib", {{L"", LibId}}},
    };
}

// Cuts each wide character down to one char, which keeps the text intact only for ASCII.
std::string Narrow(const std::wstring& text) {
    return std::string(text.begin(), text.end());
}

// Each listed key holds exactly its listed values and exactly the subkeys the table lists below it.
void ExpectRegistered() {
    const std::vector<ExpectedKey> table = ExpectedEntries();
    for (const ExpectedKey& key : table) {
        // Adds the key's path to any failure message inside this round, as the checks themselves
        // don't say which key they are about.
        SCOPED_TRACE(Narrow(key.path));
        // A failed assertion leaves this function only, not the calling test: the remaining keys
        // go unchecked while the test runs on.
        ASSERT_TRUE(KeyExists(key.path));
        EXPECT_EQ(Values(key.path), key.values);
        std::set<std::wstring> children;
        for (const ExpectedKey& other : table) {
            // Accepts only direct children. For Tavrino.TavrinoGadget, 21 characters long, the
            // entry Tavrino.TavrinoGadget.1 shares the prefix but has a dot at index 21 and is
            // refused, while Tavrino.TavrinoGadget\CurVer has a backslash there and yields CurVer.
            // A second backslash further on marks a grandchild: MiscStatus\1 counts for
            // MiscStatus, not for the class key.
            if (other.path.size() > key.path.size() + 1 && other.path.compare(0, key.path.size(), key.path) == 0 &&
                other.path[key.path.size()] == L'\\' && other.path.find(L'\\', key.path.size() + 1) == std::wstring::npos)
                children.insert(other.path.substr(key.path.size() + 1));
        }
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. Entries below AppID have their values compared but not their subkeys.
        if (key.path.rfind(L"AppID\\", 0) != 0) {
            EXPECT_EQ(Subkeys(key.path), children);
        }
    }
#ifdef _WIN64
    // A type library is registered under a subkey for its platform, so the path to read depends on
    // the bitness of this build.
    const wchar_t* platform = L"win64";
#else
    const wchar_t* platform = L"win32";
#endif
    // Indexing the map adds an empty text when the default value is missing, so an absent key
    // shows as a mismatch and not as a crash.
    EXPECT_EQ(Values(L"TypeLib\\" + LibId + L"\\1.0")[L""], L"Tavrino 1.0 Type Library");
    EXPECT_EQ(Values(L"TypeLib\\" + LibId + L"\\1.0\\0\\" + platform)[L""], Tavrino().path);
    EXPECT_EQ(Values(L"Interface\\" + GadgetIid)[L""], L"ITavrinoGadget");
    EXPECT_EQ(Values(L"Interface\\" + GadgetIid + L"\\TypeLib")[L""], LibId);
}

// The shared parents AppID and CLSID must survive, since other classes are registered below them;
// only the server's own keys may go.
void ExpectUnregistered() {
    for (const ExpectedKey& key : ExpectedEntries()) EXPECT_FALSE(KeyExists(key.path)) << Narrow(key.path);
    EXPECT_TRUE(KeyExists(L"AppID"));
    EXPECT_TRUE(KeyExists(L"CLSID"));
    EXPECT_FALSE(KeyExists(L"TypeLib\\" + LibId));
    EXPECT_FALSE(KeyExists(L"Interface\\" + GadgetIid));
}

// Each test starts with both DLLs unregistered, no log and no refusal set. The process id in the
// log's name keeps test programs that run side by side apart.
class ServerTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(Tavrino().module, nullptr);
        ASSERT_NE(StandIn().module, nullptr);
        wchar_t folder[MAX_PATH];
        GetTempPathW(MAX_PATH, folder);
        logPath = std::wstring(folder) + L"tavrino-host-" + std::to_wstring(GetCurrentProcessId()) + L".log";
        DeleteFileW(logPath.c_str());
        SetEnvironmentVariableW(L"TAVRINO_HOST_LOG", logPath.c_str());
        SetEnvironmentVariableW(L"TAVRINO_HOST_REFUSE", nullptr);
        // The results are ignored because usually there is nothing to remove.
        Tavrino().unregisterServer();
        StandIn().unregisterServer();
    }
    // Leaves the server's own entries in place if a test registered them without unregistering;
    // the next SetUp removes them.
    void TearDown() override {
        SetEnvironmentVariableW(L"TAVRINO_HOST_LOG", nullptr);
        SetEnvironmentVariableW(L"TAVRINO_HOST_REFUSE", nullptr);
        StandIn().unregisterServer();
        DeleteFileW(logPath.c_str());
    }

    // Reading also empties the log, so each call returns just the lines written since the call
    // before. No file means no calls and gives an empty list.
    std::vector<std::string> HostCalls() {
        std::vector<std::string> lines;
        {
            std::ifstream file(Narrow(logPath));
            for (std::string line; std::getline(file, line);) lines.push_back(line);
        }
        // The inner block has closed the stream by now; Windows would refuse to delete a file that
        // is still open without delete sharing.
        DeleteFileW(logPath.c_str());
        return lines;
    }

    // As a member it is built before SetUp and destroyed after TearDown, so it spans the
    // registration calls in both as well as the test body.
    ComApartment apartment;
    std::wstring logPath;
};

// The type 0x200c is VT_ARRAY (0x2000) with VT_VARIANT (0x000c): one zero-based dimension of six
// elements, which are three pairs of a name and its value.
const std::string DescriptionCall =
    "7 " + ControlClsidText + " vt=0x200c dims=1 lbound=0 count=6 Title|Tavrino|Description|RSS creeping line|Icon|";
const std::string PluginCall = "plugin7 " + ControlClsidText + " 0";
const std::string WithdrawCall = "10 " + ControlClsidText;

// The error does not mean a rollback: a caller that gets this failure still finds the complete set
// of registry entries.
TEST_F(ServerTest, RegistersWithoutTheSidebarButReportsItsAbsence) {
    EXPECT_EQ(Tavrino().registerServer(), REGDB_E_CLASSNOTREG);
    ExpectRegistered();
    EXPECT_TRUE(HostCalls().empty());
}

// Comparing whole vectors checks the order as well: description, creation of the registration
// object, the plugin call on that object, then the finish.
TEST_F(ServerTest, AnnouncesThePluginToTheSidebar) {
    ASSERT_EQ(StandIn().registerServer(), S_OK);
    EXPECT_EQ(Tavrino().registerServer(), S_OK);
    ExpectRegistered();
    EXPECT_EQ(HostCalls(), (std::vector<std::string>{DescriptionCall, "8 GoogleDesktop.DisplayPluginRegistration",
                                                     PluginCall, "9"}));
}

// One case: the call to refuse, named as the log names it, and the exact log expected afterwards.
struct Refusal {
    const char* method;
    std::vector<std::string> calls;
};

class SidebarRefusal : public ServerTest, public testing::WithParamInterface<Refusal> {};

// The refused call itself is still logged. When 7 is refused nothing follows; from 8 onwards the
// server adds a withdrawal as the last call. In each case it returns the original failure, and its
// own registry entries stay.
TEST_P(SidebarRefusal, WithdrawsAfterAFailureAndReturnsIt) {
    ASSERT_EQ(StandIn().registerServer(), S_OK);
    // Widens the method's name character by character, which is enough for these ASCII names.
    const std::wstring method(GetParam().method, GetParam().method + strlen(GetParam().method));
    SetEnvironmentVariableW(L"TAVRINO_HOST_REFUSE", method.c_str());
    EXPECT_EQ(Tavrino().registerServer(), HostRefusal);
    EXPECT_EQ(HostCalls(), GetParam().calls);
    ExpectRegistered();
}

// The suffix makes the case readable in the test's name, for example refuses_plugin7; the test
// framework allows only letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(
    Methods, SidebarRefusal,
    testing::Values(Refusal{"7", {DescriptionCall}},
                    Refusal{"8", {DescriptionCall, "8 GoogleDesktop.DisplayPluginRegistration", WithdrawCall}},
                    Refusal{"plugin7", {DescriptionCall, "8 GoogleDesktop.DisplayPluginRegistration", PluginCall, WithdrawCall}},
                    Refusal{"9", {DescriptionCall, "8 GoogleDesktop.DisplayPluginRegistration", PluginCall, "9", WithdrawCall}}),
    [](const testing::TestParamInfo<Refusal>& info) { return std::string("refuses_") + info.param.method; });

TEST_F(ServerTest, UnregistersTheSidebarFirstThenEverythingElse) {
    ASSERT_EQ(StandIn().registerServer(), S_OK);
    ASSERT_EQ(Tavrino().registerServer(), S_OK);
    // Drops the lines from registering, so that the next read shows only what unregistering
    // caused.
    HostCalls();
    EXPECT_EQ(Tavrino().unregisterServer(), S_OK);
    EXPECT_EQ(HostCalls(), std::vector<std::string>{WithdrawCall});
    ExpectUnregistered();
}

TEST_F(ServerTest, UnregistersWithoutTheSidebar) {
    Tavrino().registerServer();
    EXPECT_EQ(Tavrino().unregisterServer(), S_OK);
    ExpectUnregistered();
}

TEST_F(ServerTest, RegisteringAgainRebuildsTheClassKeys) {
    ASSERT_EQ(StandIn().registerServer(), S_OK);
    ASSERT_EQ(Tavrino().registerServer(), S_OK);
    // One stale key sits directly below each class and one a level deeper. ExpectRegistered
    // compares exact sets of subkeys, so it passes only if registering again removes the old
    // contents first, nested keys included.
    for (const std::wstring& stale : {L"CLSID\\" + ControlClsid + L"\\Stale", L"CLSID\\" + PageClsid + L"\\Stale",
                                      L"CLSID\\" + ControlClsid + L"\\Control\\Stale"}) {
        RegistryKeyHandle key;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, stale.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, key.Put(), nullptr),
                  ERROR_SUCCESS);
        // Four bytes: the letter and its terminating null at two bytes each.
        RegSetValueExW(key.Get(), L"Old", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"x"), 4);
    }
    HostCalls();
    EXPECT_EQ(Tavrino().registerServer(), S_OK);
    ExpectRegistered();
    // Four lines are the plain announcement again; a withdrawal before it would make five.
    EXPECT_EQ(HostCalls().size(), 4u);
    EXPECT_EQ(Tavrino().unregisterServer(), S_OK);
    ExpectUnregistered();
}

TEST_F(ServerTest, LeavesForeignEntriesAlone) {
    // A neighbour's class and a value that another program added to a shared key.
    const std::wstring neighbour = L"CLSID\\{0BADF00D-0000-4000-8000-000000000001}";
    RegistryKeyHandle key;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, neighbour.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, key.Put(), nullptr),
              ERROR_SUCCESS);
    // A registry key marked for deletion lasts until its last handle is closed, so an open handle
    // here would outlive the cleanup at the end of the test.
    key.Reset();
    Tavrino().registerServer();
    EXPECT_EQ(Tavrino().unregisterServer(), S_OK);
    EXPECT_TRUE(KeyExists(neighbour));
    RegDeleteKeyW(HKEY_CLASSES_ROOT, neighbour.c_str());
}

// Class objects and the module's lifetime --------------------------------------

// An outer object that counts the references its inner object passes on to it.
class Outer final : public IUnknown {
public:
    // Answers IUnknown with itself, which is what gives the aggregate a single identity, and hands
    // other requests to the inner object. While inner is still empty, during creation, they get
    // E_NOINTERFACE.
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        if (IsEqualIID(iid, IID_IUnknown)) {
            *out = this;
            AddRef();
            return S_OK;
        }
        return inner ? inner->QueryInterface(iid, out) : E_NOINTERFACE;
    }
    // Counts only and never deletes: the object lives on the test's stack, and the count is what
    // the test inspects.
    STDMETHODIMP_(ULONG) AddRef() override { return ++references; }
    STDMETHODIMP_(ULONG) Release() override { return --references; }
    ComPtr<IUnknown> inner;
    // Starts at one for the test's own hold, so any surplus comes from references taken through
    // the inner object.
    ULONG references = 1;
};

// A failure is recorded but not fatal, so the returned pointer may be null.
ComPtr<IClassFactory> ClassObjectOf(const GUID& classId) {
    ComPtr<IClassFactory> factory;
    EXPECT_EQ(Tavrino().getClassObject(classId, IID_IClassFactory, factory.PutVoid()), S_OK);
    return factory;
}

TEST_F(ServerTest, GivesOneClassObjectPerClass) {
    ComPtr<IClassFactory> first = ClassObjectOf(__uuidof(TavrinoGadget));
    ComPtr<IUnknown> second;
    ASSERT_EQ(Tavrino().getClassObject(__uuidof(TavrinoGadget), IID_IUnknown, second.PutVoid()), S_OK);
    // COM identity is defined by the IUnknown pointer, so both sides are compared as IUnknown.
    EXPECT_EQ(static_cast<IUnknown*>(first.Get()), second.Get());
    EXPECT_NE(first.Get(), ClassObjectOf(__uuidof(TavrinoGadgetPropPage)).Get());

    // Starts from a non-null value so that the check for null proves the callee cleared the
    // pointer on failure.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(Tavrino().getClassObject(IID_IDispatch, IID_IClassFactory, &out), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(Tavrino().getClassObject(__uuidof(TavrinoGadget), IID_IClassFactory, nullptr), E_POINTER);
    out = reinterpret_cast<void*>(1);
    EXPECT_EQ(Tavrino().getClassObject(__uuidof(TavrinoGadget), IID_IDispatch, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(first->CreateInstance(nullptr, IID_IUnknown, nullptr), E_POINTER);
}

class Aggregation : public ServerTest, public testing::WithParamInterface<GUID> {};

// In aggregation the first request must be for IUnknown, because that pointer is the inner
// object's own, non-delegating one, through which the outer object controls its lifetime.
TEST_P(Aggregation, AggregatesThroughIUnknownOnly) {
    ComPtr<IClassFactory> factory = ClassObjectOf(GetParam());
    Outer outer;
    void* refused = reinterpret_cast<void*>(1);
    EXPECT_EQ(factory->CreateInstance(&outer, IID_IDispatch, &refused), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(refused, nullptr);

    ASSERT_EQ(factory->CreateInstance(&outer, IID_IUnknown, outer.inner.PutVoid()), S_OK);
    // Still one: an inner object that kept a reference on its outer would form a cycle, and
    // neither would ever be freed.
    EXPECT_EQ(outer.references, 1u);
    // Interfaces of the inner object count their references on the outer one,
    // and its IUnknown through them is the outer object's.
    ComPtr<IUnknown> identity;
    ComPtr<IUnknown> any;
    const IID asked = IsEqualGUID(GetParam(), __uuidof(TavrinoGadget)) ? __uuidof(ITavrinoGadget) : IID_IUnknown;
    ASSERT_EQ(outer.inner->QueryInterface(asked, any.PutVoid()), S_OK);
    if (IsEqualIID(asked, IID_IUnknown)) {
        // The page's only interface is the non-delegating unknown itself.
        EXPECT_EQ(any.Get(), outer.inner.Get());
    } else {
        // The one extra reference is the one held by any, counted on the outer object.
        EXPECT_EQ(outer.references, 2u);
        ASSERT_EQ(any->QueryInterface(IID_IUnknown, identity.PutVoid()), S_OK);
        EXPECT_EQ(identity.Get(), static_cast<IUnknown*>(&outer));
    }
    // Both references count on the outer object and go before the inner one, bringing its count
    // back to one.
    identity.Reset();
    any.Reset();
    EXPECT_EQ(outer.references, 1u);
    // The inner object and the factory are both alive here; once both are released the answer
    // turns to S_OK.
    EXPECT_EQ(Tavrino().canUnloadNow(), S_FALSE);
    outer.inner.Reset();
    factory.Reset();
    EXPECT_EQ(Tavrino().canUnloadNow(), S_OK);
}

INSTANTIATE_TEST_SUITE_P(Classes, Aggregation, testing::Values(__uuidof(TavrinoGadget), __uuidof(TavrinoGadgetPropPage)),
                         [](const testing::TestParamInfo<GUID>& info) {
                             return IsEqualGUID(info.param, __uuidof(TavrinoGadget)) ? "control" : "page";
                         });

// Tries each thing that keeps the module loaded: a class object, a control, a server lock and a
// page. One is taken before another is dropped, so each S_FALSE shows which one still holds.
TEST_F(ServerTest, MayUnloadOnlyWhenNothingIsAlive) {
    EXPECT_EQ(Tavrino().canUnloadNow(), S_OK);
    ComPtr<IClassFactory> factory = ClassObjectOf(__uuidof(TavrinoGadget));
    EXPECT_EQ(Tavrino().canUnloadNow(), S_FALSE);
    ComPtr<IUnknown> control;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, control.PutVoid()), S_OK);
    // The lock belongs to the module, not to this factory: it outlives the factory's release and
    // is undone below through the other class's factory.
    EXPECT_EQ(factory->LockServer(TRUE), S_OK);
    factory.Reset();
    EXPECT_EQ(Tavrino().canUnloadNow(), S_FALSE);
    control.Reset();
    EXPECT_EQ(Tavrino().canUnloadNow(), S_FALSE);  // the server lock
    factory = ClassObjectOf(__uuidof(TavrinoGadgetPropPage));
    ComPtr<IUnknown> page;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, page.PutVoid()), S_OK);
    EXPECT_EQ(factory->LockServer(FALSE), S_OK);
    factory.Reset();
    EXPECT_EQ(Tavrino().canUnloadNow(), S_FALSE);
    ComPtr<IUnknown> nothing;
    // A refused query must not add a reference, or the Reset that follows would not free the page
    // and the last check would fail.
    EXPECT_EQ(page->QueryInterface(IID_IDispatch, nothing.PutVoid()), E_NOINTERFACE);
    page.Reset();
    EXPECT_EQ(Tavrino().canUnloadNow(), S_OK);
}

ComPtr<ITavrinoGadget> NewControl() {
    ComPtr<ITavrinoGadget> control;
    EXPECT_EQ(ClassObjectOf(__uuidof(TavrinoGadget))->CreateInstance(nullptr, __uuidof(ITavrinoGadget), control.PutVoid()),
              S_OK);
    return control;
}

TEST_F(ServerTest, AnswersItsInterfaceTable) {
    ComPtr<ITavrinoGadget> control = NewControl();
    ASSERT_TRUE(control);
    ComPtr<IUnknown> identity;
    ASSERT_EQ(control->QueryInterface(IID_IUnknown, identity.PutVoid()), S_OK);
    EXPECT_EQ(identity.Get(), static_cast<IUnknown*>(control.Get()));
    // A pair in which asked is the base interface of through; the control must answer both with
    // the same pointer.
    struct Same {
        IID asked, through;
    };
    for (const Same& same : {Same{IID_IDispatch, __uuidof(ITavrinoGadget)}, Same{IID_IPersist, IID_IPersistStreamInit},
                             Same{IID_IProvideClassInfo, IID_IProvideClassInfo2}}) {
        ComPtr<IUnknown> a, b;
        ASSERT_EQ(control->QueryInterface(same.asked, a.PutVoid()), S_OK);
        ASSERT_EQ(control->QueryInterface(same.through, b.PutVoid()), S_OK);
        EXPECT_EQ(a.Get(), b.Get());
    }
    for (const IID& offered : {IID_IObjectWithSite, IID_ISpecifyPropertyPages, IID_ISupportErrorInfo}) {
        ComPtr<IUnknown> answer;
        EXPECT_EQ(control->QueryInterface(offered, answer.PutVoid()), S_OK);
    }
    for (const IID& absent : {IID_IConnectionPointContainer, IID_IPersistPropertyBag, IID_IPersistStorage, IID_IClassFactory}) {
        // Non-null beforehand, so that a null afterwards shows the refusal cleared it.
        void* answer = reinterpret_cast<void*>(1);
        EXPECT_EQ(control->QueryInterface(absent, &answer), E_NOINTERFACE);
        EXPECT_EQ(answer, nullptr);
    }

    ComPtr<ISupportErrorInfo> errorInfo;
    ASSERT_EQ(control.As(IID_ISupportErrorInfo, errorInfo), S_OK);
    EXPECT_EQ(errorInfo->InterfaceSupportsErrorInfo(__uuidof(ITavrinoGadget)), S_OK);
    EXPECT_EQ(errorInfo->InterfaceSupportsErrorInfo(IID_IDispatch), S_FALSE);

    ComPtr<IProvideClassInfo2> classInfo;
    ASSERT_EQ(control.As(IID_IProvideClassInfo2, classInfo), S_OK);
    // Filled with some valid identifier first, so that GUID_NULL afterwards can only come from the
    // call.
    GUID guid = IID_IDispatch;
    EXPECT_EQ(classInfo->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &guid), E_FAIL);
    EXPECT_EQ(guid, GUID_NULL);
    EXPECT_EQ(classInfo->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, nullptr), E_POINTER);

    ComPtr<ISpecifyPropertyPages> pages;
    ASSERT_EQ(control.As(IID_ISpecifyPropertyPages, pages), S_OK);
    CAUUID list{};
    ASSERT_EQ(pages->GetPages(&list), S_OK);
    ASSERT_EQ(list.cElems, 1u);
    EXPECT_EQ(list.pElems[0], __uuidof(TavrinoGadgetPropPage));
    // The callee allocates the list with the task allocator, and by the COM contract the caller
    // frees it.
    CoTaskMemFree(list.pElems);
}

// Late binding needs the registered type library.
TEST_F(ServerTest, DispatchesFromTheRegisteredTypeLibrary) {
    Tavrino().registerServer();
    ComPtr<ITavrinoGadget> control = NewControl();
    ComPtr<IDispatch> dispatch;
    ASSERT_EQ(control.As(IID_IDispatch, dispatch), S_OK);
    UINT count = 0;
    EXPECT_EQ(dispatch->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(dispatch->GetTypeInfoCount(nullptr), E_POINTER);

    const wchar_t* names[] = {L"FeedURLs", L"FeedRefreshRate", L"DelayBetweenFeeds", L"SpeechSpeed"};
    // Dispatch ids run from 1 in the order of names, so id 4 is names[3], SpeechSpeed. The Invoke
    // calls below rely on these numbers.
    for (DISPID expected = 1; expected <= 4; ++expected) {
        LPOLESTR name = const_cast<LPOLESTR>(names[expected - 1]);
        DISPID id = 0;
        EXPECT_EQ(dispatch->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id), S_OK);
        EXPECT_EQ(id, expected);
    }
    LPOLESTR unknown = const_cast<LPOLESTR>(L"NoSuchMember");
    DISPID id = 0;
    EXPECT_EQ(dispatch->GetIDsOfNames(IID_NULL, &unknown, 1, LOCALE_USER_DEFAULT, &id), DISP_E_UNKNOWNNAME);

    // A put and a get of SpeechSpeed through Invoke reach the method table.
    VARIANT argument;
    argument.vt = VT_I4;
    argument.lVal = -7;
    // By the rules of IDispatch the new value of a property put is a named argument with this
    // special id; without it the call would be refused.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS put{&argument, &named, 1, 1};
    EXPECT_EQ(dispatch->Invoke(4, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, &put, nullptr, nullptr, nullptr), S_OK);
    INT speed = 0;
    control->get_SpeechSpeed(&speed);
    EXPECT_EQ(speed, -7);
    Variant result;
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    // Id 2 is FeedRefreshRate, and 30 is the value that a new control starts with.
    EXPECT_EQ(dispatch->Invoke(2, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, result.Put(), nullptr, nullptr),
              S_OK);
    // Either type is accepted, as INT and I4 are both 32-bit integers and overlay each other in
    // the union.
    EXPECT_TRUE(result.Get().vt == VT_INT || result.Get().vt == VT_I4);
    EXPECT_EQ(result.Get().lVal, 30);

    ComPtr<ITypeInfo> info;
    ASSERT_EQ(dispatch->GetTypeInfo(0, LOCALE_USER_DEFAULT, info.Put()), S_OK);
    // Index 0 is the only valid one, in keeping with the count of one reported above.
    EXPECT_EQ(dispatch->GetTypeInfo(1, LOCALE_USER_DEFAULT, info.Put()), DISP_E_BADINDEX);

    ComPtr<IProvideClassInfo> classInfo;
    ASSERT_EQ(control.As(IID_IProvideClassInfo, classInfo), S_OK);
    ASSERT_EQ(classInfo->GetClassInfo(info.Put()), S_OK);
    TYPEATTR* attributes = nullptr;
    ASSERT_EQ(info->GetTypeAttr(&attributes), S_OK);
    // This description is of the class itself, whereas the one from IDispatch describes its
    // interface.
    EXPECT_EQ(attributes->typekind, TKIND_COCLASS);
    EXPECT_EQ(attributes->guid, __uuidof(TavrinoGadget));
    // The attributes belong to the type info that gave them out and must go back to that same
    // object before info is reused.
    info->ReleaseTypeAttr(attributes);
    Tavrino().unregisterServer();
}

// Message-only windows of ours in this process (other test programs may run beside it).
int MessageWindows() {
    int count = 0;
    // Passing the last window found makes the search continue after it, and a null result ends the
    // loop.
    for (HWND window = nullptr; (window = FindWindowExW(HWND_MESSAGE, window, L"TavrinoMessageWindow", nullptr));) {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        if (process == GetCurrentProcessId()) ++count;
    }
    return count;
}

TEST_F(ServerTest, ThousandControlsLeaveNothingBehind) {
    // One whole life: create, initialise, pump messages for the given time, then release when the
    // pointers leave scope. With 0 milliseconds the control is torn down right after InitNew, when
    // its start-up may be half done.
    auto cycle = [](DWORD lifeMilliseconds) {
        ComPtr<ITavrinoGadget> control = NewControl();
        ComPtr<IPersistStreamInit> persist;
        ASSERT_EQ(control.As(IID_IPersistStreamInit, persist), S_OK);
        persist->InitNew();
        // Let the notice start the tick timer and the worker, as a host's message loop would.
        PumpMessagesUntil([] { return false; }, lifeMilliseconds);
    };
    // Threads that ended may still be leaving the process's lists for a moment,
    // and a warm-up thread may still be ending when the counts are first read:
    // a leak is growth, so the counts must come back to at most what they were.
    auto settled = [](DWORD threads) {
        return PumpMessagesUntil([&] { return ProcessThreadCount() <= threads; }, TimeBudget::Arrival());
    };
    // The platform's own first-use allocations: MSXML, and WinINet once a
    // worker has tried the default feed.
    cycle(500);
    // Short lives allocate on other paths than the long one, so a few run before the counts are
    // taken.
    for (int i = 0; i < 20; ++i) cycle(0);
    PumpMessagesUntil([] { return false; }, TimeBudget::Quiet());
    const DWORD handles = ProcessHandleCount();
    const DWORD threads = ProcessThreadCount();
    const int windows = MessageWindows();
    for (int i = 0; i < 1000; ++i) cycle(0);
    // Waits first, since the handle count too can stay high while ended threads are still being
    // cleared away.
    EXPECT_TRUE(settled(threads));
    // Windows are compared for equality, while threads and handles may also fall below the
    // baseline.
    EXPECT_EQ(MessageWindows(), windows);
    EXPECT_LE(ProcessThreadCount(), threads);
    EXPECT_LE(ProcessHandleCount(), handles);
    // Shows that the thousand controls were really freed, as a single living one would keep the
    // module loaded.
    EXPECT_EQ(Tavrino().canUnloadNow(), S_OK);
}

}  // namespace
