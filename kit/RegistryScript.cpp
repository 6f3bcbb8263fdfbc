/*
 * Turns registry script text into a tree of roots, keys and values by recursive descent. Parse
 * reads the roots, ParseBody calls itself for nested braces, and both draw tokens from Next, which
 * skips white space and expands replacements as it goes. The methods share a read position and the
 * ok_ flag: once that is false, Next yields End tokens without reading on, so callers test ok_
 * before they trust a token. The first error's reason reaches the caller, and no partial tree is
 * returned.
 */
#include "kit/RegistryScript.h"
#include <algorithm>

namespace {

// Folds A to Z alone, so matching does not depend on a locale; other letters must match exactly.
char16_t Lower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

bool SameText(std::u16string_view a, std::u16string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) {
               return Lower(x) == Lower(y);
           });
}

// Bare and quoted text stay distinct because keywords count only when bare: NoRemove is a mark,
// while 'NoRemove' in quotes is a key name.
struct Token {
    enum class Kind { Word, Quoted, Open, Close, Equals, End } Type = Kind::End;
    std::u16string Text;
    bool IsWord(std::u16string_view word) const { return Type == Kind::Word && SameText(Text, word); }
    bool IsName() const { return Type == Kind::Word || Type == Kind::Quoted; }
};

class Parser {
public:
    Parser(std::u16string_view text, const std::vector<RegistryReplacement>& replacements, std::string& error)
        : text_(text), replacements_(replacements), error_(error) {}

    std::optional<RegistryScript> Parse() {
        RegistryScript script;
        for (;;) {
            Token token = Next();
            if (!ok_) return std::nullopt;
            if (token.Type == Token::Kind::End) return script;
            // A quoted root name is refused here; whether a bare one names a real root is left to
            // the caller.
            if (token.Type != Token::Kind::Word) return Fail("a root key name was expected");
            RegistryRoot root{token.Text, {}};
            if (!Expect(Token::Kind::Open, "'{' after the root key")) return std::nullopt;
            if (!ParseBody(root.Keys, nullptr)) return std::nullopt;
            script.Roots.push_back(std::move(root));
        }
    }

private:
    // Keeps the first reason. Callers may report a follow-up error after a failed Next, and that
    // must not hide the cause.
    std::nullopt_t Fail(const char* reason) {
        if (ok_) error_ = reason;
        ok_ = false;
        return std::nullopt;
    }

    bool Error(const char* reason) {
        Fail(reason);
        return false;
    }

    bool Expect(Token::Kind kind, const char* what) {
        Token token = Next();
        // When Next itself failed, its own reason stands and the kind is not compared.
        if (ok_ && token.Type != kind) {
            error_ = std::string("expected ") + what;
            ok_ = false;
        }
        return ok_;
    }

    // Keys (and, inside a key, val entries) up to the closing brace.
    bool ParseBody(std::vector<RegistryKey>& keys, RegistryKey* owner) {
        for (;;) {
            Token token = Next();
            if (!ok_) return false;
            if (token.Type == Token::Kind::Close) return true;
            if (token.Type == Token::Kind::End) return Error("missing '}'");
            // Directly under a root there is no owning key to take a value, so val is an ordinary
            // key name there. Inside a key, a subkey called val has to be quoted.
            if (owner != nullptr && token.IsWord(u"val")) {
                Token name = Next();
                if (!ok_ || !name.IsName()) return Error("a value name was expected after val");
                RegistryValue value;
                value.Name = name.Text;
                if (!Expect(Token::Kind::Equals, "'=' after the value name") || !ParseValue(value)) return false;
                owner->Values.push_back(std::move(value));
                continue;
            }
            RegistryKey key;
            if (token.IsWord(u"NoRemove")) {
                key.Mark = RegistryMark::NoRemove;
                token = Next();
            } else if (token.IsWord(u"ForceRemove")) {
                key.Mark = RegistryMark::ForceRemove;
                token = Next();
            }
            if (!ok_ || !token.IsName()) return Error("a key name was expected");
            // Text can be empty through '' or a replacement with an empty value. A backslash would
            // make one entry reach several levels down, past the marks and the protected names.
            if (token.Text.empty() || token.Text.find(u'\\') != std::u16string::npos)
                return Error("a key name must be one non-empty key");
            key.Name = token.Text;
            // Both the default value and the body are optional, so the next token is only looked
            // at; if it is neither '=' nor '{', it belongs to the next entry.
            Token after = Peek();
            if (after.Type == Token::Kind::Equals) {
                Next();
                RegistryValue value;
                if (!ParseValue(value)) return false;
                key.Default = std::move(value);
                after = Peek();
            }
            if (after.Type == Token::Kind::Open) {
                Next();
                if (!ParseBody(key.Subkeys, &key)) return false;
            }
            // Moved into the list only now, since the nested call fills this local key through its
            // owner pointer.
            keys.push_back(std::move(key));
        }
    }

    bool ParseValue(RegistryValue& value) {
        // Both tokens are read before either is judged, so a missing text is reported ahead of an
        // unknown type letter.
        Token type = Next();
        Token text = Next();
        if (!ok_) return false;
        if (!text.IsName()) return Error("a value was expected");
        if (type.IsWord(u"s")) {
            value.Type = RegistryValue::Kind::String;
            value.Text = text.Text;
            return true;
        }
        if (type.IsWord(u"d")) {
            value.Type = RegistryValue::Kind::Number;
            return ParseNumber(text.Text, value.Number);
        }
        return Error("a value type (s or d) was expected");
    }

