// The answer of CUPS to a job that Qt handed it, turned into the message the
// user sees: a queue that refuses jobs is a failure naming the printer, in
// the user's language, and success stays silent.
#include <gtest/gtest.h>

#include <cups/ipp.h>

#include <optional>
#include <string>

#include "print/CupsJobStatus.h"

namespace zerevuviv {
namespace {

TEST(CupsJobStatus, ARefusedJobIsAFailureThatNamesThePrinter) {
  struct Case {
    int status;
    std::string text;
    std::optional<std::string> english, chinese;  // none: the job was taken
  };
  const Case cases[] = {
      {IPP_STATUS_OK, "successful-ok", std::nullopt, std::nullopt},
      {IPP_STATUS_OK_IGNORED_OR_SUBSTITUTED, "", std::nullopt, std::nullopt},
      {IPP_STATUS_OK_CONFLICTING, "", std::nullopt, std::nullopt},
      {IPP_STATUS_REDIRECTION_OTHER_SITE, "", std::nullopt, std::nullopt},
      {IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS, "Destination \"lab\" is not accepting jobs.",
       "The printer \"lab\" is not accepting jobs; nothing was printed", "打印机\"lab\"现在不接受打印作业, 没有打印"},
      {IPP_STATUS_ERROR_NOT_FOUND, "The printer or class does not exist.", "There is no printer \"lab\"",
       "找不到打印机\"lab\""},
      {IPP_STATUS_ERROR_SERVICE_UNAVAILABLE, "Connection refused",
       "The printer \"lab\" did not take the job: Connection refused",
       "打印机\"lab\"没有接受打印作业: Connection refused"},
      {IPP_STATUS_ERROR_FORBIDDEN, "", "The printer \"lab\" did not take the job", "打印机\"lab\"没有接受打印作业"},
      {IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED, "Authentication canceled",
       "The printer \"lab\" did not take the job: Authentication canceled",
       "打印机\"lab\"没有接受打印作业: Authentication canceled"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    const std::optional<TMessage> refusal = CupsJobRefusal(TCupsJobStatus{c.status, c.text}, "lab");
    ASSERT_EQ(refusal.has_value(), c.english.has_value());
    if (!refusal) continue;
    EXPECT_EQ(refusal->english, *c.english);
    EXPECT_EQ(refusal->chinese, *c.chinese);
  }
}

}  // namespace
}  // namespace zerevuviv
