/*
 * Feeds small registry scripts to the parser and checks the tree of roots, keys and values that
 * comes out, or the refusal. Nothing here touches the registry. Replacements are passed beside the
 * script and fill the names between percent signs, and much of the testing is about keeping such
 * text from being read as script.
 */
#include "kit/RegistryScript.h"
#include <gtest/gtest.h>

namespace {

// Drops the error text, for tests that only need the tree; a refused script gives an empty
// optional.
std::optional<RegistryScript> Parse(std::u16string_view text, std::vector<RegistryReplacement> replacements = {}) {
    std::string error;
    return ParseRegistryScript(text, replacements, error);
}

// The script writes %Module% while the replacement is called MODULE, so names are matched without
// regard to case. An entry that starts with val becomes a value of the key around it, and the
// others become subkeys.
TEST(RegistryScript, ReadsMarksDefaultsValuesAndNesting) {
    auto script = Parse(u"HKCR { NoRemove CLSID { ForceRemove '{X}' = s 'Name' { val AppID = s '%APPID%' "
                        u"InprocServer32 = s '%Module%' { val ThreadingModel = s 'Apartment' } Flags = d '0x20191' "
                        u"Control } } Plain.Key }",
                        {{u"APPID", u"{A}"}, {u"MODULE", u"C:\\x.dll"}});
    ASSERT_TRUE(script);
    ASSERT_EQ(script->Roots.size(), 1u);
    const auto& keys = script->Roots[0].Keys;
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].Mark, RegistryMark::NoRemove);
    EXPECT_EQ(keys[1].Name, u"Plain.Key");
    EXPECT_EQ(keys[1].Mark, RegistryMark::None);
    const RegistryKey& classKey = keys[0].Subkeys.at(0);
    EXPECT_EQ(classKey.Mark, RegistryMark::ForceRemove);
    EXPECT_EQ(classKey.Default->Text, u"Name");
    // Only AppID counts here: ThreadingModel stands inside the braces of InprocServer32 and
    // belongs to that key.
    ASSERT_EQ(classKey.Values.size(), 1u);
    EXPECT_EQ(classKey.Values[0].Text, u"{A}");
    ASSERT_EQ(classKey.Subkeys.size(), 3u);
    EXPECT_EQ(classKey.Subkeys[0].Default->Text, u"C:\\x.dll");
    EXPECT_EQ(classKey.Subkeys[0].Values[0].Name, u"ThreadingModel");
    EXPECT_EQ(classKey.Subkeys[1].Default->Type, RegistryValue::Kind::Number);
    EXPECT_EQ(classKey.Subkeys[1].Default->Number, 0x20191u);
    EXPECT_FALSE(classKey.Subkeys[2].Default);
}

// A supplied value is text inside one token, whatever characters it holds.
TEST(RegistryScript, ReplacementsNeverChangeTheScriptsShape) {
    // The value holds a quote, braces and even another %APPID%. All of it must arrive unchanged:
    // it neither ends the string, nor opens a key, nor is expanded again.
    auto script = Parse(u"HKCR { Key = s '%MODULE%' }", {{u"MODULE", u"C:\\it's } { = s 'x' %APPID%.dll"}});
    ASSERT_TRUE(script);
    ASSERT_EQ(script->Roots[0].Keys.size(), 1u);
    EXPECT_EQ(script->Roots[0].Keys[0].Default->Text, u"C:\\it's } { = s 'x' %APPID%.dll");
    EXPECT_TRUE(script->Roots[0].Keys[0].Subkeys.empty());
    // A doubled quote stands for one quote and a doubled percent sign for one percent sign, so
    // '100%%' reads as 100%.
    EXPECT_EQ(Parse(u"HKCR { 'it''s' = s '100%%' }")->Roots[0].Keys[0].Default->Text, u"100%");
}

TEST(RegistryScript, RefusesBrokenScripts) {
    // The replacement holds a backslash, so '%MODULE%' as a key name must be refused just like the
    // literal 'a\\b'.
    const std::vector<RegistryReplacement> module = {{u"MODULE", u"a\\b"}};
    // The last number, 4294967296, is 2 to the power of 32, one more than 32 bits can hold.
    for (std::u16string_view broken : {u"HKCR {", u"HKCR { Key { }", u"HKCR { Key = s }", u"HKCR { Key = x 'v' }",
                                       u"HKCR { Key = s 'open }", u"HKCR { Key = s '%NOPE%' }", u"HKCR { 'a\\b' }",
                                       u"HKCR { '%MODULE%' }", u"HKCR { '' }", u"{ }", u"HKCR { Key = d '12x' }",
                                       u"HKCR { Key = d '4294967296' }"}) {
        std::string error;
        EXPECT_FALSE(ParseRegistryScript(broken, module, error)) << std::string(broken.begin(), broken.end());
        EXPECT_FALSE(error.empty());
    }
}

TEST(RegistryScript, ProtectsTheSharedTopLevelKeys) {
    // The mixed spellings, such as clsid in small letters, show that the letter case does not
    // matter.
    for (std::u16string_view name : {u"AppID", u"clsid", u"Component Categories", u"TypeLib", u"Interface", u"SOFTWARE"})
        EXPECT_TRUE(IsProtectedRegistryKey(name));
    EXPECT_FALSE(IsProtectedRegistryKey(u"Tavrino.TavrinoGadget"));
}

}  // namespace
