/*
 * Turns a page job into layer images through a Ghostscript process: Draw sends it the program
 * text, RunToDone follows the lines it prints, and ReadImage takes up an image file when its layer
 * is reported. The process is used from job to job, so prologueSent_ and deviceGeometry_ record
 * what the running one has been given. A job that does not finish stops the process, and the next
 * Draw starts another and sends the prologue again. The class takes no lock, so its calls must
 * come one at a time.
 */
#include "postscript/PsPageDrawer.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zerevuviv {

namespace {

constexpr int RawPixelBytes = 4;  // bitrgbtags: the tag of what painted the pixel (0: nothing), red, green, blue

// Begins each report line and the end line of each piece, to tell them from what page code prints.
// ZV and two numbers of 8 hex digits make 18 characters, within the buffer.
std::string RandomMarker() {
  std::random_device random;
  char text[32];
  std::snprintf(text, sizeof text, "ZV%08x%08x", unsigned(random()), unsigned(random()));
  return text;
}

// A directory for the page images that only this user may enter.
std::string MakeImageDir() {
  // mkdtemp fills in the X's in place and creates the directory with mode 0700. A base where that
  // fails is passed over; an empty result is reported by EnsureRunning.
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  for (const std::string& base : {runtime ? std::string(runtime) : std::string(), std::string("/dev/shm"),
                                 std::string("/tmp")}) {
    if (base.empty()) continue;
    std::string pattern = base + "/zerevuviv-gs-XXXXXX";
    if (::mkdtemp(pattern.data()) != nullptr) return pattern;
  }
  return std::string();
}

// Must match the -sOutputFile pattern in EnsureRunning: page 5 is written to p5.raw.
std::string ImagePath(const std::string& dir, long number) { return dir + "/p" + std::to_string(number) + ".raw"; }

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  for (std::size_t at = 0; at < line.size();) {
    // Without a further space find gives npos, which min cuts to the line's end. An empty stretch
    // between two spaces gives no word.
    const std::size_t end = std::min(line.find(' ', at), line.size());
    if (end > at) words.push_back(line.substr(at, end - at));
    at = end + 1;
  }
  return words;
}

}  // namespace

TPsPageDrawer::TPsPageDrawer(TPsDrawerSettings settings)
    : settings_(std::move(settings)), program_(RandomMarker()), imageDir_(MakeImageDir()) {
  if (settings_.ghostscript.empty()) settings_.ghostscript = FindGhostscript();
}

// Whatever is in the image directory besides: the files that code of the
// pages wrote into Ghostscript's temporary directory.
void TPsPageDrawer::ClearImageDir() {
  if (imageDir_.empty()) return;
  DIR* dir = ::opendir(imageDir_.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") ::unlink((imageDir_ + "/" + name).c_str());
  }
  ::closedir(dir);
}

TPsPageDrawer::~TPsPageDrawer() {
  // The process goes first, so that it writes nothing more into the directory; rmdir needs it
  // empty.
  process_.Stop();
  ClearImageDir();
  if (!imageDir_.empty()) ::rmdir(imageDir_.c_str());
}

void TPsPageDrawer::SetPrologue(TPsPrologueSource source) {
  prologue_ = std::move(source);
  // A running interpreter already holds the definitions of the earlier prologue, so it cannot be
  // used further.
  process_.Stop();
  prologueSent_ = false;
}

// Turns a tag that TPsProgram gave a piece into a name for the user: "h2" is the prologue's piece
// 2, "f0" the job's fragment 0. "start", "c" and numbers out of range come back as the tag itself.
std::string TPsPageDrawer::PieceName(const std::string& tag, const TPsPageJob& job) const {
  if (tag.size() > 1 && tag[0] == 'h') {
    const std::size_t i = std::strtoul(tag.c_str() + 1, nullptr, 10);
    if (i < prologue_.pieces.size()) return prologue_.pieces[i].name;
  }
  if (tag.size() > 1 && tag[0] == 'f') {
    const std::size_t i = std::strtoul(tag.c_str() + 1, nullptr, 10);
    if (i < job.fragments.size()) return job.fragments[i].special;
  }
  return tag;
}

