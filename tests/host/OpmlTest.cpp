// Feed lists in and out as OPML, through the host's import and export with
// the real gadget (from the DLL beside the test) and the platform's parser:
// a table of files, and an export that the import reads back.
#include "kit/Bstr.h"
#include "resources/TavrinoLib.h"
#include "tests/host/HostTestSupport.h"
#include "tests/support/ComApartment.h"
#include "tools/tavrino-host/ControlLoader.h"
#include "tools/tavrino-host/FeedListExchange.h"
#include "tools/tavrino-host/HostedControl.h"
#include "tools/tavrino-host/OpmlFeeds.h"
#include "tools/tavrino-host/OpmlFile.h"
#include <gtest/gtest.h>

namespace {

using List = std::vector<std::u16string>;

// Makes a message printable in a test failure: a UTF-16 unit from 0x80 up becomes a question mark,
// so the result serves for reading and not for comparing.
std::string Narrow(const std::wstring& text) {
    std::string narrow;
    for (wchar_t c : text) narrow += c < 0x80 ? static_cast<char>(c) : '?';
    return narrow;
}

// Gives a test its own COM apartment, scratch folder and control made from the DLL. The control
// lives through the whole test, so a test that runs several cases has to set the list again before
// each one.
class Opml : public testing::Test {
protected:
    void SetUp() override {
        ComPtr<IUnknown> made;
        std::wstring error;
        // A failed ASSERT leaves SetUp at once, and GoogleTest then skips the test body, so no
        // test runs on a control that was not attached.
        ASSERT_EQ(loader.CreateFrom(ControlLoader::BesideProgram(), made, error), S_OK) << Narrow(error);
        ASSERT_EQ(control.Attach(made.Get()), S_OK);
    }
    List Feeds() const {
        List list;
        // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
        // function that returns a list.
        EXPECT_EQ(control.Feeds(list), S_OK);
        return list;
    }
    std::wstring File(const std::string& name, const std::string& bytes) const {
        // Widens the name char by char, which is right for ASCII names such as those in the table.
        const std::wstring path = folder / std::wstring(name.begin(), name.end());
        WriteBytes(path, bytes);
        return path;
    }

    // The order of these members matters: they are destroyed from the last to the first, so the
    // control goes before the loader that made it, and the apartment, which COM objects need until
    // their release, ends last.
    ComApartment apartment;
    ScratchFolder folder;
    ControlLoader loader;
    HostedControl control;
};

// The list before an import. The "duplicates" and "nothing new" rows repeat these addresses letter
// for letter, so a change here has to be made there too.
const List Start = {u"http://127.0.0.1:9/first", u"http://127.0.0.1:9/second"};

// The body goes in as it stands, without escaping; the "broken" row relies on this to get an
// outline that is never closed.
std::string Document(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<opml version=\"2.0\"><head><title>t</title></head><body>" + body +
           "</body></opml>";
}

// A document in UTF-16 with its byte order mark, as some programs write OPML.
std::string Utf16Document() {
    // There is no XML declaration, so the byte order mark is what tells the parser the encoding.
    const std::u16string text = u"\xFEFF<opml version=\"1.0\"><body><outline xmlUrl=\"http://m.ex/\"/></body></opml>";
    std::string bytes;
    // Low byte first, that is UTF-16 little-endian: the mark U+FEFF becomes FF FE and '<' becomes
    // 3C 00.
    for (const char16_t c : text) bytes += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
    return bytes;
}

// One file and what its import must do. Where ok is false, added stays empty, because a refused
// file must leave the list as it was.
struct FileCase {
    const char* name;
    std::string bytes;
    bool ok;
    List added;           // after the list's own addresses
    const wchar_t* says;  // a part of the message
};

// Outlines count at any depth and in document order, with the spaces around an address trimmed. In
// "duplicates" the message counts two: one address from the starting list and one that the file
// itself repeats. In "refused" four unusable addresses do not stop the fifth from being taken,
// whereas a file that fails as a whole adds nothing. "xxe" and "laughs" must fail because of their
// entities, an outside file in one and nested repetition in the other.
TEST_F(Opml, ImportTakesEveryOutlinesNewAddressInTheFilesOrderOrNothing) {
    const FileCase cases[] = {
        {"nested", Document("<outline text=\"News\"><outline type=\"rss\" text=\"a\" xmlUrl=\"http://a.example/1\"/>"
                            "<outline text=\"Deeper\"><outline xmlUrl=\"http://b.example/2\"/></outline></outline>"
                            "<outline xmlUrl=\" http://c.example/3 \"/>"),
         true, {u"http://a.example/1", u"http://b.example/2", u"http://c.example/3"}, L"imported 3 feeds"},
        {"folders", Document("<outline text=\"Only a folder\"/><outline text=\"x\" htmlUrl=\"http://site.example/\"/>"
                             "<outline xmlUrl=\"http://d.example/4\"/>"),
         true, {u"http://d.example/4"}, L"imported 1 feed"},
        {"duplicates", Document("<outline xmlUrl=\"http://127.0.0.1:9/second\"/><outline xmlUrl=\"http://e.example/5\"/>"
                                "<outline xmlUrl=\"http://e.example/5\"/>"),
         true, {u"http://e.example/5"}, L"2 feeds already in the list"},
        {"refused", Document("<outline xmlUrl=\"ab\"/><outline xmlUrl=\"nodot\"/><outline xmlUrl=\"   \"/>"
                             "<outline xmlUrl=\"http://f.example/a URL http://g.example/b\"/>"
                             "<outline xmlUrl=\"http://h.example/6\"/>"),
         true, {u"http://h.example/6"}, L"left out: 'ab', 'nodot'"},
        {"nothing new", Document("<outline xmlUrl=\"http://127.0.0.1:9/first\"/>"), true, {}, L"no new feeds"},
        {"rss", "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><item><link>http://i.example/</link></item></channel></rss>",
         false, {}, L"is no OPML file: its document element is <rss>"},
        {"xxe", "<?xml version=\"1.0\"?><!DOCTYPE opml [<!ENTITY secret SYSTEM \"file:///C:/windows/win.ini\">]>"
                "<opml version=\"2.0\"><body><outline xmlUrl=\"http://j.example/&secret;\"/></body></opml>",
         false, {}, L"is not well-formed XML"},
        {"laughs", "<?xml version=\"1.0\"?><!DOCTYPE opml [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">"
                   "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
                   "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\"><!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">]>"
                   "<opml version=\"2.0\"><body><outline xmlUrl=\"http://k.example/&e;\"/></body></opml>",
         false, {}, L"entities that expand too far"},
        {"empty", "", false, {}, L"is empty"},
        {"broken", Document("<outline xmlUrl=\"http://l.example/\">"), false, {}, L"is not well-formed XML"},
        {"utf16", Utf16Document(),
         true, {u"http://m.ex/"}, L"imported 1 feed"},
        // Read as feeds are: in the encoding the file declares.
        {"koi8-r", "<?xml version=\"1.0\" encoding=\"KOI8-R\"?>\n<opml version=\"2.0\"><body>"
                   "<outline xmlUrl=\"http://n.example/\xF0\xD2\xC9\xD7\xC5\xD4\"/></body></opml>",
         true, {u"http://n.example/\u041f\u0440\u0438\u0432\u0435\u0442"}, L"imported 1 feed"},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes what the row before added, so the rows do not depend on their order.
        ASSERT_EQ(control.SetFeeds(Start), S_OK);
        const std::wstring path = File(std::string(c.name) + ".opml", c.bytes);
        const ExchangeOutcome outcome = ImportFeeds(control, path);
        EXPECT_EQ(outcome.Ok, c.ok) << Narrow(outcome.Message);
        EXPECT_NE(outcome.Message.find(c.says), std::wstring::npos) << Narrow(outcome.Message);
        // A failure must also name the file, by its full path.
        if (!c.ok) EXPECT_NE(outcome.Message.find(path), std::wstring::npos) << Narrow(outcome.Message);
        List expected = Start;
        expected.insert(expected.end(), c.added.begin(), c.added.end());
        EXPECT_EQ(Feeds(), expected);
    }
    // A file that is not there changes nothing either.
    ASSERT_EQ(control.SetFeeds(Start), S_OK);
    const ExchangeOutcome missing = ImportFeeds(control, folder / L"missing.opml");
    EXPECT_FALSE(missing.Ok);
    EXPECT_NE(missing.Message.find(L"cannot be read"), std::wstring::npos) << Narrow(missing.Message);
    EXPECT_EQ(Feeds(), Start);
}

