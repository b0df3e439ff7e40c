// zerevuviv-render while TeX writes the document again: one run draws one
// version of the file, on one thread or several, or stops saying the file
// changed under it. The run is stopped (SIGSTOP) once its first page file
// is there, the document is rewritten, and the run goes on.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/DviWriter.h"
#include "support/ProcessRunner.h"
#include "support/TempDir.h"

namespace zerevuviv {
namespace {

constexpr int Pages = 60;

// Pages of rules; each version draws every page differently.
std::vector<std::uint8_t> Version(int version) {
  DviWriter w;
  w.Preamble();
  for (int p = 1; p <= Pages; ++p) {
    w.BeginPage({p});
    w.Down(655360 * (p % 7 + 1 + version)).Right(65536 * (p * 13 % 40 + 9 * version));
    w.SetRule(655360 * (p % 5 + 1), 6553600 * (p % 3 + 2 + version));
    w.EndPage();
  }
  w.Postamble();
  w.PostPost();
  return w.Bytes();
}

bool Exists(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0;
}

std::string PageFile(const std::string& dir, int page) {
  char name[32];
  std::snprintf(name, sizeof name, "/p%02d.png", page);
  return dir + name;
}

struct TRewrittenRun {
  int exitCode = -1;
  std::string err;
  bool stoppedBeforeTheEnd = false;  // the last page was not yet written when the file changed
};

// Renders `dvi` into `out`; once page 1's file appears the run is stopped,
// `rewrite` changes the document, and the run is let go on.
TRewrittenRun RenderWhileRewriting(const TempDir& dir, const std::string& dvi, const std::string& out, int threads,
                                   const std::function<void()>& rewrite) {
  const std::string errFile = dir.File(out + ".err");
  test::TExecArrays exec({test::BinDir() + "/zerevuviv-render", "-e", "-j" + std::to_string(threads), "-Z0.5",
                          "--output=" + dir.File(out) + "/p%02d.png", dvi},
                         {"ZEREVUVIVOPTS="});
  TRewrittenRun run;
  const pid_t child = fork();
  if (child == 0) {
    if (std::freopen(errFile.c_str(), "w", stderr) == nullptr) _exit(127);
    execve(exec.Argv()[0], exec.Argv(), exec.Envp());
    _exit(127);
  }
  if (child < 0) return run;
  int status = 0;
  while (!Exists(PageFile(dir.File(out), 1)) && waitpid(child, &status, WNOHANG) == 0) usleep(100);
  kill(child, SIGSTOP);
  if (waitpid(child, &status, WUNTRACED) == child && WIFSTOPPED(status)) {
    run.stoppedBeforeTheEnd = !Exists(PageFile(dir.File(out), Pages));
    rewrite();
    kill(child, SIGCONT);
    waitpid(child, &status, 0);
  }
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  const std::vector<std::uint8_t> err = ReadFileBytes(errFile);
  run.err.assign(err.begin(), err.end());
  return run;
}

TEST(RewriteWhileRendering, OneRunDrawsOneVersionOrSaysTheFileChanged) {
  TempDir dir;
  // What each page of the first version looks like.
  const std::string first = dir.Write("first.dvi", Version(0));
  dir.MakeDir("reference");
  const test::ProcessResult reference = test::RunProcess(
      {test::BinDir() + "/zerevuviv-render", "-e", "-Z0.5", "--output=" + dir.File("reference") + "/p%02d.png", first},
      {"ZEREVUVIVOPTS="});
  ASSERT_EQ(reference.exitCode, 0) << reference.err;
  const std::vector<std::uint8_t> second = Version(1);

  struct Case {
    const char* what;
    bool inPlace;  // TeX truncates and writes the same file; a rename puts a new file under the name
  };
  for (const Case& c : {Case{"rewritten in place, as TeX writes it", true}, Case{"a new file renamed over it", false}}) {
    for (const int threads : {1, 4}) {
      SCOPED_TRACE(std::string(c.what) + ", -j " + std::to_string(threads));
      const std::string out = std::string(c.inPlace ? "in-place" : "renamed") + std::to_string(threads);
      dir.MakeDir(out);
      const std::string dvi = dir.Write(out + ".dvi", Version(0));
      const TRewrittenRun run = RenderWhileRewriting(dir, dvi, out, threads, [&] {
        if (c.inPlace) {
          dir.Write(out + ".dvi", second);
        } else {
          std::filesystem::rename(dir.Write(out + ".new", second), dvi);
        }
      });
      ASSERT_TRUE(run.stoppedBeforeTheEnd) << "the run ended before the file was rewritten";
      int written = 0;
      for (int page = 1; page <= Pages; ++page) {
        if (!Exists(PageFile(dir.File(out), page))) break;
        ++written;
        EXPECT_TRUE(ReadFileBytes(PageFile(dir.File(out), page)) == ReadFileBytes(PageFile(dir.File("reference"), page)))
            << "page " << page << " is not the first version's";
      }
      if (c.inPlace) {
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find("changed while it was being rendered"), std::string::npos) << run.err;
        EXPECT_LT(written, Pages);
        EXPECT_FALSE(Exists(PageFile(dir.File(out), written + 2)));  // no page after the gap either
      } else {
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(written, Pages);
      }
    }
  }
}

}  // namespace
}  // namespace zerevuviv
