#include "platform/reflection/json_writer.h"

#include <array>
#include <charconv>

namespace hs {

namespace {

// The length of the UTF-8 sequence at s[i], or 0 when it is not one; then `*invalid` is the
// length of its maximal invalid part: the bytes that began a sequence before the one that cannot
// continue it (which starts afresh), or the lead byte alone when no sequence begins with it.
size_t Utf8Sequence(std::string_view s, size_t i, size_t* invalid) {
  const auto byte = [&s](size_t j) { return static_cast<unsigned char>(s[j]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) return 1;
  size_t length;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;  // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing beyond U+10FFFF
  } else {
    *invalid = 1;
    return 0;
  }
  for (size_t k = 1; k < length; ++k) {
    if (i + k >= s.size() || byte(i + k) < (k == 1 ? low : 0x80) || byte(i + k) > (k == 1 ? high : 0xBF)) {
      *invalid = k;
      return 0;
    }
  }
  return length;
}

// The bytes that stand for themselves in a JSON string: printable ASCII but the quote and the
// backslash.
constexpr std::array<bool, 256> kPlain = [] {
  std::array<bool, 256> plain{};
  for (int c = 0x20; c < 0x80; ++c) plain[c] = c != '"' && c != '\\';
  return plain;
}();

}  // namespace

void AppendJsonString(std::string_view s, std::string& out) {
  static const char kHex[] = "0123456789abcdef";
  out += '"';
  size_t plain = 0;  // the start of the bytes not yet copied
  auto flush = [&](size_t to) { out.append(s.data() + plain, to - plain); };
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (kPlain[c]) {
      ++i;
      continue;
    }
    if (c >= 0x80) {
      size_t invalid = 0;
      if (const size_t n = Utf8Sequence(s, i, &invalid)) {
        i += n;
        continue;
      }
      flush(i);
      out += "\xEF\xBF\xBD";
      i += invalid;
      plain = i;
      continue;
    }
    flush(i);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        out += "\\u00";
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
    plain = ++i;
  }
  flush(s.size());
  out += '"';
}

bool IsUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    size_t invalid = 0;
    const size_t n = Utf8Sequence(s, i, &invalid);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

void JsonWriter::NewLine(size_t level) {
  if (layout_.indent < 0) return;
  // A line break and the indent, appended at once from a text kept as long as the deepest one.
  const size_t length = 1 + static_cast<size_t>(layout_.indent) * (static_cast<size_t>(layout_.depth) + level);
  if (lineBreak_.size() < length) lineBreak_ = '\n' + std::string(length - 1, ' ');
  out_.append(lineBreak_, 0, length);
}

void JsonWriter::BeforeValue() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (filled_.empty()) return;  // the text's one value
  if (filled_.back()) out_ += ',';
  filled_.back() = true;
  NewLine(filled_.size());
}

void JsonWriter::Key(std::string_view name) {
  if (filled_.back()) out_ += ',';
  filled_.back() = true;
  NewLine(filled_.size());
  AppendJsonString(name, out_);
  out_ += layout_.indent < 0 ? ":" : ": ";
  afterKey_ = true;
}

void JsonWriter::Open(char bracket) {
  BeforeValue();
  out_ += bracket;
  filled_.push_back(false);
}

void JsonWriter::Close(char bracket) {
  const bool filled = filled_.back();
  filled_.pop_back();
  if (filled) NewLine(filled_.size());
  out_ += bracket;
}

void JsonWriter::Null() {
  BeforeValue();
  out_ += "null";
}

void JsonWriter::Bool(bool b) {
  BeforeValue();
  out_ += b ? "true" : "false";
}

void JsonWriter::Int(int64_t i) {
  BeforeValue();
  char text[24];
  out_.append(text, static_cast<size_t>(std::to_chars(text, text + sizeof text, i).ptr - text));
}

void JsonWriter::Number(double d) {
  BeforeValue();
  AppendShortest(d, layout_.numbers, out_);
}

void JsonWriter::Float(float f) {
  BeforeValue();
  AppendShortest(f, layout_.numbers, out_);
}

void JsonWriter::String(std::string_view s) {
  BeforeValue();
  AppendJsonString(s, out_);
}

std::string ToJsonText(const Value& v) {
  std::string out;
  JsonWriter w(out);
  Write(w, v);
  return out;
}

}  // namespace hs
