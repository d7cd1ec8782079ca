/*
 * Prints timed progress lines and keeps the tallies behind the closing summary. The constructor
 * subscribes to the app's measurement and story callbacks; measurement events pass through
 * OnEvent, which prints and counts them, while story lines go straight to Line. ListRoom ignores
 * the tallies and reads the app's current state afresh, so the two can differ, for instance when
 * measurements were there before the run.
 */
#include "sim/reporter.h"

#include <iomanip>
#include <memory>
#include <ostream>
#include <sstream>

#include "app/app.h"

namespace hs {

namespace {

std::string Seconds(double t) {
  std::ostringstream s;
  s << std::fixed << std::setprecision(3) << t;
  return s.str();
}

// A missing member or one that is not a string gives empty text, so callers can pass the result of
// Find unchecked.
std::string Text(const Value* v) {
  return v && v->kind() == Value::Kind::String ? v->AsString() : std::string();
}

std::string FirstLabel(const Value& measurement) {
  const Value* labels = measurement.Find("labels");
  return labels && !labels->Items().empty() ? Text(&labels->Items()[0]) : std::string();
}

}  // namespace

Reporter::Reporter(App& app, std::ostream& out)
    : app_(app), out_(out), self_(std::make_shared<Reporter*>(this)) {
  // The listeners hold only a weak reference. self_ is the sole lasting owner, so once the
  // reporter is destroyed lock() fails and later events are dropped instead of reaching a dead
  // object.
  std::weak_ptr<Reporter*> self = self_;
  app.OnMeasurement([self](const MeasurementEvent& e) {
    if (auto r = self.lock()) (*r)->OnEvent(e);
  });
  app.OnStory([self](const std::string& line) {
    if (auto r = self.lock()) (*r)->Line(line);
  });
}

void Reporter::Line(const std::string& line) {
  // The time is the engine's, not the wall clock's, so pacing with --realtime does not alter it.
  out_ << "[" << Seconds(app_.engine->Time().timeAsDouble) << " s] " << line << "\n";
}

void Reporter::OnEvent(const MeasurementEvent& e) {
  if (e.phase == MeasurementPhase::Started) return;
  Line(MeasurementLine(e));
  if (e.phase == MeasurementPhase::Discarded) {
    // The line has already been printed; only the tally skips a discarded segment.
    if (e.kind != MeasurementKind::ChainSegment) ++counts_.discarded;
    return;
  }
  switch (e.kind) {
    case MeasurementKind::Tape:
      ++counts_.tapes;
      break;
    case MeasurementKind::ChainSegment:
      ++counts_.segments;
      break;
    case MeasurementKind::Chain:
      ++counts_.chains;
      break;
    case MeasurementKind::Area:
      ++counts_.areas;
      break;
    case MeasurementKind::Angle:
      ++counts_.angles;
      break;
  }
}

std::string Reporter::Summary() const {
  const Counts& c = counts_;
  return std::to_string(c.tapes) + " tape(s) fixed, " + std::to_string(c.segments) +
         " chain segment(s) fixed, " + std::to_string(c.chains) + " chain(s) finished, " +
         std::to_string(c.areas) + " area(s), " + std::to_string(c.angles) + " angle(s), " +
         std::to_string(c.discarded) + " discarded";
}

void Reporter::ListRoom(std::ostream& out) const {
  const Value room = MeasurementsView(app_);
  auto line = [&out](MeasurementKind kind, const Value& m, const std::string& name,
                     const std::string& label) {
    out << "  " << MeasurementLine(kind, Text(m.Find("state")), name, label) << "\n";
  };
  for (const Value& t : room.Find("tapes")->Items())
    line(MeasurementKind::Tape, t, {}, FirstLabel(t));
  for (const Value& c : room.Find("chains")->Items())
    line(MeasurementKind::Chain, c, {}, Text(c.Find("total")));
  for (const Value& a : room.Find("areas")->Items()) {
    const std::string state = Text(a.Find("state"));
    // A finished area has no state text, so its wording is supplied here, with its name. An
    // unfinished one shows its point count instead, such as "3 point(s)".
    if (state.empty()) {  // a finished area
      out << "  "
          << MeasurementLine(MeasurementKind::Area, "finished", Text(a.Find("name")), FirstLabel(a))
          << "\n";
    } else {
      line(MeasurementKind::Area, a, {},
           std::to_string(a.Find("points")->Items().size()) + " point(s)");
    }
  }
  for (const Value& a : room.Find("angles")->Items())
    line(MeasurementKind::Angle, a, {}, FirstLabel(a));
}

}  // namespace hs
