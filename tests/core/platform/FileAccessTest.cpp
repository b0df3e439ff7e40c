// Opening files the program reads: only regular files, never waiting.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include <filesystem>
#include <vector>

#include "platform/FileAccess.h"
#include "platform/FileReplacement.h"
#include "support/DviWriter.h"
#include "support/TempDir.h"

namespace zerevuviv {
namespace {

// While it lives, gives a reader blocked on opening `fifo` a writer and one
// byte, so that a blocking open would come back with a file instead of hanging.
class FifoFeeder {
 public:
  explicit FifoFeeder(const std::string& fifo)
      : thread_([this, fifo] {
          const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
          while (!done_ && std::chrono::steady_clock::now() < deadline) {
            const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);  // fails until a reader waits
            if (writer >= 0) {
              (void)!::write(writer, "x", 1);
              ::close(writer);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
          }
        }) {}
  ~FifoFeeder() {
    done_ = true;
    thread_.join();
  }

 private:
  std::atomic<bool> done_{false};
  std::thread thread_;
};

TEST(FileAccess, OnlyRegularFilesAreOpened) {
  TempDir dir;
  dir.Write("plain.pk", std::string("bytes"));
  dir.MakeDir("folder.pk");
  ASSERT_EQ(::mkfifo(dir.File("pipe.pk").c_str(), 0600), 0);
  ASSERT_EQ(::symlink(dir.File("plain.pk").c_str(), dir.File("link.pk").c_str()), 0);
  ASSERT_EQ(::symlink("/dev/null", dir.File("device.pk").c_str()), 0);
  const FifoFeeder feeder(dir.File("pipe.pk"));
  const struct {
    const char* name;
    bool opens;
  } cases[] = {{"plain.pk", true}, {"PLAIN.PK", true}, {"link.pk", true},
               {"folder.pk", false}, {"pipe.pk", false}, {"device.pk", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string actual;
    std::FILE* file = OpenForReading(dir.File(c.name), &actual);
    EXPECT_EQ(file != nullptr, c.opens);
    if (file == nullptr) continue;
    EXPECT_EQ(std::fgetc(file), 'b');  // readable, and blocking reads work as before
    std::fclose(file);
  }
}

std::string ReadText(const std::string& path) {
  const std::vector<std::uint8_t> bytes = ReadFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

mode_t ModeOf(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Links planted under the temporary names writers of this program used to
// take, and over the target itself: nothing is written through any of them.
TEST(FileReplacement, PlantedLinksAreNeverWrittenThrough) {
  TempDir dir;
  const std::string victim = dir.Write("victim", std::string("precious"));
  const std::string target = dir.File("ccfonts.def");
  for (const char* suffix : {".part", ".new", ".cctex-part"})
    ASSERT_EQ(::symlink(victim.c_str(), (target + suffix).c_str()), 0);
  {
    const TFileUpdateLock lock(target);
    EXPECT_TRUE(lock.Held());
    ASSERT_TRUE(ReplaceFileContents(target, "A.HZ 1\n"));
  }
  EXPECT_EQ(ReadText(target), "A.HZ 1\n");
  EXPECT_EQ(ReadText(victim), "precious");
  // A link at the target is replaced by the file; its target is left alone.
  const std::string linked = dir.File("zerevuviv.FNT");
  ASSERT_EQ(::symlink(victim.c_str(), linked.c_str()), 0);
  ASSERT_TRUE(ReplaceFileContents(linked, "new"));
  EXPECT_EQ(ReadText(linked), "new");
  EXPECT_EQ(ReadText(victim), "precious");
  // Neither a temporary nor a lock file is left behind.
  EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"ccfonts.def", "ccfonts.def.cctex-part", "ccfonts.def.new",
                                                         "ccfonts.def.part", "victim", "zerevuviv.FNT"}));
}

TEST(FileReplacement, KeepsTheModeOfTheFileItReplacesAndFailsCleanly) {
  TempDir dir;
  const std::string path = dir.Write("options.INI", std::string("-R300\n"));
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  ASSERT_TRUE(ReplaceFileContents(path, "-R600\n"));
  EXPECT_EQ(ModeOf(path), 0640u);
  const mode_t mask = ::umask(022);
  ASSERT_TRUE(ReplaceFileContents(dir.File("fresh"), "x"));
  ::umask(mask);
  EXPECT_EQ(ModeOf(dir.File("fresh")), 0644u);
  std::string reason;
  EXPECT_FALSE(ReplaceFileContents(dir.File("missing/dir/file"), "x", &reason));
  EXPECT_FALSE(reason.empty());
  EXPECT_EQ(ReadText(path), "-R600\n");
}

// Read-modify-write cycles of many runs at once: every one is kept.
TEST(FileReplacement, UpdatesUnderTheLockLoseNothing) {
  TempDir dir;
  const std::string path = dir.Write("counter", std::string("0"));
  constexpr int Runs = 16, Increments = 25;
  std::vector<std::thread> runs;
  for (int r = 0; r < Runs; ++r) {
    runs.emplace_back([&] {
      for (int i = 0; i < Increments; ++i) {
        const TFileUpdateLock lock(path);
        const int value = std::stoi(ReadText(path));
        std::this_thread::yield();
        ReplaceFileContents(path, std::to_string(value + 1));
      }
    });
  }
  for (std::thread& run : runs) run.join();
  EXPECT_EQ(ReadText(path), std::to_string(Runs * Increments));
}

}  // namespace
}  // namespace zerevuviv
