/*
 * Shows the room's measurements through a fixed set of rows, one page at a time. LateUpdate
 * rebuilds the page when the list's version differs from the one last shown, while the paging
 * buttons call Refresh directly. Refresh notes the id behind each row, and Highlight turns a
 * pressed row into an id through those notes, so the highlight belongs to a measurement and
 * survives paging. Both end in PlaceHighlight, which moves or hides the single mark.
 */
#include "ui/measurements_page.h"

#include <algorithm>

#include "measure/room_measurements.h"
#include "platform/core/engine.h"
#include "platform/drawing/visuals.h"

namespace hs {

void MeasurementsPage::Start() { Refresh(); }

void MeasurementsPage::LateUpdate() {
  const RoomMeasurements* m = measurements.get();
  // The flag shown_ covers the first pass, when a list at version 0 would otherwise look as if it
  // were already on the page.
  if (m && (!shown_ || m->version() != shownVersion_)) Refresh();
}

void MeasurementsPage::Refresh() {
  RoomMeasurements* m = measurements.get();
  if (!m) return;
  shown_ = true;
  shownVersion_ = m->version();
  const std::vector<RoomMeasurements::Entry> list = m->List();
  const int32_t n = static_cast<int32_t>(list.size());
  const int32_t page = static_cast<int32_t>(rows.size());
  // The top row stays on a whole page that still shows something.
  if (firstRow >= n) firstRow = page > 0 ? std::max(0, (n - 1) / page * page) : 0;
  if (firstRow < 0) firstRow = 0;
  // An id of 0 stands for a row without a measurement; Highlight ignores presses on it.
  rowIds_.assign(rows.size(), 0);
  for (int32_t i = 0; i < page; ++i) {
    const int32_t at = firstRow + i;
    SceneObject* row = rows[static_cast<size_t>(i)].get();
    if (row) row->SetActive(at < n);
    if (at >= n) continue;
    const RoomMeasurements::Entry& e = list[static_cast<size_t>(at)];
    rowIds_[static_cast<size_t>(i)] = e.id;
    // There may be fewer captions than rows; a row without one still gets its id and can be
    // pressed.
    if (TextLabel* t = i < static_cast<int32_t>(rowTexts.size()) ? rowTexts[static_cast<size_t>(i)].get() : nullptr)
      t->SetText(e.name + " \u00B7 " + KindName(e.kind) + " \u00B7 " + e.label);
  }
  if (TextLabel* c = countText.get()) {
    std::string text = n == 0 ? "No measurements yet"
                       : n == 1 ? "1 measurement"
                                : std::to_string(n) + " measurements, newest first";
    if (n > page && page > 0)
      text += " (" + std::to_string(firstRow + 1) + "-" + std::to_string(std::min(n, firstRow + page)) +
              ")";
    c->SetText(text);
  }
  // A highlighted measurement that is gone takes its mark with it.
  const auto it = std::find_if(list.begin(), list.end(),
                               [this](const RoomMeasurements::Entry& e) { return e.id == highlighted; });
  if (it == list.end()) {
    highlighted = 0;
    highlightedName.clear();
  }
  // Done on every refresh, so the mark also follows a measurement whose centre has moved.
  PlaceHighlight(list);
}

void MeasurementsPage::PlaceHighlight(const std::vector<RoomMeasurements::Entry>& list) {
  SceneObject* mark = highlight.get();
  if (highlighted == 0) {
    if (mark) mark->SetActive(false);
    return;
  }
  for (const RoomMeasurements::Entry& e : list) {
    if (e.id != highlighted) continue;
    // The mark is created once and then reused; later highlights only move it and show it again.
    if (!mark && highlightTemplate) {
      highlight = engine().Instantiate(highlightTemplate, e.centre, Quat::Identity(), nullptr);
      mark = highlight.get();
    }
    if (!mark) return;
    mark->SetActive(true);
    if (!mark->Position().Identical(e.centre)) mark->SetPosition(e.centre);
    return;
  }
}

void MeasurementsPage::Highlight(int32_t row) {
  if (row < 0 || row >= static_cast<int32_t>(rowIds_.size()) || rowIds_[static_cast<size_t>(row)] == 0)
    return;
  RoomMeasurements* m = measurements.get();
  if (!m) return;
  const int64_t id = rowIds_[static_cast<size_t>(row)];
  // A second press on the same measurement gives 0, and PlaceHighlight then hides the mark.
  highlighted = highlighted == id ? 0 : id;
  highlightedName.clear();
  const std::vector<RoomMeasurements::Entry> list = m->List();
  for (const RoomMeasurements::Entry& e : list)
    if (e.id == highlighted) highlightedName = e.name;
  PlaceHighlight(list);
}

void MeasurementsPage::ShowOlder() {
  // This may pass the end, and Refresh then returns to the last page: with 4 rows and 10 entries,
  // 8 + 4 = 12 becomes (10 - 1) / 4 * 4 = 8.
  firstRow += static_cast<int32_t>(rows.size());
  Refresh();
}

void MeasurementsPage::ShowNewer() {
  firstRow = std::max(0, firstRow - static_cast<int32_t>(rows.size()));
  Refresh();
}

void MeasurementsPage::Export() { exportRequested.Invoke(); }

HS_DEFINE_COMPONENT(MeasurementsPage)
void MeasurementsPage::Declare(ClassBuilder<MeasurementsPage>& c) {
  c.HS_FIELD(measurements)
      .HS_FIELD(rows)
      .HS_FIELD(rowTexts)
      .HS_FIELD(countText)
      .HS_FIELD(highlight)
      .HS_FIELD(firstRow)
      .HS_FIELD(highlighted)
      .HS_FIELD(highlightedName);
  c.HS_OP(Highlight).HS_OP(ShowOlder).HS_OP(ShowNewer).HS_OP(Export);
}

}  // namespace hs