bool TPsPageDrawer::EnsureRunning(TPsDrawing& drawing, const TPsPageJob& job) {
  if (process_.Running()) return true;
  // A new process has been given neither the prologue nor a page size.
  prologueSent_ = false;
  deviceGeometry_ = TPsPageGeometry{};
  // -dNOPAUSE keeps Ghostscript from waiting for a key after each page, and the final "-" makes it
  // read the program from standard input.
  std::vector<std::string> argv{settings_.ghostscript, "-q", "-dSAFER", "-dNOPAUSE", "-dBATCH",
                                "-dNOINTERPOLATE", "-dUseFastColor=true", "-sDEVICE=bitrgbtags", "-sOutputFile=" + imageDir_ + "/p%d.raw"};
  for (const std::string& dir : settings_.readableDirs)
    if (!dir.empty()) argv.push_back("--permit-file-read=" + (dir.back() == '/' ? dir : dir + "/"));
  argv.push_back("-");
  std::string error = imageDir_.empty() ? "no directory for the page images" : std::string();
  if (error.empty()) process_.Start(argv, GhostscriptEnvironment(imageDir_), settings_.bounds, error);
  if (!process_.Running()) {
    // Each later page tries the start again, but the failure is told once in the drawer's life.
    if (!startFailed_)
      drawing.notices.push_back(FormatPair("无法启动Ghostscript (%s), PostScript图形未画出",
                                           "Cannot start Ghostscript (%s): the PostScript graphics are not drawn",
                                           error.c_str()));
    startFailed_ = true;
    return false;
  }
  (void)job;
  return true;
}

TPsDrawing TPsPageDrawer::Draw(const TPsPageJob& job) {
  TPsDrawing drawing;
  if (job.geometry.width <= 0 || job.geometry.height <= 0) return drawing;
  // Taken before the start, so that starting the process and running the prologue count against
  // the page's time.
  const auto deadline = std::chrono::steady_clock::now() + settings_.pageTime;
  if (!EnsureRunning(drawing, job)) return drawing;
  std::string text;
  if (!prologueSent_) text += program_.Prologue(prologue_);
  // Only the size needs a new page device; zoom and origin are set by the matrix in each page job.
  if (!(deviceGeometry_.width == job.geometry.width && deviceGeometry_.height == job.geometry.height))
    text += program_.PageDevice(job.geometry);
  text += program_.PageJob(job);
  if (!process_.Send(text) || !RunToDone(drawing, job, deadline)) {
    // The interpreter may be stuck in the middle of the job, so it is not used again. Layers read
    // before the failure are still returned, with drawn left false.
    process_.Stop();
    ClearImageDir();
    return drawing;
  }
  prologueSent_ = true;
  deviceGeometry_ = job.geometry;
  drawing.drawn = true;
  ClearImageDir();
  return drawing;
}