    bool ParseNumber(std::u16string_view text, uint32_t& number) {
        unsigned base = 10;
        // The prefix needs a digit after it: 0x1F is read as 1 * 16 + 15 = 31, while 0x alone
        // stays decimal and fails at the x.
        if (text.size() > 2 && text[0] == u'0' && Lower(text[1]) == u'x') {
            base = 16;
            text.remove_prefix(2);
        }
        if (text.empty()) return Error("a number was expected");
        uint64_t result = 0;
        for (char16_t c : text) {
            unsigned digit;
            if (c >= u'0' && c <= u'9')
                digit = c - u'0';
            else if (base == 16 && Lower(c) >= u'a' && Lower(c) <= u'f')
                digit = Lower(c) - u'a' + 10;
            else
                return Error("a number was expected");
            result = result * base + digit;
            // Tested after each digit, so the 64-bit result cannot wrap however long the text is.
            // 4294967295 passes; 4294967296 is refused.
            if (result > UINT32_MAX) return Error("a number does not fit 32 bits");
        }
        number = static_cast<uint32_t>(result);
        return true;
    }

    // Restores the position but not ok_: a failure met while looking ahead sticks, and the next
    // check of ok_ ends the parse.
    Token Peek() {
        const size_t saved = position_;
        Token token = Next();
        position_ = saved;
        return token;
    }

    Token Next() {
        Token token;
        if (!ok_) return token;
        while (position_ < text_.size() && IsSpace(text_[position_])) ++position_;
        if (position_ >= text_.size()) return token;
        const char16_t c = text_[position_];
        if (c == u'{' || c == u'}' || c == u'=') {
            ++position_;
            token.Type = c == u'{' ? Token::Kind::Open : c == u'}' ? Token::Kind::Close : Token::Kind::Equals;
            return token;
        }
        std::u16string raw;
        if (c == u'\'') {
            token.Type = Token::Kind::Quoted;
            for (++position_;; ++position_) {
                if (position_ >= text_.size()) {
                    Fail("a quoted text has no end");
                    return token;
                }
                if (text_[position_] == u'\'') {
                    // A doubled quote is one literal quote, so 'it''s' yields it's; a single one
                    // ends the text.
                    if (position_ + 1 < text_.size() && text_[position_ + 1] == u'\'') {
                        raw.push_back(u'\'');
                        ++position_;
                        continue;
                    }
                    ++position_;
                    break;
                }
                raw.push_back(text_[position_]);
            }
        } else {
            // A word also ends at a brace, '=' or quote, so these need no space before them: a='b'
            // is three tokens.
            token.Type = Token::Kind::Word;
            while (position_ < text_.size() && !IsSpace(text_[position_]) && text_[position_] != u'{' &&
                   text_[position_] != u'}' && text_[position_] != u'=' && text_[position_] != u'\'')
                raw.push_back(text_[position_++]);
        }
        token.Text = Expand(raw);
        return token;
    }

    // Supplied values are appended without being scanned again, so a % inside one is literal. With
    // NAME supplied as x, a%NAME%b gives axb, and 100%% gives 100%. An unknown name or an unpaired
    // % fails the parse.
    std::u16string Expand(std::u16string_view raw) {
        std::u16string result;
        for (size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] != u'%') {
                result.push_back(raw[i]);
                continue;
            }
            const size_t end = raw.find(u'%', i + 1);
            if (end == std::u16string_view::npos) {
                Fail("a replacement has no closing %");
                return result;
            }
            const std::u16string_view name = raw.substr(i + 1, end - i - 1);
            if (name.empty()) {
                result.push_back(u'%');
            } else {
                auto found = std::find_if(replacements_.begin(), replacements_.end(),
                                          [&](const RegistryReplacement& r) { return SameText(r.Name, name); });
                if (found == replacements_.end()) {
                    Fail("a replacement is not supplied");
                    return result;
                }
                result += found->Value;
            }
            // Continues behind the closing %, which must not open another replacement.
            i = end;
        }
        return result;
    }

    // U+FEFF counts as space so that a byte order mark at the start of the text is skipped.
    static bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == 0xFEFF; }

    std::u16string_view text_;
    const std::vector<RegistryReplacement>& replacements_;
    std::string& error_;
    size_t position_ = 0;
    bool ok_ = true;
};

}  // namespace

std::optional<RegistryScript> ParseRegistryScript(std::u16string_view text,
                                                  const std::vector<RegistryReplacement>& replacements,
                                                  std::string& error) {
    return Parser(text, replacements, error).Parse();
}

bool IsProtectedRegistryKey(std::u16string_view name) {
    static constexpr std::u16string_view Protected[] = {
        u"AppID", u"CLSID", u"Component Categories", u"FileType", u"Interface", u"Hardware",
        u"Mime",  u"SAM",   u"SECURITY",             u"SYSTEM",   u"Software",  u"TypeLib"};
    return std::any_of(std::begin(Protected), std::end(Protected), [&](std::u16string_view p) { return SameText(p, name); });
}
