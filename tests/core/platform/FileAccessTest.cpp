// Opening files the program reads: only regular files, never waiting.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "platform/FileAccess.h"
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

}  // namespace
}  // namespace zerevuviv
