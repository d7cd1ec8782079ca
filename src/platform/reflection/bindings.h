// The one binding registry: every public operation a panel control may be bound to, by a
// readable name ("OneDimension.EnableMultiMeasuring", "MenuScript.ChangeMeasuringMode"), with
// the types of its arguments. Panels call through it, and so does the simulator.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace hs {

enum class ArgType { Bool, Int, Float, Text };
using Arg = std::variant<bool, int, float, std::string>;

const char* ArgTypeName(ArgType t);

class Bindings {
 public:
  using Fn = std::function<void(const std::vector<Arg>&)>;
  struct Binding {
    std::string name;
    std::vector<ArgType> params;
    Fn fn;
  };

  void Add(std::string name, std::vector<ArgType> params, Fn fn);
  const Binding* Find(const std::string& name) const;
  // Calls a binding; false with a reason when the name is unknown or the arguments do not fit.
  bool Call(const std::string& name, const std::vector<Arg>& args, std::string* reason = nullptr) const;
  // Whether these arguments fit (a whole number fits a float parameter).
  static bool Fits(const Binding& b, const std::vector<Arg>& args, std::string* reason);
  // "OneDimension.EnableMultiMeasuring(bool)"
  static std::string Signature(const Binding& b);
  const std::map<std::string, Binding>& All() const { return bindings_; }

 private:
  std::map<std::string, Binding> bindings_;
};

}  // namespace hs
