// What a component class declares about itself, once: its name, the fields a user or a test
// would inspect, and the public operations a panel control or a session may call.
//
//   class OneDimension : public Component {
//     HS_COMPONENT(OneDimension)
//     ...
//   };
//   // in the .cpp:
//   HS_DEFINE_COMPONENT(OneDimension)
//   void OneDimension::Declare(ClassBuilder<OneDimension>& c) {
//     c.HS_FIELD(enable).HS_FIELD(multiOneDimension).HS_SETTER(EnableMultiMeasuring);
//     c.HS_OP(ClearTapes);
//   }
//
// The same list serves the description walk (the simulator's dumps, a renderer's mirror) and,
// for the operations, the binding registry ("OneDimension.ClearTapes"): nothing restates the
// class's members by hand. A field is read through a data member or a const getter; its value
// is written into a description by the Write overloads below. HS_SETTER names the operation
// through which the field declared before it is set; it is registered like any operation, and
// records the field it sets. The declarations HS_COMPONENT adds leave the class's access as it
// was: the members that follow it are public in a struct and private in a class until an access
// specifier says otherwise.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/reflection/bindings.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/maths/math.h"
#include "platform/core/template.h"
#include "platform/reflection/value.h"

namespace hs {

class SceneObject;

struct FieldInfo {
  const char* name;
  std::function<void(const Component&, ValueSink&)> write;
  // The field names other objects or components of the scene (a reference set in the scene, or
  // a list of them): a description shows their paths.
  bool reference = false;
};

struct OperationInfo {
  const char* name;
  std::vector<ArgType> params;
  std::function<void(Component&, const std::vector<Arg>&)> call;
  const char* sets = nullptr;  // the field this operation sets (HS_SETTER), if any
};

struct ClassInfo {
  const char* name = "";
  // Engine-layer components that show something on their object name the member of the
  // object's description that carries their fields ("label", "renderer"); engine-layer
  // components that show nothing (a tracked anchor) set `platform` alone.
  const char* shows = nullptr;
  bool platform = false;
  std::vector<FieldInfo> fields;
  std::vector<OperationInfo> operations;
};

// --- descriptions of field values ---

// The path of the object a reference names (a component: its object), or null.
void WritePath(ValueSink& out, const SceneObject* obj);
void WritePath(ValueSink& out, const Component* c);

inline void Write(ValueSink& out, bool b) { out.Bool(b); }
inline void Write(ValueSink& out, int32_t i) { out.Int(i); }
inline void Write(ValueSink& out, uint32_t i) { out.Int(i); }
inline void Write(ValueSink& out, int64_t i) { out.Int(i); }
inline void Write(ValueSink& out, uint64_t i) { out.Number(static_cast<double>(i)); }
inline void Write(ValueSink& out, float f) { out.Float(f); }
inline void Write(ValueSink& out, double d) { out.Number(d); }
inline void Write(ValueSink& out, const std::string& s) { out.String(s); }
inline void Write(ValueSink& out, const char* s) {
  if (s) {
    out.String(s);
  } else {
    out.Null();
  }
}
void Write(ValueSink& out, Vec2 v);
void Write(ValueSink& out, Vec3 v);
void Write(ValueSink& out, Quat q);
void Write(ValueSink& out, Color c);
inline void Write(ValueSink& out, const Template& t) { Write(out, t ? t.name.c_str() : nullptr); }
template <class E, std::enable_if_t<std::is_enum_v<E>, int> = 0>
void Write(ValueSink& out, E e) {
  out.Int(static_cast<int64_t>(e));
}
template <class T>
void Write(ValueSink& out, const Ref<T>& r) {
  if constexpr (std::is_base_of_v<Component, T>) {
    WritePath(out, static_cast<const Component*>(r.get()));
  } else {
    WritePath(out, static_cast<const SceneObject*>(r.get()));
  }
}
template <class T>
void Write(ValueSink& out, const std::optional<T>& o) {
  if (o) {
    Write(out, *o);
  } else {
    out.Null();
  }
}
template <class T>
void Write(ValueSink& out, const std::vector<T>& list) {
  out.BeginArray();
  for (const auto& item : list) Write(out, item);
  out.EndArray();
}
template <class T, size_t N>
void Write(ValueSink& out, const std::array<T, N>& list) {
  out.BeginArray();
  for (const auto& item : list) Write(out, item);
  out.EndArray();
}

// --- operations ---

namespace detail {
template <class M>
struct IsReference : std::false_type {};
template <class T>
struct IsReference<Ref<T>> : std::true_type {};
template <class T>
struct IsReference<std::vector<Ref<T>>> : std::true_type {};

template <class A>
constexpr ArgType ArgTypeOf() {
  using D = std::decay_t<A>;
  if constexpr (std::is_same_v<D, bool>) {
    return ArgType::Bool;
  } else if constexpr (std::is_same_v<D, int32_t>) {
    return ArgType::Int;
  } else if constexpr (std::is_same_v<D, float>) {
    return ArgType::Float;
  } else {
    static_assert(std::is_same_v<D, std::string>, "operations take bool, int, float or text");
    return ArgType::Text;
  }
}
template <class A>
const std::decay_t<A>& ArgAs(const Arg& a) {
  return std::get<std::decay_t<A>>(a);
}
}  // namespace detail

// Reaches the declarations HS_COMPONENT adds to a class, whatever access they fall under.
struct ClassAccess {
  template <class T>
  static void Declare(ClassBuilder<T>& c) {
    T::Declare(c);
  }
};

template <class T>
class ClassBuilder {
 public:
  explicit ClassBuilder(ClassInfo& info) : info_(info) {}

