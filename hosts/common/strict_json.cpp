#include "common/strict_json.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

namespace hs {
namespace {

using nlohmann::json;

// Walks the text for the parser and leaves, in `*cursor`, how far the parser has read. The SAX
// callbacks learn no position from the parser, so a repeated key or too deep a nesting finds its
// place from here.
class CountingIterator {
 public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  CountingIterator() = default;
  CountingIterator(const char* p, const char** cursor) : p_(p), cursor_(cursor) {}
  reference operator*() const { return *p_; }
  CountingIterator& operator++() {
    ++p_;
    if (cursor_) *cursor_ = p_;
    return *this;
  }
  CountingIterator operator++(int) {
    CountingIterator before = *this;
    ++*this;
    return before;
  }
  bool operator==(const CountingIterator& o) const { return p_ == o.p_; }
  bool operator!=(const CountingIterator& o) const { return p_ != o.p_; }

 private:
  const char* p_ = nullptr;
  const char** cursor_ = nullptr;
};

// Line and column (from 1) of the byte at `offset`; the end of the text counts as a place too.
void LineColumn(std::string_view text, size_t offset, size_t* line, size_t* column) {
  offset = std::min(offset, text.size());
  std::string_view before = text.substr(0, offset);
  *line = 1 + static_cast<size_t>(std::count(before.begin(), before.end(), '\n'));
  size_t lastBreak = before.rfind('\n');
  *column = lastBreak == std::string_view::npos ? offset + 1 : offset - lastBreak;
}

// Builds the document from the parser's events, refusing repeated keys and deep nesting.
class Builder {
 public:
  Builder(std::string_view text, const char* const* cursor) : text_(text), cursor_(cursor) {}
  ~Builder() { Dismantle(root_); }  // what was read before a fault or an allocation failure

  bool null() { return Put(nullptr); }
  bool boolean(bool b) { return Put(b); }
  bool number_integer(json::number_integer_t v) { return Put(v); }
  bool number_unsigned(json::number_unsigned_t v) { return Put(v); }
  bool number_float(json::number_float_t v, const json::string_t&) { return Put(v); }
  bool string(json::string_t& s) { return Put(std::move(s)); }
  bool binary(json::binary_t& b) { return Put(std::move(b)); }  // JSON text has none
  bool start_object(size_t) { return Open(json::object()); }
  bool start_array(size_t) { return Open(json::array()); }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }

  bool key(json::string_t& k) {
    json& object = *open_.back();
    if (object.contains(k)) {
      // The parser has just read the key's closing quote; its opening quote is the first one
      // before it that no backslash escapes.
      size_t end = Read() - 1, start = end;
      while (start > 0) {
        --start;
        if (text_[start] != '"') continue;
        size_t slashes = 0;
        while (start > slashes && text_[start - slashes - 1] == '\\') ++slashes;
        if (slashes % 2 == 0) break;
      }
      Fail(start, "is given twice");
      fault_.field = FieldMember(PathTo(levels_.size() - 1), k);
      return false;
    }
    member_ = &object[k];
    levels_.back().key = std::move(k);
    return true;
  }

  bool parse_error(size_t position, const std::string& token, const json::exception& e) {
    size_t offset = position > 0 ? position - 1 : 0;
    if (offset < text_.size() && text_[offset] == '\0') {
      Fail(offset, "a NUL byte, which JSON text cannot hold");
      return false;
    }
    if (e.id == 406) {  // a number beyond the range of a double
      Fail(position >= token.size() ? position - token.size() : 0,
           "the number " + Printable(token) + " is too large for a double");
      return false;
    }
    // "[json.exception.parse_error.101] parse error at line 1, column 4: syntax error while
    // parsing value - invalid literal; last read: '{} x'; expected end of input": keep what
    // follows the place, which is given our way, with the echoed input shortened.
    std::string what = e.what();
    if (size_t p = what.find("] "); what.rfind("[json.exception.", 0) == 0 && p != what.npos)
      what.erase(0, p + 2);
    if (what.rfind("parse error", 0) == 0) {
      if (size_t p = what.find(": "); p != what.npos) what.erase(0, p + 2);
    }
    if (!token.empty()) {
      const std::string echoed = "'" + token + "'";
      if (size_t p = what.find(echoed); p != what.npos)
        what.replace(p, echoed.size(), "'" + Printable(token) + "'");
    }
    Fail(offset, Printable(what, 400));
    return false;
  }

  // After a successful parse: the parser stops at a NUL byte as at the end of the text.
  bool CheckEnd() {
    if (const void* nul = std::memchr(text_.data(), '\0', text_.size())) {
      Fail(static_cast<const char*>(nul) - text_.data(), "a NUL byte after the JSON value");
      return false;
    }
    return true;
  }

  json& Root() { return root_; }
  JsonFault& Fault() { return fault_; }

 private:
  struct Level {
    bool array = false;
    size_t count = 0;  // elements finished so far (arrays)
    std::string key;   // the current key (objects)
  };

