#pragma once
// Documents for the entity-expansion guard, with what it must say about them
// at a limit of 1000 code units. The guard's test checks its answers; the
// extraction's test checks the same documents against the parser itself.
#include <string>
#include <vector>

namespace EntityCases {

inline constexpr size_t Limit = 1000;

// What the parser does with a document the guard refuses.
enum class Parser {
    Expands,  // it expands the document past the limit
    Refuses,  // it refuses the document itself, so refusing it costs nothing
    Either,   // a parser with a limit of its own refuses it, another expands it past the limit
};

struct Case {
    const char* name;
    std::u16string document;
    bool accepted;
    Parser parser = Parser::Expands;
    // Too large to give the parser without the guard.
    bool huge = false;
};

inline std::u16string Number(int value) {
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

inline std::u16string Repeat(std::u16string_view text, int count) {
    std::u16string out;
    for (int i = 0; i < count; ++i) out += text;
    return out;
}

inline std::u16string Laughs(int levels, int fanOut, std::u16string_view reference = u"&") {
    std::u16string subset = u"<!ENTITY lol0 \"lol\">";
    for (int i = 1; i <= levels; ++i) {
        subset += u"<!ENTITY lol" + Number(i) + u" \"";
        for (int j = 0; j < fanOut; ++j) subset += std::u16string(reference) + u"lol" + Number(i - 1) + u";";
        subset += u"\">";
    }
    return u"<?xml version=\"1.0\"?><!DOCTYPE rss [" + subset + u"]><rss><x>&lol" + Number(levels) + u";</x></rss>";
}

// An entity of a hundred characters, declared by the given subset text.
inline std::u16string Hundred() { return u"<!ENTITY b \"" + std::u16string(100, u'x') + u"\">"; }

inline std::vector<Case> All() {
    return {
        {"NoDoctype", u"<rss>&amp;&lt;&unknown;</rss>", true},
        {"ExternalDtdOnly", u"<!DOCTYPE rss SYSTEM \"x[y].dtd\"><rss/>", true},
        {"SmallInternalEntities", u"<!DOCTYPE rss [<!ENTITY a \"AB\"><!ENTITY b \"&a;&a;\">]><rss>&b;&b;</rss>", true},
        {"NormalInternalSubset",
         u"<?xml version=\"1.0\"?><!DOCTYPE rss [<!-- declarations --><!ELEMENT rss (channel)>"
         u"<!ELEMENT channel (item*)><!ATTLIST rss version CDATA \"2.0\"><!ENTITY brand \"Tavrino\">"
         u"<!ENTITY % unused \"never referenced\"><?note a processing instruction?>]>"
         u"<rss><channel><item>&brand; news</item></channel></rss>",
         true},
        {"SmallLaughs", Laughs(2, 10), true},
        {"LaughsPastTheLimit", Laughs(3, 10), false, Parser::Either},
        {"BillionLaughs", Laughs(9, 10), false, Parser::Either, true},
        {"QuadraticBlowUp", u"<!DOCTYPE rss [" + Hundred() + u"]><rss>" + Repeat(u"&b;", 11) + u"</rss>", false},
        {"SelfReference", u"<!DOCTYPE rss [<!ENTITY a \"&b;\"><!ENTITY b \"&a;\">]><rss>&a;</rss>", false, Parser::Refuses},
        {"EntityInsideACommentIsNoDeclaration",
         u"<!DOCTYPE rss [<!-- <!ENTITY a \"" + std::u16string(2000, u'a') + u"\"> -->]><rss>&a;</rss>", true},
        {"ExternalEntityExpandsToNothing",
         u"<!DOCTYPE rss [<!ENTITY x SYSTEM \"file:///c:/secret.txt\">]><rss>&x;&x;</rss>", true},
        {"UnterminatedSubset", u"<!DOCTYPE rss [<!ENTITY a \"b\">", false, Parser::Refuses},
        // Character references in an entity value become markup when the entity is expanded.
        {"DecimalCharacterReferenceBecomesAReference",
         u"<!DOCTYPE rss [" + Hundred() + u"<!ENTITY a \"" + Repeat(u"&#38;b;", 10) + u"\">]><rss>&a;&a;</rss>", false},
        {"HexCharacterReferenceBecomesAReference",
         u"<!DOCTYPE rss [" + Hundred() + u"<!ENTITY a \"" + Repeat(u"&#x26;b;", 10) + u"\">]><rss>&a;&a;</rss>", false},
        {"CharacterReferenceLaughs", Laughs(3, 10, u"&#38;"), false, Parser::Either},
        // Only one level of character references turns into markup.
        {"TwiceEscapedReferenceStaysText",
         u"<!DOCTYPE rss [" + Hundred() + u"<!ENTITY a \"" + Repeat(u"&#38;#38;b;", 10) + u"\">]><rss>&a;&a;</rss>", true},
        {"CharacterReferencesInContentAreCharacters",
         u"<!DOCTYPE rss [" + Hundred() + u"]><rss>" + Repeat(u"&#38;b;", 20) + u"</rss>", true},
        // A document type declaration mentioned before the real one.
        {"DoctypeInACommentFirst",
         u"<!-- <!DOCTYPE x> --><!DOCTYPE rss [" + Hundred() + u"]><rss>" + Repeat(u"&b;", 11) + u"</rss>", false},
        {"DoctypeInAnInstructionFirst",
         u"<?xml version=\"1.0\"?><?note <!DOCTYPE x>?><!DOCTYPE rss [" + Hundred() + u"]><rss>" +
             Repeat(u"&b;", 11) + u"</rss>",
         false},
        // Declarations that come from expanding a parameter entity.
        {"DeclarationFromAParameterEntity",
         u"<!DOCTYPE rss [<!ENTITY % d \"<!ENTITY b '" + std::u16string(100, u'x') + u"'>\"> %d;]><rss>" +
             Repeat(u"&b;", 11) + u"</rss>",
         false},
        {"ParameterEntityBomb",
         u"<!DOCTYPE rss [<!ENTITY % p \"" + std::u16string(400, u'p') + u"\"><!ENTITY % q \"%p;%p;%p;\">%q;]><rss/>",
         false, Parser::Refuses},
        {"ParameterReferenceInsideADeclaration",
         u"<!DOCTYPE rss [<!ENTITY % t \"CDATA\"><!ATTLIST rss a %t; #IMPLIED>]><rss/>", false, Parser::Refuses},
    };
}

// The cases that the parser may be given without the guard.
inline std::vector<Case> SmallEnoughToExpand() {
    std::vector<Case> cases;
    for (Case& c : All())
        if (!c.huge) cases.push_back(std::move(c));
    return cases;
}

}  // namespace EntityCases
