// handspan-sim: runs the app headless from a session script.
//
//   handspan-sim run SESSION.json [--store FILE] [--out DIR] [--realtime]
//   handspan-sim demo [--out DIR] [--realtime]
//   handspan-sim controls
#include <exception>
#include <iostream>
#include <memory>
#include <string>

#include "app/app.h"
#include "platform/engine.h"
#include "sim/runner.h"
#include "sim/session.h"
#include "sim/strict_json.h"

namespace {

int Usage() {
  std::cerr << "usage: handspan-sim run SESSION.json [--store FILE] [--out DIR] [--realtime]\n"
               "       handspan-sim demo [--out DIR] [--realtime]\n"
               "       handspan-sim controls\n";
  return 2;
}

int Controls() {
  hs::Engine engine;
  auto app = hs::BuildApp(engine);
  for (const auto& [name, b] : app->bindings.All())
    std::cout << hs::Bindings::Signature(b) << "\n";
  return 0;
}

int Main(int argc, char** argv) {
  if (argc < 2) return Usage();
  std::string cmd = argv[1];
  if (cmd == "controls") return argc == 2 ? Controls() : Usage();
  if (cmd != "run" && cmd != "demo") return Usage();

  hs::RunOptions opt;
  std::string script;
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](const char* flag) -> const char* {
      if (i + 1 >= argc) {
        std::cerr << "handspan-sim: " << flag << " needs a value\n";
        return nullptr;
      }
      return argv[++i];
    };
    if (a == "--out") {
      const char* v = value("--out");
      if (!v) return 2;
      opt.outDir = v;
    } else if (a == "--store" && cmd == "run") {
      const char* v = value("--store");
      if (!v) return 2;
      opt.storePath = v;
    } else if (a == "--realtime") {
      opt.realtime = true;
    } else if (cmd == "run" && script.empty() && a.rfind("--", 0) != 0) {
      script = a;
    } else {
      std::cerr << "handspan-sim: unknown argument \"" << a << "\"\n";
      return Usage();
    }
  }

  hs::SessionError error;
  std::optional<hs::Session> session;
  if (cmd == "run") {
    if (script.empty()) return Usage();
    session = hs::LoadSession(script, hs::RegistryCheck(), &error);
  } else {
    error.file = "demo";
    hs::JsonFault fault;
    std::optional<nlohmann::json> demo = hs::ReadStrictJson(hs::DemoSessionJson(), &fault);
    if (!demo) error.reason = fault.reason;
    if (demo) session = hs::ParseSession(*demo, "", hs::RegistryCheck(), &error);
  }
  if (!session) {
    std::cerr << "handspan-sim: " << error.Message() << "\n";
    return 2;
  }
  return hs::RunSession(*session, opt);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Main(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << "handspan-sim: internal failure: " << e.what() << "\n";
    return 1;
  }
}
