/*
 * Turns a Value tree into compact JSON text by recursion, appending to one string throughout.
 * Containers write their brackets and commas and hand each child back to AppendJsonText; numbers
 * and strings, member names included, go through the two local helpers.
 */
#include "platform/reflection/value_json.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace hs {

namespace {

void AppendNumber(double d, std::string& out) {
  if (!std::isfinite(d)) {
    out += "null";
    return;
  }
  // Printed without exponent or point: 1e15 becomes 1000000000000000, where 15 digits of %g would
  // give 1e+15. Below 9e15 the text has at most 16 digits and a sign, which fits the buffer.
  if (d == std::trunc(d) && std::fabs(d) < 9e15) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", d);
    out += buf;
    return;
  }
  char buf[40];
  // Takes the first precision that reads back to the same double; 17 digits always do. 0.1 stops
  // at 15, 1.0 / 3 needs 16. strtod uses the same locale as snprintf, so this test must come
  // before the comma is replaced.
  for (int digits = 15; digits <= 17; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*g", digits, d);
    if (std::strtod(buf, nullptr) == d) break;
  }
  // Whatever decimal point the C locale uses, JSON's is ".".
  for (char* c = buf; *c; ++c)
    if (*c == ',') *c = '.';
  out += buf;
}

void AppendString(const std::string& s, std::string& out) {
  static const char kHex[] = "0123456789abcdef";
  out += '"';
  // Unsigned, or bytes from 0x80 up could count as negative and pass for control characters below.
  for (unsigned char c : s) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 15];
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

}  // namespace

void AppendJsonText(const Value& v, std::string& out) {
  switch (v.kind()) {
    case Value::Kind::Null:
      out += "null";
      return;
    case Value::Kind::Bool:
      out += v.AsBool() ? "true" : "false";
      return;
    case Value::Kind::Number:
      AppendNumber(v.AsNumber(), out);
      return;
    case Value::Kind::String:
      AppendString(v.AsString(), out);
      return;
    case Value::Kind::Array: {
      out += '[';
      bool first = true;
      for (const Value& item : v.Items()) {
        if (!first) out += ',';
        first = false;
        AppendJsonText(item, out);
      }
      out += ']';
      return;
    }
    case Value::Kind::Object: {
      out += '{';
      bool first = true;
      for (const auto& [k, m] : v.Members()) {
        if (!first) out += ',';
        first = false;
        AppendString(k, out);
        out += ':';
        AppendJsonText(m, out);
      }
      out += '}';
      return;
    }
  }
}

std::string ToJsonText(const Value& v) {
  std::string out;
  AppendJsonText(v, out);
  return out;
}

}  // namespace hs