// Reads the job's report up to its end; false when the process must go (it
// ran out of time or memory, or ended).
bool TPsPageDrawer::RunToDone(TPsDrawing& drawing, const TPsPageJob& job,
                              std::chrono::steady_clock::time_point deadline) {
  const std::string& marker = program_.Marker();
  std::string running;  // the tag of the piece last started
  bool failureSaid = false;
  std::string line;
  for (;;) {
    const TGhostscriptProcess::TLine got = process_.ReadLine(line, deadline);
    // The piece started last is the one that was running, so the notice names it.
    if (got != TGhostscriptProcess::TLine::Read) {
      const std::string name = PieceName(running, job);
      drawing.notices.push_back(TMessage(
          Format("第%ld页的PostScript特殊命令\"%s\"超出了时间或内存的限度, 已中止; 页面其余部分照常画出", job.count0,
                 name.c_str()),
          Format("PostScript special \"%s\" on page %ld ran out of its time or memory and was stopped; the rest of the "
                 "page is drawn",
                 name.c_str(), job.count0)));
      return false;
    }
    const std::vector<std::string> words = Words(line);
    if (words.size() < 2 || words[0] != marker) continue;  // what the page's own code printed
    // After the marker come "done" at the end of the job, "s f3" when a piece starts, "e f3
    // undefined" when it fails with that error, and "r 1 5" when layer 1 has been written to
    // p5.raw.
    if (words[1] == "done") return true;
    if (words.size() < 3) continue;
    if (words[1] == "r" && words.size() > 3) {
      const long run = std::strtol(words[2].c_str(), nullptr, 10);
      // The number comes from printed text, so it is bounded before it sizes the vector.
      if (run < 0 || run > long(job.fragments.size())) continue;
      // Layers that cannot paint are not reported: if 0 is followed by 2, layer 1 is filled in as
      // an empty one.
      if (drawing.layers.size() <= std::size_t(run)) drawing.layers.resize(std::size_t(run) + 1);
      TPsLayer& layer = drawing.layers[std::size_t(run)];
      if (!ReadImage(std::strtol(words[3].c_str(), nullptr, 10), job.geometry, layer)) layer = TPsLayer();
      continue;
    }
    if (words[1] == "s") running = words[2];
    // Only the first failure of a job becomes a notice; the reading goes on to "done".
    if (words[1] == "e" && !failureSaid) {
      failureSaid = true;
      const std::string name = PieceName(words[2], job);
      const std::string error = words.size() > 3 ? words[3] : std::string("?");
      // A header belongs to no page, so its notice gives no page number.
      if (words[2].size() > 1 && words[2][0] == 'h')
        drawing.notices.push_back(FormatPair("PostScript头文件\"%s\"出错 (%s)", "PostScript header \"%s\" failed (%s)",
                                             name.c_str(), error.c_str()));
      else
        drawing.notices.push_back(TMessage(
            Format("第%ld页的PostScript特殊命令\"%s\"出错 (%s), 页面其余部分照常画出", job.count0, name.c_str(),
                   error.c_str()),
            Format("PostScript special \"%s\" on page %ld failed (%s); the rest of the page is drawn", name.c_str(),
                   job.count0, error.c_str())));
    }
  }
}

// The image is a PAM file (bitrgbtags: TUPLTYPE RGB_TAG) of the page device's size.
bool TPsPageDrawer::ReadImage(long number, const TPsPageGeometry& geometry, TPsLayer& layer) {
  const std::string path = ImagePath(imageDir_, number);
  // O_NOFOLLOW refuses a symbolic link in the image's place. The name is removed at once, whatever
  // follows; the open descriptor still reaches the data.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  ::unlink(path.c_str());
  if (fd < 0) return false;
  const std::size_t width = std::size_t(geometry.width), height = std::size_t(geometry.height);
  const std::size_t pixels = width * height * RawPixelBytes;
  const std::string header = "P7\nWIDTH " + std::to_string(width) + "\nHEIGHT " + std::to_string(height) +
                             "\nMAXVAL 255\nDEPTH 4\nTUPLTYPE RGB_TAG\nENDHDR\n";
  struct stat info;
  bool read = false;
  // The exact size is required before mapping, since touching pages beyond the end of a mapped
  // file raises SIGBUS. A 600 x 800 image has 1920000 bytes after its header.
  if (::fstat(fd, &info) == 0 && std::size_t(info.st_size) == header.size() + pixels) {
    const std::size_t bytes = std::size_t(info.st_size);
    void* mapped = ::mmap(nullptr, bytes, PROT_READ, MAP_PRIVATE, fd, 0);
    if (mapped != MAP_FAILED) {
      const auto* raw = static_cast<const std::uint8_t*>(mapped);
      if (std::memcmp(raw, header.data(), header.size()) == 0) {
        raw += header.size();
        layer.width = int(width);
        layer.height = int(height);
        layer.pixels.assign(pixels, 0);
        std::uint8_t* out = layer.pixels.data();
        bool painted = false;
        for (std::size_t i = 0; i < width * height; ++i, raw += RawPixelBytes, out += 4) {
          // Unpainted pixels keep the zeros of assign and so stay transparent, whatever colour the
          // device gives them. Raw bytes 1, 200, 30, 0 become 200, 30, 0, 255.
          if (raw[0] == 0) continue;
          out[0] = raw[1], out[1] = raw[2], out[2] = raw[3], out[3] = 255;
          painted = true;
        }
        // Gives the pixel memory back; the image still counts as read.
        if (!painted) layer = TPsLayer();  // nothing to compose
        read = true;
      }
      ::munmap(mapped, bytes);
    }
  }
  ::close(fd);
  return read;
}

}  // namespace zerevuviv
