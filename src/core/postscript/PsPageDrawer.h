// Draws page jobs with one Ghostscript process that stays running for the
// document: started at the first page with the prologue, kept while pages
// succeed, ended and started again after a page that runs out of its time
// or its memory. Ghostscript runs with -dSAFER, may read only the
// directories it is given (the document's, the TeX trees), writes nothing
// but its page images into a directory of this drawer's own, and puts out
// nothing else.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "messages/Message.h"
#include "platform/GhostscriptProcess.h"
#include "postscript/PsLayer.h"
#include "postscript/PsProgram.h"

namespace zerevuviv {

struct TPsDrawerSettings {
  std::string ghostscript;              // the program; empty: FindGhostscript()
  std::vector<std::string> readableDirs;  // besides Ghostscript's own resources
  TProcessBounds bounds;
  std::chrono::milliseconds pageTime{15000};  // for one page, prologue included
};

struct TPsDrawing {
  // By layer number: the layer area's image, or an empty one (0 x 0) where
  // nothing was painted or nothing could be drawn.
  std::vector<TPsLayer> layers;
  bool drawn = false;              // Ghostscript finished the page
  std::vector<TMessage> notices;   // what failed, for the user
};

class TPsPageDrawer {
 public:
  explicit TPsPageDrawer(TPsDrawerSettings settings);
  ~TPsPageDrawer();
  TPsPageDrawer(const TPsPageDrawer&) = delete;
  TPsPageDrawer& operator=(const TPsPageDrawer&) = delete;

  // The document's prologue; a running process is ended (the next page
  // starts one with it).
  void SetPrologue(TPsPrologueSource source);
  TPsDrawing Draw(const TPsPageJob& job);

 private:
  bool EnsureRunning(TPsDrawing& drawing, const TPsPageJob& job);
  bool RunToDone(TPsDrawing& drawing, const TPsPageJob& job, std::chrono::steady_clock::time_point deadline);
  void ClearImageDir();
  bool ReadImage(long number, const TPsPageGeometry& geometry, TPsLayer& layer);
  std::string PieceName(const std::string& tag, const TPsPageJob& job) const;

  TPsDrawerSettings settings_;
  TPsProgram program_;
  TPsPrologueSource prologue_;
  std::string imageDir_;
  TGhostscriptProcess process_;
  bool prologueSent_ = false;
  TPsPageGeometry deviceGeometry_;  // the page device of the running process
  bool startFailed_ = false;        // said once
};

}  // namespace zerevuviv
