// The simulator's account of the measurements, as a user reads it.
//
// While the run goes, one line for every measurement that is fixed, finished or discarded, taken
// from the tools' events ("[2.000 s] tape fixed: 1.5 m"), and one for every step of the start-up,
// the tutorial and the music, taken from their events ("[8.014 s] disclaimer hidden"), and the
// counts for the summary; at the end, what stands in the room, one line each in the same form
// ("  tape fixed: 1.5 m").
#pragma once

#include <iosfwd>
#include <memory>
#include <string>

namespace hs {

struct App;
struct MeasurementEvent;

class Reporter {
 public:
  // Listens to the tools of `app` for as long as the app lives; `out` must live as long.
  Reporter(App& app, std::ostream& out);
  Reporter(const Reporter&) = delete;
  Reporter& operator=(const Reporter&) = delete;

  // "2 tape(s) fixed, 3 chain segment(s) fixed, 1 chain(s) finished, 1 area(s), 1 angle(s),
  // 1 discarded". A discarded chain counts once, with the segment it was stretching.
  std::string Summary() const;
  // What stands in the room now.
  void ListRoom(std::ostream& out) const;

 private:
  struct Counts {
    int tapes = 0, segments = 0, chains = 0, areas = 0, angles = 0, discarded = 0;
  };
  void OnEvent(const MeasurementEvent& e);
  void Line(const std::string& line);

  const App& app_;
  std::ostream& out_;
  // Shared with the listeners registered on the tools, which may outlive this reporter.
  std::shared_ptr<Reporter*> self_;
  Counts counts_;
};

}  // namespace hs
