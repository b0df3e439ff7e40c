// What the options dialog shows and edits, and how its values are checked
// and taken into TViewerOptions. The dialog itself only moves these texts
// into its controls and back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "messages/Message.h"
#include "options/ViewerOptions.h"

namespace zerevuviv {

constexpr std::size_t ResolutionTextLimit = 9;  // characters of the resolution field
constexpr std::size_t PathTextLimit = 255;      // characters of the two path fields
constexpr std::size_t GammaTextLimit = 9;       // characters of the gamma field

// The dialog's transfer record.
struct TOptionsStruct {
  std::vector<std::string> resolutions;  // "180", "300", "600", and ResX when it is none of them
  std::string resolution;                // the combo box's text: the selected entry or a typed one
  std::string pkPath;
  std::string fontDir;
  std::string gamma;
  std::uint16_t save = 0;                // the check box: nonzero saves into the options file
};

// The record the dialog opens with.
TOptionsStruct MakeOptionsStruct(const TViewerOptions& options);

// The message for values the dialog may not take (the gamma's when both are
// wrong), or nothing.
std::optional<TMessage> CheckOptionsStruct(const TOptionsStruct& record);

// What taking the dialog's values changed, and so what the view must redo.
struct TOptionsChange {
  bool gamma = false;       // the grey levels are built anew and the view repainted
  bool resolution = false;  // the document is opened again
};

// Takes the four settings (after CheckOptionsStruct found nothing).
TOptionsChange ApplyOptionsStruct(const TOptionsStruct& record, TViewerOptions& options);

// The box after a save: "Options saved in \"path\"" or "Cannot save options to \"path\"".
TMessage OptionsSaveMessage(bool saved, const std::string& optionsFilePath);

}  // namespace zerevuviv
