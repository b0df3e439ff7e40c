// Opening files the program reads: only regular files, never waiting.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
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
#include "support/HeldLock.h"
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

// Read-modify-write cycles of many runs at once: every one is kept (a run
// that finds the lock kept past its wait is refused and tries again).
TEST(FileReplacement, UpdatesUnderTheLockLoseNothing) {
  TempDir dir;
  const std::string path = dir.Write("counter", std::string("0"));
  constexpr int Runs = 16, Increments = 25;
  std::vector<std::thread> runs;
  for (int r = 0; r < Runs; ++r) {
    runs.emplace_back([&] {
      for (int i = 0; i < Increments; ++i) {
        const TFileUpdateLock lock(path);
        if (!lock.Held()) {
          --i;
          continue;
        }
        const int value = std::stoi(ReadText(path));
        std::this_thread::yield();
        ReplaceFileContents(path, std::to_string(value + 1));
      }
    });
  }
  for (std::thread& run : runs) run.join();
  EXPECT_EQ(ReadText(path), std::to_string(Runs * Increments));
}

// New files written while other threads create files of their own: those
// get the permissions the umask gives them every time, which a writer that
// set the umask aside for a moment to read it would break.
TEST(FileReplacement, OtherThreadsKeepTheirUmaskWhileFilesAreWritten) {
  TempDir dir;
  const mode_t mask = ::umask(022);
  std::atomic<bool> writing{true};
  std::atomic<int> created{0}, widened{0};
  constexpr int Creators = 4;
  std::vector<std::thread> creators;
  for (int c = 0; c < Creators; ++c) {
    creators.emplace_back([&, c] {
      const std::string path = dir.File("other-thread" + std::to_string(c));
      while (writing) {
        const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (descriptor < 0) continue;
        struct stat info;
        if (::fstat(descriptor, &info) == 0 && (info.st_mode & 0777) != 0644) ++widened;
        ::close(descriptor);
        ::unlink(path.c_str());
        ++created;
      }
    });
  }
  constexpr int Writes = 400;
  int failed = 0;
  for (int i = 0; i < Writes; ++i) {
    const std::string fresh = dir.File("fresh");
    failed += !ReplaceFileContents(fresh, "x");
    failed += ModeOf(fresh) != 0644;
    ::unlink(fresh.c_str());
  }
  writing = false;
  for (std::thread& creator : creators) creator.join();
  ::umask(mask);
  EXPECT_EQ(failed, 0);
  EXPECT_GT(created.load(), 0);
  EXPECT_EQ(widened.load(), 0) << "of " << created.load() << " files";
}

// The lock is the directory's flock, so another program's lock (another open
// file description) holds a save back until it is released.
TEST(FileReplacement, AnUpdateWaitsForAnotherProgramsLock) {
  TempDir dir;
  const std::string path = dir.Write("zerevuviv.FNT", std::string("old"));
  const int other = ::open(dir.Path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::flock(other, LOCK_EX), 0);
  std::atomic<bool> held{false}, saved{false};
  std::thread update([&] {
    const TFileUpdateLock lock(path);
    held = lock.Held();
    saved = ReplaceFileContents(path, "new");
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(saved.load());  // still waiting
  EXPECT_EQ(ReadText(path), "old");
  ::close(other);  // releases it
  update.join();
  EXPECT_TRUE(held.load());
  EXPECT_TRUE(saved.load());
  EXPECT_EQ(ReadText(path), "new");
}

// A lock that another process keeps (another user's program, stopped while
// it saves) makes no save hang: it is tried for the lock's wait, then given
// up with Busy(), and the file is not touched.
TEST(FileReplacement, ALockKeptByAnotherProcessIsGivenUpAfterTheWait) {
  TempDir dir;
  const std::string path = dir.Write("ccfonts.def", std::string("old"));
  {
    const test::THeldDirectoryLock other(dir.Path());
    ASSERT_TRUE(other.Held());
    const auto start = std::chrono::steady_clock::now();
    const TFileUpdateLock lock(path);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(lock.Held());
    EXPECT_TRUE(lock.Busy());
    EXPECT_GE(waited, std::chrono::milliseconds(TFileUpdateLock::DefaultWaitMs));
    EXPECT_LT(waited, std::chrono::seconds(5));
    std::printf("a kept lock given up after %.2f s\n", std::chrono::duration<double>(waited).count());
  }
  const TFileUpdateLock free(path);  // the other process has let go
  EXPECT_TRUE(free.Held());
  EXPECT_FALSE(free.Busy());
  EXPECT_EQ(ReadText(path), "old");
}

}  // namespace
}  // namespace zerevuviv
