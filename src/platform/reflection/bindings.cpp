/*
 * Keeps callables under unique names with their parameter types, and checks arguments before
 * running them. Call looks the name up, lets Fits compare count and types, widens whole numbers
 * for float parameters and only then invokes the function. A bound function can therefore read
 * each argument as its declared type without checking again.
 */
#include "platform/reflection/bindings.h"

namespace hs {

const char* ArgTypeName(ArgType t) {
  switch (t) {
    case ArgType::Bool: return "bool";
    case ArgType::Int: return "int";
    case ArgType::Float: return "float";
    case ArgType::Text: return "text";
  }
  return "?";
}

void Bindings::Add(std::string name, std::vector<ArgType> params, Fn fn) {
  std::string key = name;
  // The key is a separate copy because the name is moved into the binding here. Adding a name that
  // already exists replaces its binding.
  bindings_[key] = Binding{std::move(name), std::move(params), std::move(fn)};
}

const Bindings::Binding* Bindings::Find(const std::string& name) const {
  auto it = bindings_.find(name);
  return it == bindings_.end() ? nullptr : &it->second;
}

bool Bindings::Fits(const Binding& b, const std::vector<Arg>& args, std::string* reason) {
  if (args.size() != b.params.size()) {
    if (reason)
      *reason = Signature(b) + " takes " + std::to_string(b.params.size()) + " argument(s), got " +
                std::to_string(args.size());
    return false;
  }
  for (size_t i = 0; i < args.size(); ++i) {
    bool ok = false;
    switch (b.params[i]) {
      case ArgType::Bool: ok = std::holds_alternative<bool>(args[i]); break;
      case ArgType::Int: ok = std::holds_alternative<int>(args[i]); break;
      // Widening goes one way: int 2 fits a float parameter, but 2.0f does not fit an int one.
      case ArgType::Float: ok = std::holds_alternative<float>(args[i]) || std::holds_alternative<int>(args[i]); break;
      case ArgType::Text: ok = std::holds_alternative<std::string>(args[i]); break;
    }
    if (!ok) {
      if (reason)
        *reason = "argument " + std::to_string(i + 1) + " of " + Signature(b) + " must be " +
                  ArgTypeName(b.params[i]);
      return false;
    }
  }
  return true;
}

bool Bindings::Call(const std::string& name, const std::vector<Arg>& args, std::string* reason) const {
  const Binding* b = Find(name);
  if (!b) {
    if (reason) *reason = "unknown binding \"" + name + "\"";
    return false;
  }
  if (!Fits(*b, args, reason)) return false;
  // The arguments are const, so widening works on a copy. Int 2 for a float parameter becomes
  // 2.0f; left as an int, std::get<float> in the function would throw. Indexing params by i is in
  // range because Fits has matched the sizes.
  std::vector<Arg> converted = args;
  for (size_t i = 0; i < converted.size(); ++i)
    if (b->params[i] == ArgType::Float && std::holds_alternative<int>(converted[i]))
      converted[i] = static_cast<float>(std::get<int>(converted[i]));
  b->fn(converted);
  return true;
}

std::string Bindings::Signature(const Binding& b) {
  std::string s = b.name + "(";
  for (size_t i = 0; i < b.params.size(); ++i) {
    if (i) s += ", ";
    s += ArgTypeName(b.params[i]);
  }
  return s + ")";
}

}  // namespace hs