// Markup, white space, other scripts and characters beyond the first plane
// come back exactly; what XML cannot hold is left out and named.
TEST_F(Opml, TheExportReadsBackAsTheSameList) {
    // These addresses are hard to keep in an XML attribute: markup characters and both kinds of
    // quote need escaping, U+1F4F0 is a surrogate pair in UTF-16, and a bare tab would be read
    // back as a space, so it survives only as a character reference.
    const List list = {u"http://a.example/?x=1&y=<2>&z=\"3\"", u"http://b.example/'quoted'", u"http://пример.рф/новости",
                       u"http://c.example/\U0001F4F0", u"http://d.example/tab\there"};
    List withControl = list;
    // XML 1.0 has no way to write U+0001, not even as a character reference, so this sixth address
    // must be dropped and the other five exported.
    withControl.push_back(u"http://e.example/\x01");
    ASSERT_EQ(control.SetFeeds(withControl), S_OK);
    const std::wstring path = folder / L"out.opml";
    const ExchangeOutcome exported = ExportFeeds(control, path);
    EXPECT_TRUE(exported.Ok) << Narrow(exported.Message);
    EXPECT_NE(exported.Message.find(L"exported 5 feeds"), std::wstring::npos) << Narrow(exported.Message);
    EXPECT_NE(exported.Message.find(L"left out"), std::wstring::npos) << Narrow(exported.Message);
    // Reads the file without the control, so the export is checked apart from what an import does
    // to the list.
    const OpmlRead read = ReadOpmlFile(path);
    ASSERT_TRUE(read.Ok) << Narrow(read.Error);
    EXPECT_EQ(read.Addresses, list);

    // Into an empty list: the same list.
    ASSERT_EQ(control.SetFeeds({u"http://127.0.0.1:9/"}), S_OK);
    // The list now holds one address. It is read back from the control and not assumed, so the
    // comparison below rests on the form in which the control reports it.
    List only;
    ASSERT_EQ(control.Feeds(only), S_OK);
    ASSERT_TRUE(ImportFeeds(control, path).Ok);
    List expected = only;
    expected.insert(expected.end(), list.begin(), list.end());
    EXPECT_EQ(Feeds(), expected);

    // A file that cannot be written leaves nothing behind.
    const ExchangeOutcome blocked = ExportFeeds(control, folder / L"no such folder\\out.opml");
    EXPECT_FALSE(blocked.Ok);
    EXPECT_NE(blocked.Message.find(L"could not export"), std::wstring::npos);
}

}  // namespace
