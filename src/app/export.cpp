// The room's measurements as files: the one exporter both hosts use (the page downloads them,
// the simulator writes them to its report directory).
#include <string>

#include "app/app.h"
#include "measure/room_measurements.h"
#include "platform/reflection/json_writer.h"

namespace hs {

namespace {

// A text cell: in double quotes, a quote inside doubled (RFC 4180). A text a spreadsheet would
// take for a formula (one starting with =, +, -, @, a tab or a carriage return) gets a leading
// apostrophe, which the spreadsheet shows it as text by; the names and labels are the system's
// own, but a cell never runs as a formula whatever it holds.
void Cell(std::string_view text, std::string& out) {
  out += '"';
  if (!text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos)
    out += '\'';
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

}  // namespace

Value MeasurementList(const App& app) {
  Value list = Value::Array();
  RoomMeasurements* m = app.measurements.get();
  if (!m) return list;
  for (const RoomMeasurements::Entry& e : m->List()) {
    Value v = Value::Object();
    v.Set("id", Value::Int(e.id));
    v.Set("name", Value::String(e.name));
    v.Set("kind", Value::String(KindName(e.kind)));
    v.Set("value", Value::Float(e.value));
    v.Set("unit", Value::String(RoomMeasurements::UnitOf(e.kind)));
    v.Set("label", Value::String(e.label));
    v.Set("points", Value::Vecs(e.points));
    list.Push(std::move(v));
  }
  return list;
}

std::string MeasurementsCsv(const App& app) {
  std::string out = "\xEF\xBB\xBF";  // the byte order mark: spreadsheets then read UTF-8
  out += "\"name\",\"kind\",\"value\",\"unit\",\"label\",\"points\"\r\n";
  const Value list = MeasurementList(app);
  for (const Value& v : list.Items()) {
    Cell(v.Find("name")->AsString(), out);
    out += ',';
    Cell(v.Find("kind")->AsString(), out);
    out += ',';
    float value = 0;
    v.Find("value")->AsFloat(&value);
    JsonWriter(out).Float(value);
    out += ',';
    Cell(v.Find("unit")->AsString(), out);
    out += ',';
    Cell(v.Find("label")->AsString(), out);
    out += ',';
    Cell(ToJsonText(*v.Find("points")), out);
    out += "\r\n";
  }
  return out;
}

std::string MeasurementsJson(const App& app) {
  std::string out;
  JsonWriter w(out, {.indent = 2});
  w.BeginObject();
  w.Key("measurements");
  Write(w, MeasurementList(app));
  w.EndObject();
  out += '\n';
  return out;
}

}  // namespace hs
