/*
 * Parses a table message with a hand-written recursive-descent JSON parser that writes values into
 * the record as it meets them, building no document tree. Object and Array walk the structure and
 * hand each key or item to a callback, which must consume exactly one value. Entry keys go through
 * a hash table built once from Entry::Fields(), and the index found there is also the key's bit in
 * `present`. That bit later tells ClearEntry which strings to empty when an entry is reused.
 * Entries and cards may also arrive as JSON inside a text, which a nested parser reads.
 */
#include "table/TableMessageReader.h"

#include "platform/net/JsonTextScan.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

namespace tp {

namespace {

using Entry = TableResponseDataResponse;
// Add stores each member of Entry::Fields() at its position without a bounds check, so that tuple
// must not hold more members than this.
constexpr std::size_t FIELD_COUNT = 47;
// Objects and arrays count together, which bounds the recursion: the 65th open level fails. A
// nested parser starts its own count at zero.
constexpr int MAX_DEPTH = 64;

// How each entry key is filled: a text member, the cards or MMmode.
struct EntryField {
    std::string_view name;
    std::string Entry::*text = nullptr;
    bool isCards = false;
    bool isMMmode = false;
};

// FNV-1a in 32 bits, wrapping on overflow. The cast to unsigned char keeps bytes from 0x80 up from
// being sign-extended before the xor.
std::uint32_t Hash(std::string_view key) {
    std::uint32_t h = 2166136261u;
    for (char c : key)
        h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return h;
}

// Keys are short: compared in place rather than by a call to memcmp for each.
bool Same(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// The entry's keys in an open-addressing table: one hash and one compare per key read.
class EntryKeys {
public:
    // A power of two, so that `& (SLOTS - 1)` wraps the index. It must also stay above
    // FIELD_COUNT: Find stops on an unknown key only at an empty slot.
    static constexpr std::size_t SLOTS = 128;
    // Cannot be mistaken for a field index, as those run from 0 to 46.
    static constexpr std::uint8_t EMPTY = 0xFF;

    EntryKeys() {
        // Must come before the first Add: a zeroed slot would read as field 0, not as free.
        slots_.fill(EMPTY);
        std::size_t index = 0;
        // The comma fold runs left to right, so a field's index is its position in Fields().
        std::apply([&](const auto&... field) { (Add(index++, field), ...); }, Entry::Fields());
    }

    // The field index of a key, or -1.
    int Find(std::string_view key) const {
        // Probes from the hash's slot onwards, wrapping from 127 to 0, the same walk that Add took
        // to place the key.
        for (std::uint32_t at = Hash(key) & (SLOTS - 1);; at = (at + 1) & (SLOTS - 1)) {
            const std::uint8_t i = slots_[at];
            if (i == EMPTY) return -1;
            if (Same(fields_[i].name, key)) return i;
        }
    }
    const EntryField& Field(int i) const { return fields_[static_cast<std::size_t>(i)]; }

private:
    template <class F>
    void Add(std::size_t index, const F& field) {
        EntryField& f = fields_[index];
        f.name = field.name;
        using Member = std::remove_cvref_t<decltype(std::declval<Entry&>().*(field.member))>;
        // The member's type decides how its value will be read. Whatever is neither a string nor
        // an int32 is taken for the cards, so a member of a further type needs its own branch here
        // and in EntryFieldValue.
        if constexpr (std::is_same_v<Member, std::string>) {
            f.text = field.member;
        } else if constexpr (std::is_same_v<Member, std::int32_t>) {
            f.isMMmode = true;
        } else {
            f.isCards = true;
        }
        std::uint32_t at = Hash(f.name) & (SLOTS - 1);
        while (slots_[at] != EMPTY)
            at = (at + 1) & (SLOTS - 1);
        slots_[at] = static_cast<std::uint8_t>(index);
    }

    std::array<EntryField, FIELD_COUNT> fields_{};
    std::array<std::uint8_t, SLOTS> slots_{};
};

const EntryKeys& Keys() {
    // Built on the first call, and only read after that.
    static const EntryKeys keys;
    return keys;
}

// Only keys the entry carried hold anything: clearing those empties the entry for reuse.
void ClearEntry(Entry& e) {
    // An entry without a present bit has had nothing written to it, because EntryFieldValue sets
    // the bit before it reads the value.
    if (e.present.none()) return;
    for (std::size_t i = 0; i < FIELD_COUNT; ++i) {
        if (!e.present.test(i)) continue;
        const EntryField& f = Keys().Field(static_cast<int>(i));
        // clear() rather than a new Entry, so that the strings can keep their storage for the next
        // message.
        if (f.text != nullptr) (e.*(f.text)).clear();
    }
    e.cards.clear();
    e.MMmode = 0;
    e.present.reset();
}

// Bytes that end a run of plain text: the quote, the backslash and the control characters.
constexpr std::array<bool, 256> MakeSpecial() {
    std::array<bool, 256> t{};
    for (int c = 0; c < 0x20; ++c)
        t[static_cast<std::size_t>(c)] = true;
    t['"'] = true;
    t['\\'] = true;
    return t;
}
constexpr auto SPECIAL = MakeSpecial();

// A scalar as read: its kind and, for text and numbers, its text.
struct Scalar {
    enum class Kind { Text, Integer, Real, True, False, Null, Other } kind = Kind::Other;
    // Points into the text being parsed, so it must be used or copied while that text lives.
    std::string_view number;  // the number's own text
};

class Parser {
public:
    Parser(std::string_view text, std::string* error)
        : p_(text.data()), end_(text.data() + text.size()), error_(error) {}

    bool Message(TableResponseData& out) {
        SkipSpace();
        if (Peek() != '{') return Fail("not a JSON object");
        if (!Object([&](std::string_view key) { return MessageField(key, out); })) return false;
        // Entries of the previous message are still in the record at this point. Without a
        // "response" key nothing has overwritten them, so they are dropped here.
        if (!sawResponse_) out.response.clear();
        SkipSpace();
        return p_ == end_ || Fail("text after the message");
    }

    // One entry from an object, or from text holding one (read by a nested parser).
    bool EntryValue(Entry& e) {
        SkipSpace();
        if (Peek() == '{') return Object([&](std::string_view key) { return EntryFieldValue(key, e); });
        if (Peek() == '"') {
            // A text is decoded first and then parsed as a document of its own. If the inner JSON
            // is broken, only this entry ends up empty and the message goes on; a fault in the
            // outer text itself, such as a bad escape, fails the message.
            std::string inner;
            if (!String(inner)) return false;
            Parser nested(inner, nullptr);
            if (nested.EntryValueStrict(e)) return true;
            ClearEntry(e);
            return true;
        }
        // A number, null or array is skipped, and the entry stays in the list, empty.
        return SkipValue(0);
    }

private:
    // Accepts an object and nothing after it but white space. Text is refused here, so an entry
    // can be wrapped in text only once.
    bool EntryValueStrict(Entry& e) {
        SkipSpace();
        if (Peek() != '{') return false;
        if (!Object([&](std::string_view key) { return EntryFieldValue(key, e); })) return false;
        SkipSpace();
        return p_ == end_;
    }

    bool MessageField(std::string_view key, TableResponseData& out) {
        if (key == "status") return TextValue(out.status);
        if (key == "responseMessage") return TextValue(out.responseMessage);
        if (key == "popupMessageTitle") return TextValue(out.popupMessageTitle);
        if (key == "popupMessageBody") return TextValue(out.popupMessageBody);
        if (key == "response") {
            sawResponse_ = true;
            return Entries(out.response);
        }
        return SkipValue(0);
    }

    bool Entries(std::vector<Entry>& list) {
        SkipSpace();
        std::size_t used = 0;
        if (Peek() != '[') {
            // A "response" that is not an array, such as null, counts as an empty list and not as
            // an error.
            list.clear();
            return SkipValue(0);
        }
        bool ok = Array([&] {
            // Reuses the old entries in order and grows the list only past its end. After a
            // message with five entries, one with three overwrites the first three, and the resize
            // below drops the other two.
            if (used == list.size()) list.emplace_back();
            Entry& e = list[used++];
            // Must precede the read: keys that this entry lacks would otherwise keep the values of
            // the earlier message.
            ClearEntry(e);
            return EntryValue(e);
        });
        list.resize(used);
        return ok;
    }

    bool EntryFieldValue(std::string_view key, Entry& e) {
        const int i = Keys().Find(key);
        if (i < 0) return SkipValue(0);
        const EntryField& f = Keys().Field(i);
        // Set whatever the value turns out to be, so a key sent as null is present with an empty
        // value.
        e.present.set(static_cast<std::size_t>(i));
        if (f.text != nullptr) return TextValue(e.*(f.text));
        if (f.isMMmode) return Int32Value(e.MMmode);
        return Cards(e.cards);
    }

    bool Cards(std::vector<CardsArray>& cards) {
        // A repeated key starts the list again instead of adding to it.
        cards.clear();
        SkipSpace();
        if (Peek() != '[') return SkipValue(0);
        return Array([&] {
            // The card is added before its value is looked at, so an unreadable item leaves a
            // blank card and the later cards keep their positions.
            CardsArray& card = cards.emplace_back();
            SkipSpace();
            if (Peek() == '{') return CardObject(card);
            if (Peek() == '"') {
                std::string inner;
                if (!String(inner)) return false;
                Parser nested(inner, nullptr);
                nested.SkipSpace();
                // The comma expression skips trailing white space before the end test. Text after
                // the object, or a fault within it, resets the card, since some of its fields may
                // already be filled.
                if (nested.Peek() != '{' || !nested.CardObject(card) ||
                    (nested.SkipSpace(), nested.p_ != nested.end_)) {
                    card = CardsArray{};
                }
                return true;
            }
            return SkipValue(0);
        });
    }

    bool CardObject(CardsArray& card) {
        return Object([&](std::string_view key) {
            if (key == "rank") return TextValue(card.rank);
            if (key == "type") return TextValue(card.type);
            // The key's presence sets the flag; its value is skipped unread.
            if (key == "var") card.var = true;
            return SkipValue(0);
        });
    }

    // A text field: text as it is, numbers by their digits, flags as "true"/"false", anything else empty.
    bool TextValue(std::string& out) {
        SkipSpace();
        if (Peek() == '"') {
            // String appends, so the old value has to go first.
            out.clear();
            return String(out);
        }
        Scalar s;
        if (!ScalarOrSkip(s)) return false;
        switch (s.kind) {
            case Scalar::Kind::Integer:
            case Scalar::Kind::Real:
                out.assign(s.number);
                break;
            case Scalar::Kind::True:
                out.assign("true");
                break;
            case Scalar::Kind::False:
                out.assign("false");
                break;
            // Null lands here, and so does an object or array, which ScalarOrSkip has already
            // stepped over.
            default:
                out.clear();
                break;
        }
        return true;
    }

    // Reads a number, a text holding one, or a flag. Anything that gives no usable number becomes
    // 0 without failing the message; only broken JSON returns false.
    bool Int32Value(std::int32_t& out) {
        SkipSpace();
        std::int64_t wide = 0;
        if (Peek() == '"') {
            std::string text;
            if (!String(text)) return false;
            wide = RecordMapper::ParseInt64(text).value_or(0);
        } else {
            Scalar s;
            if (!ScalarOrSkip(s)) return false;
            if (s.kind == Scalar::Kind::Integer) {
                wide = RecordMapper::ParseInt64(s.number).value_or(0);
            } else if (s.kind == Scalar::Kind::Real) {
                // strtod needs a terminated string, and the number is a view into the middle of
                // the text, hence the copy.
                const double d = std::strtod(std::string(s.number).c_str(), nullptr);
                // The bound lies just under the int64 limit of about 9.223e18, beyond which the
                // cast would be undefined. The cast drops the fraction: 2.9 gives 2 and -2.9 gives
                // -2, while 1e999 is infinite and gives 0.
                wide = std::isfinite(d) && std::fabs(d) < 9.2e18 ? static_cast<std::int64_t>(d) : 0;
            } else if (s.kind == Scalar::Kind::True) {
                wide = 1;
            }
        }
        const bool fits =
            wide >= std::numeric_limits<std::int32_t>::min() && wide <= std::numeric_limits<std::int32_t>::max();
        // Out of range means 0, not the nearest limit: 3000000000 is stored as 0.
        out = fits ? static_cast<std::int32_t>(wide) : 0;
        return true;
    }

    // --- the grammar
    template <class OnKey>
    bool Object(OnKey&& onKey) {
        // The caller has already seen the '{'. The depth is taken back only on success, as a
        // failure ends this parser's work.
        if (++depth_ > MAX_DEPTH) return Fail("nested too deeply");
        ++p_;  // '{'
        SkipSpace();
        if (Peek() == '}') {
            ++p_;
            --depth_;
            return true;
        }
        for (;;) {
            SkipSpace();
            // Tested after a comma too, so a trailing comma as in {"a":1,} fails here.
            if (Peek() != '"') return Fail("a key was expected");
            std::string_view key;
            if (!Key(key)) return false;
            SkipSpace();
            if (Peek() != ':') return Fail("':' was expected");
            ++p_;
            if (!onKey(key)) return false;
            SkipSpace();
            if (Peek() == ',') {
                ++p_;
                continue;
            }
            if (Peek() == '}') {
                ++p_;
                --depth_;
                return true;
            }
            return Fail("',' or '}' was expected");
        }
    }

    template <class OnItem>
    bool Array(OnItem&& onItem) {
        if (++depth_ > MAX_DEPTH) return Fail("nested too deeply");
        ++p_;  // '['
        SkipSpace();
        if (Peek() == ']') {
            ++p_;
            --depth_;
            return true;
        }
        for (;;) {
            // There is no test for ']' after a comma: in [1,] the callback meets the bracket where
            // a value should be and fails.
            if (!onItem()) return false;
            SkipSpace();
            if (Peek() == ',') {
                ++p_;
                continue;
            }
            if (Peek() == ']') {
                ++p_;
                --depth_;
                return true;
            }
            return Fail("',' or ']' was expected");
        }
    }

    // Skipped values are still parsed in full, so malformed JSON under an unknown key fails the
    // message as well.
    bool SkipValue(int depth) {
        SkipSpace();
        const char c = Peek();
        if (c == '{') {
            return Object([&](std::string_view) { return SkipValue(depth + 1); });
        }
        if (c == '[') {
            return Array([&] { return SkipValue(depth + 1); });
        }
        if (c == '"') {
            std::string ignored;
            return String(ignored);
        }
        Scalar s;
        return ScalarOrSkip(s);
    }

    // A number, true, false or null; a structure or text here is read by the callers.
    bool ScalarOrSkip(Scalar& s) {
        SkipSpace();
        const char c = Peek();
        if (c == '{' || c == '[') {
            s.kind = Scalar::Kind::Other;
            return SkipValue(0);
        }
        if (c == '"') {
            s.kind = Scalar::Kind::Other;
            std::string ignored;
            return String(ignored);
        }
        // The comma operator sets the kind and then returns true.
        if (Word("true")) return s.kind = Scalar::Kind::True, true;
        if (Word("false")) return s.kind = Scalar::Kind::False, true;
        if (Word("null")) return s.kind = Scalar::Kind::Null, true;
        return Number(s);
    }

    // Moves on only when the whole word matches. What follows is left to the caller: in "truex"
    // the 'x' fails where a comma or bracket is expected.
    bool Word(std::string_view w) {
        if (static_cast<std::size_t>(end_ - p_) < w.size() || std::memcmp(p_, w.data(), w.size()) != 0) return false;
        p_ += w.size();
        return true;
    }

    bool Number(Scalar& s) {
        const char* start = p_;
        bool real = false;
        if (Peek() == '-') ++p_;
        // A leading zero stands alone: for 012 this reads 0, and the caller then fails on the '1'.
        if (Peek() == '0') {
            ++p_;
        } else if (IsDigit(Peek())) {
            while (IsDigit(Peek()))
                ++p_;
        } else {
            return Fail("a value was expected");
        }
        if (Peek() == '.') {
            real = true;
            ++p_;
            if (!IsDigit(Peek())) return Fail("a digit was expected");
            while (IsDigit(Peek()))
                ++p_;
        }
        if (Peek() == 'e' || Peek() == 'E') {
            // An exponent makes the number Real even when its value is whole, so Int32Value reads
            // 1e5 through strtod and gets 100000.
            real = true;
            ++p_;
            if (Peek() == '+' || Peek() == '-') ++p_;
            if (!IsDigit(Peek())) return Fail("a digit was expected");
            while (IsDigit(Peek()))
                ++p_;
        }
        s.kind = real ? Scalar::Kind::Real : Scalar::Kind::Integer;
        s.number = std::string_view(start, static_cast<std::size_t>(p_ - start));
        return true;
    }

    // A key as it stands in the text when it has no escapes (nearly always), else decoded into one buffer: every
    // key is used up before its value is read.
    bool Key(std::string_view& key) {
        const char* start = p_ + 1;
        // The byte loop carries on from the position SkipPlain returns, up to a SPECIAL byte or
        // the end.
        const char* q = JsonTextScan::SkipPlain(start, end_, false);
        while (q < end_ && !SPECIAL[static_cast<unsigned char>(*q)])
            ++q;
        if (q < end_ && *q == '"') {
            key = std::string_view(start, static_cast<std::size_t>(q - start));
            p_ = q + 1;
            return true;
        }
        // p_ still stands on the opening quote, so String reads the key again from its start,
        // decoding escapes or reporting the fault.
        escapedKey_.clear();
        if (!String(escapedKey_)) return false;
        key = escapedKey_;
        return true;
    }

    // Appends the decoded text to `out`, with p_ on the opening quote at the start and past the
    // closing one at the end. Plain runs are copied in one piece; bytes from 0x80 up pass through
    // without a UTF-8 check.
    bool String(std::string& out) {
        ++p_;  // '"'
        for (;;) {
            const char* run = p_;
            p_ = JsonTextScan::SkipPlain(p_, end_, false);
            while (p_ < end_ && !SPECIAL[static_cast<unsigned char>(*p_)])
                ++p_;
            out.append(run, static_cast<std::size_t>(p_ - run));
            if (p_ == end_) return Fail("unterminated text");
            if (*p_ == '"') {
                ++p_;
                return true;
            }
            if (*p_ != '\\') return Fail("control character in text");
            ++p_;
            if (p_ == end_) return Fail("unterminated text");
            switch (*p_++) {
                case '"':
                    out += '"';
                    break;
                case '\\':
                    out += '\\';
                    break;
                case '/':
                    out += '/';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u':
                    if (!Unicode(out)) return false;
                    break;
                default:
                    return Fail("bad escape");
            }
        }
    }

    // Reads exactly four hex digits, the first as the highest: "00e9" gives 0xE9.
    bool Hex4(std::uint32_t& v) {
        if (end_ - p_ < 4) return Fail("bad escape");
        v = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = *p_++;
            v <<= 4;
            if (c >= '0' && c <= '9')
                v |= static_cast<std::uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f')
                v |= static_cast<std::uint32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                v |= static_cast<std::uint32_t>(c - 'A' + 10);
            else
                return Fail("bad escape");
        }
        return true;
    }

    bool Unicode(std::string& out) {
        std::uint32_t cp = 0;
        if (!Hex4(cp)) return false;
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            std::uint32_t low = 0;
            if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return Fail("lone surrogate");
            p_ += 2;
            if (!Hex4(low) || low < 0xDC00 || low > 0xDFFF) return Fail("lone surrogate");
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            return Fail("lone surrogate");
        }
        // Written as UTF-8 in one to four bytes, depending on the size: 0xE9 becomes C3 A9, and
        // 0x1F600 becomes F0 9F 98 80.
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
        return true;
    }

    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
    // The end reads as '\0', which no grammar rule accepts, so callers need no separate end test
    // before comparing.
    char Peek() const { return p_ < end_ ? *p_ : '\0'; }
    void SkipSpace() {
        while (p_ < end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r'))
            ++p_;
    }
    bool Fail(const char* why) {
        // Only the first reason is kept, so the more exact one from an inner call survives the
        // outer Fail. Nested parsers pass null and report nothing.
        if (error_ != nullptr && error_->empty()) *error_ = why;
        return false;
    }

    const char* p_;
    const char* end_;
    std::string* error_;
    int depth_ = 0;
    bool sawResponse_ = false;
    // Shared by every level of nesting: reading a further escaped key overwrites it, so a callback
    // must be done with its key before it reads the value.
    std::string escapedKey_;
};

}  // namespace

bool TableMessageReader::Read(std::string_view text, TableResponseData& out, std::string* error) {
    out.status.clear();
    out.responseMessage.clear();
    out.popupMessageTitle.clear();
    out.popupMessageBody.clear();
    // Fail writes only into an empty string, so an old reason would hide the new one.
    if (error != nullptr) error->clear();
    // The entries are kept, not cleared: reading over them reuses their strings.
    Parser parser(text, error);
    return parser.Message(out);
}

}  // namespace tp
