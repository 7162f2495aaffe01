#pragma once

#include <string>
#include <vector>

#include "report/inventory_view.h"

namespace tabulon::testing {

// Records what the inventory run shows, in order ("boxes: ...",
// "status: ...", "hide notice", "warning: ...").
class RecordingView : public InventoryView {
 public:
  void SetDirectoryBoxes(const std::string& text) override { events.push_back("boxes: " + text); }
  void SetStatus(const std::string& text) override { events.push_back("status: " + text); }
  void HideNotice() override { events.push_back("hide notice"); }
  void Warn(const std::string& text) override { events.push_back("warning: " + text); }
  void ShowProgress(long entries) override { progress.push_back(entries); }
  std::vector<std::string> events;
  std::vector<long> progress;  // the listing's entry counts, kept apart from events
};

}  // namespace tabulon::testing