  size_t Read() const { return static_cast<size_t>(*cursor_ - text_.data()); }

  void Fail(size_t offset, std::string what) {
    LineColumn(text_, offset, &fault_.line, &fault_.column);
    fault_.reason = what + " at line " + std::to_string(fault_.line) + ", column " +
                    std::to_string(fault_.column);
  }

  // The path through the outermost `depth` levels.
  std::string PathTo(size_t depth) const {
    std::string path;
    for (size_t i = 0; i < depth; ++i) {
      const Level& l = levels_[i];
      path = l.array ? FieldElement(path, l.count) : FieldMember(path, l.key);
    }
    return path;
  }

  // Places a value where the parser is: the root, the next element or the current member.
  json* Place(json&& v) {
    if (open_.empty()) {
      root_ = std::move(v);
      return &root_;
    }
    json& parent = *open_.back();
    if (parent.is_array()) {
      parent.push_back(std::move(v));
      return &parent.back();
    }
    *member_ = std::move(v);
    return member_;
  }

  template <typename T>
  bool Put(T&& v) {
    Place(json(std::forward<T>(v)));
    if (!levels_.empty() && levels_.back().array) ++levels_.back().count;
    return true;
  }

  bool Open(json&& container) {
    if (levels_.size() >= kMaxJsonDepth) {
      Fail(Read() - 1, "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
      return false;
    }
    bool array = container.is_array();
    open_.push_back(Place(std::move(container)));
    levels_.push_back({array, 0, {}});
    return true;
  }

  bool Close() {
    open_.pop_back();
    levels_.pop_back();
    if (!levels_.empty() && levels_.back().array) ++levels_.back().count;
    return true;
  }

  std::string_view text_;
  const char* const* cursor_;
  json root_;
  std::vector<json*> open_;  // the containers being filled, outermost first
  std::vector<Level> levels_;
  json* member_ = nullptr;  // the member the next value of the innermost object goes to
  JsonFault fault_;
};

// Decodes the UTF-8 sequence at the start of `s`; its length, or 0 when it is not valid UTF-8
// (overlong forms, surrogates and values beyond U+10FFFF included).
size_t DecodeUtf8(std::string_view s, uint32_t* code) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = byte(0);
  size_t length;
  uint32_t c, min;
  if (lead < 0x80) {
    *code = lead;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, c = lead & 0x1F, min = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, c = lead & 0x0F, min = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, c = lead & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (s.size() < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    c = (c << 6) | (byte(i) & 0x3F);
  }
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  *code = c;
  return length;
}

// Whether a terminal would act on the character rather than show it.
bool Unprintable(uint32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 ||
         (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

std::string Escape(std::string_view s, size_t limit, bool quoted) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  size_t chars = 0;
  for (size_t i = 0; i < s.size(); ++chars) {
    if (chars == limit) return out + "...";
    uint32_t c = 0;
    size_t length = DecodeUtf8(s.substr(i), &c);
    if (length == 0) {
      const auto b = static_cast<unsigned char>(s[i]);
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 0xF];
      ++i;
      continue;
    }
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (quoted && (c == '"' || c == '\\')) {
      out += '\\';
      out += static_cast<char>(c);
    } else if (Unprintable(c)) {
      out += "\\u";
      for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(c >> shift) & 0xF];
    } else {
      out.append(s.substr(i, length));
    }
    i += length;
  }
  return out;
}

bool PlainName(std::string_view key) {
  return !key.empty() && std::all_of(key.begin(), key.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
  });
}

}  // namespace

std::optional<json> ReadStrictJson(std::string_view text, JsonFault* fault) {
  const char* cursor = text.data();
  Builder builder(text, &cursor);
  CountingIterator begin(text.data(), &cursor), end(text.data() + text.size(), nullptr);
  if (json::sax_parse(begin, end, &builder) && builder.CheckEnd()) return std::move(builder.Root());
  if (fault) *fault = std::move(builder.Fault());
  return std::nullopt;
}

void Dismantle(json& v) noexcept {
  if (v.is_array()) {
    auto& items = v.get_ref<json::array_t&>();
    while (!items.empty()) {
      Dismantle(items.back());
      items.pop_back();
    }
  } else if (v.is_object()) {
    auto& members = v.get_ref<json::object_t&>();
    while (!members.empty()) {
      auto last = std::prev(members.end());
      Dismantle(last->second);
      members.erase(last);
    }
  }
}

std::string Printable(std::string_view s, size_t limit) { return Escape(s, limit, false); }

std::string Quoted(std::string_view s, size_t limit) {
  return "\"" + Escape(s, limit, true) + "\"";
}

std::string FieldMember(const std::string& path, std::string_view key) {
  std::string name = PlainName(key) && key.size() <= kEchoLimit ? std::string(key) : Quoted(key);
  return path.empty() ? name : path + "." + name;
}

std::string FieldElement(const std::string& path, size_t index) {
  return path + "[" + std::to_string(index) + "]";
}

}  // namespace hs