  // An engine-layer component that shows something, under `key` of its object's description.
  ClassBuilder& Shows(const char* key) {
    info_.shows = key;
    info_.platform = true;
    return *this;
  }
  // The fields and operations a base class declares, first.
  template <class Base>
  ClassBuilder& Inherit() {
    static_assert(std::is_base_of_v<Base, T>);
    ClassBuilder<Base> base(info_);
    ClassAccess::Declare<Base>(base);
    return *this;
  }
  // An engine-layer component that shows nothing.
  ClassBuilder& Platform() {
    info_.platform = true;
    return *this;
  }
  // A field read from a data member (of T or a base). A name declared again (by a class over a
  // field of its base) takes the place of the first.
  template <class M, class C, std::enable_if_t<!std::is_function_v<M>, int> = 0>
  ClassBuilder& Field(const char* name, M C::*member) {
    static_assert(std::is_base_of_v<C, T>);
    return AddField(name, detail::IsReference<std::decay_t<M>>::value,
                    [member](const Component& c, ValueSink& out) {
                      Write(out, static_cast<const T&>(c).*member);
                    });
  }
  // A field read through a const getter.
  template <class R, class C>
  ClassBuilder& Field(const char* name, R (C::*getter)() const) {
    static_assert(std::is_base_of_v<C, T>);
    return AddField(name, detail::IsReference<std::decay_t<R>>::value,
                    [getter](const Component& c, ValueSink& out) {
                      Write(out, (static_cast<const T&>(c).*getter)());
                    });
  }
  // A public operation, bound as "<Class>.<name>".
  template <class R, class C, class... A>
  ClassBuilder& Operation(const char* name, R (C::*fn)(A...)) {
    static_assert(std::is_base_of_v<C, T>);
    info_.operations.push_back(
        {name, {detail::ArgTypeOf<A>()...}, [fn](Component& c, const std::vector<Arg>& args) {
           Invoke(static_cast<T&>(c), fn, args, std::index_sequence_for<A...>{});
         }});
    return *this;
  }
  // The operation that sets the field declared last.
  template <class R, class C, class... A>
  ClassBuilder& SetBy(const char* name, R (C::*fn)(A...)) {
    Operation(name, fn);
    info_.operations.back().sets = info_.fields.empty() ? nullptr : info_.fields.back().name;
    return *this;
  }

 private:
  ClassBuilder& AddField(const char* name, bool reference,
                         std::function<void(const Component&, ValueSink&)> write) {
    for (FieldInfo& f : info_.fields) {
      if (std::string_view(f.name) == name) {
        f.write = std::move(write);
        f.reference = reference;
        return *this;
      }
    }
    info_.fields.push_back({name, std::move(write), reference});
    return *this;
  }
  template <class R, class C, class... A, size_t... I>
  static void Invoke(T& t, R (C::*fn)(A...), const std::vector<Arg>& args,
                     std::index_sequence<I...>) {
    (t.*fn)(detail::ArgAs<A>(args[I])...);
  }
  ClassInfo& info_;
};

template <class T>
ClassInfo BuildClass(const char* name) {
  ClassInfo info;
  info.name = name;
  ClassBuilder<T> builder(info);
  ClassAccess::Declare<T>(builder);
  return info;
}

// Registers every declared operation of `target` in `bindings`, named "<Class>.<operation>".
// The binding calls the operation while the component lives and does nothing after.
void AddOperations(Bindings& bindings, Component* target);

}  // namespace hs

// In the class body: the declarations that tie a component class to its ClassInfo, under the
// access in force where it stands (Class() is reached through Component, Declare through
// ClassAccess).
#define HS_COMPONENT(T)                                                   \
  friend struct ::hs::ClassAccess;                                        \
  using Self = T;                                                         \
  static const ::hs::ClassInfo& StaticClass();                            \
  const ::hs::ClassInfo& Class() const override { return StaticClass(); } \
  static void Declare(::hs::ClassBuilder<T>& c);

// Beside the class's Declare: builds the ClassInfo once, on first use.
#define HS_DEFINE_COMPONENT(T)                                   \
  const ::hs::ClassInfo& T::StaticClass() {                      \
    static const ::hs::ClassInfo info = ::hs::BuildClass<T>(#T); \
    return info;                                                 \
  }

// A component class that declares no fields or operations (test doubles, helpers), in full.
#define HS_COMPONENT_WITHOUT_FIELDS(T)                                    \
  friend struct ::hs::ClassAccess;                                        \
  using Self = T;                                                         \
  static const ::hs::ClassInfo& StaticClass() {                           \
    static const ::hs::ClassInfo info = ::hs::BuildClass<T>(#T);          \
    return info;                                                          \
  }                                                                       \
  const ::hs::ClassInfo& Class() const override { return StaticClass(); } \
  static void Declare(::hs::ClassBuilder<T>&) {}

// Inside Declare: a field, an operation and a field's setter, named as the member is.
#define HS_FIELD(member) Field(#member, &Self::member)
#define HS_OP(fn) Operation(#fn, &Self::fn)
#define HS_SETTER(fn) SetBy(#fn, &Self::fn)
