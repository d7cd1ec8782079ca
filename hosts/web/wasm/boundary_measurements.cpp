// The measurements across the boundary: the kept ones (the shell keeps their text in its own
// localStorage entry and hands it over before the app's first step; every save of the app calls
// `Module.handspanKeptWrite(text)` with the whole new text, in the simulator's file format), and
// the exports (an "Export" press calls `Module.handspanExport()`, which fetches the two files'
// texts with hs_export_csv and hs_export_json, the simulator's measurements.csv and .json).
#include <emscripten/emscripten.h>

#include <string>

#include "common/measurements_text.h"
#include "web/wasm/boundary.h"

// Writes the kept measurements' text where the shell keeps it; 1 when it was written.
EM_JS(int, hs_kept_write, (const char* text), {
  return Module.handspanKeptWrite ? (Module.handspanKeptWrite(UTF8ToString(text)) ? 1 : 0) : 0;
});
// Tells the shell that the user asked for the measurements as files.
EM_JS(void, hs_export_asked, (), {
  if (Module.handspanExport) Module.handspanExport();
});

namespace hs::web {

Value PageMeasurementStore::Load() { return kept; }

bool PageMeasurementStore::Save(const Value& v) {
  if (!hs_kept_write(MeasurementsText(v).c_str())) {
    lastError_ = "the page's storage refused the write (full or not allowed)";
    return false;
  }
  kept = v;
  lastError_.clear();
  return true;
}

void AskForExports() { hs_export_asked(); }

}  // namespace hs::web

using namespace hs::web;

extern "C" {

// The kept measurements' text, `length` bytes at `text` (none: nothing kept), for the app to
// rebuild at its first step; an empty text, or why it cannot be read, in which case nothing is
// kept and the shell keeps the text aside.
EMSCRIPTEN_KEEPALIVE const char* hs_kept(const char* text, size_t length) {
  g_text.clear();
  if (!g_host) return g_text.c_str();
  hs::Value kept;
  std::string fault;
  if (text && length > 0 && !hs::ParseMeasurementsText(std::string(text, length), &kept, &fault)) {
    g_text = fault;
    kept = hs::Value::Null();
    g_host->engine.device().log.Write("the kept measurements could not be read (" + fault +
                                      "); the app starts without them");
  }
  g_host->kept->kept = std::move(kept);
  return g_text.c_str();
}

// The room's measurements as the two export files' texts.
EMSCRIPTEN_KEEPALIVE const char* hs_export_csv() {
  g_text = g_host ? hs::MeasurementsCsv(*g_host->app) : std::string();
  return g_text.c_str();
}
EMSCRIPTEN_KEEPALIVE const char* hs_export_json() {
  g_text = g_host ? hs::MeasurementsJson(*g_host->app) : std::string();
  return g_text.c_str();
}

}  // extern "C"
